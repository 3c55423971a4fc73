/*
 * Builds lookup tables that turn a unit label into a conversion factor, and combines two of them
 * into the gain or offset between any two labels of one quantity. Boost.Units computes the factors
 * from its own units and from units declared here, whose ratios are given by hand. Each quantity
 * has a to-base table and a from-base table, so a conversion goes source to base to target, and a
 * new label needs one factor instead of one for each pair. A constant at the end runs
 * InitializeTables once during static initialisation; the two Generic functions then just read the
 * tables they are given. Temperature also has offset tables, because its scales do not share a
 * zero point.
 */
#include "UnitConverter.h"

#include <string>

#include <boost/units/base_unit.hpp>
#include <boost/units/conversion.hpp>
#include <boost/units/derived_dimension.hpp>
#include <boost/units/make_scaled_unit.hpp>
#include <boost/units/physical_dimensions.hpp>
#include <boost/units/scale.hpp>
#include <boost/units/static_rational.hpp>
#include <boost/units/unit.hpp>

#include <boost/units/base_units/angle/degree.hpp>
#include <boost/units/base_units/imperial/gallon.hpp>
#include <boost/units/base_units/metric/bar.hpp>
#include <boost/units/base_units/metric/hour.hpp>
#include <boost/units/base_units/metric/liter.hpp>
#include <boost/units/base_units/metric/minute.hpp>
#include <boost/units/base_units/temperature/celsius.hpp>
#include <boost/units/base_units/temperature/conversions.hpp>
#include <boost/units/base_units/temperature/fahrenheit.hpp>
#include <boost/units/base_units/us/foot.hpp>
#include <boost/units/base_units/us/gallon.hpp>
#include <boost/units/base_units/us/inch.hpp>
#include <boost/units/base_units/us/mile.hpp>
#include <boost/units/base_units/us/pound_force.hpp>
#include <boost/units/systems/si.hpp>

namespace bu = boost::units;

namespace qel_units {

// Dimensions of the own units that Boost.Units has no name for.
typedef bu::derived_dimension<bu::length_base_dimension, 3, bu::time_base_dimension, -1>::type
    volume_per_time_dimension;
// Distance per volume is length over length cubed, so fuel economy has the dimension length^-2.
// Fuel consumption is the inverse, volume per distance, and has the dimension of an area.
typedef bu::derived_dimension<bu::length_base_dimension, -2>::type inverse_area_dimension;

// Declares a unit as a Boost.Units base unit of its own, so Boost.Units knows its dimension but
// not its size; that comes from the conversion factors further down. The ordinal must be unique
// among all base units in the program, because Boost.Units sorts by it, and negative values are
// reserved for the library. The label is what name() and symbol() return; the table keys are
// written separately, so changing a label here does not change a key.
#define QEL_UNITS_BASE_UNIT(unit_name, dim, label, ordinal)     \
    struct unit_name : bu::base_unit<unit_name, dim, ordinal> { \
        static const char* name() { return label; }             \
        static const char* symbol() { return label; }           \
    }

QEL_UNITS_BASE_UNIT(inches_Hg_base_unit, bu::pressure_dimension, "inHg", 7101);
QEL_UNITS_BASE_UNIT(horse_power_base_unit, bu::power_dimension, "HP", 7102);
QEL_UNITS_BASE_UNIT(cavalli_vapore_base_unit, bu::power_dimension, "CV", 7103);
// The flow units are tied to this one and not to cubic metres per second, so l/s is the base of
// the flow tables.
QEL_UNITS_BASE_UNIT(liter_per_second_base_unit, volume_per_time_dimension, "l/s", 7104);
QEL_UNITS_BASE_UNIT(liter_per_hour_base_unit, volume_per_time_dimension, "l/h", 7105);
QEL_UNITS_BASE_UNIT(milliliter_per_second_base_unit, volume_per_time_dimension, "ml/s", 7106);
QEL_UNITS_BASE_UNIT(microliter_per_second_base_unit, volume_per_time_dimension, "ul/s", 7107);
QEL_UNITS_BASE_UNIT(us_gal_per_second_base_unit, volume_per_time_dimension, "gal/s", 7108);
QEL_UNITS_BASE_UNIT(us_gal_per_hour_base_unit, volume_per_time_dimension, "gal/h", 7109);
QEL_UNITS_BASE_UNIT(uk_gal_per_second_base_unit, volume_per_time_dimension, "UKgal/s", 7110);
QEL_UNITS_BASE_UNIT(uk_gal_per_hour_base_unit, volume_per_time_dimension, "UKgal/h", 7111);
// No conversion factor is defined for this unit, so it can be compared with itself but not with
// m/s^2. Its table therefore holds a single entry of 1.
QEL_UNITS_BASE_UNIT(foot_per_square_meter_base_unit, bu::acceleration_dimension, "ft/s2", 7112);
QEL_UNITS_BASE_UNIT(us_gal_per_100_miles_base_unit, bu::area_dimension, "g/hmi", 7113);
QEL_UNITS_BASE_UNIT(uk_gal_per_100_miles_base_unit, bu::area_dimension, "UKg/hmi", 7114);
QEL_UNITS_BASE_UNIT(miles_per_gallon_base_unit, inverse_area_dimension, "mpg", 7115);
// Like ft/s2, rpm has no factor to another unit. It has its own pair of tables, and no factor
// links it to rad/s.
QEL_UNITS_BASE_UNIT(rev_per_minute_base_unit, bu::angular_velocity_dimension, "rpm", 7116);

#undef QEL_UNITS_BASE_UNIT

// Units built from Boost.Units' own definitions.
typedef bu::make_scaled_unit<bu::si::length, bu::scale<10, bu::static_rational<3>>>::type kilometer_unit;
typedef bu::make_scaled_unit<bu::si::length, bu::scale<10, bu::static_rational<-2>>>::type centimeter_unit;
typedef bu::make_scaled_unit<bu::si::length, bu::scale<10, bu::static_rational<-3>>>::type millimeter_unit;
typedef bu::us::mile_base_unit::unit_type mile_unit;
typedef bu::us::foot_base_unit::unit_type foot_unit;
typedef bu::us::inch_base_unit::unit_type inch_unit;
typedef bu::metric::hour_base_unit::unit_type hour_unit;
typedef bu::metric::minute_base_unit::unit_type minute_unit;
typedef bu::metric::liter_base_unit::unit_type liter_unit;
typedef bu::us::gallon_base_unit::unit_type us_gallon_unit;
typedef bu::imperial::gallon_base_unit::unit_type uk_gallon_unit;
// One litre per 100 km: square metre x 10^-8.
typedef bu::make_scaled_unit<bu::si::area, bu::scale<10, bu::static_rational<-8>>>::type liter_per_100km_unit;
// One kilometre per litre: per square metre x 10^6.
typedef bu::make_scaled_unit<bu::unit<inverse_area_dimension, bu::si::system>,
                             bu::scale<10, bu::static_rational<6>>>::type kilometer_per_liter_unit;

// Litres in one US gallon, about 3.7854. This and the next two functions use Boost.Units' own
// definitions, so the flow and fuel factors below agree with the volume and length tables.
constexpr double UsGallonToLiter() {
    return bu::conversion_factor(us_gallon_unit(), liter_unit());
}
// Litres in one imperial gallon, about 4.5461, roughly a fifth more than the US one, so the two
// must not be mixed.
constexpr double UkGallonToLiter() {
    return bu::conversion_factor(uk_gallon_unit(), liter_unit());
}
// Kilometres in one mile, 1.609344.
constexpr double MileToKilometer() {
    return bu::conversion_factor(mile_unit(), kilometer_unit());
}

}  // namespace qel_units

// Each of these macros specialises a Boost.Units template, so it has to stand at global scope and
// before the first use of that conversion in Factor. The value is how many of the second unit make
// up one of the first: 1 inHg is 3386.388666 Pa.
BOOST_UNITS_DEFINE_CONVERSION_FACTOR(qel_units::inches_Hg_base_unit, boost::units::si::pressure, double,
                                     3386.388666);
// The constant is kilowatts to HP scaled down to watts, so its reciprocal is watts per HP, about
// 745.7.
BOOST_UNITS_DEFINE_CONVERSION_FACTOR(qel_units::horse_power_base_unit, boost::units::si::power, double,
                                     1.0 / 0.00134102);
// Built the same way as HP but a slightly smaller unit: about 735.5 W.
BOOST_UNITS_DEFINE_CONVERSION_FACTOR(qel_units::cavalli_vapore_base_unit, boost::units::si::power, double,
                                     1.0 / 0.00135962);
// An hourly rate is divided by 3600 to give a rate per second, so 3600 l/h equals 1 l/s. The
// hourly gallon units below do the same after converting gallons to litres.
BOOST_UNITS_DEFINE_CONVERSION_FACTOR(qel_units::liter_per_hour_base_unit,
                                     qel_units::liter_per_second_base_unit, double, 1.0 / 3600.0);
BOOST_UNITS_DEFINE_CONVERSION_FACTOR(qel_units::milliliter_per_second_base_unit,
                                     qel_units::liter_per_second_base_unit, double, 1.0 / 1000.0);
BOOST_UNITS_DEFINE_CONVERSION_FACTOR(qel_units::microliter_per_second_base_unit,
                                     qel_units::liter_per_second_base_unit, double, 1.0 / 1000000.0);
BOOST_UNITS_DEFINE_CONVERSION_FACTOR(qel_units::us_gal_per_second_base_unit,
                                     qel_units::liter_per_second_base_unit, double,
                                     qel_units::UsGallonToLiter());
BOOST_UNITS_DEFINE_CONVERSION_FACTOR(qel_units::us_gal_per_hour_base_unit,
                                     qel_units::liter_per_second_base_unit, double,
                                     qel_units::UsGallonToLiter() / 3600.0);
BOOST_UNITS_DEFINE_CONVERSION_FACTOR(qel_units::uk_gal_per_second_base_unit,
                                     qel_units::liter_per_second_base_unit, double,
                                     qel_units::UkGallonToLiter());
BOOST_UNITS_DEFINE_CONVERSION_FACTOR(qel_units::uk_gal_per_hour_base_unit,
                                     qel_units::liter_per_second_base_unit, double,
                                     qel_units::UkGallonToLiter() / 3600.0);
// The 100 in "per 100 miles" and "per 100 km" cancels, leaving litres per gallon over kilometres
// per mile: 3.7854 / 1.609344, so 1 g/hmi is about 2.352 l/100 km.
BOOST_UNITS_DEFINE_CONVERSION_FACTOR(qel_units::us_gal_per_100_miles_base_unit,
                                     qel_units::liter_per_100km_unit, double,
                                     qel_units::UsGallonToLiter() / qel_units::MileToKilometer());
BOOST_UNITS_DEFINE_CONVERSION_FACTOR(qel_units::uk_gal_per_100_miles_base_unit,
                                     qel_units::liter_per_100km_unit, double,
                                     qel_units::UkGallonToLiter() / qel_units::MileToKilometer());
BOOST_UNITS_DEFINE_CONVERSION_FACTOR(qel_units::miles_per_gallon_base_unit,
                                     qel_units::kilometer_per_liter_unit, double,
                                     qel_units::MileToKilometer() / qel_units::UsGallonToLiter());

namespace {

using namespace qel_units;

// Returns how many Base make up one Unit, for example 1000 for a kilometre against a metre. The
// arguments serve only to deduce the types; their values are not read. Units of different
// dimensions do not compile, which catches an entry put in the wrong table.
template <class Unit, class Base>
double Factor(const Unit&, const Base&) {
    return static_cast<double>(bu::conversion_factor(Unit(), Base()));
}

// Step 2 of every fill: the from-base map holds the reciprocals.
void FillReciprocals(const CUnitConverter::Table& toBase, CUnitConverter::Table& fromBase) {
    // Each factor must be non-zero. Existing keys are overwritten and none are removed, so a label
    // dropped from toBase would stay in fromBase if the fill were repeated.
    for (const auto& entry : toBase) fromBase[entry.first] = 1.0 / entry.second;
}

}  // namespace

// The tables come in pairs, to the base unit and from it, and a label must be in both to work as
// source and as target. They must stay above the constant at the end of the file: objects in one
// file are constructed in order of definition, so a table placed below it would be filled before
// its constructor had run.
CUnitConverter::Table CUnitConverter::m_LengthTo_m_Table;
CUnitConverter::Table CUnitConverter::m_m_ToLengthTable;
CUnitConverter::Table CUnitConverter::m_VelocityTo_mpers_Table;
CUnitConverter::Table CUnitConverter::m_mpers_ToVelocityTable;
CUnitConverter::Table CUnitConverter::m_TimeTo_s_Table;
CUnitConverter::Table CUnitConverter::m_s_ToTimeTable;
CUnitConverter::Table CUnitConverter::m_AngVelocityTo_rads_Table;
CUnitConverter::Table CUnitConverter::m_rads_ToAngVelocityTable;
// Temperature needs four tables: a gain and an offset in each direction.
CUnitConverter::Table CUnitConverter::m_TemperatureTo_kelvin_GainTable;
CUnitConverter::Table CUnitConverter::m_kelvin_ToTemperatureGainTable;
CUnitConverter::Table CUnitConverter::m_TemperatureTo_kelvin_OffsetTable;
CUnitConverter::Table CUnitConverter::m_kelvin_ToTemperatureOffsetTable;
CUnitConverter::Table CUnitConverter::m_PressureTo_pa_Table;
CUnitConverter::Table CUnitConverter::m_pa_ToPressureTable;
CUnitConverter::Table CUnitConverter::m_FrequencyTo_hz_Table;
CUnitConverter::Table CUnitConverter::m_hz_ToFrequencyTable;
CUnitConverter::Table CUnitConverter::m_AngleTo_rad_Table;
CUnitConverter::Table CUnitConverter::m_rad_ToAngleTable;
CUnitConverter::Table CUnitConverter::m_VoltageTo_v_Table;
CUnitConverter::Table CUnitConverter::m_v_ToVoltageTable;
CUnitConverter::Table CUnitConverter::m_PowerTo_w_Table;
CUnitConverter::Table CUnitConverter::m_w_ToPowerTable;
CUnitConverter::Table CUnitConverter::m_VolumeTo_l_Table;
CUnitConverter::Table CUnitConverter::m_l_ToVolumeTable;
CUnitConverter::Table CUnitConverter::m_FlowTo_ls_Table;
CUnitConverter::Table CUnitConverter::m_ls_ToFlowTable;
CUnitConverter::Table CUnitConverter::m_GripTo_ft_s2_Table;
CUnitConverter::Table CUnitConverter::m_ft_s2_ToGripTable;
CUnitConverter::Table CUnitConverter::m_FuelConsumptionTo_l_hkm_Table;
CUnitConverter::Table CUnitConverter::m_l_hkm_ToFuelConsumptionTable;
CUnitConverter::Table CUnitConverter::m_FuelEconomyTo_km_l_Table;
CUnitConverter::Table CUnitConverter::m_km_l_ToFuelEconomyTable;
CUnitConverter::Table CUnitConverter::m_RPMTo_rpm_Table;
CUnitConverter::Table CUnitConverter::m_rpm_ToRPMTable;

// Each call touches only the tables of its own quantity, so their order does not matter. Entries
// are assigned by key, so a second run writes the same values again. A new quantity has to be
// added here, or its tables stay empty and lookups in them fall back to the defaults.
void CUnitConverter::InitializeTables() {
    InitializeLength();
    InitializeVelocity();
    InitializeTime();
    InitializeAngularVelocity();
    InitializeTemperature();
    InitializePressure();
    InitializeFrequency();
    InitializeAngle();
    InitializeVoltage();
    InitializePower();
    InitializeVolume();
    InitializeFlow();
    InitializeGrip();
    InitializeFuelConsumption();
    InitializeFuelEconomy();
    InitializeRPM();
}

// Base unit is the metre. The pattern repeats below: fill the to-base table, then derive the
// reverse table from it last, when every entry is present.
void CUnitConverter::InitializeLength() {
    const bu::si::length m;
    Table& t = m_LengthTo_m_Table;
    t["km"] = Factor(kilometer_unit(), m);
    t["mi"] = Factor(mile_unit(), m);
    t["m"] = Factor(m, m);
    t["ft"] = Factor(foot_unit(), m);
    t["cm"] = Factor(centimeter_unit(), m);
    t["in"] = Factor(inch_unit(), m);
    t["mm"] = Factor(millimeter_unit(), m);
    FillReciprocals(t, m_m_ToLengthTable);
}

void CUnitConverter::InitializeVelocity() {
    const bu::si::velocity mps;
    const bu::si::time s;
    Table& t = m_VelocityTo_mpers_Table;
    // Compound units are built by dividing unit objects, and Boost.Units derives the factor: 1
    // km/h is 1000 / 3600, about 0.2778 m/s.
    t["km/h"] = Factor(kilometer_unit() / hour_unit(), mps);
    t["mph"] = Factor(mile_unit() / hour_unit(), mps);
    t["m/s"] = 1.0;
    t["ft/s"] = Factor(foot_unit() / s, mps);
    t["cm/s"] = Factor(centimeter_unit() / s, mps);
    // One metre per minute is 1/60 m/s, about 0.0167.
    t["m/min"] = Factor(bu::si::length() / minute_unit(), mps);
    FillReciprocals(t, m_mpers_ToVelocityTable);
}

void CUnitConverter::InitializeTime() {
    typedef bu::make_scaled_unit<bu::si::time, bu::scale<10, bu::static_rational<-3>>>::type millisecond_unit;
    typedef bu::make_scaled_unit<bu::si::time, bu::scale<10, bu::static_rational<-6>>>::type microsecond_unit;
    const bu::si::time s;
    Table& t = m_TimeTo_s_Table;
    t["ms"] = Factor(millisecond_unit(), s);
    t["s"] = Factor(s, s);
    t["min"] = Factor(minute_unit(), s);
    t["us"] = Factor(microsecond_unit(), s);
    t["h"] = Factor(hour_unit(), s);
    FillReciprocals(t, m_s_ToTimeTable);
}

void CUnitConverter::InitializeAngularVelocity() {
    const bu::si::angular_velocity rads;
    Table& t = m_AngVelocityTo_rads_Table;
    t["rad/s"] = Factor(rads, rads);
    // A degree is pi/180 radians, so 1 deg/s is about 0.01745 rad/s. The "deg" entry of the angle
    // table has the same factor.
    t["deg/s"] = Factor(bu::angle::degree_base_unit::unit_type() / bu::si::time(), rads);
    FillReciprocals(t, m_rads_ToAngVelocityTable);
}

// An absolute temperature in kelvin is (value + offset) * gain, so the offset is in degrees of the
// source scale and is added before scaling. For 32 F this gives (32 + 459.67) * 5/9 = 273.15 K.
void CUnitConverter::InitializeTemperature() {
    const bu::si::temperature k;
    Table& g = m_TemperatureTo_kelvin_GainTable;
    g["K"] = Factor(k, k);
    // These factors cover the size of a degree only: 1 for C and 5/9 for F. The shift of the zero
    // point is left to the offset table.
    g["C"] = Factor(bu::temperature::celsius_base_unit::unit_type(), k);
    g["F"] = Factor(bu::temperature::fahrenheit_base_unit::unit_type(), k);
    FillReciprocals(g, m_kelvin_ToTemperatureGainTable);

    Table& o = m_TemperatureTo_kelvin_OffsetTable;
    o["K"] = 0.0;
    o["C"] = 273.15;
    o["F"] = 459.67;
    // Going back, the offset is subtracted after scaling, so it is negated here and not inverted.
    // A reciprocal would also divide by zero for K.
    for (const auto& entry : o) m_kelvin_ToTemperatureOffsetTable[entry.first] = -entry.second;
}

void CUnitConverter::InitializePressure() {
    typedef bu::metric::bar_base_unit::unit_type bar_unit;
    typedef bu::make_scaled_unit<bar_unit, bu::scale<10, bu::static_rational<-3>>>::type millibar_unit;
    typedef bu::make_scaled_unit<bu::si::pressure, bu::scale<10, bu::static_rational<3>>>::type
        kilopascal_unit;
    const bu::si::pressure pa;
    Table& t = m_PressureTo_pa_Table;
    t["bar"] = Factor(bar_unit(), pa);
    // Pound-force per square inch, put together from its parts: about 6894.76 Pa.
    t["psi"] = Factor(bu::us::pound_force_base_unit::unit_type() / (inch_unit() * inch_unit()), pa);
    t["Pa"] = Factor(pa, pa);
    t["kPa"] = Factor(kilopascal_unit(), pa);
    t["mbar"] = Factor(millibar_unit(), pa);
    t["inHg"] = Factor(inches_Hg_base_unit::unit_type(), pa);
    FillReciprocals(t, m_pa_ToPressureTable);
}

void CUnitConverter::InitializeFrequency() {
    // A scale of 10^0 is a factor of 1, so "Hz" remains the base unit and "kHz" gets 1000.
    typedef bu::make_scaled_unit<bu::si::frequency, bu::scale<10, bu::static_rational<0>>>::type hertz_unit;
    typedef bu::make_scaled_unit<bu::si::frequency, bu::scale<10, bu::static_rational<3>>>::type
        kilohertz_unit;
    const bu::si::frequency hz;
    Table& t = m_FrequencyTo_hz_Table;
    t["Hz"] = Factor(hertz_unit(), hz);
    t["kHz"] = Factor(kilohertz_unit(), hz);
    FillReciprocals(t, m_hz_ToFrequencyTable);
}

void CUnitConverter::InitializeAngle() {
    const bu::si::plane_angle rad;
    Table& t = m_AngleTo_rad_Table;
    t["rad"] = Factor(rad, rad);
    t["deg"] = Factor(bu::angle::degree_base_unit::unit_type(), rad);
    FillReciprocals(t, m_rad_ToAngleTable);
}

void CUnitConverter::InitializeVoltage() {
    // As with hertz, the 10^0 scale leaves the volt at 1, and "mV" gets 0.001.
    typedef bu::make_scaled_unit<bu::si::electric_potential, bu::scale<10, bu::static_rational<0>>>::type
        volt_unit;
    typedef bu::make_scaled_unit<bu::si::electric_potential, bu::scale<10, bu::static_rational<-3>>>::type
        millivolt_unit;
    const bu::si::electric_potential v;
    Table& t = m_VoltageTo_v_Table;
    t["V"] = Factor(volt_unit(), v);
    t["mV"] = Factor(millivolt_unit(), v);
    FillReciprocals(t, m_v_ToVoltageTable);
}

void CUnitConverter::InitializePower() {
    typedef bu::make_scaled_unit<bu::si::power, bu::scale<10, bu::static_rational<3>>>::type kilowatt_unit;
    const bu::si::power w;
    Table& t = m_PowerTo_w_Table;
    t["W"] = Factor(w, w);
    t["kW"] = Factor(kilowatt_unit(), w);
    t["HP"] = Factor(horse_power_base_unit::unit_type(), w);
    t["CV"] = Factor(cavalli_vapore_base_unit::unit_type(), w);
    FillReciprocals(t, m_w_ToPowerTable);
}

// The base here is the litre, not the SI cubic metre, so these factors must not be combined with
// values in cubic metres.
void CUnitConverter::InitializeVolume() {
    const liter_unit l;
    Table& t = m_VolumeTo_l_Table;
    t["l"] = Factor(l, l);
    // "gal" is the US gallon, with the same factor as "USgal"; the imperial gallon has to be asked
    // for as "UKgal". The flow and fuel consumption tables follow the same rule.
    t["gal"] = Factor(us_gallon_unit(), l);
    t["USgal"] = Factor(us_gallon_unit(), l);
    t["UKgal"] = Factor(uk_gallon_unit(), l);
    FillReciprocals(t, m_l_ToVolumeTable);
}

void CUnitConverter::InitializeFlow() {
    const liter_per_second_base_unit::unit_type ls;
    Table& t = m_FlowTo_ls_Table;
    t["l/s"] = Factor(ls, ls);
    t["gal/s"] = Factor(us_gal_per_second_base_unit::unit_type(), ls);
    // There is no separate unit for the "US" spelling; both keys use the same one, so they cannot
    // drift apart.
    t["USgal/s"] = Factor(us_gal_per_second_base_unit::unit_type(), ls);
    t["UKgal/s"] = Factor(uk_gal_per_second_base_unit::unit_type(), ls);
    t["l/h"] = Factor(liter_per_hour_base_unit::unit_type(), ls);
    t["gal/h"] = Factor(us_gal_per_hour_base_unit::unit_type(), ls);
    t["USgal/h"] = Factor(us_gal_per_hour_base_unit::unit_type(), ls);
    t["UKgal/h"] = Factor(uk_gal_per_hour_base_unit::unit_type(), ls);
    t["ml/s"] = Factor(milliliter_per_second_base_unit::unit_type(), ls);
    t["ul/s"] = Factor(microliter_per_second_base_unit::unit_type(), ls);
    FillReciprocals(t, m_ls_ToFlowTable);
}

void CUnitConverter::InitializeGrip() {
    const foot_per_square_meter_base_unit::unit_type fts2;
    m_GripTo_ft_s2_Table["ft/s2"] = Factor(fts2, fts2);
    FillReciprocals(m_GripTo_ft_s2_Table, m_ft_s2_ToGripTable);
}

// Consumption and economy are kept in separate tables because one is the inverse of the other:
// going from l/100 km to km/l needs 100 / x, which no constant gain can express.
void CUnitConverter::InitializeFuelConsumption() {
    const liter_per_100km_unit lhkm;
    Table& t = m_FuelConsumptionTo_l_hkm_Table;
    t["l/hkm"] = Factor(lhkm, lhkm);
    t["g/hmi"] = Factor(us_gal_per_100_miles_base_unit::unit_type(), lhkm);
    t["USg/hmi"] = Factor(us_gal_per_100_miles_base_unit::unit_type(), lhkm);
    t["UKg/hmi"] = Factor(uk_gal_per_100_miles_base_unit::unit_type(), lhkm);
    FillReciprocals(t, m_l_hkm_ToFuelConsumptionTable);
}

void CUnitConverter::InitializeFuelEconomy() {
    const kilometer_per_liter_unit kml;
    Table& t = m_FuelEconomyTo_km_l_Table;
    t["km/l"] = Factor(kml, kml);
    // The only gallon-based key here, and it stands for US gallons.
    t["mpg"] = Factor(miles_per_gallon_base_unit::unit_type(), kml);
    FillReciprocals(t, m_km_l_ToFuelEconomyTable);
}

void CUnitConverter::InitializeRPM() {
    const rev_per_minute_base_unit::unit_type rpm;
    m_RPMTo_rpm_Table["rpm"] = Factor(rpm, rpm);
    FillReciprocals(m_RPMTo_rpm_Table, m_rpm_ToRPMTable);
}

// Multiplies source-to-base by base-to-target, so mi to km is 1609.344 * 0.001 = 1.609344. Both
// tables must belong to the same quantity, since nothing here checks it. Equal labels are not a
// special case: the result is then a factor times its reciprocal, which is 1 up to rounding.
double CUnitConverter::GenericConversionGain(const Table& toBase, const Table& fromBase,
                                             const std::string& from, const std::string& to) {
    const auto f = toBase.find(from);
    const auto t = fromBase.find(to);
    // An unknown label on either side gives a gain of 1, which a caller cannot tell from a real
    // gain of 1.
    if (f == toBase.end() || t == fromBase.end()) return 1.0;
    double gain = 1.0;
    // Skipping a factor of exactly 1 saves a multiplication and does not alter the result.
    if (f->second != 1.0) gain *= f->second;
    if (t->second != 1.0) gain *= t->second;
    return gain;
}

// Returns the constant to add after the value has been multiplied by the gain from
// GenericConversionGain, in degrees of the target scale. All four lookups must succeed; otherwise
// the offset is 0, which together with the default gain of 1 leaves a value with an unknown unit
// unchanged.
double CUnitConverter::GenericConversionOffset(const Table& toBaseGain, const Table& toBaseOffset,
                                               const Table& fromBaseGain, const Table& fromBaseOffset,
                                               const std::string& from, const std::string& to) {
    const auto fg = toBaseGain.find(from);
    const auto fo = toBaseOffset.find(from);
    const auto tg = fromBaseGain.find(to);
    const auto to_ = fromBaseOffset.find(to);
    if (fg == toBaseGain.end() || fo == toBaseOffset.end() || tg == fromBaseGain.end() ||
        to_ == fromBaseOffset.end())
        return 0.0;
    // Multiplied out, this is fo * fg * tg + to_: the source offset carried into the target scale,
    // plus the negated target offset. From C to F it is 273.15 * 1 * 1.8 - 459.67 = 32, and with
    // the gain of 1.8, 100 C becomes 212 F. The division relies on tg being non-zero, which holds
    // for the reciprocals stored by FillReciprocals.
    return (to_->second / tg->second + fo->second * fg->second) * tg->second;
}

namespace {
// The tables are filled while the library is loaded, after their definitions
// above, so every conversion gives the same result from the first call on.
const bool s_tablesFilled = (CUnitConverter::InitializeTables(), true);
}  // namespace
