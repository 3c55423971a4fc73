#include "Interpreter.h"

#include <cmath>
#include <cstring>
#include <new>

namespace {

typedef bool (CInterpreter::*Handler)(const u8*);

const Handler kHandlers[kNumIstruzioni] = {
    &CInterpreter::ExecLdImm,  &CInterpreter::ExecLdCon,  &CInterpreter::ExecLdRaw,
    &CInterpreter::ExecLdInp,  &CInterpreter::ExecLdMat,  &CInterpreter::ExecAdd,
    &CInterpreter::ExecSub,    &CInterpreter::ExecMul,    &CInterpreter::ExecDiv,
    &CInterpreter::ExecPow,    &CInterpreter::ExecSqr,    &CInterpreter::ExecExp,
    &CInterpreter::ExecLog,    &CInterpreter::ExecLnn,    &CInterpreter::ExecSin,
    &CInterpreter::ExecCos,    &CInterpreter::ExecTan,    &CInterpreter::ExecAsi,
    &CInterpreter::ExecAco,    &CInterpreter::ExecAta,    &CInterpreter::ExecAbs,
    &CInterpreter::ExecDer,    &CInterpreter::ExecInt,    &CInterpreter::ExecLapint,
    &CInterpreter::ExecMin,    &CInterpreter::ExecMed,    &CInterpreter::ExecMax,
    &CInterpreter::ExecHipass, &CInterpreter::ExecLopass, &CInterpreter::ExecBandpass,
    &CInterpreter::ExecAnd,    &CInterpreter::ExecOr,     &CInterpreter::ExecXor,
    &CInterpreter::ExecNot,    &CInterpreter::ExecTime,   &CInterpreter::ExecAngle,
    &CInterpreter::ExecGear,   &CInterpreter::ExecSlip,   &CInterpreter::ExecBikAL,
    &CInterpreter::ExecBikCR,  &CInterpreter::ExecGT,     &CInterpreter::ExecGE,
    &CInterpreter::ExecLT,     &CInterpreter::ExecLE,     &CInterpreter::ExecEQ,
    &CInterpreter::ExecNE,     &CInterpreter::ExecIF,     &CInterpreter::ExecAtan2,
};

u16 Operando16(const u8* ins) {
    return static_cast<u16>(ins[2] | (ins[3] << 8));
}

// Low 32 bits of x truncated toward zero; 0 when x is not finite or lies
// beyond 64 bits.
u32 Bit32(float x) {
    if (!std::isfinite(x) || x >= 0x1p63f || x < -0x1p63f) return 0;
    return static_cast<u32>(static_cast<u64>(static_cast<s64>(x)));
}

}  // namespace

CInterpreter::CInterpreter(IUserUnitOfMeasureManager& units, CMvqTokenizer& tokenizer, CMvqMathParser& parser)
    : m_tokenizer(tokenizer), m_parser(parser), m_units(units) {
    std::memset(m_derPrec, 0, sizeof(m_derPrec));
    std::memset(m_intSomma, 0, sizeof(m_intSomma));
    std::memset(m_lapIntSomma, 0, sizeof(m_lapIntSomma));
    std::memset(m_lapTempo, 0, sizeof(m_lapTempo));
    InitForGiroAllFunz(1);
    PrepareStack(128);
}

CInterpreter::~CInterpreter() {
    FreeStack();
}

void CInterpreter::PrepareStack(unsigned n) {
    FreeStack();
    if (n == 0) return;
    m_stack = new (std::nothrow) float[n];
    if (m_stack != nullptr) m_stackCap = n;
}

void CInterpreter::FreeStack() {
    delete[] m_stack;
    m_stack = nullptr;
    m_stackCap = 0;
    m_stackCount = 0;
}

bool CInterpreter::Push(const float& v) {
    if (m_stackCount >= m_stackCap) return false;
    m_stack[m_stackCount++] = v;
    return true;
}

bool CInterpreter::Pop(float& v) {
    if (m_stackCount == 0) return false;
    v = m_stack[--m_stackCount];
    return true;
}

bool CInterpreter::Pop2(float& l, float& r) {
    return Pop(r) && Pop(l);
}

bool CInterpreter::ExecFunctions(u16 pass, CPtrArrayMvqRelocbuf* slots, float& result) {
    if (slots == nullptr) return false;
    m_derIstanza = m_intIstanza = m_lapIntIstanza = m_lapTempoIstanza = 0;
    m_slipIstanza = m_gearIstanza = 0;
    m_slipGiro = m_gearGiro = pass;
    m_stackCount = 0;
    m_slots = slots;
    bool ok = false;
    m_parser.InitCicloCode();
    while (m_parser.ProseguiCicloCode()) {
        const u8* ins = m_parser.GetNextCodeBlock();
        if (ins == nullptr || ins[0] >= kNumIstruzioni) break;
        ok = (this->*kHandlers[ins[0]])(ins);
        if (!ok) {
            result = 0.0f;
            break;
        }
    }
    float v = 0.0f;
    if (Pop(v)) result = v;
    m_slots = nullptr;
    return ok;
}

void CInterpreter::InitForGiroAllFunz(long firstPass) {
    for (unsigned k = 0; k < kIstanze; ++k) {
        m_derPrec[k] = 0.0f;
        m_intSomma[k] = 0.0f;
        m_lapIntSomma[k] = 0.0f;
        m_lapTempo[k] = 0.0f;
    }
    if (firstPass == 0) return;
    for (unsigned k = 0; k < kIstanze; ++k) {
        m_slipMedia[k] = 0.0f;
        m_rapportoMin[k] = 1e20f;
        m_rapportoMax[k] = -1e20f;
        m_gearMin[k] = 0;
        m_gearMax[k] = 0;
        for (unsigned b = 0; b < kBinMarce; ++b) m_istogramma[k][b] = 0;
        for (unsigned g = 0; g < kMaxMarce; ++g) m_centri[k][g] = 0.0f;
    }
}

void CInterpreter::InitLapAllFunz() {
    for (unsigned k = 0; k < kIstanze; ++k) {
        m_lapIntSomma[k] = 0.0f;
        m_lapTempo[k] = 0.0f;
    }
}

void CInterpreter::AggiornaArrayCostanti(const CPtrArrayMvqConstants* source) {
    if (source != nullptr) m_tokenizer.CopyAllConstFrom(*source);
}

void CInterpreter::SincronizzaArrayCostanti(CPtrArrayMvqConstants* target) const {
    if (target != nullptr) m_tokenizer.CopyAllConstTo(*target);
}

bool CInterpreter::ExecLdImm(const u8* ins) {
    u32 bits = static_cast<u32>(ins[2]) | (static_cast<u32>(ins[3]) << 8) | (static_cast<u32>(ins[4]) << 16) |
               (static_cast<u32>(ins[5]) << 24);
    float v = 0.0f;
    if (ins[1] != 0) {
        std::memcpy(&v, &bits, 4);
    } else {
        s32 i = 0;
        std::memcpy(&i, &bits, 4);
        v = static_cast<float>(i);
    }
    return Push(v);
}

bool CInterpreter::ExecLdCon(const u8* ins) {
    TABCONSTANTS_t c;
    if (!m_tokenizer.GetConst(Operando16(ins), c)) return false;
    return Push(c.valore);
}

bool CInterpreter::LoadSlot(const u8* ins) {
    const MVQRELOCBUF* s = m_slots != nullptr ? m_slots->GetElem(Operando16(ins), 1) : nullptr;
    if (s == nullptr || s->pCursore == nullptr) return false;
    return Push(*s->pCursore);
}

bool CInterpreter::ExecLdRaw(const u8* ins) {
    return LoadSlot(ins);
}
bool CInterpreter::ExecLdInp(const u8* ins) {
    return LoadSlot(ins);
}
bool CInterpreter::ExecLdMat(const u8* ins) {
    return LoadSlot(ins);
}

bool CInterpreter::ExecAdd(const u8*) {
    float l, r;
    return Pop2(l, r) && Push(l + r);
}
bool CInterpreter::ExecSub(const u8*) {
    float l, r;
    return Pop2(l, r) && Push(l - r);
}
bool CInterpreter::ExecMul(const u8*) {
    float l, r;
    return Pop2(l, r) && Push(l * r);
}
bool CInterpreter::ExecDiv(const u8*) {
    float l, r;
    if (!Pop2(l, r)) return false;
    return Push(r == 0.0f ? 0.0f : l / r);
}
bool CInterpreter::ExecPow(const u8*) {
    float l, r;
    return Pop2(l, r) && Push(std::pow(l, r));
}

bool CInterpreter::Unaria(double (*f)(double)) {
    float x;
    if (!Pop(x)) return false;
    return Push(static_cast<float>(f(static_cast<double>(x))));
}

bool CInterpreter::ExecSqr(const u8*) {
    return Unaria([](double x) { return std::sqrt(x); });
}
bool CInterpreter::ExecExp(const u8*) {
    return Unaria([](double x) { return std::exp(x); });
}
bool CInterpreter::ExecLog(const u8*) {
    return Unaria([](double x) { return std::log10(x); });
}
bool CInterpreter::ExecLnn(const u8*) {
    return Unaria([](double x) { return std::log(x); });
}
bool CInterpreter::ExecSin(const u8*) {
    return Unaria([](double x) { return std::sin(x); });
}
bool CInterpreter::ExecCos(const u8*) {
    return Unaria([](double x) { return std::cos(x); });
}
bool CInterpreter::ExecTan(const u8*) {
    return Unaria([](double x) { return std::tan(x); });
}
bool CInterpreter::ExecAsi(const u8*) {
    return Unaria([](double x) { return std::asin(x); });
}
bool CInterpreter::ExecAco(const u8*) {
    return Unaria([](double x) { return std::acos(x); });
}
bool CInterpreter::ExecAta(const u8*) {
    return Unaria([](double x) { return std::atan(x); });
}

bool CInterpreter::ExecAbs(const u8*) {
    float x;
    return Pop(x) && Push(std::fabs(x));
}

bool CInterpreter::ExecDer(const u8*) {
    float x;
    if (m_derIstanza >= kIstanze || !Pop(x)) return false;
    const float d = (x - m_derPrec[m_derIstanza]) / m_delta;
    m_derPrec[m_derIstanza++] = x;
    return Push(d);
}

bool CInterpreter::ExecInt(const u8*) {
    float x;
    if (m_intIstanza >= kIstanze || !Pop(x)) return false;
    float& s = m_intSomma[m_intIstanza++];
    const float prima = s;
    s = s + x * m_delta;
    return Push(prima);
}

bool CInterpreter::ExecLapint(const u8*) {
    float x;
    if (m_lapIntIstanza >= kIstanze || !Pop(x)) return false;
    float& s = m_lapIntSomma[m_lapIntIstanza++];
    const float prima = s;
    s = s + x * m_delta;
    return Push(prima);
}

bool CInterpreter::ExecMin(const u8*) {
    float l, r;
    return Pop2(l, r) && Push(r > l ? l : r);
}
bool CInterpreter::ExecMed(const u8*) {
    float l, r;
    return Pop2(l, r) && Push((r + l) / 2.0f);
}
bool CInterpreter::ExecMax(const u8*) {
    float l, r;
    return Pop2(l, r) && Push(l > r ? l : r);
}
bool CInterpreter::ExecHipass(const u8*) {
    float x, t;
    return Pop2(x, t) && Push(x > t ? x : 0.0f);
}
bool CInterpreter::ExecLopass(const u8*) {
    float x, t;
    return Pop2(x, t) && Push(t > x ? x : 0.0f);
}
bool CInterpreter::ExecBandpass(const u8*) {
    float x, low, high;
    if (!Pop(high) || !Pop(low) || !Pop(x)) return false;
    return Push(x > low && high > x ? x : 0.0f);
}

bool CInterpreter::ExecAnd(const u8*) {
    float l, r;
    return Pop2(l, r) && Push(static_cast<float>(Bit32(l) & Bit32(r)));
}
bool CInterpreter::ExecOr(const u8*) {
    float l, r;
    return Pop2(l, r) && Push(static_cast<float>(Bit32(l) | Bit32(r)));
}
bool CInterpreter::ExecXor(const u8*) {
    float l, r;
    return Pop2(l, r) && Push(static_cast<float>(Bit32(l) ^ Bit32(r)));
}
bool CInterpreter::ExecNot(const u8*) {
    float x;
    return Pop(x) && Push(static_cast<float>(~Bit32(x)));
}

bool CInterpreter::ExecTime(const u8*) {
    if (m_lapTempoIstanza >= kIstanze) return false;
    float& t = m_lapTempo[m_lapTempoIstanza++];
    if (!Push(t)) return false;
    t = t + m_delta;
    return true;
}

bool CInterpreter::ExecGT(const u8*) {
    float l, r;
    return Pop2(l, r) && Push(l > r ? 1.0f : 0.0f);
}
bool CInterpreter::ExecGE(const u8*) {
    float l, r;
    return Pop2(l, r) && Push(l >= r ? 1.0f : 0.0f);
}
bool CInterpreter::ExecLT(const u8*) {
    float l, r;
    return Pop2(l, r) && Push(r > l ? 1.0f : 0.0f);
}
bool CInterpreter::ExecLE(const u8*) {
    float l, r;
    return Pop2(l, r) && Push(r >= l ? 1.0f : 0.0f);
}
bool CInterpreter::ExecEQ(const u8*) {
    float l, r;
    return Pop2(l, r) && Push(l == r ? 1.0f : 0.0f);
}
bool CInterpreter::ExecNE(const u8*) {
    float l, r;
    return Pop2(l, r) && Push(l == r ? 0.0f : 1.0f);
}

bool CInterpreter::ExecIF(const u8*) {
    float c, t, f;
    if (!Pop(f) || !Pop(t) || !Pop(c)) return false;
    return Push(c == 0.0f ? f : t);
}

bool CInterpreter::ExecAtan2(const u8*) {
    float x, y;
    return Pop2(x, y) && Push(std::atan2(y, x));
}
