// The settings files of the run computations. The input is split at each
// "%%%%" into at most five parts, in this order:
//   1. "FIA.txt"            (application directory)
//   2. "max.txt"            (application directory; the maximum boost table
//                            when "FIA.txt" names it)
//   3. "FMI-limiter.txt"    (application directory)
//   4. "Exporter.txt"       (application directory)
//   5. "user/et_prediction/Default.etp" of the current folder (the rest of
//      the input, separators included)
// A part the input does not reach is a file that is not there; an empty part
// is an empty file. Each input writes them anew into a private application
// directory, then a model built with that directory reads a fixed run file of
// two drag runs (split times set) holding the channels the settings name,
// over the quarter-mile distance. Afterwards every folder may hold only the
// inputs and the outputs of the computations.
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "DBSensori.h"
#include "Mvq.h"
#include "MvqGestMathChan.h"
#include "MvqRun.h"
#include "Sensori.h"
#include "TipoVeicolo.h"
#include "api_walk.h"
#include "fuzz_support.h"
#include "legacy_writer.h"
#include "user-units-of-measure-manager.h"

namespace {

const char kSeparator[] = "%%%%";
const char* const kParts[] = {"FIA.txt", "max.txt", "FMI-limiter.txt", "Exporter.txt"};
// Outputs the computations may leave in the application directory.
const char* const kOutputs[] = {"FIA_comp_output.txt", "FMI-output.txt"};

fixture::Bytes g_run;
std::string g_app, g_etp;

// Two runs of 6 s at 50 Hz, one lap each: engine speed onto the limiter,
// boost over its limit, throttle, a second boost and the reference speed.
fixture::MvqRun SettingsRun() {
    fixture::MvqRun r(600);
    r.Names("Car", "Strip", "Ann", "Pass").Logger(48, 4242);
    r.header2.dwTipoLogger = 48;
    r.header.dwIdLogger = 77;
    r.header.nDistcode = 4;
    const size_t n = 300;
    std::vector<uint16_t> engine, boost, boost2, throttle, speed;
    for (size_t run = 0; run < 2; ++run)
        for (size_t i = 0; i < n; ++i) {
            engine.push_back(static_cast<uint16_t>(i < 100 ? 3000 + 60 * i : 9000 + (i % 7) * 50));
            boost.push_back(static_cast<uint16_t>(i % 50 < 25 ? 2600 : 900));
            boost2.push_back(static_cast<uint16_t>(1000 + 5 * i));
            throttle.push_back(static_cast<uint16_t>(run == 0 ? 100 : 60));
            speed.push_back(static_cast<uint16_t>(40 + i / 2 + 3 * run));
        }
    // No sensor has code 0xFFFF: the values and units as written.
    r.Measure("Engine", "rpm", 0xFFFF, 4).Raw(engine);
    r.Measure("Pboost", "mbar", 0xFFFF, 4).Raw(boost);
    r.Measure("Boost2", "mbar", 0xFFFF, 4).Raw(boost2);
    r.Measure("Throttle", "%", 0xFFFF, 4).Raw(throttle);
    r.Measure("Speed", "mph", 0xFFFF, 4).Category(3).Raw(speed);
    const uint32_t splits[2][5] = {{1100, 2300, 3400, 4300, 5200}, {1200, 2500, 3700, 4700, 5600}};
    for (uint16_t k = 1; k <= 2; ++k) {
        r.Lap(static_cast<uint32_t>(n) * 20, 1, k);
        ST_RUNINFO& run = r.Run(k);
        ST_RUNINFO_DRAG& d = reinterpret_cast<ST_RUNINFO_DRAG&>(run);
        d.dw0060 = splits[k - 1][0];
        d.dw0330 = splits[k - 1][1];
        d.dw0660 = splits[k - 1][2];
        d.dw1000 = splits[k - 1][3];
        d.dw1320 = splits[k - 1][4];
    }
    return r;
}

bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// The names in `required` and those of `optional` that exist in the folder,
// sorted as ListFolder sorts.
fuzz::FolderNames Expected(const std::string& folder, std::vector<std::string> required,
                           const std::vector<std::string>& optional) {
    for (const std::string& o : optional)
        if (std::find(required.begin(), required.end(), o) == required.end() && Exists(folder + "/" + o))
            required.push_back(o);
    std::sort(required.begin(), required.end());
    return {folder, required};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Initialize(argc, argv);
    // The unit profile's place is fixed while the current folder has no
    // user/ folder: it stays in memory.
    IUserUnitOfMeasureManager::GetReference();
    const fuzz::Scratch& s = fuzz::GetScratch();
    g_run = SettingsRun().Build();
    g_app = s.root + "/app";
    g_etp = s.work + "/user/et_prediction";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::Scratch& s = fuzz::GetScratch();
    fuzz::ClearFolder(g_app);
    fuzz::ClearFolder(g_etp);
    const std::string path = s.data + "/run.mvq";
    fuzz::WriteBytes(path, g_run.data(), g_run.size());

    std::vector<std::string> written;
    const uint8_t* at = data;
    const uint8_t* const end = data + size;
    const size_t sep = sizeof kSeparator - 1;
    for (size_t part = 0; at != nullptr && part < 5; ++part) {
        const uint8_t* cut = end;
        if (part < 4) {
            cut = std::search(at, end, kSeparator, kSeparator + sep);
        }
        const std::string file = part < 4 ? g_app + "/" + kParts[part] : g_etp + "/Default.etp";
        fuzz::WriteBytes(file, at, static_cast<size_t>(cut - at));
        if (part < 4) written.push_back(kParts[part]);
        at = cut == end ? nullptr : cut + sep;
    }

    std::vector<std::string> violations;
    {
        IUserUnitOfMeasureManager& units = IUserUnitOfMeasureManager::GetReference();
        std::unique_ptr<CDBSensori> db(new CDBSensori());
        std::unique_ptr<CSensori> sensors(new CSensori(units, db.get()));
        std::unique_ptr<CTipoVeicolo> vehicle(new CTipoVeicolo(0, 0));
        std::unique_ptr<CMvqGestMathChan> math(new CMvqGestMathChan(units, g_app));
        std::unique_ptr<CMvq> mvq(new CMvq(g_app, *vehicle, sensors.get(), math.get(), -1));
        int error = 0;
        if (mvq->ReadMovaqFile(path, 1, 1, 0, &error, *vehicle, CFileMvq::QUARTO_MIGLIO) != 1)
            violations.push_back("the run file is not read, error " + std::to_string(error));
    }

    std::vector<std::string> outputs(std::begin(kOutputs), std::end(kOutputs));
    fuzz::CheckLeftBehind({"run.mvq"}, violations,
                          {Expected(s.data, {"run.mvq"}, {"run.mvq.export.csv"}),
                           Expected(g_app, written, outputs),
                           {s.work, {"user"}},
                           {s.work + "/user", {"et_prediction"}},
                           Expected(g_etp, {}, {"Default.etp"})});
    fuzz::ClearFolder(s.data);
    fuzz::ReportIfAny(violations, "fuzz_settings");
    return 0;
}
