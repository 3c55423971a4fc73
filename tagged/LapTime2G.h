// Lap and split records of the logger, as stored in "LAP" tags and in the
// samples of lap channels (little-endian).
#pragma once

#include <cstddef>

#include "qel_types.h"

// Layout of "LAP" version 2, 32 bytes.
struct QEL_LAP_TIME_STRT {
    u8 sessione;
    u8 indiceSplit;  // 0 for a lap record, 1 and up for a split record
    u16 numGiro;     // lap closed (lap record) or last lap closed before it (split record)
    s32 tempoGiro;   // ms
    s32 tempoSplit;  // ms from the start of the lap
    u8 riservato[12];
    u8 tipo1;  // first kind byte
    u8 tipo2;  // record type
    u8 riservato2[2];
    u32 timeStamp;  // logger time of the record, ms; 0 when absent
};
static_assert(sizeof(QEL_LAP_TIME_STRT) == 32, "lap record v2 is 32 bytes");

// Layout of "LAP" version 3, 20 bytes.
struct QEL_LAP_TIME_BASE_STRT {
    u8 sessione;
    u8 indiceSplit;
    u16 numGiro;
    s32 tempoGiro;
    s32 tempoSplit;
    u8 tipo1;
    u8 tipo2;
    u8 riservato[2];
    u32 timeStamp;
};
static_assert(sizeof(QEL_LAP_TIME_BASE_STRT) == 20, "lap record v3 is 20 bytes");
static_assert(offsetof(QEL_LAP_TIME_STRT, tipo1) == 24 && offsetof(QEL_LAP_TIME_STRT, timeStamp) == 28,
              "layout");
static_assert(offsetof(QEL_LAP_TIME_BASE_STRT, tipo1) == 12 &&
                  offsetof(QEL_LAP_TIME_BASE_STRT, timeStamp) == 16,
              "layout");
