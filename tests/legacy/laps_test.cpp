/*
 * Checks which laps of a run count, which one is best, and what times and ranges follow from them.
 * LapRun() turns a short list of laps into a fixture, Load() puts it into the CMvq of a Model, and
 * the tests then call the methods and read the record fields they fill. Best laps and lap
 * aggregates are there only after CalcolaGiroMigliore() or AggiornaAggGiri() has run. Lap
 * arguments count from 0, but the best laps in m_descprova and m_descprova2 count from 1. The lap
 * switches are static members of CMvq, so a test that sets one has to set it back.
 */
#include <gtest/gtest.h>

#include <list>
#include <vector>

#include "Mvq.h"
#include "mvq_test_support.h"

namespace {

using fixture::MvqRun;
using mvq_test::FloatMeasure;
using mvq_test::Load;
using mvq_test::Model;

// Times are in milliseconds and runs are numbered from 1. The tests fill the fields by position,
// so their order matters.
struct LapDef {
    uint32_t ms;
    uint8_t kind;
    uint16_t run;
    bool enabled;
    uint32_t trueMs;  // 0: the lap time
};

// A run record is added whenever the run number differs from that of the lap before, so laps of
// one run must be adjacent: runs 1, 2, 1 would make three records. Below version 600 there are
// none.
MvqRun LapRun(uint16_t version, const std::vector<LapDef>& laps) {
    MvqRun r(version);
    FloatMeasure(r, "M", 0, 2, {0});
    uint16_t lastRun = 0;
    for (const auto& l : laps) {
        fixture::MvqLap& lap = r.Lap(l.ms, l.kind, l.run, 0, l.enabled);
        if (l.trueMs) lap.rec.dwTempoGiroVero = l.trueMs;
        if (version >= 600 && l.run != lastRun) r.Run(l.run);
        lastRun = l.run;
    }
    return r;
}

TEST(Laps, MarkerAndPertinentKinds) {
    struct Case {
        uint8_t kind;
        bool marker, pertinent;
    };
    const Case cases[] = {{1, true, true},    {49, false, true},  {50, false, true},   {2, false, false},
                          {16, false, false}, {17, true, true},   {139, false, false}, {0, true, true},
                          {12, true, true},   {51, false, false}, {255, true, true}};
    for (const auto& c : cases) {
        Model m;
        // The kind under test sits in the second lap, behind a lap of kind 1. Index 3 below
        // reaches it too, as 3 modulo 2 is 1.
        Load(m.mvq, LapRun(600, {{1000, 1, 1, true, 0}, {1000, c.kind, 1, true, 0}}));
        EXPECT_EQ(m.mvq.IsGiroFromMarker(1), c.marker) << int(c.kind);
        EXPECT_EQ(m.mvq.IsGiroPertinente(1), c.pertinent) << int(c.kind);
        EXPECT_EQ(m.mvq.IsGiroFromMarker(3), c.marker) << "index modulo the lap count";
    }
    // No lap: neither.
    Model m;
    EXPECT_FALSE(m.mvq.IsGiroFromMarker(0));
    EXPECT_FALSE(m.mvq.IsGiroPertinente(5));
}

TEST(Laps, EnabledFlagAndSwitches) {
    Model m;
    Load(m.mvq, LapRun(600, {{1000, 1, 1, true, 0}, {1000, 2, 1, true, 0}, {1000, 1, 1, false, 0}}));
    CMvq& q = m.mvq;
    EXPECT_TRUE(q.IsAbil(0));
    EXPECT_TRUE(q.IsAbil(1));
    EXPECT_FALSE(q.IsAbil(2));
    q.SetAbil(true, 2);
    EXPECT_TRUE(q.IsAbil(2));
    q.SetAbil(false, 0);
    EXPECT_FALSE(q.IsAbil(0));
    // An index past the last lap is simply not enabled; it does not wrap around as in
    // IsGiroFromMarker().
    EXPECT_FALSE(q.IsAbil(7));

    // The switches mask laps without touching the stored flags: lap 1, of kind 2, is off while the
    // switch is on and enabled again at the end.
    CMvq::m_bMvqDisableNotMarker = true;
    EXPECT_FALSE(q.IsAbil(1));
    EXPECT_TRUE(q.IsAbil(2));
    CMvq::m_bMvqDisableNotMarker = false;
    CMvq::m_bEnableThreasholdXLapTime = true;
    // A lap has to be longer than the threshold, not equal to it: 1000 ms fails against 1000 and
    // passes against 999.
    CMvq::SetThreasholdXLapTime(1000);
    EXPECT_FALSE(q.IsAbil(2));
    CMvq::SetThreasholdXLapTime(999);
    EXPECT_TRUE(q.IsAbil(2));
    CMvq::m_bEnableThreasholdXLapTime = false;
    CMvq::SetThreasholdXLapTime(0);
    CMvq::m_bEnablePertinenza = true;
    EXPECT_FALSE(q.IsAbil(1));
    CMvq::m_bEnablePertinenza = false;
    EXPECT_TRUE(q.IsAbil(1));
}

TEST(CalcolaGiroMigliore, BestLapAndBestTrueLap) {
    struct Case {
        const char* name;
        std::vector<LapDef> laps;
        uint16_t lap;
        uint32_t ms;
        uint16_t trueLap;
        uint32_t trueMs;
        bool fromDisabled;
    };
    // Marker laps are searched first and the other kinds only if no marker lap qualifies, so 65000
    // beats the faster 63000 of kind 2 in the first case. A zero time is passed over for the best
    // lap but counts in the search by true time. With no lap enabled, the best time stays
    // 0xFFFFFFFF and the true one is taken from the disabled laps.
    const Case cases[] = {
        // The second lap has no time, the third is not closed by a marker.
        {"65/0/63 s, kinds 1, 1, 2",
         {{65000, 1, 1, true, 0}, {0, 1, 1, true, 0}, {63000, 2, 1, true, 0}},
         1,
         65000,
         2,
         0,
         false},
        {"all of kind 2",
         {{65000, 2, 1, true, 0}, {0, 2, 1, true, 0}, {63000, 2, 1, true, 0}},
         3,
         63000,
         2,
         0,
         false},
        {"true times differ",
         {{65000, 1, 1, true, 64000}, {66000, 1, 1, true, 60000}, {63000, 2, 1, true, 50000}},
         1,
         65000,
         2,
         60000,
         false},
        {"disabled laps do not count",
         {{65000, 1, 1, false, 0}, {66000, 1, 1, true, 0}, {63000, 1, 1, false, 0}},
         2,
         66000,
         2,
         66000,
         false},
        {"no enabled lap",
         {{65000, 1, 1, false, 0}, {66000, 1, 1, false, 61000}, {63000, 1, 1, false, 62000}},
         1,
         0xFFFFFFFF,
         2,
         61000,
         true},
    };
    for (uint16_t version : {451, 600}) {
        for (const auto& c : cases) {
            Model m;
            Load(m.mvq, LapRun(version, c.laps));
            m.mvq.CalcolaGiroMigliore();
            // The unary + makes a temporary value, so that EXPECT_EQ does not bind a reference to
            // the record's own field.
            EXPECT_EQ(+m.mvq.m_descprova.wGiroMigliore, c.lap) << c.name << " " << version;
            EXPECT_EQ(+m.mvq.m_descprova.dwTempoMigliore, c.ms) << c.name << " " << version;
            EXPECT_EQ(+m.mvq.m_descprova.wRunMigliore, 1) << c.name << " " << version;
            EXPECT_EQ(+m.mvq.m_descprova2.wGiroMiglioreVero, c.trueLap) << c.name << " " << version;
            EXPECT_EQ(+m.mvq.m_descprova2.dwTempoMiglioreVero, c.trueMs) << c.name << " " << version;
            EXPECT_EQ(m.mvq.IsBestTrueLapFromDisabled(), c.fromDisabled) << c.name << " " << version;
            EXPECT_EQ(m.mvq.GetIdxGiroMigliore(false), c.trueLap - 1) << c.name;
        }
    }
}

TEST(CalcolaGiroMigliore, PerRunAndAcrossRuns) {
    Model m;
    Load(m.mvq, LapRun(600, {{70000, 1, 1, true, 0},
                             {68000, 1, 1, true, 0},
                             {66000, 2, 2, true, 0},
                             {69000, 1, 2, true, 0},
                             {64000, 1, 3, false, 0}}));
    CMvq& q = m.mvq;
    q.CalcolaGiroMigliore();
    // Runs 1 and 2 have marker laps; run 3 has no enabled lap.
    EXPECT_EQ(+q.m_pAggRun[0].wIdxGiroMigliore, 1);
    EXPECT_EQ(+q.m_pAggRun[0].dwTempoMigliore, 68000u);
    // Lap 3, at 69000, is chosen over the faster lap 2 because only lap 3 is a marker lap. The
    // index counts over all laps of the test, not within the run.
    EXPECT_EQ(+q.m_pAggRun[1].wIdxGiroMigliore, 3);
    EXPECT_EQ(+q.m_pAggRun[1].dwTempoMigliore, 69000u);
    EXPECT_EQ(+q.m_pAggRun[2].wIdxGiroMigliore, 4);
    EXPECT_EQ(+q.m_pAggRun[2].dwTempoMigliore, 64000u);  // the run's first lap, with its time
    EXPECT_EQ(+q.m_descprova.dwTempoMigliore, 68000u);
    EXPECT_EQ(+q.m_descprova.wGiroMigliore, 2);
    EXPECT_EQ(+q.m_descprova.wRunMigliore, 1);

    // Pass 1 on run 2 without its marker lap takes the kind-2 lap.
    q.SetAbil(false, 3);
    // Pass 0 looks at marker laps alone and now finds none enabled, so the time stays at
    // 0xFFFFFFFF.
    q.CalcolaGiroMiglioreRun(1, 0, 0xFFFF, 0xFFFF);
    EXPECT_EQ(+q.m_pAggRun[1].dwTempoMigliore, 0xFFFFFFFFu);
    q.CalcolaGiroMiglioreRun(1, 1, 0xFFFF, 0xFFFF);
    EXPECT_EQ(+q.m_pAggRun[1].wIdxGiroMigliore, 2);
    EXPECT_EQ(+q.m_pAggRun[1].dwTempoMigliore, 66000u);
}

TEST(Runs, BoundsAndTimes) {
    Model m;
    Load(m.mvq, LapRun(600, {{10000, 1, 1, true, 0}, {20000, 8, 1, true, 0}, {30000, 2, 2, false, 0}}));
    CMvq& q = m.mvq;
    unsigned short first = 9, last = 9;
    // The second argument tells how the first is read: 0 for a run number from 1, 1 for an index
    // from 0. Run 2 is found although its only lap is disabled.
    EXPECT_EQ(q.GetPrimoUltimoGiroRun(2, 0, &first, &last), 1);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 2);
    EXPECT_EQ(q.GetPrimoUltimoGiroRun(0, 1, &first, &last), 1);  // run index 0: run 1
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 1);
    EXPECT_EQ(q.GetPrimoUltimoGiroRun(3, 0, &first, &last), 0);
    EXPECT_EQ(q.GetPrimoUltimoGiroRun(2, 1, &first, &last), 0);  // no third run record
    EXPECT_EQ(q.GetNGiriRun(1, 0), 2);
    EXPECT_EQ(q.GetNGiriRun(5, 0), 0);
    EXPECT_EQ(q.GetMaxTempoGiroRun(1, 0), 20000u);
    EXPECT_EQ(q.GetMaxTempoGiroRun(2, 0), 0u);  // its only lap is disabled

    std::vector<uint64_t> runs;
    q.GetRunsTimeData(runs);
    EXPECT_EQ(runs, (std::vector<uint64_t>{0, 30000}));
    std::list<uint64_t> ends;
    q.GetLapTimeData(ends);
    // The ends are running sums, 10000 and 10000 + 20000; the end of the last lap, 60000, is not
    // in the list.
    EXPECT_EQ(ends, (std::list<uint64_t>{10000, 30000}));
    unsigned t = 0;
    EXPECT_TRUE(q.Get_dwTinitGiro(2, &t));
    EXPECT_EQ(t, 30000u);
    EXPECT_FALSE(q.Get_dwTinitGiro(3, &t));
    short n = 0;
    EXPECT_TRUE(q.Get_DescprovaNgiri(&n));
    EXPECT_EQ(n, 3);
    q.m_wTestLoaded = 0;
    EXPECT_FALSE(q.Get_DescprovaNgiri(&n));
    EXPECT_EQ(n, -1);

    // Without run records there are no runs of laps.
    Model old;
    Load(old.mvq, LapRun(451, {{10000, 1, 1, true, 0}}));
    EXPECT_EQ(old.mvq.GetPrimoUltimoGiroRun(1, 0, &first, &last), 0);
    EXPECT_EQ(old.mvq.GetMaxTempoGiroRun(1, 0), 0u);
}

TEST(AggiornaAggGiri, AggregatesControlsAndRangeClamps) {
    Model m;
    Load(m.mvq, LapRun(600, {{10000, 1, 1, true, 0}, {20000, 1, 1, true, 0}, {30000, 1, 1, true, 0}}));
    CMvq& q = m.mvq;
    EXPECT_EQ(q.GetLunghezzaProvaTime(), 0u);  // aggregates not built yet
    q.AggiornaAggGiri(true);
    EXPECT_EQ(+q.m_pAggGiri[2].dwTinit, 30000u);
    EXPECT_EQ(+q.m_pAggGiri[2].dwTempo, 30000u);
    EXPECT_EQ(q.GetLunghezzaProvaTime(), 60000u);
    EXPECT_EQ(q.GetLunghezzaProvaDist(), 0.0f);  // no distance curve
    EXPECT_EQ(q.GetMinControlT(), 0u);
    EXPECT_EQ(q.GetMaxControlT(), 60000u);
    EXPECT_EQ(q.GetMinRangeT(), 0u);
    EXPECT_EQ(q.GetMaxRangeT(), 60000u);

    q.SetMaxRangeT(90000);
    EXPECT_EQ(q.GetMaxRangeT(), 60000u);  // stops at the last lap's end
    q.SetMaxRangeT(45000);
    q.SetMinRangeT(5000);
    EXPECT_EQ(q.GetMaxRangeT(), 45000u);
    // With false the chosen range is kept and only cut to the laps' new end; with true it is set
    // back to the whole test.
    q.AggiornaAggGiri(false);
    EXPECT_EQ(q.GetMinRangeT(), 5000u);
    EXPECT_EQ(q.GetMaxRangeT(), 45000u);
    // A shorter last lap: the range end is lowered to the new end.
    q.m_pDatiGiro[2].dwTempoGiro = 10000;
    q.AggiornaAggGiri(false);
    EXPECT_EQ(q.GetMaxControlT(), 40000u);
    EXPECT_EQ(q.GetMaxRangeT(), 40000u);
    EXPECT_EQ(q.GetMinRangeT(), 5000u);
    q.AggiornaAggGiri(true);
    EXPECT_EQ(q.GetMinRangeT(), 0u);
}

}  // namespace
