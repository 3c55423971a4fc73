/*
 * Turns a measure's text formula into samples: names go to the tokenizer as variables, the tokens
 * are parsed into byte code, the code's inputs are tied to resampled buffers, and the interpreter
 * runs the code over the samples in one to three passes. The tokenizer, the parser's code buffer
 * and the interpreter are shared by successive formulas, so a formula must be parsed, relocated
 * and run before the next one is parsed. The list of relocation records defined here links the
 * steps: one record per distinct input, with the buffer and a cursor that moves along with the
 * samples.
 */
#include "MvqGestMathChan.h"

#include <cstring>
#include <new>
#include <vector>

#include "strconv.h"

// The matching length constants in the header count the terminator: 10 characters here make 11,
// and the next two lists make 3 and 9. Adding a character means raising the constant too, since
// the tokenizer is given both.
const char CMvqGestMathChan::m_SymbolsList[] = "+-*/^(),. ";
const char CMvqGestMathChan::m_SpecialSymbolsList[] = "_#";
const char CMvqGestMathChan::m_StringDelimiters[] = "+-*/^(),";
// The store has its own copies of these three names and builds its paths from those, so a change
// here alone does not alter GetDefaultSetFileName.
const std::string CMvqGestMathChan::MATH_FILE_2 = "QEL_TSMATH_2.ZQF";
const std::string CMvqGestMathChan::MATH_FILE_DEFAULT = "QEL_TSMATH_DEF.ZQF";
const std::string CMvqGestMathChan::MATH_DIR = "\\MATHCHANNELS";

namespace {

struct SMsgMath {
    s32 code;
    char id[20];
    char text[100];
};

// Ended by the row with code -1.
const SMsgMath m_taberrmsg[] = {
    {0, "ID_MSGAPP_252", "Ok, the formule has been correctly interpreted"},
    {100, "ID_MSGAPP_253", "Error: unknown symbol"},
    {101, "ID_MSGAPP_254", "Error: the memory is not enough to interpret the formule"},
    {102, "ID_MSGAPP_255", "Error: an identifier, a constant or a symbol is unknown"},
    {103, "ID_MSGAPP_256", "Error: the open and closed brackets don't match"},
    {104, "ID_MSGAPP_257", "Error: there is a closed bracket without an opened one"},
    {105, "ID_MSGAPP_258", "Error: the number of parameters of the function is not correct"},
    {106, "ID_MSGAPP_259", "Error: a closed bracket is needed"},
    {107, "ID_MSGAPP_260", "Error: expression closing brackets not found"},
    {108, "ID_MSGAPP_261", "Error: the element is not correct"},
    {109, "ID_MSGAPP_262", "Error: a separation comma is needed"},
    {110, "ID_MSGAPP_263", "Error: the formule string is empty"},
    {-1, "ID_MSGAPP_264", "General error: it is not possible to interpretate the formula"},
};

// Message texts are kept padded with blanks to this width.
const size_t kLarghezzaMsg = 62;

const size_t kLenNome = 20;

// The text of a fixed-size field, up to its terminator or the field's end.
std::string TestoCampo(const char* field, size_t size) {
    // A field that fills its array has no terminator, so the search is bounded by the size: a
    // 20-byte name with no zero byte yields all 20 characters.
    if (field == nullptr) return std::string();
    const void* z = std::memchr(field, '\0', size);
    return std::string(field, z != nullptr ? static_cast<const char*>(z) - field : size);
}

// Reads the 16-bit operand that GenLoad stored low byte first: bytes 0x2C, 0x01 give 300.
u16 Operando16(const u8* ins) {
    return static_cast<u16>(ins[2] | (ins[3] << 8));
}

}  // namespace

int CPtrArrayMvqRelocbuf::AddNewElem(float* buffer, float* cursor) {
    m_v.push_back(new MVQRELOCBUF{buffer, cursor});
    return 1;
}

// Takes ownership of the record. The index handed back is the position before the append, cut to
// 16 bits.
int CPtrArrayMvqRelocbuf::AddElem(MVQRELOCBUF* record, u16* index) {
    if (record == nullptr) return 0;
    if (index != nullptr) *index = static_cast<u16>(m_v.size());
    m_v.push_back(record);
    return 1;
}

MVQRELOCBUF* CPtrArrayMvqRelocbuf::GetElem(u16 i, long) const {
    return i < m_v.size() ? m_v[i] : nullptr;
}

// Frees the records but not the sample buffers they point to; DeleteAllAndChan is the one that
// frees both.
void CPtrArrayMvqRelocbuf::DeleteAll() {
    for (MVQRELOCBUF* r : m_v) delete r;
    m_v.clear();
}

void CPtrArrayMvqRelocbuf::DeleteAllAndChan() {
    for (MVQRELOCBUF* r : m_v) {
        delete[] r->pBuffer;
        delete r;
    }
    m_v.clear();
}

// The copied records point to the same sample buffers as the source, so only one of the two lists
// may later call DeleteAllAndChan. Copying a list onto itself must return early, because the
// target is emptied first.
int CPtrArrayMvqRelocbuf::CopyTo(CPtrArrayMvqRelocbuf& target) const {
    if (&target == this) return 1;
    target.DeleteAll();
    for (const MVQRELOCBUF* r : m_v) target.AddNewElem(r->pBuffer, r->pCursore);
    return 1;
}

// The order matters: the parser is built on the tokenizer, the interpreter on both, and the store
// on the tokenizer and the definition list.
CMvqGestMathChan::CMvqGestMathChan(IUserUnitOfMeasureManager& units, const std::string& appDir) {
    m_defs = new CPtrArrayMvqMathChan();
    m_tokenizer =
        new CMvqTokenizer(m_SymbolsList, m_maxLenSymbolsList, m_SpecialSymbolsList,
                          m_maxLenSpecialSymbolsList, m_StringDelimiters, m_maxLenStringDeleimeters);
    m_parser = new CMvqMathParser(*m_tokenizer);
    m_interprete = new CInterpreter(units, *m_tokenizer, *m_parser);
    m_ini = new CMvqMathChanIni(appDir, *m_tokenizer, *m_defs);
}

CMvqGestMathChan::~CMvqGestMathChan() {
    delete m_ini;
    // The list's own destructor does not free the definitions, so they are deleted here before the
    // list goes.
    m_defs->DeleteAll();
    delete m_defs;
    delete m_interprete;
    delete m_tokenizer;
    delete m_parser;
}

void CMvqGestMathChan::LoadMathIdentifiers(const IMvqMathRun* run, int count, CPtrArrayMvqMathChan* defs) {
    if (run != nullptr) {
        // The count is cut to the measures the run has, so a larger request reads no name past the
        // last one.
        const int n = count < run->GetNumMisure() ? count : run->GetNumMisure();
        for (int k = 0; k < n; ++k)
            m_tokenizer->AddNewVar(
                ID_MISURA, IStrConv::convert_utf8_to_stringa(TestoCampo(run->GetCampoNome(k), kLenNome)),
                static_cast<u16>(k));
    }
    if (defs != nullptr) {
        // Indexes are 16 bits wide, so definitions beyond 65536 are not registered; without this
        // limit the cast would wrap back to the first ones.
        for (size_t k = 0; k < defs->GetCount() && k <= 0xFFFF; ++k) {
            const MVQDESCMISMATH* d = defs->GetElem(static_cast<u16>(k), 1);
            if (d != nullptr)
                m_tokenizer->AddNewVar(ID_MATHCHAN, TestoCampo(d->szNome, sizeof(d->szNome)),
                                       static_cast<u16>(k));
        }
    }
}

// Returns 0 without running anything when the measure is out of range or when tokenizing or
// parsing reports an error. The names are registered before Tokenize because identifier tokens
// carry the index given there.
int CMvqGestMathChan::ParseAndExecuteFormula(IMvqMathRun* run, int measure) {
    if (run == nullptr) return 0;
    LoadMathIdentifiers(run, run->GetNumMisure(), m_defs);
    int risultato = 0;
    if (measure >= 0 && measure < run->GetNumMisure()) {
        std::string formula =
            IStrConv::convert_utf8_to_stringa(TestoCampo(run->GetCampoFormula(measure), kMaxLenFormula));
        RISULT_CALCOLO_t code = RC_OK;
        u16 position = 0;
        int length = 0;
        m_tokenizer->Tokenize(formula, code, position, length);
        if (code == RC_OK) {
            m_parser->Parse(code, position);
            if (code == RC_OK) risultato = ExecuteFormula2(run, measure);
        }
    }
    // Done on failure as well, so tokens and variable names do not carry over into the next
    // formula or run. Constants are left in place.
    m_tokenizer->DeleteAllTokens();
    m_tokenizer->DeleteAllVar();
    return risultato;
}

u32 CMvqGestMathChan::Estensione(IMvqMathRun* run, int measure) {
    u32 held = 0;
    // Without a value buffer the extent is 0, whatever count the call left in held.
    if (run->GetValori(measure, held) == nullptr) held = 0;
    const u32 n = run->GetNumCampioni(measure);
    return n < held ? n : held;
}

// Needs freshly parsed code, because relocation rewrites the operands in place. The parser's pass
// count decides how often the samples are walked: 1 runs pass 0, 2 adds pass 1, and 3 adds pass 2
// after a further preparation of the functions. The passes share the same input buffers, which are
// freed at the end.
int CMvqGestMathChan::ExecuteFormula2(IMvqMathRun* run, int measure) {
    if (run == nullptr || measure < 0 || measure >= run->GetNumMisure()) return 0;
    // The period is in milliseconds and the interpreter gets seconds: 20 ms becomes 0.02.
    m_interprete->SetDiffDelta(run->GetPeriodoMs(measure) / 1000.0f);
    const int passi = m_parser->HowManyGiriCampioni();
    CPtrArrayMvqRelocbuf slots;
    const int n = RelocateChannels2(run, measure, &slots);
    if (n < 0) return 0;
    GiroCampioni(run, measure, 0, n, &slots);
    if (passi > 1) GiroCampioni(run, measure, 1, n, &slots);
    if (passi > 2) {
        m_interprete->InitForNextGiroAllFunz();
        GiroCampioni(run, measure, 2, n, &slots);
    }
    slots.DeleteAllAndChan();
    return 1;
}

// Walks the code and replaces each load's operand by a slot number, given in order of first use:
// operands 7, 3, 7 become slots 0, 1, 0 and the result is 2. A second call on the same code would
// take those slot numbers for input numbers, so call it once per parse.
int CMvqGestMathChan::RelocateChannels2(IMvqMathRun* run, int measure, CPtrArrayMvqRelocbuf* slots) {
    if (run == nullptr || slots == nullptr) return 0;
    if (measure < 0 || measure >= run->GetNumMisure()) return -1;
    std::vector<u16> ingressi;
    m_parser->InitCicloCode();
    while (m_parser->ProseguiCicloCode()) {
        // The block points into the parser's own buffer, which is why writing bytes 2 and 3 below
        // changes the code that will be run.
        u8* ins = m_parser->GetNextCodeBlock();
        if (ins == nullptr || ins[0] >= kNumIstruzioni) break;
        if (ins[0] != IC_LDRAW && ins[0] != IC_LDINP && ins[0] != IC_LDMAT) continue;
        const u16 op = Operando16(ins);
        size_t s = 0;
        while (s < ingressi.size() && ingressi[s] != op) ++s;
        if (s == ingressi.size()) ingressi.push_back(op);
        ins[2] = static_cast<u8>(s & 0xFF);
        ins[3] = static_cast<u8>(s >> 8);
    }
    const u32 n = Estensione(run, measure);
    const short periodo = run->GetPeriodoMs(measure);
    for (u16 ingresso : ingressi) {
        // The trailing parentheses zero the samples. With n equal to 0 the allocation still yields
        // a non-null pointer, so an empty measure is not mistaken for a failed allocation.
        float* buffer = new (std::nothrow) float[n]();
        if (buffer == nullptr) {
            slots->DeleteAllAndChan();
            return -1;
        }
        // Recorded at once, so that a later failed allocation frees this buffer along with the
        // others.
        slots->AddNewElem(buffer, buffer);
        // An input naming no measure stays zeros.
        if (ingresso < run->GetNumMisure()) run->RicampionaCanale(ingresso, 0, periodo, buffer, n);
    }
    return static_cast<int>(ingressi.size());
}

// Runs the code once over the samples, writing into the measure's own value buffer. It first tries
// a single call for the whole block, and otherwise goes sample by sample, keeping the current lap
// and advancing the input cursors.
void CMvqGestMathChan::GiroCampioni(IMvqMathRun* run, int measure, u16 pass, int slotCount,
                                    CPtrArrayMvqRelocbuf* slots) {
    if (run == nullptr || slots == nullptr || measure < 0 || measure >= run->GetNumMisure()) return;
    const s64 periodo = run->GetPeriodoMs(measure);
    m_interprete->PrepareStack(128);
    m_interprete->InitForGiroAllFunz(pass == 0 ? 1 : 0);
    m_interprete->SetDiffDelta(static_cast<float>(periodo) / 1000.0f);

    const u32 n = Estensione(run, measure);
    // Clamped to the records present, since the loops below use the result of GetElem without
    // testing it for null.
    const size_t nSlot =
        slotCount < 0 ? 0
                      : (static_cast<size_t>(slotCount) < slots->GetCount() ? slotCount : slots->GetCount());
    const bool filtro = m_parser->VaFattoFiltro();
    // Half the samples of one second: 50 at 100 Hz.
    const unsigned mezzo = run->GetFrequenzaHz(measure) / 2u;
    for (size_t s = 0; s < nSlot; ++s) {
        MVQRELOCBUF* r = slots->GetElem(static_cast<u16>(s), 1);
        // The previous pass left the cursor past the samples it read, so it is set back to the
        // start.
        r->pCursore = r->pBuffer;
        if (filtro) run->MediaMobile(r->pBuffer, n, mezzo);
    }

    const int nGiri = run->GetNumGiri();
    // A run without laps, or a measure without a first sample, is left as it is.
    if (nGiri <= 0 || run->GetPCampioneMGT(measure, 0, 0) == nullptr) return;
    u32 held = 0;
    float* uscita = run->GetValori(measure, held);
    if (uscita == nullptr) return;
    // A code of the current sample alone: laps and slip counts change
    // nothing of its values.
    if (m_interprete->ExecFunctionsBlocco(pass, slots, n, uscita)) {
        // Leaves the slip count and the cursors where the sample loop would have left them: last
        // index n - 1, cursors n samples on.
        if (n > 0) m_interprete->SetNCampSlip(n - 1);
        for (size_t s = 0; s < nSlot; ++s) slots->GetElem(static_cast<u16>(s), 1)->pCursore += n;
        return;
    }
    int giro = 0;
    s64 fineGiro = static_cast<s64>(run->GetInizioGiro(0)) + run->GetDurataGiro(0);
    for (u32 k = 0; k < n; ++k) {
        m_interprete->SetNCampSlip(k);
        const s64 t = static_cast<s64>(k) * periodo;
        // The lap changes before the sample whose interval runs past the lap's end. With a 10 ms
        // period and a lap ending at 95 ms, sample 9 covers 90 to 100 and is already evaluated in
        // the next lap. The last lap takes all remaining samples.
        if (t + periodo > fineGiro && giro + 1 < nGiri) {
            ++giro;
            fineGiro = static_cast<s64>(run->GetInizioGiro(giro)) + run->GetDurataGiro(giro);
            m_interprete->InitLapAllFunz();
        }
        m_interprete->ExecFunctions(pass, slots, uscita[k]);
        for (size_t s = 0; s < nSlot; ++s) ++slots->GetElem(static_cast<u16>(s), 1)->pCursore;
    }
}

// The full index is compared before it is cut to 16 bits. The definition stays owned by the list,
// so the pointer dies when the list is replaced.
MVQDESCMISMATH* CMvqGestMathChan::GetMathChan(unsigned i) const {
    return i < m_defs->GetCount() ? m_defs->GetElem(static_cast<u16>(i), 1) : nullptr;
}

void CMvqGestMathChan::LoadMathAdvancedNew() {
    m_ini->LoadMathAdvancedNew();
}

void CMvqGestMathChan::WriteMathAdvancedNew() {
    m_ini->WriteMathAdvancedNew(std::string());
}

int CMvqGestMathChan::EsportaFile(std::string name, CPtrArrayMvqMathChan* defs,
                                  CPtrArrayMvqConstants* constants) {
    return m_ini != nullptr ? m_ini->EsportaFile(name, defs, constants) : 0;
}

int CMvqGestMathChan::ImportaFile(std::string name, CPtrArrayMvqMathChan* defs,
                                  CPtrArrayMvqConstants* constants) {
    return m_ini != nullptr ? m_ini->ImportaFile(name, defs, constants) : 0;
}

std::string CMvqGestMathChan::GetDefaultSetFileName() const {
    return m_ini != nullptr ? m_ini->GetDefaultSetFileName() : std::string();
}

// Replaces the engine's definitions by copies and deletes the old ones, so pointers from
// GetMathChan must not be kept across this call.
void CMvqGestMathChan::AggiornaArrayCanali(const CPtrArrayMvqMathChan* source) {
    if (source != nullptr) m_defs->CopyFrom(*source);
}

void CMvqGestMathChan::SincronizzaArrayCanali(CPtrArrayMvqMathChan* target) const {
    if (target != nullptr) m_defs->CopyTo(*target);
}

// A code not in the table stops at the -1 row and gives the general error. Shorter texts are
// padded: "Error: unknown symbol" has 21 characters and gets 41 blanks.
void CMvqGestMathChan::GetErrorMessageMath(int code, std::string& text, std::string& id, std::string& table) {
    const SMsgMath* row = m_taberrmsg;
    while (row->code != -1 && row->code != code) ++row;
    text = row->text;
    if (text.size() < kLarghezzaMsg) text.resize(kLarghezzaMsg, ' ');
    id = row->id;
    table = "MSG_TABLE_MATH";
}
