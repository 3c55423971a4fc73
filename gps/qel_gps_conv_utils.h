// GPS solution records, coordinate records and the plain conversion layer:
// ECEF, WGS84 latitude/longitude/height, local east/north/up axes, the local
// metric grid, latitude/longitude text, and the navigation parameters of a
// solution. All public angles are degrees, lengths metres, speeds m/s unless
// a name says centimetres.
#pragma once

#include <cstddef>
#include <cstring>
#include <ctime>

#include "qel_types.h"

// The 52-byte navigation solution payload, little-endian, stored byte for byte.
// Records inside file images are unaligned: copy them in with memcpy.
struct _t_UBX_NAV_SOL_Msg {
    u32 iTOW;    // GPS time of week, ms
    s32 fTOW;    // fractional time of week, ns
    s16 week;    // GPS week number
    u8 gpsFix;   // fix type
    u8 flags;    // NAV-SOL flag bits
    s32 ecefX;   // cm
    s32 ecefY;   // cm
    s32 ecefZ;   // cm
    u32 pAcc;    // 3-D position accuracy, cm
    s32 ecefVX;  // cm/s
    s32 ecefVY;  // cm/s
    s32 ecefVZ;  // cm/s
    u32 sAcc;    // speed accuracy, cm/s
    u16 pDOP;    // position dilution of precision, 0.01
    u8 reserved1;
    u8 numSV;  // satellites used
    u32 reserved2;

    _t_UBX_NAV_SOL_Msg() { init(); }
    void init() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }
};

// The 56-byte logged solution: logger clock time, then the NAV-SOL payload.
struct _t_QEL_GPS_SOL_Msg {
    u32 mclk;  // logger time, ms
    _t_UBX_NAV_SOL_Msg sol;

    _t_QEL_GPS_SOL_Msg() : mclk(0) {}
    _t_QEL_GPS_SOL_Msg(u32 loggerMs, const _t_UBX_NAV_SOL_Msg& s) : mclk(loggerMs), sol(s) {}
    u64 timestamp_usec() const { return static_cast<u64>(mclk) * 1000u; }
};

static_assert(sizeof(_t_UBX_NAV_SOL_Msg) == 52, "NAV-SOL payload is 52 bytes");
static_assert(offsetof(_t_UBX_NAV_SOL_Msg, iTOW) == 0, "iTOW");
static_assert(offsetof(_t_UBX_NAV_SOL_Msg, fTOW) == 4, "fTOW");
static_assert(offsetof(_t_UBX_NAV_SOL_Msg, week) == 8, "week");
static_assert(offsetof(_t_UBX_NAV_SOL_Msg, gpsFix) == 10, "gpsFix");
static_assert(offsetof(_t_UBX_NAV_SOL_Msg, flags) == 11, "flags");
static_assert(offsetof(_t_UBX_NAV_SOL_Msg, ecefX) == 12, "ecefX");
static_assert(offsetof(_t_UBX_NAV_SOL_Msg, ecefY) == 16, "ecefY");
static_assert(offsetof(_t_UBX_NAV_SOL_Msg, ecefZ) == 20, "ecefZ");
static_assert(offsetof(_t_UBX_NAV_SOL_Msg, pAcc) == 24, "pAcc");
static_assert(offsetof(_t_UBX_NAV_SOL_Msg, ecefVX) == 28, "ecefVX");
static_assert(offsetof(_t_UBX_NAV_SOL_Msg, ecefVY) == 32, "ecefVY");
static_assert(offsetof(_t_UBX_NAV_SOL_Msg, ecefVZ) == 36, "ecefVZ");
static_assert(offsetof(_t_UBX_NAV_SOL_Msg, sAcc) == 40, "sAcc");
static_assert(offsetof(_t_UBX_NAV_SOL_Msg, pDOP) == 44, "pDOP");
static_assert(offsetof(_t_UBX_NAV_SOL_Msg, reserved1) == 46, "reserved1");
static_assert(offsetof(_t_UBX_NAV_SOL_Msg, numSV) == 47, "numSV");
static_assert(offsetof(_t_UBX_NAV_SOL_Msg, reserved2) == 48, "reserved2");
static_assert(sizeof(_t_QEL_GPS_SOL_Msg) == 56, "logged solution is 56 bytes");
static_assert(offsetof(_t_QEL_GPS_SOL_Msg, mclk) == 0, "mclk");
static_assert(offsetof(_t_QEL_GPS_SOL_Msg, sol) == 4, "sol");

// Latitude and longitude in units of 1e-7 degree.
struct _t_s_ll_i {
    s32 lat;
    s32 lon;

    _t_s_ll_i() : lat(0), lon(0) {}
    double get_lat() const { return lat * 1e-7; }
    double get_lon() const { return lon * 1e-7; }
    bool isUsed() const { return lat != 0 || lon != 0; }
};
static_assert(sizeof(_t_s_ll_i) == 8, "two i32");

struct _t_s_ll_d {
    double lat;  // degrees
    double lon;  // degrees

    _t_s_ll_d() : lat(0.0), lon(0.0) {}
    _t_s_ll_d(double la, double lo) : lat(la), lon(lo) {}
};

struct _t_s_ecef_i {
    s32 x;  // cm
    s32 y;
    s32 z;

    _t_s_ecef_i() : x(0), y(0), z(0) {}
};

// Metres for a position, m/s for a velocity.
struct _t_s_ecef_d {
    double x;
    double y;
    double z;

    _t_s_ecef_d() : x(0.0), y(0.0), z(0.0) {}
};

// Metres, or m/s for a velocity.
struct _t_s_enu_d {
    double east;
    double north;
    double up;

    _t_s_enu_d() : east(0.0), north(0.0), up(0.0) {}
    _t_s_enu_d(double e, double n, double u) : east(e), north(n), up(u) {}
};

struct _t_s_lla_d {
    double lat;  // degrees
    double lon;  // degrees
    double alt;  // metres above the ellipsoid

    _t_s_lla_d() : lat(0.0), lon(0.0), alt(0.0) {}
};

struct _t_s_gps_nav_par {
    double heading;  // degrees, 0 north, 90 east
    double speed2d;  // m/s
    double speed3d;  // m/s
    double slope;    // degrees

    _t_s_gps_nav_par() : heading(0.0), speed2d(0.0), speed3d(0.0), slope(0.0) {}
};

struct _t_s_gps_kin_par {
    double nsat;  // satellites used
    double pacc;  // m
    double sacc;  // m/s
    double ftow;  // ns

    _t_s_gps_kin_par() : nsat(0.0), pacc(0.0), sacc(0.0), ftow(0.0) {}
};

struct _t_s_gps_dyn_par {
    double yawrate;  // deg/s, positive turning right
    double latacc;   // g, positive to the right
    double lonacc;   // g, positive when speeding up

    _t_s_gps_dyn_par() : yawrate(0.0), latacc(0.0), lonacc(0.0) {}
};

// Three coordinates (ECEF X, Y, Z or east, north, up) and a time.
struct _t_s_vec3_time_d {
    double v[3];
    u32 time_ms;

    _t_s_vec3_time_d() : v{0.0, 0.0, 0.0}, time_ms(0) {}
};

extern "C" {

// ECEF (m) to geodetic latitude, longitude (degrees) and height (m).
void gpsConvECEFtoLLH_d(double* lat, double* lon, double* h, double x, double y, double z);
void gpsConvECEFtoLLH_i2(double* lat, double* lon, double* h, double x, double y, double z);
void gpsConvECEFtoLLH_i1(double* lat, double* lon, double* h, double x, double y, double z);
void gpsConvECEFtoLLH_ui(double* lat, double* lon, double* h, double x, double y, double z);
void gpsConvECEFtoLLH_ud(double* lat, double* lon, double* h, double x, double y, double z);
// ECEF in cm; llh receives latitude, longitude, height.
void gpsConvECEFtoLLH(const s32 ecefCm[3], double llh[3]);
void gpsConvECEFtoLL(const s32 ecefCm[3], double ll[2]);

// Geodetic to ECEF (m).
void gpsConvLLHtoECEF_d1(double* x, double* y, double* z, double lat, double lon, double h);
void gpsConvLLHtoECEF_d2(double* x, double* y, double* z, double lat, double lon, double h);
// Centimetres: integer part of 100 m + 0.5.
void gpsConvLLHtoECEF(const double llh[3], s32 ecefCm[3]);
// Centimetres: integer part of 100 m.
void gpsConvLLHtoECEF_d1_int(s32* x, s32* y, s32* z, double lat, double lon, double h);

void gpsConvECEF_i2d(const s32 cm[3], double m[3]);
// Rounded half away from zero.
void gpsConvECEF_d2i(const double m[3], s32 cm[3]);
void gpsGetECEFposFromSol(const _t_QEL_GPS_SOL_Msg* sol, double m[3]);
void gpsGetECEFvelFromSol(const _t_QEL_GPS_SOL_Msg* sol, double mps[3]);

// Rotation block {sin lon, cos lon, sin lat, cos lat}.
void MetritudeECEFConversion_precalc(double pre[4], double lat, double lon);
// Rotations only: no origin is subtracted or added.
void gpsConvECEFtoENU_precalc(const double pre[4], const double v[3], double enu[3]);
void gpsConvECEFtoENU(const double v[3], double enu[3], double lat, double lon);
void gpsConvENUToECEF(const double enu[3], double v[3], double lat, double lon);
void gpsConvECEFtoMetritude(const double v[3], double* east, double* north, double lat, double lon);
void gpsConvECEFtoMetritude_precalc(const double pre[4], const double v[3], double* east, double* north);
// ENU offset of p = {lat, lon} seen from ref, both at height 0.
void gpsConvLLtoENU(const double p[2], const double ref[2], double enu[3]);
void geoConvECEFtoENU(const _t_s_vec3_time_d* v, const double ll[2], _t_s_vec3_time_d* enu);

// Local metric grid around (lat0, lon0).
double gpsLLtoMetritudeLatGain(double lat);
double gpsMetritudeLatOffset(double lat);
double gpsLLtoMetritudeLonGain(double lat);
double gpsMetritudetoLLLatGain(double lat);
void gpsConvLLtoMetritude(double* east, double* north, double lat, double lon, double lat0, double lon0);
void gpsConvMetritudetoLL(double* lat, double* lon, double east, double north, double lat0, double lon0);
// Grid block {lat0, lon0, lat offset, lat gain, lon gain, 1/lat gain, 1/lon gain}.
void MetritudeLLConversion_precalc(double grid[7], double lat0, double lon0);
void gpsConvLLtoMetritude_precalc(const double grid[7], double* east, double* north, double lat, double lon);
void gpsConvMetritudetoLL_precalc(const double grid[7], double* lat, double* lon, double east, double north);

// "45.500°S, 9.250°E" into out (at most size bytes, terminator included).
// Returns the character count the formatting reports, as snprintf does.
int gpsConvLLtoStringUTF8(const double ll[2], char* out, std::size_t size);
// The same with the degree sign as the single byte 0xB0.
int gpsConvLLtoStringASCII(const double ll[2], char* out, std::size_t size);

// GPS time.

// An instant: whole seconds since 1970-01-01 00:00:00 plus a fraction.
struct _t_s_epoch_time {
    time_t time;
    double sec;
};

// {1980, 1, 6, 0, 0, 0}: the GPS time origin.
extern const double gpst0[6];

// Broken-down date {year, month, day, hour, minute, second} to an instant;
// time 0, sec 0.0 outside the years 1970 to 2099 or months 1 to 12.
_t_s_epoch_time epoch2time(const double* ep);
_t_s_epoch_time gpst2time(int week, double sec);
_t_s_epoch_time timeadd(_t_s_epoch_time t, double sec);
_t_s_epoch_time GPSTime2UTCTime(int week, double sec, double leapSec);
u64 GPSTime2Monotonic_msec(int week, double msec);
void Monotonic_msec2GPSTime(u64 msec, u32* week, u32* msecOfWeek);

// Navigation parameters of a solution.

// Nonzero when gpsFix is below 3 or 250 and above.
int gpsIsBadSolutionUBX(const _t_UBX_NAV_SOL_Msg* sol);
int gpsIsBadSolutionQeL(const _t_QEL_GPS_SOL_Msg* sol);

double gpsGetSpd2dFromENUspd(const double enu[3]);
double gpsGetSpd3dFromENUspd(const double enu[3]);
double gpsGetSpd3dFromECEFspd(const double ecef[3]);
// Degrees clockwise from north; NaN at zero horizontal speed.
double gpsGetHeadingFromENUandSpeed2d(const double enu[3], double spd2d);
double gpsGetHeadingFromENU(const double enu[3]);
double gpsGetSlopeFromENUandSpeed2d(const double enu[3], double spd2d);
double gpsGetSlopeFromENU(const double enu[3]);

// Yaw rate (deg/s) between two ENU velocities dt seconds apart; left alone
// when the speeds or the time step are too small.
void gpsCalcOmegaFromENUspds(const double prev[3], const double cur[3], double* yawRate, double dt,
                             double spd2dPrev, double spd2dCur);
void gpsCalcOmegaFromENUspd(const double prev[3], const double cur[3], double* yawRate, double dt);
// Lateral and longitudinal accelerations (g); the yaw rate is not touched.
void gpsCalcAccelsFromENUspds(const double prev[3], const double cur[3], _t_s_gps_dyn_par* out, double dt,
                              double spd2dCur, double spd3dCur);
void gpsCalcAccelsFromENUspd(const double prev[3], const double cur[3], _t_s_gps_dyn_par* out, double dt);

// Fills one entry of each output array per good solution, in input order.
void gpsConvSolutionToNavAndKin(const _t_QEL_GPS_SOL_Msg* sols, u32 count, double* times, _t_s_ecef_d* pos,
                                _t_s_ecef_d* vel, _t_s_lla_d* lla, _t_s_enu_d* enuPos, _t_s_enu_d* enuVel,
                                _t_s_gps_kin_par* kin, _t_s_gps_nav_par* nav, double lat0, double lon0);
// dyn[i-1] describes the step from solution i-1 to i; the last entry is not written.
void gpsConvNavAndKinToDyn(const double* times, const _t_s_enu_d* vel, const _t_s_gps_nav_par* nav, u32 count,
                           _t_s_gps_dyn_par* dyn);

double geoConvEnuSpeed2D(const _t_s_vec3_time_d* v);
double geoConvEnuSpeed3D(const _t_s_vec3_time_d* v);
// Averages over a series of time-stamped ENU velocities.
void geoConvEnuToDynPar(const _t_s_vec3_time_d* v, int count, _t_s_gps_dyn_par* out);

}  // extern "C"
