/*
 * Keeps one recorded test in memory and works out its channel values, statistics, file length,
 * date and channel lookups. AllocProva sizes the arrays from the counts in m_descprova and
 * m_descprova2, so those records must be filled first. LoadChannelPointers then divides the raw
 * and float areas into consecutive channel blocks, and CalcolaMisura fills one float block,
 * filters it and stores its statistics in m_pDatiMisura. A null entry in m_ppFloat means the
 * channel has no block, and the sample loops here allow for it. FreeProva drops the arrays but
 * leaves the counts, which is why AllocProva can begin by calling it.
 */
#include "Mvq.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Frazioni.h"
#include "MvqMisura.h"
#include "MvqRun.h"
#include "Sensori.h"
#include "_tables_messaggi_mvq.h"
#include "data_ora.h"
#include "qel_strlcpy.h"
#include "user-units-of-measure-manager.h"

const std::string CMvq::strNulla;
const std::string CMvq::SEPARATOR_MAP_MVQ_START = " [ ";
const std::string CMvq::SEPARATOR_MAP_MVQ_END = " ] ";
const std::string CMvq::SEPARATOR_MVQ_RUN = " :  ";
const std::string CMvq::SEPARATOR_RUN_LAP = "/";
const std::string CMvq::SEPARATOR_LAP_SPLIT = "/";
const std::string CMvq::SEPARATOR_SPLIT_TEMPO = " - ";

namespace {

// Only for memory from new[]. The pointer is nulled, so releasing it twice is harmless.
template <typename T>
void Release(T*& p) {
    delete[] p;
    p = nullptr;
}

// n zeroed elements, or false when they cannot be had.
template <typename T>
bool Alloc(T*& p, size_t n) {
    p = new (std::nothrow) T[n];
    if (p == nullptr) return false;
    // Clearing by bytes requires T to be plain data; the entries of a pointer table such as
    // m_ppRaw start out null.
    std::memset(static_cast<void*>(p), 0, n * sizeof(T));
    return true;
}

// A sample area: as Alloc, asking first for huge pages where the system
// gives them on request, so that its first writes fault once per huge page
// instead of once per page.
template <typename T>
bool AllocArea(T*& p, size_t n) {
    p = new (std::nothrow) T[n];
    if (p == nullptr) return false;
    CMvq::PagineGrandi(p, n * sizeof(T));
    std::memset(static_cast<void*>(p), 0, n * sizeof(T));
    return true;
}

// A negative count from the record becomes 0; converted directly to size_t it would turn into a
// huge element count.
size_t Count(int16_t n) {
    return n > 0 ? static_cast<size_t>(n) : 0;
}

// Text of a fixed-size field: up to its first zero byte or its end.
std::string Field(const char* p, size_t size) {
    size_t n = 0;
    while (n < size && p[n] != 0) ++n;
    return std::string(p, n);
}

// One "%d" of the date: leading white space, a sign, digits; the value
// saturates at the int range.
bool ScanInt(const char*& p, int& out) {
    // Works on a copy of the position, so a failed scan leaves both p and out as they were.
    const char* q = p;
    while (std::isspace(static_cast<unsigned char>(*q))) ++q;
    bool neg = false;
    if (*q == '-' || *q == '+') neg = *q++ == '-';
    if (!std::isdigit(static_cast<unsigned char>(*q))) return false;
    long long v = 0;
    while (std::isdigit(static_cast<unsigned char>(*q))) {
        // Accumulation stops once v has passed INT_MAX, so v cannot overflow, yet the remaining
        // digits are still consumed. For "99999999999" v stops at 9999999999 and out becomes
        // INT_MAX.
        if (v <= INT_MAX) v = v * 10 + (*q - '0');
        ++q;
    }
    if (neg) v = -v;
    out = v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : static_cast<int>(v));
    p = q;
    return true;
}

// A blank matches any run of white space, even an empty one, as in a scanf format; any other
// character must match exactly, and p stays put when it does not.
bool ScanLiteral(const char*& p, char c) {
    if (c == ' ') {
        while (std::isspace(static_cast<unsigned char>(*p))) ++p;
        return true;
    }
    if (*p != c) return false;
    ++p;
    return true;
}

int Clamp(long long v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : static_cast<int>(v));
}

// Largest multiple of 65536 not above v.
int64_t Floor64k(int64_t v) {
    // Integer division truncates toward zero, so a negative v is rounded up by magnitude and
    // negated: -1 gives -65536, and -65536 stays -65536.
    return (v >= 0 ? v / 65536 : -((-v + 65535) / 65536)) * 65536;
}

}  // namespace

// These four settings are static: a change applies to every CMvq object at once.
bool CMvq::m_bMvqDisableNotMarker = false;
bool CMvq::m_bEnableThreasholdXLapTime = false;
bool CMvq::m_bEnablePertinenza = false;
uint32_t CMvq::m_dwThreasholdXLapTime = 0;

CMvq::CMvq(const std::string& appDir, CTipoVeicolo& vehicle, CSensori* sensors, CMvqGestMathChan* engine,
           int index)
    : CFileMvq(vehicle),
      m_pMisure(nullptr),
      m_pRuns(nullptr),
      m_pDescMisure(nullptr),
      m_pDescMisure2(nullptr),
      m_pDatiGiro(nullptr),
      m_pDatiGiro2(nullptr),
      m_pRunInfo(nullptr),
      m_pExtra(nullptr),
      m_pRaw(nullptr),
      m_ppRaw(nullptr),
      m_pFloat(nullptr),
      m_ppFloat(nullptr),
      m_nSpazio(0),
      m_pSpazio(nullptr),
      m_pDatiMisura(nullptr),
      m_pAggGiri(nullptr),
      m_pAggRun(nullptr),
      m_dwModificato(0),
      m_pNomeCartella(nullptr),
      m_pPathFile(nullptr),
      m_pNomeFile(nullptr),
      m_wTestLoaded(0),
      m_bFileLoaded(0),
      m_dwReadData(0),
      m_dwLenImmagine(0),
      m_pSensori(sensors),
      m_pMathChan(engine),
      m_idx(index),
      m_dwFiltriAbilitati(1),
      m_fParametroSpazio(0.0f),
      m_fConvVel(1.0f),
      m_dwMinRangeT(0),
      m_dwMaxRangeT(0),
      m_dwMinControlT(0),
      m_dwMaxControlT(0),
      m_fMinRangeD(0),
      m_fMaxRangeD(0),
      m_fMinControlD(0),
      m_fMaxControlD(0),
      m_bMiglioreDaDisabilitati(0),
      m_appDir(appDir) {
    // Bounded by both the member table and the source table, so a difference in their sizes
    // overruns neither.
    for (unsigned i = 0; i < NUM_MESSAGGI && i < kNumMessaggiMvq; ++i)
        m_tabErrMsg[i] = {kMessaggiMvq[i].code, kMessaggiMvq[i].text, "MSG_TABLE", kMessaggiMvq[i].key};
    std::memset(&m_descprova, 0, sizeof m_descprova);
    std::memset(&m_descprova2, 0, sizeof m_descprova2);
    std::memset(&m_loggerinfo, 0, sizeof m_loggerinfo);
    std::memset(&m_pargar, 0, sizeof m_pargar);
    std::memset(&m_pargar2, 0, sizeof m_pargar2);
    std::memset(m_szFirmwareRelease, 0, sizeof m_szFirmwareRelease);
    std::memset(m_szFirmware, 0, sizeof m_szFirmware);
}

// The sensors and engine pointers received by the constructor are not deleted here. Members that
// were never allocated are null, which each release accepts.
CMvq::~CMvq() {
    delete m_pRuns;
    delete m_pMisure;
    FreeProva();
    CancellaCartCirc();
    CancellaPathCirc();
    CancellaNomeFile();
}

// Returns 1 with every requested array zeroed, or 0 with all of them released again, so a caller
// never sees a partly allocated test. Any test already held is dropped first.
int CMvq::AllocProva(int withRaw, int withFloats) {
    FreeProva();
    const size_t n = Count(m_descprova.nMisure), l = Count(m_descprova.nGiri);
    // Physical channels come first and cannot outnumber all channels: nMisureFisiche 12 with
    // nMisure 10 gives 10. m_ppRaw gets this many entries, while m_ppFloat has one per channel.
    const size_t fis = Count(m_descprova.nMisureFisiche) < n ? Count(m_descprova.nMisureFisiche) : n;
    bool ok = true;
    if (n > 0)
        ok = Alloc(m_pDescMisure, n) && Alloc(m_pDatiMisura, n) && Alloc(m_pDescMisure2, n) &&
             Alloc(m_ppFloat, n);
    if (ok && l > 0) ok = Alloc(m_pDatiGiro, l) && Alloc(m_pDatiGiro2, l) && Alloc(m_pAggGiri, l);
    // Run and extra records exist from version 600 on; below that their pointers stay null.
    if (ok && m_descprova.wVersione >= 600) {
        if (m_descprova2.nRun > 0)
            ok = Alloc(m_pRunInfo, m_descprova2.nRun) && Alloc(m_pAggRun, m_descprova2.nRun);
        if (ok && m_descprova2.nExtra > 0) ok = Alloc(m_pExtra, m_descprova2.nExtra);
    }
    // dwDimRaw and dwDimFloat are byte sizes, hence the division by 2 and 4. An area that is not
    // requested stays null, and LoadChannelPointers then treats its size as 0.
    if (ok && withRaw && m_descprova.dwDimRaw / 2 > 0) ok = AllocArea(m_pRaw, m_descprova.dwDimRaw / 2);
    if (ok && fis > 0) ok = Alloc(m_ppRaw, fis);
    if (ok && withFloats && m_descprova.dwDimFloat / 4 > 0)
        ok = (m_pFloat = NuovaAreaFloat(m_descprova.dwDimFloat / 4)) != nullptr;
    if (!ok) {
        FreeProva();
        return 0;
    }
    return 1;
}

void CMvq::FreeProva() {
    Release(m_pDescMisure);
    Release(m_pDescMisure2);
    Release(m_pDatiGiro);
    Release(m_pDatiGiro2);
    Release(m_pRunInfo);
    Release(m_pExtra);
    Release(m_pRaw);
    Release(m_ppRaw);
    // This area comes from calloc in NuovaAreaFloat, so it must go back through free and not
    // through Release, which uses delete[].
    std::free(m_pFloat);
    m_pFloat = nullptr;
    Release(m_ppFloat);
    Release(m_pDatiMisura);
    Release(m_pAggGiri);
    Release(m_pAggRun);
    // -1 means no open descriptor. Resetting it keeps a second call from closing a number the
    // system may have reused.
    if (m_fdGrezzi >= 0) ::close(m_fdGrezzi);
    m_fdGrezzi = -1;
    // Swapping with an empty temporary gives the memory back; clear() would keep the capacity.
    std::vector<int64_t>().swap(m_posGrezzi);
    std::vector<int16_t>().swap(m_bufGrezzi);
    m_wTestLoaded = 0;
    m_bFileLoaded = 0;
    FreeSpazio();
}

void CMvq::PagineGrandi(void* p, size_t bytes) {
#ifdef MADV_HUGEPAGE
    const uintptr_t huge = uintptr_t(2) << 20;
    // The start is rounded up and the end down to 2 MiB, so the request covers only whole huge
    // pages inside the area. An area at 0x300000 of 0x500000 bytes gives 0x400000 to 0x800000, two
    // huge pages; a small area may give none and skips the call.
    const uintptr_t from = (reinterpret_cast<uintptr_t>(p) + huge - 1) & ~(huge - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(huge - 1);
    // The result is ignored because this is only a hint: on failure the memory works with ordinary
    // pages.
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    (void)p;
    (void)bytes;
#endif
}

// calloc supplies the zeros, so nothing is written here before the huge-page request. Returns null
// on failure; the caller owns the area and must release it with free.
float* CMvq::NuovaAreaFloat(size_t n) {
    float* p = static_cast<float*>(std::calloc(n, sizeof(float)));
    if (p != nullptr) PagineGrandi(p, n * sizeof(float));
    return p;
}

// Blocks lie back to back in channel order, with the same offsets in both areas, so the sample
// counts must be final before this call. A zero flag leaves the corresponding pointer table
// untouched.
void CMvq::LoadChannelPointers(int raw, int floats) {
    if (m_pDescMisure == nullptr) return;
    const int n = GetNMisure();
    const int fis = m_descprova.nMisureFisiche < n ? m_descprova.nMisureFisiche : n;
    const uint64_t rawCount = m_pRaw ? m_descprova.dwDimRaw / 2 : 0;
    const uint64_t floatCount = m_pFloat ? m_descprova.dwDimFloat / 4 : 0;
    // 64 bits, so that adding up 32-bit counts cannot wrap and pass the bounds test. Counts 100,
    // 50 and 200 in an area of 300 give offsets 0 and 100, then null because 350 exceeds 300; s
    // never shrinks, so later channels get null too.
    uint64_t s = 0;
    for (int i = 0; i < n; ++i) {
        const uint64_t count = m_pDescMisure[i].dwNumCampioni;
        // A block that does not lie inside its area gets no pointer.
        if (raw && i < fis && m_ppRaw) m_ppRaw[i] = s + count <= rawCount ? m_pRaw + s : nullptr;
        if (floats && m_ppFloat) m_ppFloat[i] = s + count <= floatCount ? m_pFloat + s : nullptr;
        s += count;
    }
}

// ---------------------------------------------------------------------------
// Measure computation

bool CMvq::HaVelocitaInvertita(int) const {
    return false;
}

// The order matters: values first, then the speed filter, CalcolaMulSommaSmooth, the filter chosen
// by sensor code, and the statistics last so that they describe the final samples. Returns 0 for a
// bad index or a failed computation; the later steps still run after a failed computation.
int CMvq::CalcolaMisura(int i, int option) {
    if (!IsValidChannelIdx(i) || m_pDescMisure == nullptr) return 0;
    const ST_DESCMISURE& d = m_pDescMisure[i];
    float* v = m_ppFloat[i];
    const uint32_t n = v ? d.dwNumCampioni : 0;
    m_guadagnoFatto = -1;
    bool ok;
    if (i < m_descprova.nMisureFisiche) {
        ok = CalcolaMisuraFisicaNew(i, option);
    } else {
        ok = CalcolaMisuraMatematica(i);
        // A math channel that fails is set to zeros, so no values from an earlier computation
        // remain in its block.
        if (!ok)
            for (uint32_t k = 0; k < n; ++k) v[k] = 0.0f;
    }
    if (m_dwFiltriAbilitati && d.wCategoria == 3) CalcolaFiltroSpeed(v, n, m_pDatiMisura[i].nIntervallo);
    CalcolaMulSommaSmooth(i);
    if (m_dwFiltriAbilitati && n > 0) {
        switch (d.wSensore) {
            case 10:
            case 78:
            case 79:
            case 405:
            case 413:
            case 414:
            case 198:
            case 42:
                PassaBasso(v, n);
                break;
            case 91:
            case 92:
            case 95:
            case 96: {
                // The window is a third of a second of samples: 100 Hz gives 33. Rates below 3
                // give 0, and a negative rate is caught before it could become a huge unsigned
                // window.
                const int hz = m_pDatiMisura[i].nHertz;
                MediaMobile(v, n, hz > 0 ? static_cast<unsigned>(hz / 3) : 0u);
                break;
            }
            default:
                break;
        }
    }
    // With m_bSoloValori set, the minimum, maximum and averages in m_pDatiMisura keep their
    // previous values.
    if (!m_bSoloValori) Statistiche(i);
    return ok ? 1 : 0;
}

void CMvq::Statistiche(int i) {
    const float* v = m_ppFloat[i];
    const uint32_t n = v ? m_pDescMisure[i].dwNumCampioni : 0;
    // Marks that no sample has been taken yet. The pace and function 98 branches turn a leftover
    // mark into 0; the general branch stores it, so an empty channel there ends with fMin 9e12 and
    // fMax -9e12.
    const float kNone = 9e12f;
    float mn = kNone, mx = -kNone, sum = 0.0f, counted = 0.0f;
    uint32_t nCounted = 0;
    if (HaVelocitaInvertita(i)) {
        // Paces: the slowest pace is the minimum speed, the fastest positive
        // pace the maximum.
        const float slowest = CSensori::cConversioneMinKm_Kmh / CSensori::cVelocitaMinima;
        // Paces 4, 5 and 0 give largest 5 and smallest 4. Zero is left out of smallest, where it
        // would otherwise pass for the fastest pace.
        float largest = -kNone, smallest = kNone;
        for (uint32_t k = 0; k < n; ++k) {
            if (v[k] > largest) largest = v[k];
            if (v[k] > 0.0f && v[k] < smallest) smallest = v[k];
            sum += v[k];
            if (v[k] < slowest) {
                counted += v[k];
                ++nCounted;
            }
        }
        mn = largest == -kNone ? 0.0f : largest;
        mx = smallest == kNone ? 0.0f : smallest;
        mn = CFrazioni::GetValoreSessagesimale(mn, numeroDecimaliSessagesimali);
        mx = CFrazioni::GetValoreSessagesimale(mx, numeroDecimaliSessagesimali);
        counted = CFrazioni::GetValoreSessagesimale(counted, numeroDecimaliSessagesimali);
    } else if (m_pDescMisure2[i].dwFunzione == 98) {
        // Only positive values can become the minimum: 0, 0.5 and 0.3 give 0.3 and a maximum of
        // 0.5. The counted average leaves out values at or above cStepTimeMassima.
        for (uint32_t k = 0; k < n; ++k) {
            if (v[k] > 0.0f && v[k] < mn) mn = v[k];
            if (v[k] > mx) mx = v[k];
            sum += v[k];
            if (v[k] < CSensori::cStepTimeMassima) {
                counted += v[k];
                ++nCounted;
            }
        }
        if (mn == kNone) mn = 0.0f;
        if (mx == -kNone) mx = 0.0f;
    } else {
        // Zeros count for the extremes and fMedia but not for fMediaContati: 0, 10 and 20 give
        // minimum 0, maximum 20, fMedia 10 and fMediaContati 15.
        for (uint32_t k = 0; k < n; ++k) {
            if (v[k] < mn) mn = v[k];
            if (v[k] > mx) mx = v[k];
            sum += v[k];
            if (v[k] != 0.0f) {
                counted += v[k];
                ++nCounted;
            }
        }
    }
    ST_DATIMISURA& w = m_pDatiMisura[i];
    w.fMin = mn;
    w.fMax = mx;
    w.fMedia = n > 0 ? sum / static_cast<float>(n) : 0.0f;
    w.fMediaContati = nCounted > 0 ? counted / static_cast<float>(nCounted) : 0.0f;
}

// m_fConvVel is a cached copy that IsValidReferenceSpeed uses, so this must run again after the
// unit system changes.
void CMvq::AggiornaFattoreVelocita() {
    m_fConvVel = SistemaMisura(m_pSensori).GetConvVelToMs();
}

// Uses the manager of the given sensors when there is one, else the shared reference; a null s is
// accepted.
IUserUnitOfMeasureManager& CMvq::SistemaMisura(const CSensori* s) {
    return s && s->GetSistemaMisura() ? *s->GetSistemaMisura() : IUserUnitOfMeasureManager::GetReference();
}

// ---------------------------------------------------------------------------
// File length

uint32_t CMvq::CalcolaLunghezzaFile() const {
    // Sign extension followed by unsigned arithmetic makes a negative count subtract modulo 2^32,
    // so the result is the low 32 bits of what CalcolaLunghezzaFile64 returns.
    const uint32_t n = static_cast<uint32_t>(static_cast<int32_t>(m_descprova.nMisure));
    const uint32_t l = static_cast<uint32_t>(static_cast<int32_t>(m_descprova.nGiri));
    const uint16_t v = m_descprova.wVersione;
    // Two channels, three laps, one run, no extras and 1000 raw bytes give 2276 + 2176 + 888 +
    // 4132 + 1000 = 10472.
    if (v >= 600)
        return 2276u + 1088u * n + 296u * l + 4132u * m_descprova2.nRun + 96u * m_descprova2.nExtra +
               m_descprova.dwDimRaw;
    if (v < 500) return 510u + 700u * n + 138u * l + m_descprova.dwDimRaw;
    const uint32_t h = 2048u + 1056u * n + 264u * l;
    // The image starts at the first 64 KiB boundary strictly after h: 10 channels and 20 laps give
    // h = 17888 and a start of 65536. An h already on a boundary still moves on by a whole block.
    if (v == 500) return (((h >> 16) + 1) << 16) + m_dwLenImmagine;
    // Two 64 KiB blocks from the first boundary at or after the lap records.
    return ((h + 0xFFFFu) & 0xFFFF0000u) + 0x20000u + m_dwLenImmagine;
}

// Same layouts as CalcolaLunghezzaFile, but the sum does not wrap at 4 GiB.
int64_t CMvq::CalcolaLunghezzaFile64() const {
    const int64_t n = m_descprova.nMisure, l = m_descprova.nGiri;
    const uint16_t v = m_descprova.wVersione;
    if (v >= 600)
        return 2276 + 1088 * n + 296 * l + 4132 * int64_t(m_descprova2.nRun) +
               96 * int64_t(m_descprova2.nExtra) + m_descprova.dwDimRaw;
    if (v < 500) return 510 + 700 * n + 138 * l + m_descprova.dwDimRaw;
    const int64_t h = 2048 + 1056 * n + 264 * l;
    if (v == 500) return Floor64k(h) + 0x10000 + m_dwLenImmagine;
    // Negating before and after the floor rounds up: 17888 gives 65536, and the two extra blocks
    // bring it to 196608 before the image.
    return -Floor64k(-h) + 0x20000 + m_dwLenImmagine;
}

// ---------------------------------------------------------------------------
// Names, texts and the date

std::string CMvq::GetNomeProva() const {
    // szProva may fill its field with no terminator, so it is closed in a buffer one byte longer.
    // The second buffer is a byte shorter, so a name that fills the field loses its last
    // character.
    char field[LUNNOME + 1];
    std::memcpy(field, m_pargar.szProva, LUNNOME);
    field[LUNNOME] = 0;
    char cut[LUNNOME];
    qel_strlcpy(cut, field, sizeof cut);
    return cut;
}

// Like the next two, requires the text to have been allocated with new[]; may be called
// repeatedly.
void CMvq::CancellaCartCirc() {
    Release(m_pNomeCartella);
}
void CMvq::CancellaPathCirc() {
    Release(m_pPathFile);
}
void CMvq::CancellaNomeFile() {
    Release(m_pNomeFile);
}

// Reads day-month-year hour:minute:second and stops at the first mismatch. Fields not reached keep
// the caller's values, so the arguments must be initialised; the year adjustment and the clamps
// then apply to them as well.
void CMvq::GetDataOraFile(int& year, int& month, int& day, int& hour, int& minute, int& second) const {
    char text[sizeof m_descprova.szDataOra + 1];
    std::memcpy(text, m_descprova.szDataOra, sizeof m_descprova.szDataOra);
    text[sizeof m_descprova.szDataOra] = 0;
    int* fields[6] = {&day, &month, &year, &hour, &minute, &second};
    const char seps[5] = {'-', '-', ' ', ':', ':'};
    const char* p = text;
    for (int f = 0; f < 6; ++f) {
        if (f > 0 && !ScanLiteral(p, seps[f - 1])) break;
        if (!ScanInt(p, *fields[f])) break;
    }
    // Two-digit years turn at 90: 97 becomes 1997, 5 becomes 2005. The sum is 64-bit because
    // ScanInt may have returned INT_MAX.
    const long long y = static_cast<long long>(year) + (year > 89 ? 1900 : 2000);
    year = Clamp(y, 1900, 2100);
    month = Clamp(month, 1, 12);
    day = Clamp(day, 1, 31);
    hour = Clamp(hour, 0, 23);
    minute = Clamp(minute, 0, 59);
    second = Clamp(second, 0, 59);
}

tm CMvq::GetDataOraFile70() const {
    // The zeros serve as defaults for an unreadable date: an empty text ends as 1 January 2000,
    // 00:00:00.
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    GetDataOraFile(y, mo, d, h, mi, s);
    tm t;
    std::memset(&t, 0, sizeof t);
    // tm counts years from 1900 and months from 0, so March 2021 is stored as 121 and 2.
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    CDataOra::CorreggiTm(t);
    return t;
}

// Does not check the index or m_pDescMisure; callers must do so first.
std::string CMvq::NomeMisura(int i) const {
    return Field(m_pDescMisure[i].szNome, sizeof m_pDescMisure[i].szNome);
}

std::string CMvq::GetStringaUdm(int i) const {
    if (!IsValidChannelIdx(i) || m_pDescMisure == nullptr) return "";
    const ST_DESCMISURE& d = m_pDescMisure[i];
    if (m_pSensori == nullptr) return Field(d.szUdm, sizeof d.szUdm);
    // szUdm may have no terminator, so it is copied into a buffer with room for one.
    char udm[sizeof d.szUdm + 1];
    std::memcpy(udm, d.szUdm, sizeof d.szUdm);
    udm[sizeof d.szUdm] = 0;
    return m_pSensori->GetStringaUIVis(NomeMisura(i), udm, d.wSensore);
}

std::string CMvq::GetFormatoUdm(int i) const {
    // The fallback is a usable printf format, so callers can print a value even without a valid
    // channel or sensor table.
    if (!IsValidChannelIdx(i) || m_pDescMisure == nullptr) return "%.2f";
    const ST_DESCMISURE& d = m_pDescMisure[i];
    if (m_pSensori == nullptr) return "%.2f";
    char udm[sizeof d.szUdm + 1];
    std::memcpy(udm, d.szUdm, sizeof d.szUdm);
    udm[sizeof d.szUdm] = 0;
    return m_pSensori->GetFormatoUIVis(NomeMisura(i), udm, d.wSensore);
}

// The match is exact, including case; among duplicate names the lowest index wins.
int CMvq::GetIdxMisuraFromName(const std::string& name) const {
    if (m_pDescMisure == nullptr) return -1;
    for (int i = 0; i < GetNMisure(); ++i)
        if (NomeMisura(i) == name) return i;
    return -1;
}

// ---------------------------------------------------------------------------
// Lookups

int CMvq::IndexForSensors(int from, std::initializer_list<int> sensors) const {
    if (m_pDescMisure == nullptr) return -1;
    // The search starts after from, and any negative value starts it at channel 0. Passing the
    // previous result finds the next match, so a loop must stop at -1 or it starts over. Channel
    // order decides, not the order of the codes.
    for (int i = from < 0 ? 0 : from + 1; i < GetNMisure(); ++i)
        for (int s : sensors)
            if (m_pDescMisure[i].wSensore == s) return i;
    return -1;
}

// The same codes as in GetIndexForPotentiometer; the two lists must change together.
bool CMvq::IsChanPotentiometer(int sensor) {
    return sensor == 7 || sensor == 8 || sensor == 30 || sensor == 36 || sensor == 37;
}

int CMvq::GetIndexForPotentiometer(int from) const {
    return IndexForSensors(from, {7, 8, 30, 36, 37});
}
int CMvq::GetIndexForGyro(int from) const {
    return IndexForSensors(from, {42, 3007});
}
int CMvq::GetIndexForLatAccInternal(int from) const {
    return IndexForSensors(from, {10, 405, 3003});
}
int CMvq::GetIndexForLatAccExternal(int from) const {
    return IndexForSensors(from, {198});
}
int CMvq::GetIndexForLeanAngle(int from) const {
    return IndexForSensors(from, {43});
}
int CMvq::GetIndexForGear(int from) const {
    return IndexForSensors(from, {44});
}

// Selects by category 3 instead of sensor code, with the same from convention as IndexForSensors.
int CMvq::GetIndexForSpeed(int from) const {
    if (m_pDescMisure == nullptr) return -1;
    for (int i = from < 0 ? 0 : from + 1; i < GetNMisure(); ++i)
        if (m_pDescMisure[i].wCategoria == 3) return i;
    return -1;
}

// Stricter than GetIndexForSpeed: a category 3 channel with function 97 is refused here but can be
// found there.
bool CMvq::IsChanSpeed(int i) const {
    return IsValidChannelIdx(i) && m_pDescMisure && m_pDescMisure2[i].dwFunzione != 97 &&
           m_pDescMisure[i].wCategoria == 3;
}

// The channel recorded in nDistcode is preferred if it exists and has category 3; otherwise the
// first speed channel is taken, or -1 when there is none.
int CMvq::GetReferenceSpeed() const {
    const int r = m_descprova.nDistcode;
    if (IsValidChannelIdx(r) && m_pDescMisure && m_pDescMisure[r].wCategoria == 3) return r;
    return GetIndexForSpeed(-1);
}

bool CMvq::CanSwapAccelerometers() const {
    const int a = IndexForSensors(-1, {10, 78, 79});
    return a >= 0 && IndexForSensors(a, {10, 78, 79}) >= 0;
}

// Exchanges only the sensor codes of the first two matching channels; names and samples stay in
// place. A second call restores the original state, and with fewer than two matches nothing
// changes.
void CMvq::SwapAccelerometers() {
    const int a = IndexForSensors(-1, {10, 78, 79});
    const int b = a >= 0 ? IndexForSensors(a, {10, 78, 79}) : -1;
    if (b < 0) return;
    const uint16_t s = m_pDescMisure[a].wSensore;
    m_pDescMisure[a].wSensore = m_pDescMisure[b].wSensore;
    m_pDescMisure[b].wSensore = s;
}

bool CMvq::IsValidReferenceSpeed(int i) const {
    if (!IsValidChannelIdx(i) || m_pDescMisure == nullptr || m_pDescMisure[i].wCategoria != 3) return false;
    const float* v = m_ppFloat[i];
    if (v == nullptr) return false;
    // Speed samples summed, divided by the rate and multiplied by m_fConvVel give metres, so this
    // limit stands for 100 m. At 10 Hz with factor 1 it is 1000: a constant 20 reaches it at
    // sample 50 and passes it at sample 51.
    const float limit = static_cast<float>(m_pDatiMisura[i].nHertz) * 100.0f / m_fConvVel;
    float sum = 0.0f;
    for (uint32_t k = 0; k < m_pDescMisure[i].dwNumCampioni; ++k) {
        sum += v[k];
        if (sum > limit) return true;
    }
    return false;
}

bool CMvq::IsValidGPSPosAccuracy() const {
    // A test without channels, or without this channel, counts as valid.
    if (m_pDescMisure == nullptr) return true;
    for (int i = 0; i < GetNMisure(); ++i) {
        if (NomeMisura(i) != "GPS_PosAccuracy" || m_ppFloat[i] == nullptr) continue;
        // A short recovery does not clear bad: it takes more than iNUM_RIENTRI good samples in a
        // row, and each bad one restarts that count. If iNUM_RIENTRI were 2, the third good sample
        // in a row would reset bad.
        int bad = 0, good = 0;
        for (uint32_t k = 0; k < m_pDescMisure[i].dwNumCampioni; ++k) {
            if (m_ppFloat[i][k] > fSOGLIA) {
                good = 0;
                if (++bad > iNUM_SUPERAMENTI_CONSECUTIVI) return false;
            } else if (++good > iNUM_RIENTRI) {
                bad = 0;
            }
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Distance curve

void CMvq::FreeSpazio() {
    // Pointer and count are cleared together, so no count outlives its curve. FreeProva calls this
    // too, so the curve goes with its test.
    Release(m_pSpazio);
    m_nSpazio = 0;
}
