/*
 * Reads one run file once per drag distance type and looks at what each read leaves in the model.
 * Both entry points share a loop that builds the model, reads the file and hands the outcome to a
 * callback, which decides whether the next type is tried. One checks result against error code and
 * calls the run readers; the other names the first run left without a curve.
 */
#include "mvq_reader_walk.h"

#include <functional>
#include <memory>

#include "DBSensori.h"
#include "Mvq.h"
#include "MvqGestMathChan.h"
#include "MvqRun.h"
#include "Sensori.h"
#include "TipoVeicolo.h"
#include "user-units-of-measure-manager.h"

namespace {

// One read per drag type, each in a fresh model of a dragster; `after` sees
// each read's result and model and answers whether to go on.
void EachDragType(const std::string& path, const std::string& appDir,
                  const std::function<bool(int type, int ok, int err, CMvq& mvq)>& after) {
    IUserUnitOfMeasureManager& units = IUserUnitOfMeasureManager::GetReference();
    CDBSensori db;
    CSensori sensori(units, &db);
    for (int type = CFileMvq::OTTAVO_MIGLIO; type <= CFileMvq::METRI_150; ++type) {
        CTipoVeicolo vehicle(CTipoVeicolo::DRAGSTER, 0);
        CMvqGestMathChan math(units, appDir);
        // Declared last, so the model is destroyed before the vehicle and the formula channels
        // whose address it is given.
        std::unique_ptr<CMvq> mvq(new CMvq(appDir, vehicle, &sensori, &math, -1));
        // Nonzero at the start, so a read that succeeds without setting the code counts as a
        // disagreement.
        int err = -1;
        const int ok =
            mvq->ReadMovaqFile(path, 1, 1, 0, &err, vehicle, static_cast<CFileMvq::TipoCalcoloSpazio>(type));
        if (!after(type, ok, err, *mvq)) break;
    }
}

bool HasRuns(const CMvq& mvq) {
    return mvq.GetRuns() != nullptr && mvq.GetRuns()->GetCount() > 0;
}

// The readers over each drag run, at the run's own times and beyond them.
void ReadRuns(CMvq& mvq) {
    // Call only after HasRuns, as the list pointer is not checked here. The values read below are
    // dropped.
    CMvqRuns& runs = *mvq.GetRuns();
    for (size_t i = 0; i < runs.GetCount() && i < 16; ++i) {
        CMvqRun& run = *runs.GetRun(static_cast<int>(i));
        const ST_RUNINFO_DRAG& d = *run.GetRunDrag();
        const unsigned off = d.dwOffsetLaunch;
        // Unsigned sums, so damaged launch or split fields wrap round instead of overflowing.
        const unsigned times[] = {
            0u, off, off + d.dw0060, off + d.dw1320, d.dwETprevisto, run.GetDurata(), 0xFFFFFFFFu};
        for (unsigned t : times) {
            run.GetValDistanzaMGTI(t);
            run.GetValCampioneETprediction(t);
        }
        float out[7];
        for (int m = 0; m < mvq.GetNMisure() && m < 8; ++m)
            run.GetValMarkersMR(m, &out[0], &out[1], &out[2], &out[3], &out[4], &out[5], &out[6]);
    }
}

}  // namespace

std::vector<std::string> ReadWithDragTypes(const std::string& path, const std::string& appDir) {
    std::vector<std::string> problems;
    EachDragType(path, appDir, [&](int type, int ok, int err, CMvq& mvq) {
        const std::string at =
            "drag type " + std::to_string(type) + ": the reader answers " + std::to_string(ok);
        if (ok != 0 && ok != 1) problems.push_back(at);
        // Result 0 needs a nonzero code, any other result a zero one: 1 with error 5 is reported
        // here.
        if ((ok == 0) != (err != 0)) problems.push_back(at + " with error " + std::to_string(err));
        if (ok == 1 && HasRuns(mvq)) ReadRuns(mvq);
        return ok == 1 && HasRuns(mvq);
    });
    return problems;
}

std::string RunCurveShortfall(const std::string& path, const std::string& appDir) {
    std::string why;
    EachDragType(path, appDir, [&](int type, int ok, int err, CMvq& mvq) {
        const std::string at = "drag type " + std::to_string(type) + ": ";
        if (ok != 1)
            why = at + "not read, error " + std::to_string(err);
        else if (!HasRuns(mvq))
            why = at + "no run";
        // The test of why comes first, so a missing run list is not touched.
        for (size_t i = 0; why.empty() && i < mvq.GetRuns()->GetCount(); ++i)
            if (mvq.GetRuns()->GetRun(static_cast<int>(i))->GetNumSpazio() == 0)
                why = at + "run " + std::to_string(i) + " has no curve";
        return why.empty();
    });
    return why;
}
