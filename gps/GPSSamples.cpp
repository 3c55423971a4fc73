// GPS trace: checked insertion, time shifts, reports and derived channels.
#include "GPSSamples.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <memory>
#include <new>
#include <stdexcept>

#include "gps-haversine.h"
#include "i-unit-converter.h"
#include "log.h"
#include "qel_funzioni_struct.h"

namespace {

// The only length AddSampleQelByPtr accepts, as it copies the raw bytes straight over the struct.
const u32 kRecordSize = sizeof(_t_QEL_GPS_SOL_Msg);
// Length of a GPS week in ms: 7 * 24 * 3600 * 1000.
const u32 kSettimanaMs = 604800000u;
// ApplicaRestart clears the trace only while it holds fewer records than this, the new one
// included, so a clock step back later on leaves the trace whole.
const size_t kMaxRecordsPerRestart = 30;

// Compares all the bytes of the two records, clock included, so the same solution with another
// mclk counts as different.
bool Uguali(const _t_QEL_GPS_SOL_Msg& a, const _t_QEL_GPS_SOL_Msg& b) {
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

// Logger time in ms of a grid time in µs, rounded.
u32 MsDaMicro(u64 t) {
    // Adding 0.5 before the cast cuts to the nearest ms: 1600 gives 2.1 and so 2, 1400 gives 1.9
    // and so 1. The step through u64 makes a time beyond 32 bits wrap, where a direct cast from
    // double would be undefined.
    return static_cast<u32>(static_cast<u64>(static_cast<double>(t) * 0.001 + 0.5));
}

// A record for a grid time that has no solution: only the clock is set, the rest stays as the
// default constructor leaves it.
_t_QEL_GPS_SOL_Msg RecordVuoto(u64 t) {
    _t_QEL_GPS_SOL_Msg r;
    r.mclk = MsDaMicro(t);
    return r;
}

// Channel descriptions of the derived float channels.
struct SDescrCanale {
    const char* nome;
    const char* udm;
    float range_min;
    float range_max;
    u32 funzione;
    u32 flags;
};

// Must stay constexpr, because the static_asserts below evaluate it at compile time.
constexpr u32 Fid(u32 g, u32 o) {
    return _t_qel_funpos::Make(g, o, FID_POS_GPS);
}

// Indexed directly by channel id, here and in GetValoriDinamicaEvery, so row i must describe the
// channel whose id is i. A new or moved id needs the same change in this table.
const SDescrCanale kCanaliFloat[11] = {
    {"GPS Speed", "m/s", 0.0f, 320.0f, Fid(FID_PHI_SPEED, FID_OBJ_UNDEFINED), 0},
    {"GPS Nsat", "#", 0.0f, 16.0f, Fid(FID_PHI_NUMBER, FID_OBJ_SATELLITE), 512},
    {"GPS LatAcc", "g", -2.5f, 2.5f, Fid(FID_PHI_ACCELERATION, FID_OBJ_Y), 0},
    {"GPS LonAcc", "g", -2.5f, 2.5f, Fid(FID_PHI_ACCELERATION, FID_OBJ_X), 0},
    {"GPS Slope", "deg", -20.0f, 20.0f, Fid(FID_PHI_ANGLE, FID_OBJ_SLOPE), 0},
    {"GPS Heading", "deg", -180.0f, 180.0f, Fid(FID_PHI_ANGLE, FID_OBJ_HEADING), 0},
    {"GPS Gyro", "deg/s", -90.0f, 90.0f, Fid(FID_PHI_ANGLE_SEC_RATIO, FID_OBJ_UNDEFINED), 0},
    {"GPS Altitude", "m", 0.0f, 500.0f, Fid(FID_PHI_COORDINATE, FID_OBJ_ALTITUDE), 0},
    {"GPS PosAccuracy", "#", 0.0f, 20.0f, Fid(FID_PHI_POSITION, FID_OBJ_ACCURACY), 0},
    {"GPS SpdAccuracy", "#", 0.0f, 10.0f, Fid(FID_PHI_VELOCITY, FID_OBJ_ACCURACY), 0},
    {"GPS Radius", "m", -10000.0f, 10000.0f, Fid(FID_PHI_DISTANCE, FID_OBJ_UNDEFINED), 0},
};

// These checks pin the packed function codes to fixed numbers: a change to an FID value or to the
// packing in Make stops the build instead of silently changing the code a channel carries.
static_assert(Fid(FID_PHI_SPEED, FID_OBJ_UNDEFINED) == 688144, "GPS Speed");
static_assert(Fid(FID_PHI_NUMBER, FID_OBJ_SATELLITE) == 693259, "GPS Nsat");
static_assert(Fid(FID_PHI_ACCELERATION, FID_OBJ_Y) == 692611, "GPS LatAcc");
static_assert(Fid(FID_PHI_ACCELERATION, FID_OBJ_X) == 692483, "GPS LonAcc");
static_assert(Fid(FID_PHI_ANGLE, FID_OBJ_SLOPE) == 693380, "GPS Slope");
static_assert(Fid(FID_PHI_ANGLE, FID_OBJ_HEADING) == 689796, "GPS Heading");
static_assert(Fid(FID_PHI_ANGLE_SEC_RATIO, FID_OBJ_UNDEFINED) == 688133, "GPS Gyro");
static_assert(Fid(FID_PHI_COORDINATE, FID_OBJ_ALTITUDE) == 688391, "GPS Altitude");
static_assert(Fid(FID_PHI_POSITION, FID_OBJ_ACCURACY) == 694668, "GPS PosAccuracy");
static_assert(Fid(FID_PHI_VELOCITY, FID_OBJ_ACCURACY) == 694676, "GPS SpdAccuracy");
static_assert(Fid(FID_PHI_DISTANCE, FID_OBJ_UNDEFINED) == 688136, "GPS Radius");
static_assert(Fid(FID_PHI_COORDINATE, FID_OBJ_LATITUDE) == 690695, "GPS Latitude");
static_assert(Fid(FID_PHI_COORDINATE, FID_OBJ_LONGITUDE) == 690823, "GPS Longitude");

struct SDescrCanaleD {
    const char* nome;
    const char* udm;
    double range_min;
    double range_max;
    u32 funzione;
};

// Latitude must come first: the double channels are indexed in this order, and the last two
// interpolated values of a grid step follow it too.
const SDescrCanaleD kCanaliDouble[2] = {
    {"GPS Latitude", "deg", -90.0, 90.0, Fid(FID_PHI_COORDINATE, FID_OBJ_LATITUDE)},
    {"GPS Longitude", "deg", -180.0, 180.0, Fid(FID_PHI_COORDINATE, FID_OBJ_LONGITUDE)},
};

// Serves both channel types. The flags come as an argument because the double descriptions have no
// such field. The running extremes minimo and massimo are left alone.
template <typename Chan, typename Descr>
void Descrivi(Chan& c, const Descr& d, u32 flags) {
    c.nome = d.nome;
    c.udm = d.udm;
    c.range_min = d.range_min;
    c.range_max = d.range_max;
    c.funzione = d.funzione;
    c.flags = flags;
}

// Marks the barycentre of a trace without good solutions.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

// ---------------------------------------------------------------------------
// Channel names

std::string SValoriGpsChanFloat::GetExpectedDynChanName(GPSDynamicChannelsIDFloat_t id) {
    // Compared as a signed int, so that an id below zero or past the last row gives an empty name
    // instead of an index outside the table.
    const int i = static_cast<int>(id);
    if (i < 0 || i > GPS_DYN_RADIUS) return std::string();
    return kCanaliFloat[i].nome;
}

GPSDynamicChannelsIDFloat_t SValoriGpsChanFloat::GetDynamicChannelId(const std::string& name) {
    if (name == "GPS Speed") return GPS_DYN_SPEED;
    // The two accelerations match on their first 10 characters, so a name with a suffix such as
    // "GPS LatAcc 2" is still found; the other names must match in full. A name shorter than 10
    // characters simply compares unequal.
    if (name.compare(0, 10, "GPS LatAcc") == 0) return GPS_DYN_LATACC;
    if (name.compare(0, 10, "GPS LonAcc") == 0) return GPS_DYN_LONACC;
    if (name == "GPS Slope") return GPS_DYN_SLOPE;
    if (name == "GPS Heading") return GPS_DYN_HEADING;
    if (name == "GPS Gyro") return GPS_DYN_GYRO;
    if (name == "GPS Altitude") return GPS_DYN_ALTITUDE;
    if (name == "GPS PosAccuracy") return GPS_DYN_POSACCURACY;
    if (name == "GPS SpdAccuracy") return GPS_DYN_SPDACCURACY;
    if (name == "GPS Radius") return GPS_DYN_RADIUS;
    if (name == "GPS Nsat") return GPS_DYN_NSAT;
    return GPS_DYN_FLOAT_UNKNOWN;
}

std::string SValoriGpsChanDouble::GetExpectedDynChanName(GPSDynamicChannelsIDDouble_t id) {
    if (id == GPS_DYN_LATITUDE) return kCanaliDouble[0].nome;
    if (id == GPS_DYN_LONGITUDE) return kCanaliDouble[1].nome;
    return std::string();
}

GPSDynamicChannelsIDDouble_t SValoriGpsChanDouble::GetDynamicChannelId(const std::string& name) {
    if (name == kCanaliDouble[0].nome) return GPS_DYN_LATITUDE;
    if (name == kCanaliDouble[1].nome) return GPS_DYN_LONGITUDE;
    return GPS_DYN_DOUBLE_UNKNOWN;
}

// ---------------------------------------------------------------------------
// Trace

CGPSSamples::CGPSSamples(const u8* dataBase) : m_numGood(0), m_dataBase(dataBase) {}

CGPSSamples::~CGPSSamples() {}

// Adds one raw record found at p, where t is the expected time in µs. The result is true only for
// a record stored with its own clock: a wrong length, a repeat, a hopeless clock and also a
// corrected clock all give false, though the corrected record is stored.
bool CGPSSamples::AddSampleQelByPtr(u64 t, const u8* p, u32 len) {
    // Position of the record relative to m_dataBase, kept in the error lists so that a bad record
    // can be located. The subtraction is done on integers, as the pointers need not belong to one
    // array.
    const u64 offset =
        static_cast<u64>(reinterpret_cast<std::uintptr_t>(p) - reinterpret_cast<std::uintptr_t>(m_dataBase));
    if (len != kRecordSize) {
        m_stat.bad_length.push_back(offset & 0xFFFFFFFFu);
        return false;
    }
    _t_QEL_GPS_SOL_Msg rec;
    // Copied before use because p may have any alignment.
    std::memcpy(static_cast<void*>(&rec), p, kRecordSize);
    // A record equal to the one seen just before is dropped without touching the statistics.
    if (Uguali(rec, m_ultimo)) return false;

    bool ok = true;
    // The clock may run at most one second ahead of the expected time: with t = 5000000 the
    // expected value is 5000 ms and the limit 6000 ms. A clock that lags is not checked here.
    const u32 atteso = static_cast<u32>(t / 1000u);
    const u32 limite = atteso + 1000u;
    u32 ms = rec.mclk;
    if (ms > limite) {
        ok = false;
        // A clock too far ahead can be rebuilt only from a good solution of the same GPS week with
        // a later iTOW. The iTOW step is added to the last clock: last mclk 4800 and iTOW 200 ms
        // later give 5000.
        if (!gpsIsBadSolutionQeL(&rec) && rec.sol.week == m_ultimo.sol.week &&
            rec.sol.iTOW > m_ultimo.sol.iTOW) {
            ms = m_ultimo.mclk + (rec.sol.iTOW - m_ultimo.sol.iTOW);
        }
        // Reached with the raw clock when no rebuilding was possible, or with a rebuilt one that
        // is still too far ahead. The record is not stored, but it becomes m_ultimo, so the next
        // one is compared with it.
        if (ms > limite) {
            m_stat.err_clock_definitivi.emplace_back(new SErrMClock(rec.mclk, atteso, offset));
            m_ultimo = rec;
            return false;
        }
        // rec.mclk is still the raw clock here, which is what the error entry has to show; it is
        // overwritten just below.
        m_stat.err_clock_corretti.emplace_back(new SErrMClock(rec.mclk, atteso, offset));
    }

    rec.mclk = ms;
    // Bad solutions are stored too, which is why the methods that compute from m_campioni filter
    // again with gpsIsBadSolutionQeL.
    m_campioni.push_back(rec);
    if (gpsIsBadSolutionQeL(&rec)) {
        ++m_stat.n_err_fix[rec.sol.gpsFix];
    } else {
        ApplicaRestart(ms);
        ++m_stat.n_ok;
    }
    // Set last, since ApplicaRestart needs the clock of the previous record.
    m_ultimo = rec;
    return ok;
}

// A good record going back in time near the start of the trace restarts it.
void CGPSSamples::ApplicaRestart(u32 ms) {
    // Callers have already pushed the new record, so at most 29 records can be held when a restart
    // happens. m_ultimo is still the record before it; equal clocks do not restart.
    if (ms < m_ultimo.mclk && m_campioni.size() < kMaxRecordsPerRestart) {
        m_campioni.clear();
        ++m_stat.n_reset;
    }
}

// Adds a record that is already decoded. Unlike AddSampleQelByPtr it has no expected time, so the
// clock is taken as given and no clock error is recorded.
void CGPSSamples::AddSampleQelByHandle(const _t_QEL_GPS_SOL_Msg& r) {
    if (Uguali(r, m_ultimo)) return;
    m_campioni.push_back(r);
    if (gpsIsBadSolutionQeL(&r)) {
        ++m_stat.n_err_fix[r.sol.gpsFix];
    } else {
        ApplicaRestart(r.mclk);
        ++m_stat.n_ok;
    }
    m_ultimo = r;
}

void CGPSSamples::AddSampleUbxByHandle(u32 ms, const _t_UBX_NAV_SOL_Msg& sol) {
    // Only the solution is compared, not the time: the same solution arriving again with a new ms
    // is dropped.
    if (std::memcmp(&sol, &m_ultimo.sol, sizeof(sol)) == 0) return;
    const _t_QEL_GPS_SOL_Msg r(ms, sol);
    m_campioni.push_back(r);
    if (gpsIsBadSolutionUBX(&sol)) {
        ++m_stat.n_err_fix[sol.gpsFix];
    } else {
        ApplicaRestart(ms);
        ++m_stat.n_ok;
    }
    m_ultimo = r;
}

void CGPSSamples::ImpostaNuovoInizio(u64 tFrom, u64 tTo) {
    // The unsigned difference is read as signed, so a move to an earlier start works: from 5000000
    // to 2000000 gives -3000 ms. Fractions of a ms are cut towards zero.
    const s64 shift = static_cast<s64>(tTo - tFrom) / 1000;
    const u32 shift32 = static_cast<u32>(shift);
    // Adding the shift modulo 2^32 also subtracts: mclk 7000 with a shift of -3000 becomes 4000.
    for (auto& r : m_campioni) r.mclk = r.mclk + shift32;
}

// Rebuilds the GPS week and iTOW of every record from its logger clock, given that clock value
// start corresponds to week and tow. Returns the clock of the last record, or 0 for an empty
// trace.
u32 CGPSSamples::ImpostaNuovoStartDopoGPS(u32 start, s16 week, u32 tow) {
    for (auto& r : m_campioni) {
        u32 v = (r.mclk - start) + tow;
        u32 w = static_cast<u32>(static_cast<s32>(week));
        // Carries into the following weeks. With start 1000, tow 604799000 and mclk 3000, v is
        // 604801000, so the week goes up by one and iTOW becomes 1000.
        while (v > kSettimanaMs) {
            ++w;
            v -= kSettimanaMs;
        }
        r.sol.week = static_cast<s16>(w);
        r.sol.iTOW = v;
    }
    return m_campioni.empty() ? 0u : m_campioni.back().mclk;
}

// Reads the first stored record without searching. An empty trace gives the largest u64, which
// cannot lower a minimum taken over several traces.
u64 CGPSSamples::GetTempoMinimo() const {
    return m_campioni.empty() ? std::numeric_limits<u64>::max() : m_campioni.front().timestamp_usec();
}

// Reads the last stored record without searching; an empty trace gives 0, which cannot raise a
// maximum.
u64 CGPSSamples::GetTempoMassimo() const {
    return m_campioni.empty() ? 0u : m_campioni.back().timestamp_usec();
}

// Uses the last stored record even when its solution is bad; an empty trace gives week 0 and time
// 0.
void CGPSSamples::GetUltimoTempoGPS(s16& week, u32& tow) const {
    if (m_campioni.empty()) {
        week = 0;
        tow = 0;
        return;
    }
    week = m_campioni.back().sol.week;
    tow = m_campioni.back().sol.iTOW;
}

// One stored record is enough, whether or not its solution is good.
bool CGPSSamples::IsTracciaValida() const {
    return !m_campioni.empty();
}

// Appends to out without clearing it. The pointers lead into m_campioni, so they hold only until
// records are added or cleared.
void CGPSSamples::GetGoodSamples(std::vector<const _t_QEL_GPS_SOL_Msg*>& out) const {
    for (const auto& r : m_campioni) {
        if (!gpsIsBadSolutionQeL(&r)) out.push_back(&r);
    }
}

void CGPSSamples::GetGoodSamples(_t_QEL_GPS_SOL_Msg*& array, u32& count) const {
    // Joins the good records of this trace to the array passed in: 3 records there and 5 good ones
    // here give a new array of 8. The array must come from new[], as it is deleted here, and the
    // caller owns the new one. A first pass counts, so that a single allocation is enough.
    u64 good = 0;
    for (const auto& r : m_campioni) {
        if (!gpsIsBadSolutionQeL(&r)) ++good;
    }
    const u64 n = good + count;
    if (n == 0) {
        qel::LogText(LOG_ERR, "ERROR: nothing to alloc");
        count = 0;
        return;
    }
    // A total that does not fit the count is refused like a failed allocation.
    _t_QEL_GPS_SOL_Msg* nuovo = nullptr;
    if (n <= std::numeric_limits<u32>::max())
        nuovo = new (std::nothrow) _t_QEL_GPS_SOL_Msg[static_cast<size_t>(n)];
    // On this path array and count stay as they were, so the caller keeps its earlier records.
    if (nuovo == nullptr) {
        qel::LogText(LOG_ERR, "ERROR: Can't alloc");
        return;
    }
    size_t j = 0;
    if (array != nullptr && count != 0) {
        for (u32 i = 0; i < count; ++i) nuovo[j++] = array[i];
    }
    for (const auto& r : m_campioni) {
        if (!gpsIsBadSolutionQeL(&r)) nuovo[j++] = r;
    }
    // Freed only now, after its records have been copied across.
    delete[] array;
    array = nuovo;
    count = static_cast<u32>(n);
}

// ---------------------------------------------------------------------------
// Per-sample report

void CGPSSamples::StampaCampGPS(std::ostream& out, const std::vector<u32>& lapTimes, _t_s_ll_i ref) const {
    if (m_campioni.empty()) return;
    const _t_s_ll_d refD(ref.get_lat(), ref.get_lon());
    out << "\n"
        << "GPS samples"
        << "\n";
    // Numbers the lap markers, not the samples.
    int n = 1;
    u32 prevMs = 0;
    u32 prevItow = 0;
    for (const auto& r : m_campioni) {
        // A lap time in ms is marked above the sample whose clock interval contains it. The break
        // leaves room for one marker per sample, the first match in the order of lapTimes.
        for (u32 m : lapTimes) {
            if (prevMs <= m && m <= r.mclk) {
                out << n << " " << m << " " << std::string(97, '*') << " "
                    << "\n";
                ++n;
                break;
            }
        }
        StampaCampione(out, &r, prevMs, prevItow, refD);
        prevMs = r.mclk;
        prevItow = r.sol.iTOW;
    }
}

void CGPSSamples::StampaCampione(std::ostream& out, const _t_QEL_GPS_SOL_Msg* r, u32 prevMs, u32 prevItow,
                                 const _t_s_ll_d& ref) {
    const _t_UBX_NAV_SOL_Msg& s = r->sol;
    const s32 dMclk = static_cast<s32>(r->mclk - prevMs);
    const u32 dItow = s.iTOW - prevItow;
    // How much further the logger clock moved than GPS time since the previous sample, in ms. A
    // clock step of 100 against an iTOW step of 97 gives 3 and prints "++"; differences from -2 to
    // 2 count as equal. Unsigned subtraction keeps the result right when a counter wraps.
    const s32 d = static_cast<s32>((r->mclk - prevMs) - dItow);

    // The fill character persists in a stream, so one set earlier by the caller would otherwise
    // show up in the padded columns.
    out << std::setfill(' ');
    if (d > 2) {
        out << " ++";
    } else if (d < -2) {
        out << " --";
    } else {
        out << " ==";
    }
    out << " mclk " << std::setw(10) << r->mclk << " [" << std::setw(10) << dMclk << "]";
    out << " ITOW " << std::setw(10) << s.iTOW << " [" << std::setw(10) << dItow << "]";
    out << " week " << std::setw(5) << s.week;
    out << (s.gpsFix > 2 ? " -FIX- " : " NoFix ") << static_cast<unsigned>(s.gpsFix);
    out << " nSV " << std::setw(2) << static_cast<unsigned>(s.numSV);
    out << " Pacc " << std::setw(10) << s.pAcc;
    out << " Sacc " << std::setw(6) << s.sAcc;
    out << " PDOP " << std::setw(5) << s.pDOP;
    out << " ECEF " << s.ecefX << "," << s.ecefY << "," << s.ecefZ;

    const s32 ecef[3] = {s.ecefX, s.ecefY, s.ecefZ};
    double ll[2];
    gpsConvECEFtoLL(ecef, ll);
    out << " dist " << Haversine::DistanceInMeters(ref.lat, ref.lon, ll[0], ll[1]);

    // Taken as double because squares of the 32-bit components could overflow an integer. The
    // factor 0.01 below turns cm/s into m/s.
    const double vx = s.ecefVX;
    const double vy = s.ecefVY;
    const double vz = s.ecefVZ;
    out << " speed " << 0.01 * std::sqrt(vx * vx + vy * vy + vz * vz) << "\n";
}

// ---------------------------------------------------------------------------
// Reference positions, accuracy, date

void IVqGpsTrace::ComputeGeometricCenter(const std::vector<_t_QEL_GPS_SOL_Msg>& records,
                                         SRefPosRototraslazione& out) {
    // The centre is the middle of the box around the good positions, not their mean, so a long
    // stop does not pull it. The limits start at opposite ends so that the first good record
    // replaces both. The factor 0.005 halves the sum and turns cm into m: 100 and 300 give 2.0.
    s32 mn[3] = {2147483647, 2147483647, 2147483647};
    s32 mx[3] = {-2147483647 - 1, -2147483647 - 1, -2147483647 - 1};
    for (const auto& r : records) {
        if (gpsIsBadSolutionQeL(&r)) continue;
        const s32 v[3] = {r.sol.ecefX, r.sol.ecefY, r.sol.ecefZ};
        for (int i = 0; i < 3; ++i) {
            mn[i] = std::min(mn[i], v[i]);
            mx[i] = std::max(mx[i], v[i]);
        }
    }
    // Summed in 64 bits: two coordinates near the limit must not overflow.
    out.x = (static_cast<s64>(mn[0]) + mx[0]) * 0.005;
    out.y = (static_cast<s64>(mn[1]) + mx[1]) * 0.005;
    out.z = (static_cast<s64>(mn[2]) + mx[2]) * 0.005;
    gpsConvECEFtoLLH_i2(&out.lat, &out.lon, &out.h, out.x, out.y, out.z);
}

// Mean of pAcc over the good records, in the unit of the record; 0 when there is none, which is
// not to be read as a perfect fix.
double CGPSSamples::GetAccuracy() const {
    double sum = 0.0;
    u64 n = 0;
    for (const auto& r : m_campioni) {
        if (gpsIsBadSolutionQeL(&r)) continue;
        sum += static_cast<double>(r.sol.pAcc);
        ++n;
    }
    return n == 0 ? 0.0 : sum / static_cast<double>(n);
}

// Returns the stored barycentre without computing it: CalcolaBaricentroLLA or CalcolaSamplesQeL
// has to run first.
SRefPosRototraslazione CGPSSamples::GetRefPos() const {
    return m_baricentro;
}

SRefPosRototraslazione CGPSSamples::GetGeometricCenter() {
    // Three zero coordinates mean "not computed yet". Once filled, the centre is kept, so records
    // added later do not move it.
    if (m_centroGeometrico.x == 0.0 && m_centroGeometrico.y == 0.0 && m_centroGeometrico.z == 0.0) {
        ComputeGeometricCenter(m_campioni, m_centroGeometrico);
    }
    return m_centroGeometrico;
}

// Has to be set before CalcolaSamplesQeL, which takes its latitude and longitude as the reference
// of the local frame and replaces a centre with either at 0.
void CGPSSamples::SetRotoTxCenter(const SRefPosRototraslazione& c) {
    m_rotoTx = c;
}

// Date and time of the first good record. False when there is none or the conversion fails; out is
// then untouched.
bool CGPSSamples::GetDataOra(tm& out) const {
    for (const auto& r : m_campioni) {
        if (gpsIsBadSolutionQeL(&r)) continue;
        // Seconds of the week: iTOW counts ms and fTOW adds the remainder in ns.
        const double s = r.sol.iTOW * 0.001 + r.sol.fTOW * 1e-9;
        const _t_s_epoch_time inst = GPSTime2UTCTime(r.sol.week, s, 0.0);
        const time_t tt = inst.time;
        tm res;
        if (gmtime_r(&tt, &res) == nullptr) return false;
        out = res;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Derived data

void CGPSSamples::CalcolaBaricentroLLA() {
    // Needs 64 bits: on the ground a coordinate can reach about 637000000 cm, so four of them
    // already exceed the 32-bit range.
    s64 sum[3] = {0, 0, 0};
    u32 n = 0;
    for (const auto& r : m_campioni) {
        if (gpsIsBadSolutionQeL(&r)) continue;
        sum[0] += r.sol.ecefX;
        sum[1] += r.sol.ecefY;
        sum[2] += r.sol.ecefZ;
        ++n;
    }
    m_numGood = n;
    if (n == 0) {
        // No good solution: the means are not a number.
        m_baricentro.x = m_baricentro.y = m_baricentro.z = kNaN;
    } else {
        // Mean first, then cm to m: a sum of 600 over 3 records gives 2.0.
        m_baricentro.x = static_cast<double>(sum[0]) / n * 0.01;
        m_baricentro.y = static_cast<double>(sum[1]) / n * 0.01;
        m_baricentro.z = static_cast<double>(sum[2]) / n * 0.01;
    }
    gpsConvECEFtoLLH_i2(&m_baricentro.lat, &m_baricentro.lon, &m_baricentro.h, m_baricentro.x, m_baricentro.y,
                        m_baricentro.z);
}

// Rebuilds all the derived arrays from the stored records. They run in parallel: index i means the
// same good solution in each of them.
void CGPSSamples::CalcolaSamplesQeL() {
    // A latitude or longitude of exactly 0 stands for "not set". The geometric centre has to be
    // ready before m_rotoTx, which falls back on it.
    if (m_baricentro.lat == 0.0 || m_baricentro.lon == 0.0) CalcolaBaricentroLLA();
    if (m_centroGeometrico.lat == 0.0 || m_centroGeometrico.lon == 0.0) {
        ComputeGeometricCenter(m_campioni, m_centroGeometrico);
    }
    if (m_rotoTx.lat == 0.0 || m_rotoTx.lon == 0.0) m_rotoTx = m_centroGeometrico;

    // The output arrays hold one entry per good solution: count them now.
    u32 n = 0;
    for (const auto& r : m_campioni) {
        if (!gpsIsBadSolutionQeL(&r)) ++n;
    }
    m_numGood = n;

    // Cleared before the early return, so that a trace without good solutions leaves no results of
    // an earlier run.
    m_tempi_us.clear();
    m_tempi_s.clear();
    m_ecefPos.clear();
    m_ecefVel.clear();
    m_lla.clear();
    m_enuPos.clear();
    m_enuVel.clear();
    m_kin.clear();
    m_nav.clear();
    m_dyn.clear();
    if (n == 0) return;

    // The conversions write through bare pointers, so each array must already have its full size.
    m_tempi_us.resize(n);
    m_tempi_s.resize(n);
    m_ecefPos.resize(n);
    m_ecefVel.resize(n);
    m_lla.resize(n);
    m_enuPos.resize(n);
    m_enuVel.resize(n);
    m_kin.resize(n);
    m_nav.resize(n);
    m_dyn.resize(n);

    gpsConvSolutionToNavAndKin(m_campioni.data(), static_cast<u32>(m_campioni.size()), m_tempi_s.data(),
                               m_ecefPos.data(), m_ecefVel.data(), m_lla.data(), m_enuPos.data(),
                               m_enuVel.data(), m_kin.data(), m_nav.data(), m_rotoTx.lat, m_rotoTx.lon);
    // Has to follow the call above, which fills the times, velocities and navigation data read
    // here.
    gpsConvNavAndKinToDyn(m_tempi_s.data(), m_enuVel.data(), m_nav.data(), n, m_dyn.data());
    m_tempoMassimo_us = 0;
    for (u32 i = 0; i < n; ++i) {
        // Seconds to whole µs, the fraction cut off. The maximum is searched for rather than read
        // from the last entry, since the clock may step back within the trace.
        m_tempi_us[i] = static_cast<u64>(m_tempi_s[i] * 1e6);
        m_tempoMassimo_us = std::max(m_tempoMassimo_us, m_tempi_us[i]);
    }
}

namespace {

// The interpolated channels, in the order of a step's values: the float
// channels, then latitude and longitude.
const int kInterpolati = 11;
// Maps a position among a step's values to its float channel. The satellite count and the radius
// are missing on purpose: the first is held, the second is computed from the interpolated speed
// and gyro.
const int kFloatInterpolati[kInterpolati - 2] = {GPS_DYN_SPEED,    GPS_DYN_LATACC,      GPS_DYN_LONACC,
                                                 GPS_DYN_SLOPE,    GPS_DYN_HEADING,     GPS_DYN_GYRO,
                                                 GPS_DYN_ALTITUDE, GPS_DYN_POSACCURACY, GPS_DYN_SPDACCURACY};
// These two positions must agree with the table above and with the order filled in by the valori
// lambda, or the radius would be computed from other channels.
const int kPosSpeed = 0;
const int kPosGyro = 5;

// Steps of the grid gathered before they join the output vectors.
const size_t kPassiBlocco = 256;

// A block of grid steps: the times, the values of every channel, and the
// running extremes of every channel, appended to the outputs when full.
struct SBloccoGriglia {
    // Indexed by channel first, so the steps of one channel lie side by side and Scarica can
    // append them as a single range.
    u64 tempi[kPassiBlocco];
    float f[GPS_DYN_RADIUS + 1][kPassiBlocco];
    double d[GPS_DYN_DOUBLE_SLOTS][kPassiBlocco];
    // Not initialised here: GetValoriDinamicaEvery loads them from the channels before the walk.
    float fMin[GPS_DYN_RADIUS + 1], fMax[GPS_DYN_RADIUS + 1];
    double dMin[GPS_DYN_DOUBLE_SLOTS], dMax[GPS_DYN_DOUBLE_SLOTS];
    size_t n = 0;

    void Scarica(std::vector<SValoriGpsChanFloat>& floats, std::vector<SValoriGpsChanDouble>& doubles,
                 std::vector<u64>& times) {
        // Appends only the first n steps and empties the block, so a call on an empty block adds
        // nothing.
        times.insert(times.end(), tempi, tempi + n);
        for (int c = 0; c <= GPS_DYN_RADIUS; ++c)
            floats[c].valori.insert(floats[c].valori.end(), f[c], f[c] + n);
        for (int c = 0; c < GPS_DYN_DOUBLE_SLOTS; ++c)
            doubles[c].valori.insert(doubles[c].valori.end(), d[c], d[c] + n);
        n = 0;
    }
};

template <typename T>
void Estremi(T v, T& mn, T& mx) {
    // Two separate tests, so that the first value can set both extremes when they start inverted.
    // A NaN fails both and changes neither.
    if (v < mn) mn = v;
    if (v > mx) mx = v;
}

}  // namespace

bool CGPSSamples::GetValoriDinamicaEvery(u64 period, u64 from, u64 to,
                                         std::vector<SValoriGpsChanFloat>& floats,
                                         std::vector<SValoriGpsChanDouble>& doubles,
                                         std::vector<u64>& times) {
    // A grid without a step has no end.
    if (period == 0) return false;

    // Empty vectors are sized here; others must already have one entry per slot. With any other
    // size the call returns true without writing values.
    if (floats.empty()) {
        floats.resize(GPS_DYN_FLOAT_SLOTS);
    } else if (floats.size() != GPS_DYN_FLOAT_SLOTS) {
        return true;
    }
    if (doubles.empty()) {
        doubles.resize(GPS_DYN_DOUBLE_SLOTS);
    } else if (doubles.size() != GPS_DYN_DOUBLE_SLOTS) {
        return true;
    }

    // Derived data already present is used again, so after a change to the records
    // CalcolaSamplesQeL must be called for it to show here. Still empty afterwards means no good
    // solution.
    if (m_tempi_us.empty()) CalcolaSamplesQeL();
    if (m_tempi_us.empty()) return true;

    for (int i = 0; i <= GPS_DYN_RADIUS; ++i) Descrivi(floats[i], kCanaliFloat[i], kCanaliFloat[i].flags);
    for (int i = 0; i < GPS_DYN_DOUBLE_SLOTS; ++i) Descrivi(doubles[i], kCanaliDouble[i], 0u);

    const std::vector<u64>& T = m_tempi_us;
    const size_t n = T.size();
    // Both bounds at 0 select the whole trace.
    if (from == 0 && to == 0) {
        from = T.front();
        to = T.back();
    }

    // The gyro channel is in deg/s, while radius = speed / angular rate needs rad/s.
    const float k = static_cast<float>(IUnitConverter::AngularVelocityConversionGain("deg/s", "rad/s"));

    times.clear();
    // Only the values are dropped; the extremes stay and go on widening from one call to the next.
    for (auto& c : floats) c.valori.clear();
    for (auto& c : doubles) c.valori.clear();

    // Points of the grid: the walk ends at the latest solution time, the
    // padding at `to`.
    const u64 tMax = m_tempoMassimo_us;
    // Testing the order first keeps the unsigned difference from wrapping. From 0 to a last
    // solution at 1000000 with period 100000 there are 11 steps, both ends included; with `to` at
    // 1200000 m is 12, so 12 points are reserved.
    const u64 passi = tMax >= from ? (tMax - from) / period + 1 : 0;
    const u32 m = to >= from ? static_cast<u32>((to - from) / period) : 0;
    const u64 punti = std::max<u64>(passi, m);
    std::unique_ptr<SBloccoGriglia> blocco;
    try {
        // Thrown so that a grid beyond any vector's limit takes the same way out as a failed
        // allocation, before the count is cut to size_t.
        if (punti > times.max_size()) throw std::length_error("grid");
        times.reserve(static_cast<size_t>(punti));
        for (int i = 0; i <= GPS_DYN_RADIUS; ++i) floats[i].valori.reserve(static_cast<size_t>(punti));
        for (auto& c : doubles) c.valori.reserve(static_cast<size_t>(punti));
        // Allocated inside the try along with the reserves: running out of memory shows up before
        // the walk, whose appends then fit in the reserved space.
        blocco.reset(new SBloccoGriglia);
    } catch (const std::exception&) {
        floats.clear();
        doubles.clear();
        // The swap gives back the memory, which clear would keep.
        std::vector<u64>().swap(times);
        qel::LogFormat(LOG_ERR, "ERROR: GPS grid of %llu points cannot be allocated",
                       static_cast<unsigned long long>(punti));
        return false;
    }
    SBloccoGriglia& b = *blocco;
    for (int c = 0; c <= GPS_DYN_RADIUS; ++c) {
        // Starts from the channel's present extremes, so the walk can widen them but not narrow
        // them.
        b.fMin[c] = floats[c].minimo;
        b.fMax[c] = floats[c].massimo;
    }
    for (int c = 0; c < GPS_DYN_DOUBLE_SLOTS; ++c) {
        b.dMin[c] = doubles[c].minimo;
        b.dMax[c] = doubles[c].massimo;
    }

    // The values of solution i, in the order of a step's values.
    auto valori = [this](size_t i, double* v) {
        // The order must follow kFloatInterpolati, with latitude and longitude in the last two
        // places.
        v[0] = m_nav[i].speed3d;
        v[1] = m_dyn[i].latacc;
        v[2] = m_dyn[i].lonacc;
        v[3] = m_nav[i].slope;
        v[4] = m_nav[i].heading;
        v[5] = m_dyn[i].yawrate;
        v[6] = m_lla[i].alt;
        v[7] = m_kin[i].pacc;
        v[8] = m_kin[i].sacc;
        v[9] = m_lla[i].lat;
        v[10] = m_lla[i].lon;
    };

    // The walk: idx is the first solution not before t, cur is idx and prev
    // the solution walked past before it (both solution 0 until the walk
    // leaves it). The grid times up to T[idx] share the pair, so each run of
    // them is interpolated between the same two solutions.
    size_t idx = 0;
    size_t prev = 0;
    u64 t = from;
    auto avanza = [&]() {
        // Solutions before t are passed over, several at once when the period is longer than their
        // spacing. Running out of solutions ends the walk.
        while (T[idx] < t) {
            if (++idx == n) return false;
            prev = idx - 1;
        }
        return true;
    };
    // The pair's values and differences, one lane per interpolated channel
    // (the last lane unused), two lanes to a vector so that the steps'
    // arithmetic runs side by side; each lane is computed as alone.
    typedef double Coppia __attribute__((vector_size(16)));
    const int kCoppie = (kInterpolati + 1) / 2;
    Coppia vp[kCoppie], dv[kCoppie];
    // ap and ac start at zero so that the unused twelfth lane computes with defined values.
    double ap[kInterpolati + 1] = {}, ac[kInterpolati + 1] = {}, r[kInterpolati + 1];
    for (bool attivo = avanza(); attivo; attivo = avanza()) {
        const size_t cur = idx;
        const u64 tPrev = T[prev];
        // Holds while the pair is still solution 0 twice, that is for grid times up to the first
        // solution. These steps copy its values, as the interpolation would divide by zero.
        const bool stesso = T[cur] == tPrev;
        const double den = static_cast<double>(T[cur] - tPrev);
        valori(prev, ap);
        valori(cur, ac);
        for (int c = 0; c < kCoppie; ++c) {
            vp[c] = Coppia{ap[2 * c], ap[2 * c + 1]};
            dv[c] = Coppia{ac[2 * c], ac[2 * c + 1]} - vp[c];
        }
        // A whole number of satellites is not interpolated: the earlier solution's count holds for
        // the run.
        const float nsat = static_cast<float>(m_kin[prev].nsat);
        // Number of grid times from t up to and including T[cur]; avanza ensures t is not past it.
        // With T[cur] = 1000000, t = 850000 and period 50000 there are 4 steps.
        for (u64 passo = (T[cur] - t) / period + 1; passo > 0; --passo, t += period) {
            if (stesso) {
                std::memcpy(r, ap, sizeof(r));
            } else {
                const double num = static_cast<double>(t - tPrev);
                for (int c = 0; c < kCoppie; ++c) {
                    // Linear in time: 10 and 20 taken 200000 µs apart give 12.5 at 50000 µs after
                    // the first.
                    const Coppia q = vp[c] + dv[c] * num / den;
                    std::memcpy(r + 2 * c, &q, sizeof(q));
                }
            }
            const size_t j = b.n;
            b.tempi[j] = t;
            for (int c = 0; c < kInterpolati - 2; ++c) {
                const int ch = kFloatInterpolati[c];
                const float v = static_cast<float>(r[c]);
                b.f[ch][j] = v;
                Estremi(v, b.fMin[ch], b.fMax[ch]);
            }
            b.f[GPS_DYN_NSAT][j] = nsat;
            Estremi(nsat, b.fMin[GPS_DYN_NSAT], b.fMax[GPS_DYN_NSAT]);
            for (int c = 0; c < GPS_DYN_DOUBLE_SLOTS; ++c) {
                const double v = r[kInterpolati - 2 + c];
                b.d[c][j] = v;
                Estremi(v, b.dMin[c], b.dMax[c]);
            }
            // Computed from the values of this step rather than interpolated, because the radius
            // is not linear in speed and yaw rate.
            const float raggio =
                RaggioCurva(static_cast<float>(r[kPosSpeed]), static_cast<float>(r[kPosGyro]), k);
            b.f[GPS_DYN_RADIUS][j] = raggio;
            Estremi(raggio, b.fMin[GPS_DYN_RADIUS], b.fMax[GPS_DYN_RADIUS]);
            // Emptied as soon as it is full, so b.n is a valid index for the next step.
            if (++b.n == kPassiBlocco) b.Scarica(floats, doubles, times);
        }
    }
    // The last block is usually only partly filled.
    b.Scarica(floats, doubles, times);
    for (int c = 0; c <= GPS_DYN_RADIUS; ++c) {
        floats[c].minimo = b.fMin[c];
        floats[c].massimo = b.fMax[c];
    }
    for (int c = 0; c < GPS_DYN_DOUBLE_SLOTS; ++c) {
        doubles[c].minimo = b.dMin[c];
        doubles[c].massimo = b.dMax[c];
    }

    // Padding up to `to`: the last values again, without touching the extremes.
    while (floats[GPS_DYN_SPEED].valori.size() < m) {
        times.push_back(to);
        for (int i = 0; i <= GPS_DYN_RADIUS; ++i) {
            auto& v = floats[i].valori;
            // There is no last value when the grid starts after the latest solution; the padding
            // is then 0.
            v.push_back(v.empty() ? 0.0f : v.back());
        }
        for (auto& c : doubles) c.valori.push_back(c.valori.empty() ? 0.0 : c.valori.back());
    }
    return true;
}

// ---------------------------------------------------------------------------
// Sample and hold of the stored records

void CGPSSamples::GetValoriEvery(u64 period, u64 from, u64 to, std::vector<_t_QEL_GPS_SOL_Msg>& out) {
    // A zero period would never move t forward, so it leaves out unchanged, as an empty trace
    // does.
    if (m_campioni.empty() || period == 0) return;
    const size_t count = m_campioni.size();
    auto tempo = [&](size_t i) { return m_campioni[i].timestamp_usec(); };
    u64 t = from;
    size_t idx = 0;

    // Grid times before the first record get records with only a clock.
    if (tempo(0) > t) {
        while (tempo(0) > t) {
            out.push_back(RecordVuoto(t));
            t += period;
        }
    } else {
        while (idx + 1 < count && tempo(idx) < t) ++idx;
    }

    size_t cur = idx;
    size_t next = idx + 2 < count ? idx + 1 : cur;
    while (idx + 2 < count && t <= to) {
        // The next record has been reached: step on without writing, so that records closer
        // together than the period are skipped until the latest one due is held.
        if (tempo(next) <= t) {
            ++idx;
            cur = idx;
            next = idx + 2 < count ? idx + 1 : cur;
        } else {
            _t_QEL_GPS_SOL_Msg r = m_campioni[cur];
            // Only the clock moves to the grid time; the held solution keeps its own week and
            // iTOW.
            r.mclk = MsDaMicro(t);
            out.push_back(r);
            t += period;
        }
    }
    // The remaining grid times before `to` get records with only a clock.
    while (t < to) {
        out.push_back(RecordVuoto(t));
        t += period;
    }
}

// Radius in m from speed in m/s and yaw rate, with gain turning the rate into rad/s. The sign is
// dropped. At 20 m/s and 10 deg/s the rate is 0.1745 rad/s and the radius about 114.6 m.
float CGPSSamples::RaggioCurva(float speed, float yawRate, float gain) {
    const double g = std::fabs(static_cast<double>(yawRate));
    // Going straight has no finite radius, so the upper limit stands for it.
    if (g == 0.0) return 100000.0f;
    double r = std::fabs(static_cast<double>(speed) / (g * static_cast<double>(gain)));
    // Raises small radii to 1 m but leaves an exact 0, which comes from zero speed.
    if (r > 0.0 && r < 1.0) r = 1.0;
    if (r > 100000.0) r = 100000.0;
    return static_cast<float>(r);
}

bool CGPSSamples::Interpolate(const _t_QEL_GPS_SOL_Msg& a, const _t_QEL_GPS_SOL_Msg& b, u64 t,
                              _t_QEL_GPS_SOL_Msg& out) {
    out = RecordVuoto(t);
    // Tells whether t lies between the two record times, both ends included; out has been written
    // in either case.
    return a.timestamp_usec() <= t && t <= b.timestamp_usec();
}
