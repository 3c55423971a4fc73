/*
 * Checks a bounded string copy against a table of sizes and a size of zero: the result is the full
 * source length however little fitted, and filler bytes show how far the write went.
 */
#include "qel_strlcpy.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(QelStrlcpy, CopiesWithinTheSizeAndReturnsTheSourceLength) {
    struct Case {
        const char* src;
        size_t size;
        const char* expect;
    };
    const Case cases[] = {
        {"abc", 8, "abc"}, {"abcdef", 4, "abc"}, {"abc", 4, "abc"}, {"abc", 1, ""}, {"", 5, ""},
    };
    for (const Case& c : cases) {
        char dst[8];
        // The filler makes stray writes visible: "abcdef" with size 4 must leave abc, a terminator
        // and four x.
        std::memset(dst, 'x', sizeof dst);
        EXPECT_EQ(qel_strlcpy(dst, c.src, c.size), std::strlen(c.src)) << c.src << "/" << c.size;
        EXPECT_STREQ(dst, c.expect) << c.src << "/" << c.size;
        // Nothing past the terminator is touched.
        for (size_t i = std::strlen(c.expect) + 1; i < sizeof dst; ++i) EXPECT_EQ(dst[i], 'x');
    }
}

TEST(QelStrlcpy, SizeZeroWritesNothing) {
    char dst[2] = {'x', 'y'};
    EXPECT_EQ(qel_strlcpy(dst, "hello", 0), 5u);
    EXPECT_EQ(dst[0], 'x');
    EXPECT_EQ(dst[1], 'y');
}

}  // namespace
