// Sub-field tables of the packet channels.
#include "qel_converter_generiche.h"
#include "qel_converter_sottocampi.h"

// End row for the sub-field tables, which are declared without a size and so need a mark to stop
// at. The function id is that mark: offset 0, null functions and empty names also occur together
// on a real row, the first of the camera measures. A zero id would not do either, because the
// second generation lap table has a real row with id 0 at offset 20. The macro has no trailing
// comma, so each use adds its own.
#define QEL_FINE_SOTTOCAMPI \
    { kFID_FINE_TABELLA_FUNZ, 0, kSMPL_FMT_SOTTOCAMPO_CUSTOM, nullptr, nullptr, "", "" }

namespace {
// Short name that keeps the rows readable, private to this source file. Each sub-field row marked
// with it carries at least one function, in the first or the second function column; the odometer
// times have only the second. The reverse does not hold: rows with a fixed format may carry
// functions too, such as the U32 accuracy row of sottocampi_gps_qel with gest_pacc_qel. The format
// alone therefore does not tell whether a function is involved.
constexpr s32 CUSTOM = kSMPL_FMT_SOTTOCAMPO_CUSTOM;
}

// Lap records, second generation and its version 2 (28 and 32 bytes).
const s_sottocampo sottocampi_lap_time_2G[] = {
    {0x0000190Bu, 0, kSMPL_FMT_U8, nullptr, nullptr, "nRun", "Run Number"},
    {0x0000178Bu, 1, kSMPL_FMT_U8, nullptr, nullptr, "nSpl", "Split Number"},
    {0x0000098Bu, 2, kSMPL_FMT_U16, nullptr, nullptr, "nLap", "Lap Number"},
    {0x00000992u, 4, kSMPL_FMT_TGIRO, nullptr, nullptr, "LapT", "Lap Time"},
    {0x00001792u, 8, kSMPL_FMT_TGIRO, nullptr, nullptr, "SplT", "Split Time"},
    {0x00001312u, 12, kSMPL_FMT_TGIRO, nullptr, nullptr, "", ""},
    {0x00001712u, 16, kSMPL_FMT_TGIRO, nullptr, nullptr, "RunT", "Rolling Time"},
    {0x00002192u, 16, kSMPL_FMT_TGIRO, nullptr, nullptr, "RTR", "Roll Sess T"},
    {0x00000000u, 20, kSMPL_FMT_TGIRO, nullptr, nullptr, "", ""},
    {0x00000986u, 24, kSMPL_FMT_U8, nullptr, nullptr, "", ""},
    {0x00001786u, 24, kSMPL_FMT_U8, nullptr, nullptr, "", ""},
    {0x00001306u, 24, CUSTOM, gest_lap2g_bestlap, nullptr, "", ""},
    {0x00001806u, 24, CUSTOM, gest_lap2g_bestspl, nullptr, "", ""},
    QEL_FINE_SOTTOCAMPI,
};

// Lap records, version 3 (20 bytes). The code rows lie beyond the record:
// they decode as absent without reading the packet.
const s_sottocampo sottocampi_lap_time_3G[] = {
    {0x0000190Bu, 0, kSMPL_FMT_U8, nullptr, nullptr, "nRun", "Run Number"},
    {0x0000178Bu, 1, kSMPL_FMT_U8, nullptr, nullptr, "nSpl", "Split Number"},
    {0x0000098Bu, 2, kSMPL_FMT_U16, nullptr, nullptr, "nLap", "Lap Number"},
    {0x00000992u, 4, kSMPL_FMT_TGIRO, nullptr, get_str_tempo_campo, "LapT", "Lap Time"},
    {0x00001792u, 8, kSMPL_FMT_TGIRO, nullptr, get_str_tempo_campo, "SplT", "Split Time"},
    {0x00000986u, 24, kSMPL_FMT_U8, gest_lap3g_fuori_record, get_str_lap3g_fuori_record, "", ""},
    {0x00001786u, 24, kSMPL_FMT_U8, gest_lap3g_fuori_record, get_str_lap3g_fuori_record, "", ""},
    {0x00001306u, 24, CUSTOM, gest_lap3g_fuori_record, get_str_lap3g_fuori_record, "", ""},
    {0x00001806u, 24, CUSTOM, gest_lap3g_fuori_record, get_str_lap3g_fuori_record, "", ""},
    QEL_FINE_SOTTOCAMPI,
};

// Lap records, first generation (8 bytes).
const s_sottocampo sottocampi_lap_time_1G[] = {
    {0x00000992u, 0, kSMPL_FMT_TGIRO, nullptr, nullptr, "", ""},
    {0x00001792u, 0, kSMPL_FMT_TGIRO, nullptr, nullptr, "", ""},
    {0x0000098Bu, 4, CUSTOM, gest_lap1G_lapn, nullptr, "", ""},
    {0x0000178Bu, 4, CUSTOM, gest_lap1G_splitn, nullptr, "", ""},
    {0x0000190Bu, 6, kSMPL_FMT_U8, nullptr, nullptr, "", ""},
    {0x00000986u, 7, kSMPL_FMT_U8, nullptr, nullptr, "", ""},
    {0x00001786u, 7, kSMPL_FMT_U8, nullptr, nullptr, "", ""},
    QEL_FINE_SOTTOCAMPI,
};

// Logged GPS solution (56 bytes: logger time, then the NAV-SOL payload).
const s_sottocampo sottocampi_gps_qel[] = {
    {0x000A9512u, 0, kSMPL_FMT_U32, nullptr, nullptr, "", ""},
    {0x000A9986u, 14, kSMPL_FMT_U8, nullptr, nullptr, "", ""},
    {0x000A998Cu, 28, kSMPL_FMT_U32, gest_pacc_qel, nullptr, "Accu", "GPS Accuracy"},
    {0x000A9994u, 44, kSMPL_FMT_U8, nullptr, nullptr, "", ""},
    {0x000A940Bu, 51, kSMPL_FMT_U8, nullptr, nullptr, "nSV", "Sats Number"},
    {0x000A8010u, 0, CUSTOM, gest_gps_speed_qel, nullptr, "Spd", "GPS Speed"},
    {0x000A8A07u, 0, CUSTOM, gest_gps_lat_qel, get_str_gps_lat_qel, "Lat", "Latitude"},
    {0x000A8A87u, 0, CUSTOM, gest_gps_lon_qel, get_str_gps_lon_qel, "Lon", "Longitude"},
    {0x000A8107u, 0, CUSTOM, gest_gps_alt_qel, get_str_gps_alt_qel, "Alt", "Altitude"},
    QEL_FINE_SOTTOCAMPI,
};

// Bare NAV-SOL payload (52 bytes).
const s_sottocampo sottocampi_gps_ubx[] = {
    {0x000A9986u, 10, kSMPL_FMT_U8, nullptr, nullptr, "", ""},
    {0x000A998Cu, 24, kSMPL_FMT_U8, nullptr, nullptr, "", ""},
    {0x000A9994u, 40, kSMPL_FMT_U8, nullptr, nullptr, "", ""},
    {0x000A940Bu, 47, kSMPL_FMT_U8, nullptr, nullptr, "", ""},
    {0x000A8010u, 0, CUSTOM, gest_gps_speed_ubx, nullptr, "", ""},
    QEL_FINE_SOTTOCAMPI,
};

// GPS solution record, version 2 (100 bytes).
const s_sottocampo sottocampi_gps_pvt_qel[] = {
    {0x000A9512u, 4, kSMPL_FMT_U32, nullptr, nullptr, "", ""},
    {0x000A9986u, 24, kSMPL_FMT_U8, nullptr, nullptr, "", ""},
    {0x000A940Bu, 31, kSMPL_FMT_U8, nullptr, nullptr, "nSV", "Sats Number"},
    {0x000A8107u, 44, CUSTOM, gest_gps_pvt_alt_qel, get_str_gps_pvt_alt_qel, "Alt", "Altitude"},
    {0x000A998Cu, 0, kSMPL_FMT_S32, gest_pacc_pvt_qel, nullptr, "Accu", "GPS Accuracy"},
    {0x000A9994u, 76, kSMPL_FMT_U8, nullptr, nullptr, "", ""},
    {0x000A8010u, 68, kSMPL_FMT_S32, gest_gps_pvt_speed_qel, nullptr, "Spd", "GPS Speed"},
    QEL_FINE_SOTTOCAMPI,
};

// Camera base measures.
const s_sottocampo sottocampi_mis_vistar[] = {
    {0x0000000Fu, 0, kSMPL_FMT_S32, nullptr, nullptr, "", ""},
    {0x00000E81u, 4, kSMPL_FMT_S32, nullptr, nullptr, "", ""},
    {0x0000020Eu, 8, kSMPL_FMT_FLOAT, nullptr, nullptr, "", ""},
    {0x00000D84u, 12, kSMPL_FMT_S32, nullptr, nullptr, "", ""},
    {0x0000061Fu, 16, kSMPL_FMT_S32, nullptr, nullptr, "", ""},
    QEL_FINE_SOTTOCAMPI,
};

// Odometers (12 bytes).
const s_sottocampo sottocampi_total_odometer_qel[] = {
    {0x00001612u, 0, CUSTOM, nullptr, gest_odo_time_string, "OdT", "OdoTot Time"},
    {0x00001608u, 4, kSMPL_FMT_U32, nullptr, nullptr, "OdD", "Odometer"},
    {0x00001512u, 8, kSMPL_FMT_U32, nullptr, nullptr, "", ""},
    QEL_FINE_SOTTOCAMPI,
};

// Mirrors the total odometer table: time at offset 0, distance at 4 and a third value at 8, with
// the same formats and the same time function, so a change of record layout concerns both tables.
// The first two ids differ between the tables, but the third row has id 0x00001512 in both, so
// that id alone does not tell which odometer a value came from. The short names differ only in the
// case of the first letter, "OdT" against "odT", and must be compared with case respected.
const s_sottocampo sottocampi_resettable_odometer_qel[] = {
    {0x00001692u, 0, CUSTOM, nullptr, gest_odo_time_string, "odT", "Odo Time"},
    {0x00001688u, 4, kSMPL_FMT_U32, nullptr, nullptr, "odD", "Odo Dist"},
    {0x00001512u, 8, kSMPL_FMT_U32, nullptr, nullptr, "", ""},
    QEL_FINE_SOTTOCAMPI,
};

// MyLaps transponder packets (8 bytes, bits of the whole packet).
const s_sottocampo sottocampi_mylaps_laptime[] = {
    {0x0009A08Bu, 0, CUSTOM, gest_myl_pos, gest_myl_pos_str, "", ""},
    {0x00099D12u, 0, CUSTOM, gest_laptime_myl, gest_myl_lapt_str, "", ""},
    {0x00099D0Bu, 0, CUSTOM, gest_lapnum_myl, nullptr, "", ""},
    {0x00099D86u, 0, CUSTOM, gest_mylaps_err, gest_mylaps_ltgo_str, "", ""},
    QEL_FINE_SOTTOCAMPI,
};

// The three rows share offset 0, format and first function; only the id and the second function
// tell them apart. Each id must therefore stay paired with its own text function: swapping two of
// them would put one gap's text under another gap's id, and no other column would show the
// mismatch. The offset is the same because the functions work on the bits of the whole packet, not
// on a field at a byte position.
const s_sottocampo sottocampi_mylaps_result_gap[] = {
    {0x00099E06u, 0, CUSTOM, gest_mylaps_err, gest_myl_diff_str, "", ""},
    {0x00099E86u, 0, CUSTOM, gest_mylaps_err, gest_myl_gapfr_str, "", ""},
    {0x00099F06u, 0, CUSTOM, gest_mylaps_err, gest_myl_gapbih_str, "", ""},
    QEL_FINE_SOTTOCAMPI,
};

// Built like the gap table, with its ids going on in the same steps of 0x80: 0x00099F06 there,
// then 0x00099F86 and 0x0009A006 here. No id is repeated across the three MyLaps tables, so an id
// names one value whichever packet it came in. gest_mylaps_err also stands in both other tables,
// once for the lap time packet and three times for the gaps, so changing it affects six rows in
// all.
const s_sottocampo sottocampi_mylaps_result_personal[] = {
    {0x00099F86u, 0, CUSTOM, gest_mylaps_err, gest_myl_difflast_str, "", ""},
    {0x0009A006u, 0, CUSTOM, gest_mylaps_err, gest_myl_diffbest_str, "", ""},
    QEL_FINE_SOTTOCAMPI,
};

// Best time (60 bytes).
const s_sottocampo sottocampi_best_time[] = {
    {0x00001312u, 0, kSMPL_FMT_TGIRO, nullptr, nullptr, "", ""},
    {0x0000130Bu, 4, kSMPL_FMT_U32, nullptr, nullptr, "", ""},
    QEL_FINE_SOTTOCAMPI,
};

// Rolling lap and session time (12 bytes).
const s_sottocampo sottocampi_rolling_time[] = {
    {0x00001712u, 0, kSMPL_FMT_TGIRO, nullptr, get_str_tempo_campo, "LRlT", "Roll LapTime"},
    {0x00002192u, 4, kSMPL_FMT_TGIRO, nullptr, get_str_tempo_campo, "SRlT", "Roll SessTime"},
    QEL_FINE_SOTTOCAMPI,
};

// Listed as channels by the catalogue object; never returned by the packet lookup.
const s_sottocampo sottocampi_display_qel[] = {
    {0x00011A21u, 0, kSMPL_FMT_F16, nullptr, nullptr, "Luma", "Luminosity"},
    QEL_FINE_SOTTOCAMPI,
};

// Has the same shape as the display table: a single F16 value at offset 0, read without a function
// of its own, and both a short and a long name filled in. A further value would go above the end
// row with an offset past this one, because rows at the same offset read the same bytes, as the
// two U8 rows at offset 24 of the second generation lap table do.
const s_sottocampo sottocampi_ignition_qel[] = {
    {0x0000000Bu, 0, kSMPL_FMT_F16, nullptr, nullptr, "SIgn", "SafeIgnition"},
    QEL_FINE_SOTTOCAMPI,
};
