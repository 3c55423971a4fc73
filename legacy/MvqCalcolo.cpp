// Values of the measures of a run file: physical measures from their raw
// samples, math measures from their formula or the run computations; math
// measures added, updated and removed; the built-in math measures.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "FileImpostazioni.h"
#include "Mvq.h"
#include "MvqConversioni.h"
#include "MvqLettura.h"
#include "MvqGestMathChan.h"
#include "MvqMisura.h"
#include "MvqRun.h"
#include "Sensori.h"
#include "log.h"
#include "qel_strlcpy.h"
#include "strconv.h"
#include "user-units-of-measure-manager.h"

using mvq_conv::Satura;

namespace {

// Measures the header's i16 count can hold.
constexpr int kMaxMisure = 32767;
// Raw samples read from the file and converted at a time.
constexpr uint32_t kPezzoGrezzi = 1u << 16;

// Record text may fill its whole field with no terminating zero, so the scan stops at size.
std::string Campo(const char* p, size_t size) {
    return std::string(p, strnlen(p, size));
}

bool UgualeNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// printf in the C locale, whatever locale the host chose.
std::string FormatoC(const char* fmt, ...) {
    // Created on the first call and kept for the life of the process. Formula numbers need a
    // decimal point, which a host locale could turn into a comma.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    // uselocale changes the calling thread alone, so the locale it returns has to be put back
    // before leaving.
    const locale_t old = uselocale(c);
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    // Text beyond 511 characters is cut.
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    uselocale(old);
    return buf;
}

// Number of leading measures that are physical; math measures follow from this index on. A
// negative count gives 0 and the total caps it: 12 physical in a header of 10 measures gives 10.
int Fisiche(const ST_DESCPROVA& h) {
    const int p = h.nMisureFisiche > 0 ? h.nMisureFisiche : 0;
    return std::min<int>(p, h.nMisure > 0 ? h.nMisure : 0);
}

// Leaves p null when the allocation fails, so a caller can delete[] all its pointers whichever one
// failed.
template <typename T>
bool Nuovo(T*& p, size_t n) {
    p = new (std::nothrow) T[n];
    if (p == nullptr) return false;
    std::memset(static_cast<void*>(p), 0, n * sizeof(T));
    return true;
}

}  // namespace

std::string CMvq::FileApplicazione(const std::string& dir, const std::string& name) {
    return PercorsoCartellaApp(dir, name);
}

// ---------------------------------------------------------------------------
// Physical measures

bool CMvq::CalcolaMisuraFisicaNew(int i, int rawOnly) {
    // Turns the raw block of one physical measure into floats by one of three paths: sensor
    // conversion, plain raw counts, or a bit pattern written as decimal digits. False means that
    // no usable values were produced, and where a float area exists but the sensor service or raw
    // block is missing, the values are zeroed.
    if (i < 0 || i >= Fisiche(m_descprova) || m_pDescMisure == nullptr) return false;
    ST_DESCMISURE& d = m_pDescMisure[i];
    float* v = m_ppFloat[i];
    // With no float area the count is 0, so the fills below touch nothing.
    const uint32_t n = v ? d.dwNumCampioni : 0;
    if (m_pSensori == nullptr) {
        std::fill(v, v + n, 0.0f);
        return false;
    }
    // Interval and rate are stored before the exits that follow, so they are valid even for a
    // measure that gets no values.
    m_pDatiMisura[i].nIntervallo = IntervalloCodice(d.nFrequenza);
    m_pDatiMisura[i].nHertz = HertzCodice(d.nFrequenza);
    if (v == nullptr) return false;
    // Asking for zero samples tests whether the measure has a raw block without fetching any data.
    if (GrezziMisura(i, 0, 0) == nullptr) {
        std::fill(v, v + n, 0.0f);
        return false;
    }
    if (m_pDescMisure2[i].bNoConversione == 0 && !rawOnly) {
        // The unit may occupy its whole field, so a copy one byte longer supplies the terminator
        // the converter's string needs.
        char udm[sizeof d.szUdm + 1];
        std::memcpy(udm, d.szUdm, sizeof d.szUdm);
        udm[sizeof d.szUdm] = 0;
        // Samples read from the file are converted a piece at a time, but
        // for the gear conversion with hysteresis, which carries a state
        // from one sample to the next.
        const bool dalFile = m_ppRaw == nullptr || m_ppRaw[i] == nullptr;
        // A piece size of n means a single pass. From the file, 200000 samples go as three pieces
        // of 65536 and one of 3392.
        const uint32_t pezzo = dalFile && d.wSensore != 99 && d.wSensore != 104 ? kPezzoGrezzi : n;
        // Where nothing reads or changes the values between the conversion
        // and the gain and offset, those go on each piece while it is fresh.
        const bool fondi = (d.wSensore < 3 || d.wSensore > 6) && i != m_descprova.nDistcode &&
                           !(m_dwFiltriAbilitati && d.wCategoria == 3);
        const float guadagno = d.fGuadagno, offset = d.fOffset;
        bool ok = true;
        uint32_t da = 0;
        do {
            const uint32_t quanti = std::min(pezzo, n - da);
            // Fetched anew for each piece, because the next call may reuse the buffer behind this
            // pointer.
            const int16_t* raw = GrezziMisura(i, da, quanti);
            // The call stands to the left of the && so that later pieces are still converted after
            // one has failed.
            ok = m_pSensori->ConversioneMisuraAnalisiNew(d.wSensore, d.fParametri, udm,
                                                         const_cast<short*>(raw), quanti, v + da) &&
                 ok;
            if (fondi)
                for (float *p = v + da, *fine = p + quanti; p < fine; ++p) *p = *p * guadagno + offset;
            da += quanti;
        } while (da < n);
        // Tells CalcolaMulSommaSmooth that gain and offset are already in these values; without it
        // they would be applied twice.
        if (fondi) m_guadagnoFatto = i;
        // Sensor codes 3 to 6 are compensated here on values still without gain and offset, which
        // is why those codes are kept out of the merged loop.
        CompensaGFOfflineMisura(i);
        // For the reference measure the outcome of the distance curve replaces that of the
        // conversion.
        if (i == m_descprova.nDistcode) ok = CalcolaSpazio() != 0;
        return ok;
    }
    const int16_t* raw = GrezziMisura(i);
    if (rawOnly) {
        // The cast reads the sample as unsigned, so a stored -1 becomes 65535.
        for (uint32_t k = 0; k < n; ++k) v[k] = static_cast<uint16_t>(raw[k]);
        return true;
    }
    // Bit patterns: bit k set adds k + 1 at the next decimal place.
    for (uint32_t k = 0; k < n; ++k) {
        const unsigned b = static_cast<uint16_t>(raw[k]) & 0xFFu;
        float value = 0.0f, weight = 1.0f;
        // Going from the high bit down leaves the lowest set bit as the leading digit: 0x05 gives
        // 3, then 3 + 1 * 10 = 13, read as bits 1 and 3. All eight bits give 12345678, which a
        // float still holds exactly.
        for (int bit = 7; bit >= 0; --bit)
            if (b & (1u << bit)) {
                value += static_cast<float>(bit + 1) * weight;
                weight *= 10.0f;
            }
        v[k] = value;
    }
    return true;
}

// The first physical measure with either code is taken; -1 makes CompensaGFOfflineMisura leave the
// values as they are.
int CMvq::GetCanaleGF() const {
    if (m_pDescMisure == nullptr) return -1;
    for (int i = 0; i < Fisiche(m_descprova); ++i)
        if (m_pDescMisure[i].wSensore == 45 || m_pDescMisure[i].wSensore == 75) return i;
    return -1;
}

// Adds the junction channel to a measure with sensor code 3 to 6, sample by sample in time. It
// changes the values in place, so it must run once per conversion, before the measure's own gain
// and offset.
void CMvq::CompensaGFOfflineMisura(int i) {
    if (m_pDescMisure == nullptr || !IsValidChannelIdx(i)) return;
    const uint16_t code = m_pDescMisure[i].wSensore;
    if (code < 3 || code > 6) return;
    const int g = GetCanaleGF();
    if (g < 0 || g >= Fisiche(m_descprova) || m_pSensori == nullptr) return;
    ST_DESCMISURE& dg = m_pDescMisure[g];
    float* vg = m_ppFloat[g];
    float* vi = m_ppFloat[i];
    if (vg == nullptr || vi == nullptr) return;
    // This may reuse the shared file buffer, so a caller must have finished with its own raw
    // pointer.
    const int16_t* rg = GrezziMisura(g);
    if (rg == nullptr) return;
    const uint32_t ng = dg.dwNumCampioni;
    unsigned char notFound = 0;
    // The junction is converted here into its own float area, so the result does not depend on
    // whether that measure has been computed yet.
    m_pSensori->ConvertiMisura(static_cast<short>(dg.wSensore), rg, vg, dg.fParametri, ng, &notFound,
                               dg.fGuadagno, dg.fOffset, 0);
    const int pi = m_pDatiMisura[i].nIntervallo;
    const int pg = IntervalloCodice(dg.nFrequenza);
    // A zero interval would divide by zero or stop the loop from advancing, and ng - 1 would wrap
    // on an empty channel.
    if (pi <= 0 || pg <= 0 || ng == 0) return;
    uint32_t j = 0;
    // The time is 64-bit so that adding the interval cannot wrap near the end of a 32-bit
    // duration. Junction values are held, not interpolated: at 10 ms against 100 ms, samples 0 to
    // 9 take junction sample 0 and sample 10 takes sample 1.
    for (uint64_t t = 0; t < m_descprova.dwDurata && j < m_pDescMisure[i].dwNumCampioni; t += pi, ++j) {
        // Past the junction's last sample its last value stands.
        const uint64_t k = std::min<uint64_t>(t / pg, ng - 1);
        vi[j] += vg[k];
    }
}

// Replaces short holds of a repeated nonzero value with a straight ramp to the next different
// value, in place. Returns how many starting points were covered, or n when the input is left
// alone for a bad interval or too few samples.
uint32_t CMvq::CalcolaFiltroSpeed(float* v, uint32_t n, short intervalMs) {
    if (v == nullptr || intervalMs <= 0) return n;
    // Samples in a window of 2000 ms: 20 at an interval of 100 ms. An interval above 2000 ms gives
    // 0, and then nothing is changed.
    const uint32_t w = 2000u / static_cast<uint32_t>(intervalMs);
    if (n < w) return n;
    // Starting points end w samples early because the search reads up to v[i + w - 1].
    for (uint32_t i = 0; i < n - w;) {
        // Zeros are not ramped, so a standstill stays at zero until the first nonzero sample.
        if (v[i] != 0.0f || std::isnan(v[i])) {
            uint32_t j = 1;
            while (j < w && !(v[i + j] != v[i])) ++j;
            // A hold that fills the window is passed one sample at a time until the change is less
            // than w away. With w = 20 and 30 equal samples followed by a change, the ramp starts
            // at sample 11.
            if (j < w) {
                if (j > 1) {
                    const float a = v[i], b = v[i + j];
                    // For 10, 10, 10, 16 the change is at j = 3, and the two middle samples become
                    // 12 and 14.
                    for (uint32_t k = 1; k < j; ++k)
                        v[i + k] = a + static_cast<float>(k) * (b - a) / static_cast<float>(j);
                }
                // The sample that differed becomes the next starting point.
                i += j;
                continue;
            }
        }
        ++i;
    }
    return n - w;
}

// Finishes the converted values in a fixed order: gain and offset, low-pass passes, then the sign.
int CMvq::CalcolaMulSommaSmooth(int i) {
    const int fatto = m_guadagnoFatto;
    // Cleared before any exit, so the skipped gain holds for one call and cannot leak into a later
    // computation of the same measure.
    m_guadagnoFatto = -1;
    if (!IsValidChannelIdx(i) || m_pDescMisure == nullptr || m_ppFloat[i] == nullptr) return 0;
    const ST_DESCMISURE& d = m_pDescMisure[i];
    float* v = m_ppFloat[i];
    const uint32_t n = d.dwNumCampioni;
    if (fatto != i)
        for (uint32_t k = 0; k < n; ++k) v[k] = v[k] * d.fGuadagno + d.fOffset;
    // Bit 0x400 switches the low-pass off whatever the pass count says.
    if ((d.wSmooth & 0x400u) == 0) {
        // The low five bits are a signed pass count: 3 filters three times, while 0x1F is -1 and
        // filters nothing.
        int p = d.wSmooth & 0x1F;
        if (p & 0x10) p -= 32;
        if (p >= 1 && p <= 10)
            for (int k = 0; k < p; ++k) PassaBasso(v, n);
    }
    // Negation comes after the offset: a sample of 2 with gain 3 and offset 1 ends as -7, not -5.
    if (m_pDescMisure2[i].bNega)
        for (uint32_t k = 0; k < n; ++k) v[k] = -v[k];
    return 0;
}

// ---------------------------------------------------------------------------
// Math measures

bool CMvq::CalcolaMisuraMatematica(int i) {
    // Computes one math measure, choosing the run computation or the formula engine by its kind.
    // Physical indices are refused.
    if (i < Fisiche(m_descprova) || !IsValidChannelIdx(i) || m_pDescMisure == nullptr) return false;
    ST_DESCMISURE& d = m_pDescMisure[i];
    // Stored before the computation because the formula engine reads interval and rate through
    // GetPeriodoMs and GetFrequenzaHz.
    m_pDatiMisura[i].nIntervallo = IntervalloCodice(d.nFrequenza);
    m_pDatiMisura[i].nHertz = HertzCodice(d.nFrequenza);
    bool ok = false;
    switch (d.wTipoFunzioneMat) {
        case 1:
            ok = m_pRuns && m_pRuns->CalcolaMisuraVelocitaJuniorDragster(i);
            break;
        case 4:
            ok = m_pRuns && m_pRuns->CalcolaMisuraAccelerazioneJuniorDragster(i);
            break;
        case 5:
            ok = m_pRuns && m_pRuns->CalcolaMisuraVelocitaFullScaleDragster(i);
            break;
        case 6: {
            const std::string out = FileApplicazione(m_appDir, "FIA_comp_output.txt");
            struct stat st;
            // An output file left by an earlier computation is removed before the new one begins.
            if (stat(out.c_str(), &st) == 0) std::remove(out.c_str());
            // Indices of the measures of kinds 7 to 11, with -1 for an absent kind. If a kind
            // occurs twice the later measure is used.
            int last[5] = {-1, -1, -1, -1, -1};
            for (int k = Fisiche(m_descprova); k < GetNMisure(); ++k) {
                const int kind = m_pDescMisure[k].wTipoFunzioneMat;
                if (kind >= 7 && kind <= 11) last[kind - 7] = k;
            }
            ok = m_pRuns && m_pRuns->CalcolaMisuraFlagFIA(i, last[0], last[1], last[2], last[3], last[4]);
            break;
        }
        case 7:
        case 8:
        case 9:
        case 10:
        case 11:
            // Nothing is computed here for these kinds; their indices are handed to the kind 6
            // computation.
            ok = true;
            break;
        case 12:
            ok = m_pRuns && m_pRuns->CalcolaMisuraLimiterFMI(i);
            break;
        default:
            // Kind 0 and the built-in kinds 2 and 3 arrive here; a result other than 1 counts as
            // failure.
            ok = m_pMathChan && m_pMathChan->ParseAndExecuteFormula(this, i) == 1;
            break;
    }
    // The distance curve derives from the reference measure, so it is rebuilt whenever those
    // values may have changed, even after a failure.
    if (i == m_descprova.nDistcode) CalcolaSpazio();
    return ok;
}

// Length in ms of the longest physical measure: 6000 samples at 10 ms give 60000. Math measures do
// not count.
uint32_t CMvq::GetDurataProva() const {
    uint32_t best = 0;
    if (m_pDescMisure == nullptr) return 0;
    for (int i = 0; i < Fisiche(m_descprova); ++i) {
        const uint32_t ms = static_cast<uint16_t>(IntervalloCodice(m_pDescMisure[i].nFrequenza));
        best = std::max(best, ms * m_pDescMisure[i].dwNumCampioni);
    }
    return best;
}

// Sums the laps, taking the true lap time and falling back on the plain one where the true time is
// 0.
uint32_t CMvq::GetDurataProvaDaGiri() const {
    uint32_t s = 0;
    for (int k = 0; k < NumGiri(); ++k)
        s += m_pDatiGiro[k].dwTempoGiroVero ? m_pDatiGiro[k].dwTempoGiroVero : m_pDatiGiro[k].dwTempoGiro;
    return s;
}

// Both outputs are written even when the result is false, so a caller may ignore the result and
// use the zeros.
bool CMvq::GetMathFunzPos(int& function, int& position, int kind) {
    switch (kind) {
        case 1:
        case 5:
            function = 19, position = 0;
            return true;
        case 2:
            function = 70, position = 0;
            return true;
        case 3:
            function = 71, position = 0;
            return true;
        case 4:
            function = 2, position = 11;
            return true;
        default:
            function = 0, position = 0;
            return false;
    }
}

// The old values are dropped, not copied, so the caller must recompute the measures afterwards.
// Sample counts have to be up to date beforehand, since the pointers are laid out again here.
bool CMvq::SostituisciAreaFloat(uint64_t floatBytes) {
    float* area = nullptr;
    const size_t count = static_cast<size_t>(floatBytes / 4);
    // The new area is obtained before the old one is freed, so a failure leaves the run intact. A
    // size of 0 is valid and leaves no area.
    if (count > 0 && (area = NuovaAreaFloat(count)) == nullptr) return false;
    std::free(m_pFloat);
    m_pFloat = area;
    m_descprova.dwDimFloat = static_cast<uint32_t>(floatBytes);
    LoadChannelPointers(0, 1);
    return true;
}

// Makes room for one more measure but leaves the measure count and float size to the caller. The
// new pointer table is all null, so LoadChannelPointers must run before values are used.
bool CMvq::CresciMisure(uint64_t floatBytes) {
    const int n = GetNMisure();
    ST_DESCMISURE* d = nullptr;
    ST_DESCMISURE2* d2 = nullptr;
    ST_DATIMISURA* w = nullptr;
    float** pf = nullptr;
    const size_t count = static_cast<size_t>(floatBytes / 4);
    if (!Nuovo(d, n + 1) || !Nuovo(d2, n + 1) || !Nuovo(w, n + 1) || !Nuovo(pf, n + 1)) {
        // Arrays not reached or not obtained are null, and deleting those does nothing.
        delete[] d, delete[] d2, delete[] w, delete[] pf;
        return false;
    }
    // The float area grows in place where it can (no second copy of the
    // values beside it); the new part is zeroed.
    const size_t held = m_pFloat ? std::min<size_t>(count, m_descprova.dwDimFloat / 4) : 0;
    float* area = nullptr;
    if (count > 0) {
        // Resizing comes after the small allocations because a successful realloc cannot be
        // undone, whereas a failed one leaves the old area valid. No step after it can fail.
        area = m_pFloat ? static_cast<float*>(std::realloc(m_pFloat, count * sizeof(float)))
                        : NuovaAreaFloat(count);
        if (area == nullptr) {
            delete[] d, delete[] d2, delete[] w, delete[] pf;
            return false;
        }
        if (m_pFloat) std::memset(area + held, 0, (count - held) * sizeof(float));
    } else {
        std::free(m_pFloat);
    }
    // Copies the n old entries; entry n stays zeroed for the new measure.
    std::memcpy(d, m_pDescMisure, n * sizeof *d);
    std::memcpy(d2, m_pDescMisure2, n * sizeof *d2);
    std::memcpy(w, m_pDatiMisura, n * sizeof *w);
    delete[] m_pDescMisure, delete[] m_pDescMisure2, delete[] m_pDatiMisura, delete[] m_ppFloat;
    m_pDescMisure = d, m_pDescMisure2 = d2, m_pDatiMisura = w, m_ppFloat = pf, m_pFloat = area;
    return true;
}

// Copies a definition into the records of measure i. Sampling code, sample count and kind are the
// caller's to set, because they affect the size of the float area.
void CMvq::RiempiDescrizioneMatematica(int i, const MVQDESCMISMATH& def) {
    ST_DESCMISURE& d = m_pDescMisure[i];
    ST_DESCMISURE2& d2 = m_pDescMisure2[i];
    std::memcpy(d.szNome, def.szNome, sizeof d.szNome);
    std::memcpy(d.szUdm, def.szUnita, sizeof d.szUdm);
    d.wSmooth = def.wCodice;
    d.wCategoria = def.wCategoria;
    d.fMin = def.fMin;
    d.fMax = def.fMax;
    m_pDatiMisura[i].fLimInf = def.fMin;
    m_pDatiMisura[i].fLimSup = def.fMax;
    // One memset clears two members, which relies on fUlteriori directly following fParametri in
    // the record.
    std::memset(d.fParametri, 0, sizeof d.fParametri + sizeof d.fUlteriori);
    std::memcpy(d.szFormula, def.szFormula, sizeof d.szFormula);
    std::memcpy(d.szFormula2, def.szTesto2, sizeof d.szFormula2);
    d.dwMath676 = def.dwCopiato;
    d2.b114 = 1;
    d2.b113 = static_cast<uint8_t>(def.dwDecimali);
    // A definition with both numbers zero keeps what the record already holds.
    if (def.dwFunzione != 0 || def.dwPosizione != 0) {
        d2.dwFunzione = def.dwFunzione;
        d2.dwPosizione = def.dwPosizione;
        if (m_descprova2.wFunzioniPresenti == 0) m_descprova2.wFunzioniPresenti = 1;
    }
}

void CMvq::ScegliRiferimentoDopoModifica(int i, bool request) {
    if (!request) return;
    // A category 3 measure becomes the reference itself; otherwise the first speed measure found
    // from index 0 does, or -1 if there is none.
    m_descprova.nDistcode = static_cast<int16_t>(m_pDescMisure[i].wCategoria == 3 ? i : GetIndexForSpeed(-1));
    CalcolaSpazio();
}

// Appends a math measure and recomputes the math measures. The failing returns come before any
// header count changes, so 0 means the run is as it was.
int CMvq::AggiungiCanaleMatematico(const MVQDESCMISMATH& def, int builtIn, int kind) {
    if (m_descprova.dwDimFloat == 0 || m_descprova.dwDimRaw == 0 || m_pDescMisure == nullptr) return 0;
    const int n = GetNMisure();
    if (n + 1 > kMaxMisure) return 0;
    const short code = static_cast<short>(def.wCodiceFrequenza);
    const uint32_t count = CalcolaCampioniCanaleMatematico(HertzCodice(code));
    // Summed in 64 bits, so an area too large for the 32-bit header field is refused instead of
    // wrapping.
    const uint64_t bytes = uint64_t(m_descprova.dwDimFloat) + 4ull * count;
    if (bytes > 0xFFFFFFFFull || bytes > MVQ_MAX_AREA) return 0;
    if (!CresciMisure(bytes)) return 0;
    ST_DESCMISURE& d = m_pDescMisure[n];
    RiempiDescrizioneMatematica(n, def);
    d.qwPrimo = 1;
    d.qwSecondo = 1;
    d.dwPredefinita = builtIn ? 2 : 0;
    d.wSensore = 71;
    d.nFrequenza = code;
    d.dwNumCampioni = count;
    d.fGuadagno = 1.0f;
    d.qwMathCorrente = 1;
    d.b689 = 255;
    // The kind picks the branch in CalcolaMisuraMatematica; 0 means that the formula is evaluated.
    d.wTipoFunzioneMat = static_cast<uint16_t>(kind);
    m_pDatiMisura[n].nIntervallo = IntervalloCodice(code);
    m_pDatiMisura[n].nHertz = HertzCodice(code);
    // Updated after CresciMisure, which needs the old size to know how much to keep and where
    // zeroing starts.
    m_descprova.dwDimFloat = static_cast<uint32_t>(bytes);
    m_descprova.nMisure = static_cast<int16_t>(n + 1);
    m_descprova.nMisureMatematiche = static_cast<uint16_t>(n + 1 - Fisiche(m_descprova));
    // Must follow the new count and the new measure's sample count, which decide the pointer
    // layout.
    LoadChannelPointers(0, 1);
    m_descprova.dwLunghezzaFile = CalcolaLunghezzaFile();
    // The new measure still holds zeros here; if it is the reference, its computation below builds
    // the curve again.
    ScegliRiferimentoDopoModifica(n, def.dwVelRiferimento != 0);
    m_dwModificato = 1;
    delete m_pMisure;
    m_pMisure = new CMvqMisure(*this);
    // The whole set is recomputed, since other formulas may depend on the added measure.
    for (int k = Fisiche(m_descprova); k < GetNMisure(); ++k) CalcolaMisura(k, 0);
    if (m_pRuns) m_pRuns->AggiornaMisureTratti();
    return 1;
}

// Rewrites math measure i from a definition. An index past the end adds a new measure instead, and
// a physical index is refused.
int CMvq::AggiornaCanaleMatematico(const MVQDESCMISMATH& def, int i) {
    if (i >= GetNMisure()) return AggiungiCanaleMatematico(def, 0, 0);
    if (i < Fisiche(m_descprova) || m_pDescMisure == nullptr) return 0;
    ST_DESCMISURE& d = m_pDescMisure[i];
    const short code = static_cast<short>(def.wCodiceFrequenza);
    if (code != d.nFrequenza) {
        const uint32_t count = CalcolaCampioniCanaleMatematico(HertzCodice(code));
        // The area loses the old samples and gains the new: 4000 bytes with 100 samples becoming
        // 200 gives 4000 - 400 + 800 = 4400.
        const uint64_t bytes = uint64_t(m_descprova.dwDimFloat) - 4ull * d.dwNumCampioni + 4ull * count;
        if (bytes > 0xFFFFFFFFull || bytes > MVQ_MAX_AREA) return 0;
        const uint32_t oldCount = d.dwNumCampioni;
        // Set before the swap because the pointers of the measures that follow depend on it, and
        // restored if the area cannot be had.
        d.dwNumCampioni = count;
        if (!SostituisciAreaFloat(bytes)) {
            d.dwNumCampioni = oldCount;
            return 0;
        }
        d.nFrequenza = code;
        m_pDatiMisura[i].nIntervallo = IntervalloCodice(code);
        m_pDatiMisura[i].nHertz = HertzCodice(code);
        m_descprova.dwLunghezzaFile = CalcolaLunghezzaFile();
        m_dwModificato = 1;
        // The new area starts zeroed, so the physical values have to be rebuilt before the
        // formulas that read them.
        for (int k = 0; k < Fisiche(m_descprova); ++k) CalcolaMisura(k, 0);
    }
    RiempiDescrizioneMatematica(i, def);
    // An updated measure is computed from its formula from now on, even if it was a built-in kind
    // before.
    d.wTipoFunzioneMat = 0;
    ScegliRiferimentoDopoModifica(i, def.dwVelRiferimento != 0);
    for (int k = Fisiche(m_descprova); k < GetNMisure(); ++k) CalcolaMisura(k, 0);
    m_dwModificato = 1;
    delete m_pMisure;
    m_pMisure = new CMvqMisure(*this);
    if (m_pRuns) m_pRuns->AggiornaMisureTratti();
    return 1;
}

// Adds or updates a math measure by name. Returns -1 with the outputs untouched for a definition
// not in use, otherwise 0 even if nothing was done; added tells whether it took effect.
int CMvq::AggiungiCanaleMatematicoApertura(const MVQDESCMISMATH& def, short* index, int* added) {
    if (def.dwInUso != 1) return -1;
    int a = 0;
    short idx = -1;
    const std::string name = Campo(def.szNome, sizeof def.szNome);
    int found = -1;
    for (int k = Fisiche(m_descprova); k < GetNMisure() && m_pDescMisure; ++k)
        if (UgualeNoCase(NomeMisura(k), name)) {
            found = k;
            break;
        }
    if (found < 0) {
        if (AggiungiCanaleMatematico(def, 0, 0)) {
            // AggiungiCanaleMatematico appends, so the new measure is the last one.
            idx = static_cast<short>(GetNMisure() - 1);
            a = 1;
        }
    } else if (def.dwAggiorna == 1) {
        // A name already present is updated on request alone; otherwise the index comes back as -1
        // and added as 0.
        if (AggiornaCanaleMatematico(def, found)) {
            idx = static_cast<short>(found);
            a = 1;
        }
    }
    if (index) *index = idx;
    if (added) *added = a;
    return 0;
}

int CMvq::EliminaCanaleMatematico(int i) {
    const int n = GetNMisure(), p = Fisiche(m_descprova);
    if (i < p || i >= n || m_pDescMisure == nullptr) return -1;
    const uint32_t count = m_pDescMisure[i].dwNumCampioni;
    // The recorded size shrinks, but the memory block is kept. Physical samples lie before the
    // math ones and stay in place, so recomputing the math measures is enough.
    m_descprova.dwDimFloat -= std::min<uint32_t>(m_descprova.dwDimFloat, 4u * count);
    for (int k = i; k + 1 < n; ++k) {
        m_pDescMisure[k] = m_pDescMisure[k + 1];
        m_pDescMisure2[k] = m_pDescMisure2[k + 1];
        m_pDatiMisura[k] = m_pDatiMisura[k + 1];
    }
    m_descprova.nMisure = static_cast<int16_t>(n - 1);
    m_descprova.nMisureMatematiche = static_cast<uint16_t>(n - 1 - p);
    LoadChannelPointers(0, 1);
    const int r = m_descprova.nDistcode;
    // A reference before the removed measure keeps its index. One after it moves down, 7 to 6 when
    // measure 5 goes, and if it was the removed measure itself a speed measure is searched for.
    if (r >= 0 && i <= r) {
        int next = i < r ? r - 1 : -1;
        if (next < 0 || m_pDescMisure[next].wCategoria != 3) next = GetIndexForSpeed(-1);
        m_descprova.nDistcode = static_cast<int16_t>(next);
        CalcolaSpazio();
    }
    for (int k = p; k < GetNMisure(); ++k) CalcolaMisura(k, 0);
    m_descprova.dwLunghezzaFile = CalcolaLunghezzaFile();
    m_dwModificato = 1;
    delete m_pMisure;
    m_pMisure = new CMvqMisure(*this);
    if (m_pRuns) m_pRuns->AggiornaMisureTratti();
    return 0;
}

// ---------------------------------------------------------------------------
// Built-in math measures

void CMvq::AssicuraPresenzaCanaleMatematico(int kind, int compute) {
    // Makes sure a built-in math measure exists with a formula fitted to this run. It gives up
    // with a log line when a source measure the kind needs is absent.
    const int n = m_pDescMisure ? GetNMisure() : 0;
    int S = -1, R = -1, E = -1;
    bool speed = false;
    for (int k = 0; k < n; ++k) {
        if (S < 0 && m_pDescMisure[k].wSensore == 77) S = k;
        if (R < 0 && m_pDescMisure[k].wSensore == 0) R = k;
        const std::string name = NomeMisura(k);
        // Names are compared with exact case here, and the last "Engine" found is the one used.
        if (name == "Engine") E = k;
        if (name == "Speed") speed = true;
    }
    bool missing = kind < 1 || kind > 12;
    if (kind == 1 || kind == 4 || kind == 5) missing = S < 0;
    if (kind == 2 || kind == 3) missing = S < 0 || R < 0;
    if (kind == 12) missing = E < 0;
    if (missing) {
        qel::LogText(LOG_INFO, "INFO:  QEL: Wrong math channel insertion attempt!\n");
        return;
    }
    // A measure of that name, physical ones included, already serves the purpose.
    if (kind == 1 && speed) return;
    if (kind == 1 && m_pDescMisure[S].fParametri[1] == 0.0f) m_pDescMisure[S].fParametri[1] = 4.0f;
    if (kind == 5 && m_pDescMisure[S].fParametri[0] > 1000.0f) m_pDescMisure[S].fParametri[0] = 40.0f;

    unsigned t1 = 18, t2 = 80;
    int wheel = 1524;
    if (NumRun() > 0) {
        const ST_RUNINFO_DRAG& r = *reinterpret_cast<const ST_RUNINFO_DRAG*>(&m_pRunInfo[0]);
        const uint32_t a = r.dwDentiPignone, b = r.dwDentiCorona;
        // Ordering the two tooth counts keeps t1 / t2 at or below 1 whichever way they were
        // stored. A zero takes its default: 0 and 60 become 18 and 60.
        t1 = std::min(a, b);
        t2 = std::max(a, b);
        if (t1 == 0) t1 = 18;
        if (t2 == 0) t2 = 80;
        const float c = r.fCirconferenza;
        // A circumference not finite or beyond an int counts as 0.
        const bool valid = std::isfinite(c) && std::fabs(c) < 2147483647.0f;
        const int w = valid ? static_cast<int>(c) : 0;
        // The fraction is dropped, so a circumference below 1 counts as 0 and keeps the default.
        if (w != 0) wheel = w;
    }
    IUserUnitOfMeasureManager& u = CMvq::SistemaMisura(m_pSensori);
    // Reciprocal of the unit's factor to m/s, used to express a computed speed in the display
    // unit.
    const float f = 1.0f / u.GetConvVelToMs();
    const std::string sName = S >= 0 ? NomeMisura(S) : "", rName = R >= 0 ? NomeMisura(R) : "";

    MVQDESCMISMATH def;
    def.dwInUso = 1;
    def.dwAggiorna = 0;
    def.dwRiservato1 = 1;
    // Becomes the smoothing word of the measure: no low-pass passes.
    def.wCodice = 0;
    struct Riga {
        const char* name;
        const char* unit;  // null: the speed unit
        uint16_t cat;
        float lo, hi;
        int freq;  // -1: of the source
        unsigned dec, ref;
    };
    static const Riga rows[12] = {
        {"Speed", nullptr, 3, 0, 85, -1, 2, 1},      {"CVT", "", 1, 0, 6, -1, 2, 1},
        {"Drive", "%", 1, 0, 130, -1, 2, 1},         {"Linear", "g", 1, -1, 3, -1, 2, 1},
        {"SpeedCalc", nullptr, 3, 0, 200, -1, 2, 1}, {"FlagFIA", "", 8, -1, 2, 5, 2, 0},
        {"LimitFIA", "", 8, -1, 2, 5, 2, 0},         {"ValFIA", "", 8, -1, 2, 5, 2, 0},
        {"IntegFIA", "", 8, 0, 20, 5, 2, 0},         {"Ctr30FIA", "", 8, 0, 30, 5, 0, 0},
        {"Ctr100FIA", "", 8, 0, 100, 5, 0, 0},       {"FMI_Limiter", "", 8, 0, 100, -1, 3, 0},
    };
    // The range check above guarantees a kind from 1 to 12.
    const Riga& row = rows[kind - 1];
    std::memset(def.szNome, 0, sizeof def.szNome);
    std::memset(def.szUnita, 0, sizeof def.szUnita);
    qel_strlcpy(def.szNome, row.name, sizeof def.szNome);
    qel_strlcpy(def.szUnita, row.unit ? row.unit : u.GetStrVelocita().c_str(), sizeof def.szUnita);
    def.wCategoria = row.cat;
    def.fMin = row.lo;
    def.fMax = row.hi;
    const int src = kind == 12 ? E : S;
    // Kinds 6 to 11 have a fixed code, so the source is not indexed when it may be -1.
    def.wCodiceFrequenza = static_cast<uint16_t>(row.freq >= 0 ? row.freq : m_pDescMisure[src].nFrequenza);
    def.dwDecimali = row.dec;
    def.dwVelRiferimento = row.ref;
    int fn = 0, pos = 0;
    // Kinds without an entry get zeros, which RiempiDescrizioneMatematica takes as nothing to set.
    GetMathFunzPos(fn, pos, kind);
    def.dwFunzione = static_cast<u32>(fn);
    def.dwPosizione = static_cast<u32>(pos);
    std::string formula;
    switch (kind) {
        case 1:
            // A source value of 6000 with 18 and 80 teeth, wheel 1524 and f = 1 gives 0.1 * 18 *
            // 1524 / 80 = 34.29.
            formula = FormatoC("(%s / 60000) * %d * %d * %.4f / %d", sName.c_str(), t1, wheel, f, t2);
            break;
        case 2:
            formula = FormatoC("%s / %s", rName.c_str(), sName.c_str());
            break;
        case 3:
            // With 5000 for the first measure and 4500 for the second this gives (1 - 0.1) * 100 =
            // 90.
            formula = FormatoC("(1 - ((%s - %s) / %s)) * 100", rName.c_str(), sName.c_str(), rName.c_str());
            break;
        case 4:
            // The last factor turns m/s2 into g and is written as 0.1020.
            formula = FormatoC("(deriv((((%s / 60000) * %d) * %d) / %d) * %.4f)", sName.c_str(), t1, wheel,
                               t2, 0.10197317600250244);
            break;
        case 5:
            formula = FormatoC("%s / %.4f", sName.c_str(), m_pDescMisure[S].fParametri[0]);
            break;
        case 6:
            // From here on the text is a label: these kinds are dispatched by number and their
            // formula is not evaluated.
            formula = "FlagFIA";
            break;
        case 7:
            formula = "LimitFIA";
            break;
        case 8:
            formula = "ValFIA";
            break;
        case 9:
            formula = "IntegFIA";
            break;
        case 10:
            formula = "Ctr30FIA";
            break;
        case 11:
            formula = "Ctr100FIA";
            break;
        default:
            formula = "LimiterFMI";
            break;
    }
    std::memset(def.szFormula, 0, sizeof def.szFormula);
    qel_strlcpy(def.szFormula, formula.c_str(), sizeof def.szFormula);

    // Searches the math measures alone and ignores case.
    auto cerca = [this, &def]() {
        const std::string name = Campo(def.szNome, sizeof def.szNome);
        for (int k = Fisiche(m_descprova); k < GetNMisure(); ++k)
            if (UgualeNoCase(NomeMisura(k), name)) return k;
        return -1;
    };
    auto formulaDi = [this, &def](int k) {
        std::memcpy(m_pDescMisure[k].szFormula, def.szFormula, sizeof def.szFormula);
    };
    int target = cerca();
    bool added = false;
    if (target < 0) {
        if (!AggiungiCanaleMatematico(def, 1, kind)) return;
        target = GetNMisure() - 1;
        added = true;
    } else {
        // An existing measure gets the new formula but keeps its limits, unit and sampling code.
        formulaDi(target);
    }
    // Kinds 6 to 11 must run at code 5. An existing measure at another code is removed and added
    // again, because its sample count has to change too.
    if (!added && kind >= 6 && kind <= 11 && m_pDescMisure[target].nFrequenza != 5) {
        EliminaCanaleMatematico(target);
        AggiungiCanaleMatematico(def, 1, kind);
        // Removal and addition shift the indices, so the old target no longer holds.
        target = cerca();
        if (target >= 0) formulaDi(target);
        added = true;
    }
    // An add has computed every math measure already.
    if (compute == 1 && !added && target >= 0) CalcolaMisura(target, 0);
}
