// Controller mappings: lines parsed and written back as a table of cases
// (well-formed, short and malformed values), the bindings and flags they
// give, the hardware list built from a CR LF text with comments, and a pad's
// mapping under test.
#include "IO/Gamepad_Class.h"

#include "Base/Debug_Console.h"
#include "MainThread.h"
#include "MemoryManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The log hook in SetUp is a lambda without captures, so the lines it receives need a place
// outside the fixture. SetUp empties this vector before each test, which lets a test compare it
// with an exact list of messages.
std::vector<std::string> g_Log;

struct Mappings : ::testing::Test {
    void SetUp() override {
        Thread_MarkMainThread();
        g_Log.clear();
        // The hardware list is global to the process. It is emptied on both sides of a test
        // because Listed() and the order checks count on starting from nothing.
        GamepadMapping_FreeList();
        Console_SetSystemLog([](const char* line) { g_Log.emplace_back(line); });
    }
    void TearDown() override {
        Console_SetSystemLog(nullptr);
        GamepadMapping_FreeList();
    }
    // The line parsed and written back; "none" when it gives no record.
    static std::string RoundTrip(const char* line) {
        GamepadMapping* mapping = GamepadMapping_Parse(line);
        if (!mapping) return "none";
        char* text = GamepadMapping_ToText(mapping);
        std::string out = text;
        // The text and the record are separate allocations with separate release calls, and both
        // belong to the caller. The text is copied into a string first because it is gone after
        // this line.
        MemoryManager::Free(text);
        GamepadMapping_Delete(mapping);
        return out;
    }
    static std::string Listed() {
        std::string out;
        // Follows the next links from the head, so the guids come out in list order. Each one is
        // followed by a space, so the expected strings end in a space too.
        for (const GamepadMapping* m = HardwareMappingList; m; m = m->next) out += std::string(m->guid) + " ";
        return out;
    }
};

// The written line is a normal form, not an echo of the input. The platform comes straight after
// the name, bindings follow in a fixed order, keys are lower case, and '~' or a sign on the value
// is dropped while a sign on the key stays. So "y:b3,a:b0" returns as "a:b0,y:b3", and "leftx:+a2"
// as "leftx:a2".
TEST_F(Mappings, LinesParseAndWriteBack) {
    struct Row {
        const char* line;
        const char* written;
    } rows[] = {
        {"g1,Pad,a:b0,b:b1,leftx:a0,lefty:a1~,platform:Linux", "g1,Pad,platform:linux,a:b0,b:b1,leftx:a0,lefty:a1,"},
        {"g2,Hat,dpup:h0.1,dpdown:h0.4", "g2,Hat,platform:Windows,dpup:h0.1,dpdown:h0.4,"},
        {"g3,Halves,+leftx:a0,leftx:+a2,-righty:a3", "g3,Halves,platform:Windows,leftx:a2,+leftx:a0,-righty:a3,"},
        {"g4,Order,y:b3,a:b0,misc6:b9,TOUCHPAD:b8", "g4,Order,platform:Windows,a:b0,y:b3,touchpad:b8,misc6:b9,"},
        {"g5,Platforms,platform:mac os x", "g5,Platforms,platform:Mac OS X,"},
        {"g5,Platforms,platform:ANDROID", "g5,Platforms,platform:android,"},
        {"g5,Platforms,platform:beos", "g5,Platforms,platform:Windows,"},
        {"g6,No entries,", "g6,No entries,platform:Windows,"},
        {",,a:b1", ",,platform:Windows,a:b1,"},
        {"g7,One comma", "none"},
        {"no commas", "none"},
        {"", "none"},
        // Short values: read only within the value.
        {"g8,Short,dpup:h,leftx:a,a:b", "g8,Short,platform:Windows,a:b0,dpup:h0,leftx:a0,"},
        {"g8,Short,dpup:h1,dpdown:h2.,lefty:a1", "g8,Short,platform:Windows,dpup:h1,dpdown:h2,lefty:a1,"},
        {"g8,Wide,dpup:h12.8,lefty:a12~,b:b99999999999", "g8,Wide,platform:Windows,b:b2147483647,dpup:h12.8,lefty:a12,"},
        // Malformed entries: bad letters, unknown keys, empty values, an
        // entry without ':' ending the parse.
        {"g9,Bad,a:z3,b:b2,x:+", "g9,Bad,platform:Windows,b:b2,"},
        {"g9,Bad,nosuch:b1,a:,x:b4", "g9,Bad,platform:Windows,x:b4,"},
        {"g9,Bad,a:b0,broken,b:b1", "g9,Bad,platform:Windows,a:b0,"},
        {"g9,Bad,a:b0,,b:b1", "g9,Bad,platform:Windows,a:b0,"},
    };
    for (const Row& row : rows) EXPECT_EQ(RoundTrip(row.line), row.written) << row.line;
    // The letters that are not a, b or h were reported.
    EXPECT_EQ(g_Log, (std::vector<std::string>{"Unable to parse gamepad mapping value - z3",
                                               "Unable to parse gamepad mapping value - +"}));
}

TEST_F(Mappings, BindingsKeepTheirFlagsAndMasks) {
    // One line covers the forms a binding can take. "h0.1" gives index 0 and mask 1, "h3" has no
    // dot and keeps mask -1, and "a:q" has an unknown letter, so element 0 stays unbound. Element
    // 17 is not named by the line and shows the untouched state.
    GamepadMapping* m = GamepadMapping_Parse("g1,Pad,lefty:a1~,leftx:+a0,rightx:-a2,dpup:h0.1,dpleft:h3,platform:Linux,a:q");
    ASSERT_NE(m, nullptr);
    struct Row {
        int32_t element, kind, index, mask, flags;
    } rows[] = {
        {19, MAPPING_AXIS, 1, -1, MAPPING_FLAG_INVERT}, {16, MAPPING_AXIS, 0, -1, MAPPING_FLAG_POSITIVE},
        {22, MAPPING_AXIS, 2, -1, MAPPING_FLAG_NEGATIVE}, {12, MAPPING_HAT, 0, 1, 0},
        {14, MAPPING_HAT, 3, -1, 0}, {0, MAPPING_NONE, -1, -1, 0},  {17, MAPPING_NONE, -1, -1, 0},
    };
    for (const Row& row : rows) {
        const GamepadMappingBinding& b = m->bindings[row.element];
        EXPECT_EQ(b.kind, row.kind) << row.element;
        EXPECT_EQ(b.index, row.index) << row.element;
        EXPECT_EQ(b.hatMask, row.mask) << row.element;
        EXPECT_EQ(b.flags, row.flags) << row.element;
    }
    EXPECT_EQ(m->platform, MAPPING_PLATFORM_LINUX);
    // A parsed record is not owned by the list, so whoever parsed it has to delete it.
    EXPECT_EQ(m->listOwned, 0);
    GamepadMapping_Delete(m);
    GamepadMapping* plain = GamepadMapping_Parse("g,P,");
    EXPECT_EQ(plain->platform, MAPPING_PLATFORM_IOS);
    GamepadMapping_Delete(plain);
}

TEST_F(Mappings, ACrLfTextWithCommentsAddsItsLinesNewestFirst) {
    // Comment lines and the blank line are skipped without a message, while "g3,One comma" is
    // reported without its line ending. The last line has no line ending and is still added.
    const std::string text =
        "# Controllers\r\n"
        "g1,First,a:b0\r\n"
        "# more\r\n"
        "g2,Second,b:b1\r\n\r\n"
        "g3,One comma\r\n"
        "g4,Third,x:b2";
    EXPECT_EQ(GamepadMapping_AddLines(text.c_str(), static_cast<int32_t>(text.size())), 3);
    // New records go in at the head, which reverses the order of the text.
    EXPECT_EQ(Listed(), "g4 g2 g1 ");
    for (const GamepadMapping* m = HardwareMappingList; m; m = m->next) EXPECT_EQ(m->listOwned, 1);
    EXPECT_EQ(g_Log, (std::vector<std::string>{"Unable to parse mapping string - g3,One comma"}));
    // A length shorter than the text reads only that much; null adds nothing.
    EXPECT_EQ(GamepadMapping_AddLines("g5,Cut,a:b0\ng6,Gone,a:b0", 12), 1);
    EXPECT_EQ(GamepadMapping_AddLines(nullptr, 10), 0);
    EXPECT_EQ(GamepadMapping_AddLines("# No mappings defined", 21), 0);
    // The 12 characters read above are "g5,Cut,a:b0" and its newline, so g6 never reaches the
    // list.
    EXPECT_EQ(Listed(), "g5 g4 g2 g1 ");
    EXPECT_TRUE(GamepadMapping_AddLine("g7,Single,a:b0"));
    EXPECT_FALSE(GamepadMapping_AddLine("g8"));
    EXPECT_EQ(Listed(), "g7 g5 g4 g2 g1 ");
}

TEST_F(Mappings, APadTestsAndRemovesItsOwnMapping) {
    CGamepad pad(GAMEPAD_EXTENDED_BUTTONS, GAMEPAD_EXTENDED_AXES);
    EXPECT_EQ(pad.GetMappingText(), nullptr);
    pad.TestMapping("g1,Pad,a:b0");
    char* text = pad.GetMappingText();
    EXPECT_STREQ(text, "g1,Pad,platform:Windows,a:b0,");
    MemoryManager::Free(text);
    // A line that fails to parse still clears the mapping the pad had before.
    pad.TestMapping("not a mapping");
    EXPECT_EQ(pad.m_mapping, nullptr);
    // A record of the hardware list stays in the list when the pad drops it.
    ASSERT_TRUE(GamepadMapping_AddLine("g2,Listed,b:b1"));
    // The pad now shares a record with the list, so dropping it must only clear the pad's pointer.
    // Deleting it would leave the list head dangling.
    pad.m_mapping = HardwareMappingList;
    pad.RemoveMapping();
    EXPECT_EQ(pad.m_mapping, nullptr);
    EXPECT_STREQ(HardwareMappingList->name, "Listed");
    pad.m_mapping = HardwareMappingList;
    pad.TestMapping("g3,Own,x:b2");
    EXPECT_STREQ(HardwareMappingList->name, "Listed");
    EXPECT_STREQ(pad.m_mapping->name, "Own");
}

}  // namespace
