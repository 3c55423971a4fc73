// Settings records of the boost compliance, rev-limiter and export
// computations, with their defaults. The run object names the first two as
// its own (CMvqRun::SParamFilterFIA, CMvqRun::SOutputFilterFIA).
#pragma once

#include <list>
#include <map>
#include <string>
#include <utility>
#include <vector>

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

// "FIA.txt": the texts as written.
struct SParametriFlagFIA {
    std::string sFileMaxPBoost;
    std::string sPressioneBarometrica;
    std::string sCounterLow;
    std::string sTriggerLow;
    std::string sTriggerHigh;
    std::string sDecayApplied;
    std::string sPBoostMulToMbar;
    bool bOutput = false;
    s32 nMetodoScaling = 0;
    bool bFiltraggio = false;
    // Role ("Pboost", "Pboost2nd", "RPM", "Throttle") to channel names.
    std::map<std::string, std::list<std::string>> mapNomiCanali;
};

// "FMI-limiter.txt".
struct SParametriFlagFMI {
    std::string sLimiter;
    std::string sNumeroPunti;
    std::string sThreshold;
    float fLimiter = 9000.0f;  // rpm
    u32 nPunti = 4;
    float fThreshold = 2000.0f;  // rpm
};

// "Exporter.txt".
struct SParametriFlagTCR {
    std::list<std::string> listaCanali;
    u32 nPeriodo = 20;  // ms
};
