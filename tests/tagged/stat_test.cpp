// Lap statistics and the timeline of a parse.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "StatParser.h"

namespace {

// Pins the exact text written by the lap statistics and by the event timeline: each test feeds
// hand-made values in, prints to a string stream and compares the whole output, spacing included.
// This helper starts from a zeroed record and fills in session, lap, split, both times and the two
// type bytes. A printed lap line shows the session, lap, split and type bytes in its brackets, so
// Lap2(1, 2, 0, 80000, 0, 0, 1) gives [   1  2  0  0  1].
QEL_LAP_TIME_STRT Lap2(u8 session, u16 lap, u8 split, s32 lapMs, s32 splitMs, u8 kind1, u8 type) {
    QEL_LAP_TIME_STRT r = {};
    r.sessione = session;
    r.numGiro = lap;
    r.indiceSplit = split;
    r.tempoGiro = lapMs;
    r.tempoSplit = splitMs;
    r.tipo1 = kind1;
    r.tipo2 = type;
    return r;
}

}  // namespace

// The raw value is right-aligned in ten columns, then split into minutes, seconds and
// milliseconds: 83456 = 1 * 60000 + 23 * 1000 + 456, hence 1:23:456.
TEST(StatLap, MinutesSecondsAndMilliseconds) {
    struct {
        int value;
        const char* expected;
    } cases[] = {
        {83456, " lapTime      83456 (1:23:456)"},
        {0, " lapTime          0 (0:00:000)"},
        {60000, " lapTime      60000 (1:00:000)"},
        {1005, " lapTime       1005 (0:01:005)"},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        StampaS32(out, "lapTime", c.value);
        EXPECT_EQ(out.str(), c.expected);
    }
}

TEST(StatLap, OneLinePerRecordAndTheSummary) {
    SStatLap s;
    QEL_LAP_TIME_STRT r = Lap2(1, 2, 0, 80000, 0, 0, 1);
    s.AddLap(0x1f4, 100000, &r, false);
    s.AddLap(0x1f4, 100000, &r, false);  // same line: stored once, time twice
    QEL_LAP_TIME_BASE_STRT r3 = {};
    r3.sessione = 1;
    r3.numGiro = 2;
    r3.indiceSplit = 1;
    r3.tempoSplit = 25000;
    r3.tipo1 = 4;
    r3.tipo2 = 5;
    // The true flag appends *** ERROR, but the record still adds its line and its time.
    s.AddLap(0x20, 25000, &r3, true);
    s.m_errLunghezza.push_back(0x10);

    ASSERT_EQ(s.m_righe.size(), 2u);
    EXPECT_EQ(s.m_tempi, (std::vector<u32>{100000, 100000, 25000}));
    EXPECT_EQ(s.m_righe[0],
              " 0x00000001f4, mclk     100000 [   1  2  0  0  1] lapTime      80000 (1:20:000) splitTime     "
              "     0 "
              "(0:00:000)\n");
    EXPECT_EQ(s.m_righe[1],
              " 0x0000000020, mclk      25000 [   1  2  1  4  5] lapTime          0 (0:00:000) splitTime     "
              " 25000 "
              "(0:25:000) *** ERROR \n");

    std::ostringstream out;
    // Percentages count stored lines, not times: the duplicate left three times but two lines, so
    // the share is 2 of 3. With m_errAlloc at zero, no bad alloc line is printed.
    s.StampaStatLap("Laps in data stream", out);
    // 2 lines + 1 bad length = 3.
    EXPECT_EQ(out.str(),
              "\nLaps in data stream\n"
              "N lap                2 [66.6667 pct]\n" +
                  s.m_righe[0] + s.m_righe[1] +
                  "N err bad length     1 [33.3333 pct]\n"
                  " 0x0000000010,\n"
                  "N err bad mclock     0 [0 pct]\n"
                  "N err repeat lap num 0 [0 pct]\n"
                  "N err repeat split num 0 [0 pct]\n");
}

TEST(StatLap, CountsWithoutLinesAndNothingWhenEmpty) {
    SStatLap s;
    std::ostringstream empty;
    s.StampaStatLap("Laps", empty);
    EXPECT_EQ(empty.str(), "");

    // Two bad clocks and two bad allocs make the total of 4. The repeated lap is shown as 1 of 4
    // but is not part of that total, so the percentages add up to 125.
    s.m_errTempo = {0x30, 0x31};
    s.m_errAlloc = 2;
    s.m_giriRipetuti = 1;
    std::ostringstream out;
    s.StampaStatLap("Laps", out);
    EXPECT_EQ(out.str(),
              "\nLaps\n"
              "N lap                0 [0 pct]\n"
              "N err bad length     0 [0 pct]\n"
              "N err bad mclock     2 [50 pct]\n"
              " 0x0000000030, 0x0000000031,\n"
              "N err repeat lap num 1 [25 pct]\n"
              "N err repeat split num 0 [0 pct]\n"
              "N bad alloc 2 [50 pct]\n");
}

// Each difference is taken from the preceding call, even when time runs backwards, and a kind's
// first event is measured from 0. GPS and GPS1 are one kind: 5100 - 5000 = 100.
TEST(StatQuando, TimesSinceAnyAndSameKind) {
    SStatQuandoOn q;
    q.FoundTagGPS(5000, "GPS");
    q.FoundSampleS(5050, "RPM");
    q.FoundTagGPS(5100, "GPS1");
    q.FoundSampleM(5000, "Throttle");  // earlier than the last events
    q.FoundTagLap(5200, 1, 2, 0);
    // S, M, G and A samples share one last time, so this one is 5300 - 5000 = 300 after Throttle.
    q.FoundSampleG(5300, 3);
    q.FoundSampleA(5301, 4);
    std::ostringstream out;
    q.StampaStatistiche(out);
    EXPECT_EQ(out.str(),
              "\n\nQuando:\nMclk, DMclk-All, DMclk-Simil\n"
              "5000, 5000, 5000 GPS\n"
              "5050, 50, 5050, S -> RPM\n"
              "5100, 50, 100 GPS1\n"
              "5000, -100, -50, M -> Throttle\n"
              "5200, 200, 5200 Sess 1 Lap 2 Split 0\n"
              "5300, 100, 300, G ->3\n"
              "5301, 1, 1, A ->4\n");
}

TEST(StatQuando, OffWritesNothing) {
    SStatQuandoOff q;
    q.FoundTagGPS(5000, "GPS");
    q.FoundSampleS(5050, "RPM");
    std::ostringstream out;
    q.StampaStatistiche(out);
    EXPECT_EQ(out.str(), "");
}
