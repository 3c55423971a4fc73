// The C interface: derived and raw GPS channels.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "FileJvq.h"
#include "Telvano.h"
#include "support.h"

namespace {

// The row number is the channel index of the C interface: DerivedChannels compares row i with the
// name and units of channel i, so the order of the rows is checked as well as their text. A
// twelfth channel would need a row here, and the counts of 11 in the tests would change with it.
const char* const kDerived[11][2] = {
    {"GPS Speed", "m/s"},     {"GPS Nsat", "#"},        {"GPS LatAcc", "g"},   {"GPS LonAcc", "g"},
    {"GPS Slope", "deg"},     {"GPS Heading", "deg"},   {"GPS Gyro", "deg/s"}, {"GPS Altitude", "m"},
    {"GPS PosAccuracy", "#"}, {"GPS SpdAccuracy", "#"}, {"GPS Radius", "m"},
};

// Rows follow the raw channel index, and the expected array in RawChannels lists its values in the
// same order. The units are those of the values served, not of the stored integers: a stored ecefX
// of -150 comes out as -1.5 m.
const char* const kRaw[9][2] = {
    {"ECEF position_X", "m"},
    {"ECEF position_Y", "m"},
    {"ECEF position_Z", "m"},
    {"ECEF velocity_X", "m/s"},
    {"ECEF velocity_Y", "m/s"},
    {"ECEF velocity_Z", "m/s"},
    {"N Satellites", "#"},
    {"ITOW", "ms"},
    {"Week N", "#"},
};

class Gps : public OpenFileTest {
  protected:
    // GPS solutions every 100 ms from 0 to 29.9 s and one at 30.005 s, and
    // three laps of 10 s from 0.
    int OpenWithGps() {
        // The trace gives 300 solutions and the extra one makes 301. That last solution, off the
        // 100 ms rhythm, carries the derived grid on to 30.00 s, while lying past the end of the
        // third lap. It lets the tests tell the samples of the file from the samples of its laps.
        return Open("gps.jvq", [](TestParser& t) {
            CGPSSamples* g = AddGpsTrace(t, "GPS", 0, 29900, 100);
            g->AddSampleQelByHandle(GpsRecord(30005));
            // Lap times are in microseconds: start, duration, end. For l = 1 that is a start of
            // 10000000, a duration of 10000000 and an end of 20000000, the lap which the lap calls
            // address as index 1, although its number is 2.
            for (int l = 0; l < 3; ++l) t.AddLap(1, l + 1, l * 10000000ull, 10000000, (l + 1) * 10000000ull);
            return 1;
        });
    }
};

}  // namespace

// A file with no GPS trace and a file whose solutions are all bad must look the same to a caller.
// The second argument of GpsRecord spoils the solution: 2 here, 1 in RawChannels.
TEST_F(Gps, FileWithoutUsableTrace) {
    const int noTrace = Open("none.jvq", [](TestParser& t) {
        t.AddLap(1, 1, 0, 10000000, 10000000);
        return 1;
    });
    const int onlyBad = Open("bad.jvq", [](TestParser& t) {
        CGPSSamples* g = t.DammiGPS("GPS", nullptr);
        for (u32 ms = 0; ms < 1000; ms += 100) g->AddSampleQelByHandle(GpsRecord(ms, 2));
        t.AddLap(1, 1, 0, 10000000, 10000000);
        return 1;
    });
    for (int h : {noTrace, onlyBad}) {
        double t[1], v[1];
        // The count fails with -3 and leaves the cache empty, so the calls below give the same
        // codes as if no count had been asked for.
        EXPECT_EQ(get_GPS_channels_count(h), -3);
        EXPECT_EQ(get_GPS_channel_name(h, 0), nullptr);
        EXPECT_EQ(get_GPS_channel_units(h, 0), nullptr);
        EXPECT_EQ(get_GPS_channel_samples_count(h, 0), -2);
        EXPECT_EQ(get_GPS_channel_samples(h, 0, t, v, 1), -2);
        // The code for an empty cache depends on the call: -2 for the calls over the whole file,
        // -3 for the sample count of a lap, -4 for the copy of a lap.
        EXPECT_EQ(get_lap_GPS_channel_samples_count(h, 0, 0), -3);
        EXPECT_EQ(get_lap_GPS_channel_samples(h, 0, 0, t, v, 1), -4) << "an empty cache names no channel";
        EXPECT_EQ(get_GPS_raw_channels_count(h), -3);
        EXPECT_EQ(get_GPS_raw_channel_name(h, 0), nullptr);
        EXPECT_EQ(get_GPS_raw_channel_samples_count(h, 0), -2);
        EXPECT_EQ(get_GPS_raw_channel_samples(h, 0, t, v, 1), -2);
        EXPECT_EQ(get_lap_GPS_raw_channel_samples_count(h, 0, 0), -3);
        // The raw copy of a lap has no code of its own for an empty cache. It answers 0, which a
        // caller can't tell from a lap without samples.
        EXPECT_EQ(get_lap_GPS_raw_channel_samples(h, 0, 0, t, v, 1), 0);
    }
}

// Opening a file does not prepare its GPS channels; the two count calls do, one for the derived
// and one for the raw set. The trace here is good, so the refusals come from the order of the
// calls alone.
TEST_F(Gps, NothingBeforeTheCount) {
    const int h = OpenWithGps();
    double t[1], v[1];
    EXPECT_EQ(get_GPS_channel_name(h, 0), nullptr);
    EXPECT_EQ(get_GPS_channel_samples_count(h, 0), -2);
    EXPECT_EQ(get_GPS_channel_samples(h, 0, t, v, 1), -2);
    EXPECT_EQ(get_lap_GPS_channel_samples_count(h, 0, 0), -3);
    EXPECT_EQ(get_GPS_raw_channel_name(h, 0), nullptr);
    EXPECT_EQ(get_GPS_raw_channel_samples_count(h, 0), -2);
    EXPECT_EQ(get_lap_GPS_raw_channel_samples_count(h, 0, 0), -3);
}

TEST_F(Gps, DerivedChannels) {
    const int h = OpenWithGps();
    ASSERT_EQ(get_GPS_channels_count(h), 11);
    // Asking again must give the same answer and leave the channels usable, since the checks below
    // run after the second call.
    EXPECT_EQ(get_GPS_channels_count(h), 11);
    // The grid starts at the first solution and stops at the last 10 ms step not beyond the last
    // one. With solutions from 0 to 30.005 s that is 30000 / 10 + 1 = 3001 points, because 30.01 s
    // would be too late.
    const int points = 3001;  // every 10 ms from 0 to 30 s
    for (int i = 0; i < 11; ++i) {
        EXPECT_STREQ(get_GPS_channel_name(h, i), kDerived[i][0]);
        EXPECT_STREQ(get_GPS_channel_units(h, i), kDerived[i][1]);
        EXPECT_EQ(get_GPS_channel_samples_count(h, i), points) << kDerived[i][0];
    }
    // The five spare slots and the -9 filling show where a copy stops: slot 3001 must still hold
    // -9 although the capacity would allow a write there.
    std::vector<double> t(points + 5, -9.0), v(points + 5, -9.0);
    EXPECT_EQ(get_GPS_channel_samples(h, 1, t.data(), v.data(), points + 5), points);
    EXPECT_EQ(t[0], 0.0);
    // 0.01 has no exact binary form, so the steps are compared with a tolerance.
    for (int i = 1; i < points; ++i) ASSERT_NEAR(t[i] - t[i - 1], 0.01, 1e-9) << i;
    EXPECT_EQ(v[0], 9.0) << "satellites";
    EXPECT_EQ(t[points], -9.0);
    // A capacity of zero or less is not an error: nothing is copied and the result is 0.
    EXPECT_EQ(get_GPS_channel_samples(h, 1, t.data(), v.data(), 0), 0);
    EXPECT_EQ(get_GPS_channel_samples(h, 1, t.data(), v.data(), -5), 0);
    std::vector<double> t5(6, -9.0), v5(6, -9.0);
    // A short buffer gets the first samples, and the result is the number copied, not the number
    // available.
    EXPECT_EQ(get_GPS_channel_samples(h, 0, t5.data(), v5.data(), 5), 5);
    EXPECT_EQ(t5[5], -9.0);

    struct Bad {
        int index;
    };
    // 11 is the first index past the end. Once the channels are counted, a wrong index has codes
    // of its own, -3 for the count and -4 for the copy, apart from the -2 given before the count.
    for (int i : {11, -1, 13}) {
        EXPECT_EQ(get_GPS_channel_name(h, i), nullptr) << i;
        EXPECT_EQ(get_GPS_channel_units(h, i), nullptr) << i;
        EXPECT_EQ(get_GPS_channel_samples_count(h, i), -3) << i;
        EXPECT_EQ(get_GPS_channel_samples(h, i, t.data(), v.data(), 1), -4) << i;
    }
    // Handles are given out in rising order, so one this far ahead belongs to no open file.
    const int unknown = h + 1000;
    EXPECT_EQ(get_GPS_channels_count(unknown), -1);
    EXPECT_EQ(get_GPS_channel_name(unknown, 0), nullptr);
    EXPECT_EQ(get_GPS_channel_samples_count(unknown, 0), -1);
    EXPECT_EQ(get_GPS_channel_samples(unknown, 0, t.data(), v.data(), 1), -1);
}

// The derived channels are computed once per handle: a file opened again
// under the same name, with other contents, gets its own grid.
TEST_F(Gps, DerivedChannelsBelongToTheHandle) {
    const int first = Open("again.jvq", [](TestParser& t) {
        AddGpsTrace(t, "GPS", 0, 1000, 100);
        return 1;
    });
    ASSERT_EQ(get_GPS_channels_count(first), 11);
    // Solutions from 0 to 1000 ms give 1000 / 10 + 1 = 101 points. The second file runs to 2000 ms
    // and must give 201, so a grid left over from the first would show at once.
    ASSERT_EQ(get_GPS_channel_samples_count(first, 0), 101);
    // The close has to come before the second open: a path that is still open gives back its
    // existing handle without parsing again.
    ASSERT_EQ(close_file_i(first), first);
    const int second = Open("again.jvq", [](TestParser& t) {
        AddGpsTrace(t, "GPS", 0, 2000, 100);
        return 1;
    });
    ASSERT_NE(second, first);
    EXPECT_EQ(get_GPS_channel_samples_count(second, 0), -2) << "nothing before the count";
    EXPECT_EQ(get_GPS_channels_count(second), 11);
    EXPECT_EQ(get_GPS_channel_samples_count(second, 0), 201);
    std::vector<double> t(201), v(201);
    EXPECT_EQ(get_GPS_channel_samples(second, 1, t.data(), v.data(), 201), 201);
    EXPECT_DOUBLE_EQ(t[200], 2.0);
}

TEST_F(Gps, DerivedChannelsOfALap) {
    const int h = OpenWithGps();
    ASSERT_EQ(get_GPS_channels_count(h), 11);
    // Lap 1 is [10 s, 20 s).
    EXPECT_EQ(get_lap_GPS_channel_samples_count(h, 1, 0), 1000);
    std::vector<double> t(1002, -9.0), v(1002, -9.0);
    EXPECT_EQ(get_lap_GPS_channel_samples(h, 1, 0, t.data(), v.data(), 1002), 1000);
    EXPECT_NEAR(t[0], 10.0, 1e-9);
    EXPECT_NEAR(t[999], 19.99, 1e-9);
    EXPECT_EQ(t[1000], -9.0);
    EXPECT_EQ(get_lap_GPS_channel_samples(h, 1, 0, t.data(), v.data(), 0), 0);
    std::vector<double> t3(4, -9.0), v3(4, -9.0);
    EXPECT_EQ(get_lap_GPS_channel_samples(h, 1, 0, t3.data(), v3.data(), 3), 3) << "at most n";
    EXPECT_EQ(t3[3], -9.0);

    struct Case {
        const char* what;
        int lap, channel, count, copy;
    };
    // The count and the copy share their codes for these cases. The second row has both a wrong
    // lap and a wrong channel, and its -1 shows which check comes first.
    const std::vector<Case> cases = {
        {"no lap with that index", 3, 0, -1, -1},
        {"the lap is looked for first", 3, 40, -1, -1},
        {"no derived channel with that index", 0, 11, -4, -4},
        {"negative channel index", 0, -1, -4, -4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(get_lap_GPS_channel_samples_count(h, c.lap, c.channel), c.count) << c.what;
        EXPECT_EQ(get_lap_GPS_channel_samples(h, c.lap, c.channel, t.data(), v.data(), 5), c.copy) << c.what;
    }
    EXPECT_EQ(t[1001], -9.0);
    EXPECT_EQ(get_lap_GPS_channel_samples_count(h + 1000, 0, 0), -1);
    EXPECT_EQ(get_lap_GPS_channel_samples(h + 1000, 0, 0, t.data(), v.data(), 1), -1);

    // A file without laps is not the same as a wrong lap index: lap 0 answers 0 samples here,
    // where lap 3 of a file with three laps answers -1.
    const int noLaps = Open("nolaps.jvq", [](TestParser& tp) {
        AddGpsTrace(tp, "GPS", 0, 1000, 100);
        return 1;
    });
    ASSERT_EQ(get_GPS_channels_count(noLaps), 11);
    EXPECT_EQ(get_lap_GPS_channel_samples_count(noLaps, 0, 0), 0);
    EXPECT_EQ(get_lap_GPS_channel_samples(noLaps, 0, 0, t.data(), v.data(), 5), 0);
}

TEST_F(Gps, RawChannels) {
    const int h = Open("raw.jvq", [](TestParser& t) {
        CGPSSamples* g = t.DammiGPS("GPS", nullptr);
        _t_QEL_GPS_SOL_Msg r = GpsRecord(0);
        g->AddSampleQelByHandle(r);
        r = GpsRecord(61500);
        // Positions are stored in centimetres and velocities in centimetres per second, and both
        // are divided by 100 when served: 1 becomes 0.01 m and 1234 becomes 12.34 m/s. The
        // satellite count, iTOW and week pass through unscaled.
        r.sol.ecefX = -150;
        r.sol.ecefY = 250;
        r.sol.ecefZ = 1;
        r.sol.ecefVX = -7;
        r.sol.ecefVY = 1234;
        r.sol.ecefVZ = 0;
        r.sol.numSV = 11;
        // An odd number this large does not fit a float exactly, so the comparison below fails if
        // the value is narrowed to float on its way out.
        r.sol.iTOW = 400000123;
        r.sol.week = 2100;
        g->AddSampleQelByHandle(r);
        g->AddSampleQelByHandle(GpsRecord(62000, 1));  // a bad solution: not a raw sample
        return 1;
    });
    ASSERT_EQ(get_GPS_raw_channels_count(h), 9);
    for (int i = 0; i < 9; ++i) {
        EXPECT_STREQ(get_GPS_raw_channel_name(h, i), kRaw[i][0]);
        EXPECT_STREQ(get_GPS_raw_channel_units(h, i), kRaw[i][1]);
        EXPECT_EQ(get_GPS_raw_channel_samples_count(h, i), 2);
    }
    ASSERT_EQ(get_GPS_raw_channels_count(h), 9);
    EXPECT_EQ(get_GPS_raw_channel_samples_count(h, 0), 2) << "a second count refills the same records";
    const double expected[9] = {-1.5, 2.5, 0.01, -0.07, 12.34, 0.0, 11.0, 400000123.0, 2100.0};
    // All nine channels are read from the same two records, so the times are the same for each and
    // only the value changes. 61500 ms is served as 61.5 s.
    for (int i = 0; i < 9; ++i) {
        double t[3] = {-9, -9, -9}, v[3] = {-9, -9, -9};
        EXPECT_EQ(get_GPS_raw_channel_samples(h, i, t, v, 3), 2) << kRaw[i][0];
        EXPECT_DOUBLE_EQ(t[0], 0.0);
        EXPECT_DOUBLE_EQ(t[1], 61.5);
        EXPECT_DOUBLE_EQ(v[1], expected[i]) << kRaw[i][0];
        EXPECT_EQ(t[2], -9.0);
    }
    double t[2] = {-9, -9}, v[2] = {-9, -9};
    EXPECT_EQ(get_GPS_raw_channel_samples(h, 0, t, v, 1), 1);
    EXPECT_EQ(t[1], -9.0);
    EXPECT_EQ(get_GPS_raw_channel_samples(h, 0, t, v, 0), 0);
    for (int i : {9, -1}) {
        EXPECT_EQ(get_GPS_raw_channel_name(h, i), nullptr);
        EXPECT_EQ(get_GPS_raw_channel_units(h, i), nullptr);
        EXPECT_EQ(get_GPS_raw_channel_samples_count(h, i), -3);
        EXPECT_EQ(get_GPS_raw_channel_samples(h, i, t, v, 2), -4);
    }
    const int unknown = h + 1000;
    EXPECT_EQ(get_GPS_raw_channels_count(unknown), -1);
    EXPECT_EQ(get_GPS_raw_channel_name(unknown, 0), nullptr);
    EXPECT_EQ(get_GPS_raw_channel_samples_count(unknown, 0), -1);
    EXPECT_EQ(get_GPS_raw_channel_samples(unknown, 0, t, v, 1), -1);
}

TEST_F(Gps, RawChannelsOfALap) {
    const int h = OpenWithGps();
    ASSERT_EQ(get_GPS_raw_channels_count(h), 9);
    EXPECT_EQ(get_GPS_raw_channel_samples_count(h, 0), 301);
    // Lap 1 is [10 s, 20 s): records at 10 000 .. 19 900 ms; the one at 20 000 ms is the next lap's.
    for (int channel : {0, 6, 12, -3}) EXPECT_EQ(get_lap_GPS_raw_channel_samples_count(h, 1, channel), 100);
    EXPECT_EQ(get_lap_GPS_raw_channel_samples_count(h, 2, 0), 100)
        << "the record at 30.005 s is past the lap time";
    std::vector<double> t(105, -9.0), v(105, -9.0);
    EXPECT_EQ(get_lap_GPS_raw_channel_samples(h, 1, 6, t.data(), v.data(), 105), 100);
    EXPECT_DOUBLE_EQ(t[0], 10.0);
    EXPECT_DOUBLE_EQ(t[99], 19.9);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(v[i], 9.0) << "only satellite counts";
    EXPECT_EQ(t[100], -9.0);
    EXPECT_EQ(get_lap_GPS_raw_channel_samples(h, 1, 6, t.data(), v.data(), 0), 0);
    // The raw copy does look at the index, but a wrong one gives 0 samples and not a negative
    // code. A missing lap is still told apart with -1.
    EXPECT_EQ(get_lap_GPS_raw_channel_samples(h, 1, 9, t.data(), v.data(), 5), 0);
    EXPECT_EQ(get_lap_GPS_raw_channel_samples(h, 3, 0, t.data(), v.data(), 5), -1);
    EXPECT_EQ(get_lap_GPS_raw_channel_samples_count(h, 3, 0), -1);
    EXPECT_EQ(get_lap_GPS_raw_channel_samples_count(h + 1000, 0, 0), -1);
    EXPECT_EQ(get_lap_GPS_raw_channel_samples(h + 1000, 0, 0, t.data(), v.data(), 5), -1);
}

// Three days at 10 ms steps would need 25920001 points per channel. The count is refused with -3,
// the code of a file without a usable trace, while the raw channels, which need no grid, serve
// their 11 + 1 = 12 records.
TEST_F(Gps, AGridNoSessionReachesIsRefused) {
    // One solution three days after the others.
    const int h = Open("far.jvq", [](TestParser& t) {
        CGPSSamples* g = AddGpsTrace(t, "GPS", 0, 1000, 100);
        g->AddSampleQelByHandle(GpsRecord(3u * 24u * 3600u * 1000u));
        return 1;
    });
    EXPECT_EQ(get_GPS_channels_count(h), -3);
    EXPECT_EQ(get_GPS_channel_name(h, 0), nullptr);
    EXPECT_EQ(get_GPS_raw_channels_count(h), 9) << "the raw records are still served";
    EXPECT_EQ(get_GPS_raw_channel_samples_count(h, 0), 12);

    // An hour is served.
    const int near = Open("near.jvq", [](TestParser& t) {
        CGPSSamples* g = AddGpsTrace(t, "GPS", 0, 1000, 100);
        g->AddSampleQelByHandle(GpsRecord(3600u * 1000u));
        return 1;
    });
    EXPECT_EQ(get_GPS_channels_count(near), 11);
    // The grid also spans the long gap between 1 s and one hour, so its size follows from the
    // first and last solution and not from the number of records.
    EXPECT_EQ(get_GPS_channel_samples_count(near, 0), 3600 * 100 + 1);
    EXPECT_EQ(close_file_i(near), near);
}

// The eight index searches over caches of one and two entries: "before"
// answers 0 when nothing is before, "after" the last index when nothing is
// after; derived times in us, raw logger times in ms.
TEST(GpsSearches, CachesOfFewerThanThreeEntries) {
    // One set of expected indexes serves both families of searches, because the two caches are
    // filled from the same records.
    struct Case {
        std::vector<u32> ms;
        u32 t;
        u64 before, beforeOrAt, atOrAfter, after;
    };
    // An answer of 0 or of the last index does not prove a match. With entries at 1000 and 2000,
    // "before" gives 0 both for 1500, where entry 0 is earlier, and for 500, where nothing is.
    // Callers must compare the time themselves.
    const std::vector<Case> cases = {
        {{1000}, 500, 0, 0, 0, 0},        {{1000}, 1000, 0, 0, 0, 0},       {{1000}, 2000, 0, 0, 0, 0},
        {{1000, 2000}, 500, 0, 0, 0, 0},  {{1000, 2000}, 1000, 0, 0, 0, 1}, {{1000, 2000}, 1500, 0, 0, 1, 1},
        {{1000, 2000}, 2000, 0, 1, 1, 1}, {{1000, 2000}, 2500, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ms.size()) + " entries, t " + std::to_string(c.t));
        SFileJvq f;
        std::vector<_t_QEL_GPS_SOL_Msg> records;
        for (u32 ms : c.ms) records.push_back(GpsRecord(ms));
        // The pointers are taken only after all records are in the vector; a later push_back could
        // move the records and leave gpsRaw pointing at freed memory.
        for (const _t_QEL_GPS_SOL_Msg& r : records) {
            f.gpsTempi.push_back(static_cast<u64>(r.mclk) * 1000);
            f.gpsRaw.push_back(&r);
        }
        // The cast comes before the multiplication, so that the product is formed in 64 bits.
        const u64 us = static_cast<u64>(c.t) * 1000;
        EXPECT_EQ(f.TrovaValoreGPSBefore_us(us), c.before);
        EXPECT_EQ(f.TrovaValoreGPSBeforeOrExactlyIn_us(us), c.beforeOrAt);
        EXPECT_EQ(f.TrovaValoreGPSAfterOrExactlyIn_us(us), c.atOrAfter);
        EXPECT_EQ(f.TrovaValoreGPSAfter_us(us), c.after);
        EXPECT_EQ(f.TrovaCampioneGPSBefore(c.t), c.before);
        EXPECT_EQ(f.TrovaCampioneGPSBeforeOrExactlyIn(c.t), c.beforeOrAt);
        EXPECT_EQ(f.TrovaCampioneGPSAfterOrExactlyIn(c.t), c.atOrAfter);
        EXPECT_EQ(f.TrovaCampioneGPSAfter(c.t), c.after);
    }
}
