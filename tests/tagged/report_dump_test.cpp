// Debug tag dumps, and the outputs' safety: no output without options, no
// write through a link or over the data file and its sample stores.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "report_support.h"

using namespace fixture;

namespace {

ChannelDef Channel5() {
    ChannelDef c;
    c.number = 5;
    c.fid = Fid(15);
    c.name = "RPM";
    c.intervalUs = 10000;
    return c;
}

// Three "XYZ" tags, one "AB", a GPS tag, identity, date and one channel.
struct DumpSession {
    Session s;
    Bytes xyz1{1, 2, 3}, xyz2{'<', 'h', 0, 0xFF}, xyz3{9}, ab{'a', 'b', 'c', 'd', 'e'};
    DumpSession() {
        Identity id;
        id.loggerCode = 4;
        id.loggerId = 77;
        s.Source({id});
        s.Date(5, 6, 2022).Time(7, 8, 9);
        s.Tag("XYZ", xyz1);
        Config cfg;
        cfg.Channel(Channel5());
        s.Configuration(cfg);
        s.S(5, 1000, Le16(10)).S(5, 1010, Le16(20));
        s.Tag("AB", ab).Tag("XYZ", xyz2);
        s.Gps(GpsFix::At(1000, 45.0, 9.0, 100.0));
        s.S(5, 1020, Le16(30));
        s.Tag("XYZ", xyz3);
    }
};

std::string LogLine(const std::string& tag, const std::string& file) {
    return "ERROR: Can't open output stream for tag " + tag + " into file " + file;
}

TEST(ReportDumps, SeveralTagsEachIntoItsFile) {
    const DumpSession d;
    report::Run r = report::ParseWith(d.s, {"qel-dbg-info0+XYZ;.xyz.bin", "qel-dbg-info0+AB;.ab",
                                            "qel-dbg-info0+QQ;.qq", "qel-dbg-info0+GPS;.gps"});
    ASSERT_EQ(r.result, 1);
    EXPECT_EQ(report::ReadAll(r.file("run.jvq.xyz.bin")), report::AsText(Cat({d.xyz1, d.xyz2, d.xyz3})));
    EXPECT_EQ(report::ReadAll(r.file("run.jvq.ab")), report::AsText(d.ab));
    r.parser.reset();
    // A name that never occurs and a vocabulary tag give no file; no switch
    // gives no report.
    EXPECT_EQ(report::List(r.dir->path()),
              (std::set<std::string>{"run.jvq", "run.jvq.xyz.bin", "run.jvq.ab"}));
}

TEST(ReportDumps, NoOutputWithoutOptions) {
    const DumpSession d;
    const std::vector<std::string> none;
    // Malformed: '+' at 12, no ';', ';' past index 18, another prefix.
    const std::vector<std::string> others = {"stats-when-samples=1",   "stat-lap=0",
                                             "qel-dbg-info+XYZ;.x",    "qel-dbg-info0+XYZ.x",
                                             "qel-dbg-info0+XYZAB;.x", "qel-dbg-inf00+XYZ;.x"};
    for (const std::vector<std::string>* o :
         {static_cast<const std::vector<std::string>*>(nullptr), &none, &others}) {
        report::Run r = report::ParseWith(d.s, o, [](report::Run&) {});
        ASSERT_EQ(r.result, 1);
        r.parser.reset();
        EXPECT_EQ(report::List(r.dir->path()), (std::set<std::string>{"run.jvq"}));
    }
}

TEST(ReportDumps, ReplacesEarlierContent) {
    const DumpSession d;
    const std::vector<std::string> options = {"qel-dbg-info0+AB;.ab"};
    report::Run r = report::ParseWith(d.s, &options, [](report::Run& run) {
        ASSERT_TRUE(WriteFile(run.file("run.jvq.ab"), Bytes(100, 'z')));
    });
    EXPECT_EQ(report::ReadAll(r.file("run.jvq.ab")), report::AsText(d.ab));
}

// An empty suffix would name the data file itself: the option is ignored.
TEST(ReportDumps, EmptySuffixIsIgnored) {
    const DumpSession d;
    LogCapture log;
    report::Run r = report::ParseWith(d.s, {"qel-dbg-info0+XYZ;"});
    ASSERT_EQ(r.result, 1);
    EXPECT_EQ(report::ReadAll(r.path), report::AsText(d.s.bytes()));
    EXPECT_EQ(log.Count(LogLine("XYZ", r.path)), 0);
    r.parser.reset();
    EXPECT_EQ(report::List(r.dir->path()), (std::set<std::string>{"run.jvq"}));
}

// Once empty-suffix options are dropped by the factory, a later option for
// the same tag is the first one that counts.
TEST(ReportDumps, EmptySuffixLeavesTheTagToALaterOption) {
    const DumpSession d;
    report::Run r = report::ParseWith(d.s, {"qel-dbg-info0+AB;", "qel-dbg-info0+AB;.ab"});
    EXPECT_EQ(report::ReadAll(r.file("run.jvq.ab")), report::AsText(d.ab));
}

// Files a dump may not replace: each is left as it was and the dump is
// logged like an open failure; the other dumps are still written.
TEST(ReportDumps, NeverOverTheDataFileItsStoresOrThroughALink) {
    struct Case {
        const char* what;
        const char* suffix;
        void (*prepare)(report::Run&);
    };
    const std::vector<Case> cases = {
        {"a symbolic link to another file", ".lnk",
         [](report::Run& r) {
             ASSERT_TRUE(WriteFile(r.file("victim"), Bytes{'v'}));
             ASSERT_EQ(symlink(r.file("victim").c_str(), r.file("run.jvq.lnk").c_str()), 0);
         }},
        {"a symbolic link to the data file", ".lnk",
         [](report::Run& r) { ASSERT_EQ(symlink(r.path.c_str(), r.file("run.jvq.lnk").c_str()), 0); }},
        {"a hard link to the data file", ".hl",
         [](report::Run& r) { ASSERT_EQ(link(r.path.c_str(), r.file("run.jvq.hl").c_str()), 0); }},
    };
    const DumpSession d;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        const std::vector<std::string> options = {std::string("qel-dbg-info0+XYZ;") + c.suffix,
                                                  "qel-dbg-info0+AB;.ab"};
        report::Run r = report::ParseWith(d.s, &options, c.prepare);
        ASSERT_EQ(r.result, 1);
        const std::string name = r.path + c.suffix;
        EXPECT_EQ(log.Count(LogLine("XYZ", name)), 1);
        EXPECT_EQ(report::ReadAll(r.path), report::AsText(d.s.bytes()));
        EXPECT_EQ(report::ReadAll(r.file("run.jvq.ab")), report::AsText(d.ab));
        if (report::Exists(r.file("victim"))) {
            EXPECT_EQ(report::ReadAll(r.file("victim")), "v");
        }
        // The channel's samples are intact.
        auto& chans = r.parser->GetCanali();
        ASSERT_EQ(chans.size(), 1u);
        double t[3], v[3];
        ASSERT_EQ(chans.front()->GetValori_dd_non_alloc(t, v, 3), 3u);
        EXPECT_EQ(v[0], 10.0);
        EXPECT_EQ(v[2], 30.0);
    }
}

TEST(ReportDumps, ReportIsNotWrittenThroughALink) {
    const DumpSession d;
    LogCapture log;
    const std::vector<std::string> options = {"stat-lap=1"};
    report::Run r = report::ParseWith(d.s, &options, [](report::Run& run) {
        ASSERT_TRUE(WriteFile(run.file("victim"), Bytes{'v'}));
        ASSERT_EQ(symlink(run.file("victim").c_str(), run.file("run.jvq.Device 4.77.log").c_str()), 0);
    });
    ASSERT_EQ(r.result, 1);
    EXPECT_EQ(report::ReadAll(r.file("victim")), "v");
    struct stat st;
    ASSERT_EQ(lstat(r.file("run.jvq.Device 4.77.log").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    // Skipped silently.
    for (const auto& l : log.lines())
        EXPECT_EQ(l.second.find("output stream"), std::string::npos) << l.second;
}

// A scan that fails writes neither the report nor the dumps.
TEST(ReportDumps, FailedScanWritesNothing) {
    const DumpSession d;
    report::RefusingSink sink;
    const std::vector<std::string> options = {"stat-lap=1", "stat-misure=1", "qel-dbg-info0+XYZ;.xyz"};
    report::Run r = report::ParseWith(
        d.s, &options, [](report::Run&) {}, sink);
    EXPECT_EQ(r.result, 0);
    r.parser.reset();
    EXPECT_EQ(report::List(r.dir->path()), (std::set<std::string>{"run.jvq"}));
}

}  // namespace
