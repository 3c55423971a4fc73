/*
 * Pins the table of default channel names and orders, and the lookups that read it. The first
 * tests read rows of the table directly; later ones go through the static lookups by quantity,
 * object and position, or by a packed function identifier, and expect the same rows back. A lookup
 * prefers the first exact row, then the last row of the same quantity and object, then the last
 * row of the quantity, and otherwise gives an empty name with order 0xFFFFFFFF.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "_tables_nomi_default.h"
#include "funzioni.h"

TEST(ObjDefaultNames, TableShape) {
    // Row 140 ends the table: its quantity 40 must not occur in the 140 rows before it, which the
    // loop below confirms, so a scan can stop on it.
    const SGFOMNomeOrder& fine = gf_om_pos_nome[140];
    EXPECT_EQ(40u, fine.grandezza);
    EXPECT_EQ(76u, fine.oggetto);
    EXPECT_EQ(0u, fine.posizione);
    EXPECT_EQ("", fine.nome);
    EXPECT_EQ(0xFFFFFFFFu, fine.ordine);
    for (u32 i = 0; i < 140; ++i) {
        EXPECT_NE(40u, gf_om_pos_nome[i].grandezza) << i;
        EXPECT_FALSE(gf_om_pos_nome[i].nome.empty()) << i;
    }
}

TEST(ObjDefaultNames, SampleRows) {
    struct Caso {
        u32 riga, g, o, p, ordine;
        const char* nome;
    };
    const std::vector<Caso> casi = {
        {0, 1, 5, 0, 730, "Pct Brake Load"},
        {22, 6, 43, 0, 7000, "Status Code or Bit Fields"},
        {33, 8, 45, 0, 901, "Odometer "},
        {53, 11, 40, 23, 8004, "Satellite Number for Vistaro"},
        {66, 15, 0, 0, 1, "Engine RPM"},
        {101, 18, 74, 23, 891, "Unix System Time for Vistaro"},
        {103, 39, 74, 23, 894, "UTC Hour for Vistaro"},
        {119, 26, 0, 0, 90000, "Pckg"},
        {138, 38, 49, 8, 20, "TurboRpm"},
        {139, 38, 0, 0, 21, "High Rpm"},
    };
    for (const Caso& c : casi) {
        const SGFOMNomeOrder& r = gf_om_pos_nome[c.riga];
        EXPECT_EQ(c.g, r.grandezza) << c.riga;
        EXPECT_EQ(c.o, r.oggetto) << c.riga;
        EXPECT_EQ(c.p, r.posizione) << c.riga;
        EXPECT_EQ(c.ordine, r.ordine) << c.riga;
        EXPECT_EQ(c.nome, r.nome) << c.riga;
    }
}

TEST(ObjDefaultNames, LookupsWithTheirFallbacks) {
    struct Caso {
        u32 g, o, p;
        const char* nome;
        u32 ordine;
        const char* perche;
    };
    // Quantity 17 shows the steps: (17, 33, 0) is exact, (17, 1, 99) takes the last row of
    // quantity 17 with object 1, and (17, 99, 0), whose object is not listed, takes the last row
    // of quantity 17, order 507.
    const std::vector<Caso> casi = {
        {17, 33, 0, "Water Temp", 500, "exact"},
        {17, 99, 0, "Belt Temp", 507, "last row of the quantity, not the generic one"},
        {17, 1, 99, "Air Temp", 504, "last row of quantity and object"},
        {17, 0, 6, "Head Temp", 501, "exact with object 0"},
        {18, 19, 7, "Lap Time for Vistaro", 800, "last quantity-and-object row is row 98"},
        {18, 19, 23, "Lap Time for Vistaro", 801, "first of two exact rows (82)"},
        {18, 66, 0, "Lap Time", 801, "first of two exact rows (84)"},
        {8, 45, 0, "Odometer ", 901, "trailing blank kept"},
        {11, 19, 5, "ECU Lap Number", 799, "exact"},
        {6, 49, 0, "Wheel Drive", 7020, "only row of quantity and object, other position"},
        {0, 0, 0, "", 0xFFFFFFFF, "no quantity-0 rows"},
        {28, 0, 0, "", 0xFFFFFFFF, "no custom rows"},
        {40, 76, 0, "", 0xFFFFFFFF, "the end row is not a row"},
        {41, 0, 0, "", 0xFFFFFFFF, "beyond the quantities"},
    };
    for (const Caso& c : casi) {
        EXPECT_EQ(c.nome, IFunzioni::GetNomeFisObjPosConfig(c.g, c.o, c.p)) << c.perche;
        EXPECT_EQ(c.ordine, IFunzioni::GetFIDOrder(c.g, c.o, c.p)) << c.perche;
    }
}

TEST(ObjDefaultNames, EveryRowTripleFindsItsFirstRow) {
    for (u32 i = 0; i < 140; ++i) {
        const SGFOMNomeOrder& r = gf_om_pos_nome[i];
        // Triples may repeat, so the expected row is the earliest with the same three values, or
        // row i itself. For (18, 19, 23) that is row 82, whichever duplicate i points at.
        u32 primo = i;
        for (u32 j = 0; j < i; ++j)
            if (gf_om_pos_nome[j].grandezza == r.grandezza && gf_om_pos_nome[j].oggetto == r.oggetto &&
                gf_om_pos_nome[j].posizione == r.posizione) {
                primo = j;
                break;
            }
        EXPECT_EQ(gf_om_pos_nome[primo].nome,
                  IFunzioni::GetNomeFisObjPosConfig(r.grandezza, r.oggetto, r.posizione))
            << i;
        EXPECT_EQ(gf_om_pos_nome[primo].ordine, IFunzioni::GetFIDOrder(r.grandezza, r.oggetto, r.posizione))
            << i;
    }
}

TEST(ObjDefaultNames, OrderOfAFunctionIdentifier) {
    struct Caso {
        u32 fid;
        u32 ordine;
    };
    // 0x1091 is 33 * 128 + 17, which selects quantity 17, object 33, position 0 and so order 500,
    // as in the lookup by triple. 0x1C is quantity 28, which has no rows.
    const std::vector<Caso> casi = {
        {0x1091, 500},               // water temperature
        {0xF, 1},                    // engine speed
        {0x1091 | 0x05700000, 500},  // in/out and side bits are ignored
        {0x1091 | 0xE0000000, 500},  // so are the top bits
        {0x3070010, 201},            // speed at the wheel
        {0x1C, 0xFFFFFFFF},          // custom quantity
        {0, 0xFFFFFFFF},
    };
    for (const Caso& c : casi) EXPECT_EQ(c.ordine, IFunzioni::GetFIDOrder(c.fid)) << std::hex << c.fid;
}

TEST(ObjDefaultNames, NamePairKeepsShortThenLong) {
    const IFunzioni::NomiDefaultCanale n("LapT", "Lap Time");
    EXPECT_EQ("LapT", n.nome_short);
    EXPECT_EQ("Lap Time", n.nome);
    IFunzioni::NomiDefaultCanale origine("a", "b");
    IFunzioni::NomiDefaultCanale spostato(std::move(origine));
    EXPECT_EQ("a", spostato.nome_short);
    EXPECT_EQ("b", spostato.nome);
}
