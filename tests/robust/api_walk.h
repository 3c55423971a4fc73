// Walks every query of the C interface over one open handle, the way a host
// does, and checks each result against what the interface allows. Used by the
// robustness table and by the fuzz targets.
#pragma once

#include <string>
#include <vector>

struct ApiWalkLimits {
    // Host arrays are not allocated for counts above this; such a count is
    // reported as a violation (a damaged file of a few KB cannot hold it).
    long long maxSamples = 8 * 1024 * 1024;
    // Lap x channel pairs read through the lap functions, per kind.
    int maxLapPairs = 4096;
};

struct ApiWalkResult {
    std::vector<std::string> violations;  // empty when every result was allowed
    long long samples = 0;                // samples copied into host arrays
    int channels = 0;
    int laps = 0;
    int gpsChannels = -1;  // count results as returned
    int rawChannels = -1;
};

// Every query of one handle; the handle stays open.
ApiWalkResult WalkHandle(int handle, const ApiWalkLimits& limits = ApiWalkLimits());

// Closes the handle and checks the close results (the handle, then -1).
void CloseAndCheck(int handle, ApiWalkResult& result);

// Names in a folder (not recursive), sorted.
std::vector<std::string> ListFolder(const std::string& folder);
