/*
 * Turns packed fields inside lap, GPS, odometer and MyLaps packets into numbers and display text.
 * A packet kind and variant select a constant table of rows, and a row can carry a decoder and a
 * formatter, both called with a pointer into the packet. Decoders return a float and OR failures
 * into an optional flag byte; formatters fill a buffer and return the flags. Handlers do no length
 * checks, so the reach functions tell how many bytes must be present before a call. MyLaps
 * handlers differ: they need the start of the packet, because they cut bit ranges from its full
 * 64-bit word.
 */
#include "qel_converter_sottocampi.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "qel_converter_generiche.h"
#include "qel_converter_lettura.h"
#include "qel_funzioni.h"
#include "qel_gps_conv_utils.h"

using namespace qel_lettura;

namespace {

// Bits lo..hi (inclusive) of the 64-bit packet value.
u32 Bits(u64 x, unsigned lo, unsigned hi) {
    // The mask is built in 64 bits, so a field may be up to 32 bits wide, the limit of the result.
    // Bits(x, 11, 17) shifts by 11 and masks with 0x7F. Needs lo <= hi <= 63.
    return static_cast<u32>((x >> lo) & ((u64{1} << (hi - lo + 1)) - 1));
}

// Double counterpart of Scala, for texts: the value reaches the formatter without first being
// rounded to a float.
double ScalaD(const c_qel_converter* st, double raw) {
    const s_converter_data* cd = qelConvGetConvData(st);
    return raw * cd->scale + cd->offset;
}

// Latitude, longitude and height of the ECEF position of a logged solution.
void Llh(const void* packet, double llh[3]) {
    s32 ecef[3];
    // Copies bytes 16 to 27, hence the reach of 28 listed for the handlers built on this. memcpy
    // allows a packet at any alignment.
    std::memcpy(ecef, Byte(packet) + 16, sizeof ecef);
    gpsConvECEFtoLLH(ecef, llh);
}

// Length of three signed 32-bit components.
double Modulo3(const void* p) {
    s32 v[3];
    std::memcpy(v, p, sizeof v);
    // Widening to double before squaring matters: the square of a 32-bit component above 46340 no
    // longer fits in an s32.
    const double x = v[0], y = v[1], z = v[2];
    return std::sqrt(x * x + y * y + z * z);
}

// The largest u32, so a check of the form "reach <= bytes available" refuses an unlisted handler.
constexpr u32 kFuoriTabella = 0xFFFFFFFFu;
// Upper bound for the table scans, so they stop even if no end row turns up. Rows past this count
// would never be found.
constexpr u32 kMaxRighe = 257;

// A handler and how many bytes of its packet it reads.
template <typename F>
struct SReach {
    F fn;
    // Highest byte offset read plus one, counted from the pointer the handler receives; 0 if it
    // ignores the packet.
    u32 reach;
};

template <typename F, size_t N>
u32 Reach(const SReach<F> (&tab)[N], F fn) {
    for (const SReach<F>& r : tab) {
        if (r.fn == fn) return r.reach;
    }
    return kFuoriTabella;
}

}  // namespace

// ---------------------------------------------------------------------------
// Lookups
// ---------------------------------------------------------------------------

const s_sottocampo* search_sottocampi_struct(u32 dettaglio, u32 specializzazione) {
    // Only lap times and GPS look at the specialisation; the other kinds have one table whatever
    // its value. An unknown kind or variant gives null, which the lookups below accept as "no
    // rows".
    switch (dettaglio) {
        case FID_DETTAGLI_LAPTIME:
            switch (specializzazione) {
                case FID_SPEC_LAPTIME_QEL2G:
                case FID_SPEC_LAPTIME_QEL2Gv2:
                    return sottocampi_lap_time_2G;
                case FID_SPEC_LAPTIME_QEL2Gv3:
                    return sottocampi_lap_time_3G;
                case FID_SPEC_LAPTIME_QEL1G:
                    return sottocampi_lap_time_1G;
                default:
                    return nullptr;
            }
        case FID_DETTAGLI_GPS:
            switch (specializzazione) {
                case FID_SPEC_GPS_QELNAVSOL:
                    return sottocampi_gps_qel;
                case FID_SPEC_GPS_UBXNAVSOL:
                    return sottocampi_gps_ubx;
                case FID_SPEC_GPS_QELNAVPVT:
                    return sottocampi_gps_pvt_qel;
                default:
                    return nullptr;
            }
        case FID_DETTAGLI_MISURE_VISTAR_BASE:
            return sottocampi_mis_vistar;
        case FID_DETTAGLI_TOTAL_ODOMETER:
            return sottocampi_total_odometer_qel;
        case FID_DETTAGLI_RESETTABLE_ODOMETER:
            return sottocampi_resettable_odometer_qel;
        case FID_DETTAGLI_MYLAPS_LAPTIME:
            return sottocampi_mylaps_laptime;
        case FID_DETTAGLI_MYLAPS_GAP:
            return sottocampi_mylaps_result_gap;
        case FID_DETTAGLI_MYLAPS_PERSONAL:
            return sottocampi_mylaps_result_personal;
        case FID_DETTAGLI_BEST_TIME:
            return sottocampi_best_time;
        case FID_DETTAGLI_ROLL_TIME:
            return sottocampi_rolling_time;
        default:
            return nullptr;
    }
}

// Compares identifiers for equality, unlike the matching lookup below. A null table is allowed, so
// the result of search_sottocampi_struct can be passed in directly.
const s_sottocampo* get_dettagli_sottocampo(const s_sottocampo* table, _t_qel_funpos fid) {
    if (table == nullptr) return nullptr;
    for (u32 i = 0; i < kMaxRighe && !qelConvIsFineSottocampi(&table[i]); ++i) {
        if (table[i].fid == fid) return &table[i];
    }
    return nullptr;
}

// The first matching row wins, so row order in a table decides which identifier is reported when
// several match. *matched is left untouched when the result is false.
bool qelConvMatchSottocampoRetMatched(u32 dettaglio, u32 specializzazione, _t_qel_funpos wanted,
                                      _t_qel_funpos* matched) {
    const s_sottocampo* table = search_sottocampi_struct(dettaglio, specializzazione);
    if (table == nullptr) return false;
    for (u32 i = 0; i < kMaxRighe && !qelConvIsFineSottocampi(&table[i]); ++i) {
        if (qelConvCheckMatchFid(wanted, table[i].fid, true)) {
            if (matched != nullptr) *matched = table[i].fid;
            return true;
        }
    }
    return false;
}

bool qelConvMatchSottocampo(u32 dettaglio, u32 specializzazione, _t_qel_funpos wanted) {
    return qelConvMatchSottocampoRetMatched(dettaglio, specializzazione, wanted, nullptr);
}

u32 getNumSottocampiMisVistar() {
    // Must be kept in step with sottocampi_mis_vistar by hand, since the table is declared without
    // a size.
    return 6;
}

// Index 5 is still accepted and yields the end row's identifier; from 6 on the result is 0,
// without touching the table.
_t_qel_funpos getFidSottocampoMisVistar(u32 i) {
    if (i >= getNumSottocampiMisVistar()) return 0u;
    return sottocampi_mis_vistar[i].fid;
}

// ---------------------------------------------------------------------------
// Reach of the sub-field handlers
// ---------------------------------------------------------------------------

u32 qelConvReachGest(qel_gest_fn fn) {
    // Each number follows from the reads in the handler: gest_gps_speed_qel looks at byte 51, so
    // it needs 52. Change both together, and add any new sub-field decoder here, or it is reported
    // as unknown.
    static const SReach<qel_gest_fn> kTab[] = {
        {gest_lap1G_lapn, 2},        {gest_lap1G_splitn, 2},       {gest_lap2g_bestlap, 3},
        {gest_lap2g_bestspl, 3},     {gest_lap3g_fuori_record, 0}, {gest_gps_speed_qel, 52},
        {gest_gps_speed_ubx, 40},    {gest_pacc_qel, 4},           {gest_pacc_pvt_qel, 56},
        {gest_gps_pvt_speed_qel, 4}, {gest_gps_pvt_alt_qel, 4},    {gest_gps_lat_qel, 28},
        {gest_gps_lon_qel, 28},      {gest_gps_alt_qel, 28},       {gest_gps_pvt_lat_qel, 4},
        {gest_gps_pvt_lon_qel, 4},   {gest_laptime_myl, 8},        {gest_lapnum_myl, 8},
        {gest_myl_pos, 8},           {gest_mylaps_err, 0},
    };
    return Reach(kTab, fn);
}

u32 qelConvReachGetStr(qel_get_str_fn fn) {
    // Same rule for the formatters. The MyLaps ones need 8 even for a few bits, because they load
    // the whole word first.
    static const SReach<qel_get_str_fn> kTab[] = {
        {get_str_gps_lat_qel, 28},    {get_str_gps_lon_qel, 28},    {get_str_gps_alt_qel, 28},
        {get_str_gps_pvt_alt_qel, 4}, {get_str_gps_pvt_lat_qel, 4}, {get_str_gps_pvt_lon_qel, 4},
        {gest_odo_time_string, 4},    {get_str_tempo_campo, 4},     {get_str_lap3g_fuori_record, 0},
        {gest_myl_lapt_str, 8},       {gest_myl_pos_str, 8},        {gest_mylaps_ltgo_str, 8},
        {gest_myl_diff_str, 8},       {gest_myl_gapfr_str, 8},      {gest_myl_gapbih_str, 8},
        {gest_myl_diffbest_str, 8},   {gest_myl_difflast_str, 8},
    };
    return Reach(kTab, fn);
}

// ---------------------------------------------------------------------------
// Lap, GPS and odometer decoders
// ---------------------------------------------------------------------------

float gest_lap1G_lapn(const c_qel_converter*, const void* val, u8*) {
    // Lap and split share one little-endian 16-bit word: the lap is the low 12 bits, the split the
    // top 4. Bytes 0x2A 0x31 form 0x312A, giving lap 298 and split 3.
    return static_cast<float>(LeggiU16(val) & 0x0FFFu);
}

float gest_lap1G_splitn(const c_qel_converter*, const void* val, u8*) {
    return static_cast<float>(Byte(val)[1] >> 4);
}

// The best-lap and best-split marks are bits 0 and 1 of the same byte, so 0x03 sets both.
float gest_lap2g_bestlap(const c_qel_converter*, const void* val, u8*) {
    return static_cast<float>(Byte(val)[2] & 0x1u);
}

float gest_lap2g_bestspl(const c_qel_converter*, const void* val, u8*) {
    return static_cast<float>((Byte(val)[2] >> 1) & 0x1u);
}

// For a value the record does not hold: the packet is not read, and the flag tells the returned 0
// apart from a real zero.
float gest_lap3g_fuori_record(const c_qel_converter*, const void*, u8* err) {
    if (err != nullptr) *err |= kQEL_ERR_NO_VALUE;
    return 0.0f;
}

float gest_gps_speed_qel(const c_qel_converter* st, const void* val, u8*) {
    // Below either threshold the speed is a plain 0 with no error flag, and the converter's scale
    // and offset are not applied to it.
    if (Byte(val)[14] < 3 || Byte(val)[51] < 4) return 0.0f;
    // 0.036 turns cm/s into km/h: components 3000, 4000 and 0 have length 5000, which gives 180.
    const float kmh = static_cast<float>(Modulo3(Byte(val) + 32) * 0.036);
    return Scala(st, kmh);
}

// No fix check and no unit factor here: the bare vector length goes to the converter's scale.
float gest_gps_speed_ubx(const c_qel_converter* st, const void* val, u8*) {
    return Scala(st, static_cast<float>(Modulo3(Byte(val) + 28)));
}

float gest_pacc_qel(const c_qel_converter* st, const void* val, u8*) {
    // Multiplied in 64 bits, since raw values above 429496729 times 10 would wrap in a u32.
    const u64 mm = static_cast<u64>(LeggiU32(val)) * 10u;
    return Scala(st, static_cast<float>(mm));
}

float gest_pacc_pvt_qel(const c_qel_converter* st, const void* val, u8*) {
    // Mean of two neighbouring fields. The 64-bit sum cannot overflow, and the shift drops a half:
    // 5 and 8 give 6.
    const u64 sum = static_cast<u64>(LeggiU32(Byte(val) + 48)) + LeggiU32(Byte(val) + 52);
    return Scala(st, static_cast<float>(sum >> 1));
}

float gest_gps_pvt_speed_qel(const c_qel_converter* st, const void* val, u8*) {
    // 0.0036 turns mm/s into km/h: 10000 gives 36. The field is signed, so negative values keep
    // their sign.
    return Scala(st, static_cast<float>(LeggiS32(val)) * 0.0036f);
}

float gest_gps_pvt_alt_qel(const c_qel_converter* st, const void* val, u8*) {
    return Scala(st, static_cast<float>(LeggiS32(val)) / 1000.0f);
}

// Latitude and longitude ignore the converter's scale and offset; only the height goes through
// them.
float gest_gps_lat_qel(const c_qel_converter*, const void* val, u8*) {
    double llh[3];
    Llh(val, llh);
    return static_cast<float>(llh[0]);
}

float gest_gps_lon_qel(const c_qel_converter*, const void* val, u8*) {
    double llh[3];
    Llh(val, llh);
    return static_cast<float>(llh[1]);
}

float gest_gps_alt_qel(const c_qel_converter* st, const void* val, u8*) {
    double llh[3];
    Llh(val, llh);
    return Scala(st, static_cast<float>(llh[2]));
}

float gest_gps_pvt_lat_qel(const c_qel_converter*, const void* val, u8*) {
    // The division is done in double, but the float result has steps of about 0.000004 near 45
    // degrees, coarser than the field's 0.0000001. The text formatters keep the double for that
    // reason.
    return static_cast<float>(LeggiS32(val) / 1e7);
}

float gest_gps_pvt_lon_qel(const c_qel_converter*, const void* val, u8*) {
    return static_cast<float>(LeggiS32(val) / 1e7);
}

// ---------------------------------------------------------------------------
// Coordinate, odometer and time texts
// ---------------------------------------------------------------------------

u8 get_str_gps_lat_qel(c_qel_converter* st, const void* val, char* buf) {
    double llh[3];
    Llh(val, llh);
    // Passing both letters replaces the sign with a hemisphere letter. Heights pass null instead
    // and so keep their sign.
    return get_str_gps_coord_qel(st, llh[0], buf, "N", "S");
}

u8 get_str_gps_lon_qel(c_qel_converter* st, const void* val, char* buf) {
    double llh[3];
    Llh(val, llh);
    return get_str_gps_coord_qel(st, llh[1], buf, "E", "W");
}

u8 get_str_gps_alt_qel(c_qel_converter* st, const void* val, char* buf) {
    double llh[3];
    Llh(val, llh);
    // The height is scaled before the call, in double, so the text shows the same quantity as
    // gest_gps_alt_qel.
    return get_str_gps_coord_qel(st, ScalaD(st, llh[2]), buf, nullptr, nullptr);
}

u8 get_str_gps_pvt_alt_qel(c_qel_converter* st, const void* val, char* buf) {
    return get_str_gps_coord_qel(st, ScalaD(st, LeggiS32(val) / 1000.0), buf, nullptr, nullptr);
}

u8 get_str_gps_pvt_lat_qel(c_qel_converter* st, const void* val, char* buf) {
    return get_str_gps_coord_qel(st, LeggiS32(val) / 1e7, buf, "N", "S");
}

u8 get_str_gps_pvt_lon_qel(c_qel_converter* st, const void* val, char* buf) {
    return get_str_gps_coord_qel(st, LeggiS32(val) / 1e7, buf, "E", "W");
}

u8 gest_odo_time_string(c_qel_converter* st, const void* val, char* buf) {
    u8 err = 0;
    // A reserved marker returns its flags at once, with nothing written to buf by this function
    // itself.
    if (is_err_32(val, &err)) return err;
    const u32 secondi = LeggiU32(val);
    u32 h = secondi / 3600;
    // Whole minutes left after the hours, with seconds dropped: 3725 gives 62 - 60 = 2, shown as "
    // 1:02".
    const u32 minuti = secondi / 60 - h * 60;
    // A narrow field shows hours only, reduced to four digits by the loop: 12345 becomes 2345.
    // Wider fields drop the minutes once the hours pass 999.
    if (st->width < 5) {
        while (h > 9999) h -= 10000;
        std::snprintf(buf, kQEL_CONV_STR_LEN, "%4u", h);
    } else if (h <= 999) {
        std::snprintf(buf, kQEL_CONV_STR_LEN, "%3u:%02u", h, minuti);
    } else {
        std::snprintf(buf, kQEL_CONV_STR_LEN, "%5u", h);
    }
    return 0;
}

u8 get_str_tempo_campo(c_qel_converter*, const void* val, char* buf) {
    qelConvFormatTempoMs(LeggiS32(val), buf);
    return 0;
}

u8 get_str_lap3g_fuori_record(c_qel_converter*, const void*, char* buf) {
    // Text counterpart of gest_lap3g_fuori_record: the same flag picks the replacement text and is
    // returned.
    const u8 err = kQEL_ERR_NO_VALUE;
    gest_err_str(&err, buf);
    return err;
}

// ---------------------------------------------------------------------------
// MyLaps fields
// ---------------------------------------------------------------------------

void CodTimeToMsDef(u32 v, u32 mode, char* buf) {
    // Written first, so it remains whenever the mode is unknown or the value too large for its
    // format. Callers detect failure by this exact text.
    Testo(buf, "err");
    const u32 t = v / 60;
    const u32 r = v % 60;
    switch (mode) {
        // Modes 1 to 3 take v in seconds. Mode 1 prints them plainly, up to 999.
        case 1:
            if (v <= 999) std::snprintf(buf, kQEL_CONV_STR_LEN, "%u", v);
            break;
        // 75 gives "1:15"; from ten minutes on only whole minutes are shown, so 754 gives "12".
        case 2:
            if (t <= 9) {
                std::snprintf(buf, kQEL_CONV_STR_LEN, "%01u:%02u", t, r);
            } else if (t <= 999) {
                std::snprintf(buf, kQEL_CONV_STR_LEN, "%u", t);
            }
            break;
        // Like mode 2 below ten minutes, then hours and minutes: 3725 gives "1:02".
        case 3:
            if (t <= 9) {
                std::snprintf(buf, kQEL_CONV_STR_LEN, "%01u:%02u", t, r);
            } else if (t <= 35999) {
                std::snprintf(buf, kQEL_CONV_STR_LEN, "%01u:%02u", v / 3600, t % 60);
            }
            break;
        // v is in tenths of a second: 123 gives "12.3", 754 gives "1:15", and from ten minutes on
        // the text is hours and minutes. Digits are cut, not rounded.
        case 4: {
            const u32 s = v / 10;
            if (s < 60) {
                std::snprintf(buf, kQEL_CONV_STR_LEN, "%u.%01u", s, v % 10);
            } else if (v / 600 <= 9) {
                std::snprintf(buf, kQEL_CONV_STR_LEN, "%01u:%02u", v / 600, s % 60);
            } else if (s <= 35999) {
                std::snprintf(buf, kQEL_CONV_STR_LEN, "%01u:%02u", s / 3600, (v / 600) % 60);
            }
            break;
        }
        case 5:
        case 6: {
            // Mode 5 counts hundredths, mode 6 thousandths, reduced here to hundredths by dropping
            // the last digit. 437 in mode 5 gives "4.37" and 1234 gives "12.3"; a minute or more
            // stays "err".
            const u32 w = mode == 6 ? v / 10 : v;
            const u32 s = w / 100;
            if (s <= 9) {
                std::snprintf(buf, kQEL_CONV_STR_LEN, "%01u.%02u", s, w % 100);
            } else if (s < 60) {
                std::snprintf(buf, kQEL_CONV_STR_LEN, "%2u.%01u", s, (w / 10) % 10);
            }
            break;
        }
        default:
            break;
    }
}

void set_gap_diff(u32 v, u32 mode, char* buf) {
    // These two codes are errors in every mode, so they are tested first. Mode 0 comes next
    // because it is a plain count that CodTimeToMsDef does not know; it prints zero too, padded to
    // two places.
    if (v == 4001 || v == 4095) {
        Testo(buf, "err");
    } else if (mode == 0) {
        std::snprintf(buf, kQEL_CONV_STR_LEN, "%2u", v);
    } else if (v == 0) {
        Testo(buf, "0");
    } else {
        CodTimeToMsDef(v, mode, buf);
    }
}

char get_sign(bool negative) {
    return negative ? '-' : '+';
}

void get_personal(u32 s, u32 ms, bool negative, char* buf) {
    const char sign = get_sign(negative);
    // Seconds 241 and 255 are reserved codes. Ten bits can hold up to 1023, so milliseconds of
    // 1000 or more are refused as well.
    if (s == 241 || s >= 255 || ms >= 1000) {
        Testo(buf, "err");
    } else if (s == 0 && ms == 0) {
        // An exact zero carries no sign, whatever the sign bit says.
        Testo(buf, "0");
    } else if (s <= 9) {
        // Precision shrinks as seconds grow, by cutting: 3 s 456 ms gives "+3.45", 12 s 345 ms
        // "+12.3", and 75 s just "+75".
        std::snprintf(buf, kQEL_CONV_STR_LEN, "%c%1u.%02u", sign, s, ms / 10);
    } else if (s > 59) {
        std::snprintf(buf, kQEL_CONV_STR_LEN, "%c%u", sign, s);
    } else {
        std::snprintf(buf, kQEL_CONV_STR_LEN, "%c%u.%01u", sign, s, ms / 100);
    }
}

namespace {

// The text builders return nothing, so their "err" text is the only sign of failure. Changing that
// literal there without changing it here would turn errors into successes.
u8 EsitoTesto(const char* buf, u8 flag) {
    return std::strcmp(buf, "err") == 0 ? flag : 0;
}

// vlo is the lowest bit of a 12-bit value, mlo that of its 3-bit mode.
u8 TestoGap(const void* val, unsigned vlo, unsigned mlo, char* buf) {
    const u64 x = LeggiU64(val);
    set_gap_diff(Bits(x, vlo, vlo + 11), Bits(x, mlo, mlo + 2), buf);
    return EsitoTesto(buf, kQEL_ERR_NO_DECODER);
}

// Fixed widths: one sign bit, 8 bits of seconds and 10 bits of milliseconds, each given by its
// lowest bit.
u8 TestoPersonale(const void* val, unsigned sign_bit, unsigned slo, unsigned mslo, char* buf) {
    const u64 x = LeggiU64(val);
    get_personal(Bits(x, slo, slo + 7), Bits(x, mslo, mslo + 9), Bits(x, sign_bit, sign_bit) != 0, buf);
    return EsitoTesto(buf, kQEL_ERR_NO_DECODER);
}

}  // namespace

bool is_laptime_valid(const void* packet) {
    const u64 x = LeggiU64(packet);
    const u32 s = Bits(x, 20, 30);
    const u32 ms = Bits(x, 31, 40);
    // The two highest seconds codes and the highest milliseconds code mean that there is no usable
    // lap time.
    return s != 0x7FF && s != 0x7FE && ms < 1023;
}

float gest_laptime_myl(const c_qel_converter*, const void* val, u8* err) {
    if (!is_laptime_valid(val)) {
        if (err != nullptr) *err |= kQEL_ERR_NO_DECODER;
        return 0.0f;
    }
    const u64 x = LeggiU64(val);
    // The number is in hundredths of a second: 83 s 456 ms gives 8345.6. The converter's scale and
    // offset are not applied.
    return 100.0f * static_cast<float>(Bits(x, 20, 30)) + static_cast<float>(Bits(x, 31, 40)) / 10.0f;
}

u8 gest_myl_lapt_str(c_qel_converter* st, const void* val, char* buf) {
    if (!is_laptime_valid(val)) {
        Testo(buf, "err");
        return kQEL_ERR_NO_DECODER;
    }
    const u64 x = LeggiU64(val);
    // The lap-time formatter reads a raw field, so the time is rebuilt as one 4-byte millisecond
    // count: 83 s 456 ms becomes 83456. The largest valid time, 2045 s, fits easily.
    const s32 ms = static_cast<s32>(Bits(x, 20, 30) * 1000u + Bits(x, 31, 40));
    u8 campo[4];
    std::memcpy(campo, &ms, sizeof campo);
    return get_str_tgiro_5(st, campo, buf);
}

float gest_lapnum_myl(const c_qel_converter*, const void* val, u8* err) {
    const u32 n = Bits(LeggiU64(val), 41, 50);
    // Ten bits, of which 1000 and 1023 are reserved; every other number passes, zero included.
    if (n != 1000 && n < 1023) return static_cast<float>(n);
    if (err != nullptr) *err |= kQEL_ERR_NO_DECODER;
    return 0.0f;
}

float gest_myl_pos(const c_qel_converter*, const void* val, u8* err) {
    const u32 p = Bits(LeggiU64(val), 11, 17);
    // Seven bits, with 126 and 127 reserved. Position 0 is returned as a value here, while the
    // text version below gives an empty string and a flag for it.
    if (p < 126) return static_cast<float>(p);
    if (err != nullptr) *err |= kQEL_ERR_NO_DECODER;
    return 0.0f;
}

u8 gest_myl_pos_str(c_qel_converter*, const void* val, char* buf) {
    const u32 p = Bits(LeggiU64(val), 11, 17);
    if (p > 0 && p < 126) {
        std::snprintf(buf, kQEL_CONV_STR_LEN, "%u", p);
        return 0;
    }
    buf[0] = '\0';
    return kQEL_ERR_NO_DECODER;
}

// Errors here are reported as kQEL_ERR_NO_VALUE, not with the flag the other MyLaps texts use.
u8 gest_mylaps_ltgo_str(c_qel_converter*, const void* val, char* buf) {
    const u64 x = LeggiU64(val);
    const u32 v = Bits(x, 53, 60);
    const u32 m = Bits(x, 51, 52);
    if (v == 241 || v >= 255) {
        Testo(buf, "err");
        return kQEL_ERR_NO_VALUE;
    }
    // The mode has two bits, so 0 is a plain count and 1 to 3 are the seconds formats: 90 in mode
    // 2 gives "1:30".
    if (m == 0) {
        std::snprintf(buf, kQEL_CONV_STR_LEN, "%u", v);
    } else if (v == 0) {
        Testo(buf, "0");
    } else {
        CodTimeToMsDef(v, m, buf);
    }
    return EsitoTesto(buf, kQEL_ERR_NO_VALUE);
}

u8 gest_myl_diff_str(c_qel_converter*, const void* val, char* buf) {
    // In each gap field the 3-bit mode sits directly below its 12-bit value: here bits 36-38 and
    // 39-50.
    return TestoGap(val, 39, 36, buf);
}
u8 gest_myl_gapfr_str(c_qel_converter*, const void* val, char* buf) {
    return TestoGap(val, 7, 4, buf);
}
u8 gest_myl_gapbih_str(c_qel_converter*, const void* val, char* buf) {
    return TestoGap(val, 23, 20, buf);
}

u8 gest_myl_diffbest_str(c_qel_converter*, const void* val, char* buf) {
    // Sign in bit 22, seconds in 23-30, milliseconds in 31-40.
    return TestoPersonale(val, 22, 23, 31, buf);
}

// The milliseconds of the difference to the own previous lap lie in bits
// 12-21, beside its seconds, as the best-lap difference lays out its own.
u8 gest_myl_difflast_str(c_qel_converter*, const void* val, char* buf) {
    return TestoPersonale(val, 3, 4, 12, buf);
}

// For fields without a numeric form: the flag is raised and the packet is not read.
float gest_mylaps_err(const c_qel_converter*, const void*, u8* err) {
    if (err != nullptr) *err |= kQEL_ERR_NO_DECODER;
    return 0.0f;
}
