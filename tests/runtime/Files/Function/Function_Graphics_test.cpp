// The drawing registrar's rows and the colour built-ins.
#include "runtime/Files/Function/Function_GraphicsTest.h"

#include "Debug/Debug_Overlay.h"
#include "DebugOverlay/DebugOverlay_DebugViews.h"
#include "Function/Function_GraphicsDisplay.h"
#include "Graphics/Graphics_Window.h"
#include "Option/Option_Main.h"
#include "Base/Run_Frame.h"
#include "Base/Run_Main.h"
#include "Graphics/Graphics_Colour.h"

#include <cstring>
#include <map>
#include <string>

namespace {

using drawtest::A;

// Works on an emptied built-in table, so a count or index below covers just the rows the test
// itself registers. No graphics device is set up here, so tests on this fixture inspect rows and
// leave calling them to DrawingCalls. The table is restored last, after the base teardown.
struct DrawingRegistrar : fntest::BuiltinTest {
    testbuiltins::BuiltinTableSwap table;
    void SetUp() override {
        BuiltinTest::SetUp();
        table.Empty();
    }
    void TearDown() override {
        BuiltinTest::TearDown();
        table.Restore();
    }
};

// Swaps the first "colour" for "color" or the reverse, so make_colour_rgb gives make_color_rgb.
// Neither spelling contains the other, so a name holding one of them matches a single pass of the
// loop. A name with neither gives an empty string.
std::string OtherSpelling(const std::string& name) {
    std::string other = name;
    for (auto [from, to] : {std::pair<const char*, const char*>{"colour", "color"}, {"color", "colour"}}) {
        const size_t at = name.find(from);
        if (at != std::string::npos) return other.replace(at, std::strlen(from), to);
    }
    return "";
}

TEST_F(DrawingRegistrar, EveryDrawingRowIsEnteredOnceAndBothSpellingsShareAFunction) {
    Graphics_RegisterFunctions();
    // An assert, because the fixed indexes at the end of the test, up to 298, are read without a
    // further bounds check.
    ASSERT_EQ(g_BuiltinFunctionCount, 299);
    std::map<std::string, BuiltinFunctionEntry> rows;
    for (int32_t i = 0; i < g_BuiltinFunctionCount; ++i) {
        EXPECT_NE(g_BuiltinFunctions[i].m_function, nullptr) << g_BuiltinFunctions[i].m_name;
        // emplace refuses a key that is already there and returns false in second, which is how a
        // name entered twice shows up.
        EXPECT_TRUE(rows.emplace(g_BuiltinFunctions[i].m_name, g_BuiltinFunctions[i]).second)
            << "twice: " << g_BuiltinFunctions[i].m_name;
    }
    int pairs = 0;
    for (const auto& [name, row] : rows) {
        const std::string other = OtherSpelling(name);
        // The count check comes first because rows[other] would otherwise insert an empty row into
        // the map being walked.
        if (other.empty() || rows.count(other) == 0) continue;
        EXPECT_EQ(rows[other].m_function, row.m_function) << name;
        EXPECT_EQ(rows[other].m_argCount, row.m_argCount) << name;
        ++pairs;
    }
    // Each pair is met twice, once from either spelling, hence 66 for 33 pairs.
    EXPECT_EQ(pairs, 2 * 33);  // with skeleton_animation_get and _get_ext, 34 shared functions
    // These two names hold neither spelling, so the loop above skips them.
    EXPECT_EQ(rows["skeleton_animation_get"].m_function, rows["skeleton_animation_get_ext"].m_function);
    // Counts that differ from what the function reads.
    EXPECT_EQ(rows["draw_roundrect_ext"].m_argCount, 5);
    EXPECT_EQ(rows["draw_roundrect_colour_ext"].m_argCount, 7);
    EXPECT_EQ(rows["surface_create"].m_argCount, -1);
    // The order: display first, debug views last.
    EXPECT_STREQ(g_BuiltinFunctions[0].m_name, "display_get_width");
    EXPECT_STREQ(g_BuiltinFunctions[64].m_name, "screen_save");
    EXPECT_STREQ(g_BuiltinFunctions[298].m_name, "is_keyboard_used_debug_overlay");
}

using DrawingCalls = drawtest::DrawTest;

// Every row runs without arguments: rows draw, answer or refuse.
TEST_F(DrawingCalls, EveryRegisteredNameIsCallable) {
    // The display rows change settings later tests rely on: put them back.
    const bool drawEvents = g_RunState.drawEnableDrawEvent;
    const FrameTiming timing = g_FrameTiming;
    const DisplaySettings display = g_DisplaySettings;
    const int32_t sleepMargin = g_SleepMargin;
    const int32_t count = g_BuiltinFunctionCount;
    for (int32_t i = 0; i < count; ++i) {
        const char* name = g_BuiltinFunctions[i].m_name;
        // Compares the first 11 characters, so longer names that begin the same way are skipped as
        // well.
        if (std::strncmp(name, "screen_save", 11) == 0) continue;  // would write a file
        // Misuse raises a script error; nothing may crash or leak.
        Error(name);
    }
    VertexBatch_Flush();
    g_RunState.drawEnableDrawEvent = drawEvents;
    g_FrameTiming = timing;
    g_DisplaySettings = display;
    g_SleepMargin = sleepMargin;
    Window_SetCaption("Made with Zentrik");
    // The debug-view rows made views, which open the overlay.
    DebugViews_Clear();
    DebugOverlay_Flags = 0;
    // A width of 0 is enough to be refused, although the height of 8 is valid.
    EXPECT_EQ(Error("surface_create", {0, 8}),
              "Can't create a surface with either a width or height with a value less than or equal to zero");
}

TEST_F(DrawingCalls, ColourBuiltinsBuildAndTakeApartColours) {
    struct Case {
        const char* name;
        std::vector<A> args;
        double expected;
    };
    // Red is the low byte and blue the high one: 0x56, 0x34, 0x12 pack to 0x123456. Red 300 is not
    // clamped and stays 0x12C, so it reads back as red 44 and green 1. Hue runs to 255 and is
    // clamped: 300 matches 255, and -20 matches 0. Merging by half gives 127.5, rounded up to
    // 0x80; amount -1 turns 0xFF into 0x1FE, of which 0xFE is kept.
    const std::vector<Case> cases = {
        {"make_colour_rgb", {300, 0, 0}, 300},
        {"make_color_rgb", {0x56, 0x34, 0x12}, 0x123456},
        {"colour_get_red", {300}, 44},
        {"color_get_green", {300}, 1},
        {"colour_get_blue", {0x123456}, 0x12},
        {"make_colour_hsv", {0, 0, 255}, 0xFFFFFF},
        {"make_color_hsv", {0, 255, 255}, 0x0000FF},
        {"make_colour_hsv", {300, 255, 255}, Number("make_colour_hsv", {255, 255, 255})},
        {"make_colour_hsv", {-20, 255, 255}, 0x0000FF},
        {"colour_get_hue", {0x00FF00}, 85},
        {"color_get_saturation", {0x808080}, 0},
        {"colour_get_value", {0x0000FF}, 255},
        {"merge_colour", {0x000000, 0xFFFFFF, 0.5}, 0x808080},
        // Amount 2 extrapolates; each channel keeps its low 8 bits, no carry.
        {"merge_color", {0x000010, 0x000020, 2}, 0x000030},
        {"merge_colour", {0x0000FF, 0x000000, -1}, 0x0000FE},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(Number(c.name, c.args), c.expected) << c.name;
    // The direct entry packs in the same order, with red 1 in the low byte.
    EXPECT_EQ(make_colour_rgb_Direct(1, 2, 3), 0x030201);
}

}  // namespace
