// Sub-fields of packet channels (quantity 26): the constant sub-field tables,
// their lookups, and the decoders and formatters only sub-fields use.
#pragma once

#include "qel_converter.h"

// One sub-field row; every table ends with the row {0xD2628, 0, 36, ...}.
struct s_sottocampo {
    _t_qel_funpos fid;
    u32 offset;  // from the start of the packet
    s32 fmt;     // an e_smpl_fmt, or 36 when the row brings its own decoder
    qel_gest_fn gest;
    qel_get_str_fn get_str;
    const char* nome_short;
    const char* nome;
};

// True for the end row of a sub-field table (quantity 40).
inline bool qelConvIsFineSottocampi(const s_sottocampo* row) {
    return row->fid.grandezza() == kFID_PHI_FINE_TABELLA;
}

extern const s_sottocampo sottocampi_lap_time_2G[];
extern const s_sottocampo sottocampi_lap_time_3G[];
extern const s_sottocampo sottocampi_lap_time_1G[];
extern const s_sottocampo sottocampi_gps_qel[];
extern const s_sottocampo sottocampi_gps_ubx[];
extern const s_sottocampo sottocampi_gps_pvt_qel[];
extern const s_sottocampo sottocampi_mis_vistar[];
extern const s_sottocampo sottocampi_total_odometer_qel[];
extern const s_sottocampo sottocampi_resettable_odometer_qel[];
extern const s_sottocampo sottocampi_mylaps_laptime[];
extern const s_sottocampo sottocampi_mylaps_result_gap[];
extern const s_sottocampo sottocampi_mylaps_result_personal[];
extern const s_sottocampo sottocampi_best_time[];
extern const s_sottocampo sottocampi_rolling_time[];
extern const s_sottocampo sottocampi_display_qel[];
extern const s_sottocampo sottocampi_ignition_qel[];

// Sub-field table of a packet kind (detail) and variant (specialisation), or null.
const s_sottocampo* search_sottocampi_struct(u32 dettaglio, u32 specializzazione);

// First row before the end row whose identifier equals fid in all 32 bits, or null.
const s_sottocampo* get_dettagli_sottocampo(const s_sottocampo* table, _t_qel_funpos fid);

// True when the packet's table holds a row that the wanted identifier matches
// (full matching); the row's identifier goes to *matched when given.
bool qelConvMatchSottocampoRetMatched(u32 dettaglio, u32 specializzazione, _t_qel_funpos wanted,
                                      _t_qel_funpos* matched);
bool qelConvMatchSottocampo(u32 dettaglio, u32 specializzazione, _t_qel_funpos wanted);

// Camera-measure table: row count with the end row (6) and row identifiers.
u32 getNumSottocampiMisVistar();
_t_qel_funpos getFidSottocampoMisVistar(u32 i);

// Furthest reach (bytes from the field start) of a sub-field handler; 0xFFFFFFFF
// for a handler this table does not know.
u32 qelConvReachGest(qel_gest_fn fn);
u32 qelConvReachGetStr(qel_get_str_fn fn);

// Lap, GPS and odometer decoders.
float gest_lap1G_lapn(const c_qel_converter* st, const void* val, u8* err);
float gest_lap1G_splitn(const c_qel_converter* st, const void* val, u8* err);
float gest_lap2g_bestlap(const c_qel_converter* st, const void* val, u8* err);
float gest_lap2g_bestspl(const c_qel_converter* st, const void* val, u8* err);
float gest_lap3g_fuori_record(const c_qel_converter* st, const void* val, u8* err);
float gest_gps_speed_qel(const c_qel_converter* st, const void* val, u8* err);
float gest_gps_speed_ubx(const c_qel_converter* st, const void* val, u8* err);
float gest_pacc_qel(const c_qel_converter* st, const void* val, u8* err);
float gest_pacc_pvt_qel(const c_qel_converter* st, const void* val, u8* err);
float gest_gps_pvt_speed_qel(const c_qel_converter* st, const void* val, u8* err);
float gest_gps_pvt_alt_qel(const c_qel_converter* st, const void* val, u8* err);
float gest_gps_lat_qel(const c_qel_converter* st, const void* val, u8* err);
float gest_gps_lon_qel(const c_qel_converter* st, const void* val, u8* err);
float gest_gps_alt_qel(const c_qel_converter* st, const void* val, u8* err);
float gest_gps_pvt_lat_qel(const c_qel_converter* st, const void* val, u8* err);
float gest_gps_pvt_lon_qel(const c_qel_converter* st, const void* val, u8* err);

// Coordinate texts: formats v like get_str_f32; with both letters the sign is
// shown by a hemisphere letter after the number.
u8 get_str_gps_coord_qel(c_qel_converter* st, double v, char* buf, const char* pos_letter,
                         const char* neg_letter);
u8 get_str_gps_lat_qel(c_qel_converter* st, const void* val, char* buf);
u8 get_str_gps_lon_qel(c_qel_converter* st, const void* val, char* buf);
u8 get_str_gps_alt_qel(c_qel_converter* st, const void* val, char* buf);
u8 get_str_gps_pvt_alt_qel(c_qel_converter* st, const void* val, char* buf);
u8 get_str_gps_pvt_lat_qel(c_qel_converter* st, const void* val, char* buf);
u8 get_str_gps_pvt_lon_qel(c_qel_converter* st, const void* val, char* buf);

// Odometer time text and the own-field time text.
u8 gest_odo_time_string(c_qel_converter* st, const void* val, char* buf);
u8 get_str_tempo_campo(c_qel_converter* st, const void* val, char* buf);
u8 get_str_lap3g_fuori_record(c_qel_converter* st, const void* val, char* buf);

// MyLaps fields: bits of the whole 8-byte packet read as one little-endian word.
bool is_laptime_valid(const void* packet);
float gest_laptime_myl(const c_qel_converter* st, const void* val, u8* err);
float gest_lapnum_myl(const c_qel_converter* st, const void* val, u8* err);
float gest_myl_pos(const c_qel_converter* st, const void* val, u8* err);
float gest_mylaps_err(const c_qel_converter* st, const void* val, u8* err);
u8 gest_myl_lapt_str(c_qel_converter* st, const void* val, char* buf);
u8 gest_myl_pos_str(c_qel_converter* st, const void* val, char* buf);
u8 gest_mylaps_ltgo_str(c_qel_converter* st, const void* val, char* buf);
u8 gest_myl_diff_str(c_qel_converter* st, const void* val, char* buf);
u8 gest_myl_gapfr_str(c_qel_converter* st, const void* val, char* buf);
u8 gest_myl_gapbih_str(c_qel_converter* st, const void* val, char* buf);
u8 gest_myl_diffbest_str(c_qel_converter* st, const void* val, char* buf);
u8 gest_myl_difflast_str(c_qel_converter* st, const void* val, char* buf);

// Texts of the MyLaps fields (buffers of 32 bytes).
void CodTimeToMsDef(u32 v, u32 mode, char* buf);
void set_gap_diff(u32 v, u32 mode, char* buf);
char get_sign(bool negative);
void get_personal(u32 s, u32 ms, bool negative, char* buf);
