// Field name tables of the function identifier and the functions with names
// of their own.
#include "_tables_funzioni_pvt.h"

// In this and the following field tables the first number of a row equals its position, and
// qelFunGetNomeCampo relies on that by indexing directly. Inserting or reordering rows would give
// existing identifiers wrong names. A new value goes at the end, with the row constant raised;
// raising the constant alone would leave a zero-filled row with null texts.
const t_SNomeCampoFunz grandezza_fisica_FunzQel[kNUM_GRANDEZZA_FISICA] = {
    {0, "FID_PHI_UNDEFINED", "---", ""},
    {1, "FID_PHI_PERCENT", "%", "Percent"},
    {2, "FID_PHI_PERCENT_SEC_RATIO", "%/s", "Percent/sec"},
    {3, "FID_PHI_ACCELERATION", "Acc", "Acceleration"},
    {4, "FID_PHI_ANGLE", "Ang", "Angle"},
    {5, "FID_PHI_ANGLE_SEC_RATIO", "An/s", "Ang Velocity"},
    {6, "FID_PHI_CODE", "Code", "Code"},
    {7, "FID_PHI_COORDINATE", "Cord", "Coordinate"},
    {8, "FID_PHI_DISTANCE", "Dist", "Distance"},
    {9, "FID_PHI_FREQUENCY", "Freq", "Frequency"},
    {10, "FID_PHI_MASS_SEC_RATIO", "Ma/s", "Mass Flow"},
    {11, "FID_PHI_NUMBER", "#", "Number"},
    {12, "FID_PHI_POSITION", "Pos", "Position"},
    {13, "FID_PHI_POWER", "Pwr", "Power"},
    {14, "FID_PHI_PRESSURE", "Press", "Pressure"},
    {15, "FID_PHI_RPM", "rpm", "Engine RPM"},
    {16, "FID_PHI_SPEED", "Spd", "Speed"},
    {17, "FID_PHI_TEMPERATURE", "Tmp", "Temperature"},
    {18, "FID_PHI_TIME", "Time", "Time"},
    {19, "FID_PHI_TORQUE", "Trq", "Torque"},
    {20, "FID_PHI_VELOCITY", "Vel", "Speed (Velocity)"},
    {21, "FID_PHI_VOLTAGE", "V", "Voltage"},
    {22, "FID_PHI_VOLUME", "Vol", "Volume"},
    {23, "FID_PHI_VOLUME_LAP_PRODUCT", "Vo*L", "Volume on lap"},
    {24, "FID_PHI_VOLUME_SEC_RATIO", "Vo/s", "Volume Flow"},
    {25, "FID_PHI_DATE", "Date", "Date"},
    {26, "FID_PHI_PACKAGE", "Pckt", "Packet"},
    {27, "FID_PHI_CURRENT", "Curr", "Current"},
    {28, "FID_PHI_CUSTOM", "Cust", "Custom"},
    {29, "FID_PHI_RPM_SEC", "rpm/s", "RPM/sec"},
    {30, "FID_PHI_LAMBDA", "Lbda", "Lambda"},
    {31, "FID_PHI_GEAR", "Gear", "Gear"},
    {32, "FID_PHI_HI_VOLTAGE", "HiV", "High Voltage"},
    {33, "FID_PHI_BRIGHTNESS", "Lum", "Brightness"},
    {34, "FID_PHI_CONSUMO", "Cons", "Consumption"},
    {35, "FID_PHI_RESA_KM", "Econ", "Economy"},
    {36, "FID_PHI_GRIP", "Grip", "Grip"},
    {37, "FID_PHI_MAGNETIC_FIELD", "mG", "Magn Field"},
    {38, "FID_PHI_HI_RPM", "krpm", "High RPM"},
    {39, "FID_PHI_HOUR", "hhmmss", "Hour"},
};

// GPS (21) and ECU GPS (23) are separate positions, so the same quantity from the two sources has
// different identifiers.
const t_SNomeCampoFunz posizione_FunzQel[kNUM_POSIZIONE] = {
    {0, "FID_POS_UNDEFINED", "---", ""},
    {1, "FID_POS_ADMISSION", "Adm", "Admission"},
    {2, "FID_POS_QELDEVICE", "QelDv", "Qel Device"},
    {3, "FID_POS_BRAKE", "Brk", "Brake"},
    {4, "FID_POS_CLUTCH", "Clt", "Clutch"},
    {5, "FID_POS_ECU", "ECU", "ECU"},
    {6, "FID_POS_ENGINE", "Eng", "Engine"},
    {7, "FID_POS_ENVIRONMENT", "Env", "Environment"},
    {8, "FID_POS_EXHAUST", "Exh", "Exhaust"},
    {9, "FID_POS_GEARBOX", "GBox", "Gear Box"},
    {10, "FID_POS_STEERING", "Steer", "Steer"},
    {11, "FID_POS_SUSPENSION", "Susp", "Suspension"},
    {12, "FID_POS_TRANSMISSION", "Trans", "Transmission"},
    {13, "FID_POS_VEHICLE", "Veh", "Vehicle"},
    {14, "FID_POS_WHEEL", "Wheel", "Wheel"},
    {15, "FID_POS_COOLING_SYSTEM", "ColSy", "Cooling System"},
    {16, "FID_POS_EVENT_RUN", "EvtRu", "Event/Run"},
    {17, "FID_POS_AERODYNAMICS", "Aero", "Aerodynamics"},
    {18, "FID_POS_RACER", "Racer", "Racer"},
    {19, "FID_POS_TRACK", "Track", "Track"},
    {20, "FID_POS_CUSTOM", "Cust", "Custom"},
    {21, "FID_POS_GPS", "GPS", "GPS"},
    {22, "FID_POS_DIFFERENTIAL", "Diff", "Differential"},
    {23, "FID_POS_ECU_GPS", "ECGPS", "ECU GPS"},
    {24, "FID_POS_TURBO", "Turbo", "Turbo"},
    {25, "FID_POS_BLINKER", "Blnkr", "Blinker"},
};

// Total and resettable odometer differ only by case in their texts, "ODO" and "odo", so a
// comparison that ignores case would confuse them.
const t_SNomeCampoFunz dettagli_FunzQel[kNUM_DETTAGLI] = {
    {0, "FID_DETTAGLI_UNDEF", "---", ""},
    {1, "FID_DETTAGLI_LAPTIME", "Lap", "Lap"},
    {2, "FID_DETTAGLI_DATETIME", "DtTme", "Date Time"},
    {3, "FID_DETTAGLI_GPS", "GPS", "GPS"},
    {4, "FID_DETTAGLI_MISURE_VISTAR_BASE", "Mis", "Mis"},
    {5, "FID_DETTAGLI_TOTAL_ODOMETER", "ODO", "ODO"},
    {6, "FID_DETTAGLI_RESETTABLE_ODOMETER", "odo", "odo"},
    {7, "FID_DETTAGLI_MYLAPS_LAPTIME", "MLaLT", "MyLaps Lap Time"},
    {8, "FID_DETTAGLI_MYLAPS_GAP", "MLaGA", "MyLaps Gap"},
    {9, "FID_DETTAGLI_MYLAPS_PERSONAL", "MLaPe", "MyLaps Personal"},
    {10, "FID_DETTAGLI_BEST_TIME", "bestT", "bestT"},
    {11, "FID_DETTAGLI_ROLL_TIME", "rolT", "rolT"},
};

// The three specialisation tables share the same small numbers: 1 is "UBX" here, "1G" for lap
// times and "GapA" for MyLaps. The caller has to pick the right table. Value 0 is a real entry in
// all three, not a mark for undefined.
const t_SNomeCampoFunz specializzazione_gps_FunzQel[kNUM_SPECIALIZZAZIONE_GPS] = {
    {0, "FID_SPEC_GPS_QELNAVSOL", "Qel", "Qel"},
    {1, "FID_SPEC_GPS_UBXNAVSOL", "UBX", "UBX"},
};

// The numbers do not follow the generations: 0 is "2G" and 1 is "1G".
const t_SNomeCampoFunz specializzazione_laptime_FunzQel[kNUM_SPECIALIZZAZIONE_LAPTIME] = {
    {0, "FID_SPEC_LAPTIME_QEL2G", "2G", "2G"},
    {1, "FID_SPEC_LAPTIME_QEL1G", "1G", "1G"},
    {2, "FID_SPEC_LAPTIME_QEL2Gv2", "2G2", "2G2"},
    {3, "FID_SPEC_LAPTIME_QEL2Gv3", "2G3", "2G3"},
};

// Each class entry is its absolute counterpart plus 3: gap is 1 absolute and 4 for the class.
const t_SNomeCampoFunz specializzazione_mylaps_FunzQel[kNUM_SPECIALIZZAZIONE_MYLAPS] = {
    {0, "FID_SPEC_MYLAPS_LAPTIME_ABS", "LTA", "Lap Time Abs"},
    {1, "FID_SPEC_MYLAPS_GAP_ABS", "GapA", "Gap Abs"},
    {2, "FID_SPEC_MYLAPS_PERSONAL_ABS", "PerA", "Personal Abs"},
    {3, "FID_SPEC_MYLAPS_LAPTIME_CLASS", "LTC", "Lap Time Class"},
    {4, "FID_SPEC_MYLAPS_GAP_CLASS", "GapC", "Gap Class"},
    {5, "FID_SPEC_MYLAPS_PERSONAL_CLASS", "PerC", "Personal Class"},
};

// Row 0 has empty texts in the four direction tables, where the quantity, position and detail
// tables show "---".
const t_SNomeCampoFunz inout_FunzQel[kNUM_INOUT] = {
    {0, "FID_INOUT_UNDEF", "", ""},
    {1, "FID_INOUT_OUT", "O", "Out"},
    {2, "FID_INOUT_IN", "I", "In"},
    {3, "FID_INOUT_CENTER", "M", "Middle"},
};

// Short letters are unique only within one table: "R" is right here and rear in frontrear_FunzQel,
// and "C" is the centre in both.
const t_SNomeCampoFunz leftright_FunzQel[kNUM_LEFTRIGHT] = {
    {0, "FID_LEFTRIGHT_UNDEF", "", ""},
    {1, "FID_LEFTRIGHT_RIGHT", "R", "Right"},
    {2, "FID_LEFTRIGHT_LEFT", "L", "Left"},
    {3, "FID_LEFTRIGHT_CENTER", "C", "Center"},
};

const t_SNomeCampoFunz frontrear_FunzQel[kNUM_FRONTREAR] = {
    {0, "FID_FRONTREAR_UNDEF", "", ""},
    {1, "FID_FRONTREAR_REAR", "R", "Rear"},
    {2, "FID_FRONTREAR_FRONT", "F", "Front"},
    {3, "FID_FRONTREAR_CENTER", "C", "xCenter"},
};

// The long names "xCenter" and "zCenter" keep the front-rear and up-down centres apart from the
// plain "Center" of left-right.
const t_SNomeCampoFunz updown_FunzQel[kNUM_UPDOWN] = {
    {0, "FID_UPDOWN_UNDEF", "", ""},
    {1, "FID_UPDOWN_DOWN", "D", "Down"},
    {2, "FID_UPDOWN_UP", "U", "Up"},
    {3, "FID_UPDOWN_CENTER", "C", "zCenter"},
};

// The identifiers agree with the field tables above. 0x48611 has 17 (Temperature) in its low seven
// bits and 9 (Gear Box) from bit 15 up. For the rear left wheel speed, 0x3070010 >> 23 is 6,
// binary 01 10: 1 is Rear and 2 is Left. The text columns come first and the identifier last,
// unlike the camera tables.
const t_SFunzioneQel funz_Qel[] = {
    {"GBxT", "Gear Box Temp", "FG_GEAR_BOX_TEMP", 0x48611u},
    {"APPS", "Admission Pedal", "FG_ADMISSION_PPS", 0x8C01u},
    {"AirT", "Admission AirTmp", "FG_ADMISSION_AIR_TEMP", 0x8091u},
    {"TurP", "Turbo Pressure", "FG_EXHAUST_TURBO_PRESS", 0x808Eu},
    {"FEnP", "Fuel Eng Press", "FG_ENGINE_FUEL_PRESS", 0x3058Eu},
    {"FAdP", "Fuel Adm Press", "FG_ADMISSION_FUEL_PRESS", 0x858Eu},
    {"SpRL", "Speed Wheel RL", "REF_SPEED_RL", 0x3070010u},
    {"SpRR", "Speed Wheel RR", "REF_SPEED_RR", 0x2870010u},
    {"SpFL", "Speed Wheel FL", "REF_SPEED_FL", 0x5070010u},
    {"SpFR", "Speed Wheel FR", "REF_SPEED_FR", 0x4870010u},
    {"BkBl", "Brake Balance", "BRAKE_BALANCE", 0x318281u},
    {"BkPF", "Brake Press Fr", "BRAKE_PRESS_FRONT", 0x400020Eu},
    {"BkPR", "Brake Press Rr", "BRAKE_PRESS_REAR", 0x200020Eu},
    {"TipU", "Gear Tip Up", "GEAR_PEDAL_SHIFT_UP", 0x1004860Bu},
    {"TipD", "Gear Tip Down", "GEAR_PEDAL_SHIFT_DOWN", 0x804860Bu},
    {"DfMp", "Diff Map", "DIFFERENTIAL_MAP", 0x6000Bu},
    {"GeaP", "Gear Lever Pos", "GEAR_LEVER_POS", 0x60Bu},
    {"RolT", "Rolling Time", "FG_RUNNING_LAP_TIME", 0x1712u},
    {"DSG", "DSG", "DSG", 0xC00606u},
    {"wDrv", "Wheel drive", "WHEEL_DRIVE", 0x4B1886u},
    {"", "", "", kFID_FINE_TABELLA_FUNZ},
};

// Adding or removing a row stops the build until this number and its message are updated.
static_assert(sizeof(funz_Qel) / sizeof(funz_Qel[0]) == 21, "20 rows and the end row");

// Returns 21, end row included, so a loop over named functions has to stop one row earlier or at
// the end marker.
u32 getFunzQel() {
    return static_cast<u32>(sizeof(funz_Qel) / sizeof(funz_Qel[0]));
}

// Selects by position and does not compare the row's own number. With the 26 rows of
// posizione_FunzQel, value 25 gives Blinker and 26 gives nullptr, so callers must test the result.
// The count passed in must belong to the same table, because a larger one would let the index run
// past the array. The returned pointer refers to the table itself, not to a copy.
const t_SNomeCampoFunz* qelFunGetNomeCampo(const t_SNomeCampoFunz* table, u32 rows, u32 value) {
    if (table == nullptr || value >= rows) return nullptr;
    return &table[value];
}
