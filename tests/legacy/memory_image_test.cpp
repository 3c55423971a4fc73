/*
 * Decodes memory images built by the fixture and checks what comes out: samples per channel, laps
 * and their times, bad segments, the layout of the decoded file and the error codes. A test
 * describes the logger memory with a MemoryImage, and Decode runs the decoder over it and reads
 * the result back from the decoded bytes. OneChannel and Seq supply the plain case, so that a test
 * has to state just the one thing it changes. Checksum words and lap records divide the data into
 * segments, and a bad segment is zeroed in place, not removed. Lap times come from the recorded
 * value or, when that is absent or too far off, from the number of samples.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

#include "MemoryImage.h"
#include "legacy_writer.h"

namespace {

using fixture::MemoryImage;

// Decodes an image and reads the decoded samples back.
struct Decode {
    // Kept as a member because the tests go on asking it for laps, channels and bytes after the
    // decoding.
    CMvqvers500 d{"."};
    int ok = 0;
    int err = -1;
    // Decodes at once; the initialisers of the members have run by then, so err is ready to be
    // written. A failure is only recorded in ok and err, and the test has to look at them. The
    // kind picks the memory structure.
    Decode(const MemoryImage& m, int kind) { ok = d.SalvaDati_Tarnik(m.Build(), kind, &err); }

    uint16_t U16(size_t at) const {
        const auto& b = d.Decodificato();
        return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
    }
    // The high half is cast before the shift, since a value of 0x8000 or more would not fit a
    // signed int after it.
    uint32_t U32(size_t at) const { return U16(at) | static_cast<uint32_t>(U16(at + 2)) << 16; }
    // The samples are stored channel by channel in the order of Canali(), so a channel is found by
    // stepping over the ones before it. With 10, 5 and 5 samples the third channel starts 2 * 15 =
    // 30 bytes in. An unknown channel gives an empty result, the same as a channel without
    // samples.
    std::vector<uint16_t> Samples(int channel) const {
        size_t at = d.InizioCampioni();
        for (int c : d.Canali()) {
            const uint32_t n = d.CampioniCanale(c);
            if (c == channel) {
                std::vector<uint16_t> v(n);
                for (uint32_t i = 0; i < n; ++i) v[i] = U16(at + 2 * i);
                return v;
            }
            at += 2 * static_cast<size_t>(n);
        }
        return {};
    }
    // Counts of the decoded test record.
    int Measures() const { return static_cast<int16_t>(U16(96)); }
    int Laps() const { return static_cast<int16_t>(U16(98)); }
};

// Counts up from the first value and would wrap to 0 after 65535.
std::vector<uint16_t> Seq(uint16_t from, size_t n) {
    std::vector<uint16_t> v(n);
    std::iota(v.begin(), v.end(), from);
    return v;
}

// One pass through the sequence is one second, so repeating channel 0 perSecond times sets its
// sampling rate. The tests on lap times rely on this.
MemoryImage OneChannel(size_t perSecond = 1) {
    MemoryImage m;
    m.Enable(0).Sequence(std::vector<uint8_t>(perSecond, 0)).ChannelText(0, "RPM", "rpm");
    return m;
}

TEST(MemoryImageDecoder, EndMarkEndsTheDataAndAnIsolatedErasedWordIsZero) {
    MemoryImage m = OneChannel();
    // The lone erased word and the run of 255 both have samples after them and therefore count as
    // zeros. With 1 to 4 that makes 260 samples, and 5 and 6 are cut off by the end mark.
    m.Samples({1, 2}).Erased(1).Samples({3}).Erased(255).Samples({4}).End().Samples({5, 6});
    ASSERT_TRUE(m.ok());
    Decode r(m, 3);
    ASSERT_EQ(r.ok, 1);
    EXPECT_EQ(r.err, 0);
    std::vector<uint16_t> want = {1, 2, 0, 3};
    want.insert(want.end(), 255, 0);
    want.push_back(4);
    EXPECT_EQ(r.Samples(0), want);
    EXPECT_EQ(r.Measures(), 1);
    // The header area's size follows from the decoded counts.
    EXPECT_EQ(r.d.InizioCampioni(), 2196u + 1028u * r.Measures() + 264u * r.Laps());
    EXPECT_EQ(r.d.Decodificato().size(), r.d.InizioCampioni() + 2 * want.size());
    // Raw bytes, 2 * 260 = 520 here.
    EXPECT_EQ(r.U32(124), 2 * want.size());
    EXPECT_EQ(r.U32(84), r.d.Decodificato().size());
}

TEST(MemoryImageDecoder, WithoutEndMarkEverySampleIsKept) {
    MemoryImage m = OneChannel();
    // Two equal ramps make 60000 samples. Staying at or below 30000 keeps the values clear of the
    // high words that act as marks.
    std::vector<uint16_t> v = Seq(1, 30000), more = Seq(1, 30000);
    v.insert(v.end(), more.begin(), more.end());
    m.Samples(v).Samples(v);  // past the first data block, to the image's end
    ASSERT_TRUE(m.ok());
    v.insert(v.end(), v.begin(), v.end());
    Decode r(m, 3);
    ASSERT_EQ(r.ok, 1);
    EXPECT_EQ(r.Samples(0), v);
}

TEST(MemoryImageDecoder, LapTimeAgainstTheSampleCount) {
    // 10 samples per second: 101 samples give 1000 * 99.5 / 10 = 9950 ms.
    struct Case {
        // Time written in the lap record. Within 500 ms of the time from the samples it is
        // believed; further off, the time from the samples replaces it and bit 0x8000 is set in
        // the flag.
        uint32_t recorded;
        uint32_t expected;
        bool flagged;
    } cases[] = {{9950 + 400, 9950 + 400, false},
                 {9950 - 400, 9950 - 400, false},
                 {9950 + 600, 9950, true},
                 {9950 - 600, 9950, true}};
    for (const auto& c : cases) {
        MemoryImage m = OneChannel(10);
        m.Samples(Seq(1, 101)).LapRecord(1, 1, c.recorded).Samples(Seq(1, 21)).LapRecord(2, 2, 2000);
        m.End();
        Decode r(m, 3);
        ASSERT_EQ(r.ok, 1);
        const auto& g = r.d.Giri();
        ASSERT_EQ(g.size(), 2u) << c.recorded;
        EXPECT_EQ(g[0].tempo, c.expected) << c.recorded;
        EXPECT_EQ((g[0].flag & 0x8000) != 0, c.flagged) << c.recorded;
        EXPECT_EQ(g[0].numero, 1);
        // The second lap starts where the first one ends by its corrected time, so a replaced time
        // moves the start of what follows.
        EXPECT_EQ(g[1].tInit, c.expected);
        EXPECT_EQ(g[1].tempo, 2000u);  // 1950 ms from 21 samples: within 500 ms
        EXPECT_EQ(r.Laps(), 2);
    }
}

TEST(MemoryImageDecoder, WrongChecksumZeroesItsSegmentOnly) {
    MemoryImage m = OneChannel();
    // Three segments of three samples, the middle one with a wrong sum. The sync inside the third
    // one does not end the segment, so 7, 8 and 9 are judged together.
    m.Samples({1, 2, 3}).Checksum().Samples({4, 5, 6}).Checksum(true).Samples({7, 8}).Sync().Samples({9});
    m.Checksum().End();
    Decode r(m, 3);
    ASSERT_EQ(r.ok, 1);
    // The bad segment turns into zeros but keeps its length, and the later samples hold their
    // place in time.
    EXPECT_EQ(r.Samples(0), (std::vector<uint16_t>{1, 2, 3, 0, 0, 0, 7, 8, 9}));
    // Segments are counted from 1, which makes the middle one number 2.
    EXPECT_EQ(r.d.SegmentiErrati(), (std::vector<uint32_t>{2}));
}

TEST(MemoryImageDecoder, WrongLapRecordSumZeroesTheLapSegment) {
    MemoryImage m = OneChannel();
    // The last argument spoils the record's own sum. A lap record closes the segment before it, so
    // 1 and 2 are lost, while 3 and 4 are closed by the second, correct record.
    m.Samples({1, 2}).LapRecord(1, 1, 2000, 0, 1, true).Samples({3, 4}).LapRecord(1, 2, 2000).End();
    Decode r(m, 3);
    EXPECT_EQ(r.Samples(0), (std::vector<uint16_t>{0, 0, 3, 4}));
}

TEST(MemoryImageDecoder, EveryBadSegmentIsRemembered) {
    MemoryImage m = OneChannel();
    // One sample for each segment, so the number of bad segments equals the number of zeros
    // expected. The good segment after them shows that decoding is still in step.
    for (uint16_t s = 0; s < 2100; ++s) m.Samples({static_cast<uint16_t>(s + 1)}).Checksum(true);
    m.Samples({7}).Checksum().End();
    Decode r(m, 3);
    ASSERT_EQ(r.ok, 1);
    std::vector<uint16_t> want(2100, 0);
    want.push_back(7);
    EXPECT_EQ(r.Samples(0), want);
    EXPECT_EQ(r.d.SegmentiErrati().size(), 2100u);
}

TEST(MemoryImageDecoder, SequencePositionOffAtASyncMakesTheSegmentBad) {
    MemoryImage m;
    m.Enable(0).Enable(1).Sequence({0, 1});
    // Three samples over a sequence of two leave the position in the middle of a round at the
    // checksum. The segment is bad for that reason although its sum is right. The checksum
    // restarts the sequence, so 4 goes to channel 0 and 5 to channel 1.
    m.Samples({1, 2, 3}).Checksum().Samples({4, 5}).Checksum().End();
    Decode r(m, 3);
    EXPECT_EQ(r.Samples(0), (std::vector<uint16_t>{0, 0, 4}));
    EXPECT_EQ(r.Samples(1), (std::vector<uint16_t>{0, 5}));
}

TEST(MemoryImageDecoder, Kind7ExtensionChannelsFollowTheBaseChannels) {
    MemoryImage m(7);
    // Channel 0 stands twice in the round and the extension channels once each, so five rounds
    // give 10, 5 and 5 samples.
    m.LoggerIdent(37, 1234, 0).Enable(0).Enable(32).Enable(33).Sequence({32, 0, 33, 0});
    m.ChannelText(32, "Ext A", "V").ChannelText(0, "RPM", "rpm");
    m.Rounds(5, [](int ch, unsigned round) { return static_cast<uint16_t>(ch * 100 + round); });
    m.End();
    Decode r(m, 7);
    ASSERT_EQ(r.ok, 1);
    EXPECT_EQ(r.d.Canali(), (std::vector<int>{0, 32, 33}));
    EXPECT_EQ(r.Samples(0), (std::vector<uint16_t>{0, 0, 1, 1, 2, 2, 3, 3, 4, 4}));
    EXPECT_EQ(r.Samples(32), (std::vector<uint16_t>{3200, 3201, 3202, 3203, 3204}));
    EXPECT_EQ(r.Samples(33), (std::vector<uint16_t>{3300, 3301, 3302, 3303, 3304}));
    EXPECT_EQ(r.d.CampioniAlSecondo(), 4u);  // kind 7 counts extension entries too
    const auto& b = r.d.Decodificato();
    // The second measure record begins at 2196 + 1028 with its name. It belongs to channel 32,
    // which follows channel 0 in the output.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[2196 + 1028])), "Ext A");
    // Without memory kind 7 the extension channels are not stored.
    Decode base(m, 3);
    EXPECT_EQ(base.d.Canali(), (std::vector<int>{0}));
    EXPECT_EQ(base.d.CampioniAlSecondo(), 2u);
}

TEST(MemoryImageDecoder, DroppedChannelKeepsTheOthersInPlace) {
    MemoryImage m;
    // Channel 1 stays in the sequence between the other two. If its place were lost, channel 2
    // would receive the wrong values.
    m.Enable(0).Enable(1).Enable(2).Drop(1).Sequence({0, 1, 2});
    m.Rounds(3, [](int ch, unsigned round) { return static_cast<uint16_t>(ch * 10 + round); }).End();
    Decode r(m, 3);
    ASSERT_EQ(r.ok, 1);
    EXPECT_EQ(r.d.Canali(), (std::vector<int>{0, 2}));
    EXPECT_EQ(r.Samples(2), (std::vector<uint16_t>{20, 21, 22}));
    // Three samples each for channels 0 and 2; the dropped channel leaves no gap.
    EXPECT_EQ(r.d.Decodificato().size(), r.d.InizioCampioni() + 2 * 6);
}

TEST(MemoryImageDecoder, OldFirmwareDataStartsAt0x6000) {
    MemoryImage m = OneChannel();
    m.FirmwareWord(MemoryImage::FirmwareWordOf(0x010200)).Samples({5, 6}).End();
    ASSERT_EQ(m.DataStart(), 0x6000u);
    Decode r(m, 3);
    // The decoder works this address out from the firmware word in the image, and it must match
    // the one the writer used.
    EXPECT_EQ(r.d.InizioDati(), 0x6000u);
    EXPECT_EQ(r.d.VersioneFirmware(), 0x010200u);
    EXPECT_EQ(r.Samples(0), (std::vector<uint16_t>{5, 6}));
}

TEST(MemoryImageDecoder, LapsFromMarkersRecordsAndTheEnd) {
    MemoryImage m = OneChannel(10);
    // The first lap ends with a marker, which has a kind but no time. The second ends with a full
    // record: kind 20, number 7, time 2000, flag 0x11, run 2.
    m.Samples(Seq(1, 21)).LapMarker(3).Samples(Seq(1, 21)).LapRecord(20, 7, 2000, 0x11, 2);
    m.LapRecord(1, 9, 5000);  // no sample since the last lap: only a checksum point
    m.Samples(Seq(1, 11)).End();
    Decode r(m, 3);
    ASSERT_EQ(r.ok, 1);
    const auto& g = r.d.Giri();
    ASSERT_EQ(g.size(), 3u);
    EXPECT_EQ(g[0].tipo, 3);
    EXPECT_EQ(g[0].tempo, 1950u);  // from the samples: a marker carries no time
    EXPECT_EQ(g[1].tipo, 10);      // kinds from 16 are stored as 10
    EXPECT_EQ(g[1].numero, 7);
    EXPECT_EQ(g[1].run, 2);
    EXPECT_EQ(g[1].flag, 0x11);
    EXPECT_EQ(g[2].tipo, 10);  // the lap still open at the end
    // One more than the number of the last lap that was stored. The record with number 9 closed no
    // lap and does not count.
    EXPECT_EQ(g[2].numero, 8);
    // 11 samples at 10 per second give 1000 * (11 - 1.5) / 10 = 950 ms.
    EXPECT_EQ(g[2].tempo, 950u);
    EXPECT_EQ(g[2].tInit, 1950u + 2000u);
    // Duration of the whole test, the sum of the three lap times: 4900 ms.
    EXPECT_EQ(r.U32(88), 1950u + 2000u + 950u);
}

TEST(MemoryImageDecoder, SplitIndexOutsideTheTableCountsAsZero) {
    MemoryImage m = OneChannel();
    m.Samples({1}).Checksum();
    // Intermediate time records: split index from the high bits minus 1.
    const uint16_t highs[] = {0x0000, 0xB000, 0x3000};
    const uint32_t times[] = {111, 222, 333};
    for (int k = 0; k < 3; ++k) {
        // The record is put together by hand: kind 14 under the 0xD2 mark, split bits, time low,
        // time high, flags. The sixth word below adds the byte sum with run 1 in its high byte.
        const uint16_t w[5] = {0xD20E, highs[k], static_cast<uint16_t>(times[k]), 0, 0};
        uint8_t sum = 0;
        for (uint16_t x : w) {
            m.Word(x);
            sum = static_cast<uint8_t>(sum + (x & 0xFF) + (x >> 8));
        }
        m.Word(static_cast<uint16_t>(sum | 0x0100));
        m.Checksum();  // restarts the writer's own sum
    }
    m.Samples({2}).LapRecord(1, 1, 1000).End();
    Decode r(m, 3);
    ASSERT_EQ(r.ok, 1);
    ASSERT_EQ(r.d.Giri().size(), 1u);
    const auto& split = r.d.Giri()[0].intermedi;
    // The records 111 and 222 both land in entry 0, and the later one stays.
    EXPECT_EQ(split[0], 222u);  // index -1, then 10: both count as 0
    EXPECT_EQ(split[2], 333u);
    EXPECT_EQ(r.Samples(0), (std::vector<uint16_t>{1, 2}));
}

TEST(MemoryImageDecoder, SequenceOfSkippedCodesOnlyTakesNoSample) {
    MemoryImage m;
    m.Enable(0).Sequence({24, 31, 250, 255});
    // Raw words are written directly, as no code in this sequence stands for a channel that could
    // take a sample.
    m.Word(0x0102).Word(0x0304).LapRecord(1, 1, 1000).End();
    Decode r(m, 3);
    ASSERT_EQ(r.ok, 1);
    EXPECT_EQ(r.d.CampioniCanale(0), 0u);
    // The enabled channel still gets its measure record, with no samples, and the decoded file
    // ends right after the header area.
    EXPECT_EQ(r.Measures(), 1);
    EXPECT_EQ(r.d.Decodificato().size(), r.d.InizioCampioni());
}

TEST(MemoryImageDecoder, NoBaseEntryGivesNoTimeFromSamples) {
    MemoryImage m;
    // Code 40 is no base channel, so the rate is 0 samples per second and a time from the samples
    // would mean dividing by zero. The recorded 12345 is then kept unflagged, and the open lap at
    // the end, which has no record, gets 0.
    m.Enable(0).Sequence({40});
    m.Samples(Seq(1, 50)).LapRecord(1, 1, 12345).Samples({1}).End();
    Decode r(m, 3);
    ASSERT_EQ(r.ok, 1);
    EXPECT_EQ(r.d.CampioniAlSecondo(), 0u);
    ASSERT_EQ(r.d.Giri().size(), 2u);
    EXPECT_EQ(r.d.Giri()[0].tempo, 12345u);
    EXPECT_EQ(r.d.Giri()[0].flag, 0);
    EXPECT_EQ(r.d.Giri()[1].tempo, 0u);
}

TEST(MemoryImageDecoder, FailuresAndTheirTexts) {
    CMvqvers500 d(".");
    int err = -1;
    EXPECT_EQ(d.SalvaDati_Tarnik({}, 3, &err), 0);
    EXPECT_EQ(err, 1001);
    MemoryImage none;
    // Sequence and samples are present, but no channel is enabled. That fails with the same code
    // as an empty image.
    none.Sequence({0}).Samples({1}).End();
    EXPECT_EQ(d.SalvaDati_Tarnik(none.Build(), 3, &err), 0);
    EXPECT_EQ(err, 1001);
    struct Case {
        // Codes without a text of their own, such as 7, share the general message with 1004 and
        // 1005.
        int code;
        const char* key;
        const char* text;
    } cases[] = {
        {0, "MSG_ERR_OK", "All OK."},
        {1001, "MSGAPP_FILENOCHAN", "The file has no channels stored."},
        {1002, "MSGAPP_INSUFF_TRY",
         "Insufficient memory to perform the operation. Try to close other applications."},
        {1003, "MSG_ERR_OPENING", "Error opening the file."},
        {1004, "MSG_ENDTABLE", "Generic error in Tarnik files management."},
        {1005, "MSG_ENDTABLE", "Generic error in Tarnik files management."},
        {7, "MSG_ENDTABLE", "Generic error in Tarnik files management."},
    };
    for (const auto& c : cases) {
        std::string text, key, table;
        d.GetMessageTarnik(c.code, text, key, table);
        EXPECT_EQ(key, c.key) << c.code;
        EXPECT_EQ(text, c.text) << c.code;
        EXPECT_EQ(table, "MSG_TABLE");
    }
}

TEST(MemoryImageDecoder, StructureSetFromTheLoggerType) {
    struct Case {
        uint32_t type;
        int set;
    } cases[] = {{37, 7}, {50, 7}, {22, 9}, {44, 9}, {24, 10}, {10002, 10}, {0, 3}, {36, 3}, {10003, 3}};
    // 10002 and 10003 are neighbours with different results. A type without a set of its own falls
    // back to 3.
    for (const auto& c : cases) EXPECT_EQ(CMvqvers500::GetTipoLoggerTs2(c.type), c.set) << c.type;
    EXPECT_EQ(CMvqvers500::Tarnik_Dword2Version(MemoryImage::FirmwareWordOf(0x010300)), 0x010300u);
}

TEST(MemoryImageDecoder, ShortImagesDecodeWhatTheyHold) {
    // Cut anywhere, the words past the image read as erased.
    MemoryImage m = OneChannel();
    m.Samples(Seq(1, 40)).LapRecord(1, 1, 40000).Samples(Seq(1, 10));
    const auto full = m.Build();
    // The cuts fall at the start, in the tables, at the start of the data, and in the middle of a
    // word. 0x10051 leaves the 40 samples, 80 bytes, and half of the next word.
    for (size_t cut : {size_t(0), size_t(100), size_t(0x8000), size_t(0x10000), size_t(0x10001),
                       size_t(0x10051), full.size() - 1}) {
        std::vector<uint8_t> b(full.begin(), full.begin() + std::min(cut, full.size()));
        CMvqvers500 d(".");
        int err = -1;
        const int ok = d.SalvaDati_Tarnik(b, 3, &err);
        if (cut <= 0) {
            EXPECT_EQ(ok, 0);
            EXPECT_EQ(err, 1001);
            continue;
        }
        ASSERT_EQ(ok, 1) << cut;
        // Whole words left after the data start; the division drops a half word. It is an upper
        // limit, since lap record words are not samples.
        const size_t words = cut > 0x10000 ? (cut - 0x10000) / 2 : 0;
        EXPECT_LE(d.CampioniCanale(0), words) << cut;
        EXPECT_EQ(d.Decodificato().size(), d.InizioCampioni() + 2 * d.CampioniCanale(0)) << cut;
    }
}

}  // namespace
