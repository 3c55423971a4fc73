// Fast decoding of the plain numeric formats: the one-sample and the block
// routines give, bit for bit, what the format's own decoder gives for the
// same bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "dec_test_util.h"
#include "qel_converter.h"

using dectest::Canale;

namespace {

// Comparing bit patterns tells +0 from -0 and lets two identical NaNs match, neither of which a
// float comparison does.
u32 Bits(float f) {
    u32 u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// Raw values of a width: every pattern for 1 and 2 bytes; for 4 bytes the
// reserved markers and their neighbours, integer and float edges, and a
// seeded random sample.
std::vector<u32> Valori(u32 width) {
    std::vector<u32> v;
    // Gives 256 or 65536 patterns. Width 4 must not reach this loop: shifting a 32-bit 1 by 32 is
    // undefined.
    if (width < 4) {
        for (u32 i = 0; i < (1u << (8 * width)); ++i) v.push_back(i);
        return v;
    }
    // Covers 33 consecutive values, with the markers 0xFFFFCFFD to 0xFFFFCFFF in the middle, so a
    // range check that is off by one at either end shows up.
    for (u32 r = 0xFFFFCFF0u; r <= 0xFFFFD010u; ++r) v.push_back(r);
    const u32 bordi[] = {0u,          1u,          0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 0x01000001u,
                         0x00FFFFFFu, 0x7F800000u, 0xFF800000u, 0x7FC00000u, 0xFFC00001u, 0x7F800001u,
                         0x7FBFFFFFu, 0x80000001u, 0x00000001u, 0x007FFFFFu, 0x7F7FFFFFu, 0xFF7FFFFFu,
                         0x3F800000u, 0xBF800000u, 0x4B000001u, 0xCFFFFFFFu};
    v.insert(v.end(), std::begin(bordi), std::end(bordi));
    // The fixed seed makes each run test the same values, so a failure can be repeated.
    std::mt19937 gen(12345);
    for (int i = 0; i < 20000; ++i) v.push_back(static_cast<u32>(gen()));
    return v;
}

// One format with a scale and offset. The sets include negative scales, which can turn a zero into
// -0, and 1e36, where raw values above 340 overflow to infinity.
struct Caso {
    const char* nome;
    s32 fmt;
    u32 width;
    float scale, offset;
};

}  // namespace

// The reference is the function pointer st.gest, called one sample at a time; the block routine
// must reproduce it for each combination of format, padding, start address and block length.
TEST(BlockDecode, EqualsTheFormatDecoderBitForBit) {
    const Caso casi[] = {
        {"s32", kSMPL_FMT_S32, 4, 1.0f, 0.0f},          {"s32 scaled", kSMPL_FMT_S32, 4, 0.001f, -7.25f},
        {"u32", kSMPL_FMT_U32, 4, 1.0f, 0.0f},          {"u32 scaled", kSMPL_FMT_U32, 4, -0.5f, 3.0f},
        {"s16", kSMPL_FMT_S16, 2, 1.0f, 0.0f},          {"s16 negated", kSMPL_FMT_S16, 2, -1.0f, 0.0f},
        {"u16", kSMPL_FMT_U16, 2, 0.1f, -3.5f},         {"u16 overflow", kSMPL_FMT_U16, 2, 1e36f, 0.0f},
        {"s8", kSMPL_FMT_S8, 1, 0.25f, 1.0f},           {"u8", kSMPL_FMT_U8, 1, -1.0f, 0.0f},
        {"float", kSMPL_FMT_FLOAT, 4, 1.0f, 0.0f},      {"float scaled", kSMPL_FMT_FLOAT, 4, -0.1f, 2.5f},
        {"f16", kSMPL_FMT_F16, 2, 1.0f, 0.0f},          {"f16 negated", kSMPL_FMT_F16, 2, -1.0f, 0.0f},
        {"f16 scaled", kSMPL_FMT_F16, 2, 3.0f, -1e-7f},
    };
    // Packed and padded samples, the block at an even and an odd address, and
    // block lengths that leave every remainder of a vector loop.
    const u32 padding[] = {0, 3};
    const u32 inizio[] = {0, 1};
    const u32 blocchi[] = {1, 7, 13, 256};
    for (const Caso& c : casi) {
        const std::vector<u32> valori = Valori(c.width);
        for (u32 pad : padding) {
            const u32 stride = c.width + pad;
            s_converter_data cd;
            cd.scale = c.scale;
            cd.offset = c.offset;
            // The stride is passed as the sample size, so the descriptor counts the padding as
            // part of the sample.
            s_qel_canale ch = Canale(0x0Bu, c.fmt, stride);
            c_qel_converter st;
            qelConvInit(&st, &ch, 0x0Bu, &cd, true);
            // The NoVerif routines below are called only once the state says it allows them; the
            // assertion ends the test otherwise.
            ASSERT_TRUE(qelConvCanCallNoVerif(&st)) << c.nome;
            for (u32 s : inizio) {
                // Padding and the byte before an odd start hold 0xA5, so a routine that reads
                // outside the value gets wrong bits instead of harmless zeros.
                std::vector<u8> buf(s + valori.size() * stride, 0xA5);
                for (size_t i = 0; i < valori.size(); ++i)
                    for (u32 b = 0; b < c.width; ++b)
                        buf[s + i * stride + b] = static_cast<u8>(valori[i] >> (8 * b));
                const u8* base = buf.data() + s;
                for (u32 blocco : blocchi) {
                    std::vector<float> out(valori.size());
                    for (size_t i = 0; i < valori.size(); i += blocco) {
                        // The last block takes what is left: 65536 values in blocks of 7 end with
                        // a block of 2.
                        const u32 k = static_cast<u32>(std::min<size_t>(blocco, valori.size() - i));
                        qelConvGetValoriFloatNoVerif(&st, base + i * stride, k, stride, out.data() + i);
                    }
                    for (size_t i = 0; i < valori.size(); ++i) {
                        const u8* campione = base + i * stride;
                        u8 err = 0;
                        // The format decoder wants the address of the value itself, hence
                        // st.offset is added here, while the fast routines are given the start of
                        // the sample.
                        const float atteso = st.gest(&st, campione + st.offset, &err);
                        ASSERT_EQ(Bits(out[i]), Bits(atteso))
                            << c.nome << " raw 0x" << std::hex << valori[i] << std::dec << " stride "
                            << stride << " start " << s << " block " << blocco;
                        // The one-sample result does not depend on the block length, so comparing
                        // it in a single pass is enough.
                        if (blocco == 1) {
                            ASSERT_EQ(Bits(qelConvGetValFloatNoVerif(&st, campione)), Bits(atteso))
                                << c.nome << " one sample, raw 0x" << std::hex << valori[i];
                        }
                    }
                }
            }
        }
    }
}

// Markers come out as +0 whatever the scale's sign, and values beside them
// are scaled.
TEST(BlockDecode, MarkersGivePositiveZero) {
    struct M {
        s32 fmt;
        u32 width;
        u32 raw;
        bool marker;
    };
    // 0xCFFC and 0xD000 sit just outside the 16-bit marker range and must be scaled as ordinary
    // values. Half floats treat the infinities as markers but not the NaN 0x7C01, whereas for
    // 32-bit floats the NaN 0x7FC00000 is a marker too.
    const M casi[] = {
        {kSMPL_FMT_U16, 2, 0xCFFCu, false},       {kSMPL_FMT_U16, 2, 0xCFFDu, true},
        {kSMPL_FMT_U16, 2, 0xCFFFu, true},        {kSMPL_FMT_U16, 2, 0xD000u, false},
        {kSMPL_FMT_S32, 4, 0xFFFFCFFDu, true},    {kSMPL_FMT_S32, 4, 0xFFFFD000u, false},
        {kSMPL_FMT_U32, 4, 0xFFFFCFFEu, true},    {kSMPL_FMT_F16, 2, 0x7C00u, true},
        {kSMPL_FMT_F16, 2, 0xFC00u, true},        {kSMPL_FMT_F16, 2, 0x7C01u, false},
        {kSMPL_FMT_FLOAT, 4, 0xFF800000u, true},  {kSMPL_FMT_FLOAT, 4, 0x7FC00000u, true},
        {kSMPL_FMT_FLOAT, 4, 0x3F800000u, false},
    };
    for (const M& c : casi) {
        s_converter_data cd;
        // A marker turned into zero and then merely multiplied by -2 would be -0, whose bits are
        // 0x80000000, and the check for zero bits would fail.
        cd.scale = -2.0f;
        cd.offset = 0.0f;
        s_qel_canale ch = Canale(0x0Bu, c.fmt, c.width);
        c_qel_converter st;
        qelConvInit(&st, &ch, 0x0Bu, &cd, true);
        u8 b[4] = {};
        for (u32 i = 0; i < c.width; ++i) b[i] = static_cast<u8>(c.raw >> (8 * i));
        // Starts at a non-zero value so that a call which writes nothing fails the marker rows.
        float v = 1.0f;
        qelConvGetValoriFloatNoVerif(&st, b, 1, c.width, &v);
        const float uno = qelConvGetValFloatNoVerif(&st, b);
        // Both routes, a block of one and the single-sample call, have to meet the same
        // expectation.
        for (float x : {v, uno}) {
            if (c.marker)
                EXPECT_EQ(Bits(x), 0u) << std::hex << c.raw;
            else
                EXPECT_NE(Bits(x), 0u) << std::hex << c.raw;
        }
    }
}
