/*
 * Adds up bytes, so reordering them leaves the result unchanged.
 */
#include "CheckSum.h"

uint32_t CCheckSum::DWCksum(const void* data, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    uint32_t sum = 0;
    for (size_t i = 0; i < n; ++i) sum += p[i];
    return sum;
}
