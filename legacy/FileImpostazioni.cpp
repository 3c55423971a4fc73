/*
 * Turns settings text files into parameter structures and a pressure table, and words the messages
 * that ask for a file to be edited. A file is read into lines and cut into brace sections, and one
 * section is picked by its first line: the racer for FIA and TCR, the logger id for FMI. Keys are
 * matched in lower case while values keep their original case. The FIA barometric pressure stays
 * text until asked for, FMI numbers are converted at the end of parsing, and the table is read
 * without sections.
 */
#include "FileImpostazioni.h"

#include <cmath>
#include <locale>
#include <sstream>

#include "filesystem.h"
#include "i-string-transform.h"
#include "strconv-num.h"
#include "strconv.h"

std::string PercorsoCartellaApp(const std::string& dir, const std::string& name) {
    return dir + '/' + name;
}

namespace {

typedef std::list<std::string> Righe;

template <typename T>
bool LeggiNumero(const std::string& text, T& v) {
    // Blank text leaves v as it was, so the caller's default survives, while unreadable text sets
    // v to 0. Text after the number is ignored: "12 Hz" reads as 12.
    if (text.find_first_not_of(" \t\n\v\f\r") == std::string::npos) return false;
    std::istringstream is(text);
    // Keeps the decimal separator a point whatever the global locale is.
    is.imbue(std::locale::classic());
    T x = 0;
    is >> x;
    v = is.fail() ? 0 : x;
    return !is.fail();
}

std::string Minuscolo(const std::string& s) {
    std::string m = s;
    CTrasform::ToLower(m);
    return m;
}

bool IniziaCon(const std::string& s, const char* key) {
    return s.compare(0, std::char_traits<char>::length(key), key) == 0;
}

// The value after a prefix key, or false when the lower-case line does not
// begin with it.
bool Valore(const std::string& line, const std::string& lower, const char* key, std::string& value) {
    if (!IniziaCon(lower, key)) return false;
    value = line.substr(std::char_traits<char>::length(key));
    return true;
}

// Sections in file order: the lines strictly between a "{" and the next "}".
std::vector<Righe> Sezioni(const Righe& lines) {
    std::vector<Righe> out;
    auto it = lines.begin();
    for (;;) {
        while (it != lines.end() && *it != "{") ++it;
        if (it == lines.end()) break;
        auto end = ++it;
        while (end != lines.end() && *end != "}") ++end;
        // An unclosed section is dropped; a "{" inside an open section counts as an ordinary line.
        if (end == lines.end()) break;
        out.emplace_back(it, end);
        it = ++end;
    }
    return out;
}

// The racer's section applied by parse, or every line of a file without
// sections.
template <typename R>
int ApplicaPerPilota(const Righe& lines, const std::string& racer, R& out, void (*parse)(const Righe&, R&)) {
    const std::vector<Righe> sections = Sezioni(lines);
    // Without a complete section the lines apply to whichever racer is asked for, and an empty
    // list succeeds with out unchanged.
    if (sections.empty()) {
        parse(lines, out);
        return 0;
    }
    std::map<std::string, const Righe*> byKey;
    // emplace keeps the first of two sections with the same opening line. The pointers stay valid
    // because sections is not changed afterwards.
    for (const Righe& s : sections)
        if (!s.empty()) byKey.emplace(s.front(), &s);
    const auto found = byKey.find("racer=" + racer);
    if (found == byKey.end()) return -2;
    parse(*found->second, out);
    return 0;
}

}  // namespace

bool LeggiNumeroImpostazione(const std::string& text, float& v) {
    return LeggiNumero(text, v);
}
bool LeggiNumeroImpostazione(const std::string& text, s32& v) {
    return LeggiNumero(text, v);
}
bool LeggiNumeroImpostazione(const std::string& text, u32& v) {
    return LeggiNumero(text, v);
}

std::list<std::string> LeggiRigheImpostazioni(const std::string& path) {
    std::list<std::string> lines;
    IFileSystem::LeggiFileAsTextLines(path, lines);
    // A carriage return left at the end would defeat the exact "{" and "}" tests in Sezioni.
    for (std::string& l : lines)
        if (!l.empty() && l.back() == '\r') l.pop_back();
    return lines;
}

bool SParametriFlagFIA::PressioneBarometricaMbar(float& mbar) const {
    float bar = -10.0f;
    if (!LeggiNumeroImpostazione(m_strPressioneBarometrica, bar)) return false;
    const float p = bar * 1000.0f;
    // 1.013 becomes 1013 mbar; a negative or overflowing result is refused and mbar stays
    // untouched.
    if (!std::isfinite(p) || p < 0) return false;
    mbar = p;
    return true;
}

void ParsaLineeFIA(const std::list<std::string>& lines, SParametriFlagFIA& out) {
    struct STesto {
        const char* key;
        std::string SParametriFlagFIA::*field;
    };
    static const STesto testi[] = {
        {"counter_low=", &SParametriFlagFIA::m_strCounterLow},
        {"trigger_low=", &SParametriFlagFIA::m_strTriggerLow},
        {"trigger_high=", &SParametriFlagFIA::m_strTriggerHigh},
        {"decay_applied=", &SParametriFlagFIA::m_strDecayApplied},
        {"pboost_mul_to_mbar=", &SParametriFlagFIA::m_strPboostMulToMbar},
    };
    static const char* const ruoli[][2] = {
        {"pboost=", "Pboost"}, {"pboost2nd=", "Pboost2nd"}, {"rpm=", "RPM"}, {"throttle=", "Throttle"}};
    for (const std::string& line : lines) {
        const std::string lower = Minuscolo(line);
        std::string v;
        if (Valore(line, lower, "barometricpressure=", v)) {
            out.m_strPressioneBarometrica = v;
            continue;
        }
        bool done = false;
        // The "=" in each key keeps "pboost=" from catching a "pboost2nd=" line. Repeated lines
        // add names in file order, whereas a repeated plain text key replaces the earlier value.
        for (const auto& r : ruoli)
            if (!done && Valore(line, lower, r[0], v)) {
                out.m_mapNomiCanali[r[1]].push_back(v);
                done = true;
            }
        if (done) continue;
        if (Valore(line, lower, "maxpboost=", v)) {
            out.m_strFileMaxPboost = IStrConv::convert_utf8_to_stringa(v);
        } else if (lower == "output=1") {
            // The whole line must match, and no line parsed here switches the flag back off.
            out.m_bOutput = true;
        } else if (lower == "pct_scaling=1") {
            out.m_iMetodoScaling = 1;
        } else if (lower == "pct_scaling=2") {
            out.m_iMetodoScaling = 2;
        } else if (lower == "filtering=qel_fir_50") {
            out.m_bFiltraggio = true;
        } else {
            for (const STesto& t : testi)
                if (Valore(line, lower, t.key, v)) {
                    out.*t.field = v;
                    break;
                }
        }
    }
}

void ParsaLineeFMI(const std::list<std::string>& lines, SParametriFlagFMI& out) {
    for (const std::string& line : lines) {
        const std::string lower = Minuscolo(line);
        std::string v;
        if (Valore(line, lower, "limiter=", v))
            out.m_strLimiter = v;
        else if (Valore(line, lower, "pts_number=", v))
            out.m_strPunti = v;
        else if (Valore(line, lower, "threshold=", v))
            out.m_strThreshold = v;
    }
    // Converting after the loop makes the last line of each key count. A blank text leaves its
    // number as out held it.
    LeggiNumeroImpostazione(out.m_strLimiter, out.m_fLimiter);
    LeggiNumeroImpostazione(out.m_strPunti, out.m_uPunti);
    LeggiNumeroImpostazione(out.m_strThreshold, out.m_fThreshold);
}

void ParsaLineeTCR(const std::list<std::string>& lines, SParametriFlagTCR& out) {
    for (const std::string& line : lines) {
        std::string v;
        if (Valore(line, Minuscolo(line), "ch=", v)) out.m_vNomiCanali.push_back(v);
    }
}

int LeggiFileSettaggiFIA(const std::string& path, const std::string& racer, SParametriFlagFIA& out) {
    return ApplicaPerPilota(LeggiRigheImpostazioni(path), racer, out, &ParsaLineeFIA);
}

int LeggiFileSettaggiTCR(const std::string& path, const std::string& racer, SParametriFlagTCR& out) {
    const Righe lines = LeggiRigheImpostazioni(path);
    // "frq=" applies wherever it stands; the last usable one wins. Rates
    // above 2000 Hz would give a 0 ms period: they leave it unchanged.
    for (const std::string& line : lines) {
        std::string v;
        if (!Valore(line, Minuscolo(line), "frq=", v)) continue;
        s32 hz = 0;
        LeggiNumeroImpostazione(v, hz);
        // Unreadable text leaves hz at 0, which fails this test. Adding a half rounds to the
        // nearest millisecond: 400 Hz gives 2.5 + 0.5, so 3 ms, and 30 Hz gives 33 ms.
        if (hz >= 1 && hz <= 2000)
            out.m_uPeriodoMs = static_cast<u32>(1000.0f / static_cast<float>(hz) + 0.5f);
    }
    // The period is already stored even when this returns -2 for a racer without a section.
    return ApplicaPerPilota(lines, racer, out, &ParsaLineeTCR);
}

int LeggiFileSettaggiFMI(const std::string& path, unsigned loggerId, SParametriFlagFMI& out) {
    const std::string wanted = IStrConvNum::convert_U32toA(loggerId);
    for (const Righe& s : Sezioni(LeggiRigheImpostazioni(path))) {
        // The first three characters are skipped unread: in "id=1234" the rest must equal the
        // whole decimal id. The size test comes first because compare throws when its start lies
        // past the end.
        if (s.empty() || s.front().size() < 3 || s.front().compare(3, std::string::npos, wanted) != 0)
            continue;
        ParsaLineeFMI(s, out);
        return 0;
    }
    return -2;
}

EsitoTabellaMaxPboost LeggiTabellaMaxPboost(const std::string& appDir, const std::string& name,
                                            std::vector<float>& rpm, std::vector<float>& maxMbar,
                                            std::string& path) {
    rpm.clear();
    maxMbar.clear();
    // Set before the checks, so the caller has the path even when the table is missing.
    path = PercorsoCartellaApp(appDir, name);
    // The name comes from a settings file: it may only name a file of the
    // application directory.
    if (name.find('/') != std::string::npos || name.find("..") != std::string::npos)
        return EsitoTabellaMaxPboost::Mancante;
    const Righe lines = LeggiRigheImpostazioni(path);
    if (lines.empty()) return EsitoTabellaMaxPboost::Mancante;
    for (const std::string& line : lines) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        float speed = 0, bar = 0;
        if (!LeggiNumeroImpostazione(line.substr(0, eq), speed) ||
            !LeggiNumeroImpostazione(line.substr(eq + 1), bar))
            continue;
        const float mbar = bar * 1000.0f;
        // "3000=1.5" adds 3000 rpm with 1500 mbar. Both lists grow together, so equal indexes form
        // one point, and points keep file order.
        if (speed > 0 && bar > 0 && std::isfinite(mbar)) {
            rpm.push_back(speed);
            maxMbar.push_back(mbar);
        }
    }
    return rpm.size() < 2 ? EsitoTabellaMaxPboost::Insufficiente : EsitoTabellaMaxPboost::Letta;
}

// The sample puts racer= directly after the brace because the lookup reads only a section's first
// line.
std::string TestoNessunaSezioneFIA(const std::string& racer) {
    return "No matching vehicle, please edit file FIA.txt and add a section with correct values \n{\nracer=" +
           racer + "\n}\n";
}

const char* const TESTO_PRESSIONE_NON_INTERPRETABILE =
    "Can't interpret Barometric Pressure value, please edit file FIA.txt and add a line with "
    "'BarometricPressure=CorrectValue'";

// The id is converted as in LeggiFileSettaggiFMI, so the sample section matches that lookup when
// copied.
std::string TestoPuntiErratiFMI(u32 points, unsigned loggerId) {
    const std::string id = IStrConvNum::convert_U32toA(loggerId);
    return "Bad 'pts_number' value (" + IStrConvNum::convert_U32toA(points) + ") for logger id " + id +
           ", please edit file FMI-limiter.txt and correct the values of its section \n{\nid=" + id +
           "\npts_number=4\n}\n";
}
