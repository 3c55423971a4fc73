/*
 * Checks how a running program finds its own path, name and folder, and how dot segments are taken
 * out of backslash paths. To test other locations, the program copies itself with EseguiCopia,
 * which runs the copy with one extra environment variable; a global object in the copy sees it,
 * writes four lines to the named report and exits, and Righe reads them back.
 * IExePathName::GetReference returns one shared object, so the work-folder test puts back the
 * values it changes.
 */
#include "exe_path_name.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// In a copy of this program started by the tests below, with the variable
// set: writes what the executable-location object found, then exits before
// any test runs.
struct SFiglioExePath {
    SFiglioExePath() {
        const char* out = std::getenv("QEL_TEST_EXEPATH_OUT");
        if (out == nullptr) return;
        const IExePathName& e = IExePathName::GetReference();
        FILE* f = std::fopen(out, "w");
        // Status 3 reaches the parent through EseguiCopia, whose caller accepts only 0.
        if (f == nullptr) std::_Exit(3);
        std::fprintf(f, "%s\n%s\n%s\n%s\n", e.GetFullPathExeName().c_str(), e.GetExeName().c_str(),
                     e.GetAppDirNoSlash().c_str(), e.GetAppDirSlash().c_str());
        // The file must be closed first: _Exit does not flush stdio buffers, so the report could
        // stay empty.
        std::fclose(f);
        std::_Exit(0);
    }
} g_figlioExePath;

class CCartellaTemp {
  public:
    CCartellaTemp() {
        // mkdtemp writes the final name over the X's, so this must be a writable array. On failure
        // m_path stays empty, and the destructor then removes nothing.
        char modello[] = "/tmp/qel_exepath_XXXXXX";
        const char* p = mkdtemp(modello);
        if (p != nullptr) m_path = p;
    }
    ~CCartellaTemp() {
        std::error_code ec;
        if (!m_path.empty()) fs::remove_all(m_path, ec);
    }
    const std::string& Path() const { return m_path; }

  private:
    std::string m_path;
};

// Copies this program to `dest` and runs the copy with one more environment
// variable; returns its exit status.
int EseguiCopia(const std::string& dest, const std::string& variabile) {
    std::error_code ec;
    fs::create_directories(fs::path(dest).parent_path(), ec);
    if (!fs::copy_file(fs::read_symlink("/proc/self/exe"), dest, fs::copy_options::overwrite_existing, ec))
        return -1;
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    env.push_back(variabile);
    std::vector<char*> envp;
    // These pointers lead into the strings of env, so env must be complete by now: a later
    // push_back could move the strings.
    for (std::string& s : env) envp.push_back(&s[0]);
    envp.push_back(nullptr);
    std::string arg0 = dest;
    char* argv[] = {&arg0[0], nullptr};
    pid_t pid = 0;
    // posix_spawn returns the error number itself, with 0 for success.
    if (posix_spawn(&pid, dest.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
    int stato = 0;
    if (waitpid(pid, &stato, 0) != pid) return -1;
    // A copy ended by a signal gives -1, which no normal exit status (0 to 255) can equal.
    return WIFEXITED(stato) ? WEXITSTATUS(stato) : -1;
}

std::vector<std::string> Righe(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> v;
    // getline drops the newline, so the report's final one adds no fifth line. A file that cannot
    // be opened gives an empty vector.
    for (std::string r; std::getline(in, r);) v.push_back(r);
    return v;
}

}  // namespace

TEST(ExePathName, FindsTheRunningExecutable) {
    const std::string atteso = fs::read_symlink("/proc/self/exe").string();
    const std::string::size_type slash = atteso.rfind('/');
    ASSERT_NE(slash, std::string::npos);
    const IExePathName& e = IExePathName::GetReference();
    EXPECT_EQ(&e, &IExePathName::GetReference());
    EXPECT_EQ(e.GetFullPathExeName(), atteso);
    // For /opt/app/bin/host the last slash is at 12: the name starts at 13, and the folder has 12
    // characters, or 13 with its slash.
    EXPECT_EQ(e.GetExeName(), atteso.substr(slash + 1));
    EXPECT_EQ(e.GetAppDirNoSlash(), atteso.substr(0, slash));
    EXPECT_EQ(e.GetAppDirSlash(), atteso.substr(0, slash + 1));
    // The 8-bit forms are never filled.
    EXPECT_EQ(e.GetFullPathExeName8(), "");
    EXPECT_EQ(e.GetExeName8(), "");
    EXPECT_EQ(e.GetAppDirNoSlash8(), "");
    EXPECT_EQ(e.GetAppDirSlash8(), "");
}

TEST(ExePathName, ExecutableInALongFolder) {
    CCartellaTemp tmp;
    ASSERT_FALSE(tmp.Path().empty());
    struct SCaso {
        std::string cartella;
    };
    const std::vector<SCaso> casi = {
        {tmp.Path() + "/opt/app/bin"},
        {tmp.Path() + "/" + std::string(80, 'd') + "/with space/" + std::string(150, 'e')},
        // Longer than 1024 characters.
        {tmp.Path() + "/" + std::string(240, 'a') + "/" + std::string(240, 'b') + "/" +
         std::string(240, 'c') + "/" + std::string(240, 'd') + "/" + std::string(240, 'e')},
    };
    for (const SCaso& c : casi) {
        SCOPED_TRACE(c.cartella);
        const std::string exe = c.cartella + "/host";
        const std::string out = tmp.Path() + "/report.txt";
        // The report path is the same in each case, so the status check must come before the read:
        // a failed copy could leave the previous case's lines there.
        ASSERT_EQ(EseguiCopia(exe, "QEL_TEST_EXEPATH_OUT=" + out), 0);
        const std::vector<std::string> r = Righe(out);
        ASSERT_EQ(r.size(), 4u);
        EXPECT_EQ(r[0], exe);
        EXPECT_EQ(r[1], "host");
        EXPECT_EQ(r[2], c.cartella);
        EXPECT_EQ(r[3], c.cartella + "/");
    }
}

TEST(ExePathName, WorkFolderIsEmptyUntilSet) {
    IExePathName& e = IExePathName::GetReference();
    const std::string prima = e.GetWorkDirSlash();
    const std::string prima8 = e.GetWorkDirSlash8();
    EXPECT_EQ(prima, "");
    EXPECT_EQ(prima8, "");
    e.SetWorkDirSlash("/srv/work/");
    e.SetWorkDirSlash8("/srv/work8/");
    EXPECT_EQ(e.GetWorkDirSlash(), "/srv/work/");
    EXPECT_EQ(e.GetWorkDirSlash8(), "/srv/work8/");
    e.SetWorkDirSlash(prima);
    e.SetWorkDirSlash8(prima8);
    EXPECT_EQ(e.GetWorkDirSlash(), "");
}

TEST(ExePathName, EliminaDotInPath) {
    struct SCaso {
        std::string in, atteso;
    };
    const std::vector<SCaso> casi = {
        {"C:\\a\\.\\b\\..\\c", "C:\\a\\c"},
        {"C:\\a\\b\\c", "C:\\a\\b\\c"},
        {"C:\\a\\b\\..\\..\\c", "C:\\c"},
        {"C:\\a\\b\\c\\..\\d\\..\\e", "C:\\a\\b\\e"},
        {"", ""},
        // Found at position 0: the search stops there.
        {"\\.\\x", "\\.\\x"},
        {"\\..\\x", "\\..\\x"},
        // No backslash before the parent segment: everything up to it goes.
        {"a\\..\\b", "b"},
        {"ab\\..\\c\\d", "c\\d"},
        {"x\\..\\..\\y", "..\\y"},
    };
    for (const SCaso& c : casi) {
        SCOPED_TRACE(c.in);
        for (auto op : {&CExePathName::EliminaDotInPath, &CExePathName::EliminaDotInPath8}) {
            // The function edits its buffer in place, so each of the two variants gets a fresh
            // copy of the input.
            std::vector<char> buf(c.in.begin(), c.in.end());
            buf.push_back('\0');
            buf.push_back('#');  // never written past the result
            const int n = op(buf.data(), -1);
            // The returned length leaves out the terminator: C:\a\.\b\..\c shrinks to C:\a\c and
            // gives 6.
            EXPECT_EQ(n, static_cast<int>(c.atteso.size()));
            EXPECT_EQ(std::string(buf.data()), c.atteso);
            EXPECT_EQ(buf.back(), '#');
        }
    }
    EXPECT_EQ(CExePathName::EliminaDotInPath(nullptr, 0), 0);
}
