/*
 * Keeps the math channel definitions and supplies the built-in set. The list owns heap copies of
 * the definitions, and the store works on a list and a tokenizer that belong to its creator.
 * Regenerating the defaults refills both together, because the default formulas use constants that
 * are registered in the tokenizer.
 */
#include "MvqMathChan.h"

#include <cstring>

#include "qel_strlcpy.h"

// A new definition starts with dwInUso at 0, so a run does not take it until that is set to 1.
MVQDESCMISMATH::MVQDESCMISMATH()
    : dwInUso(0),
      dwAggiorna(0),
      dwVelRiferimento(0),
      dwRiservato1(0),
      wCodice(0),
      wCategoria(1),
      wCodiceFrequenza(2),
      dwRiservato2(0),
      fMin(0.0f),
      fMax(0.0f),
      dwCopiato(0),
      dwFunzione(0),
      dwPosizione(0),
      dwDecimali(2) {
    // Clearing the whole arrays gives the bytes after the texts a defined value too; definitions
    // are copied as whole structures.
    std::memset(szNome, 0, sizeof(szNome));
    std::memset(szUnita, 0, sizeof(szUnita));
    std::memset(szFormula, 0, sizeof(szFormula));
    std::memset(szTesto2, 0, sizeof(szTesto2));
    qel_strlcpy(szNome, "New Channel", sizeof(szNome));
    qel_strlcpy(szUnita, "unit", sizeof(szUnita));
}

int CPtrArrayMvqMathChan::AddNewElem(const MVQDESCMISMATH& d) {
    m_v.push_back(new MVQDESCMISMATH(d));
    return 1;
}

// Unlike AddNewElem, which stores a copy, this keeps the caller's pointer, and DeleteAll will
// delete it. The definition must therefore come from new and be in one list only.
int CPtrArrayMvqMathChan::AddElem(MVQDESCMISMATH* d, u16* index) {
    if (d == nullptr) return 0;
    if (index != nullptr) *index = static_cast<u16>(m_v.size());
    m_v.push_back(d);
    return 1;
}

MVQDESCMISMATH* CPtrArrayMvqMathChan::GetElem(u16 i, long) const {
    return i < m_v.size() ? m_v[i] : nullptr;
}

void CPtrArrayMvqMathChan::DeleteAll() {
    for (MVQDESCMISMATH* d : m_v) delete d;
    m_v.clear();
}

// Each definition is duplicated, so the two lists can be changed and emptied independently. The
// self test keeps DeleteAll from destroying the source.
int CPtrArrayMvqMathChan::CopyTo(CPtrArrayMvqMathChan& target) const {
    if (&target == this) return 1;
    target.DeleteAll();
    for (const MVQDESCMISMATH* d : m_v) target.AddNewElem(*d);
    return 1;
}

const std::string CMvqMathChanIni::MATH_FILE_2 = "QEL_TSMATH_2.ZQF";
const std::string CMvqMathChanIni::MATH_FILE_DEFAULT = "QEL_TSMATH_DEF.ZQF";
const std::string CMvqMathChanIni::MATH_DIR = "\\MATHCHANNELS";

// Neither call adds definitions or constants; the built-in set comes in only through
// GeneraMathAdvancedINI.
CMvqMathChanIni::CMvqMathChanIni(const std::string& appDir, CMvqTokenizer& tokenizer,
                                 CPtrArrayMvqMathChan& defs)
    : m_defs(defs), m_appDir(appDir), m_tokenizer(tokenizer) {
    AssicuraPresenzaFile();
    LoadMathAdvancedNew();
}

// MATH_DIR brings its own leading backslash, so "C:\APP" with "X.ZQF" gives
// "C:\APP\MATHCHANNELS\X.ZQF". An empty name gives the folder without a trailing backslash.
std::string CMvqMathChanIni::GetPathMath(const std::string& name) const {
    std::string path = m_appDir + MATH_DIR;
    if (!name.empty()) path += "\\" + name;
    return path;
}

namespace {

struct SDefault {
    const char* nome;
    const char* unita;
    u16 categoria;
    float min, max;
    u32 funzione, posizione;
    const char* formula;
};

// The formulas refer by name to measures such as Speed #1, to entries of kCostanti, and in
// QEL_Wheelpower to another definition, QEL_Aeropower. Renaming any of these means changing the
// formulas that use it.
const SDefault kDefinizioni[] = {
    {"QEL_Max_Speed", "", 3, 0, 250, 19, 0, "max(Speed #1,Speed #2)"},
    {"QEL_Linear_Acc_1", "g", 1, -2, 2, 2, 11, "deriv(Speed #1 * KMH2MS) / 9.806"},
    {"QEL_Linear_Acc_2", "g", 1, -2, 2, 2, 11, "deriv(Speed #1 * MI2KM * KMH2MS) / 9.806"},
    {"QEL_Slip_Factor", "", 1, -1, 20, 70, 0, "slip(Engine, Speed #1)"},
    {"QEL_G_sum", "", 1, -3, 3, 75, 0, "sqrt((AccLat^2)+(AccLong^2))"},
    {"QEL_Gear", "", 1, 0, 6, 22, 0, "gear(Engine, Speed #1, 1, 6)"},
    {"QEL_Aeropower", "kW", 1, 0, 100, 0, 0, "(0.5 * 1.23 * FRONTSURF * Cx * (Speed #1 * KMH2MS)^3)/1000"},
    {"QEL_Wheelpower", "kW", 1, 0, 100, 58, 0,
     "QEL_Aeropower + (MASS * (Speed #1 * KMH2MS) * (Linear Acc. * ACCGRAV)) / 1000"},
    {"QEL_Kus", "", 1, 0, 10, 76, 0,
     "ACCGRAV*(((Steer*DEG2RAD)/(Lateral acc.*ACCGRAV))-(WHEELBASE/((Speed #1*KMH2MS)^2)))"},
    {"QEL_DistanceMeters", "m", 1, 0, 6000, 77, 0, "lap_integ(Speed #1 * KMH2MS)"},
    {"QEL_DistanceFeet", "ft", 1, 0, 6000, 77, 0, "lap_integ(Speed #1 * MPH2FTS)"},
    {"QEL_Time", "s", 1, 0, 150, 78, 0, "time()"},
};

struct SCostante {
    const char* nome;
    float valore;
};

// The conversion entries are factors to multiply by: 36 km/h times KMH2MS gives 10 m/s.
const SCostante kCostanti[] = {
    {"KM2MI", 0.6213712f},       {"MI2KM", 1.609344f},  {"KMH2MS", 0.2777778f},
    {"MPH2FTS", 1.466667f},      {"MI2FT", 5280.0f},    {"DEG2RAD", 0.017453f},
    {"KW2CV", 1.3596216f},       {"KW2HP", 1.3410219f}, {"BAR2KPA", 100.0f},
    {"ZEROKELVIN", -273.15997f}, {"ACCGRAV", 9.8065f},  {"PI", 3.14159f},
    {"DOUBLEPI", 6.28318f},      {"MASS", 480.0f},      {"WHEELBASE", 2.81f},
    {"GEARFACTOR", 5.0f},        {"Cx", 0.5f},          {"FRONTSURF", 0.9f},
    {"FTPERSEC", 32.2f},
};

}  // namespace

// Both lists are emptied first, so a repeated call does not duplicate entries. This also drops
// definitions and constants that were added from elsewhere, and leaves earlier definition pointers
// dangling.
void CMvqMathChanIni::GeneraMathAdvancedINI() {
    m_defs.DeleteAll();
    m_tokenizer.DeleteAllConst();
    for (const SDefault& s : kDefinizioni) {
        MVQDESCMISMATH* d = new MVQDESCMISMATH();
        // The limit counts the terminator, so 18 characters fit, exactly the length of
        // QEL_DistanceMeters. A longer default name would be cut.
        qel_strlcpy(d->szNome, s.nome, 19);
        qel_strlcpy(d->szUnita, s.unita, 9);
        d->wCategoria = s.categoria;
        d->fMin = s.min;
        d->fMax = s.max;
        d->wCodiceFrequenza = 2;
        d->wCodice = 0;
        d->dwInUso = 0;
        d->dwAggiorna = 0;
        d->dwVelRiferimento = 0;
        d->dwRiservato1 = 1;
        d->dwDecimali = 2;
        d->dwFunzione = s.funzione;
        d->dwPosizione = s.posizione;
        qel_strlcpy(d->szFormula, s.formula, 255);
        // The list takes over the definition and deletes it later.
        m_defs.AddElem(d, nullptr);
    }
    for (const SCostante& c : kCostanti) m_tokenizer.AddNewConst(std::string(c.nome), c.valore);
}
