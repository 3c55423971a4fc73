// Records of the channel function catalogue: the function identifier word, the
// sample formats, the channel descriptor and channel list, and the row types of
// the constant catalogue tables.
#pragma once

#include <cstddef>

#include "qel_types.h"

// ---------------------------------------------------------------------------
// Function identifier
// ---------------------------------------------------------------------------

// One 32-bit word of bit fields, stored and passed by value:
//   bits 0-6 quantity, 7-14 measured object (packet detail for quantity 26),
//   15-19 position (packet specialisation for quantity 26), 20-21 in/out,
//   22 numbered, 23-24 left/right, 25-26 front/rear, 27-28 up/down,
//   23-28 index when numbered.
struct _t_qel_funpos {
    u32 fp = 0;

    constexpr _t_qel_funpos() = default;
    constexpr _t_qel_funpos(u32 v) : fp(v) {}
    constexpr operator u32() const { return fp; }

    constexpr u32 grandezza() const { return fp & 0x7Fu; }
    constexpr u32 oggetto() const { return (fp >> 7) & 0xFFu; }
    constexpr u32 posizione() const { return (fp >> 15) & 0x1Fu; }
    constexpr u32 inout() const { return (fp >> 20) & 0x3u; }
    constexpr bool numerato() const { return ((fp >> 22) & 0x1u) != 0; }
    constexpr u32 leftright() const { return (fp >> 23) & 0x3u; }
    constexpr u32 frontrear() const { return (fp >> 25) & 0x3u; }
    constexpr u32 updown() const { return (fp >> 27) & 0x3u; }
    constexpr u32 indice() const { return (fp >> 23) & 0x3Fu; }

    // Packet identifiers (quantity 26): detail and specialisation.
    constexpr u32 dettaglio() const { return oggetto(); }
    constexpr u32 specializzazione() const { return posizione(); }

    // Identifier of quantity, object and position (other fields 0).
    static constexpr u32 Make(u32 grandezza, u32 oggetto = 0, u32 posizione = 0) {
        return (grandezza & 0x7Fu) | ((oggetto & 0xFFu) << 7) | ((posizione & 0x1Fu) << 15);
    }
};
static_assert(sizeof(_t_qel_funpos) == 4, "function identifier is one 32-bit word");

enum GRANDEZZA_FISICA_FUNZQEL : s32 {
    FID_PHI_UNDEFINED = 0,
    FID_PHI_PERCENT = 1,
    FID_PHI_PERCENT_SEC_RATIO = 2,
    FID_PHI_ACCELERATION = 3,
    FID_PHI_ANGLE = 4,
    FID_PHI_ANGLE_SEC_RATIO = 5,
    FID_PHI_CODE = 6,
    FID_PHI_COORDINATE = 7,
    FID_PHI_DISTANCE = 8,
    FID_PHI_FREQUENCY = 9,
    FID_PHI_MASS_SEC_RATIO = 10,
    FID_PHI_NUMBER = 11,
    FID_PHI_POSITION = 12,
    FID_PHI_POWER = 13,
    FID_PHI_PRESSURE = 14,
    FID_PHI_RPM = 15,
    FID_PHI_SPEED = 16,
    FID_PHI_TEMPERATURE = 17,
    FID_PHI_TIME = 18,
    FID_PHI_TORQUE = 19,
    FID_PHI_VELOCITY = 20,
    FID_PHI_VOLTAGE = 21,
    FID_PHI_VOLUME = 22,
    FID_PHI_VOLUME_LAP_PRODUCT = 23,
    FID_PHI_VOLUME_SEC_RATIO = 24,
    FID_PHI_DATE = 25,
    FID_PHI_PACKAGE = 26,
    FID_PHI_CURRENT = 27,
    FID_PHI_CUSTOM = 28,
    FID_PHI_RPM_SEC = 29,
    FID_PHI_LAMBDA = 30,
    FID_PHI_GEAR = 31,
    FID_PHI_HI_VOLTAGE = 32,
    FID_PHI_BRIGHTNESS = 33,
    FID_PHI_CONSUMO = 34,
    FID_PHI_RESA_KM = 35,
    FID_PHI_GRIP = 36,
    FID_PHI_MAGNETIC_FIELD = 37,
    FID_PHI_HI_RPM = 38,
    FID_PHI_HOUR = 39,
};

enum OGGETTO_MISURATO_FUNZQEL : s32 {
    FID_OBJ_UNDEFINED = 0,
    FID_OBJ_AIR = 1,
    FID_OBJ_ALTITUDE = 2,
    FID_OBJ_BATTERY = 3,
    FID_OBJ_BRAKE_FLUID = 4,
    FID_OBJ_BRAKE_LOAD = 5,
    FID_OBJ_CLUTCH_ENGAGEMENT = 6,
    FID_OBJ_DETONATION = 7,
    FID_OBJ_ENGINE_LOAD = 8,
    FID_OBJ_ENGINE_OUTPUT = 9,
    FID_OBJ_ERROR = 10,
    FID_OBJ_FUEL = 11,
    FID_OBJ_GEAR = 12,
    FID_OBJ_HEADING = 13,
    FID_OBJ_IGNITION_ADVANCE = 14,
    FID_OBJ_INJECTION = 15,
    FID_OBJ_INJECTION_ADVANCE = 16,
    FID_OBJ_INJECTION_LOAD = 17,
    FID_OBJ_LAMBDA = 18,
    FID_OBJ_LAP = 19,
    FID_OBJ_LATITUDE = 20,
    FID_OBJ_LONGITUDE = 21,
    FID_OBJ_LOGGING_ODOMETER = 22,
    FID_OBJ_OIL = 23,
    FID_OBJ_PEDAL_LOAD = 24,
    FID_OBJ_RATIO = 25,
    FID_OBJ_SLIPPAGE = 26,
    FID_OBJ_STEERING = 27,
    FID_OBJ_SWITCH = 28,
    FID_OBJ_THROTTLE_LOAD = 29,
    FID_OBJ_THROTTLE_LOAD_DERIVATIVE = 30,
    FID_OBJ_UNDERSTEER = 31,
    FID_OBJ_VIDEORECORDING = 32,
    FID_OBJ_WATER = 33,
    FID_OBJ_X = 34,
    FID_OBJ_Y = 35,
    FID_OBJ_Z = 36,
    FID_OBJ_HORIZONTAL_PLANE = 37,
    FID_OBJ_BEST_LAP = 38,
    FID_OBJ_PREDICTIVE = 39,
    FID_OBJ_SATELLITE = 40,
    FID_OBJ_SLOPE = 41,
    FID_OBJ_MASTER_CLOCK = 42,
    FID_OBJ_STATUS = 43,
    FID_OBJ_TOTAL_ODOMETER = 44,
    FID_OBJ_RESETTABLE_ODOMETER = 45,
    FID_OBJ_RUNNING_LAP = 46,
    FID_OBJ_SPLIT = 47,
    FID_OBJ_BEST_SPLIT = 48,
    FID_OBJ_SHAFT = 49,
    FID_OBJ_SESSION = 50,
    FID_OBJ_ACCURACY = 51,
    FID_OBJ_CUSTOM = 52,
    FID_OBJ_STATUS_ON = 53,
    FID_OBJ_STATUS_OFF = 54,
    FID_OBJ_PREDICTIVE_VS_BEST_DIFF = 55,
    FID_OBJ_PREDICTIVE_VS_PREC_DIFF = 56,
    FID_OBJ_PREDICTIVE_VS_REF_DIFF = 57,
    FID_OBJ_LAP_UNLINKED = 58,
    FID_OBJ_TO_GO = 59,
    FID_OBJ_DIFFERENZA_VS_FIRST = 60,
    FID_OBJ_DIFFERENZA_VS_FRONT = 61,
    FID_OBJ_DIFFERENZA_VS_REAR = 62,
    FID_OBJ_DIFFERENZA_VS_ME_PREV = 63,
    FID_OBJ_DIFFERENZA_VS_ME_BEST = 64,
    FID_OBJ_STANDING_POS = 65,
    FID_OBJ_LAP_CAN = 66,
    FID_OBJ_RUNNING_SESSION = 67,
    FID_OBJ_BELT = 68,
    FID_OBJ_CONSUMPTION = 69,
    FID_OBJ_LIMITER = 70,
    FID_OBJ_DIFF_BEST_LAP_OF_TODAY = 71,
    FID_OBJ_DIFF_BEST_LAP_TO_SPECIFY = 72,
    FID_OBJ_DIGITAL_STATUS = 73,
    // 74 and 75 have no name row; 74 marks the logger's system time, date and hour.
    FID_OBJ_SYSTEM_CLOCK = 74,
    FID_OBJ_RESERVED_75 = 75,
};

enum POSIZIONE_FUNZQEL : s32 {
    FID_POS_UNDEFINED = 0,
    FID_POS_ADMISSION = 1,
    FID_POS_QELDEVICE = 2,
    FID_POS_BRAKE = 3,
    FID_POS_CLUTCH = 4,
    FID_POS_ECU = 5,
    FID_POS_ENGINE = 6,
    FID_POS_ENVIRONMENT = 7,
    FID_POS_EXHAUST = 8,
    FID_POS_GEARBOX = 9,
    FID_POS_STEERING = 10,
    FID_POS_SUSPENSION = 11,
    FID_POS_TRANSMISSION = 12,
    FID_POS_VEHICLE = 13,
    FID_POS_WHEEL = 14,
    FID_POS_COOLING_SYSTEM = 15,
    FID_POS_EVENT_RUN = 16,
    FID_POS_AERODYNAMICS = 17,
    FID_POS_RACER = 18,
    FID_POS_TRACK = 19,
    FID_POS_CUSTOM = 20,
    FID_POS_GPS = 21,
    FID_POS_DIFFERENTIAL = 22,
    FID_POS_ECU_GPS = 23,
    FID_POS_TURBO = 24,
    FID_POS_BLINKER = 25,
};

// Packet kinds (object field of a quantity-26 identifier).
enum DETTAGLI_FUNZQEL : s32 {
    FID_DETTAGLI_UNDEF = 0,
    FID_DETTAGLI_LAPTIME = 1,
    FID_DETTAGLI_DATETIME = 2,
    FID_DETTAGLI_GPS = 3,
    FID_DETTAGLI_MISURE_VISTAR_BASE = 4,
    FID_DETTAGLI_TOTAL_ODOMETER = 5,
    FID_DETTAGLI_RESETTABLE_ODOMETER = 6,
    FID_DETTAGLI_MYLAPS_LAPTIME = 7,
    FID_DETTAGLI_MYLAPS_GAP = 8,
    FID_DETTAGLI_MYLAPS_PERSONAL = 9,
    FID_DETTAGLI_BEST_TIME = 10,
    FID_DETTAGLI_ROLL_TIME = 11,
};

// Packet variants (position field of a quantity-26 identifier).
enum SPECIALIZZAZIONE_GPS_FUNZQEL : s32 {
    FID_SPEC_GPS_QELNAVSOL = 0,
    FID_SPEC_GPS_UBXNAVSOL = 1,
    FID_SPEC_GPS_QELNAVPVT = 2,  // no name row
};

enum SPECIALIZZAZIONE_LAPTIME_FUNZQEL : s32 {
    FID_SPEC_LAPTIME_QEL2G = 0,
    FID_SPEC_LAPTIME_QEL1G = 1,
    FID_SPEC_LAPTIME_QEL2Gv2 = 2,
    FID_SPEC_LAPTIME_QEL2Gv3 = 3,
};

enum SPECIALIZZAZIONE_MYLAPS_FUNZQEL : s32 {
    FID_SPEC_MYLAPS_LAPTIME_ABS = 0,
    FID_SPEC_MYLAPS_GAP_ABS = 1,
    FID_SPEC_MYLAPS_PERSONAL_ABS = 2,
    FID_SPEC_MYLAPS_LAPTIME_CLASS = 3,
    FID_SPEC_MYLAPS_GAP_CLASS = 4,
    FID_SPEC_MYLAPS_PERSONAL_CLASS = 5,
};

enum INOUT_FUNZQEL : s32 { FID_INOUT_UNDEF = 0, FID_INOUT_OUT = 1, FID_INOUT_IN = 2, FID_INOUT_CENTER = 3 };
enum LEFTRIGHT_FUNZQEL : s32 {
    FID_LEFTRIGHT_UNDEF = 0,
    FID_LEFTRIGHT_RIGHT = 1,
    FID_LEFTRIGHT_LEFT = 2,
    FID_LEFTRIGHT_CENTER = 3
};
enum FRONTREAR_FUNZQEL : s32 {
    FID_FRONTREAR_UNDEF = 0,
    FID_FRONTREAR_REAR = 1,
    FID_FRONTREAR_FRONT = 2,
    FID_FRONTREAR_CENTER = 3
};
enum UPDOWN_FUNZQEL : s32 {
    FID_UPDOWN_UNDEF = 0,
    FID_UPDOWN_DOWN = 1,
    FID_UPDOWN_UP = 2,
    FID_UPDOWN_CENTER = 3
};

// Table ends: quantity 40 and object 76 (0x2628); function tables add position 26.
constexpr u32 kFID_PHI_FINE_TABELLA = 40;
constexpr u32 kFID_OBJ_FINE_TABELLA = 76;
constexpr u32 kFID_POS_FINE_TABELLA = 26;
constexpr u32 kFID_FINE_TABELLA = 0x2628u;
constexpr u32 kFID_FINE_TABELLA_FUNZ = 0xD2628u;

// True for an end row of a constant table (quantity 40, object 76).
constexpr bool qelFunIsFineTabella(_t_qel_funpos f) {
    return f.grandezza() == kFID_PHI_FINE_TABELLA && f.oggetto() == kFID_OBJ_FINE_TABELLA;
}

// One row of a field name table: row i holds value i.
struct t_SNomeCampoFunz {
    u32 valore;
    const char* id;          // identifier text (the enumerator's name)
    const char* nome_short;  // at most 6 characters
    const char* nome;        // long name
};

// One row of the table of functions with names of their own.
struct t_SFunzioneQel {
    const char* nome_short;
    const char* nome;
    const char* id;
    _t_qel_funpos fid;
};

// ---------------------------------------------------------------------------
// Sample formats
// ---------------------------------------------------------------------------

enum e_smpl_fmt : s32 {
    kSMPL_FMT_VOID = -1,
    kSMPL_FMT_S32 = 0,
    kSMPL_FMT_S16 = 1,
    kSMPL_FMT_S8 = 2,
    kSMPL_FMT_U32 = 3,
    kSMPL_FMT_U16 = 4,
    kSMPL_FMT_U8 = 5,
    kSMPL_FMT_FLOAT = 6,
    kSMPL_FMT_LAP_2G = 7,
    kSMPL_FMT_GPS_QEL = 8,
    kSMPL_FMT_GPS_UBX = 9,
    kSMPL_FMT_DATA_ORA = 10,
    kSMPL_FMT_GEAR = 11,
    kSMPL_FMT_TGIRO = 12,
    kSMPL_FMT_BITFIELD_8 = 13,
    kSMPL_FMT_BITFIELD_16_killed = 14,
    kSMPL_FMT_STR_CODE_2_6 = 15,
    kSMPL_FMT_STR_CODE_2_30 = 16,
    kSMPL_FMT_LAP_1G = 17,
    kSMPL_FMT_GPS_SV_INFO = 18,
    kSMPL_FMT_TRAMA_CAN = 19,
    kSMPL_FMT_F16 = 20,
    kSMPL_FMT_QEL_LATLON = 21,
    kSMPL_FMT_LAP_2G_v2 = 22,
    kSMPL_FMT_TRUNN = 23,
    kSMPL_FMT_TDIFF = 24,
    kSMPL_FMT_SM32 = 25,
    KSMPL_FMT_TOTAL_ODOMETER = 26,
    kSMPL_FMT_RESETTABLE_ODOMETER = 27,
    kSMPL_FMT_MYLAPS_LAPTIME = 28,
    kSMPL_FMT_MYLAPS_GAP = 29,
    kSMPL_FMT_MYLAPS_PERSONAL = 30,
    kSMPL_FMT_LAP_2G_v3 = 31,
    kSMPL_FMT_ROLL_TIME = 32,
    kSMPL_FMT_BEST_TIME = 33,
    // 34 has no name and no size
    kSMPL_FMT_GPS_QEL_v2 = 35,
};

// Format column value of a sub-field row that brings its own decoder; not a sample format.
constexpr s32 kSMPL_FMT_SOTTOCAMPO_CUSTOM = 36;

// ---------------------------------------------------------------------------
// Channel descriptor and channel list
// ---------------------------------------------------------------------------

enum e_tipo_ch_qel : s32 {
    kTIPO_CH_INVALID = 0,
    kTIPO_CH_ANALOGICO = 1,
    kTIPO_CH_DIGITALE = 2,
    kTIPO_CH_ECU = 3,
    kTIPO_CH_MATH = 4,
    kTIPO_CH_GPS = 5,
    kTIPO_CH_LAPTIME = 6,
    kTIPO_CH_ROLLTIME = 7,
    kTIPO_CH_GEAR = 8,
    kTIPO_CH_CAN1 = 9,
    kTIPO_CH_CAN2 = 10,
    kTIPO_CH_CAN_CUST = 11,
    kTIPO_CH_KLINE = 12,
    kTIPO_CH_RS232 = 13,
    kTIPO_CH_DIG_BISTATO = 14,
    kTIPO_CH_CAN1_OUTPUT = 101,
    kTIPO_CH_CAN2_OUTPUT = 102,
    kTIPO_CH_TS3_GENERIC = -536,
};

// The 112-byte channel descriptor, also a file payload (little-endian).
// Default construction sets only the function identifier; callers that build
// descriptors zero them first (value-initialise: s_qel_canale c{};).
struct s_qel_canale {
    u16 id;
    u16 reserved_2;
    u16 device_code;
    u16 id_in_device;
    u32 device_serial;
    _t_qel_funpos fp_code;
    e_tipo_ch_qel type;
    e_smpl_fmt fmt;
    char short_name[8];
    char name[32];
    u32 interval_us;
    u32 value_offset;
    u32 sample_size;
    u32 reserved_76;
    u32 flags;
    e_smpl_fmt raw;
    u32 reserved_88;
    u32 enabled;  // zero: the tagged-file parser drops the descriptor
    u8 reserved_96[16];
};
static_assert(sizeof(s_qel_canale) == 112, "channel descriptor is 112 bytes");
static_assert(offsetof(s_qel_canale, id) == 0, "layout");
static_assert(offsetof(s_qel_canale, device_code) == 4, "layout");
static_assert(offsetof(s_qel_canale, id_in_device) == 6, "layout");
static_assert(offsetof(s_qel_canale, device_serial) == 8, "layout");
static_assert(offsetof(s_qel_canale, fp_code) == 12, "layout");
static_assert(offsetof(s_qel_canale, type) == 16, "layout");
static_assert(offsetof(s_qel_canale, fmt) == 20, "layout");
static_assert(offsetof(s_qel_canale, short_name) == 24, "layout");
static_assert(offsetof(s_qel_canale, name) == 32, "layout");
static_assert(offsetof(s_qel_canale, interval_us) == 64, "layout");
static_assert(offsetof(s_qel_canale, value_offset) == 68, "layout");
static_assert(offsetof(s_qel_canale, sample_size) == 72, "layout");
static_assert(offsetof(s_qel_canale, flags) == 80, "layout");
static_assert(offsetof(s_qel_canale, raw) == 84, "layout");
static_assert(offsetof(s_qel_canale, enabled) == 92, "layout");
static_assert(offsetof(s_qel_canale, reserved_96) == 96, "layout");

// Appendix record per descriptor; its contents are not interpreted.
struct s_qel_canale_appdx {
    u8 dati[8];
};
static_assert(sizeof(s_qel_canale_appdx) == 8, "appendix is 8 bytes");

// The channel list of one file; the arrays are not owned.
struct tag_qel_funzioni {
    s_qel_canale* channels = nullptr;
    u64 capacity = 0;
    u64 used = 0;
    s_qel_canale_appdx* appendices = nullptr;
    u64 appendices_used = 0;
};

// ---------------------------------------------------------------------------
// Unit conversion data
// ---------------------------------------------------------------------------

// One unit conversion entry: value in unit = scale * base value + offset.
struct s_converter_data {
    char name[8] = {};
    float offset = 0.0f;
    float scale = 1.0f;
    s32 ndec_default = 0;
    s32 ndec_max = 0;
    s32 ndec_min = 0;
    s32 alias = 0;     // -1: itself; n >= 0: another spelling of entry n of the list
    s32 wide_len = 0;  // -1: 8-bit name; > 0: name held as 16-bit characters over that many bytes
};

// A choice offered for a function position: the bits it sets in an identifier.
struct s_scelta_funz {
    u32 valore;
    const char* nome_short;
    const char* nome;
};

// A named position offered for a row of the quantity-unit table.
struct s_variante_pos {
    u32 posizione;
    const char* nome_short;
    const char* nome;
    s32 num_inout;
    const s_scelta_funz* inout;
    s32 valore1;
    s32 valore2;
    s32 num_lati;
    const s_scelta_funz* lati;
};

// One row of the quantity-unit table.
struct s_uib_grandezza_fisica {
    _t_qel_funpos fid;  // quantity, and object and position where not 0
    const char* nome_short;
    const char* nome;
    s32 num_udm;
    const s_converter_data* udm;
    s32 num_varianti;
    const s_variante_pos* varianti;
    u32 livello;  // listing level 0, 2 or 3
};

// One group of mutually convertible units.
struct s_unita_convertibili {
    s32 num_udm;
    const s_converter_data* udm;
};
