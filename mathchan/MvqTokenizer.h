// Tokens of the formula language, the function table, and the tokenizer that
// splits a formula into tokens, resolving names against constants, variables
// and functions.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "qel_types.h"

// The value is held in TOKEN::m_type and tells which derived class the token is.
enum EN_MATHTOKENTYPES_t : u32 {
    TT_DELIMITER = 0,
    TT_OPERATOR = 1,
    TT_IDENTIFIER = 2,
    TT_FUNCTION = 3,
    TT_NUMBER = 4,
    TT_CONSTANT = 5,
    TT_UNKNOWN = 6
};

// DL_END stands for the end of the text; DL_NONE is both the answer for "not a delimiter" and the
// table's end mark.
enum EN_DELIMITERS_t : u32 { DL_END = 1, DL_COMMA = 2, DL_OPEN = 3, DL_CLOSE = 4, DL_NONE = 5 };

enum EN_OPERATORS_t : u32 {
    OP_PLUS = 32,
    OP_MINUS = 33,
    OP_TIMES = 34,
    OP_DIVIDE = 35,
    OP_POWER = 36,
    OP_NONE = 37
};

// Chosen by whoever registers a variable; the tokenizer only carries it into the token.
enum EN_IDENTIFIERS_t : u32 { ID_RAW = 50, ID_MISURA = 51, ID_MATHCHAN = 52 };

// Codes of the function table; the byte-code operation is code - 54.
enum EN_UNARY_FUNCTIONS_t : u32 { FN_FIRST = 64, FN_NONE = 102 };

// Result of tokenizing and parsing.
enum RISULT_CALCOLO_t : s32 {
    RC_OK = 0,
    // Used for a character outside the alphabet and also for number text that cannot be converted,
    // such as a lone ".".
    RC_SIMBOLO_SCONOSCIUTO = 100,
    // The tokenizer gives it for text over 256 characters, with position 256.
    RC_MEMORIA = 101,
    RC_IDENTIFICATORE_SCONOSCIUTO = 102,
    // Set when opening and closing brackets differ in number.
    RC_PARENTESI_SBILANCIATE = 103,
    RC_PARENTESI_CHIUSA_SENZA_APERTA = 104,
    // The position is the index of the function's token, not of the surplus or absent argument.
    RC_NUMERO_PARAMETRI = 105,
    RC_MANCA_PARENTESI_CHIUSA = 106,
    RC_MANCA_CHIUSURA_ESPRESSIONE = 107,
    RC_ELEMENTO_ERRATO = 108,
    RC_MANCA_VIRGOLA = 109,
    RC_FORMULA_VUOTA = 110,
    RC_ERRORE_GENERALE = 111
};

// Longest formula text accepted: the run file's formula field.
const size_t kMaxLenFormula = 256;

// Base of all tokens. The overloads of Is are told apart by enum type, so any token can be asked
// about any kind without looking at m_type first; a kind it does not have gives false.
class TOKEN {
  public:
    explicit TOKEN(EN_MATHTOKENTYPES_t type) : m_type(type) {}
    // Virtual because the token list deletes its tokens through TOKEN pointers.
    virtual ~TOKEN() = default;
    TOKEN(const TOKEN&) = delete;
    TOKEN& operator=(const TOKEN&) = delete;

    virtual bool Is(EN_DELIMITERS_t) const { return false; }
    virtual bool Is(EN_OPERATORS_t) const { return false; }
    virtual bool Is(EN_IDENTIFIERS_t) const { return false; }
    virtual bool Is(EN_UNARY_FUNCTIONS_t) const { return false; }
    // Goes through the virtual Is, so derived classes override Is alone. A number token is
    // therefore "not" every delimiter.
    virtual bool IsNot(EN_DELIMITERS_t k) const { return !Is(k); }
    virtual bool IsNot(EN_OPERATORS_t k) const { return !Is(k); }
    virtual bool IsNot(EN_IDENTIFIERS_t k) const { return !Is(k); }
    virtual bool IsNot(EN_UNARY_FUNCTIONS_t k) const { return !Is(k); }
    // 48 is IC_NESSUNA, one above the last valid operation; tokens other than functions keep it.
    virtual u32 GetInstructionCode() const { return 48; }

    u32 m_type;
    // Character offset into the tokenizer's stored copy of the formula.
    u64 m_start = 0;
    u64 m_end = 0;  // inclusive
    // For a constant, its place in the constant list; for a variable, the number it was registered
    // with; 0 in other tokens.
    u64 m_index = 0;
    // Filled for functions only, and compared with the commas found in their brackets.
    u16 m_nParametri = 0;
    // Filled for number tokens only; a constant's token carries its index and leaves this at 0.
    float m_valore = 0.0f;
};

// Overriding one overload of Is would hide the others in this class, so the using declaration
// brings them back; the operator, identifier and function tokens do the same.
class DelimiterToken : public TOKEN {
  public:
    explicit DelimiterToken(EN_DELIMITERS_t kind) : TOKEN(TT_DELIMITER), m_kind(kind) {}
    using TOKEN::Is;
    bool Is(EN_DELIMITERS_t k) const override { return m_kind == k; }
    EN_DELIMITERS_t m_kind;
};

class OperatorToken : public TOKEN {
  public:
    explicit OperatorToken(EN_OPERATORS_t kind) : TOKEN(TT_OPERATOR), m_kind(kind) {}
    using TOKEN::Is;
    bool Is(EN_OPERATORS_t k) const override { return m_kind == k; }
    EN_OPERATORS_t m_kind;
};

class IdentifierToken : public TOKEN {
  public:
    explicit IdentifierToken(EN_IDENTIFIERS_t kind) : TOKEN(TT_IDENTIFIER), m_kind(kind) {}
    using TOKEN::Is;
    bool Is(EN_IDENTIFIERS_t k) const override { return m_kind == k; }
    EN_IDENTIFIERS_t m_kind;
};

class FunctionToken : public TOKEN {
  public:
    explicit FunctionToken(EN_UNARY_FUNCTIONS_t code) : TOKEN(TT_FUNCTION), m_code(code) {}
    using TOKEN::Is;
    bool Is(EN_UNARY_FUNCTIONS_t k) const override { return m_code == k; }
    // sqrt is 64 and gives 10, IC_SQR; atan2 is 101 and gives 47, IC_ATAN2. A function's code and
    // its operation must therefore change together.
    u32 GetInstructionCode() const override { return static_cast<u32>(m_code) - 54u; }
    EN_UNARY_FUNCTIONS_t m_code;
};

class NumberToken : public TOKEN {
  public:
    NumberToken() : TOKEN(TT_NUMBER) {}
};

class ConstantToken : public TOKEN {
  public:
    ConstantToken() : TOKEN(TT_CONSTANT) {}
};

class UnknownToken : public TOKEN {
  public:
    UnknownToken() : TOKEN(TT_UNKNOWN) {}
};

// The name may carry surrounding blanks, since it is stripped at each comparison.
struct TABCONSTANTS_t {
    std::string nome;
    float valore = 0.0f;
};

// indice is the caller's own number and comes back as m_index of the token.
struct TABVARIABLES {
    u32 tipo = ID_MISURA;  // EN_IDENTIFIERS_t
    std::string nome;
    u16 indice = 0;
};

// nParametri drives the comma check after tokenizing; firma is the argument text handed out by
// GetParams.
struct TABFUNCTIONS {
    u32 codice;
    std::string nome;
    u16 nParametri;
    std::string firma;
};

struct TABOPERATORS {
    u32 codice;
    char simbolo;
};

// A list of records held by value.
template <typename T>
class CPtrArrayValori {
  public:
    // Stores a copy and returns 1; index, when given, receives the new record's place cut to 16
    // bits.
    int AddElem(const T& rec, u16* index) {
        if (index != nullptr) *index = static_cast<u16>(m_v.size());
        m_v.push_back(rec);
        return 1;
    }
    // out is untouched when i is past the end.
    bool GetElem(size_t i, T& out) const {
        if (i >= m_v.size()) return false;
        out = m_v[i];
        return true;
    }
    size_t GetCount() const { return m_v.size(); }
    void DeleteAll() { m_v.clear(); }
    // Replaces what the target held; copying a list onto itself does nothing.
    void CopyTo(CPtrArrayValori& target) const {
        if (&target != this) target.m_v = m_v;
    }
    void CopyFrom(const CPtrArrayValori& source) { source.CopyTo(*this); }
    // Unlike GetElem this does not check i, which must be below GetCount.
    const T& operator[](size_t i) const { return m_v[i]; }

  protected:
    std::vector<T> m_v;
};

// Adds removal by place to the plain list, for which it needs the protected vector.
class CPtrArrayMvqConstants : public CPtrArrayValori<TABCONSTANTS_t> {
  public:
    // Later records move down by one: after RemoveAt(0), constant 3 is constant 2, and a token
    // made earlier with index 3 no longer matches it. An index past the end is ignored.
    void RemoveAt(u16 i) {
        if (i < m_v.size()) m_v.erase(m_v.begin() + i);
    }
};
typedef CPtrArrayValori<TABVARIABLES> CPtrArrayMvqVariables;
typedef CPtrArrayValori<TABFUNCTIONS> CPtrArrayMvqFunctions;
typedef CPtrArrayValori<TABOPERATORS> CPtrArrayMvqOperators;

// Token list; it owns its tokens, so it is not copied.
class CPtrArrayMvqTokens {
  public:
    CPtrArrayMvqTokens() = default;
    ~CPtrArrayMvqTokens() { DeleteAll(); }
    CPtrArrayMvqTokens(const CPtrArrayMvqTokens&) = delete;
    CPtrArrayMvqTokens& operator=(const CPtrArrayMvqTokens&) = delete;

    int AddElem(TOKEN* t, u16* index);
    // The list keeps ownership; the caller must not delete the token.
    TOKEN* GetElem(size_t i) const { return i < m_v.size() ? m_v[i] : nullptr; }
    size_t GetCount() const { return m_v.size(); }
    void DeleteAll();

  private:
    std::vector<TOKEN*> m_v;
};

// Holds the names known to a formula, the text last tokenized and its tokens. Tokens point to
// constants by index, so the constant list should stay unchanged for as long as the tokens are in
// use.
class CMvqTokenizer {
  public:
    // symbols are characters allowed in a formula, special ones are allowed and may also begin a
    // name, and delimiters end a name.
    CMvqTokenizer(const char* symbols, unsigned symbolsSize, const char* special, unsigned specialSize,
                  const char* delimiters, unsigned delimitersSize);
    virtual ~CMvqTokenizer();
    CMvqTokenizer(const CMvqTokenizer&) = delete;
    CMvqTokenizer& operator=(const CMvqTokenizer&) = delete;

    // Splits and checks the formula; false with the code, the position and,
    // for a bad number, the length of its text. An empty formula returns false
    // and touches nothing; a text longer than kMaxLenFormula gives 101.
    bool Tokenize(std::string& formula, RISULT_CALCOLO_t& code, u16& position, int& length);
    // Checks the text stored by Tokenize and takes none of its own; with no text stored it
    // succeeds.
    bool CheckAlphabet(RISULT_CALCOLO_t& code, u16& position);
    bool CheckTokenization(RISULT_CALCOLO_t& code, u16& position);

    static EN_DELIMITERS_t GetDelimiter(char c);
    static EN_OPERATORS_t GetOperator(char c);
    // Returns all ones when the name is unknown; the string is not changed.
    u64 GetConstantIndex(std::string& name) const;
    u64 GetVariableIndex(std::string& name, EN_IDENTIFIERS_t& kind) const;
    static EN_UNARY_FUNCTIONS_t GetFunction(std::string& name, u16& parameters);
    static EN_UNARY_FUNCTIONS_t GetParams(EN_UNARY_FUNCTIONS_t code, std::string& signature);

    void AddDelimiterToken(EN_DELIMITERS_t kind, u64 start, u64 end);
    void AddOperatorToken(EN_OPERATORS_t kind, u64 start, u64 end);
    void AddNumberToken(float value, u64 start, u64 end);
    void AddConstantToken(u64 start, u64 end, u64 index);
    void AddVariableToken(EN_IDENTIFIERS_t kind, u64 start, u64 end, u64 index);
    void AddFunctionToken(EN_UNARY_FUNCTIONS_t code, u64 start, u64 end, u16 parameters);
    void AddUnknownToken(u64 start, u64 end);
    // Null past the last token; the pointer is good until DeleteAllTokens or the tokenizer's end.
    TOKEN* GetToken(u64 i) const;
    u64 GetTokenCount() const { return m_tokens.GetCount(); }
    void DeleteAllTokens() { m_tokens.DeleteAll(); }

    void AddNewConst(const std::string& name, float value);
    void AddNewConst(std::string&& name, float value);
    void AddConst(const TABCONSTANTS_t* c);
    bool GetConst(u16 i, TABCONSTANTS_t& out) const { return m_costanti.GetElem(i, out); }
    u64 GetConstCount() const { return m_costanti.GetCount(); }
    void DeleteAllConst() { m_costanti.DeleteAll(); }
    void CopyAllConstTo(CPtrArrayMvqConstants& target) const { m_costanti.CopyTo(target); }
    // Replaces the constants already registered instead of adding to them.
    void CopyAllConstFrom(const CPtrArrayMvqConstants& source) { m_costanti.CopyFrom(source); }

    void AddNewVar(EN_IDENTIFIERS_t kind, const std::string& name, u16 index);
    void AddNewVar(EN_IDENTIFIERS_t kind, std::string&& name, u16 index);
    void AddVar(const TABVARIABLES* v);
    bool GetVar(u16 i, TABVARIABLES& out) const { return m_variabili.GetElem(i, out); }
    u64 GetVarCount() const { return m_variabili.GetCount(); }
    void DeleteAllVar() { m_variabili.DeleteAll(); }

    // Rows of the operator, delimiter and function tables; the end row past
    // the last.
    static const TABOPERATORS* GetOper(u16 i);
    static const TABOPERATORS* GetDelim(u16 i);
    static const TABFUNCTIONS* GetFunc(u16 i);

  private:
    bool InSet(const std::vector<char>& set, unsigned char c) const;

    CPtrArrayMvqTokens m_tokens;
    CPtrArrayMvqConstants m_costanti;
    CPtrArrayMvqVariables m_variabili;
    // Private copy of the text, so token offsets do not depend on the caller's string.
    std::string m_formula;
    std::vector<char> m_simboli;
    std::vector<char> m_speciali;
    // Ends a name only; which characters become delimiter tokens is fixed by GetDelimiter's table.
    std::vector<char> m_delimitatori;
};
