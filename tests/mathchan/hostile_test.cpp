// Hostile formulas: texts from edited files and byte code built directly,
// each ending in a result code or a defined value.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "MvqGestMathChan.h"
#include "fake_run.h"
#include "math_test_support.h"

namespace {

using math_test::NewTokenizer;
using math_test::WithManager;

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Tokenizer and parser code of a text over the variables a and b.
int Compile(const std::string& formula) {
    auto t = NewTokenizer();
    t->AddNewVar(ID_MISURA, std::string("a"), 0);
    t->AddNewVar(ID_MISURA, std::string("b"), 1);
    std::string f = formula;
    RISULT_CALCOLO_t code = RC_OK;
    u16 position = 0;
    int length = 0;
    t->Tokenize(f, code, position, length);
    // The parser runs only on a complete token list; a tokenizer error is the result as it stands.
    if (code != RC_OK) return code;
    CMvqMathParser p(*t);
    p.Parse(code, position);
    return code;
}

TEST(Hostile, Texts) {
    struct Case {
        std::string formula;
        int code;
        float value;  // of the first sample when compiled, a = 2, b = 3
    };
    // 127 brackets on each side of one letter make 255 bytes, so the deepest nesting tried here
    // still fits the formula field.
    const std::string nest = Repeat("(", 127) + "a" + Repeat(")", 127);
    // In the first sample each derivative divides its operand by the 0.1 s step, as if the value
    // before it were 0. 36 levels turn 2 into about 2e36, still finite in a float, and the text
    // takes 253 bytes. The loop divides one step at a time because the result is compared exactly,
    // rounding included.
    float deriv36 = 2.0f;
    for (int k = 0; k < 36; ++k) deriv36 = deriv36 / 0.1f;
    // Code 0 means the text compiles, even when it is odd: "max(a,)" is accepted and gives 0,
    // while "max(,)" stops with 105. The text ")(" compiles too but expects -7, the fill value of
    // the output, so no sample is written for it.
    const std::vector<Case> cases = {
        {Repeat("1+", 128), 0, 0},
        {Repeat("1+", 127) + "a*", 0, 0},
        {Repeat("1+", 128) + "1", 101, 0},
        {Repeat("a", 257), 101, 0},
        {nest, 0, 2},
        {Repeat("-", 255) + "a", 108, 0},
        {"1" + std::string(60, '9'), 0, INFINITY},
        {"1.2.3*a", 0, 2.4f},
        {"..", 100, 0},
        {"a\x7f", 100, 0},
        {"a\n", 100, 0},
        {std::string("a\0b", 3), 0, 2},
        {"\x80\xff", 102, 0},
        {Repeat("deriv(", 36) + "a" + Repeat(")", 36), 0, deriv36},
        {Repeat("time()+", 36) + "a", 0, 2},
        // Number texts have no exponent: bounds and bit operands beyond
        // their integers count as 0.
        {"gear(a,b,10^30,-10^30)", 0, 0},
        {"gear(a,b,-2147483648,2147483647)", 0, -2147483648.0f + 9},
        {"bit_and(a,10^20)+bit_or(-10^19,1)+bit_xor(1,-1048577)", 0,
         1.0f + static_cast<float>(0xFFEFFFFFu ^ 1u)},
        {")(", 0, -7},
        {"a)(b", 0, 2},
        {"max(,)", 105, 0},
        {"max(a,)", 0, 0},
        {"IF(a,,)", 0, 0},
        {"a(b)", 0, 2},
    };
    // The tokenizer and parser are checked first on their own, then the same text goes through the
    // whole engine, and the two must agree on whether it is accepted.
    WithManager([&](IUserUnitOfMeasureManager& units) {
        for (const Case& c : cases) {
            const int code = Compile(c.formula);
            EXPECT_EQ(c.code, code) << c.formula.size() << " " << c.formula.substr(0, 40);
            // A formula field holds no more than 256 bytes.
            if (c.formula.size() > 256) continue;
            // The two samples of each input are equal, so a and b are 2 and 3 throughout; only the
            // first output sample is checked.
            const Evaluation e = Evaluate(units, c.formula, {{2, 2}, {3, 3}}, 2, 100, 1);
            EXPECT_EQ(c.code == 0 ? 1 : 0, e.result) << c.formula.substr(0, 40);
            // A rejected formula must leave the output untouched, which shows as the fill value
            // -7.
            if (c.code == 0)
                EXPECT_TRUE(SameFloat(c.value, e.out[0])) << c.formula.substr(0, 40) << " gives " << e.out[0];
            else
                EXPECT_EQ(-7.0f, e.out[0]) << c.formula.substr(0, 40);
        }
    });
}

// The parser of a fresh engine holds no code: byte code appended with Gen*
// runs over a run with "a" = 2, 2 and "out" of two samples.
struct BuiltRun {
    CFakeRun run;
    int out;
    // Measure 0 is the input and measure 1 the output. The output's formula text stays empty
    // because these tests call ExecuteFormula2, which runs the code already in the parser.
    BuiltRun() {
        run.Add("a", {2, 2});
        out = run.AddFormula("out", "", 2);
        run.AddOneLap();
    }
};

TEST(Hostile, ByteCodeBuiltDirectly) {
    WithManager([](IUserUnitOfMeasureManager& units) {
        struct Case {
            std::string what;
            std::function<void(CMvqMathParser&)> build;
            std::vector<float> out;
        };
        // A call that cannot run ends the walk for that sample, and whatever is on top of the
        // stack becomes the result. The operands are chosen so that this leftover differs from
        // what a completed call would give.
        const std::vector<Case> cases = {
            {"129 values: the push past 128 fails, the top is the result, the next sample starts empty",
             [](CMvqMathParser& p) {
                 for (int k = 1; k <= 129; ++k) p.GenLoadVal(IC_LDIMM, static_cast<float>(k));
             },
             {128, 128}},
            {"50 derivatives",
             [](CMvqMathParser& p) {
                 // The 0 is the start of a running sum. In the first sample each derivative gives
                 // 2 / 0.1 = 20, so 50 of them add up to 1000; in the second the input has not
                 // changed and every term is 0.
                 p.GenLoadVal(IC_LDIMM, 0);
                 for (int k = 0; k < 50; ++k) {
                     p.GenLoad(IC_LDINP, 0);
                     p.GenFun(IC_DER, 1);
                     p.GenOper(IC_ADD);
                 }
             },
             {1000, 0}},
            {"51 derivatives: the last call fails, its operand is on top",
             [](CMvqMathParser& p) {
                 // The same sum with one derivative too many. The 51st call leaves its operand 2
                 // above the sum of 1000 and the last addition is not reached, so 2 is the result
                 // in both samples.
                 p.GenLoadVal(IC_LDIMM, 0);
                 for (int k = 0; k < 51; ++k) {
                     p.GenLoad(IC_LDINP, 0);
                     p.GenFun(IC_DER, 1);
                     p.GenOper(IC_ADD);
                 }
             },
             {2, 2}},
            {"51 integrals",
             [](CMvqMathParser& p) {
                 // An integral gives the sum before the current sample, so a completed call would
                 // return 0 in the first sample; 7 shows that the last operand was left alone.
                 for (int k = 0; k < 51; ++k) {
                     p.GenLoadVal(IC_LDIMM, 7);
                     p.GenFun(static_cast<EN_INSTRUCTION_CODES_t>(IC_INT), 1);
                 }
             },
             {7, 7}},
            {"51 lap integrals",
             [](CMvqMathParser& p) {
                 for (int k = 0; k < 51; ++k) {
                     p.GenLoadVal(IC_LDIMM, 7);
                     p.GenFun(IC_LAPINT, 1);
                 }
             },
             {7, 7}},
            {"51 lap times: the 50th is on top",
             [](CMvqMathParser& p) {
                 // This function takes no operand, so a failed 51st call leaves the 50th time on
                 // top: 0 in the first sample and 0.1 s in the second.
                 for (int k = 0; k < 51; ++k) p.GenFun(IC_TIME, 0);
             },
             {0, 0.1f}},
            {"51 slips",
             [](CMvqMathParser& p) {
                 // Of the two operands, 9 is pushed last and is therefore the value left on top by
                 // the failed call.
                 for (int k = 0; k < 51; ++k) {
                     p.GenLoadVal(IC_LDIMM, 3000);
                     p.GenLoadVal(IC_LDIMM, 9);
                     p.GenFun(IC_SLIP, 2);
                 }
             },
             {9, 9}},
            {"51 gears",
             [](CMvqMathParser& p) {
                 // The fourth operand, 99, is the top of the stack when the 51st call fails.
                 for (int k = 0; k < 51; ++k) {
                     p.GenLoadVal(IC_LDIMM, 3000);
                     p.GenLoadVal(IC_LDIMM, 30);
                     p.GenLoadVal(IC_LDIMM, 1);
                     p.GenLoadVal(IC_LDIMM, 99);
                     p.GenFun(IC_GEAR, 4);
                 }
             },
             {99, 99}},
            {"operation 48 ends the walk",
             [](CMvqMathParser& p) {
                 // The 9 after the unknown operation must not be pushed, so the 5 before it stays
                 // the result.
                 p.GenLoadVal(IC_LDIMM, 5);
                 p.GenFun(IC_NESSUNA, 0);
                 p.GenLoadVal(IC_LDIMM, 9);
             },
             {5, 5}},
            {"operation 255 ends the walk before a load",
             [](CMvqMathParser& p) {
                 p.GenLoadVal(IC_LDIMM, 5);
                 p.GenOper(static_cast<char>(255));
                 p.GenLoad(IC_LDINP, 0);
             },
             {5, 5}},
            {"a constant that does not exist", [](CMvqMathParser& p) { p.GenLoad(IC_LDCON, 3); }, {0, 0}},
            {"a measure that does not exist resamples to zeros",
             [](CMvqMathParser& p) {
                 // The fake run fills the output with zeros for an index outside its measures, so
                 // each sample is 0 + 1.
                 p.GenLoad(IC_LDINP, 40000);
                 p.GenLoadVal(IC_LDIMM, 1);
                 p.GenOper(IC_ADD);
             },
             {1, 1}},
            {"a buffer full of additions",
             [](CMvqMathParser& p) {
                 // Each addition takes one byte, so 2048 of them fill the buffer exactly. They
                 // find no operands, and the result is 0.
                 for (int k = 0; k < 2048; ++k) p.GenOper(IC_ADD);
             },
             {0, 0}},
        };
        for (const Case& c : cases) {
            // Run and engine are new for each case, so neither code nor function state carries
            // over.
            BuiltRun b;
            CMvqGestMathChan engine(units, "/app");
            c.build(engine.GetParser());
            // The formula counts as executed even when a call inside it fails; only the sample
            // values show where the walk stopped.
            EXPECT_EQ(1, engine.ExecuteFormula2(&b.run, b.out)) << c.what;
            const std::vector<float>& v = b.run.Valori(b.out);
            for (size_t k = 0; k < c.out.size(); ++k)
                EXPECT_FLOAT_EQ(c.out[k], v[k]) << c.what << " sample " << k;
        }
    });
}

TEST(Hostile, UnknownOperationsEndEveryWalk) {
    WithManager([](IUserUnitOfMeasureManager& units) {
        BuiltRun b;
        CMvqGestMathChan engine(units, "/app");
        CMvqMathParser& p = engine.GetParser();
        // Everything after the unknown operation is bait: four loads and a gear call, which would
        // need more passes and resampling if a walk went past it. The pass count, the filter
        // check, the channel loading and the execution must each stop at the same place.
        p.GenLoadVal(IC_LDIMM, 5);
        p.GenFun(IC_NESSUNA, 0);
        p.GenLoad(IC_LDINP, 0);
        p.GenLoad(IC_LDINP, 0);
        p.GenLoad(IC_LDINP, 0);
        p.GenLoad(IC_LDINP, 0);
        p.GenFun(IC_GEAR, 4);
        EXPECT_EQ(1, p.HowManyGiriCampioni());
        EXPECT_FALSE(p.VaFattoFiltro());
        ASSERT_EQ(1, engine.ExecuteFormula2(&b.run, b.out));
        // No entry here means that the loads behind the unknown operation were not even prepared.
        EXPECT_TRUE(b.run.ricampionati.empty());
        EXPECT_EQ(0, b.run.mediaMobile);
        EXPECT_EQ((std::vector<float>{5, 5}), b.run.Valori(b.out));
    });
}

TEST(Hostile, LoadsOfMissingSlotsAndPassesFromTheStart) {
    WithManager([](IUserUnitOfMeasureManager& units) {
        BuiltRun b;
        // Two different values make a pass that does not start from the first one visible.
        b.run.M(0).valori = {2, 4};
        CMvqGestMathChan engine(units, "/app");
        engine.GetParser().GenLoad(IC_LDINP, 0);
        // No slots: the load fails and the sample is 0.
        CPtrArrayMvqRelocbuf none;
        // Preset to 9 to tell the two failures apart: an empty slot list sets the result to 0, a
        // null list leaves it as it was.
        float result = 9;
        EXPECT_FALSE(engine.GetInterpreter().ExecFunctions(0, &none, result));
        EXPECT_EQ(0.0f, result);
        result = 9;
        EXPECT_FALSE(engine.GetInterpreter().ExecFunctions(0, nullptr, result));
        EXPECT_EQ(9.0f, result);
        // Every pass reads its inputs from their first value, smoothed or not.
        CPtrArrayMvqRelocbuf slots;
        // The slots are filled once and used by both passes below, so the second pass has to go
        // back to the start of the same data.
        ASSERT_EQ(1, engine.RelocateChannels2(&b.run, b.out, &slots));
        engine.GiroCampioni(&b.run, b.out, 0, 1, &slots);
        engine.GiroCampioni(&b.run, b.out, 1, 1, &slots);
        EXPECT_EQ((std::vector<float>{2, 4}), b.run.Valori(b.out));
        // The list is emptied before it is used again. A null run gives 0, while an index outside
        // the run's two measures gives -1.
        slots.DeleteAllAndChan();
        EXPECT_EQ(0, engine.RelocateChannels2(nullptr, 0, &slots));
        EXPECT_EQ(-1, engine.RelocateChannels2(&b.run, 7, &slots));
    });
}

TEST(Hostile, CodeBufferLimit) {
    auto t = NewTokenizer();
    {
        CMvqMathParser p(*t);
        // The byte after the 2048th is refused and the length does not move.
        for (int k = 0; k < 2048; ++k) ASSERT_TRUE(p.GenOper(IC_ADD)) << k;
        EXPECT_FALSE(p.GenOper(IC_ADD));
        EXPECT_EQ(2048u, p.GetLenCodice());
    }
    {
        CMvqMathParser p(*t);
        // Two bytes are left, too few for either load. Both must be refused whole, so the length
        // stays at 2046 and no partial instruction is left behind.
        for (int k = 0; k < 2046; ++k) ASSERT_TRUE(p.GenOper(IC_ADD));
        EXPECT_FALSE(p.GenLoad(IC_LDINP, 1));
        EXPECT_FALSE(p.GenLoadVal(IC_LDIMM, 1));
        EXPECT_EQ(2046u, p.GetLenCodice());
        // The walk returns whole instructions only.
        p.InitCicloCode();
        // Each addition is one block, so the walk must return exactly as many blocks as there are
        // bytes.
        int blocks = 0;
        while (p.ProseguiCicloCode() && p.GetNextCodeBlock() != nullptr) ++blocks;
        EXPECT_EQ(2046, blocks);
    }
    // Tokens made directly, past what a 256-byte text can hold: the code
    // would not fit, and Parse fails with 101.
    for (int k = 0; k < 400; ++k) {
        // A float load takes at least 6 bytes and an operator 1, so 400 pairs need 2800 bytes or
        // more against a limit of 2048.
        t->AddNumberToken(1.0f, k, k);
        t->AddOperatorToken(OP_PLUS, k, k);
    }
    t->AddNumberToken(1.0f, 0, 0);
    t->AddDelimiterToken(DL_END, 0, 0);
    CMvqMathParser p(*t);
    RISULT_CALCOLO_t code = RC_OK;
    u16 position = 0;
    EXPECT_FALSE(p.Parse(code, position));
    EXPECT_EQ(RC_MEMORIA, code);
    // Even after the failure the length must stay inside the buffer.
    EXPECT_LE(p.GetLenCodice(), 2048u);
}

}  // namespace
