// IEEE 754 binary16 <-> binary32 conversion without branches on the data.
#pragma once

#include <cstring>

#include "qel_types.h"

// binary32 -> binary16 bits: truncates the dropped mantissa bits, magnitudes
// above 65504 become infinity, NaN stays NaN, small magnitudes give subnormals.
u16 qelF16compress(float value);

// binary16 bits -> binary32, exact.
float qelF16decompress(u16 half);

// The same, inline, for the block decoders.
inline float qelF16decompressInline(u16 half) {
    const u32 h = half;
    const u32 sign = (h & 0x8000u) << 16;
    const u32 e = (h >> 10) & 0x1Fu;
    const u32 m = h & 0x3FFu;

    const u32 is_sub = 0u - static_cast<u32>(e == 0);
    const u32 is_top = 0u - static_cast<u32>(e == 31);

    const u32 normal = ((e + 112u) << 23) | (m << 13);
    const u32 top = 0x7F800000u | (m << 13);
    const float subf = static_cast<float>(static_cast<s32>(m)) * 5.9604644775390625e-08f;  // m x 2^-24
    u32 sub;
    std::memcpy(&sub, &subf, sizeof sub);

    const u32 r = (normal & ~is_sub & ~is_top) | (sub & is_sub) | (top & is_top);
    const u32 bits = sign | r;
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}
