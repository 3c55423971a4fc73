// Lookups of the unit conversion data: quantity rows, conversion entries,
// unit checks and decimals.
#include <gtest/gtest.h>

#include <string>

#include "_tables_funzioni_pvt.h"
#include "qel_funzioni.h"

namespace {

std::string Nome(const s_converter_data* cd) {
    return cd == nullptr ? "<null>" : std::string(cd->name, strnlen(cd->name, sizeof cd->name));
}

std::string Riga(_t_qel_funpos fid) {
    const s_uib_grandezza_fisica* r = qelFunGetUIVs(fid);
    return r == nullptr ? "<none>" : r->nome;
}

}  // namespace

TEST(UnitRows, RowLookup) {
    struct Case {
        u32 fid;
        const char* row;
    };
    const Case cases[] = {
        {0x1091, "Water Temp"},             // temperature, water
        {0x8091, "Intake Air Temp"},        // temperature, air, admission
        {0x28091, "Air Temp"},              // temperature, air, position 5
        {0x0211, "Temperature"},            // temperature, brake fluid: the general row
        {0x30011, "Temperature"},           // head temperature: a variant of the general row
        {0xB9512, "ECU Unix System Time"},  // time, master clock, ECU GPS position
        {0xA9512, "Time"},                  // time, master clock, GPS position
        {0x10, "Speed"},
        {0x3070010, "Speed"},
        {0x0C9E, "AFR"},
        {0xA998C, "GPS Accuracy"},
        {0x001C, "<none>"},  // custom quantity
        {0x0000, "<none>"},
        {0x2628, "<none>"},  // the end row is never an answer
    };
    for (const Case& c : cases) EXPECT_EQ(Riga(c.fid), c.row) << std::hex << c.fid;
    // The second row of that name is the one taken for object 42.
    EXPECT_EQ(qelFunGetUIVs(0xB9512u), &uib_grandezza_fisica_uiv[73]);
    EXPECT_EQ(qelFunGetUIVs(0xBA512u), &uib_grandezza_fisica_uiv[72]);
}

TEST(UnitRows, ConversionEntries) {
    EXPECT_FLOAT_EQ(qelFunGetConvData(0x10u, "mph")->scale, 0.621371f);
    EXPECT_EQ(qelFunGetConvData(0x10u, "furlong"), &kmh_udm_associate[0]);
    EXPECT_EQ(qelFunGetConvData(0x10u, ""), &kmh_udm_associate[0]);
    EXPECT_EQ(qelFunGetConvData(0x10u, nullptr), NULL_udm_associate);
    EXPECT_EQ(qelFunGetConvData(0x1Cu, "mph"), NULL_udm_associate);
    EXPECT_EQ(qelFunGetConvData(0x16u, "USgal"), &l_udm_associate[1]) << "alias followed";
    EXPECT_EQ(qelFunGetConvData(0x0C9Eu, "AFR"), &afr_udm_associate[1]);
    EXPECT_EQ(qelFunGetConvData(0x0C9Eu, "x"), &afr_udm_associate[0]) << "first entry, alias not followed";
    EXPECT_EQ(qelFunGetConvData(0x18u, "USgal/h"), &l_sec_udm_associate[5]);
    // Names compare whole: a prefix is not a match.
    EXPECT_EQ(qelFunGetConvData(0x16u, "USga"), &l_udm_associate[0]);
    EXPECT_EQ(qelFunGetConvData(0x16u, "USgal2"), &l_udm_associate[0]);

    EXPECT_EQ(qelFunGetConvDataUIB(0x10u), &kmh_udm_associate[0]);
    EXPECT_EQ(qelFunGetConvDataUIB(0x0C9Eu), &afr_udm_associate[0]);
    EXPECT_EQ(qelFunGetConvDataUIB(0x1Cu), nullptr);

    float v = 100.0f;
    EXPECT_EQ(qelFunGetUivMisConv(0x11u, "F", &v), &v);
    EXPECT_FLOAT_EQ(v, 212.0f);
    EXPECT_FLOAT_EQ(*qelFunGetUivMisConvReverse(0x11u, "F", &v), 100.0f);
    v = 7.5f;
    EXPECT_FLOAT_EQ(*qelFunGetUivMisConv(0x1Cu, "F", &v), 7.5f) << "identity without a row";
    EXPECT_EQ(qelFunGetUivMisConv(0x11u, "F", nullptr), nullptr);
    EXPECT_FLOAT_EQ(converti_uib_to_uiv(&C_udm_associate[1], -40.0f), -40.0f);
    EXPECT_FLOAT_EQ(converti_uiv_to_uib(&bar_udm_associate[2], 250.0f), 2.5f);
}

TEST(UnitRows, UnitChecksAndDecimals) {
    EXPECT_EQ(Nome(qelFunCheckStringaUdmDefault(0x1091u, "F", "")), "F");
    EXPECT_EQ(Nome(qelFunCheckStringaUdmDefault(0x1091u, "K", "")), "C");
    EXPECT_EQ(qelFunCheckStringaUdmDefault(0x1Cu, "F", ""), NULL_udm_associate);
    EXPECT_EQ(Nome(qelFunCheckStringaUdmDefault(0x16u, "USgal", "")), "gal");
    EXPECT_EQ(Nome(qelFunCheckStringaUdmDefault(0x0C9Eu, "x", "")), "A/F")
        << "no match: first entry, alias followed";
    EXPECT_EQ(Nome(qelFunCheckStringaUdmDefault(0x1091u, nullptr, nullptr)), "C");

    struct Case {
        u32 fid;
        const char* unit;
        s32 def, max, min;
    };
    const Case cases[] = {
        {0x8, "km", 3, 3, 0},  // distance in km
        {0x8, "zz", 0, 0, 0},  // unknown: the first entry "m"
        {0x1091, "C", 1, 1, 0},   {0x1091, "F", 1, 1, 0},
        {0x16, "USgal", 2, 3, 0},  // alias followed to "gal"
        {0x0C9E, "zz", 2, 2, 0},   // first entry itself
        {0x195, "V", 1, 1, 1},    {0x0A07, "deg", 6, 7, 5},
        {0x1C, "F", 0, 0, 0},  // no row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        EXPECT_EQ(qelFunGetNumDecimaliDefault(c.fid, c.unit, ""), c.def) << std::hex << c.fid;
        EXPECT_EQ(qelFunGetNumDecimaliMax(c.fid, c.unit, ""), c.max) << std::hex << c.fid;
        EXPECT_EQ(qelFunGetNumDecimaliMin(c.fid, c.unit, ""), c.min) << std::hex << c.fid;
    }
}

TEST(UnitRows, AutoCalibration) {
    EXPECT_EQ(qelFunGetValoreAutoCal(0x1203u), -1.0f);                // vertical acceleration
    EXPECT_EQ(qelFunGetValoreAutoCal(0x1203u | (13u << 15)), -1.0f);  // whatever the other fields
    EXPECT_EQ(qelFunGetValoreAutoCal(0x1103u), 0.0f);
    EXPECT_EQ(qelFunGetValoreAutoCal(0x1204u), 0.0f);
}
