#include "memory-mapped-array.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <stdexcept>

#include "strconv.h"

namespace {

constexpr u64 k4GiB = 0x100000000ull;

std::string MakeAbsolute(const std::string& name) {
    if (name.empty() || name[0] == '/') return name;
    std::string cwd;
    char buf[4096];
    if (getcwd(buf, sizeof buf) == nullptr) return name;
    cwd = buf;
    if (cwd.empty() || cwd.back() != '/') cwd.push_back('/');
    return cwd + name;
}

int OpenRetry(const char* path, int flags, mode_t perm) {
    int fd;
    do {
        fd = open(path, flags, perm);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Reads exactly n bytes; false on error or early end of file.
bool ReadAll(int fd, u8* p, u64 n) {
    while (n > 0) {
        const size_t want = n > (1u << 30) ? (1u << 30) : static_cast<size_t>(n);
        const ssize_t r = read(fd, p, want);
        if (r < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (r == 0) return false;
        p += r;
        n -= static_cast<u64>(r);
    }
    return true;
}

// Writes all n bytes from offset 0 on.
bool WriteAllFromStart(int fd, const u8* p, u64 n) {
    off_t off = 0;
    while (n > 0) {
        const size_t want = n > (1u << 30) ? (1u << 30) : static_cast<size_t>(n);
        const ssize_t w = pwrite(fd, p, want, off);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (w == 0) return false;
        p += w;
        off += w;
        n -= static_cast<u64>(w);
    }
    return true;
}

}  // namespace

MemoryMappedArray::MemoryMappedArray(const std::string& fileName, u32 elementSize, eModes mode,
                                     bool deleteOnClose, bool exclusiveCreate)
    : m_elementSize(elementSize),
      m_fileName(fileName),
      m_deleteOnClose(deleteOnClose),
      m_mode(mode),
      m_absPath(MakeAbsolute(IStrConv::convert_stringa_to_utf8(fileName))),
      m_exclusiveCreate(exclusiveCreate && mode == eModeAppend) {
    MapFileIntoMemory();
}

MemoryMappedArray::~MemoryMappedArray() {
    UnmapFileFromMemory();
    if (!m_deleteOnClose || !m_identityKnown) return;
    // Remove the file only while its name still names the file this array opened.
    struct stat st;
    if (lstat(m_absPath.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == m_dev && st.st_ino == m_ino)
        unlink(m_absPath.c_str());
}

void MemoryMappedArray::SetBase() {
    m_base = m_buffer.empty() ? nullptr : m_buffer.data();
}

void MemoryMappedArray::DropStorage() {
    std::vector<u8>().swap(m_buffer);
    m_base = nullptr;
}

// Opens the file. The first successful open records the file's identity;
// later opens never create, and accept only that same file (and never follow
// a link when the first open was a read-write one).
int MemoryMappedArray::OpenFile(bool writable) {
    int flags = O_CLOEXEC | (writable ? (O_RDWR | O_NOFOLLOW) : O_RDONLY);
    if (m_identityKnown) {
        if (m_identityWritable) flags |= O_NOFOLLOW;
    } else if (writable) {
        flags |= O_CREAT;
        if (m_exclusiveCreate) flags |= O_EXCL;
    } else if (m_exclusiveCreate) {
        return -1;  // never created: nothing of ours to read
    }
    const int fd = OpenRetry(m_absPath.c_str(), flags, 0600);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0) {
        close(fd);
        return -1;
    }
    if (m_identityKnown) {
        if (st.st_dev != m_dev || st.st_ino != m_ino) {
            close(fd);
            return -1;
        }
    } else {
        m_identityKnown = true;
        m_identityWritable = writable;
        m_dev = st.st_dev;
        m_ino = st.st_ino;
    }
    return fd;
}

// Reads the whole open file into the buffer; mode 5 refuses 4 GiB or more.
bool MemoryMappedArray::ReadWholeFile() {
    struct stat st;
    if (fstat(m_fd, &st) != 0 || st.st_size < 0) return false;
    const u64 size = static_cast<u64>(st.st_size);
    if (m_mode == eModeReadRandom && size >= k4GiB) return false;
    try {
        m_buffer.assign(static_cast<size_t>(size), 0);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    if (!ReadAll(m_fd, m_buffer.data(), size)) return false;
    m_loadedSize = size;
    SetBase();
    return true;
}

bool MemoryMappedArray::MapFileIntoMemory() {
    switch (m_mode) {
        case eModeAppend:
        case eModeReadWrite:
            return MapFileIntoMemoryWrite();
        case eModeReadSequential:
        case eModeReadRandom:
            return MapFileIntoMemoryRead();
        default:
            return true;
    }
}

bool MemoryMappedArray::MapFileIntoMemoryWrite() {
    if (m_base != nullptr) return true;
    m_truncateOnRelease = (m_mode == eModeAppend);
    m_fd = OpenFile(true);
    if (m_mode == eModeAppend) {
        // Starts empty: the file's contents are replaced at release.
        DropStorage();
        return m_fd >= 0;
    }
    if (m_kept) {
        m_buffer = m_keptData;
        m_loadedSize = m_buffer.size();
        m_truncateOnRelease = true;
        SetBase();
        return true;
    }
    if (m_fd < 0) {
        DropStorage();
        return false;
    }
    if (!ReadWholeFile()) {
        close(m_fd);
        m_fd = -1;
        DropStorage();
        m_loadedSize = 0;
        return false;
    }
    return true;
}

bool MemoryMappedArray::MapFileIntoMemoryRead() {
    if (m_kept) {
        if (m_mode == eModeReadRandom && m_keptData.size() >= k4GiB) {
            DropStorage();
            return false;
        }
        m_buffer = m_keptData;
        m_loadedSize = m_buffer.size();
        SetBase();
        return true;
    }
    m_fd = OpenFile(false);
    if (m_fd < 0 || !ReadWholeFile()) {
        if (m_fd >= 0) close(m_fd);
        m_fd = -1;
        DropStorage();
        m_loadedSize = 0;
        return false;
    }
    return true;
}

bool MemoryMappedArray::UnmapFileFromMemory() {
    bool ok = true;
    const bool writeBack = (m_mode == eModeAppend || m_mode == eModeReadWrite);
    if (writeBack) {
        if (m_fd >= 0) {
            const u64 n = m_buffer.size();
            ok = WriteAllFromStart(m_fd, m_buffer.data(), n);
            if (ok && m_truncateOnRelease) ok = ftruncate(m_fd, static_cast<off_t>(n)) == 0;
            if (ok) ok = fsync(m_fd) == 0;
        } else if (m_mode == eModeAppend || m_kept) {
            ok = false;  // no file to write to
        }
    }
    if (m_fd >= 0) {
        if (close(m_fd) != 0 && writeBack) ok = false;
        m_fd = -1;
    }
    if (writeBack) {
        if (ok) {
            m_kept = false;
            std::vector<u8>().swap(m_keptData);
        } else {
            // Nothing is lost: the elements stay here and later loads use them.
            m_keptData.swap(m_buffer);
            m_kept = true;
        }
    }
    m_truncateOnRelease = false;
    DropStorage();
    return ok;
}

bool MemoryMappedArray::PushBackNewElement(u8*& element) {
    element = nullptr;
    if (m_mode != eModeAppend || m_elementSize == 0) return false;
    u8* const old = m_base;
    try {
        m_buffer.resize(m_buffer.size() + m_elementSize, 0);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    m_base = m_buffer.data();
    element = m_base + (m_buffer.size() - m_elementSize);
    return m_base != old;
}

bool MemoryMappedArray::GetPtrToNextElement(u8*& element) {
    element = nullptr;
    if (m_mode != eModeReadWrite && m_mode != eModeReadSequential) return false;
    if (m_elementSize == 0 || m_base == nullptr) return false;
    if (m_cursor + m_elementSize <= m_buffer.size()) {
        element = m_base + m_cursor;
        m_cursor += m_elementSize;
    }
    return false;
}

u8* MemoryMappedArray::GetBaseAddress() const {
    return m_mode == eModeReadRandom ? m_base : nullptr;
}

u64 MemoryMappedArray::GetDim() const {
    return m_mode == eModeReadRandom ? m_buffer.size() : 0;
}

bool MemoryMappedArray::CloseAndFlush() {
    const bool ok = UnmapFileFromMemory();
    m_mode = eModeClosed;
    m_cursor = 0;
    m_loadedSize = 0;
    return ok;
}

bool MemoryMappedArray::ReinitWithMode(eModes mode, u8*& base) {
    bool ok = UnmapFileFromMemory();
    m_mode = mode;
    m_cursor = 0;
    m_loadedSize = 0;
    if (mode != eModeClosed) {
        if (!MapFileIntoMemory()) ok = false;
        base = m_base;
    }
    return ok;
}

u64 MemoryMappedArray::GetTotalSize() {
    if (m_mode == eModeClosed || m_elementSize == 0) return 0;
    if (m_buffer.size() % m_elementSize != 0) {
        DropStorage();
        return 0;
    }
    return m_buffer.size() / m_elementSize;
}

bool MemoryMappedArray::IsValid() const {
    return m_base != nullptr || (m_mode == eModeAppend && m_buffer.empty());
}
