// Insertion statistics of one GPS trace.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "qel_types.h"

// A record whose logger clock was found wrong.
struct SErrMClock {
    u32 mclk;         // logger time of the record as it arrived, ms
    u32 mclk_atteso;  // expected logger time (the caller's clock), ms
    u64 offset;       // offset of the record from the data base

    SErrMClock() : mclk(0), mclk_atteso(0), offset(0) {}
    SErrMClock(u32 ms, u32 expectedMs, u64 off) : mclk(ms), mclk_atteso(expectedMs), offset(off) {}
};

struct SStatGPS {
    u32 n_ok;                                                       // good solutions accepted
    std::map<u8, u32> n_err_fix;                                    // bad solutions accepted, by gpsFix
    u32 n_reset;                                                    // restarts of the trace
    std::vector<u64> bad_length;                                    // offsets of records of wrong length
    std::vector<std::unique_ptr<SErrMClock>> err_clock_definitivi;  // dropped
    std::vector<std::unique_ptr<SErrMClock>> err_clock_corretti;    // repaired

    SStatGPS();
    virtual ~SStatGPS();

    SStatGPS(const SStatGPS&) = delete;
    SStatGPS& operator=(const SStatGPS&) = delete;

    // Sum of all bad-fix counts.
    u32 NumErrFix() const;
};
