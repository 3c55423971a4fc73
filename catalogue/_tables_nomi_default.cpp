/*
 * Gives a channel a default name and a display order from its quantity, object and position. One
 * walk over a constant table collects the exact row and two wider fallback rows, and the name and
 * order lookups then choose among them from the most to the least specific. The order lookup by
 * function id only splits the id and hands over to the triple form. Row order matters: among equal
 * triples the first wins, while a fallback takes the last row seen. The names are std::string, so
 * the table is built at start-up and static initialisers in other source files must not count on
 * it.
 */
#include "_tables_nomi_default.h"

#include "funzioni.h"

// A repeated triple is never the exact result but can serve as a fallback: 18, 66, 0 finds the row
// with order 801, while 18, 66, 5 has no row and takes the later 18, 66, 0 row with order 800. The
// end row must stay last, since nothing behind it is read. Dropping rows without lowering
// kNUM_GF_OM_POS_NOME leaves zero-filled rows behind it.
const SGFOMNomeOrder gf_om_pos_nome[kNUM_GF_OM_POS_NOME] = {
    {1, 5, 0, "Pct Brake Load", 730},
    {1, 8, 0, "Pct Engine Load", 731},
    {1, 6, 4, "Pct Clutch Load", 732},
    {1, 11, 0, "Pct Fuel Level", 733},
    {1, 29, 0, "Pct Throttle Load", 734},
    {1, 0, 0, "Percent", 735},
    {2, 5, 0, "Rate Brake Load", 780},
    {2, 8, 0, "Rate Engine Load", 781},
    {2, 29, 0, "Rate Thrtle Load", 782},
    {2, 0, 0, "Rate", 783},
    {3, 34, 0, "Inline Accel", 300},
    {3, 35, 0, "Lateral Accel", 301},
    {3, 36, 0, "Vertical Accel", 302},
    {3, 0, 0, "Acceleration", 303},
    {4, 27, 0, "Steering Pos", 720},
    {4, 0, 0, "Angle", 729},
    {5, 34, 0, "Roll Rate", 320},
    {5, 35, 0, "Pitch Rate", 321},
    {5, 36, 0, "Yaw Rate", 322},
    {5, 0, 0, "Ang Velocity", 323},
    {6, 12, 0, "Gear", 100},
    {6, 10, 0, "Error Code", 7040},
    {6, 43, 0, "Status Code or Bit Fields", 7000},
    {6, 49, 22, "Wheel Drive", 7020},
    {6, 0, 0, "Code", 7010},
    {7, 20, 0, "Latitude", 1000},
    {7, 21, 0, "Longitude", 1001},
    {7, 2, 0, "Altitude", 1002},
    {7, 20, 23, "Latitude for Vistaro", 1003},
    {7, 21, 23, "Longitude for Vistaro", 1004},
    {7, 2, 23, "Altitude for Vistaro", 1005},
    {7, 0, 0, "Coordinate", 1006},
    {8, 44, 0, "Odometer Total", 900},
    {8, 45, 0, "Odometer ", 901},
    {8, 0, 0, "Distance", 902},
    {9, 0, 0, "Frequency", 2030},
    {10, 1, 0, "Air Mass Flow", 1450},
    {10, 0, 0, "Mass Flow", 1459},
    {11, 18, 0, "Lambda Diagn", 520},
    {11, 40, 21, "Satellite Number", 1021},
    {11, 19, 5, "ECU Lap Number", 799},
    {11, 19, 0, "Lap Number", 799},
    {11, 66, 0, "Lap Number", 799},
    {11, 43, 0, "Numeric Status or Bit Fields", 6910},
    {11, 73, 0, "Digital Status", 8000},
    {11, 50, 0, "Session Number", 12010},
    {11, 47, 0, "Session Split", 12020},
    {11, 19, 23, "Lap Number for Vistaro", 8001},
    {11, 38, 23, "Best Lap Number for Vistaro", 8002},
    {11, 38, 5, "ECU Best Lap Number", 8002},
    {11, 38, 0, "Best Lap Number", 8002},
    {11, 42, 23, "Master Clock for Vistaro", 8003},
    {11, 42, 5, "ECU Master Clock", 8003},
    {11, 40, 23, "Satellite Number for Vistaro", 8004},
    {11, 0, 0, "Number", 6900},
    {12, 29, 0, "Throttle Pos", 700},
    {12, 5, 0, "Brake Pos", 701},
    {12, 6, 0, "Clutch Pos", 702},
    {12, 51, 21, "GPS Accuracy", 1020},
    {12, 0, 0, "Position", 719},
    {13, 0, 0, "Power", 2040},
    {14, 23, 0, "Oil Pressure", 600},
    {14, 4, 3, "Brake Press", 601},
    {14, 4, 14, "Wheel Brk Pr", 602},
    {14, 11, 0, "Fuel Press", 603},
    {14, 0, 0, "Pressure", 604},
    {15, 0, 0, "Engine RPM", 1},
    {16, 0, 13, "Vehicle Spd", 200},
    {16, 0, 14, "Wheel Spd", 201},
    {16, 0, 0, "Speed", 202},
    {17, 33, 0, "Water Temp", 500},
    {17, 0, 6, "Head Temp", 501},
    {17, 1, 8, "Exhaust Temp", 502},
    {17, 1, 1, "Intake Air Temp", 503},
    {17, 1, 0, "Air Temp", 504},
    {17, 23, 0, "Oil Temp", 505},
    {17, 0, 0, "Temperature", 509},
    {17, 18, 0, "Lambda Temp", 506},
    {17, 68, 0, "Belt Temp", 507},
    {18, 54, 6, "Engine Off Time", 1600},
    {18, 54, 0, "Off Time", 1629},
    {18, 19, 5, "ECU Lap Time", 801},
    {18, 19, 23, "Lap Time for Vistaro", 801},
    {18, 19, 0, "Lap Time", 801},
    {18, 66, 0, "Lap Time", 801},
    {18, 46, 0, "Running Lap Time", 802},
    {18, 67, 0, "Running Sess Time", 803},
    {18, 39, 0, "Predictive Time", 810},
    {18, 55, 0, "Diff vs Best Lap Time of Run", 811},
    {18, 71, 0, "Diff vs Best Lap Time of Today", 812},
    {18, 72, 0, "Diff vs Best Lap Time", 813},
    {18, 56, 0, "Diff vs Previous Lap Time", 814},
    {18, 57, 0, "Diff vs Reference Lap Time", 815},
    {18, 38, 23, "Best Lap Time for Vistaro", 821},
    {18, 38, 5, "ECU Best Lap Time", 821},
    {18, 38, 0, "Best Lap Time", 820},
    {18, 44, 0, "Total Odometer Time", 950},
    {18, 45, 0, "Resettable Odometer Time", 951},
    {18, 19, 23, "Lap Time for Vistaro", 800},
    {18, 66, 0, "Lap Time", 800},
    {18, 0, 0, "Time", 890},
    {18, 74, 23, "Unix System Time for Vistaro", 891},
    {18, 42, 23, "Unix System Time for Vistaro", 891},
    {39, 74, 23, "UTC Hour for Vistaro", 894},
    {19, 0, 0, "Torque", 1700},
    {20, 70, 0, "Speed Limiter", 1800},
    {20, 0, 11, "Susp Speed", 1801},
    {20, 0, 0, "Speed (Velocity)", 1802},
    {21, 3, 0, "Battery Voltage", 1100},
    {21, 12, 0, "Gear Barrel", 101},
    {21, 0, 20, "Voltage UD", 1110},
    {21, 0, 0, "Voltage", 1190},
    {22, 11, 0, "Fuel Level", 1200},
    {22, 0, 0, "Volume", 1210},
    {23, 0, 0, "Volume in lap", 1250},
    {24, 11, 0, "Fuel Flow", 1300},
    {24, 0, 0, "Volume Flow", 1390},
    {25, 74, 23, "UTC Date for Vistaro", 892},
    {25, 0, 0, "Date", 893},
    {26, 0, 0, "Pckg", 90000},
    {27, 0, 0, "Current", 3000},
    {29, 0, 0, "RPM on sec", 1490},
    {30, 9, 0, "Lambda of Engine Output", 1500},
    {30, 18, 0, "Lambda", 1501},
    {30, 25, 0, "AFR", 1502},
    {30, 0, 8, "Exhaust Lambda", 1503},
    {30, 0, 0, "Generic Lambda", 1590},
    {31, 12, 0, "Gear", 102},
    {31, 0, 0, "Generic Gear", 103},
    {32, 0, 0, "High Voltage", 3500},
    {33, 0, 0, "Brightness", 4000},
    {34, 0, 0, "Consumption", 5000},
    {35, 0, 0, "Economy", 5010},
    {36, 0, 0, "Grip", 5100},
    {37, 34, 0, "Magnetometer X", 340},
    {37, 35, 0, "Magnetometer Y", 341},
    {37, 36, 0, "Magnetometer Z", 342},
    {37, 0, 0, "Magnetometer", 343},
    {38, 49, 8, "TurboRpm", 20},
    {38, 0, 0, "High Rpm", 21},
    {kFID_PHI_FINE_TABELLA, kFID_OBJ_FINE_TABELLA, 0, "", kFID_ORDER_NESSUNO},
};

namespace {

// Rows found by one walk over the table: the exact row, and the last rows of
// the wanted quantity and object, and of the wanted quantity.
struct SRigheTrovate {
    // Null when the triple has no row. The pointers lead into the constant table, so they outlive
    // the walk.
    const SGFOMNomeOrder* esatta = nullptr;
    // Beside an exact row this can only be a row above it, because the walk stops there.
    const SGFOMNomeOrder* ultima_gf_om = nullptr;
    // Set by each inexact row of the quantity, whatever its object, so it is non-null whenever
    // ultima_gf_om is.
    const SGFOMNomeOrder* ultima_gf = nullptr;
};

// For 14, 4, 0 there is no exact row: {14, 4, 3} and then {14, 4, 14} match the object, the second
// replacing the first, and ultima_gf ends on {14, 0, 0}. The name is then "Wheel Brk Pr", not
// "Pressure".
SRigheTrovate CercaRighe(u32 grandezza, u32 oggetto, u32 posizione) {
    SRigheTrovate r;
    for (u32 i = 0; i < kNUM_GF_OM_POS_NOME; ++i) {
        const SGFOMNomeOrder& riga = gf_om_pos_nome[i];
        // Tested before the comparison with the wanted quantity, so asking for the end row's own
        // quantity finds nothing.
        if (riga.grandezza == kFID_PHI_FINE_TABELLA) break;
        if (riga.grandezza != grandezza) continue;
        if (riga.oggetto == oggetto) {
            if (riga.posizione == posizione) {
                r.esatta = &riga;
                // Going on would let a later duplicate replace this row, such as the second {18,
                // 19, 23}, whose order is 800 instead of 801.
                break;
            }
            r.ultima_gf_om = &riga;
        }
        r.ultima_gf = &riga;
    }
    return r;
}

}  // namespace

// An unknown object falls back to its quantity: 4, 99, 0 gives "Angle". A quantity without rows,
// such as 28, gives an empty string.
std::string IFunzioni::GetNomeFisObjPosConfig(u32 grandezza, u32 oggetto, u32 posizione) {
    const SRigheTrovate r = CercaRighe(grandezza, oggetto, posizione);
    // An empty name counts as no answer and passes the choice on to the wider row.
    if (r.esatta != nullptr && !r.esatta->nome.empty()) return r.esatta->nome;
    if (r.ultima_gf_om != nullptr && !r.ultima_gf_om->nome.empty()) return r.ultima_gf_om->nome;
    return r.ultima_gf != nullptr ? r.ultima_gf->nome : std::string();
}

// Keeps the same preference as the name lookup, so 17, 23, 5 gives 505 to go with "Oil Temp".
u32 IFunzioni::GetFIDOrder(u32 grandezza, u32 oggetto, u32 posizione) {
    const SRigheTrovate r = CercaRighe(grandezza, oggetto, posizione);
    // kFID_ORDER_NESSUNO is the largest u32, so this comparison accepts all other orders, zero
    // included.
    if (r.esatta != nullptr && r.esatta->ordine < kFID_ORDER_NESSUNO) return r.esatta->ordine;
    if (r.ultima_gf_om != nullptr && r.ultima_gf_om->ordine < kFID_ORDER_NESSUNO)
        return r.ultima_gf_om->ordine;
    return r.ultima_gf != nullptr ? r.ultima_gf->ordine : kFID_ORDER_NESSUNO;
}

// Ids that differ only outside these three parts get the same order.
u32 IFunzioni::GetFIDOrder(u32 fid) {
    const _t_qel_funpos f(fid);
    return GetFIDOrder(f.grandezza(), f.oggetto(), f.posizione());
}
