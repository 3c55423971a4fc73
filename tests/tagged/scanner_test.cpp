// Tag framing: the validity test, the plain and the callback scanners.
#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "AtomTagDecoderBin.h"
#include "session_writer.h"

using fixture::Bytes;
using fixture::Cat;
using fixture::EncodeTag;

namespace {

// Tests how tags are found in a byte buffer, where a tag is a 12-byte header, a payload and an
// 8-byte footer with a checksum of the payload. Tables of intact and damaged tags go through the
// plain searches by way of ScanAll, and Recorder turns the calls of the callback scanner into
// texts that can be compared. Later tests run both scanners on generated images and compare them
// with a simple second implementation, ReferenceScan and ReferenceEvents. That one has to follow
// the same rules, so a change to the framing must be made in both.
std::unique_ptr<IAtomTagDecoderBin> Scanner() {
    return std::unique_ptr<IAtomTagDecoderBin>(IAtomTagDecoderBin::CreateMe());
}

// Holds an offset in place of the pointers of STag, so that results can be written down in a
// table.
struct Found {
    std::string name;
    size_t offset;
    size_t payloadLen;
    bool operator==(const Found& o) const {
        return name == o.name && offset == o.offset && payloadLen == o.payloadLen;
    }
};

// Lets a failed comparison print a tag as, for example, CNF@27/4 instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Found& f) {
    return os << f.name << "@" << f.offset << "/" << f.payloadLen;
}

std::vector<Found> ScanAll(const Bytes& b) {
    std::vector<STag> tags;
    // An empty buffer is passed as a null pointer of size 0, so the "nothing" case covers that
    // input too.
    Scanner()->FindAllTagPtrAnyName(b.empty() ? nullptr : b.data(), static_cast<u32>(b.size()), tags);
    std::vector<Found> r;
    for (const STag& t : tags) {
        EXPECT_EQ(t.payload, t.header + 12);
        // The total is the payload with 12 header bytes and 8 footer bytes. These relations are
        // checked for the tags of all tests that go through here.
        EXPECT_EQ(t.totalLen, t.payloadLen + 20);
        r.push_back({t.name, static_cast<size_t>(t.header - b.data()), t.payloadLen});
    }
    return r;
}

// The buffer is taken by value, so the shared constants stay intact, and at() throws if a test
// names a position outside it.
Bytes With(Bytes b, size_t at, uint8_t v) {
    b.at(at) = v;
    return b;
}

// Writes the low byte first. At position 6 of a tag this replaces the payload length.
Bytes WithU32(Bytes b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
    return b;
}

// The bytes add up to 256, one more than a single byte holds, so the second checksum byte matters
// as well.
const Bytes kPayload = {1, 2, 3, 250};
const Bytes kTag = EncodeTag("CNF", kPayload, 4);  // 24 bytes
const Bytes kTail = {0x00};                        // one byte so that a 20-byte tag can be seen

struct FramingCase {
    const char* what;
    Bytes buffer;
    std::vector<Found> expected;
};

}  // namespace

TEST(TagFraming, TableOfCases) {
    // With 4 payload bytes the footer starts at 12 + 4 = 16, and the checksum 5 bytes later, at
    // 21.
    const size_t f = fixture::TagFooterOffset(kPayload.size());
    const size_t cs = fixture::TagChecksumOffset(kPayload.size());
    const Bytes empty = EncodeTag("TRK ", {});
    const Bytes inner = EncodeTag("CHS", {9, 9, 9});
    // The inner tag takes 12 + 3 + 8 = 23 bytes; one more makes the payload of 24 that the table
    // expects, with no separate entry for the inner tag.
    const Bytes outer = EncodeTag("CNF", Cat({inner, Bytes{7}}));
    // Header C,N,F,0 and footer A,B,0,X: bytes after the header name's zero
    // are not compared.
    Bytes shortName = EncodeTag("AB", kPayload);
    shortName[f + 4] = 'X';

    // An empty list means that nothing may be found. Where a good tag follows a damaged one, the
    // search must go on from the next byte and not jump by the length of the damaged tag.
    const std::vector<FramingCase> cases = {
        {"valid tag", Cat({kTag, kTail}), {{"CNF", 0, 4}}},
        {"valid tag ending the buffer", Cat({Bytes{0}, kTag}), {{"CNF", 1, 4}}},
        {"header '<' wrong", With(kTag, 0, '['), {}},
        {"header 'h' wrong", With(kTag, 1, 'H'), {}},
        {"header '>' wrong", With(kTag, 11, ')'), {}},
        {"length one too long", WithU32(kTag, 6, 5), {}},
        {"length one too short", WithU32(kTag, 6, 3), {}},
        {"footer '<' wrong", With(kTag, f, '('), {}},
        {"footer '>' wrong", With(kTag, f + 7, ')'), {}},
        {"footer name differs", With(kTag, f + 2, 'X'), {}},
        {"footer name C,N,F,' '", With(kTag, f + 4, ' '), {}},
        {"checksum off by one", With(kTag, cs, static_cast<uint8_t>(kTag[cs] + 1)), {}},
        {"checksum high byte", With(kTag, cs + 1, 0), {}},  // the sum is 256: bytes 0, 1
        {"bytes after the name's zero", Cat({shortName, kTail}), {{"AB", 0, 4}}},
        {"empty payload, checksum 0", Cat({empty, kTail}), {{"TRK ", 0, 0}}},
        {"empty payload, checksum 1", Cat({With(empty, fixture::TagChecksumOffset(0), 1), kTail}), {}},
        {"length 0xFFFFFFFF", Cat({WithU32(kTag, 6, 0xFFFFFFFFu), Bytes(40, 0)}), {}},
        // 12 + N + 8 wraps to exactly 0 in 32 bits.
        {"length 2^32 - 20", Cat({WithU32(kTag, 6, 0xFFFFFFECu), Bytes(40, 0)}), {}},
        {"length 2^32 - 12", Cat({WithU32(kTag, 6, 0xFFFFFFF4u), Bytes(40, 0)}), {}},
        {"tag inside a payload", Cat({outer, kTail}), {{"CNF", 0, 24}}},
        {"two tags with garbage",
         Cat({kTag, Bytes{'<', 'h', 0}, kTag, kTail}),
         {{"CNF", 0, 4}, {"CNF", 27, 4}}},
        {"damaged tag before a good one", Cat({With(kTag, cs, 5), kTag, kTail}), {{"CNF", 24, 4}}},
        {"20-byte buffer, one empty tag", empty, {}},
        {"21-byte buffer, empty tag and a byte", Cat({empty, kTail}), {{"TRK ", 0, 0}}},
        {"19 bytes", Bytes(kTag.begin(), kTag.begin() + 19), {}},
        {"nothing", Bytes(), {}},
        {"garbage only", Bytes(64, '<'), {}},
    };
    // EXPECT keeps the loop going, so one run shows all the rows that fail.
    for (const FramingCase& c : cases) EXPECT_EQ(ScanAll(c.buffer), c.expected) << c.what;
}

TEST(TagFraming, TagInsidePayloadIsFoundInThePayload) {
    // The same inner tag that a scan of the outer tag passes over: an accepted tag is skipped as a
    // whole, so nested tags appear when the payload is scanned by itself.
    const Bytes inner = EncodeTag("CHS", {9, 9, 9});
    const Bytes payload = Cat({inner, Bytes{7}});
    EXPECT_EQ(ScanAll(payload), (std::vector<Found>{{"CHS", 0, 3}}));
}

// A search from a late start checks long payloads from that start on.
TEST(TagFraming, LongTagsFoundFromAnyStart) {
    Bytes long1(300), long2(517);
    // The values wrap at 256 and vary along the payload, so a sum begun at the wrong byte is
    // unlikely to match by chance.
    for (size_t i = 0; i < long1.size(); ++i) long1[i] = static_cast<u8>(i * 7 + 1);
    for (size_t i = 0; i < long2.size(); ++i) long2[i] = static_cast<u8>(i * 13 + 5);
    const Bytes first = EncodeTag("CNF", long1), second = EncodeTag("GPS", long2);
    const Bytes b = Cat({Bytes(37, '<'), first, Bytes(3, '<'), second, kTail});
    const u32 size = static_cast<u32>(b.size());
    // The first tag is 300 + 20 bytes long, so the second starts at 37 + 320 + 3 = 360.
    const u32 second_at = static_cast<u32>(37 + first.size() + 3);
    // The starts lie before, on and just behind the first header, inside its payload, and before
    // and on the second header.
    for (u32 start : {0u, 1u, 37u, 38u, 100u, second_at - 1, second_at}) {
        STag tag;
        const u32 next = Scanner()->FindTagPtrAnyName(b.data(), size, tag, start);
        // From 38 on, the first header lies behind the start, and the rest of that tag must not be
        // taken for one.
        const bool firstOne = start <= 37;
        EXPECT_EQ(tag.name, firstOne ? "CNF" : "GPS") << start;
        EXPECT_EQ(tag.payloadLen, firstOne ? long1.size() : long2.size()) << start;
        EXPECT_EQ(next, firstOne ? 37u + first.size() : second_at + second.size()) << start;
    }
}

TEST(TagFraming, FoundTagFields) {
    const Bytes b = Cat({Bytes{0, 0}, EncodeTag("iSLV", kPayload, 7), kTail});
    STag tag;
    const u32 next = Scanner()->FindTagPtrAnyName(b.data(), static_cast<u32>(b.size()), tag, 0);
    // The return value is the position just behind the tag, ready to be the start of the next
    // search: 2 bytes of garbage and 24 of tag.
    EXPECT_EQ(next, 2u + 24u);
    EXPECT_EQ(tag.name, "iSLV");
    EXPECT_EQ(tag.header, b.data() + 2);
    EXPECT_EQ(tag.payload, b.data() + 14);
    EXPECT_EQ(tag.payloadLen, 4u);
    EXPECT_EQ(tag.totalLen, 24u);
    EXPECT_EQ(tag.version, 7);
    // Nothing further: 0, and the tag is left as it was.
    EXPECT_EQ(Scanner()->FindTagPtrAnyName(b.data(), static_cast<u32>(b.size()), tag, next), 0u);
    EXPECT_EQ(tag.name, "iSLV");
}

TEST(TagFraming, NamedSearches) {
    const Bytes b = Cat({EncodeTag("TRK ", {1}), EncodeTag("CNF", {2, 3}, 9), kTail});
    auto sc = Scanner();
    // Filled beforehand, to show that a find replaces the content and does not append to it.
    std::vector<u8> payload = {42};
    u8 version = 0;
    // The "TRK " tag takes 21 bytes and the "CNF" tag 22, so the search ends at 43.
    EXPECT_EQ(sc->FindTag(b.data(), static_cast<u32>(b.size()), "CNF", payload, version, 0), 21u + 22u);
    EXPECT_EQ(payload, (std::vector<u8>{2, 3}));
    EXPECT_EQ(version, 9);
    EXPECT_NE(sc->FindTag(b.data(), static_cast<u32>(b.size()), "TRK ", payload, version, 0), 0u);
    EXPECT_EQ(payload, (std::vector<u8>{1}));
    // "TRK" (three characters) matches the first three bytes of "TRK ".
    EXPECT_NE(sc->FindTag(b.data(), static_cast<u32>(b.size()), "TRK", payload, version, 0), 0u);
    EXPECT_EQ(sc->FindTag(b.data(), static_cast<u32>(b.size()), "GPS", payload, version, 0), 0u);
    // A failed named search empties the payload left by the one before, so a caller can't mistake
    // the old bytes for a result.
    EXPECT_TRUE(payload.empty());

    STag tag;
    EXPECT_EQ(sc->FindTagPtr(b.data(), static_cast<u32>(b.size()), {"CNF"}, tag, 0), 43u);
    EXPECT_EQ(tag.name, "CNF");
    // A listed name counts as padded with zero bytes: "TRK" does not match "TRK ".
    EXPECT_EQ(sc->FindTagPtr(b.data(), static_cast<u32>(b.size()), {"TRK"}, tag, 0), 0u);
    std::list<STag> all;
    sc->FindAllTagPtr(b.data(), static_cast<u32>(b.size()), {"TRK ", "CNF"}, all);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all.front().name, "TRK ");
}

TEST(TagFraming, ListSearchTestsHeaderAndFooterNamesApart) {
    // Header "CNF", footer "TRK ": both listed, so the list search accepts
    // it; the any-name test does not.
    Bytes t = EncodeTag("CNF", {5});
    const size_t f = fixture::TagFooterOffset(1);
    // The four bytes behind the footer's '<' are its name. The checksum covers the payload alone
    // and stays right, so the names are the one thing that differs.
    t[f + 1] = 'T';
    t[f + 2] = 'R';
    t[f + 3] = 'K';
    t[f + 4] = ' ';
    const Bytes b = Cat({t, kTail});
    STag tag;
    EXPECT_EQ(Scanner()->FindTagPtr(b.data(), static_cast<u32>(b.size()), {"TRK ", "CNF"}, tag, 0), 21u);
    EXPECT_TRUE(ScanAll(b).empty());
}

TEST(TagFraming, DecodeTag) {
    // The buffer is exactly the tag, with no byte after it: unlike the searches, DecodeTag takes a
    // tag at a known place.
    const Bytes b = EncodeTag("GNV", {1, 2, 3, 4}, 3);
    auto sc = Scanner();
    u8 out[4] = {0, 0, 0, 0};
    u8 version = 0;
    EXPECT_TRUE(sc->DecodeTag(b.data(), static_cast<u32>(b.size()), "GNV", out, 4, version));
    EXPECT_EQ(out[3], 4);
    EXPECT_EQ(version, 3);

    // Filled with a marker to show that a failed call writes neither the output nor the version.
    // The three calls fail on the length, the name and the checksum in turn.
    u8 untouched[5] = {9, 9, 9, 9, 9};
    version = 0;
    EXPECT_FALSE(sc->DecodeTag(b.data(), static_cast<u32>(b.size()), "GNV", untouched, 5, version));
    EXPECT_FALSE(sc->DecodeTag(b.data(), static_cast<u32>(b.size()), "GPS", untouched, 4, version));
    // 1 + 2 + 3 + 4 is 10, so a zero in the low checksum byte makes it wrong.
    const Bytes bad = With(b, fixture::TagChecksumOffset(4), 0);
    EXPECT_FALSE(sc->DecodeTag(bad.data(), static_cast<u32>(bad.size()), "GNV", untouched, 4, version));
    EXPECT_EQ(untouched[0], 9);
    EXPECT_EQ(version, 0);
    // A null buffer must be refused even though the size says there are bytes.
    EXPECT_FALSE(sc->DecodeTag(nullptr, 100, "GNV", out, 4, version));
}

TEST(TagFraming, HeaderAndFooterImagesFollowTheLayout) {
    const Bytes t = EncodeTag("CNF", kPayload, 4);
    // The classes build header and footer on their own, and the results must equal the first 12
    // and the last 8 bytes of the encoded tag.
    CHeader h("CNF", 4, static_cast<u32>(kPayload.size()));
    CFooter f("CNF", kPayload.data(), static_cast<u32>(kPayload.size()));
    EXPECT_EQ(Bytes(h.GetBytes(), h.GetBytes() + 12), Bytes(t.begin(), t.begin() + 12));
    EXPECT_EQ(Bytes(f.GetBytes(), f.GetBytes() + 8), Bytes(t.end() - 8, t.end()));
    EXPECT_TRUE(h.IsCoerent("CNF"));
    EXPECT_FALSE(h.IsCoerent("CNFX"));
    EXPECT_TRUE(f.VerifyChecksumOn(kPayload.data(), 4));
    // A null payload has the sum 0 whatever length is given with it.
    EXPECT_EQ(CFooter::CalcolaChecksum(nullptr, 4), 0u);
    std::string name;
    h.GetTagName(name);
    EXPECT_EQ(name, "CNF");

    // CPtrHeader and CPtrFooter work directly on the bytes they point to, so they get a copy that
    // may be changed and that outlives them.
    Bytes copy = t;
    CPtrHeader ph(copy.data());
    CPtrFooter pf(copy.data() + 16);
    EXPECT_TRUE(ph.IsCoerent("CNF"));
    // A null name makes no demand on the name, so the intact header passes.
    EXPECT_TRUE(ph.IsCoerent(static_cast<const char*>(nullptr)));
    EXPECT_EQ(ph.GetPayloadLen(), 4u);
    EXPECT_EQ(ph.GetVersion(), 4);
    EXPECT_TRUE(pf.IsCoerent("CNF"));
    EXPECT_TRUE(pf.VerifyChecksumOn(copy.data() + 12, 4));
    ph.SetPayloadLen(77);
    // The setter writes through to the buffer; 77 fits in the low byte of the length, at position
    // 6.
    EXPECT_EQ(copy[6], 77);
    // Without a buffer the header is not valid and its length reads as 0, so it can be queried
    // without a check for null first.
    CPtrHeader none;
    EXPECT_FALSE(none.IsCoerentAnyName());
    EXPECT_EQ(none.GetPayloadLen(), 0u);
}

// ---------------------------------------------------------------------------
// Callback scanner

namespace {

// Records the callbacks; the skip and the refusals are chosen by the test.
class Recorder : public IExternalHelper {
  public:
    // The base must be the buffer later given to the scanner, because tag offsets are measured
    // from it. Just the pointer is kept, so the buffer has to outlive the recorder.
    explicit Recorder(const u8* base) : m_base(base) {}
    bool FoundTag(const STag& tag) override {
        events.push_back("T " + tag.name + " " + std::to_string(tag.header - m_base));
        ++tags;
        // Returning false stops the scan. The tag that is refused has already been recorded and
        // counted.
        return !(refuseTagAt && tags == refuseTagAt);
    }
    u32 MatchesWithNonTag(const u8* buffer, u32 size, u32 pos) override {
        EXPECT_EQ(buffer, m_base);
        EXPECT_LT(pos, size);
        events.push_back("N " + std::to_string(pos));
        // 0xFFFFFFFF is the answer that stops the scan; other values are the number of bytes to
        // move on.
        if (stopAfterTags && tags >= stopAfterTags) return 0xFFFFFFFFu;
        return skip;
    }
    std::vector<std::string> events;
    u32 skip = 1;
    int tags = 0;
    // Counts from 1, so 0 means that no tag is refused.
    int refuseTagAt = 0;
    int stopAfterTags = 0;

  private:
    const u8* m_base;
};

}  // namespace

TEST(TagScan, CallbacksInBufferOrder) {
    // The middle byte looks like the start of a header but must come as an ordinary byte. The tags
    // lie at 0, at 24 + 3 = 27 and at 27 + 24 = 51.
    const Bytes b = Cat({kTag, Bytes{'x', '<', 'y'}, kTag, kTag});
    Recorder r(b.data());
    EXPECT_TRUE(Scanner()->FindAllTagPtrAnyNameConHelper(b.data(), static_cast<u32>(b.size()), &r));
    EXPECT_EQ(r.events,
              (std::vector<std::string>{"T CNF 0", "N 24", "N 25", "N 26", "T CNF 27", "T CNF 51"}));
}

TEST(TagScan, SkipOfTheCallbackIsHonoured) {
    const Bytes b = Cat({Bytes(5, 'x'), kTag});
    Recorder r(b.data());
    r.skip = 2;
    EXPECT_TRUE(Scanner()->FindAllTagPtrAnyNameConHelper(b.data(), static_cast<u32>(b.size()), &r));
    // 0, 2, 4: the skip from 4 lands past the tag's start, which is then missed.
    EXPECT_EQ(r.events.front(), "N 0");
    EXPECT_EQ(std::count(r.events.begin(), r.events.end(), "T CNF 5"), 0);
}

TEST(TagScan, BytesAfterTheLastTagStillReachTheRecordReader) {
    // Fewer than 20 bytes follow the last tag: no tag can start there, but
    // they are handed on up to the end of the buffer.
    const Bytes b = Cat({kTag, Bytes{'(', 'S', 1, 2, 3}});
    Recorder r(b.data());
    EXPECT_TRUE(Scanner()->FindAllTagPtrAnyNameConHelper(b.data(), static_cast<u32>(b.size()), &r));
    EXPECT_EQ(r.events, (std::vector<std::string>{"T CNF 0", "N 24", "N 25", "N 26", "N 27", "N 28"}));

    Recorder big(b.data());
    // The skip from 24 leads far past the 29 bytes of the buffer. The scan has to end there, and
    // still with success.
    big.skip = 100;
    EXPECT_TRUE(Scanner()->FindAllTagPtrAnyNameConHelper(b.data(), static_cast<u32>(b.size()), &big));
    EXPECT_EQ(big.events, (std::vector<std::string>{"T CNF 0", "N 24"}));
}

TEST(TagScan, ARefusalStopsTheScan) {
    const Bytes b = Cat({kTag, kTag, Bytes{'x'}, kTag, kTail});
    {
        Recorder r(b.data());
        // The stop comes from the first byte behind the second tag, at 48, so the third tag is not
        // reported.
        r.stopAfterTags = 2;
        EXPECT_FALSE(Scanner()->FindAllTagPtrAnyNameConHelper(b.data(), static_cast<u32>(b.size()), &r));
        EXPECT_EQ(r.events, (std::vector<std::string>{"T CNF 0", "T CNF 24", "N 48"}));
    }
    {
        Recorder r(b.data());
        r.refuseTagAt = 1;
        EXPECT_FALSE(Scanner()->FindAllTagPtrAnyNameConHelper(b.data(), static_cast<u32>(b.size()), &r));
        EXPECT_EQ(r.events, (std::vector<std::string>{"T CNF 0"}));
    }
    {
        // The tail reader can refuse too.
        const Bytes t = Cat({kTag, Bytes{'x'}});
        Recorder r(t.data());
        r.stopAfterTags = 1;
        EXPECT_FALSE(Scanner()->FindAllTagPtrAnyNameConHelper(t.data(), static_cast<u32>(t.size()), &r));
    }
}

TEST(TagScan, SmallAndMissingBuffers) {
    const Bytes twenty(20, 'x');
    Recorder r(twenty.data());
    auto sc = Scanner();
    // Exactly 20 bytes count as too small. Not even the single bytes are handed on then, which is
    // why the recorder is still empty at the end.
    EXPECT_EQ(sc->FindTagPtrAnyNameConHelper(twenty.data(), 20, 0, &r), 0u);
    EXPECT_TRUE(sc->FindAllTagPtrAnyNameConHelper(twenty.data(), 20, &r));
    EXPECT_TRUE(sc->FindAllTagPtrAnyNameConHelper(nullptr, 100, &r));
    // A scan without a helper succeeds although the buffer holds a tag.
    EXPECT_TRUE(sc->FindAllTagPtrAnyNameConHelper(kTag.data(), static_cast<u32>(kTag.size()), nullptr));
    EXPECT_TRUE(r.events.empty());
}

TEST(TagScan, LengthNearTopOfRangeIsNotATag) {
    // Each of these lengths overflows 32-bit arithmetic; the scan must treat
    // the header as garbage and read nothing past the buffer (the sanitizer
    // build checks the reads).
    for (u32 len : {0xFFFFFFFFu, 0xFFFFFFECu, 0xFFFFFFF4u, 0x80000000u}) {
        const Bytes b = Cat({WithU32(kTag, 6, len), kTag});
        Recorder r(b.data());
        EXPECT_TRUE(Scanner()->FindAllTagPtrAnyNameConHelper(b.data(), static_cast<u32>(b.size()), &r))
            << len;
        ASSERT_FALSE(r.events.empty());
        EXPECT_EQ(r.events.front(), "N 0") << len;
        // Rejecting the false header must cost one byte and not its claimed length, or the good
        // tag behind it would be lost.
        EXPECT_EQ(std::count(r.events.begin(), r.events.end(), "T CNF 24"), 1) << len;
    }
}

namespace {

// The validity test written out directly, one payload sum per candidate:
// the scanners must find exactly what it finds.
bool ReferenceTag(const Bytes& b, size_t p, u32& n) {
    // Reads up to p + 11 without a check, so callers must keep p below the size less 20.
    if (b[p] != '<' || b[p + 1] != 'h' || b[p + 11] != '>') return false;
    // The top byte is widened before the shift, since a value of 128 or more shifted by 24 would
    // not fit a signed int.
    n = static_cast<u32>(b[p + 6] | b[p + 7] << 8 | b[p + 8] << 16 | static_cast<u32>(b[p + 9]) << 24);
    // The sum is made in 64 bits so that it can't wrap: a length of 0xFFFFFFEC at position 0 gives
    // 4294967288, which the next line rejects as past the end.
    const uint64_t end = p + 12 + static_cast<uint64_t>(n);
    if (end + 8 > b.size()) return false;
    if (b[end] != '<' || b[end + 7] != '>') return false;
    for (int i = 0; i < 4; ++i) {
        if (b[end + 1 + i] != b[p + 2 + i]) return false;
        // The zero itself is compared first and ends the name, so what follows it in header and
        // footer may differ.
        if (b[p + 2 + i] == 0) break;
    }
    uint32_t sum = 0;
    for (uint64_t i = p + 12; i < end; ++i) sum += b[i];
    // The footer stores 16 bits, so just the low half of the sum is compared.
    return static_cast<uint32_t>(b[end + 5] | b[end + 6] << 8) == (sum & 0xFFFF);
}

std::vector<Found> ReferenceScan(const Bytes& b) {
    std::vector<Found> r;
    // Without this the unsigned subtraction below would wrap for a short buffer and let the loop
    // read past its end.
    if (b.size() <= 20) return r;
    for (size_t p = 0; p < b.size() - 20;) {
        u32 n = 0;
        if (ReferenceTag(b, p, n)) {
            std::string name;
            for (size_t i = 0; i < 4 && b[p + 2 + i] != 0; ++i) name += static_cast<char>(b[p + 2 + i]);
            r.push_back({name, p, n});
            // Jumps over the whole tag, nested ones included. The length has been checked against
            // the buffer, so the addition can't overflow.
            p += n + 20;
        } else {
            ++p;
        }
    }
    return r;
}

// The callbacks a scan with a skip of `skip` bytes makes.
std::vector<std::string> ReferenceEvents(const Bytes& b, u32 skip) {
    std::vector<std::string> r;
    size_t p = 0;
    // Tags are looked for as long as more than 20 bytes remain; after that the bytes are listed
    // without a test. A skip may step over the start of a tag, which is then missing here just as
    // in the real scan.
    while (b.size() > 20 && p < b.size() - 20) {
        u32 n = 0;
        if (ReferenceTag(b, p, n)) {
            std::string name;
            for (size_t i = 0; i < 4 && b[p + 2 + i] != 0; ++i) name += static_cast<char>(b[p + 2 + i]);
            r.push_back("T " + name + " " + std::to_string(p));
            p += n + 20;
        } else {
            r.push_back("N " + std::to_string(p));
            p += skip;
        }
    }
    // Goes on from where the first loop stopped, which after a tag or a long skip may already be
    // the end. Buffers of 20 bytes or fewer give no events at all.
    for (; b.size() > 20 && p < b.size(); p += skip) r.push_back("N " + std::to_string(p));
    return r;
}

// Garbage rich in markers and name bytes, valid tags, nested tags, and
// headers whose lengths reach a far footer of the same name with a right or
// a wrong sum.
Bytes RandomImage(uint32_t seed, size_t size) {
    // The image depends on the seed alone, so a failure can be repeated from the number in the
    // message. The state must not be 0, because the shifts below would then give 0 for ever.
    uint32_t x = seed * 2654435761u + 1;
    auto next = [&x]() {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    const uint8_t alphabet[] = {'<', 'h', '>', 'G', 'P', 'S', 0, 1, 0xFF, '(', ')'};
    Bytes b;
    // The last piece is added whole, so the image may be longer than asked for.
    while (b.size() < size) {
        const uint32_t kind = next() % 8;
        if (kind < 3) {
            for (uint32_t i = next() % 40; i > 0; --i) b.push_back(alphabet[next() % sizeof alphabet]);
        } else if (kind < 5) {
            Bytes payload(next() % 700);
            for (uint8_t& v : payload) v = static_cast<uint8_t>(next());
            const Bytes t = EncodeTag(kind == 3 ? "GPS" : "CNF", payload);
            b.insert(b.end(), t.begin(), t.end());
        } else if (kind == 5) {
            const Bytes inner = EncodeTag("GPS", Bytes(next() % 200, 7));
            const Bytes t = EncodeTag("CNF", Cat({inner, Bytes(next() % 3, 1)}));
            b.insert(b.end(), t.begin(), t.end());
        } else {
            // A header, then bytes, then a footer its length reaches.
            const size_t gap = 40 + next() % 3000;
            Bytes body(gap);
            for (uint8_t& v : body) v = alphabet[next() % sizeof alphabet];
            Bytes t = EncodeTag("GPS", body);
            // One flipped bit spoils the checksum, and the header can be rejected only once the
            // whole body has been summed. The other kind of this branch stays a valid long tag.
            if (kind == 6) t[fixture::TagChecksumOffset(gap)] ^= 1;
            b.insert(b.end(), t.begin(), t.end());
        }
    }
    return b;
}

}  // namespace

TEST(TagScan, SameTagsAsTheDirectTestOnRandomImages) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        // The images grow with the seed, from about 3000 to about 42000 bytes.
        const Bytes b = RandomImage(seed, 2000 + seed * 997);
        const std::vector<Found> expected = ReferenceScan(b);
        EXPECT_EQ(ScanAll(b), expected) << seed;

        std::list<STag> listed;
        Scanner()->FindAllTagPtr(b.data(), static_cast<u32>(b.size()), {"GPS", "CNF"}, listed);
        std::vector<Found> named;
        for (const Found& f : expected)
            if (f.name == "GPS" || f.name == "CNF") named.push_back(f);
        // The sizes must agree before the loop uses the same index for both lists.
        ASSERT_EQ(listed.size(), named.size()) << seed;
        size_t i = 0;
        for (const STag& t : listed) {
            EXPECT_EQ(static_cast<size_t>(t.header - b.data()), named[i].offset) << seed;
            ++i;
        }

        // With a skip of 3 the scan can miss tags that it finds with 1, so the expected events are
        // worked out anew for each skip.
        for (u32 skip : {1u, 3u}) {
            Recorder r(b.data());
            r.skip = skip;
            EXPECT_TRUE(Scanner()->FindAllTagPtrAnyNameConHelper(b.data(), static_cast<u32>(b.size()), &r));
            EXPECT_EQ(r.events, ReferenceEvents(b, skip)) << seed << " skip " << skip;
        }
    }
}

// Headers whose lengths all reach one far footer with a wrong sum, packed
// as tightly as they can be: every one is a candidate checked to its end.
TEST(TagScan, ManyHeadersReachingOneFarFooter) {
    const size_t headers = 1000, body = 50000;
    Bytes b;
    for (size_t i = 0; i < headers; ++i) {
        Bytes h = {'<', 'h', 'G', 'P', 'S', 0, 0, 0, 0, 0, 0, '>'};
        // The length shrinks by 12 with each header, so all of them end at the same place: the
        // first has 61988 and starts its payload at 12, the last has 50000 and starts at 12000,
        // and both reach 62000.
        const u32 n = static_cast<u32>((headers - i) * 12 - 12 + body);
        for (int k = 0; k < 4; ++k) h[6 + k] = static_cast<uint8_t>(n >> (8 * k));
        b.insert(b.end(), h.begin(), h.end());
    }
    b.insert(b.end(), body, 5);
    // The shared footer that the headers lead to. Framing and name fit, so the sum alone decides.
    b.insert(b.end(), {'<', 'G', 'P', 'S', 0, 0x12, 0x34, '>'});
    b.insert(b.end(), 30, 0);
    // Checks the result and not the time, but a scanner that sums the body anew for each header
    // has to add up more than 50 million bytes here.
    EXPECT_EQ(ScanAll(b), ReferenceScan(b));
    Recorder r(b.data());
    EXPECT_TRUE(Scanner()->FindAllTagPtrAnyNameConHelper(b.data(), static_cast<u32>(b.size()), &r));
    EXPECT_EQ(r.events, ReferenceEvents(b, 1));
}
