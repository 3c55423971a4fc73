// Session, lap, split and track records.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <limits>

#include "vq-session.h"

namespace {

// Allocates a lap with only its time set; the pointer goes into a session's giri map and the tests
// do not delete it.
SVqLap* Lap(u64 lapTimeUs) {
    SVqLap* l = new SVqLap();
    l->tempoGiro = lapTimeUs;
    return l;
}

}  // namespace

// The lap count includes entries without a lap, but the best time and the total use real laps
// only. bestLap holds a lap number, not a position, and -1 when there is none.
TEST(SessionRecords, LapStatistics) {
    const u64 kNone = std::numeric_limits<u64>::max();
    struct Case {
        const char* what;
        std::vector<std::pair<int, s64>> laps;  // lap number, lap time in s (-1: entry without lap)
        u32 count;
        s32 best;
        u64 bestTime;
        u64 total;
    };
    // In the tie, laps 2 and 3 both take 85 s and the first met stays best; the total is 90 + 85 +
    // 85 = 260 s. With the null entry the count is still 3, but the total is 90 + 80 = 170 s.
    const std::vector<Case> cases = {
        {"tie keeps the lower number", {{1, 90}, {2, 85}, {3, 85}}, 3, 2, 85000000, 260000000},
        {"entry without lap", {{1, 90}, {2, -1}, {3, 80}}, 3, 3, 80000000, 170000000},
        {"no laps", {}, 0, -1, kNone, 0},
        {"lap numbers need not start at 1", {{7, 60}, {4, 61}}, 2, 7, 60000000, 121000000},
    };
    for (const Case& c : cases) {
        SVqSession s;
        // Table times are in seconds and become microseconds; a negative one stores a null pointer
        // under that lap number.
        for (const auto& l : c.laps)
            s.giri[l.first] = l.second < 0 ? nullptr : Lap(static_cast<u64>(l.second) * 1000000);
        s.CalcolaStatisticheGiri();
        EXPECT_EQ(s.numGiri, c.count) << c.what;
        EXPECT_EQ(s.bestLap, c.best) << c.what;
        EXPECT_EQ(s.bestLapTime, c.bestTime) << c.what;
        EXPECT_EQ(s.tempoTotaleGiri, c.total) << c.what;
    }
}

TEST(SessionRecords, NewRecords) {
    SVqSession s;
    EXPECT_EQ(s.numero, -1);
    EXPECT_EQ(s.vehicleName, "");
    EXPECT_EQ(s.trackType, "");
    EXPECT_EQ(s.bestLap, -1);
    EXPECT_EQ(s.numGiri, 0u);
    EXPECT_EQ(s.dataOra.tm_year, 0);
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(s.track.IsPuntoUsato(i));
    EXPECT_EQ(s.track.GetNome(), "");
    SVqLap l;
    EXPECT_EQ(l.inizio + l.fine + l.tempoGiro + l.marker, 0u);
    EXPECT_TRUE(l.splits.empty());
    SEcuInfo e;
    e.forma = 1;
    e.model = "m";
    e.modelId = "id";
    SEcuInfo copy(e);
    EXPECT_EQ(copy.forma, 1u);
    EXPECT_EQ(copy.model, "m");
    EXPECT_EQ(copy.modelId, "id");
}

// Fixes the byte layout, because records are copied in raw. The name takes bytes 0 to 31, the id
// starts at 32, the six points at 36 with 8 bytes each, and the guid at 88.
TEST(SessionRecords, TrackRecordLayout) {
    EXPECT_EQ(sizeof(_s_trk_info), 96u);
    u8 raw[96] = {};
    std::memset(raw, 'A', 32);  // a name filling its whole field, no NUL
    const s32 id = -5, lat = 455000000, lon = 91000000;
    const u64 guid = 0x1122334455667788ull;
    std::memcpy(raw + 32, &id, 4);
    // The third point has index 2, so its latitude is at 36 + 16 = 52 and its longitude four bytes
    // later, at 56.
    std::memcpy(raw + 36 + 8 * 2, &lat, 4);  // third point
    std::memcpy(raw + 40 + 8 * 2, &lon, 4);
    std::memcpy(raw + 88, &guid, 8);
    _s_trk_info t;
    std::memcpy(static_cast<void*>(&t), raw, 96);
    EXPECT_EQ(t.GetNome(), std::string(32, 'A'));
    EXPECT_EQ(t.id, -5);
    EXPECT_EQ(t.guid, guid);
    // A point whose bytes are all zero counts as unused, and an index past the last point, such as
    // 6, gives false.
    EXPECT_FALSE(t.IsPuntoUsato(0));
    EXPECT_TRUE(t.IsPuntoUsato(2));
    EXPECT_EQ(t.punti[2].lat, lat);
    EXPECT_EQ(t.punti[2].lon, lon);
    EXPECT_FALSE(t.IsPuntoUsato(6));
    // A NUL inside the field ends the name early: five letters remain, though more follow it.
    raw[5] = 0;
    std::memcpy(static_cast<void*>(&t), raw, 96);
    EXPECT_EQ(t.GetNome(), "AAAAA");
}
