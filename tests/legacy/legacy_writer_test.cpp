/*
 * Builds small run files, logger memory images and GPS companion files with the fixture builders,
 * then compares sizes, offsets and single fields of the resulting bytes with figures worked out by
 * hand. A test fills a builder, calls Build() and reads the little-endian result through U16At and
 * U32At. A builder can be changed and built again, which lets one test compare a plain file with a
 * damaged one. Header values are derived from the content unless Keep() names them as set by the
 * test. The last test also sends images through the decoder, because the writer predicts sample
 * counts that the decoder must find by itself.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "CheckSum.h"
#include "MemoryImage.h"
#include "legacy_writer.h"

namespace {

using fixture::Bytes;

// Joins four bytes, lowest first: 78 56 34 12 gives 0x12345678. The top byte is cast before its
// shift because a byte promotes to int, and 0x80 << 24 does not fit a signed int. The caller must
// make sure that at + 3 lies inside the buffer.
uint32_t U32At(const Bytes& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t U16At(const Bytes& b, size_t at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

// Two measures hold 300 and 200 samples of 2 bytes, so the last 1000 of the 10472 bytes are raw
// data. Build() runs twice on the same builder: b is the reference for the damaged copy d.
TEST(LegacyWriter, Version600LayoutLengthAndGroupChecksums) {
    fixture::MvqRun r(600);
    r.Measure("Speed", "km/h", 1, 2).Raw(std::vector<uint16_t>(300, 7));
    r.Measure("RPM", "rpm", 12, 2).Raw(std::vector<uint16_t>(200, 9));
    for (int i = 0; i < 3; ++i) r.Lap(20000);
    r.Run(1);
    const Bytes b = r.Build();
    EXPECT_EQ(b.size(), 10472u);
    // The records of a group follow its 32-byte header, so the length field at 84 of the test
    // record is found at byte 116. The version 500 file below has no such header and keeps the
    // field at 84.
    EXPECT_EQ(U32At(b, 32 + 84), 10472u);
    // The first part header opens with the signature and the version.
    EXPECT_EQ(U16At(b, 0), 0x4D56);
    EXPECT_EQ(U16At(b, 2), 600);
    // Each group's checksum is the byte sum of its records.
    const size_t groups = 3 + 2 + 3 + 1;
    for (size_t g = 0; g < groups; ++g) {
        // The group's end is the next group's start, so for the last group, g = 8, GroupOffset(9)
        // must give the end of the groups. The sum at at + 4 covers only the records and leaves
        // out the 32 header bytes that hold the sum itself.
        const size_t at = r.GroupOffset(g), end = r.GroupOffset(g + 1);
        EXPECT_EQ(U32At(b, at + 4), CCheckSum::DWCksum(&b[at + 32], end - at - 32)) << g;
    }
    EXPECT_EQ(r.RawOffset(), 10472u - 1000u);
    EXPECT_EQ(U16At(b, r.RawOffset()), 7);
    // The first measure takes 300 * 2 = 600 bytes, so the second one starts there without a gap.
    EXPECT_EQ(U16At(b, r.RawOffset() + 600), 9);

    // Damage: the logger group's checksum one too high; a length kept as set.
    r.ChecksumDelta(2, 1);
    r.header.dwLunghezzaFile = 5;
    // Without this flag Build() would work the length out again and overwrite the 5 set above.
    r.Keep(fixture::MvqRun::kLength);
    const Bytes d = r.Build();
    EXPECT_EQ(U32At(d, r.GroupOffset(2) + 4), U32At(b, r.GroupOffset(2) + 4) + 1);
    // The neighbouring group shows that the change of one checksum stays in its own group.
    EXPECT_EQ(U32At(d, r.GroupOffset(1) + 4), U32At(b, r.GroupOffset(1) + 4));
    EXPECT_EQ(U32At(d, 32 + 84), 5u);
}

TEST(LegacyWriter, Version550BlocksAtThe64KiBBoundaries) {
    struct Case {
        int laps;
        // End of the records rounded up to 64 KiB. With 3 laps they end at 4952, giving 0x10000.
        // With 7928 laps they end exactly on a boundary and nothing is added. One lap more runs
        // 264 bytes over it and moves the start on to the next boundary.
        size_t first;
    };
    // 2048 + 1056 * 2 + 264 * 7928 = 32 * 65536: the lap records end on a boundary.
    const Case cases[] = {{3, 0x10000}, {7928, 32 * 0x10000}, {7929, 33 * 0x10000}};
    for (const auto& c : cases) {
        fixture::MvqRun r(550);
        r.Measure("A", "", 1, 2).Raw({0x1111, 0x2222});
        r.Measure("B", "", 1, 2).Raw({0x3333});
        for (int i = 0; i < c.laps; ++i) r.Lap(1000);
        r.tail = Bytes(10, 0xAB);
        const Bytes b = r.Build();
        EXPECT_EQ(r.BlockOffset(0), c.first) << c.laps;
        EXPECT_EQ(U16At(b, c.first), 0x1111);
        EXPECT_EQ(U16At(b, c.first + 2), 0x2222);
        // The second measure begins a new 64 KiB block although the first one fills just 4 bytes
        // of its own. The last block is also written at full length, which is why the tail comes
        // at first + 0x20000.
        EXPECT_EQ(U16At(b, c.first + 0x10000), 0x3333);
        EXPECT_EQ(b.size(), c.first + 0x20000 + 10);
        EXPECT_EQ(b[c.first + 0x20000], 0xAB);
    }
}

// Puts channel and round into one value, so a misplaced word shows where it came from: channel 2
// in round 1 gives 201. Values stay distinct between channels as long as there are fewer than 100
// rounds.
uint16_t Ramp(int channel, unsigned round) {
    return static_cast<uint16_t>(channel * 100 + round);
}

TEST(LegacyWriter, Version500ImageAndItsMeasures) {
    fixture::MemoryImage m;
    // Channel 5 is enabled and then dropped, and channel 30 stands in the sequence without being
    // enabled. Neither may end up as a measure, and a round gives four words instead of five.
    m.Enable(0).Enable(2).Enable(5).Drop(5).Sequence({0, 2, 0, 30, 2});
    m.ChannelText(0, "Rpm", "rpm").ChannelText(2, "Water", "C");
    // The calls append to the data stream in this order. The refused 0x90FF leaves no word behind:
    // the lap record ends at 0x1001D and the next checksum word stands right after it at 0x1001E.
    m.Rounds(2, Ramp).Checksum().LapRecord(1, 1, 1500).Samples({0x90FF}).Checksum(true).End();
    EXPECT_FALSE(m.ok());  // 0x90FF is not a sample word
    // Channel 0 stands twice in the sequence and two rounds are written, which makes 4 samples.
    EXPECT_EQ(m.SamplesOf(0), 4u);
    EXPECT_EQ(m.SamplesOf(2), 4u);
    const Bytes img = m.Build();
    // Words from 0x10000: 0, 200, 0, 200 (channel 30 passed over), then
    // round 1, then the checksum word.
    EXPECT_EQ(U16At(img, 0x10000), 0);
    EXPECT_EQ(U16At(img, 0x10002), 200);
    EXPECT_EQ(U16At(img, 0x10006), 200);
    EXPECT_EQ(U16At(img, 0x10008), 1);
    EXPECT_EQ(U16At(img, 0x1000A), 201);
    // The checksum adds bytes, not words, but each value here is below 256, so both give the same.
    // 2 * 200 + 2 * 202 = 804 = 0x324, of which the low byte 0x24 remains, and the word becomes
    // 0xD024.
    const unsigned sum = (2 * (0 + 200) + 2 * (1 + 201)) & 0xFF;  // every b is 0
    EXPECT_EQ(U16At(img, 0x10010), 0xD000 | sum);
    // Lap record: kind, number, time low, time high, flags, sum | run << 8.
    const unsigned lapSum = (1 + 0xD2 + 1 + (1500 & 0xFF) + (1500 >> 8)) & 0xFF;
    EXPECT_EQ(U16At(img, 0x10012), 0xD201);
    // 1500 is 0x05DC, so the bytes add up to 1 + 210 + 1 + 220 + 5 = 437, and 437 & 0xFF is 0xB5.
    // With run 1 in the high byte the word is 0x01B5.
    EXPECT_EQ(U16At(img, 0x1001C), 0x0100 | lapSum);
    EXPECT_EQ(U16At(img, 0x1001E), 0xD001);  // empty segment, wrong on request
    EXPECT_EQ(U16At(img, 0x10020), 0xFFFF);

    // Old firmware puts the data at 0x6000.
    fixture::MemoryImage old;
    old.FirmwareWord(fixture::MemoryImage::FirmwareWordOf(0x010200))
        .Enable(0)
        .Sequence({0})
        .Samples({0x1234});
    EXPECT_EQ(old.DataStart(), 0x6000u);
    EXPECT_EQ(U16At(old.Build(), 0x6000), 0x1234);

    fixture::MvqRun r(500);
    // Takes the measures from the image's channels, so the test adds none itself. The image is
    // still usable after ok() has turned false, since the refused sample was not stored.
    r.Image(m);
    for (int i = 0; i < 2; ++i) r.Lap(1500);
    ASSERT_EQ(r.measures.size(), 2u);  // channel 5 is dropped
    EXPECT_EQ(std::string(r.measures[1].rec.szNome), "Water");
    // The unary plus hands gtest a promoted copy of the field. EXPECT_EQ takes its arguments by
    // reference, which a field of a packed record does not allow.
    EXPECT_EQ(+r.measures[0].rec.nFrequenza, 1);  // twice per round: 2 Hz
    const Bytes b = r.Build();
    // 2048 + 2112 + 528 = 4688 bytes of records. The image then starts at the next 64 KiB
    // boundary, 0x10000.
    const uint32_t h = 2048 + 1056 * 2 + 264 * 2;
    EXPECT_EQ(r.H(), h);
    EXPECT_EQ(U32At(b, 150), 0x10000u);  // image offset in the second test record
    EXPECT_EQ(b.size(), 0x10000u + img.size());
    EXPECT_EQ(U32At(b, 84), b.size());
    EXPECT_EQ(U32At(b, 121), 16u);  // raw bytes: 2 per sample
    // The image goes into the file byte for byte, including the checksum word that was made wrong
    // on request.
    EXPECT_EQ(0, std::memcmp(&b[0x10000], img.data(), img.size()));
}

TEST(LegacyWriter, CompanionFiles) {
    fixture::KzwFile k;
    for (uint32_t t = 0; t < 4; ++t) k.fixes.push_back(fixture::GpsFix::At(t * 100, 45, 9, 100));
    // Two independent faults: the header announces 10 fixes while 4 are written, and the fix at
    // index 2 gets a wrong tag. Size and count are therefore checked separately below.
    k.announced = 10;
    k.wrongTagAt = 2;
    const Bytes kb = k.Build();
    EXPECT_EQ(kb.size(), 64u + 4 * 64u);
    EXPECT_EQ(0, std::memcmp(&kb[0], "HEAD", 4));
    EXPECT_EQ(U32At(kb, 16 + 14), 10u);
    EXPECT_EQ(0, std::memcmp(&kb[64 + 2 * 64], "XSOL", 4));
    // Each fix starts with its 4-byte tag, followed by the time. The fix at index 1 begins at byte
    // 128 and carries 1 * 100.
    EXPECT_EQ(U32At(kb, 64 + 64 + 4), 100u);

    fixture::HztFile z;
    z.points.resize(3);
    z.points[1].mclk = 500;
    z.points[1].vel[0] = 3;
    const Bytes zb = z.Build();
    EXPECT_EQ(zb.size(), 96u + 3 * 144u);
    // Nothing overrides the count here, so it follows the number of points.
    EXPECT_EQ(U32At(zb, 16 + 10), 3u);
    EXPECT_EQ(0, std::memcmp(&zb[96 + 144], "PSOL", 4));
    EXPECT_EQ(U32At(zb, 96 + 144 + 4), 500u);
    double v;
    // A copy is used because the byte buffer gives no promise of alignment for a double, and
    // reading it through a cast pointer would break the aliasing rules.
    std::memcpy(&v, &zb[96 + 144 + 48], 8);
    EXPECT_EQ(v, 3.0);
}

}  // namespace

namespace {

TEST(LegacyWriter, SampleRunAndItsGps) {
    const fixture::MvqRun r = fixture::SampleRun();
    const Bytes b = r.Build();
    EXPECT_EQ(U16At(b, 2), 600);
    EXPECT_EQ(U32At(b, 32 + 84), b.size());
    // The raw area of 3 * 1800 samples, 10800 bytes, runs to the end of the file with nothing
    // behind it.
    EXPECT_EQ(r.RawOffset() + 3 * 1800 * 2, b.size());
    const fixture::KzwFile k = fixture::SampleRunGps();
    EXPECT_EQ(k.fixes.size(), 1800u);
    EXPECT_EQ(k.Build().size(), 64u + 64u * 1800u);
    // 1800 fixes spaced 100 ms apart from time 0 put the last one at 1799 * 100.
    EXPECT_EQ(k.fixes.back().mclk, 179900u);
}

}  // namespace

namespace {

TEST(LegacyWriter, OldVersionsFloatArea) {
    fixture::MvqRun r(320);
    r.Measure("A", "", 1, 3).Floats(std::vector<float>(300, 1.5f));  // 50 ms: 15 s
    // The area reserves room by duration and frequency, not by the samples given. 15 s at 100 ms
    // make 150 floats, of which 2 are set and the rest must be zero.
    r.Measure("B", "", 1, 2).Floats({2.5f, 3.5f});                   // 100 ms: room for 150
    r.Lap(15000);
    const Bytes b = r.Build();
    EXPECT_EQ(U32At(b, 88), 15000u);
    EXPECT_EQ(U32At(b, 92), 4u * (300 + 150));
    // These old files carry floats and no raw samples, hence a raw size of 0.
    EXPECT_EQ(U32At(b, 121), 0u);
    // Old measure records: 98 bytes, the frequency index one below the code.
    EXPECT_EQ(U16At(b, 510 + 46), 2);
    EXPECT_EQ(U16At(b, 510 + 98 + 46), 1);
    // Test record, two measure records and one lap record: 510 + 196 + 138 = 844.
    const size_t area = 510 + 2 * 98 + 138;
    EXPECT_EQ(r.RawOffset(), area);
    EXPECT_EQ(b.size(), area + 4 * 450);
    float f;
    std::memcpy(&f, &b[area + 4 * 300 + 4], 4);
    EXPECT_EQ(f, 3.5f);
    // Float 302 is the third of measure B, after the 300 of A. It is the first one without a given
    // value.
    std::memcpy(&f, &b[area + 4 * 302], 4);
    EXPECT_EQ(f, 0.0f);
}

TEST(LegacyWriter, ExtensionChannelsFollowTheBaseChannels) {
    fixture::MemoryImage m(7);
    // The channels are enabled out of order on purpose: the measures must come out by channel
    // number, base before extension, whatever the order of the calls. Eight samples make two
    // rounds of four, so channel 3 gets 4 and channel 32 gets 2.
    m.Enable(33).Enable(32).Enable(3).Sequence({32, 3, 33, 3});
    m.ChannelText(32, "Ext A", "").ChannelText(33, "Ext B", "").ChannelText(3, "Base", "");
    m.Samples({1, 2, 3, 4, 5, 6, 7, 8}).End();
    const auto ms = m.Measures();
    ASSERT_EQ(ms.size(), 3u);
    EXPECT_EQ(std::string(ms[0].rec.szNome), "Base");
    EXPECT_EQ(std::string(ms[1].rec.szNome), "Ext A");
    EXPECT_EQ(std::string(ms[2].rec.szNome), "Ext B");
    EXPECT_EQ(+ms[0].rec.dwNumCampioni, 4u);
    EXPECT_EQ(+ms[1].rec.dwNumCampioni, 2u);
    const Bytes img = m.Build();
    // One byte for each extension channel, starting with channel 32.
    EXPECT_EQ(img[0x1E10], 1);  // extension enable table
    EXPECT_EQ(img[0x1E11], 1);
    EXPECT_EQ(0, std::memcmp(&img[0x8A0], "Ext A", 5));
}

}  // namespace

namespace {

// Kept sizes and durations lay out the float area the header announces and
// no float past it.
TEST(LegacyWriter, OldFloatAreaAsKept) {
    struct Case {
        const char* what;
        // Bits for the header fields that Build() must take as they are instead of deriving them.
        unsigned keep;
        uint32_t duration, floatBytes;  // duration 0: derived
        uint32_t wantFloatBytes;
    };
    const std::vector<Case> cases = {
        {"float bytes too small", fixture::MvqRun::kSizes, 0, 8, 8},
        {"float bytes 0", fixture::MvqRun::kSizes, 0, 0, 0},
        {"duration near 2^32", fixture::MvqRun::kDuration | fixture::MvqRun::kSizes, 0xFFFFFFF0u, 2400, 2400},
        // 2^30 samples of 4 bytes each: the derived float bytes wrap to 0.
        {"duration whose float bytes wrap", fixture::MvqRun::kDuration, 1u << 30, 0, 0},
    };
    for (const auto& c : cases) {
        fixture::MvqRun r(200);
        // Three samples at 1 ms give a derived duration of 3 ms. Both measures would then need 2 *
        // 3 * 4 = 24 bytes, so the kept size of 8 cuts the area after the second float of A.
        r.Measure("A", "", 1, 8).Floats({1.5f, 2.5f, 3.5f});  // 1 ms
        r.Measure("B", "", 1, 8).Floats({4.5f});
        r.Lap(1000);
        r.Keep(c.keep);
        if (c.duration) r.header.dwDurata = c.duration;
        r.header.dwDimFloat = c.floatBytes;
        const Bytes b = r.Build();
        const size_t area = r.RawOffset();
        // The derived duration comes from the longest measure. The lap of 1000 ms does not enter
        // it.
        EXPECT_EQ(U32At(b, 88), c.duration ? c.duration : 3u) << c.what;
        EXPECT_EQ(U32At(b, 92), c.wantFloatBytes) << c.what;
        // Stops the test on a wrong size, because the loop below reads as many floats as the size
        // allows.
        ASSERT_EQ(b.size(), area + c.wantFloatBytes) << c.what;
        // The first floats of measure A, as far as the area goes.
        for (size_t i = 0; i < 2 && 4 * i + 4 <= c.wantFloatBytes; ++i) {
            float f;
            std::memcpy(&f, &b[area + 4 * i], 4);
            EXPECT_EQ(f, 1.5f + i) << c.what << " " << i;
        }
    }
}

TEST(LegacyWriter, KeptImageOffset) {
    fixture::MemoryImage m;
    m.Enable(0).Sequence({0}).Samples({1, 2, 3}).End();
    const size_t image = m.Build().size();
    struct Case {
        const char* what;
        // 0 stands for an offset 4096 bytes behind the derived one. That value depends on the
        // builder, so it is worked out in the loop.
        uint32_t offset;
        size_t imageAt;  // 0: where Build() derives it
    };
    const std::vector<Case> cases = {
        {"near", 0, 0},
        {"inside the records", 100, 0},
        {"distant", 0xFFFFFF00u, 0},
    };
    for (const auto& c : cases) {
        fixture::MvqRun r(500);
        r.Image(m);
        r.Lap(1000);
        // Asked before Keep(), while the builder still has its own offset.
        const uint32_t offset = c.offset ? c.offset : static_cast<uint32_t>(r.ImageOffset() + 4096);
        r.Keep(fixture::MvqRun::kImageOffset).header2.dwOffsetImmagine = offset;
        const Bytes b = r.Build();
        EXPECT_EQ(U32At(b, 150), offset) << c.what;
        // The header shows the kept offset in each case, but the image follows it only when that
        // is practical. An offset inside the records puts the image right behind them, and one
        // near 4 GiB leaves it at the derived place, so no huge file is built.
        size_t at = c.offset == 0 ? offset : c.offset == 100 ? r.H() : r.ImageOffset();
        ASSERT_EQ(b.size(), at + image) << c.what;
        EXPECT_EQ(U16At(b, at + 0x10000), 1) << c.what;  // the first data word
    }
}

// The writer's sample counts are those the decoder finds.
TEST(LegacyWriter, ImageCountsAgreeWithTheDecoder) {
    struct Case {
        const char* what;
        std::function<void(fixture::MemoryImage&)> stream;
        // Expected counts for the sequence 0, 1. They show where the next sample goes after an
        // interruption: a checksum or a run lap (kind 2) restarts the sequence, so both samples
        // fall to channel 0. A sync, a lap of kind 1 or a skipped record keeps the position, and
        // the second sample goes to channel 1.
        uint32_t ch0, ch1;
    };
    const std::vector<Case> cases = {
        {"samples after the end mark",
         [](fixture::MemoryImage& m) {
             // The samples 4 and 5 come after the end mark and do not count.
             m.Samples({1, 2, 3}).End().Samples({4, 5});
         },
         2, 1},
        {"isolated erased words",
         [](fixture::MemoryImage& m) {
             // Erased words between samples count as samples: 1 + 2 + 255 + 1 = 259 words, shared
             // out in turn as 130 and 129.
             m.Erased(1).Samples({1, 2}).Erased(255).Samples({3}).End();
         },
         130, 129},
        {"erased words at the end",
         [](fixture::MemoryImage& m) {
             // No sample follows these erased words, so they are taken as the unused end of the
             // memory and count for nothing.
             m.Samples({1, 2, 3}).Erased(10);
         },
         2, 1},
        {"sync in a round",
         [](fixture::MemoryImage& m) {
             m.Samples({1}).Sync().Samples({2, 3}).End();
         },
         2, 1},
        {"checksum in a round", [](fixture::MemoryImage& m) { m.Samples({1}).Checksum().Samples({2}).End(); },
         2, 0},
        {"run lap in a round",
         [](fixture::MemoryImage& m) { m.Samples({1}).LapRecord(2, 1, 1000).Samples({2}).End(); }, 2, 0},
        {"lap in a round",
         [](fixture::MemoryImage& m) { m.Samples({1}).LapRecord(1, 1, 1000).Samples({2}).End(); }, 1, 1},
        {"skipped record",
         [](fixture::MemoryImage& m) { m.Samples({1}).Skipped(7, 8, 9).Samples({2}).End(); }, 1, 1},
    };
    for (const auto& c : cases) {
        fixture::MemoryImage m;
        m.Enable(0).Enable(1).Sequence({0, 1});
        c.stream(m);
        ASSERT_TRUE(m.ok()) << c.what;
        EXPECT_EQ(m.SamplesOf(0), c.ch0) << c.what;
        EXPECT_EQ(m.SamplesOf(1), c.ch1) << c.what;
        const auto ms = m.Measures();
        ASSERT_EQ(ms.size(), 2u) << c.what;
        EXPECT_EQ(+ms[0].rec.dwNumCampioni, c.ch0) << c.what;
        EXPECT_EQ(+ms[1].rec.dwNumCampioni, c.ch1) << c.what;
        CMvqvers500 d(".");
        int err = -1;
        // A fresh decoder reads the built bytes without access to the writer's counts. It must
        // then agree with the same expected numbers.
        ASSERT_EQ(d.SalvaDati_Tarnik(m.Build(), 3, &err), 1) << c.what << " " << err;
        EXPECT_EQ(d.CampioniCanale(0), c.ch0) << c.what;
        EXPECT_EQ(d.CampioniCanale(1), c.ch1) << c.what;
    }
}

}  // namespace
