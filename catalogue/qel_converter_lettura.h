// Field reads and shared steps of the sample decoders and formatters, for
// this folder's own sources.
#pragma once

#include <cstdio>
#include <cstring>

#include "qel_converter.h"
#include "qel_types.h"

namespace qel_lettura {

inline const u8* Byte(const void* p) {
    return static_cast<const u8*>(p);
}

// Unaligned little-endian fields.
template <typename T>
T Leggi(const void* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline u16 LeggiU16(const void* p) {
    return Leggi<u16>(p);
}
inline u32 LeggiU32(const void* p) {
    return Leggi<u32>(p);
}
inline u64 LeggiU64(const void* p) {
    return Leggi<u64>(p);
}
inline s16 LeggiS16(const void* p) {
    return static_cast<s16>(LeggiU16(p));
}
inline s32 LeggiS32(const void* p) {
    return static_cast<s32>(LeggiU32(p));
}

// raw * scale + offset of the converter.
inline float Scala(const c_qel_converter* st, float raw) {
    const s_converter_data* cd = qelConvGetConvData(st);
    return raw * cd->scale + cd->offset;
}

// A fixed text into a formatter's buffer.
inline void Testo(char* buf, const char* text) {
    std::snprintf(buf, kQEL_CONV_STR_LEN, "%s", text);
}

}  // namespace qel_lettura
