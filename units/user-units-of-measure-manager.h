// The display-unit manager: which unit and how many decimals a channel is shown
// with, answered from the user's unit profile and the channel function
// catalogue; and the per-domain (distance and speed, temperature, pressure)
// metric or imperial factors, texts and formats of the legacy code.
#pragma once

#include <list>
#include <map>
#include <string>
#include <vector>

#include "qel_funzioni_struct.h"

// This header holds the catalogue only through a pointer, so a declaration is enough and its users
// do not have to include the full type.
class IFunzioni;

// What callers program against. Its first part works per channel function on the profile and the
// catalogue, its second part per domain on the legacy factors. SetUnitaScelta links the two:
// choosing a unit for a bare quantity also switches the matching legacy domain.
class IUserUnitOfMeasureManager {
  public:
    // Held separately for distance and speed, temperature, and pressure, so one domain can be
    // imperial while another is metric.
    enum SISTEMA_UNITA { SISTEMA_METRICO = 0, SISTEMA_IMPERIALE = 1 };

    // The process-wide manager, created on the first call.
    static IUserUnitOfMeasureManager& GetReference();

    // Degree sign (UTF-8) before a unit beginning with 'C' or 'F'.
    static std::string ToDisplayUnit(const std::string& unit);
    // The unit without its leading degree sign.
    static std::string FromDisplayUnit(const std::string& unit);

    // Virtual, so that destroying an implementation through this interface also runs its own
    // destructor, which releases the catalogue.
    virtual ~IUserUnitOfMeasureManager() = default;

    virtual void Reset() = 0;
    // Brings the remembered distance and speed units in line with the profile; in the
    // implementation here it does the same as ImpostaDatiXConversioneDistanzaESpeed.
    virtual void EnsureMinimal() = 0;
    // The ids come back sorted by cmpByFID, so entries of the same quantity stand next to each
    // other.
    virtual void GetElencoFID(std::vector<_t_qel_funpos>& fids) const = 0;
    virtual void GetElencoNdecInFID(_t_qel_funpos fid, std::list<std::string>& units) = 0;
    virtual std::string GetNomeFunzione(_t_qel_funpos fid) const = 0;
    // The list is not emptied here, unlike in GetElencoNdecInFID; pass an empty one if only this
    // function's units are wanted.
    virtual void GetListaUdm_Possibili(_t_qel_funpos fid, std::list<std::string>& units) const = 0;
    virtual void GetListaUdm(_t_qel_funpos fid, std::map<std::string, std::string>& units) const = 0;
    // Returns the catalogue's answer for the given unit, or an empty text if there is no
    // catalogue.
    virtual std::string GetCheckUnitaCompatibile(_t_qel_funpos fid, const std::string& unit) const = 0;
    // The unit a channel of this function is shown in.
    virtual std::string GetUnitaSceltaInterna(_t_qel_funpos fid, const std::string& unit) const = 0;
    // For callers that hold the id as a plain word: it wraps the word and forwards to the overload
    // above.
    virtual std::string GetUnitaSceltaInterna(u32 fid, const std::string& unit) const = 0;
    // Text meant for the screen. It can carry a degree sign, so pass it through FromDisplayUnit
    // before handing it to a method that expects a plain unit.
    virtual std::string GetUnitaSceltaPerDisplay(_t_qel_funpos fid, const std::string& unit) const = 0;
    // All three arguments are outputs: fid is overwritten with the distance quantity, and unit is
    // empty when no unit is found.
    virtual void GetUnitaSceltaDistanza(_t_qel_funpos& fid, std::string& unit, bool& metric) const = 0;
    // fid is always set, but the other outputs are written only if the profile has an entry. Give
    // them starting values, as there is no result to test.
    virtual void GetUnitaSceltaDistanzaXodometerTotDist(_t_qel_funpos& fid, std::string& unit, bool& metric,
                                                        int& decimals) const = 0;
    virtual void FormattaDistanzaOdometro(double metres, std::string& text) const = 0;
    // The decimals a channel of this function is shown with in `unit`.
    virtual int GetNumDecimaliDefault(_t_qel_funpos fid, const std::string& unit) const = 0;
    virtual int GetNumDecimaliDefault(u32 fid, const std::string& unit) const = 0;
    // Together with GetNumDecimaliMin this gives the catalogue's range for a function and unit.
    // Both are 0 without a catalogue.
    virtual int GetNumDecimaliMax(_t_qel_funpos fid, const std::string& unit) const = 0;
    virtual int GetNumDecimaliMin(_t_qel_funpos fid, const std::string& unit) const = 0;
    // metric is an input here, choosing which system's units are filtered out, while in
    // GetListaUnitaScelta it is an output.
    virtual void GetListaUnita(_t_qel_funpos fid, std::list<std::string>& units, bool metric) const = 0;
    virtual float GetValoreAutoCal(_t_qel_funpos fid, const std::string& name,
                                   const std::string& unit) const = 0;
    // The unit is stored beside the value, which lets GetValoreAutoCal convert it later if the
    // user has meanwhile chosen another unit.
    virtual void SetValoreAutoCal(_t_qel_funpos fid, const std::string& name, const std::string& unit,
                                  float value) = 0;
    // Keeps the decimals already stored for the function. The units remembered for IsMKS_Distance
    // and IsMKS_Speed are not refreshed by it.
    virtual void SetUnitaScelta(_t_qel_funpos fid, const std::string& unit) = 0;
    // Keeps the stored unit; the unit argument has no effect, because the profile holds one number
    // of decimals per function and not one per unit.
    virtual void SetNumDecimaliDefault(_t_qel_funpos fid, const std::string& unit, int decimals) = 0;
    // Pass null when only the system is of interest; otherwise the remembered unit is copied out.
    virtual bool IsMKS_Distance(std::string* unit) const = 0;
    virtual bool IsMKS_Speed(std::string* unit) const = 0;
    // Call this after changing distance or speed units in the profile, since the two IsMKS methods
    // answer from the copy it takes.
    virtual void ImpostaDatiXConversioneDistanzaESpeed() = 0;
    // Made for showing values, as its result is rounded. For a value that has to be converted
    // back, use ConvertiUibInUiv and ConvertiUivInUib.
    virtual double GetConversione(_t_qel_funpos fid, const std::string& first, const std::string& second,
                                  const double& value, bool adjust) const = 0;
    virtual double ConvertiUivInUib(_t_qel_funpos fid, const std::string& unit, double value) const = 0;
    virtual double ConvertiUibInUiv(_t_qel_funpos fid, const std::string& unit, double value) const = 0;
    // Can be null, which the two conversions above treat as "no conversion" by returning the value
    // unchanged. They read the record at once and do not release it.
    virtual const s_converter_data* GetAllParamConv(_t_qel_funpos fid, const std::string& unit) const = 0;
    // first may be empty, in which case it is filled in from the user's system; it is taken by
    // value for that reason. value is a reference but is not changed.
    virtual double ConvertitoreXudm(std::string first, const std::string& second, double& value,
                                    const double* threshold) const = 0;

    // Unit systems of the legacy code.
    virtual void SetUmisuraD(SISTEMA_UNITA system, bool* changed) = 0;
    // changed may be null. It is set to true when the system differs from the present one and is
    // otherwise left alone, so it must be initialised by the caller.
    virtual void SetUmisuraT(SISTEMA_UNITA system, bool* changed) = 0;
    virtual void SetUmisuraP(SISTEMA_UNITA system, bool* changed) = 0;
    // This and the getters below that return references expose the members themselves: a reference
    // that is kept shows the new value after a switch. Copy the value if the old one is still
    // needed.
    virtual const SISTEMA_UNITA& GetUnitaD() const = 0;
    virtual const SISTEMA_UNITA& GetUnitaT() const = 0;
    virtual const SISTEMA_UNITA& GetUnitaP() const = 0;
    // A divisor: 36 km/h / 3.6 gives 10 m/s. GetConvVelToMs is its reciprocal, for callers that
    // multiply.
    virtual const float& GetSpdDivToMs() const = 0;
    virtual const float& GetConvVelToMs() const = 0;
    virtual const float& GetMetriDivToDist() const = 0;
    virtual const float& GetMetriMulToDist() const = 0;
    virtual const float& GetDistDivToMetri() const = 0;
    virtual const float& GetTempDivToCent() const = 0;
    // Subtract this before dividing by GetTempDivToCent; in the other direction multiply first and
    // then add.
    virtual const float& GetTempAddToCent() const = 0;
    virtual const float& GetPresDivToBar() const = 0;
    virtual const float& GetEscursioneDivToMm() const = 0;
    virtual const float& GetMulMass2Kilo() const = 0;
    virtual const float& GetMulSurf2m2() const = 0;
    // Cached after the first read. SetUmisuraD empties it, so call the getter again after a switch
    // and do not rely on a reference kept from before.
    virtual const std::string& GetStrVelocita() const = 0;
    virtual const std::string& GetStrTemperatura() const = 0;
    virtual const std::string& GetStrPressione() const = 0;
    virtual const std::string& GetStrDistanzaQuadre() const = 0;
    virtual const std::string& GetStrDistanza() const = 0;
    virtual const std::string& GetStrWheelCircQuadre() const = 0;
    virtual const std::string& GetStrWheelCirc() const = 0;
    virtual const std::string& GetFormatoVelocita() const = 0;
    virtual const std::string& GetFormatoTemperatura() const = 0;
    // Two formats for one unit: the one for small pressures carries two decimals more than the one
    // for large pressures, in both systems.
    virtual const std::string& GetFormatoPressioniPiccole() const = 0;
    virtual const std::string& GetFormatoPressioniGrandi() const = 0;
    virtual const std::string& GetFormatoDistanza() const = 0;
    virtual const std::string& GetFormatoWheelCirc() const = 0;
    virtual double ConvertiDistanza(double metres) const = 0;
    virtual void FormattaStringaDistanza(std::string& text, double value) const = 0;
    // 100 in metric and 102 in imperial; it changes with SetUmisuraT alone, as GetCodiceDbPerV
    // does with SetUmisuraD.
    virtual int GetCodiceDbPerT() const = 0;
    virtual int GetCodiceDbPerV() const = 0;
    // 3.28084 in imperial and 1 in metric, so a caller can multiply metres by it without testing
    // the system first.
    virtual const float& ConvMetri2FeetSeImp() const = 0;
    virtual const float& ConvFeet2MetriSeImp() const = 0;
    virtual const float& ConvInchMillimSeImp() const = 0;
    virtual const float& ConvUniDistAlSecToUniVel() const = 0;
};

// The one implementation in use, created inside GetReference. It owns the catalogue but not the
// profile, which it reaches through a shared reference on each use.
class CUserUnitsOfMeasureMgr : public IUserUnitOfMeasureManager {
  public:
    CUserUnitsOfMeasureMgr();
    ~CUserUnitsOfMeasureMgr() override;

    // Copying is ruled out because the destructor releases the catalogue pointer; two copies would
    // release the same object twice.
    CUserUnitsOfMeasureMgr(const CUserUnitsOfMeasureMgr&) = delete;
    CUserUnitsOfMeasureMgr& operator=(const CUserUnitsOfMeasureMgr&) = delete;

    // "mph", "mi", "ft", "in" at the start, or "F".
    static bool IsUnitaImperiale(const std::string& unit);
    // "km", "m/", "cm" at the start, or "m" or "C".
    static bool IsUnitaMKS(const std::string& unit);
    // Quantity, then object, then position, then the whole word.
    static bool cmpByFID(const _t_qel_funpos& a, const _t_qel_funpos& b);

    // The profile's own entry for fid: unit, whether it is not imperial, decimals.
    bool PrelevaSceltaUtente(_t_qel_funpos fid, std::string& unit, bool& metric, int& decimals) const;
    // Determines the user's system from the chosen unit of fid, then lists the units of fid that
    // suit it. metric is an output.
    void GetListaUnitaScelta(_t_qel_funpos fid, std::list<std::string>& units, bool& metric) const;

    // Mass and surface texts follow the distance system, as SetUmisuraD sets them. They are not
    // part of the interface, so they need this concrete type.
    const std::string& GetStrMassa() const { return m_strMassa; }
    const std::string& GetStrSuperficie() const { return m_strSuperficie; }

    void Reset() override;
    void EnsureMinimal() override;
    void GetElencoFID(std::vector<_t_qel_funpos>& fids) const override;
    void GetElencoNdecInFID(_t_qel_funpos fid, std::list<std::string>& units) override;
    std::string GetNomeFunzione(_t_qel_funpos fid) const override;
    void GetListaUdm_Possibili(_t_qel_funpos fid, std::list<std::string>& units) const override;
    void GetListaUdm(_t_qel_funpos fid, std::map<std::string, std::string>& units) const override;
    std::string GetCheckUnitaCompatibile(_t_qel_funpos fid, const std::string& unit) const override;
    std::string GetUnitaSceltaInterna(_t_qel_funpos fid, const std::string& unit) const override;
    std::string GetUnitaSceltaInterna(u32 fid, const std::string& unit) const override;
    std::string GetUnitaSceltaPerDisplay(_t_qel_funpos fid, const std::string& unit) const override;
    void GetUnitaSceltaDistanza(_t_qel_funpos& fid, std::string& unit, bool& metric) const override;
    void GetUnitaSceltaDistanzaXodometerTotDist(_t_qel_funpos& fid, std::string& unit, bool& metric,
                                                int& decimals) const override;
    void FormattaDistanzaOdometro(double metres, std::string& text) const override;
    int GetNumDecimaliDefault(_t_qel_funpos fid, const std::string& unit) const override;
    int GetNumDecimaliDefault(u32 fid, const std::string& unit) const override;
    int GetNumDecimaliMax(_t_qel_funpos fid, const std::string& unit) const override;
    int GetNumDecimaliMin(_t_qel_funpos fid, const std::string& unit) const override;
    void GetListaUnita(_t_qel_funpos fid, std::list<std::string>& units, bool metric) const override;
    float GetValoreAutoCal(_t_qel_funpos fid, const std::string& name,
                           const std::string& unit) const override;
    void SetValoreAutoCal(_t_qel_funpos fid, const std::string& name, const std::string& unit,
                          float value) override;
    void SetUnitaScelta(_t_qel_funpos fid, const std::string& unit) override;
    void SetNumDecimaliDefault(_t_qel_funpos fid, const std::string& unit, int decimals) override;
    bool IsMKS_Distance(std::string* unit) const override;
    bool IsMKS_Speed(std::string* unit) const override;
    void ImpostaDatiXConversioneDistanzaESpeed() override;
    double GetConversione(_t_qel_funpos fid, const std::string& first, const std::string& second,
                          const double& value, bool adjust) const override;
    double ConvertiUivInUib(_t_qel_funpos fid, const std::string& unit, double value) const override;
    double ConvertiUibInUiv(_t_qel_funpos fid, const std::string& unit, double value) const override;
    const s_converter_data* GetAllParamConv(_t_qel_funpos fid, const std::string& unit) const override;
    double ConvertitoreXudm(std::string first, const std::string& second, double& value,
                            const double* threshold) const override;

    void SetUmisuraD(SISTEMA_UNITA system, bool* changed) override;
    void SetUmisuraT(SISTEMA_UNITA system, bool* changed) override;
    void SetUmisuraP(SISTEMA_UNITA system, bool* changed) override;
    const SISTEMA_UNITA& GetUnitaD() const override { return m_sistemaD; }
    const SISTEMA_UNITA& GetUnitaT() const override { return m_sistemaT; }
    const SISTEMA_UNITA& GetUnitaP() const override { return m_sistemaP; }
    const float& GetSpdDivToMs() const override { return m_spdDivToMs; }
    const float& GetConvVelToMs() const override { return m_convVelToMs; }
    const float& GetMetriDivToDist() const override { return m_metriDivToDist; }
    const float& GetMetriMulToDist() const override { return m_metriMulToDist; }
    const float& GetDistDivToMetri() const override { return m_distDivToMetri; }
    const float& GetTempDivToCent() const override { return m_tempDivToCent; }
    const float& GetTempAddToCent() const override { return m_tempAddToCent; }
    const float& GetPresDivToBar() const override { return m_presDivToBar; }
    const float& GetEscursioneDivToMm() const override { return m_escursioneDivToMm; }
    const float& GetMulMass2Kilo() const override { return m_mulMass2Kilo; }
    const float& GetMulSurf2m2() const override { return m_mulSurf2m2; }
    const std::string& GetStrVelocita() const override;
    const std::string& GetStrTemperatura() const override;
    const std::string& GetStrPressione() const override;
    const std::string& GetStrDistanzaQuadre() const override;
    const std::string& GetStrDistanza() const override;
    const std::string& GetStrWheelCircQuadre() const override { return m_strWheelCircQuadre; }
    const std::string& GetStrWheelCirc() const override { return m_strWheelCirc; }
    const std::string& GetFormatoVelocita() const override { return m_formatoVelocita; }
    const std::string& GetFormatoTemperatura() const override { return m_formatoTemperatura; }
    const std::string& GetFormatoPressioniPiccole() const override { return m_formatoPressioniPiccole; }
    const std::string& GetFormatoPressioniGrandi() const override { return m_formatoPressioniGrandi; }
    const std::string& GetFormatoDistanza() const override { return m_formatoDistanza; }
    const std::string& GetFormatoWheelCirc() const override { return m_formatoWheelCirc; }
    double ConvertiDistanza(double metres) const override;
    void FormattaStringaDistanza(std::string& text, double value) const override;
    int GetCodiceDbPerT() const override { return m_codiceDbPerT; }
    int GetCodiceDbPerV() const override { return m_codiceDbPerV; }
    const float& ConvMetri2FeetSeImp() const override { return m_convMetri2FeetSeImp; }
    const float& ConvFeet2MetriSeImp() const override { return m_convFeet2MetriSeImp; }
    const float& ConvInchMillimSeImp() const override { return m_convInchMillimSeImp; }
    const float& ConvUniDistAlSecToUniVel() const override { return m_convUniDistAlSecToUniVel; }

  private:
    // Owned: created in the constructor and released in the destructor. It can be null, so each
    // use must test it first.
    IFunzioni* m_funzioni = nullptr;
    // This and the next three fields are a snapshot of the profile taken by
    // ImpostaDatiXConversioneDistanzaESpeed; they are not updated when a unit is stored.
    bool m_distanzaMKS = true;
    bool m_velocitaMKS = true;
    std::string m_udmDistanza;
    std::string m_udmVelocita;

    // Legacy unit systems and their values (construction: metric, with
    // ConvInchMillimSeImp at 25.4).
    SISTEMA_UNITA m_sistemaD = SISTEMA_METRICO;
    // The starting systems are not read from the profile: the constructor calls no SetUmisura
    // method, so these and the values below hold until the first switch of their domain.
    SISTEMA_UNITA m_sistemaT = SISTEMA_METRICO;
    SISTEMA_UNITA m_sistemaP = SISTEMA_METRICO;
    float m_spdDivToMs = 3.6f;
    // Must stay the reciprocal of m_spdDivToMs. SetUmisuraD keeps the pair in step, so a changed
    // starting value has to be changed in both places.
    float m_convVelToMs = 1.0f / 3.6f;
    float m_metriDivToDist = 1.0f;
    // Reciprocal of m_metriDivToDist, recomputed with it on each switch.
    float m_metriMulToDist = 1.0f;
    float m_distDivToMetri = 1.0f;
    float m_tempDivToCent = 1.0f;
    // Goes with m_tempDivToCent: the pair 1 and 0 leaves Celsius as it is, and 1.8 and 32 describe
    // Fahrenheit.
    float m_tempAddToCent = 0.0f;
    float m_presDivToBar = 1.0f;
    float m_escursioneDivToMm = 1.0f;
    float m_mulMass2Kilo = 1.0f;
    float m_mulSurf2m2 = 1.0f;
    std::string m_strMassa = "kg";
    std::string m_strSuperficie = "m^2";
    std::string m_strWheelCircQuadre = "[mm]";
    std::string m_strWheelCirc = "mm";
    // The formats are printf-style and meant for one floating-point argument, so a replacement
    // must contain exactly one such conversion.
    std::string m_formatoVelocita = "%.1f";
    std::string m_formatoTemperatura = "%.0f";
    std::string m_formatoPressioniPiccole = "%.3f";
    std::string m_formatoPressioniGrandi = "%.1f";
    std::string m_formatoDistanza = "%.1f";
    std::string m_formatoWheelCirc = "%.0f";
    int m_codiceDbPerT = 100;
    int m_codiceDbPerV = 201;
    float m_convMetri2FeetSeImp = 1.0f;
    float m_convFeet2MetriSeImp = 1.0f;
    float m_convInchMillimSeImp = 25.4f;
    float m_convUniDistAlSecToUniVel = 3.6f;

    // Filled from the profile on demand, emptied by the switch of their domain.
    mutable std::string m_strVelocita;
    // Mutable because const getters fill it on first use; an empty text is the sign that it still
    // has to be read.
    mutable std::string m_strTemperatura;
    mutable std::string m_strPressione;
    mutable std::string m_strDistanza;
    // Derived from m_strDistanza, as in "[m]" from "m". Whatever empties one must empty the other,
    // or the two would show different units.
    mutable std::string m_strDistanzaQuadre;
};
