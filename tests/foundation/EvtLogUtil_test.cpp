/*
 * Checks how CEvtLogUtils::InizializzaNomeFile builds a log path and prunes old logs. CAmbiente
 * copies the running program into a scratch folder, and Esegui starts that copy with environment
 * variables that tell it what to ask for. In the copy, the constructor of a static object makes
 * the calls, writes the resulting paths to a report file and exits; the parent waits for it and
 * reads the report. A test must check Pronto first and prepare the log folder before it calls
 * Esegui.
 */
#include "EvtLogUtil.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

// Has to be declared by hand, as POSIX does not require a header to do it.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// The log folder lies beside the executable, so the tests run a copy of this
// program placed in a scratch folder. With the variables set, the copy asks
// for log file names, writes them to the report file and exits before any test
// runs.
struct SFiglioEvtLog {
    // Runs during static initialisation, before main. In a normal run the first variable is not
    // set and the constructor returns at once.
    SFiglioEvtLog() {
        const char* out = std::getenv("QEL_TEST_EVTLOG_OUT");
        if (out == nullptr) return;
        const char* nome = std::getenv("QEL_TEST_EVTLOG_NAME");
        const char* tenere = std::getenv("QEL_TEST_EVTLOG_KEEP");
        const std::string n = nome != nullptr ? nome : "";
        const int k = tenere != nullptr ? std::atoi(tenere) : 0;
        FILE* f = std::fopen(out, "w");
        // Any exit code other than 0 makes Esegui return an empty report.
        if (f == nullptr) std::_Exit(3);
        if (std::getenv("QEL_TEST_EVTLOG_TWICE") != nullptr) {
            // Two calls within one second.
            for (int tentativo = 0; tentativo < 10; ++tentativo) {
                // The pair counts only if the clock shows the same second before and after both
                // calls; otherwise it is tried again. After ten misses the report stays empty and
                // the caller's size check fails.
                const time_t t0 = time(nullptr);
                char* a = nullptr;
                char* b = nullptr;
                CEvtLogUtils::InizializzaNomeFile(n, a, k);
                CEvtLogUtils::InizializzaNomeFile(n, b, k);
                const bool stessoSecondo = time(nullptr) == t0;
                if (stessoSecondo) std::fprintf(f, "%s\n%s\n", a, b);
                // The name comes back as an array that the caller has to release with delete[].
                delete[] a;
                delete[] b;
                if (stessoSecondo) break;
            }
        } else {
            char* p = nullptr;
            CEvtLogUtils::InizializzaNomeFile(n, p, k);
            std::fprintf(f, "%s\n", p);
            delete[] p;
        }
        // _Exit does not flush stdio buffers, so without this close the report could be lost.
        std::fclose(f);
        std::_Exit(0);
    }
} g_figlioEvtLog;

// A scratch folder holding a copy of this program as "app/host".
class CAmbiente {
  public:
    CAmbiente() {
        char modello[] = "/tmp/qel_evtlog_XXXXXX";
        // mkdtemp writes the final name over the X characters, so the template must be a writable
        // array, and its content is copied before the array goes out of scope.
        const char* p = mkdtemp(modello);
        if (p == nullptr) return;
        m_radice = p;
        std::error_code ec;
        fs::create_directories(m_radice + "/app", ec);
        // On Linux this link leads to the running program. A real copy is needed, since the log
        // folder is found from where the executable lies.
        if (fs::copy_file(fs::read_symlink("/proc/self/exe"), Exe(), ec)) m_pronto = true;
    }
    ~CAmbiente() {
        std::error_code ec;
        // The root is empty when mkdtemp failed, and then there is nothing to remove. The error
        // code overload keeps a failed removal from throwing out of the destructor.
        if (!m_radice.empty()) fs::remove_all(m_radice, ec);
    }
    bool Pronto() const { return m_pronto; }
    std::string Exe() const { return m_radice + "/app/host"; }
    // Ends with a slash, so that callers can append a file name directly and compare it with the
    // folder part of a reported path.
    std::string Logs() const { return m_radice + "/app/logs/"; }
    std::string Report() const { return m_radice + "/report.txt"; }

    // Runs the copy; returns the lines of its report, empty when it failed.
    std::vector<std::string> Esegui(const std::string& nome, int tenere, bool dueVolte = false) const {
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
        env.push_back("QEL_TEST_EVTLOG_OUT=" + Report());
        env.push_back("QEL_TEST_EVTLOG_NAME=" + nome);
        env.push_back("QEL_TEST_EVTLOG_KEEP=" + std::to_string(tenere));
        if (dueVolte) env.push_back("QEL_TEST_EVTLOG_TWICE=1");
        std::vector<char*> envp;
        // The pointers are taken only once env is complete, because a later push_back could move
        // the strings and leave them dangling.
        for (std::string& s : env) envp.push_back(&s[0]);
        envp.push_back(nullptr);
        std::string arg0 = Exe();
        char* argv[] = {&arg0[0], nullptr};
        std::vector<std::string> righe;
        pid_t pid = 0;
        // posix_spawn returns an error number, not -1, so any value other than 0 is a failure.
        if (posix_spawn(&pid, arg0.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return righe;
        int stato = 0;
        // A copy that was ended by a signal or gave an error code yields no lines, so a report
        // left by an earlier run is not taken for its result.
        if (waitpid(pid, &stato, 0) != pid || !WIFEXITED(stato) || WEXITSTATUS(stato) != 0) return righe;
        std::ifstream in(Report());
        for (std::string r; std::getline(in, r);) righe.push_back(r);
        return righe;
    }

  private:
    std::string m_radice;
    bool m_pronto = false;
};

void Crea(const std::string& path) {
    // The temporary stream is closed at the end of the statement, so the file is complete when the
    // function returns.
    std::ofstream(path) << "x";
}

// Every entry below the folder, as paths relative to it.
std::set<std::string> Contenuto(const std::string& cartella) {
    std::set<std::string> s;
    // Folders are listed as well as files: "sub.log" and "sub.log/inner.log" are two entries.
    for (const auto& e : fs::recursive_directory_iterator(cartella))
        s.insert(fs::relative(e.path(), cartella).string());
    return s;
}

// Uses the same layout as the stamp in the file names. Its fields have a fixed width and go from
// year to second, so comparing the texts compares the times.
std::string StampLocale() {
    const time_t t = time(nullptr);
    tm l{};
    localtime_r(&t, &l);
    char buf[32];
    strftime(buf, sizeof buf, "%Y%m%d_%H%M%S", &l);
    return buf;
}

}  // namespace

TEST(EvtLogUtils, CreatesTheLogFolderAndNamesANewFile) {
    CAmbiente amb;
    ASSERT_TRUE(amb.Pronto());
    // The folder must not exist yet, so that its creation can be put down to the copy.
    ASSERT_FALSE(fs::exists(amb.Logs()));
    const std::string prima = StampLocale();
    const std::vector<std::string> r = amb.Esegui("engine", 10);
    const std::string dopo = StampLocale();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_TRUE(fs::is_directory(amb.Logs()));

    std::smatch m;
    // The first group takes everything up to the last slash, the second the date and time.
    ASSERT_TRUE(std::regex_match(r[0], m, std::regex("(.*/)zu_([0-9]{8}_[0-9]{6})_engine\\.log"))) << r[0];
    EXPECT_EQ(m[1].str(), amb.Logs());
    EXPECT_GE(m[2].str(), prima);
    EXPECT_LE(m[2].str(), dopo);
    EXPECT_TRUE(fs::is_empty(amb.Logs()));  // nothing is written into the file
}

TEST(EvtLogUtils, PrunesTheOldestLogsBeyondTheNumberToKeep) {
    CAmbiente amb;
    ASSERT_TRUE(amb.Pronto());
    // Created out of order, so the folder listing order is not the age order.
    const std::vector<std::string> logs = {"zu_20030101_000000_c.log", "zu_20010101_000000_a.log",
                                           "zu_20050101_000000_e.log", "zu_20020101_000000_b.log",
                                           "zu_20040101_000000_d.log"};
    // Never touched: other extensions, hidden files, folders and their contents.
    const std::set<std::string> altri = {"notes.txt",         "x.LOG", ".hidden.log", "sub.log",
                                         "sub.log/inner.log", "old",   "old/zz.log"};
    struct SCaso {
        int tenere;
        std::set<std::string> restano;
    };
    // Keeping 5 or 8 removes nothing, as there are five logs; 0 and negative numbers remove all
    // five.
    const std::vector<SCaso> casi = {
        {3, {"zu_20030101_000000_c.log", "zu_20040101_000000_d.log", "zu_20050101_000000_e.log"}},
        {4,
         {"zu_20020101_000000_b.log", "zu_20030101_000000_c.log", "zu_20040101_000000_d.log",
          "zu_20050101_000000_e.log"}},
        {5, std::set<std::string>(logs.begin(), logs.end())},
        {8, std::set<std::string>(logs.begin(), logs.end())},
        {0, {}},
        {-2, {}},
    };
    for (const SCaso& c : casi) {
        SCOPED_TRACE(c.tenere);
        std::error_code ec;
        // The previous case has pruned the folder, so each case starts from a fresh one.
        fs::remove_all(amb.Logs(), ec);
        fs::create_directories(amb.Logs() + "sub.log", ec);
        fs::create_directories(amb.Logs() + "old", ec);
        for (const std::string& n : logs) Crea(amb.Logs() + n);
        // The two folders in the set were created above and are skipped here, so only the plain
        // files are made.
        for (const std::string& n : altri)
            if (!fs::exists(amb.Logs() + n)) Crea(amb.Logs() + n);

        // The newly named log is not counted: with 5 to keep, all five old logs stay.
        const std::vector<std::string> r = amb.Esegui("n", c.tenere);
        ASSERT_EQ(r.size(), 1u);
        std::set<std::string> atteso = altri;
        atteso.insert(c.restano.begin(), c.restano.end());
        EXPECT_EQ(Contenuto(amb.Logs()), atteso);
    }
}

TEST(EvtLogUtils, SameNameInTheSameSecondGivesTheSamePath) {
    CAmbiente amb;
    ASSERT_TRUE(amb.Pronto());
    const std::vector<std::string> r = amb.Esegui("gps", 10, true);
    ASSERT_EQ(r.size(), 2u);
    // The path depends on the folder, the name and the second alone, with nothing added to tell
    // two calls apart.
    EXPECT_EQ(r[0], r[1]);
    EXPECT_TRUE(std::regex_match(r[0], std::regex(".*/logs/zu_[0-9]{8}_[0-9]{6}_gps\\.log")));
}
