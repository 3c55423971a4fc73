// Helpers of the math-channel tests: a tokenizer set up as the engine sets
// it up, token and byte-code descriptions, and a child process holding the
// display-unit manager with its metric defaults.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MvqGestMathChan.h"
#include "MvqMathParser.h"
#include "MvqTokenizer.h"
#include "units_test_support.h"
#include "user-units-of-measure-manager.h"

namespace math_test {

inline std::unique_ptr<CMvqTokenizer> NewTokenizer() {
    typedef CMvqGestMathChan E;
    return std::unique_ptr<CMvqTokenizer>(new CMvqTokenizer(
        E::m_SymbolsList, E::m_maxLenSymbolsList, E::m_SpecialSymbolsList, E::m_maxLenSpecialSymbolsList,
        E::m_StringDelimiters, E::m_maxLenStringDeleimeters));
}

inline std::string Num(float v) {
    char b[64];
    std::snprintf(b, sizeof(b), "%g", static_cast<double>(v));
    return b;
}

// One word per token: its kind and detail, then [start,end].
inline std::string DescribeTokens(const CMvqTokenizer& t) {
    static const char* const kDelim[] = {"", "end", ",", "(", ")"};
    static const char* const kOper[] = {"+", "-", "*", "/", "^"};
    std::string out;
    for (u64 i = 0; i < t.GetTokenCount(); ++i) {
        const TOKEN* k = t.GetToken(i);
        std::string w;
        switch (k->m_type) {
            case TT_DELIMITER:
                w = kDelim[static_cast<const DelimiterToken*>(k)->m_kind];
                break;
            case TT_OPERATOR:
                w = kOper[static_cast<const OperatorToken*>(k)->m_kind - OP_PLUS];
                break;
            case TT_IDENTIFIER:
                w = "v" + std::to_string(static_cast<const IdentifierToken*>(k)->m_kind) + ":" +
                    std::to_string(k->m_index);
                break;
            case TT_FUNCTION:
                w = "f" + std::to_string(static_cast<const FunctionToken*>(k)->m_code) + "/" +
                    std::to_string(k->m_nParametri);
                break;
            case TT_NUMBER:
                w = "n" + Num(k->m_valore);
                break;
            case TT_CONSTANT:
                w = "c" + std::to_string(k->m_index);
                break;
            default:
                w = "?";
        }
        if (!out.empty()) out += " ";
        out += w + "[" + std::to_string(k->m_start) + "," + std::to_string(k->m_end) + "]";
    }
    return out;
}

// The compiled code as hex bytes.
inline std::string Hex(const u8* code, u32 n) {
    std::string out;
    char b[4];
    for (u32 i = 0; i < n; ++i) {
        std::snprintf(b, sizeof(b), "%02X", code[i]);
        if (!out.empty()) out += " ";
        out += b;
    }
    return out;
}

// Byte-code words: load of a float "i<value>", load of a slot "s<index>"
// (measure operand before renumbering), a constant "k<index>", operators
// by symbol, functions "F<op>/<n>".
inline std::string Disassemble(const u8* code, u32 n) {
    std::string out;
    for (u32 off = 0; off < n;) {
        const u8 op = code[off];
        if (op >= kNumIstruzioni) {
            out += " ?";
            break;
        }
        std::string w;
        if (op == IC_LDIMM) {
            float v;
            std::memcpy(&v, code + off + 2, 4);
            w = "i" + Num(v);
        } else if (op == IC_LDCON) {
            w = "k" + std::to_string(code[off + 2] | (code[off + 3] << 8));
        } else if (op >= IC_LDRAW && op <= IC_LDMAT) {
            w = std::string(op == IC_LDINP   ? "s"
                            : op == IC_LDRAW ? "r"
                                             : "m") +
                std::to_string(code[off + 2] | (code[off + 3] << 8));
        } else if (op >= IC_ADD && op <= IC_POW) {
            w = std::string(1, "+-*/^"[op - IC_ADD]);
        } else {
            w = "F" + std::to_string(op) + "/" + std::to_string(code[off + 1]);
        }
        if (!out.empty()) out += " ";
        out += w;
        off += m_tabcode[op].lunghezza;
    }
    return out;
}

// Runs body in a child process, in a scratch working folder, with the
// process-wide display-unit manager (metric defaults of a new profile).
inline void WithManager(const std::function<void(IUserUnitOfMeasureManager&)>& body) {
    units_test::ScratchFolder scratch;
    ASSERT_FALSE(scratch.Path().empty());
    const int rc =
        units_test::RunInChild(scratch.Path(), [&] { body(IUserUnitOfMeasureManager::GetReference()); });
    EXPECT_EQ(0, rc) << "failures in the child process are listed above";
}

}  // namespace math_test
