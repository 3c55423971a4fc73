// The model over a sensor service and the display-unit manager.
#include <gtest/gtest.h>

#include <cstring>

#include "Mvq.h"
#include "mvq_test_support.h"
#include "sensors_test_support.h"

namespace {

using fixture::MvqRun;
using mvq_test::FloatMeasure;
using mvq_test::Load;

// Builds two measures that take different paths to their display unit: Speed with a plain unit
// text, Water with a coded display description written over its unit field.
MvqRun UnitsRun() {
    MvqRun r(600);
    FloatMeasure(r, "Speed", 1, 2, std::vector<float>(10, 350.0f)).Category(3).Unit("km/h");
    FloatMeasure(r, "Water", 45, 2, {80}).Unit("C");
    r.measures[1].rec.szUdm[0] = 9;  // a display description: unit code 2000, 1 decimal
    std::memcpy(r.measures[1].rec.szUdm + 1, "2000", 4);
    r.measures[1].rec.szUdm[5] = '1';
    // The 1000 ms lap covers the ten speed samples at 10 Hz.
    r.Lap(1000);
    r.Run(1);
    return r;
}

TEST(MvqDisplay, UnitTextsAndFormatsFromTheSensorService) {
    for (bool imperial : {false, true}) {
        sensors_test::InService(imperial, [](CSensori& service, CDBSensori&) {
            CTipoVeicolo vehicle(0, 0);
            CMvq m("/tmp", vehicle, &service, nullptr, -1);
            Load(m, UnitsRun());
            for (int i = 0; i < 2; ++i) {
                // The record's unit field may fill all 10 bytes without a terminator; the
                // eleventh, zeroed here, ends the string.
                char udm[11] = {};
                std::memcpy(udm, m.m_pDescMisure[i].szUdm, 10);
                const std::string name = m.m_pDescMisure[i].szNome;
                EXPECT_EQ(m.GetStringaUdm(i), service.GetStringaUIVis(name, udm, m.m_pDescMisure[i].wSensore))
                    << i;
                EXPECT_EQ(m.GetFormatoUdm(i), service.GetFormatoUIVis(name, udm, m.m_pDescMisure[i].wSensore))
                    << i;
            }
            EXPECT_EQ(m.GetFormatoUdm(1), "%.1f");
            // The run has measures 0 and 1, so index 2 is out of range and must give an empty
            // text.
            EXPECT_EQ(m.GetStringaUdm(2), "");
        });
    }
}

TEST(MvqDisplay, SpeedFactorFromTheUnitManager) {
    for (bool imperial : {false, true}) {
        sensors_test::InService(imperial, [imperial](CSensori& service, CDBSensori&) {
            CTipoVeicolo vehicle(0, 0);
            CMvq m("/tmp", vehicle, &service, nullptr, -1);
            // The factor is 1 until it is updated, even though the service was passed to the
            // constructor.
            EXPECT_EQ(m.m_fConvVel, 1.0f);
            m.AggiornaFattoreVelocita();
            const float f = service.GetSistemaMisura()->GetConvVelToMs();
            EXPECT_EQ(m.m_fConvVel, f);
            EXPECT_NEAR(f, imperial ? 0.44704f : 1.0f / 3.6f, 1e-4f);
            // Ten samples of 350 at 10 Hz: 97 m in km/h, 156 m in mph.
            Load(m, UnitsRun());
            m.AggiornaFattoreVelocita();
            // 350 / 3.6 over one second is 97.2 m and 350 * 0.44704 is 156.5 m. The same samples
            // are accepted as a reference speed in mph and refused in km/h, so the check depends
            // on the factor being up to date.
            EXPECT_EQ(m.IsValidReferenceSpeed(0), imperial);
        });
    }
}

}  // namespace
