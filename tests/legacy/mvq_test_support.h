// Helpers of the run file model tests: a model over no sensor service, the
// records and samples of a writer's run loaded into it as a read leaves
// them before the measures are computed, a dragster run, and the channels of
// a file opened through the C interface.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Mvq.h"
#include "Telvano.h"
#include "TipoVeicolo.h"
#include "legacy_writer.h"
#include "scratch_dir.h"

namespace mvq_test {

struct Model {
    CTipoVeicolo vehicle{0, 0};
    CMvq mvq{"/tmp", vehicle, nullptr, nullptr, -1};
};

// A physical measure holding the values as its float samples.
inline fixture::MvqMeasure& FloatMeasure(fixture::MvqRun& run, const std::string& name, uint16_t sensor,
                                         int16_t freqCode, const std::vector<float>& values) {
    return run.Measure(name, "", sensor, freqCode).Floats(values).Count(static_cast<uint32_t>(values.size()));
}

// A 10 Hz measure whose computation keeps the values as they stand (a math
// measure of a kind that writes nothing of its own), with a sensor code.
inline fixture::MvqMeasure& StoredMeasure(fixture::MvqRun& run, const std::string& name, uint16_t sensor,
                                          const std::vector<float>& values) {
    fixture::MvqMeasure& m = run.Math(name, "", 2, static_cast<uint32_t>(values.size())).Floats(values);
    m.Sensor(sensor).Count(static_cast<uint32_t>(values.size()));
    m.rec.wTipoFunzioneMat = 7;
    return m;
}

// AllocProva, the records, the raw samples, the pointers and the float
// samples; the measures' interval and rate from their frequency codes.
inline void Load(CMvq& m, const fixture::MvqRun& written) {
    const fixture::MvqRun r = written.Resolved();
    m.m_descprova = r.header;
    m.m_descprova2 = r.header2;
    m.m_pargar = r.names;
    m.m_pargar2 = r.names2;
    m.m_loggerinfo = r.logger;
    ASSERT_EQ(m.AllocProva(1, 1), 1);
    std::vector<int16_t> raw;
    for (size_t i = 0; i < r.measures.size(); ++i) {
        const fixture::MvqMeasure& x = r.measures[i];
        m.m_pDescMisure[i] = x.rec;
        m.m_pDescMisure2[i] = x.rec2;
        m.m_pDatiMisura[i].nIntervallo = static_cast<int16_t>(fixture::MvqIntervalMs(x.rec.nFrequenza));
        m.m_pDatiMisura[i].nHertz = static_cast<int16_t>(fixture::MvqHz(x.rec.nFrequenza));
        m.m_pDatiMisura[i].fLimInf = x.rec.fMin;
        m.m_pDatiMisura[i].fLimSup = x.rec.fMax;
        if (!x.math) raw.insert(raw.end(), x.raw.begin(), x.raw.end());
    }
    for (size_t i = 0; i < r.laps.size(); ++i) {
        m.m_pDatiGiro[i] = r.laps[i].rec;
        m.m_pDatiGiro2[i] = r.laps[i].rec2;
    }
    for (size_t i = 0; i < r.runs.size() && m.m_pRunInfo; ++i) m.m_pRunInfo[i] = r.runs[i];
    for (size_t i = 0; i < r.extras.size() && m.m_pExtra; ++i) m.m_pExtra[i] = r.extras[i];
    if (!raw.empty() && m.m_pRaw) std::memcpy(m.m_pRaw, raw.data(), 2 * raw.size());
    m.LoadChannelPointers(1, 1);
    for (size_t i = 0; i < r.measures.size(); ++i) {
        float* p = m.m_ppFloat[i];
        const auto& f = r.measures[i].floats;
        for (size_t k = 0; p && k < f.size() && k < r.measures[i].rec.dwNumCampioni; ++k) p[k] = f[k];
    }
    m.m_wTestLoaded = 1;
    m.m_bFileLoaded = 1;
}

inline std::vector<float> Samples(const CMvq& m, int i) {
    const float* p = m.GetPointerToCampioniMisura(i);
    return std::vector<float>(p, p + m.m_pDescMisure[i].dwNumCampioni);
}

// A scratch current folder, with or without "user/"; the old one comes back.
class InScratch {
  public:
    explicit InScratch(bool conUser) {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd) == nullptr) throw std::runtime_error("getcwd");
        m_old = cwd;
        if (chdir(m_dir.path().c_str()) != 0) throw std::runtime_error("chdir");
        if (conUser && mkdir("user", 0755) != 0) throw std::runtime_error("mkdir");
    }
    ~InScratch() {
        if (chdir(m_old.c_str()) != 0) ADD_FAILURE() << "cannot restore the folder";
    }
    InScratch(const InScratch&) = delete;
    InScratch& operator=(const InScratch&) = delete;
    const ScratchDir& dir() const { return m_dir; }

  private:
    ScratchDir m_dir;
    std::string m_old;
};

// Source "RPM" (sensor 77, 10 Hz) and a 10 Hz math target of 'target'
// samples; laps of 'lapMs' each, the given run numbers.
inline fixture::MvqRun Dragster(const std::vector<float>& rpm, uint32_t target,
                                const std::vector<uint16_t>& laps, uint32_t lapMs) {
    fixture::MvqRun r(600);
    FloatMeasure(r, "Other", 1, 2, std::vector<float>(rpm.size(), 7.0f));
    FloatMeasure(r, "RPM", 77, 2, rpm).rec.fParametri[0] = 4.0f;
    r.Math("Speed", "", 2, target).Floats(std::vector<float>(target, -1.0f));
    for (uint16_t n : laps) r.Lap(lapMs, 1, n);
    r.Run(1);
    if (std::find(laps.begin(), laps.end(), 2) != laps.end()) r.Run(2);
    return r;
}

// A channel of a file opened through the C interface.
struct Channel {
    std::string name, units;
    std::vector<double> t, v;
};

// The channels of an open file, with their samples.
inline std::vector<Channel> Channels(int h) {
    std::vector<Channel> out;
    const int n = get_channels_count(h);
    for (int i = 0; i < n; ++i) {
        Channel c;
        c.name = get_channel_name(h, i);
        c.units = get_channel_units(h, i);
        const int k = get_channel_samples_count(h, i);
        c.t.resize(k > 0 ? k : 0);
        c.v.resize(c.t.size());
        if (k > 0) {
            EXPECT_EQ(get_channel_samples(h, i, c.t.data(), c.v.data(), k), k);
        }
        out.push_back(c);
    }
    return out;
}

inline const Channel* Find(const std::vector<Channel>& cs, const std::string& name) {
    for (const Channel& c : cs)
        if (c.name == name) return &c;
    return nullptr;
}

inline std::vector<std::string> Names(const std::vector<Channel>& cs) {
    std::vector<std::string> out;
    for (const Channel& c : cs) out.push_back(c.name);
    return out;
}

}  // namespace mvq_test
