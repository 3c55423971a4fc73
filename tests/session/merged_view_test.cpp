// Merged view and merged channel.
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>

#include "SuperChannel.h"
#include "SuperParser.h"
#include "support.h"

namespace {

// Checks CSuperParser, which joins several parsers on one time line, and CSuperChannel, which
// strings pieces of single channels together. UnisciParser takes the parsers by ascending key,
// gives each an offset where the one before ends, and moves laps and GPS messages in place, so
// pointers taken beforehand show the new times. Channels of one name become pieces of one merged
// channel, while the MergedChannel tests put such pieces together by hand. Samples numbers its
// values upward from v0, so a copied value tells which sample it came from.
std::vector<std::pair<u64, float>> Samples(std::initializer_list<u64> times, float v0 = 1.f) {
    std::vector<std::pair<u64, float>> out;
    float v = v0;
    for (u64 t : times) out.push_back({t, v++});
    return out;
}

// A channel whose count grows between the caller's count and the copy.
class GrowingChannel : public CParsedChannel {
  public:
    GrowingChannel(const std::string& base) : CParsedChannel("g", base, 9, false) {}
    // The post-increment makes the first call answer 1 and each later one the real count.
    u64 GetNumValori() override { return m_asked++ ? CParsedChannel::GetNumValori() : 1; }
    u64 GetNumValoriFromTo(u64 from, u64 to) override {
        return m_askedFromTo++ ? CParsedChannel::GetNumValoriFromTo(from, to) : 1;
    }

  private:
    int m_asked = 0;
    // Counted apart from m_asked, so that a whole copy does not use up the first answer meant for
    // a range copy.
    int m_askedFromTo = 0;
};

}  // namespace

// The parser's earliest time, 5 s, becomes 0 on the common line, and everything it holds moves
// back by that amount.
TEST(MergedView, OneParserOnTheCommonTimeLine) {
    ScratchDir d;
    TestParser p(d.file("run.jvq"), nullptr);
    p.AddChannel("Rpm", "rpm", 100000, Samples({5000000, 65500000}));
    // The lap stays owned by the parser. The pointer is kept to show that merging changes the lap
    // itself.
    SVqLap* lap = p.AddLap(1, 1, 5000000, 30000000, 35000000);
    p.AddLap(1, 2, 35000000, 30000000, 65000000);
    CSuperParser sp;
    ASSERT_TRUE(sp.UnisciParser({{0.0, &p}}));
    const SParserPerSuperParser* e = sp.GetParsers().at(0.0);
    // tMin keeps the time as it was in the file, before the move.
    EXPECT_EQ(e->tMin, 5000000u);
    EXPECT_EQ(e->offset, 0u);
    EXPECT_EQ(e->durata, 61000000u);  // step 1 s: 60.5 s span holds 60 steps, plus one
    ASSERT_EQ(sp.GetCanaliParsati().size(), 1u);
    CSuperChannel* c = sp.GetCanaliParsati().front();
    u32 n = 0;
    EXPECT_TRUE(c->GetNumValoriEvery(1000000, n));
    EXPECT_EQ(n, 61u) << "every merged channel spans 0 .. 61 s";
    EXPECT_EQ(c->GetNumValori(), 2u);
    EXPECT_EQ(c->GetTempoMinimo(), 0u);
    // The last sample was at 65.5 s, and 65.5 - 5 = 60.5 s. The channel still covers 61 s, because
    // its length comes from the parser and not from its samples.
    EXPECT_EQ(c->GetTempoMassimo(), 60500000u);
    EXPECT_EQ(lap->inizio, 0u);
    EXPECT_EQ(lap->marker, 30000000u);
    // The last lap ended at 65 s, which would be 60 s after the move. Its end is drawn out to 61
    // s, where the parser's stretch ends.
    EXPECT_EQ(sp.GetSessioniAndGiri().at(1)->giri.at(2)->fine, 61000000u);
}

// The duration is the number of whole steps in the span plus one, times the step. The step is the
// largest channel interval, but at least 1 s.
TEST(MergedView, DurationSteps) {
    struct Case {
        const char* what;
        u64 interval;
        std::vector<std::pair<u64, float>> samples;
        u64 durata;
    };
    // In the first case the span is 5 s and the step 2 s: two whole steps plus one make 6 s. In
    // the second, 3 s at a step of 1 s gives 4 s, so the last sample lies inside the duration and
    // not on its end.
    const std::vector<Case> cases = {
        {"largest interval above 1 s is the step", 2000000, Samples({1000000, 6000000}), 6000000},
        {"span of exactly k steps gives k + 1", 100000, Samples({0, 3000000}), 4000000},
        {"nothing at all still gets one step", 0, {}, 1000000},
    };
    for (const Case& c : cases) {
        ScratchDir d;
        TestParser p(d.file("run.jvq"), nullptr);
        if (!c.samples.empty()) p.AddChannel("a", "", c.interval, c.samples);
        CSuperParser sp;
        ASSERT_TRUE(sp.UnisciParser({{0.0, &p}}));
        EXPECT_EQ(sp.GetParsers().at(0.0)->durata, c.durata) << c.what;
    }
}

// Channels meet by name even when their units differ, and sessions are numbered on through the
// parsers.
TEST(MergedView, TwoParsersMergeByName) {
    ScratchDir d1, d2;
    TestParser a(d1.file("a.jvq"), nullptr), b(d2.file("b.jvq"), nullptr);
    a.AddChannel("Speed", "km/h", 100000, Samples({0, 1000000, 2000000}));
    a.AddChannel("Rpm", "rpm", 100000, Samples({0, 500000}));
    // These times move by -10 s + 3 s, so the samples land at 3, 3.5, 4 and 4.5 s.
    b.AddChannel("Speed", "mph", 100000, Samples({10000000, 10500000, 11000000, 11500000}, 10.f));
    b.AddChannel("Gear", "", 100000, Samples({10000000}));
    a.AddLap(1, 1, 0, 1000000, 1000000);
    a.AddLap(2, 1, 1000000, 1000000, 2000000);
    b.AddLap(1, 1, 10000000, 500000, 10500000);
    b.AddLap(2, 1, 10500000, 500000, 11000000);
    a.SetVehicleName("");
    b.SetVehicleName("Second");
    a.SetTrackName("First track");
    b.SetTrackName("Other track");

    CSuperParser sp;
    // b is listed first but has the larger key. The key decides the order, so a comes first on the
    // time line.
    ASSERT_TRUE(sp.UnisciParser({{1.0, &b}, {0.0, &a}}));
    const SParserPerSuperParser* ea = sp.GetParsers().at(0.0);
    const SParserPerSuperParser* eb = sp.GetParsers().at(1.0);
    // a spans 2 s, which gives two steps plus one, or 3 s. b therefore starts at 3 s.
    EXPECT_EQ(ea->durata, 3000000u);
    EXPECT_EQ(eb->offset, 3000000u);

    std::vector<std::string> names;
    for (CSuperChannel* c : sp.GetCanaliParsati()) names.push_back(c->GetName());
    // Names keep the order in which they first appear: those of a, then the one that only b has.
    EXPECT_EQ(names, (std::vector<std::string>{"Speed", "Rpm", "Gear"}));
    CSuperChannel* speed = sp.GetCanaliParsati().front();
    ASSERT_EQ(speed->GetCanali().size(), 2u);
    EXPECT_EQ(speed->GetStrUnits(), "km/h") << "the first piece's unit";
    EXPECT_EQ(speed->GetNumValori(), 7u);
    std::vector<double> t(7), v(7);
    ASSERT_EQ(speed->GetValori_dd_non_alloc(t.data(), v.data(), 7), 7);
    EXPECT_DOUBLE_EQ(t[2], 2.0);
    EXPECT_DOUBLE_EQ(t[3], 3.0) << "the second parser starts where the first one's piece ends";
    EXPECT_DOUBLE_EQ(v[3], 10.0);
    EXPECT_DOUBLE_EQ(t[6], 4.5);

    auto& sessions = sp.GetSessioniAndGiri();
    ASSERT_EQ(sessions.size(), 4u);
    // Both parsers number their sessions 1 and 2, so those of b become 3 and 4. The pointers are
    // equal because the view shares the sessions and does not copy them.
    EXPECT_EQ(sessions.at(1), a.GetSessioniAndGiri().at(1));
    EXPECT_EQ(sessions.at(2), a.GetSessioniAndGiri().at(2));
    EXPECT_EQ(sessions.at(3), b.GetSessioniAndGiri().at(1));
    EXPECT_EQ(sessions.at(4), b.GetSessioniAndGiri().at(2));

    // The first name that is not empty wins: a has none for the vehicle, so b's is used, while a's
    // track name hides b's.
    EXPECT_EQ(sp.GetVehicleName(), "Second");
    EXPECT_EQ(sp.GetTrackName(), "First track");
    EXPECT_EQ(sp.GetRacerName(), "");
    sp.SetRacerName("R");
    // Setting a name on the view passes it on to both parsers.
    EXPECT_EQ(a.GetRacerName(), "R");
    EXPECT_EQ(b.GetRacerName(), "R");
}

// An empty set and a null parser are both refused, and the view then answers with empty or null
// results.
TEST(MergedView, OnlyCParsersAreTaken) {
    CSuperParser sp;
    EXPECT_FALSE(sp.UnisciParser({}));
    EXPECT_FALSE(sp.UnisciParser({{0.0, nullptr}}));
    EXPECT_TRUE(sp.GetCanaliParsati().empty());
    EXPECT_TRUE(sp.GetSessioniAndGiri().empty());
    EXPECT_EQ(sp.GetVehicleName(), "");
    EXPECT_EQ(sp.GetGpsTrace("GPS"), nullptr);
    EXPECT_EQ(sp.GetBestGpsTrace(), nullptr);
    EXPECT_EQ(sp.GetInfoIdent(), nullptr);
    struct tm t {};
    t.tm_mday = 9;
    // With no parser to pass the date to, the view keeps it and gives it back itself.
    sp.SetDataOra(t);
    EXPECT_EQ(sp.GetPDataOra()->tm_mday, 9);
}

TEST(MergedView, GpsTracesOfTheParsers) {
    ScratchDir d;
    TestParser p(d.file("run.jvq"), nullptr);
    CGPSSamples* g = AddGpsTrace(p, "GPS", 1000, 3000, 1000);
    CSuperParser sp;
    ASSERT_TRUE(sp.UnisciParser({{0.0, &p}}));
    std::string name;
    EXPECT_EQ(sp.GetBestGpsTrace(name), g);
    EXPECT_EQ(name, "GPS");
    EXPECT_EQ(sp.GetGpsTrace("GPS"), g);
    std::vector<const _t_QEL_GPS_SOL_Msg*> good;
    sp.GetGoodSamples("GPS", good);
    // An unknown trace name adds nothing and does not clear what the call before collected, so the
    // size stays 3.
    sp.GetGoodSamples("none", good);
    ASSERT_EQ(good.size(), 3u);
    EXPECT_EQ(good[0]->mclk, 0u) << "the trace moved onto the time line";
    SRefPosRototraslazione c;
    sp.GetGeometricCenter("GPS", c);
    EXPECT_DOUBLE_EQ(c.x, 4480000.0);
    EXPECT_DOUBLE_EQ(c.y, 850000.0);
    EXPECT_NE(c.lat, 0.0);
    SRefPosRototraslazione none;
    sp.GetGeometricCenter("none", none);
    // For an unknown name the centre stays at the zeros it was created with.
    EXPECT_EQ(none.x, 0.0);
}

// A copy is made only when n equals the number of samples. Any other n returns 0 and leaves the
// arrays alone.
TEST(MergedChannel, CopiesNeedTheExactCount) {
    ScratchDir d;
    TestParser p(d.file("run.jvq"), nullptr);
    CParsedChannel* a = p.AddChannel("a", "rpm", 0, Samples({100, 200, 300}));
    CParsedChannel* b = p.AddChannel("b", "bar", 0, Samples({1000000, 1500000, 2000000, 2500000}, 10.f));
    CSuperChannel c("x", 0, 3000000);
    // Each piece is given by its start and length: a covers 0 to 1 s, b 1 to 3 s. The samples
    // already carry times on that line.
    c.AddChannel(a, 0, 1000000);
    c.AddChannel(b, 1000000, 2000000);
    EXPECT_EQ(c.GetNumValori(), 7u);
    for (int n : {6, 8, -1, 0}) {
        std::vector<double> t(9, -3.0), v(9, -3.0);
        EXPECT_EQ(c.GetValori_dd_non_alloc(t.data(), v.data(), n), 0) << n;
        EXPECT_EQ(t[0], -3.0) << n;
    }
    // Eight slots for seven samples, the last one there to show a write past the end.
    std::vector<double> t(8, -3.0), v(8, -3.0);
    ASSERT_EQ(c.GetValori_dd_non_alloc(t.data(), v.data(), 7), 7);
    EXPECT_DOUBLE_EQ(t[0], 0.0001);
    EXPECT_DOUBLE_EQ(v[2], 3.0);
    // Index 3 is the first sample of b, after the three of a.
    EXPECT_DOUBLE_EQ(t[3], 1.0);
    EXPECT_DOUBLE_EQ(v[6], 13.0);
    EXPECT_EQ(t[7], -3.0);

    // [1 s, 2 s): the sample at 1 s counts, the one at 2 s does not.
    EXPECT_EQ(c.GetNumValoriFromTo(1000000, 2000000), 2u);
    std::vector<double> lt(3, -3.0), lv(3, -3.0);
    EXPECT_EQ(c.GetValoriFromTo_dd_non_alloc(1000000, 2000000, lt.data(), lv.data(), 3), 0);
    EXPECT_EQ(lt[0], -3.0);
    // The piece a has nothing in this range, so both samples come from b.
    EXPECT_EQ(c.GetValoriFromTo_dd_non_alloc(1000000, 2000000, lt.data(), lv.data(), 2), 2);
    EXPECT_DOUBLE_EQ(lt[0], 1.0);
    EXPECT_DOUBLE_EQ(lt[1], 1.5);
    EXPECT_EQ(lt[2], -3.0);

    std::vector<SVqValoreBase<float>> recs(7);
    c.GetValori(recs.data(), 7);
    // Index 4 is the second sample of b, at 1.5 s with value 10 + 1. Records keep whole
    // microseconds where the other copies give seconds.
    EXPECT_EQ(static_cast<u64>(recs[4].tempo), 1500000u);
    EXPECT_EQ(recs[4].valore, 11.f);
}

// The count and the copy are separate steps, so a piece may have grown in between. What the caller
// made room for remains the limit.
TEST(MergedChannel, CopiesNeverPassTheCapacityWhenAPieceGrew) {
    ScratchDir d;
    GrowingChannel g(d.file("run.jvq"));
    g.AddValore(10, 1.f);
    g.AddValore(20, 2.f);
    g.ChiusoAggiuntaValori();
    CSuperChannel c("g", 0, 1000000);
    c.AddChannel(&g, 0, 1000000);
    std::vector<double> t(3, -3.0), v(3, -3.0);
    // The caller counted 1 sample; the piece holds 2 by the time it copies.
    EXPECT_EQ(c.GetValori_dd_non_alloc(t.data(), v.data(), 1), 0);
    EXPECT_EQ(t[1], -3.0);
    // The range copy returns the one sample that fits, whereas the whole copy above reports 0.
    EXPECT_EQ(c.GetValoriFromTo_dd_non_alloc(0, 1000000, t.data(), v.data(), 1), 1);
    EXPECT_DOUBLE_EQ(t[0], 0.00001);
    EXPECT_EQ(t[1], -3.0);
    EXPECT_EQ(v[1], -3.0);
}

// Some attributes come from the first piece, while extremes and flags are gathered over all
// pieces.
TEST(MergedChannel, AttributesFromThePieces) {
    ScratchDir d;
    TestParser p(d.file("run.jvq"), nullptr);
    CParsedChannel* a = p.AddChannel("a", "rpm", 20000, {{0, 2.5f}, {10, 4.f}});
    CParsedChannel* b = p.AddChannel("b", "bar", 50000, {{20, -1.f}, {30, 0.f}});
    a->SetFID(688144);
    b->SetIfSpeedChannel(true);
    b->SetMemorizzato(false);
    b->SetScalinato(true);
    CSuperChannel empty("e", 0, 10);
    EXPECT_EQ(empty.GetStrUnits(), "");
    EXPECT_EQ(empty.GetNumDec(), 0);
    EXPECT_EQ(empty.GetFrequenza(), 10.f);
    EXPECT_EQ(empty.GetIntervallo(), 100u);
    EXPECT_EQ(empty.GetFID(), 0u);
    EXPECT_EQ(empty.GetNumValori(), 0u);
    // These extremes are the starting values of a search for a minimum and a maximum, so any real
    // sample replaces them.
    EXPECT_EQ(empty.GetTempoMinimo(), std::numeric_limits<u64>::max());
    EXPECT_EQ(empty.GetTempoMassimo(), 0u);
    EXPECT_EQ(empty.GetMinimo(), FLT_MAX);
    EXPECT_EQ(empty.GetMassimo(), -FLT_MAX);
    EXPECT_TRUE(empty.IsMemorizzato());
    EXPECT_FALSE(empty.IsScalinato());

    CSuperChannel c("x", 0, 100);
    c.AddChannel(a, 0, 50);
    c.AddChannel(b, 50, 50);
    a->GetNumValori();
    b->GetNumValori();
    EXPECT_EQ(c.GetStrUnits(), "rpm");
    // Taken from a, the first piece: 20000 microseconds between samples is 50 per second. b, with
    // 50000, has no say.
    EXPECT_EQ(c.GetIntervallo(), 20000u);
    EXPECT_EQ(c.GetFrequenza(), 50.f);
    EXPECT_EQ(c.GetFID(), 688144u);
    // The lowest value comes from b and the highest from a.
    EXPECT_EQ(c.GetMinimo(), -1.f);
    EXPECT_EQ(c.GetMassimo(), 4.f);
    EXPECT_EQ(c.GetTempoMinimo(), 0u);
    // The samples of b end at 30 although its piece starts at 50, so the time range follows the
    // samples and not the bounds of the pieces.
    EXPECT_EQ(c.GetTempoMassimo(), 30u);
    EXPECT_TRUE(c.IsSpeedChannel());
    EXPECT_FALSE(c.IsBitField());
    // One piece that is not stored is enough to make this false, whereas one piece with the flag
    // set makes IsScalinato true.
    EXPECT_FALSE(c.IsMemorizzato());
    EXPECT_TRUE(c.IsScalinato());
}

// Values are interpolated inside a piece but not across the border between two pieces.
TEST(MergedChannel, ResampledAcrossPieces) {
    ScratchDir d;
    TestParser p(d.file("run.jvq"), nullptr);
    CParsedChannel* a = p.AddChannel("a", "", 0, {{0, 1.f}, {20, 3.f}});
    CParsedChannel* b = p.AddChannel("b", "", 0, {{40, 10.f}, {60, 10.f}});
    CSuperChannel c("x", 0, 80);
    c.AddChannel(a, 0, 40);
    c.AddChannel(b, 40, 40);
    float* out = nullptr;
    u32 n = 0;
    ASSERT_TRUE(c.GetValoriEvery(10, out, n));
    // The callee allocates the array and the caller has to free it with delete[].
    std::unique_ptr<float[]> hold(out);
    ASSERT_EQ(n, 8u);
    // At 10 the value lies halfway between 1 and 3. At 30 the last value of a is held, where
    // interpolating towards b would give 6.5.
    const std::vector<float> expected = {1.f, 2.f, 3.f, 3.f, 10.f, 10.f, 10.f, 10.f};
    EXPECT_EQ(std::vector<float>(out, out + n), expected);
    SVqValoreBase<float>* recs = nullptr;
    // The count goes in as extra room wanted and comes out as the total: 80 / 10 = 8 records plus
    // 2 makes 10.
    u32 m = 2;
    ASSERT_TRUE(c.GetValoriEvery(10, recs, m));
    std::unique_ptr<SVqValoreBase<float>[]> holdRecs(recs);
    EXPECT_EQ(m, 10u);
    EXPECT_EQ(static_cast<u64>(recs[5].tempo), 50u);
    EXPECT_EQ(static_cast<u64>(recs[9].tempo), 0u) << "room beyond the time line stays zero";
}
