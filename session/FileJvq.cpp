#include "FileJvq.h"

#include <algorithm>

namespace {

struct SRawRow {
    const char* nome;
    const char* unita;
};

const SRawRow kRaw[SFileJvq::kNumCanaliRaw] = {
    {"ECEF position_X", "m"},
    {"ECEF position_Y", "m"},
    {"ECEF position_Z", "m"},
    {"ECEF velocity_X", "m/s"},
    {"ECEF velocity_Y", "m/s"},
    {"ECEF velocity_Z", "m/s"},
    {"N Satellites", "#"},
    {"ITOW", "ms"},
    {"Week N", "#"},
};

bool MclkMinore(const _t_QEL_GPS_SOL_Msg* r, u32 t) {
    return r->mclk < t;
}
bool MinoreMclk(u32 t, const _t_QEL_GPS_SOL_Msg* r) {
    return t < r->mclk;
}

}  // namespace

SFileJvq::SFileJvq() : parser(nullptr), superParser(nullptr), periodoGps(10000) {}

SFileJvq::~SFileJvq() {}

u64 SFileJvq::TrovaValoreGPSBefore_us(u64 t) const {
    auto it = std::lower_bound(gpsTempi.begin(), gpsTempi.end(), t);
    return it == gpsTempi.begin() ? 0 : static_cast<u64>(it - gpsTempi.begin()) - 1;
}

u64 SFileJvq::TrovaValoreGPSBeforeOrExactlyIn_us(u64 t) const {
    auto it = std::upper_bound(gpsTempi.begin(), gpsTempi.end(), t);
    return it == gpsTempi.begin() ? 0 : static_cast<u64>(it - gpsTempi.begin()) - 1;
}

u64 SFileJvq::TrovaValoreGPSAfterOrExactlyIn_us(u64 t) const {
    if (gpsTempi.empty()) return 0;
    auto it = std::lower_bound(gpsTempi.begin(), gpsTempi.end(), t);
    return it == gpsTempi.end() ? gpsTempi.size() - 1 : static_cast<u64>(it - gpsTempi.begin());
}

u64 SFileJvq::TrovaValoreGPSAfter_us(u64 t) const {
    if (gpsTempi.empty()) return 0;
    auto it = std::upper_bound(gpsTempi.begin(), gpsTempi.end(), t);
    return it == gpsTempi.end() ? gpsTempi.size() - 1 : static_cast<u64>(it - gpsTempi.begin());
}

u64 SFileJvq::TrovaCampioneGPSBefore(u32 t) const {
    auto it = std::lower_bound(gpsRaw.begin(), gpsRaw.end(), t, MclkMinore);
    return it == gpsRaw.begin() ? 0 : static_cast<u64>(it - gpsRaw.begin()) - 1;
}

u64 SFileJvq::TrovaCampioneGPSBeforeOrExactlyIn(u32 t) const {
    auto it = std::upper_bound(gpsRaw.begin(), gpsRaw.end(), t, MinoreMclk);
    return it == gpsRaw.begin() ? 0 : static_cast<u64>(it - gpsRaw.begin()) - 1;
}

u64 SFileJvq::TrovaCampioneGPSAfterOrExactlyIn(u32 t) const {
    if (gpsRaw.empty()) return 0;
    auto it = std::lower_bound(gpsRaw.begin(), gpsRaw.end(), t, MclkMinore);
    return it == gpsRaw.end() ? gpsRaw.size() - 1 : static_cast<u64>(it - gpsRaw.begin());
}

u64 SFileJvq::TrovaCampioneGPSAfter(u32 t) const {
    if (gpsRaw.empty()) return 0;
    auto it = std::upper_bound(gpsRaw.begin(), gpsRaw.end(), t, MinoreMclk);
    return it == gpsRaw.end() ? gpsRaw.size() - 1 : static_cast<u64>(it - gpsRaw.begin());
}

u64 SFileJvq::GetNumValoriGPSFromTo(u64 from, u64 to) const {
    if (gpsTempi.empty() || to <= from) return 0;
    auto a = std::lower_bound(gpsTempi.begin(), gpsTempi.end(), from);
    auto b = std::lower_bound(a, gpsTempi.end(), to);
    return static_cast<u64>(b - a);
}

int SFileJvq::GetValoriGPSFromTo_dd_non_alloc(const SValoriGpsChanFloat& channel, u64 from, u64 to,
                                              double* times, double* values, int n) const {
    if (gpsTempi.empty() || gpsTempi.front() >= to || gpsTempi.back() < from || n <= 0) return 0;
    const u64 limite = std::min<u64>(gpsTempi.size(), channel.valori.size());
    int k = 0;
    for (u64 i = std::lower_bound(gpsTempi.begin(), gpsTempi.end(), from) - gpsTempi.begin();
         i < limite && gpsTempi[i] < to && k < n; ++i, ++k) {
        times[k] = static_cast<double>(gpsTempi[i]) * 1e-6;
        values[k] = static_cast<double>(channel.valori[i]);
    }
    return k;
}

u64 SFileJvq::GetNumCampioniGPSFromTo(u64 from, u64 to) const {
    if (gpsRaw.empty()) return 0;
    const u64 da = from / 1000, a = to / 1000;
    u64 k = 0;
    for (const _t_QEL_GPS_SOL_Msg* r : gpsRaw)
        if (r->mclk >= da && r->mclk < a) ++k;
    return k;
}

int SFileJvq::GetCampioniGPSFromTo_dd_non_alloc(int channel, u64 from, u64 to, double* times, double* values,
                                                int n) const {
    const u64 da = from / 1000, a = to / 1000;
    if (gpsRaw.empty() || gpsRaw.front()->mclk >= a || gpsRaw.back()->mclk < da) return 0;
    if (channel < 0 || channel >= kNumCanaliRaw || n <= 0) return 0;
    int k = 0;
    for (const _t_QEL_GPS_SOL_Msg* r : gpsRaw) {
        if (k >= n) break;
        if (r->mclk < da || r->mclk >= a) continue;
        times[k] = static_cast<double>(r->mclk) * 0.001;
        values[k] = ValoreCanaleRaw(*r, channel);
        ++k;
    }
    return k;
}

const char* SFileJvq::NomeCanaleRaw(int channel) {
    return channel >= 0 && channel < kNumCanaliRaw ? kRaw[channel].nome : nullptr;
}

const char* SFileJvq::UnitaCanaleRaw(int channel) {
    return channel >= 0 && channel < kNumCanaliRaw ? kRaw[channel].unita : nullptr;
}

double SFileJvq::ValoreCanaleRaw(const _t_QEL_GPS_SOL_Msg& r, int channel) {
    switch (channel) {
        case 0:
            return r.sol.ecefX * 0.01;
        case 1:
            return r.sol.ecefY * 0.01;
        case 2:
            return r.sol.ecefZ * 0.01;
        case 3:
            return r.sol.ecefVX * 0.01;
        case 4:
            return r.sol.ecefVY * 0.01;
        case 5:
            return r.sol.ecefVZ * 0.01;
        case 6:
            return r.sol.numSV;
        case 7:
            return r.sol.iTOW;
        case 8:
            return r.sol.week;
        default:
            return 0.0;
    }
}
