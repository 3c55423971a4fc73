// The file read through a small window: tags, records and stretches that
// cross the window's end give what a window holding the whole file gives.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "GPSSamples.h"
#include "UnitProfile.h"
#include "lz77.h"
#include "chan_support.h"
#include "report_support.h"
#include "tagged_support.h"

using fixture::Bytes;
using fixture::Le16;
using fixture::Le32;

namespace {

// Everything a parse leaves for its callers and beside the file.
struct Outcome {
    int result = -1;
    std::string state;
    std::vector<std::string> log;
    std::map<std::string, std::string> files;
};

std::string StateOf(CParserQeL_2Gv4& p) {
    std::ostringstream o;
    o << "tags " << p.GetNumTag() << " last " << p.GetUltimoTempo() << "\n";
    for (const std::vector<u64>* e :
         {&p.GetErrS(), &p.GetErrM(), &p.GetErrA(), &p.GetErrG(), &p.GetErrC(), &p.GetErrInFile()}) {
        o << "errors";
        for (u64 v : *e) o << " " << v;
        o << "\n";
    }
    o << p.GetRacerName() << "|" << p.GetVehicleName() << "|" << p.GetChampionshipName() << "|"
      << p.GetVenueType() << "|" << p.GetTrackName() << "\n";
    if (const struct tm* t = p.GetPDataOra())
        o << "date " << t->tm_year << " " << t->tm_mon << " " << t->tm_mday << " " << t->tm_hour << "\n";
    o << "idents " << p.GetIdentsMain().size() << " " << p.GetIdentsNet().size() << "\n";
    if (const std::map<std::string, float>* nv = p.GetGenericNameValParamsFloat())
        for (const auto& kv : *nv) o << "nv " << kv.first << " " << kv.second << "\n";
    for (IVqChannel* c : p.GetCanali()) {
        CParsedChannel* pc = dynamic_cast<CParsedChannel*>(c);
        o << "channel " << c->GetName();
        for (const auto& s : chan::Read(pc)) o << " " << s.first << "=" << s.second;
        o << "\n";
    }
    for (const auto& sv : p.GetSessioniAndGiri()) {
        if (!sv.second) continue;
        for (const auto& lv : sv.second->giri) {
            const SVqLap* g = lv.second;
            if (!g) continue;
            o << "lap " << sv.first << "/" << lv.first << " " << g->inizio << " " << g->fine << " "
              << g->tempoGiro << " " << g->marker << " " << int(g->tipo1) << " " << int(g->tipo2) << " "
              << g->splits.size() << "\n";
        }
    }
    std::set<std::string> traces;
    p.GetGpsTraceTags(traces);
    for (const std::string& n : traces) {
        std::vector<const _t_QEL_GPS_SOL_Msg*> good;
        if (CGPSSamples* g = p.GetGpsTrace(n)) g->GetGoodSamples(good);
        o << "gps " << n << " " << good.size();
        for (const _t_QEL_GPS_SOL_Msg* r : good) {
            const u8* b = reinterpret_cast<const u8*>(r);
            u32 sum = 0;
            for (size_t i = 0; i < sizeof *r; ++i) sum = sum * 31 + b[i];
            o << " " << sum;
        }
        o << "\n";
    }
    return o.str();
}

// The session parsed through the factory with every report switch and a
// payload dump, with the window's refills reading step bytes (0: the
// default, which holds these files whole).
Outcome ParseThrough(const ScratchDir& dir, u32 step) {
    Outcome out;
    const std::string path = dir.file("run.jvq");
    const std::vector<std::string> options = {"stat-misure=1",        "stat-lap=1",
                                              "stat-gps=1",           "gps-samples=1",
                                              "stats-when-samples=1", "qel-dbg-info:+EVT;.evt"};
    std::unique_ptr<IVqParser> parser(IVqParser::CreateParser(IGestInfoWIP::GetReferenceOfDummyGWIP(), path,
                                                              kVqFormatoJvq, &options, false));
    CParserQeL_2Gv4* p = dynamic_cast<CParserQeL_2Gv4*>(parser.get());
    if (!p) {
        ADD_FAILURE() << "no parser";
        return out;
    }
    p->ImpostaPassoFinestra(step);
    {
        LogCapture log;
        out.result = p->ParsaFile();
        for (const auto& l : log.lines()) out.log.push_back(std::to_string(l.first) + " " + l.second);
    }
    out.state = StateOf(*p);
    for (const std::string& n : report::List(dir.path())) {
        if (n == "run.jvq") continue;
        // The report's clock line is the time of the parse.
        std::istringstream in(report::ReadAll(dir.file(n)));
        std::string text, line;
        while (std::getline(in, line))
            if (line.compare(0, 14, "Date and Time:") != 0) text += line + "\n";
        out.files[n] = text;
        std::remove(dir.file(n).c_str());
    }
    return out;
}

void ExpectSameForEveryStep(const fixture::Session& s, const std::vector<u32>& steps) {
    ScratchDir dir;
    ASSERT_TRUE(s.Save(dir.file("run.jvq")));
    ParseThrough(dir, 0);  // what is logged once in a process
    const Outcome whole = ParseThrough(dir, 0);
    ASSERT_EQ(whole.result, 1);
    ASSERT_FALSE(whole.files.empty());
    for (u32 step : steps) {
        const Outcome w = ParseThrough(dir, step);
        EXPECT_EQ(w.result, whole.result) << "step " << step;
        EXPECT_EQ(w.state, whole.state) << "step " << step;
        EXPECT_EQ(w.log, whole.log) << "step " << step;
        EXPECT_EQ(w.files, whole.files) << "step " << step;
    }
}

fixture::LapRecord Lap(uint16_t lap, int32_t lapMs, uint32_t tsMs) {
    fixture::LapRecord r;
    r.lap = lap;
    r.lapTimeMs = lapMs;
    r.timeStampMs = tsMs;
    r.type = 1;
    return r;
}

Bytes Filler(size_t n, uint8_t seed) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(seed + i * 13);
    return b;
}

}  // namespace

// Without channels every record is rejected; what is left of a stretch is
// read again from the next window. Tags longer than the window, a header
// whose footer lies far past it, damaged tags and bytes that start nothing
// meet window ends of every size.
TEST(Window, TagsAndRejectedRecordsAcrossTheWindowsEnd) {
    fixture::Session s;
    s.Racer("Driver").Vehicle("Car").Date(6, 1, 2024).Time(10, 20, 30);
    fixture::Identity id;
    id.loggerCode = 7;
    id.loggerId = 99;
    s.Source({id}).NetworkDevices({id, id}).Ecu({{"MAN", "maker"}, {"MOD", "model"}});
    s.NameValue("gain", 2.5f);
    s.Tag("EVT", Filler(700, 3));  // longer than most windows below
    const size_t far = s.Offset();
    s.Raw({'<', 'h', 'G', 'P', 'S', 0, 0, 0, 0, 0, 0, '>'});  // length set below
    s.Raw(Filler(5, 1));
    for (uint32_t t = 1000; t <= 3000; t += 100) {
        s.Gps(fixture::GpsFix::At(t, 45.0 + t * 1e-6, 9.0, 200.0, 10.0));
        s.S(3, t, Le16(static_cast<uint16_t>(t)));  // no such channel
        if (t % 500 == 0) s.Raw(Filler(t % 7 + 1, 9));
    }
    s.Lap(Lap(1, 1500, 2500)).Lap(Lap(2, 1000, 3000), 3);
    Bytes damaged = fixture::EncodeTag("TMD", {'x', 'y'});
    damaged[damaged.size() - 2] ^= 1;  // wrong sum
    s.Raw(damaged);
    s.Tag("EVT", Filler(300, 5));
    Bytes bytes = s.bytes();
    // The header at far claims a "GPS" tag whose footer is the last GPS
    // tag's one: its sum is wrong, so it is no tag.
    size_t lastFooter = 0;
    for (size_t i = far + 12; i + 8 <= bytes.size(); ++i)
        if (bytes[i] == '<' && bytes[i + 1] == 'G' && bytes[i + 2] == 'P' && bytes[i + 3] == 'S' &&
            bytes[i + 4] == 0 && bytes[i + 7] == '>')
            lastFooter = i;
    ASSERT_GT(lastFooter, far + 1000);
    const uint32_t n = static_cast<uint32_t>(lastFooter - far - 12);
    for (int i = 0; i < 4; ++i) bytes[far + 6 + i] = static_cast<uint8_t>(n >> (8 * i));
    fixture::Session crafted;
    crafted.Raw(bytes);
    ExpectSameForEveryStep(crafted, {1, 2, 3, 7, 11, 12, 19, 20, 21, 33, 64, 100, 257, 1000, 4096});
}

namespace {

// Sample records of every kind, CAN frames and GPS tags between them, and
// a long stretch of records without a tag, in a file several times the
// longest record a channel may write.
fixture::Session RecordSession() {
    std::vector<fixture::ChannelDef> defs;
    for (uint16_t k = 0; k < 3; ++k) {
        fixture::ChannelDef c;
        c.number = static_cast<uint16_t>(10 + k);
        c.name = "ch" + std::to_string(k);
        c.intervalUs = 10000;
        defs.push_back(c);
    }
    fixture::ChannelDef b;
    b.number = 20;
    b.name = "byte";
    b.format = fixture::kFmtU8;
    b.rawFormat = fixture::kFmtU8;
    b.sampleSize = 1;
    defs.push_back(b);
    fixture::Config cfg;
    for (const auto& c : defs) cfg.Channel(c);
    cfg.Group(1, {10, 11}).Acquisition(2, 103, {12, 20});
    fixture::Session s;
    s.Racer("R").Configuration(cfg);
    uint32_t t = 1000;
    int i = 0;
    while (s.size() < 600000) {
        const uint16_t v = static_cast<uint16_t>(i * 37);
        // From 250 kB on, a stretch of good records longer than any window
        // below.
        const bool tags = s.size() < 250000 || s.size() > 520000;
        static const int kRecordsOnly[9] = {0, 1, 2, 3, 0, 1, 6, 3, 2};
        switch (tags ? i % 9 : kRecordsOnly[i % 9]) {
            case 0:
                s.S(10, t, Le16(v));
                break;
            case 1: {
                Bytes vals;
                for (int k = 0; k < 1 + i % 50; ++k) vals.push_back(static_cast<uint8_t>(v + k));
                if (vals.size() % 2) vals.push_back(0);
                s.M(11, t, static_cast<uint16_t>(vals.size() / 2), vals);
                break;
            }
            case 2:
                s.G(1, t, fixture::Cat({Le16(v), Le16(static_cast<uint16_t>(v + 1))}));
                break;
            case 3:
                s.A(2, t, fixture::Cat({Le16(v), fixture::Le8(static_cast<uint8_t>(v))}));
                break;
            case 4:
                s.Gps(fixture::GpsFix::At(t, 45.0 + i * 1e-6, 9.0, 200.0, 5.0));
                break;
            case 5:
                s.CanS(12, t, Le16(v), i % 2 ? fixture::CanForm::Long : fixture::CanForm::Short, 3);
                break;
            case 6:
                s.M(20, t, static_cast<uint16_t>(i % 400), Filler(i % 400, static_cast<uint8_t>(i)));
                break;
            case 7:
                if (i % 5 == 0) s.Raw(Filler(i % 11 + 1, 7));  // bytes that start no record
                s.S(99, t, Le16(v));                           // no such channel
                break;
            default:
                if (i % 4 == 0) s.Lap(Lap(static_cast<uint16_t>(i / 36 + 1), 900, t));
                break;
        }
        t += 7;
        ++i;
    }
    s.Tag("EVT", Filler(40, 1));
    return s;
}

}  // namespace

// Records, tags and stretches meet the window's end at many places.
TEST(Window, RecordsAcrossTheWindowsEnd) {
    ExpectSameForEveryStep(RecordSession(), {1000, 4093, 65536, 131100, 300007});
}

// A file cut short while it is read: the parse fails as a refused scan does,
// and nothing past the cut is read.
TEST(Window, FileCutWhileItIsRead) {
    fixture::Session s;
    s.Racer("R");
    chan::Watch(s);
    GpsRun(s, 1000, 9000, 100);
    ScratchDir dir;
    const std::string path = dir.file("run.jvq");
    ASSERT_TRUE(s.Save(path));
    chan::Spy p(path);
    p.ImpostaPassoFinestra(256);
    p.onTag = [&](chan::Spy&) { ASSERT_EQ(truncate(path.c_str(), 300), 0); };
    LogCapture log;
    EXPECT_EQ(p.ParsaFile(), 0);
    EXPECT_EQ(log.Count("ERROR: Bad something"), 1);
    EXPECT_LT(p.GetNumTag(), 10u);
}

namespace {

struct Decoded {
    int decoder = -99;
    int result = -1;
    std::string state;
    std::vector<std::string> log;
    Bytes file;
};

std::vector<std::string> Lines(const LogCapture& log, const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& l : log.lines()) {
        std::string t = l.second;
        const size_t at = t.find(folder);
        if (at != std::string::npos) t.erase(at, folder.size());
        out.push_back(std::to_string(l.first) + " " + t);
    }
    return out;
}

Bytes ReadBytes(const std::string& path) {
    const std::string t = report::ReadAll(path);
    return Bytes(t.begin(), t.end());
}

// The compressed file decoded whole into a file, which is then parsed.
Decoded TwoPasses(const std::string& jvz, const ScratchDir& dir) {
    Decoded d;
    const std::string jvq = dir.file("run.jvq");
    d.decoder = ILz77::DecodeFile(jvz, jvq);
    CParserQeL_2Gv4 p(IGestInfoWIP::GetReferenceOfDummyGWIP(), jvq, SAbilitazioneStatistiche(), nullptr);
    LogCapture log;
    d.result = p.ParsaFile();
    d.log = Lines(log, dir.path());
    d.state = StateOf(p);
    d.file = ReadBytes(jvq);
    return d;
}

// Parsed while it is decoded, through a window of that step.
Decoded OnePass(const std::string& jvz, const ScratchDir& dir, u32 step) {
    Decoded d;
    const std::string jvq = dir.file("run.jvq");
    CParserQeL_2Gv4 p(IGestInfoWIP::GetReferenceOfDummyGWIP(), jvz, SAbilitazioneStatistiche(),
                      CParserQeL_2Gv4::kSenzaFile);
    p.ImpostaPassoFinestra(step);
    const int fd = open(jvq.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    LogCapture log;
    d.decoder = p.ParsaDecodificando(jvz, fd);
    EXPECT_TRUE(log.lines().empty()) << "the parse's lines wait for ParsaFile";
    p.AssegnaFile(jvq, fd);
    d.result = p.ParsaFile();
    d.log = Lines(log, dir.path());
    d.state = StateOf(p);
    d.file = ReadBytes(jvq);
    return d;
}

}  // namespace

// Parsing while decoding, through windows of several sizes, gives what
// decoding first and parsing the file gives, for the whole stream and for
// the stream cut short anywhere (inside tags and records, some of them
// straddling a window's end), and leaves the same decoded file.
TEST(OnePass, SameAsDecodingFirstWhereverTheStreamEnds) {
    ScratchDir in;
    const Bytes z = fixture::Compress(RecordSession().bytes());
    {
        // What is logged once in a process, and the unit profile, come first.
        ScratchDir warm;
        ASSERT_TRUE(RecordSession().Save(warm.file("warm.jvq")));
        CParserQeL_2Gv4 p(IGestInfoWIP::GetReferenceOfDummyGWIP(), warm.file("warm.jvq"),
                          SAbilitazioneStatistiche(), nullptr);
        ASSERT_EQ(p.ParsaFile(), 1);
        ASSERT_TRUE(IUnitProfile::Creato());
    }
    std::vector<size_t> cuts = {z.size()};
    for (size_t k = 1; k < 12; ++k) cuts.push_back(z.size() * k / 12 + k * 7);
    for (size_t cut : cuts) {
        const std::string jvz = in.file("cut" + std::to_string(cut) + ".jvz");
        ASSERT_TRUE(fixture::WriteFile(jvz, Bytes(z.begin(), z.begin() + static_cast<std::ptrdiff_t>(cut))));
        ScratchDir ref;
        const Decoded two = TwoPasses(jvz, ref);
        ASSERT_EQ(two.decoder, 0) << cut;
        for (u32 step : {1000u, 65536u, 0u}) {
            ScratchDir out;
            const Decoded one = OnePass(jvz, out, step);
            EXPECT_EQ(one.decoder, two.decoder) << cut << " " << step;
            EXPECT_EQ(one.result, two.result) << cut << " " << step;
            EXPECT_EQ(one.state, two.state) << cut << " " << step;
            EXPECT_EQ(one.log, two.log) << cut << " " << step;
            EXPECT_TRUE(one.file == two.file) << cut << " " << step;
        }
        // The factory's road: the same, with the decoded file beside the input.
        ScratchDir beside;
        const std::string copy = beside.file("run.jvz");
        ASSERT_TRUE(fixture::WriteFile(copy, ReadBytes(jvz)));
        LogCapture log;
        std::unique_ptr<IVqParser> p(IVqParser::CreateParser(IGestInfoWIP::GetReferenceOfDummyGWIP(), copy,
                                                             kVqFormatoJvz, nullptr, false));
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(log.lines().empty());
        EXPECT_EQ(p->GetNomeFileDaImportare(), beside.file("run.jvq"));
        EXPECT_TRUE(ReadBytes(beside.file("run.jvq")) == two.file) << cut;
        // The first parse was made while decoding: the file is not read again.
        ASSERT_EQ(truncate(beside.file("run.jvq").c_str(), 0), 0);
        EXPECT_EQ(p->ParsaFile(), two.result) << cut;
        EXPECT_EQ(Lines(log, beside.path()), two.log) << cut;
        EXPECT_EQ(StateOf(*dynamic_cast<CParserQeL_2Gv4*>(p.get())), two.state) << cut;
    }
}

// A stream found corrupt after part of it was parsed: the decoder's result
// is the one decoding alone gives, no line is logged, and the factory makes
// no parser and leaves nothing.
TEST(OnePass, CorruptStreamLogsNothing) {
    Bytes z = fixture::Compress(RecordSession().bytes());
    z[z.size() * 2 / 3] ^= 0x55;
    ScratchDir in;
    const std::string jvz = in.file("bad.jvz");
    ASSERT_TRUE(fixture::WriteFile(jvz, z));
    ScratchDir ref;
    const int alone = ILz77::DecodeFile(jvz, ref.file("run.jvq"));
    ASSERT_NE(alone, 0);
    ScratchDir out;
    const Decoded one = OnePass(jvz, out, 4096);
    EXPECT_EQ(one.decoder, alone);
    EXPECT_TRUE(one.file == ReadBytes(ref.file("run.jvq")));

    ASSERT_TRUE(IUnitProfile::Creato()) << "the factory parses while it decodes";
    LogCapture log;
    std::unique_ptr<IVqParser> p(
        IVqParser::CreateParser(IGestInfoWIP::GetReferenceOfDummyGWIP(), jvz, kVqFormatoJvz, nullptr, false));
    EXPECT_EQ(p, nullptr);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(report::List(in.path()), (std::set<std::string>{"bad.jvz"}));
}
