/*
 * Feeds hand-built GPS solutions into a trace and checks what it derives from them: resampled
 * dynamic channels, geometric centre and barycentre, accuracy, curve radius, calendar date and
 * sample-and-hold records. SolAt turns a local east/north/up state into a stored solution, and
 * Circle builds from it a trajectory whose speed, yaw rate and radius are known in closed form, so
 * expected values come from formulas and not from earlier output. Times are milliseconds in the
 * solutions and microseconds on the resampling grid. Output vectors carry state between calls, so
 * several tests reuse or prefill them on purpose.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <ctime>
#include <string>
#include <vector>

#include "GPSSamples.h"
#include "gps_test_util.h"

using namespace gpstest;

#if defined(__SANITIZE_ADDRESS__)
// Read by the test with the impossible allocation, which skips itself when this is defined.
#define GPS_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The feature test sits in its own nested #if because a preprocessor without __has_feature could
// not parse it inside a combined condition.
#define GPS_TEST_ASAN 1
#endif
#endif

namespace {

const double kR2D = 57.29577951308232;
// Metres per second squared in one g, used to bring expected accelerations to the unit of the
// acceleration channels.
const double kG = 9.806;

// A solution at a point given in east/north/up metres around a reference,
// moving with an east/north/up velocity.
_t_QEL_GPS_SOL_Msg SolAt(u32 ms, double lat0, double lon0, double h0, const double enu[3],
                         const double venu[3]) {
    // The local axes are taken at the reference and not at the displaced point, so p and v are
    // plain linear combinations of e, n and u. Over 100 m the tilt between the two frames is tiny,
    // which is why the slope and altitude checks can use tight tolerances.
    double o[3], e[3], n[3], u[3];
    RefLLHtoECEF(lat0, lon0, h0, o);
    EnuAxes(lat0, lon0, e, n, u);
    _t_QEL_GPS_SOL_Msg r = Sol(ms);
    double p[3], v[3];
    for (int k = 0; k < 3; ++k) {
        p[k] = o[k] + e[k] * enu[0] + n[k] * enu[1] + u[k] * enu[2];
        v[k] = e[k] * venu[0] + n[k] * venu[1] + u[k] * venu[2];
    }
    // Positions are stored as whole centimetres and velocities as whole centimetres per second, so
    // each component is rounded. Tolerances such as 0.01 m/s in the tests leave room for that.
    r.sol.ecefX = Cm(p[0]);
    r.sol.ecefY = Cm(p[1]);
    r.sol.ecefZ = Cm(p[2]);
    r.sol.ecefVX = Cm(v[0]);
    r.sol.ecefVY = Cm(v[1]);
    r.sol.ecefVZ = Cm(v[2]);
    return r;
}

// Clockwise circle of radius 100 m at 20 m/s around (45, 9), 200 m up,
// one solution every 500 ms from 1000 ms, and a solution without fix (at the
// Earth's centre, standing still) between solutions 10 and 11.
struct Circle {
    static constexpr double lat0 = 45.0, lon0 = 9.0, h0 = 200.0, R = 100.0, v = 20.0;
    // 20 / 100 = 0.2 rad/s, so one 0.5 s step turns the course by 0.1 rad.
    static constexpr double w = v / R;  // rad/s
    // 21 points cover 20 steps, that is 2.0 rad and not a full turn, with times from 1000 to 11000
    // ms.
    static constexpr int n = 21;
    static constexpr u32 t0 = 1000, dt = 500, tBad = 6250;

    // Angle travelled since point 0, measured clockwise from north, in radians.
    static double Theta(int i) { return w * dt * 0.001 * i; }
    static u32 Ms(int i) { return t0 + dt * i; }
    // Cycles through 6, 7, 8, 9, so neighbouring solutions differ and a value held from the wrong
    // one is noticed. The solution without fix uses 2, which this cycle does not produce.
    static u8 Nsv(int i) { return static_cast<u8>(6 + i % 4); }

    static void Fill(CGPSSamples& trace) {
        for (int i = 0; i < n; ++i) {
            const double th = Theta(i);
            // At angle 0 the point is due north of the centre and moves due east, so the heading
            // is 90 degrees plus the angle travelled.
            const double p[3] = {R * std::sin(th), R * std::cos(th), 0.0};
            const double vel[3] = {v * std::cos(th), -v * std::sin(th), 0.0};
            _t_QEL_GPS_SOL_Msg r = SolAt(Ms(i), lat0, lon0, h0, p, vel);
            r.sol.numSV = Nsv(i);
            // Grows by 10 cm per solution, so the position accuracy channel identifies the
            // solution it came from: 1.5 m at point 0, 3.5 m at point 20.
            r.sol.pAcc = 150 + 10 * i;
            r.sol.sAcc = 30;
            trace.AddSampleQelByHandle(r);
            // True for i = 10 alone, as 6000 < 6250 < 6500. Adding the bad solution here keeps the
            // trace in time order.
            if (Ms(i) < tBad && tBad < Ms(i + 1)) {
                _t_QEL_GPS_SOL_Msg bad = Sol(tBad, 0);
                bad.sol.numSV = 2;
                bad.sol.pAcc = 999999;
                trace.AddSampleQelByHandle(bad);
            }
        }
    }

    // Geodetic position of point i by the local radii of curvature.
    static void LatLon(int i, double* lat, double* lon) {
        // First-order expansion around the centre: north metres are divided by the meridian radius
        // m, and east metres by the prime vertical radius nn times cos(lat0). Both radii include
        // h0. It does not use the ECEF conversion, so it is an independent check of it.
        const double e2 = (kA * kA - kB * kB) / (kA * kA);
        const double s = std::sin(lat0 * kDeg);
        const double m = kA * (1 - e2) / std::pow(1 - e2 * s * s, 1.5) + h0;
        const double nn = kA / std::sqrt(1 - e2 * s * s) + h0;
        *lat = lat0 + R * std::cos(Theta(i)) / m * kR2D;
        *lon = lon0 + R * std::sin(Theta(i)) / (nn * std::cos(lat0 * kDeg)) * kR2D;
    }
};

// Index of a time on the grid that starts at 0 with a 10 ms period: 1000000 us gives 100. It does
// not fit a grid that starts at the first solution.
size_t At(u64 us) {
    return static_cast<size_t>(us / 10000);
}

double Wrap180(double deg) {
    while (deg > 180.0) deg -= 360.0;
    while (deg <= -180.0) deg += 360.0;
    return deg;
}

}  // namespace

TEST(GpsDerived, ChannelDescriptions) {
    CGPSSamples trace(nullptr);
    Circle::Fill(trace);
    std::vector<SValoriGpsChanFloat> f;
    std::vector<SValoriGpsChanDouble> d;
    std::vector<u64> t;
    ASSERT_TRUE(trace.GetValoriDinamicaEvery(10000, 0, 1, f, d, t));
    // Thirteen float channels exist but eleven are described; the last two stay without name and
    // values, as checked below.
    ASSERT_EQ(f.size(), 13u);
    ASSERT_EQ(d.size(), 2u);
    struct Row {
        const char* name;
        const char* unit;
        float lo, hi;
        u32 fid, flags;
    };
    // The row order is the channel order: the index is cast to the channel id, so moving a row
    // breaks both the name and the id checks.
    const Row rows[11] = {
        {"GPS Speed", "m/s", 0, 320, 688144, 0},       {"GPS Nsat", "#", 0, 16, 693259, 512},
        {"GPS LatAcc", "g", -2.5, 2.5, 692611, 0},     {"GPS LonAcc", "g", -2.5, 2.5, 692483, 0},
        {"GPS Slope", "deg", -20, 20, 693380, 0},      {"GPS Heading", "deg", -180, 180, 689796, 0},
        {"GPS Gyro", "deg/s", -90, 90, 688133, 0},     {"GPS Altitude", "m", 0, 500, 688391, 0},
        {"GPS PosAccuracy", "#", 0, 20, 694668, 0},    {"GPS SpdAccuracy", "#", 0, 10, 694676, 0},
        {"GPS Radius", "m", -10000, 10000, 688136, 0},
    };
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(f[i].nome, rows[i].name);
        EXPECT_EQ(f[i].udm, rows[i].unit) << rows[i].name;
        EXPECT_EQ(f[i].range_min, rows[i].lo) << rows[i].name;
        EXPECT_EQ(f[i].range_max, rows[i].hi) << rows[i].name;
        EXPECT_EQ(f[i].funzione, rows[i].fid) << rows[i].name;
        EXPECT_EQ(f[i].flags, rows[i].flags) << rows[i].name;
        EXPECT_EQ(f[i].valori.size(), t.size()) << rows[i].name;
        // The name and id lookups must be inverses of each other for the described channels.
        EXPECT_EQ(SValoriGpsChanFloat::GetExpectedDynChanName(static_cast<GPSDynamicChannelsIDFloat_t>(i)),
                  rows[i].name);
        EXPECT_EQ(static_cast<int>(SValoriGpsChanFloat::GetDynamicChannelId(rows[i].name)), i);
    }
    for (int i = 11; i < 13; ++i) {
        EXPECT_EQ(f[i].nome, "");
        EXPECT_TRUE(f[i].valori.empty());
    }
    EXPECT_EQ(d[0].nome, "GPS Latitude");
    EXPECT_EQ(d[0].udm, "deg");
    EXPECT_EQ(d[0].funzione, 690695u);
    EXPECT_EQ(d[0].range_min, -90.0);
    EXPECT_EQ(d[1].nome, "GPS Longitude");
    EXPECT_EQ(d[1].funzione, 690823u);
    EXPECT_EQ(d[1].range_max, 180.0);
    EXPECT_EQ(d[1].valori.size(), t.size());
}

TEST(GpsDerived, ChannelNameMaps) {
    // 11 is the first id past the named channels and -1 lies below them; both must give an empty
    // name instead of reading outside a table.
    EXPECT_EQ(SValoriGpsChanFloat::GetExpectedDynChanName(static_cast<GPSDynamicChannelsIDFloat_t>(11)), "");
    EXPECT_EQ(SValoriGpsChanFloat::GetExpectedDynChanName(static_cast<GPSDynamicChannelsIDFloat_t>(-1)), "");
    struct Case {
        const char* name;
        int id;
    };
    // The two acceleration names match as prefixes, so "GPS LatAccel" still gives 2, while "GPS
    // LatAc" is too short. "GPS Speed " with a trailing blank fails, so that name needs a full
    // match. 13 means not found.
    const Case cases[] = {{"GPS LatAccel", 2}, {"GPS LonAcc2", 3}, {"GPS LatAc", 13}, {"GPS Speed ", 13},
                          {"gps speed", 13},   {"", 13},           {"GPS Nsat", 1}};
    for (const auto& c : cases) EXPECT_EQ(SValoriGpsChanFloat::GetDynamicChannelId(c.name), c.id) << c.name;
    EXPECT_EQ(SValoriGpsChanDouble::GetDynamicChannelId("GPS Latitude"), 0);
    EXPECT_EQ(SValoriGpsChanDouble::GetDynamicChannelId("GPS Longitude"), 1);
    // For the double channels 2, the number of channels, means not found.
    EXPECT_EQ(SValoriGpsChanDouble::GetDynamicChannelId("GPS Lat"), 2);
    EXPECT_EQ(SValoriGpsChanDouble::GetExpectedDynChanName(GPS_DYN_LONGITUDE), "GPS Longitude");
    EXPECT_EQ(SValoriGpsChanDouble::GetExpectedDynChanName(static_cast<GPSDynamicChannelsIDDouble_t>(2)), "");

    const SValoriGpsChanFloat c;
    // The extremes start inverted, so the first value appended replaces both of them.
    EXPECT_EQ(c.minimo, FLT_MAX);
    EXPECT_EQ(c.massimo, -FLT_MAX);
    EXPECT_EQ(c.range_min, 0.0f);
    EXPECT_EQ(c.funzione, 0u);
    const SValoriGpsChanDouble cd;
    EXPECT_EQ(cd.minimo, DBL_MAX);
    EXPECT_EQ(cd.massimo, -DBL_MAX);
}

TEST(GpsDerived, ConstantSpeedCircleWithABadFix) {
    CGPSSamples trace(nullptr);
    Circle::Fill(trace);
    std::vector<SValoriGpsChanFloat> f;
    std::vector<SValoriGpsChanDouble> d;
    std::vector<u64> t;
    ASSERT_TRUE(trace.GetValoriDinamicaEvery(10000, 0, 1, f, d, t));
    // The bad solution is stored in the trace but not counted here.
    EXPECT_EQ(trace.GetNumGood(), static_cast<u32>(Circle::n));

    // Grid from 0 every 10 ms up to the last solution.
    const u64 last = Circle::Ms(Circle::n - 1) * 1000ull;
    // The last solution is at 11000 ms, so the grid has 11000000 / 10000 + 1 = 1101 times.
    ASSERT_EQ(t.size(), At(last) + 1);
    for (size_t i = 0; i < t.size(); ++i) ASSERT_EQ(t[i], i * 10000u);

    const double step = Circle::w * Circle::dt * 0.001;  // rad per solution
    // 0.1 rad in 0.5 s is 0.2 rad/s, about 11.46 deg/s.
    const double yaw = step / (Circle::dt * 0.001) * kR2D;
    // The next velocity is resolved along and across the present heading. Across it gains 20 *
    // sin(0.1) = 1.997 m/s in 0.5 s, about 0.407 g.
    const double lat = Circle::v * std::sin(step) / (Circle::dt * 0.001) / kG;
    // Along the heading 20 * (1 - cos(0.1)) = 0.1 m/s is lost in 0.5 s, about 0.020 g. The speed
    // itself is constant, and the sign shows that a loss along the heading counts as positive.
    const double lon = Circle::v * (1 - std::cos(step)) / (Circle::dt * 0.001) / kG;

    for (int i = 0; i < Circle::n; ++i) {
        const size_t k = At(Circle::Ms(i) * 1000ull);
        SCOPED_TRACE("solution " + std::to_string(i));
        EXPECT_NEAR(f[GPS_DYN_SPEED].valori[k], Circle::v, 0.01);
        EXPECT_NEAR(f[GPS_DYN_HEADING].valori[k], Wrap180(90.0 + Circle::Theta(i) * kR2D), 0.05);
        EXPECT_NEAR(f[GPS_DYN_SLOPE].valori[k], 0.0, 0.05);
        EXPECT_NEAR(f[GPS_DYN_ALTITUDE].valori[k], Circle::h0, 0.02);
        EXPECT_NEAR(f[GPS_DYN_POSACCURACY].valori[k], (150 + 10 * i) * 0.01, 1e-5);
        EXPECT_NEAR(f[GPS_DYN_SPDACCURACY].valori[k], 0.3, 1e-6);
        // At a solution's own time the satellites are those of the one before.
        EXPECT_EQ(f[GPS_DYN_NSAT].valori[k], Circle::Nsv(i == 0 ? 0 : i - 1));
        double la, lo;
        Circle::LatLon(i, &la, &lo);
        EXPECT_NEAR(d[GPS_DYN_LATITUDE].valori[k], la, 2e-7);
        EXPECT_NEAR(d[GPS_DYN_LONGITUDE].valori[k], lo, 2e-7);
        if (i + 1 < Circle::n) {
            // Each solution carries the step to the next one.
            EXPECT_NEAR(f[GPS_DYN_GYRO].valori[k], yaw, 0.05);
            EXPECT_NEAR(f[GPS_DYN_LATACC].valori[k], lat, 0.005);
            EXPECT_NEAR(f[GPS_DYN_LONACC].valori[k], lon, 0.005);
            EXPECT_NEAR(f[GPS_DYN_RADIUS].valori[k], Circle::R, 0.5);
        } else {
            // The last solution has no next one to step to: the yaw rate is zero, and the radius
            // takes the value that stands for a straight line.
            EXPECT_NEAR(f[GPS_DYN_GYRO].valori[k], 0.0f, 1e-6);
            EXPECT_EQ(f[GPS_DYN_RADIUS].valori[k], 100000.0f);
        }
        if (i + 1 < Circle::n) {
            // Half a period after solution i its own satellite count is in force. For i = 10 this
            // is 6250 ms, the very time of the bad solution, and the count is still that of
            // solution 10.
            const size_t mid = At((Circle::Ms(i) + Circle::dt / 2) * 1000ull);
            EXPECT_EQ(f[GPS_DYN_NSAT].valori[mid], Circle::Nsv(i));
        }
    }

    // Before the first solution: the first solution's values.
    for (size_t k = 0; k < At(Circle::t0 * 1000ull); ++k) {
        EXPECT_EQ(f[GPS_DYN_SPEED].valori[k], f[GPS_DYN_SPEED].valori[At(Circle::t0 * 1000ull)]);
        EXPECT_EQ(f[GPS_DYN_NSAT].valori[k], Circle::Nsv(0));
    }

    // The solution without fix is ignored: at its time the values come from
    // the good neighbours.
    const size_t kb = At(Circle::tBad * 1000ull);
    EXPECT_NEAR(f[GPS_DYN_SPEED].valori[kb], Circle::v, 0.01);
    EXPECT_NEAR(f[GPS_DYN_ALTITUDE].valori[kb], Circle::h0, 0.1);
    EXPECT_NE(f[GPS_DYN_NSAT].valori[kb], 2.0f);

    // Headings are interpolated as plain numbers across +180/-180.
    const size_t k15 = At(Circle::Ms(15) * 1000ull), k16 = At(Circle::Ms(16) * 1000ull);
    ASSERT_GT(f[GPS_DYN_HEADING].valori[k15], 170.0f);
    ASSERT_LT(f[GPS_DYN_HEADING].valori[k16], -170.0f);
    const size_t kmid = (k15 + k16) / 2;
    EXPECT_NEAR(f[GPS_DYN_HEADING].valori[kmid],
                (f[GPS_DYN_HEADING].valori[k15] + f[GPS_DYN_HEADING].valori[k16]) / 2.0, 0.01);

    // Running extremes over what was appended.
    EXPECT_NEAR(f[GPS_DYN_SPEED].minimo, Circle::v, 0.01);
    EXPECT_NEAR(f[GPS_DYN_SPEED].massimo, Circle::v, 0.01);
    EXPECT_EQ(f[GPS_DYN_RADIUS].massimo, 100000.0f);
    EXPECT_NEAR(f[GPS_DYN_RADIUS].minimo, Circle::R, 0.5);

    // The centres leave out the solution at the Earth's centre.
    const SRefPosRototraslazione g = trace.GetGeometricCenter();
    // The arc is not a full circle, so its centre is not exactly the circle's. Every good point
    // lies within 100 m of it, about 0.0009 degrees of latitude, which the tolerance covers.
    EXPECT_NEAR(g.lat, Circle::lat0, 0.001);
    EXPECT_NEAR(g.lon, Circle::lon0, 0.001);
    EXPECT_NEAR(g.h, Circle::h0, 1.0);
    const SRefPosRototraslazione b = trace.GetRefPos();
    EXPECT_NEAR(b.lat, Circle::lat0, 0.001);
    EXPECT_NEAR(b.h, Circle::h0, 1.0);
    // With no centre set by the caller, the roto-translation centre equals the geometric one.
    const SRefPosRototraslazione rt = trace.GetRotoTxCenter();
    EXPECT_EQ(rt.x, g.x);
    EXPECT_EQ(rt.lat, g.lat);
}

TEST(GpsDerived, AccuracyIsTheMeanPaccOfGoodSolutions) {
    CGPSSamples trace(nullptr);
    // An empty trace gives zero, not a division by zero.
    EXPECT_EQ(trace.GetAccuracy(), 0.0);
    _t_QEL_GPS_SOL_Msg a = Sol(1000), bad = Sol(1100, 1), b = Sol(1200);
    a.sol.pAcc = 100;
    b.sol.pAcc = 300;
    bad.sol.pAcc = 5000;
    trace.AddSampleQelByHandle(a);
    trace.AddSampleQelByHandle(bad);
    trace.AddSampleQelByHandle(b);
    // (100 + 300) / 2 in the stored unit, not scaled to metres. Counting the bad solution would
    // give 1800.
    EXPECT_EQ(trace.GetAccuracy(), 200.0);
}

TEST(GpsDerived, GeometricCentreAndBarycentre) {
    CGPSSamples trace(nullptr);
    double xyz[3];
    RefLLHtoECEF(45.0, 9.0, 0.0, xyz);
    // Chosen so that the middle of the box and the mean agree: (100000000 + 100000200) / 2 and
    // 300000300 / 3 are both 100000100 cm, or 1000001 m. The order is mixed so that neither the
    // first nor the last value is the minimum.
    const s32 xs[] = {100000100, 100000000, 100000200};
    for (int i = 0; i < 3; ++i) {
        _t_QEL_GPS_SOL_Msg r = Sol(1000 + i);
        r.sol.ecefX = xs[i];
        r.sol.ecefY = Cm(xyz[1]);
        r.sol.ecefZ = Cm(xyz[2]);
        trace.AddSampleQelByHandle(r);
    }
    _t_QEL_GPS_SOL_Msg bad = Sol(2000, 0);
    // Just 5 cm from the Earth's centre along x: if it were counted, it would drag the box and the
    // mean far away.
    bad.sol.ecefX = 5;
    trace.AddSampleQelByHandle(bad);
    EXPECT_EQ(trace.GetRefPos().x, 0.0);  // not computed yet
    const SRefPosRototraslazione g = trace.GetGeometricCenter();
    EXPECT_DOUBLE_EQ(g.x, 1000001.0);
    EXPECT_DOUBLE_EQ(g.y, Cm(xyz[1]) * 0.01);
    double lat, lon, h;
    gpsConvECEFtoLLH_i2(&lat, &lon, &h, g.x, g.y, g.z);
    // Exact equality holds because the centre's geodetic fields must come from this same
    // conversion of its x, y and z.
    EXPECT_EQ(g.lat, lat);
    EXPECT_EQ(g.lon, lon);
    EXPECT_EQ(g.h, h);

    trace.CalcolaBaricentroLLA();
    EXPECT_EQ(trace.GetNumGood(), 3u);
    EXPECT_DOUBLE_EQ(trace.GetRefPos().x, 1000001.0);

    // No good solution: each axis of the box becomes -0.005 m.
    std::vector<_t_QEL_GPS_SOL_Msg> none(1, bad);
    SRefPosRototraslazione c;
    IVqGpsTrace::ComputeGeometricCenter(none, c);
    // This equals the middle of limits left at the ends of the s32 range: (2147483647 -
    // 2147483648) / 2 = -0.5 cm. The half survives, so the division is not an integer one.
    EXPECT_EQ(c.x, -0.005);
    EXPECT_EQ(c.y, -0.005);
    EXPECT_EQ(c.z, -0.005);
}

TEST(GpsDerived, CoordinateSumsNearTheLimitDoNotOverflow) {
    std::vector<_t_QEL_GPS_SOL_Msg> recs;
    // Their sum, 4294966600, does not fit in an s32, while half of it, 2147483300 cm, is the
    // expected 21474833 m.
    const s32 values[] = {2147483000, 2147483600};
    for (s32 v : values) {
        _t_QEL_GPS_SOL_Msg r = Sol(1000);
        r.sol.ecefX = v;
        // The extra -1 makes the negative axis differ from a mirrored x: the middle is -2147483301
        // cm.
        r.sol.ecefY = -v - 1;
        r.sol.ecefZ = v;
        recs.push_back(r);
    }
    SRefPosRototraslazione c;
    IVqGpsTrace::ComputeGeometricCenter(recs, c);
    EXPECT_DOUBLE_EQ(c.x, 21474833.0);
    EXPECT_DOUBLE_EQ(c.y, -21474833.01);

    CGPSSamples trace(nullptr);
    for (size_t i = 0; i < recs.size(); ++i) {
        recs[i].mclk = 1000 + static_cast<u32>(i);
        trace.AddSampleQelByHandle(recs[i]);
    }
    trace.CalcolaBaricentroLLA();
    EXPECT_DOUBLE_EQ(trace.GetRefPos().x, 21474833.0);
    EXPECT_DOUBLE_EQ(trace.GetRefPos().z, 21474833.0);
}

TEST(GpsDerived, OutputVectorsOfTheWrongSizeAreLeftAlone) {
    CGPSSamples trace(nullptr);
    Circle::Fill(trace);
    // The float vector is accepted when empty or when it already has 13 channels, so 5 must be
    // refused. The 7 in t is a marker that shows whether the times were touched.
    std::vector<SValoriGpsChanFloat> f(5);
    std::vector<SValoriGpsChanDouble> d;
    std::vector<u64> t(1, 7);
    trace.GetValoriDinamicaEvery(10000, 0, 1, f, d, t);
    EXPECT_EQ(f.size(), 5u);
    EXPECT_TRUE(f[0].nome.empty());
    EXPECT_TRUE(d.empty());
    EXPECT_EQ(t, std::vector<u64>(1, 7));

    // An empty float vector is shaped before the double vector is found wrong.
    f.clear();
    d.resize(3);
    trace.GetValoriDinamicaEvery(10000, 0, 1, f, d, t);
    EXPECT_EQ(f.size(), 13u);
    EXPECT_TRUE(f[0].valori.empty());
    EXPECT_EQ(d.size(), 3u);
    EXPECT_EQ(t, std::vector<u64>(1, 7));
}

TEST(GpsDerived, TraceWithoutGoodSolutions) {
    CGPSSamples trace(nullptr);
    trace.AddSampleQelByHandle(Sol(1000, 1));
    // Neither 1 nor 255 counts as a good fix, so a check for a nonzero value or a minimum would
    // not be enough.
    trace.AddSampleQelByHandle(Sol(1100, 255));
    std::vector<SValoriGpsChanFloat> f;
    std::vector<SValoriGpsChanDouble> d;
    std::vector<u64> t(2, 9);
    trace.GetValoriDinamicaEvery(10000, 0, 1, f, d, t);
    ASSERT_EQ(f.size(), 13u);
    ASSERT_EQ(d.size(), 2u);
    for (const auto& c : f) {
        // The vectors get their sizes, but the channels are neither described nor filled.
        EXPECT_TRUE(c.nome.empty());
        EXPECT_TRUE(c.valori.empty());
    }
    EXPECT_EQ(t, std::vector<u64>(2, 9));
    tm date = {};
    // A marker: when no date can be given, the caller's structure must stay as it was.
    date.tm_year = 77;
    EXPECT_FALSE(trace.GetDataOra(date));
    EXPECT_EQ(date.tm_year, 77);
}

TEST(GpsDerived, GridStartEndAndPadding) {
    struct Case {
        std::vector<u32> ms;
        u64 from, to;
        size_t size;
        u64 first, last;
    };
    const Case cases[] = {
        // From 0: the grid starts at 0 whatever the first solution's time.
        {{2500, 3000}, 0, 1, 301, 0, 3000000},
        // From = to = 0: first and last derived times; 1025 ms is 1024999 us.
        {{1000, 3000}, 0, 0, 201, 1000000, 3000000},
        {{1025, 2000}, 0, 0, 98, 1024999, 1994999},
        // Padded up to (to - from) / period values, at time `to`.
        {{1000, 3000}, 0, 10000000, 1000, 0, 10000000},
    };
    for (const auto& c : cases) {
        CGPSSamples trace(nullptr);
        const double p[3] = {0, 0, 0};
        for (size_t i = 0; i < c.ms.size(); ++i) {
            // The speed rises from 5 to 6 m/s between the two solutions, so interpolated values
            // can be told from held ones.
            const double v[3] = {0, 5.0 + i, 0};
            trace.AddSampleQelByHandle(SolAt(c.ms[i], 45, 9, 0, p, v));
        }
        std::vector<SValoriGpsChanFloat> f;
        std::vector<SValoriGpsChanDouble> d;
        std::vector<u64> t;
        ASSERT_TRUE(trace.GetValoriDinamicaEvery(10000, c.from, c.to, f, d, t));
        SCOPED_TRACE(c.ms[0]);
        ASSERT_EQ(t.size(), c.size);
        EXPECT_EQ(t.front(), c.first);
        EXPECT_EQ(t.back(), c.last);
        for (int i = 0; i <= GPS_DYN_RADIUS; ++i) EXPECT_EQ(f[i].valori.size(), c.size);
        EXPECT_EQ(d[0].valori.size(), c.size);
        EXPECT_TRUE(f[11].valori.empty());
        EXPECT_TRUE(f[12].valori.empty());
        if (c.from == 0 && c.to == 1) {
            // 250 grid times before the first solution carry its values.
            for (size_t k = 0; k < 250; ++k) ASSERT_NEAR(f[GPS_DYN_SPEED].valori[k], 5.0, 0.01);
            // Index 250 is the first solution's own time; one period later the speed is 5 + 10 /
            // 500 = 5.02 m/s.
            EXPECT_GT(f[GPS_DYN_SPEED].valori[251], f[GPS_DYN_SPEED].valori[250]);
        }
        if (c.to == 10000000) {
            EXPECT_EQ(t[200], 2000000u);
            EXPECT_EQ(t[300], 3000000u);
            EXPECT_EQ(t[301], 10000000u);
            EXPECT_EQ(f[GPS_DYN_SPEED].valori.back(), f[GPS_DYN_SPEED].valori[300]);
            EXPECT_EQ(d[1].valori.back(), d[1].valori[300]);
        }
    }
}

TEST(GpsDerived, SecondCallReplacesValuesAndKeepsExtremes) {
    const double p[3] = {0, 0, 0};
    CGPSSamples slow(nullptr), fast(nullptr);
    for (u32 i = 0; i < 3; ++i) {
        // Due east and due north, so that the heading extremes of the two traces differ as well:
        // 90 and 0 degrees.
        const double v1[3] = {10, 0, 0}, v2[3] = {0, 30, 0};
        slow.AddSampleQelByHandle(SolAt(1000 + 100 * i, 45, 9, 0, p, v1));
        fast.AddSampleQelByHandle(SolAt(1000 + 100 * i, 45, 9, 0, p, v2));
    }
    std::vector<SValoriGpsChanFloat> f;
    std::vector<SValoriGpsChanDouble> d;
    std::vector<u64> t;
    slow.GetValoriDinamicaEvery(10000, 0, 1, f, d, t);
    // Copied because the next call on the same vectors replaces the values.
    const std::vector<double> slowLat = d[0].valori;
    fast.GetValoriDinamicaEvery(10000, 0, 0, f, d, t);
    // Limits 0 and 0 start the grid at the first solution: 1.0 to 1.2 s gives 21 values. The first
    // call started at 0 and gave 121.
    ASSERT_EQ(t.size(), 21u);
    EXPECT_EQ(t.front(), 1000000u);
    ASSERT_EQ(f[GPS_DYN_SPEED].valori.size(), 21u);
    EXPECT_NEAR(f[GPS_DYN_SPEED].valori[0], 30.0, 0.01);
    EXPECT_EQ(d[0].valori.size(), 21u);
    // The minimum 10 comes from the slow trace, whose values are gone by now. A caller that wants
    // fresh extremes must pass fresh channels.
    EXPECT_NEAR(f[GPS_DYN_SPEED].minimo, 10.0, 0.01);
    EXPECT_NEAR(f[GPS_DYN_SPEED].massimo, 30.0, 0.01);
    EXPECT_NEAR(f[GPS_DYN_HEADING].minimo, 0.0, 0.1);
    EXPECT_NEAR(f[GPS_DYN_HEADING].massimo, 90.0, 0.1);
    EXPECT_EQ(slowLat.size(), 121u);
}

TEST(GpsDerived, RotoTranslationCentreSetBeforeTheFirstDerivationIsTheEnuReference) {
    const double p[3] = {0, 0, 0}, v[3] = {10, 0, 0};  // due east at (45, 9)
    CGPSSamples trace(nullptr);
    for (u32 i = 0; i < 3; ++i) trace.AddSampleQelByHandle(SolAt(1000 + 100 * i, 45, 9, 0, p, v));
    SRefPosRototraslazione ref;
    ref.lat = 30.0;
    ref.lon = 40.0;
    // Must come before the first derivation, because the derived data are computed once and kept.
    trace.SetRotoTxCenter(ref);
    std::vector<SValoriGpsChanFloat> f;
    std::vector<SValoriGpsChanDouble> d;
    std::vector<u64> t;
    trace.GetValoriDinamicaEvery(10000, 0, 0, f, d, t);

    // The velocity seen in the axes of (30, 40).
    const _t_QEL_GPS_SOL_Msg& r = trace.GetCampioni()[0];
    // Read back from the stored record, so the expected angles include the same rounding to whole
    // cm/s.
    const double vel[3] = {r.sol.ecefVX * 0.01, r.sol.ecefVY * 0.01, r.sol.ecefVZ * 0.01};
    double e[3], n[3], u[3];
    EnuAxes(30.0, 40.0, e, n, u);
    const double ve = vel[0] * e[0] + vel[1] * e[1] + vel[2] * e[2];
    const double vn = vel[0] * n[0] + vel[1] * n[1] + vel[2] * n[2];
    const double vu = vel[0] * u[0] + vel[1] * u[1] + vel[2] * u[2];
    EXPECT_NEAR(f[GPS_DYN_HEADING].valori[0], std::atan2(ve, vn) * kR2D, 0.01);
    EXPECT_NEAR(f[GPS_DYN_SLOPE].valori[0], std::atan2(vu, std::hypot(ve, vn)) * kR2D, 0.01);
    // In these axes the heading is about 106.7 and the slope about 26.5 degrees. This check makes
    // sure the test could not pass with the trace's own centre, where the heading is 90.
    EXPECT_GT(std::fabs(f[GPS_DYN_HEADING].valori[0] - 90.0f), 5.0f);

    // A later centre does not renew the derived data.
    SRefPosRototraslazione other;
    other.lat = 45.0;
    other.lon = 9.0;
    trace.SetRotoTxCenter(other);
    const float before = f[GPS_DYN_HEADING].valori[0];
    trace.GetValoriDinamicaEvery(10000, 0, 0, f, d, t);
    // Axes at (45, 9) would bring the heading back to 90 degrees, so an unchanged value shows that
    // the first derivation was reused.
    EXPECT_EQ(f[GPS_DYN_HEADING].valori[0], before);
}

TEST(GpsDerived, RadiusFromSpeedAndYawRate) {
    const float k = 0.017453292519944444f;  // deg/s to rad/s
    struct Case {
        float v, w, r, tol;
    };
    // The radius is v / |w * k|: 20 / (10 * 0.01745) = 114.59 m, whatever the direction of the
    // turn. It is held between 1 and 100000: 0.5 / 1.571 = 0.32 becomes 1, and no yaw rate gives
    // 100000. Zero speed gives 0, below that lower limit.
    const Case cases[] = {
        {20, 10, 114.59156f, 0.001f},
        {20, -10, 114.59156f, 0.001f},
        {20, 0, 100000, 0},
        {0, 5, 0, 0},
        {0.1f, 90, 1, 0},
        {0.5f, 90, 1, 0},
        {1000, 0.0001f, 100000, 0},
        {3, 90, 1.9098593f, 1e-5f},
    };
    for (const auto& c : cases) EXPECT_NEAR(CGPSSamples::RaggioCurva(c.v, c.w, k), c.r, c.tol);
}

TEST(GpsDerived, DateOfTheFirstGoodSolution) {
    CGPSSamples trace(nullptr);
    trace.AddSampleQelByHandle(Sol(900, 1, 1000, 5));
    // Week 2086 starts on Sunday 29 December 2019, and 345600000 ms are four days, so this is 2
    // January 2020 at 00:00:00. The expected seconds of 0 show that no leap seconds are
    // subtracted.
    trace.AddSampleQelByHandle(Sol(1000, 3, 2086, 345600000));
    trace.AddSampleQelByHandle(Sol(1100, 3, 2087, 0));
    tm date = {};
    ASSERT_TRUE(trace.GetDataOra(date));
    // The tm structure counts years from 1900 and months from 0.
    EXPECT_EQ(date.tm_year, 120);
    EXPECT_EQ(date.tm_mon, 0);
    EXPECT_EQ(date.tm_mday, 2);
    EXPECT_EQ(date.tm_hour, 0);
    EXPECT_EQ(date.tm_min, 0);
    EXPECT_EQ(date.tm_sec, 0);

    CGPSSamples frac(nullptr);
    _t_QEL_GPS_SOL_Msg r = Sol(1000, 3, 2086, 345600999);
    // The fraction is in nanoseconds: 999 ms + 2 ms = 1001 ms, so it must be added before the time
    // is cut to whole seconds.
    r.sol.fTOW = 2000000;  // 2 ms more: the next whole second
    frac.AddSampleQelByHandle(r);
    ASSERT_TRUE(frac.GetDataOra(date));
    EXPECT_EQ(date.tm_sec, 1);
}

TEST(GpsDerived, SampleAndHoldOfStoredRecords) {
    CGPSSamples trace(nullptr);
    for (u32 i = 0; i < 4; ++i) trace.AddSampleQelByHandle(Sol(1000 * (i + 1), 3, 2000, 100 + i));
    std::vector<_t_QEL_GPS_SOL_Msg> out(1);  // appended to
    trace.GetValoriEvery(500000, 0, 5000000, out);
    // The end of the range is excluded: times 0 to 4500 ms give 10 records, after the one already
    // in the vector.
    ASSERT_EQ(out.size(), 11u);
    const struct {
        u32 ms;
        int rec;  // -1 for an empty record
    } expected[] = {{0, -1},   {500, -1},  {1000, 0},  {1500, 0},  {2000, 1},
                    {2500, 1}, {3000, -1}, {3500, -1}, {4000, -1}, {4500, -1}};
    for (size_t i = 0; i < 10; ++i) {
        const _t_QEL_GPS_SOL_Msg& r = out[i + 1];
        EXPECT_EQ(r.mclk, expected[i].ms) << i;
        if (expected[i].rec < 0) {
            EXPECT_EQ(r.sol.gpsFix, 0) << i;
            EXPECT_EQ(r.sol.iTOW, 0u) << i;
        } else {
            EXPECT_EQ(r.sol.iTOW, 100u + expected[i].rec) << i;
        }
    }

    _t_QEL_GPS_SOL_Msg held;
    EXPECT_TRUE(CGPSSamples::Interpolate(Sol(1000), Sol(2000), 1500400, held));
    // The 1500400 us are cut to whole milliseconds.
    EXPECT_EQ(held.mclk, 1500u);
    EXPECT_EQ(held.sol.gpsFix, 0);
    EXPECT_TRUE(CGPSSamples::Interpolate(Sol(1000), Sol(2000), 2000000, held));
    // The end of the interval belongs to it, while one microsecond later is refused.
    EXPECT_FALSE(CGPSSamples::Interpolate(Sol(1000), Sol(2000), 2000001, held));
    EXPECT_EQ(held.mclk, 2000u);
}

// Fewer than three stored records: the hold step never runs (the last two
// records are never held), so the grid holds only empty records.
TEST(GpsDerived, SampleAndHoldOfFewerThanThreeRecords) {
    struct Case {
        const char* what;
        std::vector<u32> ms;
        size_t expected;  // empty records appended
    };
    const std::vector<Case> cases = {
        {"no record", {}, 0},
        {"one record inside the range", {1000}, 6},
        {"two records inside the range", {1000, 2000}, 6},
        {"two records before the range starts", {100, 200}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CGPSSamples trace(nullptr);
        for (size_t i = 0; i < c.ms.size(); ++i) trace.AddSampleQelByHandle(Sol(c.ms[i], 3, 2000, 100 + i));
        std::vector<_t_QEL_GPS_SOL_Msg> out;
        trace.GetValoriEvery(500000, 0, 3000000, out);
        // 3000000 / 500000 = 6 grid times, whether the records lie inside the range or before it.
        // A trace with no record at all appends nothing.
        ASSERT_EQ(out.size(), c.expected);
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].mclk, 500u * i) << i;
            EXPECT_EQ(out[i].sol.gpsFix, 0) << i;
            EXPECT_EQ(out[i].sol.iTOW, 0u) << i;
        }
    }
}

TEST(GpsDerived, GridThatCannotBeAllocatedLeavesEmptyOutputs) {
#ifdef GPS_TEST_ASAN
    GTEST_SKIP() << "the address sanitizer ends the process on a failed allocation instead of throwing";
#endif
    // One solution 46 days after the others, resampled every microsecond.
    CGPSSamples trace(nullptr);
    const double p[3] = {0, 0, 0}, v[3] = {0, 10, 0};
    trace.AddSampleQelByHandle(SolAt(1000, 45, 9, 0, p, v));
    trace.AddSampleQelByHandle(SolAt(1100, 45, 9, 0, p, v));
    trace.AddSampleQelByHandle(SolAt(4000000000u, 45, 9, 0, p, v));
    std::vector<SValoriGpsChanFloat> f;
    std::vector<SValoriGpsChanDouble> d;
    std::vector<u64> t(3, 1);
    // The grid would need about 4e12 values per channel, many terabytes. The failure is reported
    // by the return value and does not reach the caller as an exception.
    EXPECT_FALSE(trace.GetValoriDinamicaEvery(1, 0, 1, f, d, t));
    EXPECT_TRUE(f.empty());
    EXPECT_TRUE(d.empty());
    // Unlike a refused call with vectors of the wrong size, a failed one also clears the times
    // that were passed in.
    EXPECT_TRUE(t.empty());

    // The trace still answers a sensible request.
    EXPECT_TRUE(trace.GetValoriDinamicaEvery(1000000000000ull, 0, 1, f, d, t));
    // The last solution is at 4e12 us, so a period of 1e12 us gives the times 0, 1, 2, 3 and 4e12.
    EXPECT_EQ(t.size(), 5u);
}
