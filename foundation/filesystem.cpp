/*
 * Finds, lists, creates, copies, removes, reads and writes files and folders with POSIX calls and
 * standard streams. ApriFileDaLeggere yields a descriptor on a regular file; ApriStreamDaLeggere
 * wraps it in a stream for the text, line and binary readers, while copyFile uses the descriptor
 * directly. Listings collect names first, and pattern deletion and folder copies then act on those
 * names. Listings and copies join folder and name by plain concatenation, so the folder must
 * already end with a separator. The only state kept between calls is a counter that helps to build
 * unique names.
 */
#include "filesystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <new>
#include <stdexcept>

#include "pathfile.h"

namespace {

// First size the binary readers refuse. What lies below it fits a u32, which the raw buffer
// overload relies on when it narrows the size.
constexpr u64 k4GiB = 0x100000000ull;

bool IsSep(char c) {
    return c == '/' || c == '\\';
}

// The path with every trailing separator removed (the root stays as it is).
std::string WithoutFinalSeps(const std::string& path) {
    // Callers hand the result to lstat, where a final slash would make the system resolve a link
    // instead of describing it. For "/a/b//" the last other character is at index 3, so four
    // characters are kept.
    std::string::size_type e = path.find_last_not_of("/\\");
    if (e == std::string::npos) return path;
    return path.substr(0, e + 1);
}

// Calls fn(name) for every entry of the folder except "." and "..".
template <typename Fn>
void ForEachEntry(const std::string& folder, Fn fn) {
    DIR* d = opendir(folder.c_str());
    // A folder that cannot be opened looks the same to callers as an empty one.
    if (d == nullptr) return;
    while (struct dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        fn(name);
    }
    closedir(d);
}

// Only the text from the last dot on is compared: "a.tar.gz" matches "*.gz" but not "*.tar.gz".
// The pattern "*.*" also accepts names without a dot.
bool MatchesPattern(const std::string& name, const std::string& pattern) {
    if (pattern == "*.*") return true;
    const std::string::size_type dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    return "*" + name.substr(dot) == pattern;
}

// Size of an open stream's file; -1 when unknown.
s64 StreamSize(FILE* f) {
    struct stat st;
    if (fstat(fileno(f), &st) != 0) return -1;
    return static_cast<s64>(st.st_size);
}

// Asks for at most 1 MiB at a time, so 2.5 MiB takes at least three reads. A read of zero bytes
// means end or error, so a file that shrank after it was measured fails here instead of leaving
// part of the buffer unfilled.
bool ReadExactly(FILE* f, char* p, u64 n) {
    while (n > 0) {
        const size_t got = fread(p, 1, n > (1u << 20) ? (1u << 20) : static_cast<size_t>(n), f);
        if (got == 0) return false;
        p += got;
        n -= got;
    }
    return true;
}

// Opens the file and checks it is below 4 GiB and not empty.
FILE* OpenForBinaryRead(const std::string& path, u64& size) {
    size = 0;
    FILE* f = IFileSystem::ApriStreamDaLeggere(path);
    if (f == nullptr) return nullptr;
    const s64 s = StreamSize(f);
    // StreamSize gives -1 when it cannot tell, so the first test covers both an unknown size and
    // an empty file.
    if (s <= 0 || static_cast<u64>(s) >= k4GiB) {
        fclose(f);
        return nullptr;
    }
    size = static_cast<u64>(s);
    return f;
}

// Adds the file after what the container already holds. With 10 bytes present and a 5-byte file,
// the data lands at indexes 10 to 14; on failure the container is cut back to 10.
template <typename Container>
bool AppendFile(const std::string& path, Container& out) {
    u64 size;
    FILE* f = OpenForBinaryRead(path, size);
    if (f == nullptr) return false;
    const size_t before = out.size();
    bool ok = true;
    // Growing the container can throw when memory runs out. Catching it here lets the stream be
    // closed and the failure come back as false.
    try {
        out.resize(before + static_cast<size_t>(size));
        ok = ReadExactly(f, reinterpret_cast<char*>(&out[before]), size);
    } catch (const std::exception&) {
        ok = false;
    }
    fclose(f);
    if (!ok) out.resize(before);
    return ok;
}

// Opening with "wb" empties an existing file at once, so a later failure leaves it partly written.
// With n equal to 0, data is not touched and an empty file results.
bool WriteWhole(const std::string& path, const void* data, size_t n) {
    FILE* f = fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool written = n == 0 || fwrite(data, 1, n, f) == n;
    // Buffered bytes may be written out only at this point, so a full disk can show up here even
    // when fwrite succeeded.
    const bool closed = fclose(f) == 0;
    return written && closed;
}

// Applies `removeOne` to each path, dropping from the list the ones it removed;
// true when it removed them all.
bool RemoveEach(std::list<std::string>& paths, bool (*removeOne)(const std::string&)) {
    bool ok = true;
    // Erasing invalidates the current iterator, so the loop continues from the one erase returns.
    // Paths that could not be removed stay in the list, and the ones after them are still tried.
    for (auto it = paths.begin(); it != paths.end();) {
        if (removeOne(*it)) {
            it = paths.erase(it);
        } else {
            ok = false;
            ++it;
        }
    }
    return ok;
}

}  // namespace

int IFileSystem::get_file_state(const std::string& path) {
    if (path.empty()) return 2;
    struct stat st;
    // Links are followed, so a link to a folder counts as a folder. Any failure of stat gives 3,
    // including a denied permission or a link whose target is gone.
    if (stat(IPathFile::RemoveFinalSlash(path).c_str(), &st) != 0) return 3;
    if (S_ISDIR(st.st_mode)) return 1;
    if (S_ISREG(st.st_mode)) return 0;
    return 2;
}

bool IFileSystem::get_file_stat(const std::string& path, struct stat& st) {
    if (path.empty()) return false;
    return stat(IPathFile::RemoveFinalSlash(path).c_str(), &st) == 0;
}

bool IFileSystem::FileEsiste(const std::string& path) {
    return get_file_state(path) == 0;
}

bool IFileSystem::FolderEsiste(const std::string& path) {
    return get_file_state(path) == 1;
}

// Fills size and time but not name, which the listing sets itself. Anything but a folder is
// accepted, and props is untouched on failure.
bool IFileSystem::getFileProps(std::string path, SUserDataFileProperties& props) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    props.size = static_cast<u64>(st.st_size);
    gmtime_r(&st.st_mtime, &props.lastChange);
    return true;
}

int IFileSystem::dateAndTimeLastChange(const std::string& path, struct tm& out) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
    gmtime_r(&st.st_mtime, &out);
    return 0;
}

// Names starting with a dot are left out, and the pushed names carry no folder part. A link to a
// file is listed because stat follows it.
void IFileSystem::getAllFilesIn(const std::string& folder, std::list<std::string>& out, std::string pattern) {
    ForEachEntry(folder, [&](const std::string& name) {
        if (name[0] == '.') return;
        struct stat st;
        if (stat((folder + name).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return;
        if (MatchesPattern(name, pattern)) out.push_back(name);
    });
}

void IFileSystem::getAllFilesIn(const std::string& folder, std::list<std::string>& out,
                                const std::list<std::string>& patterns) {
    if (patterns.empty()) {
        getAllFilesIn(folder, out, std::string("*.*"));
        return;
    }
    // The patterns run one after the other, so a file that matches two of them is appended twice:
    // "*.*" with "*.txt" gives "a.txt" two times.
    for (const std::string& p : patterns) getAllFilesIn(folder, out, p);
}

// The flag and the pattern take no part in the choice: subfolders are listed whatever their name,
// unless it starts with a dot.
void IFileSystem::getAllDirsIn(bool, const std::string& folder, std::list<std::string>& out,
                               const std::string&) {
    ForEachEntry(folder, [&](const std::string& name) {
        if (name[0] == '.') return;
        struct stat st;
        if (stat((folder + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) out.push_back(name);
    });
}

void IFileSystem::getAllDirsIn(bool flag, const std::string& folder, std::list<std::string>& out,
                               const std::list<std::string>& patterns) {
    for (const std::string& p : patterns) getAllDirsIn(flag, folder, out, p);
}

void IFileSystem::getAllFilePropsIn(bool, const std::string& folder,
                                    std::vector<SUserDataFileProperties>& out, const std::string&) {
    ForEachEntry(folder, [&](const std::string& name) {
        if (name[0] == '.') return;
        SUserDataFileProperties props;
        props.name = name;
        if (getFileProps(folder + name, props)) out.push_back(props);
    });
}

void IFileSystem::getAllFilePropsIn(bool flag, const std::string& folder,
                                    std::vector<SUserDataFileProperties>& out,
                                    const std::list<std::string>& patterns) {
    for (const std::string& p : patterns) getAllFilePropsIn(flag, folder, out, p);
}

// Reads the entries of this one folder and, unlike the listings above, pushes them with the folder
// in front. The extension comes without its dot: "txt" is compared as ".txt".
void IFileSystem::getAllFilesInRicorsiva(bool, const std::string& folder, std::list<std::string>& out,
                                         const std::string& ext) {
    const std::string dotted = "." + ext;
    std::printf("%s\n", dotted.c_str());
    DIR* d = opendir(folder.c_str());
    if (d == nullptr) return;
    while (struct dirent* e = readdir(d)) {
        const std::string full = folder + e->d_name;
        std::printf("%s\n", full.c_str());
        const std::string::size_type dot = full.rfind('.');
        if (dot != std::string::npos && full.compare(dot, std::string::npos, dotted) == 0)
            out.push_back(full);
    }
    closedir(d);
}

void IFileSystem::getAllFilesInRicorsiva(bool flag, const std::string& folder, std::list<std::string>& out,
                                         const std::list<std::string>& exts) {
    for (const std::string& e : exts) getAllFilesInRicorsiva(flag, folder, out, e);
}

// Walks up until a folder exists, then creates the missing ones on the way down. For the folder
// "/a/b/c" with only "/a" present, missing becomes b, c and the loop below makes "/a/b" and then
// "/a/b/c".
int IFileSystem::BuildFullPathE(const std::string& path, bool isFolder) {
    if (path.empty()) return 2;
    std::string work = path;
    if (isFolder) {
        if (IsSep(work.back())) work.pop_back();
    } else {
        // For a file path the last part is the file's own name, so only what stands before it is
        // built.
        const std::string::size_type p = IPathFile::GetPosLastSlash(work);
        if (p != std::string::npos) work.resize(p);
    }
    std::list<std::string> missing;
    while (!FolderEsiste(work)) {
        const std::string::size_type p = IPathFile::GetPosLastSlash(work);
        if (p == std::string::npos) return 2;  // no existing ancestor
        // Pushed at the front because the walk meets the deepest name first, while creation must
        // start with the highest.
        missing.push_front(work.substr(p + 1));
        work.resize(p);
    }
    int result = 0;
    for (const std::string& name : missing) {
        work += "/";
        work += name;
        // A doubled separator yields an empty name. Its slash is kept in the path, but there is
        // nothing to create.
        if (name.empty()) continue;
        // Another process may create the folder between the check above and this call, so EEXIST
        // counts as success when a folder is there.
        if (mkdir(work.c_str(), 0774) != 0 && !(errno == EEXIST && FolderEsiste(work))) {
            result = 1;
            break;
        }
    }
    // The wait of 100 ms also applies when nothing was missing. copyFolderRecursive comes here
    // once for each folder, so a tree of 50 folders spends at least 5 seconds waiting.
    usleep(100000);
    return result;
}

int IFileSystem::BuildFullPath(const std::string& path, bool isFolder) {
    return BuildFullPathE(path, isFolder);
}

bool IFileSystem::RemoveFile(const std::string& path) {
    return std::remove(path.c_str()) == 0;
}

bool IFileSystem::DeleteAllFilesIn(const std::string& folder, const std::string& pattern) {
    std::list<std::string> names;
    // The names are gathered before anything is deleted, so the folder does not change while it is
    // being read.
    getAllFilesIn(folder, names, pattern);
    bool ok = true;
    for (const std::string& n : names)
        if (std::remove((folder + n).c_str()) != 0) ok = false;
    return ok;
}

bool IFileSystem::DeleteAllFilesIn(const std::string& path) {
    std::string folder, name, ext;
    IPathFile::EstraiFileSystemStrings(path, &folder, &name, &ext);
    if (!(path.find('?') != std::string::npos && path.find('*') != std::string::npos)) {
        name += "*";
        if (!ext.empty()) ext = "." + ext + "*";
    }
    return DeleteAllFilesIn(folder, name + ext);
}

// Given a regular file, this empties the folder that contains it, which is why MoveFileToTrash
// deals with files itself. With removeFolder false the emptied folder stays. The flag is only
// handed down to the recursive calls.
bool IFileSystem::RemovePaths(bool flag, const std::string& path, bool removeFolder, std::string* reported) {
    if (path.empty()) {
        if (reported != nullptr) *reported = path;
        return false;
    }
    // Links are never followed: a link is removed itself.
    const std::string entry = WithoutFinalSeps(path);
    struct stat st;
    // An absent path counts as removed, so repeating a removal succeeds.
    if (lstat(entry.c_str(), &st) != 0) return true;  // nothing there
    std::string folder;
    if (S_ISLNK(st.st_mode)) {
        if (unlink(entry.c_str()) == 0) return true;
        if (reported != nullptr) *reported = entry;
        return false;
    } else if (S_ISREG(st.st_mode)) {
        std::string::size_type p = IPathFile::GetPosLastSlash(entry);
        if (p != std::string::npos) {
            TrovaLastSlashContiguiFinali(entry, p);
            folder = entry.substr(0, p);
        }
    } else if (S_ISDIR(st.st_mode)) {
        folder = entry;
    } else {
        return false;
    }
    folder = IPathFile::AddPath(folder, std::string(), '/');
    // Guards against wiping the root or a very short path: "/a/" has 3 characters and is refused,
    // "/ab/" has 4 and passes.
    if (folder.size() < 4) {
        if (reported != nullptr) *reported = folder;
        return false;
    }

    std::list<std::string> files, dirs;
    ForEachEntry(folder, [&](const std::string& name) {
        // Entries starting with a dot are kept. A folder holding one loses its other contents, and
        // then rmdir fails because it is not empty.
        if (name[0] == '.') return;
        struct stat es;
        // Because lstat does not follow links, a link to a folder lands among the files and is
        // unlinked, leaving its target's contents alone.
        if (lstat((folder + name).c_str(), &es) != 0) return;
        (S_ISDIR(es.st_mode) ? dirs : files).push_back(name);
    });
    for (const std::string& n : files) {
        if (unlink((folder + n).c_str()) != 0) {
            if (reported != nullptr) *reported = folder + n;
            return false;
        }
    }
    for (const std::string& n : dirs) {
        // The inner call gets no reported pointer, so after a failure deep down the caller sees
        // the direct child of its own folder, not the exact entry.
        if (!RemovePaths(flag, folder + n, true, nullptr)) {
            if (reported != nullptr) *reported = folder + n;
            return false;
        }
    }
    // Set before rmdir, so a failure there still names this folder, with its final separator. Full
    // success replaces it with the form without one.
    if (reported != nullptr) *reported = folder;
    if (!removeFolder) return true;
    if (rmdir(folder.c_str()) != 0) return false;
    if (reported != nullptr) *reported = folder.substr(0, folder.size() - 1);
    return true;
}

// The removal is permanent: nothing is kept for restoring.
bool IFileSystem::MoveDirectoryToTrash(const std::string& path) {
    return RemovePaths(false, path, true, nullptr);
}

bool IFileSystem::MoveFileToTrash(const std::string& path) {
    // A file (or a link) is removed alone, never its folder.
    const std::string entry = WithoutFinalSeps(path);
    struct stat st;
    // Folders and absent paths fall through to RemovePaths, which deletes the folder with its
    // contents or answers true when nothing is there.
    if (!entry.empty() && lstat(entry.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
        return unlink(entry.c_str()) == 0;
    return RemovePaths(false, path, true, nullptr);
}

bool IFileSystem::MoveDirectoriesToTrash(std::list<std::string>& paths) {
    return RemoveEach(paths, &IFileSystem::MoveDirectoryToTrash);
}

bool IFileSystem::MoveFilesToTrash(std::list<std::string>& paths) {
    return RemoveEach(paths, &IFileSystem::MoveFileToTrash);
}

bool IFileSystem::copyFile(const std::string& src, const std::string& dst, bool failIfExists) {
    if (failIfExists && FileEsiste(dst)) return false;
    struct stat sst, dst_st;
    const int in = ApriFileDaLeggere(src, ~0ull, &sst);
    if (in < 0) return false;
    // Equal device and inode mean the same file, even through a link or another name. Opening it
    // with O_TRUNC would empty the source before a byte was read.
    if ((stat(dst.c_str(), &dst_st) == 0 && dst_st.st_dev == sst.st_dev && dst_st.st_ino == sst.st_ino)) {
        close(in);  // not a file, or a copy onto itself
        return false;
    }
    // O_EXCL makes the open itself fail if the target appeared after the check at the top, so
    // failIfExists holds against other processes too.
    const int out =
        open(dst.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (failIfExists ? O_EXCL : 0), 0666);
    if (out < 0) {
        close(in);
        return false;
    }
    std::unique_ptr<char[]> buf(new (std::nothrow) char[65536]);
    bool ok = buf != nullptr;
    while (ok) {
        const ssize_t r = read(in, buf.get(), 65536);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            ok = r == 0;
            break;
        }
        const char* p = buf.get();
        size_t n = static_cast<size_t>(r);
        // A write may take only part of the data: if 40000 of 65536 bytes go out, the pointer
        // advances and the remaining 25536 are tried again.
        while (ok && n > 0) {
            const ssize_t w = write(out, p, n);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                ok = false;
                break;
            }
            p += w;
            n -= static_cast<size_t>(w);
        }
    }
    close(in);
    // Some file systems report a write error only on close. After a failure the partial target
    // stays on disk.
    if (close(out) != 0) ok = false;
    return ok;
}

bool IFileSystem::copyFiles(const std::string& srcFolder, const std::string& dstFolder,
                            const std::string& pattern) {
    std::list<std::string> names;
    getAllFilesIn(srcFolder, names, pattern);
    // No matching file counts as failure, and the target folder is then not created.
    if (names.empty() || BuildFullPath(dstFolder, true) != 0) return false;
    bool ok = true;
    for (const std::string& n : names)
        if (!n.empty() && !copyFile(srcFolder + n, dstFolder + n, false)) ok = false;
    return ok;
}

// An empty source still creates the target and succeeds. One failed copy does not stop the others,
// but the result is then false.
bool IFileSystem::copyFolderRecursive(const std::string& srcFolder, const std::string& dstFolder) {
    if (!FolderEsiste(srcFolder) || BuildFullPath(dstFolder, true) != 0) return false;
    bool ok = true;
    std::list<std::string> files, dirs;
    getAllFilesIn(srcFolder, files, std::string("*.*"));
    for (const std::string& n : files)
        if (!copyFile(srcFolder + n, dstFolder + n, false)) ok = false;
    getAllDirsIn(false, srcFolder, dirs, std::string("*.*"));
    for (const std::string& n : dirs)
        if (!copyFolderRecursive(srcFolder + n + "/", dstFolder + n + "/")) ok = false;
    return ok;
}

// Folders are refused by the check. An existing target file is replaced, and a move to another
// file system fails.
bool IFileSystem::RinominaFile(const std::string& from, const std::string& to) {
    if (!FileEsiste(from)) return false;
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool IFileSystem::ScriviTextSuFile(const std::string& path, const std::string& text) {
    return WriteWhole(path, text.data(), text.size());
}

// Reads until the end instead of trusting a size, so an empty file succeeds with empty text,
// whereas the binary readers refuse it. After a read error the text read so far remains.
bool IFileSystem::LeggiFileAsText(const std::string& path, std::string& text) {
    text.clear();
    FILE* f = ApriStreamDaLeggere(path);
    if (f == nullptr) return false;
    char buf[16384];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    const bool ok = !ferror(f);
    fclose(f);
    return ok;
}

bool IFileSystem::LeggiFileAsTextLines(const std::string& path, std::list<std::string>& lines) {
    lines.clear();
    FILE* f = ApriStreamDaLeggere(path);
    if (f == nullptr) return false;
    std::string line;
    // An int, so that EOF stays distinct from a byte of value 0xFF.
    int c;
    // One entry per '\n'-ended line, plus the text after the last '\n' (empty
    // when the file ends with '\n').
    while ((c = std::fgetc(f)) != EOF) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line.push_back(static_cast<char>(c));
        }
    }
    // Runs even when nothing was read, so an empty file gives one empty entry. A '\r' is kept:
    // "a\r\nb" gives "a\r" and "b".
    lines.push_back(line);
    fclose(f);
    return true;
}

bool IFileSystem::LeggiFileAsBinary(const std::string& path, std::vector<u8>& data) {
    return AppendFile(path, data);
}

// The caller owns the buffer and frees it with delete[]. On entry it must be null or come from
// new[], since it is released here.
bool IFileSystem::LeggiFileAsBinary(const std::string& path, char*& buffer, u32& size) {
    u64 n;
    size = 0;
    FILE* f = OpenForBinaryRead(path, n);
    if (f == nullptr) return false;
    size = static_cast<u32>(n);
    // The old buffer is given up only once the file is open; if opening fails it stays in place,
    // with size 0.
    delete[] buffer;
    buffer = new (std::nothrow) char[size];
    const bool ok = buffer != nullptr && ReadExactly(f, buffer, n);
    fclose(f);
    if (!ok) {
        delete[] buffer;
        buffer = nullptr;
        size = 0;
    }
    return ok;
}

bool IFileSystem::LeggiFileAsBinary(const std::string& path, std::string& data) {
    return AppendFile(path, data);
}

bool IFileSystem::WriteFileAsBinary(const std::string& path, const void* data, u32 size) {
    if (path.empty() || data == nullptr || size == 0) return false;
    return WriteWhole(path, data, size);
}

s64 CFilePosix::FilePosixGetDim(int fd) {
    // A descriptor that cannot seek, such as a pipe, stops here with -1.
    const off_t cur = lseek(fd, 0, SEEK_CUR);
    if (cur < 0) return -1;
    const off_t end = lseek(fd, 0, SEEK_END);
    lseek(fd, cur, SEEK_SET);
    return static_cast<s64>(end);
}

int IFileSystem::ApriFileDaLeggere(const std::string& path, u64 maxSize, struct stat* out) {
    int fd;
    do {
        // O_NONBLOCK keeps the open of a FIFO from waiting for a writer, and O_NOCTTY keeps a
        // terminal from becoming the controlling one.
        fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    struct stat st;
    int err = 0;
    // The checks use the open descriptor, not the path, so they describe the file that will be
    // read even if the name is replaced meanwhile.
    if (fstat(fd, &st) != 0)
        err = errno;
    else if (S_ISDIR(st.st_mode))
        err = EISDIR;
    else if (!S_ISREG(st.st_mode))
        err = EINVAL;
    else if (st.st_size < 0 || static_cast<u64>(st.st_size) > maxSize)
        err = EFBIG;
    if (err == 0) {
        const int flags = fcntl(fd, F_GETFL);
        if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) err = errno;
    }
    if (err != 0) {
        // close may change errno, so the reason saved in err is put back afterwards.
        close(fd);
        errno = err;
        return -1;
    }
    if (out) *out = st;
    return fd;
}

FILE* IFileSystem::ApriStreamDaLeggere(const std::string& path) {
    const int fd = ApriFileDaLeggere(path);
    if (fd < 0) return nullptr;
    FILE* f = fdopen(fd, "rb");
    // Once fdopen succeeds the stream owns the descriptor and fclose closes it; after a failure it
    // must be closed here.
    if (f == nullptr) {
        const int err = errno;
        close(fd);
        errno = err;
    }
    return f;
}

// ENOTDIR arises when a part of the path that should be a folder is something else.
bool IFileSystem::ErroreFileMancante(int err) {
    return err == ENOENT || err == ENOTDIR;
}

std::string IFileSystem::Assoluto(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    std::vector<char> buf(4096);
    while (getcwd(buf.data(), buf.size()) == nullptr) {
        // ERANGE means the buffer is too small, so it doubles from 4096; the last size tried is 2
        // MiB.
        if (errno != ERANGE || buf.size() > (1u << 20)) return path;
        buf.resize(buf.size() * 2);
    }
    std::string cwd(buf.data());
    if (cwd.empty() || cwd.back() != '/') cwd += '/';
    return cwd + path;
}

std::string IFileSystem::CartellaTemporanea() {
    const char* t = std::getenv("TMPDIR");
    std::string d = (t && *t) ? std::string(t) : std::string("/tmp");
    while (d.size() > 1 && d.back() == '/') d.pop_back();
    return Assoluto(d);
}

namespace {

const char kXXXXXX[] = "XXXXXX";

bool FinisceConXXXXXX(const std::string& s) {
    // The length test comes first because size() - 6 would wrap around for a shorter string.
    return s.size() >= 6 && s.compare(s.size() - 6, 6, kXXXXXX) == 0;
}

// Six characters for a unique name.
void Casuali(std::string& s, size_t da) {
    static const char kAlfabeto[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char r[6];
    // With GRND_NONBLOCK the call fails instead of waiting while the system's random source is not
    // ready. The fallback mixes clock, process id and a counter, so that calls within one clock
    // tick still differ.
    if (getrandom(r, sizeof r, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof r)) {
        static unsigned contatore = 0;
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        u64 x = static_cast<u64>(ts.tv_nsec) ^ (static_cast<u64>(getpid()) << 20) ^
                (++contatore * 0x9E3779B97F4A7C15ull);
        for (unsigned char& c : r) {
            x ^= x >> 33;
            x *= 0xFF51AFD7ED558CCDull;
            c = static_cast<unsigned char>(x >> 56);
        }
    }
    // The terminator is excluded, leaving 62 characters: a byte of 65 gives index 3, 'D'. Two
    // calls may yield the same name, which the exclusive open detects.
    for (size_t i = 0; i < 6; ++i) s[da + i] = kAlfabeto[r[i] % (sizeof kAlfabeto - 1)];
}

int ApriNuovo(const std::string& path, mode_t mode) {
    int fd;
    do {
        fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

int IFileSystem::CreaFileNuovo(const std::string& path, mode_t mode, std::string* made) {
    if (path.empty()) {
        errno = ENOENT;
        return -1;
    }
    if (!FinisceConXXXXXX(path)) {
        const int fd = ApriNuovo(path, mode);
        if (fd >= 0 && made) *made = path;
        return fd;
    }
    std::string nome = path;
    for (int i = 0; i < 100; ++i) {
        // Only the last six characters are rewritten: for "/tmp/aXXXXXX", of length 12, they start
        // at index 6.
        Casuali(nome, nome.size() - 6);
        const int fd = ApriNuovo(nome, mode);
        if (fd >= 0) {
            if (made) *made = nome;
            return fd;
        }
        // Only a name already taken is worth another try; an absent folder or a denied permission
        // would fail the same way each time.
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

int IFileSystem::CreaFileSenzaNome(const std::string& folder, const std::string& fallback, mode_t mode) {
#ifdef O_TMPFILE
    if (!folder.empty()) {
        int fd;
        do {
            fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
        } while (fd < 0 && errno == EINTR);
        // Any failure, such as a file system without O_TMPFILE support, leads on to the named
        // fallback.
        if (fd >= 0) return fd;
    }
#endif
    std::string nome;
    const int fd = CreaFileNuovo(fallback, mode, &nome);
    if (fd < 0) return -1;
    // Unlinked only while the name still leads to the file just made.
    struct stat a, b;
    if (fstat(fd, &a) != 0 || lstat(nome.c_str(), &b) != 0 || a.st_dev != b.st_dev || a.st_ino != b.st_ino ||
        unlink(nome.c_str()) != 0) {
        close(fd);
        errno = EEXIST;
        return -1;
    }
    return fd;
}
