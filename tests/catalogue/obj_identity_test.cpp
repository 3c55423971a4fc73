/*
 * Pins the byte layout and the validity check of a 64-byte identity record: an 8-byte header with
 * tag, header version, length and checksum, then a 56-byte body. Several tests write raw bytes and
 * read them through the accessors, or the other way round, so the offsets used here are part of
 * the contract. The checksum is the byte sum of the body, and the setters do not update it: after
 * a change the caller must compute and store it before the record passes the check. Other tests
 * cover version numbers as text and their ordering.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "WrapperInfoident2G.h"

namespace {

// Byte sum of bytes 8 to 63, computed independently of the record class.
u16 SommaCorpo(const void* rec) {
    const u8* p = static_cast<const u8*>(rec);
    unsigned s = 0;
    for (int i = 8; i < 64; ++i) s += p[i];
    // The mask does not change a value here: 56 bytes of 255 add up to 14280.
    return static_cast<u16>(s & 0xFFFF);
}

tag_FW_VERSIONE_2G V(u8 a, u8 b, u8 c, u8 l) {
    return tag_FW_VERSIONE_2G{a, b, c, l};
}

}  // namespace

TEST(ObjIdentity, FreshRecordHeaderAndBody) {
    INFOIDENT_2G r;
    const u8* p = reinterpret_cast<const u8*>(&r);
    EXPECT_EQ(0, std::memcmp(p, "idn", 3));
    EXPECT_EQ(1, p[3]);
    EXPECT_EQ(56, p[4] | (p[5] << 8));
    EXPECT_EQ(0, p[6] | (p[7] << 8));
    for (int i = 8; i < 64; ++i) EXPECT_EQ(0, p[i]) << "byte " << i;
    EXPECT_TRUE(r.ControllaSeOK());
}

TEST(ObjIdentity, FieldOffsetsAsStoredInFiles) {
    // A record laid out by hand, little-endian, read through the accessors.
    u8 raw[64] = {};
    std::memcpy(raw, "idn", 3);
    raw[3] = 1;
    raw[4] = 56;
    const u8 code[4] = {0x58, 0x02, 0, 0};  // 600
    std::memcpy(raw + 8, code, 4);
    const u8 serial[4] = {0x78, 0x56, 0x34, 0x12};
    std::memcpy(raw + 12, serial, 4);
    const u8 vers[12] = {1, 2, 3, 'a', 4, 5, 6, 'b', 7, 8, 9, 0xFF};
    std::memcpy(raw + 16, vers, 12);
    raw[28] = 3;
    // Taken after all body bytes are set, since a later change would make it stale. Here the bytes
    // add up to 864, 0x0360, stored as 0x60 then 0x03.
    const u16 sum = SommaCorpo(raw);
    raw[6] = static_cast<u8>(sum & 0xFF);
    raw[7] = static_cast<u8>(sum >> 8);

    FW_INFOIDENT_2G base;
    std::memcpy(&base, raw, 64);
    INFOIDENT_2G r;
    r = base;
    EXPECT_EQ(0, std::memcmp(&r, raw, 64));
    EXPECT_EQ(600u, r.GetLoggerCode());
    EXPECT_EQ(0x12345678u, r.GetLoggerID());
    EXPECT_EQ("305419896", r.GetStringaIdLogger());
    EXPECT_EQ("01.02.03a", r.GetStringaVerBooter());
    EXPECT_EQ("04.05.06b", r.GetStringaVerFirm());
    EXPECT_EQ("07.08.09", r.GetStringaHwRev());
    EXPECT_EQ(3, r.GetNTotProc());
    EXPECT_EQ(sum, r.GetHeaderChecksum());
    EXPECT_TRUE(r.ControllaSeOK());

    INFOIDENT_2G copia;
    copia = r;
    EXPECT_EQ(0, std::memcmp(&copia, raw, 64));
}

TEST(ObjIdentity, EveryBodyByteIsCoveredByTheChecksum) {
    for (int i = 8; i < 64; ++i) {
        INFOIDENT_2G r;
        u8* p = reinterpret_cast<u8*>(&r);
        p[i] = static_cast<u8>(p[i] + 0x11);
        EXPECT_FALSE(r.ControllaSeOK()) << "byte " << i;
        EXPECT_EQ(SommaCorpo(p), r.CalcolaChecksum()) << "byte " << i;
        r.SetHeaderChecksum(r.CalcolaChecksum());
        EXPECT_TRUE(r.ControllaSeOK()) << "byte " << i;
    }
}

TEST(ObjIdentity, NoChecksumFlagSkipsTheTest) {
    INFOIDENT_2G r;
    r.SetLoggerID(42);
    EXPECT_FALSE(r.ControllaSeOK());
    // Byte 29 belongs to the body, so setting the flag raises the sum from 42 to 44 while the
    // stored value stays 0; the record passes through the flag, not through a match.
    reinterpret_cast<u8*>(&r)[29] |= 0x02;  // flag bit 1
    EXPECT_TRUE(r.ControllaSeOK());
}

TEST(ObjIdentity, HeaderFaultsFailEvenWithAMatchingChecksum) {
    struct Caso {
        const char* nome;
        int offset;
        u8 valore;
    };
    const std::vector<Caso> casi = {
        {"tag", 0, 'I'},      {"tag last letter", 2, 'm'}, {"header version", 3, 2},
        {"length 55", 4, 55}, {"length 57", 4, 57},        {"length high byte", 5, 1},
    };
    for (const Caso& c : casi) {
        INFOIDENT_2G r;
        // These bytes lie outside the sum, so the checksum stored next matches and the rejection
        // must come from the header test itself. Byte 5 set to 1 makes the length 256 + 56 = 312.
        reinterpret_cast<u8*>(&r)[c.offset] = c.valore;
        r.SetHeaderChecksum(r.CalcolaChecksum());
        EXPECT_FALSE(r.ControllaSeOK()) << c.nome;
    }
}

TEST(ObjIdentity, ChecksumNeverReadsPastTheRecordWhateverItsLength) {
    // The record sits at the very end of its allocation: a sum over as many
    // bytes as a large length field claims would read outside it.
    std::unique_ptr<INFOIDENT_2G> r(new INFOIDENT_2G);
    u8* p = reinterpret_cast<u8*>(r.get());
    p[4] = 0xFF;
    p[5] = 0xFF;
    for (int i = 8; i < 64; ++i) p[i] = 0xFF;
    EXPECT_EQ(static_cast<u16>((56 * 255) & 0xFFFF), r->CalcolaChecksum());
    r->SetHeaderChecksum(r->CalcolaChecksum());
    EXPECT_FALSE(r->ControllaSeOK());
}

TEST(ObjIdentity, SettersWriteTheirFieldOnly) {
    INFOIDENT_2G r;
    r.SetLoggerCode(0xA1B2C3D4u);
    r.SetVersFirmware(V(9, 8, 7, 'z'));
    r.SetVersBooter(V(1, 1, 1, 0xFF));
    r.SetHwRevision(V(2, 2, 2, 0xFF));
    r.SetNTotProc(4);
    // 1 is the value a fresh record already has, so the failure expected below comes from the
    // checksum alone.
    r.SetHeaderVers(1);
    const u8* p = reinterpret_cast<const u8*>(&r);
    EXPECT_EQ(0xD4, p[8]);
    EXPECT_EQ(0xA1, p[11]);
    EXPECT_EQ(9, p[20]);
    EXPECT_EQ('z', p[23]);
    EXPECT_EQ(1, p[16]);
    EXPECT_EQ(2, p[24]);
    EXPECT_EQ(4, p[28]);
    EXPECT_EQ(0, p[6] | (p[7] << 8));  // no setter updates the checksum
    EXPECT_FALSE(r.ControllaSeOK());
}

TEST(ObjIdentity, VersionTexts) {
    struct Caso {
        tag_FW_VERSIONE_2G v;
        const char* atteso;
    };
    // A number of 0xFF prints as two dashes, but as nothing in the build place; others take at
    // least two digits. A last byte that is not a letter is dropped, and four 0xFF bytes give an
    // empty text.
    const std::vector<Caso> casi = {
        {V(1, 2, 3, 'a'), "01.02.03a"},        {V(0xFF, 5, 0xFF, 0xFF), "--.05."},
        {V(100, 1, 1, 0xFF), "100.01.01"},     {V(0xFF, 0xFF, 0xFF, 0xFF), ""},
        {V(0, 0, 0, 0), "00.00.00"},           {V(12, 0xFF, 34, 'Q'), "12.--.34Q"},
        {V(1, 2, 3, '7'), "01.02.03"},         {V(1, 2, 3, 0xFE), "01.02.03"},
        {V(0xFF, 0xFF, 0xFF, 'c'), "--.--.c"}, {V(255 - 1, 99, 200, 0), "254.99.200"},
    };
    for (const Caso& c : casi) EXPECT_EQ(c.atteso, INFOIDENT_2G::VersioneToString(c.v));
}

TEST(ObjIdentity, VersionFromText) {
    struct Caso {
        const char* testo;
        tag_FW_VERSIONE_2G atteso;
    };
    const tag_FW_VERSIONE_2G prima = V(7, 7, 7, 'x');
    // Eight characters set the numbers, a ninth the letter. Ten characters still set the numbers
    // but leave the letter alone, and a short text or a wrong separator leaves all four fields as
    // they were.
    const std::vector<Caso> casi = {
        {"02.10.05", V(2, 10, 5, 'x')},
        {"02.10.05b", V(2, 10, 5, 'b')},
        {"2.10.05", prima},
        {"02.10.05bc", V(2, 10, 5, 'x')},
        {"02-10.05", prima},
        {"", prima},
        {"02.10.0", prima},
        {"99.00.01", V(99, 0, 1, 'x')},
        // Characters are not checked as digits: ('A' - '0') * 10 + ('B' - '0').
        {"AB.00.00", V(static_cast<u8>(17 * 10 + 18), 0, 0, 'x')},
    };
    for (const Caso& c : casi) {
        tag_FW_VERSIONE_2G v = prima;
        INFOIDENT_2G::StringaToVersione(c.testo, v);
        EXPECT_EQ(c.atteso.major, v.major) << c.testo;
        EXPECT_EQ(c.atteso.minor, v.minor) << c.testo;
        EXPECT_EQ(c.atteso.build, v.build) << c.testo;
        EXPECT_EQ(c.atteso.lettera, v.lettera) << c.testo;
    }
}

TEST(ObjIdentity, FirmwareLaterThan) {
    struct Caso {
        tag_FW_VERSIONE_2G mia;
        tag_FW_VERSIONE_2G altra;
        bool attesa;
    };
    // Fields are compared as plain bytes from major down to letter, and equality is not later.
    // 0xFF therefore counts as 255 and ranks above 1, or above 'a'.
    const std::vector<Caso> casi = {
        {V(1, 2, 3, 0), V(1, 2, 2, 0), true},      {V(1, 2, 3, 0), V(1, 3, 0, 0), false},
        {V(1, 2, 3, 'b'), V(1, 2, 3, 'a'), true},  {V(1, 2, 3, 'a'), V(1, 2, 3, 'b'), false},
        {V(1, 2, 3, 'a'), V(1, 2, 3, 'a'), false}, {V(2, 0, 0, 0), V(1, 99, 99, 'z'), true},
        {V(0xFF, 0, 0, 0), V(1, 0, 0, 0), true},   {V(1, 2, 3, 0xFF), V(1, 2, 3, 'a'), true},
    };
    for (const Caso& c : casi) {
        INFOIDENT_2G r;
        r.SetVersFirmware(c.mia);
        EXPECT_EQ(c.attesa, r.IsVersFirmwareSuccessiva(c.altra))
            << INFOIDENT_2G::VersioneToString(c.mia) << " vs " << INFOIDENT_2G::VersioneToString(c.altra);
    }
}

TEST(ObjIdentity, InizializzaResetsARecord) {
    INFOIDENT_2G r;
    // Filling with 0xAB exposes bytes that the reset would leave untouched, since all 64 are
    // compared with a fresh record.
    std::memset(static_cast<void*>(&r), 0xAB, sizeof(r));
    r.Inizializza();
    INFOIDENT_2G fresco;
    EXPECT_EQ(0, std::memcmp(&r, &fresco, 64));
    EXPECT_TRUE(r.ControllaSeOK());
}
