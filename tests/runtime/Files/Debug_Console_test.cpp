/*
 * Catches what the console objects emit at two sinks, an output hook and a system log, each
 * appending to its own global list. The fixture empties both lists and installs both sinks before
 * a test, then removes the sinks. The integer conversion test at the end needs neither.
 */
#include "Base/Debug_Console.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
std::vector<std::string> g_hooked, g_logged;
void Hook(const char* t) { g_hooked.emplace_back(t); }
void Log(const char* t) { g_logged.emplace_back(t); }

struct ConsoleCapture : ::testing::Test {
    void SetUp() override {
        g_hooked.clear();
        g_logged.clear();
        ConsoleOutputHook = &Hook;
        Console_SetSystemLog(&Log);
    }
    void TearDown() override {
        ConsoleOutputHook = nullptr;
        Console_SetSystemLog(nullptr);
    }
};
}  // namespace

TEST_F(ConsoleCapture, OneTrailingNewlineIsDroppedForTheSystemLogOnly) {
    LogConsole.Output("abc\n");
    LogConsole.Output("abc\n\n");
    // An empty text still reaches both sinks, as the third entry of each list.
    LogConsole.Output("%s", "");
    ASSERT_EQ(g_hooked.size(), 3u);
    EXPECT_EQ(g_hooked[0], "abc\n");
    EXPECT_EQ(g_logged[0], "abc");
    EXPECT_EQ(g_logged[1], "abc\n");
    EXPECT_EQ(g_logged[2], "");
}

TEST_F(ConsoleCapture, LongLinesAreCutAt1023Characters) {
    std::string longText(3000, 'x');
    LogConsole.Output("%s", longText.c_str());
    ASSERT_EQ(g_logged.size(), 1u);
    EXPECT_EQ(g_logged[0].size(), 1023u);
    EXPECT_EQ(g_hooked[0].size(), 1023u);
}

TEST_F(ConsoleCapture, SilentConsoleReachesNothing) {
    SilentConsole.Output("hidden %d\n", 1);
    EXPECT_TRUE(g_hooked.empty());
    EXPECT_TRUE(g_logged.empty());
    // The flag reads 1 although nothing came out, so it does not tell whether output arrives.
    EXPECT_EQ(SilentConsole.IsEnabled(), 1);
}

TEST(IntToString, Bases) {
    // Bases 2 and 36 convert, while 1 and 37, just outside them, give an empty text.
    struct Case { int32_t value; int32_t base; const char* text; } cases[] = {
        {255, 16, "ff"}, {-10, 2, "-1010"}, {0, 10, "0"}, {5, 1, ""}, {5, 37, ""},
        {INT32_MIN, 10, "-2147483648"}, {35, 36, "z"}, {INT32_MAX, 2, "1111111111111111111111111111111"},
    };
    for (const auto& c : cases) {
        char buffer[40];
        EXPECT_STREQ(IntToString(c.value, buffer, c.base), c.text) << c.value << " base " << c.base;
    }
}
