// Construction, the unit field, display attributes and sampling-frequency codes.
#include "Sensori.h"

#include <cstring>

#include "_tables_sensori.h"
#include "i-string-format.h"
#include "strconv.h"

const SRigaFrequenza* const CSensori::m_freqtable = kFrequenze;
const SRigaCategoria* const CSensori::m_sensore = kCategorie;

namespace {

// Bytes of a measure's unit field.
constexpr unsigned kLenCampoUnita = 10;

// Lists the six C-locale blanks by hand, so the process locale has no effect and a negative char
// needs no cast, as isspace would.
bool IsSpazioC(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A decimal integer at the start of text, as "%d" reads it in the C locale:
// leading blanks, an optional sign, then at least one digit.
bool LeggiIntero(const char* text, int& value) {
    while (IsSpazioC(*text)) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    // With no digit after blanks and sign, value stays as the caller set it.
    if (*text < '0' || *text > '9') return false;
    // Digits are taken while v is below 100000000, so v never passes 999999999 and fits an int;
    // "12345678901" gives 123456789.
    long v = 0;
    while (*text >= '0' && *text <= '9' && v < 100000000L) v = v * 10 + (*text++ - '0');
    value = static_cast<int>(negative ? -v : v);
    return true;
}

// Bytes first .. first + count - 1 of the field as a terminated text.
bool LeggiCampo(const char* field, unsigned first, unsigned count, int& value) {
    // Eight zeroed bytes keep the text terminated as long as count is at most 7; the calls below
    // use 4, 1 and 3.
    char text[8] = {0};
    std::memcpy(text, field + first, count);
    return LeggiIntero(text, value);
}

// The measure's stored text: the field up to its first zero byte, at most its 10 bytes.
std::string TestoMemorizzato(const char* field) {
    // A field with ten used bytes has no terminator, so strnlen sets the limit.
    return std::string(field, strnlen(field, kLenCampoUnita));
}

const SSceltaVisualizzazione* SceltaPerCodice(int code) {
    for (unsigned i = 0; i < kNumSceltaVisualizzazione; ++i)
        if (kSceltaVisualizzazione[i].codice == code) return &kSceltaVisualizzazione[i];
    return nullptr;
}

}  // namespace

CSensori::CSensori(IUserUnitOfMeasureManager& uom, CDBSensori* db) : m_db(db), m_uom(&uom) {}

CSensori::~CSensori() {}

bool CSensori::IsGestitaStringaUI(const char* unitField) const {
    return unitField[0] == 9 || unitField[0] == 11;
}

// Reads two layouts. Marker 9 is text: bytes 1-4 hold the displayed code, byte 5 the decimals,
// bytes 6-8 an optional override. Marker 11 packs the same values in binary. On a false return the
// callers ignore the outputs and fall back to the sensor code.
bool CSensori::DecodeStringaUI(const char* unitField, int& displayedCode, int& decimals,
                               int& override) const {
    displayedCode = -1;
    decimals = 1;
    override = -1;
    const unsigned char* b = reinterpret_cast<const unsigned char*>(unitField);
    if (b[0] == 9) {
        if (!LeggiCampo(unitField, 1, 4, displayedCode)) {
            displayedCode = -1;
            return false;
        }
        if (!LeggiCampo(unitField, 5, 1, decimals)) {
            decimals = 1;
            return false;
        }
        // A missing or unreadable override is no failure; the measure keeps its record's base
        // unit.
        if (b[6] == 0 || !LeggiCampo(unitField, 6, 3, override)) override = -1;
        return true;
    }
    if (b[0] == 11) {
        // Twelve bits of code, then four of decimals: bytes 0x2C 0x21 make 0x212C, so code 300
        // with 2 decimals.
        const unsigned v = b[1] + 256u * b[2];
        displayedCode = static_cast<int>(v & 0xFFF);
        decimals = b[2] >> 4;
        // A zero byte gives 0 rather than -1; ConversioneMisuraAnalisiNew acts only on values
        // above 0, so both mean no override.
        override = b[9];
        return true;
    }
    return false;
}

int CSensori::GetNDecimali(const std::string& /*name*/, const char* unitField, int code) const {
    int displayed = 0, decimals = 0, override = 0;
    if (DecodeStringaUI(unitField, displayed, decimals, override)) return decimals;
    const SSceltaVisualizzazione* row = SceltaPerCodice(code);
    return row != nullptr ? row->decimali : 2;
}

std::string CSensori::GetFormatoUIVis(const std::string& /*name*/, const char* unitField, int code) const {
    int displayed = 0, decimals = 0, override = 0;
    if (DecodeStringaUI(unitField, displayed, decimals, override)) {
        std::string digits;
        // Three decimals build "%.3f".
        CFormatta::Formatta(digits, "%d", decimals);
        return "%." + digits + "f";
    }
    const SSceltaVisualizzazione* row = SceltaPerCodice(code);
    if (row == nullptr) return "%.2f";
    // The two pressure formats come from the user's unit choice; other rows carry their own.
    switch (row->formato) {
        case kFormatoPressioniGrandi:
            return m_uom->GetFormatoPressioniGrandi();
        case kFormatoPressioniPiccole:
            return m_uom->GetFormatoPressioniPiccole();
        case kFormatoFisso:
            break;
    }
    return row->fmt;
}

std::string CSensori::GetStringaUIVis(const std::string& /*name*/, const char* unitField, int code) const {
    int displayed = 0, decimals = 0, override = 0;
    CTsSensori::SENSORE_DB* rec = nullptr;
    if (DecodeStringaUI(unitField, displayed, decimals, override) &&
        m_db->GetTsSensori()->Get(code, rec) == 1) {
        // For base units 20 and 30 the user's current choice replaces the code stored in the
        // field, so the text matches the scale that ConversioneMisuraAnalisiNew takes from the
        // same manager.
        if (rec->unita == 20)
            displayed = m_uom->GetCodiceDbPerT();
        else if (rec->unita == 30)
            displayed = m_uom->GetCodiceDbPerV();
        return GetStringaBaseUniMisVis(displayed);
    }
    const SSceltaVisualizzazione* row = SceltaPerCodice(code);
    // A code without a row shows the text stored with the measure.
    const eTestoVis kind = row != nullptr ? row->testo : kTestoMisura;
    switch (kind) {
        case kTestoFisso:
            return row->udm;
        case kTestoPressione:
            return IStrConv::convert_utf8_to_stringa(m_uom->GetStrPressione());
        case kTestoMisura:
            break;
    }
    return IStrConv::convert_utf8_to_stringa(TestoMemorizzato(unitField));
}

std::string CSensori::GetStringaBaseUniMisVis(int displayedCode) const {
    u8 base = 0;
    if (m_db->GetTsUnitaVisu()->Get(displayedCode, base) != 1) return std::string();
    return IStrConv::convert_utf8_to_stringa(m_db->GetTsUnitaBase()->GetStringaUnita(base));
}

bool CSensori::GetHertz(short code, short* hz) const {
    if (code < 0 || static_cast<unsigned>(code) >= kNumFrequenze) {
        *hz = 0;
        return false;
    }
    *hz = static_cast<short>(m_freqtable[code].hz);
    return true;
}

bool CSensori::GetInterval(short code, short* ms) const {
    // An unknown code gets 32000 ms along with false, where GetHertz gives 0.
    if (code < 0 || static_cast<unsigned>(code) >= kNumFrequenze) {
        *ms = 32000;
        return false;
    }
    *ms = static_cast<short>(m_freqtable[code].ms);
    return true;
}

// Compares 16-bit patterns, so a rate above 32767 that arrives as a negative short can still
// match. The first matching row wins; without one the code becomes 0xFFFF, which reads as -1 in a
// short.
bool CSensori::GetCodeFromHertz(short hz, short* code) const {
    for (unsigned i = 0; i < kNumFrequenze; ++i)
        if (m_freqtable[i].hz == static_cast<u16>(hz)) {
            *code = static_cast<short>(i);
            return true;
        }
    *code = static_cast<short>(0xFFFF);
    return false;
}

bool CSensori::GetCodeFromInterval(short ms, short* code) const {
    for (unsigned i = 0; i < kNumFrequenze; ++i)
        if (m_freqtable[i].ms == static_cast<u16>(ms)) {
            *code = static_cast<short>(i);
            return true;
        }
    *code = static_cast<short>(0xFFFF);
    return false;
}
