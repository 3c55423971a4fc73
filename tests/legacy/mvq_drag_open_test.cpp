// Dragster files opened through the C interface: the speed and acceleration
// channels of the runs, and the prediction folder the opening prepares, in a
// scratch current folder with and without "user/".
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "MvqRun.h"
#include "etp_test_support.h"
#include "legacy_writer.h"
#include "mvq_test_support.h"
#include "pause_counter.h"
#include "scratch_dir.h"
#include "sensors_test_support.h"

namespace {

using etp_test::Nomi;
using fixture::MvqRun;
using mvq_test::Channel;
using mvq_test::Channels;
using mvq_test::Dragster;
using mvq_test::Find;

const std::string kDefault = "user/et_prediction/Default.etp";

// Runs body in a child process (metric display units), its current folder a
// scratch folder with or without "user/"; the file goes to "data/".
void InFolder(bool conUser, const std::function<void(const ScratchDir&)>& body) {
    sensors_test::InService(false, [&](CSensori&, CDBSensori&) {
        ScratchDir dir;
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        if (conUser) {
            ASSERT_EQ(mkdir("user", 0755), 0);
        }
        ASSERT_EQ(mkdir("data", 0755), 0);
        body(dir);
    });
}

// The channels of the file written to "data/run.mvq" and opened.
std::vector<Channel> Open(const MvqRun& r) {
    EXPECT_TRUE(r.Save("data/run.mvq"));
    const int h = open_file("data/run.mvq");
    EXPECT_GT(h, 0);
    if (h <= 0) return {};
    std::vector<Channel> cs = Channels(h);
    EXPECT_EQ(close_file_i(h), h);
    return cs;
}

// The run's measures as a file holds them: the physical ones as raw
// samples (sensor 77 reads rpm as they stand).
MvqRun AsFile(MvqRun r, uint32_t logger) {
    r.Logger(logger, 1);
    for (fixture::MvqMeasure& m : r.measures)
        if (!m.math) m.Raw(std::vector<uint16_t>(m.floats.begin(), m.floats.end()));
    return r;
}

// A junior dragster file (logger 48): "RPM" on sensor 77 and its math
// "Speed"; a full-scale one (logger 18) names the target "SpeedCalc".
MvqRun Junior(const std::vector<float>& rpm, uint32_t target, const std::vector<uint16_t>& laps,
              uint32_t lapMs) {
    MvqRun r = AsFile(Dragster(rpm, target, laps, lapMs), 48);
    r.measures[2].rec.wTipoFunzioneMat = 1;
    return r;
}
MvqRun FullScale(const std::vector<float>& rpm, uint32_t target, const std::vector<uint16_t>& laps,
                 uint32_t lapMs) {
    MvqRun r = AsFile(Dragster(rpm, target, laps, lapMs), 18);
    r.measures[2].Name("SpeedCalc");
    r.measures[2].rec.wTipoFunzioneMat = 5;
    return r;
}

ST_RUNINFO_DRAG& Drag(MvqRun& r) {
    return reinterpret_cast<ST_RUNINFO_DRAG&>(r.runs[0]);
}

TEST(MvqDragOpen, JuniorSpeedAndAcceleration) {
    InFolder(false, [](const ScratchDir&) {
        // 6000 rpm in metric units: 1524 * (6000 / 60000 * 18) * 3.6 / 80.
        struct Case {
            uint32_t a, b;
            float wheel;
            float want;
        } cases[] = {
            {0, 0, 0.0f, 123.444f},
            {18, 80, 1524.9f, 123.444f},
            {80, 18, 1524.0f, 123.444f},
            {18, 80, 2000.0f, 162.0f},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.wheel);
            MvqRun r = Junior(std::vector<float>(10, 6000.0f), 10, {1}, 1000);
            Drag(r).dwDentiPignone = c.a;
            Drag(r).dwDentiCorona = c.b;
            Drag(r).fCirconferenza = c.wheel;
            const std::vector<Channel> cs = Open(r);
            const Channel* s = Find(cs, "Speed");
            ASSERT_NE(s, nullptr);
            ASSERT_EQ(s->v.size(), 10u);
            for (double v : s->v) EXPECT_NEAR(v, c.want, 1e-3);
        }
        // Without its own "Speed" the reader adds one, over the same formula.
        {
            MvqRun r = Junior(std::vector<float>(10, 6000.0f), 10, {1}, 1000);
            r.measures.pop_back();
            const std::vector<Channel> cs = Open(r);
            const Channel* s = Find(cs, "Speed");
            ASSERT_NE(s, nullptr);
            ASSERT_EQ(s->v.size(), 10u);
            for (double v : s->v) EXPECT_NEAR(v, 123.444, 1e-3);
        }
        // Rising by 100 rpm a sample: the acceleration, smoothed, equals the
        // step away from the edges; the first sample is 0.
        std::vector<float> rpm;
        for (int i = 0; i < 20; ++i) rpm.push_back(1000.0f + 100.0f * static_cast<float>(i));
        const std::vector<Channel> cs = Open(Junior(rpm, 20, {1}, 2000));
        const Channel* a = Find(cs, "Linear");
        ASSERT_NE(a, nullptr);
        ASSERT_EQ(a->v.size(), 20u);
        const float f = 1524.0f * (0.016666668f * 18.0f) * 0.101973176f / (100.0f * 80.0f);
        EXPECT_EQ(a->v[0], 0.0);
        EXPECT_FLOAT_EQ(a->v[1], 100.0f * f);
        EXPECT_FLOAT_EQ(a->v[3], 600.0f * f / 7.0f);
        EXPECT_FLOAT_EQ(a->v[10], 100.0f * f);
        EXPECT_FLOAT_EQ(a->v[19], 100.0f * f);
    });
}

TEST(MvqDragOpen, FullScaleWindows) {
    InFolder(false, [](const ScratchDir&) {
        // The test lasts as long as "Other" (10 Hz); its math measures too.
        struct Case {
            const char* name;
            size_t source, test;
            std::vector<uint16_t> laps;
            uint32_t lapMs;
        } cases[] = {
            {"two runs", 12, 12, {1, 1, 1, 2, 2, 2}, 200},
            {"a lap past the test's end", 10, 10, {1}, 0x7FFFFFFFu},
            {"a target longer than its source", 10, 14, {1}, 5000},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            MvqRun r = FullScale(std::vector<float>(c.source, 4.0f), 0, c.laps, c.lapMs);
            r.measures[0].Raw(std::vector<uint16_t>(c.test, 7)).Count(static_cast<uint32_t>(c.test));
            const std::vector<Channel> cs = Open(r);
            const Channel* s = Find(cs, "SpeedCalc");
            ASSERT_NE(s, nullptr);
            ASSERT_EQ(s->v.size(), c.test);
            // 4 rpm over 4: 1 wherever a run's window and the source reach.
            for (size_t k = 0; k < s->v.size(); ++k) EXPECT_EQ(s->v[k] == 1.0, k < c.source) << k;
        }
    });
}

// A dragster file of the given runs, a lap of 200 ms each.
MvqRun OfRuns(uint16_t runs) {
    std::vector<uint16_t> laps;
    for (uint16_t n = 1; n <= runs; ++n) laps.push_back(n);
    MvqRun r = Junior(std::vector<float>(2u * runs, 6000.0f), 0, laps, 200);
    for (uint16_t n = 3; n <= runs; ++n) r.Run(n);
    return r;
}

TEST(MvqDragOpen, DefaultCurveOnlyWhereTheUserFolderIs) {
    for (bool conUser : {false, true}) {
        SCOPED_TRACE(conUser);
        InFolder(conUser, [conUser](const ScratchDir& dir) {
            Open(OfRuns(2));
            EXPECT_EQ(Nomi("data"), std::vector<std::string>{"run.mvq"});
            if (!conUser) {
                EXPECT_EQ(dir.list(), std::vector<std::string>{"data"});
                return;
            }
            EXPECT_EQ(dir.list(), (std::vector<std::string>{"data", "user"}));
            EXPECT_EQ(Nomi("user"), std::vector<std::string>{"et_prediction"});
            EXPECT_EQ(Nomi("user/et_prediction"), std::vector<std::string>{"Default.etp"});
            const std::vector<std::string> righe = etp_test::Righe(ReadFile(kDefault));
            ASSERT_EQ(righe.size(), 213u);
            for (const auto& f : etp_test::kRigheFisse) EXPECT_EQ(righe[f.n], f.riga);
        });
    }
}

TEST(MvqDragOpen, AnythingAtTheDefaultNameStaysUntouched) {
    for (const auto& c : etp_test::kCasiAlNome) {
        SCOPED_TRACE(c.name);
        InFolder(true, [&c](const ScratchDir& dir) {
            const std::string altro = dir.file("altro.txt");
            etp_test::MettiAlNome(c.tipo, altro);
            Open(OfRuns(2));
            etp_test::VerificaIntatto(c.tipo, altro);
            EXPECT_EQ(Nomi("data"), std::vector<std::string>{"run.mvq"});
        });
    }
}

// Making the folder pauses; the opening makes it once for all the runs, and
// never without "user/".
TEST(MvqDragOpen, ManyRunsPrepareTheFolderOnce) {
    for (bool conUser : {false, true}) {
        SCOPED_TRACE(conUser);
        for (uint16_t runs : {1, 2, 40}) {
            InFolder(conUser, [&](const ScratchDir& dir) {
                const unsigned before = pause_test::Pauses();
                const std::vector<Channel> cs = Open(OfRuns(runs));
                EXPECT_EQ(pause_test::Pauses() - before, conUser ? 1u : 0u) << runs;
                // Every run's window computed.
                const Channel* s = Find(cs, "Speed");
                ASSERT_NE(s, nullptr);
                ASSERT_EQ(s->v.size(), 2u * runs);
                for (double v : s->v) EXPECT_NEAR(v, 123.444, 1e-3);
                EXPECT_EQ(Exists(kDefault), conUser);
                EXPECT_EQ(dir.list(), conUser ? (std::vector<std::string>{"data", "user"})
                                              : (std::vector<std::string>{"data"}));
            });
        }
    }
}

}  // namespace
