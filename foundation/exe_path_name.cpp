/*
 * Asks Linux for the path of the running executable and splits it into name and folder. The lookup
 * runs in the constructor of one shared object, so the getters only return stored strings. The
 * path-cleaning functions are independent of that object and work on backslash-separated text.
 */
#include "exe_path_name.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

IExePathName& IExePathName::GetReference() {
    static CExePathName the_exe_path_name;
    return the_exe_path_name;
}

CExePathName::CExePathName() {
    qelGetDir();
}

int CExePathName::qelGetDir() {
    char link[64];
    // This entry is a symbolic link to the executable of the process.
    std::snprintf(link, sizeof link, "/proc/%d/exe", static_cast<int>(getpid()));
    char buf[4096] = {};
    // One byte is kept for the terminator, so any path the system allows fits.
    ssize_t const n = readlink(link, buf, sizeof buf - 1);
    if (n <= 0) {
        m_fullPath.clear();
        m_exeName.clear();
        m_dirNoSlash.clear();
        // The slash form is never empty, so a file name can be appended even after a failed
        // lookup.
        m_dirSlash = "/";
        return 0;
    }
    // readlink does not terminate what it writes.
    buf[n] = '\0';
    m_fullPath = buf;
    char* slash = std::strrchr(buf, '/');
    if (slash == nullptr) {
        m_exeName = buf;
        m_dirNoSlash.clear();
    } else {
        // /opt/app/run gives run and /opt/app; the name is taken before the slash is overwritten.
        m_exeName = slash + 1;
        *slash = '\0';
        m_dirNoSlash = buf;
    }
    m_dirSlash = m_dirNoSlash + "/";
    return 0;
}

int CExePathName::EliminaDotInPath(char* path, int /*len*/) {
    if (path == nullptr) return 0;
    std::string s(path);

    // "\.\" becomes "\".
    std::string::size_type da = 0;
    for (;;) {
        std::string::size_type const p = s.find("\\.\\", da);
        if (p == std::string::npos || p == 0) break;
        s.erase(p + 1, 2);
        da = p + 1;
    }

    // "\name\..\" becomes "\"; with no backslash before the parent segment the
    // text from its start through "..\" goes.
    da = 0;
    for (;;) {
        std::string::size_type const p = s.find("\\..\\", da);
        if (p == std::string::npos || p == 0) break;
        std::string::size_type q = std::string::npos;
        for (std::string::size_type i = p - 1; i-- > 0;) {
            if (s[i] == '\\') {
                q = i;
                break;
            }
        }
        if (q == std::string::npos) {
            s.erase(0, p + 4);
            da = 0;
        } else {
            s.erase(q + 1, p + 3 - q);
            // Resumes at the kept backslash, which may now begin another parent segment:
            // a\b\..\..\c becomes a\..\c and then c.
            da = q;
        }
    }

    // Text is only removed, so the result fits the caller's buffer.
    std::memcpy(path, s.c_str(), s.size() + 1);
    return static_cast<int>(s.size());
}

int CExePathName::EliminaDotInPath8(char* path, int len) {
    return EliminaDotInPath(path, len);
}
