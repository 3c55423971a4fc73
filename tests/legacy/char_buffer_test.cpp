/*
 * Trims C strings in place, each time from a fresh copy, then probes the character classes with
 * plain ASCII and extended codes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "MvqCharBuffer.h"

namespace {

TEST(CMvqCharBuffer, Trims) {
    struct Case {
        const char* in;
        const char* right;
        const char* left;
        const char* both;
    };
    const Case cases[] = {
        {"  Speed  ", "  Speed", "Speed  ", "Speed"},
        {"Rpm", "Rpm", "Rpm", "Rpm"},
        {"   ", "", "   ", ""},
        {"", "", "", ""},
        {"\tA B\n", "\tA B", "A B\n", "A B"},
    };
    for (const auto& c : cases) {
        char b[20] = {};
        std::strcpy(b, c.in);
        CMvqCharBuffer::r_trim(b);
        EXPECT_STREQ(b, c.right) << c.in;
        // The earlier trim changed b, so it is zeroed before the next copy; otherwise old bytes
        // would remain behind the new terminator.
        std::memset(b, 0, sizeof b);
        std::strcpy(b, c.in);
        CMvqCharBuffer::l_trim(b, sizeof b);
        EXPECT_STREQ(b, c.left) << c.in;
        std::memset(b, 0, sizeof b);
        std::strcpy(b, c.in);
        CMvqCharBuffer::lr_trim(b, sizeof b);
        EXPECT_STREQ(b, c.both) << c.in;
    }
    // A full field without a terminator is trimmed within it.
    char field[8];
    // The copy fills all 8 bytes and leaves no terminator. Two blanks go, six letters move to the
    // front and two zeros fill the end.
    std::memcpy(field, "  ABCDEF", 8);
    CMvqCharBuffer::lr_trim(field, sizeof field);
    EXPECT_EQ(std::string(field, 8), std::string("ABCDEF\0\0", 8));
}

TEST(CMvqCharBuffer, ExtendedClasses) {
    EXPECT_TRUE(CMvqCharBuffer::isalpha_ext('a'));
    EXPECT_FALSE(CMvqCharBuffer::isalpha_ext('1'));
    EXPECT_TRUE(CMvqCharBuffer::isalpha_ext(0xE8));
    EXPECT_TRUE(CMvqCharBuffer::isalnum_ext('1'));
    // Where plain char is signed the cast gives -80, which must still count as alphanumeric.
    EXPECT_TRUE(CMvqCharBuffer::isalnum_ext(static_cast<char>(0xB0)));
    EXPECT_FALSE(CMvqCharBuffer::isalnum_ext('-'));
}

}  // namespace
