// Boost-pressure compliance flags of a run: the maximum boost by engine
// speed, corrected for the barometric pressure, against the filtered boost.
#include <algorithm>
#include <memory>

#include "FileImpostazioni.h"
#include "MvqRun.h"
#include "PBoostLimit.h"
#include "Scaler.h"

namespace {

const char* const kRapportoFIA = "FIA_comp_output.txt";

// The length must match the 50s in RunFIR. The first tap weighs the oldest sample of the window,
// the last one the newest.
const float kTaps[50] = {0.0003723537f,   0.00071548624f, 0.0008724034f,  0.0013691748f,   0.002080577f,
                         0.0029675541f,   0.00403538f,    0.0053072697f,  0.0068086437f,   0.008558468f,
                         0.010565056f,    0.012824534f,   0.015320778f,   0.01802608f,     0.020902162f,
                         0.023901321f,    0.026967704f,   0.03003871f,    0.033046577f,    0.0359202f,
                         0.038587205f,    0.040976226f,   0.043019373f,   0.044654746f,    0.04582894f,
                         0.046499334f,    0.046636153f,   0.04622403f,    0.045263115f,    0.04376953f,
                         0.04177524f,     0.039327223f,   0.036486022f,   0.033323757f,    0.029921606f,
                         0.026366934f,    0.02275017f,    0.019161565f,   0.01568799f,     0.012409875f,
                         0.009398481f,    0.0067135333f,  0.004401378f,   0.0024936865f,   0.0010067673f,
                         -5.8513833e-05f, -0.0007162081f, -0.0009941976f, -0.00093260675f, -0.0005817915f};

// Each value is nine tenths of the previous input and one tenth of the current one: 100 then 200
// gives 110. It looks back at the input, not at its own output, so a step is fully through one
// sample later. It needs n of at least 1, which both callers check.
void PrimoStadio(const float* in, float* stage, int n) {
    stage[0] = in[0];
    for (int i = 1; i < n; ++i) stage[i] = in[i - 1] + (in[i] - in[i - 1]) * 0.1f;
}

// Moves out[d ..] to the front; the last d values repeat out[n - d].
void TogliRitardo(float* out, int n, int d) {
    const float last = out[n - d];
    // The destination starts before the source, so this overlapping forward copy is well defined
    // as long as d lies between 1 and n.
    std::copy(out + d, out + n, out);
    std::fill(out + n - d, out + n, last);
}

std::string Riga(const std::string& text) {
    return "\t" + text + "\n";
}

// The first measure, in index order, named as one of names; -1 for none.
int PrimaMisura(const CMvqRun& run, const std::vector<std::string>& names) {
    int best = -1;
    for (const std::string& n : names) {
        const uint32_t i = run.GetIdxMisuraFromName(n);
        // 0xFFFFFFFF is the mark of a name not found and has to be ruled out before the cast to
        // int.
        if (i != 0xFFFFFFFFu && (best < 0 || static_cast<int>(i) < best)) best = static_cast<int>(i);
    }
    return best;
}

// A filter parameter: its text read when it holds an acceptable value.
template <typename Ok>
void Parametro(const std::string& text, float& field, Ok ok) {
    if (text.empty()) return;
    // The start value fails every acceptance test used below, so a read that leaves v alone also
    // leaves the field at its default.
    float v = -10.0f;
    LeggiNumeroImpostazione(text, v);
    if (ok(v)) field = v;
}

// Drops the value silently when the measure index is invalid, the measure has no float buffer or k
// is past its samples. The flag loop can therefore write each of its channels without checking
// them first.
void Scrivi(CMvq& m, int measure, uint64_t k, float v) {
    if (!m.IsValidChannelIdx(measure) || m.m_ppFloat[measure] == nullptr) return;
    if (k < m.m_pDescMisure[measure].dwNumCampioni) m.m_ppFloat[measure][k] = v;
}

}  // namespace

// Interpolates linearly between the table points and holds the end values outside them. With 2000
// at 4000 rpm and 3000 at 6000 rpm, 5000 rpm gives 2500. The speeds must be in ascending order;
// surplus entries of the longer list are ignored, and an empty table gives 0.
float CPBoostLimit::GetLimit(float x) {
    const size_t n = std::min(m_rpm.size(), m_max.size());
    if (n == 0) return 0.0f;
    if (x < m_rpm[0]) return m_max[0];
    if (x >= m_rpm[n - 1]) return m_max[n - 1];
    // A match needs m_rpm[i] <= x < m_rpm[i + 1], so two equal speeds are passed over and the
    // divisor cannot be zero.
    for (size_t i = 0; i + 1 < n; ++i)
        if (m_rpm[i] <= x && x < m_rpm[i + 1])
            return m_max[i] + (m_max[i + 1] - m_max[i]) * (x - m_rpm[i]) / (m_rpm[i + 1] - m_rpm[i]);
    return 0.0f;
}

// Leaves the first stage in stage and the weighted sum in out. Series shorter than the 50 taps get
// the first stage unchanged, without any shift.
void RunFIR(float* in, float* stage, float* out, int n) {
    if (n <= 0) return;
    PrimoStadio(in, stage, n);
    if (n < 50) {
        std::copy(stage, stage + n, out);
        return;
    }
    // The first 50 outputs have no full window behind them and take the first stage instead.
    std::copy(stage, stage + 50, out);
    for (int i = 50; i < n; ++i) {
        float s = 0.0f;
        // The window is the 50 samples before i, without i itself: out[50] is built from stage[0]
        // to stage[49].
        for (int k = 0; k < 50; ++k) s += kTaps[k] * stage[i - 50 + k];
        out[i] = s;
    }
    // Shifting by 23 samples brings the output forward against the filter's delay, so the value
    // computed for index 50 ends up at 27.
    TogliRitardo(out, n, 23);
}

// The alternative to RunFIR: a trailing mean of up to 50 first-stage values. The window grows at
// the start, so index 3 averages four values, while index 60 averages 11 to 60.
void RunIIRAndAverage(float* in, float* stage, float* out, int n) {
    if (n <= 0) return;
    PrimoStadio(in, stage, n);
    const int w = std::min(n, 50);
    for (int i = 0; i < n; ++i) {
        const int from = i < w ? 0 : i - w + 1;
        float s = 0.0f;
        for (int k = from; k <= i; ++k) s += stage[k];
        out[i] = s / static_cast<float>(i - from + 1);
    }
    // A trailing mean of 50 lags by about half its window, hence the 24. Series of 24 values or
    // fewer are left unshifted, as nothing would remain to move to the front.
    if (n > 24) TogliRitardo(out, n, 24);
}

// Linear interpolation at t ms from the start of the series, not in logger time. With a period of
// 10 and values 4 and 8 at indices 2 and 3, t = 25 gives 6. Past the end both indices stop at the
// last value, so the result stays flat.
float GetValCampioneMTI_local(std::vector<float>& series, short period, unsigned const& t) {
    if (series.size() < 2 || period <= 0) return 0.0f;
    const unsigned p = static_cast<unsigned>(period);
    const size_t last = series.size() - 1;
    const unsigned t0 = p * (t / p);
    const size_t i0 = std::min<size_t>(t0 / p, last);
    // The sum is widened to 64 bits so that a t near the 32-bit limit does not wrap to index 0.
    const size_t i1 = std::min<size_t>((static_cast<uint64_t>(t0) + p) / p, last);
    return static_cast<float>(t - t0) * (series[i1] - series[i0]) / static_cast<float>(p) + series[i0];
}

// Resolves the channels, reads the parameters and the limit table, filters the boost and hands
// over to the flag loop. A racer without a section or a disabled correction returns true with a
// note in the report and no channel written; false means the settings could not be used.
bool CMvqRun::CalcolaMisuraFlagFIA(int flag, int limit, int val, int integ, int ctr30, int ctr100) {
    SParametriFlagFIA s;
    const int found =
        LeggiFileSettaggiFIA(CMvq::FileApplicazione(m_mvq.m_appDir, "FIA.txt"), NomePilota(), s);
    // Gives -1 both for a role absent from the settings and for one whose names match no measure.
    // Pboost2nd may stay at -1, the other three may not.
    const auto ruolo = [&](const char* role) {
        const auto it = s.m_mapNomiCanali.find(role);
        return it == s.m_mapNomiCanali.end() ? -1 : PrimaMisura(*this, it->second);
    };
    const int rpm = ruolo("RPM"), boost = ruolo("Pboost"), boost2 = ruolo("Pboost2nd"),
              throttle = ruolo("Throttle");
    if (found == -2) {
        AccodaRapporto(kRapportoFIA, Riga(TestoNessunaSezioneFIA(NomePilota())));
        return true;
    }
    // Everything missing is gathered into one report, so the user can complete FIA.txt in a single
    // pass.
    if (rpm < 0 || boost < 0 || throttle < 0 || s.m_strPressioneBarometrica.empty()) {
        std::string text;
        if (rpm < 0)
            text += Riga(
                "Can't find any RPM channel, please edit file FIA.txt and add a line with correct RPM "
                "channel name 'RPM=CorrectName'");
        if (boost < 0)
            text += Riga(
                "Can't find any Pboost channel, please edit file FIA.txt and add a line with correct "
                "Pboost channel name 'Pboost=CorrectName'");
        if (throttle < 0)
            text += Riga(
                "Can't find any Throttle channel, please edit file FIA.txt and add a line with correct "
                "Throttle channel name 'Throttle=CorrectName'");
        if (s.m_strPressioneBarometrica.empty())
            text += Riga(
                "Can't find any Barometric Pressure value, please edit file FIA.txt and add a line with "
                "'BarometricPressure=Value'");
        AccodaRapporto(kRapportoFIA, text);
        return false;
    }
    if (s.m_strFileMaxPboost.empty()) {
        AccodaRapporto(kRapportoFIA, Riga("MaxPboost correction is disabled. To enable it, please edit file "
                                          "FIA.txt and add a line with correct file name "
                                          "'MaxPboost=CorrectFileName.txt'"));
        return true;
    }
    float mbar = 0.0f;
    if (!s.PressioneBarometricaMbar(mbar)) {
        AccodaRapporto(kRapportoFIA, Riga(TESTO_PRESSIONE_NON_INTERPRETABILE));
        return false;
    }
    SParamFilterFIA params;
    Parametro(s.m_strCounterLow, params.fCounterLow, [](float v) { return v >= 1; });
    Parametro(s.m_strTriggerLow, params.fTriggerLow, [](float v) { return v >= 10; });
    Parametro(s.m_strTriggerHigh, params.fTriggerHigh, [](float v) { return v >= 30; });
    Parametro(s.m_strDecayApplied, params.fDecayApplied, [](float v) { return v > 0; });
    Parametro(s.m_strPboostMulToMbar, params.fBoostMultiplier, [](float v) { return v > 0; });

    std::vector<float> speeds, maxima;
    std::string path;
    switch (LeggiTabellaMaxPboost(m_mvq.m_appDir, s.m_strFileMaxPboost, speeds, maxima, path)) {
        case EsitoTabellaMaxPboost::Mancante:
            AccodaRapporto(kRapportoFIA,
                           Riga("Can't find any file for MaxPboost correction (" + path + ")") +
                               Riga("Please doublecheck the file FIA.txt has a line with "
                                    "'MaxPboost=CorrectFileName.txt',") +
                               Riga("or that the file 'CorrectFileName.txt' is truly existing."));
            return false;
        case EsitoTabellaMaxPboost::Insufficiente:
            AccodaRapporto(kRapportoFIA, Riga("Can't correctly interpret file " + path));
            return false;
        case EsitoTabellaMaxPboost::Letta:
            break;
    }

    const short p = m_mvq.GetPeriodoMs(boost);
    // Without a valid boost period n is 0, the filters return at once and the flag loop reads the
    // boost as 0.
    const uint32_t n = p > 0 ? DurataNellaProva() / static_cast<uint32_t>(p) : 0;
    std::vector<float> signal(n), stage(n), filtered(n);
    for (uint32_t i = 0; i < n; ++i) {
        // The boost is read in logger time, but index 0 of the series is the start of the run.
        const uint32_t t = m_dwInizio + i * static_cast<uint32_t>(p);
        float v = m_mvq.GetValCampioneMTI(boost, t);
        if (boost2 >= 0) v = (v + m_mvq.GetValCampioneMTI(boost2, t)) / 2;
        // The multiplier brings the boost, or the mean of the two boost channels, to the unit of
        // the limits it is compared with.
        signal[i] = v * params.fBoostMultiplier;
    }
    if (s.m_bFiltraggio)
        RunFIR(signal.data(), stage.data(), filtered.data(), static_cast<int>(n));
    else
        RunIIRAndAverage(signal.data(), stage.data(), filtered.data(), static_cast<int>(n));

    std::unique_ptr<CScaler> scaler;
    // Method 2 takes the pressure in bar, the other two in mbar: 1013 mbar is passed as 1.013.
    if (s.m_iMetodoScaling == 2)
        scaler.reset(new CScalerPercent2(mbar / 1000));
    else if (s.m_iMetodoScaling == 1)
        scaler.reset(new CScalerPercent1(mbar));
    else
        scaler.reset(new CScalerDifference(mbar));
    CPBoostLimit curve(speeds, maxima);
    if (!s.m_bOutput) {
        EffettuaCalcoloFlagFIA_no_output(flag, limit, val, integ, ctr30, ctr100, rpm, throttle, params,
                                         filtered, p, *scaler, curve);
    } else {
        std::vector<SOutputFilterFIA> outputs(3);
        const std::pair<const char*, std::vector<float>*> steps[] = {
            {"qel_PboostSignal", &signal}, {"qel_PboostPostIIR", &stage}, {"qel_PboostFiltered", &filtered}};
        for (int k = 0; k < 3; ++k) {
            outputs[k].sNome = steps[k].first;
            // The entries point at the vectors of this method, so they are valid only until it
            // returns.
            outputs[k].pLista = steps[k].second;
        }
        EffettuaCalcoloFlagFIA_si_output(flag, limit, val, integ, ctr30, ctr100, rpm, throttle, outputs,
                                         params, filtered, p, *scaler, curve);
    }
    return true;
}

// Runs the same computation with an empty output list, then adds the hint about output=1 to the
// report.
void CMvqRun::EffettuaCalcoloFlagFIA_no_output(int flag, int limit, int val, int integ, int ctr30, int ctr100,
                                               int rpm, int throttle, SParamFilterFIA const& params,
                                               std::vector<float>& filtered, short period, CScaler& scaler,
                                               CPBoostLimit& curve) {
    std::vector<SOutputFilterFIA> none;
    EffettuaCalcoloFlagFIA_si_output(flag, limit, val, integ, ctr30, ctr100, rpm, throttle, none, params,
                                     filtered, period, scaler, curve);
    AccodaRapporto(kRapportoFIA, Riga("No output requested, to see computation step values please edit file "
                                      "FIA.txt and add a line with 'output=1'"));
}

// The step series are not shown anywhere: the channels are filled as
// without them.
void CMvqRun::EffettuaCalcoloFlagFIA_si_output(int flag, int limit, int val, int integ, int ctr30, int ctr100,
                                               int rpm, int throttle, std::vector<SOutputFilterFIA>&,
                                               SParamFilterFIA const& params, std::vector<float>& filtered,
                                               short period, CScaler& scaler, CPBoostLimit& curve) {
    // The flag channel sets the pace: its period is the loop step, and its sample index is used
    // for the other channels as well.
    if (!m_mvq.IsValidChannelIdx(flag)) return;
    const int qs = m_mvq.GetPeriodoMs(flag);
    if (qs <= 0) return;
    const uint32_t q = static_cast<uint32_t>(qs);
    const float h = static_cast<float>(m_mvq.GetFrequenzaHz(flag));
    const uint32_t m = DurataNellaProva() / q;
    const uint64_t base = m_dwInizio / q;
    // State carried from sample to sample: the two crossing counts, the previous integral P, the
    // previous decaying total E and the previous flag F. All start at zero for each run.
    float c30 = 0, c100 = 0, P = 0, E = 0, F = 0;
    uint64_t L = 0;
    for (uint32_t i = 0; i < m; ++i) {
        const uint64_t k = base + i;
        const uint32_t T = m_dwInizio + i * q;
        // The filtered series counts from the start of the run and takes i * q, while the measures
        // below need the logger time T.
        const float v = GetValCampioneMTI_local(filtered, period, i * q);
        const float r = m_mvq.GetValCampioneMTI(rpm, T);
        const float th = m_mvq.GetValCampioneMTI(throttle, T);
        const float lim = scaler.PerformScaling(curve.GetLimit(r));
        Scrivi(m_mvq, limit, k, lim);
        Scrivi(m_mvq, val, k, v);
        const float d = v - lim;
        const bool under = d < 0;
        const float excess = under ? 0.0f : d;
        // Milliseconds spent without a break below 500 rpm.
        L = r < 500 ? L + q : 0;
        // Only boost above the limit adds up, in pressure times seconds: 200 over the limit for 10
        // ms adds 2.
        float I = P + static_cast<float>(q) * excess / 1000;
        // Low engine speed or low throttle closes the integral; e then usually loses all of P
        // through I - P.
        if (r < 2000 || th < 25) I = 0;
        // Under the limit with an integral still open, the total decays by fDecayApplied per
        // second, so a decay of 5 at 100 Hz takes off 0.05 a sample. Otherwise it moves by as much
        // as the integral did. The integral itself does not decay.
        float e = under && I > 0 ? E - params.fDecayApplied / h : E + (I - P);
        if (e < 0) e = 0;
        // Counts the upward crossing only: with a trigger of 10, going from 9 to 11 counts once
        // and 11 to 12 does not, until the total has dropped below 10 again.
        if (e >= params.fTriggerLow && E < params.fTriggerLow) c30 += 1;
        // Thirty seconds below 500 rpm clear the low count, even one made in this very sample; the
        // high count is kept.
        if (L > 29999) c30 = 0;
        float f;
        // One crossing of the high trigger raises the flag at once, whereas the low trigger needs
        // fCounterLow crossings.
        if (e > params.fTriggerHigh && E < params.fTriggerHigh) {
            c100 += 1;
            f = 1;
        } else {
            f = c30 >= params.fCounterLow ? 1.0f : 0.0f;
        }
        Scrivi(m_mvq, integ, k, I);
        Scrivi(m_mvq, ctr30, k, c30);
        Scrivi(m_mvq, ctr100, k, c100);
        P = I;
        E = e;
        // The flag latches: once raised it stays at 1 to the end of the run, even if the low count
        // is cleared later.
        if (F != 0) f = 1;
        Scrivi(m_mvq, flag, k, f);
        F = f;
    }
}
