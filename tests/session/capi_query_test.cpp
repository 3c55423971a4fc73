// The C interface: identity, laps and channels, whole and by lap.
#include <gtest/gtest.h>

#include <cstring>

#include "Telvano.h"
#include "support.h"

namespace {

// Checks the C query functions against files whose content each test supplies through a callback
// that fills a TestParser. Open takes a file name and that callback and returns the handle the C
// functions are then called with. The tests tell apart a filled file, a file with nothing set and
// a handle that no file has, since each gives its own kind of answer. Numeric outputs start from a
// marker such as -9, so a refused call can be seen to leave them untouched.
class CApi : public OpenFileTest {
  protected:
    // A handle no file has.
    int Unknown() {
        // Adding 1000 to a real handle lands beyond the few handles a test opens, as long as
        // handles are given out close together.
        return Open("unknown.jvq", [](TestParser&) { return 1; }) + 1000;
    }
};

// Two sessions of 3 and 2 laps, back to back from 0; the second lap starts
// at 2.5 s and lasts 61.5 s.
int FiveLaps(TestParser& t) {
    // This sample and the first lap both sit at 0, so no shift to the earliest time applies and
    // starts come back as given: 2500000 reads as 2.5 s.
    t.AddChannel("Rpm", "rpm", 10000, {{0, 1.f}});
    // Each start is the one before plus its lap time, for example 2500000 + 61500000 = 64000000. A
    // changed time therefore needs all later starts changed too.
    const u64 starts[5] = {0, 2500000, 64000000, 80000000, 90000000};
    const u64 times[5] = {2500000, 61500000, 16000000, 10000000, 10000000};
    // k runs on across both sessions while l starts again at 1, so session 2, lap 1 takes entry 3
    // and starts at 80000000.
    int k = 0;
    for (int s = 1; s <= 2; ++s)
        for (int l = 1; l <= (s == 1 ? 3 : 2); ++l, ++k)
            t.AddLap(s, l, starts[k], times[k], starts[k] + times[k]);
    return 1;
}

}  // namespace

// A text that was not set reads as an empty string, while an unknown handle gives null, so a
// caller can tell the two apart.
TEST_F(CApi, IdentityTexts) {
    const int h = Open("id.jvq", [](TestParser& t) {
        t.SetVehicleName("Kart 7");
        t.SetTrackName("Ring");
        t.SetRacerName("Ada");
        t.SetChampionshipName("Winter cup");
        t.SetVenueType("Race");
        struct tm d {};
        d.tm_year = 120;
        d.tm_mon = 5;
        d.tm_mday = 14;
        d.tm_hour = 9;
        t.SetDataOra(d);
        return 1;
    });
    const int empty = Open("empty.jvq", [](TestParser&) { return 1; });
    const int unknown = Unknown();
    struct Case {
        const char* what;
        // The five getters share one signature, which lets a single table drive the same three
        // checks for each.
        const char* (*fn)(int);
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"vehicle", get_vehicle_name, "Kart 7"},
        {"track", get_track_name, "Ring"},
        {"racer", get_racer_name, "Ada"},
        {"championship", get_championship_name, "Winter cup"},
        {"venue type", get_venue_type_name, "Race"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(c.fn(h), c.expected) << c.what;
        ASSERT_NE(c.fn(empty), nullptr) << c.what;
        EXPECT_STREQ(c.fn(empty), "") << c.what;
        EXPECT_EQ(c.fn(unknown), nullptr) << c.what;
    }
    const struct tm* d = get_date_and_time(h);
    // The fields are read through this pointer next, so the test has to stop here on null.
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->tm_year, 120);
    EXPECT_EQ(d->tm_mon, 5);
    EXPECT_EQ(d->tm_mday, 14);
    EXPECT_EQ(d->tm_hour, 9);
    ASSERT_NE(get_date_and_time(empty), nullptr);
    // Day 0 lies outside the 1 to 31 of a real date and so marks a date that was not set.
    EXPECT_EQ(get_date_and_time(empty)->tm_mday, 0);
    EXPECT_EQ(get_date_and_time(unknown), nullptr);
}

// A lap index counts from 0 through all sessions in order. A negative index gives the first lap,
// while one past the end returns 0 and writes nothing.
TEST_F(CApi, LapIndexes) {
    const int h = Open("laps.jvq", FiveLaps);
    EXPECT_EQ(get_laps_count(h), 5);
    struct Case {
        int index;
        int result;
        double start, duration;  // seconds
    };
    const std::vector<Case> cases = {
        {0, 1, 0.0, 2.5},   {1, 1, 2.5, 61.5}, {3, 1, 80.0, 10.0},  // first lap of the second session
        {4, 1, 90.0, 10.0}, {-1, 1, 0.0, 2.5}, {-100, 1, 0.0, 2.5}, {5, 0, -9.0, -9.0}, {1000, 0, -9.0, -9.0},
    };
    for (const Case& c : cases) {
        // Set afresh for each case, so that a refused index cannot pass on values left by the case
        // before it.
        double start = -9.0, duration = -9.0;
        EXPECT_EQ(get_lap_info(h, c.index, &start, &duration), c.result) << c.index;
        EXPECT_DOUBLE_EQ(start, c.start) << c.index;
        EXPECT_DOUBLE_EQ(duration, c.duration) << c.index;
    }
}

// A file without laps answers 0 to both calls. An entry without a lap still takes up an index and
// is included in the count.
TEST_F(CApi, LapsWithoutLapsOrWithNullEntries) {
    const int none = Open("none.jvq", [](TestParser& t) {
        t.AddChannel("Rpm", "rpm", 10000, {{0, 1.f}});
        return 1;
    });
    double s = -9.0, dur = -9.0;
    EXPECT_EQ(get_laps_count(none), 0);
    EXPECT_EQ(get_lap_info(none, 0, &s, &dur), 0);
    EXPECT_EQ(s, -9.0);

    // Session 1: laps 1, 2 (an entry without lap) and 3; session 2: lap 1.
    const int holes = Open("holes.jvq", [](TestParser& t) {
        t.AddLap(1, 1, 0, 1000000, 1000000);
        // This entry is index 1. Asking for it gives the next real lap, so indexes 1 and 2 both
        // report lap 3 with its 3 s.
        t.AddNullLap(1, 2);
        t.AddLap(1, 3, 2000000, 3000000, 5000000);
        t.AddLap(2, 1, 5000000, 4000000, 9000000);
        return 1;
    });
    EXPECT_EQ(get_laps_count(holes), 4);
    struct Case {
        int index;
        int result;
        double duration;
    };
    for (const Case& c :
         std::vector<Case>{{0, 1, 1.0}, {1, 1, 3.0}, {2, 1, 3.0}, {3, 1, 4.0}, {4, 0, -9.0}}) {
        double st = -9.0, d = -9.0;
        EXPECT_EQ(get_lap_info(holes, c.index, &st, &d), c.result) << c.index;
        EXPECT_DOUBLE_EQ(d, c.duration) << c.index;
    }

    const int unknown = Unknown();
    EXPECT_EQ(get_laps_count(unknown), -1);
    // An unknown handle gives -1, against 0 for a known file that has no lap at that index.
    EXPECT_EQ(get_lap_info(unknown, 0, &s, &dur), -1);
}

// Channel calls separate two failures by code: -1 for an unknown handle and -3 for an index
// without a channel. The text getters return null for both.
TEST_F(CApi, Channels) {
    const int h = Open("ch.jvq", [](TestParser& t) {
        t.AddChannel("Rpm", "rpm", 10000, {{0, 1000.f}, {10000, 1500.f}, {20000, 2000.f}});
        t.AddChannel("Gear", "", 100000, {{0, 1.f}, {100000, 2.f}});
        return 1;
    });
    const int unknown = Unknown();
    EXPECT_EQ(get_channels_count(h), 2);
    EXPECT_EQ(get_channels_count(unknown), -1);
    struct Case {
        int index;
        const char* name;
        const char* units;
        int count;
    };
    // Index 2 is one past the end and -1 is below the start. Unlike a negative lap index, a
    // negative channel index is refused and not taken as the first.
    const std::vector<Case> cases = {
        {0, "Rpm", "rpm", 3}, {1, "Gear", "", 2}, {2, nullptr, nullptr, -3}, {-1, nullptr, nullptr, -3}};
    for (const Case& c : cases) {
        if (c.name) {
            EXPECT_STREQ(get_channel_name(h, c.index), c.name);
            // Gear has no unit, which must read as an empty string and not as null.
            ASSERT_NE(get_channel_units(h, c.index), nullptr);
            EXPECT_STREQ(get_channel_units(h, c.index), c.units);
        } else {
            EXPECT_EQ(get_channel_name(h, c.index), nullptr) << c.index;
            EXPECT_EQ(get_channel_units(h, c.index), nullptr) << c.index;
        }
        EXPECT_EQ(get_channel_samples_count(h, c.index), c.count) << c.index;
        EXPECT_EQ(get_channel_name(unknown, c.index), nullptr);
        EXPECT_EQ(get_channel_samples_count(unknown, c.index), -1);
    }

    // Only the exact count is accepted.
    for (int n : {2, 4, 0, -3}) {
        double t[5] = {-9, -9, -9, -9, -9}, v[5] = {-9, -9, -9, -9, -9};
        EXPECT_EQ(get_channel_samples(h, 0, t, v, n), 0) << n;
        EXPECT_EQ(t[0], -9.0);
        EXPECT_EQ(v[0], -9.0);
    }
    // One slot more than the three samples, so a write past the count would change t[3].
    double t[4] = {-9, -9, -9, -9}, v[4] = {-9, -9, -9, -9};
    EXPECT_EQ(get_channel_samples(h, 0, t, v, 3), 3);
    // The second sample is at 10000 microseconds, which is 0.01 s.
    EXPECT_DOUBLE_EQ(t[1], 0.01);
    EXPECT_DOUBLE_EQ(v[2], 2000.0);
    EXPECT_EQ(t[3], -9.0);
    EXPECT_EQ(get_channel_samples(h, 2, t, v, 3), -3);
    EXPECT_EQ(get_channel_samples(unknown, 0, t, v, 3), -1);
}

// Counting and copying give the same result for a lap and channel, error codes included, as long
// as the copy is asked for with the exact count.
TEST_F(CApi, LapChannels) {
    // Lap 0 is [0, 10 s), lap 1 [10 s, 20 s); a sample at a lap's start
    // belongs to it, one at start + lap time to the next lap.
    const int h = Open("lapch.jvq", [](TestParser& t) {
        // The sample at 20 s falls in neither lap, because lap 1 ends just before it. Each lap is
        // left with two samples: 0 and 5 s, then 10 and 15 s.
        t.AddChannel("Speed", "km/h", 10000,
                     {{0, 1.f}, {5000000, 2.f}, {10000000, 3.f}, {15000000, 4.f}, {20000000, 5.f}});
        t.AddLap(1, 1, 0, 10000000, 10000000);
        t.AddLap(1, 2, 10000000, 10000000, 20000000);
        return 1;
    });
    const int noLaps = Open("nolaps.jvq", [](TestParser& t) {
        t.AddChannel("Speed", "km/h", 10000, {{0, 1.f}});
        return 1;
    });
    const int unknown = Unknown();
    struct Case {
        const char* what;
        int handle, lap, channel, result;
    };
    // Here -1 stands for a missing lap as well as for an unknown handle, and -2 for a missing
    // channel. Lap 5 with channel 7 gives -1, which shows that the lap is checked first.
    const std::vector<Case> cases = {
        {"lap 0", h, 0, 0, 2},
        {"lap 1", h, 1, 0, 2},
        {"negative lap index is the first lap", h, -4, 0, 2},
        {"no lap with that index", h, 2, 0, -1},
        {"no such channel", h, 0, 1, -2},
        {"the lap is looked for first", h, 5, 7, -1},
        {"no session, even without such a channel", noLaps, 0, 9, 0},
        {"unknown handle", unknown, 0, 0, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(get_lap_channel_samples_count(c.handle, c.lap, c.channel), c.result) << c.what;
        double t[3] = {-9, -9, -9}, v[3] = {-9, -9, -9};
        // The error cases have no count to pass, so they ask for 1, which fits the arrays of
        // three.
        const int n = c.result > 0 ? c.result : 1;
        EXPECT_EQ(get_lap_channel_samples(c.handle, c.lap, c.channel, t, v, n), c.result) << c.what;
    }
    double t[3] = {-9, -9, -9}, v[3] = {-9, -9, -9};
    EXPECT_EQ(get_lap_channel_samples(h, 1, 0, t, v, 3), 0) << "only the exact count";
    EXPECT_EQ(t[0], -9.0);
    EXPECT_EQ(get_lap_channel_samples(h, 1, 0, t, v, 2), 2);
    EXPECT_DOUBLE_EQ(t[0], 10.0) << "times on the file's time line, not from the lap start";
    EXPECT_DOUBLE_EQ(t[1], 15.0);
    EXPECT_DOUBLE_EQ(v[1], 4.0);
    EXPECT_EQ(t[2], -9.0);
}

// One shift serves the whole file: the earliest time, 7 s, is taken from every channel and from
// the lap starts.
TEST_F(CApi, TimesStartAtTheEarliestTimeOfTheFile) {
    const int h = Open("late.jvq", [](TestParser& t) {
        t.AddChannel("Rpm", "rpm", 10000, {{7000000, 1.f}, {7500000, 2.f}});
        t.AddChannel("Oil", "C", 10000, {{9000000, 1.f}});
        t.AddLap(1, 1, 7000000, 2000000, 9000000);
        return 1;
    });
    double t[2], v[2];
    ASSERT_EQ(get_channel_samples(h, 0, t, v, 2), 2);
    EXPECT_DOUBLE_EQ(t[0], 0.0);
    EXPECT_DOUBLE_EQ(t[1], 0.5);
    ASSERT_EQ(get_channel_samples(h, 1, t, v, 1), 1);
    // Oil begins at 9 s, so it reads 9 - 7 = 2 s. A shift made for each channel on its own would
    // give 0 here.
    EXPECT_DOUBLE_EQ(t[0], 2.0);
    double s = -1, d = -1;
    ASSERT_EQ(get_lap_info(h, 0, &s, &d), 1);
    EXPECT_DOUBLE_EQ(s, 0.0);
    // A duration is a length and does not move with the shift.
    EXPECT_DOUBLE_EQ(d, 2.0);
}
