// Parsed channel with more samples than its store holds in memory at once:
// appends across chunk boundaries, folding, range queries and copies read in
// blocks from the store, and range queries on a store whose times are out of
// order after a wrapping time shift.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <vector>

#include "ParsedChannel.h"
#include "support.h"

namespace {

struct Sample {
    u64 t;
    float v;
    bool operator==(const Sample& o) const { return t == o.t && v == o.v; }
};

// Unevenly spaced times stay whole records in the store: u64 time, float.
std::vector<Sample> ReadStore(const std::string& path) {
    std::string b = ReadFile(path);
    std::vector<Sample> out;
    for (size_t o = 0; o + 12 <= b.size(); o += 12) {
        Sample s;
        std::memcpy(&s.t, b.data() + o, 8);
        std::memcpy(&s.v, b.data() + o + 8, 4);
        out.push_back(s);
    }
    return out;
}

// Irregular times; values in runs so that the duplicate filter folds some.
std::vector<Sample> Input(u64 n) {
    std::vector<Sample> in;
    u64 t = 1000;
    for (u64 i = 0; i < n; ++i) {
        t += 100 + (i * 7919) % 900;
        in.push_back({t, static_cast<float>((i / 5) % 4)});
    }
    return in;
}

// A sample equal in value to the two records before it moves the last
// record's time instead of adding one.
std::vector<Sample> Folded(const std::vector<Sample>& in) {
    std::vector<Sample> out;
    for (const Sample& s : in) {
        const size_t k = out.size();
        if (k >= 2 && out[k - 1].v == s.v && out[k - 2].v == s.v)
            out[k - 1].t = s.t;
        else
            out.push_back(s);
    }
    return out;
}

std::vector<Sample> Copy(CParsedChannel& ch) {
    const u64 n = ch.GetNumValori();
    std::vector<double> t(n), v(n);
    EXPECT_EQ(ch.GetValori_dd_non_alloc(t.data(), v.data(), static_cast<s32>(n)), n);
    std::vector<Sample> out;
    for (u64 i = 0; i < n; ++i) out.push_back({static_cast<u64>(t[i] * 1e6 + 0.5), static_cast<float>(v[i])});
    return out;
}

constexpr u64 kMany = 120000;  // about 1.4 MB of records

}  // namespace

TEST(ParsedChannelStream, ManySamplesWithAndWithoutTheFilter) {
    const std::vector<Sample> in = Input(kMany);
    for (bool filter : {false, true}) {
        ScratchDir d;
        CParsedChannel ch("x", d.file("run.jvq"), 1, filter);
        for (const Sample& s : in) ch.AddValore(s.t, s.v);
        ch.ChiusoAggiuntaValori();
        const std::vector<Sample> expect = filter ? Folded(in) : in;
        ASSERT_LT(expect.size(), filter ? in.size() : in.size() + 1);
        EXPECT_EQ(ReadStore(ch.GetStorePath()), expect) << filter;
        ASSERT_EQ(ch.GetNumValori(), expect.size()) << filter;
        EXPECT_EQ(Copy(ch), expect) << filter;
        std::vector<SVqValoreBase<float>> recs(expect.size());
        ASSERT_EQ(ch.GetValori(recs.data(), recs.size()), expect.size());
        EXPECT_EQ(static_cast<u64>(recs.back().tempo), expect.back().t);
    }
}

TEST(ParsedChannelStream, RangeQueriesMatchTheSamplesInRange) {
    ScratchDir d;
    CParsedChannel ch("x", d.file("run.jvq"), 1, false);
    const std::vector<Sample> in = Input(kMany);
    for (const Sample& s : in) ch.AddValore(s.t, s.v);
    ch.ChiusoAggiuntaValori();
    const u64 first = in.front().t, last = in.back().t, mid = in[kMany / 2].t;
    struct Case {
        u64 from, to;
    };
    const std::vector<Case> cases = {
        {0, ~0ull},
        {first, last},
        {first, last + 1},
        {mid, mid},
        {mid, mid + 1},
        {mid + 1, mid},
        {mid - 1, mid + 1},
        {last + 1, ~0ull},
        {0, first},
        {in[10].t, in[100000].t},
        {in[8191].t, in[8193].t + 1},
    };
    for (const Case& c : cases) {
        std::vector<Sample> expect;
        for (const Sample& s : in)
            if (s.t >= c.from && s.t < c.to) expect.push_back(s);
        EXPECT_EQ(ch.GetNumValoriFromTo(c.from, c.to), expect.size()) << c.from << " " << c.to;
        const s32 cap = static_cast<s32>(expect.size() / 2 + 1);
        std::vector<double> t(expect.size() + 2, -7.0), v(expect.size() + 2, -7.0);
        EXPECT_EQ(ch.GetValoriFromTo_dd_non_alloc(c.from, c.to, t.data(), v.data(), cap), expect.size());
        const size_t written = std::min(expect.size(), static_cast<size_t>(cap));
        for (size_t i = 0; i < written; ++i) {
            ASSERT_EQ(static_cast<u64>(t[i] * 1e6 + 0.5), expect[i].t) << i;
            ASSERT_EQ(static_cast<float>(v[i]), expect[i].v) << i;
        }
        EXPECT_EQ(t[written], -7.0) << "nothing written past n";
    }
}

TEST(ParsedChannelStream, TimesOutOfOrderAfterAWrappingShift) {
    // Times near the top of the range: a shift wraps the later ones to small
    // values, so the store is no longer in time order. The queries walk the
    // records in store order and stop at the first one at or after `to`.
    ScratchDir d;
    CParsedChannel ch("x", d.file("run.jvq"), 1, false);
    const u64 top = ~0ull - 30000;
    for (u64 i = 0; i < 10; ++i) ch.AddValore(top + i * 3000, static_cast<float>(i));
    ch.ChiusoAggiuntaValori();
    ch.ImpostaNuovoInizio(0, 20000);  // records 4 on wrap around
    std::vector<SVqValoreBase<float>> recs(10);
    ASSERT_EQ(ch.GetValori(recs.data(), recs.size()), 10u);
    std::vector<Sample> store;
    for (const SVqValoreBase<float>& r : recs) store.push_back({r.tempo, r.valore});
    ASSERT_GT(store[3].t, store[4].t);
    struct Case {
        u64 from, to;
    };
    for (const Case& c :
         std::vector<Case>{{0, ~0ull}, {0, 5000}, {store[1].t, ~0ull}, {store[5].t, store[2].t}}) {
        u64 k = 0;
        std::vector<Sample> expect;
        for (const Sample& s : store) {
            if (s.t >= c.to) break;
            if (s.t >= c.from) expect.push_back(s);
        }
        k = expect.size();
        EXPECT_EQ(ch.GetNumValoriFromTo(c.from, c.to), k) << c.from << " " << c.to;
        std::vector<double> t(12, -7.0), v(12, -7.0);
        EXPECT_EQ(ch.GetValoriFromTo_dd_non_alloc(c.from, c.to, t.data(), v.data(), 12), k);
        for (size_t i = 0; i < expect.size(); ++i) EXPECT_EQ(static_cast<float>(v[i]), expect[i].v) << i;
    }
    // Shifting back restores the order, and searching again gives the same answers.
    ch.ImpostaNuovoInizio(20000, 0);
    EXPECT_EQ(ch.GetNumValoriFromTo(top + 3000, top + 9001), 3u);
}

namespace {

struct Block {
    u64 t0, dt;
    std::vector<float> v;
};

// Everything a caller can see of a channel after its appends.
struct Seen {
    std::vector<Sample> samples;
    std::string report;
    u64 tMin = 0, tMax = 0;
    float vMin = 0, vMax = 0;
    bool operator==(const Seen& o) const {
        auto same = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; };
        if (samples.size() != o.samples.size()) return false;
        for (size_t i = 0; i < samples.size(); ++i)
            if (samples[i].t != o.samples[i].t || !same(samples[i].v, o.samples[i].v)) return false;
        return report == o.report && tMin == o.tMin && tMax == o.tMax && same(vMin, o.vMin) &&
               same(vMax, o.vMax);
    }
};

Seen Look(CParsedChannel& ch) {
    Seen s;
    std::ostringstream os;
    ch.SetIntervallo(1000);
    ch.PrintAcquisitionQualityData(os);
    s.report = os.str();
    ch.ChiusoAggiuntaValori();
    const u64 n = ch.GetNumValori();
    std::vector<SVqValoreBase<float>> recs(n);
    if (n) {
        EXPECT_EQ(ch.GetValori(recs.data(), n), n);
    }
    for (const SVqValoreBase<float>& r : recs) s.samples.push_back({r.tempo, r.valore});
    s.tMin = ch.GetTempoMinimo();
    s.tMax = ch.GetTempoMassimo();
    s.vMin = ch.GetMinimo();
    s.vMax = ch.GetMassimo();
    return s;
}

std::vector<float> Ramp(size_t n, float from) {
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = from + static_cast<float>(i % 1000);
    return v;
}

}  // namespace

// A block appended in one call leaves what appending its values one by one
// leaves: records, refusals, folds, sampling report, ranges of times and
// values.
TEST(ParsedChannelStream, BlocksAppendLikeSingleSamples) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const u64 top = std::numeric_limits<u64>::max();
    struct Case {
        const char* what;
        std::vector<Block> blocks;
    };
    const std::vector<Case> cases = {
        {"blocks that follow on", {{1000, 1000, {1, 2, 3}}, {4000, 1000, {4, 5}}, {7000, 500, {6, 7, 8}}}},
        {"a block starting at or before the last time",
         {{1000, 1000, {1, 2, 3}}, {3000, 1000, {4, 5, 6}}, {1000, 10, {7}}, {2500, 1000, {8, 9}}}},
        {"equal values across the block boundary", {{0, 10, {1, 2, 2}}, {30, 10, {2, 2, 3}}}},
        {"equal values at the second sample", {{0, 10, {5, 1}}, {20, 10, {1, 1, 4}}}},
        {"runs of equal values inside", {{0, 10, {1, 1, 1, 1, 2, 2, 2, 3, 3}}}},
        {"NaN and signed zeros", {{0, 10, {nan, nan, nan, 0.0f, -0.0f, 0.0f, -0.0f}}}},
        // Blocks of eight or more, zeros of both signs: the first one met
        // is kept, wherever the later ones fall.
        {"the first zero of a long block the lowest",
         {{0, 10, {3, 2, 1, 5, 4, 6, 0.0f, 2, 3, 7, 8, 1, -0.0f, 5, nan, 9, 2}},
          {500, 10, {4, 2, 1, 5, 4, 6, -0.0f, 2, 3, 7, 8, 1, 0.0f, 5, 4, 9, 2}}}},
        {"the first zero of a long block the highest",
         {{0, 10, {-3, -1, -2, -5, -4, -1, -0.0f, -2, -3, -7, -8, -1, 0.0f, -5, nan, -9, -2}}}},
        {"zeros among the last few of a long block",
         {{0, 10, {5, 6, 7, 8, 9, 1, 2, 3, 4, -0.0f, 2, 0.0f, 1}},
          {200, 10, {-5, -6, -7, -8, -9, -1, -2, -3, -4, 0.0f, -2, -0.0f, -1, nan}}}},
        {"zeros after zeros in long blocks",
         {{0, 10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0.0f, 1, -0.0f}},
          {200, 10, {-0.0f, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0.0f, 1, 2, -0.0f, 3, nan, 4, 5}},
          {500, 10, {-1, -2, -3, -4, -5, -6, -7, -8, -9, -0.0f, -1, 0.0f, -2}}}},
        {"step of zero", {{100, 0, {1, 2, 3}}, {200, 0, {4}}}},
        {"times running past the top", {{top - 25, 10, {1, 2, 3, 4}}}},
        {"empty block", {{0, 10, {1, 2}}, {100, 10, {}}, {200, 10, {3}}}},
        {"more than the queue holds",
         {{1000, 1000, Ramp(50000, 1.f)}, {1000 + 50000 * 1000ull, 1000, Ramp(30000, 7.5f)}}},
        {"a long run of one value", {{0, 1000, std::vector<float>(40000, 3.f)}, {40000000, 1000, {3, 3, 4}}}},
    };
    for (bool filter : {false, true}) {
        for (const Case& c : cases) {
            ScratchDir d;
            CParsedChannel blocks("x", d.file("a.jvq"), 1, filter);
            CParsedChannel single("x", d.file("b.jvq"), 1, filter);
            for (const Block& b : c.blocks) {
                u32 expect = CParsedChannel::kStored;
                for (size_t i = 0; i < b.v.size(); ++i)
                    if (single.AddValore(b.t0 + i * b.dt, b.v[i]) == CParsedChannel::kOutOfOrder)
                        expect = CParsedChannel::kOutOfOrder;
                EXPECT_EQ(blocks.AddValoreOgni(b.t0, b.dt, static_cast<u32>(b.v.size()), b.v.data()), expect)
                    << c.what << " filter " << filter;
            }
            const Seen a = Look(blocks), b = Look(single);
            EXPECT_FALSE(a.samples.empty()) << c.what;
            EXPECT_TRUE(a == b) << c.what << " filter " << filter << ": " << a.samples.size() << " vs "
                                << b.samples.size() << " samples\n"
                                << a.report << "vs\n"
                                << b.report;
        }
    }
}

// Evenly and unevenly spaced times in one channel, in stretches of every
// length around the ones the store treats apart, read back whole and by
// ranges; the evenly spaced ones take less than a whole record each.
TEST(ParsedChannelStream, EvenAndUnevenTimesReadBackExactly) {
    std::vector<Sample> in;
    u64 t = 5000;
    auto even = [&](u64 n, u64 dt) {
        for (u64 i = 0; i < n; ++i) {
            t += dt;
            in.push_back({t, static_cast<float>(in.size()) * 0.25f});
        }
    };
    auto uneven = [&](u64 n) {
        for (u64 i = 0; i < n; ++i) {
            t += 1 + (in.size() * 7919) % 97;
            in.push_back({t, -static_cast<float>(in.size())});
        }
    };
    for (u64 n : {1, 2, 31, 32, 33, 64}) {
        even(n, 1000);
        uneven(3);
        even(n, 250);
    }
    even(30000, 1000);  // across the queue's end
    uneven(100);
    even(200000, 100);
    uneven(1);

    ScratchDir d;
    CParsedChannel ch("x", d.file("run.jvq"), 1, false);
    for (const Sample& s : in) ASSERT_EQ(ch.AddValore(s.t, s.v), CParsedChannel::kStored);
    ch.ChiusoAggiuntaValori();
    struct stat st;
    ASSERT_EQ(stat(ch.GetStorePath().c_str(), &st), 0);
    EXPECT_LT(static_cast<u64>(st.st_size), in.size() * 5);
    ASSERT_EQ(ch.GetNumValori(), in.size());
    EXPECT_EQ(Copy(ch), in);

    const std::vector<size_t> marks = {0,    1,    2,     33,    34,    35,     100,          8191,
                                       8192, 8193, 16384, 21845, 40000, 100000, in.size() - 2};
    for (size_t a : marks) {
        for (size_t b : marks) {
            if (b < a) continue;
            const u64 from = in[a].t, to = in[b].t;
            const u64 k = b - a;
            EXPECT_EQ(ch.GetNumValoriFromTo(from, to), k) << a << " " << b;
            std::vector<double> tt(k + 1), vv(k + 1);
            ASSERT_EQ(ch.GetValoriFromTo_dd_non_alloc(from, to, tt.data(), vv.data(), static_cast<s32>(k)),
                      k);
            for (u64 i = 0; i < k; ++i) {
                ASSERT_EQ(static_cast<u64>(tt[i] * 1e6 + 0.5), in[a + i].t) << a << " " << b << " " << i;
                ASSERT_EQ(static_cast<float>(vv[i]), in[a + i].v) << a << " " << b << " " << i;
            }
        }
    }
    // A shift moves every time, even ones and uneven ones alike.
    ch.ImpostaNuovoInizio(1000, 4000);
    std::vector<Sample> shifted = in;
    for (Sample& s : shifted) s.t += 3000;
    EXPECT_EQ(Copy(ch), shifted);
}

// The store changed behind the channel's back reads as empty, never as
// other samples.
TEST(ParsedChannelStream, StoreOfAnotherLengthReadsAsEmpty) {
    ScratchDir d;
    CParsedChannel ch("x", d.file("run.jvq"), 1, false);
    for (u64 i = 0; i < 100; ++i) ch.AddValore(1000 + i * 1000, static_cast<float>(i));
    ch.ChiusoAggiuntaValori();
    ASSERT_EQ(ch.GetNumValori(), 100u);
    ASSERT_EQ(truncate(ch.GetStorePath().c_str(), 200), 0);
    std::vector<double> t(100), v(100);
    EXPECT_EQ(ch.GetValori_dd_non_alloc(t.data(), v.data(), 100), 0u);  // reopens the store
    EXPECT_EQ(ch.GetNumValori(), 0u);
    EXPECT_EQ(ch.GetNumValoriFromTo(0, ~0ull), 0u);
}

// Blocks of evenly spaced values whose starts are a little late or early on
// their step (some reaching back before the last time), as loggers write
// them: read back whole, by ranges and after a shift exactly as the same
// values appended one by one, in little more than a value each.
TEST(ParsedChannelStream, BlocksOffTheirStepReadBackExactly) {
    std::vector<Block> blocks;
    u32 x = 12345;
    auto late = [&x]() {
        x = x * 1103515245u + 12345u;
        return static_cast<u64>((x >> 16) % 3) * 1000;  // 0 to 2 ms
    };
    u64 t = 1000000;
    struct Kind {
        u64 n, dt;
    };
    for (Kind k : {Kind{3, 5000},
                   {4, 1000},
                   {10, 10000},
                   {20, 5000},
                   {31, 1000},
                   {50, 2000},
                   {100, 1000},
                   {2, 5000},
                   {1, 20000}}) {
        for (int r = 0; r < 1500; ++r) {
            std::vector<float> v(k.n);
            for (u64 i = 0; i < k.n; ++i) v[i] = static_cast<float>(blocks.size() % 977) + 0.5f * i;
            blocks.push_back({t + late(), k.dt, v});
            t += k.n * k.dt;
        }
        t += 123456;  // a gap between the kinds of block
    }
    // Jumps far later, and far earlier than a long step would put them,
    // each kind after a block long enough to start a stretch of its step.
    blocks.push_back({t, 1000, Ramp(40, 1.f)});
    t += 40000;
    for (int r = 0; r < 50; ++r) {
        blocks.push_back({t, 1000, {1, 2, 3, 4, 5}});
        t += 4000 + 3000000000ull;
    }
    blocks.push_back({t, 1000000000ull, Ramp(40, 2.f)});
    t += 40000000000ull;
    for (int r = 0; r < 50; ++r) {
        blocks.push_back({t, 1000000000ull, {6, 7, 8}});
        t += 2000000000ull + 1;
    }
    ScratchDir d;
    CParsedChannel ch("x", d.file("a.jvq"), 1, false);
    CParsedChannel single("x", d.file("b.jvq"), 1, false);
    u64 refused = 0;
    for (const Block& b : blocks) {
        u32 expect = CParsedChannel::kStored;
        for (size_t i = 0; i < b.v.size(); ++i)
            if (single.AddValore(b.t0 + i * b.dt, b.v[i]) == CParsedChannel::kOutOfOrder)
                expect = CParsedChannel::kOutOfOrder;
        refused += expect == CParsedChannel::kOutOfOrder;
        ASSERT_EQ(ch.AddValoreOgni(b.t0, b.dt, static_cast<u32>(b.v.size()), b.v.data()), expect);
    }
    EXPECT_GT(refused, 1000u);
    const Seen a = Look(ch), b = Look(single);
    ASSERT_TRUE(a == b) << a.samples.size() << " vs " << b.samples.size() << " samples";
    const std::vector<Sample>& in = b.samples;
    struct stat st;
    ASSERT_EQ(stat(ch.GetStorePath().c_str(), &st), 0);
    EXPECT_LT(static_cast<u64>(st.st_size), in.size() * 9 / 2);
    EXPECT_EQ(Copy(ch), in);

    std::vector<size_t> marks = {0, 1, 2, 3, 4, 5, 8191, 8192, 8193, in.size() - 1};
    for (size_t i = 7; i < in.size(); i += in.size() / 17) marks.push_back(i);
    for (size_t a : marks) {
        for (size_t b : marks) {
            if (b < a) continue;
            const u64 from = in[a].t, to = in[b].t;
            const u64 k = b - a;
            EXPECT_EQ(ch.GetNumValoriFromTo(from, to), k) << a << " " << b;
            std::vector<double> tt(k + 1), vv(k + 1);
            ASSERT_EQ(ch.GetValoriFromTo_dd_non_alloc(from, to, tt.data(), vv.data(), static_cast<s32>(k)),
                      k);
            for (u64 i = 0; i < k; ++i) {
                ASSERT_EQ(static_cast<u64>(tt[i] * 1e6 + 0.5), in[a + i].t) << a << " " << b << " " << i;
                ASSERT_EQ(static_cast<float>(vv[i]), in[a + i].v) << a << " " << b << " " << i;
            }
        }
    }
    ch.ImpostaNuovoInizio(1000, 4000);
    std::vector<Sample> shifted = in;
    for (Sample& s : shifted) s.t += 3000;
    EXPECT_EQ(Copy(ch), shifted);
}

namespace {

// The records as stored (times shifted), in integers.
std::vector<SVqValoreBase<float>> Records(CParsedChannel& ch) {
    std::vector<SVqValoreBase<float>> r(ch.GetNumValori());
    EXPECT_EQ(ch.GetValori(r.data(), r.size()), r.size());
    return r;
}

u64 Bits(double d) {
    u64 b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

// Every copied time is the record's time converted on its own and scaled,
// bit for bit, and every value the record's value.
void ExpectSecondsOfEachRecord(CParsedChannel& ch, const std::string& what) {
    const std::vector<SVqValoreBase<float>> r = Records(ch);
    std::vector<double> t(r.size() + 1, -1.0), v(r.size() + 1, -1.0);
    ASSERT_EQ(ch.GetValori_dd_non_alloc(t.data(), v.data(), static_cast<s32>(r.size())), r.size()) << what;
    for (size_t i = 0; i < r.size(); ++i) {
        const u64 tempo = r[i].tempo;
        ASSERT_EQ(Bits(t[i]), Bits(static_cast<double>(tempo) * 1e-6))
            << what << " record " << i << " " << tempo;
        ASSERT_EQ(Bits(v[i]), Bits(static_cast<double>(r[i].valore))) << what << " record " << i;
    }
    EXPECT_EQ(t[r.size()], -1.0) << what;
}

}  // namespace

// Even stretches, uneven records and jumps at every magnitude of time: around
// 2^32, 2^52, 2^53 (where times stop being exact doubles), 2^63 and the top.
TEST(ParsedChannelStream, CopiedTimesRoundLikeSingleConversionsAtEveryMagnitude) {
    struct Case {
        u64 t0;
        u64 dt;
    };
    const u64 k53 = u64(1) << 53, k63 = u64(1) << 63;
    const std::vector<Case> cases = {
        {0, 1},
        {0xFFFFFFF0ull, 1},
        {(u64(1) << 52) - 20, 1},
        {k53 - 37, 1},
        {k53 - 21, 1},
        {k53 - 40, 3},
        {k53 + 1, 2},
        {k63 - 41, 1},
        {k63 + 1000, 2},
        {k63 - 7, 1023},
        {~u64(0) - 400, 1},
        {123456789, 10},
        {k53 - 1 - 36 * 1000, 1000},
    };
    for (const Case& c : cases) {
        ScratchDir d;
        CParsedChannel ch("x", d.file("run.jvq"), 1, false);
        std::vector<float> v(37);
        for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<float>(i) * 0.1f - 1.0f;
        u64 t = c.t0;
        ch.AddValori(t, c.dt, 37, v.data());  // an even stretch, odd length
        t += 37 * c.dt + 5;
        ASSERT_EQ(ch.AddValoreOgni(t, c.dt, 36, v.data()), CParsedChannel::kStored);  // goes on after a jump
        t += 36 * c.dt;
        for (u64 k = 0; k < 33; ++k, t += 1 + k % 3)  // uneven records
            ASSERT_EQ(ch.AddValore(t, static_cast<float>(k)), CParsedChannel::kStored);
        ch.ChiusoAggiuntaValori();
        const std::string what = std::to_string(c.t0) + "+" + std::to_string(c.dt);
        ExpectSecondsOfEachRecord(ch, what);
        // A shift that carries the times across 2^53 and 2^63, or past the top.
        ch.ImpostaNuovoInizio(c.t0, c.t0 + k53 + k63 - 17);
        ExpectSecondsOfEachRecord(ch, what + " shifted");
    }
}

// Counts and copies of ranges whose ends fall on, next to and between
// records at the edges of stretches (full stretches, even runs, uneven
// records, jumps), against a count over every record.
TEST(ParsedChannelStream, RangesAtStretchEdgesMatchADirectCount) {
    ScratchDir d;
    CParsedChannel ch("x", d.file("run.jvq"), 1, false);
    std::vector<float> v(9000);
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<float>(i % 11);
    u64 t = 7000;
    ch.AddValori(t, 100, 9000, v.data());  // more than one stretch holds
    t += 9000 * 100;
    for (u64 k = 0; k < 40; ++k, t += 3 + k % 5) ch.AddValore(t, 1.f);
    // Blocks on one step from starts off it: jumps inside one stretch.
    for (u64 k = 0; k < 6; ++k, t += 100 * 250 + 77 * (k % 2))
        ASSERT_EQ(ch.AddValoreOgni(t, 250, 100, v.data() + k), CParsedChannel::kStored);
    ch.AddValore(t, 2.f);
    t += 1;
    ch.AddValori(t, 10, 8192, v.data());
    ch.ChiusoAggiuntaValori();

    for (int pass = 0; pass < 2; ++pass) {
        const std::vector<SVqValoreBase<float>> r = Records(ch);
        ASSERT_EQ(r.size(), 9000u + 40 + 600 + 1 + 8192);
        std::vector<u64> tempi;
        for (const auto& x : r) tempi.push_back(static_cast<u64>(x.tempo));
        // Times on each side of every place where the spacing changes, and
        // of every multiple of the longest stretch.
        std::vector<u64> ends = {0, tempi.front(), tempi.back(), tempi.back() + 1, ~u64(0)};
        for (size_t i = 1; i + 1 < tempi.size(); ++i) {
            if (tempi[i + 1] - tempi[i] != tempi[i] - tempi[i - 1] || i % 8192 == 0 || i % 8192 == 8191) {
                for (u64 e : {tempi[i] - 1, tempi[i], tempi[i] + 1}) ends.push_back(e);
            }
        }
        for (u64 from : ends) {
            for (u64 to : ends) {
                const size_t a = std::lower_bound(tempi.begin(), tempi.end(), from) - tempi.begin();
                const size_t b = std::lower_bound(tempi.begin(), tempi.end(), to) - tempi.begin();
                const u64 k = b > a ? b - a : 0;
                ASSERT_EQ(ch.GetNumValoriFromTo(from, to), k) << pass << " " << from << " " << to;
                if (k == 0 || k > 50) continue;
                std::vector<double> tt(k + 1, -1.0), vv(k + 1, -1.0);
                ASSERT_EQ(
                    ch.GetValoriFromTo_dd_non_alloc(from, to, tt.data(), vv.data(), static_cast<s32>(k)), k);
                for (u64 i = 0; i < k; ++i) {
                    ASSERT_EQ(Bits(tt[i]), Bits(static_cast<double>(tempi[a + i]) * 1e-6))
                        << from << " " << i;
                    ASSERT_EQ(vv[i], static_cast<double>(r[a + i].valore)) << from << " " << i;
                }
                ASSERT_EQ(tt[k], -1.0);
            }
        }
        ch.ImpostaNuovoInizio(7000, 123456789012ull);
    }
}
