// File system helpers over POSIX calls and standard streams. All static.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <list>
#include <string>
#include <vector>

#include "filesystem-structs.h"
#include "qel_types.h"

class IFileSystem {
  public:
    IFileSystem() = delete;

    // 0 regular file, 1 folder, 2 empty path or other kind, 3 nothing there.
    // One trailing separator is ignored.
    static int get_file_state(const std::string& path);
    static bool get_file_stat(const std::string& path, struct stat& st);
    static bool FileEsiste(const std::string& path);
    static bool FolderEsiste(const std::string& path);
    static bool getFileProps(std::string path, SUserDataFileProperties& props);
    static int dateAndTimeLastChange(const std::string& path, struct tm& out);

    // Listings append; the folder must end with a separator.
    static void getAllFilesIn(const std::string& folder, std::list<std::string>& out, std::string pattern);
    static void getAllFilesIn(const std::string& folder, std::list<std::string>& out,
                              const std::list<std::string>& patterns);
    static void getAllDirsIn(bool flag, const std::string& folder, std::list<std::string>& out,
                             const std::string& pattern);
    static void getAllDirsIn(bool flag, const std::string& folder, std::list<std::string>& out,
                             const std::list<std::string>& patterns);
    static void getAllFilePropsIn(bool flag, const std::string& folder,
                                  std::vector<SUserDataFileProperties>& out, const std::string& pattern);
    static void getAllFilePropsIn(bool flag, const std::string& folder,
                                  std::vector<SUserDataFileProperties>& out,
                                  const std::list<std::string>& patterns);
    static void getAllFilesInRicorsiva(bool flag, const std::string& folder, std::list<std::string>& out,
                                       const std::string& ext);
    static void getAllFilesInRicorsiva(bool flag, const std::string& folder, std::list<std::string>& out,
                                       const std::list<std::string>& exts);

    // 0 done, 1 a folder could not be created, 2 empty path or no existing ancestor.
    static int BuildFullPathE(const std::string& path, bool isFolder);
    static int BuildFullPath(const std::string& path, bool isFolder);

    static bool RemoveFile(const std::string& path);
    static bool DeleteAllFilesIn(const std::string& folder, const std::string& pattern);
    static bool DeleteAllFilesIn(const std::string& path);
    static bool RemovePaths(bool flag, const std::string& path, bool removeFolder,
                            std::string* reported = nullptr);
    static bool MoveDirectoryToTrash(const std::string& path);
    static bool MoveFileToTrash(const std::string& path);
    static bool MoveDirectoriesToTrash(std::list<std::string>& paths);
    static bool MoveFilesToTrash(std::list<std::string>& paths);
    static bool copyFile(const std::string& src, const std::string& dst, bool failIfExists);
    static bool copyFiles(const std::string& srcFolder, const std::string& dstFolder,
                          const std::string& pattern);
    static bool copyFolderRecursive(const std::string& srcFolder, const std::string& dstFolder);
    static bool RinominaFile(const std::string& from, const std::string& to);

    static bool ScriviTextSuFile(const std::string& path, const std::string& text);
    static bool LeggiFileAsText(const std::string& path, std::string& text);
    static bool LeggiFileAsTextLines(const std::string& path, std::list<std::string>& lines);
    // Files of 4 GiB or more are refused.
    static bool LeggiFileAsBinary(const std::string& path, std::vector<u8>& data);
    static bool LeggiFileAsBinary(const std::string& path, char*& buffer, u32& size);
    static bool LeggiFileAsBinary(const std::string& path, std::string& data);
    static bool WriteFileAsBinary(const std::string& path, const void* data, u32 size);

    // Every file the library reads is opened through here: without blocking
    // and close-on-exec, and kept only when it is a regular file of at most
    // maxSize bytes (so a FIFO, a folder or a device answers at once). The
    // descriptor reads normally (blocking); -1 with errno set otherwise:
    // open's error, EISDIR for a folder, EINVAL for any other kind, EFBIG
    // above maxSize. st, when given, receives the file's status.
    static int ApriFileDaLeggere(const std::string& path, u64 maxSize = ~0ull, struct stat* st = nullptr);
    // The same as a binary stream; null with errno set.
    static FILE* ApriStreamDaLeggere(const std::string& path);
    // Whether an errno of ApriFileDaLeggere means that nothing is at the path.
    static bool ErroreFileMancante(int err);

    // The folder for temporary files: $TMPDIR when set and not empty, else
    // /tmp; absolute, without a final separator.
    static std::string CartellaTemporanea();
    // The path made absolute against the current folder (unchanged when that
    // is unknown).
    static std::string Assoluto(const std::string& path);
    // A new file created exclusively (never through a link) with the given
    // mode, which the umask and the folder's default rights then narrow as
    // for any new file: at `path`, or at a unique name when path ends with
    // "XXXXXX" (those characters replaced; *made receives the name). Read-write,
    // close-on-exec; -1 with errno set.
    static int CreaFileNuovo(const std::string& path, mode_t mode, std::string* made = nullptr);
    // A new empty file that no name leads to, read-write and close-on-exec:
    // made with O_TMPFILE in folder, else created at `fallback` as above and
    // unlinked at once. Nothing is left on disk when the process dies. -1
    // with errno set when neither can be made.
    static int CreaFileSenzaNome(const std::string& folder, const std::string& fallback, mode_t mode);
};

class CFilePosix {
  public:
    CFilePosix() = delete;
    // Size of an open file; the file position is restored.
    static s64 FilePosixGetDim(int fd);
};
