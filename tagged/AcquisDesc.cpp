/*
 * Parses a payload into the list of channels that one sample record carries. Both InitFromTag
 * methods pass their layout to InitDa, which looks up each number in the channel map and stores
 * the sample size found. GetCanale later repeats the lookup and rejects a channel whose size has
 * changed. The payload is referenced, not copied, so it must outlive the list.
 */
#include "AcquisDesc.h"

#include <cstring>
#include <new>

namespace {

u16 LeggiU16(const u8* p) {
    // The copy allows p to be unaligned.
    u16 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

}  // namespace

SElencoCanali::SElencoCanali() : m_payload(nullptr), m_dimTotale(0) {}

SElencoCanali::~SElencoCanali() {
    Clear();
}

void SElencoCanali::Clear() {
    // Swapping with an empty vector releases the storage, which clear() would keep.
    std::vector<SVoceCanale>().swap(m_voci);
    m_payload = nullptr;
    m_dimTotale = 0;
}

u16 SElencoCanali::GetNumero() const {
    return m_payload ? LeggiU16(m_payload) : 0xFFFF;
}

CCanaleJvq* SElencoCanali::GetCanale(u32 i, const MappaCanaliJvq& canali) const {
    if (i >= m_voci.size()) return nullptr;
    const SVoceCanale& v = m_voci[i];
    if (!v.trovato) return nullptr;
    const auto it = canali.find(v.numero);
    if (it == canali.end() || !it->second || it->second->GetDimCampione() != v.dim) return nullptr;
    return it->second;
}

bool SElencoCanali::InitDa(const void* payload, u32 length, const MappaCanaliJvq& canali, u32 header,
                           u32 offsetConta) {
    Clear();
    // The count is read only from a payload that holds it.
    if (!payload || length < 4 || length < header) return false;
    const u8* p = static_cast<const u8*>(payload);
    const u32 n = LeggiU16(p + offsetConta);
    // The length must fit exactly: with a 6-byte header, 3 channels need 12 bytes.
    if (n == 0 || static_cast<u64>(length) != header + 2ull * n) return false;
    m_payload = p;
    try {
        m_voci.resize(n);
    } catch (const std::bad_alloc&) {
        Clear();
        return false;
    }
    for (u32 i = 0; i < n; ++i) {
        SVoceCanale& v = m_voci[i];
        v.numero = LeggiU16(p + header + 2 * i);
        const auto it = canali.find(v.numero);
        v.trovato = it != canali.end() && it->second != nullptr;
        // A number with no channel keeps its entry with size 0, so positions still follow the
        // record order.
        v.dim = v.trovato ? it->second->GetDimCampione() : 0;
        m_dimTotale += v.dim;
    }
    return true;
}

bool SAcquisDesc::InitFromTag(const void* payload, u32 length, const MappaCanaliJvq& canali) {
    return InitDa(payload, length, canali, 6, 4);
}

u16 SAcquisDesc::GetCodiceTempo() const {
    return m_payload ? LeggiU16(m_payload + 2) : 0;
}

float SAcquisDesc::getDTsec() const {
    switch (GetCodiceTempo()) {
        case 100:
            return 1.0f;
        case 103:
            return 0.001f;
        case 106:
            return 1e-6f;
        default:
            return 0.0f;
    }
}

bool SGruppo::InitFromTag(const void* payload, u32 length, const MappaCanaliJvq& canali) {
    return InitDa(payload, length, canali, 4, 2);
}

void SGruppo::Init() {
    m_payload = nullptr;
    m_voci.clear();
    m_dimTotale = 0;
}
