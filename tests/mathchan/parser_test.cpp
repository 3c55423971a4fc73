// Formula parser: byte code or result code, pass counts and smoothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MvqMathParser.h"
#include "math_test_support.h"

namespace {

using math_test::Disassemble;
using math_test::Hex;
using math_test::NewTokenizer;

// Tokenizes (variables a, b, c of measures 0, 1, 2) and compiles.
struct Compiled {
    bool tokenized = false;
    bool ok = false;
    RISULT_CALCOLO_t code = RC_OK;
    u16 position = 0;
    std::string code_text;
    std::string hex;
    int passes = 0;
    bool smoothed = false;
};

// A formula the tokenizer refuses returns early with the tokenizer's code and position, ok still
// false and no byte code. Otherwise Parse gets the same two fields, so they then tell the parser's
// outcome. The code is read back after a failed Parse too.
Compiled Compile(const std::string& formula) {
    auto t = NewTokenizer();
    t->AddNewVar(ID_MISURA, std::string("a"), 0);
    t->AddNewVar(ID_MISURA, std::string("b"), 1);
    t->AddNewVar(ID_MISURA, std::string("c"), 2);
    CMvqMathParser p(*t);
    Compiled r;
    std::string f = formula;
    int length = 0;
    t->Tokenize(f, r.code, r.position, length);
    r.tokenized = r.code == RC_OK;
    if (!r.tokenized) return r;
    r.ok = p.Parse(r.code, r.position);
    r.code_text = Disassemble(p.GetCodice(), p.GetLenCodice());
    r.hex = Hex(p.GetCodice(), p.GetLenCodice());
    r.passes = p.HowManyGiriCampioni();
    r.smoothed = p.VaFattoFiltro();
    return r;
}

TEST(Parser, FormulasGiveByteCodeOrTheirCode) {
    struct Case {
        std::string formula;
        std::string code;  // when compiled
        int result;        // else
        // Counts tokens, not characters: in "sqrt)2)((" the first closing bracket is token 1,
        // although it is character 4.
        int position;
    };
    // Equal operators group to the left, so 2^3^2 is (2^3)^2 = 64 and not 2^9 = 512. A leading
    // minus becomes a multiplication by -1 after the whole product, as in -a*b. Text behind a
    // complete expression adds no code: "2 a" gives just i2.
    const std::vector<Case> cases = {
        {"a-b-c", "s0 s1 - s2 -", 0, 0},
        {"a+b*c", "s0 s1 s2 * +", 0, 0},
        {"a/b/c", "s0 s1 / s2 /", 0, 0},
        {"2^3^2", "i2 i3 ^ i2 ^", 0, 0},
        {"-a*b", "s0 s1 * i-1 *", 0, 0},
        {"a--b", "s0 s1 i-1 * -", 0, 0},
        {"(-a)", "s0 i-1 *", 0, 0},
        {"max(a,b)", "s0 s1 F26/2", 0, 0},
        {"IF(a,b,c)", "s0 s1 s2 F46/3", 0, 0},
        {"time()", "F34/0", 0, 0},
        {"sqrt(a)^2", "s0 F10/1 i2 ^", 0, 0},
        {"2 a", "i2", 0, 0},
        {"(a)b", "s0", 0, 0},
        {"a+", "s0 +", 0, 0},
        {"", "", 110, 0},
        {"   ", "", 110, 0},
        {"a*-b", "", 108, 2},
        {"a^-b", "", 108, 2},
        {"sqrt", "", 111, 2},
        {"sqrt)2)((", "", 106, 1},
        {"(a,b)", "", 107, 2},
        {"max(min(1,2 3),4)", "", 109, 8},
    };
    for (const Case& c : cases) {
        const Compiled r = Compile(c.formula);
        // The table is about the parser, so a row that stops in the tokenizer ends the test; blank
        // rows are let through to the branch below.
        ASSERT_TRUE(r.tokenized || c.result == 110) << c.formula;
        if (c.formula.find_first_not_of(' ') == std::string::npos) {
            // An empty text produces no token, blanks only the end token.
            auto t = NewTokenizer();
            CMvqMathParser p(*t);
            std::string f = c.formula;
            RISULT_CALCOLO_t code = RC_OK;
            // Starts away from 0, because an empty text leaves it alone and the 0 expected below
            // must then come from Parse.
            u16 position = 7;
            int length = 0;
            t->Tokenize(f, code, position, length);
            // Clears what Tokenize may have left, so that the 110 can come from Parse alone.
            code = RC_OK;
            EXPECT_FALSE(p.Parse(code, position)) << "'" << c.formula << "'";
            EXPECT_EQ(110, code) << "'" << c.formula << "'";
            EXPECT_EQ(0, position);
            continue;
        }
        EXPECT_EQ(c.result, r.code) << c.formula;
        EXPECT_EQ(c.result == 0, r.ok) << c.formula;
        if (c.result == 0)
            EXPECT_EQ(c.code, r.code_text) << c.formula;
        else
            EXPECT_EQ(c.position, r.position) << c.formula;
    }
}

TEST(Parser, InstructionBytes) {
    const Compiled m = Compile("max(a,b)");
    ASSERT_TRUE(m.ok);
    // 1A is 26 and 02 the argument count, which the disassembly shows as F26/2; the eight bytes
    // before them load a and b.
    EXPECT_EQ("03 01 00 00 03 01 01 00 1A 02", m.hex);
    const Compiled t = Compile("time()");
    ASSERT_TRUE(t.ok);
    EXPECT_EQ("22 00", t.hex);
    const Compiled n = Compile("-2");
    ASSERT_TRUE(n.ok);
    // The minus is not folded into the constant: 2.0 and -1.0 are stored as little-endian floats,
    // 00 00 00 40 and 00 00 80 BF, and the last byte multiplies them.
    EXPECT_EQ("00 01 00 00 00 40 00 01 00 00 80 BF 07", n.hex);
}

TEST(Parser, PassesAndSmoothing) {
    struct Case {
        std::string formula;
        int passes;
        bool smoothed;
    };
    // A formula needs the passes of its most demanding function, not their sum: gear with slip
    // stays at 3 in either order. The atan2 row shows that two arguments alone do not ask for
    // smoothing.
    const std::vector<Case> cases = {
        {"a*2", 1, false},
        {"deriv(a)+time()", 1, false},
        {"slip(a,b)", 2, true},
        {"gear(a,b,1,6)", 3, true},
        {"gear(a,b,1,6)+slip(a,b)", 3, true},
        {"slip(a,b)+gear(a,b,1,6)", 3, true},
        {"bike_angle(a,b)", 1, true},
        {"bike_acclat(a,b)", 1, true},
        {"bike_cornrad(a,b)", 1, true},
        {"atan2(a,b)", 1, false},
    };
    for (const Case& c : cases) {
        const Compiled r = Compile(c.formula);
        ASSERT_TRUE(r.ok) << c.formula;
        EXPECT_EQ(c.passes, r.passes) << c.formula;
        EXPECT_EQ(c.smoothed, r.smoothed) << c.formula;
    }
    auto t = NewTokenizer();
    CMvqMathParser empty(*t);
    // A parser that has compiled nothing still reports one pass, while the static form below gives
    // 0 for a null code pointer, whatever the length.
    EXPECT_EQ(1, empty.HowManyGiriCampioni());
    EXPECT_FALSE(empty.VaFattoFiltro());
    EXPECT_EQ(0, CMvqMathParser::HowManyGiriCampioni(nullptr, 4));
    EXPECT_FALSE(CMvqMathParser::VaFattoFiltro(nullptr, 4));
}

}  // namespace
