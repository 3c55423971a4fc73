// The unit profile document reader: the input is "units.xml", reloaded and
// queried the way the display-unit manager reads it.
#include <libgen.h>

#include <cstdint>
#include <string>
#include <vector>

#include "UnitProfile.h"
#include "fuzz_support.h"
#include "user-units-of-measure-manager.h"

namespace {

// dirname may modify its argument, so the path is first copied into a writable buffer ended by a
// zero. Returning a std::string copies the result before that buffer goes away.
std::string Folder(const std::string& path) {
    std::vector<char> buf(path.begin(), path.end());
    buf.push_back('\0');
    return dirname(buf.data());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Initialize(argc, argv);
    IUnitProfile::GetReference();  // fixes the document's path inside the scratch folder
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::StderrWatch watch;  // libxml2 must not write there
    CUnitProfile& p = static_cast<CUnitProfile&>(IUnitProfile::GetReference());
    const std::string folder = Folder(p.GetPath());
    // ClearFolder also creates the folder, so it has to run before the write. The input must be on
    // disk before Reset, or the queries below would not see this document.
    fuzz::ClearFolder(folder);
    fuzz::WriteBytes(p.GetPath(), data, size);
    p.Reset();

    std::vector<_t_qel_funpos> fids;
    p.GetElencoFID(fids);
    // The fixed ids keep the queries running when the document yields none. They come last and the
    // list is cut to 64: with 62 ids from the document, only 16 and 17 remain of them.
    for (u32 f : {16u, 17u, 14u, 526u, 2958u}) fids.push_back(_t_qel_funpos(f));
    if (fids.size() > 64) fids.resize(64);
    const IUserUnitOfMeasureManager& mgr = IUserUnitOfMeasureManager::GetReference();
    for (const _t_qel_funpos& fid : fids) {
        std::string unit;
        unsigned char dec = 0;
        double value = 0;
        p.ReadFIDUnitAndDecimals(fid, unit, dec);
        p.ReadChannelUnitAndDecimals(fid, "Default", unit, dec);
        p.ReadChannelUnitAndDecimals(fid, "Oil \"P\" [x]", unit, dec);
        p.ReadAutoCalibrationValue(fid, "", unit, value);
        mgr.GetUnitaSceltaInterna(fid, "");
        // This takes whatever unit the reads above left behind, since one string serves all of
        // them.
        mgr.GetNumDecimaliDefault(fid, unit);
    }
    std::vector<std::string> quantities;
    p.GetAvailablePhysicalQuantities(quantities);
    if (quantities.size() > 64) quantities.resize(64);
    for (const std::string& q : quantities) {
        std::vector<std::string> objects;
        p.GetAvailableMeasuredObjects(q, objects);
    }
    watch.Check("fuzz_unit_profile");
    return 0;
}
