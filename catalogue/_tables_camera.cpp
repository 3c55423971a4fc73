/*
 * Holds the camera's constant function tables, with their row counts and two index lookups. Each
 * channel row ties a function identifier to a parameter code, unit, factors and names. Several
 * identifiers can share one code, and some identifiers appear in more than one table, so the order
 * in tabelle_Vistaro decides which row a first-match search finds. The two switch functions do not
 * read the tables; they map a few ECU GPS identifiers straight to small indexes.
 */
#include "_tables_camera.h"

#include "qel_converter_sottocampi.h"

// The identifier is the end marker; the texts are empty strings, not null pointers. Without this
// row, a walk that stops on qelFunIsFineTabellaVistaro would run past the array.
#define FINE_TABELLA \
    { kFID_FINE_TABELLA_FUNZ, "", 1.0f, kVISTARO_NO_PARAM, 1.0f, "", "", "", 36 }

// Parameter codes run from 1 to 19 in row order. Battery is the one row here whose second factor
// is not 1: it has scale 10 and fattore 1000.
const t_SFunzioneVistaro funz_Vistaro_base[] = {
    {0xF, "rpm", 1.0f, 1, 1.0f, "rpm", "Engine RPM", "RPM_MOTORE", 0},
    {0x10, "km/h", 10.0f, 2, 1.0f, "Spd", "Speed", "REF_SPEED", 6},
    {0x61F, "#", 1.0f, 3, 1.0f, "Gear", "Gear", "GEAR", 11},
    {0x1091, "C", 10.0f, 4, 1.0f, "WatT", "Water Temp", "WATER_TEMP", 6},
    {0x30011, "C", 10.0f, 5, 1.0f, "HeaT", "Head Temp", "HEAD_TEMP", 6},
    {0x40091, "C", 10.0f, 6, 1.0f, "ExhT", "Exhaust Temp", "EXHAUST_TEMP", 6},
    {0xB91, "C", 10.0f, 7, 1.0f, "OilT", "Oil Temp", "OIL_TEMP", 6},
    {0xB8E, "bar", 100.0f, 8, 1.0f, "OilP", "Oil Press", "OIL_PRESS", 6},
    {0x20E, "bar", 100.0f, 9, 1.0f, "BrkP", "Brake Press", "BRAKE_PRESS", 6},
    {0xE81, "%", 1.0f, 10, 1.0f, "ThPS", "Throttle Pos", "THROTTLE_POS", 0},
    {0x281, "%", 1.0f, 11, 1.0f, "BkPS", "Brake Pos", "BRAKE_POS", 0},
    {0x301, "%", 1.0f, 12, 1.0f, "ClPS", "Clutch Pos", "CLUTCH_POS", 0},
    {0xD84, "deg", 1.0f, 13, 1.0f, "StPS", "Steering Pos", "STEER_POS", 0},
    {0x4091E, "lambda", 100.0f, 14, 1.0f, "Lbda", "Lambda", "LAMBDA", 6},
    {0x1183, "g", 100.0f, 15, 1.0f, "LatG", "Lateral Accel", "LATERAL_ACCEL", 6},
    {0x1103, "g", 100.0f, 16, 1.0f, "LonG", "Inline Accel", "LONG_ACCEL", 6},
    {0x581, "%", 1.0f, 17, 1.0f, "FueL", "Fuel Level", "FUEL_LEVEL", 0},
    {0x195, "V", 10.0f, 18, 1000.0f, "Batt", "Battery Voltage", "BATTERY", 6},
    {0x1203, "g", 100.0f, 19, 1.0f, "VerG", "Vertical Accel", "VERTICAL_ACCEL", 6},
    FINE_TABELLA,
};

// Codes do not follow row order (0xE00C, 0xE012, 0xE013, then 0xE00F), so a row's position cannot
// be worked out from its code. Rolling Time has no camera parameter.
const t_SFunzioneVistaro funz_Vistaro_estese[] = {
    {0x68A07, "deg7", 1.0f, 0xE001, 1.0f, "Lat", "Latitude", "FV_EXT_LATITUDE", 21},
    {0x68A87, "deg7", 1.0f, 0xE002, 1.0f, "Lon", "Longitude", "FV_EXT_LONGITUDE", 21},
    {0x68107, "m", 1000.0f, 0xE003, 1.0f, "Alt", "Altitude", "HEIGHT", 6},
    {0x69214, "m/s", 100.0f, 0xE004, 3.6f, "VerV", "Vert Velocity", "VEL_VERT", 6},
    {0x68684, "deg", 100000.0f, 0xE005, 1.0f, "Hd", "Heading", "HEADING", 6},
    {0x80012, "#", 1.0f, 0xE007, 1.0f, "Time", "Time", "FV_EXT_TIME", 0},
    {0x80019, "#", 1.0f, 0xE008, 1.0f, "Date", "Date", "FV_EXT_DATE", 0},
    {0x1150B, "#", 1.0f, 0xE009, 1.0f, "Mclk", "Master Clock", "FV_MASTER_CLK", 0},
    {0x11586, "#", 1.0f, 0xE00A, 1.0f, "Msta", "Master Status", "FV_MASTER_STATUS", 0},
    {0x1586, "#", 1.0f, 0xE00B, 1.0f, "Lsta", "Local Status", "FV_LOCAL_STATUS", 0},
    {0x68B08, "km", 100000.0f, 0xE00C, 1000.0f, "LOdo", "Logging Odometer", "ODO_DISTANCE", 6},
    {0x69608, "km", 100000.0f, 0xE012, 1000.0f, "TOdo", "Total Odometer", "FV_EXT_ODOMETRO", 6},
    {0x69688, "km", 100000.0f, 0xE013, 1000.0f, "ROdo", "Resettable Odo", "FV_EXT_RESETODO", 6},
    {0xA940B, "#", 1.0f, 0xE00F, 1.0f, "NSat", "Sat Number", "FG_NUM_SAT", 0},
    {0x98008, "m", 1.0f, 0xE010, 1.0f, "LMLD", "LML Distance", "FV_EXT_LML_DIST", 0},
    {0x1392, "cs", 1.0f, 0xE011, 10.0f, "Prdc", "Predictive", "FV_EXT_PREDICTIVE", 0},
    {0x98B, "#", 1.0f, 0xF002, 1.0f, "LapN", "Lap Number", "LAP_NUM", 0},
    {0x992, "cs", 1.0f, 0xF000, 10.0f, "LapT", "Lap Time", "LAP_TIME", 0},
    {0x130B, "#", 1.0f, 0xF004, 1.0f, "BLpN", "Best Lap Number", "BEST_LAP_NUM", 0},
    {0x1312, "cs", 1.0f, 0xF005, 10.0f, "BLpT", "Best Lap Time", "BEST_LAP_TIME", 0},
    {0x1012, "cs", 0.01f, 0xB00F, 10.0f, "VRcT", "Video Rec Time", "VIDEO_REC_TIME", 6},
    {0x1712, "#", 1.0f, kVISTARO_NO_PARAM, 1.0f, "RolT", "Rolling Time", "FG_RUNNING_LAP_TIME", 6},
    FINE_TABELLA,
};

// The first four rows repeat those of funz_Vistaro_estese; the others add further identifiers for
// the same four parameters. Lap time, for example, is reached from 0x992, 0x2112, 0x28992 and
// 0xB8992, all with code 0xF000. A change to one parameter's unit or factors has to be made in
// each of its rows.
const t_SFunzioneVistaro funz_Vistaro_lap[] = {
    {0x992, "cs", 1.0f, 0xF000, 10.0f, "LapT", "Lap Time", "LAP_TIME", 0},
    {0x98B, "#", 1.0f, 0xF002, 1.0f, "LapN", "Lap Number", "LAP_NUM", 0},
    {0x130B, "#", 1.0f, 0xF004, 1.0f, "BLpN", "Best Lap Number", "BEST_LAP_NUM", 0},
    {0x1312, "cs", 1.0f, 0xF005, 10.0f, "BLpT", "Best Lap Time", "BEST_LAP_TIME", 0},
    {0x2112, "cs", 1.0f, 0xF000, 10.0f, "LapT", "Lap Time", "LAP_TIME", 0},
    {0x28992, "cs", 1.0f, 0xF000, 10.0f, "LapT", "Lap Time", "LAP_TIME", 0},
    {0xB8992, "cs", 1.0f, 0xF000, 10.0f, "LapT", "Lap Time", "LAP_TIME", 0},
    {0x210B, "#", 1.0f, 0xF002, 1.0f, "LapN", "Lap Number", "LAP_NUM", 0},
    {0x2898B, "#", 1.0f, 0xF002, 1.0f, "LapN", "Lap Number", "LAP_NUM", 0},
    {0xB898B, "#", 1.0f, 0xF002, 1.0f, "LapN", "Lap Number", "LAP_NUM", 0},
    {0x2930B, "#", 1.0f, 0xF004, 1.0f, "BLpN", "Best Lap Number", "BEST_LAP_NUM", 0},
    {0xB930B, "#", 1.0f, 0xF004, 1.0f, "BLpN", "Best Lap Number", "BEST_LAP_NUM", 0},
    {0x29312, "cs", 1.0f, 0xF005, 10.0f, "BLpT", "Best Lap Time", "BEST_LAP_TIME", 0},
    {0xB9312, "cs", 1.0f, 0xF005, 10.0f, "BLpT", "Best Lap Time", "BEST_LAP_TIME", 0},
    FINE_TABELLA,
};

// Four identifiers lead to system time, 0xA000. Three of them, 0xBA512, 0xB9512 and 0xB950B, are
// also in funz_Vistaro_gps as master clock, 0xE009; this table comes earlier in tabelle_Vistaro,
// so a first-match search over all the tables yields system time.
const t_SFunzioneVistaro funz_Vistaro_sysTime[] = {
    {0xBA512, "s", 1.0f, 0xA000, 1.0f, "SysT", "System Time (Unix)", "SYS_TIME_UNIX", 0},
    {0xBA519, "Date", 1.0f, 0xA001, 1.0f, "Date", "Date (UTC)", "DATE_UTC", 0},
    {0xBA527, "hhmmss", 1.0f, 0xA002, 1.0f, "Hour", "Hour (UTC)", "HOUR_UTC", 0},
    {0xB9512, "s", 1.0f, 0xA000, 1.0f, "SysT", "System Time (Unix)", "SYS_TIME_UNIX", 0},
    {0x2950B, "s", 1.0f, 0xA000, 1.0f, "SysT", "System Time (Unix)", "SYS_TIME_UNIX", 0},
    {0xB950B, "s", 1.0f, 0xA000, 1.0f, "SysT", "System Time (Unix)", "SYS_TIME_UNIX", 0},
    FINE_TABELLA,
};

// The first five rows repeat those of funz_Vistaro_estese. The others add variants that keep the
// low 16 bits: 0x68A07, 0x28A07, 0xB8A07 and 0xA8A07 are all latitude, 0xE001. The id text is not
// unique to a code, as 0xE009 appears with both "FV_MASTER_CLK" and "Master_Clock".
const t_SFunzioneVistaro funz_Vistaro_gps[] = {
    {0x68A07, "deg7", 1.0f, 0xE001, 1.0f, "Lat", "Latitude", "FV_EXT_LATITUDE", 21},
    {0x68A87, "deg7", 1.0f, 0xE002, 1.0f, "Lon", "Longitude", "FV_EXT_LONGITUDE", 21},
    {0x68107, "m", 1000.0f, 0xE003, 1.0f, "Alt", "Altitude", "HEIGHT", 6},
    {0x1150B, "#", 1.0f, 0xE009, 1.0f, "Mclk", "Master Clock", "FV_MASTER_CLK", 0},
    {0xA940B, "#", 1.0f, 0xE00F, 1.0f, "NSat", "Sat Number", "FG_NUM_SAT", 0},
    {0x28A07, "deg7", 1.0f, 0xE001, 1.0f, "Lat", "Latitude", "FV_EXT_LATITUDE", 21},
    {0xB8A07, "deg7", 1.0f, 0xE001, 1.0f, "Lat", "Latitude", "FV_EXT_LATITUDE", 21},
    {0xA8A07, "deg7", 1.0f, 0xE001, 1.0f, "Lat", "Latitude", "FV_EXT_LATITUDE", 21},
    {0x28A87, "deg7", 1.0f, 0xE002, 1.0f, "Lon", "Longitude", "FV_EXT_LONGITUDE", 21},
    {0xB8A87, "deg7", 1.0f, 0xE002, 1.0f, "Lon", "Longitude", "FV_EXT_LONGITUDE", 21},
    {0xA8A87, "deg7", 1.0f, 0xE002, 1.0f, "Lon", "Longitude", "FV_EXT_LONGITUDE", 21},
    {0x28107, "m", 1000.0f, 0xE003, 1.0f, "Alt", "Altitude", "HEIGHT", 6},
    {0xB8107, "m", 1000.0f, 0xE003, 1.0f, "Alt", "Altitude", "HEIGHT", 6},
    {0xA8107, "m", 1000.0f, 0xE003, 1.0f, "Alt", "Altitude", "HEIGHT", 6},
    {0xB950B, "#", 1.0f, 0xE009, 1.0f, "Mclk", "Master Clock", "FV_MASTER_CLK", 0},
    {0xB9512, "s", 1.0f, 0xE009, 1.0f, "Mclk", "Master Clock", "Master_Clock", 0},
    {0xBA512, "s", 1.0f, 0xE009, 1.0f, "Mclk", "Master Clock", "Master_Clock", 0},
    {0x2940B, "#", 1.0f, 0xE00F, 1.0f, "NSat", "Sat Number", "FG_NUM_SAT", 0},
    {0xB940B, "#", 1.0f, 0xE00F, 1.0f, "NSat", "Sat Number", "FG_NUM_SAT", 0},
    FINE_TABELLA,
};

// Apart from the two odometer rows, which have no parameter, these rows reuse codes of
// funz_Vistaro_base: calculated gear shares code 3 with gear, and four more lambda identifiers
// share code 14. A code therefore does not identify a single function.
const t_SFunzioneVistaro funz_AddTo_Vistaro_base[] = {
    {0x1608, "km", 1.0f, kVISTARO_NO_PARAM, 1.0f, "Odo", "total", "ODO_DIST_TOTAL", 3},
    {0x1688, "km", 1.0f, kVISTARO_NO_PARAM, 1.0f, "OdoN", "trip", "ODO_DIST_PARTIAL", 6},
    {0x606, "#", 1.0f, 3, 1.0f, "ClGr", "Calculated Gear", "CALC GEAR", 15},
    {0xC0061F, "#", 1.0f, 3, 1.0f, "ClGr", "Calculated Gear", "CALC GEAR2", 15},
    {0x1820E, "bar", 100.0f, 9, 1.0f, "BrkP", "Brake Press", "BRAKE_PRESS", 6},
    {0x91, "C", 10.0f, 6, 1.0f, "ExhT", "Exhaust Temp", "EXHAUST_TEMP", 6},
    {0xE81, "%", 1.0f, 10, 1.0f, "ThPS", "Throttle Pos", "THROTTLE_POS", 0},
    {0x18281, "%", 1.0f, 11, 1.0f, "BkPS", "Brake Pos", "BRAKE_POS", 0},
    {0x20301, "%", 1.0f, 12, 1.0f, "ClPS", "Clutch Pos", "CLUTCH_POS", 0},
    {0x49E, "lambda", 100.0f, 14, 1.0f, "Lbda", "Lambda", "LAMBDA", 6},
    {0x50D84, "deg", 1.0f, 13, 1.0f, "StPS", "Steering Pos", "STEER_POS", 0},
    {0x91E, "lambda", 100.0f, 14, 1.0f, "Lbda", "Lambda", "LAMBDA", 6},
    {0x4001E, "lambda", 100.0f, 14, 1.0f, "Lbda", "Lambda", "LAMBDA", 6},
    {0xC4001E, "lambda", 100.0f, 14, 1.0f, "Lbda", "Lambda", "LAMBDA", 6},
    FINE_TABELLA,
};
#undef FINE_TABELLA

// Works only where the array bound is visible. The header declares the tables without a size, so
// other sources cannot apply sizeof and must call the functions below.
#define NUM_RIGHE(t) static_cast<u32>(sizeof(t) / sizeof((t)[0]))

u32 getFunzVisSize() {
    return NUM_RIGHE(funz_Vistaro_base);
}
u32 getFunzVisEstSize() {
    return NUM_RIGHE(funz_Vistaro_estese);
}
u32 getFunzVisLapSize() {
    return NUM_RIGHE(funz_Vistaro_lap);
}
u32 getFunzVisSysTimeSize() {
    return NUM_RIGHE(funz_Vistaro_sysTime);
}
u32 getFunzVisGpsSize() {
    return NUM_RIGHE(funz_Vistaro_gps);
}
// Counts funz_AddTo_Vistaro_base: 14 channel rows and the end row, 15.
u32 getAddToVisEstSize() {
    return NUM_RIGHE(funz_AddTo_Vistaro_base);
}

#undef NUM_RIGHE

u32 getSottocampiMisVistarSize() {
    return getNumSottocampiMisVistar();
}

// Each table must stay paired with its own count function, or a loop bounded by the count could
// overrun a shorter table. A new table also needs kNUM_TABELLE_VISTARO raised.
const t_STabellaVistaro tabelle_Vistaro[kNUM_TABELLE_VISTARO] = {
    {funz_Vistaro_base, getFunzVisSize},   {funz_Vistaro_estese, getFunzVisEstSize},
    {funz_Vistaro_lap, getFunzVisLapSize}, {funz_Vistaro_sysTime, getFunzVisSysTimeSize},
    {funz_Vistaro_gps, getFunzVisGpsSize}, {funz_AddTo_Vistaro_base, getAddToVisEstSize},
};

// The index equals the low byte of the parameter code in the tables: 0xB8A07 has code 0xE001 and
// gives 1, 0xB940B has 0xE00F and gives 15. The two must be kept in step by hand.
u32 get_ext_mis_funz_idx(_t_qel_funpos fid) {
    switch (static_cast<u32>(fid)) {
        case 0xB8A07:
            return 1;  // latitude
        case 0xB8A87:
            return 2;  // longitude
        case 0xB8107:
            return 3;  // altitude
        case 0xB950B:
            return 9;  // master clock number
        case 0xB940B:
            return 15;  // satellite number
        // This identifier has no row in the six tables; index 16 matches code 0xE010, listed there
        // under 0x98008.
        case 0xB8008:
            return 16;  // distance
        default:
            return 0xFFFFFFFFu;
    }
}

// Same scheme with the 0xF000 codes: 0xB898B has code 0xF002 and gives 2. Since 0 is a valid
// result, callers must compare with 0xFFFFFFFF to detect an unknown identifier.
u32 get_lap_funz_idx(_t_qel_funpos fid) {
    switch (static_cast<u32>(fid)) {
        case 0xB8992:
            return 0;  // lap time
        case 0xB898B:
            return 2;  // lap number
        default:
            return 0xFFFFFFFFu;
    }
}
