// Sample access of a run file by time, lap time and distance; resampling for
// the math engine; the lap beacons moved by a distance.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Mvq.h"
#include "MvqConversioni.h"

using mvq_conv::Satura;

namespace {

// Linear interpolation of c values at interval p (ms) at time t.
float Interpola(const float* v, uint32_t c, uint64_t p, uint64_t t) {
    // t0 is the time of the sample at or before t. With p = 20 and t = 50 it is 40, so samples 2
    // and 3 are taken and the result is a + 10 * (b - a) / 20. Past the end both indices stop at c
    // - 1, so the last value is held. Needs p > 0 and c > 0, as c - 1 is unsigned;
    // GetValCampioneMTI checks both.
    const uint64_t t0 = p * (t / p);
    const float a = v[std::min<uint64_t>(t0 / p, c - 1)];
    const float b = v[std::min<uint64_t>((t0 + p) / p, c - 1)];
    return static_cast<float>(t - t0) * (b - a) / static_cast<float>(p) + a;
}

}  // namespace

s16 CMvq::GetNumMisure() const {
    return m_pDescMisure ? m_descprova.nMisure : 0;
}

s16 CMvq::GetNumGiri() const {
    return static_cast<s16>(NumGiri());
}

// Hands out the measure's own array, not a copy, so writes through it change the samples. held
// stays 0 whenever the result is null.
float* CMvq::GetValori(int i, u32& held) {
    held = 0;
    if (!IsValidChannelIdx(i) || m_pDescMisure == nullptr || m_ppFloat[i] == nullptr) return nullptr;
    held = m_pDescMisure[i].dwNumCampioni;
    return m_ppFloat[i];
}

float CMvq::GetValCampioneMTI(int const& i, uint32_t const& t) const {
    if (!IsValidChannelIdx(i) || m_pDescMisure == nullptr || m_ppFloat[i] == nullptr) return 0.0f;
    const uint32_t c = m_pDescMisure[i].dwNumCampioni;
    const int p = m_pDatiMisura[i].nIntervallo;
    // A measure with a single sample reads as 0, not as that sample.
    if (c < 2 || p <= 0) return 0.0f;
    return Interpola(m_ppFloat[i], c, static_cast<uint64_t>(p), t);
}

float CMvq::GetValCampioneMGTI(int i, int lap, uint32_t t) const {
    if (lap < 0 || lap >= NumGiri()) return 0.0f;
    const uint32_t at = m_pDatiGiro[lap].dwTinit + t;
    return GetValCampioneMTI(i, at);
}

float CMvq::GetValCampioneMDI(int const& i, float const& d) const {
    if (m_nSpazio == 0) return 0.0f;
    const uint32_t t = TrueDist2TimeCamp(d);
    return GetValCampioneMTI(i, t);
}

float CMvq::GetValCampioneMGDI(int i, int lap, float d) const {
    if (m_nSpazio == 0 || !IsValidChannelIdx(i) || lap < 0 || lap >= NumGiri()) return 0.0f;
    // StreDist2TimeCamp counts its time from the start of the lap, hence the lap variant, which
    // adds dwTinit again.
    return GetValCampioneMGTI(i, lap, StreDist2TimeCamp(d, lap));
}

// No interpolation: the division picks the sample at or before the time. A null past the last
// sample is what ends the loops over it in CalcolaSpazio.
float* CMvq::GetPCampioneMGT(int i, int lap, unsigned t) {
    if (!IsValidChannelIdx(i) || m_pDescMisure == nullptr || lap < 0 || lap >= NumGiri()) return nullptr;
    const int p = m_pDatiMisura[i].nIntervallo;
    if (p <= 0 || m_ppFloat[i] == nullptr) return nullptr;
    const uint64_t index = (uint64_t(m_pDatiGiro[lap].dwTinit) + t) / static_cast<uint64_t>(p);
    if (index >= m_pDescMisure[i].dwNumCampioni) return nullptr;
    return m_ppFloat[i] + index;
}

// start is an index into the measure's own samples, q the output interval in ms. The output is
// zeroed first, so a refused call or a tail without data reads as 0.
void CMvq::RicampionaCanale(int i, unsigned start, short q, float* out, unsigned n) {
    if (out == nullptr) return;
    std::fill(out, out + n, 0.0f);
    if (!IsValidChannelIdx(i) || m_pDescMisure == nullptr || m_ppFloat[i] == nullptr) return;
    const int p = m_pDatiMisura[i].nIntervallo;
    const uint32_t c = m_pDescMisure[i].dwNumCampioni;
    if (p <= 0 || q <= 0 || start >= c) return;
    // The values are read in place; a copy (taken after the zeros above)
    // only when the output lies over them.
    const float* v = m_ppFloat[i];
    std::vector<float> copia;
    const uintptr_t a = reinterpret_cast<uintptr_t>(v), b = reinterpret_cast<uintptr_t>(out);
    // Overlap test of two half-open byte ranges; buffers that merely touch need no copy.
    if (b < a + uintptr_t(c) * sizeof(float) && a < b + uintptr_t(n) * sizeof(float)) {
        copia.assign(v, v + c);
        v = copia.data();
    }
    // Outputs the remaining samples can cover: 100 samples at p = 10 fill 50 outputs at q = 20,
    // and the rest stay 0.
    const uint32_t m = std::min<uint32_t>(
        n, Satura<uint32_t>(static_cast<float>(c - start) * static_cast<float>(p) / static_cast<float>(q)));
    if (p == q) {
        // The count was worked out in float and may be rounded up for long measures, so it is
        // limited again to the samples left.
        std::copy(v + start, v + start + std::min<uint32_t>(m, c - start), out);
        return;
    }
    const uint64_t P = static_cast<uint64_t>(p), Q = static_cast<uint64_t>(q);
    for (uint32_t k = 0; k < m; ++k) {
        // File time in ms. With p = 20, q = 10 and start = 5, output 1 lies at 110, halfway
        // between samples 5 and 6.
        const uint64_t t = P * start + Q * k;
        // t1 - t0 is P even after the clamp, so the division below has no zero divisor. Beyond the
        // last sample a and b are equal and the value is held.
        const uint64_t t0 = std::min(P * (t / P), P * (c - 1)), t1 = t0 + P;
        const float a = v[std::min<uint64_t>(t0 / P, c - 1)];
        const float b = v[std::min<uint64_t>(t1 / P, c - 1)];
        out[k] = (b - a) * static_cast<float>(t - t0) / static_cast<float>(t1 - t0) + a;
    }
}

float CMvq::GetVelMs(int i, int lap, uint32_t t, uint32_t k) const {
    if (!IsValidChannelIdx(i) || m_pDescMisure == nullptr || lap < 0 || lap >= NumGiri()) return 0.0f;
    const int p = m_pDatiMisura[i].nIntervallo;
    if (p <= 0 || m_ppFloat[i] == nullptr) return 0.0f;
    const uint64_t P = static_cast<uint64_t>(p);
    // Lap start and t are divided apart, each dropping its remainder: 150 and 150 at P = 100 give
    // index 2, where GetPCampioneMGT, which adds first, gives 3.
    const uint64_t index = m_pDatiGiro[lap].dwTinit / P + t / P + k;
    if (index >= m_pDescMisure[i].dwNumCampioni) return 0.0f;
    return m_fConvVel * m_ppFloat[i][index];
}

// Worked out from the lap time alone, without regard to the samples really held.
uint32_t CMvq::GetNumCampioniMG(int i, int lap) const {
    if (!IsValidChannelIdx(i) || m_pDescMisure == nullptr || lap < 0 || lap >= NumGiri()) return 0;
    const int p = m_pDatiMisura[i].nIntervallo;
    return p > 0 ? m_pDatiGiro[lap].dwTempoGiro / static_cast<uint32_t>(p) : 0;
}

uint32_t CMvq::GetNumCampioniSpazioG(int lap) const {
    if (lap < 0 || lap >= NumGiri()) return 0;
    return m_pDatiGiro[lap].dwTempoGiro / INTERV;
}

// The first match wins when a number occurs twice; -1 stands for no match.
int CMvq::GetRunIndexFromNumber(uint16_t run) const {
    if (!IsTestLoaded()) return -1;
    for (int i = 0; i < NumRun(); ++i)
        if (m_pRunInfo[i].wNumRun == run) return i;
    return -1;
}

CMvq* CMvq::SetGestori(CSensori* sensors, CMvqGestMathChan* engine) {
    m_pSensori = sensors;
    m_pMathChan = engine;
    return this;
}

// Walks the reference speed from the end of the lap, forward for d > 0 and backward otherwise,
// adding up distance until |d| is covered. Returns the time walked in ms with the sign of d. A lap
// not from a marker gives 0, which SpostaBeacon leaves out of its mean.
int64_t CMvq::CalcolaTempoShift(int lap, float d) const {
    const int r = m_descprova.nDistcode;
    if (lap < 0 || lap >= NumGiri() || !IsGiroFromMarker(lap)) return 0;
    if (!IsValidChannelIdx(r) || m_pDescMisure == nullptr || m_ppFloat[r] == nullptr) return 0;
    const float* v = m_ppFloat[r];
    const int p = m_pDatiMisura[r].nIntervallo, h = m_pDatiMisura[r].nHertz;
    if (p <= 0 || h <= 0) return 0;
    const float f = m_fConvVel;
    // Only the reference measure's own samples are walked.
    const int64_t total = std::min<int64_t>(GetDurataProva() / p, m_pDescMisure[r].dwNumCampioni);
    const ST_DATIGIRO& g = m_pDatiGiro[lap];
    const int64_t e = (int64_t(g.dwTinit) + g.dwTempoGiro) / p;
    const bool forward = d > 0.0f;
    const float want = forward ? d : -d;
    float s = 0.0f;
    int64_t shift = 0;
    // Forward starts at the sample at the lap end, backward at the one before it, limited to the
    // last sample held. If the data ends first, the shift is the time walked so far.
    for (int64_t j = forward ? e : std::min(e, total) - 1; forward ? j < total : j >= 0;
         j += forward ? 1 : -1) {
        const float speed = f * v[j];
        const float step = speed / static_cast<float>(h);
        if (want <= s + step) {
            // A stop at a zero or non-finite speed keeps the shift so far.
            if (!(speed != 0.0f) || !std::isfinite(speed)) break;
            // The last sample counts only in part: with 2 still to go at speed 40 it adds 50 ms
            // instead of a whole p.
            shift += Satura<int64_t>((want - s) / speed * 1000.0f);
            break;
        }
        s += step;
        shift += p;
    }
    return forward ? shift : -shift;
}

// Moves the lap starts by one common time, the mean of the shifts of the single laps. Codes 14, 15
// and 16 return 0 and change nothing. Code 13 leaves the lap times alone but returns 1, so only
// error tells it from a move.
int CMvq::SpostaBeacon(float d, int* error) {
    int dummy = 0;
    int& err = error ? *error : dummy;
    err = 0;
    const int l = NumGiri();
    if (d == 0.0f) {
        err = 14;
        return 0;
    }
    if (l <= 1) {
        err = 15;
        return 0;
    }
    if (!IsValidChannelIdx(m_descprova.nDistcode)) {
        err = 16;
        return 0;
    }
    int64_t sum = 0, count = 0;
    for (int k = 0; k < l; ++k) {
        const int64_t s = CalcolaTempoShift(k, d);
        sum += s;
        if (s != 0) ++count;
    }
    const uint32_t dur = GetDurataProva();
    // Also keeps the division below from a zero count.
    if (count == 0 || static_cast<uint64_t>(dur) <= static_cast<uint64_t>(std::llabs(sum))) {
        err = 13;
    } else {
        // Laps without a shift do not dilute the mean: 40, 0 and 60 give 50.
        const int64_t s = sum / count;
        ST_DATIGIRO* g = m_pDatiGiro;
        if (s <= 0) {
            const uint64_t u = static_cast<uint64_t>(-s);
            auto back = [u](uint32_t t) { return u > t ? 0u : static_cast<uint32_t>(t - u); };
            // Runs from the last lap down so that each start is compared with a neighbour that has
            // not moved yet.
            for (int k = l - 1; k >= 1; --k)
                if (g[k].dwTinit != g[k - 1].dwTinit) g[k].dwTinit = back(g[k].dwTinit);
            g[0].dwTinit = back(g[0].dwTinit);
        } else {
            auto fwd = [s, dur](uint32_t t) {
                return static_cast<uint32_t>(std::min<uint64_t>(uint64_t(t) + uint64_t(s), dur));
            };
            g[0].dwTinit = 0;
            // Runs upward for the same reason: the next start must still hold its old value.
            for (int k = 1; k <= l - 2; ++k)
                if (g[k].dwTinit != g[k + 1].dwTinit) g[k].dwTinit = fwd(g[k].dwTinit);
            g[l - 1].dwTinit = fwd(g[l - 1].dwTinit);
        }
        // Starts are final here, so the times follow from them. Starts 0, 1000, 2000 with dur 3000
        // and a shift of 50 become 0, 1050, 2050, with times 1050, 1000, 950.
        for (int k = 0; k + 1 < l; ++k) g[k].dwTempoGiro = g[k + 1].dwTinit - g[k].dwTinit;
        g[l - 1].dwTempoGiro = dur - g[l - 1].dwTinit;
    }
    m_descprova.dwLunghezzaFile = CalcolaLunghezzaFile();
    m_dwModificato = 1;
    return 1;
}
