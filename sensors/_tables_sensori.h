// Constant tables of the legacy sensor database and of the sensor conversion
// service, one row per entry, in the order they are inserted or scanned.
#pragma once

#include "qel_types.h"

// Base-unit code -> unit text.
struct SRigaStringaUnita {
    u8 codice;
    const char* testo;
};
extern const SRigaStringaUnita kStringheUnita[];
extern const unsigned kNumStringheUnita;

// Displayed-unit code -> base-unit code.
struct SRigaUnitaVisualizzata {
    int codice;
    u8 base;
};
extern const SRigaUnitaVisualizzata kUnitaVisualizzate[];
extern const unsigned kNumUnitaVisualizzate;

// Linear conversion between two base units, y = x * scala + offset.
struct SRigaConvUnitaBase {
    u8 da;
    u8 a;
    float scala;
    float offset;
    int reciproco;
};
extern const SRigaConvUnitaBase kConvUnitaBase[];
extern const unsigned kNumConvUnitaBase;

// Where the coefficients of a sensor row come from.
enum eCoefficienti {
    kCoeffDati,     // calibrated values
    kCoeffNonDati,  // not given: the raw value, (0, 0, 0, 1, 0)
    kCoeffNonLetti  // the row does not convert by polynomial; never read
};

// Legacy sensor: base unit, conversion kind, coefficients x^4, x^3, x^2, x, 1.
struct SRigaSensore {
    int codice;
    u8 unita;
    u8 tipo;
    double coeff[5];
    eCoefficienti origine;
};
extern const SRigaSensore kSensori[];
extern const unsigned kNumSensori;

// Broken line of 16 points (input, output).
struct SRigaSpezzata {
    u8 chiave;
    int punti[16][2];
};
extern const SRigaSpezzata kSpezzate[];
extern const unsigned kNumSpezzate;

// Calibration curves of the sensor formulas (input -> output).
extern const int TABFeKo_a[15][2];
extern const int TH20Clio_a[12][2];
extern const int TH20F2000DPS_a[15][2];
extern const int TH20F2000QEL_a[15][2];
extern const int TAirF2000_a[10][2];
extern const int POilRenault_a[6][2];
extern const int PAirRenault_a[2][2];
extern const int PresAirbox_a[2][2];
extern const int PresAirbox_b[2][2];
extern const int TH2OSuzSupSport_a[12][2];

// Pulse factors of the rpm inputs, indexed 0 to 6.
extern const float kFattoriImpulsi[7];

// How a measure is shown when its unit field holds no display description.
enum eFormatoVis {
    kFormatoFisso,            // the row's own format
    kFormatoPressioniGrandi,  // the manager's large-pressure format
    kFormatoPressioniPiccole  // the manager's small-pressure format
};
enum eTestoVis {
    kTestoMisura,    // the measure's stored text
    kTestoFisso,     // the row's own text
    kTestoPressione  // the manager's pressure unit text
};
struct SSceltaVisualizzazione {
    int codice;
    int decimali;
    eFormatoVis formato;
    const char* fmt;
    eTestoVis testo;
    const char* udm;
};
extern const SSceltaVisualizzazione kSceltaVisualizzazione[];
extern const unsigned kNumSceltaVisualizzazione;

// Sampling-frequency rows; a row's position selects it.
struct SRigaFrequenza {
    u16 codice;
    u16 hz;
    u16 ms;
};
extern const SRigaFrequenza kFrequenze[];
extern const unsigned kNumFrequenze;

// Sensor code -> category of the rebuilt raw data.
struct SRigaCategoria {
    u16 codice;
    u16 categoria;
};
extern const SRigaCategoria kCategorie[];
extern const unsigned kNumCategorie;
