/*
 * Finds and copies GPS samples by time from two caches: derived samples, timed in microseconds,
 * and raw records, timed in milliseconds. The searches are binary, need ordered times and return
 * an index clamped into the cache. The window readers take microsecond bounds, start included and
 * end excluded, and write times in seconds.
 */
#include "FileJvq.h"

#include <algorithm>

namespace {

struct SRawRow {
    const char* nome;
    const char* unita;
};

// Row order is the channel number, so it must agree with the cases and the ecef array in
// ValoreCanaleRaw.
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

// Two comparators are needed because lower_bound passes the element first and upper_bound passes
// the searched time first.
bool MclkMinore(const _t_QEL_GPS_SOL_Msg* r, u32 t) {
    return r->mclk < t;
}
bool MinoreMclk(u32 t, const _t_QEL_GPS_SOL_Msg* r) {
    return t < r->mclk;
}

// The index before position it of a sorted vector; 0 at the front.
template <typename V>
u64 IndicePrima(const V& v, typename V::const_iterator it) {
    // A result of 0 can mean the first sample or that nothing precedes the time.
    return it == v.begin() ? 0 : static_cast<u64>(it - v.begin()) - 1;
}

// The index of position it; the last index at the end, 0 when v is empty.
template <typename V>
u64 IndiceDa(const V& v, typename V::const_iterator it) {
    // Tested first because size() - 1 would wrap on an empty vector.
    if (v.empty()) return 0;
    return it == v.end() ? v.size() - 1 : static_cast<u64>(it - v.begin());
}

}  // namespace

SFileJvq::SFileJvq() : parser(nullptr), superParser(nullptr), periodoGps(10000) {}

// The parsers are not deleted here: copies of the record share the same pointers.
SFileJvq::~SFileJvq() {}

// For times 10, 20, 20, 30 and t = 20, the four searches give 0 (before), 2 (before or at), 1 (at
// or after) and 3 (after).
u64 SFileJvq::TrovaValoreGPSBefore_us(u64 t) const {
    return IndicePrima(gpsTempi, std::lower_bound(gpsTempi.begin(), gpsTempi.end(), t));
}

u64 SFileJvq::TrovaValoreGPSBeforeOrExactlyIn_us(u64 t) const {
    return IndicePrima(gpsTempi, std::upper_bound(gpsTempi.begin(), gpsTempi.end(), t));
}

u64 SFileJvq::TrovaValoreGPSAfterOrExactlyIn_us(u64 t) const {
    return IndiceDa(gpsTempi, std::lower_bound(gpsTempi.begin(), gpsTempi.end(), t));
}

u64 SFileJvq::TrovaValoreGPSAfter_us(u64 t) const {
    return IndiceDa(gpsTempi, std::upper_bound(gpsTempi.begin(), gpsTempi.end(), t));
}

u64 SFileJvq::TrovaCampioneGPSBefore(u32 t) const {
    return IndicePrima(gpsRaw, std::lower_bound(gpsRaw.begin(), gpsRaw.end(), t, MclkMinore));
}

u64 SFileJvq::TrovaCampioneGPSBeforeOrExactlyIn(u32 t) const {
    return IndicePrima(gpsRaw, std::upper_bound(gpsRaw.begin(), gpsRaw.end(), t, MinoreMclk));
}

u64 SFileJvq::TrovaCampioneGPSAfterOrExactlyIn(u32 t) const {
    return IndiceDa(gpsRaw, std::lower_bound(gpsRaw.begin(), gpsRaw.end(), t, MclkMinore));
}

u64 SFileJvq::TrovaCampioneGPSAfter(u32 t) const {
    return IndiceDa(gpsRaw, std::upper_bound(gpsRaw.begin(), gpsRaw.end(), t, MinoreMclk));
}

u64 SFileJvq::GetNumValoriGPSFromTo(u64 from, u64 to) const {
    if (gpsTempi.empty() || to <= from) return 0;
    auto a = std::lower_bound(gpsTempi.begin(), gpsTempi.end(), from);
    // Starting from a loses nothing, since to is greater than from.
    auto b = std::lower_bound(a, gpsTempi.end(), to);
    return static_cast<u64>(b - a);
}

int SFileJvq::GetValoriGPSFromTo_dd_non_alloc(const SValoriGpsChanFloat& channel, u64 from, u64 to,
                                              double* times, double* values, int n) const {
    if (gpsTempi.empty() || gpsTempi.front() >= to || gpsTempi.back() < from || n <= 0) return 0;
    // Times and values are paired by index, so copying stops at the shorter vector.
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
    // Both bounds are cut to whole milliseconds: from 1999 to 3999 counts records at 1 and 2,
    // while 1200 to 1900 counts none.
    const u64 da = from / 1000, a = to / 1000;
    u64 k = 0;
    for (const _t_QEL_GPS_SOL_Msg* r : gpsRaw)
        if (r->mclk >= da && r->mclk < a) ++k;
    return k;
}

int SFileJvq::GetCampioniGPSFromTo_dd_non_alloc(int channel, u64 from, u64 to, double* times, double* values,
                                                int n) const {
    const u64 da = from / 1000, a = to / 1000;
    // Every record is looked at: a trace keeps arrival order, so its first and
    // last records need not bound the others' times.
    if (gpsRaw.empty()) return 0;
    if (channel < 0 || channel >= kNumCanaliRaw || n <= 0) return 0;
    int k = 0;
    for (const _t_QEL_GPS_SOL_Msg* r : gpsRaw) {
        // When the arrays are full, the matches kept are the first n in stored order.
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
        case 6:
            return r.sol.numSV;
        case 7:
            return r.sol.iTOW;
        case 8:
            return r.sol.week;
    }
    // Rejects what the switch left over before it can index ecef; 0.0 is also a possible reading.
    if (channel < 0 || channel >= 6) return 0.0;
    // ECEF position (cm) and velocity (cm/s), given in m and m/s.
    const s32 ecef[6] = {r.sol.ecefX, r.sol.ecefY, r.sol.ecefZ, r.sol.ecefVX, r.sol.ecefVY, r.sol.ecefVZ};
    return ecef[channel] * 0.01;
}
