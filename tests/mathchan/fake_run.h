// A run built in memory for the math-channel tests: named measures with
// their series, formulas, periods and frequencies, and laps. Resampling and
// sample addresses follow the run file model's rules; smoothing is the run
// file model's moving average.
#pragma once

#include <string>
#include <vector>

#include "MvqMathRun.h"

class IUserUnitOfMeasureManager;

class CFakeRun : public IMvqMathRun {
  public:
    struct Misura {
        char nome[20];
        char formula[256];
        u32 nCampioni;  // the record's count; may differ from values.size()
        s16 periodo;
        u16 frequenza;
        std::vector<float> valori;
    };
    struct Giro {
        u32 inizio, durata;
    };

    // Appends a measure; its record count is the number of values.
    int Add(const std::string& name, const std::vector<float>& values, s16 periodMs = 100, u16 hz = 10,
            const std::string& formula = "");
    // Appends a formula measure of n samples, each holding `fill`.
    int AddFormula(const std::string& name, const std::string& formula, u32 n, s16 periodMs = 100,
                   u16 hz = 10, float fill = -7.0f);
    void AddLap(u32 start, u32 length) { m_giri.push_back({start, length}); }
    // One lap covering the whole run.
    void AddOneLap() { AddLap(0, 1000000); }

    Misura& M(int i) { return m_misure[i]; }
    const std::vector<float>& Valori(int i) const { return m_misure[i].valori; }

    // Calls of RicampionaCanale and MediaMobile seen so far.
    std::vector<int> ricampionati;
    int mediaMobile = 0;

    s16 GetNumMisure() const override { return static_cast<s16>(m_misure.size()); }
    s16 GetNumGiri() const override { return static_cast<s16>(m_giri.size()); }
    const char* GetCampoNome(int i) const override { return m_misure[i].nome; }
    const char* GetCampoFormula(int i) const override { return m_misure[i].formula; }
    u32 GetNumCampioni(int i) const override { return m_misure[i].nCampioni; }
    s16 GetPeriodoMs(int i) const override { return m_misure[i].periodo; }
    u16 GetFrequenzaHz(int i) const override { return m_misure[i].frequenza; }
    u32 GetInizioGiro(int lap) const override { return m_giri[lap].inizio; }
    u32 GetDurataGiro(int lap) const override { return m_giri[lap].durata; }
    float* GetValori(int i, u32& held) override;
    void RicampionaCanale(int i, unsigned start, short period, float* out, unsigned n) override;
    float* GetPCampioneMGT(int i, int lap, unsigned offset) override;
    void MediaMobile(float* data, unsigned n, unsigned half) override;

  private:
    std::vector<Misura> m_misure;
    std::vector<Giro> m_giri;
};

// Inputs named "a", "b", "c", ... (measures 0, 1, 2, ...) and a last measure
// "out" of n samples (filled with -7) holding the formula, all at the same
// period and frequency, one lap over the whole run; the engine's result and
// the values of "out".
struct Evaluation {
    int result;
    std::vector<float> out;
};
Evaluation Evaluate(IUserUnitOfMeasureManager& units, const std::string& formula,
                    const std::vector<std::vector<float>>& inputs, u32 n, s16 periodMs = 100, u16 hz = 10);

// Equal values, NaN equal to NaN, and zeros of the same sign.
bool SameFloat(float a, float b);
