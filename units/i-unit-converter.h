// Entry point to the unit conversion tables: per quantity the unit list, the
// gain between two unit names and the conversion of one value, and the same by
// physical quantity code. Names the tables do not hold give gain 1 and offset 0,
// so the value comes back unchanged.
#pragma once

#include <string>
#include <vector>

#include "qel_funzioni_struct.h"

// Only static functions, so it is used through its name. Results come back as plain doubles with
// no error flag; a caller that must know whether a unit is supported can look for its name in the
// matching unit list first. Both names of a call have to belong to the same kind of quantity.
class IUnitConverter {
  public:
    // Shape shared by the ...Convert functions of a single kind, so that one can be picked at run
    // time and called through a pointer. The source unit comes before the target unit.
    typedef double (*Converter)(double value, const std::string& from, const std::string& to);
    // Returns the factor from source to target; exchanging the names asks for the opposite
    // direction, for instance 0.001 instead of 1000.
    typedef double (*GainFetcher)(const std::string& from, const std::string& to);
    // Same signature as GainFetcher, so the compiler cannot tell the two apart; the offset is
    // added after multiplying by the gain.
    typedef double (*OffsetFetcher)(const std::string& from, const std::string& to);

    // Prevents creating an object, which would have no state to hold.
    IUnitConverter() = delete;

    // Fills the tables (they are already filled when the library is loaded).
    static void InitializeTables();

    // Replaces the contents of the vector with the unit names; the same holds for the other unit
    // lists of a single kind below.
    static void GetAvailableLengthUnits(std::vector<std::string>& units);
    // Equals the value times LengthConversionGain for the same names, so zero stays zero and the
    // sign is kept for a positive gain.
    static double LengthConvert(double value, const std::string& from, const std::string& to);
    // Does not depend on the value, so it can be fetched once and applied to a whole series.
    static double LengthConversionGain(const std::string& from, const std::string& to);

    // Serves both the speed and the velocity quantity codes.
    static void GetAvailableVelocityUnits(std::vector<std::string>& units);
    static double VelocityConvert(double value, const std::string& from, const std::string& to);
    static double VelocityConversionGain(const std::string& from, const std::string& to);

    static void GetAvailableTimeUnits(std::vector<std::string>& units);
    static double TimeConvert(double value, const std::string& from, const std::string& to);
    static double TimeConversionGain(const std::string& from, const std::string& to);

    // Rotation has a second group, the RPM functions, with separate tables; a name from one list
    // is not necessarily known to the other.
    static void GetAvailableAngularVelocityUnits(std::vector<std::string>& units);
    static double AngularVelocityConvert(double value, const std::string& from, const std::string& to);
    static double AngularVelocityConversionGain(const std::string& from, const std::string& to);

    static void GetAvailableTemperatureUnits(std::vector<std::string>& units);
    // Meant for absolute readings, since it applies both gain and offset. For a difference between
    // two readings multiply by the gain alone.
    static double TemperatureConvert(double value, const std::string& from, const std::string& to);
    // Not sufficient by itself for an absolute temperature; use it together with
    // TemperatureConversionOffset for the same two names.
    static double TemperatureConversionGain(const std::string& from, const std::string& to);
    // Amount to add once the value has been scaled, expressed in the target unit. Temperature is
    // the only kind with such a function.
    static double TemperatureConversionOffset(const std::string& from, const std::string& to);

    static void GetAvailablePressureUnits(std::vector<std::string>& units);
    static double PressureConvert(double value, const std::string& from, const std::string& to);
    static double PressureConversionGain(const std::string& from, const std::string& to);

    static void GetAvailableFrequencyUnits(std::vector<std::string>& units);
    static double FrequencyConvert(double value, const std::string& from, const std::string& to);
    static double FrequencyConversionGain(const std::string& from, const std::string& to);

    static void GetAvailableAngleUnits(std::vector<std::string>& units);
    static double AngleConvert(double value, const std::string& from, const std::string& to);
    static double AngleConversionGain(const std::string& from, const std::string& to);

    static void GetAvailableVoltageUnits(std::vector<std::string>& units);
    static double VoltageConvert(double value, const std::string& from, const std::string& to);
    static double VoltageConversionGain(const std::string& from, const std::string& to);

    static void GetAvailablePowerUnits(std::vector<std::string>& units);
    static double PowerConvert(double value, const std::string& from, const std::string& to);
    static double PowerConversionGain(const std::string& from, const std::string& to);

    static void GetAvailableVolumeUnits(std::vector<std::string>& units);
    static double VolumeConvert(double value, const std::string& from, const std::string& to);
    static double VolumeConversionGain(const std::string& from, const std::string& to);

    static void GetAvailableFlowUnits(std::vector<std::string>& units);
    static double FlowConvert(double value, const std::string& from, const std::string& to);
    static double FlowConversionGain(const std::string& from, const std::string& to);

    static void GetAvailableGripUnits(std::vector<std::string>& units);
    static double GripConvert(double value, const std::string& from, const std::string& to);
    static double GripConversionGain(const std::string& from, const std::string& to);

    // Fuel used per distance. The economy group below measures the inverse, and no gain converts
    // between the two.
    static void GetAvailableFuelConsumptionUnits(std::vector<std::string>& units);
    static double FuelConsumptionConvert(double value, const std::string& from, const std::string& to);
    static double FuelConsumptionConversionGain(const std::string& from, const std::string& to);

    // Distance per amount of fuel, where a larger number means less fuel used, the opposite of
    // consumption.
    static void GetAvailableFuelEconomyUnits(std::vector<std::string>& units);
    static double FuelEconomyConvert(double value, const std::string& from, const std::string& to);
    static double FuelEconomyConversionGain(const std::string& from, const std::string& to);

    static void GetAvailableRPMUnits(std::vector<std::string>& units);
    static double RPMConvert(double value, const std::string& from, const std::string& to);
    static double RPMConversionGain(const std::string& from, const std::string& to);

    // By quantity code (bits 0-6 of a function identifier). Codes without an
    // entry leave `units` untouched, give gain 1.0, offset 0.0 and the value
    // unchanged.
    static void GetAvailableUnits(GRANDEZZA_FISICA_FUNZQEL q, std::vector<std::string>& units);
    // Enough on its own for every code except temperature, which also needs
    // GenericConversionOffset.
    static double GenericConversionGain(GRANDEZZA_FISICA_FUNZQEL q, const std::string& from,
                                        const std::string& to);
    // Other than 0.0 only for the temperature code. Adding it in all cases, after the gain, lets a
    // caller handle any code with the same formula.
    static double GenericConversionOffset(GRANDEZZA_FISICA_FUNZQEL q, const std::string& from,
                                          const std::string& to);
    // Gives the same result as the function of the matching kind, with the offset already applied,
    // so nothing is to be added afterwards.
    static double GenericConvert(double value, GRANDEZZA_FISICA_FUNZQEL q, const std::string& from,
                                 const std::string& to);
    // Takes a whole function identifier and ignores the bits above the quantity. A bare code
    // passed as an integer works too, because masking leaves 0 to 127 unchanged.
    static double GenericConvert(double value, unsigned int fid, const std::string& from,
                                 const std::string& to);
    // Same as the integer form, for an identifier still held in its structure; the object part has
    // no influence on the conversion.
    static double GenericConvert(double value, const _t_qel_funpos& fid, const std::string& from,
                                 const std::string& to);
};
