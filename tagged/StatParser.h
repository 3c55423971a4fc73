// Recorders of what a tagged-file parse met: lap and split records, and the
// timeline of GPS tags, lap tags and sample records. Silent unless a parse
// statistics switch asks for them.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "LapTime2G.h"
#include "qel_types.h"

// " name      value (m:ss:mmm)"
void StampaS32(std::ostream& out, const std::string& name, int value);

struct SStatLap {
    SStatLap();
    virtual ~SStatLap();

    virtual void AddLap(u64 offset, u32 timeMs, QEL_LAP_TIME_STRT* record, bool error);
    virtual void AddLap(u64 offset, u32 timeMs, QEL_LAP_TIME_BASE_STRT* record, bool error);

    void StampaStatLap(const std::string& title, std::ostream& out) const;

    std::vector<u64> m_errTempo;      // offsets refused by the time-stamp window
    std::vector<u64> m_errLunghezza;  // offsets of "LAP" payloads of no known layout
    std::vector<u32> m_tempi;         // ms of every AddLap call
    std::vector<std::string> m_righe;
    u32 m_giriRipetuti;
    u32 m_splitRipetuti;
    u32 m_errAlloc;

  private:
    void Aggiungi(u64 offset, u32 timeMs, u32 sessione, u32 giro, u32 split, u32 tipo1, u32 tipo2,
                  s32 tempoGiro, s32 tempoSplit, bool error);
};

class SStatQuando {
  public:
    virtual ~SStatQuando() {}
    virtual void FoundTagGPS(u32 timeMs, const std::string& traceName) = 0;
    virtual void FoundTagLap(u32 timeMs, u32 session, u32 lap, u32 split) = 0;
    virtual void FoundSampleS(u32 timeMs, const std::string& channelName) = 0;
    virtual void FoundSampleM(u32 timeMs, const std::string& channelName) = 0;
    virtual void FoundSampleG(u32 timeMs, u32 groupIndex) = 0;
    virtual void FoundSampleA(u32 timeMs, u32 descriptorIndex) = 0;
    virtual void StampaStatistiche(std::ostream& out) = 0;
};

class SStatQuandoOn : public SStatQuando {
  public:
    SStatQuandoOn();
    void FoundTagGPS(u32 timeMs, const std::string& traceName) override;
    void FoundTagLap(u32 timeMs, u32 session, u32 lap, u32 split) override;
    void FoundSampleS(u32 timeMs, const std::string& channelName) override;
    void FoundSampleM(u32 timeMs, const std::string& channelName) override;
    void FoundSampleG(u32 timeMs, u32 groupIndex) override;
    void FoundSampleA(u32 timeMs, u32 descriptorIndex) override;
    void StampaStatistiche(std::ostream& out) override;

  private:
    // Starts a line: the time and its distances from the last event and
    // from the last event of the same kind.
    std::ostream& Evento(u32 timeMs, u32& ultimoDelTipo);

    u32 m_ultimo;
    u32 m_ultimoGps;
    u32 m_ultimoLap;
    u32 m_ultimoCampione;
    std::stringstream m_testo;
};

class SStatQuandoOff : public SStatQuando {
  public:
    void FoundTagGPS(u32, const std::string&) override {}
    void FoundTagLap(u32, u32, u32, u32) override {}
    void FoundSampleS(u32, const std::string&) override {}
    void FoundSampleM(u32, const std::string&) override {}
    void FoundSampleG(u32, u32) override {}
    void FoundSampleA(u32, u32) override {}
    void StampaStatistiche(std::ostream&) override {}
};
