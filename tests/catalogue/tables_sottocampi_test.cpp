// Sub-field tables: row counts, end rows, sample rows, lookups and the fit of
// every row inside its packet.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "qel_converter_generiche.h"
#include "qel_converter_sottocampi.h"
#include "qel_funzioni.h"

namespace {

// Walks the table up to the row that qelConvIsFineSottocampi accepts and returns how many rows
// precede it, so the end row is not counted. The limit of 300 bounds the walk when no end row is
// recognised; the expected counts are 13 at most, so such a result fails the comparison.
u32 Righe(const s_sottocampo* t) {
    u32 n = 0;
    while (n < 300 && !qelConvIsFineSottocampi(&t[n])) ++n;
    return n;
}

// One table with the facts its rows are held to: rows leaves out the end row, and packet_size is
// the number of bytes that offset plus reach may not exceed.
struct Tabella {
    const char* label;
    const s_sottocampo* table;
    u32 rows;
    u32 packet_size;  // 0: not tied to one record size
};

// Adding a row to a table means raising its count here, and a row that reads further than before
// may need a larger packet size.
const Tabella kTabelle[] = {
    {"lap 2G", sottocampi_lap_time_2G, 13, 28},
    {"lap 3G", sottocampi_lap_time_3G, 9, 20},
    {"lap 1G", sottocampi_lap_time_1G, 7, 8},
    {"gps qel", sottocampi_gps_qel, 9, 56},
    {"gps ubx", sottocampi_gps_ubx, 5, 52},
    {"gps pvt", sottocampi_gps_pvt_qel, 7, 100},
    {"mis vistar", sottocampi_mis_vistar, 5, 20},
    {"total odo", sottocampi_total_odometer_qel, 3, 12},
    {"trip odo", sottocampi_resettable_odometer_qel, 3, 12},
    {"mylaps laptime", sottocampi_mylaps_laptime, 4, 8},
    {"mylaps gap", sottocampi_mylaps_result_gap, 3, 8},
    {"mylaps personal", sottocampi_mylaps_result_personal, 2, 8},
    {"best time", sottocampi_best_time, 2, 60},
    {"rolling time", sottocampi_rolling_time, 2, 12},
    {"display", sottocampi_display_qel, 1, 2},
    {"ignition", sottocampi_ignition_qel, 1, 2},
};

}  // namespace

TEST(SubfieldTables, CountsEndRowsAndFit) {
    for (const Tabella& t : kTabelle) {
        SCOPED_TRACE(t.label);
        // Fatal on purpose: the count is used next as the index of the end row, and a wrong one
        // would compare an ordinary row or read beyond the table. The tables after it are then not
        // checked in that run.
        ASSERT_EQ(Righe(t.table), t.rows);
        const s_sottocampo& end = t.table[t.rows];
        // The end mark is 0x2628 with position 26 added: 26 << 15 is 0xD0000.
        EXPECT_EQ(static_cast<u32>(end.fid), 0xD2628u);
        EXPECT_EQ(end.offset, 0u);
        EXPECT_EQ(end.fmt, 36);
        for (u32 i = 0; i < t.rows; ++i) {
            const s_sottocampo& r = t.table[i];
            SCOPED_TRACE(i);
            // A custom row brings a decoder or a formatter of its own.
            if (r.fmt == kSMPL_FMT_SOTTOCAMPO_CUSTOM) {
                EXPECT_TRUE(r.gest != nullptr || r.get_str != nullptr);
            }
            // Everything the row reads lies inside the packet.
            const u32 size = qelFunGetSamplSizeNoLog(r.fmt);
            // A decoder's own reach replaces the size of the format, and a formatter's reach
            // replaces that of the decoder. The larger of the two is kept, so a row with both
            // handlers must fit with the one that reads further.
            const u32 reach_gest = r.gest != nullptr ? qelConvReachGest(r.gest) : size;
            const u32 reach_str = r.get_str != nullptr ? qelConvReachGetStr(r.get_str) : reach_gest;
            const u32 reach = std::max(reach_gest, reach_str);
            // This has to stop the test before the sum below. In 32 bits, offset 24 plus
            // 0xFFFFFFFF wraps to 23, which would pass as fitting a packet of 28.
            ASSERT_NE(reach, 0xFFFFFFFFu) << "handler without a known reach";
            if (reach > 0) {
                // The bound is inclusive: a one-byte row at offset 7 of the 8-byte 1G packet ends
                // at 7 + 1 = 8 and just fits.
                EXPECT_LE(r.offset + reach, t.packet_size) << std::hex << static_cast<u32>(r.fid);
            }
        }
    }
}

// Rows are picked by index, so inserting or reordering rows in a table breaks these cases even
// when the content is unchanged.
TEST(SubfieldTables, SampleRows) {
    struct Case {
        const s_sottocampo* table;
        u32 row;
        u32 fid;
        u32 offset;
        s32 fmt;
        qel_gest_fn gest;
        qel_get_str_fn get_str;
        const char* short_name;
        const char* name;
    };
    const Case cases[] = {
        {sottocampi_lap_time_2G, 2, 0x98B, 2, kSMPL_FMT_U16, nullptr, nullptr, "nLap", "Lap Number"},
        {sottocampi_lap_time_2G, 7, 0x2192, 16, kSMPL_FMT_TGIRO, nullptr, nullptr, "RTR", "Roll Sess T"},
        {sottocampi_lap_time_2G, 8, 0x0, 20, kSMPL_FMT_TGIRO, nullptr, nullptr, "", ""},
        {sottocampi_lap_time_2G, 12, 0x1806, 24, 36, gest_lap2g_bestspl, nullptr, "", ""},
        {sottocampi_lap_time_3G, 3, 0x992, 4, kSMPL_FMT_TGIRO, nullptr, get_str_tempo_campo, "LapT",
         "Lap Time"},
        {sottocampi_lap_time_1G, 3, 0x178B, 4, 36, gest_lap1G_splitn, nullptr, "", ""},
        {sottocampi_lap_time_1G, 6, 0x1786, 7, kSMPL_FMT_U8, nullptr, nullptr, "", ""},
        {sottocampi_gps_qel, 2, 0xA998C, 28, kSMPL_FMT_U32, gest_pacc_qel, nullptr, "Accu", "GPS Accuracy"},
        {sottocampi_gps_qel, 4, 0xA940B, 51, kSMPL_FMT_U8, nullptr, nullptr, "nSV", "Sats Number"},
        {sottocampi_gps_qel, 8, 0xA8107, 0, 36, gest_gps_alt_qel, get_str_gps_alt_qel, "Alt", "Altitude"},
        {sottocampi_gps_ubx, 3, 0xA940B, 47, kSMPL_FMT_U8, nullptr, nullptr, "", ""},
        {sottocampi_gps_ubx, 4, 0xA8010, 0, 36, gest_gps_speed_ubx, nullptr, "", ""},
        {sottocampi_gps_pvt_qel, 4, 0xA998C, 0, kSMPL_FMT_S32, gest_pacc_pvt_qel, nullptr, "Accu",
         "GPS Accuracy"},
        {sottocampi_gps_pvt_qel, 6, 0xA8010, 68, kSMPL_FMT_S32, gest_gps_pvt_speed_qel, nullptr, "Spd",
         "GPS Speed"},
        {sottocampi_mis_vistar, 2, 0x20E, 8, kSMPL_FMT_FLOAT, nullptr, nullptr, "", ""},
        {sottocampi_total_odometer_qel, 0, 0x1612, 0, 36, nullptr, gest_odo_time_string, "OdT",
         "OdoTot Time"},
        {sottocampi_resettable_odometer_qel, 1, 0x1688, 4, kSMPL_FMT_U32, nullptr, nullptr, "odD",
         "Odo Dist"},
        {sottocampi_mylaps_laptime, 3, 0x99D86, 0, 36, gest_mylaps_err, gest_mylaps_ltgo_str, "", ""},
        {sottocampi_mylaps_result_gap, 2, 0x99F06, 0, 36, gest_mylaps_err, gest_myl_gapbih_str, "", ""},
        {sottocampi_mylaps_result_personal, 1, 0x9A006, 0, 36, gest_mylaps_err, gest_myl_diffbest_str, "",
         ""},
        {sottocampi_best_time, 1, 0x130B, 4, kSMPL_FMT_U32, nullptr, nullptr, "", ""},
        {sottocampi_rolling_time, 1, 0x2192, 4, kSMPL_FMT_TGIRO, nullptr, get_str_tempo_campo, "SRlT",
         "Roll SessTime"},
        {sottocampi_display_qel, 0, 0x11A21, 0, kSMPL_FMT_F16, nullptr, nullptr, "Luma", "Luminosity"},
        {sottocampi_ignition_qel, 0, 0xB, 0, kSMPL_FMT_F16, nullptr, nullptr, "SIgn", "SafeIgnition"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Several cases have an empty name, so the identifier is what tells them apart in a
        // failure message.
        SCOPED_TRACE(c.fid);
        const s_sottocampo& r = c.table[c.row];
        // The whole packed word is compared, position included: 0xA998C is 21 << 15 (0xA8000) plus
        // 0x198C.
        EXPECT_EQ(static_cast<u32>(r.fid), c.fid);
        EXPECT_EQ(r.offset, c.offset);
        EXPECT_EQ(r.fmt, c.fmt);
        // Handlers are compared by address, and a null here demands that the row has none.
        EXPECT_EQ(r.gest, c.gest);
        EXPECT_EQ(r.get_str, c.get_str);
        // An unnamed row must hold an empty string, since a null pointer does not compare equal to
        // "".
        EXPECT_STREQ(r.nome_short, c.short_name);
        EXPECT_STREQ(r.nome, c.name);
    }
    // GPS rows carry position 21, MyLaps rows position 19.
    for (u32 i = 0; i < 9; ++i) EXPECT_EQ(sottocampi_gps_qel[i].fid.posizione(), u32{FID_POS_GPS});
    // The walk stops ahead of the end row, whose position is 26 and would fail the check.
    for (const s_sottocampo* t :
         {sottocampi_mylaps_laptime, sottocampi_mylaps_result_gap, sottocampi_mylaps_result_personal}) {
        for (u32 i = 0; !qelConvIsFineSottocampi(&t[i]); ++i)
            EXPECT_EQ(t[i].fid.posizione(), u32{FID_POS_TRACK});
    }
}

// The kind chooses the packet and, for kinds 1 and 3, the variant chooses the layout. Tables are
// compared by address, so a copy with equal rows would not do.
TEST(SubfieldTables, PacketLookup) {
    struct Case {
        u32 kind, variant;
        const s_sottocampo* table;
    };
    // Variants do not follow the generation number: for kind 1, both 0 and 2 give the 2G table, 3
    // the 3G one and 1 the 1G one, while 4 has no table. Kind 7 gives the same table for variants
    // 0 and 25.
    const Case cases[] = {
        {1, 0, sottocampi_lap_time_2G},
        {1, 2, sottocampi_lap_time_2G},
        {1, 3, sottocampi_lap_time_3G},
        {1, 1, sottocampi_lap_time_1G},
        {1, 4, nullptr},
        {3, 0, sottocampi_gps_qel},
        {3, 1, sottocampi_gps_ubx},
        {3, 2, sottocampi_gps_pvt_qel},
        {3, 3, nullptr},
        {4, 9, sottocampi_mis_vistar},
        {5, 0, sottocampi_total_odometer_qel},
        {6, 31, sottocampi_resettable_odometer_qel},
        {7, 0, sottocampi_mylaps_laptime},
        {7, 25, sottocampi_mylaps_laptime},
        {8, 1, sottocampi_mylaps_result_gap},
        {9, 2, sottocampi_mylaps_result_personal},
        {10, 0, sottocampi_best_time},
        {11, 7, sottocampi_rolling_time},
        {0, 0, nullptr},
        {2, 0, nullptr},
        {12, 0, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(search_sottocampi_struct(c.kind, c.variant), c.table) << c.kind << "/" << c.variant;
    }
}

// Two kinds of search are held apart here: get_dettagli_sottocampo wants the exact identifier,
// while the match functions take a pattern in which a field left at zero is not compared.
TEST(SubfieldTables, RowLookupAndMatching) {
    // Identifier 0 names the unnamed row at offset 20.
    const s_sottocampo* r = get_dettagli_sottocampo(sottocampi_lap_time_2G, 0u);
    // Fatal, because the row is dereferenced next.
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->offset, 20u);
    // Two identifiers share offset 16.
    EXPECT_EQ(get_dettagli_sottocampo(sottocampi_lap_time_2G, 0x1712u)->offset, 16u);
    EXPECT_EQ(get_dettagli_sottocampo(sottocampi_lap_time_2G, 0x2192u)->offset, 16u);
    // Whole-word comparison, and the end row is never returned.
    EXPECT_EQ(get_dettagli_sottocampo(sottocampi_lap_time_2G, 0x992u | (1u << 20)), nullptr);
    // The end row does carry this identifier, so the search has to stop before comparing it.
    EXPECT_EQ(get_dettagli_sottocampo(sottocampi_lap_time_2G, 0xD2628u), nullptr);
    // A null table is accepted, so the null that search_sottocampi_struct gives for an unknown
    // packet can be passed straight on.
    EXPECT_EQ(get_dettagli_sottocampo(nullptr, 0x992u), nullptr);

    _t_qel_funpos m;
    // A speed pattern finds the GPS speed row; a time pattern the first time row.
    EXPECT_TRUE(qelConvMatchSottocampoRetMatched(3, 0, 0x10u, &m));
    // Pattern 0x10 names only the quantity; the row found adds position 21, giving 0xA8000 + 0x10.
    EXPECT_EQ(static_cast<u32>(m), 0xA8010u);
    EXPECT_TRUE(qelConvMatchSottocampoRetMatched(1, 0, 0x12u, &m));
    // Row 0x2192 has the same quantity 0x12, but 0x992 comes earlier in the table and wins.
    EXPECT_EQ(static_cast<u32>(m), 0x992u);
    EXPECT_TRUE(qelConvMatchSottocampo(1, 0, 0x992u));
    EXPECT_FALSE(qelConvMatchSottocampo(1, 0, 0x11u));
    // Kind 3 has speed rows in other variants, but variant 3 has no table, so nothing can match.
    EXPECT_FALSE(qelConvMatchSottocampo(3, 3, 0x10u));
    // An empty pattern is refused, although the same table has a row whose identifier is 0.
    EXPECT_FALSE(qelConvMatchSottocampo(1, 0, 0u));

    // This count includes the end row, unlike the 5 in kTabelle: indices 0 to 4 are real rows, 5
    // gives the end mark and 6, past the count, gives 0. A loop up to the count must therefore
    // expect the end mark.
    EXPECT_EQ(getNumSottocampiMisVistar(), 6u);
    EXPECT_EQ(static_cast<u32>(getFidSottocampoMisVistar(0)), 0xFu);
    EXPECT_EQ(static_cast<u32>(getFidSottocampoMisVistar(4)), 0x61Fu);
    EXPECT_EQ(static_cast<u32>(getFidSottocampoMisVistar(5)), 0xD2628u);
    EXPECT_EQ(static_cast<u32>(getFidSottocampoMisVistar(6)), 0u);
}
