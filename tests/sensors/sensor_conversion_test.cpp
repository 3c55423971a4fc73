// Conversion of raw legacy samples: the unit field, the polynomial path with its
// gate and reciprocal, scale and offset by base unit, overrides, and broken lines.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "sensors_test_support.h"

namespace {

using sensors_test::Binario11;
using sensors_test::Campo;
using sensors_test::InService;
using sensors_test::Semplice;
using sensors_test::Testo9;
using sensors_test::Vicino;

const short kW7FFF = 0x7FFF;
const short kW8000 = static_cast<short>(0x8000);
const short kWCFFF = static_cast<short>(0xCFFF);
const short kWD000 = static_cast<short>(0xD000);
const short kWFFFF = static_cast<short>(0xFFFF);

TEST(SensorConversion, UnitFields) {
    struct Case {
        const char* what;
        Campo field;
        bool ok;
        int code, decimals, override;
    };
    Campo padded = Testo9("0200", "2", "000");
    Campo noOverride = Testo9("0201", "3", "");
    noOverride.b[7] = '4';  // digits after a zero byte 6 are not read
    noOverride.b[8] = '0';
    Campo binaryFull = Binario11(0xFFF, 15, 200);
    Campo letters = Semplice("bar");
    Campo other = Testo9("0200", "2", "000");
    other.b[0] = 10;
    const std::vector<Case> cases = {
        {"digits", padded, true, 200, 2, 0},
        {"override", Testo9("0201", "2", "040"), true, 201, 2, 40},
        {"zero byte 6", noOverride, true, 201, 3, -1},
        {"short code", Testo9("12", "3"), true, 12, 3, -1},  // the code's text ends at a zero byte
        {"blank and sign", Testo9(" -12", "3", "12z"), true, -12, 3, 12},
        {"override letters", Testo9("0907", "1", "a12"), true, 907, 1, -1},
        {"code letters", Testo9("abcd", "2", "040"), false, -1, 1, -1},
        {"decimals letter", Testo9("0200", "x", "040"), false, 200, 1, -1},
        {"binary", Binario11(201, 2, 40), true, 201, 2, 40},
        {"binary full", binaryFull, true, 4095, 15, 200},
        {"plain text", letters, false, -1, 1, -1},
        {"first byte 10", other, false, -1, 1, -1},
        {"empty", Semplice(""), false, -1, 1, -1},
    };
    InService(false, [&](CSensori& s, CDBSensori&) {
        for (const Case& c : cases) {
            int code = 5, decimals = 5, override = 5;
            EXPECT_EQ(c.ok, s.DecodeStringaUI(c.field, code, decimals, override)) << c.what;
            EXPECT_EQ(c.code, code) << c.what;
            EXPECT_EQ(c.decimals, decimals) << c.what;
            EXPECT_EQ(c.override, override) << c.what;
            EXPECT_EQ(c.field.b[0] == 9 || c.field.b[0] == 11, s.IsGestitaStringaUI(c.field)) << c.what;
        }
        // Bytes 0xC9 0x20 of the binary form.
        Campo raw{};
        raw.b[0] = 11;
        raw.b[1] = static_cast<char>(0xC9);
        raw.b[2] = 0x20;
        raw.b[9] = 40;
        int code = 0, decimals = 0, override = 0;
        EXPECT_TRUE(s.DecodeStringaUI(raw, code, decimals, override));
        EXPECT_EQ(201, code);
        EXPECT_EQ(2, decimals);
        EXPECT_EQ(40, override);
    });
}

TEST(SensorConversion, PolynomialGateAndReciprocal) {
    // P = x; R = 2 P + 1.
    struct Case {
        int reciprocal;
        float K;
        bool gate, keepBelow;
        float T;
        short raw;
        float out;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<Case> cases = {
        {0, 2, false, true, 0, kW7FFF, 65535.0f},
        {0, 2, false, true, 0, kW8000, 0.0f},
        {0, 2, false, true, 0, kWCFFF, 0.0f},
        {0, 2, false, true, 0, kWD000, -24575.0f},
        {0, 2, false, false, 100, 100, 201.0f},  // no gate: keepBelow and T play no part
        {0, 2, true, true, 100, 100, 0.0f},
        {0, 2, true, true, 100, 99, 199.0f},
        {0, 2, true, true, 100, kWD000, -24575.0f},
        {0, 2, true, false, 100, 100, 0.0f},
        {0, 2, true, false, 100, 101, 203.0f},
        {0, 2, true, false, 100, kWD000, 0.0f},
        {0, 2, true, false, 100, kW8000, 0.0f},
        {0, 0, false, true, 0, 100, 1.0f},
        {1, 2, false, true, 0, 4, 1.0f / 9.0f},
        {1, 2, false, true, 0, kWD000, 1.0f / -24575.0f},
        {1, 2, false, true, 0, kW8000, 0.0f},
        {1, 2, true, true, 10, 10, 0.0f},
        {1, 2, true, true, 10, 4, 1.0f / 9.0f},
        {1, 2, true, false, 10, 10, 0.0f},
        {1, 2, true, false, 10, 11, 1.0f / 23.0f},
        {1, 0, false, true, 0, 4, 0.0f},
        {1, -1, false, true, 0, 4, 0.0f},
        {1, -1, true, false, 10, 11, 0.0f},
        {2, 2, false, true, 0, 4, 0.0f},
        {-1, 2, false, true, 0, 4, 0.0f},
    };
    InService(false, [&](CSensori& s, CDBSensori&) {
        for (const Case& c : cases) {
            short raw = c.raw;
            float out = 7.0f;
            s.ConvertiMisura5coeff(&raw, &out, 1, 0, 1, 0, 0, 0, c.K, 1.0f, c.reciprocal, c.gate, c.keepBelow,
                                   c.T);
            EXPECT_EQ(c.out, out) << c.reciprocal << " K " << c.K << " gate " << c.gate << " below "
                                  << c.keepBelow << " raw " << c.raw;
        }
        // Reciprocal of R = 0 is not guarded.
        short raw = 0;
        float out = 0;
        s.ConvertiMisura5coeff(&raw, &out, 1, 0, 1, 0, 0, 0, 2.0f, 0.0f, 1, false, true, 0);
        EXPECT_EQ(inf, out);
        // Every power with its own coefficient: 1 + 2x + 3x^2 + 4x^3 + 5x^4 at x = 2 and -3.
        short xs[2] = {2, -3};
        float outs[2];
        s.ConvertiMisura5coeff(xs, outs, 2, 1, 2, 3, 4, 5, 1.0f, 0.0f, 0, false, true, 0);
        EXPECT_EQ(129.0f, outs[0]);
        EXPECT_EQ(1.0f - 6.0f + 27.0f - 108.0f + 405.0f, outs[1]);
    });
}

// One conversion of a single raw word through the main entry.
float Converti(CSensori& s, int code, const char* field, short raw, const float* params = nullptr) {
    float p[5] = {0, 0, 0, 0, 0};
    if (params != nullptr)
        for (int i = 0; i < 5; ++i) p[i] = params[i];
    float out = -7.0f;
    EXPECT_TRUE(s.ConversioneMisuraAnalisiNew(code, p, field, &raw, 1, &out));
    return out;
}

TEST(SensorConversion, ScaleAndOffsetByBaseUnitMetric) {
    InService(false, [](CSensori& s, CDBSensori&) {
        // Celsius sensor: the manager's temperature scale, whatever the displayed code.
        EXPECT_TRUE(Vicino(0.12 * 3000 - 273.15, Converti(s, 45, Testo9("0200"), 3000)));
        EXPECT_TRUE(Vicino(0.12 * 3000 - 273.15, Converti(s, 45, Testo9("0102"), 3000)));
        // Calibrated quartic of sensor 5.
        const double x = 1000;
        EXPECT_TRUE(
            Vicino(1.6037e-13 * x * x * x * x + 1.6454e-9 * x * x * x - 1.189e-5 * x * x + 0.31 * x - 2.22,
                   Converti(s, 5, Binario11(100, 0, 0), 1000)));
        // km/h sensor: 1 / distance factor.
        EXPECT_EQ(123.0f, Converti(s, 93, Testo9("0203"), 123));
        // Other units: the row from the sensor's base unit to the displayed one.
        EXPECT_TRUE(Vicino(2490, Converti(s, 335, Testo9("0504"), 249)));  // s -> ms
        EXPECT_EQ(0.0f, Converti(s, 335, Testo9("0504"), 250));            // P = 2.5 dropped
        EXPECT_TRUE(Vicino(2.49, Converti(s, 335, Testo9("0500"), 249)));
        EXPECT_EQ(0.0f, Converti(s, 335, Testo9("0500"), 251));
        EXPECT_TRUE(Vicino(145, Converti(s, 101, Testo9("0304"), 10)));  // bar -> psi, linear
        // No row for the pair, or an unknown displayed code: K = 1, O = 0.
        EXPECT_EQ(10.0f, Converti(s, 101, Testo9("0100"), 10));
        EXPECT_EQ(10.0f, Converti(s, 101, Testo9("0099"), 10));
        // Kind 102 still goes through its formula: lambda at 0 mV.
        EXPECT_TRUE(Vicino(1.39803, Converti(s, 12, Testo9("1204"), 0)));
    });
}

TEST(SensorConversion, ScaleAndOffsetByBaseUnitImperial) {
    InService(true, [](CSensori& s, CDBSensori&) {
        EXPECT_TRUE(Vicino((0.12 * 3000 - 273.15) * 1.8 + 32, Converti(s, 45, Testo9("0200"), 3000)));
        EXPECT_TRUE(Vicino(123 / 1.609344, Converti(s, 93, Testo9("0201"), 123)));
        // Not a temperature or km/h sensor: the unit system plays no part.
        EXPECT_TRUE(Vicino(145, Converti(s, 101, Testo9("0304"), 10)));
        EXPECT_EQ(10.0f, Converti(s, 101, Testo9("0300"), 10));
    });
}

TEST(SensorConversion, ReciprocalOnlyForAPace) {
    InService(false, [](CSensori& s, CDBSensori&) {
        // 338 (0.01 x, m/s) shown as min/km (207): 1 / (0.06 v), small speeds dropped.
        EXPECT_EQ(0.0f, Converti(s, 338, Testo9("0207"), 50));  // v = 0.5
        EXPECT_TRUE(Vicino(1 / (0.06 * 2), Converti(s, 338, Testo9("0207"), 200)));
        EXPECT_TRUE(Vicino(1 / (0.06 * 0.51), Converti(s, 338, Testo9("0207"), 51)));
        // 33 -> 127 is a pace as well (sensor in cm/s by override).
        EXPECT_TRUE(Vicino(1 / (0.0006 * 100), Converti(s, 3000, Testo9("0207", "1", "033"), 100)));
        // Flagged rows to any other unit stay linear.
        EXPECT_TRUE(Vicino(0.5 * 60, Converti(s, 338, Testo9("0208"), 50)));   // m/s -> m/min
        EXPECT_TRUE(Vicino(10 * 3.6, Converti(s, 337, Testo9("0201"), 100)));  // m/s -> km/h
        EXPECT_TRUE(Vicino(0.5, Converti(s, 338, Testo9("0205"), 50)));        // no gate
        EXPECT_EQ(7.0f, Converti(s, 205, Testo9("1800"), 7));                  // A in A
        EXPECT_TRUE(Vicino(0.1 * 100 * 3.6, Converti(s, 337, Binario11(201, 1, 31), 100)));
        // ft/s row (not flagged) from m/s.
        EXPECT_TRUE(Vicino(3.28 * 10, Converti(s, 337, Testo9("0209"), 100)));
        // lambda -> A/F and fuel flow rows, both flagged, convert linearly.
        EXPECT_EQ(20.0f, Converti(s, 141, Testo9("1200"), 20));
        EXPECT_TRUE(Vicino(3.78 * 20, Converti(s, 214, Testo9("1904"), 20)));
    });
}

TEST(SensorConversion, OverrideStaysWithTheSensorsRecord) {
    InService(true, [](CSensori& s, CDBSensori& db) {
        // Sensor 201 (Hz) shown in psi: no row from Hz.
        EXPECT_EQ(10.0f, Converti(s, 201, Testo9("0304"), 10));
        EXPECT_EQ("psi", s.GetStringaUIVis("m", Testo9("0304"), 201));
        // Override 20: the measure becomes a temperature, in F here.
        EXPECT_TRUE(Vicino(10 * 1.8 + 32, Converti(s, 201, Testo9("0304", "1", "020"), 10)));
        // A later measure of the same code follows the override.
        EXPECT_TRUE(Vicino(10 * 1.8 + 32, Converti(s, 201, Testo9("0304"), 10)));
        EXPECT_EQ("F", s.GetStringaUIVis("m", Testo9("0304"), 201));
        CTsSensori::SENSORE_DB* rec = nullptr;
        ASSERT_EQ(1, db.GetTsSensori()->Get(201, rec));
        EXPECT_EQ(20, rec->unita);
        // Override 0 changes nothing; a binary override of 40 makes it a pressure.
        EXPECT_TRUE(Vicino(10 * 1.8 + 32, Converti(s, 201, Testo9("0304", "1", "000"), 10)));
        EXPECT_TRUE(Vicino(145, Converti(s, 201, Binario11(304, 1, 40), 10)));
        EXPECT_EQ(40, rec->unita);
        EXPECT_TRUE(Vicino(145, Converti(s, 201, Binario11(304, 1, 0), 10)));
    });
}

TEST(SensorConversion, OverrideOfAMissingCodeIsForThatConversionOnly) {
    InService(false, [](CSensori& s, CDBSensori& db) {
        // A missing code converts as the default record's code 0 (rpm, unsigned): with
        // override 40 and displayed psi, x * 14.5.
        EXPECT_TRUE(Vicino(145, Converti(s, 2000, Testo9("0304", "1", "040"), 10)));
        EXPECT_TRUE(Vicino(65535 * 14.5, Converti(s, 2000, Testo9("0304", "1", "040"), kWFFFF)));
        // The same and another missing code without override: no conversion row.
        EXPECT_EQ(10.0f, Converti(s, 2000, Testo9("0304"), 10));
        EXPECT_EQ(10.0f, Converti(s, 3, Testo9("0304"), 10));
        CTsSensori::SENSORE_DB* rec = nullptr;
        EXPECT_EQ(0, db.GetTsSensori()->Get(2000, rec));
        EXPECT_EQ(0, rec->unita);
        EXPECT_EQ(0, rec->codice);
        // Its text is the stored text: the field itself.
        EXPECT_EQ("\t03041", s.GetStringaUIVis("m", Testo9("0304"), 2000));
        // Default-record conversion is the rpm formula: invalid words give 0.
        EXPECT_EQ(0.0f, Converti(s, 2000, Testo9("0304"), kW8000));
    });
}

TEST(SensorConversion, UndecodableFieldUsesTheCodesFormula) {
    InService(true, [](CSensori& s, CDBSensori&) {
        // 45 is a polynomial sensor, yet a plain text takes its formula, K = 1, O = 0.
        EXPECT_TRUE(Vicino((2973 - 2173) / 8.0 - 10, Converti(s, 45, Semplice("C"), 2973)));
        EXPECT_TRUE(Vicino((2973 - 2173) / 8.0 - 10, Converti(s, 45, Testo9("ab"), 2973)));
        // 998: its own formula (unsigned, no gate) only with an undecodable field.
        EXPECT_EQ(32768.0f, Converti(s, 998, Semplice("x"), kW8000));
        EXPECT_EQ(0.0f, Converti(s, 998, Testo9("0800"), kW8000));
        EXPECT_EQ(65535.0f, Converti(s, 998, Testo9("0800"), kWFFFF));
        // A code without a formula: unsigned, no gate.
        EXPECT_EQ(32768.0f, Converti(s, 2, Semplice(""), kW8000));
    });
}

TEST(SensorConversion, BrokenLines) {
    InService(false, [](CSensori& s, CDBSensori& db) {
        int t[16][2];
        ASSERT_EQ(1, db.GetTsPuntiSpezzate()->GetTabella(101, t));
        struct Case {
            int x, result;
            double out;
        };
        const double slope1 = (264.0 - 67) / (640 - 384);
        const std::vector<Case> cases = {
            {4097, 502, -1},
            {384, 0, 67},
            {512, 0, 67 + 128 * slope1},
            {0, 0, 67 - 384 * slope1},  // before the first point: first segment
            {2048, 0, 830},
            {3904, 0, 5335},
            {4000, 501, -1},  // past the last point
        };
        for (const Case& c : cases) {
            float out = -1.0f;
            EXPECT_EQ(c.result, s.CalcolaSpezzataFloat(c.x, t, &out)) << c.x;
            EXPECT_TRUE(Vicino(c.out, out)) << c.x;
        }
        int zero[16][2] = {};
        float out = -1.0f;
        EXPECT_EQ(501, s.CalcolaSpezzataFloat(5, zero, &out));
        // End marker at point 3: the last segment (points 1 and 2) is extended.
        int marked[16][2] = {{0, 0}, {100, 10}, {200, 30}, {65535, 0}};
        out = -1.0f;
        EXPECT_EQ(0, s.CalcolaSpezzataFloat(300, marked, &out));
        EXPECT_TRUE(Vicino(50, out));
        // End marker at point 1: no segment, nothing read before the table.
        int first[16][2] = {{100, 10}, {65535, 0}};
        out = -1.0f;
        EXPECT_EQ(501, s.CalcolaSpezzataFloat(50, first, &out));
        EXPECT_EQ(501, s.CalcolaSpezzataFloat(4096, first, &out));
        EXPECT_EQ(-1.0f, out);

        short raw[6] = {384, 4097, kW8000, 4000, 2048, kWD000};
        float outs[6];
        s.ConvertiMisuraSpezzata(raw, outs, 6, t, 2.0f, 1.0f);
        EXPECT_EQ(67.0f * 2 + 1, outs[0]);
        EXPECT_EQ(0.0f, outs[1]);
        EXPECT_EQ(0.0f, outs[2]);
        EXPECT_EQ(0.0f, outs[3]);
        EXPECT_EQ(830.0f * 2 + 1, outs[4]);
        EXPECT_TRUE(Vicino((67 + (-12288 - 384) * slope1) * 2 + 1, outs[5]));
        short two[2] = {50, 100};
        s.ConvertiMisuraSpezzata(two, outs, 2, first, 2.0f, 1.0f);
        EXPECT_EQ(0.0f, outs[0]);
        EXPECT_EQ(0.0f, outs[1]);
    });
}

}  // namespace
