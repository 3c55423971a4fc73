// The application folder tree: fixed folder paths below one root, the work
// folder of the executable-location object (empty by default, so every path
// is relative to the current folder). Nothing here creates a folder.
#pragma once

#include "qel_types.h"

#include <map>
#include <string>

// The GetFolder methods give paths relative to the root, such as \"user/ini/\", and the
// GetFullPath ones put the root in front. Folder names end in a slash, so a file name can be
// appended directly. Results are references into the object, so they must not be used after it is
// gone.
class IAppFolders {
  public:
    // Sub-folder of a transmit or receive folder.
    enum eSub : int { SUB_NESSUNA = 0, SUB_TRACKS = 1, SUB_CFGS = 2, SUB_SPLASH = 3, SUB_SETTINGS = 4 };
    // Must equal the number of eSub values, which have to run from 0 without gaps: it sizes the
    // format tables and cache arrays and is the upper bound of the kind check.
    static constexpr int NR_SUB = 5;

    virtual ~IAppFolders() = default;

    // The prefix of the full paths, exactly as given to the constructor. Adding a GetFolder result
    // to it gives that folder's full path.
    virtual std::string const& GetAppRoot() const = 0;
    virtual std::string const& GetFolderQel() const = 0;
    virtual std::string const& GetFolderOEM() const = 0;
    virtual std::string const& GetFolderUser() const = 0;
    virtual std::string const& GetFolderUserIni() const = 0;
    virtual std::string const& GetFolderUserDatabase() const = 0;
    virtual std::string const& GetFolderTemp() const = 0;
    // The receive, send, import and export folders are offered in relative form only; a caller
    // that needs the full path puts GetAppRoot in front.
    virtual std::string const& GetFolderTempRx() const = 0;
    virtual std::string const& GetFolderTempTx() const = 0;
    virtual std::string const& GetFolderTempImp() const = 0;
    virtual std::string const& GetFolderTempExp() const = 0;
    virtual std::string const& GetFolderTracksUser() const = 0;
    // This is \"qel_tracks/\", directly below the root and not inside the \"qel/\" folder.
    virtual std::string const& GetFolderTracksQeL() const = 0;
    virtual std::string const& GetFolderTracksToBeDeleted() const = 0;
    virtual std::string const& GetFullPathQeL() const = 0;
    virtual std::string const& GetFullPathOEM() const = 0;
    // The service folder has no relative getter, and the same holds for the update and language
    // folders.
    virtual std::string const& GetFullPathService() const = 0;
    virtual std::string const& GetFullPathUser() const = 0;
    virtual std::string const& GetFullPathUserIni() const = 0;
    virtual std::string const& GetFullPathUserDatabase() const = 0;
    virtual std::string const& GetFullPathUserETPred() const = 0;
    virtual std::string const& GetFullPathUserProfiles() const = 0;
    virtual std::string const& GetFullPathUserData() const = 0;
    virtual std::string const& GetFullPathUserDemo() const = 0;
    // Lies inside the \"qel/\" folder, unlike the QeL tracks.
    virtual std::string const& GetFullPathQeLSampleData() const = 0;
    // Also the base that the device and card paths are built on.
    virtual std::string const& GetFullPathTemp() const = 0;
    // Per-device and per-card folders, cached by number; a kind outside 0-4
    // gives the shared empty text.
    virtual std::string const& GetFullPathTempDev(u32 dev) = 0;
    // Not const, like the other device and card getters, because the first request for a number
    // adds an entry to a cache. Device 3 gives \"3/zip-unzip/\" below the temp folder.
    virtual std::string const& GetFullPathTempDevZipUnzip(u32 dev) = 0;
    // SUB_NESSUNA selects the transmit folder itself, so device 3 gives \"3/tx/\" below temp,
    // while SUB_TRACKS gives \"3/tx/tracks/\".
    virtual std::string const& GetFullPathTempDevTx(u32 dev, eSub sub) = 0;
    virtual std::string const& GetFullPathTempDevRx(u32 dev, eSub sub) = 0;
    // The arguments come as text then number, but the folder name has the number first: card \"A\"
    // with number 7 gives \"7-A/\". A later call with the same number gets the stored path,
    // whatever its card text.
    virtual std::string const& GetFullPathTempCard(std::string const& card, u32 nr) = 0;
    virtual std::string const& GetFullPathTempCardTx(std::string const& card, u32 nr, eSub sub) = 0;
    virtual std::string const& GetFullPathTempCardRx(std::string const& card, u32 nr, eSub sub) = 0;
    virtual std::string const& GetFullPathTempUploads() const = 0;
    virtual std::string const& GetFullPathWebUpdates() const = 0;
    // Despite the common prefix of the names, the tracks, docs and ECUprots folders lie beside
    // \"web_updates/\" and not inside it: this one is \"tracks_updates/\" directly below the root.
    virtual std::string const& GetFullPathWebUpdatesTracks() const = 0;
    virtual std::string const& GetFullPathWebUpdatesDocs() const = 0;
    virtual std::string const& GetFullPathWebUpdatesECUprots() const = 0;
    virtual std::string const& GetFullPathLanguage() const = 0;
    virtual std::string const& GetFullPathTracksUser() const = 0;
    virtual std::string const& GetFullPathTracksQeL() const = 0;
    virtual std::string const& GetFullPathTracksToBeDeleted() const = 0;
    // Found below the temp folder, as \"temp/track_logos/\", not below a tracks folder.
    virtual std::string const& GetFullPathTracksTempLogos() const = 0;
    // This is \"user/data_for_db/\", separate from the \"user/data/\" of GetFullPathUserData.
    virtual std::string const& GetFullPathUserDataForDB() const = 0;

    // The process-wide object, rooted at the work folder as it is at first use.
    static IAppFolders& GetReference();
};

// Holds the fixed paths as ready strings, so their getters only return a reference and can be
// const. A new fixed folder needs a member, an entry in the constructor's list and a getter here
// and in the interface.
class CAppFolders : public IAppFolders {
  public:
    // Explicit, so that a plain string is not turned into a whole folder tree by accident.
    explicit CAppFolders(std::string const& root);

    std::string const& GetAppRoot() const override { return m_root; }
    std::string const& GetFolderQel() const override { return m_folderQel; }
    std::string const& GetFolderOEM() const override { return m_folderOEM; }
    std::string const& GetFolderUser() const override { return m_folderUser; }
    std::string const& GetFolderUserIni() const override { return m_folderUserIni; }
    std::string const& GetFolderUserDatabase() const override { return m_folderUserDatabase; }
    std::string const& GetFolderTemp() const override { return m_folderTemp; }
    std::string const& GetFolderTempRx() const override { return m_folderTempRx; }
    std::string const& GetFolderTempTx() const override { return m_folderTempTx; }
    std::string const& GetFolderTempImp() const override { return m_folderTempImp; }
    std::string const& GetFolderTempExp() const override { return m_folderTempExp; }
    std::string const& GetFolderTracksUser() const override { return m_folderTracksUser; }
    std::string const& GetFolderTracksQeL() const override { return m_folderTracksQeL; }
    std::string const& GetFolderTracksToBeDeleted() const override { return m_folderTracksToBeDeleted; }
    std::string const& GetFullPathQeL() const override { return m_fullQeL; }
    std::string const& GetFullPathOEM() const override { return m_fullOEM; }
    std::string const& GetFullPathService() const override { return m_fullService; }
    std::string const& GetFullPathUser() const override { return m_fullUser; }
    std::string const& GetFullPathUserIni() const override { return m_fullUserIni; }
    std::string const& GetFullPathUserDatabase() const override { return m_fullUserDatabase; }
    std::string const& GetFullPathUserETPred() const override { return m_fullUserETPred; }
    std::string const& GetFullPathUserProfiles() const override { return m_fullUserProfiles; }
    std::string const& GetFullPathUserData() const override { return m_fullUserData; }
    std::string const& GetFullPathUserDemo() const override { return m_fullUserDemo; }
    std::string const& GetFullPathQeLSampleData() const override { return m_fullQeLSampleData; }
    std::string const& GetFullPathTemp() const override { return m_fullTemp; }
    std::string const& GetFullPathTempDev(u32 dev) override;
    std::string const& GetFullPathTempDevZipUnzip(u32 dev) override;
    std::string const& GetFullPathTempDevTx(u32 dev, eSub sub) override;
    std::string const& GetFullPathTempDevRx(u32 dev, eSub sub) override;
    std::string const& GetFullPathTempCard(std::string const& card, u32 nr) override;
    std::string const& GetFullPathTempCardTx(std::string const& card, u32 nr, eSub sub) override;
    std::string const& GetFullPathTempCardRx(std::string const& card, u32 nr, eSub sub) override;
    std::string const& GetFullPathTempUploads() const override { return m_fullTempUploads; }
    std::string const& GetFullPathWebUpdates() const override { return m_fullWebUpdates; }
    std::string const& GetFullPathWebUpdatesTracks() const override { return m_fullTracksUpdates; }
    std::string const& GetFullPathWebUpdatesDocs() const override { return m_fullDocsUpdates; }
    std::string const& GetFullPathWebUpdatesECUprots() const override { return m_fullEcuprotsUpdates; }
    std::string const& GetFullPathLanguage() const override { return m_fullLanguage; }
    std::string const& GetFullPathTracksUser() const override { return m_fullTracksUser; }
    std::string const& GetFullPathTracksQeL() const override { return m_fullTracksQeL; }
    std::string const& GetFullPathTracksToBeDeleted() const override { return m_fullTracksToBeDeleted; }
    std::string const& GetFullPathTracksTempLogos() const override { return m_fullTrackLogos; }
    std::string const& GetFullPathUserDataForDB() const override { return m_fullUserDataForDB; }

  private:
    using Cache = std::map<u32, std::string>;

    // `fmt` must take one unsigned number, and `cache` must be the one kept for that format, since
    // an entry records the number but not the format that made it.
    std::string const& DevFolder(Cache& cache, char const* fmt, u32 dev);
    // `fmt` must take the number and then the card text. The text shapes the path only when the
    // number is not yet in `cache`.
    std::string const& CardFolder(Cache& cache, char const* fmt, std::string const& card, u32 nr);

    std::string m_root;

    // Entries are added on demand and never removed, so a path handed out stays valid for the life
    // of the object.
    Cache m_cacheDev;
    // One map for each sub-folder kind, because the maps are keyed by number alone: with a single
    // map, device 3 would get the same path for tracks and splash.
    Cache m_cacheDevTx[NR_SUB];
    Cache m_cacheDevRx[NR_SUB];
    Cache m_cacheDevZipUnzip;
    Cache m_cacheCard;
    // Separate from the receive caches for the same reason: card number 7 has one path below
    // \"tx\" and another below \"rx\".
    Cache m_cacheCardTx[NR_SUB];
    Cache m_cacheCardRx[NR_SUB];

    // These relative names do not depend on the root. The constructor sets them from literals.
    std::string m_folderQel;
    std::string m_folderOEM;
    std::string m_folderUser;
    std::string m_folderUserIni;
    std::string m_folderUserDatabase;
    std::string m_folderTemp;
    std::string m_folderTempRx;
    std::string m_folderTempTx;
    std::string m_folderTempImp;
    std::string m_folderTempExp;
    std::string m_folderTracksUser;
    std::string m_folderTracksQeL;
    std::string m_folderTracksToBeDeleted;

    // Each full path is made from the constructor's argument and not from another member, so the
    // order of these fields does not affect their values. The constructor's list follows the same
    // order and should be kept in step.
    std::string m_fullQeL;
    std::string m_fullOEM;
    std::string m_fullService;
    std::string m_fullUser;
    std::string m_fullUserIni;
    std::string m_fullUserDatabase;
    std::string m_fullUserETPred;
    std::string m_fullUserProfiles;
    std::string m_fullUserData;
    std::string m_fullUserDemo;
    std::string m_fullUserDataForDB;
    std::string m_fullTemp;
    std::string m_fullTempUploads;
    std::string m_fullTrackLogos;
    std::string m_fullWebUpdates;
    std::string m_fullTracksUpdates;
    std::string m_fullDocsUpdates;
    std::string m_fullEcuprotsUpdates;
    std::string m_fullLanguage;
    std::string m_fullQeLSampleData;
    std::string m_fullTracksQeL;
    std::string m_fullTracksToBeDeleted;
    std::string m_fullTracksUser;
};
