/*
 * Captures log lines through a hook to check that percent signs in a plain text or in an argument
 * come out as written instead of being read as conversions.
 */
#include "log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
std::vector<std::string> g_lines;
void Capture(int, const char* text) {
    g_lines.emplace_back(text);
}
}  // namespace

TEST(Log, OutsideTextIsNeverAFormat) {
    g_lines.clear();
    qel::SetLogHook(Capture);
    qel::LogText(LOG_INFO, "INFO:  name %s%n%x");
    qel::LogFormat(LOG_ERR, "ERROR: channel %s at %d", "a%sb", 7);
    qel::SetLogHook(nullptr);
    ASSERT_EQ(g_lines.size(), 2u);
    EXPECT_EQ(g_lines[0], "INFO:  name %s%n%x");
    EXPECT_EQ(g_lines[1], "ERROR: channel a%sb at 7");
}
