/*
 * Gives the fuzz targets a private folder tree, file helpers, and checks that turn a broken rule
 * into an abort, which the fuzzer records as a crash. The first GetScratch call builds the tree
 * and moves the process into it; later calls return the same object. A target writes its input
 * under the data folder, runs the library, gathers violations with CheckLeftBehind and ends with
 * ReportIfAny. StderrWatch works apart from these, diverting descriptor 2 to a file in the tree.
 */
#include "fuzz_support.h"

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace fuzz {
namespace {

// Set once by GetScratch and never freed, so the exit handler can still read it.
Scratch* g_scratch = nullptr;

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
    ::remove(path);
    // Zero keeps the walk going even when an entry could not be removed.
    return 0;
}

void RemoveTree(const std::string& path) {
    // FTW_DEPTH visits the contents before their folder, which must be empty to be removed.
    // FTW_PHYS does not follow links, so a link goes and its target stays.
    nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

void RemoveScratch() {
    if (g_scratch == nullptr) return;
    // GetScratch made a folder of this tree the current one, so step out before removing it.
    if (chdir("/") != 0) return;
    RemoveTree(g_scratch->root);
}

[[noreturn]] void Die(const char* what) {
    std::perror(what);
    std::abort();
}

}  // namespace

const Scratch& GetScratch() {
    if (g_scratch != nullptr) return *g_scratch;
    const char* tmp = std::getenv("TMPDIR");
    std::string tmpl = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/telvano-fuzz-XXXXXX";
    // mkdtemp writes the final name over the X characters, so it needs a writable, terminated
    // buffer.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) == nullptr) Die("mkdtemp");
    g_scratch = new Scratch;
    g_scratch->root = buf.data();
    g_scratch->data = g_scratch->root + "/data";
    g_scratch->work = g_scratch->root + "/work";
    g_scratch->tmp = g_scratch->root + "/tmp";
    if (mkdir(g_scratch->data.c_str(), 0700) != 0 || mkdir(g_scratch->work.c_str(), 0700) != 0 ||
        mkdir(g_scratch->tmp.c_str(), 0700) != 0)
        Die("mkdir");
    if (chdir(g_scratch->work.c_str()) != 0) Die("chdir");
    // From here on, temporary files of code that honours TMPDIR land where CheckLeftBehind looks.
    if (setenv("TMPDIR", g_scratch->tmp.c_str(), 1) != 0) Die("setenv");
    // Registered before the library's singletons exist, so it runs after
    // their destructors (the unit profile writes itself back at exit).
    std::atexit(RemoveScratch);
    return *g_scratch;
}

// Makes relative path arguments absolute before GetScratch changes the current folder. Started in
// /w, "corpus" becomes "/w/corpus" and "-dict=a.txt" becomes "-dict=/w/a.txt", while "-runs=5"
// stays as it is.
void Initialize(int* argc, char*** argv) {
    char cwd[4096];
    if (argc != nullptr && argv != nullptr && getcwd(cwd, sizeof cwd) != nullptr) {
        const char* const flags[] = {"-artifact_prefix=", "-exact_artifact_path=", "-dict=", "-seed_inputs="};
        for (int i = 1; i < *argc; ++i) {
            const std::string arg = (*argv)[i];
            // Where the path starts within the argument; npos means it holds none.
            size_t at = std::string::npos;
            if (!arg.empty() && arg[0] != '-') {
                at = 0;
            } else {
                for (const char* f : flags) {
                    if (arg.compare(0, std::strlen(f), f) == 0) at = std::strlen(f);
                }
            }
            if (at == std::string::npos || at >= arg.size() || arg[at] == '/') continue;
            const std::string abs = arg.substr(0, at) + cwd + "/" + arg.substr(at);
            (*argv)[i] = strdup(abs.c_str());  // lives as long as the process
        }
    }
    GetScratch();
}

void WriteBytes(const std::string& path, const uint8_t* data, size_t size) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) Die("open");
    // write may take only part of the data, so the loop goes on from where it stopped.
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n <= 0) Die("write");
        data += n;
        size -= static_cast<size_t>(n);
    }
    close(fd);
}

std::string ReadBytes(const std::string& path) {
    std::string out;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A file that cannot be opened reads as empty.
    if (fd < 0) return out;
    char buf[65536];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    close(fd);
    return out;
}

void ClearFolder(const std::string& folder) {
    // This removes the folder itself too, so it is made again below. Results of mkdir are ignored,
    // since parents that exist already make it fail.
    RemoveTree(folder);
    // Creates the missing parents too.
    for (size_t p = folder.find('/', 1); p != std::string::npos; p = folder.find('/', p + 1))
        mkdir(folder.substr(0, p).c_str(), 0700);
    mkdir(folder.c_str(), 0700);
}

// The names must stand in the order ListFolder gives, because the lists are compared whole: a
// missing file is a violation just as an extra one is.
void CheckLeftBehind(const std::vector<std::string>& data, std::vector<std::string>& violations,
                     const std::vector<FolderNames>& others) {
    const Scratch& s = GetScratch();
    std::vector<FolderNames> watched = {{s.data, data}, {s.work, {}}, {s.tmp, {}}};
    for (const FolderNames& o : others) {
        auto it = std::find_if(watched.begin(), watched.end(),
                               [&](const FolderNames& w) { return w.folder == o.folder; });
        if (it != watched.end()) {
            // An entry for a folder already watched replaces its list and is not merged with it.
            it->names = o.names;
        } else {
            watched.push_back(o);
        }
    }
    for (const FolderNames& w : watched) {
        const std::vector<std::string> now = ListFolder(w.folder);
        if (now == w.names) continue;
        std::string text = w.folder + " holds after close:";
        for (const std::string& n : now) text += " " + n;
        violations.push_back(text);
    }
}

void ReportIfAny(const std::vector<std::string>& all, const char* target) {
    // TELVANO_FUZZ_KNOWN: a text; violations holding it are not reported, so
    // that a long run can look past a fault that is known and not fixed yet.
    const char* known = std::getenv("TELVANO_FUZZ_KNOWN");
    std::vector<std::string> violations;
    for (const std::string& v : all) {
        // The test for an empty text matters: find would match it in every violation and hide them
        // all.
        if (known == nullptr || *known == '\0' || v.find(known) == std::string::npos) violations.push_back(v);
    }
    if (violations.empty()) return;
    std::fprintf(stderr, "==%s== %zu result(s) the interface does not allow:\n", target, violations.size());
    for (const std::string& v : violations) std::fprintf(stderr, "  %s\n", v.c_str());
    std::abort();
}

StderrWatch::StderrWatch() {
    // Sends text buffered earlier to the real standard error, so it is not counted as captured.
    std::fflush(stderr);
    const std::string path = GetScratch().root + "/stderr";
    m_capture = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    m_saved = dup(2);
    if (m_capture < 0 || m_saved < 0 || dup2(m_capture, 2) < 0) {
        std::fprintf(stderr, "==fuzz== cannot watch standard error\n");
        std::abort();
    }
}

// Puts standard error back if Check has not done so; captured text is then dropped without a
// report.
StderrWatch::~StderrWatch() {
    if (m_saved >= 0) {
        std::fflush(stderr);
        dup2(m_saved, 2);
        close(m_saved);
    }
    if (m_capture >= 0) close(m_capture);
}

// Ends the watch, so it is called once per object. Standard error is restored first, so that the
// report reaches the real one.
void StderrWatch::Check(const char* target) {
    std::fflush(stderr);
    dup2(m_saved, 2);
    close(m_saved);
    // Tells the destructor that nothing is left to restore.
    m_saved = -1;
    struct stat st;
    if (fstat(m_capture, &st) != 0 || st.st_size == 0) return;
    // Shows at most the first 4096 bytes; the message still gives the full size.
    std::string text(static_cast<size_t>(std::min<off_t>(st.st_size, 4096)), '\0');
    // Reads from offset 0 explicitly, because descriptor 2 shared this file offset and left it at
    // the end of the text.
    const ssize_t n = pread(m_capture, &text[0], text.size(), 0);
    text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    std::fprintf(stderr, "==%s== %lld byte(s) written to standard error:\n%s\n", target,
                 static_cast<long long>(st.st_size), text.c_str());
    std::abort();
}

}  // namespace fuzz
