// The GPS track companion: the input is "run.hzt" beside a fixed small
// run file, which goes through open_file, every query and close.
#include <cstdint>

#include "companion_run.h"
#include "fuzz_support.h"

namespace {

fixture::Bytes g_run;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Initialize(argc, argv);
    g_run = fuzz::CompanionRun().Build();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::CompanionInput(g_run, "run.hzt", data, size, "fuzz_hzt");
    return 0;
}
