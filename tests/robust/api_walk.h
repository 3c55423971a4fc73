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
    // Derived GPS channels are served on a 10 ms grid of up to 48 hours,
    // whatever the file's size (one fix a day after the start makes a long
    // grid): counts up to this are allowed; above maxSamples they are not
    // copied.
    long long maxGpsSamples = 48LL * 3600 * 100;
    // The derived GPS channels are not asked for when the raw trace reaches
    // past this many grid points (making the grid is the slow part; the fuzz
    // targets keep each input quick with a lower figure).
    long long maxGpsGridBuilt = 48LL * 3600 * 100;
    // Lap x channel pairs read through the lap functions, per kind.
    int maxLapPairs = 4096;
};

struct ApiWalkResult {
    static const int kNotAsked = -100;
    std::vector<std::string> violations;  // empty when every result was allowed
    long long samples = 0;                // samples copied into host arrays
    int channels = 0;
    int laps = 0;
    int gpsChannels = -1;  // count results as returned (kNotAsked: the derived ones were not asked for)
    int rawChannels = -1;
};

// Every query of one handle; the handle stays open.
ApiWalkResult WalkHandle(int handle, const ApiWalkLimits& limits = ApiWalkLimits());

// Closes the handle and checks the close results (the handle, then -1).
void CloseAndCheck(int handle, ApiWalkResult& result);

// Names in a folder (not recursive), sorted.
std::vector<std::string> ListFolder(const std::string& folder);
