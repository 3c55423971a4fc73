// Record counters of a channel and the error lists.
#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "StatMisura.h"

namespace {

// Gives the ten-column, right-aligned form in which the ok total is printed: Ok10(4) is nine
// spaces and "4". The number may have ten digits at most, since 10 - s.size() is unsigned and
// would wrap to a huge length beyond that.
std::string Ok10(unsigned long long n) {
    std::string s = std::to_string(n);
    return std::string(10 - s.size(), ' ') + s;
}

TEST(ChanStat, ErrorListKeepsHundredOffsetsThenTheTotal) {
    struct Case {
        int errors;
        size_t entries;
        unsigned long long total;
    };
    // The first 100 errors are stored as offsets. The 101st adds one more entry that holds the
    // total, and later errors only update it, so 150 errors still give 101 entries with 150 in the
    // last. The cases 101 and 150 tell the creation of that entry from its update.
    const std::vector<Case> cases = {{0, 0, 0}, {1, 1, 1}, {100, 100, 100}, {101, 101, 101}, {150, 101, 150}};
    for (const Case& c : cases) {
        std::vector<u64> list;
        for (int i = 0; i < c.errors; ++i) RegistraErroreInLista(list, 1000 + i);
        EXPECT_EQ(list.size(), c.entries) << c.errors;
        EXPECT_EQ(TotaleErroriLista(list), c.total) << c.errors;
        // Stops before entry 100, which is a count and not an offset.
        for (size_t i = 0; i < list.size() && i < 100; ++i) EXPECT_EQ(list[i], 1000 + i);
    }
}

TEST(ChanStat, CountsAndClockErrors) {
    SStatMisura s;
    s.IncrNumS();
    s.IncrNumS();
    s.IncrNumM();
    s.IncrNumA();
    s.IncrNumG();
    s.IncrNumG();
    s.AddErrClk(77);
    EXPECT_EQ(s.m_numS, 2u);
    EXPECT_EQ(s.m_numM, 1u);
    EXPECT_EQ(s.m_numA, 1u);
    EXPECT_EQ(s.m_numG, 2u);
    ASSERT_EQ(s.m_errClk.size(), 1u);
    EXPECT_EQ(s.m_errClk[0], 77u);
}

TEST(ChanStat, PrintsOkCountsWithoutLineEnd) {
    SStatMisura s;
    for (int i = 0; i < 3; ++i) s.IncrNumS();
    s.IncrNumM();
    std::ostringstream out;
    s.StampaStatMisura(out);
    // The kinds A and G have no records and are left out. The shares are taken of all four
    // records: 3 of 4 is 75 pct.
    EXPECT_EQ(out.str(), " N ok tot " + Ok10(4) + " [100 pct] N ok S 3 [75 pct] N ok M 1 [25 pct]");
}

TEST(ChanStat, PrintsClockErrorsOnANewLine) {
    SStatMisura s;
    s.IncrNumS();
    s.AddErrClk(500);
    std::ostringstream out;
    s.StampaStatMisura(out);
    // Errors count in the base of the percentages: one S record and one clock error make two, so
    // each is 50 pct. Offset 500 is 0x1f4, padded to ten hex digits.
    EXPECT_EQ(out.str(), " N ok tot " + Ok10(1) + " [50 pct] N ok S 1 [50 pct]\n" + std::string(48, ' ') +
                             "N err tot 1 [50 pct]   N err CLK 1 (roughly first 100 here)  0x00000001f4,\n");
}

TEST(ChanStat, PrintsNothingWithoutRecords) {
    SStatMisura s;
    std::ostringstream out;
    s.StampaStatMisura(out);
    SStatMisura::StampaErr("title", std::vector<u64>(), out);
    EXPECT_EQ(out.str(), "");
}

TEST(ChanStat, PercentagesOfThirds) {
    SStatMisura s;
    s.IncrNumA();
    s.IncrNumG();
    s.IncrNumG();
    std::ostringstream out;
    s.StampaStatMisura(out);
    std::ostringstream expected;
    // The shares are computed in float and written with the stream's default six significant
    // digits. The last check pins the text 33.3333 itself, so the test doesn't rest only on
    // formatting both sides alike.
    expected << " N ok tot " << Ok10(3) << " [100 pct] N ok A 1 [" << 100.0f / 3.0f << " pct] N ok G 2 ["
             << 200.0f / 3.0f << " pct]";
    EXPECT_EQ(out.str(), expected.str());
    EXPECT_NE(out.str().find("[33.3333 pct]"), std::string::npos);
}

TEST(ChanStat, ErrorListShowsTheFirstOfEachRun) {
    struct Case {
        std::vector<u64> errors;
        std::string shown;
    };
    // An offset one above its predecessor continues a run and is not listed, though it still
    // counts: 16, 17, 18, 40 shows 0x10 and 0x28 with a total of 4. A repeated offset starts a new
    // entry, and offset 0 is counted but not listed.
    const std::vector<Case> cases = {
        {{16, 17, 18, 40}, "4 (roughly first 100 here)  0x0000000010, 0x0000000028,\n"},
        {{0, 5}, "2 (roughly first 100 here)  0x0000000005,\n"},
        {{7, 7}, "2 (roughly first 100 here)  0x0000000007, 0x0000000007,\n"},
        {{0xABCDEF1234ull}, "1 (roughly first 100 here)  0xabcdef1234,\n"},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        SStatMisura::StampaErr("T", c.errors, out);
        EXPECT_EQ(out.str(), "T " + c.shown);
        // The stream is decimal again, the fill stays '0'.
        out.str("");
        // A stream left in hex would print "00c" here.
        out << std::setw(3) << 12;
        EXPECT_EQ(out.str(), "012");
    }
}

TEST(ChanStat, ManyErrorsShowTheTotalAndAtMostHundredOffsets) {
    SStatMisura s;
    // Starting at 10 matters too: an offset of 0 would be counted but not listed, and only 99
    // would be shown.
    for (int i = 0; i < 150; ++i) s.AddErrClk(10 * i + 10);  // never consecutive
    ASSERT_EQ(s.m_errClk.size(), 101u);
    EXPECT_EQ(s.m_errClk[100], 150u);
    std::ostringstream out;
    SStatMisura::StampaErr("E", s.m_errClk, out);
    const std::string text = out.str();
    EXPECT_EQ(text.rfind("E 150 (roughly first 100 here) ", 0), 0u);
    size_t shown = 0;
    for (size_t p = text.find(" 0x"); p != std::string::npos; p = text.find(" 0x", p + 1)) ++shown;
    // The 101st entry is used as the total and must not appear as one more offset.
    EXPECT_EQ(shown, 100u);
}

}  // namespace
