// The main conversion of a measure, the polynomial path and broken lines.
#include "Sensori.h"
#include "_sensori_campioni.h"

using sensori::Segnato;
using sensori::Valido;

namespace {

// Displayed base unit whose conversion row's flag asks for a reciprocal: "min/km".
constexpr u8 kBaseMinKm = 127;

constexpr int kFineSpezzata = 65535;

}  // namespace

// Takes one of three paths: an undecodable unit field runs the sensor formula unscaled, a record
// of tipo 1 runs the polynomial, and other records run the formula with the displayed unit's scale
// and offset.
bool CSensori::ConversioneMisuraAnalisiNew(int code, float* params, const char* unitField, short* raw,
                                           unsigned n, float* out) {
    unsigned char notFound = 0;
    CTsSensori::SENSORE_DB* found = nullptr;
    // Get must leave found on a record even when it reports none, since the copy below reads
    // through it either way.
    const bool present = m_db->GetTsSensori()->Get(code, found) == 1;
    // A code missing from the table converts with a copy of the default record,
    // so its override stays with this conversion.
    CTsSensori::SENSORE_DB local = *found;
    CTsSensori::SENSORE_DB* rec = present ? found : &local;

    float K = 1.0f, O = 0.0f;
    int reciprocal = 0;
    int displayed = 0, decimals = 0, override = 0;
    if (!DecodeStringaUI(unitField, displayed, decimals, override)) {
        ConvertiMisura(static_cast<short>(code), raw, out, params, n, &notFound, 1.0f, 0.0f, 0);
        return true;
    }
    // Must come before the tests on unita, which pick the scale.
    if (override > 0) rec->unita = static_cast<u8>(override & 0xFF);

    if (rec->unita == 20) {
        K = m_uom->GetTempDivToCent();
        O = m_uom->GetTempAddToCent();
    } else if (rec->unita == 30) {
        K = 1.0f / m_uom->GetDistDivToMetri();
    } else {
        // If either lookup fails, K and O stay 1 and 0 and the value stays in its base unit.
        u8 base = 0;
        CTsConvUnitaBase::CONV_UNITA_BASE_DB* conv = nullptr;
        if (m_db->GetTsUnitaVisu()->Get(displayed, base) == 1 &&
            m_db->GetTsConvUnitaBase()->Get(rec->unita, base, conv) == 1) {
            K = conv->scala;
            O = conv->offset;
            reciprocal = base == kBaseMinKm ? conv->reciproco : 0;
        }
    }

    if (rec->tipo == 1) {
        // The gate tests the polynomial before scaling. Code 335 zeroes results from 2.5 up; code
        // 338, shown as a reciprocal, zeroes those up to 1.8 / 3.6 = 0.5, so near-zero speeds do
        // not become huge paces.
        bool gate = false, keepBelow = true;
        float T = 0.0f;
        if (rec->codice == 335) {
            gate = true;
            T = cStepTimeMassima;
        } else if (rec->codice == 338 && reciprocal == 1) {
            gate = true;
            keepBelow = false;
            T = cVelocitaMinima / 3.6f;
        }
        const float* c = rec->coeff;
        // The record stores its coefficients from the highest power down, so c[4] is the constant
        // term.
        ConvertiMisura5coeff(raw, out, n, c[4], c[3], c[2], c[1], c[0], K, O, reciprocal, gate, keepBelow, T);
    } else {
        ConvertiMisura(static_cast<short>(rec->codice), raw, out, params, n, &notFound, K, O, 0);
    }
    return true;
}

void CSensori::ConvertiMisura5coeff(short* raw, float* out, unsigned n, float a0, float a1, float a2,
                                    float a3, float a4, float K, float O, int reciprocal, bool gate,
                                    bool keepBelow, float T) {
    for (unsigned i = 0; i < n; ++i) {
        out[i] = 0.0f;
        if (!Valido(raw[i])) continue;
        const float x = Segnato(raw[i]);
        const float x2 = x * x;
        const float x3 = x2 * x;
        const float x4 = x3 * x;
        const float P = (((a1 * x + a0) + a2 * x2) + a3 * x3) + a4 * x4;
        if (gate && (keepBelow ? P >= T : P <= T)) continue;
        const float R = P * K + O;
        // With reciprocal 1, P = 5, K = 0.06 and O = 0 give R = 0.3 and an output of about 3.33; a
        // K of 0 or below leaves 0.
        if (reciprocal == 0)
            out[i] = R;
        else if (reciprocal == 1 && K > 0.0f)
            out[i] = 1.0f / R;
    }
}

// Stops at the first point at or above x. Past the last point it steps back and extends the final
// segment: with (0, 0), (1000, 50) and the end mark, x = 1500 gives 75. An x below point 0 extends
// the first segment.
int CSensori::CalcolaSpezzataFloat(int x, int (*table)[2], float* out) {
    if (x > 4096) return 502;
    int i = 1;
    while (i < 16 && table[i][0] < x && table[i][0] != kFineSpezzata) ++i;
    if (i == 16) return 501;
    if (table[i][0] == kFineSpezzata) {
        // The line ends at point 1: no segment before it.
        if (i == 1) return 501;
        --i;
    }
    const float slope = static_cast<float>(static_cast<s64>(table[i][1]) - table[i - 1][1]) /
                        static_cast<float>(static_cast<s64>(table[i][0]) - table[i - 1][0]);
    *out = static_cast<float>(table[i - 1][1]) +
           static_cast<float>(static_cast<s64>(x) - table[i - 1][0]) * slope;
    return 0;
}

void CSensori::ConvertiMisuraSpezzata(short* raw, float* out, unsigned n, int (*table)[2], float K, float O) {
    for (unsigned i = 0; i < n; ++i) {
        out[i] = 0.0f;
        float v = 0.0f;
        if (Valido(raw[i]) && CalcolaSpezzataFloat(raw[i], table, &v) == 0) out[i] = v * K + O;
    }
}
