// Rev-limiter report of a run: the time the engine spends on the limiter.
#include <cstdio>
#include <vector>

#include "FileImpostazioni.h"
#include "MvqRun.h"
#include "strconv-num.h"

namespace {

const char* const kRapportoFMI = "FMI-output.txt";
const char* const kImpostazioniFMI = "FMI-limiter.txt";

}  // namespace

// Walks the engine speed over the run at the period of the given measure and writes the running
// total of limiter seconds into that measure's samples. It returns false when the "Engine" channel
// is missing or the measure has no usable index or period; missing settings and a refused point
// count end it early with true.
bool CMvqRun::CalcolaMisuraLimiterFMI(int measure) {
    SParametriFlagFMI s;
    const std::string settings = CMvq::FileApplicazione(m_mvq.m_appDir, kImpostazioniFMI);
    const uint32_t id = m_mvq.GetIdLogger();
    const std::string idText = IStrConvNum::convert_U32toA(id);
    if (LeggiFileSettaggiFMI(settings, id, s) == -2) {
        // A section for the user to edit; the next read finds it.
        if (FILE* f = std::fopen(settings.c_str(), "a")) {
            const std::string section = "\n{\nid=" + idText +
                                        "\ncomment=Commento personalizzabile\nlimiter=13000\npts_number=4\n"
                                        "threshold=2000\n}\n\n";
            std::fwrite(section.data(), 1, section.size(), f);
            std::fclose(f);
        }
        AccodaRapporto(kRapportoFMI, "\n");
        return true;
    }
    const uint32_t engine = GetIdxMisuraFromName("Engine");
    if (engine == 0xFFFFFFFFu) {
        AccodaRapporto(kRapportoFMI, "\tCan't find any 'Engine' channel\n\n");
        return false;
    }
    // The period is checked first because the next lines divide by it.
    if (!m_mvq.IsValidChannelIdx(measure) || m_mvq.GetPeriodoMs(measure) <= 0) return false;
    const uint32_t q = static_cast<uint32_t>(m_mvq.GetPeriodoMs(measure));
    const uint32_t m = DurataNellaProva() / q;
    // Samples are stored for the whole test, so the run's first output index is offset by its
    // start.
    const uint64_t base = m_dwInizio / q;
    if (!s.PuntiAccettabili()) {
        AccodaRapporto(kRapportoFMI, "\t" + TestoPuntiErratiFMI(s.m_uPunti, id) + "\n\n");
        return true;
    }
    // The history starts at zero, so a run that begins at 13500 shows a rise of 13500 and, with a
    // threshold of 2000, isn't counted until the speed has dropped and climbed again.
    std::vector<float> history(s.m_uPunti, 0.0f);
    float total = 0;
    bool climbing = false;
    const int e = static_cast<int>(engine);
    float* out = m_mvq.m_ppFloat[measure];
    const uint32_t held = m_mvq.m_pDescMisure[measure].dwNumCampioni;
    for (uint32_t i = 0; i < m; ++i) {
        history[0] = m_mvq.GetValCampioneMTI(e, m_dwInizio + i * q);
        // Counting is armed by a crossing from at or below the limiter with a rise under the
        // threshold; a larger jump doesn't arm it.
        if (history[0] > s.m_fLimiter && history[1] <= s.m_fLimiter &&
            history[0] - history[1] < s.m_fThreshold)
            climbing = true;
        if (history[0] <= s.m_fLimiter) climbing = false;
        bool above = true;
        // With limiter 13000 and 4 points, the samples 12900, 13100, 13200, 13300, 13400 arm at
        // 13100 and add the first period at 13400.
        for (float h : history) above = above && h > s.m_fLimiter;
        if (climbing && above) total += static_cast<float>(q) / 1000;
        if (out && base + i < held) out[base + i] = total;
        // Shifts from the oldest end, so no value is overwritten before it has moved.
        for (size_t j = history.size() - 1; j >= 1; --j) history[j] = history[j - 1];
    }
    AccodaRapporto(kRapportoFMI, "\t" + TestoFloat(total) + " seconds over limiter for logger id " + idText +
                                     ": with limiter " + TestoFloat(s.m_fLimiter) + ", pts_number " +
                                     IStrConvNum::convert_U32toA(s.m_uPunti) + " and threshold " +
                                     TestoFloat(s.m_fThreshold) + "\n\n");
    return true;
}
