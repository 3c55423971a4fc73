// The display-unit manager: chosen units and decimals, conversions, and the
// legacy per-domain unit systems. The manager and the profile are
// process-wide, so the cases that use them run in child processes inside a
// scratch working folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <list>
#include <string>
#include <vector>

#include "UnitProfile.h"
#include "user-units-of-measure-manager.h"
#include "units_test_support.h"

namespace {

using units_test::ReadFile;
using units_test::RunInChild;
using units_test::WriteFile;

// Checks unit texts, conversions and stored choices against fixed expected values. The first three
// tests call static helpers directly, while the fixture tests pass a lambda to Run, which executes
// it in a child process where manager and profile start afresh. A test that needs earlier choices
// writes the profile file before Run, and the last one reads the file back after the child has
// ended. Within a lambda the order of calls matters, because each setter changes state that the
// later expectations rely on.
typedef IUserUnitOfMeasureManager M;
typedef CUserUnitsOfMeasureMgr Mgr;

// UTF-8 degree sign, two bytes. It is kept apart and joined with +, because a hex escape takes in
// all hex digits that follow: "\xB0C" would be read as one escape and not as the sign followed by
// C.
const std::string kDeg = "\xC2\xB0";
// An identifier packs its fields into one word: quantity in the low 7 bits, object from bit 7,
// position from bit 15. 0x1091 is 4241 = 33 * 128 + 17, so temperature (17) of object 33, the
// number that ChoicesReachTheFileAtExit looks for in the saved file.
const unsigned kWaterTemp = 0x1091;
// 5640 = 44 * 128 + 8: distance (8) of object 44, the same word as 0x1608 in the ordering test.
const unsigned kOdometer = 5640;  // distance, total odometer

// The instance is shared by the whole process, so call this only inside a Run body. A call in the
// test process itself would carry state from one test into the next.
M& Manager() {
    return IUserUnitOfMeasureManager::GetReference();
}
IUnitProfile& Profile() {
    return IUnitProfile::GetReference();
}

// Builds a real std::list, because EXPECT_EQ needs both sides to be comparable and a braced list
// cannot be passed to the macro directly.
std::list<std::string> L(std::initializer_list<const char*> items) {
    std::list<std::string> l;
    for (const char* s : items) l.push_back(s);
    return l;
}

// Only the capital C and F forms gain the sign. "Fx" shows that F need not be the whole text,
// while lower-case "c" and "K" pass through unchanged.
TEST(DisplayUnits, DegreeSignForTemperatureLetters) {
    struct Case {
        std::string unit, display;
    };
    const std::vector<Case> cases = {
        {"C", kDeg + "C"}, {"F", kDeg + "F"}, {"Fx", kDeg + "Fx"}, {"V", "V"},
        {"", ""},          {"c", "c"},        {"K", "K"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.display, M::ToDisplayUnit(c.unit)) << c.unit;
        // The same row is read backwards, so each display text must lead back to exactly the unit
        // it came from, including the empty one.
        EXPECT_EQ(c.unit, M::FromDisplayUnit(c.display)) << c.unit;
    }
    EXPECT_EQ("F", M::FromDisplayUnit(kDeg + "F"));
    // A lone first byte of the sign is not a degree sign. It must come back as it is, which also
    // covers input shorter than the two-byte prefix.
    EXPECT_EQ("\xC2", M::FromDisplayUnit("\xC2"));
    EXPECT_EQ("km/h", M::FromDisplayUnit("km/h"));
}

// The two predicates are not opposites: units such as bar, psi, mm and K belong to neither group.
// "Fa" and "Ca" show that the text must match in full, unlike the degree sign rule, which accepts
// "Fx".
TEST(DisplayUnits, ImperialAndMetricUnitTexts) {
    struct Case {
        const char* unit;
        bool imperial;
        bool metric;
    };
    const std::vector<Case> cases = {
        {"mph", true, false},   {"mi", true, false},   {"mile", true, false}, {"ft", true, false},
        {"ft/s", true, false},  {"in", true, false},   {"inHg", true, false}, {"F", true, false},
        {"km", false, true},    {"km/h", false, true}, {"m/s", false, true},  {"m/min", false, true},
        {"cm", false, true},    {"cm/s", false, true}, {"m", false, true},    {"C", false, true},
        {"mbar", false, false}, {"bar", false, false}, {"rpm", false, false}, {"psi", false, false},
        {"mm", false, false},   {"ms", false, false},  {"K", false, false},   {"", false, false},
        {"Fa", false, false},   {"Ca", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.imperial, Mgr::IsUnitaImperiale(c.unit)) << c.unit;
        EXPECT_EQ(c.metric, Mgr::IsUnitaMKS(c.unit)) << c.unit;
    }
}

// Plain numeric order would not do. 0x1608 is smaller than 0x400008 yet comes after it, since
// object ranks above the bits that only enlarge the word; likewise object 1 of speed (0x90)
// follows position 14 (0x70010).
TEST(DisplayUnits, IdentifierOrderIsQuantityObjectPositionThenWord) {
    const std::vector<u32> ordered = {
        0x0008,             // distance
        0x0008 | 0x400000,  // distance, numbered: same fields, larger word
        0x1608,             // distance, object 44
        0x0010,             // speed
        0x0010 | (13u << 15),
        0x0010 | (14u << 15),
        0x0010 | (1u << 7),
        0x0091,  // temperature, object 1
    };
    // Compares each entry with each other one in both directions and with itself. The diagonal
    // expects false, so the comparison is strict, as std::sort and the ordered containers require.
    for (size_t i = 0; i < ordered.size(); ++i)
        for (size_t j = 0; j < ordered.size(); ++j)
            EXPECT_EQ(i < j, Mgr::cmpByFID(_t_qel_funpos(ordered[i]), _t_qel_funpos(ordered[j])))
                << std::hex << ordered[i] << " " << ordered[j];
}

// GoogleTest builds a new fixture object for each test, so every case has its own scratch folder
// and no profile file left by another one.
class UnitsManagerTest : public ::testing::Test {
  protected:
    // A fatal failure here keeps the test body from running, so no child starts without its
    // folder. The "user" folder must exist before StoreProfile can create "profiles" below it.
    void SetUp() override {
        ASSERT_FALSE(m_scratch.Path().empty());
        ASSERT_EQ(0, mkdir((m_scratch / "user").c_str(), 0755));
    }
    // Call it before Run, so that the child finds the file when it loads the profile. Call it once
    // per test at most: a second mkdir on the same path fails, and the fatal assertion then leaves
    // this helper before the file is written.
    void StoreProfile(const std::string& xml) const {
        ASSERT_EQ(0, mkdir((m_scratch / "user/profiles").c_str(), 0755));
        WriteFile(m_scratch / "user/profiles/units.xml", xml);
    }
    // Callers expect 0. Each call is a separate process, so variables changed in the body do not
    // come back to the test and a second Run sees only what the first one left on disk.
    int Run(const std::function<void()>& body) const { return RunInChild(m_scratch.Path(), body); }

    units_test::ScratchFolder m_scratch;
};

// Wraps the given elements in the root element. Several Entry results can be joined into one
// string and passed together.
std::string Profile1(const std::string& entries) {
    return "<?xml version=\"1.0\"?>\n<UserUnitsOfMeasure>" + entries + "</UserUnitsOfMeasure>\n";
}
// Describes the identifier q | (o << 7), with o = 0 for the quantity itself: Entry(17, 0, "F",
// "0") stores Fahrenheit without decimals for temperature as a whole. The unit goes into the XML
// unescaped, so it must hold no markup characters. A null decimals leaves the attribute out, which
// differs from storing "0".
std::string Entry(int q, int o, const char* unit, const char* decimals = nullptr) {
    std::string e = "<PhysicalQuantity Val=\"" + std::to_string(q) + "\"><MeasuredObject Val=\"" +
                    std::to_string(o) + "\"><Channel Name=\"Default\" Unit=\"" + unit + "\"";
    if (decimals != nullptr) e += std::string(" Decimals=\"") + decimals + "\"";
    return e + "/></MeasuredObject></PhysicalQuantity>";
}

// Pins the values that hold before any SetUmisura call. Factors, codes and formats are the
// manager's own state, whereas the unit texts further down come from the profile, so the two
// groups can differ once a profile has been stored.
TEST_F(UnitsManagerTest, FreshManagerHoldsTheMetricLegacyValues) {
    EXPECT_EQ(0, Run([] {
                  M& m = Manager();
                  EXPECT_EQ(M::SISTEMA_METRICO, m.GetUnitaD());
                  EXPECT_EQ(M::SISTEMA_METRICO, m.GetUnitaT());
                  EXPECT_EQ(M::SISTEMA_METRICO, m.GetUnitaP());
                  // Units per m/s: 3.6 km/h equal 1 m/s. Dividing by it gives m/s, and
                  // GetConvVelToMs is its reciprocal, to be multiplied with instead.
                  EXPECT_EQ(3.6f, m.GetSpdDivToMs());
                  EXPECT_EQ(1.0f / 3.6f, m.GetConvVelToMs());
                  EXPECT_EQ(1.0f, m.GetMetriDivToDist());
                  EXPECT_EQ(1.0f, m.GetMetriMulToDist());
                  EXPECT_EQ(1.0f, m.GetDistDivToMetri());
                  EXPECT_EQ(1.0f, m.GetTempDivToCent());
                  EXPECT_EQ(0.0f, m.GetTempAddToCent());
                  EXPECT_EQ(1.0f, m.GetPresDivToBar());
                  EXPECT_EQ(1.0f, m.GetEscursioneDivToMm());
                  EXPECT_EQ(1.0f, m.GetMulMass2Kilo());
                  EXPECT_EQ(1.0f, m.GetMulSurf2m2());
                  EXPECT_EQ(100, m.GetCodiceDbPerT());
                  EXPECT_EQ(201, m.GetCodiceDbPerV());
                  EXPECT_EQ("%.3f", m.GetFormatoPressioniPiccole());
                  EXPECT_EQ("%.1f", m.GetFormatoPressioniGrandi());
                  EXPECT_EQ("%.1f", m.GetFormatoVelocita());
                  EXPECT_EQ("%.0f", m.GetFormatoTemperatura());
                  EXPECT_EQ("%.1f", m.GetFormatoDistanza());
                  EXPECT_EQ("%.0f", m.GetFormatoWheelCirc());
                  EXPECT_EQ("[mm]", m.GetStrWheelCircQuadre());
                  EXPECT_EQ("mm", m.GetStrWheelCirc());
                  // This factor starts at 25.4 even under the metric system. The first SetUmisuraD
                  // call brings it to 1, even when the system stays the same, as
                  // DistanceAndSpeedSwitch expects.
                  EXPECT_EQ(25.4f, m.ConvInchMillimSeImp());
                  EXPECT_EQ(1.0f, m.ConvMetri2FeetSeImp());
                  EXPECT_EQ(1.0f, m.ConvFeet2MetriSeImp());
                  EXPECT_EQ(3.6f, m.ConvUniDistAlSecToUniVel());
                  // The mass and surface texts are read through the concrete class. The reference
                  // form of the cast throws std::bad_cast if the manager is of another type, so it
                  // cannot yield a null to check.
                  const Mgr& mgr = dynamic_cast<const Mgr&>(m);
                  EXPECT_EQ("kg", mgr.GetStrMassa());
                  EXPECT_EQ("m^2", mgr.GetStrSuperficie());
                  // Texts read from the profile.
                  EXPECT_EQ("km/h", m.GetStrVelocita());
                  EXPECT_EQ("C", m.GetStrTemperatura());
                  EXPECT_EQ("bar", m.GetStrPressione());
                  EXPECT_EQ("m", m.GetStrDistanza());
                  EXPECT_EQ("[m]", m.GetStrDistanzaQuadre());
                  EXPECT_DOUBLE_EQ(12.5, m.ConvertiDistanza(12.5));
                  std::string text;
                  // 12.25 is exact in binary and lies halfway between 12.2 and 12.3. "%.1f" rounds
                  // such a tie to the even digit, hence 12.2.
                  m.FormattaStringaDistanza(text, 12.25);
                  EXPECT_EQ("12.2", text);
              }));
}

TEST_F(UnitsManagerTest, DistanceAndSpeedSwitch) {
    EXPECT_EQ(0, Run([] {
                  M& m = Manager();
                  bool changed = false;
                  // Metric is already active, so no change is reported, yet the call still sets
                  // the inch factor to 1.
                  m.SetUmisuraD(M::SISTEMA_METRICO, &changed);
                  EXPECT_FALSE(changed);
                  EXPECT_EQ(1.0f, m.ConvInchMillimSeImp());

                  m.SetUmisuraD(M::SISTEMA_IMPERIALE, &changed);
                  EXPECT_TRUE(changed);
                  EXPECT_EQ(M::SISTEMA_IMPERIALE, m.GetUnitaD());
                  // 2.2369363 mph equal 1 m/s. Exact comparison of floats works here because both
                  // sides come from the same constant; the EXPECT_NEAR lines then check the
                  // derived value against the well-known figure.
                  EXPECT_EQ(2.2369363f, m.GetSpdDivToMs());
                  EXPECT_EQ(1.0f / 2.2369363f, m.GetConvVelToMs());
                  EXPECT_NEAR(0.44704f, m.GetConvVelToMs(), 1e-7f);
                  // Short lengths use feet (0.3048 m) while GetDistDivToMetri uses miles (1.609344
                  // km), so the two must not be swapped. The surface factor below is 0.3048
                  // squared, 0.09290304.
                  EXPECT_EQ(0.3048f, m.GetMetriDivToDist());
                  EXPECT_EQ(1.0f / 0.3048f, m.GetMetriMulToDist());
                  EXPECT_NEAR(3.2808399f, m.GetMetriMulToDist(), 1e-6f);
                  EXPECT_EQ(1.609344f, m.GetDistDivToMetri());
                  EXPECT_EQ(25.4f, m.GetEscursioneDivToMm());
                  EXPECT_EQ(0.4535924f, m.GetMulMass2Kilo());
                  EXPECT_EQ(0.09290304f, m.GetMulSurf2m2());
                  EXPECT_EQ(203, m.GetCodiceDbPerV());
                  // From feet per second to mph: 3600 / 5280 = 0.6818182. Its metric counterpart
                  // is 3.6, from m/s to km/h.
                  EXPECT_EQ(0.6818182f, m.ConvUniDistAlSecToUniVel());
                  EXPECT_EQ(3.28084f, m.ConvMetri2FeetSeImp());
                  EXPECT_EQ(0.3048f, m.ConvFeet2MetriSeImp());
                  EXPECT_EQ(25.4f, m.ConvInchMillimSeImp());
                  EXPECT_EQ("in", m.GetStrWheelCirc());
                  EXPECT_EQ("[inches]", m.GetStrWheelCircQuadre());
                  EXPECT_EQ("%.0f", m.GetFormatoDistanza());
                  EXPECT_EQ("%.2f", m.GetFormatoWheelCirc());
                  const Mgr& mgr = dynamic_cast<const Mgr&>(m);
                  EXPECT_EQ("lb", mgr.GetStrMassa());
                  EXPECT_EQ("feet^2", mgr.GetStrSuperficie());
                  EXPECT_NEAR(12.5 / 0.3048, m.ConvertiDistanza(12.5), 1e-5);

                  std::string unit;
                  // Speed and velocity are separate quantities with separate entries, and the
                  // distance switch has to rewrite both.
                  for (GRANDEZZA_FISICA_FUNZQEL q : {FID_PHI_SPEED, FID_PHI_VELOCITY}) {
                      EXPECT_TRUE(Profile().ReadPhysicalQuantityUnit(q, unit));
                      EXPECT_EQ("mph", unit) << q;
                  }
                  Profile().ReadPhysicalQuantityUnit(FID_PHI_DISTANCE, unit);
                  EXPECT_EQ("ft", unit);
                  EXPECT_EQ("mph", m.GetStrVelocita());
                  EXPECT_EQ("[ft]", m.GetStrDistanzaQuadre());

                  // Back to metric: the imperial units are replaced, the others kept.
                  Profile().WritePhysicalQuantityUnit(FID_PHI_VELOCITY, "m/s");
                  changed = false;
                  m.SetUmisuraD(M::SISTEMA_METRICO, &changed);
                  EXPECT_TRUE(changed);
                  EXPECT_EQ(3.6f, m.GetSpdDivToMs());
                  EXPECT_EQ(1.0f, m.ConvInchMillimSeImp());
                  Profile().ReadPhysicalQuantityUnit(FID_PHI_SPEED, unit);
                  EXPECT_EQ("km/h", unit);
                  Profile().ReadPhysicalQuantityUnit(FID_PHI_VELOCITY, unit);
                  EXPECT_EQ("m/s", unit);
                  Profile().ReadPhysicalQuantityUnit(FID_PHI_DISTANCE, unit);
                  EXPECT_EQ("m", unit);
                  // The velocity entry now holds m/s, so this text follows the FID_PHI_SPEED
                  // entry.
                  EXPECT_EQ("km/h", m.GetStrVelocita());
              }));
}

// A switch to imperial replaces only units that do not fit: miles stay miles and are not turned
// into the usual feet. The null pointer shows that the change flag is optional.
TEST_F(UnitsManagerTest, DistanceSwitchKeepsImperialUnitsAlreadyChosen) {
    StoreProfile(Profile1(Entry(8, 0, "mi", "1")));
    EXPECT_EQ(0, Run([] {
                  Manager().SetUmisuraD(M::SISTEMA_IMPERIALE, nullptr);
                  std::string unit;
                  Profile().ReadPhysicalQuantityUnit(FID_PHI_DISTANCE, unit);
                  EXPECT_EQ("mi", unit);
                  EXPECT_EQ("[mi]", Manager().GetStrDistanzaQuadre());
              }));
}

TEST_F(UnitsManagerTest, TemperatureAndPressureSwitches) {
    EXPECT_EQ(0, Run([] {
                  M& m = Manager();
                  EXPECT_EQ("C", m.GetStrTemperatura());
                  m.SetUmisuraT(M::SISTEMA_IMPERIALE, nullptr);
                  // Fahrenheit = Celsius * 1.8 + 32, so 100 C gives 212 F. Going back, the offset
                  // must be subtracted before the division.
                  EXPECT_EQ(1.8f, m.GetTempDivToCent());
                  EXPECT_EQ(32.0f, m.GetTempAddToCent());
                  EXPECT_EQ(102, m.GetCodiceDbPerT());
                  EXPECT_EQ("F", m.GetStrTemperatura());
                  bool changed = false;
                  m.SetUmisuraT(M::SISTEMA_METRICO, &changed);
                  EXPECT_TRUE(changed);
                  EXPECT_EQ(100, m.GetCodiceDbPerT());
                  EXPECT_EQ("C", m.GetStrTemperatura());

                  EXPECT_EQ("bar", m.GetStrPressione());
                  changed = false;
                  m.SetUmisuraP(M::SISTEMA_IMPERIALE, &changed);
                  EXPECT_TRUE(changed);
                  // 14.5039 psi equal 1 bar. As psi numbers are larger, both pressure formats lose
                  // one decimal compared with bar.
                  EXPECT_EQ(14.5039f, m.GetPresDivToBar());
                  EXPECT_EQ("%.2f", m.GetFormatoPressioniPiccole());
                  EXPECT_EQ("%.0f", m.GetFormatoPressioniGrandi());
                  EXPECT_EQ("psi", m.GetStrPressione());
                  // Back to metric: the pressure unit follows (psi counts as imperial here).
                  m.SetUmisuraP(M::SISTEMA_METRICO, nullptr);
                  EXPECT_EQ(1.0f, m.GetPresDivToBar());
                  EXPECT_EQ("%.3f", m.GetFormatoPressioniPiccole());
                  EXPECT_EQ("%.1f", m.GetFormatoPressioniGrandi());
                  EXPECT_EQ("bar", m.GetStrPressione());
                  // Choosing psi selects the imperial pressure system.
                  m.SetUnitaScelta(_t_qel_funpos(FID_PHI_PRESSURE), "psi");
                  EXPECT_EQ(M::SISTEMA_IMPERIALE, m.GetUnitaP());
                  EXPECT_EQ(14.5039f, m.GetPresDivToBar());
                  EXPECT_EQ("psi", m.GetStrPressione());
                  m.SetUnitaScelta(_t_qel_funpos(FID_PHI_PRESSURE), "inHg");
                  EXPECT_EQ(M::SISTEMA_IMPERIALE, m.GetUnitaP());
                  m.SetUnitaScelta(_t_qel_funpos(FID_PHI_PRESSURE), "bar");
                  EXPECT_EQ(M::SISTEMA_METRICO, m.GetUnitaP());
                  EXPECT_EQ("bar", m.GetStrPressione());
              }));
}

// The stored F belongs to temperature as a whole (object 0), so the water temperature, which has
// no entry, must not inherit it. Without an own entry the passed unit is used if its row knows it;
// otherwise the row's first unit is. An identifier without a row gives an empty text, and an alias
// such as "USgal" comes back as "gal".
TEST_F(UnitsManagerTest, ChosenUnitFollowsTheIdentifiersOwnEntry) {
    StoreProfile(Profile1(Entry(17, 0, "F", "0")));
    EXPECT_EQ(0, Run([] {
                  M& m = Manager();
                  // The parser's form: u32 identifier and an empty unit.
                  EXPECT_EQ("km/h", m.GetUnitaSceltaInterna(0x10u, ""));
                  EXPECT_EQ("km/h", m.GetUnitaSceltaInterna(0x10u, "km/h"));
                  EXPECT_EQ(1, m.GetNumDecimaliDefault(0x10u, "km/h"));
                  EXPECT_EQ("F", m.GetUnitaSceltaInterna(17u, ""));
                  // Only the identifier's own entry counts, not its quantity default.
                  EXPECT_EQ("C", m.GetUnitaSceltaInterna(kWaterTemp, ""));
                  EXPECT_EQ("C", m.GetUnitaSceltaInterna(kWaterTemp, "X"));
                  EXPECT_EQ("F", m.GetUnitaSceltaInterna(kWaterTemp, "F"));
                  EXPECT_EQ("", m.GetUnitaSceltaInterna(28u, "X"));
                  EXPECT_EQ("gal", m.GetUnitaSceltaInterna(_t_qel_funpos(0x596), "USgal"));
                  // Display form: degree sign for temperature, unchanged otherwise.
                  EXPECT_EQ(kDeg + "F", m.GetUnitaSceltaPerDisplay(_t_qel_funpos(17), ""));
                  EXPECT_EQ(kDeg + "C", m.GetUnitaSceltaPerDisplay(_t_qel_funpos(kWaterTemp), ""));
                  EXPECT_EQ("km/h", m.GetUnitaSceltaPerDisplay(_t_qel_funpos(16), ""));
                  EXPECT_EQ("lambda", m.GetUnitaSceltaPerDisplay(_t_qel_funpos(0x1e), ""));

                  // Choosing a speed unit also switches the legacy distance system, so the
                  // conversion factor follows without a call to SetUmisuraD.
                  m.SetUnitaScelta(_t_qel_funpos(16), "mph");
                  EXPECT_EQ("mph", m.GetUnitaSceltaInterna(0x10u, ""));
                  EXPECT_EQ(M::SISTEMA_IMPERIALE, m.GetUnitaD());
                  EXPECT_EQ(2.2369363f, m.GetSpdDivToMs());
                  std::string unit;
                  unsigned char decimals = 0;
                  EXPECT_TRUE(Profile().ReadFIDUnitAndDecimals(16u, unit, decimals));
                  EXPECT_EQ("mph", unit);
                  EXPECT_EQ(1, decimals) << "the decimals are kept";
                  m.SetUnitaScelta(_t_qel_funpos(17), "C");
                  EXPECT_EQ(M::SISTEMA_METRICO, m.GetUnitaT());
                  // The manager started metric although the stored unit is F, so only this step
                  // proves that a chosen temperature unit switches the system.
                  m.SetUnitaScelta(_t_qel_funpos(17), "F");
                  EXPECT_EQ(M::SISTEMA_IMPERIALE, m.GetUnitaT());
                  // Other identifiers switch nothing.
                  m.SetUnitaScelta(_t_qel_funpos(kWaterTemp), "C");
                  EXPECT_EQ(M::SISTEMA_IMPERIALE, m.GetUnitaT());
              }));
}

// The number of decimals read back is limited to what the asked unit allows: 5 gives 2 for bar and
// 1 for psi, and 2 gives 0 for kPa. A unit that the row does not know gives 0.
TEST_F(UnitsManagerTest, DecimalsStayWithinTheUnitsRange) {
    EXPECT_EQ(0, Run([] {
                  M& m = Manager();
                  struct Case {
                      int stored;  // -1: no entry
                      const char* unit;
                      int expected;
                  };
                  // bar: default 2, range 0-2; psi: default 1, range 0-1; km (distance): default 3.
                  EXPECT_EQ(3, m.GetNumDecimaliDefault(_t_qel_funpos(0x8), "km"));
                  EXPECT_EQ(0, m.GetNumDecimaliDefault(_t_qel_funpos(0x8), "nope"));
                  const std::vector<Case> cases = {
                      {0, "bar", 0}, {1, "bar", 1}, {5, "bar", 2},
                      {0, "psi", 0}, {5, "psi", 1}, {2, "kPa", 0},
                  };
                  for (const Case& c : cases) {
                      // Each round overwrites the pressure entry's decimals, so the cases do not
                      // depend on their order. The unit argument must have no effect, which the
                      // check after the loop confirms.
                      m.SetNumDecimaliDefault(_t_qel_funpos(FID_PHI_PRESSURE), "ignored", c.stored);
                      EXPECT_EQ(c.expected, m.GetNumDecimaliDefault(FID_PHI_PRESSURE, c.unit))
                          << c.stored << " " << c.unit;
                  }
                  std::string unit;
                  Profile().ReadFIDUnit(14u, unit);
                  EXPECT_EQ("bar", unit) << "SetNumDecimaliDefault keeps the unit";
                  EXPECT_EQ(2, m.GetNumDecimaliMax(_t_qel_funpos(14), "bar"));
                  EXPECT_EQ(0, m.GetNumDecimaliMin(_t_qel_funpos(14), "bar"));
              }));
}

TEST_F(UnitsManagerTest, UnitListsAndIdentifiers) {
    EXPECT_EQ(0, Run([] {
                  M& m = Manager();
                  // Starts with a leftover item to show that the call replaces the list and does
                  // not append to it.
                  std::list<std::string> units = L({"old"});
                  m.GetListaUnita(_t_qel_funpos(8), units, true);
                  EXPECT_EQ(L({"m", "km"}), units);
                  m.GetListaUnita(_t_qel_funpos(8), units, false);
                  EXPECT_EQ(L({"ft", "mi"}), units);
                  // The flag leaves out units of the opposite system and keeps neutral ones. psi,
                  // kPa and mbar therefore appear in both lists, and only inHg is missing from the
                  // metric one.
                  m.GetListaUnita(_t_qel_funpos(14), units, true);
                  EXPECT_EQ(L({"bar", "psi", "kPa", "mbar"}), units);
                  m.GetListaUnita(_t_qel_funpos(14), units, false);
                  EXPECT_EQ(L({"bar", "psi", "kPa", "mbar", "inHg"}), units);
                  m.GetElencoNdecInFID(_t_qel_funpos(0x596), units);
                  EXPECT_EQ(L({"l", "gal", "UKgal"}), units);
                  std::map<std::string, std::string> aliases;
                  m.GetListaUdm(_t_qel_funpos(0x596), aliases);
                  EXPECT_EQ(
                      (std::map<std::string, std::string>{{"l", "l"}, {"gal", "gal"}, {"UKgal", "UKgal"}}),
                      aliases);

                  // Sorted by quantity, object, position.
                  std::vector<_t_qel_funpos> fids;
                  // No profile was stored, so these five are present by default. As plain numbers
                  // they would run 14, 16, 17, 526, 2958; sorting by quantity first keeps the
                  // three pressure entries together.
                  m.GetElencoFID(fids);
                  std::vector<u32> got;
                  for (const auto& f : fids) got.push_back(static_cast<u32>(f));
                  EXPECT_EQ((std::vector<u32>{14, 14 | (4u << 7), 14 | (23u << 7), 16, 17}), got);

                  _t_qel_funpos fid;
                  std::string unit;
                  bool metric = false;
                  // Distance has no entry of its own here, so its unit follows the speed unit:
                  // km/h leads to km.
                  m.GetUnitaSceltaDistanza(fid, unit, metric);
                  EXPECT_EQ(8u, static_cast<u32>(fid));
                  EXPECT_EQ("km", unit);
                  EXPECT_TRUE(metric);
                  std::string text;
                  EXPECT_TRUE(m.IsMKS_Distance(&text));
                  EXPECT_EQ("km", text);
                  EXPECT_TRUE(m.IsMKS_Speed(&text));
                  EXPECT_EQ("km/h", text);
                  EXPECT_TRUE(m.IsMKS_Speed(nullptr));
              }));
}

TEST_F(UnitsManagerTest, ImperialSpeedChoosesImperialDistance) {
    StoreProfile(Profile1(Entry(16, 0, "mph", "1")));
    EXPECT_EQ(0, Run([] {
                  M& m = Manager();
                  std::string text;
                  EXPECT_FALSE(m.IsMKS_Distance(&text));
                  EXPECT_EQ("mi", text);
                  EXPECT_FALSE(m.IsMKS_Speed(&text));
                  EXPECT_EQ("mph", text);
                  // Distance units for the threshold conversions: miles below it, feet above.
                  double value = 1.5;
                  const double threshold = 10.0;
                  EXPECT_EQ(2414.0, m.ConvertitoreXudm("", "m", value, &threshold));  // 1.5 mi = 2414.016 m
                  value = 20.0;
                  // 20 ft = 6.096 m; not adjusted below 10, the fraction raised by 0.0001.
                  EXPECT_NEAR(6.0961, m.ConvertitoreXudm("", "m", value, &threshold), 1e-9);
                  // The legacy values are not derived from the profile.
                  EXPECT_EQ(M::SISTEMA_METRICO, m.GetUnitaD());
              }));
}

// A distance entry decides the system on its own, without regard to the speed, which stays metric.
// Feet are not reported as such: the result is the long-distance unit, mi. The flag starts as true
// so that the written false can be seen.
TEST_F(UnitsManagerTest, ChosenDistanceUnitIsUsedWhenStored) {
    StoreProfile(Profile1(Entry(8, 0, "ft", "0")));
    EXPECT_EQ(0, Run([] {
                  _t_qel_funpos fid;
                  std::string unit;
                  bool metric = true;
                  Manager().GetUnitaSceltaDistanza(fid, unit, metric);
                  EXPECT_EQ("mi", unit);
                  EXPECT_FALSE(metric);
                  EXPECT_TRUE(Manager().IsMKS_Speed(nullptr));
              }));
}

TEST_F(UnitsManagerTest, ConversionsRoundAsSpecified) {
    EXPECT_EQ(
        0, Run([] {
            const M& m = Manager();
            struct Case {
                unsigned fid;
                const char* from;
                const char* to;
                double value;
                bool adjust;
                double expected;
            };
            // The raised fraction also repairs float factors. 1.8f is slightly below 1.8, so 100 C
            // gives 211.999995; the fraction is cut to 0.9999 and raised by 0.0001, which yields
            // 212. In the same way 0.1 C gives 32.18 and not 32.1801, whereas an exact 2.5 becomes
            // 2.5001.
            const std::vector<Case> cases = {
                {8, "m", "m", 2.5, false, 2.5001},   // fraction cut to four decimals and raised by 0.0001
                {8, "m", "m", -2.5, false, -2.0},    // negative fractions are dropped
                {8, "m", "m", 3.00005, false, 3.0},  // fractions of at most 0.0001 are dropped
                {8, "m", "m", -0.5, false, 0.0},     // a negative zero becomes 0
                {8, "km", "m", 1.5, true, 1500.0},
                {kWaterTemp, "C", "F", 100.0, false, 212.0},
                {kWaterTemp, "C", "F", 100.0, true, 212.0},
                {kWaterTemp, "C", "F", 0.1, false, 32.18},
                {28, "a", "b", 7.25, false, 7.2501},  // no row: identity
            };
            for (const Case& c : cases) {
                SCOPED_TRACE(std::to_string(c.fid) + " " + c.from + " " + c.to + " " +
                             std::to_string(c.value));
                const double r = m.GetConversione(_t_qel_funpos(c.fid), c.from, c.to, c.value, c.adjust);
                EXPECT_NEAR(c.expected, r, 1e-9);
                // EXPECT_NEAR treats -0.0 and 0.0 as equal, so the sign is checked separately. A
                // negative zero would be printed as "-0".
                EXPECT_FALSE(std::signbit(r) && r == 0.0);
            }

            double value = 1.5;
            const double threshold = 10.0;
            EXPECT_EQ(1500.0, m.ConvertitoreXudm("", "m", value, &threshold));  // km below the threshold
            value = 50.0;
            EXPECT_EQ(50.0, m.ConvertitoreXudm("", "m", value, &threshold));  // m above it
            value = 2.0;
            // A named source unit needs no threshold, so the pointer may be null. With an empty
            // one the threshold also picks between speeds: 5 is taken as km/h, 20 as m/s, and 20 *
            // 3.6 = 72.
            EXPECT_EQ(2000.0, m.ConvertitoreXudm("km", "m", value, nullptr));
            value = 5.0;
            EXPECT_EQ(5.0, m.ConvertitoreXudm("", "km/h", value, &threshold));
            value = 20.0;
            EXPECT_EQ(72.0, m.ConvertitoreXudm("", "km/h", value, &threshold));  // 20 m/s
            value = 3.0;
            // A target unit outside the handled ones returns the value unchanged.
            EXPECT_EQ(3.0, m.ConvertitoreXudm("x", "other", value, nullptr));

            // The first call goes from the given unit to the row's base unit, (212 - 32) / 1.8 =
            // 100, and the next one goes back. The tolerances allow for the float scale, and an
            // identifier without a row leaves the value as it is.
            EXPECT_NEAR(100.0, m.ConvertiUivInUib(_t_qel_funpos(kWaterTemp), "F", 212.0), 1e-5);
            EXPECT_NEAR(212.0, m.ConvertiUibInUiv(_t_qel_funpos(kWaterTemp), "F", 100.0), 1e-4);
            EXPECT_EQ(5.0, m.ConvertiUibInUiv(_t_qel_funpos(28), "F", 5.0));
            const s_converter_data* e = m.GetAllParamConv(_t_qel_funpos(kWaterTemp), "F");
            // Must be a fatal check, because the next lines dereference the pointer. It ends only
            // the lambda, which therefore has to return void.
            ASSERT_NE(nullptr, e);
            EXPECT_EQ(1.8f, e->scale);
            EXPECT_EQ(32.0f, e->offset);
        }));
}

TEST_F(UnitsManagerTest, OdometerText) {
    EXPECT_EQ(0, Run([] {
                  const M& m = Manager();
                  std::string text;
                  // Without an entry for the total odometer: miles, no decimals.
                  m.FormattaDistanzaOdometro(160934.4, text);
                  EXPECT_EQ("100", text);
                  _t_qel_funpos fid;
                  // Marker values: without an odometer entry the call fills in the identifier but
                  // leaves unit and decimals alone, so a caller has to set them beforehand.
                  std::string unit = "untouched";
                  bool metric = false;
                  int decimals = -5;
                  m.GetUnitaSceltaDistanzaXodometerTotDist(fid, unit, metric, decimals);
                  EXPECT_EQ(kOdometer, static_cast<u32>(fid));
                  EXPECT_EQ("untouched", unit);
                  EXPECT_EQ(-5, decimals);

                  // The odometer's own entry replaces the fallback: 12345 m is 12.345 km, shown
                  // with one decimal as 12.3.
                  Profile().WriteFIDUnitAndDecimals(kOdometer, "km", 1);
                  m.FormattaDistanzaOdometro(12345.0, text);
                  EXPECT_EQ("12.3", text);
                  m.GetUnitaSceltaDistanzaXodometerTotDist(fid, unit, metric, decimals);
                  EXPECT_EQ("km", unit);
                  EXPECT_TRUE(metric);
                  EXPECT_EQ(1, decimals);
              }));
}

// Values are kept by channel name as well as identifier, so "Water 3" still reads 0 after the
// other two are set. The stored unit is kept with the value: 212 F read in C becomes 100, while a
// read in the same unit returns 85.5 exactly.
TEST_F(UnitsManagerTest, AutoCalibrationInTheChosenUnit) {
    EXPECT_EQ(0, Run([] {
                  M& m = Manager();
                  EXPECT_EQ(0.0f, m.GetValoreAutoCal(_t_qel_funpos(kWaterTemp), "Water", "C"));
                  m.SetValoreAutoCal(_t_qel_funpos(kWaterTemp), "Water", "C", 85.5f);
                  EXPECT_EQ(85.5f, m.GetValoreAutoCal(_t_qel_funpos(kWaterTemp), "Water", "C"));
                  // Stored in another unit than the chosen one: converted to the asked unit.
                  m.SetValoreAutoCal(_t_qel_funpos(kWaterTemp), "Water 2", "F", 212.0f);
                  EXPECT_NEAR(100.0f, m.GetValoreAutoCal(_t_qel_funpos(kWaterTemp), "Water 2", "C"), 1e-4f);
                  EXPECT_EQ(0.0f, m.GetValoreAutoCal(_t_qel_funpos(kWaterTemp), "Water 3", "C"));
              }));
}

TEST_F(UnitsManagerTest, ChoicesReachTheFileAtExit) {
    EXPECT_EQ(0, Run([] {
                  Manager().SetUnitaScelta(_t_qel_funpos(17), "F");
                  Manager().SetUnitaScelta(_t_qel_funpos(kWaterTemp), "K");
              }));
    // Read only after Run has returned, since the choices are written when the child exits. SetUp
    // made only the "user" folder, so saving also has to create "profiles".
    const std::string text = ReadFile(m_scratch / "user/profiles/units.xml");
    EXPECT_NE(std::string::npos, text.find("<Channel Name=\"Default\" Unit=\"F\" Decimals=\"1\"/>"));
    EXPECT_NE(std::string::npos, text.find("<MeasuredObject Val=\"33\">"));
    // A new process with a new manager, so these answers can come only from the saved file.
    EXPECT_EQ(0, Run([] {
                  // K is not a unit of the water temperature row: its first unit is shown.
                  EXPECT_EQ("C", Manager().GetUnitaSceltaInterna(kWaterTemp, ""));
                  EXPECT_EQ("F", Manager().GetUnitaSceltaInterna(17u, ""));
                  Manager().SetUnitaScelta(_t_qel_funpos(17), "C");
                  // Reset drops the C chosen just before, which has not been saved, and brings
                  // back the F from the file.
                  Manager().Reset();
                  EXPECT_EQ("F", Manager().GetUnitaSceltaInterna(17u, ""));
              }));
}

}  // namespace
