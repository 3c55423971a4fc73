// Parser interface, input format codes and the common parser state that every
// file parser derives from.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "GPSSamples.h"
#include "ParsedChannel.h"
#include "WrapperInfoident2G.h"
#include "qel_gps_conv_utils.h"
#include "qel_types.h"
#include "vq-lap.h"
#include "vq-session.h"
#include "vq-split.h"

class IGestInfoWIP;

// Input format of a data file.
enum eVqFormatiInput : int {
    kVqFormatoJvq = 2,          // tagged session data file
    kVqFormatoJvz = 3,          // compressed tagged session data file
    kVqFormatoMvq = 9,          // legacy run data file
    kVqFormatoKzw = 10,         // raw GPS stream file
    kVqFormatoHzt = 11,         // GPS track file
    kVqFormatoSconosciuto = 13  // any other file
};

// Odometer record of a tagged session file.
struct tag_SOdometro2G {
    u32 id = 0;
    u32 valore = 0;
};

// Entry of the video frame index.
struct SVqVideoFrameIndex {
    u64 tempo = 0;  // us
    u64 frame = 0;
};
static_assert(sizeof(SVqVideoFrameIndex) == 16, "video frame index entry is 16 bytes");

typedef std::map<u32, std::list<FW_INFOIDENT_2G>> MappaIdents;

class IVqParser {
  public:
    IVqParser() {}
    virtual ~IVqParser() {}

    // 1 when the file was read, 0 when not.
    virtual int ParsaFile() = 0;
    virtual void SetMd5(const std::string& md5) = 0;
    virtual const std::string& GetMd5() const = 0;
    virtual std::list<IVqChannel*>& GetCanali() = 0;
    // The sessions, with their lap statistics recomputed.
    virtual std::map<int, SVqSession*>& GetSessioniAndGiri() = 0;
    virtual const std::string& GetVehicleName() const = 0;
    virtual const std::string& GetTrackName() const = 0;
    virtual const std::string& GetRacerName() const = 0;
    virtual const std::string& GetChampionshipName() const = 0;
    virtual const std::string& GetVenueType() const = 0;
    virtual const MappaIdents& GetIdentsMain() const = 0;
    virtual const MappaIdents& GetIdentsNet() const = 0;
    virtual const struct tm* GetPDataOra() const = 0;
    virtual const std::string& GetNomeFileDaImportare() const = 0;
    virtual CGPSSamples* GetBestGpsTrace() = 0;
    virtual CGPSSamples* GetGpsTrace(const std::string& name) = 0;
    virtual void GetGpsTraceTags(std::set<std::string>& tags) = 0;
    virtual void GetFileProdotti(std::list<std::string>& files) = 0;
    virtual std::vector<tag_SOdometro2G>& GetOdometri() = 0;
    virtual std::vector<tag_SOdometro2G>& GetOdometriExtra() = 0;
    virtual std::map<std::string, float>* GetGenericNameValParamsFloat() = 0;
    virtual eVqFormatiInput GetInputFileFormat() = 0;

    // Builds the parser for a file; null when the code yields none or a
    // compressed file cannot be expanded. The caller owns the result.
    static IVqParser* CreateParser(IGestInfoWIP& sink, const std::string& path, eVqFormatiInput code,
                                   const std::vector<std::string>* options, bool filterChannels);
    // Expands a compressed file beside itself; returns the path of the file
    // left, or an empty text on failure.
    static std::string ConvertJvzToJvq(const std::string& path);

  private:
    IVqParser(const IVqParser&) = delete;
    IVqParser& operator=(const IVqParser&) = delete;
};

class CParser : public IVqParser {
  public:
    explicit CParser(const std::string& path);
    CParser(const std::string& folder, const std::string& name);
    CParser(const std::string& path, const std::vector<SVqCanaleDaConsiderare*>* ignored);
    ~CParser() override;

    // IVqParser (ParsaFile and GetInputFileFormat stay with the parsers)
    void SetMd5(const std::string& md5) override { m_md5 = md5; }
    const std::string& GetMd5() const override { return m_md5; }
    std::list<IVqChannel*>& GetCanali() override { return m_canali; }
    std::map<int, SVqSession*>& GetSessioniAndGiri() override;
    const std::string& GetVehicleName() const override;
    const std::string& GetTrackName() const override;
    const std::string& GetRacerName() const override;
    const std::string& GetChampionshipName() const override;
    const std::string& GetVenueType() const override;
    const MappaIdents& GetIdentsMain() const override { return m_identsMain; }
    const MappaIdents& GetIdentsNet() const override { return m_identsNet; }
    const struct tm* GetPDataOra() const override;
    const std::string& GetNomeFileDaImportare() const override { return m_path; }
    CGPSSamples* GetBestGpsTrace() override;
    CGPSSamples* GetGpsTrace(const std::string& name) override;
    void GetGpsTraceTags(std::set<std::string>& tags) override;
    void GetFileProdotti(std::list<std::string>& files) override;
    std::vector<tag_SOdometro2G>& GetOdometri() override { return m_odometri; }
    std::vector<tag_SOdometro2G>& GetOdometriExtra() override { return m_odometriExtra; }
    std::map<std::string, float>* GetGenericNameValParamsFloat() override;

    // Setters and getters of the current session (created on demand).
    virtual void SetVehicleName(const std::string& s);
    virtual void SetTrackName(const std::string& s);
    virtual const _s_trk_info* GetTrack() const;
    virtual void SetTrack(const _s_trk_info* record);
    virtual void SetRacerName(const std::string& s);
    virtual void SetChampionshipName(const std::string& s);
    virtual void SetVenueType(const std::string& s);
    virtual const std::string& GetRaceMode() const;
    virtual void SetRaceMode(const std::string& s);
    virtual const std::string& GetPerformanceDetails() const;
    virtual void SetPerformanceDetails(const std::string& s);
    virtual std::map<std::string, std::string>* GetGenericNameValParamsText();
    virtual std::map<std::string, s32>* GetGenericNameValParamsS32();
    virtual void AttachGenericNameValParams(const std::string& name, float v);
    virtual void AttachGenericNameValParams(const std::string& name, const std::string& v);
    virtual void AttachGenericNameValParams(const std::string& name, s32 v);
    virtual void AttachGenericNameValParams(const std::wstring& name, float v);
    virtual void AttachGenericNameValParams(const std::wstring& name, const std::string& v);
    virtual void AttachGenericNameValParams(const std::wstring& name, s32 v);
    virtual const std::string& GetTrackType() const;
    virtual void SetTrackType(const std::string& s);
    virtual void AddFileProdotto(const std::string& path);
    // Time range of everything held: smallest and largest time (us), the
    // last GPS time (week, time of week in ms) and the largest channel
    // interval (us).
    virtual void GetTempiMinMax(u64& tMin, u64& tMax, s16& week, u32& tow, u64& period);

    void SetFilterChannels(bool on) { m_filterChannels = on; }
    bool GetFilterChannels() const { return m_filterChannels; }
    // The lap (s, l), created with its session when missing.
    SVqLap* AssicuraPresenzaGiro(int s, int l);
    // The trace of that name, created when missing.
    CGPSSamples* DammiGPS(const std::string& name, const u8* dataBase);
    CGPSSamples* GetBestGpsTrace(std::string& name);
    std::map<std::string, CGPSSamples*>& GetGpsTraces() { return m_gps; }
    const FW_INFOIDENT_2G* GetInfoIdent() const;
    void GetEcuInfo(std::list<SEcuInfo>& out) const;
    std::vector<SVqVideoFrameIndex>& GetIndici() { return m_indici; }
    void SetDataOra(const struct tm& t);
    void SetDataOraDaGPS();
    // Drops every trace without records.
    void AggiustaGPSs();
    // Chains the laps: each starts where the one before ended, the first at
    // the earliest time held.
    void AggiustaGiri();
    // Moves everything by newStart - oldStart; the last lap ends at lastLapEnd.
    void ImpostaNuovoInizio(u64 oldStart, u64 newStart, u64 lastLapEnd);
    u32 ImpostaNuovoStartDopoGPS(u32 start, s16 week, u32 tow);

    // A file made while opening that goes when the parser goes: removed at
    // destruction while its path still names that file (device, inode), and
    // only by the process that recorded it (never by a forked child).
    void AddFileDaRimuovere(const std::string& path, dev_t dev, ino_t ino);

    const _t_s_ll_i& GetTrackPos() const { return m_trackPos; }
    SVqSession* GetSessioneCorrente() { return m_sessioneCorrente; }

  protected:
    SVqSession* AssicuraSessioneCorrente();

    _t_s_ll_i m_trackPos;                       // first point of the last track record
    std::map<std::string, CGPSSamples*> m_gps;  // owned, by trace name
    struct tm m_dataOra;
    std::string m_path;
    std::string m_md5;
    bool m_filterChannels;
    std::list<IVqChannel*> m_canali;        // owned
    std::map<int, SVqSession*> m_sessioni;  // owned
    SVqLap* m_lastLap;                      // the lap registered last; not owned
    SVqSession* m_sessioneCorrente;         // owned (also when never registered)
    MappaIdents m_identsMain;
    MappaIdents m_identsNet;
    std::list<SEcuInfo> m_ecu;
    std::vector<SVqVideoFrameIndex> m_indici;
    std::list<std::string> m_fileProdotti;
    std::vector<tag_SOdometro2G> m_odometri;
    std::vector<tag_SOdometro2G> m_odometriExtra;

  private:
    struct SFileDaRimuovere {
        std::string path;
        dev_t dev;
        ino_t ino;
        pid_t processo;
    };
    std::vector<SFileDaRimuovere> m_daRimuovere;
};
