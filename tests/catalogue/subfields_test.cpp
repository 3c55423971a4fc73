// Packet sub-fields decoded from small packet fixtures: lap, GPS, odometer,
// rolling time and MyLaps packets, and the bound of every decoder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "_tables_funzioni_pvt.h"
#include "dec_test_util.h"
#include "qel_converter_generiche.h"
#include "qel_converter_sottocampi.h"
#include "qel_funzioni.h"
#include "qel_gps_conv_utils.h"

using dectest::Canale;
using dectest::Packet;

namespace {

// Packs a packet identifier: the constant 26 fills bits 0 to 6, kind starts at bit 7 and variant
// at bit 15. Pacchetto(3, 1) is 0x1A + 0x180 + 0x8000 = 0x819A. The arguments are not masked, so a
// kind of 256 or more would run into the variant bits.
constexpr u32 Pacchetto(u32 kind, u32 variant) {
    return 26u | (kind << 7) | (variant << 15);
}

// A converter for one sub-field of a packet channel.
struct Sub {
    // Default unit data, passed to qelConvInit when a test names no unit. It sits beside the
    // channel and the converter so that the addresses given to qelConvInit stay valid as long as
    // the converter is used.
    s_converter_data cd;
    s_qel_canale ch;
    c_qel_converter st;

    // Builds the channel, then the converter on top of it. The order matters: width, decimals and
    // value offset are stored before qelConvInit runs, because initialisation already decides from
    // the channel whether the value fits the sample. With at_start true the value offset is
    // ignored.
    Sub(u32 packet_fid, s32 fmt, u32 sample_size, u32 fid, u32 width = 10, u32 num_dec = 2,
        const s_converter_data* unit = nullptr, bool at_start = true, u32 value_offset = 0) {
        // Canale replaces the whole channel structure, so the value offset has to be written after
        // this line or it would be lost.
        ch = Canale(packet_fid, fmt, sample_size);
        ch.value_offset = value_offset;
        st.width = width;
        st.num_dec = num_dec;
        qelConvInit(&st, &ch, fid, unit != nullptr ? unit : &cd, at_start);
    }
    // Passes on the decoder's own verdict. On a refused value the tests below expect false and a
    // zero in v, so callers preset v to something else to see that it was written.
    bool Val(const Packet& p, float* v) { return qelConvGetValFloat(&st, p.data(), v); }
    // Formats through a 32-byte buffer. strnlen stops at the buffer size, so a text without a
    // terminator gives a 32-character string instead of a read past the buffer. The converter's
    // return value is dropped unless ok is given.
    std::string Str(const Packet& p, bool* ok = nullptr) {
        char buf[32];
        const bool r = qelConvGetString(&st, p.data(), buf);
        if (ok != nullptr) *ok = r;
        return std::string(buf, strnlen(buf, sizeof buf));
    }
};

// MyLaps packet from fields placed at bit positions of the 64-bit value.
struct Bits64 {
    // The fields gathered so far. They are merged with OR, so a position must be put once per
    // object: a second put at the same place mixes both values instead of replacing the first.
    u64 v = 0;
    // Cuts value to width bits and shifts it up by lo, so put(11, 7, 3) adds 0x1800. An oversized
    // value is truncated and cannot spill into the next field. Width must stay below 64, since
    // shifting a 64-bit one by 64 is undefined.
    Bits64& put(unsigned lo, unsigned width, u64 value) {
        v |= (value & ((u64{1} << width) - 1)) << lo;
        return *this;
    }
    Packet packet() const { return Packet(8).u64at(0, v); }
};

// The three GPS record layouts share kind 3 and differ in the variant: 0x19A, 0x819A and 0x1019A.
// The tests pair them with the formats GPS_QEL, GPS_UBX and GPS_QEL_v2 in that order.
const u32 kGpsQel = Pacchetto(3, 0);
const u32 kGpsUbx = Pacchetto(3, 1);
const u32 kGpsPvt = Pacchetto(3, 2);

}  // namespace

TEST(LapSubfields, SecondGenerationRecord) {
    const u32 pkt = Pacchetto(1, 0);
    // The fields hold different numbers, so a row that reads the wrong offset gives a visibly
    // wrong value. The last byte, 0x02, has one of its two low bits set, which tells the two flag
    // rows 0x1306 and 0x1806 apart.
    const Packet p = Packet(28)
                         .u8at(0, 4)
                         .u8at(1, 2)
                         .u16at(2, 17)
                         .s32at(4, 83456)
                         .s32at(8, 21000)
                         .s32at(16, 45000)
                         .s32at(20, 99)
                         .u8at(24, 7)
                         .u8at(26, 0x02);
    struct Case {
        u32 fid;
        float value;
        // Null where the text is not checked.
        const char* text;
    };
    // Times are in milliseconds and their text is cut, not rounded: 83456 gives 1:23.45 and 99
    // gives 0:00.09, where rounding would give 0:00.10. Rows 0x1712 and 0x2192 share the field at
    // offset 16, so both expect 45000.
    const Case cases[] = {
        {0x190B, 4.0f, nullptr},        {0x178B, 2.0f, nullptr},        {0x098B, 17.0f, nullptr},
        {0x0992, 83456.0f, " 1:23.45"}, {0x1792, 21000.0f, " 0:21.00"}, {0x1712, 45000.0f, " 0:45.00"},
        {0x2192, 45000.0f, " 0:45.00"}, {0x0000, 99.0f, " 0:00.09"},    {0x0986, 7.0f, nullptr},
        {0x1306, 0.0f, "       0.00"},  {0x1806, 1.0f, "       1.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fid);
        Sub s(pkt, kSMPL_FMT_LAP_2G, 28, c.fid);
        // Starting from -1 makes a decoder that returns true without storing a value fail, also in
        // the row whose expected value is 0.
        float v = -1.0f;
        EXPECT_TRUE(s.Val(p, &v));
        EXPECT_EQ(v, c.value);
        if (c.text != nullptr) {
            EXPECT_EQ(s.Str(p), c.text);
        }
    }
    // The version-2 record uses the same table.
    Sub v2(Pacchetto(1, 2), kSMPL_FMT_LAP_2G_v2, 32, 0x1806);
    float v = 0.0f;
    // Byte 26 is now 0x03 and the row still gives 1, so it extracts a single bit rather than the
    // byte's value.
    EXPECT_TRUE(v2.Val(Packet(32).u8at(26, 0x03), &v));
    EXPECT_EQ(v, 1.0f);
}

TEST(LapSubfields, VersionThreeCodeRowsAreAbsent) {
    const u32 pkt = Pacchetto(1, 3);
    // Two times chosen for two text forms: 3723000 ms is 1 h 2 min 3 s and 83456 ms is 1 min
    // 23.456 s.
    const Packet p = Packet(20).u8at(0, 3).u16at(2, 9).s32at(4, 3723000).s32at(8, 83456);
    Sub lap(pkt, kSMPL_FMT_LAP_2G_v3, 20, 0x0992);
    // From one hour up the text changes to hours, minutes and seconds, and the fraction is gone.
    EXPECT_EQ(lap.Str(p), " 1:02:03");
    Sub split(pkt, kSMPL_FMT_LAP_2G_v3, 20, 0x1792);
    // This record's text has three decimals, but the third is a 0: 83456 ms shows as 1:23.450. The
    // 28-byte record prints the same time with two decimals.
    EXPECT_EQ(split.Str(p), " 1:23.450");
    Sub run(pkt, kSMPL_FMT_LAP_2G_v3, 20, 0x190B);
    float v = 0.0f;
    EXPECT_TRUE(run.Val(p, &v));
    EXPECT_EQ(v, 3.0f);
    // The code rows lie beyond the 20-byte record: no value, without reading it.
    for (u32 fid : {0x0986u, 0x1786u, 0x1306u, 0x1806u}) {
        SCOPED_TRACE(fid);
        Sub s(pkt, kSMPL_FMT_LAP_2G_v3, 20, fid);
        // The converter does have a number decoder for these rows, so the refusal checked below
        // happens when a value is decoded, not at initialisation. It is an ASSERT because the
        // following calls depend on that setup.
        ASSERT_TRUE(qelConvCanCallNoVerif(&s.st));
        // A heap block of exactly 20 bytes lets a sanitizer build report a read of byte 20 or
        // beyond, which a larger or stack buffer could hide.
        std::unique_ptr<u8[]> exact(new u8[20]());
        v = 5.0f;
        EXPECT_FALSE(qelConvGetValFloat(&s.st, exact.get(), &v));
        EXPECT_EQ(v, 0.0f);
        char buf[32];
        EXPECT_FALSE(qelConvGetString(&s.st, exact.get(), buf));
        // A refused value formats as three blanks with a false return, unlike the "- -" of a
        // converter that could not be configured, which returns true.
        EXPECT_STREQ(buf, "   ");
    }
}

TEST(LapSubfields, FirstGenerationRecord) {
    const u32 pkt = Pacchetto(1, 1);
    // The 16-bit word at offset 4 carries two values: 0xA123 splits into the low 12 bits, 0x123,
    // for row 0x098B and the top 4 bits, 0xA, for row 0x178B.
    const Packet p = Packet(8).s32at(0, 61230).u16at(4, 0xA123).u8at(6, 5).u8at(7, 9);
    struct Case {
        u32 fid;
        float value;
    };
    // Several identifiers share a field in this 8-byte record: 0x0992 and 0x1792 both read the
    // time at offset 0, and 0x0986 and 0x1786 both read the byte at offset 7.
    for (const Case& c : {Case{0x0992, 61230.0f}, Case{0x1792, 61230.0f}, Case{0x098B, 0x123},
                          Case{0x178B, 0xA}, Case{0x190B, 5.0f}, Case{0x0986, 9.0f}, Case{0x1786, 9.0f}}) {
        Sub s(pkt, kSMPL_FMT_LAP_1G, 8, c.fid);
        float v = -1.0f;
        EXPECT_TRUE(s.Val(p, &v)) << c.fid;
        EXPECT_EQ(v, c.value) << c.fid;
    }
}

TEST(GpsSubfields, LoggedSolution) {
    // Position of latitude 45.5, longitude 9.25, height 250 m; velocity 3, 4, 0 m/s.
    const double llh_in[3] = {45.5, 9.25, 250.0};
    // The position is stored as integers, which loses a fraction. Converting those integers back
    // gives in llh the values a decoder can really obtain, so the exact comparisons below use llh
    // and not the original input.
    s32 ecef[3];
    gpsConvLLHtoECEF(llh_in, ecef);
    double llh[3];
    gpsConvECEFtoLLH(ecef, llh);
    // Not const, unlike most packets here: the setters write into p itself, and the position is
    // overwritten further down for the southern and western cases.
    Packet p(56);
    p.u32at(0, 123456).u8at(14, 3).s32at(16, ecef[0]).s32at(20, ecef[1]).s32at(24, ecef[2]);
    p.u32at(28, 250).s32at(32, 300).s32at(36, 400).s32at(40, 0).u8at(44, 77).u8at(51, 4);

    float v = 0.0f;
    Sub clock(kGpsQel, kSMPL_FMT_GPS_QEL, 56, 0xA9512);
    EXPECT_TRUE(clock.Val(p, &v));
    EXPECT_EQ(v, 123456.0f);
    Sub fix(kGpsQel, kSMPL_FMT_GPS_QEL, 56, 0xA9986);
    EXPECT_TRUE(fix.Val(p, &v));
    EXPECT_EQ(v, 3.0f);
    Sub sats(kGpsQel, kSMPL_FMT_GPS_QEL, 56, 0xA940B);
    EXPECT_TRUE(sats.Val(p, &v));
    EXPECT_EQ(v, 4.0f);
    Sub vacc(kGpsQel, kSMPL_FMT_GPS_QEL, 56, 0xA9994);
    EXPECT_TRUE(vacc.Val(p, &v));
    EXPECT_EQ(v, 77.0f);

    // Accuracy: cm x 10 (mm) in the unit of the entry; "m" of the accuracy row is 0.001.
    Sub acc(kGpsQel, kSMPL_FMT_GPS_QEL, 56, 0xA998C, 10, 2, qelFunGetConvData(0xA998C, "m"));
    EXPECT_TRUE(acc.Val(p, &v));
    // 250 cm x 10 = 2500 mm, and 2500 x 0.001 = 2.5 m.
    EXPECT_FLOAT_EQ(v, 2.5f);

    // Speed: |(300, 400, 0)| cm/s = 5 m/s = 18 km/h.
    Sub spd(kGpsQel, kSMPL_FMT_GPS_QEL, 56, 0xA8010, 10, 2, qelFunGetConvData(0x10, "mph"));
    // The unit was looked up with 0x10, the low seven bits of 0xA8010. Those bits are the physical
    // quantity, which is enough here to find the mph entry.
    EXPECT_TRUE(spd.Val(p, &v));
    EXPECT_FLOAT_EQ(v, 18.0f * 0.621371f);
    // 18 x 0.621371 = 11.1847, shown with two decimals. The text has 11 characters at width 10
    // because the decimal point comes on top of the width; the altitude below, without decimals,
    // has exactly 10.
    EXPECT_EQ(spd.Str(p), "      11.18");

    Sub lat(kGpsQel, kSMPL_FMT_GPS_QEL, 56, 0xA8A07, 10, 4);
    EXPECT_TRUE(lat.Val(p, &v));
    // Exact equality holds only while the decoder goes through the same conversion in double and
    // narrows to float at the end. The next check compares with the original 45.5 and leaves room
    // for the integer position and float rounding.
    EXPECT_EQ(v, static_cast<float>(llh[0]));
    EXPECT_NEAR(v, 45.5, 1e-5);
    EXPECT_EQ(lat.Str(p), "    45.5000 N");
    Sub lon(kGpsQel, kSMPL_FMT_GPS_QEL, 56, 0xA8A87, 10, 4);
    EXPECT_TRUE(lon.Val(p, &v));
    EXPECT_EQ(v, static_cast<float>(llh[1]));
    EXPECT_EQ(lon.Str(p), "     9.2500 E");
    Sub alt(kGpsQel, kSMPL_FMT_GPS_QEL, 56, 0xA8107, 10, 0, qelFunGetConvData(0xA8107, "ft"));
    EXPECT_TRUE(alt.Val(p, &v));
    EXPECT_FLOAT_EQ(v, static_cast<float>(llh[2]) * 3.28084f);
    EXPECT_NEAR(v, 250.0 * 3.28084, 0.5);
    // 250 m x 3.28084 = 820.2 ft, printed without decimals.
    EXPECT_EQ(alt.Str(p), "       820");

    // The whole-record decoder and the southern/western hemisphere letters.
    Sub whole(kGpsQel, kSMPL_FMT_GPS_QEL, 56, kGpsQel);
    EXPECT_TRUE(whole.Val(p, &v));
    // Asking for the packet's own identifier instead of a sub-field yields the speed: 5 m/s, or 18
    // km/h without a unit.
    EXPECT_FLOAT_EQ(v, 18.0f);
    const double south[3] = {-33.25, -70.5, 0.0};
    gpsConvLLHtoECEF(south, ecef);
    // Replaces just the position; the remaining fields of p keep their values. The converters
    // created next expect the sign to turn into a letter, so -33.25 prints as 33.250 S.
    p.s32at(16, ecef[0]).s32at(20, ecef[1]).s32at(24, ecef[2]);
    Sub lat_s(kGpsQel, kSMPL_FMT_GPS_QEL, 56, 0xA8A07, 10, 3);
    EXPECT_EQ(lat_s.Str(p), "     33.250 S");
    Sub lon_w(kGpsQel, kSMPL_FMT_GPS_QEL, 56, 0xA8A87, 10, 3);
    EXPECT_EQ(lon_w.Str(p), "     70.500 W");
}

TEST(GpsSubfields, SpeedNeedsAThreeDimensionalFix) {
    struct Case {
        u8 fix, nsat;
        float kmh;
    };
    // The cases sit on both sides of the two limits: fix type at least 3 and at least 4
    // satellites. Twelve satellites do not make up for fix 2. A poor fix is not a failure: the
    // decoder returns true with speed 0.
    for (const Case& c : {Case{2, 12, 0.0f}, Case{3, 3, 0.0f}, Case{3, 4, 18.0f}, Case{4, 9, 18.0f}}) {
        const Packet p =
            Packet(56).u8at(14, c.fix).u8at(51, c.nsat).s32at(32, -300).s32at(36, 0).s32at(40, 400);
        // The velocity is (-300, 0, 400) cm/s, so its length is 500 cm/s = 18 km/h whatever the
        // sign of a component.
        Sub spd(kGpsQel, kSMPL_FMT_GPS_QEL, 56, 0xA8010);
        float v = -1.0f;
        EXPECT_TRUE(spd.Val(p, &v));
        // The casts make the two bytes print as numbers; a u8 sent to the stream would appear as a
        // character.
        EXPECT_FLOAT_EQ(v, c.kmh) << int(c.fix) << " " << int(c.nsat);
    }
}

TEST(GpsSubfields, LargeAccuracyDoesNotWrap) {
    // 0x1FFFFFFF cm x 10 needs more than 32 bits.
    const Packet p = Packet(56).u32at(28, 0x1FFFFFFFu);
    Sub acc(kGpsQel, kSMPL_FMT_GPS_QEL, 56, 0xA998C);
    float v = 0.0f;
    EXPECT_TRUE(acc.Val(p, &v));
    // 536870911 x 10 = 5368709110. Multiplied in 32 bits it would wrap to 1073741814.
    EXPECT_FLOAT_EQ(v, 5368709110.0f);

    // Mean of two large accuracies of the version-2 record.
    const Packet q = Packet(100).u32at(48, 0xFFFFFFF0u).u32at(52, 0xFFFFFFF0u);
    Sub pvt(kGpsPvt, kSMPL_FMT_GPS_QEL_v2, 100, 0xA998C);
    EXPECT_TRUE(pvt.Val(q, &v));
    // The sum of the two fields needs 33 bits. Added in 32 bits and halved, the result would be
    // 2147483640, half the right mean.
    EXPECT_FLOAT_EQ(v, 4294967280.0f);
    const Packet r = Packet(100).u32at(48, 100).u32at(52, 301);
    EXPECT_TRUE(pvt.Val(r, &v));
    // (100 + 301) / 2 is 200, not 200.5: the mean is taken in integers. No factor of 10 is applied
    // in this record.
    EXPECT_EQ(v, 200.0f);
}

TEST(GpsSubfields, BarePayloadAndVersionTwo) {
    // Bare payload: speed in cm/s without fix test.
    const Packet u =
        Packet(52).u8at(10, 0).u8at(24, 9).u8at(40, 8).u8at(47, 6).s32at(28, 300).s32at(32, 400).s32at(36,
                                                                                                       1200);
    float v = 0.0f;
    // Fields of this layout lie 4 bytes before their place in the 56-byte record: velocity at 28
    // instead of 32, satellites at 47 instead of 51.
    Sub spd(kGpsUbx, kSMPL_FMT_GPS_UBX, 52, 0xA8010);
    EXPECT_TRUE(spd.Val(u, &v));
    // The length of (300, 400, 1200) is 1300. It stays in cm/s, whereas the other two GPS layouts
    // deliver km/h.
    EXPECT_FLOAT_EQ(v, 1300.0f);
    Sub pacc(kGpsUbx, kSMPL_FMT_GPS_UBX, 52, 0xA998C);
    EXPECT_TRUE(pacc.Val(u, &v));
    // The accuracy comes out as stored, without the factor of 10 used for the 56-byte record.
    EXPECT_EQ(v, 9.0f);
    Sub nsv(kGpsUbx, kSMPL_FMT_GPS_UBX, 52, 0xA940B);
    EXPECT_TRUE(nsv.Val(u, &v));
    EXPECT_EQ(v, 6.0f);

    const Packet q =
        Packet(100).u32at(4, 5000).u8at(24, 3).u8at(31, 11).s32at(44, 123456).s32at(68, 10000).u8at(76, 2);
    Sub clock(kGpsPvt, kSMPL_FMT_GPS_QEL_v2, 100, 0xA9512);
    EXPECT_TRUE(clock.Val(q, &v));
    EXPECT_EQ(v, 5000.0f);
    Sub sats(kGpsPvt, kSMPL_FMT_GPS_QEL_v2, 100, 0xA940B);
    EXPECT_TRUE(sats.Val(q, &v));
    EXPECT_EQ(v, 11.0f);
    Sub speed(kGpsPvt, kSMPL_FMT_GPS_QEL_v2, 100, 0xA8010);
    EXPECT_TRUE(speed.Val(q, &v));
    // 10000 mm/s at offset 68 is 10 m/s, so 36 km/h. The speed is read from one field here, not
    // computed from three components.
    EXPECT_FLOAT_EQ(v, 36.0f);
    Sub alt(kGpsPvt, kSMPL_FMT_GPS_QEL_v2, 100, 0xA8107, 10, 2);
    EXPECT_TRUE(alt.Val(q, &v));
    EXPECT_FLOAT_EQ(v, 123.456f);
    // Plain numbers are rounded, 123.456 to 123.46, while lap times are cut.
    EXPECT_EQ(alt.Str(q), "     123.46");
}

TEST(GpsSubfields, PvtCoordinateHelpers) {
    // The helpers are called directly, without qelConvInit, so only the two formatting fields are
    // set.
    c_qel_converter st;
    st.width = 10;
    st.num_dec = 4;
    // The pointer given to the helpers addresses the coordinate itself, not the start of a record,
    // so four bytes are enough. The unit is 1e-7 degree: -455000000 stands for -45.5.
    const Packet p = Packet(4).s32at(0, -455000000);
    u8 err = 0;
    EXPECT_FLOAT_EQ(gest_gps_pvt_lat_qel(&st, p.data(), &err), -45.5f);
    EXPECT_FLOAT_EQ(gest_gps_pvt_lon_qel(&st, p.data(), &err), -45.5f);
    EXPECT_EQ(err, 0);
    char buf[32] = {};
    // These text helpers return 0 on success, the reverse of the bool returned by
    // qelConvGetString. Latitude and longitude differ only in the letter chosen for a negative
    // value.
    EXPECT_EQ(get_str_gps_pvt_lat_qel(&st, p.data(), buf), 0);
    EXPECT_STREQ(buf, "    45.5000 S");
    EXPECT_EQ(get_str_gps_pvt_lon_qel(&st, p.data(), buf), 0);
    EXPECT_STREQ(buf, "    45.5000 W");
}

TEST(OdometerSubfields, TimeTextAndDistance) {
    struct Case {
        u32 seconds;
        u32 width;
        const char* text;
        bool ok;
    };
    // Seconds become hours and minutes, and the width decides what is shown. 7384 s is 2 h 3 min 4
    // s: width 5 shows 2:03, width 4 only the hours. 44442000 s is 12345 h, which leaves no room
    // for minutes at width 5 and loses its leading digit at width 4. The last value is refused
    // with an empty text.
    const Case cases[] = {
        {7384, 5, "  2:03", true},    {7384, 4, "   2", true},     {3599, 5, "  0:59", true},
        {44442000, 5, "12345", true}, {44442000, 4, "2345", true}, {0xFFFFCFFE, 5, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        const Packet p = Packet(12).u32at(0, c.seconds).u32at(4, 1234).u32at(8, 777);
        Sub t(Pacchetto(5, 0), KSMPL_FMT_TOTAL_ODOMETER, 12, 0x1612, c.width);
        EXPECT_FALSE(qelConvCanCallNoVerif(&t.st)) << "the time row has a text only";
        // Starts as the opposite of the expected result, so the check below proves that Str set
        // it.
        bool ok = !c.ok;
        EXPECT_EQ(t.Str(p, &ok), c.text);
        EXPECT_EQ(ok, c.ok);
    }
    const Packet p = Packet(12).u32at(4, 1234).u32at(8, 777);
    Sub d(Pacchetto(6, 0), kSMPL_FMT_RESETTABLE_ODOMETER, 12, 0x1688, 10, 1, km_mi_01_udm_associate);
    float v = 0.0f;
    EXPECT_TRUE(d.Val(p, &v));
    // The distance at offset 4 is 1234 m, and the first entry of the unit table scales it by 0.001
    // to 1.234.
    EXPECT_FLOAT_EQ(v, 1234.0f * 0.001f);
    Sub clock(Pacchetto(6, 0), kSMPL_FMT_RESETTABLE_ODOMETER, 12, 0x1512);
    EXPECT_TRUE(clock.Val(p, &v));
    EXPECT_EQ(v, 777.0f);
}

TEST(RollingSubfields, OwnFieldTimes) {
    const Packet p = Packet(12).s32at(0, 83456).s32at(4, 3723000);
    // Here 0x1712 and 0x2192 have separate fields, at offsets 0 and 4; in the 28-byte lap record
    // the same two identifiers share one field.
    Sub lap(Pacchetto(11, 0), kSMPL_FMT_ROLL_TIME, 12, 0x1712);
    Sub sess(Pacchetto(11, 0), kSMPL_FMT_ROLL_TIME, 12, 0x2192);
    EXPECT_EQ(lap.Str(p), " 1:23.450");
    EXPECT_EQ(sess.Str(p), " 1:02:03");
    float v = 0.0f;
    EXPECT_TRUE(sess.Val(p, &v));
    EXPECT_EQ(v, 3723000.0f);

    const Packet b = Packet(60).s32at(0, 61000).u32at(4, 3);
    Sub best(Pacchetto(10, 0), kSMPL_FMT_BEST_TIME, 60, 0x130B);
    EXPECT_TRUE(best.Val(b, &v));
    EXPECT_EQ(v, 3.0f);
}

TEST(MyLapsSubfields, LapTimePacket) {
    const u32 pkt = Pacchetto(7, 0);
    // The bit fields are position at 11, seconds at 20, milliseconds at 31 and lap number at 41.
    // The last three touch each other, so a wrong width or shift in a decoder would pick up bits
    // of its neighbour.
    const Packet p = Bits64().put(11, 7, 3).put(20, 11, 83).put(31, 10, 456).put(41, 10, 12).packet();
    float v = 0.0f;
    Sub lt(pkt, kSMPL_FMT_MYLAPS_LAPTIME, 8, 0x99D12, 5, 2);
    EXPECT_TRUE(lt.Val(p, &v));
    // The number is in hundredths of a second: 83 x 100 + 456 / 10 = 8345.6.
    EXPECT_FLOAT_EQ(v, 8345.6f);
    EXPECT_EQ(lt.Str(p), "1:23.45");  // the text of 83 456 ms at width 5
    Sub n(pkt, kSMPL_FMT_MYLAPS_LAPTIME, 8, 0x99D0B);
    EXPECT_TRUE(n.Val(p, &v));
    EXPECT_EQ(v, 12.0f);
    Sub pos(pkt, kSMPL_FMT_MYLAPS_LAPTIME, 8, 0x9A08B);
    EXPECT_TRUE(pos.Val(p, &v));
    EXPECT_EQ(v, 3.0f);
    // The position text is not padded, although the width is 10.
    EXPECT_EQ(pos.Str(p), "3");
    Sub togo(pkt, kSMPL_FMT_MYLAPS_LAPTIME, 8, 0x99D86);
    EXPECT_FALSE(togo.Val(p, &v)) << "the to-go field has a text only";
    EXPECT_EQ(v, 0.0f);

    struct Invalid {
        const char* label;
        Packet p;
        u32 fid;
        const char* text;
    };
    // Each packet breaks one range: seconds at the top codes 0x7FF and 0x7FE, milliseconds above
    // 999 beside valid seconds, lap numbers from 1000, position 126. Number and text must both
    // refuse; a bad time reads "err", a bad position gives an empty text.
    const Invalid invalid[] = {
        {"seconds 0x7FF", Bits64().put(20, 11, 0x7FF).packet(), 0x99D12, "err"},
        {"seconds 0x7FE", Bits64().put(20, 11, 0x7FE).packet(), 0x99D12, "err"},
        {"ms 1023", Bits64().put(20, 11, 5).put(31, 10, 1023).packet(), 0x99D12, "err"},
        {"lap 1000", Bits64().put(41, 10, 1000).packet(), 0x99D0B, nullptr},
        {"lap 1023", Bits64().put(41, 10, 1023).packet(), 0x99D0B, nullptr},
        {"pos 126", Bits64().put(11, 7, 126).packet(), 0x9A08B, ""},
    };
    for (const Invalid& c : invalid) {
        SCOPED_TRACE(c.label);
        Sub s(pkt, kSMPL_FMT_MYLAPS_LAPTIME, 8, c.fid, 5, 2);
        v = 1.0f;
        EXPECT_FALSE(s.Val(c.p, &v));
        EXPECT_EQ(v, 0.0f);
        if (c.text != nullptr) {
            bool ok = true;
            EXPECT_EQ(s.Str(c.p, &ok), c.text);
            EXPECT_FALSE(ok);
        }
    }
    // Position 0 is a value but has no text.
    Sub zero(pkt, kSMPL_FMT_MYLAPS_LAPTIME, 8, 0x9A08B);
    EXPECT_TRUE(zero.Val(Packet(8), &v));
    bool ok = true;
    EXPECT_EQ(zero.Str(Packet(8), &ok), "");
    EXPECT_FALSE(ok);
}

TEST(MyLapsSubfields, ToGoTexts) {
    struct Case {
        u32 v, mode;
        const char* text;
        bool ok;
    };
    // The 2-bit mode selects a plain count (0) or a time (2 and 3): 90 becomes 1:30 and 200
    // becomes 3:20, but 0 stays "0". The codes 241 and 255 are refused in modes 0 and 1 alike.
    const Case cases[] = {{5, 0, "5", true},      {0, 2, "0", true},      {90, 2, "1:30", true},
                          {241, 0, "err", false}, {255, 1, "err", false}, {200, 3, "3:20", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        const Packet p = Bits64().put(51, 2, c.mode).put(53, 8, c.v).packet();
        // Variant 3 of packet kind 7; the lap-time test uses variant 0. The same sub-field
        // identifiers work for both.
        Sub s(Pacchetto(7, 3), kSMPL_FMT_MYLAPS_LAPTIME, 8, 0x99D86);
        bool ok = !c.ok;
        EXPECT_EQ(s.Str(p, &ok), c.text);
        EXPECT_EQ(ok, c.ok);
    }
}

TEST(MyLapsSubfields, GapAndPersonalTexts) {
    // Three gaps in one packet: their fields do not overlap.
    const Packet gaps = Bits64()
                            .put(4, 3, 1)
                            .put(7, 12, 45)  // to the one in front: 45 s
                            .put(20, 3, 2)
                            .put(23, 12, 75)  // to the one behind: 1:15
                            .put(36, 3, 5)
                            .put(39, 12, 1234)  // to the first: 12.34 s
                            .packet();
    const u32 gap = Pacchetto(8, 0);
    struct Case {
        u32 fid;
        const char* text;
    };
    // The three gaps repeat one pattern, a 3-bit mode followed by a 12-bit value, at bits 4, 20
    // and 36. Distinct values and modes show that each identifier picks its own pair.
    for (const Case& c : {Case{0x99E06, "12.3"}, Case{0x99E86, "45"}, Case{0x99F06, "1:15"}}) {
        Sub s(gap, kSMPL_FMT_MYLAPS_GAP, 8, c.fid);
        bool ok = false;
        EXPECT_EQ(s.Str(gaps, &ok), c.text) << c.fid;
        EXPECT_TRUE(ok);
        float v = 1.0f;
        EXPECT_FALSE(s.Val(gaps, &v)) << "gap fields have no number";
        EXPECT_EQ(v, 0.0f);
    }
    struct GapCase {
        u32 v, mode;
        const char* text;
        bool ok;
    };
    // Mode 0 is a plain count padded to two characters. Value 4001 is too large for mode 1, 4095
    // is refused in mode 0 too, and 7 is not a known mode even with a harmless value of 30.
    for (const GapCase& c :
         {GapCase{7, 0, " 7", true}, GapCase{0, 3, "0", true}, GapCase{4001, 1, "err", false},
          GapCase{4095, 0, "err", false}, GapCase{30, 7, "err", false}}) {
        Sub s(gap, kSMPL_FMT_MYLAPS_GAP, 8, 0x99E06);
        bool ok = !c.ok;
        EXPECT_EQ(s.Str(Bits64().put(36, 3, c.mode).put(39, 12, c.v).packet(), &ok), c.text) << c.v;
        EXPECT_EQ(ok, c.ok);
    }

    const u32 per = Pacchetto(9, 0);
    struct PerCase {
        bool neg;
        u32 s, ms;
        const char* text;
        bool ok;
    };
    // Decimals shrink as the seconds grow: 5.250 shows two, 25.450 one and 75.999 none, all cut
    // rather than rounded. An exact zero has no sign. Seconds of 241 and 255 and milliseconds
    // above 999 give "err".
    const PerCase pcases[] = {
        {true, 5, 250, "-5.25", true}, {false, 25, 450, "+25.4", true}, {false, 75, 999, "+75", true},
        {false, 0, 0, "0", true},      {true, 0, 40, "-0.04", true},    {false, 241, 0, "err", false},
        {false, 255, 0, "err", false}, {false, 3, 1000, "err", false},
    };
    for (const PerCase& c : pcases) {
        SCOPED_TRACE(c.text);
        Sub best(per, kSMPL_FMT_MYLAPS_PERSONAL, 8, 0x9A006);
        bool ok = !c.ok;
        // The best and last differences have the same layout, sign, 8-bit seconds and 10-bit
        // milliseconds, starting at bit 22 and bit 3. Running the cases through both catches a
        // shift that is wrong in one of them.
        EXPECT_EQ(best.Str(Bits64().put(22, 1, c.neg).put(23, 8, c.s).put(31, 10, c.ms).packet(), &ok),
                  c.text);
        EXPECT_EQ(ok, c.ok);
        Sub last(per, kSMPL_FMT_MYLAPS_PERSONAL, 8, 0x99F86);
        ok = !c.ok;
        EXPECT_EQ(last.Str(Bits64().put(3, 1, c.neg).put(4, 8, c.s).put(12, 10, c.ms).packet(), &ok), c.text);
        EXPECT_EQ(ok, c.ok);
    }
}

TEST(MyLapsSubfields, TimeCodes) {
    struct Case {
        u32 v, mode;
        const char* text;
    };
    // The mode gives the unit of v: 1, 2 and 3 are seconds, 4 tenths, 5 hundredths, 6 thousandths.
    // Long times change form: in mode 3, 7325 s is 2 h 2 min and prints 2:02; in mode 4, 6000 is
    // 600 s and prints 0:10, hours and minutes. Modes 0 and 7 are refused here, so callers must
    // treat a plain count themselves.
    const Case cases[] = {
        {1234, 5, "12.3"}, {5, 5, "0.05"},    {6000, 5, "err"},  {12345, 6, "12.3"},
        {999, 1, "999"},   {1000, 1, "err"},  {125, 2, "2:05"},  {1200, 2, "20"},
        {60000, 2, "err"}, {125, 3, "2:05"},  {7325, 3, "2:02"}, {123, 4, "12.3"},
        {3000, 4, "5:00"}, {6000, 4, "0:10"}, {1234, 0, "err"},  {1234, 7, "err"},
    };
    for (const Case& c : cases) {
        char buf[32] = {};
        CodTimeToMsDef(c.v, c.mode, buf);
        EXPECT_STREQ(buf, c.text) << c.v << " mode " << c.mode;
    }
    EXPECT_EQ(get_sign(true), '-');
    EXPECT_EQ(get_sign(false), '+');
}

TEST(SubfieldConverters, UnknownRowsAndTables) {
    const Packet p(56);
    // No table for the packet kind, or no row for the identifier: only the
    // configuration-error text, and no message.
    dectest::LogCapture log;
    for (u32 pkt : {Pacchetto(3, 3), Pacchetto(2, 0), Pacchetto(0, 0)}) {
        Sub s(pkt, kSMPL_FMT_GPS_QEL, 56, 0xA8010);
        EXPECT_FALSE(qelConvCanCallNoVerif(&s.st));
        bool ok = false;
        EXPECT_EQ(s.Str(p, &ok), "- -");
        // A converter that could not be configured still reports success for its text; "- -" is
        // the only sign of the problem.
        EXPECT_TRUE(ok);
    }
    Sub missing(kGpsQel, kSMPL_FMT_GPS_QEL, 56, 0x11);
    EXPECT_FALSE(qelConvCanCallNoVerif(&missing.st));
    EXPECT_EQ(missing.Str(p), "- -");
    EXPECT_TRUE(log.Lines().empty());
}

TEST(SubfieldConverters, ValueMustFitTheSample) {
    struct Case {
        const char* label;
        u32 packet_fid;
        s32 fmt;
        u32 fid;
        u32 sample_size;
        bool at_start;
        u32 value_offset;
        bool fits;
    };
    // A row fits when value offset plus the end of its last byte stays within the sample. GPS
    // speed also needs the satellite byte at 51, hence 52 bytes; offset 4 ends at 56 and fits,
    // offset 5 does not. With offset 0xFFFFFFFF a 32-bit sum for the two-byte value would wrap to
    // 1 and seem to fit.
    const Case cases[] = {
        {"gps speed, 52 bytes", kGpsQel, kSMPL_FMT_GPS_QEL, 0xA8010, 52, true, 0, true},
        {"gps speed, 51 bytes", kGpsQel, kSMPL_FMT_GPS_QEL, 0xA8010, 51, true, 0, false},
        {"gps speed, value offset 4", kGpsQel, kSMPL_FMT_GPS_QEL, 0xA8010, 56, false, 4, true},
        {"gps speed, value offset 5", kGpsQel, kSMPL_FMT_GPS_QEL, 0xA8010, 56, false, 5, false},
        {"offset ignored at start", kGpsQel, kSMPL_FMT_GPS_QEL, 0xA8010, 52, true, 1000, true},
        {"satellites at 51", kGpsQel, kSMPL_FMT_GPS_QEL, 0xA940B, 52, true, 0, true},
        {"satellites past 51", kGpsQel, kSMPL_FMT_GPS_QEL, 0xA940B, 51, true, 0, false},
        {"latitude 28 bytes", kGpsQel, kSMPL_FMT_GPS_QEL, 0xA8A07, 28, true, 0, true},
        {"latitude 27 bytes", kGpsQel, kSMPL_FMT_GPS_QEL, 0xA8A07, 27, true, 0, false},
        {"whole record 56", kGpsQel, kSMPL_FMT_GPS_QEL, kGpsQel, 56, true, 0, true},
        {"whole record 55", kGpsQel, kSMPL_FMT_GPS_QEL, kGpsQel, 55, true, 0, false},
        {"pvt accuracy 56", kGpsPvt, kSMPL_FMT_GPS_QEL_v2, 0xA998C, 56, true, 0, true},
        {"pvt accuracy 55", kGpsPvt, kSMPL_FMT_GPS_QEL_v2, 0xA998C, 55, true, 0, false},
        {"2G best lap 27", Pacchetto(1, 0), kSMPL_FMT_LAP_2G, 0x1306, 27, true, 0, true},
        {"2G best lap 26", Pacchetto(1, 0), kSMPL_FMT_LAP_2G, 0x1306, 26, true, 0, false},
        {"mylaps 8", Pacchetto(7, 0), kSMPL_FMT_MYLAPS_LAPTIME, 0x99D12, 8, true, 0, true},
        {"mylaps 7", Pacchetto(7, 0), kSMPL_FMT_MYLAPS_LAPTIME, 0x99D12, 7, true, 0, false},
        {"odometer text 4", Pacchetto(5, 0), KSMPL_FMT_TOTAL_ODOMETER, 0x1612, 4, true, 0, true},
        {"odometer text 3", Pacchetto(5, 0), KSMPL_FMT_TOTAL_ODOMETER, 0x1612, 3, true, 0, false},
        {"s16 channel 2", 0x0E, kSMPL_FMT_S16, 0x0E, 2, true, 0, true},
        {"s16 channel 1", 0x0E, kSMPL_FMT_S16, 0x0E, 1, true, 0, false},
        {"s16 at offset 2 of 4", 0x0E, kSMPL_FMT_S16, 0x0E, 4, false, 2, true},
        {"s16 at offset 3 of 4", 0x0E, kSMPL_FMT_S16, 0x0E, 4, false, 3, false},
        {"huge value offset", 0x0E, kSMPL_FMT_S16, 0x0E, 4, false, 0xFFFFFFFFu, false},
        {"lap record 28", Pacchetto(1, 0), kSMPL_FMT_LAP_2G, Pacchetto(1, 0), 28, true, 0, true},
        {"lap record 27", Pacchetto(1, 0), kSMPL_FMT_LAP_2G, Pacchetto(1, 0), 27, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Sub s(c.packet_fid, c.fmt, c.sample_size, c.fid, 10, 2, nullptr, c.at_start, c.value_offset);
        // Whether initialisation accepted the row is seen from the text function it installed; a
        // row that does not fit gets get_str_err_cfg and no number decoder.
        const bool has_text = s.st.get_str != get_str_err_cfg;
        EXPECT_EQ(has_text, c.fits);
        if (!c.fits) {
            EXPECT_EQ(s.st.gest, nullptr);
            std::unique_ptr<u8[]> rec(new u8[c.sample_size + 1]());
            bool ok = false;
            char buf[32];
            ok = qelConvGetString(&s.st, rec.get(), buf);
            EXPECT_TRUE(ok);
            EXPECT_STREQ(buf, "- -");
        }
    }
}

TEST(SubfieldConverters, EveryRowStaysInsideItsPacket) {
    // Each row decoded and formatted from a heap buffer of exactly the packet
    // size: the sanitizer build reports any read past it.
    struct Tab {
        u32 pkt;
        s32 fmt;
        const s_sottocampo* table;
    };
    // Pairs each packet identifier and format with the table expected to serve it. The list is
    // kept by hand, so a new sub-field table is covered only once it is added here.
    const Tab tabs[] = {
        {Pacchetto(1, 0), kSMPL_FMT_LAP_2G, sottocampi_lap_time_2G},
        {Pacchetto(1, 2), kSMPL_FMT_LAP_2G_v2, sottocampi_lap_time_2G},
        {Pacchetto(1, 3), kSMPL_FMT_LAP_2G_v3, sottocampi_lap_time_3G},
        {Pacchetto(1, 1), kSMPL_FMT_LAP_1G, sottocampi_lap_time_1G},
        {kGpsQel, kSMPL_FMT_GPS_QEL, sottocampi_gps_qel},
        {kGpsUbx, kSMPL_FMT_GPS_UBX, sottocampi_gps_ubx},
        {kGpsPvt, kSMPL_FMT_GPS_QEL_v2, sottocampi_gps_pvt_qel},
        {Pacchetto(5, 0), KSMPL_FMT_TOTAL_ODOMETER, sottocampi_total_odometer_qel},
        {Pacchetto(6, 0), kSMPL_FMT_RESETTABLE_ODOMETER, sottocampi_resettable_odometer_qel},
        {Pacchetto(7, 0), kSMPL_FMT_MYLAPS_LAPTIME, sottocampi_mylaps_laptime},
        {Pacchetto(8, 0), kSMPL_FMT_MYLAPS_GAP, sottocampi_mylaps_result_gap},
        {Pacchetto(9, 0), kSMPL_FMT_MYLAPS_PERSONAL, sottocampi_mylaps_result_personal},
        {Pacchetto(10, 0), kSMPL_FMT_BEST_TIME, sottocampi_best_time},
        {Pacchetto(11, 0), kSMPL_FMT_ROLL_TIME, sottocampi_rolling_time},
    };
    for (const Tab& t : tabs) {
        const u32 size = qelFunGetSamplSizeNoLog(t.fmt);
        // Stops at the table's end row, so a table without one would be read past its end.
        for (u32 i = 0; !qelConvIsFineSottocampi(&t.table[i]); ++i) {
            SCOPED_TRACE(static_cast<u32>(t.table[i].fid));
            // Zero bytes, all bits set and a mixed pattern reach ordinary values as well as
            // negative and out-of-range ones.
            for (u8 fill : {u8{0x00}, u8{0xFF}, u8{0x5A}}) {
                std::unique_ptr<u8[]> rec(new u8[size]);
                std::memset(rec.get(), fill, size);
                // Width 15 with 5 decimals asks for long texts, to press against the 32-byte
                // buffer. The converter finds its table through t.pkt; t.table only supplies the
                // identifiers.
                Sub s(t.pkt, t.fmt, size, t.table[i].fid, 15, 5);
                float v = 0.0f;
                // The result is ignored on purpose: many rows rightly refuse these fills or have
                // no number. The point is that the call stays inside the record.
                qelConvGetValFloat(&s.st, rec.get(), &v);
                char buf[32];
                qelConvGetString(&s.st, rec.get(), buf);
                // A length below the buffer size proves that a terminator was written within the
                // 32 bytes.
                EXPECT_LT(strnlen(buf, sizeof buf), sizeof buf);
            }
        }
    }
}
