// The compiled-in tables of the legacy sensor database, checked against
// independent, compact forms of the same data, and their lookups.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "DBSensori.h"
#include "_tables_sensori.h"

namespace {

// Compares the compiled-in arrays with a second notation of the same rows: grouped sensor codes,
// joined strings and short case lists. The data is read in two ways, straight from the k... arrays
// and through the lookups of a CDBSensori that a test builds for itself, so a wrong row and a
// wrong search both show. Numeri and SensoriCompatti expand the grouped codes into a map that can
// be compared whole. The lookups treat a missing key differently from table to table, and the
// tests pin each behaviour. Row totals recur in several tests, so a new row means changing the
// compact form and those totals together.
typedef CTsSensori::SENSORE_DB SENSORE_DB;
typedef CTsConvUnitaBase::CONV_UNITA_BASE_DB CONV;

// Codes by base unit and kind. Several kinds in one row pair up with its codes in order.
struct Gruppo {
    int base;
    const char* kinds;
    // Comma-separated codes, where "59-61" stands for 59, 60 and 61. Numeri reads this notation,
    // so a new entry must keep to plain numbers and ranges with both ends included.
    const char* codes;
};
// A base unit has one row for each kind it is used with, and a code may stand in one row only. A
// sensor added to the table needs its code here, and the totals 277 and the count of its kind in
// RowCounts change with it; if it is a kind 1 sensor without coefficients of its own, the 222 in
// the coefficient test changes as well.
const Gruppo kGruppi[] = {
    {10, "1", "201"},                 // 10 "Hz"
    {20, "0", "19, 20, 9002, 9003"},  // 20 "C"
    {20, "1",
     "5, 45, 55, 59-61, 75, 81-83, 85, 88, 91, 92, 95, 96, 100, 107, 109, 112, 114-116, 118, 122, 123, "
     "139, 158, 159, 173, 174, 210, 241, 302, 305, 327, 328, 503, 512-515"},  // 20 "C"
    {30, "0", "9000, 9001"},                                                  // 30 "km/h"
    {30, "1", "93, 111, 121, 161, 167, 170, 185, 186, 3001"},                 // 30 "km/h"
    {30, "2", "1, 38"},                                                       // 30 "km/h"
    {31, "1", "337, 338"},                                                    // 31 "m/s"
    {40, "0", "9004, 9005"},                                                  // 40 "bar"
    {40, "1",
     "52, 53, 84, 89, 101, 108, 110, 113, 119, 124, 143, 144, 169, 180, 208, 212, 242, 244, 248, 300, "
     "301, 303, 304, 307, 308, 329"},                                            // 40 "bar"
    {41, "1", "87, 94, 97, 126, 140, 330"},                                      // 41 "mbar"
    {42, "1", "125, 175, 243, 306"},                                             // 42 "kPa"
    {43, "1", "103, 117, 209, 213, 216, 319, 322, 506-511, 516, 517, 530-535"},  // 43 "psi"
    {44, "1", "219"},                                                            // 44 "kg/cm^2"
    {45, "1", "220"},                                                            // 45 "mmHg"
    {50, "0", "10, 11, 78, 79, 198, 401-404"},                                   // 50 "g"
    {50, "1", "171, 310, 326, 405, 406, 410-414"},                               // 50 "g"
    {51, "1", "202, 3003, 3004"},                                                // 51 "m/s^2"
    {60, "1", "335, 340"},                                                       // 60 "s"
    {61, "1", "137, 191, 207, 217, 226"},                                        // 61 "ms"
    {62, "1", "149"},                                                            // 62 "us"
    {70, "1", "127, 136, 138, 151, 165, 177, 195, 218"},                         // 70 "deg"
    {71, "1", "204, 3005, 3006"},                                                // 71 "rad"
    {80, "1", "9, 133, 148, 150, 156, 162, 164, 179, 225, 309, 316, 407, 408"},  // 80 "%"
    {90, "0", "70, 86, 90, 98, 99, 104, 1000"},                                  // 90 "#"
    {90, "1",
     "67, 102, 130, 132, 147, 152, 153, 155, 160, 189, 190, 194, 196, 221, 222, 240, 313, 333, 504, "
     "600"},                                                       // 90 "#"
    {101, "1", "332, 336"},                                        // 101 "m"
    {102, "0", "7, 8"},                                            // 102 "mm"
    {102, "1", "325"},                                             // 102 "mm"
    {102, "2", "30"},                                              // 102 "mm"
    {110, "0", "68, 76"},                                          // 110 "V"
    {110, "1", "17, 72, 129, 131, 134, 142, 157, 184, 199, 206"},  // 110 "V"
    {111, "1", "18, 46, 73, 74, 341"},                             // 111 "mV"
    {120, "0", "42, 320, 321"},                                    // 120 "deg/s"
    {120, "1", "166, 168, 247, 311"},                              // 120 "deg/s"
    {121, "1", "203, 3007"},                                       // 121 "rad/s"
    {122, "1", "120, 135, 163, 312, 314"},                         // 122 "rpm"
    {122, "2", "0, 77"},                                           // 122 "rpm"
    {125, "1", "331"},                                             // 125 "deg/ms"
    {126, "1", "334"},                                             // 126 "krpm"
    {130, "1", "128, 176, 215, 502"},                              // 130 "A/F"
    {130, "101, 103, 104", "58, 105, 106"},                        // 130 "A/F"
    {131, "1", "141, 211, 501"},                                   // 131 "lambda"
    {131, "2", "500, 10505"},                                      // 131 "lambda"
    {131, "102", "12"},                                            // 131 "lambda"
    {140, "1", "318"},                                             // 140 "kW"
    {171, "1", "172, 200"},                                        // 171 "Nm"
    {180, "1", "192, 193, 197, 315, 342"},                         // 180 "l"
    {182, "1", "339"},                                             // 182 "gal"
    {190, "1", "205, 245"},                                        // 190 "A"
    {200, "1", "214"},                                             // 200 "gal/h"
    {201, "1", "223"},                                             // 201 "mgal"
    {202, "1", "224"},                                             // 202 "ml"
    {203, "1", "323"},                                             // 203 "L/h"
    {204, "1", "324"},                                             // 204 "L/100km"
    {254, "0", "999"},                                             // 254 ""
    {254, "1", "3000, 3002"},                                      // 254 ""
};

// Splits at the commas and turns each item into one number or a run of numbers, kept in the order
// written, because SensoriCompatti pairs kinds and codes by position. An empty text gives an empty
// list; an item that does not start with a number makes std::stoi throw, which fails the test that
// asked.
std::vector<int> Numeri(const std::string& text) {
    std::vector<int> out;
    std::stringstream ss(text);
    std::string item;
    while (std::getline(ss, item, ',')) {
        // The search starts at the second character, so a minus sign that opens the text is not
        // taken for a range. Items after a comma begin with a space, which std::stoi skips: "
        // 59-61" has its dash at position 3 and splits into " 59" and "61".
        const size_t dash = item.find('-', 1);
        if (dash == std::string::npos) {
            out.push_back(std::stoi(item));
        } else {
            // Both ends belong to the range, so "506-511" adds six codes.
            for (int c = std::stoi(item.substr(0, dash)); c <= std::stoi(item.substr(dash + 1)); ++c)
                out.push_back(c);
        }
    }
    return out;
}

// code -> (base, kind) from the compact form.
std::map<int, std::pair<int, int>> SensoriCompatti() {
    std::map<int, std::pair<int, int>> m;
    for (const Gruppo& g : kGruppi) {
        const std::vector<int> kinds = Numeri(g.kinds), codes = Numeri(g.codes);
        for (size_t i = 0; i < codes.size(); ++i) {
            // A single kind holds for the whole row. Otherwise kinds and codes go in step: in the
            // row for base 130, code 58 gets 101, 105 gets 103 and 106 gets 104. With fewer kinds
            // than codes, at() throws instead of reading past the end.
            const int kind = kinds.size() == 1 ? kinds[0] : kinds.at(i);
            // emplace refuses a code that is already in the map, so a code written in two rows is
            // reported here and its first entry stays. Plain assignment would hide the mistake by
            // overwriting. EXPECT is needed because the ASSERT macros cannot be used in a function
            // that returns a value.
            EXPECT_TRUE(m.emplace(codes[i], std::make_pair(g.base, kind)).second) << codes[i];
        }
    }
    return m;
}

TEST(SensorTables, RowCounts) {
    EXPECT_EQ(64u, kNumStringheUnita);
    EXPECT_EQ(152u, kNumUnitaVisualizzate);
    EXPECT_EQ(214u, kNumConvUnitaBase);
    EXPECT_EQ(277u, kNumSensori);
    EXPECT_EQ(4u, kNumSpezzate);

    unsigned flags = 0;
    // Adding up the flags counts the flagged rows only because the flag is 0 or 1; the 58 matches
    // the number of pairs listed in ConversionFlagsAndTellingRows.
    for (unsigned i = 0; i < kNumConvUnitaBase; ++i) flags += kConvUnitaBase[i].reciproco;
    EXPECT_EQ(58u, flags);

    std::map<int, unsigned> kinds;
    for (unsigned i = 0; i < kNumSensori; ++i) ++kinds[kSensori[i].tipo];
    // The counts add up to the 277 sensors: 32 + 234 + 7 + 4 single ones. Comparing whole maps
    // also catches a kind that is not listed here.
    const std::map<int, unsigned> expected = {{0, 32},  {1, 234}, {2, 7},  {101, 1},
                                              {102, 1}, {103, 1}, {104, 1}};
    EXPECT_EQ(expected, kinds);
}

// Each row is looked up by its own key and must come back with its own values. If two rows shared
// a key but differed in content, one lookup result could not match both, and the test would fail
// for one of them.
TEST(SensorTables, NoKeyRepeatsSoEveryRowIsFound) {
    CDBSensori db;
    for (unsigned i = 0; i < kNumStringheUnita; ++i)
        EXPECT_EQ(kStringheUnita[i].testo, db.GetTsUnitaBase()->GetStringaUnita(kStringheUnita[i].codice));
    for (unsigned i = 0; i < kNumUnitaVisualizzate; ++i) {
        u8 base = 0;
        EXPECT_EQ(1, db.GetTsUnitaVisu()->Get(kUnitaVisualizzate[i].codice, base));
        EXPECT_EQ(kUnitaVisualizzate[i].base, base) << kUnitaVisualizzate[i].codice;
    }
    for (unsigned i = 0; i < kNumConvUnitaBase; ++i) {
        const SRigaConvUnitaBase& r = kConvUnitaBase[i];
        CONV* rec = nullptr;
        // ASSERT rather than EXPECT, since rec starts as null and is dereferenced in the next
        // checks.
        ASSERT_EQ(1, db.GetTsConvUnitaBase()->Get(r.da, r.a, rec));
        EXPECT_EQ(r.scala, rec->scala) << int(r.da) << ">" << int(r.a);
        EXPECT_EQ(r.offset, rec->offset);
        EXPECT_EQ(r.reciproco, rec->reciproco);
    }
    std::set<int> codes;
    for (unsigned i = 0; i < kNumSensori; ++i) {
        SENSORE_DB* rec = nullptr;
        ASSERT_EQ(1, db.GetTsSensori()->Get(kSensori[i].codice, rec));
        EXPECT_EQ(kSensori[i].codice, rec->codice);
        // Comparing the code alone would also succeed for a repeated row, because the first match
        // carries the same code. The set is what reveals the repetition.
        EXPECT_TRUE(codes.insert(kSensori[i].codice).second) << kSensori[i].codice;
    }
}

TEST(SensorTables, UnitTextsInCompactForm) {
    const std::string compact =
        "10=Hz|11=kHz|20=C|21=F|30=km/h|31=m/s|32=mph|33=cm/s|34=km/h|35=ft/"
        "s|40=bar|41=mbar|42=kPa|43=psi|44=kg/cm^2|45=mmHg|46=inHg|50=g|51=m/s^2|52=Neg "
        "g|60=s|61=ms|62=us|63=min|70=deg|71=rad|80=%|90=#|100=km|101=m|102=mm|103=in|104=ft|105=mi|106=cm|"
        "110=V|111=mV|120=deg/s|121=rad/s|122=rpm|123=rpm/100|124=rps|125=deg/ms|126=krpm|127=min/km|128=m/"
        "min|130=A/F|131=lambda|140=kW|141=W|142=hp|143=cv|171=Nm|180=l|182=gal|190=A|200=gal/"
        "h|201=mgal|202=ml|203=L/h|204=L/100km|240=in|250=_|254=";
    std::string typed;
    // The rows are joined in table order, so a row that moved, is missing or appears twice changes
    // the string as much as a changed text does.
    for (unsigned i = 0; i < kNumStringheUnita; ++i)
        typed += (i ? "|" : "") + std::to_string(kStringheUnita[i].codice) + "=" + kStringheUnita[i].testo;
    EXPECT_EQ(compact, typed);

    CDBSensori db;
    // An empty text and a missing code give the same answer, so the returned string cannot tell a
    // caller whether the code exists. Code 160 is such a case: displayed unit 1400 has it as its
    // base, yet it has no text row.
    EXPECT_EQ("", db.GetTsUnitaBase()->GetStringaUnita(254));  // present, empty text
    EXPECT_EQ("", db.GetTsUnitaBase()->GetStringaUnita(255));  // absent
    EXPECT_EQ("", db.GetTsUnitaBase()->GetStringaUnita(160));
    EXPECT_EQ("min/km", db.GetTsUnitaBase()->GetStringaUnita(127));
}

TEST(SensorTables, DisplayedUnitsByBlock) {
    // Base codes of consecutive displayed codes from the start of each block.
    const std::vector<std::pair<int, std::string>> blocks = {
        {100, "20 20 21 21"},
        {200, "30 30 32 32 31 31 33 127 128 35 35"},
        {300, "40 40 40 41 43 42 42 43 43 40 44 44 44 45 45 45 46 46 46"},
        {400, "50 50 51 51 50 50 51 51 52"},
        {500, "60 60 60 60 61 61 61 62 61"},
        {600, "70 70 71 71 70"},
        {700, "80 80 80"},
        {800, "90 90 90 90"},
        {900, "100 100 100 101 101 101 102 103 103 104 104 105 105 102 101 106 105"},
        {1000, "110 110 110 111 111 110 111"},
        {1100, "120 120 121 121 122 123 124 121 121 125 126"},
        {1200, "130 130 130 130 131 131 131 131"},
        {1300, "140 140 140 141 142 143"},
        {1400, "160 161 161 162"},
        {1500, "171 170 170 172 171"},
        {1600, "180 180 180 181 181 181 182 182 182 180"},
        {1800, "190 190"},
        {1900, "200 200 201 202 203"},
        {2000, "204"},
    };
    // The blocks with gaps, as displayed>base.
    const std::string gaps =
        "10>90 20>102 30>90 40>150 50>10 51>10 52>11 60>250 1700>240 1710>254 1711>254 1712>254";

    std::map<int, int> expected;
    for (const auto& b : blocks) {
        std::stringstream ss(b.second);
        int base = 0;
        // The read is the loop condition, so the block ends with its text and the code moves on by
        // one for each number: "20 20 21 21" from 100 gives 100 and 101 base 20, 102 and 103 base
        // 21. A number left out would shift the rest of its block.
        for (int code = b.first; ss >> base; ++code) expected[code] = base;
    }
    std::stringstream ss(gaps);
    // std::stoi stops at the first character that is not a digit, so "10>90" yields 10 for the
    // key, and the part after the '>' yields 90.
    std::string pair;
    while (ss >> pair) expected[std::stoi(pair)] = std::stoi(pair.substr(pair.find('>') + 1));
    // Checks the compact form itself before it is used: 140 codes from the blocks plus 12 from the
    // gaps. A block that ran into another code would overwrite it and leave fewer than 152.
    ASSERT_EQ(152u, expected.size());

    std::map<int, int> table;
    for (unsigned i = 0; i < kNumUnitaVisualizzate; ++i)
        table[kUnitaVisualizzate[i].codice] = kUnitaVisualizzate[i].base;
    EXPECT_EQ(expected, table);

    CDBSensori db;
    // Starts at a value other than 0, so that the 0 after the failed lookup proves that a miss
    // writes to base and does not leave it alone.
    u8 base = 7;
    EXPECT_EQ(0, db.GetTsUnitaVisu()->Get(99, base));
    EXPECT_EQ(0, base);
    EXPECT_EQ(1, db.GetTsUnitaVisu()->Get(207, base));
    EXPECT_EQ(127, base);
    EXPECT_EQ(1, db.GetTsUnitaVisu()->Get(1400, base));
    EXPECT_EQ(160, base);
    EXPECT_EQ(1, db.GetTsUnitaVisu()->Get(1710, base));
    EXPECT_EQ(254, base);
}

// The flag has to be listed pair by pair because it does not follow from the units: 33>33 carries
// it and 21>21 does not, 31>128 carries it and 31>35 does not.
TEST(SensorTables, ConversionFlagsAndTellingRows) {
    const std::string flagged =
        "20>21 21>20 30>31 30>32 31>30 31>32 32>30 32>31 33>33 33>31 33>30 33>32 31>33 30>33 32>33 30>34 "
        "31>34 32>34 33>34 34>30 34>31 34>32 34>33 33>127 31>127 31>128 40>43 41>43 43>40 43>41 101>103 "
        "102>103 103>101 103>102 100>105 105>100 106>106 106>100 106>102 106>101 106>103 106>104 106>105 "
        "100>106 101>106 102>106 103>106 104>106 105>106 131>130 180>181 180>182 190>190 203>203 200>200 "
        "200>203 203>200 204>204";
    std::string typed;
    for (unsigned i = 0; i < kNumConvUnitaBase; ++i)
        if (kConvUnitaBase[i].reciproco)
            typed += (typed.empty() ? "" : " ") + std::to_string(kConvUnitaBase[i].da) + ">" +
                     std::to_string(kConvUnitaBase[i].a);
    EXPECT_EQ(flagged, typed);

    struct Case {
        int from, to;
        float scale, offset;
        int flag;
    };
    const Case cases[] = {
        {20, 21, 1.8f, 32.0f, 1},          {21, 20, 0.55f, -17.77f, 1},     {21, 21, 1.0f, 0.0f, 0},
        {31, 127, 0.06f, 0.0f, 1},         {33, 127, 0.0006f, 0.0f, 1},     {31, 128, 60.0f, 0.0f, 1},
        {31, 35, 3.28f, 0.0f, 0},          {40, 43, 14.5f, 0.0f, 1},        {50, 52, -1.0f, 0.0f, 0},
        {62, 60, 1e-6f, 0.0f, 0},          {105, 102, 1609344.0f, 0.0f, 0}, {102, 105, 6.213712e-7f, 0.0f, 0},
        {120, 123, 0.001666667f, 0.0f, 0}, {200, 203, 3.78f, 0.0f, 1},      {250, 250, 1.0f, 0.0f, 0},
    };
    CDBSensori db;
    for (const Case& c : cases) {
        CONV* rec = nullptr;
        ASSERT_EQ(1, db.GetTsConvUnitaBase()->Get(c.from, c.to, rec)) << c.from << ">" << c.to;
        // The comparison is exact, so the rounded factors are part of what is kept: 21>20 must
        // hold 0.55f, and a finer 0.5556f would fail.
        EXPECT_EQ(c.scale, rec->scala) << c.from << ">" << c.to;
        EXPECT_EQ(c.offset, rec->offset) << c.from << ">" << c.to;
        EXPECT_EQ(c.flag, rec->reciproco) << c.from << ">" << c.to;
    }
    // A miss in this table returns 0 and leaves the caller's pointer as it was, which a pointer to
    // a local record makes visible. The sensor lookup differs: there a miss supplies a record of
    // zeros.
    CONV untouched(5, 6, 0);
    CONV* rec = &untouched;
    EXPECT_EQ(0, db.GetTsConvUnitaBase()->Get(20, 30, rec));
    EXPECT_EQ(&untouched, rec);
    EXPECT_EQ(0, db.GetTsConvUnitaBase()->Get(0, 0, rec));
    EXPECT_EQ(&untouched, rec);
    // Any non-zero flag is stored as 1.
    EXPECT_EQ(1, CONV(1, 0, 7).reciproco);
    EXPECT_EQ(0, CONV().reciproco);
}

TEST(SensorTables, SensorCodesByBaseUnitAndKind) {
    const std::map<int, std::pair<int, int>> compact = SensoriCompatti();
    EXPECT_EQ(277u, compact.size());
    std::map<int, std::pair<int, int>> table;
    for (unsigned i = 0; i < kNumSensori; ++i)
        table[kSensori[i].codice] = std::make_pair(int(kSensori[i].unita), int(kSensori[i].tipo));
    // Whole maps are compared, so a code found on one side only fails as well as a wrong unit or
    // kind. The loop below repeats the check through the lookup.
    EXPECT_EQ(compact, table);

    CDBSensori db;
    for (const auto& e : compact) {
        SENSORE_DB* rec = nullptr;
        ASSERT_EQ(1, db.GetTsSensori()->Get(e.first, rec)) << e.first;
        EXPECT_EQ(e.second.first, rec->unita) << e.first;
        EXPECT_EQ(e.second.second, rec->tipo) << e.first;
    }
}

// The row 0, 0, 0, 1, 0 passes the raw value on, so position 3 is the linear factor and position 4
// the constant. For code 45 a raw 2500 gives 0.12 * 2500 - 273.15 = 26.85.
TEST(SensorTables, TellingCoefficientsRoundedToFloat) {
    struct Case {
        int code, base;
        double c[5];
    };
    const Case cases[] = {
        {5, 20, {1.6037e-13, 1.6454e-9, -1.189e-5, 0.31, -2.22}},
        {17, 110, {0, 0, 0, 0.001220703, 0}},
        {72, 110, {0, 0, 0, 0.001220703, 0}},
        {45, 20, {0, 0, 0, 0.12, -273.15}},
        {52, 40, {-2.34896e-14, 2.08466e-10, -5.03418e-7, 0.001825642, -0.35}},
        {55, 20, {0, -1.90083e-10, 1.31648e-5, -0.07, 125.78}},
        {75, 20, {0, 0, 0, -0.2, 236.58}},
        {335, 60, {0, 0, 0, 0.01, 0}},
        {337, 31, {0, 0, 0, 0.1, 0}},
        {338, 31, {0, 0, 0, 0.01, 0}},
        {3003, 51, {0, 0, 0, 0.00625, -100}},
        {3004, 51, {0, 0, 0, 0.00625, -100}},
    };
    CDBSensori db;
    // Collects the codes checked in the first loop, so that the second can tell them from the kind
    // 1 rows that must hold the pass-through coefficients.
    std::set<int> telling;
    for (const Case& c : cases) {
        telling.insert(c.code);
        SENSORE_DB* rec = nullptr;
        ASSERT_EQ(1, db.GetTsSensori()->Get(c.code, rec));
        EXPECT_EQ(c.base, rec->unita) << c.code;
        EXPECT_EQ(1, rec->tipo) << c.code;
        // The expected values are written as doubles and rounded to float before an exact
        // comparison; without the rounding, 0.31 as a double would differ from the stored float.
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(static_cast<float>(c.c[k]), rec->coeff[k]) << c.code << " " << k;
    }
    // Every other polynomial row is marked as not given and passes the raw value on.
    unsigned notGiven = 0;
    for (unsigned i = 0; i < kNumSensori; ++i) {
        const SRigaSensore& r = kSensori[i];
        if (r.tipo != 1) {
            EXPECT_EQ(kCoeffNonLetti, r.origine) << r.codice;
            continue;
        }
        if (telling.count(r.codice)) {
            EXPECT_EQ(kCoeffDati, r.origine) << r.codice;
            continue;
        }
        ++notGiven;
        EXPECT_EQ(kCoeffNonDati, r.origine) << r.codice;
        SENSORE_DB* rec = nullptr;
        db.GetTsSensori()->Get(r.codice, rec);
        const float expected[5] = {0, 0, 0, 1, 0};
        for (int k = 0; k < 5; ++k) EXPECT_EQ(expected[k], rec->coeff[k]) << r.codice;
    }
    // The 234 rows of kind 1 less the 12 cases above.
    EXPECT_EQ(222u, notGiven);
}

TEST(SensorTables, SensorLookupEdgeCases) {
    CDBSensori db;
    SENSORE_DB* rec = nullptr;
    EXPECT_EQ(1, db.GetTsSensori()->Get(12, rec));
    EXPECT_EQ(102, rec->tipo);
    EXPECT_EQ(131, rec->unita);
    EXPECT_EQ(1, db.GetTsSensori()->Get(999, rec));
    EXPECT_EQ(254, rec->unita);
    EXPECT_EQ(0, rec->tipo);
    // One code below the lowest, two in gaps (2, and 998 just before 999) and one past the
    // highest, 10505. A miss still sets rec, to a record of zeros. Code 0 is a real sensor with
    // unit 122 and kind 2, so the return value, not a zero code, tells a miss.
    for (int missing : {-1, 998, 2, 10506}) {
        EXPECT_EQ(0, db.GetTsSensori()->Get(missing, rec)) << missing;
        EXPECT_EQ(0, rec->codice);
        EXPECT_EQ(0, rec->unita);
        EXPECT_EQ(0, rec->tipo);
        for (float c : rec->coeff) EXPECT_EQ(0.0f, c);
    }
    // A write through the default record does not survive to the next miss.
    rec->unita = 40;
    // rec still points to the record supplied by the last miss of the loop, so the 40 was written
    // there; the next miss must present zeros again.
    EXPECT_EQ(0, db.GetTsSensori()->Get(998, rec));
    EXPECT_EQ(0, rec->unita);
}

TEST(SensorTables, BrokenLines) {
    CDBSensori db;
    int t[16][2];
    std::fill(&t[0][0], &t[0][0] + 32, 9);
    EXPECT_EQ(0, db.GetTsPuntiSpezzate()->GetTabella(100, t));
    for (int k = 0; k < 16; ++k) EXPECT_TRUE(t[k][0] == 0 && t[k][1] == 0);

    // First and last point of each line, and the direction of its outputs.
    struct Case {
        int key, in0, out0, in15, out15;
        bool rising;
    };
    const Case cases[] = {
        {101, 384, 67, 3904, 5335, true},
        {102, 45, 1024, 737, 964, false},
        {103, 0, 570, 4089, 1330, true},
        {104, 390, 1410, 772, 580, false},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(1, db.GetTsPuntiSpezzate()->GetTabella(c.key, t)) << c.key;
        EXPECT_EQ(c.in0, t[0][0]);
        EXPECT_EQ(c.out0, t[0][1]);
        EXPECT_EQ(c.in15, t[15][0]);
        EXPECT_EQ(c.out15, t[15][1]);
        for (int k = 1; k < 16; ++k) {
            // Inputs must rise strictly, even on the lines whose outputs fall. Two equal inputs
            // would leave the slope between neighbouring points without a divisor.
            EXPECT_LT(t[k - 1][0], t[k][0]) << c.key << " " << k;
            if (c.rising)
                EXPECT_LT(t[k - 1][1], t[k][1]) << c.key << " " << k;
            else
                EXPECT_GT(t[k - 1][1], t[k][1]) << c.key << " " << k;
        }
    }
    // A middle point of line 101.
    db.GetTsPuntiSpezzate()->GetTabella(101, t);
    // The checks of ends and direction would accept many other curves. A straight line from (384,
    // 67) to (3904, 5335) would give about 3132 at 2432, where the table has 983, so this point
    // pins the bend.
    EXPECT_EQ(2432, t[8][0]);
    EXPECT_EQ(983, t[8][1]);
}

TEST(SensorTables, AllocatingAgainKeepsOneSetOfTables) {
    CDBSensori db;
    // The constructor has already allocated the tables, which is why the other tests look things
    // up without calling AllocRecordset.
    EXPECT_NE(nullptr, db.GetTsSensori());
    EXPECT_TRUE(db.AllocRecordset());
    EXPECT_TRUE(db.AllocRecordset());
    EXPECT_NE(nullptr, db.GetTsUnitaBase());
    EXPECT_NE(nullptr, db.GetTsUnitaVisu());
    EXPECT_NE(nullptr, db.GetTsConvUnitaBase());
    EXPECT_NE(nullptr, db.GetTsPuntiSpezzate());
    // A fresh set: a record changed in the old one is back to its value.
    SENSORE_DB* rec = nullptr;
    db.GetTsSensori()->Get(5, rec);
    rec->unita = 40;
    EXPECT_TRUE(db.AllocRecordset());
    // Fetches the record again, because the earlier pointer belongs to the set that AllocRecordset
    // replaced. Code that keeps a record pointer across that call has to do the same.
    db.GetTsSensori()->Get(5, rec);
    EXPECT_EQ(20, rec->unita);
    db.FreeRecordset();
    // After FreeRecordset the getters give null, so a lookup chained onto them needs
    // AllocRecordset first.
    EXPECT_EQ(nullptr, db.GetTsSensori());
    EXPECT_EQ(nullptr, db.GetTsUnitaBase());
}

}  // namespace
