/*
 * Turns raw channel samples into numbers and text in a chosen unit. Initialisation picks handler
 * functions for the sample format, or for one field of a packet channel, checks that their reads
 * fit in the sample record, and stores them with the final byte offset in the converter. The
 * reading functions then just add that offset to a record and call the handlers, so initialisation
 * must come first. The checked readers report failures; the NoVerif ones drop the error flag and
 * skip the null test on the record. For plain formats the latter use inlined decoders, which must
 * keep agreeing with the handlers they replace.
 */
#include "qel_converter.h"

#include <cmath>
#include <cstring>

#include "_tables_funzioni_pvt.h"
#include "log.h"
#include "qel_converter_generiche.h"
#include "qel_converter_lettura.h"
#include "qel_converter_sottocampi.h"
#include "qel_f16_conv.h"
#include "qel_funzioni.h"

namespace {

// Limit on the messages logged by initialisation, counted over all converters of the process and
// not per converter. Beyond it a bad channel still fails, but silently.
constexpr int kMaxMessaggi = 100;
int g_messaggi_init = 0;

// A true answer uses up one of the slots, so call it only when a message really follows. The
// hundredth call still gives true and the next one false.
bool PuoScrivere() {
    if (g_messaggi_init >= kMaxMessaggi) return false;
    ++g_messaggi_init;
    return true;
}

// The defaults describe an unhandled format: no numeric decoder, and a text function that is still
// callable. The members are filled by position in the switch below, so their order matters.
struct SGestori {
    qel_gest_fn gest = nullptr;
    qel_get_str_fn get_str = get_str_err_cfg;
    qel_err_str_fn err_str = nullptr;
    qel_backgest_fn backgest = nullptr;
};

// A code quantity counts only together with the gear object, whereas the gear quantity counts with
// any object.
bool IsCodiceMarcia(_t_qel_funpos f) {
    return (f.grandezza() == FID_PHI_CODE && f.oggetto() == FID_OBJ_GEAR) || f.grandezza() == FID_PHI_GEAR;
}

// Chooses by format alone, except that two time formats look at st->width and one code format at
// the channel's function. The width must therefore be set before qelConvInit; changing it later
// does not change the choice.
SGestori GestoriPerFormato(s32 fmt, const c_qel_converter* st, _t_qel_funpos fid_canale) {
    SGestori g;
    switch (fmt) {
        case kSMPL_FMT_S32:
            g = {gest_s32, get_str_f32, gest_err_str, backgest_s32};
            break;
        case kSMPL_FMT_S16:
            g = {gest_s16, get_str_f32, gest_err_str, backgest_s16};
            break;
        case kSMPL_FMT_S8:
            g = {gest_s8, get_str_f32, gest_err_str, backgest_s8};
            break;
        case kSMPL_FMT_U32:
            g = {gest_u32, get_str_f32, gest_err_str, backgest_u32};
            break;
        case kSMPL_FMT_U16:
            g = {gest_u16, get_str_f32, gest_err_str, backgest_u16};
            break;
        case kSMPL_FMT_U8:
            g = {gest_u8, get_str_f32, gest_err_str, backgest_u8};
            break;
        case kSMPL_FMT_FLOAT:
            g = {gest_float_diretto, get_str_f32, gest_err_str, backgest_float_diretto};
            break;
        // Text-oriented formats such as this one still install a numeric handler, so the converter
        // counts as callable in qelConvCanCallNoVerif.
        case kSMPL_FMT_LAP_2G:
            g = {gest_sempre_zero, get_str_lap_2G, nullptr, nullptr};
            break;
        case kSMPL_FMT_GPS_QEL:
            g = {gest_gps_speed_qel, get_str_gps_qel, nullptr, nullptr};
            break;
        case kSMPL_FMT_GPS_UBX:
            g = {gest_sempre_zero, get_str_gps_ubx, nullptr, nullptr};
            break;
        case kSMPL_FMT_DATA_ORA:
            g = {gest_sempre_zero, get_str_date_time, nullptr, nullptr};
            break;
        case kSMPL_FMT_GEAR:
            g = {gest_gear, get_str_gear, nullptr, nullptr};
            break;
        case kSMPL_FMT_TGIRO:
            // Here the short form needs a width of exactly 5, while the TDIFF case takes it for 5
            // or less: width 4 selects get_str_tgiro here but get_str_tdiff_5 there.
            g = {gest_s32, st->width == 5 ? get_str_tgiro_5 : get_str_tgiro, nullptr, backgest_s32};
            break;
        case kSMPL_FMT_BITFIELD_8:
            g = {gest_u8_bitfield, get_str_f32, nullptr, backgest_u8_bitfield};
            break;
        case kSMPL_FMT_STR_CODE_2_6:
            g = {IsCodiceMarcia(fid_canale) ? gest_str_code_2_x_gear : gest_str_code_2_x, get_str_code_2_6,
                 nullptr, nullptr};
            break;
        case kSMPL_FMT_STR_CODE_2_30:
            g = {gest_str_code_2_x, get_str_code_2_30, nullptr, nullptr};
            break;
        case kSMPL_FMT_LAP_1G:
            g = {gest_sempre_zero, get_str_lap_1G, nullptr, nullptr};
            break;
        case kSMPL_FMT_GPS_SV_INFO:
            g = {gest_sempre_zero, get_str_gps_svinfo, nullptr, nullptr};
            break;
        case kSMPL_FMT_F16:
            g = {gest_f16_diretto, get_str_f32, gest_err_str, backgest_f16_diretto};
            break;
        case kSMPL_FMT_QEL_LATLON:
            g = {gest_s32, get_str_qel_latlon, gest_err_str, backgest_s32};
            break;
        case kSMPL_FMT_LAP_2G_v2:
            g = {gest_sempre_zero, get_str_lap_2G_v2, nullptr, nullptr};
            break;
        case kSMPL_FMT_TDIFF:
            g = {gest_s32, st->width <= 5 ? get_str_tdiff_5 : get_str_tdiff, gest_err_str, backgest_s32};
            break;
        case kSMPL_FMT_LAP_2G_v3:
            g = {gest_sempre_zero, get_str_lap_2G_v3, nullptr, nullptr};
            break;
        case kSMPL_FMT_ROLL_TIME:
            g = {gest_s32, get_str_roll, nullptr, backgest_s32};
            break;
        // Unlisted formats keep the defaults. That is not final for a packet field, whose row may
        // bring its own handlers.
        default:
            break;
    }
    return g;
}

u64 Max(u64 a, u64 b) {
    return a > b ? a : b;
}

}  // namespace

// Falls back to a shared default record, so the decoders can read scale and offset without testing
// the unit themselves.
const s_converter_data* qelConvGetConvData(const c_qel_converter* st) {
    if (st == nullptr || st->conv_data == nullptr) return NULL_udm_associate;
    return st->conv_data;
}

// Handlers are cleared first and stored only after the size check. An exit in between leaves no
// numeric decoder, so numeric reads give 0, and the text function for configuration errors.
void qelConvInit(c_qel_converter* st, const s_qel_canale* ch, _t_qel_funpos fid, const s_converter_data* unit,
                 bool value_at_start) {
    if (st == nullptr) return;
    // Returns before anything in st is touched, so the converter keeps the state it had.
    if (ch == nullptr) {
        if (PuoScrivere()) qel::LogText(LOG_ERR, "ERROR: NULL channel!");
        return;
    }
    st->offset = value_at_start ? 0u : ch->value_offset;
    // The pointer is stored, not the data, so the unit record must outlive the converter. A null
    // unit keeps the conversion already in st, which therefore has to be initialised beforehand.
    if (unit != nullptr) st->conv_data = unit;
    st->gest = nullptr;
    st->err_str = nullptr;
    st->backgest = nullptr;
    st->get_str = get_str_err_cfg;

    s32 fmt = ch->fmt;
    const s_sottocampo* row = nullptr;
    const _t_qel_funpos fid_canale = ch->fp_code;
    // A field is looked up only when a packet channel is asked for a function other than its own.
    // Asking for the packet itself uses the channel's format, and for other channels fid has no
    // effect.
    if (fid_canale.grandezza() == FID_PHI_PACKAGE && fid_canale != fid) {
        const s_sottocampo* table = search_sottocampi_struct(fid_canale.oggetto(), fid_canale.posizione());
        if (table == nullptr) return;
        row = get_dettagli_sottocampo(table, fid);
        if (row == nullptr) return;
        fmt = row->fmt;
    }

    SGestori g = GestoriPerFormato(fmt, st, fid_canale);
    if (row != nullptr) {
        // The row's handlers win over those of its format. The error text and the backward
        // conversion remain the ones chosen by format.
        if (row->gest != nullptr) g.gest = row->gest;
        if (row->get_str != nullptr) {
            // A custom field without its own text function prints its number; otherwise it would
            // keep the configuration-error text set by default.
            g.get_str = row->get_str;
        } else if (row->fmt == kSMPL_FMT_SOTTOCAMPO_CUSTOM) {
            g.get_str = get_str_f32;
        }
    }

    // Furthest byte the handlers read, from the value start; it must lie
    // inside the sample record the descriptor announces.
    const u64 size = qelFunGetSamplSizeNoLog(fmt);
    // A handler supplied by the row has its own reach, which can differ from the size of the
    // format; a standard one is taken to read the whole format.
    u64 reach_gest = 0;
    if (g.gest != nullptr)
        reach_gest = (row != nullptr && row->gest != nullptr) ? qelConvReachGest(row->gest) : size;
    u64 reach_str = 0;
    if (row != nullptr && row->get_str != nullptr) {
        reach_str = qelConvReachGetStr(row->get_str);
    } else if (g.get_str == get_str_f32) {
        // This text function is charged the numeric reach, since it formats the decoded number.
        reach_str = reach_gest;
    } else if (g.get_str != get_str_err_cfg) {
        reach_str = size;
    }
    const u64 reach = Max(reach_gest, reach_str);
    // Handlers that read nothing (the absent rows) need no place in the record.
    const u64 start = reach == 0 ? 0u : static_cast<u64>(st->offset) + (row != nullptr ? row->offset : 0u);
    // The sum is 64-bit, so large offsets cannot wrap and slip through. With a value offset of 8,
    // a field offset of 4 and 4 bytes to read, the end is 16: a 16-byte sample is accepted and a
    // 14-byte one refused.
    if (start + reach > ch->sample_size) {
        if (PuoScrivere()) {
            char nome[33];
            qelFunGetNomeCanale(ch, nome);
            qel::LogFormat(LOG_ERR, "ERROR: Channel <%s>: sample format %d does not fit in %u-byte samples",
                           nome, static_cast<int>(fmt), static_cast<unsigned>(ch->sample_size));
        }
        return;
    }
    // From here the offset includes the field's position in the packet, so the readers add a
    // single number to the record address.
    st->offset = static_cast<u32>(start);
    st->gest = g.gest;
    st->get_str = g.get_str;
    st->err_str = g.err_str;
    st->backgest = g.backgest;

    // The decoder is tested before PuoScrivere, so a good channel does not use up a message slot.
    if (st->gest == nullptr && PuoScrivere()) {
        char nome[33];
        qelFunGetNomeCanale(ch, nome);
        qel::LogFormat(LOG_ERR, "ERROR: Channel <%s>: unhandled sample format %d", nome,
                       static_cast<int>(fmt));
    }
}

// The output is zeroed before the checks, so a refused call leaves 0. If the handler itself
// reports an error, its value is still stored and the result is false. A null value pointer is
// accepted when only validity matters.
bool qelConvGetValFloat(c_qel_converter* st, const void* record, float* value) {
    if (value != nullptr) *value = 0.0f;
    if (st == nullptr || st->gest == nullptr || record == nullptr) return false;
    u8 err = 0;
    const float v = st->gest(st, static_cast<const u8*>(record) + st->offset, &err);
    if (value != nullptr) *value = v;
    return err == 0;
}

bool qelConvGetString(c_qel_converter* st, const void* record, char* buf) {
    if (buf == nullptr) return false;
    // Clears the full length, so buf must hold at least kQEL_CONV_STR_LEN bytes however short the
    // text is.
    std::memset(buf, 0, kQEL_CONV_STR_LEN);
    if (st == nullptr || st->get_str == nullptr || record == nullptr) {
        std::strcpy(buf, "- -");
        return false;
    }
    const u8 r = st->get_str(st, static_cast<const u8*>(record) + st->offset, buf);
    // Guarantees a terminated string even if a handler fills the buffer to the end.
    buf[kQEL_CONV_STR_LEN - 1] = '\0';
    return r == 0;
}

// Tells whether a numeric decoder is installed. It says nothing about the record, which the
// NoVerif readers expect to be non-null and complete.
bool qelConvCanCallNoVerif(const c_qel_converter* st) {
    return st != nullptr && st->gest != nullptr;
}

namespace {

// The integer decoders without their calls: a reserved marker gives 0, any
// other raw value raw * scale + offset. Every value is computed and the
// marker test only masks its bits to +0, so the loops have no branch on the
// data (and vectorize); a packed block (stride of one value) is walked with a
// fixed step.
inline float Azzera(float v, bool zero) {
    u32 b;
    std::memcpy(&b, &v, sizeof b);
    // With zero true the mask is 1 - 1 = 0 and clears every bit; with false it is 0 - 1 =
    // 0xFFFFFFFF and changes nothing. Working on bits also turns a NaN into +0, which multiplying
    // by 0 would not.
    b &= static_cast<u32>(zero) - 1u;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

template <typename T>
inline bool Riservato(T raw) {
    if (sizeof(T) == 4) {
        const u32 r = static_cast<u32>(raw);
        // One unsigned comparison covers a range of three markers, 0xFFFFCFFD to 0xFFFFCFFF, or
        // -12291 to -12289 when signed. Smaller raw values wrap to large differences and fail the
        // test.
        return r - 0xFFFFCFFDu <= 2u;
    }
    if (sizeof(T) == 2) {
        const u16 r = static_cast<u16>(raw);
        // The same three values in 16 bits. Raw 0xCFFF gives 2 and is reserved, 0xD000 gives 3 and
        // is data.
        return static_cast<u16>(r - 0xCFFDu) <= 2u;
    }
    // One-byte formats have no marker: their whole range is data.
    return false;
}

template <typename T>
inline float Intero(const u8* p, float scale, float offset) {
    // The marker is tested on the raw value, so a reserved sample gives 0 and not the unit's
    // offset. With scale 0.5 and offset 10, raw 20 gives 20. Raw 32-bit values above 2^24 may be
    // rounded by the conversion to float.
    const T raw = qel_lettura::Leggi<T>(p);
    return Azzera(static_cast<float>(raw) * scale + offset, Riservato(raw));
}

template <typename T>
void DecodificaInteri(const u8* p, u32 count, u64 stride, float scale, float offset, float* out) {
    // The stride is in bytes. When it equals the value size the step is a compile-time constant;
    // both loops give the same results.
    if (stride == sizeof(T)) {
        for (u32 i = 0; i < count; ++i) out[i] = Intero<T>(p + i * sizeof(T), scale, offset);
        return;
    }
    for (u32 i = 0; i < count; ++i, p += stride) out[i] = Intero<T>(p, scale, offset);
}

// Non-finite floats give 0.
inline float Reale(const u8* p, float scale, float offset) {
    // The test reads the exponent bits of the stored value, so it catches infinities and NaNs in
    // the sample but not an overflow caused by scaling.
    const u32 bits = qel_lettura::LeggiU32(p);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return Azzera(v * scale + offset, (bits & 0x7F800000u) == 0x7F800000u);
}

void DecodificaReali(const u8* p, u32 count, u64 stride, float scale, float offset, float* out) {
    if (stride == sizeof(float)) {
        for (u32 i = 0; i < count; ++i) out[i] = Reale(p + i * sizeof(float), scale, offset);
        return;
    }
    for (u32 i = 0; i < count; ++i, p += stride) out[i] = Reale(p, scale, offset);
}

// The two infinities give 0.
inline float Mezzo(const u8* p, float scale, float offset) {
    // Masking off the sign lets one comparison match 0x7C00 and 0xFC00. A NaN pattern such as
    // 0x7E00 is not matched and goes through the normal conversion.
    const u16 h = qel_lettura::LeggiU16(p);
    return Azzera(qelF16decompressInline(h) * scale + offset, (h & 0x7FFFu) == 0x7C00u);
}

void DecodificaMezzi(const u8* p, u32 count, u64 stride, float scale, float offset, float* out) {
    if (stride == sizeof(u16)) {
        for (u32 i = 0; i < count; ++i) out[i] = Mezzo(p + i * sizeof(u16), scale, offset);
        return;
    }
    for (u32 i = 0; i < count; ++i, p += stride) out[i] = Mezzo(p, scale, offset);
}

}  // namespace

// Without a decoder the answer is 0; otherwise the record is read at once, so it must be valid. A
// reserved or failed sample cannot be told from a real 0 here; use qelConvGetValFloat for that.
float qelConvGetValFloatNoVerif(const c_qel_converter* st, const void* record) {
    if (st == nullptr || st->gest == nullptr) return 0.0f;
    const u8* p = static_cast<const u8*>(record) + st->offset;
    const qel_gest_fn g = st->gest;
    // The plain formats by the block decoders' steps, without the call.
    const s_converter_data* cd = qelConvGetConvData(st);
    // The stored handler's address identifies the format. A field with its own handler matches
    // none of these tests and takes the call at the end.
    if (g == gest_u16) return Intero<u16>(p, cd->scale, cd->offset);
    if (g == gest_s16) return Intero<s16>(p, cd->scale, cd->offset);
    if (g == gest_u8) return Intero<u8>(p, cd->scale, cd->offset);
    if (g == gest_f16_diretto) return Mezzo(p, cd->scale, cd->offset);
    if (g == gest_u32) return Intero<u32>(p, cd->scale, cd->offset);
    if (g == gest_s32) return Intero<s32>(p, cd->scale, cd->offset);
    if (g == gest_float_diretto) return Reale(p, cd->scale, cd->offset);
    if (g == gest_s8) return Intero<s8>(p, cd->scale, cd->offset);
    u8 err = 0;
    return g(st, p, &err);
}

// The stride is the distance in bytes between records, and out must have room for count floats. A
// count of 0 writes nothing.
void qelConvGetValoriFloatNoVerif(const c_qel_converter* st, const void* records, u32 count, u64 stride,
                                  float* out) {
    // Fills the output even without a decoder, so the caller does not read uninitialised values.
    if (st == nullptr || st->gest == nullptr) {
        for (u32 i = 0; i < count; ++i) out[i] = 0.0f;
        return;
    }
    const u8* p = static_cast<const u8*>(records) + st->offset;
    const s_converter_data* cd = qelConvGetConvData(st);
    const float scale = cd->scale;
    const float offset = cd->offset;
    const qel_gest_fn g = st->gest;
    // The format is decided once for the block, which keeps the test out of the per-sample loops.
    // A format added here needs the same line in qelConvGetValFloatNoVerif, or the two would take
    // different paths.
    if (g == gest_s32) return DecodificaInteri<s32>(p, count, stride, scale, offset, out);
    if (g == gest_u32) return DecodificaInteri<u32>(p, count, stride, scale, offset, out);
    if (g == gest_s16) return DecodificaInteri<s16>(p, count, stride, scale, offset, out);
    if (g == gest_u16) return DecodificaInteri<u16>(p, count, stride, scale, offset, out);
    if (g == gest_s8) return DecodificaInteri<s8>(p, count, stride, scale, offset, out);
    if (g == gest_u8) return DecodificaInteri<u8>(p, count, stride, scale, offset, out);
    if (g == gest_float_diretto) return DecodificaReali(p, count, stride, scale, offset, out);
    if (g == gest_f16_diretto) return DecodificaMezzi(p, count, stride, scale, offset, out);
    // Remaining handlers are called sample by sample. The error flag is reset each time and then
    // ignored, so whatever value the handler returns is stored.
    for (u32 i = 0; i < count; ++i, p += stride) {
        u8 err = 0;
        out[i] = g(st, p, &err);
    }
}
