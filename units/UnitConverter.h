// Conversion factors between the named units of each physical quantity.
// Every quantity has a base unit and two maps keyed by unit name: how many
// base units one unit is, and the reciprocal. Temperature also carries offset
// maps. The maps are filled once when the library is loaded and only read
// afterwards.
#pragma once

#include <map>
#include <string>

class CUnitConverter {
  public:
    typedef std::map<std::string, double> Table;

    CUnitConverter() = delete;

    // Fills every quantity's maps (again, with the same values, when repeated).
    static void InitializeTables();

    static void InitializeLength();
    static void InitializeVelocity();
    static void InitializeTime();
    static void InitializeAngularVelocity();
    static void InitializeTemperature();
    static void InitializePressure();
    static void InitializeFrequency();
    static void InitializeAngle();
    static void InitializeVoltage();
    static void InitializePower();
    static void InitializeVolume();
    static void InitializeFlow();
    static void InitializeGrip();
    static void InitializeFuelConsumption();
    static void InitializeFuelEconomy();
    static void InitializeRPM();

    // Gain from `from` to `to`: toBase[from] x fromBase[to]; 1.0 when either
    // name is missing.
    static double GenericConversionGain(const Table& toBase, const Table& fromBase, const std::string& from,
                                        const std::string& to);

    // Offset from `from` to `to` (temperature); 0.0 when any entry is missing.
    static double GenericConversionOffset(const Table& toBaseGain, const Table& toBaseOffset,
                                          const Table& fromBaseGain, const Table& fromBaseOffset,
                                          const std::string& from, const std::string& to);

    static Table m_LengthTo_m_Table;
    static Table m_m_ToLengthTable;
    static Table m_VelocityTo_mpers_Table;
    static Table m_mpers_ToVelocityTable;
    static Table m_TimeTo_s_Table;
    static Table m_s_ToTimeTable;
    static Table m_AngVelocityTo_rads_Table;
    static Table m_rads_ToAngVelocityTable;
    static Table m_TemperatureTo_kelvin_GainTable;
    static Table m_kelvin_ToTemperatureGainTable;
    static Table m_TemperatureTo_kelvin_OffsetTable;
    static Table m_kelvin_ToTemperatureOffsetTable;
    static Table m_PressureTo_pa_Table;
    static Table m_pa_ToPressureTable;
    static Table m_FrequencyTo_hz_Table;
    static Table m_hz_ToFrequencyTable;
    static Table m_AngleTo_rad_Table;
    static Table m_rad_ToAngleTable;
    static Table m_VoltageTo_v_Table;
    static Table m_v_ToVoltageTable;
    static Table m_PowerTo_w_Table;
    static Table m_w_ToPowerTable;
    static Table m_VolumeTo_l_Table;
    static Table m_l_ToVolumeTable;
    static Table m_FlowTo_ls_Table;
    static Table m_ls_ToFlowTable;
    static Table m_GripTo_ft_s2_Table;
    static Table m_ft_s2_ToGripTable;
    static Table m_FuelConsumptionTo_l_hkm_Table;
    static Table m_l_hkm_ToFuelConsumptionTable;
    static Table m_FuelEconomyTo_km_l_Table;
    static Table m_km_l_ToFuelEconomyTable;
    static Table m_RPMTo_rpm_Table;
    static Table m_rpm_ToRPMTable;
};
