// Builders of synthetic GPS solution records for the tests.
#pragma once

#include <cmath>
#include <cstring>
#include <vector>

#include "qel_gps_conv_utils.h"

namespace gpstest {

constexpr double kA = 6378137.0;
constexpr double kB = 6356752.314245179;
constexpr double kDeg = 0.017453292519943295;

// The default fix of 3 makes a solution that counts as good; pass 0, 1 or 2 for a bad one.
inline _t_QEL_GPS_SOL_Msg Sol(u32 mclk, u8 fix = 3, s16 week = 2000, u32 itow = 0) {
    _t_QEL_GPS_SOL_Msg r;
    r.mclk = mclk;
    r.sol.gpsFix = fix;
    r.sol.week = week;
    r.sol.iTOW = itow;
    r.sol.numSV = 8;
    return r;
}

inline std::vector<u8> Bytes(const _t_QEL_GPS_SOL_Msg& r) {
    std::vector<u8> b(sizeof(r));
    std::memcpy(b.data(), &r, sizeof(r));
    return b;
}

// Geodetic to ECEF written out independently (standard WGS84 form).
inline void RefLLHtoECEF(double lat, double lon, double h, double out[3]) {
    // Squared eccentricity, which shortens the polar term: at latitude 0 and longitude 0 the
    // result is (kA, 0, 0), and at the pole z comes out as kB.
    const double e2 = (kA * kA - kB * kB) / (kA * kA);
    const double p = lat * kDeg, l = lon * kDeg;
    const double n = kA / std::sqrt(1.0 - e2 * std::sin(p) * std::sin(p));
    out[0] = (n + h) * std::cos(p) * std::cos(l);
    out[1] = (n + h) * std::cos(p) * std::sin(l);
    out[2] = (n * (1.0 - e2) + h) * std::sin(p);
}

// East/north/up axes at (lat, lon) as ECEF unit vectors.
inline void EnuAxes(double lat, double lon, double e[3], double n[3], double u[3]) {
    // At latitude 0 and longitude 0 this gives east (0, 1, 0), north (0, 0, 1) and up (1, 0, 0).
    const double p = lat * kDeg, l = lon * kDeg;
    e[0] = -std::sin(l);
    e[1] = std::cos(l);
    e[2] = 0.0;
    n[0] = -std::sin(p) * std::cos(l);
    n[1] = -std::sin(p) * std::sin(l);
    n[2] = std::cos(p);
    u[0] = std::cos(p) * std::cos(l);
    u[1] = std::cos(p) * std::sin(l);
    u[2] = std::sin(p);
}

// Rounds to the nearest centimetre, halves away from zero: -0.126 m gives -13. An s32 holds up to
// about 21474 km, enough for positions near the ground.
inline s32 Cm(double m) {
    return static_cast<s32>(std::lround(m * 100.0));
}

}  // namespace gpstest
