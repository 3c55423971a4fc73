// A whole legacy run file (.mvq) through open_file, every query and close.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Initialize(argc, argv);
    return 0;
}

// Every input is written out as it stands, an empty one too, and the same path is reused for each.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::Scratch& s = fuzz::GetScratch();
    const std::string path = s.data + "/run.mvq";
    fuzz::WriteBytes(path, data, size);
    std::vector<std::string> violations;
    fuzz::OpenWalkClose(path, violations);
    // Only the input may remain in the data folder; the work and tmp folders must be empty.
    fuzz::CheckLeftBehind({"run.mvq"}, violations);
    fuzz::ClearFolder(s.data);
    fuzz::ReportIfAny(violations, "fuzz_mvq");
    return 0;
}
