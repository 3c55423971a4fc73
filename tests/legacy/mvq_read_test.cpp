// Reading run files of every version through the model's reader.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "MemoryImage.h"
#include "Mvq.h"
#include "MvqLettura.h"
#include "legacy_writer.h"
#include "scratch_dir.h"
#include "sensors_test_support.h"

namespace {

using fixture::Bytes;
using fixture::MemoryImage;
using fixture::MvqRun;

// A packed field by value.
template <typename T>
T V(T v) {
    // The test macros take references, which cannot bind to a packed field. The returned copy can
    // be bound.
    return v;
}

// Sorted because readdir promises no order, so two listings can be compared directly. The entries
// "." and ".." are included, and a folder that cannot be opened gives an empty list.
std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> out;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) out.push_back(e->d_name);
        closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// A regular file's bytes; nothing for any other kind.
Bytes Contents(const std::string& path) {
    struct stat st;
    // The kind is checked before the file is opened, because opening a fifo without a writer would
    // block. lstat does not follow links, so a link counts as another kind and gives nothing.
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    const std::string s = ReadFile(path);
    return Bytes(s.begin(), s.end());
}

// A scratch folder holding the application directory "app" (with planted
// work files) and the run file in "runs"; every read leaves them as found.
struct Bench {
    // The order of the members matters: the paths come from dir, and mvq is built from app and
    // vehicle. The model is destroyed before the scratch folder is.
    ScratchDir dir;
    std::string app = dir.file("app");
    std::string runs = dir.file("runs");
    std::string path = runs + "/test.mvq";
    CSensori& service;
    CTipoVeicolo vehicle{0, 0};
    CMvq mvq;
    int err = -1;

    explicit Bench(CSensori& s) : service(s), mvq(app, vehicle, &s, nullptr, -1) {
        mkdir(app.c_str(), 0755);
        mkdir(runs.c_str(), 0755);
        // A read that unpacked into these work files would overwrite or delete them. Snapshot
        // compares both their names and their contents.
        WriteFile(app + "/ANALYSIS.DAA", "planted image");
        WriteFile(app + "/ANALYSIS.MVA", "planted decoded");
    }
    // Reads path as it stands; checks that nothing around it changed.
    int ReadPath(const std::string& p, int readData = 1) {
        // Taken after the run file is written and just before the read, so a difference afterwards
        // can come from the read alone.
        const auto before = Snapshot(p);
        const int ok = mvq.ReadMovaqFile(p, readData, 1, 0, &err, vehicle, CFileMvq::SPAZIO_NORMALE);
        EXPECT_EQ(Snapshot(p), before) << "files changed by the read";
        // Result and code must agree: a result of 0 comes with a nonzero code, and success with
        // code 0.
        EXPECT_EQ(ok == 0, err != 0) << err;
        return ok;
    }
    // Replaces the run file and reads it with the same model as before, so successive calls also
    // check that a read starts clean of the previous one.
    int Read(const Bytes& b, int readData = 1) {
        EXPECT_TRUE(fixture::WriteFile(path, b));
        return ReadPath(path, readData);
    }
    int Read(const MvqRun& r, int readData = 1) { return Read(r.Build(), readData); }
    // Five lists: the entries of the three folders, the bytes of the run file, and the two planted
    // files. A fifo or a folder in place of the run file counts as empty bytes.
    std::vector<std::vector<std::string>> Snapshot(const std::string& p) const {
        const Bytes c = Contents(p);
        return {Entries(dir.path()),
                Entries(app),
                Entries(runs),
                {std::string(c.begin(), c.end())},
                {ReadFile(app + "/ANALYSIS.DAA"), ReadFile(app + "/ANALYSIS.MVA")}};
    }
    std::string Text(int code) {
        std::string text, key, table;
        mvq.GetMessageMvq(code, text, key, table);
        EXPECT_EQ(table, "MSG_TABLE");
        return text;
    }
    std::vector<uint16_t> Raw(int i) const {
        // No raw table, or no block for this measure, gives an empty vector, so a comparison fails
        // instead of reading through a null pointer.
        const int16_t* p = mvq.m_ppRaw ? mvq.m_ppRaw[i] : nullptr;
        if (p == nullptr) return {};
        // The length is the count the model holds after its repairs, not the one stored in the
        // file.
        const uint32_t n = mvq.m_pDescMisure[i].dwNumCampioni;
        return std::vector<uint16_t>(reinterpret_cast<const uint16_t*>(p),
                                     reinterpret_cast<const uint16_t*>(p) + n);
    }
    std::string Name(int i) const {
        // The field may fill its 20 bytes without a terminator, hence the bound. Unit does the
        // same with 10.
        return std::string(mvq.m_pDescMisure[i].szNome, strnlen(mvq.m_pDescMisure[i].szNome, 20));
    }
    std::string Unit(int i) const {
        return std::string(mvq.m_pDescMisure[i].szUdm, strnlen(mvq.m_pDescMisure[i].szUdm, 10));
    }
};

// Runs the body with one bench over a sensor service. A failed ASSERT inside the body leaves the
// body alone, not the whole test function.
void WithBench(const std::function<void(Bench&)>& body) {
    sensors_test::InService(false, [&](CSensori& s, CDBSensori&) {
        Bench b(s);
        body(b);
    });
}

// A u32 of the built file replaced.
Bytes With32(Bytes b, size_t at, uint32_t v) {
    // Copied byte by byte because offsets such as 150 are not aligned for a 32-bit write. The four
    // bytes at the offset must lie inside the file.
    std::memcpy(&b[at], &v, 4);
    return b;
}

// Neighbouring samples differ by one, so a block read from a wrong offset shows up at once. The
// values wrap past 65535.
std::vector<uint16_t> Ramp(uint16_t from, size_t n) {
    std::vector<uint16_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint16_t>(from + i);
    return v;
}

// Two measures at 10 Hz, three laps of 10 s, one run where the version has runs.
MvqRun Basic(uint16_t version) {
    MvqRun r(version);
    r.Names("Kart", "Ring", "Racer", "Practice");
    // Below 400 a file stores converted floats, from 400 on raw 16-bit samples. Two measures of
    // 300 samples take 1200 raw bytes or 2400 float bytes, numbers the tests below rely on.
    if (version < 400) {
        std::vector<float> a(300), b(300);
        for (int i = 0; i < 300; ++i) {
            a[i] = 10.0f + i;
            b[i] = 3000.0f + 10.0f * i;
        }
        r.Measure("Speed", "km/h", 1, 2).Floats(a);
        r.Measure("RPM", "rpm", 12, 2).Floats(b);
    } else {
        r.Measure("Speed", "km/h", 1, 2).Raw(Ramp(100, 300));
        r.Measure("RPM", "rpm", 12, 2).Raw(Ramp(5000, 300));
    }
    // Three laps of 10 s cover exactly the 300 samples at 10 Hz, so the default file needs no
    // cutting of lap times.
    for (int i = 0; i < 3; ++i) r.Lap(10000);
    if (version >= 600) r.Run(1);
    return r;
}

// The value tells both channel and round: 1005 is channel 1 in round 5. With fewer than 1000
// rounds two channels cannot share a value.
uint16_t Value(int channel, unsigned round) {
    return static_cast<uint16_t>(channel * 1000 + round);
}

// A version-500 run from a memory image of two channels at 1 Hz.
MvqRun Image500(MemoryImage& img, unsigned rounds = 30) {
    img.Enable(0).Enable(1).Sequence({0, 1}).ChannelText(0, "Speed", "km/h").ChannelText(1, "RPM", "rpm");
    // The rounds start again from 0 after the lap record, so each channel holds the same sequence
    // twice.
    img.Rounds(rounds, Value).LapRecord(1, 1, 10000).Rounds(rounds, Value).End();
    MvqRun r(500);
    r.Image(img);
    r.header.bTipoMemoria = 3;
    r.Lap(10000);
    r.Lap(20000);
    return r;
}

// The samples on both sides of the lap record joined, 60 for the default 30 rounds. The record
// itself must leave neither a sample nor a gap.
std::vector<uint16_t> Expected500(int channel, unsigned rounds = 30) {
    std::vector<uint16_t> v;
    for (int k = 0; k < 2; ++k)
        for (unsigned i = 0; i < rounds; ++i) v.push_back(Value(channel, i));
    return v;
}

TEST(MvqRead, EveryCodeWithItsText) {
    struct Case {
        // Each case builds its file on demand. The read must return 0 with this code, and the code
        // must translate to this text.
        const char* what;
        std::function<Bytes()> file;
        int code;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"no file", [] { return Bytes(); }, 1, "Error opening file."},
        {"version 999 before the signature",
         [] {
             MvqRun r = Basic(450);
             // Both the signature and the version are wrong here (E7 03 is 999, low byte first).
             // Code 2 shows that the version is tested before the signature.
             r.Patch(0, {0, 0}).Patch(2, {0xE7, 0x03});
             return r.Build();
         },
         2, "File has an unknown version."},
        {"logger info checksum one too high",
         [] {
             MvqRun r = Basic(600);
             r.ChecksumDelta(2, 1);
             return r.Build();
         },
         3, "Checksum error while reading the mvq file. Impossible to open it."},
        {"a measure group checksum",
         [] {
             MvqRun r = Basic(700);
             // Groups are numbered in file order: three of header data, then two measures, three
             // laps and the run. Group 4 is therefore the second measure, and 8 in the next case
             // is the run.
             r.ChecksumDelta(4, -1);
             return r.Build();
         },
         3, "Checksum error while reading the mvq file. Impossible to open it."},
        {"a run group checksum",
         [] {
             MvqRun r = Basic(600);
             r.ChecksumDelta(8, 1);
             return r.Build();
         },
         3, "Checksum error while reading the mvq file. Impossible to open it."},
        {"signature",
         [] {
             MvqRun r = Basic(450);
             // The version stays valid, so the check of the signature is reached.
             r.Patch(0, {0x4D, 0x56});
             return r.Build();
         },
         4, "File has an unknown signature."},
        {"450 length one short",
         [] {
             Bytes b = Basic(450).Build();
             const uint32_t n = static_cast<uint32_t>(b.size() - 1);
             // Offset 84 holds the file length. At 450 a difference of one byte refuses the file,
             // while from 600 on the length is repaired instead.
             std::memcpy(&b[84], &n, 4);
             return b;
         },
         5, "File has a wrong length stored."},
        {"no lap",
         [] {
             MvqRun r = Basic(600);
             r.laps.clear();
             return r.Build();
         },
         7, "It's impossible to open test as it doesn't include any lap."},
        {"no measure below 600",
         [] {
             MvqRun r = Basic(450);
             r.measures.clear();
             return r.Build();
         },
         8, "It's impossible to open test as it doesn't include any measure."},
        {"no run from 600",
         [] {
             MvqRun r = Basic(600);
             r.runs.clear();
             return r.Build();
         },
         9, "It's impossible to open test as it doesn't include any run."},
        {"float bytes 0",
         [] {
             MvqRun r = Basic(600);
             // Keep makes the builder write the sizes as the header has them. The raw size is the
             // right one, so the float size left at zero is what refuses the file.
             r.Keep(MvqRun::kSizes).header.dwDimRaw = 1200;
             return r.Build();
         },
         10, "It's impossible to open test as it doesn't include any data."},
        {"float bytes 0 at 200", [] { return With32(Basic(200).Build(), 92, 0); }, 10,
         "It's impossible to open test as it doesn't include any data."},
        {"raw bytes 0 above 320",
         [] {
             MvqRun r = Basic(451);
             r.Keep(MvqRun::kSizes).header.dwDimFloat = 2400;
             return r.Build();
         },
         10, "It's impossible to open test as it doesn't include any data."},
        {"an image without channels",
         [] {
             MemoryImage img;
             // Samples are present but no channel is enabled, so there is nothing to assign them
             // to.
             img.Sequence({0}).Samples({1, 2}).End();
             MvqRun r(500);
             r.Image(img);
             r.Measure("A", "", 1, 0).Count(2);
             r.Lap(1000);
             return r.Build();
         },
         1001, "The file has no channels stored."},
        {"an empty image",
         [] {
             MvqRun r(500);
             r.Measure("A", "", 1, 0).Count(2);
             r.Lap(1000);
             return r.Build();
         },
         1001, "The file has no channels stored."},
    };
    WithBench([&](Bench& b) {
        for (const auto& c : cases) {
            const Bytes f = c.file();
            // The empty case stands for a file that does not exist and is read from a path never
            // written.
            const int ok = f.empty() ? b.ReadPath(b.runs + "/none.mvq") : b.Read(f);
            EXPECT_EQ(ok, 0) << c.what;
            EXPECT_EQ(b.err, c.code) << c.what;
            EXPECT_EQ(b.Text(b.err), c.text) << c.what;
            // After a refused read the model must not present a half-read test as loaded.
            EXPECT_FALSE(b.mvq.IsTestLoaded()) << c.what;
        }
        // Raw bytes 0 do not matter at 320 (the raw area is rebuilt).
        MvqRun r = Basic(320);
        EXPECT_EQ(b.Read(r), 1);
        // These codes are not among the cases above, so their texts are asked for directly. 25 and
        // 99 share one text.
        EXPECT_EQ(b.Text(99), "Uncompatible sampling frequency.");
        EXPECT_EQ(b.Text(25), "Uncompatible sampling frequency.");
        EXPECT_EQ(b.Text(0), "All OK.");
        EXPECT_EQ(b.Text(2000), "Generic error in Tarnik files management.");
    });
}

TEST(MvqRead, NotARegularFile) {
    WithBench([](Bench& b) {
        const std::string fifo = b.runs + "/fifo.mvq";
        // Nobody writes to this fifo, so a reader that simply opened it would wait forever. It
        // must be turned away with code 1, as the folder is.
        ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
        EXPECT_EQ(b.ReadPath(fifo), 0);
        EXPECT_EQ(b.err, 1);
        const std::string folder = b.runs + "/folder.mvq";
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        EXPECT_EQ(b.ReadPath(folder), 0);
        EXPECT_EQ(b.err, 1);
    });
}

TEST(MvqRead, EveryVersion) {
    WithBench([](Bench& b) {
        // 500 is absent because its samples come from a memory image, and versions below 400
        // because their samples are floats. Both have tests of their own.
        for (uint16_t v : {400, 450, 451, 550, 600, 700}) {
            ASSERT_EQ(b.Read(Basic(v)), 1) << v << " " << b.err;
            const CMvq& m = b.mvq;
            EXPECT_TRUE(m.IsTestLoaded());
            EXPECT_EQ(V(m.m_descprova.nMisure), 2) << v;
            EXPECT_EQ(V(m.m_descprova.nGiri), 3) << v;
            EXPECT_EQ(b.Name(0), "Speed");
            EXPECT_EQ(b.Unit(1), "rpm");
            EXPECT_EQ(std::string(m.m_pargar.szPilota), "Racer");
            EXPECT_EQ(b.Raw(0), Ramp(100, 300)) << v;
            EXPECT_EQ(b.Raw(1), Ramp(5000, 300)) << v;
            // A lap's start is the sum of the laps before it: 10000 + 10000 for the third.
            EXPECT_EQ(V(m.m_pDatiGiro[2].dwTinit), 20000u) << v;
            EXPECT_EQ(V(m.m_pDatiGiro[2].wNumGiro), 3) << v;
            EXPECT_EQ(V(m.m_descprova.dwDimRaw), 1200u) << v;
            // Below 600 the file has no run record, so the one run counted here is built from the
            // laps.
            EXPECT_EQ(V(m.m_descprova2.nRun), 1) << v;
            EXPECT_EQ(V(m.m_descprova.dwLunghezzaFile), Basic(v).Build().size()) << v;
            EXPECT_EQ(m.GetNomeFile(), "test.mvq");
            // The folder path keeps its trailing slash, while the folder name is the last
            // component alone.
            EXPECT_EQ(m.GetPathFile(), b.runs + "/");
            EXPECT_EQ(m.GetNomeCartella(), "runs");
        }
    });
}

TEST(MvqRead, OldVersionsThroughTheInverseConversion) {
    WithBench([](Bench& b) {
        for (uint16_t v : {100, 200, 320}) {
            const MvqRun r = Basic(v);
            ASSERT_EQ(b.Read(r), 1) << v << " " << b.err;
            const CMvq& m = b.mvq;
            // The old layouts are turned into that of 451 in memory: raw samples are made from the
            // floats, and both area sizes are set as if they had been stored.
            EXPECT_EQ(V(m.m_descprova.wVersione), 451);
            EXPECT_EQ(V(m.m_descprova.nMisure), 2);
            EXPECT_EQ(V(m.m_descprova.dwDimRaw), 1200u);
            EXPECT_EQ(V(m.m_descprova.dwDimFloat), 2400u);
            EXPECT_EQ(V(m.m_descprova.nDistcode), -1);
            for (int i = 0; i < 2; ++i) {
                EXPECT_EQ(V(m.m_pDescMisure[i].dwNumCampioni), 300u);
                EXPECT_EQ(V(m.m_pDescMisure[i].nFrequenza), 2);
                EXPECT_EQ(V(m.m_pDescMisure[i].dwPredefinita), 1u);
                EXPECT_EQ(V(m.m_pDescMisure[i].fGuadagno), 1.0f);
                // The service receives code and category by pointer and may change them, so each
                // measure starts from fresh copies. The code as the call leaves it is the one
                // expected in the record below.
                short code = static_cast<short>(r.measures[i].rec.wSensore), cat = 0;
                float params[5] = {};
                std::vector<short> raw(300);
                // The expected samples come from the same service call. The test therefore checks
                // what the reader passes in and where it puts the result, not the arithmetic of
                // the conversion.
                b.service.InversaConvertiMisura(&code, &cat, r.measures[i].floats.data(), raw.data(), params,
                                                300);
                EXPECT_EQ(b.Raw(i), std::vector<uint16_t>(raw.begin(), raw.end())) << v << " " << i;
                EXPECT_EQ(V(m.m_pDescMisure[i].wSensore), static_cast<uint16_t>(code));
            }
            EXPECT_EQ(V(m.m_pDatiGiro[1].dwTempoGiroVero), 10000u);
            EXPECT_EQ(V(m.m_pDatiGiro[1].wNumRun), 1);
        }
        // Laps numbered from 0 are numbered 1 to L.
        MvqRun r = Basic(200);
        // With every number at 0 the laps must be counted anew, so the third gets 3.
        for (auto& l : r.laps) l.rec.wNumGiro = 0;
        ASSERT_EQ(b.Read(r), 1);
        EXPECT_EQ(V(b.mvq.m_pDatiGiro[2].wNumGiro), 3);
        // A stored float area shorter than the measures need: the rest is zero.
        Bytes cut = With32(Basic(320).Build(), 92, 4 * 450);
        cut.resize(cut.size() - 4 * 150);
        // The stored length must match the shortened file, or the read would stop at the length
        // check and never reach the float area.
        cut = With32(cut, 84, static_cast<uint32_t>(cut.size()));
        ASSERT_EQ(b.Read(cut), 1) << b.err;
        // Measure 1 keeps the 150 floats read, then zeros.
        std::vector<float> floats = Basic(320).measures[1].floats;
        std::fill(floats.begin() + 150, floats.end(), 0.0f);
        // 12 is the sensor code Basic gives to the second measure.
        short code = 12, cat = 0;
        float params[5] = {};
        std::vector<short> raw(300);
        b.service.InversaConvertiMisura(&code, &cat, floats.data(), raw.data(), params, 300);
        EXPECT_EQ(b.Raw(1), std::vector<uint16_t>(raw.begin(), raw.end()));
        EXPECT_EQ(V(b.mvq.m_pDescMisure[1].dwNumCampioni), 300u);
    });
}

TEST(MvqRead, Version500FromItsMemoryImage) {
    WithBench([](Bench& b) {
        MemoryImage img;
        const MvqRun r = Image500(img);
        ASSERT_EQ(b.Read(r), 1) << b.err;
        EXPECT_EQ(V(b.mvq.m_descprova.nMisure), 2);
        EXPECT_EQ(b.Raw(0), Expected500(0));
        EXPECT_EQ(b.Raw(1), Expected500(1));
        // The length kept in the model is that of the whole image, not that of the decoded
        // samples.
        EXPECT_EQ(V(b.mvq.m_dwLenImmagine), r.image.size());
        EXPECT_EQ(b.Name(1), "RPM");
    });
}

TEST(MvqRead, Version550BlocksOn64KiBBoundaries) {
    WithBench([](Bench& b) {
        // 2048 + 1056 * 2 + 264 * 7928 is 2 MiB: measure 0 starts right there.
        MvqRun r = Basic(550);
        r.laps.clear();
        for (int i = 0; i < 7928; ++i) r.Lap(10);
        // These two checks prove that the file really has the layout wanted. The records end
        // exactly on a 64 KiB boundary (2 MiB is 32 blocks), so the first measure follows without
        // padding, and a rounding that always moved on to the next boundary would miss it.
        ASSERT_EQ(r.H(), 2u << 20);
        ASSERT_EQ(r.BlockOffset(0), 2u << 20);
        // Bytes after the last block are counted as the image, so its length must be 100.
        r.tail = Bytes(100, 7);
        ASSERT_EQ(b.Read(r), 1) << b.err;
        EXPECT_EQ(b.Raw(0), Ramp(100, 300));
        EXPECT_EQ(b.Raw(1), Ramp(5000, 300));
        EXPECT_EQ(V(b.mvq.m_dwLenImmagine), 100u);
        // One physical measure: no second block is read.
        MvqRun one = Basic(550);
        one.measures.pop_back();
        ASSERT_EQ(b.Read(one), 1) << b.err;
        EXPECT_EQ(b.Raw(0), Ramp(100, 300));
    });
}

TEST(MvqRead, OldMathMeasuresOf400AreDropped) {
    WithBench([](Bench& b) {
        for (bool current : {false, true}) {
            MvqRun r = Basic(400);
            // Frequency code 2 and 300 samples. The last argument chooses between a math record
            // that the read keeps and an old one that it drops.
            r.Math("Sum", "", 2, 300, current);
            ASSERT_EQ(b.Read(r), 1) << b.err;
            EXPECT_EQ(V(b.mvq.m_descprova.nMisure), current ? 3 : 2);
            EXPECT_EQ(V(b.mvq.m_descprova.nMisureMatematiche), current ? 1 : 0);
            // Dropping the record must not shift the physical measures or the laps, and the raw
            // area stays at 1200 bytes because a math measure has no raw samples.
            EXPECT_EQ(b.Raw(1), Ramp(5000, 300));
            EXPECT_EQ(V(b.mvq.m_pDatiGiro[0].wNumGiro), 1);
            EXPECT_EQ(V(b.mvq.m_descprova.dwDimRaw), 1200u);
        }
    });
}

TEST(MvqRead, UnitTexts) {
    struct Case {
        // Text as stored and as expected. C2 B0 is the degree sign in UTF-8 and CE BB the Greek
        // lambda. The literals are split because a hex escape would otherwise swallow a following
        // C, F or digit.
        const char* in;
        std::string out;
    } cases[] = {{"C",
                  "\xC2\xB0"
                  "C"},
                 {"F",
                  "\xC2\xB0"
                  "F"},
                 {" C ",
                  "\xC2\xB0"
                  "C"},
                 {"\xCE\xBB", "lambda"},
                 {"\xCE\xBB"
                  "1234567",
                  "lambda567"},
                 {"CC", "CC"},
                 {"bar", "bar"}};
    WithBench([&](Bench& b) {
        for (const auto& c : cases) {
            MvqRun r = Basic(600);
            // The degree sign is added when C or F is the whole unit apart from blanks, so "CC"
            // stays. "lambda" is written over the first six bytes: of the nine bytes of lambda and
            // 1234567 the sign and 1234 go, and 567 remains.
            r.measures[1].Unit(c.in);
            ASSERT_EQ(b.Read(r), 1);
            EXPECT_EQ(b.Unit(1), c.out) << c.in;
        }
    });
}

TEST(MvqRead, HeaderOnlyWithoutData) {
    WithBench([](Bench& b) {
        MvqRun r = Basic(600);
        // Printed as hexadecimal digits, two for each byte: 0x0214 and 0x05 give "02.14.05".
        r.header.wFwVersione = 0x0214;
        r.header.bFwVersione3 = 0x05;
        // The release is packed as major from bit 20, minor from bit 12, patch from bit 4 and a
        // letter in the low four bits. Minor 0x10 prints as "10" and 11 as the letter B.
        r.header.dwFwRelease = (2u << 20) | (0x10u << 12) | (7u << 4) | 11u;
        ASSERT_EQ(b.Read(r, 0), 1);
        EXPECT_STREQ(b.mvq.m_szFirmwareRelease, "2.10.07B");
        EXPECT_STREQ(b.mvq.m_szFirmware, "02.14.05");
        // Without the data the header texts are filled in, but the test does not count as loaded.
        EXPECT_FALSE(b.mvq.IsTestLoaded());
        struct Letter {
            // The low four bits choose the letter: 0 gives none, 1 to 9 count on from G (9 is O),
            // and 10 to 15 are the hexadecimal digits A to F.
            unsigned nib;
            const char* text;
        } letters[] = {{0, "1.02.03"}, {1, "1.02.03G"}, {9, "1.02.03O"}, {10, "1.02.03A"}, {15, "1.02.03F"}};
        for (const auto& l : letters) {
            r.header.dwFwRelease = (1u << 20) | (2u << 12) | (3u << 4) | l.nib;
            ASSERT_EQ(b.Read(r, 0), 1);
            EXPECT_STREQ(b.mvq.m_szFirmwareRelease, l.text);
        }
    });
}

TEST(MvqRead, Version600LengthRepair) {
    WithBench([](Bench& b) {
        for (uint32_t stored : {0u, 12345u, 0xFFFFFFFFu}) {
            MvqRun r = Basic(600);
            // Keep leaves the wrong length in the header instead of the one the builder would work
            // out.
            r.Keep(MvqRun::kLength).header.dwLunghezzaFile = stored;
            const size_t size = r.Build().size();
            ASSERT_EQ(b.Read(r), 1) << stored;
            EXPECT_EQ(V(b.mvq.m_descprova.dwLunghezzaFile), size);
            // The repair marks the model as modified, since it now differs from the file on disk.
            EXPECT_EQ(V(b.mvq.m_dwModificato), 1u);
        }
    });
}

TEST(MvqRead, RunAndLapRepairs) {
    WithBench([](Bench& b) {
        MvqRun r = Basic(600);
        r.laps.clear();
        // The run goes back from 3 to 2. A run number may not fall from lap to lap, so the last
        // two laps get 4, one past the highest so far, and the laps count from 1 within each run.
        const uint16_t runs[] = {1, 1, 3, 2, 2};
        for (uint16_t run : runs) r.Lap(6000, 1, run, 1);
        r.runs.clear();
        // The records are stored out of order, and there is none for the last two laps. The marks
        // 33 and 11 show which record ends up where.
        r.Run(3).dati[0] = 33;
        r.Run(1).dati[0] = 11;
        ASSERT_EQ(b.Read(r), 1) << b.err;
        const CMvq& m = b.mvq;
        const uint16_t wantRuns[] = {1, 1, 3, 4, 4}, wantLaps[] = {1, 2, 1, 1, 2};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(V(m.m_pDatiGiro[i].wNumRun), wantRuns[i]) << i;
            EXPECT_EQ(V(m.m_pDatiGiro[i].wNumGiro), wantLaps[i]) << i;
        }
        ASSERT_EQ(V(m.m_descprova2.nRun), 3);
        // The records come out sorted by run number with their data still attached. Run 4 had no
        // record and gets one of zeros.
        EXPECT_EQ(V(m.m_pRunInfo[0].wNumRun), 1);
        EXPECT_EQ(V(m.m_pRunInfo[0].dati[0]), 11);
        EXPECT_EQ(V(m.m_pRunInfo[1].wNumRun), 3);
        EXPECT_EQ(V(m.m_pRunInfo[1].dati[0]), 33);
        EXPECT_EQ(V(m.m_pRunInfo[2].wNumRun), 4);
        EXPECT_EQ(V(m.m_pRunInfo[2].dati[0]), 0);
        // The repair added a run record, so the stored length has to be worked out again.
        EXPECT_EQ(V(m.m_descprova.dwLunghezzaFile), m.CalcolaLunghezzaFile());
    });
}

TEST(MvqRead, LapTimesCutToTheDurationAndTrueLapTimes) {
    WithBench([](Bench& b) {
        MvqRun r(600);
        // The laps add up to 180 s but the samples end at 150 s, so the third lap is 30 s too
        // long.
        r.Measure("Speed", "km/h", 1, 2).Raw(std::vector<uint16_t>(1500, 40));  // 150 s at 10 Hz
        r.Lap(60000);
        // A true lap time of 0, or of the pattern in the next lap, counts as not measured and is
        // replaced by the lap time. The 59000 of the first lap is a real value and must stay.
        r.Lap(60000).rec.dwTempoGiroVero = 0;
        r.Lap(60000).rec.dwTempoGiroVero = 0xCB3434CBu;
        r.laps[0].rec.dwTempoGiroVero = 59000;
        r.Run(1);
        // Memory kind 3 has its laps cut to the duration and kind 2 has not, with the same file
        // otherwise.
        for (uint8_t kind : {3, 2}) {
            r.header.bTipoMemoria = kind;
            ASSERT_EQ(b.Read(r), 1) << b.err;
            const ST_DATIGIRO* g = b.mvq.m_pDatiGiro;
            EXPECT_EQ(V(g[0].dwTempoGiro), 60000u);
            EXPECT_EQ(V(g[1].dwTempoGiro), 60000u);
            // The third lap starts at 120000 ms and the data end at 150000, which leaves 30000 ms
            // or 300 samples at 10 Hz.
            EXPECT_EQ(V(g[2].dwTempoGiro), kind == 3 ? 30000u : 60000u);
            if (kind == 3) {
                EXPECT_EQ(V(g[2].dwNumCampioni), 300u);
            }
            EXPECT_EQ(V(g[0].dwTempoGiroVero), 59000u);
            EXPECT_EQ(V(g[1].dwTempoGiroVero), 60000u);
            // The missing true time takes the lap time after the cut, so the cut has to come
            // first.
            EXPECT_EQ(V(g[2].dwTempoGiroVero), kind == 3 ? 30000u : 60000u);
            EXPECT_EQ(V(g[2].dwTinit), 120000u);
        }
    });
}

TEST(MvqRead, MeasureRecordRepairs) {
    WithBench([](Bench& b) {
        MvqRun r = Basic(600);
        r.measures[0].Name(" Speed ");
        // An empty name and one of blanks both count as missing. The name given instead is made
        // from the measure's index.
        r.Measure("", "", 0, 2).Raw(Ramp(1, 300));
        r.Measure("    ", "", 50, 2).Raw(Ramp(1, 300));
        r.measures[1].rec.qwMantieniValori = 0;
        ASSERT_EQ(b.Read(r), 1) << b.err;
        EXPECT_EQ(b.Name(0), "Speed");
        EXPECT_EQ(b.Name(2), "ch_2");
        EXPECT_EQ(b.Name(3), "ch_3");
        EXPECT_EQ(V(b.mvq.m_pDescMisure[2].wCategoria), 4);
        EXPECT_EQ(V(b.mvq.m_pDescMisure[3].wCategoria), 3);
        // Frequency code 2 is 10 Hz, which puts 1000 / 10 = 100 ms between samples.
        EXPECT_EQ(V(b.mvq.m_pDatiMisura[3].nHertz), 10);
        EXPECT_EQ(V(b.mvq.m_pDatiMisura[3].nIntervallo), 100);
        // Memory kind 4: measure 1 becomes the beacon, when there is one.
        r.header.bTipoMemoria = 4;
        ASSERT_EQ(b.Read(r), 1);
        EXPECT_EQ(V(b.mvq.m_pDescMisure[1].wSensore), 91);
        EXPECT_EQ(V(b.mvq.m_pDescMisure[1].wCategoria), 1);
        // With a single measure there is none at index 1, so memory kind 4 must leave the first
        // one as it is.
        MvqRun one(600);
        one.Measure("Speed", "km/h", 1, 2).Raw(Ramp(1, 30));
        one.Lap(3000);
        one.Run(1);
        one.header.bTipoMemoria = 4;
        ASSERT_EQ(b.Read(one), 1);
        EXPECT_EQ(V(b.mvq.m_pDescMisure[0].wSensore), 1);
    });
}

TEST(MvqRead, MathSampleCountsAndSizesFromThePhysicalMeasures) {
    WithBench([](Bench& b) {
        MvqRun r = Basic(600);
        // The stored count of 7 is wrong on purpose and has to be replaced.
        r.Math("Slow", "", 0, 7);  // 1 Hz over 300 samples at 10 Hz: 30
        ASSERT_EQ(b.Read(r), 1) << b.err;
        EXPECT_EQ(V(b.mvq.m_pDescMisure[2].dwNumCampioni), 30u);
        EXPECT_EQ(V(b.mvq.m_descprova.nMisureMatematiche), 1);
        // 300 + 300 + 30 samples of four bytes: the float area must have room for the math measure
        // too.
        EXPECT_GE(V(b.mvq.m_descprova.dwDimFloat), 4u * 630);
        EXPECT_EQ(V(b.mvq.m_descprova.dwDurata), 30000u);
    });
}

// A version-100 run whose duration is kept, its float area that of 30 s.
Bytes OldDuration(uint32_t ms) {
    MvqRun r = Basic(100);
    // Resolved gives the header as the builder would fill it. The size has to be fetched before
    // Keep stops the builder from filling it in.
    const uint32_t floats = r.Resolved().header.dwDimFloat;
    // The duration no longer follows from the float area. The cases below use 630 s, which still
    // reads, and 1290 s or a value near the 32-bit limit, which are refused with 5.
    r.Keep(MvqRun::kDuration | MvqRun::kSizes).header.dwDurata = ms;
    r.header.dwDimFloat = floats;
    return r.Build();
}

TEST(MvqRead, HostileHeaders) {
    struct Case {
        const char* what;
        std::function<Bytes()> file;
        int code;  // 0: reads
    };
    const std::vector<Case> cases = {
        {"negative measures",
         [] {
             MvqRun r = Basic(600);
             // Keep stops the builder from filling in the counts, so the others are set by hand to
             // the true ones and the negative one alone is wrong.
             r.Keep(MvqRun::kCounts).header.nMisure = -1;
             r.header.nGiri = 3;
             r.header.nMisureFisiche = -1;
             r.header2.nRun = 1;
             return r.Build();
         },
         5},
        {"negative laps below 600",
         [] {
             MvqRun r = Basic(450);
             // Offset 98 holds the lap count, and FF FF is -1. It is treated like a file without
             // laps.
             r.Patch(98, {0xFF, 0xFF});
             return r.Build();
         },
         7},
        {"huge measures",
         [] {
             MvqRun r = Basic(600);
             // Writes 30000 over the measure count after the checksums are made, so the checksum
             // stops the read before the count is used. The next case puts the same count under a
             // matching checksum and gets as far as the check of the counts.
             r.Patch(32 + 96, {0x30, 0x75});
             return r.Build();
         },
         3},
        {"huge measures, checksum kept",
         [] {
             MvqRun r = Basic(600);
             r.Keep(MvqRun::kCounts).header.nMisure = 30000;
             r.header.nMisureFisiche = 2;
             r.header.nGiri = 3;
             r.header2.nRun = 1;
             return r.Build();
         },
         5},
        {"huge laps",
         [] {
             MvqRun r = Basic(450);
             // 32767 laps, the largest 16-bit signed count, need far more records than the file
             // holds.
             r.Patch(98, {0xFF, 0x7F});
             return r.Build();
         },
         5},
        {"more physical than measures",
         [] {
             MvqRun r = Basic(451);
             // Offset 100 holds the number of physical measures, which may not exceed the two
             // measures in the file.
             r.Patch(100, {3, 0});
             return r.Build();
         },
         5},
        {"huge runs",
         [] {
             MvqRun r = Basic(700);
             r.Keep(MvqRun::kCounts).header2.nRun = 60000;
             r.header.nMisure = 2;
             r.header.nMisureFisiche = 2;
             r.header.nGiri = 3;
             return r.Build();
         },
         5},
        {"float bytes near 2^32",
         [] {
             MvqRun r = Basic(600);
             // Adding to such a size would wrap around in 32 bits and look small, so a sum of
             // areas must not be formed in that width.
             r.Keep(MvqRun::kSizes).header.dwDimFloat = 0xFFFFFFF0u;
             r.header.dwDimRaw = 1200;
             return r.Build();
         },
         1},
        {"raw bytes near 2^32",
         [] {
             MvqRun r = Basic(600);
             r.Keep(MvqRun::kSizes).header.dwDimFloat = 2400;
             r.header.dwDimRaw = 0xFFFFFFF0u;
             return r.Build();
         },
         1},
        {"sample counts near 2^32",
         [] {
             MvqRun r = Basic(700);
             r.measures[0].Count(0xFFFFFFF0u);
             return r.Build();
         },
         1},
        {"counts beyond the raw area below 500",
         [] {
             MvqRun r = Basic(450);
             // 100000 samples need 200000 bytes, against the 1200 of the raw area.
             r.measures[1].Count(100000);
             return r.Build();
         },
         5},
        {"old float area beyond the file", [] { return With32(Basic(200).Build(), 92, 1u << 30); }, 5},
        {"old duration near 2^32", [] { return OldDuration(0xFFFFFFF0u); }, 5},
        {"old duration beyond its floats", [] { return OldDuration(30000 + 1260000); }, 5},
        {"old duration within the slack", [] { return OldDuration(30000 + 600000); }, 0},
        {"image offset beyond the file",
         [] {
             MemoryImage img;
             const Bytes b = Image500(img).Build();
             // Offset 150 holds the place of the image. One byte past the end is refused with 5,
             // while exactly at the end, as in the next case, means an empty image and so no
             // channels.
             return With32(b, 150, static_cast<uint32_t>(b.size() + 1));
         },
         5},
        {"image offset at the end",
         [] {
             MemoryImage img;
             MvqRun r = Image500(img);
             Bytes b = r.Build();
             const uint32_t at = static_cast<uint32_t>(b.size());
             std::memcpy(&b[150], &at, 4);
             return b;
         },
         1001},
        {"image offset inside the records",
         [] {
             MemoryImage img;
             MvqRun r = Image500(img);
             r.Keep(MvqRun::kImageOffset).header2.dwOffsetImmagine = 100;
             return r.Build();
         },
         0},
        {"runs in a 500 header",
         [] {
             MemoryImage img;
             MvqRun r = Image500(img);
             // Headers below 600 may hold anything in the run count. It is not used, and the runs
             // are built from the laps.
             r.header2.nRun = 4000;
             return r.Build();
         },
         0},
        {"runs in a 550 header",
         [] {
             MvqRun r = Basic(550);
             r.header2.nRun = 60000;
             return r.Build();
         },
         0},
        {"600 cut in its raw area",
         [] {
             Bytes b = Basic(600).Build();
             b.resize(b.size() - 301);
             return b;
         },
         0},
    };
    WithBench([&](Bench& b) {
        for (const auto& c : cases) {
            const int ok = b.Read(c.file());
            EXPECT_EQ(ok, c.code == 0 ? 1 : 0) << c.what;
            EXPECT_EQ(b.err, c.code) << c.what;
        }
        // The cut file keeps what it holds, the rest is zero.
        Bytes f = Basic(600).Build();
        // 1200 - 301 leaves 899 raw bytes: the 600 of measure 0, then 149 whole samples of measure
        // 1 and a single byte.
        f.resize(f.size() - 301);
        ASSERT_EQ(b.Read(f), 1);
        std::vector<uint16_t> want = Ramp(5000, 300);
        for (size_t i = 149; i < 300; ++i) want[i] = 0;
        // Sample 149 is 5149, or 0x141D. Its low byte 0x1D was still in the file and its high byte
        // reads as zero, so 29 is expected.
        want[149] = static_cast<uint16_t>((5000 + 149) & 0xFF);
        EXPECT_EQ(b.Raw(1), want);
        EXPECT_EQ(V(b.mvq.m_descprova.dwDimRaw), 1200u);
        // Runs of a 500 header are rebuilt from the laps.
        MemoryImage img;
        MvqRun r = Image500(img);
        r.header2.nRun = 4000;
        ASSERT_EQ(b.Read(r), 1);
        EXPECT_EQ(V(b.mvq.m_descprova2.nRun), 1);
    });
}

// Small files announcing raw and float areas at the cap.
std::vector<std::pair<uint16_t, Bytes>> HugeAreas() {
    std::vector<std::pair<uint16_t, Bytes>> out;
    // One file for each way of finding the samples. The announced sizes are at the limit, so they
    // are not refused but must not be believed either.
    for (uint16_t v : {400, 500, 550, 600, 700}) {
        MemoryImage img;
        MvqRun r = v == 500 ? Image500(img) : Basic(v);
        r.Keep(MvqRun::kSizes);
        r.header.dwDimRaw = static_cast<uint32_t>(MVQ_MAX_AREA);
        r.header.dwDimFloat = static_cast<uint32_t>(MVQ_MAX_AREA);
        out.emplace_back(v, r.Build());
    }
    return out;
}

long PeakKiB() {
    rusage u;
    // On Linux ru_maxrss is in KiB and is the highest value so far. It never falls, so a read is
    // judged by how much it raises the mark.
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// The bench runs in a child process of its own: its peak memory is the reads'.
TEST(MvqRead, SmallFilesAnnouncingHugeAreasKeepSmallAreas) {
    WithBench([](Bench& b) {
        for (const auto& [v, file] : HugeAreas()) {
            fixture::WriteFile(b.path, file);
            // Taken when the small file is already built and written, so the building does not
            // count towards the read.
            const long before = PeakKiB();
            ASSERT_EQ(b.ReadPath(b.path), 1) << v << " " << b.err;
            EXPECT_LT(PeakKiB() - before, 64 * 1024) << v;
            const uint64_t size = file.size();
            // The sizes shrink to what the file can hold. Each raw sample of two bytes becomes a
            // float of four, hence twice the file size for the float area.
            EXPECT_LE(V(b.mvq.m_descprova.dwDimRaw), size) << v;
            EXPECT_LE(V(b.mvq.m_descprova.dwDimFloat), 2 * size) << v;
            if (v == 500) {
                EXPECT_EQ(b.Raw(1), Expected500(1)) << v;
            } else {
                EXPECT_EQ(b.Raw(1), Ramp(5000, 300)) << v;
            }
        }
    });
}

TEST(MvqRead, CutAtEveryRecordBoundary) {
    WithBench([](Bench& b) {
        for (uint16_t v : {100, 400, 500, 550, 600, 700}) {
            MemoryImage img;
            const MvqRun r = v == 500 ? Image500(img) : Basic(v);
            const Bytes full = r.Build();
            // Offsets around the start and the end of the header area, common to the versions.
            // Cuts at record positions are added below.
            std::vector<size_t> cuts = {0, 1, 4, 149, 150, 151, 1024, 1534, 2048, 2276};
            // From 600 on the cuts fall at the start of each group and 40 bytes into it. The sum
            // counts three header groups, two measures, three laps and one run. Below 600 they
            // step back from the raw area by 138 and by 264 bytes, the latter the size of a lap
            // record in 550.
            if (v >= 600)
                for (size_t g = 0; g <= 3 + 2 + 3 + 1; ++g)
                    cuts.push_back(r.GroupOffset(g)), cuts.push_back(r.GroupOffset(g) + 40);
            else
                for (size_t k = 0; k < 8; ++k)
                    cuts.push_back(r.RawOffset() - k * 138), cuts.push_back(r.RawOffset() - k * 264);
            for (size_t cut : cuts) {
                // A cut at or past the end would leave the file whole, so it is no case here.
                if (cut >= full.size()) continue;
                const Bytes f(full.begin(), full.begin() + cut);
                if (f.empty()) {
                    fixture::WriteFile(b.path, f);
                    EXPECT_EQ(b.ReadPath(b.path), 0);
                    continue;
                }
                const int ok = b.Read(f);
                // From 600 a cut in the raw area still reads.
                const bool reads = v >= 600 && cut >= r.RawOffset();
                EXPECT_EQ(ok, reads ? 1 : 0) << v << " cut at " << cut;
                EXPECT_EQ(b.err == 0, reads) << v << " cut at " << cut;
            }
        }
    });
}

}  // namespace

namespace {

TEST(MvqRead, Version500ImagesThroughTheReader) {
    struct Case {
        const char* what;
        std::function<void(MemoryImage&)> stream;
        std::vector<uint16_t> ch0, ch1;
    };
    const std::vector<Case> cases = {
        {"end mark",
         [](MemoryImage& m) {
             // The words after the end mark must not turn into samples.
             m.Samples({1, 2, 3, 4}).End().Word(5).Word(6);
         },
         {1, 3},
         {2, 4}},
        // The erased word decodes as a sample of channel 0, and the next
        // word goes to channel 1.
        {"isolated erased word",
         [](MemoryImage& m) {
             m.Samples({1, 2}).Erased(1).Samples({4}).End();
         },
         {1, 0},
         {2, 4}},
        {"wrong checksum",
         [](MemoryImage& m) {
             // A wrong checksum turns the samples since the previous one into zeros and does not
             // drop them, so the later samples keep their place in time.
             m.Samples({1, 2}).Checksum(true).Samples({3, 4}).Checksum().End();
         },
         {0, 3},
         {0, 4}},
        {"no end mark",
         [](MemoryImage& m) {
             // The end of the image closes the stream as the end mark would.
             m.Samples({1, 2, 3, 4});
         },
         {1, 3},
         {2, 4}},
    };
    WithBench([&](Bench& b) {
        for (const auto& c : cases) {
            MemoryImage img;
            img.Enable(0).Enable(1).Sequence({0, 1});
            c.stream(img);
            // Makes sure the builder accepted the stream, so that a failure below is the reader's.
            ASSERT_TRUE(img.ok()) << c.what;
            MvqRun r(500);
            r.Image(img);
            r.header.bTipoMemoria = 3;
            r.Lap(1000);
            ASSERT_EQ(b.Read(r), 1) << c.what << " " << b.err;
            EXPECT_EQ(b.Raw(0), c.ch0) << c.what;
            EXPECT_EQ(b.Raw(1), c.ch1) << c.what;
        }
        // Memory kind 7: extension channels after the base channels.
        MemoryImage img(7);
        // The channels are sampled in the order 33, 0, 32 but come out as measures by channel
        // number. The values carry the channel: 3301 is the first sample of channel 33.
        img.LoggerIdent(37, 1, 0).Enable(0).Enable(32).Enable(33).Sequence({33, 0, 32});
        img.Samples({3301, 1, 3201, 3302, 2, 3202}).End();
        MvqRun r(500);
        r.Image(img);
        r.header.bTipoMemoria = 7;
        r.Lap(1000);
        ASSERT_EQ(b.Read(r), 1) << b.err;
        EXPECT_EQ(b.Raw(0), (std::vector<uint16_t>{1, 2}));
        EXPECT_EQ(b.Raw(1), (std::vector<uint16_t>{3201, 3202}));
        EXPECT_EQ(b.Raw(2), (std::vector<uint16_t>{3301, 3302}));
    });
}

TEST(MvqRead, MathSampleCountFromTheFastestPhysicalRate) {
    WithBench([](Bench& b) {
        MvqRun r(600);
        r.Measure("Fast", "", 1, 5).Raw(std::vector<uint16_t>(1000, 1));  // 100 Hz
        r.Math("Ten", "", 2, 1);                                          // 10 Hz
        r.Lap(10000);
        r.Run(1);
        ASSERT_EQ(b.Read(r), 1) << b.err;
        // 1000 samples at 100 Hz last 10 s, which makes 100 samples at 10 Hz. The stored count of
        // 1 is replaced by this number.
        EXPECT_EQ(b.mvq.CalcolaCampioniCanaleMatematico(10), 100u);
        EXPECT_EQ(V(b.mvq.m_pDescMisure[1].dwNumCampioni), 100u);
    });
}

size_t OpenDescriptors() {
    // The count includes "." and ".." and the descriptor that lists the folder. These are the same
    // each time, so the difference between two counts is what matters.
    return Entries("/proc/self/fd").size();
}

TEST(MvqRead, OnlyValuesGiveTheSameValues) {
    struct Case {
        const char* what;
        std::function<Bytes()> file;
        bool fromFile;  // the version reads its raw area from the file
    };
    auto junction = [] {
        // A thermocouple compensated by the junction measure reads the
        // junction's raw samples again.
        MvqRun r = Basic(600);
        r.Measure("Junction", "C", 45, 2).Raw(Ramp(2400, 300));
        r.Measure("Exhaust", "C", 5, 2).Raw(Ramp(1000, 300));
        return r.Build();
    };
    auto cut = [] {
        // The end of the raw area missing: it reads as zeros.
        Bytes b = Basic(600).Build();
        // An odd number of bytes, so the cut also splits a sample in two.
        b.resize(b.size() - 101);
        return b;
    };
    auto outside = [] {
        // A count past the raw area leaves that measure without samples.
        MvqRun r = Basic(700);
        // 300 and 400 samples need 1400 raw bytes where 1200 are announced, and the float size of
        // 2800 covers both. Keep holds the raw size down, so the second measure reaches past the
        // area.
        r.measures[1].Count(400);
        r.Keep(MvqRun::kSizes);
        r.header.dwDimRaw = 1200;
        r.header.dwDimFloat = 2800;
        return r.Build();
    };
    auto pieces = [](uint16_t sensor) {
        // Long blocks (read from the file a piece at a time, but for the
        // gear conversion with hysteresis), among them gears at 1000, 2000
        // and 3000.
        MvqRun r = Basic(600);
        std::vector<uint16_t> raw(150000);
        for (size_t k = 0; k < raw.size(); ++k) raw[k] = static_cast<uint16_t>((k * 7) % 4000);
        // Sample 65536 too far from gear 0 to leave gear 1: it holds the
        // gear before it.
        raw[65535] = 2000;
        // 1400 is 400 away from the gear at 1000 and 600 from the one at 2000, so the nearest
        // would be gear 0. Gear 1 comes out only if the gear of sample 65535 is remembered, which
        // a conversion starting afresh here could not do.
        raw[65536] = 1400;
        fixture::MvqMeasure& m = r.Measure("Long", "", sensor, 8).Raw(raw);
        const uint16_t gears[10] = {1000, 2000, 3000, 9000, 9000, 9000, 9000, 9000, 9000, 9000};
        // Ten 16-bit values fill the bytes of five float parameters, so they are copied as they
        // are and not converted. 9000 lies above the samples, which stay below 4000.
        std::memcpy(m.rec.fParametri, gears, sizeof gears);
        return r.Build();
    };
    const std::vector<Case> cases = {
        {"400", [] { return Basic(400).Build(); }, true},
        {"a long block", [&] { return pieces(7); }, true},
        {"a long block of gears with hysteresis", [&] { return pieces(99); }, true},
        {"451", [] { return Basic(451).Build(); }, true},
        {"500",
         [] {
             MemoryImage img;
             return Image500(img).Build();
         },
         false},
        {"550", [] { return Basic(550).Build(); }, false},
        {"600", [] { return Basic(600).Build(); }, true},
        {"700", [] { return Basic(700).Build(); }, true},
        {"320", [] { return Basic(320).Build(); }, false},
        {"junction compensation", junction, true},
        {"raw area cut short", cut, true},
        {"count past the raw area", outside, true},
    };
    WithBench([&](Bench& b) {
        for (const Case& c : cases) {
            // The full read writes the file and gives the values to compare with. The second model
            // below reads the same file.
            ASSERT_EQ(b.Read(c.file()), 1) << c.what << " " << b.err;
            const size_t before = OpenDescriptors();
            {
                // The model lives in this inner block so that its destructor has run before the
                // descriptors are counted for the last time.
                CMvq m(b.app, b.vehicle, &b.service, nullptr, -1);
                // Has to be set before the read, which then keeps the converted values without a
                // raw copy of its own.
                m.SetSoloValori(true);
                int err = -1;
                ASSERT_EQ(m.ReadMovaqFile(b.path, 1, 1, 0, &err, b.vehicle, CFileMvq::SPAZIO_NORMALE), 1)
                    << c.what << " " << err;
                ASSERT_EQ(m.GetNMisure(), b.mvq.GetNMisure()) << c.what;
                for (int i = 0; i < m.GetNMisure(); ++i) {
                    const uint32_t n = m.m_pDescMisure[i].dwNumCampioni;
                    ASSERT_EQ(n, b.mvq.m_pDescMisure[i].dwNumCampioni) << c.what << " " << i;
                    const float* x = m.m_ppFloat[i];
                    const float* y = b.mvq.m_ppFloat[i];
                    // A measure whose samples lie outside the raw area has no values, and both
                    // models must agree on that.
                    ASSERT_EQ(x == nullptr, y == nullptr) << c.what << " " << i;
                    // The values are compared bit by bit, so a NaN equals itself and a difference
                    // in rounding does not pass.
                    for (uint32_t k = 0; x && k < n; ++k)
                        ASSERT_EQ(std::memcmp(&x[k], &y[k], sizeof(float)), 0)
                            << c.what << " " << i << " " << k;
                    // The working records the same but for the statistics, left out.
                    ST_DATIMISURA w = b.mvq.m_pDatiMisura[i];
                    // The model that keeps the values alone leaves these four fields at zero, so
                    // they are cleared in the copy before the whole records are compared.
                    w.fMin = w.fMedia = w.fMax = w.fMediaContati = 0.0f;
                    EXPECT_EQ(std::memcmp(&m.m_pDatiMisura[i], &w, sizeof w), 0) << c.what << " " << i;
                    // Physical measures have no raw block when the version reads its raw area from
                    // the file. In the other versions the raw samples are decoded or rebuilt, so
                    // they stay in memory.
                    if (c.fromFile && i < m.m_descprova.nMisureFisiche) {
                        EXPECT_EQ(m.m_ppRaw[i], nullptr) << c.what;
                    }
                }
                EXPECT_EQ(m.m_pRaw == nullptr, c.fromFile) << c.what;
                // In place of the raw area the model holds the run file open, one descriptor for
                // as long as it lives, so that raw samples can be read again.
                EXPECT_EQ(OpenDescriptors(), before + (c.fromFile ? 1 : 0)) << c.what;
            }
            EXPECT_EQ(OpenDescriptors(), before) << c.what << ": the file is closed with the model";
        }
    });
}

}  // namespace
