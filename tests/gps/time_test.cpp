/*
 * Checks the time conversions against fixed instants and the C library, and the haversine distance
 * against arcs of known length. An instant is a number of whole seconds since 1970 plus a
 * fraction; GPS time adds weeks of 604800 s to 1980-01-06, and UTC follows by subtracting the leap
 * seconds passed in. The monotonic count is plain milliseconds from week 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

#include "gps-haversine.h"
#include "qel_gps_conv_utils.h"

namespace {

// timegm reads the fields as UTC; mktime would shift the expected values by the local time zone.
time_t Utc(int y, int mo, int d, int h, int mi, int s) {
    tm t = {};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    return timegm(&t);
}

}  // namespace

TEST(GpsTime, EpochToTimeMatchesTheCalendar) {
    struct Case {
        double ep[6];
        time_t time;
        double sec;
    };
    // Refused dates give 0 and 0.0, the same as a valid 1970-01-01, so the result alone cannot
    // tell them apart. Within 1970..2099 every fourth year is a leap year, 2000 included.
    const Case cases[] = {
        {{1980, 1, 6, 0, 0, 0}, 315964800, 0.0},
        {{2020, 3, 1, 12, 30, 15.25}, 1583065815, 0.25},
        {{1970, 1, 1, 0, 0, 0}, 0, 0.0},
        {{2099, 12, 31, 23, 59, 59.5}, Utc(2099, 12, 31, 23, 59, 59), 0.5},
        {{2024, 2, 29, 1, 2, 3}, Utc(2024, 2, 29, 1, 2, 3), 0.0},
        {{2023, 3, 1, 0, 0, 0}, Utc(2023, 3, 1, 0, 0, 0), 0.0},
        // Refused: years outside 1970..2099, months outside 1..12.
        {{2100, 1, 1, 0, 0, 0}, 0, 0.0},
        {{1969, 12, 31, 0, 0, 0}, 0, 0.0},
        {{2020, 0, 1, 0, 0, 0}, 0, 0.0},
        {{2020, 13, 1, 0, 0, 0}, 0, 0.0},
    };
    for (const auto& c : cases) {
        const _t_s_epoch_time t = epoch2time(c.ep);
        EXPECT_EQ(t.time, c.time) << c.ep[0] << "-" << c.ep[1] << "-" << c.ep[2];
        EXPECT_DOUBLE_EQ(t.sec, c.sec) << c.ep[0] << "-" << c.ep[1] << "-" << c.ep[2];
    }
    // The first of every month of a few years, against the C library.
    for (int y : {1972, 1999, 2000, 2021, 2096}) {
        for (int m = 1; m <= 12; ++m) {
            const double ep[6] = {double(y), double(m), 1, 6, 7, 8};
            EXPECT_EQ(epoch2time(ep).time, Utc(y, m, 1, 6, 7, 8)) << y << "-" << m;
        }
    }
}

TEST(GpsTime, WeekTimeToInstant) {
    _t_s_epoch_time t = gpst2time(2000, 0.0);
    // 315964800 + 2000 * 604800 = 1525564800.
    EXPECT_EQ(t.time, 1525564800);
    EXPECT_EQ(t.sec, 0.0);
    t = gpst2time(2000, 2e9);  // out of range: counts as 0
    EXPECT_EQ(t.time, 1525564800);
    t = gpst2time(2000, -2e9);
    EXPECT_EQ(t.time, 1525564800);
    // The seconds are cut towards zero: -1.5 becomes -1 whole second and a fraction of -0.5, so
    // sec can be negative.
    t = gpst2time(0, -1.5);
    EXPECT_EQ(t.time, 315964799);
    EXPECT_DOUBLE_EQ(t.sec, -0.5);
    t = gpst2time(2086, 345600.75);
    EXPECT_EQ(t.time, Utc(2020, 1, 2, 0, 0, 0));
    EXPECT_DOUBLE_EQ(t.sec, 0.75);
}

TEST(GpsTime, AddAndLeapSeconds) {
    _t_s_epoch_time t;
    t.time = 1000;
    t.sec = 0.75;
    _t_s_epoch_time r = timeadd(t, 0.5);
    EXPECT_EQ(r.time, 1001);
    EXPECT_DOUBLE_EQ(r.sec, 0.25);
    // timeadd rounds down instead: 0.75 - 1.0 = -0.25 becomes -1 second and a fraction of 0.75.
    r = timeadd(t, -1.0);
    EXPECT_EQ(r.time, 999);
    EXPECT_DOUBLE_EQ(r.sec, 0.75);

    const _t_s_epoch_time g = gpst2time(2100, 1234.5);
    const _t_s_epoch_time u = GPSTime2UTCTime(2100, 1234.5, 18.0);
    EXPECT_EQ(u.time, g.time - 18);
    EXPECT_DOUBLE_EQ(u.sec, g.sec);
    const _t_s_epoch_time z = GPSTime2UTCTime(2100, 1234.5, 0.0);
    EXPECT_EQ(z.time, g.time);
    EXPECT_DOUBLE_EQ(z.sec, g.sec);
}

TEST(GpsTime, MonotonicMilliseconds) {
    u32 week = 99, ms = 99;
    Monotonic_msec2GPSTime(1209600005ull, &week, &ms);
    EXPECT_EQ(week, 2u);
    EXPECT_EQ(ms, 5u);
    EXPECT_EQ(GPSTime2Monotonic_msec(2, 5.0), 1209600005ull);
    // A part of a millisecond is cut off, not rounded.
    EXPECT_EQ(GPSTime2Monotonic_msec(2, 5.9), 1209600005ull);
    // The last millisecond of week 2100; the total of about 1.27e12 needs 64 bits, hence the ull
    // factors.
    Monotonic_msec2GPSTime(604800000ull * 2100 + 604799999ull, &week, &ms);
    EXPECT_EQ(week, 2100u);
    EXPECT_EQ(ms, 604799999u);
}

TEST(Haversine, GreatCircleDistances) {
    // One degree on a sphere of radius 6372797.560856 m.
    const double degree = 6372797.560856 * 3.14159265358979323846 / 180.0;
    EXPECT_NEAR(Haversine::DistanceInMeters(45, 9, 46, 9), degree, 1e-6);
    EXPECT_NEAR(Haversine::DistanceInMeters(0, 10, 0, 11), degree, 1e-6);
    EXPECT_NEAR(Haversine::DistanceInMeters(0, 10, 0, 11), 111226.3, 0.05);
    EXPECT_EQ(Haversine::DistanceInMeters(45.1, 9.2, 45.1, 9.2), 0.0);
    // Opposite points are half a circle apart, the largest arc possible, along the equator as well
    // as from pole to pole.
    EXPECT_NEAR(Haversine::ArcInRadians(0, 0, 0, 180), 3.14159265358979323846, 1e-12);
    EXPECT_NEAR(Haversine::ArcInRadians(90, 0, -90, 0), 3.14159265358979323846, 1e-12);
}
