// Decoders, formatters and inverse decoders of the standard sample formats,
// the reserved raw markers and their error texts.
#pragma once

#include "qel_converter.h"

// Reserved raw markers: true for a marker of the width; ORs its flags into *err.
bool is_err_16(const void* raw16, u8* err);
bool is_err_32(const void* raw32, u8* err);
bool is_err_f16(const void* raw16, u8* err);
bool is_err_f32(u8* err, float value);

// Replacement text of a flag set (bits tested 4, 2, 8, 1); null and nothing
// written with no flag set.
char* gest_err_str(const u8* err, char* buf);

// Writes the no-value marker of the format into raw (which holds the format's size).
void qelConvSetErr(void* raw, e_smpl_fmt fmt);

// Automatic decimals: chooses st->num_dec for n positions and the integer part
// v (not negative) of a value of the given sign (+1 or -1).
void dec_utils(c_qel_converter* st, u32 n, double v, s32 sign);

// Numeric decoders.
float gest_s32(const c_qel_converter* st, const void* val, u8* err);
float gest_u32(const c_qel_converter* st, const void* val, u8* err);
float gest_s16(const c_qel_converter* st, const void* val, u8* err);
float gest_u16(const c_qel_converter* st, const void* val, u8* err);
float gest_s8(const c_qel_converter* st, const void* val, u8* err);
float gest_u8(const c_qel_converter* st, const void* val, u8* err);
float gest_float_diretto(const c_qel_converter* st, const void* val, u8* err);
float gest_f16_diretto(const c_qel_converter* st, const void* val, u8* err);
float gest_gear(const c_qel_converter* st, const void* val, u8* err);
float gest_u8_bitfield(const c_qel_converter* st, const void* val, u8* err);
float gest_str_code_2_x(const c_qel_converter* st, const void* val, u8* err);
float gest_str_code_2_x_gear(const c_qel_converter* st, const void* val, u8* err);
float gest_sempre_zero(const c_qel_converter* st, const void* val, u8* err);

// Inverse decoders.
void backgest_s32(const c_qel_converter* st, const float* val, void* dst, u32 size);
void backgest_u32(const c_qel_converter* st, const float* val, void* dst, u32 size);
void backgest_s16(const c_qel_converter* st, const float* val, void* dst, u32 size);
void backgest_u16(const c_qel_converter* st, const float* val, void* dst, u32 size);
void backgest_s8(const c_qel_converter* st, const float* val, void* dst, u32 size);
void backgest_u8(const c_qel_converter* st, const float* val, void* dst, u32 size);
void backgest_float_diretto(const c_qel_converter* st, const float* val, void* dst, u32 size);
void backgest_f16_diretto(const c_qel_converter* st, const float* val, void* dst, u32 size);
void backgest_u8_bitfield(const c_qel_converter* st, const float* val, void* dst, u32 size);

// Text formatters.
u8 get_str_f32(c_qel_converter* st, const void* val, char* buf);
u8 get_str_err_cfg(c_qel_converter* st, const void* val, char* buf);
u8 get_str_tgiro(c_qel_converter* st, const void* val, char* buf);
u8 get_str_tgiro_5(c_qel_converter* st, const void* val, char* buf);
u8 get_str_tdiff(c_qel_converter* st, const void* val, char* buf);
u8 get_str_tdiff_5(c_qel_converter* st, const void* val, char* buf);
u8 get_str_roll(c_qel_converter* st, const void* val, char* buf);
u8 get_str_lap_2G(c_qel_converter* st, const void* val, char* buf);
u8 get_str_lap_2G_v2(c_qel_converter* st, const void* val, char* buf);
u8 get_str_lap_2G_v3(c_qel_converter* st, const void* val, char* buf);
u8 get_str_lap_1G(c_qel_converter* st, const void* val, char* buf);
u8 get_str_gear(c_qel_converter* st, const void* val, char* buf);
u8 get_str_code_2_6(c_qel_converter* st, const void* val, char* buf);
u8 get_str_code_2_30(c_qel_converter* st, const void* val, char* buf);
u8 get_str_qel_latlon(c_qel_converter* st, const void* val, char* buf);
u8 get_str_gps_qel(c_qel_converter* st, const void* val, char* buf);
u8 get_str_gps_ubx(c_qel_converter* st, const void* val, char* buf);
u8 get_str_gps_svinfo(c_qel_converter* st, const void* val, char* buf);
u8 get_str_date_time(c_qel_converter* st, const void* val, char* buf);

// Time text of a millisecond count in the style of the version-3 lap record.
void qelConvFormatTempoMs(s32 t, char* buf);
