// The user unit profile document: first use, fallbacks, malformed and
// unreadable files, names with quotes and brackets, and how it is written.
// The profile is process-wide, so every case runs in a child process inside a
// scratch working folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "UnitProfile.h"
#include "units_test_support.h"

namespace {

using units_test::Exists;
using units_test::FolderEntries;
using units_test::Inode;
using units_test::IsRegularFile;
using units_test::Logged;
using units_test::ReadFile;
using units_test::RunInChild;
using units_test::WriteFile;

// One "Channel" entry of a stored document: quantity, object, name, unit, decimals.
typedef std::tuple<std::string, std::string, std::string, std::string, std::string> Entry;

// Reads an attribute as a string, with "(none)" for an absent one, so that the tests can tell a
// missing attribute from an empty one. xmlGetProp hands over an allocated copy, which has to be
// released with xmlFree once its text is in the string.
std::string Prop(xmlNodePtr node, const char* name) {
    xmlChar* v = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (v == nullptr) return "(none)";
    std::string s(reinterpret_cast<const char*>(v));
    xmlFree(v);
    return s;
}

// The type is checked first because the children of an element also include text nodes, such as
// the line breaks and indentation of a stored document.
bool Is(xmlNodePtr node, const char* name) {
    return node->type == XML_ELEMENT_NODE &&
           xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

// Reads the unit entries of a stored document, in document order, straight
// from the file.
std::vector<Entry> StoredEntries(const std::string& path, std::string* rootName = nullptr) {
    std::vector<Entry> entries;
    xmlDocPtr doc =
        xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    // A file that is absent or does not parse gives an empty list and leaves rootName untouched. A
    // test that expects an empty list should therefore check the root name too, to know that a
    // document was really read.
    if (doc == nullptr) return entries;
    xmlNodePtr root = xmlDocGetRootElement(doc);
    if (rootName != nullptr) *rootName = root != nullptr ? reinterpret_cast<const char*>(root->name) : "";
    for (xmlNodePtr q = root ? root->children : nullptr; q; q = q->next) {
        // Passes over text nodes and other elements at this level, such as "AutoCalibration", so
        // auto-calibration channels do not appear among the entries.
        if (!Is(q, "PhysicalQuantity")) continue;
        for (xmlNodePtr o = q->children; o; o = o->next) {
            if (!Is(o, "MeasuredObject")) continue;
            for (xmlNodePtr c = o->children; c; c = c->next) {
                if (!Is(c, "Channel")) continue;
                // An entry without a "Unit" or "Decimals" attribute is still listed, with "(none)"
                // in that place.
                entries.emplace_back(Prop(q, "Val"), Prop(o, "Val"), Prop(c, "Name"), Prop(c, "Unit"),
                                     Prop(c, "Decimals"));
            }
        }
    }
    xmlFreeDoc(doc);
    return entries;
}

// The five entries every profile gets at first use, with the catalogue's base
// units and default decimals of speed, temperature and pressure.
const std::vector<Entry> kStartEntries = {
    Entry{"16", "0", "Default", "km/h", "1"}, Entry{"17", "0", "Default", "C", "1"},
    Entry{"14", "0", "Default", "bar", "2"},  Entry{"14", "4", "Default", "bar", "2"},
    Entry{"14", "23", "Default", "bar", "2"},
};

// An identifier is the quantity in bits 0-6 plus the object from bit 7 up: 14 + 23 * 128 = 2958.
const unsigned kOilPressure = 2958;         // pressure, object 23
// 14 + 4 * 128 = 526. Like the oil pressure, this one is among the start entries.
const unsigned kBrakePressure = 526;        // pressure, object 4
// 0x58E is 1422 = 14 + 11 * 128. It has no start entry, which makes it the case for falling back
// to the pressure default.
const unsigned kFuelPressure = 0x58E;       // pressure, object 11
const unsigned kVertical = 3 | (36u << 7);  // acceleration, object Z

// Gives each test its own scratch folder. A test prepares files there, runs code on the profile in
// one or more child processes through Run, and then inspects the files from outside. Since a child
// saves at its exit, the files are complete only once Run has returned.
class UnitProfileTest : public ::testing::Test {
  protected:
    // A fatal failure here keeps the test body from running, so no test works with an empty folder
    // path.
    void SetUp() override { ASSERT_FALSE(m_scratch.Path().empty()); }

    std::string Folder() const { return m_scratch.Path(); }
    std::string ProfileFolder() const { return m_scratch / "user/profiles"; }
    std::string ProfilePath() const { return m_scratch / "user/profiles/units.xml"; }

    // mkdir makes one level at a time, hence two calls. Tests that want to see the profile create
    // "profiles" by itself make only "user" and do not call this.
    void MakeProfileFolder() const {
        ASSERT_EQ(0, mkdir((m_scratch / "user").c_str(), 0755));
        ASSERT_EQ(0, mkdir(ProfileFolder().c_str(), 0755));
    }
    // Creates the folders itself, so "user" must not exist yet: a second mkdir of it would fail.
    void StoreProfile(const std::string& xml) const {
        MakeProfileFolder();
        WriteFile(ProfilePath(), xml);
    }
    // The body runs in another process with the scratch folder as its working folder. Changes it
    // makes to variables stay in that process, so results reach the test through the returned
    // status, 0 being success, or through the files.
    int Run(const std::function<void()>& body) const { return RunInChild(Folder(), body); }

    units_test::ScratchFolder m_scratch;
};

// The first call in a process creates and loads the profile, so the working folder and the files
// must be ready before it. Later calls in that process return the same object.
IUnitProfile& Profile() {
    return IUnitProfile::GetReference();
}

TEST_F(UnitProfileTest, FirstUseCreatesBareFileAndStoresDefaultsAtExit) {
    ASSERT_EQ(0, mkdir((m_scratch / "user").c_str(), 0755));
    const std::string path = ProfilePath();
    EXPECT_EQ(0, Run([path] {
                  Profile();
                  // Saved at once holding only the root element.
                  std::string root;
                  // The empty list alone would also fit a file that does not exist, so the root
                  // name proves that a well-formed document is there.
                  EXPECT_TRUE(StoredEntries(path, &root).empty());
                  EXPECT_EQ("UserUnitsOfMeasure", root);
                  EXPECT_EQ(std::string::npos, ReadFile(path).find("PhysicalQuantity"));
              }));
    std::string root;
    // Read after the child has ended: the default entries were only in its memory until its
    // exit-time save.
    EXPECT_EQ(kStartEntries, StoredEntries(path, &root));
    EXPECT_EQ("UserUnitsOfMeasure", root);
    const std::string text = ReadFile(path);
    EXPECT_NE(std::string::npos, text.find("encoding=\"UTF-8\""));
    EXPECT_NE(std::string::npos, text.find("\n  <PhysicalQuantity")) << "indented";
    // No other name may remain beside the profile, such as a temporary file from the save.
    EXPECT_EQ(std::vector<std::string>{"units.xml"}, FolderEntries(ProfileFolder()));
}

TEST_F(UnitProfileTest, WithoutUserFolderNothingIsCreated) {
    EXPECT_EQ(0, Run([] {
                  // Registered before the profile is made, so it runs after the
                  // profile's exit-time work: nothing may be logged as an error.
                  units_test::LoggedLines();  // made first, so that it outlives the check
                  std::atexit([] {
                      // Calling exit() again from within an exit handler is undefined, so _exit
                      // ends the child at once, and status 4 makes the result differ from the
                      // expected 0.
                      if (Logged("ERROR: ", "")) _exit(4);
                  });
                  std::string unit;
                  unsigned char decimals = 0;
                  EXPECT_TRUE(Profile().ReadFIDUnitAndDecimals(16u, unit, decimals));
                  EXPECT_EQ("km/h", unit);
                  EXPECT_EQ(1, decimals);
                  // With nowhere to save, the profile still has to work as a store in memory for
                  // the life of the process.
                  Profile().WriteFIDUnit(17u, "F");
                  EXPECT_TRUE(Profile().ReadFIDUnit(17u, unit));
                  EXPECT_EQ("F", unit);
              }));
    EXPECT_TRUE(FolderEntries(Folder()).empty());
}

// The inode number tells the two kinds of saving apart: rewriting a file in place keeps it, while
// renaming a new file over the old one changes it. An unchanged inode with unchanged text means
// that nothing was written.
TEST_F(UnitProfileTest, WrittenOnlyWhenChangedAndByReplacement) {
    ASSERT_EQ(0, mkdir((m_scratch / "user").c_str(), 0755));
    // The first run puts the default entries into the file. Without it the next run would have to
    // save them and the inode would change for that reason.
    ASSERT_EQ(0, Run([] { Profile(); }));
    const std::string path = ProfilePath();
    const ino_t first = Inode(path);
    const std::string firstText = ReadFile(path);
    ASSERT_NE(0u, first);

    // Reading, and writing what is already stored, change nothing.
    EXPECT_EQ(0, Run([] {
                  std::string unit;
                  unsigned char decimals = 0;
                  EXPECT_TRUE(Profile().ReadFIDUnitAndDecimals(14u, unit, decimals));
                  // "bar" with 2 decimals is what the start entry already holds, so this write
                  // must not mark the profile as changed.
                  Profile().WriteFIDUnitAndDecimals(14u, "bar", 2);
              }));
    EXPECT_EQ(first, Inode(path));
    EXPECT_EQ(firstText, ReadFile(path));

    // A change is written to a new file renamed over the old one.
    EXPECT_EQ(0, Run([] { Profile().WriteFIDUnitAndDecimals(14u, "psi", 1); }));
    EXPECT_NE(first, Inode(path));
    std::vector<Entry> expected = kStartEntries;
    // Index 2 is the pressure default, quantity 14 with object 0. Objects 4 and 23 keep "bar",
    // because they already have entries of their own and a new default does not reach them.
    std::get<3>(expected[2]) = "psi";
    std::get<4>(expected[2]) = "1";
    EXPECT_EQ(expected, StoredEntries(path));
    EXPECT_EQ(std::vector<std::string>{"units.xml"}, FolderEntries(ProfileFolder()));
}

// A host that forks a child which calls exit(): only the process that made
// the profile writes it back at exit.
TEST_F(UnitProfileTest, OnlyTheProcessThatMadeTheProfileWritesItAtExit) {
    ASSERT_EQ(0, mkdir((m_scratch / "user").c_str(), 0755));
    // Makes a file that differs from the change made next, so that a save by the wrong process can
    // be seen.
    ASSERT_EQ(0, Run([] { Profile(); }));
    const std::string path = ProfilePath();
    const std::string stored = ReadFile(path);
    EXPECT_EQ(0, Run([path, stored] {
                  Profile().WriteFIDUnitAndDecimals(14u, "psi", 1);
                  // Buffered output is copied by fork and would come out twice, once from each
                  // process, if it were not flushed first.
                  std::fflush(nullptr);
                  const pid_t child = fork();
                  // std::exit is needed here, because it runs the exit handlers and static
                  // destructors inherited from the parent. _exit would skip them and the test
                  // would prove nothing.
                  if (child == 0) std::exit(0);  // the child's exit-time work
                  int status = 0;
                  ASSERT_EQ(child, waitpid(child, &status, 0));
                  EXPECT_TRUE(WIFEXITED(status));
                  // The waiting parent still holds its unsaved "psi", so the file must be exactly
                  // as the first run left it.
                  EXPECT_EQ(stored, ReadFile(path)) << "the child wrote nothing";
              }));
    std::vector<Entry> expected = kStartEntries;
    std::get<3>(expected[2]) = "psi";
    std::get<4>(expected[2]) = "1";
    EXPECT_EQ(expected, StoredEntries(path)) << "the maker wrote its change at its own exit";
}

TEST_F(UnitProfileTest, StoreWritesAtOnce) {
    ASSERT_EQ(0, mkdir((m_scratch / "user").c_str(), 0755));
    const std::string path = ProfilePath();
    EXPECT_EQ(0, Run([path] {
                  Profile().WriteFIDUnit(17u, "F");
                  Profile().Store();
                  // Read before the child exits: afterwards the exit-time save would have written
                  // the change as well and hidden a Store that does nothing.
                  const std::vector<Entry> entries = StoredEntries(path);
                  // Fatal on purpose, since entries[1] on the next line would be out of range in a
                  // shorter list.
                  ASSERT_EQ(kStartEntries.size(), entries.size());
                  EXPECT_EQ("F", std::get<3>(entries[1]));
              }));
}

// A file that can be read but is no valid profile is renamed, and a new profile takes its place.
// The backup name is "units.xml_err", then "units.xml_err1", "units.xml_err2" and so on, the first
// that is not taken, so that earlier backups survive.
TEST_F(UnitProfileTest, MalformedFileIsMovedAsideUnderFirstFreeName) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> earlier;  // backups already present
        std::string backup;
    };
    const std::vector<Case> cases = {
        {"not XML", "this is <not xml", {}, "units.xml_err"},
        {"empty", "", {}, "units.xml_err"},
        {"other root", "<?xml version=\"1.0\"?>\n<Other/>\n", {}, "units.xml_err"},
        {"truncated",
         "<UserUnitsOfMeasure><PhysicalQuantity Val=\"16\">",
         {"units.xml_err"},
         "units.xml_err1"},
        {"two backups", "<<", {"units.xml_err", "units.xml_err1"}, "units.xml_err2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder for each case, since the backups left by one case would shift the free name in
        // the next.
        units_test::ScratchFolder scratch;
        const std::string folder = scratch / "user/profiles";
        ASSERT_EQ(0, mkdir((scratch / "user").c_str(), 0755));
        ASSERT_EQ(0, mkdir(folder.c_str(), 0755));
        WriteFile(folder + "/units.xml", c.bytes);
        // Each earlier backup holds its own name as text, so overwriting or swapping one would be
        // noticed below.
        for (const std::string& name : c.earlier) WriteFile(folder + "/" + name, "earlier " + name);

        EXPECT_EQ(0, RunInChild(scratch.Path(), [] {
                      Profile();
                      EXPECT_TRUE(Logged("WARN:  ", "units.xml"));
                  }));
        // The backup has to hold the original bytes, even when these are no XML or, as in the
        // "empty" case, none at all.
        EXPECT_EQ(c.bytes, ReadFile(folder + "/" + c.backup));
        for (const std::string& name : c.earlier) EXPECT_EQ("earlier " + name, ReadFile(folder + "/" + name));
        EXPECT_EQ(kStartEntries, StoredEntries(folder + "/units.xml"));
        std::vector<std::string> names = c.earlier;
        names.push_back(c.backup);
        names.push_back("units.xml");
        // Sorted to compare with the folder listing. The truncated case gives units.xml,
        // units.xml_err and units.xml_err1.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, FolderEntries(folder));
    }
}

// Unreadable is treated differently from malformed: what is at the path is neither moved aside nor
// replaced, as its content could not be judged. Changes then live in memory only, and neither
// Store nor the exit-time save may touch the path.
TEST_F(UnitProfileTest, UnreadableProfileIsNeverWritten) {
    // A folder where the file should be: it exists but cannot be read.
    MakeProfileFolder();
    ASSERT_EQ(0, mkdir(ProfilePath().c_str(), 0755));
    // A file inside shows that the folder is still the same one and was not removed and made
    // again.
    WriteFile(ProfilePath() + "/inside", "kept");
    EXPECT_EQ(0, Run([] {
                  std::string unit;
                  Profile().WriteFIDUnit(17u, "F");
                  EXPECT_TRUE(Profile().ReadFIDUnit(17u, unit));
                  EXPECT_EQ("F", unit);
                  Profile().Store();
                  EXPECT_TRUE(Logged("WARN:  ", "units.xml"));
              }));
    // Neither a backup such as "units.xml_err" nor a temporary file may appear.
    EXPECT_EQ(std::vector<std::string>{"units.xml"}, FolderEntries(ProfileFolder()));
    EXPECT_EQ(std::vector<std::string>{"inside"}, FolderEntries(ProfilePath()));
    EXPECT_EQ("kept", ReadFile(ProfilePath() + "/inside"));
}

// Where the profile should be: a FIFO (which would block the reader), a
// link to a device (which would read without end) or a file larger than any
// profile. Each is taken as unreadable at once: the defaults are kept in
// memory, nothing is written, and the thing at the path stays as it is.
TEST(UnitProfileFiles, OnlyARegularFileOfAPlausibleSizeIsRead) {
    // "make" puts the unusual thing at the profile path and returns 0 on success, as mkfifo and
    // symlink do. "unchanged" judges it afterwards from its file status. Both are plain function
    // pointers, so the lambdas cannot capture anything.
    struct Case {
        const char* what;
        int (*make)(const std::string& path);
        bool (*unchanged)(const struct stat& st);
    };
    const std::vector<Case> cases = {
        {"a FIFO", [](const std::string& p) { return mkfifo(p.c_str(), 0600); },
         [](const struct stat& st) { return S_ISFIFO(st.st_mode); }},
        {"a link to a device", [](const std::string& p) { return symlink("/dev/zero", p.c_str()); },
         [](const struct stat& st) { return S_ISLNK(st.st_mode); }},
        {"a file of more than 16 MiB",
         [](const std::string& p) {
             const int fd = open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
             // (16 << 20) + 1 is 16777217 bytes, one more than 16 MiB. ftruncate sets the length
             // without writing data, so the large file costs next to nothing to make.
             const int r = fd < 0 ? -1 : ftruncate(fd, (16 << 20) + 1);
             if (fd >= 0) close(fd);
             return r;
         },
         [](const struct stat& st) { return S_ISREG(st.st_mode) && st.st_size == (16 << 20) + 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        units_test::ScratchFolder scratch;
        ASSERT_EQ(0, mkdir((scratch / "user").c_str(), 0755));
        ASSERT_EQ(0, mkdir((scratch / "user/profiles").c_str(), 0755));
        const std::string path = scratch / "user/profiles/units.xml";
        ASSERT_EQ(0, c.make(path));
        EXPECT_EQ(0, RunInChild(scratch.Path(), [] {
                      // SIGALRM ends the child by default, so a read that hangs gives a result
                      // other than 0 after 30 seconds instead of stopping the whole test run.
                      alarm(30);  // a blocked read ends the child
                      std::string unit;
                      unsigned char decimals = 0;
                      EXPECT_TRUE(Profile().ReadFIDUnitAndDecimals(16u, unit, decimals));
                      EXPECT_EQ("km/h", unit);
                      Profile().WriteFIDUnit(17u, "F");
                      Profile().Store();
                      alarm(0);
                      EXPECT_TRUE(Logged("WARN:  ", "units.xml"));
                  }));
        struct stat st;
        // lstat looks at the link itself. stat would follow it and report the device, and the
        // check for a link could not succeed.
        ASSERT_EQ(0, lstat(path.c_str(), &st));
        EXPECT_TRUE(c.unchanged(st));
        EXPECT_EQ(std::vector<std::string>{"units.xml"}, FolderEntries(scratch / "user/profiles"));
    }
}

TEST_F(UnitProfileTest, ProfileWithoutReadPermissionIsNeverWritten) {
    const std::string original = "<?xml version=\"1.0\"?>\n<UserUnitsOfMeasure/>\n";
    StoreProfile(original);
    // The folders are open to everybody, so a write would succeed; the file
    // itself cannot be read.
    for (const std::string& f : {Folder(), m_scratch / "user", ProfileFolder()})
        ASSERT_EQ(0, chmod(f.c_str(), 0777));
    // Mode 0222 leaves writing allowed but not reading, so the file is kept only if the profile
    // itself refrains from replacing it.
    ASSERT_EQ(0, chmod(ProfilePath().c_str(), 0222));
    EXPECT_EQ(0, Run([] {
                  // The superuser reads anything: the child gives up its rights first.
                  if (geteuid() == 0) {
                      // The group has to go first: once the user is changed, the process no longer
                      // has the right to change its group.
                      ASSERT_EQ(0, setgid(65534));
                      ASSERT_EQ(0, setuid(65534));
                  }
                  Profile().WriteFIDUnit(17u, "F");
                  Profile().Store();
                  EXPECT_TRUE(Logged("WARN:  ", "units.xml"));
              }));
    // Gives reading back to the owner so that the test can compare the content.
    ASSERT_EQ(0, chmod(ProfilePath().c_str(), 0600));
    EXPECT_EQ(original, ReadFile(ProfilePath()));
    EXPECT_EQ(std::vector<std::string>{"units.xml"}, FolderEntries(ProfileFolder()));
}

// Reading goes through the link, so "mph" is found, but the save renames a new file over the link.
// The profile path then holds a regular file, and the link's old target keeps its text.
TEST_F(UnitProfileTest, SymbolicLinkIsReplacedNotFollowed) {
    const std::string elsewhere = m_scratch / "elsewhere.xml";
    const std::string target =
        "<?xml version=\"1.0\"?>\n<UserUnitsOfMeasure><PhysicalQuantity Val=\"16\"><MeasuredObject Val=\"0\">"
        "<Channel Name=\"Default\" Unit=\"mph\" Decimals=\"0\"/></MeasuredObject></PhysicalQuantity>"
        "</UserUnitsOfMeasure>\n";
    WriteFile(elsewhere, target);
    MakeProfileFolder();
    // A relative target counts from the folder that holds the link, so "../../" leads from
    // user/profiles back to the scratch folder.
    ASSERT_EQ(0, symlink("../../elsewhere.xml", ProfilePath().c_str()));
    // Nothing is written by the body itself. The stored document has only the speed entry, and
    // adding the other start entries is the change that brings about the save.
    EXPECT_EQ(0, Run([] {
                  std::string unit;
                  EXPECT_TRUE(Profile().ReadFIDUnit(16u, unit));
                  EXPECT_EQ("mph", unit);
              }));
    EXPECT_TRUE(IsRegularFile(ProfilePath()));
    EXPECT_EQ(target, ReadFile(elsewhere));
    const std::vector<Entry> entries = StoredEntries(ProfilePath());
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ((Entry{"16", "0", "Default", "mph", "0"}), entries[0]);
}

TEST_F(UnitProfileTest, LaterChangeOfWorkingFolderDoesNotMoveTheProfile) {
    ASSERT_EQ(0, mkdir((m_scratch / "user").c_str(), 0755));
    const std::string other = m_scratch / "other";
    ASSERT_EQ(0, mkdir(other.c_str(), 0755));
    // The other folder gets a "user" folder as well, so a path taken from the current working
    // folder would find a place to write and be caught by the checks below.
    ASSERT_EQ(0, mkdir((other + "/user").c_str(), 0755));
    EXPECT_EQ(0, Run([other] {
                  Profile();
                  ASSERT_EQ(0, chdir(other.c_str()));
                  Profile().WriteFIDUnit(17u, "K");
                  // The unsaved "K" is dropped, so "C" is read again. The "F" written afterwards
                  // is what must reach the original file at exit.
                  Profile().Reset();  // reloads from the same file
                  std::string unit;
                  EXPECT_TRUE(Profile().ReadFIDUnit(17u, unit));
                  EXPECT_EQ("C", unit);
                  Profile().WriteFIDUnit(17u, "F");
              }));
    EXPECT_EQ(std::vector<std::string>{"user"}, FolderEntries(other));
    // Not even a "profiles" folder may have been made here, neither by the reload nor by the save.
    EXPECT_TRUE(FolderEntries(other + "/user").empty());
    const std::vector<Entry> entries = StoredEntries(ProfilePath());
    ASSERT_EQ(kStartEntries.size(), entries.size());
    EXPECT_EQ("F", std::get<3>(entries[1]));
}

// A stored profile: pressure default psi/1, a voltage default without
// decimals and a battery voltage entry without unit.
const char kStored[] =
    "<?xml version=\"1.0\"?>\n"
    "<UserUnitsOfMeasure>\n"
    "  <PhysicalQuantity Val=\"14\"><MeasuredObject Val=\"0\">\n"
    "    <Channel Name=\"Default\" Unit=\"psi\" Decimals=\"1\"/>\n"
    "  </MeasuredObject></PhysicalQuantity>\n"
    "  <PhysicalQuantity Val=\"21\">\n"
    "    <MeasuredObject Val=\"0\"><Channel Name=\"Default\" Unit=\"V\"/></MeasuredObject>\n"
    "    <MeasuredObject Val=\"3\"><Channel Name=\"Default\" Decimals=\"2\"/></MeasuredObject>\n"
    "  </PhysicalQuantity>\n"
    "</UserUnitsOfMeasure>\n";

// A read looks for the object's own entry first, then for the default of the quantity, and then
// asks the catalogue. Unit and decimals are completed separately, so an entry with only one of
// them still counts as found and the catalogue supplies the other.
TEST_F(UnitProfileTest, ReadsFallBackFromObjectToQuantityToCatalogue) {
    StoreProfile(kStored);
    EXPECT_EQ(
        0, Run([] {
            // "found" tells whether the entry asked for exists, not whether a unit was delivered:
            // the fuel pressure gives false and still yields "psi" with 1 decimal from the
            // pressure default.
            struct Case {
                unsigned fid;
                const char* name;
                bool found;
                const char* unit;
                int decimals;
            };
            const std::vector<Case> cases = {
                // The brake-fluid and oil pressures got their own entries at start-up,
                // taken from the pressure default.
                {kBrakePressure, "", true, "psi", 1},
                {kOilPressure, "", true, "psi", 1},
                // Fuel pressure has none: the pressure default answers.
                {kFuelPressure, "", false, "psi", 1},
                {kFuelPressure, "Fuel P", false, "psi", 1},
                // Unit without decimals: the catalogue's default decimals of that unit.
                {21, "", true, "V", 3},
                // Decimals without unit: the catalogue's base unit.
                {21 | (3u << 7), "", true, "V", 2},
                // No entry anywhere: base unit and default decimals of the catalogue.
                {0x1091, "", false, "C", 1},
                {0x8, "", false, "m", 0},
                {28, "", false, "", 0},
            };
            for (const Case& c : cases) {
                SCOPED_TRACE(std::to_string(c.fid) + " " + c.name);
                // "?" and 99 are no expected results, so they show that both outputs are filled in
                // even when the call returns false.
                std::string unit = "?";
                unsigned char decimals = 99;
                EXPECT_EQ(c.found, Profile().ReadChannelUnitAndDecimals(c.fid, c.name, unit, decimals));
                EXPECT_EQ(c.unit, unit);
                EXPECT_EQ(c.decimals, decimals);
                std::string unitOnly = "?";
                // The call without decimals must give the same answer and the same unit as the
                // full one.
                EXPECT_EQ(c.found, Profile().ReadChannelUnit(c.fid, c.name, unitOnly));
                EXPECT_EQ(c.unit, unitOnly);
            }
            std::string unit;
            unsigned char decimals = 0;
            EXPECT_TRUE(Profile().ReadPhysicalQuantityUnitAndDecimals(FID_PHI_PRESSURE, unit, decimals));
            EXPECT_EQ("psi", unit);
            // Quantity and object only: the other fields of the identifier do not matter.
            EXPECT_TRUE(Profile().ReadFIDUnit(_t_qel_funpos(kOilPressure | (8u << 15)), unit));
            // No entry for power exists, so the result is false, yet the unit is filled in from
            // the catalogue.
            EXPECT_FALSE(Profile().ReadPhysicalQuantityUnit(FID_PHI_POWER, unit));
            EXPECT_EQ("kW", unit);
        }));
    const std::vector<Entry> entries = StoredEntries(ProfilePath());
    // Searched for instead of indexed, as only the presence of the entries matters here, not their
    // position. Both carry "psi" and 1 because they were copied from the stored pressure default.
    EXPECT_NE(entries.end(),
              std::find(entries.begin(), entries.end(), Entry{"14", "4", "Default", "psi", "1"}));
    EXPECT_NE(entries.end(),
              std::find(entries.begin(), entries.end(), Entry{"14", "23", "Default", "psi", "1"}));
}

TEST_F(UnitProfileTest, ChannelEntriesByName) {
    ASSERT_EQ(0, mkdir((m_scratch / "user").c_str(), 0755));
    EXPECT_EQ(
        0, Run([] {
            std::string unit;
            unsigned char decimals = 0;
            // Adds a named entry beside the object's "Default" entry and leaves that one alone,
            // which is why "Oil Press 2" still reads "bar" with 2 decimals.
            Profile().WriteChannelUnitAndDecimals(kOilPressure, "Oil Press", "psi", 1);
            EXPECT_TRUE(Profile().ReadChannelUnitAndDecimals(kOilPressure, "Oil Press", unit, decimals));
            EXPECT_EQ("psi", unit);
            EXPECT_EQ(1, decimals);
            // Another channel of the same function: the object default.
            EXPECT_FALSE(Profile().ReadChannelUnitAndDecimals(kOilPressure, "Oil Press 2", unit, decimals));
            EXPECT_EQ("bar", unit);
            EXPECT_EQ(2, decimals);
            // Object 0: the channel sits under "MeasuredObject" "0".
            Profile().WriteChannelUnit(17u, "Air", "F");
            EXPECT_TRUE(Profile().ReadChannelUnit(17u, "Air", unit));
            EXPECT_EQ("F", unit);
            EXPECT_TRUE(Profile().ReadFIDUnit(17u, unit));
            EXPECT_EQ("C", unit);
        }));
    std::vector<Entry> expected = kStartEntries;
    // The "Air" channel sits in the temperature's object 0, right after its "Default", hence index
    // 2. It was written without decimals, so the attribute is absent. "Oil Press" lands in the
    // last object of the document and so comes at the end.
    expected.insert(expected.begin() + 2, Entry{"17", "0", "Air", "F", "(none)"});
    expected.push_back(Entry{"14", "23", "Oil Press", "psi", "1"});
    EXPECT_EQ(expected, StoredEntries(ProfilePath()));
}

// The names contain characters with a meaning in XPath and XML. A name pasted into a query between
// quotes could end the text early or select other entries: the one with "] | //Channel" would then
// match the "Default" entries. Each name must find its own entry and nothing else.
TEST_F(UnitProfileTest, NamesWithQuotesAndBracketsMatchOnlyThemselves) {
    ASSERT_EQ(0, mkdir((m_scratch / "user").c_str(), 0755));
    const std::vector<std::string> names = {
        "Oil \"Press\"", "Oil 'Press'", "a\"b'c",    "]", "[1]", "Default\"] | //Channel[@Name=\"Default",
        "x' or '1'='1",  "$n",          "<tag> & ;",
    };
    EXPECT_EQ(0, Run([names] {
                  // The index serves as the number of decimals and so marks the entry: reading 3
                  // back for the fourth name proves that the fourth entry was matched, although
                  // all units are "psi".
                  for (size_t i = 0; i < names.size(); ++i)
                      Profile().WriteChannelUnitAndDecimals(kOilPressure, names[i], "psi",
                                                            static_cast<unsigned char>(i));
              }));
    EXPECT_EQ(
        0, Run([names] {
            // Runs in a second process, so the names have been through the file and its escaping
            // before they are looked up.
            for (size_t i = 0; i < names.size(); ++i) {
                SCOPED_TRACE(names[i]);
                std::string unit;
                unsigned char decimals = 99;
                EXPECT_TRUE(Profile().ReadChannelUnitAndDecimals(kOilPressure, names[i], unit, decimals));
                EXPECT_EQ("psi", unit);
                EXPECT_EQ(i, decimals);
                // Near misses select nothing and fall back to the object default.
                EXPECT_FALSE(
                    Profile().ReadChannelUnitAndDecimals(kOilPressure, names[i] + " ", unit, decimals));
                EXPECT_EQ("bar", unit);
                EXPECT_EQ(2, decimals);
            }
            std::string unit;
            unsigned char decimals = 0;
            EXPECT_FALSE(Profile().ReadChannelUnitAndDecimals(kOilPressure, "\"", unit, decimals));
            EXPECT_EQ("bar", unit);
            EXPECT_TRUE(Profile().ReadFIDUnitAndDecimals(kOilPressure, unit, decimals));
            EXPECT_EQ("bar", unit);
        }));
    const std::vector<Entry> entries = StoredEntries(ProfilePath());
    // Five start entries and nine names make 14, so no name has overwritten another. The names
    // follow the start entries in the order they were written.
    ASSERT_EQ(kStartEntries.size() + names.size(), entries.size());
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(names[i], std::get<2>(entries[kStartEntries.size() + i]));
}

TEST_F(UnitProfileTest, TextsXmlCannotHoldAreNotStored) {
    ASSERT_EQ(0, mkdir((m_scratch / "user").c_str(), 0755));
    // Two characters beyond ASCII, each of two bytes, which must be accepted and come back byte
    // for byte.
    const std::string good = "\xC3\x96l \xC2\xB0 Temp";  // UTF-8 text
    EXPECT_EQ(0, Run([good] {
                  // Each text breaks a rule of its own: a byte that UTF-8 does not use, a control
                  // character XML 1.0 does not allow, a zero byte, a two-byte sequence cut short,
                  // and an encoded surrogate. The length 5 is given because the string would
                  // otherwise end at the zero byte.
                  const std::vector<std::string> bad = {"bad\xFF", "ctl\x01", std::string("nul\0x", 5),
                                                        "\xC3", "\xED\xA0\x80"};
                  for (const std::string& name : bad) {
                      Profile().WriteChannelUnitAndDecimals(kOilPressure, name, "psi", 1);
                      Profile().WriteChannelUnit(kOilPressure, name, "psi");
                      Profile().WriteAutoCalibrationValue(kVertical, name, "g", 1.0);
                      // Here the name is fine and the unit is the bad text. The whole write must
                      // be dropped, so the second run finds no entry named "ok".
                      Profile().WriteChannelUnit(kOilPressure, "ok", name);
                  }
                  EXPECT_TRUE(Logged("WARN:  ", "not stored"));
                  Profile().WriteChannelUnitAndDecimals(kOilPressure, good, "psi", 1);
              }));
    EXPECT_EQ(0, Run([good] {
                  std::string unit;
                  unsigned char decimals = 0;
                  EXPECT_TRUE(Profile().ReadChannelUnitAndDecimals(kOilPressure, good, unit, decimals));
                  EXPECT_EQ("psi", unit);
                  EXPECT_FALSE(Profile().ReadChannelUnit(kOilPressure, "bad\xFF", unit));
                  EXPECT_FALSE(Profile().ReadChannelUnit(kOilPressure, "ok", unit));
              }));
    EXPECT_EQ(std::vector<std::string>{"units.xml"}, FolderEntries(ProfileFolder()));
    std::vector<Entry> expected = kStartEntries;
    expected.push_back(Entry{"14", "23", good, "psi", "1"});
    EXPECT_EQ(expected, StoredEntries(ProfilePath()));
}

// Auto-calibration values lie in a section of their own, keyed by channel name, quantity and
// object together. Reading one succeeds only if the entry has both a unit and a number.
TEST_F(UnitProfileTest, AutoCalibrationValues) {
    StoreProfile(
        "<?xml version=\"1.0\"?>\n<UserUnitsOfMeasure><AutoCalibration>"
        "<Channel Name=\"NoText\" PhysicalQuantity=\"3\" MeasuredObject=\"36\" Unit=\"g\"/>"
        "<Channel Name=\"NoUnit\" PhysicalQuantity=\"3\" MeasuredObject=\"36\">1.5</Channel>"
        "</AutoCalibration></UserUnitsOfMeasure>\n");
    EXPECT_EQ(
        0, Run([] {
            std::string unit = "?";
            // A value no entry holds, so it shows that a failed read leaves the number alone. The
            // unit is different: for "NoText" it is delivered although the call returns false.
            double value = -7.0;
            EXPECT_FALSE(Profile().ReadAutoCalibrationValue(kVertical, "NoText", unit, value));
            EXPECT_EQ("g", unit);
            EXPECT_EQ(-7.0, value);
            EXPECT_FALSE(Profile().ReadAutoCalibrationValue(kVertical, "NoUnit", unit, value));
            EXPECT_FALSE(Profile().ReadAutoCalibrationValue(kVertical, "Missing", unit, value));

            Profile().WriteAutoCalibrationValue(kVertical, "Acc \"Z\" [1]", "g", 0.25);
            EXPECT_TRUE(Profile().ReadAutoCalibrationValue(kVertical, "Acc \"Z\" [1]", unit, value));
            EXPECT_EQ("g", unit);
            EXPECT_EQ(0.25, value);
            // The same name under another identifier is another entry.
            EXPECT_FALSE(Profile().ReadAutoCalibrationValue(3u | (35u << 7), "Acc \"Z\" [1]", unit, value));
            // An empty name matches only an empty "Name".
            EXPECT_FALSE(Profile().ReadAutoCalibrationValue(kVertical, "", unit, value));
            // An empty name is a valid key of its own. The write creates an entry for it, which
            // the read before had not found.
            Profile().WriteAutoCalibrationValue(kVertical, "", "g", -1.0);
            EXPECT_TRUE(Profile().ReadAutoCalibrationValue(kVertical, "", unit, value));
            EXPECT_EQ(-1.0, value);
        }));
    EXPECT_EQ(0, Run([] {
                  std::string unit;
                  double value = 0.0;
                  EXPECT_TRUE(Profile().ReadAutoCalibrationValue(kVertical, "Acc \"Z\" [1]", unit, value));
                  EXPECT_EQ(0.25, value);
                  // Overwritten in place; stored with six significant digits.
                  Profile().WriteAutoCalibrationValue(kVertical, "Acc \"Z\" [1]", "m/s2", 12.345678);
                  // The entry existed with a unit but no number, and this write completes it so
                  // that the next run can read it.
                  Profile().WriteAutoCalibrationValue(kVertical, "NoText", "g", 2.0);
              }));
    EXPECT_EQ(0, Run([] {
                  std::string unit;
                  double value = 0.0;
                  EXPECT_TRUE(Profile().ReadAutoCalibrationValue(kVertical, "Acc \"Z\" [1]", unit, value));
                  EXPECT_EQ("m/s2", unit);
                  // 12.345678 comes back as 12.3457 because it went through the file. Values are
                  // therefore not kept to full double precision between runs.
                  EXPECT_EQ(12.3457, value);
                  EXPECT_TRUE(Profile().ReadAutoCalibrationValue(kVertical, "NoText", unit, value));
                  EXPECT_EQ(2.0, value);
              }));
    const std::string text = ReadFile(ProfilePath());
    size_t count = 0;
    // Counts opening tags, as a closing tag has a slash after the bracket and does not match. The
    // writes of several runs must share the one section that was there at the start.
    for (size_t at = text.find("<AutoCalibration"); at != std::string::npos;
         at = text.find("<AutoCalibration", at + 1))
        ++count;
    EXPECT_EQ(1u, count);
}

TEST_F(UnitProfileTest, ExternalEntitiesAreNotLoaded) {
    const std::string outside = m_scratch / "outside.txt";
    // The text is a valid number on purpose: if the entity were loaded, the read would succeed
    // with 42 instead of failing and leaving 0.
    WriteFile(outside, "42");
    StoreProfile("<?xml version=\"1.0\"?>\n<!DOCTYPE UserUnitsOfMeasure [<!ENTITY x SYSTEM \"file://" +
                 outside +
                 "\">]>\n<UserUnitsOfMeasure><AutoCalibration><Channel Name=\"E\" PhysicalQuantity=\"3\" "
                 "MeasuredObject=\"36\" Unit=\"g\">&x;</Channel></AutoCalibration></UserUnitsOfMeasure>\n");
    EXPECT_EQ(0, Run([] {
                  std::string unit;
                  double value = 0.0;
                  EXPECT_FALSE(Profile().ReadAutoCalibrationValue(kVertical, "E", unit, value));
                  EXPECT_EQ(0.0, value);
              }));
    // A backup named "units.xml_err" would show up here if the entity had made the document count
    // as malformed.
    EXPECT_EQ(std::vector<std::string>{"units.xml"}, FolderEntries(ProfileFolder())) << "read, not malformed";
}

TEST_F(UnitProfileTest, ElencoFIDListsQuantitiesAndObjectsInDocumentOrder) {
    StoreProfile(
        "<?xml version=\"1.0\"?>\n<UserUnitsOfMeasure>"
        "<PhysicalQuantity Val=\"0\"><MeasuredObject Val=\"1\"/></PhysicalQuantity>"
        "<PhysicalQuantity Val=\"39\"><MeasuredObject Val=\"75\"/><MeasuredObject "
        "Val=\"76\"/></PhysicalQuantity>"
        "<PhysicalQuantity Val=\"40\"><MeasuredObject Val=\"0\"/></PhysicalQuantity>"
        "<PhysicalQuantity Val=\"abc\"><MeasuredObject Val=\"0\"/></PhysicalQuantity>"
        "<PhysicalQuantity Val=\"16\"><MeasuredObject Val=\"0\"/></PhysicalQuantity>"
        "<PhysicalQuantity Val=\"16\"><MeasuredObject Val=\"3\"/></PhysicalQuantity>"
        "</UserUnitsOfMeasure>\n");
    EXPECT_EQ(0, Run([] {
                  // The identifier put in beforehand is missing from the expected list, so the
                  // call must clear the vector before filling it.
                  std::vector<_t_qel_funpos> fids = {_t_qel_funpos(1234u)};
                  Profile().GetElencoFID(fids);
                  std::vector<u32> got;
                  for (const auto& f : fids) got.push_back(static_cast<u32>(f));
                  // Each "16" node lists the objects of every "16" node.
                  const std::vector<u32> expected = {
                      39 | (75u << 7), 16, 16 | (3u << 7), 16, 16 | (3u << 7), 17, 14, 14 | (4u << 7),
                      14 | (23u << 7)};
                  // Quantities 0, 40 and "abc" are left out, and so is object 76, while quantity
                  // 39 with object 75 stays and gives 39 + 75 * 128 = 9639. The start entries
                  // missing from the document, for 17 and 14, were added behind the stored ones
                  // and so come last.
                  EXPECT_EQ(expected, got);
              }));
}

TEST_F(UnitProfileTest, ResetDiscardsUnsavedChanges) {
    ASSERT_EQ(0, mkdir((m_scratch / "user").c_str(), 0755));
    // Stores the start entries first. Otherwise the second run would add them again after its
    // Reset and have a reason to write.
    ASSERT_EQ(0, Run([] { Profile(); }));
    const ino_t before = Inode(ProfilePath());
    EXPECT_EQ(0, Run([] {
                  std::string unit;
                  Profile().WriteFIDUnit(16u, "mph");
                  Profile().Reset();
                  EXPECT_TRUE(Profile().ReadFIDUnit(16u, unit));
                  EXPECT_EQ("km/h", unit);
              }));
    // The same inode shows that the file was not replaced: Reset also clears the pending change,
    // so the exit-time save has nothing to do.
    EXPECT_EQ(before, Inode(ProfilePath()));
    EXPECT_EQ(kStartEntries, StoredEntries(ProfilePath()));
}

}  // namespace
