// The formulas of the legacy sensor codes, one table of cases, and the
// stateful gear formula and curve evaluators.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "_tables_sensori.h"
#include "sensors_test_support.h"

namespace {

using sensors_test::InService;
using sensors_test::Vicino;

// Runs the legacy formulas of CSensori::ConvertiMisura on raw samples with five parameters, a
// factor K and an offset O, and compares the results with expected values. The usual result is the
// formula's value times K plus O, whereas a refused sample gives a bare 0, so an O of 0.5 keeps
// the two apart. EveryFormula converts one sample per call; the hysteresis test passes a whole
// sequence, because a gear is carried from one sample to the next. The last test calls the curve
// evaluators directly on their tables.
const short kW8000 = static_cast<short>(0x8000);
const short kWCFFF = static_cast<short>(0xCFFF);
// As a signed number this is -12288, one above 0xCFFF. The two straddle the limit of the invalid
// range: gated formulas answer 0 for 0xCFFF and 0x8000, while codes 198 and 90 accept 0xD000.
const short kWD000 = static_cast<short>(0xD000);
// Tells unsigned formulas from signed ones: code 0 reads it as 65535 and code 77 as -1, which
// gives 131070.5 and -1.5 with K = 2 and O = 0.5.
const short kWFFFF = static_cast<short>(0xFFFF);
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kR = -666.0f;  // rescaling marker

// Volts per raw count, 5 / 4096, so 4096 counts make 5 V. The quartic formulas take the same
// voltage in millivolts: raw 1000 becomes 1220.7031.
const double k5V = 0.0012207031;

double Poly(double v, double c0, double c1, double c2, double c3, double c4) {
    return c0 + c1 * v + c2 * v * v + c3 * v * v * v + c4 * v * v * v * v;
}

// Ten gear values packed into the five parameters, two 16-bit words each.
void Marce(float (&p)[5], std::initializer_list<int> gears) {
    // The bytes are put together first and then copied over the floats unchanged, since assigning
    // the gears as floats would store other bit patterns. Each word has its low byte first: 300 is
    // stored as 0x2C, 0x01.
    unsigned char b[20];
    int j = 0;
    for (int g : gears) {
        // Ten words fill the 20 bytes exactly; an eleventh would be written past the end of b.
        if (j == 10) break;
        b[2 * j] = static_cast<unsigned char>(g & 0xFF);
        b[2 * j + 1] = static_cast<unsigned char>(g >> 8);
        ++j;
    }
    // 9000 marks an unused slot. With three gears given, the other seven slots get it; left unset,
    // their random contents could be taken for gears.
    for (; j < 10; ++j) {
        b[2 * j] = 9000 & 0xFF;
        b[2 * j + 1] = 9000 >> 8;
    }
    // The size is that of b, which matches the five floats of p as long as a float has 4 bytes.
    std::memcpy(p, b, sizeof(b));
}

struct Case {
    const char* what;
    short code;
    // Their meaning changes with the code. For code 0, p[2] = -666 turns rescaling on, and p[0]
    // and p[3] are cut to whole numbers and used as indexes into kFattoriImpulsi. With p[0] = 6.9
    // and p[3] = 5, raw 10 becomes 10 * 5 / 0.5 = 100. An index outside 0 to 6, or NaN, leaves the
    // value unscaled.
    float p[5];
    short raw;
    float K, O;
    double out;
};

TEST(SensorFormulas, EveryFormula) {
    const float K = 2.0f, O = 0.5f;
    // Raw 5000 lies past the last node, 4001 with output 1200, so the last segment is extended at
    // 100 per 292 counts: 1200 + 342.12 + 0.049. The curve evaluators add the 0.049 themselves.
    const double FeKo5000 = 1200 + (5000.0 - 4001) * 100 / 292 + 0.049;
    // The flat rows with raw 0x8000 fix an order of tests: code 7 with p[0] = p[2] gives 0.5 and
    // not 0, so the empty span is handled before the invalid range. Zero divisors differ by code:
    // with p[4] = 0, code 77 gives 0 before the offset, while code 1 keeps its unscaled 20.5. Code
    // 8 has one line on each side of the centre p[0]: with centre 1000 and 2000 standing for 50,
    // raw 1500 is 25, hence 50.5.
    const std::vector<Case> cases = {
        // rpm: unsigned, gated, pulse-factor rescaling
        {"rpm", 0, {0, 0, 0, 0, 0}, 100, K, O, 200.5},
        {"rpm unsigned", 0, {0, 0, 0, 0, 0}, kWFFFF, K, O, 65535 * 2 + 0.5},
        {"rpm invalid", 0, {0, 0, 0, 0, 0}, kW8000, K, O, 0},
        {"rpm 1/6", 0, {0, 0, kR, 4, 0}, 600, 1, 0, 100},
        {"rpm p3 7", 0, {0, 0, kR, 7, 0}, 600, 1, 0, 600},
        {"rpm p0 6.9", 0, {6.9f, 0, kR, 5, 0}, 10, 1, 0, 100},
        {"rpm p0 -0.5", 0, {-0.5f, 0, kR, 1, 0}, 10, 1, 0, 5},
        {"rpm p0 -1", 0, {-1, 0, kR, 1, 0}, 10, 1, 0, 10},
        {"rpm p0 7", 0, {7, 0, kR, 1, 0}, 10, 1, 0, 10},
        {"rpm p0 huge", 0, {3e9f, 0, kR, 1, 0}, 10, 1, 0, 10},
        {"rpm p0 NaN", 0, {kNaN, 0, kR, 1, 0}, 10, 1, 0, 10},
        {"rpm p3 NaN", 0, {0, 0, kR, kNaN, 0}, 10, 1, 0, 10},
        {"rpm p3 -1e30", 0, {0, 0, kR, -1e30f, 0}, 10, 1, 0, 10},
        {"rpm no marker", 0, {0, 0, 1, 4, 0}, 600, 1, 0, 600},
        // engine speed
        {"regime", 77, {0, 3, kR, 0, 2}, 100, K, O, 300.5},
        {"regime p4 0", 77, {0, 3, kR, 0, 0}, 100, K, O, 0.5},
        {"regime signed", 77, {0, 0, 0, 0, 0}, kWFFFF, K, O, -1.5},
        {"regime invalid", 77, {0, 0, 0, 0, 0}, kWCFFF, K, O, 0},
        // wheel speed: unsigned, tenths, rescaling
        {"velkm", 1, {0, 0, 0, 0, 0}, kWFFFF, K, O, 13107.5},
        {"velkm 93", 93, {0, 0, 0, 0, 0}, 100, K, O, 20.5},
        {"velkm invalid", 1, {0, 0, 0, 0, 0}, kWCFFF, K, O, 0},
        {"velkm rescaled", 1, {2, 3, kR, 4, 5}, 100, K, O, 10 * 1.2 * 2 + 0.5},
        {"velkm p0 0", 1, {0, 3, kR, 4, 5}, 100, K, O, 20.5},
        {"velkm p0 0 p1 0", 1, {0, 0, kR, 4, 5}, 100, K, O, 20.5},
        {"velkm p4 0", 1, {2, 3, kR, 4, 0}, 100, K, O, 20.5},
        // plain and scaled
        {"detonation unsigned", 67, {0, 0, 0, 0, 0}, kWFFFF, K, O, 131070.5},
        {"detonation invalid", 67, {0, 0, 0, 0, 0}, kW8000, K, O, 0},
        {"temptq signed", 91, {0, 0, 0, 0, 0}, kWFFFF, K, O, -1.5},
        {"temptq10", 92, {0, 0, 0, 0, 0}, 100, K, O, 20.5},
        {"temptq10 95", 95, {0, 0, 0, 0, 0}, -100, K, O, -19.5},
        {"temptq10 96", 96, {0, 0, 0, 0, 0}, kW8000, K, O, 0},
        {"acc T", 10, {100, 0, 0, 0, 0}, 537, K, O, 2.5},
        {"acc T 78", 78, {100, 0, 0, 0, 0}, 100, K, O, 0.5},
        {"acc T 198", 198, {0, 0, 0, 0, 0}, kWD000, K, O, -12288 * 2 / 437.0 + 0.5},
        {"acc V", 11, {100, 0, 0, 0, 0}, 537, K, O, -1.5},
        {"acc V 79", 79, {100, 0, 0, 0, 0}, kW8000, K, O, 0},
        {"gyro", 42, {24, 0, 0, 0, 0}, 1024, K, O, 1000 * 2 * k5V / 0.028082998 + 0.5},
        {"battery", 68, {0, 0, 0, 0, 0}, 4096, K, O, 45.5},
        {"battery belvo", 76, {0, 0, 0, 0, 0}, 4096, K, O, 25.0},
        {"junction", 45, {0, 0, 0, 0, 0}, 2973, K, O, 180.5},
        {"junction belvo", 75, {0, 0, 0, 0, 0}, 1040, K, O, 50.5},
        {"old sensor no gate", 70, {0.1f, 0, 0, 0, 0}, kW8000, K, O, -32768 * 0.1 * 2 + 0.5},
        {"old sensor 19", 19, {0.5f, 0, 0, 0, 0}, 100, K, O, 100.5},
        {"old sensor 20", 20, {0.5f, 0, 0, 0, 0}, -100, K, O, -99.5},
        {"tal quali", 998, {0, 0, 0, 0, 0}, kW8000, K, O, 65536.5},
        {"imported", 999, {-10, 10, 0, 0, 0}, kWFFFF, K, O, 20.5},
        {"imported no gate", 999, {-10, 10, 0, 0, 0}, kW8000, K, O, (32768 * 20 / 65535.0 - 10) * 2 + 0.5},
        {"null", -1, {0, 0, 0, 0, 0}, kW8000, K, O, 65536.5},
        {"no formula", 2, {0, 0, 0, 0, 0}, kWFFFF, K, O, 131070.5},
        {"337 forward", 337, {0, 0, 0, 0, 0}, kWFFFF, K, O, 131070.5},
        // potentiometers and two-point lines
        {"potlin", 7, {100, 2, 500, 0, 0}, 300, K, O, 2.5},
        {"potlin 500", 500, {100, 0, 500, 0, 0}, 300, K, O, 200 * 2 / 400.0 + 0.5},
        {"potlin invalid", 7, {100, 2, 500, 0, 0}, kW8000, K, O, 0},
        {"potlin flat", 7, {100, 2, 100, 0, 0}, 300, K, O, 0.5},
        {"potlin flat invalid", 7, {100, 2, 100, 0, 0}, kW8000, K, O, 0.5},
        {"potlinmm", 30, {100, 50, 200, 0, 0}, 300, K, O, 100.5},
        {"potlinmm p2 0", 30, {100, 50, 0, 0, 0}, kW8000, K, O, 0.5},
        {"potlinC second side", 8, {1000, 0, -50, 2000, 50}, 1500, K, O, 50.5},
        {"potlinC first side", 8, {1000, 0, -50, 2000, 50}, 500, K, O, -49.5},
        {"potlinC mirrored", 8, {1000, 2000, 50, 0, -60}, 500, K, O, -59.5},
        {"potlinC d 0", 8, {1000, 0, -50, 1000, 50}, 1500, K, O, 0.5},
        {"potlinC invalid", 8, {1000, 0, -50, 2000, 50}, kW8000, K, O, 0},
        {"0-5 V", 17, {0, 0, 1, 1, 0}, 4096, K, O, 4096 * k5V * 2 + 0.5},
        {"0-5 V 72", 72, {0, 1, 1, 3, 0}, 0, K, O, 2.5},
        {"0-5 V flat", 17, {1, 0, 1, 1, 0}, kW8000, K, O, 0.5},
        {"0-50 mV", 18, {0, 0, 1, 1, 0}, 4096, K, O, 4096 * 0.012207031 * 2 + 0.5},
        {"0-50 mV 73", 73, {0, 0, 1, 1, 0}, kW8000, K, O, 0},
        {"0-500 mV", 46, {0, 0, 1, 1, 0}, 4096, K, O, 4096 * 0.12207031 * 2 + 0.5},
        {"0-500 mV 74", 74, {0, 0, 2, 1, 0}, 4096, K, O, 4096 * 0.12207031 / 2 * 2 + 0.5},
        {"pitot", 38, {0, 1, 1, 1, 0}, 10000, K, O, 100 * 50.4 * 2 + 0.5},
        {"pitot below 15 K", 38, {0, 1, 1, 0.1f, 0}, 1, K, O, 0.5},
        {"pitot negative", 38, {0, 1, 1, 1, 0}, -10, K, O, 0.5},
        {"pitot flat", 38, {1, 1, 1, 1, 0}, kW8000, K, O, 0.5},
        {"pitot invalid", 38, {0, 1, 1, 1, 0}, kW8000, K, O, 0},
        {"quartic", 86, {1, 2, 0, 0, 0}, 1000, K, O, (1 + 2 * 1220.7031) * 2 + 0.5},
        {"quartic all", 1000, {1, 2, 3, 4, 5}, 1, 1, 0, Poly(1.2207031, 1, 2, 3, 4, 5)},
        {"quartic 98", 98, {0, 0, 1, 0, 0}, -10, 1, 0, 12.207031 * 12.207031},
        {"quartic 405", 405, {1, 0, 0, 0, 0}, kW8000, K, O, 0},
        {"quartic 413", 413, {0, 1, 0, 0, 0}, 10, 1, 0, 12.207031},
        {"quartic 414", 414, {0, 0, 0, 1, 0}, 10, 1, 0, 12.207031 * 12.207031 * 12.207031},
        // voltage polynomials
        {"VDO P2",
         89,
         {0, 0, 0, 0, 0},
         4096,
         K,
         O,
         Poly(4096 * k5V, -0.1193169, 0.48277232, -0.0135828, 0.00542116, 0) * 2 + 0.5},
        {"VDO P5", 52, {0, 0, 0, 0, 0}, 0, K, O, -0.3501648 * 2 + 0.5},
        {"VDO P5 5 V",
         52,
         {0, 0, 0, 0, 0},
         4096,
         1,
         0,
         Poly(4096 * k5V, -0.3501648, 1.4955662, -0.3378383, 0.1146052, -0.0105788)},
        {"VDO P10",
         53,
         {0, 0, 0, 0, 0},
         2048,
         1,
         0,
         Poly(2048 * k5V, -0.399594, 1.46812, 0.544192, -0.150724, 0.020045)},
        {"VDO T120",
         59,
         {0, 0, 0, 0, 0},
         1000,
         1,
         0,
         Poly(1000 * k5V, 154.0259, -104.2671, 46.17218, -9.889624, 0.7854)},
        {"VDO T150",
         60,
         {0, 0, 0, 0, 0},
         3000,
         1,
         0,
         Poly(3000 * k5V, 184.6464, -139.0944, 68.66177, -15.35789, 1.223773)},
        {"VDO T200",
         61,
         {0, 0, 0, 0, 0},
         500,
         1,
         0,
         Poly(500 * k5V, 217.5816, -173.7124, 100.0006, -25.64879, 2.284663)},
        {"VDO T200 invalid", 61, {0, 0, 0, 0, 0}, kW8000, K, O, 0},
        {"oil temp",
         55,
         {0, 0, 0, 0, 0},
         1500,
         1,
         0,
         Poly(1500 * k5V, 125.782, -58.3649, 8.83473, -0.104499, 0)},
        // lambda
        {"lambda 0", 12, {0, 0, 0, 0, 0}, 0, K, O, 1.39803 * 2 + 0.5},
        {"lambda low",
         12,
         {0, 0, 0, 0, 0},
         50,
         1,
         0,
         4.44224e-5 * 61.035155 * 61.035155 + 1.39803 - 0.00850618 * 61.035155},
        {"lambda mid",
         12,
         {0, 0, 0, 0, 0},
         100,
         1,
         0,
         -2.59702e-7 * 122.07031 * 122.07031 + 0.990601 + 0.000150707 * 122.07031},
        {"lambda high",
         12,
         {0, 0, 0, 0, 0},
         1000,
         1,
         0,
         -8.88982e-6 * 1220.7031 * 1220.7031 + 0.0124237 * 1220.7031 - 3.36867},
        {"NGK low",
         58,
         {0, 0, 0, 0, 0},
         2048,
         1,
         0,
         0.864796 * 15.625 + 14.9779 * 2.5 - 4.94241 - 5.41755 * 6.25},
        {"NGK high",
         58,
         {0, 0, 0, 0, 0},
         3000,
         1,
         0,
         1.48777 * std::pow(3.662109375, 3) + 66.1258 - 29.3889 * 3.662109375 -
             0.393661 * 3.662109375 * 3.662109375},
        {"NGK invalid", 58, {0, 0, 0, 0, 0}, kW8000, K, O, 0},
        // curves
        {"FeKo node", 5, {0, 0, 0, 0, 0}, 1000, K, O, 300.049 * 2 + 0.5},
        {"FeKo negative", 5, {0, 0, 0, 0, 0}, -1000, K, O, -300.049 * 2 + 0.5},
        {"FeKo beyond", 5, {0, 0, 0, 0, 0}, 5000, 1, 0, FeKo5000},
        {"FeKo invalid", 5, {0, 0, 0, 0, 0}, kW8000, K, O, 0},
        {"Clio node", 81, {0, 0, 0, 0, 0}, 241, 1, 0, 100.049},
        {"Clio before", 81, {0, 0, 0, 0, 0}, 3000, 1, 0, (2071.0 - 3000) * 9 / 355 + 12 + 0.049},
        {"Clio between", 81, {0, 0, 0, 0, 0}, 1000, 1, 0, (1103.0 - 1000) * 10 / 255 + 41 + 0.049},
        {"F2000 DPS", 82, {0, 0, 0, 0, 0}, 1147, K, O, 40.049 * 2 + 0.5},
        {"F2000 DPS beyond", 82, {0, 0, 0, 0, 0}, 100, 1, 0, (309.0 - 100) * 5 / 41 + 85 + 0.049},
        {"F2000 QEL", 88, {0, 0, 0, 0, 0}, 513, 1, 0, 50.049},
        {"air F2000", 83, {0, 0, 0, 0, 0}, 1568, 1, 0, 25.049},
        {"Suzuki", 85, {0, 0, 0, 0, 0}, 700, 1, 0, (747.0 - 700) * 4 / 72 + 100 + 0.049},
        {"oil pressure", 84, {0, 0, 0, 0, 0}, 1673, 1, 0, 2.0049},
        {"air pressure", 87, {0, 0, 0, 0, 0}, 1911, 1, 0, 0.544049},
        {"airbox", 94, {0, 0, 0, 0, 0}, 647, K, O, -69.951 * 0.001 * 2 + 0.5},
        {"airbox 2", 97, {0, 0, 0, 0, 0}, 3620, K, O, 70.049 * 0.001 * 2 + 0.5},
        {"airbox invalid", 94, {0, 0, 0, 0, 0}, kW8000, K, O, 0},
    };
    InService(false, [&](CSensori& s, CDBSensori&) {
        for (const Case& c : cases) {
            // Neither -7 nor the 9 below is an expected result, so an output the call does not
            // write makes the case fail.
            float out = -7.0f;
            unsigned char notFound = 9;
            // The 1 after the parameters is the number of samples, and the last 0 asks for the
            // forward conversion.
            s.ConvertiMisura(c.code, &c.raw, &out, c.p, 1, &notFound, c.K, c.O, 0);
            EXPECT_TRUE(Vicino(c.out, out)) << c.what;
            // Code 2 is the one case reported as not found, yet its sample is still converted as a
            // plain unsigned number: 65535 * 2 + 0.5. Codes -1 and 998 convert the same way with
            // the flag at 0.
            EXPECT_EQ(c.code == 2 ? 1 : 0, notFound) << c.what;
        }
    });
}

TEST(SensorFormulas, NullWithInverse) {
    InService(false, [](CSensori& s, CDBSensori&) {
        const float p[5] = {0, 0, 0, 0, 0};
        // The first sample gives 1 / (4 * 2 + 1). The second shows the sign: code 338 reads it as
        // -1 here, whereas code -1 further down reads it as 65535.
        const short raw[2] = {4, kWFFFF};
        float out[2] = {-7, -7};
        unsigned char notFound = 9;
        s.ConvertiMisura(338, raw, out, p, 2, &notFound, 2.0f, 1.0f, 1);
        EXPECT_EQ(0, notFound);
        EXPECT_EQ(1.0f / 9.0f, out[0]);
        EXPECT_EQ(-1.0f, out[1]);  // signed: 1 / (-2 + 1)
        // The call above left real results in the array, so without this reset an unwritten output
        // could not be recognised.
        out[0] = out[1] = -7;
        s.ConvertiMisura(337, raw, out, p, 2, &notFound, 0.0f, 1.0f, 1);
        EXPECT_EQ(-7.0f, out[0]);  // K = 0: nothing written
        EXPECT_EQ(-7.0f, out[1]);
        // Other codes ignore the inverse argument.
        s.ConvertiMisura(-1, raw, out, p, 2, &notFound, 2.0f, 1.0f, 1);
        EXPECT_EQ(9.0f, out[0]);
        EXPECT_EQ(131071.0f, out[1]);
    });
}

TEST(SensorFormulas, GearSensor) {
    float p[5];
    // A raw value goes to the nearest of these, and the result is the slot number counted from 0:
    // 140 is nearer to 100 and gives 0, 160 is nearer to 200 and gives 1, which K and O turn into
    // 2.5.
    Marce(p, {100, 200, 300});
    struct G {
        short raw;
        double out;
    };
    // 4096 is still matched by distance: it is 3796 from 300 and 4904 from an unused 9000, so it
    // gives gear 2. The samples above it, 4097 and 5000, give gear 10 and thus 20.5.
    const std::vector<G> cases = {
        {0, 0.5},    {5000, 20.5}, {4097, 20.5}, {190, 2.5},  {160, 2.5},
        {140, 0.5},  {290, 4.5},   {-5, 0.5},    {kW8000, 0}, {kWD000, 0.5},  // nothing nearer: gear 0
        {4096, 4.5},
    };
    InService(false, [&](CSensori& s, CDBSensori&) {
        for (const G& c : cases) {
            float out = -7.0f;
            unsigned char nf = 0;
            s.ConvertiMisura(90, &c.raw, &out, p, 1, &nf, 2.0f, 0.5f, 0);
            EXPECT_TRUE(Vicino(c.out, out)) << c.raw;
        }
    });
}

TEST(SensorFormulas, GearWithHysteresisHoldsTheGearNumber) {
    float p[5];
    Marce(p, {100, 200, 300});
    // K = 2, O = 1: gear g gives 2 g + 1; a held gear is scaled once.
    const short raw[] = {120, 140, 190, 260, -5, 170, kW8000, 210, 9500, 20000, 300};
    // Gear 1 is taken at 190, 10 away from 200, and kept at 260 although 300 is nearer, because 40
    // away is not close enough to switch. In the same way 170 keeps gear 0. Raw 0x8000 gives a
    // bare 0, while 9500 and 20000 keep gear 1. Scaling a held output again would give 3 * 2 + 1 =
    // 7 in place of 3.
    const float expected[] = {1, 1, 3, 3, 1, 1, 0, 3, 3, 3, 5};
    // Samples and expected values are paired by index, so both lists must grow together. The count
    // must stay a compile-time constant because it sizes the output array.
    const unsigned n = sizeof(raw) / sizeof(raw[0]);
    InService(false, [&](CSensori& s, CDBSensori&) {
        float out[n];
        unsigned char nf = 0;
        // The whole sequence goes through one call, since each result can depend on the samples
        // before it.
        s.ConvertiMisura(99, raw, out, p, n, &nf, 2.0f, 1.0f, 0);
        for (unsigned i = 0; i < n; ++i) EXPECT_EQ(expected[i], out[i]) << i << " raw " << raw[i];

        // Code 104 too; every slot empty: no gear, the held 0.
        float empty[5];
        Marce(empty, {9000});
        // Raw 9000 equals the filler exactly and still selects no gear. The held gear is 0 here
        // although the previous call ended on gear 2.
        const short some[2] = {100, 9000};
        s.ConvertiMisura(104, some, out, empty, 2, &nf, 2.0f, 1.0f, 0);
        EXPECT_EQ(1.0f, out[0]);
        EXPECT_EQ(1.0f, out[1]);

        // A value above 9000 in the last slot counts all ten.
        float ten[5];
        Marce(ten, {100, 200, 300, 9000, 9000, 9000, 9000, 9000, 9000, 9500});
        // 9400 is nearest to the 9500 in slot 9, and K = 1 with O = 0 shows that slot number
        // directly. In the sequence above, where the last slot held 9000, raw 9500 just kept the
        // old gear.
        const short high[1] = {9400};
        s.ConvertiMisura(104, high, out, ten, 1, &nf, 1.0f, 0.0f, 0);
        EXPECT_EQ(9.0f, out[0]);
    });
}

TEST(SensorFormulas, CurveEvaluators) {
    // Every node of a rising and of a falling curve gives its output + 0.049.
    for (int i = 0; i < 15; ++i)
        EXPECT_TRUE(
            Vicino(TABFeKo_a[i][1] + 0.049, CSensori::ConvCrescere(TABFeKo_a[i][0], &TABFeKo_a[0][0], 14)))
            << i;
    // The last argument is the index of the last node, not the number of rows: 11 for these 12
    // rows, 14 for the 15 of the rising curve.
    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE(Vicino(TH20Clio_a[i][1] + 0.049,
                           CSensori::ConvDecrescere(TH20Clio_a[i][0], &TH20Clio_a[0][0], 11)))
            << i;
    // Extended segments at both ends.
    EXPECT_TRUE(Vicino(-10 * 40.0 / 132 + 0.049, CSensori::ConvCrescere(-10, &TABFeKo_a[0][0], 14)));
    // 200 is 63 below the last node, 263 with output 95, and the falling curve goes on at 5 per 22
    // counts, to about 109.32 before the 0.049.
    EXPECT_TRUE(
        Vicino((263.0 - 200) * 5 / 22 + 95 + 0.049, CSensori::ConvDecrescere(200, &TH20Clio_a[0][0], 11)));
    // Too many points, too few, and a vertical segment.
    int big[33][2] = {};
    // A refused table gives exactly 0, without the 0.049. The array has 33 rows so that index 32
    // still lies inside it.
    EXPECT_EQ(0.0f, CSensori::ConvCrescere(5, &big[0][0], 32));
    EXPECT_EQ(0.0f, CSensori::ConvDecrescere(5, &big[0][0], 32));
    EXPECT_EQ(0.0f, CSensori::ConvCrescere(5, &TABFeKo_a[0][0], 0));
    EXPECT_EQ(0.0f, CSensori::ConvDecrescere(5, &TABFeKo_a[0][0], -1));
    const int flat[3][2] = {{0, 0}, {10, 5}, {10, 7}};
    // A segment of zero width cannot be divided by, and the node's own output is dropped as well:
    // 0.049 remains, not 5 or 7 plus 0.049.
    EXPECT_EQ(0.049f, CSensori::ConvCrescere(20, &flat[0][0], 2));
    // At 15 the second segment gives 100 + 5 * 200 / 10 = 200; at 25 the same slope runs on past
    // the last node to 400.
    const int pts[3][2] = {{0, 0}, {10, 100}, {20, 300}};
    EXPECT_TRUE(Vicino(200.049, CSensori::ConvCrescere(15, &pts[0][0], 2)));
    EXPECT_TRUE(Vicino(400.049, CSensori::ConvCrescere(25, &pts[0][0], 2)));
    // Pulse factors.
    const float factors[7] = {1, 2, 3, 4, 6, 0.5f, 5};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(factors[i], kFattoriImpulsi[i]);
}

}  // namespace
