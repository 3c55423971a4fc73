// Coordinate conversions, GPS time arithmetic and navigation parameters.
#include "qel_gps_conv_utils.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

namespace {

const double kDeg2Rad = 0.017453292519943295;
const double kRad2Deg = 57.29577951308232;
const double kPi = 3.14159265358979323846;

// WGS84
const double kA = 6378137.0;
const double kB = 6356752.314245179;
// The constants from here to kOneMinusE2 all follow from kA and kB: kAE2 is kA * kE2, kOneMinusE2
// is 1 - kE2 and kEp2 is kE2 / (1 - kE2). A change to one axis must be carried through all of
// them.
const double kE2 = 0.0066943799901413165;
const double kE2Lit = 0.00669437999014133;
const double kEp2 = 0.006739496742276474;
const double kAE2 = 42697.67270717997;
const double kOneMinusE2 = 0.9933056200098587;

// Equals cos(67.5 degrees). gpsConvECEFtoLLH_d compares the cosine of the latitude with it to
// choose its height formula.
const double kSin22_5 = 0.3826834323650898;

const double kGravity = 9.806;

double E2Computed() {
    return (kA * kA - kB * kB) / (kA * kA);
}
double Ep2Computed() {
    return (kA * kA - kB * kB) / (kB * kB);
}

// Integer part of a double as s32, saturated at the limits (NaN gives 0).
s32 TruncToS32(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<s32>(v);
}

// A NaN fails both comparisons and passes through unchanged.
double Clamp(double v, double lo, double hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}

// Result of the three members whose points lie near the polar axis.
void PolarAxisResult(double* lat, double* lon, double* h, double z) {
    *lat = z > 0.0 ? 90.0 : -90.0;
    *h = std::fabs(z) - kB;
    *lon = 0.0;
}

// The point of a latitude of exactly -90 or 90 degrees; false for any other.
bool PoleToECEF(double* x, double* y, double* z, double lat, double h) {
    // The exact comparison is intended for the two literal pole values: pi/2 has no exact double,
    // so the general formulas would leave a tiny nonzero x there instead of 0.
    if (lat != -90.0 && lat != 90.0) return false;
    *x = 0.0;
    *y = 0.0;
    *z = lat > 0.0 ? kB + h : -(kB + h);
    return true;
}

void ToArray(const _t_s_enu_d& e, double v[3]) {
    v[0] = e.east;
    v[1] = e.north;
    v[2] = e.up;
}

}  // namespace

extern "C" {

// ---------------------------------------------------------------------------
// ECEF to geodetic

void gpsConvECEFtoLLH_d(double* lat, double* lon, double* h, double x, double y, double z) {
    // Closed-form conversion without iteration. It estimates the sine and cosine of an auxiliary
    // latitude from the scaled z, corrects z and p with their cubes, and reads the geodetic
    // latitude from the corrected pair. The longitude is settled first, because points on the
    // polar axis need their latitude fixed there.
    double phi = 0.0;
    double lambda = 0.0;
    bool latFixed = false;
    *h = 0.0;

    // Written so that a NaN x takes the x = 0 branch.
    if (x > 0.0 || x < 0.0) {
        lambda = std::atan2(y, x);
    } else if (y > 0.0) {
        lambda = kPi / 2.0;
    } else if (y < 0.0) {
        lambda = -kPi / 2.0;
    } else {
        lambda = 0.0;
        if (z > 0.0) {
            phi = kPi / 2.0;
        } else if (z < 0.0) {
            phi = -kPi / 2.0;
        } else {
            *lat = 90.0;
            *lon = 0.0;
            *h = 0.0;
            // At the Earth's centre r would be 0 and the divisions below would give NaN, so this
            // case has to leave here.
            return;
        }
        // On the axis only the latitude is final; the height is still computed below. There c is 0
        // and sinPhi is 1 or -1, so the last height branch reduces to |z| - kB: a z of kB + 100
        // gives a height of 100 m.
        latFixed = true;
    }

    const double p = std::sqrt(x * x + y * y);
    const double zp = 1.0026 * z;
    const double r = std::sqrt(zp * zp + p * p);
    const double s = zp / r;
    const double c = p / r;

    const double n = z + kEp2 * kB * s * s * s;
    const double d = p - kAE2 * c * c * c;
    const double q = std::sqrt(d * d + n * n);
    const double sinPhi = n / q;
    const double cosPhi = d / q;

    const double bigN = kA / std::sqrt(1.0 - kE2 * sinPhi * sinPhi);

    // Dividing by cosPhi loses precision towards the poles, where both p and cosPhi approach 0. Up
    // to about 67.5 degrees of latitude the height therefore comes from p, and beyond that from z
    // and sinPhi.
    if (cosPhi >= kSin22_5) {
        *h = p / cosPhi - bigN;
    } else if (cosPhi <= -kSin22_5) {
        *h = p / (-cosPhi) - bigN;
    } else {
        *h = z / sinPhi - kOneMinusE2 * bigN;
    }

    if (!latFixed) phi = std::atan(sinPhi / cosPhi);

    *lat = phi * kRad2Deg;
    *lon = lambda * kRad2Deg;
}

// Solves for u, the cotangent of the latitude, by Newton's method. For a point at height h above
// the ellipsoid, p - |z| * u equals c * u / sqrt(u * u + k), and f below is the difference of the
// two sides. Working with |z| keeps u at zero or above; the sign of the latitude is put back at
// the end.
void gpsConvECEFtoLLH_i2(double* lat, double* lon, double* h, double x, double y, double z) {
    const double k = kOneMinusE2;
    const double c = kAE2;
    const double p = std::sqrt(x * x + y * y);
    double phi = 0.0;
    double sPhi = 0.0;
    double cPhi = 0.0;

    // The starting value p / |z| does not exist in the equatorial plane, so it is handled apart.
    // For p of at least c the latitude is 0 and the height becomes p - kA, for example 100 m at p
    // = 6378237.
    if (z == 0.0) {
        phi = 0.0;
        if (p < c) {
            const double t = p * p * k / (c * c - p * p);
            cPhi = std::sqrt(t / (1.0 + t));
            sPhi = std::sqrt(1.0 / (1.0 + t));
        } else {
            cPhi = 1.0;
            sPhi = 0.0;
        }
    } else {
        const double bigZ = std::fabs(z);
        double u = p / bigZ;
        double u0 = u;
        double prevRes = DBL_MAX;
        for (;;) {
            u0 = u;
            const double d = std::sqrt(u0 * u0 + k);
            const double f = p - bigZ * u0 - c * u0 / d;
            if (f == 0.0) break;
            u = u0 - f / (-bigZ - c * k / (d * d * d));
            if (u < 0.0) u = 0.0;
            // Goes on only while the residual shrinks, which makes the loop finite without a pass
            // limit. The first pass is measured against DBL_MAX, and the negated test also stops
            // on a NaN. The result is taken from u0, the last value at which f was evaluated, and
            // not from the newer u.
            if (!(std::fabs(prevRes) > std::fabs(f))) break;
            prevRes = f;
        }
        sPhi = 1.0 / std::sqrt(u0 * u0 + 1.0);
        cPhi = u0 * sPhi;
        // On the polar axis p and u0 are 0 and f is 0 at once, so the loop ends on its first pass.
        // The division then gives infinity, whose arctangent is pi/2, and the pole needs no branch
        // of its own.
        phi = std::atan(1.0 / u0);
        if (z < 0.0) {
            phi = -phi;
            sPhi = -sPhi;
        }
    }

    // The height that follows projects p and z onto the ellipsoid normal. It divides by neither
    // the sine nor the cosine of the latitude, so one formula serves from equator to pole.
    const double lambda = std::atan2(y, x);
    *h = p * cPhi + z * sPhi - kA * std::sqrt(1.0 - kE2 * sPhi * sPhi);
    *lat = phi * kRad2Deg;
    *lon = lambda * kRad2Deg;
}

// Fixed-point iteration on delta, the distance along the z axis between the Earth's centre and the
// point where the ellipsoid normal meets that axis. With the right delta, r is the length of the
// normal from the axis to the point, so the height is r - bigN. It stops when delta moves by no
// more than 1e-10 m, or after 50 passes.
void gpsConvECEFtoLLH_i1(double* lat, double* lon, double* h, double x, double y, double z) {
    const double e2 = kE2Lit;
    const double p2 = x * x + y * y;
    // The limit applies to the square, so it means 1e-5 m from the axis; the ui and ud variants
    // compare p itself with 1e-10.
    if (p2 < 1e-10) {
        PolarAxisResult(lat, lon, h, z);
        return;
    }
    const double p = std::sqrt(p2);
    double delta = e2 * z;
    double zp = z;
    double r = 0.0;
    double bigN = 0.0;
    for (int pass = 0; pass < 50; ++pass) {
        zp = z + delta;
        r = std::sqrt(zp * zp + p2);
        if (r < 1e-10) {
            *lat = *lon = *h = 0.0;
            return;
        }
        const double sinPhi = zp / r;
        const double den = 1.0 - e2 * sinPhi * sinPhi;
        if (den < 1e-10) {
            *lat = *lon = *h = 0.0;
            return;
        }
        bigN = kA / std::sqrt(den);
        const double newDelta = e2 * bigN * sinPhi;
        // The comparison must come before delta is overwritten, or it would be true on every pass.
        const bool done = std::fabs(newDelta - delta) <= 1e-10;
        delta = newDelta;
        if (done) break;
    }
    *lat = std::atan2(zp, p) * kRad2Deg;
    *lon = std::atan2(y, x) * kRad2Deg;
    *h = r - bigN;
}

void gpsConvECEFtoLLH_ui(double* lat, double* lon, double* h, double x, double y, double z) {
    const double e2 = E2Computed();
    const double p = std::sqrt(x * x + y * y);
    if (p < 1e-10) {
        PolarAxisResult(lat, lon, h, z);
        return;
    }
    const double lambda = std::atan2(y, x);
    const double phi0 = std::atan2(z, (1.0 - e2) * p);
    double phi = phi0;
    // Starting 2e-10 away from phi0 makes the loop condition true at first, so at least one pass
    // runs and height is computed. Each pass derives the height from the current latitude, then a
    // better latitude from that height, until the change is within 1e-10 radians.
    double prev = phi0 + 2e-10;
    double height = 0.0;
    for (int pass = 0; pass < 51 && std::fabs(phi - prev) > 1e-10; ++pass) {
        prev = phi;
        const double s = std::sin(phi);
        const double bigN = kA / std::sqrt(1.0 - e2 * s * s);
        height = p / std::cos(phi) - bigN;
        phi = std::atan2(z, (1.0 - e2 * bigN / (bigN + height)) * p);
    }
    *lat = phi * kRad2Deg;
    *lon = lambda * kRad2Deg;
    *h = height;
}

void gpsConvECEFtoLLH_ud(double* lat, double* lon, double* h, double x, double y, double z) {
    const double e2 = E2Computed();
    const double ep2 = Ep2Computed();
    const double p = std::sqrt(x * x + y * y);
    if (p < 1e-10) {
        PolarAxisResult(lat, lon, h, z);
        return;
    }
    // Single-step closed form: theta is the parametric latitude of the point, and the cubes of its
    // sine and cosine correct z and p before the final arctangent. The axis test above keeps the
    // later division by cos(phi) away from zero.
    const double theta = std::atan2(z * kA, p * kB);
    const double st = std::sin(theta);
    const double ct = std::cos(theta);
    const double phi = std::atan2(z + ep2 * kB * st * st * st, p - e2 * kA * ct * ct * ct);
    const double sp = std::sin(phi);
    *h = p / std::cos(phi) - kA / std::sqrt(1.0 - e2 * sp * sp);
    *lat = phi * kRad2Deg;
    *lon = std::atan2(y, x) * kRad2Deg;
}

void gpsConvECEFtoLLH(const s32 ecefCm[3], double llh[3]) {
    gpsConvECEFtoLLH_d(&llh[0], &llh[1], &llh[2], ecefCm[0] * 0.01, ecefCm[1] * 0.01, ecefCm[2] * 0.01);
}

void gpsConvECEFtoLL(const s32 ecefCm[3], double ll[2]) {
    double h = 0.0;
    gpsConvECEFtoLLH_d(&ll[0], &ll[1], &h, ecefCm[0] * 0.01, ecefCm[1] * 0.01, ecefCm[2] * 0.01);
}

// ---------------------------------------------------------------------------
// Geodetic to ECEF

void gpsConvLLHtoECEF_d1(double* x, double* y, double* z, double lat, double lon, double h) {
    // The pole test sees the raw latitude, before clamping. Longitude is clamped and not wrapped,
    // so 190 is treated as 180 and not as -170; callers must pass it within -180 to 180.
    if (PoleToECEF(x, y, z, lat, h)) return;
    const double phi = Clamp(lat, -90.0, 90.0) * kDeg2Rad;
    const double lambda = Clamp(lon, -180.0, 180.0) * kDeg2Rad;
    const double e2 = E2Computed();
    const double sp = std::sin(phi);
    const double cp = std::cos(phi);
    const double bigN = kA / std::sqrt(1.0 - e2 * sp * sp);
    *x = (bigN + h) * cp * std::cos(lambda);
    *y = (bigN + h) * cp * std::sin(lambda);
    *z = ((kB * kB) / (kA * kA) * bigN + h) * sp;
}

void gpsConvLLHtoECEF_d2(double* x, double* y, double* z, double lat, double lon, double h) {
    if (PoleToECEF(x, y, z, lat, h)) return;
    const double phi = Clamp(lat, -90.0, 90.0) * kDeg2Rad;
    const double lambda = Clamp(lon, -180.0, 180.0) * kDeg2Rad;
    const double e2 = kE2Lit;
    const double k = 1.0 - e2;
    const double tp = std::tan(phi);
    // With this root, kA / s equals bigN * cos(phi), the ellipsoid's share of the distance from
    // the axis, so x and y need no separate bigN.
    const double s = std::sqrt(1.0 + k * tp * tp);
    const double sp = std::sin(phi);
    const double cp = std::cos(phi);
    const double cl = std::cos(lambda);
    const double sl = std::sin(lambda);
    *x = h * cp * cl + kA * cl / s;
    *y = h * cp * sl + kA * sl / s;
    *z = h * sp + k * kA * sp / std::sqrt(1.0 - e2 * sp * sp);
}

void gpsConvLLHtoECEF(const double llh[3], s32 ecefCm[3]) {
    double m[3];
    gpsConvLLHtoECEF_d1(&m[0], &m[1], &m[2], llh[0], llh[1], llh[2]);
    for (int i = 0; i < 3; ++i) ecefCm[i] = TruncToS32(100.0 * m[i] + 0.5);
}

// Drops the fraction of a centimetre towards zero: 1.239 m gives 123, and -1.239 m gives -123.
void gpsConvLLHtoECEF_d1_int(s32* x, s32* y, s32* z, double lat, double lon, double h) {
    double m[3];
    gpsConvLLHtoECEF_d1(&m[0], &m[1], &m[2], lat, lon, h);
    *x = TruncToS32(100.0 * m[0]);
    *y = TruncToS32(100.0 * m[1]);
    *z = TruncToS32(100.0 * m[2]);
}

// ---------------------------------------------------------------------------
// Unit moves

void gpsConvECEF_i2d(const s32 cm[3], double m[3]) {
    for (int i = 0; i < 3; ++i) m[i] = cm[i] * 0.01;
}

void gpsConvECEF_d2i(const double m[3], s32 cm[3]) {
    for (int i = 0; i < 3; ++i) {
        const double v = 100.0 * m[i];
        // The cast truncates towards zero, so half a unit is added away from zero first: -123.6 cm
        // becomes -124.1 and then -124.
        cm[i] = TruncToS32(m[i] >= 0.0 ? v + 0.5 : v - 0.5);
    }
}

void gpsGetECEFposFromSol(const _t_QEL_GPS_SOL_Msg* sol, double m[3]) {
    m[0] = sol->sol.ecefX * 0.01;
    m[1] = sol->sol.ecefY * 0.01;
    m[2] = sol->sol.ecefZ * 0.01;
}

void gpsGetECEFvelFromSol(const _t_QEL_GPS_SOL_Msg* sol, double mps[3]) {
    mps[0] = sol->sol.ecefVX * 0.01;
    mps[1] = sol->sol.ecefVY * 0.01;
    mps[2] = sol->sol.ecefVZ * 0.01;
}

// ---------------------------------------------------------------------------
// ECEF and ENU

void MetritudeECEFConversion_precalc(double pre[4], double lat, double lon) {
    // The order is sine and cosine of the longitude, then sine and cosine of the latitude. The
    // conversions that take pre unpack it by position, so the order must change everywhere
    // together. Computing it once saves the trigonometry when many vectors share one reference.
    const double phi = lat * kDeg2Rad;
    const double lambda = lon * kDeg2Rad;
    pre[0] = std::sin(lambda);
    pre[1] = std::cos(lambda);
    pre[2] = std::sin(phi);
    pre[3] = std::cos(phi);
}

void gpsConvECEFtoENU_precalc(const double pre[4], const double v[3], double enu[3]) {
    // A pure rotation, with no origin subtracted. Velocities can be passed as they are; for a
    // position relative to the reference, the caller must pass the difference of two ECEF points.
    const double sl = pre[0], cl = pre[1], sp = pre[2], cp = pre[3];
    const double x = v[0], y = v[1], z = v[2];
    enu[0] = -sl * x + cl * y;
    enu[1] = -sp * cl * x - sp * sl * y + cp * z;
    enu[2] = cp * cl * x + cp * sl * y + sp * z;
}

void gpsConvECEFtoENU(const double v[3], double enu[3], double lat, double lon) {
    double pre[4];
    MetritudeECEFConversion_precalc(pre, lat, lon);
    gpsConvECEFtoENU_precalc(pre, v, enu);
}

void gpsConvENUToECEF(const double enu[3], double v[3], double lat, double lon) {
    double pre[4];
    MetritudeECEFConversion_precalc(pre, lat, lon);
    const double sl = pre[0], cl = pre[1], sp = pre[2], cp = pre[3];
    const double e = enu[0], n = enu[1], u = enu[2];
    // The rotation matrix is orthogonal, so its transpose undoes it: these are the coefficients of
    // gpsConvECEFtoENU_precalc with rows and columns exchanged.
    v[0] = -sl * e - sp * cl * n + cp * cl * u;
    v[1] = cl * e - sp * sl * n + cp * sl * u;
    v[2] = cp * n + sp * u;
}

void gpsConvECEFtoMetritude_precalc(const double pre[4], const double v[3], double* east, double* north) {
    double enu[3];
    gpsConvECEFtoENU_precalc(pre, v, enu);
    *east = enu[0];
    *north = enu[1];
}

void gpsConvECEFtoMetritude(const double v[3], double* east, double* north, double lat, double lon) {
    double pre[4];
    MetritudeECEFConversion_precalc(pre, lat, lon);
    gpsConvECEFtoMetritude_precalc(pre, v, east, north);
}

void gpsConvLLtoENU(const double p[2], const double ref[2], double enu[3]) {
    double a[3];
    double r[3];
    gpsConvLLHtoECEF_d1(&a[0], &a[1], &a[2], p[0], p[1], 0.0);
    gpsConvLLHtoECEF_d1(&r[0], &r[1], &r[2], ref[0], ref[1], 0.0);
    // The reference is subtracted in ECEF before rotating, which makes the result relative to it.
    // Both heights are 0, yet up turns negative with distance as the ellipsoid falls below the
    // tangent plane, by about 8 cm at 1 km.
    const double d[3] = {a[0] - r[0], a[1] - r[1], a[2] - r[2]};
    gpsConvECEFtoENU(d, enu, ref[0], ref[1]);
}

void geoConvECEFtoENU(const _t_s_vec3_time_d* v, const double ll[2], _t_s_vec3_time_d* enu) {
    double out[3];
    gpsConvECEFtoENU(v->v, out, ll[0], ll[1]);
    enu->v[0] = out[0];
    enu->v[1] = out[1];
    enu->v[2] = out[2];
    enu->time_ms = v->time_ms;
}

// ---------------------------------------------------------------------------
// Local metric grid

double gpsLLtoMetritudeLatGain(double lat) {
    // Metres per degree of latitude: 110573.132 at the equator and 111132.954 at 45 degrees.
    return 111132.954 - 559.822 * std::cos(2.0 * lat * kDeg2Rad);
}

double gpsMetritudeLatOffset(double lat) {
    return 1.175 * std::cos(4.0 * lat * kDeg2Rad);
}

double gpsLLtoMetritudeLonGain(double lat) {
    // Metres per degree of longitude, which shrink with the cosine of the latitude: 55566.477 at
    // 60 degrees.
    return 111132.954 * std::cos(lat * kDeg2Rad);
}

double gpsMetritudetoLLLatGain(double lat) {
    return 1.0 / gpsLLtoMetritudeLatGain(lat);
}

// Linear grid whose gains are taken at the reference latitude, so it suits points near the
// reference. The reference point itself maps to east 0 and north equal to the offset;
// gpsConvMetritudetoLL subtracts that same offset, so the two must change together.
void gpsConvLLtoMetritude(double* east, double* north, double lat, double lon, double lat0, double lon0) {
    *north = gpsLLtoMetritudeLatGain(lat0) * (lat - lat0) + gpsMetritudeLatOffset(lat0);
    *east = gpsLLtoMetritudeLonGain(lat0) * (lon - lon0);
}

void gpsConvMetritudetoLL(double* lat, double* lon, double east, double north, double lat0, double lon0) {
    *lat = (north - gpsMetritudeLatOffset(lat0)) * (1.0 / gpsLLtoMetritudeLatGain(lat0)) + lat0;
    *lon = east / gpsLLtoMetritudeLonGain(lat0) + lon0;
}

void MetritudeLLConversion_precalc(double grid[7], double lat0, double lon0) {
    if (grid == nullptr) return;
    // The layout is reference latitude and longitude, north offset, the two gains in metres per
    // degree, then their reciprocals. Both precalc conversions index it by position. A null grid
    // returns without writing anything.
    grid[0] = lat0;
    grid[1] = lon0;
    grid[2] = gpsMetritudeLatOffset(lat0);
    grid[3] = gpsLLtoMetritudeLatGain(lat0);
    grid[4] = gpsLLtoMetritudeLonGain(lat0);
    grid[5] = 1.0 / grid[3];
    grid[6] = 1.0 / grid[4];
}

void gpsConvLLtoMetritude_precalc(const double grid[7], double* east, double* north, double lat, double lon) {
    *north = grid[3] * (lat - grid[0]) + grid[2];
    *east = grid[4] * (lon - grid[1]);
}

void gpsConvMetritudetoLL_precalc(const double grid[7], double* lat, double* lon, double east, double north) {
    *lat = (north - grid[2]) * grid[5] + grid[0];
    *lon = east * grid[6] + grid[1];
}

// ---------------------------------------------------------------------------
// Latitude and longitude as text

int gpsConvLLtoStringUTF8(const double ll[2], char* out, std::size_t size) {
    // The two bytes C2 B0 are the UTF-8 degree sign. The result is that of snprintf: the length
    // the full text needs without its terminator, so a value of size or more means the text was
    // cut.
    return std::snprintf(out, size, "%2.3f\xC2\xB0%c, %3.3f\xC2\xB0%c", std::fabs(ll[0]),
                         ll[0] < 0.0 ? 'S' : 'N', std::fabs(ll[1]), ll[1] < 0.0 ? 'W' : 'E');
}

int gpsConvLLtoStringASCII(const double ll[2], char* out, std::size_t size) {
    // Here the degree sign is the single byte B0, as in Latin-1, so the text is two bytes shorter
    // than the UTF-8 one.
    return std::snprintf(out, size, "%2.3f\xB0%c, %3.3f\xB0%c", std::fabs(ll[0]), ll[0] < 0.0 ? 'S' : 'N',
                         std::fabs(ll[1]), ll[1] < 0.0 ? 'W' : 'E');
}

// ---------------------------------------------------------------------------
// GPS time

const double gpst0[6] = {1980, 1, 6, 0, 0, 0};

_t_s_epoch_time epoch2time(const double* ep) {
    static const int doy[12] = {1, 32, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335};
    _t_s_epoch_time t;
    t.time = 0;
    t.sec = 0.0;
    // Out-of-range values are refused before they become integers.
    if (!(ep[0] >= 1970.0 && ep[0] < 2100.0 && ep[1] >= 1.0 && ep[1] < 13.0)) return t;
    const int year = static_cast<int>(ep[0]);
    const int mon = static_cast<int>(ep[1]);
    const int day = static_cast<int>(ep[2]);
    // Whole years, the leap days of earlier years and the day of the year are added; 2 is taken
    // off because both the table and the day count from 1. For 6 January 1980 this is 3650 + 2 + 1
    // + 6 - 2 = 3657 days since 1970.
    s64 days = static_cast<s64>(year - 1970) * 365 + (year - 1969) / 4 + doy[mon - 1] + day - 2;
    // Between 1970 and 2099 every fourth year is a leap year, 2000 included, so no century rule is
    // needed. The table is for common years, hence the extra day from March on.
    if (year % 4 == 0 && mon >= 3) days += 1;
    const double secFloor = std::floor(ep[5]);
    const s64 sec = static_cast<s64>(secFloor);
    t.time = static_cast<time_t>(days * 86400 + static_cast<s64>(static_cast<int>(ep[3])) * 3600 +
                                 static_cast<s64>(static_cast<int>(ep[4])) * 60 + sec);
    t.sec = ep[5] - static_cast<double>(sec);
    return t;
}

_t_s_epoch_time gpst2time(int week, double sec) {
    _t_s_epoch_time t = epoch2time(gpst0);
    // A second count beyond 1e9 either way is replaced by 0, leaving just the start of the week.
    if (sec < -1e9 || 1e9 < sec) sec = 0.0;
    const s64 whole = static_cast<s64>(sec);
    // The product is formed in 64 bits because a 32-bit int would overflow from week 3551 on.
    t.time += static_cast<time_t>(static_cast<s64>(604800) * week + whole);
    t.sec = sec - static_cast<double>(whole);
    return t;
}

_t_s_epoch_time timeadd(_t_s_epoch_time t, double sec) {
    const double s = t.sec + sec;
    // Rounding down, also for negative sums, brings the fraction back into 0 to 1. With t.sec 0.25
    // and sec -18 the sum is -17.75, so time drops by 18 and sec stays 0.25.
    const double f = std::floor(s);
    t.time += static_cast<time_t>(f);
    t.sec = s - f;
    return t;
}

_t_s_epoch_time GPSTime2UTCTime(int week, double sec, double leapSec) {
    return timeadd(gpst2time(week, sec), -leapSec);
}

u64 GPSTime2Monotonic_msec(int week, double msec) {
    // msec must not be negative, since it is converted to unsigned, and its fraction is dropped.
    // Week 1 with 500 ms gives 604800500, which Monotonic_msec2GPSTime splits back into 1 and 500.
    return static_cast<u64>(msec) + static_cast<u64>(static_cast<s64>(week) * 604800000LL);
}

void Monotonic_msec2GPSTime(u64 msec, u32* week, u32* msecOfWeek) {
    *week = static_cast<u32>(msec / 604800000ULL);
    *msecOfWeek = static_cast<u32>(msec % 604800000ULL);
}

// ---------------------------------------------------------------------------
// Navigation parameters

int gpsIsBadSolutionUBX(const _t_UBX_NAV_SOL_Msg* sol) {
    // Codes 3 to 249 count as good; 2 and 250 are already bad. The conversion loop below relies on
    // this test to decide which records produce output.
    return (sol->gpsFix < 3 || sol->gpsFix >= 250) ? 1 : 0;
}

int gpsIsBadSolutionQeL(const _t_QEL_GPS_SOL_Msg* sol) {
    return gpsIsBadSolutionUBX(&sol->sol);
}

double gpsGetSpd2dFromENUspd(const double enu[3]) {
    return std::sqrt(enu[0] * enu[0] + enu[1] * enu[1]);
}

double gpsGetSpd3dFromENUspd(const double enu[3]) {
    return std::sqrt(enu[0] * enu[0] + enu[1] * enu[1] + enu[2] * enu[2]);
}

double gpsGetSpd3dFromECEFspd(const double ecef[3]) {
    return std::sqrt(ecef[0] * ecef[0] + ecef[1] * ecef[1] + ecef[2] * ecef[2]);
}

double gpsGetHeadingFromENUandSpeed2d(const double enu[3], double spd2d) {
    // The arccosine gives 0 to 180 degrees from north, and the sign of east then picks the side: a
    // velocity due west gives -90. The speed must be above zero, because 0 / 0 gives NaN.
    double heading = std::acos(enu[1] / spd2d) * kRad2Deg;
    if (enu[0] < 0.0) heading = -heading;
    return heading;
}

double gpsGetHeadingFromENU(const double enu[3]) {
    return gpsGetHeadingFromENUandSpeed2d(enu, gpsGetSpd2dFromENUspd(enu));
}

double gpsGetSlopeFromENUandSpeed2d(const double enu[3], double spd2d) {
    // atan2 accepts a zero horizontal speed: a purely vertical climb gives 90 degrees and a
    // standstill gives 0.
    return std::atan2(enu[2], spd2d) * kRad2Deg;
}

double gpsGetSlopeFromENU(const double enu[3]) {
    return gpsGetSlopeFromENUandSpeed2d(enu, gpsGetSpd2dFromENUspd(enu));
}

void gpsCalcOmegaFromENUspds(const double prev[3], const double cur[3], double* yawRate, double dt,
                             double spd2dPrev, double spd2dCur) {
    double dot = prev[0] * cur[0] + prev[1] * cur[1];
    const double prod = spd2dPrev * spd2dCur;
    // Rounding can push the dot product of parallel velocities just above the product of the
    // speeds, and acos of a value over 1 is NaN.
    if (dot > prod) dot = prod;
    const double sign = (prev[0] * cur[1] > cur[0] * prev[1]) ? -1.0 : 1.0;
    // Positive means a turn to the right: 10 m/s north followed by 10 m/s east one second later
    // gives 90 deg/s. When the speed product is 1 or less, or the step is 1 ms or less, *yawRate
    // is left untouched, so the caller must have initialised it.
    if (prod > 1.0 && dt > 0.001) *yawRate = std::acos(dot / prod) * sign / dt * kRad2Deg;
}

void gpsCalcOmegaFromENUspd(const double prev[3], const double cur[3], double* yawRate, double dt) {
    gpsCalcOmegaFromENUspds(prev, cur, yawRate, dt, gpsGetSpd2dFromENUspd(prev), gpsGetSpd2dFromENUspd(cur));
}

void gpsCalcAccelsFromENUspds(const double prev[3], const double cur[3], _t_s_gps_dyn_par* out, double dt,
                              double spd2dCur, double spd3dCur) {
    double lon = 0.0;
    double lat = 0.0;
    // A time step of zero or less gives no acceleration (never inf or NaN).
    if (dt > 0.0 && spd3dCur > 2.0) {
        const double aE = (cur[0] - prev[0]) / dt;
        const double aN = (cur[1] - prev[1]) / dt;
        const double aU = (cur[2] - prev[2]) / dt;
        // The longitudinal part projects the acceleration onto the current 3D velocity. The
        // lateral part is the horizontal cross product over the 2D speed, positive in a right turn
        // like the yaw rate. At a 3D speed of 2 m/s or less both stay 0.
        lon = (cur[0] * aE + cur[1] * aN + cur[2] * aU) / spd3dCur;
        lat = (cur[1] * aE - cur[0] * aN) / spd2dCur;
    }
    out->latacc = lat / kGravity;
    out->lonacc = lon / kGravity;
}

void gpsCalcAccelsFromENUspd(const double prev[3], const double cur[3], _t_s_gps_dyn_par* out, double dt) {
    gpsCalcAccelsFromENUspds(prev, cur, out, dt, gpsGetSpd2dFromENUspd(cur), gpsGetSpd3dFromENUspd(cur));
}

void gpsConvSolutionToNavAndKin(const _t_QEL_GPS_SOL_Msg* sols, u32 count, double* times, _t_s_ecef_d* pos,
                                _t_s_ecef_d* vel, _t_s_lla_d* lla, _t_s_enu_d* enuPos, _t_s_enu_d* enuVel,
                                _t_s_gps_kin_par* kin, _t_s_gps_nav_par* nav, double lat0, double lon0) {
    double pre[4];
    MetritudeECEFConversion_precalc(pre, lat0, lon0);
    u32 j = 0;
    // j advances only past good solutions, so the outputs are dense and share one index: good,
    // bad, good fills entries 0 and 1. The count is not returned; the caller must size the arrays
    // for the good records beforehand.
    for (u32 i = 0; i < count; ++i) {
        const _t_QEL_GPS_SOL_Msg& r = sols[i];
        if (gpsIsBadSolutionQeL(&r)) continue;

        times[j] = r.mclk * 0.001;

        double p[3];
        double v[3];
        gpsGetECEFposFromSol(&r, p);
        gpsGetECEFvelFromSol(&r, v);
        pos[j].x = p[0];
        pos[j].y = p[1];
        pos[j].z = p[2];
        vel[j].x = v[0];
        vel[j].y = v[1];
        vel[j].z = v[2];

        gpsConvECEFtoLLH_d(&lla[j].lat, &lla[j].lon, &lla[j].alt, p[0], p[1], p[2]);

        double ep[3];
        double ev[3];
        // The position is rotated without subtracting a reference, so enuPos is measured from the
        // Earth's centre along the local axes; only differences between entries are local
        // distances.
        gpsConvECEFtoENU_precalc(pre, p, ep);
        gpsConvECEFtoENU_precalc(pre, v, ev);
        enuPos[j] = _t_s_enu_d(ep[0], ep[1], ep[2]);
        enuVel[j] = _t_s_enu_d(ev[0], ev[1], ev[2]);

        const double spd2d = gpsGetSpd2dFromENUspd(ev);
        nav[j].speed2d = spd2d;
        // Rotation preserves length, so the ECEF velocity gives the same 3D speed as the ENU one.
        nav[j].speed3d = gpsGetSpd3dFromECEFspd(v);
        nav[j].heading = gpsGetHeadingFromENUandSpeed2d(ev, spd2d);
        nav[j].slope = gpsGetSlopeFromENUandSpeed2d(ev, spd2d);

        kin[j].nsat = r.sol.numSV;
        kin[j].pacc = r.sol.pAcc * 0.01;
        kin[j].sacc = r.sol.sAcc * 0.01;
        kin[j].ftow = r.sol.fTOW;

        ++j;
    }
}

void gpsConvNavAndKinToDyn(const double* times, const _t_s_enu_d* vel, const _t_s_gps_nav_par* nav, u32 count,
                           _t_s_gps_dyn_par* dyn) {
    // Entry i - 1 of dyn describes the step from sample i - 1 to sample i, so count samples fill
    // count - 1 entries. Starting at 1 means that a count of 0 or 1 writes nothing and no unsigned
    // subtraction can wrap.
    for (u32 i = 1; i < count; ++i) {
        const double dt = times[i] - times[i - 1];
        double prev[3];
        double cur[3];
        ToArray(vel[i - 1], prev);
        ToArray(vel[i], cur);
        gpsCalcOmegaFromENUspds(prev, cur, &dyn[i - 1].yawrate, dt, nav[i - 1].speed2d, nav[i].speed2d);
        gpsCalcAccelsFromENUspds(prev, cur, &dyn[i - 1], dt, nav[i].speed2d, nav[i].speed3d);
    }
}

double geoConvEnuSpeed2D(const _t_s_vec3_time_d* v) {
    return std::sqrt(v->v[0] * v->v[0] + v->v[1] * v->v[1]);
}

double geoConvEnuSpeed3D(const _t_s_vec3_time_d* v) {
    return std::sqrt(v->v[0] * v->v[0] + v->v[1] * v->v[1] + v->v[2] * v->v[2]);
}

void geoConvEnuToDynPar(const _t_s_vec3_time_d* v, int count, _t_s_gps_dyn_par* out) {
    out->yawrate = 0.0;
    out->latacc = 0.0;
    out->lonacc = 0.0;
    if (count < 2) return;
    double yawSum = 0.0;
    double latSum = 0.0;
    double lonSum = 0.0;
    for (int i = 0; i + 1 < count; ++i) {
        const double* a = v[i].v;
        const double* b = v[i + 1].v;
        const double s1 = geoConvEnuSpeed2D(&v[i]);
        const double s2 = geoConvEnuSpeed2D(&v[i + 1]);
        // Both times become double before the subtraction, so a step backwards gives a negative dt
        // instead of a wrapped value.
        const double dt = (static_cast<double>(v[i + 1].time_ms) - static_cast<double>(v[i].time_ms)) * 0.001;
        const double dot = a[0] * b[0] + a[1] * b[1];
        // Passes over the whole pair when the velocities are parallel or one of them is zero. This
        // keeps the acos argument below 1 and s2 above 0 as a divisor; the negated form also drops
        // NaN.
        if (!(dot < s1 * s2)) continue;
        const double sign = (a[0] * b[1] > b[0] * a[1]) ? -1.0 : 1.0;
        if (s1 * s2 > 1.0 && dt > 0.001) yawSum += std::acos(dot / (s1 * s2)) * sign / dt;
        // As for a single pair: no acceleration from a time step of zero or less.
        if (dt > 0.0) {
            const double aE = (b[0] - a[0]) / dt;
            const double aN = (b[1] - a[1]) / dt;
            const double aU = (b[2] - a[2]) / dt;
            const double s3 = geoConvEnuSpeed3D(&v[i + 1]);
            if (s3 > 2.0) {
                lonSum += (b[0] * aE + b[1] * aN + b[2] * aU) / s3;
                latSum += (b[1] * aE - b[0] * aN) / s2;
            }
        }
    }
    // The means run over all pairs, and a pair passed over counts as zero: with five samples the
    // sums are divided by 4 even if one pair added nothing. The yaw sum is still in radians here
    // and becomes degrees below.
    const double n = static_cast<double>(count - 1);
    out->yawrate = yawSum / n * kRad2Deg;
    out->latacc = latSum / (n * kGravity);
    out->lonacc = lonSum / (n * kGravity);
}

}  // extern "C"
