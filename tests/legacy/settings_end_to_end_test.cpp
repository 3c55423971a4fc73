// Settings files beside a host program: a copy of the test host in a scratch
// application folder opens a run file of two runs through open_file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "legacy_writer.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using fixture::MvqRun;

// Runs of 6 samples at 100 Hz: the engine climbs onto the limiter, the boost
// goes over its limit and falls; the throttle tells the runs apart.
const std::vector<uint16_t> kEngine{8500, 9100, 9200, 9150, 9300, 8900};
// With 10 ms samples and a limit of 1000 mbar, 7000 adds 6000 * 0.01 = 60 to the integral. The
// filter turns the first 0 into 0.9 * 7000 = 6300, which adds 53 more: 60, 120, 173.
const std::vector<uint16_t> kBoost{7000, 7000, 0, 0, 0, 0};

// Both runs carry the same engine and boost curves, so sums or flags carried over from the first
// would show in the second.
MvqRun DueRun() {
    MvqRun r(600);
    r.Names("Car", "Track", "Ann", "Test");
    r.header.dwIdLogger = 77;
    std::vector<uint16_t> engine = kEngine, boost = kBoost, throttle(6, 100);
    engine.insert(engine.end(), kEngine.begin(), kEngine.end());
    boost.insert(boost.end(), kBoost.begin(), kBoost.end());
    // resize keeps the six samples at 100 and fills up with 90 for the second run.
    throttle.resize(12, 90);
    // No sensor has code 0xFFFF: the values and units as written.
    r.Measure("Engine", "rpm", 0xFFFF, 5).Raw(engine);
    r.Measure("Pboost", "mbar", 0xFFFF, 5).Raw(boost);
    r.Measure("Throttle", "%", 0xFFFF, 5).Raw(throttle);
    for (uint16_t k = 1; k <= 2; ++k) {
        // 60 ms hold six samples of 10 ms, half of the file for each run.
        r.Lap(60, 1, k);
        r.Run(k);
    }
    return r;
}

// The RPM role is given to the channel named Engine. There is no output=1, so a record per run is
// expected.
const char* const kFIA =
    "{\nracer=Ann\nRPM=Engine\nPboost=Pboost\nThrottle=Throttle\nBarometricPressure=1.010\n"
    "MaxPboost=max.txt\nfiltering=qel_FIR_50\n}\n";
const char* const kMax = "3000=1\n9000=1\n";
const char* const kLimiter = "{\nid=77\nlimiter=9000\npts_number=4\nthreshold=2000\n}\n";
// 100 Hz is the rate of the samples themselves, so the table has one row for each.
const char* const kExporter = "ch=Throttle\nch=Engine\nfrq=100\n";

// A scratch folder holding the application folder with a copy of the host,
// the data folder with the run file and an empty current folder.
struct Banco {
    ScratchDir root;
    // The paths are made from root, and host and run from these, so the order of the members must
    // stay. The current folder is kept apart and empty: a file written by relative path would turn
    // up there.
    std::string app = root.file("app"), data = root.file("data"), cwd = root.file("cwd");
    std::string host = app + "/host", run = data + "/run.mvq";

    Banco() {
        for (const std::string& d : {app, data, cwd}) fs::create_directory(d);
        // The host looks for its settings in its own folder, so each bench runs its own copy.
        fs::copy_file(TELVANO_SETTINGS_HOST, host);
        EXPECT_TRUE(DueRun().Save(run));
    }
    static std::vector<std::string> Elenco(const std::string& dir) {
        std::vector<std::string> v;
        for (const auto& e : fs::directory_iterator(dir)) v.push_back(e.path().filename().string());
        // A directory iterator promises no order; sorting makes the lists comparable.
        std::sort(v.begin(), v.end());
        return v;
    }
    // The host's channels, name to values; empty when it failed.
    std::map<std::string, std::vector<double>> Apri() const {
        std::map<std::string, std::vector<double>> out;
        int fd[2];
        if (pipe(fd) != 0) return out;
        const char* argv[] = {host.c_str(), run.c_str(), nullptr};
        const pid_t pid = fork();
        if (pid == 0) {
            // After the fork the child makes only system calls and leaves through _exit, so
            // buffers and exit handlers inherited from the test process are not run twice.
            // Changing folder here leaves the test's own current folder alone. 126 means the setup
            // failed, 127 that the host did not start.
            close(fd[0]);
            if (chdir(cwd.c_str()) != 0 || dup2(fd[1], 1) < 0) _exit(126);
            execv(host.c_str(), const_cast<char* const*>(argv));
            _exit(127);
        }
        // The parent must close its writing end, or the read loop below would never see the end of
        // the output.
        close(fd[1]);
        std::string text;
        char buf[4096];
        // Reads to the end before waiting: a host that fills the pipe would block, and waiting for
        // it first would hang both.
        for (ssize_t k; (k = read(fd[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(k));
        close(fd[0]);
        int status = 0;
        if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            ADD_FAILURE() << "host failed, status " << status;
            return out;
        }
        std::istringstream in(text);
        // A channel is a line of name, tab and values parted by blanks. Lines without a tab, such
        // as messages, are skipped.
        for (std::string line; std::getline(in, line);) {
            const size_t tab = line.find('\t');
            if (tab == std::string::npos) continue;
            std::istringstream values(line.substr(tab + 1));
            std::vector<double>& v = out[line.substr(0, tab)];
            for (double x; values >> x;) v.push_back(x);
        }
        return out;
    }
};

std::vector<double> DueVolte(const std::vector<double>& v) {
    std::vector<double> out = v;
    out.insert(out.end(), v.begin(), v.end());
    return out;
}

// A failed ASSERT leaves only this function, so the caller goes on to its next channel. The
// tolerance covers floats passed through text.
void Uguali(const std::vector<double>& got, const std::vector<double>& want, const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-3) << what << " " << i;
}

const char* const kCanali[] = {"FlagFIA",  "LimitFIA",  "ValFIA",     "IntegFIA",
                               "Ctr30FIA", "Ctr100FIA", "FMI_Limiter"};

TEST(SettingsEndToEnd, ChannelsReportsAndExport) {
    for (bool crlf : {false, true}) {
        SCOPED_TRACE(crlf ? "CR LF" : "LF");
        Banco b;
        const std::pair<const char*, const char*> files[] = {
            {"FIA.txt", kFIA}, {"max.txt", kMax}, {"FMI-limiter.txt", kLimiter}, {"Exporter.txt", kExporter}};
        // The same settings are written with both kinds of line end, and the results must not
        // differ.
        for (const auto& f : files) WriteFile(b.app + "/" + f.first, crlf ? WithCrLf(f.second) : f.second);
        // One opening of the file fills the channels and writes both reports and the table.
        const std::map<std::string, std::vector<double>> cs = b.Apri();
        // Per run: the limit 1000 mbar, 10 ms of excess each sample; the
        // integral crosses 30 at once and 100 at the second sample.
        const std::map<std::string, std::vector<double>> want = {
            {"FlagFIA", {0, 1, 1, 1, 1, 1}},           {"LimitFIA", {1000, 1000, 1000, 1000, 1000, 1000}},
            {"ValFIA", {7000, 7000, 6300, 0, 0, 0}},   {"IntegFIA", {60, 120, 173, 173, 173, 173}},
            {"Ctr30FIA", {1, 1, 1, 1, 1, 1}},          {"Ctr100FIA", {0, 1, 1, 1, 1, 1}},
            {"FMI_Limiter", {0, 0, 0, 0, 0.01, 0.01}},
        };
        for (const char* c : kCanali) {
            const auto it = cs.find(c);
            ASSERT_NE(it, cs.end()) << c;
            Uguali(it->second, DueVolte(want.at(c)), c);
        }
        std::string fia, fmi;
        // Each report gathers its runs in order, while the exported table is written anew and
        // keeps only the last.
        for (int k = 1; k <= 2; ++k) {
            const std::string head = "Run " + std::to_string(k) + " of file " + b.run + "\n";
            fia += head +
                   "\tNo output requested, to see computation step values please edit file FIA.txt and add a "
                   "line with 'output=1'\n";
            fmi += head +
                   "\t0.01 seconds over limiter for logger id 77: with limiter 9000, pts_number 4 and "
                   "threshold 2000\n\n";
        }
        EXPECT_EQ(ReadFile(b.app + "/FIA_comp_output.txt"), fia);
        EXPECT_EQ(ReadFile(b.app + "/FMI-output.txt"), fmi);
        // The second run's table.
        std::string table = "Throttle, Engine, \n%, rpm, \n";
        // A throttle of 90 marks the second run; the first would show 100.
        for (uint16_t e : kEngine) table += "90, " + std::to_string(e) + ", \n";
        EXPECT_EQ(ReadFile(b.run + ".export.csv"), table);
        // The settings read as they stand, nothing else written.
        EXPECT_EQ(ReadFile(b.app + "/FMI-limiter.txt"), crlf ? WithCrLf(kLimiter) : kLimiter);
        EXPECT_EQ(Banco::Elenco(b.app),
                  (std::vector<std::string>{"Exporter.txt", "FIA.txt", "FIA_comp_output.txt",
                                            "FMI-limiter.txt", "FMI-output.txt", "host", "max.txt"}));
        EXPECT_EQ(Banco::Elenco(b.data), (std::vector<std::string>{"run.mvq", "run.mvq.export.csv"}));
        EXPECT_TRUE(Banco::Elenco(b.cwd).empty());
    }
}

// With no settings beside the host, only the three measured channels come out, and neither
// reports, tables nor default settings files are created.
TEST(SettingsEndToEnd, WithoutSettingsNoneOfThem) {
    Banco b;
    const std::map<std::string, std::vector<double>> cs = b.Apri();
    ASSERT_EQ(cs.size(), 3u);
    Uguali(cs.at("Throttle"), {100, 100, 100, 100, 100, 100, 90, 90, 90, 90, 90, 90}, "Throttle");
    for (const char* c : kCanali) EXPECT_EQ(cs.count(c), 0u) << c;
    EXPECT_EQ(Banco::Elenco(b.app), std::vector<std::string>{"host"});
    EXPECT_EQ(Banco::Elenco(b.data), std::vector<std::string>{"run.mvq"});
    EXPECT_TRUE(Banco::Elenco(b.cwd).empty());
}

}  // namespace
