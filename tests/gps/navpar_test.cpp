/*
 * Checks the GPS conversions from a single solution up to averages over a series: fix validity,
 * speed, heading and slope, then yaw rate and acceleration between two velocities. The array tests
 * run these steps over several records and compare with known geometry or with the single-pair
 * functions. Velocities are east, north, up in m/s, headings are degrees clockwise from north, and
 * accelerations are multiples of 9.806 m/s^2. Several outputs are preset to an odd value, which
 * tells a written zero from an untouched variable.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gps_test_util.h"
#include "qel_gps_conv_utils.h"

using namespace gpstest;

TEST(NavPar, BadSolutionByFixType) {
    // Both sides of the two edges are listed: 2 and 3, 249 and 250. The two functions must agree,
    // as one takes the whole record and the other its sol part.
    const struct {
        u8 fix;
        bool bad;
    } cases[] = {{0, true},  {1, true},  {2, true},  {250, true}, {255, true},
                 {3, false}, {4, false}, {5, false}, {249, false}};
    for (const auto& c : cases) {
        const _t_QEL_GPS_SOL_Msg r = Sol(0, c.fix);
        // The cast prints the fix as a number; a u8 would be streamed as a character.
        EXPECT_EQ(gpsIsBadSolutionQeL(&r) != 0, c.bad) << int(c.fix);
        EXPECT_EQ(gpsIsBadSolutionUBX(&r.sol) != 0, c.bad) << int(c.fix);
    }
}

TEST(NavPar, SpeedsHeadingAndSlope) {
    struct Case {
        double enu[3];
        double heading, slope;
    };
    // Heading is the angle of (east, north) from north, so {-5, -5} gives -135 and due south +180.
    // Slope is the climb against the horizontal speed: {3, 0, -3} falls 3 over 3, hence -45.
    const Case cases[] = {
        {{0, 10, 0}, 0, 0}, {{10, 0, 0}, 90, 0},    {{-10, 0, 0}, -90, 0}, {{0, -10, 0}, 180, 0},
        {{5, 5, 0}, 45, 0}, {{-5, -5, 0}, -135, 0}, {{0, 10, 10}, 0, 45},  {{3, 0, -3}, 90, -45},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(gpsGetHeadingFromENU(c.enu), c.heading, 1e-12);
        EXPECT_NEAR(gpsGetSlopeFromENU(c.enu), c.slope, 1e-12);
        const double s2 = std::hypot(c.enu[0], c.enu[1]);
        EXPECT_DOUBLE_EQ(gpsGetSpd2dFromENUspd(c.enu), s2);
        EXPECT_DOUBLE_EQ(gpsGetSpd3dFromENUspd(c.enu), std::sqrt(s2 * s2 + c.enu[2] * c.enu[2]));
        // The length of a vector does not depend on its axes, so the same three numbers must give
        // the same speed through either function.
        EXPECT_DOUBLE_EQ(gpsGetSpd3dFromECEFspd(c.enu), gpsGetSpd3dFromENUspd(c.enu));
    }
    // No horizontal motion: heading not a number, slope +/-90 or 0.
    const double up[3] = {0, 0, 2}, down[3] = {0, 0, -2}, still[3] = {0, 0, 0};
    EXPECT_TRUE(std::isnan(gpsGetHeadingFromENU(up)));
    EXPECT_TRUE(std::isnan(gpsGetHeadingFromENU(still)));
    EXPECT_DOUBLE_EQ(gpsGetSlopeFromENU(up), 90.0);
    EXPECT_DOUBLE_EQ(gpsGetSlopeFromENU(down), -90.0);
    EXPECT_DOUBLE_EQ(gpsGetSlopeFromENU(still), 0.0);
}

TEST(NavPar, YawRateSignGuardsAndUnchangedCases) {
    const double a[3] = {0, 10, 0}, right[3] = {1, 10, 0}, left[3] = {-1, 10, 0};
    // Angle between the two directions over 0.1 s.
    const double expected = std::acos(100.0 / (10.0 * std::hypot(1.0, 10.0))) / 0.1 * 57.29577951308232;
    double w = 0;
    // The turn is atan(1/10) = 0.0997 rad in 0.1 s, about 57.1 deg/s. The second velocity lies to
    // the right of the first, which makes the sign positive.
    gpsCalcOmegaFromENUspd(a, right, &w, 0.1);
    EXPECT_NEAR(w, expected, 1e-9);
    EXPECT_NEAR(w, 57.1, 0.05);
    gpsCalcOmegaFromENUspd(a, left, &w, 0.1);
    EXPECT_NEAR(w, -expected, 1e-9);

    struct Unchanged {
        double p[3], c[3], dt;
    };
    // In these cases nothing is written, so a caller keeps its earlier yaw rate and must preset
    // the variable to get a defined one. The first speed product is 0.9 * 1.005, about 0.904.
    const Unchanged cases[] = {
        {{0, 0.9, 0}, {0.1, 1.0, 0}, 0.1},  // speed product 0.9
        {{0, 10, 0}, {1, 10, 0}, 0.001},    // time step at the limit
        {{0, 10, 0}, {1, 10, 0}, -0.1},
    };
    for (const auto& c : cases) {
        double yaw = 123.0;
        gpsCalcOmegaFromENUspd(c.p, c.c, &yaw, c.dt);
        EXPECT_EQ(yaw, 123.0);
    }
    // Identical directions: zero; acos stays defined whichever way the rounding goes.
    const double v[3] = {0.3, 7.1, 0};
    // The cosine may round to just beside 1. A shortfall of 1e-16 already makes acos about 1.5e-8
    // rad, or 4e-6 deg/s over 0.2 s, hence the tolerance of 1e-5; above 1, acos would give NaN.
    w = 5;
    gpsCalcOmegaFromENUspd(v, v, &w, 0.2);
    EXPECT_NEAR(w, 0.0, 1e-5);
    EXPECT_FALSE(std::isnan(w));
}

TEST(NavPar, Accelerations) {
    _t_s_gps_dyn_par out;
    // Preset to show that the acceleration function leaves yawrate alone, so the two functions can
    // fill one record in turn.
    out.yawrate = 7.0;
    // Speeding up northwards by 1 m/s in 0.5 s: 2 m/s^2 longitudinal.
    const double p[3] = {0, 10, 0}, c[3] = {0, 11, 0};
    gpsCalcAccelsFromENUspd(p, c, &out, 0.5);
    EXPECT_NEAR(out.lonacc, 2.0 / 9.806, 1e-12);
    EXPECT_NEAR(out.latacc, 0.0, 1e-12);
    EXPECT_EQ(out.yawrate, 7.0);

    // Heading north, pushed east: positive (to the right).
    const double c2[3] = {1, 10, 0};
    gpsCalcAccelsFromENUspd(p, c2, &out, 0.5);
    // A change of (1, 0) in 0.5 s is (2, 0) m/s^2. Its part across the end velocity (1, 10) is 2 *
    // 10 / 10.05 = 1.99 m/s^2, which is 0.203 after the division by 9.806.
    EXPECT_NEAR(out.latacc, (10.0 * 2.0) / std::hypot(1.0, 10.0) / 9.806, 1e-12);

    // A 3-D speed of exactly 2.0 m/s gives no acceleration.
    const double s0[3] = {0, 1, 0}, s1[3] = {0, 2, 0};
    // out still holds the previous result, so the zeros below must come from this call.
    gpsCalcAccelsFromENUspd(s0, s1, &out, 0.1);
    EXPECT_EQ(out.latacc, 0.0);
    EXPECT_EQ(out.lonacc, 0.0);

    // A time step of zero or less gives zero, never inf or NaN.
    for (double dt : {0.0, -0.2}) {
        // Unlike the yaw rate, which stays untouched for a negative time step, the accelerations
        // are overwritten.
        out.latacc = out.lonacc = 99.0;
        gpsCalcAccelsFromENUspd(p, c2, &out, dt);
        EXPECT_EQ(out.latacc, 0.0) << dt;
        EXPECT_EQ(out.lonacc, 0.0) << dt;
    }
}

TEST(NavPar, SolutionArraysSkipBadSolutions) {
    // Five records, the second and fourth without a 3-D fix.
    std::vector<_t_QEL_GPS_SOL_Msg> recs;
    double up[3], e[3], n[3];
    EnuAxes(45.0, 9.0, e, n, up);
    double origin[3];
    RefLLHtoECEF(45.0, 9.0, 100.0, origin);
    // numSV, pAcc, sAcc and fTOW depend on i, so a value taken from the wrong record shows up in
    // the checks.
    for (int i = 0; i < 5; ++i) {
        _t_QEL_GPS_SOL_Msg r = Sol(1000 + 100 * i, (i == 1 || i == 3) ? 2 : 3);
        r.sol.ecefX = Cm(origin[0]);
        r.sol.ecefY = Cm(origin[1]);
        r.sol.ecefZ = Cm(origin[2]);
        // 10 m/s eastwards, climbing 1 m/s
        r.sol.ecefVX = Cm(10 * e[0] + up[0]);
        r.sol.ecefVY = Cm(10 * e[1] + up[1]);
        r.sol.ecefVZ = Cm(10 * e[2] + up[2]);
        r.sol.numSV = static_cast<u8>(5 + i);
        r.sol.pAcc = 100 + i;
        r.sol.sAcc = 20 + i;
        r.sol.fTOW = -i;
        recs.push_back(r);
    }
    // Room for the case that no record is skipped; the good ones are packed at the front.
    const size_t cap = 5;
    std::vector<double> t(cap, -1);
    std::vector<_t_s_ecef_d> pos(cap), vel(cap);
    std::vector<_t_s_lla_d> lla(cap);
    std::vector<_t_s_enu_d> ep(cap), ev(cap);
    std::vector<_t_s_gps_kin_par> kin(cap);
    std::vector<_t_s_gps_nav_par> nav(cap);
    gpsConvSolutionToNavAndKin(recs.data(), 5, t.data(), pos.data(), vel.data(), lla.data(), ep.data(),
                               ev.data(), kin.data(), nav.data(), 45.0, 9.0);
    // Output j comes from input used[j]: the second output is the third record, at 1200 ms, so
    // t[1] is 1.2.
    const int used[3] = {0, 2, 4};
    for (int j = 0; j < 3; ++j) {
        const int i = used[j];
        EXPECT_DOUBLE_EQ(t[j], (1000 + 100 * i) * 0.001);
        EXPECT_EQ(kin[j].nsat, 5 + i);
        EXPECT_DOUBLE_EQ(kin[j].pacc, (100 + i) * 0.01);
        EXPECT_DOUBLE_EQ(kin[j].sacc, (20 + i) * 0.01);
        EXPECT_EQ(kin[j].ftow, -i);
        EXPECT_DOUBLE_EQ(pos[j].x, recs[i].sol.ecefX * 0.01);
        EXPECT_DOUBLE_EQ(vel[j].z, recs[i].sol.ecefVZ * 0.01);
        // The tolerances here and below allow for rounding to whole centimetres; 1e-7 degrees of
        // latitude is about 1.1 cm.
        EXPECT_NEAR(lla[j].lat, 45.0, 1e-7);
        EXPECT_NEAR(lla[j].lon, 9.0, 1e-7);
        EXPECT_NEAR(lla[j].alt, 100.0, 0.02);
        EXPECT_NEAR(ev[j].east, 10.0, 0.01);
        EXPECT_NEAR(ev[j].north, 0.0, 0.01);
        EXPECT_NEAR(ev[j].up, 1.0, 0.01);
        // The position is rotated without an origin: up is about the distance to the centre.
        EXPECT_NEAR(ep[j].up,
                    std::sqrt(origin[0] * origin[0] + origin[1] * origin[1] + origin[2] * origin[2]),
                    30000.0);
        // An error of 0.01 m/s across 10 m/s turns the heading by about 0.06 degrees, within the
        // 0.1 allowed.
        EXPECT_NEAR(nav[j].heading, 90.0, 0.1);
        EXPECT_NEAR(nav[j].speed2d, 10.0, 0.01);
        EXPECT_NEAR(nav[j].speed3d, std::sqrt(101.0), 0.01);
        EXPECT_NEAR(nav[j].slope, std::atan2(1.0, 10.0) * 57.29577951308232, 0.1);
    }
    EXPECT_EQ(t[3], -1.0);  // nothing past the good count
    EXPECT_EQ(t[4], -1.0);
}

TEST(NavPar, DynamicsOfConsecutiveSolutions) {
    const double times[3] = {1.0, 1.1, 1.2};
    const _t_s_enu_d vel[3] = {_t_s_enu_d(0, 10, 0), _t_s_enu_d(1, 10, 0), _t_s_enu_d(1, 11, 0)};
    _t_s_gps_nav_par nav[3];
    for (int i = 0; i < 3; ++i) {
        nav[i].speed2d = std::hypot(vel[i].east, vel[i].north);
        nav[i].speed3d = nav[i].speed2d;
    }
    _t_s_gps_dyn_par dyn[3];
    // Three velocities give two pairs: dyn[i] describes the change from entry i to entry i + 1.
    gpsConvNavAndKinToDyn(times, vel, nav, 3, dyn);
    const double d0[3] = {0, 10, 0}, d1[3] = {1, 10, 0}, d2[3] = {1, 11, 0};
    _t_s_gps_dyn_par e0, e1;
    // The step is taken as the same difference of times, because 1.1 - 1.0 is not exactly 0.1 in a
    // double and the results are compared almost to the last bit.
    gpsCalcOmegaFromENUspd(d0, d1, &e0.yawrate, times[1] - times[0]);
    gpsCalcAccelsFromENUspd(d0, d1, &e0, times[1] - times[0]);
    gpsCalcOmegaFromENUspd(d1, d2, &e1.yawrate, times[2] - times[1]);
    gpsCalcAccelsFromENUspd(d1, d2, &e1, times[2] - times[1]);
    EXPECT_NEAR(dyn[0].yawrate, 57.1, 0.05);
    EXPECT_DOUBLE_EQ(dyn[0].yawrate, e0.yawrate);
    EXPECT_DOUBLE_EQ(dyn[0].latacc, e0.latacc);
    EXPECT_DOUBLE_EQ(dyn[1].yawrate, e1.yawrate);
    EXPECT_DOUBLE_EQ(dyn[1].lonacc, e1.lonacc);
    EXPECT_EQ(dyn[2].yawrate, 0.0);  // the last entry is never written
    EXPECT_EQ(dyn[2].latacc, 0.0);

    _t_s_gps_dyn_par one[1];
    one[0].yawrate = 3.0;
    // With one entry or none there is no pair, so the preset stays.
    gpsConvNavAndKinToDyn(times, vel, nav, 1, one);
    EXPECT_EQ(one[0].yawrate, 3.0);
    gpsConvNavAndKinToDyn(times, vel, nav, 0, one);
    EXPECT_EQ(one[0].yawrate, 3.0);
}

TEST(NavPar, AveragesOverATimedSeries) {
    // Constant turn to the right: 10 m/s, 0.1 rad every 500 ms.
    std::vector<_t_s_vec3_time_d> v(5);
    for (int i = 0; i < 5; ++i) {
        v[i].v[0] = 10 * std::sin(0.1 * i);
        v[i].v[1] = 10 * std::cos(0.1 * i);
        v[i].time_ms = 500u * i;
    }
    EXPECT_DOUBLE_EQ(geoConvEnuSpeed2D(&v[1]), std::hypot(v[1].v[0], v[1].v[1]));
    _t_s_gps_dyn_par out;
    geoConvEnuToDynPar(v.data(), 5, &out);
    // 0.1 rad in 0.5 s is 0.2 rad/s, or 11.46 deg/s, the same in the four pairs, so the average
    // equals the value of one pair.
    EXPECT_NEAR(out.yawrate, 0.2 * 57.29577951308232, 1e-6);
    // The velocity change of each step, split along and across the velocity
    // at the end of the step: v sin(d) across, v (1 - cos d) along.
    const double lat = 10 * std::sin(0.1) / 0.5 / 9.806;
    // Positive although the speed is constant: the old velocity reaches 9.95 m/s along the new
    // direction, so 0.05 m/s seems gained per step.
    const double lon = 10 * (1 - std::cos(0.1)) / 0.5 / 9.806;
    EXPECT_NEAR(out.latacc, lat, 1e-9);
    EXPECT_NEAR(out.lonacc, lon, 1e-9);

    // A pair without change of direction adds nothing but counts.
    std::vector<_t_s_vec3_time_d> w(3);
    // The components not set below must start at zero, which this test takes from the default
    // state of the type.
    for (int i = 0; i < 3; ++i) w[i].time_ms = 500u * i;
    w[0].v[1] = 10;
    w[1].v[1] = 10;
    w[2].v[0] = 10 * std::sin(0.1);
    w[2].v[1] = 10 * std::cos(0.1);
    geoConvEnuToDynPar(w.data(), 3, &out);
    // The straight pair counts as zero, so 11.46 deg/s over two pairs averages 5.73.
    EXPECT_NEAR(out.yawrate, 0.2 * 57.29577951308232 / 2, 1e-6);

    out.yawrate = 5;
    // One record makes no pair, but here the yaw rate is cleared, whereas gpsConvNavAndKinToDyn
    // leaves it as it was.
    geoConvEnuToDynPar(w.data(), 1, &out);
    EXPECT_EQ(out.yawrate, 0.0);
}
