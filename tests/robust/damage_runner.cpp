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

const int kExitMemory = 86;
const int kExitLeak = 87;

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
    ::remove(path);
    return 0;
}

void RemoveTree(const std::string& path) {
    nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

void WriteAllFd(int fd, const std::string& s) {
    const char* p = s.data();
    size_t left = s.size();
    while (left > 0) {
        const ssize_t n = write(fd, p, left);
        if (n <= 0) return;
        p += n;
        left -= static_cast<size_t>(n);
    }
}

double Now() {
    timespec ts;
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
        if (std::sscanf(line, "VmHWM: %lld kB", &kb) == 1) break;
    }
    std::fclose(f);
    return kb * 1024;
}

[[noreturn]] void Child(const std::string& work, const std::string& path, const RunLimits& limits, int out) {
    if (chdir(work.c_str()) != 0) _exit(90);
    std::thread(WatchMemory, limits.memoryLimitMb * 1024 * 1024).detach();
    std::ostringstream os;
    const int h = open_file(path.c_str());
    os << "open " << h << "\n";
    WriteAllFd(out, os.str());
    if (h > 0) {
        ApiWalkResult r = WalkHandle(h);
        CloseAndCheck(h, r);
        std::string lines = "counts " + std::to_string(r.channels) + " " + std::to_string(r.laps) + " " +
                            std::to_string(r.gpsChannels) + "\n";
        for (const std::string& v : r.violations) lines += v + "\n";
        WriteAllFd(out, lines);
    }
    if (PeakResident() > limits.memoryLimitMb * 1024 * 1024) _exit(kExitMemory);
#ifdef ROBUST_ASAN
    if (__lsan_do_recoverable_leak_check() != 0) _exit(kExitLeak);
#endif
    close(out);
    _exit(0);
}

}  // namespace

CaseOutcome RunDamageCase(const DamageCase& c, const RunLimits& limits) {
    CaseOutcome outcome;
    char tmpl[] = "/tmp/telvano-robust-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) {
        outcome.problems.push_back("no scratch folder");
        return outcome;
    }
    const std::string root = tmpl, data = root + "/data", work = root + "/work";
    mkdir(data.c_str(), 0700);
    mkdir(work.c_str(), 0700);
    const std::string name = !c.fileName.empty() ? c.fileName : c.compressed ? "session.jvz" : "session.jvq";
    const std::string path = data + "/" + name;
    std::vector<std::string> expected = {name};
    bool written = fixture::WriteFile(path, c.bytes);
    for (const auto& f : c.beside) {
        written = written && fixture::WriteFile(data + "/" + f.first, f.second);
        expected.push_back(f.first);
    }
    for (const std::string& f : c.fifos) {
        written = written && mkfifo((data + "/" + f).c_str(), 0600) == 0;
        expected.push_back(f);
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
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        Child(work, path, limits, fds[1]);
    }
    close(fds[1]);

    std::string text;
    bool timedOut = false;
    const double deadline = Now() + limits.timeoutSeconds;
    for (;;) {
        const double left = deadline - Now();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left * 1000) + 1);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;
        char buf[4096];
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        text.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    if (timedOut) kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }

    std::istringstream is(text);
    std::string line;
    bool opened = false;
    while (std::getline(is, line)) {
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
    if (timedOut) {
        outcome.problems.push_back("no result within " + std::to_string(limits.timeoutSeconds) + " s (" +
                                   (opened ? "after open_file" : "inside open_file") + ")");
    } else if (WIFSIGNALED(status)) {
        outcome.problems.push_back("crashed with signal " + std::to_string(WTERMSIG(status)));
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == kExitMemory) {
        outcome.problems.push_back("resident memory above " + std::to_string(limits.memoryLimitMb) + " MB");
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == kExitLeak) {
        outcome.problems.push_back("memory leaked after close");
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        outcome.problems.push_back("child exited with status " + std::to_string(WEXITSTATUS(status)));
    }
    if (opened) {
        const int h = outcome.openResult;
        const bool allowed = h >= 0 || (c.compressed && h == -2);
        if (!allowed) outcome.problems.push_back("open_file gives " + std::to_string(h));
    }

    // Nothing may stay in the data folder but the file (and, for a .jvz, the
    // .jvq expanded beside it).
    const std::vector<std::string> left = ListFolder(data);
    const bool clean =
        left == expected || (c.compressed && left == std::vector<std::string>{"session.jvq", "session.jvz"});
    if (!clean && !timedOut) {
        std::string names;
        for (const std::string& n : left) names += " " + n;
        outcome.problems.push_back("the folder holds after close:" + names);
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
    while (p + 20 <= size) {
        bool ok = b[p] == '<' && b[p + 1] == 'h' && b[p + 11] == '>';
        uint32_t n = 0;
        size_t end = 0;
        if (ok) {
            std::memcpy(&n, &b[p + 6], 4);
            end = p + 12 + static_cast<size_t>(n);
            ok = end + 8 <= size && b[end] == '<' && b[end + 7] == '>';
        }
        if (ok) {
            for (int i = 0; i < 4; ++i) {
                if (b[end + 1 + i] != b[p + 2 + i]) ok = false;
                if (!ok || b[p + 2 + i] == 0) break;
            }
        }
        if (ok) {
            uint32_t sum = 0;
            for (size_t i = p + 12; i < end; ++i) sum += b[i];
            uint16_t stored = 0;
            std::memcpy(&stored, &b[end + 5], 2);
            ok = stored == static_cast<uint16_t>(sum);
        }
        if (!ok) {
            ++p;
            continue;
        }
        std::string name;
        for (int i = 0; i < 4 && b[p + 2 + i] != 0; ++i) name += static_cast<char>(b[p + 2 + i]);
        tags.push_back(TagAt{p, n, name});
        p = end + 8;
    }
    return tags;
}

void FixChecksum(fixture::Bytes& b, const TagAt& tag) {
    uint32_t sum = 0;
    const size_t end = tag.offset + 12 + tag.length;
    for (size_t i = tag.offset + 12; i < end; ++i) sum += b[i];
    const uint16_t s = static_cast<uint16_t>(sum);
    std::memcpy(&b[end + 5], &s, 2);
}
