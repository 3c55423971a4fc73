/*
 * Checks global helpers for checksums, rounding, unit conversion and angles against values worked
 * out by hand. The checksum cases also cover null data, lengths that are not a whole number of
 * words, and sums that wrap.
 */
#include "FunzioniGlobaliCpp.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(GlobalFunctions, ByteSumWrapsAt65536) {
    const std::vector<u8> ff(300, 0xFF);
    // 300 * 255 is 76500, which wraps to 76500 - 65536 = 10964.
    EXPECT_EQ(Global_CalcolaChecksum8(ff.data(), 300), (300u * 255u) % 65536u);
    EXPECT_EQ(Global_CalcolaChecksum8(ff.data(), 0), 0);
    EXPECT_EQ(Global_CalcolaChecksum8(nullptr, 5), 0);
}

TEST(GlobalFunctions, WordSumsLeaveOutIncompleteTrailingWords) {
    // Little-endian words: 16-bit 0x0201, 0x0403, then a lone 0x05.
    const u8 bytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07};
    EXPECT_EQ(Global_CalcolaChecksum16(bytes, 5), 0x0201 + 0x0403);
    // Only the first four bytes form a full word; the last three are left out.
    EXPECT_EQ(Global_CalcolaChecksum32(bytes, 7), 0x04030201u);
    EXPECT_EQ(Global_CalcolaChecksum16(bytes, 1), 0);
    EXPECT_EQ(Global_CalcolaChecksum32(bytes, 3), 0u);
    EXPECT_EQ(Global_CalcolaChecksum16(nullptr, 4), 0);
    EXPECT_EQ(Global_CalcolaChecksum32(nullptr, 4), 0u);

    // Wrapping, and words read from an odd (unaligned) address.
    const u8 wrap16[] = {0x00, 0xFF, 0xFF, 0x02, 0x00};
    // 0xFFFF + 2 is 0x10001, which leaves 1 in 16 bits.
    EXPECT_EQ(Global_CalcolaChecksum16(wrap16 + 1, 4), (0xFFFF + 0x0002) % 0x10000);
    const u8 wrap32[] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x00, 0x00, 0x00};
    // 0xFFFFFFFF + 2 wraps to 1 in 32 bits.
    EXPECT_EQ(Global_CalcolaChecksum32(wrap32 + 1, 8), 1u);
}

TEST(GlobalFunctions, ChecksumByKind) {
    const u8 bytes[] = {0x01, 0x02, 0x03, 0x04};
    struct Case {
        u16 kind;
        u32 expected;
    };
    // Kind 1 sums bytes, 2 sums 16-bit words and 3 sums 32-bit words; the other kinds tried, 4 and
    // 0, give 0.
    const std::vector<Case> cases = {
        {1, 1 + 2 + 3 + 4}, {2, 0x0201 + 0x0403}, {3, 0x04030201u}, {4, 0}, {0, 0}};
    for (const Case& c : cases) EXPECT_EQ(Global_CalcolaChecksum(bytes, 4, c.kind), c.expected) << c.kind;
}

TEST(GlobalFunctions, RoundingUpAndFloatToInt) {
    EXPECT_EQ(Global_ArrotondaEccessoAMultipliDi(10, 4), 12u);
    EXPECT_EQ(Global_ArrotondaEccessoAMultipliDi(12, 4), 12u);
    EXPECT_EQ(Global_ArrotondaEccessoAMultipliDi(0, 4), 0u);
    EXPECT_EQ(Global_ArrotondaEccessoAMultipliDi(1, 1), 1u);

    struct Case {
        float v;
        int expected;
    };
    // Halves go away from zero on both sides: adding 0.5 and truncating would turn -2.5 into -2,
    // not -3.
    const std::vector<Case> cases = {{2.5f, 3}, {-2.5f, -3}, {-2.4f, -2}, {2.49f, 2}, {0.0f, 0}, {-0.5f, -1}};
    for (const Case& c : cases) EXPECT_EQ(gloabal_float_to_int(c.v), c.expected) << c.v;
}

TEST(GlobalFunctions, TemperatureAndDistanceConversions) {
    EXPECT_EQ(global_F_C_int(212), 100);
    EXPECT_EQ(global_C_F_int(-40), -40);
    EXPECT_EQ(global_C_F_int(100), 212);
    EXPECT_EQ(global_F_C_int(32), 0);
    EXPECT_FLOAT_EQ(global_C_F_float(37.0f), 98.6f);
    EXPECT_FLOAT_EQ(global_F_C_float(50.0f), 10.0f);
    EXPECT_FLOAT_EQ(global_mile_km_float(1.0f), 1.60934f);
    EXPECT_FLOAT_EQ(global_km_mile_float(1.60934f), 1.0f);
    EXPECT_EQ(global_mile_km_int(10), 16);   // 16.0934
    EXPECT_EQ(global_km_mile_int(100), 62);  // 62.137
}

TEST(GlobalFunctions, DegreesMinutesSeconds) {
    struct Case {
        double dec;
        int d, m, s;
    };
    // 0.5125 degrees are 30.75 minutes, and 0.75 minutes are 45 seconds. For a negative angle the
    // minutes carry the sign too: -7 - 15/60 = -7.25.
    const std::vector<Case> cases = {{45.5125, 45, 30, 45}, {-7.25, -7, -15, 0}, {10.0, 10, 0, 0}};
    for (const Case& c : cases) {
        // 99 shows that all three outputs are written, zeros included.
        int d = 99, m = 99, s = 99;
        global_lldec_lldeg(&d, &m, &s, c.dec);
        EXPECT_EQ(d, c.d) << c.dec;
        EXPECT_EQ(m, c.m) << c.dec;
        EXPECT_EQ(s, c.s) << c.dec;
    }
    double dec = 0;
    global_lldeg_lldec(&dec, 45, 30, 45);
    // 45 + 30/60 + 45/3600 = 45.5125.
    EXPECT_DOUBLE_EQ(dec, 45.5125);
}

}  // namespace
