// What open_file meets on a host: files that are not regular files, folders
// that cannot be written, hosts that fork or die, and the file's date.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "Telvano.h"
#include "session_writer.h"
#include "support.h"

namespace {

using fixture::ChannelDef;
using fixture::Config;
using fixture::Le16;
using fixture::Session;

const int kSamples = 50;

// One channel of kSamples samples every 100 ms, dated as given.
Session Small(int month = 3, int day = 5, int year = 2007) {
    ChannelDef c;
    c.number = 1;
    c.name = "RPM";
    c.fid = fixture::Fid(1);
    c.intervalUs = 100000;
    Session s;
    s.Configuration(Config().Channel(c));
    s.Date(month, day, year).Time(9, 4, 3);
    for (int i = 0; i < kSamples; ++i) s.S(1, 1000 + 100 * i, Le16(static_cast<uint16_t>(1000 + i)));
    return s;
}

// Times and values of the first channel of an open file, one after the other.
std::vector<double> Samples(int h) {
    const int n = get_channel_samples_count(h, 0);
    if (n <= 0) return {};
    std::vector<double> t(n), v(n);
    if (get_channel_samples(h, 0, t.data(), v.data(), n) != n) return {};
    t.insert(t.end(), v.begin(), v.end());
    return t;
}

// Sets TMPDIR for the scope.
struct TmpDirGuard {
    explicit TmpDirGuard(const std::string& dir) {
        const char* v = std::getenv("TMPDIR");
        had = v != nullptr;
        if (had) old = v;
        setenv("TMPDIR", dir.c_str(), 1);
    }
    ~TmpDirGuard() {
        if (had)
            setenv("TMPDIR", old.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    bool had = false;
    std::string old;
};

// Runs body in a child process that ends with _exit(body()); the child's
// exit status, or -1 when it did not exit.
int InChild(const std::function<int()>& body) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) _exit(body());
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace

// A FIFO, a folder or a link to a device where a session file should be:
// refused as unreadable at once (the tagged file as a file its parser
// rejects, the compressed file as one that cannot be expanded), nothing left
// beside it or in the temporary folder.
TEST(FilesRead, OnlyRegularFilesAreReadAndEveryOtherKindAnswersAtOnce) {
    struct File {
        const char* name;
        int expected;
    };
    const std::vector<File> files = {{"run.jvq", 0}, {"run.jvz", -2}};
    for (const NonRegularKind& k : NonRegularKinds()) {
        for (const File& f : files) {
            SCOPED_TRACE(std::string(k.what) + " named " + f.name);
            ScratchDir d, tmp;
            TmpDirGuard g(tmp.path());
            const std::string path = d.file(f.name);
            ASSERT_EQ(k.make(path), 0);
            const std::vector<std::string> before = d.list();
            {
                AlarmGuard a;
                EXPECT_EQ(open_file(path.c_str()), f.expected);
            }
            EXPECT_EQ(d.list(), before);
            EXPECT_TRUE(tmp.list().empty());
            EXPECT_TRUE(NamelessFilesIn(d.path()).empty());
            EXPECT_TRUE(NamelessFilesIn(tmp.path()).empty());
        }
    }
}

// Makes a folder that this process cannot write: 0 done, 1 not possible here.
typedef int (*ReadOnlyWay)(const std::string& folder);

// Without write permission; the superuser writes anywhere, so the process
// then gives up its rights.
static int WithoutWritePermission(const std::string& folder) {
    if (chmod(folder.c_str(), 0555) != 0) return 1;
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 1;
    return 0;
}

// A read-only mount of the folder in a mount namespace of the process's own.
static int ReadOnlyMount(const std::string& folder) {
    if (unshare(CLONE_NEWNS) != 0) return 1;
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 1;
    if (mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) return 1;
    if (mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) return 1;
    return 0;
}

// A compressed file in a folder that cannot be written (a read-only medium
// or share): decoded to a private copy in the temporary folder, read from
// there; nothing is left in either folder, also while it is open.
TEST(CompressedFile, InAFolderThatCannotBeWrittenOpensFromAPrivateCopy) {
    struct Case {
        const char* what;
        ReadOnlyWay way;
    };
    const std::vector<Case> cases = {
        {"a folder without write permission", &WithoutWritePermission},
        {"a read-only mount", &ReadOnlyMount},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir d, tmp;
        const std::string jvz = d.file("run.jvz");
        ASSERT_TRUE(Small().SaveCompressed(jvz));
        ASSERT_EQ(chmod(jvz.c_str(), 0644), 0);
        ASSERT_EQ(chmod(d.path().c_str(), 0755), 0);
        ASSERT_EQ(chmod(tmp.path().c_str(), 0777), 0);
        const std::string tmpPath = tmp.path();
        const int r = InChild([&] {
            if (c.way(d.path()) != 0) return 20;
            const int probe = open(d.file("probe").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            if (probe >= 0) return 11;  // the folder can still be written
            TmpDirGuard g(tmpPath);
            const int h = open_file(jvz.c_str());
            if (h <= 0) return 1;
            if (static_cast<int>(Samples(h).size()) != 2 * kSamples) return 2;
            if (d.list() != std::vector<std::string>{"run.jvz"}) return 3;
            if (!tmp.list().empty()) return 4;
            if (NamelessFilesIn(tmpPath).empty()) return 5;  // the copy and the stores are there
            if (close_file_i(h) != h) return 6;
            if (!NamelessFilesIn(tmpPath).empty()) return 7;
            return 0;
        });
        ASSERT_EQ(chmod(d.path().c_str(), 0700), 0);
        if (r == 20) {
            std::printf("[  SKIPPED ] %s: not possible here\n", c.what);
            continue;
        }
        EXPECT_EQ(r, 0);
        EXPECT_EQ(d.list(), std::vector<std::string>{"run.jvz"});
        EXPECT_TRUE(tmp.list().empty());
    }
}

// A parsed channel that notes which process destroyed it.
class WatchedChannel : public CParsedChannel {
  public:
    WatchedChannel(const std::string& base, const std::string& marks)
        : CParsedChannel("w", base, 9, false), m_marks(marks), m_name(base.substr(base.rfind('/') + 1)) {}
    ~WatchedChannel() override {
        const std::string mark = m_marks + "/closed." + std::to_string(getpid()) + "." + m_name;
        const int fd = open(mark.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0) close(fd);
    }

  private:
    std::string m_marks, m_name;
};

// A host that forks a child which calls exit(): the child's exit-time close
// leaves the parent's files alone, so the parent still reads every sample,
// and the parent's stores go at its own close.
TEST(Processes, AForkedChildThatExitsLeavesTheParentItsFiles) {
    struct Case {
        const char* what;
        const char* name;
        bool compressed, plainBeside;
    };
    const std::vector<Case> cases = {
        {"a tagged file", "run.jvq", false, false},
        {"a compressed file read from a private copy", "run.jvz", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir d, marks;
        const std::string path = d.file(c.name);
        ASSERT_TRUE(c.compressed ? Small().SaveCompressed(path) : Small().Save(path));
        if (c.plainBeside) WriteFile(d.file("run.jvq"), "the user's own file");
        const std::vector<std::string> before = d.list();
        const int h = open_file(path.c_str());
        ASSERT_GT(h, 0);
        const std::vector<double> samples = Samples(h);
        ASSERT_EQ(static_cast<int>(samples.size()), 2 * kSamples);
        const size_t nameless = NamelessFilesIn(d.path()).size();
        EXPECT_GT(nameless, 0u);

        EXPECT_EQ(InChild([] {
                      std::exit(0);
                      return 1;
                  }),
                  0);
        EXPECT_EQ(Samples(h), samples);
        EXPECT_EQ(NamelessFilesIn(d.path()).size(), nameless);
        EXPECT_EQ(close_file_i(h), h);
        EXPECT_TRUE(NamelessFilesIn(d.path()).empty());
        EXPECT_EQ(d.list(), before);
    }
}

// The exit-time close runs only in the process that opened the file: a
// child's exit destroys nothing of the parent's, its own files it closes.
TEST(Processes, TheExitTimeCloseRunsOnlyWhereTheFileWasOpened) {
    FakeFactory f;
    ScratchDir d, marks;
    const std::string marksPath = marks.path();
    const std::string parentFile = d.file("parent.jvq"), childFile = d.file("child.jvq");
    auto fill = [marksPath](TestParser& t) {
        t.AddRawChannel(new WatchedChannel(t.GetNomeFileDaImportare(), marksPath));
        return 1;
    };
    f.Register(parentFile, fill);
    f.Register(childFile, fill);
    const int h = open_file(parentFile.c_str());
    ASSERT_GT(h, 0);
    pid_t child = 0;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::fflush(nullptr);
    child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        const pid_t me = getpid();
        const bool ok = open_file(childFile.c_str()) > 0;
        if (write(fds[1], &me, sizeof me) != static_cast<ssize_t>(sizeof me)) _exit(2);
        std::exit(ok ? 0 : 3);
    }
    close(fds[1]);
    pid_t reported = 0;
    ASSERT_EQ(read(fds[0], &reported, sizeof reported), static_cast<ssize_t>(sizeof reported));
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(reported, child);
    EXPECT_EQ(marks.list(), std::vector<std::string>{"closed." + std::to_string(child) + ".child.jvq"})
        << "the child closed its own file only";
    EXPECT_EQ(close_file_i(h), h);
    EXPECT_EQ(marks.list().size(), 2u);
    EXPECT_TRUE(Exists(marksPath + "/closed." + std::to_string(getpid()) + ".parent.jvq"))
        << "the parent closed its file itself";
}

// A host killed with SIGKILL after opening a file and reading it leaves no
// sample store and no private copy, beside the file or in the temporary
// folder; a decoded file beside its compressed one stays, as always.
TEST(Processes, AHostKilledAfterOpeningAndReadingLeavesNoTemporaryFile) {
    struct Case {
        const char* what;
        const char* name;
        bool compressed, plainBeside;
        std::vector<std::string> left;
    };
    const std::vector<Case> cases = {
        {"a tagged file", "run.jvq", false, false, {"run.jvq"}},
        {"a compressed file decoded beside it", "run.jvz", true, false, {"run.jvq", "run.jvz"}},
        {"a compressed file read from a private copy", "run.jvz", true, true, {"run.jvq", "run.jvz"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir d, tmp;
        const std::string path = d.file(c.name);
        ASSERT_TRUE(c.compressed ? Small().SaveCompressed(path) : Small().Save(path));
        if (c.plainBeside) WriteFile(d.file("run.jvq"), "the user's own file");
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        std::fflush(nullptr);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            setenv("TMPDIR", tmp.path().c_str(), 1);
            const int h = open_file(path.c_str());
            const char ok = h > 0 && static_cast<int>(Samples(h).size()) == 2 * kSamples ? 'y' : 'n';
            if (write(fds[1], &ok, 1) != 1) _exit(2);
            for (;;) pause();
        }
        close(fds[1]);
        char ok = 0;
        EXPECT_EQ(read(fds[0], &ok, 1), 1);
        close(fds[0]);
        EXPECT_EQ(ok, 'y');
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(d.list(), c.left);
        EXPECT_TRUE(tmp.list().empty());
        if (c.plainBeside) {
            EXPECT_EQ(ReadFile(d.file("run.jvq")), "the user's own file");
        }
    }
}

// The date record: the file's date and time as logged; the weekday and day
// of the year are those of that date, and whether summer time applies is
// left open (-1).
TEST(FileDate, WeekdayAndDayOfTheYearAreTheFilesOwn) {
    struct Case {
        int month, day, year;
        int wday, yday;
    };
    const std::vector<Case> cases = {
        {3, 5, 2007, 1, 63},     // a Monday
        {2, 29, 2024, 4, 59},    // a Thursday in a leap year
        {12, 31, 1999, 5, 364},  // a Friday
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" + std::to_string(c.day));
        ScratchDir d;
        const std::string path = d.file("run.jvq");
        ASSERT_TRUE(Small(c.month, c.day, c.year).Save(path));
        const int h = open_file(path.c_str());
        ASSERT_GT(h, 0);
        const struct tm* t = get_date_and_time(h);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->tm_year, c.year - 1900);
        EXPECT_EQ(t->tm_mon, c.month - 1);
        EXPECT_EQ(t->tm_mday, c.day);
        EXPECT_EQ(t->tm_hour, 9);
        EXPECT_EQ(t->tm_min, 4);
        EXPECT_EQ(t->tm_sec, 3);
        EXPECT_EQ(t->tm_wday, c.wday);
        EXPECT_EQ(t->tm_yday, c.yday);
        EXPECT_EQ(t->tm_isdst, -1);
        EXPECT_EQ(close_file_i(h), h);
    }
}
