/*
 * Converts values between named units, for one kind of quantity at a time or by quantity code. The
 * functions for one kind pass a pair of tables, one towards a base unit and one away from it, to
 * CUnitConverter, which works out the gain; the value is then multiplied by that gain, and
 * temperature adds an offset too. The calls by code find their row in kQuantities and go through
 * its function pointers to those same functions, so both routes give equal results. A full
 * function identifier is first cut down to its quantity code. Nothing is stored here: the shared
 * state is CUnitConverter's static tables.
 */
#include "i-unit-converter.h"

#include "UnitConverter.h"

namespace {

// File-local alias; what is reached through it are static tables, so each call below works on
// their contents at that moment.
typedef CUnitConverter C;

// Collects the keys of a table that leads to the base unit. The names come in the table's own
// iteration order, and a unit entered only in the opposite table would not be listed.
void ListUnits(const CUnitConverter::Table& toBase, std::vector<std::string>& units) {
    // Emptying first means the caller's vector is replaced, not extended, so one vector can serve
    // several calls.
    units.clear();
    for (const auto& entry : toBase) units.push_back(entry.first);
}

// Matches the signature shared by the GetAvailable...Units functions for a single kind. They are
// static members, so a plain function pointer holds them and no object is needed to call one.
typedef void (*UnitLister)(std::vector<std::string>& units);

}  // namespace

// Only forwards, because the tables belong to CUnitConverter and this class keeps no copy of them.
void IUnitConverter::InitializeTables() {
    CUnitConverter::InitializeTables();
}

// Length
void IUnitConverter::GetAvailableLengthUnits(std::vector<std::string>& units) {
    ListUnits(C::m_LengthTo_m_Table, units);
}
// The two tables describe opposite directions, source unit to metre and metre to target unit, so
// their order in the call matters. Swapping them would look up each name in the wrong direction.
double IUnitConverter::LengthConversionGain(const std::string& from, const std::string& to) {
    return C::GenericConversionGain(C::m_LengthTo_m_Table, C::m_m_ToLengthTable, from, to);
}
// The gain is a multiplier from source to target: with a gain of 1000, a length of 2.5 becomes
// 2500. The gain is fetched anew on each call, so a loop over many samples can fetch it once and
// multiply by itself.
double IUnitConverter::LengthConvert(double value, const std::string& from, const std::string& to) {
    return value * LengthConversionGain(from, to);
}

// Velocity
void IUnitConverter::GetAvailableVelocityUnits(std::vector<std::string>& units) {
    ListUnits(C::m_VelocityTo_mpers_Table, units);
}
double IUnitConverter::VelocityConversionGain(const std::string& from, const std::string& to) {
    return C::GenericConversionGain(C::m_VelocityTo_mpers_Table, C::m_mpers_ToVelocityTable, from, to);
}
double IUnitConverter::VelocityConvert(double value, const std::string& from, const std::string& to) {
    return value * VelocityConversionGain(from, to);
}

// Time
void IUnitConverter::GetAvailableTimeUnits(std::vector<std::string>& units) {
    ListUnits(C::m_TimeTo_s_Table, units);
}
double IUnitConverter::TimeConversionGain(const std::string& from, const std::string& to) {
    return C::GenericConversionGain(C::m_TimeTo_s_Table, C::m_s_ToTimeTable, from, to);
}
double IUnitConverter::TimeConvert(double value, const std::string& from, const std::string& to) {
    return value * TimeConversionGain(from, to);
}

// Angular velocity
void IUnitConverter::GetAvailableAngularVelocityUnits(std::vector<std::string>& units) {
    ListUnits(C::m_AngVelocityTo_rads_Table, units);
}
// Separate from the RPM functions further down: a unit name given here is looked up in the angular
// velocity tables only, even though both kinds describe rotation.
double IUnitConverter::AngularVelocityConversionGain(const std::string& from, const std::string& to) {
    return C::GenericConversionGain(C::m_AngVelocityTo_rads_Table, C::m_rads_ToAngVelocityTable, from, to);
}
double IUnitConverter::AngularVelocityConvert(double value, const std::string& from, const std::string& to) {
    return value * AngularVelocityConversionGain(from, to);
}

// Temperature
void IUnitConverter::GetAvailableTemperatureUnits(std::vector<std::string>& units) {
    // Temperature has a gain table and an offset table per direction; the list is taken from the
    // gain table alone, so a unit must have its gain entry to be offered.
    ListUnits(C::m_TemperatureTo_kelvin_GainTable, units);
}
// Covers the scale only. That is enough for a temperature difference, where the offsets cancel:
// with a gain of 1.8, a rise of 10 becomes a rise of 18. An absolute reading needs the offset as
// well.
double IUnitConverter::TemperatureConversionGain(const std::string& from, const std::string& to) {
    return C::GenericConversionGain(C::m_TemperatureTo_kelvin_GainTable, C::m_kelvin_ToTemperatureGainTable,
                                    from, to);
}
// Takes the gain tables too, because going through kelvin scales the first offset: v*g1+o1
// followed by k*g2+o2 leaves o1*g2+o2. For Celsius to Fahrenheit that is 273.15*1.8-459.67 = 32.
double IUnitConverter::TemperatureConversionOffset(const std::string& from, const std::string& to) {
    return C::GenericConversionOffset(
        C::m_TemperatureTo_kelvin_GainTable, C::m_TemperatureTo_kelvin_OffsetTable,
        C::m_kelvin_ToTemperatureGainTable, C::m_kelvin_ToTemperatureOffsetTable, from, to);
}
// The one conversion here that is not a pure multiplication. Both parts must be fetched with the
// same pair of names in the same order, or the scale and the shift would belong to different
// conversions.
double IUnitConverter::TemperatureConvert(double value, const std::string& from, const std::string& to) {
    // The offset is added after scaling, so it counts in target units: with gain 1.8 and offset
    // 32, 100 becomes 212. Adding it before scaling would give 237.6.
    return value * TemperatureConversionGain(from, to) + TemperatureConversionOffset(from, to);
}

// Pressure
void IUnitConverter::GetAvailablePressureUnits(std::vector<std::string>& units) {
    ListUnits(C::m_PressureTo_pa_Table, units);
}
double IUnitConverter::PressureConversionGain(const std::string& from, const std::string& to) {
    return C::GenericConversionGain(C::m_PressureTo_pa_Table, C::m_pa_ToPressureTable, from, to);
}
double IUnitConverter::PressureConvert(double value, const std::string& from, const std::string& to) {
    return value * PressureConversionGain(from, to);
}

// Frequency
void IUnitConverter::GetAvailableFrequencyUnits(std::vector<std::string>& units) {
    ListUnits(C::m_FrequencyTo_hz_Table, units);
}
double IUnitConverter::FrequencyConversionGain(const std::string& from, const std::string& to) {
    return C::GenericConversionGain(C::m_FrequencyTo_hz_Table, C::m_hz_ToFrequencyTable, from, to);
}
double IUnitConverter::FrequencyConvert(double value, const std::string& from, const std::string& to) {
    return value * FrequencyConversionGain(from, to);
}

// Angle
void IUnitConverter::GetAvailableAngleUnits(std::vector<std::string>& units) {
    ListUnits(C::m_AngleTo_rad_Table, units);
}
double IUnitConverter::AngleConversionGain(const std::string& from, const std::string& to) {
    return C::GenericConversionGain(C::m_AngleTo_rad_Table, C::m_rad_ToAngleTable, from, to);
}
double IUnitConverter::AngleConvert(double value, const std::string& from, const std::string& to) {
    return value * AngleConversionGain(from, to);
}

// Voltage
void IUnitConverter::GetAvailableVoltageUnits(std::vector<std::string>& units) {
    ListUnits(C::m_VoltageTo_v_Table, units);
}
double IUnitConverter::VoltageConversionGain(const std::string& from, const std::string& to) {
    return C::GenericConversionGain(C::m_VoltageTo_v_Table, C::m_v_ToVoltageTable, from, to);
}
double IUnitConverter::VoltageConvert(double value, const std::string& from, const std::string& to) {
    return value * VoltageConversionGain(from, to);
}

// Power
void IUnitConverter::GetAvailablePowerUnits(std::vector<std::string>& units) {
    ListUnits(C::m_PowerTo_w_Table, units);
}
double IUnitConverter::PowerConversionGain(const std::string& from, const std::string& to) {
    return C::GenericConversionGain(C::m_PowerTo_w_Table, C::m_w_ToPowerTable, from, to);
}
double IUnitConverter::PowerConvert(double value, const std::string& from, const std::string& to) {
    return value * PowerConversionGain(from, to);
}

// Volume
void IUnitConverter::GetAvailableVolumeUnits(std::vector<std::string>& units) {
    ListUnits(C::m_VolumeTo_l_Table, units);
}
double IUnitConverter::VolumeConversionGain(const std::string& from, const std::string& to) {
    return C::GenericConversionGain(C::m_VolumeTo_l_Table, C::m_l_ToVolumeTable, from, to);
}
double IUnitConverter::VolumeConvert(double value, const std::string& from, const std::string& to) {
    return value * VolumeConversionGain(from, to);
}

// Flow
void IUnitConverter::GetAvailableFlowUnits(std::vector<std::string>& units) {
    ListUnits(C::m_FlowTo_ls_Table, units);
}
double IUnitConverter::FlowConversionGain(const std::string& from, const std::string& to) {
    return C::GenericConversionGain(C::m_FlowTo_ls_Table, C::m_ls_ToFlowTable, from, to);
}
double IUnitConverter::FlowConvert(double value, const std::string& from, const std::string& to) {
    return value * FlowConversionGain(from, to);
}

// Grip
void IUnitConverter::GetAvailableGripUnits(std::vector<std::string>& units) {
    ListUnits(C::m_GripTo_ft_s2_Table, units);
}
double IUnitConverter::GripConversionGain(const std::string& from, const std::string& to) {
    return C::GenericConversionGain(C::m_GripTo_ft_s2_Table, C::m_ft_s2_ToGripTable, from, to);
}
double IUnitConverter::GripConvert(double value, const std::string& from, const std::string& to) {
    return value * GripConversionGain(from, to);
}

// Fuel consumption
void IUnitConverter::GetAvailableFuelConsumptionUnits(std::vector<std::string>& units) {
    ListUnits(C::m_FuelConsumptionTo_l_hkm_Table, units);
}
// Consumption and economy are reciprocal measures, so no constant gain leads from one to the
// other. Each has its own tables, and the names passed here must both be consumption units.
double IUnitConverter::FuelConsumptionConversionGain(const std::string& from, const std::string& to) {
    return C::GenericConversionGain(C::m_FuelConsumptionTo_l_hkm_Table, C::m_l_hkm_ToFuelConsumptionTable,
                                    from, to);
}
double IUnitConverter::FuelConsumptionConvert(double value, const std::string& from, const std::string& to) {
    return value * FuelConsumptionConversionGain(from, to);
}

// Fuel economy
void IUnitConverter::GetAvailableFuelEconomyUnits(std::vector<std::string>& units) {
    ListUnits(C::m_FuelEconomyTo_km_l_Table, units);
}
// Works within distance-per-volume units only; turning such a value into a consumption takes a
// division, which a gain cannot express.
double IUnitConverter::FuelEconomyConversionGain(const std::string& from, const std::string& to) {
    return C::GenericConversionGain(C::m_FuelEconomyTo_km_l_Table, C::m_km_l_ToFuelEconomyTable, from, to);
}
double IUnitConverter::FuelEconomyConvert(double value, const std::string& from, const std::string& to) {
    return value * FuelEconomyConversionGain(from, to);
}

// RPM
void IUnitConverter::GetAvailableRPMUnits(std::vector<std::string>& units) {
    ListUnits(C::m_RPMTo_rpm_Table, units);
}
// Uses its own table pair, so names known to the angular velocity functions count here only if
// these tables hold them too.
double IUnitConverter::RPMConversionGain(const std::string& from, const std::string& to) {
    return C::GenericConversionGain(C::m_RPMTo_rpm_Table, C::m_rpm_ToRPMTable, from, to);
}
double IUnitConverter::RPMConvert(double value, const std::string& from, const std::string& to) {
    return value * RPMConversionGain(from, to);
}

// ---------------------------------------------------------------------------
// By quantity code

namespace {

// What each quantity code with unit tables offers; 16 (speed) and 20
// (velocity) share the velocity tables.
struct SQuantity {
    // Search key of the row; Quantity() returns the first match, so a second row with the same
    // code would never be reached.
    GRANDEZZA_FISICA_FUNZQEL code;
    UnitLister units;
    IUnitConverter::GainFetcher gain;
    // Null for kinds that convert by gain alone. GenericConversionOffset tests it before calling;
    // the other three pointers are called without a test, so each row must fill them.
    IUnitConverter::OffsetFetcher offset;
    // Does the whole conversion, offset included, so callers going through this pointer need not
    // treat temperature as a special case.
    IUnitConverter::Converter convert;
};

// Short name for the class whose static members fill the rows below.
typedef IUnitConverter U;

// Fields are filled by position, in the order of SQuantity. The gain and offset pointers have the
// same signature, so exchanging them would still compile and give wrong results. Supporting
// another code takes one more row here; the functions by code need no change.
const SQuantity kQuantities[] = {
    {FID_PHI_ANGLE, &U::GetAvailableAngleUnits, &U::AngleConversionGain, nullptr, &U::AngleConvert},
    {FID_PHI_ANGLE_SEC_RATIO, &U::GetAvailableAngularVelocityUnits, &U::AngularVelocityConversionGain,
     nullptr, &U::AngularVelocityConvert},
    {FID_PHI_DISTANCE, &U::GetAvailableLengthUnits, &U::LengthConversionGain, nullptr, &U::LengthConvert},
    {FID_PHI_FREQUENCY, &U::GetAvailableFrequencyUnits, &U::FrequencyConversionGain, nullptr,
     &U::FrequencyConvert},
    {FID_PHI_POWER, &U::GetAvailablePowerUnits, &U::PowerConversionGain, nullptr, &U::PowerConvert},
    {FID_PHI_PRESSURE, &U::GetAvailablePressureUnits, &U::PressureConversionGain, nullptr,
     &U::PressureConvert},
    {FID_PHI_RPM, &U::GetAvailableRPMUnits, &U::RPMConversionGain, nullptr, &U::RPMConvert},
    {FID_PHI_SPEED, &U::GetAvailableVelocityUnits, &U::VelocityConversionGain, nullptr, &U::VelocityConvert},
    {FID_PHI_TEMPERATURE, &U::GetAvailableTemperatureUnits, &U::TemperatureConversionGain,
     &U::TemperatureConversionOffset, &U::TemperatureConvert},
    {FID_PHI_TIME, &U::GetAvailableTimeUnits, &U::TimeConversionGain, nullptr, &U::TimeConvert},
    {FID_PHI_VELOCITY, &U::GetAvailableVelocityUnits, &U::VelocityConversionGain, nullptr,
     &U::VelocityConvert},
    {FID_PHI_VOLTAGE, &U::GetAvailableVoltageUnits, &U::VoltageConversionGain, nullptr, &U::VoltageConvert},
    {FID_PHI_VOLUME, &U::GetAvailableVolumeUnits, &U::VolumeConversionGain, nullptr, &U::VolumeConvert},
    {FID_PHI_VOLUME_SEC_RATIO, &U::GetAvailableFlowUnits, &U::FlowConversionGain, nullptr, &U::FlowConvert},
    {FID_PHI_CONSUMO, &U::GetAvailableFuelConsumptionUnits, &U::FuelConsumptionConversionGain, nullptr,
     &U::FuelConsumptionConvert},
    {FID_PHI_RESA_KM, &U::GetAvailableFuelEconomyUnits, &U::FuelEconomyConversionGain, nullptr,
     &U::FuelEconomyConvert},
    {FID_PHI_GRIP, &U::GetAvailableGripUnits, &U::GripConversionGain, nullptr, &U::GripConvert},
};

// The entry of a code; nullptr for codes without unit tables.
const SQuantity* Quantity(GRANDEZZA_FISICA_FUNZQEL q) {
    // A linear scan, so the order of the rows does not affect the result as long as the codes
    // differ.
    for (const SQuantity& k : kQuantities)
        if (k.code == q) return &k;
    // Every caller must test for this null; each one turns it into a neutral result instead of an
    // error.
    return nullptr;
}

// Keeps bits 0 to 6 and drops the rest: 0x194 gives 0x14, which is 20, the velocity code. The
// result may be a code without a row, which Quantity() answers with null.
GRANDEZZA_FISICA_FUNZQEL QuantityOf(u32 fid) {
    return static_cast<GRANDEZZA_FISICA_FUNZQEL>(fid & 0x7Fu);
}

}  // namespace

// Clearing is left to the lister, so an unknown code keeps whatever the vector held before. A
// caller that reuses a vector should empty it first, or it may show the units of the previous
// quantity.
void IUnitConverter::GetAvailableUnits(GRANDEZZA_FISICA_FUNZQEL q, std::vector<std::string>& units) {
    const SQuantity* k = Quantity(q);
    if (k != nullptr) k->units(units);
}

double IUnitConverter::GenericConversionGain(GRANDEZZA_FISICA_FUNZQEL q, const std::string& from,
                                             const std::string& to) {
    const SQuantity* k = Quantity(q);
    // 1.0 is the neutral factor, so multiplying by the result leaves the value as it was.
    return k != nullptr ? k->gain(from, to) : 1.0;
}

double IUnitConverter::GenericConversionOffset(GRANDEZZA_FISICA_FUNZQEL q, const std::string& from,
                                               const std::string& to) {
    const SQuantity* k = Quantity(q);
    // Two cases end in 0.0: a code without a row and a row without an offset function. The null
    // test on the row has to come first, since the second test reads through it.
    return k != nullptr && k->offset != nullptr ? k->offset(from, to) : 0.0;
}

double IUnitConverter::GenericConvert(double value, GRANDEZZA_FISICA_FUNZQEL q, const std::string& from,
                                      const std::string& to) {
    const SQuantity* k = Quantity(q);
    // Calls the row's own converter instead of combining gain and offset here, which keeps the
    // temperature formula in one place.
    return k != nullptr ? k->convert(value, from, to) : value;
}

double IUnitConverter::GenericConvert(double value, unsigned int fid, const std::string& from,
                                      const std::string& to) {
    // The cast type of QuantityOf selects the overload taking a code, so this does not call
    // itself.
    return GenericConvert(value, QuantityOf(fid), from, to);
}

// Relies on the identifier's conversion to u32 placing the quantity in the low seven bits, the
// same layout the integer overload expects.
double IUnitConverter::GenericConvert(double value, const _t_qel_funpos& fid, const std::string& from,
                                      const std::string& to) {
    return GenericConvert(value, QuantityOf(static_cast<u32>(fid)), from, to);
}
