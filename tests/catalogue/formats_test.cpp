// Sample formats: sizes, the unknown-format diagnostic, reserved markers,
// error texts and the no-value marker writer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "dec_test_util.h"
#include "qel_converter_generiche.h"
#include "qel_funzioni.h"

using dectest::LogCapture;

// Pins down the sample format helpers: the size and name lookups, the capped diagnostic for
// unknown formats, the reserved values that stand for errors, and the texts shown for them. Marker
// readers turn a raw sample into flag bits, the text function turns flags into a string, and the
// marker writer is checked both byte by byte and by reading its output back. The diagnostic
// counter is shared by the whole process, so the test of its limit works from whatever count it
// finds.
TEST(SampleFormats, Sizes) {
    // Indexed by format + 1, because the first entry belongs to format -1. Format 23, for
    // instance, is entry 24, with size 0.
    const u32 expected[] = {0,  4, 2, 1, 4,  2, 1, 4, 28, 56, 52, 56, 2, 4,  1,  0,  8, 32,  8,
                            64, 8, 2, 4, 32, 0, 4, 4, 12, 12, 8,  8,  8, 20, 12, 60, 0, 100, 0};
    static_assert(sizeof(expected) / sizeof(expected[0]) == 38, "formats -1 to 36");
    for (s32 f = -1; f <= 36; ++f) {
        EXPECT_EQ(qelFunGetSamplSize(static_cast<e_smpl_fmt>(f)), expected[f + 1]) << f;
        EXPECT_EQ(qelFunGetSamplSizeNoLog(f), expected[f + 1]) << f;
    }
    // Values outside the table also report size 0.
    EXPECT_EQ(qelFunGetSamplSize(static_cast<e_smpl_fmt>(-2)), 0u);
    EXPECT_EQ(qelFunGetSamplSize(static_cast<e_smpl_fmt>(1000)), 0u);
    EXPECT_STREQ(qelFunGetNomeSamplFmt(kSMPL_FMT_SM32), "kSMPL_FMT_SM32");
    EXPECT_STREQ(qelFunGetNomeSamplFmt(KSMPL_FMT_TOTAL_ODOMETER), "KSMPL_FMT_TOTAL_ODOMETER");
    EXPECT_EQ(qelFunGetNomeSamplFmt(static_cast<e_smpl_fmt>(34)), nullptr);
    EXPECT_EQ(qelFunGetNomeSamplFmt(static_cast<e_smpl_fmt>(36)), nullptr);
}

TEST(SampleFormats, UnknownFormatMessagesStopAfterHundred) {
    LogCapture log;
    EXPECT_EQ(qelFunGetSamplSize(kSMPL_FMT_VOID), 0u);
    EXPECT_TRUE(log.Lines().empty()) << "VOID has no message";
    EXPECT_EQ(qelFunGetSamplSize(kSMPL_FMT_S16), 2u);
    EXPECT_TRUE(log.Lines().empty());

    // 150 calls exceed the limit of 100 whatever the counter held before.
    for (int i = 0; i < 150; ++i) EXPECT_EQ(qelFunGetSamplSize(kSMPL_FMT_TRUNN), 0u);
    // The counter is process-wide: other tests in this process may have used some.
    ASSERT_FALSE(log.Lines().empty());
    int first = 0;
    ASSERT_EQ(
        std::sscanf(log.Lines().front().c_str(), "ERROR: Unhandled sample format 23 (count: %d)", &first), 1)
        << log.Lines().front();
    // The counts run from first to 100 inclusive. If the first captured message says 8, 93 lines
    // are expected.
    EXPECT_EQ(log.Lines().size(), static_cast<size_t>(100 - first + 1));
    EXPECT_EQ(log.Lines().back(), "ERROR: Unhandled sample format 23 (count: 100)");
    const size_t n = log.Lines().size();
    // A different unknown format is silent too, so the limit is shared between formats and not
    // kept for each one.
    EXPECT_EQ(qelFunGetSamplSize(static_cast<e_smpl_fmt>(34)), 0u);
    EXPECT_EQ(log.Lines().size(), n) << "silent after the hundredth";
}

TEST(SampleFormats, Markers) {
    struct Case16 {
        u16 raw;
        bool marker;
        u8 flags;
    };
    // Three adjacent values are markers with distinct flags; 0xCFFC, just below them, is an
    // ordinary sample.
    for (const Case16& c : {Case16{0xCFFF, true, 4}, Case16{0xCFFE, true, 2}, Case16{0xCFFD, true, 8},
                            Case16{0xCFFC, false, 0}, Case16{0x0000, false, 0}, Case16{0xFFFF, false, 0}}) {
        u8 err = 0;
        EXPECT_EQ(is_err_16(&c.raw, &err), c.marker) << std::hex << c.raw;
        EXPECT_EQ(err, c.flags);
    }
    struct Case32 {
        u32 raw;
        bool marker;
        u8 flags;
    };
    // The 32-bit markers are the 16-bit ones sign-extended, so 0x0000CFFF without the high half is
    // plain data.
    for (const Case32& c :
         {Case32{0xFFFFCFFF, true, 4}, Case32{0xFFFFCFFE, true, 2}, Case32{0xFFFFCFFD, true, 8},
          Case32{0x0000CFFF, false, 0}, Case32{0xFFFFFFFF, false, 0}}) {
        u8 err = 0;
        EXPECT_EQ(is_err_32(&c.raw, &err), c.marker) << std::hex << c.raw;
        EXPECT_EQ(err, c.flags);
    }
    // In binary16 the sign of infinity matters: positive sets 4 and 8 together, negative sets 2.
    // NaN patterns are not markers here.
    for (const Case16& c : {Case16{0x7C00, true, 12}, Case16{0xFC00, true, 2}, Case16{0x7E00, false, 0},
                            Case16{0x7C01, false, 0}, Case16{0x3C00, false, 0}}) {
        u8 err = 0;
        EXPECT_EQ(is_err_f16(&c.raw, &err), c.marker) << std::hex << c.raw;
        EXPECT_EQ(err, c.flags);
    }
    struct CaseF {
        float v;
        bool marker;
        u8 flags;
    };
    // Unlike binary16, NaN is the marker with flag 2, and infinity of either sign gives 12.
    for (const CaseF& c : {CaseF{NAN, true, 2}, CaseF{HUGE_VALF, true, 12}, CaseF{-HUGE_VALF, true, 12},
                           CaseF{1e38f, false, 0}, CaseF{0.0f, false, 0}}) {
        u8 err = 0;
        EXPECT_EQ(is_err_f32(&err, c.v), c.marker) << c.v;
        EXPECT_EQ(err, c.flags);
    }
    // Flags are ORed in, never cleared.
    u8 err = 1;
    // Flag 1 was already set, so adding 2 gives 3.
    const u16 m = 0xCFFE;
    EXPECT_TRUE(is_err_16(&m, &err));
    EXPECT_EQ(err, 3);
    const u16 v = 5;
    EXPECT_FALSE(is_err_16(&v, &err));
    EXPECT_EQ(err, 3);
}

TEST(SampleFormats, ErrorTexts) {
    struct Case {
        u8 flags;
        const char* text;
    };
    // Combined flags show the precedence: 4 or 8 wins over 2, and 2 wins over 1. Thus 6 gives
    // dashes and 3 gives blanks.
    for (const Case& c : {Case{1, "Err"}, Case{2, "   "}, Case{4, "---"}, Case{8, "---"}, Case{6, "---"},
                          Case{3, "   "}, Case{9, "---"}, Case{12, "---"}}) {
        char buf[32] = {};
        EXPECT_EQ(gest_err_str(&c.flags, buf), buf);
        EXPECT_STREQ(buf, c.text) << int(c.flags);
    }
    // With no flags set the result is null and the buffer keeps its old text, so a caller must
    // test the return value before using the buffer.
    char buf[32] = "untouched";
    const u8 none = 0;
    EXPECT_EQ(gest_err_str(&none, buf), nullptr);
    EXPECT_STREQ(buf, "untouched");
}

TEST(SampleFormats, SetErrWritesTheNoValueMarker) {
    struct Case {
        e_smpl_fmt fmt;
        std::vector<u8> bytes;
    };
    // Bytes are listed in little-endian memory order: FE CF FF FF is 0xFFFFCFFE. The float entry
    // is the quiet NaN 0x7FC00000, and the binary16 entry is negative infinity, 0xFC00.
    const Case cases[] = {
        {kSMPL_FMT_S32, {0xFE, 0xCF, 0xFF, 0xFF}},
        {kSMPL_FMT_U32, {0xFE, 0xCF, 0xFF, 0xFF}},
        {kSMPL_FMT_S16, {0xFE, 0xCF}},
        {kSMPL_FMT_U16, {0xFE, 0xCF}},
        {kSMPL_FMT_GEAR, {0xFE, 0xCF}},
        {kSMPL_FMT_FLOAT, {0x00, 0x00, 0xC0, 0x7F}},
        {kSMPL_FMT_F16, {0x00, 0xFC}},
        {kSMPL_FMT_U8, {0xFF}},
        {kSMPL_FMT_TGIRO, {0xFF, 0xFF, 0xFF, 0xFF}},
        {kSMPL_FMT_LAP_2G_v3, std::vector<u8>(20, 0xFF)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fmt);
        // Four extra bytes of 0x11 act as a guard that reveals a write past the format's size.
        std::vector<u8> buf(c.bytes.size() + 4, 0x11);
        qelConvSetErr(buf.data(), c.fmt);
        for (size_t i = 0; i < c.bytes.size(); ++i) EXPECT_EQ(buf[i], c.bytes[i]) << i;
        for (size_t i = c.bytes.size(); i < buf.size(); ++i) EXPECT_EQ(buf[i], 0x11) << "beyond the format";
    }
    u8 none[4] = {1, 2, 3, 4};
    // A format of size 0 leaves the buffer untouched.
    qelConvSetErr(none, kSMPL_FMT_TRUNN);
    EXPECT_EQ(none[0], 1);
    EXPECT_EQ(none[3], 4);

    // The written markers decode as absent values (8-bit formats have none).
    u8 raw[4];
    u8 err = 0;
    qelConvSetErr(raw, kSMPL_FMT_S16);
    EXPECT_TRUE(is_err_16(raw, &err));
    EXPECT_EQ(err, 2);
    qelConvSetErr(raw, kSMPL_FMT_FLOAT);
    float f;
    std::memcpy(&f, raw, 4);
    // Cleared because the readers only add flags; otherwise the 2 left by the previous read would
    // satisfy the last check.
    err = 0;
    EXPECT_TRUE(is_err_f32(&err, f));
    EXPECT_EQ(err, 2);
}
