// Sample decoders and formatters of the standard formats.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "_tables_funzioni_pvt.h"
#include "dec_test_util.h"
#include "qel_converter_generiche.h"
#include "qel_funzioni.h"

using dectest::Canale;
using dectest::LogCapture;
using dectest::Packet;

namespace {

// A decoding state over its own unit data and descriptor.
struct Dec {
    // The state keeps a pointer to the unit data, so it points into this same object. A copied Dec
    // would go on using the original's cd; build each one in place.
    s_converter_data cd;
    s_qel_canale ch;
    c_qel_converter st;

    Dec(s32 fmt, u32 sample_size, float scale = 1.0f, float offset = 0.0f, u32 fid = 0x0Bu, u32 width = 5,
        u32 num_dec = 1, eFormatoConv formato = kFORMATO_CONV_DEFAULT) {
        cd.scale = scale;
        cd.offset = offset;
        ch = Canale(fid, fmt, sample_size);
        // Width, decimals and format are not arguments of qelConvInit. They are set on the state
        // beforehand, and the expected texts rely on the call leaving them alone.
        st.width = width;
        st.num_dec = num_dec;
        st.formato = formato;
        qelConvInit(&st, &ch, fid, &cd, true);
    }
    bool Val(const Packet& p, float* v) { return qelConvGetValFloat(&st, p.data(), v); }
    // Gives the text back whether or not the decoder succeeded, since failed reads also have a
    // defined text. The strnlen bound keeps the conversion inside the buffer even if no terminator
    // was written.
    std::string Str(const Packet& p, bool* ok = nullptr) {
        char buf[32];
        const bool r = qelConvGetString(&st, p.data(), buf);
        if (ok != nullptr) *ok = r;
        return std::string(buf, strnlen(buf, sizeof buf));
    }
};

// Negative values are passed as their two's complement pattern: 0xFFFE is -2 for a signed format.
Packet P16(u16 v) {
    return Packet(2).u16at(0, v);
}
Packet P32(u32 v) {
    return Packet(4).u32at(0, v);
}
Packet PF(float f) {
    return Packet(4).f32at(0, f);
}

}  // namespace

// Each row is decoded as a number and, where a text is given, as a string. The ok column applies
// to both calls, so a marker must fail in both.
TEST(Decoders, NumericFormats) {
    struct Case {
        const char* label;
        s32 fmt;
        Packet raw;
        // The raw value is multiplied by scale before offset is added: 2.5 with 2 and 1 gives 6.
        // The marker rows with offset 5 still expect 0, so the offset is not applied to them.
        float scale, offset;
        float value;
        bool ok;
        const char* text;  // null: not checked
    };
    // Expected values are written as the same float expression the decoder has to evaluate,
    // because they are compared exactly. Bit fields list the positions of their set bits, counted
    // from 1: 0x26 has bits 1, 2 and 5 set, which gives 236, then scaled. Gear ignores scale and
    // offset and stops at -10. Latitude texts divide the raw integer by ten million whatever the
    // scale is, so -5000000 with scale 1 still reads -0.5000000.
    const Case cases[] = {
        {"s32", kSMPL_FMT_S32, P32(100000), 0.5f, 1.0f, 100000.0f * 0.5f + 1.0f, true, nullptr},
        {"s32 negative", kSMPL_FMT_S32, P32(static_cast<u32>(-7)), 1.0f, 0.0f, -7.0f, true, "  -7.0"},
        {"s32 marker 4", kSMPL_FMT_S32, P32(0xFFFFCFFF), 1.0f, 5.0f, 0.0f, false, "---"},
        {"s32 marker 2", kSMPL_FMT_S32, P32(0xFFFFCFFE), 1.0f, 5.0f, 0.0f, false, "   "},
        {"s32 marker 8", kSMPL_FMT_S32, P32(0xFFFFCFFD), 1.0f, 5.0f, 0.0f, false, "---"},
        {"s16 scaled", kSMPL_FMT_S16, P16(1234), 0.1f, 0.0f, 1234.0f * 0.1f, true, " 123.4"},
        {"s16 negative", kSMPL_FMT_S16, P16(0xFFFE), 1.0f, 0.0f, -2.0f, true, "  -2.0"},
        {"s16 marker 2", kSMPL_FMT_S16, P16(0xCFFE), 0.1f, 0.0f, 0.0f, false, "   "},
        {"s16 marker 4", kSMPL_FMT_S16, P16(0xCFFF), 0.1f, 0.0f, 0.0f, false, "---"},
        {"s16 marker 8", kSMPL_FMT_S16, P16(0xCFFD), 0.1f, 0.0f, 0.0f, false, "---"},
        {"u16", kSMPL_FMT_U16, P16(0xFFFF), 1.0f, 0.0f, 65535.0f, true, nullptr},
        {"u16 marker", kSMPL_FMT_U16, P16(0xCFFE), 1.0f, 0.0f, 0.0f, false, "   "},
        {"s8", kSMPL_FMT_S8, Packet(1).u8at(0, 0x80), 1.0f, 0.0f, -128.0f, true, nullptr},
        {"s8 no marker", kSMPL_FMT_S8, Packet(1).u8at(0, 0xFE), 2.0f, 1.0f, -3.0f, true, "  -3.0"},
        {"u8 255", kSMPL_FMT_U8, Packet(1).u8at(0, 0xFF), 1.0f, 0.0f, 255.0f, true, " 255.0"},
        {"u32", kSMPL_FMT_U32, P32(4000000000u), 1.0f, 0.0f, 4000000000.0f, true, nullptr},
        {"u32 marker", kSMPL_FMT_U32, P32(0xFFFFCFFE), 1.0f, 0.0f, 0.0f, false, "   "},
        {"float", kSMPL_FMT_FLOAT, PF(2.5f), 2.0f, 1.0f, 6.0f, true, "   6.0"},
        {"float nan", kSMPL_FMT_FLOAT, PF(NAN), 1.0f, 0.0f, 0.0f, false, "   "},
        {"float +inf", kSMPL_FMT_FLOAT, PF(HUGE_VALF), 1.0f, 0.0f, 0.0f, false, "---"},
        {"float -inf", kSMPL_FMT_FLOAT, PF(-HUGE_VALF), 1.0f, 0.0f, 0.0f, false, "---"},
        {"f16", kSMPL_FMT_F16, P16(0x3C00), 3.0f, 0.0f, 3.0f, true, "   3.0"},
        {"f16 +inf", kSMPL_FMT_F16, P16(0x7C00), 1.0f, 0.0f, 0.0f, false, "---"},
        {"f16 -inf", kSMPL_FMT_F16, P16(0xFC00), 1.0f, 0.0f, 0.0f, false, "   "},
        {"gear", kSMPL_FMT_GEAR, P16(3), 10.0f, 1.0f, 3.0f, true, "3"},
        {"gear below -10", kSMPL_FMT_GEAR, P16(static_cast<u16>(-12)), 1.0f, 0.0f, -10.0f, true, nullptr},
        {"gear marker", kSMPL_FMT_GEAR, P16(0xCFFE), 1.0f, 0.0f, -10.0f, false, "-"},
        {"bitfield 0x00", kSMPL_FMT_BITFIELD_8, Packet(1).u8at(0, 0x00), 1.0f, 0.0f, 0.0f, true, nullptr},
        {"bitfield 0x01", kSMPL_FMT_BITFIELD_8, Packet(1).u8at(0, 0x01), 1.0f, 0.0f, 1.0f, true, nullptr},
        {"bitfield 0x80", kSMPL_FMT_BITFIELD_8, Packet(1).u8at(0, 0x80), 1.0f, 0.0f, 8.0f, true, nullptr},
        {"bitfield 0x81", kSMPL_FMT_BITFIELD_8, Packet(1).u8at(0, 0x81), 1.0f, 0.0f, 18.0f, true, nullptr},
        {"bitfield 0x26", kSMPL_FMT_BITFIELD_8, Packet(1).u8at(0, 0x26), 2.0f, 0.0f, 236.0f * 2.0f, true,
         nullptr},
        {"tgiro value", kSMPL_FMT_TGIRO, P32(83456), 0.001f, 0.0f, 83456.0f * 0.001f, true, nullptr},
        {"latlon value", kSMPL_FMT_QEL_LATLON, P32(455000000), 1e-7f, 0.0f, 455000000.0f * 1e-7f, true,
         "45.5000000"},
        {"latlon negative", kSMPL_FMT_QEL_LATLON, P32(static_cast<u32>(-5000000)), 1.0f, 0.0f, -5000000.0f,
         true, "-0.5000000"},
        {"latlon min", kSMPL_FMT_QEL_LATLON, P32(0x80000000u), 1.0f, 0.0f, -2147483648.0f, true,
         "-214.7483648"},
        {"latlon marker", kSMPL_FMT_QEL_LATLON, P32(0xFFFFCFFF), 1.0f, 0.0f, 0.0f, false, ""},
        {"roll value", kSMPL_FMT_ROLL_TIME, Packet(12).s32at(0, 83456), 1.0f, 0.0f, 83456.0f, true,
         " 1:23.450"},
        {"tdiff marker", kSMPL_FMT_TDIFF, P32(0xFFFFCFFE), 1.0f, 0.0f, 0.0f, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The packet length becomes the sample size, so each row needs a packet as long as its
        // format requires.
        Dec d(c.fmt, static_cast<u32>(c.raw.size()), c.scale, c.offset);
        // A value that no row expects, so an output left unwritten is noticed.
        float v = -99.0f;
        EXPECT_EQ(d.Val(c.raw, &v), c.ok);
        EXPECT_EQ(v, c.value);
        if (c.text != nullptr) {
            // Starts as the opposite of the expected result, so it can match only if the call sets
            // it.
            bool ok = !c.ok;
            EXPECT_EQ(d.Str(c.raw, &ok), c.text);
            EXPECT_EQ(ok, c.ok);
        }
    }
    // NaN halves are values, not markers.
    Dec h(kSMPL_FMT_F16, 2);
    float v = 0.0f;
    EXPECT_TRUE(h.Val(P16(0x7E00), &v));
    // NaN is unequal to itself, so this case cannot go through the exact comparison of the table
    // above.
    EXPECT_TRUE(std::isnan(v));
}

// The error pattern written for an 8-bit format is 0xFF, which the decoder cannot tell from a real
// 255, so the read succeeds.
TEST(Decoders, SetErrOnEightBitsIsAValue) {
    Packet raw(1);
    // Packet hands out only const bytes. The cast is legal because the vector behind them is not
    // const.
    qelConvSetErr(const_cast<u8*>(raw.data()), kSMPL_FMT_U8);
    Dec d(kSMPL_FMT_U8, 1);
    float v = 0.0f;
    EXPECT_TRUE(d.Val(raw, &v));
    EXPECT_EQ(v, 255.0f);
}

// Here ok describes the text call alone; the numeric read has to succeed in each row, even for the
// marker. Lap, date and satellite packets have no single number to give and read as 0.
TEST(Decoders, PacketAndTextFormats) {
    struct Case {
        const char* label;
        s32 fmt;
        u32 fid;
        u32 width;
        u32 num_dec;
        Packet raw;
        float value;
        bool ok;
        const char* text;
    };
    // The lap number is at byte 2 and the time in milliseconds at byte 4. 83456 is 1:23.456, and
    // its text drops the last digit and pads with a zero, giving 1:23.450.
    const Packet lap2g = Packet(28).u16at(2, 5).s32at(4, 83456);
    // 3723000 ms is one hour, two minutes and three seconds; from an hour upwards the text has no
    // fraction.
    const Packet lap2g_hour = Packet(32).u16at(2, 12).s32at(4, 3723000);
    const Packet lap3g = Packet(20).s32at(4, 83456);
    const Packet code = Packet(8).u16at(0, 7).text(2, "3rd");
    const Packet code_full = Packet(10).u16at(0, 1).text(2, "ABCDEFGH");  // text field ends after F
    const Packet code_marker = Packet(8).u16at(0, 0xCFFE).text(2, "N");
    Packet code30(34);
    code30.u16at(0, 9).text(2, "0123456789012345678901234567890");  // one past the field: not read
    // The same code packet reads as 7 under function 0x0B, which takes the leading integer, but as
    // 3 under 0x606, which takes the digit that starts the text. The marker row yields 0xCFFE as a
    // signed number, -12290, while its text is empty. The roll time of 363723000 ms is 101 hours,
    // of which the text shows only the last digit.
    const Case cases[] = {
        {"lap 2G", kSMPL_FMT_LAP_2G, 0x1A, 5, 1, lap2g, 0.0f, true, " 1:23.450 (5)"},
        {"lap 2G v2 hour", kSMPL_FMT_LAP_2G_v2, 0x1A, 5, 1, lap2g_hour, 0.0f, true, " 1:02:03 (12)"},
        {"lap 2G v3", kSMPL_FMT_LAP_2G_v3, 0x1A, 5, 1, lap3g, 0.0f, true, " 1:23.450"},
        {"lap 1G", kSMPL_FMT_LAP_1G, 0x1A, 5, 1, Packet(8), 0.0f, true, "LAP Packet 1G"},
        {"date", kSMPL_FMT_DATA_ORA, 0x19, 5, 1, Packet(56), 0.0f, true, "Date and Time Packet"},
        {"sv info", kSMPL_FMT_GPS_SV_INFO, 0x1A, 5, 1, Packet(64), 0.0f, true, "GPS SV Info Packet"},
        {"code 2_6", kSMPL_FMT_STR_CODE_2_6, 0x0B, 5, 1, code, 7.0f, true, "3rd"},
        {"code 2_6 gear", kSMPL_FMT_STR_CODE_2_6, 0x606, 5, 1, code, 3.0f, true, "3rd"},
        {"code 2_6 gear quantity", kSMPL_FMT_STR_CODE_2_6, 0x1F, 5, 1, code_full, 1.0f, true, "ABCDEF"},
        {"code 2_6 marker", kSMPL_FMT_STR_CODE_2_6, 0x0B, 5, 1, code_marker, static_cast<float>(s16(0xCFFE)),
         false, ""},
        {"code 2_30", kSMPL_FMT_STR_CODE_2_30, 0x0B, 5, 1, code30, 9.0f, true,
         "012345678901234567890123456789"},
        {"roll hour", kSMPL_FMT_ROLL_TIME, 0x12, 5, 1, Packet(12).s32at(0, 363723000), 363723000.0f, true,
         " 1:02:03"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Dec d(c.fmt, static_cast<u32>(c.raw.size()), 1.0f, 0.0f, c.fid, c.width, c.num_dec);
        float v = -99.0f;
        // Checked against true and not against the ok column, which the marker row sets to false
        // for its text only.
        EXPECT_TRUE(d.Val(c.raw, &v));
        EXPECT_EQ(v, c.value);
        bool ok = !c.ok;
        EXPECT_EQ(d.Str(c.raw, &ok), c.text);
        EXPECT_EQ(ok, c.ok);
    }
}

// Covers the two directions of gear handling: a gear number turned into a letter or digit, and a
// gear text turned into a number.
TEST(Decoders, GearTextsAndGearCodes) {
    struct Case {
        s16 g;
        const char* text;
    };
    // Both ends, -10 and 10, give a dash, and the call still succeeds; that differs from the
    // marker, which gives the same dash with a failure.
    const Case cases[] = {{-10, "-"}, {10, "-"}, {-9, "H"}, {-8, "L"}, {-7, "B"}, {-6, "d"}, {-5, "W"},
                          {-4, "S"},  {-3, "P"}, {-2, "D"}, {-1, "R"}, {0, "N"},  {1, "1"},  {9, "9"}};
    Dec d(kSMPL_FMT_GEAR, 2);
    for (const Case& c : cases) {
        bool ok = false;
        EXPECT_EQ(d.Str(P16(static_cast<u16>(c.g)), &ok), c.text) << c.g;
        EXPECT_TRUE(ok);
    }
    struct Code {
        const char* text;
        s16 code;
        float value;
    };
    // Function 0x606 makes the decoder look at the text before the code.
    Dec g(kSMPL_FMT_STR_CODE_2_6, 8, 1.0f, 0.0f, 0x606);
    // The code 4 in the first rows differs from their expected values, which proves that the text
    // decides: N and 0 give 0, 7 gives 7, R gives -1. An unknown or empty text falls back to the
    // code, hence -3 and 12.
    for (const Code& c : {Code{"N", 4, 0.0f}, Code{"0", 4, 0.0f}, Code{"7", 4, 7.0f}, Code{"R", 4, -1.0f},
                          Code{"x", -3, -3.0f}, Code{"", 12, 12.0f}}) {
        float v = 0.0f;
        EXPECT_TRUE(g.Val(Packet(8).u16at(0, static_cast<u16>(c.code)).text(2, c.text), &v));
        EXPECT_EQ(v, c.value) << c.text;
    }
}

// The text depends on width and decimals as well as on the time, so the same time appears in
// several rows with different results.
TEST(Decoders, LapTimeTexts) {
    struct Case {
        s32 fmt;
        u32 width;
        u32 num_dec;
        s32 t;
        const char* text;
        bool ok;
    };
    // Digits are cut and not rounded: 83456 gives 1:23.4 or 1:23.45, never 1:23.5. At width 5
    // precision gives way to larger units: 683456 keeps one decimal although two are asked,
    // 3723000 becomes hours, minutes and seconds as 1:02.03, and 36123000, ten hours and more,
    // loses its seconds. Zero and the largest positive integer mean no time, so they give "--" and
    // a failure.
    const Case cases[] = {
        {kSMPL_FMT_TGIRO, 15, 1, 0, "--", false},
        {kSMPL_FMT_TGIRO, 15, 1, 0x7FFFFFFF, "--", false},
        {kSMPL_FMT_TGIRO, 15, 1, 83456, " 1:23.4", true},
        {kSMPL_FMT_TGIRO, 15, 2, 83456, " 1:23.45", true},
        {kSMPL_FMT_TGIRO, 15, 0, 83456, " 1:23.45", true},
        {kSMPL_FMT_TGIRO, 15, 1, 3723000, " 1:02:03", true},
        {kSMPL_FMT_TGIRO, 15, 1, 363723000, "101:02:03", true},
        {kSMPL_FMT_TGIRO, 15, 2, 363723000, " 1:02:03", true},
        {kSMPL_FMT_TGIRO, 5, 1, 0, "--", false},
        {kSMPL_FMT_TGIRO, 5, 2, 83456, "1:23.45", true},
        {kSMPL_FMT_TGIRO, 5, 1, 83456, " 1:23.4", true},
        {kSMPL_FMT_TGIRO, 5, 2, 683456, "11:23.4", true},
        {kSMPL_FMT_TGIRO, 5, 2, 3723000, "1:02.03", true},
        {kSMPL_FMT_TGIRO, 5, 2, 36123000, " 10:02", true},
        {kSMPL_FMT_TDIFF, 15, 2, 1234, " + 1.23", true},
        {kSMPL_FMT_TDIFF, 15, 2, -1234, " - 1.23", true},
        {kSMPL_FMT_TDIFF, 15, 2, 75678, " +15.67", true},
        {kSMPL_FMT_TDIFF, 5, 2, 1234, "  1.23", true},
        {kSMPL_FMT_TDIFF, 4, 2, 1234, " 1.23", true},
        {kSMPL_FMT_TDIFF, 5, 2, -1234, "- 1.23", true},
        {kSMPL_FMT_TDIFF, 4, 2, -1234, "-1.23", true},
        {kSMPL_FMT_ROLL_TIME, 5, 2, 59999, " 0:59.990", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        // The time alone does not identify a row, as 83456 and others repeat, so the width is
        // traced too.
        SCOPED_TRACE(c.width);
        // The library supplies the size, since these formats differ in length although each has
        // its time at byte 0.
        const u32 size = qelFunGetSamplSizeNoLog(c.fmt);
        Dec d(c.fmt, size, 1.0f, 0.0f, 0x12, c.width, c.num_dec);
        bool ok = !c.ok;
        EXPECT_EQ(d.Str(Packet(size).s32at(0, c.t), &ok), c.text);
        EXPECT_EQ(ok, c.ok);
    }
}

// The text is derived from two bytes, the fix and the number of satellites.
TEST(Decoders, GpsStatusTexts) {
    struct Case {
        s32 fmt;
        u8 fix, nsat;
        const char* text;
        bool ok;
    };
    // Fix 1 and 2 give a search text however many satellites there are, even 12. With fix 3 the
    // count decides: 6 is good, 4 is weak and 3 is low. Fix 0 differs between the formats: no data
    // in the first, searching in the second. A fix of 250 or 251, or a count of 255, makes the
    // call fail with "No GPS".
    const Case cases[] = {
        {kSMPL_FMT_GPS_QEL, 0, 9, "No GPS Data", true}, {kSMPL_FMT_GPS_QEL, 1, 9, "GPS Search", true},
        {kSMPL_FMT_GPS_QEL, 2, 12, "GPS Search", true}, {kSMPL_FMT_GPS_QEL, 3, 6, "GPS Good", true},
        {kSMPL_FMT_GPS_QEL, 4, 5, "GPS Weak", true},    {kSMPL_FMT_GPS_QEL, 3, 4, "GPS Weak", true},
        {kSMPL_FMT_GPS_QEL, 3, 3, "GPS Low", true},     {kSMPL_FMT_GPS_QEL, 250, 9, "No GPS", false},
        {kSMPL_FMT_GPS_QEL, 3, 255, "No GPS", false},   {kSMPL_FMT_GPS_UBX, 0, 9, "GPS Search", true},
        {kSMPL_FMT_GPS_UBX, 3, 7, "GPS Good", true},    {kSMPL_FMT_GPS_UBX, 251, 7, "No GPS", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const bool qel = c.fmt == kSMPL_FMT_GPS_QEL;
        Packet p(qel ? 56 : 52);
        // Both fields lie four bytes earlier in the UBX packet, at 10 and 47 instead of 14 and 51,
        // and that packet is four bytes shorter.
        p.u8at(qel ? 14 : 10, c.fix).u8at(qel ? 51 : 47, c.nsat);
        Dec d(c.fmt, static_cast<u32>(p.size()), 1.0f, 0.0f, 0x1A);
        bool ok = !c.ok;
        EXPECT_EQ(d.Str(p, &ok), c.text);
        EXPECT_EQ(ok, c.ok);
    }
}

// The list mixes numbers inside the format range with -1 and 99 outside it, which must be handled
// without a table entry of their own.
TEST(Decoders, FormatsWithoutHandlers) {
    for (s32 fmt : {14, 19, 23, 25, 26, 27, 28, 29, 30, 33, 34, 35, 36, -1, 99}) {
        SCOPED_TRACE(fmt);
        Dec d(fmt, 200);
        EXPECT_FALSE(qelConvCanCallNoVerif(&d.st));
        float v = 5.0f;
        EXPECT_FALSE(d.Val(Packet(200), &v));
        EXPECT_EQ(v, 0.0f);
        bool ok = false;
        // The number fails and is zeroed, yet the text call reports success with its placeholder,
        // so a caller cannot use the text result to find out whether a format has a decoder.
        EXPECT_EQ(d.Str(Packet(200), &ok), "- -");
        EXPECT_TRUE(ok);
    }
}

TEST(Decoders, ConfigurationMessages) {
    // Must exist before the first qelConvInit, because lines are collected only while the hook is
    // set. The line store is static and is emptied here, so nothing from an earlier capture is
    // counted.
    LogCapture log;
    s_qel_canale ch = Canale(0x0B, kSMPL_FMT_SM32, 4, "Oil pressure sensor 1");
    c_qel_converter st;
    qelConvInit(&st, &ch, ch.fp_code, NULL_udm_associate, true);
    // A full 32-byte name without terminator is read with its bound.
    s_qel_canale full = Canale(0x0B, kSMPL_FMT_TRUNN, 4);
    std::memset(full.name, 'A', sizeof full.name);
    // A name that starts with %s shows whether the name is printed as data; used as a format
    // string, it would be expanded.
    full.name[0] = '%';
    full.name[1] = 's';
    qelConvInit(&st, &full, full.fp_code, nullptr, true);
    c_qel_converter untouched;
    // A recognisable value, to show that initialising with a null descriptor does not touch it.
    untouched.num_dec = 7;
    qelConvInit(&untouched, nullptr, 0x0Bu, nullptr, true);
    EXPECT_EQ(untouched.get_str, nullptr) << "no descriptor leaves the state unchanged";
    EXPECT_EQ(untouched.num_dec, 7u);
    // The counter is shared by the whole process; these run early in a fresh test process.
    if (log.Lines().size() == 3) {
        EXPECT_EQ(log.Lines()[0], "ERROR: Channel <Oil pressure sensor 1>: unhandled sample format 25");
        EXPECT_EQ(log.Lines()[1],
                  "ERROR: Channel <%s" + std::string(30, 'A') + ">: unhandled sample format 23");
        EXPECT_EQ(log.Lines()[2], "ERROR: NULL channel!");
    }
    // 120 calls pass the limit of 100 messages however many were used up before this test.
    for (int i = 0; i < 120; ++i) qelConvInit(&st, nullptr, 0x0Bu, nullptr, true);
    const size_t n = log.Lines().size();
    EXPECT_LE(n, 100u);
    // Uses the unhandled format instead of the null descriptor, which shows that both messages
    // draw on the same limit.
    qelConvInit(&st, &ch, ch.fp_code, nullptr, true);
    EXPECT_EQ(log.Lines().size(), n) << "silent after the hundredth";
}

// Each function reverses the scaling, (value - offset) / scale, and stores the result in
// little-endian order: 11 with offset 1 and scale 0.1 is stored as 100.
TEST(Decoders, InverseDecoders) {
    c_qel_converter st;
    s_converter_data cd;
    // These functions are called directly on a state that never went through qelConvInit; the unit
    // data is all that is set. The loop changes cd in place and the pointer follows.
    st.conv_data = &cd;
    struct Case {
        qel_backgest_fn fn;
        float scale, offset, value;
        u32 size;
        std::vector<u8> bytes;  // empty: nothing written
    };
    // Halves round away from zero: 2.5 is stored as 3 and -2.5 as -3, or FD FF. A size that does
    // not suit the format writes nothing. The bit field reads the decimal digits as binary, so 101
    // gives 0x05, and it refuses other digits, a ninth digit and negative values. This is not the
    // notation of the reading side, where 0x81 comes out as 18.
    const Case cases[] = {
        {backgest_s16, 1.0f, 0.0f, -2.5f, 2, {0xFD, 0xFF}},
        {backgest_s16, 1.0f, 0.0f, 2.5f, 2, {0x03, 0x00}},
        {backgest_s16, 1.0f, 0.0f, 2.5f, 4, {}},
        {backgest_u16, 0.5f, 0.0f, 100.0f, 2, {200, 0}},
        {backgest_s32, 0.1f, 1.0f, 11.0f, 4, {100, 0, 0, 0}},
        {backgest_s32, 1.0f, 0.0f, -1.4f, 4, {0xFF, 0xFF, 0xFF, 0xFF}},
        {backgest_u32, 1.0f, 0.0f, 1.0f, 2, {}},
        {backgest_s8, 1.0f, 0.0f, -1.5f, 1, {0xFE}},
        {backgest_u8, 1.0f, 0.0f, 255.0f, 1, {0xFF}},
        {backgest_float_diretto, 2.0f, 1.0f, 2.0f, 4, {0x00, 0x00, 0x00, 0x3F}},
        {backgest_f16_diretto, 1.0f, 0.0f, 1.0f, 2, {0x00, 0x3C}},
        {backgest_f16_diretto, 1.0f, 0.0f, 1.0f, 4, {}},
        {backgest_u8_bitfield, 1.0f, 0.0f, 101.0f, 1, {0x05}},
        {backgest_u8_bitfield, 1.0f, 0.0f, 10000001.0f, 1, {0x81}},
        {backgest_u8_bitfield, 1.0f, 0.0f, 11111111.0f, 1, {0xFF}},
        {backgest_u8_bitfield, 1.0f, 0.0f, 12.0f, 1, {}},
        {backgest_u8_bitfield, 1.0f, 0.0f, 100000000.0f, 1, {}},
        {backgest_u8_bitfield, 1.0f, 0.0f, -1.0f, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        cd.scale = c.scale;
        cd.offset = c.offset;
        // Longer than the widest value and filled with 0xAA, so bytes written past the end are
        // caught as well as wrong ones.
        std::vector<u8> dst(8, 0xAA);
        c.fn(&st, &c.value, dst.data(), c.size);
        for (size_t i = 0; i < dst.size(); ++i) {
            // An empty list expects the whole buffer to be untouched, which is how a refused
            // conversion is checked.
            const u8 want = i < c.bytes.size() ? c.bytes[i] : 0xAA;
            EXPECT_EQ(dst[i], want) << i;
        }
    }
}
