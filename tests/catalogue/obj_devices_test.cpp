/*
 * Checks the device code catalogue against code lists written out here: display names, which codes
 * count as current loggers, and the firmware model identifiers in both directions. The lists build
 * on one another, the firmware list being the current one plus 610, so a change in one can move
 * several expectations. Error lines reach a shared vector through a log hook installed by a guard
 * object, and a test must hold such a guard while it makes the lookups whose messages it examines.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "log.h"
#include "nomi-devices.h"

namespace {

std::vector<std::string> g_righe_log;

// Lines of other priorities are dropped, so the tests can compare the whole vector with the errors
// they expect.
void RegistraLog(int priority, const char* text) {
    if (priority == LOG_ERR) g_righe_log.push_back(text);
}

// Clearing on entry gives a test, or a loop pass, an empty vector; the destructor detaches the
// hook but leaves the captured lines.
struct CatturaLog {
    CatturaLog() {
        g_righe_log.clear();
        qel::SetLogHook(RegistraLog);
    }
    ~CatturaLog() { qel::SetLogHook(nullptr); }
};

// Both ends are included: 2012 to 2019 adds eight codes.
void Intervallo(std::vector<u32>& v, u32 da, u32 a) {
    for (u32 c = da; c <= a; ++c) v.push_back(c);
}

// The 205 device codes that have a display name.
std::vector<u32> CodiciConNome() {
    std::vector<u32> v = {1,   2,   3,   4,   5,   6,    7,    9,    10,   11,   12,   13,  14,  15,  16,
                          17,  18,  19,  20,  21,  22,   23,   24,   25,   27,   28,   29,  33,  34,  35,
                          36,  37,  38,  41,  42,  43,   44,   45,   46,   48,   49,   50,  51,  52,  54,
                          56,  57,  58,  59,  60,  61,   62,   63,   64,   65,   70,   71,  101, 102, 103,
                          104, 105, 106, 107, 111, 112,  301,  302,  311,  312,  313,  314, 315, 316, 317,
                          318, 320, 321, 398, 399, 401,  410,  420,  421,  430,  431,  432, 440, 450, 451,
                          452, 453, 454, 455, 460, 470,  471,  472,  480,  481,  500,  510, 511, 520, 590,
                          600, 601, 604, 610, 800, 1052, 2002, 2003, 2006, 2008, 2010, 2011};
    Intervallo(v, 2012, 2019);
    Intervallo(v, 2021, 2032);
    Intervallo(v, 2100, 2104);
    Intervallo(v, 5000, 5009);
    Intervallo(v, 10001, 10010);
    Intervallo(v, 10101, 10103);
    Intervallo(v, 10201, 10233);
    for (u32 c : {10235u, 10300u, 10301u, 20001u, 20018u, 20019u, 20020u}) v.push_back(c);
    return v;
}

std::vector<u32> CodiciCorrenti() {
    std::vector<u32> v = {410, 420, 421, 430, 431, 432, 440, 450, 451, 452, 453, 454, 455,
                          460, 470, 471, 472, 480, 481, 510, 511, 520, 600, 601, 604, 800};
    Intervallo(v, 5000, 5009);
    return v;
}

std::vector<u32> CodiciFirmware() {
    std::vector<u32> v = CodiciCorrenti();
    v.push_back(610);
    return v;
}

// The setter does not refresh the checksum, so for a nonzero code the record returned has a
// checksum that no longer matches; the lookups fed with it are expected to work from the code all
// the same.
FW_INFOIDENT_2G IdentConCodice(u32 codice) {
    INFOIDENT_2G r;
    r.SetLoggerCode(codice);
    return r.GetBase();
}

}  // namespace

TEST(ObjDevices, CodeListsHaveTheirSizes) {
    const std::vector<u32> nomi = CodiciConNome();
    // 117 codes written out, 81 from the ranges and 7 single ones make 205; the set of the same
    // size proves that none is repeated.
    EXPECT_EQ(205u, nomi.size());
    EXPECT_EQ(205u, std::set<u32>(nomi.begin(), nomi.end()).size());
    EXPECT_EQ(36u, CodiciCorrenti().size());
    EXPECT_EQ(37u, CodiciFirmware().size());
}

TEST(ObjDevices, EveryNamedCodeHasAStableNameDistinctExceptTheFirstThree) {
    CatturaLog log;
    std::map<std::string, std::vector<u32>> per_nome;
    for (u32 c : CodiciConNome()) {
        const std::string nome = INomiDevices::GetNomeStrumento(c, false);
        EXPECT_FALSE(nome.empty()) << c;
        EXPECT_EQ(nome, INomiDevices::GetNomeStrumento(c, false)) << c;
        per_nome[nome].push_back(c);
    }
    EXPECT_TRUE(g_righe_log.empty());
    // Codes 1, 2 and 3 share one name, so 205 codes give 205 - 2 = 203 names.
    EXPECT_EQ(203u, per_nome.size());
    const std::string condiviso = INomiDevices::GetNomeStrumento(1, false);
    EXPECT_EQ((std::vector<u32>{1, 2, 3}), per_nome[condiviso]);
}

TEST(ObjDevices, ProcessorNamesReplaceTheFirstThreeCodes) {
    struct Caso {
        u32 codice;
        const char* atteso;
    };
    const std::vector<Caso> casi = {{1, "1st processor"}, {2, "2nd processor"}, {3, "3rd processor"}};
    for (const Caso& c : casi) {
        EXPECT_EQ(c.atteso, INomiDevices::GetNomeStrumento(c.codice, true));
        // The overload taking a record names the processor without a flag, like the call with
        // true.
        EXPECT_EQ(c.atteso, INomiDevices::GetNomeStrumento(IdentConCodice(c.codice)));
        EXPECT_NE(c.atteso, INomiDevices::GetNomeStrumento(c.codice, false));
    }
    // Other codes are named alike with or without the flag.
    for (u32 c : {4u, 600u, 20020u}) {
        EXPECT_EQ(INomiDevices::GetNomeStrumento(c, false), INomiDevices::GetNomeStrumento(c, true));
        EXPECT_EQ(INomiDevices::GetNomeStrumento(c, false),
                  INomiDevices::GetNomeStrumento(IdentConCodice(c)));
    }
}

TEST(ObjDevices, UnknownCodesGiveEmptyTextAndAnErrorLineEachTime) {
    const std::vector<u32> nomi = CodiciConNome();
    const std::set<u32> noti(nomi.begin(), nomi.end());
    for (u32 c : {0u, 8u, 26u, 30u, 400u, 602u, 10234u, 10236u, 20002u, 0xFFFFFFFFu}) {
        // A probe that is in the name list would make the case meaningless, so that is ruled out
        // first.
        ASSERT_EQ(0u, noti.count(c)) << c;
        CatturaLog log;
        EXPECT_EQ("", INomiDevices::GetNomeStrumento(c, false)) << c;
        EXPECT_EQ("", INomiDevices::GetNomeStrumento(c, true)) << c;
        // Two lookups must leave two identical lines: the message is repeated, not reported once
        // per code.
        const std::string atteso = "ERROR: Unmanaged device code (" + std::to_string(c) + ") passed here!";
        EXPECT_EQ((std::vector<std::string>{atteso, atteso}), g_righe_log) << c;
    }
}

TEST(ObjDevices, CurrentLoggersAreExactlyTheListedCodes) {
    const std::vector<u32> correnti = CodiciCorrenti();
    const std::set<u32> attesi(correnti.begin(), correnti.end());
    std::set<u32> trovati;
    // The scan runs past 20020, the highest named code, and the comparison of sets catches both
    // missing and unexpected codes.
    for (u32 c = 0; c <= 21000; ++c)
        if (INomiDevices::IsStrumentoValid(IdentConCodice(c))) trovati.insert(c);
    EXPECT_EQ(attesi, trovati);
    EXPECT_FALSE(INomiDevices::IsStrumentoValid(IdentConCodice(610)));
}

TEST(ObjDevices, FirmwareModelIdentifiers) {
    const std::vector<u32> fw = CodiciFirmware();
    const std::set<u32> attesi(fw.begin(), fw.end());
    std::set<u32> con_id;
    for (u32 c = 0; c <= 21000; ++c)
        if (!INomiDevicesPerFirmup::GetModelloFwDaCodiceLogger(c).empty()) con_id.insert(c);
    EXPECT_EQ(attesi, con_id);

    std::map<std::string, std::vector<u32>> per_id;
    for (u32 c : fw) {
        const std::string id = INomiDevicesPerFirmup::GetModelloFwDaCodiceLogger(c);
        EXPECT_LE(id.size(), 15u) << c;
        per_id[id].push_back(c);
    }
    // 37 codes, of which 600, 601 and 604 share one identifier, leave 35. This is why the way back
    // from text cannot recover 601 or 604.
    EXPECT_EQ(35u, per_id.size());
    const std::string condiviso = INomiDevicesPerFirmup::GetModelloFwDaCodiceLogger(600);
    EXPECT_EQ((std::vector<u32>{600, 601, 604}), per_id[condiviso]);

    // Text back to code: each identifier to its code, the shared one to 600.
    for (u32 c : fw) {
        const u32 atteso = (c == 601 || c == 604) ? 600 : c;
        EXPECT_EQ(atteso, INomiDevicesPerFirmup::GetCodiceLoggerDaModelloFw(
                              INomiDevicesPerFirmup::GetModelloFwDaCodiceLogger(c)))
            << c;
    }
}

TEST(ObjDevices, FirmwareTextLookupIsExact) {
    const std::string id = INomiDevicesPerFirmup::GetModelloFwDaCodiceLogger(410);
    std::string maiuscolo = id;
    for (char& ch : maiuscolo) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // Without a lowercase letter in the identifier, the uppercase probe would equal it and the
    // case check would say nothing.
    ASSERT_NE(id, maiuscolo);
    EXPECT_EQ(0u, INomiDevicesPerFirmup::GetCodiceLoggerDaModelloFw(maiuscolo));
    EXPECT_EQ(0u, INomiDevicesPerFirmup::GetCodiceLoggerDaModelloFw(id + " "));
    EXPECT_EQ(0u, INomiDevicesPerFirmup::GetCodiceLoggerDaModelloFw(id.substr(0, id.size() - 1)));
    EXPECT_EQ(0u, INomiDevicesPerFirmup::GetCodiceLoggerDaModelloFw(""));
    EXPECT_EQ("", INomiDevicesPerFirmup::GetModelloFwDaCodiceLogger(0));
}
