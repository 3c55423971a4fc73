// Laps, runs of laps and best laps of the run file model.
#include <algorithm>

#include "Mvq.h"

namespace {

// Largest 32-bit value, used as "no time yet". The searches compare with a strict less-than, so
// any smaller real time replaces it, and a result still equal to it means that no lap qualified.
const uint32_t kNessuno = 0xFFFFFFFFu;

bool InList(unsigned kind, std::initializer_list<unsigned> kinds) {
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

}  // namespace

void CMvq::SetAbil(bool on, int i) {
    if (i >= 0 && i < NumGiri()) SetAbil(on, m_pDatiGiro[i]);
}

// A lap counts as enabled only when its stored flag is set and the active filters accept it. The
// filters are evaluated on each call, so switching one on or off changes the answer without
// touching wAbilitato.
bool CMvq::IsAbil(int i) const {
    return i >= 0 && i < NumGiri() && m_pDatiGiro[i].wAbilitato != 0 && IsAbilModificabile(i);
}

// Each filter counts only while its switch is on; with all three off, every index passes, even one
// out of range. IsAbil therefore checks the range first.
bool CMvq::IsAbilModificabile(int i) const {
    if (m_bMvqDisableNotMarker && !IsGiroFromMarker(i)) return false;
    if (m_bEnableThreasholdXLapTime && !IsTempoSopraSoglia(i)) return false;
    if (m_bEnablePertinenza && !IsGiroPertinente(i)) return false;
    return true;
}

// The index wraps around the laps: with 5 laps, -1 gives ((-1 % 5) + 5) % 5 = 4, the last lap, and
// 5 gives lap 0. The list names the kinds that are refused, so a kind missing from it counts as a
// marker lap. With no laps the answer is false.
bool CMvq::IsGiroFromMarker(int i) const {
    const int l = NumGiri();
    if (l <= 0) return false;
    const unsigned kind = m_pDatiGiro[((i % l) + l) % l].bTipoGiro;
    return !InList(kind, {2,  3,  4,  5,  6,  7,   8,   9,   10,  11,  14,  15,  16,
                          49, 50, 51, 53, 54, 128, 131, 133, 134, 135, 137, 138, 139});
}

// Wraps the index as IsGiroFromMarker does. The two lists differ only in kinds 49 and 50, which
// are accepted here and refused there, so a change to one list has to be weighed against the
// other.
bool CMvq::IsGiroPertinente(int i) const {
    const int l = NumGiri();
    if (l <= 0) return false;
    const unsigned kind = m_pDatiGiro[((i % l) + l) % l].bTipoGiro;
    return !InList(kind, {2,  3,  4,  5,  6,   7,   8,   9,   10,  11,  14,  15,
                          16, 51, 53, 54, 128, 131, 133, 134, 135, 137, 138, 139});
}

// With the threshold off every index passes, valid or not. With it on the time must be strictly
// greater, so a lap exactly at the threshold is refused.
bool CMvq::IsTempoSopraSoglia(int i) const {
    if (!m_bEnableThreasholdXLapTime) return true;
    return i >= 0 && i < NumGiri() && m_pDatiGiro[i].dwTempoGiroVero > m_dwThreasholdXLapTime;
}

// With byIndex set, run is a position in m_pRunInfo and is first turned into its run number;
// otherwise it is the run number itself. On success first and last are inclusive lap indexes. On
// failure the result is 0, and the two outputs may not have been written at all, so callers must
// test the result before using them.
int CMvq::GetPrimoUltimoGiroRun(unsigned short run, int byIndex, unsigned short* first,
                                unsigned short* last) const {
    const int runs = NumRun(), l = NumGiri();
    if (runs <= 0) return 0;
    if (byIndex) {
        if (run >= runs) return 0;
        run = m_pRunInfo[run].wNumRun;
    }
    *first = 0;
    *last = 0;
    int f = -1;
    for (int i = 0; i < l && f < 0; ++i)
        if (m_pDatiGiro[i].wNumRun == run) f = i;
    if (f < 0) return 0;
    // Only the first unbroken block of laps is taken. With run numbers 1, 1, 2, 1, asking for run
    // 1 gives laps 0 to 1 and leaves lap 3 out.
    int e = f;
    while (e + 1 < l && m_pDatiGiro[e + 1].wNumRun == run) ++e;
    *first = static_cast<unsigned short>(f);
    *last = static_cast<unsigned short>(e);
    return 1;
}

int CMvq::GetNGiriRun(unsigned short run, int byIndex) const {
    unsigned short first, last;
    // Both ends belong to the run, hence the + 1: first 3 and last 5 make 3 laps.
    return GetPrimoUltimoGiroRun(run, byIndex, &first, &last) ? last - first + 1 : 0;
}

// Longest dwTempoGiro among the enabled laps of the run. A result of 0 covers an unknown run as
// well as a run with no enabled lap.
uint32_t CMvq::GetMaxTempoGiroRun(unsigned short run, int byIndex) const {
    unsigned short first, last;
    if (!GetPrimoUltimoGiroRun(run, byIndex, &first, &last)) return 0;
    uint32_t best = 0;
    for (int i = first; i <= last; ++i)
        if (IsAbil(i) && m_pDatiGiro[i].dwTempoGiro > best) best = m_pDatiGiro[i].dwTempoGiro;
    return best;
}

// Improves the values already in agg, so the caller must preset them. With lap set it works on
// dwTempoGiro, otherwise on dwTempoGiroVero; marker limits the search to marker laps. Among equal
// times the earliest lap is kept.
void CMvq::CalcolaGiroMiglioreRunPass(int first, int last, ST_AGGRUN& agg, bool marker, bool lap) {
    for (int i = first; i <= last; ++i) {
        if (!IsAbil(i) || (marker && !IsGiroFromMarker(i))) continue;
        if (lap) {
            const uint32_t t = m_pDatiGiro[i].dwTempoGiro;
            // A dwTempoGiro of zero would beat every other time, so such laps are skipped.
            if (t != 0 && t < agg.dwTempoMigliore) {
                agg.wIdxGiroMigliore = static_cast<uint16_t>(i);
                agg.dwTempoMigliore = t;
            }
        } else {
            const uint32_t t = m_pDatiGiro[i].dwTempoGiroVero;
            if (t < agg.dwTempoMiglioreVero) {
                agg.wIdxGiroMiglioreVero = static_cast<uint16_t>(i);
                agg.dwTempoMiglioreVero = t;
            }
        }
    }
}

// run is a position in m_pRunInfo, not a run number. Passing 0xFFFF as first or last asks for the
// whole run. With pass 0 only enabled marker laps count and the times may stay at kNessuno; any
// other pass goes on to weaker choices until a time is set.
void CMvq::CalcolaGiroMiglioreRun(unsigned short run, unsigned short pass, unsigned short first,
                                  unsigned short last) {
    if (run >= NumRun() || m_pAggRun == nullptr) return;
    if (first == 0xFFFF || last == 0xFFFF) {
        if (!GetPrimoUltimoGiroRun(run, 1, &first, &last)) return;
    }
    if (last >= NumGiri()) return;
    ST_AGGRUN& agg = m_pAggRun[run];
    // The indexes start at the run's first lap, so they point to an existing lap even when the
    // search finds nothing.
    agg.wIdxGiroMigliore = first;
    agg.dwTempoMigliore = kNessuno;
    agg.wIdxGiroMiglioreVero = first;
    agg.dwTempoMiglioreVero = kNessuno;
    // The first round settles dwTempoMigliore, the second dwTempoMiglioreVero. Each falls back on
    // its own, so the two results may come from different kinds of laps.
    for (int lap = 1; lap >= 0; --lap) {
        CalcolaGiroMiglioreRunPass(first, last, agg, true, lap != 0);
        if (pass == 0) continue;
        auto none = [&] { return (lap ? agg.dwTempoMigliore : agg.dwTempoMiglioreVero) == kNessuno; };
        if (none()) CalcolaGiroMiglioreRunPass(first, last, agg, false, lap != 0);
        // Last resort: the time of the first lap, enabled or not. Its index is already in place
        // from the preset above.
        if (none()) {
            if (lap)
                agg.dwTempoMigliore = m_pDatiGiro[first].dwTempoGiro;
            else
                agg.dwTempoMiglioreVero = m_pDatiGiro[first].dwTempoGiroVero;
        }
    }
}

// Finds the best lap of the whole test, once by dwTempoGiro and once by dwTempoGiroVero. The run
// aggregates are tried first; the scans over all laps follow only when at least one of the two
// times is still missing.
void CMvq::CalcolaGiroMigliore() {
    m_bMiglioreDaDisabilitati = 0;
    const int l = NumGiri();
    if (l <= 0) return;
    ST_DESCPROVA& h = m_descprova;
    ST_DESCPROVA2& h2 = m_descprova2;
    h.wGiroMigliore = h2.wGiroMiglioreVero = m_pDatiGiro[0].wNumGiro;
    h.wRunMigliore = h2.wRunMiglioreVero = m_pDatiGiro[0].wNumRun;
    h.dwTempoMigliore = h2.dwTempoMiglioreVero = kNessuno;

    const int runs = m_pAggRun ? NumRun() : 0;
    if (runs > 0) {
        for (int r = 0; r < runs; ++r) {
            // Pass 0 keeps the comparison below to enabled marker laps. The fallback pass runs
            // only after the comparison, so a substitute time fills the run's own aggregate
            // without competing for the best of the test.
            CalcolaGiroMiglioreRun(static_cast<unsigned short>(r), 0, 0xFFFF, 0xFFFF);
            const ST_AGGRUN& a = m_pAggRun[r];
            if (a.dwTempoMigliore < h.dwTempoMigliore) {
                h.wGiroMigliore = m_pDatiGiro[a.wIdxGiroMigliore].wNumGiro;
                h.wRunMigliore = m_pRunInfo[r].wNumRun;
                h.dwTempoMigliore = a.dwTempoMigliore;
            }
            if (a.dwTempoMiglioreVero < h2.dwTempoMiglioreVero) {
                h2.wGiroMiglioreVero = m_pDatiGiro[a.wIdxGiroMiglioreVero].wNumGiro;
                h2.wRunMiglioreVero = m_pRunInfo[r].wNumRun;
                h2.dwTempoMiglioreVero = a.dwTempoMiglioreVero;
            }
            if (a.dwTempoMigliore == kNessuno || a.dwTempoMiglioreVero == kNessuno)
                CalcolaGiroMiglioreRun(static_cast<unsigned short>(r), 1, 0xFFFF, 0xFFFF);
        }
        if (h.dwTempoMigliore != kNessuno && h2.dwTempoMiglioreVero != kNessuno) return;
    }

    // Best lap: enabled marker laps first, then any enabled lap.
    for (int marker = 1; marker >= 0; --marker) {
        bool found = false;
        for (int i = 0; i < l; ++i) {
            const ST_DATIGIRO& g = m_pDatiGiro[i];
            if (!IsAbil(i) || (marker && !IsGiroFromMarker(i))) continue;
            if (g.dwTempoGiro != 0 && g.dwTempoGiro < h.dwTempoMigliore) {
                h.wGiroMigliore = g.wNumGiro;
                h.wRunMigliore = g.wNumRun;
                h.dwTempoMigliore = g.dwTempoGiro;
                found = true;
            }
        }
        if (found) break;
    }

    // Best true lap.
    int best = -1;
    for (int marker = 1; marker >= 0 && best < 0; --marker) {
        uint32_t t = h2.dwTempoMiglioreVero;
        for (int i = 0; i < l; ++i) {
            if (!IsAbil(i) || (marker && !IsGiroFromMarker(i))) continue;
            if (m_pDatiGiro[i].dwTempoGiroVero < t) {
                t = m_pDatiGiro[i].dwTempoGiroVero;
                best = i;
            }
        }
    }
    if (best < 0) {
        for (int i = 0; i < l && best < 0; ++i)
            if (IsAbil(i)) best = i;
    }
    // No lap is enabled, so the shortest dwTempoGiroVero of all laps is taken and the flag records
    // that the best lap comes from disabled ones.
    if (best < 0) {
        m_bMiglioreDaDisabilitati = 1;
        best = 0;
        for (int i = 1; i < l; ++i)
            if (m_pDatiGiro[i].dwTempoGiroVero < m_pDatiGiro[best].dwTempoGiroVero) best = i;
    }
    h2.wGiroMiglioreVero = m_pDatiGiro[best].wNumGiro;
    h2.wRunMiglioreVero = m_pDatiGiro[best].wNumRun;
    h2.dwTempoMiglioreVero = m_pDatiGiro[best].dwTempoGiroVero;
}

// Lap numbers may repeat in different runs, so both the lap number and the run number must match.
// A result of 0 means either the first lap or no match.
int CMvq::GetIdxGiroMigliore(bool needTime) const {
    for (int i = 0; i < NumGiri(); ++i) {
        const ST_DATIGIRO& g = m_pDatiGiro[i];
        if (g.wNumGiro == m_descprova2.wGiroMiglioreVero && g.wNumRun == m_descprova2.wRunMiglioreVero &&
            (!needTime || g.dwTempoGiro != 0))
            return i;
    }
    return 0;
}

void CMvq::AggiornaAggGiri(bool reset) {
    const int l = NumGiri();
    if (l <= 0 || m_pAggGiri == nullptr) return;
    for (int i = 0; i < l; ++i) {
        const ST_DATIGIRO& g = m_pDatiGiro[i];
        ST_AGGGIRO& a = m_pAggGiri[i];
        a.dwTinit = g.dwTinit;
        a.dwTempo = g.dwTempoGiro;
        a.fSpazioInit = TimeCamp2TrueDist(g.dwTinit);
        // Distance covered by the lap, as the difference between the distances at its end and at
        // its start: 5300 at the end and 5000 at the start give 300.
        a.fSpazio = TimeCamp2TrueDist(g.dwTinit + g.dwTempoGiro) - a.fSpazioInit;
        TimeCamp2StreDist(g.dwTempoGiro, i);
    }
    const ST_AGGGIRO& e = m_pAggGiri[l - 1];
    m_dwMinControlT = 0;
    m_dwMaxControlT = e.dwTinit + e.dwTempo;
    m_fMinControlD = 0.0f;
    m_fMaxControlD = e.fSpazioInit + e.fSpazio;
    if (reset) {
        m_dwMinRangeT = m_dwMinControlT;
        m_dwMaxRangeT = m_dwMaxControlT;
        m_fMinRangeD = m_fMinControlD;
        m_fMaxRangeD = m_fMaxControlD;
        return;
    }
    // Without a reset the chosen range survives, cut to the new limits: a range of 50 to 900 with
    // limits 0 to 600 becomes 50 to 600.
    m_dwMinRangeT = std::max(m_dwMinRangeT, m_dwMinControlT);
    m_dwMaxRangeT = std::min(m_dwMaxRangeT, m_dwMaxControlT);
    m_fMinRangeD = std::max(m_fMinRangeD, m_fMinControlD);
    m_fMaxRangeD = std::min(m_fMaxRangeD, m_fMaxControlD);
}

void CMvq::SetMinRangeT(uint32_t t) {
    m_dwMinRangeT = t;
    m_fMinRangeD = TimeCamp2TrueDist(t);
}

// Caps the time at the end of the last lap before deriving the distance, so both ends describe the
// same point.
void CMvq::SetMaxRangeT(uint32_t t) {
    const int l = NumGiri();
    if (l > 0) t = std::min(t, m_pDatiGiro[l - 1].dwTinit + m_pDatiGiro[l - 1].dwTempoGiro);
    m_dwMaxRangeT = t;
    m_fMaxRangeD = TimeCamp2TrueDist(t);
}

void CMvq::SetMinRangeD(float d) {
    m_fMinRangeD = d;
    m_dwMinRangeT = TrueDist2TimeCamp(d);
}

void CMvq::SetMaxRangeD(float d) {
    const int l = NumGiri();
    // The cap comes from m_pAggGiri, which AggiornaAggGiri fills, so that must have run before.
    if (l > 0 && m_pAggGiri) d = std::min(d, m_pAggGiri[l - 1].fSpazioInit + m_pAggGiri[l - 1].fSpazio);
    m_fMaxRangeD = d;
    m_dwMaxRangeT = TrueDist2TimeCamp(d);
}

uint32_t CMvq::GetLunghezzaProvaTime() const {
    const int l = NumGiri();
    return l > 0 && m_pAggGiri ? m_pAggGiri[l - 1].dwTinit + m_pAggGiri[l - 1].dwTempo : 0;
}

float CMvq::GetLunghezzaProvaDist() const {
    const int l = NumGiri();
    return l > 0 && m_pAggGiri ? m_pAggGiri[l - 1].fSpazioInit + m_pAggGiri[l - 1].fSpazio : 0.0f;
}

// Appends the end time of each lap of kind 1 or 8, without clearing the list. The sum is made in
// 64 bits so that start plus duration cannot wrap.
void CMvq::GetLapTimeData(std::list<uint64_t>& out) const {
    for (int i = 0; i < NumGiri(); ++i) {
        const ST_DATIGIRO& g = m_pDatiGiro[i];
        if (g.bTipoGiro == 1 || g.bTipoGiro == 8) out.push_back(uint64_t(g.dwTinit) + g.dwTempoGiro);
    }
}

// Appends 0 and then the elapsed time at each change of run. Laps of 10, 20 and 30 in runs 1, 1
// and 2 give 0 and 30; the end of the last run is not added.
void CMvq::GetRunsTimeData(std::vector<uint64_t>& out) const {
    out.push_back(0);
    uint64_t t = 0;
    const int l = NumGiri();
    for (int i = 0; i < l; ++i) {
        t += m_pDatiGiro[i].dwTempoGiro;
        if (i + 1 < l && m_pDatiGiro[i + 1].wNumRun != m_pDatiGiro[i].wNumRun) out.push_back(t);
    }
}

bool CMvq::Get_DescprovaNgiri(short* n) const {
    if (!IsTestLoaded()) {
        *n = -1;
        return false;
    }
    *n = m_descprova.nGiri;
    return true;
}

bool CMvq::Get_dwTinitGiro(int i, unsigned* t) const {
    if (i < 0 || i >= NumGiri()) return false;
    *t = m_pDatiGiro[i].dwTinit;
    return true;
}
