// CAN frame assemblies and the records rebuilt from them.
#include <gtest/gtest.h>

#include <vector>

#include "CanFrames.h"

namespace {

// Checks how SCan decodes frame headers, gathers numbered frames and turns them back into plain
// tagged records. Frames go in through AggiungiFrame in any order; once frame 0 up to the highest
// are held, a Costruisci method writes the whole record, brackets included, into m_ricostruito.
// Building does not use the frames up: they stay until a restart or Reset. The S, A and M forms
// get their index from the caller, while the G form finds its number in the data.
typedef std::vector<u8> Bytes;

TEST(ChanCan, FrameHeaderFields) {
    struct Case {
        SCanHeader h;
        u16 frame;
        bool last;
        u16 index;
        u16 kind;
    };
    // frame 0x2A5, last, index 300 (0b1001'01100), kind 3
    const std::vector<Case> cases = {
        {{0xA5, (12 << 3) | 4 | 2, (3 << 4) | 9, 0x77}, 0x2A5, true, 300, 3},
        {{0x00, 0x00, 0x00, 0x00}, 0, false, 0, 0},
        {{0xFF, 0xFB, 0xFF, 0x00}, 1023, false, 511, 15},
        {{0x01, 5 << 3, 1 << 4, 0x00}, 1, false, 5, 1},
    };
    for (const Case& c : cases) {
        // The frame number has ten bits: byte 0 gives the low eight and bits 0-1 of byte 1 the top
        // two, so 0xA5 and 2 make 0x2A5. Bit 2 of byte 1 marks the last frame. The index is split
        // as well: 9 * 32 + 12 = 300.
        EXPECT_EQ(c.h.NumeroFrame(), c.frame);
        EXPECT_EQ(c.h.IsUltimo(), c.last);
        EXPECT_EQ(c.h.Indice(), c.index);
        EXPECT_EQ(c.h.Tipo(), c.kind);
    }
    for (u16 k = 0; k < 16; ++k) EXPECT_EQ(SCan::IsCanIdValid(k), k <= 3) << k;
    // An index has nine bits, at most 511, so a step of 65535 per kind keeps the keys of different
    // kinds apart.
    EXPECT_EQ(SCan::Chiave(3, 511), 3u * 65535u + 511u);
}

TEST(ChanCan, FramesRepeatsAndRestarts) {
    const u8 a[2] = {1, 2}, b[2] = {3, 4}, c[2] = {5, 6};
    SCan can;
    EXPECT_EQ(can.m_highestFrame, -1);
    EXPECT_EQ(can.AggiungiFrame(1, a, 2), SCan::kMemorizzato);
    EXPECT_FALSE(can.IsCompleto());
    EXPECT_EQ(can.AggiungiFrame(1, b, 2), SCan::kDoppio);
    // This compares addresses: a stored frame points into the caller's buffer, which must outlive
    // the rebuild.
    EXPECT_EQ(can.m_frames.at(1).data, a);  // the first copy stays
    EXPECT_EQ(can.AggiungiFrame(0, c, 2), SCan::kMemorizzato);
    EXPECT_TRUE(can.IsCompleto());
    EXPECT_EQ(can.m_highestFrame, 1);
    // A second frame 0: the frames held belong to an earlier record.
    EXPECT_EQ(can.AggiungiFrame(0, b, 2), SCan::kRiavviato);
    EXPECT_EQ(can.m_frames.size(), 1u);
    EXPECT_EQ(can.m_frames.at(0).data, b);
    EXPECT_EQ(can.m_highestFrame, 0);
    // A last frame with frames missing, then frame 0 of the next record.
    EXPECT_EQ(can.AggiungiFrame(2, c, 2), SCan::kMemorizzato);
    // Frames 0 and 2 are held; the gap at 1 keeps the record incomplete.
    EXPECT_FALSE(can.IsCompleto());
    can.SegnaUltimoIncompleto();
    EXPECT_EQ(can.AggiungiFrame(1, a, 2), SCan::kMemorizzato);  // other numbers still join
    EXPECT_EQ(can.AggiungiFrame(0, a, 2), SCan::kRiavviato);
    EXPECT_EQ(can.m_frames.size(), 1u);
    EXPECT_FALSE(can.m_ultimoSenzaCompletare);
    can.Reset();
    EXPECT_TRUE(can.m_frames.empty());
    EXPECT_EQ(can.m_highestFrame, -1);
}

TEST(ChanCan, RebuildsSingleValueAndDescriptorRecords) {
    const u8 f0[6] = {0xE8, 0x03, 0, 0, 0x11, 0x22}, f1[2] = {0x33, 0x44};
    SCan can;
    can.AggiungiFrame(1, f1, 2);
    can.AggiungiFrame(0, f0, 6);
    can.CostruisciConIndice('S', 5);
    // The index goes in as two low-byte-first bytes right after the four time bytes, and the data
    // follow by frame number, not by arrival.
    EXPECT_EQ(can.m_ricostruito, (Bytes{'(', 'S', 0xE8, 0x03, 0, 0, 5, 0, 0x11, 0x22, 0x33, 0x44, ')'}));
    can.CostruisciConIndice('A', 0x1FF);
    EXPECT_EQ(can.m_ricostruito, (Bytes{'(', 'A', 0xE8, 0x03, 0, 0, 0xFF, 1, 0x11, 0x22, 0x33, 0x44, ')'}));
    // A first frame shorter than the time.
    SCan shortFirst;
    const u8 g0[3] = {1, 2, 3}, g1[2] = {4, 5};
    shortFirst.AggiungiFrame(0, g0, 3);
    shortFirst.AggiungiFrame(1, g1, 2);
    shortFirst.CostruisciConIndice('S', 2);
    EXPECT_EQ(shortFirst.m_ricostruito, (Bytes{'(', 'S', 1, 2, 3, 2, 0, 4, 5, ')'}));
}

TEST(ChanCan, RebuildsGroupRecords) {
    const u8 f0[8] = {0x10, 0, 0, 0, 0x07, 0x00, 0xAA, 0xBB}, f1[1] = {0xCC};
    SCan can;
    can.AggiungiFrame(0, f0, 8);
    can.AggiungiFrame(1, f1, 1);
    u16 group = 0;
    ASSERT_TRUE(can.NumeroGruppo(group));
    EXPECT_EQ(group, 7);
    can.CostruisciG();
    EXPECT_EQ(can.m_ricostruito, (Bytes{'(', 'G', 0x10, 0, 0, 0, 0x07, 0x00, 0xAA, 0xBB, 0xCC, ')'}));
    SCan small;
    // The group number fills bytes 4 and 5 of frame 0, so five bytes hold only half of it.
    small.AggiungiFrame(0, f0, 5);
    EXPECT_FALSE(small.NumeroGruppo(group));
    SCan empty;
    EXPECT_FALSE(empty.NumeroGruppo(group));
}

TEST(ChanCan, MultiValueRecordPutsTheFirstValueCarriedLast) {
    // time 2000 ms, then a = 0x0101, b = 0x0202, c = 0x0303; a is split over the frames
    const u8 f0[5] = {0xD0, 0x07, 0x00, 0x00, 0x01}, f1[5] = {0x01, 0x02, 0x02, 0x03, 0x03};
    SCan can;
    can.AggiungiFrame(1, f1, 5);
    can.AggiungiFrame(0, f0, 5);
    // The count is worked out from the data: ten bytes less four of time leave six, which at two
    // bytes per value makes 3.
    can.CostruisciM(9, 2);
    EXPECT_EQ(can.m_ricostruito,
              (Bytes{'(', 'M', 0xD0, 0x07, 0x00, 0x00, 9, 0, 3, 0, 0x02, 0x02, 0x03, 0x03, 0x01, 0x01, ')'}));
    // Only one value: count 1.
    SCan one;
    const u8 h[6] = {1, 0, 0, 0, 0x44, 0x55};
    one.AggiungiFrame(0, h, 6);
    one.CostruisciM(1, 2);
    EXPECT_EQ(one.m_ricostruito, (Bytes{'(', 'M', 1, 0, 0, 0, 1, 0, 1, 0, 0x44, 0x55, ')'}));
}

}  // namespace
