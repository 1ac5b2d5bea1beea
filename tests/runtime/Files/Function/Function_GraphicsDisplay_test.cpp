// The display and window built-ins: timing and draw settings kept with their
// limits, the window colour, fixed window answers, the caption, and the
// display reset request.
#include "Function/Function_GraphicsDisplay.h"

#include "runtime/Files/Function/Function_TestCall.h"

#include "Graphics/Graphics_Window.h"
#include "Base/Run_Frame.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "support/BuiltinCall.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using fntest::A;
using fntest::Show;

namespace {

// Each setting is written by one built-in and read back by its partner, both looked up by name in
// a table refilled for the test. The values live in g_FrameTiming and g_DisplaySettings, which the
// whole process shares, so the fixture copies them when it is constructed and puts them back
// afterwards. A display reset is checked through its pending flag and the vsync state, without
// running a frame.
struct DisplayBuiltins : fntest::BuiltinTest {
    testbuiltins::BuiltinTableSwap table;
    FrameTiming savedTiming = g_FrameTiming;
    DisplaySettings savedSettings = g_DisplaySettings;

    void SetUp() override {
        BuiltinTest::SetUp();
        table.Empty();
        Display_RegisterBuiltins();
        Display_RegisterVectorAABuiltins();
    }
    void TearDown() override {
        g_FrameTiming = savedTiming;
        g_DisplaySettings = savedSettings;
        // The caption is in neither saved struct, so it is set back by hand to a fixed text.
        Window_SetCaption("Made with Zentrik");
        BuiltinTest::TearDown();
        table.Restore();
    }
    std::string Run(const char* name, const std::vector<A>& list = {}) {
        int row = -1;
        // A missing name becomes a result text, so the comparison that fails also says why.
        if (!FindFunctionId(name, &row)) return "not registered";
        RValue* result = Keep(RValue{});
        // The result starts as undefined, which is what the setters are expected to leave there.
        RValue_SetUndefined(result);
        CallBuiltinRow(row, *result, nullptr, nullptr, static_cast<int>(list.size()), Args(list));
        return Show(*result);
    }
};

TEST_F(DisplayBuiltins, SettingsKeepTheirLimitsAndWindowsAnswerFixedValues) {
    // Shown numbers have six significant digits: 0x123456 is 1193046 and appears as 1.19305e+06.
    // The colour 4284826401 is 0xFF654321; its top byte is dropped, leaving 6636321. The
    // anti-aliasing level 1.5 is cut to 1 and -2 is raised to 0. Several window setters are
    // accepted while their getters keep a fixed answer.
    struct Row {
        const char* set;
        std::vector<A> args;
        const char* get;
        const char* expected;
    } rows[] = {
        {"display_set_timing_method", {2}, "display_get_timing_method", "2"},
        {"display_set_timing_method", {3}, "display_get_timing_method", "2"},  // 3 is ignored
        {"display_set_sleep_margin", {25}, "display_get_sleep_margin", "25"},
        {"draw_set_swf_aa_level", {1.5}, "draw_get_swf_aa_level", "1"},
        {"draw_set_swf_aa_level", {-2}, "draw_get_swf_aa_level", "0"},
        {"window_set_colour", {0x123456}, "window_get_colour", "1.19305e+06"},
        {"window_set_color", {4284826401.0}, "window_get_color", "6.63632e+06"},
        {"window_set_cursor", {3}, "window_get_cursor", "0"},
        {"window_set_fullscreen", {0}, "window_get_fullscreen", "1"},
        {"window_set_showborder", {0}, "window_get_showborder", "1"},
        {"window_set_stayontop", {1}, "window_get_stayontop", "0"},
        {"window_enable_borderless_fullscreen", {1}, "window_get_borderless_fullscreen", "0"},
        {"window_mouse_set_locked", {1}, "window_mouse_get_locked", "false"},
        {"window_set_caption", {"Level 2"}, "window_get_caption", "'Level 2'"},
        {"window_set_caption", {""}, "window_get_caption", "''"},
    };
    // The order of the rows matters: the ignored timing method 3 still reads as 2 because the row
    // before stored 2.
    for (const Row& row : rows) {
        EXPECT_EQ(Run(row.set, row.args), "undefined") << row.set;
        EXPECT_EQ(Run(row.get), row.expected) << row.set;
    }
    EXPECT_EQ(Run("window_get_width"), std::to_string(DisplayWidth));
    EXPECT_EQ(Run("window_get_x"), "0");
    EXPECT_EQ(Run("window_get_visible_rects", {0, 0, 100, 100}), "[]");
    EXPECT_EQ(Run("display_set_ui_visibility", {1}), "0");
    EXPECT_EQ(Run("display_get_frequency"), "60");
}

TEST_F(DisplayBuiltins, ResetRequestsANewDisplayAtTheNextFrame) {
    // Cleared first, so that the 1 found below can come only from the call.
    g_FrameTiming.pendingDisplayReset = 0;
    Run("display_reset", {0, 1});
    EXPECT_EQ(g_FrameTiming.pendingDisplayReset, 1);
    EXPECT_TRUE(g_Graphics.vsync);
    Run("display_reset", {0, 0});
    EXPECT_FALSE(g_Graphics.vsync);
    // The fixture does not save g_Graphics, so vsync is switched back on here.
    GR_SetVSync(true);
}

}  // namespace
