// The Log window's console commands: splitting a line, running functions,
// variables and unknown names, and the order of completion candidates.
#include "DebugOverlay/DebugOverlay_LogWindow.h"

#include "Base/Debug_Console.h"
#include "Variable/Variable_BuiltIn.h"
#include "support/GameBundle.h"

#include <cstring>

namespace {

// The console takes a plain function as its log, which cannot carry state, so the captured lines
// live at file scope and must be cleared before each use.
std::vector<std::string> s_lines;
void Capture(const char* line) { s_lines.emplace_back(line); }

class ConsoleCommands : public testsupport::GameBundleTest {
protected:
    // The built-in variables' table, made here when no earlier test left one.
    bool ownTable = false;
    void SetUp() override {
        GameBundleTest::SetUp();
        // A count of 0 means no table exists yet. Only a table made here is freed in TearDown; one
        // that was already there is left for its owner.
        ownTable = g_BuiltinVariableCount == 0;
        if (ownTable) Variable_BuiltIn_Init();
        s_lines.clear();
        Console_SetSystemLog(Capture);
    }
    void TearDown() override {
        Console_SetSystemLog(nullptr);
        if (ownTable) Variable_BuiltIn_Free();
    }
    static void Run(const char* line) {
        // Console_Tokenise needs a writable buffer and returns bare char pointers, so the copy has
        // to live until Console_Execute has returned.
        std::string copy = line;
        std::vector<char*> args = Console_Tokenise(copy.data());
        Console_Execute(static_cast<int32_t>(args.size()), args.data(), false);
    }
};

TEST(ConsoleTokenise, SplitsAtBlanksOutsideQuotesAndDropsTheQuotes) {
    const struct {
        const char* line;
        std::vector<std::string> args;
    } cases[] = {
        {"show_debug_message \"a b\" 3", {"show_debug_message", "a b", "3"}},
        {"  x\ty  ", {"x", "y"}},
        {"", {}},
        {"   ", {}},
        {"a\"b c\"d", {"a\"b c\"d"}},  // quotes inside an argument stay
    };
    // The last case shows that a quote inside an argument still protects the blank after it: a"b
    // c"d stays one argument, quotes included, while quotes around a whole argument are dropped.
    for (const auto& c : cases) {
        std::string line = c.line;
        std::vector<std::string> got;
        for (char* a : Console_Tokenise(line.data())) got.emplace_back(a);
        EXPECT_EQ(got, c.args) << c.line;
    }
}

TEST_F(ConsoleCommands, FunctionsRunVariablesPrintAndUnknownNamesAreReported) {
    const struct {
        const char* line;
        const char* printed;
    } cases[] = {
        {"show_debug_message \"hello there\"", "hello there"},
        {"string_length \"four\"", "4"},
        {"is_keyboard_used_debug_overlay", "0"},
        // Per-instance variables: the global is no instance, nothing is read.
        {"x", "0"},
        {"bbox_left", "0"},
        {"sprite_width", "0"},
        {"no_such_command 1", "ERROR : unknown command \"no_such_command\""},
    };
    for (const auto& c : cases) {
        s_lines.clear();
        Run(c.line);
        // Stops the test before front() is called on an empty list. Only the first printed line is
        // compared, so a command may print more.
        ASSERT_FALSE(s_lines.empty()) << c.line;
        EXPECT_EQ(s_lines.front(), c.printed) << c.line;
    }
    s_lines.clear();
    // The value differs from run to run, so only its form is checked: exactly one line, not empty
    // and not an error.
    Run("fps_real");
    ASSERT_EQ(s_lines.size(), 1u);
    EXPECT_STRNE(s_lines[0].c_str(), "");
    EXPECT_EQ(s_lines[0].find("ERROR"), std::string::npos) << s_lines[0];
}

TEST_F(ConsoleCommands, CandidatesContainTheWordThoseBeginningWithItFirstShorterFirst) {
    std::vector<const char*> found;
    Console_FindCandidates(&found, "dr");
    // An empty or tiny result would let the loop below pass without testing the order.
    ASSERT_GT(found.size(), 10u);
    bool prefixed = true;
    for (size_t i = 0; i < found.size(); ++i) {
        EXPECT_NE(std::strstr(found[i], "dr"), nullptr) << found[i];
        const bool p = std::strncmp(found[i], "dr", 2) == 0;
        EXPECT_TRUE(prefixed || !p) << found[i] << " after a candidate not beginning with dr";
        // Lengths are compared only between neighbours of the same group. Where the names
        // beginning with "dr" end and those merely containing it start, the length may drop again.
        if (i > 0 && p == (std::strncmp(found[i - 1], "dr", 2) == 0)) {
            EXPECT_LE(std::strlen(found[i - 1]), std::strlen(found[i])) << found[i];
        }
        prefixed = p;
    }
    EXPECT_STREQ(found[0], "draw_line");  // the shortest, then by bytes
    // The vector still holds the earlier matches, so finding it empty also shows that the call
    // clears old results.
    Console_FindCandidates(&found, "x dr");  // no candidate holds a blank
    EXPECT_TRUE(found.empty());
}

}  // namespace
