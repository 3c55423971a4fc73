// Checksums of legacy run file records.
#pragma once

#include <cstddef>
#include <cstdint>

class CCheckSum {
  public:
    // 32-bit wrapping sum of the bytes taken as unsigned values.
    static uint32_t DWCksum(const void* data, size_t n);
};
