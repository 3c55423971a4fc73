// Constant tables of the channel function catalogue: field name tables, the
// functions with names of their own, and the unit conversion data.
#pragma once

#include "qel_funzioni_struct.h"

// ---------------------------------------------------------------------------
// Field name tables: row i holds value i; no end row, readers bound the index
// by the row count.
// ---------------------------------------------------------------------------

constexpr u32 kNUM_GRANDEZZA_FISICA = 40;
constexpr u32 kNUM_OGGETTO_MISURATO = 74;
constexpr u32 kNUM_POSIZIONE = 26;
constexpr u32 kNUM_DETTAGLI = 12;
constexpr u32 kNUM_SPECIALIZZAZIONE_GPS = 2;
constexpr u32 kNUM_SPECIALIZZAZIONE_LAPTIME = 4;
constexpr u32 kNUM_SPECIALIZZAZIONE_MYLAPS = 6;
constexpr u32 kNUM_INOUT = 4;
constexpr u32 kNUM_LEFTRIGHT = 4;
constexpr u32 kNUM_FRONTREAR = 4;
constexpr u32 kNUM_UPDOWN = 4;

extern const t_SNomeCampoFunz grandezza_fisica_FunzQel[kNUM_GRANDEZZA_FISICA];
extern const t_SNomeCampoFunz oggetto_misurato_FunzQel[kNUM_OGGETTO_MISURATO];
extern const t_SNomeCampoFunz posizione_FunzQel[kNUM_POSIZIONE];
extern const t_SNomeCampoFunz dettagli_FunzQel[kNUM_DETTAGLI];
extern const t_SNomeCampoFunz specializzazione_gps_FunzQel[kNUM_SPECIALIZZAZIONE_GPS];
extern const t_SNomeCampoFunz specializzazione_laptime_FunzQel[kNUM_SPECIALIZZAZIONE_LAPTIME];
extern const t_SNomeCampoFunz specializzazione_mylaps_FunzQel[kNUM_SPECIALIZZAZIONE_MYLAPS];
extern const t_SNomeCampoFunz inout_FunzQel[kNUM_INOUT];
extern const t_SNomeCampoFunz leftright_FunzQel[kNUM_LEFTRIGHT];
extern const t_SNomeCampoFunz frontrear_FunzQel[kNUM_FRONTREAR];
extern const t_SNomeCampoFunz updown_FunzQel[kNUM_UPDOWN];

// Row of a name table for a value, or null when the table has no row for it.
const t_SNomeCampoFunz* qelFunGetNomeCampo(const t_SNomeCampoFunz* table, u32 rows, u32 value);

// ---------------------------------------------------------------------------
// Functions with names of their own: 20 rows and the end row (0xD2628).
// ---------------------------------------------------------------------------

extern const t_SFunzioneQel funz_Qel[];

// Rows of funz_Qel including its end row: 21.
u32 getFunzQel();

// ---------------------------------------------------------------------------
// Unit lists: the first entry of each is the list's default display unit.
// ---------------------------------------------------------------------------

extern const s_converter_data NULL_udm_associate[];
extern const s_converter_data no_udm_associate[];
extern const s_converter_data kmh_udm_associate[];
extern const s_converter_data kmh_vel_udm_associate[];
extern const s_converter_data C_udm_associate[];
extern const s_converter_data bar_udm_associate[];
extern const s_converter_data bar_oil_udm_associate[];
extern const s_converter_data bar_brake_udm_associate[];
extern const s_converter_data g_udm_associate[];
extern const s_converter_data km_udm_associate[];
extern const s_converter_data Hz_udm_associate[];
extern const s_converter_data ms_udm_associate[];
extern const s_converter_data s_udm_associate[];
extern const s_converter_data time_udm_associate[];
extern const s_converter_data only_ms_udm_associate[];
extern const s_converter_data only_cs_udm_associate[];
extern const s_converter_data only_s_udm_associate[];
extern const s_converter_data deg_udm_associate[];
extern const s_converter_data mV_udm_associate[];
extern const s_converter_data HiV_udm_associate[];
extern const s_converter_data battery_udm_associate[];
extern const s_converter_data deg_sec_udm_associate[];
extern const s_converter_data gyro_udm_associate[];
extern const s_converter_data kW_sec_udm_associate[];
extern const s_converter_data l_udm_associate[];
extern const s_converter_data l_sec_udm_associate[];
extern const s_converter_data pct_udm_associate[];
extern const s_converter_data pct_sec_udm_associate[];
extern const s_converter_data code_udm_associate[];
extern const s_converter_data coord_alt_udm_associate[];
extern const s_converter_data coord_lat_udm_associate[];
extern const s_converter_data coord_gps_udm_associate[];
extern const s_converter_data coord_lon_udm_associate[];
extern const s_converter_data coord_udm_associate[];
extern const s_converter_data m_udm_associate[];
extern const s_converter_data pos_udm_associate[];
extern const s_converter_data pos2_udm_associate[];
extern const s_converter_data kg_sec_udm_associate[];
extern const s_converter_data afr_udm_associate[];
extern const s_converter_data hash_udm_associate[];
extern const s_converter_data rpm_udm_associate[];
extern const s_converter_data HiRpm_udm_associate[];
extern const s_converter_data rpm_s_udm_associate[];
extern const s_converter_data km_mi_01_udm_associate[];
extern const s_converter_data consumo_udm_associate[];
extern const s_converter_data resa_km_udm_associate[];
extern const s_converter_data grip_udm_associate[];
extern const s_converter_data magnetometer_udm_associate[];
extern const s_converter_data lambda_udm_associate[];
extern const s_converter_data lambda_tot_udm_associate[];
extern const s_converter_data gear_udm_associate[];
extern const s_converter_data Nm_udm_associate[];
extern const s_converter_data l_lap_udm_associate[];
extern const s_converter_data date_udm_associate[];
extern const s_converter_data hour_udm_associate[];
extern const s_converter_data pckt_udm_associate[];
extern const s_converter_data A_udm_associate[];

// Side choices of the wheel and suspension positions (6 rows).
constexpr u32 kNUM_UDFRLRS_SOLO_FRLR = 6;
extern const s_scelta_funz udfrlrs_solo_frlr[kNUM_UDFRLRS_SOLO_FRLR];

// ---------------------------------------------------------------------------
// Quantity-unit table: 125 rows, the last the end row (0x2628).
// ---------------------------------------------------------------------------

constexpr u32 kNUM_UIB_GRANDEZZA_FISICA_UIV = 125;
extern const s_uib_grandezza_fisica uib_grandezza_fisica_uiv[kNUM_UIB_GRANDEZZA_FISICA_UIV];

// Convertible-unit groups: 22 groups and the end group {0, null}.
constexpr u32 kNUM_UNITA_CONVERTIBILI = 23;
extern const s_unita_convertibili unita_convertibili[kNUM_UNITA_CONVERTIBILI];
