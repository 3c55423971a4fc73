// Values of legacy measures back to raw samples: code, category and parameter
// rewrites, truncation, and the round trip through the forward conversion.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "_tables_sensori.h"
#include "sensors_test_support.h"

namespace {

using sensors_test::InService;
using sensors_test::Semplice;

// Checks InversaConvertiMisura, which turns values back into raw samples and may rewrite the code
// and parameters so that the samples can be read again. Mirrored formulas keep both; many other
// codes become code 70, whose value is the raw count times p[0], with the chosen scale in p[0].
// CheckCases compares the outputs for single values under one unit system. Later tests cover
// arrays, the sensor search, and a round trip that feeds the rewritten code and parameters to the
// forward conversion.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

struct Case {
    const char* what;
    short code;
    float params[5];
    float value;
    short codeOut, category;
    // Compared for exact equality, so a scale must be written as the same float literal the
    // conversion stores, and NaN cannot be used here because it never equals itself.
    float paramsOut[5];
    short raw;
};

// Parameters a case expects untouched.
#define P_IN \
    { 9, 8, 7, 6, 5 }

void CheckCases(bool imperial, const std::vector<Case>& cases) {
    InService(imperial, [&](CSensori& s, CDBSensori&) {
        for (const Case& c : cases) {
            // No case expects category -5 or raw 12345, so an output the call leaves unwritten
            // makes the case fail.
            short code = c.code, category = -5, raw = 12345;
            float params[5];
            // The call rewrites the parameters in place, so it gets a copy and the case keeps its
            // input.
            for (int i = 0; i < 5; ++i) params[i] = c.params[i];
            s.InversaConvertiMisura(&code, &category, &c.value, &raw, params, 1);
            EXPECT_EQ(c.codeOut, code) << c.what;
            EXPECT_EQ(c.category, category) << c.what;
            EXPECT_EQ(c.raw, raw) << c.what;
            for (int i = 0; i < 5; ++i) EXPECT_EQ(c.paramsOut[i], params[i]) << c.what << " p" << i;
        }
    });
}

// A result is cut toward zero to a 32-bit integer, and its low 16 bits are kept: 70000 becomes
// 70000 - 65536 = 4464. 2^31, NaN and infinity have no such integer and give 0. The same 0 comes
// out where a parameter used as divisor is zero.
TEST(SensorInverse, CodesCategoriesAndParameters) {
    // Mirrored rows solve the forward formula for the raw count: code 9 gives 10 + 3 * 4 / 2 = 16,
    // and code 11 gives 100 - 437 = -337. Reset rows divide by the scale, 12.5 / 0.1 = 125. Codes
    // 19 and 20 get the scale but keep their own number.
    const std::vector<Case> cases = {
        // Mirrored formulas keep code and parameters.
        {"rpm", 0, P_IN, 1234.9f, 0, 4, P_IN, 1234},
        {"rpm negative", 0, P_IN, -1234.9f, 0, 4, P_IN, -1234},
        {"speed", 1, P_IN, 12.34f, 1, 3, P_IN, 123},
        {"centre pot", 8, {1000, 0, -50, 2000, 50}, 25, 8, 1, {1000, 0, -50, 2000, 50}, 1500},
        {"centre pot other side", 8, {1000, 0, -50, 2000, 50}, -25, 8, 1, {1000, 0, -50, 2000, 50}, 500},
        {"centre pot p4 0", 8, {1000, 0, -50, 2000, 0}, 25, 8, 1, {1000, 0, -50, 2000, 0}, 0},
        {"centre pot p2 0", 8, {1000, 0, 0, 2000, 50}, -25, 8, 1, {1000, 0, 0, 2000, 50}, 0},
        {"pressure", 9, {10, 2, 4, 0, 0}, 3, 9, 1, {10, 2, 4, 0, 0}, 16},
        {"acc T", 10, {100, 0, 0, 0, 0}, 1, 10, 1, {100, 0, 0, 0, 0}, 537},
        {"acc T 78", 78, {100, 0, 0, 0, 0}, -1, 78, 1, {100, 0, 0, 0, 0}, -337},
        {"acc T 198", 198, {0, 0, 0, 0, 0}, 2, 198, 1, {0, 0, 0, 0, 0}, 874},
        {"acc V", 11, {100, 0, 0, 0, 0}, 1, 11, 1, {100, 0, 0, 0, 0}, -337},
        {"acc V 79", 79, {0, 0, 0, 0, 0}, -1, 79, 1, {0, 0, 0, 0, 0}, 437},
        {"0-5 V", 17, P_IN, 2.5f, 17, 1, P_IN, 2048},
        {"0-50 mV", 18, P_IN, 25, 18, 1, P_IN, 2048},
        {"0-500 mV", 46, P_IN, 250, 46, 1, P_IN, 2048},
        {"pitot", 38, {0, 1, 1, 1, 0}, 5040, 38, 3, {0, 1, 1, 1, 0}, 10000},
        {"pitot p2 0", 38, {0, 1, 0, 1, 0}, 5040, 38, 3, {0, 1, 0, 1, 0}, 0},
        {"pitot p3 0", 38, {0, 1, 1, 0, 0}, 5040, 38, 3, {0, 1, 1, 0, 0}, 0},
        {"gyro", 42, {24, 0, 0, 0, 0}, 1, 42, 1, {24, 0, 0, 0, 0}, 47},
        {"junction", 45, P_IN, 0, 45, 1, P_IN, 2237},
        {"battery", 68, P_IN, 22.5f, 68, 1, P_IN, 4096},
        {"as they are", 998, P_IN, 40000, 998, 1, P_IN, static_cast<short>(40000)},
        {"imported", 999, {-10, 10, 0, 0, 0}, 10, 999, 1, {-10, 10, 0, 0, 0}, static_cast<short>(0xFFFF)},
        {"imported flat", 999, {3, 3, 0, 0, 0}, 10, 999, 1, {3, 3, 0, 0, 0}, 0},
        // Reset to a plain scaled sensor.
        {"FeKo", 5, P_IN, 12.5f, 70, 1, {0.1f, 0, 0, 0, 0}, 125},
        {"14", 14, P_IN, 12.5f, 70, 1, {0.1f, 0, 0, 0, 0}, 125},
        {"57", 57, P_IN, -12.5f, 70, 1, {0.1f, 0, 0, 0, 0}, -125},
        {"pot", 7, P_IN, 1.5f, 70, 1, {0.01f, 0, 0, 0, 0}, 150},
        {"pot mm", 30, P_IN, 2.5f, 70, 1, {0.01f, 0, 0, 0, 0}, 250},
        {"oil temp", 55, P_IN, 2.5f, 70, 1, {0.01f, 0, 0, 0, 0}, 250},
        {"VDO T150", 60, P_IN, 2.5f, 70, 1, {0.01f, 0, 0, 0, 0}, 250},
        // 0.5 / 0.001 in f32 is just below 500.
        {"lambda", 12, P_IN, 0.5f, 70, 1, {0.001f, 0, 0, 0, 0}, 499},
        {"VDO P5", 52, P_IN, 0.5f, 70, 1, {0.001f, 0, 0, 0, 0}, 499},
        {"NGK", 58, P_IN, 1.25f, 70, 1, {0.001f, 0, 0, 0, 0}, 1250},
        // Every other code: scale 0.01, reset to code 70 but for those already
        // converted that way; the category as found.
        {"54 as 82", 54, P_IN, 2.5f, 70, 1, {0.01f, 0, 0, 0, 0}, 250},
        {"56 as 84", 56, P_IN, 2.5f, 70, 1, {0.01f, 0, 0, 0, 0}, 250},
        {"82", 82, P_IN, 2.5f, 70, 1, {0.01f, 0, 0, 0, 0}, 250},
        {"quartic", 1000, P_IN, 2.5f, 70, 1, {0.01f, 0, 0, 0, 0}, 250},
        {"500", 500, P_IN, 2.5f, 70, 1, {0.01f, 0, 0, 0, 0}, 250},
        {"speed 93", 93, P_IN, 2.5f, 70, 3, {0.01f, 0, 0, 0, 0}, 250},
        {"speed 38 is mirrored", 38, {0, 1, 1, 1, 0}, 0, 38, 3, {0, 1, 1, 1, 0}, 0},
        {"engine speed", 77, P_IN, 2.5f, 70, 7, {0.01f, 0, 0, 0, 0}, 250},
        {"knock", 67, P_IN, 2.5f, 70, 5, {0.01f, 0, 0, 0, 0}, 250},
        {"0-5 V 72", 72, P_IN, 2.5f, 70, 6, {0.01f, 0, 0, 0, 0}, 250},
        {"unknown", 4321, P_IN, 2.5f, 70, 1, {0.01f, 0, 0, 0, 0}, 250},
        {"old 19", 19, P_IN, 2.5f, 19, 1, {0.01f, 0, 0, 0, 0}, 250},
        {"old 20", 20, P_IN, 2.5f, 20, 1, {0.01f, 0, 0, 0, 0}, 250},
        {"old 70", 70, P_IN, 2.5f, 70, 1, {0.01f, 0, 0, 0, 0}, 250},
        // Truncation toward zero, the low 16 bits, and results no integer holds.
        {"low 16 bits", 0, P_IN, 70000, 0, 4, P_IN, 4464},
        {"low 16 bits negative", 0, P_IN, -70000, 0, 4, P_IN, -4464},
        {"32-bit minimum", 0, P_IN, -2147483648.0f, 0, 4, P_IN, 0},
        {"largest below 2^31", 0, P_IN, 2147483520.0f, 0, 4, P_IN, static_cast<short>(0xFF80)},
        {"2^31", 0, P_IN, 2147483648.0f, 0, 4, P_IN, 0},
        {"too large", 0, P_IN, 3e9f, 0, 4, P_IN, 0},
        {"NaN", 1, P_IN, kNaN, 1, 3, P_IN, 0},
        {"infinite", 70, P_IN, kInf, 70, 1, {0.01f, 0, 0, 0, 0}, 0},
        {"pressure p1 0", 9, {10, 0, 4, 0, 0}, 3, 9, 1, {10, 0, 4, 0, 0}, 0},
    };
    CheckCases(false, cases);
}

TEST(SensorInverse, ManagerFactorsImperial) {
    // The values are in imperial units and are converted before the formula is inverted. One inch
    // is 25.4 mm, so code 8 gives 1000 + 25.4 * 1000 / 50 = 1508. 32 F is 0 C and gives the same
    // 2237 as 0 in the metric table.
    const std::vector<Case> cases = {
        {"pressure in psi", 9, {10, 2, 4, 0, 0}, 3, 9, 1, {10, 2, 4, 0, 0}, 97},
        {"pitot in mph", 38, {0, 1, 1, 1, 0}, 5040 * 1.609344f, 38, 3, {0, 1, 1, 1, 0}, 10000},
        {"junction in F", 45, P_IN, 32, 45, 1, P_IN, 2237},
        {"centre pot in inches", 8, {1000, 0, -50, 2000, 50}, 1, 8, 1, {1000, 0, -50, 2000, 50}, 1508},
    };
    CheckCases(true, cases);
}

TEST(SensorInverse, WholeArray) {
    InService(false, [](CSensori& s, CDBSensori&) {
        short code = 999, category = 0;
        float params[5] = {-10, 10, 0, 0, 0};
        // The span of 20 is spread over 65535 counts. The middle value gives 32767.5, cut to
        // 32767, and the top gives 65535, which a short holds as -1.
        const float values[3] = {-10, 0, 10};
        short raw[3] = {1, 1, 1};
        s.InversaConvertiMisura(&code, &category, values, raw, params, 3);
        EXPECT_EQ(0, raw[0]);
        EXPECT_EQ(32767, raw[1]);
        EXPECT_EQ(-1, raw[2]);
        // Equal limits leave no span to divide by. Code 999 keeps its code and parameters, so they
        // can be used again, and the raw array still holds the first results, so the zeros prove
        // that it is overwritten.
        params[1] = -10;
        s.InversaConvertiMisura(&code, &category, values, raw, params, 3);
        for (short r : raw) EXPECT_EQ(0, r);
        // The row of an absent code is the row of code 70; the code is not changed by the search.
        short absent = 9;
        EXPECT_EQ(70, s.CercaSensore(&absent)->codice);
        EXPECT_EQ(9, absent);
        // Unlike an absent code, 54 is replaced in the caller's own variable, so code that runs
        // after the search sees 82.
        short replaced = 54;
        EXPECT_EQ(82, s.CercaSensore(&replaced)->codice);
        EXPECT_EQ(82, replaced);
        // An assignment yields the variable itself, so its address can be taken. The row of code 5
        // has category 2, although the inverse reports category 1 once it has reset that code to
        // 70.
        EXPECT_EQ(2, s.CercaSensore(&(replaced = 5))->categoria);
    });
}

// Inverse, then forward with a plain unit text: within one raw step of the value.
TEST(SensorInverse, RoundTrip) {
    struct Trip {
        short code;
        float params[5];
        float step;  // value of one raw count after the inverse
        // For codes reset to 70, each value divided by the step must fit a short: with 0.01 the
        // limit is about 327.67, which 300.1 respects.
        std::vector<float> values;
    };
    // For codes that keep their formula the step follows from the parameters: code 8 spreads 50
    // over 1000 counts, so 0.05, and code 999 spreads 200 over 65535.
    const std::vector<Trip> trips = {
        {5, P_IN, 0.1f, {-40.07f, 0, 25.33f, 1200.4f}},
        {7, P_IN, 0.01f, {-3.217f, 0, 12.345f, 300.1f}},
        {12, P_IN, 0.001f, {0.6813f, 1.0f, 1.3337f}},
        {52, P_IN, 0.001f, {-1.2f, 5.5555f, 30}},
        {54, P_IN, 0.01f, {88.88f, -7.77f}},
        {93, P_IN, 0.01f, {123.45f, 0.01f}},
        {1000, P_IN, 0.01f, {2.34f, -2.34f}},
        {500, P_IN, 0.01f, {0.987f}},
        {19, P_IN, 0.01f, {45.678f, -45.678f}},
        {0, P_IN, 1, {0, 1234.5f, 32767}},
        {1, P_IN, 0.1f, {0, 12.34f, 250.07f}},
        {8, {1000, 0, -50, 2000, 50}, 0.05f, {-49.99f, -1.234f, 0, 7.77f, 49.5f}},
        {10, {2048, 0, 0, 0, 0}, 1 / 437.0f, {-3.21f, 0, 1.5f, 4.6f}},
        {42, {2048, 0, 0, 0, 0}, 0.0012207031f / 0.028082998f, {-80.5f, 0, 33.3f}},
        {68, P_IN, 22.5f / 4096, {0, 12.6f, 14.4f}},
        {999, {-100, 100, 0, 0, 0}, 200 / 65535.0f, {-100, -3.333f, 0, 55.5f, 100}},
    };
    InService(false, [&](CSensori& s, CDBSensori&) {
        for (const Trip& t : trips) {
            const unsigned n = static_cast<unsigned>(t.values.size());
            short code = t.code, category = 0;
            float params[5];
            for (int i = 0; i < 5; ++i) params[i] = t.params[i];
            std::vector<short> raw(n);
            s.InversaConvertiMisura(&code, &category, t.values.data(), raw.data(), params, n);
            // -999 is far from all the values tested, so a sample that is not converted back fails
            // the comparison.
            std::vector<float> back(n, -999.0f);
            // The code and parameters passed here are those the inverse left behind. Value 12.345
            // of code 7 is stored as 1234 under code 70 with scale 0.01 and reads back as 12.34;
            // the formula of code 7 would not undo that.
            s.ConversioneMisuraAnalisiNew(code, params, sensors_test::Semplice("x"), raw.data(), n,
                                          back.data());
            // Cutting toward zero loses less than one count, hence the limit of one step; the
            // factor 1.0001 leaves room for float rounding.
            for (unsigned i = 0; i < n; ++i)
                EXPECT_LE(std::fabs(back[i] - t.values[i]), t.step * 1.0001f)
                    << t.code << " -> " << code << ": " << t.values[i] << " back as " << back[i];
        }
    });
}

}  // namespace
