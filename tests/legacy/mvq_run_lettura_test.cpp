// Drag distance types through the reader: the runs' curves, the split fits
// and the prediction folder, in a scratch current folder with and without
// "user/".
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "MvqRun.h"
#include "legacy_writer.h"
#include "scratch_dir.h"
#include "sensors_test_support.h"

namespace {

using fixture::MvqRun;

TEST(MvqRunLettura, DistanceTypesThroughTheReader) {
    sensors_test::InService(false, [](CSensori& s, CDBSensori&) {
        for (bool conUser : {false, true})
            for (int type = -1; type <= 4; ++type) {
                ScratchDir dir;
                char cwd[4096];
                ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
                ASSERT_EQ(chdir(dir.path().c_str()), 0);
                if (conUser) {
                    ASSERT_EQ(mkdir("user", 0755), 0);
                }
                MvqRun f = fixture::SampleRun();
                ST_RUNINFO_DRAG& d = reinterpret_cast<ST_RUNINFO_DRAG&>(f.runs[0]);
                d.dw0060 = 1000, d.dw0330 = 2000, d.dw0660 = 3000, d.dw1000 = 4000, d.dw1320 = 5000;
                mkdir("data", 0755);
                ASSERT_TRUE(f.Save("data/test.mvq"));
                CTipoVeicolo vehicle{0, 0};
                CMvq m(dir.path(), vehicle, &s, nullptr, -1);
                int err = -1;
                ASSERT_EQ(m.ReadMovaqFile("data/test.mvq", 1, 1, 0, &err, vehicle,
                                          static_cast<CFileMvq::TipoCalcoloSpazio>(type)),
                          1)
                    << err;
                ASSERT_NE(m.GetRuns(), nullptr);
                CMvqRun& r = *m.GetRuns()->GetRun(0);
                EXPECT_EQ(r.GetNumSpazio(), 1800u) << type;
                EXPECT_EQ(r.GetNumCurvaVel(), type < 0 ? 0u : 1800u) << type;
                const ST_RUNINFO_DRAG& got = *r.GetRunDrag();
                // The predicting fits (types 0 to 3) record their segment's top speed.
                EXPECT_EQ(+got.fVelMaxSegmento > 0.0f, type >= 0 && type <= 3) << type;
                // Without a reference nothing is predicted.
                EXPECT_TRUE(conUser || got.dwETprevisto == 0u) << type;
                if (type >= 0 && type <= 2) {
                    // The 60 ft split at 1000 ms after the launch.
                    const float at = r.GetValDistanzaMGTI(1000);
                    EXPECT_NEAR(at, 60.0f, 1.0f) << type;
                }
                EXPECT_EQ(Exists("user/et_prediction/Default.etp"), conUser) << type;
                EXPECT_EQ(dir.list(), conUser ? (std::vector<std::string>{"data", "user"})
                                              : (std::vector<std::string>{"data"}));
                ASSERT_EQ(chdir(cwd), 0);
            }
    });
}

}  // namespace
