/*
 * Checks the folder texts that CAppFolders builds from a root given at construction. The fixed
 * getters are driven from one table that is replayed for several roots, while device and card
 * folders are built from numbers and names passed in the call. Some returned references are
 * compared by address, which fixes that a stored text is reused. The singleton test depends on
 * process-wide state: the work folder held by IExePathName must be empty when it starts, and it is
 * set back to empty at the end.
 */
#include "app-folders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exe_path_name.h"
#include "sw_arch.h"

namespace {

using Getter = std::string const& (IAppFolders::*)() const;

// One row of the fixed-folder table: op is a pointer to a const member function of IAppFolders, so
// a row can be run on whichever object the test builds, and cartella is the expected text without
// any root.
struct SFisso {
    const char* nome;
    Getter op;
    std::string cartella;
    bool conRadice;  // full paths carry the root, folder texts do not
};

const std::vector<SFisso>& Fissi() {
    // Built on the first call and shared afterwards, so the reference handed out stays valid for
    // the whole run. A new getter is covered by adding a row with the right conRadice flag.
    static const std::vector<SFisso> v = {
        {"GetFolderQel", &IAppFolders::GetFolderQel, "qel/", false},
        {"GetFolderOEM", &IAppFolders::GetFolderOEM, "oem/", false},
        {"GetFolderUser", &IAppFolders::GetFolderUser, "user/", false},
        {"GetFolderUserIni", &IAppFolders::GetFolderUserIni, "user/ini/", false},
        {"GetFolderUserDatabase", &IAppFolders::GetFolderUserDatabase, "user/database/", false},
        {"GetFolderTemp", &IAppFolders::GetFolderTemp, "temp/", false},
        {"GetFolderTempRx", &IAppFolders::GetFolderTempRx, "temp/receive/", false},
        {"GetFolderTempTx", &IAppFolders::GetFolderTempTx, "temp/send/", false},
        {"GetFolderTempImp", &IAppFolders::GetFolderTempImp, "temp/import/", false},
        {"GetFolderTempExp", &IAppFolders::GetFolderTempExp, "temp/export/", false},
        {"GetFolderTracksUser", &IAppFolders::GetFolderTracksUser, "user/tracks/", false},
        {"GetFolderTracksQeL", &IAppFolders::GetFolderTracksQeL, "qel_tracks/", false},
        {"GetFolderTracksToBeDeleted", &IAppFolders::GetFolderTracksToBeDeleted, "qel_tracks_to_be_deleted/",
         false},
        {"GetFullPathQeL", &IAppFolders::GetFullPathQeL, "qel/", true},
        {"GetFullPathOEM", &IAppFolders::GetFullPathOEM, "oem/", true},
        {"GetFullPathService", &IAppFolders::GetFullPathService, "service/", true},
        {"GetFullPathUser", &IAppFolders::GetFullPathUser, "user/", true},
        {"GetFullPathUserIni", &IAppFolders::GetFullPathUserIni, "user/ini/", true},
        {"GetFullPathUserDatabase", &IAppFolders::GetFullPathUserDatabase, "user/database/", true},
        {"GetFullPathUserETPred", &IAppFolders::GetFullPathUserETPred, "user/et_prediction/", true},
        {"GetFullPathUserProfiles", &IAppFolders::GetFullPathUserProfiles, "user/profiles/", true},
        {"GetFullPathUserData", &IAppFolders::GetFullPathUserData, "user/data/", true},
        {"GetFullPathUserDemo", &IAppFolders::GetFullPathUserDemo, "user/demo/", true},
        {"GetFullPathQeLSampleData", &IAppFolders::GetFullPathQeLSampleData, "qel/sample_data/", true},
        {"GetFullPathTemp", &IAppFolders::GetFullPathTemp, "temp/", true},
        {"GetFullPathTempUploads", &IAppFolders::GetFullPathTempUploads, "temp/uploads/", true},
        {"GetFullPathWebUpdates", &IAppFolders::GetFullPathWebUpdates, "web_updates/", true},
        {"GetFullPathWebUpdatesTracks", &IAppFolders::GetFullPathWebUpdatesTracks, "tracks_updates/", true},
        {"GetFullPathWebUpdatesDocs", &IAppFolders::GetFullPathWebUpdatesDocs, "docs_updates/", true},
        {"GetFullPathWebUpdatesECUprots", &IAppFolders::GetFullPathWebUpdatesECUprots, "ecuprots_updates/",
         true},
        {"GetFullPathLanguage", &IAppFolders::GetFullPathLanguage, "language/", true},
        {"GetFullPathTracksUser", &IAppFolders::GetFullPathTracksUser, "user/tracks/", true},
        {"GetFullPathTracksQeL", &IAppFolders::GetFullPathTracksQeL, "qel_tracks/", true},
        {"GetFullPathTracksToBeDeleted", &IAppFolders::GetFullPathTracksToBeDeleted,
         "qel_tracks_to_be_deleted/", true},
        {"GetFullPathTracksTempLogos", &IAppFolders::GetFullPathTracksTempLogos, "temp/track_logos/", true},
        {"GetFullPathUserDataForDB", &IAppFolders::GetFullPathUserDataForDB, "user/data_for_db/", true},
    };
    return v;
}

}  // namespace

TEST(AppFolders, FixedFoldersBelowTheRoot) {
    // An empty, an absolute and a relative root. The non-empty ones end in a slash because the
    // expected texts are plain concatenation, with no separator added in between.
    for (const std::string radice : {"", "/srv/app/", "rel/"}) {
        SCOPED_TRACE(radice);
        const CAppFolders f(radice);
        EXPECT_EQ(f.GetAppRoot(), radice);
        for (const SFisso& c : Fissi()) {
            SCOPED_TRACE(c.nome);
            // With root /srv/app/, GetFullPathUserIni must give /srv/app/user/ini/, while
            // GetFolderUserIni gives user/ini/ whatever the root is.
            EXPECT_EQ((f.*c.op)(), (c.conRadice ? radice : std::string()) + c.cartella);
        }
    }
}

// The process-wide object is rooted at the work folder (empty by default)
// and keeps that root when the work folder changes later.
TEST(AppFolders, SingletonRootIsTheWorkFolderTakenOnce) {
    IExePathName& exe = IExePathName::GetReference();
    // Stops the test here if a work folder is already set, since the literals below hold just for
    // an empty one.
    ASSERT_EQ(exe.GetWorkDirSlash(), "");
    IAppFolders& f = IAppFolders::GetReference();
    EXPECT_EQ(&f, &IAppFolders::GetReference());
    EXPECT_EQ(f.GetAppRoot(), "");
    EXPECT_EQ(f.GetFullPathUserProfiles(), "user/profiles/");
    EXPECT_EQ(f.GetFullPathUserIni(), "user/ini/");
    EXPECT_EQ(f.GetFullPathUserETPred(), "user/et_prediction/");

    // The object already exists, so the new work folder must not reach it: a second GetReference
    // still reports the empty root.
    exe.SetWorkDirSlash("/elsewhere/");
    EXPECT_EQ(IAppFolders::GetReference().GetAppRoot(), "");
    EXPECT_EQ(IAppFolders::GetReference().GetFullPathUserProfiles(), "user/profiles/");
    exe.SetWorkDirSlash("");
}

TEST(AppFolders, DeviceFolders) {
    CAppFolders f("/r/");
    EXPECT_EQ(f.GetFullPathTempDev(12), "/r/temp/12/");
    EXPECT_EQ(f.GetFullPathTempDevZipUnzip(12), "/r/temp/12/zip-unzip/");
    // The largest 32-bit unsigned value must print as such; formatting it as signed would give -1.
    EXPECT_EQ(f.GetFullPathTempDev(4294967295u), "/r/temp/4294967295/");
    // Indexed by the numeric value of eSub, so the order must match the enumerators: 0 adds no
    // subfolder and, for device 12, 1 gives /r/temp/12/tx/tracks/.
    const std::vector<std::string> sub = {"", "tracks/", "cfgs/", "splash/", "settings/"};
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        const auto kind = static_cast<IAppFolders::eSub>(k);
        EXPECT_EQ(f.GetFullPathTempDevTx(12, kind), "/r/temp/12/tx/" + sub[k]);
        EXPECT_EQ(f.GetFullPathTempDevRx(12, kind), "/r/temp/12/rx/" + sub[k]);
        EXPECT_EQ(f.GetFullPathTempDevTx(3, kind), "/r/temp/3/tx/" + sub[k]);
    }
    // Values just outside 0 to 4, and one far outside, must yield the shared empty string itself,
    // hence the comparison of addresses rather than of text.
    for (int k : {-1, 5, 99}) {
        SCOPED_TRACE(k);
        const auto kind = static_cast<IAppFolders::eSub>(k);
        EXPECT_EQ(&f.GetFullPathTempDevTx(12, kind), &SStringaEmpty::StringaEmpty());
        EXPECT_EQ(&f.GetFullPathTempDevRx(12, kind), &SStringaEmpty::StringaEmpty());
    }
    // The same number gives the same stored text.
    const std::string& uno = f.GetFullPathTempDev(7);
    // Asking for more devices while uno is held shows that stored texts do not move; a container
    // that relocated its strings on growth would leave the reference dangling.
    f.GetFullPathTempDev(8);
    f.GetFullPathTempDev(9);
    EXPECT_EQ(&uno, &f.GetFullPathTempDev(7));
    EXPECT_EQ(uno, "/r/temp/7/");
    EXPECT_EQ(&f.GetFullPathTempDevTx(7, IAppFolders::SUB_TRACKS),
              &f.GetFullPathTempDevTx(7, IAppFolders::SUB_TRACKS));
}

TEST(AppFolders, CardFoldersAreCachedByNumberAlone) {
    CAppFolders f("");
    // The first call for number 7 fixes the text with name A. Later calls with B or C find the
    // number already stored and get temp/7-A/ back, so the name counts only the first time a
    // number is seen.
    EXPECT_EQ(f.GetFullPathTempCard("A", 7), "temp/7-A/");
    EXPECT_EQ(f.GetFullPathTempCard("B", 7), "temp/7-A/");
    EXPECT_EQ(f.GetFullPathTempCard("B", 8), "temp/8-B/");
    EXPECT_EQ(&f.GetFullPathTempCard("A", 7), &f.GetFullPathTempCard("C", 7));
    const std::vector<std::string> sub = {"", "tracks/", "cfgs/", "splash/", "settings/"};
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        const auto kind = static_cast<IAppFolders::eSub>(k);
        EXPECT_EQ(f.GetFullPathTempCardTx("SD", 2, kind), "temp/2-SD/tx/" + sub[k]);
        EXPECT_EQ(f.GetFullPathTempCardRx("SD", 2, kind), "temp/2-SD/rx/" + sub[k]);
        EXPECT_EQ(f.GetFullPathTempCardTx("other", 2, kind), "temp/2-SD/tx/" + sub[k]);
    }
    // A card text holding a conversion is copied, not interpreted.
    EXPECT_EQ(f.GetFullPathTempCard("%s%n", 9), "temp/9-%s%n/");
    const auto fuori = static_cast<IAppFolders::eSub>(5);
    EXPECT_EQ(&f.GetFullPathTempCardTx("SD", 2, fuori), &SStringaEmpty::StringaEmpty());
    EXPECT_EQ(&f.GetFullPathTempCardRx("SD", 2, fuori), &SStringaEmpty::StringaEmpty());
}
