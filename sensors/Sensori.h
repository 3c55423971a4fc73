// The legacy sensor conversion service: raw 16-bit samples of a legacy measure
// to engineering values in the unit the measure is shown in, the measure's
// display attributes, sampling-frequency codes, and values back to raw samples.
#pragma once

#include <string>

#include "DBSensori.h"
#include "user-units-of-measure-manager.h"

struct SRigaCategoria;
struct SRigaFrequenza;

class CSensori {
  public:
    static constexpr float cVelocitaMinima = 1.8f;          // km/h
    static constexpr float cStepTimeMassima = 2.5f;         // s
    static constexpr float cConversioneMinKm_Kmh = 60.0f;   // km/h = 60 / pace
    static constexpr float cConversioneM_s_Min_Km = 0.06f;  // m/s to km per minute

    // Sampling-frequency rows, selected by position (code 0 to 14).
    static const SRigaFrequenza* const m_freqtable;
    // Sensor code -> category of rebuilt raw data.
    static const SRigaCategoria* const m_sensore;

    // Both are borrowed; db lives for one read.
    CSensori(IUserUnitOfMeasureManager& uom, CDBSensori* db);
    virtual ~CSensori();

    CSensori(const CSensori&) = delete;
    CSensori& operator=(const CSensori&) = delete;

    IUserUnitOfMeasureManager* GetSistemaMisura() const { return m_uom; }

    // Converts n raw samples of one measure (sensor code, five parameters, 10-byte
    // unit field) into values in the measure's displayed unit. Always true.
    bool ConversioneMisuraAnalisiNew(int code, float* params, const char* unitField, short* raw, unsigned n,
                                     float* out);
    // Polynomial a0 + a1 x + ... + a4 x^4 of each valid sample, then scale, offset,
    // reciprocal and gate.
    void ConvertiMisura5coeff(short* raw, float* out, unsigned n, float a0, float a1, float a2, float a3,
                              float a4, float K, float O, int reciprocal, bool gate, bool keepBelow, float T);

    // The unit field holds a display description (first byte 9 or 11).
    bool IsGestitaStringaUI(const char* unitField) const;
    // Displayed-unit code, decimals and base-unit override (-1 when none) of a unit field.
    bool DecodeStringaUI(const char* unitField, int& displayedCode, int& decimals, int& override) const;

    // Broken line of 16 points over each sample.
    void ConvertiMisuraSpezzata(short* raw, float* out, unsigned n, int (*table)[2], float K, float O);
    // 0 and *out on the line at x; 502 when x is above 4096, 501 when no segment holds x.
    int CalcolaSpezzataFloat(int x, int (*table)[2], float* out);

    // Conversion by the formula of a sensor code; *notFound = 1 when the code has none.
    void ConvertiMisura(short code, const short* raw, float* out, const float* params, unsigned n,
                        unsigned char* notFound, float K, float O, int inverse);

    // Display attributes of a measure; the name does not change the answer.
    int GetNDecimali(const std::string& name, const char* unitField, int code) const;
    std::string GetFormatoUIVis(const std::string& name, const char* unitField, int code) const;
    std::string GetStringaUIVis(const std::string& name, const char* unitField, int code) const;
    // Text of the base unit behind a displayed-unit code; empty when unknown.
    std::string GetStringaBaseUniMisVis(int displayedCode) const;

    // Sampling-frequency codes: rate in Hz and interval in ms, and back.
    bool GetHertz(short code, short* hz) const;
    bool GetInterval(short code, short* ms) const;
    bool GetCodeFromHertz(short hz, short* code) const;
    bool GetCodeFromInterval(short ms, short* code) const;

    // Values back to raw samples; may rewrite the code and the parameters, and
    // writes the category.
    void InversaConvertiMisura(short* code, short* category, const float* values, short* raw, float* params,
                               unsigned n);
    // The category row of a code (54 and 56 are replaced by 82 and 84 first); the
    // row of code 70 when the code has none.
    const SRigaCategoria* CercaSensore(short* code) const;

    // Curve evaluators over (input, output) points 0 to last, inputs rising or falling.
    static float ConvCrescere(int x, const int* curve, int last);
    static float ConvDecrescere(int x, const int* curve, int last);

  private:
    void FRpm(const short* raw, float* out, const float* params, unsigned n, float K, float O);
    void FRegimeRotazione(const short* raw, float* out, const float* params, unsigned n, float K, float O);
    void Fvelkm(const short* raw, float* out, const float* params, unsigned n, float K, float O);
    void FTemFeKo(const short* raw, float* out, unsigned n, float K, float O);
    void FPotlin(const short* raw, float* out, const float* params, unsigned n, float K, float O);
    void FPotlinC(const short* raw, float* out, const float* params, unsigned n, float K, float O);
    void FPotlinmm(const short* raw, float* out, const float* params, unsigned n, float K, float O);
    void FAccT(const short* raw, float* out, const float* params, unsigned n, float K, float O);
    void FAccV(const short* raw, float* out, const float* params, unsigned n, float K, float O);
    void Flambda(const short* raw, float* out, unsigned n, float K, float O);
    void F05V(const short* raw, float* out, const float* params, unsigned n, float K, float O);
    void F050MV(const short* raw, float* out, const float* params, unsigned n, float K, float O);
    void F0500MV(const short* raw, float* out, const float* params, unsigned n, float K, float O);
    void FOldSensor(const short* raw, float* out, const float* params, unsigned n, float K, float O);
    void FPitot(const short* raw, float* out, const float* params, unsigned n, float K, float O);
    void FGyro(const short* raw, float* out, const float* params, unsigned n, float K, float O);
    void FGiuntoF(const short* raw, float* out, unsigned n, float K, float O);
    void FVDOP2(const short* raw, float* out, unsigned n, float K, float O);
    void FVDOP5(const short* raw, float* out, unsigned n, float K, float O);
    void FVDOP10(const short* raw, float* out, unsigned n, float K, float O);
    void FTOlioRen(const short* raw, float* out, unsigned n, float K, float O);
    void FNGKLambda(const short* raw, float* out, unsigned n, float K, float O);
    void FVDOT120(const short* raw, float* out, unsigned n, float K, float O);
    void FVDOT150(const short* raw, float* out, unsigned n, float K, float O);
    void FVDOT200(const short* raw, float* out, unsigned n, float K, float O);
    void FDetonazione(const short* raw, float* out, unsigned n, float K, float O);
    void FBatteria(const short* raw, float* out, unsigned n, float K, float O);
    void FGiuntoFBelvoPro(const short* raw, float* out, unsigned n, float K, float O);
    void FBatteriaBelvoPro(const short* raw, float* out, unsigned n, float K, float O);
    void FTH2OClio(const short* raw, float* out, unsigned n, float K, float O);
    void FTH2OF2000DPS(const short* raw, float* out, unsigned n, float K, float O);
    void FTAirF2000(const short* raw, float* out, unsigned n, float K, float O);
    void FPOilRenault(const short* raw, float* out, unsigned n, float K, float O);
    void FTH2OSuzukiSS(const short* raw, float* out, unsigned n, float K, float O);
    void FQuartica(const short* raw, float* out, const float* params, unsigned n, float K, float O);
    void FPAirRenault(const short* raw, float* out, unsigned n, float K, float O);
    void FTH2OF2000QEL(const short* raw, float* out, unsigned n, float K, float O);
    void FGearSens(const short* raw, float* out, const float* params, unsigned n, float K, float O);
    void FTEMPTQ(const short* raw, float* out, unsigned n, float K, float O);
    void FTEMPTQ10(const short* raw, float* out, unsigned n, float K, float O);
    void FPresAirbox(const short* raw, float* out, unsigned n, float K, float O);
    void FPresAirbox2(const short* raw, float* out, unsigned n, float K, float O);
    void FGearSensCalc(const short* raw, float* out, const float* params, unsigned n, float K, float O);
    void FDatiTalQuali(const short* raw, float* out, unsigned n, float K, float O);
    void FDatiImportati(const short* raw, float* out, const float* params, unsigned n, float K, float O);
    void Fcnull(const short* raw, float* out, unsigned n, float K, float O, int inverse);

    CDBSensori* m_db;
    IUserUnitOfMeasureManager* m_uom;
};
