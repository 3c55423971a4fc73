// Boost compliance flags, the rev-limiter report and the channel export of
// the runs, with their settings in a scratch application folder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <locale>
#include <string>
#include <vector>

#include "MvqRun.h"
#include "PBoostLimit.h"
#include "log.h"
#include "mvq_test_support.h"
#include "scratch_dir.h"

namespace {

using fixture::MvqRun;
using mvq_test::FloatMeasure;
using mvq_test::Load;
using mvq_test::Samples;

// The size + 1 takes the terminating zero along. The caller gets a new[] array, which Carica hands
// to the model as a raw pointer.
char* Copia(const std::string& s) {
    char* p = new char[s.size() + 1];
    std::memcpy(p, s.c_str(), s.size() + 1);
    return p;
}

// A model of the application folder app, its run file "run.mvq" in data.
struct Banco {
    // The order of the members matters: mvq is built from app.path() and vehicle, so both must
    // stand before it. runs comes last and is destroyed first, ahead of the model it was built
    // from.
    ScratchDir app, data;
    CTipoVeicolo vehicle{0, 0};
    CMvq mvq{app.path(), vehicle, nullptr, nullptr, -1};
    std::unique_ptr<CMvqRuns> runs;

    // Loads the run into the model, names its file, then builds runs from the model; the tests
    // call it before any calculation, since runs is null until then. An empty folder stands for
    // the data folder.
    void Carica(const MvqRun& r, const std::string& folder = "") {
        Load(mvq, r);
        // The folder carries its own slash, since the reports and the export show folder and name
        // joined as they are: data/run.mvq.
        mvq.m_pPathFile = Copia((folder.empty() ? data.path() : folder) + "/");
        mvq.m_pNomeFile = Copia("run.mvq");
        runs.reset(new CMvqRuns(mvq, vehicle, CFileMvq::SPAZIO_NORMALE));
    }
    // The line that opens the record of a run in both report files; run counts from 1.
    std::string Testata(int run = 1) const {
        return "Run " + std::to_string(run) + " of file " + data.path() + "/run.mvq\n";
    }
    std::string Leggi(const std::string& name) const {
        return Exists(app.file(name)) ? ReadFile(app.file(name)) : "<none>";
    }
};

std::vector<float> Ripeti(size_t n, float v) {
    return std::vector<float>(n, v);
}

// ---------------------------------------------------------------------------
// Curve and filters

TEST(BoostLimit, GetLimit) {
    // Linear between the breakpoints: 6000 rpm lies halfway from 3000 to 9000, so the limit is
    // 1500 + 0.5 * 1000 = 2000. Speeds outside the curve take the value of the nearer end, so 2000
    // rpm gives 1500 and 12000 rpm gives 2500.
    std::vector<float> rpm{3000, 9000}, max{1500, 2500};
    CPBoostLimit c(rpm, max);
    const std::pair<float, float> cases[] = {
        {6000, 2000}, {2000, 1500}, {3000, 1500}, {9000, 2500}, {12000, 2500}};
    for (const auto& k : cases) EXPECT_FLOAT_EQ(c.GetLimit(k.first), k.second) << k.first;
    // No breakpoint pair holds a speed that is no number.
    EXPECT_EQ(c.GetLimit(std::nanf("")), 0.0f);
}

TEST(BoostFilters, FirstStageFIRAndShift) {
    // Below 50 samples: the first stage, unshifted.
    std::vector<float> in{10, 20, 30}, stage(3), out(3);
    // The first stage weighs a sample with the one before it: 0.1 * 20 + 0.9 * 10 = 11 and 0.1 *
    // 30 + 0.9 * 20 = 21. The first sample has no predecessor and stays 10.
    RunFIR(in.data(), stage.data(), out.data(), 3);
    EXPECT_EQ(out, (std::vector<float>{10, 11, 21}));

    // 60 samples of a ramp: the stage is i - 0.9 from 1 on.
    const int n = 60;
    std::vector<float> ramp(n), st(n), o(n);
    for (int i = 0; i < n; ++i) ramp[i] = static_cast<float>(i);
    RunFIR(ramp.data(), st.data(), o.data(), n);
    // The shift moves the result 23 samples towards the start: o[i] takes what stood at i + 23. So
    // o[26] takes index 49, the last one before the 50 taps have enough history, and o[36] takes
    // index 59, the last of the series.
    EXPECT_FLOAT_EQ(o[0], 22.1f);   // stage[23]
    EXPECT_FLOAT_EQ(o[26], 48.1f);  // stage[49]
    // out[59] before the shift: the taps over stage[9 .. 58], tap 0 on the
    // oldest (worked out apart in double precision).
    EXPECT_NEAR(o[36], 32.8434165, 1e-4);
    // The last 23 places have nothing 23 samples ahead of them. They are filled with one stage
    // value, that of index 60 - 23 = 37, which is 37 - 0.9 = 36.1.
    for (int i = 37; i < n; ++i) EXPECT_FLOAT_EQ(o[i], 36.1f) << i;  // stage[37]
}

TEST(BoostFilters, RunningMeanAndShift) {
    // stage: 0, 1, 11, 21, ...
    auto Run = [](int n) {
        // The input climbs by 10 a sample, so the first stage gives 0.1 * 10i + 0.9 * 10(i - 1) =
        // 10i - 9 from sample 1 on; sample 0 stays 0.
        std::vector<float> in(n), st(n), o(n);
        for (int i = 0; i < n; ++i) in[i] = 10.0f * i;
        RunIIRAndAverage(in.data(), st.data(), o.data(), n);
        return o;
    };
    // Up to 24 samples: running means, unshifted.
    EXPECT_EQ(Run(3), (std::vector<float>{0, 0.5f, 4}));
    // 30 samples: shifted by 24; the last 24 repeat the mean of stage[0 .. 6] (156 / 7).
    const std::vector<float> o = Run(30);
    // Sums stage[0 .. 24] by hand. Sample 0 is set apart because the formula would give -9 for it.
    // After the shift by 24, o[0] holds the running mean that stood at index 24, which covers
    // these 25 samples.
    float s = 0;
    for (int i = 0; i <= 24; ++i) s += i ? 10.0f * (i - 1) + 1 : 0;
    EXPECT_FLOAT_EQ(o[0], s / 25);
    for (int i = 6; i < 30; ++i) EXPECT_FLOAT_EQ(o[i], 156.0f / 7) << i;
    // 80 samples: the window holds 50.
    const std::vector<float> w = Run(80);
    // Index 79 lands at 55 after the shift. Its mean covers the last 50 stage values: the average
    // index is 54.5, so 10 * 54.5 - 9 = 536. A mean over the whole series would come out lower.
    EXPECT_FLOAT_EQ(w[79 - 24], (10.0f * (30 + 79) / 2 - 9) * 1);  // mean of stage[30 .. 79]
}

TEST(BoostFilters, LocalSeries) {
    // Samples stand 100 apart, the first at 0. Position 50 is halfway between 0 and 10, position
    // 150 halfway between 10 and 20; from 200 on the last value holds.
    std::vector<float> s{0, 10, 20};
    const std::pair<unsigned, float> cases[] = {{0, 0}, {50, 5}, {150, 15}, {200, 20}, {900, 20}};
    for (const auto& k : cases)
        EXPECT_FLOAT_EQ(GetValCampioneMTI_local(s, 100, k.first), k.second) << k.first;
    // A series of one sample has no interval to interpolate in: the answer is 0, not the sample's
    // own 5.
    std::vector<float> one{5};
    EXPECT_EQ(GetValCampioneMTI_local(one, 100, 0u), 0.0f);
}

// ---------------------------------------------------------------------------
// Boost compliance

const char* const kCanali[] = {"FlagFIA", "LimitFIA", "ValFIA", "IntegFIA", "Ctr30FIA", "Ctr100FIA"};

// RPM, Pboost and Throttle at freq, the six channels (held 7) after them.
MvqRun ProvaFIA(const std::vector<float>& rpm, const std::vector<float>& boost, int16_t freq = 2) {
    // freq is a code, not a number of hertz: 2 makes 100 ms samples and 0 makes 1 s samples. The
    // measures become channels 0 to 2 and the results channels 3 to 8, the numbers CalcolaFIA and
    // Canale count on.
    MvqRun r;
    r.Names("Car", "Track", "Ann", "Test");
    const size_t n = rpm.size();
    FloatMeasure(r, "RPM", 999, freq, rpm);
    FloatMeasure(r, "Pboost", 999, freq, boost);
    FloatMeasure(r, "Throttle", 999, freq, Ripeti(n, 100));
    // The 7 is a marker: none of the expected results contains it, so a channel still full of 7
    // was not written.
    for (const char* c : kCanali) r.Math(c, "", freq, static_cast<uint32_t>(n)).Floats(Ripeti(n, 7));
    // The lap lasts as long as the samples, so the single run covers the whole series.
    r.Lap(static_cast<uint32_t>(n * fixture::MvqIntervalMs(freq)));
    r.Run(1);
    return r;
}

// The arguments are the channel numbers of the six results, in the order of kCanali, after the
// three measures. A measure added to ProvaFIA would move them.
bool CalcolaFIA(Banco& b) {
    return b.runs->CalcolaMisuraFlagFIA(3, 4, 5, 6, 7, 8);
}

// k is an index into kCanali; the first result is channel 3.
std::vector<float> Canale(const Banco& b, int k) {
    return Samples(b.mvq, 3 + k);
}

// The section is left open: each test adds its own lines and the closing brace. At 1.010 bar the
// default correction changes nothing, so the limits in the tests are those of the table.
const char* const kSezione =
    "{\nracer=Ann\nRPM=RPM\nPboost=Pboost\nThrottle=Throttle\nBarometricPressure=1.010\n";
// Both breakpoints hold 1, so the limit is 1 bar, or 1000 mbar, at any speed.
const char* const kTabella = "3000=1\n9000=1\n";

// Checks the return value, the record and the channels of runs that cannot be computed. The result
// is not the same as "computed": a driver without a section and a section without MaxPboost both
// give true, yet the channels keep their 7.
TEST(FlagFIA, Refusals) {
    // One line for each setting not found, in the order they are reported. The cases below cut
    // single lines out of it by searching for the start of the next. A missing MaxPboost is not
    // among them: with only "x=1" in the file, the record ends after these four.
    const std::string missing =
        "\tCan't find any RPM channel, please edit file FIA.txt and add a line with correct RPM channel name "
        "'RPM=CorrectName'\n"
        "\tCan't find any Pboost channel, please edit file FIA.txt and add a line with correct Pboost "
        "channel name "
        "'Pboost=CorrectName'\n"
        "\tCan't find any Throttle channel, please edit file FIA.txt and add a line with correct Throttle "
        "channel "
        "name 'Throttle=CorrectName'\n"
        "\tCan't find any Barometric Pressure value, please edit file FIA.txt and add a line with "
        "'BarometricPressure=Value'\n";
    // The same record serves a pressure that is no number and a negative one, -0.5.
    const std::string baro =
        "\tCan't interpret Barometric Pressure value, please edit file FIA.txt and add a line with "
        "'BarometricPressure=CorrectValue'\n";
    struct Caso {
        std::string settings;
        const char* table;  // max.txt, nullptr for none
        bool ok;
        std::string record;  // after the run line; {app} the folder
    } cases[] = {
        {"{\nracer=Bob\n}\n", kTabella, true,
         "\tNo matching vehicle, please edit file FIA.txt and add a section with correct values "
         "\n{\nracer=Ann\n}\n"
         "\n"},
        {"x=1\n", kTabella, false, missing},
        {"RPM=RPM\nPboost=Pboost\nBarometricPressure=1\nMaxPboost=max.txt\n", kTabella, false,
         missing.substr(missing.find("\tCan't find any Throttle"),
                        missing.find("\tCan't find any Baro") - missing.find("\tCan't find any Throttle"))},
        // A role's name must match exactly.
        {"RPM=rpm\nPboost=Pboost\nThrottle=Throttle\nBarometricPressure=1\nMaxPboost=max.txt\n", kTabella,
         false, missing.substr(0, missing.find("\tCan't find any Pboost"))},
        {std::string(kSezione) + "}\n", kTabella, true,
         "\tMaxPboost correction is disabled. To enable it, please edit file FIA.txt and add a line with "
         "correct "
         "file name 'MaxPboost=CorrectFileName.txt'\n"},
        {"RPM=RPM\nPboost=Pboost\nThrottle=Throttle\nBarometricPressure=abc\nMaxPboost=max.txt\n", kTabella,
         false, baro},
        {"RPM=RPM\nPboost=Pboost\nThrottle=Throttle\nBarometricPressure=-0.5\nMaxPboost=max.txt\n", kTabella,
         false, baro},
        {std::string(kSezione) + "MaxPboost=max.txt\n}\n", nullptr, false,
         "\tCan't find any file for MaxPboost correction ({app}/max.txt)\n"
         "\tPlease doublecheck the file FIA.txt has a line with 'MaxPboost=CorrectFileName.txt',\n"
         "\tor that the file 'CorrectFileName.txt' is truly existing.\n"},
        {std::string(kSezione) + "MaxPboost=max.txt\n}\n", "3000=1\n9000=0\nx\n", false,
         "\tCan't correctly interpret file {app}/max.txt\n"},
    };
    for (const Caso& c : cases) {
        // A new bench for each case: the reports gather the records of successive runs, so a
        // folder used twice would mix them.
        Banco b;
        WriteFile(b.app.file("FIA.txt"), c.settings);
        if (c.table) WriteFile(b.app.file("max.txt"), c.table);
        b.Carica(ProvaFIA(Ripeti(10, 5000), Ripeti(10, 2000)));
        EXPECT_EQ(CalcolaFIA(b), c.ok) << c.settings;
        std::string record = c.record;
        // The path of the scratch folder is known only once the bench exists, so the table of
        // cases holds a placeholder of 5 characters, replaced here.
        const size_t at = record.find("{app}");
        if (at != std::string::npos) record.replace(at, 5, b.app.path());
        EXPECT_EQ(b.Leggi("FIA_comp_output.txt"), b.Testata() + record) << c.settings;
        // A refused run leaves its channels as they were.
        for (int k = 0; k < 6; ++k) EXPECT_EQ(Canale(b, k), Ripeti(10, 7)) << c.settings << kCanali[k];
    }
}

// The first stage of the FIR keeps fewer than 50 samples as they are.
std::string ImpostazioniFIR(const std::string& more = "") {
    // The extra lines go inside the section, before its brace. A key given there again wins over
    // the one in kSezione, which is how a test sets another pressure.
    return std::string(kSezione) + "MaxPboost=max.txt\nfiltering=qel_FIR_50\n" + more + "}\n";
}

TEST(FlagFIA, LatchedFlagAndCounters) {
    Banco b;
    WriteFile(b.app.file("FIA.txt"), ImpostazioniFIR());
    WriteFile(b.app.file("max.txt"), kTabella);
    // Two samples at 1600, then nothing. The first stage of the filter smears the fall over one
    // sample: 0.1 * 0 + 0.9 * 1600 = 1440.
    std::vector<float> boost = Ripeti(6, 0);
    boost[0] = boost[1] = 1600;
    b.Carica(ProvaFIA(Ripeti(6, 5000), boost));
    EXPECT_TRUE(CalcolaFIA(b));
    // 100 ms samples; the limit 1000 mbar (1010 mbar subtracts nothing).
    EXPECT_EQ(Canale(b, 1), Ripeti(6, 1000));
    // The integral adds the excess over the limit times 0.1 s: 600 gives 60, 600 again 120, then
    // 440 gives 44 and so 164. Boost below the limit subtracts nothing, so 164 stays. The first
    // sample already passes 30, the second passes 100.
    EXPECT_EQ(Canale(b, 2), (std::vector<float>{1600, 1600, 1440, 0, 0, 0}));
    EXPECT_EQ(Canale(b, 3), (std::vector<float>{60, 120, 164, 164, 164, 164}));
    EXPECT_EQ(Canale(b, 4), Ripeti(6, 1));
    EXPECT_EQ(Canale(b, 5), (std::vector<float>{0, 1, 1, 1, 1, 1}));
    // Raised by the high crossing, then held.
    EXPECT_EQ(Canale(b, 0), (std::vector<float>{0, 1, 1, 1, 1, 1}));
    // Without output=1 the channels are filled all the same; the record only tells how to ask for
    // the steps.
    EXPECT_EQ(
        b.Leggi("FIA_comp_output.txt"),
        b.Testata() +
            "\tNo output requested, to see computation step values please edit file FIA.txt and add a line "
            "with 'output=1'\n");
}

// Two variants of a steady 1600 mbar. At 1500 rpm the filtered boost still reaches its channel,
// but the integral, counters and flag stay 0. At 5000 rpm each sample adds 600 * 0.1 = 60, which
// takes the integral past 100 at the second sample.
TEST(FlagFIA, LowSpeedAndOutputVariant) {
    struct Caso {
        const char* more;
        float rpm;
    } cases[] = {{"", 1500}, {"output=1\n", 5000}};
    for (const Caso& c : cases) {
        Banco b;
        WriteFile(b.app.file("FIA.txt"), ImpostazioniFIR(c.more));
        WriteFile(b.app.file("max.txt"), kTabella);
        b.Carica(ProvaFIA(Ripeti(6, c.rpm), Ripeti(6, 1600)));
        EXPECT_TRUE(CalcolaFIA(b));
        EXPECT_EQ(Canale(b, 2), Ripeti(6, 1600));
        if (c.rpm < 2000) {
            // Below 2000 rpm nothing integrates.
            for (int k : {0, 3, 4, 5}) EXPECT_EQ(Canale(b, k), Ripeti(6, 0)) << kCanali[k];
        } else {
            // The output variant fills the channels and adds no record.
            EXPECT_EQ(Canale(b, 3), (std::vector<float>{60, 120, 180, 240, 300, 360}));
            EXPECT_EQ(Canale(b, 0), (std::vector<float>{0, 1, 1, 1, 1, 1}));
            EXPECT_EQ(b.Leggi("FIA_comp_output.txt"), "<none>");
        }
    }
}

TEST(FlagFIA, ScalingAndBoostSignal) {
    struct Caso {
        const char* lines;
        // All limits start from the 1000 mbar of the table. Scaling 2 multiplies by the pressure
        // in bar: 1000 * 1.013 = 1013. Scaling 1 multiplies by 1013 / 1010, about 1002.97. Without
        // the key the difference is added: 1000 + 1013 - 1010 = 1003. For the mean of two
        // channels, (1600 + 100) / 2 = 850, times 2 is 1700.
        float limit, value;
    } cases[] = {
        // 1.013 bar: the bar scaler gets 1.013, the mbar ones 1013.
        {"BarometricPressure=1.013\npct_scaling=2\n", 1013, 1600},
        {"BarometricPressure=1.013\npct_scaling=1\n", 1013.0f / 1010 * 1000, 1600},
        {"BarometricPressure=1.013\n", 1003, 1600},
        // The mean of both boost channels (the second one here 100), times the multiplier.
        {"Pboost2nd=Throttle\npboost_mul_to_mbar=2\n", 1000, 1700},
        // A multiplier that is no number keeps 1.
        {"pboost_mul_to_mbar=x\n", 1000, 1600},
    };
    for (const Caso& c : cases) {
        Banco b;
        WriteFile(b.app.file("FIA.txt"), ImpostazioniFIR(c.lines));
        WriteFile(b.app.file("max.txt"), kTabella);
        // Constant series of three samples pass the first stage of the filter unchanged, so the
        // value channel shows the scaled boost alone.
        b.Carica(ProvaFIA(Ripeti(3, 5000), Ripeti(3, 1600)));
        EXPECT_TRUE(CalcolaFIA(b)) << c.lines;
        for (float v : Canale(b, 1)) EXPECT_FLOAT_EQ(v, c.limit) << c.lines;
        for (float v : Canale(b, 2)) EXPECT_FLOAT_EQ(v, c.value) << c.lines;
    }
}

TEST(FlagFIA, LowCrossingsResetAfterThirtySecondsBelow500) {
    // 1 s samples: one high sample crosses 30 once; then the engine idles
    // below 500 rpm, but for one sample at 500 in the second case.
    for (bool interrupted : {false, true}) {
        Banco b;
        WriteFile(b.app.file("FIA.txt"), ImpostazioniFIR("counter_low=1\ntrigger_low=5\n"));
        WriteFile(b.app.file("max.txt"), kTabella);
        std::vector<float> rpm = Ripeti(40, 100);
        // Only this sample is fast enough to integrate. Its excess of 30 mbar over 1 s makes
        // exactly 30, which already counts as a crossing.
        rpm[0] = 5000;
        // 500 rpm is not below 500, so the time starts again from zero. The 19 samples left after
        // it make 19000 ms, short of the reset.
        if (interrupted) rpm[20] = 500;
        b.Carica(ProvaFIA(rpm, Ripeti(40, 1030), 0));
        EXPECT_TRUE(CalcolaFIA(b));
        std::vector<float> c30 = Ripeti(40, 1);
        // 30 samples below 500 rpm make 30000 ms: the counter is reset from
        // there on (a trigger low of 5 is below 10: 30 holds).
        if (!interrupted) std::fill(c30.begin() + 30, c30.end(), 0.0f);
        EXPECT_EQ(Canale(b, 4), c30) << interrupted;
        // A counter low of 1 raises the flag at once; it stays raised.
        EXPECT_EQ(Canale(b, 0), Ripeti(40, 1)) << interrupted;
    }
}

// ---------------------------------------------------------------------------
// Rev limiter

const char* const kLimiter77 = "{\nid=77\nlimiter=9000\npts_number=4\nthreshold=2000\n}\n";

// The speed is channel 0 and the result channel 1, again marked with 7. The samples are split
// evenly among the runs, each with one lap; n should be a multiple of runs. The default freq of 5
// gives 10 ms samples.
MvqRun ProvaFMI(const std::vector<float>& engine, int16_t freq = 5, const char* name = "Engine",
                int runs = 1) {
    MvqRun r;
    r.header.dwIdLogger = 77;
    const size_t n = engine.size();
    FloatMeasure(r, name, 999, freq, engine);
    r.Math("FMI_Limiter", "", freq, static_cast<uint32_t>(n)).Floats(Ripeti(n, 7));
    const uint32_t ms = static_cast<uint32_t>(n * fixture::MvqIntervalMs(freq)) / runs;
    for (int k = 1; k <= runs; ++k) {
        r.Lap(ms, 1, static_cast<uint16_t>(k));
        r.Run(static_cast<uint16_t>(k));
    }
    return r;
}

// The total comes as text, since the report prints it in its shortest form: "0.01", "0", "12.5".
// Only the total and the limiter vary; the other values are those of the sections used in the
// tests.
std::string RigaFMI(const std::string& total, const std::string& limiter = "9000") {
    return "\t" + total + " seconds over limiter for logger id 77: with limiter " + limiter +
           ", pts_number 4 and threshold 2000\n\n";
}

// Time counts from the fourth sample in a row over the limiter, as pts_number is 4. In the first
// case samples 1 to 4 are over 9000, so sample 4 adds the first 10 ms; the fall to 8900 adds
// nothing and the channel holds 0.01 to its end.
TEST(LimiterFMI, TimeOnTheLimiter) {
    std::vector<float> long_stay{8500};
    // resize keeps the 8500 in front and appends 28 samples at 9100. The first three of them are
    // not counted, which leaves 25 * 0.5 s = 12.5 s.
    long_stay.resize(29, 9100);
    std::vector<float> long_channel(29, 0);
    for (size_t i = 4; i < 29; ++i) long_channel[i] = 0.5f * static_cast<float>(i - 3);
    struct Caso {
        std::vector<float> engine;
        int16_t freq;
        std::vector<float> channel;
        std::string total;
    } cases[] = {
        {{8500, 9100, 9200, 9150, 9300, 8900}, 5, {0, 0, 0, 0, 0.01f, 0.01f}, "0.01"},
        // A jump of the threshold or more starts no climb.
        {{6000, 9500, 9600, 9700, 9800, 9900}, 5, Ripeti(6, 0), "0"},
        {{9500, 9600, 9700, 9800, 9900}, 5, Ripeti(5, 0), "0"},
        // ... until the speed falls to the limiter and climbs again.
        {{6000, 9500, 9600, 9700, 9000, 9100, 9200, 9300, 9400}, 5, {0, 0, 0, 0, 0, 0, 0, 0, 0.01f}, "0.01"},
        // 500 ms samples: 25 counted.
        {long_stay, 1, long_channel, "12.5"},
    };
    for (const Caso& c : cases) {
        Banco b;
        WriteFile(b.app.file("FMI-limiter.txt"), kLimiter77);
        b.Carica(ProvaFMI(c.engine, c.freq));
        // The argument is the number of the channel to fill, FMI_Limiter.
        EXPECT_TRUE(b.runs->CalcolaMisuraLimiterFMI(1));
        const std::vector<float> got = Samples(b.mvq, 1);
        // Stops the test on a different length, before the loop below indexes both series.
        ASSERT_EQ(got.size(), c.channel.size());
        for (size_t i = 0; i < got.size(); ++i) EXPECT_FLOAT_EQ(got[i], c.channel[i]) << c.total << " " << i;
        EXPECT_EQ(b.Leggi("FMI-output.txt"), b.Testata() + RigaFMI(c.total));
    }
}

// A missing 'Engine' channel gives false, and the name must match in case. A bad pts_number gives
// true with a record of its own. In both situations the channel keeps its 7.
TEST(LimiterFMI, RefusalsAndTheUnknownLogger) {
    // Called on the spot with "2" to build the record for that value. The case with -1 spells its
    // record out, because the number is read as unsigned and printed as 4294967295.
    const std::string points = [](const char* n) {
        return std::string("\tBad 'pts_number' value (") + n +
               ") for logger id 77, please edit file FMI-limiter.txt and correct the values of its section "
               "\n{\nid=77\npts_number=4\n}\n\n\n";
    }("2");
    struct Caso {
        std::string settings;
        const char* engine;
        bool ok;
        std::string record;
    } cases[] = {
        {kLimiter77, "Engine2", false, "\tCan't find any 'Engine' channel\n\n"},
        {kLimiter77, "engine", false, "\tCan't find any 'Engine' channel\n\n"},
        {"{\nid=77\npts_number=2\n}\n", "Engine", true, points},
        {"{\nid=77\npts_number=-1\n}\n", "Engine", true,
         "\tBad 'pts_number' value (4294967295) for logger id 77, please edit file FMI-limiter.txt and "
         "correct the "
         "values of its section \n{\nid=77\npts_number=4\n}\n\n\n"},
    };
    for (const Caso& c : cases) {
        Banco b;
        WriteFile(b.app.file("FMI-limiter.txt"), c.settings);
        b.Carica(ProvaFMI(Ripeti(6, 9500), 5, c.engine));
        EXPECT_EQ(b.runs->CalcolaMisuraLimiterFMI(1), c.ok) << c.settings;
        EXPECT_EQ(b.Leggi("FMI-output.txt"), b.Testata() + c.record) << c.settings;
        EXPECT_EQ(Samples(b.mvq, 1), Ripeti(6, 7)) << c.settings;
    }

    // A logger without a section: the first run appends one and is left;
    // the second reads it.
    Banco b;
    WriteFile(b.app.file("FMI-limiter.txt"), "{\nid=5\n}\n");
    std::vector<float> engine = Ripeti(12, 8000);
    // The second run, samples 6 to 11, goes to 12500 and then 13500. The appended section sets the
    // limiter to 13000, so the climb of 1000 at sample 7 is below the threshold and counts. Had
    // the run begun at 13500, no climb would be seen.
    std::fill(engine.begin() + 6, engine.end(), 13500);
    engine[6] = 12500;
    b.Carica(ProvaFMI(engine, 5, "Engine", 2));
    EXPECT_TRUE(b.runs->CalcolaMisuraLimiterFMI(1));
    EXPECT_EQ(b.Leggi("FMI-limiter.txt"),
              "{\nid=5\n}\n\n{\nid=77\ncomment=Commento personalizzabile\nlimiter=13000\npts_number=4\n"
              "threshold=2000\n}\n\n");
    // One call handles both runs. The first leaves its opening line and an empty one, with no
    // total.
    EXPECT_EQ(b.Leggi("FMI-output.txt"), b.Testata(1) + "\n" + b.Testata(2) + RigaFMI("0.02", "13000"));
    const std::vector<float> got = Samples(b.mvq, 1);
    EXPECT_EQ(std::vector<float>(got.begin(), got.begin() + 6), Ripeti(6, 7));
    // Samples 7 to 11 are over the limiter. Sample 10 is the fourth and brings 0.01, sample 11
    // brings 0.02; sample 9 is the third and still shows 0.
    EXPECT_FLOAT_EQ(got[11], 0.02f);
    EXPECT_FLOAT_EQ(got[9], 0.0f);
}

// ---------------------------------------------------------------------------
// Export

std::vector<std::string> g_log;
// A plain function carries no state, so the lines go to the global g_log, which the test clears
// before it sets the hook.
void Hook(int, const char* text) {
    g_log.push_back(text);
}

// Samples are 20 ms apart. Speeds are multiples of 0.25 and engine speeds end in .5, both exact in
// a float, so the exported text has no rounding tails.
MvqRun ProvaExport(size_t n, int runs = 1, uint32_t lapMs = 0) {
    MvqRun r;
    r.Names("Car", "Track", "Ann", "Test");
    std::vector<float> engine(n), speed(n);
    for (size_t i = 0; i < n; ++i) {
        engine[i] = 1000.5f + static_cast<float>(i);
        speed[i] = 0.25f * static_cast<float>(i);
    }
    FloatMeasure(r, "Engine", 999, 4, engine).Unit("rpm");
    FloatMeasure(r, "Speed", 999, 4, speed).Unit("km/h");
    // A lapMs of 0 makes the runs fit the samples: 20 samples in 2 runs give 200 ms each. Another
    // value makes a run that ends after its data.
    const uint32_t ms = lapMs ? lapMs : static_cast<uint32_t>(n * 20) / runs;
    for (int k = 1; k <= runs; ++k) {
        r.Lap(ms, 1, static_cast<uint16_t>(k));
        r.Run(static_cast<uint16_t>(k));
    }
    return r;
}

// A field is followed by a comma and a space, the last one of a line too. With no rows the table
// is just its two header lines.
std::string Tabella(const std::vector<std::string>& names, const std::vector<std::string>& units,
                    const std::vector<std::vector<std::string>>& rows) {
    std::string t;
    for (const auto& line : {names, units}) {
        for (const auto& f : line) t += f + ", ";
        t += "\n";
    }
    for (const auto& row : rows) {
        for (const auto& f : row) t += f + ", ";
        t += "\n";
    }
    return t;
}

TEST(ExportTCR, Tables) {
    const std::string settingsPath = "{app}/Exporter.txt";
    std::vector<std::vector<std::string>> fifty;
    // Without frq the export keeps a 20 ms period, so all 50 samples appear as they are.
    for (int i = 0; i < 50; ++i) {
        std::ostringstream a, s;
        a << 1000.5f + i;
        s << 0.25f * i;
        fifty.push_back({a.str(), s.str()});
    }
    // At frq=10 the period is 100 ms, every fifth sample: 5 * 0.25 = 1.25 a row, and 1000 ms give
    // 10 rows. At frq=25 it is 40 ms: 200 ms of data give 5 rows, though the run claims 2000 ms.
    // In the file of two runs the second starts at sample 10, hence 2.5 and 3.75.
    struct Caso {
        std::string settings;
        MvqRun file;
        bool ok;
        std::string table;
    } cases[] = {
        {"ch=Engine\nch=Speed\n", ProvaExport(50), true,
         Tabella({"Engine", "Speed"}, {"rpm", "km/h"}, fifty)},
        // Named twice, a missing name skipped; 10 Hz.
        {"ch=Speed\nch=Nothing\nch=Speed\nfrq=10\n", ProvaExport(50), true,
         Tabella({"Speed", "Speed"}, {"km/h", "km/h"},
                 {{"0", "0"},
                  {"1.25", "1.25"},
                  {"2.5", "2.5"},
                  {"3.75", "3.75"},
                  {"5", "5"},
                  {"6.25", "6.25"},
                  {"7.5", "7.5"},
                  {"8.75", "8.75"},
                  {"10", "10"},
                  {"11.25", "11.25"}})},
        // A run shorter than the period: the headers alone.
        {"ch=Engine\nfrq=1\n", ProvaExport(40), true, Tabella({"Engine"}, {"rpm"}, {})},
        // A run longer than the test: rows over the test's 200 ms.
        {"ch=Speed\nfrq=25\n", ProvaExport(10, 1, 2000), true,
         Tabella({"Speed"}, {"km/h"}, {{"0"}, {"0.5"}, {"1"}, {"1.5"}, {"2"}})},
        // Two runs: the second one's table.
        {"ch=Speed\nfrq=10\n", ProvaExport(20, 2), true, Tabella({"Speed"}, {"km/h"}, {{"2.5"}, {"3.75"}})},
        {"ch=engine\n", ProvaExport(50), false,
         "No valid channel name for racer [Ann] in file: " + settingsPath +
             "\nPlease notice that channels names are case sensitive"},
        {"{\nracer=Bob\nch=Engine\n}\n", ProvaExport(50), false,
         "Please doublecheck parameters for racer [Ann] in file: " + settingsPath},
    };
    for (Caso& c : cases) {
        Banco b;
        WriteFile(b.app.file("Exporter.txt"), c.settings);
        b.Carica(c.file);
        EXPECT_EQ(b.runs->EsportaAsciiPerTcr(), c.ok) << c.settings;
        std::string table = c.table;
        const size_t at = table.find("{app}");
        if (at != std::string::npos) table.replace(at, 5, b.app.path());
        // When the export is refused, the message takes the place of the table in the same file.
        EXPECT_EQ(ReadFile(b.data.file("run.mvq.export.csv")), table) << c.settings;
        // The export leaves one file beside the run and no report in the application folder.
        EXPECT_EQ(b.data.list(), std::vector<std::string>{"run.mvq.export.csv"});
        EXPECT_EQ(b.app.list(), std::vector<std::string>{"Exporter.txt"});
    }
}

TEST(ExportTCR, UnwritableTableIsFalse) {
    g_log.clear();
    qel::SetLogHook(Hook);
    Banco b;
    WriteFile(b.app.file("Exporter.txt"), "ch=Engine\n");
    // The folder "missing" is not created, so the table cannot be opened for writing.
    b.Carica(ProvaExport(50), b.data.path() + "/missing");
    EXPECT_FALSE(b.runs->EsportaAsciiPerTcr());
    // Taken off before the assertions: a failed ASSERT returns at once and would leave the hook
    // set for later tests.
    qel::SetLogHook(nullptr);
    ASSERT_EQ(g_log.size(), 1u);
    EXPECT_EQ(g_log[0],
              "WARN:  channel export not written: " + b.data.path() + "/missing/run.mvq.export.csv\n");
    EXPECT_TRUE(b.data.list().empty());
}

TEST(ExportTCR, NumbersInTheClassicLocale) {
    std::locale comma;
    try {
        comma = std::locale("de_DE.utf8");
    } catch (const std::runtime_error&) {
        GTEST_SKIP() << "no de_DE.utf8 locale";
    }
    // Streams made from here on would write 1000,5 by default. The former locale returns right
    // after the export and before the checks, so it holds for them and for later tests.
    const std::locale before = std::locale::global(comma);
    Banco b;
    WriteFile(b.app.file("Exporter.txt"), "ch=Engine\nfrq=50\n");
    b.Carica(ProvaExport(2));
    const bool ok = b.runs->EsportaAsciiPerTcr();
    std::locale::global(before);
    EXPECT_TRUE(ok);
    EXPECT_EQ(ReadFile(b.data.file("run.mvq.export.csv")),
              Tabella({"Engine"}, {"rpm"}, {{"1000.5"}, {"1001.5"}}));
}

}  // namespace
