// Packet channels: GPS solutions into traces, lap records into laps, and
// the packets that are dropped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Telvano.h"
#include "chan_support.h"

namespace {

using chan::Def;
using chan::Packet;
using fixture::Bytes;
using fixture::Cat;
using fixture::Config;
using fixture::Le16;
using fixture::Session;

// The tests count this log text. If the parser's wording changes, the tests that expect some lines
// fail, while those that expect none go on passing.
const char kNotHere[] = "ERROR: Not supposed to be here!";

// The second argument shifts with the time, so fixes taken at different times differ: 1000 ms
// gives 45.00001.
Bytes Fix(uint32_t ms) {
    return fixture::GpsFix::At(ms, 45.0 + ms * 1e-8, 9.0, 120.0, 20.0, 5.0).Encode();
}

TEST(ChanPackets, GpsSamplesGoToATraceNamedAfterTheChannel) {
    struct Case {
        uint32_t size;
        size_t stored;
    };
    // The loop below writes ten fixes, from 1000 to 1900 ms. At 56 bytes the ten are stored; cut
    // to 52 bytes, none is.
    for (const Case& c : std::vector<Case>{{56, 10}, {52, 0}}) {
        Session s;
        s.Configuration(Config()
                            .Channel(Def(1, "Engine"))
                            .Channel(Def(2, "GPS Pkt", fixture::kFmtGpsQel, c.size, Packet(3, 0), 100000)));
        chan::Watch(s);
        for (uint32_t t = 1000; t < 2000; t += 100) {
            Bytes fix = Fix(t);
            // The value must have exactly the size the channel declares, so that the record itself
            // stays well formed and just the length of the fix is put to the test.
            fix.resize(c.size, 0);
            s.S(2, t, fix).S(1, t, Le16(static_cast<uint16_t>(t)));
        }
        // A trace that stays empty is gone once parsing ends, so its creation can be seen only
        // from the callback, while the parse is still running.
        bool traceAtSetUp = false;
        LogCapture log;
        chan::SpyRun r(s, [&](chan::Spy& p) { traceAtSetUp = p.GetGpsTraces().count("GPS Pkt") == 1; });
        ASSERT_EQ(r.result, 1) << c.size;
        EXPECT_TRUE(traceAtSetUp) << c.size;
        const auto& traces = r.parser->GetGpsTraces();
        const auto it = traces.find("GPS Pkt");
        if (c.stored == 0) {
            // A trace without records is dropped at the end.
            EXPECT_EQ(it, traces.end());
        } else {
            ASSERT_NE(it, traces.end());
            ASSERT_EQ(it->second->GetCampioni().size(), c.stored);
            // Trace times stay in milliseconds, unlike the microseconds of parsed channels: the
            // fourth fix is at 1000 + 3 * 100 = 1300.
            EXPECT_EQ(it->second->GetCampioni()[3].mclk, 1300u);
        }
        // Packet channels have no parsed channel.
        ASSERT_EQ(r.parser->GetCanali().size(), 1u) << c.size;
        EXPECT_EQ(log.Count(kNotHere), 0);
    }
}

TEST(ChanPackets, GpsPacketChannelThroughTheInterface) {
    Session s;
    s.Configuration(Config().Channel(Def(2, "GPS Pkt", fixture::kFmtGpsQel, 56, Packet(3, 0), 100000)));
    // Both ends are included: (5000 - 1000) / 100 + 1 = 41 fixes, the count expected from the raw
    // channels below.
    for (uint32_t t = 1000; t <= 5000; t += 100) s.S(2, t, Fix(t));
    // The capture has to exist before the file is opened, since the refusal is logged during the
    // parse.
    LogCapture log;
    s.M(2, 6000, 2, Cat({Fix(6000), Fix(6100)}));  // several values: an error, nothing stored
    chan::Opened f(s);
    ASSERT_GT(f.handle(), 0);
    EXPECT_EQ(get_channels_count(f.handle()), 0);
    EXPECT_GT(get_GPS_channels_count(f.handle()), 0);
    ASSERT_EQ(get_GPS_raw_channels_count(f.handle()), 9);
    EXPECT_EQ(get_GPS_raw_channel_samples_count(f.handle(), 0), 41);
    EXPECT_EQ(log.Count(kNotHere), 1);
}

TEST(ChanPackets, LapRecordsCarriedAsSamples) {
    fixture::LapRecord first;
    first.session = 1;
    first.lap = 1;
    first.lapTimeMs = 80000;
    first.timeStampMs = 100000;
    fixture::LapRecord second = first;
    // The second lap starts where the first ends: 150000 - 50000 = 100000 ms, so the two laps
    // leave no gap between them.
    second.lap = 2;
    second.lapTimeMs = 50000;
    second.timeStampMs = 150000;
    Session s;
    s.Configuration(Config()
                        .Channel(Def(1, "Engine"))
                        .Channel(Def(2, "Lap v2", fixture::kFmtLap2G, 32, Packet(1, 2), 0))
                        .Channel(Def(3, "Lap v3", fixture::kFmtLap2Gv3, 20, Packet(1, 3), 0))
                        .Channel(Def(4, "Lap odd", fixture::kFmtLap2G, 30, Packet(1, 2), 0)));
    s.S(1, 50000, Le16(1));  // within 60 s of the first lap record
    s.S(2, 100000, first.V2());
    s.S(3, 150000, second.V3());
    // The value starts 8 bytes into an S record: two for the opening characters, four for the time
    // and two for the channel number. The length error is expected at that place, not at the start
    // of the record.
    const size_t odd = s.Offset();
    Bytes cut = second.V2();
    cut.resize(30);
    s.S(4, 150010, cut);
    // This sample closes the final lap, which runs from the end of lap 2 to the last sample:
    // 160000 - 150000 ms gives the 10 s checked below.
    s.S(1, 160000, Le16(2));
    Parsed p = Parse(s);
    ASSERT_EQ(p.result, 1);
    const SVqLap* l1 = FindLap(*p.parser, 1, 1);
    const SVqLap* l2 = FindLap(*p.parser, 1, 2);
    ASSERT_TRUE(l1 && l2);
    // Lap records hold milliseconds and the parsed laps microseconds, so 100000 becomes 100000000.
    EXPECT_EQ(l1->fine, 100000000u);
    EXPECT_EQ(l1->tempoGiro, 80000000u);
    EXPECT_EQ(l2->fine, 150000000u);
    EXPECT_EQ(l2->tempoGiro, 50000000u);
    // The lap record of a 30-byte channel is refused for its length.
    EXPECT_EQ(p->GetStatLap().m_errLunghezza, std::vector<u64>{odd + 8});
    ASSERT_EQ(p->GetCanali().size(), 1u);

    // Through the interface: the two laps, then the final lap to the last sample.
    chan::Opened f(s);
    ASSERT_EQ(get_laps_count(f.handle()), 3);
    double start = 0, duration = 0;
    // The index counts from zero: 1 is the second recorded lap and 2 the final one.
    ASSERT_EQ(get_lap_info(f.handle(), 1, &start, &duration), 1);
    EXPECT_DOUBLE_EQ(duration, 50.0);
    ASSERT_EQ(get_lap_info(f.handle(), 2, &start, &duration), 1);
    EXPECT_DOUBLE_EQ(duration, 10.0);
}

TEST(ChanPackets, PacketsThatAreDropped) {
    struct Case {
        uint32_t fid;
        int perSingle;  // error lines per single-value record
    };
    const std::vector<Case> cases = {
        {Packet(5, 0), 0}, {Packet(6, 2), 0}, {Packet(10, 0), 0}, {Packet(11, 1), 0},
        {Packet(1, 0), 1}, {Packet(1, 1), 1}, {Packet(3, 1), 1},  {Packet(4, 0), 1},
    };
    for (const Case& c : cases) {
        Session s;
        s.Configuration(
            Config().Channel(Def(1, "Engine")).Channel(Def(2, "Pkt", fixture::kFmtU16, 2, c.fid)));
        // The third record is of the M kind although it holds a single value. It is there to show
        // that the record kind, not the number of values, decides whether a line is logged.
        s.S(2, 1000, Le16(1)).S(2, 1010, Le16(2)).M(2, 1020, 1, Le16(3)).S(1, 1030, Le16(4));
        LogCapture log;
        Parsed p = Parse(s);
        ASSERT_EQ(p.result, 1) << c.fid;
        // The M record logs one line for each of these packets, even those whose S records are
        // dropped silently. The two S records add perSingle each, so the total is 1 or 3.
        EXPECT_EQ(log.Count(kNotHere), 2 * c.perSingle + 1) << c.fid;
        ASSERT_EQ(p->GetCanali().size(), 1u) << c.fid;
        EXPECT_EQ(p->GetCanali().front()->GetName(), "Engine");
        // A dropped packet is still a well-formed record: it counts neither as a record error nor
        // as stray bytes.
        EXPECT_TRUE(p->GetErrS().empty());
        EXPECT_TRUE(p->GetErrInFile().empty());
    }
}

TEST(ChanPackets, NotSupposedToBeHereStopsAfterAHundredPerParse) {
    Session s;
    s.Configuration(Config().Channel(Def(2, "Pkt", fixture::kFmtU16, 2, Packet(1, 0))));
    for (uint32_t i = 0; i < 150; ++i) s.S(2, 1000 + i, Le16(1));
    // The second run shows that the limit of 100 lines starts again with each parse. A counter
    // shared by both runs would leave the second with no lines at all.
    for (int run = 0; run < 2; ++run) {
        LogCapture log;
        Parsed p = Parse(s);
        ASSERT_EQ(p.result, 1);
        EXPECT_EQ(log.Count(kNotHere), 100) << run;
    }
}

}  // namespace

namespace {

TEST(ChanPackets, PacketSamplesRebuiltFromCanFrames) {
    fixture::LapRecord lap;
    lap.session = 1;
    lap.lap = 1;
    lap.lapTimeMs = 30000;
    lap.timeStampMs = 40000;
    Session s;
    s.Configuration(Config()
                        .Channel(Def(2, "GPS Pkt", fixture::kFmtGpsQel, 56, Packet(3, 0), 100000))
                        .Channel(Def(3, "Lap v2", fixture::kFmtLap2G, 32, Packet(1, 2), 0)));
    // This fix is sent in CAN frames, yet it must reach the trace just as one in a plain S record
    // does.
    s.CanS(2, 39000, Fix(39000));
    s.CanS(3, 40000, lap.V2(), fixture::CanForm::Long, 7);
    // One value byte short: the rebuilt record is refused, nothing is read past it.
    Bytes cut = Fix(39500);
    cut.pop_back();
    s.CanS(2, 39500, cut);
    Parsed p = Parse(s);
    ASSERT_EQ(p.result, 1);
    const auto it = p->GetGpsTraces().find("GPS Pkt");
    ASSERT_NE(it, p->GetGpsTraces().end());
    // Of the two fixes sent for this channel just the whole one is stored; the one cut to 55 bytes
    // adds no entry to the trace.
    ASSERT_EQ(it->second->GetCampioni().size(), 1u);
    EXPECT_EQ(it->second->GetCampioni()[0].mclk, 39000u);
    const SVqLap* l1 = FindLap(*p.parser, 1, 1);
    ASSERT_NE(l1, nullptr);
    EXPECT_EQ(l1->fine, 40000000u);
    EXPECT_EQ(l1->tempoGiro, 30000000u);
    // A refused rebuilt record is listed with the errors of plain S records, and the lap and the
    // good fix add none.
    EXPECT_EQ(p->GetErrS().size(), 1u);
}

}  // namespace
