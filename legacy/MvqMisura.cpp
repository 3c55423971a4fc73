/*
 * Wraps one measure of a run as an object that edits the model's own records in place and derives
 * its unit, format and sensor parameters from them. Setters that affect samples write the
 * descriptor and then go through Ricalcola, which marks the model modified and has it compute the
 * measure again. Wrappers register themselves in one static list, so that several on the same
 * model and index share unit and format text. A container builds one wrapper per measure, owns
 * them, and finds them by index, name or stepping.
 */
#include "MvqMisura.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>

#include "MvqConversioni.h"
#include "Sensori.h"
#include "log.h"
#include "strconv.h"
#include "user-units-of-measure-manager.h"

// Holds every live wrapper, of whatever model, without owning it: the constructor adds and the
// destructor removes. Loops over it must therefore compare both model and index before touching an
// entry.
std::vector<CMvqMisura*> CMvqMisura::m_lista_misure;

namespace {

// Marker kept in the third parameter slot: when present, slots 4 and 5 may hold replacement values
// while slots 1 and 2 keep the old ones. It is stored and compared as the same float constant, so
// exact equality works.
const float kRiscalato = -666.0f;

// The length is bounded by the field size because a full record field may have no terminating
// zero.
std::string Campo(const char* p, size_t size) {
    return std::string(p, strnlen(p, size));
}

// The value in the format, in the C locale.
std::string Formatta(const std::string& format, float v) {
    // Created once and kept for the life of the process. uselocale switches the calling thread
    // only, and the previous locale is put back before returning, so a decimal comma set elsewhere
    // can't reach the text.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    const locale_t old = uselocale(c);
    char buf[64];
    std::snprintf(buf, sizeof buf, format.c_str(), static_cast<double>(v));
    uselocale(old);
    return buf;
}

bool Tra(int code, std::initializer_list<int> codes) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

void Errato(const char* suffix, int code) {
    qel::LogFormat(LOG_INFO, "INFO:  SENSORE ERRATO PER SetParametro%s: %d\n", suffix, code);
}

}  // namespace

// The pointers go straight into the model's arrays, so the model must outlive this object and the
// arrays must stay where they are. The index is not checked here and must be valid.
CMvqMisura::CMvqMisura(CMvq& model, int index, int second)
    : m_mvq(model),
      m_idx(index),
      m_second(second),
      m_nCampioni(model.m_pDescMisure[index].dwNumCampioni),
      m_pDesc(&model.m_pDescMisure[index]),
      m_pDesc2(&model.m_pDescMisure2[index]),
      m_pDati(&model.m_pDatiMisura[index]) {
    if (std::find(m_lista_misure.begin(), m_lista_misure.end(), this) == m_lista_misure.end())
        m_lista_misure.push_back(this);
    RicavaStringaUnita();
    RicavaStringaFormato();
    // Must follow RicavaStringaFormato, which sets the number of decimals; the copy through memcpy
    // writes it as a 32-bit value into the reserved bytes.
    const uint32_t dec = m_nDecimali;
    std::memcpy(m_pDati->res32, &dec, sizeof dec);
    if (model.m_ppFloat) m_pPrimo = model.m_ppFloat[index];
    char* u = m_pDesc->szUdm;
    // Only units whose first byte is 11 are rewritten, into the form starting with 9: four code
    // digits, then one digit for the decimals. A unit already starting with 9 is left alone, so
    // building a second wrapper changes nothing more.
    if (m_pDesc->b689 == 0 || u[0] != 11) return;
    auto testo = [u](const char* code, char dec) {
        std::memset(u, 0, 10);
        u[0] = 9;
        std::memcpy(u + 1, code, 4);
        u[5] = dec;
    };
    switch (m_pDesc->wSensore) {
        case 3001:
            testo("0201", '1');
            break;
        case 3003:
        case 3004:
            testo("0405", '2');
            break;
        case 3005:
            testo("0601", '2');
            break;
        case 3006:
            testo("0601", '1');
            break;
        case 3007:
            testo("1101", '1');
            break;
        case 600: {
            // The code is 12 bits, the first byte plus the low nibble of the second, and the high
            // nibble is the decimals. Bytes 0x20 and 0x33 give code 0x320 = 800 and 3 decimals, so
            // the unit becomes 9, "0800", '3'. Both bytes are read first because the copy below
            // overwrites them.
            const unsigned b1 = static_cast<uint8_t>(u[1]), b2 = static_cast<uint8_t>(u[2]);
            const unsigned code = b1 | (b2 & 0x0Fu) << 8, dec = b2 >> 4;
            u[0] = 9;
            std::memset(u + 6, 0, 4);
            if (code == 800) std::memcpy(u + 1, "0800", 4);
            if (dec == 3 || dec == 5 || dec == 0) u[5] = static_cast<char>('0' + dec);
            break;
        }
        default:
            break;
    }
}

CMvqMisura::~CMvqMisura() {
    // Only the private buffer is owned; m_pPrimo points to samples held by the model and is not
    // freed.
    delete[] m_pBuffer;
    m_lista_misure.erase(std::remove(m_lista_misure.begin(), m_lista_misure.end(), this),
                         m_lista_misure.end());
}

std::string CMvqMisura::GetNome() const {
    return Campo(m_pDesc->szNome, sizeof m_pDesc->szNome);
}

std::string CMvqMisura::GetStringaUnitaFirmware() const {
    return Campo(m_pDesc->szUdm, sizeof m_pDesc->szUdm);
}

// Asks the model for the unit text and copies it to the other wrappers of the same measure, so
// they needn't ask again.
void CMvqMisura::RicavaStringaUnita() {
    m_strUnita = m_mvq.GetStringaUdm(m_idx);
    for (CMvqMisura* o : m_lista_misure)
        if (o != this && &o->m_mvq == &m_mvq && o->m_idx == m_idx) o->m_strUnita = m_strUnita;
}

// Picks the display format in three ways: no decimals when conversion is off or res112 is set, the
// sensor's decimals when b114 is below 1, otherwise the measure's own count in b113. The shown
// value is formatted again afterwards because its text depends on the result.
void CMvqMisura::RicavaStringaFormato() {
    if (m_pDesc2->bNoConversione == 0 && m_pDesc2->res112 == 0) {
        // Read as signed, so stored bytes 128 to 255 count as negative and take the sensor's
        // format just like 0.
        if (static_cast<int8_t>(m_pDesc2->b114) < 1) {
            m_strFormato = m_mvq.GetFormatoUdm(m_idx);
            const CSensori* s = m_mvq.m_pSensori;
            char udm[11] = {};
            std::memcpy(udm, m_pDesc->szUdm, 10);
            // Without a sensor table 2 decimals are assumed; a negative answer from the table
            // becomes 0 below. The unit is copied into an 11-byte buffer so that it ends in zero
            // even when all 10 bytes are used.
            const int d =
                s ? s->GetNDecimali(IStrConv::convert_utf8_to_stringa(GetNome()), udm, m_pDesc->wSensore) : 2;
            m_nDecimali = d > 0 ? static_cast<unsigned>(d) : 0;
        } else {
            char f[16];
            // The doubled percent sign leaves a literal one: b113 = 2 gives "%.2f".
            std::snprintf(f, sizeof f, "%%.%df", m_pDesc2->b113);
            m_strFormato = f;
            m_nDecimali = m_pDesc2->b113;
        }
    } else {
        m_strFormato = "%.0f";
        m_nDecimali = 0;
    }
    m_strValMostrato = Formatta(m_strFormato, m_fValMostrato);
    for (CMvqMisura* o : m_lista_misure)
        if (o != this && &o->m_mvq == &m_mvq && o->m_idx == m_idx) {
            o->m_strFormato = m_strFormato;
            o->m_nDecimali = m_nDecimali;
            o->m_strValMostrato = m_strValMostrato;
        }
}

// Common last step of the setters that change how samples are computed; the descriptor must
// already hold the new value.
void CMvqMisura::Ricalcola() {
    m_mvq.m_dwModificato = 1;
    m_mvq.CalcolaMisura(m_idx, 0);
}

void CMvqMisura::SetMul(float f) {
    m_pDesc->fGuadagno = f;
    Ricalcola();
}

void CMvqMisura::SetSomma(float f) {
    m_pDesc->fOffset = f;
    Ricalcola();
}

int CMvqMisura::GetNFiltro() const {
    // The low five bits are a signed number from -16 to 15: 0x1E is 30, bit 0x10 is set, so the
    // result is 30 - 32 = -2.
    const int p = m_pDesc->wSmooth & 0x1F;
    return p & 0x10 ? p - 32 : p;
}

int CMvqMisura::SetNFiltro(int n) {
    // The upper bits of the word are kept. Values outside -16 to 15 wrap, for example 20 is stored
    // as 0x14 and reads back as -12, which is why the stored value is returned rather than n.
    m_pDesc->wSmooth =
        static_cast<uint16_t>((m_pDesc->wSmooth & ~0x1Fu) | (static_cast<unsigned>(n) & 0x1Fu));
    Ricalcola();
    return GetNFiltro();
}

void CMvqMisura::SetReverse(bool b) {
    m_pDesc2->bNega = b ? 1 : 0;
    Ricalcola();
}

uint32_t CMvqMisura::GetFunzione() const {
    // The field counts only when the run header says functions are present; otherwise 0 is
    // reported whatever the record holds.
    return m_mvq.m_descprova2.wFunzioniPresenti ? m_pDesc2->dwFunzione : 0;
}

uint32_t CMvqMisura::GetPosizione() const {
    return m_mvq.m_descprova2.wFunzioniPresenti ? m_pDesc2->dwPosizione : 0;
}

uint8_t CMvqMisura::SetFunzione(uint8_t v) {
    m_pDesc2->dwFunzione = v;
    // Without this flag the getters would go on returning 0 for the value just stored. Samples
    // don't depend on this path, so the model is marked modified without a recalculation.
    if (m_mvq.m_descprova2.wFunzioniPresenti == 0) m_mvq.m_descprova2.wFunzioniPresenti = 1;
    m_mvq.m_dwModificato = 1;
    return v;
}

uint8_t CMvqMisura::SetPosizione(uint8_t v) {
    m_pDesc2->dwPosizione = v;
    if (m_mvq.m_descprova2.wFunzioniPresenti == 0) m_mvq.m_descprova2.wFunzioniPresenti = 1;
    m_mvq.m_dwModificato = 1;
    return v;
}

std::string CMvqMisura::GetFormulaMatematica() const {
    // A formula is reported only when dwPredefinita is 0; otherwise the text is empty even if the
    // field is filled.
    if (m_pDesc->dwPredefinita != 0) return "";
    return Campo(m_pDesc->szFormula, sizeof m_pDesc->szFormula);
}

float CMvqMisura::GetValCampione(uint32_t const& t) const {
    const uint32_t c = m_pDesc->dwNumCampioni;
    const int p = m_pDati->nIntervallo;
    const float* v = m_mvq.m_ppFloat ? m_mvq.m_ppFloat[m_idx] : nullptr;
    // Guards the division by the interval and the access to the samples; fewer than two samples
    // also give 0.
    if (c < 2 || p <= 0 || v == nullptr) return 0.0f;
    // The time is divided by the sample interval and held at the last sample: with interval 10 and
    // 100 samples, t = 57 reads index 5 and t = 5000 reads index 99. With the flag clear, the
    // model works out the value instead.
    if (m_pDesc2->res109[1] != 0) return v[std::min<uint32_t>(t / static_cast<uint32_t>(p), c - 1)];
    return m_mvq.GetValCampioneMTI(m_idx, t);
}

// Same index rule as GetValCampione, but it reads the stored sample whatever res109 says.
float CMvqMisura::GetValExactSample(uint32_t const& t) const {
    const uint32_t c = m_pDesc->dwNumCampioni;
    const int p = m_pDati->nIntervallo;
    const float* v = m_mvq.m_ppFloat ? m_mvq.m_ppFloat[m_idx] : nullptr;
    if (c < 2 || p <= 0 || v == nullptr) return 0.0f;
    return v[std::min<uint32_t>(t / static_cast<uint32_t>(p), c - 1)];
}

// On success 0 to 3 are appended to the list, which is not emptied first, unlike in
// CanModifyUnita. The sensor code matters only while b114 is 0; once it is set, the name "RPM" is
// what excludes a measure.
bool CMvqMisura::CanModifyNDec(std::list<int>& out) const {
    if (m_pDesc2->res112 != 0 || m_pDesc2->bNoConversione != 0) return false;
    const int code = m_pDesc->wSensore;
    if (m_pDesc2->b114 == 0 && !Tra(code, {999, 3001, 3003, 3004, 3005, 3006, 3007})) return false;
    if (m_pDesc2->b114 != 0 && GetNome() == "RPM") return false;
    for (int d = 0; d <= 3; ++d) out.push_back(d);
    return true;
}

bool CMvqMisura::CanModifyUnita(std::list<std::string>& out) const {
    out.clear();
    // Only sensor 999 with a plain text unit qualifies; a leading 9 marks a coded unit.
    if (m_pDesc->szUdm[0] == 9 || m_pDesc->wSensore != 999) return false;
    static const struct {
        const char* unit;
        std::vector<std::string> alt;
    } rows[] = {
        {"C", {"F"}},
        {"F", {"C"}},
        {"mm", {"in"}},
        {"in", {"mm"}},
        {"mV", {"V"}},
        {"V", {"mV"}},
        {"km/h", {"mph"}},
        {"mph", {"km/h"}},
        {"bar", {"PSI", "mbar", "kPa"}},
        {"PSI", {"bar", "mbar", "kPa"}},
        {"mbar", {"bar", "PSI", "kPa"}},
        {"kPa", {"bar", "mbar", "PSI"}},
        {"l", {"gal", "UKgal"}},
        {"gal", {"l", "UKgal"}},
        {"USgal", {"l", "UKgal"}},
        {"UKgal", {"gal", "l"}},
        {"rpm", {"deg/s", "rad/s"}},
        {"deg/s", {"rpm", "rad/s"}},
        {"rad/s", {"rpm", "deg/s"}},
    };
    // The current unit must match a row exactly, including case. A unit outside the table yields
    // false and an empty list.
    for (const auto& r : rows)
        if (m_strUnita == r.unit) {
            out.insert(out.end(), r.alt.begin(), r.alt.end());
            return true;
        }
    return false;
}

// Factor between the stored wheel circumference and the user's unit: reading divides by it,
// SetParametro_1 multiplies by it.
float CMvqMisura::Escursione() const {
    const CSensori* s = m_mvq.m_pSensori;
    IUserUnitOfMeasureManager& u = CMvq::SistemaMisura(s);
    return u.GetEscursioneDivToMm();
}

// Common body of the five numbered getters; k runs from 1 to 5 and indexes the parameters as k -
// 1. It starts from the raw value and the "not used" label, and the branch for the sensor code
// replaces them where the slot has a meaning. The flag c is true only for code 0.
float CMvqMisura::GetParametro(int k, bool& a, bool& c, std::string& label, std::string& key) const {
    const float* P = m_pDesc->fParametri;
    const int code = static_cast<int16_t>(m_pDesc->wSensore);
    const bool rescaled = P[2] == kRiscalato;
    float value = P[k - 1];
    label = "Parameter not used.";
    key = "MSG_PARNOTUSED";
    a = c = false;
    auto set = [&](const char* l, const char* kk, bool flag) {
        label = l;
        key = kk;
        a = flag;
    };
    static const char* const adcZero = "ADC zero value";
    if (code == 0) {
        c = true;
        if (k == 1) {
            set("Number of pulses per engine revolution", "MSG_MULTFACT", false);
            // Once rescaled, the value in force is in slot 4 and slot 1 keeps the old one, so the
            // two are shown swapped.
            if (rescaled) value = P[3];
        } else if (k == 2) {
            set("Max RPM value", "MSG_MAXPRM", false);
        } else if (k == 3) {
            set("Modified value", "MSG_MODIFVAL", false);
            // The slot holds the marker itself, so 1 is shown in its place.
            if (rescaled) value = 1.0f;
        } else if (k == 4 && rescaled) {
            set("Old value for RPM pulses", "MSG_OLDRPM", false);
            value = P[0];
        }
    } else if (Tra(code, {1, 93, 111})) {
        if (k == 1) {
            if (m_mvq.m_pSensori && m_mvq.m_pSensori->GetSistemaMisura() &&
                m_mvq.m_pSensori->GetSistemaMisura()->GetUnitaD() == 1)
                set("Wheel circumference (inches):", "MSGAPP_WCIRC_IN", true);
            else
                set("Wheel circumference (mm):", "MSGAPP_WCIRC_MM", true);
            // With a factor of 25.4, a stored 2032 is shown as 80.
            value = (rescaled ? P[3] : P[0]) / Escursione();
        } else if (k == 2) {
            set("Number of magnets (or teeth) per revolution", "MSG_NUMMAGNETS", true);
            if (rescaled) value = P[4];
        } else if (k == 3) {
            set("Modified value", "MSG_MODIFVAL", false);
            if (rescaled) value = 1.0f;
        } else if (k == 4 && rescaled) {
            set("Old value for wheel circumference", "MSG_OLDCIRC", false);
            value = P[0] / Escursione();
        } else if (k == 5 && rescaled) {
            set("Old value for magnets number", "MSG_OLDWHEELPULSE", false);
            value = P[1];
        }
    } else if (code == 77) {
        if (k == 2) {
            set("Number of pulses per shaft revolution:", "MSG_PULSESHAFT", true);
            if (rescaled) value = P[4];
        } else if (k == 3) {
            set("Modified value", "MSG_MODIFVAL", false);
            if (rescaled) value = 1.0f;
        } else if (k == 5 && rescaled) {
            set("Old value for shaft pulses", "MSG_OLDSHAFT", false);
            value = P[1];
        }
    } else if (code == 7) {
        if (k == 1) set(adcZero, "MSG_ADCZEROVALUE", false);
        if (k == 2) set("Top value", "ID_MSGAPP_TOPVALUE", true);
        if (k == 4) set("ADC top value", "MSG_ADCTOPVALUE", false);
    } else if (code == 8) {
        if (k == 1) set(adcZero, "MSG_ADCZEROVALUE", false);
        if (k == 2) set("ADC bottom value", "MSG_ADCBOTTOMVALUE", false);
        if (k == 3) set("Bottom value", "ID_MSGAPP_BOTTOMVALUE", true);
        if (k == 4) set("ADC top value", "MSG_ADCTOPVALUE", false);
        if (k == 5) set("Top value", "ID_MSGAPP_TOPVALUE", true);
    } else if (Tra(code, {10, 11, 42, 78, 79, 405, 413, 414})) {
        if (k == 1) set(adcZero, "MSG_ADCZEROVALUE", false);
    } else if (Tra(code, {17, 18, 46, 72, 73, 74})) {
        static const char* const l[4] = {"X (0)", "Y (0)", "X (1)", "Y (1)"};
        static const char* const kk[4] = {"ID_MSGAPP_X0", "ID_MSGAPP_Y0", "ID_MSGAPP_X1", "ID_MSGAPP_Y1"};
        // The tables have four entries, so k = 5 must keep the default label.
        if (k <= 4) set(l[k - 1], kk[k - 1], true);
    } else if (Tra(code, {19, 20, 70})) {
        if (k == 1) set("Multiply factor", "ID_MSGAPP_MULTIPLYFACTOR", true);
    } else if (code == 30) {
        if (k == 1) set(adcZero, "MSG_ADCZEROVALUE", false);
        if (k == 2) set("Total potentiometer travel", "ID_MSGAPP_TOTALPOTENTIOMETERTRAVEL", true);
        if (k == 3) set("SENSOR total travel counts", "MSG_SENSORTOTALTRAVEL", false);
    } else if (code == 38) {
        if (k == 1) set(adcZero, "MSG_ADCZEROVALUE", false);
        if (k == 2) set("Top value pressure sensor [bar]", "ID_MSGAPP_TOPVALUEPRESSURESENSOR", true);
        if (k == 3) set("SENSOR top value", "MSG_SENSORTOPVALUE", false);
        if (k == 4) set("Multiply factor", "ID_MSGAPP_MULTIPLYFACTOR", true);
    } else if (code == 86 || code == 98) {
        static const char* const l[5] = {"0th curve coefficient", "1st curve coefficient",
                                         "2nd curve coefficient", "3rd curve coefficient",
                                         "4th curve coefficient"};
        static const char* const kk[5] = {"MSG_CURVE0", "MSG_CURVE1", "MSG_CURVE2", "MSG_CURVE3",
                                          "MSG_CURVE4"};
        set(l[k - 1], kk[k - 1], false);
    } else if (code == 90) {
        // Here the five floats are really ten 16-bit words, copied out bytewise. Each k shows a
        // pair in the label, k = 2 giving words 2 and 3, and the numeric value is set to 0 because
        // the float would be meaningless.
        uint16_t g[10];
        std::memcpy(g, m_pDesc->fParametri, sizeof g);
        char t[64];
        std::snprintf(t, sizeof t, "[%d] %d - [%d] %d", 2 * (k - 1), g[2 * (k - 1)], 2 * k - 1, g[2 * k - 1]);
        set(t, "", false);
        value = 0.0f;
    } else if (code == 999) {
        if (k == 1) set("Minimum value", "MSG_MINIMUM", false);
        if (k == 2) set("Maximum value", "MSG_MAXIMUM", false);
    }
    return value;
}

// Generates the numbered getters, which differ only in k; b is false for all of them.
#define CMVQMISURA_GET(k)                                                                               \
    float CMvqMisura::GetParametro_##k(bool& a, bool& b, bool& c, std::string& label, std::string& key) \
        const {                                                                                         \
        b = false;                                                                                      \
        return GetParametro(k, a, c, label, key);                                                       \
    }
CMVQMISURA_GET(1)
CMVQMISURA_GET(2)
CMVQMISURA_GET(3)
CMVQMISURA_GET(4)
CMVQMISURA_GET(5)
#undef CMVQMISURA_GET

int CMvqMisura::SetParametro_1(float v) {
    float* P = m_pDesc->fParametri;
    const int code = static_cast<int16_t>(m_pDesc->wSensore);
    if (Tra(code, {17, 18, 19, 20, 46, 70, 72, 73, 74})) {
        P[0] = v;
    } else if (code == 0) {
        // The old value stays in P[0]. With P[0] = 2, setting 3 stores the marker and P[3] = 3;
        // setting 2 again clears the marker and so restores the original. Values outside 0 to 6
        // change no parameter.
        if (v >= 0.0f && v <= 6.0f) {
            if (v == P[0]) {
                P[2] = 0.0f;
            } else {
                P[2] = kRiscalato;
                P[3] = v;
            }
        }
    } else if (Tra(code, {1, 93, 111})) {
        // The input is in the user's unit; the result is held to at least 10 in the stored unit.
        const float w = std::max(v * Escursione(), 10.0f);
        // On the first change the current pulse count is copied to slot 5, because the marker
        // makes readers take both values from slots 4 and 5. This test must come before the marker
        // is written; later it would overwrite a count already changed.
        if (P[2] != kRiscalato) P[4] = P[1];
        P[2] = kRiscalato;
        P[3] = w;
    } else {
        Errato("", code);
    }
    Ricalcola();
    return 0;
}

int CMvqMisura::SetParametro_2(float v) {
    float* P = m_pDesc->fParametri;
    const int code = static_cast<int16_t>(m_pDesc->wSensore);
    if (Tra(code, {1, 77, 93, 111})) {
        // Mirror of the step in SetParametro_1: the circumference is carried over to slot 4 before
        // the marker goes in.
        if (P[2] != kRiscalato) P[3] = P[0];
        P[2] = kRiscalato;
        // The count is made a whole number and kept at 1 or more.
        P[4] = static_cast<float>(std::max(mvq_conv::Satura<int>(v), 1));
    } else if (Tra(code, {7, 17, 18, 30, 38, 46, 72, 73, 74})) {
        // Negative values become 0, and so does NaN, since its comparison is false.
        P[1] = v > 0.0f ? v : 0.0f;
    } else {
        Errato("2", code);
        // Leaves before Ricalcola, so a refused sensor code doesn't mark the model modified.
        return 0;
    }
    Ricalcola();
    return 1;
}

int CMvqMisura::SetParametro_3(float v) {
    float* P = m_pDesc->fParametri;
    const int code = static_cast<int16_t>(m_pDesc->wSensore);
    // For code 8 this is the bottom value and may not exceed 0: 5 is stored as 0, -5 as -5.
    if (code == 8)
        P[2] = v < 0.0f ? v : 0.0f;
    else if (Tra(code, {17, 18, 46, 72, 73, 74}))
        P[2] = v;
    else
        Errato("3", code);
    Ricalcola();
    return 1;
}

int CMvqMisura::SetParametro_4(float v) {
    const int code = static_cast<int16_t>(m_pDesc->wSensore);
    // Accepts the codes with a second curve point, plus 38, whose fourth slot is the multiply
    // factor.
    if (!Tra(code, {17, 18, 38, 46, 72, 73, 74})) {
        Errato("4", code);
        return 0;
    }
    m_pDesc->fParametri[3] = v;
    Ricalcola();
    return 1;
}

int CMvqMisura::SetParametro_5(float v) {
    const int code = static_cast<int16_t>(m_pDesc->wSensore);
    if (code != 8) {
        Errato("5", code);
        return 0;
    }
    // Top value of sensor 8, held at 0 or above, the counterpart of the bottom value in
    // SetParametro_3.
    m_pDesc->fParametri[4] = v > 0.0f ? v : 0.0f;
    Ricalcola();
    return 1;
}

// ---------------------------------------------------------------------------

CMvqMisure::CMvqMisure(CMvq& model) : m_mvq(model) {
    // A model without descriptors gives an empty list. Wrappers are created in index order, so a
    // position in the list is also the measure's index in the model.
    const int n = model.m_pDescMisure ? model.GetNMisure() : 0;
    for (int i = 0; i < n; ++i) m_misure.push_back(new CMvqMisura(model, i, 0));
}

CMvqMisure::~CMvqMisure() {
    for (CMvqMisura* m : m_misure) delete m;
}

CMvqMisura* CMvqMisure::GetMisura(int i) const {
    // An index outside the list, including -1, gives null, which GetNextMisura relies on to end
    // its walk.
    return i >= 0 && static_cast<size_t>(i) < m_misure.size() ? m_misure[i] : nullptr;
}

// The first match wins, and m_pCorrente remembers the last wrapper examined. If no name matches,
// that is the last measure of the list, so null means only that the list is empty.
CMvqMisura* CMvqMisure::GetMisura(const std::string& name) const {
    for (CMvqMisura* m : m_misure) {
        m_pCorrente = m;
        if (IStrConv::convert_utf8_to_stringa(m->GetNome()) == name) break;
    }
    return m_misure.empty() ? nullptr : m_pCorrente;
}

// Start with i = 0 and call until null. The index is advanced for the next call and becomes -1
// after the last measure: with three measures it goes 0, 1, 2, -1.
CMvqMisura* CMvqMisure::GetNextMisura(int& i) const {
    CMvqMisura* m = GetMisura(i);
    if (m == nullptr) return nullptr;
    ++i;
    if (static_cast<size_t>(i) >= m_misure.size()) i = -1;
    return m;
}
