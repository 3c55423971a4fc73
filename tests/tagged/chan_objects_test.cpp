// Channel objects: decoding into the parsed channel, packet channels, and
// what they own.
#include <gtest/gtest.h>

#include <syslog.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "CanaleJvq.h"
#include "ConverterMvq.h"
#include "GPSSamples.h"
#include "GestInfoWIP.h"
#include "ParsedChannel.h"
#include "tagged_support.h"

namespace {

// Checks what channel objects do with the samples given to them: plain ones convert the bytes and
// append them to a parsed channel, while packet channels pass them to a GPS trace or a parser, or
// drop them. A descriptor, a parsed channel and a converter are set on the object first, and
// ConvertiAndAddValore or ConvertiAndAddValori then uses them. The tests also cover who deletes
// the parsed channel, when a converter is dropped, and how statistics and repeated error messages
// are counted.
typedef std::vector<std::pair<u64, float>> Samples;

// The fixed number and name are enough because a test works with one described channel at a time;
// the fields not set here are zero.
s_qel_canale Desc(s32 fmt, u32 size, u32 intervalUs) {
    s_qel_canale d{};
    d.id = 5;
    d.fmt = static_cast<e_smpl_fmt>(fmt);
    d.sample_size = size;
    d.interval_us = intervalUs;
    std::strcpy(d.name, "Chan");
    return d;
}

// A channel object with a parsed channel in a scratch folder (no duplicate filter).
struct Fixture {
    // Declared first and so destroyed last: ch deletes the parsed channel, which may keep a store
    // file in this folder, before the folder object goes.
    ScratchDir dir;
    CCanaleJvq ch;
    // Owned by ch through SetProprietario(true), so the fixture must not delete it.
    CParsedChannel* pc;
    explicit Fixture(const s_qel_canale& d, bool rawConverter = true) {
        ch.SetDescrittore(&d);
        pc = new CParsedChannel("Chan", dir.file("run.jvq"), d.id, false);
        ch.SetParsedChannel(pc);
        ch.SetProprietario(true);
        if (rawConverter) {
            // Built on the descriptor held by ch, not on the constructor's argument, which may be
            // a temporary that is gone after this call.
            CConverterMvq* c = new CConverterMvq(&ch.GetDescrittore(), true);
            // The second argument is the number of bytes the converter reads; ch needs it to judge
            // whether a later, smaller sample size still suffices.
            ch.SetConverter(c, c->GetPortata());
        }
    }
    // Closes the parsed channel before reading it back, so call it once, after the last value has
    // been added.
    Samples Read() {
        pc->ChiusoAggiuntaValori();
        std::vector<SVqValoreBase<float>> v(pc->GetNumValori());
        if (!v.empty()) pc->GetValori(v.data(), v.size());
        Samples out;
        for (const auto& r : v) {
            const long long t = static_cast<long long>(r.tempo);  // packed fields: copied
            const double val = r.valore;
            out.emplace_back(t, val);
        }
        return out;
    }
};

TEST(ChanObject, WithoutConverterEverySampleIsZero) {
    const s_qel_canale d = Desc(kSMPL_FMT_U16, 2, 1000);
    Fixture f(d, false);
    EXPECT_TRUE(f.ch.ConverteDaSe());
    // The bytes are not zero, so the zeros read back cannot come from them: without a converter
    // only the times are kept.
    const u8 a[2] = {0x34, 0x12}, b[2] = {0xFF, 0x00};
    EXPECT_EQ(f.ch.ConvertiAndAddValore(1000, a), 0);
    EXPECT_EQ(f.ch.ConvertiAndAddValore(2000, b), 0);
    EXPECT_EQ(f.Read(), (Samples{{1000, 0.0f}, {2000, 0.0f}}));
}

TEST(ChanObject, OneValueThroughItsConverter) {
    Fixture f(Desc(kSMPL_FMT_U16, 2, 1000));
    const u8 v[2] = {0x34, 0x12};
    EXPECT_EQ(f.ch.ConvertiAndAddValore(1000000, v), 0);
    EXPECT_EQ(f.Read(), (Samples{{1000000, 4660.0f}}));
}

TEST(ChanObject, SeveralValuesOneIntervalApart) {
    Fixture f(Desc(kSMPL_FMT_U8, 1, 10000));
    const u8 v[3] = {1, 2, 3};
    EXPECT_EQ(f.ch.ConvertiAndAddValori(1000000, 3, v), 0);
    // Value i gets the start time plus i times the descriptor's interval: 1000000 + 2 * 10000 =
    // 1020000.
    EXPECT_EQ(f.Read(), (Samples{{1000000, 1.0f}, {1010000, 2.0f}, {1020000, 3.0f}}));
}

TEST(ChanObject, RefusedTimeIsReportedAndTheOthersStillGoIn) {
    Fixture f(Desc(kSMPL_FMT_U8, 1, 10000));
    const u8 first = 9;
    ASSERT_EQ(f.ch.ConvertiAndAddValore(1010000, &first), 0);
    const u8 v[3] = {1, 2, 3};
    // The three times are 1000000, 1010000 and 1020000. The first two are not later than the
    // 1010000 already stored and are refused, yet the result is 1: it tells that something was
    // refused, not how much.
    EXPECT_EQ(f.ch.ConvertiAndAddValori(1000000, 3, v), 1);
    const u8 again = 4;
    // A time equal to the last one stored is refused too.
    EXPECT_EQ(f.ch.ConvertiAndAddValore(1020000, &again), 1);
    EXPECT_EQ(f.Read(), (Samples{{1010000, 9.0f}, {1020000, 3.0f}}));
}

TEST(ChanObject, WithoutParsedChannelNothingHappens) {
    CCanaleJvq ch;
    const s_qel_canale d = Desc(kSMPL_FMT_U8, 1, 10);
    ch.SetDescrittore(&d);
    const u8 v[2] = {1, 2};
    EXPECT_EQ(ch.ConvertiAndAddValore(5, v), 0);
    EXPECT_EQ(ch.ConvertiAndAddValori(5, 2, v), 0);
    EXPECT_EQ(ch.GetNomeDescrittore(), "Chan");
}

TEST(ChanObject, DescriptorNameOfAFullField) {
    CCanaleJvq ch;
    s_qel_canale d = Desc(kSMPL_FMT_U8, 1, 10);
    // The name fills its field with no terminating zero, so reading it must stop at the 32 bytes
    // of the field.
    std::memset(d.name, 'N', sizeof d.name);
    ch.SetDescrittore(&d);
    EXPECT_EQ(ch.GetNomeDescrittore(), std::string(32, 'N'));
}

TEST(ChanObject, HandedOverParsedChannelSurvivesTheObject) {
    ScratchDir dir;
    CParsedChannel* pc = new CParsedChannel("Kept", dir.file("run.jvq"), 3, false);
    const std::string store = pc->GetStorePath();
    {
        CCanaleJvq ch;
        ch.SetParsedChannel(pc);
        ch.SetProprietario(true);
        // The flag in force at destruction decides: with false the object leaves the parsed
        // channel alone, and the new holder has to delete it, as this test does below.
        ch.SetProprietario(false);  // the hand-over
    }
    EXPECT_EQ(pc->GetName(), "Kept");
    EXPECT_TRUE(store.empty() || Exists(store));
    delete pc;

    CParsedChannel* owned = new CParsedChannel("Owned", dir.file("run.jvq"), 4, false);
    // The path is taken now because the parsed channel is deleted together with ch.
    const std::string store2 = owned->GetStorePath();
    ASSERT_TRUE(store2.empty() || Exists(store2));
    {
        CCanaleJvq ch;
        ch.SetParsedChannel(owned);
        ch.SetProprietario(true);
    }
    EXPECT_FALSE(Exists(store2));
}

TEST(ChanObject, SmallerSampleDropsAConverterThatReadsMore) {
    struct Case {
        u32 newSize;
        bool kept;
    };
    for (const Case& c : std::vector<Case>{{4, true}, {8, true}, {3, false}, {1, false}}) {
        CCanaleJvq ch;
        const s_qel_canale d = Desc(kSMPL_FMT_U32, 4, 10);
        ch.SetDescrittore(&d);
        CConverterMvq* conv = new CConverterMvq(&ch.GetDescrittore(), true);
        ch.SetConverter(conv, conv->GetPortata());
        s_qel_canale changed = d;
        changed.sample_size = c.newSize;
        // The converter reads 4 bytes, so sizes 4 and 8 keep it. With 3 or 1 it would read past
        // the end of the sample, so it is dropped and the channel is again one without a
        // converter.
        ch.SetDescrittore(&changed);
        EXPECT_EQ(!ch.ConverteDaSe(), c.kept) << c.newSize;
        if (c.kept) {
            EXPECT_EQ(ch.GetConverter(), conv);
        }
    }
}

TEST(ChanObject, OwnStatisticsKeepClockErrorsButCountNothing) {
    CCanaleJvq ch;
    EXPECT_TRUE(ch.HaStatPropria());
    SStatMisura* s = ch.GetStat();
    // On the channel's built-in statistics the four counting calls have no effect; only the clock
    // error is recorded.
    s->IncrNumS();
    s->IncrNumM();
    s->IncrNumA();
    s->IncrNumG();
    s->AddErrClk(42);
    EXPECT_EQ(ch.m_numS + ch.m_numM + ch.m_numA + ch.m_numG, 0u);
    EXPECT_EQ(ch.m_errClk, std::vector<u64>{42});

    SStatMisura* separate = new SStatMisura();
    ch.SetStat(separate);
    EXPECT_FALSE(ch.HaStatPropria());
    // Once a separate object is set, GetStat returns that one, and there the calls do count.
    ch.GetStat()->IncrNumS();
    EXPECT_EQ(separate->m_numS, 1u);
}

TEST(ChanObject, GpsPacketAddsSolutionsOfItsSampleSize) {
    LogCapture log;
    const fixture::Bytes rec = fixture::GpsFix::At(5000, 45.0, 9.0, 100.0).Encode();
    ASSERT_EQ(rec.size(), 56u);
    struct Case {
        u32 size;
        size_t stored;
    };
    for (const Case& c : std::vector<Case>{{56, 1}, {52, 0}, {60, 0}}) {
        std::vector<u8> image(rec.begin(), rec.end());
        // The padding to 64 bytes keeps the claimed size of 60 inside the buffer.
        image.resize(64, 0);
        CGPSSamples trace(image.data());
        CCanaleJvq_GPS ch(&trace);
        const s_qel_canale d = Desc(kSMPL_FMT_GPS_QEL, c.size, 100000);
        ch.SetDescrittore(&d);
        // The result is 0 even when the record is refused; a wrong size shows only in the trace's
        // bad_length list.
        EXPECT_EQ(ch.ConvertiAndAddValore(5000000, image.data()), 0);
        EXPECT_EQ(trace.GetCampioni().size(), c.stored) << c.size;
        EXPECT_EQ(trace.GetStatistiche().bad_length.size(), 1 - c.stored) << c.size;
    }
    EXPECT_EQ(log.Count("ERROR: Not supposed to be here!"), 0);
    // A channel without a trace accepts the sample and does nothing with it.
    CCanaleJvq_GPS none(nullptr);
    EXPECT_EQ(none.ConvertiAndAddValore(1, rec.data()), 0);
}

// A parser that only notes the lap records given to it.
class LapParser : public CParserQeL_2Gv4 {
  public:
    LapParser()
        : CParserQeL_2Gv4(IGestInfoWIP::GetReferenceOfDummyGWIP(), "/nonexistent/run.jvq",
                          SAbilitazioneStatistiche(), nullptr) {}
    void FoundTagLapV2(const u8* p, u32 n) override { v2.emplace_back(p, n); }
    void FoundTagLapV3(const u8* p, u32 n) override { v3.emplace_back(p, n); }
    // Pointers are noted instead of bytes, so the test can tell that the sample itself was passed
    // on and not a copy.
    std::vector<std::pair<const u8*, u32>> v2, v3;
};

TEST(ChanObject, LapPacketsGoToTheParserWithTheirSampleSize) {
    LapParser parser;
    const u8 sample[40] = {};
    CCanaleJvq_Lap_v2 v2(&parser);
    CCanaleJvq_Lap_v3 v3(&parser);
    s_qel_canale d = Desc(kSMPL_FMT_LAP_2G_v2, 32, 0);
    v2.SetDescrittore(&d);
    // v2 has its descriptor already and still reports 32 below, so changing d here affects only
    // v3.
    d.sample_size = 24;
    v3.SetDescrittore(&d);
    EXPECT_EQ(v2.ConvertiAndAddValore(7, sample), 0);
    EXPECT_EQ(v3.ConvertiAndAddValore(7, sample), 0);
    EXPECT_EQ(parser.v2, (std::vector<std::pair<const u8*, u32>>{{sample, 32}}));
    EXPECT_EQ(parser.v3, (std::vector<std::pair<const u8*, u32>>{{sample, 24}}));
    LogCapture log;
    // Lap packets come one at a time: the call for several values logs an error and does not reach
    // the parser.
    EXPECT_EQ(v2.ConvertiAndAddValori(7, 2, sample), 0);
    EXPECT_EQ(v3.ConvertiAndAddValori(7, 2, sample), 0);
    EXPECT_EQ(parser.v2.size(), 1u);
    EXPECT_EQ(log.Count("ERROR: Not supposed to be here!"), 2);
}

TEST(ChanObject, PacketsThatAreDroppedAndTheirMessages) {
    struct Case {
        std::unique_ptr<CCanaleJvq> ch;
        // Messages expected from a single sample; only the ignored packet logs there. The call for
        // several values adds one more for every kind listed.
        int singleLogs;
    };
    std::vector<Case> cases;
    cases.push_back({std::unique_ptr<CCanaleJvq>(new CCanaleJvq_TotalOdometer()), 0});
    cases.push_back({std::unique_ptr<CCanaleJvq>(new CCanaleJvq_ResettableOdometer()), 0});
    cases.push_back({std::unique_ptr<CCanaleJvq>(new CCanaleJvq_BestTime()), 0});
    cases.push_back({std::unique_ptr<CCanaleJvq>(new CCanaleJvq_RollingTime()), 0});
    cases.push_back({std::unique_ptr<CCanaleJvq>(new CCanaleJvq_IgnoredPacket()), 1});
    const u8 sample[8] = {};
    for (Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(c.ch->ConvertiAndAddValore(1, sample), 0);
        EXPECT_EQ(log.Count("ERROR: Not supposed to be here!"), c.singleLogs);
        EXPECT_EQ(c.ch->ConvertiAndAddValori(1, 1, sample), 0);
        EXPECT_EQ(log.Count("ERROR: Not supposed to be here!"), c.singleLogs + 1);
        EXPECT_EQ(log.lines().back().first, LOG_ERR);
    }
}

TEST(ChanObject, NotSupposedToBeHereStopsAtHundredPerCounter) {
    LogCapture log;
    // Both channels count in this variable, so the limit of 100 holds for the two together: of 80
    // * 2 = 160 calls, 60 log nothing.
    u32 shared = 0;
    CCanaleJvq_IgnoredPacket a, b;
    a.SetContatoreMessaggi(&shared);
    b.SetContatoreMessaggi(&shared);
    const u8 sample[1] = {0};
    for (int i = 0; i < 80; ++i) {
        a.ConvertiAndAddValore(1, sample);
        b.ConvertiAndAddValore(1, sample);
    }
    EXPECT_EQ(log.Count("ERROR: Not supposed to be here!"), 100);
    // The channels do not reset the counter themselves; whoever owns it must set it to 0 before
    // messages appear again.
    shared = 0;  // a new parse
    a.ConvertiAndAddValore(1, sample);
    EXPECT_EQ(log.Count("ERROR: Not supposed to be here!"), 101);
}

}  // namespace
