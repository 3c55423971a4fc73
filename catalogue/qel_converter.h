// Decoding state of one channel value and the operations that read a sample
// record through it.
#pragma once

#include "qel_funzioni_struct.h"

// Alignment of number texts: 0 and 3 up blank the leading zeros, 1 shifts the
// number left and fills with blanks, 2 shifts it left and fills with zero bytes.
enum eFormatoConv : s32 {
    kFORMATO_CONV_SPAZI = 0,
    kFORMATO_CONV_SINISTRA_SPAZI = 1,
    kFORMATO_CONV_SINISTRA_ZERI = 2,
    kFORMATO_CONV_DEFAULT = 3,
};

// Size of every formatter text buffer.
constexpr u32 kQEL_CONV_STR_LEN = 32;

// Error flags of a decoded value (0: valid).
constexpr u8 kQEL_ERR_NO_DECODER = 1;  // "Err"
constexpr u8 kQEL_ERR_NO_VALUE = 2;    // "   "
constexpr u8 kQEL_ERR_MARKER_4 = 4;    // "---"
constexpr u8 kQEL_ERR_MARKER_8 = 8;    // "---"

struct c_qel_converter;

// Numeric decoder: value pointer (record + offset), flags ORed into *err.
typedef float (*qel_gest_fn)(const c_qel_converter* st, const void* val, u8* err);
// Text formatter: writes at most 31 characters into a zeroed 32-byte buffer;
// returns 0 on success, else the error flags.
typedef u8 (*qel_get_str_fn)(c_qel_converter* st, const void* val, char* buf);
// Error-text formatter: the replacement text of a flag set, or null with no flag.
typedef char* (*qel_err_str_fn)(const u8* err, char* buf);
// Inverse decoder: writes the raw sample of *val when size is the format's size.
typedef void (*qel_backgest_fn)(const c_qel_converter* st, const float* val, void* dst, u32 size);

struct c_qel_converter {
    u32 offset = 0;                               // value offset inside a sample record
    const s_converter_data* conv_data = nullptr;  // unit scale and offset, not owned
    u32 width = 0;                                // character positions without the point
    u32 num_dec = 0;
    u32 auto_dec = 0;
    u32 auto_dec_max = 0;
    s32 last_lim = 0;
    s32 last_sign = 0;
    eFormatoConv formato = kFORMATO_CONV_DEFAULT;
    qel_gest_fn gest = nullptr;
    qel_get_str_fn get_str = nullptr;
    qel_err_str_fn err_str = nullptr;
    qel_backgest_fn backgest = nullptr;
};

// Fills the state for a channel and the identifier to decode (the channel's own
// or one of its packet sub-fields). unit may be null (the field is kept).
// A value or sub-field that does not fit in the descriptor's sample_size
// leaves the state without decoder, with the configuration-error formatter.
void qelConvInit(c_qel_converter* st, const s_qel_canale* ch, _t_qel_funpos fid, const s_converter_data* unit,
                 bool value_at_start);

// Decodes the value of a sample record; true when no error flag was raised.
bool qelConvGetValFloat(c_qel_converter* st, const void* record, float* value);

// Formats the value of a sample record into a 32-byte buffer; true on success.
bool qelConvGetString(c_qel_converter* st, const void* record, char* buf);

bool qelConvCanCallNoVerif(const c_qel_converter* st);

// Decoded value without error flags; requires qelConvCanCallNoVerif.
float qelConvGetValFloatNoVerif(const c_qel_converter* st, const void* record);

// Decodes count records, the i-th at records + i * stride, into out: the
// values qelConvGetValFloatNoVerif gives one by one (0 without decoder).
void qelConvGetValoriFloatNoVerif(const c_qel_converter* st, const void* records, u32 count, u64 stride,
                                  float* out);

// Unit data of a state, the neutral entry when it has none.
const s_converter_data* qelConvGetConvData(const c_qel_converter* st);
