// Repairs of the records of a run file just read: counts, measure records,
// laps and runs.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "Mvq.h"
#include "MvqLettura.h"
#include "Sensori.h"

namespace {

// Makes the counts, sizes, times and numbers of a loaded model agree with each other, with the
// sampling frequencies as the link between sample counts and time. The header check works out
// sizes and duration, the lap check trims laps to that duration and orders their run numbers, and
// the run check rebuilds the run records from those numbers. They share the model's arrays, so the
// header must be settled before the laps, and the laps before the runs. The constant below marks,
// as 0 does, a true lap time that is not set.
const uint32_t kTempoVeroNullo = 0xCB3434CBu;

uint32_t Sat32(uint64_t v) {
    return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
}

// A non-negative float truncated into 32 bits, saturated.
uint32_t Sat32(float v) {
    // The negated test also catches NaN, which gives 0 like zero and negative values.
    if (!(v > 0.0f)) return 0;
    // 4294967296 is 2^32, which a float holds exactly, unlike 2^32 - 1; casting a value this large
    // would be undefined.
    if (v >= 4294967296.0f) return 0xFFFFFFFFu;
    return static_cast<uint32_t>(v);
}

uint32_t Sat32(double v) {
    if (!(v > 0.0)) return 0;
    if (v >= 4294967295.0) return 0xFFFFFFFFu;
    return static_cast<uint32_t>(v);
}

// Gives 0 without a sensor table, so callers must not divide by the result unchecked.
short Hz(const CSensori* s, short code) {
    short hz = 0;
    if (s) s->GetHertz(code, &hz);
    return hz;
}

// Without a sensor table the interval stays at 32000 ms, so 10 samples would count as 320000 ms of
// test.
short Intervallo(const CSensori* s, short code) {
    short ms = 32000;
    if (s) s->GetInterval(code, &ms);
    return ms;
}

// Keeps the physical count within 0 and nMisure, so loops stay inside the records: 12 physical of
// 10 measures gives 10, and -1 gives 0.
int Fisiche(const ST_DESCPROVA& h) {
    const int p = h.nMisureFisiche > 0 ? h.nMisureFisiche : 0;
    return std::min<int>(p, h.nMisure > 0 ? h.nMisure : 0);
}

}  // namespace

// Finds how many samples a math measure at hz needs to span the longest physical measure. Each
// count is scaled by the ratio of the frequencies and rounded: 1001 samples at 100 Hz become 501
// at 50 Hz. The largest result wins, and it is 0 when no physical measure has a frequency.
uint32_t CMvq::CalcolaCampioniCanaleMatematico(short hz) {
    uint32_t best = 0;
    if (m_pDescMisure == nullptr) return 0;
    const int p = Fisiche(m_descprova);
    for (int i = 0; i < p; ++i) {
        const short f = Hz(m_pSensori, m_pDescMisure[i].nFrequenza);
        if (f == 0) continue;
        const float v = static_cast<float>(m_pDescMisure[i].dwNumCampioni) * static_cast<float>(hz) /
                            static_cast<float>(f) +
                        0.5f;
        best = std::max(best, Sat32(v));
    }
    return best;
}

// Each step uses the one before: raw bytes, float bytes estimated from them, math sample counts,
// then duration and a lower bound for the float bytes.
void CMvq::VerificaDescProva() {
    ST_DESCPROVA& h = m_descprova;
    h.nMisureMatematiche =
        static_cast<uint16_t>(h.nMisure > h.nMisureFisiche ? h.nMisure - h.nMisureFisiche : 0);
    const int n = h.nMisure > 0 ? h.nMisure : 0;
    if (m_pDescMisure == nullptr || n == 0) return;
    const int p = Fisiche(h);

    int64_t expected;
    if (h.wVersione >= 500) {
        uint64_t s = 0;
        for (int i = 0; i < p; ++i) s += m_pDescMisure[i].dwNumCampioni;
        // A raw sample takes two bytes, so 3000 samples need 6000. The stored size is only raised
        // here; a larger one is kept.
        expected = static_cast<int64_t>(2 * s);
        if (h.dwDimRaw < expected) h.dwDimRaw = Sat32(static_cast<uint64_t>(expected));
    } else {
        // Below version 500 the raw area is what is left of the file after 700 bytes a measure,
        // 138 a lap and 510 for ST_DESCPROVA and ST_PARGAR (150 + 360). With 20000 bytes, 10
        // measures and 5 laps that is 11800. The 64-bit signed sum can go below zero and is then
        // set to 0.
        expected = int64_t(h.dwLunghezzaFile) - 700 * int64_t(h.nMisure) - 138 * int64_t(h.nGiri) - 510;
        if (expected < 0) expected = 0;
        if (h.dwDimRaw != expected) h.dwDimRaw = Sat32(static_cast<uint64_t>(expected));
    }

    if (p < 1) return;
    int fp = 0, fm = 0;
    for (int i = 0; i < n; ++i) (i < p ? fp : fm) += Hz(m_pSensori, m_pDescMisure[i].nFrequenza);
    if (fp > 0) {
        // Two raw bytes become a four-byte float, hence the 2, and the math measures add their
        // share of the frequencies: 11800 raw bytes with 100 Hz physical and 50 Hz math give
        // 35400.
        const float f =
            2.0f * static_cast<float>(h.dwDimRaw) * static_cast<float>(fp + fm) / static_cast<float>(fp);
        h.dwDimFloat = std::max(h.dwDimFloat, Sat32(f));
    }
    for (int i = p; i < n; ++i)
        m_pDescMisure[i].dwNumCampioni =
            CalcolaCampioniCanaleMatematico(Hz(m_pSensori, m_pDescMisure[i].nFrequenza));
    uint64_t durata = 0, totale = 0;
    for (int i = 0; i < n; ++i) {
        const uint64_t c = m_pDescMisure[i].dwNumCampioni;
        // The test lasts as long as its longest measure: 1000 samples every 10 ms make 10000 ms.
        durata = std::max<uint64_t>(
            durata, c * static_cast<uint64_t>(Intervallo(m_pSensori, m_pDescMisure[i].nFrequenza)));
        totale += c;
    }
    h.dwDurata = Sat32(durata);
    // Four bytes for each counted sample, math ones included, is the least the float area may
    // hold, even if the estimate above came out lower.
    h.dwDimFloat = std::max(h.dwDimFloat, Sat32(4 * totale));
}

// Needs the physical sample counts in place, and a working record in m_pDatiMisura for every
// measure, since each one is filled here.
void CMvq::VerificaDescMisure() {
    const int n = m_descprova.nMisure > 0 ? m_descprova.nMisure : 0;
    if (m_pDescMisure == nullptr || n == 0) return;
    const int p = Fisiche(m_descprova);
    for (int i = p; i < n; ++i)
        m_pDescMisure[i].dwNumCampioni =
            CalcolaCampioniCanaleMatematico(Hz(m_pSensori, m_pDescMisure[i].nFrequenza));
    for (int i = 0; i < n; ++i) {
        ST_DESCMISURE& d = m_pDescMisure[i];
        char* nome = d.szNome;
        const size_t size = sizeof d.szNome;
        // The scan stops at the field size because a 20-character name has no closing zero.
        size_t len = 0;
        while (len < size && nome[len] != 0) ++len;
        size_t a = 0, b = len;
        while (a < b && nome[a] == ' ') ++a;
        while (b > a && nome[b - 1] == ' ') --b;
        // Copying through a zeroed buffer clears the bytes behind the trimmed name. A full
        // 20-character name still ends without a zero, so readers must limit the length.
        char tmp[sizeof d.szNome] = {};
        std::memcpy(tmp, nome + a, b - a);
        std::memcpy(nome, tmp, size);
        // A blank name is replaced by one built from the index, such as ch_3 for measure 3.
        if (b == a) std::snprintf(nome, size, "ch_%d", i);
        if (d.wSensore == 0) d.wCategoria = 4;
        // These sensors are put in the speed category whatever the file says; other nonzero
        // sensors keep the category they came with.
        switch (d.wSensore) {
            case 1:
            case 2:
            case 38:
            case 49:
            case 50:
            case 93:
            case 111:
            case 3001:
                d.wCategoria = 3;
                break;
            default:
                break;
        }
        ST_DATIMISURA& w = m_pDatiMisura[i];
        w.nIntervallo = Intervallo(m_pSensori, d.nFrequenza);
        w.nHertz = Hz(m_pSensori, d.nFrequenza);
        // The two working values survive only with the flag at 1, which
        // CMvqRun::MostraCanaleVelocita sets for the reference speed.
        if (d.qwMantieniValori != 1) w.qwValore1 = w.qwValore2 = 0;
        w.fLimInf = d.fMin;
        w.fLimSup = d.fMax;
    }
    // Memory kind 4 loggers keep the beacon in measure 1.
    if (m_descprova.bTipoMemoria == 4 && n >= 2) {
        ST_DESCMISURE& d = m_pDescMisure[1];
        // Codes 91 and 95 are accepted as they are. This follows the loop, so category 1 replaces
        // what was chosen there.
        if (d.wSensore != 91 && d.wSensore != 95) {
            d.wSensore = 91;
            d.wCategoria = 1;
        }
    }
}

// Lap times are settled first because the starts are sums of them; run numbers come before lap
// numbers, which are compared only within a run.
void CMvq::VerificaDatiGiro() {
    const int l = NumGiri();
    if (l <= 0) return;
    const ST_DESCPROVA& h = m_descprova;
    const int p = m_pDescMisure ? Fisiche(h) : 0;
    int fp = 0;
    for (int i = 0; i < p; ++i) fp += Hz(m_pSensori, m_pDescMisure[i].nFrequenza);
    ST_DATIGIRO* g = m_pDatiGiro;

    if (h.wVersione == 500 && h.bTipoMemoria > 3 && fp > 0) {
        for (int i = 0; i < l; ++i) {
            // A lap's count covers all physical measures together, so dividing by the sum of their
            // frequencies gives its time: 15000 samples at 1000 Hz in total are 15000 ms.
            // Differences up to 100 ms are left alone.
            const double t = static_cast<double>(g[i].dwNumCampioni) * 1000.0 / fp;
            if (std::fabs(t - static_cast<double>(g[i].dwTempoGiro)) > 100.0) g[i].dwTempoGiro = Sat32(t);
        }
    }
    if (h.bTipoMemoria > 2 && fp > 0) {
        uint64_t somma = 0;
        for (int i = 0; i < l; ++i) {
            // A lap that passes the end of the test is cut to the time left, and its sample count
            // follows. With 100000 ms of test and 80000 used, a 30000 ms lap becomes 20000, and
            // the laps after it drop to 0.
            if (somma + g[i].dwTempoGiro > h.dwDurata) {
                g[i].dwTempoGiro = static_cast<uint32_t>(h.dwDurata > somma ? h.dwDurata - somma : 0);
                g[i].dwNumCampioni = Sat32(static_cast<double>(g[i].dwTempoGiro) * fp / 1000.0);
            }
            somma += g[i].dwTempoGiro;
        }
    }
    for (int i = 0; i < l; ++i) {
        if (g[i].dwTempoGiroVero == 0 || g[i].dwTempoGiroVero == kTempoVeroNullo)
            g[i].dwTempoGiroVero = g[i].dwTempoGiro;
        if (g[i].dwTempoGiro == 0) std::memset(g[i].res114, 0, sizeof g[i].res114);
    }
    g[0].dwTinit = 0;
    // Laps are laid end to end from 0, replacing the stored starts; CMvqRun relies on this when it
    // subtracts starts to get a duration.
    for (int i = 1; i < l; ++i) g[i].dwTinit = g[i - 1].dwTinit + g[i - 1].dwTempoGiro;

    if (h.wVersione == 500 || h.wVersione == 550) {
        // By the layout in ST_DESCPROVA, 0x200010 is major 2, minor 0, build 1, and 0x137 is high
        // byte 1, low byte 55. Files that match get all laps in run 1.
        const bool uno =
            h.dwFwRelease < 0x200010 || h.bTipoMemoria == 3 ||
            ((h.bTipoMemoria == 5 || h.bTipoMemoria == 9 || h.bTipoMemoria == 10) && h.wFwVersione < 0x137);
        if (uno)
            for (int i = 0; i < l; ++i) g[i].wNumRun = 1;
    }
    // Runs never go back.
    for (int i = 1; i < l; ++i) {
        if (g[i].wNumRun >= g[i - 1].wNumRun) continue;
        const uint16_t vecchio = g[i].wNumRun;
        const uint16_t nuovo = static_cast<uint16_t>(g[i - 1].wNumRun + 1);
        // Renumbers the whole block of laps that share the old number, so they stay one run: 1, 2,
        // 1, 1 becomes 1, 2, 3, 3.
        for (int j = i; j < l && g[j].wNumRun == vecchio; ++j) g[j].wNumRun = nuovo;
    }
    // Lap numbers grow within a run.
    for (int i = 1; i < l; ++i)
        if (g[i].wNumRun == g[i - 1].wNumRun && g[i].wNumGiro <= g[i - 1].wNumGiro)
            g[i].wNumGiro = static_cast<uint16_t>(g[i - 1].wNumGiro + 1);
    // Comes last so that it works on the repaired times and numbers.
    CalcolaGiroMigliore();
}

// Returns 1 once the run records are rebuilt. It returns 0, with the old records untouched, when
// there are no laps, when run 0 is the only run, or when memory runs out.
int CMvq::VerificaRunInfo() {
    const int l = NumGiri();
    if (l <= 0) return 0;
    std::vector<uint16_t> runs;
    for (int i = 0; i < l; ++i) {
        const uint16_t r = m_pDatiGiro[i].wNumRun;
        if (i > 0 && r == m_pDatiGiro[i - 1].wNumRun) continue;
        // Keeps each run number once, in the order in which the laps first show it.
        if (std::find(runs.begin(), runs.end(), r) == runs.end()) runs.push_back(r);
    }
    if (runs.size() == 1 && runs[0] == 0) return 0;
    ST_RUNINFO* info = new (std::nothrow) ST_RUNINFO[runs.size()];
    ST_AGGRUN* agg = new (std::nothrow) ST_AGGRUN[runs.size()];
    if (info == nullptr || agg == nullptr) {
        delete[] info;
        delete[] agg;
        return 0;
    }
    std::memset(static_cast<void*>(info), 0, runs.size() * sizeof *info);
    std::memset(static_cast<void*>(agg), 0, runs.size() * sizeof *agg);
    const int vecchi = m_pRunInfo ? m_descprova2.nRun : 0;
    for (size_t k = 0; k < runs.size(); ++k) {
        info[k].wNumRun = runs[k];
        // A run that already had a record keeps it whole, with its aggregate; a new one has only
        // its number over zeroed bytes. With laps in runs 1 and 3 and old records 1 and 2, record
        // 1 is kept, 3 starts blank and 2 is dropped.
        for (int j = 0; j < vecchi; ++j)
            if (m_pRunInfo[j].wNumRun == runs[k]) {
                info[k] = m_pRunInfo[j];
                if (m_pAggRun) agg[k] = m_pAggRun[j];
                break;
            }
    }
    // The old arrays can go only after the copy above. CMvqRun objects point into them, so any
    // built earlier must not be used afterwards.
    delete[] m_pRunInfo;
    delete[] m_pAggRun;
    m_pRunInfo = info;
    m_pAggRun = agg;
    m_descprova2.nRun = static_cast<uint16_t>(runs.size());
    if (m_descprova.wVersione >= 600) m_descprova.dwLunghezzaFile = CalcolaLunghezzaFile();
    return 1;
}
