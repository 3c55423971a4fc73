// Run distance: the run curve over the run's window, the drag split
// calibration and the launch offset.
#include <algorithm>
#include <cstring>

#include "MvqRun.h"
#include "Sensori.h"
#include "user-units-of-measure-manager.h"

namespace {

constexpr float kMphFtS = 1.466667f;  // mph to ft/s
constexpr float kKmhMs = 0.2777778f;  // km/h to m/s
// Preset before asking for an estimate; finding it unchanged means that none was made.
constexpr unsigned kNessunaStima = 0xFFFFFFFFu;

}  // namespace

// Frees the old curves first, so a refusal leaves no curve and GetValDistanzaMGTI then returns 0.
// Two points are the least that can be interpolated, and the new arrays start at zero.
bool CMvqRun::AllocaSpazio(unsigned n, float period) {
    FreeSpazio();
    if (n < 2 || period == 0.0f) return false;
    m_pSpazioRun = new float[n]();
    m_pSpazioLavoro = new float[n]();
    m_nSpazio = n;
    m_nPeriodo = static_cast<unsigned>(period);
    return true;
}

void CMvqRun::FreeSpazio() {
    delete[] m_pSpazioRun;
    delete[] m_pSpazioLavoro;
    // Null pointers and a zero count are what the readers test for, and they allow a second call.
    m_pSpazioRun = m_pSpazioLavoro = nullptr;
    m_nSpazio = 0;
}

// CalcolaSpazio sizes this by the reference samples of the whole test, so it is indexed from the
// test's start and not from the run's.
int CMvqRun::AllocCurvaVel(unsigned n) {
    FreeCurvaVel();
    m_pCurvaVel = new float[n]();
    m_nCurvaVel = n;
    return 1;
}

void CMvqRun::FreeCurvaVel() {
    delete[] m_pCurvaVel;
    m_pCurvaVel = nullptr;
    m_nCurvaVel = 0;
}

// Interpolates the run curve at t ms from the run's start. With a period of 100, t = 250 falls
// halfway between points 2 and 3; times at or past the last point return the last distance.
float CMvqRun::GetValDistanzaMGTI(unsigned t) const {
    if (m_pSpazioRun == nullptr || m_nSpazio == 0 || m_nPeriodo == 0) return 0.0f;
    const uint64_t i = t / m_nPeriodo;
    if (i + 1 >= m_nSpazio) return m_pSpazioRun[m_nSpazio - 1];
    const float a = m_pSpazioRun[i], b = m_pSpazioRun[i + 1];
    return a + (b - a) * static_cast<float>(t - i * m_nPeriodo) / static_cast<float>(m_nPeriodo);
}

// Builds the run curve from the reference channel. A normal run integrates its speeds and returns;
// a drag run corrects the speeds split by split so that the distances meet the recorded times,
// then derives the launch, maximum, shift and reaction values, and looks for the launch offset
// last.
void CMvqRun::CalcolaSpazio() {
    CMvq& m = m_mvq;
    const int r = m.m_descprova.nDistcode;
    if (!m.IsValidChannelIdx(r) || m.m_pDescMisure == nullptr || m.m_pDatiMisura == nullptr) return;
    const float* v = m.GetPointerToCampioniMisura(r);
    const int per = m.GetPeriodoMs(r);
    if (v == nullptr || per <= 0) return;
    const unsigned p = static_cast<unsigned>(per);
    const uint64_t nCamp = m.m_pDescMisure[r].dwNumCampioni;
    // The run window cut to the test.
    const uint64_t prova = m.GetDurataProva();
    const uint64_t inizio = std::min<uint64_t>(m_dwInizio, prova);
    // Summed in 64 bits, so that a late start plus a long duration can't wrap before the cut.
    const uint64_t fine = std::min<uint64_t>(uint64_t(m_dwInizio) + m_dwDurata, prova);
    const uint64_t s0 = inizio / p;
    // A window from 1000 to 6000 ms at a period of 100 gives s0 = 10 and N = 50.
    uint64_t N = fine / p - s0;
    const bool drag = m_tipo != CFileMvq::SPAZIO_NORMALE;
    // Only as far as the reference samples read exist.
    const uint64_t disponibili = nCamp > s0 ? nCamp - s0 : 0;
    // In a normal run point j reads sample j - 1, so it can have one point more than there are
    // samples. The drag fits also read the speed at the point itself.
    N = std::min<uint64_t>(N, drag ? disponibili : disponibili + 1);
    if (!AllocaSpazio(static_cast<unsigned>(std::min<uint64_t>(N, 0xFFFFFFFFu)), static_cast<float>(p)))
        return;
    // Sets the exact period again, since it went through a float on its way into AllocaSpazio.
    m_nPeriodo = p;
    m_nPrimo = static_cast<unsigned>(s0);
    float* w = m_pSpazioLavoro;
    const unsigned n = m_nSpazio;

    if (!drag) {
        IUserUnitOfMeasureManager& u = CMvq::SistemaMisura(m.m_pSensori);
        const float f = u.GetConvVelToMs(), g = u.GetMetriMulToDist();
        const float rate = m.m_pDatiMisura[r].nHertz;
        const bool tovra = m.IsFromTovra(),
                   sempre = tovra && m.IsCanaleVelocitaRiferimentoDaImpostareSempre(r);
        float a = 0.0f;
        for (unsigned j = 1; j < n; ++j) {
            float x = v[s0 + j - 1];
            if (!sempre) x *= f;
            // Zero and negative speeds become a tiny positive one, so the curve doesn't run
            // backwards.
            if (x <= 0.001f) x = tovra ? 1e-6f : 0.001f;
            // Speed divided by samples per second is the distance of one sample: 20 m/s at 10 Hz
            // adds 2 m. The conversion to the user's unit is applied to the sum.
            a += x / rate;
            w[j] = a * g;
        }
        std::memcpy(m_pSpazioRun, w, sizeof(float) * n);
        return;
    }

    int tipo = m_tipo;
    // An unknown type is handled as type 0.
    if (tipo < 0 || tipo > 4) tipo = 0;
    AllocCurvaVel(static_cast<unsigned>(nCamp));
    const float* speeds = v + s0;
    RUNINFO_DRAG& rec = *GetRunDrag();
    float factor = 1.0f;
    int L = -1;
    uint64_t S = 0;
    // Finds the run's first lap and adds up the times of all its laps; that sum limits how far the
    // curve is extended.
    for (int k = 0; m.m_pDatiGiro && k < m.m_descprova.nGiri; ++k)
        if (m.m_pDatiGiro[k].wNumRun == rec.wNumRun) {
            if (L < 0) L = k;
            S += m.m_pDatiGiro[k].dwTempoGiro;
        }
    const uint64_t nEnd = std::min<uint64_t>(S / p, n);
    const unsigned off = rec.dwOffsetLaunch;
    uint64_t i0 = off / p;
    // Integration starts at the point after the launch. An offset of 1250 at a period of 100 gives
    // i0 = 13, and points 0 to 12 stay at distance 0.
    if (i0 < nEnd) ++i0;
    i0 = std::min<uint64_t>(i0, n);
    std::fill(w, w + i0, 0.0f);
    unsigned current = static_cast<unsigned>(i0);
    // The launch values cover 1000 to 300 ms before the launch. Taking the maximum first keeps the
    // unsigned subtractions from wrapping when the launch comes earlier than that; below 300 both
    // times are 0 and nothing is averaged.
    if (L >= 0) CalcolaValoriLaunch(std::max(off, 1000u) - 1000, std::max(off, 300u) - 300, L);

    // The split times; a refused fit counts as 0 for the next one.
    unsigned t[5] = {rec.dw0060, rec.dw0330, rec.dw0660, rec.dw1000, rec.dw1320};
    // The same range that Fit requires: a point before the first one to add to, two points to
    // interpolate between, and an end within the curve.
    const auto segmento = [&](int64_t first, int64_t samples) {
        const int64_t end = first + samples;
        return samples >= 0 && first >= 1 && end >= 2 && end <= int64_t(n);
    };
    using FitOp = float (CMvqRun::*)(short, int, float*, float*, float*, unsigned, unsigned, unsigned*);
    float acc1 = 0.0f, acc2 = 0.0f;
    // Fit of split k (its time t[k]) after split prev (-1: from the launch).
    const auto adatta = [&](FitOp op, int k, int prev, int withPrediction) {
        // A split starts where the last accepted fit ended, since its distances build on that
        // fit's final point.
        const int64_t first = prev < 0 ? int64_t(i0) : int64_t(current);
        // The count puts the split time between the last two points. With offset 1250, period 100
        // and a first split of 1020 ms, 11 samples from point 13 end at points 22 and 23, which
        // are 950 and 1050 ms after the launch.
        const int64_t samples =
            prev < 0 ? int64_t(t[k] / p) + (k == 0 ? 1 : 0) : int64_t(t[k] / p) - int64_t(t[prev] / p);
        if ((prev >= 0 && t[k] < t[prev]) || !segmento(first, samples)) {
            t[k] = 0;
            return;
        }
        unsigned next = current;
        // The factor of the latest fit is kept, as it also scales the speeds after the last split.
        factor = (this->*op)(static_cast<short>(p), withPrediction, &acc1, &acc2, const_cast<float*>(speeds),
                             static_cast<unsigned>(samples), static_cast<unsigned>(first), &next);
        current = next;
    };
    // Both times must be present and different. In the chain of types 0 to 2 a split set to 0
    // therefore stops the later ones too, and the curve goes on with the factor reached so far.
    const auto diversi = [&](int a, int b) { return t[a] != 0 && t[b] != 0 && t[a] != t[b]; };
    // Types 0 to 2 share the chain of splits and differ in the one that asks for a prediction: 660
    // for type 0, 1320 for type 1, 330 for type 2. Type 3 goes from 60 to 500, and type 4 has a
    // single split of 150 m.
    if (tipo <= 2) {
        if (t[0]) adatta(&CMvqRun::CalcolaSpazioFinoA0060, 0, -1, 0);
        if (diversi(1, 0)) adatta(&CMvqRun::CalcolaSpazioFinoA0330, 1, 0, tipo == 2);
        if (diversi(2, 1)) adatta(&CMvqRun::CalcolaSpazioFinoA0660, 2, 1, tipo == 0);
        if (diversi(3, 2)) adatta(&CMvqRun::CalcolaSpazioFinoA1000, 3, 2, 0);
        if (diversi(4, 3)) adatta(&CMvqRun::CalcolaSpazioFinoA1320, 4, 3, tipo == 1);
    } else if (tipo == 3) {
        if (t[0]) adatta(&CMvqRun::CalcolaSpazioFinoA0060, 0, -1, 0);
        if (diversi(2, 0)) adatta(&CMvqRun::CalcolaSpazioFinoA0500, 2, 0, 1);
    } else if (t[2]) {
        adatta(&CMvqRun::CalcolaSpazioFinoA0150M, 2, -1, 0);
    }
    const float K = tipo == 4 ? kKmhMs : kMphFtS;
    // Extends the curve to the end of the laps with the last factor. The index starts at 1 at
    // least because each point adds to the one before.
    for (uint64_t i = std::max<uint64_t>(current, 1); i < nEnd; ++i)
        w[i] = w[i - 1] + static_cast<float>(p) * (K * speeds[i - 1] * factor) / 1000.0f;
    // Must come before the value calculations, because GetValDistanzaMGTI reads this array and not
    // the working one.
    std::memcpy(m_pSpazioRun, w, sizeof(float) * n);

    if (L >= 0) {
        // The closing time of the run by type; for types 3 and 4 it is held in dw0660.
        const unsigned T = tipo == 1 ? rec.dw1320 : tipo == 2 ? rec.dw0330 : rec.dw0660;
        const unsigned fineValori = off + T;
        CalcolaValoriMax(off, fineValori, L);
        if (tipo == 0 || tipo == 2) {
            CalcolaValoriShiftRpmJunior(off, fineValori, L, true);
            CalcolaValoriRpm121Junior(off, fineValori, L, true);
        }
        CalcolaValoriCarReactionTime(off, L);
    }
    // These loggers take the launch from a chosen channel passing a threshold. The distances above
    // already rest on the offset held on entry.
    switch (m.m_loggerinfo.dwCodiceLogger) {
        case 18:
        case 59:
        case 60:
        case 70:
        case 317:
        case 318:
            CalcolaOffsetStartRun(r, 40.0f);
            break;
        case 48:
        case 56:
            CalcolaOffsetStartRun(2, 4000.0f);
            break;
        default:
            break;
    }
    // Acts only if the offset is still 0, so it serves as the fallback for the search above.
    CalcolaOffsetStartRun();
}

// Repeats the integration of one split with a changing speed factor until the distance at time T
// after the launch lies between D and D + 0.01. The point before first must already be final. A
// range that doesn't fit returns factor 1 with next set to first.
float CMvqRun::Fit(unsigned D, float divisor, unsigned T, float K, int withPrediction, const float* speeds,
                   unsigned samples, unsigned first, unsigned* next, unsigned etBase) {
    float factor = 1.0f;
    const uint64_t end = uint64_t(first) + samples;
    if (next) *next = first;
    if (m_pSpazioLavoro == nullptr || speeds == nullptr || first < 1 || end < 2 || end > m_nSpazio)
        return factor;
    RUNINFO_DRAG& rec = *GetRunDrag();
    float* w = m_pSpazioLavoro;
    const float p = static_cast<float>(m_nPeriodo);
    if (withPrediction) {
        rec.fVelMaxSegmento = speeds[first];
        rec.dwMostraETprediction = 0;
    }
    const int64_t off = rec.dwOffsetLaunch;
    // Times of the last two points counted from the launch; signed, as a point can lie before it.
    const int64_t ta = int64_t(end - 2) * m_nPeriodo - off, tb = int64_t(end - 1) * m_nPeriodo - off;
    for (int count = 0;; ++count) {
        for (uint64_t i = first; i < end; ++i) {
            // Each pass starts again from the untouched point before first, so corrections don't
            // pile up. At factor 1, 100 mph over 100 ms adds about 14.67 ft.
            w[i] = w[i - 1] + p * (K * speeds[i - 1] * factor) / 1000.0f;
            if (withPrediction && speeds[i] > rec.fVelMaxSegmento) rec.fVelMaxSegmento = speeds[i];
        }
        const float dT = w[end - 2] + (w[end - 1] - w[end - 2]) * static_cast<float>(int64_t(T) - ta) /
                                          static_cast<float>(tb - ta);
        const float e = dT - static_cast<float>(D);
        // Only a slight overshoot is accepted, so a converged curve has reached the split at its
        // time.
        if (e >= 0.0f && e <= 0.01f) break;
        // Aims at the middle of the accepted band. For D = 60 and divisor 600, a distance of 66
        // lowers the factor from 1 to about 0.99.
        factor = factor - (dT - (static_cast<float>(D) + 0.005f)) / divisor;
        // Ends the loop after 202 passes if the distance doesn't settle; the curve then holds the
        // last pass.
        if (count > 200) break;
    }
    if (next) *next = static_cast<unsigned>(end);
    if (withPrediction) {
        CUtilETprediction::DATIPERCALCOLOET d;
        d.pDistanze = w;
        d.pVelocita = const_cast<float*>(speeds);
        d.nCampioni = static_cast<u32>(end);
        d.nDistanzaFinale = D;
        d.nPeriodo = m_nPeriodo;
        // The curve of predicted speeds is indexed over the whole test, so it is moved to the
        // run's first sample and passed only if it covers the split to its end.
        d.pVelocitaPredetta =
            m_pCurvaVel && uint64_t(m_nPrimo) + end <= m_nCurvaVel ? m_pCurvaVel + m_nPrimo : nullptr;
        unsigned et = kNessunaStima;
        m_et.CalcolaETprediction(d, &et);
        if (et != kNessunaStima) {
            // The base puts the estimate on the same clock as T. An estimate of 4000 with base
            // 1000 gives 5000, which is flagged for display against a T of 5200 but not against
            // 4900.
            rec.dwETprevisto = et + etBase;
            if (rec.dwETprevisto < T) rec.dwMostraETprediction = 1;
        }
    }
    return factor;
}

// The split methods share one signature so that CalcolaSpazio can call them through a member
// pointer; the unnamed parameters are ignored. Each hands Fit its distance, step divisor, recorded
// time and unit factor.
float CMvqRun::CalcolaSpazioFinoA0060(short, int, float*, float*, float* speeds, unsigned samples,
                                      unsigned first, unsigned* next) {
    return Fit(60, 600.0f, GetRunDrag()->dw0060, kMphFtS, 0, speeds, samples, first, next, 0);
}
// The 60 ft time is added to a prediction before it is compared with dw0330.
float CMvqRun::CalcolaSpazioFinoA0330(short, int withPrediction, float*, float*, float* speeds,
                                      unsigned samples, unsigned first, unsigned* next) {
    return Fit(330, 2700.0f, GetRunDrag()->dw0330, kMphFtS, withPrediction, speeds, samples, first, next,
               GetRunDrag()->dw0060);
}
float CMvqRun::CalcolaSpazioFinoA0660(short, int withPrediction, float*, float*, float* speeds,
                                      unsigned samples, unsigned first, unsigned* next) {
    return Fit(660, 3300.0f, GetRunDrag()->dw0660, kMphFtS, withPrediction, speeds, samples, first, next,
               GetRunDrag()->dw0060);
}
float CMvqRun::CalcolaSpazioFinoA1000(short, int, float*, float*, float* speeds, unsigned samples,
                                      unsigned first, unsigned* next) {
    return Fit(1000, 3400.0f, GetRunDrag()->dw1000, kMphFtS, 0, speeds, samples, first, next, 0);
}
// A prediction here is added to the 660 ft time.
float CMvqRun::CalcolaSpazioFinoA1320(short, int withPrediction, float*, float*, float* speeds,
                                      unsigned samples, unsigned first, unsigned* next) {
    return Fit(1320, 3200.0f, GetRunDrag()->dw1320, kMphFtS, withPrediction, speeds, samples, first, next,
               GetRunDrag()->dw0660);
}
// Type 3 keeps its 500 ft time in dw0660, so that field is the time to meet.
float CMvqRun::CalcolaSpazioFinoA0500(short, int withPrediction, float*, float*, float* speeds,
                                      unsigned samples, unsigned first, unsigned* next) {
    return Fit(500, 4400.0f, GetRunDrag()->dw0660, kMphFtS, withPrediction, speeds, samples, first, next,
               GetRunDrag()->dw0060);
}
// Works in metres: speeds are taken as km/h, and the time of the 150 m comes from dw0660.
float CMvqRun::CalcolaSpazioFinoA0150M(short, int, float*, float*, float* speeds, unsigned samples,
                                       unsigned first, unsigned* next) {
    return Fit(150, 1500.0f, GetRunDrag()->dw0660, kKmhMs, 0, speeds, samples, first, next, 0);
}

// Searches the speed factor for a split given by target and time, in the user's units instead of
// feet or metres. Bad arguments or too short a range return factor 1.
float CMvqRun::CalcolaSpazioFinoA(short period, float* speeds, float target, float previous,
                                  unsigned splitTime, unsigned startTime, unsigned* next) {
    float factor = 1.0f;
    if (period <= 0 || speeds == nullptr || m_pSpazioLavoro == nullptr || m_pSpazioRun == nullptr)
        return factor;
    const unsigned q = static_cast<unsigned>(period);
    // The start is at least 1 because the integration reads the point before it; the closing
    // interpolation needs two points.
    const uint64_t a = std::max<uint64_t>(startTime / q, 1), b = splitTime / q;
    if (next) *next = static_cast<unsigned>(a);
    if (b < a + 2 || b > m_nSpazio) return factor;
    const float u =
        static_cast<float>(q) / (1000.0f * CMvq::SistemaMisura(m_mvq.m_pSensori).ConvUniDistAlSecToUniVel());
    float* w = m_pSpazioLavoro;
    float* run = m_pSpazioRun;
    for (int count = 0;; ++count) {
        for (uint64_t i = a; i < b; ++i) {
            w[i] = w[i - 1] + speeds[i - 1] * u;
            run[i] = w[i - 1] + speeds[i - 1] * factor * u;
        }
        const double ta = double(b - 2) * q, tb = double(b - 1) * q;
        const float dT =
            run[b - 2] + (run[b - 1] - run[b - 2]) * static_cast<float>((splitTime - ta) / (tb - ta));
        const float e = dT - target;
        if (e >= 0.0f && e <= 0.01f) break;
        // The step scales with the length of the split: a target of 60 after 0 divides by 600, as
        // in the 60 ft fit.
        factor = factor - e / ((target - previous) * 10.0f);
        if (count > 200) break;
    }
    if (next) *next = static_cast<unsigned>(b);
    return factor;
}

// Takes as launch the sample before the signal last left zero on its way past the threshold. At a
// period of 100 and a threshold of 40, the samples 0, 0, 5, 0, 3, 20, 45 give 300: the 5 is
// dropped at the next zero.
void CMvqRun::CalcolaOffsetStartRun(int measure, float threshold) {
    CMvq& m = m_mvq;
    if (!m.IsValidChannelIdx(measure) || m.m_pDatiMisura == nullptr) return;
    const int q = m.GetPeriodoMs(measure);
    if (q <= 0) return;
    const uint64_t dur = std::min<uint64_t>(m_dwDurata, m.GetDurataProva());
    const uint64_t n = dur / static_cast<unsigned>(q);
    uint32_t offset = 0;
    bool armed = false, passed = false;
    for (uint64_t i = 1; i < n; ++i) {
        const float* x = m.GetPCampioneMGT(measure, m_wPrimoGiro, static_cast<unsigned>(i * q));
        if (x == nullptr) break;
        const float v = *x;
        if (v > 0.0f && !armed) {
            offset = static_cast<uint32_t>((i - 1) * q);
            armed = true;
        }
        // A return to zero was a false start, so the search is armed again.
        if (v == 0.0f) {
            offset = static_cast<uint32_t>((i - 1) * q);
            armed = false;
        }
        if (v > threshold) {
            passed = true;
            break;
        }
    }
    // Without a passage the offset becomes 0, which lets the other overload try.
    GetRunDrag()->dwOffsetLaunch = passed ? offset : 0;
}

// Keeps an offset already found. Otherwise it takes one period before the first positive reference
// speed, with no threshold to confirm it.
void CMvqRun::CalcolaOffsetStartRun() {
    RUNINFO_DRAG& rec = *GetRunDrag();
    if (rec.dwOffsetLaunch != 0) return;
    CMvq& m = m_mvq;
    const int r = m.m_descprova.nDistcode;
    if (!m.IsValidChannelIdx(r) || m.m_pDatiMisura == nullptr) return;
    const int q = m.GetPeriodoMs(r);
    if (q <= 0) return;
    const uint64_t n = std::min<uint64_t>(m_dwDurata, m.GetDurataProva()) / static_cast<unsigned>(q);
    for (uint64_t i = 1; i < n; ++i) {
        const float* x = m.GetPCampioneMGT(r, m_wPrimoGiro, static_cast<unsigned>(i * q));
        if (x == nullptr) break;
        if (*x > 0.0f) {
            rec.dwOffsetLaunch = static_cast<uint32_t>((i - 1) * q);
            return;
        }
    }
    rec.dwOffsetLaunch = 0;
}
