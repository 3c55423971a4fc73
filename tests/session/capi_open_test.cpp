// The C interface: build stamp, opening and closing, the open-file table.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "Telvano.h"
#include "TestParserHook.h"
#include "support.h"

namespace {

// A parse step that accepts the file and adds nothing to it, for tests where only the opening
// matters. A result of 1 means accepted; Results shows that 0 makes open_file answer 0.
int Ok(TestParser&) {
    return 1;
}

}  // namespace

TEST(OpenClose, BuildStamp) {
    const char* d = get_library_date();
    const char* t = get_library_time();
    EXPECT_STREQ(d, "Jan 24 2020");
    EXPECT_STREQ(t, "16:36:19");
    // The pointers are compared here, not the text: repeated calls hand out the same string.
    EXPECT_EQ(get_library_date(), d);
    EXPECT_EQ(get_library_time(), t);
}

TEST(OpenClose, SamePathSameHandle) {
    FakeFactory f;
    ScratchDir d;
    const std::string p = d.file("run.jvq");
    int parsed = 0;
    f.Register(p, [&](TestParser&) {
        ++parsed;
        return 1;
    });
    const int h = open_file(p.c_str());
    ASSERT_GT(h, 0);
    // The second open is answered from the open-file table. Both counters stay at 1: no second
    // parser is made and the file is not parsed again.
    EXPECT_EQ(open_file(p.c_str()), h);
    EXPECT_EQ(parsed, 1);
    EXPECT_EQ(f.Created(p), 1);
    // One close is enough after two opens, as opens of the same path are not counted. Closing
    // again then fails, with -1 by handle and -2 by name.
    EXPECT_EQ(close_file_i(h), h);
    EXPECT_EQ(close_file_i(h), -1);
    EXPECT_EQ(close_file_n(p.c_str()), -2);
    const int again = open_file(p.c_str());
    EXPECT_EQ(again, h + 1) << "handles are never reused";
    EXPECT_EQ(close_file_n(p.c_str()), again);
    EXPECT_EQ(close_file_i(0), -1);
    EXPECT_EQ(close_file_i(-7), -1);
}

TEST(OpenClose, Results) {
    FakeFactory f;
    ScratchDir d;
    enum Setup {
        kAccepted,
        kRejected,
        kParseThrows,
        kNotCParser,
        kFactoryThrows,
        kNoParser,
        kNoMergedView,
        kNotStored
    };
    struct Case {
        const char* what;
        Setup setup;
        int expected;  // 1 stands for "a handle"
    };
    const std::vector<Case> cases = {
        {"accepted", kAccepted, 1},
        {"rejected by its parser", kRejected, 0},
        {"parser throws while parsing", kParseThrows, 0},
        {"parser is not built on the parser state", kNotCParser, -3},
        {"factory throws", kFactoryThrows, -2},
        {"no parser for the path", kNoParser, -2},
        {"the merged view cannot be created", kNoMergedView, -4},
        {"the record cannot be stored", kNotStored, -5},
    };
    // Static, so that the lambda can count without capturing anything. The cases compare it before
    // and after an open to see whether parsing was reached.
    static int parsed = 0;
    auto counted = [](TestParser&) {
        ++parsed;
        return 1;
    };
    const std::string first = d.file("first.jvq");
    f.Register(first, Ok);
    const int h0 = open_file(first.c_str());
    ASSERT_GT(h0, 0);
    // Counts the opens made after h0. Failed ones use up a handle too, so the open number n, if it
    // succeeds, must return h0 + n.
    int attempts = 0;
    for (const Case& c : cases) {
        // Each case gets a path of its own; a shared one could be answered from the table after
        // the accepted case.
        const std::string p = d.file(std::string(c.what) + ".jvq");
        switch (c.setup) {
            case kAccepted:
                f.Register(p, Ok);
                break;
            case kRejected:
                f.Register(p, [](TestParser&) { return 0; });
                break;
            case kParseThrows:
                f.Register(p, [](TestParser&) -> int { throw std::runtime_error("bad file"); });
                break;
            case kNotCParser:
                f.RegisterNotCParser(p);
                break;
            case kFactoryThrows:
                f.RegisterThrow(p);
                break;
            // With nothing registered for the path the result is -2, the same as for a factory
            // that throws.
            case kNoParser:
                break;
            case kNoMergedView:
            case kNotStored:
                f.Register(p, counted);
                // The fault is a setting outside this test's own objects. It is cleared right
                // after the open, before any check, so that it can't reach the next case.
                TelvanoSetGuastoPerTest(c.setup == kNoMergedView ? kGuastoVista : kGuastoTabella);
                break;
        }
        const int before = parsed;
        const int r = open_file(p.c_str());
        TelvanoSetGuastoPerTest(kGuastoNessuno);
        // In both cases the parser has been created but its parse step has not run, so the view
        // and the table record are set up before any reading.
        if (c.setup == kNoMergedView || c.setup == kNotStored) {
            EXPECT_EQ(f.Created(p), 1) << c.what;
            EXPECT_EQ(parsed, before) << c.what << ": the file is not read";
        }
        ++attempts;
        if (c.expected == 1) {
            EXPECT_EQ(r, h0 + attempts) << c.what;
        } else {
            EXPECT_EQ(r, c.expected) << c.what;
            EXPECT_EQ(close_file_n(p.c_str()), -2) << c.what << ": no record stays";
        }
    }
    // A null path is refused before a handle is taken: attempts is not raised for it, yet the last
    // open below still gets h0 + 8 + 1.
    EXPECT_EQ(open_file(nullptr), -2);
    EXPECT_EQ(close_file_n(nullptr), -2);
    const std::string last = d.file("last.jvq");
    f.Register(last, Ok);
    EXPECT_EQ(open_file(last.c_str()), h0 + attempts + 1) << "every attempt used up its handle";
}

TEST(OpenClose, FormatCodeFromTheName) {
    FakeFactory f;
    ScratchDir d;
    // A folder with a known ending in its name shows that only the end of the whole path counts:
    // dir.jvq/run gets 13, not 2.
    ASSERT_EQ(mkdir(d.file("dir.jvq").c_str(), 0700), 0);
    struct Case {
        std::string path;
        int code;
    };
    // The ending is matched without regard to case and needs its dot: RUN.JVQ gets 2, but the bare
    // name jvq gets 13, like the other names without a known ending.
    const std::vector<Case> cases = {
        {d.file("run.jvq"), 2},         {d.file("RUN.JVQ"), 2},      {d.file("run.Jvz"), 3},
        {d.file("run.mvq"), 9},         {d.file("run.txt"), 13},     {d.file("run.jvq.bak"), 13},
        {d.file("dir.jvq/run.mvq"), 9}, {d.file("dir.jvq/run"), 13}, {"jvq", 13},
    };
    std::map<std::string, int> handles;
    for (const Case& c : cases) {
        f.Register(c.path, Ok);
        handles[c.path] = open_file(c.path.c_str());
        EXPECT_GT(handles[c.path], 0) << c.path;
        EXPECT_EQ(f.LastCode(c.path), c.code) << c.path;
    }
    // Upper case is another path for the already-open test.
    EXPECT_NE(handles[d.file("run.jvq")], handles[d.file("RUN.JVQ")]);
}

// No FakeFactory exists during the first opens, so they go through the real factory. The one made
// further down takes over from there.
TEST(OpenClose, RealFactory) {
    ScratchDir d;
    WriteFile(d.file("run.mvq"), "legacy");
    const std::string mvq = d.file("run.mvq");
    const int before = open_file(mvq.c_str());  // the legacy reader refuses every file here
    EXPECT_EQ(before, 0);
    struct Case {
        std::string path;
        int expected;
    };
    // The two failures differ in where they arise. A missing .jvz gets no parser and gives -2,
    // while a missing .mvq gets the legacy reader, whose refusal gives 0.
    const std::vector<Case> cases = {
        {d.file("run.txt"), -2},    {"abc", -2}, {d.file("run.jvq.bak"), -2}, {d.file("missing.jvz"), -2},
        {d.file("missing.mvq"), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(open_file(c.path.c_str()), c.expected) << c.path;
    FakeFactory f;
    const std::string ok = d.file("ok.jvq");
    f.Register(ok, Ok);
    const int h = open_file(ok.c_str());
    // The handle of the first attempt is unknown; the later ones follow it.
    const std::string ok2 = d.file("ok2.jvq");
    f.Register(ok2, Ok);
    EXPECT_EQ(open_file(ok2.c_str()), h + 1);
}

TEST(OpenClose, FilesStillOpenAtExitAreClosed) {
    ScratchDir d;
    const std::string p = d.file("run.jvq");
    // The clean-up at exit can only be seen from outside the process, so a child opens the file
    // and ends, and the parent then looks at the folder.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        FakeFactory* f = new FakeFactory();  // left alive on purpose: the process ends here
        f->Register(p, [](TestParser& t) {
            t.AddChannel("Rpm", "rpm", 10000, {{0, 1.f}, {10000, 2.f}});
            t.AddChannel("Gear", "", 10000, {{0, 1.f}});
            return 1;
        });
        // Two channels make two sample stores, checked while the file is open. Otherwise an empty
        // folder at the end would prove nothing.
        const bool ok = open_file(p.c_str()) > 0 && NamelessFilesIn(d.path()).size() == 2u;
        // std::exit runs the exit handlers and static destructors, which _exit would skip, and the
        // file is deliberately still open at this point.
        std::exit(ok ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A child killed by a signal during its clean-up fails here, apart from one that ends with
    // code 3.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child could not open its file";
    EXPECT_TRUE(d.list().empty()) << "no temporary sample store is left behind";
}

TEST(OpenClose, ClosingRemovesTheStores) {
    FakeFactory f;
    ScratchDir d;
    const std::string p = d.file("run.jvq");
    f.Register(p, [](TestParser& t) {
        t.AddChannel("Rpm", "rpm", 10000, {{0, 1.f}});
        return 1;
    });
    const int h = open_file(p.c_str());
    ASSERT_GT(h, 0);
    // The store has no entry in the folder even while in use, so the listing is empty before and
    // after the close. Only the search for nameless files shows that closing released it.
    EXPECT_EQ(NamelessFilesIn(d.path()).size(), 1u) << "the store, without a name";
    EXPECT_TRUE(d.list().empty());
    EXPECT_EQ(close_file_i(h), h);
    EXPECT_TRUE(NamelessFilesIn(d.path()).empty());
    EXPECT_TRUE(d.list().empty());
}

TEST(OpenClose, TwoHandlesOnOneFileKeepTheirOwnStores) {
    FakeFactory f;
    ScratchDir d;
    // Both strings lead to the same file, but open paths are compared as text, so the second open
    // gets its own handle and parser.
    const std::string a = d.file("run.jvq"), b = d.path() + "/./run.jvq";
    auto fill = [](TestParser& t) {
        t.AddChannel("Rpm", "rpm", 10000, {{0, 1.f}, {10000, 2.f}, {20000, 3.f}});
        return 1;
    };
    f.Register(a, fill);
    f.Register(b, fill);
    const int ha = open_file(a.c_str()), hb = open_file(b.c_str());
    ASSERT_GT(ha, 0);
    ASSERT_GT(hb, 0);
    EXPECT_NE(ha, hb);
    // The first handle is closed before the second is read, so the samples below can only come
    // from a store that belongs to hb.
    EXPECT_EQ(close_file_i(ha), ha);
    ASSERT_EQ(get_channel_samples_count(hb, 0), 3);
    double t[3], v[3];
    EXPECT_EQ(get_channel_samples(hb, 0, t, v, 3), 3);
    EXPECT_EQ(v[2], 3.0);
    EXPECT_EQ(close_file_i(hb), hb);
    EXPECT_TRUE(d.list().empty());
}

TEST(OpenClose, AHostThatChangesFolder) {
    FakeFactory f;
    ScratchDir d;
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(d.path().c_str()), 0);
    f.Register("run.jvq", [](TestParser& t) {
        t.AddChannel("Rpm", "rpm", 10000, {{0, 1.f}, {10000, 2.f}});
        return 1;
    });
    const int h = open_file("run.jvq");
    // The folder changes between opening and reading. The samples must still be found, so nothing
    // after the open may depend on the relative path.
    ASSERT_EQ(chdir("/"), 0);
    ASSERT_GT(h, 0);
    EXPECT_EQ(get_channel_samples_count(h, 0), 2);
    double t[2], v[2];
    EXPECT_EQ(get_channel_samples(h, 0, t, v, 2), 2);
    EXPECT_EQ(v[1], 2.0);
    // Closing by name works from another folder, because the name is matched as it was given to
    // open_file.
    EXPECT_EQ(close_file_n("run.jvq"), h);
    EXPECT_TRUE(d.list().empty());
    // The current folder belongs to the whole process, so it is put back for the tests that
    // follow.
    ASSERT_EQ(chdir(old), 0);
}
