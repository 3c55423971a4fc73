/*
 * Links each run record to the laps that carry its number and takes the run's start and duration
 * from them. Times and texts are written by byte offset straight into the record, so they change
 * the model itself. CMvqRuns creates one object for each run record and passes requests on to all
 * of them. The objects borrow the model's record and lap arrays, so the laps must be repaired
 * beforehand and the run records must not be rebuilt while runs exist.
 */
#include "MvqRun.h"

#include <cstdio>
#include <cstring>

#include "strconv.h"

// Byte offsets in the run record of twelve millisecond times; entry k belongs with the k-th
// four-byte slot of dwDecimi, so the order matters.
const unsigned CMvqRun::kOffsetMs[12] = {507, 511, 515, 519, 523, 527, 531, 547, 1281, 553, 1285, 1289};

namespace {

// The offsets above are odd, so values are copied bytewise; reading through a uint32_t pointer
// would be a misaligned access.
uint32_t Leggi32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void Scrivi32(uint8_t* p, uint32_t v) {
    std::memcpy(p, &v, 4);
}

}  // namespace

CMvqRun::CMvqRun(CMvq& model, CTipoVeicolo& vehicle, CFileMvq::TipoCalcoloSpazio type, ST_RUNINFO* record,
                 ST_AGGRUN* aggregate)
    : m_mvq(model), m_tipo(type), m_pRun(record), m_pAgg(aggregate) {
    unsigned short first = 0, last = 0;
    if (m_mvq.GetPrimoUltimoGiroRun(m_pRun->wNumRun, 0, &first, &last)) {
        m_wPrimoGiro = first;
        m_wUltimoGiro = last;
    }
    // Both ends count: laps 3 to 5 make 3.
    m_wNGiri = static_cast<uint16_t>(m_wUltimoGiro - m_wPrimoGiro + 1);
    if (m_mvq.m_pDatiGiro && m_wUltimoGiro < m_mvq.m_descprova.nGiri) {
        const ST_DATIGIRO &a = m_mvq.m_pDatiGiro[m_wPrimoGiro], &b = m_mvq.m_pDatiGiro[m_wUltimoGiro];
        m_dwInizio = a.dwTinit;
        // From the start of the first lap to the end of the last: starts at 60000 and 180000 with
        // a last lap of 62000 give 182000 ms.
        m_dwDurata = b.dwTinit + b.dwTempoGiro - a.dwTinit;
    }
    if (vehicle.GetTipoVeicolo() == 4) {
        uint8_t* p = reinterpret_cast<uint8_t*>(m_pRun);
        for (int k = 0; k < 12; ++k) {
            uint8_t* tenths = p + offsetof(ST_RUNINFO_DRAG, dwDecimi) + 4 * k;
            // Only an empty tenths slot is filled, 1234 ms becoming 12340, so a finer value
            // already stored is not lost.
            if (Leggi32(tenths) == 0) Scrivi32(tenths, 10u * Leggi32(p + kOffsetMs[k]));
        }
    }
    // The first eight bytes of the aggregate act as a flag, where any nonzero value means shown.
    // Without an aggregate the run counts as not shown.
    uint64_t shown = 0;
    if (m_pAgg) std::memcpy(&shown, m_pAgg->res0, sizeof shown);
    m_bMostrato = shown != 0;
}

// Frees only the run's own buffers; the record and aggregate belong to the model.
CMvqRun::~CMvqRun() {
    delete[] m_pSpazioRun;
    delete[] m_pSpazioLavoro;
    delete[] m_pCurvaVel;
}

// Works from the laps as they are now, so it can differ from m_dwDurata, which was fixed at
// construction. Gives 0 when the last lap is out of range.
uint32_t CMvqRun::GetDurataRun() const {
    if (m_mvq.m_pDatiGiro == nullptr || m_wUltimoGiro >= m_mvq.m_descprova.nGiri) return 0;
    const ST_DATIGIRO &a = m_mvq.m_pDatiGiro[m_wPrimoGiro], &b = m_mvq.m_pDatiGiro[m_wUltimoGiro];
    return b.dwTinit + b.dwTempoGiro - a.dwTinit;
}

uint32_t CMvqRun::GetIdxMisuraFromName(const std::string& name) const {
    if (m_mvq.m_pDescMisure == nullptr) return 0xFFFFFFFFu;
    for (int i = 0; i < m_mvq.GetNMisure(); ++i) {
        const char* f = m_mvq.m_pDescMisure[i].szNome;
        // The length is bounded because a full name field has no closing zero. The name is
        // converted before comparing, so callers pass the converted form.
        const std::string field(f, strnlen(f, sizeof m_mvq.m_pDescMisure[i].szNome));
        if (IStrConv::convert_utf8_to_stringa(field) == name) return static_cast<uint32_t>(i);
    }
    return 0xFFFFFFFFu;
}

void CMvqRun::MostraCanaleVelocita() {
    const int r = m_mvq.m_descprova.nDistcode;
    if (m_mvq.IsValidChannelIdx(r) && m_mvq.m_pDescMisure) m_mvq.m_pDescMisure[r].qwMantieniValori = 1;
}

// Writes a time in both units. Neither is worked out from the other, so the caller must pass
// values that agree, and pair must be the slot from 0 to 11 that goes with offset.
void CMvqRun::Set(unsigned offset, int pair, unsigned ms, unsigned tenths) {
    uint8_t* p = reinterpret_cast<uint8_t*>(m_pRun);
    Scrivi32(p + offset, ms);
    Scrivi32(p + offsetof(ST_RUNINFO_DRAG, dwDecimi) + 4 * pair, tenths);
}

void CMvqRun::Testo(unsigned offset, unsigned size, const char* text) {
    char* p = reinterpret_cast<char*>(m_pRun) + offset;
    // Clears the whole field first, so no old text remains behind a shorter one; text that is too
    // long is cut to size - 1 characters.
    std::memset(p, 0, size);
    std::snprintf(p, size, "%s", text);
}

void CMvqRun::ImpostaNomeDefault() {
    char t[40];
    std::snprintf(t, sizeof t, "Run %d", m_pRun->wNumRun);
    Testo(offsetof(ST_RUNINFO_DRAG, szNome), 40, t);
}
// All five note methods write the same szNote field, so each replaces what was there, including
// notes typed by the user.
void CMvqRun::ImpostaNoteDefault() {
    Testo(offsetof(ST_RUNINFO_DRAG, szNote), 250, "Insert here your run comments.");
}
void CMvqRun::ImpostaNoteTimeSlipDefault() {
    Testo(offsetof(ST_RUNINFO_DRAG, szNote), 250, "Insert here your time slip comments.");
}
void CMvqRun::ImpostaNoteWeatherDefault() {
    Testo(offsetof(ST_RUNINFO_DRAG, szNote), 250, "Insert here your weather information comments.");
}
void CMvqRun::ImpostaNoteReadingsDefault() {
    Testo(offsetof(ST_RUNINFO_DRAG, szNote), 250, "Insert here your run readings comments.");
}
void CMvqRun::ImpostaNoteSettingsDefault() {
    Testo(offsetof(ST_RUNINFO_DRAG, szNote), 250, "Insert here your run settings comments.");
}

// ---------------------------------------------------------------------------

CMvqRuns::CMvqRuns(CMvq& model, CTipoVeicolo& vehicle, CFileMvq::TipoCalcoloSpazio type) : m_mvq(model) {
    // Only the run records the model holds.
    const int n = model.m_pRunInfo ? model.m_descprova2.nRun : 0;
    // The prediction folder, once for all runs.
    if (n > 0) CUtilETprediction::PreparaCartella();
    // Each run gets the address of its own record in the model's array, and a null aggregate when
    // the model has none.
    for (int i = 0; i < n; ++i)
        m_runs.push_back(new CMvqRun(model, vehicle, type, model.m_pRunInfo + i,
                                     model.m_pAggRun ? model.m_pAggRun + i : nullptr));
}

// The list owns its runs, so pointers obtained from GetRun end with it.
CMvqRuns::~CMvqRuns() {
    for (CMvqRun* r : m_runs) delete r;
}

CMvqRun* CMvqRuns::GetRun(int i) const {
    if (m_runs.empty()) return nullptr;
    // The index wraps round: with 3 runs, 4 gives the run at 1. A negative index is first widened
    // to unsigned 64 bits, so -1 gives the run at 0 here, not the last one.
    return m_runs[static_cast<uint64_t>(static_cast<int64_t>(i)) % m_runs.size()];
}

void CMvqRuns::CalcolaSpazio() {
    for (CMvqRun* r : m_runs) r->CalcolaSpazio();
}
void CMvqRuns::AggiornaMisureTratti() {
    for (CMvqRun* r : m_runs) r->AggiornaMisureTratti();
}
bool CMvqRuns::CalcolaMisuraVelocitaFullScaleDragster(int m) {
    // The same measure index goes to every run the call reaches; Tutti decides how the single
    // results are joined.
    return Tutti([m](CMvqRun& r) { return r.CalcolaMisuraVelocitaFullScaleDragster(m); });
}
bool CMvqRuns::CalcolaMisuraVelocitaJuniorDragster(int m) {
    return Tutti([m](CMvqRun& r) { return r.CalcolaMisuraVelocitaJuniorDragster(m); });
}
bool CMvqRuns::CalcolaMisuraAccelerazioneJuniorDragster(int m) {
    return Tutti([m](CMvqRun& r) { return r.CalcolaMisuraAccelerazioneJuniorDragster(m); });
}
bool CMvqRuns::CalcolaMisuraFlagFIA(int m, int a, int b, int c, int d, int e) {
    return Tutti([=](CMvqRun& r) { return r.CalcolaMisuraFlagFIA(m, a, b, c, d, e); });
}
bool CMvqRuns::CalcolaMisuraLimiterFMI(int m) {
    return Tutti([m](CMvqRun& r) { return r.CalcolaMisuraLimiterFMI(m); });
}
bool CMvqRuns::EsportaAsciiPerTcr() {
    return Tutti([](CMvqRun& r) { return r.EsportaAsciiPerTcr(); });
}
