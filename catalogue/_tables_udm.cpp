// Unit lists of the catalogue, the side choices of the positions and the
// groups of convertible units.
#include "_tables_funzioni_pvt.h"

// In the lists below the first number is an offset and the second a factor: shown value = stored
// value x factor + offset. The factor starts from the stored unit, which need not be the first
// entry's unit. The lists have no end entry, so a reader must get the length elsewhere, as
// unita_convertibili gives it for its groups.
const s_converter_data NULL_udm_associate[] = {
    {"", 0.0f, 1.0f, 0, 0, 0, -1, -1},
};

const s_converter_data no_udm_associate[] = {
    {" ", 0.0f, 1.0f, 0, 0, 0, -1, -1},
};

const s_converter_data kmh_udm_associate[] = {
    {"km/h", 0.0f, 1.0f, 1, 1, 0, -1, -1},
    {"mph", 0.0f, 0.621371f, 1, 1, 0, -1, -1},
};

// Begins with the two entries of kmh_udm_associate and adds four more units; 36 km/h is 36 x
// 0.277778 = 10 m/s.
const s_converter_data kmh_vel_udm_associate[] = {
    {"km/h", 0.0f, 1.0f, 1, 1, 0, -1, -1},     {"mph", 0.0f, 0.621371f, 1, 1, 0, -1, -1},
    {"m/s", 0.0f, 0.277778f, 1, 1, 0, -1, -1}, {"ft/s", 0.0f, 0.911344f, 1, 1, 0, -1, -1},
    {"cm/s", 0.0f, 27.7778f, 1, 1, 0, -1, -1}, {"m/min", 0.0f, 16.6667f, 1, 1, 0, -1, -1},
};

// The one list with a non-zero offset, added after scaling: 100 C gives 100 x 1.8 + 32 = 212 F.
const s_converter_data C_udm_associate[] = {
    {"C", 0.0f, 1.0f, 1, 1, 0, -1, -1},
    {"F", 32.0f, 1.8f, 1, 1, 0, -1, -1},
};

const s_converter_data bar_udm_associate[] = {
    {"bar", 0.0f, 1.0f, 2, 2, 0, -1, -1},      {"psi", 0.0f, 14.5038f, 1, 1, 0, -1, -1},
    {"kPa", 0.0f, 100.0f, 0, 0, 0, -1, -1},    {"mbar", 0.0f, 1000.0f, 0, 0, 0, -1, -1},
    {"inHg", 0.0f, 29.5301f, 0, 2, 0, -1, -1},
};

// The psi factor stands in three pressure lists and the kPa factor in two; a change to one has to
// be repeated in the others.
const s_converter_data bar_oil_udm_associate[] = {
    {"bar", 0.0f, 1.0f, 2, 2, 0, -1, -1},
    {"psi", 0.0f, 14.5038f, 1, 1, 0, -1, -1},
    {"kPa", 0.0f, 100.0f, 0, 0, 0, -1, -1},
};

const s_converter_data bar_brake_udm_associate[] = {
    {"bar", 0.0f, 1.0f, 1, 1, 0, -1, -1},
    {"psi", 0.0f, 14.5038f, 0, 0, 0, -1, -1},
};

const s_converter_data g_udm_associate[] = {
    {"g", 0.0f, 1.0f, 2, 2, 0, -1, -1},
};

const s_converter_data km_udm_associate[] = {
    {"km", 0.0f, 1.0f, 1, 1, 0, -1, -1},       {"mi", 0.0f, 0.621371f, 1, 1, 0, -1, -1},
    {"m", 0.0f, 1000.0f, 0, 0, 0, -1, -1},     {"ft", 0.0f, 3280.84f, 0, 0, 0, -1, -1},
    {"cm", 0.0f, 100000.0f, 0, 0, 0, -1, -1},  {"in", 0.0f, 39370.1f, 0, 0, 0, -1, -1},
    {"mm", 0.0f, 1000000.0f, 0, 0, 0, -1, -1},
};

const s_converter_data Hz_udm_associate[] = {
    {"Hz", 0.0f, 1.0f, 1, 1, 0, -1, -1},
    {"kHz", 0.0f, 0.001f, 3, 3, 0, -1, -1},
};

const s_converter_data ms_udm_associate[] = {
    {"ms", 0.0f, 1.0f, 0, 1, 0, -1, -1},          {"s", 0.0f, 0.001f, 3, 3, 0, -1, -1},
    {"min", 0.0f, 1.66667e-05f, 0, 0, 0, -1, -1}, {"us", 0.0f, 1000.0f, 0, 0, 0, -1, -1},
    {"h", 0.0f, 2.77778e-07f, 0, 0, 0, -1, -1},
};

// Stored in seconds, where ms_udm_associate starts from milliseconds. Swapping the lists would be
// wrong by a factor of 1000.
const s_converter_data s_udm_associate[] = {
    {"s", 0.0f, 1.0f, 0, 3, 0, -1, -1},
    {"ms", 0.0f, 1000.0f, 0, 1, 0, -1, -1},
    {"min", 0.0f, 0.0166667f, 0, 0, 0, -1, -1},
    {"h", 0.0f, 0.000277778f, 0, 0, 0, -1, -1},
};

const s_converter_data time_udm_associate[] = {
    {" ", 0.0f, 1.0f, 0, 0, 0, -1, -1},
};

const s_converter_data only_ms_udm_associate[] = {
    {"ms", 0.0f, 1.0f, 0, 0, 0, -1, -1},
};

const s_converter_data only_cs_udm_associate[] = {
    {"cs", 0.0f, 1.0f, 0, 0, 0, -1, -1},
};

const s_converter_data only_s_udm_associate[] = {
    {"s", 0.0f, 1.0f, 0, 0, 0, -1, -1},
};

const s_converter_data deg_udm_associate[] = {
    {"deg", 0.0f, 1.0f, 0, 2, 0, -1, -1},
};

const s_converter_data mV_udm_associate[] = {
    {"mV", 0.0f, 1.0f, 0, 0, 0, -1, -1},
    {"V", 0.0f, 0.001f, 3, 3, 0, -1, -1},
};

// Takes stored volts as they are, unlike mV_udm_associate: 400 is 400 V here, but 0.4 V there.
const s_converter_data HiV_udm_associate[] = {
    {"V", 0.0f, 1.0f, 0, 1, 0, -1, -1},
};

// The stored value is in millivolts although volts are the only choice: 12600 x 0.001 = 12.6 V.
const s_converter_data battery_udm_associate[] = {
    {"V", 0.0f, 0.001f, 1, 1, 1, -1, -1},
};

// A full turn is 360 deg, so 360 deg/s x 0.166667 = 60 rpm.
const s_converter_data deg_sec_udm_associate[] = {
    {"deg/s", 0.0f, 1.0f, 1, 2, 0, -1, -1},
    {"rpm", 0.0f, 0.166667f, 0, 0, 0, -1, -1},
    {"rad/s", 0.0f, 0.0174533f, 2, 3, 0, -1, -1},
};

const s_converter_data gyro_udm_associate[] = {
    {"deg/s", 0.0f, 1.0f, 1, 2, 0, -1, -1},
};

const s_converter_data kW_sec_udm_associate[] = {
    {"kW", 0.0f, 1.0f, 2, 2, 0, -1, -1},
    {"HP", 0.0f, 1.35962f, 2, 2, 0, -1, -1},
    {"CV", 0.0f, 1.34102f, 2, 2, 0, -1, -1},
    {"W", 0.0f, 1000.0f, 0, 0, 0, -1, -1},
};

// The number after the three small integers is -1 or the index of the entry with the same factor:
// USgal holds 1, the place of gal. Inserting or reordering entries means updating it.
const s_converter_data l_udm_associate[] = {
    {"l", 0.0f, 1.0f, 1, 3, 0, -1, -1},
    {"gal", 0.0f, 0.264172f, 2, 3, 0, -1, -1},
    {"USgal", 0.0f, 0.264172f, 2, 3, 0, 1, -1},
    {"UKgal", 0.0f, 0.219969f, 2, 3, 0, -1, -1},
};

// Two such links here: USgal/s points to entry 1 and USgal/h to entry 5. The hourly factors are
// the per-second ones times 3600, so 0.01 l/s is 36 l/h.
const s_converter_data l_sec_udm_associate[] = {
    {"l/s", 0.0f, 1.0f, 0, 0, 0, -1, -1},         {"gal/s", 0.0f, 0.264172f, 2, 3, 0, -1, -1},
    {"USgal/s", 0.0f, 0.264172f, 2, 3, 0, 1, -1}, {"UKgal/s", 0.0f, 0.219969f, 2, 3, 0, -1, -1},
    {"l/h", 0.0f, 3600.0f, 0, 0, 0, -1, -1},      {"gal/h", 0.0f, 951.0193f, 2, 3, 0, -1, -1},
    {"USgal/h", 0.0f, 951.0193f, 2, 3, 0, 5, -1}, {"UKgal/h", 0.0f, 791.8893f, 2, 3, 0, -1, -1},
    {"ml/s", 0.0f, 1000.0f, 0, 0, 0, -1, -1},     {"ul/s", 0.0f, 1000000.0f, 0, 0, 0, -1, -1},
};

const s_converter_data pct_udm_associate[] = {
    {"%", 0.0f, 1.0f, 2, 2, 0, -1, -1},
};

const s_converter_data pct_sec_udm_associate[] = {
    {"%/s", 0.0f, 1.0f, 1, 1, 0, -1, -1},
};

const s_converter_data code_udm_associate[] = {
    {"#", 0.0f, 1.0f, 0, 0, 0, -1, -1},
};

const s_converter_data coord_alt_udm_associate[] = {
    {"m", 0.0f, 1.0f, 2, 2, 0, -1, -1},
    {"ft", 0.0f, 3.28084f, 2, 2, 0, -1, -1},
};

const s_converter_data coord_lat_udm_associate[] = {
    {"deg", 0.0f, 1.0f, 6, 7, 5, -1, -1},
};

const s_converter_data coord_gps_udm_associate[] = {
    {"deg7", 0.0f, 1.0f, 0, 0, 0, -1, -1},
};

const s_converter_data coord_lon_udm_associate[] = {
    {"deg", 0.0f, 1.0f, 6, 7, 5, -1, -1},
};

const s_converter_data coord_udm_associate[] = {
    {"Coord", 0.0f, 1.0f, 0, 0, 0, -1, -1},
};

const s_converter_data m_udm_associate[] = {
    {"m", 0.0f, 1.0f, 0, 0, 0, -1, -1},
    {"km", 0.0f, 0.001f, 3, 3, 0, -1, -1},
    {"ft", 0.0f, 3.28084f, 0, 0, 0, -1, -1},
    {"mi", 0.0f, 0.000621371f, 3, 3, 0, -1, -1},
};

// Stored in millimetres: 25.4 x 0.0393701 = 1 in.
const s_converter_data pos_udm_associate[] = {
    {"mm", 0.0f, 1.0f, 0, 1, 0, -1, -1},
    {"in", 0.0f, 0.0393701f, 1, 3, 0, -1, -1},
};

// Same stored millimetres as pos_udm_associate, but metres come first and so are the default: 1500
// shows as 1.5 m.
const s_converter_data pos2_udm_associate[] = {
    {"m", 0.0f, 0.001f, 2, 3, 0, -1, -1},
    {"ft", 0.0f, 0.00328084f, 2, 3, 0, -1, -1},
    {"mm", 0.0f, 1.0f, 0, 1, 0, -1, -1},
    {"in", 0.0f, 0.0393701f, 1, 3, 0, -1, -1},
};

const s_converter_data kg_sec_udm_associate[] = {
    {"kg/s", 0.0f, 1.0f, 1, 1, 0, -1, -1},
    {"g/s", 0.0f, 1000.0f, 1, 1, 0, -1, -1},
    {"mg/s", 0.0f, 1000000.0f, 1, 1, 0, -1, -1},
};

// The link runs forward here: AFR, the default, points to entry 1, A/F, with the same factor.
const s_converter_data afr_udm_associate[] = {
    {"AFR", 0.0f, 1.0f, 2, 2, 0, 1, -1},
    {"A/F", 0.0f, 1.0f, 2, 2, 0, -1, -1},
};

const s_converter_data hash_udm_associate[] = {
    {"#", 0.0f, 1.0f, 0, 1, 0, -1, -1},
};

const s_converter_data rpm_udm_associate[] = {
    {"rpm", 0.0f, 1.0f, 0, 0, 0, -1, -1},
};

// Factor 1 means the stored value is already in thousands of rpm: 120 shows as 120 krpm.
const s_converter_data HiRpm_udm_associate[] = {
    {"krpm", 0.0f, 1.0f, 1, 1, 0, -1, -1},
};

const s_converter_data rpm_s_udm_associate[] = {
    {"rpm/s", 0.0f, 1.0f, 0, 0, 0, -1, -1},
};

// Stored in metres, with no entry of factor 1: 12500 shows as 12.5 km, or about 7.8 mi.
const s_converter_data km_mi_01_udm_associate[] = {
    {"km", 0.0f, 0.001f, 1, 1, 0, -1, -1},
    {"mi", 0.0f, 0.000621371f, 1, 1, 0, -1, -1},
};

// Volume per hundred distance units, so both parts convert: 0.264172 gal per litre / 0.621371 mi
// per km = 0.425143. USg/hmi links to entry 1.
const s_converter_data consumo_udm_associate[] = {
    {"l/hkm", 0.0f, 1.0f, 1, 1, 0, -1, -1},
    {"g/hmi", 0.0f, 0.425143f, 2, 3, 0, -1, -1},
    {"USg/hmi", 0.0f, 0.425143f, 2, 3, 0, 1, -1},
    {"UKg/hmi", 0.0f, 0.354005f, 2, 3, 0, -1, -1},
};

// The inverse kind of figure, distance per volume, so a larger value means less fuel used: 10 km/l
// is about 23.5 mpg.
const s_converter_data resa_km_udm_associate[] = {
    {"km/l", 0.0f, 1.0f, 1, 1, 0, -1, -1},
    {"mpg", 0.0f, 2.35215f, 1, 1, 0, -1, -1},
};

const s_converter_data grip_udm_associate[] = {
    {"ft/s2", 0.0f, 1.0f, 1, 1, 0, -1, -1},
};

const s_converter_data magnetometer_udm_associate[] = {
    {"mG", 0.0f, 1.0f, 1, 2, 0, -1, -1},
    {"uT", 0.0f, 10.0f, 1, 3, 0, -1, -1},
};

const s_converter_data lambda_udm_associate[] = {
    {"lambda", 0.0f, 1.0f, 2, 3, 1, -1, -1},
};

const s_converter_data lambda_tot_udm_associate[] = {
    {"lambda", 0.0f, 1.0f, 2, 3, 1, -1, -1},
};

const s_converter_data gear_udm_associate[] = {
    {"gear", 0.0f, 1.0f, 0, 0, 0, -1, -1},
};

const s_converter_data Nm_udm_associate[] = {
    {"Nm", 0.0f, 1.0f, 1, 1, 0, -1, -1},
};

const s_converter_data l_lap_udm_associate[] = {
    {"l*Lap", 0.0f, 1.0f, 2, 2, 0, -1, -1},
};

const s_converter_data date_udm_associate[] = {
    {"Date", 0.0f, 1.0f, 0, 0, 0, -1, -1},
};

const s_converter_data hour_udm_associate[] = {
    {"hhmmss", 0.0f, 1.0f, 0, 0, 0, -1, -1},
};

const s_converter_data pckt_udm_associate[] = {
    {"Pckt", 0.0f, 1.0f, 0, 0, 0, -1, -1},
};

const s_converter_data A_udm_associate[] = {
    {"A", 0.0f, 1.0f, 3, 3, 0, -1, -1},
};

// The codes are sums of side bits: 0x4000000 front, 0x2000000 rear, 0x1000000 left, 0x800000
// right. Front Left is 0x4000000 + 0x1000000 = 0x5000000, and Rear Right is 0x2000000 + 0x800000 =
// 0x2800000. There is no row for left or right alone.
const s_scelta_funz udfrlrs_solo_frlr[kNUM_UDFRLRS_SOLO_FRLR] = {
    {0x4000000u, "Fr", "Front"},         {0x5000000u, "FrLe", "Front Left"},
    {0x4800000u, "FrRi", "Front Right"}, {0x3000000u, "ReLe", "Rear Left"},
    {0x2800000u, "ReRi", "Rear Right"},  {0x2000000u, "Re", "Rear"},
};

// Each count must equal the number of entries in its list: too high and a reader runs past the
// array, too low and the last units drop out. Adding a unit above therefore means raising its
// count here, for example from 5 to 6 for bar_udm_associate. A new list joins the groups only
// through a row of its own, placed before the end group, with kNUM_UNITA_CONVERTIBILI raised to
// match.
const s_unita_convertibili unita_convertibili[kNUM_UNITA_CONVERTIBILI] = {
    {2, kmh_udm_associate},
    {6, kmh_vel_udm_associate},
    {2, C_udm_associate},
    {5, bar_udm_associate},
    {3, bar_oil_udm_associate},
    {2, bar_brake_udm_associate},
    {7, km_udm_associate},
    {2, Hz_udm_associate},
    {5, ms_udm_associate},
    {4, s_udm_associate},
    {2, mV_udm_associate},
    {3, deg_sec_udm_associate},
    {4, kW_sec_udm_associate},
    {4, l_udm_associate},
    {10, l_sec_udm_associate},
    {2, coord_alt_udm_associate},
    {4, m_udm_associate},
    {2, pos_udm_associate},
    {2, km_mi_01_udm_associate},
    {4, consumo_udm_associate},
    {2, resa_km_udm_associate},
    {1, grip_udm_associate},
    {0, nullptr},
};
