/*
 * Checks the constant camera function tables and the free functions that search them or build
 * compact names from function identifiers. The tables are verified first, by row count, end row
 * and sampled contents, and the search cases then compare addresses of rows in those same tables.
 * Several identifiers occur in more than one table, so the expected address also fixes which table
 * is searched first. The name cases pack identifiers bit by bit and read the result from a 32-byte
 * buffer.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "_tables_camera.h"
#include "qel_funzioni_camera.h"

namespace {

// One table with its expected row count and the function that reports it. The count includes the
// closing end row, so the usable rows are righe_attese - 1.
struct Tabella {
    const char* nome;
    const t_SFunzioneVistaro* righe;
    u32 righe_attese;
    u32 (*conta)();
};

// The list is built on the first call and shared afterwards, so the reference stays valid for the
// whole run.
const std::vector<Tabella>& Tabelle() {
    static const std::vector<Tabella> t = {
        {"base", funz_Vistaro_base, 20, getFunzVisSize},
        {"estese", funz_Vistaro_estese, 23, getFunzVisEstSize},
        {"lap", funz_Vistaro_lap, 15, getFunzVisLapSize},
        {"sysTime", funz_Vistaro_sysTime, 7, getFunzVisSysTimeSize},
        {"gps", funz_Vistaro_gps, 20, getFunzVisGpsSize},
        {"addTo", funz_AddTo_Vistaro_base, 15, getAddToVisEstSize},
    };
    return t;
}

}  // namespace

TEST(ObjCamera, CountsAndEndRows) {
    for (const Tabella& t : Tabelle()) {
        // A wrong count has to stop the test here, because the next line uses the count to index
        // the end row.
        ASSERT_EQ(t.righe_attese, t.conta()) << t.nome;
        const t_SFunzioneVistaro& fine = t.righe[t.righe_attese - 1];
        // The end identifier packs values one past the last of each field: 40 | (76 << 7) | (26 <<
        // 15) = 0xD2628, for 40 quantities, 76 objects and 26 positions.
        EXPECT_EQ(0xD2628u, static_cast<u32>(fine.fid)) << t.nome;
        EXPECT_STREQ("", fine.udm) << t.nome;
        EXPECT_STREQ("", fine.nome_short) << t.nome;
        EXPECT_STREQ("", fine.nome) << t.nome;
        EXPECT_STREQ("", fine.id) << t.nome;
        EXPECT_EQ(1.0f, fine.scale) << t.nome;
        EXPECT_EQ(0xFFFFFFFFu, fine.parametro) << t.nome;
        EXPECT_EQ(1.0f, fine.fattore) << t.nome;
        EXPECT_EQ(36, fine.formato) << t.nome;
        // No row before the end row looks like an end row.
        for (u32 i = 0; i + 1 < t.righe_attese; ++i) {
            EXPECT_FALSE(qelFunIsFineTabellaVistaro(t.righe[i])) << t.nome << " row " << i;
            // The std::string on the left makes this a comparison of contents; two plain char
            // pointers would compare addresses.
            EXPECT_NE(std::string(), t.righe[i].id) << t.nome << " row " << i;
        }
    }
    EXPECT_EQ(6u, getSottocampiMisVistarSize());
}

// Rows are picked from the six tables to pin each column, including unusual scales and factors. A
// parametro of 0xFFFFFFFF marks a row that has no camera parameter.
TEST(ObjCamera, SampleRows) {
    struct Caso {
        const t_SFunzioneVistaro* riga;
        u32 fid;
        const char* udm;
        float scale;
        u32 parametro;
        float fattore;
        const char* nome_short;
        const char* nome;
        const char* id;
        s32 formato;
    };
    // The floats are compared exactly, which works because 3.6f and 0.01f are the same single
    // precision constants on both sides. Gear (0x61F) and Calculated Gear (0xC0061F) share
    // parameter 3 and differ only in bits 22 and 23, so a lookup that masked the high bits would
    // mix them up.
    const std::vector<Caso> casi = {
        {&funz_Vistaro_base[0], 0xF, "rpm", 1, 1, 1, "rpm", "Engine RPM", "RPM_MOTORE", 0},
        {&funz_Vistaro_base[2], 0x61F, "#", 1, 3, 1, "Gear", "Gear", "GEAR", 11},
        {&funz_Vistaro_base[17], 0x195, "V", 10, 18, 1000, "Batt", "Battery Voltage", "BATTERY", 6},
        {&funz_Vistaro_base[18], 0x1203, "g", 100, 19, 1, "VerG", "Vertical Accel", "VERTICAL_ACCEL", 6},
        {&funz_Vistaro_estese[3], 0x69214, "m/s", 100, 0xE004, 3.6f, "VerV", "Vert Velocity", "VEL_VERT", 6},
        {&funz_Vistaro_estese[4], 0x68684, "deg", 100000, 0xE005, 1, "Hd", "Heading", "HEADING", 6},
        {&funz_Vistaro_estese[12], 0x69688, "km", 100000, 0xE013, 1000, "ROdo", "Resettable Odo",
         "FV_EXT_RESETODO", 6},
        {&funz_Vistaro_estese[20], 0x1012, "cs", 0.01f, 0xB00F, 10, "VRcT", "Video Rec Time",
         "VIDEO_REC_TIME", 6},
        {&funz_Vistaro_estese[21], 0x1712, "#", 1, 0xFFFFFFFF, 1, "RolT", "Rolling Time",
         "FG_RUNNING_LAP_TIME", 6},
        {&funz_Vistaro_lap[0], 0x992, "cs", 1, 0xF000, 10, "LapT", "Lap Time", "LAP_TIME", 0},
        {&funz_Vistaro_lap[13], 0xB9312, "cs", 1, 0xF005, 10, "BLpT", "Best Lap Time", "BEST_LAP_TIME", 0},
        {&funz_Vistaro_sysTime[2], 0xBA527, "hhmmss", 1, 0xA002, 1, "Hour", "Hour (UTC)", "HOUR_UTC", 0},
        {&funz_Vistaro_sysTime[5], 0xB950B, "s", 1, 0xA000, 1, "SysT", "System Time (Unix)", "SYS_TIME_UNIX",
         0},
        {&funz_Vistaro_gps[15], 0xB9512, "s", 1, 0xE009, 1, "Mclk", "Master Clock", "Master_Clock", 0},
        {&funz_Vistaro_gps[18], 0xB940B, "#", 1, 0xE00F, 1, "NSat", "Sat Number", "FG_NUM_SAT", 0},
        {&funz_AddTo_Vistaro_base[0], 0x1608, "km", 1, 0xFFFFFFFF, 1, "Odo", "total", "ODO_DIST_TOTAL", 3},
        {&funz_AddTo_Vistaro_base[3], 0xC0061F, "#", 1, 3, 1, "ClGr", "Calculated Gear", "CALC GEAR2", 15},
        {&funz_AddTo_Vistaro_base[13], 0xC4001E, "lambda", 100, 14, 1, "Lbda", "Lambda", "LAMBDA", 6},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(c.fid, static_cast<u32>(c.riga->fid));
        EXPECT_STREQ(c.udm, c.riga->udm);
        EXPECT_EQ(c.scale, c.riga->scale);
        EXPECT_EQ(c.parametro, c.riga->parametro);
        EXPECT_EQ(c.fattore, c.riga->fattore);
        EXPECT_STREQ(c.nome_short, c.riga->nome_short);
        EXPECT_STREQ(c.nome, c.riga->nome);
        EXPECT_STREQ(c.id, c.riga->id);
        EXPECT_EQ(c.formato, c.riga->formato);
    }
}

// The expected values are row addresses, not contents, because duplicates can look alike: 0x992 is
// in row 17 of the extended table and in row 0 of the lap table, and the first one must win.
// Reordering the tables in the search changes these results.
TEST(ObjCamera, SearchByIdentifierFollowsTheTableOrder) {
    struct Caso {
        u32 fid;
        const t_SFunzioneVistaro* atteso;
    };
    const std::vector<Caso> casi = {
        {0x992, &funz_Vistaro_estese[17]},    // before the lap table
        {0xBA512, &funz_Vistaro_sysTime[0]},  // before the GPS table
        {0x68A07, &funz_Vistaro_estese[0]},   // extended before GPS
        {0xE81, &funz_Vistaro_base[9]},       // base before further base
        {0x91, &funz_AddTo_Vistaro_base[5]},  // only in the last table
        {0xA8A87, &funz_Vistaro_gps[10]},
        {0x2112, &funz_Vistaro_lap[4]},
        {0x0, nullptr},
        {0xD2628, nullptr},              // the end rows are never found
        {0x1091 | 0x00800000, nullptr},  // every bit counts
    };
    for (const Caso& c : casi)
        EXPECT_EQ(c.atteso, qelFunGetParamVistaro(static_cast<s32>(c.fid))) << std::hex << c.fid;
}

// Texts must match exactly, including case and trailing blanks. An empty text gives null although
// the end rows carry an empty id, so the search must not compare against them. A null text is
// accepted and also gives null.
TEST(ObjCamera, SearchByIdentifierText) {
    struct Caso {
        const char* id;
        const t_SFunzioneVistaro* atteso;
    };
    const std::vector<Caso> casi = {
        {"LAP_TIME", &funz_Vistaro_estese[17]},
        {"BRAKE_PRESS", &funz_Vistaro_base[8]},
        {"Master_Clock", &funz_Vistaro_gps[15]},
        {"SYS_TIME_UNIX", &funz_Vistaro_sysTime[0]},
        {"CALC GEAR", &funz_AddTo_Vistaro_base[2]},
        {"lap_time", nullptr},
        {"LAP_TIME ", nullptr},
        {"", nullptr},
    };
    for (const Caso& c : casi) EXPECT_EQ(c.atteso, qelFunGetFunVecchiaVistarDaID(c.id)) << '"' << c.id << '"';
    EXPECT_EQ(nullptr, qelFunGetFunVecchiaVistarDaID(nullptr));
}

// Both functions return 0xFFFFFFFF when the identifier is not theirs. The position field counts:
// 0xB8A07 (position 23) has extended index 1, while 0x68A07 has the same quantity and object at
// position 13 and is not found.
TEST(ObjCamera, IndexLookups) {
    struct Caso {
        u32 fid;
        u32 ext;
        u32 lap;
    };
    const std::vector<Caso> casi = {
        {0xB8A07, 1, 0xFFFFFFFF},        {0xB8A87, 2, 0xFFFFFFFF},    {0xB8107, 3, 0xFFFFFFFF},
        {0xB950B, 9, 0xFFFFFFFF},        {0xB940B, 15, 0xFFFFFFFF},   {0xB8008, 16, 0xFFFFFFFF},
        {0xB8992, 0xFFFFFFFF, 0},        {0xB898B, 0xFFFFFFFF, 2},    {0x68A07, 0xFFFFFFFF, 0xFFFFFFFF},
        {0x992, 0xFFFFFFFF, 0xFFFFFFFF}, {0, 0xFFFFFFFF, 0xFFFFFFFF},
    };
    for (const Caso& c : casi) {
        EXPECT_EQ(c.ext, get_ext_mis_funz_idx(c.fid)) << std::hex << c.fid;
        EXPECT_EQ(c.lap, get_lap_funz_idx(c.fid)) << std::hex << c.fid;
    }
    // The indexes are the low bytes of the camera parameters of those functions.
    for (u32 fid : {0xB8A07u, 0xB8A87u, 0xB8107u, 0xB940Bu, 0xB8992u, 0xB898Bu}) {
        const t_SFunzioneVistaro* r = qelFunGetParamVistaro(static_cast<s32>(fid));
        ASSERT_NE(nullptr, r) << std::hex << fid;
        // The index comes from whichever function knows the identifier. If neither did, idx would
        // be 0xFFFFFFFF, which can never equal a low byte, so the comparison below would fail
        // rather than pass by accident. For 0xB940B the parameter 0xE00F gives 0x0F, index 15.
        const u32 idx =
            get_ext_mis_funz_idx(fid) != 0xFFFFFFFF ? get_ext_mis_funz_idx(fid) : get_lap_funz_idx(fid);
        EXPECT_EQ(r->parametro & 0xFF, idx) << std::hex << fid;
    }
}

// This search covers the named functions and reports a miss as 0, so 0 cannot be told apart from a
// real identifier of that value.
TEST(ObjCamera, FidFromIdentifierTextOfTheNamedFunctions) {
    EXPECT_EQ(0x8C01u, static_cast<u32>(qelFunGetFidDaID("FG_ADMISSION_PPS")));
    EXPECT_EQ(0x48611u, static_cast<u32>(qelFunGetFidDaID("FG_GEAR_BOX_TEMP")));
    EXPECT_EQ(0x4B1886u, static_cast<u32>(qelFunGetFidDaID("WHEEL_DRIVE")));
    EXPECT_EQ(0u, static_cast<u32>(qelFunGetFidDaID("LAP_TIME")));  // a camera text, not searched here
    EXPECT_EQ(0u, static_cast<u32>(qelFunGetFidDaID("wheel_drive")));
    EXPECT_EQ(0u, static_cast<u32>(qelFunGetFidDaID("")));  // the end row's empty text is not a match
    EXPECT_EQ(0u, static_cast<u32>(qelFunGetFidDaID(nullptr)));
}

namespace {

std::string NomeCompatto(u32 fid) {
    // On the heap, exactly 32 bytes: a write past the buffer is caught.
    std::unique_ptr<s_nome_fid> buf(new s_nome_fid);
    // The filler leaves no zero byte in the buffer, so the terminator found below must have been
    // written by the call.
    std::memset(buf->nome, 'x', sizeof(buf->nome));
    qelFunGetNomeFunzioneShort(nullptr, fid, buf.get());
    const void* zero = std::memchr(buf->nome, 0, sizeof(buf->nome));
    EXPECT_NE(nullptr, zero) << std::hex << fid;
    // Without a terminator the buffer is not read as a string, since that would run past its end;
    // the failure is already recorded above.
    return zero != nullptr ? std::string(buf->nome) : std::string();
}

// Packs quantity in bits 0 to 6, object in bits 7 to 14 and position from bit 15: Fid(17, 68, 0)
// is 0x11 | 0x2200 = 0x2211. Nothing is masked, so a value too large for its field spills into the
// next. Callers add the fields from bit 20 upwards themselves.
u32 Fid(u32 g, u32 o, u32 p) {
    return g | (o << 7) | (p << 15);
}

}  // namespace

// A camera row's short name takes precedence; otherwise the names of the fields are joined without
// blanks, and a field without a name adds nothing.
TEST(ObjCamera, CompactNames) {
    struct Caso {
        u32 fid;
        const char* atteso;
    };
    // Bit 22 changes the meaning of the bits above it. When set, six bits from bit 23 are a number
    // from 0 to 63, so 12u << 23 gives "NumberLap12". When clear, they hold two-bit places: 2 at
    // bit 23 is "Left" and 1 at bit 25 is "Rear".
    const std::vector<Caso> casi = {
        {Fid(17, 68, 0), "TemperatureBelt"},
        {Fid(17, 1, 1), "TemperatureAir"},  // the position is not named
        {0x1091, "WatT"},                   // camera row
        {0x68A07, "Lat"},                   // camera row of the extended table
        {Fid(26, 1, 0), "PacketLap"},       // packet: kind 1, variant 0
        {Fid(26, 3, 21), "PacketGPSGPS"},   // the variant is named from the position table
        {Fid(26, 12, 26), "Packet"},        // kind and variant without a row
        {Fid(11, 19, 0) | (1u << 22) | (12u << 23), "NumberLap12"},
        {Fid(11, 19, 0) | (1u << 22) | (7u << 23), "NumberLap7"},
        {Fid(11, 19, 0) | (1u << 22) | (63u << 23), "NumberLap63"},
        {Fid(16, 0, 14) | (2u << 23) | (1u << 25), "SpeedLeftRear"},
        {Fid(17, 74, 0) | (2u << 20), "TemperatureIn"},  // object 74 has no name
        {Fid(40, 76, 0), ""},
        {0, ""},
    };
    for (const Caso& c : casi) EXPECT_EQ(c.atteso, NomeCompatto(c.fid)) << std::hex << c.fid;
}

TEST(ObjCamera, LongestCompactNameIsCutInsideTheBuffer) {
    // "Speed (Velocity)" + "Diff from My Prev" + "Middle" + "Center" + "xCenter" + "zCenter".
    const u32 fid = Fid(20, 63, 0) | (3u << 20) | (3u << 23) | (3u << 25) | (3u << 27);
    const std::string pieno = "Speed (Velocity)Diff from My PrevMiddleCenterxCenterzCenter";
    // The first piece has 16 characters and the second 17, so the cut falls inside the second:
    // "Speed (Velocity)Diff from My Pr" is 31 characters, and the last byte holds the terminator.
    EXPECT_EQ(pieno.substr(0, 31), NomeCompatto(fid));
}

TEST(ObjCamera, CompactNameNullBufferDoesNothing) {
    // There is no result to compare; returning normally is the check. The identifier has a camera
    // name, so there would be something to copy.
    qelFunGetNomeFunzioneShort(nullptr, 0x1091, nullptr);
}
