// Regression tests of faults the fuzz targets found (their inputs are kept
// under tests/fuzz/corpus/).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include <string>
#include <vector>

#include "Telvano.h"
#include "UnitProfile.h"
#include "api_walk.h"
#include "damage_runner.h"
#include "in_child.h"
#include "robust_sessions.h"
#include "session_writer.h"

using namespace fixture;

namespace {

class Folder {
  public:
    Folder() {
        char tmpl[] = "/tmp/telvano-finding-XXXXXX";
        if (mkdtemp(tmpl) != nullptr) m_path = tmpl;
    }
    ~Folder() {
        for (const std::string& n : ListFolder(m_path)) unlink((m_path + "/" + n).c_str());
        rmdir(m_path.c_str());
    }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

  private:
    std::string m_path;
};

GpsFix Fix(uint32_t ms, uint32_t itowOffset, bool good) {
    GpsFix f = GpsFix::At(ms, 45.6 + ms * 1e-8, 9.28, 120.0, 10.0, 0.0, 0.0);
    f.iTOW = 100000000u + itowOffset;
    if (!good) {
        f.gpsFix = 0;
        f.week = 0;
    }
    return f;
}

}  // namespace

// The raw GPS lap functions: the count of a lap and the copy of that lap agree
// even when the good solutions of a trace do not come in ascending logger time
// (a trace keeps arrival order; a bad fix between two good ones hides the step
// back from the restart rule, and after 30 records nothing restarts).
TEST(Findings, RawGpsLapCountAndCopyAgreeWhenFixesStepBack) {
    struct Case {
        const char* name;
        std::vector<std::pair<uint32_t, bool>> fixes;  // logger time ms, good
    };
    std::vector<Case> cases = {
        {"good, bad, good stepping back", {{1500, true}, {1000, false}, {1000, true}}},
        {"a step back after 35 ascending fixes", {}},
    };
    for (uint32_t i = 0; i < 35; ++i) cases[1].fixes.push_back({1000 + i * 100, true});
    cases[1].fixes.push_back({1200, true});

    for (const Case& c : cases) {
        Session s;
        s.Configuration(Config().Channel(MakeChannel(1, "RPM", kFmtU16, 2, 100000)));
        // Laps [1000, 1500) and [1500, 5000) ms of logger time.
        s.S(1, 1000, Le16(1));
        uint32_t k = 0;
        for (const auto& f : c.fixes) s.Gps(Fix(f.first, f.first + k++, f.second));
        s.S(1, 5000, Le16(2));
        s.Lap(MakeLap(1, 1, 500, 1500)).Lap(MakeLap(1, 2, 3500, 5000));
        Folder dir;
        const std::string path = dir.File("session.jvq");
        ASSERT_TRUE(s.Save(path));
        const std::string mismatches = InChild([&]() {
            std::string out;
            const int h = open_file(path.c_str());
            if (h <= 0 || get_GPS_raw_channels_count(h) != 9 || get_laps_count(h) <= 0)
                return std::string("no data");
            for (int l = 0; l < get_laps_count(h); ++l) {
                const int n = get_lap_GPS_raw_channel_samples_count(h, l, 0);
                std::vector<double> t(static_cast<size_t>(n > 0 ? n : 0) + 1), v(t);
                for (int ch = 0; ch < 9; ++ch) {
                    const int got = get_lap_GPS_raw_channel_samples(h, l, ch, t.data(), v.data(), n);
                    if (got != n)
                        out += "lap " + std::to_string(l) + " raw channel " + std::to_string(ch) +
                               ": count " + std::to_string(n) + ", copy " + std::to_string(got) + "\n";
                }
            }
            if (close_file_i(h) != h) out += "close failed\n";
            return out;
        });
        EXPECT_EQ(mismatches, "") << c.name;
    }
}

// A unit profile whose declared encoding does not match its bytes: libxml2's
// own messages ("encoding error", "I/O error") must not reach the host's
// standard error; the library's diagnostics go to the system log.
TEST(Findings, AProfileInAForeignEncodingWritesNothingToStandardError) {
    char tmpl[] = "/tmp/telvano-finding-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string root = tmpl;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        if (chdir(root.c_str()) != 0 || mkdir("user", 0700) != 0 || mkdir("user/profiles", 0700) != 0)
            _exit(2);
        const std::string doc =
            "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><UserUnitsOfMeasure Val=\"\x81\xff\"/>";
        if (!WriteFile("user/profiles/units.xml", Bytes(doc.begin(), doc.end()))) _exit(2);
        dup2(fds[1], STDERR_FILENO);
        CUnitProfile& p = static_cast<CUnitProfile&>(IUnitProfile::GetReference());
        // Only meaningful when this process had not made the profile yet.
        if (p.GetPath().compare(0, root.size(), root) != 0) _exit(3);
        std::string unit;
        unsigned char dec = 0;
        p.ReadFIDUnitAndDecimals(16u, unit, dec);
        _exit(0);
    }
    close(fds[1]);
    std::string err;
    char buf[512];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) err.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    for (const std::string& sub : {std::string("/user/profiles"), std::string("/user")}) {
        const std::string dir = root + sub;
        for (const std::string& f : ListFolder(dir)) unlink((dir + "/" + f).c_str());
        rmdir(dir.c_str());
    }
    rmdir(root.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "the unit profile existed before this test";
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(err, "");
}

// A GPS fix a day or more after the start of the session: the derived GPS
// channels cover the time on their 10 ms grid up to 48 hours, which is
// allowed whatever the file's size (the walk does not copy such counts);
// past 48 hours only the raw GPS channels are served.
TEST(Findings, AGpsFixLongAfterTheStartMakesALongOrNoGrid) {
    struct Case {
        const char* what;
        uint32_t lastSampleMs;  // the fix follows it by 85 ms
        bool derived;
    };
    const std::vector<Case> cases = {
        {"23.3 hours", 83901000u, true},
        {"49 hours", 176401000u, false},
    };
    for (const Case& c : cases) {
        Session s;
        s.Configuration(Config().Channel(MakeChannel(1, "RPM", kFmtU16, 2, 100000)));
        // Samples 50 s apart (within the clock window) carry the logger time
        // there.
        uint32_t last = 0;
        for (uint32_t t = 1000; t <= c.lastSampleMs; t += 50000) {
            s.S(1, t, Le16(static_cast<uint16_t>(t / 1000)));
            last = t;
        }
        s.Gps(GpsFix::At(last + 85, 45.6, 9.28, 120.0, 10.0, 0.0, 0.0));
        Folder dir;
        const std::string path = dir.File("session.jvq");
        ASSERT_TRUE(s.Save(path));
        const std::string out = InChild([&]() {
            const int h = open_file(path.c_str());
            if (h <= 0) return std::string("open_file gives ") + std::to_string(h);
            ApiWalkLimits lim;
            ApiWalkResult r = WalkHandle(h, lim);
            std::string text;
            if (c.derived) {
                const long long n = get_GPS_channel_samples_count(h, 0);
                if (r.gpsChannels <= 0) text += "no derived GPS channels\n";
                if (n <= lim.maxSamples || n > lim.maxGpsSamples)
                    text += "grid of " + std::to_string(n) + " points, not the long case\n";
            } else if (r.gpsChannels != -3 || r.rawChannels != 9) {
                text += "derived " + std::to_string(r.gpsChannels) + ", raw " +
                        std::to_string(r.rawChannels) + "\n";
            }
            CloseAndCheck(h, r);
            for (const std::string& v : r.violations) text += v + "\n";
            return text;
        });
        EXPECT_EQ(out, "") << c.what;
    }
}
