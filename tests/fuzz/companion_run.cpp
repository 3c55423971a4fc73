#include "companion_run.h"

#include "Telvano.h"
#include "api_walk.h"
#include "exe_path_name.h"
#include "fuzz_support.h"

namespace fuzz {

void CompanionInput(const fixture::Bytes& run, const std::string& name, const uint8_t* data, size_t size,
                    const char* target) {
    const Scratch& s = GetScratch();
    // The application directory (the program's folder) as it stood before
    // the first input.
    static const FolderNames app = [] {
        const std::string dir = IExePathName::GetReference().GetAppDirNoSlash();
        return FolderNames{dir, ListFolder(dir)};
    }();
    const std::string path = s.data + "/run.mvq";
    WriteBytes(path, run.data(), run.size());
    WriteBytes(s.data + "/" + name, data, size);

    std::vector<std::string> violations;
    const int h = open_file(path.c_str());
    if (h > 0) {
        ApiWalkResult r = WalkHandle(h, WalkLimits());
        CloseAndCheck(h, r);
        violations = r.violations;
    } else {
        // A companion adds data or nothing: the run file opens either way.
        violations.push_back("open_file gives " + std::to_string(h) + " for the run file");
    }
    CheckLeftBehind({name, "run.mvq"}, violations, {app});
    ClearFolder(s.data);
    ReportIfAny(violations, target);
}

}  // namespace fuzz
