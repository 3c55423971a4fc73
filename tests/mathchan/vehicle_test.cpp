// Gear, slip and motorcycle functions.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fake_run.h"
#include "math_test_support.h"

namespace {

using math_test::WithManager;

// 30 standing samples (engine idling, speed 0), then three stretches of 60
// samples at road-to-engine ratios 0.005, 0.010 and 0.015, at 10 Hz.
std::vector<std::vector<float>> ThreeGears() {
    std::vector<float> rpm, speed;
    for (int k = 0; k < 30; ++k) {
        rpm.push_back(1000);
        speed.push_back(0);
    }
    for (float v : {20.0f, 40.0f, 60.0f})
        for (int k = 0; k < 60; ++k) {
            rpm.push_back(4000);
            speed.push_back(v);
        }
    return {rpm, speed};
}

TEST(Vehicle, ThreeRatioClustersGiveGearsOneTwoThree) {
    WithManager([](IUserUnitOfMeasureManager& units) {
        const std::vector<std::string> formulas = {
            "gear(a,b,1,3)",
            // Slip before gear in code order still runs the gear's three passes.
            "0*slip(a,b)+gear(a,b,1,3)",
            "gear(a,b,1,3)+0*slip(a,b)",
        };
        for (const std::string& f : formulas) {
            const Evaluation e = Evaluate(units, f, ThreeGears(), 210);
            ASSERT_EQ(1, e.result) << f;
            // Away from the stretches' ends, which the smoothing blurs.
            EXPECT_EQ(1.0f, e.out[5]) << f;
            EXPECT_EQ(1.0f, e.out[60]) << f;
            EXPECT_EQ(2.0f, e.out[120]) << f;
            EXPECT_EQ(3.0f, e.out[180]) << f;
            for (float g : e.out) EXPECT_TRUE(g == 1.0f || g == 2.0f || g == 3.0f) << f << " " << g;
        }
        // With more gears than peaks the missing peaks sit at the bottom:
        // the top stretch is the highest gear, and nothing passes it.
        const Evaluation six = Evaluate(units, "gear(a,b,1,6)", ThreeGears(), 210);
        EXPECT_EQ(6.0f, six.out[180]);
        for (float g : six.out) EXPECT_TRUE(g >= 1.0f && g <= 6.0f && g == std::floor(g)) << g;
    });
}

TEST(Vehicle, SlipIsRatioOverTheRunMeanAndZeroWhenStanding) {
    WithManager([](IUserUnitOfMeasureManager& units) {
        // 1 Hz: no smoothing.
        const std::vector<float> rpm = {3000, 3000, 3000, 3000, 3000};
        const std::vector<float> speed = {0.1f, 0.05f, 0, 10, 20};
        const Evaluation e = Evaluate(units, "slip(a,b)", {rpm, speed}, 5, 1000, 1);
        ASSERT_EQ(1, e.result);
        // Mean of the first pass: (0 + 0 + 0 + 300 + 150) / 5 = 90.
        const std::vector<float> want = {0, 0, 0, (3000.0f / 10.0f) / 90.0f, (3000.0f / 20.0f) / 90.0f};
        for (size_t k = 0; k < want.size(); ++k) EXPECT_FLOAT_EQ(want[k], e.out[k]) << k;
        EXPECT_EQ(0.0f, e.out[0]);
    });
}

TEST(Vehicle, MotorcycleFunctions) {
    WithManager([](IUserUnitOfMeasureManager& units) {
        ASSERT_FLOAT_EQ(3.6f, units.GetSpdDivToMs());
        struct Case {
            std::string formula;
            float want;
            float tolerance;
        };
        const std::vector<Case> cases = {
            {"bike_acclat(36,57.3)", 1.0193f, 0.0005f},
            {"bike_acclat(36,-57.3)", -1.0193f, 0.0005f},
            {"bike_angle(100,56)", 70.0f, 0.0f},
            {"bike_angle(100,-56)", -70.0f, 0.0f},
            // atan(10 x 0.349 / 9.806) = 19.6 degrees, through the polynomial: 5.86.
            {"bike_angle(36,20)", 5.863f, 0.001f},
            {"bike_cornrad(36,57.3)", 10.0044f, 0.001f},
        };
        for (const Case& c : cases) {
            const Evaluation e = Evaluate(units, c.formula, {}, 1);
            ASSERT_EQ(1, e.result) << c.formula;
            EXPECT_NEAR(c.want, e.out[0], c.tolerance) << c.formula;
        }
        const Evaluation standing = Evaluate(units, "bike_angle(0,30)", {}, 1);
        EXPECT_EQ(0.0f, standing.out[0]);
        EXPECT_TRUE(std::signbit(standing.out[0]));
        const Evaluation straight = Evaluate(units, "bike_cornrad(36,0)", {}, 1);
        EXPECT_TRUE(std::isinf(straight.out[0]));
    });
}

}  // namespace
