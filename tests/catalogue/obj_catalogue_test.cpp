/*
 * Exercises the catalogue object behind the IFunzioni interface, which CreateMe builds with or
 * without an array of channels. It combines the camera tables, the named functions and the field
 * name tables into lookups by identifier or text, and it also offers cursors, row lists, default
 * channel names and channel matching. Each test creates its own catalogue because the two table
 * cursors keep their place inside the object. Output containers are mostly filled in advance, to
 * show whether a method appends, keeps or overwrites what the caller already has.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "_tables_camera.h"
#include "funzioni.h"

namespace {

// CreateMe hands over a raw pointer that the caller owns, so it is wrapped at once. Without
// arguments the catalogue has no channels, which matters only for getMatchCh.
std::unique_ptr<IFunzioni> Catalogo() {
    return std::unique_ptr<IFunzioni>(IFunzioni::CreateMe());
}

// Quantity, object and position start at bits 0, 7 and 15, without masking. Fid(17, 1, 0) gives
// 0x11 | 0x80 = 0x91, the air temperature used as a literal in the cases below.
u32 Fid(u32 g, u32 o, u32 p) {
    return g | (o << 7) | (p << 15);
}

}  // namespace

// A camera row and a named function each win over the unit table, and the name composed from the
// fields is the last resort. The third column is printed only on failure and tells which source
// should have answered.
TEST(ObjCatalogue, LongNamePriorityChain) {
    auto cat = Catalogo();
    ASSERT_NE(nullptr, cat);
    struct Caso {
        u32 fid;
        const char* atteso;
        const char* da_dove;
    };
    // The two last rows use quantity 28, which has no unit row. In the second of them bit 22 is
    // set and 5 sits at bit 23, so the composed name is "Custom 5".
    const std::vector<Caso> casi = {
        {0x91, "Exhaust Temp", "camera row before the unit table's Air Temp"},
        {0x1091, "Water Temp", "camera base row"},
        {0x992, "Lap Time", "camera extended row"},
        {0x3070010, "Speed Wheel RL", "named function"},
        {0x8091, "Admission AirTmp", "named function before the unit table's Intake Air Temp"},
        {0x2211, "Belt Temp", "unit table row"},
        {0x70010, "Speed", "unit table row of the quantity"},
        {Fid(28, 12, 0), "Custom Gear", "extended name: no unit row for quantity 28"},
        {Fid(28, 0, 0) | (1u << 22) | (5u << 23), "Custom 5", "extended name, numbered"},
    };
    for (const Caso& c : casi) EXPECT_EQ(c.atteso, cat->getNomeFunzione(c.fid, false)) << c.da_dove;
    // The flag reaches only the extended name.
    EXPECT_EQ("Water Temp", cat->getNomeFunzione(0x1091, true));
    // For this identifier the composed name is the same with the flag on or off.
    EXPECT_EQ("Custom Gear", cat->getNomeFunzione(Fid(28, 12, 0), true));
}

// The composed name is static, so no catalogue is needed. Unlike the compact name it puts blanks
// between the parts, but the place words stay together: 0x3070010 gives "Speed" and then
// "LeftRear".
TEST(ObjCatalogue, ExtendedNames) {
    struct Caso {
        u32 fid;
        bool tutti;
        const char* atteso;
    };
    // In 0xC00606 the quantity is 6, the object 12, bit 22 is set and the number is 1, hence "Code
    // Gear 1". For quantity 26 the object and position fields are read as packet kind and variant
    // instead. Variant 26 lies behind the last position row, number 25, and so adds no text.
    const std::vector<Caso> casi = {
        {0x3070010, false, "Speed LeftRear"},
        {0xC00606, false, "Code Gear 1"},
        {0x30011, false, "Temperature"},  // the position is not named
        {0x91, true, "Temperature Air"},
        {0x91, false, "Temperature Air"},
        {0x11, true, "Temperature"},  // empty names of the zero fields leave only blanks, cut
        {Fid(40, 0, 0), false, " "},  // nothing but the closing blank
        {Fid(17, 1, 0) | (3u << 20), false, "Temperature Air Middle"},
        {Fid(17, 74, 0), false, "Temperature"},  // object without a name row
        {Fid(17, 0, 0) | (3u << 23) | (3u << 25) | (3u << 27), false, "Temperature CenterxCenterzCenter"},
        {Fid(11, 19, 0) | (1u << 22) | (63u << 23), false, "Number Lap 63"},
        {Fid(26, 1, 0), false, "Packet Lap"},
        {Fid(26, 1, 3), false, "Packet Lap Brake"},  // variant named from the position table
        {Fid(26, 12, 0), false, "Packet"},
        {Fid(26, 3, 26), false, "Packet GPS"},
    };
    for (const Caso& c : casi)
        EXPECT_EQ(c.atteso, IFunzioni::getNomeFunzioneEsteso(c.fid, c.tutti)) << std::hex << c.fid;
}

// The text passes through the 32-byte compact name buffer, so a long name arrives here cut to 31
// characters.
TEST(ObjCatalogue, ShortNameComesFromTheCompactName) {
    auto cat = Catalogo();
    EXPECT_EQ("WatT", cat->getNomeFunzioneShort(0x1091));
    EXPECT_EQ("TemperatureBelt", cat->getNomeFunzioneShort(Fid(17, 68, 0)));
    EXPECT_EQ(31u, cat->getNomeFunzioneShort(Fid(20, 63, 0) | (3u << 20) | (3u << 23) | (3u << 25)).size());
}

// getFidDaID covers both the camera texts and the named functions, with 0 for no match.
// getFunVecchiaVistarDaID and getParamVistaro know camera rows only, so FG_GEAR_BOX_TEMP has an
// identifier but no row.
TEST(ObjCatalogue, IdentifiersFromTexts) {
    auto cat = Catalogo();
    EXPECT_EQ(0x992u, static_cast<u32>(cat->getFidDaID("LAP_TIME")));
    EXPECT_EQ(0x48611u, static_cast<u32>(cat->getFidDaID("FG_GEAR_BOX_TEMP")));
    EXPECT_EQ(0x1712u, static_cast<u32>(cat->getFidDaID("FG_RUNNING_LAP_TIME")));
    EXPECT_EQ(0u, static_cast<u32>(cat->getFidDaID("NO_SUCH_FUNCTION")));
    EXPECT_EQ(0u, static_cast<u32>(cat->getFidDaID("")));
    EXPECT_EQ(&funz_Vistaro_gps[15], cat->getFunVecchiaVistarDaID("Master_Clock"));
    EXPECT_EQ(nullptr, cat->getFunVecchiaVistarDaID("FG_GEAR_BOX_TEMP"));
    EXPECT_EQ(&funz_Vistaro_sysTime[0], cat->getParamVistaro(0xBA512));
    EXPECT_EQ(nullptr, cat->getParamVistaro(0x3070010));
}

TEST(ObjCatalogue, CameraParameters) {
    auto cat = Catalogo();
    // The outputs start with values that no row used here contains, so an output left unwritten
    // would show up.
    int par = 123;
    float scale = 7.0f;
    std::string udm = "keep";
    EXPECT_TRUE(cat->FunGetParamVistaro(0x992, par, scale, udm));
    EXPECT_EQ(0xF000, par);
    EXPECT_EQ(1.0f, scale);
    EXPECT_EQ("cs", udm);

    EXPECT_TRUE(cat->FunGetParamVistaro(0x1712, par, scale, udm));  // no camera parameter
    // The row stores 0xFFFFFFFF, which reads as -1 in the int output. The call still returns true:
    // the result tells whether a row exists, not whether it has a parameter.
    EXPECT_EQ(-1, par);
    EXPECT_EQ("#", udm);

    EXPECT_TRUE(cat->FunGetParamVistaro(0x1012, par, scale, udm));
    EXPECT_EQ(0xB00F, par);
    EXPECT_EQ(0.01f, scale);

    // The outputs are set again because the calls above overwrote them; a failed lookup must leave
    // all three as they were.
    par = 5;
    scale = 2.0f;
    udm = "keep";
    EXPECT_FALSE(cat->FunGetParamVistaro(0x3070010, par, scale, udm));
    EXPECT_EQ(5, par);
    EXPECT_EQ(2.0f, scale);
    EXPECT_EQ("keep", udm);
}

// getFirst must come before getNext: a cursor that was not started gives null and does not start
// by itself. The end row is never handed out, so 20 table rows yield the first row and 18 more,
// then null for as long as it is asked.
TEST(ObjCatalogue, BaseCursor) {
    auto cat = Catalogo();
    EXPECT_EQ(nullptr, cat->getNextFunzVisVistaro());
    EXPECT_EQ(nullptr, cat->getNextFunzVisVistaro());
    EXPECT_EQ(&funz_Vistaro_base[0], cat->getFirstFunzVisVistaro());
    for (int i = 1; i <= 18; ++i) EXPECT_EQ(&funz_Vistaro_base[i], cat->getNextFunzVisVistaro()) << i;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(nullptr, cat->getNextFunzVisVistaro());
    // Starting again rewinds.
    EXPECT_EQ(&funz_Vistaro_base[0], cat->getFirstFunzVisVistaro());
    EXPECT_EQ(&funz_Vistaro_base[1], cat->getNextFunzVisVistaro());
}

TEST(ObjCatalogue, ExtendedCursorShowsVisibleRowsOnly) {
    auto cat = Catalogo();
    EXPECT_EQ(nullptr, cat->getNextFunzVisVistaroEstese());
    EXPECT_EQ(&funz_Vistaro_estese[0], cat->getFirstFunzVisVistaroEstese());
    // Together with row 0 these are the nine visible rows of 22; the cursor skips the others, such
    // as rows 5 to 9, without returning null in between. Null therefore means the end of the table
    // and not a hidden row.
    for (int riga : {1, 2, 3, 4, 10, 13, 14, 20})
        EXPECT_EQ(&funz_Vistaro_estese[riga], cat->getNextFunzVisVistaroEstese()) << riga;
    EXPECT_EQ(nullptr, cat->getNextFunzVisVistaroEstese());
    EXPECT_EQ(nullptr, cat->getNextFunzVisVistaroEstese());
    // The two cursors are independent.
    EXPECT_EQ(nullptr, cat->getNextFunzVisVistaro());
}

TEST(ObjCatalogue, CameraRowListsAppend) {
    auto cat = Catalogo();
    struct Caso {
        // Holding the method as a member pointer lets one loop run over all the getters, which
        // works because they share the same signature.
        void (IFunzioni::*op)(std::vector<const t_SFunzioneVistaro*>&);
        const t_SFunzioneVistaro* tabella;
        size_t righe;
    };
    const std::vector<Caso> casi = {
        {&IFunzioni::getAllFunzVistaroBasePerSw, funz_Vistaro_base, 19},
        {&IFunzioni::getAllFunzVistaroLapPerSw, funz_Vistaro_lap, 14},
        {&IFunzioni::getAllFunzVistaroSysTimePerSw, funz_Vistaro_sysTime, 6},
        {&IFunzioni::getAllFunzVistaroGpsPerSw, funz_Vistaro_gps, 19},
        {&IFunzioni::getAllFunzAddToVistaroBasePerSw, funz_AddTo_Vistaro_base, 14},
    };
    for (const Caso& c : casi) {
        // The null element placed first must still be there afterwards, so a getter that cleared
        // the vector would be noticed. The rows follow as pointers into the tables, not copies,
        // and the end row is left out: 19 of 20 for the base table.
        std::vector<const t_SFunzioneVistaro*> v = {nullptr};
        ((*cat).*(c.op))(v);
        ASSERT_EQ(c.righe + 1, v.size());
        EXPECT_EQ(nullptr, v[0]);
        for (size_t i = 0; i < c.righe; ++i) EXPECT_EQ(&c.tabella[i], v[i + 1]);
    }
}

TEST(ObjCatalogue, SubFieldChannelLists) {
    auto cat = Catalogo();
    struct Caso {
        void (IFunzioni::*op)(std::list<s_qel_canale>&);
        size_t attesi;
    };
    const std::vector<Caso> casi = {
        {&IFunzioni::getSottoCampiGpsQelChs, 9},
        {&IFunzioni::getSottoCampiLapTimeQelChs, 5},
        {&IFunzioni::getSottoCampiRollingLapTimeQelChs, 2},
        {&IFunzioni::getSottoCampiBestLapTimeQelChs, 2},
    };
    for (const Caso& c : casi) {
        // One default element is already in the list, so each expected size is one more than the
        // number of rows.
        std::list<s_qel_canale> l(1);
        ((*cat).*(c.op))(l);
        EXPECT_EQ(c.attesi + 1, l.size());
    }

    std::list<s_qel_canale> lap;
    cat->getSottoCampiLapTimeQelChs(lap);
    // The order of the list is checked here as well as its contents.
    const std::vector<u32> fids = {0x190B, 0x178B, 0x98B, 0x992, 0x1792};
    size_t i = 0;
    for (const s_qel_canale& ch : lap) EXPECT_EQ(fids[i++], static_cast<u32>(ch.fp_code));

    std::list<s_qel_canale> gps;
    cat->getSottoCampiGpsQelChs(gps);
    auto it = gps.begin();
    std::advance(it, 2);  // position accuracy
    const s_qel_canale& acc = *it;
    EXPECT_EQ(0xA998Cu, static_cast<u32>(acc.fp_code));
    EXPECT_EQ(kSMPL_FMT_U32, acc.fmt);
    EXPECT_STREQ("Accu", acc.short_name);
    EXPECT_STREQ("GPS Accuracy", acc.name);
    // Everything else is zero.
    s_qel_canale atteso{};
    // Only the four fields that a row fills are copied into the zeroed channel, and the comparison
    // then covers the whole struct. The name arrays are copied in full, so bytes behind their
    // terminators are not judged.
    atteso.fp_code = acc.fp_code;
    atteso.fmt = acc.fmt;
    std::memcpy(atteso.short_name, acc.short_name, sizeof(atteso.short_name));
    std::memcpy(atteso.name, acc.name, sizeof(atteso.name));
    EXPECT_EQ(0, std::memcmp(&atteso, &acc, sizeof(acc)));
    EXPECT_STREQ("", gps.front().name);  // unnamed rows are listed too
}

// Each getter adds its default names to a map keyed by function identifier. Two groups exist in a
// second variant: for lap times the variant differs in one entry, using key 0x2412 where the other
// has 0x1B92, and for lap numbers both give the same entry.
TEST(ObjCatalogue, DefaultNameMaps) {
    auto cat = Catalogo();
    typedef std::map<unsigned, IFunzioni::NomiDefaultCanale> Mappa;
    typedef std::vector<std::pair<unsigned, std::pair<std::string, std::string>>> Attesi;
    struct Caso {
        const char* nome;
        void (IFunzioni::*op)(Mappa&);
        Attesi attesi;
    };
    const std::vector<Caso> casi = {
        {"gps",
         &IFunzioni::getCanaliGPS,
         {{0xA998C, {"Accu", "GPS Accuracy"}},
          {0xA940B, {"nSV", "Sats Number"}},
          {0xA8010, {"Spd", "GPS Speed"}},
          {0xA8A07, {"Lat", "Latitude"}},
          {0xA8A87, {"Lon", "Longitude"}},
          {0xA8107, {"Alt", "Altitude"}}}},
        {"lap time",
         &IFunzioni::getCanaliLapTime,
         {{0x992, {"LapT", "Lap Time"}},
          {0x1712, {"RunT", "Rolling Time"}},
          {0x2192, {"RlST", "Rolling Sess Time"}},
          {0x1392, {"PreT", "Predictive Time"}},
          {0x1B92, {"PT+-", "+- Test Best Time"}},
          {0x1312, {"best", "Best Time"}}}},
        {"lap time other",
         &IFunzioni::getCanaliLapTimeOstrel,
         {{0x992, {"LapT", "Lap Time"}},
          {0x1712, {"RunT", "Rolling Time"}},
          {0x2192, {"RlST", "Rolling Sess Time"}},
          {0x1392, {"PreT", "Predictive Time"}},
          {0x2412, {"PT+-", "+- Best Time"}},
          {0x1312, {"best", "Best Time"}}}},
        {"lap num", &IFunzioni::getCanaliLapNum, {{0x98B, {"nLap", "Lap Number"}}}},
        {"lap num other", &IFunzioni::getCanaliLapNumOstrel, {{0x98B, {"nLap", "Lap Number"}}}},
        {"total odometer",
         &IFunzioni::getCanaliTotalOdometer,
         {{0x1612, {"OdT", "OdoTot Time"}}, {0x1608, {"OdD", "Odometer"}}}},
        {"trip odometer",
         &IFunzioni::getCanaliResettableOdometer,
         {{0x1692, {"odT", "Odo Time"}}, {0x1688, {"odD", "Odo Dist"}}}},
        {"display", &IFunzioni::getCanaliDisplayQel, {{0x11A21, {"Luma", "Luminosity"}}}},
        {"ignition", &IFunzioni::getCanaliMathIgnitionQel, {{0xB, {"SIgn", "SafeIgnition"}}}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        Mappa m;
        ((*cat).*(c.op))(m);
        ASSERT_EQ(c.attesi.size(), m.size());
        for (const auto& a : c.attesi) {
            // find is used because operator[] would insert a missing key and hide its absence.
            auto it = m.find(a.first);
            ASSERT_NE(m.end(), it) << std::hex << a.first;
            EXPECT_EQ(a.second.first, it->second.nome_short);
            EXPECT_EQ(a.second.second, it->second.nome);
        }
        // A key already present keeps its value, and nothing is cleared.
        Mappa pieno;
        // The map starts with one key that the getter also supplies and one that it does not. For
        // GPS that is two entries plus the five new ones, seven in all, which equals the six
        // expected entries plus the foreign key.
        pieno.emplace(c.attesi[0].first, IFunzioni::NomiDefaultCanale("mine", "Mine"));
        pieno.emplace(0xFFFFFFFFu, IFunzioni::NomiDefaultCanale("x", "X"));
        ((*cat).*(c.op))(pieno);
        EXPECT_EQ(c.attesi.size() + 1, pieno.size());
        EXPECT_EQ("Mine", pieno.at(c.attesi[0].first).nome);
    }
}

// Values outside a table, negative ones included, give an empty text instead of reading past its
// ends. The object table has rows up to 73, so 74 is already outside.
TEST(ObjCatalogue, NameTableAccessors) {
    auto cat = Catalogo();
    EXPECT_EQ("Hour", cat->getStrPhi(FID_PHI_HOUR));
    EXPECT_EQ("", cat->getStrPhi(static_cast<GRANDEZZA_FISICA_FUNZQEL>(40)));
    EXPECT_EQ("", cat->getStrPhi(static_cast<GRANDEZZA_FISICA_FUNZQEL>(-1)));
    EXPECT_EQ("Digital Status", cat->getStrObj(FID_OBJ_DIGITAL_STATUS));
    EXPECT_EQ("", cat->getStrObj(static_cast<OGGETTO_MISURATO_FUNZQEL>(74)));
    EXPECT_EQ("", cat->getStrObj(static_cast<OGGETTO_MISURATO_FUNZQEL>(-5)));
    EXPECT_EQ("Blinker", cat->getStrPos(FID_POS_BLINKER));
    EXPECT_EQ("", cat->getStrPos(static_cast<POSIZIONE_FUNZQEL>(26)));
    EXPECT_EQ("FID_PHI_SPEED", cat->getXmlStrPhi(FID_PHI_SPEED));
    EXPECT_EQ("", cat->getXmlStrPhi(static_cast<GRANDEZZA_FISICA_FUNZQEL>(40)));
    EXPECT_EQ("FID_OBJ_DIGITAL_STATUS", cat->getXmlStrObj(FID_OBJ_DIGITAL_STATUS));
    EXPECT_EQ("", cat->getXmlStrObj(static_cast<OGGETTO_MISURATO_FUNZQEL>(74)));

    EXPECT_EQ(FID_PHI_SPEED, cat->getIdxPhi("FID_PHI_SPEED"));
    // The reverse lookups compare case and search their own table only. An unknown text gives the
    // undefined value, or 0 for the front and rear field.
    EXPECT_EQ(FID_PHI_UNDEFINED, cat->getIdxPhi("fid_phi_speed"));
    EXPECT_EQ(FID_OBJ_DIGITAL_STATUS, cat->getIdxObj("FID_OBJ_DIGITAL_STATUS"));
    EXPECT_EQ(FID_OBJ_UNDEFINED, cat->getIdxObj("FID_DETTAGLI_LAPTIME"));
    EXPECT_EQ(FID_POS_TURBO, cat->getIdxPos("FID_POS_TURBO"));
    EXPECT_EQ(FID_POS_UNDEFINED, cat->getIdxPos("FID_PHI_SPEED"));
    EXPECT_EQ(2u, cat->getIdxFrontRear("FID_FRONTREAR_FRONT"));
    EXPECT_EQ(3u, cat->getIdxFrontRear("FID_FRONTREAR_CENTER"));
    EXPECT_EQ(0u, cat->getIdxFrontRear("FID_LEFTRIGHT_LEFT"));

    std::map<GRANDEZZA_FISICA_FUNZQEL, std::string> m = {{FID_PHI_SPEED, "mine"}};
    cat->RiempiMapGrandezzaFisica(m);
    // The size is checked before the map is read, since reading with operator[] would add missing
    // keys. The undefined quantity is among the 40 entries and has an empty name.
    EXPECT_EQ(40u, m.size());
    EXPECT_EQ("mine", m[FID_PHI_SPEED]);
    EXPECT_EQ("Engine RPM", m[FID_PHI_RPM]);
    EXPECT_EQ("", m[FID_PHI_UNDEFINED]);
}

// Two kinds of output are mixed in one call: the vectors of field names are resized to their
// field's range, while labels and idx are only appended to.
TEST(ObjCatalogue, FieldValueLists) {
    auto cat = Catalogo();
    std::vector<std::string> q, o, p, d, sg, sl, sm, io, lr, fr, ud;
    std::vector<std::string> labels = {"keep"}, idx = {"keep"};
    // Starting with 80 entries shows that the vector is cut to 76 and not cleared. Entries 74 and
    // 75 have no table row and keep the caller's text.
    o.assign(80, "old");
    cat->GetValoriCampiFID(q, o, p, d, sg, sl, sm, labels, io, lr, fr, ud, idx);
    EXPECT_EQ(40u, q.size());
    EXPECT_EQ(76u, o.size());
    EXPECT_EQ(26u, p.size());
    EXPECT_EQ(12u, d.size());
    EXPECT_EQ(3u, sg.size());
    EXPECT_EQ(4u, sl.size());
    EXPECT_EQ(6u, sm.size());
    for (auto* v : {&io, &lr, &fr, &ud}) EXPECT_EQ(4u, v->size());
    EXPECT_EQ("FID_PHI_HOUR", q[39]);
    EXPECT_EQ("FID_OBJ_DIGITAL_STATUS", o[73]);
    EXPECT_EQ("old", o[74]);  // no row: not written
    EXPECT_EQ("old", o[75]);
    EXPECT_EQ("FID_POS_BLINKER", p[25]);
    EXPECT_EQ("FID_DETTAGLI_ROLL_TIME", d[11]);
    EXPECT_EQ("FID_SPEC_GPS_UBXNAVSOL", sg[1]);
    EXPECT_EQ("", sg[2]);
    EXPECT_EQ("FID_SPEC_LAPTIME_QEL2Gv3", sl[3]);
    EXPECT_EQ("FID_SPEC_MYLAPS_PERSONAL_CLASS", sm[5]);
    EXPECT_EQ("FID_INOUT_CENTER", io[3]);
    EXPECT_EQ("FID_LEFTRIGHT_LEFT", lr[2]);
    EXPECT_EQ("FID_FRONTREAR_REAR", fr[1]);
    EXPECT_EQ("FID_UPDOWN_UNDEF", ud[0]);
    EXPECT_EQ((std::vector<std::string>{"keep", "Position", "Number"}), labels);
    // The 64 texts are the values 0 to 63 of the six-bit number field, placed behind the entry
    // that was already there. The size is checked with ASSERT because the loop below indexes up to
    // 64.
    ASSERT_EQ(65u, idx.size());
    EXPECT_EQ("keep", idx[0]);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(std::to_string(i), idx[i + 1]);
}

// Matching is not limited to equal identifiers: a request for plain speed (0x10) is answered by
// the GPS solution packet that carries it. Without channels every request gives null.
TEST(ObjCatalogue, ChannelMatching) {
    auto vuoto = Catalogo();
    EXPECT_EQ(nullptr, vuoto->getMatchCh(0x10));
    EXPECT_EQ(nullptr, vuoto->getMatchCh(0x1091));

    std::vector<s_qel_canale> chs(3);
    for (auto& c : chs) std::memset(static_cast<void*>(&c), 0, sizeof(c));
    chs[0].fp_code = 0x1091;         // water temperature
    chs[1].fp_code = Fid(26, 3, 0);  // GPS solution packet, which carries a speed
    chs[2].fp_code = 0x70010;        // speed at the wheel
    // The catalogue works on the caller's array: the pointers it returns point into chs. The
    // vector must therefore outlive the catalogue and must not be resized while it is in use.
    std::unique_ptr<IFunzioni> cat(IFunzioni::CreateMe(chs.data(), nullptr, chs.size()));
    ASSERT_NE(nullptr, cat);
    EXPECT_EQ(&chs[0], cat->getMatchCh(0x1091));
    EXPECT_EQ(&chs[1], cat->getMatchCh(0x10));
    EXPECT_EQ(&chs[2], cat->getMatchCh(0x70010));
    EXPECT_EQ(nullptr, cat->getMatchCh(0));
    // Quantity 15 is present in none of the three channels.
    EXPECT_EQ(nullptr, cat->getMatchCh(0x0F));

    // Only the given count is searched.
    std::unique_ptr<IFunzioni> uno(IFunzioni::CreateMe(chs.data(), nullptr, 1));
    // The matching channel exists at index 2 of the array, but the count of 1 ends the search
    // after index 0.
    EXPECT_EQ(nullptr, uno->getMatchCh(0x70010));
}
