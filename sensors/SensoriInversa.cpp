// Values of a measure back to raw 16-bit samples.
#include <cmath>

#include "Sensori.h"
#include "_tables_sensori.h"

namespace {

// The result truncated toward zero, its low 16 bits stored; 0 when it is not
// finite or outside the 32-bit range.
short Grezzo(float r) {
    // The negated range test also catches NaN, which fails both comparisons; the cast below is
    // undefined for values that s32 cannot hold.
    if (!(r > -2147483649.0 && r < 2147483648.0)) return 0;
    const s32 t = static_cast<s32>(r);
    // Values above 32767 wrap into the negative half: 40000 is stored as -25536, and reading that
    // back as u16 gives 40000 again.
    return static_cast<short>(static_cast<u16>(static_cast<u32>(t) & 0xFFFFu));
}

template <typename F>
void PerValore(const float* values, short* raw, unsigned n, F f) {
    for (unsigned i = 0; i < n; ++i) raw[i] = Grezzo(f(values[i]));
}

void InvRpm(const float* v, short* raw, unsigned n) {
    PerValore(v, raw, n, [](float x) { return x; });
}

void InvVelkm(const float* v, short* raw, unsigned n) {
    PerValore(v, raw, n, [](float x) { return 10.0f * x; });
}

// Two straight segments meet at p[0]: one reaches p[3] at travel p[4], the other p[1] at travel
// p[2]. With p = {2000, 1000, -50, 3000, 50} and escursione 1, a value of 25 gives 2500 and -25
// gives 1500. A segment of zero length gives raw 0, not p[0].
void InvPotlinC(const float* v, short* raw, const float* p, unsigned n, float escursione) {
    PerValore(v, raw, n, [=](float x) {
        const float w = x * escursione;
        if (w >= 0.0f) return p[4] == 0.0f ? 0.0f : (p[3] - p[0]) * w / p[4] + p[0];
        return p[2] == 0.0f ? 0.0f : (p[1] - p[0]) * w / p[2] + p[0];
    });
}

void InvPress(const float* v, short* raw, const float* p, unsigned n, float pressione) {
    // A zero p[1] makes the quotient infinite or NaN, which Grezzo turns into 0.
    PerValore(v, raw, n, [=](float x) { return x * pressione * p[2] / p[1] + p[0]; });
}

void InvAccT(const float* v, short* raw, const float* p, unsigned n) {
    PerValore(v, raw, n, [=](float x) { return 437.0f * x + p[0]; });
}

void InvAccV(const float* v, short* raw, const float* p, unsigned n) {
    // Same slope as InvAccT with the sign turned: with p[0] = 2048, a value of 1 gives 1611 here
    // and 2485 there.
    PerValore(v, raw, n, [=](float x) { return -437.0f * x + p[0]; });
}

void Inv05V(const float* v, short* raw, unsigned n) {
    // A full scale of 5 spans 4096 counts, so 2.5 gives 2048.
    PerValore(v, raw, n, [](float x) { return 4096.0f * x / 5.0f; });
}

void Inv050MV(const float* v, short* raw, unsigned n) {
    PerValore(v, raw, n, [](float x) { return 4096.0f * x / 50.0f; });
}

void Inv0500MV(const float* v, short* raw, unsigned n) {
    PerValore(v, raw, n, [](float x) { return 4096.0f * x / 500.0f; });
}

void InvPitot(const float* v, short* raw, const float* p, unsigned n, float distanza) {
    PerValore(v, raw, n, [=](float x) {
        // The distance from p[0] grows with the square of s, so x and -x give the same sample.
        const float s = (x / distanza) / (p[3] * 50.4f);
        return (p[1] - p[0]) * s * s / p[2] + p[0];
    });
}

void InvGyro(const float* v, short* raw, const float* p, unsigned n) {
    PerValore(v, raw, n, [=](float x) { return 0.028082998f * x / 0.0012207031f + p[0]; });
}

void InvGiuntoF(const float* v, short* raw, unsigned n, float add, float div) {
    // The unit's offset and factor come off first, then 273.15 is added and the sum scaled. With
    // add 32 and div 1.8, 77 becomes 25, then 2.9815, then raw 2442.
    PerValore(v, raw, n, [=](float x) { return ((x - add) / div + 273.15f) * 0.01f * 4096.0f / 5.0f; });
}

void InvBatt(const float* v, short* raw, unsigned n) {
    PerValore(v, raw, n, [](float x) { return 4096.0f * x / 22.5f; });
}

void InvDatiTalQuali(const float* v, short* raw, unsigned n) {
    PerValore(v, raw, n, [](float x) { return x; });
}

void InvDatiImportati(const float* v, short* raw, const float* p, unsigned n) {
    // An empty span would make the division below a division by zero.
    if (p[1] == p[0]) {
        for (unsigned i = 0; i < n; ++i) raw[i] = 0;
        return;
    }
    // The span p[0] to p[1] covers the whole unsigned range: with 0 and 100, 50 gives 32767 and
    // 100 gives 65535, stored as -1.
    PerValore(v, raw, n, [=](float x) { return (x - p[0]) * 65535.0f / (p[1] - p[0]); });
}

// raw = v / p0, with the p0 just written.
void InvOldSensor(const float* v, short* raw, float* p, unsigned n, float p0) {
    p[0] = p0;
    p[1] = p[2] = p[3] = p[4] = 0.0f;
    // With p0 = 0.01, a value of 5 gives 500.
    PerValore(v, raw, n, [=](float x) { return x / p0; });
}

}  // namespace

const SRigaCategoria* CSensori::CercaSensore(short* code) const {
    // The replacement is written back through the pointer, so the switch in InversaConvertiMisura
    // and its caller see the new code.
    if (*code == 54) *code = 82;
    if (*code == 56) *code = 84;
    const SRigaCategoria* old = nullptr;
    for (unsigned i = 0; i < kNumCategorie; ++i) {
        if (m_sensore[i].codice == static_cast<u16>(*code)) return &m_sensore[i];
        // Kept as the fallback for a code without a row of its own; the caller's code is not
        // changed to 70 here.
        if (m_sensore[i].codice == 70) old = &m_sensore[i];
    }
    return old;
}

void CSensori::InversaConvertiMisura(short* code, short* category, const float* values, short* raw,
                                     float* params, unsigned n) {
    // The lookup must precede the switch because it may replace the code. The row is dereferenced
    // directly, so m_sensore has to contain code 70.
    const SRigaCategoria* row = CercaSensore(code);
    *category = static_cast<short>(row->categoria);
    const float escursione = m_uom->GetEscursioneDivToMm();
    const float pressione = m_uom->GetPresDivToBar();
    const float distanza = m_uom->GetDistDivToMetri();
    const float add = m_uom->GetTempAddToCent();
    const float div = m_uom->GetTempDivToCent();

    // Codes rebuilt as a plain scaled sensor (code 70).
    auto reset = [&](float p0, bool recategorise) {
        *code = 70;
        if (recategorise) *category = 1;
        InvOldSensor(values, raw, params, n, p0);
    };

    switch (*code) {
        case 0:
            InvRpm(values, raw, n);
            break;
        case 1:
            InvVelkm(values, raw, n);
            break;
        case 8:
            InvPotlinC(values, raw, params, n, escursione);
            break;
        case 9:
            InvPress(values, raw, params, n, pressione);
            break;
        case 10:
        case 78:
        case 198:
            InvAccT(values, raw, params, n);
            break;
        case 11:
        case 79:
            InvAccV(values, raw, params, n);
            break;
        case 17:
            Inv05V(values, raw, n);
            break;
        case 18:
            Inv050MV(values, raw, n);
            break;
        case 38:
            InvPitot(values, raw, params, n, distanza);
            break;
        case 42:
            InvGyro(values, raw, params, n);
            break;
        case 45:
            InvGiuntoF(values, raw, n, add, div);
            break;
        case 46:
            Inv0500MV(values, raw, n);
            break;
        case 68:
            InvBatt(values, raw, n);
            break;
        case 998:
            InvDatiTalQuali(values, raw, n);
            break;
        case 999:
            InvDatiImportati(values, raw, params, n);
            break;
        case 5:
        case 14:
        case 57:
            // The scale trades resolution for reach: 0.1 holds up to 3276.7, 0.01 up to 327.67 and
            // 0.001 up to 32.767 before the signed sample wraps.
            reset(0.1f, true);
            break;
        case 7:
        case 30:
        case 55:
        case 59:
        case 60:
        case 61:
            reset(0.01f, true);
            break;
        case 12:
        case 52:
        case 53:
        case 58:
            reset(0.001f, true);
            break;
        // Already converted forward as a plain scaled sensor: only the scale is rewritten.
        case 19:
        case 20:
        case 70:
            InvOldSensor(values, raw, params, n, 0.01f);
            break;
        default:
            // The category from the lookup is kept here. Code 54, for one, becomes 82 in
            // CercaSensore, lands here and leaves as 70.
            reset(0.01f, false);
            break;
    }
}
