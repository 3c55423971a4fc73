// What a read computes: measure values, the distance curve, the run and
// measure lists, and the built-in math measures by logger and settings files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "MvqGestMathChan.h"
#include "MvqMathChan.h"
#include "MvqMisura.h"
#include "MvqRun.h"
#include "legacy_writer.h"
#include "qel_strlcpy.h"
#include "scratch_dir.h"
#include "sensors_test_support.h"

namespace {

using fixture::MvqRun;

// A version-600 file: a converted speed, a shaft and an rpm measure and
// "Engine" of bit patterns; two laps of two runs.
MvqRun File(uint32_t logger) {
    MvqRun r(600);
    // Frequency code 2 is 10 Hz, so 600 samples last 60 s, the length of the two 30 s laps below.
    // The samples are equal, which makes the speed constant and the expected distance easy to work
    // out.
    fixture::MvqMeasure& speed = r.Measure("Wheel", "km/h", 999, 2).Raw(std::vector<uint16_t>(600, 20000));
    speed.Category(3);
    speed.rec.fParametri[1] = 200.0f;
    r.Measure("Shaft", "", 77, 2).Raw(std::vector<uint16_t>(600, 100));
    r.Measure("RPM", "", 0, 2).Raw(std::vector<uint16_t>(600, 100));
    fixture::MvqMeasure& engine = r.Measure("Engine", "", 999, 2).Raw(std::vector<uint16_t>(600, 0x06));
    // Keeps the raw word a bit pattern: 0x06 is expected to come out as 23, not as a scaled 6.
    engine.rec2.bNoConversione = 1;
    // Names measure 0 as the reference speed from which the distance curve is computed.
    r.header.nDistcode = 0;
    r.Lap(30000, 1, 1);
    r.Lap(30000, 1, 2);
    r.Run(1);
    r.Run(2);
    r.Logger(logger, 1234);
    return r;
}

struct Lettura {
    // Members are built in this order: app and path need dir, and mvq needs app and vehicle.
    // Destruction runs backwards, so the model is gone before its folder.
    ScratchDir dir;
    std::string app = dir.file("app");
    std::string path = dir.file("test.mvq");
    CTipoVeicolo vehicle{0, 0};
    CMvq mvq;
    int err = -1;
    // The fourth argument is the engine of user-defined math measures. With none given, measures
    // beyond those of the file come from the logger code or from settings files.
    explicit Lettura(CSensori& s) : mvq(app, vehicle, &s, nullptr, -1) { mkdir(app.c_str(), 0755); }
    // Returns the reader's result, 1 on success, and leaves the code in err. A failed save is
    // reported, but the read still runs.
    int Read(const MvqRun& r) {
        EXPECT_TRUE(r.Save(path));
        return mvq.ReadMovaqFile(path, 1, 1, 0, &err, vehicle, CFileMvq::SPAZIO_NORMALE);
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        // The name field holds 20 bytes and may fill them without a terminator, so its length is
        // bounded.
        for (int i = 0; i < mvq.GetNMisure(); ++i)
            out.push_back(std::string(mvq.m_pDescMisure[i].szNome, strnlen(mvq.m_pDescMisure[i].szNome, 20)));
        return out;
    }
};

TEST(MvqLetturaCalcolo, ValuesCurveAndLists) {
    sensors_test::InService(false, [](CSensori& s, CDBSensori&) {
        Lettura l(s);
        ASSERT_EQ(l.Read(File(0)), 1) << l.err;
        CMvq& m = l.mvq;
        EXPECT_EQ(l.Names(), (std::vector<std::string>{"Wheel", "Shaft", "RPM", "Engine"}));
        const float v = m.m_ppFloat[0][10];
        EXPECT_GT(v, 10.0f);
        EXPECT_EQ(m.m_ppFloat[3][599], 23.0f);
        EXPECT_EQ(m.Get_DescprovaDistcode(), 0);
        ASSERT_TRUE(m.IsSpazioAvailable());
        // 36 s at 10 Hz are 360 samples, each covering v / 3.6 metres per second for a tenth of a
        // second. At 100 km/h that makes 1000 m.
        EXPECT_NEAR(m.TimeCamp2TrueDist(36000), 360 * v / 3.6f / 10, 0.1f);
        // Lap 0 starts at time zero and lasts 30000 ms, so its length is the curve's value at its
        // end.
        EXPECT_NEAR(m.GetDistanzaPercorsaInGiroConv(0), m.TimeCamp2TrueDist(30000), 1e-3);
        ASSERT_NE(m.GetRuns(), nullptr);
        EXPECT_EQ(m.GetRuns()->GetCount(), 2u);
        // Lap indexes count from 0: the second run begins with the second lap.
        EXPECT_EQ(m.GetRuns()->GetRun(1)->GetPrimoGiro(), 1);
        ASSERT_NE(m.GetMisure(), nullptr);
        EXPECT_EQ(m.GetMisure()->GetCount(), 4u);
        EXPECT_EQ(m.GetMisure()->GetMisura("Engine")->GetIm(), 3);
        // Compares addresses, so the call has to point into the measure's own values and not at a
        // copy.
        EXPECT_EQ(m.GetPCampioneMGT(2, 0, 0), m.m_ppFloat[2]);
    });
}

TEST(MvqLetturaCalcolo, BuiltInsByLogger) {
    sensors_test::InService(false, [](CSensori& s, CDBSensori&) {
        struct Case {
            uint32_t logger;
            std::vector<std::string> added;
        };
        // 49 adds nothing though it lies between 48 and 60, so the codes are matched one by one
        // and not as a range.
        const Case cases[] = {
            {48, {"Speed", "CVT", "Drive", "Linear"}},
            {60, {"Speed", "CVT", "Drive", "Linear"}},
            {70, {"SpeedCalc"}},
            {318, {"SpeedCalc"}},
            {49, {}},
        };
        for (const auto& c : cases) {
            Lettura l(s);
            ASSERT_EQ(l.Read(File(c.logger)), 1) << l.err;
            std::vector<std::string> want = {"Wheel", "Shaft", "RPM", "Engine"};
            // The added measures follow those of the file, in the order listed in the case.
            want.insert(want.end(), c.added.begin(), c.added.end());
            EXPECT_EQ(l.Names(), want) << c.logger;
            // The unary plus turns the packed field into a plain value, since the macro takes
            // references and a packed field cannot be bound to one.
            EXPECT_EQ(+l.mvq.m_descprova.nMisureMatematiche, c.added.size()) << c.logger;
            EXPECT_EQ(l.mvq.GetMisure()->GetCount(), want.size()) << c.logger;
        }
        // Below version 600 there is no logger code.
        MvqRun r = File(48);
        MvqRun old(451);
        // The inputs are those to which logger 48 adds four measures, so a count of 4 comes from
        // the old version and not from a lack of inputs.
        old.measures = r.measures;
        old.header.nDistcode = 0;
        old.Lap(30000);
        old.Lap(30000);
        Lettura l(s);
        ASSERT_EQ(l.Read(old), 1) << l.err;
        EXPECT_EQ(l.mvq.GetNMisure(), 4);
        // The run the repairs built is in the list.
        ASSERT_NE(l.mvq.GetRuns(), nullptr);
        EXPECT_EQ(l.mvq.GetRuns()->GetCount(), 1u);
        EXPECT_EQ(l.mvq.GetRuns()->GetRun(0)->GetUltimoGiro(), 1);
    });
}

TEST(MvqLetturaCalcolo, BuiltInsBySettingsFiles) {
    sensors_test::InService(false, [](CSensori& s, CDBSensori&) {
        Lettura l(s);
        // The constructor of Lettura made the app folder, so the settings can be written now, and
        // they must be there before the read. An empty brace block is enough to bring the measures
        // in.
        ASSERT_TRUE(fixture::WriteFile(l.app + "/FIA.txt", fixture::Bytes{'{', '\n', '}', '\n'}));
        ASSERT_TRUE(fixture::WriteFile(l.app + "/FMI-limiter.txt", fixture::Bytes{'{', '\n', '}', '\n'}));
        ASSERT_TRUE(fixture::WriteFile(l.app + "/FIA_comp_output.txt", fixture::Bytes{'o', 'l', 'd'}));
        ASSERT_EQ(l.Read(File(0)), 1) << l.err;
        EXPECT_EQ(l.Names(),
                  (std::vector<std::string>{"Wheel", "Shaft", "RPM", "Engine", "FlagFIA", "LimitFIA",
                                            "ValFIA", "IntegFIA", "Ctr30FIA", "Ctr100FIA", "FMI_Limiter"}));
        // Indexes 4 to 9 are the six FIA measures and 10 is the limiter. Frequency code 5 is 100
        // Hz.
        for (int i = 4; i < 10; ++i) EXPECT_EQ(+l.mvq.m_pDescMisure[i].nFrequenza, 5) << i;
        EXPECT_EQ(+l.mvq.m_pDescMisure[10].wTipoFunzioneMat, 12);
        // The old compliance report is gone: the report holds this read's
        // records (no section for the racer) alone.
        const std::string report = ReadFile(l.app + "/FIA_comp_output.txt");
        EXPECT_EQ(report.compare(0, 4, "Run "), 0) << report;
        EXPECT_EQ(report.find("old"), std::string::npos) << report;
        EXPECT_NE(report.find("No matching vehicle"), std::string::npos) << report;
        EXPECT_EQ(CMvq::FileApplicazione(l.app, "FIA.txt"), l.app + "/FIA.txt");
    });
}

}  // namespace

namespace {

TEST(MvqLetturaCalcolo, EngineDefinitionsBecomeMeasures) {
    sensors_test::InService(false, [](CSensori& s, CDBSensori&) {
        ScratchDir dir;
        const std::string app = dir.file("app"), path = dir.file("test.mvq");
        mkdir(app.c_str(), 0755);
        MvqRun r = File(0);
        r.measures[0].Category(0);  // no speed but the definition's
        // No reference is stored, so the read has to choose one itself.
        r.header.nDistcode = -1;
        ASSERT_TRUE(r.Save(path));
        CMvqGestMathChan engine(*s.GetSistemaMisura(), app);
        CPtrArrayMvqMathChan defs;
        auto add = [&defs](const char* name, const char* formula, uint32_t inUse, uint16_t cat) {
            MVQDESCMISMATH d;
            d.dwInUso = inUse;
            qel_strlcpy(d.szNome, name, sizeof d.szNome);
            std::memset(d.szFormula, 0, sizeof d.szFormula);
            // Cleared whole first, so no leftover bytes follow the copied formula.
            qel_strlcpy(d.szFormula, formula, sizeof d.szFormula);
            d.wCategoria = cat;
            // Set on all three definitions, yet the one of category 3, a speed, is what becomes
            // the reference.
            d.dwVelRiferimento = 1;
            defs.AddNewElem(d);
        };
        add("Double", "Wheel * 2", 1, 3);
        add("Unused", "Wheel", 0, 1);
        add("Half", "Wheel / 2", 1, 1);
        engine.AggiornaArrayCanali(&defs);
        // Emptied before the read, so the measures must come from what the engine took over.
        defs.DeleteAll();
        CTipoVeicolo vehicle(0, 0);
        CMvq m(app, vehicle, &s, &engine, -1);
        int err = -1;
        ASSERT_EQ(m.ReadMovaqFile(path, 1, 1, 0, &err, vehicle, CFileMvq::SPAZIO_NORMALE), 1) << err;
        // Four measures of the file and two definitions in use. The unused one leaves no gap, so
        // "Half" gets index 5.
        ASSERT_EQ(m.GetNMisure(), 6);
        EXPECT_EQ(std::string(m.m_pDescMisure[4].szNome), "Double");
        EXPECT_EQ(std::string(m.m_pDescMisure[5].szNome), "Half");
        EXPECT_FLOAT_EQ(m.m_ppFloat[4][7], 2 * m.m_ppFloat[0][7]);
        EXPECT_FLOAT_EQ(m.m_ppFloat[5][7], m.m_ppFloat[0][7] / 2);
        // The speed definition is the reference and gives the curve.
        EXPECT_EQ(m.Get_DescprovaDistcode(), 4);
        EXPECT_TRUE(m.IsSpazioAvailable());
        EXPECT_EQ(m.GetMisure()->GetCount(), 6u);
    });
}

}  // namespace
