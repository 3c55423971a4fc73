// Channel objects of the tagged-file parser: one per declared channel, with
// its descriptor, converter, parsed channel and record counters. The packet
// channels (GPS solutions, laps, odometers, best and rolling times, unused
// packets) are subclasses.
#pragma once

#include <map>
#include <string>

#include "StatMisura.h"
#include "converter.h"
#include "qel_funzioni_struct.h"
#include "qel_types.h"

class CParsedChannel;
class CGPSSamples;
class CParserQeL_2Gv4;

#pragma pack(push, 1)
// "FT1" payload: a channel number and two values.
struct s_qel_ft1 {
    u16 id;
    float valore1;
    float valore2;
    s_qel_ft1() : id(0), valore1(0.0f), valore2(1.0f) {}
};
// "CDE" payload: a channel number and a code.
struct s_qel_codice {
    u16 id;
    u32 codice;
    s_qel_codice() : id(0xFFFF), codice(0) {}
};
#pragma pack(pop)
static_assert(sizeof(s_qel_ft1) == 10, "FT1 record is 10 bytes");
static_assert(sizeof(s_qel_codice) == 6, "CDE record is 6 bytes");

class CCanaleJvq : public IConverter, public SStatMisura {
  public:
    // Results of ConvertiAndAddValore / ConvertiAndAddValori.
    enum { kFatto = 0, kTempoRifiutato = 1, kMemoriaEsaurita = 2 };

    CCanaleJvq();
    ~CCanaleJvq() override;

    CCanaleJvq(const CCanaleJvq&) = delete;
    CCanaleJvq& operator=(const CCanaleJvq&) = delete;

    // While the converter is the object itself every sample decodes to 0.0.
    bool GetVal(void const* sample, float* out) override;
    bool GetString(void const* sample, std::string& out) override;
    bool CanCallNoVerif() override { return true; }
    float GetValNoVerif(void const* sample) override;
    void SetNumDec(int) override {}

    // One value at time (us): 1 when the parsed channel refused its time, 2
    // when its sample store failed, else 0.
    virtual int ConvertiAndAddValore(u64 time, const u8* sample);
    // count values of one record, one interval apart from firstTime; a
    // refused time does not stop the others.
    virtual int ConvertiAndAddValori(u64 firstTime, u32 count, const u8* samples);

    // Counting is left to a separate statistics object.
    void IncrNumS() final {}
    void IncrNumM() final {}
    void IncrNumA() final {}
    void IncrNumG() final {}

    // Copies the 112 bytes of a descriptor; a kept converter that would read
    // past the new sample size is dropped.
    void SetDescrittore(const void* desc);
    const s_qel_canale& GetDescrittore() const { return m_desc; }
    // The descriptor's name, at most 32 characters.
    const std::string& GetNomeDescrittore() const { return m_nome; }
    u32 GetDimCampione() const { return m_desc.sample_size; }

    s_qel_ft1& GetFt1() { return m_ft1; }
    s_qel_codice& GetCodice() { return m_codice; }

    CParsedChannel* GetParsedChannel() const { return m_canale; }
    void SetParsedChannel(CParsedChannel* c) { m_canale = c; }
    bool IsProprietario() const { return m_proprietario; }
    void SetProprietario(bool b) { m_proprietario = b; }

    // The converter in use; the object itself until one is given.
    IConverter* GetConverter() const { return m_conv; }
    bool ConverteDaSe() const { return m_conv == static_cast<const IConverter*>(this); }
    // Takes ownership of conv (null: back to converting through itself);
    // reach is the furthest byte it reads from the start of a sample.
    void SetConverter(IConverter* conv, u32 reach);

    SStatMisura* GetStat() const { return m_stat; }
    bool HaStatPropria() const { return m_stat == static_cast<const SStatMisura*>(this); }
    // Takes ownership of stat.
    void SetStat(SStatMisura* stat);

    // Counter of the "Not supposed to be here!" lines, which stop once it
    // reaches 100; the object has its own until given a shared one.
    void SetContatoreMessaggi(u32* counter) { m_contaMessaggi = counter ? counter : &m_contaProprio; }

  protected:
    void LogNonPrevisto();

    s_qel_canale m_desc;
    s_qel_ft1 m_ft1;
    s_qel_codice m_codice;
    CParsedChannel* m_canale;
    bool m_proprietario;
    IConverter* m_conv;
    SStatMisura* m_stat;

  private:
    std::string m_nome;
    u32 m_portataConv;
    u32 m_contaProprio;
    u32* m_contaMessaggi;
};

typedef std::map<u16, CCanaleJvq*> MappaCanaliJvq;

// GPS solutions into a trace of the parser base.
class CCanaleJvq_GPS : public CCanaleJvq {
  public:
    explicit CCanaleJvq_GPS(CGPSSamples* trace) : m_gps(trace) {}
    ~CCanaleJvq_GPS() override {}
    int ConvertiAndAddValore(u64 time, const u8* sample) override;
    int ConvertiAndAddValori(u64 firstTime, u32 count, const u8* samples) override;
    CGPSSamples* GetTraccia() const { return m_gps; }

  private:
    CGPSSamples* m_gps;  // not owned
};

// Lap records of "LAP" version 2 carried as samples.
class CCanaleJvq_Lap_v2 : public CCanaleJvq {
  public:
    explicit CCanaleJvq_Lap_v2(CParserQeL_2Gv4* parser) : m_parser(parser) {}
    ~CCanaleJvq_Lap_v2() override {}
    int ConvertiAndAddValore(u64 time, const u8* sample) override;
    int ConvertiAndAddValori(u64 firstTime, u32 count, const u8* samples) override;

  private:
    CParserQeL_2Gv4* m_parser;  // not owned
};

// Lap records of "LAP" version 3 carried as samples.
class CCanaleJvq_Lap_v3 : public CCanaleJvq {
  public:
    explicit CCanaleJvq_Lap_v3(CParserQeL_2Gv4* parser) : m_parser(parser) {}
    ~CCanaleJvq_Lap_v3() override {}
    int ConvertiAndAddValore(u64 time, const u8* sample) override;
    int ConvertiAndAddValori(u64 firstTime, u32 count, const u8* samples) override;

  private:
    CParserQeL_2Gv4* m_parser;  // not owned
};

// Odometers, best and rolling times: read and dropped.
class CCanaleJvq_TotalOdometer : public CCanaleJvq {
  public:
    int ConvertiAndAddValore(u64, const u8*) override { return kFatto; }
    int ConvertiAndAddValori(u64 firstTime, u32 count, const u8* samples) override;
};

class CCanaleJvq_ResettableOdometer : public CCanaleJvq {
  public:
    int ConvertiAndAddValore(u64, const u8*) override { return kFatto; }
    int ConvertiAndAddValori(u64 firstTime, u32 count, const u8* samples) override;
};

class CCanaleJvq_BestTime : public CCanaleJvq {
  public:
    int ConvertiAndAddValore(u64, const u8*) override { return kFatto; }
    int ConvertiAndAddValori(u64 firstTime, u32 count, const u8* samples) override;
};

class CCanaleJvq_RollingTime : public CCanaleJvq {
  public:
    int ConvertiAndAddValore(u64, const u8*) override { return kFatto; }
    int ConvertiAndAddValori(u64 firstTime, u32 count, const u8* samples) override;
};

// Packets the library does not use: every sample is an error.
class CCanaleJvq_IgnoredPacket : public CCanaleJvq {
  public:
    int ConvertiAndAddValore(u64 time, const u8* sample) override;
    int ConvertiAndAddValori(u64 firstTime, u32 count, const u8* samples) override;
};
