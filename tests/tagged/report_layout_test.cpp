// The statistics report: its text, section by section, for the switch
// combinations that change it, and its file name.
#include <gtest/gtest.h>

#include "report_support.h"

using namespace fixture;
using report::B;
using report::Hex10;

namespace {

// Checks the statistics report by comparing the complete file with a text put together by hand. A
// test fills a Session record by record, ParseWith writes it as run.jvq in a fresh folder and
// parses it with the option texts, and the report is then read back from that folder. The expected
// texts are joined from shared blocks, so a change of layout has to be made in the block and not
// in one test. Offsets quoted in the report must be taken from the session just before the record
// they point to is added.
const char kReportA[] = "run.jvq.Device 4.1234.FW.1.02.03.HW.2.00.01.log";

// Several tests share this channel, and kRpmInfo spells out its values, so a change here needs the
// same change there.
ChannelDef Rpm() {
    ChannelDef c;
    c.number = 5;
    c.deviceCode = 4;
    c.idInDevice = 3;
    c.deviceSerial = 1234;
    c.fid = Fid(15);
    c.type = 1;
    c.format = kFmtU16;
    c.name = "RPM";
    // 10000 us is a period of 10 ms, shown as "100 Hz" in the channel statistics and as "Period
    // (ms): 10" in the quality part.
    c.intervalUs = 10000;
    c.sampleSize = 2;
    // The statistics show this value as memo=1; Speed, with flags 0, shows memo=0.
    c.flags = 0x2;
    c.rawFormat = kFmtU16;
    return c;
}

// Format and raw format differ here, unlike in Rpm(), so a report that printed one of them in both
// columns would fail.
ChannelDef Speed() {
    ChannelDef c;
    c.number = 9;
    c.deviceCode = 4;
    c.idInDevice = 12;
    c.deviceSerial = 1234;
    c.fid = Fid(16);
    c.type = 3;
    c.format = kFmtS16;
    c.name = "Speed";
    // 20000 us gives 50 Hz, which together with the 100 Hz of RPM makes the "Tot Hz: 150" line.
    c.intervalUs = 20000;
    c.sampleSize = 2;
    c.flags = 0;
    c.rawFormat = kFmtF16;
    return c;
}

// The version lists are copied from the front of the arrays, and elements past the end of a list
// keep what Identity gives them. std::copy checks no bound, so a list must not be longer than its
// array.
Identity Ident(uint32_t code, uint32_t id, std::initializer_list<uint8_t> fw = {},
               std::initializer_list<uint8_t> hw = {}, std::initializer_list<uint8_t> boot = {}) {
    Identity r;
    r.loggerCode = code;
    r.loggerId = id;
    std::copy(fw.begin(), fw.end(), r.firmware);
    std::copy(hw.begin(), hw.end(), r.hardware);
    std::copy(boot.begin(), boot.end(), r.boot);
    return r;
}

// Everything the common part shows, two channels logged in S, A and G
// records, a clock error and an A record with a missing channel.
struct FullSession {
    Session s;
    size_t offA = 0;    // the A record
    size_t offClk = 0;  // the S record out of the clock window
    // The order of the calls is the order of the records in the file, so moving a line changes the
    // offsets and can change which clock the next record is judged against.
    FullSession() {
        // Device 4 fills all three versions; the fourth firmware element, 'A', does not appear in
        // "firmware 1.02.03". Device 5 has id 0 and firmware alone, so its block has no ID,
        // recovery or hardware text.
        s.Source({Ident(4, 1234, {1, 2, 3, 'A'}, {2, 0, 1, 0}, {1, 0, 7, 0}), Ident(5, 0, {3, 4, 5, 0})});
        // Code 999 matches no known device and gives the "Bad ident or unrecognized device" line.
        s.NetworkDevices({Ident(999, 77)});
        s.Date(7, 14, 2019).Time(9, 30, 5);
        s.Racer("Ann").Vehicle("Car 7").Championship("Cup").VenueType("Circuit").RaceMode("Race");
        s.TrackType("Road");
        TrackRecord tr;
        tr.name = "Ring";
        tr.id = 42;
        // Coordinates are in units of 1e-7 degrees: 452500000 is printed as 45.25 and 91250000 as
        // 9.125. Point 1 stays unset, and the report goes straight from point 0 to point 2.
        tr.points[0] = {452500000, 91250000};
        tr.points[2] = {-337500000, 1512500000};
        tr.guid = 123456789012345ull;
        s.Track(tr);
        s.Ecu({{"MAN", "Acme"}, {"MOD", "X1"}});
        // These keys select the longer ECU block, in which a value that was not given is printed
        // as "not received". The two keys of the call before give the short block with
        // manufacturer and model.
        s.Ecu({{"MANL", "Acme"}, {"DBUN", "2"}, {"MODI", "M7"}});
        Config cfg;
        // Channel 7 is listed in the acquisition but never defined, which is what causes the
        // generic A error. The group lists 9 before 5, so Speed comes before RPM both in its table
        // and in the G payload.
        cfg.Channel(Rpm()).Channel(Speed()).Acquisition(1, 103, {5, 9, 7}).Group(2, {9, 5});
        s.Configuration(cfg);
        s.S(5, 1000, Le16(100)).S(9, 1000, Le16s(50)).S(5, 1010, Le16(110)).S(5, 1020, Le16(120));
        s.S(9, 1020, Le16s(60));
        offA = s.Offset();
        // The two values go to channels 5 and 9, at 1030 and 1031 ms. Speed thus has intervals of
        // 20, 11 and 9 ms, and one of the three matches its 20 ms period: 33 %.
        s.A(1, 1030, Cat({Le16(130), Le16s(70)}));
        s.G(2, 1040, Cat({Le16s(80), Le16(140)}));
        offClk = s.Offset();
        // The jump from 1040 to 200000 ms makes this sample a clock error. It counts in RPM's
        // error total but appears neither in the timeline nor among the intervals.
        s.S(5, 200000, Le16(150));
    }
};

// Channel lines after "idx" and the index.
const std::string kRpmInfo = " / id   5 / device_code     4 / kTIPO_CH_ANALOGICO" + B(3) +
                             "id_in_device     3 / device_serial       1234 / fp_code         15 / RPM" +
                             B(27) + " / fmt   kSMPL_FMT_U16" + B(17) + "raw   kSMPL_FMT_U16" + B(17) + "\n";
// Texts are padded to fixed columns: the type to 21 characters, the name and the formats to 30.
// "Speed" has 5 letters and so takes 25 blanks, where "RPM" takes 27.
const std::string kSpeedInfo = " / id   9 / device_code     4 / kTIPO_CH_ECU" + B(9) +
                               "id_in_device    12 / device_serial       1234 / fp_code         16 / Speed" +
                               B(25) + " / fmt   kSMPL_FMT_S16" + B(17) + "raw   kSMPL_FMT_F16" + B(17) +
                               "\n";

// The part that comes first whatever the switches are. In the AcquisDescs and Groups tables "idx"
// is the number of the descriptor or group, so both channels repeat 1 or 2 there, while "id" stays
// the channel's own number.
std::string CommonA() {
    return std::string("\nDate and Time: 2019, Jul 14 09:30:05\n") +
           "\nMAIN ident\n\nDevice 4 -> ID 1234\nfirmware 1.02.03\nrecovery 1.00.07\nhardware 2.00.01\n" +
           "\nDevice 5\nfirmware 3.04.05\n" + "\nNET ident\nBad ident or unrecognized device\n" +
           "\nS Channels\n" + "idx   5" + kRpmInfo + "idx   9" + kSpeedInfo + "\nAcquisDescs\n" + "idx   1" +
           kRpmInfo + "idx   1" + kSpeedInfo + "\nGroups\n" + "idx   2" + kSpeedInfo + "idx   2" + kRpmInfo +
           "\nECU information\nECU 1\nmanufacturer Acme\nmodel        X1\nECU 2\n"
           "bus number           2\nbus type             not received\ndriver version       not received\n"
           "manufacturer label   Acme\nmanufacturer id      not received\nmodel label          not received\n"
           "model id             M7\n" +
           "\nUser information\nRacer:        Ann\nVehicle:      Car 7\nChampionship: Cup\n"
           "Venue type:   Circuit\nRace Mode:    Race\n" +
           "\nTrack information\nTrack name: Ring\nTrack type: Road\nid   42\nguid 123456789012345\n"
           "lat: 45.25 lon: 9.125\nlat: -33.75 lon: 151.25\n";
}

// Channel statistics of FullSession, before the timeline.
std::string ChannelStatsA(const FullSession& f) {
    // Percentages are of good and bad samples together. RPM has 5 good and 1 bad, so 5/6 is
    // 83.3333 and the 3 good S samples are 50; Speed has 4 good and none bad, and gets no error
    // line. The offsets come from the session, not from fixed numbers.
    return "\nRPM" + B(27) + B(30) + " 100 Hz " + " memo=1 " + " id=   5 " + " device_code=       4 " +
           " id_in_device=  3 " + " device_serial=    1234 " +
           " N ok tot          5 [83.3333 pct] N ok S 3 [50 pct] N ok A 1 [16.6667 pct] N ok G 1 [16.6667 "
           "pct]\n" +
           B(48) + "N err tot 1 [16.6667 pct]" + "   N err CLK 1 (roughly first 100 here)  0x" +
           Hex10(f.offClk) + ",\n" + "\nSpeed" + B(25) + B(30) + "  50 Hz " + " memo=0 " + " id=   9 " +
           " device_code=       4 " + " id_in_device= 12 " + " device_serial=    1234 " +
           " N ok tot          4 [100 pct] N ok S 2 [50 pct] N ok A 1 [25 pct] N ok G 1 [25 pct]" +
           "\n\nTot Hz: 150" + "\n\nN generic err A 1 (roughly first 100 here)  0x" + Hex10(f.offA) + ",\n";
}

// The second column is the distance from the line before, whatever its channel: 1031 - 1030 is 1
// and 1040 - 1031 is 9. The first line counts from 0. An A record gives a line per channel, the G
// record a single one.
const std::string kTimelineA =
    "\n\nQuando:\nMclk, DMclk-All, DMclk-Simil\n"
    "1000, 1000, 1000, S -> RPM\n"
    "1000, 0, 0, S -> Speed\n"
    "1010, 10, 10, S -> RPM\n"
    "1020, 10, 10, S -> RPM\n"
    "1020, 0, 0, S -> Speed\n"
    "1030, 10, 10, A ->1\n"
    "1031, 1, 1, A ->1\n"
    "1040, 9, 9, G ->2\n";

// RPM at 1000, 1010, 1020, 1030 (A) and 1040 ms (G); Speed at 1000, 1020,
// 1031 (second entry of a 1 ms descriptor) and 1040 ms.
const std::string kQualityA =
    "\nRPM - Type: 1 - Index: 3 - Period (ms): 10 - Correct Sampling Period: 100 % [ 4 out of 4 ] \n"
    "Sampling Interval:" +
    B(7) + "10\nNumber of Samples:" + B(8) + "4\n" +
    "\nSpeed - Type: 3 - Index: 12 - Period (ms): 20 - Correct Sampling Period: 33 % [ 1 out of 3 ] \n"
    "Sampling Interval:" +
    B(8) + "9" + B(7) + "11" + B(7) +
    "20\n"
    "Number of Samples:" +
    B(8) + "1" + B(8) + "1" + B(8) + "1\n";

// The expected text is a function of the session because it contains record offsets. A plain
// function pointer is enough as long as the lambdas capture nothing.
struct SwitchCase {
    const char* what;
    std::vector<std::string> options;
    std::string (*expected)(const FullSession&);
};

TEST(ReportLayout, FullSessionPerSwitchCombination) {
    // One session serves all the cases: ParseWith takes it as const and saves it to a new folder
    // each time, so no case sees the files of another.
    const FullSession f;
    // With laps switched on and no lap record, two line ends are still written, and they come
    // last, after the quality part. The GPS switch without a trace adds nothing.
    const std::vector<SwitchCase> cases = {
        {"laps only, no lap record: common part",
         {"stat-lap=1"},
         [](const FullSession&) { return CommonA() + "\n\n"; }},
        {"GPS only, no GPS trace: common part", {"stat-gps=1"}, [](const FullSession&) { return CommonA(); }},
        {"channel statistics",
         {"stat-misure=1"},
         [](const FullSession& x) { return CommonA() + ChannelStatsA(x) + kQualityA; }},
        {"channel statistics with the timeline",
         {"stat-misure=1", "stats-when-samples=1"},
         [](const FullSession& x) { return CommonA() + ChannelStatsA(x) + kTimelineA + kQualityA; }},
        {"channel and lap statistics",
         {"stat-lap=1", "stat-misure=1"},
         [](const FullSession& x) { return CommonA() + ChannelStatsA(x) + kQualityA + "\n\n"; }},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.what);
        report::Run r = report::ParseWith(f.s, c.options);
        // A failed ASSERT leaves the whole test, so the cases after it are not run; the trace text
        // tells which case it was.
        ASSERT_EQ(r.result, 1);
        const std::string name = r.file(kReportA);
        ASSERT_TRUE(report::Exists(name));
        EXPECT_EQ(report::ReadAll(name), c.expected(f));
    }
}

// Lap statistics: accepted laps, a repeat, a record outside the clock
// window and a payload of a wrong length.
TEST(ReportLayout, LapStatistics) {
    Session s;
    // Logger code 0 counts as no main identity: the expected text has no "MAIN ident" section,
    // although a source tag is present.
    s.Source({Ident(0, 55)});
    s.Date(1, 2, 2020).Time(3, 4, 5);
    Config cfg;
    cfg.Channel(Rpm());
    s.Configuration(cfg);
    // This sample sets the time that the lap clocks are judged against. Without it, the distance
    // of the late lap would have no such base.
    s.S(5, 1000, Le16(1));  // last time 1 s
    LapRecord l1;
    l1.lap = 1;
    // Times are printed as minutes, seconds and milliseconds: 83456 ms is 1:23:456, and 24544 ms
    // is 0:24:544.
    l1.lapTimeMs = 83456;
    l1.type = 1;
    l1.timeStampMs = 5000;
    LapRecord l2 = l1;
    l2.lap = 2;
    l2.lapTimeMs = 24544;
    l2.timeStampMs = 30000;
    LapRecord late = l1;
    late.lap = 3;
    late.timeStampMs = 100000;  // more than 60 s after the last time
    // The report gives the offset of a lap's payload, not of its tag, so the header size is added
    // to the position where the tag will start.
    const size_t off1 = s.Offset() + kTagHeaderSize;
    s.Lap(l1);
    const size_t off2 = s.Offset() + kTagHeaderSize;
    s.Lap(l2);
    const size_t off3 = s.Offset() + kTagHeaderSize;
    // The same lap again. It is still among the 3 good laps, but its line ends in "*** ERROR" and
    // it raises the repeat counter.
    s.Lap(l2);
    const size_t off4 = s.Offset() + kTagHeaderSize;
    s.Lap(late);
    const size_t off5 = s.Offset() + kTagHeaderSize;
    // The payload is dropped for its length before its clock is looked at, so the zeros in it add
    // nothing to the bad clock count.
    s.Tag("LAP", Bytes(30, 0), 2);

    report::Run r = report::ParseWith(s, {"stat-lap=1"});
    ASSERT_EQ(r.result, 1);
    const std::string common = std::string("\nDate and Time: 2020, Jan 02 03:04:05\n") +
                               "\nS Channels\nidx   5" + kRpmInfo + "\nECU information\n" +
                               "\nUser information\nRacer:        \nVehicle:      \nChampionship: \nVenue "
                               "type:   \nRace Mode:    \n" +
                               "\nTrack information\nTrack name: \nTrack type: \nid   0\nguid 0\n";
    const std::string tail =
        " [   0  1  0  0  1] lapTime      83456 (1:23:456) splitTime          0 (0:00:000)";
    const std::string tail2 =
        " [   0  2  0  0  1] lapTime      24544 (0:24:544) splitTime          0 (0:00:000)";
    // Five laps are the base of the percentages: 3 good, 1 of bad length and 1 with a bad clock
    // make 60, 20 and 20. The repeat is one of the good three, so its 20 pct comes on top. Errors
    // are grouped by kind, which is why the fifth offset stands before the fourth.
    const std::string laps =
        "\n\n\nLaps in data stream\nN lap                3 [60 pct]\n" + (" 0x" + Hex10(off1)) +
        ", mclk       5000" + tail + "\n" + " 0x" + Hex10(off2) + ", mclk      30000" + tail2 + "\n" + " 0x" +
        Hex10(off3) + ", mclk      30000" + tail2 + " *** ERROR \n" + "N err bad length     1 [20 pct]\n" +
        " 0x" + Hex10(off5) + ",\n" + "N err bad mclock     1 [20 pct]\n" + " 0x" + Hex10(off4) + ",\n" +
        "N err repeat lap num 1 [20 pct]\n" + "N err repeat split num 0 [0 pct]\n";
    // Logger code 0: the name is the data path, a point and "log".
    EXPECT_EQ(report::ReadAll(r.file("run.jvq.log")), common + laps);
}

TEST(ReportLayout, CanAssemblies) {
    Session s;
    s.Date(1, 2, 2020).Time(3, 4, 5);
    Config cfg;
    cfg.Channel(Rpm());
    s.Configuration(cfg);
    s.CanS(5, 1000, Le16(7));  // complete: no error
    // The next frame is an exact copy of this one, and the offset reported is that of the copy,
    // not of the first.
    s.CanFrame(CanForm::Long, CanKind::S, 5, 1, false, {1, 2});
    const size_t offDup = s.Offset();
    s.CanFrame(CanForm::Long, CanKind::S, 5, 1, false, {1, 2});
    const size_t offHigh = s.Offset();
    // Channel 9 is not in the configuration, yet its error is listed under "M idx 9": the CAN
    // section goes by the kind and index of the frame.
    s.CanFrame(CanForm::Long, CanKind::M, 9, 2, true, {1, 2, 3, 4, 5, 6});

    report::Run r = report::ParseWith(s, {"stat-lap=1"});
    ASSERT_EQ(r.result, 1);
    const std::string expected =
        std::string("\nDate and Time: 2020, Jan 02 03:04:05\n") + "\nS Channels\nidx   5" + kRpmInfo +
        "\nCAN Msgs\nS idx 5\n" + "   Err m_err_frame_n_gia_presente" + " 1 (roughly first 100 here)  0x" +
        Hex10(offDup) + ",\n" + "M idx 9\n" + "   Err m_err_highest_frame       " +
        " 1 (roughly first 100 here)  0x" + Hex10(offHigh) + ",\n" + "\nECU information\n" +
        "\nUser information\nRacer:        \nVehicle:      \nChampionship: \nVenue type:   \nRace Mode:    "
        "\n" +
        "\nTrack information\nTrack name: \nTrack type: \nid   0\nguid 0\n" + "\n\n";
    EXPECT_EQ(report::ReadAll(r.file("run.jvq.log")), expected);
}

// The GPS sections are the trace's own writers, after the lap statistics,
// given the lap marker times and the track's reference point.
TEST(ReportLayout, GpsSections) {
    Session s;
    s.Date(3, 4, 2021).Time(5, 6, 7);
    TrackRecord tr;
    tr.name = "Loop";
    tr.id = 7;
    // Printed as lat 45 and lon 9, and used again below as the reference point handed to the
    // samples writer.
    tr.points[0] = {450000000, 90000000};
    tr.guid = 99;
    s.Track(tr);
    GpsRun(s, 1000, 1500, 100);
    LapRecord l;
    l.lap = 1;
    l.lapTimeMs = 1200;
    l.type = 1;
    // Lies between the 1000 and 1500 given to GpsRun, so the marker has samples around it.
    l.timeStampMs = 1250;
    const size_t offLap = s.Offset() + kTagHeaderSize;
    s.Lap(l);
    // No configuration is written in this test, so the text has no "S Channels" section.
    const std::string common =
        "\nDate and Time: 2021, Mar 04 05:06:07\n"
        "\nECU information\n"
        "\nUser information\nRacer:        \nVehicle:      \nChampionship: \n"
        "Venue type:   \nRace Mode:    \n"
        "\nTrack information\nTrack name: Loop\nTrack type: \nid   7\nguid 99\n"
        "lat: 45 lon: 9\n";
    _t_s_ll_i ref;
    ref.lat = 450000000;
    ref.lon = 90000000;
    const std::string marker = "1 1250 " + std::string(97, '*') + " ";

    struct Case {
        std::vector<std::string> options;
        // Which parts the report must hold; they follow one another in this order.
        bool laps, stat, samples;
    };
    for (const Case& c :
         std::vector<Case>{{{"stat-gps=1"}, false, true, false},
                           {{"gps-samples=1"}, false, false, true},
                           {{"stat-gps=1", "gps-samples=1", "stat-lap=1"}, true, true, true}}) {
        SCOPED_TRACE(c.options.size());
        report::Run r = report::ParseWith(s, c.options);
        ASSERT_EQ(r.result, 1);
        // The expected GPS text comes from the parser's own trace, so this test fixes the place of
        // the sections and the arguments they get, not their wording.
        CGPSSamples* g = r.parser->GetGpsTrace("GPS");
        ASSERT_NE(g, nullptr);
        std::ostringstream gps;
        if (c.stat) g->StampaStatGPSinDati(gps);
        if (c.samples) g->StampaCampGPS(gps, c.laps ? std::vector<u32>{1250} : std::vector<u32>{}, ref);
        std::string laps;
        if (c.laps)
            laps = "\n\n\nLaps in data stream\nN lap                1 [100 pct]\n 0x" + Hex10(offLap) +
                   ", mclk       1250 [   0  1  0  0  1] lapTime       1200 (0:01:200) splitTime          0 "
                   "(0:00:000)\nN err bad length     0 [0 pct]\nN err bad mclock     0 [0 pct]\n"
                   "N err repeat lap num 0 [0 pct]\nN err repeat split num 0 [0 pct]\n";
        const std::string text = report::ReadAll(r.file("run.jvq.log"));
        EXPECT_EQ(text, common + laps + gps.str());
        // Two empty texts would also compare equal, so the writers must have produced something.
        EXPECT_NE(gps.str(), "");
        // The lap marker shows only when the lap statistics give the times.
        EXPECT_EQ(text.find(marker) != std::string::npos, c.laps && c.samples);
    }
}

// Type and format names (unknown values included), a channel renamed as a
// duplicate, and a packet channel that has no parsed channel.
TEST(ReportLayout, ChannelTablesRenamedAndPacketChannels) {
    struct Def {
        uint16_t number;
        const char* name;
        uint32_t fid;
        int32_t type, format, raw;
    };
    Session s;
    s.Date(1, 2, 2020).Time(3, 4, 5);
    Config cfg;
    // 77 and 34 have no name and give the "UNKNOWN" texts. The first two channels share name and
    // fid and become "RPM dup 1" and "RPM dup 2" in the statistics, while the table keeps "RPM".
    // The third fid is printed as 1306, which is 26 + 10 * 128.
    for (const Def& d : {Def{1, "RPM", Fid(15), 77, 34, 26}, Def{2, "RPM", Fid(15), -536, -1, 35},
                         Def{3, "Best", Fid(26, 10, 0), 102, 14, 13}}) {
        ChannelDef c;
        c.number = d.number;
        c.name = d.name;
        c.fid = d.fid;
        c.type = d.type;
        c.format = d.format;
        c.rawFormat = d.raw;
        cfg.Channel(c);  // 100000 us, 2 bytes, stored
    }
    s.Configuration(cfg);
    report::Run r = report::ParseWith(s, {"stat-misure=1"});
    ASSERT_EQ(r.result, 1);
    const std::string zeros = " / device_code     0 / ";
    const std::string ids = "id_in_device     0 / device_serial          0 / fp_code ";
    const std::string stat = " memo=1 " + std::string(" id=   1 ") + " device_code=       0 " +
                             " id_in_device=  0 " + " device_serial=       0 ";
    // The three channels of 100000 us give 10 Hz each, and "Tot Hz: 30" includes the one marked
    // "Not parsed here". As no sample is logged, there are neither counts nor a quality part.
    const std::string expected =
        std::string("\nDate and Time: 2020, Jan 02 03:04:05\n") + "\nS Channels\n" + "idx   1 / id   1" +
        zeros + "UNKNOWN TYPE !!!!!!! " + ids + "        15 / RPM" + B(27) +
        " / fmt   UNKNOWN FORMAT !!!!!!!!!!!!!! " + "raw   KSMPL_FMT_TOTAL_ODOMETER" + B(6) + "\n" +
        "idx   2 / id   2" + zeros + "kTIPO_CH_TS3_GENERIC" + B(1) + ids + "        15 / RPM" + B(27) +
        " / fmt   kSMPL_FMT_VOID" + B(16) + "raw   kSMPL_FMT_GPS_QEL_v2" + B(10) + "\n" + "idx   3 / id   3" +
        zeros + "kTIPO_CH_CAN2_OUTPUT" + B(1) + ids + "      1306 / Best" + B(26) +
        " / fmt   kSMPL_FMT_BITFIELD_16_killed" + B(2) + "raw   kSMPL_FMT_BITFIELD_8" + B(10) + "\n" +
        "\nECU information\n" +
        "\nUser information\nRacer:        \nVehicle:      \nChampionship: \nVenue type:   \nRace Mode:    "
        "\n" +
        "\nTrack information\nTrack name: \nTrack type: \nid   0\nguid 0\n" + "\nRPM" + B(27) +
        "-> RPM dup 1" + B(21) + "  10 Hz " + stat + "\nRPM" + B(27) + "-> RPM dup 2" + B(21) + "  10 Hz " +
        " memo=1  id=   2  device_code=       0  id_in_device=  0  device_serial=       0 " + "\nBest" +
        B(26) + "Not parsed here" + B(15) + "\n\nTot Hz: 30";
    EXPECT_EQ(report::ReadAll(r.file("run.jvq.log")), expected);
}

struct NameCase {
    const char* what;
    std::vector<std::vector<Identity>> sources;  // one "SRC" tag each
    std::string name;
};

TEST(ReportLayout, FileNameFromTheMainIdentity) {
    // A part that is zero or not given is left out of the name together with its point. The first
    // version number is printed as it is and the next two with two digits, so {1, 0, 0} becomes
    // 1.00.00.
    const std::vector<NameCase> cases = {
        {"no identity", {}, "run.jvq.log"},
        {"logger code 0", {{Ident(0, 55, {1, 2, 3})}}, "run.jvq.log"},
        {"unknown device", {{Ident(999, 5, {1, 2, 3})}}, "run.jvq.log"},
        {"name, serial, firmware", {{Ident(4, 1234, {1, 2, 3})}}, "run.jvq.Device 4.1234.FW.1.02.03.log"},
        {"name and hardware only", {{Ident(4, 0, {}, {1, 0, 0})}}, "run.jvq.Device 4.HW.1.00.00.log"},
        {"lowest logger id first, its first record",
         {{Ident(5, 900)}, {Ident(4, 100), Ident(6, 300)}},
         "run.jvq.Device 4.100.log"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        for (const auto& ids : c.sources) s.Source(ids);
        // Names from the file never reach the path.
        s.Vehicle("../../evil").Racer("/tmp/evil").Date(1, 2, 2020);
        report::Run r = report::ParseWith(s, {"stat-lap=1"});
        // The parser is destroyed before the folder is listed, so the names are those of the files
        // that outlive it.
        r.parser.reset();
        // Comparing the whole set also catches an extra file left beside the input and the report.
        EXPECT_EQ(report::List(r.dir->path()), (std::set<std::string>{"run.jvq", c.name}));
    }
}

}  // namespace
