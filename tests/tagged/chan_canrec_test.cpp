// Sample records rebuilt from CAN frames, through the parser.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ParsedChannel.h"
#include "chan_support.h"

namespace {

using chan::Def;
using chan::Samples;
using fixture::Bytes;
using fixture::CanForm;
using fixture::CanKind;
using fixture::Cat;
using fixture::Config;
using fixture::Le16;
using fixture::Le32;
using fixture::Session;

// What the assemblies held when the watched tag came.
struct CanState {
    std::vector<u64> dim, residua, parentesi, doppio, highest, ich, ptr, interpreta;
    size_t frames = 0;
};

CanState StateOf(const SCan* c) {
    CanState s;
    if (!c) return s;
    s.dim = c->m_err_dim_trama;
    s.residua = c->m_err_lun_residua;
    s.parentesi = c->m_err_parentesi;
    s.doppio = c->m_err_frame_n_gia_presente;
    s.highest = c->m_err_highest_frame;
    s.ich = c->m_err_riscostruisci_ich;
    s.ptr = c->m_err_riscostruisci_ptr;
    s.interpreta = c->m_err_interpreta;
    s.frames = c->m_frames.size();
    return s;
}

Config Channels() {
    return Config()
        .Channel(Def(5, "S4", fixture::kFmtU32, 4, chan::kRpm, 10000))
        .Channel(Def(6, "M2", fixture::kFmtU16, 2, chan::kRpm, 10000))
        .Channel(Def(7, "G2", fixture::kFmtU16, 2))
        .Channel(Def(8, "G1", fixture::kFmtU8, 1))
        .Group(300, {7, 8})
        .Acquisition(9, 103, {7, 8});
}

TEST(ChanCanRecords, EveryKindIsRebuiltInBothForms) {
    for (CanForm form : {CanForm::Long, CanForm::Short}) {
        Session s;
        s.Configuration(Channels());
        s.CanS(5, 1000, Le32(0x01020304), form, 4);  // time in frame 0, the value in frame 1
        s.CanS(5, 1010, Le32(70000), form, 6);       // split value
        s.CanM(6, 2000, Cat({Le16(1), Le16(2), Le16(3)}), form, 5);
        s.CanG(300, 3000, Cat({Le16(0x0A0B), {0x0C}}), form);
        s.CanA(9, 4000, Cat({Le16(0x0D0E), {0x0F}}), form, 5);
        s.S(5, 1020, Le32(9));  // a plain record after them
        Parsed p = Parse(s);
        ASSERT_EQ(p.result, 1);
        EXPECT_EQ(chan::Read(chan::Channel(*p.parser, "S4")),
                  (Samples{{1000000, 16909060.0}, {1010000, 70000.0}, {1020000, 9.0}}));
        // The first value carried is the record's last one.
        EXPECT_EQ(chan::Read(chan::Channel(*p.parser, "M2")),
                  (Samples{{2000000, 2.0}, {2010000, 3.0}, {2020000, 1.0}}));
        EXPECT_EQ(chan::Read(chan::Channel(*p.parser, "G2")),
                  (Samples{{3000000, 2571.0}, {4000000, 3342.0}}));
        EXPECT_EQ(chan::Read(chan::Channel(*p.parser, "G1")), (Samples{{3000000, 12.0}, {4001000, 15.0}}));
        EXPECT_TRUE(p->GetErrC().empty());
        EXPECT_TRUE(p->GetErrInFile().empty());
        EXPECT_EQ(p->GetUltimoTempo(), 4001000u);
    }
}

TEST(ChanCanRecords, FramesOutOfOrderRepeatedAndLost) {
    const Bytes t1 = Le32(1000), t2 = Le32(1100), t3 = Le32(1200);
    Session s;
    s.Configuration(Channels());
    // Frames 1, 0, then the last: rebuilt.
    s.CanFrame(CanForm::Long, CanKind::S, 5, 1, false, {0x22});
    s.CanFrame(CanForm::Long, CanKind::S, 5, 0, false, Cat({t1, {0x11}}));
    const u64 repeat = s.Offset();
    s.CanFrame(CanForm::Long, CanKind::S, 5, 1, false, {0x99});  // a repeat: the first copy stays
    s.CanFrame(CanForm::Long, CanKind::S, 5, 2, true, {0x33, 0x44});
    // A record whose frame 1 is lost: its last frame finds a gap, and the
    // next record's frame 0 drops what it left.
    s.CanFrame(CanForm::Long, CanKind::S, 5, 0, false, Cat({t2, {0x55}}));
    const u64 gap = s.Offset();
    s.CanFrame(CanForm::Long, CanKind::S, 5, 2, true, {0x66, 0x77});
    const u64 restart = s.Offset();
    s.CanFrame(CanForm::Long, CanKind::S, 5, 0, false, Cat({t3, {0x01, 0x02}}));
    s.CanFrame(CanForm::Long, CanKind::S, 5, 1, true, {0x03, 0x04});
    chan::Watch(s);
    CanState st;
    chan::SpyRun r(s, [&](chan::Spy& p) { st = StateOf(p.CanDi(0, 5)); });
    ASSERT_EQ(r.result, 1);
    // 32-bit integers as floats.
    EXPECT_EQ(
        chan::Read(chan::Channel(*r.parser, "S4")),
        (Samples{{1000000, static_cast<float>(0x44332211u)}, {1200000, static_cast<float>(0x04030201u)}}));
    EXPECT_EQ(st.doppio, (std::vector<u64>{repeat, restart}));
    EXPECT_EQ(st.highest, std::vector<u64>{gap});
    EXPECT_TRUE(st.interpreta.empty());
    EXPECT_EQ(st.frames, 0u);
}

TEST(ChanCanRecords, LastFrameBeforeTheFirstStartsOver) {
    Session s;
    s.Configuration(Channels());
    const u64 last = s.Offset();
    s.CanFrame(CanForm::Long, CanKind::S, 5, 1, true, {0x33, 0x44});
    const u64 first = s.Offset();
    s.CanFrame(CanForm::Long, CanKind::S, 5, 0, false, Cat({Le32(1000), {0x11, 0x22}}));
    chan::Watch(s);
    CanState st;
    chan::SpyRun r(s, [&](chan::Spy& p) { st = StateOf(p.CanDi(0, 5)); });
    ASSERT_EQ(r.result, 1);
    // Nothing is interpreted: frame 0 alone is not a record.
    EXPECT_TRUE(chan::Read(chan::Channel(*r.parser, "S4")).empty());
    EXPECT_EQ(st.highest, std::vector<u64>{last});
    EXPECT_EQ(st.doppio, std::vector<u64>{first});
    EXPECT_EQ(st.frames, 1u);
}

TEST(ChanCanRecords, FrameRecordsThatAreRejected) {
    Session s;
    s.Configuration(Channels());
    // Kind 5: no assembly, one byte consumed.
    const u64 kind = s.Offset();
    s.Raw({'(', 'c', 0x00, 5 << 3, 5 << 4, 0x00, 1, 0x00, ')'});
    // A stored length of 9.
    const u64 nine = s.Offset();
    s.Raw(Cat({{'(', 'c', 0x00, 5 << 3, 0x00, 0x00, 9}, Bytes(9, 1), {')'}}));
    // No ')' after the stored length.
    const u64 paren = s.Offset();
    s.Raw({'(', 'c', 0x00, 5 << 3, 0x00, 0x00, 1, 0x01, 'x'});
    // A short form whose data hold 0x29: cut there.
    const u64 cut = s.Offset();
    s.CanFrame(CanForm::Short, CanKind::S, 5, 0, false, Cat({Le32(2000), {0x29, 0x05}}));
    // No ')' within nine bytes.
    const u64 noParen = s.Offset();
    s.Raw(Cat({{'(', 'C', 0x00, 5 << 3, 0x00, 0x00}, Bytes(9, 1), {')'}}));
    chan::Watch(s);
    CanState st;
    chan::SpyRun r(s, [&](chan::Spy& p) { st = StateOf(p.CanDi(0, 5)); });
    ASSERT_EQ(r.result, 1);
    EXPECT_EQ(r.parser->GetErrC(), std::vector<u64>{kind});
    EXPECT_EQ(st.dim, (std::vector<u64>{nine, noParen}));
    EXPECT_EQ(st.parentesi, std::vector<u64>{paren});
    // The cut frame holds the four time bytes only, and the two bytes after
    // the 0x29 are stray bytes.
    EXPECT_EQ(st.frames, 1u);
    const std::vector<u64>& in = r.parser->GetErrInFile();
    auto has = [&](u64 o) { return std::find(in.begin(), in.end(), o) != in.end(); };
    EXPECT_TRUE(has(kind + 1));
    EXPECT_TRUE(has(nine + 1));
    EXPECT_TRUE(has(cut + 11));
    EXPECT_FALSE(has(cut + 1));
    EXPECT_FALSE(has(cut + 10));
    EXPECT_TRUE(chan::Read(chan::Channel(*r.parser, "S4")).empty());
}

TEST(ChanCanRecords, FrameRunningPastTheEndOfTheFile) {
    Session s;
    s.Configuration(Channels());
    const u64 tail = s.Offset();
    s.Raw({'(', 'c', 0x00, 5 << 3, 0x00, 0x00, 4, 1, 2, 3});
    ScratchDir dir;
    ASSERT_TRUE(s.Save(dir.file("run.jvq")));
    chan::Spy p(dir.file("run.jvq"));
    CanState st;
    p.onRecords = [&](chan::Spy& sp) { st = StateOf(sp.CanDi(0, 5)); };
    ASSERT_EQ(p.ParsaFile(), 1);
    EXPECT_EQ(st.residua, std::vector<u64>{tail});
    EXPECT_EQ(st.frames, 0u);
    EXPECT_TRUE(p.GetErrC().empty());
    EXPECT_EQ(p.GetErrInFile().front(), tail + 1);
}

TEST(ChanCanRecords, RebuildsThatFailOrAreRefused) {
    Session s;
    s.Configuration(Channels());
    // No channel 11.
    const u64 noChannel = s.Offset() + 8 + 4;  // the second frame completes the record
    s.CanS(11, 1000, Le16(1), CanForm::Long, 4);
    // Group 301 does not exist; group number not in the first frame.
    s.CanG(301, 1000, Le16(1));
    s.CanFrame(CanForm::Long, CanKind::G, 0, 0, true, {1, 2, 3});
    // Channel 5 has 4-byte samples: a record of 3 value bytes is refused,
    // by the interpreter too.
    const u64 refused = s.Offset();
    s.CanS(5, 1000, {1, 2, 3});
    // The clock error of a rebuilt record is counted at its last frame.
    s.S(5, 100000, Le32(1));
    s.CanS(5, 200000, Le32(2), CanForm::Long, 4);
    const u64 clockFrame = s.Offset() - (8 + 4);
    chan::Watch(s);
    CanState s11, g301, g0, s5;
    std::vector<u64> clk;
    chan::SpyRun r(s, [&](chan::Spy& p) {
        s11 = StateOf(p.CanDi(0, 11));
        g301 = StateOf(p.CanDi(2, 301 & 511));
        g0 = StateOf(p.CanDi(2, 0));
        s5 = StateOf(p.CanDi(0, 5));
        clk = p.TrovaCanale(5)->GetStat()->m_errClk;
    });
    ASSERT_EQ(r.result, 1);
    EXPECT_EQ(s11.ich, std::vector<u64>{11});
    EXPECT_EQ(s11.ptr, std::vector<u64>{noChannel});
    EXPECT_EQ(g301.ich, std::vector<u64>{301});
    EXPECT_EQ(g0.ich, std::vector<u64>{0});
    EXPECT_EQ(s5.interpreta, std::vector<u64>{refused});
    EXPECT_EQ(clk, std::vector<u64>{clockFrame});
    EXPECT_EQ(chan::Read(chan::Channel(*r.parser, "S4")), (Samples{{100000000, 1.0}}));
    EXPECT_EQ(r.parser->GetErrS(), std::vector<u64>{refused});
}

}  // namespace
