// One split (segment) of a lap.
#pragma once

#include "qel_types.h"

struct SVqSplit {
    SVqSplit();
    virtual ~SVqSplit();

    u64 inizio;     // start, us
    u64 fine;       // end, us
    u64 tempoGiro;  // duration as recorded, us
    u64 marker;     // time at which the logger marked it, us

    // Identity bytes copied from the logger's record.
    u8 sessione;
    u8 indiceSplit;
    u16 numGiro;
    u8 tipo1;  // first kind byte
    u8 tipo2;  // record type (second kind byte)
};
