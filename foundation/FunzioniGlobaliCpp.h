// Plain C helpers: additive checksums, rounding and small unit conversions.
#pragma once

#include "qel_types.h"

#ifdef __cplusplus
extern "C" {
#endif

u16 Global_CalcolaChecksum8(const void* data, u32 len);
u16 Global_CalcolaChecksum16(const void* data, u32 len);
u32 Global_CalcolaChecksum32(const void* data, u32 len);
// kind 1 byte sum, 2 16-bit word sum, 3 32-bit word sum, otherwise 0.
u32 Global_CalcolaChecksum(const void* data, u32 len, u16 kind);
// Rounds up to a multiple of mult (mult must not be 0).
u32 Global_ArrotondaEccessoAMultipliDi(u32 value, u32 mult);
// Rounds half away from zero.
int gloabal_float_to_int(float v);
float global_C_F_float(float c);
float global_F_C_float(float f);
int global_C_F_int(int c);
int global_F_C_int(int f);
float global_mile_km_float(float miles);
float global_km_mile_float(float km);
int global_mile_km_int(int miles);
int global_km_mile_int(int km);
void global_lldec_lldeg(int* deg, int* min, int* sec, double dec);
void global_lldeg_lldec(double* dec, int deg, int min, int sec);

#ifdef __cplusplus
}
#endif
