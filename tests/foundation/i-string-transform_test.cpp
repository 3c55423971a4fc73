/*
 * Checks case changes, trimming and white-space removal on 8-bit and wide text. The To forms
 * change their argument in place, while the Return forms and the trims hand back a result. No test
 * here sets a locale, so the locale forms are held to the same ASCII results as the plain ones.
 */
#include "i-string-transform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Trasform, CaseChangesLeaveNonAsciiBytesAlone) {
    // 0xC3 0xA9 is one UTF-8 character: its bytes are above 0x7F.
    std::string s = "Ab\xC3\xA9z1";
    CTrasform::ToUpper(s);
    EXPECT_EQ(s, "AB\xC3\xA9Z1");
    CTrasform::ToLower(s);
    EXPECT_EQ(s, "ab\xC3\xA9z1");
    CTrasform::ToUpperLocale(s);
    EXPECT_EQ(s, "AB\xC3\xA9Z1");
    CTrasform::ToLowerLocale(s);
    EXPECT_EQ(s, "ab\xC3\xA9z1");
}

TEST(Trasform, WideCaseChangesTouchOnlyValuesUpTo255) {
    // Widened UTF-8 bytes are negative; values above 255 stay as they are.
    const wchar_t neg = static_cast<wchar_t>(0xC3 - 256);
    const wchar_t big = static_cast<wchar_t>(0x3B1);
    std::wstring w = {L'a', neg, big, L'Q'};
    CTrasform::ToUpper(w);
    EXPECT_EQ(w, (std::wstring{L'A', neg, big, L'Q'}));
    CTrasform::ToLower(w);
    EXPECT_EQ(w, (std::wstring{L'a', neg, big, L'q'}));
    CTrasform::ToUpperLocale(w);
    // For the locale forms only the ASCII letter is compared; the other values are left open.
    EXPECT_EQ(w[0], L'A');
    CTrasform::ToLowerLocale(w);
    EXPECT_EQ(w[0], L'a');
}

TEST(Trasform, SingleCharacterForms) {
    char c = 'm';
    CTrasform::ToUpper(c);
    EXPECT_EQ(c, 'M');
    CTrasform::ToLower(c);
    EXPECT_EQ(c, 'm');
    CTrasform::ToUpperLocale(c);
    EXPECT_EQ(c, 'M');
    CTrasform::ToLowerLocale(c);
    EXPECT_EQ(c, 'm');
    char high = static_cast<char>(0xE9);
    CTrasform::ToUpper(high);
    EXPECT_EQ(high, static_cast<char>(0xE9));

    wchar_t w = L'k';
    CTrasform::ToUpper(w);
    EXPECT_EQ(w, L'K');
    CTrasform::ToLowerLocale(w);
    EXPECT_EQ(w, L'k');

    const char x = 'x';
    const wchar_t wx = L'X';
    // The arguments are const, so the changed character can come back only as the return value.
    EXPECT_EQ(CTrasform::ReturnUpper(x), 'X');
    EXPECT_EQ(x, 'x');
    EXPECT_EQ(CTrasform::ReturnLower(wx), L'x');
    EXPECT_EQ(CTrasform::ReturnUpperLocale(x), 'X');
    EXPECT_EQ(CTrasform::ReturnLowerLocale(wx), L'x');
    EXPECT_EQ(CTrasform::ReturnLower('Z'), 'z');
    EXPECT_EQ(CTrasform::ReturnUpper(L'z'), L'Z');
}

TEST(Trasform, Trims) {
    struct Case {
        std::string got, expected;
    };
    // Text made only of blanks is the special case: trimming the front leaves it whole, trimming
    // the end empties it. Blanks here are space and tab, so a line feed stays. The second argument
    // is a set of characters, not a suffix: "xxabx" with "xb" loses x, then b, and stops at a.
    // Strings with embedded nulls carry an explicit length, since a plain literal would end at the
    // first one.
    const std::vector<Case> cases = {
        {CTrasform::TrimLeadingSpaces("   "), "   "},
        {CTrasform::TrimTrailingSpaces("   "), ""},
        {CTrasform::TrimSpaces("   "), ""},
        {CTrasform::TrimSpaces(" \ta b\t "), "a b"},
        {CTrasform::TrimLeadingSpaces("\t x "), "x "},
        {CTrasform::TrimTrailingSpaces(" x \t"), " x"},
        {CTrasform::TrimSpaces("\nx\n"), "\nx\n"},
        {CTrasform::TrimLeadingChars("xxabx", "x"), "abx"},
        {CTrasform::TrimTrailingChars("xxabx", "xb"), "xxa"},
        {CTrasform::TrimTrailingChars("xyx", "xy"), ""},
        {CTrasform::TrimTrailingTerminators(std::string("ab\0\0", 4)), "ab"},
        {CTrasform::TrimTrailingTerminators(std::string("\0\0\0", 3)), ""},
        {CTrasform::TrimTrailingTerminators(std::string("a\0b", 3)), std::string("a\0b", 3)},
    };
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(cases[i].got, cases[i].expected) << "case " << i;

    EXPECT_EQ(CTrasform::TrimLeadingSpaces(std::wstring(L"   ")), L"   ");
    EXPECT_EQ(CTrasform::TrimSpaces(std::wstring(L" \tw \t")), L"w");
    EXPECT_EQ(CTrasform::TrimLeadingChars(std::wstring(L"--w-"), std::wstring(L"-")), L"w-");
    EXPECT_EQ(CTrasform::TrimTrailingChars(std::wstring(L"--w-"), std::wstring(L"-")), L"--w");
    EXPECT_EQ(CTrasform::TrimTrailingTerminators(std::wstring(L"w\0\0", 3)), L"w");
    EXPECT_EQ(CTrasform::TrimTrailingSpaces(std::wstring(L"w  ")), L"w");
}

TEST(Trasform, StripWhiteSpacesRemovesEveryWhiteSpace) {
    // Unlike the trims, this also removes carriage return, line feed, vertical tab and form feed,
    // inside the text as well as at its ends.
    EXPECT_EQ(CTrasform::StripWhiteSpaces(" a b\tc\r\n\v\fd "), "abcd");
    EXPECT_EQ(CTrasform::StripWhiteSpaces("\xC3\xA9 x"), "\xC3\xA9x");
    EXPECT_EQ(CTrasform::StripWhiteSpaces(""), "");
    EXPECT_EQ(CTrasform::StripWhiteSpaces(std::wstring(L" w\tx\ny ")), L"wxy");
}

}  // namespace
