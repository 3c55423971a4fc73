// A whole tagged session file through open_file, every query and close.
#include <cstdint>
#include <string>
#include <vector>

#include "Telvano.h"
#include "api_walk.h"
#include "fuzz_support.h"

// libFuzzer calls this once, before the first input.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::Scratch& s = fuzz::GetScratch();
    const std::string path = s.data + "/session.jvq";
    fuzz::WriteBytes(path, data, size);

    std::vector<std::string> violations;
    const int h = open_file(path.c_str());
    // A positive result is a handle to walk and close; 0 is an accepted refusal of a damaged file,
    // and a negative result counts as a violation.
    if (h > 0) {
        ApiWalkResult r = WalkHandle(h, fuzz::WalkLimits());
        CloseAndCheck(h, r);
        violations = r.violations;
    } else if (h != 0) {
        violations.push_back("open_file gives " + std::to_string(h));
    }
    fuzz::CheckLeftBehind({"session.jvq"}, violations);
    // Cleared only after the check has listed it, and before the report, which may abort.
    fuzz::ClearFolder(s.data);
    fuzz::ReportIfAny(violations, "fuzz_jvq");
    return 0;
}
