// Elapsed-time prediction of a drag run from a reference speed curve over
// distance, kept in ".etp" text files of the elapsed-time-prediction folder.
#pragma once

#include <list>
#include <string>

#include "qel_types.h"

class CUtilETprediction {
  public:
    // One point of a curve.
    struct DATIACCEL {
        float distanza = 0.f;  // ft
        float velocita = 0.f;
        float guadagno = 0.f;  // normalised speed gain: 0 at the start mark, 1 at the end mark
    };

    // A run handed over by value; samples equally spaced in time.
    struct DATIPERCALCOLOET {
        float* pDistanze = nullptr;  // ft, one per sample (not owned)
        float* pVelocita = nullptr;  // one per sample (not owned)
        u32 nCampioni = 0;
        u32 nDistanzaFinale = 660;           // ft: 330, 660, 1320 or 500
        u32 nPeriodo = 50;                   // ms
        float* pVelocitaPredetta = nullptr;  // nCampioni values (not owned), may be null
    };

    // Marks and searches on a curve.
    static constexpr u32 INDICE_PRIMA_DI_ZERO = 0xFFFFFFFFu;

    // Sets the folder; when preparaCartella, makes it and "Default.etp" when
    // they are missing (PreparaCartella).
    explicit CUtilETprediction(bool preparaCartella = true);
    virtual ~CUtilETprediction();
    CUtilETprediction(const CUtilETprediction&) = delete;
    CUtilETprediction& operator=(const CUtilETprediction&) = delete;

    // The folder work of a construction, once for many objects: the folder is
    // made only when missing and its parent user folder exists (so a host
    // without it never waits), then "Default.etp" is written when missing.
    static void PreparaCartella();

    std::string GetNomeFile(const std::string& name) const;
    // Writes the predicted time (ms, from the start mark to the end mark) to
    // *et and fills the predicted speed output; *et and the output are not
    // written when no prediction can be made. Always 0.
    int CalcolaETprediction(DATIPERCALCOLOET run, unsigned* et);
    // Saves the run as the reference named first + "_" + second.
    bool SalvaRunPerETprediction(DATIPERCALCOLOET run, std::string first, std::string second);
    // The ".etp" files of the folder (names only).
    bool GetAvailableFiles(std::list<std::string>& out);
    // No reference selection is kept: false, nothing written.
    bool GetReference(std::string* name);
    void SetReference(std::string name);

    bool CaricaAccelBuona();
    void VerificaLunghezzaFinaleCurvaBuona(float D);
    void CopiaEFiltraCampioniRun(DATIPERCALCOLOET run);
    // False when a start index lies before the first point.
    bool CalcolaMedioFinale(DATIPERCALCOLOET run);
    void RicampionaCurvaBuona();
    // Writes "Default.etp" when nothing stands at its name.
    void WriteDefaultFile();

    void AllocAccelBuona(u32 n);
    void AllocDatiRunFiltrati(u32 n);
    void AllocDatiRunBuoni(u32 n);
    void FreeAccelBuona();
    void FreeDatiRunFiltrati();
    void FreeDatiRunBuoni();

    // Read access for the callers and the tests.
    const std::string& GetCartella() const { return m_cartella; }
    const DATIACCEL* GetAccelBuona() const { return m_pAccelBuona; }
    u32 GetNumAccelBuona() const { return m_nAccelBuona; }
    const DATIACCEL* GetDatiRunFiltrati() const { return m_pRunFiltrati; }
    const DATIACCEL* GetDatiRunBuoni() const { return m_pRunBuoni; }
    u32 GetNumDatiRun() const { return m_nRun; }
    void GetMarcheAccelBuona(u32& a0, u32& a1, u32& a2) const {
        a0 = m_a0;
        a1 = m_a1;
        a2 = m_a2;
    }
    void GetMarcheRun(u32& r0, u32& r1, u32& r2) const {
        r0 = m_r0;
        r1 = m_r1;
        r2 = m_r2;
    }

    // Start, middle and end marks (ft) for a final distance.
    static void MarcheDistanza(u32 D, float& m0, float& m1, float& m2);
    // One pass over n points: the start index is the point before the first
    // distance above m0, the middle and end indices the first points above m1
    // and m2; 0 means not found.
    static void CercaMarche(const DATIACCEL* p, u32 n, float m0, float m1, float m2, u32& i0, u32& i1,
                            u32& i2);
    // Centred means over 2 half + 1 points, in place from low to high.
    static void MediaCentrata(DATIACCEL* p, u32 n, u32 half);

  private:
    std::string m_cartella;
    DATIACCEL* m_pAccelBuona = nullptr;  // reference curve
    u32 m_nAccelBuona = 0;
    u32 m_a0 = 0, m_a1 = 0, m_a2 = 0;
    DATIACCEL* m_pRunFiltrati = nullptr;  // run curve
    u32 m_nRun = 0;
    u32 m_r0 = 0, m_r1 = 0, m_r2 = 0;
    DATIACCEL* m_pRunBuoni = nullptr;  // predicted curve, m_nRun points
};
