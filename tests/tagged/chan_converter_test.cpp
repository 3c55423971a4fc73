// Raw converter of bit-field channels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "ConverterMvq.h"
#include "tagged_support.h"

namespace {

// Checks that CConverterMvq picks its reader from the descriptor's format, sample size and value
// offset, and hands back the stored number as a float with no scaling. The choice is made at
// construction: CanCallNoVerif tells whether a reader was found, and GetValNoVerif is called here
// only when one is expected. Without a reader GetVal returns false and GetPortata is 0. Desc fills
// just the fields that this choice needs and leaves the rest zero.
s_qel_canale Desc(s32 fmt, u32 size, u32 valueOffset = 0) {
    s_qel_canale d{};
    d.fmt = static_cast<e_smpl_fmt>(fmt);
    d.sample_size = size;
    d.value_offset = valueOffset;
    return d;
}

TEST(ChanConverter, ReadsTheStoredIntegerOfEachFormat) {
    struct Case {
        s32 fmt;
        std::vector<u8> bytes;
        float value;
    };
    // The value is the stored bytes, low byte first, in the format's width and sign: 0xFC18 as
    // signed 16-bit is -1000. A float has 24 significant bits, so the largest u32, 4294967295,
    // rounds up to 4294967296.
    const std::vector<Case> cases = {
        {kSMPL_FMT_BITFIELD_8, {0xA5}, 165.0f},
        {kSMPL_FMT_U8, {0xC8}, 200.0f},
        {kSMPL_FMT_S8, {0x80}, -128.0f},
        {kSMPL_FMT_S16, {0x18, 0xFC}, -1000.0f},
        {kSMPL_FMT_U16, {0xFF, 0xFF}, 65535.0f},
        {kSMPL_FMT_S32, {0xFE, 0xFF, 0xFF, 0xFF}, -2.0f},
        {kSMPL_FMT_U32, {0xFF, 0xFF, 0xFF, 0xFF}, 4294967296.0f},
        {kSMPL_FMT_FLOAT, {0x00, 0x00, 0xC0, 0x3F}, 1.5f},
        {kSMPL_FMT_GEAR, {0xFF, 0xFF}, -1.0f},
        {kSMPL_FMT_TGIRO, {0x40, 0x42, 0x0F, 0x00}, 1000000.0f},
        {kSMPL_FMT_STR_CODE_2_6, {0x01, 0x80}, -32767.0f},
        {kSMPL_FMT_STR_CODE_2_30, {0x02, 0x00}, 2.0f},
        {kSMPL_FMT_F16, {0x00, 0x3C}, 15360.0f},  // the 16-bit pattern of 1.0
    };
    for (const Case& c : cases) {
        // One byte in front, so that the value lies at an odd address.
        std::vector<u8> buf(1 + c.bytes.size(), 0x55);
        std::copy(c.bytes.begin(), c.bytes.end(), buf.begin() + 1);
        const s_qel_canale d = Desc(c.fmt, static_cast<u32>(c.bytes.size()));
        CConverterMvq conv(&d, true);
        ASSERT_TRUE(conv.CanCallNoVerif()) << c.fmt;
        EXPECT_EQ(conv.GetValNoVerif(buf.data() + 1), c.value) << c.fmt;
        // No case expects -7, so a GetVal that returned true without writing the value would show.
        float v = -7.0f;
        EXPECT_TRUE(conv.GetVal(buf.data() + 1, &v)) << c.fmt;
        EXPECT_EQ(v, c.value) << c.fmt;
        EXPECT_EQ(conv.GetPortata(), c.bytes.size()) << c.fmt;
    }
}

TEST(ChanConverter, ValueOffsetIsUsedUnlessTheValueIsAtTheStart) {
    const u8 sample[4] = {0x01, 0x00, 0xFF, 0xFF};
    const s_qel_canale d = Desc(kSMPL_FMT_S16, 4, 2);
    CConverterMvq atOffset(&d, false);
    EXPECT_EQ(atOffset.GetValNoVerif(sample), -1.0f);
    CConverterMvq atStart(&d, true);
    EXPECT_EQ(atStart.GetValNoVerif(sample), 1.0f);
}

TEST(ChanConverter, FormatsWithoutReader) {
    for (s32 fmt : {-1, 7, 8, 9, 10, 14, 17, 19, 21, 35, 99}) {
        // 64 bytes leave ample room, so the refusal comes from the format and not from the size.
        const s_qel_canale d = Desc(fmt, 64);
        CConverterMvq conv(&d, true);
        EXPECT_FALSE(conv.CanCallNoVerif()) << fmt;
        float v = 3.0f;
        const u8 sample[64] = {};
        EXPECT_FALSE(conv.GetVal(sample, &v)) << fmt;
        EXPECT_EQ(conv.GetPortata(), 0u) << fmt;
        std::string s = "kept";
        // GetString reports success even without a reader and leaves the text as it was.
        EXPECT_TRUE(conv.GetString(sample, s));
        EXPECT_EQ(s, "kept");
    }
}

TEST(ChanConverter, ValueThatDoesNotFitInTheSampleHasNoReader) {
    struct Case {
        s32 fmt;
        u32 size;
        u32 offset;
        bool atStart;
        bool reader;
    };
    // The value fits when offset plus width is at most the sample size: 2 + 2 fits in 4 but not in
    // 3. With the value at the start the offset is left out, so 2 fits in 3. In the last case a
    // 32-bit sum 0xFFFFFFFF + 1 would wrap to 0 and seem to fit.
    const std::vector<Case> cases = {
        {kSMPL_FMT_S32, 4, 0, true, true},
        {kSMPL_FMT_S32, 3, 0, true, false},
        {kSMPL_FMT_S16, 4, 2, false, true},
        {kSMPL_FMT_S16, 3, 2, false, false},
        {kSMPL_FMT_S16, 3, 2, true, true},
        {kSMPL_FMT_BITFIELD_8, 1, 0, true, true},
        {kSMPL_FMT_U8, 1, 0xFFFFFFFFu, false, false},
    };
    for (const Case& c : cases) {
        const s_qel_canale d = Desc(c.fmt, c.size, c.offset);
        CConverterMvq conv(&d, c.atStart);
        EXPECT_EQ(conv.CanCallNoVerif(), c.reader) << c.fmt << " " << c.size << " " << c.offset;
    }
}

TEST(ChanConverter, NullDescriptorIsLogged) {
    // The capture must exist before the converter, because the message is logged while the
    // converter is constructed.
    LogCapture log;
    CConverterMvq conv(nullptr, false);
    EXPECT_FALSE(conv.CanCallNoVerif());
    EXPECT_EQ(log.Count("ERROR: Bad param"), 1);
}

}  // namespace
