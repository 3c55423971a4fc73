// A parsed channel: one logged channel of one data file, its attributes and
// its time-stamped samples, kept in a temporary sample store between queries.
#pragma once

#include <sys/types.h>

#include <deque>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "qel_funzioni_struct.h"
#include "qel_types.h"

class MemoryMappedArray;

#pragma pack(push, 1)
// One sample: time in microseconds, then the value.
template <typename T>
struct SVqValoreBase {
    SVqValoreBase() : tempo(0), valore(0) {}
    SVqValoreBase(u64 t, T v) : tempo(t), valore(v) {}
    u64 tempo;
    T valore;
};
#pragma pack(pop)
static_assert(sizeof(SVqValoreBase<float>) == 12, "a sample record is 12 bytes");

// Read access to a channel.
class IVqChannel {
  public:
    virtual ~IVqChannel() {}
    virtual bool GetNumValoriEvery(u64 dt, u64 from, u64 to, u32& count) = 0;
    // Copies every sample (times in seconds) when n is not smaller than the
    // count; returns the count, or 0 when nothing was written.
    virtual u64 GetValori_dd_non_alloc(double* times, double* values, s32 n) = 0;
    // Copies the samples with from <= time < to, at most n of them; returns
    // the number of samples in range.
    virtual u64 GetValoriFromTo_dd_non_alloc(u64 from, u64 to, double* times, double* values, s32 n) = 0;
    virtual const std::string& GetName() const = 0;
    virtual const std::string& GetStrUnits() const = 0;
    virtual int GetNumDec() const = 0;
    virtual bool GetUseNumDec() const = 0;
    virtual std::string GetStrFunzione() const = 0;
    virtual float GetFrequenza() const = 0;
    virtual u64 GetIntervallo() const = 0;
    virtual u64 GetNumValori() = 0;
    virtual u64 GetNumValoriFromTo(u64 from, u64 to) = 0;
    virtual u64 GetTempoMinimo() const = 0;
    virtual u64 GetTempoMassimo() const = 0;
    virtual float GetMinimo() const = 0;
    virtual float GetMassimo() const = 0;
    virtual bool IsSpeedChannel() const = 0;
    virtual bool IsAccLatChannel() const = 0;
    virtual bool IsBitField() const = 0;
    virtual u32 GetFID() const = 0;
    virtual u32 GetFlags() const = 0;
    virtual bool IsRawValues() const = 0;
    virtual bool IsIntero() const = 0;
    virtual u16 GetIdInDevice() const = 0;
    virtual u16 GetLoggerCode() const = 0;
    virtual u32 GetLoggerSerialNumber() const = 0;
};

class CParsedChannel : public IVqChannel {
  public:
    // AddValore results.
    enum { kStored = 0, kFolded = 1, kOutOfOrder = 2, kNoMemory = 3 };

    // name: channel name; basePath: the data file path the temporary store
    // is named after; id: channel number; filter: duplicate filter.
    CParsedChannel(const std::string& name, const std::string& basePath, s32 id, bool filter);
    ~CParsedChannel() override;

    CParsedChannel(const CParsedChannel&) = delete;
    CParsedChannel& operator=(const CParsedChannel&) = delete;

    // IVqChannel
    bool GetNumValoriEvery(u64 dt, u64 from, u64 to, u32& count) override;
    u64 GetValori_dd_non_alloc(double* times, double* values, s32 n) override;
    u64 GetValoriFromTo_dd_non_alloc(u64 from, u64 to, double* times, double* values, s32 n) override;
    const std::string& GetName() const override { return m_name; }
    const std::string& GetStrUnits() const override { return m_units; }
    int GetNumDec() const override { return m_numDec; }
    bool GetUseNumDec() const override { return m_numDecSet; }
    std::string GetStrFunzione() const override { return std::string(); }
    float GetFrequenza() const override { return m_frequenza; }
    u64 GetIntervallo() const override { return m_intervallo; }
    u64 GetNumValori() override;
    u64 GetNumValoriFromTo(u64 from, u64 to) override;
    u64 GetTempoMinimo() const override;
    u64 GetTempoMassimo() const override;
    float GetMinimo() const override;
    float GetMassimo() const override;
    bool IsSpeedChannel() const override { return m_speed; }
    bool IsAccLatChannel() const override { return m_accLat; }
    bool IsBitField() const override { return m_bitField; }
    u32 GetFID() const override { return m_fid; }
    u32 GetFlags() const override { return m_flags; }
    bool IsRawValues() const override { return m_raw; }
    bool IsIntero() const override { return m_intero; }
    u16 GetIdInDevice() const override { return m_idInDevice; }
    u16 GetLoggerCode() const override { return m_loggerCode; }
    u32 GetLoggerSerialNumber() const override { return m_loggerSerial; }

    // Appending (by the parsers).
    virtual u32 AddValore(u64 t, float v);
    virtual void AddValori(u64 t0, u64 dt, u32 n, const float* values);
    // AddValore of values[i] at t0 + i * dt, in order, stopping after a
    // kNoMemory: kNoMemory then, else kOutOfOrder when one was refused, else
    // kStored.
    u32 AddValoreOgni(u64 t0, u64 dt, u32 n, const float* values);

    // Resampling every dt from `from` to `to` into positions first ..
    // first + count - 1 of out.
    virtual bool GetValoriOgni(u64 dt, u64 from, u64 to, float* out, u32 first, u32 count);
    virtual bool GetValoriOgni(u64 dt, u64 from, u64 to, SVqValoreBase<float>* out, u32 first, u32 count);
    virtual bool GetValoriOgniScalinato(u64 dt, u64 from, u64 to, float* out, u32 first, u32 count);
    virtual bool GetValoriOgniScalinato(u64 dt, u64 from, u64 to, SVqValoreBase<float>* out, u32 first,
                                        u32 count);
    virtual bool GetValoriOgniNonScalinato(u64 dt, u64 from, u64 to, float* out, u32 first, u32 count);
    virtual bool GetValoriOgniNonScalinato(u64 dt, u64 from, u64 to, SVqValoreBase<float>* out, u32 first,
                                           u32 count);
    // Copies every record when n is not smaller than the count; returns the
    // count, or 0 when nothing was written.
    virtual u64 GetValori(SVqValoreBase<float>* out, u64 n);

    // Ends appending: the records go to the temporary store.
    void ChiusoAggiuntaValori();
    // Shifts every sample time by newStart - oldStart (modular). The store
    // keeps the times as appended; the shift is added when records are read.
    void ImpostaNuovoInizio(u64 oldStart, u64 newStart);

    // Attributes.
    void SetName(const std::string& name);  // every '%' becomes '_'
    void SetStrUnits(const std::string& units) { m_units = units; }
    void SetStrUnits(const std::wstring& units);
    void SetNumDec(int n) {
        m_numDec = n;
        m_numDecSet = true;
    }
    void SetFrequenza(float f);
    void SetIntervallo(u64 us);
    void SetIfSpeedChannel(bool b) { m_speed = b; }
    void SetIfAccLatChannel(bool b) { m_accLat = b; }
    void SetIfBitField(bool b) { m_bitField = b; }
    void SetFID(u32 fid) { m_fid = fid; }
    void SetSampleFmt(e_smpl_fmt fmt) { m_sampleFmt = fmt; }
    e_smpl_fmt GetSampleFmt() const { return m_sampleFmt; }
    void SetFlags(u32 f) { m_flags = f; }
    void SetIfRawValues(bool b) { m_raw = b; }
    void SetIfIntero(bool b) { m_intero = b; }
    void SetIdInDevice(u16 id) { m_idInDevice = id; }
    void SetTypeInDevice(e_tipo_ch_qel t) { m_typeInDevice = t; }
    e_tipo_ch_qel GetTypeInDevice() const { return m_typeInDevice; }
    void SetLoggerCode(u16 c) { m_loggerCode = c; }
    void SetLoggerSerialNumber(u32 s) { m_loggerSerial = s; }
    void SetScalinato(bool b) { m_scalinato = b; }
    bool IsScalinato() const { return m_scalinato; }
    void SetMemorizzato(bool b) { m_memorizzato = b; }
    bool IsMemorizzato() const { return m_memorizzato; }
    void SetStrFunzione(const std::string&) {}
    s32 GetID() const { return m_id; }
    bool IsMemValid() const;

    // Sampling report of the intervals seen by AddValore.
    void PrintAcquisitionQualityData(std::ostream& out) const;

    // A path that reaches the temporary sample store while the channel lives
    // (the store itself has no name), empty when the samples are held in
    // memory only.
    const std::string& GetStorePath() const { return m_storePath; }

  private:
    typedef SVqValoreBase<float> Rec;

    // A stretch of the store: records from record index `primo` up to the
    // next stretch's, at a byte offset kept with the stretch's kind in
    // `posto`. A regular stretch holds only the values (4 bytes each), value
    // i at t0 + i * dt, plus the offset of the last of its jumps (from
    // m_salti[salti] up to the next stretch's) at or before i; any other
    // holds whole records.
    struct Tratto {
        u64 primo;
        u64 posto;  // offset * 2, plus 1 for a regular stretch
        u64 t0;
        u64 dt;
        u64 salti;
        u64 offset() const { return posto >> 1; }
        bool regolare() const { return (posto & 1) != 0; }
    };
#pragma pack(push, 1)
    // A jump in time inside a regular stretch: from value `da` on, the
    // times are `scarto` (modular) past the stretch's even ones.
    struct Salto {
        u16 da;
        s32 scarto;
    };
#pragma pack(pop)

    void CreaStore(const std::string& beside);
    Rec* Spingi();
    Rec* Ultimo() {
        return m_hasLast ? &m_ultimo : nullptr;
    }
    const Rec* Precedente() const {
        return m_hasPrev ? &m_prev : nullptr;
    }
    // Records held right now (0 while closed).
    u64 Caricati() const;
    // Reopens in the given mode (7 or 8); the record count.
    void Carica(int mode, u64& n);
    void Chiudi();
    void Dimentica() {
        m_hasLast = false;
        m_hasPrev = false;
    }
    // Records in a stretch being built, at most.
    static constexpr u64 kTrattoMassimo = 8192;
    // Evenly spaced records that make a stretch of their own.
    static constexpr u64 kCorsaMinima = 32;
    // A record joins the stretch being built: in place when it goes on with
    // the values, or is one more uneven record that neither ends a run long
    // enough for values nor fills the stretch.
    bool Consegna(const Rec& r) {
        const size_t n = m_valori.size();
        if (n != 0) {
            if (n < kTrattoMassimo && n < m_valori.capacity() && r.tempo == m_t0 + n * m_dt) {
                m_valori.push_back(r.valore);
                return true;
            }
        } else if (!m_record.empty() && m_corsa + 1 < kCorsaMinima && m_record.size() + 1 < kTrattoMassimo &&
                   m_record.size() < m_record.capacity()) {
            Corsa(r.tempo - m_record.back().tempo);
            m_record.push_back(r);
            return true;
        }
        return ConsegnaAltrimenti(r);
    }
    bool ConsegnaAltrimenti(const Rec& r);
    // The run of evenly spaced uneven records after one d later.
    void Corsa(u64 d) {
        if (m_corsa >= 2 && d == m_dt) {
            ++m_corsa;
        } else {
            m_dt = d;
            m_corsa = 2;
        }
    }
    bool ChiudiTratto();
    bool Scarica();
    bool AggiungiTratto(const void* dati, u64 n, bool regolare, u64 t0, u64 dt, u64 salti);
    // A block of records read from a stretch: its values (times t0 + j * dt)
    // or its whole records.
    struct Blocco {
        const float* valori;
        const Rec* record;
        u64 t0;
        u64 dt;
    };
    template <typename F>
    bool Percorri(u64 first, u64 n, F f);
    bool ScriviByte(const void* p, u64 n);
    bool LeggiByte(u64 offset, u64 n, void* out);
    // Records [first, first + n) of the open store, times shifted.
    bool Leggi(u64 first, u64 n, Rec* out);
    // The same, times as stored.
    bool LeggiGrezzi(u64 first, u64 n, Rec* out);
    bool CopiaDoppi(u64 first, u64 n, double* times, double* values);
    // First index in [0, n) whose time is not below t (records in time order),
    // n at most the records held.
    bool PrimoDa(u64 t, u64 n, u64& pos);
    // The time (shifted) of record i, in regular stretch s.
    u64 TempoRegolare(size_t s, u64 i) const;
    void NotaTempo(u64 t) {
        if (m_scritti && t < m_ultimoTempo) m_ordinato = false;
        m_ultimoTempo = t;
        m_scritti = true;
    }
    static size_t Posto(u64 intervallo) {
        return static_cast<size_t>((intervallo * 0x9E3779B97F4A7C15ull) >> 59);
    }
    void Conta(u64 intervallo, u64 volte = 1) {
        const size_t k = Posto(intervallo);
        if (m_intervalliRecenti[k] == intervallo)
            m_contiRecenti[k] += volte;
        else
            ContaNuovo(k, intervallo, volte);
    }
    void ContaNuovo(size_t k, u64 intervallo, u64 volte);
    // Appends a block that AddValoreOgni would store whole (nothing refused
    // or folded).
    u32 AggiungiBlocco(u64 t0, u64 dt, u32 n, const float* values);
    static void Estremi(const float* v, u32 n, float& vMin, float& vMax);
    template <typename T>
    bool Ricampiona(bool scalinato, u64 dt, u64 from, u64 to, T* out, u32 first, u32 count);

    bool m_filter;
    std::unique_ptr<MemoryMappedArray> m_store;  // null: the store's bytes held in m_memByte
    std::string m_storePath;
    std::vector<u8> m_memByte;
    int m_stato = 2;             // the store's mode: appending (2), closed (1), reading (7, 8)
    bool m_storeIntegro = true;  // the reopened store holds what was written
    // The stretch being built: values every m_dt from m_inizio on, with the
    // jumps m_saltiAperti, value i of the last jump on at m_t0 + i * m_dt
    // (modular); or uneven records whose last m_corsa are evenly spaced
    // (every m_dt).
    std::vector<float> m_valori;
    std::vector<Salto> m_saltiAperti;
    std::vector<Rec> m_record;
    u64 m_inizio = 0;
    u64 m_t0 = 0;
    u64 m_dt = 0;
    u64 m_corsa = 0;
    void IniziaValori(u64 t) {
        m_inizio = t;
        m_t0 = t;
    }
    std::deque<Tratto> m_tratti;  // grows without moving its entries
    std::deque<Salto> m_salti;    // the stretches' jumps, in record order
    u64 m_nTratti = 0;            // records in the stretches
    u64 m_byteTratti = 0;         // store bytes of the stretches
    std::string m_name;
    std::string m_units;
    int m_numDec;
    bool m_numDecSet;
    float m_frequenza;
    u64 m_intervallo;
    // The last appended record, not yet in the stretch (m_inAttesa), and a
    // copy of the one before it; m_hasLast: the checks of the next append
    // see them.
    Rec m_ultimo;
    bool m_inAttesa = false;
    Rec m_prev;
    bool m_hasLast = false;
    bool m_hasPrev = false;
    // Whether the stored times never decrease, which lets range queries
    // search instead of walk.
    bool m_ordinato = true;
    // Added to every stored time when read (modular). Shifts come after the
    // appends, so m_ordinatoGrezzo keeps the order of the times as stored.
    u64 m_spostamento = 0;
    bool m_spostato = false;
    bool m_ordinatoGrezzo = true;
    bool m_scritti = false;
    u64 m_ultimoTempo = 0;
    u64 m_tMin;
    u64 m_tMax;
    float m_vMin;
    float m_vMax;
    bool m_speed;
    bool m_accLat;
    bool m_bitField;
    u32 m_fid;
    e_smpl_fmt m_sampleFmt;
    u32 m_flags;
    bool m_raw;
    bool m_intero;
    s32 m_id;
    u16 m_idInDevice;
    e_tipo_ch_qel m_typeInDevice;
    u16 m_loggerCode;
    u32 m_loggerSerial;
    bool m_scalinato;
    bool m_memorizzato;
    std::map<u64, u64> m_istogramma;
    // The intervals met lately, each in its place (Posto), and their counts
    // not yet in m_istogramma (a place counting nothing is free).
    static const size_t kRecenti = 32;
    u64 m_intervalliRecenti[kRecenti] = {};
    u64 m_contiRecenti[kRecenti] = {};
};
