// Reference speed and the distance curve of the run file model.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Mvq.h"
#include "mvq_test_support.h"
#include "sensors_test_support.h"

namespace {

using fixture::MvqRun;
using mvq_test::FloatMeasure;
using mvq_test::Load;

// A run with one speed measure (category 3) as the reference.
MvqRun Riferimento(int16_t freq, const std::vector<float>& speed, uint32_t lapMs = 100000) {
    // Frequency codes used with this helper are 0 for 1 Hz, 1 for 2 Hz, 2 for 10 Hz, 3 for 20 Hz
    // and 4 for 50 Hz. The default lap of 100 s is longer than the data of the tests that use it.
    MvqRun r(600);
    FloatMeasure(r, "Speed", 1, freq, speed).Category(3);
    r.header.nDistcode = 0;
    r.Lap(lapMs);
    r.Run(1);
    return r;
}

std::vector<float> Curva(const CMvq& m) {
    // Returns a copy, so a curve taken before a rebuild can be compared with the one after it.
    return std::vector<float>(m.m_pSpazio, m.m_pSpazio + m.m_nSpazio);
}

// A curve set by hand over a loaded model.
void Imposta(CMvq& m, const std::vector<float>& c) {
    // A fatal assertion needs a function returning void, and it leaves only this helper: the
    // calling test goes on.
    ASSERT_EQ(m.AllocSpazio(static_cast<unsigned>(c.size())), 1);
    std::copy(c.begin(), c.end(), m.m_pSpazio);
}

TEST(MvqSpazio, TenHertzAndFiftyHertz) {
    sensors_test::InService(false, [](CSensori& s, CDBSensori&) {
        CTipoVeicolo v(0, 0);
        {
            // 36 km/h: 1 m per sample at 10 Hz.
            CMvq m("app", v, &s, nullptr, -1);
            // 36 km/h is 10 m/s, so 1 m per 100 ms. The curve has one element per 100 ms: 200 from
            // the samples and two more make 202.
            Load(m, Riferimento(2, std::vector<float>(200, 36.0f)));
            ASSERT_EQ(m.CalcolaSpazio(), 1);
            const std::vector<float> c = Curva(m);
            ASSERT_EQ(c.size(), 202u);
            EXPECT_EQ(c[0], 0.0f);
            for (size_t k = 1; k < c.size(); ++k) EXPECT_NEAR(c[k], k, 1e-3) << k;
            EXPECT_TRUE(m.IsSpazioAvailable());
            // The lap aggregates follow the curve (past its end, its
            // second-to-last element).
            EXPECT_NEAR(+m.m_pAggGiri[0].fSpazio, 200.0f, 1e-2);
        }
        {
            // 50 Hz: one element every 5 samples, the rest rises by 0.001.
            CMvq m("app", v, &s, nullptr, -1);
            Load(m, Riferimento(4, std::vector<float>(1000, 36.0f)));
            ASSERT_EQ(m.CalcolaSpazio(), 1);
            const std::vector<float> c = Curva(m);
            ASSERT_EQ(c.size(), 202u);
            for (size_t k = 1; k < 200; ++k) EXPECT_NEAR(c[k], k, 1e-2) << k;
            // A 50 Hz sample is 20 ms, or 0.2 m at this speed, and 1000 samples have 999 steps
            // between them: 999 x 0.2 = 199.8.
            EXPECT_NEAR(c[200], 199.8f, 1e-2);
            EXPECT_NEAR(c[201] - c[200], 0.001f, 1e-4);
        }
        {
            // 20 Hz with two samples: one element, no extension from it.
            CMvq m("app", v, &s, nullptr, -1);
            // 36000 km/h is 10000 m/s, so the single 50 ms step covers 500 m. A normal speed would
            // stay below the 100 m a curve needs, and nothing would be built to look at.
            Load(m, Riferimento(3, {36000.0f, 36000.0f}));
            ASSERT_EQ(m.CalcolaSpazio(), 1);
            const std::vector<float> c = Curva(m);
            ASSERT_EQ(c.size(), 3u);
            EXPECT_EQ(c[0], 0.0f);
            EXPECT_NEAR(c[1], 500.0f, 1e-2);
            EXPECT_NEAR(c[2], 500.001f, 1e-2);
        }
    });
}

TEST(MvqSpazio, FloorTotalAndNoReference) {
    sensors_test::InService(false, [](CSensori& s, CDBSensori&) {
        CTipoVeicolo v(0, 0);
        {
            // Standing still still counts 0.001 m/s.
            std::vector<float> speed(400, 36.0f);
            // Negative speeds are mixed in with the zeros and get the same floor. Over 100 ms it
            // adds 0.001 x 0.1 = 0.0001 m, so the curve keeps rising.
            for (size_t k = 150; k < 250; ++k) speed[k] = k % 2 ? 0.0f : -5.0f;
            CMvq m("app", v, &s, nullptr, -1);
            Load(m, Riferimento(2, speed));
            ASSERT_EQ(m.CalcolaSpazio(), 1);
            const std::vector<float> c = Curva(m);
            for (size_t k = 151; k < 250; ++k) EXPECT_NEAR(c[k] - c[k - 1], 0.0001f, 2e-5) << k;
        }
        // Less than 100 m: no curve, every conversion 0.
        CMvq m("app", v, &s, nullptr, -1);
        // Thirty samples of 1 m make about 30 m.
        Load(m, Riferimento(2, std::vector<float>(30, 36.0f)));
        EXPECT_EQ(m.CalcolaSpazio(), 0);
        EXPECT_FALSE(m.IsSpazioAvailable());
        EXPECT_EQ(m.TimeCamp2TrueDist(500), 0.0f);
        EXPECT_EQ(m.TrueDist2TimeCamp(5.0f), 0u);
        EXPECT_EQ(m.TimeCamp2TrueDistGiro(500, 0), 0.0f);
        EXPECT_EQ(m.TrueDist2TimeCampGiro(5.0f, 0), 0u);
        EXPECT_EQ(m.StreDist2TimeCamp(5.0f, 0), 0u);
        EXPECT_EQ(m.StreDist2TimeUser(5.0f, 0), 0.0f);
        EXPECT_EQ(m.GetValCampioneMDI(0, 5.0f), 0.0f);
        EXPECT_EQ(m.GetValCampioneMGDI(0, 0, 5.0f), 0.0f);
        // No reference, one out of range, one of a single sample.
        for (int16_t r : {int16_t(-1), int16_t(1), int16_t(500)}) {
            m.m_descprova.nDistcode = r;
            EXPECT_EQ(m.CalcolaSpazio(), 0) << r;
        }
        CMvq one("app", v, &s, nullptr, -1);
        // At 1e6 km/h one 100 ms step would be some 27,778 m, well over the 100 m limit, so the
        // refusal comes from the lack of a second sample and not from the distance.
        Load(one, Riferimento(2, {1e6f}));
        EXPECT_EQ(one.CalcolaSpazio(), 0);
    });
}

TEST(MvqSpazio, LowRateBranches) {
    sensors_test::InService(false, [](CSensori& s, CDBSensori&) {
        CTipoVeicolo v(0, 0);
        struct Case {
            const char* what;
            bool tovra, always;
            int16_t freq;  // 0: 1 Hz, 1: 2 Hz
            float speed;
            size_t count;
            float step;   // distance per element while the data lasts
            size_t data;  // elements written from the data
        };
        // Thirty samples last 30 s at 1 Hz and 15 s at 2 Hz, which gives 300 and 150 elements of
        // 100 ms, plus two. "As stored" means no km/h conversion: 50 x 0.1 s = 5 per element,
        // where 50 km/h would give about 1.39.
        const Case cases[] = {
            {"other logger", false, false, 0, 36.0f, 302, 1.0f, 300},
            {"other logger, standing", false, true, 0, 0.0f, 302, 0.0001f, 300},
            {"Tovra, other measure", true, false, 0, 36.0f, 302, 1.0f, 300},
            {"Tovra, always-reference: as stored", true, true, 0, 50.0f, 302, 5.0f, 300},
            // 2 Hz: the 1000 ms positions run past the samples half way.
            {"Tovra, faster always-reference", true, true, 1, 50.0f, 152, 5.0f, 150},
        };
        for (const auto& c : cases) {
            MvqRun r = Riferimento(c.freq, std::vector<float>(30, c.speed), 30000);
            // Function 95 at position 0 marks the measure that a Tovra logger always uses as its
            // reference.
            if (c.always) r.measures[0].Function(95, 0);
            if (c.speed == 0.0f) r.measures.push_back(r.measures[0]);  // keeps the second measure a speed
            CMvq m("app", v, &s, nullptr, -1);
            Load(m, r);
            // Nine bytes are the eight characters and their terminator. The text must be in place
            // before CalcolaSpazio, which treats the always-reference measure differently for this
            // logger.
            if (c.tovra) std::memcpy(m.m_szFirmware, "41.02.03", 9);
            EXPECT_EQ(m.IsFromTovra(), c.tovra);
            const int built = m.CalcolaSpazio();
            if (c.speed == 0.0f) {
                // 0.0001 m per element: far below 100 m.
                EXPECT_EQ(built, 0) << c.what;
                // Without a curve there is nothing to compare, so the count, step and data of this
                // case go unchecked.
                continue;
            }
            ASSERT_EQ(built, 1) << c.what;
            const std::vector<float> cv = Curva(m);
            ASSERT_EQ(cv.size(), c.count) << c.what;
            const size_t last = c.freq == 0 ? c.data : 300 / 2;
            for (size_t k = 1; k <= last && k < cv.size(); ++k)
                EXPECT_NEAR(cv[k], c.step * k, 1e-2) << c.what << k;
            // Past the data each element rises by a token 0.001.
            for (size_t k = last + 1; k < cv.size(); ++k)
                EXPECT_NEAR(cv[k] - cv[k - 1], 0.001f, 1e-3) << c.what << k;
        }
    });
}

TEST(MvqSpazio, TimeAtADistance) {
    mvq_test::Model model;
    CMvq& m = model.mvq;
    // The loaded run only provides a valid model; each case puts its own curve over it.
    Load(m, Riferimento(2, std::vector<float>(10, 1.0f), 1000));
    struct Case {
        std::vector<float> curve;
        float d;
        unsigned want;
    };
    // Elements are 100 ms apart: 15 lies half way between elements 1 and 2, so 1.5 x 100 = 150. On
    // the flat stretch the last of the equal elements, index 4, gives 400. NaN and a huge negative
    // distance give 0, and a huge positive one stops at the largest unsigned value.
    const Case cases[] = {
        {{0, 10, 20, 30}, 15.0f, 150},
        {{0, 10, 20, 30}, 10.0f, 100},
        {{0, 10, 20, 30}, 0.0f, 0},
        {{0, 10, 10, 10, 10, 20}, 10.0f, 400},  // a flat stretch: (index + 1) x 100
        {{0, 10, 20, 30}, std::nanf(""), 0},
        {{0, 10, 20, 30}, -1e30f, 0},
        {{0, 10, 20, 30}, 1e30f, 0xFFFFFFFFu},
    };
    for (const auto& c : cases) {
        Imposta(m, c.curve);
        EXPECT_EQ(m.TrueDist2TimeCamp(c.d), c.want) << c.d;
    }
    Imposta(m, {0, 10, 20, 30});
    EXPECT_FLOAT_EQ(m.TimeCamp2TrueDist(150), 15.0f);
    EXPECT_FLOAT_EQ(m.TimeCamp2TrueDist(299), 29.9f);
}

TEST(MvqSpazio, LapFormsAndTrackLength) {
    mvq_test::Model model;
    CMvq& m = model.mvq;
    MvqRun r = Riferimento(2, std::vector<float>(10, 1.0f), 1000);
    r.Lap(1000);
    Load(m, r);
    m.m_pDatiGiro[1].dwTempoGiroVero = 2000;  // twice the logged time
    // 1 m per 100 ms for the first lap, 2 m per 100 ms for the second.
    std::vector<float> c(22);
    // The curve reaches 10 at element 10, where lap 1 starts, and 30 at element 20, where it ends:
    // lap 0 is 10 long and lap 1 is 20.
    for (size_t k = 0; k < c.size(); ++k) c[k] = k <= 10 ? k : 10 + 2.0f * (k - 10);
    Imposta(m, c);
    // The curve was put in by hand, so the lap aggregates are brought in line with it before the
    // lap forms are asked.
    m.AggiornaAggGiri(true);
    EXPECT_FLOAT_EQ(m.GetDistanzaInizialeInGiroConv(1), 10.0f);
    EXPECT_FLOAT_EQ(m.GetDistanzaPercorsaInGiroConv(1), 20.0f);
    EXPECT_FLOAT_EQ(m.GetDistanzaPercorsaInGiroConv(1, 250), 5.0f);
    // 250 ms into lap 1 is 1250 ms in the file, half way between 14 and 16: 15 less the lap's
    // start at 10 gives 5.
    EXPECT_FLOAT_EQ(m.TimeCamp2TrueDistGiro(250, 1), 5.0f);
    // Past the lap: its last millisecond.
    EXPECT_NEAR(m.TimeCamp2TrueDistGiro(5000, 1), 19.98f, 1e-3);
    EXPECT_EQ(m.TrueDist2TimeCampGiro(5.0f, 1), 250u);
    // A distance beyond the lap's 20 answers like 19, one unit short of its length.
    EXPECT_EQ(m.TrueDist2TimeCampGiro(50.0f, 1), m.TrueDist2TimeCampGiro(19.0f, 1));
    EXPECT_EQ(m.TimeCamp2StreDist(250, 1), 5.0f);
    EXPECT_EQ(m.StreDist2TimeCamp(5.0f, 1), 250u);
    // User time scales logged time by the true lap time over the logged one: 250 x 2000 / 1000 =
    // 500. A negative distance counts as 0.
    EXPECT_FLOAT_EQ(m.StreDist2TimeUser(5.0f, 1), 500.0f);
    EXPECT_EQ(m.StreDist2TimeUser(-3.0f, 1), m.StreDist2TimeUser(0.0f, 1));
    // 5 and 10 lie at 250 and 500 ms logged, so 500 and 1000 ms of user time.
    EXPECT_FLOAT_EQ(m.StreDists2TimeUserBetween(5.0f, 10.0f, 1), 500.0f);
    // Laps outside the file.
    for (int lap : {-1, 2, 1000}) {
        EXPECT_EQ(m.TimeCamp2TrueDistGiro(250, lap), 0.0f) << lap;
        EXPECT_EQ(m.TrueDist2TimeCampGiro(5.0f, lap), 0u) << lap;
        EXPECT_EQ(m.TimeCamp2StreDist(250, lap), 0.0f) << lap;
        EXPECT_EQ(m.StreDist2TimeCamp(5.0f, lap), 0u) << lap;
        EXPECT_EQ(m.StreDist2TimeUser(5.0f, lap), 0.0f) << lap;
        EXPECT_EQ(m.GetDistanzaInizialeInGiroConv(lap), 0.0f) << lap;
        EXPECT_EQ(m.GetDistanzaPercorsaInGiroConv(lap), 0.0f) << lap;
    }
    // A track length of 100: every lap is stretched to it.
    m.m_fParametroSpazio = 100.0f;
    // Half of either lap maps to half the track: 5 of 10 and 10 of 20 both give 50. Times past the
    // lap stop at 100, and so do distances beyond the track in the reverse direction.
    EXPECT_FLOAT_EQ(m.TimeCamp2StreDist(500, 0), 50.0f);
    EXPECT_FLOAT_EQ(m.TimeCamp2StreDist(500, 1), 50.0f);
    EXPECT_FLOAT_EQ(m.TimeCamp2StreDist(2000, 1), 100.0f);
    EXPECT_EQ(m.StreDist2TimeCamp(50.0f, 1), 500u);
    EXPECT_EQ(m.StreDist2TimeCamp(25.0f, 0), 250u);
    EXPECT_EQ(m.StreDist2TimeUser(500.0f, 1), m.StreDist2TimeUser(100.0f, 1));
    // The walk stops at the curve's last element.
    m.m_pDatiGiro[1].dwTempoGiro = 1000000;
    m.m_fParametroSpazio = 0.0f;
    EXPECT_GT(m.StreDist2TimeCamp(1e9f, 1), 0u);
}

TEST(MvqSpazio, ReferenceChoice) {
    sensors_test::InService(false, [](CSensori& s, CDBSensori&) {
        CTipoVeicolo v(0, 0);
        MvqRun r = Riferimento(2, std::vector<float>(200, 36.0f));
        // At 1 km/h, 200 samples cover under 6 m, too little for a curve. The next measure is left
        // out of category 3, so it does not count as a speed.
        FloatMeasure(r, "Slow", 1, 2, std::vector<float>(200, 1.0f)).Category(3);
        FloatMeasure(r, "Temp", 45, 2, std::vector<float>(200, 1.0f));
        CMvq m("app", v, &s, nullptr, -1);
        Load(m, r);
        ASSERT_EQ(m.CalcolaSpazio(), 1);
        const std::vector<float> before = Curva(m);
        EXPECT_EQ(m.SetDescprovaDistcode(0), 1);
        EXPECT_EQ(m.SetDescprovaDistcode(2), 0);
        EXPECT_EQ(m.SetDescprovaDistcode(3), 0);
        EXPECT_EQ(m.SetDescprovaDistcode(-1), 0);
        // A speed too slow for a curve: the old reference comes back with its curve.
        EXPECT_EQ(m.SetDescprovaDistcode(1), 1);
        EXPECT_EQ(m.Get_DescprovaDistcode(), 0);
        EXPECT_EQ(Curva(m), before);

        EXPECT_TRUE(m.VerificaDistCode(true));
        EXPECT_EQ(m.Get_DescprovaDistcode(), 0);
        // With false the same call drops the reference to -1 instead of keeping one.
        EXPECT_FALSE(m.VerificaDistCode(false));
        EXPECT_EQ(m.Get_DescprovaDistcode(), -1);
        // A Tovra logger takes its always-reference measure, else its last speed.
        std::memcpy(m.m_szFirmware, "41.00.00", 9);
        EXPECT_TRUE(m.VerificaDistCode(true));
        // Measure 1 is the last speed, since measure 2 is not one.
        EXPECT_EQ(m.Get_DescprovaDistcode(), 1);
        m.m_pDescMisure2[0].dwFunzione = 95;
        EXPECT_TRUE(m.VerificaDistCode(true));
        EXPECT_EQ(m.Get_DescprovaDistcode(), 0);
        EXPECT_TRUE(m.IsCanaleVelocitaRiferimentoDaImpostareSempre(0));
        // Function 95 alone is not enough: at position 1 the measure is no longer the
        // always-reference one.
        m.m_pDescMisure2[0].dwPosizione = 1;
        EXPECT_FALSE(m.IsCanaleVelocitaRiferimentoDaImpostareSempre(0));

        // The check for another usable reference.
        m.m_descprova.nDistcode = 2;
        EXPECT_EQ(m.ControllaVelocitaRiferimentoxSingoloMvq(false), 'd');
        EXPECT_EQ(m.Get_DescprovaDistcode(), 2);
        EXPECT_EQ(m.ControllaVelocitaRiferimentoxSingoloMvq(true), 'd');
        EXPECT_EQ(m.Get_DescprovaDistcode(), 0);
        EXPECT_EQ(m.ControllaVelocitaRiferimentoxSingoloMvq(true), 'Y');
    });
}

TEST(MvqSpazio, FeetInAnImperialProfile) {
    sensors_test::InService(true, [](CSensori& s, CDBSensori&) {
        CTipoVeicolo v(0, 0);
        CMvq m("app", v, &s, nullptr, -1);
        // 22.369 mph is 10 m/s: 1 m, 3.28 ft, per sample.
        Load(m, Riferimento(2, std::vector<float>(200, 22.3694f)));
        ASSERT_EQ(m.CalcolaSpazio(), 1);
        // In this profile the curve itself is kept in feet: element 100 stands for 100 m, or
        // 328.084 ft.
        EXPECT_NEAR(m.m_pSpazio[100], 328.084f, 0.05f);
        EXPECT_NEAR(m.TimeCamp2TrueDist(1000), 32.8084f, 0.01f);
    });
}

}  // namespace

namespace {

TEST(MvqSpazio, HostileLapTimes) {
    mvq_test::Model model;
    CMvq& m = model.mvq;
    MvqRun r = Riferimento(2, std::vector<float>(10, 1.0f), 1000);
    r.Lap(1000);
    Load(m, r);
    Imposta(m, {0, 10, 20, 30, 40});
    m.AggiornaAggGiri(true);
    // The start and the lap time together exceed 32 bits: 0xFFFFFF00 + 0xFFFFFFFF = 0x1FFFFFEFF.
    // The start of 0 keeps the huge length but takes the path without a track length.
    for (uint32_t start : {0xFFFFFF00u, 0xFFFFFFFFu, 0u}) {
        m.m_pDatiGiro[1].dwTinit = start;
        m.m_pDatiGiro[1].dwTempoGiro = 0xFFFFFFFFu;
        m.m_pDatiGiro[1].dwTempoGiroVero = 0xFFFFFFFFu;
        m.m_fParametroSpazio = start ? 100.0f : 0.0f;
        EXPECT_TRUE(std::isfinite(m.TimeCamp2StreDist(0xFFFFFFFFu, 1)));
        (void)m.StreDist2TimeCamp(1e9f, 1);
        (void)m.StreDist2TimeCamp(-1e9f, 1);
        (void)m.StreDist2TimeUser(50.0f, 1);
        EXPECT_TRUE(std::isfinite(m.GetDistanzaPercorsaInGiroConv(1, 0xFFFFFFFFu)));
        EXPECT_EQ(m.GetPCampioneMGT(0, 1, 0xFFFFFFFFu), nullptr);
        EXPECT_EQ(m.GetVelMs(0, 1, 0xFFFFFFFFu, 0xFFFFFFFFu), 0.0f);
        (void)m.GetValCampioneMGTI(0, 1, 0xFFFFFFFFu);
        (void)m.GetValCampioneMGDI(0, 1, 1e30f);
        (void)m.CalcolaTempoShift(1, 1e30f);
        (void)m.CalcolaTempoShift(1, -1e30f);
        // The calls above ran on the aggregates from before this pass changed the lap; the two
        // below run on refreshed ones.
        m.AggiornaAggGiri(true);
        (void)m.TimeCamp2TrueDistGiro(0xFFFFFFFFu, 1);
        (void)m.TrueDist2TimeCampGiro(1e30f, 1);
    }
    // A lap of no logged time: no user time, and its last millisecond is 0.
    m.m_pDatiGiro[1].dwTinit = 200;
    m.m_pDatiGiro[1].dwTempoGiro = 0;
    m.m_fParametroSpazio = 0.0f;
    // Scaling to user time divides by the logged lap time, so a logged time of 0 needs an answer
    // of its own.
    EXPECT_EQ(m.StreDist2TimeUser(5.0f, 1), 0.0f);
    m.AggiornaAggGiri(true);
    EXPECT_FLOAT_EQ(m.TimeCamp2TrueDistGiro(500, 1), 0.0f);
    // A curve of a single element answers its element.
    Imposta(m, {5});
    EXPECT_EQ(m.TimeCamp2TrueDist(1000), 5.0f);
    EXPECT_EQ(m.TrueDist2TimeCamp(5.0f), 0u);
}

}  // namespace
