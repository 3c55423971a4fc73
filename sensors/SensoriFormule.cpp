// Conversion of raw samples by the formula of a sensor code.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Sensori.h"
#include "_sensori_campioni.h"
#include "_tables_sensori.h"

using sensori::Segnato;
using sensori::SenzaSegno;
using sensori::Valido;

namespace {

// Marker in p2 of a measure whose rpm or speed scale is rescaled.
constexpr float kRiscalato = -666.0f;

constexpr float k5V = 0.0012207031f;   // 5 V over 4096 counts
constexpr float k50mV = 0.012207031f;  // 50 mV over 4096 counts
constexpr float k500mV = 0.12207031f;  // 500 mV over 4096 counts
constexpr float kCurva = 0.049f;       // added to every curve result
constexpr int kMaxPuntiCurva = 32;
constexpr int kGearVuoto = 9000;     // empty gear slot
constexpr int kGearLontano = 10000;  // no gear nearer

// out = f(x) * K + O for valid samples, 0 for invalid ones.
template <typename F>
void PerCampioneValido(const short* raw, float* out, unsigned n, float K, float O, F f) {
    for (unsigned i = 0; i < n; ++i) out[i] = Valido(raw[i]) ? f(raw[i]) * K + O : 0.0f;
}

// Every output is O.
void TuttiOffset(float* out, unsigned n, float O) {
    // Validity is not checked here: callers come here when their parameters give no usable slope,
    // and then invalid samples get O too.
    for (unsigned i = 0; i < n; ++i) out[i] = O;
}

// Ten gear values: the 20 bytes of the five parameters as little-endian 16-bit words.
void LeggiMarce(const float* params, int (&g)[10]) {
    // The gears share storage with the five floats; memcpy takes the bytes without reading them as
    // float. Bytes 0x28 0x23 give 0x2328, which is 9000, an empty slot.
    unsigned char b[20];
    std::memcpy(b, params, sizeof(b));
    for (int j = 0; j < 10; ++j) g[j] = b[2 * j] | (b[2 * j + 1] << 8);
}

// Distance of x to a gear value, held and compared as a signed 16-bit number.
int DistanzaMarcia(int g, int x) {
    return static_cast<s16>(static_cast<u16>(std::abs(g - x)));
}

// Nearest of the first count gears to x; -1 when none is nearer than 10000.
int MarciaVicina(const int (&g)[10], int count, int x, int& best) {
    best = kGearLontano;
    int idx = -1;
    for (int j = 0; j < count; ++j) {
        const int d = DistanzaMarcia(g[j], x);
        if (d < best) {
            best = d;
            idx = j;
        }
    }
    return idx;
}

// Polynomial in V from the constant upwards, the highest term added last.
float PolinomioV(float V, float c0, float c1, float c2, float c3, float c4) {
    const float V2 = V * V;
    const float V3 = V2 * V;
    const float V4 = V3 * V;
    // Float sums depend on their grouping, so regrouping these terms can change the last digits of
    // a result.
    return (((c1 * V + c0) + c2 * V2) + c3 * V3) + c4 * V4;
}

}  // namespace

void CSensori::ConvertiMisura(short code, const short* raw, float* out, const float* params, unsigned n,
                              unsigned char* notFound, float K, float O, int inverse) {
    *notFound = 0;
    switch (code) {
        case 0:
            FRpm(raw, out, params, n, K, O);
            break;
        case 1:
        case 93:
            Fvelkm(raw, out, params, n, K, O);
            break;
        case 5:
            FTemFeKo(raw, out, n, K, O);
            break;
        case 7:
        case 500:
            FPotlin(raw, out, params, n, K, O);
            break;
        case 8:
            FPotlinC(raw, out, params, n, K, O);
            break;
        case 10:
        case 78:
        case 198:
            FAccT(raw, out, params, n, K, O);
            break;
        case 11:
        case 79:
            FAccV(raw, out, params, n, K, O);
            break;
        case 12:
            Flambda(raw, out, n, K, O);
            break;
        case 17:
        case 72:
            F05V(raw, out, params, n, K, O);
            break;
        case 18:
        case 73:
            F050MV(raw, out, params, n, K, O);
            break;
        case 19:
        case 20:
        case 70:
            FOldSensor(raw, out, params, n, K, O);
            break;
        case 30:
            FPotlinmm(raw, out, params, n, K, O);
            break;
        case 38:
            FPitot(raw, out, params, n, K, O);
            break;
        case 42:
            FGyro(raw, out, params, n, K, O);
            break;
        case 45:
            FGiuntoF(raw, out, n, K, O);
            break;
        case 46:
        case 74:
            F0500MV(raw, out, params, n, K, O);
            break;
        case 52:
            FVDOP5(raw, out, n, K, O);
            break;
        case 53:
            FVDOP10(raw, out, n, K, O);
            break;
        case 55:
            FTOlioRen(raw, out, n, K, O);
            break;
        case 58:
            FNGKLambda(raw, out, n, K, O);
            break;
        case 59:
            FVDOT120(raw, out, n, K, O);
            break;
        case 60:
            FVDOT150(raw, out, n, K, O);
            break;
        case 61:
            FVDOT200(raw, out, n, K, O);
            break;
        case 67:
            FDetonazione(raw, out, n, K, O);
            break;
        case 68:
            FBatteria(raw, out, n, K, O);
            break;
        case 75:
            FGiuntoFBelvoPro(raw, out, n, K, O);
            break;
        case 76:
            FBatteriaBelvoPro(raw, out, n, K, O);
            break;
        case 77:
            FRegimeRotazione(raw, out, params, n, K, O);
            break;
        case 81:
            FTH2OClio(raw, out, n, K, O);
            break;
        case 82:
            FTH2OF2000DPS(raw, out, n, K, O);
            break;
        case 83:
            FTAirF2000(raw, out, n, K, O);
            break;
        case 84:
            FPOilRenault(raw, out, n, K, O);
            break;
        case 85:
            FTH2OSuzukiSS(raw, out, n, K, O);
            break;
        case 86:
        case 98:
        case 405:
        case 413:
        case 414:
        case 1000:
            FQuartica(raw, out, params, n, K, O);
            break;
        case 87:
            FPAirRenault(raw, out, n, K, O);
            break;
        case 88:
            FTH2OF2000QEL(raw, out, n, K, O);
            break;
        case 89:
            FVDOP2(raw, out, n, K, O);
            break;
        case 90:
            FGearSens(raw, out, params, n, K, O);
            break;
        case 91:
            FTEMPTQ(raw, out, n, K, O);
            break;
        case 92:
        case 95:
        case 96:
            FTEMPTQ10(raw, out, n, K, O);
            break;
        case 94:
            FPresAirbox(raw, out, n, K, O);
            break;
        case 97:
            FPresAirbox2(raw, out, n, K, O);
            break;
        case 99:
        case 104:
            FGearSensCalc(raw, out, params, n, K, O);
            break;
        case 998:
            FDatiTalQuali(raw, out, n, K, O);
            break;
        case 999:
            FDatiImportati(raw, out, params, n, K, O);
            break;
        // Same plain scaling as an unknown code, but notFound stays 0.
        case -1:
            Fcnull(raw, out, n, K, O, 0);
            break;
        // The two codes that honour the caller's inverse flag; elsewhere it is ignored.
        case 337:
        case 338:
            Fcnull(raw, out, n, K, O, inverse);
            break;
        default:
            *notFound = 1;
            // An unknown code still fills out, with the unsigned count times K plus O, so the
            // caller has values even when notFound is 1.
            Fcnull(raw, out, n, K, O, 0);
            break;
    }
}

// ---------------------------------------------------------------------------
// Linear and scaled formulas

void CSensori::FRpm(const short* raw, float* out, const float* params, unsigned n, float K, float O) {
    const float p0 = params[0], p2 = params[2], p3 = params[3];
    // p3 later indexes kFattoriImpulsi, so outside 0 to 6 the marker in p2 is disregarded and K
    // stays unscaled.
    const float s = p3 >= 0.0f && p3 <= 6.0f ? p2 : 0.0f;
    float Ks = K;
    // The cast cuts toward zero, so p0 from just above -1 to just below 7 lands on rows 0 to 6.
    // With factors 2 for p0 and 4 for p3, Ks is K / 2.
    if (s == kRiscalato && p0 > -1.0f && p0 < 7.0f)
        Ks = kFattoriImpulsi[static_cast<int>(p0)] * K / kFattoriImpulsi[static_cast<int>(p3)];
    for (unsigned i = 0; i < n; ++i) out[i] = Valido(raw[i]) ? SenzaSegno(raw[i]) * Ks + O : 0.0f;
}

void CSensori::FRegimeRotazione(const short* raw, float* out, const float* params, unsigned n, float K,
                                float O) {
    const float p1 = params[1], p2 = params[2], p4 = params[4];
    float Ks = K;
    // A zero p4 gives a scale of 0 instead of a division by zero, so valid samples then become O.
    if (p2 == kRiscalato) Ks = p4 == 0.0f ? 0.0f : p1 * K / p4;
    for (unsigned i = 0; i < n; ++i) out[i] = Valido(raw[i]) ? Segnato(raw[i]) * Ks + O : 0.0f;
}

void CSensori::Fvelkm(const short* raw, float* out, const float* params, unsigned n, float K, float O) {
    const float p0 = params[0], p1 = params[1], p2 = params[2], p3 = params[3], p4 = params[4];
    const float s = p4 > 0.0f && p3 > 0.0f ? p2 : 0.0f;
    float Ks = K;
    if (s == kRiscalato) {
        const float r = (p1 / p4) * (p3 / p0) * K;
        // p0 is not checked beforehand, so a zero there makes r infinite or not a number; the test
        // then keeps plain K.
        if (std::isfinite(r)) Ks = r;
    }
    // The count is in tenths: 1234 stands for 123.4.
    for (unsigned i = 0; i < n; ++i) out[i] = Valido(raw[i]) ? (SenzaSegno(raw[i]) / 10.0f) * Ks + O : 0.0f;
}

void CSensori::FDetonazione(const short* raw, float* out, unsigned n, float K, float O) {
    PerCampioneValido(raw, out, n, K, O, [](short w) { return SenzaSegno(w); });
}

void CSensori::FTEMPTQ(const short* raw, float* out, unsigned n, float K, float O) {
    PerCampioneValido(raw, out, n, K, O, [](short w) { return Segnato(w); });
}

void CSensori::FTEMPTQ10(const short* raw, float* out, unsigned n, float K, float O) {
    for (unsigned i = 0; i < n; ++i) out[i] = Valido(raw[i]) ? Segnato(raw[i]) * K / 10.0f + O : 0.0f;
}

void CSensori::FAccT(const short* raw, float* out, const float* params, unsigned n, float K, float O) {
    const float p0 = params[0];
    // p0 is the count that maps to zero, and 437 counts make one unit: with p0 = 2048, raw 2485
    // gives 1 before K and O.
    for (unsigned i = 0; i < n; ++i) out[i] = Valido(raw[i]) ? (Segnato(raw[i]) - p0) * K / 437.0f + O : 0.0f;
}

void CSensori::FAccV(const short* raw, float* out, const float* params, unsigned n, float K, float O) {
    const float p0 = params[0];
    for (unsigned i = 0; i < n; ++i)
        out[i] = Valido(raw[i]) ? (Segnato(raw[i]) - p0) * K / -437.0f + O : 0.0f;
}

void CSensori::FGyro(const short* raw, float* out, const float* params, unsigned n, float K, float O) {
    const float p0 = params[0];
    // Worked out once per call: k5V / 0.028082998 is about 0.0435, so 100 counts above p0 give
    // about 4.35 before K.
    const float scale = (K * k5V) / 0.028082998f;
    for (unsigned i = 0; i < n; ++i) out[i] = Valido(raw[i]) ? (Segnato(raw[i]) - p0) * scale + O : 0.0f;
}

void CSensori::FBatteria(const short* raw, float* out, unsigned n, float K, float O) {
    // Full scale is 22.5 at 4096 counts, so raw 2048 gives 11.25 before K and O.
    const float scale = (K * 22.5f) / 4096.0f;
    for (unsigned i = 0; i < n; ++i) out[i] = Valido(raw[i]) ? Segnato(raw[i]) * scale + O : 0.0f;
}

void CSensori::FBatteriaBelvoPro(const short* raw, float* out, unsigned n, float K, float O) {
    for (unsigned i = 0; i < n; ++i)
        out[i] = Valido(raw[i]) ? Segnato(raw[i]) / 4096.0f * 12.25f * K + O : 0.0f;
}

void CSensori::FGiuntoF(const short* raw, float* out, unsigned n, float K, float O) {
    // Eight counts per unit, with 2173 at -10: raw 2453 gives 280 / 8 - 10 = 25.
    PerCampioneValido(raw, out, n, K, O, [](short w) { return (Segnato(w) - 2173.0f) / 8.0f - 10.0f; });
}

void CSensori::FGiuntoFBelvoPro(const short* raw, float* out, unsigned n, float K, float O) {
    // The line falls: 1040 is 25 and lower counts read higher, so raw 548 gives about 125.1.
    PerCampioneValido(raw, out, n, K, O, [](short w) { return (1040.0f - Segnato(w)) / 4.9152f + 25.0f; });
}

void CSensori::FOldSensor(const short* raw, float* out, const float* params, unsigned n, float K, float O) {
    const float p0 = params[0];
    // No validity test: a count that other formulas turn into 0 is scaled here like the rest.
    for (unsigned i = 0; i < n; ++i) out[i] = Segnato(raw[i]) * p0 * K + O;
}

void CSensori::FDatiTalQuali(const short* raw, float* out, unsigned n, float K, float O) {
    for (unsigned i = 0; i < n; ++i) out[i] = SenzaSegno(raw[i]) * K + O;
}

void CSensori::FDatiImportati(const short* raw, float* out, const float* params, unsigned n, float K,
                              float O) {
    const float p0 = params[0], p1 = params[1];
    // Spreads the full 16-bit range from p0 to p1, so no count is set aside as invalid: with p0 =
    // 10 and p1 = 30, raw 0 gives 10 and raw 65535 gives 30.
    const float step = (p1 - p0) / 65535.0f;
    for (unsigned i = 0; i < n; ++i) out[i] = (SenzaSegno(raw[i]) * step + p0) * K + O;
}

void CSensori::Fcnull(const short* raw, float* out, unsigned n, float K, float O, int inverse) {
    if (inverse == 0) {
        for (unsigned i = 0; i < n; ++i) out[i] = SenzaSegno(raw[i]) * K + O;
        return;
    }
    // With K at 0 the method returns before writing, so out keeps its earlier contents.
    if (K == 0.0f) return;
    // Signed here, unsigned in the direct branch. Raw 4 with K = 0.5 and O = 0 gives 1 / 2 = 0.5.
    for (unsigned i = 0; i < n; ++i) out[i] = 1.0f / (Segnato(raw[i]) * K + O);
}

// ---------------------------------------------------------------------------
// Potentiometer and two-point formulas

void CSensori::FPotlin(const short* raw, float* out, const float* params, unsigned n, float K, float O) {
    const float p0 = params[0], p1 = params[1], p2 = params[2];
    // d is the count span per unit of p1: with p0 = 1000, p2 = 3000 and p1 = 100 it is 20, so raw
    // 2000 gives 50. When p1 is 0 the whole span counts as 1, so the result is a fraction of it.
    const float d = p1 != 0.0f ? (p2 - p0) / p1 : p2 - p0;
    if (d == 0.0f) return TuttiOffset(out, n, O);
    for (unsigned i = 0; i < n; ++i) out[i] = Valido(raw[i]) ? (Segnato(raw[i]) - p0) * K / d + O : 0.0f;
}

void CSensori::FPotlinmm(const short* raw, float* out, const float* params, unsigned n, float K, float O) {
    const float p0 = params[0], p1 = params[1], p2 = params[2];
    if (p2 == 0.0f) return TuttiOffset(out, n, O);
    const float ratio = p1 / p2;
    for (unsigned i = 0; i < n; ++i) out[i] = Valido(raw[i]) ? (Segnato(raw[i]) - p0) * ratio * K + O : 0.0f;
}

// Joins two straight lines at p0, which maps to 0. One runs to count p1 with value p2, the other
// to count p3 with value p4, so the two sides may have different slopes.
void CSensori::FPotlinC(const short* raw, float* out, const float* params, unsigned n, float K, float O) {
    const float p0 = params[0], p1 = params[1], p2 = params[2], p3 = params[3], p4 = params[4];
    const float d1 = p1 - p0, d3 = p3 - p0;
    for (unsigned i = 0; i < n; ++i) {
        if (!Valido(raw[i])) {
            out[i] = 0.0f;
            continue;
        }
        const float x = Segnato(raw[i]);
        // Uses the p3 line when x and p3 lie on the same side of p0, otherwise the p1 line. With
        // p0 = 2000, p1 = 1000, p2 = -45, p3 = 3000 and p4 = 45, raw 2500 gives 22.5 and raw 1500
        // gives -22.5.
        const bool second = (x >= p0 && p3 >= p0) || (x < p0 && p3 <= p0);
        const float d = second ? d3 : d1;
        const float p = second ? p4 : p2;
        const float value = d == 0.0f ? 0.0f : (x - p0) / d * p;
        out[i] = value * K + O;
    }
}

namespace {

// Two-point line over a voltage input of full scale c / 4096 per count.
void DuePunti(const short* raw, float* out, const float* params, unsigned n, float K, float O, float c) {
    // The line runs through (p0, p1) and (p2, p3), with p0 and p2 in the electrical unit of c. For
    // (0.5, 0) and (4.5, 100) on the 5 V scale, slope is 25 and intercept -12.5, so raw 2048, or
    // 2.5 V, gives 50.
    const float p0 = params[0], p1 = params[1], p2 = params[2], p3 = params[3];
    if (p2 - p0 == 0.0f) return TuttiOffset(out, n, O);
    const float slope = (p3 - p1) / (p2 - p0);
    const float intercept = p1 - p0 * slope;
    for (unsigned i = 0; i < n; ++i)
        out[i] = Valido(raw[i]) ? (Segnato(raw[i]) * c * slope + intercept) * K + O : 0.0f;
}

}  // namespace

void CSensori::F05V(const short* raw, float* out, const float* params, unsigned n, float K, float O) {
    DuePunti(raw, out, params, n, K, O, k5V);
}

void CSensori::F050MV(const short* raw, float* out, const float* params, unsigned n, float K, float O) {
    // p0 and p2 are in millivolts here and in F0500MV: raw 2048 is 25 mV in this one and 250 mV
    // there.
    DuePunti(raw, out, params, n, K, O, k50mV);
}

void CSensori::F0500MV(const short* raw, float* out, const float* params, unsigned n, float K, float O) {
    DuePunti(raw, out, params, n, K, O, k500mV);
}

void CSensori::FPitot(const short* raw, float* out, const float* params, unsigned n, float K, float O) {
    const float p0 = params[0], p1 = params[1], p2 = params[2], p3 = params[3];
    if (p2 - p0 == 0.0f) return TuttiOffset(out, n, O);
    const float gain = p1 / (p2 - p0);
    // Scaled by K so that the cut-off of 15 holds in the displayed unit.
    const float floor = 15.0f * K;
    for (unsigned i = 0; i < n; ++i) {
        if (!Valido(raw[i])) {
            out[i] = 0.0f;
            continue;
        }
        float v = (Segnato(raw[i]) - p0) * gain;
        // A negative v would make the square root below not a number.
        if (v < 0.0f) v = 0.0f;
        float y = static_cast<float>(std::sqrt(static_cast<double>(v))) * p3 * 50.4f * K;
        // Results under the cut-off become 0: with p3 = 1 and K = 1, v = 0.08 gives about 14.3 and
        // is dropped, v = 4 gives 100.8 and stays. O is added afterwards in both cases.
        if (y < floor) y = 0.0f;
        out[i] = y + O;
    }
}

void CSensori::FQuartica(const short* raw, float* out, const float* params, unsigned n, float K, float O) {
    const float p0 = params[0], p1 = params[1], p2 = params[2], p3 = params[3], p4 = params[4];
    PerCampioneValido(raw, out, n, K, O, [=](short w) {
        // Counts to millivolts over 5 V: raw 2048 becomes 2500. The parameters run from the
        // constant term up, the reverse of the record coefficients used in
        // ConversioneMisuraAnalisiNew.
        const float m = Segnato(w) * 1.2207031f;
        const float m2 = m * m;
        const float m3 = m2 * m;
        const float m4 = m3 * m;
        return p0 + p1 * m + p2 * m2 + p3 * m3 + p4 * m4;
    });
}

// ---------------------------------------------------------------------------
// Voltage polynomials

void CSensori::FVDOP2(const short* raw, float* out, unsigned n, float K, float O) {
    PerCampioneValido(raw, out, n, K, O, [](short w) {
        // Input is in volts and coefficients start at the constant. The last one is 0, so this is
        // a cubic; raw 2048, or 2.5 V, gives about 1.087.
        return PolinomioV(Segnato(w) * k5V, -0.1193169f, 0.48277232f, -0.0135828f, 0.00542116f, 0.0f);
    });
}

void CSensori::FVDOP5(const short* raw, float* out, unsigned n, float K, float O) {
    PerCampioneValido(raw, out, n, K, O, [](short w) {
        return PolinomioV(Segnato(w) * k5V, -0.3501648f, 1.4955662f, -0.3378383f, 0.1146052f, -0.0105788f);
    });
}

void CSensori::FVDOP10(const short* raw, float* out, unsigned n, float K, float O) {
    PerCampioneValido(raw, out, n, K, O, [](short w) {
        return PolinomioV(Segnato(w) * k5V, -0.399594f, 1.46812f, 0.544192f, -0.150724f, 0.020045f);
    });
}

void CSensori::FVDOT120(const short* raw, float* out, unsigned n, float K, float O) {
    PerCampioneValido(raw, out, n, K, O, [](short w) {
        // The curve starts at about 154 for raw 0 and is down to about 58.1 at raw 2048.
        return PolinomioV(Segnato(w) * k5V, 154.0259f, -104.2671f, 46.17218f, -9.889624f, 0.7854f);
    });
}

void CSensori::FVDOT150(const short* raw, float* out, unsigned n, float K, float O) {
    PerCampioneValido(raw, out, n, K, O, [](short w) {
        return PolinomioV(Segnato(w) * k5V, 184.6464f, -139.0944f, 68.66177f, -15.35789f, 1.223773f);
    });
}

void CSensori::FVDOT200(const short* raw, float* out, unsigned n, float K, float O) {
    PerCampioneValido(raw, out, n, K, O, [](short w) {
        return PolinomioV(Segnato(w) * k5V, 217.5816f, -173.7124f, 100.0006f, -25.64879f, 2.284663f);
    });
}

void CSensori::FTOlioRen(const short* raw, float* out, unsigned n, float K, float O) {
    PerCampioneValido(raw, out, n, K, O, [](short w) {
        return PolinomioV(Segnato(w) * k5V, 125.782f, -58.3649f, 8.83473f, -0.104499f, 0.0f);
    });
}

// ---------------------------------------------------------------------------
// Lambda curves

void CSensori::Flambda(const short* raw, float* out, unsigned n, float K, float O) {
    PerCampioneValido(raw, out, n, K, O, [](short w) {
        // Millivolts, since the limits 120 and 740 below and the coefficients are in that unit.
        // Raw 369 is about 450 mV, takes the middle piece and gives about 1.006.
        const float m = Segnato(w) * k5V * 1000.0f;
        const float m2 = m * m;
        if (m < 120.0f) return 4.44224e-5f * m2 + (1.39803f - 0.00850618f * m);
        if (m < 740.0f) return -2.59702e-7f * m2 + (0.990601f + 0.000150707f * m);
        return -8.88982e-6f * m2 + (0.0124237f * m - 3.36867f);
    });
}

void CSensori::FNGKLambda(const short* raw, float* out, unsigned n, float K, float O) {
    PerCampioneValido(raw, out, n, K, O, [](short w) {
        // Worked in double from the raw short, with coefficients first rounded to float and then
        // widened; dropping the f suffix would shift results slightly. Raw 2048 is 2.5 V, takes
        // the first branch and gives about 12.16.
        const double v = static_cast<double>(w) * 0.001220703125;
        const double v2 = v * v;
        const double v3 = v2 * v;
        double f;
        if (v <= 3.0)
            f = double(0.864796f) * v3 + (double(14.9779f) * v - double(4.94241f) - double(5.41755f) * v2);
        else
            f = double(1.48777f) * v3 + (double(66.1258f) - double(29.3889f) * v - double(0.393661f) * v2);
        return static_cast<float>(f);
    });
}

// ---------------------------------------------------------------------------
// Curves

float CSensori::ConvCrescere(int x, const int* curve, int last) {
    // last is the index of the final point, not the number of points, and must be 1 to 31: one
    // point has no slope. Other values give 0 without the added kCurva.
    if (last > kMaxPuntiCurva - 1 || last < 1) return 0.0f;
    const int(*c)[2] = reinterpret_cast<const int(*)[2]>(curve);  // (input, output) pairs
    int i;
    // Finds the first point above x; outside the table the first or last segment is extended. With
    // (0, 0), (100, 50), (200, 150), x = 150 lies between the last two points and gives 100.049,
    // and x = 250 gives 200.049.
    if (x >= c[0][0] && x < c[last][0]) {
        i = 1;
        while (i <= last && c[i][0] <= x) ++i;
        if (i > last) return kCurva;
    } else if (x >= c[last][0]) {
        i = last;
    } else {
        i = 1;
    }
    const float x0 = static_cast<float>(c[i - 1][0]), y0 = static_cast<float>(c[i - 1][1]);
    const float x1 = static_cast<float>(c[i][0]), y1 = static_cast<float>(c[i][1]);
    // Two points with the same input leave no slope to divide by; the result is then kCurva alone.
    if (x1 == x0) return kCurva;
    return (static_cast<float>(x) - x0) * (y1 - y0) / (x1 - x0) + y0 + kCurva;
}

// Mirror of ConvCrescere for inputs that fall along the table, with the comparisons and both input
// differences reversed. With (3000, 0), (2000, 50), (1000, 100), x = 2500 gives 25.049.
float CSensori::ConvDecrescere(int x, const int* curve, int last) {
    if (last > kMaxPuntiCurva - 1 || last < 1) return 0.0f;
    const int(*c)[2] = reinterpret_cast<const int(*)[2]>(curve);  // (input, output) pairs
    int i;
    if (x <= c[0][0] && x > c[last][0]) {
        i = 1;
        while (i <= last && c[i][0] >= x) ++i;
        if (i > last) return kCurva;
    } else if (x <= c[last][0]) {
        i = last;
    } else {
        i = 1;
    }
    const float x0 = static_cast<float>(c[i - 1][0]), y0 = static_cast<float>(c[i - 1][1]);
    const float x1 = static_cast<float>(c[i][0]), y1 = static_cast<float>(c[i][1]);
    if (x1 == x0) return kCurva;
    return (x0 - static_cast<float>(x)) * (y1 - y0) / (x0 - x1) + y0 + kCurva;
}

void CSensori::FTemFeKo(const short* raw, float* out, unsigned n, float K, float O) {
    PerCampioneValido(raw, out, n, K, O, [](short w) {
        // The curve sees only the absolute value and the sign returns afterwards, so kCurva is
        // negated with it. Widening to int first gives -32768 a positive counterpart.
        const float f = ConvCrescere(std::abs(static_cast<int>(w)), &TABFeKo_a[0][0], 14);
        return w < 0 ? -f : f;
    });
}

void CSensori::FTH2OClio(const short* raw, float* out, unsigned n, float K, float O) {
    // The 11 is the index of the last row, so the table needs at least 12; a table of another
    // length needs this number changed with it.
    PerCampioneValido(raw, out, n, K, O, [](short w) { return ConvDecrescere(w, &TH20Clio_a[0][0], 11); });
}

void CSensori::FTH2OF2000DPS(const short* raw, float* out, unsigned n, float K, float O) {
    PerCampioneValido(raw, out, n, K, O,
                      [](short w) { return ConvDecrescere(w, &TH20F2000DPS_a[0][0], 14); });
}

void CSensori::FTH2OF2000QEL(const short* raw, float* out, unsigned n, float K, float O) {
    PerCampioneValido(raw, out, n, K, O,
                      [](short w) { return ConvDecrescere(w, &TH20F2000QEL_a[0][0], 14); });
}

void CSensori::FTAirF2000(const short* raw, float* out, unsigned n, float K, float O) {
    PerCampioneValido(raw, out, n, K, O, [](short w) { return ConvDecrescere(w, &TAirF2000_a[0][0], 9); });
}

void CSensori::FTH2OSuzukiSS(const short* raw, float* out, unsigned n, float K, float O) {
    PerCampioneValido(raw, out, n, K, O,
                      [](short w) { return ConvDecrescere(w, &TH2OSuzSupSport_a[0][0], 11); });
}

void CSensori::FPOilRenault(const short* raw, float* out, unsigned n, float K, float O) {
    // The curve result is in tenths, and the division takes kCurva along, leaving 0.0049 of it.
    PerCampioneValido(raw, out, n, K, O,
                      [](short w) { return ConvCrescere(w, &POilRenault_a[0][0], 5) / 10.0f; });
}

void CSensori::FPAirRenault(const short* raw, float* out, unsigned n, float K, float O) {
    // A last of 1 makes the table one straight line, extended beyond both points; the result is
    // then divided by 1000.
    PerCampioneValido(raw, out, n, K, O,
                      [](short w) { return ConvCrescere(w, &PAirRenault_a[0][0], 1) / 1000.0f; });
}

void CSensori::FPresAirbox(const short* raw, float* out, unsigned n, float K, float O) {
    const float scale = 0.001f * K;
    for (unsigned i = 0; i < n; ++i)
        out[i] = Valido(raw[i]) ? ConvCrescere(raw[i], &PresAirbox_a[0][0], 1) * scale + O : 0.0f;
}

void CSensori::FPresAirbox2(const short* raw, float* out, unsigned n, float K, float O) {
    const float scale = 0.001f * K;
    for (unsigned i = 0; i < n; ++i)
        out[i] = Valido(raw[i]) ? ConvCrescere(raw[i], &PresAirbox_b[0][0], 1) * scale + O : 0.0f;
}

// ---------------------------------------------------------------------------
// Gears

void CSensori::FGearSens(const short* raw, float* out, const float* params, unsigned n, float K, float O) {
    int g[10];
    LeggiMarce(params, g);
    PerCampioneValido(raw, out, n, K, O, [&g](short w) {
        const int x = w;
        // Raw 0 and counts above 4096 skip the search and give the fixed values 0 and 10, which
        // still pass through K and O.
        if (x == 0) return 0.0f;
        if (x > 4096) return 10.0f;
        int best = 0;
        const int idx = MarciaVicina(g, 10, x, best);
        return idx < 0 ? 0.0f : static_cast<float>(idx);
    });
}

void CSensori::FGearSensCalc(const short* raw, float* out, const float* params, unsigned n, float K,
                             float O) {
    int g[10];
    LeggiMarce(params, g);
    int count = 0;
    // Drops the empty slots at the end; an empty slot between gears stays in. With the ten slots
    // empty count is 0 and the search below finds nothing.
    for (int j = 9; j >= 0; --j)
        if (g[j] != kGearVuoto) {
            count = j + 1;
            break;
        }
    // Carried from sample to sample, so the samples must come in order, and a block split over two
    // calls starts again from 0.
    float held = 0.0f;
    // The gaps persist too: the lowest gear has no neighbour below and the highest none above, so
    // those cases reuse the last gap computed. The start value of 10000 exceeds what best can be,
    // so until then the nearest gear is accepted.
    int gapUp = kGearLontano, gapDown = kGearLontano;
    for (unsigned i = 0; i < n; ++i) {
        if (!Valido(raw[i])) {
            out[i] = 0.0f;
            // held is left alone, so a gear survives an invalid sample; a valid negative count, by
            // contrast, sets it to 0.
            continue;
        }
        const int x = raw[i];
        float f = 0.0f;
        if (x >= 0) {
            int best = 0;
            const int idx = MarciaVicina(g, count, x, best);
            if (idx < 0) {
                f = held;
            } else {
                f = static_cast<float>(idx);
                const bool down = x <= g[idx];
                if (down && idx > 0) gapDown = (g[idx] - g[idx - 1]) / 4;
                if (!down && idx < count - 1) gapUp = (g[idx + 1] - g[idx]) / 4;
                const int gap = down ? gapDown : gapUp;
                // Keeps the previous gear while x is farther than a quarter step from the nearest
                // one. With gears at 100, 500 and 900, x = 560 is 60 from gear 1 against a gap of
                // 100 and gives 1; x = 640 is 140 away and gives held. A gap below 1, from
                // neighbours under 4 counts apart or out of order, switches the test off.
                if (gap >= 1 && gap < best) f = held;
            }
        }
        out[i] = f * K + O;
        // Stored before K and O, so holding never scales a gear twice.
        held = f;
    }
}
