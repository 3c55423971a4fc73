// Settings records of the boost compliance computation, with their defaults;
// the settings files' records (SParametriFlagFIA, SParametriFlagFMI,
// SParametriFlagTCR) come with their readers. The run object names these two
// as its own (CMvqRun::SParamFilterFIA, CMvqRun::SOutputFilterFIA).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "FileImpostazioni.h"
#include "qel_types.h"

// Boost filter parameters.
struct SParamFilterFIA {
    float fCounterLow = 5.0f;
    float fTriggerLow = 30.0f;
    float fTriggerHigh = 100.0f;
    float fDecayApplied = 5.0f;
    float fBoostMultiplier = 1.0f;
};

// One output of the boost filter: a name and the list it is written to.
struct SOutputFilterFIA {
    std::string sNome;
    std::vector<float>* pLista = nullptr;  // not owned

    SOutputFilterFIA() = default;
    SOutputFilterFIA(SOutputFilterFIA&& o) noexcept : sNome(std::move(o.sNome)), pLista(o.pLista) {}
    SOutputFilterFIA& operator=(SOutputFilterFIA&& o) noexcept {
        sNome = std::move(o.sNome);
        pLista = o.pLista;
        return *this;
    }
};
