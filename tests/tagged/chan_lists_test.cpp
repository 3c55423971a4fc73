// Acquisition descriptors and channel groups built from their payloads.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "AcquisDesc.h"
#include "session_writer.h"

namespace {

// Channel objects by number, with their sample sizes.
struct Channels {
    // Owns the objects, while map holds the plain pointers that the lists look up; both must
    // change together or map is left pointing at a deleted object.
    std::map<u16, std::unique_ptr<CCanaleJvq>> owned;
    MappaCanaliJvq map;
    // Adding a number again destroys the old object and puts a new one in its place, which is how
    // the tests replace a channel.
    void Add(u16 number, u32 size) {
        s_qel_canale d{};
        d.id = number;
        d.sample_size = size;
        owned[number].reset(new CCanaleJvq());
        owned[number]->SetDescrittore(&d);
        map[number] = owned[number].get();
    }
};

// Three 16-bit fields (number, time code, count) come before the channel numbers, so the payload
// takes 6 + 2n bytes: 12 for three channels.
fixture::Bytes AcdPayload(u16 number, u16 timeCode, const std::vector<u16>& channels) {
    fixture::Writer w;
    w.U16(number).U16(timeCode).U16(static_cast<u16>(channels.size()));
    for (u16 c : channels) w.U16(c);
    return w.bytes();
}

// A group has no time code, so its payload takes 4 + 2n bytes: 8 for two channels.
fixture::Bytes GrpPayload(u16 number, const std::vector<u16>& channels) {
    fixture::Writer w;
    w.U16(number).U16(static_cast<u16>(channels.size()));
    for (u16 c : channels) w.U16(c);
    return w.bytes();
}

TEST(ChanLists, DescriptorEntriesAndTotalSize) {
    Channels ch;
    ch.Add(1, 2);
    ch.Add(3, 4);
    const fixture::Bytes p = AcdPayload(9, 103, {1, 7, 3});
    SAcquisDesc d;
    ASSERT_TRUE(d.InitFromTag(p.data(), static_cast<u32>(p.size()), ch.map));
    EXPECT_EQ(d.GetNumero(), 9);
    EXPECT_EQ(d.GetNumCanali(), 3u);
    // Only channels found at init count: 2 + 4 = 6, and the missing channel 7 adds nothing.
    EXPECT_EQ(d.m_dimTotale, 6u);
    // The descriptor keeps a pointer to the payload rather than a copy, so the payload must
    // outlive it.
    EXPECT_EQ(d.m_payload, p.data());
    EXPECT_EQ(d.GetCanale(0, ch.map), ch.owned[1].get());
    EXPECT_EQ(d.GetCanale(1, ch.map), nullptr);
    EXPECT_EQ(d.GetCanale(2, ch.map), ch.owned[3].get());
    // An index past the last entry gives null, just as a missing channel does.
    EXPECT_EQ(d.GetCanale(3, ch.map), nullptr);
    EXPECT_FALSE(d.GetVoce(1).trovato);
    EXPECT_EQ(d.GetVoce(2).dim, 4u);
    // A channel 7 declared later stays out.
    ch.Add(7, 1);
    // The entry was marked as not found at init, and that mark outweighs what the map holds now.
    // The total size therefore keeps matching the entries that can be resolved.
    EXPECT_EQ(d.GetCanale(1, ch.map), nullptr);
    EXPECT_EQ(d.m_dimTotale, 6u);
}

TEST(ChanLists, MalformedPayloadsAreRefused) {
    Channels ch;
    ch.Add(1, 2);
    const fixture::Bytes acd = AcdPayload(2, 100, {1, 1, 1});
    const fixture::Bytes grp = GrpPayload(2, {1, 1});
    struct Case {
        const fixture::Bytes* p;
        bool acd;
        size_t length;
        bool ok;
    };
    // The length must equal exactly what the stored count asks for, so 12 passes for three
    // channels while 11 and 13 fail. Lengths 5 and 3 end inside the fixed fields, before any
    // channel number.
    const std::vector<Case> cases = {
        {&acd, true, acd.size(), true},
        {&acd, true, acd.size() + 1, false},
        {&acd, true, acd.size() - 1, false},
        {&acd, true, 5, false},
        {&acd, true, 3, false},
        {&grp, false, grp.size(), true},
        {&grp, false, grp.size() + 1, false},
        {&grp, false, 3, false},
    };
    for (const Case& c : cases) {
        // Extra bytes behind the payload, so that no length reads outside the buffer.
        fixture::Bytes buf = *c.p;
        buf.resize(buf.size() + 8, 0);
        bool ok;
        if (c.acd) {
            SAcquisDesc d;
            ok = d.InitFromTag(buf.data(), static_cast<u32>(c.length), ch.map);
            if (!ok) {
                EXPECT_EQ(d.m_payload, nullptr);
            }
        } else {
            SGruppo g;
            ok = g.InitFromTag(buf.data(), static_cast<u32>(c.length), ch.map);
            if (!ok) {
                EXPECT_EQ(g.m_payload, nullptr);
            }
        }
        EXPECT_EQ(ok, c.ok) << c.acd << " " << c.length;
    }
    SAcquisDesc d;
    EXPECT_FALSE(d.InitFromTag(nullptr, 8, ch.map));
    const fixture::Bytes zero = AcdPayload(2, 100, {});
    // The length agrees with a count of 0 here, so it is the empty list itself that is refused.
    EXPECT_FALSE(d.InitFromTag(zero.data(), static_cast<u32>(zero.size()), ch.map));
    const fixture::Bytes zeroG = GrpPayload(2, {});
    SGruppo g;
    EXPECT_FALSE(g.InitFromTag(zeroG.data(), static_cast<u32>(zeroG.size()), ch.map));
}

TEST(ChanLists, StepOfTheTimeCode) {
    struct Case {
        u16 code;
        float dt;
    };
    // Codes 100, 103 and 106 stand for steps of 1 s, 1 ms and 1 us. Other codes give a step of 0
    // but do not make the init fail.
    for (const Case& c :
         std::vector<Case>{{100, 1.0f}, {103, 0.001f}, {106, 1e-6f}, {0, 0.0f}, {101, 0.0f}}) {
        const fixture::Bytes p = AcdPayload(1, c.code, {4});
        Channels ch;
        SAcquisDesc d;
        // The map is empty: a list whose channels are all missing is still accepted.
        ASSERT_TRUE(d.InitFromTag(p.data(), static_cast<u32>(p.size()), ch.map));
        EXPECT_EQ(d.getDTsec(), c.dt) << c.code;
    }
}

TEST(ChanLists, GroupEntriesFollowTheChannelsTheyNamed) {
    Channels ch;
    ch.Add(1, 2);
    ch.Add(2, 4);
    const fixture::Bytes p = GrpPayload(5, {2, 1});
    SGruppo g;
    ASSERT_TRUE(g.InitFromTag(p.data(), static_cast<u32>(p.size()), ch.map));
    EXPECT_EQ(g.GetNumero(), 5);
    EXPECT_EQ(g.m_dimTotale, 6u);
    EXPECT_EQ(g.GetCanale(0, ch.map), ch.owned[2].get());
    // Channel 2 replaced by an object of another sample size: handled as missing.
    ch.Add(2, 8);
    // The lookup goes through the map at each call and compares sizes, 8 now against the 4 stored
    // at init. Handing out the new object would shift the position of the values that follow it in
    // a record.
    EXPECT_EQ(g.GetCanale(0, ch.map), nullptr);
    EXPECT_EQ(g.GetVoce(0).dim, 4u);
    // Replaced again with the size stored: found again.
    ch.Add(2, 4);
    EXPECT_EQ(g.GetCanale(0, ch.map), ch.owned[2].get());
    // Channel 1 gone.
    ch.map.erase(1);
    ch.owned.erase(1);
    EXPECT_EQ(g.GetCanale(1, ch.map), nullptr);
    // The total is fixed at init and does not follow later changes of the map.
    EXPECT_EQ(g.m_dimTotale, 6u);
    g.Clear();
    EXPECT_EQ(g.m_payload, nullptr);
    EXPECT_EQ(g.GetNumCanali(), 0u);
    EXPECT_EQ(g.m_dimTotale, 0u);
}

}  // namespace
