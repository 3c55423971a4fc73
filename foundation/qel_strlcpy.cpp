/*
 * Measures the whole source first, then copies with memcpy, so the buffers must not overlap.
 */
#include "qel_strlcpy.h"

#include <cstring>

size_t qel_strlcpy(char* dst, const char* src, size_t size) {
    const size_t len = std::strlen(src);
    if (size == 0) return len;
    const size_t n = len < size - 1 ? len : size - 1;
    std::memcpy(dst, src, n);
    dst[n] = '\0';
    return len;
}
