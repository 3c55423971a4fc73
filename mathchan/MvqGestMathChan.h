// The math channel engine: evaluates the formula measures of a run.
#pragma once

#include <string>

#include "Interpreter.h"
#include "MvqMathChan.h"
#include "MvqMathParser.h"
#include "MvqMathRun.h"
#include "MvqRelocbuf.h"
#include "MvqTokenizer.h"

class IUserUnitOfMeasureManager;

class CMvqGestMathChan {
  public:
    static const char m_SymbolsList[];
    static const unsigned m_maxLenSymbolsList = 11;
    static const char m_SpecialSymbolsList[];
    static const unsigned m_maxLenSpecialSymbolsList = 3;
    static const char m_StringDelimiters[];
    static const unsigned m_maxLenStringDeleimeters = 9;
    static const std::string MATH_FILE_2;
    static const std::string MATH_FILE_DEFAULT;
    static const std::string MATH_DIR;

    CMvqGestMathChan(IUserUnitOfMeasureManager& units, const std::string& appDir);
    virtual ~CMvqGestMathChan();
    CMvqGestMathChan(const CMvqGestMathChan&) = delete;
    CMvqGestMathChan& operator=(const CMvqGestMathChan&) = delete;

    // Evaluates measure i's formula over the run into its samples; 1 when the
    // byte code was run.
    int ParseAndExecuteFormula(IMvqMathRun* run, int measure);
    // Runs the compiled code for measure i; 0 for a null run, a measure
    // outside the run or input buffers that cannot be allocated.
    int ExecuteFormula2(IMvqMathRun* run, int measure);
    // Numbers the code's inputs and fills one resampled buffer per input;
    // the slot count, 0 for a null run or list, -1 for a measure outside the
    // run or a failed allocation (the list is then empty).
    int RelocateChannels2(IMvqMathRun* run, int measure, CPtrArrayMvqRelocbuf* slots);
    void GiroCampioni(IMvqMathRun* run, int measure, u16 pass, int slotCount, CPtrArrayMvqRelocbuf* slots);
    // Registers the names of the run's first `count` measures and of the
    // definitions as variables.
    void LoadMathIdentifiers(const IMvqMathRun* run, int count, CPtrArrayMvqMathChan* defs);
    void LoadMathIdentifiers(const IMvqMathRun* run, int count) { LoadMathIdentifiers(run, count, m_defs); }

    unsigned GetTotChan() const { return static_cast<unsigned>(m_defs->GetCount()); }
    MVQDESCMISMATH* GetMathChan(unsigned i) const;
    void LoadMathAdvancedNew();
    void WriteMathAdvancedNew();
    int EsportaFile(std::string name, CPtrArrayMvqMathChan* defs, CPtrArrayMvqConstants* constants);
    int ImportaFile(std::string name, CPtrArrayMvqMathChan* defs, CPtrArrayMvqConstants* constants);
    std::string GetDefaultSetFileName() const;
    void AggiornaArrayCanali(const CPtrArrayMvqMathChan* source);
    void SincronizzaArrayCanali(CPtrArrayMvqMathChan* target) const;
    static void GetErrorMessageMath(int code, std::string& text, std::string& id, std::string& table);

    CMvqTokenizer& GetTokenizer() { return *m_tokenizer; }
    CMvqMathParser& GetParser() { return *m_parser; }
    CInterpreter& GetInterpreter() { return *m_interprete; }
    CMvqMathChanIni& GetStore() { return *m_ini; }

  private:
    // Samples evaluated for measure i: its sample count, at most the values
    // the run holds.
    static u32 Estensione(IMvqMathRun* run, int measure);

    CPtrArrayMvqMathChan* m_defs;
    CInterpreter* m_interprete;
    CMvqTokenizer* m_tokenizer;
    CMvqMathParser* m_parser;
    CMvqMathChanIni* m_ini;
};
