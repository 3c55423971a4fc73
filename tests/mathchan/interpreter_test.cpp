// Byte-code interpreter: values of formulas over short series, and the
// functions that depend on earlier samples, through the engine over fake runs.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Interpreter.h"
#include "fake_run.h"
#include "math_test_support.h"

namespace {

using math_test::WithManager;

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Marks a negative zero with "(-)", since SameFloat tells the two zeros apart and a failure
// message must show why.
std::string Show(const std::vector<float>& v) {
    std::string s;
    for (float x : v) s += math_test::Num(x) + (std::signbit(x) && x == 0 ? "(-)" : "") + " ";
    return s;
}

// Compares bit-close series: no tolerance, NaN matches NaN. The size check comes first, so the
// loop never reads past the shorter series.
void ExpectSame(const std::vector<float>& want, const std::vector<float>& got, const std::string& what) {
    bool same = want.size() == got.size();
    for (size_t i = 0; same && i < want.size(); ++i) same = SameFloat(want[i], got[i]);
    EXPECT_TRUE(same) << what << "\n want " << Show(want) << "\n got  " << Show(got);
}

TEST(Interpreter, FormulasOverSeries) {
    struct Case {
        std::string formula;
        std::vector<float> a, b;
        std::vector<float> out;
    };
    // The formula's atan2 takes x first and y second, the reverse of std::atan2: atan2(0,1) in a
    // formula is a quarter turn.
    const float halfPi = std::atan2(1.0f, 0.0f);
    // Several results follow from how comparisons treat NaN. With min and max an undecided
    // comparison yields the second operand, so min(1,NaN) is NaN but min(NaN,2) is 2. IF takes NaN
    // as true and -0 as false. The weights in the comparison formulas make each sum readable: for
    // 1 and 2 only LT and LE hold, giving 4 + 8 = 12. Division by either zero gives 0.
    const std::vector<Case> cases = {
        {"a/b", {1, 0, -3, 4}, {0, 0, 2, -0.0f}, {0, 0, -1.5f, 0}},
        {"IF(a,1,2)", {-0.0f, 0, 3, kNaN}, {}, {2, 2, 1, 1}},
        {"bit_and(-1,255)", {}, {}, {255}},
        {"bit_or(1.9,2.2)", {}, {}, {3}},
        {"bit_xor(a,1)", {3, -2, 1e30f, kInf, kNaN, -1e19f}, {}, {2, 4294967295.0f, 1, 1, 1, 1}},
        {"min(a,b)", {1, kNaN, 3}, {kNaN, 2, 2}, {kNaN, 2, 2}},
        {"max(a,b)", {1, kNaN, 3}, {kNaN, 2, 2}, {kNaN, 2, 3}},
        {"atan2(0,1)", {}, {}, {halfPi}},
        {"atan2(a,b)", {1, -1}, {0, 0}, {0, std::atan2(0.0f, -1.0f)}},
        {"a+", {5, 6}, {}, {0, 0}},
        {"-a", {0, 2}, {}, {-0.0f, -2}},
        {"abs(a)", {-0.0f, -3}, {}, {0, 3}},
        {"sqrt(a)", {-1, 4}, {}, {kNaN, 2}},
        {"log(a)+ln(1)", {0, 100}, {}, {-kInf, 2}},
        {"asin(a)", {2, 0}, {}, {kNaN, 0}},
        {"2^0.5*a", {2}, {}, {std::pow(2.0f, 0.5f) * 2}},
        {"med(a,b)", {1, 3}, {2, kNaN}, {1.5f, kNaN}},
        {"high_pass(a,1)+low_pass(a,1)*10", {0.5f, 1, 2}, {}, {5, 0, 2}},
        {"band_pass(a,0,2)", {0, 1, 2, kNaN}, {}, {0, 1, 0, 0}},
        {"GT(a,b)+GE(a,b)*2+LT(a,b)*4+LE(a,b)*8", {1, 2, 3, kNaN}, {2, 2, 2, 1}, {12, 10, 3, 0}},
        {"EQ(a,b)+NE(a,b)*2", {1, 2, kNaN}, {1, 3, kNaN}, {1, 2, 2}},
    };
    WithManager([&](IUserUnitOfMeasureManager& units) {
        for (const Case& c : cases) {
            std::vector<std::vector<float>> inputs;
            // An empty series is left out. Evaluate names inputs by position, so a case that uses
            // b must also fill a.
            if (!c.a.empty()) inputs.push_back(c.a);
            if (!c.b.empty()) inputs.push_back(c.b);
            const Evaluation e = Evaluate(units, c.formula, inputs, static_cast<u32>(c.out.size()));
            EXPECT_EQ(1, e.result) << c.formula;
            ExpectSame(c.out, e.out, c.formula);
        }
    });
}

// Two laps of 1000 ms at 100 ms: sample 10 starts the second lap.
std::vector<float> TwoLaps(IUserUnitOfMeasureManager& units, const std::string& formula, float a = 5.0f,
                           float b = 1.0f) {
    CFakeRun run;
    run.Add("a", std::vector<float>(20, a));
    run.Add("b", std::vector<float>(20, b));
    const int out = run.AddFormula("out", formula, 20);
    run.AddLap(0, 1000);
    run.AddLap(1000, 1000);
    CMvqGestMathChan engine(units, "/app");
    EXPECT_EQ(1, engine.ParseAndExecuteFormula(&run, out)) << formula;
    return run.Valori(out);
}

TEST(Interpreter, StatefulFunctionsAcrossLapsAndPasses) {
    WithManager([](IUserUnitOfMeasureManager& units) {
        const float dt = 0.1f;
        std::vector<float> integ(20), lapInteg(20), time(20), deriv(20, 0.0f), derivs(20, 0.0f);
        float s = 0, l = 0, t = 0;
        // Each value is stored before its sample is added, so output k covers samples 0 to k-1 and
        // starts at 0. The additions repeat step by step in float because the comparison is exact
        // and must include the same rounding.
        for (int k = 0; k < 20; ++k) {
            // The lap sum and the lap time restart at sample 10, while the plain integral runs on.
            if (k == 10) l = t = 0;
            integ[k] = s;
            lapInteg[k] = l;
            time[k] = t;
            s = s + 1 * dt;
            l = l + 1 * dt;
            t = t + dt;
        }
        // The first sample is measured against a previous value of 0, giving 5 / 0.1 = 50. The
        // input is constant, so all later samples are 0, including the first of the second lap.
        deriv[0] = 5.0f / dt;
        // With separate memories the two calls give 50 + 10 = 60 and then 0; a shared one would
        // compare b with the last value of a.
        derivs[0] = 5.0f / dt + 1.0f / dt;
        ExpectSame(deriv, TwoLaps(units, "deriv(a)"), "deriv");
        ExpectSame(derivs, TwoLaps(units, "deriv(a)+deriv(b)"), "two derivative instances");
        ExpectSame(integ, TwoLaps(units, "integ(b)"), "integ");
        ExpectSame(lapInteg, TwoLaps(units, "lap_integ(b)"), "lap_integ");
        ExpectSame(time, TwoLaps(units, "time()"), "time");
        // A second pass starts every function again: the last pass's values.
        ExpectSame(time, TwoLaps(units, "time()+0*slip(a,b)"), "time over two passes");
        // The slip term adds 0 but forces a second pass. Without a reset the integral would enter
        // that pass at about 2 instead of 0.
        ExpectSame(integ, TwoLaps(units, "integ(b)+0*slip(a,b)"), "integ over two passes");
        ExpectSame(lapInteg, TwoLaps(units, "0*gear(a,b,1,2)+lap_integ(b)"), "lap_integ over three passes");
    });
}

// Long series go a block of samples at a time: every sample of every block,
// the last one short, has the value of its own sample.
TEST(Interpreter, LongSeriesSampleBySample) {
    struct Case {
        std::string formula;
        float (*value)(float a, float b);
    };
    // Each function computes one sample on its own, with the engine's rules written out: division
    // by 0 gives 0, and the square root is taken in double and then rounded to float.
    const std::vector<Case> cases = {
        {"a*b/100", [](float a, float b) { return a * b / 100.0f; }},
        {"a/b-2", [](float a, float b) { return (b == 0.0f ? 0.0f : a / b) - 2.0f; }},
        {"IF(GT(a,b),sqrt(a),b-a)",
         [](float a, float b) {
             return a > b ? static_cast<float>(std::sqrt(static_cast<double>(a))) : b - a;
         }},
        {"band_pass(a,b,10)+abs(b)",
         [](float a, float b) { return (a > b && 10.0f > a ? a : 0.0f) + std::fabs(b); }},
    };
    const u32 n = 1000;
    std::vector<float> a(n), b(n);
    for (u32 k = 0; k < n; ++k) {
        // The series runs from -50 to about 319.6 and b cycles through -3 to 3, so the cases meet
        // zero divisors and both branches of IF. At k = 133, a is about -0.79 and b is -3, which
        // makes the expected square root NaN.
        a[k] = static_cast<float>(k) * 0.37f - 50.0f;
        b[k] = static_cast<float>(k % 7) - 3.0f;
    }
    WithManager([&](IUserUnitOfMeasureManager& units) {
        for (const Case& c : cases) {
            std::vector<float> want(n);
            for (u32 k = 0; k < n; ++k) want[k] = c.value(a[k], b[k]);
            const Evaluation e = Evaluate(units, c.formula, {a, b}, n);
            EXPECT_EQ(1, e.result) << c.formula;
            ExpectSame(want, e.out, c.formula);
        }
        // A function with a state across samples among them: the running sum
        // goes on from block to block.
        std::vector<float> want(n);
        float sum = 0.0f;
        // The sum is used before b is added, as the integral does, and it is not restarted
        // anywhere in the 1000 samples; a block that began again from 0 would show at its first
        // sample.
        for (u32 k = 0; k < n; ++k) {
            want[k] = a[k] * 2.0f + sum;
            sum = sum + b[k] * 0.1f;
        }
        const Evaluation e = Evaluate(units, "a*2+integ(b)", {a, b}, n);
        EXPECT_EQ(1, e.result);
        ExpectSame(want, e.out, "a*2+integ(b)");
    });
}

}  // namespace
