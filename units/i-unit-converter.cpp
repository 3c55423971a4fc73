#include "i-unit-converter.h"

#include "UnitConverter.h"

namespace {

typedef CUnitConverter C;

void ListUnits(const CUnitConverter::Table& toBase, std::vector<std::string>& units) {
    units.clear();
    for (const auto& entry : toBase) units.push_back(entry.first);
}

typedef void (*UnitLister)(std::vector<std::string>& units);

}  // namespace

void IUnitConverter::InitializeTables() {
    CUnitConverter::InitializeTables();
}

// Length
void IUnitConverter::GetAvailableLengthUnits(std::vector<std::string>& units) {
    ListUnits(C::m_LengthTo_m_Table, units);
}
double IUnitConverter::LengthConversionGain(const std::string& from, const std::string& to) {
    return C::GenericConversionGain(C::m_LengthTo_m_Table, C::m_m_ToLengthTable, from, to);
}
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
double IUnitConverter::AngularVelocityConversionGain(const std::string& from, const std::string& to) {
    return C::GenericConversionGain(C::m_AngVelocityTo_rads_Table, C::m_rads_ToAngVelocityTable, from, to);
}
double IUnitConverter::AngularVelocityConvert(double value, const std::string& from, const std::string& to) {
    return value * AngularVelocityConversionGain(from, to);
}

// Temperature
void IUnitConverter::GetAvailableTemperatureUnits(std::vector<std::string>& units) {
    ListUnits(C::m_TemperatureTo_kelvin_GainTable, units);
}
double IUnitConverter::TemperatureConversionGain(const std::string& from, const std::string& to) {
    return C::GenericConversionGain(C::m_TemperatureTo_kelvin_GainTable, C::m_kelvin_ToTemperatureGainTable,
                                    from, to);
}
double IUnitConverter::TemperatureConversionOffset(const std::string& from, const std::string& to) {
    return C::GenericConversionOffset(
        C::m_TemperatureTo_kelvin_GainTable, C::m_TemperatureTo_kelvin_OffsetTable,
        C::m_kelvin_ToTemperatureGainTable, C::m_kelvin_ToTemperatureOffsetTable, from, to);
}
double IUnitConverter::TemperatureConvert(double value, const std::string& from, const std::string& to) {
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
double IUnitConverter::RPMConversionGain(const std::string& from, const std::string& to) {
    return C::GenericConversionGain(C::m_RPMTo_rpm_Table, C::m_rpm_ToRPMTable, from, to);
}
double IUnitConverter::RPMConvert(double value, const std::string& from, const std::string& to) {
    return value * RPMConversionGain(from, to);
}

// Tables by quantity code.

const IUnitConverter::Converter IUnitConverter::m_UnitConverters[40] = {
    nullptr,                  // 0 undefined
    nullptr,                  // 1 percent
    nullptr,                  // 2 percent per second
    nullptr,                  // 3 acceleration
    &AngleConvert,            // 4 angle
    &AngularVelocityConvert,  // 5 angular velocity
    nullptr,                  // 6 code
    nullptr,                  // 7 coordinate
    &LengthConvert,           // 8 distance
    &FrequencyConvert,        // 9 frequency
    nullptr,                  // 10 mass flow
    nullptr,                  // 11 number
    nullptr,                  // 12 position
    &PowerConvert,            // 13 power
    &PressureConvert,         // 14 pressure
    &RPMConvert,              // 15 rpm
    &VelocityConvert,         // 16 speed
    &TemperatureConvert,      // 17 temperature
    &TimeConvert,             // 18 time
    nullptr,                  // 19 torque
    &VelocityConvert,         // 20 velocity
    &VoltageConvert,          // 21 voltage
    &VolumeConvert,           // 22 volume
    nullptr,                  // 23 volume on lap
    &FlowConvert,             // 24 volume flow
    nullptr,                  // 25 date
    nullptr,                  // 26 packet
    nullptr,                  // 27 current
    nullptr,                  // 28 custom
    nullptr,                  // 29 rpm per second
    nullptr,                  // 30 lambda
    nullptr,                  // 31 gear
    nullptr,                  // 32 high voltage
    nullptr,                  // 33 brightness
    &FuelConsumptionConvert,  // 34 consumption
    &FuelEconomyConvert,      // 35 economy
    &GripConvert,             // 36 grip
    nullptr,                  // 37 magnetic field
    nullptr,                  // 38 high rpm
    nullptr,                  // 39 hour
};

const IUnitConverter::GainFetcher IUnitConverter::m_UnitConverionGainFetchers[40] = {
    nullptr,                         // 0
    nullptr,                         // 1
    nullptr,                         // 2
    nullptr,                         // 3
    &AngleConversionGain,            // 4
    &AngularVelocityConversionGain,  // 5
    nullptr,                         // 6
    nullptr,                         // 7
    &LengthConversionGain,           // 8
    &FrequencyConversionGain,        // 9
    nullptr,                         // 10
    nullptr,                         // 11
    nullptr,                         // 12
    &PowerConversionGain,            // 13
    &PressureConversionGain,         // 14
    &RPMConversionGain,              // 15
    &VelocityConversionGain,         // 16
    &TemperatureConversionGain,      // 17
    &TimeConversionGain,             // 18
    nullptr,                         // 19
    &VelocityConversionGain,         // 20
    &VoltageConversionGain,          // 21
    &VolumeConversionGain,           // 22
    nullptr,                         // 23
    &FlowConversionGain,             // 24
    nullptr,                         // 25
    nullptr,                         // 26
    nullptr,                         // 27
    nullptr,                         // 28
    nullptr,                         // 29
    nullptr,                         // 30
    nullptr,                         // 31
    nullptr,                         // 32
    nullptr,                         // 33
    &FuelConsumptionConversionGain,  // 34
    &FuelEconomyConversionGain,      // 35
    &GripConversionGain,             // 36
    nullptr,                         // 37
    nullptr,                         // 38
    nullptr,                         // 39
};

const IUnitConverter::OffsetFetcher IUnitConverter::m_UnitConverterOffsetFetcherss[40] = {
    nullptr,                       // 0
    nullptr,                       // 1
    nullptr,                       // 2
    nullptr,                       // 3
    nullptr,                       // 4
    nullptr,                       // 5
    nullptr,                       // 6
    nullptr,                       // 7
    nullptr,                       // 8
    nullptr,                       // 9
    nullptr,                       // 10
    nullptr,                       // 11
    nullptr,                       // 12
    nullptr,                       // 13
    nullptr,                       // 14
    nullptr,                       // 15
    nullptr,                       // 16
    &TemperatureConversionOffset,  // 17
    nullptr,                       // 18
    nullptr,                       // 19
    nullptr,                       // 20
    nullptr,                       // 21
    nullptr,                       // 22
    nullptr,                       // 23
    nullptr,                       // 24
    nullptr,                       // 25
    nullptr,                       // 26
    nullptr,                       // 27
    nullptr,                       // 28
    nullptr,                       // 29
    nullptr,                       // 30
    nullptr,                       // 31
    nullptr,                       // 32
    nullptr,                       // 33
    nullptr,                       // 34
    nullptr,                       // 35
    nullptr,                       // 36
    nullptr,                       // 37
    nullptr,                       // 38
    nullptr,                       // 39
};

namespace {

// Unit lists by quantity code, the same codes as the tables above.
const UnitLister kUnitListers[40] = {
    nullptr,                                            // 0
    nullptr,                                            // 1
    nullptr,                                            // 2
    nullptr,                                            // 3
    &IUnitConverter::GetAvailableAngleUnits,            // 4
    &IUnitConverter::GetAvailableAngularVelocityUnits,  // 5
    nullptr,                                            // 6
    nullptr,                                            // 7
    &IUnitConverter::GetAvailableLengthUnits,           // 8
    &IUnitConverter::GetAvailableFrequencyUnits,        // 9
    nullptr,                                            // 10
    nullptr,                                            // 11
    nullptr,                                            // 12
    &IUnitConverter::GetAvailablePowerUnits,            // 13
    &IUnitConverter::GetAvailablePressureUnits,         // 14
    &IUnitConverter::GetAvailableRPMUnits,              // 15
    &IUnitConverter::GetAvailableVelocityUnits,         // 16
    &IUnitConverter::GetAvailableTemperatureUnits,      // 17
    &IUnitConverter::GetAvailableTimeUnits,             // 18
    nullptr,                                            // 19
    &IUnitConverter::GetAvailableVelocityUnits,         // 20
    &IUnitConverter::GetAvailableVoltageUnits,          // 21
    &IUnitConverter::GetAvailableVolumeUnits,           // 22
    nullptr,                                            // 23
    &IUnitConverter::GetAvailableFlowUnits,             // 24
    nullptr,                                            // 25
    nullptr,                                            // 26
    nullptr,                                            // 27
    nullptr,                                            // 28
    nullptr,                                            // 29
    nullptr,                                            // 30
    nullptr,                                            // 31
    nullptr,                                            // 32
    nullptr,                                            // 33
    &IUnitConverter::GetAvailableFuelConsumptionUnits,  // 34
    &IUnitConverter::GetAvailableFuelEconomyUnits,      // 35
    &IUnitConverter::GetAvailableGripUnits,             // 36
    nullptr,                                            // 37
    nullptr,                                            // 38
    nullptr,                                            // 39
};

bool InRange(GRANDEZZA_FISICA_FUNZQEL q) {
    return static_cast<s32>(q) >= 0 && static_cast<s32>(q) < 40;
}

GRANDEZZA_FISICA_FUNZQEL QuantityOf(u32 fid) {
    return static_cast<GRANDEZZA_FISICA_FUNZQEL>(fid & 0x7Fu);
}

}  // namespace

void IUnitConverter::GetAvailableUnits(GRANDEZZA_FISICA_FUNZQEL q, std::vector<std::string>& units) {
    if (InRange(q) && kUnitListers[q] != nullptr) kUnitListers[q](units);
}

double IUnitConverter::GenericConversionGain(GRANDEZZA_FISICA_FUNZQEL q, const std::string& from,
                                             const std::string& to) {
    if (!InRange(q) || m_UnitConverionGainFetchers[q] == nullptr) return 1.0;
    return m_UnitConverionGainFetchers[q](from, to);
}

double IUnitConverter::GenericConversionOffset(GRANDEZZA_FISICA_FUNZQEL q, const std::string& from,
                                               const std::string& to) {
    if (!InRange(q) || m_UnitConverterOffsetFetcherss[q] == nullptr) return 0.0;
    return m_UnitConverterOffsetFetcherss[q](from, to);
}

double IUnitConverter::GenericConvert(double value, GRANDEZZA_FISICA_FUNZQEL q, const std::string& from,
                                      const std::string& to) {
    if (!InRange(q) || m_UnitConverters[q] == nullptr) return value;
    return m_UnitConverters[q](value, from, to);
}

double IUnitConverter::GenericConvert(double value, unsigned int fid, const std::string& from,
                                      const std::string& to) {
    return GenericConvert(value, QuantityOf(fid), from, to);
}

double IUnitConverter::GenericConvert(double value, const _t_qel_funpos& fid, const std::string& from,
                                      const std::string& to) {
    return GenericConvert(value, QuantityOf(static_cast<u32>(fid)), from, to);
}
