// A merged channel: the parsed channels of one name, one piece per parser,
// laid end to end on the common time line.
#pragma once

#include <list>
#include <string>

#include "ParsedChannel.h"
#include "qel_types.h"

struct SCanalePerSuperChannel {
    u64 offset = 0;                    // where the piece's parser begins, us
    u64 durata = 0;                    // length of the parser's piece, us
    CParsedChannel* canale = nullptr;  // not owned
};

class CSuperChannel {
  public:
    CSuperChannel(const std::string& name, u64 begin, u64 end);
    virtual ~CSuperChannel();

    CSuperChannel(const CSuperChannel&) = delete;
    CSuperChannel& operator=(const CSuperChannel&) = delete;

    void AddChannel(CParsedChannel* channel, u64 offset, u64 durata);

    // Resampled values of all pieces in one new array (the caller frees it
    // with delete[]); n is added to the grid size and becomes the size.
    virtual bool GetValoriEvery(u64 step, float*& out, u32& n);
    virtual bool GetValoriEvery(u64 step, SVqValoreBase<float>*& out, u32& n);
    virtual bool GetNumValoriEvery(u64 step, u32& n);
    virtual void GetValori(SVqValoreBase<float>* out, u64 capacity);
    // Every sample, times in seconds; n must equal the count, else 0.
    virtual int GetValori_dd_non_alloc(double* times, double* values, int n);
    // The samples with from <= time < to; n must equal their count, else 0.
    virtual int GetValoriFromTo_dd_non_alloc(u64 from, u64 to, double* times, double* values, int n);

    const std::string& GetName() const { return m_name; }
    const std::string& GetStrUnits() const;
    int GetNumDec() const;
    bool GetUseNumDec() const;
    std::string GetStrFunzione() const;
    float GetFrequenza() const;
    u64 GetIntervallo() const;
    u32 GetFID() const;
    u32 GetFlags() const;
    u64 GetNumValori();
    u64 GetNumValoriFromTo(u64 from, u64 to);
    u64 GetTempoMinimo() const;
    u64 GetTempoMassimo() const;
    float GetMinimo() const;
    float GetMassimo() const;
    bool IsSpeedChannel() const;
    bool IsAccLatChannel() const;
    bool IsBitField() const;
    bool IsRawValues() const;
    bool IsIntero() const;
    bool IsScalinato() const;
    bool IsMemorizzato() const;
    const std::list<SCanalePerSuperChannel*>& GetCanali() const { return m_canali; }

  private:
    template <typename T>
    bool Ricampiona(u64 step, T*& out, u32& n);
    const CParsedChannel* Primo() const { return m_canali.empty() ? nullptr : m_canali.front()->canale; }

    std::string m_name;
    u64 m_begin;
    u64 m_end;
    std::list<SCanalePerSuperChannel*> m_canali;  // owned records
};
