/*
 * Keeps the step weights of one level with two sums, all weight and done weight, whose ratio is
 * the share completed.
 */
#include "Livello.h"

SLivello::SLivello() : m_pesoTotale(0), m_pesoFatto(0), m_stepFatti(0) {}

SLivello::SLivello(unsigned int nrStep, unsigned int peso)
    : m_pesi(nrStep, peso), m_pesoTotale(nrStep * peso), m_pesoFatto(0), m_stepFatti(0) {}

SLivello::SLivello(std::vector<unsigned int> const& pesi)
    : m_pesi(pesi), m_pesoTotale(0), m_pesoFatto(0), m_stepFatti(0) {
    for (unsigned int p : m_pesi) m_pesoTotale += p;
}

bool SLivello::SetPeso(unsigned int step, unsigned int peso) {
    if (step >= m_pesi.size()) return false;
    // The total is adjusted by the difference, so the other weights need not be summed again.
    m_pesoTotale = m_pesoTotale - m_pesi[step] + peso;
    m_pesi[step] = peso;
    return true;
}

void SLivello::SetStepFatti(unsigned int stepFatti) {
    if (stepFatti >= m_pesi.size()) {
        SetCompleted();
        return;
    }
    m_stepFatti = stepFatti;
    m_pesoFatto = 0;
    // Weights 1, 2 and 3 with 2 steps done give 3 out of a total of 6.
    for (unsigned int i = 0; i < stepFatti; ++i) m_pesoFatto += m_pesi[i];
}

void SLivello::SetCompleted() {
    m_stepFatti = GetNrStep();
    m_pesoFatto = m_pesoTotale;
}

unsigned int SLivello::GetPeso(unsigned int step) const {
    return step < m_pesi.size() ? m_pesi[step] : 0;
}
