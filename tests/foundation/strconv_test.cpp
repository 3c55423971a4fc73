/*
 * Checks string conversions, ordering and replacement. The 8-bit forms pass through unchanged, and
 * the wide forms map one byte to one wide character without decoding UTF-8, so a round trip gives
 * the same bytes back. The remaining tests cover comparison without regard to case, replacement in
 * place, and the swap between blanks and underscores in channel names.
 */
#include "strconv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(StrConv, EightBitAndUtf8ConversionsAreCopies) {
    // The literal is split before C because C is a hex digit and would join the \xB0 escape. The
    // length 3 keeps the zero byte and the b after it, which a plain literal would lose.
    const std::string texts[] = {"", "plain",
                                 "Temp \xC2\xB0"
                                 "C",
                                 std::string("a\0b", 3)};
    for (const std::string& t : texts) {
        EXPECT_EQ(IStrConv::convert_stringa_to_utf8(t), t);
        EXPECT_EQ(IStrConv::convert_utf8_to_stringa(t), t);
        EXPECT_EQ(IStrConv::conv_utf8_to_multibyte(t), t);
        EXPECT_EQ(IStrConv::conv_multibyte_to_utf8(t), t);
    }
}

TEST(StrConv, WideningTakesBytesAsSignedAndNarrowingKeepsTheLowByte) {
    const std::string e_acute = "\xC3\xA9";  // one two-byte UTF-8 character
    const std::wstring wide[] = {IStrConv::convert_stringa_to_unicode(e_acute),
                                 IStrConv::conv_utf8_to_unicode(e_acute),
                                 IStrConv::conv_multibyte_to_unicode(e_acute)};
    for (const std::wstring& w : wide) {
        // Stops here on a wrong length, because the next checks index both characters.
        ASSERT_EQ(w.size(), 2u);
        // The byte 0xC3 is 195, read as signed 195 - 256 = -61; a decoder would have given the
        // single character 0xE9 instead.
        EXPECT_EQ(static_cast<long>(w[0]), 0xC3 - 256);
        EXPECT_EQ(static_cast<long>(w[1]), 0xA9 - 256);
        EXPECT_EQ(IStrConv::convert_unicode_to_stringa(w), e_acute);
        EXPECT_EQ(IStrConv::conv_unicode_to_utf8(w), e_acute);
        EXPECT_EQ(IStrConv::conv_unicode_to_multibyte(w), e_acute);
    }
    // Only the low 8 bits survive narrowing.
    EXPECT_EQ(IStrConv::convert_unicode_to_stringa(std::wstring(1, static_cast<wchar_t>(0x141))), "A");
}

TEST(StrConv, CaseInsensitiveOrdering) {
    struct Case {
        const char* a;
        const char* b;
        bool greater, smaller;
    };
    // By character code "B" (66) comes before "a" (97), so the second row passes only with case
    // folded. Texts equal but for case are neither greater nor smaller.
    const std::vector<Case> cases = {
        {"abc", "ABD", false, true},
        {"B", "a", true, false},
        {"Water", "wATER", false, false},
        {"", "a", false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IStrConv::StringaGreaterICmp(c.a, c.b), c.greater) << c.a << " / " << c.b;
        EXPECT_EQ(IStrConv::StringaSmallerICmp(c.a, c.b), c.smaller) << c.a << " / " << c.b;
    }
}

TEST(StrConv, ReplaceStringNeverSearchesInsertedText) {
    struct Case {
        std::string text, find, repl, expected;
    };
    // In the first row each of the three a becomes aa, giving six; searching the inserted text
    // again would never end. An empty search text changes nothing.
    const std::vector<Case> cases = {
        {"aaa", "a", "aa", "aaaaaa"},  {"a-b-c", "-", "", "abc"},   {"unchanged", "", "x", "unchanged"},
        {"abcabc", "bc", "X", "aXaX"}, {"none", "zz", "y", "none"},
    };
    // Each case is copied because replaceString edits its first argument in place and returns a
    // reference to it.
    for (Case c : cases) {
        std::string& r = IStrConv::replaceString(c.text, c.find, c.repl);
        EXPECT_EQ(&r, &c.text);
        EXPECT_EQ(c.text, c.expected);
    }
}

TEST(StrConv, CharacterReplacementAndChannelNameForms) {
    std::string dst = "old";
    IStrConv::SostituisciCarattere("a.b.c", dst, '.', '/');
    EXPECT_EQ(dst, "a/b/c");

    std::string shown, work;
    IStrConv::OttieniNomeCanaleDaVisualizzare("Water_Temp", shown);
    EXPECT_EQ(shown, "Water Temp");
    IStrConv::ImpostaNomeCanalePerLavoro(shown, work);
    EXPECT_EQ(work, "Water_Temp");
}

}  // namespace
