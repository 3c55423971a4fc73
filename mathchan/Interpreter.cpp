/*
 * Runs formula code on a stack of floats, either one sample at a time or in blocks of up to 256.
 * ExecFunctions walks the parser's instructions and sends each through a table of handlers, which
 * pop their operands and push one result. ExecFunctionsBlocco checks the code once, then applies
 * the same arithmetic functions to whole rows of samples. Functions with memory find their state
 * through counters that restart on each sample. The caller sets the time step with SetDiffDelta
 * and clears that state with InitForGiroAllFunz for a pass and InitLapAllFunz for a lap.
 */
#include "Interpreter.h"

#include <cmath>
#include <cstring>
#include <algorithm>
#include <cstddef>
#include <new>
#include <vector>

namespace {

typedef bool (CInterpreter::*Handler)(const u8*);

// The opcode is the index, so the order must follow the instruction numbering: entry 0 is
// ExecLdImm, entry 20 ExecAbs, entry 47 ExecAtan2. An entry inserted in the middle would run the
// wrong handlers and put the numeric cases in Argomenti and ExecFunctionsBlocco out of step.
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

// Slot or constant number in bytes 2 and 3, low byte first: 0x34, 0x12 gives 0x1234.
u16 Operando16(const u8* ins) {
    return static_cast<u16>(ins[2] | (ins[3] << 8));
}

// Low 32 bits of x truncated toward zero; 0 when x is not finite or lies
// beyond 64 bits.
u32 Bit32(float x) {
    // The range is tested first because converting a float that does not fit s64 is undefined.
    // Going through s64 lets negative values wrap: -1.5 becomes -1 and then 0xFFFFFFFF.
    if (!std::isfinite(x) || x >= 0x1p63f || x < -0x1p63f) return 0;
    return static_cast<u32>(static_cast<u64>(static_cast<s64>(x)));
}

// The operations of one sample, shared by the handlers and the block path.
float Somma(float l, float r) {
    return l + r;
}
float Differenza(float l, float r) {
    return l - r;
}
float Prodotto(float l, float r) {
    return l * r;
}
// A zero divisor, negative zero included, gives 0 instead of an infinity or NaN.
float Quoziente(float l, float r) {
    return r == 0.0f ? 0.0f : l / r;
}
float Potenza(float l, float r) {
    return std::pow(l, r);
}
// With a NaN on either side the comparison is false and r comes back; Massimo does the same.
float Minimo(float l, float r) {
    return r > l ? l : r;
}
float Media(float l, float r) {
    return (r + l) / 2.0f;
}
float Massimo(float l, float r) {
    return l > r ? l : r;
}
// A value equal to the threshold gives 0, here and in SottoSoglia.
float SopraSoglia(float x, float t) {
    return x > t ? x : 0.0f;
}
float SottoSoglia(float x, float t) {
    return t > x ? x : 0.0f;
}
// The result is a number again, not a bit pattern: 6 and 3 give 2.0. Results that need more than
// the 24 significant bits of a float are rounded.
float BitE(float l, float r) {
    return static_cast<float>(Bit32(l) & Bit32(r));
}
float BitO(float l, float r) {
    return static_cast<float>(Bit32(l) | Bit32(r));
}
float BitXo(float l, float r) {
    return static_cast<float>(Bit32(l) ^ Bit32(r));
}
float Maggiore(float l, float r) {
    return l > r ? 1.0f : 0.0f;
}
float MaggioreUguale(float l, float r) {
    return l >= r ? 1.0f : 0.0f;
}
float Minore(float l, float r) {
    return r > l ? 1.0f : 0.0f;
}
float MinoreUguale(float l, float r) {
    return r >= l ? 1.0f : 0.0f;
}
float Uguale(float l, float r) {
    return l == r ? 1.0f : 0.0f;
}
float Diverso(float l, float r) {
    return l == r ? 0.0f : 1.0f;
}
// The formula gives x first and y second, the reverse of std::atan2: 0 then 1 gives about 1.5708.
float Arcotangente2(float x, float y) {
    return std::atan2(y, x);
}
float Assoluto(float x) {
    return std::fabs(x);
}
// All 32 bits are inverted and read as unsigned, so 0 gives 4294967295, which a float rounds to
// 4294967296.
float BitNon(float x) {
    return static_cast<float>(~Bit32(x));
}
// A negative argument gives NaN, which goes on the stack like any other value and does not make
// the instruction fail.
double Radice(double x) {
    return std::sqrt(x);
}
double Esponenziale(double x) {
    return std::exp(x);
}
double Log10(double x) {
    return std::log10(x);
}
double LogNaturale(double x) {
    return std::log(x);
}
double Seno(double x) {
    return std::sin(x);
}
double Coseno(double x) {
    return std::cos(x);
}
double Tangente(double x) {
    return std::tan(x);
}
double Arcoseno(double x) {
    return std::asin(x);
}
double Arcocoseno(double x) {
    return std::acos(x);
}
double Arcotangente(double x) {
    return std::atan(x);
}
// Both limits are excluded: with 10 and 20, the value 10 gives 0 and 15 passes unchanged.
float Banda(float x, float low, float high) {
    return x > low && high > x ? x : 0.0f;
}
// Any condition other than zero picks t, NaN included.
float Se(float c, float t, float f) {
    return c == 0.0f ? f : t;
}

// Constant stored in the instruction: byte 1 tells whether bytes 2 to 5, low byte first, hold a
// float or a signed integer. The bytes 05 00 00 00 give 5.0 when byte 1 is 0.
float Immediato(const u8* ins) {
    u32 bits = static_cast<u32>(ins[2]) | (static_cast<u32>(ins[3]) << 8) | (static_cast<u32>(ins[4]) << 16) |
               (static_cast<u32>(ins[5]) << 24);
    float v = 0.0f;
    if (ins[1] != 0) {
        // Copying the bits keeps the pattern and reads it as a float; a cast would convert the
        // number instead.
        std::memcpy(&v, &bits, 4);
    } else {
        s32 i = 0;
        std::memcpy(&i, &bits, 4);
        v = static_cast<float>(i);
    }
    return v;
}

// Values popped by an operation that depends on nothing but the current
// sample; -1 for the functions that carry a state from sample to sample.
int Argomenti(u8 op) {
    // Each count must match what the handler pops, as ExecFunctionsBlocco derives its stack depth
    // and its pointer moves from it.
    if (op <= IC_LDMAT) return 0;
    if (op >= IC_SQR && op <= 20) return 1;  // the functions of one argument, abs
    if (op == 33) return 1;                  // bit_not
    if (op == 29 || op == 46) return 3;      // band_pass, IF
    if (op >= IC_DER && op <= IC_LAPINT) return -1;
    // ExecAngle, ExecBikAL and ExecBikCR lie in this range too. They keep no state, but a code
    // that uses them still runs one sample at a time.
    if (op >= IC_TIME && op <= IC_BIKCR) return -1;
    // What is left takes two operands, so a new instruction with another number of them needs its
    // own line above.
    return op < kNumIstruzioni ? 2 : -1;
}

// Samples evaluated at once by the block path.
const u32 kCorsie = 256;

template <float (*F)(float, float)>
void Corsie2(float* l, const float* r, u32 n) {
    // The result overwrites the left operand, the deeper of the two levels, which is the top of
    // the stack once both are popped.
    for (u32 i = 0; i < n; ++i) l[i] = F(l[i], r[i]);
}
template <float (*F)(float)>
void Corsie1(float* x, u32 n) {
    for (u32 i = 0; i < n; ++i) x[i] = F(x[i]);
}
template <double (*F)(double)>
void Corsie1d(float* x, u32 n) {
    for (u32 i = 0; i < n; ++i) x[i] = static_cast<float>(F(static_cast<double>(x[i])));
}
template <float (*F)(float, float, float)>
void Corsie3(float* a, const float* b, const float* c, u32 n) {
    for (u32 i = 0; i < n; ++i) a[i] = F(a[i], b[i], c[i]);
}

}  // namespace

CInterpreter::CInterpreter(IUserUnitOfMeasureManager& units, CMvqTokenizer& tokenizer, CMvqMathParser& parser)
    : m_tokenizer(tokenizer), m_parser(parser), m_units(units) {
    std::memset(m_derPrec, 0, sizeof(m_derPrec));
    std::memset(m_intSomma, 0, sizeof(m_intSomma));
    std::memset(m_lapIntSomma, 0, sizeof(m_lapIntSomma));
    std::memset(m_lapTempo, 0, sizeof(m_lapTempo));
    // The nonzero argument makes the reset cover the slip and gear arrays, which the memset calls
    // leave alone.
    InitForGiroAllFunz(1);
    PrepareStack(128);
}

CInterpreter::~CInterpreter() {
    FreeStack();
}

// Values on the old stack are dropped. With n at 0, or when the allocation fails, the capacity
// stays 0 and each later Push returns false.
void CInterpreter::PrepareStack(unsigned n) {
    FreeStack();
    if (n == 0) return;
    m_stack = new (std::nothrow) float[n];
    if (m_stack != nullptr) m_stackCap = n;
}

// Clearing the pointer and both counts allows repeated calls and makes Push and Pop return false
// until the next PrepareStack.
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

// The right operand was pushed last and comes off first: after 7 and 2, l is 7 and r is 2, so
// ExecSub gives 5. A lone value is lost when this returns false.
bool CInterpreter::Pop2(float& l, float& r) {
    return Pop(r) && Pop(l);
}

bool CInterpreter::ExecFunctions(u16 pass, CPtrArrayMvqRelocbuf* slots, float& result) {
    if (slots == nullptr) return false;
    // Numbering restarts on each sample, so the second derivative in the code finds entry 1 of its
    // array each time. The state itself stays in the arrays between samples.
    m_derIstanza = m_intIstanza = m_lapIntIstanza = m_lapTempoIstanza = 0;
    m_slipIstanza = m_gearIstanza = 0;
    m_slipGiro = m_gearGiro = pass;
    m_stackCount = 0;
    m_slots = slots;
    bool ok = false;
    // The parser holds the reading position, so it must be rewound before each walk.
    m_parser.InitCicloCode();
    while (m_parser.ProseguiCicloCode()) {
        const u8* ins = m_parser.GetNextCodeBlock();
        // An unknown opcode stops the walk but leaves ok as the last instruction set it, so the
        // values computed so far still count.
        if (ins == nullptr || ins[0] >= kNumIstruzioni) break;
        ok = (this->*kHandlers[ins[0]])(ins);
        if (!ok) {
            result = 0.0f;
            break;
        }
    }
    float v = 0.0f;
    if (Pop(v)) result = v;
    // The slot array belongs to the caller, so the pointer is kept only while the walk runs.
    m_slots = nullptr;
    return ok;
}

// Checks the code against the rules of the handlers, then runs each instruction over a whole block
// before the next one. Each false return comes before out or a member is written, so the caller
// can go on with ExecFunctions, which rewinds the parser itself. The pCursore of each slot used
// must point at n values in a row.
bool CInterpreter::ExecFunctionsBlocco(u16 pass, CPtrArrayMvqRelocbuf* slots, u32 n, float* out) {
    if (slots == nullptr || out == nullptr) return false;
    // The code walked once: what each step loads, and the depth it needs.
    // Any step that would fail on a sample fails on every one: those codes
    // go one sample at a time.
    struct Passo {
        u8 op;
        float valore;
        const float* serie;
    };
    std::vector<Passo> passi;
    u32 depth = 0, maxDepth = 0;
    m_parser.InitCicloCode();
    while (m_parser.ProseguiCicloCode()) {
        const u8* ins = m_parser.GetNextCodeBlock();
        if (ins == nullptr || ins[0] >= kNumIstruzioni) break;
        const u8 op = ins[0];
        const int pops = Argomenti(op);
        if (pops < 0 || depth < static_cast<u32>(pops)) return false;
        depth -= static_cast<u32>(pops);
        // The same limit as in Push, tested after the pops, since an instruction may reuse the
        // levels it frees.
        if (depth >= m_stackCap) return false;
        Passo p{op, 0.0f, nullptr};
        if (op == IC_LDIMM) {
            p.valore = Immediato(ins);
        } else if (op == IC_LDCON) {
            TABCONSTANTS_t c;
            // The constant is looked up once, so its value holds for all n samples.
            if (!m_tokenizer.GetConst(Operando16(ins), c)) return false;
            p.valore = c.valore;
        } else if (op <= IC_LDMAT) {
            // The opcodes left here are the slot loads. The pointer is noted as the start of the
            // series and the cursor is not moved.
            const MVQRELOCBUF* s = slots->GetElem(Operando16(ins), 1);
            if (s == nullptr || s->pCursore == nullptr) return false;
            p.serie = s->pCursore;
        }
        passi.push_back(p);
        // Each instruction leaves one value, so the depth grows by one after its pops.
        maxDepth = std::max(maxDepth, ++depth);
    }
    // A code that leaves nothing on the stack has no result to copy.
    if (depth == 0) return false;

    // Each stack level is a row of 256 floats. Adding two loaded values reaches depth 2 and needs
    // 512.
    std::vector<float> pila(static_cast<size_t>(maxDepth) * kCorsie);
    for (u32 da = 0; da < n; da += kCorsie) {
        // The last block can be shorter: 600 samples run as 256, 256 and 88.
        const u32 m = std::min(kCorsie, n - da);
        float* cima = pila.data();  // the first free level
        for (const Passo& p : passi) {
            // a is the top level, b the one under it and c the third. The operand pushed first
            // lies deepest, so steps with two operands read b then a and write b, and steps with
            // three write c.
            float* const a = cima - kCorsie;
            float* const b = a - kCorsie;
            float* const c = b - kCorsie;
            // The plain numbers are positions in kHandlers. Each opcode that Argomenti gives a
            // count of 0 or more needs a case, because default computes nothing while the top
            // pointer still moves.
            switch (p.op) {
                case IC_LDIMM:
                case IC_LDCON:
                    std::fill(cima, cima + m, p.valore);
                    break;
                case IC_LDRAW:
                case IC_LDINP:
                case IC_LDMAT:
                    std::copy(p.serie + da, p.serie + da + m, cima);
                    break;
                case IC_ADD:
                    Corsie2<Somma>(b, a, m);
                    break;
                case IC_SUB:
                    Corsie2<Differenza>(b, a, m);
                    break;
                case IC_MUL:
                    Corsie2<Prodotto>(b, a, m);
                    break;
                case IC_DIV:
                    Corsie2<Quoziente>(b, a, m);
                    break;
                case IC_POW:
                    Corsie2<Potenza>(b, a, m);
                    break;
                case IC_SQR:
                    Corsie1d<Radice>(a, m);
                    break;
                case 11:
                    Corsie1d<Esponenziale>(a, m);
                    break;
                case 12:
                    Corsie1d<Log10>(a, m);
                    break;
                case 13:
                    Corsie1d<LogNaturale>(a, m);
                    break;
                case 14:
                    Corsie1d<Seno>(a, m);
                    break;
                case 15:
                    Corsie1d<Coseno>(a, m);
                    break;
                case 16:
                    Corsie1d<Tangente>(a, m);
                    break;
                case 17:
                    Corsie1d<Arcoseno>(a, m);
                    break;
                case 18:
                    Corsie1d<Arcocoseno>(a, m);
                    break;
                case 19:
                    Corsie1d<Arcotangente>(a, m);
                    break;
                case 20:
                    Corsie1<Assoluto>(a, m);
                    break;
                case 24:
                    Corsie2<Minimo>(b, a, m);
                    break;
                case 25:
                    Corsie2<Media>(b, a, m);
                    break;
                case IC_MAX:
                    Corsie2<Massimo>(b, a, m);
                    break;
                case 27:
                    Corsie2<SopraSoglia>(b, a, m);
                    break;
                case 28:
                    Corsie2<SottoSoglia>(b, a, m);
                    break;
                case 29:
                    Corsie3<Banda>(c, b, a, m);
                    break;
                case 30:
                    Corsie2<BitE>(b, a, m);
                    break;
                case 31:
                    Corsie2<BitO>(b, a, m);
                    break;
                case 32:
                    Corsie2<BitXo>(b, a, m);
                    break;
                case 33:
                    Corsie1<BitNon>(a, m);
                    break;
                case 40:
                    Corsie2<Maggiore>(b, a, m);
                    break;
                case 41:
                    Corsie2<MaggioreUguale>(b, a, m);
                    break;
                case 42:
                    Corsie2<Minore>(b, a, m);
                    break;
                case 43:
                    Corsie2<MinoreUguale>(b, a, m);
                    break;
                case 44:
                    Corsie2<Uguale>(b, a, m);
                    break;
                case 45:
                    Corsie2<Diverso>(b, a, m);
                    break;
                case 46:
                    Corsie3<Se>(c, b, a, m);
                    break;
                case IC_ATAN2:
                    Corsie2<Arcotangente2>(b, a, m);
                    break;
                default:
                    break;
            }
            // A load moves up one row, one operand stays, two go down one row and three go down
            // two. The signed type is needed: kCorsie is unsigned, and -1 times it would wrap to a
            // huge positive step.
            cima += (1 - Argomenti(p.op)) * static_cast<std::ptrdiff_t>(kCorsie);
        }
        // Only the top row becomes output; deeper values left by the code are ignored, as in
        // ExecFunctions.
        std::copy(cima - kCorsie, cima - kCorsie + m, out + da);
    }
    // The state one sample at a time leaves behind.
    m_derIstanza = m_intIstanza = m_lapIntIstanza = m_lapTempoIstanza = 0;
    m_slipIstanza = m_gearIstanza = 0;
    m_slipGiro = m_gearGiro = pass;
    // ExecFunctions pops its result, so one level less than the final depth remains.
    m_stackCount = n > 0 ? depth - 1 : 0;
    m_slots = nullptr;
    return true;
}

// Belongs before the first sample of a pass. Zero clears only the sums, clocks and last values, so
// the slip means and gear centres found in earlier passes survive; nonzero forgets those too.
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
        // The limits start far out and reversed, so the first ratio seen in ExecGear replaces
        // both.
        m_rapportoMin[k] = 1e20f;
        m_rapportoMax[k] = -1e20f;
        m_gearMin[k] = 0;
        m_gearMax[k] = 0;
        for (unsigned b = 0; b < kBinMarce; ++b) m_istogramma[k][b] = 0;
        for (unsigned g = 0; g < kMaxMarce; ++g) m_centri[k][g] = 0.0f;
    }
}

// Restarts the lap integrals and lap clocks. The last value of ExecDer and the sum of ExecInt are
// left alone and run on across laps.
void CInterpreter::InitLapAllFunz() {
    for (unsigned k = 0; k < kIstanze; ++k) {
        m_lapIntSomma[k] = 0.0f;
        m_lapTempo[k] = 0.0f;
    }
}

// Brings constants into the tokenizer, where ExecLdCon and the block path look them up; a null
// source changes nothing.
void CInterpreter::AggiornaArrayCostanti(const CPtrArrayMvqConstants* source) {
    if (source != nullptr) m_tokenizer.CopyAllConstFrom(*source);
}

void CInterpreter::SincronizzaArrayCostanti(CPtrArrayMvqConstants* target) const {
    if (target != nullptr) m_tokenizer.CopyAllConstTo(*target);
}

bool CInterpreter::ExecLdImm(const u8* ins) {
    return Push(Immediato(ins));
}

bool CInterpreter::ExecLdCon(const u8* ins) {
    TABCONSTANTS_t c;
    if (!m_tokenizer.GetConst(Operando16(ins), c)) return false;
    return Push(c.valore);
}

// Reads the value under the slot's cursor without moving it, so the caller must advance the
// cursors between samples. Outside ExecFunctions m_slots is null and the load fails.
bool CInterpreter::LoadSlot(const u8* ins) {
    const MVQRELOCBUF* s = m_slots != nullptr ? m_slots->GetElem(Operando16(ins), 1) : nullptr;
    if (s == nullptr || s->pCursore == nullptr) return false;
    return Push(*s->pCursore);
}

// The three slot loads share one index space, so the opcode makes no difference to what is read.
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
    return Binaria(Somma);
}
bool CInterpreter::ExecSub(const u8*) {
    return Binaria(Differenza);
}
bool CInterpreter::ExecMul(const u8*) {
    return Binaria(Prodotto);
}
bool CInterpreter::ExecDiv(const u8*) {
    return Binaria(Quoziente);
}
bool CInterpreter::ExecPow(const u8*) {
    return Binaria(Potenza);
}

// Two pops make room for one push, so this fails only when fewer than two values are on the stack.
bool CInterpreter::Binaria(float (*f)(float, float)) {
    float l, r;
    return Pop2(l, r) && Push(f(l, r));
}

// The function runs in double and its result is rounded to float once. Corsie1d must keep the same
// conversions for both paths to agree.
bool CInterpreter::Unaria(double (*f)(double)) {
    float x;
    if (!Pop(x)) return false;
    return Push(static_cast<float>(f(static_cast<double>(x))));
}

bool CInterpreter::ExecSqr(const u8*) {
    return Unaria(Radice);
}
bool CInterpreter::ExecExp(const u8*) {
    return Unaria(Esponenziale);
}
bool CInterpreter::ExecLog(const u8*) {
    return Unaria(Log10);
}
bool CInterpreter::ExecLnn(const u8*) {
    return Unaria(LogNaturale);
}
bool CInterpreter::ExecSin(const u8*) {
    return Unaria(Seno);
}
bool CInterpreter::ExecCos(const u8*) {
    return Unaria(Coseno);
}
bool CInterpreter::ExecTan(const u8*) {
    return Unaria(Tangente);
}
bool CInterpreter::ExecAsi(const u8*) {
    return Unaria(Arcoseno);
}
bool CInterpreter::ExecAco(const u8*) {
    return Unaria(Arcocoseno);
}
bool CInterpreter::ExecAta(const u8*) {
    return Unaria(Arcotangente);
}

bool CInterpreter::ExecAbs(const u8*) {
    float x;
    return Pop(x) && Push(Assoluto(x));
}

bool CInterpreter::ExecDer(const u8*) {
    float x;
    if (m_derIstanza >= kIstanze || !Pop(x)) return false;
    const float d = (x - m_derPrec[m_derIstanza]) / m_delta;
    m_derPrec[m_derIstanza++] = x;
    return Push(d);
}

// Pushes the sum from before this sample, so the first output is 0: a constant 10 with a step of
// 0.1 gives 0, 1, 2.
bool CInterpreter::ExecInt(const u8*) {
    float x;
    if (m_intIstanza >= kIstanze || !Pop(x)) return false;
    float& s = m_intSomma[m_intIstanza++];
    const float prima = s;
    s = s + x * m_delta;
    return Push(prima);
}

// Works as ExecInt does, but on sums that InitLapAllFunz clears as well.
bool CInterpreter::ExecLapint(const u8*) {
    float x;
    if (m_lapIntIstanza >= kIstanze || !Pop(x)) return false;
    float& s = m_lapIntSomma[m_lapIntIstanza++];
    const float prima = s;
    s = s + x * m_delta;
    return Push(prima);
}

bool CInterpreter::ExecMin(const u8*) {
    return Binaria(Minimo);
}
bool CInterpreter::ExecMed(const u8*) {
    return Binaria(Media);
}
bool CInterpreter::ExecMax(const u8*) {
    return Binaria(Massimo);
}
bool CInterpreter::ExecHipass(const u8*) {
    return Binaria(SopraSoglia);
}
bool CInterpreter::ExecLopass(const u8*) {
    return Binaria(SottoSoglia);
}
// The limits follow the value in the code, lower first, so high is on top.
bool CInterpreter::ExecBandpass(const u8*) {
    float x, low, high;
    if (!Pop(high) || !Pop(low) || !Pop(x)) return false;
    return Push(Banda(x, low, high));
}

bool CInterpreter::ExecAnd(const u8*) {
    return Binaria(BitE);
}
bool CInterpreter::ExecOr(const u8*) {
    return Binaria(BitO);
}
bool CInterpreter::ExecXor(const u8*) {
    return Binaria(BitXo);
}
bool CInterpreter::ExecNot(const u8*) {
    float x;
    return Pop(x) && Push(BitNon(x));
}

// Time since the last reset: with a step of 0.05 the outputs are 0, 0.05, 0.1. Each use in the
// code has its own clock, which moves only if the value could be pushed.
bool CInterpreter::ExecTime(const u8*) {
    if (m_lapTempoIstanza >= kIstanze) return false;
    float& t = m_lapTempo[m_lapTempoIstanza++];
    if (!Push(t)) return false;
    t = t + m_delta;
    return true;
}

// Comparisons push 1.0 or 0.0 as plain floats, which ExecIF can take as its condition.
bool CInterpreter::ExecGT(const u8*) {
    return Binaria(Maggiore);
}
bool CInterpreter::ExecGE(const u8*) {
    return Binaria(MaggioreUguale);
}
bool CInterpreter::ExecLT(const u8*) {
    return Binaria(Minore);
}
bool CInterpreter::ExecLE(const u8*) {
    return Binaria(MinoreUguale);
}
bool CInterpreter::ExecEQ(const u8*) {
    return Binaria(Uguale);
}
bool CInterpreter::ExecNE(const u8*) {
    return Binaria(Diverso);
}

// Both branches were computed before this picks one, so a failing instruction in the unused branch
// still ends the sample, and integrals in it still advance.
bool CInterpreter::ExecIF(const u8*) {
    float c, t, f;
    if (!Pop(f) || !Pop(t) || !Pop(c)) return false;
    return Push(Se(c, t, f));
}

bool CInterpreter::ExecAtan2(const u8*) {
    return Binaria(Arcotangente2);
}
