// Constant tables of the catalogue: counts, end rows, sample rows and
// cross-table consistency.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

#include "_tables_funzioni_pvt.h"
#include "qel_converter_sottocampi.h"
#include "qel_funzioni.h"

namespace {

// An enumerator's numeric value together with its spelling in the source, so that a table row can
// be compared with both.
struct EnumName {
    s32 value;
    const char* name;
};
// The # operator turns the argument into text exactly as written, so value and name come from one
// token and cannot drift apart. The macro is undefined after the list to keep its short name from
// leaking into later code.
#define E(x) \
    { x, #x }

// One name table with what is expected of it. The entries below are filled by position, so a field
// added or moved here must be added or moved in each of them.
struct NameTable {
    const char* label;
    const t_SNomeCampoFunz* rows;
    // The row count published with the table, checked against the hand-written expected_count.
    // Keeping both means a changed constant is noticed instead of being followed silently.
    u32 count;
    u32 expected_count;
    // Text that the identifier of each row in the table must start with.
    const char* prefix;
    // May be listed in any order, since the test finds the row through the value and not through
    // the position in this list.
    std::vector<EnumName> enums;
};

// Builds the expectations for the eleven tables. Adding a row to a table means raising its
// expected count and listing the new enumerator here; otherwise the size checks fail.
std::vector<NameTable> NameTables() {
    return {
        {"grandezza",
         grandezza_fisica_FunzQel,
         kNUM_GRANDEZZA_FISICA,
         40,
         "FID_PHI_",
         {E(FID_PHI_UNDEFINED),
          E(FID_PHI_PERCENT),
          E(FID_PHI_PERCENT_SEC_RATIO),
          E(FID_PHI_ACCELERATION),
          E(FID_PHI_ANGLE),
          E(FID_PHI_ANGLE_SEC_RATIO),
          E(FID_PHI_CODE),
          E(FID_PHI_COORDINATE),
          E(FID_PHI_DISTANCE),
          E(FID_PHI_FREQUENCY),
          E(FID_PHI_MASS_SEC_RATIO),
          E(FID_PHI_NUMBER),
          E(FID_PHI_POSITION),
          E(FID_PHI_POWER),
          E(FID_PHI_PRESSURE),
          E(FID_PHI_RPM),
          E(FID_PHI_SPEED),
          E(FID_PHI_TEMPERATURE),
          E(FID_PHI_TIME),
          E(FID_PHI_TORQUE),
          E(FID_PHI_VELOCITY),
          E(FID_PHI_VOLTAGE),
          E(FID_PHI_VOLUME),
          E(FID_PHI_VOLUME_LAP_PRODUCT),
          E(FID_PHI_VOLUME_SEC_RATIO),
          E(FID_PHI_DATE),
          E(FID_PHI_PACKAGE),
          E(FID_PHI_CURRENT),
          E(FID_PHI_CUSTOM),
          E(FID_PHI_RPM_SEC),
          E(FID_PHI_LAMBDA),
          E(FID_PHI_GEAR),
          E(FID_PHI_HI_VOLTAGE),
          E(FID_PHI_BRIGHTNESS),
          E(FID_PHI_CONSUMO),
          E(FID_PHI_RESA_KM),
          E(FID_PHI_GRIP),
          E(FID_PHI_MAGNETIC_FIELD),
          E(FID_PHI_HI_RPM),
          E(FID_PHI_HOUR)}},
        {"oggetto",
         oggetto_misurato_FunzQel,
         kNUM_OGGETTO_MISURATO,
         74,
         "FID_OBJ_",
         {E(FID_OBJ_UNDEFINED),
          E(FID_OBJ_AIR),
          E(FID_OBJ_ALTITUDE),
          E(FID_OBJ_BATTERY),
          E(FID_OBJ_BRAKE_FLUID),
          E(FID_OBJ_BRAKE_LOAD),
          E(FID_OBJ_CLUTCH_ENGAGEMENT),
          E(FID_OBJ_DETONATION),
          E(FID_OBJ_ENGINE_LOAD),
          E(FID_OBJ_ENGINE_OUTPUT),
          E(FID_OBJ_ERROR),
          E(FID_OBJ_FUEL),
          E(FID_OBJ_GEAR),
          E(FID_OBJ_HEADING),
          E(FID_OBJ_IGNITION_ADVANCE),
          E(FID_OBJ_INJECTION),
          E(FID_OBJ_INJECTION_ADVANCE),
          E(FID_OBJ_INJECTION_LOAD),
          E(FID_OBJ_LAMBDA),
          E(FID_OBJ_LAP),
          E(FID_OBJ_LATITUDE),
          E(FID_OBJ_LONGITUDE),
          E(FID_OBJ_LOGGING_ODOMETER),
          E(FID_OBJ_OIL),
          E(FID_OBJ_PEDAL_LOAD),
          E(FID_OBJ_RATIO),
          E(FID_OBJ_SLIPPAGE),
          E(FID_OBJ_STEERING),
          E(FID_OBJ_SWITCH),
          E(FID_OBJ_THROTTLE_LOAD),
          E(FID_OBJ_THROTTLE_LOAD_DERIVATIVE),
          E(FID_OBJ_UNDERSTEER),
          E(FID_OBJ_VIDEORECORDING),
          E(FID_OBJ_WATER),
          E(FID_OBJ_X),
          E(FID_OBJ_Y),
          E(FID_OBJ_Z),
          E(FID_OBJ_HORIZONTAL_PLANE),
          E(FID_OBJ_BEST_LAP),
          E(FID_OBJ_PREDICTIVE),
          E(FID_OBJ_SATELLITE),
          E(FID_OBJ_SLOPE),
          E(FID_OBJ_MASTER_CLOCK),
          E(FID_OBJ_STATUS),
          E(FID_OBJ_TOTAL_ODOMETER),
          E(FID_OBJ_RESETTABLE_ODOMETER),
          E(FID_OBJ_RUNNING_LAP),
          E(FID_OBJ_SPLIT),
          E(FID_OBJ_BEST_SPLIT),
          E(FID_OBJ_SHAFT),
          E(FID_OBJ_SESSION),
          E(FID_OBJ_ACCURACY),
          E(FID_OBJ_CUSTOM),
          E(FID_OBJ_STATUS_ON),
          E(FID_OBJ_STATUS_OFF),
          E(FID_OBJ_PREDICTIVE_VS_BEST_DIFF),
          E(FID_OBJ_PREDICTIVE_VS_PREC_DIFF),
          E(FID_OBJ_PREDICTIVE_VS_REF_DIFF),
          E(FID_OBJ_LAP_UNLINKED),
          E(FID_OBJ_TO_GO),
          E(FID_OBJ_DIFFERENZA_VS_FIRST),
          E(FID_OBJ_DIFFERENZA_VS_FRONT),
          E(FID_OBJ_DIFFERENZA_VS_REAR),
          E(FID_OBJ_DIFFERENZA_VS_ME_PREV),
          E(FID_OBJ_DIFFERENZA_VS_ME_BEST),
          E(FID_OBJ_STANDING_POS),
          E(FID_OBJ_LAP_CAN),
          E(FID_OBJ_RUNNING_SESSION),
          E(FID_OBJ_BELT),
          E(FID_OBJ_CONSUMPTION),
          E(FID_OBJ_LIMITER),
          E(FID_OBJ_DIFF_BEST_LAP_OF_TODAY),
          E(FID_OBJ_DIFF_BEST_LAP_TO_SPECIFY),
          E(FID_OBJ_DIGITAL_STATUS)}},
        {"posizione",
         posizione_FunzQel,
         kNUM_POSIZIONE,
         26,
         "FID_POS_",
         {E(FID_POS_UNDEFINED),    E(FID_POS_ADMISSION),
          E(FID_POS_QELDEVICE),    E(FID_POS_BRAKE),
          E(FID_POS_CLUTCH),       E(FID_POS_ECU),
          E(FID_POS_ENGINE),       E(FID_POS_ENVIRONMENT),
          E(FID_POS_EXHAUST),      E(FID_POS_GEARBOX),
          E(FID_POS_STEERING),     E(FID_POS_SUSPENSION),
          E(FID_POS_TRANSMISSION), E(FID_POS_VEHICLE),
          E(FID_POS_WHEEL),        E(FID_POS_COOLING_SYSTEM),
          E(FID_POS_EVENT_RUN),    E(FID_POS_AERODYNAMICS),
          E(FID_POS_RACER),        E(FID_POS_TRACK),
          E(FID_POS_CUSTOM),       E(FID_POS_GPS),
          E(FID_POS_DIFFERENTIAL), E(FID_POS_ECU_GPS),
          E(FID_POS_TURBO),        E(FID_POS_BLINKER)}},
        {"dettagli",
         dettagli_FunzQel,
         kNUM_DETTAGLI,
         12,
         "FID_DETTAGLI_",
         {E(FID_DETTAGLI_UNDEF), E(FID_DETTAGLI_LAPTIME), E(FID_DETTAGLI_DATETIME), E(FID_DETTAGLI_GPS),
          E(FID_DETTAGLI_MISURE_VISTAR_BASE), E(FID_DETTAGLI_TOTAL_ODOMETER),
          E(FID_DETTAGLI_RESETTABLE_ODOMETER), E(FID_DETTAGLI_MYLAPS_LAPTIME), E(FID_DETTAGLI_MYLAPS_GAP),
          E(FID_DETTAGLI_MYLAPS_PERSONAL), E(FID_DETTAGLI_BEST_TIME), E(FID_DETTAGLI_ROLL_TIME)}},
        {"specialisation gps",
         specializzazione_gps_FunzQel,
         kNUM_SPECIALIZZAZIONE_GPS,
         2,
         "FID_SPEC_GPS_",
         {E(FID_SPEC_GPS_QELNAVSOL), E(FID_SPEC_GPS_UBXNAVSOL)}},
        {"specialisation laptime",
         specializzazione_laptime_FunzQel,
         kNUM_SPECIALIZZAZIONE_LAPTIME,
         4,
         "FID_SPEC_LAPTIME_",
         {E(FID_SPEC_LAPTIME_QEL2G), E(FID_SPEC_LAPTIME_QEL1G), E(FID_SPEC_LAPTIME_QEL2Gv2),
          E(FID_SPEC_LAPTIME_QEL2Gv3)}},
        {"specialisation mylaps",
         specializzazione_mylaps_FunzQel,
         kNUM_SPECIALIZZAZIONE_MYLAPS,
         6,
         "FID_SPEC_MYLAPS_",
         {E(FID_SPEC_MYLAPS_LAPTIME_ABS), E(FID_SPEC_MYLAPS_GAP_ABS), E(FID_SPEC_MYLAPS_PERSONAL_ABS),
          E(FID_SPEC_MYLAPS_LAPTIME_CLASS), E(FID_SPEC_MYLAPS_GAP_CLASS), E(FID_SPEC_MYLAPS_PERSONAL_CLASS)}},
        {"inout",
         inout_FunzQel,
         kNUM_INOUT,
         4,
         "FID_INOUT_",
         {E(FID_INOUT_UNDEF), E(FID_INOUT_OUT), E(FID_INOUT_IN), E(FID_INOUT_CENTER)}},
        {"leftright",
         leftright_FunzQel,
         kNUM_LEFTRIGHT,
         4,
         "FID_LEFTRIGHT_",
         {E(FID_LEFTRIGHT_UNDEF), E(FID_LEFTRIGHT_RIGHT), E(FID_LEFTRIGHT_LEFT), E(FID_LEFTRIGHT_CENTER)}},
        {"frontrear",
         frontrear_FunzQel,
         kNUM_FRONTREAR,
         4,
         "FID_FRONTREAR_",
         {E(FID_FRONTREAR_UNDEF), E(FID_FRONTREAR_REAR), E(FID_FRONTREAR_FRONT), E(FID_FRONTREAR_CENTER)}},
        {"updown",
         updown_FunzQel,
         kNUM_UPDOWN,
         4,
         "FID_UPDOWN_",
         {E(FID_UPDOWN_UNDEF), E(FID_UPDOWN_DOWN), E(FID_UPDOWN_UP), E(FID_UPDOWN_CENTER)}},
    };
}
#undef E

}  // namespace

// Checks first the rows by themselves, then the rows against the enumerators. An ASSERT that fails
// leaves the whole test, so the tables after the faulty one are not examined in that run.
TEST(NameTables, CountsValuesAndEnumeratorTexts) {
    for (const NameTable& t : NameTables()) {
        SCOPED_TRACE(t.label);
        EXPECT_EQ(t.count, t.expected_count);
        // Every row holds its own value, an identifier text with the table's
        // prefix and a short name of at most 6 characters.
        std::set<std::string> ids;
        for (u32 i = 0; i < t.count; ++i) {
            // The value must equal the index, because the tests read a row directly as
            // table[value]. A row inserted in the middle without renumbering breaks this.
            EXPECT_EQ(t.rows[i].valore, i);
            // The three pointers must be valid before the lines below use them: building a
            // std::string from null or taking its strlen is undefined, hence ASSERT and not
            // EXPECT.
            ASSERT_NE(t.rows[i].id, nullptr);
            ASSERT_NE(t.rows[i].nome_short, nullptr);
            ASSERT_NE(t.rows[i].nome, nullptr);
            // rfind with start position 0 can match only at the beginning, so a result of 0 means
            // that the text starts with the prefix.
            EXPECT_EQ(std::string(t.rows[i].id).rfind(t.prefix, 0), 0u) << t.rows[i].id;
            EXPECT_LE(std::strlen(t.rows[i].nome_short), 6u) << t.rows[i].nome_short;
            ids.insert(t.rows[i].id);
        }
        // A repeated text is stored once in the set, so a duplicate makes the set smaller than the
        // table.
        EXPECT_EQ(ids.size(), t.count) << "identifier texts are unique";
        // The identifier text of row v is the name of the enumerator of value v.
        ASSERT_EQ(t.enums.size(), t.count);
        // With the sizes equal, an enumerator or a row added on one side alone has already been
        // caught. What remains is to show that each listed enumerator points at the row carrying
        // its name.
        for (const EnumName& e : t.enums) {
            // The value is signed: the negative case is excluded first, since the cast in the next
            // check would turn it into a huge unsigned number. Both checks protect the array
            // access that follows.
            ASSERT_GE(e.value, 0);
            ASSERT_LT(static_cast<u32>(e.value), t.count);
            EXPECT_STREQ(t.rows[e.value].id, e.name);
        }
    }
}

TEST(NameTables, SampleRows) {
    struct Case {
        const t_SNomeCampoFunz* table;
        u32 value;
        const char* id;
        const char* short_name;
        const char* long_name;
    };
    // The texts are compared character by character as the tables hold them, so a change of
    // wording has to be made in both places. Short names are not unique: rows 55 and 71 of the
    // object table both use PT+-. Row 0 is "---" with an empty long name in two tables, but wholly
    // empty in the in/out table.
    const Case cases[] = {
        {grandezza_fisica_FunzQel, 0, "FID_PHI_UNDEFINED", "---", ""},
        {grandezza_fisica_FunzQel, 15, "FID_PHI_RPM", "rpm", "Engine RPM"},
        {grandezza_fisica_FunzQel, 20, "FID_PHI_VELOCITY", "Vel", "Speed (Velocity)"},
        {grandezza_fisica_FunzQel, 29, "FID_PHI_RPM_SEC", "rpm/s", "RPM/sec"},
        {grandezza_fisica_FunzQel, 39, "FID_PHI_HOUR", "hhmmss", "Hour"},
        {oggetto_misurato_FunzQel, 0, "FID_OBJ_UNDEFINED", "---", ""},
        {oggetto_misurato_FunzQel, 18, "FID_OBJ_LAMBDA", "Lambda", "Lambda"},
        {oggetto_misurato_FunzQel, 30, "FID_OBJ_THROTTLE_LOAD_DERIVATIVE", "ThLdD", "Throttle Rate"},
        {oggetto_misurato_FunzQel, 45, "FID_OBJ_RESETTABLE_ODOMETER", "RsOdo", "Trip Odometer"},
        {oggetto_misurato_FunzQel, 55, "FID_OBJ_PREDICTIVE_VS_BEST_DIFF", "PT+-", "+- Run BestT"},
        {oggetto_misurato_FunzQel, 58, "FID_OBJ_LAP_UNLINKED", "LUnlk", "Lap Unliked"},
        {oggetto_misurato_FunzQel, 66, "FID_OBJ_LAP_CAN", "CANLT", "CAN Lap Time"},
        {oggetto_misurato_FunzQel, 71, "FID_OBJ_DIFF_BEST_LAP_OF_TODAY", "PT+-", "+- Today BestT"},
        {oggetto_misurato_FunzQel, 73, "FID_OBJ_DIGITAL_STATUS", "DgSt", "Digital Status"},
        {posizione_FunzQel, 2, "FID_POS_QELDEVICE", "QelDv", "Qel Device"},
        {posizione_FunzQel, 15, "FID_POS_COOLING_SYSTEM", "ColSy", "Cooling System"},
        {posizione_FunzQel, 23, "FID_POS_ECU_GPS", "ECGPS", "ECU GPS"},
        {posizione_FunzQel, 25, "FID_POS_BLINKER", "Blnkr", "Blinker"},
        {dettagli_FunzQel, 4, "FID_DETTAGLI_MISURE_VISTAR_BASE", "Mis", "Mis"},
        {dettagli_FunzQel, 7, "FID_DETTAGLI_MYLAPS_LAPTIME", "MLaLT", "MyLaps Lap Time"},
        {dettagli_FunzQel, 11, "FID_DETTAGLI_ROLL_TIME", "rolT", "rolT"},
        {specializzazione_gps_FunzQel, 1, "FID_SPEC_GPS_UBXNAVSOL", "UBX", "UBX"},
        {specializzazione_laptime_FunzQel, 3, "FID_SPEC_LAPTIME_QEL2Gv3", "2G3", "2G3"},
        {specializzazione_mylaps_FunzQel, 5, "FID_SPEC_MYLAPS_PERSONAL_CLASS", "PerC", "Personal Class"},
        {inout_FunzQel, 0, "FID_INOUT_UNDEF", "", ""},
        {inout_FunzQel, 3, "FID_INOUT_CENTER", "M", "Middle"},
        {leftright_FunzQel, 2, "FID_LEFTRIGHT_LEFT", "L", "Left"},
        {leftright_FunzQel, 3, "FID_LEFTRIGHT_CENTER", "C", "Center"},
        {frontrear_FunzQel, 1, "FID_FRONTREAR_REAR", "R", "Rear"},
        {frontrear_FunzQel, 3, "FID_FRONTREAR_CENTER", "C", "xCenter"},
        {updown_FunzQel, 2, "FID_UPDOWN_UP", "U", "Up"},
        {updown_FunzQel, 3, "FID_UPDOWN_CENTER", "C", "zCenter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The row is taken by index, which relies on value and index being equal, as the previous
        // test verifies.
        EXPECT_STREQ(c.table[c.value].id, c.id);
        EXPECT_STREQ(c.table[c.value].nome_short, c.short_name);
        EXPECT_STREQ(c.table[c.value].nome, c.long_name);
    }
}

TEST(NameTables, ValuesWithoutRowHaveNoName) {
    // The table has 74 rows, numbered 0 to 73, so 74 is the first value without a row. The lookup
    // must answer with null there instead of reading beyond the table.
    EXPECT_EQ(qelFunGetNomeCampo(oggetto_misurato_FunzQel, kNUM_OGGETTO_MISURATO, 74), nullptr);
    EXPECT_EQ(qelFunGetNomeCampo(oggetto_misurato_FunzQel, kNUM_OGGETTO_MISURATO, 75), nullptr);
    // The limit is the count passed in, so the two-row table already refuses 2.
    EXPECT_EQ(qelFunGetNomeCampo(specializzazione_gps_FunzQel, kNUM_SPECIALIZZAZIONE_GPS, 2), nullptr);
    EXPECT_EQ(qelFunGetNomeCampo(grandezza_fisica_FunzQel, kNUM_GRANDEZZA_FISICA, 40), nullptr);
    // The last valid value, one below the refused 74, shows that the limit does not cut off the
    // final row.
    const t_SNomeCampoFunz* r = qelFunGetNomeCampo(oggetto_misurato_FunzQel, kNUM_OGGETTO_MISURATO, 73);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->id, "FID_OBJ_DIGITAL_STATUS");
}

// The decodings fix the bit layout: quantity in bits 0 to 6, object from bit 7, position from bit
// 15, the numbered flag at bit 22, then left/right at 23, front/rear at 25 and up/down at 27, two
// bits each.
TEST(FunctionIdentifier, FieldsAndWorkedDecodings) {
    const _t_qel_funpos zero;
    EXPECT_EQ(static_cast<u32>(zero), 0u);
    EXPECT_EQ(zero.grandezza(), 0u);
    EXPECT_EQ(zero.oggetto(), 0u);
    EXPECT_EQ(zero.posizione(), 0u);
    // All 32 bits survive the round trip, including those above bit 28 that the accessors checked
    // here do not show.
    EXPECT_EQ(static_cast<u32>(_t_qel_funpos(0xDEADBEEFu)), 0xDEADBEEFu);

    // 0x48611 splits into 0x11 = 17, 0x600 >> 7 = 12 and 0x48000 >> 15 = 9.
    const _t_qel_funpos gearbox(0x48611u);
    EXPECT_EQ(gearbox.grandezza(), 17u);
    EXPECT_EQ(gearbox.oggetto(), 12u);
    EXPECT_EQ(gearbox.posizione(), 9u);

    // Bit 24 is the upper bit of the left/right pair, giving 2, and bit 25 the lower bit of the
    // front/rear pair, giving 1. By the name tables that is left and rear, matching the row "Speed
    // Wheel RL".
    const _t_qel_funpos wheel(0x3070010u);
    EXPECT_EQ(wheel.grandezza(), 16u);
    EXPECT_EQ(wheel.oggetto(), 0u);
    EXPECT_EQ(wheel.posizione(), 14u);
    EXPECT_FALSE(wheel.numerato());
    EXPECT_EQ(wheel.leftright(), 2u);
    EXPECT_EQ(wheel.frontrear(), 1u);
    EXPECT_EQ(wheel.updown(), 0u);

    // 0xC00000 sets bits 22 and 23. Bit 22 marks the identifier as numbered, so bit 23 counts as
    // index 1 and not as left/right 1. Read numerato() before choosing between indice() and the
    // side accessors.
    const _t_qel_funpos dsg(0xC00606u);
    EXPECT_EQ(dsg.grandezza(), 6u);
    EXPECT_EQ(dsg.oggetto(), 12u);
    EXPECT_TRUE(dsg.numerato());
    EXPECT_EQ(dsg.indice(), 1u);

    // Bit 28 is the upper bit of the up/down pair, so the value is 2.
    const _t_qel_funpos tip(0x1004860Bu);
    EXPECT_EQ(tip.grandezza(), 11u);
    EXPECT_EQ(tip.oggetto(), 12u);
    EXPECT_EQ(tip.posizione(), 9u);
    EXPECT_EQ(tip.updown(), 2u);

    // Bits 23-28 as one index when numbered.
    const _t_qel_funpos numbered((1u << 22) | (63u << 23) | 6u);
    // 63 fills the six bits that otherwise hold the three side pairs, so it is the largest index
    // that fits.
    EXPECT_EQ(numbered.indice(), 63u);

    // 16 + 21 x 0x8000 = 0xA8010: quantity 16, no object, position 21.
    EXPECT_EQ(_t_qel_funpos::Make(16, 0, 21), 0xA8010u);
    // The end mark is recognised with and without a position: 0xD2628 and 0x2628 share their low
    // 15 bits and differ in position 26 and 0. One less, 0x2627, is an ordinary identifier.
    EXPECT_TRUE(qelFunIsFineTabella(0xD2628u));
    EXPECT_TRUE(qelFunIsFineTabella(0x2628u));
    EXPECT_FALSE(qelFunIsFineTabella(0x2627u));
}

TEST(FunzQel, RowsAndEndRow) {
    // The count includes the end row, so 21 means 20 functions. It is an ASSERT because index 20
    // is read next.
    ASSERT_EQ(getFunzQel(), 21u);
    const t_SFunzioneQel& end = funz_Qel[20];
    EXPECT_EQ(static_cast<u32>(end.fid), 0xD2628u);
    // The end row holds empty strings, not null pointers, so code that prints or compares its
    // texts still has something valid to read.
    EXPECT_STREQ(end.nome_short, "");
    EXPECT_STREQ(end.nome, "");
    EXPECT_STREQ(end.id, "");
    std::set<u32> fids;
    // Written as i + 1 < count to leave out the end row without subtracting from an unsigned
    // count, which would wrap if the count were 0.
    for (u32 i = 0; i + 1 < getFunzQel(); ++i) {
        // An ordinary row that looked like the end mark would make a scan stop early and hide the
        // rows after it.
        EXPECT_FALSE(qelFunIsFineTabella(funz_Qel[i].fid)) << i;
        fids.insert(funz_Qel[i].fid);
    }
    // Twenty distinct identifiers for twenty rows: with a duplicate, a search by identifier could
    // reach only one of the two rows.
    EXPECT_EQ(fids.size(), 20u);

    struct Case {
        u32 row;
        u32 fid;
        const char* short_name;
        const char* long_name;
        const char* id;
    };
    // The side bits agree with the names: 0x4870010 has left/right 1 and front/rear 2, the front
    // right wheel, and 0x804860B has up/down 1, tip down. Rows are addressed by index, so
    // reordering the table means updating the first column here.
    const Case cases[] = {
        {0, 0x48611, "GBxT", "Gear Box Temp", "FG_GEAR_BOX_TEMP"},
        {3, 0x808E, "TurP", "Turbo Pressure", "FG_EXHAUST_TURBO_PRESS"},
        {6, 0x3070010, "SpRL", "Speed Wheel RL", "REF_SPEED_RL"},
        {9, 0x4870010, "SpFR", "Speed Wheel FR", "REF_SPEED_FR"},
        {12, 0x200020E, "BkPR", "Brake Press Rr", "BRAKE_PRESS_REAR"},
        {14, 0x804860B, "TipD", "Gear Tip Down", "GEAR_PEDAL_SHIFT_DOWN"},
        {17, 0x1712, "RolT", "Rolling Time", "FG_RUNNING_LAP_TIME"},
        {19, 0x4B1886, "wDrv", "Wheel drive", "WHEEL_DRIVE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The cast compares plain numbers and lets a failure print the identifier as an integer.
        EXPECT_EQ(static_cast<u32>(funz_Qel[c.row].fid), c.fid);
        EXPECT_STREQ(funz_Qel[c.row].nome_short, c.short_name);
        EXPECT_STREQ(funz_Qel[c.row].nome, c.long_name);
        EXPECT_STREQ(funz_Qel[c.row].id, c.id);
    }
}
