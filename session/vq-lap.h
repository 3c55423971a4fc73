// One lap of a session, with its splits.
#pragma once

#include <map>

#include "qel_types.h"
#include "vq-split.h"

struct SVqLap {
    SVqLap();
    virtual ~SVqLap();  // deletes the splits

    SVqLap(const SVqLap&) = delete;
    SVqLap& operator=(const SVqLap&) = delete;

    u64 inizio;     // start, us
    u64 fine;       // end, us
    u64 tempoGiro;  // lap time as recorded by the logger, us
    u64 marker;     // time at which the logger marked the lap, us

    // Identity bytes copied from the logger's lap record.
    u8 sessione;
    u8 indiceSplit;
    u16 numGiro;
    u8 tipo1;  // first kind byte
    u8 tipo2;  // record type (second kind byte)

    std::map<int, SVqSplit*> splits;  // owned, by split index
};
