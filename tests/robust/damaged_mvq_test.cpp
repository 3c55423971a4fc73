// Damaged run files and GPS companions: each case opens, is read through
// every query and closes in a child process with a time limit, with a result
// the interface allows and nothing left in its folders. The table covers
// every version with every kind of damage; the cases with run records are
// also read through the run file model with the drag types.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "MvqRecords.h"
#include "damage_runner.h"
#include "legacy_writer.h"
#include "mvq_damage_cases.h"
#include "mvq_reader_walk.h"

using namespace fixture;

namespace {

// Drag view offsets of a run record used below.
const size_t kRunName = 64, kMaxRpm = 565, kShiftRpm = 1265, kRpm11 = 1273, kLaunchRpm = 581;

// A small version-600 run of a drag logger: two measures, three laps of two
// runs, two run records.
MvqRun Small(uint16_t version = 600) {
    // The default version 600 matters to callers that index runs[0] or ask for group offsets:
    // below 600 no run record is added here.
    MvqRun r(version);
    r.Names("Car", "Strip", "Driver", "Pass").Championship("Cup").Logger(48, 4242);
    r.header2.dwTipoLogger = 48;
    std::vector<uint16_t> a(60), b(60);
    for (size_t i = 0; i < a.size(); ++i) {
        a[i] = static_cast<uint16_t>(100 + i);
        b[i] = static_cast<uint16_t>(5000 + 7 * i);
    }
    r.Measure("RPM", "rpm", 12, 2).Raw(a);
    r.Measure("Speed", "km/h", 1, 2).Raw(b);
    r.Lap(2000, 1, 1);
    r.Lap(2000, 1, 1);
    r.Lap(2000, 1, 2);
    if (version >= 600) {
        r.Run(1);
        r.Run(2);
    }
    return r;
}

// Fixes come 200 ms apart, so the default eight cover 0 to 1400 ms, and each lies 1e-5 degrees of
// latitude, about 1.1 m, north of the one before.
KzwFile Gps(unsigned n = 8) {
    KzwFile k;
    for (unsigned i = 0; i < n; ++i)
        k.fixes.push_back(GpsFix::At(200 * i, 45.0 + 1e-5 * i, 9.0, 100.0, 0, 5, 0));
    return k;
}

HztFile Track(unsigned n = 8) {
    HztFile t;
    for (unsigned i = 0; i < n; ++i) {
        HztPoint p;
        p.mclk = 200 * i;
        p.east = i;
        p.vel[0] = 5;
        t.points.push_back(p);
    }
    return t;
}

// The fixed name run.mvq is why the companions in these tests are called run.kzw and run.hzt: they
// share its stem. inChild stays unset, so these cases are not read with the drag types, unlike
// those made by MvqCase.
DamageCase Case(const std::string& name, const Bytes& run,
                const std::vector<std::pair<std::string, Bytes>>& beside = {},
                const std::vector<std::string>& fifos = {}) {
    DamageCase c;
    c.name = name;
    c.bytes = run;
    c.fileName = "run.mvq";
    c.beside = beside;
    c.fifos = fifos;
    return c;
}

Bytes Cut(Bytes b, size_t n) {
    b.resize(std::min(n, b.size()));
    return b;
}

template <typename T>
void Put(Bytes& b, size_t at, T v) {
    if (at + sizeof v <= b.size()) std::memcpy(&b[at], &v, sizeof v);
}

TEST(DamagedMvq, TheUndamagedSetOpensWithData) {
    const CaseOutcome o = RunDamageCase(Case("base", Small().Build(), {{"run.kzw", Gps().Build()}}));
    // The streamed text is evaluated only when the assertion fails, so front() is reached only
    // when the list holds an entry. The checks on failure lists further down rely on the same.
    EXPECT_TRUE(o.problems.empty()) << o.problems.front();
    EXPECT_GT(o.openResult, 0);
    EXPECT_GE(o.channels, 2);
    EXPECT_EQ(o.laps, 3);
    EXPECT_GT(o.gpsChannels, 0);
}

TEST(DamagedMvq, CutAtEveryRecordBoundary) {
    std::vector<DamageCase> cases;
    const MvqRun r = Small();
    const Bytes b = r.Build();
    // Three fixed groups come before the records, so Small gives 3 + 2 measures + 3 laps + 2 runs
    // = 10. The loop goes on to index 10 itself, to cut around the end of the last group too.
    const size_t groups = 3 + r.measures.size() + r.laps.size() + r.runs.size() + r.extras.size();
    for (size_t g = 0; g <= groups; ++g)
        for (long d : {-1L, 0L, 1L}) {
            // Signed arithmetic, so that one byte before offset 0 gives -1 and is dropped instead
            // of wrapping to a huge length.
            const long at = static_cast<long>(r.GroupOffset(g)) + d;
            if (at >= 0) cases.push_back(Case("600 cut at " + std::to_string(at), Cut(b, at)));
        }
    cases.push_back(Case("600 cut in the samples", Cut(b, r.RawOffset() + 10)));
    cases.push_back(Case("600 cut by one", Cut(b, b.size() - 1)));
    for (uint16_t v : {100, 320, 400, 450, 500, 550, 700}) {
        const Bytes o = Small(v).Build();
        // The step spreads at most 23 cuts over a file of any size, and the + 1 keeps it from
        // being 0 below 23 bytes: 2300 bytes give a step of 101 and cuts at 0, 101 and so on up to
        // 2222.
        for (size_t at = 0; at < o.size(); at += o.size() / 23 + 1)
            cases.push_back(Case(std::to_string(v) + " cut at " + std::to_string(at), Cut(o, at)));
    }
    const std::vector<std::string> failures = RunDamageTable(cases);
    EXPECT_TRUE(failures.empty()) << failures.size() << " failures, first: " << failures.front();
}

TEST(DamagedMvq, CountsLapFieldsTextsAndDragFloats) {
    std::vector<DamageCase> cases;
    // The file has two measures and three laps, so 3 claims one measure too many but is the true
    // number of laps; the other values are empty, negative and far too large.
    for (int16_t n : {int16_t(0), int16_t(-1), int16_t(0x7FFF), int16_t(3)}) {
        MvqRun m = Small(), l = Small();
        // Keep makes Build write the count as set here; otherwise it would be derived from the
        // records again and the damage would be lost.
        m.Keep(MvqRun::kCounts).header.nMisure = n;
        l.Keep(MvqRun::kCounts).header.nGiri = n;
        cases.push_back(Case("measure count " + std::to_string(n), m.Build()));
        cases.push_back(Case("lap count " + std::to_string(n), l.Build()));
    }
    for (uint16_t n : {uint16_t(0), uint16_t(3), uint16_t(0xFFFF)}) {
        MvqRun r = Small();
        r.Keep(MvqRun::kCounts).header2.nRun = n;
        cases.push_back(Case("run count " + std::to_string(n), r.Build()));
    }
    for (uint32_t t : {0xFFFFFFFFu, 0xFFFFFF00u, 0x80000000u, 0u}) {
        MvqRun r = Small();
        r.Keep(MvqRun::kLapStarts);
        for (auto& lap : r.laps) {
            lap.rec.dwTinit = t;
            lap.rec.dwTempoGiro = t;
            // One less than the lap time, so the two fields disagree; for t = 0 it wraps to
            // 0xFFFFFFFF.
            lap.rec.dwTempoGiroVero = t - 1;
            lap.rec.wNumGiro = static_cast<uint16_t>(t >> 16);
            lap.rec.wNumRun = static_cast<uint16_t>(t);
        }
        cases.push_back(Case("lap times " + std::to_string(t), r.Build()));
    }
    {
        MvqRun r = Small();
        std::memset(&r.names, 'x', sizeof r.names);
        std::memset(&r.names2, 'y', sizeof r.names2);
        std::memset(r.logger.res0, 'z', sizeof r.logger.res0);
        uint8_t* run = reinterpret_cast<uint8_t*>(&r.runs[0]);
        // The bytes from 64 to 353 here, and from 653 to 1252 in the next line, lose every zero,
        // so a text inside them has no terminator of its own.
        std::memset(run + kRunName, 'n', 40 + 250);
        std::memset(run + 653, 'c', 600);
        cases.push_back(Case("unterminated texts", r.Build()));
    }
    // None of these values fits a 32-bit signed integer: 3e9 is past 2147483647, and NaN and the
    // infinities have no integer value. Converting one of them to such an integer is undefined in
    // C++.
    for (float f : {std::nanf(""), INFINITY, -INFINITY, 3e9f, -3e9f}) {
        MvqRun r = Small();
        uint8_t* run = reinterpret_cast<uint8_t*>(&r.runs[0]);
        // Offsets such as 565 are not multiples of 4, so the floats are copied as bytes rather
        // than stored through a float pointer.
        for (size_t at : {kMaxRpm, kShiftRpm, kRpm11, kLaunchRpm, size_t(10), size_t(607), size_t(621)})
            std::memcpy(run + at, &f, 4);
        cases.push_back(Case("drag floats " + std::to_string(f), r.Build()));
    }
    const std::vector<std::string> failures = RunDamageTable(cases);
    EXPECT_TRUE(failures.empty()) << failures.size() << " failures, first: " << failures.front();
}

TEST(DamagedMvq, CompanionsCutHostileOrNotFiles) {
    std::vector<DamageCase> cases;
    const Bytes run = Small().Build();
    const Bytes kzw = Gps().Build(), hzt = Track().Build();
    // The bound is inclusive, so a companion whose length is a multiple of 16 also appears whole,
    // as the last case.
    for (size_t at = 0; at <= kzw.size(); at += 16)
        cases.push_back(Case("kzw cut at " + std::to_string(at), run, {{"run.kzw", Cut(kzw, at)}}));
    for (size_t at = 0; at <= hzt.size(); at += 16)
        cases.push_back(Case("hzt cut at " + std::to_string(at), run, {{"run.hzt", Cut(hzt, at)}}));
    KzwFile k = Gps();
    k.announced = 0xFFFFFFFFll;
    HztFile t = Track();
    t.announced = 0xFFFFFFFFll;
    cases.push_back(Case("kzw announcing 2^32 - 1", run, {{"run.kzw", k.Build()}}));
    cases.push_back(Case("hzt announcing 2^32 - 1", run, {{"run.hzt", t.Build()}}));
    KzwFile wrong = Gps();
    wrong.wrongTagAt = 3;
    cases.push_back(Case("kzw wrong record tag", run, {{"run.kzw", wrong.Build()}}));
    // Opening a FIFO for reading blocks until a writer appears, so a reader that opens it like a
    // plain file can hang here until the time limit of the child ends it.
    cases.push_back(Case("kzw a FIFO", run, {}, {"run.kzw"}));
    cases.push_back(Case("hzt a FIFO", run, {}, {"run.hzt"}));
    cases.push_back(Case("kzw a FIFO beside a track", run, {{"run.hzt", hzt}}, {"run.kzw"}));
    cases.push_back(Case("both companions", run, {{"run.kzw", kzw}, {"run.hzt", hzt}}));
    const std::vector<std::string> failures = RunDamageTable(cases);
    EXPECT_TRUE(failures.empty()) << failures.size() << " failures, first: " << failures.front();
}

// The table, per version and kind of damage.
class DamagedMvqTable : public ::testing::TestWithParam<uint16_t> {
  protected:
    // GTEST_SKIP returns from this function only, so a test must not do anything after Run that
    // relies on the cases having been run.
    static void Run(const std::vector<DamageCase>& cases) {
        if (cases.empty()) GTEST_SKIP() << "no such damage in this version";
        const std::vector<std::string> failures = RunDamageTable(cases, Limits());
        std::string shown;
        // Lists at most 20 failures, since one cause can break a great many cases; the count
        // printed before them stays complete.
        for (size_t i = 0; i < failures.size() && i < 20; ++i) shown += "\n  " + failures[i];
        EXPECT_TRUE(failures.empty())
            << failures.size() << " failures of " << cases.size() << " cases:" << shown;
    }
    static RunLimits Limits() {
        RunLimits l;
        l.memoryLimitMb = 1024;
        return l;
    }
};

// The undamaged run of each version opens with its measures and laps, and
// its drag reads get as far as the run curves: the table's cases start from
// a file that reaches every road.
TEST_P(DamagedMvqTable, TheUndamagedRunOpensWithData) {
    const uint16_t v = GetParam();
    DamageCase c = mvq_damage::MvqCase("base", mvq_damage::Base(v).Build());
    // Replaces the hook that MvqCase installs, so it has to call ReadWithDragTypes itself before
    // it asks how far the run curves get.
    c.inChild = [](const std::string& path, const std::string& app) {
        std::vector<std::string> p = ReadWithDragTypes(path, app);
        // The oldest versions keep no run records.
        const std::string why = RunCurveShortfall(path, app);
        if (!why.empty() && why != "drag type 0: no run") p.push_back(why);
        return p;
    };
    const CaseOutcome o = RunDamageCase(c, Limits());
    EXPECT_TRUE(o.problems.empty()) << o.problems.front();
    EXPECT_GT(o.openResult, 0);
    EXPECT_GE(o.channels, 2);
    // Base adds three laps in every version, on its early return for version 500 as well.
    EXPECT_EQ(o.laps, 3);
}

TEST_P(DamagedMvqTable, CutAtRecordsPartHeadersAndImageBlocks) {
    Run(mvq_damage::Cuts(GetParam()));
}

TEST_P(DamagedMvqTable, CountsSizesAndOffsets) {
    Run(mvq_damage::Counts(GetParam()));
}

TEST_P(DamagedMvqTable, LapFieldsSplitTimesAndLaunchOffsets) {
    Run(mvq_damage::LapsAndRuns(GetParam()));
}

TEST_P(DamagedMvqTable, ChecksumsAndLengthOneOff) {
    Run(mvq_damage::Checksums(GetParam()));
}

TEST_P(DamagedMvqTable, SingleBytesFlippedInHeaders) {
    // The flag selects the records that IsHeader accepts; the next test passes false and takes the
    // remaining ones, so the two never flip the same byte of a record.
    Run(mvq_damage::Flips(GetParam(), true));
}

TEST_P(DamagedMvqTable, SingleBytesFlippedInRecordsAndImage) {
    Run(mvq_damage::Flips(GetParam(), false));
}

TEST_P(DamagedMvqTable, TextsWithoutTerminator) {
    Run(mvq_damage::Texts(GetParam()));
}

TEST_P(DamagedMvqTable, CompanionsCutWithBadTagsOrHugeCounts) {
    Run(mvq_damage::Companions(GetParam()));
}

#ifdef TELVANO_SETTINGS_HOST
TEST_P(DamagedMvqTable, ThroughAHostBesideSettingsFiles) {
    const std::vector<DamageCase> cases = mvq_damage::ThroughHost(GetParam(), TELVANO_SETTINGS_HOST);
    // The undamaged run writes the outputs, which the damaged ones may leave out.
    const CaseOutcome o = RunDamageCase(cases.front(), Limits());
    EXPECT_TRUE(o.problems.empty()) << o.problems.front();
    EXPECT_EQ(o.openResult, 1);
    std::vector<std::string> outputs = o.outputs;
    // The order in which the outputs are reported is not relied on; the expected list is in byte
    // order, where capitals come before the lower-case run.mvq.export.csv.
    std::sort(outputs.begin(), outputs.end());
    // They are written per run; the oldest versions keep none.
    const std::vector<std::string> all = {"FIA_comp_output.txt", "FMI-output.txt", "run.mvq.export.csv"};
    EXPECT_EQ(outputs, GetParam() >= 400 ? all : std::vector<std::string>());
    Run(cases);
}
#endif

INSTANTIATE_TEST_SUITE_P(Versions, DamagedMvqTable, ::testing::ValuesIn(mvq_damage::kVersions),
                         [](const ::testing::TestParamInfo<uint16_t>& i) {
                             // Test names may hold only letters, digits and underscores, so
                             // version 600 becomes v600.
                             return "v" + std::to_string(i.param);
                         });

TEST(DamagedMvq, MemoryImageStreams) {
    // These streams are all built on version 500, the one with a memory image, so they run once,
    // outside the version table and with the default limits.
    const std::vector<std::string> failures = RunDamageTable(mvq_damage::ImageStreams());
    EXPECT_TRUE(failures.empty()) << failures.size() << " failures, first: " << failures.front();
}

}  // namespace
