/*
 * Turns the number stored in a sample into a float without scaling it. The constructor picks a
 * reader from the descriptor's format and keeps it only if the value fits in the declared sample
 * size. Later reads do no bounds check, so callers must pass a full sample. A null m_lettore marks
 * a converter that cannot decode.
 */
#include "ConverterMvq.h"

#include <cstring>
#include <new>

#include "log.h"

template <typename T>
float CGetValRaw<T>::GetVal(void const* p) {
    T v;
    // The copy allows unaligned addresses. As a float, 32-bit integers beyond 2^24 may be rounded:
    // 16777217 becomes 16777216.
    std::memcpy(&v, p, sizeof v);
    return static_cast<float>(v);
}

// The template body is visible only here, so a reader for another type needs its own line in this
// list.
template class CGetValRaw<s32>;
template class CGetValRaw<s16>;
template class CGetValRaw<s8>;
template class CGetValRaw<u32>;
template class CGetValRaw<u16>;
template class CGetValRaw<u8>;
template class CGetValRaw<float>;

// Formats of equal width and sign share a reader. Null can also mean that the allocation failed.
IGetVal* CConverterMvq::CreaLettore(s32 fmt) {
    switch (fmt) {
        case kSMPL_FMT_S32:
            return new (std::nothrow) CGetValS32();
        case kSMPL_FMT_S16:
        case kSMPL_FMT_GEAR:
        case kSMPL_FMT_STR_CODE_2_6:
        case kSMPL_FMT_STR_CODE_2_30:
            return new (std::nothrow) CGetValS16();
        case kSMPL_FMT_S8:
            return new (std::nothrow) CGetValS8();
        case kSMPL_FMT_U32:
        case kSMPL_FMT_TGIRO:
            return new (std::nothrow) CGetValU32();
        case kSMPL_FMT_U16:
        case kSMPL_FMT_F16:
            return new (std::nothrow) CGetValU16();
        case kSMPL_FMT_U8:
        case kSMPL_FMT_BITFIELD_8:
            return new (std::nothrow) CGetValU8();
        case kSMPL_FMT_FLOAT:
            return new (std::nothrow) CGetValFloat();
        default:
            return nullptr;
    }
}

CConverterMvq::CConverterMvq(s_qel_canale const* desc, bool valueAtStart) : m_offset(0), m_lettore(nullptr) {
    if (!desc) {
        qel::LogText(LOG_ERR, "ERROR: Bad param");
        return;
    }
    m_offset = valueAtStart ? 0u : desc->value_offset;
    // An offset of 6 with a 4-byte reader needs a sample size of at least 10. The sum is made in
    // 64 bits so that a large offset cannot wrap past the check.
    m_lettore = CreaLettore(desc->fmt);
    // A value is read only inside its sample.
    if (m_lettore && static_cast<u64>(m_offset) + m_lettore->GetDim() > desc->sample_size) {
        delete m_lettore;
        m_lettore = nullptr;
    }
}

CConverterMvq::~CConverterMvq() {
    delete m_lettore;
}

bool CConverterMvq::GetVal(void const* sample, float* out) {
    // On failure out is left unwritten.
    if (!m_lettore) return false;
    return m_lettore->GetVal(static_cast<const u8*>(sample) + m_offset, out);
}

bool CConverterMvq::GetString(void const*, std::string&) {
    return true;
}

bool CConverterMvq::CanCallNoVerif() {
    return m_lettore != nullptr;
}

float CConverterMvq::GetValNoVerif(void const* sample) {
    if (!m_lettore) return 0.0f;
    return m_lettore->GetVal(static_cast<const u8*>(sample) + m_offset);
}

u32 CConverterMvq::GetPortata() const {
    // This is one past the last byte read: offset 2 with a 2-byte reader gives 4.
    return m_lettore ? m_offset + m_lettore->GetDim() : 0u;
}
