// Sample count of a new math measure.
#include <algorithm>

#include "Mvq.h"
#include "MvqConversioni.h"

// Converts the count of each of the first nMisureFisiche measures to hz and keeps the largest,
// rounded to nearest: 1000 samples at 10 Hz ask for 2000 at 20 Hz.
uint32_t CMvq::CalcolaCampioniCanaleMatematico(short hz) {
    uint32_t best = 0;
    if (m_pDescMisure == nullptr) return 0;
    const int n = m_descprova.nMisure > 0 ? m_descprova.nMisure : 0;
    const int p = std::min<int>(m_descprova.nMisureFisiche > 0 ? m_descprova.nMisureFisiche : 0, n);
    for (int i = 0; i < p; ++i) {
        const short f = HertzCodice(m_pDescMisure[i].nFrequenza);
        // A code without a rate would divide by zero.
        if (f == 0) continue;
        const float v = static_cast<float>(m_pDescMisure[i].dwNumCampioni) * static_cast<float>(hz) /
                            static_cast<float>(f) +
                        0.5f;
        best = std::max(best, mvq_conv::Satura<uint32_t>(v));
    }
    return best;
}
