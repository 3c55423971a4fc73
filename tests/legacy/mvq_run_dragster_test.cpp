// Dragster channels of the runs: full-scale and junior speed, junior
// acceleration, each run over its own window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "MvqRun.h"
#include "mvq_test_support.h"
#include "user-units-of-measure-manager.h"

namespace {

using fixture::MvqRun;
using mvq_test::Dragster;
using mvq_test::Load;
using mvq_test::Model;
using mvq_test::Samples;

ST_RUNINFO_DRAG& Drag(CMvq& m, int i) {
    return reinterpret_cast<ST_RUNINFO_DRAG&>(m.m_pRunInfo[i]);
}

float K() {
    return 1.0f / IUserUnitOfMeasureManager::GetReference().GetConvVelToMs();
}

TEST(MvqRunDragster, JuniorSpeedGearing) {
    struct Case {
        uint32_t a, b;
        float wheel;
        int used;
    } cases[] = {
        {0, 0, 0.0f, 1524},      {18, 80, 0.0f, 1524},
        {80, 18, 0.0f, 1524},    {18, 80, 1524.9f, 1524},
        {18, 80, 2000.0f, 2000}, {18, 80, std::numeric_limits<float>::infinity(), 1524},
        {18, 80, 3e9f, 1524},    {18, 80, std::nanf(""), 1524},
    };
    for (const Case& c : cases) {
        Model m;
        Load(m.mvq, Dragster(std::vector<float>(10, 6000.0f), 10, {1}, 1000));
        Drag(m.mvq, 0).dwDentiPignone = c.a;
        Drag(m.mvq, 0).dwDentiCorona = c.b;
        Drag(m.mvq, 0).fCirconferenza = c.wheel;
        CMvqRuns runs(m.mvq, m.vehicle, CFileMvq::SPAZIO_NORMALE);
        EXPECT_TRUE(runs.CalcolaMisuraVelocitaJuniorDragster(2));
        const float want = static_cast<float>(c.used) * ((6000.0f / 60000.0f) * 18.0f) * K() / 80.0f;
        for (float v : Samples(m.mvq, 2)) EXPECT_FLOAT_EQ(v, want) << c.a << " " << c.wheel;
    }
    // Metric display: the 123.444 km/h of 6000 rpm.
    if (std::fabs(K() - 3.6f) < 1e-4f) {
        Model m;
        Load(m.mvq, Dragster(std::vector<float>(10, 6000.0f), 10, {1}, 1000));
        CMvqRuns runs(m.mvq, m.vehicle, CFileMvq::SPAZIO_NORMALE);
        runs.CalcolaMisuraVelocitaJuniorDragster(2);
        EXPECT_NEAR(Samples(m.mvq, 2)[0], 123.444f, 1e-3f);
    }
}

TEST(MvqRunDragster, FullScaleAndRefusals) {
    Model m;
    Load(m.mvq, Dragster({4, 8, 12, 16, 20, 24, 28, 32, 36, 40}, 10, {1}, 1000));
    CMvqRuns runs(m.mvq, m.vehicle, CFileMvq::SPAZIO_NORMALE);
    EXPECT_TRUE(runs.CalcolaMisuraVelocitaFullScaleDragster(2));
    EXPECT_EQ(Samples(m.mvq, 2), (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // An invalid target, or no rotation sensor: false, nothing written.
    EXPECT_FALSE(runs.CalcolaMisuraVelocitaFullScaleDragster(3));
    EXPECT_FALSE(runs.CalcolaMisuraVelocitaFullScaleDragster(-1));
    m.mvq.m_pDescMisure[1].wSensore = 1;
    m.mvq.GetPointerToCampioniMisura(2)[0] = -5.0f;
    EXPECT_FALSE(runs.CalcolaMisuraVelocitaJuniorDragster(2));
    EXPECT_FALSE(runs.CalcolaMisuraAccelerazioneJuniorDragster(2));
    EXPECT_EQ(Samples(m.mvq, 2)[0], -5.0f);
}

TEST(MvqRunDragster, AccelerationSmoothedOverItsWindow) {
    // Rising by 100 rpm a sample: every difference the same, so the smoothed
    // values equal it away from the edges; the first is 0 before smoothing.
    std::vector<float> rpm;
    for (int i = 0; i < 20; ++i) rpm.push_back(1000.0f + 100.0f * static_cast<float>(i));
    Model m;
    Load(m.mvq, Dragster(rpm, 20, {1}, 2000));
    CMvqRuns runs(m.mvq, m.vehicle, CFileMvq::SPAZIO_NORMALE);
    EXPECT_TRUE(runs.CalcolaMisuraAccelerazioneJuniorDragster(2));
    const float f = 1524.0f * (0.016666668f * 18.0f) * 0.101973176f / (100.0f * 80.0f);
    const std::vector<float> got = Samples(m.mvq, 2);
    EXPECT_EQ(got[0], 0.0f);
    EXPECT_FLOAT_EQ(got[1], 100.0f * f);
    EXPECT_FLOAT_EQ(got[3], (6.0f * 100.0f) * f / 7.0f);
    EXPECT_FLOAT_EQ(got[10], 100.0f * f);
    EXPECT_FLOAT_EQ(got[19], 100.0f * f);
}

TEST(MvqRunDragster, WindowsCutToSamplesAndTest) {
    struct Case {
        const char* name;
        std::vector<uint16_t> laps;
        uint32_t lapMs, target;
        std::vector<float> want;
    } cases[] = {
        // Two runs of 3 laps of 200 ms each: both windows written.
        {"two runs", {1, 1, 1, 2, 2, 2}, 200, 12, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        // A lap past the test's end: written up to the samples only.
        {"long lap", {1}, 0x7FFFFFFFu, 10, std::vector<float>(10, 1.0f)},
        // A target longer than its source: the rest keeps its samples.
        {"long target", {1}, 5000, 14, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, -1, -1, -1, -1}},
        // A target shorter than the run.
        {"short target", {1}, 5000, 4, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        Model m;
        Load(m.mvq,
             Dragster(std::vector<float>(c.name[0] == 't' ? 12 : 10, 4.0f), c.target, c.laps, c.lapMs));
        CMvqRuns runs(m.mvq, m.vehicle, CFileMvq::SPAZIO_NORMALE);
        EXPECT_TRUE(runs.CalcolaMisuraVelocitaFullScaleDragster(2)) << c.name;
        EXPECT_EQ(Samples(m.mvq, 2), c.want) << c.name;
    }
}

}  // namespace
