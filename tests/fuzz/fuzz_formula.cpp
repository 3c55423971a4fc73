// The formula of a math measure in a fixed small run file: the input fills the
// 256-byte field (without a terminator when it fills it whole); the file goes
// through open_file, every query and close. Longer inputs are passed over.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "legacy_writer.h"

namespace {

using fixture::MvqRun;

std::vector<uint16_t> Wave(uint16_t base, uint16_t swing, size_t n) {
    std::vector<uint16_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint16_t>(base + (i * 7919u) % (swing + 1u));
    return v;
}

// Four physical measures at 10 Hz (one name with a blank), a math measure
// over one of them, the measure under test last, two laps of one run.
MvqRun FixedRun() {
    MvqRun r(600);
    r.Names("Kart", "Ring", "Racer", "Test");
    const size_t n = 100;
    r.Measure("Speed", "km/h", 1, 2).Category(3).Raw(Wave(0, 1500, n));
    r.Measure("RPM", "rpm", 0, 2).Raw(Wave(2000, 12000, n));
    r.Measure("Water", "C", 45, 2).Raw(Wave(2600, 300, n));
    r.Measure("Gear Box", "", 0, 2).Raw(Wave(0, 6, n));
    std::strcpy(r.Math("Twice", "rpm", 2, n).rec.szFormula, "RPM * 2");
    r.Math("Calc", "", 2, n);
    r.Lap(5000, 1, 1);
    r.Lap(5000, 1, 1);
    r.Run(1);
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const MvqRun fixed = FixedRun();
    const size_t room = sizeof(ST_DESCMISURE::szFormula);
    if (size > room) return 0;
    MvqRun run = fixed;
    char* field = run.measures.back().rec.szFormula;
    std::memset(field, 0, room);
    if (size > 0) std::memcpy(field, data, size);

    const fuzz::Scratch& s = fuzz::GetScratch();
    const std::string path = s.data + "/run.mvq";
    if (!run.Save(path)) std::abort();
    std::vector<std::string> violations;
    fuzz::OpenWalkClose(path, violations);
    fuzz::CheckLeftBehind({"run.mvq"}, violations);
    fuzz::ClearFolder(s.data);
    fuzz::ReportIfAny(violations, "fuzz_formula");
    return 0;
}
