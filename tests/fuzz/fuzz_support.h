// Shared parts of the fuzz targets: a private scratch folder per process and
// the report of a finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Telvano.h"
#include "api_walk.h"

namespace fuzz {

struct Scratch {
    std::string root;  // private folder, removed at exit
    std::string data;  // folder of the data file under test
    std::string work;  // the process's current folder (holds the unit profile)
    std::string tmp;   // the process's temporary folder ($TMPDIR from then on)
};

// Created on first use: a fresh folder under $TMPDIR (or /tmp), the current
// folder moved into it. Call it before anything else touches the library.
const Scratch& GetScratch();

// For LLVMFuzzerInitialize: turns relative corpus and artifact paths on the
// command line into absolute ones, then makes the scratch folder.
void Initialize(int* argc, char*** argv);

void WriteBytes(const std::string& path, const uint8_t* data, size_t size);
std::string ReadBytes(const std::string& path);
// Empties the folder, creating it (and its parents) when missing.
void ClearFolder(const std::string& folder);

// A folder and the sorted names it must hold after an input.
struct FolderNames {
    std::string folder;
    std::vector<std::string> names;
};

// Adds a violation for each folder that holds other names after an input
// than it must: the data folder `data`, the current and temporary folders
// nothing, unless `others` says otherwise for them, and each of `others` its
// own names.
void CheckLeftBehind(const std::vector<std::string>& data, std::vector<std::string>& violations,
                     const std::vector<FolderNames>& others = {});

// Prints the violations and aborts, so that libFuzzer keeps the input
// (violations holding the text of $TELVANO_FUZZ_KNOWN are left out).
void ReportIfAny(const std::vector<std::string>& violations, const char* target);

// Catches whatever is written to standard error (descriptor 2) while it
// lives; Check() reports it as a finding. The library has nothing to say
// there: its messages go to the system log.
class StderrWatch {
  public:
    StderrWatch();
    ~StderrWatch();
    StderrWatch(const StderrWatch&) = delete;
    StderrWatch& operator=(const StderrWatch&) = delete;
    // Puts standard error back; prints what was written and aborts when
    // anything was.
    void Check(const char* target);

  private:
    int m_saved = -1;
    int m_capture = -1;
};

// The walk's limits for the fuzz targets: derived GPS channels are asked for
// only while their grid stays within a million points (about 2.8 hours),
// which keeps every input well inside the time limit under the sanitizers.
inline ApiWalkLimits WalkLimits() {
    ApiWalkLimits l;
    l.maxGpsGridBuilt = 1000000;
    return l;
}

// open_file on the path, the walk over the handle it gives and its close; a
// result the interface does not allow becomes a violation.
inline void OpenWalkClose(const std::string& path, std::vector<std::string>& violations) {
    const int h = open_file(path.c_str());
    if (h > 0) {
        ApiWalkResult r = WalkHandle(h, WalkLimits());
        CloseAndCheck(h, r);
        violations.insert(violations.end(), r.violations.begin(), r.violations.end());
    } else if (h != 0) {
        violations.push_back("open_file gives " + std::to_string(h));
    }
}

}  // namespace fuzz
