// The runs of a run file: one object per run record, knowing its laps and
// its place in logger time, and the list that forwards to every run.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "ImpostazioniCalcolo.h"
#include "Mvq.h"
#include "MvqRecords.h"
#include "TipoVeicolo.h"
#include "UtilETprediction.h"

class CScaler;
class CPBoostLimit;

#pragma pack(push, 1)

// The drag view of a run record.
struct ST_RUNINFO_DRAG {
    uint16_t wNumRun;
    uint32_t dwDentiPignone;  // drive gear teeth
    uint32_t dwDentiCorona;   // driven gear teeth
    float fCirconferenza;     // wheel circumference, mm
    uint8_t res14[50];
    char szNome[40];
    char szNote[250];
    uint8_t res354[150];
    uint16_t res504;
    uint8_t bEvento;
    uint32_t dwDialIn;
    uint32_t dwReazione;
    uint32_t dw0060;
    uint32_t dw0330;
    uint32_t dw0660;
    uint32_t dw1000;
    uint32_t dw1320;
    float fVel0330;
    float fVel0660;
    float res543;
    uint32_t dwDialInAvversario;
    uint8_t bCorsia;
    uint8_t res552;
    uint32_t dwMargine;
    int64_t qwOra;
    float fMaxRpm;
    float res569;
    float fMaxEgt;
    float fMaxCht;
    float fLaunchRpm;
    float fLaunchEgt;
    float fLaunchCht;
    float res593[3];
    uint8_t res605;
    uint8_t bMeteo;
    float fVelVento;
    int16_t nDirVento;
    float res613[2];
    float fAria[7];
    uint32_t dwOffsetLaunch;
    char szNotePrestazioni[150];
    char szNoteMeteo[150];
    char szNoteLetture[150];
    char szNoteImpostazioni[150];
    uint32_t dwMostraETprediction;
    uint32_t dwETprevisto;
    float fVelMaxSegmento;
    float fShiftRpm;
    float fDistanzaShift;
    float fRpm121;
    float fDistanza121;
    uint32_t dwCarReaction;
    uint32_t dwShift;
    uint32_t dwTempo121;
    uint32_t dwDecimi[12];  // the twelve times in 1/10000 s
    uint8_t res1341[2759];
};

#pragma pack(pop)

static_assert(sizeof(ST_RUNINFO_DRAG) == sizeof(ST_RUNINFO), "ST_RUNINFO_DRAG");
static_assert(offsetof(ST_RUNINFO_DRAG, szNome) == 64, "run name");
static_assert(offsetof(ST_RUNINFO_DRAG, szNote) == 104, "comments");
static_assert(offsetof(ST_RUNINFO_DRAG, bEvento) == 506, "event");
static_assert(offsetof(ST_RUNINFO_DRAG, dwDialIn) == 507, "dial-in");
static_assert(offsetof(ST_RUNINFO_DRAG, dwDialInAvversario) == 547, "competitor dial-in");
static_assert(offsetof(ST_RUNINFO_DRAG, dwMargine) == 553, "margin");
static_assert(offsetof(ST_RUNINFO_DRAG, fMaxRpm) == 565, "max rpm");
static_assert(offsetof(ST_RUNINFO_DRAG, bMeteo) == 606, "weather");
static_assert(offsetof(ST_RUNINFO_DRAG, fAria) == 621, "air");
static_assert(offsetof(ST_RUNINFO_DRAG, dwOffsetLaunch) == 649, "launch offset");
static_assert(offsetof(ST_RUNINFO_DRAG, szNotePrestazioni) == 653, "performance comments");
static_assert(offsetof(ST_RUNINFO_DRAG, dwMostraETprediction) == 1253, "ET shown");
static_assert(offsetof(ST_RUNINFO_DRAG, dwCarReaction) == 1281, "car reaction");
static_assert(offsetof(ST_RUNINFO_DRAG, dwDecimi) == 1293, "1/10000 s times");

class CMvqRun {
  public:
    typedef ST_RUNINFO_DRAG RUNINFO_DRAG;

    CMvqRun(CMvq& model, CTipoVeicolo& vehicle, CFileMvq::TipoCalcoloSpazio type, ST_RUNINFO* record,
            ST_AGGRUN* aggregate);
    ~CMvqRun();
    CMvqRun(const CMvqRun&) = delete;
    CMvqRun& operator=(const CMvqRun&) = delete;

    CMvq& GetMvq() const { return m_mvq; }
    CMvq* GetPMvq() const { return m_mvq.GetPtr(); }
    ST_RUNINFO* GetRunINFO() const { return m_pRun; }
    RUNINFO_DRAG* GetRunDrag() const { return reinterpret_cast<RUNINFO_DRAG*>(m_pRun); }
    ST_RUNINFO* GetRunAuto() const { return m_pRun; }
    ST_RUNINFO* GetRunBike() const { return m_pRun; }
    ST_RUNINFO* GetRunKart() const { return m_pRun; }
    ST_RUNINFO* GetRunBoat() const { return m_pRun; }
    uint16_t GetPrimoGiro() const { return m_wPrimoGiro; }
    uint16_t GetUltimoGiro() const { return m_wUltimoGiro; }
    uint16_t GetNGiri() const { return m_wNGiri; }
    uint32_t GetInizio() const { return m_dwInizio; }
    uint32_t GetDurata() const { return m_dwDurata; }
    bool IsMostrato() const { return m_bMostrato; }
    void SetMostrato(bool on) { m_bMostrato = on; }
    bool CanShowETPrediction() const { return GetRunDrag()->dwMostraETprediction == 1; }
    CFileMvq::TipoCalcoloSpazio GetTipoSpazio() const { return m_tipo; }

    uint32_t GetDurataRun() const;
    std::string GetNomeProva() const { return m_mvq.GetNomeProva(); }
    std::string GetStringaUdm(int i) const { return m_mvq.GetStringaUdm(i); }
    uint32_t GetIdxMisuraFromName(const std::string& name) const;
    void MostraCanaleVelocita();
    void AggiornaMisureTratti() {}

    // The twelve drag times: ms and 1/10000 s.
    void SetTimeDialIn(unsigned ms, unsigned t) { Set(507, 0, ms, t); }
    void SetTimeReaction(unsigned ms, unsigned t) { Set(511, 1, ms, t); }
    void SetTime0060(unsigned ms, unsigned t) { Set(515, 2, ms, t); }
    void SetTime0330(unsigned ms, unsigned t) { Set(519, 3, ms, t); }
    void SetTime0660(unsigned ms, unsigned t) { Set(523, 4, ms, t); }
    void SetTime1000(unsigned ms, unsigned t) { Set(527, 5, ms, t); }
    void SetTime1320(unsigned ms, unsigned t) { Set(531, 6, ms, t); }
    void SetTime_competitor_dial_in(unsigned ms, unsigned t) { Set(547, 7, ms, t); }
    void SetTimeCarReaction(unsigned ms, unsigned t) { Set(1281, 8, ms, t); }
    void SetTime_margin_of_victory(unsigned ms, unsigned t) { Set(553, 9, ms, t); }
    void SetTimeShiftRpmTime(unsigned ms, unsigned t) { Set(1285, 10, ms, t); }
    void SetTimeRpm121Time(unsigned ms, unsigned t) { Set(1289, 11, ms, t); }
    // Offsets of the ms fields, in the order of the 1/10000 s fields.
    static const unsigned kOffsetMs[12];

    void ImpostaNomeDefault();
    void ImpostaNoteDefault();
    void ImpostaNoteTimeSlipDefault();
    void ImpostaNoteWeatherDefault();
    void ImpostaNoteReadingsDefault();
    void ImpostaNoteSettingsDefault();

    // Run distance: the run curve over the run's window, calibrated on the
    // record's split times for the drag types, then the drag values, the
    // predicted elapsed time and the launch offset of the next computation.
    void CalcolaSpazio();
    bool AllocaSpazio(unsigned n, float period);
    void FreeSpazio();
    int AllocCurvaVel(unsigned n);
    void FreeCurvaVel();
    // Distance at t ms after the run's start; 0 without a curve, the last
    // element at or past its time.
    float GetValDistanzaMGTI(unsigned t) const;
    void CalcolaOffsetStartRun(int measure, float threshold);
    void CalcolaOffsetStartRun();
    // The split fits: the speed factor that puts the split distance at the
    // split time; *next the index after the segment.
    float CalcolaSpazioFinoA0060(short period, int withPrediction, float* acc1, float* acc2, float* speeds,
                                 unsigned samples, unsigned first, unsigned* next);
    float CalcolaSpazioFinoA0330(short period, int withPrediction, float* acc1, float* acc2, float* speeds,
                                 unsigned samples, unsigned first, unsigned* next);
    float CalcolaSpazioFinoA0660(short period, int withPrediction, float* acc1, float* acc2, float* speeds,
                                 unsigned samples, unsigned first, unsigned* next);
    float CalcolaSpazioFinoA1000(short period, int withPrediction, float* acc1, float* acc2, float* speeds,
                                 unsigned samples, unsigned first, unsigned* next);
    float CalcolaSpazioFinoA1320(short period, int withPrediction, float* acc1, float* acc2, float* speeds,
                                 unsigned samples, unsigned first, unsigned* next);
    float CalcolaSpazioFinoA0500(short period, int withPrediction, float* acc1, float* acc2, float* speeds,
                                 unsigned samples, unsigned first, unsigned* next);
    float CalcolaSpazioFinoA0150M(short period, int withPrediction, float* acc1, float* acc2, float* speeds,
                                  unsigned samples, unsigned first, unsigned* next);
    float CalcolaSpazioFinoA(short period, float* speeds, float target, float previous, unsigned splitTime,
                             unsigned startTime, unsigned* next);
    unsigned GetNumSpazio() const { return m_nSpazio; }
    const float* GetSpazioRun() const { return m_pSpazioRun; }
    const float* GetCurvaVel() const { return m_pCurvaVel; }
    unsigned GetNumCurvaVel() const { return m_nCurvaVel; }
    CUtilETprediction& GetETprediction() { return m_et; }

    // Drag values of the record from the engine measures.
    void CalcolaValoriLaunch(unsigned tFrom, unsigned tTo, int lap);
    void CalcolaValoriMax(unsigned tFrom, unsigned tTo, int lap);
    void CalcolaValoriShiftRpmJunior(unsigned tFrom, unsigned tTo, int lap, bool force);
    void CalcolaValoriRpm121Junior(unsigned tFrom, unsigned tTo, int lap, bool force);
    void CalcolaValoriCarReactionTime(unsigned launchOffset, int lap);
    bool GetValMarkersMR(int measure, float* zero, float* atLaunch, float* at60, float* at330, float* at660,
                         float* at1000, float* at1320);
    float GetValCampioneETprediction(unsigned t) const;
    bool SalvaRunPerETprediction(int distance);
    // Dragster channels; false, nothing written, without a target or a
    // rotation sensor.
    bool CalcolaMisuraVelocitaFullScaleDragster(int measure);
    bool CalcolaMisuraVelocitaJuniorDragster(int measure);
    bool CalcolaMisuraAccelerazioneJuniorDragster(int measure);

    // Boost compliance (MvqRunFIA.cpp), rev limiter (MvqRunFMI.cpp) and the
    // channel export (MvqRunExport.cpp).
    typedef ::SParamFilterFIA SParamFilterFIA;
    typedef ::SOutputFilterFIA SOutputFilterFIA;
    bool CalcolaMisuraFlagFIA(int flag, int limit, int val, int integ, int ctr30, int ctr100);
    void EffettuaCalcoloFlagFIA_no_output(int flag, int limit, int val, int integ, int ctr30, int ctr100,
                                          int rpm, int throttle, SParamFilterFIA const& params,
                                          std::vector<float>& filtered, short period, CScaler& scaler,
                                          CPBoostLimit& curve);
    void EffettuaCalcoloFlagFIA_si_output(int flag, int limit, int val, int integ, int ctr30, int ctr100,
                                          int rpm, int throttle, std::vector<SOutputFilterFIA>& outputs,
                                          SParamFilterFIA const& params, std::vector<float>& filtered,
                                          short period, CScaler& scaler, CPBoostLimit& curve);
    bool CalcolaMisuraLimiterFMI(int measure);
    bool EsportaAsciiPerTcr();
    // The run's duration cut to the test's duration.
    uint32_t DurataNellaProva() const;
    // A record of a report of the application directory: the "Run" line and
    // the text; dropped when the file cannot be opened.
    void AccodaRapporto(const std::string& file, const std::string& text) const;
    std::string NomePilota() const;
    // A float in the default stream format of the classic locale.
    static std::string TestoFloat(float v);

  private:
    void Set(unsigned offset, int pair, unsigned ms, unsigned tenths);
    void Testo(unsigned offset, unsigned size, const char* text);
    // The dragster window: indices i0 .. i0 + n - 1 of both measures.
    struct Dragster {
        int sorgente = -1;
        float* out = nullptr;
        const float* src = nullptr;
        unsigned q = 0;
        uint32_t i0 = 0, n = 0;
    };
    bool FinestraDragster(int measure, Dragster& d) const;
    // Gearing: lo and hi teeth, wheel circumference in mm (defaults 18, 80, 1524).
    void Ingranaggi(uint32_t& lo, uint32_t& hi, int& wheel) const;

    // One split fit over working[first .. first + samples - 1]; refused
    // (factor 1, *next = first) when the segment leaves the curve.
    float Fit(unsigned D, float divisor, unsigned T, float K, int withPrediction, const float* speeds,
              unsigned samples, unsigned first, unsigned* next, unsigned etBase);
    // The last physical measure of one of the names; -1 when none.
    int MisuraMotore(std::initializer_list<const char*> names) const;
    // Sample index range [a, b) of a window of a measure, cut to its samples.
    bool Finestra(int measure, unsigned tFrom, unsigned tTo, int lap, uint32_t& a, uint32_t& b) const;

    CMvq& m_mvq;
    CFileMvq::TipoCalcoloSpazio m_tipo;
    ST_RUNINFO* m_pRun;
    ST_AGGRUN* m_pAgg;
    uint16_t m_wPrimoGiro = 0;
    uint16_t m_wUltimoGiro = 0;
    uint16_t m_wNGiri = 0;
    uint32_t m_dwInizio = 0;
    uint32_t m_dwDurata = 0;
    bool m_bMostrato = false;
    float* m_pSpazioRun = nullptr;
    float* m_pSpazioLavoro = nullptr;
    float* m_pCurvaVel = nullptr;
    unsigned m_nSpazio = 0;
    unsigned m_nCurvaVel = 0;
    unsigned m_nPeriodo = 0;
    unsigned m_nPrimo = 0;  // the run's first reference sample
    CUtilETprediction m_et{false};
};

class CMvqRuns {
  public:
    CMvqRuns(CMvq& model, CTipoVeicolo& vehicle, CFileMvq::TipoCalcoloSpazio type);
    ~CMvqRuns();
    CMvqRuns(const CMvqRuns&) = delete;
    CMvqRuns& operator=(const CMvqRuns&) = delete;

    CMvq& GetMvq() const { return m_mvq; }
    size_t GetCount() const { return m_runs.size(); }
    // Run i modulo the number of runs; null without runs.
    CMvqRun* GetRun(int i) const;

    void CalcolaSpazio();
    void AggiornaMisureTratti();
    bool CalcolaMisuraVelocitaFullScaleDragster(int measure);
    bool CalcolaMisuraVelocitaJuniorDragster(int measure);
    bool CalcolaMisuraAccelerazioneJuniorDragster(int measure);
    bool CalcolaMisuraFlagFIA(int measure, int limit, int value, int integral, int ctr30, int ctr100);
    bool CalcolaMisuraLimiterFMI(int measure);
    bool EsportaAsciiPerTcr();

  private:
    template <typename F>
    bool Tutti(F f) {
        bool ok = true;
        for (CMvqRun* r : m_runs) ok = f(*r) && ok;
        return ok;
    }
    CMvq& m_mvq;
    std::vector<CMvqRun*> m_runs;
};
