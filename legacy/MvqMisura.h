// Views of the measures of a run file model: names, unit texts, display
// formats, values and the calibration parameters of each measure's sensor.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "Mvq.h"

// Lets callers read and adjust one measure through pointers to its description, second description
// and working records, with little data of its own. The inline scale setters write into the
// working record, while most getters read the records afresh at each call. Shown values, unit,
// format and decimals are kept in the view itself, so they follow the records only when they are
// set again. The records must stay in place for as long as a view is used, and CMvqMisure gathers
// the views of one model for access by position or name.
class CMvqMisura {
  public:
    // Every live view of every model, in creation order.
    static std::vector<CMvqMisura*> m_lista_misure;

    // The view keeps a reference to model, so the model has to outlive it.
    CMvqMisura(CMvq& model, int index, int second);
    ~CMvqMisura();
    // Views are known by address, in the list above and in CMvqMisure, so a copy would be a second
    // object that neither knows.
    CMvqMisura(const CMvqMisura&) = delete;
    CMvqMisura& operator=(const CMvqMisura&) = delete;

    std::string GetNome() const;
    const std::string& GetStringaUnita() const { return m_strUnita; }
    const std::string& GetStringaFormato() const { return m_strFormato; }
    unsigned GetNDecimali() const { return m_nDecimali; }
    std::string GetStringaUnitaFirmware() const;
    uint32_t GetNCampioni() const { return m_nCampioni; }
    float* GetPPrimoCampione() const { return m_pPrimo; }
    // VerificaDescMisure fills nIntervallo and nHertz from the record's nFrequenza; a later change
    // of that code does not show here by itself.
    int GetInterval() const { return m_pDati->nIntervallo; }
    int GetFrequency() const { return m_pDati->nHertz; }
    int GetCategoria() const { return m_pDesc->wCategoria; }
    // The stored word is unsigned but read as signed: 71 stays 71, 0xFFFF becomes -1.
    int GetIdxSensore() const { return static_cast<int16_t>(m_pDesc->wSensore); }
    float GetIS() const { return m_pDesc->fMin; }
    float GetFS() const { return m_pDesc->fMax; }
    float GetValMinimo() const { return m_pDati->fMin; }
    float GetValMedio() const { return m_pDati->fMedia; }
    float GetValMassimo() const { return m_pDati->fMax; }
    float GetValMedioNotZero() const { return m_pDati->fMediaContati; }
    // Moves only the working limit. The record's fMin, returned by GetIS, stays as it was, and
    // VerificaDescMisure resets the limit to it.
    void SetInizScalaAgg(float f) { m_pDati->fLimInf = f; }
    void SetFineScalaAgg(float f) { m_pDati->fLimSup = f; }
    float GetMul() const { return m_pDesc->fGuadagno; }
    void SetMul(float f);
    float GetSomma() const { return m_pDesc->fOffset; }
    void SetSomma(float f);
    int GetNFiltro() const;
    int SetNFiltro(int n);
    bool GetReverse() const { return m_pDesc2->bNega != 0; }
    void SetReverse(bool b);
    uint32_t GetFunzione() const;
    uint32_t GetPosizione() const;
    uint8_t SetFunzione(uint8_t v);
    uint8_t SetPosizione(uint8_t v);
    std::string GetFormulaMatematica() const;
    int GetIm() const { return m_idx; }
    int GetSecondo() const { return m_second; }
    CMvq& GetMvq() const { return m_mvq; }
    float GetValMostrato() const { return m_fValMostrato; }
    // Points into the view: writing through it changes GetValMostrato but not the text in
    // m_strValMostrato.
    float* GetPValMostrato() { return &m_fValMostrato; }
    const std::string& GetStrValMostrato() const { return m_strValMostrato; }
    const std::string& GetStrValFreqMostrato() const { return m_strValFreqMostrato; }
    uint32_t* GetPValDelta() { return &m_dwDelta[0]; }
    uint32_t* GetPValDeltaNiente() { return &m_dwDelta[1]; }
    uint32_t* GetPValDeltaRate() { return &m_dwDelta[2]; }
    uint32_t* GetPValDeltaMedio() { return &m_dwDelta[3]; }
    uint32_t* GetPValDeltaMedioNotZero() { return &m_dwDelta[4]; }
    bool IsFromQelGPS() const { return m_pDesc->b689 == 253; }
    bool HaVelocitaInvertita() const { return false; }

    float GetValCampione(uint32_t const& t) const;
    float GetValExactSample(uint32_t const& t) const;

    bool CanModifyNDec(std::list<int>& out) const;
    bool CanModifyUnita(std::list<std::string>& out) const;

    float GetParametro_1(bool& a, bool& b, bool& c, std::string& label, std::string& key) const;
    float GetParametro_2(bool& a, bool& b, bool& c, std::string& label, std::string& key) const;
    float GetParametro_3(bool& a, bool& b, bool& c, std::string& label, std::string& key) const;
    float GetParametro_4(bool& a, bool& b, bool& c, std::string& label, std::string& key) const;
    float GetParametro_5(bool& a, bool& b, bool& c, std::string& label, std::string& key) const;
    int SetParametro_1(float v);
    int SetParametro_2(float v);
    int SetParametro_3(float v);
    int SetParametro_4(float v);
    int SetParametro_5(float v);

    void RicavaStringaUnita();
    void RicavaStringaFormato();

  private:
    float GetParametro(int k, bool& a, bool& c, std::string& label, std::string& key) const;
    void Ricalcola();
    float Escursione() const;

    CMvq& m_mvq;
    int m_idx;
    int m_second;
    float* m_pBuffer = nullptr;
    uint32_t m_nCampioni;
    float* m_pPrimo = nullptr;
    ST_DESCMISURE* m_pDesc;
    ST_DESCMISURE2* m_pDesc2;
    ST_DATIMISURA* m_pDati;
    float m_fValMostrato = 0.0f;
    std::string m_strValMostrato;
    std::string m_strValFreqMostrato;
    // The GetPValDelta getters hand out slots 0 to 4 by fixed index, so the order must not change.
    uint32_t m_dwDelta[5] = {0, 0, 0, 0, 0};
    std::string m_strFormato;
    std::string m_strUnita;
    unsigned m_nDecimali = 0;
};

// Keeps the views of a single model in index order of m_misure; like the views, it cannot be
// copied and must not outlive the model it refers to.
class CMvqMisure {
  public:
    explicit CMvqMisure(CMvq& model);
    ~CMvqMisure();
    CMvqMisure(const CMvqMisure&) = delete;
    CMvqMisure& operator=(const CMvqMisure&) = delete;

    CMvq& GetMvq() const { return m_mvq; }
    size_t GetCount() const { return m_misure.size(); }
    // Null outside the list.
    CMvqMisura* GetMisura(int i) const;
    // The first whose name matches; the last visited when none does, null
    // for an empty list.
    CMvqMisura* GetMisura(const std::string& name) const;
    // Gives 0 for an empty list too, where GetMisura(0) returns null, so the result still has to
    // be checked.
    int GetFirstIdxMisura() const { return 0; }
    CMvqMisura* GetNextMisura(int& i) const;

  private:
    CMvq& m_mvq;
    std::vector<CMvqMisura*> m_misure;
    // Mutable, so even a const method can reassign it.
    mutable CMvqMisura* m_pCorrente = nullptr;
};
