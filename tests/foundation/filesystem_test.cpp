/*
 * Checks the file-system helpers against real files: queries, listings, folder creation, removal,
 * copying, whole-file reads and writes, and the opening and creation of descriptors. The fixture
 * tests build their files in the scratch folder dir_, call the static functions, then compare both
 * the returned value and what is left on disk. Working directory, umask, alarm and TMPDIR belong
 * to the whole process; the tests that change the last three set them back before they end.
 */
#include "filesystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <list>
#include <sstream>
#include <string>
#include <vector>

#include "scratch_test.h"

namespace {

class FileSystemTest : public ScratchTest {
  protected:
    // For cases that need short or relative paths, such as a bare file name with no folder in
    // front.
    void EnterScratch() { ASSERT_EQ(chdir(dir_.c_str()), 0); }

    // Here the file is named relative to the scratch folder.
    void Write(const std::string& rel, const std::string& bytes) const { ScratchTest::Write(P(rel), bytes); }
    // mkdir makes one level only, so tests must create the outer folder before the inner one.
    void MkDir(const std::string& rel) const { ASSERT_EQ(mkdir(P(rel).c_str(), 0755), 0) << rel; }
    // Takes the path as it stands, without P(), so relative paths depend on EnterScratch. stat
    // follows links, and a missing path gives false.
    static bool IsDir(const std::string& path) {
        struct stat st;
        return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
};

TEST_F(FileSystemTest, EntryStateIgnoresOneTrailingSeparator) {
    Write("file.txt", "x");
    MkDir("dir");
    ASSERT_EQ(mkfifo(P("pipe").c_str(), 0600), 0);
    struct Case {
        std::string path;
        int state;
    };
    // The states are 0 for a regular file, 1 for a folder, 2 for an empty path or another kind of
    // entry such as a FIFO, and 3 for a missing one. The separator dropped may be a slash or a
    // backslash.
    const std::vector<Case> cases = {
        {"", 2},        {P("missing"), 3}, {P("file.txt"), 0}, {P("file.txt/"), 0}, {P("file.txt\\"), 0},
        {P("dir"), 1},  {P("dir/"), 1},    {P("dir//"), 1},  // tests "dir/", still the folder
        {P("pipe"), 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IFileSystem::get_file_state(c.path), c.state) << c.path;
        EXPECT_EQ(IFileSystem::FileEsiste(c.path), c.state == 0) << c.path;
        EXPECT_EQ(IFileSystem::FolderEsiste(c.path), c.state == 1) << c.path;
        struct stat st;
        // get_file_stat only asks whether the entry can be examined: the FIFO has state 2 yet
        // succeeds, while the empty path has state 2 and fails.
        EXPECT_EQ(IFileSystem::get_file_stat(c.path, st), !c.path.empty() && c.state != 3) << c.path;
    }
}

TEST_F(FileSystemTest, PropertiesGiveSizeAndUtcModificationTime) {
    Write("f.bin", std::string(1234, 'a'));
    // 1000000000 s after the epoch is 2001-09-09 01:46:40 UTC.
    struct timeval times[2] = {{1000000000, 0}, {1000000000, 0}};
    // utimes takes the access time first and the modification time second; both are set alike
    // here.
    ASSERT_EQ(utimes(P("f.bin").c_str(), times), 0);

    SUserDataFileProperties props;
    // getFileProps fills size and time but leaves the name to the caller, so a name set beforehand
    // must survive.
    props.name = "kept";
    ASSERT_TRUE(IFileSystem::getFileProps(P("f.bin"), props));
    EXPECT_EQ(props.name, "kept");
    EXPECT_EQ(props.size, 1234u);
    // tm_year counts from 1900 and tm_mon from 0, so 101 and 8 mean September 2001. The hour would
    // differ under a local time zone with an offset from UTC.
    EXPECT_EQ(props.lastChange.tm_year, 101);
    EXPECT_EQ(props.lastChange.tm_mon, 8);
    EXPECT_EQ(props.lastChange.tm_mday, 9);
    EXPECT_EQ(props.lastChange.tm_hour, 1);
    EXPECT_EQ(props.lastChange.tm_min, 46);
    EXPECT_EQ(props.lastChange.tm_sec, 40);

    struct tm t = {};
    // This function answers 0 or -1, not true or false. Folders are refused as well, though they
    // too have a modification time.
    EXPECT_EQ(IFileSystem::dateAndTimeLastChange(P("f.bin"), t), 0);
    EXPECT_EQ(t.tm_year, 101);
    EXPECT_EQ(t.tm_min, 46);

    MkDir("d");
    EXPECT_FALSE(IFileSystem::getFileProps(P("d"), props));
    EXPECT_FALSE(IFileSystem::getFileProps(P("missing"), props));
    EXPECT_EQ(IFileSystem::dateAndTimeLastChange(P("d"), t), -1);
    EXPECT_EQ(IFileSystem::dateAndTimeLastChange(P("missing"), t), -1);
}

TEST(FilePropertiesRecord, NewRecordsAndEquality) {
    SUserDataFileProperties a;
    EXPECT_EQ(a.name, "");
    EXPECT_EQ(a.size, 0u);
    EXPECT_EQ(a.lastChange.tm_year, 0);
    // Real days of the month start at 1, so the time in an unfilled record equals no real date.
    EXPECT_EQ(a.lastChange.tm_mday, 0);

    a.name = "x";
    a.size = 5;
    a.lastChange.tm_min = 3;
    SUserDataFileProperties b = a;
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    b.name = "X";
    EXPECT_TRUE(a != b);
    // b is reset from a before each change, so that every comparison rests on one differing field
    // alone.
    b = a;
    b.size = 6;
    EXPECT_FALSE(a == b);
    b = a;
    b.lastChange.tm_sec = 1;
    EXPECT_FALSE(a == b);
}

TEST_F(FileSystemTest, FileListingsMatchTheWholeExtensionPattern) {
    // These names cover upper case, no extension, a leading dot, two dots, and a pattern that
    // occurs before the last extension. The folder added below has a matching name and must stay
    // out of file listings.
    for (const char* n : {"curve.etp", "curve.ETP", "readme", ".hidden.etp", "a.b.log", "x.etp.bak"})
        Write(n, "1");
    MkDir("sub.etp");

    std::list<std::string> out;
    IFileSystem::getAllFilesIn(dir_, out, "*.etp");
    EXPECT_EQ(out, (std::list<std::string>{"curve.etp"}));

    out.clear();
    IFileSystem::getAllFilesIn(dir_, out, "*.log");
    EXPECT_EQ(out, (std::list<std::string>{"a.b.log"}));

    out.clear();
    IFileSystem::getAllFilesIn(dir_, out, "*.*");
    // The system returns directory entries in no set order, so listings with several results are
    // sorted before comparison.
    out.sort();
    // The pattern *.* also takes readme, which has no dot, but still leaves out .hidden.etp and
    // the folder.
    EXPECT_EQ(out, (std::list<std::string>{"a.b.log", "curve.ETP", "curve.etp", "readme", "x.etp.bak"}));

    // Listings append.
    out = {"old"};
    IFileSystem::getAllFilesIn(dir_, out, "*.etp");
    IFileSystem::getAllFilesIn(dir_, out, "*.etp");
    EXPECT_EQ(out, (std::list<std::string>{"old", "curve.etp", "curve.etp"}));

    out.clear();
    // Results come pattern by pattern in the order of the list, so a.b.log precedes curve.etp
    // without sorting. An empty pattern list takes everything that *.* takes, hence the five names
    // below.
    IFileSystem::getAllFilesIn(dir_, out, std::list<std::string>{"*.log", "*.etp"});
    EXPECT_EQ(out, (std::list<std::string>{"a.b.log", "curve.etp"}));
    out.clear();
    IFileSystem::getAllFilesIn(dir_, out, std::list<std::string>{});
    EXPECT_EQ(out.size(), 5u);

    out.clear();
    IFileSystem::getAllFilesIn(P("missing/"), out, "*.*");
    EXPECT_TRUE(out.empty());
}

TEST_F(FileSystemTest, FolderAndPropertyListings) {
    MkDir("one");
    MkDir("two");
    MkDir(".hidden");
    Write("file.txt", "abc");
    Write("other", "");

    std::list<std::string> dirs;
    IFileSystem::getAllDirsIn(false, dir_, dirs, "ignored");
    dirs.sort();
    EXPECT_EQ(dirs, (std::list<std::string>{"one", "two"}));
    dirs.clear();
    IFileSystem::getAllDirsIn(false, dir_, dirs, std::list<std::string>{"a", "b"});
    // The pattern text has no effect on folders, but the listing runs once per pattern: two
    // patterns times two visible folders give four entries. An empty list therefore gives none,
    // unlike the file listing.
    EXPECT_EQ(dirs.size(), 4u);
    dirs.clear();
    IFileSystem::getAllDirsIn(false, dir_, dirs, std::list<std::string>{});
    EXPECT_TRUE(dirs.empty());

    std::vector<SUserDataFileProperties> props;
    IFileSystem::getAllFilePropsIn(false, dir_, props, "ignored");
    ASSERT_EQ(props.size(), 2u);
    // With two records, one swap is enough to undo the unknown directory order.
    if (props[0].name != "file.txt") std::swap(props[0], props[1]);
    EXPECT_EQ(props[0].name, "file.txt");
    EXPECT_EQ(props[0].size, 3u);
    EXPECT_EQ(props[1].name, "other");
    EXPECT_EQ(props[1].size, 0u);
    props.clear();
    IFileSystem::getAllFilePropsIn(false, dir_, props, std::list<std::string>{"a", "b"});
    // As with folders, each pattern repeats the whole listing: two files, twice.
    EXPECT_EQ(props.size(), 4u);
}

TEST_F(FileSystemTest, ExtensionListingGivesFullPathsOfOneFolder) {
    Write("a.csv", "");
    Write(".b.csv", "");
    Write("c.CSV", "");
    MkDir("d.csv");
    MkDir("deep");
    Write("deep/e.csv", "");
    std::list<std::string> out;
    // The extension is given without star or dot. Unlike getAllFilesIn, this listing returns full
    // paths and includes hidden names and even the folder d.csv; it does not go down into deep, so
    // e.csv is absent. Case still counts, so c.CSV needs its own search.
    IFileSystem::getAllFilesInRicorsiva(false, dir_, out, "csv");
    out.sort();
    EXPECT_EQ(out, (std::list<std::string>{P(".b.csv"), P("a.csv"), P("d.csv")}));
    out.clear();
    IFileSystem::getAllFilesInRicorsiva(false, dir_, out, std::list<std::string>{"CSV", "none"});
    EXPECT_EQ(out, (std::list<std::string>{P("c.CSV")}));
}

TEST_F(FileSystemTest, BuildFullPathCreatesMissingFoldersBelowAnExistingOne) {
    EnterScratch();
    MkDir("user");
    MkDir("out");
    // A plain file standing where a later case wants a folder.
    Write("out/file.txt", "x");
    struct Case {
        std::string path;
        bool isFolder;
        int result;
        std::string mustExist;     // folder created (or already there)
        std::string mustNotExist;  // nothing made there
    };
    // Result 0 means the folder is there afterwards, 1 that something blocks its creation, and 2
    // that the path gives no existing folder to start from. With isFolder false the last part is a
    // file name and is not created: out/a/b/report.txt makes out/a/b only. The cases share one
    // scratch folder, so their order matters: the second finds what the first made.
    const std::vector<Case> cases = {
        {"user/profiles/", true, 0, "user/profiles", ""},
        {"user/profiles/", true, 0, "user/profiles", ""},  // existing
        {"nouser/profiles/", true, 2, "", "nouser"},
        {"out/a/b/report.txt", false, 0, "out/a/b", ""},
        {"out/file.txt/sub/", true, 1, "", "out/file.txt/sub"},
        {"user\\win\\", true, 0, "user/win", ""},
        {"", true, 2, "", ""},
        {"lonefile.txt", false, 2, "", "lonefile.txt"},
        {dir_ + "abs/x/y", true, 0, dir_ + "abs/x/y", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IFileSystem::BuildFullPathE(c.path, c.isFolder), c.result) << c.path;
        if (!c.mustExist.empty()) {
            EXPECT_TRUE(IsDir(c.mustExist)) << c.path;
        }
        if (!c.mustNotExist.empty()) {
            EXPECT_FALSE(IsDir(c.mustNotExist)) << c.path;
        }
    }
    // The older variant leaves the folder in place too.
    EXPECT_EQ(IFileSystem::BuildFullPath("user/old/one/", true), 0);
    EXPECT_TRUE(IsDir("user/old/one"));
}

TEST_F(FileSystemTest, RemovePathsEmptiesAndRemovesATree) {
    MkDir("tree");
    MkDir("tree/sub");
    MkDir("tree/sub/deeper");
    Write("tree/a.txt", "1");
    Write("tree/sub/b", "2");
    Write("tree/sub/deeper/c.bin", "3");

    std::string reported;
    // The third argument tells whether the folder itself goes too. With false, only its contents
    // are removed and the reported path ends with a slash; with true, the reported path has none.
    EXPECT_TRUE(IFileSystem::RemovePaths(false, P("tree"), false, &reported));
    EXPECT_EQ(reported, P("tree/"));
    EXPECT_TRUE(IsDir(P("tree")));
    EXPECT_TRUE(std::filesystem::is_empty(P("tree")));

    MkDir("tree/again");
    EXPECT_TRUE(IFileSystem::RemovePaths(false, P("tree/"), true, &reported));
    EXPECT_EQ(reported, P("tree"));
    EXPECT_FALSE(Exists(P("tree")));

    // A missing folder counts as already removed and gives true, while an empty path is refused
    // and reports nothing.
    EXPECT_TRUE(IFileSystem::RemovePaths(false, P("missing"), true, &reported));
    reported.clear();
    EXPECT_FALSE(IFileSystem::RemovePaths(false, "", true, &reported));
    EXPECT_EQ(reported, "");
}

TEST_F(FileSystemTest, RemovePathsRefusesShortFolders) {
    // Relative names are needed here: the full scratch path would be too long to count as short.
    EnterScratch();
    MkDir("ab");
    Write("ab/keep", "k");
    std::string reported;
    EXPECT_FALSE(IFileSystem::RemovePaths(false, "/", true, &reported));
    EXPECT_EQ(reported, "/");
    EXPECT_FALSE(IFileSystem::RemovePaths(false, "ab", true, &reported));
    // The refused path is still reported, with its slash added, so a caller can name it in a
    // message.
    EXPECT_EQ(reported, "ab/");
    EXPECT_TRUE(Exists(P("ab/keep")));
}

TEST_F(FileSystemTest, RemovalNeverFollowsSymbolicLinks) {
    MkDir("outside");
    Write("outside/precious", "p");
    MkDir("tree");
    ASSERT_EQ(symlink(P("outside").c_str(), P("tree/link-to-dir").c_str()), 0);
    ASSERT_EQ(symlink(P("outside/precious").c_str(), P("tree/link-to-file").c_str()), 0);
    // A trailing slash makes the system resolve a link to its target. Since top-link is later
    // passed with one, the slash must be dropped before the link can be examined and removed as a
    // link.
    ASSERT_EQ(symlink(P("outside").c_str(), P("top-link").c_str()), 0);

    EXPECT_TRUE(IFileSystem::RemovePaths(false, P("tree"), true));
    EXPECT_FALSE(Exists(P("tree")));
    EXPECT_TRUE(Exists(P("outside/precious")));

    // A link given as the path is removed itself, not what it points to.
    EXPECT_TRUE(IFileSystem::MoveDirectoryToTrash(P("top-link/")));
    EXPECT_FALSE(Exists(P("top-link")));
    EXPECT_TRUE(Exists(P("outside/precious")));

    ASSERT_EQ(symlink(P("outside/precious").c_str(), P("file-link").c_str()), 0);
    EXPECT_TRUE(IFileSystem::MoveFileToTrash(P("file-link")));
    EXPECT_FALSE(Exists(P("file-link")));
    EXPECT_EQ(Read(P("outside/precious")), "p");
}

TEST_F(FileSystemTest, MoveFileToTrashRemovesOnlyThatFile) {
    MkDir("folder");
    Write("folder/target.txt", "t");
    Write("folder/sibling.txt", "s");
    EXPECT_TRUE(IFileSystem::MoveFileToTrash(P("folder/target.txt")));
    EXPECT_FALSE(Exists(P("folder/target.txt")));
    EXPECT_TRUE(Exists(P("folder/sibling.txt")));
    EXPECT_TRUE(IFileSystem::MoveFileToTrash(P("folder/target.txt")));  // already gone

    // One path exists and one does not; both count as done, so the call succeeds and the list ends
    // up empty.
    std::list<std::string> files = {P("folder/sibling.txt"), P("folder/none")};
    EXPECT_TRUE(IFileSystem::MoveFilesToTrash(files));
    EXPECT_TRUE(files.empty());
    EXPECT_TRUE(IsDir(P("folder")));
}

TEST_F(FileSystemTest, MoveDirectoriesToTrashKeepsTheOnesThatFail) {
    MkDir("first");
    Write("first/x", "x");
    ASSERT_EQ(mkfifo(P("second").c_str(), 0600), 0);  // neither a file nor a folder
    MkDir("third");
    // The failing entry stands in the middle to show that a failure does not stop the work on
    // later ones. Paths that were dealt with leave the list, so what remains is what failed.
    std::list<std::string> paths = {P("first"), P("second"), P("third")};
    EXPECT_FALSE(IFileSystem::MoveDirectoriesToTrash(paths));
    EXPECT_EQ(paths, (std::list<std::string>{P("second")}));
    EXPECT_FALSE(Exists(P("first")));
    EXPECT_FALSE(Exists(P("third")));
}

TEST_F(FileSystemTest, DeleteAllFilesInRemovesTheMatchingFiles) {
    Write("a.tmp", "");
    Write("b.tmp", "");
    Write("c.keep", "");
    EXPECT_TRUE(IFileSystem::DeleteAllFilesIn(dir_, "*.tmp"));
    EXPECT_FALSE(Exists(P("a.tmp")));
    EXPECT_FALSE(Exists(P("b.tmp")));
    EXPECT_TRUE(Exists(P("c.keep")));
    // No matching file still counts as success.
    EXPECT_TRUE(IFileSystem::DeleteAllFilesIn(dir_, "*.none"));

    // The one-path form builds patterns that hold '*' inside: they match nothing.
    EXPECT_TRUE(IFileSystem::DeleteAllFilesIn(P("c.keep")));
    EXPECT_TRUE(Exists(P("c.keep")));

    EXPECT_TRUE(IFileSystem::RemoveFile(P("c.keep")));
    // RemoveFile fails on a missing file, whereas MoveFileToTrash accepts one.
    EXPECT_FALSE(IFileSystem::RemoveFile(P("c.keep")));
}

TEST_F(FileSystemTest, CopyFileCopiesOrReportsFailure) {
    std::string content;
    // Since 7 and 256 share no factor, the pattern runs through all 256 byte values, zero
    // included, before it repeats: i = 37 gives 259, stored as 3. A copy that treats the data as
    // text would be noticed.
    for (int i = 0; i < 200000; ++i) content.push_back(static_cast<char>(i * 7));
    Write("src.bin", content);

    EXPECT_TRUE(IFileSystem::copyFile(P("src.bin"), P("dst.bin"), true));
    EXPECT_EQ(Read(P("dst.bin")), content);

    Write("dst.bin", "existing");
    // The third argument forbids replacing an existing destination; with false the old contents
    // are overwritten.
    EXPECT_FALSE(IFileSystem::copyFile(P("src.bin"), P("dst.bin"), true));
    EXPECT_EQ(Read(P("dst.bin")), "existing");
    EXPECT_TRUE(IFileSystem::copyFile(P("src.bin"), P("dst.bin"), false));
    EXPECT_EQ(Read(P("dst.bin")), content);

    EXPECT_FALSE(IFileSystem::copyFile(P("missing"), P("dst2.bin"), false));
    // A missing source must not leave an empty destination behind.
    EXPECT_FALSE(Exists(P("dst2.bin")));
    EXPECT_FALSE(IFileSystem::copyFile(P("src.bin"), P("nofolder/dst.bin"), false));
    MkDir("adir");
    EXPECT_FALSE(IFileSystem::copyFile(P("adir"), P("dst3.bin"), false));

    // A copy onto itself would truncate the source.
    EXPECT_FALSE(IFileSystem::copyFile(P("src.bin"), P("src.bin"), false));
    EXPECT_EQ(Read(P("src.bin")), content);
}

TEST_F(FileSystemTest, CopyFilesAndFoldersRecursively) {
    MkDir("src");
    MkDir("src/inner");
    Write("src/a.txt", "A");
    Write("src/b.dat", "B");
    Write("src/inner/c.txt", "C");

    // The target folder does not exist yet and is made by the copy. When nothing matches, as with
    // *.zzz below, the call fails and makes no folder.
    EXPECT_TRUE(IFileSystem::copyFiles(P("src/"), P("txt/"), "*.txt"));
    EXPECT_EQ(Read(P("txt/a.txt")), "A");
    EXPECT_FALSE(Exists(P("txt/b.dat")));
    EXPECT_FALSE(IFileSystem::copyFiles(P("src/"), P("none/"), "*.zzz"));
    EXPECT_FALSE(Exists(P("none")));

    EXPECT_TRUE(IFileSystem::copyFolderRecursive(P("src/"), P("copy/")));
    EXPECT_EQ(Read(P("copy/a.txt")), "A");
    EXPECT_EQ(Read(P("copy/b.dat")), "B");
    EXPECT_EQ(Read(P("copy/inner/c.txt")), "C");
    EXPECT_FALSE(IFileSystem::copyFolderRecursive(P("missing/"), P("copy2/")));
}

TEST_F(FileSystemTest, RenameNeedsAnExistingFile) {
    Write("from", "data");
    MkDir("folder");
    // The system's own rename would accept a folder, so the refusal comes from the helper's check
    // for a regular file.
    EXPECT_FALSE(IFileSystem::RinominaFile(P("folder"), P("folder2")));
    EXPECT_FALSE(IFileSystem::RinominaFile(P("missing"), P("x")));
    EXPECT_TRUE(IFileSystem::RinominaFile(P("from"), P("to")));
    EXPECT_FALSE(Exists(P("from")));
    EXPECT_EQ(Read(P("to")), "data");
}

TEST_F(FileSystemTest, WholeTextReadsAndWrites) {
    // The length is given because the text holds a zero byte, where a plain literal would end
    // after 7 bytes. The count is 7 for line1 with its line ending, 1 for the zero, 3 for bin and
    // 1 for the last byte.
    const std::string bytes("line1\r\n\0bin\xFF", 12);
    EXPECT_TRUE(IFileSystem::ScriviTextSuFile(P("t.txt"), bytes));
    std::string back = "stale";
    EXPECT_TRUE(IFileSystem::LeggiFileAsText(P("t.txt"), back));
    EXPECT_EQ(back, bytes);
    EXPECT_TRUE(IFileSystem::ScriviTextSuFile(P("t.txt"), "short"));
    EXPECT_EQ(Read(P("t.txt")), "short");

    back = "stale";
    EXPECT_FALSE(IFileSystem::LeggiFileAsText(P("missing"), back));
    // A failed read clears the output, so a caller never mistakes old text for the file's.
    EXPECT_EQ(back, "");
    EXPECT_FALSE(IFileSystem::ScriviTextSuFile(P("nofolder/t.txt"), "x"));
}

TEST_F(FileSystemTest, TextLinesKeepCarriageReturnsAndAFinalEmptyLine) {
    struct Case {
        std::string content;
        std::list<std::string> lines;
    };
    // Each newline separates two lines, so n newlines give n + 1 entries: two newlines alone give
    // three empty lines, and an empty file gives one. A plain getline loop would lose the last
    // empty entry.
    const std::vector<Case> cases = {
        {"a\nb\n", {"a", "b", ""}}, {"a\nb", {"a", "b"}},   {"", {""}},
        {"x\r\ny", {"x\r", "y"}},   {"\n\n", {"", "", ""}},
    };
    for (const Case& c : cases) {
        Write("lines.txt", c.content);
        std::list<std::string> lines = {"stale"};
        EXPECT_TRUE(IFileSystem::LeggiFileAsTextLines(P("lines.txt"), lines));
        EXPECT_EQ(lines, c.lines);
    }
    std::list<std::string> lines = {"stale"};
    EXPECT_FALSE(IFileSystem::LeggiFileAsTextLines(P("missing"), lines));
    // No entries at all marks a failure, since even an empty file gives one line.
    EXPECT_TRUE(lines.empty());
}

TEST_F(FileSystemTest, BinaryReadsAppendOrReplace) {
    Write("five", "12345");
    Write("empty", "");

    std::vector<u8> v = {9, 9, 9};
    EXPECT_TRUE(IFileSystem::LeggiFileAsBinary(P("five"), v));
    // The vector and string forms append: three old bytes plus five read give eight.
    EXPECT_EQ(v, (std::vector<u8>{9, 9, 9, '1', '2', '3', '4', '5'}));
    v.resize(3);
    // An empty file is reported as a failure, just like a missing one, and what the caller already
    // had stays untouched.
    EXPECT_FALSE(IFileSystem::LeggiFileAsBinary(P("empty"), v));
    EXPECT_EQ(v.size(), 3u);
    EXPECT_FALSE(IFileSystem::LeggiFileAsBinary(P("missing"), v));
    EXPECT_EQ(v.size(), 3u);

    std::string s = "ab";
    EXPECT_TRUE(IFileSystem::LeggiFileAsBinary(P("five"), s));
    EXPECT_EQ(s, "ab12345");
    EXPECT_FALSE(IFileSystem::LeggiFileAsBinary(P("empty"), s));
    EXPECT_EQ(s, "ab12345");

    // The array is too small on purpose: five bytes cannot fit in two, so the call must put
    // another array in buf. The caller owns the result and frees it with delete[], and should not
    // use an earlier copy of the pointer.
    char* buf = new char[2];
    u32 size = 77;
    EXPECT_TRUE(IFileSystem::LeggiFileAsBinary(P("five"), buf, size));
    ASSERT_EQ(size, 5u);
    EXPECT_EQ(std::string(buf, size), "12345");
    EXPECT_FALSE(IFileSystem::LeggiFileAsBinary(P("empty"), buf, size));
    EXPECT_EQ(size, 0u);
    delete[] buf;
}

TEST_F(FileSystemTest, BinaryReadsRefuseFilesOf4GiB) {
    // A sparse file takes no space.
    const int fd = open(P("big").c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    // The length is 2^32 bytes, one more than a u32 can hold. Cut to 32 bits it would become 0,
    // and the file would pass for an empty one.
    ASSERT_EQ(ftruncate(fd, 0x100000000LL), 0);
    close(fd);

    std::vector<u8> v;
    EXPECT_FALSE(IFileSystem::LeggiFileAsBinary(P("big"), v));
    EXPECT_TRUE(v.empty());
    std::string s;
    EXPECT_FALSE(IFileSystem::LeggiFileAsBinary(P("big"), s));
    char* buf = nullptr;
    u32 size = 1;
    EXPECT_FALSE(IFileSystem::LeggiFileAsBinary(P("big"), buf, size));
    EXPECT_EQ(size, 0u);
    // The refusal comes with size reset to 0 and no array allocated, so there is nothing to free.
    EXPECT_EQ(buf, nullptr);
}

TEST_F(FileSystemTest, WriteFileAsBinary) {
    const u8 data[] = {0, 1, 2, 0xFF};
    // Zero length, a null pointer and an empty path are refused before anything is created, so no
    // empty file remains.
    EXPECT_FALSE(IFileSystem::WriteFileAsBinary(P("zero"), data, 0));
    EXPECT_FALSE(Exists(P("zero")));
    EXPECT_FALSE(IFileSystem::WriteFileAsBinary(P("null"), nullptr, 4));
    EXPECT_FALSE(Exists(P("null")));
    EXPECT_FALSE(IFileSystem::WriteFileAsBinary("", data, 4));
    EXPECT_TRUE(IFileSystem::WriteFileAsBinary(P("ok"), data, 4));
    EXPECT_EQ(Read(P("ok")), std::string("\0\1\2\xFF", 4));
}

TEST_F(FileSystemTest, PosixSizeRestoresThePosition) {
    Write("hundred", std::string(100, 'h'));
    const int fd = open(P("hundred").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // Starting at 10 shows two things: the size is that of the whole file, not the 90 bytes left,
    // and the position is the same afterwards.
    ASSERT_EQ(lseek(fd, 10, SEEK_SET), 10);
    EXPECT_EQ(CFilePosix::FilePosixGetDim(fd), 100);
    EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 10);
    close(fd);
    EXPECT_EQ(CFilePosix::FilePosixGetDim(-1), -1);
}

}  // namespace

// The one way files are opened for reading: a regular file only, within the
// size given; anything else answers at once with its own error.
TEST_F(FileSystemTest, FilesForReadingAreRegularFilesOnly) {
    Write("plain", "12345");
    ASSERT_EQ(mkfifo(P("fifo").c_str(), 0600), 0);
    MkDir("folder");
    ASSERT_EQ(symlink("/dev/zero", P("device").c_str()), 0);
    ASSERT_EQ(symlink(P("plain").c_str(), P("link").c_str()), 0);
    struct Case {
        const char* name;
        u64 maxSize;
        int err;  // 0: opened
    };
    // The size limit is inclusive: five bytes pass with a limit of 5 and fail with 4. Links are
    // followed, and the kind of their target decides: the link to plain opens, the one to
    // /dev/zero does not.
    const std::vector<Case> cases = {
        {"plain", ~0ull, 0},
        {"plain", 5, 0},
        {"plain", 4, EFBIG},
        {"link", ~0ull, 0},
        {"fifo", ~0ull, EINVAL},
        {"folder", ~0ull, EISDIR},
        {"device", ~0ull, EINVAL},
        {"missing", ~0ull, ENOENT},
        {"plain/below", ~0ull, ENOTDIR},
    };
    alarm(30);  // a blocked open ends the test
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        struct stat st {};
        // Cleared so that a value left by an earlier case cannot pass for this one's error.
        errno = 0;
        const int fd = IFileSystem::ApriFileDaLeggere(P(c.name), c.maxSize, &st);
        if (c.err == 0) {
            ASSERT_GE(fd, 0);
            EXPECT_EQ(st.st_size, 5);
            // Opening a FIFO for reading normally waits for a writer, so the open has to be
            // non-blocking. The flag must be taken off again before the descriptor is handed out.
            EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << "reads block as usual";
            // The descriptor must not leak into programs started later through exec.
            EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
            char buf[8];
            EXPECT_EQ(read(fd, buf, sizeof buf), 5);
            close(fd);
        } else {
            EXPECT_EQ(fd, -1);
            EXPECT_EQ(errno, c.err);
            // Both errors mean that no file exists at that path: either the name is absent, or a
            // parent, like plain in plain/below, is not a folder.
            EXPECT_EQ(IFileSystem::ErroreFileMancante(c.err), c.err == ENOENT || c.err == ENOTDIR);
        }
    }
    // The readers and copyFile must refuse special files as well; without that, the FIFO could
    // block them and the device would never reach its end.
    std::string text;
    EXPECT_FALSE(IFileSystem::LeggiFileAsText(P("fifo"), text));
    std::list<std::string> lines;
    EXPECT_FALSE(IFileSystem::LeggiFileAsTextLines(P("device"), lines));
    std::vector<u8> bytes;
    EXPECT_FALSE(IFileSystem::LeggiFileAsBinary(P("fifo"), bytes));
    EXPECT_FALSE(IFileSystem::copyFile(P("fifo"), P("copy"), false));
    EXPECT_EQ(IFileSystem::ApriStreamDaLeggere(P("fifo")), nullptr);
    FILE* f = IFileSystem::ApriStreamDaLeggere(P("plain"));
    ASSERT_NE(f, nullptr);
    fclose(f);
    // Cancels the pending alarm, which would otherwise end the process during a later test.
    alarm(0);
    EXPECT_FALSE(std::filesystem::exists(P("copy")));
}

// New files of our own: exclusive, never through a link, the umask applied;
// and files without a name, which nothing on disk leads to.
TEST_F(FileSystemTest, NewFilesAndFilesWithoutAName) {
    // A fixed umask makes the mode predictable: 0666 without the bits of 027 is 0640.
    const mode_t old = umask(027);
    std::string made;
    int fd = IFileSystem::CreaFileNuovo(P("one"), 0666, &made);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(made, P("one"));
    struct stat st;
    ASSERT_EQ(fstat(fd, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    close(fd);
    EXPECT_EQ(IFileSystem::CreaFileNuovo(P("one"), 0666), -1) << "never an existing file";
    EXPECT_EQ(errno, EEXIST);
    // The link's target does not exist. An ordinary creating open would follow the link and make
    // the target; an exclusive one fails on the link itself.
    ASSERT_EQ(symlink(P("target").c_str(), P("lnk").c_str()), 0);
    EXPECT_EQ(IFileSystem::CreaFileNuovo(P("lnk"), 0666), -1) << "never through a link";
    EXPECT_FALSE(std::filesystem::exists(P("target")));
    std::string a, b;
    // A name ending in six X's is a template: they are replaced to form an unused name of the same
    // length, and the last argument receives the name really used.
    const int fa = IFileSystem::CreaFileNuovo(P("u.XXXXXX"), 0600, &a);
    const int fb = IFileSystem::CreaFileNuovo(P("u.XXXXXX"), 0600, &b);
    ASSERT_GE(fa, 0);
    ASSERT_GE(fb, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(a.size(), P("u.XXXXXX").size());
    close(fa);
    close(fb);
    umask(old);

    // Without a name: in the folder when it can be made there, and falling
    // back to the given name (created and unlinked) when O_TMPFILE fails.
    MkDir("anon");
    fd = IFileSystem::CreaFileSenzaNome(P("anon"), P("anon/fallback"), 0600);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(write(fd, "abc", 3), 3);
    ASSERT_EQ(fstat(fd, &st), 0);
    // With no links left, only the descriptor keeps the file alive, and its space is released on
    // close.
    EXPECT_EQ(st.st_nlink, 0u);
    EXPECT_TRUE(std::filesystem::is_empty(P("anon")));
    close(fd);
    // The folder does not exist, so a nameless file cannot be made there and the second path is
    // used. It is unlinked at once, which leaves anon empty again.
    fd = IFileSystem::CreaFileSenzaNome(P("missing"), P("anon/fallback"), 0600);
    ASSERT_GE(fd, 0) << "the named fallback";
    ASSERT_EQ(fstat(fd, &st), 0);
    EXPECT_EQ(st.st_nlink, 0u);
    EXPECT_TRUE(std::filesystem::is_empty(P("anon")));
    close(fd);
    // The fallback is exclusive too: a file already at that path is neither opened nor unlinked.
    Write("anon/taken", "kept");
    EXPECT_EQ(IFileSystem::CreaFileSenzaNome(P("missing"), P("anon/taken"), 0600), -1);
    EXPECT_EQ(Read(P("anon/taken")), "kept");
    EXPECT_EQ(IFileSystem::CreaFileSenzaNome(P("missing"), P("missing/x"), 0600), -1);

    const char* had = std::getenv("TMPDIR");
    // Copied before setenv is called, since that may invalidate the pointer from getenv.
    // Afterwards had only tells whether the variable was set.
    const std::string hadValue = had ? had : "";
    setenv("TMPDIR", (P("anon") + "//").c_str(), 1);
    // All trailing slashes are dropped, not just one. An empty TMPDIR counts as unset and gives
    // /tmp.
    EXPECT_EQ(IFileSystem::CartellaTemporanea(), P("anon"));
    setenv("TMPDIR", "", 1);
    EXPECT_EQ(IFileSystem::CartellaTemporanea(), "/tmp");
    unsetenv("TMPDIR");
    EXPECT_EQ(IFileSystem::CartellaTemporanea(), "/tmp");
    // If the variable was not set before, it stays unset: an empty value would not be the same
    // state.
    if (had) setenv("TMPDIR", hadValue.c_str(), 1);
}
