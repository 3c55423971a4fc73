#include "ParsedChannel.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <functional>
#include <iomanip>
#include <limits>
#include <new>

#include "filesystem.h"
#include "log.h"
#include "memory-mapped-array.h"

namespace {

typedef SVqValoreBase<float> Rec;

void LogNoMem() {
    qel::LogText(LOG_ERR, "ERROR: Can't alloc mem for channel");
}

// Records moved per read or write of the store.
constexpr u64 kBlocco = 8192;
// Store bytes read at a time, at least.
constexpr u64 kFinestra = 256 * 1024;

// Two microsecond times in seconds, each rounded as static_cast<double> of
// the u64 times 1e-6: the high and low 32 bits become exact doubles through
// the exponent, and their sum is rounded once.
inline __m128d Secondi(__m128i x) {
    const __m128i basso = _mm_or_si128(_mm_and_si128(x, _mm_set1_epi64x(0xFFFFFFFFll)),
                                       _mm_set1_epi64x(0x4330000000000000ll));  // 2^52 + low
    const __m128i alto =
        _mm_or_si128(_mm_srli_epi64(x, 32), _mm_set1_epi64x(0x4530000000000000ll));  // 2^84 + high * 2^32
    const __m128d somma =
        _mm_add_pd(_mm_sub_pd(_mm_castsi128_pd(alto), _mm_set1_pd(0x1.00000001p84)), _mm_castsi128_pd(basso));
    return _mm_mul_pd(somma, _mm_set1_pd(1e-6));
}

// Two float values as doubles.
inline __m128d Doppi(const float* v) {
    return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(v))));
}

}  // namespace

CParsedChannel::CParsedChannel(const std::string& name, const std::string& basePath, s32 id, bool filter)
    : m_filter(filter),
      m_numDec(0),
      m_numDecSet(false),
      m_frequenza(0.0f),
      m_intervallo(0),
      m_tMin(std::numeric_limits<u64>::max()),
      m_tMax(0),
      m_vMin(FLT_MAX),
      m_vMax(-FLT_MAX),
      m_speed(false),
      m_accLat(false),
      m_bitField(false),
      m_fid(0),
      m_sampleFmt(kSMPL_FMT_VOID),
      m_flags(0),
      m_raw(false),
      m_intero(false),
      m_id(id),
      m_idInDevice(0),
      m_typeInDevice(kTIPO_CH_TS3_GENERIC),
      m_loggerCode(0),
      m_loggerSerial(0),
      m_scalinato(false),
      m_memorizzato(true) {
    char suffix[32];
    std::snprintf(suffix, sizeof(suffix), ".%03u.tmp", static_cast<unsigned>(id));
    CreaStore(IFileSystem::Assoluto(basePath + suffix));
    SetName(name);
}

// The store is a file of our own without a name, so that nothing is left
// when the process ends, however it ends: in the data file's folder when it
// can be made there, else in the temporary folder. Where the file system has
// no nameless files it is created exclusively (beside the data file under
// the given name, or under a unique name) and unlinked at once. When neither
// can be made the samples stay in memory.
void CParsedChannel::CreaStore(const std::string& beside) {
    int fd = -1;
    if (!beside.empty()) {
        const size_t slash = beside.find_last_of('/');
        const std::string cartella =
            slash == std::string::npos ? std::string(".") : beside.substr(0, slash + 1);
        fd = IFileSystem::CreaFileSenzaNome(cartella, beside, 0600);
    }
    if (fd < 0) {
        const std::string tmp = IFileSystem::CartellaTemporanea();
        fd = IFileSystem::CreaFileSenzaNome(tmp, tmp + "/telvano-XXXXXX", 0600);
    }
    if (fd < 0) return;
    MemoryMappedArray* mma =
        new (std::nothrow) MemoryMappedArray(fd, std::string(), 1,
                                             MemoryMappedArray::eModeAppendStream);  // bytes
    if (!mma) {
        close(fd);
        return;
    }
    mma->SetScratch(true);  // gone with the process: never synced
    m_store.reset(mma);
    m_storePath = "/proc/self/fd/" + std::to_string(fd);
}

CParsedChannel::~CParsedChannel() {
    m_store.reset();
}

// ---------------------------------------------------------------------------
// Store access, the same for a file store and the in-memory fallback. The
// last record waits in m_ultimo (a fold can still move its time); records
// before it build the current stretch, which goes to the store when it is
// full or its kind changes. A stretch of evenly spaced times keeps only its
// values.

namespace {

// Values of a block, besides its last, that go on with a regular stretch of
// the same step from a jump in time.
constexpr u64 kSaltoMinimo = 2;

}  // namespace

// Appends one record, zeroed or not: the caller sets both fields. It stays
// in place until the next append.
CParsedChannel::Rec* CParsedChannel::Spingi() {
    if (m_stato != MemoryMappedArray::eModeAppend) return nullptr;
    if (m_inAttesa && !Consegna(m_ultimo)) return nullptr;
    m_inAttesa = true;
    m_ultimo = Rec();
    return &m_ultimo;
}

bool CParsedChannel::ScriviByte(const void* p, u64 n) {
    if (m_store) return m_store->AppendElements(static_cast<const u8*>(p), n);
    try {
        const u8* b = static_cast<const u8*>(p);
        m_memByte.insert(m_memByte.end(), b, b + n);
    } catch (...) {
        return false;
    }
    return true;
}

bool CParsedChannel::LeggiByte(u64 offset, u64 n, void* out) {
    if (m_store) return m_store->ReadElements(offset, n, static_cast<u8*>(out));
    if (offset > m_memByte.size() || n > m_memByte.size() - offset) return false;
    if (n) std::memcpy(out, m_memByte.data() + offset, static_cast<size_t>(n));
    return true;
}

// Writes a stretch: n values with times t0 + i * dt and the jumps from
// m_salti[salti] on, or n whole records.
bool CParsedChannel::AggiungiTratto(const void* dati, u64 n, bool regolare, u64 t0, u64 dt, u64 salti) {
    if (n == 0) return true;
    if (m_byteTratti >> 62) return false;  // beyond what an entry's offset holds
    const Tratto t{m_nTratti, m_byteTratti * 2 + (regolare ? 1 : 0), t0, dt, salti};
    // The entry first, so that a failure leaves the index as it was; the
    // index grows geometrically.
    try {
        m_tratti.push_back(t);
    } catch (...) {
        return false;
    }
    const u64 bytes = n * (regolare ? sizeof(float) : sizeof(Rec));
    if (!ScriviByte(dati, bytes)) {
        m_tratti.pop_back();
        return false;
    }
    m_nTratti += n;
    m_byteTratti += bytes;
    return true;
}

// Writes the stretch being built; on failure its records are lost.
bool CParsedChannel::ChiudiTratto() {
    bool ok = true;
    if (!m_valori.empty()) {
        // The jumps first: a stretch not written takes them with it.
        const size_t salti = m_salti.size();
        try {
            m_salti.insert(m_salti.end(), m_saltiAperti.begin(), m_saltiAperti.end());
            ok = AggiungiTratto(m_valori.data(), m_valori.size(), true, m_inizio, m_dt, salti);
        } catch (...) {
            ok = false;
        }
        if (!ok) m_salti.resize(salti);
        m_valori.clear();
        m_saltiAperti.clear();
    } else if (!m_record.empty()) {
        ok = AggiungiTratto(m_record.data(), m_record.size(), false, m_record[0].tempo, 0, m_salti.size());
        m_record.clear();
    }
    m_corsa = 0;
    return ok;
}

// A record joins the stretch being built, where Consegna cannot add it in
// place.
bool CParsedChannel::ConsegnaAltrimenti(const Rec& r) {
    bool ok = true;
    try {
        if (!m_valori.empty()) {
            const u64 n = m_valori.size();
            if (r.tempo == m_t0 + n * m_dt) {
                if (n < kTrattoMassimo) {
                    m_valori.push_back(r.valore);
                    return true;
                }
                // Full: the next stretch goes on with the same step.
                ok = ChiudiTratto();
                IniziaValori(r.tempo);
                m_valori.push_back(r.valore);
                return ok;
            }
            ok = ChiudiTratto();
        }
        // Uneven records, watching for a run of evenly spaced ones.
        if (m_record.empty())
            m_corsa = 1;
        else
            Corsa(r.tempo - m_record.back().tempo);
        if (m_record.capacity() == 0) m_record.reserve(64);
        m_record.push_back(r);
        if (m_corsa >= kCorsaMinima) {
            // The run becomes a stretch of values; what came before it is
            // written as it is.
            const size_t da = m_record.size() - static_cast<size_t>(m_corsa);
            m_valori.reserve(std::min<u64>(kTrattoMassimo, 1024));
            for (size_t i = da; i < m_record.size(); ++i) m_valori.push_back(m_record[i].valore);
            IniziaValori(m_record[da].tempo);
            if (da > 0)
                ok = AggiungiTratto(m_record.data(), da, false, m_record[0].tempo, 0, m_salti.size()) && ok;
            m_record.clear();
            m_corsa = 0;
        } else if (m_record.size() >= kTrattoMassimo) {
            ok = ChiudiTratto() && ok;
        }
    } catch (...) {
        return false;
    }
    return ok;
}

// The waiting record and the stretch being built go to the store.
bool CParsedChannel::Scarica() {
    bool ok = true;
    if (m_inAttesa) {
        ok = Consegna(m_ultimo);
        m_inAttesa = false;
    }
    ok = ChiudiTratto() && ok;
    std::vector<float>().swap(m_valori);
    std::vector<Salto>().swap(m_saltiAperti);
    std::vector<Rec>().swap(m_record);
    return ok;
}

u64 CParsedChannel::Caricati() const {
    if (m_stato == MemoryMappedArray::eModeClosed) return 0;
    if (m_stato == MemoryMappedArray::eModeAppend)
        return m_nTratti + m_valori.size() + m_record.size() + (m_inAttesa ? 1 : 0);
    return m_storeIntegro ? m_nTratti : 0;
}

// Every reload and close forgets the records being appended.
void CParsedChannel::Carica(int mode, u64& n) {
    Dimentica();
    if (m_stato == MemoryMappedArray::eModeAppend && !Scarica()) LogNoMem();
    m_stato = mode;
    m_storeIntegro = true;
    if (m_store) {
        u8* base = nullptr;
        m_store->ReinitWithMode(static_cast<MemoryMappedArray::eModes>(mode), base);
        m_storeIntegro = m_store->GetTotalSize() == m_byteTratti;
    }
    n = Caricati();
}

void CParsedChannel::Chiudi() {
    Dimentica();
    if (m_stato == MemoryMappedArray::eModeAppend && !Scarica()) LogNoMem();
    if (m_store) m_store->CloseAndFlush();
    m_stato = MemoryMappedArray::eModeClosed;
}

// Walks records [first, first + n) of the open store a block at a time:
// f(i, m, b) for the m records from position first + i on, b holding either
// their values (times b.t0 + j * b.dt) or their whole records.
template <typename F>
bool CParsedChannel::Percorri(u64 first, u64 n, F f) {
    if (m_stato != MemoryMappedArray::eModeStreamRead && m_stato != MemoryMappedArray::eModeStreamReadWrite)
        return false;
    const u64 total = Caricati();
    if (first > total || n > total - first) return false;
    if (n == 0) return true;
    // The stretch holding record i.
    auto tratto = [this](u64 i) {
        return static_cast<size_t>(std::upper_bound(m_tratti.begin(), m_tratti.end(), i,
                                                    [](u64 x, const Tratto& t) { return x < t.primo; }) -
                                   m_tratti.begin() - 1);
    };
    auto dim = [](const Tratto& t) { return static_cast<u64>(t.regolare() ? sizeof(float) : sizeof(Rec)); };
    const size_t s = tratto(first);
    // Stretches lie one after another in the store: its bytes are read a
    // window at a time, up to the end of the last record asked for.
    const Tratto& ultimo = m_tratti[tratto(first + n - 1)];
    const u64 fineByte = ultimo.offset() + (first + n - ultimo.primo) * dim(ultimo);
    std::vector<float> finestra;  // floats, so that values are aligned
    u64 wDa = 0, wLen = 0;
    auto porta = [&](u64 off, u64 len) -> const u8* {
        if (off < wDa || off + len > wDa + wLen) {
            const u64 want = std::min(std::max(len, kFinestra), fineByte - off);
            finestra.resize(static_cast<size_t>((want + sizeof(float) - 1) / sizeof(float)));
            if (!LeggiByte(off, want, finestra.data())) return nullptr;
            wDa = off;
            wLen = want;
        }
        return reinterpret_cast<const u8*>(finestra.data()) + (off - wDa);
    };
    auto it = m_tratti.begin() + static_cast<std::ptrdiff_t>(s);
    for (u64 fatti = 0; fatti < n;) {
        const Tratto& t = *it;
        const bool ultimoTratto = ++it == m_tratti.end();
        const u64 fine = ultimoTratto ? m_nTratti : it->primo;
        const u64 da = first + fatti - t.primo;
        const u64 k = std::min(fine - t.primo - da, n - fatti);
        // The stretch's jumps [sj, sFine): the last one at or before value
        // da and the ones after it.
        const auto sInizio = m_salti.begin() + static_cast<std::ptrdiff_t>(t.salti);
        const auto sFine =
            ultimoTratto ? m_salti.end() : m_salti.begin() + static_cast<std::ptrdiff_t>(it->salti);
        auto sj = sInizio;
        u64 scarto = 0;
        if (sj != sFine) {
            sj = std::upper_bound(sInizio, sFine, da, [](u64 x, const Salto& j) { return x < j.da; });
            if (sj != sInizio) scarto = static_cast<u64>(static_cast<s64>(std::prev(sj)->scarto));
        }
        for (u64 i = 0; i < k;) {
            u64 m = std::min(k - i, kBlocco);
            const u64 pos = da + i;
            for (; sj != sFine && sj->da <= pos; ++sj)
                scarto = static_cast<u64>(static_cast<s64>(sj->scarto));
            if (sj != sFine && sj->da < pos + m) m = sj->da - pos;
            const u8* p = porta(t.offset() + (da + i) * dim(t), m * dim(t));
            if (!p) return false;
            Blocco b{nullptr, nullptr, t.t0 + pos * t.dt + scarto, t.dt};
            if (t.regolare())
                b.valori = reinterpret_cast<const float*>(p);
            else
                b.record = reinterpret_cast<const Rec*>(p);
            f(fatti + i, m, b);
            i += m;
        }
        fatti += k;
    }
    return true;
}

bool CParsedChannel::LeggiGrezzi(u64 first, u64 n, Rec* out) {
    return Percorri(first, n, [out](u64 pos, u64 m, const Blocco& b) {
        Rec* o = out + pos;
        if (b.record) {
            std::memcpy(static_cast<void*>(o), b.record, static_cast<size_t>(m) * sizeof(Rec));
            return;
        }
        u64 tempo = b.t0;
        for (u64 j = 0; j < m; ++j, tempo += b.dt) {
            o[j].tempo = tempo;
            o[j].valore = b.valori[j];
        }
    });
}

bool CParsedChannel::Leggi(u64 first, u64 n, Rec* out) {
    if (!LeggiGrezzi(first, n, out)) return false;
    const u64 d = m_spostamento;
    if (d != 0)
        for (u64 i = 0; i < n; ++i) out[i].tempo += d;
    return true;
}

// Records [first, first + n) straight into the caller's arrays: times in
// seconds, shifted.
bool CParsedChannel::CopiaDoppi(u64 first, u64 n, double* times, double* values) {
    const u64 sposta = m_spostamento;
    return Percorri(first, n, [=](u64 pos, u64 m, const Blocco& b) {
        double* t = times + pos;
        double* v = values + pos;
        u64 j = 0;
        if (b.record) {
            const Rec* r = b.record;
            for (; j + 2 <= m; j += 2) {
                u64 t0, t1;
                float v2[2];
                std::memcpy(&t0, &r[j].tempo, sizeof t0);
                std::memcpy(&t1, &r[j + 1].tempo, sizeof t1);
                std::memcpy(&v2[0], &r[j].valore, sizeof(float));
                std::memcpy(&v2[1], &r[j + 1].valore, sizeof(float));
                const __m128i x =
                    _mm_add_epi64(_mm_set_epi64x(static_cast<long long>(t1), static_cast<long long>(t0)),
                                  _mm_set1_epi64x(static_cast<long long>(sposta)));
                _mm_storeu_pd(t + j, Secondi(x));
                _mm_storeu_pd(v + j, Doppi(v2));
            }
            for (; j < m; ++j) {
                t[j] = static_cast<double>(r[j].tempo + sposta) * 1e-6;
                v[j] = static_cast<double>(r[j].valore);
            }
            return;
        }
        const u64 inizio = b.t0 + sposta;
        const u64 kEsatti = u64(1) << 53;  // below it every integer is a double
        if (m > 1 && inizio < kEsatti && b.dt <= (kEsatti - 1 - inizio) / (m - 1)) {
            // Every time of the block is an exact double, and so are the sums.
            __m128d d = _mm_set_pd(static_cast<double>(inizio + b.dt), static_cast<double>(inizio));
            const __m128d passo = _mm_set1_pd(static_cast<double>(2 * b.dt));
            const __m128d micro = _mm_set1_pd(1e-6);
            for (; j + 2 <= m; j += 2) {
                _mm_storeu_pd(t + j, _mm_mul_pd(d, micro));
                _mm_storeu_pd(v + j, Doppi(b.valori + j));
                d = _mm_add_pd(d, passo);
            }
        }
        __m128i x = _mm_set_epi64x(static_cast<long long>(inizio + (j + 1) * b.dt),
                                   static_cast<long long>(inizio + j * b.dt));
        const __m128i passo = _mm_set1_epi64x(static_cast<long long>(2 * b.dt));
        for (; j + 2 <= m; j += 2) {
            _mm_storeu_pd(t + j, Secondi(x));
            _mm_storeu_pd(v + j, Doppi(b.valori + j));
            x = _mm_add_epi64(x, passo);
        }
        for (; j < m; ++j) {
            t[j] = static_cast<double>(inizio + j * b.dt) * 1e-6;
            v[j] = static_cast<double>(b.valori[j]);
        }
    });
}

u64 CParsedChannel::TempoRegolare(size_t s, u64 i) const {
    const Tratto& t = m_tratti[s];
    const u64 da = i - t.primo;
    const auto sInizio = m_salti.begin() + static_cast<std::ptrdiff_t>(t.salti);
    const auto sFine = s + 1 == m_tratti.size()
                           ? m_salti.end()
                           : m_salti.begin() + static_cast<std::ptrdiff_t>(m_tratti[s + 1].salti);
    u64 scarto = 0;
    const auto sj = std::upper_bound(sInizio, sFine, da, [](u64 x, const Salto& j) { return x < j.da; });
    if (sj != sInizio) scarto = static_cast<u64>(static_cast<s64>(std::prev(sj)->scarto));
    return t.t0 + da * t.dt + scarto + m_spostamento;
}

// The stretches' first times are known without reading the store, and so
// is every time of a regular stretch: only a stretch of whole records is
// read, one record per step.
bool CParsedChannel::PrimoDa(u64 t, u64 n, u64& pos) {
    if (n == 0) {
        pos = 0;
        return true;
    }
    if (m_stato != MemoryMappedArray::eModeStreamRead && m_stato != MemoryMappedArray::eModeStreamReadWrite)
        return false;
    if (n > Caricati()) return false;
    auto inizio = [this](size_t s) {
        const Tratto& x = m_tratti[s];
        return x.regolare() ? TempoRegolare(s, x.primo) : x.t0 + m_spostamento;
    };
    size_t lo = 0, hi = m_tratti.size();
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (inizio(mid) < t)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo == 0 || m_tratti[lo - 1].primo >= n) {
        pos = lo == 0 ? 0 : std::min(m_tratti[lo - 1].primo, n);
        return true;
    }
    // Every time before stretch s is below t, every one from the next on not.
    const size_t s = lo - 1;
    const bool regolare = m_tratti[s].regolare();
    u64 a = m_tratti[s].primo + 1;
    u64 b = std::min(s + 1 < m_tratti.size() ? m_tratti[s + 1].primo : m_nTratti, n);
    while (a < b) {
        const u64 mid = a + (b - a) / 2;
        u64 tempo;
        if (regolare) {
            tempo = TempoRegolare(s, mid);
        } else {
            Rec r;
            if (!Leggi(mid, 1, &r)) return false;
            tempo = r.tempo;
        }
        if (tempo < t)
            a = mid + 1;
        else
            b = mid;
    }
    pos = a;
    return true;
}

bool CParsedChannel::IsMemValid() const {
    return m_store ? m_store->IsValid() : true;
}

namespace {

// Reads records in order, one block at a time.
class Sequenza {
  public:
    template <typename F>
    Sequenza(u64 n, F leggi) : m_n(n), m_leggi(leggi) {}
    // Record i (i never decreasing), or null past the end or on a read error.
    const Rec* At(u64 i) {
        if (i >= m_n) return nullptr;
        if (i < m_da || i >= m_da + m_len) {
            const u64 k = m_n - i < kBlocco ? m_n - i : kBlocco;
            if (m_buf.size() < k) m_buf.resize(static_cast<size_t>(k));
            if (!m_leggi(i, k, m_buf.data())) {
                m_len = 0;
                m_n = i;  // stop here
                return nullptr;
            }
            m_da = i;
            m_len = k;
        }
        return &m_buf[static_cast<size_t>(i - m_da)];
    }

  private:
    u64 m_n;
    std::function<bool(u64, u64, Rec*)> m_leggi;
    std::vector<Rec> m_buf;
    u64 m_da = 0;
    u64 m_len = 0;
};

}  // namespace

// ---------------------------------------------------------------------------
// Appending

// The intervals met lately are counted in a small table, one place for
// each (the place an interval hashes to), and go to the histogram when
// another interval takes their place, so that intervals taking turns
// (records a little late now and then) cost no search.
void CParsedChannel::ContaNuovo(size_t k, u64 intervallo, u64 volte) {
    if (volte == 0) return;
    if (m_contiRecenti[k] != 0) m_istogramma[m_intervalliRecenti[k]] += m_contiRecenti[k];
    m_intervalliRecenti[k] = intervallo;
    m_contiRecenti[k] = volte;
}

namespace {

// The first zero of v[0, n), which is there.
float PrimoZero(const float* v, u32 n) {
    u32 i = 0;
    while (i + 1 < n && v[i] != 0.0f) ++i;
    return v[i];
}

}  // namespace

// What comparing each value in turn with vMin and vMax leaves in them, a
// few values side by side. Only zeros of both signs can tell the order
// apart: the first zero that lowers vMin (raises vMax) is the one kept.
void CParsedChannel::Estremi(const float* v, u32 n, float& vMin, float& vMax) {
    const float min0 = vMin, max0 = vMax;
    float a = min0, b = max0;
    u32 i = 0;
#ifdef __SSE2__
    // minps / maxps give their second operand unless the first is below
    // (above) it, as the comparisons in turn do; the places start from vMin
    // and vMax, so what they end with are values met or vMin and vMax.
    __m128 lo0 = _mm_set1_ps(min0), lo1 = lo0, hi0 = _mm_set1_ps(max0), hi1 = hi0;
    for (; i + 8 <= n; i += 8) {
        const __m128 x0 = _mm_loadu_ps(v + i), x1 = _mm_loadu_ps(v + i + 4);
        lo0 = _mm_min_ps(x0, lo0);
        lo1 = _mm_min_ps(x1, lo1);
        hi0 = _mm_max_ps(x0, hi0);
        hi1 = _mm_max_ps(x1, hi1);
    }
    if (i + 4 <= n) {
        const __m128 x = _mm_loadu_ps(v + i);
        lo0 = _mm_min_ps(x, lo0);
        hi0 = _mm_max_ps(x, hi0);
        i += 4;
    }
    __m128 lo = _mm_min_ps(lo1, lo0), hi = _mm_max_ps(hi1, hi0);
    lo = _mm_min_ps(_mm_movehl_ps(lo, lo), lo);
    hi = _mm_max_ps(_mm_movehl_ps(hi, hi), hi);
    a = _mm_cvtss_f32(_mm_min_ss(_mm_shuffle_ps(lo, lo, 1), lo));
    b = _mm_cvtss_f32(_mm_max_ss(_mm_shuffle_ps(hi, hi, 1), hi));
#endif
    for (; i < n; ++i) {
        if (v[i] < a) a = v[i];
        if (v[i] > b) b = v[i];
    }
    if (a == 0.0f && min0 > 0.0f) a = PrimoZero(v, n);
    if (b == 0.0f && max0 < 0.0f) b = PrimoZero(v, n);
    vMin = a;
    vMax = b;
}

// The values go straight into the stretch being built; the state afterwards
// is what AddValore of each value would leave.
u32 CParsedChannel::AggiungiBlocco(u64 t0, u64 dt, u32 n, const float* values) {
    Rec* last = Ultimo();
    const bool aveva = last != nullptr;
    const Rec vecchio = aveva ? *last : Rec();
    bool ok = true;
    if (m_inAttesa) {
        ok = Consegna(m_ultimo);
        m_inAttesa = false;
    }
    // Every value but the last joins the stretch; the last one waits.
    const u32 fine = n - 1;
    for (u32 i = 0; ok && i < fine;) {
        const u64 t = t0 + static_cast<u64>(i) * dt;
        const u64 atteso = m_t0 + m_valori.size() * m_dt;
        if (!m_valori.empty() && dt == m_dt && (t == atteso || fine - i >= kSaltoMinimo)) {
            if (m_valori.size() >= kTrattoMassimo) {
                // Full: the next stretch goes on with the same step.
                ok = ChiudiTratto();
                IniziaValori(t);
            } else if (t != atteso) {
                // Values on the stretch's step from another start: they go
                // on with the stretch from a jump in time, or start the
                // next stretch when the jump's offset is too far.
                const s64 scarto = static_cast<s64>(t - (m_inizio + m_valori.size() * m_dt));
                if (scarto < std::numeric_limits<s32>::min() || scarto > std::numeric_limits<s32>::max()) {
                    ok = ChiudiTratto();
                    IniziaValori(t);
                } else {
                    try {
                        m_saltiAperti.push_back(
                            Salto{static_cast<u16>(m_valori.size()), static_cast<s32>(scarto)});
                    } catch (...) {
                        ok = false;
                        break;
                    }
                    m_t0 = t - m_valori.size() * m_dt;
                }
            }
            const u32 k = static_cast<u32>(std::min<u64>(fine - i, kTrattoMassimo - m_valori.size()));
            try {
                m_valori.insert(m_valori.end(), values + i, values + i + k);
            } catch (...) {
                ok = false;
            }
            i += k;
        } else if (fine - i >= kCorsaMinima) {
            // The rest of the block is a run long enough for a stretch of
            // values of its own; what was being built is written as it is.
            ok = ChiudiTratto();
            m_dt = dt;
            IniziaValori(t);
            try {
                m_valori.push_back(values[i]);
            } catch (...) {
                ok = false;
            }
            ++i;
        } else {
            ok = Consegna(Rec(t, values[i]));
            ++i;
        }
    }
    if (!ok) {
        Dimentica();
        LogNoMem();
        return kNoMemory;
    }
    Estremi(values, n, m_vMin, m_vMax);
    const u64 tUltimo = t0 + static_cast<u64>(fine) * dt;
    m_ultimo = Rec(tUltimo, values[fine]);
    m_inAttesa = true;
    m_hasLast = true;
    if (n >= 2) {
        m_hasPrev = true;
        m_prev = Rec(tUltimo - dt, values[n - 2]);
    } else {
        m_hasPrev = aveva;
        m_prev = vecchio;
    }
    NotaTempo(t0);
    m_ultimoTempo = tUltimo;
    if (tUltimo > m_tMax) m_tMax = tUltimo;
    if (t0 < m_tMin) m_tMin = t0;
    if (aveva) Conta(t0 - vecchio.tempo);
    if (n >= 2) {
        Conta(dt, n - 1);
    }
    return kStored;
}

// AddValore for each value, with the appending state held in locals.
u32 CParsedChannel::AddValoreOgni(u64 t0, u64 dt, u32 n, const float* values) {
    const bool filtro = m_filter;
    Rec* last = Ultimo();
    if (n == 0) return kStored;
    // A block whose times all follow the last one and that the filter leaves
    // whole is appended in one go.
    bool intero = m_stato == MemoryMappedArray::eModeAppend && dt > 0 &&
                  static_cast<u64>(n - 1) <= (std::numeric_limits<u64>::max() - t0) / dt &&
                  (!last || t0 > last->tempo);
    if (intero && filtro) {
        const Rec* prev = Precedente();
        if (last && prev && prev->valore == last->valore && last->valore == values[0]) intero = false;
        if (n >= 2 && last && last->valore == values[0] && values[0] == values[1]) intero = false;
        for (u32 i = 2; intero && i < n; ++i)
            if (values[i - 2] == values[i - 1] && values[i - 1] == values[i]) intero = false;
    }
    if (intero) return AggiungiBlocco(t0, dt, n, values);
    if (m_stato == MemoryMappedArray::eModeAppend && dt > 0 && last && t0 <= last->tempo &&
        static_cast<u64>(n - 1) <= (std::numeric_limits<u64>::max() - t0) / dt) {
        // The values up to the last time are refused; the rest is a block
        // of its own.
        const u64 k = (last->tempo - t0) / dt + 1;
        if (k >= n) return kOutOfOrder;
        const u32 r = AddValoreOgni(t0 + k * dt, dt, n - static_cast<u32>(k), values + k);
        return r == kStored ? static_cast<u32>(kOutOfOrder) : r;
    }
    bool hasPrev = m_hasPrev;
    Rec prev = m_prev;
    u64 ultimoTempo = m_ultimoTempo;
    bool scritti = m_scritti;
    bool ordinato = m_ordinato;
    float vMin = m_vMin, vMax = m_vMax;
    u64 tMin = m_tMin, tMax = m_tMax;
    bool rifiutato = false;
    bool esaurita = false;
    for (u32 i = 0; i < n; ++i) {
        const u64 t = t0 + i * dt;
        const float v = values[i];
        if (last && t <= last->tempo) {
            rifiutato = true;
            continue;
        }
        if (filtro && last && hasPrev && last->valore == v && prev.valore == v) {
            last->tempo = t;
            ultimoTempo = t;
            continue;
        }
        const Rec vecchio = last ? *last : Rec();
        Rec* el = Spingi();
        if (!el) {
            last = nullptr;
            hasPrev = false;
            LogNoMem();
            esaurita = true;
            break;
        }
        el->tempo = t;
        el->valore = v;
        if (scritti && t < ultimoTempo) ordinato = false;
        ultimoTempo = t;
        scritti = true;
        const bool aveva = last != nullptr;
        hasPrev = aveva;
        prev = vecchio;
        last = el;
        if (aveva) Conta(t - vecchio.tempo);
        if (v > vMax) vMax = v;
        if (v < vMin) vMin = v;
        if (t > tMax) tMax = t;
        if (t < tMin) tMin = t;
    }
    m_hasLast = last != nullptr;
    m_hasPrev = hasPrev;
    m_prev = prev;
    m_ultimoTempo = ultimoTempo;
    m_scritti = scritti;
    m_ordinato = ordinato;
    m_vMin = vMin;
    m_vMax = vMax;
    m_tMin = tMin;
    m_tMax = tMax;
    if (esaurita) return kNoMemory;
    return rifiutato ? kOutOfOrder : kStored;
}

u32 CParsedChannel::AddValore(u64 t, float v) {
    Rec* last = Ultimo();
    const Rec* prev = Precedente();
    if (last && t <= last->tempo) return kOutOfOrder;
    if (m_filter && last && prev && last->valore == v && prev->valore == v) {
        last->tempo = t;
        m_ultimoTempo = t;
        return kFolded;
    }
    const Rec vecchio = last ? *last : Rec();
    Rec* el = Spingi();
    if (!el) {
        Dimentica();
        LogNoMem();
        return kNoMemory;
    }
    el->tempo = t;
    el->valore = v;
    NotaTempo(t);
    m_hasPrev = last != nullptr;
    m_prev = vecchio;
    m_hasLast = true;
    if (m_hasPrev) Conta(t - vecchio.tempo);
    if (v > m_vMax) m_vMax = v;
    if (v < m_vMin) m_vMin = v;
    if (t > m_tMax) m_tMax = t;
    if (t < m_tMin) m_tMin = t;
    return kStored;
}

void CParsedChannel::AddValori(u64 t0, u64 dt, u32 n, const float* values) {
    if (!values || n == 0) return;
    Rec* last = Ultimo();
    const bool hadLast = last != nullptr;
    const Rec vecchio = last ? *last : Rec();
    Rec* ultimo = nullptr;
    // Times that never decrease (no wrap) let the records that go on with
    // the stretch of values being built join it many at a time, with the
    // state that one record at a time leaves: the waiting record and the
    // next ones but the last join the stretch, the last one waits.
    const bool crescenti = dt == 0 || static_cast<u64>(n - 1) <= (std::numeric_limits<u64>::max() - t0) / dt;
    for (u32 i = 0; i < n;) {
        const u64 t = t0 + static_cast<u64>(i) * dt;
        if (crescenti && m_stato == MemoryMappedArray::eModeAppend && m_inAttesa && !m_valori.empty() &&
            m_dt == dt && m_ultimo.tempo == m_t0 + m_valori.size() * m_dt && m_ultimo.tempo + dt == t) {
            // Room without a new allocation, so nothing can fail.
            const u64 spazio = std::min<u64>(kTrattoMassimo, m_valori.capacity()) - m_valori.size();
            const u32 k = static_cast<u32>(std::min<u64>(spazio, n - i));
            if (k > 0) {
                m_valori.push_back(m_ultimo.valore);
                m_valori.insert(m_valori.end(), values + i, values + i + k - 1);
                const u64 tUltimo = t + static_cast<u64>(k - 1) * dt;
                NotaTempo(t);
                NotaTempo(tUltimo);
                Estremi(values + i, k, m_vMin, m_vMax);
                m_ultimo = Rec(tUltimo, values[i + k - 1]);
                ultimo = &m_ultimo;
                i += k;
                continue;
            }
        }
        Rec* el = Spingi();
        ultimo = el;
        if (!el) {
            LogNoMem();
            continue;
        }
        el->tempo = t;
        el->valore = values[i];
        NotaTempo(el->tempo);
        if (values[i] > m_vMax) m_vMax = values[i];
        if (values[i] < m_vMin) m_vMin = values[i];
        ++i;
    }
    m_hasPrev = hadLast;
    m_prev = vecchio;
    m_hasLast = ultimo != nullptr;
    u64 fine = t0 + static_cast<u64>(n) * dt;
    if (fine > m_tMax) m_tMax = fine;
    if (t0 < m_tMin) m_tMin = t0;
}

void CParsedChannel::ChiusoAggiuntaValori() {
    Chiudi();
}

// No append follows a shift (the store is closed here and never reopened for
// appending), so the stored times stay as they are and the shift is kept.
void CParsedChannel::ImpostaNuovoInizio(u64 oldStart, u64 newStart) {
    const u64 d = newStart - oldStart;
    u64 n = 0;
    Carica(MemoryMappedArray::eModeStreamReadWrite, n);
    if (n && d != 0) {
        if (!m_spostato) {
            m_ordinatoGrezzo = m_ordinato;
            m_spostato = true;
        }
        m_spostamento += d;
        // Stored times in order stay in order unless the shift wraps some
        // of them and not the others: the first and the last tell.
        Rec a, b;
        if (m_ordinatoGrezzo && LeggiGrezzi(0, 1, &a) && LeggiGrezzi(n - 1, 1, &b)) {
            const u64 s = m_spostamento;
            const bool giroA = a.tempo + s < a.tempo;
            const bool giroB = b.tempo + s < b.tempo;
            m_ordinato = giroA == giroB;
        } else {
            m_ordinato = false;  // walk, never search
        }
    }
    Chiudi();
    m_tMin += d;
    m_tMax += d;
}

// ---------------------------------------------------------------------------
// Reading

u64 CParsedChannel::GetNumValori() {
    u64 n = Caricati();
    if (n == 0) Carica(MemoryMappedArray::eModeStreamRead, n);
    return n;
}

u64 CParsedChannel::GetNumValoriFromTo(u64 from, u64 to) {
    u64 n = 0;
    Carica(MemoryMappedArray::eModeStreamRead, n);
    if (n == 0) return 0;
    if (m_ordinato) {
        u64 a = 0, b = 0;
        if (!PrimoDa(from, n, a) || !PrimoDa(to, n, b)) return 0;
        return b > a ? b - a : 0;
    }
    Sequenza s(n, [this](u64 f, u64 k, Rec* o) { return Leggi(f, k, o); });
    u64 k = 0;
    for (u64 i = 0;; ++i) {
        const Rec* r = s.At(i);
        if (!r || r->tempo >= to) break;
        if (r->tempo >= from) ++k;
    }
    return k;
}

u64 CParsedChannel::GetValori_dd_non_alloc(double* times, double* values, s32 n) {
    u64 count = 0;
    Carica(MemoryMappedArray::eModeStreamRead, count);
    if (static_cast<s64>(n) < static_cast<s64>(count) || count == 0) return 0;
    return CopiaDoppi(0, count, times, values) ? count : 0;
}

u64 CParsedChannel::GetValoriFromTo_dd_non_alloc(u64 from, u64 to, double* times, double* values, s32 n) {
    u64 count = 0;
    Carica(MemoryMappedArray::eModeStreamRead, count);
    const u64 cap = n > 0 ? static_cast<u64>(n) : 0;
    if (count == 0) return 0;
    if (m_ordinato) {
        u64 a = 0, b = 0;
        if (!PrimoDa(from, count, a) || !PrimoDa(to, count, b)) return 0;
        if (b <= a) return 0;
        const u64 copia = b - a < cap ? b - a : cap;
        if (!CopiaDoppi(a, copia, times, values)) return 0;
        return b - a;
    }
    Sequenza s(count, [this](u64 f, u64 k, Rec* o) { return Leggi(f, k, o); });
    u64 k = 0;
    for (u64 i = 0;; ++i) {
        const Rec* r = s.At(i);
        if (!r || r->tempo >= to) break;
        if (r->tempo < from) continue;
        if (k < cap) {
            times[k] = static_cast<double>(r->tempo) * 1e-6;
            values[k] = static_cast<double>(r->valore);
        }
        ++k;
    }
    return k;
}

u64 CParsedChannel::GetValori(Rec* out, u64 n) {
    u64 count = 0;
    Carica(MemoryMappedArray::eModeStreamRead, count);
    if (n < count || count == 0) return 0;
    return Leggi(0, count, out) ? count : 0;
}

bool CParsedChannel::GetNumValoriEvery(u64 dt, u64 from, u64 to, u32& count) {
    if (dt == 0 || GetNumValori() == 0) return true;
    count += static_cast<u32>((to - from) / dt);
    return true;
}

u64 CParsedChannel::GetTempoMinimo() const {
    return Caricati() ? m_tMin : 0;
}

u64 CParsedChannel::GetTempoMassimo() const {
    return Caricati() ? m_tMax : 1;
}

float CParsedChannel::GetMinimo() const {
    return m_vMin == FLT_MAX ? -1.0f : m_vMin;
}

float CParsedChannel::GetMassimo() const {
    return m_vMax == -FLT_MAX ? 1.0f : m_vMax;
}

// ---------------------------------------------------------------------------
// Resampling

namespace {

inline void Scrivi(float* out, u64 pos, u64, float v) {
    out[pos] = v;
}

inline void Scrivi(Rec* out, u64 pos, u64 t, float v) {
    out[pos].tempo = t;
    out[pos].valore = v;
}

}  // namespace

template <typename T>
bool CParsedChannel::Ricampiona(bool scalinato, u64 dt, u64 from, u64 to, T* out, u32 first, u32 count) {
    for (u64 i = 0; i < count; ++i) Scrivi(out, static_cast<u64>(first) + i, 0, 0.0f);
    if (dt == 0) return true;
    u64 nrec = 0;
    Carica(MemoryMappedArray::eModeStreamRead, nrec);
    const u32 n = static_cast<u32>((to - from) / dt);
    Sequenza s(nrec, [this](u64 f, u64 k, Rec* o) { return Leggi(f, k, o); });
    const Rec* r0 = s.At(0);
    if (!r0) return true;

    u64 idx = 0;
    Rec ricordato = *r0;
    const Rec* b = r0;  // the record at idx
    auto cammina = [&](u64 t) {
        while ((b = s.At(idx)) != nullptr && b->tempo < t) {
            ricordato = *b;
            ++idx;
        }
        return b != nullptr;
    };

    u64 t = from;
    u32 scritti = 0;
    float ultimo = 0.0f;
    bool ok = cammina(t);
    while (ok && scritti < n) {
        float v;
        if (scalinato) {
            v = ricordato.valore;
        } else {
            const Rec& a = ricordato;
            if (b->tempo == a.tempo) {
                v = a.valore;
            } else {
                double va = a.valore, vb = b->valore;
                double f = static_cast<double>(t - a.tempo) / static_cast<double>(b->tempo - a.tempo);
                v = static_cast<float>(va + (vb - va) * f);
            }
        }
        if (scritti < count) Scrivi(out, static_cast<u64>(first) + scritti, t, v);
        ultimo = v;
        ++scritti;
        t += dt;
        ok = cammina(t);
    }
    for (u32 k = scritti; k < n && k < count; ++k)
        Scrivi(out, static_cast<u64>(first) + k, from + static_cast<u64>(k) * dt, ultimo);
    return true;
}

bool CParsedChannel::GetValoriOgni(u64 dt, u64 from, u64 to, float* out, u32 first, u32 count) {
    return Ricampiona(m_scalinato, dt, from, to, out, first, count);
}

bool CParsedChannel::GetValoriOgni(u64 dt, u64 from, u64 to, Rec* out, u32 first, u32 count) {
    return Ricampiona(m_scalinato, dt, from, to, out, first, count);
}

bool CParsedChannel::GetValoriOgniScalinato(u64 dt, u64 from, u64 to, float* out, u32 first, u32 count) {
    return Ricampiona(true, dt, from, to, out, first, count);
}

bool CParsedChannel::GetValoriOgniScalinato(u64 dt, u64 from, u64 to, Rec* out, u32 first, u32 count) {
    return Ricampiona(true, dt, from, to, out, first, count);
}

bool CParsedChannel::GetValoriOgniNonScalinato(u64 dt, u64 from, u64 to, float* out, u32 first, u32 count) {
    return Ricampiona(false, dt, from, to, out, first, count);
}

bool CParsedChannel::GetValoriOgniNonScalinato(u64 dt, u64 from, u64 to, Rec* out, u32 first, u32 count) {
    return Ricampiona(false, dt, from, to, out, first, count);
}

// ---------------------------------------------------------------------------
// Attributes

void CParsedChannel::SetName(const std::string& name) {
    m_name = name;
    for (char& c : m_name)
        if (c == '%') c = '_';
}

void CParsedChannel::SetStrUnits(const std::wstring& units) {
    m_units.clear();
    for (wchar_t c : units) m_units += static_cast<char>(static_cast<unsigned char>(c & 0xFF));
}

void CParsedChannel::SetFrequenza(float f) {
    if (!(f > 0.0f)) {
        m_frequenza = 0.0f;
        m_intervallo = 0;
        return;
    }
    m_frequenza = f;
    double us = (1.0 / static_cast<double>(f)) * 1e6;
    m_intervallo = us >= 18446744073709551615.0 ? std::numeric_limits<u64>::max() : static_cast<u64>(us);
}

void CParsedChannel::SetIntervallo(u64 us) {
    if (us == 0) {
        m_intervallo = 0;
        m_frequenza = 0.0f;
        return;
    }
    m_intervallo = us;
    m_frequenza = static_cast<float>(1.0 / (static_cast<double>(us) * 1e-6));
}

void CParsedChannel::PrintAcquisitionQualityData(std::ostream& out) const {
    std::map<u64, u64> istogramma = m_istogramma;
    for (size_t k = 0; k < kRecenti; ++k)
        if (m_contiRecenti[k] != 0) istogramma[m_intervalliRecenti[k]] += m_contiRecenti[k];
    if (istogramma.empty()) return;
    out << '\n';
    u64 total = 0;
    for (const auto& kv : istogramma) total += kv.second;
    out << m_name << " - Type: " << static_cast<u32>(m_typeInDevice) << " - Index: " << m_idInDevice
        << " - Period (ms): " << m_intervallo / 1000 << " - Correct Sampling Period: ";
    auto it = istogramma.find(m_intervallo);
    if (it != istogramma.end() && total != 0) {
        u64 c = it->second;
        out << c * 100 / total << " % [ " << c << " out of " << total << " ] ";
    } else {
        out << " 0 % - total samples: " << total;
    }
    out << '\n';
    out << "Sampling Interval:";
    for (const auto& kv : istogramma)
        out << std::right << std::setfill(' ') << std::setw(9) << kv.first / 1000;
    out << '\n';
    out << "Number of Samples:";
    for (const auto& kv : istogramma) out << std::right << std::setfill(' ') << std::setw(9) << kv.second;
    out << '\n';
}
