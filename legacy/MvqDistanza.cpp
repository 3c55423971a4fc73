// Reference speed of a run file and the distance curve built from it.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "Mvq.h"
#include "MvqConversioni.h"
#include "MvqRun.h"
#include "Sensori.h"
#include "_tables_sensori.h"
#include "user-units-of-measure-manager.h"

using mvq_conv::Satura;

// The frequency table is the sensor service's, also without a service.
short CMvq::IntervalloCodice(short code) const {
    // Stays the answer for a code outside the table.
    short ms = 32000;
    if (m_pSensori)
        m_pSensori->GetInterval(code, &ms);
    else if (code >= 0 && static_cast<unsigned>(code) < kNumFrequenze)
        ms = static_cast<short>(kFrequenze[code].ms);
    return ms;
}

short CMvq::HertzCodice(short code) const {
    // A rate of 0 marks an unknown code; CalcolaCampioniCanaleMatematico skips such measures.
    short hz = 0;
    if (m_pSensori)
        m_pSensori->GetHertz(code, &hz);
    else if (code >= 0 && static_cast<unsigned>(code) < kNumFrequenze)
        hz = static_cast<short>(kFrequenze[code].hz);
    return hz;
}

bool CMvq::IsFromTovra() const {
    return m_szFirmware[0] == '4' && m_szFirmware[1] == '1';
}

bool CMvq::IsCanaleVelocitaRiferimentoDaImpostareSempre(int i) const {
    return IsValidChannelIdx(i) && m_pDescMisure2 && m_pDescMisure2[i].dwFunzione == 95 &&
           m_pDescMisure2[i].dwPosizione == 0;
}

// Keeps the current reference if asked to and still fit, else picks one. A search takes place only
// when IsFromTovra holds; otherwise an unfit reference becomes -1. The curve is not rebuilt here.
bool CMvq::VerificaDistCode(bool keep) {
    const int r = m_descprova.nDistcode;
    auto speed = [this](int i) { return m_pDescMisure[i].wCategoria == 3; };
    if (m_pDescMisure == nullptr) {
        m_descprova.nDistcode = -1;
        return false;
    }
    if (!IsFromTovra()) {
        if (keep && IsValidChannelIdx(r) && speed(r)) return true;
        m_descprova.nDistcode = -1;
        return false;
    }
    if (keep && IsValidChannelIdx(r) && speed(r) && IsCanaleVelocitaRiferimentoDaImpostareSempre(r))
        return true;
    int candidate = -1, chosen = -1;
    for (int i = 0; i < GetNMisure(); ++i) {
        if (!speed(i)) continue;
        // Overwritten on each pass, so the fallback is the last measure of category 3, whereas
        // chosen takes the first that must always be set.
        candidate = i;
        if (IsCanaleVelocitaRiferimentoDaImpostareSempre(i)) {
            chosen = i;
            break;
        }
    }
    if (chosen < 0) chosen = candidate;
    m_descprova.nDistcode = static_cast<int16_t>(chosen);
    return chosen >= 0;
}

// Answers 'Y' if the current reference is usable and 'N' if no measure is. Otherwise 'd' stands
// for one substitute, 'D' for several, of which the first is taken, and 'G' for GPS_Speed, which
// beats the others.
char CMvq::ControllaVelocitaRiferimentoxSingoloMvq(bool apply) {
    const int r = m_descprova.nDistcode;
    auto usable = [this](int i) { return IsChanSpeed(i) && IsValidReferenceSpeed(i); };
    if (usable(r)) return 'Y';
    char state = 'N';
    int chosen = -1;
    for (int i = 0; i < GetNMisure() && m_pDescMisure; ++i) {
        if (i == r || !usable(i)) continue;
        if (state == 'N') {
            state = 'd';
            if (apply) chosen = i;
        } else {
            state = 'D';
        }
        // Without apply the first substitute settles the answer, so 'd' then means at least one,
        // and nothing is changed.
        if (!apply) break;
        if (NomeMisura(i) == "GPS_Speed") {
            state = 'G';
            chosen = i;
            break;
        }
    }
    if (chosen >= 0) SetDescprovaDistcode(chosen);
    return state;
}

// Changes the reference and rebuilds the curve. If the new measure yields none, the old one is put
// back and its curve rebuilt, so 1 can also mean that the old reference stayed. Choosing the
// current one again rebuilds nothing.
int CMvq::SetDescprovaDistcode(int i) {
    if (!IsValidChannelIdx(i) || m_pDescMisure == nullptr) return 0;
    if (i == m_descprova.nDistcode) return 1;
    if (m_pDescMisure[i].wCategoria != 3) return 0;
    const int16_t old = m_descprova.nDistcode;
    m_descprova.nDistcode = static_cast<int16_t>(i);
    if (CalcolaSpazio()) return 1;
    m_descprova.nDistcode = old;
    return CalcolaSpazio();
}

int CMvq::AllocSpazio(unsigned n) {
    FreeSpazio();
    // The trailing () zeroes the elements; CalcolaSpazio never writes element 0 before its final
    // fill and relies on it being 0.
    m_pSpazio = new (std::nothrow) float[n]();
    if (m_pSpazio == nullptr) return 0;
    m_nSpazio = n;
    return 1;
}

// Sums the reference speed into a curve of running distance, one element per INTERV. The old curve
// is freed first, so a failure leaves none. Rates above 9 Hz are summed sample by sample; lower
// rates go through GetPCampioneMGT on lap 0, so without laps they add nothing and the curve is
// dropped.
int CMvq::CalcolaSpazio() {
    FreeSpazio();
    const int r = m_descprova.nDistcode;
    if (!IsValidChannelIdx(r) || m_pDescMisure == nullptr) return 0;
    const uint32_t n = m_pDescMisure[r].dwNumCampioni;
    const float* v = m_ppFloat[r];
    if (n <= 1 || v == nullptr) return 0;
    const short code = m_pDescMisure[r].nFrequenza;
    const uint64_t interval = static_cast<uint16_t>(IntervalloCodice(code));
    const int rate = HertzCodice(code);
    const uint64_t m = interval * n / INTERV;
    // An unallocatable curve gives no curve.
    if (m + 2 > 0xFFFFFFFFull || !AllocSpazio(static_cast<unsigned>(m + 2))) {
        FreeSpazio();
        return 0;
    }
    const uint32_t count = m_nSpazio;
    float* c = m_pSpazio;
    IUserUnitOfMeasureManager& u = CMvq::SistemaMisura(m_pSensori);
    const float f = u.GetConvVelToMs(), g = u.GetMetriMulToDist();
    float a = 0.0f;
    uint32_t w = 1;  // next element
    if (rate > 9) {
        // Writes one element per tenth of a second: at 50 Hz every fifth sample.
        const uint32_t every = static_cast<uint32_t>(rate / 10);
        for (uint32_t j = 1; j < n; ++j) {
            float s = v[j] * f;
            // A standstill or a negative speed still adds a little, so the curve does not fall and
            // a distance can be turned back into a time.
            if (s <= 0.001f) s = 0.001f;
            a += s / static_cast<float>(rate);
            if (j % every == 0 && w < count) c[w++] = a * g;
        }
        // Straight-line extension past the data when the curve is as long
        // as the samples, from two written elements only.
        for (uint64_t k = n; k < count && w >= 2 && w < count; ++k, ++w)
            c[w] = c[w - 1] + (c[w - 1] - c[w - 2]);
    } else {
        const bool tovra = IsFromTovra();
        if (tovra && IsCanaleVelocitaRiferimentoDaImpostareSempre(r)) {
            // One sample per 1000 ms is spread over ten elements: a value of 20 adds 2 to each.
            for (uint32_t i = 0; i < n; ++i) {
                const float* p = GetPCampioneMGT(
                    r, 0, static_cast<unsigned>(std::min<uint64_t>(1000ull * i, 0xFFFFFFFFull)));
                if (p == nullptr) break;
                float x = *p;
                if (x <= 0.001f) x = 1e-6f;
                for (int k = 0; k < 10 && w < count; ++k) {
                    a += x / 10.0f;
                    c[w++] = a;
                }
            }
        } else {
            const float low = tovra ? 1e-6f : 0.001f;
            for (uint64_t i = 0; i < m; ++i) {
                const float* p = GetPCampioneMGT(
                    r, 0, static_cast<unsigned>(std::min<uint64_t>(100ull * i, 0xFFFFFFFFull)));
                if (p == nullptr) break;
                float s = *p * f;
                if (s <= 0.001f) s = low;
                a += s / 10.0f;
                if (w < count) c[w++] = a * g;
            }
        }
        // The last element written: the slow rise starts over it.
        --w;
    }
    const float total = a * g;
    // Written as a negation so that a NaN total is rejected too, along with distances under 100.
    if (!(total >= 100.0f)) {
        FreeSpazio();
        return 0;
    }
    // The unused tail climbs by 0.001 from the total (500, 500.001, 500.002) instead of dropping
    // to the zeros of the allocation, which would break the search in TrueDist2TimeCamp.
    for (uint32_t k = w; k < count; ++k) c[k] = total + static_cast<float>(k - w) * 0.001f;
    // Must follow the finished curve, since lap and run data are refreshed after it.
    if (NumGiri() > 0) AggiornaAggGiri(true);
    if (m_pRuns && NumRun() > 0) m_pRuns->CalcolaSpazio();
    return 1;
}

// Interpolates between the two elements around t. Past the end the indices stay on the last pair,
// so the result does not leave the last step.
float CMvq::Distanza(uint64_t t) const {
    if (m_nSpazio == 0 || m_pSpazio == nullptr) return 0.0f;
    if (m_nSpazio < 2) return m_pSpazio[0];
    const uint64_t t0 = t / INTERV * INTERV, k = t0 / INTERV;
    const float d0 = m_pSpazio[std::min<uint64_t>(k, m_nSpazio - 2)];
    const float d1 = m_pSpazio[std::min<uint64_t>(k + 1, m_nSpazio - 1)];
    return d0 + (d1 - d0) * static_cast<float>(t - t0) / static_cast<float>(INTERV);
}

float CMvq::TimeCamp2TrueDist(unsigned t) const {
    return Distanza(t);
}

// Inverse of TimeCamp2TrueDist by binary search for the pair c[mid - 1], c[mid] around d. It needs
// a curve that does not fall.
unsigned CMvq::TrueDist2TimeCamp(float const& d) const {
    const uint32_t count = m_nSpazio;
    if (count < 2 || m_pSpazio == nullptr) return 0;
    const float* c = m_pSpazio;
    uint32_t lo = 1, hi = count, mid = 1;
    for (;;) {
        mid = (lo + hi) / 2;
        if (c[mid - 1] <= d && d <= c[mid]) break;
        if (mid == lo || mid == hi) break;
        // A distance no comparison holds (NaN) still moves the search on.
        if (c[mid - 1] > d)
            hi = mid - 1;
        else
            lo = mid;
    }
    // Steps back to the element at or below d, the base of the interpolation.
    if (c[mid] > d) mid -= 1;
    const float d0 = c[std::min(mid, count - 2)];
    const float d1 = c[std::min(mid + 1, count - 1)];
    if (d1 == d0) return Satura<uint32_t>((static_cast<double>(mid) + 1.0) * INTERV);
    // With c[3] = 30 and c[4] = 40, a d of 35 gives 3.5 * INTERV; 0.5 rounds to the nearest ms. A
    // negative result saturates at 0.
    return Satura<uint32_t>((static_cast<float>(mid) + (d - d0) / (d1 - d0)) * INTERV + 0.5f);
}

float CMvq::TimeCamp2TrueDistGiro(unsigned t, int lap) const {
    if (lap < 0 || lap >= NumGiri() || m_pAggGiri == nullptr || m_nSpazio == 0) return 0.0f;
    const ST_AGGGIRO& g = m_pAggGiri[lap];
    // Holds t to the last ms of the lap; the test for 0 keeps the unsigned subtraction from
    // wrapping.
    if (t >= g.dwTempo) t = g.dwTempo > 0 ? g.dwTempo - 1 : 0;
    return Distanza(uint64_t(g.dwTinit) + t) - g.fSpazioInit;
}

unsigned CMvq::TrueDist2TimeCampGiro(float d, int lap) const {
    if (lap < 0 || lap >= NumGiri() || m_pAggGiri == nullptr || m_nSpazio == 0) return 0;
    const ST_AGGGIRO& g = m_pAggGiri[lap];
    // A distance at or beyond the lap's length is taken one unit before its end.
    if (d >= g.fSpazio) d = g.fSpazio - 1.0f;
    return TrueDist2TimeCamp(g.fSpazioInit + d) - g.dwTinit;
}

float CMvq::GetDistanzaInizialeInGiroConv(int lap) const {
    if (lap < 0 || lap >= NumGiri()) return 0.0f;
    return Distanza(m_pDatiGiro[lap].dwTinit);
}

float CMvq::GetDistanzaPercorsaInGiroConv(int lap) const {
    if (lap < 0 || lap >= NumGiri()) return 0.0f;
    return GetDistanzaPercorsaInGiroConv(lap, m_pDatiGiro[lap].dwTempoGiro);
}

float CMvq::GetDistanzaPercorsaInGiroConv(int lap, unsigned t) const {
    if (lap < 0 || lap >= NumGiri()) return 0.0f;
    const uint64_t s = m_pDatiGiro[lap].dwTinit;
    return Distanza(s + t) - Distanza(s);
}

// With m_fParametroSpazio set, the lap is stretched to that length: for 5000 and a measured lap of
// 4900, a point at 2450 returns 2500. Otherwise the measured distance is returned.
float CMvq::TimeCamp2StreDist(unsigned t, int lap) const {
    if (lap < 0 || lap >= NumGiri()) return 0.0f;
    const ST_DATIGIRO& g = m_pDatiGiro[lap];
    const float len = m_fParametroSpazio;
    const float ds = Distanza(g.dwTinit);
    float factor = 1.0f;
    if (len > 0.0f) factor = len / (Distanza(uint64_t(g.dwTinit) + g.dwTempoGiro) - ds);
    const float dt = Distanza(uint64_t(g.dwTinit) + t);
    return len > 0.0f ? std::min((dt - ds) * factor, len) : dt - ds;
}

// Undoes the stretch of TimeCamp2StreDist (2500 becomes 2450 again), then walks the curve from the
// lap start to the first element that reaches the target. The result counts from the lap start.
unsigned CMvq::StreDist2TimeCamp(float d, int lap) const {
    if (m_nSpazio < 2 || m_pSpazio == nullptr || lap < 0 || lap >= NumGiri()) return 0;
    const ST_DATIGIRO& g = m_pDatiGiro[lap];
    const float len = m_fParametroSpazio;
    const float ds = Distanza(g.dwTinit);
    if (len > 0.0f) d = d * (Distanza(uint64_t(g.dwTinit) + g.dwTempoGiro) - ds) / len;
    const float target = d + ds;
    uint64_t e = g.dwTinit / INTERV + 1, k = INTERV;
    while (k < g.dwTempoGiro && e + 1 < m_nSpazio && m_pSpazio[e] < target) {
        k += INTERV;
        ++e;
    }
    // k counts from the lap start rounded down to INTERV, so t0 can lie before the real start: a
    // lap starting at 2.5 * INTERV begins with t0 at 2 * INTERV. Hence the signed types.
    const int64_t t0 = int64_t(k) + int64_t(g.dwTinit / INTERV) * INTERV - INTERV, t1 = t0 + INTERV;
    const float d0 = m_pSpazio[std::min<uint64_t>(uint64_t(t0) / INTERV, m_nSpazio - 2)];
    const float d1 = m_pSpazio[std::min<uint64_t>(uint64_t(t1) / INTERV, m_nSpazio - 1)];
    if (d1 == d0) return Satura<uint32_t>(static_cast<double>(t0 - int64_t(g.dwTinit)));
    const int64_t step = Satura<int64_t>(static_cast<float>(t1 - t0) * (target - d0) / (d1 - d0) + 0.5f);
    // The offset of t0 from the lap start may be negative; a sum below 0 saturates at 0.
    return Satura<uint32_t>(static_cast<double>(step) + static_cast<double>(t0 - int64_t(g.dwTinit)));
}

// Limits d to the lap, then scales the time by dwTempoGiroVero over dwTempoGiro: with 60500 over
// 60000, 30000 becomes 30250.
float CMvq::StreDist2TimeUser(float d, int lap) const {
    if (lap < 0 || lap >= NumGiri() || m_nSpazio == 0) return 0.0f;
    if (d < 0.0f) d = 0.0f;
    if (m_fParametroSpazio > 0.0f && d > m_fParametroSpazio) d = m_fParametroSpazio;
    const ST_DATIGIRO& g = m_pDatiGiro[lap];
    if (g.dwTempoGiro == 0) return 0.0f;
    const unsigned t = StreDist2TimeCamp(d, lap);
    return static_cast<float>(g.dwTempoGiroVero) / static_cast<float>(g.dwTempoGiro) * static_cast<float>(t);
}

// Negative when d2 lies before d1.
float CMvq::StreDists2TimeUserBetween(float d1, float d2, int lap) const {
    return StreDist2TimeUser(d2, lap) - StreDist2TimeUser(d1, lap);
}
