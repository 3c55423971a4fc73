// Run distance of the runs: the plain curve, the drag split fits, the
// prediction fields, the launch offset and the drag values; damaged records.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "MvqRun.h"
#include "mvq_test_support.h"
#include "pause_counter.h"
#include "scratch_dir.h"
#include "user-units-of-measure-manager.h"

namespace {

using fixture::MvqRun;
using mvq_test::Load;
using mvq_test::Model;

using mvq_test::InScratch;

// Reference "Speed" at 50 Hz (20 ms), speed 40 + 4 i; one lap of run 1
// covering the samples; logger 1 (no launch search of its own).
MvqRun Drag(unsigned n, std::vector<float> speed = {}) {
    // An empty vector selects the default ramp. A caller that passes its own speeds must also pass
    // their count as n, since the lap length below comes from n and not from the vector.
    if (speed.empty())
        for (unsigned i = 0; i < n; ++i) speed.push_back(40.0f + 4.0f * static_cast<float>(i));
    MvqRun r(600);
    mvq_test::FloatMeasure(r, "Speed", 1, 4, speed).Category(3);
    r.header.nDistcode = 0;
    r.Logger(1, 1);
    // At 20 ms a sample the lap spans exactly n samples, so n = 200 gives a lap of 4000 ms and a
    // curve of 200 elements.
    r.Lap(20 * n, 1, 1);
    r.Run(1);
    return r;
}

// Views the first run record in its drag layout, in place. Load copies the records into the model,
// so changes made through this reference must come before Load; later ones go through GetRunDrag.
ST_RUNINFO_DRAG& Rec(MvqRun& f) {
    return reinterpret_cast<ST_RUNINFO_DRAG&>(f.runs[0]);
}

// Sets the five split times in milliseconds after the launch, in order of distance. A 0 stands for
// a split without a time.
void Tempi(ST_RUNINFO_DRAG& d, unsigned t60, unsigned t330, unsigned t660, unsigned t1000, unsigned t1320) {
    d.dw0060 = t60;
    d.dw0330 = t330;
    d.dw0660 = t660;
    d.dw1000 = t1000;
    d.dw1320 = t1320;
}

// With a launch offset of 0 the fit starts at element 1 and ends before 2 + 1000 / 20 = 52, hence
// elements 1 to 51. One factor scales all those steps so that the curve meets 60 ft at the split
// time.
TEST(MvqRunSpazio, SixtyFeetFitsElementsOneToFiftyOne) {
    InScratch here(false);
    MvqRun f = Drag(200);
    // With the other splits left at 0, everything after the 60 ft segment has to come from the
    // continuation and not from a second fit.
    Tempi(Rec(f), 1000, 0, 0, 0, 0);
    Model m;
    Load(m.mvq, f);
    CMvqRuns runs(m.mvq, m.vehicle, CFileMvq::OTTAVO_MIGLIO);
    CMvqRun& r = *runs.GetRun(0);
    r.CalcolaSpazio();
    ASSERT_EQ(r.GetNumSpazio(), 200u);
    const float* c = r.GetSpazioRun();
    EXPECT_EQ(c[0], 0.0f);
    EXPECT_GT(c[1], 0.0f);
    // The 60 ft distance read at element 50 (1000 ms) within the tolerance.
    EXPECT_GE(c[50], 60.0f);
    // The fit stops once it is close enough, from above: the accepted overshoot is about 0.01 ft,
    // and the last thousandth leaves room for float rounding.
    EXPECT_LE(c[50], 60.011f);
    EXPECT_FLOAT_EQ(r.GetValDistanzaMGTI(1000), c[50]);
    // 1010 ms lies halfway between elements 50 (1000 ms) and 51 (1020 ms), so linear interpolation
    // gives their mean.
    EXPECT_FLOAT_EQ(r.GetValDistanzaMGTI(1010), (c[50] + c[51]) / 2);
    // At or past the last element's time: the last element.
    EXPECT_EQ(r.GetValDistanzaMGTI(199 * 20), c[199]);
    // The largest 32-bit time must still end at the last element, so the lookup may not compute an
    // index that wraps round or runs past the curve.
    EXPECT_EQ(r.GetValDistanzaMGTI(0xFFFFFFFFu), c[199]);
    // The continuation keeps the fitted factor: steps grow with the speed.
    for (int i = 53; i < 200; ++i) EXPECT_GT(c[i] - c[i - 1], c[i - 1] - c[i - 2]) << i;
    // Without a prediction the ET fields stay 0.
    EXPECT_EQ(+r.GetRunDrag()->dwETprevisto, 0u);
    EXPECT_EQ(+r.GetRunDrag()->dwMostraETprediction, 0u);
}

// Asks for the second run, so the result shows that the integration starts at that run's first
// sample and not at the start of the file.
TEST(MvqRunSpazio, PlainCurveIntegratesTheRunsOwnSamples) {
    MvqRun f = Drag(100);
    // The single lap made by Drag is replaced by two of 1000 ms, the first for run 1 and the
    // second for run 2, each covering 50 of the 100 samples.
    f.laps.clear();
    f.Lap(1000, 1, 1);  // samples 0 .. 49
    f.Lap(1000, 1, 2);  // samples 50 .. 99
    f.Run(2);
    Model m;
    Load(m.mvq, f);
    CMvqRuns runs(m.mvq, m.vehicle, CFileMvq::SPAZIO_NORMALE);
    CMvqRun& r = *runs.GetRun(1);
    r.CalcolaSpazio();
    ASSERT_EQ(r.GetNumSpazio(), 50u);
    const IUserUnitOfMeasureManager& u = IUserUnitOfMeasureManager::GetReference();
    const float f0 = u.GetConvVelToMs(), g = u.GetMetriMulToDist();
    EXPECT_EQ(r.GetSpazioRun()[0], 0.0f);
    // Sample 50 has speed 40 + 4 * 50 = 240. Converted to m/s and divided by the 50 Hz rate it
    // gives the metres of one step, and g turns metres into the display distance.
    EXPECT_FLOAT_EQ(r.GetSpazioRun()[1], 240.0f * f0 / 50.0f * g);
    // The second element adds sample 51, speed 244. The expected value scales the summed metres
    // once, at the end.
    EXPECT_FLOAT_EQ(r.GetSpazioRun()[2], (240.0f * f0 / 50.0f + 244.0f * f0 / 50.0f) * g);
    // A run shorter than two samples: no curve.
    m.mvq.m_pDatiGiro[1].dwTempoGiro = 20;
    // A new set of runs is built after the lap time is changed to 20 ms, which leaves run 2 a
    // single sample.
    CMvqRuns shorter(m.mvq, m.vehicle, CFileMvq::SPAZIO_NORMALE);
    shorter.GetRun(1)->CalcolaSpazio();
    EXPECT_EQ(shorter.GetRun(1)->GetNumSpazio(), 0u);
    // The distance lookup must cope with a run that has no curve: it returns 0 instead of reading
    // a first element.
    EXPECT_EQ(shorter.GetRun(1)->GetValDistanzaMGTI(0), 0.0f);
}

TEST(MvqRunSpazio, WhichFitRecordsTheSegmentSpeed) {
    // Field 1261 takes the highest speed of the predicting fit's segment,
    // which ends at index 2 + T / 20 (speed 40 + 4 i rising).
    struct Case {
        // The type decides which split closes the predicting segment. The value 7 matches no named
        // type in this table and still has to give a segment ending at the 3000 ms split.
        CFileMvq::TipoCalcoloSpazio type;
        unsigned end;  // 0: no predicting fit
    } cases[] = {
        {CFileMvq::SPAZIO_NORMALE, 0},
        {CFileMvq::OTTAVO_MIGLIO, 2 + 3000 / 20},
        {CFileMvq::QUARTO_MIGLIO, 2 + 5000 / 20},
        {CFileMvq::PIEDI_330, 2 + 2000 / 20},
        {CFileMvq::PIEDI_500, 2 + 3000 / 20},
        {CFileMvq::METRI_150, 0},
        {static_cast<CFileMvq::TipoCalcoloSpazio>(7), 2 + 3000 / 20},
    };
    for (const Case& c : cases) {
        // Without "user/" there is no reference curve, which separates the two results: the
        // segment's top speed is still recorded while the predicted ET stays 0.
        InScratch here(false);
        MvqRun f = Drag(300);
        Tempi(Rec(f), 1000, 2000, 3000, 4000, 5000);
        Model m;
        Load(m.mvq, f);
        CMvqRuns runs(m.mvq, m.vehicle, c.type);
        CMvqRun& r = *runs.GetRun(0);
        r.CalcolaSpazio();
        // The end is exclusive and the speed rises, so the top speed is that of sample end - 1.
        // For the quarter mile the end is 252, and sample 251 gives 40 + 4 * 251 = 1044.
        const float want = c.end ? 40.0f + 4.0f * static_cast<float>(c.end - 1) : 0.0f;
        EXPECT_FLOAT_EQ(+r.GetRunDrag()->fVelMaxSegmento, want) << c.type;
        EXPECT_EQ(+r.GetRunDrag()->dwETprevisto, 0u) << c.type;
        ASSERT_EQ(r.GetNumSpazio(), 300u);
        // This type reads the time in the 660 ft field as the 500 ft time: 3000 ms is element 150,
        // where the curve must show 500 ft.
        if (c.type == CFileMvq::PIEDI_500) {
            EXPECT_GE(r.GetSpazioRun()[150], 500.0f);
            EXPECT_LE(r.GetSpazioRun()[150], 500.011f);
        } else if (c.type == CFileMvq::QUARTO_MIGLIO) {
            // The splits are 1000 ms apart, or 50 elements, so split k sits at element 50 k. All
            // five must hold together: fitting a later segment may not move an earlier split.
            for (unsigned k = 1; k <= 5; ++k) {
                const float d[] = {60, 330, 660, 1000, 1320};
                EXPECT_GE(r.GetSpazioRun()[k * 50], d[k - 1]) << k;
                EXPECT_LE(r.GetSpazioRun()[k * 50], d[k - 1] + 0.011f) << k;
            }
        }
    }
}

// No split time is set, so there is nothing to fit against and the steps keep their plain length
// in metres.
TEST(MvqRunSpazio, HundredFiftyMetresWithoutTimeIntegratesAtFactorOne) {
    MvqRun f = Drag(100);
    Model m;
    Load(m.mvq, f);
    CMvqRuns runs(m.mvq, m.vehicle, CFileMvq::METRI_150);
    CMvqRun& r = *runs.GetRun(0);
    r.CalcolaSpazio();
    ASSERT_EQ(r.GetNumSpazio(), 100u);
    // From the launch index 1 on, element i from sample i - 1.
    EXPECT_EQ(r.GetSpazioRun()[0], 0.0f);
    float w = 0.0f;
    for (int i = 1; i < 100; ++i) {
        // One step is the speed in km/h turned into m/s, times 20 ms. The first is 40 * 0.2777778
        // * 0.02 = about 0.222 m. No display-unit factor is applied here, unlike in the plain
        // curve.
        w += 20.0f * (0.2777778f * (40.0f + 4.0f * static_cast<float>(i - 1))) / 1000.0f;
        // The tolerance is relative, 0.1 % of the distance so far, because rounding differences
        // between the two float sums grow along the curve.
        EXPECT_NEAR(r.GetSpazioRun()[i], w, 1e-3f * w) << i;
    }
}

TEST(MvqRunSpazio, LaunchOffsetSearchAndSecondComputation) {
    // Samples at q .. 6q: 0, 0, 5, 0, 12, 45: offset 4q with threshold 40.
    MvqRun f = Drag(8, {0, 0, 0, 5, 0, 12, 45, 50});
    // Replaces logger 1 with a type for which CalcolaSpazio does its own launch search; the second
    // half of the test depends on it.
    f.Logger(18, 1);
    Model m;
    Load(m.mvq, f);
    CMvqRuns runs(m.mvq, m.vehicle, CFileMvq::OTTAVO_MIGLIO);
    CMvqRun& r = *runs.GetRun(0);
    r.CalcolaOffsetStartRun(0, 40.0f);
    // Sample 6 (45) is the first above 40, but the offset is not its 120 ms: it is the 80 ms of
    // sample 4, the last zero before the speed climbs through 12 to 45.
    EXPECT_EQ(+r.GetRunDrag()->dwOffsetLaunch, 4u * 20);
    r.CalcolaOffsetStartRun(0, 100.0f);  // never passed
    // A search that finds nothing writes 0 over the earlier 80, so an old offset does not survive
    // it. A missing measure, tried below, leaves the field alone.
    EXPECT_EQ(+r.GetRunDrag()->dwOffsetLaunch, 0u);
    r.CalcolaOffsetStartRun();  // first sample above 0: sample 3
    EXPECT_EQ(+r.GetRunDrag()->dwOffsetLaunch, 2u * 20);
    r.CalcolaOffsetStartRun(9, 40.0f);  // no measure: unchanged
    EXPECT_EQ(+r.GetRunDrag()->dwOffsetLaunch, 2u * 20);
    // The computation uses the stored offset, then stores the one found.
    r.GetRunDrag()->dwOffsetLaunch = 0;
    // Order matters here: the curve is built from the offset held on entry and the search result
    // is stored afterwards. Two calls in a row can therefore give different curves from the same
    // samples.
    r.CalcolaSpazio();
    EXPECT_EQ(r.GetSpazioRun()[1], 0.0f);  // launch index 1
    EXPECT_EQ(+r.GetRunDrag()->dwOffsetLaunch, 80u);
    r.CalcolaSpazio();  // launch index 80 / 20 + 1 = 5
    // Element i comes from sample i - 1. With the launch now at index 5 the elements before it
    // stay 0, and element 6 is the first to include a moving sample, sample 5 with speed 12.
    EXPECT_EQ(r.GetSpazioRun()[4], 0.0f);
    EXPECT_GT(r.GetSpazioRun()[6], 0.0f);
}

// Checks bounds rather than values: whatever the record holds, the curve may not outgrow the
// samples, its elements must be finite and the lookups must return.
TEST(MvqRunSpazio, DamagedRecordsAndLaps) {
    struct Case {
        const char* name;
        unsigned t[5];
        unsigned off;
        // A lap time of 0 here means that the lap keeps the 2400 ms set by Drag.
        unsigned lapMs;
    } cases[] = {
        {"zero", {0, 0, 0, 0, 0}, 0, 0},
        {"equal", {1000, 1000, 1000, 1000, 1000}, 0, 0},
        {"descending", {3000, 2000, 1000, 500, 100}, 0, 0},
        {"descending after", {1000, 3000, 2000, 2500, 2600}, 0, 0},
        {"launch past run", {1000, 2000, 3000, 4000, 5000}, 0xFFFFF000u, 0},
        {"splits past samples", {1000, 90000, 0xFFFFFFF0u, 0xFFFFFFFFu, 0xFFFFFFFFu}, 0, 0},
        {"short split", {5, 10, 15, 20, 25}, 1000, 0},
        {"huge lap", {1000, 2000, 3000, 4000, 5000}, 100, 0xFFFFFFF0u},
    };
    for (const Case& c : cases)
        for (int type = -1; type <= 4; ++type) {
            // "user/" is present so that the prediction code also runs on these records.
            InScratch here(true);
            MvqRun f = Drag(120);
            Tempi(Rec(f), c.t[0], c.t[1], c.t[2], c.t[3], c.t[4]);
            Rec(f).dwOffsetLaunch = c.off;
            if (c.lapMs) f.laps[0].rec.dwTempoGiro = c.lapMs;
            // A second lap of the same run with the largest 32-bit time: added to the first, the
            // run's length no longer fits in 32 bits.
            f.Lap(0xFFFFFFFFu, 1, 1);
            mvq_test::FloatMeasure(f, "RPM", 2, 4, std::vector<float>(120, 5000.0f));
            // SHAFT has 60 samples against 120 of the reference, so an index valid for the speed
            // can lie past the end of this measure.
            mvq_test::FloatMeasure(f, "SHAFT", 3, 4, std::vector<float>(60, 6000.0f));
            Model m;
            Load(m.mvq, f);
            CMvqRuns runs(m.mvq, m.vehicle, static_cast<CFileMvq::TipoCalcoloSpazio>(type));
            CMvqRun& r = *runs.GetRun(0);
            r.CalcolaSpazio();
            // The second call starts from the offset and the fields left by the first, which
            // covers recomputing over stored results.
            r.CalcolaSpazio();
            ASSERT_LE(r.GetNumSpazio(), 120u) << c.name;
            for (unsigned i = 0; i < r.GetNumSpazio(); ++i)
                ASSERT_TRUE(std::isfinite(r.GetSpazioRun()[i])) << c.name << " " << type << " " << i;
            float v[7];
            // The markers and predicted samples have no meaningful value for such records, so
            // their results are ignored; the calls just have to finish.
            r.GetValMarkersMR(0, v, v + 1, v + 2, v + 3, v + 4, v + 5, v + 6);
            r.GetValCampioneETprediction(0xFFFFFFF0u);
            r.GetValCampioneETprediction(0);
            EXPECT_FALSE(runs.CalcolaMisuraVelocitaJuniorDragster(0));  // no rotation sensor
        }
}

}  // namespace

namespace {

TEST(MvqRunSpazio, PredictionWithTheDefaultReference) {
    for (bool conUser : {false, true}) {
        InScratch here(conUser);
        MvqRun f = Drag(300);
        Tempi(Rec(f), 1000, 2000, 3000, 4000, 5000);
        Model m;
        Load(m.mvq, f);
        CMvqRuns runs(m.mvq, m.vehicle, CFileMvq::QUARTO_MIGLIO);
        // Building the runs is what creates the default reference, before any curve is computed,
        // and it does so when "user/" exists. The folder itself is not created.
        EXPECT_EQ(Exists("user/et_prediction/Default.etp"), conUser);
        CMvqRun& r = *runs.GetRun(0);
        r.CalcolaSpazio();
        const ST_RUNINFO_DRAG& d = *r.GetRunDrag();
        if (!conUser) {
            // No reference: neither field written.
            EXPECT_EQ(+d.dwETprevisto, 0u);
            EXPECT_EQ(+d.dwMostraETprediction, 0u);
            EXPECT_EQ(r.GetValCampioneETprediction(100), 0.0f);
            continue;
        }
        // The 1320 ft prediction counts from the 660 ft time.
        EXPECT_GT(+d.dwETprevisto, 3000u);
        // The flag is tied to the run's own time: it is 1 exactly when the predicted ET is below
        // the 5000 ms recorded at 1320 ft.
        EXPECT_EQ(d.dwMostraETprediction == 1, d.dwETprevisto < 5000u);
        // Predicted speeds at the run's indices of the velocity curve.
        ASSERT_EQ(r.GetNumCurvaVel(), 300u);
        // 4000 ms is element 200, inside the segment from 660 to 1320 ft. One millisecond past the
        // predicted ET the lookup must already return 0.
        EXPECT_GT(r.GetValCampioneETprediction(4000), 0.0f);
        EXPECT_EQ(r.GetValCampioneETprediction(d.dwETprevisto + 1), 0.0f);
    }
}

}  // namespace

namespace {

// Reference "Speed" (20 ms), "RPM" (20 ms) and the given extra measures;
// one lap of run 1 of n reference samples.
struct Valori {
    MvqRun f{600};
    Model m;
    // Declared last, so the runs are destroyed before the model they were built from.
    std::unique_ptr<CMvqRuns> runs;
    Valori(const std::vector<float>& speed, const std::vector<float>& rpm) {
        mvq_test::FloatMeasure(f, "Speed", 1, 4, speed).Category(3);
        mvq_test::FloatMeasure(f, "RPM", 2, 4, rpm);
        f.header.nDistcode = 0;
        f.Logger(1, 1);
        f.Lap(20 * static_cast<uint32_t>(speed.size()), 1, 1);
        f.Run(1);
    }
    // Loads the file as it stands at this moment, so tests add their measures to f before calling
    // it. The returned reference belongs to runs, and another call would replace them and leave it
    // dangling.
    CMvqRun& Run(CFileMvq::TipoCalcoloSpazio type = CFileMvq::SPAZIO_NORMALE) {
        Load(m.mvq, f);
        runs.reset(new CMvqRuns(m.mvq, m.vehicle, type));
        return *runs->GetRun(0);
    }
};

std::vector<float> Rampa(unsigned n, float a, float b) {
    std::vector<float> v;
    for (unsigned i = 0; i < n; ++i) v.push_back(a + b * static_cast<float>(i));
    return v;
}

TEST(MvqRunValori, LaunchWindowsAndMaxima) {
    struct Case {
        unsigned off;
        // The launch RPM is the mean over the window. With the ramp 0, 1, 2 ... samples 0 to 24
        // give 12 and samples 15 to 49 give 32.
        float rpm, egt, cht;  // launch fields
    } cases[] = {
        {250, 0, 0, 0},      // window [0, 0): nothing
        {800, 12, 300, 7},   // [0, 500): samples 0 .. 24
        {1300, 32, 300, 7},  // [300, 1000): samples 15 .. 49
    };
    for (const Case& c : cases) {
        Valori v(std::vector<float>(60, 0.0f), Rampa(60, 0, 1));
        mvq_test::FloatMeasure(v.f, "EGT", 3, 4, std::vector<float>(60, 200.0f));
        mvq_test::FloatMeasure(v.f, "TEMP1", 4, 4, std::vector<float>(60, 300.0f));
        mvq_test::FloatMeasure(v.f, "TEMP2", 5, 4, std::vector<float>(60, 7.0f));
        CMvqRun& r = v.Run();
        const unsigned off = c.off;
        // The window runs from 1000 to 300 ms before the offset. Taking the maximum first keeps
        // the unsigned subtraction from wrapping: an offset of 250 gives 0 and 0, an empty window.
        r.CalcolaValoriLaunch(std::max(off, 1000u) - 1000, std::max(off, 300u) - 300, 0);
        const ST_RUNINFO_DRAG& d = *r.GetRunDrag();
        EXPECT_EQ(+d.fLaunchRpm, c.rpm) << off;
        // EGT holds 200 and TEMP1 holds 300, so the expected 300 shows that TEMP1 supplies this
        // field when both exist.
        EXPECT_EQ(+d.fLaunchEgt, c.egt) << off;
        EXPECT_EQ(+d.fLaunchCht, c.cht) << off;
    }
    Valori v(std::vector<float>(60, 0.0f), Rampa(60, 0, 1));
    mvq_test::FloatMeasure(v.f, "CHT", 5, 4, std::vector<float>(60, -3.0f));
    CMvqRun& r = v.Run();
    r.GetRunDrag()->fLaunchRpm = 5.0f;  // a value already held stays
    r.CalcolaValoriLaunch(0, 500, 0);
    EXPECT_EQ(+r.GetRunDrag()->fLaunchRpm, 5.0f);
    r.CalcolaValoriMax(0, 500, 0);
    // The window [0, 500) ends with sample 24, whose value on the ramp is 24.
    EXPECT_EQ(+r.GetRunDrag()->fMaxRpm, 24.0f);
    EXPECT_EQ(+r.GetRunDrag()->fMaxCht, 0.0f);   // every sample below 0
    EXPECT_EQ(+r.GetRunDrag()->fMaxEgt, 0.0f);   // no measure
    r.CalcolaValoriMax(0, 0xFFFFFFFFu, 0);       // cut to the samples
    // The wider window reaches 59, but a field that is no longer 0 is kept, as with the launch
    // values.
    EXPECT_EQ(+r.GetRunDrag()->fMaxRpm, 24.0f);  // held
}

TEST(MvqRunValori, ShiftAndOneToOne) {
    // 36000 km/h for the first 20 ms: 200 m at the second sample.
    std::vector<float> speed(60, 1.0f);
    speed[0] = 36000.0f;
    std::vector<float> rpm(60, 5000.0f);
    rpm[0] = 8000.0f, rpm[1] = 8200.0f, rpm[2] = 8100.0f, rpm[3] = 9000.0f;
    Valori v(speed, rpm);
    std::vector<float> shaft(120, 0.0f);
    // From 70 ms on the shaft turns at 6000. RPM sample 3 is still 9000 at that time and drops to
    // 5000 at 80 ms, which makes 80 ms the first crossing.
    for (size_t i = 7; i < shaft.size(); ++i) shaft[i] = 6000.0f;
    mvq_test::FloatMeasure(v.f, "SHAFT", 6, 5, shaft);  // 10 ms
    CMvqRun& r = v.Run();
    // The shift and 1:1 values take their distances from the curve, so it has to be computed
    // first.
    r.CalcolaSpazio();
    ASSERT_GT(r.GetNumSpazio(), 2u);
    const ST_RUNINFO_DRAG& d = *r.GetRunDrag();
    r.CalcolaValoriShiftRpmJunior(0, 1000, 0, true);
    // 8200 is the value just before the first fall, to 8100, and is reached 200 m into the run.
    // The higher 9000 two samples later is not taken.
    EXPECT_EQ(+d.fShiftRpm, 8200.0f);
    EXPECT_FLOAT_EQ(+d.fDistanzaShift, r.GetSpazioRun()[1]);
    EXPECT_EQ(+d.dwShift, 20u);
    // This array holds the same times in tenths of a millisecond: 20 ms is stored as 200.
    EXPECT_EQ(+d.dwDecimi[10], 200u);
    // Held values without force stay.
    r.GetRunDrag()->fShiftRpm = 1.0f;
    r.CalcolaValoriShiftRpmJunior(0, 1000, 0, false);
    EXPECT_EQ(+d.fShiftRpm, 1.0f);
    // 1:1: SHAFT above RPM first at 80 ms (from 70 ms against 9000).
    r.CalcolaValoriRpm121Junior(0, 1000, 0, true);
    EXPECT_EQ(+d.fRpm121, 5000.0f);
    EXPECT_FLOAT_EQ(+d.fDistanza121, r.GetValDistanzaMGTI(80));
    EXPECT_EQ(+d.dwTempo121, 80u);
    EXPECT_EQ(+d.dwDecimi[11], 800u);
    // Never above within the window (and the scan ends with the samples).
    r.CalcolaValoriRpm121Junior(0, 60, 0, true);
    // The window ends before the crossing at 80 ms. A forced search without a result clears the
    // earlier 5000 and 80 instead of keeping them.
    EXPECT_EQ(+d.fRpm121, 0.0f);
    EXPECT_EQ(+d.dwTempo121, 0u);
    // Starts at 2000 ms, past the 1200 ms of samples, with an end that must be cut back to them.
    r.CalcolaValoriRpm121Junior(2000, 0xFFFFFFFFu, 0, true);
    EXPECT_EQ(+d.dwTempo121, 0u);
}

// At 1 km/h the distance stays near 0, and the 60 ms window holds samples 0 to 2, which rise
// throughout. The highest of them, sample 2 at 40 ms, is then the shift.
TEST(MvqRunValori, ShiftNeverPastHundredTakesTheHighest) {
    std::vector<float> rpm(60, 5000.0f);
    rpm[0] = 8000.0f, rpm[1] = 8200.0f, rpm[2] = 8300.0f;
    Valori v(std::vector<float>(60, 1.0f), rpm);
    CMvqRun& r = v.Run();
    r.CalcolaSpazio();
    r.CalcolaValoriShiftRpmJunior(0, 60, 0, true);
    EXPECT_EQ(+r.GetRunDrag()->fShiftRpm, 8300.0f);
    EXPECT_EQ(+r.GetRunDrag()->dwShift, 40u);
}

TEST(MvqRunValori, CarReaction) {
    struct Case {
        const char* name;
        unsigned off;
        bool dip;
        // The reaction is the offset minus the time of the RPM minimum: 600 - 300 = 300 for the
        // dip. On the rising line the 500 puts the minimum at 100 ms, the start of a search
        // reaching 500 ms back from the offset.
        unsigned want;  // 0xFFFFFFFF: unchanged
    } cases[] = {
        {"dip at 300 ms", 600, true, 300},
        {"minimum at the start", 600, false, 500},
        {"four points: no fit", 60, true, 0xFFFFFFFFu},
        {"no offset", 0, true, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        std::vector<float> rpm;
        for (int i = 0; i < 60; ++i) {
            const float t = static_cast<float>(20 * i);
            rpm.push_back(c.dip ? 3000.0f + (t - 300.0f) * (t - 300.0f) / 10.0f : 3000.0f + t);
        }
        Valori v(std::vector<float>(60, 1.0f), rpm);
        CMvqRun& r = v.Run();
        r.GetRunDrag()->dwCarReaction = 0;
        // The value 77 is one that no case computes, so finding it afterwards proves that the
        // field was not written.
        r.GetRunDrag()->dwDecimi[8] = 77;
        r.CalcolaValoriCarReactionTime(c.off, 0);
        const unsigned ms = c.want == 0xFFFFFFFFu ? 0 : c.want,
                       tenths = c.want == 0xFFFFFFFFu ? 77 : 10 * c.want;
        EXPECT_EQ(+r.GetRunDrag()->dwCarReaction, ms) << c.name;
        EXPECT_EQ(+r.GetRunDrag()->dwDecimi[8], tenths) << c.name;
    }
}

TEST(MvqRunValori, MarkersAndSavedReference) {
    for (bool conUser : {false, true}) {
        InScratch here(conUser);
        Valori v(Rampa(300, 40, 4), Rampa(300, 0, 10));
        v.f.Names("Car", "Track", "Driver", "Heat/1");
        ST_RUNINFO_DRAG& rec = reinterpret_cast<ST_RUNINFO_DRAG&>(v.f.runs[0]);
        Tempi(rec, 1000, 2000, 3000, 0, 0);
        // The driver-entered style of name holds a slash and a control character, neither of which
        // may reach the file name.
        std::snprintf(rec.szNome, sizeof rec.szNome, "a/b\x01");
        CMvqRun& r = v.Run(CFileMvq::OTTAVO_MIGLIO);
        float z = 1, l = 1, a60 = 1, a330 = 1, a660 = 1;
        // No curve yet: false, outputs 0.
        EXPECT_FALSE(r.GetValMarkersMR(1, &z, &l, &a60, nullptr, nullptr, nullptr, nullptr));
        EXPECT_EQ(l, 0.0f);
        EXPECT_FALSE(r.SalvaRunPerETprediction(660));
        r.GetRunDrag()->dwOffsetLaunch = 100;
        r.CalcolaSpazio();
        EXPECT_TRUE(r.GetValMarkersMR(1, &z, &l, &a60, &a330, &a660, nullptr, nullptr));
        EXPECT_EQ(z, 0.0f);
        EXPECT_FLOAT_EQ(l, 50.0f);     // 100 ms
        // The outputs here are half the milliseconds from the start of the run: offset 100 plus
        // split 1000 is 1100 ms, giving 550. The 660 ft split gives (100 + 3000) / 2 = 1550.
        EXPECT_FLOAT_EQ(a60, 550.0f);  // 1100 ms
        EXPECT_FLOAT_EQ(a660, 1550.0f);
        // A requested split of no time.
        float a1000 = 1;
        // Null outputs are skipped, but asking for a split whose time is 0 makes the whole call
        // return false.
        EXPECT_FALSE(r.GetValMarkersMR(1, &z, &l, nullptr, nullptr, nullptr, &a1000, nullptr));
        EXPECT_EQ(a1000, 0.0f);
        const std::string before = conUser ? ReadFile("user/et_prediction/Default.etp") : "";
        EXPECT_EQ(r.SalvaRunPerETprediction(660), conUser);
        if (conUser) {
            // The file name joins the heat name "Heat/1" and the run name, with the slashes and
            // the control character turned into underscores. A slash left in would point to a
            // folder "Heat".
            EXPECT_TRUE(Exists("user/et_prediction/Heat_1_a_b_.etp"));
            EXPECT_EQ(ReadFile("user/et_prediction/Default.etp"), before);
        }
        EXPECT_FALSE(Exists("user/et_prediction/Heat"));
    }
}

}  // namespace

namespace {

TEST(MvqRunSpazio, ManyRunsPrepareTheFolderOnce) {
    InScratch here(true);
    MvqRun f(600);
    mvq_test::FloatMeasure(f, "Speed", 1, 4, std::vector<float>(400, 50.0f)).Category(3);
    for (uint16_t n = 1; n <= 40; ++n) {
        // Each run gets 200 ms, 10 samples, so the 40 runs together use exactly the 400 samples.
        f.Lap(200, 1, n);
        f.Run(n);
    }
    Model m;
    Load(m.mvq, f);
    // The counter keeps running across tests, so the difference is what counts.
    const unsigned before = pause_test::Pauses();
    CMvqRuns runs(m.mvq, m.vehicle, CFileMvq::OTTAVO_MIGLIO);
    EXPECT_EQ(runs.GetCount(), 40u);
    EXPECT_EQ(pause_test::Pauses() - before, 1u);  // the folder made once
    EXPECT_TRUE(Exists("user/et_prediction/Default.etp"));
}

}  // namespace
