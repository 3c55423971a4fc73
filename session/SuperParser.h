// The merged view: one or more parsers laid on one common time line and
// presented as one session file.
#pragma once

#include <ctime>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "GPSSamples.h"
#include "Parser.h"
#include "SuperChannel.h"
#include "qel_types.h"

struct SParserPerSuperParser {
    u64 tMin = 0;               // the parser's earliest time before the shift, us
    u64 offset = 0;             // where its piece begins on the common time line, us
    u64 durata = 0;             // length of its piece, us
    s16 week = 0;               // latest GPS week of its traces
    u32 tow = 0;                // GPS time of week, ms
    CParser* parser = nullptr;  // not owned
};

class CSuperParser {
  public:
    CSuperParser();
    virtual ~CSuperParser();

    CSuperParser(const CSuperParser&) = delete;
    CSuperParser& operator=(const CSuperParser&) = delete;

    // Records the parsers (those that are a CParser), keyed as given.
    virtual void ImpostaParser(const std::map<double, IVqParser*>& parsers);
    // Records the parsers, lays them on one time line, merges the channels
    // by name and numbers the sessions from 1. False when no parser is held.
    virtual bool UnisciParser(const std::map<double, IVqParser*>& parsers);

    virtual const std::string& GetVehicleName() const;
    virtual void SetVehicleName(const std::string& s);
    virtual const std::string& GetTrackName() const;
    virtual void SetTrackName(const std::string& s);
    virtual const std::string& GetRacerName() const;
    virtual void SetRacerName(const std::string& s);
    virtual const std::string& GetChampionshipName() const;
    virtual void SetChampionshipName(const std::string& s);
    virtual const std::string& GetVenueType() const;
    virtual void SetVenueType(const std::string& s);
    virtual const std::string& GetRaceMode() const;
    virtual void SetRaceMode(const std::string& s);
    virtual const std::string& GetPerformanceDetails() const;
    virtual void SetPerformanceDetails(const std::string& s);
    virtual const std::string& GetTrackType() const;
    virtual void SetTrackType(const std::string& s);

    std::list<CSuperChannel*>& GetCanaliParsati() { return m_canali; }
    // The sessions renumbered from 1, lap statistics recomputed.
    std::map<int, SVqSession*>& GetSessioniAndGiri();
    std::map<double, SParserPerSuperParser*>& GetParsers() { return m_parsers; }
    const struct tm* GetPDataOra() const;
    void SetDataOra(const struct tm& t);
    IVqGpsTrace* GetBestGpsTrace(std::string& name);
    IVqGpsTrace* GetBestGpsTrace();
    IVqGpsTrace* GetGpsTrace(const std::string& name);
    void GetGpsTraceTags(std::set<std::string>& tags);
    void GetGoodSamples(const std::string& name, std::vector<const _t_QEL_GPS_SOL_Msg*>& out) const;
    void GetValoriDinamicaEvery(const std::string& name, u64 period, std::vector<SValoriGpsChanFloat>& floats,
                                std::vector<SValoriGpsChanDouble>& doubles, std::vector<u64>& times);
    void GetEcuInfo(std::list<SEcuInfo>& out) const;
    const FW_INFOIDENT_2G* GetInfoIdent() const;
    // These four need at least one parser.
    const MappaIdents& GetIdentsMain() const;
    const MappaIdents& GetIdentsNet() const;
    std::vector<tag_SOdometro2G>& GetOdometri();
    std::vector<tag_SOdometro2G>& GetOdometriExtra();
    void GetGeometricCenter(const std::string& name, SRefPosRototraslazione& out);
    void SetRotoTxcCenter(const std::string& name, const SRefPosRototraslazione& c);

  private:
    CParser* Primo() const { return m_parsers.empty() ? nullptr : m_parsers.begin()->second->parser; }
    const std::string& PrimoTesto(const std::string& (CParser::*get)() const) const;

    struct tm m_dataOra;
    std::map<double, SParserPerSuperParser*> m_parsers;  // owned entries
    std::list<CSuperChannel*> m_canali;                  // owned
    std::map<int, SVqSession*> m_sessioni;               // not owned
};
