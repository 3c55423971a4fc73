// Benchmark of the main road and of the legacy road: a large session and a
// large run file written with the fixture writers, then, with the page cache
// warm and every measured step in a child process of its own (in an empty
// current folder), the medians of several runs of
//   - a plain sequential read of the .jvq,
//   - open_file + every channel, GPS and raw GPS channel and every lap of one
//     channel + close_file_i, on the .jvq and on the .jvz, and on a jittered
//     .jvq (the same session with its S record times and M record starts
//     moved by up to 2 ms, as loggers write them),
//   - zlib's own inflate of the .jvz to a file,
//   - a plain sequential read of the .mvq and its .kzw, and the same open and
//     copies on the .mvq (its GPS trace from the .kzw).
//
//   telvano_bench [size-MB] [--runs N] [--dir FOLDER] [--keep]
//
// Before the timed runs, a sample of the values each .jvq and the .mvq give
// is checked against what the writers wrote. MB are 10^6 bytes; speeds are
// MB of input per second (the .jvq's bytes; the .mvq's and .kzw's for the
// .mvq rows); peak memory is the child's maximum resident set (wait4).
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "Telvano.h"
#include "legacy_writer.h"
#include "session_writer.h"

namespace {

double Now() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

long long FileSize(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
    ::remove(path);
    return 0;
}

void RemoveTree(const std::string& path) {
    nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

size_t CountEntries(const std::string& folder) {
    size_t n = 0;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) {
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) ++n;
        }
        closedir(d);
    }
    return n;
}

// ---------------------------------------------------------------------------
// The session: about 40 channels of mixed formats at 10 to 1000 Hz (S records
// below 100 Hz, one M record per 100 ms at and above), a lap a minute and a
// 10 Hz GPS trace on a loop, written until the file reaches the size asked.

struct BenchChannel {
    fixture::ChannelDef def;
    uint32_t hz;
};

std::vector<BenchChannel> BenchChannels() {
    using namespace fixture;
    const uint32_t rates[] = {1000, 500, 200, 100, 50, 20, 10};
    struct Format {
        int32_t fmt;
        uint32_t size;
    };
    const Format formats[] = {{kFmtU16, 2}, {kFmtS16, 2}, {kFmtU8, 1}, {kFmtFloat, 4},
                              {kFmtS32, 4}, {kFmtU32, 4}, {kFmtF16, 2}};
    std::vector<BenchChannel> out;
    for (int i = 0; i < 40; ++i) {
        BenchChannel c;
        c.hz = rates[i % 7];
        const Format f = formats[(i / 7 + i) % 7];
        c.def.number = static_cast<uint16_t>(i + 1);
        c.def.name = "Bench " + std::to_string(i + 1);
        c.def.fid = Fid(static_cast<uint32_t>(1 + i % 20));
        c.def.format = c.def.rawFormat = f.fmt;
        c.def.sampleSize = f.size;
        c.def.intervalUs = 1000000 / c.hz;
        out.push_back(c);
    }
    return out;
}

fixture::Bytes Value(const BenchChannel& c, uint32_t tMs, uint32_t k) {
    using namespace fixture;
    const uint32_t x = tMs * 7u + k * 13u + c.def.number * 101u;
    switch (c.def.format) {
        case kFmtU16:
            return Le16(static_cast<uint16_t>(x % 60000));
        case kFmtS16:
            return Le16s(static_cast<int16_t>(static_cast<int32_t>(x % 20000) - 10000));
        case kFmtU8:
            return Le8(static_cast<uint8_t>(x % 250));
        case kFmtFloat:
            return LeF32(static_cast<float>(x % 100000) * 0.01f);
        case kFmtS32:
            return Le32s(static_cast<int32_t>(x % 2000000) - 1000000);
        case kFmtU32:
            return Le32(x);
        default:  // binary16: finite values between 1 and 2
            return Le16(static_cast<uint16_t>(0x3C00 | (x % 1024)));
    }
}

// Moves of record times, 0 to 2 ms later, from a fixed seed; none for the
// regular session.
class Jitter {
  public:
    explicit Jitter(bool on) : m_on(on) {}
    uint32_t Ms() {
        if (!m_on) return 0;
        m_x ^= m_x << 13;
        m_x ^= m_x >> 17;
        m_x ^= m_x << 5;
        return m_x % 3;
    }

  private:
    bool m_on;
    uint32_t m_x = 0x9E3779B9u;
};

// A value as the library gives it: the logged integer or float, held as a
// float; the three reserved markers of 16- and 32-bit integers give 0.
double Decoded(int32_t format, const fixture::Bytes& b) {
    using namespace fixture;
    uint32_t u = 0;
    for (size_t i = 0; i < b.size(); ++i) u |= static_cast<uint32_t>(b[i]) << (8 * i);
    const bool wide = format == kFmtS32 || format == kFmtU32;
    if ((format == kFmtU16 || format == kFmtS16) && u - 0xCFFDu <= 2u) return 0.0;
    if (wide && u - 0xFFFFCFFDu <= 2u) return 0.0;
    float f = 0;
    switch (format) {
        case kFmtU16:
            f = static_cast<float>(u);
            break;
        case kFmtS16:
            f = static_cast<float>(static_cast<int16_t>(u));
            break;
        case kFmtU8:
            f = static_cast<float>(u);
            break;
        case kFmtFloat:
            std::memcpy(&f, &u, sizeof f);
            break;
        case kFmtS32:
            f = static_cast<float>(static_cast<int32_t>(u));
            break;
        case kFmtU32:
            f = static_cast<float>(u);
            break;
        default:  // binary16 between 1 and 2
            f = 1.0f + static_cast<float>(u & 0x3FF) / 1024.0f;
            break;
    }
    return f;
}

// Every kCheckStride-th sample a channel keeps, with its time and value,
// for the check of what the library copies.
const uint64_t kCheckStride = 1009;

struct Expected {
    uint32_t channel;  // index among the library's channels
    uint64_t index;    // index among the channel's samples
    uint32_t tMs;
    double value;
};

// What the writer wrote, as the library keeps it: per channel, in file order,
// a sample not later than the last one kept is refused.
class Keeper {
  public:
    explicit Keeper(size_t channels) : m_last(channels, 0), m_count(channels, 0) {}
    void Add(uint32_t channel, uint32_t tMs, double value) {
        if (m_count[channel] > 0 && tMs <= m_last[channel]) return;
        if (m_count[channel] % kCheckStride == 0) samples.push_back({channel, m_count[channel], tMs, value});
        m_last[channel] = tMs;
        ++m_count[channel];
    }
    const std::vector<uint64_t>& counts() const { return m_count; }
    std::vector<Expected> samples;

  private:
    std::vector<uint32_t> m_last;
    std::vector<uint64_t> m_count;
};

// The check file: the earliest time, the channel count, each channel's
// sample count, then the samples to check.
bool WriteExpected(Keeper& keeper, uint32_t start, const std::string& expectPath) {
    std::stable_sort(keeper.samples.begin(), keeper.samples.end(),
                     [](const Expected& a, const Expected& b) { return a.channel < b.channel; });
    FILE* f = std::fopen(expectPath.c_str(), "w");
    if (!f) return false;
    std::fprintf(f, "%u %zu\n", start, keeper.counts().size());
    for (uint64_t n : keeper.counts()) std::fprintf(f, "%llu\n", static_cast<unsigned long long>(n));
    for (const Expected& e : keeper.samples)
        std::fprintf(f, "%u %llu %u %.9g\n", e.channel, static_cast<unsigned long long>(e.index), e.tMs,
                     e.value);
    return std::fclose(f) == 0;
}

bool WriteSession(const std::string& jvq, const std::string& jvz, long long targetBytes, bool jittered,
                  const std::string& expectPath) {
    using namespace fixture;
    const double kPi = 3.14159265358979323846;
    const double lat0 = 45.6, lon0 = 9.28, radius = 1500.0 / (2.0 * kPi), speed = 25.0;
    const double mPerDegLat = 111132.0, mPerDegLon = 111320.0 * std::cos(lat0 * kPi / 180.0);
    const uint32_t lapMs = 60000, start = 1000;

    const std::vector<BenchChannel> channels = BenchChannels();
    Config cfg;
    for (const BenchChannel& c : channels) cfg.Channel(c.def);
    Identity logger;
    logger.loggerCode = 4;
    logger.loggerId = 777;

    Session s;
    s.Configuration(cfg);
    s.Source({logger});
    s.Date(6, 1, 2024).Time(10, 0, 0);
    s.Vehicle("Bench car").Racer("Bench driver").Championship("Bench").VenueType("Circuit");
    s.TrackName("Bench loop");

    Jitter jitter(jittered);
    Keeper keeper(channels.size());
    int lap = 0;
    for (uint32_t t = start; static_cast<long long>(s.size()) < targetBytes; t += 100) {
        for (uint32_t ci = 0; ci < channels.size(); ++ci) {
            const BenchChannel& c = channels[ci];
            if (c.hz >= 100) {
                const uint32_t n = c.hz / 10, stepMs = 1000 / c.hz;
                const uint32_t t0 = t + jitter.Ms();
                Bytes v;
                for (uint32_t k = 0; k < n; ++k) {
                    const Bytes one = Value(c, t0, k);
                    keeper.Add(ci, t0 + k * stepMs, Decoded(c.def.format, one));
                    v.insert(v.end(), one.begin(), one.end());
                }
                s.M(c.def.number, t0, static_cast<uint16_t>(n), v);
            } else {
                const uint32_t stepMs = 1000 / c.hz;  // divides 100
                for (uint32_t u = t; u < t + 100; u += stepMs) {
                    const uint32_t at = u + jitter.Ms();
                    const Bytes one = Value(c, at, 0);
                    keeper.Add(ci, at, Decoded(c.def.format, one));
                    s.S(c.def.number, at, one);
                }
            }
        }
        const double phase = 2.0 * kPi * static_cast<double>(t - start) / lapMs;
        const double e = radius * std::sin(phase), n = -radius * std::cos(phase);
        const double ve = speed * std::cos(phase), vn = speed * std::sin(phase);
        GpsFix fix = GpsFix::At(t, lat0 + n / mPerDegLat, lon0 + e / mPerDegLon, 120.0, ve, vn, 0.0);
        s.Gps(fix);
        if ((t - start) % lapMs == 0 && t > start) {
            LapRecord r;
            r.session = 1;
            r.lap = static_cast<uint16_t>(++lap);
            r.lapTimeMs = static_cast<int32_t>(lapMs);
            r.splitTimeMs = r.lapTimeMs;
            r.type = 1;
            r.timeStampMs = t;
            s.Lap(r);
        }
    }
    return WriteExpected(keeper, start, expectPath) && s.Save(jvq) && s.SaveCompressed(jvz);
}

// ---------------------------------------------------------------------------
// The legacy run: the fixture writer's version-600 sample run, scaled: 40
// physical measures at 1 to 1000 Hz (speed, the reference speed, and rpm,
// throttle and brake at 100 Hz, the rest cycling through the other rates),
// two formula measures over them, minute laps in two runs, and a 10 Hz raw
// GPS stream beside it, written until the run file reaches the size asked.
// Every measure has a plain unit text and a sensor whose conversion has no
// filter, so that the values the library gives can be worked out here.

struct RunMeasure {
    std::string name;
    const char* unit;
    uint16_t sensor;
    uint32_t hz;
    float p[5];
};

std::vector<RunMeasure> RunMeasures() {
    std::vector<RunMeasure> out = {
        {"Speed", "km/h", 1, 100, {0, 0, 0, 0, 0}},
        {"RPM", "rpm", 0, 100, {0, 0, 0, 0, 0}},
        {"Throttle", "%", 7, 100, {100, 100, 4000, 0, 0}},
        {"Brake", "bar", 17, 100, {0.5f, 0, 4.5f, 100, 0}},
    };
    const uint32_t rates[] = {1000, 500, 200, 50, 20, 10, 5, 2, 1};
    struct Kind {
        const char* prefix;
        const char* unit;
        uint16_t sensor;
        float p[5];
    };
    const Kind kinds[] = {
        {"Pot", "mm", 7, {200, 50, 3800, 0, 0}}, {"Press", "bar", 17, {0.5f, 0, 4.5f, 10, 0}},
        {"Old", "", 19, {0.25f, 0, 0, 0, 0}},    {"Batt", "V", 68, {0, 0, 0, 0, 0}},
        {"Count", "", 998, {0, 0, 0, 0, 0}},     {"Import", "", 999, {-50, 150, 0, 0, 0}},
    };
    for (int i = 0; i < 36; ++i) {
        const Kind& k = kinds[i % 6];
        RunMeasure m{std::string(k.prefix) + std::to_string(i + 1), k.unit, k.sensor, rates[i % 9], {}};
        std::memcpy(m.p, k.p, sizeof m.p);
        out.push_back(m);
    }
    return out;
}

// The raw word of sample k of measure i: below 0x8000 (no invalid word); the
// speed changes at every sample, so that its filter leaves it as it is.
uint16_t RunRaw(size_t i, uint32_t k) {
    if (i == 0) return static_cast<uint16_t>(300 + (k * 7u) % 1201u);
    const uint32_t x = k * (13u + 2u * static_cast<uint32_t>(i)) + 977u * static_cast<uint32_t>(i);
    return static_cast<uint16_t>(100 + x % 3900u);
}

// The value the library gives for a raw word, worked out from the sensor's
// formula (scale 1, offset 0: a plain unit text).
double RunValue(const RunMeasure& m, uint16_t raw) {
    const float x = static_cast<float>(raw);
    const float* p = m.p;
    switch (m.sensor) {
        case 1:
            return x / 10.0f;
        case 7: {
            const float d = p[1] != 0 ? (p[2] - p[0]) / p[1] : p[2] - p[0];
            return (x - p[0]) / d;
        }
        case 17: {
            const float slope = (p[3] - p[1]) / (p[2] - p[0]), intercept = p[1] - p[0] * slope;
            return x * 0.0012207031f * slope + intercept;
        }
        case 19:
            return x * p[0];
        case 68:
            return x * (22.5f / 4096.0f);
        case 999:
            return x * ((p[1] - p[0]) / 65535.0f) + p[0];
        default:  // 0 and 998: the word itself
            return x;
    }
}

// The two formula measures, at 100 Hz like their inputs (so the engine
// resamples nothing), with their values from the input values.
struct RunFormula {
    const char* name;
    const char* formula;
    double (*value)(const double* speedRpmThrottleBrake);
};
const RunFormula kRunFormulas[] = {
    {"Power", "RPM * Throttle / 100", [](const double* v) { return v[1] * v[2] / 100.0; }},
    {"Slip", "Speed * 2 - Brake", [](const double* v) { return v[0] * 2.0 - v[3]; }},
};

bool WriteRun(const std::string& mvq, const std::string& kzw, long long targetBytes,
              const std::string& expectPath) {
    using namespace fixture;
    const std::vector<RunMeasure> ms = RunMeasures();
    uint64_t perSecond = 0;
    for (const RunMeasure& m : ms) perSecond += 2 * m.hz;
    const uint32_t seconds =
        static_cast<uint32_t>(std::max<long long>(60, targetBytes / static_cast<long long>(perSecond)));

    MvqRun r = SampleRun();  // its header, names, logger and firmware
    r.measures.clear();
    r.laps.clear();
    r.runs.clear();
    Keeper keeper(ms.size() + 2);
    for (size_t i = 0; i < ms.size(); ++i) {
        const RunMeasure& m = ms[i];
        const uint32_t n = m.hz * seconds;
        std::vector<uint16_t> raw(n);
        for (uint32_t k = 0; k < n; ++k) {
            raw[k] = RunRaw(i, k);
            keeper.Add(static_cast<uint32_t>(i), k * (1000 / m.hz), RunValue(m, raw[k]));
        }
        MvqMeasure& d = r.Measure(m.name, m.unit, m.sensor, static_cast<int16_t>(MvqCodeFromHz(m.hz)));
        d.raw = std::move(raw);
        std::memcpy(d.rec.fParametri, m.p, sizeof m.p);
        if (i == 0) d.Category(3);
    }
    r.header.nDistcode = 0;
    for (size_t f = 0; f < 2; ++f) {
        MvqMeasure& d =
            r.Math(kRunFormulas[f].name, "", static_cast<int16_t>(MvqCodeFromHz(100)), 100 * seconds);
        std::memcpy(d.rec.szFormula, kRunFormulas[f].formula, std::strlen(kRunFormulas[f].formula));
        for (uint32_t k = 0; k < 100 * seconds; ++k) {
            double in[4];
            for (size_t j = 0; j < 4; ++j) in[j] = RunValue(ms[j], RunRaw(j, k));
            keeper.Add(static_cast<uint32_t>(ms.size() + f), k * 10,
                       static_cast<float>(kRunFormulas[f].value(in)));
        }
    }
    // Minute laps, the last one shorter; the second half in run 2.
    const uint32_t laps = (seconds + 59) / 60;
    for (uint32_t l = 0; l < laps; ++l) {
        const uint32_t ms0 = l * 60000u, len = std::min<uint32_t>(60000u, seconds * 1000u - ms0);
        r.Lap(len, 1, l < laps / 2 ? 1 : 2);
    }
    r.Run(1);
    r.Run(2);

    // The raw GPS stream: 10 Hz on a 1500 m loop at 25 m/s.
    KzwFile gps;
    const double kPi = 3.14159265358979323846;
    const double lat0 = 45.6, lon0 = 9.28, radius = 1500.0 / (2.0 * kPi), speed = 25.0;
    const double mPerDegLat = 111132.0, mPerDegLon = 111320.0 * std::cos(lat0 * kPi / 180.0);
    for (uint32_t t = 0; t < seconds * 1000u; t += 100) {
        const double phase = 2.0 * kPi * static_cast<double>(t) / 60000.0;
        const double e = radius * std::sin(phase), n = -radius * std::cos(phase);
        gps.fixes.push_back(GpsFix::At(t, lat0 + n / mPerDegLat, lon0 + e / mPerDegLon, 120.0,
                                       speed * std::cos(phase), speed * std::sin(phase), 0.0));
    }
    return WriteExpected(keeper, 0, expectPath) && r.Save(mvq) && gps.Save(kzw);
}

// Opens the file and compares the channels' sample counts and the listed
// samples (times from the earliest time on) with what the writer wrote.
int StepCheck(const std::string& path, const std::string& expectPath) {
    FILE* f = std::fopen(expectPath.c_str(), "r");
    if (!f) return 1;
    unsigned start = 0;
    size_t channels = 0;
    if (std::fscanf(f, "%u %zu", &start, &channels) != 2) return 1;
    std::vector<unsigned long long> counts(channels);
    for (unsigned long long& n : counts)
        if (std::fscanf(f, "%llu", &n) != 1) return 1;
    const int h = open_file(path.c_str());
    if (h <= 0 || get_channels_count(h) != static_cast<int>(channels)) return 1;
    long long checked = 0, wrong = 0;
    int current = -1;
    std::vector<double> t, v;
    unsigned c = 0, tMs = 0;
    unsigned long long index = 0;
    double value = 0;
    for (size_t i = 0; i < channels; ++i) {
        if (static_cast<unsigned long long>(get_channel_samples_count(h, static_cast<int>(i))) != counts[i]) {
            std::fprintf(stderr, "channel %zu: %d samples, %llu written\n", i,
                         get_channel_samples_count(h, static_cast<int>(i)), counts[i]);
            ++wrong;
        }
    }
    while (std::fscanf(f, "%u %llu %u %lf", &c, &index, &tMs, &value) == 4) {
        if (static_cast<int>(c) != current) {
            current = static_cast<int>(c);
            const int n = get_channel_samples_count(h, current);
            t.assign(static_cast<size_t>(n > 0 ? n : 0), 0);
            v.assign(t.size(), 0);
            if (n <= 0 || get_channel_samples(h, current, t.data(), v.data(), n) != n) return 1;
        }
        ++checked;
        const double want = (static_cast<double>(tMs) - start) * 1e-3;
        if (index >= t.size() || std::fabs(t[index] - want) > 1e-7 ||
            std::fabs(v[index] - value) > 1e-6 * std::max(1.0, std::fabs(value))) {
            if (wrong < 5)
                std::fprintf(stderr, "channel %u sample %llu: %.6f %.9g, written %.6f %.9g\n", c, index,
                             index < t.size() ? t[index] : -1.0, index < v.size() ? v[index] : 0.0, want,
                             value);
            ++wrong;
        }
    }
    std::fclose(f);
    close_file_i(h);
    std::printf("%lld %lld\n", wrong, checked);
    return wrong == 0 && checked > 0 ? 0 : 1;
}

// ---------------------------------------------------------------------------
// Measured steps, each run in a child process that prints "seconds samples".

// A plain sequential read of each file in turn.
int StepRead(const std::vector<std::string>& paths) {
    const double t0 = Now();
    std::vector<char> buf(1 << 20);
    std::vector<long long> totals;
    for (const std::string& path : paths) {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return 1;
        long long total = 0;
        ssize_t n;
        while ((n = read(fd, buf.data(), buf.size())) > 0) total += n;
        close(fd);
        totals.push_back(total);
    }
    const double t1 = Now();
    for (size_t i = 0; i < paths.size(); ++i)
        if (totals[i] != FileSize(paths[i])) return 1;
    std::printf("%.6f 0\n", t1 - t0);
    return 0;
}

// The sizes of every copy StepOpenAndRead makes.
template <typename F>
bool ForEachCopy(int h, F take) {
    bool ok = true;
    const int channels = get_channels_count(h);
    for (int c = 0; c < channels; ++c) {
        ok &= take(get_channel_samples_count(h, c),
                   [&](double* t, double* v, int n) { return get_channel_samples(h, c, t, v, n); });
    }
    const int gps = get_GPS_channels_count(h);
    for (int c = 0; c < gps; ++c) {
        ok &= take(get_GPS_channel_samples_count(h, c),
                   [&](double* t, double* v, int n) { return get_GPS_channel_samples(h, c, t, v, n); });
    }
    if (get_GPS_raw_channels_count(h) == 9) {
        for (int c = 0; c < 9; ++c) {
            ok &= take(get_GPS_raw_channel_samples_count(h, c), [&](double* t, double* v, int n) {
                return get_GPS_raw_channel_samples(h, c, t, v, n);
            });
        }
    }
    const int laps = get_laps_count(h);
    for (int l = 0; l < laps && channels > 0; ++l) {
        ok &= take(get_lap_channel_samples_count(h, l, 0),
                   [&](double* t, double* v, int n) { return get_lap_channel_samples(h, l, 0, t, v, n); });
    }
    return ok && channels > 0;
}

// What a host does: every channel, every GPS and raw GPS channel, every lap of
// one channel, holding the arrays of one channel at a time. With `fresh` the
// host allocates new arrays for every copy (so each copy also pays for the
// kernel handing out new pages); else it asks every count first and keeps
// two arrays sized for the largest copy (so that which channel happens to
// be the largest does not decide how often new pages are handed out).
int StepOpenAndRead(const std::string& path, bool fresh) {
    const double t0 = Now();
    const int h = open_file(path.c_str());
    if (h <= 0) {
        std::fprintf(stderr, "open_file(%s) gives %d\n", path.c_str(), h);
        return 1;
    }
    long long samples = 0;
    std::unique_ptr<double[]> t, v;
    int held = 0;
    if (!fresh) {
        // A lap of a channel holds no more samples than the channel.
        int largest = 0;
        const int channels = get_channels_count(h), gps = get_GPS_channels_count(h);
        for (int c = 0; c < channels; ++c) largest = std::max(largest, get_channel_samples_count(h, c));
        for (int c = 0; c < gps; ++c) largest = std::max(largest, get_GPS_channel_samples_count(h, c));
        if (get_GPS_raw_channels_count(h) == 9)
            for (int c = 0; c < 9; ++c) largest = std::max(largest, get_GPS_raw_channel_samples_count(h, c));
        if (largest > 0) {
            t.reset(new double[static_cast<size_t>(largest)]);
            v.reset(new double[static_cast<size_t>(largest)]);
            held = largest;
        }
    }
    auto take = [&](int n, auto copy) {
        if (n <= 0) return true;
        if (fresh || n > held) {
            // Uninitialised, as a C host's malloc gives them.
            t.reset();
            v.reset();
            t.reset(new double[static_cast<size_t>(n)]);
            v.reset(new double[static_cast<size_t>(n)]);
            held = n;
        }
        const int got = copy(t.get(), v.get(), n);
        samples += got > 0 ? got : 0;
        return got == n;
    };
    const bool ok = ForEachCopy(h, take);
    const bool closed = close_file_i(h) == h;
    const double t1 = Now();
    if (!ok || !closed) {
        std::fprintf(stderr, "%s: a copy or the close failed\n", path.c_str());
        return 1;
    }
    std::printf("%.6f %lld\n", t1 - t0, samples);
    return 0;
}

volatile double g_sink;

// The host's part alone: fresh arrays of the same sizes, filled, without the
// library.
int StepHostArrays(const std::string& path) {
    const int h = open_file(path.c_str());
    if (h <= 0) return 1;
    std::vector<int> sizes;
    ForEachCopy(h, [&](int n, auto) {
        if (n > 0) sizes.push_back(n);
        return true;
    });
    close_file_i(h);
    const double t0 = Now();
    long long samples = 0;
    double sum = 0;
    for (int n : sizes) {
        std::unique_ptr<double[]> t(new double[static_cast<size_t>(n)]),
            v(new double[static_cast<size_t>(n)]);
        for (int i = 0; i < n; ++i) {
            t[i] = i * 1e-6;
            v[i] = i;
        }
        sum += t[n - 1] + v[n / 2];
        samples += n;
    }
    const double t1 = Now();
    g_sink = sum;  // keeps the stores
    std::printf("%.6f %lld\n", t1 - t0, samples);
    return 0;
}

// The copies alone, into two arrays sized once for the largest copy and
// touched beforehand; with `plain` a memcpy of the same bytes into the same
// arrays stands in for each copy. Only the copies are timed.
int StepCopies(const std::string& path, bool plain) {
    const int h = open_file(path.c_str());
    if (h <= 0) return 1;
    int largest = 0;
    ForEachCopy(h, [&](int n, auto) {
        largest = std::max(largest, n);
        return true;
    });
    const size_t cap = static_cast<size_t>(std::max(largest, 1));
    std::vector<double> t(cap, 1.0), v(cap, 1.0), srcT(plain ? cap : 0, 2.0), srcV(plain ? cap : 0, 3.0);
    double seconds = 0;
    long long samples = 0;
    const bool ok = ForEachCopy(h, [&](int n, auto copy) {
        if (n <= 0) return true;
        const double t0 = Now();
        int got = n;
        if (plain) {
            std::memcpy(t.data(), srcT.data(), static_cast<size_t>(n) * sizeof(double));
            std::memcpy(v.data(), srcV.data(), static_cast<size_t>(n) * sizeof(double));
        } else {
            got = copy(t.data(), v.data(), n);
        }
        seconds += Now() - t0;
        samples += got > 0 ? got : 0;
        return got == n;
    });
    g_sink = t[cap / 2] + v[cap - 1];
    close_file_i(h);
    if (!ok) return 1;
    std::printf("%.6f %lld\n", seconds, samples);
    return 0;
}

int StepInflate(const std::string& in, const std::string& out) {
    const double t0 = Now();
    const int fi = open(in.c_str(), O_RDONLY | O_CLOEXEC);
    const int fo = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fi < 0 || fo < 0) return 1;
    z_stream z;
    std::memset(&z, 0, sizeof z);
    if (inflateInit(&z) != Z_OK) return 1;
    std::vector<unsigned char> ib(1 << 18), ob(1 << 18);
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        const ssize_t n = read(fi, ib.data(), ib.size());
        if (n <= 0) break;
        z.next_in = ib.data();
        z.avail_in = static_cast<uInt>(n);
        do {
            z.next_out = ob.data();
            z.avail_out = static_cast<uInt>(ob.size());
            rc = inflate(&z, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END) return 1;
            const size_t have = ob.size() - z.avail_out;
            if (write(fo, ob.data(), have) != static_cast<ssize_t>(have)) return 1;
        } while (z.avail_out == 0 && rc != Z_STREAM_END);
    }
    inflateEnd(&z);
    close(fi);
    if (close(fo) != 0 || rc != Z_STREAM_END) return 1;
    std::printf("%.6f 0\n", Now() - t0);
    return 0;
}

// ---------------------------------------------------------------------------
// The parent: children, medians, report.

struct Run {
    double seconds = 0;
    long long samples = 0;
    long long peakKb = 0;
};

std::string g_self;

bool RunChild(const std::vector<std::string>& args, Run& run) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(g_self.c_str()));
        argv.push_back(const_cast<char*>("--child"));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(g_self.c_str(), argv.data());
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char buf[256];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    struct rusage ru;
    std::memset(&ru, 0, sizeof ru);
    if (wait4(pid, &status, 0, &ru) != pid) return false;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    run.peakKb = ru.ru_maxrss;
    return std::sscanf(out.c_str(), "%lf %lld", &run.seconds, &run.samples) == 2;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0.0 : (n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]));
}

struct Figures {
    double seconds = 0;
    double samples = 0;
    double peakMb = 0;
};

Figures Medians(const std::vector<Run>& runs) {
    std::vector<double> s, n, p;
    for (const Run& r : runs) {
        s.push_back(r.seconds);
        n.push_back(static_cast<double>(r.samples));
        p.push_back(static_cast<double>(r.peakKb) * 1024.0 / 1e6);
    }
    return Figures{Median(s), Median(n), Median(p)};
}

void Warm(const std::string& path) {
    Run r;
    RunChild({"read", path}, r);
}

bool LinkOrCopy(const std::string& from, const std::string& to) {
    if (link(from.c_str(), to.c_str()) == 0) return true;
    const int fi = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    const int fo = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool ok = fi >= 0 && fo >= 0;
    std::vector<char> buf(1 << 20);
    ssize_t n;
    while (ok && (n = read(fi, buf.data(), buf.size())) > 0) ok = write(fo, buf.data(), n) == n;
    if (fi >= 0) close(fi);
    if (fo >= 0 && close(fo) != 0) ok = false;
    return ok;
}

int Usage(const char* self) {
    std::fprintf(stderr, "usage: %s [size-MB (default 200)] [--runs N (default 5)] [--dir FOLDER] [--keep]\n",
                 self);
    return 2;
}

int ChildMain(int argc, char** argv) {
    const std::string step = argc > 2 ? argv[2] : "";
    if (step == "read" && argc >= 4) return StepRead(std::vector<std::string>(argv + 3, argv + argc));
    if (step == "open" && argc == 4) return StepOpenAndRead(argv[3], false);
    if (step == "open-fresh" && argc == 4) return StepOpenAndRead(argv[3], true);
    if (step == "arrays" && argc == 4) return StepHostArrays(argv[3]);
    if ((step == "copies" || step == "memcpy") && argc == 4) return StepCopies(argv[3], step == "memcpy");
    if (step == "inflate" && argc == 5) return StepInflate(argv[3], argv[4]);
    if (step == "check" && argc == 5) return StepCheck(argv[3], argv[4]);
    if (step == "generate" && argc == 8)
        return WriteSession(argv[3], argv[4], std::atoll(argv[5]), std::strcmp(argv[6], "jitter") == 0,
                            argv[7])
                   ? (std::printf("0 0\n"), 0)
                   : 1;
    if (step == "generate-mvq" && argc == 7)
        return WriteRun(argv[3], argv[4], std::atoll(argv[5]), argv[6]) ? (std::printf("0 0\n"), 0) : 1;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0) return ChildMain(argc, argv);

    char self[4096];
    const ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
    if (len <= 0) return 1;
    self[len] = '\0';
    g_self = self;

    double sizeMb = 200;
    int runs = 5;
    bool keep = false;
    std::string dir;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc) {
            runs = std::atoi(argv[++i]);
        } else if (a == "--dir" && i + 1 < argc) {
            dir = argv[++i];
        } else if (a == "--keep") {
            keep = true;
        } else if (!a.empty() && a[0] != '-') {
            sizeMb = std::atof(a.c_str());
        } else {
            return Usage(argv[0]);
        }
    }
    if (sizeMb <= 0 || runs <= 0) return Usage(argv[0]);

    if (dir.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        dir = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    }
    std::string tmpl = dir + "/telvano-bench-XXXXXX";
    std::vector<char> tb(tmpl.begin(), tmpl.end());
    tb.push_back('\0');
    if (mkdtemp(tb.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    char* full = realpath(tb.data(), nullptr);
    if (full == nullptr) {
        std::perror("realpath");
        return 1;
    }
    const std::string work = full;
    std::free(full);
    const std::string jvqDir = work + "/jvq", jitDir = work + "/jittered", store = work + "/store";
    const std::string mvqDir = work + "/mvq", cwdDir = work + "/cwd";
    for (const std::string& d : {jvqDir, jitDir, store, mvqDir, cwdDir}) mkdir(d.c_str(), 0700);
    const std::string jvq = jvqDir + "/session.jvq", jvz = store + "/session.jvz";
    const std::string jit = jitDir + "/session.jvq", jitz = store + "/jittered.jvz";
    const std::string mvq = mvqDir + "/run.mvq", kzw = mvqDir + "/run.kzw";

    int rc = 0;
    auto fail = [&](const char* what) {
        std::fprintf(stderr, "telvano_bench: %s failed\n", what);
        rc = 1;
    };
    // Every child runs in an empty current folder (no unit profile, no
    // prediction folder); settings files beside the program would add
    // measures and outputs to the .mvq road.
    if (chdir(cwdDir.c_str()) != 0) fail("entering the scratch current folder");
    const std::string appDir = g_self.substr(0, g_self.rfind('/') + 1);
    for (const char* name : {"FIA.txt", "FMI-limiter.txt", "Exporter.txt"}) {
        if (FileSize(appDir + name) >= 0) {
            std::fprintf(stderr, "telvano_bench: %s%s beside the program changes the .mvq road\n",
                         appDir.c_str(), name);
            fail("the check for settings files");
        }
    }

    std::printf("writing a regular and a jittered %.0f MB session and a %.0f MB run file in %s ...\n", sizeMb,
                sizeMb, work.c_str());
    std::fflush(stdout);
    const std::string bytes = std::to_string(static_cast<long long>(sizeMb * 1e6));
    Run gen, check, checkJit, checkMvq;
    if (rc == 0 && !RunChild({"generate", jvq, jvz, bytes, "regular", work + "/regular.expect"}, gen))
        fail("writing the session");
    if (rc == 0 && !RunChild({"generate", jit, jitz, bytes, "jitter", work + "/jittered.expect"}, gen))
        fail("writing the jittered session");
    // The values copied match what the writer wrote.
    if (rc == 0 && !RunChild({"check", jvq, work + "/regular.expect"}, check))
        fail("the check of the session");
    if (rc == 0 && !RunChild({"check", jit, work + "/jittered.expect"}, checkJit))
        fail("the check of the jittered session");
    if (rc == 0 && !RunChild({"generate-mvq", mvq, kzw, bytes, work + "/run.expect"}, gen))
        fail("writing the run file");
    if (rc == 0 && !RunChild({"check", mvq, work + "/run.expect"}, checkMvq))
        fail("the check of the run file");
    const double jvqMb = static_cast<double>(FileSize(jvq)) / 1e6;
    const double jvzMb = static_cast<double>(FileSize(jvz)) / 1e6;
    const double jitMb = static_cast<double>(FileSize(jit)) / 1e6;
    const double mvqMb = static_cast<double>(FileSize(mvq)) / 1e6;
    const double kzwMb = static_cast<double>(FileSize(kzw)) / 1e6;

    std::vector<Run> rRead, rJvq, rJvz, rInflate, rFresh, rArrays, rJit, rReadJit, rCopies, rMemcpy, rReadMvq,
        rMvq;
    if (rc == 0) {
        Warm(jvq);
        Warm(jvz);
        Warm(jit);
        Warm(mvq);
        Warm(kzw);
        for (int i = 0; i < runs && rc == 0; ++i) {
            Run r;
            auto step = [&](const std::vector<std::string>& args, std::vector<Run>& runs, const char* what) {
                if (RunChild(args, r))
                    runs.push_back(r);
                else
                    fail(what);
            };
            step({"read", jvq}, rRead, "the plain read");
            step({"open", jvq}, rJvq, "open and read of the .jvq");
            if (CountEntries(jvqDir) != 1) fail("the .jvq folder check (files left after close)");
            // Like the regular session's, its open follows a plain read: a
            // child that follows one with a large resident set waits longer
            // for its first pages.
            step({"read", jit}, rReadJit, "the plain read of the jittered .jvq");
            step({"open", jit}, rJit, "open and read of the jittered .jvq");
            if (CountEntries(jitDir) != 1) fail("the jittered .jvq folder check (files left after close)");
            step({"open-fresh", jvq}, rFresh, "open and read of the .jvq into fresh arrays");
            step({"arrays", jvq}, rArrays, "the host's arrays alone");
            step({"copies", jvq}, rCopies, "the copies alone");
            step({"memcpy", jvq}, rMemcpy, "a memcpy of the copies' bytes");

            // Each .jvz run starts from a folder that holds only the .jvz.
            const std::string runDir = work + "/jvz-" + std::to_string(i);
            mkdir(runDir.c_str(), 0700);
            const std::string z = runDir + "/session.jvz";
            if (!LinkOrCopy(jvz, z)) fail("placing the .jvz");
            step({"open", z}, rJvz, "open and read of the .jvz");
            if (CountEntries(runDir) != 2) fail("the .jvz folder check (only the .jvz and its .jvq)");
            RemoveTree(runDir);

            const std::string infDir = work + "/inflate-" + std::to_string(i);
            mkdir(infDir.c_str(), 0700);
            step({"inflate", jvz, infDir + "/session.jvq"}, rInflate, "zlib inflate");
            RemoveTree(infDir);

            // The run file and its GPS stream, each open after a plain read
            // of both, like the .jvq's.
            step({"read", mvq, kzw}, rReadMvq, "the plain read of the .mvq and .kzw");
            step({"open", mvq}, rMvq, "open and read of the .mvq");
            if (CountEntries(mvqDir) != 2) fail("the .mvq folder check (files left after close)");
            if (CountEntries(cwdDir) != 0) fail("the current folder check (files left in it)");
        }
    }

    if (rc == 0) {
        const Figures fr = Medians(rRead), fq = Medians(rJvq), fz = Medians(rJvz), fi = Medians(rInflate),
                      ff = Medians(rFresh), fa = Medians(rArrays), fj = Medians(rJit);
        const Figures fmr = Medians(rReadMvq), fm = Medians(rMvq);
        const double runMb = mvqMb + kzwMb;
        auto mbs = [jvqMb](double s) { return s > 0 ? jvqMb / s : 0.0; };
        std::printf("\nsession: %.1f MB .jvq, %.1f MB .jvz; %.0f samples read per open; median of %d runs\n",
                    jvqMb, jvzMb, fq.samples, runs);
        std::printf("jittered session: %.1f MB .jvq; %.0f samples read per open\n", jitMb, fj.samples);
        std::printf("run file: %.1f MB .mvq, %.1f MB .kzw; %.0f samples read per open\n", mvqMb, kzwMb,
                    fm.samples);
        std::printf("values checked against the writer: %lld, %lld and %lld (.mvq) samples\n", check.samples,
                    checkJit.samples, checkMvq.samples);
        std::printf("%-20s %10s %12s %14s %14s %10s\n", "step", "time s", "MB/s", "samples/s", "peak RSS MB",
                    "RSS/input");
        // MB/s and RSS against the input of the row: the .jvq, or the .mvq
        // with its .kzw.
        auto row = [&](const char* name, const Figures& f, bool withSamples, bool withPeak = true,
                       double inputMb = 0) {
            if (inputMb <= 0) inputMb = jvqMb;
            std::printf("%-20s %10.3f %12.1f ", name, f.seconds, f.seconds > 0 ? inputMb / f.seconds : 0.0);
            if (withSamples)
                std::printf("%14.3g ", f.seconds > 0 ? f.samples / f.seconds : 0.0);
            else
                std::printf("%14s ", "-");
            if (withPeak)
                std::printf("%14.1f %10.2f\n", f.peakMb, inputMb > 0 ? f.peakMb / inputMb : 0.0);
            else
                std::printf("%14s %10s\n", "-", "-");
        };
        row("plain read .jvq", fr, false);
        row("open+read .jvq", fq, true);
        row("open+read jittered", fj, true);
        row("open+read .jvz", fz, true);
        row("zlib inflate .jvz", fi, false);
        row("open+read .jvq *", ff, true);
        row("host arrays alone *", fa, true, false);  // its peak includes the open that gives the sizes
        const Figures fc = Medians(rCopies), fmc = Medians(rMemcpy);
        row("copies alone", fc, true, false);
        row("memcpy of the same", fmc, true, false);
        row("plain read .mvq+kzw", fmr, false, true, runMb);
        row("open+read .mvq", fm, true, true, runMb);
        std::printf("(* the host allocating new arrays for every copy; the other rows reuse them)\n");
        const double jvzGoal = fz.seconds / (fi.seconds + fq.seconds);
        std::printf("\nratios: .jvq/read %.2f; .jvz/read %.2f; .jvz/inflate %.2f; .jvz/(inflate+.jvq) %.2f\n",
                    fq.seconds / fr.seconds, fz.seconds / fr.seconds, fz.seconds / fi.seconds, jvzGoal);
        std::printf("ratios: .mvq/read %.2f (the read of the .mvq and .kzw)\n",
                    fmr.seconds > 0 ? fm.seconds / fmr.seconds : 0.0);
        const double peak = std::max(fq.peakMb, fz.peakMb) / jvqMb;
        const double readRatio = fr.seconds > 0 ? fq.seconds / fr.seconds : 0.0;
        std::printf("goal .jvq open-and-read-all >= 500 MB/s: %s (%.1f MB/s)\n",
                    mbs(fq.seconds) >= 500 ? "met" : "NOT MET", mbs(fq.seconds));
        std::printf("goal .jvq <= 5 x plain read: %s (%.2f)\n", readRatio <= 5 ? "met" : "NOT MET",
                    readRatio);
        std::printf("goal .jvz <= inflate + .jvq: %s (%.2f)\n", jvzGoal <= 1.0 ? "met" : "NOT MET", jvzGoal);
        std::printf("goal peak memory <= 1.0 x file size: %s (%.2f)\n", peak <= 1.0 ? "met" : "NOT MET",
                    peak);
        // 1.06 x: the fresh-array host's peak before the bounded read window.
        const double freshPeak = ff.peakMb / jvqMb;
        std::printf("goal fresh-array host peak <= 1.06 x file size: %s (%.2f)\n",
                    freshPeak <= 1.06 ? "met" : "NOT MET", freshPeak);
        const double copyGoal = fmc.seconds > 0 ? fc.seconds / fmc.seconds : 0.0;
        std::printf("goal copy <= 1.5 x memcpy: %s (%.2f)\n", copyGoal <= 1.5 ? "met" : "NOT MET", copyGoal);
        const double jitGoal = fq.seconds > 0 ? fj.seconds / fq.seconds : 0.0;
        std::printf("goal jittered .jvq <= 1.2 x regular .jvq: %s (%.2f)\n",
                    jitGoal <= 1.2 ? "met" : "NOT MET", jitGoal);
        const double mvqRate = fm.seconds > 0 ? fm.samples / fm.seconds : 0.0;
        const double jvqRate = fq.seconds > 0 ? fq.samples / fq.seconds : 0.0;
        std::printf("goal .mvq samples/s >= .jvq samples/s: %s (%.3g against %.3g)\n",
                    mvqRate >= jvqRate ? "met" : "NOT MET", mvqRate, jvqRate);
        const double mvqPeak = runMb > 0 ? fm.peakMb / runMb : 0.0;
        std::printf("goal .mvq peak memory <= 2.5 x input: %s (%.2f)\n", mvqPeak <= 2.5 ? "met" : "NOT MET",
                    mvqPeak);
    }

    if (keep)
        std::printf("files kept in %s\n", work.c_str());
    else
        RemoveTree(work);
    return rc;
}
