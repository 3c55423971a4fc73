// Number and coordinate texts, automatic decimals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "dec_test_util.h"
#include "qel_converter_generiche.h"
#include "qel_converter_sottocampi.h"

using dectest::Canale;
using dectest::Packet;

namespace {

// Text of a float value through a FLOAT channel's number formatter.
struct Fmt {
    s_converter_data cd;
    s_qel_canale ch = Canale(0x0B, kSMPL_FMT_FLOAT, 4);
    c_qel_converter st;

    // The settings go into st and cd before qelConvInit runs, so the initialisation works on the
    // final values. The format is taken as a plain s32 and cast here, which lets the case tables
    // pass codes as numbers.
    Fmt(u32 width, u32 num_dec, s32 formato = kFORMATO_CONV_DEFAULT, float scale = 1.0f) {
        cd.scale = scale;
        st.width = width;
        st.num_dec = num_dec;
        st.formato = static_cast<eFormatoConv>(formato);
        qelConvInit(&st, &ch, ch.fp_code, &cd, true);
    }
    // The raw buffer: text up to the first zero byte, and the whole 32 bytes.
    std::string Text(float v, std::string* raw = nullptr) {
        char buf[32];
        // Filling with a non-zero byte makes unwritten bytes visible: the zero expected at buf[31]
        // must come from the formatter, not from a buffer that was clean beforehand.
        std::memset(buf, 0x55, sizeof buf);
        EXPECT_TRUE(qelConvGetString(&st, Packet(4).f32at(0, v).data(), buf));
        EXPECT_EQ(buf[31], '\0');
        if (raw != nullptr) raw->assign(buf, sizeof buf);
        return std::string(buf, strnlen(buf, sizeof buf));
    }
};

}  // namespace

// The width counts every character except the decimal point, so width 5 with one decimal gives six
// characters. The minus sign uses one of the five places, and a value that does not fit becomes
// dashes that keep the point in its place.
TEST(NumberText, LayoutCases) {
    struct Case {
        u32 width, num_dec;
        s32 formato;
        float v;
        const char* text;
    };
    // With width 5 and no decimals, -9999 fills all five places, while -10000 would need six and
    // shows "-----". Decimals stop at three even when more are asked for: 1.23456 with four gives
    // "  1.235". Formats 0, 3 and 7 align right, 1 pads with blanks on the right, and 2 leaves the
    // text unpadded.
    const Case cases[] = {
        {5, 1, 3, 12.34f, "  12.3"},
        {5, 1, 3, -1.5f, "  -1.5"},
        {5, 1, 3, 0.04f, "   0.0"},
        {5, 1, 3, 123456.0f, "----.-"},
        {5, 1, 0, 12.34f, "  12.3"},
        {5, 1, 7, 12.34f, "  12.3"},
        {5, 1, 1, 12.34f, "12.3  "},
        {5, 1, 1, 0.04f, "0.0   "},
        {5, 1, 1, -1.5f, "-1.5  "},
        {5, 1, 2, 12.34f, "12.3"},
        {5, 0, 3, 5.0f, "    5"},
        {5, 0, 3, -5.0f, "   -5"},
        {5, 0, 3, 0.0f, "    0"},
        {5, 0, 3, 99999.0f, "99999"},
        {5, 0, 3, 100000.0f, "-----"},
        {5, 0, 3, -9999.0f, "-9999"},
        {5, 0, 3, -10000.0f, "-----"},
        {5, 0, 1, 0.0f, "0    "},
        {5, 2, 3, 3.14159f, "  3.14"},
        {5, 2, 3, -0.5f, " -0.50"},
        {6, 4, 3, 1.23456f, "  1.235"},
        {2, 1, 3, -1.5f, "-.-"},
        {15, 5, 0, 123456.0f, "      123456.000"},
        {15, 5, 0, 1e20f, "------------.---"},
        {15, 5, 0, -1e20f, "------------.---"},
        {15, 0, 0, 1e17f, "---------------"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        SCOPED_TRACE(c.formato);
        Fmt f(c.width, c.num_dec, c.formato);
        EXPECT_EQ(f.Text(c.v), c.text);
    }
    // Alignment 2 fills with zero bytes behind the text.
    Fmt z(5, 1, 2);
    std::string raw;
    z.Text(12.34f, &raw);
    // The length argument keeps the two zero bytes in the expected string; without it the literal
    // would end after "12.3" and the fill would go unchecked.
    EXPECT_EQ(raw.substr(0, 6), std::string("12.3\0\0", 6));
}

TEST(NumberText, NonFiniteAndHugeValuesShowDashes) {
    // A scale that overflows single precision gives infinity after decoding.
    Fmt f(5, 1, 3, 1e30f);
    EXPECT_EQ(f.Text(1e30f), "----.-");
    EXPECT_EQ(f.Text(-1e30f), "----.-");
}

// The limit is 31 characters plus the terminator. Width 0 must still give at least one character,
// and large widths and decimal counts must not push the text out of the 32 bytes.
TEST(NumberText, WidthIsClampedInsideTheBuffer) {
    for (u32 width : {0u, 1u, 29u, 30u, 31u, 40u, 1000u}) {
        for (u32 nd : {0u, 1u, 3u, 9u, 40u}) {
            SCOPED_TRACE(width);
            SCOPED_TRACE(nd);
            Fmt f(width, nd);
            for (float v : {0.0f, 1.5f, -1.5f, 123456789.0f, -3e12f, 1e30f}) {
                const std::string t = f.Text(v);
                EXPECT_GE(t.size(), 1u);
                EXPECT_LE(t.size(), 31u);
            }
        }
    }
    // Width 40 is cut to 30. The text then has 22 blanks, five digits, the point and three
    // decimals, which makes 31 characters.
    Fmt wide(40, 3);
    EXPECT_EQ(wide.Text(65536.0f), std::string(22, ' ') + "65536.000");
}

// The choice of decimals has hysteresis: close to a limit the result depends on the limit and sign
// remembered from the previous call, so a value hovering there does not make the text jump.
TEST(NumberText, AutomaticDecimals) {
    c_qel_converter st;
    st.auto_dec_max = 4;
    struct Step {
        double v;
        s32 sign;
        u32 num_dec;
    };
    // n = 5: limits 9 (top 9), 90 (top 99), 900 (top 999), 9000 (top 9999).
    const Step steps[] = {
        {1, 1, 4},    {9, 1, 4},     {12, 1, 3},
        {99, 1, 2},   {99999, 1, 0}, {95, 1, 3},   // band near 90, limit below the previous one: d
        {95, 1, 3},                                // same limit: unchanged
        {50, 1, 3},   {95, 1, 3},    {95, -1, 2},  // sign changed: d - 1
        {950, -1, 1},                              // band near 900, limit above the previous one: d - 1
        {500, -1, 2}, {93, -1, 3},
    };
    // All steps run on the same converter, so their order is part of the data. The value 95 gives
    // 3 decimals when coming down from 99999, but 2 once the sign flips.
    for (const Step& s : steps) {
        dec_utils(&st, 5, s.v, s.sign);
        EXPECT_EQ(st.num_dec, s.num_dec) << s.v << " " << s.sign;
        EXPECT_EQ(st.last_sign, s.sign);
    }
    c_qel_converter fresh;
    fresh.auto_dec_max = 4;
    dec_utils(&fresh, 5, 95, 1);
    EXPECT_EQ(fresh.num_dec, 2u) << "first value in the band: the sign differs from none";
    dec_utils(&st, 1, 0, 1);
    EXPECT_EQ(st.num_dec, 0u);
    // The cap also moves the remembered limit. Uncapped, the value 1 would take four decimals and
    // limit 9; with at most one decimal the first limit considered is 9000.
    c_qel_converter capped;
    capped.auto_dec_max = 1;
    dec_utils(&capped, 5, 1, 1);
    EXPECT_EQ(capped.num_dec, 1u);
    EXPECT_EQ(capped.last_lim, 9000);

    Fmt f(5, 0);
    f.st.auto_dec = 1;
    f.st.auto_dec_max = 4;
    // The stored count and the printed count differ: num_dec becomes 4 for 1.5, yet the text shows
    // three decimals, the most this formatter prints.
    EXPECT_EQ(f.Text(1.5f), " 1.500");
    EXPECT_EQ(f.st.num_dec, 4u);
    EXPECT_EQ(f.Text(12.5f), "12.500");
    EXPECT_EQ(f.st.num_dec, 3u);
    EXPECT_EQ(f.Text(-1.5f), "-1.500");
}

// With a letter pair the sign is expressed by the letter and the number is printed without a
// minus; with null letters the minus stays. The letter adds a blank and one character beyond the
// width.
TEST(CoordinateText, LettersAndDecimals) {
    struct Case {
        u32 width, num_dec;
        double v;
        const char* pos;
        const char* neg;
        std::string text;
    };
    // Up to eight decimals are printed here, so nine requested for 1.5 give "1.50000000". Width 28
    // is the tightest case with a letter: 29 characters for the number plus " N" make 31.
    const Case cases[] = {
        {10, 6, 45.5, "N", "S", "  45.500000 N"},
        {10, 6, -0.5, "N", "S", "   0.500000 S"},
        {10, 6, 9.25, "E", "W", "   9.250000 E"},
        {10, 6, -122.125, "E", "W", " 122.125000 W"},
        {6, 2, -12.25, nullptr, nullptr, " -12.25"},
        {6, 2, 12.25, nullptr, nullptr, "  12.25"},
        {12, 9, 1.5, nullptr, nullptr, "   1.50000000"},
        {12, 7, 1.5, nullptr, nullptr, "    1.5000000"},
        {8, 2, 1e30, "N", "S", "------.-- N"},
        {8, 2, NAN, nullptr, nullptr, "------.--"},
        {28, 1, 1.0, "N", "S", std::string(26, ' ') + "1.0 N"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        c_qel_converter st;
        st.width = c.width;
        st.num_dec = c.num_dec;
        char buf[32];
        std::memset(buf, 0, sizeof buf);
        // The return value is 0 even when the number is replaced by dashes.
        EXPECT_EQ(get_str_gps_coord_qel(&st, c.v, buf, c.pos, c.neg), 0);
        EXPECT_EQ(std::string(buf), c.text);
        EXPECT_EQ(buf[31], '\0');
    }
    // At the widest field the letter is left out rather than overrunning.
    c_qel_converter st;
    // Here the number alone takes 30 characters. Adding " N" would make 32 and leave no byte for
    // the terminator.
    st.width = 30;
    char buf[32] = {};
    get_str_gps_coord_qel(&st, 1.0, buf, "N", "S");
    EXPECT_EQ(std::string(buf), std::string(29, ' ') + "1");
}
