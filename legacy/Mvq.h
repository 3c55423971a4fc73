// One legacy run data file in memory: its records, raw and float samples,
// per-measure statistics, lap and run aggregates and time/distance ranges.
#pragma once

#include <cstdint>
#include <ctime>
#include <initializer_list>
#include <list>
#include <string>
#include <vector>

#include "Filtri.h"
#include "MvqMathRun.h"
#include "MvqRecords.h"
#include "TipoVeicolo.h"

class CSensori;
class IUserUnitOfMeasureManager;
class CMvqGestMathChan;
class CMvqMisure;
class CMvqRuns;
struct MVQDESCMISMATH;
struct ST_OLDPROVA;

#pragma pack(push, 1)

// Working values of one measure, in memory only.
struct ST_DATIMISURA {
    uint64_t qwValore1;
    uint64_t qwValore2;
    uint8_t res16[12];
    int16_t nIntervallo;  // sampling interval, ms
    int16_t nHertz;       // sampling frequency, Hz
    uint8_t res32[4];
    float fMin;
    float fMedia;
    float fMax;
    uint8_t res48[12];
    float fMediaContati;  // average of the counted samples
    float fLimInf;        // copies of the measure record's limits
    float fLimSup;
};

// Per-lap aggregate.
struct ST_AGGGIRO {
    uint32_t dwTinit;
    uint32_t dwTempo;
    float fSpazioInit;
    float fSpazio;
};

// Per-run aggregate.
struct ST_AGGRUN {
    uint8_t res0[8];
    uint16_t wIdxGiroMigliore;
    uint32_t dwTempoMigliore;
    uint16_t wIdxGiroMiglioreVero;
    uint32_t dwTempoMiglioreVero;
    uint8_t res20[12];
};

#pragma pack(pop)

static_assert(sizeof(ST_DATIMISURA) == 72, "ST_DATIMISURA");
static_assert(offsetof(ST_DATIMISURA, nIntervallo) == 28, "interval");
static_assert(offsetof(ST_DATIMISURA, fMin) == 36, "minimum");
static_assert(offsetof(ST_DATIMISURA, fMediaContati) == 60, "counted average");
static_assert(offsetof(ST_DATIMISURA, fLimInf) == 64, "lower limit");
static_assert(sizeof(ST_AGGGIRO) == 16, "ST_AGGGIRO");
static_assert(sizeof(ST_AGGRUN) == 32, "ST_AGGRUN");
static_assert(offsetof(ST_AGGRUN, wIdxGiroMigliore) == 8, "run best lap");

class CMvq : public CFileMvq, public CFiltri, public IMvqMathRun {
  public:
    struct TABERRMSG {
        int code;
        std::string text;
        std::string table;
        std::string key;
    };
    struct SSplitMappa {
        std::string nome;
        std::string nomeMvq;
        float v[3] = {0, 0, 0};
    };
    struct BESTSPLIT {
        uint32_t idx = 0;
        float tempo = 1e15f;
    };
    struct Valore {
        float v[3] = {0, 0, 0};
    };

    static const int INTERV = 100;
    static const int numeroDecimaliSessagesimali = 1;
    static const unsigned NUM_MESSAGGI = 26;
    static const std::string strNulla;
    static const std::string SEPARATOR_MAP_MVQ_START;
    static const std::string SEPARATOR_MAP_MVQ_END;
    static const std::string SEPARATOR_MVQ_RUN;
    static const std::string SEPARATOR_RUN_LAP;
    static const std::string SEPARATOR_LAP_SPLIT;
    static const std::string SEPARATOR_SPLIT_TEMPO;

    // Lap switches, all off unless a host turns them on.
    static bool m_bMvqDisableNotMarker;
    static bool m_bEnableThreasholdXLapTime;
    static bool m_bEnablePertinenza;
    static uint32_t m_dwThreasholdXLapTime;
    static void SetThreasholdXLapTime(unsigned ms) { m_dwThreasholdXLapTime = ms; }

    // GPS accuracy check.
    static constexpr float fSOGLIA = 4.0f;
    static const int iNUM_RIENTRI = 5;
    static const int iNUM_SUPERAMENTI_CONSECUTIVI = 5;

    CMvq(const std::string& appDir, CTipoVeicolo& vehicle, CSensori* sensors, CMvqGestMathChan* engine,
         int index);
    ~CMvq() override;
    CMvq(const CMvq&) = delete;
    CMvq& operator=(const CMvq&) = delete;

    // Arrays for the counts of the fixed records, zero-filled; 0 when an
    // allocation fails (everything released).
    int AllocProva(int withRaw, int withFloats);
    // Releases every array and the distance curve; the counts stay.
    void FreeProva();
    // For a reader that keeps only the values, off at construction. With it
    // on, reading versions 400 to 451, 600 and 700 leaves the raw area in the
    // file (each physical measure's block is read from it as the measure is
    // computed, and the raw pointers stay null), and the measure computation
    // leaves out the statistics of the working records (minimum, averages,
    // maximum), which only the measure objects' getters read.
    void SetSoloValori(bool on) { m_bSoloValori = on; }
    bool GetSoloValori() const { return m_bSoloValori; }
    // The raw area of the file from offset `inizio`, held through fd (the
    // model closes it): blocks placed as LoadChannelPointers places them.
    void TieniGrezziNelFile(int fd, uint64_t inizio);
    // The float area is held by malloc (a new one zeroed, grown in place
    // where it can), released with free.
    static float* NuovaAreaFloat(size_t n);
    // Asks for huge pages over a large area not yet written, where the
    // system gives them on request.
    static void PagineGrandi(void* p, size_t bytes);
    // Sample pointers over the raw and float areas, in measure order.
    void LoadChannelPointers(int raw, int floats);

    // Reading a run file of any version (MvqLettura.cpp), record repairs
    // (MvqRiparazioni.cpp).
    int ReadMovaqFile(const std::string& path, int readData, int checkBest, int computeOption, int* error,
                      CTipoVeicolo& vehicle, CFileMvq::TipoCalcoloSpazio distanceType);
    int ReadMovaqFileVers300(const std::string& path, int* mathSkipped, int structureOnly, int* error);
    int ReadMovaqFileVers400(const std::string& path, int* mathSkipped, int structureOnly, int* error);
    int ReadMovaqFileVers500(const std::string& path, int* mathSkipped, int structureOnly, int* error);
    int ReadMovaqFileVers550(const std::string& path, int* mathSkipped, int structureOnly, int* error);
    int ReadMovaqFileVers600(const std::string& path, int* mathSkipped, int structureOnly, int* error);
    int ReadMovaqFileVers700(const std::string& path, int* mathSkipped, int structureOnly, int* error);
    int LetturaStruttureFisse(int fd, int* bad);
    int ConverterStdAD(int fd);
    void VerificaDescProva();
    void VerificaDescMisure();
    void VerificaDatiGiro();
    int VerificaRunInfo();
    int VerificaTempoMigliore(const std::string& path, int* error);
    uint32_t CalcolaCampioniCanaleMatematico(short hz);
    int EliminaCanaliMatematici();
    int AllocProvaOld(ST_OLDPROVA* old);
    void FreeProvaOld(ST_OLDPROVA* old);
    void RecoverRawData();
    void GetMessageMvq(int code, std::string& text, std::string& key, std::string& table);

    // Values of measure i, filters and statistics.
    int CalcolaMisura(int i, int option);
    bool CalcolaMisuraFisicaNew(int i, int rawOnly);
    bool CalcolaMisuraMatematica(int i);
    uint32_t CalcolaFiltroSpeed(float* v, uint32_t n, short intervalMs);
    int CalcolaMulSommaSmooth(int i);
    // Speed conversion factor from the display-unit manager.
    void AggiornaFattoreVelocita();

    // Expected file length for the header's version and counts; the 64-bit
    // form computes without wrapping (negative counts give a short length).
    uint32_t CalcolaLunghezzaFile() const;
    int64_t CalcolaLunghezzaFile64() const;

    // Accessors.
    int GetNMisure() const { return m_descprova.nMisure; }
    CMvqMisure* GetMisure() const { return m_pMisure; }
    CMvqRuns* GetRuns() const { return m_pRuns; }
    CMvq* GetPtr() { return this; }
    int GetIdx() const { return m_idx; }
    bool IsTestLoaded() const { return m_wTestLoaded != 0; }
    bool IsFileLoaded() const { return m_bFileLoaded != 0; }
    bool CanShowPlots() const { return GetNMisure() > 0; }
    bool IsValidChannelIdx(int i) const { return i >= 0 && i < GetNMisure(); }
    float* GetPointerToCampioniMisura(int i) const { return m_ppFloat[i]; }
    const char* GetFWRelease() const { return m_szFirmware; }
    uint32_t GetIdLogger() const { return m_descprova.wVersione >= 452 ? m_descprova.dwIdLogger : 0; }
    const std::string& GetStrNomeMappa() const { return m_strNomeMappa; }
    const std::string& GetStrNomeMappaMvq() const { return m_strNomeMappaMvq; }
    std::string GetNomeCartella() const { return m_pNomeCartella ? m_pNomeCartella : ""; }
    std::string GetPathFile() const { return m_pPathFile ? m_pPathFile : ""; }
    std::string GetNomeFile() const { return m_pNomeFile ? m_pNomeFile : ""; }
    std::string GetPathNomeFile() const { return GetPathFile() + GetNomeFile(); }
    std::string GetNomeProva() const;  // cut to 39 characters
    std::string GetNomeProvaConCartella() const { return GetNomeCartella() + "\\" + GetNomeProva(); }
    std::string GetNomeProvaConPath() const { return GetPathFile() + GetNomeProva(); }
    std::string GetPathNomeProva() const { return GetNomeProvaConPath(); }
    void CancellaCartCirc();
    void CancellaPathCirc();
    void CancellaNomeFile();
    void SetEnableFilters(bool on) { m_dwFiltriAbilitati = on ? 1 : 0; }
    bool IsSpazioAvailable() const { return m_nSpazio > 0; }
    void GetDataOraFile(int& year, int& month, int& day, int& hour, int& minute, int& second) const;
    tm GetDataOraFile70() const;
    std::string GetStringaUdm(int i) const;
    std::string GetFormatoUdm(int i) const;
    int GetIdxMisuraFromName(const std::string& name) const;

    // Lookups by sensor code: first index after from (-1 starts at 0), else -1.
    int GetIndexForPotentiometer(int from) const;
    int GetIndexForGyro(int from) const;
    int GetIndexForLatAccInternal(int from) const;
    int GetIndexForLatAccExternal(int from) const;
    int GetIndexForSpeed(int from) const;
    int GetIndexForLeanAngle(int from) const;
    int GetIndexForGear(int from) const;
    static bool IsChanPotentiometer(int sensor);
    bool IsChanSpeed(int i) const;
    int GetReferenceSpeed() const;
    bool CanSwapAccelerometers() const;
    void SwapAccelerometers();
    bool IsValidReferenceSpeed(int i) const;
    bool IsValidGPSPosAccuracy() const;

    // Laps, runs of laps and best laps.
    void SetAbil(bool on, ST_DATIGIRO& lap) { lap.wAbilitato = on ? 1 : 0; }
    void SetAbil(bool on, int i);
    bool IsAbil(int i) const;
    bool IsAbilModificabile(int i) const;
    bool IsGiroFromMarker(int i) const;
    bool IsGiroPertinente(int i) const;
    bool IsTempoSopraSoglia(int i) const;
    void CalcolaGiroMigliore();
    void CalcolaGiroMiglioreRun(unsigned short run, unsigned short pass, unsigned short first,
                                unsigned short last);
    int GetIdxGiroMigliore(bool needTime) const;
    int GetPrimoUltimoGiroRun(unsigned short run, int byIndex, unsigned short* first,
                              unsigned short* last) const;
    int GetNGiriRun(unsigned short run, int byIndex) const;
    uint32_t GetMaxTempoGiroRun(unsigned short run, int byIndex) const;
    void AggiornaAggGiri(bool reset);
    uint32_t GetMinRangeT() const { return m_dwMinRangeT; }
    uint32_t GetMaxRangeT() const { return m_dwMaxRangeT; }
    uint32_t GetMinControlT() const { return m_dwMinControlT; }
    uint32_t GetMaxControlT() const { return m_dwMaxControlT; }
    float GetMinRangeD() const { return m_fMinRangeD; }
    float GetMaxRangeD() const { return m_fMaxRangeD; }
    float GetMinControlD() const { return m_fMinControlD; }
    float GetMaxControlD() const { return m_fMaxControlD; }
    void SetMinRangeT(uint32_t t);
    void SetMaxRangeT(uint32_t t);
    void SetMinRangeD(float d);
    void SetMaxRangeD(float d);
    uint32_t GetLunghezzaProvaTime() const;
    float GetLunghezzaProvaDist() const;
    void GetLapTimeData(std::list<uint64_t>& out) const;
    void GetRunsTimeData(std::vector<uint64_t>& out) const;
    bool Get_DescprovaNgiri(short* n) const;
    bool Get_dwTinitGiro(int i, unsigned* t) const;
    bool IsBestTrueLapFromDisabled() const { return m_bMiglioreDaDisabilitati != 0; }

    // Reference speed and distance curve (MvqDistanza.cpp).
    int Get_DescprovaDistcode() const { return m_descprova.nDistcode; }
    int SetDescprovaDistcode(int i);
    bool VerificaDistCode(bool keep);
    char ControllaVelocitaRiferimentoxSingoloMvq(bool apply);
    bool IsCanaleVelocitaRiferimentoDaImpostareSempre(int i) const;
    bool IsFromTovra() const;
    int CalcolaSpazio();
    int AllocSpazio(unsigned n);
    void FreeSpazio();
    float TimeCamp2TrueDist(unsigned t) const;
    unsigned TrueDist2TimeCamp(float const& d) const;
    float TimeCamp2TrueDistGiro(unsigned t, int lap) const;
    unsigned TrueDist2TimeCampGiro(float d, int lap) const;
    float TimeCamp2StreDist(unsigned t, int lap) const;
    unsigned StreDist2TimeCamp(float d, int lap) const;
    float StreDist2TimeUser(float d, int lap) const;
    float StreDists2TimeUserBetween(float d1, float d2, int lap) const;
    float GetDistanzaPercorsaInGiroConv(int lap) const;
    float GetDistanzaPercorsaInGiroConv(int lap, unsigned t) const;
    float GetDistanzaInizialeInGiroConv(int lap) const;

    // Sample access, resampling and beacon shift (MvqCampioni.cpp).
    float GetValCampioneMTI(int const& i, uint32_t const& t) const;
    float GetValCampioneMGTI(int i, int lap, uint32_t t) const;
    float GetValCampioneMDI(int const& i, float const& d) const;
    float GetValCampioneMGDI(int i, int lap, float d) const;
    float* GetPCampioneMGT(int i, int lap, unsigned t) override;
    void RicampionaCanale(int i, unsigned start, short interval, float* out, unsigned n) override;
    float GetVelMs(int i, int lap, uint32_t t, uint32_t k) const;
    uint32_t GetNumCampioniMG(int i, int lap) const;
    uint32_t GetNumCampioniSpazioG(int lap) const;
    int GetRunIndexFromNumber(uint16_t run) const;
    CMvq* SetGestori(CSensori* sensors, CMvqGestMathChan* engine);
    int SpostaBeacon(float d, int* error);
    int64_t CalcolaTempoShift(int lap, float d) const;

    // What the math engine reads of the run.
    s16 GetNumMisure() const override;
    s16 GetNumGiri() const override;
    const char* GetCampoNome(int i) const override { return m_pDescMisure[i].szNome; }
    const char* GetCampoFormula(int i) const override { return m_pDescMisure[i].szFormula; }
    u32 GetNumCampioni(int i) const override { return m_pDescMisure[i].dwNumCampioni; }
    s16 GetPeriodoMs(int i) const override { return m_pDatiMisura[i].nIntervallo; }
    u16 GetFrequenzaHz(int i) const override { return static_cast<u16>(m_pDatiMisura[i].nHertz); }
    u32 GetInizioGiro(int lap) const override { return m_pDatiGiro[lap].dwTinit; }
    u32 GetDurataGiro(int lap) const override { return m_pDatiGiro[lap].dwTempoGiro; }
    float* GetValori(int i, u32& held) override;
    void MediaMobile(float* data, unsigned n, unsigned half) override { CFiltri::MediaMobile(data, n, half); }
    using CFiltri::MediaMobile;

    // Measure computation and math measures (MvqCalcolo.cpp).
    int GetCanaleGF() const;
    void CompensaGFOfflineMisura(int i);
    int AggiungiCanaleMatematicoApertura(const MVQDESCMISMATH& def, short* index, int* added);
    int AggiungiCanaleMatematico(const MVQDESCMISMATH& def, int builtIn, int kind);
    int AggiornaCanaleMatematico(const MVQDESCMISMATH& def, int i);
    int EliminaCanaleMatematico(int i);
    void AssicuraPresenzaCanaleMatematico(int kind, int compute);
    uint32_t GetDurataProva() const;
    uint32_t GetDurataProvaDaGiri() const;
    uint32_t GPSDataVersion() const { return m_descprova2.dwGpsDataVersion; }
    static bool GetMathFunzPos(int& function, int& position, int kind);
    // The unit manager of the sensor service, or the process-wide one without it.
    static IUserUnitOfMeasureManager& SistemaMisura(const CSensori* s);
    // A file of the application directory.
    static std::string FileApplicazione(const std::string& dir, const std::string& name);
    // Sampling interval (ms) and rate (Hz) of a frequency code.
    short IntervalloCodice(short code) const;
    short HertzCodice(short code) const;

    // Message table.
    TABERRMSG m_tabErrMsg[NUM_MESSAGGI];

    // Owned lists, null until a read succeeds.
    CMvqMisure* m_pMisure;
    CMvqRuns* m_pRuns;

    // Fixed records.
    ST_DESCPROVA m_descprova;
    ST_DESCPROVA2 m_descprova2;
    ST_LOGGERINFO m_loggerinfo;
    ST_PARGAR m_pargar;
    ST_PARGAR2 m_pargar2;

    // Arrays, sized by the counts of the fixed records.
    ST_DESCMISURE* m_pDescMisure;
    ST_DESCMISURE2* m_pDescMisure2;
    ST_DATIGIRO* m_pDatiGiro;
    ST_DATIGIRO2* m_pDatiGiro2;
    ST_RUNINFO* m_pRunInfo;
    ST_EXTRA64* m_pExtra;
    int16_t* m_pRaw;
    int16_t** m_ppRaw;  // per physical measure
    float* m_pFloat;
    float** m_ppFloat;  // per measure

    // Distance curve.
    uint32_t m_nSpazio;
    float* m_pSpazio;

    ST_DATIMISURA* m_pDatiMisura;
    ST_AGGGIRO* m_pAggGiri;
    ST_AGGRUN* m_pAggRun;

    uint32_t m_dwModificato;
    char* m_pNomeCartella;
    char* m_pPathFile;
    char* m_pNomeFile;
    char m_szFirmwareRelease[11];
    char m_szFirmware[11];
    uint16_t m_wTestLoaded;
    uint8_t m_bFileLoaded;
    uint32_t m_dwReadData;
    uint32_t m_dwLenImmagine;  // versions 500 and 550

    CSensori* m_pSensori;
    CMvqGestMathChan* m_pMathChan;
    int m_idx;
    uint32_t m_dwFiltriAbilitati;
    float m_fParametroSpazio;
    std::string m_strNomeMappa;
    std::string m_strNomeMappaMvq;
    float m_fConvVel;

    uint32_t m_dwMinRangeT, m_dwMaxRangeT, m_dwMinControlT, m_dwMaxControlT;
    float m_fMinRangeD, m_fMaxRangeD, m_fMinControlD, m_fMaxControlD;
    uint8_t m_bMiglioreDaDisabilitati;

    std::string m_appDir;

  private:
    // Raw samples [da, da + quanti) of physical measure i (all of them by
    // default): in its block of the raw area, or of the file (read into a
    // buffer that the next call reuses); null when it has no block.
    const int16_t* GrezziMisura(int i, uint32_t da = 0, uint32_t quanti = UINT32_MAX);

    bool m_bSoloValori = false;
    // The measure whose conversion applied its gain and offset, or -1.
    int m_guadagnoFatto = -1;
    int m_fdGrezzi = -1;
    std::vector<int64_t> m_posGrezzi;  // file offset per physical measure, -1: none
    std::vector<int16_t> m_bufGrezzi;

    // Steps of the measure computation.
    bool HaVelocitaInvertita(int i) const;
    void Statistiche(int i);

    // The run records held (built by the repairs below version 600).
    int NumRun() const { return m_pRunInfo ? m_descprova2.nRun : 0; }
    int NumGiri() const { return m_pDatiGiro ? m_descprova.nGiri : 0; }
    int IndexForSensors(int from, std::initializer_list<int> sensors) const;
    std::string NomeMisura(int i) const;
    // Distance at a logger time on the curve; 0 without one.
    float Distanza(uint64_t t) const;
    // Per-measure arrays one longer (the new entry zeroed) and a float area
    // of floatBytes; false, nothing changed, when they cannot be had.
    bool CresciMisure(uint64_t floatBytes);
    // A zeroed float area of floatBytes, the measures re-pointed.
    bool SostituisciAreaFloat(uint64_t floatBytes);
    void RiempiDescrizioneMatematica(int i, const MVQDESCMISMATH& def);
    void ScegliRiferimentoDopoModifica(int i, bool request);
    // One search over laps first..last: the lap time (lap) or the true lap time.
    void CalcolaGiroMiglioreRunPass(int first, int last, ST_AGGRUN& agg, bool marker, bool lap);
};
