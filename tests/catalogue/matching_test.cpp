// Channel list operations and channel matching.
#include <gtest/gtest.h>

#include <vector>

#include "dec_test_util.h"
#include "qel_funzioni.h"

using dectest::Canale;

namespace {

constexpr u32 Pacchetto(u32 kind, u32 variant) {
    return 26u | (kind << 7) | (variant << 15);
}

const u32 kTemp = 0x11;              // temperature
const u32 kGps = Pacchetto(3, 0);    // logged GPS solution
const u32 kSpeed = 0x3070010;        // speed, wheel, left rear
const u32 kLap2G = Pacchetto(1, 0);  // lap record
const u32 kSpeedRight = 0x0870010;   // speed, wheel, right

struct Lista {
    std::vector<s_qel_canale> ch;
    tag_qel_funzioni list;

    explicit Lista(std::vector<s_qel_canale> c) : ch(std::move(c)) {
        qelFunInit(&list, ch.data(), nullptr, ch.size(), ch.size());
    }
    int Slot(const s_qel_canale* p) const { return p == nullptr ? -1 : static_cast<int>(p - ch.data()); }
};

Lista Sessione() {
    std::vector<s_qel_canale> c = {Canale(kTemp, kSMPL_FMT_S16, 2), Canale(kGps, kSMPL_FMT_GPS_QEL, 56),
                                   Canale(kSpeed, kSMPL_FMT_U16, 2), Canale(kLap2G, kSMPL_FMT_LAP_2G, 28),
                                   Canale(kSpeedRight, kSMPL_FMT_U16, 2)};
    for (size_t i = 0; i < c.size(); ++i) {
        c[i].id = static_cast<u16>(i);
        c[i].id_in_device = static_cast<u16>(10 + i);
        c[i].device_serial = 777;
        c[i].type = kTIPO_CH_ANALOGICO;
    }
    c[1].type = kTIPO_CH_GPS;
    return Lista(c);
}

}  // namespace

TEST(FidMatch, PatternRules) {
    struct Case {
        u32 pattern, candidate;
        bool full;
        bool match;
    };
    const Case cases[] = {
        {0x0, 0x10, false, false},  // a pattern of 0 matches nothing
        {0x0, 0x0, true, false},
        {0x10, 0x3070010, false, true},  // quantity only: object and position are wildcards
        {0x10, 0x3070011, false, false},
        {0x1091, 0x1091, false, true},
        {0x1091, 0x0091, false, false},        // object differs
        {0x70010, 0x68010, false, false},      // position differs
        {0x1000010, 0x0800010, false, true},   // side fields ignored without full matching
        {0x1000010, 0x0800010, true, false},   // left/right 2 against 1
        {0x1000010, 0x3000010, true, true},    // left/right 2; front/rear wildcard
        {0x5000010, 0x3000010, true, false},   // front/rear 2 against 1
        {0x8000010, 0x10000010, true, false},  // up/down 1 against 2
        {0x200010, 0x100010, true, false},     // in/out
        {0x200010, 0x200010, true, true},
        {0x400010, 0x10, true, false},  // numbered bit required
        {0x400010, 0x400010, true, true},
        {0x10, 0xE0000010, true, true},  // bits 29-31 never compared
        {0xE0000010, 0x10, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qelConvCheckMatchFid(c.pattern, c.candidate, c.full), c.match)
            << std::hex << c.pattern << " " << c.candidate << " " << c.full;
    }
}

TEST(ChannelList, FreeSlotsAndBounds) {
    std::vector<s_qel_canale> storage(2);
    for (auto& c : storage) std::memset(static_cast<void*>(&c), 0xAB, sizeof c);
    tag_qel_funzioni list;
    EXPECT_EQ(qelFunGetFreeCh(&list), nullptr) << "no array";
    EXPECT_FALSE(qelFunFreeLastCh(&list));
    qelFunInit(&list, storage.data(), nullptr, 2, 0);
    EXPECT_EQ(qelFunGetNumChUsed(&list), 0u);
    s_qel_canale* a = qelFunGetFreeCh(&list);
    ASSERT_EQ(a, &storage[0]);
    EXPECT_EQ(a->id, 0);
    EXPECT_EQ(a->device_serial, 0u) << "slot zeroed";
    EXPECT_EQ(a->name[31], 0);
    s_qel_canale* b = qelFunGetFreeCh(&list);
    ASSERT_EQ(b, &storage[1]);
    EXPECT_EQ(b->id, 1);
    EXPECT_EQ(qelFunGetFreeCh(&list), nullptr) << "full list";
    EXPECT_EQ(qelFunGetNumChUsed(&list), 2u);
    EXPECT_EQ(qelFunGetCanale(&list, 1), &storage[1]);
    EXPECT_EQ(qelFunGetCanale(&list, 2), nullptr);
    EXPECT_TRUE(qelFunFreeLastCh(&list));
    EXPECT_EQ(qelFunGetCanale(&list, 1), nullptr) << "beyond the count in use";
    EXPECT_TRUE(qelFunFreeLastCh(&list));
    EXPECT_FALSE(qelFunFreeLastCh(&list));

    std::vector<s_qel_canale_appdx> app(1);
    qelFunInit(&list, storage.data(), app.data(), 2, 2);
    EXPECT_EQ(qelFunGetChAppdx(&list, 0), nullptr);
    EXPECT_EQ(qelFunGetFreeChAppdx(&list), &app[0]);
    EXPECT_EQ(qelFunGetChAppdx(&list, 0), &app[0]);
    qelFunResetCh(&list);
    EXPECT_EQ(qelFunGetNumChUsed(&list), 0u);
    EXPECT_EQ(list.appendices_used, 0u);

    // The descriptor's own default construction sets only the identifier.
    s_qel_canale d{};
    EXPECT_EQ(static_cast<u32>(d.fp_code), 0u);
}

TEST(ChannelList, BoundedNames) {
    s_qel_canale c{};
    std::memset(c.name, 'N', sizeof c.name);
    std::memset(c.short_name, 'S', sizeof c.short_name);
    char name[33];
    char short_name[9];
    qelFunGetNomeCanale(&c, name);
    qelFunGetNomeShortCanale(&c, short_name);
    EXPECT_EQ(std::string(name), std::string(32, 'N'));
    EXPECT_EQ(std::string(short_name), std::string(8, 'S'));
    std::strcpy(c.name, "Oil");
    qelFunGetNomeCanale(&c, name);
    EXPECT_STREQ(name, "Oil");
}

TEST(ChannelMatch, FirstByChannelRule) {
    Lista l = Sessione();
    // Speed: the GPS packet (slot 1) holds a speed row and comes before the speed channel.
    EXPECT_EQ(l.Slot(qelFunGetMatchCh(&l.list, 0x10u)), 1);
    EXPECT_EQ(l.Slot(qelFunGetMatchCh(&l.list, 0x0u)), -1);
    // Temperature (slot 0) without full matching.
    EXPECT_EQ(l.Slot(qelFunGetMatchCh(&l.list, 0x11u)), 0);
    // Side fields are not compared by the channel rule: speed at the wheel, right.
    EXPECT_EQ(l.Slot(qelFunGetMatchCh(&l.list, kSpeedRight)), 2);
    // Lap time through the lap packet.
    EXPECT_EQ(l.Slot(qelFunGetMatchCh(&l.list, 0x992u)), 3);
    EXPECT_EQ(l.Slot(qelFunGetMatchCh(&l.list, 0x13u)), -1);

    tag_qel_funzioni empty;
    EXPECT_EQ(qelFunGetMatchCh(&empty, 0x10u), nullptr);
}

TEST(ChannelMatch, ListOfMatches) {
    Lista l = Sessione();
    s_qel_canale* out[5] = {};
    u32 count = 2;
    EXPECT_TRUE(qelFunGetMatchChList(&l.list, 0x10u, out, &count));
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(l.Slot(out[0]), 1);
    EXPECT_EQ(l.Slot(out[1]), 2);
    count = 5;
    EXPECT_TRUE(qelFunGetMatchChList(&l.list, 0x10u, out, &count));
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(l.Slot(out[2]), 4);
    count = 5;
    EXPECT_FALSE(qelFunGetMatchChList(&l.list, 0x13u, out, &count));
    EXPECT_EQ(count, 5u);
    EXPECT_FALSE(qelFunGetMatchChList(&l.list, 0x10u, nullptr, &count));
}

TEST(ChannelMatch, FullRule) {
    Lista l = Sessione();
    _t_qel_funpos m;
    // A plain function found through a packet's sub-field: the row's identifier.
    EXPECT_EQ(l.Slot(qelFunGetMatchChFullRetMatched(&l.list, 0x992u, &m)), 3);
    EXPECT_EQ(static_cast<u32>(m), 0x992u);
    EXPECT_EQ(l.Slot(qelFunGetMatchChFullRetMatched(&l.list, 0x10u, &m)), 1);
    EXPECT_EQ(static_cast<u32>(m), 0xA8010u);
    // Full matching compares the sides: right speed skips the left-rear channel.
    EXPECT_EQ(l.Slot(qelFunGetMatchChFullRetMatched(&l.list, 0x870010u, &m)), 4);
    EXPECT_EQ(static_cast<u32>(m), kSpeedRight);
    // A packet identifier matches packets of the same kind and variant only.
    EXPECT_EQ(l.Slot(qelFunGetMatchChFullRetMatched(&l.list, kLap2G, &m)), 3);
    EXPECT_EQ(static_cast<u32>(m), kLap2G);
    EXPECT_EQ(qelFunGetMatchChFullRetMatched(&l.list, Pacchetto(1, 3), &m), nullptr);
    EXPECT_EQ(qelFunGetMatchChFull(&l.list, 0x0u), nullptr);
    EXPECT_EQ(l.Slot(qelFunGetMatchChFull(&l.list, 0x11u)), 0);
}

TEST(ChannelMatch, DeviceCoordinates) {
    Lista l = Sessione();
    EXPECT_EQ(l.Slot(qelFunGetMatchChGuid(&l.list, 12, 777, kTIPO_CH_ANALOGICO)), 2);
    EXPECT_EQ(qelFunGetMatchChGuid(&l.list, 12, 778, kTIPO_CH_ANALOGICO), nullptr);
    EXPECT_EQ(qelFunGetMatchChGuid(&l.list, 11, 777, kTIPO_CH_ANALOGICO), nullptr)
        << "slot 1 is a GPS channel";

    _t_qel_funpos m;
    EXPECT_EQ(l.Slot(qelFunSearchMatchCh(&l.list, 0x10u, 12, 777, kTIPO_CH_ANALOGICO, &m)), 2);
    EXPECT_EQ(static_cast<u32>(m), kSpeed);
    // The channel at those coordinates must carry the wanted function.
    EXPECT_EQ(qelFunSearchMatchCh(&l.list, 0x11u, 12, 777, kTIPO_CH_ANALOGICO, &m), nullptr);
    EXPECT_EQ(qelFunSearchMatchCh(&l.list, 0x10u, 65536 + 12, 777, kTIPO_CH_ANALOGICO, &m), nullptr);
    // A negative index or no type: the full rule.
    EXPECT_EQ(l.Slot(qelFunSearchMatchCh(&l.list, 0x992u, -1, 0, kTIPO_CH_ANALOGICO, &m)), 3);
    EXPECT_EQ(static_cast<u32>(m), 0x992u);
    EXPECT_EQ(l.Slot(qelFunSearchMatchCh(&l.list, 0x992u, 12, 777, kTIPO_CH_INVALID, &m)), 3);
    EXPECT_EQ(l.Slot(qelFunSearchMatchCh(&l.list, 0x992u, 12, 777, kTIPO_CH_INVALID, nullptr)), 3);

    // Physical coordinates: a packet at the coordinates holding the function,
    // or exactly the function at the coordinates and type.
    EXPECT_EQ(l.Slot(qelFunGetMatchChFull_PhCoords(&l.list, 0xA8A07u, 11, 777, kTIPO_CH_INVALID)), 1);
    EXPECT_EQ(qelFunGetMatchChFull_PhCoords(&l.list, 0xA8A07u, 12, 777, kTIPO_CH_ANALOGICO), nullptr);
    EXPECT_EQ(l.Slot(qelFunGetMatchChFull_PhCoords(&l.list, kSpeed, 12, 777, kTIPO_CH_ANALOGICO)), 2);
    EXPECT_EQ(qelFunGetMatchChFull_PhCoords(&l.list, 0x10u, 12, 777, kTIPO_CH_ANALOGICO), nullptr)
        << "exact identifier needed";
    EXPECT_EQ(qelFunGetMatchChFull_PhCoords(&l.list, kSpeed, 12, 777, kTIPO_CH_GPS), nullptr);
    EXPECT_EQ(l.Slot(qelFunGetMatchChFull_PhCoords(&l.list, 0x10u, -1, 0, kTIPO_CH_INVALID)), 1);
}
