// Compiler of a formula's tokens into byte code for a stack machine, and the
// walk over the compiled code.
#pragma once

#include <cstddef>

#include "MvqTokenizer.h"
#include "qel_types.h"

// Byte-code operations; an operation above IC_ATAN2 is not a valid one.
enum EN_INSTRUCTION_CODES_t : u8 {
    IC_LDIMM = 0,
    IC_LDCON = 1,
    IC_LDRAW = 2,
    IC_LDINP = 3,
    IC_LDMAT = 4,
    IC_ADD = 5,
    IC_SUB = 6,
    IC_MUL = 7,
    IC_DIV = 8,
    IC_POW = 9,
    IC_SQR = 10,
    IC_DER = 21,
    IC_INT = 22,
    IC_LAPINT = 23,
    IC_MAX = 26,
    IC_TIME = 34,
    IC_ANGLE = 35,
    IC_GEAR = 36,
    IC_SLIP = 37,
    IC_BIKAL = 38,
    IC_BIKCR = 39,
    IC_ATAN2 = 47,
    IC_NESSUNA = 48
};

const u32 kMaxLenCodice = 2048;
const unsigned kNumIstruzioni = 48;

struct TABCODE {
    u32 operazione;
    u32 lunghezza;
};
// Length in bytes of each instruction, row k for operation k.
extern const TABCODE m_tabcode[kNumIstruzioni];

class CMvqMathParser {
  public:
    explicit CMvqMathParser(CMvqTokenizer& tokenizer);
    virtual ~CMvqMathParser() = default;
    CMvqMathParser(const CMvqMathParser&) = delete;
    CMvqMathParser& operator=(const CMvqMathParser&) = delete;

    // Compiles the tokenizer's whole token list; false with 110 (no tokens),
    // 106 to 109 (recorded on the way), 111 (ran past the last token) or 101
    // (the code does not fit the buffer).
    bool Parse(RISULT_CALCOLO_t& code, u16& position);
    bool ParseExpression(RISULT_CALCOLO_t& code, u16& position, bool single);
    bool ParseTerm(RISULT_CALCOLO_t& code, u16& position, bool single);
    bool ParseFactor(RISULT_CALCOLO_t& code, u16& position, bool noPower);
    bool ParseFunction(RISULT_CALCOLO_t& code, u16& position);

    // Append one instruction; false, with nothing written, when it would not
    // fit the buffer (the next Parse fails with 101).
    bool GenOper(char operation);
    bool GenFun(EN_INSTRUCTION_CODES_t operation, char parameters);
    bool GenLoad(char operation, u16 index);
    bool GenLoadVal(char operation, float value);

    // Passes the code needs: 3 with gear, else 2 with slip, else 1 (0 for a
    // null code).
    int HowManyGiriCampioni() const { return HowManyGiriCampioni(m_codice, static_cast<int>(m_lenCodice)); }
    static int HowManyGiriCampioni(const u8* code, int length);
    // Whether the inputs are smoothed before each pass.
    bool VaFattoFiltro() const { return VaFattoFiltro(m_codice, static_cast<int>(m_lenCodice)); }
    static bool VaFattoFiltro(const u8* code, int length);

    // Walk over the compiled code: each block is one whole instruction; the
    // walk ends at the code's end or at an operation that is not a valid one.
    void InitCicloCode();
    u8* GetNextCodeBlock();
    bool ProseguiCicloCode() const { return m_offCiclo < m_lenCodice; }

    const u8* GetCodice() const { return m_codice; }
    u32 GetLenCodice() const { return m_lenCodice; }

  private:
    // Sets the result code and the current token as its position; false.
    bool Errore(RISULT_CALCOLO_t& code, u16& position, RISULT_CALCOLO_t which) const;
    bool Scrivi(const void* bytes, u32 n);
    void Registra(RISULT_CALCOLO_t code, u16 position);
    TOKEN* Corrente() const;

    CMvqTokenizer& m_tokenizer;
    u16 m_corrente = 0;
    u8 m_codice[kMaxLenCodice] = {};
    u32 m_lenCodice = 0;
    u16 m_nTokens = 0;
    u8* m_ciclo = nullptr;
    u32 m_offCiclo = 0;
    // Code and position of the last missing bracket, comma or operand.
    RISULT_CALCOLO_t m_registrato = RC_OK;
    u16 m_posRegistrata = 0;
    bool m_traboccato = false;
};
