// Conversion factors between named units, by quantity and by quantity code.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "UnitConverter.h"
#include "i-unit-converter.h"
#include "units_test_support.h"

namespace {

// Definitions the factors are built from.
const double kYard = 0.9144;
// 1760 yards of 0.9144 m make 1609.344 m. kMileKm below is the same length as 1.609344 km, the
// figure the fuel cases divide or multiply by.
const double kMile = 1760.0 * kYard;
// 0.9144 / 36 gives 0.0254 m. The psi case squares it to turn a force per square inch into one per
// square metre, then divides by 100000 to reach bar.
const double kInch = kYard / 36.0;
const double kPoundForce = 4.4482216152605;
// Works out to 3.785412 l. The factor 1000 turns cubic metres into litres, the unit the volume,
// flow and fuel cases are compared in.
const double kUsGallonL = 8.0 * 0.0004731765 * 1000.0;
const double kUkGallonL = 4.54609;
const double kMileKm = kMile / 1000.0;

// Lets the case tables hold plain numbers, including codes such as 40 and -1 that have no
// conversion table.
GRANDEZZA_FISICA_FUNZQEL Q(int code) {
    return static_cast<GRANDEZZA_FISICA_FUNZQEL>(code);
}

// One row of the gain table: a value in unit "from" times "expected" is the value in unit "to".
// The quantity code selects the table, so the same unit name can be known under one code and
// unknown under another, as "km" is under 8 and 14.
struct GainCase {
    int quantity;
    const char* from;
    const char* to;
    double expected;
    bool exact;  // the value is given to the last digit
};

// Runs each pair through the generic entry point, which picks the table by quantity code. Unknown
// names are part of the contract: they give a gain of exactly 1.0 and not an error, so a caller
// cannot tell them from a real one-to-one conversion by the result.
TEST(UnitConverterTables, GainsByQuantityCode) {
    const std::vector<GainCase> cases = {
        {16, "km/h", "m/s", 0.2777777777777778, true},
        {16, "m/s", "km/h", 3.5999999999999996, true},
        {20, "m/s", "km/h", 3.5999999999999996, true},
        {5, "deg/s", "rad/s", 0.017453292519944444, true},
        {4, "deg", "rad", 0.017453292519944444, true},
        {5, "rad/s", "deg/s", 1.0 / 0.017453292519944444, true},
        {8, "km", "mi", 1000.0 / kMile, false},
        {8, "mi", "km", 1.609344, false},
        {8, "ft", "m", 0.3048, false},
        {8, "in", "cm", 2.54, false},
        {8, "mm", "m", 0.001, false},
        {8, "m", "m", 1.0, true},
        {16, "mph", "m/s", 0.44704, false},
        {16, "ft/s", "m/s", 0.3048, false},
        {16, "cm/s", "m/s", 0.01, false},
        {16, "m/min", "m/s", 1.0 / 60.0, false},
        {18, "h", "s", 3600.0, false},
        {18, "min", "ms", 60000.0, false},
        {18, "us", "s", 0.000001, false},
        {14, "psi", "bar", kPoundForce / (kInch * kInch) / 100000.0, false},
        {14, "inHg", "mbar", 33.86388666, false},
        {14, "kPa", "Pa", 1000.0, false},
        {14, "bar", "Pa", 100000.0, false},
        {9, "kHz", "Hz", 1000.0, false},
        {21, "mV", "V", 0.001, false},
        {13, "HP", "W", 1.0 / 0.00134102, false},
        {13, "CV", "W", 1.0 / 0.00135962, false},
        {13, "HP", "CV", 0.00135962 / 0.00134102, false},
        {13, "kW", "W", 1000.0, false},
        {22, "gal", "l", kUsGallonL, false},
        {22, "USgal", "l", kUsGallonL, false},
        {22, "UKgal", "l", kUkGallonL, false},
        {22, "l", "UKgal", 1.0 / kUkGallonL, false},
        {24, "l/h", "l/s", 1.0 / 3600.0, false},
        {24, "l/s", "ml/s", 1000.0, false},
        {24, "ul/s", "l/s", 0.000001, false},
        {24, "UKgal/h", "l/h", kUkGallonL, false},
        {24, "USgal/s", "l/s", kUsGallonL, false},
        {24, "gal/h", "USgal/h", 1.0, false},
        {34, "g/hmi", "l/hkm", kUsGallonL / kMileKm, false},
        {34, "USg/hmi", "g/hmi", 1.0, false},
        {34, "UKg/hmi", "l/hkm", kUkGallonL / kMileKm, false},
        {35, "mpg", "km/l", kMileKm / kUsGallonL, false},
        {35, "km/l", "mpg", kUsGallonL / kMileKm, false},
        {36, "ft/s2", "ft/s2", 1.0, true},
        {15, "rpm", "rpm", 1.0, true},
        // Names a quantity's tables do not hold leave the value unchanged.
        {8, "KM", "m", 1.0, true},
        {8, "", "m", 1.0, true},
        {8, "km", "", 1.0, true},
        {8, "km", "psi", 1.0, true},
        {14, "km", "bar", 1.0, true},
        {17, "c", "F", 1.0, true},
    };
    for (const GainCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.quantity) + " " + c.from + " -> " + c.to);
        const double gain = IUnitConverter::GenericConversionGain(Q(c.quantity), c.from, c.to);
        // Exact rows pin the last bit, so 3.5999999999999996 may not become 3.6. The other rows
        // allow a relative error of 4e-15, which for 3600 is about 1.4e-11. An expected value of 0
        // would leave no tolerance at all.
        if (c.exact)
            EXPECT_EQ(c.expected, gain);
        else
            EXPECT_NEAR(c.expected, gain, std::fabs(c.expected) * 4e-15);
    }
}

// Gain and offset belong together as value * gain + offset: 100 C gives about 180 + 32 = 212 F. If
// either name is unknown or empty the pair is 1 and 0, which leaves the value as it is.
TEST(UnitConverterTables, TemperatureGainsAndOffsets) {
    struct Case {
        const char* from;
        const char* to;
        double gain;
        double offset;
    };
    // Values as double precision gives them.
    const std::vector<Case> cases = {
        {"C", "F", 1.7999999999999998, 31.999999999999883},
        {"F", "C", 0.5555555555555556, -17.777777777777743},
        {"K", "C", 1.0, -273.15},
        {"F", "K", 0.5555555555555556, 255.37222222222223},
        {"C", "C", 1.0, 0.0},
        {"X", "C", 1.0, 0.0},
        {"C", "", 1.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        // Compared without tolerance, so a change in the order of the arithmetic that yields 1.8
        // or 32 instead of the listed digits fails here.
        EXPECT_EQ(c.gain, IUnitConverter::TemperatureConversionGain(c.from, c.to));
        EXPECT_EQ(c.offset, IUnitConverter::TemperatureConversionOffset(c.from, c.to));
        // The generic offset has to agree bit for bit with the temperature one for the same pair
        // of names.
        EXPECT_EQ(c.offset, IUnitConverter::GenericConversionOffset(FID_PHI_TEMPERATURE, c.from, c.to));
    }
    EXPECT_NEAR(212.0, IUnitConverter::TemperatureConvert(100.0, "C", "F"), 1e-12);
    EXPECT_NEAR(373.15, IUnitConverter::TemperatureConvert(100.0, "C", "K"), 1e-12);
    // -40 is the same temperature on both scales, since -40 * 1.8 + 32 = -40, so a swapped
    // direction or a wrong sign of the offset shows up at once.
    EXPECT_NEAR(-40.0, IUnitConverter::TemperatureConvert(-40.0, "F", "C"), 1e-12);
    EXPECT_NEAR(-40.0, IUnitConverter::TemperatureConvert(-40.0, "C", "F"), 1e-12);
}

// Uses the names "C" and "F", which do have an offset under temperature, so the zero must come
// from the quantity and not from an unknown name. In the same way "km" to "m" would be 1000 under
// code 8, yet gives 1 under codes without a length table.
TEST(UnitConverterTables, OffsetOnlyForTemperature) {
    EXPECT_EQ(0.0, IUnitConverter::GenericConversionOffset(FID_PHI_SPEED, "C", "F"));
    EXPECT_EQ(0.0, IUnitConverter::GenericConversionOffset(Q(40), "C", "F"));
    EXPECT_EQ(0.0, IUnitConverter::GenericConversionOffset(Q(-1), "C", "F"));
    EXPECT_EQ(1.0, IUnitConverter::GenericConversionGain(Q(40), "km", "m"));
    EXPECT_EQ(1.0, IUnitConverter::GenericConversionGain(Q(-3), "km", "m"));
    EXPECT_EQ(1.0, IUnitConverter::GenericConversionGain(FID_PHI_HI_RPM, "km", "m"));
}

// The order is by character code, so capitals come before small letters: "Pa" stands before "bar",
// and "USgal" before "gal".
TEST(UnitConverterTables, UnitListsInNameOrder) {
    struct Case {
        int quantity;
        std::vector<std::string> units;
    };
    const std::vector<Case> cases = {
        {8, {"cm", "ft", "in", "km", "m", "mi", "mm"}},
        {14, {"Pa", "bar", "inHg", "kPa", "mbar", "psi"}},
        {17, {"C", "F", "K"}},
        {24, {"UKgal/h", "UKgal/s", "USgal/h", "USgal/s", "gal/h", "gal/s", "l/h", "l/s", "ml/s", "ul/s"}},
        {13, {"CV", "HP", "W", "kW"}},
        {16, {"cm/s", "ft/s", "km/h", "m/min", "m/s", "mph"}},
        {20, {"cm/s", "ft/s", "km/h", "m/min", "m/s", "mph"}},
        {22, {"UKgal", "USgal", "gal", "l"}},
        {34, {"UKg/hmi", "USg/hmi", "g/hmi", "l/hkm"}},
        {35, {"km/l", "mpg"}},
        {36, {"ft/s2"}},
        {15, {"rpm"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quantity);
        // The old element must be gone afterwards: for a quantity with a table the list is
        // replaced, not appended to.
        std::vector<std::string> units = {"left over"};
        IUnitConverter::GetAvailableUnits(Q(c.quantity), units);
        EXPECT_EQ(c.units, units);
    }
    // Codes without a table leave the caller's list as it was.
    for (int code : {0, 1, 26, 38, 39, 40, -1}) {
        std::vector<std::string> units = {"kept"};
        IUnitConverter::GetAvailableUnits(Q(code), units);
        EXPECT_EQ(std::vector<std::string>{"kept"}, units) << code;
    }
}

TEST(UnitConverterTables, GenericConvertByCodeAndIdentifier) {
    EXPECT_NEAR(212.0, IUnitConverter::GenericConvert(100.0, FID_PHI_TEMPERATURE, "C", "F"), 1e-12);
    // "C" is known but "X" is not, so neither gain nor offset is applied and 100 comes back.
    EXPECT_EQ(100.0, IUnitConverter::GenericConvert(100.0, FID_PHI_TEMPERATURE, "C", "X"));
    EXPECT_EQ(0.2777777777777778, IUnitConverter::GenericConvert(1.0, FID_PHI_SPEED, "km/h", "m/s"));
    EXPECT_EQ(0.2777777777777778, IUnitConverter::GenericConvert(1.0, FID_PHI_VELOCITY, "km/h", "m/s"));
    EXPECT_NEAR(5.0 / kUkGallonL, IUnitConverter::GenericConvert(5.0, FID_PHI_VOLUME, "l", "UKgal"), 1e-14);
    EXPECT_EQ(5.0, IUnitConverter::GenericConvert(5.0, FID_PHI_HI_RPM, "l", "UKgal"));
    EXPECT_EQ(7.5, IUnitConverter::GenericConvert(7.5, Q(-1), "km", "m"));
    EXPECT_EQ(7.5, IUnitConverter::GenericConvert(7.5, Q(40), "km", "m"));

    // Only bits 0-6 of an identifier choose the quantity.
    const unsigned int distanceAtWheel = 0x3070008u;
    // 0x3070008 & 0x7F is 8, the length quantity, so 2 km becomes 2000 m whatever the higher bits
    // hold. The next line passes the same identifier as its own type and must agree.
    EXPECT_EQ(2000.0, IUnitConverter::GenericConvert(2.0, distanceAtWheel, "km", "m"));
    EXPECT_EQ(2000.0, IUnitConverter::GenericConvert(2.0, _t_qel_funpos(distanceAtWheel), "km", "m"));
    // Bit 7 belongs to the object field; quantity 127 has no table.
    EXPECT_EQ(2000.0, IUnitConverter::GenericConvert(2.0, 0x80u | 8u, "km", "m"));
    EXPECT_EQ(2.0, IUnitConverter::GenericConvert(2.0, 0x7Fu, "km", "m"));
}

TEST(UnitConverterTables, PerQuantityOperations) {
    EXPECT_EQ(2000.0, IUnitConverter::LengthConvert(2.0, "km", "m"));
    EXPECT_EQ(0.017453292519944444, IUnitConverter::AngularVelocityConversionGain("deg/s", "rad/s"));
    EXPECT_NEAR(3600.0, IUnitConverter::FlowConvert(1.0, "l/s", "l/h"), 1e-9);
    EXPECT_NEAR(1.0 / 3.6, IUnitConverter::VelocityConvert(1.0, "km/h", "m/s"), 1e-15);
    // Unit names are case-sensitive: "BAR" is unknown, so the value passes through unchanged.
    EXPECT_EQ(3.0, IUnitConverter::PressureConvert(3.0, "bar", "BAR"));
    std::vector<std::string> units;
    IUnitConverter::GetAvailableAngleUnits(units);
    // The extra parentheses keep the preprocessor from splitting the macro argument at the comma
    // inside the braces.
    EXPECT_EQ((std::vector<std::string>{"deg", "rad"}), units);
}

// The tables are in place as soon as the library is loaded: nothing in this
// process has created the unit profile or asked for the tables to be filled.
TEST(UnitConverterTables, FilledWhenLoaded) {
    EXPECT_EQ(1000.0, IUnitConverter::LengthConversionGain("km", "m"));
    // Seven entries match the seven length names listed in UnitListsInNameOrder, and the table for
    // the opposite direction must hold as many.
    EXPECT_EQ(7u, CUnitConverter::m_LengthTo_m_Table.size());
    EXPECT_EQ(7u, CUnitConverter::m_m_ToLengthTable.size());
    EXPECT_EQ(3u, CUnitConverter::m_kelvin_ToTemperatureOffsetTable.size());
}

// Refilling touches static tables that the other tests read, so it is done in a child process and
// this process keeps its own tables.
TEST(UnitConverterTables, FillingAgainChangesNothing) {
    units_test::ScratchFolder scratch;
    ASSERT_FALSE(scratch.Path().empty());
    const int rc = units_test::RunInChild(scratch.Path(), [] {
        const std::vector<const CUnitConverter::Table*> tables = {
            &CUnitConverter::m_LengthTo_m_Table,
            &CUnitConverter::m_mpers_ToVelocityTable,
            &CUnitConverter::m_s_ToTimeTable,
            &CUnitConverter::m_kelvin_ToTemperatureGainTable,
            &CUnitConverter::m_TemperatureTo_kelvin_OffsetTable,
            &CUnitConverter::m_pa_ToPressureTable,
            &CUnitConverter::m_FlowTo_ls_Table,
            &CUnitConverter::m_l_hkm_ToFuelConsumptionTable,
            &CUnitConverter::m_km_l_ToFuelEconomyTable,
            &CUnitConverter::m_rpm_ToRPMTable};
        // Copies of the contents, not pointers: the pointers in "tables" lead to the live tables,
        // which would compare equal to themselves after the refill.
        std::vector<CUnitConverter::Table> before;
        for (const auto* t : tables) before.push_back(*t);
        IUnitConverter::InitializeTables();
        for (size_t i = 0; i < tables.size(); ++i) EXPECT_EQ(before[i], *tables[i]) << i;
    });
    EXPECT_EQ(0, rc);
}

}  // namespace
