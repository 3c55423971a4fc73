/*
 * Turns formula text into a checked token list in three steps: reject characters outside the
 * alphabet, scan the text with a three-state machine, then check names, brackets and argument
 * counts over the finished list. Names are resolved during the scan, so constants and variables
 * must be registered before Tokenize is called. Tokens are appended to m_tokens, which Tokenize
 * does not clear; a tokenizer used for another formula needs DeleteAllTokens first. Errors found
 * in the text are reported as character offsets, errors found in the list as token indexes.
 */
#include "MvqTokenizer.h"

#include <cctype>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

#include "i-string-transform.h"
#include "qel_strlcpy.h"
#include "strconv.h"

namespace {

// The last row is an end mark: GetOperator stops before it, so its blank is not compared, and
// GetOper returns it for an index past the end.
const TABOPERATORS kTabOper[] = {
    {OP_PLUS, '+'}, {OP_MINUS, '-'}, {OP_TIMES, '*'}, {OP_DIVIDE, '/'}, {OP_POWER, '^'}, {OP_NONE, ' '},
};
// Index of the end row, and so also the number of real operators; it has to move when a row is
// added.
const u16 kUltimoOper = 5;

// The string terminator counts as a delimiter, so the end of the text yields a token like any
// other.
const TABOPERATORS kTabDelim[] = {
    {DL_END, '\0'}, {DL_COMMA, ','}, {DL_OPEN, '('}, {DL_CLOSE, ')'}, {DL_NONE, ' '},
};
const u16 kUltimoDelim = 4;

// Index of the FN_NONE row: 37 functions fill rows 0 to 36. It must follow the table, since
// GetFunc clamps to it.
const u16 kUltimaFun = 37;

// Built on first use, read only afterwards.
const std::vector<TABFUNCTIONS>& TabFun() {
    // The codes skip 87, so a row cannot be found as code - 64: code 88 sits in row 23, not 24.
    // Lookups therefore search the table, and the FN_NONE row must stay last because it ends the
    // search.
    static const std::vector<TABFUNCTIONS> tab = {
        {64, "sqrt", 1, "(ChanOrValGreaterOrEqualToZero)"},
        {65, "exp", 1, "(ChanOrVal)"},
        {66, "log", 1, "(ChanOrValGreaterThanZero)"},
        {67, "ln", 1, "(ChanOrValGreaterThanZero)"},
        {68, "sin", 1, "(ChanOrValRadians)"},
        {69, "cos", 1, "(ChanOrValRadians)"},
        {70, "tan", 1, "(ChanOrValRadians)"},
        {71, "asin", 1, "(ChanOrValBetweenMinusOneAndPlusOne)"},
        {72, "acos", 1, "(ChanOrValBetweenMinusOneAndPlusOne)"},
        {73, "atan", 1, "(ChanOrValBetweenMinusOneAndPlusOne)"},
        {74, "abs", 1, "(ChanOrVal)"},
        {75, "deriv", 1, "(ChanOrVal)"},
        {76, "integ", 1, "(ChanOrVal)"},
        {77, "lap_integ", 1, "(ChanOrVal)"},
        {78, "min", 2, "(ChanOrVal,ChanOrVal)"},
        {79, "med", 2, "(ChanOrVal,ChanOrVal)"},
        {80, "max", 2, "(ChanOrVal,ChanOrVal)"},
        {81, "high_pass", 2, "(ChanOrVal,LowThreshold)"},
        {82, "low_pass", 2, "(ChanOrVal,HighThreshold)"},
        {83, "band_pass", 3, "(ChanOrVal,LowThreshold,HighThreshold)"},
        {84, "bit_and", 2, "(ChanOrVal,ChanOrVal)"},
        {85, "bit_or", 2, "(ChanOrVal,ChanOrVal)"},
        {86, "bit_xor", 2, "(ChanOrVal,ChanOrVal)"},
        {88, "time", 0, ""},
        {89, "bike_angle", 2, "(SPEED,GYRO)"},
        {90, "gear", 4, "(RPM,SPEED,minGearN,maxGearN)"},
        {91, "slip", 2, "(RPM,SPEED)"},
        {92, "bike_acclat", 2, "(SPEED,GYRO)"},
        {93, "bike_cornrad", 2, "(SPEED,GYRO)"},
        {94, "GT", 2, "(Greater,than)"},
        {95, "GE", 2, "(GreaterOrEqual,to)"},
        {96, "LT", 2, "(Lower,than)"},
        {97, "LE", 2, "(LowerOrEqual,to)"},
        {98, "EQ", 2, "(Equal,to)"},
        {99, "NE", 2, "(Different,from)"},
        {100, "IF", 3, "(condition,ifTrue,ifFalse)"},
        {101, "atan2", 2, "(ChanOrVal_X,ChanOrVal_Y)"},
        {FN_NONE, "", 0, "()"},
    };
    return tab;
}

// IDLE is between tokens; NUMERO and NOME mean that the text from start up to end belongs to an
// unfinished number or name.
enum EStato { IDLE, NUMERO, NOME };

// Reads a number as sscanf "%f" does in the C locale, whatever locale the
// host process has chosen; false when nothing is read.
bool LeggiNumero(const std::string& text, float& value) {
    // Created once and kept for the life of the process. With a host locale that uses a decimal
    // comma, "2.5" would otherwise be read as 2.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    // If the C locale cannot be created, the number is read with the process locale instead.
    if (c == static_cast<locale_t>(0)) return std::sscanf(text.c_str(), "%f", &value) == 1;
    char* end = nullptr;
    const float v = strtof_l(text.c_str(), &end, c);
    // Nothing was converted, as for a lone "."; value is left as it was.
    if (end == text.c_str()) return false;
    value = v;
    return true;
}

}  // namespace

// Takes ownership of t. A null token is refused with 0 and leaves index untouched. The u16 index
// is wide enough for one formula: 256 characters give at most 257 tokens, the end token included.
int CPtrArrayMvqTokens::AddElem(TOKEN* t, u16* index) {
    if (t == nullptr) return 0;
    if (index != nullptr) *index = static_cast<u16>(m_v.size());
    m_v.push_back(t);
    return 1;
}

// Pointers handed out earlier by GetElem or GetToken are dangling after this.
void CPtrArrayMvqTokens::DeleteAll() {
    for (TOKEN* t : m_v) delete t;
    m_v.clear();
}

// Each set gets one zero byte more than the size given, and a null pointer leaves its set empty.
CMvqTokenizer::CMvqTokenizer(const char* symbols, unsigned symbolsSize, const char* special,
                             unsigned specialSize, const char* delimiters, unsigned delimitersSize)
    : m_simboli(static_cast<size_t>(symbolsSize) + 1, '\0'),
      m_speciali(static_cast<size_t>(specialSize) + 1, '\0'),
      m_delimitatori(static_cast<size_t>(delimitersSize) + 1, '\0') {
    if (symbols != nullptr) qel_strlcpy(m_simboli.data(), symbols, symbolsSize);
    if (special != nullptr) qel_strlcpy(m_speciali.data(), special, specialSize);
    if (delimiters != nullptr) qel_strlcpy(m_delimitatori.data(), delimiters, delimitersSize);
}

CMvqTokenizer::~CMvqTokenizer() = default;

// The search stops at the first zero byte, so a terminator is not a member of any set.
bool CMvqTokenizer::InSet(const std::vector<char>& set, unsigned char c) const {
    for (char s : set) {
        if (s == '\0') break;
        if (static_cast<unsigned char>(s) == c) return true;
    }
    return false;
}

bool CMvqTokenizer::CheckAlphabet(RISULT_CALCOLO_t& code, u16& position) {
    for (size_t p = 0; p < m_formula.size(); ++p) {
        const unsigned char c = static_cast<unsigned char>(m_formula[p]);
        // Bytes from 128 up pass unchecked, which lets multi-byte names through. The delimiter set
        // is not consulted: a comma or bracket must also be in the symbol or special set to be
        // accepted here.
        if (std::isalnum(c) || c >= 128 || InSet(m_simboli, c) || InSet(m_speciali, c)) continue;
        code = RC_SIMBOLO_SCONOSCIUTO;
        position = static_cast<u16>(p);
        return false;
    }
    code = RC_OK;
    position = 0;
    return true;
}

bool CMvqTokenizer::Tokenize(std::string& formula, RISULT_CALCOLO_t& code, u16& position, int& length) {
    if (formula.empty()) return false;
    // The stored text ends at the first terminator.
    m_formula = formula.c_str();
    // Most errors concern a single character; only an unreadable number sets a longer length.
    length = 1;
    if (m_formula.size() > kMaxLenFormula) {
        code = RC_MEMORIA;
        position = static_cast<u16>(kMaxLenFormula);
        return false;
    }
    if (!CheckAlphabet(code, position)) return false;

    const size_t n = m_formula.size();
    EStato stato = IDLE;
    // While the state is IDLE, start equals p, so a number or name that begins at p already has
    // its start set.
    size_t start = 0;
    size_t end = 0;
    size_t p = 0;
    // Runs one step past the text so that the terminator closes a pending number or name. For
    // "2*a" it adds the number at 0, the operator at 1, the name at 2 and, with p = 3, the end
    // token.
    while (p <= n) {
        const unsigned char c = p < n ? static_cast<unsigned char>(m_formula[p]) : '\0';
        if (stato == NUMERO) {
            // No sign or exponent is taken: "1e3" is split into the number 1 and the name "e3".
            if (std::isdigit(c) || c == '.') {
                end = p + 1;
                ++p;
                continue;
            }
            const std::string testo = IStrConv::convert_stringa_to_utf8(m_formula.substr(start, end - start));
            float v = 0.0f;
            if (!LeggiNumero(testo, v)) {
                code = RC_SIMBOLO_SCONOSCIUTO;
                position = static_cast<u16>(start);
                length = static_cast<int>(end - start);
                return false;
            }
            // end is one past the last digit, while tokens store an inclusive end: "2.5" at offset
            // 0 has end 3 and is stored as 0 to 2.
            AddNumberToken(v, start, end - 1);
            stato = IDLE;
            start = end;
            continue;  // the same character, idle
        }
        if (stato == NOME) {
            // A name runs on through blanks, digits and operators until a character of the
            // constructor's delimiter set. "a+b" is split only if that set holds '+'; kTabOper
            // plays no part here.
            if (c != '\0' && !InSet(m_delimitatori, c)) {
                end = p + 1;
                ++p;
                continue;
            }
            std::string nome = CTrasform::StripWhiteSpaces(m_formula.substr(start, end - start));
            // The end comes from the stripped name, so blanks before the next delimiter are left
            // out of the token.
            const u64 last = start + nome.size() - 1;
            EN_IDENTIFIERS_t kind = ID_MISURA;
            u16 npar = 0;
            // The lookup order sets precedence: a constant hides a variable of the same name, and
            // both hide a function. All ones means not found.
            u64 idx = GetConstantIndex(nome);
            if (idx != ~u64(0)) {
                AddConstantToken(start, last, idx);
            } else if ((idx = GetVariableIndex(nome, kind)) != ~u64(0)) {
                AddVariableToken(kind, start, last, idx);
            } else {
                const EN_UNARY_FUNCTIONS_t f = GetFunction(nome, npar);
                if (f != FN_NONE)
                    AddFunctionToken(f, start, last, npar);
                else
                    AddUnknownToken(start, last);
            }
            stato = IDLE;
            // p is not advanced: the character that ended the name is handled again as the start
            // of the next token.
            start = end;
            continue;
        }
        const EN_DELIMITERS_t d = GetDelimiter(static_cast<char>(c));
        const EN_OPERATORS_t o = GetOperator(static_cast<char>(c));
        if (d != DL_NONE) {
            AddDelimiterToken(d, p, p);
            start = end = p + 1;
            // The end token is the last one added; its position is the text length, one past the
            // last character.
            if (c == '\0') break;
        } else if (o != OP_NONE) {
            AddOperatorToken(o, p, p);
            start = end = p + 1;
        } else if (std::isdigit(c) || c == '.') {
            stato = NUMERO;
            end = p + 1;
        } else if (std::isalpha(c) || c >= 128 || InSet(m_speciali, c)) {
            stato = NOME;
            end = p + 1;
        } else {
            // A character that passed the alphabet but starts no token, such as a blank between
            // operators, is dropped without a token.
            start = end = p + 1;
        }
        ++p;
    }
    return CheckTokenization(code, position);
}

// Works on the whole list and stops at the first error; an unknown name is reported ahead of a
// bracket error.
bool CMvqTokenizer::CheckTokenization(RISULT_CALCOLO_t& code, u16& position) {
    const size_t n = m_tokens.GetCount();
    int bilancio = 0;
    for (size_t i = 0; i < n; ++i) {
        const TOKEN* t = m_tokens.GetElem(i);
        if (t->m_type == TT_UNKNOWN) {
            code = RC_IDENTIFICATORE_SCONOSCIUTO;
            position = static_cast<u16>(i);
            return false;
        }
        if (t->Is(DL_OPEN)) ++bilancio;
        if (t->Is(DL_CLOSE)) --bilancio;
    }
    if (bilancio != 0) {
        code = RC_PARENTESI_SBILANCIATE;
        // Points at the last token. "(a" gives three tokens with the end token, so the position is
        // 2. An empty list has balance 0 and does not get here.
        position = static_cast<u16>(n - 1);
        return false;
    }
    // Each function is checked by itself, so nested calls are counted again when the loop reaches
    // them.
    for (size_t i = 0; i < n; ++i) {
        const TOKEN* f = m_tokens.GetElem(i);
        if (f->m_type != TT_FUNCTION) continue;
        int depth = 0;
        unsigned virgole = 0;
        unsigned altri = 0;
        for (size_t j = i + 1; j < n; ++j) {
            const TOKEN* t = m_tokens.GetElem(j);
            if (t->Is(DL_OPEN))
                ++depth;
            else if (t->Is(DL_CLOSE))
                --depth;
            else if (t->Is(DL_COMMA)) {
                // Depth 1 is the function's own argument list. In "max(min(a,b),c)" the comma
                // inside min lies at depth 2 and is not counted for max, which is left with one.
                if (depth == 1) ++virgole;
            } else
                ++altri;
            // Ends at the function's closing bracket, or after one token when no bracket follows.
            // "time+1" thus counts the '+' and fails, while "time()" passes.
            if (depth == 0) break;
        }
        const unsigned np = f->m_nParametri;
        // Zero parameters are a separate case because np is unsigned and np - 1 would wrap.
        // Otherwise np parameters need np - 1 commas and at least one other token, so "max(,)"
        // fails.
        const bool errata = np == 0 ? (virgole != 0 || altri != 0) : (virgole != np - 1 || altri == 0);
        if (errata) {
            code = RC_NUMERO_PARAMETRI;
            position = static_cast<u16>(i);
            return false;
        }
    }
    code = RC_OK;
    // On success the position is the number of tokens.
    position = static_cast<u16>(n);
    return true;
}

EN_DELIMITERS_t CMvqTokenizer::GetDelimiter(char c) {
    for (u16 i = 0; i < kUltimoDelim; ++i)
        if (kTabDelim[i].simbolo == c) return static_cast<EN_DELIMITERS_t>(kTabDelim[i].codice);
    return DL_NONE;
}

EN_OPERATORS_t CMvqTokenizer::GetOperator(char c) {
    for (u16 i = 0; i < kUltimoOper; ++i)
        if (kTabOper[i].simbolo == c) return static_cast<EN_OPERATORS_t>(kTabOper[i].codice);
    return OP_NONE;
}

// Only the stored names are stripped, so name must arrive stripped. The loop does not stop at a
// match: of two constants with one name, the later one counts.
u64 CMvqTokenizer::GetConstantIndex(std::string& name) const {
    u64 found = ~u64(0);
    for (size_t i = 0; i < m_costanti.GetCount(); ++i)
        if (CTrasform::StripWhiteSpaces(m_costanti[i].nome) == name) found = i;
    return found;
}

// Returns the number given to AddNewVar, not the place in the list. The last match counts, and
// kind is written only when there is one.
u64 CMvqTokenizer::GetVariableIndex(std::string& name, EN_IDENTIFIERS_t& kind) const {
    u64 found = ~u64(0);
    for (size_t i = 0; i < m_variabili.GetCount(); ++i) {
        const TABVARIABLES& v = m_variabili[i];
        if (CTrasform::StripWhiteSpaces(v.nome) == name) {
            found = v.indice;
            kind = static_cast<EN_IDENTIFIERS_t>(v.tipo);
        }
    }
    return found;
}

// The comparison is exact and case sensitive: "GT" is a function, "gt" is not. parameters is
// untouched when nothing matches.
EN_UNARY_FUNCTIONS_t CMvqTokenizer::GetFunction(std::string& name, u16& parameters) {
    for (const TABFUNCTIONS& f : TabFun()) {
        if (f.codice == FN_NONE) break;
        if (f.nome == name) {
            parameters = f.nParametri;
            return static_cast<EN_UNARY_FUNCTIONS_t>(f.codice);
        }
    }
    return FN_NONE;
}

// Looks up the argument text by function code; signature is left as it was when the code has no
// row, as for 87.
EN_UNARY_FUNCTIONS_t CMvqTokenizer::GetParams(EN_UNARY_FUNCTIONS_t code, std::string& signature) {
    for (const TABFUNCTIONS& f : TabFun()) {
        if (f.codice == FN_NONE) break;
        if (f.codice == code) {
            signature = f.firma;
            return code;
        }
    }
    return FN_NONE;
}

void CMvqTokenizer::AddDelimiterToken(EN_DELIMITERS_t kind, u64 start, u64 end) {
    TOKEN* t = new DelimiterToken(kind);
    t->m_start = start;
    t->m_end = end;
    m_tokens.AddElem(t, nullptr);
}

void CMvqTokenizer::AddOperatorToken(EN_OPERATORS_t kind, u64 start, u64 end) {
    TOKEN* t = new OperatorToken(kind);
    t->m_start = start;
    t->m_end = end;
    m_tokens.AddElem(t, nullptr);
}

void CMvqTokenizer::AddNumberToken(float value, u64 start, u64 end) {
    TOKEN* t = new NumberToken();
    t->m_start = start;
    t->m_end = end;
    t->m_valore = value;
    m_tokens.AddElem(t, nullptr);
}

// index is a place in m_costanti, so it holds only while that list keeps its order.
void CMvqTokenizer::AddConstantToken(u64 start, u64 end, u64 index) {
    TOKEN* t = new ConstantToken();
    t->m_start = start;
    t->m_end = end;
    t->m_index = index;
    m_tokens.AddElem(t, nullptr);
}

void CMvqTokenizer::AddVariableToken(EN_IDENTIFIERS_t kind, u64 start, u64 end, u64 index) {
    TOKEN* t = new IdentifierToken(kind);
    t->m_start = start;
    t->m_end = end;
    t->m_index = index;
    m_tokens.AddElem(t, nullptr);
}

void CMvqTokenizer::AddFunctionToken(EN_UNARY_FUNCTIONS_t code, u64 start, u64 end, u16 parameters) {
    TOKEN* t = new FunctionToken(code);
    t->m_start = start;
    t->m_end = end;
    t->m_nParametri = parameters;
    m_tokens.AddElem(t, nullptr);
}

void CMvqTokenizer::AddUnknownToken(u64 start, u64 end) {
    TOKEN* t = new UnknownToken();
    t->m_start = start;
    t->m_end = end;
    m_tokens.AddElem(t, nullptr);
}

TOKEN* CMvqTokenizer::GetToken(u64 i) const {
    return i < m_tokens.GetCount() ? m_tokens.GetElem(static_cast<size_t>(i)) : nullptr;
}

// Duplicates are not refused; the newer entry hides the older one in GetConstantIndex.
void CMvqTokenizer::AddNewConst(const std::string& name, float value) {
    TABCONSTANTS_t c;
    c.nome = name;
    c.valore = value;
    m_costanti.AddElem(c, nullptr);
}

void CMvqTokenizer::AddNewConst(std::string&& name, float value) {
    TABCONSTANTS_t c;
    c.nome = std::move(name);
    c.valore = value;
    m_costanti.AddElem(c, nullptr);
}

void CMvqTokenizer::AddConst(const TABCONSTANTS_t* c) {
    if (c != nullptr) m_costanti.AddElem(*c, nullptr);
}

void CMvqTokenizer::AddNewVar(EN_IDENTIFIERS_t kind, const std::string& name, u16 index) {
    TABVARIABLES v;
    v.tipo = kind;
    v.nome = name;
    v.indice = index;
    m_variabili.AddElem(v, nullptr);
}

void CMvqTokenizer::AddNewVar(EN_IDENTIFIERS_t kind, std::string&& name, u16 index) {
    TABVARIABLES v;
    v.tipo = kind;
    v.nome = std::move(name);
    v.indice = index;
    m_variabili.AddElem(v, nullptr);
}

void CMvqTokenizer::AddVar(const TABVARIABLES* v) {
    if (v != nullptr) m_variabili.AddElem(*v, nullptr);
}

// An index past the end gives the end row, so a caller can walk the table until it meets OP_NONE.
const TABOPERATORS* CMvqTokenizer::GetOper(u16 i) {
    return &kTabOper[i > kUltimoOper ? kUltimoOper : i];
}

const TABOPERATORS* CMvqTokenizer::GetDelim(u16 i) {
    return &kTabDelim[i > kUltimoDelim ? kUltimoDelim : i];
}

const TABFUNCTIONS* CMvqTokenizer::GetFunc(u16 i) {
    return &TabFun()[i > kUltimaFun ? kUltimaFun : i];
}
