// Buffers and limits of reading legacy run files.
#pragma once

#include <cstdint>

#include "MvqRecords.h"

// Buffers of a version 100 to 320 file before its conversion.
struct ST_OLDPROVA {
    ST_DESCPROVA descprova;
    ST_PARGAR pargar;
    ST_OLDDESCMISURE* pDescMisure = nullptr;  // one per measure
    ST_DATIGIRO* pDatiGiro = nullptr;         // one per lap
    float* pFloat = nullptr;                  // (float bytes + 50000) / 4
    float** ppFloat = nullptr;                // one per measure
};

// Largest sample area (raw, float, stored float area) a file may ask for.
constexpr uint64_t MVQ_MAX_AREA = 1ull << 30;
