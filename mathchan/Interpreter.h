// Stack machine that runs a formula's byte code once per output sample, with
// the state of the functions that depend on earlier samples of a pass.
#pragma once

#include "MvqMathParser.h"
#include "MvqRelocbuf.h"
#include "MvqTokenizer.h"
#include "qel_types.h"

class IUserUnitOfMeasureManager;

class CInterpreter {
  public:
    // Instances of each stateful function; gear bins and gears per instance.
    static const unsigned kIstanze = 50;
    static const unsigned kBinMarce = 50;
    static const unsigned kMaxMarce = 10;

    CInterpreter(IUserUnitOfMeasureManager& units, CMvqTokenizer& tokenizer, CMvqMathParser& parser);
    virtual ~CInterpreter();
    CInterpreter(const CInterpreter&) = delete;
    CInterpreter& operator=(const CInterpreter&) = delete;

    void PrepareStack(unsigned n);
    void FreeStack();
    bool Push(const float& v);
    bool Pop(float& v);

    // Evaluates one sample on an empty stack; a failing instruction ends it
    // with 0, then the value on top, if any, is the result. Without slots
    // false and the result untouched.
    bool ExecFunctions(u16 pass, CPtrArrayMvqRelocbuf* slots, float& result);
    // Samples 0 to n - 1 of a pass into out, a block at a time, with the
    // values ExecFunctions gives, when the code runs on every sample without
    // failing and uses no function with a state across samples; false, and
    // nothing done, otherwise.
    bool ExecFunctionsBlocco(u16 pass, CPtrArrayMvqRelocbuf* slots, u32 n, float* out);
    void SetDiffDelta(float seconds) { m_delta = seconds; }
    void SetNCampSlip(unsigned k) { m_slipNCamp = k; }
    void InitForGiroAllFunz(long firstPass);
    void InitLapAllFunz();
    void InitForNextGiroAllFunz();
    void AggiornaArrayCostanti(const CPtrArrayMvqConstants* source);
    void SincronizzaArrayCostanti(CPtrArrayMvqConstants* target) const;

    // Instruction handlers; false on failure.
    bool ExecLdImm(const u8* ins);
    bool ExecLdCon(const u8* ins);
    bool ExecLdRaw(const u8* ins);
    bool ExecLdInp(const u8* ins);
    bool ExecLdMat(const u8* ins);
    bool ExecAdd(const u8* ins);
    bool ExecSub(const u8* ins);
    bool ExecMul(const u8* ins);
    bool ExecDiv(const u8* ins);
    bool ExecPow(const u8* ins);
    bool ExecSqr(const u8* ins);
    bool ExecExp(const u8* ins);
    bool ExecLog(const u8* ins);
    bool ExecLnn(const u8* ins);
    bool ExecSin(const u8* ins);
    bool ExecCos(const u8* ins);
    bool ExecTan(const u8* ins);
    bool ExecAsi(const u8* ins);
    bool ExecAco(const u8* ins);
    bool ExecAta(const u8* ins);
    bool ExecAbs(const u8* ins);
    bool ExecDer(const u8* ins);
    bool ExecInt(const u8* ins);
    bool ExecLapint(const u8* ins);
    bool ExecMin(const u8* ins);
    bool ExecMed(const u8* ins);
    bool ExecMax(const u8* ins);
    bool ExecHipass(const u8* ins);
    bool ExecLopass(const u8* ins);
    bool ExecBandpass(const u8* ins);
    bool ExecAnd(const u8* ins);
    bool ExecOr(const u8* ins);
    bool ExecXor(const u8* ins);
    bool ExecNot(const u8* ins);
    bool ExecTime(const u8* ins);
    bool ExecAngle(const u8* ins);
    bool ExecGear(const u8* ins);
    bool ExecSlip(const u8* ins);
    bool ExecBikAL(const u8* ins);
    bool ExecBikCR(const u8* ins);
    bool ExecGT(const u8* ins);
    bool ExecGE(const u8* ins);
    bool ExecLT(const u8* ins);
    bool ExecLE(const u8* ins);
    bool ExecEQ(const u8* ins);
    bool ExecNE(const u8* ins);
    bool ExecIF(const u8* ins);
    bool ExecAtan2(const u8* ins);

  private:
    bool Pop2(float& l, float& r);
    bool Binaria(float (*f)(float, float));
    bool LoadSlot(const u8* ins);
    bool Unaria(double (*f)(double));
    // Gears between the lowest and highest of instance k, 0 to 9.
    unsigned Span(unsigned k) const;

    float m_derPrec[kIstanze];
    u16 m_derIstanza = 0;
    float m_intSomma[kIstanze];
    u16 m_intIstanza = 0;
    float m_lapIntSomma[kIstanze];
    u16 m_lapIntIstanza = 0;
    float m_lapTempo[kIstanze];
    u16 m_lapTempoIstanza = 0;
    float m_delta = 0.0f;

    u16 m_slipGiro = 0;
    u16 m_slipIstanza = 0;
    u32 m_slipNCamp = 0;
    float m_slipMedia[kIstanze];

    u16 m_gearGiro = 0;
    u16 m_gearIstanza = 0;
    s32 m_gearMin[kIstanze];
    s32 m_gearMax[kIstanze];
    float m_rapportoMin[kIstanze];
    float m_rapportoMax[kIstanze];
    u32 m_istogramma[kIstanze][kBinMarce];
    float m_centri[kIstanze][kMaxMarce];

    CMvqTokenizer& m_tokenizer;
    CMvqMathParser& m_parser;
    IUserUnitOfMeasureManager& m_units;
    CPtrArrayMvqRelocbuf* m_slots = nullptr;

    u32 m_stackCap = 0;
    float* m_stack = nullptr;
    u32 m_stackCount = 0;
};
