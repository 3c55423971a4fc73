// Display attributes of legacy measures (decimals, number format, unit text)
// and the sampling-frequency codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sensors_test_support.h"

namespace {

using sensors_test::Binario11;
using sensors_test::Campo;
using sensors_test::InService;
using sensors_test::Semplice;
using sensors_test::Testo9;

// Checks what CSensori reports for showing a measure (decimals, number format, unit text) and its
// conversions between sampling codes, hertz and milliseconds. One table of cases goes through
// CheckAll twice, first with the metric manager and then with the imperial one, and each row
// carries the expected text for both. A readable unit description in the field generally takes
// precedence over the choice made from the sensor code. The frequency test goes from code to rate
// and interval, then back.
typedef IUserUnitOfMeasureManager M;

struct Case {
    const char* what;
    Campo field;
    int code;
    // One value serves both unit systems, so GetNDecimali must not follow the manager even where
    // the format does: code 52 reports 1 decimal in the imperial run too, while its psi format is
    // %.0f.
    int decimals;
    const char* metricFormat;
    // The rows for missing codes show how a Testo9 field is stored: a tab, four characters, then
    // the digit of the decimals, so "\t09072" has 2 decimals.
    const char* metricText;
    const char* imperialFormat;
    const char* imperialText;
};

const std::vector<Case>& Cases() {
    // Built on the first call and kept for the whole run, so the returned reference stays valid
    // for both tests. Code 93 becomes mph under the imperial manager when the field holds a
    // description, but with the plain text km/h it stays km/h. A description that cannot be
    // decoded, such as "ab", falls back to the choice for the code: 3 decimals and g for code 10.
    static const std::vector<Case> cases = {
        // A display description: its decimals; the text of the displayed unit...
        {"mm sensor in in", Testo9("0907", "1"), 7, 1, "%.1f", "in", "%.1f", "in"},
        {"binary 12 decimals", Binario11(1104, 12, 0), 120, 12, "%.12f", "rpm", "%.12f", "rpm"},
        {"no text for base 160", Testo9("1400", "2"), 201, 2, "%.2f", "", "%.2f", ""},
        {"empty text of base 254", Testo9("1710", "0"), 201, 0, "%.0f", "", "%.0f", ""},
        {"unknown displayed code", Testo9("0099", "0"), 201, 0, "%.0f", "", "%.0f", ""},
        // ... except for temperature and km/h sensors, which follow the manager.
        {"Celsius sensor", Testo9("0907", "1"), 5, 1, "%.1f", "C", "%.1f", "F"},
        {"km/h sensor", Testo9("0907", "3"), 93, 3, "%.3f", "km/h", "%.3f", "mph"},
        // A code missing from the sensor table: the per-code text, the stored text here.
        {"missing code", Testo9("0907", "1"), 998, 1, "%.1f", "\t09071", "%.1f", "\t09071"},
        {"missing code listed", Testo9("0907", "2"), -1, 2, "%.2f", "\t09072", "%.2f", "\t09072"},
        // No description: the per-code choice.
        {"large pressure", Semplice("bar"), 52, 1, "%.1f", "bar", "%.0f", "psi"},
        {"small pressure", Semplice("mbar"), 97, 3, "%.3f", "bar", "%.2f", "psi"},
        {"rpm", Semplice("x"), 0, 0, "%.0f", "rpm", "%.0f", "rpm"},
        {"engine speed", Semplice("x"), 77, 0, "%.0f", "rpm", "%.0f", "rpm"},
        {"gyro", Semplice("x"), 42, 1, "%.1f", "\xC2\xB0/sec", "%.1f", "\xC2\xB0/sec"},
        {"accelerometer", Semplice("m/s2"), 414, 3, "%.3f", "g", "%.3f", "g"},
        {"5 V", Semplice("V"), 500, 3, "%.3f", "V", "%.3f", "V"},
        {"speed", Semplice("km/h"), 93, 1, "%.1f", "km/h", "%.1f", "km/h"},
        {"temperature", Semplice("C"), 96, 0, "%.0f", "C", "%.0f", "C"},
        {"knock", Semplice("x"), 67, 1, "%.1f", "#", "%.1f", "#"},
        {"battery", Semplice("x"), 68, 2, "%.2f", "V", "%.2f", "V"},
        {"battery belvo", Semplice("x"), 76, 1, "%.1f", "V", "%.1f", "V"},
        {"gear", Semplice("x"), 99, 0, "%.0f", "#", "%.0f", "#"},
        {"gear calc", Semplice("x"), 104, 2, "%.2f", "#", "%.2f", "#"},
        {"not listed", Semplice("Nm"), 172, 2, "%.2f", "Nm", "%.2f", "Nm"},
        {"not listed, missing", Semplice("abc"), 5000, 2, "%.2f", "abc", "%.2f", "abc"},
        {"undecodable text form", Testo9("ab", "1"), 10, 3, "%.3f", "g", "%.3f", "g"},
        {"ten bytes of text", Semplice("ABCDEFGHIJ"), 3000, 2, "%.2f", "ABCDEFGHIJ", "%.2f", "ABCDEFGHIJ"},
    };
    return cases;
}

void CheckAll(bool imperial) {
    InService(imperial, [imperial](CSensori& s, CDBSensori&) {
        for (const Case& c : Cases()) {
            EXPECT_EQ(c.decimals, s.GetNDecimali("name", c.field, c.code)) << c.what;
            EXPECT_EQ(imperial ? c.imperialFormat : c.metricFormat,
                      s.GetFormatoUIVis("name", c.field, c.code))
                << c.what;
            EXPECT_EQ(imperial ? c.imperialText : c.metricText, s.GetStringaUIVis("other", c.field, c.code))
                << c.what;
        }
        // The stored text stops after the field's 10 bytes.
        const char longer[] = "ABCDEFGHIJKLMNOP";
        EXPECT_EQ("ABCDEFGHIJ", s.GetStringaUIVis("", longer, 3000));

        // These texts depend on the unit code alone and are checked under both managers, so 102
        // gives F even in the metric run. A code without a text gives an empty string.
        EXPECT_EQ("", s.GetStringaBaseUniMisVis(1400));
        EXPECT_EQ("", s.GetStringaBaseUniMisVis(5));
        EXPECT_EQ("min/km", s.GetStringaBaseUniMisVis(207));
        EXPECT_EQ("F", s.GetStringaBaseUniMisVis(102));
        EXPECT_EQ("ft/s", s.GetStringaBaseUniMisVis(210));
        // Addresses are compared: the service must hand out the one shared manager, not a copy
        // with equal settings.
        EXPECT_EQ(&M::GetReference(), s.GetSistemaMisura());
    });
}

TEST(SensorDisplay, AttributesMetric) {
    CheckAll(false);
}

TEST(SensorDisplay, AttributesImperial) {
    CheckAll(true);
}

TEST(SensorDisplay, FrequencyCodes) {
    InService(false, [](CSensori& s, CDBSensori&) {
        struct Rate {
            short code;
            bool ok;
            short hz, ms;
        };
        // Where the rate is not zero, hz times ms is 1000, as in code 12 with 8 Hz and 125 ms.
        // Codes 10 and 14 are accepted with 0 Hz and 32000 ms, the same numbers a refused code
        // gives, so the return value is what tells them apart.
        const std::vector<Rate> rates = {
            {0, true, 1, 1000},     {1, true, 2, 500},      {2, true, 10, 100},    {3, true, 20, 50},
            {4, true, 50, 20},      {5, true, 100, 10},     {6, true, 200, 5},     {7, true, 500, 2},
            {8, true, 1000, 1},     {9, true, 5, 200},      {10, true, 0, 32000},  {11, true, 4, 250},
            {12, true, 8, 125},     {13, true, 10, 100},    {14, true, 0, 32000},  {15, false, 0, 32000},
            {102, false, 0, 32000}, {110, false, 0, 32000}, {-1, false, 0, 32000}, {-32768, false, 0, 32000},
        };
        for (const Rate& r : rates) {
            // No row expects 77, so an output left alone is noticed; a refused code must still
            // write 0 and 32000.
            short hz = 77, ms = 77;
            EXPECT_EQ(r.ok, s.GetHertz(r.code, &hz)) << r.code;
            EXPECT_EQ(r.hz, hz) << r.code;
            EXPECT_EQ(r.ok, s.GetInterval(r.code, &ms)) << r.code;
            EXPECT_EQ(r.ms, ms) << r.code;
        }
        struct Back {
            short value;
            bool ok;
            short code;
        };
        // First match wins; no match gives all 16 bits set.
        const std::vector<Back> fromHz = {{10, true, 2},   {0, true, 10},  {8, true, 12},
                                          {1000, true, 8}, {3, false, -1}, {-1, false, -1}};
        for (const Back& b : fromHz) {
            short code = 77;
            EXPECT_EQ(b.ok, s.GetCodeFromHertz(b.value, &code)) << b.value;
            EXPECT_EQ(b.code, code) << b.value;
        }
        // 100 ms belongs to codes 2 and 13, and 32000 ms to 10 and 14; the lower code is expected.
        // 3 ms is refused, not rounded to a neighbouring interval.
        const std::vector<Back> fromMs = {
            {32000, true, 10}, {100, true, 2}, {125, true, 12}, {1, true, 8}, {3, false, -1}};
        for (const Back& b : fromMs) {
            short code = 77;
            EXPECT_EQ(b.ok, s.GetCodeFromInterval(b.value, &code)) << b.value;
            EXPECT_EQ(b.code, code) << b.value;
        }
    });
}

}  // namespace
