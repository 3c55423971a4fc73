/*
 * Builds, checks and formats the 64-byte identity record. The constructor leaves an empty record
 * that ControllaSeOK accepts, and assignment copies all 64 bytes, stored checksum included. The
 * body setters leave the checksum alone, so after changing a field the caller has to pass the
 * result of CalcolaChecksum to SetHeaderChecksum; otherwise ControllaSeOK can reject the record
 * unless its no-checksum flag is set.
 */
#include "WrapperInfoident2G.h"

#include <cstring>

#include "FunzioniGlobaliCpp.h"

namespace {

bool IsLettera(u8 c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// At least two digits, zero-padded.
void AppendiDueCifre(std::string& s, u8 v) {
    if (v < 10) s += '0';
    s += std::to_string(static_cast<unsigned>(v));
}

u8 DueCifre(char a, char b) {
    return static_cast<u8>((a - '0') * 10 + (b - '0'));
}

}  // namespace

INFOIDENT_2G::INFOIDENT_2G() {
    Inizializza();
}

INFOIDENT_2G& INFOIDENT_2G::operator=(const FW_INFOIDENT_2G& src) {
    // memcpy must not be given overlapping memory, so self-assignment skips the copy.
    if (static_cast<const FW_INFOIDENT_2G*>(this) != &src)
        std::memcpy(static_cast<FW_INFOIDENT_2G*>(this), &src, 64);
    return *this;
}

INFOIDENT_2G& INFOIDENT_2G::operator=(const INFOIDENT_2G& src) {
    return *this = src.GetBase();
}

void INFOIDENT_2G::Inizializza() {
    std::memset(static_cast<FW_INFOIDENT_2G*>(this), 0, sizeof(FW_INFOIDENT_2G));
    std::memcpy(tag, "idn", 3);
    header_vers = kHEADER_VERS;
    len = kLEN_BODY;
    checksum = CalcolaChecksum();
}

u16 INFOIDENT_2G::CalcolaChecksum() const {
    // Always the fixed body: the length field may come from a file.
    const u8* base = reinterpret_cast<const u8*>(static_cast<const FW_INFOIDENT_2G*>(this));
    return Global_CalcolaChecksum8(base + kLEN_HEADER, kLEN_BODY);
}

bool INFOIDENT_2G::ControllaSeOK() const {
    if (std::memcmp(tag, "idn", 3) != 0 || header_vers != kHEADER_VERS || len != kLEN_BODY) return false;
    // The flag lies in the body, so it counts only once the header has been accepted.
    if ((flags & kFLAG_NO_CHECKSUM) != 0) return true;
    return checksum == CalcolaChecksum();
}

std::string INFOIDENT_2G::GetStringaIdLogger() const {
    return std::to_string(logger_id);
}

std::string INFOIDENT_2G::VersioneToString(const tag_FW_VERSIONE_2G& v) {
    // Tested first, since four absent bytes would otherwise print as "--.--.". The bytes {2, 15,
    // 0xFF, 'a'} give "02.15.a".
    if (v.major == 0xFF && v.minor == 0xFF && v.build == 0xFF && v.lettera == 0xFF) return std::string();
    std::string s;
    if (v.major == 0xFF)
        s += "--";
    else
        AppendiDueCifre(s, v.major);
    s += '.';
    if (v.minor == 0xFF)
        s += "--";
    else
        AppendiDueCifre(s, v.minor);
    s += '.';
    if (v.build != 0xFF) AppendiDueCifre(s, v.build);
    if (v.lettera != 0xFF && IsLettera(v.lettera)) s += static_cast<char>(v.lettera);
    return s;
}

void INFOIDENT_2G::StringaToVersione(const std::string& s, tag_FW_VERSIONE_2G& v) {
    if (s.size() < 8 || s[2] != '.' || s[5] != '.') return;
    v.major = DueCifre(s[0], s[1]);
    v.minor = DueCifre(s[3], s[4]);
    v.build = DueCifre(s[6], s[7]);
    // With 8 characters lettera keeps its old value: "02.15.07" sets only 2, 15 and 7.
    if (s.size() == 9) v.lettera = static_cast<u8>(s[8]);
}

bool INFOIDENT_2G::IsVersFirmwareSuccessiva(const tag_FW_VERSIONE_2G& v) const {
    const tag_FW_VERSIONE_2G& mia = vers_firmware;
    // The first differing field decides: 2.15.1 is later than 2.14.90. Equal versions give false.
    if (mia.major != v.major) return mia.major > v.major;
    if (mia.minor != v.minor) return mia.minor > v.minor;
    if (mia.build != v.build) return mia.build > v.build;
    return mia.lettera > v.lettera;
}
