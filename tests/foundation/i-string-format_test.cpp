/*
 * Checks the printf-style formatters that write into a caller's string, 8-bit and wide, and the
 * two coordinate formatters. Where a call must change nothing, the test seeds the target first and
 * looks for the old text afterwards. Two tests set the process-wide C locale.
 */
#include "i-string-format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace {

TEST(Formatta, EightBitFormatting) {
    std::string s = "old";
    CFormatta::Formatta(s, "%d-%s-%.2f", 7, "x", 1.5);
    EXPECT_EQ(s, "7-x-1.50");

    // Empty output and a null format leave the target alone.
    s = "abc";
    CFormatta::Formatta(s, "%s", "");
    EXPECT_EQ(s, "abc");
    CFormatta::Formatta(s, static_cast<const char*>(nullptr));
    EXPECT_EQ(s, "abc");
}

TEST(Formatta, EightBitOutputIsCutAt1023Characters) {
    const std::string long_text(1500, 'q');
    std::string s;
    // An 8-bit result that is too long is cut and still stored, while the wide form leaves its
    // target alone.
    CFormatta::Formatta(s, "%s", long_text.c_str());
    EXPECT_EQ(s, long_text.substr(0, 1023));
}

TEST(Formatta, EightBitFormattingErrorLeavesTargetUnchanged) {
    // A wide character with no 8-bit form in the C locale is a conversion error.
    ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
    const wchar_t bad[] = {static_cast<wchar_t>(0x4E2D), 0};
    std::string s = "keep";
    // The x comes before the failing conversion, so "keep" also shows that no partial text reaches
    // the target.
    CFormatta::Formatta(s, "x%lsy", bad);
    EXPECT_EQ(s, "keep");
}

TEST(Formatta, WideOutputIsProducedWholeUpToTheLastAttempt) {
    std::wstring w = L"old";
    CFormatta::Formatta(w, L"%d:%ls", 42, L"ab");
    EXPECT_EQ(w, L"42:ab");

    const std::wstring mid(1500, L'w');
    CFormatta::Formatta(w, L"%ls", mid.c_str());
    EXPECT_EQ(w, mid);

    // The largest attempt holds 1048576 characters including the terminator.
    const std::wstring largest(1048575, L'z');
    CFormatta::Formatta(w, L"%ls", largest.c_str());
    EXPECT_EQ(w.size(), largest.size());

    w = L"keep";
    // With its terminator this needs 1048577 characters, one more than the last attempt holds.
    const std::wstring too_long(1048576, L'z');
    CFormatta::Formatta(w, L"%ls", too_long.c_str());
    EXPECT_EQ(w, L"keep");

    CFormatta::Formatta(w, static_cast<const wchar_t*>(nullptr));
    EXPECT_EQ(w, L"keep");
}

TEST(Formatta, LatitudeAndLongitudeTexts) {
    struct Case {
        bool latitude;
        double degrees;
        const char* expected;
    };
    // The sign turns into the letter and the number is printed without it: -7.25 gives 7.2500000
    // and W. Zero counts as north or east.
    const std::vector<Case> cases = {
        {true, 0.0, "0.0000000\xC2\xB0 N"},         {true, -45.5, "45.5000000\xC2\xB0 S"},
        {true, 12.3456789, "12.3456789\xC2\xB0 N"}, {false, -7.25, "7.2500000\xC2\xB0 W"},
        {false, 0.0, "0.0000000\xC2\xB0 E"},        {false, 179.5, "179.5000000\xC2\xB0 E"},
    };
    for (const Case& c : cases) {
        std::string s;
        if (c.latitude)
            CFormattaLatitude::Formatta(s, c.degrees);
        else
            CFormattaLongitude::Formatta(s, c.degrees);
        EXPECT_EQ(s, c.expected) << c.degrees;
    }
}

TEST(Formatta, CoordinatesUseAPointUnderADecimalCommaLocale) {
    const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "it_IT.UTF-8", "fr_FR.UTF-8"};
    const char* found = nullptr;
    for (const char* n : names)
        if ((found = std::setlocale(LC_NUMERIC, n)) != nullptr) break;
    if (found == nullptr) GTEST_SKIP() << "no decimal-comma locale installed";
    std::string s;
    CFormattaLatitude::Formatta(s, 1.5);
    // Reset before the comparison, because the numeric locale would otherwise carry over into
    // later tests.
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(s, "1.5000000\xC2\xB0 N");
}

}  // namespace
