/*
 * Stateless helpers with C linkage: word-sum checksums, rounding up to a multiple, and conversions
 * of temperature, distance and angles. The integer conversions run the float version and round its
 * result through gloabal_float_to_int.
 */
#include "FunzioniGlobaliCpp.h"

#include <cstring>

namespace {

// Wrapping sum of the whole words of type W (host order) in the first `len`
// bytes (a trailing part word is left out); 0 for no data.
template <typename W, typename S>
S SommaParole(const void* data, u32 len) {
    if (data == nullptr || len == 0) return 0;
    const u8* p = static_cast<const u8*>(data);
    S sum = 0;
    for (u32 i = 0; i < len / sizeof(W); ++i) {
        W w;
        // memcpy reads the word without requiring data to be aligned for W.
        std::memcpy(&w, p + sizeof(W) * static_cast<size_t>(i), sizeof w);
        // The cast cuts the sum back to the width of S, so bytes FF and 02 give 0x101 in a u16,
        // while u16 words wrap at 65536.
        sum = static_cast<S>(sum + w);
    }
    return sum;
}

}  // namespace

extern "C" {

u16 Global_CalcolaChecksum8(const void* data, u32 len) {
    return SommaParole<u8, u16>(data, len);
}

u16 Global_CalcolaChecksum16(const void* data, u32 len) {
    return SommaParole<u16, u16>(data, len);
}

u32 Global_CalcolaChecksum32(const void* data, u32 len) {
    return SommaParole<u32, u32>(data, len);
}

// An unknown kind gives 0, the same result as no data.
u32 Global_CalcolaChecksum(const void* data, u32 len, u16 kind) {
    switch (kind) {
        case 1:
            return Global_CalcolaChecksum8(data, len);
        case 2:
            return Global_CalcolaChecksum16(data, len);
        case 3:
            return Global_CalcolaChecksum32(data, len);
        default:
            return 0;
    }
}

// The multiple must not be zero. For 13 and 8 the rest is 5, so 3 is added to give 16; 16 stays
// 16.
u32 Global_ArrotondaEccessoAMultipliDi(u32 value, u32 mult) {
    const u32 rest = value % mult;
    return rest == 0 ? value : value + (mult - rest);
}

// The cast truncates toward zero, so adding half with the sign of v rounds halves away from zero:
// 2.5 gives 3, -2.5 gives -3.
int gloabal_float_to_int(float v) {
    return static_cast<int>(v >= 0.0f ? v + 0.5f : v - 0.5f);
}

float global_C_F_float(float c) {
    return 1.8f * c + 32.0f;
}
float global_F_C_float(float f) {
    return (f - 32.0f) * 0.5555556f;
}
int global_C_F_int(int c) {
    return gloabal_float_to_int(global_C_F_float(static_cast<float>(c)));
}
int global_F_C_int(int f) {
    return gloabal_float_to_int(global_F_C_float(static_cast<float>(f)));
}

float global_mile_km_float(float miles) {
    return miles * 1.60934f;
}
float global_km_mile_float(float km) {
    return km / 1.60934f;
}
int global_mile_km_int(int miles) {
    return gloabal_float_to_int(global_mile_km_float(static_cast<float>(miles)));
}
int global_km_mile_int(int km) {
    return gloabal_float_to_int(global_km_mile_float(static_cast<float>(km)));
}

// Each part is truncated: 45.5078125 leaves 30.46875 minutes, then 28.125 seconds, giving 45, 30,
// 28. For a negative angle the nonzero parts are all negative.
void global_lldec_lldeg(int* deg, int* min, int* sec, double dec) {
    const int d = static_cast<int>(dec);
    const double f = dec - d;
    const int m = static_cast<int>(60.0 * f);
    *deg = d;
    *min = m;
    *sec = static_cast<int>(60.0 * (60.0 * f - m));
}

// The parts are simply added, so a negative angle needs its sign on each nonzero part, as
// global_lldec_lldeg delivers them.
void global_lldeg_lldec(double* dec, int deg, int min, int sec) {
    *dec = deg + min / 60.0 + sec / 3600.0;
}

}  // extern "C"
