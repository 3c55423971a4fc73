// The sample converter object over a decoding state.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "_tables_funzioni_pvt.h"
#include "converter.h"
#include "dec_test_util.h"
#include "qel_funzioni.h"

using dectest::Canale;
using dectest::Packet;

// Reads the same two bytes through the checked call, the unchecked call and the text call, which
// must agree on 100 times the mph factor. The unit data alone brings in the factor; the descriptor
// only says how the bytes are stored.
TEST(Converter, DecodesInTheGivenUnit) {
    const s_qel_canale ch = Canale(0x10, kSMPL_FMT_U16, 2);
    std::unique_ptr<IConverter> c(
        new CConverter(&ch, ch.fp_code, qelFunGetConvData(0x10u, "mph"), true, 5, kFORMATO_CONV_SPAZI, 15));
    ASSERT_TRUE(c->CanCallNoVerif());
    const Packet p = Packet(2).u16at(0, 100);
    float v = 0.0f;
    EXPECT_TRUE(c->GetVal(p.data(), &v));
    EXPECT_FLOAT_EQ(v, 100.0f * 0.621371f);
    EXPECT_FLOAT_EQ(c->GetValNoVerif(p.data()), 100.0f * 0.621371f);
    std::string text = "old";
    EXPECT_TRUE(c->GetString(p.data(), text));
    EXPECT_EQ(text, "          62.137");  // 15 positions and the point; 3 decimals shown for 5

    // Markers: a failed read with value 0 and the error text.
    const Packet m = Packet(2).u16at(0, 0xCFFE);
    // Preset to 1 so that the zero below proves that a failed read still writes its output.
    v = 1.0f;
    EXPECT_FALSE(c->GetVal(m.data(), &v));
    EXPECT_EQ(v, 0.0f);
    EXPECT_FALSE(c->GetString(m.data(), text));
    // 0xCFFE gives three blanks, and the text call replaces the previous content even though it
    // returns false.
    EXPECT_EQ(text, "   ");
    EXPECT_EQ(c->GetValNoVerif(m.data()), 0.0f);
}

// Checks where the constructor's last three arguments end up: 2 as num_dec, the format as formato
// and 6 as width. Looking at the state directly is what shows this, as the text depends on several
// fields together.
TEST(Converter, SetNumDecAndState) {
    const s_qel_canale ch = Canale(0x0B, kSMPL_FMT_S16, 2);
    CConverter c(&ch, ch.fp_code, NULL_udm_associate, true, 2, kFORMATO_CONV_DEFAULT, 6);
    c_qel_converter* st = c.GetPtrToSConverter();
    EXPECT_EQ(st->width, 6u);
    EXPECT_EQ(st->num_dec, 2u);
    EXPECT_EQ(st->formato, kFORMATO_CONV_DEFAULT);
    EXPECT_EQ(st->auto_dec, 0u);
    EXPECT_EQ(st->conv_data, NULL_udm_associate);
    // A negative count is stored as 0.
    c.SetNumDec(-3);
    EXPECT_EQ(st->num_dec, 0u);
    c.SetNumDec(4);
    EXPECT_EQ(st->num_dec, 4u);
    std::string text;
    EXPECT_TRUE(c.GetString(Packet(2).u16at(0, 7).data(), text));
    // Width 6 gives seven characters because the point is not counted, and 4 requested decimals
    // show as 3.
    EXPECT_EQ(text, "  7.000");
}

// Three ways to end up without a decoder. The unchecked call is refused and the text is "- -" in
// each of them, but the text call's return value differs.
TEST(Converter, ConvertersWithoutDecoder) {
    // A format without decoder.
    const s_qel_canale sm = Canale(0x0B, kSMPL_FMT_SM32, 4);
    CConverter none(&sm, sm.fp_code, NULL_udm_associate, true, 1, kFORMATO_CONV_SPAZI, 5);
    EXPECT_FALSE(none.CanCallNoVerif());
    float v = 3.0f;
    EXPECT_FALSE(none.GetVal(Packet(4).data(), &v));
    // The failed read overwrites the 3 with zero.
    EXPECT_EQ(v, 0.0f);
    std::string text;
    EXPECT_TRUE(none.GetString(Packet(4).data(), text));
    EXPECT_EQ(text, "- -");

    // A packet sub-field that is not in the table.
    const s_qel_canale gps = Canale(26u | (3u << 7), kSMPL_FMT_GPS_QEL, 56);
    // The function id comes from the constructor argument, 0x11, and not from the descriptor,
    // which carries 26 | 3 << 7, or 0x19A.
    CConverter missing(&gps, 0x11u, NULL_udm_associate, true, 1, kFORMATO_CONV_SPAZI, 5);
    EXPECT_FALSE(missing.CanCallNoVerif());
    EXPECT_TRUE(missing.GetString(Packet(56).data(), text));
    EXPECT_EQ(text, "- -");

    // No descriptor at all.
    CConverter no_channel(nullptr, 0x10u, NULL_udm_associate, true, 1, kFORMATO_CONV_SPAZI, 5);
    EXPECT_FALSE(no_channel.CanCallNoVerif());
    // With a null descriptor the text call returns false, unlike the two cases above, although the
    // text is the same.
    EXPECT_FALSE(no_channel.GetString(Packet(4).data(), text));
    EXPECT_EQ(text, "- -");
    EXPECT_FALSE(no_channel.GetVal(Packet(4).data(), &v));
}

// The two bytes at 0 hold 11 and those at value_offset 2 hold 22. The boolean argument decides
// which are read: true ignores value_offset, false adds it.
TEST(Converter, ValueOffsetAndValueAtStart) {
    s_qel_canale ch = Canale(0x0B, kSMPL_FMT_S16, 4);
    ch.value_offset = 2;
    const Packet p = Packet(4).u16at(0, 11).u16at(2, 22);
    CConverter start(&ch, ch.fp_code, NULL_udm_associate, true, 0, kFORMATO_CONV_SPAZI, 5);
    CConverter offset(&ch, ch.fp_code, NULL_udm_associate, false, 0, kFORMATO_CONV_SPAZI, 5);
    EXPECT_EQ(start.GetValNoVerif(p.data()), 11.0f);
    EXPECT_EQ(offset.GetValNoVerif(p.data()), 22.0f);

    // Without unit data the neutral entry applies.
    c_qel_converter bare;
    qelConvInit(&bare, &ch, ch.fp_code, nullptr, false);
    // The state keeps the null pointer, so the replacement has to take place at read time.
    ASSERT_EQ(bare.conv_data, nullptr);
    float v = 0.0f;
    EXPECT_TRUE(qelConvGetValFloat(&bare, p.data(), &v));
    EXPECT_EQ(v, 22.0f);
}

// The decoders write into 32-byte buffers, which leaves 31 characters beside the terminator.
// Widths up to 64, nine decimals and a value with 38 integer digits all push against that limit.
TEST(Converter, TextsStayWithin32Characters) {
    const s_qel_canale ch = Canale(0x0B, kSMPL_FMT_FLOAT, 4);
    for (unsigned width : {1u, 15u, 30u, 31u, 64u}) {
        CConverter c(&ch, ch.fp_code, NULL_udm_associate, true, 9, kFORMATO_CONV_SPAZI, width);
        std::string text;
        for (float f : {0.0f, -1.0f, 3.5e9f, -7e37f}) {
            // The return value is ignored because only the length of the text matters here.
            c.GetString(Packet(4).f32at(0, f).data(), text);
            EXPECT_LE(text.size(), 31u) << width << " " << f;
        }
    }
}
