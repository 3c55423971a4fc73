// Drag run values from the engine measures: launch values, maxima, shift,
// 1:1 and car reaction; markers, predicted speed and the saved reference.
#include <algorithm>
#include <cstring>
#include <vector>

#include "MvqRun.h"
#include "PolyFit.h"
#include "strconv.h"

namespace {

// Time of sample i from the start s of its lap: sample 12 at a period of 100 in a lap starting at
// 1000 gives 200. Comparing before subtracting avoids an unsigned wrap.
int64_t TempoGiro(uint64_t q, uint64_t i, uint64_t s) {
    // Times before the lap's start count as 0.
    const uint64_t at = q * i;
    return at > s ? static_cast<int64_t>(at - s) : 0;
}

}  // namespace

// Looks through the physical channels for one of the names and returns -1 if there is none. The
// last matching channel wins, whatever the order of the names.
int CMvqRun::MisuraMotore(std::initializer_list<const char*> names) const {
    const CMvq& m = m_mvq;
    if (m.m_pDescMisure == nullptr) return -1;
    const int fisiche = std::min<int>(std::max<int>(m.m_descprova.nMisureFisiche, 0), m.GetNMisure());
    int found = -1;
    for (int i = 0; i < fisiche; ++i) {
        const char* f = m.m_pDescMisure[i].szNome;
        // A name may fill its field without a terminator.
        const std::string nome(f, strnlen(f, sizeof m.m_pDescMisure[i].szNome));
        for (const char* n : names)
            if (nome == n) found = i;
    }
    return found;
}

// Turns times within a lap into the sample range from a up to, but not including, b. With a lap
// start of 1000 and a period of 100, 2000 to 2700 gives 30 to 37. Both ends are cut to the stored
// samples, and an empty range returns false. On true the sample pointer is known to be non-null,
// so callers use it untested.
bool CMvqRun::Finestra(int measure, unsigned tFrom, unsigned tTo, int lap, uint32_t& a, uint32_t& b) const {
    const CMvq& m = m_mvq;
    a = b = 0;
    if (measure < 0 || lap < 0 || m.m_pDatiGiro == nullptr || lap >= m.m_descprova.nGiri) return false;
    const int q = m.GetPeriodoMs(measure);
    if (q <= 0 || m.GetPointerToCampioniMisura(measure) == nullptr) return false;
    const uint64_t s = m.m_pDatiGiro[lap].dwTinit, count = m.m_pDescMisure[measure].dwNumCampioni;
    a = static_cast<uint32_t>(std::min<uint64_t>((tFrom + s) / q, count));
    b = static_cast<uint32_t>(std::min<uint64_t>((tTo + s) / q, count));
    return a < b;
}

// Averages engine speed and the two temperatures over the window, each under either of its channel
// names.
void CMvqRun::CalcolaValoriLaunch(unsigned tFrom, unsigned tTo, int lap) {
    if (tTo <= tFrom) return;
    RUNINFO_DRAG& r = *GetRunDrag();
    const int rpm = MisuraMotore({"RPM"}), egt = MisuraMotore({"EGT", "TEMP1"}),
              cht = MisuraMotore({"CHT", "TEMP2"});
    const auto media = [&](int i, float current) {
        uint32_t a, b;
        // A value other than 0 is kept, so a figure already in the record isn't recalculated. A
        // missing channel has index -1, which Finestra refuses, and the field stays as it was.
        if (current != 0.0f || !Finestra(i, tFrom, tTo, lap, a, b)) return current;
        const float* v = m_mvq.GetPointerToCampioniMisura(i);
        float sum = 0.0f;
        for (uint32_t k = a; k < b; ++k) sum += v[k];
        return sum / static_cast<float>(b - a);
    };
    r.fLaunchRpm = media(rpm, r.fLaunchRpm);
    r.fLaunchEgt = media(egt, r.fLaunchEgt);
    r.fLaunchCht = media(cht, r.fLaunchCht);
}

// Same rules as the launch values, with the highest sample instead of the mean. The search starts
// from 0, so a channel with no positive sample leaves 0.
void CMvqRun::CalcolaValoriMax(unsigned tFrom, unsigned tTo, int lap) {
    if (tTo <= tFrom) return;
    RUNINFO_DRAG& r = *GetRunDrag();
    const int rpm = MisuraMotore({"RPM"}), egt = MisuraMotore({"EGT", "TEMP1"}),
              cht = MisuraMotore({"CHT", "TEMP2"});
    const auto massimo = [&](int i, float current) {
        uint32_t a, b;
        if (current != 0.0f || !Finestra(i, tFrom, tTo, lap, a, b)) return current;
        const float* v = m_mvq.GetPointerToCampioniMisura(i);
        for (uint32_t k = a; k < b; ++k)
            if (v[k] > current) current = v[k];
        return current;
    };
    r.fMaxRpm = massimo(rpm, r.fMaxRpm);
    r.fMaxEgt = massimo(egt, r.fMaxEgt);
    r.fMaxCht = massimo(cht, r.fMaxCht);
}

// Records the highest engine speed of the run's first 100 units of distance, and where it
// occurred. It reads the run curve, so CalcolaSpazio calls it once that is filled. Without force,
// a complete earlier result is kept.
void CMvqRun::CalcolaValoriShiftRpmJunior(unsigned tFrom, unsigned tTo, int lap, bool force) {
    RUNINFO_DRAG& r = *GetRunDrag();
    const int rpm = MisuraMotore({"RPM"});
    if (tTo <= tFrom || rpm < 0) return;
    if (!force && r.fShiftRpm != 0.0f && r.fDistanzaShift != 0.0f) return;
    uint32_t a, b;
    if (!Finestra(rpm, tFrom, tTo, lap, a, b)) return;
    const float* v = m_mvq.GetPointerToCampioniMisura(rpm);
    const uint64_t q = static_cast<uint64_t>(m_mvq.GetPeriodoMs(rpm)), s = m_mvq.m_pDatiGiro[lap].dwTinit;
    float best = 0.0f;
    uint32_t bestIndex = a;
    for (uint32_t i = a; i < b; ++i) {
        // Of equal peaks the first one counts.
        if (v[i] > best) {
            best = v[i];
            bestIndex = i;
        }
        // Tested after the comparison, so the first sample beyond 100 still takes part.
        if (GetValDistanzaMGTI(static_cast<unsigned>(TempoGiro(q, i, s))) > 100.0f) break;
    }
    const unsigned t = static_cast<unsigned>(TempoGiro(q, bestIndex, s));
    r.fShiftRpm = best;
    r.fDistanzaShift = GetValDistanzaMGTI(t);
    SetTimeShiftRpmTime(t, 10u * t);
}

// Finds the first moment at which the shaft turns faster than the engine, and stores the engine
// speed and distance there. Without force, a complete earlier result is kept.
void CMvqRun::CalcolaValoriRpm121Junior(unsigned tFrom, unsigned tTo, int lap, bool force) {
    RUNINFO_DRAG& r = *GetRunDrag();
    const int rpm = MisuraMotore({"RPM"}), shaft = MisuraMotore({"SHAFT"});
    if (tTo <= tFrom || rpm < 0 || shaft < 0) return;
    if (!force && r.fRpm121 != 0.0f && r.fDistanza121 != 0.0f) return;
    const CMvq& m = m_mvq;
    const int qr = m.GetPeriodoMs(rpm), qs = m.GetPeriodoMs(shaft);
    const float *vr = m.GetPointerToCampioniMisura(rpm), *vs = m.GetPointerToCampioniMisura(shaft);
    if (lap < 0 || lap >= m.m_descprova.nGiri || m.m_pDatiGiro == nullptr || qr <= 0 || qs <= 0 || !vr || !vs)
        return;
    const uint64_t s = m.m_pDatiGiro[lap].dwTinit;
    const uint64_t nr = m.m_pDescMisure[rpm].dwNumCampioni, ns = m.m_pDescMisure[shaft].dwNumCampioni;
    bool found = false;
    uint64_t t = tFrom;
    // Steps by the millisecond because the two channels may have different periods: at 1230 ms
    // from the test's start, periods of 100 and 50 give samples 12 and 24.
    for (; t < tTo; ++t) {
        const uint64_t is = (t + s) / qs, ir = (t + s) / qr;
        // The search ends as not found as soon as either channel runs out of samples.
        if (is >= ns || ir >= nr) break;
        if (vs[is] > vr[ir]) {
            found = true;
            break;
        }
    }
    // Clears the fields, so that a forced recalculation doesn't leave an older result behind.
    if (!found) {
        r.fRpm121 = 0.0f;
        r.fDistanza121 = 0.0f;
        SetTimeRpm121Time(0, 0);
        return;
    }
    const unsigned at = static_cast<unsigned>(t);
    r.fRpm121 = m.GetValCampioneMGTI(rpm, lap, at);
    r.fDistanza121 = GetValDistanzaMGTI(at);
    SetTimeRpm121Time(at, 10u * at);
}

// Measures how long before the launch offset the engine speed was at its lowest. A cubic is fitted
// to the last 500 ms before the offset, which smooths the samples and gives a minimum to the
// millisecond. A reaction already recorded is kept.
void CMvqRun::CalcolaValoriCarReactionTime(unsigned off, int lap) {
    RUNINFO_DRAG& r = *GetRunDrag();
    const int rpm = MisuraMotore({"RPM"});
    const CMvq& m = m_mvq;
    if (off == 0 || rpm < 0 || r.dwCarReaction != 0) return;
    const int qi = m.GetPeriodoMs(rpm);
    const float* v = m.GetPointerToCampioniMisura(rpm);
    if (lap < 0 || lap >= m.m_descprova.nGiri || m.m_pDatiGiro == nullptr || qi <= 0 || v == nullptr) return;
    const uint64_t q = static_cast<uint64_t>(qi), s = m.m_pDatiGiro[lap].dwTinit;
    const uint64_t count = m.m_pDescMisure[rpm].dwNumCampioni;
    // Must precede the next line, where count - 1 would wrap.
    if (count == 0) return;
    const uint64_t iEnd = std::min<uint64_t>((off + s) / q, count - 1);
    // With an offset of 500 or less the fit starts at the start of the lap.
    const uint64_t iStart = off > 500 ? (off + s - 500) / q : s / q;
    if (iStart > iEnd) return;
    const size_t n = static_cast<size_t>(iEnd - iStart + 1);
    std::vector<double> x(n), y(n), ycalc(n), resid(n), pct(n);
    for (size_t k = 0; k < n; ++k) {
        // Signed, because the first sample can lie just before the lap: a start of 1050 and a
        // period of 100 give -50.
        x[k] = static_cast<double>(int64_t(q * (iStart + k)) - int64_t(s));
        y[k] = v[iStart + k];
    }
    double c[4] = {0, 0, 0, 0};
    char err = 0;
    CPolyFit().PolyCurveFit(x.data(), y.data(), static_cast<int>(n), 3, c, ycalc.data(), resid.data(),
                            pct.data(), &err);
    // No fit: the fields keep what they held.
    if (err) return;
    const int64_t tStart = TempoGiro(q, iStart, s), tEnd = TempoGiro(q, iEnd, s);
    int64_t tMin = tStart;
    double best = 0.0;
    for (int64_t t = tStart; t <= tEnd; ++t) {
        const double d = static_cast<double>(t);
        // The coefficients are in ascending powers of the time.
        const double val = c[0] + c[1] * d + c[2] * d * d + c[3] * d * d * d;
        // The first time sets the minimum whatever its value; after that only a lower value
        // replaces it, so the earliest of equals stays.
        if (t == tStart || val < best) {
            best = val;
            tMin = t;
        }
    }
    // A minimum at the offset or later leaves no interval to measure. Otherwise an offset of 3000
    // with the minimum at 2780 gives 220.
    if (tMin >= int64_t(off)) {
        SetTimeCarReaction(0, 0);
        return;
    }
    const unsigned dt = static_cast<unsigned>(off - tMin);
    SetTimeCarReaction(dt, dt * 10u);
}

// Reads a measure at the launch and at the splits asked for; a null pointer skips a marker. The
// outputs are cleared first, so on false they hold 0. One requested split without a time refuses
// the whole call.
bool CMvqRun::GetValMarkersMR(int measure, float* zero, float* atLaunch, float* at60, float* at330,
                              float* at660, float* at1000, float* at1320) {
    const RUNINFO_DRAG& r = *GetRunDrag();
    float* out[5] = {at60, at330, at660, at1000, at1320};
    const unsigned times[5] = {r.dw0060, r.dw0330, r.dw0660, r.dw1000, r.dw1320};
    if (zero) *zero = 0.0f;
    if (atLaunch) *atLaunch = 0.0f;
    for (float* o : out)
        if (o) *o = 0.0f;
    if (m_pSpazioRun == nullptr) return false;
    for (int k = 0; k < 5; ++k)
        if (out[k] && times[k] == 0) return false;
    int L = -1;
    for (int k = 0; m_mvq.m_pDatiGiro && k < m_mvq.m_descprova.nGiri && L < 0; ++k)
        if (m_mvq.m_pDatiGiro[k].wNumRun == r.wNumRun) L = k;
    if (L < 0) return false;
    const unsigned off = r.dwOffsetLaunch;
    if (atLaunch) *atLaunch = m_mvq.GetValCampioneMGTI(measure, L, off);
    // Split times count from the launch, so an offset of 1250 and a split of 1020 read the lap at
    // 2270.
    for (int k = 0; k < 5; ++k)
        if (out[k]) *out[k] = m_mvq.GetValCampioneMGTI(measure, L, off + times[k]);
    return true;
}

// Predicted speed at t ms from the run's start, and 0 past the predicted finish or where the curve
// has no pair of points.
float CMvqRun::GetValCampioneETprediction(unsigned t) const {
    const RUNINFO_DRAG& r = *GetRunDrag();
    if (uint64_t(t) > uint64_t(r.dwETprevisto) + r.dwOffsetLaunch) return 0.0f;
    if (m_pCurvaVel == nullptr || m_nPeriodo == 0) return 0.0f;
    const uint64_t q = m_nPeriodo, s = m_dwInizio;
    // The curve covers the whole test, so the run's start is added: t = 250 in a run starting at
    // 1000 with period 100 gives k = 12, halfway to point 13.
    const uint64_t k = t / q + s / q;
    if (k + 1 >= m_nCurvaVel) return 0.0f;
    const float a = m_pCurvaVel[k], b = m_pCurvaVel[k + 1];
    return a + (b - a) * static_cast<float>(t + s - q * k) / static_cast<float>(q);
}

// Hands the finished distances and their speeds to the prediction helper for saving under the test
// and run names. The run curve must have been built; without it, or with no points, the result is
// false.
bool CMvqRun::SalvaRunPerETprediction(int distance) {
    CMvq& m = m_mvq;
    const int rif = m.m_descprova.nDistcode;
    if (m_pSpazioRun == nullptr || m_nPeriodo == 0 || !m.IsValidChannelIdx(rif)) return false;
    float* v = m.GetPointerToCampioniMisura(rif);
    if (v == nullptr) return false;
    uint64_t sum = 0;
    for (int k = m_wPrimoGiro; m.m_pDatiGiro && k <= m_wUltimoGiro && k < m.m_descprova.nGiri; ++k)
        sum += m.m_pDatiGiro[k].dwTempoGiro;
    // At most the run curve's points.
    const uint64_t held = m.m_pDescMisure[rif].dwNumCampioni;
    // The smallest of the laps' length, the curve and the samples left after the run's start, so
    // neither array is read past its end. The comparison keeps the subtraction from wrapping.
    const uint64_t n =
        std::min<uint64_t>({sum / m_nPeriodo, m_nSpazio, held > m_nPrimo ? held - m_nPrimo : 0});
    if (n == 0) return false;
    CUtilETprediction::DATIPERCALCOLOET d;
    d.pDistanze = m_pSpazioRun;
    // Moved to the run's first sample, so that speed i belongs to distance i.
    d.pVelocita = v + m_nPrimo;
    d.nCampioni = static_cast<u32>(n);
    d.nDistanzaFinale = static_cast<u32>(distance);
    d.nPeriodo = m_nPeriodo;
    d.pVelocitaPredetta = nullptr;
    const RUNINFO_DRAG& r = *GetRunDrag();
    const std::string run(r.szNome, strnlen(r.szNome, sizeof r.szNome));
    return m_et.SalvaRunPerETprediction(d, IStrConv::convert_utf8_to_stringa(GetNomeProva()),
                                        IStrConv::convert_utf8_to_stringa(run));
}
