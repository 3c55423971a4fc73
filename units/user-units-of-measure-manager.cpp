/*
 * Answers how a channel is shown by combining two sources: the profile, which holds the user's
 * stored unit and decimals, and the function catalogue, which lists and checks the units a
 * function allows. Lookups read the profile first, then pass the result through the catalogue;
 * setters write to the profile. Distance and speed choices are also copied into members by
 * ImpostaDatiXConversioneDistanzaESpeed, which must run again to pick up later profile changes.
 * The SetUmisura methods switch a whole domain to metric or imperial, rewriting profile units of
 * the other system, reloading factors and formats, and emptying the cached unit texts.
 */
#include "user-units-of-measure-manager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "UnitProfile.h"
#include "funzioni.h"
#include "i-string-format.h"
#include "i-unit-converter.h"
#include "log.h"
#include "strconv.h"
#include "sw_arch.h"

namespace {

// The two UTF-8 bytes of the degree sign. Code that strips it must remove both, which is why its
// length is taken with strlen and not assumed to be one.
const char kDegree[] = "\xC2\xB0";

// Works for a text shorter than the prefix, the empty string included: compare clips the range to
// the text, finds a difference and gives false.
bool StartsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

IUnitProfile& Profile() {
    return IUnitProfile::GetReference();
}

// Keeps the low seven bits of the word, so ids that differ only in higher bits give the same
// quantity. SetUnitaScelta deliberately compares the whole word instead.
u32 Quantity(_t_qel_funpos fid) {
    return static_cast<u32>(fid) & 0x7Fu;
}

// Pressure units of the imperial system: those IsUnitaImperiale names, and psi.
bool IsPressioneImperiale(const std::string& unit) {
    // IsUnitaImperiale does not know psi, so the extra test is what keeps a choice of "psi" from
    // selecting the metric pressure system; "bar" fails both tests.
    return CUserUnitsOfMeasureMgr::IsUnitaImperiale(unit) || StartsWith(unit, "psi");
}

// r recomposed from its integer part and fraction; a negative zero integer
// part becomes 0.0.
double Recompose(double r) {
    double ip = 0.0;
    const double frac = std::modf(r, &ip);
    if (ip == 0.0) ip = 0.0;
    return ip + frac;
}

}  // namespace

// ---------------------------------------------------------------------------
// Class-level operations
// ---------------------------------------------------------------------------

IUserUnitOfMeasureManager& IUserUnitOfMeasureManager::GetReference() {
    static CUserUnitsOfMeasureMgr manager;
    return manager;
}

std::string IUserUnitOfMeasureManager::ToDisplayUnit(const std::string& unit) {
    // Only a capital first letter counts, so "cm" is left alone. Applying this twice adds one sign
    // only, because a text already prefixed starts with the byte 0xC2.
    if (!unit.empty() && (unit[0] == 'C' || unit[0] == 'F')) return std::string(kDegree) + unit;
    return unit;
}

std::string IUserUnitOfMeasureManager::FromDisplayUnit(const std::string& unit) {
    if (StartsWith(unit, kDegree)) return unit.substr(std::strlen(kDegree));
    return unit;
}

bool CUserUnitsOfMeasureMgr::IsUnitaImperiale(const std::string& unit) {
    // Prefixes let compound units match, "ft/s" through "ft" for example, while "F" must match
    // whole. An empty unit is not imperial.
    return StartsWith(unit, "mph") || StartsWith(unit, "mi") || StartsWith(unit, "ft") ||
           StartsWith(unit, "in") || unit == "F";
}

bool CUserUnitsOfMeasureMgr::IsUnitaMKS(const std::string& unit) {
    // "m" is compared whole because as a prefix it would also take in "mph" and "mi". This is not
    // the complement of IsUnitaImperiale: "bar" and "psi" belong to neither set.
    return StartsWith(unit, "km") || StartsWith(unit, "m/") || StartsWith(unit, "cm") || unit == "m" ||
           unit == "C";
}

bool CUserUnitsOfMeasureMgr::cmpByFID(const _t_qel_funpos& a, const _t_qel_funpos& b) {
    if (a.grandezza() != b.grandezza()) return a.grandezza() < b.grandezza();
    if (a.oggetto() != b.oggetto()) return a.oggetto() < b.oggetto();
    if (a.posizione() != b.posizione()) return a.posizione() < b.posizione();
    // The last tie-break on the whole word means that two different ids never compare equal, so
    // the sorted order does not depend on the order in which the profile delivered them.
    return static_cast<u32>(a) < static_cast<u32>(b);
}

// ---------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------

CUserUnitsOfMeasureMgr::CUserUnitsOfMeasureMgr() {
    // The catalogue has to be in place before EnsureMinimal, which asks it for the distance and
    // speed units. A null catalogue is logged and tolerated: the methods that use it test the
    // pointer and fall back to an empty text, zero or an untouched list.
    m_funzioni = IFunzioni::CreateMe();
    if (m_funzioni == nullptr)
        qel::LogText(LOG_ERR, "ERROR: display units: the channel function catalogue is missing");
    EnsureMinimal();
}

CUserUnitsOfMeasureMgr::~CUserUnitsOfMeasureMgr() {
    Deleter::Pointer(m_funzioni);
}

void CUserUnitsOfMeasureMgr::Reset() {
    // Only the profile is reset. The units, factors and cached texts held in this object stay as
    // they are until ImpostaDatiXConversioneDistanzaESpeed or a SetUmisura method runs.
    Profile().Reset();
}

void CUserUnitsOfMeasureMgr::EnsureMinimal() {
    ImpostaDatiXConversioneDistanzaESpeed();
}

// ---------------------------------------------------------------------------
// Units and decimals
// ---------------------------------------------------------------------------

void CUserUnitsOfMeasureMgr::GetElencoFID(std::vector<_t_qel_funpos>& fids) const {
    Profile().GetElencoFID(fids);
    std::sort(fids.begin(), fids.end(), cmpByFID);
}

void CUserUnitsOfMeasureMgr::GetElencoNdecInFID(_t_qel_funpos fid, std::list<std::string>& units) {
    // Emptied first, so that without a catalogue the caller gets an empty list and not its old
    // content. GetListaUdm_Possibili makes the same query without this step.
    units.clear();
    if (m_funzioni != nullptr) m_funzioni->getFunzUIVs_Possibili(fid, units);
}

std::string CUserUnitsOfMeasureMgr::GetNomeFunzione(_t_qel_funpos fid) const {
    return m_funzioni != nullptr ? m_funzioni->getNomeFunzione(fid, false) : std::string();
}

void CUserUnitsOfMeasureMgr::GetListaUdm_Possibili(_t_qel_funpos fid, std::list<std::string>& units) const {
    if (m_funzioni != nullptr) m_funzioni->getFunzUIVs_Possibili(fid, units);
}

void CUserUnitsOfMeasureMgr::GetListaUdm(_t_qel_funpos fid, std::map<std::string, std::string>& units) const {
    if (m_funzioni != nullptr) m_funzioni->getFunzUIVs(fid, units, true);
}

std::string CUserUnitsOfMeasureMgr::GetCheckUnitaCompatibile(_t_qel_funpos fid,
                                                             const std::string& unit) const {
    return m_funzioni != nullptr ? m_funzioni->CheckStringaUdmCompatibile(fid, unit) : std::string();
}

std::string CUserUnitsOfMeasureMgr::GetUnitaSceltaInterna(_t_qel_funpos fid, const std::string& unit) const {
    std::string candidate = unit;
    std::string stored;
    unsigned char decimals = 0;
    // A stored choice replaces the caller's unit, which serves only as the fallback for a function
    // with no profile entry. The decimals are read because the call delivers both, and are not
    // used here.
    if (Profile().ReadFIDUnitAndDecimals(fid, stored, decimals))
        candidate = IStrConv::convert_utf8_to_stringa(stored);
    // Stored or not, the candidate goes through the catalogue, so the unit returned can differ
    // from the one in the profile. Without a catalogue the result is empty.
    return GetCheckUnitaCompatibile(fid, candidate);
}

std::string CUserUnitsOfMeasureMgr::GetUnitaSceltaInterna(u32 fid, const std::string& unit) const {
    return GetUnitaSceltaInterna(_t_qel_funpos(fid), unit);
}

std::string CUserUnitsOfMeasureMgr::GetUnitaSceltaPerDisplay(_t_qel_funpos fid,
                                                             const std::string& unit) const {
    const std::string chosen = GetUnitaSceltaInterna(fid, unit);
    const u32 q = Quantity(fid);
    // The degree sign is limited to these two quantities because ToDisplayUnit looks only at the
    // first letter and would also prefix a unit of another quantity that begins with C or F.
    if (q == FID_PHI_TEMPERATURE || q == FID_PHI_LAMBDA) return ToDisplayUnit(chosen);
    return chosen;
}

int CUserUnitsOfMeasureMgr::GetNumDecimaliDefault(_t_qel_funpos fid, const std::string& unit) const {
    // -1 tells the catalogue that the user has stored no decimals; a stored 0 is a real choice and
    // is passed on as 0. The catalogue has the last word on the number for this unit.
    int decimals = -1;
    std::string stored;
    unsigned char storedDecimals = 0;
    if (Profile().ReadFIDUnitAndDecimals(fid, stored, storedDecimals)) decimals = storedDecimals;
    return m_funzioni != nullptr ? m_funzioni->CheckNumDecimaliCompatibile(fid, unit, decimals) : 0;
}

int CUserUnitsOfMeasureMgr::GetNumDecimaliDefault(u32 fid, const std::string& unit) const {
    return GetNumDecimaliDefault(_t_qel_funpos(fid), unit);
}

int CUserUnitsOfMeasureMgr::GetNumDecimaliMax(_t_qel_funpos fid, const std::string& unit) const {
    return m_funzioni != nullptr ? m_funzioni->getNumDecimaliMax(fid, unit) : 0;
}

int CUserUnitsOfMeasureMgr::GetNumDecimaliMin(_t_qel_funpos fid, const std::string& unit) const {
    return m_funzioni != nullptr ? m_funzioni->getNumDecimaliMin(fid, unit) : 0;
}

bool CUserUnitsOfMeasureMgr::PrelevaSceltaUtente(_t_qel_funpos fid, std::string& unit, bool& metric,
                                                 int& decimals) const {
    std::string stored;
    unsigned char storedDecimals = 0;
    // On failure the three outputs are left untouched, so a caller that ignores the result works
    // with whatever values it set beforehand.
    if (!Profile().ReadFIDUnitAndDecimals(fid, stored, storedDecimals)) return false;
    unit = IStrConv::convert_utf8_to_stringa(stored);
    // Metric here means "not recognised as imperial", so a unit in neither set, such as "bar",
    // also reports true.
    metric = !IsUnitaImperiale(unit);
    decimals = storedDecimals;
    return true;
}

void CUserUnitsOfMeasureMgr::GetListaUnita(_t_qel_funpos fid, std::list<std::string>& units,
                                           bool metric) const {
    units.clear();
    if (m_funzioni != nullptr) m_funzioni->getFunzUIVs_Possibili(fid, units);
    // Removes the units of the opposite system instead of keeping those of the wanted one. Units
    // that belong to neither set, such as "bar" and "psi", therefore stay in both lists.
    units.remove_if([metric](const std::string& u) { return metric ? IsUnitaImperiale(u) : IsUnitaMKS(u); });
}

void CUserUnitsOfMeasureMgr::GetListaUnitaScelta(_t_qel_funpos fid, std::list<std::string>& units,
                                                 bool& metric) const {
    // The empty fallback means that with no stored choice the system follows from what the
    // catalogue answers for an empty unit. If that answer is empty too, metric becomes true.
    const std::string chosen = GetUnitaSceltaInterna(fid, std::string());
    metric = !IsUnitaImperiale(chosen);
    GetListaUnita(fid, units, metric);
}

void CUserUnitsOfMeasureMgr::GetUnitaSceltaDistanza(_t_qel_funpos& fid, std::string& unit,
                                                    bool& metric) const {
    fid = _t_qel_funpos(FID_PHI_DISTANCE);
    std::vector<_t_qel_funpos> present;
    GetElencoFID(present);
    std::list<std::string> units;
    // Looks for the bare distance id by its whole word; an entry for some other id of the same
    // quantity does not count as a stored distance choice.
    const bool distanceStored = std::find_if(present.begin(), present.end(), [](const _t_qel_funpos& f) {
                                    return static_cast<u32>(f) == FID_PHI_DISTANCE;
                                }) != present.end();
    if (distanceStored) {
        GetListaUnitaScelta(_t_qel_funpos(FID_PHI_DISTANCE), units, metric);
    } else {
        // With no distance choice, the system of the speed unit decides: a speed in "mph" leads to
        // imperial distance units. The first call is needed for metric alone, since the second
        // empties the list and fills it with distance units.
        GetListaUnitaScelta(_t_qel_funpos(FID_PHI_SPEED), units, metric);
        GetListaUnita(_t_qel_funpos(FID_PHI_DISTANCE), units, metric);
    }
    // Takes the last unit the catalogue lists for the system, whereas the speed unit in
    // ImpostaDatiXConversioneDistanzaESpeed is the first. The catalogue's order therefore matters.
    unit = units.empty() ? std::string() : units.back();
}

void CUserUnitsOfMeasureMgr::GetUnitaSceltaDistanzaXodometerTotDist(_t_qel_funpos& fid, std::string& unit,
                                                                    bool& metric, int& decimals) const {
    // FormattaDistanzaOdometro reads its settings under this same id, so the two must stay equal
    // for the unit reported and the text printed to agree.
    fid = _t_qel_funpos(5640);
    PrelevaSceltaUtente(fid, unit, metric, decimals);
}

void CUserUnitsOfMeasureMgr::FormattaDistanzaOdometro(double metres, std::string& text) const {
    std::string unit;
    bool metric = false;
    int decimals = 0;
    // The result is not tested: with no stored entry the initial values hold, so the text is made
    // on the imperial path with no decimals.
    PrelevaSceltaUtente(_t_qel_funpos(5640), unit, metric, decimals);
    // The kilometre and mile pair is applied to the value while it is still in metres; the step
    // down by a thousand comes later and is shared with the metric path. With adjust on, results
    // of 11 or more are whole numbers before that step.
    if (!metric) metres = GetConversione(_t_qel_funpos(FID_PHI_DISTANCE), "km", "mi", metres, true);
    std::string format;
    // Builds the format in a first pass: the doubled percent sign survives as one, so 1 decimal
    // gives "%.1f", and 12300 metres in metric then prints as "12.3".
    CFormatta::Formatta(format, "%%.%df", decimals);
    const float km = static_cast<float>(metres) * 0.001f;
    CFormatta::Formatta(text, format.c_str(), static_cast<double>(km));
}

float CUserUnitsOfMeasureMgr::GetValoreAutoCal(_t_qel_funpos fid, const std::string& name,
                                               const std::string& unit) const {
    std::string chosen;
    unsigned char decimals = 0;
    Profile().ReadFIDUnitAndDecimals(fid, chosen, decimals);
    std::string storedUnit;
    double value = 0.0;
    // A missing value comes back as 0, which the caller cannot tell from a stored zero.
    if (!Profile().ReadAutoCalibrationValue(fid, IStrConv::convert_stringa_to_utf8(name), storedUnit, value))
        return 0.0f;
    // Both texts come from the profile in UTF-8, so they are compared before any conversion. The
    // test is against the unit chosen in the profile and not against the unit argument; callers
    // are expected to pass that chosen unit.
    if (storedUnit == chosen) return static_cast<float>(value);
    return static_cast<float>(
        IUnitConverter::GenericConvert(value, fid, IStrConv::convert_utf8_to_stringa(storedUnit), unit));
}

void CUserUnitsOfMeasureMgr::SetValoreAutoCal(_t_qel_funpos fid, const std::string& name,
                                              const std::string& unit, float value) {
    Profile().WriteAutoCalibrationValue(fid, IStrConv::convert_stringa_to_utf8(name),
                                        IStrConv::convert_stringa_to_utf8(unit), static_cast<double>(value));
}

void CUserUnitsOfMeasureMgr::SetUnitaScelta(_t_qel_funpos fid, const std::string& unit) {
    std::string current;
    unsigned char decimals = 0;
    // Unit and decimals are written as one entry, so the present decimals are read first and put
    // back; otherwise choosing a unit would lose them.
    Profile().ReadFIDUnitAndDecimals(fid, current, decimals);
    Profile().WriteFIDUnitAndDecimals(fid, IStrConv::convert_stringa_to_utf8(unit), decimals);

    const u32 whole = static_cast<u32>(fid);
    const SISTEMA_UNITA system = IsUnitaImperiale(unit) ? SISTEMA_IMPERIALE : SISTEMA_METRICO;
    // Only the bare quantity ids switch a legacy domain; a choice for any other id stays limited
    // to its own profile entry. The switch comes after the write, because it reads the profile
    // again. Pressure has its own test so that "psi" counts as imperial.
    if (whole == FID_PHI_SPEED || whole == FID_PHI_DISTANCE)
        SetUmisuraD(system, nullptr);
    else if (whole == FID_PHI_TEMPERATURE)
        SetUmisuraT(system, nullptr);
    else if (whole == FID_PHI_PRESSURE)
        SetUmisuraP(IsPressioneImperiale(unit) ? SISTEMA_IMPERIALE : SISTEMA_METRICO, nullptr);
}

void CUserUnitsOfMeasureMgr::SetNumDecimaliDefault(_t_qel_funpos fid, const std::string& /*unit*/,
                                                   int decimals) {
    std::string current;
    unsigned char stored = 0;
    Profile().ReadFIDUnitAndDecimals(fid, current, stored);
    // The current unit is written back unchanged. The cast keeps eight bits, so decimals must lie
    // in 0 to 255; -1 would be stored as 255.
    Profile().WriteFIDUnitAndDecimals(fid, current, static_cast<unsigned char>(decimals));
}

bool CUserUnitsOfMeasureMgr::IsMKS_Distance(std::string* unit) const {
    if (unit != nullptr) *unit = m_udmDistanza;
    return m_distanzaMKS;
}

bool CUserUnitsOfMeasureMgr::IsMKS_Speed(std::string* unit) const {
    if (unit != nullptr) *unit = m_udmVelocita;
    return m_velocitaMKS;
}

void CUserUnitsOfMeasureMgr::ImpostaDatiXConversioneDistanzaESpeed() {
    _t_qel_funpos fid;
    GetUnitaSceltaDistanza(fid, m_udmDistanza, m_distanzaMKS);
    std::list<std::string> units;
    // Only the flag and the first unit of the list are kept. IsMKS_Distance and IsMKS_Speed then
    // answer from these members without going back to the profile.
    GetListaUnitaScelta(_t_qel_funpos(FID_PHI_SPEED), units, m_velocitaMKS);
    m_udmVelocita = units.empty() ? std::string() : units.front();
}

// ---------------------------------------------------------------------------
// Conversions
// ---------------------------------------------------------------------------

double CUserUnitsOfMeasureMgr::GetConversione(_t_qel_funpos fid, const std::string& first,
                                              const std::string& second, const double& value,
                                              bool adjust) const {
    s_converter_data e;
    if (m_funzioni != nullptr) e = m_funzioni->getParamConv(fid, first, second);
    const double scale = static_cast<double>(e.scale);
    // Linear conversion: with scale 1.8 and offset 32, a value of 100 gives 212.
    const double x = static_cast<double>(e.offset) + value * scale;

    double i = 0.0;
    const double f = std::modf(x, &i);
    double r = i;
    if (r == 0.0) r = 0.0;
    // For a positive result the fraction is raised by one ten-thousandth and cut to four decimals:
    // 1 with scale 3.28084 gives 3.2809. A fraction of one ten-thousandth or less is dropped.
    if (f * 10000.0 > 1.0) r = std::floor(f * 10000.0 + 1.0) / 10000.0 + r;

    // Results whose whole part is 11 or more are rounded to an integer, so 10 with scale 3.28084
    // gives 33; smaller ones keep their decimals.
    if (adjust && i > 10.0) {
        const double up = std::floor(r + 0.5);
        const double down = std::ceil(r - 0.5);
        // up and down are the same integer except when r lies exactly halfway, for example 13 and
        // 12 for 12.5. The comparison matters only in that case.
        r = (r - value / scale) > (up / scale - value) ? up : down;
        r = Recompose(r);
    }
    return r;
}

double CUserUnitsOfMeasureMgr::ConvertiUivInUib(_t_qel_funpos fid, const std::string& unit,
                                                double value) const {
    const s_converter_data* e = GetAllParamConv(fid, unit);
    if (e == nullptr) return value;
    // A zero scale cannot be inverted, so a fixed large number is returned in place of a division
    // by zero. Callers must be ready to meet it.
    if (e->scale == 0.0f) return 999999999.0;
    return (value - static_cast<double>(e->offset)) / static_cast<double>(e->scale);
}

double CUserUnitsOfMeasureMgr::ConvertiUibInUiv(_t_qel_funpos fid, const std::string& unit,
                                                double value) const {
    const s_converter_data* e = GetAllParamConv(fid, unit);
    if (e == nullptr) return value;
    // Inverse of ConvertiUivInUib and, unlike GetConversione, without rounding: with scale 1.8 and
    // offset 32, 100 becomes 212 and the other method turns 212 back into 100.
    return static_cast<double>(e->scale) * value + static_cast<double>(e->offset);
}

const s_converter_data* CUserUnitsOfMeasureMgr::GetAllParamConv(_t_qel_funpos fid,
                                                                const std::string& unit) const {
    return m_funzioni != nullptr ? m_funzioni->getAllParamConv(fid, unit) : nullptr;
}

double CUserUnitsOfMeasureMgr::ConvertitoreXudm(std::string first, const std::string& second, double& value,
                                                const double* threshold) const {
    u32 fid = 0;
    // Matters only when first is empty; without a threshold the smaller units, m or ft and m/s or
    // ft/s, are chosen.
    const bool below = threshold != nullptr && value < *threshold;
    // The second unit selects the quantity, and the user's system then supplies a missing first
    // unit. A second unit in neither group leaves fid at 0 and first as it was passed.
    if (second == "m" || second == "km") {
        fid = FID_PHI_DISTANCE;
        if (first.empty()) {
            const bool metric = IsMKS_Distance(nullptr);
            first = below ? (metric ? "km" : "mi") : (metric ? "m" : "ft");
        }
    } else if (second == "km/h" || second == "mph" || second == "m/s" || second == "ft/s") {
        fid = FID_PHI_VELOCITY;
        if (first.empty()) {
            const bool metric = IsMKS_Speed(nullptr);
            first = below ? (metric ? "km/h" : "mph") : (metric ? "m/s" : "ft/s");
        }
    }
    // Equal units return the value untouched, also skipping the rounding that GetConversione would
    // apply.
    if (first == second) return value;
    return GetConversione(_t_qel_funpos(fid), first, second, value, true);
}

// ---------------------------------------------------------------------------
// Legacy unit systems
// ---------------------------------------------------------------------------

void CUserUnitsOfMeasureMgr::SetUmisuraD(SISTEMA_UNITA system, bool* changed) {
    // The flag is only ever raised, so one variable, set to false by the caller, can collect the
    // outcome of several switches.
    if (changed != nullptr && system != m_sistemaD) *changed = true;
    // Emptied so that the next getter call reads the units again after the profile updates below.
    // The bracketed text is built from the plain one, so both must go together.
    m_strDistanzaQuadre.clear();
    m_strDistanza.clear();
    m_strVelocita.clear();

    struct Domain {
        GRANDEZZA_FISICA_FUNZQEL q;
        const char* metric;
        const char* imperial;
    };
    const Domain domains[] = {
        {FID_PHI_SPEED, "km/h", "mph"}, {FID_PHI_VELOCITY, "km/h", "mph"}, {FID_PHI_DISTANCE, "m", "ft"}};
    const bool imperial = system == SISTEMA_IMPERIALE;
    for (const Domain& d : domains) {
        std::string unit;
        Profile().ReadPhysicalQuantityUnit(d.q, unit);
        const bool isImperial = IsUnitaImperiale(IStrConv::convert_utf8_to_stringa(unit));
        // A stored unit is replaced only when it belongs to the other system: a switch to imperial
        // turns "km/h" into "mph" but leaves a chosen "ft/s" alone.
        if (imperial && !isImperial) Profile().WritePhysicalQuantityUnit(d.q, d.imperial);
        if (!imperial && isImperial) Profile().WritePhysicalQuantityUnit(d.q, d.metric);
    }

    if (imperial) {
        // Miles per hour divided by 2.2369363 give metres per second, and metres divided by 0.3048
        // give feet.
        m_spdDivToMs = 2.2369363f;
        m_metriDivToDist = 0.3048f;
        m_distDivToMetri = 1.609344f;
        m_escursioneDivToMm = 25.4f;
        m_mulMass2Kilo = 0.4535924f;
        m_mulSurf2m2 = 0.09290304f;
        m_strMassa = "lb";
        m_strSuperficie = "feet^2";
        m_strWheelCircQuadre = "[inches]";
        m_strWheelCirc = "in";
        m_formatoVelocita = "%.1f";
        m_formatoDistanza = "%.0f";
        m_formatoWheelCirc = "%.2f";
        m_codiceDbPerV = 203;
        m_convMetri2FeetSeImp = 3.28084f;
        m_convFeet2MetriSeImp = 0.3048f;
        m_convInchMillimSeImp = 25.4f;
        // One foot per second in miles per hour, 3600 / 5280, so 88 ft/s corresponds to 60 mph.
        m_convUniDistAlSecToUniVel = 0.6818182f;
    } else {
        m_spdDivToMs = 3.6f;
        m_metriDivToDist = 1.0f;
        m_distDivToMetri = 1.0f;
        m_escursioneDivToMm = 1.0f;
        m_mulMass2Kilo = 1.0f;
        m_mulSurf2m2 = 1.0f;
        m_strMassa = "kg";
        m_strSuperficie = "m^2";
        m_strWheelCircQuadre = "[mm]";
        m_strWheelCirc = "mm";
        m_formatoVelocita = "%.1f";
        m_formatoDistanza = "%.1f";
        m_formatoWheelCirc = "%.0f";
        m_codiceDbPerV = 201;
        m_convMetri2FeetSeImp = 1.0f;
        m_convFeet2MetriSeImp = 1.0f;
        m_convInchMillimSeImp = 1.0f;
        m_convUniDistAlSecToUniVel = 3.6f;
    }
    // The reciprocals are derived after both branches, so they always match the divisors just set:
    // 1 / 0.3048 gives about 3.28084. A new divisor value needs no second edit.
    m_convVelToMs = 1.0f / m_spdDivToMs;
    m_metriMulToDist = 1.0f / m_metriDivToDist;
    m_sistemaD = system;
}

void CUserUnitsOfMeasureMgr::SetUmisuraT(SISTEMA_UNITA system, bool* changed) {
    if (changed != nullptr && system != m_sistemaT) *changed = true;
    m_strTemperatura.clear();
    const bool imperial = system == SISTEMA_IMPERIALE;
    // Written without looking at the stored unit, unlike distance and pressure, since each system
    // here has a single temperature unit.
    Profile().WritePhysicalQuantityUnit(FID_PHI_TEMPERATURE, imperial ? "F" : "C");
    // Fahrenheit goes to Celsius by taking off 32 and dividing by 1.8, so 212 gives 100. The
    // metric pair, 1 and 0, leaves a value unchanged.
    m_tempDivToCent = imperial ? 1.8f : 1.0f;
    m_tempAddToCent = imperial ? 32.0f : 0.0f;
    m_formatoTemperatura = "%.0f";
    m_codiceDbPerT = imperial ? 102 : 100;
    m_sistemaT = system;
}

void CUserUnitsOfMeasureMgr::SetUmisuraP(SISTEMA_UNITA system, bool* changed) {
    if (changed != nullptr && system != m_sistemaP) *changed = true;
    m_strPressione.clear();
    const bool imperial = system == SISTEMA_IMPERIALE;
    std::string unit;
    Profile().ReadPhysicalQuantityUnit(FID_PHI_PRESSURE, unit);
    const bool isImperial = IsPressioneImperiale(IStrConv::convert_utf8_to_stringa(unit));
    if (imperial) {
        if (!isImperial) Profile().WritePhysicalQuantityUnit(FID_PHI_PRESSURE, "psi");
        // One bar is about 14.5 psi, so the same pressure is a larger number in psi and is printed
        // with one decimal fewer than in bar.
        m_presDivToBar = 14.5039f;
        m_formatoPressioniPiccole = "%.2f";
        m_formatoPressioniGrandi = "%.0f";
    } else {
        m_presDivToBar = 1.0f;
        if (isImperial) Profile().WritePhysicalQuantityUnit(FID_PHI_PRESSURE, "bar");
        m_formatoPressioniPiccole = "%.3f";
        m_formatoPressioniGrandi = "%.1f";
    }
    m_sistemaP = system;
}

const std::string& CUserUnitsOfMeasureMgr::GetStrVelocita() const {
    // An empty text means "not read yet". If the profile supplies nothing the text stays empty and
    // the next call asks again.
    if (m_strVelocita.empty()) {
        unsigned char decimals = 0;
        Profile().ReadFIDUnitAndDecimals(_t_qel_funpos(FID_PHI_SPEED), m_strVelocita, decimals);
    }
    return m_strVelocita;
}

const std::string& CUserUnitsOfMeasureMgr::GetStrTemperatura() const {
    if (m_strTemperatura.empty()) Profile().ReadPhysicalQuantityUnit(FID_PHI_TEMPERATURE, m_strTemperatura);
    return m_strTemperatura;
}

const std::string& CUserUnitsOfMeasureMgr::GetStrPressione() const {
    if (m_strPressione.empty()) Profile().ReadPhysicalQuantityUnit(FID_PHI_PRESSURE, m_strPressione);
    return m_strPressione;
}

const std::string& CUserUnitsOfMeasureMgr::GetStrDistanzaQuadre() const {
    if (m_strDistanzaQuadre.empty()) m_strDistanzaQuadre = "[" + GetStrDistanza() + "]";
    return m_strDistanzaQuadre;
}

const std::string& CUserUnitsOfMeasureMgr::GetStrDistanza() const {
    if (m_strDistanza.empty()) {
        std::string unit;
        Profile().ReadPhysicalQuantityUnit(FID_PHI_DISTANCE, unit);
        // Converted from UTF-8 before it is cached, so the bracketed form built from it has the
        // same encoding.
        m_strDistanza = IStrConv::convert_utf8_to_stringa(unit);
    }
    return m_strDistanza;
}

double CUserUnitsOfMeasureMgr::ConvertiDistanza(double metres) const {
    // The factor follows the legacy distance system: 100 metres give 100 in metric and about
    // 328.084 in imperial.
    return static_cast<double>(m_metriMulToDist) * metres;
}

void CUserUnitsOfMeasureMgr::FormattaStringaDistanza(std::string& text, double value) const {
    // The value is printed as it is, so it must be converted beforehand, for example by
    // ConvertiDistanza: 328.084 prints as "328" in imperial and 100 as "100.0" in metric.
    CFormatta::Formatta(text, m_formatoDistanza.c_str(), value);
}
