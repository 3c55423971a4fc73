// Math-channel definitions, their list, and the definition store.
#pragma once

#include <string>
#include <vector>

#include "MvqTokenizer.h"
#include "qel_types.h"

struct MVQDESCMISMATH {
    MVQDESCMISMATH();

    char szNome[20];
    char szUnita[10];
    u32 dwInUso;           // the run takes the definition only when 1
    u32 dwAggiorna;        // 1: updates a math measure of the same name
    u32 dwVelRiferimento;  // non-zero: the new measure becomes the reference speed
    u32 dwRiservato1;
    u16 wCodice;  // copied into the new measure's descriptor
    u16 wCategoria;
    u16 wCodiceFrequenza;
    u32 dwRiservato2;
    float fMin;  // display range
    float fMax;
    char szFormula[256];
    char szTesto2[256];  // copied beside the formula
    u32 dwCopiato;       // copied into the new measure's descriptor
    u32 dwFunzione;      // function and position codes of the second record
    u32 dwPosizione;
    u32 dwDecimali;
};

// Owns its definitions.
class CPtrArrayMvqMathChan {
  public:
    CPtrArrayMvqMathChan() = default;
    // Releases the list only; its owner empties it first.
    ~CPtrArrayMvqMathChan() = default;
    CPtrArrayMvqMathChan(const CPtrArrayMvqMathChan&) = delete;
    CPtrArrayMvqMathChan& operator=(const CPtrArrayMvqMathChan&) = delete;

    int AddNewElem(const MVQDESCMISMATH& d);
    int AddElem(MVQDESCMISMATH* d, u16* index);
    // Null when i is not below the count (the index is always checked).
    MVQDESCMISMATH* GetElem(u16 i, long check) const;
    size_t GetCount() const { return m_v.size(); }
    void DeleteAll();
    int CopyTo(CPtrArrayMvqMathChan& target) const;
    void CopyFrom(const CPtrArrayMvqMathChan& source) { source.CopyTo(*this); }

  private:
    std::vector<MVQDESCMISMATH*> m_v;
};

// Store of the definitions in the math-channel folder of the application
// directory; it opens, reads and writes no file.
class CMvqMathChanIni {
  public:
    static const std::string MATH_FILE_2;
    static const std::string MATH_FILE_DEFAULT;
    static const std::string MATH_DIR;

    CMvqMathChanIni(const std::string& appDir, CMvqTokenizer& tokenizer, CPtrArrayMvqMathChan& defs);
    virtual ~CMvqMathChanIni() = default;
    CMvqMathChanIni(const CMvqMathChanIni&) = delete;
    CMvqMathChanIni& operator=(const CMvqMathChanIni&) = delete;

    int AssicuraPresenzaFile() { return 0; }
    void LoadMathAdvancedNew() {}
    void WriteMathAdvancedNew(std::string) {}
    int ImportaFile(const std::string&, CPtrArrayMvqMathChan*, CPtrArrayMvqConstants*) { return 1; }
    int EsportaFile(const std::string&, CPtrArrayMvqMathChan*, CPtrArrayMvqConstants*) { return 1; }

    // The application directory, MATH_DIR, and "\name" when name is given.
    std::string GetPathMath(const std::string& name) const;
    std::string GetDefaultSetFileName() const { return GetPathMath(MATH_FILE_DEFAULT); }
    // Replaces the definitions and constants by the default set.
    void GeneraMathAdvancedINI();

  private:
    CPtrArrayMvqMathChan& m_defs;
    std::string m_appDir;
    CMvqTokenizer& m_tokenizer;
};
