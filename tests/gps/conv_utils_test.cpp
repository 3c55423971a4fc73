/*
 * Checks the GPS conversion functions against reference values computed apart from them: decoding
 * of receiver records, Earth-centred coordinates to latitude, longitude and height and back,
 * rotation into local east, north and up axes, a flat metric grid and the text form of a position.
 * Variants of one conversion run over the same points, either through a table of function pointers
 * or side by side. Exact comparisons mark results that must be identical or follow a special case,
 * while tolerances cover rounding and the error of the method.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "gps_test_util.h"
#include "qel_gps_conv_utils.h"

using namespace gpstest;

namespace {

// The three outputs come first, as latitude and longitude in degrees and height in metres,
// followed by x, y and z in metres.
typedef void (*EcefToLlh)(double*, double*, double*, double, double, double);

// One conversion variant with the errors it is allowed. Tests loop over these, so a new variant
// needs only a row in kMembers; the name appears in failure messages.
struct LlhMember {
    const char* name;
    EcefToLlh fn;
    double tolDeg;   // latitude/longitude
    double tolM;     // height
    double tolMTan;  // further height tolerance per unit of |tan(latitude)|
};

// The iterative members and Bowring's form are exact to well below a
// millimetre near the surface; the closed form with its 1.0026 factor to a
// few millimetres. The latitude iteration takes its height from the latitude
// before its last step (change below 1e-10 rad): p / cos(lat) turns that
// into up to N tan(lat) 1e-10 m.
const LlhMember kMembers[] = {
    {"closed form", gpsConvECEFtoLLH_d, 1e-7, 0.01, 0.0},
    {"newton", gpsConvECEFtoLLH_i2, 1e-9, 1e-4, 0.0},
    {"delta iteration", gpsConvECEFtoLLH_i1, 1e-9, 1e-4, 0.0},
    {"latitude iteration", gpsConvECEFtoLLH_ui, 1e-9, 1e-4, 6.4e6 * 2e-10},
    {"bowring", gpsConvECEFtoLLH_ud, 1e-9, 1e-3, 0.0},
};

}  // namespace

TEST(GpsRecords, LittleEndianPayloadDecodesIntoFields) {
    // Bytes laid out as the logger writes them.
    u8 raw[56] = {};
    // Shifting the value out byte by byte gives little-endian order on any host. The copy into the
    // record further down does depend on the host's own byte order and on the struct's layout.
    auto put32 = [&](int off, u32 v) {
        for (int i = 0; i < 4; ++i) raw[off + i] = static_cast<u8>(v >> (8 * i));
    };
    put32(0, 123456);                         // logger time
    put32(4, 345600000);                      // iTOW
    // The cast keeps the two's complement bits, so -250 is written as 0xFFFFFF06 and must come
    // back negative through the signed field.
    put32(8, static_cast<u32>(-250));         // fTOW
    // Low byte first: 0x0826 is 8 * 256 + 38 = 2086.
    raw[12] = 0x26, raw[13] = 0x08;           // week 2086
    raw[14] = 3;                              // gpsFix
    put32(16, static_cast<u32>(-123456789));  // ecefX
    put32(28, 150);                           // pAcc
    put32(32, static_cast<u32>(-2000));       // ecefVX
    raw[48] = 0x2c, raw[49] = 0x01;           // pDOP 300
    raw[51] = 9;                              // numSV
    _t_QEL_GPS_SOL_Msg r;
    // The 56 bytes are the four of the logger time and the 52 of the receiver message, so padding
    // between fields or a changed type would shift the values checked below.
    std::memcpy(static_cast<void*>(&r), raw, sizeof raw);
    EXPECT_EQ(r.mclk, 123456u);
    EXPECT_EQ(r.sol.iTOW, 345600000u);
    EXPECT_EQ(r.sol.fTOW, -250);
    EXPECT_EQ(r.sol.week, 2086);
    EXPECT_EQ(r.sol.gpsFix, 3);
    EXPECT_EQ(r.sol.ecefX, -123456789);
    EXPECT_EQ(r.sol.pAcc, 150u);
    EXPECT_EQ(r.sol.ecefVX, -2000);
    EXPECT_EQ(r.sol.pDOP, 300);
    EXPECT_EQ(r.sol.numSV, 9);
}

TEST(GpsRecords, ConstructorsZeroAndTimestampDoesNotOverflow) {
    _t_UBX_NAV_SOL_Msg s;
    const u8 zero[52] = {};
    // Comparing raw bytes also covers fields this test does not name, which a check field by field
    // would miss.
    EXPECT_EQ(std::memcmp(&s, zero, 52), 0);
    s.numSV = 5;
    s.init();
    EXPECT_EQ(std::memcmp(&s, zero, 52), 0);

    s.iTOW = 77;
    _t_QEL_GPS_SOL_Msg r(4294967295u, s);
    EXPECT_EQ(r.sol.iTOW, 77u);
    // The factor of 1000 has to be applied in 64 bits. In 32 bits this largest time would wrap to
    // 4294966296.
    EXPECT_EQ(r.timestamp_usec(), 4294967295000ull);
    EXPECT_EQ(_t_QEL_GPS_SOL_Msg().timestamp_usec(), 0u);
}

// One nonzero coordinate is enough to count as used. The point at exactly 0, 0 therefore cannot be
// told from an unset one.
TEST(GpsRecords, LatLonIntIsUsedUnlessBothZero) {
    struct Case {
        s32 lat, lon;
        bool used;
    };
    const Case cases[] = {{0, 0, false}, {1, 0, true}, {0, -1, true}, {451000000, 92000000, true}};
    for (const auto& c : cases) {
        _t_s_ll_i p;
        p.lat = c.lat;
        p.lon = c.lon;
        EXPECT_EQ(p.isUsed(), c.used) << c.lat << "," << c.lon;
    }
    _t_s_ll_i p;
    p.lat = 451000000;
    p.lon = -92000000;
    // The integers count units of 1e-7 degree, so 451000000 reads as 45.1.
    EXPECT_DOUBLE_EQ(p.get_lat(), 45.1);
    EXPECT_DOUBLE_EQ(p.get_lon(), -9.2);
}

// On the polar axis and at x = 0 the usual divisions have a zero divisor. The exact comparisons
// therefore pin the fixed results chosen for these points, not merely close ones.
TEST(EcefToGeodetic, ClosedFormSpecialPoints) {
    double lat, lon, h;
    gpsConvECEFtoLLH_d(&lat, &lon, &h, 0, 0, kB + 100);
    EXPECT_EQ(lat, 90.0);
    EXPECT_EQ(lon, 0.0);
    EXPECT_NEAR(h, 100.0, 1e-6);

    gpsConvECEFtoLLH_d(&lat, &lon, &h, 0, 0, -(kB + 100));
    EXPECT_EQ(lat, -90.0);
    EXPECT_NEAR(h, 100.0, 1e-6);

    // Earth's centre
    gpsConvECEFtoLLH_d(&lat, &lon, &h, 0, 0, 0);
    // The centre has no latitude of its own. The convention checked is the north pole with height
    // 0, not the depth below the surface.
    EXPECT_EQ(lat, 90.0);
    EXPECT_EQ(lon, 0.0);
    EXPECT_EQ(h, 0.0);

    // x = 0: longitude exactly +/-90
    gpsConvECEFtoLLH_d(&lat, &lon, &h, 0, kA, 0);
    EXPECT_EQ(lon, 90.0);
    EXPECT_NEAR(lat, 0.0, 1e-9);
    EXPECT_NEAR(h, 0.0, 1e-3);
    // A point 50 m outside the equator on the negative y axis, so the sign of y alone must decide
    // between 90 and -90.
    gpsConvECEFtoLLH_d(&lat, &lon, &h, 0, -kA - 50, 0);
    EXPECT_EQ(lon, -90.0);
    EXPECT_NEAR(h, 50.0, 1e-3);

    // A NaN x is taken as x = 0.
    gpsConvECEFtoLLH_d(&lat, &lon, &h, std::nan(""), 0, kB);
    EXPECT_EQ(lat, 90.0);
    EXPECT_EQ(lon, 0.0);
}

// Covers the delta iteration, the latitude iteration and Bowring's form. The closed form has its
// polar checks in the test above.
TEST(EcefToGeodetic, OtherMembersOnThePolarAxis) {
    for (const auto& m : kMembers) {
        if (m.fn == gpsConvECEFtoLLH_d || m.fn == gpsConvECEFtoLLH_i2) continue;
        double lat, lon, h;
        m.fn(&lat, &lon, &h, 0, 0, kB + 25);
        EXPECT_EQ(lat, 90.0) << m.name;
        EXPECT_EQ(lon, 0.0) << m.name;
        EXPECT_NEAR(h, 25.0, 1e-6) << m.name;
        m.fn(&lat, &lon, &h, 0, 0, -(kB + 25));
        EXPECT_EQ(lat, -90.0) << m.name;
        EXPECT_NEAR(h, 25.0, 1e-6) << m.name;
    }
}

TEST(EcefToGeodetic, RoundTripThroughIndependentForwardConversion) {
    struct P {
        double lat, lon, h;
    };
    // 60 degrees takes the first height formula, 70 and -80 the third.
    const P points[] = {{45.1, 9.2, 120},     {-33.9, 151.2, 50}, {60.0, -3.0, 10},  {70.0, -20.0, 300},
                        {-80.0, 100.0, 1000}, {0.0, 0.0, 0.0},    {0.0, 179.5, 5.0}, {1e-3, -120.0, -30},
                        {89.9, 45.0, 10},     {-67.4, 12.0, 2500}};
    for (const auto& m : kMembers) {
        for (const auto& p : points) {
            double xyz[3];
            // The points come from the test's own forward conversion and not from the library's,
            // so an error shared by both library directions cannot cancel out.
            RefLLHtoECEF(p.lat, p.lon, p.h, xyz);
            double lat, lon, h;
            m.fn(&lat, &lon, &h, xyz[0], xyz[1], xyz[2]);
            EXPECT_NEAR(lat, p.lat, m.tolDeg) << m.name << " at " << p.lat << "," << p.lon;
            EXPECT_NEAR(lon, p.lon, m.tolDeg) << m.name << " at " << p.lat << "," << p.lon;
            // The tangent term matters near the poles: for the latitude iteration at 89.9 degrees
            // it allows 0.00128 * 573, about 0.73 m, while at 45 degrees it adds about a
            // millimetre. For the other members the factor is zero.
            EXPECT_NEAR(h, p.h, m.tolM + m.tolMTan * std::fabs(std::tan(p.lat * kDeg)))
                << m.name << " at " << p.lat << "," << p.lon;
        }
    }
}

TEST(EcefToGeodetic, CentimetreWrappers) {
    double xyz[3];
    RefLLHtoECEF(45.0, 9.0, 200.0, xyz);
    const s32 cm[3] = {Cm(xyz[0]), Cm(xyz[1]), Cm(xyz[2])};
    double llh[3];
    gpsConvECEFtoLLH(cm, llh);
    // The input is rounded to whole centimetres, which limits the accuracy. 1e-7 degree of
    // latitude is about 1.1 cm.
    EXPECT_NEAR(llh[0], 45.0, 1e-7);
    EXPECT_NEAR(llh[1], 9.0, 1e-7);
    EXPECT_NEAR(llh[2], 200.0, 0.02);
    double ll[2];
    gpsConvECEFtoLL(cm, ll);
    // The variant without height must give the very same numbers, so no tolerance is allowed.
    EXPECT_EQ(ll[0], llh[0]);
    EXPECT_EQ(ll[1], llh[1]);
}

TEST(GeodeticToEcef, PolesClampsAndBothMembers) {
    double x, y, z;
    gpsConvLLHtoECEF_d1(&x, &y, &z, 90.0, 33.0, 10.0);
    // The cosine of 90 degrees is not exactly zero in floating point, so a plain evaluation would
    // leave a tiny x. Exact zeros require the pole to be handled as a case of its own.
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.0);
    // This is the semi-minor axis, 6356752.314245179 m, plus the height of 10 m.
    EXPECT_EQ(z, 6356762.314245179);
    gpsConvLLHtoECEF_d2(&x, &y, &z, -90.0, 0.0, 10.0);
    EXPECT_EQ(z, -6356762.314245179);

    // Equator at the prime meridian: the semi-major axis.
    gpsConvLLHtoECEF_d1(&x, &y, &z, 0.0, 0.0, 0.0);
    EXPECT_NEAR(x, kA, 1e-6);
    EXPECT_NEAR(y, 0.0, 1e-6);
    EXPECT_NEAR(z, 0.0, 1e-6);

    // A longitude of 200 is taken as 180, a latitude of 95 as 90.
    double x2, y2, z2;
    // Out-of-range longitudes are clamped, not wrapped: wrapping would turn 200 into -160 and give
    // another point.
    gpsConvLLHtoECEF_d1(&x, &y, &z, 10.0, 200.0, 0.0);
    gpsConvLLHtoECEF_d1(&x2, &y2, &z2, 10.0, 180.0, 0.0);
    EXPECT_EQ(x, x2);
    EXPECT_EQ(y, y2);
    EXPECT_EQ(z, z2);
    gpsConvLLHtoECEF_d1(&x, &y, &z, 95.0, 0.0, 0.0);
    EXPECT_NEAR(z, kB, 1e-6);

    const double pts[][3] = {{45.1, 9.2, 120}, {-33.9, 151.2, 50}, {70, -20, 300}, {0, -90, 0}};
    for (const auto& p : pts) {
        double ref[3];
        RefLLHtoECEF(p[0], p[1], p[2], ref);
        gpsConvLLHtoECEF_d1(&x, &y, &z, p[0], p[1], p[2]);
        gpsConvLLHtoECEF_d2(&x2, &y2, &z2, p[0], p[1], p[2]);
        EXPECT_NEAR(x, ref[0], 1e-6);
        EXPECT_NEAR(y, ref[1], 1e-6);
        EXPECT_NEAR(z, ref[2], 1e-6);
        EXPECT_NEAR(x2, ref[0], 1e-6);
        EXPECT_NEAR(y2, ref[1], 1e-6);
        EXPECT_NEAR(z2, ref[2], 1e-6);
    }
}

// Three rules turn metres into centimetres. For -1.234 m, or -123.4 cm, adding a half and
// truncating gives -122, plain truncation -123 and rounding half away from zero -123. For 1.236 m
// they give 124, 123 and 124, so the two cases together tell the rules apart.
TEST(GeodeticToEcef, CentimetreWritersRoundEachByItsOwnRule) {
    struct Case {
        double metres;
        s32 plusHalf, truncated, halfAway;
    };
    const Case cases[] = {{-1.234, -122, -123, -123}, {1.236, 124, 123, 124}};
    for (const auto& c : cases) {
        // At latitude 0 and longitude 0, x = a + h.
        const double llh[3] = {0.0, 0.0, c.metres - kA};
        s32 cm[3];
        gpsConvLLHtoECEF(llh, cm);
        EXPECT_EQ(cm[0], c.plusHalf) << c.metres;
        s32 x, y, z;
        gpsConvLLHtoECEF_d1_int(&x, &y, &z, 0.0, 0.0, c.metres - kA);
        EXPECT_EQ(x, c.truncated) << c.metres;
        // The negated value in the second place checks that this rounding is symmetric about zero.
        const double m[3] = {c.metres, -c.metres, 0.0};
        gpsConvECEF_d2i(m, cm);
        EXPECT_EQ(cm[0], c.halfAway) << c.metres;
        EXPECT_EQ(cm[1], -c.halfAway) << c.metres;
        EXPECT_EQ(cm[2], 0);
    }
    const s32 cm[3] = {-150, 7, 2147483647};
    double m[3];
    gpsConvECEF_i2d(cm, m);
    EXPECT_DOUBLE_EQ(m[0], -1.5);
    EXPECT_DOUBLE_EQ(m[1], 0.07);
    // The largest 32-bit value must keep its two decimals, which needs double precision.
    EXPECT_DOUBLE_EQ(m[2], 21474836.47);
}

TEST(GeodeticToEcef, SolutionFieldsInMetres) {
    // Positions are stored in centimetres and velocities in centimetres per second, so both
    // getters divide by 100. The small negative values would show a lost sign.
    _t_QEL_GPS_SOL_Msg r;
    r.sol.ecefX = 450000012;
    r.sol.ecefY = -1;
    r.sol.ecefZ = 250;
    r.sol.ecefVX = -999;
    r.sol.ecefVY = 100;
    r.sol.ecefVZ = 0;
    double p[3], v[3];
    gpsGetECEFposFromSol(&r, p);
    gpsGetECEFvelFromSol(&r, v);
    EXPECT_DOUBLE_EQ(p[0], 4500000.12);
    EXPECT_DOUBLE_EQ(p[1], -0.01);
    EXPECT_DOUBLE_EQ(p[2], 2.5);
    EXPECT_DOUBLE_EQ(v[0], -9.99);
    EXPECT_DOUBLE_EQ(v[1], 1.0);
    EXPECT_DOUBLE_EQ(v[2], 0.0);
}

TEST(EcefEnu, RotationMatchesLocalAxes) {
    const double refs[][2] = {{0, 0}, {45, 9}, {-33.9, 151.2}, {89, -170}};
    for (const auto& r : refs) {
        double e[3], n[3], u[3];
        EnuAxes(r[0], r[1], e, n, u);
        const double* axes[3] = {e, n, u};
        for (int k = 0; k < 3; ++k) {
            double enu[3];
            // Feeding in the local axes themselves must give the unit vectors: the east axis
            // becomes (1, 0, 0), north (0, 1, 0) and up (0, 0, 1). Swapped rows or a wrong sign
            // would show at once.
            gpsConvECEFtoENU(axes[k], enu, r[0], r[1]);
            for (int j = 0; j < 3; ++j) EXPECT_NEAR(enu[j], j == k ? 1.0 : 0.0, 1e-12) << r[0] << "," << r[1];
        }
        // The inverse rotation brings a vector back; no origin is involved.
        const double v[3] = {1234.5, -987.25, 42.0};
        double enu[3], back[3];
        gpsConvECEFtoENU(v, enu, r[0], r[1]);
        gpsConvENUToECEF(enu, back, r[0], r[1]);
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(back[j], v[j], 1e-9);

        double pre[4], enu2[3], east, north;
        // The table holds sines and cosines of the reference, so a caller can convert many vectors
        // without repeating the trigonometry. It must be filled before either of the _precalc
        // conversions uses it.
        MetritudeECEFConversion_precalc(pre, r[0], r[1]);
        EXPECT_DOUBLE_EQ(pre[0], std::sin(r[1] * kDeg));
        EXPECT_DOUBLE_EQ(pre[3], std::cos(r[0] * kDeg));
        gpsConvECEFtoENU_precalc(pre, v, enu2);
        gpsConvECEFtoMetritude(v, &east, &north, r[0], r[1]);
        // Exact equality means the prepared and the direct path must do the same arithmetic in the
        // same order. Rearranging one of them can break this through rounding alone.
        for (int j = 0; j < 3; ++j) EXPECT_EQ(enu2[j], enu[j]);
        EXPECT_EQ(east, enu[0]);
        EXPECT_EQ(north, enu[1]);
        gpsConvECEFtoMetritude_precalc(pre, v, &east, &north);
        EXPECT_EQ(east, enu[0]);
        EXPECT_EQ(north, enu[1]);
    }
}

TEST(EcefEnu, AtTheEquatorAndPrimeMeridian) {
    // x points up, y east, z north.
    const double v[3] = {1.0, 2.0, 3.0};
    double enu[3];
    gpsConvECEFtoENU(v, enu, 0.0, 0.0);
    EXPECT_NEAR(enu[0], 2.0, 1e-15);
    EXPECT_NEAR(enu[1], 3.0, 1e-15);
    EXPECT_NEAR(enu[2], 1.0, 1e-15);
}

TEST(EcefEnu, LatLonOffsetSeenFromReference) {
    const double ref[2] = {45.0, 9.0};
    const double p[2] = {45.001, 9.0};
    double enu[3];
    gpsConvLLtoENU(p, ref, enu);
    // Meridian arc of 0.001 degree at 45 degrees: M * dphi.
    const double e2 = (kA * kA - kB * kB) / (kA * kA);
    // The radius of curvature is taken halfway between the two latitudes, at 45.0005 degrees. The
    // expected distance north is about 111.13 m.
    const double s = std::sin(45.0005 * kDeg);
    const double meridian = kA * (1 - e2) / std::pow(1 - e2 * s * s, 1.5);
    EXPECT_NEAR(enu[1], meridian * 0.001 * kDeg, 0.01);
    EXPECT_NEAR(enu[0], 0.0, 1e-6);
    // The drop over 111 m is only about a millimetre (distance squared over twice the radius), so
    // the sign is checked and not a value.
    EXPECT_LT(enu[2], 0.0);  // the ellipsoid drops away from the tangent plane

    const double q[2] = {45.0, 9.001};
    gpsConvLLtoENU(q, ref, enu);
    // East-west distance uses the other radius of curvature, with 0.5 as the squared sine of 45
    // degrees. Times the cosine of the latitude, 0.001 degree comes to about 78.85 m.
    const double normal = kA / std::sqrt(1 - e2 * 0.5);
    EXPECT_NEAR(enu[0], normal * std::cos(45.0 * kDeg) * 0.001 * kDeg, 0.01);
    EXPECT_NEAR(enu[1], 0.0, 0.01);

    _t_s_vec3_time_d in, out;
    in.v[0] = 1.0;
    in.v[1] = 2.0;
    in.v[2] = 3.0;
    in.time_ms = 4242;
    const double ll[2] = {0.0, 0.0};
    geoConvECEFtoENU(&in, ll, &out);
    EXPECT_NEAR(out.v[0], 2.0, 1e-15);
    EXPECT_NEAR(out.v[1], 3.0, 1e-15);
    EXPECT_NEAR(out.v[2], 1.0, 1e-15);
    // The time has to travel with the vector unchanged; the rotation concerns the three components
    // only.
    EXPECT_EQ(out.time_ms, 4242u);
}

TEST(MetricGrid, GainsAndOffsetFollowTheirFormulas) {
    // At 45 degrees the cosine of twice the latitude is zero, so only the constant term remains.
    // At the equator it is 1 and 559.822 is subtracted, at the pole -1 and it is added.
    EXPECT_NEAR(gpsLLtoMetritudeLatGain(45.0), 111132.954, 1e-9);
    EXPECT_NEAR(gpsLLtoMetritudeLatGain(0.0), 111132.954 - 559.822, 1e-9);
    // The offset follows the cosine of four times the latitude: -1 at 45 degrees and 1 at the
    // equator, times 1.175 m.
    EXPECT_NEAR(gpsMetritudeLatOffset(45.0), -1.175, 1e-12);
    EXPECT_NEAR(gpsMetritudeLatOffset(0.0), 1.175, 1e-12);
    EXPECT_NEAR(gpsLLtoMetritudeLonGain(60.0), 111132.954 * 0.5, 1e-9);
    EXPECT_NEAR(gpsMetritudetoLLLatGain(90.0), 1.0 / (111132.954 + 559.822), 1e-18);
}

TEST(MetricGrid, RoundTripAndReferencePoint) {
    double east, north, lat, lon;
    gpsConvLLtoMetritude(&east, &north, 45.0, 9.0, 45.0, 9.0);
    // The reference point itself does not map to zero north, because the offset is a fixed shift
    // in metres. Distances between two points of one grid are not affected, as it cancels out.
    EXPECT_NEAR(north, -1.175, 1e-12);
    EXPECT_EQ(east, 0.0);

    gpsConvLLtoMetritude(&east, &north, 45.1, 9.2, 45.0, 9.0);
    EXPECT_NEAR(north, 111132.954 * 0.1 - 1.175, 1e-6);
    EXPECT_NEAR(east, 111132.954 * std::cos(45.0 * kDeg) * 0.2, 1e-6);
    gpsConvMetritudetoLL(&lat, &lon, east, north, 45.0, 9.0);
    // A return within 1e-12 degree shows that the inverse removes the same offset the forward
    // direction added.
    EXPECT_NEAR(lat, 45.1, 1e-12);
    EXPECT_NEAR(lon, 9.2, 1e-12);

    double grid[7];
    MetritudeLLConversion_precalc(grid, 45.0, 9.0);
    EXPECT_EQ(grid[0], 45.0);
    EXPECT_EQ(grid[1], 9.0);
    // Entries 3 and 5 are reciprocals, as are 4 and 6: one of each pair serves the way to metres,
    // the other the way back. Both must change together.
    EXPECT_NEAR(grid[5] * grid[3], 1.0, 1e-15);
    EXPECT_NEAR(grid[6] * grid[4], 1.0, 1e-15);
    double e2, n2;
    gpsConvLLtoMetritude_precalc(grid, &e2, &n2, 45.1, 9.2);
    EXPECT_NEAR(e2, east, 1e-9);
    EXPECT_NEAR(n2, north, 1e-9);
    gpsConvMetritudetoLL_precalc(grid, &lat, &lon, e2, n2);
    EXPECT_NEAR(lat, 45.1, 1e-12);
    EXPECT_NEAR(lon, 9.2, 1e-12);

    MetritudeLLConversion_precalc(nullptr, 45.0, 9.0);  // left alone
}

TEST(LatLonText, HemisphereLettersAndDegreeSign) {
    struct Case {
        double lat, lon;
        const char* utf8;
        const char* ascii;
    };
    // The letter E stands in a literal of its own because it is a hexadecimal digit and would
    // otherwise be read as part of the escape before it. S, N and W need no such split. The last
    // case shows rounding to three decimals, where 179.9996 becomes 180.000.
    const Case cases[] = {
        {-45.5, 9.25,
         "45.500\xC2\xB0S, 9.250\xC2\xB0"
         "E",
         "45.500\xB0S, 9.250\xB0"
         "E"},
        {0.0, -0.5, "0.000\xC2\xB0N, 0.500\xC2\xB0W", "0.000\xB0N, 0.500\xB0W"},
        {89.9994, -179.9996, "89.999\xC2\xB0N, 180.000\xC2\xB0W", "89.999\xB0N, 180.000\xB0W"},
    };
    for (const auto& c : cases) {
        const double ll[2] = {c.lat, c.lon};
        char buf[64];
        int n = gpsConvLLtoStringUTF8(ll, buf, sizeof buf);
        EXPECT_STREQ(buf, c.utf8);
        // The result counts bytes, not characters, so the UTF-8 form is two longer than the other
        // for its two degree signs.
        EXPECT_EQ(n, static_cast<int>(std::strlen(c.utf8)));
        n = gpsConvLLtoStringASCII(ll, buf, sizeof buf);
        EXPECT_STREQ(buf, c.ascii);
        EXPECT_EQ(n, static_cast<int>(std::strlen(c.ascii)));
    }
}

TEST(LatLonText, NeverWritesPastTheBuffer) {
    const double ll[2] = {-45.5, 9.25};
    char buf[16];
    std::memset(buf, 'x', sizeof buf);
    const int n = gpsConvLLtoStringUTF8(ll, buf, 8);
    EXPECT_EQ(n, 19);  // the full text's length is still reported
    // Eight bytes hold seven characters and the terminator, so the cut falls in the middle of the
    // two-byte degree sign. A caller with a short buffer can thus receive invalid UTF-8.
    EXPECT_EQ(std::string(buf), std::string("45.500\xC2"));
    for (int i = 8; i < 16; ++i) EXPECT_EQ(buf[i], 'x');

    // The widest text within the coordinate ranges fits 22 bytes.
    const double wide[2] = {-89.9994, -179.9994};
    char out[22];
    // The 21 bytes are 9 for the latitude with its sign and letter, 2 for the separator and 10 for
    // the longitude; the terminator makes 22.
    EXPECT_EQ(gpsConvLLtoStringUTF8(wide, out, sizeof out), 21);
    // A null buffer of size 0 only asks for the length, as with snprintf.
    EXPECT_EQ(gpsConvLLtoStringUTF8(wide, nullptr, 0), 21);
}
