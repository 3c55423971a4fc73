// Settings text files of the run computations: "FIA.txt" (boost
// compliance), "FMI-limiter.txt" (rev limiter), "Exporter.txt" (channel
// export) and the maximum boost table named in "FIA.txt".
//
// Layout shared by the three files: sections between a line "{" and the
// next line "}", keyed by their first line; lines "key=value" whose keys
// match case-insensitively at the start of the line. One carriage return at
// the end of each line is dropped, so CR LF files read as LF files.
#pragma once

#include <list>
#include <map>
#include <string>
#include <vector>

#include "qel_types.h"

// A file of the application directory: dir + '/' + name.
std::string PercorsoCartellaApp(const std::string& dir, const std::string& name);

// Settings of "FIA.txt"; the texts stay as written.
struct SParametriFlagFIA {
    std::string m_strFileMaxPboost;         // "maxpboost="
    std::string m_strPressioneBarometrica;  // "barometricpressure=", bar
    std::string m_strCounterLow;            // "counter_low="
    std::string m_strTriggerLow;            // "trigger_low="
    std::string m_strTriggerHigh;           // "trigger_high="
    std::string m_strDecayApplied;          // "decay_applied="
    std::string m_strPboostMulToMbar;       // "pboost_mul_to_mbar="
    bool m_bOutput = false;                 // "output=1"
    s32 m_iMetodoScaling = 0;               // "pct_scaling=1" / "pct_scaling=2"
    bool m_bFiltraggio = false;             // "filtering=qel_fir_50"
    // Role ("Pboost", "Pboost2nd", "RPM", "Throttle") to channel names, in file order.
    std::map<std::string, std::vector<std::string>> m_mapNomiCanali;

    // The barometric pressure in mbar: false when its text holds no finite
    // number or the pressure is negative.
    bool PressioneBarometricaMbar(float& mbar) const;
};

// Settings of one logger's section of "FMI-limiter.txt".
struct SParametriFlagFMI {
    static constexpr u32 PUNTI_MIN = 3;
    static constexpr u32 PUNTI_MAX = 1000;

    std::string m_strLimiter;    // "limiter="
    std::string m_strPunti;      // "pts_number="
    std::string m_strThreshold;  // "threshold="
    float m_fLimiter = 9000.0f;
    u32 m_uPunti = 4;
    float m_fThreshold = 2000.0f;

    // Whether the points lie in PUNTI_MIN .. PUNTI_MAX.
    bool PuntiAccettabili() const { return m_uPunti >= PUNTI_MIN && m_uPunti <= PUNTI_MAX; }
};

// Settings of "Exporter.txt".
struct SParametriFlagTCR {
    std::vector<std::string> m_vNomiCanali;  // "ch=", file order
    u32 m_uPeriodoMs = 20;                   // from "frq=" (Hz)
};

// The readers only overwrite fields of a record built with its defaults.
// FIA and Exporter: 0 when settings were applied (the racer's section, or
// every line of a file without sections, or nothing for a missing file), -2
// when the file has sections and none is keyed "racer=" + racer.
int LeggiFileSettaggiFIA(const std::string& path, const std::string& racer, SParametriFlagFIA& out);
int LeggiFileSettaggiTCR(const std::string& path, const std::string& racer, SParametriFlagTCR& out);
// 0 when a section keyed by the logger's number (first line without its
// first three characters, e.g. "id=1234") was found and parsed, else -2.
int LeggiFileSettaggiFMI(const std::string& path, unsigned loggerId, SParametriFlagFMI& out);

// The lines applied in order to the record.
void ParsaLineeFIA(const std::list<std::string>& lines, SParametriFlagFIA& out);
void ParsaLineeFMI(const std::list<std::string>& lines, SParametriFlagFMI& out);
void ParsaLineeTCR(const std::list<std::string>& lines, SParametriFlagTCR& out);

// The lines of a settings file, each without one final carriage return;
// none when the file cannot be opened.
std::list<std::string> LeggiRigheImpostazioni(const std::string& path);

// A number from the start of text, read in the classic locale after leading
// white space: true with v set when a number was read; a blank text leaves v
// unchanged and any other text (also "inf", "nan" or a number out of range)
// sets v to 0, both with false.
bool LeggiNumeroImpostazione(const std::string& text, float& v);
bool LeggiNumeroImpostazione(const std::string& text, s32& v);
bool LeggiNumeroImpostazione(const std::string& text, u32& v);

// The maximum boost table "name" of the application directory: lines
// "rpm=bar" with both values above 0, the boost in mbar. path is the table's
// full path. A name holding '/' or ".." is refused as a missing table.
enum class EsitoTabellaMaxPboost {
    Letta,         // at least 2 pairs
    Mancante,      // no lines: missing, unreadable or a refused name
    Insufficiente  // fewer than 2 usable pairs
};
EsitoTabellaMaxPboost LeggiTabellaMaxPboost(const std::string& appDir, const std::string& name,
                                            std::vector<float>& rpm, std::vector<float>& maxMbar,
                                            std::string& path);

// Report texts about the settings files.
// A racer without a section in "FIA.txt".
std::string TestoNessunaSezioneFIA(const std::string& racer);
// A barometric pressure PressioneBarometricaMbar refuses.
extern const char* const TESTO_PRESSIONE_NON_INTERPRETABILE;
// Points outside PUNTI_MIN .. PUNTI_MAX in a logger's section; the report
// line adds its tab before and two line feeds after.
std::string TestoPuntiErratiFMI(u32 points, unsigned loggerId);
