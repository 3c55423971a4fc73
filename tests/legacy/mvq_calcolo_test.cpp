// Measure values and math measures of the run file model, over the sensor
// service and the math engine in a child process (metric units).
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "MvqGestMathChan.h"
#include "MvqMathChan.h"
#include "MvqMisura.h"
#include "MvqRun.h"
#include "log.h"
#include "mvq_test_support.h"
#include "qel_strlcpy.h"
#include "sensors_test_support.h"

namespace {

using fixture::MvqRun;
using mvq_test::Load;
using mvq_test::Samples;

// Lines caught by Hook. It is global because the hook is a plain function pointer and cannot carry
// state, so a test clears it before the call it wants to watch.
std::vector<std::string> g_log;
void Hook(int, const char* text) {
    g_log.push_back(text);
}

// A model over the service (and an engine when asked), its application
// directory a folder of the scratch folder.
struct Modello {
    // The order of the members matters: mvq receives the vehicle and the engine, so they are built
    // before it and destroyed after it. The sensor service comes from outside and must outlive the
    // model.
    CTipoVeicolo vehicle{0, 0};
    CMvqGestMathChan engine;
    CMvq mvq;
    Modello(CSensori& s, bool withEngine = true)
        : engine(*s.GetSistemaMisura(), "app"), mvq("app", vehicle, &s, withEngine ? &engine : nullptr, -1) {}
};

// Describes a math measure as the user would enter it. Frequency codes used here: 2 is 10 Hz, 3 is
// 20 Hz and 4 is 50 Hz.
MVQDESCMISMATH Definizione(const char* name, const char* formula, uint16_t freq = 2, uint16_t cat = 1) {
    MVQDESCMISMATH d;
    d.dwInUso = 1;
    qel_strlcpy(d.szNome, name, sizeof d.szNome);
    // The buffer is cleared first so that the bytes behind the formula's end are zero and not
    // leftovers from the stack.
    std::memset(d.szFormula, 0, sizeof d.szFormula);
    qel_strlcpy(d.szFormula, formula, sizeof d.szFormula);
    d.wCodiceFrequenza = freq;
    d.wCategoria = cat;
    return d;
}

// A physical measure of bit patterns: a single bit k gives k + 1.
fixture::MvqMeasure& Bits(MvqRun& r, const std::string& name, int16_t freq,
                          const std::vector<uint16_t>& raw) {
    fixture::MvqMeasure& m = r.Measure(name, "", 999, freq).Raw(raw);
    // With this flag and sensor 999 the low byte is read as a set of bits instead of being
    // converted by a sensor.
    m.rec2.bNoConversione = 1;
    return m;
}

// The length is limited to the field's 256 bytes, so a formula that fills the field without a
// terminator is still read within bounds.
std::string Formula(const CMvq& m, int i) {
    return std::string(m.m_pDescMisure[i].szFormula, strnlen(m.m_pDescMisure[i].szFormula, 256));
}

std::string Nome(const CMvq& m, int i) {
    return std::string(m.m_pDescMisure[i].szNome, strnlen(m.m_pDescMisure[i].szNome, 20));
}

TEST(MvqValori, BitPatternsAndRawOnly) {
    sensors_test::InService(false, [](CSensori& s, CDBSensori&) {
        MvqRun r(600);
        r.Measure("Bits", "", 999, 2).Raw({0x00, 0x06, 0x81, 0xFF, 0x3306});
        r.measures[0].rec2.bNoConversione = 1;
        r.Lap(1000);
        r.Run(1);
        Modello m(s, false);
        Load(m.mvq, r);
        // The second argument selects the result: 0 gives the final values, 1 stops at the raw
        // ones.
        EXPECT_EQ(m.mvq.CalcolaMisura(0, 0), 1);
        // Only the low byte counts.
        EXPECT_EQ(Samples(m.mvq, 0), (std::vector<float>{0, 23, 18, 12345678, 23}));
        EXPECT_EQ(m.mvq.CalcolaMisura(0, 1), 1);
        // The raw values keep the whole word, 0x3306 included.
        EXPECT_EQ(Samples(m.mvq, 0), (std::vector<float>{0, 6, 0x81, 0xFF, 0x3306}));
        // Without a sensor service the values are cleared and the computation fails.
        m.mvq.SetGestori(nullptr, nullptr);
        EXPECT_EQ(m.mvq.CalcolaMisura(0, 1), 0);
        // Five zeros: the earlier results may not remain visible after a failed computation.
        EXPECT_EQ(Samples(m.mvq, 0), std::vector<float>(5, 0.0f));
    });
}

TEST(MvqValori, GainOffsetPassesAndNegation) {
    sensors_test::InService(false, [](CSensori& s, CDBSensori&) {
        std::vector<uint16_t> raw(30);
        // Scattered values from 0 to 10, so that each pass of the filter changes them.
        for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<uint16_t>((i * 37) % 11);
        struct Case {
            uint16_t smooth;
            float gain, offset;
            bool negate;
            // Expected low-pass runs. In these cases bits 5 to 7 of the setting do not count, so
            // 0xE0 | 2 gives 2 passes. What remains is used from 1 to 10; 11, 0x1F and 0x400 | 3
            // give none.
            int passes;
        };
        const Case cases[] = {
            {0, 1, 0, false, 0},         {0, 2, 1, false, 0},        {1, 1, 0, false, 1},
            {10, 0.5f, -3, false, 10},   {11, 1, 0, false, 0},       {0x1F, 1, 0, false, 0},
            {0x400 | 3, 1, 0, false, 0}, {0xE0 | 2, 1, 0, false, 2}, {0, 2, 1, true, 0},
            {1, 1, 0, true, 1},
        };
        for (const auto& c : cases) {
            MvqRun r(600);
            r.Measure("M", "", 999, 2).Raw(raw);
            r.measures[0].rec.wSmooth = c.smooth;
            r.measures[0].rec.fGuadagno = c.gain;
            r.measures[0].rec.fOffset = c.offset;
            r.measures[0].rec2.bNega = c.negate;
            r.Lap(3000);
            r.Run(1);
            Modello m(s, false);
            Load(m.mvq, r);
            m.mvq.CalcolaMisura(0, 1);
            std::vector<float> want(raw.size());
            // The expected values follow the model's order: gain and offset first, then the filter
            // passes, and the sign last.
            for (size_t i = 0; i < raw.size(); ++i) want[i] = raw[i] * c.gain + c.offset;
            CFiltri f;
            for (int k = 0; k < c.passes; ++k) f.PassaBasso(want.data(), static_cast<unsigned>(want.size()));
            if (c.negate)
                for (float& x : want) x = -x;
            // An exact comparison works because both sides do the same float operations in the
            // same order.
            EXPECT_EQ(Samples(m.mvq, 0), want) << c.smooth << " " << c.gain << " " << c.negate;
        }
    });
}

// Converted values take the gain and offset after the conversion, whichever
// road they take: a measure of another sensor between them keeps its own.
TEST(MvqValori, GainOffsetAfterConversion) {
    sensors_test::InService(false, [](CSensori& s, CDBSensori&) {
        std::vector<uint16_t> raw(300);
        for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<uint16_t>((i * 37) % 1000);
        struct Case {
            uint16_t sensor;
            float gain, offset;
        };
        const Case cases[] = {{7, 0.5f, -3}, {7, -1, 0}, {0, 2, 1}, {5, 3, 0.25f}, {12, 1, 0}};
        for (const auto& c : cases) {
            MvqRun r(600);
            r.Measure("A", "", c.sensor, 2).Raw(raw);
            // The second measure has the same raw data but its own sensor, gain and offset. A gain
            // carried over from the first one would show up here.
            r.Measure("B", "", 7, 2).Raw(raw);
            r.measures[0].rec.fGuadagno = c.gain;
            r.measures[0].rec.fOffset = c.offset;
            r.measures[1].rec.fGuadagno = 4;
            r.measures[1].rec.fOffset = 1;
            r.Lap(3000);
            r.Run(1);
            Modello m(s, false);
            Load(m.mvq, r);
            const float gains[2][2] = {{c.gain, c.offset}, {4, 1}};
            for (int i = 0; i < 2; ++i) {
                m.mvq.CalcolaMisura(i, 0);
                // A new copy for each measure, because the conversion takes a pointer it may write
                // through.
                std::vector<short> grezzi(raw.begin(), raw.end());
                std::vector<float> want(raw.size());
                char udm[] = "";
                // Converts the whole array with the service alone. The gain and offset are applied
                // afterwards, which fixes the order the model has to follow.
                s.ConversioneMisuraAnalisiNew(i == 0 ? c.sensor : 7, m.mvq.m_pDescMisure[i].fParametri, udm,
                                              grezzi.data(), static_cast<unsigned>(grezzi.size()),
                                              want.data());
                for (float& x : want) x = x * gains[i][0] + gains[i][1];
                const std::vector<float> got = Samples(m.mvq, i);
                ASSERT_EQ(got.size(), want.size());
                // Compares bit patterns. Unlike ==, this tells 0 from -0 and accepts a NaN that is
                // the same on both sides. It stops at the first difference, so one fault does not
                // print 300 lines.
                for (size_t k = 0; k < want.size(); ++k)
                    ASSERT_EQ(std::memcmp(&got[k], &want[k], sizeof(float)), 0)
                        << c.sensor << " " << i << " " << k << " " << got[k] << " " << want[k];
            }
        }
    });
}

TEST(MvqValori, SpeedRamps) {
    mvq_test::Model m;
    struct Case {
        const char* what;
        std::vector<float> v;
        // Milliseconds between samples. The filter looks 2 s ahead, which is 4 samples at 500 ms
        // and 200 at 10 ms.
        short interval;
        // A value that holds and then changes is replaced by a straight line to the new value. In
        // 2, 2, 2, 5 the change is three samples away, so the step is (5 - 2) / 3 = 1 and the
        // result is 2, 3, 4, 5.
        std::vector<float> want;
        // In these cases the size minus the samples in 2 s, such as 8 - 4 = 4, or the full size
        // when the data is too short or the interval is 0.
        uint32_t result;
    };
    const float nan = std::nanf("");
    const Case cases[] = {
        {"fewer samples than 2 s", {0, 0, 5, 5, 5, 8}, 10, {0, 0, 5, 5, 5, 8}, 6},
        {"a ramp over a short stretch", {2, 2, 2, 5, 5, 5, 5, 5}, 500, {2, 3, 4, 5, 5, 5, 5, 5}, 4},
        {"zeros start no ramp", {0, 0, 0, 6, 6, 6, 6, 6}, 500, {0, 0, 0, 6, 6, 6, 6, 6}, 4},
        // Each later start sees a shorter stretch.
        {"a 2 s stretch ramps from its second sample",
         {2, 2, 2, 2, 5, 5, 5, 5},
         500,
         {2, 2, 3, 4, 5, 5, 5, 5},
         4},
        {"one change per sample", {1, 2, 3, 4, 5, 6}, 500, {1, 2, 3, 4, 5, 6}, 2},
        {"two ramps", {4, 4, 8, 8, 8, 2, 2, 2, 2, 2}, 500, {4, 6, 8, 6, 4, 2, 2, 2, 2, 2}, 6},
        {"a zero interval changes nothing", {2, 2, 5}, 0, {2, 2, 5}, 3},
    };
    for (const auto& c : cases) {
        // The filter works in place, so it gets a copy of the case's data.
        std::vector<float> v = c.v;
        EXPECT_EQ(m.mvq.CalcolaFiltroSpeed(v.data(), static_cast<uint32_t>(v.size()), c.interval), c.result)
            << c.what;
        EXPECT_EQ(v, c.want) << c.what;
    }
    // A NaN start ramps to the next value (NaN along the way).
    std::vector<float> v = {nan, nan, 3, 3, 3, 3};
    m.mvq.CalcolaFiltroSpeed(v.data(), 6, 500);
    // The NaN must not spread past the end of the ramp.
    EXPECT_EQ(v[2], 3.0f);
}

TEST(MvqValori, JunctionCompensationByAShortReference) {
    sensors_test::InService(false, [](CSensori& s, CDBSensori&) {
        const std::vector<uint16_t> tc = {100, 200, 300, 400, 500, 600};
        // Without a junction measure, and with one of 3 samples or none.
        std::vector<float> alone;
        {
            // Reference run without a junction measure, so that the difference in the later runs
            // is the compensation alone.
            MvqRun r(600);
            r.Measure("TC", "", 3, 2).Raw(tc);
            r.Lap(1000);
            r.Run(1);
            Modello m(s, false);
            Load(m.mvq, r);
            m.mvq.CalcolaMisura(0, 0);
            alone = Samples(m.mvq, 0);
        }
        for (size_t n : {size_t(3), size_t(0)}) {
            MvqRun r(600);
            r.Measure("TC", "", 3, 2).Raw(tc);
            // Sensor 45 makes this the junction reference. It is shorter than the thermocouple's 6
            // samples, or empty.
            r.Measure("Junction", "", 45, 2)
                .Raw(std::vector<uint16_t>(n, 2000))
                .Count(static_cast<uint32_t>(n));
            r.Lap(1000);
            r.Run(1);
            Modello m(s, false);
            Load(m.mvq, r);
            // The header now claims 100 s, far more than the samples cover. The compensation has
            // to go by the junction's sample count, not by the duration.
            m.mvq.m_descprova.dwDurata = 100000;
            EXPECT_EQ(m.mvq.GetCanaleGF(), 1);
            m.mvq.CalcolaMisura(0, 0);
            const std::vector<float> v = Samples(m.mvq, 0);
            const float* g = m.mvq.m_ppFloat[1];
            for (size_t j = 0; j < tc.size(); ++j) {
                // After its last sample the junction value is held: samples 3 to 5 use g[2]. The
                // test for 0 comes first because n - 1 would wrap to a huge index.
                const float add = n == 0 ? 0.0f : g[std::min(j, n - 1)];
                EXPECT_FLOAT_EQ(v[j], alone[j] + add) << n << " " << j;
            }
            if (n) {
                // Makes sure there is a compensation at all; with a zero junction value the
                // comparison above would prove nothing.
                EXPECT_NE(g[0], 0.0f);
            }
        }
    });
}

TEST(MvqMatematiche, AddUpdateRemove) {
    sensors_test::InService(false, [](CSensori& s, CDBSensori&) {
        MvqRun r(600);
        Bits(r, "A", 2, {1, 2, 4, 8, 16, 32, 64, 128, 1, 2});  // 1 to 8, 1, 2
        Bits(r, "B", 3, std::vector<uint16_t>(20, 8));         // 4
        r.Lap(1000);
        r.Run(1);
        Modello m(s);
        Load(m.mvq, r);
        CMvq& q = m.mvq;
        q.CalcolaMisura(0, 0);
        q.CalcolaMisura(1, 0);
        // The two physical measures take 10 + 20 floats. The math measures are placed behind these
        // 30, and the sizes below are counted from here.
        const uint32_t floatBytes = q.m_descprova.dwDimFloat;
        // At 10 Hz: 10 samples from A, 10 from B at 20 Hz.
        EXPECT_EQ(q.CalcolaCampioniCanaleMatematico(10), 10u);
        // The argument is a frequency in Hz, not a code: one second at 50 Hz needs 50 samples.
        EXPECT_EQ(q.CalcolaCampioniCanaleMatematico(50), 50u);

        ASSERT_EQ(q.AggiungiCanaleMatematico(Definizione("Twice", "A * 2"), 0, 0), 1);
        EXPECT_EQ(q.GetNMisure(), 3);
        EXPECT_EQ(+q.m_descprova.nMisureMatematiche, 1);
        // 10 samples of 4 bytes are added.
        EXPECT_EQ(+q.m_descprova.dwDimFloat, floatBytes + 40);
        EXPECT_EQ(q.m_ppFloat[2], q.m_pFloat + 30);
        // Sensor 71 stands for a math measure.
        EXPECT_EQ(+q.m_pDescMisure[2].wSensore, 71);
        EXPECT_EQ(+q.m_pDescMisure[2].b689, 255);
        EXPECT_EQ(+q.m_pDescMisure[2].dwPredefinita, 0u);
        EXPECT_EQ(+q.m_descprova.dwLunghezzaFile, q.CalcolaLunghezzaFile());
        EXPECT_EQ(q.m_dwModificato, 1u);
        ASSERT_NE(q.GetMisure(), nullptr);
        EXPECT_EQ(q.GetMisure()->GetCount(), 3u);
        EXPECT_EQ(Samples(q, 2), (std::vector<float>{2, 4, 6, 8, 10, 12, 14, 16, 2, 4}));
        // The physical values stay where they were.
        EXPECT_EQ(Samples(q, 0)[7], 8.0f);

        // The formula uses another math measure, so that one must hold values already. At 20 Hz
        // the first sample is 2 + 4 and the last one is 4 + 4.
        ASSERT_EQ(q.AggiungiCanaleMatematico(Definizione("Sum", "Twice + B", 3), 0, 0), 1);
        EXPECT_EQ(+q.m_pDescMisure[3].dwNumCampioni, 20u);
        EXPECT_EQ(Samples(q, 3)[0], 6.0f);
        EXPECT_EQ(Samples(q, 3)[19], 8.0f);

        // Update at 50 Hz: 50 samples, the area resized, everything recomputed.
        ASSERT_EQ(q.AggiornaCanaleMatematico(Definizione("Twice", "A * 3", 4), 2), 1);
        EXPECT_EQ(+q.m_pDescMisure[2].dwNumCampioni, 50u);
        EXPECT_EQ(+q.m_descprova.dwDimFloat, floatBytes + 4 * (50 + 20));
        EXPECT_EQ(q.m_ppFloat[3], q.m_pFloat + 80);
        EXPECT_EQ(Samples(q, 0)[7], 8.0f);
        EXPECT_EQ(Samples(q, 2)[0], 3.0f);
        EXPECT_EQ(Samples(q, 2)[49], 6.0f);
        EXPECT_EQ(Formula(q, 2), "A * 3");

        // Removing re-points the measures after it.
        EXPECT_EQ(q.EliminaCanaleMatematico(1), -1);
        EXPECT_EQ(q.EliminaCanaleMatematico(4), -1);
        EXPECT_EQ(q.EliminaCanaleMatematico(-1), -1);
        EXPECT_EQ(q.EliminaCanaleMatematico(2), 0);
        EXPECT_EQ(q.GetNMisure(), 3);
        EXPECT_EQ(+q.m_descprova.nMisureMatematiche, 1);
        EXPECT_EQ(Nome(q, 2), "Sum");
        // "Sum" moves up to index 2 and takes over the floats right behind the physical ones.
        EXPECT_EQ(q.m_ppFloat[2], q.m_pFloat + 30);
        EXPECT_EQ(+q.m_descprova.dwDimFloat, floatBytes + 80);
        EXPECT_EQ(q.GetMisure()->GetCount(), 3u);
        // "Twice" is gone: the formula fails and the measure holds zeros.
        EXPECT_EQ(Samples(q, 2), std::vector<float>(20, 0.0f));
    });
}

TEST(MvqMatematiche, Refusals) {
    sensors_test::InService(false, [](CSensori& s, CDBSensori&) {
        MvqRun r(600);
        r.Measure("A", "", 999, 2).Raw({1, 2, 3});
        r.Lap(1000);
        r.Run(1);
        struct Case {
            const char* what;
            // A plain function pointer, which lambdas without captures convert to. The damage is
            // done after loading, so the file itself is good and only the header in memory is off.
            void (*damage)(CMvq&);
        };
        const Case cases[] = {
            {"no float area", [](CMvq& q) { q.m_descprova.dwDimFloat = 0; }},
            {"no raw area", [](CMvq& q) { q.m_descprova.dwDimRaw = 0; }},
            {"beyond the u32 byte count", [](CMvq& q) { q.m_descprova.dwDimFloat = 0xFFFFFFF0u; }},
            {"beyond the cap", [](CMvq& q) { q.m_descprova.dwDimFloat = (1u << 30) - 4; }},
            {"past 32767 measures", [](CMvq& q) { q.m_descprova.nMisure = 32767; }},
        };
        for (const auto& c : cases) {
            Modello m(s);
            Load(m.mvq, r);
            CMvq& q = m.mvq;
            c.damage(q);
            // Taken after the damage. A refusal must leave the header byte for byte as it was and
            // keep both areas at their old addresses, so the checks come before any memory is
            // replaced.
            const ST_DESCPROVA before = q.m_descprova;
            const ST_DESCMISURE* records = q.m_pDescMisure;
            const float* area = q.m_pFloat;
            EXPECT_EQ(q.AggiungiCanaleMatematico(Definizione("X", "A"), 0, 0), 0) << c.what;
            EXPECT_EQ(std::memcmp(&before, &q.m_descprova, sizeof before), 0) << c.what;
            EXPECT_EQ(q.m_pDescMisure, records) << c.what;
            EXPECT_EQ(q.m_pFloat, area) << c.what;
            // The list of measures is not built either; a successful add would have made it.
            EXPECT_EQ(q.GetMisure(), nullptr) << c.what;
        }
    });
}

TEST(MvqMatematiche, FileDefinitionsAndTheUpdateSwitch) {
    sensors_test::InService(false, [](CSensori& s, CDBSensori&) {
        MvqRun r(600);
        Bits(r, "A", 2, {1, 2, 4});
        r.Lap(1000);
        r.Run(1);
        for (uint32_t update : {0u, 1u}) {
            Modello m(s);
            Load(m.mvq, r);
            CMvq& q = m.mvq;
            q.CalcolaMisura(0, 0);
            // 7 is no result the calls can give here, so the checks below show that both outputs
            // were really written.
            short index = 7;
            int added = 7;
            MVQDESCMISMATH unused = Definizione("Speed", "A");
            unused.dwInUso = 0;
            // A definition not marked as in use is turned down with -1, and nothing is added.
            EXPECT_EQ(q.AggiungiCanaleMatematicoApertura(unused, &index, &added), -1);
            EXPECT_EQ(q.AggiungiCanaleMatematicoApertura(Definizione("Speed", "A", 2, 3), &index, &added), 0);
            EXPECT_EQ(index, 1);
            EXPECT_EQ(added, 1);
            // Written in lower case, yet it must meet the existing "Speed": names are compared
            // without regard to case.
            MVQDESCMISMATH again = Definizione("speed", "A * 4", 2, 3);
            again.dwAggiorna = update;
            EXPECT_EQ(q.AggiungiCanaleMatematicoApertura(again, &index, &added), 0);
            EXPECT_EQ(q.GetNMisure(), 2);
            // With the switch off, the call still returns 0 but reports index -1 and nothing
            // added, and the old formula stays.
            EXPECT_EQ(index, update ? 1 : -1);
            EXPECT_EQ(added, update ? 1 : 0);
            EXPECT_EQ(Formula(q, 1), update ? "A * 4" : "A");
            // Raw 4 has bit 2 set and gives 3, which times 4 is 12.
            EXPECT_EQ(Samples(q, 1)[2], update ? 12.0f : 3.0f);
        }
    });
}

// A file with a gear-teeth and wheel record and the sources of every
// built-in measure.
MvqRun Sorgenti(uint32_t teethA, uint32_t teethB, float wheel) {
    MvqRun r(600);
    // The three sources run at 10, 20 and 50 Hz with 10, 20 and 50 samples, so each of them covers
    // the one-second lap.
    r.Measure("Shaft", "", 77, 2).Raw(std::vector<uint16_t>(10, 100));
    r.measures[0].rec.fParametri[0] = 2000.0f;
    r.Measure("RPM", "", 0, 3).Raw(std::vector<uint16_t>(20, 100));
    r.Measure("Engine", "", 999, 4).Raw(std::vector<uint16_t>(50, 1));
    r.Lap(1000);
    ST_RUNINFO& run = r.Run(1);
    // The teeth and the wheel are fields of the drag form of the run record. The reference points
    // into r, so the values travel with the returned run.
    ST_RUNINFO_DRAG& d = reinterpret_cast<ST_RUNINFO_DRAG&>(run);
    d.dwDentiPignone = teethA;
    d.dwDentiCorona = teethB;
    d.fCirconferenza = wheel;
    return r;
}

TEST(MvqMatematiche, BuiltInRows) {
    sensors_test::InService(false, [](CSensori& s, CDBSensori&) {
        struct Case {
            int kind;
            const char* name;
            uint16_t cat, freq, dec;
            int function, position;
            const char* formula;
        };
        const Case cases[] = {
            {1, "Speed", 3, 2, 2, 19, 0, "(Shaft / 60000) * 18 * 1524 * 3.6000 / 80"},
            {2, "CVT", 1, 2, 2, 70, 0, "RPM / Shaft"},
            {3, "Drive", 1, 2, 2, 71, 0, "(1 - ((RPM - Shaft) / RPM)) * 100"},
            {4, "Linear", 1, 2, 2, 2, 11, "(deriv((((Shaft / 60000) * 18) * 1524) / 80) * 0.1020)"},
            {5, "SpeedCalc", 3, 2, 2, 19, 0, "Shaft / 40.0000"},
            {6, "FlagFIA", 8, 5, 2, 0, 0, "FlagFIA"},
            {7, "LimitFIA", 8, 5, 2, 0, 0, "LimitFIA"},
            {8, "ValFIA", 8, 5, 2, 0, 0, "ValFIA"},
            {9, "IntegFIA", 8, 5, 2, 0, 0, "IntegFIA"},
            {10, "Ctr30FIA", 8, 5, 0, 0, 0, "Ctr30FIA"},
            {11, "Ctr100FIA", 8, 5, 0, 0, 0, "Ctr100FIA"},
            {12, "FMI_Limiter", 8, 4, 3, 0, 0, "LimiterFMI"},
        };
        for (const auto& c : cases) {
            Modello m(s);
            // The tooth counts are passed with the larger one first. The formulas still multiply
            // by 18 and divide by 80, so the order in the record does not matter.
            Load(m.mvq, Sorgenti(80, 18, 1524.7f));
            CMvq& q = m.mvq;
            // The run list is a raw pointer owned by the model, so the old object is deleted
            // before the new one, made with the vehicle, takes its place.
            delete q.m_pRuns;
            q.m_pRuns = new CMvqRuns(q, m.vehicle, CFileMvq::SPAZIO_NORMALE);
            q.AssicuraPresenzaCanaleMatematico(c.kind, 1);
            // The three sources and the new measure, which is added at the end as index 3.
            ASSERT_EQ(q.GetNMisure(), 4) << c.kind;
            EXPECT_EQ(Nome(q, 3), c.name);
            EXPECT_EQ(Formula(q, 3), c.formula) << c.kind;
            EXPECT_EQ(+q.m_pDescMisure[3].wCategoria, c.cat) << c.kind;
            EXPECT_EQ(+q.m_pDescMisure[3].nFrequenza, c.freq) << c.kind;
            EXPECT_EQ(+q.m_pDescMisure[3].wTipoFunzioneMat, c.kind);
            // 2 marks a built-in measure; one entered by the user has 0.
            EXPECT_EQ(+q.m_pDescMisure[3].dwPredefinita, 2u);
            EXPECT_EQ(+q.m_pDescMisure2[3].b113, c.dec) << c.kind;
            EXPECT_EQ(+q.m_pDescMisure2[3].dwFunzione, static_cast<uint32_t>(c.function)) << c.kind;
            EXPECT_EQ(+q.m_pDescMisure2[3].dwPosizione, static_cast<uint32_t>(c.position)) << c.kind;
            // Speeds ask to be the reference speed.
            EXPECT_EQ(+q.m_descprova.nDistcode, c.cat == 3 ? 3 : -1) << c.kind;
            // The run computations are not there yet: zeros; kinds 7 to 11 write nothing.
            if (c.kind != 2 && c.kind != 3) {
                EXPECT_EQ(Samples(q, 3), std::vector<float>(q.m_pDescMisure[3].dwNumCampioni, 0.0f))
                    << c.kind;
            }
            if (c.kind == 1) {
                // The call also writes to the source measure: 80 / 18 without its fraction is 4.
                EXPECT_EQ(+q.m_pDescMisure[0].fParametri[1], 4.0f);
            }
            if (c.kind == 5) {
                // The divisor that appears in the formula as 40.0000 is stored with the shaft too.
                EXPECT_EQ(+q.m_pDescMisure[0].fParametri[0], 40.0f);
            }
        }
    });
}

TEST(MvqMatematiche, BuiltInSourcesAndWheel) {
    sensors_test::InService(false, [](CSensori& s, CDBSensori&) {
        struct Case {
            uint32_t a, b;
            // Used without its fraction: 1800.9 gives 1800. A wheel of 0, NaN or 3e9, which is
            // more than a 32-bit int holds, gives the default 1524. Tooth counts of 0 give the
            // defaults 18 and 80.
            float wheel;
            const char* formula;
        };
        const Case cases[] = {
            {18, 80, 1524.7f, "(Shaft / 60000) * 18 * 1524 * 3.6000 / 80"},
            {0, 0, 0.0f, "(Shaft / 60000) * 18 * 1524 * 3.6000 / 80"},
            {11, 33, std::nanf(""), "(Shaft / 60000) * 11 * 1524 * 3.6000 / 33"},
            {11, 33, 3e9f, "(Shaft / 60000) * 11 * 1524 * 3.6000 / 33"},
            {11, 33, 1800.9f, "(Shaft / 60000) * 11 * 1800 * 3.6000 / 33"},
        };
        for (const auto& c : cases) {
            Modello m(s);
            Load(m.mvq, Sorgenti(c.a, c.b, c.wheel));
            m.mvq.AssicuraPresenzaCanaleMatematico(1, 0);
            ASSERT_EQ(m.mvq.GetNMisure(), 4);
            EXPECT_EQ(Formula(m.mvq, 3), c.formula);
        }
        // No run record: the defaults.
        {
            MvqRun r = Sorgenti(11, 33, 1800);
            r.runs.clear();
            r.Run(1);
            Modello m(s);
            Load(m.mvq, r);
            // The run that was added again has no teeth or wheel, and the count is set to 0 as
            // well, so 11 and 33 must not appear in the formula.
            m.mvq.m_descprova2.nRun = 0;
            m.mvq.AssicuraPresenzaCanaleMatematico(1, 0);
            EXPECT_EQ(Formula(m.mvq, 3), "(Shaft / 60000) * 18 * 1524 * 3.6000 / 80");
        }
        // A comma locale writes the same formula.
        {
            // This locale writes decimals with a comma. A formula printed with it would read
            // 3,6000 and no longer match.
            ASSERT_NE(std::setlocale(LC_ALL, "de_DE.utf8"), nullptr);
            Modello m(s);
            Load(m.mvq, Sorgenti(18, 80, 1524));
            m.mvq.AssicuraPresenzaCanaleMatematico(1, 0);
            EXPECT_EQ(Formula(m.mvq, 3), "(Shaft / 60000) * 18 * 1524 * 3.6000 / 80");
            // The locale belongs to the whole process, so it is put back before other code formats
            // or reads numbers.
            std::setlocale(LC_ALL, "C");
        }
        // Missing sources and unknown kinds: one line, nothing added.
        qel::SetLogHook(&Hook);
        // 0 and 13 lie just outside the known kinds 1 to 12. The others are known but lack a
        // source in this file.
        for (int kind : {0, 13, 1, 2, 12}) {
            MvqRun r(600);
            r.Measure("Other", "", 999, 2).Raw({1, 2});
            // Kind 2 divides RPM by Shaft. With just one of the two present it must still be
            // refused.
            if (kind == 2) r.Measure("Shaft", "", 77, 2).Raw({1, 2});
            r.Lap(1000);
            r.Run(1);
            Modello m(s);
            Load(m.mvq, r);
            // Drops whatever loading may have logged, so the single line expected below comes from
            // this call.
            g_log.clear();
            m.mvq.AssicuraPresenzaCanaleMatematico(kind, 1);
            EXPECT_EQ(m.mvq.GetNMisure(), kind == 2 ? 2 : 1) << kind;
            EXPECT_EQ(g_log, std::vector<std::string>{"INFO:  QEL: Wrong math channel insertion attempt!\n"})
                << kind;
        }
        // Kind 1 beside a measure named "Speed": silently nothing.
        {
            MvqRun r = Sorgenti(18, 80, 1524);
            r.Measure("Speed", "", 999, 2).Raw({1, 2});
            Modello m(s);
            Load(m.mvq, r);
            g_log.clear();
            m.mvq.AssicuraPresenzaCanaleMatematico(1, 1);
            // The three sources and the measure named "Speed" that was already there.
            EXPECT_EQ(m.mvq.GetNMisure(), 4);
            EXPECT_TRUE(g_log.empty());
        }
        // The hook is removed so that later tests no longer fill g_log.
        qel::SetLogHook(nullptr);
    });
}

TEST(MvqMatematiche, BuiltInAgainUpdatesItsFormula) {
    sensors_test::InService(false, [](CSensori& s, CDBSensori&) {
        Modello m(s);
        Load(m.mvq, Sorgenti(18, 80, 1524));
        CMvq& q = m.mvq;
        q.AssicuraPresenzaCanaleMatematico(2, 1);
        // Copies the letter and its terminator, so the stored formula now reads "X". The next call
        // must restore it in place without adding a fifth measure.
        std::memcpy(q.m_pDescMisure[3].szFormula, "X", 2);
        q.AssicuraPresenzaCanaleMatematico(2, 1);
        EXPECT_EQ(q.GetNMisure(), 4);
        EXPECT_EQ(Formula(q, 3), "RPM / Shaft");
        // A FIA measure found at another frequency code is added anew at 5.
        q.AssicuraPresenzaCanaleMatematico(7, 1);
        q.AssicuraPresenzaCanaleMatematico(6, 1);
        ASSERT_EQ(q.GetNMisure(), 6);
        // Index 4 is "LimitFIA", the first of the two added. With another frequency code the next
        // request cannot reuse it.
        q.m_pDescMisure[4].nFrequenza = 2;
        q.AssicuraPresenzaCanaleMatematico(7, 1);
        // The total stays at 6 because the old measure is removed as the new one is appended.
        // "FlagFIA" therefore moves down from 5 to 4, and an index kept from before the call would
        // be out of date.
        ASSERT_EQ(q.GetNMisure(), 6);
        EXPECT_EQ(Nome(q, 4), "FlagFIA");
        EXPECT_EQ(Nome(q, 5), "LimitFIA");
        EXPECT_EQ(+q.m_pDescMisure[5].nFrequenza, 5);
    });
}

}  // namespace

namespace {

// A model that counts the formula evaluations of each measure.
class Contatore : public CMvq {
  public:
    using CMvq::CMvq;
    // An evaluation fetches its formula through this call, so counting the calls counts the
    // evaluations. It then passes on to the base class, which leaves the results unchanged.
    const char* GetCampoFormula(int i) const override {
        ++valutazioni[i];
        return CMvq::GetCampoFormula(i);
    }
    // Mutable because the counting happens in a const method.
    mutable std::map<int, int> valutazioni;
};

TEST(MvqMatematiche, EachNewMeasureEvaluatedOnce) {
    sensors_test::InService(false, [](CSensori& s, CDBSensori&) {
        CTipoVeicolo v(0, 0);
        // The parts of Modello are put together by hand here, since its model is a plain CMvq and
        // could not count.
        CMvqGestMathChan engine(*s.GetSistemaMisura(), "app");
        Contatore m("app", v, &s, &engine, -1);
        Load(m, Sorgenti(18, 80, 1524));
        ASSERT_EQ(m.AggiungiCanaleMatematico(Definizione("Twice", "RPM * 2"), 0, 0), 1);
        EXPECT_EQ(m.valutazioni, (std::map<int, int>{{3, 1}}));
        m.valutazioni.clear();
        m.AssicuraPresenzaCanaleMatematico(2, 1);
        ASSERT_EQ(m.GetNMisure(), 5);
        // A new measure at index 4 also makes the earlier math measure at index 3 compute again,
        // but each of them just once.
        EXPECT_EQ(m.valutazioni, (std::map<int, int>{{3, 1}, {4, 1}}));
        // Found again: computed once more.
        m.valutazioni.clear();
        m.AssicuraPresenzaCanaleMatematico(2, 1);
        EXPECT_EQ(m.valutazioni, (std::map<int, int>{{4, 1}}));
        m.valutazioni.clear();
        // With 0 as second argument a measure that is already there is not computed.
        m.AssicuraPresenzaCanaleMatematico(2, 0);
        EXPECT_TRUE(m.valutazioni.empty());
    });
}

}  // namespace
