// Parser of tagged session files (.jvq, and .jvz once expanded): one scan of
// the file, read through a window that moves forward, hands every tag to
// FoundTag and every stretch between tags to MatchesWithNonTag; the parser
// base is filled with what they find.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AtomTagDecoderBin.h"
#include "CampioniJvq.h"
#include "LapTime2G.h"
#include "Parser.h"
#include "StatParser.h"
#include "qel_types.h"

class CFinestraFile;
class CSorgenteArray;
class IGestInfoWIP;
class ISorgenteFile;
class MemoryMappedArray;
class CCanaleJvq;
struct SAcquisDesc;
struct SElencoCanali;
struct SGruppo;
struct SCan;

// Parse-statistics switches, all off by default.
struct SAbilitazioneStatistiche {
    SAbilitazioneStatistiche();
    bool m_misure;      // per-channel sample statistics
    bool m_lap;         // lap statistics
    bool m_gps;         // GPS trace statistics
    bool m_gpsSamples;  // listing of every GPS record
    bool m_quando;      // timeline of tags and samples
};

// The payloads of one debug tag name, captured for its dump file.
struct STagDiDebug {
    STagDiDebug() {}
    explicit STagDiDebug(const std::string& s) : suffisso(s) {}
    std::string suffisso;  // appended to the data file path
    std::vector<u8> buffer;
};

class CParserQeL_2Gv4 : public CParser, public IExternalHelper, public SStatLap {
  public:
    // Never fails: a file that cannot be read leaves an empty window, and
    // ParsaFile then returns 0. With fd >= 0 the file is read through that
    // descriptor, which the parser owns, and path only names it.
    CParserQeL_2Gv4(IGestInfoWIP& sink, const std::string& path, const SAbilitazioneStatistiche& stat,
                    const std::vector<SVqCanaleDaConsiderare*>* channels, int fd = -1);
    // A parser without a file yet, for ParsaDecodificando.
    enum ESenzaFile { kSenzaFile };
    CParserQeL_2Gv4(IGestInfoWIP& sink, const std::string& path, const SAbilitazioneStatistiche& stat,
                    ESenzaFile);
    ~CParserQeL_2Gv4() override;

    CParserQeL_2Gv4(const CParserQeL_2Gv4&) = delete;
    CParserQeL_2Gv4& operator=(const CParserQeL_2Gv4&) = delete;

    // 1 when the file was parsed, 0 otherwise.
    int ParsaFile() override;
    eVqFormatiInput GetInputFileFormat() override { return kVqFormatoJvq; }

    // Tag name -> file-name suffix of the payload dumps.
    void ImpostaTagDiDebug(const std::map<std::string, std::string>& tags);
    // Parses the compressed file while it is decoded into fd, and returns
    // the decoder's result (ILz77::DecodeFileToFd's). The parse's result and
    // its log lines are held for the first ParsaFile, which needs the file
    // given to AssegnaFile first; later ones read that file.
    int ParsaDecodificando(const std::string& compressed, int fd);
    // The decoded file, by name or (fd >= 0, owned by the parser from here
    // on) by a descriptor; path becomes the data path.
    void AssegnaFile(const std::string& path, int fd);

    // Least number of bytes a refill of the window reads (tests use small
    // windows); 0 restores the default.
    void ImpostaPassoFinestra(u32 bytes);
    static const u32 kPassoFinestra = 1u << 20;

    // Scanner callbacks.
    bool FoundTag(const STag& tag) override;
    // Lap and split records of "LAP" tags and of lap channels.
    virtual void FoundTagLapV2(const u8* payload, u32 length);
    virtual void FoundTagLapV3(const u8* payload, u32 length);
    u32 MatchesWithNonTag(const u8* buffer, u32 size, u32 pos) override;
    // Without lap statistics the parser's own recorder keeps no lines.
    void AddLap(u64, u32, QEL_LAP_TIME_STRT*, bool) override {}
    void AddLap(u64, u32, QEL_LAP_TIME_BASE_STRT*, bool) override {}

    // A text payload: its bytes up to the first zero byte.
    static void TagContentToString(const STag& tag, std::string& out);
    // Display texts of one identity record; texts whose source is 0 are left
    // as they were.
    static void ReadIdentData(const FW_INFOIDENT_2G& record, std::string& name, std::string& serial,
                              std::string& firmware, std::string& hardware);

    // Channel set-up from the tags nested in a "CNF" tag, and the look-ups
    // of the sample records (channel sources).
    bool GeneraMappeSCanale(const std::list<STag>& chsTags);
    void AssociaCodiceAiCanali(const std::list<STag>& cdeTags);
    void AssociaFT1AiCanali(const std::list<STag>& ft1Tags);
    void GeneraMappeSAcquisDesc(const std::list<STag>& acdTags);
    void GeneraMappeSGruppo(const std::list<STag>& grpTags);
    void CreaConverterDoppi();
    CCanaleJvq* TrovaCanale(u16 number);
    // Bit-field channels are decoded raw.
    static bool VaGestitoConRawConverter(const s_qel_canale& desc);
    SAcquisDesc* TrovaAcquisDesc(u16 number);
    SGruppo* TrovaGruppo(u16 number);
    void SvuotaCanali();
    void SvuotaAcquisDesc();
    void SvuotaGruppi();
    void SvuotaCan();

    // Sample records: the record's length when it was consumed, 1 when it
    // was rejected, 0xFFFFFFFF to stop the parse. The record lies in
    // [base, base + size); errors are attributed to at.
    u32 InterpretaS(const SInizioCampioneTipoS* record, const u8* base, u32 size, const u8* at);
    u32 InterpretaM(const SInizioCampioneTipoM* record, const u8* base, u32 size, const u8* at);
    u32 InterpretaG(const SInizioCampioneTipoG* record, const u8* base, u32 size, const u8* at);
    u32 InterpretaA(const SInizioCampioneTipoA* record, const u8* base, u32 size, const u8* at);
    u32 InterpretaCanale(const SInizioCampione* record, const u8* base, u32 size, const u8* at,
                         bool multiplo);
    u32 InterpretaElenco(const SInizioCampioneTipo8* record, const u8* base, u32 size, const u8* at,
                         bool gruppo);
    // CAN frame records of the file image.
    u32 Interpreta_C(const u8* record);
    u32 Interpreta2_c(const u8* record);
    SCan* TrovaAndAssicuraCan(u16 kind, u16 index);
    bool RicostruisciS(u16 index, SCan* can);
    bool RicostruisciM(u16 index, SCan* can);
    bool RicostruisciG(SCan* can);
    bool RicostruisciA(u16 index, SCan* can);
    // Appends the offset of at by the error-list rule.
    void RegistraErrore(std::vector<u64>& list, const u8* at);

    // What the parse met, for tests and the report.
    u32 GetNumTag() const { return m_numTag; }
    u64 GetUltimoTempo() const { return m_ultimoTempo; }
    const SStatLap& GetStatLap() const { return *m_statLap; }
    const std::vector<u64>& GetErrS() const { return m_errS; }
    const std::vector<u64>& GetErrM() const { return m_errM; }
    const std::vector<u64>& GetErrA() const { return m_errA; }
    const std::vector<u64>& GetErrG() const { return m_errG; }
    const std::vector<u64>& GetErrC() const { return m_errC; }
    const std::vector<u64>& GetErrInFile() const { return m_errInFile; }

  protected:
    // Lap and split records (lap sources).
    template <typename R>
    void GestioneLap2G(const u8* payload, u32 timeStampMs, R& record);
    template <typename R>
    void GestioneSplit(const u8* payload, u32 timeStampMs, R& record, SVqLap& lap);
    // A "LAP" payload of 28 bytes of another version: the 32-byte layout
    // without its time stamp.
    void FoundTagLap28(const u8* payload);

    // Tags read after the scan.
    void EstraiDataOra(const std::list<STag>& tags);
    void EstraiIdents(const std::list<STag>& tags, MappaIdents& identities);
    void EstraiEcuInfo();

    // Gives the parsed channels of the channel map to the parser base, in
    // ascending channel number (channel sources).
    void PassaCanaliAlParserBase();

    // Report and dumps, when switches or debug tags were given.
    void StampaStatisticheSePrevisto(const std::string& path);
    void SalvaTagDiDebugSePresenti();
    void SvuotaEventualiTagDiDebug();

    // Channel set-up helpers: the selection list, and the object of a packet
    // descriptor of a named class (named false: no such class).
    bool IsCanaleDaConsiderare(const std::string& nome) const;
    CCanaleJvq* NuovoCanalePacchetto(const s_qel_canale& d, bool& named);
    // A time more than 60 s away from the last time.
    bool ErroreDiClock(u64 t) const;
    // Books a channel's result of adding values; false when the parse must stop.
    bool EsitoAggiunta(CCanaleJvq* c, int esito, const u8* at);
    // Progress of a record of the file image (rebuilt records report none);
    // false when the sink refused it, after closing the level.
    bool PassoAvanzamento(const u8* record, const u8* base);
    // One "(C" (length found from the ')') or "(c" (length stored) record.
    u32 InterpretaFrame(const u8* record, bool lengthStored);

    // File offset of a byte of the window; computed on addresses, as a
    // record rebuilt from CAN frames lies outside the window.
    u64 Offset(const u8* p) const {
        return static_cast<u64>(reinterpret_cast<std::uintptr_t>(p) -
                                reinterpret_cast<std::uintptr_t>(m_inizio)) +
               m_origine;
    }
    // Where offset 0 would lie if the window reached back to it: offsets
    // are counted from here (an address only, never read).
    const u8* BaseDegliOffset() const {
        return reinterpret_cast<const u8*>(reinterpret_cast<std::uintptr_t>(m_inizio) -
                                           static_cast<std::uintptr_t>(m_origine));
    }
    // Progress step of a position in the window. The step is a
    // non-decreasing function of the offset, so the run of offsets that share
    // the last step computed is kept and answered without arithmetic.
    u32 StepDi(const u8* p) const {
        if (m_dimFile == 0) return 0;
        const u64 o = Offset(p);
        if (o >= m_stepDa && o < m_stepA) return m_stepValore;
        return StepDiCalcolato(o);
    }
    u32 StepDiCalcolato(u64 offset) const;

    // Channel of a sample record. While the file is scanned the channel map
    // changes only with a "CNF" tag, and a direct table by number mirrors
    // it; outside the scan the map is searched.
    CCanaleJvq* CanaleDelRecord(u16 number) {
        if (!m_tabellaValida) return TrovaCanale(number);
        return number < m_tabellaCanali.size() ? m_tabellaCanali[number] : nullptr;
    }
    // Entry i of a group or descriptor, as SElencoCanali::GetCanale finds it.
    CCanaleJvq* CanaleDellaVoce(const SElencoCanali& list, u32 i);
    // Fills the table from the map and marks it in use; off drops it.
    void AggiornaTabellaCanali(bool inUso);
    void RilasciaImmagine();
    // Opens the file (read through fd when fd >= 0).
    void ApriFile(const std::string& path, int fd);
    // Opens the window on the file and reads its first bytes; false when
    // the file cannot be read.
    bool ApriFinestra();
    // Follows the window after a refill.
    void SeguiFinestra();
    // Bytes past its start that a sample record of the current channel
    // set-up may span.
    u64 LunghezzaMassimaRecord() const;
    // A copy of a tag's bytes that lasts until the end of the parse, and
    // the tag's view on it.
    STag CopiaTag(const STag& tag);
    class CScansione;
    // Clears the trace pointers kept for the GPS tags.
    void DimenticaTracceGps();

    std::vector<std::unique_ptr<SVqCanaleDaConsiderare>> m_canaliDaConsiderare;
    std::unique_ptr<MemoryMappedArray> m_file;  // read a range at a time
    std::unique_ptr<CSorgenteArray> m_sorgenteArray;
    ISorgenteFile* m_sorgente = nullptr;  // the array's, or a file being decoded
    std::unique_ptr<CFinestraFile> m_finestra;
    bool m_flusso = false;  // the file is being decoded as it is parsed
    // A parse run while the file was decoded, for the first ParsaFile.
    bool m_anticipata = false;
    bool m_notaRinviata = false;
    int m_esitoAnticipato = 0;
    std::vector<std::pair<int, std::string>> m_righeRinviate;
    u32 m_passoFinestra;
    const u8* m_inizio;  // start of the window
    u64 m_origine;       // file offset of m_inizio
    u32 m_dim;           // bytes from m_inizio to the end of the file (the window may hold fewer)
    u32 m_dimFile;       // bytes in the file
    u8 m_ultimaSessione;
    u16 m_contaGiri;  // the next lap record accepted gets this + 1
    u32 m_numTag;
    u64 m_ultimoTempo;                              // us: latest time of GPS tags and sample records
    std::list<STag> m_tagIdentMain;                 // "SRC"
    std::list<STag> m_tagIdentNet;                  // "iSLV"
    std::list<STag> m_tagDataOra;                   // "TMD", "TMT"
    std::list<STag> m_tagEcu;                       // "ENF"
    std::list<std::vector<u8>> m_copieTag;          // the bytes of the kept tags
    std::map<u16, CCanaleJvq*> m_mappaCanali;       // owned
    std::map<u16, SAcquisDesc*> m_mappaAcquisDesc;  // owned
    std::map<u16, SGruppo*> m_mappaGruppi;          // owned
    std::map<u32, SCan*> m_mappaCan;                // owned, by kind * 65535 + index
    CGPSSamples* m_tracceGps[9];                    // "GPS", "GPS1" ... "GPS8"; owned by the parser base
    bool m_abilStatMisure;
    bool m_abilStatLap;
    bool m_abilStatGps;
    bool m_abilGpsSamples;
    // Offsets of rejected sample records by kind, and of bytes that start no
    // record: the first 100 offsets, then the running total.
    std::vector<u64> m_errS;
    std::vector<u64> m_errM;
    std::vector<u64> m_errA;
    std::vector<u64> m_errG;
    std::vector<u64> m_errC;
    std::vector<u64> m_errInFile;
    std::unique_ptr<SStatQuando> m_quando;
    SStatLap* m_statLap;  // this, or an owned recording SStatLap
    IGestInfoWIP& m_wip;
    u32 m_livello;  // 0xFFFFFFFF outside ParsaFile
    std::map<std::string, STagDiDebug> m_tagDiDebug;
    u32 m_logSplitRipetuti;  // "Repeating split" lines logged in this parse
    u32 m_contaNonPrevisto;  // "Not supposed to be here!" lines logged in this parse
    // Offsets [m_stepDa, m_stepA) all have progress step m_stepValore.
    mutable u64 m_stepDa;
    mutable u64 m_stepA;
    mutable u32 m_stepValore;
    std::vector<CCanaleJvq*> m_tabellaCanali;  // by channel number, up to the highest in the map
    bool m_tabellaValida;
};
