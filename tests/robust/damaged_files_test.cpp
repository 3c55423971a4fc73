// Damaged session files: each case opens, is read through every query and
// closes in a child process with a time limit, with a result the interface
// allows and nothing left in its folder (see damage_runner.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "damage_runner.h"
#include "robust_sessions.h"
#include "session_writer.h"

using namespace fixture;

namespace {

// Unoptimised or sanitizer builds run the library many times slower.
#if !defined(__OPTIMIZE__)
const bool kSlowBuild = true;
#elif defined(__SANITIZE_ADDRESS__)
// Only the time limit of the test with files of a few megabytes depends on this flag.
const bool kSlowBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
const bool kSlowBuild = true;
#else
const bool kSlowBuild = false;
#endif
#else
const bool kSlowBuild = false;
#endif

// The name becomes the first word of each case's name, so a failure line tells which session was
// damaged.
struct Base {
    std::string name;
    Bytes bytes;
};

std::vector<Base> Bases() {
    return {{"basic", BasicSession().bytes()},
            {"groups_can", GroupsAndCanSession().bytes()},
            {"extras", ExtrasSession().bytes()},
            {"formats", FormatsSession().bytes()}};
}

std::string Join(const std::vector<std::string>& lines) {
    std::string out;
    // Keeps a broad failure readable: 45 lines come out as the first 40 followed by "... 5 more".
    const size_t shown = std::min<size_t>(lines.size(), 40);
    for (size_t i = 0; i < shown; ++i) out += lines[i] + "\n";
    if (lines.size() > shown) out += "... " + std::to_string(lines.size() - shown) + " more\n";
    return out;
}

// Overwrites four bytes in place without touching any sum; memcpy is used because the field may be
// unaligned. The caller makes sure that at + 4 lies within b.
void SetU32(Bytes& b, size_t at, uint32_t v) {
    std::memcpy(&b[at], &v, 4);
}

// Positions where a cut ends a file: every tag boundary, and inside each tag
// its header, its length field, its payload and its footer.
std::vector<size_t> CutPoints(const Bytes& b) {
    std::vector<size_t> cuts;
    for (const TagAt& t : ScanTags(b)) {
        // For a tag at offset 0 with 10 payload bytes, end is 30 and the cuts fall at 0, 1, 7, 11,
        // 12, 17, 22, 27, 29 and 30. An empty payload makes 12 appear three times, and adjoining
        // tags share a boundary; such repeats only run a case again.
        const size_t end = t.offset + 20 + t.length;
        for (size_t c : {t.offset, t.offset + 1, t.offset + 7, t.offset + 11, t.offset + 12,
                         t.offset + 12 + t.length / 2, end - 8, end - 3, end - 1, end}) {
            if (c <= b.size()) cuts.push_back(c);
        }
    }
    return cuts;
}

}  // namespace

// The control for the tests below. A file that fails to open with result 0 is allowed by the
// runner, so if these sessions stopped opening, the damage cases could pass without any session
// being read.
TEST(DamagedFiles, TheUndamagedBasesOpenWithData) {
    for (const Base& b : Bases()) {
        const CaseOutcome o = RunDamageCase({b.name, b.bytes});
        EXPECT_TRUE(o.problems.empty()) << b.name << ":\n" << Join(o.problems);
        EXPECT_GT(o.openResult, 0) << b.name;
        EXPECT_GT(o.channels, 0) << b.name;
        EXPECT_GT(o.laps, 0) << b.name;
    }
}

TEST(DamagedFiles, TruncatedAtEveryByteOfASmallSession) {
    const Bytes full = FormatsSession().bytes();
    std::vector<DamageCase> cases;
    // Starts at 0, the empty file, and stops one byte short of the whole. A cut file need not
    // open; it has to give an allowed result within the limits.
    for (size_t n = 0; n < full.size(); ++n)
        cases.push_back({"formats cut at " + std::to_string(n), Bytes(full.begin(), full.begin() + n)});
    const std::vector<std::string> failures = RunDamageTable(cases);
    EXPECT_TRUE(failures.empty()) << Join(failures);
}

TEST(DamagedFiles, TruncatedAtTagBoundariesAndInsideTags) {
    std::vector<DamageCase> cases;
    for (const Base& b : Bases()) {
        // A cut at the very end of the file is possible too and gives the undamaged session.
        for (size_t c : CutPoints(b.bytes))
            cases.push_back(
                {b.name + " cut at " + std::to_string(c), Bytes(b.bytes.begin(), b.bytes.begin() + c)});
    }
    const std::vector<std::string> failures = RunDamageTable(cases);
    EXPECT_TRUE(failures.empty()) << Join(failures);
}

TEST(DamagedFiles, SingleBytesFlippedInHeadersLengthsChecksumsAndRecords) {
    std::vector<DamageCase> cases;
    for (const Base& b : Bases()) {
        const std::vector<TagAt> tags = ScanTags(b.bytes);
        // The first two tags of each name are damaged; later ones repeat them.
        std::vector<bool> inPayload(b.bytes.size(), false);
        // Counts the tags of each name so far, which keeps the number of child processes down for
        // sessions that repeat a tag many times.
        std::map<std::string, int> seen;
        for (const TagAt& t : tags) {
            const bool repeat = ++seen[t.name] > 2;
            // A repeated tag is marked as a whole and so skipped below, while an earlier one has
            // its 20 frame bytes left open to damage. The payload is marked by the next loop,
            // which must come second or this one would clear it again.
            for (size_t i = t.offset; i < t.offset + 20 + t.length; ++i) inPayload[i] = repeat;
            for (size_t i = t.offset + 12; i < t.offset + 12 + t.length; ++i) inPayload[i] = true;
            if (repeat) continue;
            // Length bytes and checksum bytes changed by one bit as well.
            for (size_t i :
                 {t.offset + 6, t.offset + 9, t.offset + 17 + t.length, t.offset + 18 + t.length}) {
                // The offsets are the first and last byte of the length field and both bytes of
                // the stored sum. On a little-endian host the first alters the length by 1 and the
                // last by 2^24, so both a near miss and a length far past the file are tried.
                Bytes d = b.bytes;
                d[i] ^= 0x01;
                cases.push_back({b.name + " bit 0 of byte " + std::to_string(i), d});
            }
        }
        // Every byte of those tags' headers and footers, and of the first 160
        // bytes of sample records and garbage between tags.
        std::vector<bool> inFrame(b.bytes.size(), false);
        for (const TagAt& t : tags) {
            // Covers the payloads and the repeated tags as well, so a byte left unmarked lies
            // outside every tag.
            for (size_t i = t.offset; i < t.offset + 20 + t.length; ++i) inFrame[i] = true;
        }
        size_t recordBytes = 0;
        for (size_t i = 0; i < b.bytes.size(); ++i) {
            if (inPayload[i]) continue;
            const bool record = !inFrame[i];
            // The count runs over the whole file, not over each record, and only bytes outside
            // tags add to it; the frame bytes of tags further on are still damaged after it is
            // used up.
            if (record && ++recordBytes > 160) continue;
            Bytes d = b.bytes;
            d[i] ^= 0xFF;
            cases.push_back({b.name + " byte " + std::to_string(i) + " inverted", d});
        }
    }
    const std::vector<std::string> failures = RunDamageTable(cases);
    EXPECT_TRUE(failures.empty()) << Join(failures);
}

// Damage inside the configuration tag that its payload sum does not catch:
// the nested tags and the channel descriptors, with the outer sum repaired.
TEST(DamagedFiles, ConfigurationPayloadsDamagedBehindAValidSum) {
    std::vector<DamageCase> cases;
    for (const Base& b : Bases()) {
        for (const TagAt& cnf : ScanTags(b.bytes)) {
            if (cnf.name != "CNF") continue;
            // ScanTags does not look inside a payload, so the configuration is copied out and
            // scanned as a buffer of its own.
            const Bytes payload(b.bytes.begin() + cnf.offset + 12,
                                b.bytes.begin() + cnf.offset + 12 + cnf.length);
            for (const TagAt& inner : ScanTags(payload)) {
                // Offsets from that scan count from the start of the payload. With the
                // configuration at 0 and a nested tag at 30, the tag lies at 42 in the file.
                const size_t at = cnf.offset + 12 + inner.offset;
                // Takes the bytes by value, so each case owns its damaged copy. The order of
                // repair matters: the nested sum is part of the outer payload, so the outer sum
                // has to be taken last.
                auto add = [&](const std::string& what, Bytes d, bool fixInner) {
                    if (fixInner) {
                        // FixChecksum needs an offset into the whole file, while inner still holds
                        // the one within the payload.
                        TagAt moved = inner;
                        moved.offset = at;
                        FixChecksum(d, moved);
                    }
                    FixChecksum(d, cnf);
                    cases.push_back({b.name + " " + inner.name + "@" + std::to_string(at) + " " + what, d});
                };
                for (size_t i = 0; i < 12; ++i) {
                    Bytes d = b.bytes;
                    d[at + i] ^= 0xFF;
                    // The nested sum covers the payload alone, so a damaged header needs only the
                    // outer sum repaired.
                    add("header byte " + std::to_string(i), d, false);
                }
                // A tag takes 20 bytes more than its payload. 0xFFFFFFEB + 20 is 0xFFFFFFFF and
                // just fits 32 bits, while 0xFFFFFFEC + 20 is 2^32 and wraps to 0. The last length
                // is one byte more than the real one.
                for (uint32_t len : {0xFFFFFFFFu, 0xFFFFFFECu, 0xFFFFFFEBu, 0x80000000u, inner.length + 1}) {
                    Bytes d = b.bytes;
                    SetU32(d, at + 6, len);
                    add("length " + std::to_string(len), d, false);
                }
                if (inner.name == "CHS") {
                    // Number, format, interval, sample size, the drop word.
                    const std::vector<std::pair<size_t, uint32_t>> fields = {{0, 0xFFFF},
                                                                             {20, 99},
                                                                             {20, 0xFFFFFFFF},
                                                                             {64, 0},
                                                                             {64, 0xFFFFFFFF},
                                                                             {72, 0xFFFFFFFF},
                                                                             {72, 0x80000000},
                                                                             {72, 3},
                                                                             {72, 65536},
                                                                             {12, 0xFFFFFFFF},
                                                                             {12, 26 | (3 << 7)},
                                                                             {12, 26 | (1 << 7) | (2 << 15)},
                                                                             {12, 26 | (1 << 7) | (3 << 15)},
                                                                             {80, 0xFFFFFFFF}};
                    for (const auto& f : fields) {
                        Bytes d = b.bytes;
                        // The number is a 16-bit field, so writing four bytes here would also
                        // change the two that follow it.
                        if (f.first == 0) {
                            const uint16_t v = static_cast<uint16_t>(f.second);
                            std::memcpy(&d[at + 12], &v, 2);
                        } else {
                            SetU32(d, at + 12 + f.first, f.second);
                        }
                        // Values are shown in decimal: 26 | (3 << 7) appears as 410. Both sums are
                        // repaired, so the field itself is what the library has to judge.
                        add("descriptor offset " + std::to_string(f.first) + " = " + std::to_string(f.second),
                            d, true);
                    }
                }
                // For these two kinds each payload byte is inverted in turn, one case for each
                // byte, again with both sums repaired.
                if (inner.name == "GRP" || inner.name == "ACD") {
                    for (size_t i = 0; i < inner.length; ++i) {
                        Bytes d = b.bytes;
                        d[at + 12 + i] ^= 0xFF;
                        add("payload byte " + std::to_string(i), d, true);
                    }
                }
            }
        }
    }
    // If no configuration tag were found, the table would be empty and would pass with nothing
    // run.
    ASSERT_FALSE(cases.empty());
    const std::vector<std::string> failures = RunDamageTable(cases);
    EXPECT_TRUE(failures.empty()) << Join(failures);
}

TEST(DamagedFiles, LengthFieldsNearTwoToThe32) {
    std::vector<DamageCase> cases;
    for (const Base& b : Bases()) {
        for (const TagAt& t : ScanTags(b.bytes)) {
            // 0xFFFFFFF4 wraps to 0 when the 12 header bytes are added and 0xFFFFFFEC when all 20
            // are. 0x80000000 and 0x7FFFFFFF stand on either side of the sign change in a signed
            // 32-bit number.
            for (uint32_t len : {0xFFFFFFFFu, 0xFFFFFFFEu, 0xFFFFFFF4u, 0xFFFFFFECu, 0xFFFFFFEBu, 0x80000000u,
                                 0x7FFFFFFFu}) {
                Bytes d = b.bytes;
                // No sum needs repair, as it covers the payload and not the length field.
                SetU32(d, t.offset + 6, len);
                cases.push_back({b.name + " " + t.name + "@" + std::to_string(t.offset) + " length " +
                                     std::to_string(len),
                                 d});
            }
        }
    }
    const std::vector<std::string> failures = RunDamageTable(cases);
    EXPECT_TRUE(failures.empty()) << Join(failures);
}

TEST(DamagedFiles, RecordsWithHugeCounts) {
    std::vector<DamageCase> cases;
    const ChannelDef u8 = MakeChannel(1, "U8", kFmtU8, 1, 1000);
    const ChannelDef u16 = MakeChannel(2, "U16", kFmtU16, 2, 1000);
    // Puts the configuration in front of the records that each block then adds.
    auto with = [](const Config& c) {
        Session s;
        s.Configuration(c);
        return s;
    };
    {
        Session s = with(Config().Channel(u8).Channel(u16));
        s.M(2, 100, 0xFFFF, Cat({Le16(1), Le16(2), Le16(3)}));  // count far beyond the bytes
        s.S(2, 200, Le16(4));
        cases.push_back({"M count 65535 with three values", s.bytes()});
    }
    {
        Session s = with(Config().Channel(u8));
        s.M(1, 100, 0xFFFF, Bytes(0xFFFF, 7));
        // At 1000 us a value, the first record runs from 100 to about 65635 ms, so this one starts
        // after it and the two do not overlap.
        s.M(1, 70000, 0xFFFF, Bytes(0xFFFF, 9));
        cases.push_back({"two full M records of 65535 values", s.bytes()});
    }
    {
        ChannelDef huge = MakeChannel(3, "Huge", kFmtU16, 0xFFFFFFFF, 1000);
        Session s = with(Config().Channel(huge).Channel(u16));
        // Two samples of this size would take 8589934590 bytes, more than 32 bits can hold, though
        // the record brings only two. The ordinary record of the other channel comes after the
        // damaged ones.
        s.S(3, 100, Le16(1)).M(3, 200, 2, Le16(1)).S(2, 300, Le16(5));
        cases.push_back({"sample size 2^32-1", s.bytes()});
    }
    {
        // Member sizes whose sum passes 2^32.
        ChannelDef a = MakeChannel(4, "A", kFmtU16, 0x80000000u, 1000);
        // The two sizes add up to 2^32, and the third member brings the sum to 2^32 + 2. In 32
        // bits that wraps to 2, exactly the bytes given to the first record of each kind, so a
        // wrapped sum would look right. The later records carry no bytes at all.
        ChannelDef b = MakeChannel(5, "B", kFmtU16, 0x80000000u, 1000);
        Session s = with(
            Config().Channel(a).Channel(b).Channel(u16).Group(1, {4, 5, 2}).Acquisition(2, 103, {4, 5, 2}));
        s.G(1, 100, Le16(1)).A(2, 200, Le16(2)).G(1, 300, Bytes()).A(2, 400, Bytes());
        cases.push_back({"group and descriptor sizes past 2^32", s.bytes()});
    }
    {
        ChannelDef zero = MakeChannel(6, "Zero interval", kFmtU8, 1, 0);
        ChannelDef slow = MakeChannel(7, "Slow", kFmtU8, 1, 0xFFFFFFFF);
        Session s = with(Config().Channel(zero).Channel(slow));
        // At interval 0 all 1000 values would fall on one instant, and a rate taken from it would
        // divide by zero. At 2^32-1 us the same number of values stretches over almost 50 days.
        s.M(6, 100, 1000, Bytes(1000, 3)).M(7, 100, 1000, Bytes(1000, 4));
        cases.push_back({"intervals 0 and 2^32-1 us", s.bytes()});
    }
    {
        Config c;
        for (uint16_t i = 1; i <= 1500; ++i)
            c.Channel(MakeChannel(i, "C" + std::to_string(i), kFmtU8, 1, 1000));
        Session s = with(c);
        // The value is the channel number cut to 8 bits, so channel 256 stores 0 and channel 1500
        // stores 220.
        for (uint16_t i = 1; i <= 1500; ++i) s.S(i, 100 + i, Le8(static_cast<uint8_t>(i)));
        cases.push_back({"1500 channels", s.bytes()});
    }
    {
        Session s = with(Config().Channel(u16));
        // The last argument runs from 110 to 30100, which lies between the two sample times of 100
        // and 40000.
        for (uint16_t lap = 1; lap <= 3000; ++lap) s.Lap(MakeLap(1, lap, 10, 100u + lap * 10u));
        s.S(2, 100, Le16(1)).S(2, 40000, Le16(2));
        cases.push_back({"3000 laps", s.bytes()});
    }
    {
        Session s = with(Config().Channel(u16));
        s.CanFrame(CanForm::Long, CanKind::M, 2, 0, false, Le32(100));
        // Frames 1 to 1023 add 8184 bytes to the record begun by frame 0, and only the last one
        // passes true. The raw frame after them gives its length as 255 but has two bytes before
        // its closing bracket.
        for (uint16_t f = 1; f < 1024; ++f)
            s.CanFrame(CanForm::Long, CanKind::M, 2, f, f == 1023, Bytes(8, 1));
        s.Raw(Bytes{'(', 'c', 0, 0, 0, 0, 0xFF, 1, 2, ')'});
        cases.push_back({"1024 CAN frames of one M record, a frame of length 255", s.bytes()});
    }
    {
        Session s = with(Config().Channel(u16));
        // The tags are written through the session writer, so what is unusual is their size and
        // content: payloads of one repeated byte, a text of 5000 characters, and lap tags of three
        // different lengths.
        s.Tag("GNV", Bytes(20, 'x'));
        TrackRecord t;
        t.name = std::string(32, 'T');
        s.Track(t);
        s.Text("VEH", std::string(5000, 'v'), false);
        s.Tag("TMD", Bytes(3000, '9')).Tag("TMT", Bytes(3000, ':'));
        s.Tag("SRC", Bytes(64 * 50, 0xFF)).Tag("iSLV", Bytes(63, 1));
        // A payload full of the character that opens a tag, so a search for the next tag meets a
        // false start at every byte.
        s.Tag("ENF", Bytes(100, '<'));
        s.Tag("LAP", Bytes(28, 0xFF), 7).Tag("LAP", Bytes(31, 0xFF), 2).Tag("LAP", Bytes(19, 0xFF), 3);
        s.S(2, 100, Le16(1));
        cases.push_back({"text, identity and lap tags of odd sizes", s.bytes()});
    }
    const std::vector<std::string> failures = RunDamageTable(cases);
    EXPECT_TRUE(failures.empty()) << Join(failures);
}

TEST(DamagedFiles, AGpsRecordWeeksAfterTheOthers) {
    // 1814400000 ms, which still fits both a signed and an unsigned 32-bit number.
    const uint32_t weeks3 = 3u * 7u * 24u * 3600u * 1000u;
    // Adds n fixes 100 ms apart, with iTOW advancing in step with the logger time, so the two
    // clocks agree throughout a trace.
    auto trace = [](Session& s, uint32_t from, int n) {
        for (int i = 0; i < n; ++i) {
            const uint32_t t = from + static_cast<uint32_t>(i) * 100u;
            GpsFix f = GpsFix::At(t, 45.6 + i * 1e-6, 9.28, 120.0, 10.0, 0.0, 0.0);
            f.iTOW = 100000000u + static_cast<uint32_t>(i) * 100u;
            s.Gps(f);
        }
    };
    std::vector<DamageCase> cases;
    const ChannelDef u16 = MakeChannel(2, "U16", kFmtU16, 2, 100000);
    {
        Session s;
        s.Configuration(Config().Channel(u16));
        trace(s, 1000, 100);
        GpsFix late = GpsFix::At(1000 + weeks3, 45.6, 9.28, 120.0);
        // Three whole weeks leave a remainder of 0, so this fix carries the same iTOW as the first
        // one of the trace although its logger time is three weeks later.
        late.iTOW = 100000000u + weeks3 % 604800000u;
        s.Gps(late);
        s.S(2, 1500, Le16(1));
        cases.push_back({"GPS record three weeks after a 10 s trace", s.bytes()});
    }
    {
        Session s;
        s.Configuration(Config().Channel(u16));
        trace(s, 1000, 100);
        GpsFix late = GpsFix::At(1000 + weeks3, 45.6, 9.28, 120.0);
        // The last fix of the trace has 100009900 and this one 100010000, the next regular step,
        // so only its logger time is out of line.
        late.iTOW = 100000000u + 100u * 100u;  // navigation time just after the trace
        late.week = 2003;
        s.Gps(late);
        cases.push_back({"late GPS record with a navigation time that can repair it", s.bytes()});
    }
    {
        Session s;
        s.Configuration(Config().Channel(u16));
        GpsFix first = GpsFix::At(weeks3, 45.6, 9.28, 120.0);
        first.iTOW = 99000000u;
        s.Gps(first);
        // Here the logger time falls back from three weeks to 1000 ms right after the first fix,
        // so the first record in the file is not the earliest.
        trace(s, 1000, 100);
        s.S(2, 1500, Le16(1));
        cases.push_back({"GPS record three weeks ahead, first in the file", s.bytes()});
    }
    {
        Session s;
        s.Configuration(Config().Channel(u16));
        trace(s, 1000, 50);
        // The GPS trace is regular in this case; the jump is between the two sample records.
        s.S(2, 1500, Le16(1)).S(2, weeks3, Le16(2));
        cases.push_back({"sample record three weeks after the others", s.bytes()});
    }
    {
        Session s;
        s.Configuration(Config().Channel(u16));
        s.S(2, weeks3, Le16(2));
        trace(s, weeks3 + 100, 20);
        // This time is 16 ms below 2^32, so adding even one 100 ms step to it in 32 bits wraps
        // round to a small number.
        GpsFix top = GpsFix::At(0xFFFFFFF0u, 45.6, 9.28, 120.0);
        s.Gps(top);
        cases.push_back({"logger times near 2^32 ms", s.bytes()});
    }
    {
        Session s;
        s.Configuration(Config().Channel(u16));
        trace(s, 1000, 30);
        // The trace ends at 3900 ms, which leaves about five seconds without any record before the
        // first sample.
        s.S(2, 9000, Le16(1)).S(2, 9500, Le16(2));
        s.Lap(MakeLap(1, 1, 8000, 9000));
        cases.push_back({"GPS trace seconds before the first sample record", s.bytes()});
    }
    const std::vector<std::string> failures = RunDamageTable(cases);
    EXPECT_TRUE(failures.empty()) << Join(failures);
}

// Real record timing and crafted headers, large enough (a few MB) that a
// cost growing with the square of the records or of the candidates runs
// past the time limit, which is tighter here: in an optimised build the
// cases take well under a second each.
TEST(DamagedFiles, IrregularTimingAndCraftedHeadersOfAFewMegabytes) {
    const std::vector<DamageCase> cases = {
        {"120000 jittered M records of one channel", IrregularSession(Timing::Jitter, 120000, false).bytes()},
        {"60000 jittered M and S records", IrregularSession(Timing::Jitter, 60000).bytes()},
        {"30000 M and S records with gaps", IrregularSession(Timing::Gaps, 30000).bytes()},
        {"30000 M and S records, some out of order", IrregularSession(Timing::OutOfOrder, 30000).bytes()},
        {"30000 M and S records, some at repeated times",
         IrregularSession(Timing::RepeatedTimes, 30000).bytes()},
        {"60000 headers reaching a far footer", CraftedHeaders(60000, 64)},
    };
    RunLimits limits;
    // The default is 10 seconds: an optimised build gets less, so that quadratic cost shows up,
    // and a slow one gets more, so that it does not fail on speed alone. The memory limit stays at
    // its default.
    limits.timeoutSeconds = kSlowBuild ? 40 : 4;
    const std::vector<std::string> failures = RunDamageTable(cases, limits);
    EXPECT_TRUE(failures.empty()) << Join(failures);
}

TEST(DamagedFiles, CompressedFilesCutAndFlipped) {
    const Bytes z = Compress(BasicSession().bytes());
    std::vector<DamageCase> cases;
    // The third field marks the bytes as compressed: the file is written as session.jvz, and
    // open_file may then also answer -2.
    cases.push_back({"whole .jvz", z, true});
    for (size_t k = 0; k < 16; ++k) {
        // The cuts run from 0 to fifteen sixteenths of the file; for 1000 bytes they would be 0,
        // 62, 125 and so on up to 937.
        const size_t n = z.size() * k / 16;
        cases.push_back({".jvz cut at " + std::to_string(n), Bytes(z.begin(), z.begin() + n), true});
    }
    for (size_t i :
         {size_t(0), size_t(1), size_t(2), z.size() / 3, z.size() / 2, z.size() - 4, z.size() - 1}) {
        Bytes d = z;
        d[i] ^= 0xFF;
        cases.push_back({".jvz byte " + std::to_string(i) + " inverted", d, true});
    }
    Bytes trailing = z;
    trailing.insert(trailing.end(), {1, 2, 3, 4, 5});
    cases.push_back({".jvz with bytes after its stream", trailing, true});
    cases.push_back({"empty .jvz", Bytes(), true});
    // The stream itself is whole here, so the fault can only be noticed in the expanded content.
    cases.push_back({".jvz of a file that is not a session", Compress(Bytes(5000, 'q')), true});
    const std::vector<std::string> failures = RunDamageTable(cases);
    EXPECT_TRUE(failures.empty()) << Join(failures);
}

// The runner itself: a child out of time or over its memory limit is a failure.
TEST(DamageRunner, ReportsAChildOutOfTimeOrMemory) {
    const DamageCase c{"basic", BasicSession().bytes()};
    RunLimits noTime;
    // The deadline has passed before the pipe is first read, so the result does not depend on how
    // fast the child is.
    noTime.timeoutSeconds = 0;
    const CaseOutcome late = RunDamageCase(c, noTime);
    // Exactly one problem is expected, because the folders are not checked after a timeout. ASSERT
    // is needed here, as the next line reads the first element.
    ASSERT_EQ(late.problems.size(), 1u) << Join(late.problems);
    EXPECT_NE(late.problems[0].find("no result within 0 s"), std::string::npos) << late.problems[0];

    RunLimits noMemory;
    // Whether the polling thread or the peak check at the end notices it, the child leaves with
    // the same code and the parent gives the same message.
    noMemory.memoryLimitMb = 1;
    const CaseOutcome big = RunDamageCase(c, noMemory);
    // Looks for the message among all problems: the folders are still checked when a child ends
    // itself this way, and one stopped half way may have left files behind.
    const bool reported = std::any_of(big.problems.begin(), big.problems.end(), [](const std::string& p) {
        return p.find("resident memory above 1 MB") != std::string::npos;
    });
    EXPECT_TRUE(reported) << Join(big.problems);
}
