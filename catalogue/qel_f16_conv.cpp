#include "qel_f16_conv.h"

#include <cstring>

namespace {

inline u32 BitsOf(float f) {
    u32 u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

inline float FloatOf(u32 u) {
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

// All-ones when the condition holds, else 0.
inline u32 Mask(bool c) {
    return 0u - static_cast<u32>(c);
}

}  // namespace

u16 qelF16compress(float value) {
    const u32 x = BitsOf(value);
    const u32 sign = (x >> 16) & 0x8000u;
    const u32 a = x & 0x7FFFFFFFu;

    const u32 is_sub = Mask(a < 0x38800000u);  // below 2^-14
    const u32 is_inf = Mask(a > 0x477FE000u);  // above 65504, infinity and NaN
    const u32 is_nan = Mask(a > 0x7F800000u);

    // Normal range: rebias the exponent, drop 13 mantissa bits.
    const u32 normal = (a >> 13) - 0x1C000u;
    // Subnormal range: magnitude x 2^24, truncated (exact product, below 1024).
    const u32 sub = static_cast<u32>(FloatOf(a & is_sub) * 16777216.0f);
    const u32 nan = 0x7E00u | ((a >> 13) & 0x3FFu);

    u32 r = (normal & ~is_sub) | (sub & is_sub);
    r = (r & ~is_inf) | (0x7C00u & is_inf);
    r = (r & ~is_nan) | (nan & is_nan);
    return static_cast<u16>(sign | (r & 0x7FFFu));
}

float qelF16decompress(u16 half) {
    return qelF16decompressInline(half);
}
