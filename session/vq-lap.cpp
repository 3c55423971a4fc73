/*
 * Zeroes a new lap's fields and deletes its splits at the end.
 */
#include "vq-lap.h"

#include "vq-intervallo.h"

SVqLap::SVqLap() {
    AzzeraIntervallo(*this);
}

SVqLap::~SVqLap() {
    for (auto& kv : splits) delete kv.second;
    splits.clear();
}
