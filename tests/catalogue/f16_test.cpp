// binary16 conversion checked over every input against a computation in
// double arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "qel_f16_conv.h"

namespace {

// Checks the binary16 conversions against a second implementation built from double arithmetic.
// Decompression is compared over all 65536 patterns; compression is compared on the decompressed
// values, on the adjacent floats and on random bit patterns. Bits and FromBits move raw patterns
// in and out of float, so signed zeros and NaN payloads can be examined. NaNs take a separate path
// because they never compare equal.
u32 Bits(float f) {
    u32 u;
    std::memcpy(&u, &f, 4);
    return u;
}

float FromBits(u32 u) {
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

// Value of a binary16 pattern from its fields.
double RefDecompress(u16 h) {
    // With normal numbers the implicit leading one makes the significand 1024 + m, hence the bias
    // 15 plus 10 fraction bits in e - 25. For 0x3C00, e is 15 and m is 0, giving 1024 * 2^-10 = 1.
    const int sign = (h & 0x8000) ? -1 : 1;
    const int e = (h >> 10) & 0x1F;
    const int m = h & 0x3FF;
    if (e == 31) return m == 0 ? sign * HUGE_VAL : NAN;
    if (e == 0) return sign * std::ldexp(static_cast<double>(m), -24);
    return sign * std::ldexp(static_cast<double>(1024 + m), e - 25);
}

// Truncating conversion: the largest-magnitude binary16 not above |f|,
// infinity above 65504, subnormals below 2^-14.
u16 RefCompress(float f) {
    const u16 sign = std::signbit(f) ? 0x8000 : 0;
    if (std::isnan(f)) return 0x7E00;  // any NaN; the caller only checks the class
    const double a = std::fabs(static_cast<double>(f));
    if (a > 65504.0) return sign | 0x7C00;
    // Subnormals count units of 2^-24, and 16777216 is 2^24. Below 2^-14 the product stays under
    // 1024, so it cannot spill into the exponent field.
    if (a < std::ldexp(1.0, -14))
        return static_cast<u16>(sign | static_cast<u16>(std::floor(a * 16777216.0)));
    int e;
    const double frac = std::frexp(a, &e);  // a = frac * 2^e, frac in [0.5, 1)
    // frexp's fraction is half the usual 1.x form, so the exponent drops by one before the bias is
    // added. For 1.5, frac is 0.75 and e is 1: exp16 is 15, mant is 512, and the result is 0x3E00.
    const int exp16 = e - 1 + 15;
    const int mant = static_cast<int>(std::floor((frac * 2.0 - 1.0) * 1024.0));
    return static_cast<u16>(sign | (exp16 << 10) | mant);
}

bool IsHalfNan(u16 h) {
    return (h & 0x7C00) == 0x7C00 && (h & 0x3FF) != 0;
}

}  // namespace

TEST(F16, DecompressEveryPattern) {
    // The counter is wider than u16, which would wrap to 0 and never reach 65536.
    for (u32 i = 0; i < 65536; ++i) {
        const u16 h = static_cast<u16>(i);
        const float got = qelF16decompress(h);
        const double ref = RefDecompress(h);
        if (std::isnan(ref)) {
            ASSERT_TRUE(std::isnan(got)) << std::hex << i;
            EXPECT_EQ(Bits(got) >> 31, i >> 15) << "sign kept";
            EXPECT_EQ((Bits(got) >> 13) & 0x3FF, i & 0x3FF) << "payload kept";
        } else {
            // Comparing bits distinguishes -0 from +0. Narrowing ref loses nothing, since binary32
            // holds every binary16 value exactly.
            ASSERT_EQ(Bits(got), Bits(static_cast<float>(ref))) << std::hex << i;
        }
    }
}

TEST(F16, CompressEveryPatternAndItsNeighbours) {
    for (u32 i = 0; i < 65536; ++i) {
        const u16 h = static_cast<u16>(i);
        const float f = qelF16decompress(h);
        if (IsHalfNan(h)) {
            EXPECT_TRUE(IsHalfNan(qelF16compress(f))) << std::hex << i;
            EXPECT_EQ(qelF16compress(f) & 0x8000, h & 0x8000);
            continue;
        }
        // Exact values come back unchanged.
        ASSERT_EQ(qelF16compress(f), h) << std::hex << i;
        // The floats just above and below truncate like the reference.
        for (float n : {std::nextafter(f, HUGE_VALF), std::nextafter(f, -HUGE_VALF)}) {
            // Around 1.0, the float above gives 0x3C00 again and the one below gives 0x3BFF.
            ASSERT_EQ(qelF16compress(n), RefCompress(n)) << std::hex << i << " " << n;
        }
    }
}

TEST(F16, CompressRandomFloats) {
    // The fixed seed repeats the same inputs on each run.
    std::mt19937 rng(12345);
    for (int k = 0; k < 2000000; ++k) {
        const float f = FromBits(rng());
        const u16 got = qelF16compress(f);
        if (std::isnan(f)) {
            ASSERT_TRUE(IsHalfNan(got)) << std::hex << Bits(f);
        } else {
            ASSERT_EQ(got, RefCompress(f)) << std::hex << Bits(f);
        }
    }
}

TEST(F16, NamedValues) {
    EXPECT_EQ(qelF16compress(1.0f), 0x3C00);
    EXPECT_EQ(qelF16compress(-0.0f), 0x8000);
    EXPECT_EQ(qelF16compress(0.0f), 0x0000);
    EXPECT_EQ(qelF16compress(65504.0f), 0x7BFF);
    EXPECT_EQ(qelF16compress(65505.0f), 0x7C00);  // above the largest finite value
    // 65520 lies halfway between 65504 and 65536.
    EXPECT_EQ(qelF16compress(65520.0f), 0x7C00);
    EXPECT_EQ(qelF16compress(-1e30f), 0xFC00);
    EXPECT_EQ(qelF16compress(HUGE_VALF), 0x7C00);
    EXPECT_EQ(qelF16compress(1.5009f), 0x3E00);  // just below 1.5 + 2^-10: truncated to 1.5
    EXPECT_EQ(qelF16compress(std::ldexp(1.0f, -24)), 0x0001);
    EXPECT_EQ(qelF16compress(std::ldexp(1.0f, -25)), 0x0000);  // truncated, not rounded
    EXPECT_EQ(qelF16decompress(0x0001), std::ldexp(1.0f, -24));
    EXPECT_EQ(qelF16decompress(0x3C00), 1.0f);
    EXPECT_EQ(qelF16decompress(0xC000), -2.0f);
    EXPECT_TRUE(std::isinf(qelF16decompress(0xFC00)));
}
