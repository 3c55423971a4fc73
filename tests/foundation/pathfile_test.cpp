/*
 * Fixes the text rules of the path helpers: cutting at separators, joining, changing extensions
 * and resolving one path against another. Only strings are compared, so the paths need not exist,
 * and both slash kinds count as separators. Most tests run a table of inputs through one or more
 * helpers and print the input when a row fails. Where nothing is found, some helpers answer npos
 * or an empty string and others the whole text, so those rows matter most to callers.
 */
#include "pathfile.h"

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

namespace {

const std::string::size_type npos = std::string::npos;

TEST(PathFile, SeparatorPositions) {
    // Either kind of slash counts: the last one is the '/' at 3, not the '\' at 1.
    EXPECT_EQ(IPathFile::GetPosLastSlash("a\\b/c"), 3u);
    EXPECT_EQ(IPathFile::GetPosFirstSlash("a/b\\c"), 1u);
    EXPECT_EQ(IPathFile::GetPosFirstSlash("a\\b/c"), 1u);
    EXPECT_EQ(IPathFile::GetPosLastSlash("abc"), npos);
    EXPECT_EQ(IPathFile::GetPosFirstSlash("abc"), npos);

    // The tail starts after the given position, so a separator found there is left out.
    EXPECT_EQ(IPathFile::GetFinaleStringa("abcd", 1), "cd");
    EXPECT_EQ(IPathFile::GetFinaleStringa("abcd", 3), "");
    // npos gives an empty tail. Adding one to it would wrap to 0 and return the whole text.
    EXPECT_EQ(IPathFile::GetFinaleStringa("abcd", npos), "");
    EXPECT_EQ(IPathFile::GetInizialeStringa("abcd", 2), "ab");
    // Position 0 gives the whole text, not an empty head, and so does a position past the end.
    EXPECT_EQ(IPathFile::GetInizialeStringa("abcd", 0), "abcd");
    EXPECT_EQ(IPathFile::GetInizialeStringa("abcd", 9), "abcd");
}

TEST(PathFile, RunsOfSeparators) {
    struct Case {
        std::string text;
        // finali is where a step back over a run of slashes stops, iniziali where a step forward
        // does. In "a//b" from 1 they are 1 and 2, the first and last slash of the run.
        std::string::size_type pos, finali, iniziali;
    };
    const std::vector<Case> cases = {
        {"a//b", 3, 1, npos},  // 3 is 'b': back over "//" / no separator there
        {"a//b", 1, 1, 2},    {"a\\/b", 2, 1, 2},
        {"ab", 1, 1, npos},   {"a/", 9, 1, npos},  // limited to the length first / past the end
    };
    for (const Case& c : cases) {
        // The position is changed in place, so each helper gets a fresh copy of the start.
        std::string::size_type p = c.pos;
        TrovaLastSlashContiguiFinali(c.text, p);
        EXPECT_EQ(p, c.finali) << c.text << " @" << c.pos;
        p = c.pos;
        TrovaLastSlashContiguiIniziali(c.text, p);
        EXPECT_EQ(p, c.iniziali) << c.text << " @" << c.pos;
    }
}

TEST(PathFile, NamesAndExtensions) {
    struct Case {
        // The extension follows the last dot of the last component, so the dot in "dir.old/file"
        // does not count. A leading dot counts too: ".profile" is all extension and has an empty
        // name.
        std::string path, ext, nameExt, name;
    };
    const std::vector<Case> cases = {
        {"dir.old/file", "", "file", "file"},
        {"file.", "", "file.", "file"},
        {"x.tar.gz", "gz", "x.tar.gz", "x.tar"},
        {"dir/file.tar.gz", "gz", "file.tar.gz", "file.tar"},
        {"dir/.profile", "profile", ".profile", ""},
        {"a\\b.txt", "txt", "b.txt", "b"},
        {"noext", "", "noext", "noext"},
        {"dir/", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IPathFile::GetExtensione(c.path), c.ext) << c.path;
        EXPECT_EQ(IPathFile::GetNameExt(c.path), c.nameExt) << c.path;
        EXPECT_EQ(IPathFile::GetName(c.path), c.name) << c.path;
    }
}

TEST(PathFile, FolderPart) {
    struct Case {
        // The flag keeps the separator after the folder, but "a/b/" gives "a/b" either way.
        // Without it the root of "/c.txt" becomes an empty string, the same as having no folder.
        std::string path, with, without;
    };
    const std::vector<Case> cases = {
        {"a/b/c.txt", "a/b/", "a/b"}, {"a/b/", "a/b", "a/b"}, {"a/b//c", "a/b/", "a/b"},
        {"/c.txt", "/", ""},          {"c.txt", "", ""},      {"a\\b\\c", "a\\b\\", "a\\b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IPathFile::GetPath(c.path, true), c.with) << c.path;
        EXPECT_EQ(IPathFile::GetPath(c.path, false), c.without) << c.path;
    }
}

TEST(PathFile, JoiningAndFinalSeparators) {
    // Slashes on both sides of the joint shrink to a single one.
    EXPECT_EQ(IPathFile::AddPath("a//", "//b", '/'), "a/b");
    // An empty first part adds no separator and the second part loses its own, so a relative
    // result comes out.
    EXPECT_EQ(IPathFile::AddPath("", "/b", '/'), "b");
    EXPECT_EQ(IPathFile::AddPath("/", "x", '/'), "/x");
    EXPECT_EQ(IPathFile::AddPath("a\\", "b", '\\'), "a\\b");
    EXPECT_EQ(IPathFile::AddPath("a", "", '/'), "a/");

    EXPECT_EQ(IPathFile::RemoveFinalSlash("a/b/"), "a/b");
    // Takes off one separator only, not the whole run.
    EXPECT_EQ(IPathFile::RemoveFinalSlash("a/b//"), "a/b/");
    EXPECT_EQ(IPathFile::RemoveFinalSlash("a\\"), "a");
    EXPECT_EQ(IPathFile::RemoveFinalSlash("ab"), "ab");
    // A final separator of the other kind is replaced, not followed by a second one.
    EXPECT_EQ(IPathFile::CheckSetFinalSlash("a\\", "/"), "a/");
    EXPECT_EQ(IPathFile::CheckSetFinalSlash("a", "/"), "a/");
    // Stays empty, as a lone slash would turn "no folder" into the root.
    EXPECT_EQ(IPathFile::CheckSetFinalSlash("", "/"), "");
}

TEST(PathFile, SplitIntoStringsAndComponents) {
    // Filled beforehand so that an output left untouched would show.
    std::string folder = "x", name = "x", ext = "x";
    IPathFile::EstraiFileSystemStrings("a/b/c.txt", &folder, &name, &ext);
    EXPECT_EQ(folder, "a/b/");
    EXPECT_EQ(name, "c");
    EXPECT_EQ(ext, "txt");
    // Null skips the parts the caller does not want.
    IPathFile::EstraiFileSystemStrings("d.csv", nullptr, &name, nullptr);
    EXPECT_EQ(name, "d");

    struct Case {
        std::string path;
        bool last;
        // Components run from the innermost outwards. Empty ones from a leading or doubled slash
        // are left out, so "/a//b/c" gives c, b, a.
        std::list<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"a/b/c.txt", true, {"c.txt", "b", "a"}},
        {"a/b/c.txt", false, {"b", "a"}},
        {"/a//b/c", true, {"c", "b", "a"}},
        {"c.txt", true, {"c.txt"}},
        {"a/b/", true, {"b", "a"}},
    };
    for (const Case& c : cases) {
        // The old entry must disappear: the list is replaced, not added to.
        std::list<std::string> out = {"stale"};
        IPathFile::GetPaths(c.path, out, c.last);
        EXPECT_EQ(out, c.expected) << c.path;
    }
}

TEST(PathFile, SubPathsAndFirstFolder) {
    struct Case {
        std::string path;
        bool with;
        // Counts the components taken off the end. A final slash is not a level of its own:
        // "a/b/c/" less one is "a/b". Zero or a negative count takes off nothing.
        int levels;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"a/b/c", false, 1, "a/b"},    {"a/b/c", true, 1, "a/b/"}, {"a/b/c/", false, 1, "a/b"},
        {"a/b/c/", true, 1, "a/b/"},   {"a/b/c", false, 2, "a"},   {"a/b/c", false, 0, "a/b/c"},
        {"a/b/c", false, -1, "a/b/c"}, {"a/b", false, 5, ""},  // stops at the start
    };
    for (const Case& c : cases)
        EXPECT_EQ(IPathFile::GetSubPathName(c.path, c.with, c.levels), c.expected)
            << c.path << " " << c.levels;

    EXPECT_EQ(IPathFile::EstraiFirstFolder("top/sub/f", true), "top/");
    EXPECT_EQ(IPathFile::EstraiFirstFolder("top\\sub", false), "top");
    // With no separator there is no folder, so the name itself is not returned.
    EXPECT_EQ(IPathFile::EstraiFirstFolder("file", true), "");
}

TEST(PathFile, CaseInsensitiveRootAndRelativeParts) {
    // Case is ignored when the root is compared, but the rest keeps its own spelling.
    EXPECT_EQ(IPathFile::EstraiRelativePathXXX("C:/Data/Runs/a.bin", "c:/data/"), "Runs/a.bin");
    EXPECT_EQ(IPathFile::EstraiRelativePathXXX("C:/Data/Runs/a.bin", "d:/"), "");
    // The flag picks the first marker or the last: the text before it is "a/" for the x at 2 and
    // "a/x/b/" for the x at 6.
    EXPECT_EQ(IPathFile::EstraiRootPathXXX("a/x/b/x/c", "x", true), "a/");
    EXPECT_EQ(IPathFile::EstraiRootPathXXX("a/x/b/x/c", "x", false), "a/x/b/");
    EXPECT_EQ(IPathFile::EstraiRootPathXXX("A/X/b/x/c", "x", false), "A/X/b/");
    EXPECT_EQ(IPathFile::EstraiRootPathXXX("a/b", "x", true), "");
    // Matches may overlap or touch; the last "aa" starts at 2, which leaves the two characters
    // before it.
    EXPECT_EQ(IPathFile::EstraiRootPathXXX("aaaa", "aa", false), "aa");
    // An empty marker ends the search too.
    EXPECT_EQ(IPathFile::EstraiRootPathXXX("abc", "", false), "abc");
}

TEST(PathFile, RelativePathResolution) {
    struct Case {
        std::string rel, base;
        // When false, the last component of the base is a file and is dropped first:
        // "root/run/file.cfg" becomes "root/run", and ".." then leads to "root". A relative path
        // with no leading dots comes back unchanged, without the base.
        bool baseIsFolder;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"../data/x.bin", "root/run/file.cfg", false, "root/data/x.bin"},
        {"data/x.bin", "root/run/file.cfg", false, "data/x.bin"},
        {"data/x.bin", "anything/", true, "data/x.bin"},
        {"./data/x.bin", "root/run/file.cfg", false, "root/run/data/x.bin"},
        {"../data/x.bin", "root/run", true, "root/data/x.bin"},
        {"../data/x.bin", "root/run/", true, "root/data/x.bin"},
        {"/../../x.bin", "a/b/c/f", false, "a/x.bin"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IPathFile::GetPathSpecificante(c.rel, c.base, c.baseIsFolder), c.expected)
            << c.rel << " @ " << c.base;

    const std::string prefix = "pre/";
    // The prefix is cut from the resolved path: "pre/root/data/x.bin" loses "pre/".
    EXPECT_EQ(IPathFile::GetPathSpecificante("../data/x.bin", "pre/root/run/file.cfg", false, &prefix),
              "root/data/x.bin");
    const std::string other = "zzz";
    // A prefix that does not occur leaves the result as it is.
    EXPECT_EQ(IPathFile::GetPathSpecificante("./d/x.bin", "root/run/f", false, &other), "root/run/d/x.bin");
}

TEST(PathFile, SlashConversion) {
    EXPECT_EQ(IPathFile::BackSlashToSlash("a\\b\\c/d"), "a/b/c/d");
    EXPECT_EQ(IPathFile::SlashToBackSlash("a/b\\c/d"), "a\\b\\c\\d");
}

TEST(PathFile, ExtensionChanges) {
    struct Case {
        // set replaces the extension, while checkSet appends unless it is already there: "run.csv"
        // with txt gives "run.txt" and "run.csv.txt". A bare final dot is no extension, hence
        // "b..csv".
        std::string path, ext, set, checkSet;
        // Case is ignored, which is why checkSet leaves "run.TXT" alone while set still rewrites
        // it as "run.txt".
        bool is;
    };
    const std::vector<Case> cases = {
        {"a/b.txt", "csv", "a/b.csv", "a/b.txt.csv", false},
        {"a.d/b", "csv", "a.d/b.csv", "a.d/b.csv", false},
        {"b.", "csv", "b.csv", "b..csv", false},
        {"b", "csv", "b.csv", "b.csv", false},
        {"run.TXT", "txt", "run.txt", "run.TXT", true},
        {"run.csv", "txt", "run.txt", "run.csv.txt", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IPathFile::SetEstensione(c.path, c.ext), c.set) << c.path;
        EXPECT_EQ(IPathFile::CheckSetEstensione(c.path, c.ext), c.checkSet) << c.path;
        EXPECT_EQ(IPathFile::IsEstensione(c.path, c.ext), c.is) << c.path;
    }
}

}  // namespace
