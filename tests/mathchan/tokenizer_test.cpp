// Formula tokenizer: tokens and spans, result codes and positions.
#include <gtest/gtest.h>

#include <clocale>
#include <locale.h>

#include <string>
#include <vector>

#include "MvqTokenizer.h"
#include "math_test_support.h"

namespace {

using math_test::DescribeTokens;
using math_test::NewTokenizer;

// A code of 0 selects the comparison of tokens; any other code selects the position. A length of 0
// means that the length is not compared.
struct Case {
    std::string formula;
    std::string tokens;  // when the text is accepted
    int code;            // else
    int position;
    int length;
};

// Variables of a run: "Speed #1" measure 0, "Engine" 1, "Lateral acc." 2,
// a name with bytes of 128 and more at 3.
void Variables(CMvqTokenizer& t) {
    t.AddNewVar(ID_MISURA, std::string("Speed #1"), 0);
    t.AddNewVar(ID_MISURA, std::string("Engine"), 1);
    t.AddNewVar(ID_MISURA, std::string("Lateral acc."), 2);
    t.AddNewVar(ID_MISURA, std::string("T\xC2\xB0 olio"), 3);
}

TEST(Tokenizer, FormulasGiveTokensAndSpansOrTheirCode) {
    // A span starts at the token's offset in the text as typed, but its end counts only the
    // characters that are not blanks: "Speed #1" has 7 of them and gives [0,6], while the plus
    // after it is at 9. Offsets are bytes, so the degree sign counts as two. A number takes all
    // its digits and dots even where the value stops earlier: 1.2.3 is 1.2 over [0,4]. Wrong
    // argument counts are reported at the function name, an unclosed bracket at the end of the
    // text.
    const std::vector<Case> cases = {
        {"1.2.3", "n1.2[0,4] end[5,5]", 0, 0, 0},
        {"5.", "n5[0,1] end[2,2]", 0, 0, 0},
        {".", "", 100, 0, 1},
        {"2*..", "", 100, 2, 2},
        {"1" + std::string(60, '0'), "ninf[0,60] end[61,61]", 0, 0, 0},
        {"Speed#1", "v51:0[0,6] end[7,7]", 0, 0, 0},
        {"Speed #1 + Engine", "v51:0[0,6] +[9,9] v51:1[11,16] end[17,17]", 0, 0, 0},
        {"Lateral acc.*2", "v51:2[0,10] *[12,12] n2[13,13] end[14,14]", 0, 0, 0},
        {"2Engine", "n2[0,0] v51:1[1,6] end[7,7]", 0, 0, 0},
        {"SQRT(4)", "", 102, 0, 0},
        {"s q r t(4)", "f64/1[0,3] ([7,7] n4[8,8] )[9,9] end[10,10]", 0, 0, 0},
        {"Engine\t", "", 100, 6, 0},
        {"Engine;", "", 100, 6, 0},
        {"time", "", 105, 0, 0},
        {"time()", "f88/0[0,3] ([4,4] )[5,5] end[6,6]", 0, 0, 0},
        {"time(1)", "", 105, 0, 0},
        {"max(1)", "", 105, 0, 0},
        {"max(1,2,3)", "", 105, 0, 0},
        {"max(Engine,Speed #1)", "f80/2[0,2] ([3,3] v51:1[4,9] ,[10,10] v51:0[11,17] )[19,19] end[20,20]", 0,
         0, 0},
        {"sqrt Engine", "", 102, 0, 0},
        {"(", "", 103, 1, 0},
        {"(1))", "", 103, 4, 0},
        {")(", ")[0,0] ([1,1] end[2,2]", 0, 0, 0},
        {"   ", "end[3,3]", 0, 0, 0},
        {"T\xC2\xB0 olio*2", "v51:3[0,6] *[8,8] n2[9,9] end[10,10]", 0, 0, 0},
        {"\xE9t\xE9", "", 102, 0, 0},
        {"2\xFF", "", 102, 1, 0},
        {"a_b#c", "", 102, 0, 0},
    };
    for (const Case& c : cases) {
        auto t = NewTokenizer();
        Variables(*t);
        std::string f = c.formula;
        // These starting values match no row, so a result that Tokenize forgets to write cannot
        // pass by luck.
        RISULT_CALCOLO_t code = static_cast<RISULT_CALCOLO_t>(-5);
        u16 position = 999;
        int length = -5;
        const bool ok = t->Tokenize(f, code, position, length);
        EXPECT_EQ(c.code, code) << c.formula;
        EXPECT_EQ(c.code == 0, ok) << c.formula;
        if (c.code == 0) {
            EXPECT_EQ(c.tokens, DescribeTokens(*t)) << c.formula;
            // On success the position holds the number of tokens, the end token included, and not
            // a place in the text.
            EXPECT_EQ(t->GetTokenCount(), position) << c.formula;
        } else {
            EXPECT_EQ(c.position, position) << c.formula;
            if (c.length != 0) {
                EXPECT_EQ(c.length, length) << c.formula;
            }
        }
    }
}

TEST(Tokenizer, AnEmptyTextTouchesNothing) {
    auto t = NewTokenizer();
    std::string f;
    // Arbitrary values that must survive the call. A caller therefore cannot take the code alone
    // as the outcome for an empty text; the return value tells it.
    RISULT_CALCOLO_t code = static_cast<RISULT_CALCOLO_t>(77);
    u16 position = 9;
    int length = 3;
    EXPECT_FALSE(t->Tokenize(f, code, position, length));
    EXPECT_EQ(77, code);
    EXPECT_EQ(9, position);
    EXPECT_EQ(3, length);
    // Not even an end token is stored, unlike a text of blanks, which gives one.
    EXPECT_EQ(0u, t->GetTokenCount());
}

// Each name in the formula is set up to match more than one entry or to differ by a blank. K is
// both constant and variable and resolves to the second constant, c1; max is taken as the variable
// before the function; X resolves to the later of two variables of different kinds; GRAV finds "G
// RAV" because blanks in registered names do not count.
TEST(Tokenizer, ConstantThenVariableThenFunctionAndTheLastMatchWins) {
    auto t = NewTokenizer();
    t->AddNewConst(std::string("K"), 1.0f);
    t->AddNewConst(std::string("K"), 2.0f);
    t->AddNewVar(ID_MISURA, std::string("K"), 4);
    t->AddNewVar(ID_MISURA, std::string("max"), 3);
    t->AddNewVar(ID_MISURA, std::string("X"), 0);
    t->AddNewVar(ID_MATHCHAN, std::string("X"), 5);
    t->AddNewConst(std::string("G RAV"), 9.8f);
    std::string f = "K+max+X+GRAV+sqrt(1)";
    RISULT_CALCOLO_t code = RC_OK;
    u16 position = 0;
    int length = 0;
    ASSERT_TRUE(t->Tokenize(f, code, position, length));
    EXPECT_EQ(
        "c1[0,0] +[1,1] v51:3[2,4] +[5,5] v52:5[6,6] +[7,7] c2[8,11] +[12,12] f64/1[13,16] ([17,17] "
        "n1[18,18] )[19,19] end[20,20]",
        DescribeTokens(*t));
}

TEST(Tokenizer, FunctionTableAndItsEndRows) {
    // The 9 is there to be overwritten by the argument count of atan2.
    u16 n = 9;
    std::string name = "atan2";
    EXPECT_EQ(101u, CMvqTokenizer::GetFunction(name, n));
    EXPECT_EQ(2, n);
    name = "not";
    EXPECT_EQ(FN_NONE, CMvqTokenizer::GetFunction(name, n));
    std::string sig;
    EXPECT_EQ(90u, CMvqTokenizer::GetParams(static_cast<EN_UNARY_FUNCTIONS_t>(90), sig));
    EXPECT_EQ("(RPM,SPEED,minGearN,maxGearN)", sig);
    // No row has code 87.
    EXPECT_EQ(FN_NONE, CMvqTokenizer::GetParams(static_cast<EN_UNARY_FUNCTIONS_t>(87), sig));
    // An index past the rows gives a row with the none code, however far past it is, so these
    // calls can read codice without a null check.
    EXPECT_EQ(FN_NONE, CMvqTokenizer::GetFunc(37)->codice);
    EXPECT_EQ(FN_NONE, CMvqTokenizer::GetFunc(500)->codice);
    EXPECT_EQ(OP_NONE, CMvqTokenizer::GetOper(6)->codice);
    EXPECT_EQ(DL_NONE, CMvqTokenizer::GetDelim(5)->codice);
    // The terminating zero counts as the end delimiter, whereas a blank is neither delimiter nor
    // operator.
    EXPECT_EQ(DL_END, CMvqTokenizer::GetDelimiter('\0'));
    EXPECT_EQ(DL_NONE, CMvqTokenizer::GetDelimiter(' '));
    EXPECT_EQ(OP_POWER, CMvqTokenizer::GetOperator('^'));
    EXPECT_EQ(OP_NONE, CMvqTokenizer::GetOperator(' '));
}

TEST(Tokenizer, NumbersAreReadInTheCLocaleWhateverTheHostChose) {
    // The locale object only probes whether the host has a decimal comma locale; without one the
    // test would prove nothing, so it is skipped.
    const locale_t de = newlocale(LC_ALL_MASK, "de_DE.utf8", static_cast<locale_t>(0));
    if (de == static_cast<locale_t>(0)) GTEST_SKIP() << "no locale with a decimal comma installed";
    freelocale(de);
    units_test::ScratchFolder scratch;
    // setlocale changes the whole process, so it runs in a child and the other tests keep their
    // locale. Failed checks in there reach this process through the exit code compared below.
    const int rc = units_test::RunInChild(scratch.Path(), [] {
        ASSERT_NE(nullptr, std::setlocale(LC_ALL, "de_DE.utf8"));
        auto t = NewTokenizer();
        std::string f = "1.5*2.25";
        RISULT_CALCOLO_t code = RC_OK;
        u16 position = 0;
        int length = 0;
        ASSERT_TRUE(t->Tokenize(f, code, position, length));
        // The two numbers, the operator and the end token, which puts 2.25 at index 2.
        ASSERT_EQ(4u, t->GetTokenCount());
        // A conversion that followed the German locale would stop at the dot and give 1. Both
        // values are exact in binary, so plain equality is enough.
        EXPECT_EQ(1.5f, t->GetToken(0)->m_valore);
        EXPECT_EQ(2.25f, t->GetToken(2)->m_valore);
    });
    EXPECT_EQ(0, rc);
}

}  // namespace
