// Plain functions of the catalogue: sample sizes, the channel list and channel
// matching, and the unit conversion lookups.
#pragma once

#include "qel_funzioni_struct.h"

// ---------------------------------------------------------------------------
// Sample formats
// ---------------------------------------------------------------------------

// Byte size of a sample format; 0 for kSMPL_FMT_VOID, and 0 with a counted
// diagnostic for a value without a size.
u32 qelFunGetSamplSize(e_smpl_fmt fmt);

// The same size without any diagnostic (0 for a value without a size).
u32 qelFunGetSamplSizeNoLog(s32 fmt);

// Name of a sample format, or null for a value without a name.
const char* qelFunGetNomeSamplFmt(e_smpl_fmt fmt);

// ---------------------------------------------------------------------------
// Channel list
// ---------------------------------------------------------------------------

void qelFunInit(tag_qel_funzioni* list, s_qel_canale* channels, s_qel_canale_appdx* appendices, u64 capacity,
                u64 used);
u64 qelFunGetNumChUsed(const tag_qel_funzioni* list);
s_qel_canale* qelFunGetFreeCh(tag_qel_funzioni* list);
bool qelFunFreeLastCh(tag_qel_funzioni* list);
void qelFunResetCh(tag_qel_funzioni* list);
s_qel_canale_appdx* qelFunGetFreeChAppdx(tag_qel_funzioni* list);
bool qelFunFreeLastChAppdx(tag_qel_funzioni* list);
s_qel_canale* qelFunGetCanale(const tag_qel_funzioni* list, u64 slot);
s_qel_canale_appdx* qelFunGetChAppdx(const tag_qel_funzioni* list, u64 slot);

// Bounded copies of a descriptor's names (a full field needs no terminator):
// the buffers hold 33 resp. 9 bytes.
void qelFunGetNomeCanale(const s_qel_canale* ch, char out[33]);
void qelFunGetNomeShortCanale(const s_qel_canale* ch, char out[9]);

// ---------------------------------------------------------------------------
// Matching
// ---------------------------------------------------------------------------

// Pattern match: non-zero fields of the pattern must equal the candidate's.
bool qelConvCheckMatchFid(_t_qel_funpos pattern, _t_qel_funpos candidate, bool full);

s_qel_canale* qelFunGetMatchCh(const tag_qel_funzioni* list, _t_qel_funpos wanted);
// count: in the capacity of out (at least 1), out the number found.
bool qelFunGetMatchChList(const tag_qel_funzioni* list, _t_qel_funpos wanted, s_qel_canale** out, u32* count);
s_qel_canale* qelFunGetMatchChFullRetMatched(const tag_qel_funzioni* list, _t_qel_funpos wanted,
                                             _t_qel_funpos* matched);
s_qel_canale* qelFunGetMatchChFull(const tag_qel_funzioni* list, _t_qel_funpos wanted);
s_qel_canale* qelFunGetMatchChGuid(const tag_qel_funzioni* list, u32 id_in_device, u32 device_serial,
                                   e_tipo_ch_qel type);
s_qel_canale* qelFunSearchMatchCh(const tag_qel_funzioni* list, _t_qel_funpos wanted, s32 id_in_device,
                                  u32 device_serial, e_tipo_ch_qel type, _t_qel_funpos* matched);
s_qel_canale* qelFunGetMatchChFull_PhCoords(const tag_qel_funzioni* list, _t_qel_funpos wanted,
                                            s32 id_in_device, u32 device_serial, e_tipo_ch_qel type);

// ---------------------------------------------------------------------------
// Unit conversion data
// ---------------------------------------------------------------------------

// Value in the entry's unit from a base value, and back (single precision).
float converti_uib_to_uiv(const s_converter_data* cd, float base);
float converti_uiv_to_uib(const s_converter_data* cd, float value);

// True when an entry's 8-bit name equals text (null reads as empty).
bool qelFunUdmNomeUguale(const s_converter_data* cd, const char* text);

const s_uib_grandezza_fisica* qelFunGetUIVs(_t_qel_funpos fid);
const s_converter_data* qelFunGetConvData(_t_qel_funpos fid, const char* unit);
const s_converter_data* qelFunGetConvDataUIB(_t_qel_funpos fid);
float* qelFunGetUivMisConv(_t_qel_funpos fid, const char* unit, float* value);
float* qelFunGetUivMisConvReverse(_t_qel_funpos fid, const char* unit, float* value);
const s_converter_data* qelFunCheckStringaUdmDefault(_t_qel_funpos fid, const char* unit8,
                                                     const char* unit16);
s32 qelFunGetNumDecimaliDefault(_t_qel_funpos fid, const char* unit8, const char* unit16);
s32 qelFunGetNumDecimaliMax(_t_qel_funpos fid, const char* unit8, const char* unit16);
s32 qelFunGetNumDecimaliMin(_t_qel_funpos fid, const char* unit8, const char* unit16);
float qelFunGetValoreAutoCal(_t_qel_funpos fid);
