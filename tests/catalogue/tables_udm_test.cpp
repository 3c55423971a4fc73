// Unit conversion data: the quantity-unit table, its unit lists, position
// variants and the convertible-unit groups.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

#include "_tables_funzioni_pvt.h"

namespace {

// The length is limited to the array size, so a name that fills its array without a terminator is
// still read within bounds.
std::string Nome(const s_converter_data& cd) {
    return std::string(cd.name, strnlen(cd.name, sizeof cd.name));
}

}  // namespace

// Walks the table once and checks its grouping by quantity. The count of 125 includes the end row,
// so the loops over real rows stop at 124.
TEST(UibTable, CountEndRowAndGroupOrder) {
    ASSERT_EQ(kNUM_UIB_GRANDEZZA_FISICA_UIV, 125u);
    const s_uib_grandezza_fisica& end = uib_grandezza_fisica_uiv[124];
    // Here the end mark has position 0, unlike the 0xD2628 that closes the sub-field tables.
    EXPECT_EQ(static_cast<u32>(end.fid), 0x2628u);
    // Holds the quantities whose run has already ended; meeting one of them again means its rows
    // are split.
    std::set<u32> closed;
    for (u32 i = 0; i < 124; ++i) {
        const s_uib_grandezza_fisica& r = uib_grandezza_fisica_uiv[i];
        SCOPED_TRACE(r.nome);
        // An end mark in the middle would cut off the rows behind it for a walk that stops there.
        EXPECT_FALSE(qelFunIsFineTabella(r.fid));
        EXPECT_LT(r.fid.grandezza(), 40u);
        EXPECT_TRUE(r.livello == 0 || r.livello == 2 || r.livello == 3);
        // "Altitude", the short name of row 26, has exactly 8 letters and sits on this limit.
        EXPECT_LE(std::strlen(r.nome_short), 8u);
        // Each quantity forms one run of rows, closed by its general row.
        const bool last_of_run = uib_grandezza_fisica_uiv[i + 1].fid.grandezza() != r.fid.grandezza();
        EXPECT_EQ(closed.count(r.fid.grandezza()), 0u) << "quantity appears in two runs";
        // Looking one row ahead is valid up to index 123, because row 124 is the end row. Its
        // quantity is 0x2628 & 0x7F = 40, outside the allowed range, so the last real run is
        // closed too.
        if (last_of_run) {
            // With object and position at zero the row stands for the bare quantity, such as
            // 0x0012 for time. It is the answer for objects without a row of their own: 0x0211
            // resolves to "Temperature".
            EXPECT_EQ(r.fid.oggetto(), 0u);
            EXPECT_EQ(r.fid.posizione(), 0u);
            // Added only at the end of a run, so that the rows within one run do not trip the
            // check above.
            closed.insert(r.fid.grandezza());
        }
    }
    // Every quantity 1-39 except 28 (custom) has a row.
    EXPECT_EQ(closed.size(), 38u);
    // Quantities below 40 give 40 possible values; leaving out 0 and 28 makes 38, so these checks
    // with the size fix the exact set.
    EXPECT_EQ(closed.count(0), 0u);
    EXPECT_EQ(closed.count(FID_PHI_CUSTOM), 0u);
}

// Checks each list through the rows that use it, with num_udm as its length. A list shared by
// several rows is checked once for each of them.
TEST(UibTable, UnitListsAreConsistent) {
    for (u32 i = 0; i < 124; ++i) {
        const s_uib_grandezza_fisica& r = uib_grandezza_fisica_uiv[i];
        SCOPED_TRACE(r.nome);
        // An unknown unit name falls back to the first entry, so a list must have at least one.
        ASSERT_GE(r.num_udm, 1);
        ASSERT_NE(r.udm, nullptr);
        for (s32 k = 0; k < r.num_udm; ++k) {
            const s_converter_data& cd = r.udm[k];
            EXPECT_EQ(cd.wide_len, -1);
            // strnlen returns the full array size when it finds no terminator, hence the strict
            // comparison.
            EXPECT_LT(strnlen(cd.name, sizeof cd.name), sizeof cd.name) << "name is terminated";
            // Converting back has to undo the scale, which a zero would make impossible.
            EXPECT_GT(cd.scale, 0.0f);
            // The default must lie within the limits, as with latitude in "deg": 5, 6 and 7.
            EXPECT_LE(cd.ndec_min, cd.ndec_default);
            EXPECT_LE(cd.ndec_default, cd.ndec_max);
            // An alias names a canonical entry of the same list.
            EXPECT_GE(cd.alias, -1);
            EXPECT_LT(cd.alias, r.num_udm);
            // An alias must point at another entry that is not an alias itself, so following it
            // once is enough. In the litre list, entry 2 "USgal" has alias 1, and entry 1 has -1.
            if (cd.alias >= 0) {
                EXPECT_NE(cd.alias, k);
                EXPECT_EQ(r.udm[cd.alias].alias, -1);
            }
        }
        // The count and the pointer must agree: null belongs to rows without variants and to no
        // others.
        if (r.num_varianti > 0) {
            ASSERT_NE(r.varianti, nullptr);
        } else {
            EXPECT_EQ(r.varianti, nullptr);
        }
    }
}

// Rows are picked by index because names are not unique: rows 72 and 73 are both "ECU Unix System
// Time", with objects 74 and 42 at the same position 23.
TEST(UibTable, SampleRows) {
    struct Case {
        u32 index;
        u32 fid;
        const char* short_name;
        const char* name;
        const s_converter_data* list;
        s32 count;
        u32 level;
    };
    const Case cases[] = {
        {0, 0x0281, "X", "Pct Brake Load", pct_udm_associate, 1, 0},
        {18, 0x0005, "As", "Ang Velocity", deg_sec_udm_associate, 3, 0},
        {22, 0xb1886, "w4w2", "Wheel Drive", code_udm_associate, 1, 0},
        {26, 0xb8107, "Altitude", "ECU Altitude", coord_alt_udm_associate, 2, 0},
        {32, 0x1688, "odo", "Odometer ", km_mi_01_udm_associate, 2, 0},
        {40, 0xb950b, "SysT", "ECU System Time", only_s_udm_associate, 1, 3},
        {43, 0x098b, "NLap", "Num Lap", no_udm_associate, 1, 2},
        {52, 0xa998c, "Accu", "GPS Accuracy", pos2_udm_associate, 4, 0},
        {61, 0x1091, "T", "Water Temp", C_udm_associate, 2, 0},
        {72, 0xba512, "SysT", "ECU Unix System Time", only_s_udm_associate, 1, 0},
        {73, 0xb9512, "SysT", "ECU Unix System Time", only_s_udm_associate, 1, 0},
        {88, 0x0012, "t", "Time", ms_udm_associate, 5, 0},
        {98, 0x0598, "VFF", "Fuel Flow", l_sec_udm_associate, 10, 0},
        {100, 0xba527, "hr", "ECU UTC Hour", hour_udm_associate, 1, 0},
        {109, 0x0c9e, "AFR", "AFR", afr_udm_associate, 2, 0},
        {123, 0x0026, "HiRpm", "High Rpm", HiRpm_udm_associate, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const s_uib_grandezza_fisica& r = uib_grandezza_fisica_uiv[c.index];
        EXPECT_EQ(static_cast<u32>(r.fid), c.fid);
        EXPECT_STREQ(r.nome_short, c.short_name);
        // Names are compared to the last character, so the trailing space of "Odometer " counts.
        EXPECT_STREQ(r.nome, c.name);
        // Compared by address: the row must use this very list, not one with equal entries.
        EXPECT_EQ(r.udm, c.list);
        EXPECT_EQ(r.num_udm, c.count);
        EXPECT_EQ(r.livello, c.level);
    }
}

// Works in both directions: a row with variants must be expected by name, and the count at the end
// shows that no expected row is missing.
TEST(UibTable, PositionVariants) {
    struct Variant {
        u32 pos;
        const char* short_name;
        const char* name;
        s32 sides;
    };
    // The variants under each name are listed in table order, since they are compared index by
    // index.
    const std::map<std::string, std::vector<Variant>> expected = {
        {"Brake Press", {{3, "BP", "Brake Press", 0}, {14, "BP", "Wheel Brk Pr", 6}}},
        {"Speed", {{13, "VSpd", "Vehicle Spd", 0}, {14, "WSpd", "Wheel Spd", 6}}},
        {"Temperature", {{6, "HdT", "Head Temp", 0}, {0, "Temp", "Temperature", 0}}},
        {"Off Time", {{6, "EOff", "Engine Off Time", 0}}},
        {"Speed (Velocity)", {{11, "SuVe", "Susp Velocity", 6}}},
    };
    size_t found = 0;
    for (u32 i = 0; i < 124; ++i) {
        const s_uib_grandezza_fisica& r = uib_grandezza_fisica_uiv[i];
        if (r.num_varianti == 0) continue;
        SCOPED_TRACE(r.nome);
        auto it = expected.find(r.nome);
        // Fatal, because the iterator is dereferenced next.
        ASSERT_NE(it, expected.end());
        ++found;
        ASSERT_EQ(static_cast<size_t>(r.num_varianti), it->second.size());
        for (s32 k = 0; k < r.num_varianti; ++k) {
            const s_variante_pos& v = r.varianti[k];
            EXPECT_EQ(v.posizione, it->second[k].pos);
            EXPECT_STREQ(v.nome_short, it->second[k].short_name);
            EXPECT_STREQ(v.nome, it->second[k].name);
            EXPECT_EQ(v.num_inout, 0);
            EXPECT_EQ(v.inout, nullptr);
            EXPECT_EQ(v.valore1, -1);
            EXPECT_EQ(v.valore2, -1);
            EXPECT_EQ(v.num_lati, it->second[k].sides);
            // Variants with sides share one list of six choices, while those without must hold
            // null.
            EXPECT_EQ(v.lati, v.num_lati != 0 ? udfrlrs_solo_frlr : nullptr);
        }
    }
    EXPECT_EQ(found, expected.size());

    // Each value is the sum of two fields: front is 2 << 25 (0x4000000), rear 1 << 25, left 2 <<
    // 23 (0x1000000) and right 1 << 23. Rear left is therefore 0x2000000 + 0x1000000 = 0x3000000.
    const u32 values[] = {0x4000000, 0x5000000, 0x4800000, 0x3000000, 0x2800000, 0x2000000};
    const char* names[] = {"Front", "Front Left", "Front Right", "Rear Left", "Rear Right", "Rear"};
    // The two arrays above hold six entries, so a larger count needs them extended as well.
    for (u32 k = 0; k < kNUM_UDFRLRS_SOLO_FRLR; ++k) {
        EXPECT_EQ(udfrlrs_solo_frlr[k].valore, values[k]);
        EXPECT_STREQ(udfrlrs_solo_frlr[k].nome, names[k]);
    }
    // The side choice "Front Left" sets left/right 2 (left) and front/rear 2 (front).
    const _t_qel_funpos fl(udfrlrs_solo_frlr[1].valore);
    EXPECT_EQ(fl.leftright(), 2u);
    EXPECT_EQ(fl.frontrear(), 2u);
}

// Entries are read straight from the lists, without lookup or alias handling, so "USgal" is seen
// here with its own values.
TEST(UnitLists, SampleEntries) {
    // The decimals are given as default, maximum, minimum, and alias is an index into the same
    // list, or -1 for none.
    struct Case {
        const s_converter_data* list;
        s32 index;
        const char* name;
        float scale;
        float offset;
        s32 def, max, min, alias;
    };
    // A unit name means nothing without its list: "h" is 1/3600 = 0.000277778 in the seconds list
    // but 1/3600000 = 2.77778e-07 in the milliseconds list. The offset is added after scaling, so
    // 100 C gives 100 * 1.8 + 32 = 212 F.
    const Case cases[] = {
        {NULL_udm_associate, 0, "", 1.0f, 0.0f, 0, 0, 0, -1},
        {no_udm_associate, 0, " ", 1.0f, 0.0f, 0, 0, 0, -1},
        {kmh_udm_associate, 1, "mph", 0.621371f, 0.0f, 1, 1, 0, -1},
        {kmh_vel_udm_associate, 5, "m/min", 16.6667f, 0.0f, 1, 1, 0, -1},
        {C_udm_associate, 1, "F", 1.8f, 32.0f, 1, 1, 0, -1},
        {bar_udm_associate, 4, "inHg", 29.5301f, 0.0f, 0, 2, 0, -1},
        {km_udm_associate, 6, "mm", 1000000.0f, 0.0f, 0, 0, 0, -1},
        {ms_udm_associate, 4, "h", 2.77778e-07f, 0.0f, 0, 0, 0, -1},
        {s_udm_associate, 3, "h", 0.000277778f, 0.0f, 0, 0, 0, -1},
        {battery_udm_associate, 0, "V", 0.001f, 0.0f, 1, 1, 1, -1},
        {deg_sec_udm_associate, 2, "rad/s", 0.0174533f, 0.0f, 2, 3, 0, -1},
        {kW_sec_udm_associate, 2, "CV", 1.34102f, 0.0f, 2, 2, 0, -1},
        {l_udm_associate, 2, "USgal", 0.264172f, 0.0f, 2, 3, 0, 1},
        {l_sec_udm_associate, 6, "USgal/h", 951.0193f, 0.0f, 2, 3, 0, 5},
        {l_sec_udm_associate, 9, "ul/s", 1000000.0f, 0.0f, 0, 0, 0, -1},
        {coord_lat_udm_associate, 0, "deg", 1.0f, 0.0f, 6, 7, 5, -1},
        {pos2_udm_associate, 1, "ft", 0.00328084f, 0.0f, 2, 3, 0, -1},
        {afr_udm_associate, 0, "AFR", 1.0f, 0.0f, 2, 2, 0, 1},
        {consumo_udm_associate, 3, "UKg/hmi", 0.354005f, 0.0f, 2, 3, 0, -1},
        {magnetometer_udm_associate, 1, "uT", 10.0f, 0.0f, 1, 3, 0, -1},
        {lambda_tot_udm_associate, 0, "lambda", 1.0f, 0.0f, 2, 3, 1, -1},
        {l_lap_udm_associate, 0, "l*Lap", 1.0f, 0.0f, 2, 2, 0, -1},
        {A_udm_associate, 0, "A", 1.0f, 0.0f, 3, 3, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const s_converter_data& cd = c.list[c.index];
        EXPECT_EQ(Nome(cd), c.name);
        // Exact equality works because both sides are stored constants with no arithmetic in
        // between; changing a digit of a scale in the table means changing it here.
        EXPECT_EQ(cd.scale, c.scale);
        EXPECT_EQ(cd.offset, c.offset);
        EXPECT_EQ(cd.ndec_default, c.def);
        EXPECT_EQ(cd.ndec_max, c.max);
        EXPECT_EQ(cd.ndec_min, c.min);
        EXPECT_EQ(cd.alias, c.alias);
        EXPECT_EQ(cd.wide_len, -1);
    }
}

TEST(UnitLists, ConvertibleGroups) {
    // The count includes a closing group with no units and a null list, which leaves 22 real ones.
    ASSERT_EQ(kNUM_UNITA_CONVERTIBILI, 23u);
    EXPECT_EQ(unita_convertibili[22].num_udm, 0);
    EXPECT_EQ(unita_convertibili[22].udm, nullptr);
    const std::vector<std::pair<const s_converter_data*, s32>> groups = {
        {kmh_udm_associate, 2},       {kmh_vel_udm_associate, 6}, {C_udm_associate, 2},
        {bar_udm_associate, 5},       {bar_oil_udm_associate, 3}, {bar_brake_udm_associate, 2},
        {km_udm_associate, 7},        {Hz_udm_associate, 2},      {ms_udm_associate, 5},
        {s_udm_associate, 4},         {mV_udm_associate, 2},      {deg_sec_udm_associate, 3},
        {kW_sec_udm_associate, 4},    {l_udm_associate, 4},       {l_sec_udm_associate, 10},
        {coord_alt_udm_associate, 2}, {m_udm_associate, 4},       {pos_udm_associate, 2},
        {km_mi_01_udm_associate, 2},  {consumo_udm_associate, 4}, {resa_km_udm_associate, 2},
        {grip_udm_associate, 1},
    };
    // Fatal, because the size of this list drives the index into the real groups below.
    ASSERT_EQ(groups.size(), 22u);
    // The entry count of a group equals the count of every table row using the list.
    std::map<const s_converter_data*, s32> row_counts;
    // Collects the length that the rows state for each list, keyed by its address. Rows sharing a
    // list must agree on it, otherwise one of them would see a shorter or longer set of units.
    for (u32 i = 0; i < 124; ++i) {
        const s_uib_grandezza_fisica& r = uib_grandezza_fisica_uiv[i];
        auto it = row_counts.find(r.udm);
        if (it != row_counts.end()) {
            EXPECT_EQ(it->second, r.num_udm) << r.nome;
        }
        row_counts[r.udm] = r.num_udm;
    }
    for (size_t g = 0; g < groups.size(); ++g) {
        SCOPED_TRACE(g);
        // The order of the groups is fixed too, as both sides are compared index by index.
        EXPECT_EQ(unita_convertibili[g].udm, groups[g].first);
        EXPECT_EQ(unita_convertibili[g].num_udm, groups[g].second);
        // A list that no row uses has no second count to compare with, so its length rests on the
        // expected value alone. For km that is 7, which agrees with "mm" being sampled at index 6.
        auto it = row_counts.find(groups[g].first);
        if (it != row_counts.end()) {
            EXPECT_EQ(it->second, groups[g].second);
        }
    }
    // km is the one group no table row uses.
    EXPECT_EQ(row_counts.count(km_udm_associate), 0u);
}
