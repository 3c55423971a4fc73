/*
 * Starts a lap split from the values AzzeraIntervallo gives it.
 */
#include "vq-split.h"

#include "vq-intervallo.h"

SVqSplit::SVqSplit() {
    AzzeraIntervallo(*this);
}

SVqSplit::~SVqSplit() {}
