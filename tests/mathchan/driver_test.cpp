// The engine over fake runs: inputs, slots, laps, output extent, names and
// fields.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "MvqGestMathChan.h"
#include "fake_run.h"
#include "Filtri.h"
#include "math_test_support.h"

namespace {

using math_test::Disassemble;
using math_test::WithManager;

// Five samples shared by several tests, small enough to work out results by hand.
const std::vector<float> kSeries = {1, 2, 3, 4, 5};

TEST(Driver, OneSlotAndOneResamplingPerDistinctInput) {
    WithManager([](IUserUnitOfMeasureManager& units) {
        CFakeRun run;
        run.Add("Speed #1", kSeries);
        run.Add("Engine", {10, 20, 30, 40, 50});
        // The name is written with and without its blank, and both must find the same channel.
        // Engine cancels out, so the result is the square of the speed: 10 + 3 * 3 - 10 gives 9 at
        // the third sample.
        const int out = run.AddFormula("out", "Engine+Speed#1*Speed #1-Engine", 5);
        run.AddOneLap();
        CMvqGestMathChan engine(units, "/app");
        ASSERT_EQ(1, engine.ParseAndExecuteFormula(&run, out));
        // Lists channel indices in the order they were resampled: Engine, added second, comes
        // first because the formula names it first. Each appears once although it is used twice.
        EXPECT_EQ((std::vector<int>{1, 0}), run.ricampionati);
        EXPECT_EQ((std::vector<float>{1, 4, 9, 16, 25}), run.Valori(out));
        // The code now loads slots, numbered in order of first use.
        EXPECT_EQ("s0 s1 s1 * + s0 -",
                  Disassemble(engine.GetParser().GetCodice(), engine.GetParser().GetLenCodice()));
        // Tokens and variables are gone, so the next formula starts afresh.
        EXPECT_EQ(0u, engine.GetTokenizer().GetTokenCount());
        EXPECT_EQ(0u, engine.GetTokenizer().GetVarCount());
    });
}

TEST(Driver, InputsAreResampledToTheTargetPeriod) {
    WithManager([](IUserUnitOfMeasureManager& units) {
        CFakeRun run;
        run.Add("a", {0, 10, 20, 30, 40}, 100);
        const int out = run.AddFormula("out", "a", 12, 50, 20);
        run.AddOneLap();
        CMvqGestMathChan engine(units, "/app");
        ASSERT_EQ(1, engine.ParseAndExecuteFormula(&run, out));
        // The target period of 50 is half the input's 100, so every second value is a midpoint,
        // such as 5 between 0 and 10. The sample at 450 lies after the last input at 400 and
        // repeats 40; those at 500 and 550 are past the input's five periods and give 0.
        EXPECT_EQ((std::vector<float>{0, 5, 10, 15, 20, 25, 30, 35, 40, 40, 0, 0}), run.Valori(out));
    });
}

TEST(Driver, LapChangesAtTheSampleWhoseSuccessorPassesTheLapEnd) {
    WithManager([](IUserUnitOfMeasureManager& units) {
        CFakeRun run;
        run.Add("a", std::vector<float>(20, 1));
        const int out = run.AddFormula("out", "time()", 20);
        run.AddLap(0, 1000);
        run.AddLap(1000, 500);
        CMvqGestMathChan engine(units, "/app");
        ASSERT_EQ(1, engine.ParseAndExecuteFormula(&run, out));
        const std::vector<float>& v = run.Valori(out);
        // Sample 9 is at 900 ms, still in the first lap. Sample 10 is at 1000 ms, where the second
        // lap starts, so its time is back at 0.
        EXPECT_FLOAT_EQ(0.9f, v[9]);
        EXPECT_EQ(0.0f, v[10]);
        // After the last lap's end the samples stay in the last lap.
        EXPECT_FLOAT_EQ(0.5f, v[15]);
        // Sample 19 is at 1900 ms, beyond the second lap's end at 1500, and still counts from that
        // lap's start at 1000.
        EXPECT_FLOAT_EQ(0.9f, v[19]);
    });
}

TEST(Driver, NoLapsOrAFormulaErrorLeaveTheTargetUntouched) {
    WithManager([](IUserUnitOfMeasureManager& units) {
        // A new target is filled with -7, which none of these formulas would give, so any write to
        // it shows.
        const std::vector<float> untouched(5, -7.0f);
        {
            CFakeRun run;
            run.Add("a", kSeries);
            const int out = run.AddFormula("out", "a*2", 5);
            CMvqGestMathChan engine(units, "/app");
            // Without laps the formula is still valid, so the call reports success although
            // nothing is calculated.
            EXPECT_EQ(1, engine.ParseAndExecuteFormula(&run, out));
            EXPECT_EQ(untouched, run.Valori(out));
            // A first lap starting past the target's samples: no sample
            // address, no evaluation.
            run.AddLap(5000, 1000);
            EXPECT_EQ(1, engine.ParseAndExecuteFormula(&run, out));
            EXPECT_EQ(untouched, run.Valori(out));
        }
        // These cover bad syntax, empty and blank text, a function without arguments, an unknown
        // name and a tab, which is not skipped like a blank.
        for (const char* f : {"a+*2", "(a,a)", "", "   ", "sqrt", "nothing", "a\t"}) {
            CFakeRun run;
            run.Add("a", kSeries);
            const int out = run.AddFormula("out", f, 5);
            run.AddOneLap();
            CMvqGestMathChan engine(units, "/app");
            EXPECT_EQ(0, engine.ParseAndExecuteFormula(&run, out)) << f;
            EXPECT_EQ(untouched, run.Valori(out)) << f;
            // Errors are found before any input is resampled, so a bad formula leaves no work
            // behind.
            EXPECT_TRUE(run.ricampionati.empty()) << f;
        }
        CFakeRun run;
        run.Add("a", kSeries);
        run.AddOneLap();
        CMvqGestMathChan engine(units, "/app");
        EXPECT_EQ(0, engine.ParseAndExecuteFormula(nullptr, 0));
        // The run has one channel, so index 1 is the first one past its end.
        EXPECT_EQ(0, engine.ParseAndExecuteFormula(&run, 1));
        EXPECT_EQ(0, engine.ParseAndExecuteFormula(&run, -1));
        EXPECT_EQ(0, engine.ExecuteFormula2(nullptr, 0));
        EXPECT_EQ(0, engine.ExecuteFormula2(&run, 5));
        EXPECT_EQ(kSeries, run.Valori(0));
    });
}

TEST(Driver, OutputStaysWithinTheSamplesTheRunHolds) {
    WithManager([](IUserUnitOfMeasureManager& units) {
        CFakeRun run;
        run.Add("a", kSeries);
        const int longer = run.AddFormula("long", "a*2", 3);
        run.M(longer).nCampioni = 1000000;  // the record claims more than the run holds
        const int shorter = run.AddFormula("short", "a*2", 5);
        run.M(shorter).nCampioni = 2;
        run.AddOneLap();
        CMvqGestMathChan engine(units, "/app");
        EXPECT_EQ(1, engine.ParseAndExecuteFormula(&run, longer));
        // The smaller of the record's count and the samples held decides: 3 here, against a
        // claimed 1000000, and 2 of 5 in the case below.
        EXPECT_EQ((std::vector<float>{2, 4, 6}), run.Valori(longer));
        EXPECT_EQ(1, engine.ParseAndExecuteFormula(&run, shorter));
        EXPECT_EQ((std::vector<float>{2, 4, -7, -7, -7}), run.Valori(shorter));
    });
}

TEST(Driver, TheLaterOfTwoEqualNamesWins) {
    WithManager([](IUserUnitOfMeasureManager& units) {
        CFakeRun run;
        run.Add("Speed", {1, 1});
        run.Add("Speed", {2, 2});
        const int out = run.AddFormula("out", "Speed", 2);
        run.AddOneLap();
        CMvqGestMathChan engine(units, "/app");
        ASSERT_EQ(1, engine.ParseAndExecuteFormula(&run, out));
        EXPECT_EQ((std::vector<float>{2, 2}), run.Valori(out));
        // Only the second channel is resampled; the earlier one of the same name is not read at
        // all.
        EXPECT_EQ((std::vector<int>{1}), run.ricampionati);
    });
}

TEST(Driver, FullFieldsWithoutTerminator) {
    WithManager([](IUserUnitOfMeasureManager& units) {
        CFakeRun run;
        // The name fills its field and leaves no room for a terminator, so the engine has to stop
        // at the field's size.
        const std::string name = "ABCDEFGHIJKLMNOPQRST";  // all 20 bytes
        const int a = run.Add(name, kSeries);
        // The name's field is followed by its formula field: "*3" there must
        // not become part of the name.
        std::memcpy(run.M(a).formula, "*3", 2);
        std::string formula = name + "*2";
        formula.resize(256, ' ');  // all 256 bytes; the count field follows
        const int out = run.AddFormula("out", formula, 5);
        // Puts a non-zero byte behind the full formula field, which a read past its end would take
        // for formula text.
        run.M(out).nCampioni = 5;
        run.AddOneLap();
        CMvqGestMathChan engine(units, "/app");
        ASSERT_EQ(1, engine.ParseAndExecuteFormula(&run, out));
        EXPECT_EQ((std::vector<float>{2, 4, 6, 8, 10}), run.Valori(out));
    });
}

TEST(Driver, SmoothingBeforeEveryPass) {
    WithManager([](IUserUnitOfMeasureManager& units) {
        struct Case {
            const char* formula;
            // Each slot is smoothed once before each pass. With two slots, bike_acclat takes one
            // pass and gives 2, slip takes two and gives 4, gear takes three and gives 6. A plain
            // sum is not smoothed.
            int calls;  // slots x passes
        };
        for (const Case& c : {Case{"a+b", 0}, Case{"bike_acclat(a,b)", 2}, Case{"slip(a,b)+a", 4},
                              Case{"gear(a,b,1,6)", 6}}) {
            CFakeRun run;
            run.Add("a", std::vector<float>(30, 3000));
            run.Add("b", std::vector<float>(30, 50));
            const int out = run.AddFormula("out", c.formula, 30);
            run.AddOneLap();
            CMvqGestMathChan engine(units, "/app");
            ASSERT_EQ(1, engine.ParseAndExecuteFormula(&run, out)) << c.formula;
            EXPECT_EQ(c.calls, run.mediaMobile) << c.formula;
        }
        // Smoothing accumulates over the passes and every pass reads its
        // inputs from their start: a step input, smoothed twice by the
        // second pass of slip, ends up at its twice-smoothed value.
        CFakeRun run;
        std::vector<float> step(30, 1000);
        // The step sits in the middle, away from both ends, so smoothing changes the samples
        // around it. The constant b stays at 10.
        for (int k = 15; k < 30; ++k) step[k] = 2000;
        run.Add("a", step, 100, 2);  // half 1
        run.Add("b", std::vector<float>(30, 10), 100, 2);
        const int out = run.AddFormula("out", "slip(a,b)+a", 30, 100, 2);
        run.AddOneLap();
        CMvqGestMathChan engine(units, "/app");
        ASSERT_EQ(1, engine.ParseAndExecuteFormula(&run, out));
        std::vector<float> once = step;
        // The expected values come from the same filter the engine uses, so they carry the same
        // rounding and can be compared exactly.
        CFiltri().MediaMobile(once.data(), 30, 1);
        std::vector<float> twice = once;
        CFiltri().MediaMobile(twice.data(), 30, 1);
        float mean = 0.0f;
        for (int k = 0; k < 30; ++k) {
            const float n = static_cast<float>(k);
            // Running mean of the quotient as the first pass sees it, from inputs smoothed once.
            // Sample k weighs the old mean by k and divides by k + 1, in float and in this order,
            // because the comparison below allows no difference.
            mean = (once[k] / 10.0f + n * mean) / (n + 1.0f);
        }
        const std::vector<float>& v = run.Valori(out);
        // The second pass divides its own twice-smoothed quotient by the mean of the first pass,
        // then adds the twice-smoothed a.
        for (int k = 0; k < 30; ++k) EXPECT_EQ((twice[k] / 10.0f) / mean + twice[k], v[k]) << k;
        // Shows that the second smoothing really changes the data near the step. Otherwise the
        // loop above could not tell one smoothing from two.
        EXPECT_NE(twice[13], once[13]);
    });
}

TEST(Driver, DefaultSetConstantsInFormulas) {
    WithManager([](IUserUnitOfMeasureManager& units) {
        CFakeRun run;
        run.Add("Speed #1", {36, 72});
        const int out = run.AddFormula("out", "Speed #1 * KMH2MS", 2);
        run.AddOneLap();
        CMvqGestMathChan engine(units, "/app");
        EXPECT_EQ(0u, engine.GetTotChan());
        // The constant comes from the default set, which has not been generated yet, so the name
        // is unknown and the formula fails.
        EXPECT_EQ(0, engine.ParseAndExecuteFormula(&run, out));  // KMH2MS unknown
        // Fills the definitions and the constants of this same engine, so the formula that failed
        // before works without a new engine.
        engine.GetStore().GeneraMathAdvancedINI();
        EXPECT_EQ(12u, engine.GetTotChan());
        EXPECT_STREQ("QEL_Gear", engine.GetMathChan(5)->szNome);
        // Twelve definitions have the indices 0 to 11, so 12 is the first without one and gives
        // null.
        EXPECT_EQ(nullptr, engine.GetMathChan(12));
        ASSERT_EQ(1, engine.ParseAndExecuteFormula(&run, out));
        EXPECT_EQ((std::vector<float>{36 * 0.2777778f, 72 * 0.2777778f}), run.Valori(out));
        EXPECT_EQ("/app\\MATHCHANNELS\\QEL_TSMATH_DEF.ZQF", engine.GetDefaultSetFileName());
    });
}

}  // namespace
