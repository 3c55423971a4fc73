/*
 * Presents a file as an array of fixed-size elements, either held in memory or reached by
 * positioned reads and writes, depending on the mode. The constructors load through
 * MapFileIntoMemory, and UnmapFileFromMemory writes back, closes and resets; ReinitWithMode runs
 * the two in turn to switch modes. The recorded device and inode tie later opens by name to the
 * file first opened. When a write-back fails, the elements move to m_keptData, and later loads
 * take them from there until a release succeeds. Element pointers do not outlast a release, and
 * growing the buffer can move it.
 */
#include "memory-mapped-array.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

#include "filesystem.h"
#include "strconv.h"

namespace {

constexpr u64 k4GiB = 0x100000000ull;
constexpr u64 kChunk = 256 * 1024;  // mode 6: bytes buffered before a write

// Fixes the path at construction, so a later chdir changes neither what is reopened nor what the
// destructor removes. In /tmp, "a.bin" becomes "/tmp/a.bin"; in the root directory no second slash
// is added. An empty name, or any name when getcwd fails, is returned unchanged.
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

// Reads exactly n bytes at offset off; false on error or early end of file.
bool ReadAllAt(int fd, u8* p, u64 n, u64 off) {
    while (n > 0) {
        // Steps of at most 1 GiB keep a 64-bit count within what size_t and ssize_t can express. A
        // read of 3 GiB takes at least three turns.
        const size_t want = n > (1u << 30) ? (1u << 30) : static_cast<size_t>(n);
        const ssize_t r = pread(fd, p, want, static_cast<off_t>(off));
        if (r < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (r == 0) return false;
        p += r;
        off += static_cast<u64>(r);
        n -= static_cast<u64>(r);
    }
    return true;
}

// Writes all n bytes at offset off on.
bool WriteAllAt(int fd, const u8* p, u64 n, u64 start) {
    off_t off = static_cast<off_t>(start);
    while (n > 0) {
        const size_t want = n > (1u << 30) ? (1u << 30) : static_cast<size_t>(n);
        const ssize_t w = pwrite(fd, p, want, off);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // Counted as a failure, since a write that makes no progress would keep the loop turning
        // forever.
        if (w == 0) return false;
        p += w;
        off += w;
        n -= static_cast<u64>(w);
    }
    return true;
}

bool WriteAllFromStart(int fd, const u8* p, u64 n) {
    return WriteAllAt(fd, p, n, 0);
}

}  // namespace

MemoryMappedArray::MemoryMappedArray(const std::string& fileName, u32 elementSize, eModes mode,
                                     bool deleteOnClose, bool exclusiveCreate)
    : m_elementSize(elementSize),
      m_fileName(fileName),
      m_deleteOnClose(deleteOnClose),
      m_mode(mode),
      m_absPath(MakeAbsolute(IStrConv::convert_stringa_to_utf8(fileName))),
      m_exclusiveCreate(exclusiveCreate && mode == eModeAppend),
      m_creatore(getpid()) {
    // A load that fails does not throw.
    MapFileIntoMemory();
}

// Takes over fd: the destructor closes it. The name is stored but not opened, and nothing is
// deleted at the end because m_deleteOnClose is false.
MemoryMappedArray::MemoryMappedArray(int fd, const std::string& name, u32 elementSize, eModes mode)
    : m_elementSize(elementSize),
      m_fileName(name),
      m_deleteOnClose(false),
      m_mode(mode),
      m_exclusiveCreate(false),
      m_ownFd(fd),
      m_creatore(getpid()) {
    struct stat st;
    if (m_ownFd >= 0 && fstat(m_ownFd, &st) == 0) {
        m_identityKnown = true;
        m_dev = st.st_dev;
        m_ino = st.st_ino;
    }
    MapFileIntoMemory();
}

MemoryMappedArray::~MemoryMappedArray() {
    // Must come before the checks below, as the write-back needs the storage and the descriptor
    // still in place.
    UnmapFileFromMemory();
    if (m_ownFd >= 0) close(m_ownFd);
    // A child of the creating process (a fork) leaves the file to its creator.
    if (!m_deleteOnClose || !m_identityKnown || getpid() != m_creatore) return;
    // Remove the file only while its name still names the file this array opened.
    struct stat st;
    // lstat examines the name itself, so a symbolic link now standing at that path fails the
    // S_ISREG test and stays.
    if (lstat(m_absPath.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == m_dev && st.st_ino == m_ino)
        unlink(m_absPath.c_str());
}

// data() of an empty vector need not be null. The explicit null lets m_base tell whether elements
// are held, which IsValid and MapFileIntoMemoryWrite test.
void MemoryMappedArray::SetBase() {
    m_base = m_buffer.empty() ? nullptr : m_buffer.data();
}

// Swapping with a temporary gives the memory back, which clear() would not do. m_base pointed into
// one of the two stores, so it is reset as well; the byte counters are left to the caller.
void MemoryMappedArray::DropStorage() {
    std::vector<u8>().swap(m_buffer);
    if (m_map) munmap(m_map, static_cast<size_t>(m_mapSize));
    m_map = nullptr;
    m_mapSize = 0;
    m_base = nullptr;
}

// Bytes, not elements. The mapping holds a non-empty file in eModeReadRandom; otherwise the vector
// holds the data.
u64 MemoryMappedArray::HeldBytes() const {
    return m_map ? m_mapSize : m_buffer.size();
}

// Opens the file. The first successful open records the file's identity;
// later opens never create, and accept only that same file (and never follow
// a link when the first open was a read-write one).
int MemoryMappedArray::OpenFile(bool writable) {
    // A duplicate is handed out because each release closes m_fd, while m_ownFd has to survive for
    // the next load.
    if (m_ownFd >= 0) {
        // Every access gives its offset: the file position is never used.
        return fcntl(m_ownFd, F_DUPFD_CLOEXEC, 0);
    }
    int flags = O_CLOEXEC | (writable ? (O_RDWR | O_NOFOLLOW) : O_RDONLY);
    if (m_identityKnown) {
        if (m_identityWritable) flags |= O_NOFOLLOW;
    } else if (writable) {
        flags |= O_CREAT;
        // Applies to the first open alone. Once the identity is known the file exists, and O_EXCL
        // would make each reopening fail.
        if (m_exclusiveCreate) flags |= O_EXCL;
    } else if (m_exclusiveCreate) {
        return -1;  // never created: nothing of ours to read
    }
    // A file only read must be a regular one: nothing else is opened (or blocks).
    const int fd =
        writable ? OpenRetry(m_absPath.c_str(), flags, 0600) : IFileSystem::ApriFileDaLeggere(m_absPath);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0) {
        close(fd);
        return -1;
    }
    if (m_identityKnown) {
        // Another file has taken the name since the first open. Refusing it keeps a later
        // write-back from landing in the wrong file.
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
    // mmap refuses a length of 0, so an empty file takes the vector path below, which leaves
    // m_base null.
    if (m_mode == eModeReadRandom && size > 0) {
        // Read-only use: memory filled by the read alone, never zeroed first.
        void* p = mmap(nullptr, static_cast<size_t>(size), PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) return false;
        // Merely a hint, so its result is not checked.
        madvise(p, static_cast<size_t>(size), MADV_HUGEPAGE);  // fewer faults on large files
        if (!ReadAllAt(m_fd, static_cast<u8*>(p), size, 0)) {
            munmap(p, static_cast<size_t>(size));
            return false;
        }
        std::vector<u8>().swap(m_buffer);
        m_map = static_cast<u8*>(p);
        m_mapSize = size;
        m_loadedSize = size;
        m_base = m_map;
        return true;
    }
    try {
        // Running out of memory, or a size the vector cannot express, becomes a plain false like a
        // read error.
        m_buffer.assign(static_cast<size_t>(size), 0);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    if (!ReadAllAt(m_fd, m_buffer.data(), size, 0)) return false;
    m_loadedSize = size;
    SetBase();
    return true;
}

bool MemoryMappedArray::MapFileIntoMemory() {
    switch (m_mode) {
        case eModeAppend:
        case eModeReadWrite:
            return MapFileIntoMemoryWrite();
        case eModeAppendStream:
        case eModeStreamReadWrite:
            return MapFileIntoMemoryWrite();
        case eModeReadSequential:
        case eModeReadRandom:
        case eModeStreamRead:
            return MapFileIntoMemoryRead();
        default:
            // Reached for eModeClosed, where there is nothing to load.
            return true;
    }
}

bool MemoryMappedArray::MapFileIntoMemoryWrite() {
    if (m_base != nullptr) return true;
    // eModeAppend replaces the whole contents, so the file must be cut to the new length.
    // eModeReadWrite keeps the length it loaded, unless the elements come from m_keptData, as set
    // further down.
    m_truncateOnRelease = (m_mode == eModeAppend);
    m_fd = OpenFile(true);
    if (m_mode == eModeAppendStream) {
        // Starts empty; without a file everything stays in memory.
        DropStorage();
        m_used = 0;
        m_written = 0;
        // False is returned without a file, yet elements can still be appended: they gather in
        // m_buffer, and the release then reports the failure and keeps them.
        m_inMemory = m_fd < 0;
        return m_fd >= 0;
    }
    if (m_mode == eModeStreamReadWrite) {
        if (m_kept) {
            // Copied and not moved, so the kept elements remain until a release has written them
            // out.
            m_buffer = m_keptData;
            m_inMemory = true;
            m_streamOk = true;
            return true;
        }
        struct stat st;
        if (m_fd < 0 || fstat(m_fd, &st) != 0 || st.st_size < 0) {
            if (m_fd >= 0) close(m_fd);
            m_fd = -1;
            return false;
        }
        // Just the size is noted here; ReadElements and WriteElements go to the file for each
        // range.
        m_streamSize = static_cast<u64>(st.st_size);
        m_streamOk = true;
        return true;
    }
    if (m_mode == eModeAppend) {
        // Starts empty: the file's contents are replaced at release.
        DropStorage();
        return m_fd >= 0;
    }
    if (m_kept) {
        m_buffer = m_keptData;
        m_loadedSize = m_buffer.size();
        // The file may have another length than the kept elements, for example after a write that
        // stopped half-way.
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
        // With m_fd at -1 the release has nothing to write back, and the file stays as it was.
        m_fd = -1;
        DropStorage();
        m_loadedSize = 0;
        return false;
    }
    return true;
}

bool MemoryMappedArray::MapFileIntoMemoryRead() {
    if (m_mode == eModeStreamRead) {
        // The kept elements are newer than the file, so the file is not even opened.
        if (m_kept) {
            m_streamOk = true;  // served from the kept elements
            return true;
        }
        m_fd = OpenFile(false);
        struct stat st;
        if (m_fd < 0 || fstat(m_fd, &st) != 0 || st.st_size < 0) {
            if (m_fd >= 0) close(m_fd);
            m_fd = -1;
            return false;
        }
        m_streamSize = static_cast<u64>(st.st_size);
        m_streamOk = true;
        return true;
    }
    if (m_kept) {
        // The same limit that ReadWholeFile sets for this mode when it loads from the file.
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

// Writes the whole of m_buffer from the start of the file, sets its length
// and, unless a scratch file, syncs it.
bool MemoryMappedArray::WriteBackWhole() {
    if (m_fd < 0) return false;
    const u64 n = m_buffer.size();
    bool ok = WriteAllFromStart(m_fd, m_buffer.data(), n);
    // The data goes first, then the length, then the sync that covers both. With 60 bytes held and
    // a file of 100, the first 60 are overwritten and the last 40 cut off.
    if (ok && m_truncateOnRelease) ok = ftruncate(m_fd, static_cast<off_t>(n)) == 0;
    if (ok && !m_scratch) ok = fsync(m_fd) == 0;
    return ok;
}

// The variable release marks the modes that owe the file a write-back; it decides whether a
// failure moves the elements to m_keptData. Read modes just close and leave earlier kept elements
// alone. m_cursor and m_loadedSize are not reset here but by CloseAndFlush and ReinitWithMode.
bool MemoryMappedArray::UnmapFileFromMemory() {
    bool ok = true;
    bool release = (m_mode == eModeAppend || m_mode == eModeReadWrite);
    if (release) {
        if (m_fd >= 0) {
            ok = WriteBackWhole();
        } else if (m_mode == eModeAppend || m_kept) {
            ok = false;  // no file to write to
        }
    } else if (m_mode == eModeAppendStream) {
        release = true;
        if (!m_inMemory) {
            ok = m_fd >= 0 && WriteAllAt(m_fd, m_buffer.data(), m_used, m_written);
            if (ok) {
                // The counters move before the length is set. If ftruncate or fsync then fails,
                // PullIntoMemory finds all the bytes counted in m_written and reads them back from
                // the file.
                m_written += m_used;
                m_used = 0;
                ok = ftruncate(m_fd, static_cast<off_t>(m_written)) == 0;
            }
            if (ok && !m_scratch) ok = fsync(m_fd) == 0;
            if (!ok) PullIntoMemory();
        }
        // True when no file could be opened, when an earlier write failed, or when the lines above
        // have just pulled the data in. The whole array is then tried once more from the start of
        // the file.
        if (m_inMemory) {
            // MakeRoom leaves spare space at the end, so the buffer is cut to the bytes in use
            // before it is written or kept.
            m_buffer.resize(static_cast<size_t>(m_used));
            m_truncateOnRelease = true;
            ok = WriteBackWhole();
        } else if (!ok) {
            m_buffer.resize(static_cast<size_t>(m_used));  // what could be kept
        }
    } else if (m_mode == eModeStreamReadWrite && m_inMemory) {
        release = true;
        m_truncateOnRelease = true;
        ok = WriteBackWhole();
    }
    if (m_fd >= 0) {
        // A close error matters just for modes that wrote, where it can be the first sign of a
        // lost write.
        if (close(m_fd) != 0 && release) ok = false;
        m_fd = -1;
    }
    if (release) {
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
    m_used = 0;
    m_written = 0;
    m_inMemory = false;
    m_streamOk = false;
    m_streamSize = 0;
    DropStorage();
    return ok;
}

// Mode 6: writes the buffer out after what the file holds.
bool MemoryMappedArray::FlushChunk() {
    // After a partial write m_written is unchanged and the buffer is still complete, so
    // PullIntoMemory can join the two without a gap. On success the same memory is filled again
    // from its start.
    if (m_fd >= 0 && WriteAllAt(m_fd, m_buffer.data(), m_used, m_written)) {
        m_written += m_used;
        m_used = 0;
        return true;
    }
    return PullIntoMemory();
}

// The file cannot be written: its contents so far join the buffer in memory
// (mode 6: the file's part before the buffer; mode 8: the whole file).
bool MemoryMappedArray::PullIntoMemory() {
    // The joined copy is built apart and swapped in once it is complete, so a failure leaves the
    // buffer and counters as they were. In eModeAppendStream, 262140 bytes written and 24 buffered
    // become 262164 in memory. From then on the file is left alone until the release.
    if (m_inMemory) return true;
    const bool append = m_mode == eModeAppendStream;
    const u64 prefix = append ? m_written : m_streamSize;
    const u64 tail = append ? m_used : 0;
    std::vector<u8> all;
    try {
        all.resize(static_cast<size_t>(prefix + tail));
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    if (prefix > 0 && (m_fd < 0 || !ReadAllAt(m_fd, all.data(), prefix, 0))) return false;
    if (tail > 0) std::memcpy(all.data() + prefix, m_buffer.data(), static_cast<size_t>(tail));
    m_buffer.swap(all);
    m_used = prefix + tail;
    m_written = 0;
    m_inMemory = true;
    SetBase();
    return true;
}

// Null means that the elements must be read from the file. eModeStreamReadWrite needs no case for
// m_keptData, because its load has already copied that into m_buffer.
const std::vector<u8>* MemoryMappedArray::StreamData() const {
    if (m_inMemory) return &m_buffer;
    if (m_kept && m_mode == eModeStreamRead) return &m_keptData;
    return nullptr;
}

u64 MemoryMappedArray::StreamBytes() const {
    const std::vector<u8>* d = StreamData();
    return d ? d->size() : m_streamSize;
}

bool MemoryMappedArray::ReadElements(u64 first, u64 n, u8* out) {
    if (!IsStreamRead() || !m_streamOk) return false;
    const u64 total = GetTotalSize();
    // Written as a subtraction because first + n could overflow. With 10 elements, first 8 and n
    // 3, 3 exceeds 2 and the whole request is refused; no partial range is delivered.
    if (first > total || n > total - first) return false;
    if (n == 0) return true;
    const u64 es = m_elementSize;
    if (const std::vector<u8>* d = StreamData()) {
        std::memcpy(out, d->data() + first * es, static_cast<size_t>(n * es));
        return true;
    }
    return m_fd >= 0 && ReadAllAt(m_fd, out, n * es, first * es);
}

// Overwrites existing elements and does not extend the array.
bool MemoryMappedArray::WriteElements(u64 first, u64 n, const u8* in) {
    if (m_mode != eModeStreamReadWrite || !m_streamOk) return false;
    const u64 total = GetTotalSize();
    if (first > total || n > total - first) return false;
    if (n == 0) return true;
    const u64 es = m_elementSize;
    if (!m_inMemory && m_fd >= 0 && WriteAllAt(m_fd, in, n * es, first * es)) return true;
    // The write failed, perhaps half-way. The file is pulled into memory and the complete range is
    // then copied over it, so the array is whole again there and goes out at the release.
    if (!PullIntoMemory()) return false;
    std::memcpy(m_buffer.data() + first * es, in, static_cast<size_t>(n * es));
    return true;
}

// Mode 6: room in the buffer for `more` bytes after those in use; the
// buffer doubles, up to a chunk while it is written out in chunks.
bool MemoryMappedArray::MakeRoom(u64 more) {
    // m_buffer.size() is the space available and m_used the part filled, so the difference is what
    // is free.
    if (m_buffer.size() - m_used >= more) return true;
    u64 want = m_buffer.size() * 2;
    if (want < 4096) want = 4096;
    // While chunks go to the file, more than one chunk of space is of no use: a full buffer of
    // 150000 bytes that needs 12 more grows to 262144 and not to 300000. The next line covers a
    // request larger than the doubling.
    if (!m_inMemory && want > kChunk && m_used + more <= kChunk) want = kChunk;
    if (want < m_used + more) want = m_used + more;
    try {
        m_buffer.resize(static_cast<size_t>(want));
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

// The result tells whether the base address moved, not whether the call worked: success shows as a
// non-null element. The new element is zeroed and filled in place by the caller. After a flush the
// buffer is refilled from its start, so a pointer to an earlier element may name a newer one even
// though the base stayed.
bool MemoryMappedArray::PushBackNewElement(u8*& element) {
    element = nullptr;
    if (m_elementSize == 0) return false;
    if (m_mode == eModeAppendStream) {
        u8* const was = m_base;
        const u64 es = m_elementSize;
        if (m_used + es > m_buffer.size()) {
            // Writes out before the buffer would pass one chunk. With 12-byte elements, 21845 of
            // them use 262140 bytes; one more would need 262152, so the flush comes first.
            if (!m_inMemory && m_used > 0 && m_used + es > kChunk) FlushChunk();
            if (!MakeRoom(es)) return false;
        }
        m_base = m_buffer.data();
        element = m_base + m_used;
        // The zeroing is needed on each call, since after a flush this space still holds the bytes
        // of earlier elements.
        if (es == 12)
            std::memset(element, 0, 12);  // the common record size, without a call
        else
            std::memset(element, 0, static_cast<size_t>(es));
        m_used += es;
        return m_base != was;
    }
    if (m_mode != eModeAppend) return false;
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

bool MemoryMappedArray::AppendElements(const u8* in, u64 n) {
    if (m_mode != eModeAppendStream || m_elementSize == 0) return false;
    if (n == 0) return true;
    const u64 es = m_elementSize;
    // Keeps n * es from wrapping round to a small byte count.
    if (n > std::numeric_limits<u64>::max() / es) return false;
    const u64 bytes = n * es;
    // Large blocks go out as they are, after what is buffered.
    const bool direct = bytes >= kChunk / 16;
    // What is buffered must reach the file before a direct block, or the elements would change
    // order. The direct limit is 16384 bytes: 1366 elements of 12 bytes go out directly, 1365 are
    // buffered.
    if (!m_inMemory && m_used > 0 && (direct || m_used + bytes > kChunk)) FlushChunk();
    if (!m_inMemory && m_used == 0 && direct) {
        if (m_fd >= 0 && WriteAllAt(m_fd, in, bytes, m_written)) {
            m_written += bytes;
            return true;
        }
        // The direct write failed, so the file's part is brought into memory and the block joins
        // it below.
        PullIntoMemory();
    }
    if (!MakeRoom(bytes)) return false;
    std::memcpy(m_buffer.data() + m_used, in, static_cast<size_t>(bytes));
    m_used += bytes;
    m_base = m_buffer.data();
    return true;
}

// The result is false on every path; the end shows as a null element. With 30 bytes and 12-byte
// elements, the calls give offsets 0 and 12, then null, as 24 + 12 exceeds 30. In eModeReadWrite,
// changes made through the pointer are written at release.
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

// In bytes, unlike GetTotalSize, which counts elements.
u64 MemoryMappedArray::GetDim() const {
    return m_mode == eModeReadRandom ? HeldBytes() : 0;
}

// After false, the elements that could be saved stay in m_keptData, and a later ReinitWithMode can
// load them and try the write again.
bool MemoryMappedArray::CloseAndFlush() {
    const bool ok = UnmapFileFromMemory();
    m_mode = eModeClosed;
    m_cursor = 0;
    m_loadedSize = 0;
    return ok;
}

// The old mode is released first, as the new load may read what that release writes. The new mode
// stays set even when a step fails, and false does not tell which one did. For eModeClosed, base
// is left untouched.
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
    if (m_mode == eModeAppendStream) return (m_written + m_used) / m_elementSize;
    if (IsStreamRead()) {
        if (!m_streamOk) return 0;
        const u64 bytes = StreamBytes();
        // A size that is not a whole number of elements counts as none: 25 bytes with 12-byte
        // elements give 0, not 2.
        return bytes % m_elementSize != 0 ? 0 : bytes / m_elementSize;
    }
    if (HeldBytes() % m_elementSize != 0) {
        // Not just a query: storage with an incomplete element is dropped, after which m_base is
        // null and IsValid gives false.
        DropStorage();
        return 0;
    }
    return HeldBytes() / m_elementSize;
}

bool MemoryMappedArray::IsValid() const {
    // This mode can gather elements in memory, so a file that would not open does not make the
    // array invalid.
    if (m_mode == eModeAppendStream) return true;
    if (IsStreamRead())
        return m_streamOk && m_elementSize != 0 && StreamBytes() > 0 && StreamBytes() % m_elementSize == 0;
    // A new eModeAppend array has a null base but is valid while empty; in the other modes that
    // hold the data in memory, an empty file counts as invalid.
    return m_base != nullptr || (m_mode == eModeAppend && m_buffer.empty());
}
