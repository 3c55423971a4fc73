// Sample records between the tags: formats, times, the clock window, the
// records that are rejected, groups and acquisition descriptors.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ParsedChannel.h"
#include "chan_support.h"

namespace {

using chan::Def;
using chan::Samples;
using fixture::Bytes;
using fixture::Cat;
using fixture::Config;
using fixture::Le16;
using fixture::Le16s;
using fixture::Le32;
using fixture::Le32s;
using fixture::LeF32;
using fixture::Session;

// A binary16 pattern as a number.
double Half(uint16_t h) {
    // Five exponent bits follow the sign bit, then ten fraction bits. The formula holds for
    // exponents 0 to 30; 31 stands for infinity and NaN and does not occur in the cases.
    const int e = (h >> 10) & 31;
    const double m = (h & 1023) / 1024.0;
    // With exponent 0 there is no implied leading 1, so 0x0001 gives 2^-24. Otherwise the 1 is
    // added and the bias of 15 taken off: 0x3E00 has exponent 15 and fraction 0.5, which gives
    // 1.5.
    const double v = e == 0 ? std::ldexp(m, -14) : std::ldexp(1.0 + m, e - 15);
    return (h & 0x8000) ? -v : v;
}

// Gives n consecutive file offsets beginning at from, used to list the stray bytes a rejected
// record leaves behind.
std::vector<u64> Range(u64 from, u64 n) {
    std::vector<u64> v;
    for (u64 i = 0; i < n; ++i) v.push_back(from + i);
    return v;
}

TEST(ChanRecords, EveryFormatGivesItsValue) {
    struct Case {
        int32_t fmt;
        Bytes value;
        double expected;
    };
    const std::vector<Case> cases = {
        {fixture::kFmtU8, {200}, 200.0},
        {fixture::kFmtS8, {0xFD}, -3.0},
        {fixture::kFmtU16, Le16(65000), 65000.0},
        {fixture::kFmtS16, Le16s(-1000), -1000.0},
        {fixture::kFmtU32, Le32(3000000000u), 3000000000.0},
        {fixture::kFmtS32, Le32s(-123456), -123456.0},
        {fixture::kFmtFloat, LeF32(3.25f), 3.25},
        {fixture::kFmtFloat, LeF32(-0.1f), static_cast<double>(-0.1f)},
        {fixture::kFmtF16, Le16(0x3E00), Half(0x3E00)},
        {fixture::kFmtF16, Le16(0xC000), Half(0xC000)},
        {fixture::kFmtF16, Le16(0x3555), Half(0x3555)},
        {fixture::kFmtF16, Le16(0x7BFF), Half(0x7BFF)},
        {fixture::kFmtF16, Le16(0x0001), Half(0x0001)},
    };
    // The expected column is computed with Half, so the helper itself is first checked against two
    // known values.
    EXPECT_EQ(Half(0x3E00), 1.5);
    EXPECT_EQ(Half(0x7BFF), 65504.0);
    for (const Case& c : cases) {
        Session s;
        // The declared sample size is taken from the encoded value, which keeps the format, the
        // size and the bytes of a case in step.
        s.Configuration(Config().Channel(Def(1, "V", c.fmt, static_cast<uint32_t>(c.value.size()))));
        s.S(1, 1000, c.value);
        chan::Opened f(s);
        // Through the interface, times count from the first sample, so a record at 1000 ms is read
        // back at 0.
        EXPECT_EQ(f.Of("V"), (Samples{{0, c.expected}})) << c.fmt;
    }
}

TEST(ChanRecords, SingleAndMultiValueRecordTimes) {
    Session s;
    s.Configuration(Config().Channel(Def(5, "A", fixture::kFmtU16, 2, chan::kRpm, 10000)));
    s.S(5, 1000, Le16(7));
    // The record carries one time and the channel's interval of 10000 us spaces the values: 2000,
    // 2010 and 2020 ms.
    s.M(5, 2000, 3, Cat({Le16(1), Le16(2), Le16(3)}));
    s.M(5, 2500, 0, {});  // consumed; stores nothing and leaves the last time
    // 2100 ms lies before the empty record's 2500 but after the last stored value at 2020, so it
    // is accepted. Had the empty record moved the last time, GetUltimoTempo would give 2500000
    // below.
    s.S(5, 2100, Le16(9));
    Parsed p = Parse(s);
    ASSERT_EQ(p.result, 1);
    EXPECT_EQ(chan::Read(chan::Channel(*p.parser, "A")),
              (Samples{{1000000, 7.0}, {2000000, 1.0}, {2010000, 2.0}, {2020000, 3.0}, {2100000, 9.0}}));
    EXPECT_EQ(p->GetUltimoTempo(), 2100000u);
    EXPECT_TRUE(p->GetErrM().empty());
    EXPECT_TRUE(p->GetErrInFile().empty());

    // The last value of an M record sets the last time.
    Session m;
    m.Configuration(Config().Channel(Def(5, "A", fixture::kFmtU16, 2, chan::kRpm, 10000)));
    m.M(5, 2000, 3, Cat({Le16(1), Le16(2), Le16(3)}));
    Parsed q = Parse(m);
    EXPECT_EQ(q->GetUltimoTempo(), 2020000u);
}

TEST(ChanRecords, RefusedValuesStillRaiseTheLastTime) {
    Session s;
    s.Configuration(Config().Channel(Def(1, "A", fixture::kFmtU16, 2, chan::kRpm, 10000)));
    s.S(1, 5000, Le16(1));
    const u64 early = s.Offset();
    s.S(1, 4000, Le16(2));  // before the last sample
    const u64 multi = s.Offset();
    // The values fall at 4990, 5000 and 5010 ms. The channel already has a sample at 5000, and an
    // equal time is refused like an earlier one, so just the value 5 is stored.
    s.M(1, 4990, 3, Cat({Le16(3), Le16(4), Le16(5)}));  // the first two are refused
    // Placed after the records, so that the callback finds the clock errors already collected.
    chan::Watch(s);
    std::vector<u64> clk;
    chan::SpyRun r(s, [&](chan::Spy& p) { clk = p.TrovaCanale(1)->GetStat()->m_errClk; });
    ASSERT_EQ(r.result, 1);
    EXPECT_EQ(chan::Read(chan::Channel(*r.parser, "A")), (Samples{{5000000, 1.0}, {5010000, 5.0}}));
    EXPECT_EQ(r.parser->GetUltimoTempo(), 5010000u);
    // Two values of the M record are refused, but its offset is listed once.
    EXPECT_EQ(clk, (std::vector<u64>{early, multi}));  // one clock error per record
}

TEST(ChanRecords, ClockWindowAroundTheLastTime) {
    struct Case {
        int anchorMs;  // -1: no record before
        uint32_t tMs;
        bool stored;
    };
    // The window reaches 60000 ms to either side of the last time, limits included: from 100000 it
    // takes 40000 to 160000. Below 60000 the lower limit stops at zero, so 50000 accepts 1. With
    // no record before, even 4000000000 is accepted.
    const std::vector<Case> cases = {
        {100000, 160000, true}, {100000, 160001, false}, {100000, 40000, true}, {100000, 39999, false},
        {50000, 1, true},       {-1, 4000000000u, true}, {60000, 120000, true}, {60000, 120001, false},
        {60001, 0, false},      {60001, 1, true},
    };
    for (const Case& c : cases) {
        Session s;
        // The anchor and the tested record use different channels. On a single channel an earlier
        // time would also be refused for not following the last sample, and the lower limit could
        // not be tested.
        s.Configuration(Config().Channel(Def(1, "Anchor")).Channel(Def(2, "B")));
        if (c.anchorMs >= 0) s.S(1, static_cast<uint32_t>(c.anchorMs), Le16(1));
        s.S(2, c.tMs, Le16(2));
        s.S(1, static_cast<uint32_t>(c.anchorMs + 10), Le16(3));  // still read after a clock error
        Parsed p = Parse(s);
        ASSERT_EQ(p.result, 1);
        const Samples b = chan::Read(chan::Channel(*p.parser, "B"));
        EXPECT_EQ(b.size(), c.stored ? 1u : 0u) << c.anchorMs << " " << c.tMs;
        if (c.stored && !b.empty()) {
            // The cast comes before the multiplication because 4000000000 * 1000 does not fit in
            // 32 bits.
            EXPECT_EQ(b[0].first, static_cast<long long>(c.tMs) * 1000) << c.tMs;
        }
        // A refused record must not move the last time: after 160001 is refused, the expected
        // value is the 100010 ms of the closing record. After 160000 is stored, it is 160000 ms.
        const u64 last = std::max<u64>(c.anchorMs + 10, c.stored ? c.tMs : 0) * 1000ull;
        EXPECT_EQ(p->GetUltimoTempo(), last) << c.anchorMs << " " << c.tMs;
        // A time outside the window is an error of the clock, not of the record's form, so neither
        // of these lists receives it.
        EXPECT_TRUE(p->GetErrS().empty());
        EXPECT_TRUE(p->GetErrInFile().empty());
    }
}

TEST(ChanRecords, ClockErrorsOfGroupAndDescriptorRecords) {
    Session s;
    s.Configuration(Config().Channel(Def(1, "A")).Group(4, {1}).Acquisition(4, 103, {1}));
    s.S(1, 100000, Le16(1));
    const u64 g = s.Offset();
    // 100 s after the last time, beyond the 60 s window. The descriptor record further down lies
    // 70 s before it, beyond the other limit.
    s.G(4, 200000, Le16(2));
    const u64 a = s.Offset();
    s.A(4, 30000, Le16(3));
    // Accepted because the refused group and descriptor records left the last time at 100000 ms.
    s.S(1, 100010, Le16(4));
    Parsed p = Parse(s);
    ASSERT_EQ(p.result, 1);
    // For these two record kinds a time outside the window is listed by the record's offset, each
    // kind in a list of its own.
    EXPECT_EQ(p->GetErrG(), std::vector<u64>{g});
    EXPECT_EQ(p->GetErrA(), std::vector<u64>{a});
    EXPECT_EQ(chan::Read(chan::Channel(*p.parser, "A")), (Samples{{100000000, 1.0}, {100010000, 4.0}}));
}

TEST(ChanRecords, RejectedRecordsAndStrayBytes) {
    Session s;
    s.Configuration(Config().Channel(Def(5, "A", fixture::kFmtU16, 2)).Group(3, {5, 6}));
    s.S(5, 1000, Le16(1));
    // A record naming no channel: the record is rejected, its other bytes
    // are stray bytes, the next record is read.
    const u64 unknown = s.Offset();
    // A whole S record with a 2-byte value takes 11 bytes: two to open, four for the time, two for
    // the number, two for the value and one to close. After a rejection, reading goes on one byte
    // past the start, which leaves 10 stray bytes.
    s.S(9, 1001, Le16(2));
    s.S(5, 1002, Le16(3));
    // A closing byte out of place.
    const u64 badClose = s.Offset();
    s.Raw(Cat({{'(', 'S'}, Le32(1003), Le16(5), Le16(4), {'x'}}));
    // A group whose member 6 was never declared: its record is one value short.
    const u64 group = s.Offset();
    // Two opening characters, four bytes of time, two of group number, four of values and one to
    // close make 13 bytes, so 12 are left over once the record is rejected.
    s.G(3, 1004, Cat({Le16(5), Le16(6)}));
    s.S(5, 1005, Le16(6));
    const u64 stray = s.Offset();
    s.Raw({'x'});
    s.S(5, 1006, Le16(7));
    s.Text("RCR", "me");  // a tag right after a record: no error
    const u64 last = s.Offset();
    s.Raw(Cat({{'(', 'S'}, Le32(1007), Le16(5), Le16(8)}));  // one byte short at the end of the file
    Parsed p = Parse(s);
    ASSERT_EQ(p.result, 1);
    EXPECT_EQ(chan::Read(chan::Channel(*p.parser, "A")),
              (Samples{{1000000, 1.0}, {1002000, 3.0}, {1005000, 6.0}, {1006000, 7.0}}));
    EXPECT_EQ(p->GetErrS(), (std::vector<u64>{unknown, badClose, last}));
    EXPECT_EQ(p->GetErrG(), std::vector<u64>{group});
    // The list is compared in file order, so the ranges have to be added in the order in which the
    // records were written. The first byte of a rejected record is in the record error list
    // instead of this one.
    std::vector<u64> inFile = Range(unknown + 1, 10);
    for (u64 o : Range(badClose + 1, 10)) inFile.push_back(o);
    for (u64 o : Range(group + 1, 12)) inFile.push_back(o);
    inFile.push_back(stray);
    // The unfinished record has 10 bytes in place of 11, which leaves 9 after its start.
    for (u64 o : Range(last + 1, 9)) inFile.push_back(o);
    EXPECT_EQ(p->GetErrInFile(), inFile);
}

TEST(ChanRecords, GroupRecordSharesOneTime) {
    Session s;
    s.Configuration(Config()
                        .Channel(Def(1, "U16", fixture::kFmtU16, 2))
                        .Channel(Def(2, "S32", fixture::kFmtS32, 4))
                        .Channel(Def(3, "F32", fixture::kFmtFloat, 4))
                        .Group(7, {3, 1, 2}));
    // Values follow the order of the member list, not the channel numbers: channel 3 takes bytes 0
    // to 3, channel 1 bytes 4 and 5, channel 2 bytes 6 to 9. The three differ in size or format,
    // so a wrong order would give wrong values.
    s.G(7, 3000, Cat({LeF32(2.5f), Le16(300), Le32s(-70000)}));
    s.G(7, 3010, Cat({LeF32(-1.0f), Le16(301), Le32s(5)}));
    Parsed p = Parse(s);
    ASSERT_EQ(p.result, 1);
    EXPECT_EQ(chan::Read(chan::Channel(*p.parser, "U16")), (Samples{{3000000, 300.0}, {3010000, 301.0}}));
    EXPECT_EQ(chan::Read(chan::Channel(*p.parser, "S32")), (Samples{{3000000, -70000.0}, {3010000, 5.0}}));
    EXPECT_EQ(chan::Read(chan::Channel(*p.parser, "F32")), (Samples{{3000000, 2.5}, {3010000, -1.0}}));
    EXPECT_EQ(p->GetUltimoTempo(), 3010000u);
    EXPECT_TRUE(p->GetErrG().empty());
}

TEST(ChanRecords, DescriptorRecordStepsAndMissingEntries) {
    struct Case {
        uint16_t code;
        long long step;  // us between successive entries
    };
    // Codes 100, 103 and 106 space the entries by one second, one millisecond and one microsecond.
    // With 0 and 104 there is no step, and the entries share the record's time.
    for (const Case& c : std::vector<Case>{{103, 1000}, {100, 1000000}, {106, 1}, {0, 0}, {104, 0}}) {
        Session s;
        s.Configuration(Config()
                            .Channel(Def(1, "A", fixture::kFmtU16, 2))
                            .Channel(Def(3, "C", fixture::kFmtU8, 1))
                            .Acquisition(2, c.code, {1, 7, 3}));
        const u64 rec = s.Offset();
        s.A(2, 4000, Cat({Le16(11), {22}}));  // 9 + 2 + 1 bytes: channel 7 has none
        s.S(1, 4000 + 5, Le16(33));           // read right after it
        Parsed p = Parse(s);
        ASSERT_EQ(p.result, 1);
        EXPECT_EQ(chan::Read(chan::Channel(*p.parser, "A")), (Samples{{4000000, 11.0}, {4005000, 33.0}}))
            << c.code;
        // Channel 3 is the entry at index 2. The missing channel 7 takes no bytes but still takes
        // a step, so with code 103 the value lies at 4000000 + 2 * 1000 = 4002000 us.
        EXPECT_EQ(chan::Read(chan::Channel(*p.parser, "C")), (Samples{{4000000 + 2 * c.step, 22.0}}))
            << c.code;
        // The record is listed because one entry has no channel, although the values of the other
        // two are stored.
        EXPECT_EQ(p->GetErrA(), std::vector<u64>{rec}) << c.code;
        EXPECT_TRUE(p->GetErrInFile().empty()) << c.code;
    }
}

TEST(ChanRecords, DescriptorsAndGroupsKeepWhatTheyFoundAtSetUp) {
    Session s;
    // Descriptor 1 lists channel 7 before it is declared; the second
    // descriptor 1 is ignored; group 1 is a list of its own.
    s.Configuration(Config()
                        .Channel(Def(1, "A", fixture::kFmtU16, 2))
                        .Acquisition(1, 0, {7, 1})
                        .Acquisition(1, 0, {1, 1, 1})
                        .Group(1, {1, 1}));
    // Channel 1 is repeated unchanged. Channel 7 exists from here on, but descriptor 1 keeps the
    // empty entry it was set up with.
    s.Configuration(
        Config().Channel(Def(1, "A", fixture::kFmtU16, 2)).Channel(Def(7, "G", fixture::kFmtU16, 2)));
    const u64 rec = s.Offset();
    // Two bytes are the value of channel 1 alone. A descriptor that had picked up channel 7 later
    // would need four, and the ignored second descriptor would need six.
    s.A(1, 1000, Le16(5));
    s.G(1, 1010, Cat({Le16(6), Le16(6)}));
    s.S(7, 1020, Le16(8));
    Parsed p = Parse(s);
    ASSERT_EQ(p.result, 1);
    // Group 1 stores the same channel twice at one time: the second is refused.
    EXPECT_EQ(chan::Read(chan::Channel(*p.parser, "A")), (Samples{{1000000, 5.0}, {1010000, 6.0}}));
    EXPECT_EQ(chan::Read(chan::Channel(*p.parser, "G")), (Samples{{1020000, 8.0}}));
    EXPECT_EQ(p->GetErrA(), std::vector<u64>{rec});
    // Refusing the second value for its time is a matter for the channel and does not make the
    // group record an error.
    EXPECT_TRUE(p->GetErrG().empty());
}

TEST(ChanRecords, MemberChangedOrGoneAfterSetUp) {
    // Group 1 holds channels 1 and 2 (2 bytes each). A later configuration
    // gives channel 1 a 4-byte sample, or a name outside the selection (the
    // object goes), or another function of the same size (a new object).
    fixture::ChannelDef wider = Def(1, "A", fixture::kFmtU32, 4);
    // The new name is not among the two names selected below, so the channel is removed when the
    // second configuration is read.
    fixture::ChannelDef gone = Def(1, "Gone", fixture::kFmtU16, 2);
    fixture::ChannelDef other = Def(1, "A", fixture::kFmtS16, 2, chan::kTemp);
    struct Case {
        const char* what;
        fixture::ChannelDef change;
        size_t aSamples;  // of channel 1 after the change
        size_t errors;
    };
    const std::vector<Case> cases = {
        {"wider", wider, 0, 1}, {"gone", gone, 0, 1}, {"same size", other, 1, 0}};
    for (const Case& c : cases) {
        Session s;
        s.Configuration(Config().Channel(Def(1, "A")).Channel(Def(2, "B")).Group(1, {1, 2}));
        s.Configuration(Config().Channel(c.change));
        const u64 rec = s.Offset();
        // The record keeps the layout found at set-up, two bytes for each member. The two patterns
        // differ, so channel 2 reading the wrong bytes would show: 0x2222 is 8738, 0x1111 is 4369.
        s.G(1, 1000, Cat({Le16(0x1111), Le16(0x2222)}));
        SVqCanaleDaConsiderare a("A"), b("B");
        const std::vector<SVqCanaleDaConsiderare*> keep = {&a, &b};
        chan::SpyRun r(s, nullptr, &keep);
        ASSERT_EQ(r.result, 1) << c.what;
        // Channel 2 is read at its place whatever happened to channel 1.
        EXPECT_EQ(chan::Read(chan::Channel(*r.parser, "B")), (Samples{{1000000, 8738.0}})) << c.what;
        const Samples a1 = chan::Read(chan::Channel(*r.parser, "A"));
        EXPECT_EQ(a1.size(), c.aSamples) << c.what;
        if (c.aSamples == 1) {
            EXPECT_EQ(a1, (Samples{{1000000, 4369.0}})) << c.what;
        }
        // The parentheses matter: they build a list of c.errors copies of rec, empty or with one
        // entry. Braces would build a list of two numbers.
        EXPECT_EQ(r.parser->GetErrG(), std::vector<u64>(c.errors, rec)) << c.what;
    }
}

}  // namespace

namespace {

TEST(ChanRecords, ProgressOfEveryRecordAndARefusal) {
    Session s;
    s.Configuration(Config().Channel(Def(5, "A", fixture::kFmtU32, 4)));
    std::vector<size_t> at;
    // Collects the offsets at which progress is expected, each taken just before its record is
    // written.
    at.push_back(s.Offset());
    s.S(5, 1000, Le32(1));
    at.push_back(s.Offset());
    s.CanS(5, 1010, Le32(2), fixture::CanForm::Long, 4);  // two frame records, no step of its own
    // CanS writes both frames in one call, so the start of the second is found by going back its
    // 12 bytes from the end.
    at.push_back(s.Offset() - 12);
    at.push_back(s.Offset());
    s.S(5, 1020, Le32(3));
    ScratchDir dir;
    ASSERT_TRUE(s.Save(dir.file("run.jvq")));
    const double size = static_cast<double>(s.size());
    {
        FakeSink sink;
        CParserQeL_2Gv4 p(sink, dir.file("run.jvq"), SAbilitazioneStatistiche(), nullptr);
        ASSERT_EQ(p.ParsaFile(), 1);
        ASSERT_EQ(sink.reports.size(), 5u);  // the tag, then the records
        EXPECT_EQ(sink.reports[0], 0u);
        // Each report is the start of a record as a percentage of the file size, rounded to the
        // nearest whole number. Index 0 belongs to the configuration tag, hence the shift by one.
        for (size_t i = 0; i < at.size(); ++i)
            EXPECT_EQ(sink.reports[i + 1], static_cast<unsigned>(100.0 * at[i] / size + 0.5)) << i;
    }
    // Refusals come at the first S record and at each of the two frames. Parsing has to stop at
    // that very report, so the number of reports equals refuse.
    for (size_t refuse : {2u, 3u, 4u}) {
        FakeSink sink;
        sink.refuseAt = refuse;
        LogCapture log;
        CParserQeL_2Gv4 p(sink, dir.file("run.jvq"), SAbilitazioneStatistiche(), nullptr);
        EXPECT_EQ(p.ParsaFile(), 0) << refuse;
        EXPECT_EQ(sink.reports.size(), refuse);
        ASSERT_FALSE(sink.ends.empty());
        EXPECT_FALSE(sink.ends.back());
        EXPECT_EQ(log.Count("ERROR: Bad something"), 1);
        // A refusal leaves no partial result: the channels are gone, even where the first sample
        // had already been read.
        EXPECT_TRUE(p.GetCanali().empty());
    }
}

TEST(ChanRecords, LastByteOfTheFileStartsNoRead) {
    // These characters open a record and a tag. As the final byte neither has anything after it,
    // so it counts as a stray byte and not as a broken record, unlike an S record cut short
    // further on.
    for (u8 last : {'(', '<'}) {
        Session s;
        s.Configuration(Config().Channel(Def(5, "A")));
        s.S(5, 1000, Le16(1));
        const u64 end = s.Offset();
        s.Raw({last});
        Parsed p = Parse(s);
        ASSERT_EQ(p.result, 1);
        EXPECT_EQ(p->GetErrInFile(), std::vector<u64>{end}) << last;
        EXPECT_TRUE(p->GetErrS().empty());
        EXPECT_EQ(chan::Read(chan::Channel(*p.parser, "A")), (Samples{{1000000, 1.0}}));
    }
}

}  // namespace
