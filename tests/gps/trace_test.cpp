/*
 * Checks how a trace takes in GPS records, counts errors, shifts its times and prints reports. A
 * sample arrives by pointer with a logger time in microseconds and a length, as a whole record, or
 * as a bare solution with a clock. It may be skipped as a repeat, stored, repaired, dropped or
 * cause a restart, and the statistics tell which. Except after a wrong length, even a dropped
 * sample becomes the last one, with which the next is compared, so the order of calls matters.
 * Offsets of faulty records are counted from the base address given to the constructor.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "GPSSamples-libxml2.h"
#include "GPSSamples.h"
#include "gps_test_util.h"
#include "log.h"

using namespace gpstest;

namespace {

// A data buffer with records written at chosen offsets, as in a file image.
struct Image {
    // Must not be resized while a trace uses it, or the base address and the pointers from Put
    // become invalid.
    std::vector<u8> bytes = std::vector<u8>(4096, 0);
    // There is no range check: off plus the record size must stay within the 4096 bytes.
    const u8* Put(size_t off, const _t_QEL_GPS_SOL_Msg& r) {
        std::memcpy(&bytes[off], &r, sizeof r);
        return &bytes[off];
    }
    const u8* base() const { return bytes.data(); }
};

bool SameBytes(const _t_QEL_GPS_SOL_Msg& a, const _t_QEL_GPS_SOL_Msg& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Global because the hook is a plain function without a context argument; clear it before use.
std::vector<std::string> g_logged;
void Hook(int, const char* text) {
    g_logged.push_back(text);
}

}  // namespace

TEST(GpsTrace, WrongLengthIsListedByOffsetAndRefused) {
    Image img;
    CGPSSamplesLibXml2 trace(img.base());
    const u8* ok = img.Put(0, Sol(100));
    ASSERT_TRUE(trace.AddSampleQelByPtr(1000000, ok, 56));
    const _t_QEL_GPS_SOL_Msg last = trace.GetUltimoCampione();
    const u8* p = img.Put(200, Sol(200));
    // One length below and one above the accepted 56. The same record is offered twice, so its
    // offset is listed twice, and neither the stored samples nor the last one change.
    for (u32 len : {52u, 60u}) EXPECT_FALSE(trace.AddSampleQelByPtr(1000000, p, len));
    EXPECT_EQ(trace.GetCampioni().size(), 1u);
    EXPECT_TRUE(SameBytes(trace.GetUltimoCampione(), last));
    EXPECT_EQ(trace.GetStatistiche().bad_length, (std::vector<u64>{200, 200}));
    EXPECT_EQ(trace.GetStatistiche().n_ok, 1u);
}

TEST(GpsTrace, OffsetsOfWrongLengthsAreTakenModulo2To32) {
    std::vector<u8> buf(128);
    // A data base 4 GiB + 16 bytes before the record (never dereferenced).
    const std::uintptr_t rec = reinterpret_cast<std::uintptr_t>(buf.data());
    // Computed on integers, as pointer arithmetic this far outside the vector is undefined. The
    // offset is 0x100000010, of which a wrong length keeps the low 32 bits, 0x10. This needs
    // 64-bit addresses.
    const u8* base = reinterpret_cast<const u8*>(rec - 0x100000010ull);
    CGPSSamples trace(base);
    EXPECT_FALSE(trace.AddSampleQelByPtr(0, buf.data(), 10));
    ASSERT_EQ(trace.GetStatistiche().bad_length.size(), 1u);
    EXPECT_EQ(trace.GetStatistiche().bad_length[0], 0x10u);
    // A clock error keeps the full offset.
    _t_QEL_GPS_SOL_Msg r = Sol(5000);
    std::memcpy(buf.data(), &r, sizeof r);
    // Logger time 0 allows a clock of up to 1000 ms, so 5000 fails, and there is no earlier sample
    // to repair it from.
    EXPECT_FALSE(trace.AddSampleQelByPtr(0, buf.data(), 56));
    ASSERT_EQ(trace.GetStatistiche().err_clock_definitivi.size(), 1u);
    EXPECT_EQ(trace.GetStatistiche().err_clock_definitivi[0]->offset, 0x100000010ull);
}

TEST(GpsTrace, RepeatIsSkipped) {
    Image img;
    CGPSSamples trace(img.base());
    const u8* p = img.Put(0, Sol(100, 3, 2000, 5000));
    EXPECT_TRUE(trace.AddSampleQelByPtr(1000000, p, 56));
    EXPECT_FALSE(trace.AddSampleQelByPtr(1000000, p, 56));
    EXPECT_EQ(trace.GetCampioni().size(), 1u);
    EXPECT_EQ(trace.GetStatistiche().n_ok, 1u);

    // The ways of adding share one last sample, so a record stored by pointer is recognised when
    // it comes by handle.
    trace.AddSampleQelByHandle(Sol(100, 3, 2000, 5000));
    EXPECT_EQ(trace.GetCampioni().size(), 1u);
    // The clock 777 differs from the stored 100, yet the sample is skipped: here the solution
    // decides, not the clock.
    trace.AddSampleUbxByHandle(777, Sol(100, 3, 2000, 5000).sol);  // same payload
    EXPECT_EQ(trace.GetCampioni().size(), 1u);
    EXPECT_EQ(trace.GetStatistiche().n_ok, 1u);
}

TEST(GpsTrace, ClockLimitAndUnrepairableClock) {
    Image img;
    CGPSSamples trace(img.base());
    // Limit: 10000000 us / 1000 + 1000 = 11000 ms.
    EXPECT_TRUE(trace.AddSampleQelByPtr(10000000, img.Put(0, Sol(11000, 3, 2000, 1000)), 56));
    const _t_QEL_GPS_SOL_Msg late = Sol(11001, 3, 2001, 2000);  // other week: no usable GPS time
    EXPECT_FALSE(trace.AddSampleQelByPtr(10000000, img.Put(56, late), 56));
    EXPECT_EQ(trace.GetCampioni().size(), 1u);
    const auto& dropped = trace.GetStatistiche().err_clock_definitivi;
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0]->mclk, 11001u);
    // The expected clock is the logger time in milliseconds, 10000000 / 1000, without the margin
    // of 1000.
    EXPECT_EQ(dropped[0]->mclk_atteso, 10000u);
    EXPECT_EQ(dropped[0]->offset, 56u);
    // The dropped record is now the last sample, so offering it again would count as a repeat.
    EXPECT_TRUE(SameBytes(trace.GetUltimoCampione(), late));
    EXPECT_EQ(trace.GetStatistiche().n_ok, 1u);
}

TEST(GpsTrace, ClockRepairedFromGpsTime) {
    Image img;
    CGPSSamples trace(img.base());
    // The good sample to repair from: clock 9000 ms at iTOW 500000.
    ASSERT_TRUE(trace.AddSampleQelByPtr(9000000, img.Put(0, Sol(9000, 3, 2000, 500000)), 56));
    const u8* p = img.Put(112, Sol(50000, 3, 2000, 500200));
    // The limit is 9100 + 1000 = 10100, so 50000 is too late. The iTOW is 200 ms after the stored
    // one in the same week, so the clock becomes 9000 + 200 = 9200. The result is false although
    // the sample is stored, so false does not mean it was lost.
    EXPECT_FALSE(trace.AddSampleQelByPtr(9100000, p, 56));
    ASSERT_EQ(trace.GetCampioni().size(), 2u);
    EXPECT_EQ(trace.GetCampioni()[1].mclk, 9200u);
    EXPECT_EQ(trace.GetUltimoCampione().mclk, 9200u);
    const auto& fixed = trace.GetStatistiche().err_clock_corretti;
    ASSERT_EQ(fixed.size(), 1u);
    EXPECT_EQ(fixed[0]->mclk, 50000u);
    EXPECT_EQ(fixed[0]->mclk_atteso, 9100u);
    EXPECT_EQ(fixed[0]->offset, 112u);
    // A repaired sample counts as ok in addition to its entry among the fixed clocks.
    EXPECT_EQ(trace.GetStatistiche().n_ok, 2u);

    // Offered again: no repeat of the repaired record, no later iTOW: dropped.
    EXPECT_FALSE(trace.AddSampleQelByPtr(9100000, p, 56));
    EXPECT_EQ(trace.GetCampioni().size(), 2u);
    EXPECT_EQ(trace.GetStatistiche().err_clock_definitivi.size(), 1u);
    EXPECT_EQ(trace.GetUltimoCampione().mclk, 50000u);
    // A third time it is a repeat.
    EXPECT_FALSE(trace.AddSampleQelByPtr(9100000, p, 56));
    EXPECT_EQ(trace.GetStatistiche().err_clock_definitivi.size(), 1u);
    EXPECT_EQ(trace.GetStatistiche().err_clock_corretti.size(), 1u);
}

TEST(GpsTrace, BadFixWithCorrectClockIsStoredAndCounted) {
    Image img;
    CGPSSamples trace(img.base());
    EXPECT_TRUE(trace.AddSampleQelByPtr(5000000, img.Put(0, Sol(5000, 2)), 56));
    // These two calls take no logger time, so the clock limit cannot apply to them.
    trace.AddSampleQelByHandle(Sol(5100, 0));
    trace.AddSampleUbxByHandle(5200, Sol(0, 2, 2000, 9).sol);
    EXPECT_EQ(trace.GetCampioni().size(), 3u);
    EXPECT_EQ(trace.GetStatistiche().n_err_fix, (std::map<u8, u32>{{0, 1}, {2, 2}}));
    EXPECT_EQ(trace.GetStatistiche().NumErrFix(), 3u);
    EXPECT_EQ(trace.GetStatistiche().n_ok, 0u);
    // A trace is valid even if it holds nothing but bad fixes.
    EXPECT_TRUE(trace.IsTracciaValida());
    // No good solution to repair from: a late bad fix is dropped.
    EXPECT_FALSE(trace.AddSampleQelByPtr(5000000, img.Put(56, Sol(9000, 2)), 56));
    EXPECT_EQ(trace.GetCampioni().size(), 3u);
}

TEST(GpsTrace, GoingBackInTimeNearTheStartRestarts) {
    enum Path { kByPtr, kByHandle, kUbx };
    struct Case {
        Path path;
        int before;  // records stored before the one going back
        size_t after;
        u32 resets;
    };
    // The border lies between 28 and 29 stored samples. A restart discards the stored samples and
    // also the one going back, leaving 0; with 29 the sample is appended despite its earlier
    // clock, making 30.
    const Case cases[] = {{kByPtr, 28, 0, 1},  {kByHandle, 28, 0, 1},  {kUbx, 28, 0, 1},
                          {kByPtr, 29, 30, 0}, {kByHandle, 29, 30, 0}, {kUbx, 29, 30, 0},
                          {kByHandle, 1, 0, 1}};
    for (const auto& c : cases) {
        Image img;
        CGPSSamples trace(img.base());
        for (int i = 0; i < c.before; ++i) trace.AddSampleQelByHandle(Sol(1000 + 100 * i, 3, 2000, i));
        // The iTOW 99999 matches no earlier sample, so this is no repeat, and by pointer the clock
        // 500 is below the limit of 600 + 1000. What remains to be tested is the step back.
        const _t_QEL_GPS_SOL_Msg back = Sol(500, 3, 2000, 99999);
        switch (c.path) {
            case kByPtr:
                // The result is true even when the restart discards the sample.
                EXPECT_TRUE(trace.AddSampleQelByPtr(600000, img.Put(0, back), 56));
                break;
            case kByHandle:
                trace.AddSampleQelByHandle(back);
                break;
            case kUbx:
                trace.AddSampleUbxByHandle(back.mclk, back.sol);
                break;
        }
        EXPECT_EQ(trace.GetCampioni().size(), c.after) << c.path << " " << c.before;
        EXPECT_EQ(trace.GetStatistiche().n_reset, c.resets) << c.path << " " << c.before;
        // The sample that causes the restart is counted as ok, and the counter is not cleared, so
        // n_ok can exceed the number of stored samples.
        EXPECT_EQ(trace.GetStatistiche().n_ok, static_cast<u32>(c.before + 1));
        EXPECT_EQ(trace.GetUltimoCampione().mclk, 500u);
    }
    // A bad solution going back never restarts.
    CGPSSamples trace(nullptr);
    trace.AddSampleQelByHandle(Sol(1000));
    trace.AddSampleQelByHandle(Sol(500, 1));
    EXPECT_EQ(trace.GetCampioni().size(), 2u);
    EXPECT_EQ(trace.GetStatistiche().n_reset, 0u);
}

TEST(GpsTrace, TimeShifts) {
    CGPSSamples trace(nullptr);
    trace.AddSampleQelByHandle(Sol(3000, 3, 1999, 1));
    trace.AddSampleQelByHandle(Sol(5000, 3, 1999, 2));
    // The arguments are the old and the new start in microseconds; the clocks move by the
    // difference, here -3000 ms.
    trace.ImpostaNuovoInizio(5000000, 2000000);
    EXPECT_EQ(trace.GetCampioni()[0].mclk, 0u);
    EXPECT_EQ(trace.GetCampioni()[1].mclk, 2000u);
    // 1999 us is cut to 1 ms. Shifts add up, so the clocks are now 1 and 2001.
    trace.ImpostaNuovoInizio(0, 1999);
    EXPECT_EQ(trace.GetCampioni()[0].mclk, 1u);
    trace.ImpostaNuovoInizio(0, 3000000);
    EXPECT_EQ(trace.GetCampioni()[0].mclk, 3001u);
    // The clocks are in milliseconds, these two limits in microseconds.
    EXPECT_EQ(trace.GetTempoMinimo(), 3001000u);
    EXPECT_EQ(trace.GetTempoMassimo(), 5001000u);

    // Logger start 1000 ms at GPS week 2000, 604799000 ms.
    trace.ImpostaNuovoInizio(1000, 0);  // back to 3000 and 5000
    // The first sample is 3000 - 1000 = 2000 ms after the start. 604799000 + 2000 = 604801000
    // exceeds the week of 604800000, so it gets week 2001 and iTOW 1000. The result 5000 is the
    // clock of the last sample.
    EXPECT_EQ(trace.ImpostaNuovoStartDopoGPS(1000, 2000, 604799000), 5000u);
    EXPECT_EQ(trace.GetCampioni()[0].sol.week, 2001);
    EXPECT_EQ(trace.GetCampioni()[0].sol.iTOW, 1000u);
    EXPECT_EQ(trace.GetCampioni()[1].sol.week, 2001);
    EXPECT_EQ(trace.GetCampioni()[1].sol.iTOW, 3000u);
    s16 week;
    u32 tow;
    trace.GetUltimoTempoGPS(week, tow);
    EXPECT_EQ(week, 2001);
    EXPECT_EQ(tow, 3000u);

    // Exactly one week stays in the week.
    EXPECT_EQ(trace.ImpostaNuovoStartDopoGPS(3000, 7, 604800000), 5000u);
    EXPECT_EQ(trace.GetCampioni()[0].sol.week, 7);
    EXPECT_EQ(trace.GetCampioni()[0].sol.iTOW, 604800000u);
    EXPECT_EQ(trace.GetCampioni()[1].sol.week, 8);
    EXPECT_EQ(trace.GetCampioni()[1].sol.iTOW, 2000u);
}

TEST(GpsTrace, EmptyTrace) {
    CGPSSamples trace(nullptr);
    // On an empty trace the minimum is above the maximum, so check for samples before taking the
    // difference of the two.
    EXPECT_EQ(trace.GetTempoMinimo(), std::numeric_limits<u64>::max());
    EXPECT_EQ(trace.GetTempoMassimo(), 0u);
    s16 week = 5;
    u32 tow = 5;
    trace.GetUltimoTempoGPS(week, tow);
    EXPECT_EQ(week, 0);
    EXPECT_EQ(tow, 0u);
    EXPECT_FALSE(trace.IsTracciaValida());
    EXPECT_EQ(trace.ImpostaNuovoStartDopoGPS(0, 1, 2), 0u);
    std::ostringstream out;
    trace.StampaCampGPS(out, {100, 200}, _t_s_ll_i());
    trace.StampaStatGPSinDati(out);
    EXPECT_EQ(out.str(), "");
}

TEST(GpsTrace, GoodSamplesInBothForms) {
    CGPSSamples trace(nullptr);
    // Odd i gets fix 3 and even i fix 1, so the good samples are those with iTOW 1, 3 and 5.
    for (u32 i = 0; i < 6; ++i) trace.AddSampleQelByHandle(Sol(1000 + i, (i % 2) ? 3 : 1, 2000, i));
    std::vector<const _t_QEL_GPS_SOL_Msg*> v(1, nullptr);
    trace.GetGoodSamples(v);
    ASSERT_EQ(v.size(), 4u);  // not cleared first
    EXPECT_EQ(v[1]->sol.iTOW, 1u);
    EXPECT_EQ(v[3]->sol.iTOW, 5u);

    _t_QEL_GPS_SOL_Msg* arr = new _t_QEL_GPS_SOL_Msg[2];
    arr[0].mclk = 11;
    arr[1].mclk = 22;
    u32 count = 2;
    // Array and count are both updated: the three good samples follow the two old entries in a
    // larger array, making 5. Pointers into the old array must not be used afterwards, and the
    // caller releases the new one with delete[].
    trace.GetGoodSamples(arr, count);
    ASSERT_EQ(count, 5u);
    EXPECT_EQ(arr[0].mclk, 11u);
    EXPECT_EQ(arr[1].mclk, 22u);
    EXPECT_EQ(arr[2].sol.iTOW, 1u);
    EXPECT_EQ(arr[4].sol.iTOW, 5u);
    delete[] arr;
}

TEST(GpsTrace, GoodSamplesArrayWithNothingToCopyLogs) {
    g_logged.clear();
    qel::SetLogHook(Hook);
    CGPSSamples trace(nullptr);
    trace.AddSampleQelByHandle(Sol(1000, 0));
    _t_QEL_GPS_SOL_Msg dummy;
    // Points to a local variable, not to the heap, so without good samples the call must neither
    // free nor replace it.
    _t_QEL_GPS_SOL_Msg* arr = &dummy;
    u32 count = 0;
    trace.GetGoodSamples(arr, count);
    // Removed before the checks, so that later tests do not write to g_logged.
    qel::SetLogHook(nullptr);
    EXPECT_EQ(arr, &dummy);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(g_logged, (std::vector<std::string>{"ERROR: nothing to alloc"}));
}

TEST(GpsTraceReport, StatisticsText) {
    SStatGPS st;
    // The shares refer to 8 + 1 + 1 + 2 + 0 = 12 samples: 8 of 12 is 66.6667 and 1 of 12 is
    // 8.33333. Resets are not part of the total.
    st.n_ok = 8;
    st.err_clock_definitivi.emplace_back(new SErrMClock(11001, 10000, 0x38));
    st.err_clock_corretti.emplace_back(new SErrMClock(50000, 9100, 0xabc));
    st.n_err_fix[0] = 2;
    std::ostringstream out;
    CGPSSamples::StampaStatGPS("Title", out, st);
    const std::string pad33(33, ' ');
    const std::string expected =
        "\nTitle\n"
        "N ok                       8 [66.6667 pct]\n"
        "N err clock definitely     1 [8.33333 pct]\n" +
        pad33 + "mclk 11001 last mclk OK 10000 0x0000000038\n" +
        "N err clock fixed          1 [8.33333 pct]\n" + pad33 +
        "mclk 50000 last mclk OK 9100 0x0000000abc\n" + "N err fix                  2 [16.6667 pct]\n" +
        pad33 + "fix 0 N err 2 [16.6667 pct]\n" +
        "N err bad length           0 [0 pct]\n"
        "N reset                    0\n";
    EXPECT_EQ(out.str(), expected);
}

TEST(GpsTraceReport, StatisticsOfATraceWithBadLengths) {
    Image img;
    CGPSSamples trace(img.base());
    trace.AddSampleQelByPtr(0, img.Put(0, Sol(100)), 56);
    trace.AddSampleQelByPtr(0, img.base() + 0x40, 12);
    trace.AddSampleQelByPtr(0, img.base() + 0x1F0, 0);
    // Empties the trace, but the counters stay and the report is still printed, unlike for a trace
    // that never received a sample. The total is 2 ok and 2 bad lengths, hence 50 percent each.
    trace.AddSampleQelByHandle(Sol(50));  // back in time: restart
    std::ostringstream out;
    trace.StampaStatGPSinDati(out);
    const std::string expected =
        "\nGPS samples in normal data stream\n"
        "N ok                       2 [50 pct]\n"
        "N err clock definitely     0 [0 pct]\n"
        "N err clock fixed          0 [0 pct]\n"
        "N err fix                  0 [0 pct]\n"
        "N err bad length           2 [50 pct]\n"
        " 0x0000000040, 0x00000001f0,\n"
        "N reset                    1\n";
    EXPECT_EQ(out.str(), expected);
}

TEST(GpsTraceReport, SampleLineFields) {
    double xyz[3];
    RefLLHtoECEF(45.0, 9.0, 0.0, xyz);
    _t_QEL_GPS_SOL_Msg r = Sol(1000, 3, 2000, 500000);
    r.sol.numSV = 7;
    r.sol.pAcc = 250;
    r.sol.sAcc = 40;
    r.sol.pDOP = 150;
    r.sol.ecefX = Cm(xyz[0]);
    r.sol.ecefY = Cm(xyz[1]);
    r.sol.ecefZ = Cm(xyz[2]);
    // With the next line, 300 and 400 cm/s combine to 500 cm/s, printed as speed 5.
    r.sol.ecefVX = 300;
    r.sol.ecefVY = 400;
    const s32 ecef[3] = {r.sol.ecefX, r.sol.ecefY, r.sol.ecefZ};
    double ll[2];
    // The reference is the sample's own position, converted by the library itself, so the printed
    // distance is 0.
    gpsConvECEFtoLL(ecef, ll);
    std::ostringstream out;
    // The brackets hold the steps from the previous sample: 1000 - 900 and 500000 - 499900. Both
    // are 100, hence the mark ==.
    CGPSSamples::StampaCampione(out, &r, 900, 499900, _t_s_ll_d(ll[0], ll[1]));
    const std::string expected =
        " == mclk       1000 [       100] ITOW     500000 [       100] week  2000 -FIX- 3 nSV  7"
        " Pacc        250 Sacc     40 PDOP   150 ECEF " +
        std::to_string(r.sol.ecefX) + "," + std::to_string(r.sol.ecefY) + "," + std::to_string(r.sol.ecefZ) +
        " dist 0 speed 5\n";
    EXPECT_EQ(out.str(), expected);

    // Logger and GPS clocks drifting apart by more than 2 ms, no fix.
    struct Case {
        u32 prevMs, prevItow;
        const char* mark;
    };
    // The mark compares the clock step with the iTOW step: 3 against 0 gives ++, 0 against 3 gives
    // --, and 2 against 2 gives ==.
    const Case cases[] = {{997, 500000, " ++"}, {1000, 499997, " --"}, {998, 499998, " =="}};
    r.sol.gpsFix = 2;
    for (const auto& c : cases) {
        std::ostringstream o;
        CGPSSamples::StampaCampione(o, &r, c.prevMs, c.prevItow, _t_s_ll_d(ll[0], ll[1]));
        EXPECT_EQ(o.str().substr(0, 3), c.mark);
        EXPECT_NE(o.str().find(" NoFix 2 "), std::string::npos);
    }
}

TEST(GpsTraceReport, SampleReportWithLapMarkers) {
    CGPSSamples trace(nullptr);
    trace.AddSampleQelByHandle(Sol(1000, 3, 2000, 1000));
    trace.AddSampleQelByHandle(Sol(2000, 1, 2000, 2000));
    trace.AddSampleQelByHandle(Sol(3000, 3, 2000, 3000));
    std::ostringstream out;
    _t_s_ll_i ref;
    ref.lat = 450000000;
    ref.lon = 90000000;
    // A marker line comes before the first sample whose clock has reached it, even if equal, as
    // with 3000. Both 1500 and 1700 fall between the first two samples, but one line appears
    // there, and 3000 is then numbered 2.
    trace.StampaCampGPS(out, {1500, 1700, 3000}, ref);
    std::istringstream in(out.str());
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "GPS samples");
    // The 21 characters end at the opening bracket, so the step from the previous sample is not
    // checked here.
    EXPECT_EQ(lines[2].substr(0, 21), " == mclk       1000 [");
    const std::string stars(97, '*');
    EXPECT_EQ(lines[3], "1 1500 " + stars + " ");
    EXPECT_EQ(lines[4].substr(0, 21), " == mclk       2000 [");
    EXPECT_EQ(lines[5], "2 3000 " + stars + " ");
    EXPECT_EQ(lines[6].substr(0, 21), " == mclk       3000 [");
    EXPECT_NE(lines[4].find(" NoFix 1 "), std::string::npos);  // bad solutions are listed too
}
