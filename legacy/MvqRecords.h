// Records of the legacy run data file (.mvq): packed, little-endian, as they
// lie in the file. Fields the library does not interpret are kept as bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#define LUNNOME 40
#define MVQ_MAX_NUM_MISURE 250
#define MVQ_MAX_NUM_GIRI 4000
#define MVQ_MAX_NUM_RUNINFO 4000
#define MVQ_MAX_NUM_MATHCONST 50
#define MVQ_MAX_DIM_BUF_CAMPIONI (32u * 1024u * 1024u)

// Signature of every run file: the bytes 'V' 'M'.
static const uint16_t MVQ_SIGNATURE = 0x4D56;

#pragma pack(push, 1)

// Test description (all versions).
struct ST_DESCPROVA {
    uint16_t wSignature;
    uint16_t wVersione;
    uint8_t res4[40];
    char szDataOra[40];           // "%d-%d-%d %d:%d:%d": day-month-year hour:minute:second
    uint32_t dwLunghezzaFile;     // file length
    uint32_t dwDurata;            // test duration, ms
    uint32_t dwDimFloat;          // bytes of the float sample area
    int16_t nMisure;              // measures, physical and math
    int16_t nGiri;                // laps
    int16_t nMisureFisiche;       // physical measures (the first ones)
    uint16_t nMisureMatematiche;  // math measures
    uint32_t dwDurataCampioni;
    uint32_t dwSommaTempiGiro;
    uint8_t res112[6];
    int16_t nDistcode;  // reference-speed measure, -1 none
    uint8_t bTipoMemoria;
    uint32_t dwDimRaw;  // bytes of the raw sample area
    uint16_t wGiroMigliore;
    uint32_t dwTempoMigliore;  // 0xFFFFFFFF none
    uint8_t res131[5];
    uint16_t wFwVersione;  // high byte, low byte
    uint32_t dwFwRelease;  // major 20-27, minor 12-19, build 4-11, letter 0-3
    uint8_t bFwVersione3;  // third part of the firmware version
    uint32_t dwIdLogger;   // from version 452 on
    uint16_t wRunMigliore;
    uint8_t res149;
};

// Second test description (versions 500 and above).
struct ST_DESCPROVA2 {
    uint32_t dwOffsetImmagine;  // version 500: file offset of the memory image
    uint8_t res4[8];
    uint32_t dwTipoLogger;
    uint8_t res16[2];
    uint16_t nRun;  // run records
    uint8_t res20[2];
    uint16_t nExtra;  // extra records
    uint8_t res24[2];
    uint16_t wGiroMiglioreVero;
    uint16_t wRunMiglioreVero;
    uint32_t dwTempoMiglioreVero;  // 0xFFFFFFFF none
    uint32_t dwGpsDataVersion;
    uint8_t res38[2];
    uint16_t wFunzioniPresenti;
    uint8_t res42[832];
};

// Names.
struct ST_PARGAR {
    char szVeicolo[LUNNOME];
    char szPista[LUNNOME];
    char szPilota[LUNNOME];
    char szProva[LUNNOME];
    uint8_t res160[200];
};

// Further names (versions 500 and above).
struct ST_PARGAR2 {
    char szCampionato[LUNNOME];
    uint8_t res40[556];
    int32_t nCodiceSede;  // venue code
    uint8_t res600[64];
};

// Logger information (versions 600 and 700).
struct ST_LOGGERINFO {
    uint8_t res0[4];
    uint32_t dwCodiceLogger;
    uint8_t res8[8];
    uint32_t dwSerialeLogger;
    uint8_t res20[112];
};

// Measure record of versions 100, 200 and 320.
struct ST_OLDDESCMISURE {
    char szNome[20];
    char szUdm[10];
    uint16_t wPrimo;
    uint16_t wSecondo;
    uint8_t res34[2];
    uint16_t wSensore;
    float fMin;
    float fMax;
    int16_t nFrequenza;  // index; above 5 counts as 1
    uint8_t res48[2];
    float fTerzo;
    float fQuarto;
    float fParametri[5];
    uint8_t res78[20];
};

// Measure record.
struct ST_DESCMISURE {
    char szNome[20];
    char szUdm[10];
    uint64_t qwPrimo;
    uint64_t qwSecondo;
    uint32_t dwPredefinita;  // 2 built-in math measure, 1 converted old file
    uint64_t qwRiservato;
    uint8_t res58[28];
    uint16_t wSmooth;
    uint16_t wSensore;  // 71 math measure, 0 none
    uint8_t res90[2];
    uint16_t wCategoria;  // 3 speed, 4 no sensor
    int16_t nFrequenza;   // sampling frequency code
    uint32_t dwNumCampioni;
    float fMin;
    float fMax;
    float fTerzo;
    float fQuarto;
    float fParametri[5];
    float fUlteriori[5];
    float fGuadagno;
    float fOffset;
    char szFormula[256];
    char szFormula2[256];
    uint32_t dwMath676;
    uint64_t qwMathCorrente;  // 1: written as a math measure by the current format
    uint8_t b688;
    uint8_t b689;
    uint16_t wTipoFunzioneMat;  // math function kind
    uint64_t qwMantieniValori;  // 1 keeps the two working values
};

// Second measure record (versions 500 and above).
struct ST_DESCMISURE2 {
    uint8_t res0[100];
    uint32_t dwFunzione;  // 97 never a speed, 98 step-time statistics
    uint32_t dwPosizione;
    uint8_t bNega;
    uint8_t res109[2];
    uint8_t bNoConversione;
    uint8_t res112;
    uint8_t b113;
    uint8_t b114;
    uint8_t res115[241];
};

// Lap record.
struct ST_DATIGIRO {
    uint32_t dwTinit;  // lap start, ms from the test start
    uint32_t dwTempoGiro;
    uint8_t res8[8];
    uint16_t wNumGiro;
    uint8_t res18[16];
    uint32_t dwNumCampioni;
    uint8_t bTipoGiro;  // how the lap was closed
    uint8_t res39[44];
    uint16_t wNumRun;
    uint8_t res85[27];
    uint16_t wAbilitato;
    uint8_t res114[8];  // cleared when the lap time is 0
    uint32_t dwTempoGiroVero;
    uint8_t res126[12];
};

struct ST_DATIGIRO2 {
    uint8_t dati[126];
};

struct ST_EXTRA64 {
    uint8_t dati[64];
};

// Run record (versions 600 and 700).
struct ST_RUNINFO {
    uint16_t wNumRun;
    uint8_t dati[4098];
};

// Header of a group of records (versions 600 and 700).
struct ST_PARTHEADER {
    uint8_t res0[4];
    uint32_t dwChecksum;  // sum of the checksums of the group's records
    uint8_t res8[24];
};

#pragma pack(pop)

static_assert(sizeof(ST_DESCPROVA) == 150, "ST_DESCPROVA");
static_assert(offsetof(ST_DESCPROVA, szDataOra) == 44, "date");
static_assert(offsetof(ST_DESCPROVA, dwLunghezzaFile) == 84, "length");
static_assert(offsetof(ST_DESCPROVA, nMisure) == 96, "measures");
static_assert(offsetof(ST_DESCPROVA, nDistcode) == 118, "reference speed");
static_assert(offsetof(ST_DESCPROVA, dwDimRaw) == 121, "raw bytes");
static_assert(offsetof(ST_DESCPROVA, dwTempoMigliore) == 127, "best time");
static_assert(offsetof(ST_DESCPROVA, wFwVersione) == 136, "firmware");
static_assert(offsetof(ST_DESCPROVA, dwIdLogger) == 143, "logger id");
static_assert(offsetof(ST_DESCPROVA, wRunMigliore) == 147, "best run");
static_assert(sizeof(ST_DESCPROVA2) == 874, "ST_DESCPROVA2");
static_assert(offsetof(ST_DESCPROVA2, dwTipoLogger) == 12, "logger type");
static_assert(offsetof(ST_DESCPROVA2, nRun) == 18, "runs");
static_assert(offsetof(ST_DESCPROVA2, nExtra) == 22, "extra");
static_assert(offsetof(ST_DESCPROVA2, dwTempoMiglioreVero) == 30, "best true time");
static_assert(offsetof(ST_DESCPROVA2, dwGpsDataVersion) == 34, "gps version");
static_assert(offsetof(ST_DESCPROVA2, wFunzioniPresenti) == 40, "functions present");
static_assert(sizeof(ST_PARGAR) == 360, "ST_PARGAR");
static_assert(offsetof(ST_PARGAR, szProva) == 120, "test name");
static_assert(sizeof(ST_PARGAR2) == 664, "ST_PARGAR2");
static_assert(offsetof(ST_PARGAR2, nCodiceSede) == 596, "venue code");
static_assert(sizeof(ST_LOGGERINFO) == 132, "ST_LOGGERINFO");
static_assert(offsetof(ST_LOGGERINFO, dwSerialeLogger) == 16, "serial");
static_assert(sizeof(ST_OLDDESCMISURE) == 98, "ST_OLDDESCMISURE");
static_assert(offsetof(ST_OLDDESCMISURE, wSensore) == 36, "old sensor");
static_assert(offsetof(ST_OLDDESCMISURE, nFrequenza) == 46, "old frequency");
static_assert(offsetof(ST_OLDDESCMISURE, fParametri) == 58, "old parameters");
static_assert(sizeof(ST_DESCMISURE) == 700, "ST_DESCMISURE");
static_assert(offsetof(ST_DESCMISURE, dwPredefinita) == 46, "built-in");
static_assert(offsetof(ST_DESCMISURE, wSmooth) == 86, "smoothing");
static_assert(offsetof(ST_DESCMISURE, wCategoria) == 92, "category");
static_assert(offsetof(ST_DESCMISURE, dwNumCampioni) == 96, "samples");
static_assert(offsetof(ST_DESCMISURE, fParametri) == 116, "parameters");
static_assert(offsetof(ST_DESCMISURE, fGuadagno) == 156, "gain");
static_assert(offsetof(ST_DESCMISURE, szFormula) == 164, "formula");
static_assert(offsetof(ST_DESCMISURE, szFormula2) == 420, "second formula");
static_assert(offsetof(ST_DESCMISURE, qwMathCorrente) == 680, "current math");
static_assert(offsetof(ST_DESCMISURE, wTipoFunzioneMat) == 690, "math kind");
static_assert(offsetof(ST_DESCMISURE, qwMantieniValori) == 692, "keep values");
static_assert(sizeof(ST_DESCMISURE2) == 356, "ST_DESCMISURE2");
static_assert(offsetof(ST_DESCMISURE2, dwFunzione) == 100, "function");
static_assert(offsetof(ST_DESCMISURE2, bNega) == 108, "negation");
static_assert(offsetof(ST_DESCMISURE2, bNoConversione) == 111, "conversion");
static_assert(offsetof(ST_DESCMISURE2, b114) == 114, "b114");
static_assert(sizeof(ST_DATIGIRO) == 138, "ST_DATIGIRO");
static_assert(offsetof(ST_DATIGIRO, wNumGiro) == 16, "lap number");
static_assert(offsetof(ST_DATIGIRO, dwNumCampioni) == 34, "lap samples");
static_assert(offsetof(ST_DATIGIRO, bTipoGiro) == 38, "lap kind");
static_assert(offsetof(ST_DATIGIRO, wNumRun) == 83, "run number");
static_assert(offsetof(ST_DATIGIRO, wAbilitato) == 112, "enabled");
static_assert(offsetof(ST_DATIGIRO, dwTempoGiroVero) == 122, "true lap time");
static_assert(sizeof(ST_DATIGIRO2) == 126, "ST_DATIGIRO2");
static_assert(sizeof(ST_EXTRA64) == 64, "ST_EXTRA64");
static_assert(sizeof(ST_RUNINFO) == 4100, "ST_RUNINFO");
static_assert(sizeof(ST_PARTHEADER) == 32, "ST_PARTHEADER");
static_assert(offsetof(ST_PARTHEADER, dwChecksum) == 4, "group checksum");
