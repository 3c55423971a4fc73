/*
 * Builds byte streams with the fixture writer: four small fixed sessions, one generated session
 * with irregular record times, and one stream of nested false headers. Each session starts with a
 * configuration, and its records refer to the channel, group and acquisition numbers set there, so
 * sample widths must agree with it. Times and values are constants or come from a seeded
 * generator.
 */
#include "robust_sessions.h"

#include <vector>

using namespace fixture;

ChannelDef MakeChannel(uint16_t number, const std::string& name, int32_t format, uint32_t size,
                       uint32_t intervalUs) {
    ChannelDef c;
    c.number = number;
    c.name = name;
    c.fid = Fid(number);
    c.format = c.rawFormat = format;
    c.sampleSize = size;
    c.intervalUs = intervalUs;
    return c;
}

static Config ThreeChannels() {
    return Config()
        .Channel(MakeChannel(1, "RPM", kFmtU16, 2, 50000))
        .Channel(MakeChannel(2, "Throttle", kFmtU8, 1, 20000))
        .Channel(MakeChannel(3, "Water", kFmtFloat, 4, 1000000));
}

// The split time starts equal to the lap time; ExtrasSession sets split and splitTimeMs afterwards
// for a real split.
LapRecord MakeLap(uint8_t session, uint16_t lap, int32_t ms, uint32_t stamp, uint8_t type) {
    LapRecord r;
    r.session = session;
    r.lap = lap;
    r.lapTimeMs = ms;
    r.splitTimeMs = ms;
    r.type = type;
    r.timeStampMs = stamp;
    return r;
}

// Identity, texts, date, S and M records, laps and GPS.
Session BasicSession() {
    Identity id;
    id.loggerCode = 4;
    id.loggerId = 99;
    Session s;
    s.Configuration(ThreeChannels());
    s.Source({id}).Date(5, 18, 2023).Time(14, 5, 30);
    s.Vehicle("Car").Racer("Racer").Championship("Cup").VenueType("Circuit").TrackName("Loop");
    for (uint32_t t = 1000; t < 1600; t += 100) {
        s.S(1, t, Le16(static_cast<uint16_t>(t * 3)));
        // Five one-byte samples at the channel's 20 ms fill the 100 ms to the next record.
        s.M(2, t, 5, Bytes{10, 20, 30, 40, 50});
        s.Gps(GpsFix::At(t, 45.6 + t * 1e-7, 9.28, 120.0, 20.0, 5.0, 0.0));
        if (t == 1300) s.Lap(MakeLap(1, 1, 300, t));
    }
    s.S(3, 1500, LeF32(81.5f));
    s.Lap(MakeLap(1, 2, 300, 1600, 10), 3);
    return s;
}

// Groups, acquisition descriptors, CAN frames of every kind.
Session GroupsAndCanSession() {
    Session s;
    s.Configuration(ThreeChannels().Group(7, {1, 2}).Acquisition(9, 103, {1, 3}));
    for (uint32_t t = 2000; t < 2300; t += 100) {
        // One sample of each member in the configured order: U16 and U8 make 3 bytes for group 7,
        // U16 and float 6 bytes for acquisition 9.
        s.G(7, t, Cat({Le16(static_cast<uint16_t>(t)), Le8(42)}));
        s.A(9, t + 10, Cat({Le16(7), LeF32(1.5f)}));
    }
    s.CanS(1, 2400, Le16(1234));
    s.CanM(2, 2500, Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, CanForm::Short, 4);
    s.CanG(7, 2600, Cat({Le16(99), Le8(3)}));
    s.CanA(9, 2700, Cat({Le16(5), LeF32(2.5f)}), CanForm::Long, 3);
    s.Lap(MakeLap(0, 1, 800, 2800));
    return s;
}

// Track record, name/value pairs, network devices, ECU data, several GPS
// traces, splits and garbage between tags.
Session ExtrasSession() {
    TrackRecord track;
    track.name = "Track";
    track.id = 3;
    track.points[0] = {456000000, 92800000};
    Identity dev;
    dev.loggerCode = 9;
    dev.loggerId = 5;
    Session s;
    s.Configuration(
        Config().Channel(MakeChannel(4, "Speed", kFmtS16, 2, 100000)).Code(4, 17).Ft1(4, 1.0f, 0.5f));
    s.Track(track).NameValue("Gear ratio", 3.25f).NetworkDevices({dev});
    s.Ecu({{"MAN", "Maker"}, {"MOD", "Model"}, {"DBUN", "1"}});
    s.RaceMode("Race").PerformanceDetails("dry").TrackType("circuit");
    s.Raw(Bytes{'x', 'y', 'z'});
    for (uint32_t t = 500; t < 900; t += 100) {
        s.S(4, t, Le16s(static_cast<int16_t>(-static_cast<int>(t))));
        s.Gps(GpsFix::At(t, 45.6, 9.28 + t * 1e-7, 100.0, 10.0, 0.0, 0.0), "GPS1");
        s.Gps(GpsFix::At(t + 5, 45.6, 9.28 + t * 1e-7, 100.0, 10.0, 0.0, 0.0), "GPS2");
    }
    // Shares lap number 1 with the closing record: the lap runs from 500 to 900, and this one is
    // stamped 200 ms into it.
    LapRecord split = MakeLap(1, 1, 200, 700);
    split.split = 1;
    split.splitTimeMs = 150;
    s.Lap(split).Lap(MakeLap(1, 1, 400, 900));
    return s;
}

// Sample formats: binary16, bit fields, signed and unsigned widths.
Session FormatsSession() {
    Session s;
    s.Configuration(Config()
                        .Channel(MakeChannel(1, "Half", kFmtF16, 2, 10000))
                        .Channel(MakeChannel(2, "Bits", kFmtBitfield8, 1, 10000))
                        .Channel(MakeChannel(3, "S32", kFmtS32, 4, 10000))
                        .Channel(MakeChannel(4, "U32", kFmtU32, 4, 10000))
                        .Channel(MakeChannel(5, "S8", kFmtS8, 1, 10000)));
    // As binary16 these are 1.0, infinity and a NaN.
    s.M(1, 100, 3, Cat({Le16(0x3C00), Le16(0x7C00), Le16(0xFE00)}));
    s.S(2, 100, Le8(0xA5));
    s.S(3, 100, Le32s(-5));
    s.S(4, 100, Le32(0xFFFFFFFFu));
    // The lowest S8, -128; read as unsigned it would be 128.
    s.S(5, 100, Le8(0x80));
    return s;
}

Session IrregularSession(Timing timing, uint32_t records, bool withS) {
    Session s;
    Config c;
    c.Channel(MakeChannel(1, "Burst", kFmtU16, 2, 3000));
    if (withS) c.Channel(MakeChannel(2, "Slow", kFmtU16, 2, 50000));
    s.Configuration(c);
    // Xorshift with a fixed seed, which must not be zero or it would stay zero. M and S records
    // share the draws, so with Jitter the M starts depend on withS.
    uint32_t x = 12345;
    auto next = [&x]() {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    Bytes values;
    for (uint32_t r = 0, t = 1000; r < records; ++r, t += 100) {
        uint32_t start = t;
        switch (timing) {
            case Timing::Jitter:
                start += next() % 3;
                break;
            case Timing::Gaps:
                // Moves t itself by 1 to 30 s, so the S records and all later records shift too.
                if (next() % 50 == 0) t += 1000 * (1 + next() % 30);
                start = t;
                break;
            case Timing::OutOfOrder:
                // Only the start moves, 100 to 499 ms back, while t keeps its pace. The first
                // record, at 1000, can reach 501 at the lowest, so nothing wraps.
                if (next() % 20 == 0) start = t - 100 - next() % 400;
                break;
            case Timing::RepeatedTimes:
                break;
        }
        values.clear();
        // The 33 values span 96 ms, so even a start 2 ms late ends before the next record.
        for (uint16_t k = 0; k < 33; ++k) {
            const Bytes v = Le16(static_cast<uint16_t>(r * 7 + k * 13));
            values.insert(values.end(), v.begin(), v.end());
        }
        s.M(1, start, 33, values);
        if (!withS) continue;
        for (uint32_t u = t; u < t + 100; u += 50) {
            uint32_t at = u;
            if (timing == Timing::Jitter) at += next() % 3;
            // The value written still comes from u, so records sharing a time differ in value.
            if (timing == Timing::RepeatedTimes && next() % 4 == 0) at = u - 50;
            s.S(2, at, Le16(static_cast<uint16_t>(u)));
        }
    }
    return s;
}

Bytes CraftedHeaders(size_t headers, size_t spacing) {
    Bytes b = BasicSession().bytes();
    const size_t first = b.size();
    const size_t footer = first + headers * spacing;
    for (size_t i = 0; i < headers; ++i) {
        // Length from the end of this 12-byte header to the footer: 3 headers 20 bytes apart give
        // 48, 28 and 8. Each payload thus contains the later headers.
        const uint32_t n = static_cast<uint32_t>(footer - (first + i * spacing) - 12);
        const Bytes h = Cat({Bytes{'<', 'h', 'G', 'P', 'S', 0}, Le32(n), Bytes{0, '>'}});
        b.insert(b.end(), h.begin(), h.end());
        b.insert(b.end(), spacing - h.size(), 'f');
    }
    // A sum that none of those payloads has.
    std::vector<bool> used(65536, false);
    uint16_t sum = 0;
    // From last to first, one running sum serves all payloads: the filler is added and the sum
    // marked, then the header's own bytes, which count only for earlier payloads. Header 0 lies in
    // none.
    for (size_t i = headers; i-- > 0;) {
        const size_t at = first + i * spacing;
        for (size_t k = at + 12; k < at + spacing; ++k) sum = static_cast<uint16_t>(sum + b[k]);
        used[sum] = true;
        for (size_t k = at; k < at + 12 && i > 0; ++k) sum = static_cast<uint16_t>(sum + b[k]);
    }
    // The smallest unmarked sum; one is sure to exist with fewer than 65536 headers.
    uint16_t wrong = 0;
    while (used[wrong]) ++wrong;
    const Bytes f = Cat({Bytes{'<', 'G', 'P', 'S', 0}, Le16(wrong), Bytes{'>'}});
    b.insert(b.end(), f.begin(), f.end());
    const Bytes tail = EncodeTag("RCR", Bytes{'R', 0});
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
}
