/*
 * Runs one session file through the C interface in a forked child and turns whatever goes wrong
 * into lines of text. RunDamageCase builds a scratch tree, forks, and reads the child's pipe until
 * it closes or a limit is passed; the child sends its open result first, then counts and
 * violations, while its exit code carries memory and leak failures. The parent reaps the child
 * before it lists the folders, since a live child could still be creating or removing files.
 * ScanTags and FixChecksum stand apart: they find tags in a byte buffer and repair a tag's sum
 * after an edit.
 */
#include "damage_runner.h"

#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

#include "Telvano.h"
#include "api_walk.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// The feature test sits in an #if of its own because a preprocessor without __has_feature could
// not parse the call if it shared a line with the defined() test.
#define ROBUST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ROBUST_ASAN 1
#endif
#ifdef ROBUST_ASAN
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// Must differ from the other codes the child leaves with (0, 90, 126, 127), because the parent
// words its message from the code alone.
const int kExitMemory = 86;
const int kExitLeak = 87;

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
    ::remove(path);
    // Zero keeps nftw walking, so an entry that cannot be removed does not stop the rest from
    // being removed.
    return 0;
}

void RemoveTree(const std::string& path) {
    // FTW_DEPTH hands over a folder after its contents, when remove can succeed on it; FTW_PHYS
    // keeps the walk from following a symbolic link out of the tree.
    nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

void WriteAllFd(int fd, const std::string& s) {
    const char* p = s.data();
    size_t left = s.size();
    while (left > 0) {
        // A pipe may take only part of the data, so the loop goes on from where the last write
        // stopped; a failed write drops the rest.
        const ssize_t n = write(fd, p, left);
        if (n <= 0) return;
        p += n;
        left -= static_cast<size_t>(n);
    }
}

double Now() {
    timespec ts;
    // The monotonic clock keeps a change of the system time from moving the deadline.
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Ends the child when its resident memory passes the limit.
void WatchMemory(long long limitBytes) {
    const long page = sysconf(_SC_PAGESIZE);
    for (;;) {
        FILE* f = std::fopen("/proc/self/statm", "r");
        long long size = 0, resident = 0;
        if (f != nullptr) {
            if (std::fscanf(f, "%lld %lld", &size, &resident) != 2) resident = 0;
            std::fclose(f);
        }
        // statm counts in pages, hence the product. _exit called from this thread ends the whole
        // process, even while the main thread is deep in the library.
        if (resident * page > limitBytes) _exit(kExitMemory);
        usleep(2000);
    }
}

// Peak resident memory of this process, in bytes (0 when unknown).
long long PeakResident() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (f == nullptr) return 0;
    char line[256];
    long long kb = 0;
    while (std::fgets(line, sizeof line, f) != nullptr) {
        // VmHWM is the kernel's high-water mark, so it also shows a peak that rose and fell
        // between two polls of WatchMemory.
        if (std::sscanf(line, "VmHWM: %lld kB", &kb) == 1) break;
    }
    std::fclose(f);
    return kb * 1024;
}

// Leaves only through _exit: returning would let the forked copy carry on with the parent's half
// of RunDamageCase, and a plain exit would run the test program's exit handlers a second time.
[[noreturn]] void Child(const DamageCase& c, const std::string& work, const std::string& path,
                        const std::string& app, const RunLimits& limits, int out) {
    if (chdir(work.c_str()) != 0) _exit(90);
    std::thread(WatchMemory, limits.memoryLimitMb * 1024 * 1024).detach();
    std::ostringstream os;
    const int h = open_file(path.c_str());
    os << "open " << h << "\n";
    // Sent before the walk starts, so that after a hang or crash the parent can tell whether
    // open_file had returned.
    WriteAllFd(out, os.str());
    if (h > 0) {
        ApiWalkResult r = WalkHandle(h);
        CloseAndCheck(h, r);
        std::string lines = "counts " + std::to_string(r.channels) + " " + std::to_string(r.laps) + " " +
                            std::to_string(r.gpsChannels) + "\n";
        for (const std::string& v : r.violations) lines += v + "\n";
        WriteAllFd(out, lines);
    }
    // Runs whatever open_file gave, so the function must cope with a file that did not open.
    if (c.inChild) {
        std::string lines;
        for (const std::string& p : c.inChild(path, app)) lines += p + "\n";
        WriteAllFd(out, lines);
    }
    if (PeakResident() > limits.memoryLimitMb * 1024 * 1024) _exit(kExitMemory);
#ifdef ROBUST_ASAN
    // Asked for by hand, since _exit skips the exit handlers where a leak check would normally
    // run.
    if (__lsan_do_recoverable_leak_check() != 0) _exit(kExitLeak);
#endif
    close(out);
    _exit(0);
}

// The host program on the file, its output into the pipe.
[[noreturn]] void HostChild(const std::string& host, const std::string& work, const std::string& path,
                            int out) {
    // Standard output becomes the pipe, so the parent sees end of file once the host has ended.
    // The codes 126 and 127 lie above 1 and so are not mistaken for the host's own answers.
    if (chdir(work.c_str()) != 0 || dup2(out, 1) < 0) _exit(126);
    close(out);
    const char* argv[] = {host.c_str(), path.c_str(), nullptr};
    execv(host.c_str(), const_cast<char* const*>(argv));
    _exit(127);
}

// Resident memory of another process, in bytes (0 when unknown).
long long ResidentOf(pid_t pid) {
    FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/statm").c_str(), "r");
    if (f == nullptr) return 0;
    long long size = 0, resident = 0;
    // A process that has gone or a line that cannot be parsed counts as 0, which never exceeds the
    // limit.
    if (std::fscanf(f, "%lld %lld", &size, &resident) != 2) resident = 0;
    std::fclose(f);
    return resident * sysconf(_SC_PAGESIZE);
}

bool CopyFile(const std::string& from, const std::string& to) {
    FILE* in = std::fopen(from.c_str(), "rb");
    if (in == nullptr) return false;
    fixture::Bytes b;
    unsigned char buf[65536];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, in)) > 0;) b.insert(b.end(), buf, buf + n);
    std::fclose(in);
    // The owner's execute bit is needed for execv to start the copy.
    return fixture::WriteFile(to, b) && chmod(to.c_str(), 0700) == 0;
}

// The folder's names that are neither in `kept` nor in `allowed`, and those
// of `kept` that are missing.
std::string Unexpected(const std::string& folder, const std::vector<std::string>& kept,
                       const std::vector<std::string>& allowed) {
    // Each name gets a leading space, and an empty result means nothing is wrong. With files a and
    // b in the folder, a and c kept and nothing allowed, the result is " b (c gone)". An allowed
    // name may be absent without being reported.
    std::string names;
    const std::vector<std::string> left = ListFolder(folder);
    for (const std::string& n : left)
        if (std::find(kept.begin(), kept.end(), n) == kept.end() &&
            std::find(allowed.begin(), allowed.end(), n) == allowed.end())
            names += " " + n;
    for (const std::string& n : kept)
        if (std::find(left.begin(), left.end(), n) == left.end()) names += " (" + n + " gone)";
    return names;
}

}  // namespace

CaseOutcome RunDamageCase(const DamageCase& c, const RunLimits& limits) {
    CaseOutcome outcome;
    // A writable array, because mkdtemp puts the real name over the X's.
    char tmpl[] = "/tmp/telvano-robust-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) {
        outcome.problems.push_back("no scratch folder");
        return outcome;
    }
    const std::string root = tmpl, data = root + "/data", work = root + "/work", tmp = root + "/tmp",
                      app = root + "/app";
    for (const std::string& d : {data, work, tmp, app}) mkdir(d.c_str(), 0700);
    const std::string name = !c.fileName.empty() ? c.fileName : c.compressed ? "session.jvz" : "session.jvq";
    const std::string path = data + "/" + name;
    std::vector<std::string> expected = {name}, appKept;
    // Once one write fails, the && chains skip the later ones, and the case is reported as not
    // written instead of being run half built.
    bool written = fixture::WriteFile(path, c.bytes);
    for (const auto& f : c.beside) {
        written = written && fixture::WriteFile(data + "/" + f.first, f.second);
        expected.push_back(f.first);
    }
    for (const std::string& f : c.fifos) {
        written = written && mkfifo((data + "/" + f).c_str(), 0600) == 0;
        expected.push_back(f);
    }
    for (const auto& f : c.appFiles) {
        written = written && fixture::WriteFile(app + "/" + f.first, f.second);
        appKept.push_back(f.first);
    }
    const std::string host = app + "/host";
    if (!c.host.empty()) {
        written = written && CopyFile(c.host, host);
        appKept.push_back("host");
    }
    std::sort(expected.begin(), expected.end());
    if (!written) {
        outcome.problems.push_back("cannot write the case");
        RemoveTree(root);
        return outcome;
    }

    int fds[2];
    if (pipe(fds) != 0) {
        outcome.problems.push_back("no pipe");
        RemoveTree(root);
        return outcome;
    }
    // Empties the stdio buffers so the child does not start with a copy of output still waiting to
    // be written.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // Set after the fork, so the parent's own environment stays as it was.
        setenv("TMPDIR", tmp.c_str(), 1);
        if (!c.host.empty()) HostChild(host, work, path, fds[1]);
        Child(c, work, path, app, limits, fds[1]);
    }
    // The parent has to give up its write end: while it is open, read would never report end of
    // file and every case would last until the deadline.
    close(fds[1]);

    std::string text;
    bool timedOut = false, overMemory = false;
    const double deadline = Now() + limits.timeoutSeconds;
    for (;;) {
        // Worked out afresh on each turn, so neither signals nor a child that keeps writing can
        // stretch the limit. With a limit of 0 seconds the first turn already counts as out of
        // time.
        const double left = deadline - Now();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        // A host program is watched from here: its resident memory at each turn.
        const int wait = c.host.empty() ? static_cast<int>(left * 1000) + 1 : 5;
        if (!c.host.empty() && ResidentOf(pid) > limits.memoryLimitMb * 1024 * 1024) {
            overMemory = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        const int ready = poll(&p, 1, wait);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;
        char buf[4096];
        const ssize_t n = read(fds[0], buf, sizeof buf);
        // End of file is the normal way out: the child closed the pipe or ended.
        if (n <= 0) break;
        // A host's output is still read, only not kept, so that it cannot block on a full pipe.
        if (c.host.empty()) text.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    // Without the kill, waitpid below would wait for a child that may never end.
    if (timedOut || overMemory) kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }

    std::istringstream is(text);
    std::string line;
    bool opened = false;
    while (std::getline(is, line)) {
        // Only the first such line is the open result; a later line starting the same way is kept
        // as a problem.
        if (!opened && line.compare(0, 5, "open ") == 0) {
            outcome.openResult = std::atoi(line.c_str() + 5);
            opened = true;
        } else if (line.compare(0, 7, "counts ") == 0) {
            std::istringstream cs(line.substr(7));
            cs >> outcome.channels >> outcome.laps >> outcome.gpsChannels;
        } else if (!line.empty()) {
            outcome.problems.push_back(line);
        }
    }
    // A host answers through its exit code: 0 becomes an open result of 1, and 1 becomes 0. Other
    // codes fall through to the exit status problem below.
    const bool hostExit = !c.host.empty() && WIFEXITED(status) && WEXITSTATUS(status) <= 1;
    if (hostExit) outcome.openResult = WEXITSTATUS(status) == 0 ? 1 : 0;
    // Tested before the signal branch, because a child killed here would otherwise be reported as
    // crashed with signal 9.
    if (timedOut) {
        outcome.problems.push_back("no result within " + std::to_string(limits.timeoutSeconds) + " s (" +
                                   (opened || !c.host.empty() ? "after open_file" : "inside open_file") +
                                   ")");
    } else if (overMemory) {
        outcome.problems.push_back("resident memory above " + std::to_string(limits.memoryLimitMb) + " MB");
    } else if (WIFSIGNALED(status)) {
        outcome.problems.push_back("crashed with signal " + std::to_string(WTERMSIG(status)));
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == kExitMemory) {
        outcome.problems.push_back("resident memory above " + std::to_string(limits.memoryLimitMb) + " MB");
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == kExitLeak) {
        outcome.problems.push_back("memory leaked after close");
    } else if (!hostExit && (!WIFEXITED(status) || WEXITSTATUS(status) != 0)) {
        outcome.problems.push_back("child exited with status " + std::to_string(WEXITSTATUS(status)));
    }
    if (opened) {
        const int h = outcome.openResult;
        // Zero or a positive result is allowed for any file, -2 only for a compressed one; a
        // result of -1 is reported as a problem.
        const bool allowed = h >= 0 || (c.compressed && h == -2);
        if (!allowed) outcome.problems.push_back("open_file gives " + std::to_string(h));
    }

    // Nothing may stay in the data folder but the file (and, for a .jvz, the
    // .jvq expanded beside it) and the outputs named by the case; the current
    // and temporary folders stay empty.
    if (!timedOut && !overMemory) {
        // Skipped for a child that was killed, which had no chance to remove its files.
        for (const auto& o : {std::make_pair(app, &c.appOutputs), std::make_pair(data, &c.dataOutputs)})
            for (const std::string& n : ListFolder(o.first))
                if (std::find(o.second->begin(), o.second->end(), n) != o.second->end())
                    outcome.outputs.push_back(n);
        std::vector<std::string> allowed = c.dataOutputs;
        if (c.compressed) allowed.push_back("session.jvq");
        const std::string beside = Unexpected(data, expected, allowed);
        if (!beside.empty()) outcome.problems.push_back("the folder holds after close:" + beside);
        const std::pair<const char*, std::string> others[] = {
            {"current", Unexpected(work, {}, {})},
            {"temporary", Unexpected(tmp, {}, {})},
            {"application", Unexpected(app, appKept, c.appOutputs)}};
        for (const auto& o : others)
            if (!o.second.empty())
                outcome.problems.push_back(std::string("the ") + o.first +
                                           " folder holds after close:" + o.second);
    }
    RemoveTree(root);
    return outcome;
}

std::vector<std::string> RunDamageTable(const std::vector<DamageCase>& cases, const RunLimits& limits) {
    std::vector<std::string> failures;
    for (const DamageCase& c : cases) {
        const CaseOutcome o = RunDamageCase(c, limits);
        for (const std::string& p : o.problems) failures.push_back(c.name + ": " + p);
    }
    return failures;
}

std::vector<TagAt> ScanTags(const fixture::Bytes& b) {
    std::vector<TagAt> tags;
    const size_t size = b.size();
    size_t p = 0;
    // The smallest tag takes 20 bytes: a 12-byte header and an 8-byte footer with no payload
    // between them.
    while (p + 20 <= size) {
        bool ok = b[p] == '<' && b[p + 1] == 'h' && b[p + 11] == '>';
        uint32_t n = 0;
        size_t end = 0;
        if (ok) {
            std::memcpy(&n, &b[p + 6], 4);
            // Widened before adding, so that with a 64-bit size_t a length near 2^32 gives an end
            // far past the buffer and is refused instead of wrapping to a small offset.
            end = p + 12 + static_cast<size_t>(n);
            ok = end + 8 <= size && b[end] == '<' && b[end + 7] == '>';
        }
        if (ok) {
            for (int i = 0; i < 4; ++i) {
                // The footer has to repeat the name up to and including its first zero byte; what
                // follows the zero is not compared.
                if (b[end + 1 + i] != b[p + 2 + i]) ok = false;
                if (!ok || b[p + 2 + i] == 0) break;
            }
        }
        if (ok) {
            uint32_t sum = 0;
            for (size_t i = p + 12; i < end; ++i) sum += b[i];
            uint16_t stored = 0;
            std::memcpy(&stored, &b[end + 5], 2);
            // The stored sum has 16 bits: 300 payload bytes of 255 add up to 76500, which is kept
            // as 10964.
            ok = stored == static_cast<uint16_t>(sum);
        }
        if (!ok) {
            // Moves on one byte only, so a tag is found after sample records or a damaged tag of
            // any length.
            ++p;
            continue;
        }
        std::string name;
        for (int i = 0; i < 4 && b[p + 2 + i] != 0; ++i) name += static_cast<char>(b[p + 2 + i]);
        tags.push_back(TagAt{p, n, name});
        // Jumps past the footer, so tags nested in the payload are not listed; a caller wanting
        // them scans the payload by itself.
        p = end + 8;
    }
    return tags;
}

// The tag's offset and length must describe a tag lying wholly within b. They are used as given,
// not read again from the header, so a damaged length field does not move the sum.
void FixChecksum(fixture::Bytes& b, const TagAt& tag) {
    uint32_t sum = 0;
    const size_t end = tag.offset + 12 + tag.length;
    for (size_t i = tag.offset + 12; i < end; ++i) sum += b[i];
    const uint16_t s = static_cast<uint16_t>(sum);
    std::memcpy(&b[end + 5], &s, 2);
}
