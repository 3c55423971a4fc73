/*
 * Checks number and text conversions both ways through tables of inputs and expected results.
 * Numbers become text with optional minimum widths or decimals, and text becomes numbers by
 * reading as far as the digits go. Truth values and byte counts follow rules of their own, so each
 * has its own table.
 */
#include "strconv-num.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

// Takes the expected text from the C library, so the row follows its %g form: 1234567.0 keeps six
// significant digits and becomes 1.23457e+06.
std::string Printf(const char* fmt, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

TEST(StrConvNum, NumbersToText) {
    struct Case {
        std::string got, expected;
    };
    // The integer width is a minimum filled with zeros: 7 at width 3 gives 007, while 12345 keeps
    // all five digits. For doubles, the last argument chooses what the precision counts: with
    // true, 2.0 at 3 has three decimals; with false, 3.14159 at 3 has three significant digits. A
    // precision of -1 gives six decimals.
    const std::vector<Case> cases = {
        {IStrConvNum::convert_S32toA(-5), "-5"},
        {IStrConvNum::convert_S32toA(std::numeric_limits<s32>::min()), "-2147483648"},
        {IStrConvNum::convert_U64toA(std::numeric_limits<u64>::max()), "18446744073709551615"},
        {IStrConvNum::convert_U32toA(4000000000u), "4000000000"},
        {IStrConvNum::convert_U32toA(7, 3), "007"},
        {IStrConvNum::convert_U32toA(12345, 3), "12345"},
        {IStrConvNum::convert_U32toHexA(255, 4), "00ff"},
        {IStrConvNum::convert_U32toHexA(0xABCDEF12u, 2), "abcdef12"},
        {IStrConvNum::convert_SizetoA(1ull << 40), "1099511627776"},
        {IStrConvNum::convert_DtoA(2.0), "2"},
        {IStrConvNum::convert_DtoA(1234567.0), Printf("%g", 1234567.0)},
        {IStrConvNum::convert_DtoA(2.0, 3, true), "2.000"},
        {IStrConvNum::convert_DtoA(2.0, -1, true), "2.000000"},
        {IStrConvNum::convert_DtoA(3.14159, 3, false), "3.14"},
        {IStrConvNum::convert_FtoA(1.5f), "1.500000"},
        {IStrConvNum::convert_FtoA(1.5f, 1, true), "1.5"},
        {IStrConvNum::convert_BtoA(true), "1"},
        {IStrConvNum::convert_BtoA(false), "0"},
        {IUTF8ConvNum::convert_U32toA(7, 3), "007"},
    };
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(cases[i].got, cases[i].expected) << "case " << i;
}

TEST(StrConvNum, TextToNumbersStopAtTheFirstNonDigit) {
    // Text without leading digits gives 0, so a caller cannot tell "abc" from "0" by the result.
    EXPECT_EQ(IStrConvNum::convert_AtoU32("abc"), 0u);
    EXPECT_EQ(IStrConvNum::convert_AtoU32("12abc"), 12u);
    EXPECT_EQ(IStrConvNum::convert_AtoU32(""), 0u);
    EXPECT_EQ(IStrConvNum::convert_AtoS32("-42 rest"), -42);
    EXPECT_EQ(IStrConvNum::convert_AtoS32("x1"), 0);
    EXPECT_EQ(IStrConvNum::convert_HexAtoU32("ff"), 255u);
    // The g ends the number after 1A, which is 1 * 16 + 10 = 26.
    EXPECT_EQ(IStrConvNum::convert_HexAtoU32("1Ag"), 26u);
    EXPECT_EQ(IStrConvNum::convert_AtoU64("18446744073709551615"), std::numeric_limits<u64>::max());
    EXPECT_EQ(IStrConvNum::convert_AtoSize(" 77"), 77u);
    EXPECT_DOUBLE_EQ(IStrConvNum::convert_AtoD("2.5e3"), 2500.0);
    EXPECT_FLOAT_EQ(IStrConvNum::convert_AtoF("-0.25x"), -0.25f);
    EXPECT_EQ(IUTF8ConvNum::convert_AtoU32("12abc"), 12u);
}

TEST(StrConvNum, BoolTextIsFalseOnlyForZero) {
    struct Case {
        const char* text;
        bool expected;
    };
    // The text is compared, not its numeric value: "00" is true although it reads as zero, and so
    // is the empty text.
    const std::vector<Case> cases = {{"", true}, {"0", false}, {"00", true}, {"1", true}, {"false", true}};
    for (const Case& c : cases)
        EXPECT_EQ(IStrConvNum::convert_AtoB(c.text), c.expected) << '"' << c.text << '"';
}

TEST(StrConvNum, ByteCountsInReadableUnits) {
    struct Case {
        u64 n;
        const char* expected;
    };
    // Units step by 1024, so 1536 / 1024 gives 1.50 kB. GB is the last step: 5 * 2^40 bytes stay
    // 5120.00 GB.
    const std::vector<Case> cases = {
        {0, "0 byte"},     {1, "1 byte"},        {2, "2 bytes"},          {1023, "1023 bytes"},
        {1536, "1.50 kB"}, {1048576, "1.00 MB"}, {1073741824, "1.00 GB"}, {5ull << 40, "5120.00 GB"},
    };
    for (const Case& c : cases) EXPECT_EQ(IStrConvNum::convert_DimToA(c.n), c.expected) << c.n;
}

}  // namespace
