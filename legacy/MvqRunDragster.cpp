// Dragster math channels of a run: full-scale speed, junior speed and
// junior acceleration from the rotation sensor, over the run's window.
#include <algorithm>
#include <cmath>

#include "MvqRun.h"
#include "Sensori.h"
#include "user-units-of-measure-manager.h"

namespace {

// Sensor code of the dragster rotation sensor.
constexpr uint16_t kSensoreGiri = 77;

}  // namespace

// Takes the first physical measure with the rotation sensor as source and fixes the index range
// the channel methods loop over. An empty range still returns true, with n at 0. The period is the
// target's and one index serves both buffers, so both measures must be sampled alike.
bool CMvqRun::FinestraDragster(int measure, Dragster& d) const {
    CMvq& m = m_mvq;
    if (!m.IsValidChannelIdx(measure) || m.m_pDescMisure == nullptr || m.m_pDatiMisura == nullptr)
        return false;
    const int fisiche = std::min<int>(m.m_descprova.nMisureFisiche, m.GetNMisure());
    d.sorgente = -1;
    for (int i = 0; i < fisiche; ++i)
        if (m.m_pDescMisure[i].wSensore == kSensoreGiri) {
            d.sorgente = i;
            break;
        }
    if (d.sorgente < 0) return false;
    d.out = m.GetPointerToCampioniMisura(measure);
    d.src = m.GetPointerToCampioniMisura(d.sorgente);
    const int q = m.GetPeriodoMs(measure);
    if (d.out == nullptr || d.src == nullptr || q <= 0) return false;
    d.q = static_cast<unsigned>(q);
    // The run window, cut to the test and to both measures' samples.
    const uint64_t prova = m.GetDurataProva();
    const uint64_t inizio = std::min<uint64_t>(m_dwInizio, prova);
    const uint64_t fine = std::min<uint64_t>(uint64_t(m_dwInizio) + m_dwDurata, prova);
    const uint64_t i0 = inizio / d.q;
    // Start and length are rounded down separately: a run from 1005 to 2005 ms at 10 ms gives i0 =
    // 100 and i1 = 200.
    uint64_t i1 = i0 + (fine - inizio) / d.q;
    i1 = std::min<uint64_t>(i1, m.m_pDescMisure[measure].dwNumCampioni);
    i1 = std::min<uint64_t>(i1, m.m_pDescMisure[d.sorgente].dwNumCampioni);
    d.i0 = static_cast<uint32_t>(i0);
    d.n = i1 > i0 ? static_cast<uint32_t>(i1 - i0) : 0;
    return true;
}

// The smaller count becomes lo whichever field holds it, and zeros are replaced after the sorting:
// 0 and 72 give 18 and 72.
void CMvqRun::Ingranaggi(uint32_t& lo, uint32_t& hi, int& wheel) const {
    const RUNINFO_DRAG& r = *GetRunDrag();
    const int32_t a = static_cast<int32_t>(r.dwDentiPignone), b = static_cast<int32_t>(r.dwDentiCorona);
    lo = static_cast<uint32_t>(std::min(a, b));
    hi = static_cast<uint32_t>(std::max(a, b));
    if (lo == 0) lo = 18;
    if (hi == 0) hi = 80;
    // A circumference not finite or beyond an int counts as 0.
    float c = r.fCirconferenza;
    // The float literal rounds up to 2147483648, so >= keeps the cast to int below defined.
    if (!std::isfinite(c) || std::fabs(c) >= 2147483647.0f) c = 0.0f;
    if (c == 0.0f) c = 1524.0f;
    wheel = static_cast<int>(c);
}

bool CMvqRun::CalcolaMisuraVelocitaFullScaleDragster(int measure) {
    Dragster d;
    if (!FinestraDragster(measure, d)) return false;
    const float p = m_mvq.m_pDescMisure[d.sorgente].fParametri[0];
    for (uint32_t k = 0; k < d.n; ++k) d.out[d.i0 + k] = d.src[d.i0 + k] / p;
    return true;
}

bool CMvqRun::CalcolaMisuraVelocitaJuniorDragster(int measure) {
    Dragster d;
    if (!FinestraDragster(measure, d)) return false;
    uint32_t lo, hi;
    int wheel;
    Ingranaggi(lo, hi, wheel);
    CSensori* s = m_mvq.m_pSensori;
    IUserUnitOfMeasureManager& u = CMvq::SistemaMisura(s);
    const float k = 1.0f / u.GetConvVelToMs();
    for (uint32_t j = 0; j < d.n; ++j) {
        const uint32_t i = d.i0 + j;
        // rpm / 60000 is turns per ms, and mm per ms equals m/s: 6000 rpm with 18 and 80 teeth and
        // 1524 mm give 34.29 m/s, which k turns into the user's speed unit.
        d.out[i] = static_cast<float>(wheel) * ((d.src[i] / 60000.0f) * static_cast<float>(lo)) * k /
                   static_cast<float>(hi);
    }
    return true;
}

bool CMvqRun::CalcolaMisuraAccelerazioneJuniorDragster(int measure) {
    Dragster d;
    if (!FinestraDragster(measure, d)) return false;
    uint32_t lo, hi;
    int wheel;
    Ingranaggi(lo, hi, wheel);
    const uint64_t qhi = uint64_t(d.q) * hi;
    // Turns an rpm step between two samples into g: 60 rpm more in 10 ms, with 18 and 80 teeth and
    // 1524 mm, is 34.29 m/s2 or about 3.5 g.
    const float f = static_cast<float>(wheel) * (0.016666668f * static_cast<float>(lo)) * 0.101973176f /
                    static_cast<float>(qhi);
    if (d.n == 0) return true;
    // The first sample has no predecessor inside the run; an empty window has already returned, so
    // this write stays within it.
    d.out[d.i0] = 0.0f;
    for (uint32_t j = 1; j < d.n; ++j) {
        const uint32_t i = d.i0 + j;
        d.out[i] = (d.src[i] - d.src[i - 1]) * f;
    }
    m_mvq.MediaMobile(d.out + d.i0, d.n, 3);
    return true;
}
