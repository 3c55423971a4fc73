// Parsed channel with more samples than its store holds in memory at once:
// appends across chunk boundaries, folding, range queries and copies read in
// blocks from the store, and range queries on a store whose times are out of
// order after a wrapping time shift.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ParsedChannel.h"
#include "support.h"

namespace {

struct Sample {
    u64 t;
    float v;
    bool operator==(const Sample& o) const { return t == o.t && v == o.v; }
};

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
