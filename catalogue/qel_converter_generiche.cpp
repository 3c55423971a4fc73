/*
 * Converts raw channel samples to scaled floats, writes floats back as raw samples and lays values
 * out as text in 32-byte buffers. The decoders test the reserved raw values first, OR error flags
 * into *err and return a placeholder number, so the flags must be read before the value is used.
 * get_str_f32 links the two halves: it calls st->gest, hands any flags to st->err_str, and
 * otherwise lets dec_utils choose the decimals and ImpaginaNumero place the digits. The automatic
 * decimals live in num_dec, last_lim and last_sign of the state, so a text can depend on the value
 * formatted before it.
 */
#include "qel_converter_generiche.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "qel_converter_lettura.h"
#include "qel_f16_conv.h"
#include "qel_funzioni.h"

using namespace qel_lettura;

namespace {

// Parts of a time in milliseconds, by truncating division.
struct STempo {
    // h is not reduced, while m and s stay within 59 and c, in hundredths, within 99, in
    // magnitude.
    s32 h, m, s, c;
};

// 83456 ms gives 0 h, 1 min, 23 s and 45 hundredths; the last millisecond digit is dropped.
// Truncation leaves the parts of a negative time zero or negative (-1234 gives s = -1 and c =
// -23), so callers negate them before printing.
STempo Scomponi(s32 t) {
    STempo r;
    r.h = t / 3600000;
    r.m = (t / 60000) % 60;
    r.s = (t / 1000) % 60;
    r.c = (t / 10) % 100;
    return r;
}

// The parts of a lap time field; false, with "--" in buf, for no time (0 or
// the largest value).
bool TempoGiro(const void* val, char* buf, STempo& p) {
    const s32 t = LeggiS32(val);
    if (t == 0 || t == 0x7FFFFFFF) {
        Testo(buf, "--");
        return false;
    }
    p = Scomponi(t);
    return true;
}

// Quotient of an inverse decoder: (value - offset) / scale.
float Quoziente(const c_qel_converter* st, const float* val) {
    const s_converter_data* cd = qelConvGetConvData(st);
    return (*val - cd->offset) / cd->scale;
}

// Rounded half away from zero; out-of-range values saturate.
s64 Arrotonda(float q) {
    // NaN and both infinities give 0 here and do not reach the saturation below.
    if (!std::isfinite(q)) return 0;
    // Adding the half in double gives 2.5 -> 3 and -2.5 -> -3 once the cast truncates.
    const double r = q > 0.0f ? static_cast<double>(q) + 0.5 : static_cast<double>(q) - 0.5;
    // The bound lies just under 2^63, about 9.223e18, so the cast below stays within s64.
    if (r >= 9.2e18) return INT64_MAX;
    if (r <= -9.2e18) return INT64_MIN;
    return static_cast<s64>(r);
}

// Stores the rounded quotient least significant byte first and keeps the low want bytes. Two's
// complement lets signed and unsigned formats share this path: -2 in two bytes becomes FE FF. A
// null pointer or another size leaves dst untouched.
void ScriviIntero(const c_qel_converter* st, const float* val, void* dst, u32 size, u32 want) {
    if (val == nullptr || dst == nullptr || size != want) return;
    const u64 v = static_cast<u64>(Arrotonda(Quoziente(st, val)));
    u8 bytes[8];
    for (u32 i = 0; i < 8; ++i) bytes[i] = static_cast<u8>(v >> (8 * i));
    std::memcpy(dst, bytes, want);
}

// 30 positions, the decimal point and the terminator fill the 32-byte buffer exactly.
constexpr u32 kMaxLarghezza = 30;

// A reserved raw value and the flags it stands for.
struct SMarcatore {
    u32 raw;
    u8 flags;
};

// True when raw is one of the markers; ORs its flags into *err.
template <size_t N>
bool Marcatore(u32 raw, const SMarcatore (&markers)[N], u8* err) {
    for (const SMarcatore& m : markers) {
        if (m.raw != raw) continue;
        // A null err still lets the caller learn from the return value that the sample is
        // reserved.
        if (err != nullptr) *err |= m.flags;
        return true;
    }
    return false;
}

// A scaled integer sample; 0 for a reserved marker of its width (bytes have none).
template <typename T>
float Intero(const c_qel_converter* st, const void* val, u8* err) {
    // The test must come before scaling, because a marker is an ordinary number to the type:
    // 0xCFFE would read as -12290 in s16 and 53246 in u16. The comparison is on raw bits, so
    // signedness does not matter, and sizeof(T) selects the marker set.
    if (sizeof(T) == 4 && is_err_32(val, err)) return 0.0f;
    if (sizeof(T) == 2 && is_err_16(val, err)) return 0.0f;
    return Scala(st, static_cast<float>(Leggi<T>(val)));
}

}  // namespace

// ---------------------------------------------------------------------------
// Markers and error texts
// ---------------------------------------------------------------------------

bool is_err_16(const void* raw16, u8* err) {
    static const SMarcatore k[] = {
        {0xCFFFu, kQEL_ERR_MARKER_4},
        {0xCFFEu, kQEL_ERR_NO_VALUE},
        {0xCFFDu, kQEL_ERR_MARKER_8},
    };
    return Marcatore(LeggiU16(raw16), k, err);
}

// The values are the 16-bit markers sign-extended, so a signed read gives -12289, -12290 and
// -12291 at both widths.
bool is_err_32(const void* raw32, u8* err) {
    static const SMarcatore k[] = {
        {0xFFFFCFFFu, kQEL_ERR_MARKER_4},
        {0xFFFFCFFEu, kQEL_ERR_NO_VALUE},
        {0xFFFFCFFDu, kQEL_ERR_MARKER_8},
    };
    return Marcatore(LeggiU32(raw32), k, err);
}

// The reserved patterns are the two half-precision infinities, and their sign matters: the
// positive one raises both marker flags, the negative one means no value. NaN patterns are not in
// the table and go on to decompression.
bool is_err_f16(const void* raw16, u8* err) {
    static const SMarcatore k[] = {
        {0x7C00u, kQEL_ERR_MARKER_4 | kQEL_ERR_MARKER_8},
        {0xFC00u, kQEL_ERR_NO_VALUE},
    };
    return Marcatore(LeggiU16(raw16), k, err);
}

// Unlike the half-precision test, both infinities raise the same flags and NaN stands for no
// value. A finite value leaves *err as it was, so earlier flags survive.
bool is_err_f32(u8* err, float value) {
    u8 f = 0;
    if (std::isnan(value)) {
        f = kQEL_ERR_NO_VALUE;
    } else if (std::isinf(value)) {
        f = kQEL_ERR_MARKER_4 | kQEL_ERR_MARKER_8;
    } else {
        return false;
    }
    if (err != nullptr) *err |= f;
    return true;
}

char* gest_err_str(const u8* err, char* buf) {
    if (err == nullptr || buf == nullptr) return nullptr;
    const char* text = nullptr;
    // The order of the tests decides the text when several flags are set: NO_VALUE with MARKER_8
    // gives blanks, NO_VALUE with MARKER_4 gives dashes. With no known flag buf is not written.
    if (*err & kQEL_ERR_MARKER_4) {
        text = "---";
    } else if (*err & kQEL_ERR_NO_VALUE) {
        text = "   ";
    } else if (*err & kQEL_ERR_MARKER_8) {
        text = "---";
    } else if (*err & kQEL_ERR_NO_DECODER) {
        text = "Err";
    } else {
        return nullptr;
    }
    Testo(buf, text);
    return buf;
}

// Writes the pattern that the matching is_err_ function reports as kQEL_ERR_NO_VALUE, so the two
// sets of constants must change together. raw needs room for the whole sample of fmt.
void qelConvSetErr(void* raw, e_smpl_fmt fmt) {
    if (raw == nullptr) return;
    switch (fmt) {
        case kSMPL_FMT_S32:
        case kSMPL_FMT_U32: {
            const u32 v = 0xFFFFCFFEu;
            std::memcpy(raw, &v, sizeof v);
            break;
        }
        case kSMPL_FMT_S16:
        case kSMPL_FMT_U16:
        // Gear shares the 16-bit marker because gest_gear and get_str_gear test it with is_err_16.
        case kSMPL_FMT_GEAR: {
            const u16 v = 0xCFFEu;
            std::memcpy(raw, &v, sizeof v);
            break;
        }
        case kSMPL_FMT_FLOAT: {
            // A quiet NaN, which is_err_f32 turns into the no-value flag.
            const u32 v = 0x7FC00000u;
            std::memcpy(raw, &v, sizeof v);
            break;
        }
        case kSMPL_FMT_F16: {
            const u16 v = 0xFC00u;
            std::memcpy(raw, &v, sizeof v);
            break;
        }
        default:
            // Other formats get all bits set over their full size; a one-byte sample then decodes
            // as 255 or -1 without a flag, since Intero tests no marker on bytes.
            std::memset(raw, 0xFF, qelFunGetSamplSizeNoLog(fmt));
            break;
    }
}

// ---------------------------------------------------------------------------
// Numeric decoders
// ---------------------------------------------------------------------------

float gest_s32(const c_qel_converter* st, const void* val, u8* err) {
    return Intero<s32>(st, val, err);
}

float gest_u32(const c_qel_converter* st, const void* val, u8* err) {
    return Intero<u32>(st, val, err);
}

float gest_s16(const c_qel_converter* st, const void* val, u8* err) {
    return Intero<s16>(st, val, err);
}

float gest_u16(const c_qel_converter* st, const void* val, u8* err) {
    return Intero<u16>(st, val, err);
}

float gest_s8(const c_qel_converter* st, const void* val, u8* err) {
    return Intero<s8>(st, val, err);
}

float gest_u8(const c_qel_converter* st, const void* val, u8* err) {
    return Intero<u8>(st, val, err);
}

float gest_float_diretto(const c_qel_converter* st, const void* val, u8* err) {
    float v;
    // memcpy reads the float at any alignment, which a value at an arbitrary record offset needs.
    std::memcpy(&v, val, sizeof v);
    if (is_err_f32(err, v)) return 0.0f;
    return Scala(st, v);
}

float gest_f16_diretto(const c_qel_converter* st, const void* val, u8* err) {
    if (is_err_f16(val, err)) return 0.0f;
    return Scala(st, qelF16decompress(LeggiU16(val)));
}

// The unit scale is not applied. -10 is both the result for a marker and the floor for lower
// values, so -12 also gives -10; only the marker raises a flag.
float gest_gear(const c_qel_converter*, const void* val, u8* err) {
    if (is_err_16(val, err)) return -10.0f;
    const s16 g = LeggiS16(val);
    return static_cast<float>(g < -10 ? -10 : g);
}

// Lists the set bits, numbered 1 to 8, as decimal digits with the highest bit in the units. For
// 0x05, bit 2 adds 3 * 1 and bit 0 adds 1 * 10, giving 13. All eight bits give 12345678, which a
// float still holds exactly.
float gest_u8_bitfield(const c_qel_converter* st, const void* val, u8*) {
    const u8 b = *Byte(val);
    u32 v = 0;
    u32 peso = 1;
    for (int bit = 7; bit >= 0; --bit) {
        if (b & (1u << bit)) {
            v += static_cast<u32>(bit + 1) * peso;
            peso *= 10;
        }
    }
    return Scala(st, static_cast<float>(v));
}

// Returns the leading 16-bit code as it is, with neither marker test nor unit scale.
float gest_str_code_2_x(const c_qel_converter*, const void* val, u8*) {
    return static_cast<float>(LeggiS16(val));
}

// The text starts after the two-byte code and its first character decides: '3' gives 3, 'N' gives
// 0, 'R' gives -1. Any other character falls back to the code itself.
float gest_str_code_2_x_gear(const c_qel_converter*, const void* val, u8*) {
    const char c = static_cast<char>(Byte(val)[2]);
    if (c == 'N') return 0.0f;
    if (c >= '0' && c <= '9') return static_cast<float>(c - '0');
    if (c == 'R') return -1.0f;
    return static_cast<float>(LeggiS16(val));
}

float gest_sempre_zero(const c_qel_converter*, const void*, u8*) {
    return 0.0f;
}

// ---------------------------------------------------------------------------
// Inverse decoders
// ---------------------------------------------------------------------------

void backgest_s32(const c_qel_converter* st, const float* val, void* dst, u32 size) {
    ScriviIntero(st, val, dst, size, 4);
}
void backgest_u32(const c_qel_converter* st, const float* val, void* dst, u32 size) {
    ScriviIntero(st, val, dst, size, 4);
}
void backgest_s16(const c_qel_converter* st, const float* val, void* dst, u32 size) {
    ScriviIntero(st, val, dst, size, 2);
}
void backgest_u16(const c_qel_converter* st, const float* val, void* dst, u32 size) {
    ScriviIntero(st, val, dst, size, 2);
}
void backgest_s8(const c_qel_converter* st, const float* val, void* dst, u32 size) {
    ScriviIntero(st, val, dst, size, 1);
}
void backgest_u8(const c_qel_converter* st, const float* val, void* dst, u32 size) {
    ScriviIntero(st, val, dst, size, 1);
}

// The quotient is stored without rounding, and an infinite or NaN result is written as such.
void backgest_float_diretto(const c_qel_converter* st, const float* val, void* dst, u32 size) {
    if (val == nullptr || dst == nullptr || size != 4) return;
    const float q = Quoziente(st, val);
    std::memcpy(dst, &q, sizeof q);
}

void backgest_f16_diretto(const c_qel_converter* st, const float* val, void* dst, u32 size) {
    if (val == nullptr || dst == nullptr || size != 2) return;
    const u16 h = qelF16compress(Quoziente(st, val));
    std::memcpy(dst, &h, sizeof h);
}

// Reads the decimal digits of the quotient as bits, units digit first: 101 sets bits 0 and 2 and
// stores 0x05. Any fraction is cut off. A digit above 1 returns before the write, so dst is either
// fully set or unchanged.
void backgest_u8_bitfield(const c_qel_converter* st, const float* val, void* dst, u32 size) {
    if (val == nullptr || dst == nullptr || size != 1) return;
    const float q = Quoziente(st, val);
    if (!(q >= 0.0f) || q >= 1e8f) return;  // negative, NaN, or a ninth digit
    u32 n = static_cast<u32>(q);
    u8 b = 0;
    for (u32 k = 0; k < 8; ++k) {
        const u32 digit = n % 10;
        if (digit > 1) return;
        if (digit == 1) b = static_cast<u8>(b | (1u << k));
        n /= 10;
    }
    if (n != 0) return;
    *static_cast<u8*>(dst) = b;
}

// ---------------------------------------------------------------------------
// Number formatter
// ---------------------------------------------------------------------------

void dec_utils(c_qel_converter* st, u32 n, double v, s32 sign) {
    if (st == nullptr) return;
    u32 d = 0;
    if (n < 2) {
        st->num_dec = 0;
    } else {
        d = n - 1;
    }
    // d stays at or below n - 1, so the unsigned n - d below is at least 1.
    if (d > st->auto_dec_max) d = st->auto_dec_max;
    double lim = 0.0;
    while (d != 0) {
        // p is the first magnitude that no longer fits beside d decimals. For n = 4 and d = 2, p
        // is 100, top 99 and lim 90.
        const double p = std::pow(10.0, static_cast<double>(n - d));
        const double top = std::trunc(p - 1.0);
        lim = std::trunc(p - p / 10.0);
        if (v <= lim) {
            st->num_dec = d;
            break;
        }
        // Giving up a decimal at top rather than at p leaves room for rounding: 99.996 would
        // become 100.00, five digits in four positions.
        if (v >= top) {
            --d;
            if (d == 0) {
                st->num_dec = 0;
                break;
            }
            continue;
        }
        const double last = static_cast<double>(st->last_lim);
        // Inside the band, a rise from a smaller range or a change of sign drops one decimal, and
        // a fall from a larger range keeps d. With limits 90 and 99, 95 shows one decimal after 5
        // and two after 150. When the limit equals the last one, num_dec stays unchanged.
        if (lim > last || sign != st->last_sign) {
            st->num_dec = d - 1;
        } else if (lim < last) {
            st->num_dec = d;
        }
        break;
    }
    st->last_sign = sign;
    // A wide field gives limits far beyond s32, hence the clamp before the cast.
    st->last_lim = lim >= 2147483647.0 ? INT32_MAX : static_cast<s32>(lim);
}

namespace {

// Lays out a number of at most 30 positions into buf (steps 3 to 7 of the
// number formatter). scaled_ok: the scaled value was finite and in range.
void ImpaginaNumero(const c_qel_converter* st, u32 W, u32 D, u32 shown, bool neg, bool scaled_ok, s64 scaled,
                    char* buf) {
    const u32 L = W + (D != 0 ? 1u : 0u);
    u32 B = W;
    if (neg) {
        B = W - 1;
        // A negative number needs an integer position besides the one for its minus. With W = 3
        // and D = 2 there is none, so B = 0 forces the dashes.
        if (W - D <= 1) B = 0;
    }

    char cifre[32];
    if (scaled_ok) {
        std::snprintf(cifre, sizeof cifre, "%lld", static_cast<long long>(scaled));
    } else {
        cifre[0] = '\0';
    }
    if (!scaled_ok || std::strlen(cifre) > B) {
        // The dashes fill every digit position while the point keeps its place: W = 4 and D = 1
        // give "---.-".
        std::memset(cifre, '-', W);
        cifre[W] = '\0';
    }

    std::memset(buf, 0, kQEL_CONV_STR_LEN);
    std::memset(buf, ' ', L);
    // The point is placed by shown, not D, because scaled carries only that many decimals.
    const s32 punto = D != 0 ? static_cast<s32>(L) - 1 - static_cast<s32>(shown) : -1;
    s32 k = static_cast<s32>(std::strlen(cifre)) - 1;
    // Fills from the right and pads with zeros: 150 with W = 4 and two decimals becomes "01.50".
    // The loop below then turns the padding into blanks or a minus.
    for (s32 p = static_cast<s32>(L) - 1; p >= 0; --p) {
        if (p == punto) {
            buf[p] = '.';
        } else {
            buf[p] = k >= 0 ? cifre[k--] : '0';
        }
    }

    const bool sposta =
        st->formato == kFORMATO_CONV_SINISTRA_SPAZI || st->formato == kFORMATO_CONV_SINISTRA_ZERI;
    const char riempi = st->formato == kFORMATO_CONV_SINISTRA_ZERI ? '\0' : ' ';
    u32 pos = 0;
    while (pos + 1 < L && buf[pos] == '0') {
        const char next = buf[pos + 1];
        if (next == '0') {
            // The minus replaces the zero before the units digit, so -0.5 turns "00.50" into
            // "-0.50". The zeroed buffer keeps pos + 2 readable at the end of the text. Without
            // decimals -0.3 ends as a plain 0 with no minus.
            if (buf[pos + 2] == '.' && neg) {
                buf[pos] = '-';
                break;
            }
        } else {
            if (neg) {
                buf[pos] = '-';
                break;
            }
            // The zero in front of the point is the units digit and stays.
            if (next == '.') break;
        }
        // Remove this zero.
        if (!sposta) {
            buf[pos] = ' ';
            ++pos;
            continue;
        }
        // pos does not advance, because the shift brings the next character to the same place.
        std::memmove(buf + pos, buf + pos + 1, L - 1 - pos);
        buf[L - 1] = riempi;
        // A blank right after pos means one digit is left, which must stay: 0 in four positions
        // ends as "0   ".
        if (buf[pos + 1] == ' ') break;
    }
}

// The lower bound keeps W - 1 from wrapping for negative values; the upper one keeps the text
// within its buffer.
u32 Larghezza(const c_qel_converter* st) {
    u32 w = st->width;
    if (w < 1) w = 1;
    if (w > kMaxLarghezza) w = kMaxLarghezza;
    return w;
}

}  // namespace

u8 get_str_f32(c_qel_converter* st, const void* val, char* buf) {
    u8 err = 0;
    float v = 0.0f;
    if (st->gest == nullptr) {
        err = kQEL_ERR_NO_DECODER;
    } else {
        v = st->gest(st, val, &err);
    }
    if (err != 0) {
        // err_str is called only with a flag set; without an error formatter the text is "?".
        if (st->err_str != nullptr) {
            st->err_str(&err, buf);
        } else {
            Testo(buf, "?");
        }
        return err;
    }

    const u32 W = Larghezza(st);
    if (st->auto_dec != 0 && std::isfinite(v)) {
        if (v >= 0.0f) {
            dec_utils(st, W, std::trunc(static_cast<double>(v)), 1);
        } else {
            // A negative value has one digit position fewer because of its minus.
            dec_utils(st, W - 1, std::trunc(-static_cast<double>(v)), -1);
        }
    }
    const u32 D = st->num_dec < W ? st->num_dec : W;
    const bool neg = v < 0.0f;
    if (neg) v = -v;
    // At most three decimals are printed, even when num_dec is larger.
    const u32 shown = D <= 2 ? D : 3;
    float mult = 1.0f;
    for (u32 i = 0; i < shown; ++i) mult *= 10.0f;
    // The added half makes the later cast round: 12.34 with one decimal gives 123.9, cut to 123
    // and shown as 12.3.
    const float scaled = v * mult + 0.5f;
    const bool ok = std::isfinite(scaled) && scaled < 1e18f;
    ImpaginaNumero(st, W, D, shown, neg, ok, ok ? static_cast<s64>(scaled) : 0, buf);
    return 0;
}

// Follows the layout of get_str_f32 in double and with up to eight decimals. Both letter pointers
// must be given for the hemisphere form; with one missing, a minus is used. No error flag is
// produced.
u8 get_str_gps_coord_qel(c_qel_converter* st, double v, char* buf, const char* pos_letter,
                         const char* neg_letter) {
    const bool lettere = pos_letter != nullptr && neg_letter != nullptr;
    const u32 W = Larghezza(st);
    const bool negativo = v < 0.0;
    // With hemisphere letters the sign is the letter: the number is laid out as a magnitude.
    const bool neg = negativo && !lettere;
    if (st->auto_dec != 0 && std::isfinite(v)) {
        if (!neg) {
            dec_utils(st, W, std::trunc(std::fabs(v)), 1);
        } else {
            dec_utils(st, W - 1, std::trunc(-v), -1);
        }
    }
    const u32 D = st->num_dec < W ? st->num_dec : W;
    const u32 shown = D <= 7 ? D : 8;
    const double scaled = std::fabs(v) * std::pow(10.0, static_cast<double>(shown)) + 0.5;
    const bool ok = std::isfinite(scaled) && scaled < 1e18;
    ImpaginaNumero(st, W, D, shown, neg, ok, ok ? static_cast<s64>(scaled) : 0, buf);
    if (lettere) {
        // Letter after the number; the last byte stays the terminator.
        for (u32 i = 0; i + 2 < kQEL_CONV_STR_LEN; ++i) {
            if (buf[i] == '\0') {
                buf[i] = ' ';
                buf[i + 1] = negativo ? neg_letter[0] : pos_letter[0];
                break;
            }
        }
    }
    return 0;
}

// Returns 0, so callers take this text as a success.
u8 get_str_err_cfg(c_qel_converter*, const void*, char* buf) {
    Testo(buf, "- -");
    return 0;
}

// ---------------------------------------------------------------------------
// Time texts
// ---------------------------------------------------------------------------

u8 get_str_tgiro(c_qel_converter* st, const void* val, char* buf) {
    STempo p;
    // TempoGiro has already put "--" in buf; the flag only tells the caller there is no time.
    if (!TempoGiro(val, buf, p)) return kQEL_ERR_NO_DECODER;
    if (st->num_dec == 1) {
        if (p.h > 0) {
            std::snprintf(buf, kQEL_CONV_STR_LEN, "%2d:%02d:%02d", p.h, p.m, p.s);
        } else {
            // The tenth is cut, not rounded: 83456 ms gives " 1:23.4" here and " 1:23.45" in the
            // two-decimal form.
            std::snprintf(buf, kQEL_CONV_STR_LEN, "%2d:%02d.%d", p.m, p.s, p.c / 10);
        }
    } else if (p.h > 0) {
        std::snprintf(buf, kQEL_CONV_STR_LEN, "%2d:%02d:%02d", p.h % 100, p.m, p.s);
    } else {
        std::snprintf(buf, kQEL_CONV_STR_LEN, "%2d:%02d.%02d", p.m, p.s, p.c);
    }
    return 0;
}

// Each branch spends at most five digits on the largest parts. 3723000 ms, or 1 h 2 min 3 s, gives
// "1:02.03", where the point separates minutes from seconds. From ten minutes on only tenths are
// left.
u8 get_str_tgiro_5(c_qel_converter* st, const void* val, char* buf) {
    STempo p;
    if (!TempoGiro(val, buf, p)) return kQEL_ERR_NO_DECODER;
    if (p.h > 9) {
        std::snprintf(buf, kQEL_CONV_STR_LEN, "%3d:%02d", p.h, p.m);
    } else if (p.h >= 1) {
        std::snprintf(buf, kQEL_CONV_STR_LEN, "%d:%02d.%02d", p.h, p.m, p.s);
    } else if (st->num_dec == 1 || p.m > 9) {
        std::snprintf(buf, kQEL_CONV_STR_LEN, "%2d:%02d.%d", p.m, p.s, p.c / 10);
    } else {
        std::snprintf(buf, kQEL_CONV_STR_LEN, "%d:%02d.%02d", p.m, p.s, p.c);
    }
    return 0;
}

u8 get_str_tdiff(c_qel_converter*, const void* val, char* buf) {
    const s32 t = LeggiS32(val);
    const STempo p = Scomponi(t);
    // The sign comes from t because the parts can lose it: -450 ms has s = 0 and c = -45 and
    // prints " - 0.45".
    if (t < 0) {
        std::snprintf(buf, kQEL_CONV_STR_LEN, " -%2d.%02d", -p.s, -p.c);
    } else {
        std::snprintf(buf, kQEL_CONV_STR_LEN, " +%2d.%02d", p.s, p.c);
    }
    return 0;
}

u8 get_str_tdiff_5(c_qel_converter* st, const void* val, char* buf) {
    const s32 t = LeggiS32(val);
    const STempo p = Scomponi(t);
    // Width 5 pads the seconds to two places: 1234 ms gives "  1.23" there and " 1.23" otherwise.
    // A positive difference has a blank where the minus would be.
    const bool largo = st->width == 5;
    if (t >= 0) {
        std::snprintf(buf, kQEL_CONV_STR_LEN, largo ? " %2d.%02d" : " %d.%02d", p.s, p.c);
    } else {
        std::snprintf(buf, kQEL_CONV_STR_LEN, largo ? "-%2d.%02d" : "-%1d.%02d", -p.s, -p.c);
    }
    return 0;
}

void qelConvFormatTempoMs(s32 t, char* buf) {
    const STempo p = Scomponi(t);
    if (p.h < 1) {
        // The parts stop at hundredths, so the third decimal is 0: 83456 ms gives " 1:23.450".
        std::snprintf(buf, kQEL_CONV_STR_LEN, "%2d:%02d.%03d", p.m, p.s, p.c * 10);
    } else {
        std::snprintf(buf, kQEL_CONV_STR_LEN, "%2d:%02d:%02d", p.h % 100, p.m, p.s);
    }
}

u8 get_str_roll(c_qel_converter*, const void* val, char* buf) {
    qelConvFormatTempoMs(LeggiS32(val), buf);
    return 0;
}

namespace {

// The time text of the record followed by its lap number.
u8 TestoLap2G(const void* val, char* buf) {
    // The time is the 32-bit value at byte 4 and the lap number the 16-bit one at byte 2, so val
    // must cover eight bytes. The number is appended within the space left, as in " 1:23.450 (7)".
    qelConvFormatTempoMs(LeggiS32(Byte(val) + 4), buf);
    const size_t n = std::strlen(buf);
    std::snprintf(buf + n, kQEL_CONV_STR_LEN - n, " (%u)", static_cast<unsigned>(LeggiU16(Byte(val) + 2)));
    return 0;
}

}  // namespace

u8 get_str_lap_2G(c_qel_converter*, const void* val, char* buf) {
    return TestoLap2G(val, buf);
}
u8 get_str_lap_2G_v2(c_qel_converter*, const void* val, char* buf) {
    return TestoLap2G(val, buf);
}

// Same time field as the other lap formatters, but the lap number is left out.
u8 get_str_lap_2G_v3(c_qel_converter*, const void* val, char* buf) {
    qelConvFormatTempoMs(LeggiS32(Byte(val) + 4), buf);
    return 0;
}

// ---------------------------------------------------------------------------
// Other formatters
// ---------------------------------------------------------------------------

u8 get_str_gear(c_qel_converter*, const void* val, char* buf) {
    u8 err = 0;
    if (is_err_16(val, &err)) {
        Testo(buf, "-");
        // buf holds a usable "-" even though flags are returned.
        return err;
    }
    const s16 g = LeggiS16(val);
    char c;
    switch (g) {
        case -10:
        case 10:
            c = '-';
            break;
        case -9:
            c = 'H';
            break;
        case -8:
            c = 'L';
            break;
        case -7:
            c = 'B';
            break;
        case -6:
            c = 'd';
            break;
        case -5:
            c = 'W';
            break;
        case -4:
            c = 'S';
            break;
        case -3:
            c = 'P';
            break;
        case -2:
            c = 'D';
            break;
        case -1:
            c = 'R';
            break;
        case 0:
            c = 'N';
            break;
        default:
            // Gears 1 to 9 become their own digit.
            c = static_cast<char>('0' + g);
            break;
    }
    buf[0] = c;
    buf[1] = '\0';
    return 0;
}

namespace {

// The text follows a two-byte code and may fill all max bytes without a terminator, hence strnlen.
// max must stay below the size of buf to leave room for the one added here.
void CopiaTestoCodice(const void* val, size_t max, char* buf) {
    const char* text = reinterpret_cast<const char*>(Byte(val) + 2);
    const size_t n = strnlen(text, max);
    std::memcpy(buf, text, n);
    buf[n] = '\0';
}

}  // namespace

u8 get_str_code_2_6(c_qel_converter*, const void* val, char* buf) {
    u8 err = 0;
    // A marker in the code returns its flags without writing buf.
    if (is_err_16(val, &err)) return err;
    CopiaTestoCodice(val, 6, buf);
    return 0;
}

u8 get_str_code_2_30(c_qel_converter*, const void* val, char* buf) {
    CopiaTestoCodice(val, 30, buf);
    return 0;
}

u8 get_str_qel_latlon(c_qel_converter*, const void* val, char* buf) {
    u8 err = 0;
    if (is_err_32(val, &err)) return err;
    // Widening to 64 bits lets the lowest 32-bit value be negated.
    const s64 v = LeggiS32(val);
    const s64 a = v < 0 ? -v : v;
    // The integer has seven implied decimals. The sign is printed apart because the whole part may
    // be zero: -1234567 gives "-0.1234567".
    std::snprintf(buf, kQEL_CONV_STR_LEN, "%s%lld.%07lld", v < 0 ? "-" : "",
                  static_cast<long long>(a / 10000000), static_cast<long long>(a % 10000000));
    return 0;
}

namespace {

// Values of 250 and up mean no receiver data and return a flag along with the text. fix is tested
// before nsat, so fix 2 with nine satellites is still "GPS Search"; from fix 3 on, five satellites
// give "GPS Weak" and six "GPS Good".
u8 TestoStatoGps(u8 fix, u8 nsat, bool fix0_nodata, char* buf) {
    if (fix >= 250 || nsat >= 250) {
        Testo(buf, "No GPS");
        return kQEL_ERR_NO_VALUE;
    }
    if (fix == 0 && fix0_nodata) {
        Testo(buf, "No GPS Data");
    } else if (fix < 3) {
        Testo(buf, "GPS Search");
    } else if (nsat >= 6) {
        Testo(buf, "GPS Good");
    } else if (nsat >= 4) {
        Testo(buf, "GPS Weak");
    } else {
        Testo(buf, "GPS Low");
    }
    return 0;
}

}  // namespace

// Reads fix at byte 14 and the satellite count at byte 51, so the record needs at least 52 bytes.
u8 get_str_gps_qel(c_qel_converter*, const void* val, char* buf) {
    return TestoStatoGps(Byte(val)[14], Byte(val)[51], true, buf);
}

// Both bytes sit four lower than in get_str_gps_qel, and fix 0 shows as "GPS Search" instead of
// "No GPS Data".
u8 get_str_gps_ubx(c_qel_converter*, const void* val, char* buf) {
    return TestoStatoGps(Byte(val)[10], Byte(val)[47], false, buf);
}

// Like the two formatters after it, writes a fixed label and returns 0 without reading val.
u8 get_str_gps_svinfo(c_qel_converter*, const void*, char* buf) {
    Testo(buf, "GPS SV Info Packet");
    return 0;
}

u8 get_str_lap_1G(c_qel_converter*, const void*, char* buf) {
    Testo(buf, "LAP Packet 1G");
    return 0;
}

u8 get_str_date_time(c_qel_converter*, const void*, char* buf) {
    Testo(buf, "Date and Time Packet");
    return 0;
}
