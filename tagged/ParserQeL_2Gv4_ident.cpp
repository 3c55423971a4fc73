// Tags read after the scan: date and time, device identities and ECU
// information.
#include <cstdio>
#include <ctime>
#include <cstring>
#include <memory>

#include "ParserQeL_2Gv4.h"
#include "data_ora.h"
#include "log.h"
#include "nomi-devices.h"

namespace {

// Positions count from 1, so Cifra(c, 7) reads c[6]. The caller must have checked the length
// first. The character itself is not tested: a blank would give 32 - 48 = -16.
int Cifra(const u8* p, int n) {
    return static_cast<int>(p[n - 1]) - '0';
}

// Views the first four bytes of a version as one number, so that ReadIdentData can tell an
// all-zero version with a single comparison.
u32 ComeU32(const tag_FW_VERSIONE_2G& v) {
    u32 r;
    std::memcpy(&r, &v, sizeof(r));
    return r;
}

// prefix + major + "." + minor (2 digits) + "." + build (2 digits)
std::string Versione(const char* prefisso, const tag_FW_VERSIONE_2G& v) {
    char b[32];
    // With "FW.", major 2, minor 5 and build 7 the text is "FW.2.05.07". Two digits are a minimum,
    // so a minor of 123 is written in full.
    std::snprintf(b, sizeof(b), "%s%u.%02u.%02u", prefisso, static_cast<unsigned>(v.major),
                  static_cast<unsigned>(v.minor), static_cast<unsigned>(v.build));
    return b;
}

}  // namespace

void CParserQeL_2Gv4::EstraiDataOra(const std::list<STag>& tags) {
    struct tm t;
    std::memset(&t, 0, sizeof(t));
    // The clock value fills t first, so a file with just one of the two tags, or neither, keeps
    // the clock's value for the other part. If a tag comes twice, the later one wins.
    CDataOra::GetDataOraRTC(t);
    for (const STag& tag : tags) {
        const u8* c = tag.payload;
        // The length is tested before the separators are read. The order is month, day, year:
        // "03/25/2021" gives tm_mon 2, tm_mday 25 and tm_year 121.
        if (tag.name == "TMD" && tag.payloadLen >= 10 && c[2] == '/' && c[5] == '/') {
            t.tm_mon = 10 * Cifra(c, 1) + Cifra(c, 2) - 1;
            t.tm_mday = 10 * Cifra(c, 4) + Cifra(c, 5);
            t.tm_year = 1000 * Cifra(c, 7) + 100 * Cifra(c, 8) + 10 * Cifra(c, 9) + Cifra(c, 10) - 1900;
        } else if (tag.name == "TMT" && tag.payloadLen >= 8 && (c[2] == ':' || c[2] == '.') &&
                   (c[5] == ':' || c[5] == '.')) {
            t.tm_hour = 10 * Cifra(c, 1) + Cifra(c, 2);
            t.tm_min = 10 * Cifra(c, 4) + Cifra(c, 5);
            t.tm_sec = 10 * Cifra(c, 7) + Cifra(c, 8);
        }
    }
    CDataOra::CorreggiTm(t);
    // Weekday and day of the year of the file's date (not today's); whether
    // summer time applies is not known.
    struct tm giorno = t;
    // timegm normalises its argument, so it works on a copy and the time of day in t stays as
    // read. Noon is never the instant one second before the epoch, so a result of -1 can mean
    // nothing but failure.
    giorno.tm_hour = 12;
    giorno.tm_min = giorno.tm_sec = 0;
    giorno.tm_isdst = 0;
    if (timegm(&giorno) != static_cast<time_t>(-1)) {
        t.tm_wday = giorno.tm_wday;
        t.tm_yday = giorno.tm_yday;
    }
    t.tm_isdst = -1;
    SetDataOra(t);
}

void CParserQeL_2Gv4::EstraiIdents(const std::list<STag>& tags, MappaIdents& identities) {
    const u32 kRecord = sizeof(FW_INFOIDENT_2G);
    for (const STag& tag : tags) {
        // An empty payload passes this test (0 divided leaves no rest) and is offered to the map
        // as an empty list. Users of the map must therefore check a list before taking its front.
        if (tag.payloadLen % kRecord != 0) {
            qel::LogText(LOG_ERR, "ERROR: Bad data");
            continue;
        }
        std::list<FW_INFOIDENT_2G> records;
        // The key is the logger_id of the first record whose id is not 0xFFFFFFFF. When there is
        // none, the key stays 0xFFFFFFFF.
        u32 chiave = 0xFFFFFFFFu;
        bool trovata = false;
        for (u32 i = 0; i < tag.payloadLen / kRecord; ++i) {
            FW_INFOIDENT_2G r;
            std::memcpy(static_cast<void*>(&r), tag.payload + i * kRecord, kRecord);
            if (!trovata && r.logger_id != 0xFFFFFFFFu) {
                chiave = r.logger_id;
                trovata = true;
            }
            records.push_back(r);
        }
        identities.emplace(chiave, std::move(records));
    }
}

void CParserQeL_2Gv4::EstraiEcuInfo() {
    std::unique_ptr<IAtomTagDecoderBin> scanner(IAtomTagDecoderBin::CreateMe());
    if (!scanner) return;
    for (const STag& tag : m_tagEcu) {
        std::list<STag> annidati;
        scanner->FindAllTagPtrAnyName(tag.payload, tag.payloadLen, annidati);
        SEcuInfo ecu;
        // Starts as the short form; one recognised long tag is enough to switch it to 1. StampaECU
        // picks its layout by this value.
        ecu.forma = 0;
        for (const STag& t : annidati) {
            std::string* campo = nullptr;
            bool lungo = true;
            if (t.name == "MAN") {
                campo = &ecu.manufacturer;
                lungo = false;
            } else if (t.name == "MOD") {
                campo = &ecu.model;
                lungo = false;
            } else if (t.name == "MANL") {
                campo = &ecu.manufacturer;
            } else if (t.name == "MODL") {
                campo = &ecu.model;
            } else if (t.name == "DBUN") {
                campo = &ecu.busNumber;
            } else if (t.name == "DBUT") {
                campo = &ecu.busType;
            } else if (t.name == "DVER") {
                campo = &ecu.driverVersion;
            } else if (t.name == "MANI") {
                campo = &ecu.manufacturerId;
            } else if (t.name == "MODI") {
                campo = &ecu.modelId;
            }
            if (!campo) continue;
            if (lungo) ecu.forma = 1;
            // Zero bytes are dropped wherever they stand, and the text is appended: "AB", zero,
            // "C" gives "ABC", and a MAN followed by a MANL ends up joined in the same field.
            for (u32 i = 0; i < t.payloadLen; ++i)
                if (t.payload[i] != 0) campo->push_back(static_cast<char>(t.payload[i]));
        }
        m_ecu.push_back(ecu);
    }
}

void CParserQeL_2Gv4::ReadIdentData(const FW_INFOIDENT_2G& record, std::string& name, std::string& serial,
                                    std::string& firmware, std::string& hardware) {
    // On an unset or unknown device code all four outputs stay untouched. Callers pass in empty
    // strings and take an empty one as "not given".
    if (record.logger_code == 0) return;
    const std::string nome = INomiDevices::GetNomeStrumento(record.logger_code, true);
    if (nome.empty()) return;
    name = nome;
    if (record.logger_id != 0) serial = std::to_string(record.logger_id);
    if (ComeU32(record.vers_firmware) != 0) firmware = Versione("FW.", record.vers_firmware);
    if (ComeU32(record.hw_revisione) != 0) hardware = Versione("HW.", record.hw_revisione);
}
