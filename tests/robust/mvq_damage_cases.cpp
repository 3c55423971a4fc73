/*
 * Builds tables of damaged run files, one function per kind of damage, and leaves running them to
 * the caller. Base writes a sound run of a version, and Kept is that run with its derived fields
 * held, so that Edited can change one of them in a copy of its own. Layout maps the built bytes to
 * named spans, which decide where Cuts shortens a file and where Flips changes bytes. The version
 * steers all of it: the layout changes at 500 and at 600, and version 500 alone keeps its samples
 * in a memory image.
 */
#include "mvq_damage_cases.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <set>

#include "MvqRun.h"
#include "mvq_reader_walk.h"

namespace mvq_damage {

using fixture::Bytes;
using fixture::HztFile;
using fixture::KzwFile;
using fixture::MemoryImage;
using fixture::MvqRun;

// The test table runs once for each entry. The size must match the list: with too few values the
// rest would be zero and would be tested as version 0.
const uint16_t kVersions[10] = {100, 200, 320, 400, 450, 451, 500, 550, 600, 700};

namespace {

// 300 samples at 100 Hz last 3000 ms, which is also the sum of the three 1000 ms laps in Base.
const size_t kSamples = 300;  // per measure, 100 Hz
// In bytes: the size of the image's configuration area in version 500 and of a sample block in
// version 550, where it holds 32768 samples of two bytes.
const size_t kBlock = 0x10000;
// The edges of the signed and unsigned ranges, where a sum, a product or a cast in a reader is
// most likely to wrap. Counts adds values near the true one.
const uint32_t kNear32[] = {0u, 1u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu};
const uint32_t kNear16[] = {0u, 1u, 0x7FFFu, 0x8000u, 0xFFFFu};

std::string V(uint16_t v) {
    return std::to_string(v) + " ";
}

// Gives each channel its own thousand, so a sample names its channel and round: channel 1 in round
// 5 gives 2005. The remainder keeps long streams inside that thousand, and up to channel 63 (64000
// to 64999) nothing wraps in 16 bits.
uint16_t ImageValue(int channel, unsigned round) {
    return static_cast<uint16_t>((channel + 1) * 1000 + round % 1000);
}

Bytes Cut(Bytes b, size_t n) {
    // Without the minimum, a length past the end would make resize append zero bytes instead of
    // leaving the file as it is.
    b.resize(std::min(n, b.size()));
    return b;
}

// Low byte first, whatever the host's order: 0x01020304 becomes 04 03 02 01.
Bytes Le32(uint32_t v) {
    return Bytes{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                 static_cast<uint8_t>(v >> 24)};
}

void Put32(Bytes& b, size_t at, uint32_t v) {
    const Bytes x = Le32(v);
    // Writes all four bytes or none, so a field that would reach past the end leaves the buffer
    // unchanged.
    if (at + 4 <= b.size()) std::copy(x.begin(), x.end(), b.begin() + at);
}

void Fill(void* p, size_t n, uint8_t c) {
    std::memset(p, c, n);
}

// A view of the same bytes, not a copy, so writing through the result changes the record that
// Build will write.
ST_RUNINFO_DRAG& Drag(ST_RUNINFO& r) {
    return reinterpret_cast<ST_RUNINFO_DRAG&>(r);
}

// The base with every derived field as written kept, so that a case can
// change one of them; the length and the checksums still follow the bytes.
MvqRun Kept(uint16_t v) {
    // Resolved has to come before Keep: it fills the derived fields with their proper values, and
    // Keep then holds whatever they contain. The other way round, a case would start from fields
    // that are already wrong.
    MvqRun r = Base(v).Resolved();
    r.Keep(MvqRun::kCounts | MvqRun::kSizes | MvqRun::kDuration | MvqRun::kLapStarts | MvqRun::kImageOffset);
    // The sample count is held by a flag on each measure and not by one of the Keep bits above.
    for (auto& m : r.measures) m.keepCount = true;
    return r;
}

// A case made from the kept base by an edit.
DamageCase Edited(uint16_t v, const std::string& name, const std::function<void(MvqRun&)>& edit) {
    // Each case starts from a fresh run, so an edit never carries over into the next case.
    MvqRun r = Kept(v);
    edit(r);
    return MvqCase(V(v) + name, r.Build());
}

// Flips a byte and mends the checksum that covers it, so that the damage
// reaches the reader past the checksum test.
Bytes Flipped(const Bytes& base, const std::vector<Span>& layout, size_t at, uint8_t mask) {
    Bytes b = base;
    b[at] ^= mask;
    for (const Span& s : layout) {
        // A sumTo of 0 marks a span without a checksum, as in versions below 600. A byte of a part
        // header lies before sumFrom, so a flip there, even in the stored sum itself, is not
        // mended.
        if (s.sumTo == 0 || at < s.sumFrom || at >= s.sumTo) continue;
        // The checksum is the plain sum of the covered bytes: flipping 0x10 with mask 0xFF gives
        // 0xEF and raises it by 223.
        uint32_t sum = 0;
        for (size_t i = s.sumFrom; i < s.sumTo; ++i) sum += b[i];
        Put32(b, s.sumAt, sum);
        // The records of one part all carry the same range, so mending the sum once is enough.
        break;
    }
    return b;
}

// Offsets of a record's bytes to flip: every byte of the fields the reader
// interprets in the first record of a kind, a few of the rest.
std::vector<size_t> FlipOffsets(const Span& s) {
    struct Range {
        size_t from, to, step;
    };
    std::vector<Range> dense;
    // The step used for a record that no branch below plans for.
    size_t sparse = 41;
    // Sets the ranges walked closely and the step for the whole record. The two are merged below,
    // so a range adds offsets to the sparse ones and does not replace them.
    const auto plan = [&](std::initializer_list<Range> d, size_t every) {
        for (const Range& r : d) dense.push_back(r);
        sparse = every;
    };
    const std::string& w = s.what;
    // The blank before the 0 matters: "measure 10" ends in "10" and is not taken for a first
    // record. "lap 0 extra" does not count as first either and falls to the coarser step.
    const bool first = w.size() > 2 && w.compare(w.size() - 2, 2, " 0") == 0;
    if (w == "header") {
        plan({{0, 4, 1}, {84, 150, 1}}, 9);
    } else if (w == "header2") {
        plan({{0, 44, 2}}, 97);
    } else if (w == "part header 0") {
        // Gives the offsets 0, 4, 8 and 31 of the 32 bytes; the stored sum begins at 4.
        plan({{0, 9, 4}}, 31);
    } else if (w.compare(0, 11, "part header") == 0) {
        // In a header of 32 bytes this leaves the first and the last byte.
        sparse = 31;
    } else if (w == "measure 0" && s.size == 700) {
        plan({{86, 164, 2}, {676, 700, 2}}, 37);
    } else if (w == "measure 0") {
        plan({{30, 98, 1}}, sparse);
    } else if (w == "measure 0 extra") {
        plan({{100, 115, 2}}, 89);
    } else if (w == "lap 0") {
        plan({{0, 8, 1}, {16, 18, 1}, {34, 39, 1}, {83, 85, 1}, {112, 114, 1}, {122, 126, 1}}, 19);
    } else if (w == "run 0") {
        plan({{0, 14, 1}, {504, 653, 4}, {1253, 1341, 4}}, 97);
    } else if (!first && (w.compare(0, 7, "measure") == 0 || w.compare(0, 3, "lap") == 0)) {
        // Later records repeat the layout of the first, so a few bytes will do: a lap of 138 bytes
        // gets 0, 61, 122 and its last byte 137.
        sparse = 61;
    } else if (w.compare(0, 3, "run") == 0) {
        // A run record of 4100 bytes gets 20 offsets, 0 to 4009, and its last byte.
        sparse = 211;
    }
    // A set, since the ranges and the sparse walk can meet on the same byte, which should make
    // only one case.
    std::set<size_t> at;
    for (const Range& r : dense)
        for (size_t i = r.from; i < r.to && i < s.size; i += r.step) at.insert(s.at + i);
    for (size_t i = 0; i < s.size; i += sparse) at.insert(s.at + i);
    // The last byte is always included, as the step seldom lands on it.
    if (s.size > 0) at.insert(s.at + s.size - 1);
    return std::vector<size_t>(at.begin(), at.end());
}

// Splits the records between the two calls of Flips: what is not accepted here, the measures,
// laps, runs and extras, goes to the other call.
bool IsHeader(const Span& s) {
    return s.what.compare(0, 6, "header") == 0 || s.what.compare(0, 4, "part") == 0 ||
           s.what.compare(0, 5, "names") == 0 || s.what == "logger";
}

// Tells where Base adds the computed measure "Twice". Version 500 is left out because Base returns
// before that point, so the formula cases of Texts would find nothing to edit.
bool HasFormula(uint16_t v) {
    return v >= 400 && v != 500;
}

}  // namespace

// One stream with a checksum, a lap record, a sync, a skipped record and a lap marker between
// rounds of samples, so that Cuts and Flips find each of these to damage. With two channels in the
// sequence, a round is two sample words.
MemoryImage BaseImage() {
    MemoryImage img;
    img.Enable(0).Enable(1).Sequence({0, 1}).ChannelText(0, "Speed", "km/h").ChannelText(1, "RPM", "rpm");
    img.Rounds(20, ImageValue).Checksum().LapRecord(1, 1, 20000).Rounds(20, ImageValue).Sync();
    img.Skipped(1, 2, 3).Rounds(10, ImageValue).LapMarker(1).Rounds(10, ImageValue).End();
    return img;
}

MvqRun Base(uint16_t v) {
    MvqRun r(v);
    r.Names("Car", "Strip", "Racer", "Pass").Championship("Cup", 3).Logger(48, 4242);
    r.header.dwIdLogger = 77;
    r.header2.dwTipoLogger = 48;
    r.header.nDistcode = 0;  // the speed
    // The samples of this version come from the image, so the run returns early without the four
    // measures, the formula and the run records below.
    if (v == 500) {
        r.Image(BaseImage());
        // No Measure call comes before this, so measures[0] relies on Image having filled the
        // list.
        r.measures[0].Sensor(1);
        r.header.bTipoMemoria = 3;
        r.Lap(20000, 1, 1);
        r.Lap(20000, 1, 1);
        r.Lap(20000, 1, 2);
        return r;
    }
    std::vector<uint16_t> speed(kSamples), rpm(kSamples), shaft(kSamples), egt(kSamples);
    for (size_t i = 0; i < kSamples; ++i) {
        // The speed stays at 0 for 10 samples, 100 ms at 100 Hz, and then jumps to 1600. The
        // launch offset written into the run records below is the same 100.
        speed[i] = static_cast<uint16_t>(i < 10 ? 0 : 1500 + 10 * i);
        rpm[i] = static_cast<uint16_t>(3000 + 20 * i);
        // At sample 200 both curves stand at 7000; one sample later the shaft has 7025 against
        // 7020.
        shaft[i] = static_cast<uint16_t>(2000 + 25 * i);  // passes the engine at sample 201
        egt[i] = static_cast<uint16_t>(500 + i);
    }
    const std::vector<std::pair<const char*, const std::vector<uint16_t>*>> ms = {
        {"Speed", &speed}, {"RPM", &rpm}, {"SHAFT", &shaft}, {"EGT", &egt}};
    // Version 550 takes only Speed and RPM, matching the two sample blocks that Layout lists for
    // it.
    for (size_t k = 0; k < ms.size() && (v != 550 || k < 2); ++k) {
        fixture::MvqMeasure& m = r.Measure(ms[k].first, k == 0 ? "km/h" : "", k == 0 ? 1 : 0xFFFF, 5);
        // Versions below 400 store the samples as floats, the later ones as 16-bit raw values.
        if (v < 400)
            m.Floats(std::vector<float>(ms[k].second->begin(), ms[k].second->end()));
        else
            m.Raw(*ms[k].second);
    }
    // Texts looks this measure up by the name "Twice" to replace its formula, so the two names
    // have to stay the same.
    if (HasFormula(v)) std::strcpy(r.Math("Twice", "rpm", 5, kSamples).rec.szFormula, "RPM * 2");
    // The first two laps belong to run 1 and the third to run 2, so a run of several laps and a
    // run of one lap are both present.
    r.Lap(1000, 1, 1);
    r.Lap(1000, 1, 1);
    r.Lap(1000, 1, 2);
    if (v >= 600) {
        for (uint16_t n : {1, 2}) {
            ST_RUNINFO_DRAG& d = Drag(r.Run(n));
            d.dwOffsetLaunch = 100;
            // Rising times below 1000, so they fit even in run 2, whose only lap lasts 1000 ms.
            // LapsAndRuns replaces them with orders and sizes that do not fit.
            d.dw0060 = 400, d.dw0330 = 600, d.dw0660 = 750, d.dw1000 = 820, d.dw1320 = 880;
        }
        r.Extra({1, 2, 3, 4});
    }
    return r;
}

// The spans have to follow the order and the sizes in which Build writes the records, since each
// one starts where the one before ended. A record added to the writer must be added here too, or
// the later spans name the wrong bytes.
std::vector<Span> Layout(const MvqRun& r) {
    std::vector<Span> s;
    const uint16_t v = r.version();
    const size_t size = r.Build().size();
    const size_t n = r.measures.size(), l = r.laps.size();
    size_t at = 0;
    // The position moves on with each call, so the order of the calls is the layout. Passing false
    // for record marks samples and image bytes, which the record walk of Flips leaves alone.
    const auto add = [&](const std::string& what, size_t len, bool record = true) {
        Span x{what, at, len};
        x.record = record;
        // An empty piece gets no span, so users of a span may count on a size of at least 1; Cuts
        // computes size - 1 from it.
        if (len > 0) s.push_back(x);
        at += len;
    };
    if (v < 500) {
        add("header", 150);
        add("names", 360);
        for (size_t i = 0; i < n; ++i) add("measure " + std::to_string(i), v < 400 ? 98 : 700);
        for (size_t i = 0; i < l; ++i) add("lap " + std::to_string(i), 138);
        add("samples", size - at, false);
    } else if (v < 600) {
        add("header", 150);
        add("header2", 874);
        add("names", 360);
        add("names2", 664);
        for (size_t i = 0; i < n; ++i) {
            add("measure " + std::to_string(i), 700);
            add("measure " + std::to_string(i) + " extra", 356);
        }
        for (size_t i = 0; i < l; ++i) {
            add("lap " + std::to_string(i), 138);
            add("lap " + std::to_string(i) + " extra", 126);
        }
        if (v == 500) {
            // Moves the position to the image. Bytes between the last lap and the image, if there
            // are any, belong to no span.
            at = r.ImageOffset();
            add("image configuration", kBlock, false);
            size_t k = 1;
            while (at < size) add("image block " + std::to_string(k++), std::min(kBlock, size - at), false);
        } else {
            // The blocks start at their own offset too, and whatever follows the second one
            // becomes the tail.
            at = r.BlockOffset(0);
            add("samples 0", kBlock, false);
            add("samples 1", kBlock, false);
            add("tail", size - at, false);
        }
    } else {
        size_t group = 0;
        // Adds a part: a header of 32 bytes and then its records, under one checksum. The length
        // is summed first because each record needs the end of the whole part.
        const auto part = [&](const std::vector<std::pair<std::string, size_t>>& recs) {
            const size_t head = at;
            size_t len = 0;
            for (const auto& x : recs) len += x.second;
            add("part header " + std::to_string(group++), 32);
            for (const auto& x : recs) {
                add(x.first, x.second);
                // Each record is given the range of the whole part. For the first part, 150 + 874
                // bytes behind a header at 0, the sum is stored at 4 and covers 32 up to 1056.
                // back() is the span just added only because no record here is empty.
                s.back().sumAt = head + 4, s.back().sumFrom = head + 32, s.back().sumTo = head + 32 + len;
            }
        };
        part({{"header", 150}, {"header2", 874}});
        part({{"names", 360}, {"names2", 664}});
        part({{"logger", 132}});
        for (size_t i = 0; i < n; ++i)
            part({{"measure " + std::to_string(i), 700}, {"measure " + std::to_string(i) + " extra", 356}});
        for (size_t i = 0; i < l; ++i)
            part({{"lap " + std::to_string(i), 138}, {"lap " + std::to_string(i) + " extra", 126}});
        for (size_t i = 0; i < r.runs.size(); ++i) part({{"run " + std::to_string(i), 4100}});
        for (size_t i = 0; i < r.extras.size(); ++i) part({{"extra " + std::to_string(i), 64}});
        add("samples", size - at, false);
    }
    return s;
}

// Installs the read with the drag types as the work of the child. Companions and ThroughHost clear
// it again, and a test may put its own function there.
DamageCase MvqCase(const std::string& name, const Bytes& run,
                   const std::vector<std::pair<std::string, Bytes>>& beside) {
    DamageCase c;
    c.name = name;
    c.bytes = run;
    c.fileName = "run.mvq";
    c.beside = beside;
    c.inChild = ReadWithDragTypes;
    return c;
}

std::vector<DamageCase> Cuts(uint16_t v) {
    const MvqRun r = Base(v);
    const Bytes b = r.Build();
    std::set<size_t> at;
    // Cuts right before a span, after its first byte, in its middle and before its last byte: the
    // 150 bytes of a header at 0 give files of 0, 1, 75 and 149 bytes. The set merges cuts that
    // neighbouring spans share, and the sizes all stay below that of the whole file.
    for (const Span& s : Layout(r))
        for (size_t d : {size_t(0), size_t(1), s.size / 2, s.size - 1})
            if (s.at + d < b.size()) at.insert(s.at + d);
    if (v == 500) {
        // Inside the words of the image's first lap record and skipped record.
        const size_t data = r.ImageOffset() + kBlock;
        // Walks the data in words of two bytes, where the second, high byte tells the kind of a
        // control word.
        for (size_t p = data; p + 1 < b.size(); p += 2) {
            const uint8_t kind = b[p + 1];
            if (kind != 0xD2 && kind != 0xD1) continue;
            // Covers each length from just before the record's first word to six words on, odd
            // ones included, so that a word is split as well.
            for (size_t w = 0; w <= 12; ++w) at.insert(p + w);
        }
    }
    std::vector<DamageCase> cases;
    for (size_t n : at) cases.push_back(MvqCase(V(v) + "cut at " + std::to_string(n), Cut(b, n)));
    return cases;
}

std::vector<DamageCase> Counts(uint16_t v) {
    // A count field: the bytes of the record it lies in, its offset and width.
    struct Field {
        std::string what;
        // A function rather than a pointer, because each case edits its own copy of the run and
        // the field has to be found again in that copy.
        std::function<void*(MvqRun&)> record;
        size_t offset, width;
        // Copies only the field's own bytes into a zeroed value, which on a little-endian host
        // gives the number itself; a two-byte field reads as 0 to 65535.
        uint32_t Get(MvqRun& r) const {
            uint32_t x = 0;
            std::memcpy(&x, static_cast<uint8_t*>(record(r)) + offset, width);
            return x;
        }
        // Writes the low bytes and leaves the neighbouring fields alone, so the values for a
        // two-byte field must fit in 16 bits.
        void Set(MvqRun& r, uint32_t x) const {
            std::memcpy(static_cast<uint8_t*>(record(r)) + offset, &x, width);
        }
    };
    const auto header = [](MvqRun& r) -> void* { return &r.header; };
    const auto header2 = [](MvqRun& r) -> void* { return &r.header2; };
    std::vector<Field> fields = {
        {"measures", header, offsetof(ST_DESCPROVA, nMisure), 2},
        {"laps", header, offsetof(ST_DESCPROVA, nGiri), 2},
        {"physical measures", header, offsetof(ST_DESCPROVA, nMisureFisiche), 2},
        {"math measures", header, offsetof(ST_DESCPROVA, nMisureMatematiche), 2},
        {"reference speed", header, offsetof(ST_DESCPROVA, nDistcode), 2},
        {"raw bytes", header, offsetof(ST_DESCPROVA, dwDimRaw), 4},
        {"float bytes", header, offsetof(ST_DESCPROVA, dwDimFloat), 4},
        {"duration", header, offsetof(ST_DESCPROVA, dwDurata), 4},
        {"lap 0 samples", [](MvqRun& r) -> void* { return &r.laps[0].rec; },
         offsetof(ST_DATIGIRO, dwNumCampioni), 4},
    };
    if (v >= 600) {
        fields.push_back({"runs", header2, offsetof(ST_DESCPROVA2, nRun), 2});
        fields.push_back({"extras", header2, offsetof(ST_DESCPROVA2, nExtra), 2});
    }
    // Used to read the true values and to count the measures; the cases themselves are edited in
    // fresh runs.
    MvqRun k = Kept(v);
    // The index is captured by value, since the function is called long after this loop has ended.
    for (size_t i = 0; i < k.measures.size(); ++i)
        fields.push_back({"measure " + std::to_string(i) + " samples",
                          [i](MvqRun& r) -> void* { return &r.measures[i].rec; },
                          offsetof(ST_DESCMISURE, dwNumCampioni), 4});

    for (size_t i = 0; i < k.measures.size() && i < 2; ++i)
        fields.push_back({"measure " + std::to_string(i) + " frequency code",
                          [i](MvqRun& r) -> void* { return &r.measures[i].rec; },
                          offsetof(ST_DESCMISURE, nFrequenza), 2});

    std::vector<DamageCase> cases;
    for (const Field& f : fields) {
        const uint32_t now = f.Get(k);
        std::set<uint32_t> values;
        if (f.width == 4) {
            values.insert(std::begin(kNear32), std::end(kNear32));
            // Twice the true value, so 300 samples become 600, a claim that looks sensible but is
            // not backed by data.
            values.insert(now * 2);
        } else {
            values.insert(std::begin(kNear16), std::end(kNear16));
            if (f.what.find("frequency") != std::string::npos) values.insert({8, 10, 13});
        }
        // One more than is there. The mask keeps the result within the width of the field, so
        // 0xFFFF would turn into 0 and not 0x10000.
        values.insert((now + 1) & (f.width == 4 ? 0xFFFFFFFFu : 0xFFFFu));
        // The true value would be no damage. The reference speed is 0, for example, so its 0 is
        // dropped and 1, 0x7FFF, 0x8000 and 0xFFFF remain.
        values.erase(now);
        // Patch changes the built bytes instead of the field, so the area keeps its true size and
        // only the stored number is wrong. The offset within the record serves as a file offset
        // because the header opens the file in these versions.
        const bool laidOut = v < 400 && f.what == "float bytes";  // the writer lays the old area out
        for (uint32_t x : values)
            cases.push_back(Edited(v, f.what + " " + std::to_string(x), [&](MvqRun& r) {
                if (laidOut)
                    r.Patch(offsetof(ST_DESCPROVA, dwDimFloat), Le32(x));
                else
                    f.Set(r, x);
            }));
    }
    // Many real records: 1100 laps of 1 ms, each its own run with its run
    // record where the version keeps runs, and 3000 laps of one run.
    for (size_t n : {size_t(1100), size_t(3000)}) {
        MvqRun r = Base(v);
        r.laps.clear();
        r.runs.clear();
        for (size_t i = 0; i < n; ++i) {
            // 1100 laps get the run numbers 1 to 1100, while the 3000 laps all belong to run 1.
            const uint16_t run = static_cast<uint16_t>(n < 2000 ? i + 1 : 1);
            r.Lap(1, 1, run);
            // Adds one record per run: 1100 in the first case and, since only the first lap passes
            // the test, a single one in the second.
            if (v >= 600 && (i == 0 || run > 1)) r.Run(run);
        }
        cases.push_back(MvqCase(V(v) + std::to_string(n) + " laps", r.Build()));
    }
    // The stored length, and where the image or the sample blocks lie.
    const size_t size = k.Build().size();
    for (uint32_t x : {0u, static_cast<uint32_t>(size + 1), 0x80000000u, 0xFFFFFFFFu})
        cases.push_back(Edited(v, "length " + std::to_string(x), [x](MvqRun& r) {
            // Kept does not hold the length, so it has to be kept here, or Build would write the
            // real size over it.
            r.Keep(MvqRun::kLength);
            r.header.dwLunghezzaFile = x;
        }));
    if (v == 500) {
        const uint32_t h = k.H();
        // Takes offsets around H and around the end of the file, then the limits of the number
        // range. They are patched in at 150, the first bytes of header2 in this version.
        for (uint32_t x : {0u, 1u, h - 1, h, static_cast<uint32_t>(size - 2), static_cast<uint32_t>(size - 1),
                           static_cast<uint32_t>(size), static_cast<uint32_t>(size + 1), 0x7FFFFFFFu,
                           0x80000000u, 0xFFFFFFFFu})
            cases.push_back(
                Edited(v, "image offset " + std::to_string(x), [x](MvqRun& r) { r.Patch(150, Le32(x)); }));
    }
    if (v == 550) {
        // Samples that reach past their block, past the file, or a file that
        // ends before the blocks.
        const Bytes b = k.Build();
        // Ends one sample short of block 0; the next case leaves three samples of block 1.
        cases.push_back(MvqCase(V(v) + "ends before the blocks", Cut(b, k.BlockOffset(0) - 2)));
        cases.push_back(MvqCase(V(v) + "ends inside block 1", Cut(b, k.BlockOffset(1) + 6)));
        // A block holds 32768 samples of two bytes, so the first value fills it exactly, the
        // second is one too many, and the others claim two and six blocks.
        for (uint32_t x :
             {uint32_t(kBlock / 2), uint32_t(kBlock / 2 + 1), uint32_t(kBlock), uint32_t(3 * kBlock)})
            cases.push_back(Edited(v, "block 0 holds " + std::to_string(x), [x](MvqRun& r) {
                r.measures[0].rec.dwNumCampioni = x;
                // Keeps the raw byte total in step with the false count, so that the total does
                // not give the case away before the blocks are read: 32769 + 300 samples make
                // 66138 bytes.
                r.header.dwDimRaw = 2 * (x + r.measures[1].rec.dwNumCampioni);
            }));
    }
    return cases;
}

std::vector<DamageCase> LapsAndRuns(uint16_t v) {
    std::vector<DamageCase> cases;
    const size_t laps = Base(v).laps.size();
    struct LapField {
        const char* what;
        std::vector<uint32_t> values;
        std::function<void(ST_DATIGIRO&, uint32_t)> set;
    };
    const std::vector<uint32_t> times = {0xFFFFFFFFu, 0xFFFFFFFEu, 0x80000000u, 0u};
    const std::vector<LapField> fields = {
        {"start", times, [](ST_DATIGIRO& g, uint32_t x) { g.dwTinit = x; }},
        {"time", times, [](ST_DATIGIRO& g, uint32_t x) { g.dwTempoGiro = x; }},
        {"true time", times, [](ST_DATIGIRO& g, uint32_t x) { g.dwTempoGiroVero = x; }},
        {"start and time", times,
         [](ST_DATIGIRO& g, uint32_t x) { g.dwTinit = g.dwTempoGiro = g.dwTempoGiroVero = x; }},
        {"number", {0u, 0xFFFFu}, [](ST_DATIGIRO& g, uint32_t x) { g.wNumGiro = static_cast<uint16_t>(x); }},
        {"run", {0u, 0xFFFFu}, [](ST_DATIGIRO& g, uint32_t x) { g.wNumRun = static_cast<uint16_t>(x); }},
        {"kind", {0xFFu, 49u}, [](ST_DATIGIRO& g, uint32_t x) { g.bTipoGiro = static_cast<uint8_t>(x); }},
        {"enabled",
         {0u, 0xFFFFu},
         [](ST_DATIGIRO& g, uint32_t x) { g.wAbilitato = static_cast<uint16_t>(x); }},
    };
    // Applies each value to the first lap, to the last one and, for -1, to all of them. The eight
    // fields hold 24 values, which makes 72 cases.
    for (const LapField& f : fields)
        for (uint32_t x : f.values)
            for (int which : {0, static_cast<int>(laps) - 1, -1}) {
                const std::string at = which < 0 ? "every lap" : "lap " + std::to_string(which);
                cases.push_back(Edited(v, at + " " + f.what + " " + std::to_string(x), [&](MvqRun& r) {
                    for (size_t i = 0; i < r.laps.size(); ++i)
                        if (which < 0 || static_cast<size_t>(which) == i) f.set(r.laps[i].rec, x);
                }));
            }
    // Run numbers that fall, that come back to an earlier run, that are out of range, and that
    // never name run 1. The case name shows only the first two numbers.
    for (const std::vector<uint16_t>& runs :
         {std::vector<uint16_t>{3, 2, 1}, {1, 2, 1}, {0xFFFF, 0xFFFF, 1}, {2, 2, 2}})
        cases.push_back(
            Edited(v, "lap runs " + std::to_string(runs[0]) + std::to_string(runs[1]), [&](MvqRun& r) {
                for (size_t i = 0; i < r.laps.size() && i < runs.size(); ++i) r.laps[i].rec.wNumRun = runs[i];
            }));
    if (v < 600) return cases;

    // Split times and launch offsets of the drag run records.
    struct Splits {
        const char* what;
        uint32_t t[5];
    };
    // The times are in the order of the fields, dw0060 first. A period is 10 ms at 100 Hz, which 1
    // to 5 stay under, and 5000 and 90000 lie past the 3000 ms of samples.
    const Splits splits[] = {{"huge", {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}},
                             {"near 2^31", {0x7FFFFFFFu, 0x80000000u, 0x80000001u, 0x80000002u, 0x80000003u}},
                             {"zero", {0, 0, 0, 0, 0}},
                             {"descending", {880, 820, 750, 600, 400}},
                             {"equal", {400, 400, 400, 400, 400}},
                             {"first huge", {0xFFFFFFFFu, 600, 750, 820, 880}},
                             {"last huge", {400, 600, 750, 820, 0xFFFFFFFFu}},
                             {"below a period", {1, 2, 3, 4, 5}},
                             {"past the run", {400, 600, 750, 5000, 90000}}};
    // Includes both sides of the first lap's end at 1000 ms and of the end of the samples at 3000
    // ms.
    const uint32_t launches[] = {0u, 1u, 999u, 1000u, 2999u, 3000u, 100000u, 0x7FFFFFFFu, 0xFFFFFFFFu};
    for (int run : {0, 1}) {
        const std::string at = "run " + std::to_string(run) + " ";
        // Nine sets of times with two launch offsets on two runs make 36 cases. The offset 100 is
        // the one Base writes, so there the times alone are wrong.
        for (const Splits& s : splits)
            for (uint32_t launch : {100u, 0xFFFFFFFFu})
                cases.push_back(
                    Edited(v, at + "splits " + s.what + " launch " + std::to_string(launch), [&](MvqRun& r) {
                        ST_RUNINFO_DRAG& d = Drag(r.runs[run]);
                        d.dw0060 = s.t[0], d.dw0330 = s.t[1], d.dw0660 = s.t[2];
                        d.dw1000 = s.t[3], d.dw1320 = s.t[4];
                        d.dwOffsetLaunch = launch;
                    }));
        for (uint32_t launch : launches)
            cases.push_back(Edited(v, at + "launch " + std::to_string(launch),
                                   [&](MvqRun& r) { Drag(r.runs[run]).dwOffsetLaunch = launch; }));
        for (uint32_t x : {0xFFFFFFFFu, 0x80000000u})
            cases.push_back(Edited(v, at + "every time " + std::to_string(x), [&](MvqRun& r) {
                ST_RUNINFO_DRAG& d = Drag(r.runs[run]);
                // Fills twelve consecutive values of four bytes, starting at dwDecimi.
                for (size_t i = 0; i < 12; ++i)
                    std::memcpy(reinterpret_cast<uint8_t*>(&d) + offsetof(ST_RUNINFO_DRAG, dwDecimi) + 4 * i,
                                &x, 4);
                d.dwDialIn = d.dwReazione = d.dwCarReaction = d.dwShift = d.dwTempo121 = d.dwETprevisto = x;
                d.dwMostraETprediction = 1;
            }));
        // The laps carry the runs 1 and 2, so with any of these numbers the record matches no lap.
        for (uint16_t n : {0, 3, 0xFFFF})
            cases.push_back(
                Edited(v, at + "number " + std::to_string(n), [&](MvqRun& r) { r.runs[run].wNumRun = n; }));
    }
    // The other launch searches of the drag loggers.
    for (uint32_t logger : {0u, 18u, 56u, 70u, 317u})
        for (uint32_t launch : {0u, 100u})
            cases.push_back(Edited(
                v, "logger " + std::to_string(logger) + " launch " + std::to_string(launch), [&](MvqRun& r) {
                    r.logger.dwCodiceLogger = logger;
                    for (auto& x : r.runs) Drag(x).dwOffsetLaunch = launch;
                }));
    // Both records claim run 1, so a search by number finds two and run 2 of the last lap has
    // none.
    cases.push_back(Edited(v, "runs with one number", [](MvqRun& r) {
        for (auto& x : r.runs) x.wNumRun = 1;
    }));
    return cases;
}

std::vector<DamageCase> Checksums(uint16_t v) {
    std::vector<DamageCase> cases;
    const MvqRun base = Base(v);
    const size_t size = base.Build().size();
    if (v >= 600) {
        // Three fixed groups, five measures with "Twice", three laps, two runs and one extra make
        // 14 groups, each tested with its sum one too high and one too low.
        const size_t groups =
            3 + base.measures.size() + base.laps.size() + base.runs.size() + base.extras.size();
        for (size_t g = 0; g < groups; ++g)
            for (int32_t d : {1, -1}) {
                MvqRun r = base;
                r.ChecksumDelta(g, d);
                cases.push_back(
                    MvqCase(V(v) + "group " + std::to_string(g) + " sum " + std::to_string(d), r.Build()));
            }
        MvqRun r = base;
        r.Keep(MvqRun::kChecksums);
        cases.push_back(MvqCase(V(v) + "no sums", r.Build()));
    }
    // The stored length, the check of the other versions.
    for (int d : {-1, 1}) {
        // One byte less and one more than the real size; Keep stops Build from correcting the
        // number.
        MvqRun r = base;
        r.Keep(MvqRun::kLength).header.dwLunghezzaFile = static_cast<uint32_t>(size + d);
        cases.push_back(MvqCase(V(v) + "length " + std::to_string(d), r.Build()));
    }
    if (v == 500) {
        // Segment sums of the image one off.
        MemoryImage a, b;
        for (MemoryImage* m : {&a, &b})
            m->Enable(0).Enable(1).Sequence({0, 1}).ChannelText(0, "Speed", "km/h").Rounds(20, ImageValue);
        // Only the first segment gets a wrong sum. The second is sound, so what is done after a
        // bad segment is exercised too.
        a.Checksum(true).Rounds(20, ImageValue).Checksum().End();
        // Here the wrong sum sits in the lap record that closes the first 20 rounds, with good
        // samples after it.
        b.LapRecord(1, 1, 20000, 0, 1, true).Rounds(20, ImageValue).End();
        for (const MemoryImage* m : {&a, &b}) {
            MvqRun r = base;
            r.Image(*m);
            cases.push_back(
                MvqCase(V(v) + (m == &a ? "segment sum" : "lap record sum") + " one off", r.Build()));
        }
    }
    return cases;
}

std::vector<DamageCase> Flips(uint16_t v, bool headers) {
    std::vector<DamageCase> cases;
    const MvqRun r = Base(v);
    const Bytes b = r.Build();
    const std::vector<Span> layout = Layout(r);
    for (const Span& s : layout) {
        // Samples and image blocks are not flipped byte by byte; the image of version 500 has its
        // own choice of bytes below.
        if (!s.record || IsHeader(s) != headers) continue;
        for (size_t at : FlipOffsets(s))
            cases.push_back(MvqCase(V(v) + s.what + " byte " + std::to_string(at - s.at) + " flipped",
                                    Flipped(b, layout, at, 0xFF)));
    }
    if (v == 500 && !headers) {
        // The image's configuration and its control words.
        const size_t image = r.ImageOffset();
        // Gathers 87 offsets within the configuration block: the first 72 bytes, two groups of
        // four and seven single ones. No span of this version has a checksum, so Flipped changes
        // just the one byte.
        std::vector<size_t> config;
        for (size_t i = 0; i < 72; ++i) config.push_back(i);
        for (size_t i = 0xC0; i < 0xC4; ++i) config.push_back(i);
        for (size_t i = 200; i < 204; ++i) config.push_back(i);
        for (size_t i : {0x1800, 0x1813, 0x1814, 0x181D, 0x8004, 0x8010, 0x8018}) config.push_back(i);
        for (size_t i : config)
            cases.push_back(MvqCase(V(v) + "image configuration byte " + std::to_string(i) + " flipped",
                                    Flipped(b, layout, image + i, 0xFF)));
        for (size_t p = image + kBlock; p + 1 < b.size(); p += 2) {
            const uint8_t kind = b[p + 1];
            // Words with another high byte are passed over, so only control words are damaged.
            if (kind != 0x90 && kind != 0xD0 && kind != 0xD1 && kind != 0xD2) continue;
            const std::string at = "image word " + std::to_string((p - image - kBlock) / 2);
            // Changes the word's low byte by its lowest bit, its highest bit or all bits; the kind
            // stays as it was.
            for (uint8_t mask : {0x01, 0x80, 0xFF})
                cases.push_back(
                    MvqCase(V(v) + at + " low byte ^" + std::to_string(mask), Flipped(b, layout, p, mask)));
            // Turns the control word into another kind, so that the words after it are read under
            // the wrong rules.
            for (uint8_t to : {0x90, 0xD0, 0xD1, 0xD2, 0x00, 0xFF}) {
                Bytes c = b;
                c[p + 1] = to;
                // For 0xFF the low byte is replaced as well, which gives the word 0xFFFF; the
                // other kinds keep the low byte they find.
                c[p] = to == 0xFF ? 0xFF : c[p];
                cases.push_back(MvqCase(V(v) + at + " becomes " + std::to_string(to), c));
            }
        }
    }
    return cases;
}

std::vector<DamageCase> Texts(uint16_t v) {
    std::vector<DamageCase> cases;
    const auto add = [&](const std::string& name, const std::function<void(MvqRun&)>& edit) {
        cases.push_back(Edited(v, name, edit));
    };
    // Fills the whole record, terminators included, so a text running on is stopped by no zero
    // inside it.
    add("names unterminated", [](MvqRun& r) { Fill(&r.names, sizeof r.names, 'x'); });
    add("names of bytes 0xFF", [](MvqRun& r) { Fill(&r.names, sizeof r.names, 0xFF); });
    add("date unterminated", [](MvqRun& r) { Fill(r.header.szDataOra, sizeof r.header.szDataOra, '9'); });
    add("date of dashes", [](MvqRun& r) { Fill(r.header.szDataOra, sizeof r.header.szDataOra, '-'); });
    if (v >= 500) add("championship unterminated", [](MvqRun& r) { Fill(&r.names2, sizeof r.names2, 'y'); });
    if (v >= 600) add("logger record filled", [](MvqRun& r) { Fill(&r.logger, sizeof r.logger, 0xEE); });
    // Fills the unit first and then lays the head over its start, so the order matters. With the
    // bytes CE BB, a fill of 'x' leaves no terminator, while a fill of 0 leaves the one letter
    // properly ended.
    const auto unit = [&](const std::string& name, const std::string& head, uint8_t fill) {
        add(name, [head, fill](MvqRun& r) {
            for (auto& m : r.measures) {
                Fill(m.rec.szUdm, sizeof m.rec.szUdm, fill);
                std::memcpy(m.rec.szUdm, head.data(), std::min(head.size(), sizeof m.rec.szUdm));
            }
        });
    };
    add("measure names unterminated", [](MvqRun& r) {
        for (auto& m : r.measures) Fill(m.rec.szNome, sizeof m.rec.szNome, 'n');
    });
    add("measure names of spaces", [](MvqRun& r) {
        for (auto& m : r.measures) Fill(m.rec.szNome, sizeof m.rec.szNome, ' ');
    });
    unit("units unterminated", "", 'u');
    unit("units C unterminated", "C", 'C');
    unit("units lambda unterminated", "\xCE\xBB", 'x');
    unit("units lambda alone", "\xCE\xBB", 0);
    unit("units of bytes 0xFF", "", 0xFF);
    if (HasFormula(v)) {
        const auto formula = [&](const std::string& name, const std::string& unit, bool second) {
            add("formula " + name, [unit, second](MvqRun& r) {
                for (auto& m : r.measures) {
                    if (!m.math) continue;
                    char* f = second ? m.rec.szFormula2 : m.rec.szFormula;
                    // Repeats the piece over all 256 bytes, so no zero is left: "RPM*2+" fits 42
                    // times and the text breaks off after "RPM*". The piece must not be empty,
                    // because its length is the divisor.
                    for (size_t i = 0; i < 256; ++i) f[i] = unit[i % unit.size()];
                }
            });
        };
        formula("of letters", "x", false);
        formula("repeating a sum", "RPM*2+", false);
        formula("of open brackets", "(", false);
        formula("of divisions", "RPM/", false);
        formula("of digits", "9", false);
        formula("of bytes 0xFF", "\xFF", false);
        formula("second of letters", "z", true);
        formula("repeating a function", "sqrt(", false);
        // Terminated formulas a file may hold: over themselves, over each
        // other, over values no sample has.
        const auto text = [&](const std::string& name, const std::string& a, const std::string& b) {
            // Gives "Twice" the formula a and adds a second computed measure, "Half", with the
            // formula b.
            add("formula " + name, [a, b](MvqRun& r) {
                MvqRun base = Base(r.version());
                // The record is made in a throwaway run and then copied. The reference points into
                // the list of that other run, so appending to r.measures does not disturb it.
                fixture::MvqMeasure& half = base.Math("Half", "", 5, kSamples);
                std::strcpy(half.rec.szFormula, b.c_str());
                r.measures.push_back(half);
                // The derived fields of a kept run are not counted again, so the added measure has
                // to be entered by hand: one more measure, one more computed measure and 4 * 300 =
                // 1200 more float bytes.
                r.header.nMisure = static_cast<int16_t>(r.header.nMisure + 1);
                r.header.nMisureMatematiche = static_cast<uint16_t>(r.header.nMisureMatematiche + 1);
                r.header.dwDimFloat += 4 * kSamples;
                for (auto& m : r.measures)
                    if (m.math && std::strcmp(m.rec.szNome, "Twice") == 0)
                        std::strcpy(m.rec.szFormula, a.c_str());
            });
        };
        text("over itself", "Twice * 2", "RPM");
        text("over each other", "Half + 1", "Twice - 1");
        // "Twice" stands before "Half" in the file, so its formula needs a measure that has not
        // come yet.
        text("over a later measure", "Half", "RPM / 2");
        text("dividing by zero", "RPM / 0", "0 / 0");
        // 1e999999 is past the range of a double, and the product -1e76 fits a double but not a
        // float.
        text("of huge numbers", "1e999999 * RPM", "-1e38 * 1e38");
        text("of unknown names", "nothing(RPM)", "Speed Speed");
        text("of unbalanced brackets", "((RPM)", "RPM))");
    }
    if (v == 500) {
        MvqRun r = Kept(v);
        MemoryImage img = BaseImage();
        // Overwrites the start of the channel texts that BaseImage has written, so it must come
        // after that call.
        for (size_t i = 0; i < 60; ++i) img.ConfigByte(0x1800 + i, 'x');
        r.Image(img);
        cases.push_back(MvqCase(V(v) + "channel texts unterminated", r.Build()));
    }
    if (v >= 600)
        add("run texts unterminated", [](MvqRun& r) {
            for (auto& x : r.runs) {
                ST_RUNINFO_DRAG& d = Drag(x);
                Fill(d.szNome, sizeof d.szNome, 'r');
                Fill(d.szNote, sizeof d.szNote, 'c');
                // Fills exactly 150 bytes of each text. The loop variable is a pointer, so sizeof
                // would give the size of the pointer and not of the array.
                for (char* t : {d.szNotePrestazioni, d.szNoteMeteo, d.szNoteLetture, d.szNoteImpostazioni})
                    Fill(t, 150, 't');
                d.bEvento = 0xFF;
                d.bMeteo = 0xFF;
            }
        });
    return cases;
}

std::vector<DamageCase> Companions(uint16_t v) {
    std::vector<DamageCase> cases;
    const Bytes run = Base(v).Build();
    // Puts one companion next to the sound run or, when beside is given, next to a damaged one.
    const auto add = [&](const std::string& name, const std::string& file, const Bytes& b,
                         const Bytes* beside = nullptr) {
        DamageCase c = MvqCase(V(v) + name, beside ? *beside : run, {{file, b}});
        c.inChild = nullptr;  // the reader does not read the companions
        cases.push_back(c);
    };
    KzwFile k;
    for (unsigned i = 0; i < 8; ++i)
        k.fixes.push_back(fixture::GpsFix::At(100 * i, 45.0 + 1e-5 * i, 9.0, 100.0, 0, 5, 0));
    HztFile t;
    for (unsigned i = 0; i < 8; ++i) {
        fixture::HztPoint p;
        p.mclk = 100 * i;
        p.east = i;
        p.vel[0] = 5;
        t.points.push_back(p);
    }
    struct Companion {
        std::string ext;
        Bytes bytes;
        size_t head, record;
        std::vector<size_t> tags;  // offsets of the block and header tags
        // Builds the companion anew with a false count or a wrong record tag; -1 leaves that part
        // as it should be.
        std::function<Bytes(int64_t announced, int wrongTagAt)> make;
    };
    const Companion companions[] = {
        {"kzw",
         k.Build(),
         64,
         64,
         {0, 16, 48},
         [k](int64_t n, int w) {
             KzwFile x = k;
             x.announced = n;
             x.wrongTagAt = w;
             return x.Build();
         }},
        {"hzt",
         t.Build(),
         96,
         144,
         {0, 16, 80},
         [t](int64_t n, int w) {
             HztFile x = t;
             x.announced = n;
             x.wrongTagAt = w;
             return x.Build();
         }},
    };
    for (const Companion& c : companions) {
        const std::string file = "run." + c.ext;
        std::set<size_t> cuts = {0, 1, 15, 16, 17};
        // Tags are 16 bytes long, so these cuts leave a tag one byte short, complete, or followed
        // by a single byte.
        for (size_t tag : c.tags) cuts.insert({tag + 15, tag + 16, tag + 17});
        // Cuts around each record boundary and in the middle of each record: for kzw the first
        // boundary gives 63, 64, 65 and 96. Lengths that reach the full size are dropped below.
        for (size_t at = c.head; at <= c.bytes.size(); at += c.record)
            cuts.insert({at - 1, at, at + 1, at + c.record / 2});
        for (size_t at : cuts)
            if (at < c.bytes.size()) add(c.ext + " cut at " + std::to_string(at), file, Cut(c.bytes, at));
        for (size_t tag : c.tags) {
            Bytes b = c.bytes;
            // Changes one bit in the first byte of the tag and leaves all lengths as they were.
            b[tag] ^= 0x20;
            add(c.ext + " bad tag at " + std::to_string(tag), file, b);
        }
        // The first, a middle and the last of the eight records.
        for (int w : {0, 4, 7}) add(c.ext + " bad record tag " + std::to_string(w), file, c.make(-1, w));
        // Eight records are present: 0, 2 and 3 announce fewer, 9 one more, and the rest lie at
        // the limits of 32 bits.
        for (int64_t n : {0ll, 2ll, 3ll, 9ll, 0x7FFFFFFFll, 0x80000000ll, 0xFFFFFFFFll})
            add(c.ext + " announcing " + std::to_string(n), file, c.make(n, -1));
    }
    // Whole companions beside damaged run files.
    MvqRun laps = Kept(v), duration = Kept(v);
    for (auto& l : laps.laps) l.rec.dwTinit = l.rec.dwTempoGiro = l.rec.dwTempoGiroVero = 0xFFFFFFFFu;
    duration.header.dwDurata = 0xFFFFFFFFu;
    const std::pair<const char*, Bytes> damaged[] = {{"lap times 0xFFFFFFFF", laps.Build()},
                                                     {"duration 0xFFFFFFFF", duration.Build()},
                                                     {"a run cut in half", Cut(run, run.size() / 2)}};
    // The companion is whole here and the run file is the damaged one, so times from a good
    // companion meet false lap times, a false duration or half a file.
    for (const auto& d : damaged)
        for (const Companion& c : companions)
            add(c.ext + " beside " + d.first, "run." + c.ext, c.bytes, &d.second);
    // Built without the helper above, which takes only one companion.
    DamageCase both =
        MvqCase(V(v) + "both companions", run, {{"run.kzw", k.Build()}, {"run.hzt", t.Build()}});
    both.inChild = nullptr;
    cases.push_back(both);
    return cases;
}

std::vector<DamageCase> ImageStreams() {
    std::vector<DamageCase> cases;
    const auto add = [&](const std::string& name, const MemoryImage& img, uint8_t kind = 3) {
        // Takes the laps and header of the version 500 run and replaces only its image and memory
        // kind.
        MvqRun r = Base(500);
        r.Image(img);
        r.header.bTipoMemoria = kind;
        cases.push_back(MvqCase("500 " + name, r.Build()));
    };
    const auto two = [] {
        MemoryImage m;
        m.Enable(0).Enable(1).Sequence({0, 1}).ChannelText(0, "Speed", "km/h");
        return m;
    };
    MemoryImage laps = two(), records = two(), bad = two(), open = two(), none = two(), window = two(),
                skipped = two(), erased = two();
    for (int i = 0; i < 1100; ++i) {
        // Two rounds before each marker keep every lap from being empty.
        laps.Rounds(2, ImageValue).LapMarker(1);
        records.Rounds(2, ImageValue).LapRecord(1, static_cast<uint16_t>(i), 0xFFFFFFFFu, 0xFFFF, 0xFF);
    }
    for (int i = 0; i < 2100; ++i) bad.Rounds(1, ImageValue).Checksum(true);
    // No End call follows, so the stream stops after its last sample.
    open.Rounds(30, ImageValue);
    // Records across the end of the first read window (1 MiB of words).
    const unsigned rounds = (0x80000 - 2) / 2;
    // 262143 rounds of two words make 524286, two short of the 524288 words in the window, so the
    // record starts inside it and ends beyond. The skipped record below is placed the same way.
    window.Rounds(rounds, ImageValue).LapRecord(1, 1, 1000).Rounds(100, ImageValue).End();
    skipped.Rounds(rounds, ImageValue).Skipped(7, 7, 7).Rounds(100, ImageValue).End();
    // Starting 100 rounds earlier leaves 202 words to the end of the window, so 53 of the 255
    // erased words fall beyond it.
    erased.Rounds(rounds - 100, ImageValue).Erased(255).Rounds(100, ImageValue).End();
    add("1100 lap markers", laps.End());
    add("1100 lap records of 0xFFFFFFFF ms", records.End());
    add("2100 bad segments", bad.End());
    add("no end mark", open);
    add("no data", none);
    add("lap record across the window", window);
    add("skipped record across the window", skipped);
    add("erased words across the window", erased);
    for (uint8_t kind : {0, 4, 5, 7, 9, 10, 255})
        add("memory kind " + std::to_string(kind), BaseImage(), kind);
    MemoryImage empty = two();
    // 24 is one past the channels 0 to 23 that the last case switches on, so no entry of the
    // sequence names one of those.
    empty.Sequence(std::vector<uint8_t>(5000, 24)).Word(0x0101).Word(0x0202).End();
    add("sequence of skipped codes", empty);
    MemoryImage full = two();
    std::vector<uint8_t> seq(5000, 0);
    // Channel 1 comes up once in 5000 words, so the two rounds give it just two samples.
    seq[4999] = 1;
    full.Sequence(seq).Rounds(2, ImageValue).End();
    add("sequence of 5000 entries", full);
    MemoryImage old = two();
    old.FirmwareWord(MemoryImage::FirmwareWordOf(0x010200)).Rounds(20, ImageValue).End();
    add("old firmware", old);
    MemoryImage ext(7);
    ext.Enable(0)
        .Enable(32)
        .Enable(33)
        .Sequence({0, 32, 33})
        .LoggerIdent(37, 5, 0)
        .Rounds(20, ImageValue)
        .End();
    // The kind in the header matches the 7 the image was made with. The next case instead puts
    // extension codes, which it never enables, into an image of the plain kind.
    add("extension channels", ext, 7);
    MemoryImage extOther = two();
    extOther.Sequence({0, 1, 32, 249}).LoggerIdent(22, 5, 0).Rounds(20, ImageValue).End();
    add("extension codes in a base set", extOther, 9);
    MemoryImage all = two();
    // All 24 channels are on, but the sequence still names only 0 and 1.
    for (int c = 0; c < 24; ++c) all.Enable(c, 0xFF);
    all.Rounds(5, ImageValue).End();
    add("every channel enabled", all);
    return cases;
}

std::vector<DamageCase> ThroughHost(uint16_t v, const std::string& host) {
    // The settings tie in with the run: id=77 is the logger number Base writes, and Engine and
    // Speed name measures in the file.
    const std::pair<const char*, const char*> settings[] = {
        {"FIA.txt", ("{\nracer=Racer\nRPM=Engine\nPboost=Speed\nThrottle=Speed\nBarometricPressure=1.010\n"
                     "MaxPboost=max.txt\nfiltering=qel_FIR_50\n}\n")},
        {"max.txt", "3000=1\n9000=1\n"},
        {"FMI-limiter.txt", "{\nid=77\nlimiter=4000\npts_number=4\nthreshold=2000\n}\n"},
        {"Exporter.txt", "ch=Engine\nch=Speed\nfrq=100\n"}};
    std::vector<std::pair<std::string, Bytes>> files;
    // The length comes from strlen, so the terminating zero does not end up in the file.
    for (const auto& f : settings)
        files.emplace_back(f.first, Bytes(f.second, f.second + std::strlen(f.second)));

    // The limiter reads the measure named "Engine": the last physical one.
    const auto engine = [](MvqRun& r) {
        // Counts down from the end, with the test before the decrement so that the unsigned index
        // does not wrap at 0. In version 600 "Twice" is passed over and "EGT" is renamed; in
        // version 550 it is "RPM".
        for (size_t i = r.measures.size(); i-- > 0;)
            if (!r.measures[i].math) {
                r.measures[i].Name("Engine");
                break;
            }
    };
    const auto edited = [&](const std::string& name, const std::function<void(MvqRun&)>& edit) {
        MvqRun r = Kept(v);
        engine(r);
        // The edit comes after the renaming, so a damaged count or time is not touched again.
        edit(r);
        return MvqCase(V(v) + name, r.Build());
    };
    std::vector<DamageCase> cases;
    MvqRun base = Base(v);
    engine(base);
    const Bytes b = base.Build();
    // Must stay the first case: the test takes front() as the undamaged run and checks its
    // outputs.
    cases.push_back(MvqCase(V(v) + "as written", b));
    // Drops the last eighth of the file, which leaves the headers at its start readable.
    cases.push_back(MvqCase(V(v) + "cut in the samples", Cut(b, b.size() - b.size() / 8)));
    cases.push_back(edited("measures 0x7FFF", [](MvqRun& r) { r.header.nMisure = 0x7FFF; }));
    cases.push_back(edited("every lap time 0xFFFFFFFF", [](MvqRun& r) {
        for (auto& l : r.laps) l.rec.dwTempoGiro = l.rec.dwTinit = 0xFFFFFFFFu;
    }));
    if (v >= 600)
        cases.push_back(edited("splits and launch huge", [](MvqRun& r) {
            for (auto& x : r.runs) {
                ST_RUNINFO_DRAG& d = Drag(x);
                d.dw0060 = d.dw0330 = d.dw0660 = d.dw1000 = d.dw1320 = d.dwOffsetLaunch = 0xFFFFFFFFu;
            }
        }));
    // Applied to all cases at the end, so none can miss the host, the settings or the list of
    // outputs. The child's own read is cleared because the host does the reading.
    for (DamageCase& c : cases) {
        c.name += " through the host";
        c.inChild = nullptr;
        c.host = host;
        c.appFiles = files;
        c.appOutputs = {"FIA_comp_output.txt", "FMI-output.txt"};
        c.dataOutputs = {"run.mvq.export.csv"};
    }
    return cases;
}

}  // namespace mvq_damage
