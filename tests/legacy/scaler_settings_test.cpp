/*
 * Checks the three pressure corrections and the starting values of the settings records. The
 * scalers are driven through the CScaler interface, as a value in and a corrected value out, with
 * the pressure fixed at construction or changed through a pointer. The records are built empty and
 * compared field by field; the one with a list pointer is also moved along a chain of owners.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ImpostazioniCalcolo.h"
#include "Scaler.h"

namespace {

TEST(Scaler, CorrectionsForTheBarometricPressure) {
    const struct {
        const char* name;
        std::unique_ptr<CScaler> s;
        // The percent scaler multiplies by p / 1010: 1000 * 909 / 1010 = 900. The second takes the
        // pressure in bar and multiplies by it: 2000 * 0.95 = 1900. The third adds p - 1010: 1500
        // + 990 - 1010 = 1480.
        float x, atteso;
        const char* metodo;
    } cases[] = {
        {"percent at 1010 mbar", std::make_unique<CScalerPercent1>(1010.f), 1500.f, 1500.f, "percent"},
        {"percent at 909 mbar", std::make_unique<CScalerPercent1>(909.f), 1000.f, 900.f, "percent"},
        {"percent 2 at 1", std::make_unique<CScalerPercent2>(1.f), 1500.f, 1500.f, "percent 2"},
        {"percent 2 at 0.95", std::make_unique<CScalerPercent2>(0.95f), 2000.f, 1900.f, "percent 2"},
        {"subtract at 1010 mbar", std::make_unique<CScalerDifference>(1010.f), 1500.f, 1500.f, "subtract"},
        {"subtract at 990 mbar", std::make_unique<CScalerDifference>(990.f), 1500.f, 1480.f, "subtract"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(c.s->PerformScaling(c.x), c.atteso);
        EXPECT_EQ(c.s->GetMethod(), c.metodo);
    }
}

TEST(Scaler, PressureReachedThroughItsPointer) {
    std::unique_ptr<CScaler> s = std::make_unique<CScalerDifference>(1010.f);
    float* p = s->GetPBarometricPressure();
    EXPECT_EQ(*p, 1010.f);
    *p = 1000.f;
    // The pressure is read at the call, not worked into a factor beforehand: 100 + 1000 - 1010 =
    // 90.
    EXPECT_EQ(s->PerformScaling(100.f), 90.f);
}

TEST(SettingsRecords, Defaults) {
    const SParamFilterFIA f;
    EXPECT_EQ(f.fCounterLow, 5.0f);
    EXPECT_EQ(f.fTriggerLow, 30.0f);
    EXPECT_EQ(f.fTriggerHigh, 100.0f);
    EXPECT_EQ(f.fDecayApplied, 5.0f);
    EXPECT_EQ(f.fBoostMultiplier, 1.0f);

    const SOutputFilterFIA o;
    EXPECT_TRUE(o.sNome.empty());
    EXPECT_EQ(o.pLista, nullptr);

    const SParametriFlagFIA fia;
    for (const std::string* t :
         {&fia.m_strFileMaxPboost, &fia.m_strPressioneBarometrica, &fia.m_strCounterLow, &fia.m_strTriggerLow,
          &fia.m_strTriggerHigh, &fia.m_strDecayApplied, &fia.m_strPboostMulToMbar})
        EXPECT_TRUE(t->empty());
    EXPECT_FALSE(fia.m_bOutput);
    EXPECT_EQ(fia.m_iMetodoScaling, 0);
    EXPECT_FALSE(fia.m_bFiltraggio);
    EXPECT_TRUE(fia.m_mapNomiCanali.empty());

    const SParametriFlagFMI fmi;
    EXPECT_TRUE(fmi.m_strLimiter.empty());
    EXPECT_TRUE(fmi.m_strPunti.empty());
    EXPECT_TRUE(fmi.m_strThreshold.empty());
    EXPECT_EQ(fmi.m_fLimiter, 9000.0f);
    EXPECT_EQ(fmi.m_uPunti, 4u);
    EXPECT_EQ(fmi.m_fThreshold, 2000.0f);

    const SParametriFlagTCR tcr;
    EXPECT_TRUE(tcr.m_vNomiCanali.empty());
    // 20 ms, or 50 rows a second, when the settings name no frequency.
    EXPECT_EQ(tcr.m_uPeriodoMs, 20u);
}

TEST(SettingsRecords, OutputFilterMovesItsNameAndKeepsItsList) {
    // The list lives on the stack of the test. The record only points at it and must not delete
    // it, whichever copy goes out of scope.
    std::vector<float> lista{1.f};
    SOutputFilterFIA a;
    a.sNome = "boost filtered";
    a.pLista = &lista;
    SOutputFilterFIA b(std::move(a));
    EXPECT_EQ(b.sNome, "boost filtered");
    EXPECT_EQ(b.pLista, &lista);
    SOutputFilterFIA c;
    c = std::move(b);
    EXPECT_EQ(c.sNome, "boost filtered");
    EXPECT_EQ(c.pLista, &lista);
    std::vector<SOutputFilterFIA> v;
    v.push_back(std::move(c));
    EXPECT_EQ(v[0].pLista, &lista);
}

}  // namespace
