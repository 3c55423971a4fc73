/*
 * Presents the channels of one name from several parsers as a single channel on a common time
 * line. AddChannel builds an ordered list of pieces; the bulk reads walk it and write the pieces
 * one behind another into the caller's buffer, while resampling places them on one shared grid by
 * their offset. Counts are summed and extremes combined over the pieces, but units, decimals,
 * frequency and flags come from the first piece alone. The piece records are owned here and the
 * channels behind them are not, so those channels must outlive any read.
 */
#include "SuperChannel.h"

#include <algorithm>
#include <cfloat>
#include <limits>
#include <new>

#include "log.h"

CSuperChannel::CSuperChannel(const std::string& name, u64 begin, u64 end)
    : m_name(name), m_begin(begin), m_end(end) {}

CSuperChannel::~CSuperChannel() {
    for (SCanalePerSuperChannel* p : m_canali) delete p;
    m_canali.clear();
}

// The order of calls becomes the order of samples in the bulk reads and decides which piece Primo
// answers with, so pieces must be added in time order. A null channel is accepted; the loops skip
// it.
void CSuperChannel::AddChannel(CParsedChannel* channel, u64 offset, u64 durata) {
    SCanalePerSuperChannel* p = new SCanalePerSuperChannel();
    p->canale = channel;
    p->offset = offset;
    p->durata = durata;
    m_canali.push_back(p);
}

template <typename T>
bool CSuperChannel::Ricampiona(u64 step, T*& out, u32& n) {
    if (step == 0) return false;
    // n comes in as extra slots: a span of 5000000 us, step 100000 and n = 1 give 50 + 1 = 51
    // values. Up to the allocation check, out and n stay as the caller passed them.
    const u64 count64 = (m_end - m_begin) / step + n;
    T* arr = nullptr;
    // The size is checked in 64 bits because n leaves as u32. An empty grid still gets one
    // element, so success always hands back an array to delete.
    if (count64 <= std::numeric_limits<u32>::max()) arr = new (std::nothrow) T[count64 ? count64 : 1];
    if (!arr) {
        qel::LogText(LOG_ERR, "ERROR: Can't alloc");
        return false;
    }
    const u32 count = static_cast<u32>(count64);
    out = arr;
    n = count;
    // Slots that no piece fills keep this default instead of uninitialised memory.
    for (u32 i = 0; i < count; ++i) arr[i] = T();
    bool ok = true;
    for (SCanalePerSuperChannel* p : m_canali) {
        if (!p->canale) continue;
        // Slots count from time 0, which is also the begin CSuperParser passes. Offset 2000000 at
        // step 100000 gives first = 20, and a grid of 51 leaves remaining = 31. A piece starting
        // beyond the grid gets no room.
        const u64 first = p->offset / step;
        const u32 remaining = count > first ? static_cast<u32>(count - first) : 0;
        const u32 primo = remaining ? static_cast<u32>(first) : 0;
        // One failing piece does not stop the others. The result is then false although out is
        // allocated, so the caller must free it in that case too.
        if (!p->canale->GetValoriOgni(step, p->offset, p->offset + p->durata, arr, primo, remaining))
            ok = false;
    }
    return ok;
}

bool CSuperChannel::GetValoriEvery(u64 step, float*& out, u32& n) {
    return Ricampiona(step, out, n);
}

bool CSuperChannel::GetValoriEvery(u64 step, SVqValoreBase<float>*& out, u32& n) {
    return Ricampiona(step, out, n);
}

bool CSuperChannel::GetNumValoriEvery(u64 step, u32& n) {
    // Adds to the n passed in, as Ricampiona does; a step of 0 leaves n alone and still returns
    // true.
    if (step) n += static_cast<u32>((m_end - m_begin) / step);
    return true;
}

void CSuperChannel::GetValori(SVqValoreBase<float>* out, u64 capacity) {
    u64 i = 0;
    for (SCanalePerSuperChannel* p : m_canali) {
        // Once i has passed capacity, capacity - i would wrap to a huge unsigned room.
        if (!p->canale || i > capacity) continue;
        i += p->canale->GetValori(out + i, capacity - i);
    }
}

// Each piece is given only the room left, so the caller's n is never passed
// even when a piece's count changed since the caller counted.
int CSuperChannel::GetValori_dd_non_alloc(double* times, double* values, int n) {
    if (static_cast<s64>(n) != static_cast<s64>(GetNumValori())) return 0;
    u64 i = 0;
    for (SCanalePerSuperChannel* p : m_canali) {
        if (!p->canale) continue;
        const s32 room = static_cast<s32>(static_cast<u64>(n) - i);
        i += p->canale->GetValori_dd_non_alloc(times + i, values + i, room);
    }
    return static_cast<int>(i);
}

int CSuperChannel::GetValoriFromTo_dd_non_alloc(u64 from, u64 to, double* times, double* values, int n) {
    if (static_cast<s64>(n) != static_cast<s64>(GetNumValoriFromTo(from, to))) return 0;
    u64 i = 0;
    for (SCanalePerSuperChannel* p : m_canali) {
        if (!p->canale) continue;
        const u64 room = static_cast<u64>(n) - i;
        u64 k =
            p->canale->GetValoriFromTo_dd_non_alloc(from, to, times + i, values + i, static_cast<s32>(room));
        // The advance is capped at the room given, so i cannot exceed n and the next subtraction
        // cannot wrap.
        i += k < room ? k : room;
    }
    return static_cast<int>(i);
}

// Primo() is null without pieces and also when the first record has no channel, even if later ones
// do. The getters from here to GetFlags then return a fixed fallback.
const std::string& CSuperChannel::GetStrUnits() const {
    static const std::string vuota;
    return Primo() ? Primo()->GetStrUnits() : vuota;
}

int CSuperChannel::GetNumDec() const {
    return Primo() ? Primo()->GetNumDec() : 0;
}

bool CSuperChannel::GetUseNumDec() const {
    return Primo() ? Primo()->GetUseNumDec() : false;
}

std::string CSuperChannel::GetStrFunzione() const {
    return Primo() ? Primo()->GetStrFunzione() : std::string();
}

float CSuperChannel::GetFrequenza() const {
    return Primo() ? Primo()->GetFrequenza() : 10.0f;
}

u64 CSuperChannel::GetIntervallo() const {
    return Primo() ? Primo()->GetIntervallo() : 100;
}

u32 CSuperChannel::GetFID() const {
    return Primo() ? Primo()->GetFID() : 0;
}

u32 CSuperChannel::GetFlags() const {
    return Primo() ? Primo()->GetFlags() : 0;
}

u64 CSuperChannel::GetNumValori() {
    u64 n = 0;
    for (SCanalePerSuperChannel* p : m_canali)
        if (p->canale) n += p->canale->GetNumValori();
    return n;
}

u64 CSuperChannel::GetNumValoriFromTo(u64 from, u64 to) {
    u64 n = 0;
    for (SCanalePerSuperChannel* p : m_canali)
        if (p->canale) n += p->canale->GetNumValoriFromTo(from, to);
    return n;
}

u64 CSuperChannel::GetTempoMinimo() const {
    // With no channel the result stays at this maximum while GetTempoMassimo returns 0, so minimum
    // > maximum tells an empty channel.
    u64 t = std::numeric_limits<u64>::max();
    for (SCanalePerSuperChannel* p : m_canali)
        if (p->canale) t = std::min(t, p->canale->GetTempoMinimo());
    return t;
}

u64 CSuperChannel::GetTempoMassimo() const {
    u64 t = 0;
    for (SCanalePerSuperChannel* p : m_canali)
        if (p->canale) t = std::max(t, p->canale->GetTempoMassimo());
    return t;
}

float CSuperChannel::GetMinimo() const {
    float v = FLT_MAX;
    for (SCanalePerSuperChannel* p : m_canali)
        if (p->canale) v = std::min(v, p->canale->GetMinimo());
    return v;
}

float CSuperChannel::GetMassimo() const {
    // FLT_MIN would be wrong here, being a small positive number: values from -8 to -3 must give
    // -3.
    float v = -FLT_MAX;
    for (SCanalePerSuperChannel* p : m_canali)
        if (p->canale) v = std::max(v, p->canale->GetMassimo());
    return v;
}

namespace {

template <typename F>
bool Qualcuno(const std::list<SCanalePerSuperChannel*>& l, F f) {
    for (SCanalePerSuperChannel* p : l)
        if (p->canale && f(*p->canale)) return true;
    return false;
}

}  // namespace

bool CSuperChannel::IsSpeedChannel() const {
    return Qualcuno(m_canali, [](const CParsedChannel& c) { return c.IsSpeedChannel(); });
}

bool CSuperChannel::IsAccLatChannel() const {
    return Qualcuno(m_canali, [](const CParsedChannel& c) { return c.IsAccLatChannel(); });
}

bool CSuperChannel::IsBitField() const {
    return Qualcuno(m_canali, [](const CParsedChannel& c) { return c.IsBitField(); });
}

bool CSuperChannel::IsRawValues() const {
    return Qualcuno(m_canali, [](const CParsedChannel& c) { return c.IsRawValues(); });
}

bool CSuperChannel::IsIntero() const {
    return Qualcuno(m_canali, [](const CParsedChannel& c) { return c.IsIntero(); });
}

bool CSuperChannel::IsScalinato() const {
    return Qualcuno(m_canali, [](const CParsedChannel& c) { return c.IsScalinato(); });
}

bool CSuperChannel::IsMemorizzato() const {
    // The double negation asks that no piece be unstored, so one such piece makes the whole false
    // and an empty list gives true.
    return !Qualcuno(m_canali, [](const CParsedChannel& c) { return !c.IsMemorizzato(); });
}
