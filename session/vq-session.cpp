/*
 * Initialises the session records and derives lap statistics from a session's lap map. The map
 * owns its laps, which the SVqSession destructor deletes. Nothing updates the statistics as laps
 * are added, so CalcolaStatisticheGiri has to run after the map changes.
 */
#include "vq-session.h"

#include <cstring>
#include <limits>

_s_trk_info::_s_trk_info() : id(0), guid(0) {
    std::memset(nome, 0, sizeof(nome));
    std::memset(riservato, 0, sizeof(riservato));
}

std::string _s_trk_info::GetNome() const {
    // The name may fill all 32 bytes with no terminator, so the search is bounded by the field and
    // the length falls back to 32.
    const void* z = std::memchr(nome, 0, sizeof(nome));
    size_t n = z ? static_cast<size_t>(static_cast<const char*>(z) - nome) : sizeof(nome);
    return std::string(nome, n);
}

bool _s_trk_info::IsPuntoUsato(int i) const {
    if (i < 0 || i >= 6) return false;
    return punti[i].lat != 0 || punti[i].lon != 0;
}

SEcuInfo::SEcuInfo() : forma(0) {}

SEcuInfo::SEcuInfo(const SEcuInfo& o)
    : forma(o.forma),
      manufacturer(o.manufacturer),
      model(o.model),
      busNumber(o.busNumber),
      busType(o.busType),
      driverVersion(o.driverVersion),
      manufacturerId(o.manufacturerId),
      modelId(o.modelId) {}

SEcuInfo& SEcuInfo::operator=(const SEcuInfo& o) {
    forma = o.forma;
    manufacturer = o.manufacturer;
    model = o.model;
    busNumber = o.busNumber;
    busType = o.busType;
    driverVersion = o.driverVersion;
    manufacturerId = o.manufacturerId;
    modelId = o.modelId;
    return *this;
}

SVqCanaleDaConsiderare::SVqCanaleDaConsiderare() {}

SVqCanaleDaConsiderare::SVqCanaleDaConsiderare(const std::string& n) : nome(n) {}

SVqSession::SVqSession() : numero(-1), tempoTotaleGiri(0), numGiri(0), bestLap(-1), bestLapTime(0) {
    std::memset(&dataOra, 0, sizeof(dataOra));
}

SVqSession::~SVqSession() {
    for (auto& kv : giri) delete kv.second;
    giri.clear();
}

void SVqSession::CalcolaStatisticheGiri() {
    // Null entries count here, though the loop skips them.
    numGiri = static_cast<u32>(giri.size());
    tempoTotaleGiri = 0;
    bestLap = -1;
    bestLapTime = std::numeric_limits<u64>::max();
    for (const auto& kv : giri) {
        const SVqLap* lap = kv.second;
        if (!lap) continue;
        // The strict comparison on an ascending map gives a tie to the lower lap number: times 90,
        // 88, 88 for laps 1 to 3 pick lap 2.
        if (lap->tempoGiro < bestLapTime) {
            bestLap = kv.first;
            bestLapTime = lap->tempoGiro;
        }
        tempoTotaleGiri += lap->tempoGiro;
    }
}
