/*
 * Builds small run files in memory and checks what CMvq derives from them: file length, date,
 * statistics, filters, sensor lookups, speed and GPS checks, array allocation and channel
 * pointers. The last test covers the fraction arithmetic of CFrazioni. A test reaches the model in
 * one of two ways: it copies header or name records straight into a Model when no samples are
 * needed, or passes the whole run through Load when measures, laps or runs are read. Where one
 * Model serves several steps of a test, the later checks build on the earlier changes.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>

#include "Frazioni.h"
#include "Mvq.h"
#include "mvq_test_support.h"

namespace {

using fixture::MvqRun;
using mvq_test::FloatMeasure;
using mvq_test::Load;
using mvq_test::Model;
using mvq_test::Samples;
using mvq_test::StoredMeasure;

// A run of the version with two measures (500 raw samples), three laps, one
// run when the version has runs, and a tail of 100 bytes after the samples.
MvqRun LengthRun(uint16_t version, int laps = 3) {
    MvqRun r(version);
    // Below version 400 the samples are given as floats, from 400 on as 16-bit raw values; there
    // the 500 samples make 1000 raw bytes.
    if (version < 400) {
        r.Measure("A", "", 1, 3).Floats(std::vector<float>(300, 1.0f));
        r.Measure("B", "", 1, 3).Floats(std::vector<float>(200, 1.0f));
    } else {
        r.Measure("A", "", 1, 2).Raw(std::vector<uint16_t>(300, 1));
        r.Measure("B", "", 1, 2).Raw(std::vector<uint16_t>(200, 1));
    }
    for (int i = 0; i < laps; ++i) r.Lap(10000);
    if (version >= 600) r.Run(1);
    if (version == 550) r.tail = fixture::Bytes(100, 0);
    if (version == 500) {
        fixture::MemoryImage img;
        img.Enable(0).Sequence({0}).Samples({1, 2, 3}).End();
        r.image = img.Build();
    }
    return r;
}

TEST(CalcolaLunghezzaFile, PerVersionAsTheFilesAreLaidOut) {
    struct Case {
        uint16_t version;
        int laps;
        uint32_t want;  // 0: the size of the file the writer lays out
    };
    // The literal 10472 is 2276 fixed bytes + 2 measures * 1088 + 3 laps * 296 + 1 run * 4132 +
    // 1000 raw bytes.
    const Case cases[] = {
        {100, 3, 510 + 1400 + 414 + 0},  // raw bytes are rebuilt on reading
        {320, 3, 510 + 1400 + 414 + 0},
        {400, 3, 0},
        {451, 3, 0},
        {500, 3, 0},
        {550, 3, 0},
        {550, 7928, 0},  // the lap records end on a 64 KiB boundary
        {600, 3, 10472},
        {700, 3, 10472},
    };
    for (const auto& c : cases) {
        const MvqRun r = LengthRun(c.version, c.laps);
        const size_t built = r.Build().size();
        Model m;
        const MvqRun x = r.Resolved();
        // Only the two headers are copied and nothing is loaded, so the length has to come from
        // their counts, plus the image length set next for versions 500 and 550.
        m.mvq.m_descprova = x.header;
        m.mvq.m_descprova2 = x.header2;
        if (c.version == 500) m.mvq.m_dwLenImmagine = static_cast<uint32_t>(r.image.size());
        if (c.version == 550) m.mvq.m_dwLenImmagine = 100;
        const uint32_t want = c.want ? c.want : static_cast<uint32_t>(built);
        EXPECT_EQ(m.mvq.CalcolaLunghezzaFile(), want) << c.version << " laps " << c.laps;
        EXPECT_EQ(m.mvq.CalcolaLunghezzaFile64(), int64_t(want)) << c.version << " laps " << c.laps;
        // This ties the literal lengths of 600 and 700 to the bytes really written; rows with a
        // want of 0 already took the built size. Below 400 the two may differ, because the length
        // counts raw bytes where the file was given floats.
        if (c.version >= 400 && c.version != 500) {
            EXPECT_EQ(built, want) << c.version;
        }
    }
}

// The sum is 4,584,409,556, beyond 32 bits. The 64-bit form must return it whole, while the 32-bit
// form keeps the low part: 4,584,409,556 - 4,294,967,296 = 289,442,260.
TEST(CalcolaLunghezzaFile, SixtyFourBitFormDoesNotWrap) {
    Model m;
    m.mvq.m_descprova.wVersione = 600;
    m.mvq.m_descprova.nMisure = 30000;
    m.mvq.m_descprova.nGiri = 30000;
    m.mvq.m_descprova2.nRun = 60000;
    m.mvq.m_descprova.dwDimRaw = 0xFFFFFFF0u;
    const int64_t want = 2276 + 1088LL * 30000 + 296LL * 30000 + 4132LL * 60000 + 0xFFFFFFF0LL;
    EXPECT_EQ(m.mvq.CalcolaLunghezzaFile64(), want);
    EXPECT_EQ(m.mvq.CalcolaLunghezzaFile(), static_cast<uint32_t>(want));
    // Counts read as negative give a length below the fixed part.
    m.mvq.m_descprova.nMisure = -1;
    m.mvq.m_descprova.nGiri = 0;
    m.mvq.m_descprova2.nRun = 0;
    m.mvq.m_descprova.dwDimRaw = 0;
    // With every other count at zero, a measure count of -1 takes one record off the fixed part
    // and gives 1188, so a caller can meet a length smaller than the headers.
    EXPECT_EQ(m.mvq.CalcolaLunghezzaFile64(), 2276 - 1088);
}

TEST(GetDataOraFile, HeaderDateText) {
    struct Case {
        std::string text;
        int y, mo, d, h, mi, s;
    };
    // A full field: 40 characters and no terminator, the seconds' digits
    // running to its end.
    const std::string full = "1-2-03 4:5:" + std::string(28, '0') + "3";
    // The text runs day, month, year. Short years get a century (95 gives 1995, 89 gives 2089, 07
    // gives 2007), then each value is held to its range: years to 1900..2100, day 40 to 31, month
    // 13 to 12, hour 24 to 23. Extreme years must end at those limits rather than wrap.
    const Case cases[] = {
        {"5-3-07 14:02:09", 2007, 3, 5, 14, 2, 9},
        {"31-12-95 23:59:59", 1995, 12, 31, 23, 59, 59},
        {"1-1-2015 0:0:0", 2100, 1, 1, 0, 0, 0},
        {"1-1-2147483647 0:0:0", 2100, 1, 1, 0, 0, 0},
        {"1-1--2147483648 0:0:0", 1900, 1, 1, 0, 0, 0},
        {"40-13-89 24:60:61", 2089, 12, 31, 23, 59, 59},
        {"1-1-99999999999999 1:1:1", 2100, 1, 1, 1, 1, 1},
        {full, 2003, 2, 1, 4, 5, 3},
        {"7-8", 2000, 8, 7, 0, 0, 0},  // the fields that do not parse keep the caller's values
    };
    ASSERT_EQ(full.size(), 40u);
    for (const auto& c : cases) {
        MvqRun r(600);
        r.Date(c.text);
        Model m;
        m.mvq.m_descprova = r.header;
        // What follows the field must not be read into it.
        m.mvq.m_descprova.dwLunghezzaFile = 0x39393939u;
        // The zeros are part of the "7-8" row: the year stays 0, which then gets its century like
        // a parsed one and becomes 2000.
        int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
        m.mvq.GetDataOraFile(y, mo, d, h, mi, s);
        EXPECT_EQ(y, c.y) << c.text;
        EXPECT_EQ(mo, c.mo) << c.text;
        EXPECT_EQ(d, c.d) << c.text;
        EXPECT_EQ(h, c.h) << c.text;
        EXPECT_EQ(mi, c.mi) << c.text;
        EXPECT_EQ(s, c.s) << c.text;
    }
    MvqRun r(600);
    r.Date("5-3-07 14:02:09");
    Model m;
    m.mvq.m_descprova = r.header;
    const tm t = m.mvq.GetDataOraFile70();
    // The tm form counts years from 1900 and months from 0, so 2007 reads 107 and March reads 2.
    EXPECT_EQ(t.tm_year, 107);
    EXPECT_EQ(t.tm_mon, 2);
    EXPECT_EQ(t.tm_mday, 5);
    EXPECT_EQ(t.tm_hour, 14);
    EXPECT_EQ(t.tm_sec, 9);
}

TEST(CalcolaMisura, Statistics) {
    struct Case {
        const char* name;
        std::vector<float> v;
        uint32_t function;
        float mn, mean, mx, counted;
    };
    // Without a function, {0, 5, 0, 7} has the mean 12 / 4 = 3 and the counted average 12 / 2 = 6.
    // Under function 98 zeros do count: {1, 3, 0, 2} drops only the 3 and gives (1 + 0 + 2) / 3 =
    // 1. With no samples, minimum and maximum keep their starting values of 9e12 and -9e12, while
    // both averages are 0.
    const Case cases[] = {
        {"zeros are left out of the counted average", {0, 5, 0, 7}, 0, 0, 3, 7, 6},
        {"negative values", {-2, 4, -8, 2}, 0, -8, -1, 4, -1},
        // Step times: the minimum over positive samples, the counted average
        // over those below 2.5.
        {"function 98", {1, 3, 0, 2}, 98, 1, 1.5f, 3, 1},
        {"function 98, nothing positive", {0, -1}, 98, 0, -0.5f, 0, -0.5f},
        {"function 98, nothing below 2.5", {3, 4}, 98, 3, 3.5f, 4, 0},
        {"no samples", {}, 0, 9e12f, 0, -9e12f, 0},
    };
    for (const auto& c : cases) {
        MvqRun r(600);
        StoredMeasure(r, "M", 0, c.v).Function(c.function);
        r.Lap(1000);
        r.Run(1);
        Model m;
        Load(m.mvq, r);
        EXPECT_EQ(m.mvq.CalcolaMisura(0, 0), 1) << c.name;
        const ST_DATIMISURA& w = m.mvq.m_pDatiMisura[0];
        // The unary plus hands the assertion a copy of the value instead of a reference to the
        // record's field.
        EXPECT_FLOAT_EQ(+w.fMin, c.mn) << c.name;
        EXPECT_FLOAT_EQ(+w.fMedia, c.mean) << c.name;
        EXPECT_FLOAT_EQ(+w.fMax, c.mx) << c.name;
        EXPECT_FLOAT_EQ(+w.fMediaContati, c.counted) << c.name;
    }
}

TEST(CalcolaMisura, FiltersForTheListedSensorsWhileEnabled) {
    std::vector<float> v(40);
    // Spikes of 10 over a small 0, 1, 2 pattern make either filter change the samples visibly, so
    // a missing filter cannot pass unnoticed.
    for (size_t i = 0; i < v.size(); ++i) v[i] = (i % 7 == 3) ? 10.0f : static_cast<float>(i % 3);
    std::vector<float> lowPass = v, average = v;
    CFiltri f;
    // The expected samples come from the same CFiltri routines, which work in place. The test
    // therefore checks which filter a sensor code selects, not the filter's own arithmetic.
    f.PassaBasso(lowPass.data(), 40);
    f.MediaMobile(average.data(), 40, 3);  // 10 Hz: a half width of 3
    struct Case {
        uint16_t sensor;
        const std::vector<float>* enabled;
    };
    const Case cases[] = {{10, &lowPass},  {78, &lowPass},  {79, &lowPass}, {405, &lowPass}, {413, &lowPass},
                          {414, &lowPass}, {198, &lowPass}, {42, &lowPass}, {91, &average},  {92, &average},
                          {95, &average},  {96, &average},  {11, &v},       {0, &v},         {3007, &v}};
    for (const auto& c : cases) {
        for (bool on : {true, false}) {
            MvqRun r(600);
            StoredMeasure(r, "M", c.sensor, v);
            r.Lap(4000);
            r.Run(1);
            Model m;
            Load(m.mvq, r);
            // The switch is set before the computation because CalcolaMisura is where the filters
            // act; a change afterwards would leave the samples as computed.
            m.mvq.SetEnableFilters(on);
            m.mvq.CalcolaMisura(0, 0);
            EXPECT_EQ(Samples(m.mvq, 0), on ? *c.enabled : v) << c.sensor << (on ? " on" : " off");
        }
    }
}

TEST(MvqLookups, BySensorCodeFromAnIndex) {
    MvqRun r(600);
    // A measure's position here is the index the lookups return: 42 is 0, 3007 is 1, 7 is 2, and
    // so on up to 1 at index 10.
    const uint16_t sensors[] = {42, 3007, 7, 36, 10, 405, 3003, 198, 43, 44, 1};
    for (uint16_t s : sensors) FloatMeasure(r, "M", s, 2, {0});
    // Category 3 makes a measure count as a speed, so indices 10 and 1 are the two speeds; index 1
    // is also found as a gyro through its sensor code.
    r.measures.back().Category(3);
    r.measures[1].Category(3);
    r.Lap(1000);
    r.Run(1);
    Model m;
    Load(m.mvq, r);
    struct Case {
        const char* what;
        int (CMvq::*lookup)(int) const;
        int from, want;
    };
    // The search starts after the given index, so -1 covers the whole list and passing the last
    // hit finds the next one. When nothing follows, or the start lies past the end, the result is
    // -1.
    const Case cases[] = {
        {"gyro", &CMvq::GetIndexForGyro, -1, 0},
        {"gyro", &CMvq::GetIndexForGyro, 0, 1},
        {"gyro", &CMvq::GetIndexForGyro, 1, -1},
        {"potentiometer", &CMvq::GetIndexForPotentiometer, -1, 2},
        {"potentiometer", &CMvq::GetIndexForPotentiometer, 2, 3},
        {"internal lateral", &CMvq::GetIndexForLatAccInternal, -1, 4},
        {"internal lateral", &CMvq::GetIndexForLatAccInternal, 5, 6},
        {"external lateral", &CMvq::GetIndexForLatAccExternal, -1, 7},
        {"lean angle", &CMvq::GetIndexForLeanAngle, -1, 8},
        {"gear", &CMvq::GetIndexForGear, -1, 9},
        {"gear", &CMvq::GetIndexForGear, 9, -1},
        {"speed", &CMvq::GetIndexForSpeed, -1, 1},
        {"speed", &CMvq::GetIndexForSpeed, 1, 10},
        {"speed past the end", &CMvq::GetIndexForSpeed, 40, -1},
    };
    for (const auto& c : cases) EXPECT_EQ((m.mvq.*c.lookup)(c.from), c.want) << c.what << " from " << c.from;

    // The reference speed: the header's when it is a speed, else the first speed.
    EXPECT_EQ(m.mvq.GetReferenceSpeed(), 1);
    m.mvq.m_descprova.nDistcode = 10;
    EXPECT_EQ(m.mvq.GetReferenceSpeed(), 10);
    // Index 2 exists but is no speed, so the header's choice is dropped and the first speed, index
    // 1, is returned.
    m.mvq.m_descprova.nDistcode = 2;
    EXPECT_EQ(m.mvq.GetReferenceSpeed(), 1);
    EXPECT_TRUE(m.mvq.IsChanSpeed(10));
    // Function 97 takes the speed status away even though the category is still 3. Index 11 is one
    // past the last measure and must give false.
    m.mvq.m_pDescMisure2[10].dwFunzione = 97;
    EXPECT_FALSE(m.mvq.IsChanSpeed(10));
    EXPECT_FALSE(m.mvq.IsChanSpeed(11));

    // All eleven measures are named "M"; the first match wins, and the comparison is case
    // sensitive.
    EXPECT_EQ(m.mvq.GetIdxMisuraFromName("M"), 0);
    EXPECT_EQ(m.mvq.GetIdxMisuraFromName("m"), -1);
    EXPECT_EQ(m.mvq.GetStringaUdm(11), "");
    EXPECT_EQ(m.mvq.GetStringaUdm(-1), "");
}

TEST(MvqLookups, NamesAreReadWithinTheirField) {
    MvqRun r(600);
    const std::string full(20, 'N');
    FloatMeasure(r, full, 0, 2, {0});
    FloatMeasure(r, "Speed", 0, 2, {0});
    r.Lap(1000);
    r.Run(1);
    Model m;
    Load(m.mvq, r);
    EXPECT_EQ(m.mvq.GetIdxMisuraFromName(full), 0);
    // A longer name is no match even though its first 20 characters equal the stored field.
    EXPECT_EQ(m.mvq.GetIdxMisuraFromName(full + "S"), -1);
    EXPECT_EQ(m.mvq.GetIdxMisuraFromName("Speed"), 1);
    EXPECT_EQ(m.mvq.GetStringaUdm(0), "");
}

// The exchange concerns the sensor codes, not the records: 78 at index 1 and 10 at index 3 trade
// places, and 79 as a third accelerometer is left alone.
TEST(MvqAccelerometers, SwapTheFirstTwo) {
    MvqRun r(600);
    for (uint16_t s : {1, 78, 5, 10, 79}) FloatMeasure(r, "M", s, 2, {0});
    r.Lap(1000);
    r.Run(1);
    Model m;
    Load(m.mvq, r);
    EXPECT_TRUE(m.mvq.CanSwapAccelerometers());
    m.mvq.SwapAccelerometers();
    EXPECT_EQ(+m.mvq.m_pDescMisure[1].wSensore, 10);
    EXPECT_EQ(+m.mvq.m_pDescMisure[3].wSensore, 78);
    EXPECT_EQ(+m.mvq.m_pDescMisure[4].wSensore, 79);
    // This leaves one accelerometer, at index 3, so there is no pair and the swap must change
    // nothing.
    m.mvq.m_pDescMisure[1].wSensore = 2;
    m.mvq.m_pDescMisure[4].wSensore = 2;
    EXPECT_FALSE(m.mvq.CanSwapAccelerometers());
    m.mvq.SwapAccelerometers();
    EXPECT_EQ(+m.mvq.m_pDescMisure[3].wSensore, 78);
}

TEST(IsValidReferenceSpeed, ChannelCoversMoreThan100m) {
    struct Case {
        std::vector<float> v;
        int16_t freq;
        uint16_t category;
        float factor;
        bool want;
    };
    // The sum of the samples times the factor, divided by the rate, must exceed 100. At 10 Hz
    // {400, 600} gives exactly 100 and fails, while {300, 300} with a factor of 2 gives 120 and
    // passes. {1000, 1000} would be far enough but has category 4, so it is no speed.
    const Case cases[] = {
        {{400, 600}, 2, 3, 1.0f, false},                                          // exactly 1000 at 10 Hz
        {{400, 600, 0.5f}, 2, 3, 1.0f, true},                                     // more than 1000
        {{400, 600.5f}, 2, 3, 1.0f, true},    {{300, 300}, 2, 3, 2.0f, true},     // 500 with a factor of 2
        {{1000, 1000}, 2, 4, 1.0f, false},    {{400, 100.5f}, 9, 3, 1.0f, true},  // 5 Hz: more than 500
        {{400, 100}, 9, 3, 1.0f, false},
    };
    for (size_t k = 0; k < sizeof cases / sizeof cases[0]; ++k) {
        const Case& c = cases[k];
        MvqRun r(600);
        FloatMeasure(r, "S", 1, c.freq, c.v).Category(c.category);
        r.Lap(1000);
        r.Run(1);
        Model m;
        Load(m.mvq, r);
        m.mvq.m_fConvVel = c.factor;
        EXPECT_EQ(m.mvq.IsValidReferenceSpeed(0), c.want) << k;
    }
    Model m;
    // A model with no run loaded has no measure 0, and the answer is false.
    EXPECT_FALSE(m.mvq.IsValidReferenceSpeed(0));
}

TEST(IsValidGPSPosAccuracy, BadRunsAgainstRecoveries) {
    struct Case {
        const char* name;
        std::vector<float> v;
        bool want;
    };
    // A 4 still counts as good and a 5 as bad. The sixth bad sample makes the channel invalid, and
    // the count survives good samples until six of them come in a row.
    const Case cases[] = {
        {"all good", {1, 2, 3, 4, 4}, true},
        {"five bad", {5, 5, 5, 5, 5}, true},
        {"six bad", {5, 5, 5, 5, 5, 5}, false},
        {"six bad across a short recovery", {5, 5, 5, 1, 1, 5, 5, 5}, false},
        {"six bad across a recovery of six", {5, 5, 5, 1, 1, 1, 1, 1, 1, 5, 5, 5}, true},
        {"recovery of five does not reset", {5, 5, 5, 1, 1, 1, 1, 1, 5, 5, 5}, false},
    };
    for (const auto& c : cases) {
        MvqRun r(600);
        FloatMeasure(r, "GPS_PosAccuracy", 0, 2, c.v);
        // Ten bad values under another name check that only the accuracy channel is judged.
        FloatMeasure(r, "Other", 0, 2, std::vector<float>(10, 50.0f));
        r.Lap(1000);
        r.Run(1);
        Model m;
        Load(m.mvq, r);
        EXPECT_EQ(m.mvq.IsValidGPSPosAccuracy(), c.want) << c.name;
    }
}

TEST(GetNomeProva, CutTo39Characters) {
    struct Case {
        std::string name, want;
    };
    const Case cases[] = {
        {"Practice", "Practice"},
        {std::string(45, 'x'), std::string(39, 'x')},
        {std::string(40, 'y'), std::string(39, 'y')},  // a full field, no terminator
        {std::string(39, 'z'), std::string(39, 'z')},
    };
    for (const auto& c : cases) {
        MvqRun r(600);
        r.Names("V", "T", "R", c.name);
        Model m;
        m.mvq.m_pargar = r.names;
        // A read running on past a full 40-character field would pick up this Q.
        m.mvq.m_pargar.res160[0] = 'Q';  // the byte after the field
        EXPECT_EQ(m.mvq.GetNomeProva(), c.want) << c.name.size();
    }
    Model m;
    EXPECT_EQ(m.mvq.GetNomeProvaConCartella(), "\\");
}

TEST(AllocProva, ZeroedArraysCountsKept) {
    MvqRun r(600);
    FloatMeasure(r, "A", 1, 2, {1, 2, 3});
    FloatMeasure(r, "B", 1, 2, {4, 5});
    r.Math("C", "", 2, 4);
    r.Lap(1000);
    r.Lap(2000);
    r.Run(1);
    r.Run(2);
    r.Extra({1, 2, 3});
    Model m;
    Load(m.mvq, r);
    CMvq& q = m.mvq;
    // Shows that the value was really loaded, so the zero found after the second allocation means
    // something.
    EXPECT_EQ(+q.m_pExtra[0].dati[2], 3);
    // Fill, then allocate again: every array is zeroed.
    q.m_pDatiMisura[2].fMax = 5;
    q.m_pAggGiri[1].dwTempo = 7;
    q.m_pAggRun[1].dwTempoMigliore = 9;
    ASSERT_EQ(q.AllocProva(1, 1), 1);
    EXPECT_EQ(+q.m_pDescMisure[0].dwNumCampioni, 0u);
    EXPECT_EQ(+q.m_pDatiMisura[2].fMax, 0.0f);
    EXPECT_EQ(+q.m_pAggGiri[1].dwTempo, 0u);
    EXPECT_EQ(+q.m_pAggRun[1].dwTempoMigliore, 0u);
    EXPECT_EQ(+q.m_pRunInfo[1].wNumRun, 0);
    EXPECT_EQ(+q.m_pExtra[0].dati[2], 0);
    // The header keeps its sizes in bytes, so they are divided by the element size to get the loop
    // limits.
    for (uint32_t k = 0; k < q.m_descprova.dwDimFloat / 4; ++k) ASSERT_EQ(q.m_pFloat[k], 0.0f);
    for (uint32_t k = 0; k < q.m_descprova.dwDimRaw / 2; ++k) ASSERT_EQ(q.m_pRaw[k], 0);
    // The sizes survive the allocation: 3 + 2 raw samples of 2 bytes make 10, and 3 + 2 + 4 floats
    // of 4 bytes make 36, the math measure having floats only.
    EXPECT_EQ(+q.m_descprova.dwDimRaw, 10u);
    EXPECT_EQ(+q.m_descprova.dwDimFloat, 36u);

    q.FreeProva();
    EXPECT_EQ(q.m_pDescMisure, nullptr);
    EXPECT_EQ(q.m_pRaw, nullptr);
    EXPECT_EQ(q.m_pRunInfo, nullptr);
    EXPECT_FALSE(q.IsTestLoaded());
    EXPECT_FALSE(q.IsFileLoaded());
    // The header counts outlive FreeProva, which is what lets the next AllocProva work without
    // loading again.
    EXPECT_EQ(q.GetNMisure(), 3);
    EXPECT_EQ(+q.m_descprova.nGiri, 2);

    // Without raw or floats asked for, or before version 600 (no run records).
    ASSERT_EQ(q.AllocProva(0, 0), 1);
    EXPECT_EQ(q.m_pRaw, nullptr);
    EXPECT_EQ(q.m_pFloat, nullptr);
    // The table of per-measure pointers is allocated even when the sample block it would point
    // into is not.
    EXPECT_NE(q.m_ppRaw, nullptr);
    q.m_descprova.wVersione = 451;
    ASSERT_EQ(q.AllocProva(1, 1), 1);
    EXPECT_EQ(q.m_pRunInfo, nullptr);
    EXPECT_EQ(q.m_pExtra, nullptr);
    EXPECT_NE(q.m_pDatiGiro2, nullptr);
}

TEST(LoadChannelPointers, BlocksInMeasureOrder) {
    MvqRun r(600);
    r.Measure("A", "", 1, 2).Raw({1, 2, 3});
    r.Measure("B", "", 1, 2).Raw({4, 5});
    r.Math("C", "", 2, 4);
    r.Lap(1000);
    r.Run(1);
    Model m;
    Load(m.mvq, r);
    CMvq& q = m.mvq;
    EXPECT_EQ(q.m_ppRaw[0], q.m_pRaw);
    EXPECT_EQ(q.m_ppRaw[1], q.m_pRaw + 3);
    EXPECT_EQ(+q.m_ppRaw[1][1], 5);
    EXPECT_EQ(q.m_ppFloat[0], q.m_pFloat);
    EXPECT_EQ(q.m_ppFloat[1], q.m_pFloat + 3);
    // The math measure has no raw samples, so its floats follow directly after the 3 + 2 of A and
    // B.
    EXPECT_EQ(q.m_ppFloat[2], q.m_pFloat + 5);

    // A count running past its area leaves that measure without a pointer.
    q.m_pDescMisure[1].dwNumCampioni = 1000;
    // The pointers are worked out from the sample counts, so they must be loaded again after a
    // count changes.
    q.LoadChannelPointers(1, 1);
    EXPECT_EQ(q.m_ppRaw[0], q.m_pRaw);
    EXPECT_EQ(q.m_ppRaw[1], nullptr);
    EXPECT_EQ(q.m_ppFloat[1], nullptr);
    // Without values (and without a sensor service) the computation fails
    // and the statistics are those of no samples.
    EXPECT_EQ(q.CalcolaMisura(1, 0), 0);
    EXPECT_EQ(+q.m_pDatiMisura[1].fMedia, 0.0f);
}

TEST(CFrazioni, SexagesimalForm) {
    struct Case {
        float x, want;
    };
    // The fraction is turned into sixtieths and cut, not rounded, to one digit: 0.5 * 6 = 3 gives
    // 2.3, and 0.99 * 6 = 5.94 gives 2.5. The sign is kept, so -1.5 becomes -1.3.
    const Case cases[] = {{2.5f, 2.3f}, {2.99f, 2.5f}, {-1.5f, -1.3f}, {3.0f, 3.0f}, {0.95f, 0.5f}};
    for (const auto& c : cases) EXPECT_NEAR(CFrazioni::GetValoreSessagesimale(c.x, 1), c.want, 1e-5f) << c.x;
    // The whole part stays and the fraction is scaled: 1 + 0.5 * 0.25 = 1.125.
    EXPECT_NEAR(CFrazioni::GetValoreFrazionario(1.5f, 0.25f, 2), 1.125f, 1e-6f);
    EXPECT_TRUE(std::isnan(CFrazioni::GetValoreSessagesimale(NAN, 1)));
    // Beyond the int range the integer part saturates.
    EXPECT_TRUE(std::isfinite(CFrazioni::GetValoreSessagesimale(1e20f, 1)));
    EXPECT_TRUE(std::isfinite(CFrazioni::GetValoreSessagesimale(-1e20f, 1)));
    // The result must keep its sign and size instead of dropping to the neighbourhood of the int
    // limit.
    EXPECT_LT(CFrazioni::GetValoreSessagesimale(-1e20f, 1), -1e19f);
}

}  // namespace
