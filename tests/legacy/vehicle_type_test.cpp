/*
 * Checks CTipoVeicolo, which holds a vehicle kind and one subtype for each of the kinds 0 to 4.
 * Construction clamps both values, the setters do not, and the static functions apply the limits
 * on their own.
 */
#include <gtest/gtest.h>

#include "TipoVeicolo.h"

namespace {

TEST(CTipoVeicolo, ConstructionClampsKindAndSubtype) {
    struct Case {
        int kind, sub;
        int wantKind;
        // Only the slot of the clamped kind receives the subtype; the others stay 0. For 7,9 the
        // kind becomes 4, and 9 is then limited to 3 by that kind's range.
        int wantSubs[5];
    };
    const Case cases[] = {
        {7, 9, 4, {0, 0, 0, 0, 3}}, {3, 5, 3, {0, 0, 0, 0, 0}},  {-2, -1, 0, {0, 0, 0, 0, 0}},
        {0, 1, 0, {1, 0, 0, 0, 0}}, {1, 4, 1, {0, 1, 0, 0, 0}},  {2, 1, 2, {0, 0, 1, 0, 0}},
        {4, 2, 4, {0, 0, 0, 0, 2}}, {4, -3, 4, {0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        CTipoVeicolo t(c.kind, c.sub);
        EXPECT_TRUE(t.GetShowSplashScreen());
        EXPECT_EQ(t.GetTipoVeicolo(), c.wantKind) << c.kind << "," << c.sub;
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(t.GetSubTipoVeicolo(k), c.wantSubs[k]) << c.kind << "," << c.sub;
        EXPECT_EQ(t.GetSubTipoVeicolo(), c.wantSubs[c.wantKind]);
    }
}

TEST(CTipoVeicolo, SettersAndCopy) {
    CTipoVeicolo t(4, 2);
    t.SetTipoVeicolo(9);
    EXPECT_EQ(t.GetTipoVeicolo(), 9);
    // Kind 9 has no subtype slot, so the getter answers 0. The slots themselves are kept, as the 2
    // read from slot 4 below shows.
    EXPECT_EQ(t.GetSubTipoVeicolo(), 0);
    t.SetSubTipoVeicolo(5);  // kind out of range: nothing stored
    EXPECT_EQ(t.GetSubTipoVeicolo(4), 2);
    t.SetSubTipoVeicolo(1, 7);  // not clamped
    EXPECT_EQ(t.GetSubTipoVeicolo(1), 7);
    t.SetTipoVeicolo(1);
    EXPECT_EQ(t.GetSubTipoVeicolo(), 7);
    EXPECT_EQ(t.GetSubTipoVeicolo(-1), 0);

    CTipoVeicolo u(0, 0);
    // Differs from the flag t got at construction, so an assignment that copied it would be
    // noticed.
    u.SetShowSplashScreen(false);
    u = t;
    EXPECT_FALSE(u.GetShowSplashScreen());  // not copied
    EXPECT_EQ(u.GetTipoVeicolo(), 1);
    EXPECT_EQ(u.GetSubTipoVeicolo(1), 7);
    EXPECT_EQ(u.GetSubTipoVeicolo(4), 2);
}

TEST(CTipoVeicolo, Clamps) {
    struct Case {
        int (*clamp)(int);
        int in, want;
    };
    const Case cases[] = {
        {CTipoVeicolo::AssicuraTipoVeicolo, -1, 0}, {CTipoVeicolo::AssicuraTipoVeicolo, 5, 4},
        {CTipoVeicolo::AssicuraTipoVeicolo, 2, 2},  {CTipoVeicolo::AssicuraTipoKart, 2, 1},
        {CTipoVeicolo::AssicuraTipoKart, -5, 0},    {CTipoVeicolo::AssicuraTipoAuto, 1, 1},
        {CTipoVeicolo::AssicuraTipoAuto, 3, 1},     {CTipoVeicolo::AssicuraTipoBike, -1, 0},
        {CTipoVeicolo::AssicuraTipoBoat, 7, 0},     {CTipoVeicolo::AssicuraTipoBoat, -7, 0},
        {CTipoVeicolo::AssicuraTipoDragster, 4, 3}, {CTipoVeicolo::AssicuraTipoDragster, 2, 2},
    };
    for (const auto& c : cases) EXPECT_EQ(c.clamp(c.in), c.want) << c.in;
}

}  // namespace
