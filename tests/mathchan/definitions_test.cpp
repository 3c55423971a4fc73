// Math-channel definitions, their list and the definition store; the
// engine's message table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "MvqGestMathChan.h"
#include "MvqMathChan.h"
#include "math_test_support.h"

namespace {

using math_test::DescribeTokens;
using math_test::NewTokenizer;

TEST(Definitions, DefaultRecord) {
    const MVQDESCMISMATH d;
    EXPECT_STREQ("New Channel", d.szNome);
    EXPECT_STREQ("unit", d.szUnita);
    EXPECT_EQ(1, d.wCategoria);
    EXPECT_EQ(2, d.wCodiceFrequenza);
    EXPECT_EQ(2u, d.dwDecimali);
    // The memcmp calls read as many bytes as each field has, so this array must be at least as
    // long as the longest of them.
    const char zeros[256] = {};
    EXPECT_EQ(0, std::memcmp(zeros, d.szFormula, sizeof(d.szFormula)));
    EXPECT_EQ(0, std::memcmp(zeros, d.szTesto2, sizeof(d.szTesto2)));
    // The name has 11 characters, so this starts at its terminator and covers the unused rest of
    // the field.
    EXPECT_EQ(0, std::memcmp(zeros, d.szNome + 11, sizeof(d.szNome) - 11));
    EXPECT_EQ(0u, d.dwInUso + d.dwAggiorna + d.dwVelRiferimento + d.dwRiservato1 + d.dwRiservato2 +
                      d.dwCopiato + d.dwFunzione + d.dwPosizione);
    EXPECT_EQ(0, d.wCodice);
    EXPECT_EQ(0.0f, d.fMin);
    EXPECT_EQ(0.0f, d.fMax);
}

TEST(Definitions, CopiesKeepWholeTextsAndOwnTheirRecords) {
    MVQDESCMISMATH d;
    const std::string long_text(200, 'x');
    // 201 bytes are the 200 characters and their terminator.
    std::memcpy(d.szTesto2, long_text.c_str(), 201);
    // A copy that treated this field as a string would run past its end, so copying has to go by
    // size.
    std::memset(d.szFormula, 'f', sizeof(d.szFormula));  // no terminator
    const MVQDESCMISMATH copy(d);
    EXPECT_EQ(long_text, std::string(copy.szTesto2));
    EXPECT_EQ(0, std::memcmp(d.szFormula, copy.szFormula, sizeof(d.szFormula)));

    CPtrArrayMvqMathChan a, b;
    a.AddNewElem(d);
    u16 at = 9;
    // A null record is refused with 0 and adds nothing, which is why the next one gets index 1.
    EXPECT_EQ(0, a.AddElem(nullptr, &at));
    EXPECT_EQ(1, a.AddElem(new MVQDESCMISMATH(), &at));
    EXPECT_EQ(1, at);
    // The target already has an element. The count of 2 after CopyTo shows that old contents are
    // replaced and not added to.
    b.AddNewElem(MVQDESCMISMATH());
    a.CopyTo(b);
    ASSERT_EQ(2u, b.GetCount());
    EXPECT_NE(a.GetElem(0, 1), b.GetElem(0, 1));
    EXPECT_EQ(long_text, std::string(b.GetElem(0, 1)->szTesto2));
    EXPECT_EQ(nullptr, b.GetElem(2, 1));
    // Each list deletes its own records. If CopyTo had shared the pointers, the second call would
    // delete them again.
    a.DeleteAll();
    b.DeleteAll();
}

TEST(Definitions, StorePathsKeepBackslashes) {
    auto t = NewTokenizer();
    CPtrArrayMvqMathChan defs;
    CMvqMathChanIni store("/opt/app", *t, defs);
    EXPECT_EQ("/opt/app\\MATHCHANNELS", store.GetPathMath(""));
    EXPECT_EQ("/opt/app\\MATHCHANNELS\\x.zqf", store.GetPathMath("x.zqf"));
    EXPECT_EQ("/opt/app\\MATHCHANNELS\\QEL_TSMATH_DEF.ZQF", store.GetDefaultSetFileName());
    // Asking for paths loads no definitions.
    EXPECT_EQ(0u, defs.GetCount());
}

TEST(Definitions, DefaultSetMakesConstantsUsable) {
    auto t = NewTokenizer();
    CPtrArrayMvqMathChan defs;
    CMvqMathChanIni store("/app", *t, defs);
    t->AddNewConst(std::string("OLD"), 1.0f);
    store.GeneraMathAdvancedINI();
    ASSERT_EQ(12u, defs.GetCount());
    ASSERT_EQ(19u, t->GetConstCount());
    EXPECT_STREQ("QEL_Max_Speed", defs.GetElem(0, 1)->szNome);
    EXPECT_STREQ("max(Speed #1,Speed #2)", defs.GetElem(0, 1)->szFormula);
    EXPECT_STREQ("QEL_DistanceMeters", defs.GetElem(9, 1)->szNome);
    EXPECT_STREQ("QEL_Time", defs.GetElem(11, 1)->szNome);
    EXPECT_STREQ("s", defs.GetElem(11, 1)->szUnita);
    EXPECT_EQ(78u, defs.GetElem(11, 1)->dwFunzione);
    EXPECT_EQ(1u, defs.GetElem(5, 1)->dwRiservato1);
    TABCONSTANTS_t c;
    // Index 2 is the number that the token c2 refers to further down.
    ASSERT_TRUE(t->GetConst(2, c));
    EXPECT_EQ("KMH2MS", c.nome);
    EXPECT_EQ(0.2777778f, c.valore);
    ASSERT_TRUE(t->GetConst(9, c));
    EXPECT_EQ(-273.15997f, c.valore);

    t->AddNewVar(ID_MISURA, std::string("Speed #1"), 0);
    std::string f = "Speed #1*KMH2MS";
    RISULT_CALCOLO_t code = RC_OK;
    u16 position = 0;
    int length = 0;
    ASSERT_TRUE(t->Tokenize(f, code, position, length));
    // The operator and the constant are placed by the formula as typed: the star is at 8 and
    // KMH2MS fills 9 to 14. The variable's range, 0 to 6, matches its seven characters without the
    // blank.
    EXPECT_EQ("v51:0[0,6] *[8,8] c2[9,14] end[15,15]", DescribeTokens(*t));
    defs.DeleteAll();
}

TEST(Definitions, EngineMessageTable) {
    std::string text, id, table;
    CMvqGestMathChan::GetErrorMessageMath(105, text, id, table);
    EXPECT_EQ("Error: the number of parameters of the function is not correct", text);
    EXPECT_EQ("ID_MSGAPP_258", id);
    EXPECT_EQ("MSG_TABLE_MATH", table);
    CMvqGestMathChan::GetErrorMessageMath(110, text, id, table);
    // The text is 34 characters followed by 28 blanks. The padding is part of the expected
    // message, so trimming the table would fail here.
    EXPECT_EQ(62u, text.size());
    EXPECT_EQ("Error: the formule string is empty", text.substr(0, 34));
    EXPECT_EQ(std::string(28, ' '), text.substr(34));
    CMvqGestMathChan::GetErrorMessageMath(111, text, id, table);
    EXPECT_EQ("ID_MSGAPP_264", id);
    EXPECT_EQ("General error: it is not possible to interpretate the formula", text.substr(0, 61));
}

}  // namespace
