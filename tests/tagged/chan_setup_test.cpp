// Channel set-up from configuration tags, seen through open_file and the
// parser's channels.
#include <gtest/gtest.h>
#include <syslog.h>

#include <memory>
#include <string>
#include <vector>

#include "ParsedChannel.h"
#include "Telvano.h"
#include "chan_support.h"

namespace {

using chan::Def;
using chan::Samples;
using fixture::Config;
using fixture::Le16;
using fixture::Le16s;
using fixture::Le32;
using fixture::Session;

TEST(ChanSetup, ChannelsInAscendingNumberWithUnitsAndValues) {
    Session s;
    s.Configuration(Config()
                        .Channel(Def(9, "Battery", fixture::kFmtU16, 2, chan::kBattery))
                        .Channel(Def(3, "Engine", fixture::kFmtU16, 2, chan::kRpm))
                        .Channel(Def(5, "Water", fixture::kFmtS16, 2, chan::kTemp)));
    // The declarations and the records come in the order 9, 3, 5, while the names are expected as
    // 3, 5, 9. The order therefore has to come from the channel numbers.
    s.S(9, 1000, Le16(12500)).S(3, 1000, Le16(1234)).S(5, 1000, Le16s(-5));
    s.S(3, 1010, Le16(4321));
    chan::Opened f(s);
    ASSERT_GT(f.handle(), 0);
    EXPECT_EQ(f.Names(), (std::vector<std::string>{"Engine", "Water", "Battery"}));
    EXPECT_EQ(f.Units("Engine"), "rpm");
    EXPECT_EQ(f.Units("Water"), "C");
    EXPECT_EQ(f.Units("Battery"), "V");
    EXPECT_EQ(f.Of("Engine"), (Samples{{0, 1234.0}, {10000, 4321.0}}));
    EXPECT_EQ(f.Of("Water"), (Samples{{0, -5.0}}));
    // Millivolts to volts by the unit's factor, in single precision.
    EXPECT_EQ(f.Of("Battery"), (Samples{{0, static_cast<double>(12500.0f * 0.001f)}}));
}

TEST(ChanSetup, CompressedFileGivesTheSameChannels) {
    Session s;
    s.Configuration(Config().Channel(Def(3, "Engine")).Channel(Def(1, "Other", fixture::kFmtS16)));
    // The M record gives no time for its second value; the channel's interval puts it 10000 us
    // after the first.
    s.S(3, 1000, Le16(1234)).M(1, 1000, 2, fixture::Cat({Le16s(-2), Le16s(3)}));
    chan::Opened f(s, "run.jvz");
    ASSERT_GT(f.handle(), 0);
    EXPECT_EQ(f.Names(), (std::vector<std::string>{"Other", "Engine"}));
    EXPECT_EQ(f.Of("Engine"), (Samples{{0, 1234.0}}));
    // The first stored sample sits at 0, and the signed format keeps -2 from being read as 65534.
    EXPECT_EQ(f.Of("Other"), (Samples{{0, -2.0}, {10000, 3.0}}));
}

TEST(ChanSetup, DuplicateNamesAndDroppedDescriptors) {
    struct Case {
        const char* what;
        std::vector<fixture::ChannelDef> defs;
        std::vector<fixture::Bytes> extraChs;  // raw CHS payloads
        std::vector<std::string> names;        // in channel order
        int warnings;
    };
    fixture::ChannelDef noSize = Def(4, "Oil");
    // A descriptor with a sample size of zero gives no channel, but its name still counts when
    // duplicates are looked for, so the other Oil becomes Oil dup 1.
    noSize.sampleSize = 0;
    fixture::ChannelDef off = Def(4, "Oil");
    off.enabled = 0;
    fixture::Bytes shortChs = Def(4, "Oil").Encode();
    // One byte short, the descriptor is not taken in at all. Unlike the two dropped descriptors
    // above, it does not reserve its name, and the other Oil keeps its own.
    shortChs.pop_back();
    // When a name is repeated, the first holder is renamed too, so two channels give two warnings.
    // In the second case channel 7 already has RPM dup 1, so channel 5 moves on to dup 2 and
    // channel 9 to dup 3; channel 7 keeps its name and gives no warning.
    const std::vector<Case> cases = {
        {"two of a name", {Def(5, "RPM"), Def(9, "RPM")}, {}, {"RPM dup 1", "RPM dup 2"}, 2},
        {"a candidate taken",
         {Def(5, "RPM"), Def(9, "RPM"), Def(7, "RPM dup 1")},
         {},
         {"RPM dup 2", "RPM dup 1", "RPM dup 3"},
         2},
        {"dropped for its size", {noSize, Def(6, "Oil")}, {}, {"Oil dup 1"}, 1},
        {"dropped as disabled", {off, Def(6, "Oil")}, {}, {"Oil dup 1"}, 1},
        {"short descriptor", {Def(6, "Oil")}, {shortChs}, {"Oil"}, 0},
        {"distinct names", {Def(1, "A"), Def(2, "B")}, {}, {"A", "B"}, 0},
    };
    for (const Case& c : cases) {
        Config cnf;
        for (const auto& d : c.defs) cnf.Channel(d);
        for (const auto& b : c.extraChs) cnf.Nested("CHS", b);
        Session s;
        // The sample goes to the last declared channel because the first one is dropped in some
        // cases, and its record would then be rejected.
        s.Configuration(cnf).S(c.defs.back().number, 1000, Le16(1));
        LogCapture log;
        chan::Opened f(s);
        EXPECT_EQ(f.Names(), c.names) << c.what;
        int warnings = 0;
        // Just the start of the message is compared here, since the names after it change from
        // case to case. The full wording is checked once below.
        for (const auto& l : log.lines())
            if (l.second.rfind("WARN:  Duplicate found! Channel \"", 0) == 0) ++warnings;
        EXPECT_EQ(warnings, c.warnings) << c.what;
    }
    LogCapture log;
    Session s;
    s.Configuration(Config().Channel(Def(5, "RPM")).Channel(Def(9, "RPM"))).S(5, 1000, Le16(1));
    chan::Opened f(s);
    // The text is compared letter for letter and has to match the parser's message exactly as it
    // stands.
    EXPECT_EQ(log.Count("WARN:  Duplicate found! Channel \"RPM\" hase been renamed into \"RPM dup 1\""), 1);
    EXPECT_EQ(log.Count("WARN:  Duplicate found! Channel \"RPM\" hase been renamed into \"RPM dup 2\""), 1);
    for (const auto& l : log.lines())
        if (l.second.rfind("WARN:  ", 0) == 0) {
            EXPECT_EQ(l.first, LOG_WARNING);
        }
}

TEST(ChanSetup, LaterDescriptorOfANumberInOneTagWins) {
    Session s;
    s.Configuration(Config().Channel(Def(2, "First", fixture::kFmtU8, 1)).Channel(Def(2, "Second")));
    // 0x0102 is 258 and needs both bytes. With the 1-byte sample of the first descriptor the
    // record would not close where expected, so the value proves that size and format were
    // replaced along with the name.
    s.S(2, 1000, Le16(0x0102));
    chan::Opened f(s);
    EXPECT_EQ(f.Names(), std::vector<std::string>{"Second"});
    EXPECT_EQ(f.Of("Second"), (Samples{{0, 258.0}}));
}

TEST(ChanSetup, SecondConfigurationTag) {
    const fixture::ChannelDef first = Def(4, "Engine", fixture::kFmtU16, 2, chan::kRpm, 10000);
    // The base unit decides whether the channel object survives a second configuration; a new
    // name, format or interval does not replace it.
    fixture::ChannelDef renamed = first;  // same base unit: the object stays
    renamed.name = "Engine B";
    renamed.format = fixture::kFmtS16;
    renamed.intervalUs = 20000;
    fixture::ChannelDef otherUnit = first;  // another base unit: a new object
    otherUnit.fid = chan::kTemp;
    otherUnit.name = "Water";
    struct Case {
        const char* what;
        fixture::ChannelDef second;
        std::string name;
        Samples samples;
    };
    const std::vector<Case> cases = {
        // The same bytes change nothing.
        {"repeated", first, "Engine", {{0, 1.0}, {1000000, 65535.0}, {1010000, 2.0}, {1020000, 3.0}}},
        // New name and interval; the unsigned converter is kept.
        {"changed", renamed, "Engine B", {{0, 1.0}, {1000000, 65535.0}, {1010000, 2.0}, {1030000, 3.0}}},
        // The old samples go with the old object.
        {"other unit", otherUnit, "Water", {{0, 65535.0}, {10000, 2.0}, {20000, 3.0}}},
    };
    for (const Case& c : cases) {
        Session s;
        s.Configuration(Config().Channel(first)).S(4, 1000, Le16(1));
        s.Configuration(Config().Channel(c.second));
        // 0xFFFF tells the converters apart, 65535 unsigned against -1 signed. The M record tells
        // the intervals apart: its second value comes 10000 or 20000 us after 2010 ms, which is
        // 1020000 or 1030000 from the first sample.
        s.S(4, 2000, Le16(0xFFFF)).M(4, 2010, 2, fixture::Cat({Le16(2), Le16(3)}));
        chan::Opened f(s);
        EXPECT_EQ(f.Names(), std::vector<std::string>{c.name}) << c.what;
        // For the other unit the sample at 1000 ms is lost with its object. The sample at 2000 ms
        // becomes the first, and the times count from there.
        EXPECT_EQ(f.Of(c.name), c.samples) << c.what;
    }
}

TEST(ChanSetup, ReusedChannelDropsAConverterThatReadsPastTheNewSample) {
    // A 32-bit channel becomes a 16-bit one of the same function: the kept
    // 4-byte converter would read the ')' and the next record.
    Session s;
    // 70000 does not fit in 16 bits, so finding it afterwards shows both that the first record was
    // read with four bytes and that the sample outlived the change.
    s.Configuration(Config().Channel(Def(4, "Engine", fixture::kFmtU32, 4))).S(4, 1000, Le32(70000));
    s.Configuration(Config().Channel(Def(4, "Engine", fixture::kFmtU16, 2)));
    s.S(4, 1010, Le16(1234)).S(4, 1020, Le16(4321));
    chan::Opened f(s);
    EXPECT_EQ(f.Of("Engine"), (Samples{{0, 70000.0}, {10000, 1234.0}, {20000, 4321.0}}));
}

TEST(ChanSetup, ValueThatDoesNotFitInItsSampleReadsZero) {
    // A 32-bit format in 2-byte samples, and a format without decoder.
    for (int32_t fmt : {static_cast<int32_t>(fixture::kFmtS32), 34}) {
        Session s;
        s.Configuration(Config().Channel(Def(1, "Odd", fmt, 2)));
        // The raw values are not zero, so a zero read back cannot come from the bytes themselves.
        // The records still count: both samples are there with their times.
        s.S(1, 1000, Le16(7)).S(1, 1010, Le16(8));
        chan::Opened f(s);
        EXPECT_EQ(f.Of("Odd"), (Samples{{0, 0.0}, {10000, 0.0}})) << fmt;
    }
}

TEST(ChanSetup, BitFieldChannelsDeliverTheRawByte) {
    fixture::ChannelDef bits = Def(3, "Switches", fixture::kFmtBitfield8, 1, chan::kRpm);
    // With no flags set, what the parsed channel reports below comes from the bit-field format.
    // The LatAcc channel of the next test also has flags 0, and there IsScalinato is false.
    bits.flags = 0;
    Session s;
    s.Configuration(Config().Channel(bits)).S(3, 1000, {0xA5}).S(3, 1010, {0x00}).S(3, 1020, {0xFF});
    Parsed p = Parse(s);
    ASSERT_EQ(p.result, 1);
    CParsedChannel* c = chan::Channel(*p.parser, "Switches");
    ASSERT_NE(c, nullptr);
    // The byte is read unsigned and without scaling: 0xA5 is 165 and 0xFF is 255.
    EXPECT_EQ(chan::Read(c), (Samples{{1000000, 165.0}, {1010000, 0.0}, {1020000, 255.0}}));
    EXPECT_TRUE(c->IsBitField());
    EXPECT_TRUE(c->IsRawValues());
    EXPECT_TRUE(c->IsScalinato());
    EXPECT_FALSE(c->IsMemorizzato());
    // Unit and decimals stay those of a new parsed channel.
    EXPECT_EQ(c->GetStrUnits(), "");
    EXPECT_FALSE(c->GetUseNumDec());
}

TEST(ChanSetup, DescriptorFieldsReachTheParsedChannel) {
    fixture::ChannelDef speed = Def(1, "Speed", fixture::kFmtU16, 2, chan::kSpeed, 20000);
    // Each field gets a value of its own, so two fields swapped on the way to the parsed channel
    // would show.
    speed.deviceCode = 0x1234;
    speed.idInDevice = 17;
    speed.deviceSerial = 987654;
    speed.type = 3;
    // The three flag bits go with the three properties expected to be true: IsMemorizzato,
    // IsScalinato and IsIntero. The second channel has no flags, and there the three are false.
    speed.flags = (1u << 1) | (1u << 9) | (1u << 10);
    fixture::ChannelDef lat = Def(2, "LatAcc", fixture::kFmtS16, 2, chan::kLatAcc, 0);
    lat.flags = 0;
    Session s;
    s.Configuration(Config().Channel(speed).Channel(lat)).S(1, 1000, Le16(1)).S(2, 1000, Le16(1));
    Parsed p = Parse(s);
    ASSERT_EQ(p.result, 1);
    CParsedChannel* a = chan::Channel(*p.parser, "Speed");
    CParsedChannel* b = chan::Channel(*p.parser, "LatAcc");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->GetID(), 1);
    EXPECT_EQ(a->GetFID(), chan::kSpeed);
    EXPECT_EQ(a->GetSampleFmt(), kSMPL_FMT_U16);
    EXPECT_EQ(a->GetFlags(), speed.flags);
    EXPECT_EQ(a->GetLoggerCode(), 0x1234);
    EXPECT_EQ(a->GetLoggerSerialNumber(), 987654u);
    EXPECT_EQ(a->GetIdInDevice(), 17);
    EXPECT_EQ(a->GetTypeInDevice(), kTIPO_CH_ECU);
    EXPECT_TRUE(a->IsMemorizzato());
    EXPECT_TRUE(a->IsScalinato());
    EXPECT_TRUE(a->IsIntero());
    EXPECT_FALSE(a->IsBitField());
    EXPECT_FALSE(a->IsRawValues());
    EXPECT_TRUE(a->IsSpeedChannel());
    EXPECT_FALSE(a->IsAccLatChannel());
    EXPECT_EQ(a->GetIntervallo(), 20000u);
    // The frequency follows from the interval in microseconds: 1000000 / 20000 = 50 Hz. The other
    // channel's interval is 0, and just the interval is checked there.
    EXPECT_FLOAT_EQ(a->GetFrequenza(), 50.0f);
    EXPECT_EQ(a->GetStrUnits(), "km/h");
    EXPECT_EQ(a->GetNumDec(), 1);
    EXPECT_FALSE(b->IsSpeedChannel());
    EXPECT_TRUE(b->IsAccLatChannel());
    EXPECT_FALSE(b->IsMemorizzato());
    EXPECT_FALSE(b->IsScalinato());
    EXPECT_FALSE(b->IsIntero());
    EXPECT_EQ(b->GetIntervallo(), 0u);
    EXPECT_EQ(b->GetStrUnits(), "g");
    EXPECT_EQ(b->GetNumDec(), 2);
}

TEST(ChanSetup, SelectionListKeepsOnlyTheNamedChannels) {
    Session s;
    s.Configuration(Config().Channel(Def(1, "Keep")).Channel(Def(2, "Drop")));
    s.S(1, 1000, Le16(5)).S(2, 1000, Le16(6));
    SVqCanaleDaConsiderare keep("Keep");
    // The list holds the address of a local object, so keep must be declared first and live until
    // the run is over.
    const std::vector<SVqCanaleDaConsiderare*> list = {&keep};
    chan::SpyRun r(s, nullptr, &list);
    ASSERT_EQ(r.result, 1);
    ASSERT_EQ(r.parser->GetCanali().size(), 1u);
    EXPECT_EQ(r.parser->GetCanali().front()->GetName(), "Keep");
    // The record of the channel left out names no channel.
    EXPECT_EQ(r.parser->GetErrS().size(), 1u);
}

TEST(ChanSetup, CodeAndFt1RecordsOfTheirExactLength) {
    Session s;
    Config cnf;
    cnf.Channel(Def(1, "A")).Channel(Def(2, "B")).Channel(Def(3, "C"));
    cnf.Code(1, 0xAABBCCDD).Ft1(1, 2.5f, 4.0f);
    cnf.Nested("CDE", fixture::Cat({Le16(2), Le32(7), {0}}));          // 7 bytes
    // Number and one float make 6 bytes, while a full record has two floats and therefore 10.
    cnf.Nested("FT1", fixture::Cat({Le16(2), fixture::LeF32(9.0f)}));  // 6 bytes
    cnf.Code(9, 1).Code(3, 5).Code(3, 6);                              // no channel 9; the later wins
    s.Configuration(cnf);
    // Comes after the configuration, so the callback finds the codes and FT1 values already
    // assigned to the channels.
    chan::Watch(s);
    struct Seen {
        u32 code;
        u16 codeId;
        float a, b;
    };
    std::vector<Seen> seen;
    chan::SpyRun r(s, [&](chan::Spy& p) {
        for (u16 n : {1, 2, 3}) {
            CCanaleJvq* c = p.TrovaCanale(n);
            ASSERT_NE(c, nullptr);
            seen.push_back(
                {c->GetCodice().codice, c->GetCodice().id, c->GetFt1().valore1, c->GetFt1().valore2});
        }
    });
    // A failed ASSERT inside the callback leaves just the callback. This check then stops the test
    // before a missing entry is read.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].code, 0xAABBCCDDu);
    EXPECT_EQ(seen[0].codeId, 1);
    EXPECT_EQ(seen[0].a, 2.5f);
    EXPECT_EQ(seen[0].b, 4.0f);
    // Wrong lengths leave the defaults.
    EXPECT_EQ(seen[1].code, 0u);
    EXPECT_EQ(seen[1].codeId, 0xFFFF);
    EXPECT_EQ(seen[1].a, 0.0f);
    EXPECT_EQ(seen[1].b, 1.0f);
    // Channel 3 received 5 and then 6 within the same tag, and the later value replaces the
    // earlier one.
    EXPECT_EQ(seen[2].code, 6u);
}

TEST(ChanSetup, ChannelStatisticsSwitchCountsRecords) {
    for (bool on : {false, true}) {
        Session s;
        s.Configuration(Config().Channel(Def(1, "A")));
        s.S(1, 1000, Le16(1)).M(1, 1010, 2, fixture::Cat({Le16(2), Le16(3)}));
        // The M record ends at 1020 ms, so 1005 comes too late to be stored. The record is still
        // counted, which is why two S records are expected.
        s.S(1, 1005, Le16(4));  // not after the last sample
        chan::Watch(s);
        SAbilitazioneStatistiche stat;
        stat.m_misure = on;
        ScratchDir dir;
        ASSERT_TRUE(s.Save(dir.file("run.jvq")));
        // The parser is built by hand here so that the statistics switch can be passed to it.
        chan::Spy p(dir.file("run.jvq"), nullptr, stat);
        // These starting values differ from the expected results, so a callback that did not run
        // would make the checks fail.
        u64 numS = 99, numM = 99;
        size_t clk = 99;
        bool own = !on;
        p.onTag = [&](chan::Spy& sp) {
            CCanaleJvq* c = sp.TrovaCanale(1);
            ASSERT_NE(c, nullptr);
            own = c->HaStatPropria();
            numS = c->GetStat()->m_numS;
            numM = c->GetStat()->m_numM;
            clk = c->GetStat()->m_errClk.size();
        };
        ASSERT_EQ(p.ParsaFile(), 1);
        // The channel has statistics of its own exactly when the switch is off.
        EXPECT_EQ(own, !on);
        EXPECT_EQ(numS, on ? 2u : 0u);
        EXPECT_EQ(numM, on ? 1u : 0u);
        // Clock errors are collected whatever the switch says; it governs the record counts alone.
        EXPECT_EQ(clk, 1u);
    }
}

}  // namespace
