/*
 * Starts a sample at time zero, leaving the other members to their own types.
 */
#include "vq-gps.h"

SVqGpsSample::SVqGpsSample() : tempo(0.0) {}

SVqGpsSample::~SVqGpsSample() {}
