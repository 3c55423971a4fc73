// Parsed channel: appending, reading, resampling, time shift, report, and
// the temporary sample store.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <limits>
#include <map>
#include <memory>
#include <sstream>

#include "ParsedChannel.h"
#include "support.h"

namespace {

// Times are whole microseconds, while the channel's double arrays hold seconds; ReadAll does the
// conversion, so tests can compare times exactly.
struct Sample {
    u64 t;
    float v;
};

// Reads a closed channel back through the copying call that takes arrays of seconds and values.
// The arrays get one spare element so that data() points at real storage even when the count is 0.
// The result holds as many samples as the call reports, so a refused copy shows up as an empty
// vector.
std::vector<Sample> ReadAll(CParsedChannel& c) {
    u64 n = c.GetNumValori();
    std::vector<double> t(n + 1), v(n + 1);
    u64 got = c.GetValori_dd_non_alloc(t.data(), v.data(), static_cast<s32>(n));
    std::vector<Sample> out;
    // Adding 0.5 before the cast rounds to the nearest microsecond. A time such as 0.000101 s need
    // not be exact as a double, and its product with 1e6 could fall just under 101 and be cut to
    // 100.
    for (u64 i = 0; i < got; ++i)
        out.push_back({static_cast<u64>(t[i] * 1e6 + 0.5), static_cast<float>(v[i])});
    return out;
}

// Restores an environment variable at the end of a test.
class EnvGuard {
  public:
    // Must be built before the test calls setenv, because it records the value found at this
    // moment. The text is copied, since a later setenv may invalidate the pointer that getenv
    // returned.
    explicit EnvGuard(const char* name) : m_name(name) {
        const char* v = std::getenv(name);
        m_had = v != nullptr;
        if (v) m_old = v;
    }
    // A variable that was unset is removed again rather than set to an empty string, which is why
    // m_had is kept beside m_old.
    ~EnvGuard() {
        if (m_had)
            setenv(m_name, m_old.c_str(), 1);
        else
            unsetenv(m_name);
    }

  private:
    // Only the pointer is kept, so the name has to outlive the guard; the tests pass string
    // literals.
    const char* m_name;
    bool m_had = false;
    std::string m_old;
};

}  // namespace

// Pins the result codes of AddValore: 0 for a new record, 1 for a value folded into the last
// record, 2 for a time not later than the last one. Code 3, for a closed channel, is checked in
// AppendingAfterCloseIsRefused.
TEST(ParsedChannel, AddValoreResults) {
    struct Step {
        u64 t;
        float v;
        u32 expected;
    };
    struct Case {
        const char* what;
        bool filter;
        std::vector<Step> steps;
        std::vector<u64> storedTimes;
    };
    // A fold moves the last record's time forward instead of adding a record. With 1 at 0, 10, 20
    // and 30, the first two are stored, then 20 and 30 each replace the time of the second,
    // leaving 0 and 30. With 1, 2, 2, 2 the value at 20 is stored because the record before last
    // is still 1; only the one at 30 folds, leaving 0, 10 and 30.
    const std::vector<Case> cases = {
        {"same and earlier time refused",
         false,
         {{100, 1.f, 0}, {100, 2.f, 2}, {50, 2.f, 2}, {101, 2.f, 0}},
         {100, 101}},
        {"filter folds a third equal value",
         true,
         {{0, 1.f, 0}, {10, 1.f, 0}, {20, 1.f, 1}, {30, 1.f, 1}},
         {0, 30}},
        {"filter off keeps every value", false, {{0, 1.f, 0}, {10, 1.f, 0}, {20, 1.f, 0}}, {0, 10, 20}},
        {"second equal value always stored", true, {{0, 5.f, 0}, {10, 5.f, 0}}, {0, 10}},
        {"fold needs both records equal",
         true,
         {{0, 1.f, 0}, {10, 2.f, 0}, {20, 2.f, 0}, {30, 2.f, 1}},
         {0, 10, 30}},
        {"NaN equals nothing", true, {{0, NAN, 0}, {10, NAN, 0}, {20, NAN, 0}}, {0, 10, 20}},
    };
    for (const Case& c : cases) {
        ScratchDir d;
        CParsedChannel ch("x", d.file("run.jvq"), 1, c.filter);
        for (const Step& s : c.steps) EXPECT_EQ(ch.AddValore(s.t, s.v), s.expected) << c.what << " t=" << s.t;
        // Reading comes after the close, and the stored times are compared as a whole list, so a
        // surplus record fails as surely as a missing one.
        ch.ChiusoAggiuntaValori();
        std::vector<u64> times;
        for (const Sample& s : ReadAll(ch)) times.push_back(s.t);
        EXPECT_EQ(times, c.storedTimes) << c.what;
    }
}

TEST(ParsedChannel, AddValoriStoresEvenlySpacedSamples) {
    ScratchDir d;
    CParsedChannel ch("x", d.file("run.jvq"), 1, true);
    // Three equal values with the filter on: AddValore would fold the third, so finding all three
    // later shows that the block call does not go through the filter.
    const float v[3] = {1.f, 1.f, 1.f};
    ch.AddValori(1000, 100, 3, v);
    EXPECT_EQ(ch.GetTempoMinimo(), 1000u);
    // 1000 + 3 * 100 = 1300, although the last sample lies at 1200. AddValore differs: there the
    // maximum is the time of the last sample itself.
    EXPECT_EQ(ch.GetTempoMassimo(), 1300u);  // one interval past the last sample
    ch.AddValori(5000, 100, 0, v);           // nothing
    ch.AddValori(5000, 100, 2, nullptr);     // nothing
    ch.ChiusoAggiuntaValori();
    std::vector<Sample> s = ReadAll(ch);
    ASSERT_EQ(s.size(), 3u);  // no fold, no order check
    EXPECT_EQ(s[0].t, 1000u);
    EXPECT_EQ(s[1].t, 1100u);
    EXPECT_EQ(s[2].t, 1200u);
    std::ostringstream os;
    ch.PrintAcquisitionQualityData(os);
    EXPECT_EQ(os.str(), "");  // no histogram entry from AddValori
}

// Compares the block path with a plain loop over the same values. The lengths run to 20000 and the
// signs of zero are checked bit by bit, so a faster way of finding the extremes must still give
// the answer of a value-by-value scan.
TEST(ParsedChannel, AddValoriLongBlocksKeepEveryValueAndTheExtremesInOrder) {
    struct Block {
        u64 t0;
        std::vector<float> v;
    };
    // Since 37 and 1001 share no factor, any 1001 values in a row take each whole number from
    // `from` - 500 to `from` + 500 once. The extremes therefore lie scattered inside a block and
    // not at its ends, and all the values are exact as floats.
    auto ramp = [](size_t n, float from) {
        std::vector<float> v(n);
        for (size_t i = 0; i < n; ++i) v[i] = from + static_cast<float>((i * 37) % 1001) - 500.0f;
        return v;
    };
    auto with = [](std::vector<float> v, std::initializer_list<std::pair<size_t, float>> at) {
        for (const auto& p : at) v[p.first] = p.second;
        return v;
    };
    // One zero at `at`, the other sign in the seven places after it: the
    // first zero in order decides the sign, whatever groups the values are
    // looked at in.
    auto zeros = [](std::vector<float> v, size_t at, float first) {
        v[at] = first;
        // The zeros compare equal whatever their sign, so a strict comparison keeps the first one.
        // Starting at 1000, a multiple of 8, and at 1001 puts the first zero at different places
        // within a group of eight.
        for (size_t k = 1; k < 8; ++k) v[at + k] = -first;
        return v;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Among values of 7 a zero is the minimum, among values of -7 the maximum, so one helper
    // serves both ends.
    const std::vector<float> positive(3000, 7.0f), negative(3000, -7.0f);
    struct Case {
        const char* what;
        std::vector<Block> blocks;  // every 10 us
    };
    // In the second case the first block covers 5000 * 10 = 50000 us, so the next begins just
    // where it ends. That one ends at 80000, and the third, at 200000, leaves a gap.
    const std::vector<Case> cases = {
        {"one block over many stretches", {{0, ramp(20000, 0)}}},
        {"blocks going on, then one after a gap",
         {{0, ramp(5000, 0)}, {50000, ramp(3000, 2000)}, {200000, ramp(4000, -3000)}}},
        {"a zero minimum, -0 first", {{0, zeros(positive, 1000, -0.0f)}}},
        {"a zero minimum, -0 first, one later", {{0, zeros(positive, 1001, -0.0f)}}},
        {"a zero minimum, +0 first", {{0, zeros(positive, 1000, 0.0f)}}},
        {"a zero minimum, +0 first, one later", {{0, zeros(positive, 1001, 0.0f)}}},
        {"a zero maximum, -0 first", {{0, zeros(negative, 2000, -0.0f)}}},
        {"a zero maximum, +0 first, one later", {{0, zeros(negative, 2001, 0.0f)}}},
        {"NaNs never extremes", {{0, with(ramp(9000, 0), {{3, nan}, {4000, nan}, {8999, nan}})}}},
    };
    // Compares bits because == calls -0 and +0 equal, which would hide a wrong sign.
    auto same = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (const Case& c : cases) {
        ScratchDir d;
        CParsedChannel ch("x", d.file("run.jvq"), 1, true);
        std::vector<Sample> want;
        // The starting values lie at the far ends of the float range, so the first ordinary value
        // replaces both. Comparisons with NaN are false, so a NaN changes neither.
        float mn = FLT_MAX, mx = -FLT_MAX;
        for (const Block& b : c.blocks) {
            ch.AddValori(b.t0, 10, static_cast<u32>(b.v.size()), b.v.data());
            for (size_t i = 0; i < b.v.size(); ++i) {
                want.push_back({b.t0 + 10 * i, b.v[i]});
                if (b.v[i] > mx) mx = b.v[i];
                if (b.v[i] < mn) mn = b.v[i];
            }
        }
        // The extremes are asked for while the channel is still open, so they come from appending
        // and not from reading the store back.
        EXPECT_TRUE(same(ch.GetMinimo(), mn)) << c.what << " " << ch.GetMinimo();
        EXPECT_TRUE(same(ch.GetMassimo(), mx)) << c.what << " " << ch.GetMassimo();
        const u64 last = c.blocks.back().t0 + 10 * c.blocks.back().v.size();
        EXPECT_EQ(ch.GetTempoMassimo(), last) << c.what;
        ch.ChiusoAggiuntaValori();
        const std::vector<Sample> got = ReadAll(ch);
        ASSERT_EQ(got.size(), want.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(got[i].t, want[i].t) << c.what << " " << i;
            // Any NaN is accepted for a NaN, since the value has gone from float to double and
            // back; other values must match to the bit.
            ASSERT_TRUE(same(got[i].v, want[i].v) || (std::isnan(got[i].v) && std::isnan(want[i].v)))
                << c.what << " " << i;
        }
    }
}

// With no samples the ranges are still not empty: times 0 to 1 and values -1 to 1, so a caller
// that divides by their width does not divide by zero.
TEST(ParsedChannel, EmptyChannelDefaults) {
    ScratchDir d;
    CParsedChannel ch("x", d.file("run.jvq"), 1, true);
    ch.ChiusoAggiuntaValori();
    EXPECT_EQ(ch.GetTempoMinimo(), 0u);
    EXPECT_EQ(ch.GetTempoMassimo(), 1u);
    EXPECT_EQ(ch.GetMinimo(), -1.0f);
    EXPECT_EQ(ch.GetMassimo(), 1.0f);
    EXPECT_EQ(ch.GetNumValori(), 0u);
    u32 count = 7;
    EXPECT_TRUE(ch.GetNumValoriEvery(10, 0, 100, count));
    // The count is left as the caller passed it, not cleared, and the call still returns true.
    EXPECT_EQ(count, 7u);
}

TEST(ParsedChannel, RangesAndCounts) {
    ScratchDir d;
    CParsedChannel ch("x", d.file("run.jvq"), 1, false);
    ch.AddValore(2000000, 3.5f);
    ch.AddValore(1000000 + 2000000, -2.0f);
    ch.AddValore(4000000, 9.0f);
    ch.ChiusoAggiuntaValori();
    EXPECT_EQ(ch.GetTempoMinimo(), 0u) << "closed store answers 0 until loaded";
    // The order of these calls matters: GetNumValori loads the closed store, and only after it
    // does GetTempoMinimo give the real 2000000.
    EXPECT_EQ(ch.GetNumValori(), 3u);
    EXPECT_EQ(ch.GetTempoMinimo(), 2000000u);
    EXPECT_EQ(ch.GetTempoMassimo(), 4000000u);
    EXPECT_EQ(ch.GetMinimo(), -2.0f);
    EXPECT_EQ(ch.GetMassimo(), 9.0f);
    // [from, to): a sample at from counts, one at to does not.
    EXPECT_EQ(ch.GetNumValoriFromTo(2000000, 4000000), 2u);
    // Moving both ends by one drops the sample at 2000000 and takes in the one at 4000000, so the
    // count stays 2.
    EXPECT_EQ(ch.GetNumValoriFromTo(2000001, 4000001), 2u);
    EXPECT_EQ(ch.GetNumValoriFromTo(0, 2000000), 0u);
    u32 count = 1;
    // (205 - 100) / 10 gives 10 whole steps, added to the 1 already in count. The samples play no
    // part in the number: they all lie far outside this range.
    EXPECT_TRUE(ch.GetNumValoriEvery(10, 100, 205, count));
    EXPECT_EQ(count, 1u + 10u);
}

TEST(ParsedChannel, CopiesIntoCallerArrays) {
    ScratchDir d;
    CParsedChannel ch("x", d.file("run.jvq"), 1, false);
    ch.AddValore(1000000, 1.f);
    ch.AddValore(1500000, 2.f);
    ch.AddValore(2000000, 3.f);
    ch.ChiusoAggiuntaValori();
    struct Case {
        s32 n;
        u64 expected;
    };
    // The copy is all or nothing: room for fewer than the three samples, or a negative size, gives
    // 0 and leaves the arrays at -7. More room than needed is fine, and the surplus stays
    // untouched.
    for (const Case& c : std::vector<Case>{{2, 0}, {-1, 0}, {3, 3}, {5, 3}}) {
        std::vector<double> t(6, -7.0), v(6, -7.0);
        EXPECT_EQ(ch.GetValori_dd_non_alloc(t.data(), v.data(), c.n), c.expected) << c.n;
        if (c.expected == 0) {
            EXPECT_EQ(t[0], -7.0);
            EXPECT_EQ(v[0], -7.0);
        } else {
            EXPECT_DOUBLE_EQ(t[0], 1.0);
            EXPECT_DOUBLE_EQ(t[1], 1.5);
            EXPECT_DOUBLE_EQ(v[2], 3.0);
            EXPECT_EQ(t[3], -7.0);
        }
    }
    // In range [1.0 s, 2.0 s): two samples; n limits what is written, not the result.
    std::vector<double> t(4, -7.0), v(4, -7.0);
    // The result 2 is larger than the one element written, so a caller has to limit its loop to
    // the smaller of the result and n.
    EXPECT_EQ(ch.GetValoriFromTo_dd_non_alloc(1000000, 2000000, t.data(), v.data(), 1), 2u);
    EXPECT_DOUBLE_EQ(t[0], 1.0);
    EXPECT_EQ(t[1], -7.0);
    EXPECT_EQ(ch.GetValoriFromTo_dd_non_alloc(1000000, 2000000, t.data(), v.data(), 4), 2u);
    EXPECT_DOUBLE_EQ(t[1], 1.5);
    EXPECT_EQ(t[2], -7.0);

    std::vector<SVqValoreBase<float>> recs(3);
    // The record form follows the same all-or-nothing rule: two places for three samples yield 0.
    EXPECT_EQ(ch.GetValori(recs.data(), 2), 0u);
    EXPECT_EQ(ch.GetValori(recs.data(), 3), 3u);
    EXPECT_EQ(static_cast<u64>(recs[2].tempo), 2000000u);
    EXPECT_EQ(recs[2].valore, 3.f);
}

TEST(ParsedChannel, Resampling) {
    ScratchDir d;
    CParsedChannel ch("x", d.file("run.jvq"), 1, false);
    ch.AddValore(0, 1.0f);
    ch.AddValore(10, 2.0f);
    ch.ChiusoAggiuntaValori();
    struct Case {
        const char* what;
        bool step;
        u64 dt, from, to;
        u32 first, count;
        std::vector<float> expected;  // the whole output array, 6 positions
    };
    // The grid from 0 to 20 in steps of 5 has the points 0, 5, 10 and 15. In linear form 5 lies
    // halfway between 1 and 2, giving 1.5. The point 15, past the last record, repeats the result
    // for 10 in both forms: 1 in step form, 2 in linear form. Places asked for beyond the grid are
    // cleared to 0.
    const std::vector<Case> cases = {
        {"step form", true, 5, 0, 20, 0, 6, {1.f, 1.f, 1.f, 1.f, 0.f, 0.f}},
        {"linear form", false, 5, 0, 20, 0, 6, {1.f, 1.5f, 2.f, 2.f, 0.f, 0.f}},
        {"offset and short room", false, 5, 0, 20, 2, 3, {9.f, 9.f, 1.f, 1.5f, 2.f, 9.f}},
        {"before the data", false, 5, 0, 10, 0, 2, {1.f, 1.5f, 9.f, 9.f, 9.f, 9.f}},
        {"after the data", true, 5, 20, 40, 0, 4, {0.f, 0.f, 0.f, 0.f, 9.f, 9.f}},
        {"dt 0 clears only", false, 0, 0, 20, 1, 2, {9.f, 0.f, 0.f, 9.f, 9.f, 9.f}},
    };
    for (const Case& c : cases) {
        // The 9 marks places outside first and count that must stay untouched, and tells them from
        // those cleared to 0.
        std::vector<float> out(6, 9.f);
        bool ok = c.step ? ch.GetValoriOgniScalinato(c.dt, c.from, c.to, out.data(), c.first, c.count)
                         : ch.GetValoriOgniNonScalinato(c.dt, c.from, c.to, out.data(), c.first, c.count);
        EXPECT_TRUE(ok);
        EXPECT_EQ(out, c.expected) << c.what;
    }
    // Records carry the grid times, padded ones included.
    std::vector<SVqValoreBase<float>> recs(4);
    // The flag selects the form that GetValoriOgni uses: false for linear, true for step.
    ch.SetScalinato(false);
    EXPECT_TRUE(ch.GetValoriOgni(5, 0, 20, recs.data(), 0, 4));
    EXPECT_EQ(static_cast<u64>(recs[1].tempo), 5u);
    EXPECT_EQ(recs[1].valore, 1.5f);
    EXPECT_EQ(static_cast<u64>(recs[3].tempo), 15u);
    EXPECT_EQ(recs[3].valore, 2.f);
    ch.SetScalinato(true);
    EXPECT_TRUE(ch.GetValoriOgni(5, 0, 20, recs.data(), 0, 4));
    EXPECT_EQ(recs[2].valore, 1.f);  // a record at exactly T counts from T + dt
}

TEST(ParsedChannel, TimeShiftMovesEveryTime) {
    ScratchDir d;
    CParsedChannel ch("x", d.file("run.jvq"), 7, false);
    ch.AddValore(5000, 1.f);
    ch.AddValore(8000, 2.f);
    ch.ChiusoAggiuntaValori();
    // Each time becomes time - 5000 + 1000, so 5000 turns into 1000 and 8000 into 4000. The
    // distance between samples is kept.
    ch.ImpostaNuovoInizio(5000, 1000);
    std::vector<SVqValoreBase<float>> f(2);
    ASSERT_EQ(ch.GetValori(f.data(), f.size()), 2u);
    EXPECT_EQ(static_cast<u64>(f[0].tempo), 1000u);
    EXPECT_EQ(static_cast<u64>(f[1].tempo), 4000u);
    EXPECT_EQ(ch.GetNumValori(), 2u);
    EXPECT_EQ(ch.GetTempoMinimo(), 1000u);
    EXPECT_EQ(ch.GetTempoMassimo(), 4000u);
    // A second shift works on times already moved: 4000 - 1000 + 3000 = 6000. Shifts add up and do
    // not start again from the times first appended.
    ch.ImpostaNuovoInizio(1000, 3000);
    ASSERT_EQ(ch.GetValori(f.data(), f.size()), 2u);
    EXPECT_EQ(static_cast<u64>(f[1].tempo), 6000u);
}

TEST(ParsedChannel, Attributes) {
    ScratchDir d;
    CParsedChannel ch("oil%temp%", d.file("run.jvq"), 7, false);
    EXPECT_EQ(ch.GetName(), "oil_temp_");
    EXPECT_EQ(FolderOfNameless(ch.GetStorePath()), d.path()) << "a store without a name beside the data file";
    ch.SetStrUnits(std::wstring(L"\u0143m"));  // low 8 bits: 0x43 'C'
    EXPECT_EQ(ch.GetStrUnits(), "Cm");
    EXPECT_FALSE(ch.GetUseNumDec());
    // Setting 0 decimals counts as setting them; the flag tells that apart from a number never
    // given.
    ch.SetNumDec(0);
    EXPECT_TRUE(ch.GetUseNumDec());
    EXPECT_EQ(ch.GetStrFunzione(), "");
    EXPECT_EQ(ch.GetTypeInDevice(), kTIPO_CH_TS3_GENERIC);
    EXPECT_EQ(ch.GetSampleFmt(), kSMPL_FMT_VOID);
    EXPECT_TRUE(ch.IsMemorizzato());

    struct Freq {
        float f;
        u64 interval;
        float freqAfter;
    };
    // The interval is 1000000 / f cut to whole microseconds, so 3 Hz gives 333333, yet the
    // frequency reads back as exactly 3. Zero and negative frequencies set both to 0.
    for (const Freq& c :
         std::vector<Freq>{{100.f, 10000, 100.f}, {0.f, 0, 0.f}, {-3.f, 0, 0.f}, {3.f, 333333, 3.f}}) {
        ch.SetFrequenza(c.f);
        EXPECT_EQ(ch.GetIntervallo(), c.interval) << c.f;
        EXPECT_EQ(ch.GetFrequenza(), c.freqAfter) << c.f;
    }
    ch.SetIntervallo(20000);
    EXPECT_EQ(ch.GetFrequenza(), 50.f);
    // An interval of 0 means frequency 0, not a division by zero.
    ch.SetIntervallo(0);
    EXPECT_EQ(ch.GetFrequenza(), 0.f);
    EXPECT_EQ(ch.GetIntervallo(), 0u);
}

TEST(ParsedChannel, SamplingReport) {
    ScratchDir d;
    CParsedChannel ch("Rpm", d.file("run.jvq"), 1, false);
    ch.SetIntervallo(10000);
    ch.SetIdInDevice(4);
    // Four samples make three intervals: 10000, 10000 and 20000. Two match the set period, and 2 *
    // 100 / 3 is cut to 66 %.
    for (u64 t : {0, 10000, 20000, 40000}) ch.AddValore(t, static_cast<float>(t));
    std::ostringstream os;
    ch.PrintAcquisitionQualityData(os);
    // Intervals 10 ms twice and 20 ms once; type -536 printed unsigned.
    EXPECT_EQ(os.str(),
              "\nRpm - Type: 4294966760 - Index: 4 - Period (ms): 10 - Correct Sampling Period: 66 % [ 2 out "
              "of 3 ] \n"
              "Sampling Interval:       10       20\n"
              "Number of Samples:        2        1\n");
    // The period is compared when the report is printed, so changing it affects intervals already
    // counted. None of them is 5000, and the report then uses another wording with only the total.
    ch.SetIntervallo(5000);
    std::ostringstream os2;
    ch.PrintAcquisitionQualityData(os2);
    EXPECT_NE(os2.str().find("Correct Sampling Period:  0 % - total samples: 3\n"), std::string::npos);
}

// Many intervals taking turns, more than are counted apart at once: every
// one is counted, whichever way it came.
TEST(ParsedChannel, SamplingReportCountsManyIntervalsTakingTurns) {
    ScratchDir d;
    CParsedChannel ch("Rpm", d.file("run.jvq"), 1, false);
    ch.SetIntervallo(7000);
    // The map is ordered by interval, which gives the ascending columns the report is expected to
    // print.
    std::map<u64, u64> expect;
    u64 t = 0;
    u32 x = 99;
    ch.AddValore(t, 0.f);
    for (int i = 0; i < 20000; ++i) {
        // A fixed start and unsigned wraparound give the same sequence on each run, so a failure
        // can be repeated.
        x = x * 1103515245u + 12345u;
        // Mostly a few intervals near 7 ms, now and then one of 60 others.
        const u64 ms = (x >> 16) % 8 != 0 ? 5 + (x >> 20) % 5 : 1 + (x >> 19) % 60;
        // The step is at least 1 ms, so times keep rising and AddValore has no cause to refuse a
        // sample that expect has counted.
        t += ms * 1000;
        ++expect[ms * 1000];
        ch.AddValore(t, static_cast<float>(i % 3));
        if (i % 1000 == 0) {
            // Blocks count their step once for each value after the first.
            const float v[4] = {1, 2, 3, 4};
            // The gap before the block is 3000 as well. With the three steps between its four
            // values this makes the 4 added to expect.
            t += 3000;
            ch.AddValoreOgni(t, 3000, 4, v);
            expect[3000] += 4;
            // Moves t to the block's last value, three steps after its first, so that the next
            // interval is measured from there.
            t += 9000;
        }
    }
    std::ostringstream os;
    ch.PrintAcquisitionQualityData(os);
    std::ostringstream intervals, counts;
    u64 total = 0;
    for (const auto& kv : expect) {
        intervals << std::setw(9) << kv.first / 1000;
        counts << std::setw(9) << kv.second;
        total += kv.second;
    }
    // Read after the columns are built, because operator[] would add an entry of 0 if no interval
    // of 7000 had occurred.
    const u64 right = expect[7000];
    EXPECT_EQ(os.str(), "\nRpm - Type: " + std::to_string(static_cast<u32>(ch.GetTypeInDevice())) +
                            " - Index: 0 - Period (ms): 7 - Correct Sampling Period: " +
                            std::to_string(right * 100 / total) + " % [ " + std::to_string(right) +
                            " out of " + std::to_string(total) + " ] \nSampling Interval:" + intervals.str() +
                            "\nNumber of Samples:" + counts.str() + "\n");
}

TEST(ParsedChannel, AppendingAfterCloseIsRefused) {
    ScratchDir d;
    CParsedChannel ch("x", d.file("run.jvq"), 1, false);
    ch.AddValore(10, 1.f);
    ch.ChiusoAggiuntaValori();
    // The time 20 is later than 10, so the refusal comes from the close and not from the order
    // check, which would give 2.
    EXPECT_EQ(ch.AddValore(20, 1.f), 3u);
    EXPECT_EQ(ch.GetNumValori(), 1u);
}

// --- temporary sample store ---------------------------------------------

TEST(SampleStore, BesideTheDataFileWithoutANameAndGoneAtTheEnd) {
    ScratchDir d;
    {
        // The inner block ends the channel's life before the last two checks, which look for what
        // its destructor leaves behind.
        CParsedChannel ch("x", d.file("run.jvq"), 3, false);
        const std::string store = ch.GetStorePath();
        EXPECT_EQ(FolderOfNameless(store), d.path());
        EXPECT_EQ(NamelessFilesIn(d.path()).size(), 1u);
        struct stat st;
        ASSERT_EQ(stat(store.c_str(), &st), 0);
        // Only the owner may read or write the samples, whatever folder the data file is in.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        ch.AddValore(1, 2.f);
        ch.ChiusoAggiuntaValori();
        EXPECT_FALSE(ReadFile(store).empty()) << "the samples are in the store";
        EXPECT_EQ(ReadAll(ch).size(), 1u);
        EXPECT_TRUE(d.list().empty()) << "no name in the folder, even while the channel lives";
    }
    EXPECT_TRUE(NamelessFilesIn(d.path()).empty());
    EXPECT_TRUE(d.list().empty());
}

TEST(SampleStore, TakenNameOrPlantedLinkIsLeftAlone) {
    struct Case {
        const char* what;
        bool link;
    };
    for (const Case& c : std::vector<Case>{{"regular file", false}, {"symbolic link", true}}) {
        ScratchDir d;
        ScratchDir tmp;
        EnvGuard g("TMPDIR");
        setenv("TMPDIR", tmp.path().c_str(), 1);
        const std::string beside = d.file("run.jvq.000.tmp");
        const std::string victim = d.file("victim");
        WriteFile(victim, "user data");
        if (c.link) {
            // Anything written through the link would land in victim, so its text is compared at
            // the end.
            ASSERT_EQ(symlink(victim.c_str(), beside.c_str()), 0);
        } else {
            WriteFile(beside, "user data");
        }
        {
            CParsedChannel ch("x", d.file("run.jvq"), 0, false);
            EXPECT_EQ(FolderOfNameless(ch.GetStorePath()), d.path()) << c.what << ": no name needed";
            ch.AddValore(5, 1.f);
            ch.AddValore(6, 2.f);
            ch.ChiusoAggiuntaValori();
            // Shifting and reading are included so that the check covers use of the store after
            // the close as well as the appending.
            ch.ImpostaNuovoInizio(0, 10);
            EXPECT_EQ(ReadAll(ch).size(), 2u) << c.what;
        }
        EXPECT_EQ(ReadFile(victim), "user data") << c.what;
        // The link must still be a link: replacing it with a regular file would leave victim
        // unharmed but still fail here.
        EXPECT_EQ(c.link, IsSymlink(beside)) << c.what;
        if (!c.link) {
            EXPECT_EQ(ReadFile(beside), "user data");
        }
        EXPECT_TRUE(tmp.list().empty()) << c.what;
    }
}

TEST(SampleStore, FallsBackWhenTheFolderCannotTakeIt) {
    ScratchDir d;
    ScratchDir tmp;
    EnvGuard g("TMPDIR");
    setenv("TMPDIR", tmp.path().c_str(), 1);
    WriteFile(d.file("plain"), "x");
    // The first folder does not exist and the second is a regular file, so neither can hold a
    // store and the temporary folder is used instead.
    for (const std::string& base : {d.file("missing/run.jvq"), d.file("plain/run.jvq")}) {
        {
            CParsedChannel ch("x", base, 0, false);
            EXPECT_EQ(FolderOfNameless(ch.GetStorePath()), tmp.path()) << base;
            ch.AddValore(5, 1.f);
            ch.ChiusoAggiuntaValori();
            EXPECT_EQ(ReadAll(ch).size(), 1u) << base;
            EXPECT_TRUE(tmp.list().empty()) << "no name in the temporary folder either";
        }
        EXPECT_TRUE(tmp.list().empty()) << base;
    }
}

TEST(SampleStore, SamplesStayInMemoryWhenNoStoreCanBeMade) {
    ScratchDir d;
    EnvGuard g("TMPDIR");
    // With the data folder missing as well, both places for a store fail.
    setenv("TMPDIR", d.file("no-such-folder").c_str(), 1);
    CParsedChannel ch("x", d.file("missing/run.jvq"), 0, true);
    // An empty path is the sign that there is no file; the channel itself stays valid, and
    // closing, shifting and reading work as with a store.
    EXPECT_EQ(ch.GetStorePath(), "");
    EXPECT_TRUE(ch.IsMemValid());
    ch.AddValore(1000, 1.f);
    ch.AddValore(2000, 2.f);
    ch.ChiusoAggiuntaValori();
    ch.ImpostaNuovoInizio(1000, 0);
    std::vector<Sample> s = ReadAll(ch);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].t, 0u);
    EXPECT_EQ(s[1].v, 2.f);
    // Closing ends appending for samples held in memory too.
    EXPECT_EQ(ch.AddValore(5000, 1.f), 3u);
    EXPECT_TRUE(d.list().empty());
}

// The store has no name: files put later at the names a store once had
// are neither read, written nor removed.
TEST(SampleStore, FilesLaterPutAtTheOldStoreNamesAreLeftAlone) {
    ScratchDir d;
    const std::string victim = d.file("victim");
    WriteFile(victim, std::string(24, 'v'));
    {
        CParsedChannel a("x", d.file("run.jvq"), 0, false);
        CParsedChannel b("y", d.file("run.jvq"), 1, false);
        a.AddValore(1, 1.f);
        b.AddValore(1, 1.f);
        a.ChiusoAggiuntaValori();
        b.ChiusoAggiuntaValori();
        // The files appear after the close and before the first read. A channel that opened its
        // store again by name would now get this text, or the contents of victim, instead of its
        // own sample.
        WriteFile(d.file("run.jvq.000.tmp"), "someone else's");
        ASSERT_EQ(symlink(victim.c_str(), d.file("run.jvq.001.tmp").c_str()), 0);
        EXPECT_EQ(a.GetNumValori(), 1u);
        EXPECT_EQ(b.GetNumValori(), 1u);
        a.ImpostaNuovoInizio(0, 5);
        b.ImpostaNuovoInizio(0, 5);
        EXPECT_EQ(ReadAll(a).size(), 1u);
    }
    EXPECT_EQ(ReadFile(victim), std::string(24, 'v'));
    EXPECT_TRUE(IsSymlink(d.file("run.jvq.001.tmp")));
    EXPECT_EQ(ReadFile(d.file("run.jvq.000.tmp")), "someone else's");
}

TEST(SampleStore, TwoChannelsOfOneFileNeverShareAStore) {
    ScratchDir d;
    ScratchDir tmp;
    EnvGuard g("TMPDIR");
    setenv("TMPDIR", tmp.path().c_str(), 1);
    auto a = std::make_unique<CParsedChannel>("x", d.file("run.jvq"), 0, false);
    // The same folder and number, with the path spelled differently, so comparing path texts could
    // not reveal that both channels belong to one data file.
    auto b = std::make_unique<CParsedChannel>("x", d.path() + "/./run.jvq", 0, false);
    EXPECT_NE(a->GetStorePath(), b->GetStorePath());
    a->AddValore(1, 1.f);
    b->AddValore(1, 5.f);
    b->AddValore(2, 6.f);
    a->ChiusoAggiuntaValori();
    b->ChiusoAggiuntaValori();
    // Ending the first channel before reading the second shows that its cleanup takes nothing from
    // the other; a first value of 1 instead of 5 would mean mixed samples.
    a.reset();
    std::vector<Sample> s = ReadAll(*b);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].v, 5.f);
}

TEST(SampleStore, RelativePathSurvivesAChangeOfFolder) {
    ScratchDir d;
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(d.path().c_str()), 0);
    auto ch = std::make_unique<CParsedChannel>("x", "run.jvq", 2, false);
    // The folder changes between creation and first use, so the store must not depend on the
    // relative path being resolved again.
    ASSERT_EQ(chdir("/"), 0);
    EXPECT_EQ(FolderOfNameless(ch->GetStorePath()), d.path());
    ch->AddValore(1, 1.f);
    ch->ChiusoAggiuntaValori();
    EXPECT_EQ(ch->GetNumValori(), 1u);
    // The channel ends while the process is still in the other folder, so its cleanup is tested
    // under the same condition.
    ch.reset();
    EXPECT_TRUE(d.list().empty());
    // The working folder belongs to the whole process, so it is put back for the tests that run
    // afterwards.
    ASSERT_EQ(chdir(old), 0);
}
