// Lap and split records, and the final lap of a file that does not close
// its last lap.
#include <gtest/gtest.h>

#include <cstdint>

#include "tagged_support.h"

using fixture::LapRecord;
using fixture::Session;

namespace {

LapRecord LapRec(uint8_t session, uint16_t lap, int32_t lapMs, uint32_t tsMs, uint8_t type = 0) {
    LapRecord r;
    r.session = session;
    r.lap = lap;
    r.lapTimeMs = lapMs;
    r.splitTimeMs = lapMs;
    r.type = type;
    r.timeStampMs = tsMs;
    return r;
}

LapRecord SplitRec(uint8_t session, uint16_t lapBefore, uint8_t split, int32_t splitMs, uint32_t tsMs) {
    LapRecord r;
    r.session = session;
    r.lap = lapBefore;
    r.split = split;
    r.splitTimeMs = splitMs;
    r.timeStampMs = tsMs;
    return r;
}

size_t LapCount(CParser& p) {
    size_t n = 0;
    for (auto& s : p.GetSessioniAndGiri())
        if (s.second) n += s.second->giri.size();
    return n;
}

const u64 kS = 1000000;  // us per second

}  // namespace

TEST(Laps, FirstLapRecordEndsAtItsTimeStamp) {
    // Last time 99 s, then lap 1 of session 1: 80 s ending at 100 s.
    Session s;
    GpsRun(s, 1000, 99000, 1000);
    s.Lap(LapRec(1, 1, 80000, 100000));
    Parsed p = Parse(s);
    ASSERT_EQ(p.result, 1);
    const SVqLap* lap = FindLap(*p.parser, 1, 1);
    ASSERT_NE(lap, nullptr);
    EXPECT_EQ(lap->fine, 100 * kS);
    EXPECT_EQ(lap->tempoGiro, 80 * kS);
    EXPECT_EQ(lap->marker, 100 * kS);
    EXPECT_EQ(lap->sessione, 1);
    EXPECT_EQ(lap->numGiro, 1);
    // The last time (99 s) lies before the end of that lap: no final lap.
    EXPECT_EQ(LapCount(*p.parser), 1u);
}

TEST(Laps, RepeatsAndKindsThatAreAlwaysNew) {
    Session s;
    GpsRun(s, 1000, 99000, 1000);
    s.Lap(LapRec(1, 1, 80000, 100000));
    s.Lap(LapRec(1, 1, 80000, 100000));     // a repeat
    s.Lap(LapRec(1, 1, 80000, 100000, 6));  // type 6: lap 2
    s.Lap(LapRec(1, 1, 80000, 100000, 1));  // lap 1 of type 1: lap 3
    Parsed p = Parse(s);
    ASSERT_EQ(p.result, 1);
    EXPECT_EQ(p->GetStatLap().m_giriRipetuti, 1u);
    EXPECT_NE(FindLap(*p.parser, 1, 2), nullptr);
    EXPECT_NE(FindLap(*p.parser, 1, 3), nullptr);
    EXPECT_EQ(LapCount(*p.parser), 3u);
}

TEST(Laps, TimeStampWindow) {
    struct {
        uint32_t lastMs;  // running time before the record
        uint32_t tsMs;
        bool accepted;
    } cases[] = {
        {30000, 91000, false},  // 61 s after
        {30000, 89000, true},   // 59 s after
        {30000, 90000, true},   // exactly 60 s after
        {30000, 1, true},       // no lower bound while the last time is at most 60 s
        {100000, 160001, false}, {100000, 39999, false}, {100000, 40000, true},
    };
    for (const auto& c : cases) {
        Session s;
        GpsRun(s, 1000, c.lastMs, 1000);
        const size_t at = s.Offset() + fixture::kTagHeaderSize;
        s.Lap(LapRec(1, 1, 500, c.tsMs));
        Parsed p = Parse(s);
        ASSERT_EQ(p.result, 1);
        const SVqLap* lap = FindLap(*p.parser, 1, 1);
        EXPECT_EQ(lap != nullptr && lap->marker == c.tsMs * 1000ull, c.accepted) << c.lastMs << " " << c.tsMs;
        if (c.accepted) {
            EXPECT_TRUE(p->GetStatLap().m_errTempo.empty());
        } else {
            EXPECT_EQ(p->GetStatLap().m_errTempo, (std::vector<u64>{at})) << c.lastMs << " " << c.tsMs;
        }
    }
}

TEST(Laps, SplitsBeforeTheirLap) {
    Session s;
    s.Lap(SplitRec(1, 0, 1, 25000, 25000));
    s.Lap(SplitRec(1, 0, 2, 52000, 52000));
    LapRecord lap = LapRec(1, 1, 80000, 80000);
    lap.splitTimeMs = 52000;
    s.Lap(lap);
    Parsed p = Parse(s);
    ASSERT_EQ(p.result, 1);
    const SVqLap* l = FindLap(*p.parser, 1, 1);
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->splits.size(), 3u);
    const u64 durations[] = {25, 27, 28};
    const u64 starts[] = {0, 25, 52};
    int i = 0;
    for (const auto& kv : l->splits) {
        EXPECT_EQ(kv.first, i + 1);
        ASSERT_NE(kv.second, nullptr);
        EXPECT_EQ(kv.second->tempoGiro, durations[i] * kS) << i;
        EXPECT_EQ(kv.second->inizio, starts[i] * kS) << i;
        EXPECT_EQ(kv.second->fine, (starts[i] + durations[i]) * kS) << i;
        EXPECT_EQ(kv.second->indiceSplit, i + 1);
        ++i;
    }
    // The closing segment carries the lap record's lap number.
    EXPECT_EQ(l->splits.at(3)->numGiro, 1);
    EXPECT_EQ(l->splits.at(3)->marker, 80 * kS);
}

// A recorded lap time longer than the lap's end, or negative, never takes
// the start below 0: the lap time is cut to the end, a negative one is 0.
TEST(Laps, LapTimesBeyondTheirEnd) {
    struct {
        const char* what;
        int32_t lapMs;
        uint32_t tsMs;  // 0: the lap ends at the last time, 50 s
        uint8_t type;
        u64 lapTime;  // us
    } cases[] = {
        {"within its end", 30000, 40000, 0, 30 * kS},
        {"exactly its end", 40000, 40000, 0, 40 * kS},
        {"beyond its end", 45000, 40000, 0, 40 * kS},
        {"far beyond its end", 2000000000, 40000, 0, 40 * kS},
        {"negative", -5000, 40000, 0, 0},
        {"most negative", INT32_MIN, 40000, 0, 0},
        {"beyond the last time, no time stamp", 90000, 0, 0, 50 * kS},
        {"beyond its end, type 6", 45000, 40000, 6, 40 * kS},
    };
    for (const auto& c : cases) {
        Session s;
        GpsRun(s, 1000, 50000, 1000);
        s.Lap(LapRec(1, 1, c.lapMs, c.tsMs, c.type));
        Parsed p = Parse(s);
        ASSERT_EQ(p.result, 1) << c.what;
        const SVqLap* l = FindLap(*p.parser, 1, 1);
        ASSERT_NE(l, nullptr) << c.what;
        EXPECT_EQ(l->tempoGiro, c.lapTime) << c.what;
        EXPECT_LE(l->tempoGiro, l->fine) << c.what;
        EXPECT_EQ(l->marker, c.tsMs ? c.tsMs * 1000ull : 50 * kS) << c.what;
    }

    // Every lap, not only the first: laps 2 and 3 claim more than the file
    // holds; the first split has no lap before it to start from.
    Session s;
    GpsRun(s, 1000, 20000, 1000);
    s.Lap(SplitRec(1, 0, 1, 30000, 20000));  // 30 s ending at 20 s
    LapRecord closing = LapRec(1, 1, 25000, 21000);
    closing.splitTimeMs = 30000;
    s.Lap(closing);
    GpsRun(s, 22000, 40000, 1000);
    s.Lap(LapRec(1, 2, 90000, 40000));
    s.Lap(LapRec(1, 3, -1, 41000));
    GpsRun(s, 42000, 50000, 1000);
    Parsed p = Parse(s);
    ASSERT_EQ(p.result, 1);
    const SVqLap* first = FindLap(*p.parser, 1, 1);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->splits.size(), 2u);
    EXPECT_EQ(first->splits.at(1)->inizio, 0u);
    EXPECT_EQ(first->splits.at(1)->tempoGiro, 20 * kS);
    EXPECT_EQ(first->tempoGiro, 21 * kS);
    // The closing segment of a lap shorter than its split is empty.
    EXPECT_EQ(first->splits.at(2)->tempoGiro, 0u);
    ASSERT_NE(FindLap(*p.parser, 1, 2), nullptr);
    EXPECT_EQ(FindLap(*p.parser, 1, 2)->tempoGiro, 40 * kS);
    ASSERT_NE(FindLap(*p.parser, 1, 3), nullptr);
    EXPECT_EQ(FindLap(*p.parser, 1, 3)->tempoGiro, 0u);
    for (auto& sv : p->GetSessioniAndGiri())
        for (auto& lv : sv.second->giri) {
            EXPECT_LE(lv.second->tempoGiro, lv.second->fine) << lv.first;
            EXPECT_LE(lv.second->inizio, lv.second->fine) << lv.first;
        }
}

TEST(Laps, RecordsWithoutTimeStamp) {
    Session s;
    GpsRun(s, 1000, 50000, 1000);
    s.Lap(SplitRec(1, 0, 1, 20000, 0));  // ignored
    s.Lap(LapRec(1, 1, 40000, 0));       // ends at the last time
    Parsed p = Parse(s);
    ASSERT_EQ(p.result, 1);
    const SVqLap* l = FindLap(*p.parser, 1, 1);
    ASSERT_NE(l, nullptr);
    EXPECT_TRUE(l->splits.empty());
    EXPECT_EQ(l->fine, 50 * kS);
    EXPECT_EQ(l->marker, 50 * kS);
    EXPECT_EQ(l->tempoGiro, 40 * kS);
}

TEST(Laps, PayloadLayoutsByVersion) {
    LapRecord r = LapRec(1, 1, 30000, 40000);
    const fixture::Bytes v2 = r.V2();
    struct {
        const char* what;
        fixture::Bytes payload;
        uint8_t version;
        bool lap;  // a lap is made
        bool badLength;
    } cases[] = {
        {"version 2, 32 bytes", v2, 2, true, false},
        {"version 3, 20 bytes", r.V3(), 3, true, false},
        {"version 2, 30 bytes", fixture::Bytes(v2.begin(), v2.begin() + 30), 2, false, true},
        {"version 3, 32 bytes", v2, 3, false, true},
        {"version 1, 28 bytes", fixture::Bytes(v2.begin(), v2.begin() + 28), 1, true, false},
        {"version 1, 32 bytes", v2, 1, false, true},
    };
    for (const auto& c : cases) {
        Session s;
        GpsRun(s, 1000, 45000, 1000);
        const size_t at = s.Offset() + fixture::kTagHeaderSize;
        s.Tag("LAP", c.payload, c.version);
        Parsed p = Parse(s);
        ASSERT_EQ(p.result, 1) << c.what;
        const SVqLap* l = FindLap(*p.parser, 1, 1);
        EXPECT_EQ(l != nullptr && l->tempoGiro == 30 * kS, c.lap) << c.what;
        EXPECT_EQ(p->GetStatLap().m_errLunghezza, c.badLength ? std::vector<u64>{at} : std::vector<u64>{})
            << c.what;
    }
    // The 28-byte form has no time stamp: it ends at the last time.
    Session s;
    GpsRun(s, 1000, 45000, 1000);
    s.Tag("LAP", fixture::Bytes(v2.begin(), v2.begin() + 28), 0);
    Parsed p = Parse(s);
    ASSERT_NE(FindLap(*p.parser, 1, 1), nullptr);
    EXPECT_EQ(FindLap(*p.parser, 1, 1)->fine, 45 * kS);
}

TEST(Laps, RepeatedSplitIsLoggedAHundredTimesAtMost) {
    LogCapture log;
    Session s;
    s.Lap(SplitRec(1, 0, 1, 25000, 25000));
    for (int i = 0; i < 3; ++i) s.Lap(SplitRec(1, 0, 1, 25000, 25000));
    Parsed few = Parse(s);
    EXPECT_EQ(log.Count("ERROR: Repeating split"), 3);
    EXPECT_EQ(few->GetStatLap().m_splitRipetuti, 3u);

    for (int i = 0; i < 102; ++i) s.Lap(SplitRec(1, 0, 1, 25000, 25000));
    Parsed many = Parse(s);
    EXPECT_EQ(log.Count("ERROR: Repeating split"), 3 + 100);
    EXPECT_EQ(many->GetStatLap().m_splitRipetuti, 105u);
}

TEST(FinalLap, FileWithoutLapRecords) {
    Session s;
    GpsRun(s, 500, 30500, 1000);
    Parsed p = Parse(s);
    ASSERT_EQ(p.result, 1);
    ASSERT_EQ(LapCount(*p.parser), 1u);
    const SVqLap* l = FindLap(*p.parser, 0, 1);
    ASSERT_NE(l, nullptr);
    // No channel: the lap starts at 0 and ends at the last time.
    EXPECT_EQ(l->inizio, 0u);
    EXPECT_EQ(l->fine, 30500000u);
    EXPECT_EQ(l->tempoGiro, 30500000u);
    EXPECT_EQ(l->marker, 30500000u);
    EXPECT_EQ(l->tipo1, 7);
    EXPECT_EQ(l->tipo2, 10);
}

TEST(FinalLap, AfterTheLastLapOfTheHighestSession) {
    Session s;
    GpsRun(s, 1000, 40000, 1000);
    s.Lap(LapRec(1, 1, 39000, 40000, 1));
    GpsRun(s, 41000, 80000, 1000);
    s.Lap(LapRec(2, 1, 40000, 80000, 1));
    GpsRun(s, 81000, 95000, 1000);
    Parsed p = Parse(s);
    ASSERT_EQ(p.result, 1);
    // The parser numbers laps across sessions: session 2 holds lap 2.
    const SVqLap* second = FindLap(*p.parser, 2, 2);
    ASSERT_NE(second, nullptr);
    const SVqLap* last = FindLap(*p.parser, 2, 3);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->inizio, 80 * kS);
    EXPECT_EQ(last->tempoGiro, 15 * kS);
    EXPECT_EQ(last->fine, 95 * kS);
    EXPECT_EQ(last->tipo1, 7);
    EXPECT_EQ(last->tipo2, 10);
    // Laps are chained: each starts where the one before ended.
    EXPECT_EQ(second->inizio, FindLap(*p.parser, 1, 1)->fine);
}

TEST(FinalLap, NoneWhenClosedOrWithoutTime) {
    for (uint8_t type : {3, 10, 11, 12, 13, 16}) {
        Session s;
        GpsRun(s, 1000, 40000, 1000);
        s.Lap(LapRec(1, 1, 39000, 40000, type));
        GpsRun(s, 41000, 60000, 1000);
        Parsed p = Parse(s);
        EXPECT_EQ(LapCount(*p.parser), 1u) << int(type);
    }
    // Kinds that do not close the file.
    for (uint8_t type : {0, 1, 2, 6, 7, 14}) {
        Session s;
        GpsRun(s, 1000, 40000, 1000);
        s.Lap(LapRec(1, 1, 39000, 40000, type));
        GpsRun(s, 41000, 60000, 1000);
        Parsed p = Parse(s);
        EXPECT_EQ(LapCount(*p.parser), 2u) << int(type);
    }
    // No GPS tag, no sample: the last time stays 0.
    Session s;
    s.Lap(LapRec(1, 1, 39000, 40000));
    s.Racer("R");
    Parsed p = Parse(s);
    EXPECT_EQ(p->GetUltimoTempo(), 0u);
    EXPECT_EQ(LapCount(*p.parser), 1u);
}
