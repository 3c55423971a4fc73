// Sample access by time and lap, resampling and the beacon shift of the run
// file model.
#include <gtest/gtest.h>

#include <vector>

#include "Mvq.h"
#include "mvq_test_support.h"

namespace {

using fixture::MvqRun;
using mvq_test::FloatMeasure;
using mvq_test::Load;
using mvq_test::Model;

// Measure 0 holds 0, 10 and 20 at 100 ms steps, measure 1 a single sample. Laps of 200 and 100 ms
// put the start of lap 1 at 200 ms, on the third sample. Several tests take their expected numbers
// from this run, so a change here reaches them all.
MvqRun TreCampioni() {
    MvqRun r(600);
    FloatMeasure(r, "M", 999, 2, {0, 10, 20});
    FloatMeasure(r, "One", 999, 2, {5});
    r.Lap(200);
    r.Lap(100);
    r.Run(1);
    return r;
}

TEST(MvqCampioni, ValueAtATime) {
    Model m;
    Load(m.mvq, TreCampioni());
    struct Case {
        int i;
        uint32_t t;
        float want;
    };
    // Between samples the value is interpolated: 150 ms lies half way from 10 to 20 and gives 15.
    // From the last sample on its value is held, even at 0xFFFFFFFF. Measure 1, with its one
    // sample, answers 0 although it holds 5; indices -1 and 2 are out of range.
    const Case cases[] = {{0, 0, 0}, {0, 150, 15}, {0, 250, 20}, {0, 1000, 20},
                          {1, 0, 0}, {-1, 0, 0},   {2, 0, 0},    {0, 0xFFFFFFFFu, 20}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(m.mvq.GetValCampioneMTI(c.i, c.t), c.want) << c.i << " " << c.t;
    // The lap form adds the lap's start: 200 + 50 = 250 ms is past the last sample, hence 20,
    // while 50 ms into lap 0 is half way from 0 to 10.
    EXPECT_FLOAT_EQ(m.mvq.GetValCampioneMGTI(0, 1, 50), 20.0f);
    EXPECT_FLOAT_EQ(m.mvq.GetValCampioneMGTI(0, 0, 50), 5.0f);
    EXPECT_EQ(m.mvq.GetValCampioneMGTI(0, 2, 50), 0.0f);
    EXPECT_EQ(m.mvq.GetValCampioneMGTI(0, -1, 50), 0.0f);
}

TEST(MvqCampioni, SampleAddresses) {
    Model m;
    Load(m.mvq, TreCampioni());
    CMvq& q = m.mvq;
    EXPECT_EQ(q.GetPCampioneMGT(0, 0, 0), q.m_ppFloat[0]);
    EXPECT_EQ(q.GetPCampioneMGT(0, 1, 0), q.m_ppFloat[0] + 2);
    // The time rounds down to a sample, 299 / 100 = 2, and is bounded by the samples, not by the
    // lap: lap 0 lasts 200 ms, yet 299 finds the third sample and 300 finds none.
    EXPECT_EQ(q.GetPCampioneMGT(0, 0, 299), q.m_ppFloat[0] + 2);
    EXPECT_EQ(q.GetPCampioneMGT(0, 0, 300), nullptr);
    // In 32 bits 200 + 0xFFFFFFFF wraps to 199, which would pass for the second sample; the null
    // result shows that the sum must not wrap.
    EXPECT_EQ(q.GetPCampioneMGT(0, 1, 0xFFFFFFFFu), nullptr);
    EXPECT_EQ(q.GetPCampioneMGT(0, 2, 0), nullptr);
    EXPECT_EQ(q.GetPCampioneMGT(0, -1, 0), nullptr);
    EXPECT_EQ(q.GetPCampioneMGT(2, 0, 0), nullptr);
    EXPECT_EQ(q.GetPCampioneMGT(-1, 0, 0), nullptr);
    // What the math engine reads.
    u32 held = 7;
    // The count goes in as 7, so both a good index and a bad one must overwrite it.
    EXPECT_EQ(q.GetValori(0, held), q.m_ppFloat[0]);
    EXPECT_EQ(held, 3u);
    EXPECT_EQ(q.GetValori(5, held), nullptr);
    EXPECT_EQ(held, 0u);
    EXPECT_EQ(q.GetNumMisure(), 2);
    EXPECT_EQ(q.GetNumGiri(), 2);
    EXPECT_EQ(q.GetPeriodoMs(0), 100);
    EXPECT_EQ(q.GetFrequenzaHz(0), 10);
    EXPECT_EQ(q.GetInizioGiro(1), 200u);
}

TEST(MvqCampioni, Resampling) {
    MvqRun r(600);
    FloatMeasure(r, "M", 999, 2, {0, 10, 20, 30, 40});
    r.Lap(500);
    r.Run(1);
    Model m;
    Load(m.mvq, r);
    struct Case {
        const char* what;
        int i;
        unsigned start;
        short q;
        unsigned n;
        std::vector<float> want;
    };
    // Start counts samples and q is the output interval in ms. At 50 ms the ninth output falls on
    // 400 ms and reads 40, the tenth at 450 still holds it, and from 500, the end of the five
    // samples, zeros follow. At 200 ms from sample 1 the positions are 100, 300 and 500: 10, 30,
    // 0.
    const Case cases[] = {
        {"to 50 ms", 0, 0, 50, 12, {0, 5, 10, 15, 20, 25, 30, 35, 40, 40, 0, 0}},
        {"own interval from a sample", 0, 2, 100, 5, {20, 30, 40, 0, 0}},
        {"to 200 ms", 0, 1, 200, 3, {10, 30, 0}},
        {"start at the count", 0, 5, 50, 3, {0, 0, 0}},
        {"start past the count", 0, 0xFFFFFFFFu, 100, 3, {0, 0, 0}},
        {"no such measure", 1, 0, 100, 2, {0, 0}},
        {"no such measure", -1, 0, 100, 2, {0, 0}},
        {"a zero interval", 0, 0, 0, 2, {0, 0}},
    };
    for (const auto& c : cases) {
        // Filled with -1, a value no case expects, so an element left unwritten shows up.
        std::vector<float> out(c.n, -1.0f);
        m.mvq.RicampionaCanale(c.i, c.start, c.q, out.data(), c.n);
        EXPECT_EQ(out, c.want) << c.what;
    }
}

TEST(MvqCampioni, ResamplingOverTheMeasuresOwnValues) {
    // The output zeroed first, then the values read as they were then: the
    // third output reads the third value as the zero, not as the first
    // output written over it.
    MvqRun r(600);
    FloatMeasure(r, "M", 999, 2, {8, 10, 20, 30, 40});
    r.Lap(500);
    r.Run(1);
    Model m;
    Load(m.mvq, r);
    float* v = m.mvq.m_ppFloat[0];
    m.mvq.RicampionaCanale(0, 0, 75, v + 2, 3);
    // After zeroing, the values read 8, 10, 0, 0, 0. Positions 0, 75 and 150 ms give 8, 8 + 0.75 x
    // 2 = 9.5, and half way from 10 to 0 = 5. Reading the freshly written 8 instead would give 9.
    EXPECT_EQ(std::vector<float>(v, v + 5), (std::vector<float>{8, 10, 8, 9.5f, 5}));
}

TEST(MvqCampioni, SpeedsAndCounts) {
    Model m;
    Load(m.mvq, TreCampioni());
    CMvq& q = m.mvq;
    // Speeds are the raw sample times this factor: 10 x 0.5 = 5 in lap 0 at 100 ms, 20 x 0.5 = 10
    // at the start of lap 1.
    q.m_fConvVel = 0.5f;
    EXPECT_FLOAT_EQ(q.GetVelMs(0, 0, 100, 0), 5.0f);
    EXPECT_FLOAT_EQ(q.GetVelMs(0, 1, 0, 0), 10.0f);
    EXPECT_EQ(q.GetVelMs(0, 1, 0, 1), 0.0f);  // past the last sample
    EXPECT_EQ(q.GetVelMs(0, 2, 0, 0), 0.0f);
    EXPECT_EQ(q.GetVelMs(5, 0, 0, 0), 0.0f);
    EXPECT_EQ(q.GetNumCampioniMG(0, 0), 2u);
    EXPECT_EQ(q.GetNumCampioniMG(0, 2), 0u);
    EXPECT_EQ(q.GetNumCampioniMG(-1, 0), 0u);
    EXPECT_EQ(q.GetNumCampioniSpazioG(0), 2u);
    EXPECT_EQ(q.GetNumCampioniSpazioG(9), 0u);
    EXPECT_EQ(q.GetDurataProva(), 300u);
    // The duration from the laps adds up their true times, 250 + 100 = 350.
    q.m_pDatiGiro[0].dwTempoGiroVero = 250;
    EXPECT_EQ(q.GetDurataProvaDaGiri(), 350u);
}

TEST(MvqCampioni, RunIndexFromNumber) {
    MvqRun r(600);
    FloatMeasure(r, "M", 999, 2, {0, 1});
    r.Lap(100, 1, 5);
    r.Lap(100, 1, 7);
    r.Run(5);
    r.Run(7);
    Model m;
    Load(m.mvq, r);
    // The result is the position of the run record, not its number: 5 was added first and 7
    // second. A number not found gives -1.
    EXPECT_EQ(m.mvq.GetRunIndexFromNumber(7), 1);
    EXPECT_EQ(m.mvq.GetRunIndexFromNumber(5), 0);
    EXPECT_EQ(m.mvq.GetRunIndexFromNumber(9), -1);
    // Only the records held count.
    m.mvq.m_descprova2.nRun = 1;
    EXPECT_EQ(m.mvq.GetRunIndexFromNumber(7), -1);
    m.mvq.m_wTestLoaded = 0;
    EXPECT_EQ(m.mvq.GetRunIndexFromNumber(5), -1);
}

// Three laps of 1 s over a 10 Hz reference of 10 units per second: one
// unit per sample.
MvqRun TreGiri(uint8_t kind = 1) {
    // Thirty samples of 100 ms cover exactly the three laps. Category 3 makes the measure a speed
    // and nDistcode 0 selects it as the reference.
    MvqRun r(600);
    FloatMeasure(r, "Speed", 1, 2, std::vector<float>(30, 10.0f)).Category(3);
    r.header.nDistcode = 0;
    r.Lap(1000, kind);
    r.Lap(1000, kind);
    r.Lap(1000, kind);
    r.Run(1);
    return r;
}

TEST(MvqBeacon, Codes) {
    struct Case {
        const char* what;
        float d;
        int laps;
        int16_t reference;
        int error, result;
    };
    // The result and the error code are separate: 13 comes with a result of 1 and the others here
    // with 0. No case may move a lap.
    const Case cases[] = {
        {"no shift", 0.0f, 3, 0, 14, 0},
        {"one lap", 1.0f, 1, 0, 15, 0},
        {"no reference", 1.0f, 3, -1, 16, 0},
        {"a reference out of range", 1.0f, 3, 4, 16, 0},
        {"past the test's end", 1e6f, 3, 0, 13, 1},
        {"no marker lap", 1.0f, 3, 0, 13, 1},
    };
    for (const auto& c : cases) {
        // The lap kind is picked by the text of the case, so renaming "no marker lap" also changes
        // what it tests.
        MvqRun r = TreGiri(std::string(c.what) == "no marker lap" ? 2 : 1);
        r.header.nDistcode = c.reference;
        Model m;
        Load(m.mvq, r);
        // The lap count is lowered only after loading, so all three lap records are still there
        // for the loop below to compare.
        m.mvq.m_descprova.nGiri = static_cast<int16_t>(c.laps);
        m.mvq.m_dwModificato = 0;
        int e = -1;
        EXPECT_EQ(m.mvq.SpostaBeacon(c.d, &e), c.result) << c.what;
        EXPECT_EQ(e, c.error) << c.what;
        EXPECT_EQ(m.mvq.m_dwModificato, static_cast<uint32_t>(c.result)) << c.what;
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(+m.mvq.m_pDatiGiro[k].dwTinit, 1000u * k) << c.what;
            EXPECT_EQ(+m.mvq.m_pDatiGiro[k].dwTempoGiro, 1000u) << c.what;
        }
    }
}

TEST(MvqBeacon, Shifts) {
    struct Case {
        float d;
        uint32_t starts[3], times[3];
    };
    // 2.5 units forward: 250 ms on the first two laps (the last ends with
    // the data); backward on all three.
    const Case cases[] = {{2.5f, {0, 1250, 2250}, {1250, 1000, 750}},
                          {-2.5f, {0, 750, 1750}, {750, 1000, 1250}}};
    for (const auto& c : cases) {
        Model m;
        Load(m.mvq, TreGiri());
        EXPECT_EQ(m.mvq.CalcolaTempoShift(0, c.d), c.d > 0 ? 250 : -250);
        int e = -1;
        EXPECT_EQ(m.mvq.SpostaBeacon(c.d, &e), 1);
        EXPECT_EQ(e, 0);
        for (int k = 0; k < 3; ++k) {
            // The unary plus hands EXPECT_EQ a value instead of a reference to the record's field.
            EXPECT_EQ(+m.mvq.m_pDatiGiro[k].dwTinit, c.starts[k]) << c.d << " " << k;
            EXPECT_EQ(+m.mvq.m_pDatiGiro[k].dwTempoGiro, c.times[k]) << c.d << " " << k;
        }
        EXPECT_EQ(+m.mvq.m_descprova.dwLunghezzaFile, m.mvq.CalcolaLunghezzaFile());
    }
    Model m;
    Load(m.mvq, TreGiri());
    EXPECT_EQ(m.mvq.CalcolaTempoShift(3, 1.0f), 0);
    EXPECT_EQ(m.mvq.CalcolaTempoShift(-1, 1.0f), 0);
    // The walk keeps to the reference's own samples, however long the laps.
    m.mvq.m_pDatiGiro[1].dwTempoGiro = 0xFFFFF000u;
    // Thirty samples end at 3000 ms, so the walk back from the lap's end covers at most 3000 ms,
    // and forward there is nothing left.
    EXPECT_EQ(m.mvq.CalcolaTempoShift(1, -1e9f), -3000);
    EXPECT_EQ(m.mvq.CalcolaTempoShift(1, 1e9f), 0);
    // Stopping at a standing sample keeps the shift so far.
    for (int k = 0; k < 30; ++k) m.mvq.m_ppFloat[0][k] = 0.0f;
    EXPECT_EQ(m.mvq.CalcolaTempoShift(0, 0.0f), 0);
}

}  // namespace
