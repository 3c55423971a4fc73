// Bounded text copy that always terminates the destination.
#pragma once

#include <cstddef>

// Copies min(strlen(src), size - 1) characters and a terminator; size 0 copies
// nothing. Returns strlen(src), so a result >= size means the text was cut.
size_t qel_strlcpy(char* dst, const char* src, size_t size);
