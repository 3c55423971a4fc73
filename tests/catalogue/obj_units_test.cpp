/*
 * Checks what the catalogue says about units, decimals, conversions, functions and sides, and
 * finally that a converter built by it applies the conversion to raw samples. Most tests make
 * their own catalogue without channels and query it by function identifier. Unit texts lead to
 * entries in static tables, whose scale and offset turn a value in the base unit into the listed
 * one; conversions that start from another unit are derived from those. Output containers are
 * often filled with stale values first, because the calls are expected to replace their contents
 * and not to add to them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "_tables_funzioni_pvt.h"
#include "funzioni.h"

namespace {

std::unique_ptr<IFunzioni> Catalogo() {
    return std::unique_ptr<IFunzioni>(IFunzioni::CreateMe());
}

}  // namespace

TEST(ObjUnits, BaseUnitAndEquivalentFunction) {
    auto cat = Catalogo();
    struct Caso {
        u32 fid;
        const char* base;
        u32 equivalente;
    };
    // 0x1011 is 32 * 128 + 17 and falls back to the plain quantity 0x11, while 0x1091, 33 * 128 +
    // 17, stands for itself. 0x2628 is 76 * 128 + 40, the quantity and object of the row that ends
    // the name table, and like 0x1C it gives no unit and 0.
    const std::vector<Caso> casi = {
        {0x10, "km/h", 0x10},      {0x1091, "C", 0x1091}, {0x992, " ", 0x992}, {0x1C, "", 0},
        {0x3070010, "km/h", 0x10}, {0x8091, "C", 0x8091}, {0x1011, "C", 0x11}, {0x8, "m", 0x8},
        {0x596, "l", 0x596},       {0x2628, "", 0},
    };
    for (const Caso& c : casi) {
        EXPECT_EQ(c.base, cat->getUnitaBase(c.fid)) << std::hex << c.fid;
        EXPECT_EQ(c.equivalente, static_cast<u32>(cat->getFidEquivalente(c.fid))) << std::hex << c.fid;
    }
}

TEST(ObjUnits, UnitTextCheck) {
    auto cat = Catalogo();
    struct Caso {
        u32 fid;
        const char* udm;
        const char* atteso;
    };
    // Matching is case-sensitive: f is unknown and gives the base unit C. Aliases come back as the
    // unit they stand for, USgal as gal, and a function without units gives an empty text.
    const std::vector<Caso> casi = {
        {0x1091, "F", "F"},      {0x1091, "K", "C"}, {0x1091, "f", "C"},   {0x1C, "C", ""},
        {0x596, "USgal", "gal"}, {0x596, "", "l"},   {0x10, "mph", "mph"}, {0xC9E, "AFR", "A/F"},
    };
    for (const Caso& c : casi)
        EXPECT_EQ(c.atteso, cat->CheckStringaUdmCompatibile(c.fid, c.udm))
            << std::hex << c.fid << " " << c.udm;
}

TEST(ObjUnits, Decimals) {
    auto cat = Catalogo();
    struct Caso {
        u32 fid;
        const char* udm;
        int def, max, min;
    };
    const std::vector<Caso> casi = {
        {0x8, "km", 3, 3, 0},      {0x8, "parsec", 0, 0, 0}, {0x1091, "C", 1, 1, 0},  {0x195, "V", 1, 1, 1},
        {0x596, "USgal", 2, 3, 0}, {0x1C, "x", 0, 0, 0},     {0xA07, "deg", 6, 7, 5},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.udm);
        EXPECT_EQ(c.def, cat->getNumDecimaliDefault(c.fid, c.udm));
        EXPECT_EQ(c.max, cat->getNumDecimaliMax(c.fid, c.udm));
        EXPECT_EQ(c.min, cat->getNumDecimaliMin(c.fid, c.udm));
    }
    struct CasoCheck {
        u32 fid;
        const char* udm;
        int n, atteso;
    };
    // A count inside the range from minimum to maximum is kept; one outside it becomes the
    // default, not the nearest bound. For deg the range is 5 to 7 with default 6, so 4 gives 6,
    // not 5.
    const std::vector<CasoCheck> check = {
        {0x1091, "C", 3, 1}, {0x1091, "C", 0, 0},  {0x1091, "C", -1, 1}, {0x8, "km", 2, 2},
        {0x8, "km", 4, 3},   {0xA07, "deg", 4, 6}, {0xA07, "deg", 5, 5}, {0x1C, "", 0, 0},
    };
    for (const CasoCheck& c : check)
        EXPECT_EQ(c.atteso, cat->CheckNumDecimaliCompatibile(c.fid, c.udm, c.n)) << c.udm << " " << c.n;
}

TEST(ObjUnits, UnitLists) {
    auto cat = Catalogo();
    std::map<std::string, std::string> m = {{"stale", "stale"}};
    // With false the map also has alias keys, so USgal leads to gal; with true they are left out.
    cat->getFunzUIVs(0x596, m, false);
    EXPECT_EQ((std::map<std::string, std::string>{
                  {"l", "l"}, {"gal", "gal"}, {"USgal", "gal"}, {"UKgal", "UKgal"}}),
              m);
    cat->getFunzUIVs(0x596, m, true);
    EXPECT_EQ((std::map<std::string, std::string>{{"l", "l"}, {"gal", "gal"}, {"UKgal", "UKgal"}}), m);
    // The alias entry of the AFR list stands for the second entry.
    cat->getFunzUIVs(0xC9E, m, false);
    EXPECT_EQ((std::map<std::string, std::string>{{"AFR", "A/F"}, {"A/F", "A/F"}}), m);

    std::list<std::string> l = {"stale"};
    cat->getFunzUIVs_Possibili(0x596, l);
    EXPECT_EQ((std::list<std::string>{"l", "gal", "UKgal"}), l);
    cat->getFunzUIVs_Possibili(0x10, l);
    EXPECT_EQ((std::list<std::string>{"km/h", "mph"}), l);
    cat->getFunzUIVs_Possibili(0x1C, l);
    EXPECT_TRUE(l.empty());
    cat->getFunzUIVs(0x1C, m, false);
    EXPECT_TRUE(m.empty());
}

TEST(ObjUnits, ConversionBetweenTwoUnits) {
    auto cat = Catalogo();
    s_converter_data c = cat->getParamConv(0x1091, "C", "F");
    EXPECT_FLOAT_EQ(1.8f, c.scale);
    EXPECT_FLOAT_EQ(32.0f, c.offset);
    EXPECT_STREQ("", c.name);
    EXPECT_EQ(0, c.ndec_default);
    EXPECT_FLOAT_EQ(212.0f, 100.0f * c.scale + c.offset);

    // Inverting F = C * 1.8 + 32 rescales the offset too: C = F / 1.8 - 32 / 1.8, so 212 becomes
    // 117.78 - 17.78 = 100.
    c = cat->getParamConv(0x1091, "F", "C");
    EXPECT_FLOAT_EQ(static_cast<float>(1.0 / 1.8), c.scale);
    EXPECT_FLOAT_EQ(static_cast<float>(-32.0 / 1.8), c.offset);
    EXPECT_NEAR(100.0f, 212.0f * c.scale + c.offset, 1e-4);

    // An alias unit converts as the unit it stands for.
    c = cat->getParamConv(0x596, "l", "USgal");
    EXPECT_FLOAT_EQ(0.264172f, c.scale);

    c = cat->getParamConv(0x10, "mph", "km/h");
    EXPECT_FLOAT_EQ(static_cast<float>(1.0 / 0.621371), c.scale);

    struct Identita {
        u32 fid;
        const char* da;
        const char* a;
    };
    // The same unit twice, a unit unknown to the function, or a function without units give scale
    // 1 and offset 0, so the value passes unchanged; the result does not tell these cases apart.
    for (const Identita& i : std::vector<Identita>{{0x1091, "C", "C"},
                                                   {0x1091, "C", "K"},
                                                   {0x1091, "K", "F"},
                                                   {0x1C, "C", "F"},
                                                   {0x10, "C", "F"}}) {
        c = cat->getParamConv(i.fid, i.da, i.a);
        EXPECT_EQ(1.0f, c.scale) << i.da << "->" << i.a;
        EXPECT_EQ(0.0f, c.offset) << i.da << "->" << i.a;
    }
}

TEST(ObjUnits, ConversionEntryOfAUnit) {
    auto cat = Catalogo();
    // Addresses are compared, so the call must return the table entry itself and not a copy. An
    // alias gives its real unit's entry, an unknown unit the base entry at index 0, and a function
    // without units the neutral table.
    EXPECT_EQ(&l_udm_associate[1], cat->getAllParamConv(0x596, "USgal"));
    EXPECT_EQ(&l_udm_associate[0], cat->getAllParamConv(0x596, "pints"));
    EXPECT_EQ(&kmh_udm_associate[1], cat->getAllParamConv(0x10, "mph"));
    EXPECT_EQ(NULL_udm_associate, cat->getAllParamConv(0x1C, "C"));
}

TEST(ObjUnits, AllConversionsFromAUnit) {
    auto cat = Catalogo();
    std::map<std::string, s_converter_data> m;
    m["stale"] = s_converter_data();
    cat->getAllPossibleParamConv("bar", m);
    // The key set is asserted before the values are read, because m[...] would quietly add a
    // default entry for a missing name. The source unit is not among the targets.
    ASSERT_EQ((std::set<std::string>{"psi", "kPa", "mbar", "inHg"}), [&] {
        std::set<std::string> k;
        for (auto& e : m) k.insert(e.first);
        return k;
    }());
    EXPECT_FLOAT_EQ(14.5038f, m["psi"].scale);
    EXPECT_FLOAT_EQ(100.0f, m["kPa"].scale);
    EXPECT_FLOAT_EQ(1000.0f, m["mbar"].scale);
    EXPECT_FLOAT_EQ(29.5301f, m["inHg"].scale);
    EXPECT_EQ(0, m["inHg"].ndec_default);
    EXPECT_EQ(2, m["inHg"].ndec_max);

    // Relative to the source unit; the first group offering a name wins.
    cat->getAllPossibleParamConv("mph", m);
    EXPECT_EQ(5u, m.size());
    EXPECT_FLOAT_EQ(static_cast<float>(1.0 / 0.621371), m["km/h"].scale);
    // Both factors are relative to km/h, so their quotient converts mph directly: 0.277778 /
    // 0.621371 is about 0.44704 m/s for 1 mph.
    EXPECT_FLOAT_EQ(static_cast<float>(0.277778 / 0.621371), m["m/s"].scale);
    EXPECT_EQ(1u, m.count("cm/s"));
    EXPECT_EQ(1u, m.count("m/min"));
    EXPECT_EQ(1u, m.count("ft/s"));

    cat->getAllPossibleParamConv("F", m);
    ASSERT_EQ(1u, m.size());
    EXPECT_FLOAT_EQ(static_cast<float>(1.0 / 1.8), m["C"].scale);
    EXPECT_FLOAT_EQ(static_cast<float>(-32.0 / 1.8), m["C"].offset);

    // Alias entries are never targets.
    cat->getAllPossibleParamConv("l", m);
    EXPECT_EQ((std::set<std::string>{"gal", "UKgal"}), [&] {
        std::set<std::string> k;
        for (auto& e : m) k.insert(e.first);
        return k;
    }());

    cat->getAllPossibleParamConv("parsec", m);
    EXPECT_TRUE(m.empty());
}

TEST(ObjUnits, FunctionsOfEachQuantity) {
    auto cat = Catalogo();
    std::map<GRANDEZZA_FISICA_FUNZQEL, std::list<SFunzionePerGF>> m;
    // Reading m[g] adds an empty list for an absent quantity, so where the map size matters it is
    // checked before this helper runs.
    auto elenco = [&](GRANDEZZA_FISICA_FUNZQEL g) {
        std::vector<std::pair<u32, std::string>> v;
        for (const SFunzionePerGF& f : m[g]) v.emplace_back(static_cast<u32>(f.fid), f.nome);
        return v;
    };
    typedef std::vector<std::pair<u32, std::string>> Lista;

    cat->getFunzioni(m, {0x98B});
    EXPECT_EQ(1u, m.size());
    EXPECT_EQ((Lista{{0x98B, "Num Lap"}}), elenco(FID_PHI_NUMBER));

    // The plain quantity 0xB lists 0x90B and itself but not 0x98B, the row which the call above
    // reached by its exact identifier.
    cat->getFunzioni(m, {0xB});
    EXPECT_EQ(1u, m.size());
    EXPECT_EQ((Lista{{0x90B, "Lambda Diagn"}, {0xB, "Number"}}), elenco(FID_PHI_NUMBER));

    cat->getFunzioni(m, {0x11});
    EXPECT_EQ((Lista{{0x1091, "Water Temp"},
                     {0x8091, "Intake Air Temp"},
                     {0x40091, "Exhaust Temp"},
                     {0x91, "Air Temp"},
                     {0xB91, "Oil Temp"},
                     {0x911, "Lambda Temp"},
                     {0x2211, "Belt Temp"},
                     {0x30011, "Head Temp"},
                     {0x11, "Temperature"}}),
              elenco(FID_PHI_TEMPERATURE));

    // Two identifiers: each takes its own rows.
    cat->getFunzioni(m, {0x98B, 0x10});
    EXPECT_EQ(2u, m.size());
    EXPECT_EQ((Lista{{0x68010, "Vehicle Spd"}, {0x70010, "Wheel Spd"}}), elenco(FID_PHI_SPEED));

    // An empty filter means no restriction: the functions of 38 quantities come back, without the
    // undefined and custom ones.
    cat->getFunzioni(m, {});
    EXPECT_EQ(38u, m.size());
    EXPECT_EQ(0u, m.count(FID_PHI_UNDEFINED));
    EXPECT_EQ(0u, m.count(FID_PHI_CUSTOM));
    EXPECT_EQ(9u, m[FID_PHI_TEMPERATURE].size());

    cat->getFunzioni(m, {0x1C});
    EXPECT_TRUE(m.empty());
}

TEST(ObjUnits, PositionsAndSidesOfAFunction) {
    auto cat = Catalogo();
    std::map<unsigned, std::string> lati = {{1, "stale"}}, inout = {{1, "stale"}};
    int a = 7, b = 7;
    // The keys are sums of side bits: 0x4000000 front, 0x2000000 rear, 0x1000000 left and 0x800000
    // right, so Front Left is 0x4000000 + 0x1000000 = 0x5000000.
    const std::map<unsigned, std::string> sei = {{0x4000000, "Front"},       {0x5000000, "Front Left"},
                                                 {0x4800000, "Front Right"}, {0x3000000, "Rear Left"},
                                                 {0x2800000, "Rear Right"},  {0x2000000, "Rear"}};
    for (u32 fid : {0x70010u, 0x7020Eu, 0x58014u}) {
        cat->getFunzDettagli(fid, lati, inout, a, b);
        EXPECT_EQ(sei, lati) << std::hex << fid;
        EXPECT_TRUE(inout.empty());
        EXPECT_EQ(-1, a);
        EXPECT_EQ(-1, b);
    }
    // 0x20E is 0x7020E without the position part 0x70000, and without it no sides are offered.
    for (u32 fid : {0x10u, 0x20Eu, 0x1Cu, 0x30011u}) {
        // Refilled in each pass, since the call empties both maps and the next pass would
        // otherwise show nothing.
        lati = {{1, "stale"}};
        inout = {{1, "stale"}};
        a = b = 7;
        cat->getFunzDettagli(fid, lati, inout, a, b);
        EXPECT_TRUE(lati.empty()) << std::hex << fid;
        EXPECT_TRUE(inout.empty()) << std::hex << fid;
        EXPECT_EQ(-1, a);
        EXPECT_EQ(-1, b);
    }
}

TEST(ObjUnits, AllUnits) {
    auto cat = Catalogo();
    std::vector<std::pair<GRANDEZZA_FISICA_FUNZQEL, std::string>> v = {{FID_PHI_TIME, "stale"}};
    cat->getAllPossibleUnits(v);
    std::vector<std::string> velocita, temperatura;
    for (const auto& p : v) {
        if (p.first == FID_PHI_SPEED) velocita.push_back(p.second);
        if (p.first == FID_PHI_TEMPERATURE) temperatura.push_back(p.second);
        EXPECT_NE("stale", p.second);
    }
    EXPECT_EQ((std::vector<std::string>{"km/h", "mph"}), velocita);
    // Eight temperature rows, each listing "C" and "F".
    ASSERT_EQ(16u, temperatura.size());
    for (size_t i = 0; i < temperatura.size(); ++i) EXPECT_EQ(i % 2 == 0 ? "C" : "F", temperatura[i]);
}

TEST(ObjUnits, AutoCalibrationValue) {
    auto cat = Catalogo();
    EXPECT_EQ(-1.0f, cat->getValoreAutoCal(0x1203));
    EXPECT_EQ(-1.0f, cat->getValoreAutoCal(0x1203 | (6u << 15) | (2u << 23)));
    EXPECT_EQ(0.0f, cat->getValoreAutoCal(0x1183));
    EXPECT_EQ(0.0f, cat->getValoreAutoCal(0x1225));
}

TEST(ObjUnits, UnitTextOfAnEntry) {
    struct Caso {
        const char nome[8];
        s32 wide_len;
        const char* atteso;
    };
    // A positive wide_len is a count of name bytes, two per character, capped at the eight of the
    // field: 4 gives km, 100 the same as 8. With 0 or -1 the name is plain text up to the first
    // zero or the end of the field, so it may fill all eight bytes without a terminator.
    const std::vector<Caso> casi = {
        {{0, 'k', 0, 'm', 0, '/', 0, 'h'}, 8, "km/h"},
        {{0, 'k', 0, 'm', 0, '/', 0, 'h'}, 4, "km"},
        {{0, 'k', 0, 'm', 0, '/', 0, 'h'}, 100, "km/h"},  // never past the name
        {{'\xFF', 'x', 0, 0, 0, 'y', 0, 0}, 8, "xy"},     // zero bytes skipped
        {{'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}, -1, "abcdefgh"},
        {{'m', 'p', 'h', 0, 'x', 0, 0, 0}, -1, "mph"},
        {{'m', 'p', 'h', 0, 'x', 0, 0, 0}, 0, "mph"},
    };
    for (const Caso& c : casi) {
        s_converter_data cd;
        std::memcpy(cd.name, c.nome, sizeof(cd.name));
        cd.wide_len = c.wide_len;
        EXPECT_EQ(c.atteso, CFunzioni::GetUDMUnicodeFromTableFw(&cd));
    }
    EXPECT_EQ("", CFunzioni::GetUDMUnicodeFromTableFw(nullptr));
}

TEST(ObjUnits, ConverterFactoryUsesTheUnitEntry) {
    auto cat = Catalogo();
    s_qel_canale ch{};
    ch.fmt = kSMPL_FMT_S16;
    ch.sample_size = 4;
    ch.value_offset = 2;
    const u8 record[4] = {0x00, 0x00, 100, 0};  // 100 at offset 2
    struct Caso {
        u32 fid;
        const char* udm;
        float atteso;
    };
    // An unlisted unit falls back to the base one and gives the raw 100, like the neutral entry; F
    // gives 100 * 1.8 + 32 = 212.
    const std::vector<Caso> casi = {
        {0x10, "mph", 100 * 0.621371f},
        {0x10, "furlong/h", 100.0f},  // not listed: the base unit
        {0x1091, "F", 212.0f},
        {0x1C, "anything", 100.0f},  // no quantity row: neutral entry
    };
    for (const Caso& c : casi) {
        ch.fp_code = c.fid;
        std::unique_ptr<IConverter> conv(
            cat->CreateConverter(&ch, c.fid, c.udm, false, 5, kFORMATO_CONV_SPAZI, 15));
        ASSERT_NE(nullptr, conv);
        ASSERT_TRUE(conv->CanCallNoVerif());
        float v = -1;
        EXPECT_TRUE(conv->GetVal(record, &v)) << c.udm;
        EXPECT_FLOAT_EQ(c.atteso, v) << c.udm;
    }
    // With the value-at-start flag the value is read at the record's first byte.
    const u8 inizio[2] = {50, 0};
    ch.fp_code = 0x10;
    // value_offset is still 2 and the buffer has two bytes, so the flag must make the converter
    // ignore the offset.
    std::unique_ptr<IConverter> conv(
        cat->CreateConverter(&ch, 0x10, "km/h", true, 5, kFORMATO_CONV_SPAZI, 15));
    float v = 0;
    EXPECT_TRUE(conv->GetVal(inizio, &v));
    EXPECT_FLOAT_EQ(50.0f, v);
}
