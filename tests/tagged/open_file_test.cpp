// Tagged session files opened through the C interface.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Telvano.h"
#include "tagged_support.h"

using fixture::Bytes;
using fixture::LapRecord;
using fixture::Session;

namespace {

// Times are in milliseconds. The split time repeats the lap time, as these laps have no split
// records, and the default type 1 lets a final lap follow the last record.
LapRecord LapRec(uint8_t session, uint16_t lap, int32_t lapMs, uint32_t tsMs, uint8_t type = 1) {
    LapRecord r;
    r.session = session;
    r.lap = lap;
    r.lapTimeMs = lapMs;
    r.splitTimeMs = lapMs;
    r.type = type;
    r.timeStampMs = tsMs;
    return r;
}

// The GPS trace runs from 0.5 s to 100.5 s, with laps 1 and 2 closed at
// 40.5 s and 80.5 s.
void Timing(Session& s) {
    // Each run includes its end time, so the lap record after it carries the time of the fix just
    // before. The third run has no record after it, which leaves a final lap of 100.5 - 80.5 = 20
    // s.
    GpsRun(s, 500, 40500, 1000);
    s.Lap(LapRec(1, 1, 40000, 40500));
    GpsRun(s, 41500, 80500, 1000);
    s.Lap(LapRec(1, 2, 40000, 80500));
    GpsRun(s, 81500, 100500, 1000);
}

// Date takes the month first: 7, 14, 2019 comes back as tm_mon 6 and tm_mday 14.
// GarbageBetweenTags writes the same content by hand, so a change here is needed there and in
// ExpectBasic too.
Session Basic() {
    Session s;
    s.Vehicle("Car 7").Racer("Jo").Championship("Cup").VenueType("Circuit").TrackName("North");
    s.Date(7, 14, 2019).Time(9, 30, 5, '.');
    Timing(s);
    return s;
}

struct Lap {
    double start, duration;
};

// Both fields begin at -1, so a value that get_lap_info leaves unset can't pass for a real 0. The
// check is an EXPECT because ASSERT doesn't compile in a function that returns a value.
std::vector<Lap> Laps(int h) {
    std::vector<Lap> r;
    const int n = get_laps_count(h);
    for (int i = 0; i < n; ++i) {
        Lap l{-1, -1};
        EXPECT_EQ(get_lap_info(h, i, &l.start, &l.duration), 1);
        r.push_back(l);
    }
    return r;
}

// Building a std::string from a null pointer is undefined; the placeholder text turns a null
// result into an ordinary mismatch.
std::string Str(const char* s) {
    return s ? s : "(null)";
}

// A failed ASSERT returns from this helper only, so the calling test still goes on to close the
// file.
void ExpectBasic(int h) {
    ASSERT_GT(h, 0);
    EXPECT_EQ(Str(get_vehicle_name(h)), "Car 7");
    EXPECT_EQ(Str(get_racer_name(h)), "Jo");
    EXPECT_EQ(Str(get_championship_name(h)), "Cup");
    EXPECT_EQ(Str(get_venue_type_name(h)), "Circuit");
    EXPECT_EQ(Str(get_track_name(h)), "North");
    const struct tm* d = get_date_and_time(h);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->tm_year, 119);
    EXPECT_EQ(d->tm_mon, 6);
    EXPECT_EQ(d->tm_mday, 14);
    EXPECT_EQ(d->tm_hour, 9);
    EXPECT_EQ(d->tm_min, 30);
    EXPECT_EQ(d->tm_sec, 5);
    // Laps 1 and 2 of 40 s, then the final lap from 80.5 s to the last
    // time, 100.5 s; the file's time line starts at 0.5 s.
    const std::vector<Lap> laps = Laps(h);
    ASSERT_EQ(laps.size(), 3u);
    const double starts[] = {0.0, 40.0, 80.0}, durations[] = {40.0, 40.0, 20.0};
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(laps[i].start, starts[i]) << i;
        EXPECT_DOUBLE_EQ(laps[i].duration, durations[i]) << i;
    }
}

}  // namespace

TEST(OpenTagged, TextsDateAndLaps) {
    ScratchDir dir;
    const std::string path = dir.file("basic.jvq");
    ASSERT_TRUE(Basic().Save(path));
    const int h = open_file(path.c_str());
    ExpectBasic(h);
    EXPECT_EQ(get_channels_count(h), 0);
    EXPECT_EQ(close_file_i(h), h);
}

TEST(OpenTagged, CompressedFile) {
    ScratchDir dir;
    const std::string path = dir.file("basic.jvz");
    ASSERT_TRUE(Basic().SaveCompressed(path));
    const int h = open_file(path.c_str());
    ExpectBasic(h);
    EXPECT_EQ(close_file_i(h), h);
}

TEST(OpenTagged, GarbageBetweenTags) {
    // Junk that looks like the start of tags and records, and a damaged tag
    // in the middle, are skipped; every good tag is read.
    Bytes damaged = fixture::EncodeTag("VEH", {'B', 'a', 'd', 0});
    // One flipped bit in the checksum makes the tag invalid; 4 is the size of its payload. Taken
    // as good, it would be a second vehicle name beside "Car 7".
    damaged[fixture::TagChecksumOffset(4)] ^= 1;
    Session s;
    // Ten bytes that open like a VEH tag and then break off. The real VEH tag follows at once, so
    // a scan that jumped ahead on the strength of these bytes would lose the vehicle name.
    s.Raw({'<', 'h', 'V', 'E', 'H', 0, 0xFF, 0xFF, 0xFF, 0xFF});
    s.Vehicle("Car 7");
    s.Raw({'(', 'S', '(', 'x', '<', '<', 'h'});
    s.Raw(damaged);
    s.Racer("Jo");
    s.Raw(Bytes(37, 0xAA));
    s.Championship("Cup").VenueType("Circuit").TrackName("North");
    // A tag start directly before a real tag's own start: the search has to begin again at the
    // second one, or the date is lost.
    s.Raw({'<', 'h'});
    s.Date(7, 14, 2019);
    s.Raw({'>'});
    s.Time(9, 30, 5);
    s.Raw({'(', 'G', 0, 0});
    Timing(s);
    s.Raw({'x', 'y', 'z'});
    ScratchDir dir;
    const std::string path = dir.file("junk.jvq");
    ASSERT_TRUE(s.Save(path));
    const int h = open_file(path.c_str());
    ExpectBasic(h);
    close_file_i(h);
}

TEST(OpenTagged, FilesThatAreRejected) {
    ScratchDir dir;
    struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"empty.jvq", Bytes()},
        {"short.jvq", Bytes(20, 'x')},
        {"junk.jvq", Bytes(300, 'q')},
        {"nottagged.jvz", fixture::Compress(Bytes(300, 'q'))},
    };
    // The last case is a genuine compressed stream, so its refusal has to come from the content.
    // Good handles are above 0, which leaves 0 to mean failure.
    for (const auto& c : cases) {
        const std::string path = dir.file(c.name);
        ASSERT_TRUE(fixture::WriteFile(path, c.bytes));
        EXPECT_EQ(open_file(path.c_str()), 0) << c.name;
    }
    EXPECT_EQ(open_file(dir.file("missing.jvq").c_str()), 0);
}

TEST(OpenTagged, GpsTagsBecomeTheTrace) {
    Session s;
    std::vector<uint32_t> times;
    for (uint32_t t = 500; t <= 2400; t += 100) {
        s.Gps(fixture::GpsFix::At(t, 45.6, 9.28 + t * 1e-6, 120.0, 20.0, 0.0, 0.0));
        times.push_back(t);
    }
    ScratchDir dir;
    const std::string path = dir.file("gps.jvq");
    ASSERT_TRUE(s.Save(path));
    const int h = open_file(path.c_str());
    ASSERT_GT(h, 0);
    ASSERT_EQ(get_GPS_raw_channels_count(h), 9);
    int itow = -1;
    // Looked up by name, so the channel's position doesn't matter. If the name is missing, itow
    // stays -1 and the ASSERT below stops the test before it serves as an index.
    for (int i = 0; i < 9; ++i)
        if (Str(get_GPS_raw_channel_name(h, i)) == "ITOW") itow = i;
    ASSERT_GE(itow, 0);
    const int n = get_GPS_raw_channel_samples_count(h, itow);
    ASSERT_EQ(n, static_cast<int>(times.size()));
    std::vector<double> t(n), v(n);
    ASSERT_EQ(get_GPS_raw_channel_samples(h, itow, t.data(), v.data(), n), n);
    // Without channels the final lap starts at 0, which is also the start
    // of the file's time line.
    for (int i = 0; i < n; ++i) {
        EXPECT_DOUBLE_EQ(t[i], times[i] * 0.001) << i;
        // The expected fix is built with zeros for the position, so this holds only if iTOW
        // follows from the time alone.
        EXPECT_DOUBLE_EQ(v[i], fixture::GpsFix::At(times[i], 0, 0, 0).iTOW) << i;
    }
    EXPECT_GT(get_GPS_channels_count(h), 0);
    ASSERT_EQ(get_laps_count(h), 1);
    double start = -1, duration = -1;
    ASSERT_EQ(get_lap_info(h, 0, &start, &duration), 1);
    EXPECT_DOUBLE_EQ(start, 0.0);
    EXPECT_DOUBLE_EQ(duration, 2.4);
    close_file_i(h);
}

TEST(OpenTagged, SampleSession) {
    ScratchDir dir;
    const std::string path = dir.file("sample.jvq");
    ASSERT_TRUE(fixture::SampleSession().Save(path));
    const int h = open_file(path.c_str());
    ASSERT_GT(h, 0);
    EXPECT_EQ(Str(get_vehicle_name(h)), "Car 12");
    EXPECT_EQ(Str(get_track_name(h)), "West Loop");
    const std::vector<Lap> laps = Laps(h);
    ASSERT_EQ(laps.size(), 3u);
    EXPECT_DOUBLE_EQ(laps[0].duration, 60.0);
    EXPECT_DOUBLE_EQ(laps[1].duration, 60.0);
    // Measured from lap 1, so the check doesn't depend on where the time line starts.
    EXPECT_DOUBLE_EQ(laps[1].start, laps[0].start + 60.0);
    EXPECT_GT(get_GPS_channels_count(h), 0);
    close_file_i(h);
}
