// Helpers for the unit profile and display-unit manager tests: a scratch
// working folder, and a child process in which the process-wide profile and
// manager live and die (they are written back when the child exits).
#pragma once

#include <dirent.h>
#include <ftw.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "log.h"

namespace units_test {

// A fresh folder under /tmp, removed with everything in it at the end.
class ScratchFolder {
  public:
    ScratchFolder() {
        char tmpl[] = "/tmp/units_test_XXXXXX";
        const char* made = mkdtemp(tmpl);
        if (made != nullptr) m_path = made;
    }
    ~ScratchFolder() {
        if (!m_path.empty()) nftw(m_path.c_str(), &RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& rel) const { return m_path + "/" + rel; }

  private:
    static int RemoveEntry(const char* path, const struct stat*, int type, struct FTW*) {
        if (type == FTW_DP || type == FTW_D) {
            chmod(path, 0700);
            rmdir(path);
        } else {
            remove(path);
        }
        return 0;
    }
    std::string m_path;
};

// Log lines seen in the child.
inline std::vector<std::string>& LoggedLines() {
    static std::vector<std::string> lines;
    return lines;
}
inline void CollectLog(int, const char* text) {
    LoggedLines().push_back(text);
}
inline bool Logged(const std::string& prefix, const std::string& part) {
    for (const std::string& line : LoggedLines())
        if (line.compare(0, prefix.size(), prefix) == 0 && line.find(part) != std::string::npos) return true;
    return false;
}

// Runs body in a child process whose working folder is `folder`; the child
// ends with exit(), so the profile and manager singletons are destroyed
// (and the profile written back) as at the end of a host process. gtest
// expectations inside body are reported by the child; the result is 0 when
// none failed.
inline int RunInChild(const std::string& folder, const std::function<void()>& body) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        int rc = 0;
        if (chdir(folder.c_str()) != 0) {
            rc = 3;
        } else {
            qel::SetLogHook(&CollectLog);
            try {
                body();
            } catch (...) {
                ADD_FAILURE() << "exception in the child";
            }
            rc = ::testing::Test::HasFailure() ? 1 : 0;
        }
        std::fflush(nullptr);
        std::exit(rc);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    if (!WIFEXITED(status)) return -2;
    return WEXITSTATUS(status);
}

inline bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

inline bool IsRegularFile(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

inline ino_t Inode(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Entries of a folder other than "." and "..", sorted.
inline std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    DIR* d = opendir(folder.c_str());
    if (d == nullptr) return names;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace units_test
