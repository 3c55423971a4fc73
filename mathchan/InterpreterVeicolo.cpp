// Gear, slip and motorcycle functions of the interpreter.
#include <cmath>

#include "Interpreter.h"
#include "user-units-of-measure-manager.h"

namespace {

const float kRpmGear = 1500.0f;
const float kRpmSlip = 100.0f;
const float kVelGear = 7.0f;
const float kVelSlip = 0.1f;
const float kGradiGiro = 360.0f;
const float kDuePi = 6.28f;
const float kGravita = 9.806f;
const float kMaxPiega = 70.0f;

// A gear number truncated toward zero; 0 when not finite or beyond 32 bits.
s32 Marcia(float x) {
    if (!std::isfinite(x) || x >= 0x1p31f || x < -0x1p31f) return 0;
    return static_cast<s32>(x);
}

}  // namespace

// The difference is taken in 64 bits so it cannot overflow, and capped so that g + 1 stays within
// m_centri. Gears 1 to 6 give 5.
unsigned CInterpreter::Span(unsigned k) const {
    const s64 s = static_cast<s64>(m_gearMax[k]) - static_cast<s64>(m_gearMin[k]);
    if (s < 0) return 0;
    if (s > static_cast<s64>(kMaxMarce - 1)) return kMaxMarce - 1;
    return static_cast<unsigned>(s);
}

bool CInterpreter::ExecSlip(const u8*) {
    float rpm, vel;
    if (m_slipIstanza >= kIstanze || !Pop2(rpm, vel)) return false;
    float& media = m_slipMedia[m_slipIstanza++];
    // Pass 0 learns the mean of rpm / vel, where m_slipNCamp is the number of samples before this
    // one: mean 100, count 3 and ratio 120 give 105. Later passes push the ratio over that mean.
    if (m_slipGiro == 0) {
        const float r = rpm > kRpmSlip && vel > kVelSlip ? rpm / vel : 0.0f;
        const float n = static_cast<float>(m_slipNCamp);
        media = (r + n * media) / (n + 1.0f);
        return Push(r);
    }
    return Push(vel > kVelSlip && media > 0.0f ? (rpm / vel) / media : 0.0f);
}

// Pass 0 finds the ratio range, pass 1 fills the histogram, InitForNextGiroAllFunz must then turn
// it into centres, and later passes pick the gear.
bool CInterpreter::ExecGear(const u8*) {
    float rpm, vel, minG, maxG;
    if (m_gearIstanza >= kIstanze || !Pop(maxG) || !Pop(minG) || !Pop2(rpm, vel)) return false;
    const unsigned k = m_gearIstanza++;
    const float r = rpm > kRpmGear && vel > kVelGear ? vel / rpm : 0.0f;
    if (m_gearGiro == 0) {
        if (m_rapportoMin[k] > r) m_rapportoMin[k] = r;
        if (r > m_rapportoMax[k]) m_rapportoMax[k] = r;
        m_gearMin[k] = Marcia(minG);
        m_gearMax[k] = Marcia(maxG);
        return Push(r);
    }
    if (m_gearGiro == 1) {
        const float b = (r - m_rapportoMin[k]) / (m_rapportoMax[k] - m_rapportoMin[k]) * kBinMarce;
        if (std::isfinite(b)) {
            // The highest ratio gives 50, so it is held to the last bin, 49.
            const float c = b < 0.0f ? 0.0f : (b > kBinMarce - 1 ? static_cast<float>(kBinMarce - 1) : b);
            ++m_istogramma[k][static_cast<unsigned>(c)];
        }
        return Push(r);
    }
    // Gears change halfway between centres: with centres 0.01, 0.02 and 0.03 from gear 1, a ratio
    // of 0.022 gives gear 2.
    const unsigned s = Span(k);
    unsigned g = 0;
    while (g < s && (m_centri[k][g] + m_centri[k][g + 1]) / 2.0f <= r) ++g;
    return Push(static_cast<float>(static_cast<s64>(m_gearMin[k]) + g));
}

void CInterpreter::InitForNextGiroAllFunz() {
    for (unsigned k = 0; k < kIstanze; ++k) {
        u32* h = m_istogramma[k];
        // Samples under the rpm or speed limit have ratio 0 and gather in bin 0, which must not
        // count as a peak.
        h[0] = 0;
        // The two sweeps leave only local maxima: 3, 8, 5, 2 becomes 0, 8, 0, 0.
        for (unsigned b = 0; b + 1 < kBinMarce; ++b)
            if (h[b] <= h[b + 1]) h[b] = 0;
        for (unsigned b = kBinMarce - 1; b >= 1; --b)
            if (h[b] <= h[b - 1]) h[b] = 0;

        const unsigned s = Span(k);
        unsigned picco[kMaxMarce] = {};
        u32 limite = 0xFFFFFFFFu;
        for (unsigned p = 0; p < kMaxMarce && p <= s; ++p) {
            for (unsigned b = 0; b < kBinMarce; ++b)
                if (h[b] > h[picco[p]] && h[b] < limite) picco[p] = b;
            // Raising the picked bin by one and taking it as the limit excludes it but still
            // admits another peak of equal count.
            ++h[picco[p]];
            limite = h[picco[p]];
        }
        // The search in ExecGear needs the centres in ascending order.
        for (unsigned p = 0; p < s;) {
            if (picco[p] > picco[p + 1]) {
                const unsigned t = picco[p];
                picco[p] = picco[p + 1];
                picco[p + 1] = t;
                p = 0;
            } else {
                ++p;
            }
        }
        // Each centre is the middle of its bin: over a range from 0 to 0.05, bin 20 gives 0.0205.
        const float ampiezza = m_rapportoMax[k] - m_rapportoMin[k];
        for (unsigned p = 0; p < kMaxMarce; ++p)
            m_centri[k][p] = (static_cast<float>(picco[p]) + 0.5f) * ampiezza / kBinMarce + m_rapportoMin[k];
    }
}

bool CInterpreter::ExecAngle(const u8*) {
    float vel, gyro;
    if (!Pop2(vel, gyro)) return false;
    const float w = gyro * kDuePi / kGradiGiro;
    const float v = vel / m_units.GetSpdDivToMs();
    const float a = std::atan(v * w / kGravita) * kGradiGiro / kDuePi;
    const double x = std::fabs(a);
    // The polynomial takes the absolute angle and the sign is put back after it; 30 degrees gives
    // about 16.8.
    const float p = static_cast<float>(2.339e-7 * std::pow(x, 5) - 5.105e-5 * std::pow(x, 4) +
                                       0.003449 * std::pow(x, 3) - 0.06548 * x * x + 0.6076 * x);
    float res = a > 0.0f ? p : -p;
    if (res > kMaxPiega) res = kMaxPiega;
    if (res < -kMaxPiega) res = -kMaxPiega;
    return Push(res);
}

// Lateral acceleration in g: 20 m/s at 30 degrees per second gives about 1.07.
bool CInterpreter::ExecBikAL(const u8*) {
    float vel, gyro;
    if (!Pop2(vel, gyro)) return false;
    return Push((vel / m_units.GetSpdDivToMs()) * (gyro * kDuePi / kGradiGiro) / kGravita);
}

// Speed over turn rate is the radius, about 38.2 m for 20 m/s at 30 degrees per second, before the
// division into the distance unit.
bool CInterpreter::ExecBikCR(const u8*) {
    float vel, gyro;
    if (!Pop2(vel, gyro)) return false;
    return Push((vel / m_units.GetSpdDivToMs()) / (gyro * kDuePi / kGradiGiro) / m_units.GetMetriDivToDist());
}
