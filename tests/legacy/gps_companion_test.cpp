// The raw GPS stream and GPS track files read beside a legacy run file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "GPSSamples.h"
#include "GestInfoWIP.h"
#include "ParserHzt.h"
#include "ParserKzw.h"
#include "legacy_writer.h"
#include "scratch_dir.h"

namespace {

using fixture::Bytes;

// A target parser of the kind that reads the companion of its run file.
class TargetParser : public CParser {
  public:
    // The path only names the target: ParsaFile() reads nothing, so the tests never create the run
    // file itself and put just its companions on disk.
    explicit TargetParser(const std::string& path) : CParser(path) {}
    int ParsaFile() override { return 0; }
    eVqFormatiInput GetInputFileFormat() override { return kVqFormatoMvq; }
};

// Fix i carries clock 1000 + 100 * i and lies 1e-5 of a degree north of the one before it, so no
// two share a position and a test can tell by the clock which records were kept. Fixes(4) ends at
// clock 1300.
std::vector<fixture::GpsFix> Fixes(unsigned n) {
    std::vector<fixture::GpsFix> f;
    for (unsigned i = 0; i < n; ++i)
        f.push_back(fixture::GpsFix::At(1000 + 100 * i, 45.0 + 1e-5 * i, 9.0, 120.0, 0.0, 12.0, 0.0));
    return f;
}

// Null means that the parser has no trace by this name, which the tests keep apart from an empty
// trace. The pointer leads to the vector that GetCampioni() gives by reference, so use it only
// while the parser and its trace exist.
const std::vector<_t_QEL_GPS_SOL_Msg>* Trace(CParser& p) {
    CGPSSamples* g = p.GetGpsTrace("GPS");
    return g ? &g->GetCampioni() : nullptr;
}

// ---------------------------------------------------------------------------
// Raw GPS stream file

TEST(KzwFile, SolutionsGoIntoTheTraceOfTheTargetAsWritten) {
    ScratchDir d;
    fixture::KzwFile k;
    k.fixes = Fixes(5);
    k.fixes[2].gpsFix = 1;  // a bad fix is kept and counted by the trace
    ASSERT_TRUE(k.Save(d.file("run.kzw")));

    TargetParser target(d.file("run.mvq"));
    CParserKzw kzw(d.file("run.kzw"));
    EXPECT_EQ(kzw.GetInputFileFormat(), kVqFormatoKzw);
    EXPECT_EQ(kzw.ParsaFile(IGestInfoWIP::GetReferenceOfDummyGWIP(), &target), 1);
    EXPECT_TRUE(kzw.GetGpsTraces().empty());
    ASSERT_EQ(target.GetGpsTraces().size(), 1u);
    const std::vector<_t_QEL_GPS_SOL_Msg>* t = Trace(target);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        // The comparison is by bytes, so the message struct has to keep the layout of the encoded
        // record. A reordered or widened field fails here even when each value was read correctly.
        const Bytes want = k.fixes[i].Encode();
        EXPECT_EQ(0, std::memcmp(&(*t)[i], want.data(), want.size())) << i;
    }
    EXPECT_EQ(target.GetGpsTrace("GPS")->GetStatistiche().n_ok, 4u);
    EXPECT_EQ(target.GetGpsTrace("GPS")->GetStatistiche().NumErrFix(), 1u);

    // Its own trace when it is the target.
    EXPECT_EQ(kzw.ParsaFile(), 1);
    ASSERT_NE(Trace(kzw), nullptr);
    EXPECT_EQ(Trace(kzw)->size(), 5u);
}

// The header, the count and the records as they bound the reading: the
// result of the parser and the solutions in the trace (none: no trace).
TEST(KzwFile, HeaderCountAndRecordsBoundTheReading) {
    // edit changes the fixture before its bytes are built; damage works on the finished bytes, for
    // broken tags and cuts. A solutions value of 0 asks for no trace at all, not for an empty one.
    struct Case {
        const char* what;
        std::function<void(fixture::KzwFile&)> edit;
        std::function<void(Bytes&)> damage;
        int result;
        size_t solutions;
    };
    const auto none = [](fixture::KzwFile&) {};
    const auto intact = [](Bytes&) {};
    // The least of three limits decides: records announced, whole records present, and records
    // before a wrong tag. Fewer than three give result 0 and no trace. The head takes 64 bytes and
    // a record 64: cutting to 64 + 4 * 64 + 40 = 360 leaves four whole records, while 64 + 3 * 64
    // - 1 = 255 leaves two, one too few. wrongTagAt counts from 0, so 4 keeps records 0 to 3.
    const std::vector<Case> cases = {
        {"three records, the file exactly their size", [](fixture::KzwFile& k) { k.fixes = Fixes(3); },
         intact, 1, 3},
        {"two records", [](fixture::KzwFile& k) { k.fixes = Fixes(2); }, intact, 0, 0},
        {"no records", [](fixture::KzwFile& k) { k.fixes.clear(); }, intact, 0, 0},
        {"the header tagged otherwise", [](fixture::KzwFile& k) { k.headTag = "HEAX"; }, intact, 0, 0},
        {"the first block tagged otherwise", none, [](Bytes& b) { b[0] = 'X'; }, 0, 0},
        {"the second block tagged otherwise", none, [](Bytes& b) { b[48 + 3] = 'X'; }, 0, 0},
        {"10 announced, 4 present", [](fixture::KzwFile& k) { k.fixes = Fixes(4), k.announced = 10; }, intact,
         1, 4},
        {"2^32 - 1 announced, 4 present",
         [](fixture::KzwFile& k) { k.fixes = Fixes(4), k.announced = 0xFFFFFFFFll; }, intact, 1, 4},
        {"3 announced, 6 present", [](fixture::KzwFile& k) { k.announced = 3; }, intact, 1, 3},
        {"2 announced, 6 present", [](fixture::KzwFile& k) { k.announced = 2; }, intact, 0, 0},
        {"record 4 tagged otherwise", [](fixture::KzwFile& k) { k.wrongTagAt = 4; }, intact, 1, 4},
        {"record 2 tagged otherwise", [](fixture::KzwFile& k) { k.wrongTagAt = 2; }, intact, 0, 0},
        {"cut inside record 5", none, [](Bytes& b) { b.resize(64 + 4 * 64 + 40); }, 1, 4},
        {"cut one byte short of record 3", none, [](Bytes& b) { b.resize(64 + 3 * 64 - 1); }, 0, 0},
        {"cut inside the header", none, [](Bytes& b) { b.resize(30); }, 0, 0},
        {"empty", none, [](Bytes& b) { b.clear(); }, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir d;
        fixture::KzwFile k;
        k.fixes = Fixes(6);
        c.edit(k);
        Bytes b = k.Build();
        c.damage(b);
        ASSERT_TRUE(fixture::WriteFile(d.file("run.kzw"), b));
        TargetParser target(d.file("run.mvq"));
        AlarmGuard a;
        EXPECT_EQ(CParserKzw(d.file("run.kzw")).ParsaFile(IGestInfoWIP::GetReferenceOfDummyGWIP(), &target),
                  c.result);
        const std::vector<_t_QEL_GPS_SOL_Msg>* t = Trace(target);
        if (c.solutions == 0) {
            EXPECT_TRUE(target.GetGpsTraces().empty());
        } else {
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->size(), c.solutions);
            EXPECT_EQ(t->back().mclk, k.fixes[c.solutions - 1].mclk);
        }
    }
}

// Two records are enough for result 1 here, though CParserKzw::ParsaFile() refuses fewer than
// three: the minimum belongs to the parser and not to this reader.
TEST(KzwFile, ReaderAnswersWhetherTheTagsWereFound) {
    ScratchDir d;
    fixture::KzwFile k;
    k.fixes = Fixes(2);
    ASSERT_TRUE(k.Save(d.file("a.kzw")));
    // Seven stale entries show that the reader empties the vector in both outcomes: 7 become 2
    // after a good read and 0 after a missing file.
    std::vector<_t_QEL_GPS_SOL_Msg> out(7);
    std::string error;
    EXPECT_EQ(IKzwFileParser::ReadKzwFile(d.file("a.kzw"), out, error), 1);
    EXPECT_EQ(out.size(), 2u);  // cleared first
    EXPECT_EQ(out[1].mclk, 1100u);
    EXPECT_EQ(IKzwFileParser::ReadKzwFile(d.file("missing.kzw"), out, error), 0);
    EXPECT_TRUE(out.empty());
}

TEST(KzwFile, PointReaderSkipsRepeatedPositionsAndTakesTheVelocityNorm) {
    ScratchDir d;
    fixture::KzwFile k;
    const fixture::GpsFix a = fixture::GpsFix::At(0, 45.0, 9.0, 120.0);
    const fixture::GpsFix b = fixture::GpsFix::At(0, 45.001, 9.002, 120.0);
    // The components are in hundredths of the speed's unit: (300, 400, 1200) has norm 1300 and
    // gives 13.0, (-600, 0, 800) gives 10.0 and (100, 200, 200) gives 3.0. Rows 1 and 3 belong to
    // repeated positions, so their speeds must not turn up.
    const int32_t vel[5][3] = {{300, 400, 1200}, {0, 0, 100}, {-600, 0, 800}, {0, 0, 0}, {100, 200, 200}};
    // A fix is compared with the last point kept, not with all earlier ones. In the order a, a, b,
    // b, a the second and fourth drop out, and the fifth stays although position a was seen
    // before.
    const fixture::GpsFix* at[5] = {&a, &a, &b, &b, &a};
    for (int i = 0; i < 5; ++i) {
        fixture::GpsFix f = *at[i];
        f.mclk = 1000u * i;
        f.ecefVX = vel[i][0], f.ecefVY = vel[i][1], f.ecefVZ = vel[i][2];
        k.fixes.push_back(f);
    }
    ASSERT_TRUE(k.Save(d.file("run.kzw")));

    std::vector<IKzwFileParser::SPuntoConSpeed> out(1);  // appended to
    std::string error;
    ASSERT_EQ(IKzwFileParser::ReadKzwFile(d.file("run.kzw"), out, error), 1);
    ASSERT_EQ(out.size(), 4u);
    const struct {
        u32 mclk;
        double lat, lon, speed;
    } want[3] = {{0, 45.0, 9.0, 13.0}, {2000, 45.001, 9.002, 10.0}, {4000, 45.0, 9.0, 3.0}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const IKzwFileParser::SPuntoConSpeed& p = out[i + 1];
        EXPECT_EQ(p.mclk, want[i].mclk);
        EXPECT_NEAR(p.ll.lat, want[i].lat, 1e-6);
        EXPECT_NEAR(p.ll.lon, want[i].lon, 1e-6);
        EXPECT_NEAR(p.speed, want[i].speed, 1e-6);
    }

    // Cleared by hand because this overload appends: the four entries of the good read would
    // otherwise still be there at the last check.
    out.clear();
    EXPECT_EQ(IKzwFileParser::ReadKzwFile(d.file("missing.kzw"), out, error), 0);
    EXPECT_EQ(error, "Error reading file");
    EXPECT_TRUE(out.empty());
}

// ---------------------------------------------------------------------------
// GPS track file

fixture::HztPoint Point(uint32_t mclk, double east, double north, double up, double v0 = 0, double v1 = 0,
                        double v2 = 0) {
    // East, north and up are metres from the file's reference point. The velocity components
    // default to zero, so tests about positions alone can leave them out.
    fixture::HztPoint p;
    p.mclk = mclk;
    p.east = east, p.north = north, p.up = up;
    p.vel[0] = v0, p.vel[1] = v1, p.vel[2] = v2;
    return p;
}

TEST(HztFile, PointsFromTheReferenceWithTheirSpeeds) {
    ScratchDir d;
    fixture::HztFile z;
    // The speed is the norm of the three components: (3, 4, 0) gives 5, (1, 2, 2) gives 3 and (-6,
    // 0, 8) gives 10. The second record's (9, 9, 9) goes with its repeated position and must not
    // appear in the output.
    z.points = {Point(1000, 0, 0, 0, 3, 4, 0), Point(1100, 0, 0, 0, 9, 9, 9), Point(1200, 0, 100, 0, 1, 2, 2),
                Point(1300, 100, 100, 3, 0, 0, 0), Point(4295000, 0, 0, 0, -6, 0, 8)};
    ASSERT_TRUE(z.Save(d.file("run.hzt")));

    _t_s_ll_d ref;
    std::vector<IHztFileParser::SPuntoConSpeed> out;
    std::string error;
    ASSERT_EQ(IHztFileParser::ReadHztFile(d.file("run.hzt"), ref, out, error), 1);
    // Longitude follows from the X and Y of an earth-centred position alone, as atan2(Y, X), about
    // 8.82 degrees here. Latitude has no such short form, so it is only held between 44 and 45.
    EXPECT_NEAR(ref.lon, std::atan2(700000.0, 4510000.0) * 180.0 / M_PI, 1e-9);
    EXPECT_GT(ref.lat, 44.0);
    EXPECT_LT(ref.lat, 45.0);
    // The second record lies where the first does: skipped. The last lies at
    // the reference again, away from the point kept before it.
    ASSERT_EQ(out.size(), 4u);
    // Metres per degree at the reference latitude, worked out apart from the reader, turn its
    // angles back into offsets. One degree of latitude is about 111 km there, so 100 m north is
    // about 0.0009 degrees.
    const double mPerDegLat = 111132.954 - 559.822 * std::cos(2 * ref.lat * M_PI / 180.0);
    const double mPerDegLon = M_PI / 180.0 * 6378137.0 * std::cos(ref.lat * M_PI / 180.0) /
                              std::sqrt(1 - 0.00669438 * std::pow(std::sin(ref.lat * M_PI / 180.0), 2));
    const struct {
        u32 mclk;
        double east, north, up, speed;
    } want[4] = {{1000, 0, 0, 0, 5}, {1200, 0, 100, 0, 3}, {1300, 100, 100, 3, 0}, {4295000, 0, 0, 0, 10}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const IHztFileParser::SPuntoConSpeed& p = out[i];
        EXPECT_EQ(p.mclk, want[i].mclk);
        // Exact comparison works because the offsets are small whole numbers and the speeds are
        // roots of perfect squares. Only the angles below, which pass through trigonometry, need
        // the 5 cm margin.
        EXPECT_EQ(p.enu.east, want[i].east);
        EXPECT_EQ(p.enu.north, want[i].north);
        EXPECT_EQ(p.enu.up, want[i].up);
        EXPECT_EQ(p.speed, want[i].speed);
        EXPECT_NEAR((p.ll.lat - ref.lat) * mPerDegLat, want[i].north, 0.05);
        EXPECT_NEAR((p.ll.lon - ref.lon) * mPerDegLon, want[i].east, 0.05);
    }

    CParserHzt hzt(d.file("run.hzt"));
    EXPECT_EQ(hzt.GetInputFileFormat(), kVqFormatoHzt);
    EXPECT_EQ(hzt.ParsaFile(), 1);
    EXPECT_EQ(hzt.GetPunti().size(), 4u);
    EXPECT_TRUE(hzt.GetGpsTraces().empty());
}

// The channel made from the points: km/h, times in full, equal speeds
// folded when the target filters duplicates.
TEST(HztFile, SpeedChannelOfTheTarget) {
    ScratchDir d;
    fixture::HztFile z;
    // The positions are a metre apart so that no record is dropped as a repeat and only the
    // channel filter can shorten the list. The norms 5, 5, 5 and 7 go into the channel with no
    // factor applied.
    z.points = {Point(1000, 0, 0, 0, 3, 4, 0), Point(2000, 1, 0, 0, 0, 5, 0), Point(3000, 2, 0, 0, 0, 0, 5),
                Point(4295000, 3, 0, 0, 0, 0, 7)};
    ASSERT_TRUE(z.Save(d.file("run.hzt")));
    struct Case {
        bool filter;
        std::vector<double> times, values;
    };
    // Times are the clock divided by 1000. The filter keeps the first and last sample of an equal
    // stretch, so of the 5s at 1.0, 2.0 and 3.0 only the one at 2.0 goes. 4295000 * 1000 is just
    // above 2^32 - 1, so the last time would come out wrong if it were scaled up by 1000 in 32
    // bits.
    const std::vector<Case> cases = {{true, {1.0, 3.0, 4295.0}, {5, 5, 7}},
                                     {false, {1.0, 2.0, 3.0, 4295.0}, {5, 5, 5, 7}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        TargetParser target(d.file("run.mvq"));
        target.SetFilterChannels(c.filter);
        ASSERT_TRUE(CParserHzt::AggiungiCanaleVelocita(d.file("run.hzt"), target, 7));
        ASSERT_EQ(target.GetCanali().size(), 1u);
        CParsedChannel* ch = dynamic_cast<CParsedChannel*>(target.GetCanali().front());
        ASSERT_NE(ch, nullptr);
        EXPECT_EQ(ch->GetName(), "GPS Speed - HZT");
        EXPECT_EQ(ch->GetStrUnits(), "km/h");
        EXPECT_EQ(ch->GetID(), 7);
        ASSERT_EQ(ch->GetNumValori(), c.times.size());
        std::vector<double> t(c.times.size()), v(c.times.size());
        ASSERT_EQ(ch->GetValori_dd_non_alloc(t.data(), v.data(), static_cast<s32>(t.size())), t.size());
        EXPECT_EQ(t, c.times);
        EXPECT_EQ(v, c.values);
        EXPECT_TRUE(target.GetGpsTraces().empty());
    }
}

// The header, the count, the records and the duplicate test as they bound
// the points: the parser's result, the points and whether a channel comes.
TEST(HztFile, HeaderCountAndRecordsBoundThePoints) {
    // result and points are separate because a refused file may still leave points: two good
    // records give result 0 with 2 points. The channel follows the result and not the points.
    struct Case {
        const char* what;
        std::function<void(fixture::HztFile&)> edit;
        std::function<void(Bytes&)> damage;
        int result;
        size_t points;
    };
    const auto none = [](fixture::HztFile&) {};
    const auto intact = [](Bytes&) {};
    // Result 1 needs at least three points, counted after repeats are dropped: three records at
    // one position leave 1 point and fail. The head takes 96 bytes and a record 144, so 96 + 30 *
    // 144 + 100 = 4516 leaves 30 whole records. wrongTagAt counts from 0: 20 keeps records 0 to
    // 19.
    const std::vector<Case> cases = {
        {"fifty records", none, intact, 1, 50},
        {"three records at one position",
         [](fixture::HztFile& z) {
             z.points = {Point(0, 5, 6, 0, 1), Point(100, 5, 6, 0, 2), Point(200, 5, 6, 0, 3)};
         },
         intact, 0, 1},
        {"three records a metre apart",
         [](fixture::HztFile& z) {
             z.points = {Point(0, 0, 0, 0), Point(100, 0, 1, 0), Point(200, 0, 2, 0)};
         },
         intact, 1, 3},
        {"100 announced, 50 present", [](fixture::HztFile& z) { z.announced = 100; }, intact, 1, 50},
        {"2^32 - 1 announced, 50 present", [](fixture::HztFile& z) { z.announced = 0xFFFFFFFFll; }, intact, 1,
         50},
        {"10 announced, 50 present", [](fixture::HztFile& z) { z.announced = 10; }, intact, 1, 10},
        {"record 20 tagged otherwise", [](fixture::HztFile& z) { z.wrongTagAt = 20; }, intact, 1, 20},
        {"record 2 tagged otherwise", [](fixture::HztFile& z) { z.wrongTagAt = 2; }, intact, 0, 2},
        {"cut inside record 31", none, [](Bytes& b) { b.resize(96 + 30 * 144 + 100); }, 1, 30},
        {"the header tagged otherwise", none, [](Bytes& b) { b[16] = 'X'; }, 0, 0},
        {"the first block tagged otherwise", none, [](Bytes& b) { b[1] = 'X'; }, 0, 0},
        {"the second block tagged otherwise", none, [](Bytes& b) { b[80] = 'X'; }, 0, 0},
        {"cut inside the header", none, [](Bytes& b) { b.resize(50); }, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir d;
        fixture::HztFile z;
        for (uint32_t i = 0; i < 50; ++i) z.points.push_back(Point(100 * i, 2.0 * i, -1.0 * i, 0, 20));
        c.edit(z);
        Bytes b = z.Build();
        c.damage(b);
        ASSERT_TRUE(fixture::WriteFile(d.file("run.hzt"), b));
        AlarmGuard a;
        CParserHzt hzt(d.file("run.hzt"));
        EXPECT_EQ(hzt.ParsaFile(), c.result);
        EXPECT_EQ(hzt.GetPunti().size(), c.points);
        TargetParser target(d.file("run.mvq"));
        // The static function reads the file by itself, independent of hzt above, and on refusal
        // must leave the target without a channel.
        EXPECT_EQ(CParserHzt::AggiungiCanaleVelocita(d.file("run.hzt"), target, 0), c.result == 1);
        EXPECT_EQ(target.GetCanali().size(), c.result == 1 ? 1u : 0u);
    }
}

TEST(HztFile, SolutionReaderKeepsTheLoggerTimes) {
    ScratchDir d;
    fixture::HztFile z;
    // The first two records share a position, yet both come back: this overload drops no repeats.
    // The two entries already in out are discarded, so the size is 3 and not 5.
    z.points = {Point(10, 0, 0, 0, 3), Point(20, 0, 0, 0, 3), Point(4295000, 1, 1, 1, 1)};
    ASSERT_TRUE(z.Save(d.file("run.hzt")));
    std::vector<_t_QEL_GPS_SOL_Msg> out(2);
    std::string error;
    ASSERT_EQ(IHztFileParser::ReadHztFile(d.file("run.hzt"), out, error), 1);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].mclk, 10u);
    EXPECT_EQ(out[1].mclk, 20u);
    EXPECT_EQ(out[2].mclk, 4295000u);
    EXPECT_EQ(IHztFileParser::ReadHztFile(d.file("none.hzt"), out, error), 0);
    EXPECT_EQ(error, "Error reading file");
}

// ---------------------------------------------------------------------------
// Both companions

// Something other than a regular file by the companion's name: not present,
// and read as nothing at once.
TEST(GpsCompanion, OnlyRegularFilesArePresentAndEveryOtherKindAnswersAtOnce) {
    for (const NonRegularKind& k : NonRegularKinds()) {
        SCOPED_TRACE(k.what);
        ScratchDir d;
        const std::string run = d.file("run.mvq");
        ASSERT_EQ(k.make(d.file("run.kzw")), 0);
        ASSERT_EQ(k.make(d.file("run.hzt")), 0);
        AlarmGuard a;
        EXPECT_EQ(IFileCompagnoGPS::Trova(run, "kzw"), "");
        EXPECT_EQ(IFileCompagnoGPS::Trova(run, "hzt"), "");
        TargetParser target(run);
        // The parsers are handed the path directly, past Trova(), so the readers themselves have
        // to turn down what is not a regular file.
        EXPECT_EQ(CParserKzw(d.file("run.kzw")).ParsaFile(IGestInfoWIP::GetReferenceOfDummyGWIP(), &target),
                  0);
        EXPECT_TRUE(target.GetGpsTraces().empty());
        std::vector<IKzwFileParser::SPuntoConSpeed> points;
        std::string error;
        EXPECT_EQ(IKzwFileParser::ReadKzwFile(d.file("run.kzw"), points, error), 0);
        EXPECT_EQ(CParserHzt(d.file("run.hzt")).ParsaFile(), 0);
        EXPECT_FALSE(CParserHzt::AggiungiCanaleVelocita(d.file("run.hzt"), target, 0));
        EXPECT_TRUE(target.GetCanali().empty());
    }
}

// The companion's name: the extension as given, then in upper case beside a
// run file named in upper case.
TEST(GpsCompanion, NamesPairInLowerCaseAndBesideAnUpperCaseRunFileInUpperCase) {
    struct Case {
        const char* run;
        const char* ext;
        std::vector<std::string> files;  // made as regular files
        std::vector<std::string> tried;
        const char* found;
    };
    // Only the last three characters of the run name decide. If all are upper-case letters, a
    // second, upper-case candidate is added; Mvq and MV1 get none, because of a lower-case letter
    // and a digit. The stem keeps its case, so run.MVQ leads to run.HZT. When both candidates
    // exist the first one wins.
    const std::vector<Case> cases = {
        {"run.mvq", "kzw", {"run.kzw"}, {"run.kzw"}, "run.kzw"},
        {"run.mvq", "kzw", {"run.KZW"}, {"run.kzw"}, ""},
        {"RUN.MVQ", "kzw", {"RUN.KZW"}, {"RUN.kzw", "RUN.KZW"}, "RUN.KZW"},
        {"RUN.MVQ", "hzt", {"RUN.HZT", "RUN.KZW"}, {"RUN.hzt", "RUN.HZT"}, "RUN.HZT"},
        {"RUN.MVQ", "kzw", {"RUN.kzw", "RUN.KZW"}, {"RUN.kzw", "RUN.KZW"}, "RUN.kzw"},
        {"RUN.MVQ", "kzw", {}, {"RUN.kzw", "RUN.KZW"}, ""},
        {"run.MVQ", "hzt", {"run.HZT"}, {"run.hzt", "run.HZT"}, "run.HZT"},
        {"RUN.Mvq", "kzw", {"RUN.KZW"}, {"RUN.kzw"}, ""},
        {"RUN.MV1", "kzw", {"RUN.KZW"}, {"RUN.kzw"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.run) + " " + c.ext);
        ScratchDir d;
        for (const std::string& f : c.files) WriteFile(d.file(f), "x");
        std::vector<std::string> tried;
        for (const std::string& t : c.tried) tried.push_back(d.file(t));
        EXPECT_EQ(IFileCompagnoGPS::PercorsiDaProvare(d.file(c.run), c.ext), tried);
        EXPECT_EQ(IFileCompagnoGPS::Trova(d.file(c.run), c.ext), *c.found ? d.file(c.found) : "");
    }
    // Two characters are too few to hold an extension, so there is nothing to try. Three are
    // enough and are replaced whole, with no dot needed.
    EXPECT_TRUE(IFileCompagnoGPS::PercorsiDaProvare("ab", "kzw").empty());
    EXPECT_EQ(IFileCompagnoGPS::PercorsiDaProvare("MVQ", "kzw"), (std::vector<std::string>{"kzw", "KZW"}));

    // A lower-case name that is no regular file counts as missing.
    ScratchDir d;
    // A FIFO has a directory entry but is not a regular file, so a mere test for existence would
    // stop at RUN.kzw and never reach RUN.KZW.
    ASSERT_EQ(mkfifo(d.file("RUN.kzw").c_str(), 0600), 0);
    WriteFile(d.file("RUN.KZW"), "x");
    EXPECT_EQ(IFileCompagnoGPS::Trova(d.file("RUN.MVQ"), "kzw"), d.file("RUN.KZW"));
}

// An upper-case pair read through the name found.
TEST(GpsCompanion, UpperCaseCompanionIsRead) {
    ScratchDir d;
    fixture::KzwFile k;
    k.fixes = Fixes(4);
    ASSERT_TRUE(k.Save(d.file("RUN.KZW")));
    TargetParser target(d.file("RUN.MVQ"));
    const std::string found = IFileCompagnoGPS::Trova(d.file("RUN.MVQ"), "kzw");
    ASSERT_EQ(found, d.file("RUN.KZW"));
    EXPECT_EQ(CParserKzw(found).ParsaFile(IGestInfoWIP::GetReferenceOfDummyGWIP(), &target), 1);
    ASSERT_NE(Trace(target), nullptr);
    EXPECT_EQ(Trace(target)->size(), 4u);
}

}  // namespace
