// The compressed-file path. The first input byte chooses the form of the rest:
// even, a tagged file that the target compresses into a valid .jvz (the full
// road: inflate beside, parse, query, close); odd, the bytes of a .jvz as they
// stand (damaged streams).
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Telvano.h"
#include "api_walk.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const fuzz::Scratch& s = fuzz::GetScratch();
    const std::string path = s.data + "/session.jvz";
    const std::string plain = s.data + "/session.jvq";
    const bool compress = (data[0] & 1) == 0;
    const uint8_t* rest = data + 1;
    const size_t restSize = size - 1;

    if (compress) {
        uLongf len = compressBound(restSize);
        std::vector<uint8_t> z(len);
        if (compress2(z.data(), &len, rest, restSize, 1) != Z_OK) return 0;
        fuzz::WriteBytes(path, z.data(), len);
    } else {
        fuzz::WriteBytes(path, rest, restSize);
    }

    std::vector<std::string> violations;
    const int h = open_file(path.c_str());
    if (h > 0) {
        ApiWalkResult r = WalkHandle(h, fuzz::WalkLimits());
        CloseAndCheck(h, r);
        violations = r.violations;
    } else if (h != 0 && h != -2) {
        violations.push_back("open_file gives " + std::to_string(h));
    }
    if (compress) {
        if (h == -2) violations.push_back("a valid compressed file was not expanded");
        if (fuzz::ReadBytes(plain) != std::string(reinterpret_cast<const char*>(rest), restSize))
            violations.push_back("the expanded file differs from the compressed data");
    }
    if (ListFolder(s.data) == std::vector<std::string>{"session.jvz"}) {
        fuzz::CheckLeftBehind({"session.jvz"}, violations);
    } else {
        fuzz::CheckLeftBehind({"session.jvq", "session.jvz"}, violations);
    }
    fuzz::ClearFolder(s.data);
    fuzz::ReportIfAny(violations, "fuzz_jvz");
    return 0;
}
