// Run files opened through the C interface and through the run file parser:
// channels, laps, names, date, GPS companions, function identifiers, drag-run
// parameters and the device identity.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "GestInfoWIP.h"
#include "Mvq.h"
#include "MvqMisura.h"
#include "MvqRun.h"
#include "ParsedChannel.h"
#include "ParserMvq.h"
#include "WrapperInfoident2G.h"
#include "Telvano.h"
#include "legacy_writer.h"
#include "mvq_test_support.h"
#include "scratch_dir.h"
#include "sensors_test_support.h"

namespace {

using fixture::Bytes;
using fixture::GpsFix;
using fixture::HztFile;
using fixture::HztPoint;
using fixture::KzwFile;
using fixture::MemoryImage;
using fixture::MvqRun;

// Values rise by one from the start value, so a shifted or swapped sample shows up. The cast would
// wrap beyond 65535; the ramps used here stay far below that.
std::vector<uint16_t> Ramp(uint16_t from, size_t n) {
    std::vector<uint16_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint16_t>(from + i);
    return v;
}

// Channel and round can both be read back from the number while rounds stay below 1000: channel 1
// in round 29 gives 1029.
uint16_t Value(int channel, unsigned round) {
    return static_cast<uint16_t>(channel * 1000 + round);
}

// Speed, a temperature in "C" and rpm at 10 Hz, three laps of 10 s; version
// 500 from a memory image of two bit-pattern channels at 1 Hz.
MvqRun Basic(uint16_t version) {
    MvqRun r(version);
    r.Names("Kart", "Ring", "Racer", "Practice").Date("14-06-24 10:31:05");
    // Version 500 gets its channels from the memory image, so it returns before any measure is
    // added. Its 30 rounds at 1 Hz cover the same 30 s as 300 samples at 10 Hz, which is why the
    // lap checks hold for all versions.
    if (version == 500) {
        MemoryImage img;
        img.Enable(0).Enable(1).Sequence({0, 1}).ChannelText(0, "Speed", "km/h").ChannelText(1, "Water", "C");
        img.Rounds(30, Value).End();
        r.Image(img);
        r.header.bTipoMemoria = 3;
        r.Lap(10000);
        r.Lap(10000);
        r.Lap(10000);
        return r;
    }
    if (version < 400) {
        std::vector<float> a(300), b(300), c(300);
        for (int i = 0; i < 300; ++i) {
            // Speed starts at 10 and rises by 1 per sample, so sample 42 is 52, the value checked
            // for the versions that store floats.
            a[i] = 10.0f + i;
            b[i] = 40.0f + 0.5f * i;
            c[i] = 3000.0f + 10.0f * i;
        }
        r.Measure("Speed", "km/h", 1, 2).Floats(a);
        r.Measure("Water", "C", 45, 2).Floats(b);
        r.Measure("RPM", "rpm", 12, 2).Floats(c);
    } else {
        r.Measure("Speed", "km/h", 1, 2).Raw(Ramp(100, 300));
        r.Measure("Water", "C", 45, 2).Raw(Ramp(2500, 300));
        r.Measure("RPM", "rpm", 12, 2).Raw(Ramp(5000, 300));
    }
    for (int i = 0; i < 3; ++i) r.Lap(10000);
    if (version >= 600) r.Run(1);
    return r;
}

using mvq_test::Channel;
using mvq_test::Channels;
using mvq_test::Find;
using mvq_test::Names;

// Runs body in a child process whose current folder holds the display-unit
// settings, with a scratch folder for the files.
void InHost(const std::function<void(ScratchDir&)>& body) {
    // The scratch folder is created inside the service callback, so it exists just for the
    // duration of the body.
    sensors_test::InService(false, [&](CSensori&, CDBSensori&) {
        ScratchDir dir;
        body(dir);
    });
}

// The values the model computes for each measure of the file.
std::vector<std::vector<float>> ModelValues(const std::string& path) {
    std::vector<std::vector<float>> out;
    CDBSensori db;
    CSensori s(IUserUnitOfMeasureManager::GetReference(), &db);
    CTipoVeicolo vehicle(0, 0);
    CMvq m("/nonexistent", vehicle, &s, nullptr, -1);
    int err = 0;
    EXPECT_EQ(m.ReadMovaqFile(path, 1, 1, 0, &err, vehicle, CFileMvq::SPAZIO_NORMALE), 1) << err;
    for (int i = 0; i < m.GetNMisure(); ++i) {
        const float* p = m.GetPointerToCampioniMisura(i);
        // The samples are copied because the pointer leads into the model, which is gone when the
        // function returns.
        out.emplace_back(p, p + m.m_pDescMisure[i].dwNumCampioni);
    }
    return out;
}

TEST(MvqOpen, EveryVersion) {
    InHost([](ScratchDir& dir) {
        for (uint16_t v : {100, 200, 320, 400, 450, 451, 500, 550, 600, 700}) {
            SCOPED_TRACE(v);
            const std::string path = dir.file("v" + std::to_string(v) + ".mvq");
            const MvqRun r = Basic(v);
            ASSERT_TRUE(r.Save(path));
            const int h = open_file(path.c_str());
            ASSERT_GT(h, 0);
            const std::vector<Channel> cs = Channels(h);
            const std::vector<std::vector<float>> model = ModelValues(path);
            const unsigned n = v == 500 ? 30 : 300;
            const double dt = v == 500 ? 1.0 : 0.1;
            const std::vector<std::string> want = v == 500
                                                      ? std::vector<std::string>{"Speed", "Water"}
                                                      : std::vector<std::string>{"Speed", "Water", "RPM"};
            std::vector<std::string> names = Names(cs);
            // Further channels may follow those of the file. Only the leading ones are compared,
            // and the minimum keeps resize from padding a list that is too short with empty names.
            names.resize(std::min(names.size(), want.size()));
            EXPECT_EQ(names, want);
            for (size_t i = 0; i < want.size() && i < cs.size(); ++i) {
                const Channel& c = cs[i];
                ASSERT_EQ(c.t.size(), n) << c.name;
                for (unsigned k = 0; k < n; ++k) {
                    EXPECT_DOUBLE_EQ(c.t[k], k * dt) << c.name << " " << k;
                    // Widening a float to a double is exact, so the two reading paths can be
                    // compared without a tolerance.
                    ASSERT_EQ(c.v[k], static_cast<double>(model[i][k])) << c.name << " " << k;
                }
            }
            ASSERT_GE(cs.size(), 2u);
            if (v != 500) {
                EXPECT_EQ(cs[0].units, "km/h");
                // The file stores a plain "C"; the reported unit has the degree sign in front,
                // written here as its two UTF-8 bytes.
                EXPECT_EQ(cs[1].units, std::string("\xC2\xB0") + "C");
            }
            if (v == 500) {
                // Bit patterns pass unconverted.
                EXPECT_EQ(cs[0].v[7], Value(0, 7));
                EXPECT_EQ(cs[1].v[29], Value(1, 29));
            }
            if (v < 400) {
                EXPECT_DOUBLE_EQ(cs[0].v[42], 52.0);  // speed stored in km/h
            }
            EXPECT_EQ(get_laps_count(h), 3);
            double start = -1, duration = -1;
            // Laps are numbered from 0, so lap 2 is the third and starts after two laps of 10 s.
            // Times are stored in milliseconds and reported in seconds.
            ASSERT_EQ(get_lap_info(h, 2, &start, &duration), 1);
            EXPECT_DOUBLE_EQ(start, 20.0);
            EXPECT_DOUBLE_EQ(duration, 10.0);
            EXPECT_STREQ(get_racer_name(h), "Racer");
            EXPECT_STREQ(get_vehicle_name(h), "Kart");
            EXPECT_STREQ(get_track_name(h), "Ring");
            const tm* t = get_date_and_time(h);
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->tm_mday, 14);
            // Months in tm count from 0, so June is 5.
            EXPECT_EQ(t->tm_mon, 5);
            EXPECT_EQ(t->tm_min, 31);
            // Closing returns the handle it was given. It comes last because the names and the
            // date are fetched through that handle.
            EXPECT_EQ(close_file_i(h), h);
        }
    });
}

// A version-600 file: "A", a measure without samples, one marked as the
// logger's own GPS data, "A" again and a formula measure over the first.
MvqRun Mixed() {
    MvqRun r(600);
    r.Measure("A", "bar", 0, 2).Raw(Ramp(100, 300)).rec2.bNoConversione = 1;
    r.Measure("Empty", "", 0, 2).Count(0);
    // The mark hides this measure from the channel list, yet its samples are still loaded, and the
    // formula below needs them.
    r.Measure("Qel", "", 0, 2).Raw(Ramp(1, 300)).rec.b689 = 253;
    r.Measure("A", "bar", 0, 2).Raw(Ramp(1000, 300)).rec2.bNoConversione = 1;
    fixture::MvqMeasure& f = r.Math("Twice", "", 2, 300);
    std::strcpy(f.rec.szFormula, "Qel * 2");
    // The last argument assigns the lap to a run: two laps belong to run 1 and one to run 2.
    r.Lap(10000, 1, 1);
    r.Lap(10000, 1, 1);
    // The true lap time differs from the 10000 of the lap itself, so the test can tell which of
    // the two is reported.
    r.Lap(10000, 1, 2).rec.dwTempoGiroVero = 61234;
    r.Run(1);
    r.Run(2);
    return r;
}

TEST(MvqOpen, SkippedMeasuresSameNamesFormulaAndLapsOfTwoRuns) {
    InHost([](ScratchDir& dir) {
        const std::string path = dir.file("mixed.mvq");
        ASSERT_TRUE(Mixed().Save(path));
        const int h = open_file(path.c_str());
        ASSERT_GT(h, 0);
        const std::vector<Channel> cs = Channels(h);
        EXPECT_EQ(Find(cs, "Empty"), nullptr);
        EXPECT_EQ(Find(cs, "Qel"), nullptr);
        const Channel* a = Find(cs, "A");
        ASSERT_NE(a, nullptr);
        const std::vector<std::string> names = Names(cs);
        // Two measures are called "A", but the C interface shows one channel of that name; the
        // parser, checked further down, still lists both.
        EXPECT_EQ(std::count(names.begin(), names.end(), std::string("A")), 1);
        const Channel* twice = Find(cs, "Twice");
        ASSERT_NE(twice, nullptr);
        ASSERT_EQ(twice->v.size(), 300u);
        const std::vector<std::vector<float>> model = ModelValues(path);
        ASSERT_EQ(model.size(), 5u);
        ASSERT_EQ(model[2].size(), 300u);
        // Index 2 is the hidden "Qel". Doubling a float is exact, so equality can be asked for.
        for (int k : {0, 10, 299}) EXPECT_EQ(twice->v[k], 2 * model[2][k]) << k;
        // Sessions of runs 1 and 2: two laps, then one whose true time wins.
        ASSERT_EQ(get_laps_count(h), 3);
        double start = 0, duration = 0;
        ASSERT_EQ(get_lap_info(h, 2, &start, &duration), 1);
        EXPECT_DOUBLE_EQ(duration, 61.234);
        EXPECT_EQ(close_file_i(h), h);

        // The parser's own channels keep their measure numbers.
        CParserMvq p(IGestInfoWIP::GetReferenceOfDummyGWIP(), path);
        ASSERT_EQ(p.ParsaFile(), 1);
        std::vector<std::pair<std::string, s32>> got;
        for (IVqChannel* c : p.GetCanali())
            got.emplace_back(c->GetName(), static_cast<CParsedChannel*>(c)->GetID());
        ASSERT_GE(got.size(), 3u);
        // The IDs 0, 3 and 4 leave gaps for the empty measure 1 and the hidden measure 2, so an ID
        // still leads back to the measure in the file.
        EXPECT_EQ(got[0], std::make_pair(std::string("A"), 0));
        EXPECT_EQ(got[1], std::make_pair(std::string("A"), 3));
        EXPECT_EQ(got[2], std::make_pair(std::string("Twice"), 4));
        auto& sessions = p.GetSessioniAndGiri();
        // Each run becomes a session, looked up by its run number.
        ASSERT_EQ(sessions.size(), 2u);
        ASSERT_EQ(sessions.count(2), 1u);
    });
}

TEST(MvqOpen, NamesVenueTypesAndTrueLapTimes) {
    InHost([](ScratchDir& dir) {
        const std::string path = dir.file("names.mvq");
        struct Case {
            int32_t code;
            // Code 41 has a name, while 42 and -1 have none and give an empty text. The blank at
            // the end of "Test " belongs to the expected name.
            const char* venue;
        } cases[] = {{41, "Dyno"}, {42, ""}, {-1, ""}, {21, "Test "}};
        for (const Case& c : cases) {
            MvqRun r = Basic(600);
            // Filling the whole field means that the reported name must stop at LUNNOME characters
            // without finding a zero.
            std::memset(r.names.szVeicolo, 'V', LUNNOME);  // no terminator
            r.Championship("Cup");
            // The venue code is copied as four bytes to offset 596 of the second names record.
            std::memcpy(reinterpret_cast<char*>(&r.names2) + 596, &c.code, 4);
            // A true time of 0 counts as not set, so lap 1 falls back to its stored 10 s, while
            // lap 2 takes 61.234 s from the true time.
            r.laps[1].rec.dwTempoGiroVero = 0;
            r.laps[2].rec.dwTempoGiroVero = 61234;
            ASSERT_TRUE(r.Save(path));
            const int h = open_file(path.c_str());
            ASSERT_GT(h, 0);
            EXPECT_EQ(std::string(get_vehicle_name(h)), std::string(LUNNOME, 'V'));
            EXPECT_STREQ(get_track_name(h), "Ring");
            EXPECT_STREQ(get_championship_name(h), "Cup");
            EXPECT_STREQ(get_venue_type_name(h), c.venue) << c.code;
            double start = 0, duration = 0;
            ASSERT_EQ(get_lap_info(h, 1, &start, &duration), 1);
            EXPECT_DOUBLE_EQ(duration, 10.0);
            ASSERT_EQ(get_lap_info(h, 2, &start, &duration), 1);
            EXPECT_DOUBLE_EQ(duration, 61.234);
            EXPECT_EQ(close_file_i(h), h);
        }
        // Below version 500: no championship, venue code 0.
        ASSERT_TRUE(Basic(451).Save(path));
        const int h = open_file(path.c_str());
        ASSERT_GT(h, 0);
        EXPECT_STREQ(get_championship_name(h), "");
        EXPECT_STREQ(get_venue_type_name(h), "Generic testing");
        EXPECT_EQ(close_file_i(h), h);
    });
}

// Samples of the first raw GPS channel; -1 without raw channels.
int RawCount(int h) {
    // The count of channels can be negative when there is no trace, so it is tested before channel
    // 0 is touched.
    return get_GPS_raw_channels_count(h) > 0 ? get_GPS_raw_channel_samples_count(h, 0) : -1;
}

// The fixes lie one second apart and 1e-4 degree of latitude further on each time, about 11 m,
// which agrees with the 11.0 passed along. The trace is therefore a steady, plausible movement.
KzwFile Gps(unsigned n) {
    KzwFile k;
    for (unsigned i = 0; i < n; ++i)
        k.fixes.push_back(GpsFix::At(1000 * i, 45.0 + 1e-4 * i, 9.0, 100.0, 0.0, 11.0, 0.0));
    return k;
}

HztFile Track() {
    HztFile t;
    // The first velocity has the length sqrt(9 + 16) = 5, a value that can be compared exactly.
    const double vel[][3] = {{3, 4, 0}, {6, 8, 0}, {0, 0, 1}};
    // The last time is chosen for its size: 4295000 ms are 4,295,000,000 microseconds, just above
    // the 32-bit limit of 4,294,967,296. A conversion through 32-bit microseconds would wrap.
    const uint32_t ms[] = {1000, 2000, 4295000};
    for (int i = 0; i < 3; ++i) {
        HztPoint p;
        p.mclk = ms[i];
        // The points must differ in position, since three equal ones yield no channel, as checked
        // near the end of the companion test.
        p.east = 10.0 * i;
        for (int k = 0; k < 3; ++k) p.vel[k] = vel[i][k];
        t.points.push_back(p);
    }
    return t;
}

// The steps share one folder and one run file, and each changes the companions left by the step
// before. Their order matters: the track file saved in the second step stays there until the
// lone-track step needs it.
TEST(MvqOpen, GpsCompanions) {
    InHost([](ScratchDir& dir) {
        const std::string path = dir.file("run.mvq");
        ASSERT_TRUE(Basic(600).Save(path));
        // Each check gets a newly opened file, so companions are looked for again every time. An
        // ASSERT that fails inside check leaves only that function, and the handle is still
        // closed.
        auto open = [&](const std::function<void(int)>& check) {
            const int h = open_file(path.c_str());
            ASSERT_GT(h, 0);
            check(h);
            EXPECT_EQ(close_file_i(h), h);
        };
        // Raw GPS stream: derived and raw channels, raw values as stored.
        const KzwFile k = Gps(10);
        ASSERT_TRUE(k.Save(dir.file("run.kzw")));
        open([&](int h) {
            EXPECT_GT(get_GPS_channels_count(h), 0);
            ASSERT_GT(get_GPS_raw_channels_count(h), 0);
            ASSERT_EQ(RawCount(h), 10);
            std::vector<double> t(10), x(10);
            ASSERT_EQ(get_GPS_raw_channel_samples(h, 0, t.data(), x.data(), 10), 10);
            // The raw channel reports hundredths as whole units, so the stored value divided by
            // 100 is expected.
            for (int i = 0; i < 10; ++i) EXPECT_DOUBLE_EQ(x[i], k.fixes[i].ecefX / 100.0) << i;
            EXPECT_EQ(Find(Channels(h), "GPS Speed - HZT"), nullptr);
        });
        // With a track file too, only the stream counts.
        ASSERT_TRUE(Track().Save(dir.file("run.hzt")));
        open([&](int h) {
            EXPECT_EQ(Find(Channels(h), "GPS Speed - HZT"), nullptr);
            EXPECT_EQ(RawCount(h), 10);
        });
        // Fewer than three solutions, or a wrong header tag: no trace.
        KzwFile two = Gps(2), tag = Gps(10), short4 = Gps(4);
        tag.headTag = "HEAX";
        // The header promises ten records but four follow. The four are used, because what is
        // really there decides.
        short4.announced = 10;
        for (const KzwFile* bad : {&two, &tag}) {
            ASSERT_TRUE(bad->Save(dir.file("run.kzw")));
            open([&](int h) {
                EXPECT_EQ(get_GPS_channels_count(h), -3);
                EXPECT_EQ(get_GPS_raw_channels_count(h), -3);
            });
        }
        ASSERT_TRUE(short4.Save(dir.file("run.kzw")));
        open([&](int h) { EXPECT_EQ(RawCount(h), 4); });
        // A record with another tag ends the reading.
        KzwFile wrong = Gps(10);
        // Records 0 to 5 come before the wrong tag, which gives a count of 6; the good records
        // after it are not picked up again.
        wrong.wrongTagAt = 6;
        ASSERT_TRUE(wrong.Save(dir.file("run.kzw")));
        open([&](int h) { EXPECT_EQ(RawCount(h), 6); });
        // A lone track file: the speed channel in km/h, no trace.
        ASSERT_EQ(unlink(dir.file("run.kzw").c_str()), 0);
        open([&](int h) {
            EXPECT_EQ(get_GPS_channels_count(h), -3);
            const std::vector<Channel> cs = Channels(h);
            const Channel* s = Find(cs, "GPS Speed - HZT");
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->units, "km/h");
            ASSERT_EQ(s->v.size(), 3u);
            // The length of the velocity vector is reported as it stands, with no factor applied
            // to reach km/h.
            EXPECT_EQ(s->v[0], 5.0);
            EXPECT_DOUBLE_EQ(s->t[2], 4295.0);
        });
        // Three equal positions give no channel.
        HztFile still = Track();
        for (auto& p : still.points) p.east = 0;
        ASSERT_TRUE(still.Save(dir.file("run.hzt")));
        open([&](int h) { EXPECT_EQ(Find(Channels(h), "GPS Speed - HZT"), nullptr); });
        // An upper-case set pairs.
        const std::string upper = dir.file("RUN2.MVQ");
        // The new base name has no companion other than the upper-case one, so the ten fixes can
        // only come from RUN2.KZW.
        ASSERT_TRUE(Basic(600).Save(upper));
        ASSERT_TRUE(Gps(10).Save(dir.file("RUN2.KZW")));
        const int h = open_file(upper.c_str());
        ASSERT_GT(h, 0);
        EXPECT_EQ(RawCount(h), 10);
        EXPECT_EQ(close_file_i(h), h);
    });
}

// A run whose fields all differ, for the drag-run parameters.
MvqRun Drag(uint32_t loggerType) {
    MvqRun r = Basic(600);
    // The names decide the function identifiers. "rpm" is there next to "RPM" to show that the
    // match is case sensitive.
    r.measures[0].Name("RPM");
    r.measures[1].Name("EGT");
    r.measures[2].Name("rpm");
    r.header2.dwTipoLogger = loggerType;
    r.Logger(0x1234, 98765);
    r.header.wFwVersione = 0x0214;
    r.header.bFwVersione3 = 0x05;
    // The drag layout is laid over the bytes of the existing run record, so the assignments below
    // change the record that gets saved.
    ST_RUNINFO_DRAG& d = reinterpret_cast<ST_RUNINFO_DRAG&>(r.runs[0]);
    d.dwDentiPignone = 13;
    d.dwDentiCorona = 61;
    d.fCirconferenza = 1800.5f;
    std::memset(d.szNome, 'N', sizeof d.szNome);  // no terminator
    std::strcpy(d.szNote, "note");
    d.bEvento = 1;
    d.dwDialIn = 1234;
    // The two reaction values disagree on purpose. The test expects 1.2345, which is the entry in
    // ten-thousandths, not the 0.999 that this field would give.
    d.dwReazione = 999;
    d.dwDecimi[1] = 12345;
    d.bMeteo = 2;
    d.bCorsia = 0;
    // The four rpm values cover the conversion to an integer: not-a-number gives 0, values out of
    // range stop at the limits of s32, and 4321.9 is cut to 4321.
    d.fShiftRpm = std::nanf("");
    d.fRpm121 = 1e20f;
    d.fMaxRpm = -1e20f;
    d.fLaunchRpm = 4321.9f;
    d.dwETprevisto = 7500;
    d.nDirVento = -90;
    return r;
}

TEST(MvqOpen, IdentifiersDragParametersAndIdentity) {
    InHost([](ScratchDir& dir) {
        const std::string path = dir.file("drag.mvq");
        struct Case {
            uint32_t type;
            // The logger type switches two things independently: 48 gets identifiers and drag
            // parameters, 70 only the parameters, and 49 neither.
            bool fids, drag;
        } cases[] = {{48, true, true}, {70, false, true}, {49, false, false}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.type);
            ASSERT_TRUE(Drag(c.type).Save(path));
            CParserMvq p(IGestInfoWIP::GetReferenceOfDummyGWIP(), path);
            ASSERT_EQ(p.ParsaFile(), 1);
            std::map<std::string, u32> fids;
            for (IVqChannel* ch : p.GetCanali())
                if (static_cast<CParsedChannel*>(ch)->GetID() < 3)
                    fids[ch->GetName()] = static_cast<CParsedChannel*>(ch)->GetFID();
            EXPECT_EQ(fids["RPM"], c.fids ? 0x0000000Fu : 0u);
            EXPECT_EQ(fids["EGT"], c.fids ? 0x00040091u : 0u);
            EXPECT_EQ(fids["rpm"], 0u);
            auto* floats = p.GetGenericNameValParamsFloat();
            auto* texts = p.GetGenericNameValParamsText();
            auto* ints = p.GetGenericNameValParamsS32();
            if (!c.drag) {
                // Without drag data the parser may return no map or an empty one; both are
                // accepted.
                EXPECT_TRUE(!floats || floats->empty());
                EXPECT_TRUE(!texts || texts->empty());
                continue;
            }
            ASSERT_TRUE(floats && texts && ints);
            using namespace StringheDatiMvq;
            EXPECT_EQ((*texts)[EVENT_NAME], "Qualifying Run");
            // The 40 characters have no terminator, so the text must end with the field and not
            // run into what follows.
            EXPECT_EQ((*texts)[RUN_NAME], std::string(40, 'N'));
            EXPECT_EQ((*texts)[GENERAL_COMMENTS_NAME], "note");
            EXPECT_EQ((*texts)[WEATHER_NAME], "Cloudy");
            EXPECT_EQ((*texts)[LANE_NAME], "Left");
            EXPECT_EQ((*ints)[DRIVE_GEAR_TEETH_NAME], 13);
            EXPECT_EQ((*ints)[DRIVEN_GEAR_TEETH_NAME], 61);
            EXPECT_FLOAT_EQ((*floats)[WHEEL_CIRCUMFERENCE_NAME], 1800.5f);
            // Times stored in thousandths are reported in seconds: 1234 becomes 1.234, and 7500
            // becomes 7.5 for the prediction.
            EXPECT_FLOAT_EQ((*floats)[DIAL_IN_NAME], 1.234f);
            EXPECT_FLOAT_EQ((*floats)[REACTION_NAME], 1.2345f);
            EXPECT_FLOAT_EQ((*floats)[ET_PREDICTION_NAME], 7.5f);
            EXPECT_FLOAT_EQ((*floats)[WIND_DIRECTION_NAME], -90.0f);
            EXPECT_EQ((*ints)[SHIFT_RPM_NAME], 0);
            EXPECT_EQ((*ints)[RPM_SHAFT_1_1_NAME], std::numeric_limits<s32>::max());
            EXPECT_EQ((*ints)[MAXIMUM_RPM_NAME], std::numeric_limits<s32>::min());
            EXPECT_EQ((*ints)[LAUNCH_RPM_NAME], 4321);
            // The total covers the three maps together, so a parameter that is missing or added
            // shows up even if it is not looked up by name above.
            EXPECT_EQ(floats->size() + texts->size() + ints->size(), 42u);
            // The identity under the serial number.
            const MappaIdents& ids = p.GetIdentsMain();
            ASSERT_EQ(ids.count(98765), 1u);
            INFOIDENT_2G id;
            id = ids.at(98765).front();
            EXPECT_EQ(id.GetLoggerCode(), 0x1234u);
            // The version bytes are printed as hexadecimal digits: 0x0214 and 0x05 become
            // 02.14.05.
            EXPECT_EQ(id.GetStringaVerFirm(), "02.14.05");
            EXPECT_EQ(id.GetHeaderChecksum(), id.CalcolaChecksum());
        }
        // Event 3 and weather 4 attach neither; the lane reads "Right".
        MvqRun r = Drag(70);
        ST_RUNINFO_DRAG& d = reinterpret_cast<ST_RUNINFO_DRAG&>(r.runs[0]);
        d.bEvento = 3;
        d.bMeteo = 4;
        d.bCorsia = 2;
        ASSERT_TRUE(r.Save(path));
        CParserMvq p(IGestInfoWIP::GetReferenceOfDummyGWIP(), path);
        ASSERT_EQ(p.ParsaFile(), 1);
        auto* texts = p.GetGenericNameValParamsText();
        ASSERT_NE(texts, nullptr);
        // count is used instead of operator[] because the latter would insert the missing name and
        // spoil the total below.
        EXPECT_EQ(texts->count(StringheDatiMvq::EVENT_NAME), 0u);
        EXPECT_EQ(texts->count(StringheDatiMvq::WEATHER_NAME), 0u);
        EXPECT_EQ((*texts)[StringheDatiMvq::LANE_NAME], "Right");
        // Two fewer than the 42 of the full record, for the event and weather entries that are
        // left out.
        EXPECT_EQ(
            p.GetGenericNameValParamsFloat()->size() + texts->size() + p.GetGenericNameValParamsS32()->size(),
            40u);
    });
}

TEST(MvqOpen, UnreadableFilesGiveZero) {
    InHost([](ScratchDir& dir) {
        const std::string path = dir.file("bad.mvq");
        MvqRun noLaps = Basic(450);
        Bytes version = Basic(450).Build();
        // The version is a little-endian number at offset 2, so 0x99 followed by 0x02 reads 0x0299
        // = 665, which lies between the known 600 and 700.
        version[2] = 0x99;  // version 665
        version[3] = 0x02;
        noLaps.laps.clear();
        Bytes cut = Basic(400).Build();
        // Ten bytes off the end leave the headers whole but the contents short of what they
        // announce.
        cut.resize(cut.size() - 10);
        for (const Bytes& b : {version, noLaps.Build(), cut}) {
            ASSERT_TRUE(fixture::WriteFile(path, b));
            CDBSensori db;
            CSensori s(IUserUnitOfMeasureManager::GetReference(), &db);
            CTipoVeicolo vehicle(0, 0);
            CMvq m("/nonexistent", vehicle, &s, nullptr, -1);
            int err = 0;
            EXPECT_EQ(m.ReadMovaqFile(path, 1, 1, 0, &err, vehicle, CFileMvq::SPAZIO_NORMALE), 0);
            // The model has to return 0 and also set an error code, while the C interface shows
            // the same failure as handle 0.
            EXPECT_NE(err, 0);
            EXPECT_EQ(open_file(path.c_str()), 0) << err;
        }
        // The path must be free before mkfifo can create a pipe under the same name.
        ASSERT_EQ(unlink(path.c_str()), 0);
        EXPECT_EQ(open_file(path.c_str()), 0);
        ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
        // Opening a pipe for reading normally blocks until a writer appears, so the call has to
        // give up on anything that is not a regular file instead of hanging.
        EXPECT_EQ(open_file(path.c_str()), 0);
    });
}

}  // namespace
