/*
 * Builds the paths of the application folders as text, without touching the disk. The fixed ones
 * are put together once in the constructor, while those for a device or card are formatted on
 * first request and then served from a cache. The Tx and Rx getters check the sub-folder kind, use
 * it to pick both a cache and a format, and leave the rest to DevFolder or CardFolder.
 */
#include "app-folders.h"

#include "exe_path_name.h"
#include "i-string-format.h"
#include "sw_arch.h"

namespace {

// Indexed by eSub, so the entries must keep the order of that enum: SUB_CFGS is 2 and finds the
// \"cfgs\" format. Each format takes just the device number.
char const* const k_devTx[IAppFolders::NR_SUB] = {"%u/tx/", "%u/tx/tracks/", "%u/tx/cfgs/", "%u/tx/splash/",
                                                  "%u/tx/settings/"};
char const* const k_devRx[IAppFolders::NR_SUB] = {"%u/rx/", "%u/rx/tracks/", "%u/rx/cfgs/", "%u/rx/splash/",
                                                  "%u/rx/settings/"};
// Same order as the device tables, but each format takes the number first and the card text
// second, matching the arguments passed in CardFolder.
char const* const k_cardTx[IAppFolders::NR_SUB] = {"%u-%s/tx/", "%u-%s/tx/tracks/", "%u-%s/tx/cfgs/",
                                                   "%u-%s/tx/splash/", "%u-%s/tx/settings/"};
char const* const k_cardRx[IAppFolders::NR_SUB] = {"%u-%s/rx/", "%u-%s/rx/tracks/", "%u-%s/rx/cfgs/",
                                                   "%u-%s/rx/splash/", "%u-%s/rx/settings/"};

// An enum with int as its base can hold values outside its named ones, so both ends are checked
// before the kind is used as an array index.
bool SubValido(IAppFolders::eSub sub) {
    return sub >= 0 && sub < IAppFolders::NR_SUB;
}

}  // namespace

IAppFolders& IAppFolders::GetReference() {
    // The root is read once, when this static is built; a later change of the work folder does not
    // reach the paths.
    static CAppFolders the_app_folders(IExePathName::GetReference().GetWorkDirSlash());
    return the_app_folders;
}

// The root is joined as it stands, so it must be empty or end in a slash: \"/a/\" gives
// \"/a/user/ini/\", and an empty root gives \"user/ini/\".
CAppFolders::CAppFolders(std::string const& root)
    : m_root(root),
      m_folderQel("qel/"),
      m_folderOEM("oem/"),
      m_folderUser("user/"),
      m_folderUserIni("user/ini/"),
      m_folderUserDatabase("user/database/"),
      m_folderTemp("temp/"),
      m_folderTempRx("temp/receive/"),
      m_folderTempTx("temp/send/"),
      m_folderTempImp("temp/import/"),
      m_folderTempExp("temp/export/"),
      m_folderTracksUser("user/tracks/"),
      m_folderTracksQeL("qel_tracks/"),
      m_folderTracksToBeDeleted("qel_tracks_to_be_deleted/"),
      m_fullQeL(root + "qel/"),
      m_fullOEM(root + "oem/"),
      m_fullService(root + "service/"),
      m_fullUser(root + "user/"),
      m_fullUserIni(root + "user/ini/"),
      m_fullUserDatabase(root + "user/database/"),
      m_fullUserETPred(root + "user/et_prediction/"),
      m_fullUserProfiles(root + "user/profiles/"),
      m_fullUserData(root + "user/data/"),
      m_fullUserDemo(root + "user/demo/"),
      m_fullUserDataForDB(root + "user/data_for_db/"),
      m_fullTemp(root + "temp/"),
      m_fullTempUploads(root + "temp/uploads/"),
      m_fullTrackLogos(root + "temp/track_logos/"),
      m_fullWebUpdates(root + "web_updates/"),
      m_fullTracksUpdates(root + "tracks_updates/"),
      m_fullDocsUpdates(root + "docs_updates/"),
      m_fullEcuprotsUpdates(root + "ecuprots_updates/"),
      m_fullLanguage(root + "language/"),
      m_fullQeLSampleData(root + "qel/sample_data/"),
      m_fullTracksQeL(root + "qel_tracks/"),
      m_fullTracksToBeDeleted(root + "qel_tracks_to_be_deleted/"),
      m_fullTracksUser(root + "user/tracks/") {}

// The key is the number alone, so each cache must be used with one format. Device 3 with
// \"%u/tx/cfgs/\" gives \"3/tx/cfgs/\", stored behind the full temp path. std::map does not move
// its entries, so a returned reference stays valid as others are added.
std::string const& CAppFolders::DevFolder(Cache& cache, char const* fmt, u32 dev) {
    auto it = cache.find(dev);
    if (it != cache.end()) return it->second;
    std::string coda;
    CFormatta::Formatta(coda, fmt, dev);
    return cache.emplace(dev, GetFullPathTemp() + coda).first->second;
}

std::string const& CAppFolders::CardFolder(Cache& cache, char const* fmt, std::string const& card, u32 nr) {
    // Keyed by the number alone: the first card text given for it stays.
    auto it = cache.find(nr);
    // After card \"A\" with number 7 has stored a path ending in \"7-A/\", asking for card \"B\"
    // with number 7 returns that same path.
    if (it != cache.end()) return it->second;
    std::string coda;
    CFormatta::Formatta(coda, fmt, nr, card.c_str());
    return cache.emplace(nr, GetFullPathTemp() + coda).first->second;
}

std::string const& CAppFolders::GetFullPathTempDev(u32 dev) {
    return DevFolder(m_cacheDev, "%u/", dev);
}

std::string const& CAppFolders::GetFullPathTempDevZipUnzip(u32 dev) {
    return DevFolder(m_cacheDevZipUnzip, "%u/zip-unzip/", dev);
}

std::string const& CAppFolders::GetFullPathTempDevTx(u32 dev, eSub sub) {
    // The check has to come before the cache and format arrays are indexed.
    if (!SubValido(sub)) return SStringaEmpty::StringaEmpty();
    return DevFolder(m_cacheDevTx[sub], k_devTx[sub], dev);
}

std::string const& CAppFolders::GetFullPathTempDevRx(u32 dev, eSub sub) {
    if (!SubValido(sub)) return SStringaEmpty::StringaEmpty();
    return DevFolder(m_cacheDevRx[sub], k_devRx[sub], dev);
}

std::string const& CAppFolders::GetFullPathTempCard(std::string const& card, u32 nr) {
    return CardFolder(m_cacheCard, "%u-%s/", card, nr);
}

std::string const& CAppFolders::GetFullPathTempCardTx(std::string const& card, u32 nr, eSub sub) {
    if (!SubValido(sub)) return SStringaEmpty::StringaEmpty();
    return CardFolder(m_cacheCardTx[sub], k_cardTx[sub], card, nr);
}

std::string const& CAppFolders::GetFullPathTempCardRx(std::string const& card, u32 nr, eSub sub) {
    if (!SubValido(sub)) return SStringaEmpty::StringaEmpty();
    return CardFolder(m_cacheCardRx[sub], k_cardRx[sub], card, nr);
}
