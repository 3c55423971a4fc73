/*
 * Compiles the tokenizer's tokens into byte code by recursive descent, and lets others walk that
 * code. Expressions call terms, terms call factors, and factors go back to expressions for
 * brackets and function arguments; operands are written before the operator that uses them.
 * Structural failures stop the descent at once, while missing punctuation is recorded and parsing
 * goes on, with Parse choosing the final result. The walkers step through the buffer with the
 * length table, which must agree with what the Gen methods write.
 */
#include "MvqMathParser.h"

#include <cstring>

// Looked up by instruction code, so row order must follow the codes. The second number is the
// whole length in bytes, code included: 6, 4, 1 and 2 are what GenLoadVal, GenLoad, GenOper and
// GenFun write. A wrong length would make the walkers read operand bytes as instructions.
const TABCODE m_tabcode[kNumIstruzioni] = {
    {0, 6},  {1, 4},  {2, 4},  {3, 4},  {4, 4},  {5, 1},  {6, 1},  {7, 1},  {8, 1},  {9, 1},
    {10, 2}, {11, 2}, {12, 2}, {13, 2}, {14, 2}, {15, 2}, {16, 2}, {17, 2}, {18, 2}, {19, 2},
    {20, 2}, {21, 2}, {22, 2}, {23, 2}, {24, 2}, {25, 2}, {26, 2}, {27, 2}, {28, 2}, {29, 2},
    {30, 2}, {31, 2}, {32, 2}, {33, 2}, {34, 2}, {35, 2}, {36, 2}, {37, 2}, {38, 2}, {39, 2},
    {40, 2}, {41, 2}, {42, 2}, {43, 2}, {44, 2}, {45, 2}, {46, 2}, {47, 2},
};

CMvqMathParser::CMvqMathParser(CMvqTokenizer& tokenizer) : m_tokenizer(tokenizer) {}

// Gives null once the tokens are used up; the parse methods turn that into a general error.
TOKEN* CMvqMathParser::Corrente() const {
    return m_corrente < m_nTokens ? m_tokenizer.GetToken(m_corrente) : nullptr;
}

// Notes an error without stopping the parse. A later one overwrites it, so Parse reports the last
// one recorded.
void CMvqMathParser::Registra(RISULT_CALCOLO_t code, u16 position) {
    m_registrato = code;
    m_posRegistrata = position;
}

// The constant false lets a caller set the error and leave in one return statement.
bool CMvqMathParser::Errore(RISULT_CALCOLO_t& code, u16& position, RISULT_CALCOLO_t which) const {
    code = which;
    position = m_corrente;
    return false;
}

// Overflow of the code buffer outranks the other results, then a structural failure, which is
// reported as the general error, then a recorded error. With fewer than two tokens it returns
// before the reset, so the code of the previous formula is still in the buffer.
bool CMvqMathParser::Parse(RISULT_CALCOLO_t& code, u16& position) {
    const u64 n = m_tokenizer.GetTokenCount();
    if (n < 2) {
        position = 0;
        code = RC_FORMULA_VUOTA;
        return false;
    }
    // Token positions are 16 bits wide, so tokens beyond 65535 are not parsed.
    m_nTokens = n > 0xFFFF ? 0xFFFF : static_cast<u16>(n);
    std::memset(m_codice, 0, sizeof(m_codice));
    m_corrente = 0;
    m_lenCodice = 0;
    m_registrato = RC_OK;
    m_posRegistrata = 0;
    m_traboccato = false;
    RISULT_CALCOLO_t c = RC_OK;
    u16 pos = 0;
    const bool ok = ParseExpression(c, pos, false);
    if (m_traboccato) {
        return Errore(code, position, RC_MEMORIA);
    }
    if (!ok) {
        code = RC_ERRORE_GENERALE;
        position = pos;
        return false;
    }
    if (m_registrato != RC_OK) {
        code = m_registrato;
        position = m_posRegistrata;
        return false;
    }
    code = RC_OK;
    position = m_nTokens;
    return true;
}

// With single set it reads just one term with an optional leading minus. The loop uses that for
// right operands, which makes the operators group to the left: 8-3-2 is (8-3)-2 = 3, not 8-(3-2) =
// 7.
bool CMvqMathParser::ParseExpression(RISULT_CALCOLO_t& code, u16& position, bool single) {
    const TOKEN* t = Corrente();
    if (t == nullptr) {
        return Errore(code, position, RC_ERRORE_GENERALE);
    }
    const bool meno = t->Is(OP_MINUS);
    if (meno) ++m_corrente;
    if (!ParseTerm(code, position, false)) return false;
    // The sign is applied after the whole term as a multiplication by -1, so -2^2 gives -4.
    if (meno) {
        GenLoadVal(IC_LDIMM, -1.0f);
        GenOper(IC_MUL);
    }
    if (single || m_corrente == m_nTokens) return true;
    do {
        t = Corrente();
        if (t == nullptr) {
            return Errore(code, position, RC_ERRORE_GENERALE);
        }
        if (t->Is(OP_PLUS) || t->Is(OP_MINUS)) {
            const char op = t->Is(OP_PLUS) ? IC_ADD : IC_SUB;
            ++m_corrente;
            // Going through ParseExpression rather than ParseTerm allows a sign after the
            // operator: 5+-3 gives 2.
            if (!ParseExpression(code, position, true)) return false;
            GenOper(op);
        }
        t = Corrente();
    } while (t != nullptr && (t->Is(OP_PLUS) || t->Is(OP_MINUS)));
    return true;
}

// With single set it stops after one factor and its powers, so division groups to the left: 8/4/2
// is (8/4)/2 = 1.
bool CMvqMathParser::ParseTerm(RISULT_CALCOLO_t& code, u16& position, bool single) {
    if (Corrente() == nullptr) {
        return Errore(code, position, RC_ERRORE_GENERALE);
    }
    if (!ParseFactor(code, position, false)) return false;
    if (single || m_corrente == m_nTokens) return true;
    const TOKEN* t = nullptr;
    do {
        t = Corrente();
        if (t == nullptr) {
            return Errore(code, position, RC_ERRORE_GENERALE);
        }
        if (t->Is(OP_TIMES) || t->Is(OP_DIVIDE)) {
            const char op = t->Is(OP_TIMES) ? IC_MUL : IC_DIV;
            ++m_corrente;
            if (!ParseTerm(code, position, true)) return false;
            GenOper(op);
        }
        t = Corrente();
    } while (t != nullptr && (t->Is(OP_TIMES) || t->Is(OP_DIVIDE)));
    return true;
}

// noPower is set for an exponent, so that it does not take the next power for itself: 2^3^2 is
// (2^3)^2 = 64, not 2^9 = 512.
bool CMvqMathParser::ParseFactor(RISULT_CALCOLO_t& code, u16& position, bool noPower) {
    const TOKEN* t = Corrente();
    if (t == nullptr) {
        return Errore(code, position, RC_ERRORE_GENERALE);
    }
    switch (t->m_type) {
        case TT_DELIMITER:
            if (t->Is(DL_OPEN)) {
                ++m_corrente;
                if (!ParseExpression(code, position, false)) return false;
                t = Corrente();
                if (t == nullptr) {
                    return Errore(code, position, RC_ERRORE_GENERALE);
                }
                if (t->Is(DL_CLOSE))
                    ++m_corrente;
                else
                    Registra(RC_MANCA_CHIUSURA_ESPRESSIONE, m_corrente);
            }
            break;
        case TT_IDENTIFIER: {
            // The operand is the index the name was registered with; relocation later replaces it
            // by a buffer slot.
            const u16 idx = static_cast<u16>(t->m_index);
            if (t->Is(ID_MISURA)) {
                GenLoad(IC_LDINP, idx);
                ++m_corrente;
            } else if (t->Is(ID_MATHCHAN)) {
                GenLoad(IC_LDMAT, idx);
                ++m_corrente;
            } else if (t->Is(ID_RAW)) {
                GenLoad(IC_LDRAW, idx);
                ++m_corrente;
            }
            break;
        }
        case TT_FUNCTION:
            if (!ParseFunction(code, position)) return false;
            break;
        case TT_NUMBER:
            GenLoadVal(IC_LDIMM, t->m_valore);
            ++m_corrente;
            break;
        case TT_CONSTANT:
            // The code holds the constant's index, not its value, unlike the numbers above, which
            // are embedded.
            GenLoad(IC_LDCON, static_cast<u16>(t->m_index));
            ++m_corrente;
            break;
        default:
            Registra(RC_ELEMENTO_ERRATO, m_corrente);
            break;
    }
    if (noPower || m_corrente == m_nTokens) return true;
    do {
        t = Corrente();
        if (t == nullptr) {
            return Errore(code, position, RC_ERRORE_GENERALE);
        }
        if (t->Is(OP_POWER)) {
            ++m_corrente;
            if (!ParseFactor(code, position, true)) return false;
            GenOper(IC_POW);
        }
        t = Corrente();
    } while (t != nullptr && t->Is(OP_POWER));
    return true;
}

// Writes the arguments' code first and the call last: max(a,b) becomes the two loads, then the
// instruction with parameter count 2. A function without parameters skips the loop but still needs
// both brackets.
bool CMvqMathParser::ParseFunction(RISULT_CALCOLO_t& code, u16& position) {
    const TOKEN* t = Corrente();
    if (t == nullptr || t->m_type != TT_FUNCTION) {
        return Errore(code, position, RC_ERRORE_GENERALE);
    }
    // Count and instruction are read now, because t moves on to other tokens below.
    const unsigned n = t->m_nParametri;
    const u32 istruzione = t->GetInstructionCode();
    ++m_corrente;
    t = Corrente();
    if (t == nullptr) {
        return Errore(code, position, RC_ERRORE_GENERALE);
    }
    if (!t->Is(DL_OPEN)) Registra(RC_MANCA_PARENTESI_CHIUSA, m_corrente);
    ++m_corrente;
    for (unsigned i = 0; i < n; ++i) {
        if (!ParseExpression(code, position, false)) {
            code = RC_ERRORE_GENERALE;
            return false;
        }
        // A comma is expected between arguments, not after the last one.
        if (n > 1 && i != n - 1) {
            t = Corrente();
            if (t == nullptr) {
                return Errore(code, position, RC_ERRORE_GENERALE);
            }
            if (t->Is(DL_COMMA))
                ++m_corrente;
            else
                Registra(RC_MANCA_VIRGOLA, m_corrente);
        }
    }
    t = Corrente();
    if (t == nullptr) {
        return Errore(code, position, RC_ERRORE_GENERALE);
    }
    if (!t->Is(DL_CLOSE)) Registra(RC_MANCA_CHIUSURA_ESPRESSIONE, m_corrente);
    ++m_corrente;
    GenFun(static_cast<EN_INSTRUCTION_CODES_t>(istruzione & 0xFFu), static_cast<char>(n));
    return true;
}

// Writes an instruction whole or not at all. Once one has not fitted, later ones are refused even
// if shorter, since they would leave code with a gap. The callers ignore the result; Parse tests
// the flag at the end.
bool CMvqMathParser::Scrivi(const void* bytes, u32 n) {
    // The subtraction is unsigned but cannot wrap, because m_lenCodice never passes the limit.
    if (m_traboccato || n > kMaxLenCodice - m_lenCodice) {
        m_traboccato = true;
        return false;
    }
    std::memcpy(m_codice + m_lenCodice, bytes, n);
    m_lenCodice += n;
    return true;
}

bool CMvqMathParser::GenOper(char operation) {
    return Scrivi(&operation, 1);
}

bool CMvqMathParser::GenFun(EN_INSTRUCTION_CODES_t operation, char parameters) {
    const u8 b[2] = {static_cast<u8>(operation), static_cast<u8>(parameters)};
    return Scrivi(b, 2);
}

// The index goes low byte first: 300 is stored as 0x2C, 0x01.
bool CMvqMathParser::GenLoad(char operation, u16 index) {
    const u8 b[4] = {static_cast<u8>(operation), 1, static_cast<u8>(index & 0xFF),
                     static_cast<u8>(index >> 8)};
    return Scrivi(b, 4);
}

// Copies the bit pattern of the float and stores it low byte first: -1.0 is 0xBF800000, written as
// 00 00 80 BF.
bool CMvqMathParser::GenLoadVal(char operation, float value) {
    u32 bits = 0;
    std::memcpy(&bits, &value, 4);
    const u8 b[6] = {static_cast<u8>(operation),           1,
                     static_cast<u8>(bits & 0xFF),         static_cast<u8>((bits >> 8) & 0xFF),
                     static_cast<u8>((bits >> 16) & 0xFF), static_cast<u8>(bits >> 24)};
    return Scrivi(b, 6);
}

// Gear needs three passes and decides at once, even if slip was met before it; slip alone needs
// two, other code one. An unknown instruction ends the walk, since its length is not known.
int CMvqMathParser::HowManyGiriCampioni(const u8* code, int length) {
    if (code == nullptr) return 0;
    bool slip = false;
    for (int off = 0; off < length;) {
        const u8 op = code[off];
        if (op >= kNumIstruzioni) break;
        if (op == IC_GEAR) return 3;
        if (op == IC_SLIP) slip = true;
        off += static_cast<int>(m_tabcode[op].lunghezza);
    }
    return slip ? 2 : 1;
}

bool CMvqMathParser::VaFattoFiltro(const u8* code, int length) {
    if (code == nullptr) return false;
    for (int off = 0; off < length;) {
        const u8 op = code[off];
        if (op >= kNumIstruzioni) break;
        // A range test, so it depends on these codes being consecutive: a code placed between the
        // two bounds also switches on smoothing, which GiroCampioni applies to all the input
        // buffers.
        if (op >= IC_ANGLE && op <= IC_BIKCR) return true;
        off += static_cast<int>(m_tabcode[op].lunghezza);
    }
    return false;
}

void CMvqMathParser::InitCicloCode() {
    m_offCiclo = 0;
    m_ciclo = m_codice;
}

// Returns a pointer into the code buffer itself, so the caller can patch operands in place. An
// unknown instruction, or one reaching past the end of the code, moves the offset to the end, and
// further calls return null until InitCicloCode.
u8* CMvqMathParser::GetNextCodeBlock() {
    if (m_offCiclo >= m_lenCodice) return nullptr;
    const u8 op = m_codice[m_offCiclo];
    if (op >= kNumIstruzioni) {
        m_offCiclo = m_lenCodice;
        return nullptr;
    }
    const u32 next = m_offCiclo + m_tabcode[op].lunghezza;
    if (next > m_lenCodice) {
        m_offCiclo = m_lenCodice;
        return nullptr;
    }
    m_ciclo = m_codice + m_offCiclo;
    m_offCiclo = next;
    return m_ciclo;
}
