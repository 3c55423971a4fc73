// The fixture writer's layouts, checked byte by byte against the file format.
#include <gtest/gtest.h>

#include <zlib.h>

#include "session_writer.h"

using namespace fixture;

// A record is '(' and its kind letter, four bytes of time, two of channel number, the values and
// ')'. Numbers are little-endian: time 1000 is 0x03E8, written E8 03 00 00. The M record has a
// two-byte sample count before its values.
TEST(FixtureWriter, SampleRecords) {
    struct {
        const char* what;
        Session s;
        Bytes expected;
    } cases[] = {
        {"S", Session().S(5, 1000, Le16(0x0102)), {'(', 'S', 0xE8, 0x03, 0, 0, 5, 0, 2, 1, ')'}},
        {"M",
         Session().M(5, 2000, 2, Cat({Le16(7), Le16(8)})),
         {'(', 'M', 0xD0, 0x07, 0, 0, 5, 0, 2, 0, 7, 0, 8, 0, ')'}},
        {"G", Session().G(3, 1, {9}), {'(', 'G', 1, 0, 0, 0, 3, 0, 9, ')'}},
        {"A", Session().A(0x102, 1, {9, 8}), {'(', 'A', 1, 0, 0, 0, 2, 1, 9, 8, ')'}},
    };
    for (auto& c : cases) EXPECT_EQ(c.s.bytes(), c.expected) << c.what;
}

TEST(FixtureWriter, CanFrames) {
    // Frame 0x2A5 of an M record of index 0x1AB, flagged last.
    const Bytes one = Session().CanFrame(CanForm::Long, CanKind::M, 0x1AB, 0x2A5, true, {1, 2}).bytes();
    ASSERT_EQ(one.size(), 2u + 8u);
    EXPECT_EQ(one[0], '(');
    EXPECT_EQ(one[1], 'c');
    const unsigned f0 = one[2], f1 = one[3], f2 = one[4];
    // The first three bytes are bit fields. The frame number takes f0 and the low two bits of f1:
    // 0xA5 | 2 << 8 is 0x2A5. Bit 2 of f1 is the last flag. The index has its low five bits at the
    // top of f1 and its high four at the bottom of f2: 13 << 5 | 11 is 0x1AB. The kind fills the
    // rest of f2.
    EXPECT_EQ(f0 | (f1 & 3) << 8, 0x2A5u);
    EXPECT_EQ((f1 >> 2) & 1, 1u);
    EXPECT_EQ((f2 & 15) << 5 | f1 >> 3, 0x1ABu);
    EXPECT_EQ(f2 >> 4, 1u);
    EXPECT_EQ(one[6], 2);  // stored length
    EXPECT_EQ(one.back(), ')');

    // An S record of 4 value bytes in 6-byte frames: time and 2 value bytes,
    // then the other 2 with the last flag.
    const Bytes s = Session().CanS(5, 1000, {0xA, 0xB, 0xC, 0xD}, CanForm::Short, 6).bytes();
    // The short form has four header bytes and no length byte. The time fills four of the six data
    // bytes of frame 0, which leaves room for two values. Frame 1 carries 4 | 5 << 3, the last
    // flag with index 5, and is not padded to six.
    const Bytes expected = {'(', 'C', 0,   5 << 3, 0, 0,          0xE8, 0x03, 0,   0,   0xA,
                            0xB, ')', '(', 'C',    1, 4 | 5 << 3, 0,    0,    0xC, 0xD, ')'};
    EXPECT_EQ(s, expected);
}

TEST(FixtureWriter, TagPayloadLayouts) {
    ChannelDef c;
    c.number = 0x0102;
    c.name = "Oil Pressure";
    c.sampleSize = 4;
    c.intervalUs = 10000;
    c.flags = 0x600;
    const Bytes chs = c.Encode();
    ASSERT_EQ(chs.size(), 112u);
    EXPECT_EQ(chs[0], 2);
    EXPECT_EQ(std::string(chs.begin() + 32, chs.begin() + 44), "Oil Pressure");
    EXPECT_EQ(chs[44], 0);
    EXPECT_EQ(chs[64] | chs[65] << 8, 10000);
    EXPECT_EQ(chs[72], 4);
    // The second byte of the little-endian flags 0x600.
    EXPECT_EQ(chs[81], 6);
    EXPECT_EQ(chs[92], 1);

    LapRecord r;
    r.lap = 3;
    r.kind1 = 4;
    r.type = 10;
    r.timeStampMs = 0x01020304;
    const Bytes v2 = r.V2(), v3 = r.V3();
    ASSERT_EQ(v2.size(), 32u);
    ASSERT_EQ(v3.size(), 20u);
    EXPECT_EQ(v2[2], 3);
    EXPECT_EQ(v2[24], 4);
    EXPECT_EQ(v2[25], 10);
    // The low byte of the time stamp. In the shorter V3 form the stamp comes last, and its check
    // below takes the high byte, 1.
    EXPECT_EQ(v2[28], 4);
    EXPECT_EQ(v3[12], 4);
    EXPECT_EQ(v3[13], 10);
    EXPECT_EQ(v3[19], 1);

    GpsFix g;
    g.mclk = 7;
    g.numSV = 11;
    const Bytes gps = g.Encode();
    ASSERT_EQ(gps.size(), 56u);
    EXPECT_EQ(gps[0], 7);
    // The body of the fix follows the four-byte mclk, and the satellite count is at offset 47 of
    // that body.
    EXPECT_EQ(gps[4 + 47], 11);

    Identity id;
    id.loggerCode = 4;
    id.loggerId = 0x01020304;
    const Bytes idn = id.Encode();
    ASSERT_EQ(idn.size(), 64u);
    EXPECT_EQ(idn[8], 4);
    EXPECT_EQ(idn[12], 4);
    // The sum covers the bytes from offset 8 on, so it includes neither itself nor what comes
    // before it.
    EXPECT_EQ(idn[6] | idn[7] << 8, PayloadSum(Bytes(idn.begin() + 8, idn.end())));

    EXPECT_EQ(TrackRecord().Encode().size(), 96u);
    // A payload of 16 name bytes and a four-byte float, plus 20 bytes of tag framing.
    EXPECT_EQ(Session().NameValue("x", 1.0f).size(), 20u + 20u);
}

TEST(FixtureWriter, CompressedFormIsOneZlibStream) {
    const Session s = SampleSession();
    const Bytes z = Compress(s.bytes());
    Bytes back(s.size());
    uLongf n = back.size();
    // n goes in as the room in back and comes out as the bytes written. uncompress ends with the
    // first stream, so data split over several streams would give a smaller n.
    ASSERT_EQ(uncompress(back.data(), &n, z.data(), z.size()), Z_OK);
    EXPECT_EQ(n, s.size());
    EXPECT_EQ(back, s.bytes());
}
