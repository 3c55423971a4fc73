// One level of weighted steps of a progress sink.
#pragma once

#include "qel_types.h"

#include <vector>

struct SLivello {
    SLivello();
    // `nrStep` steps, each of weight `peso`.
    SLivello(unsigned int nrStep, unsigned int peso);
    // One step per weight.
    explicit SLivello(std::vector<unsigned int> const& pesi);
    SLivello(SLivello const&) = default;
    SLivello(SLivello&&) = default;
    SLivello& operator=(SLivello const&) = default;
    SLivello& operator=(SLivello&&) = default;

    // Replaces the weight of a step; false when the step does not exist. The
    // done weight is recomputed at the next SetStepFatti.
    bool SetPeso(unsigned int step, unsigned int peso);
    // Records the steps done; a number not below the step count completes the level.
    void SetStepFatti(unsigned int stepFatti);
    void SetCompleted();

    // Weight of a step, 0 beyond the last one.
    unsigned int GetPeso(unsigned int step) const;
    std::vector<unsigned int> const& GetPesi() const { return m_pesi; }
    unsigned int GetNrStep() const { return static_cast<unsigned int>(m_pesi.size()); }
    unsigned int GetStepFatti() const { return m_stepFatti; }
    bool IsCompleted() const { return m_stepFatti >= GetNrStep(); }
    float GetPesoAllStep() const { return static_cast<float>(m_pesoTotale); }
    float GetPesoStepFatti() const { return static_cast<float>(m_pesoFatto); }

  private:
    std::vector<unsigned int> m_pesi;
    u32 m_pesoTotale;
    u32 m_pesoFatto;
    u32 m_stepFatti;
};
