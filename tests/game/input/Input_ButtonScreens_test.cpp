// The controls screen and the layout editor in whole runs of the game: a
// stand-in settings screen owns the on-screen controls and pushes the
// controls screen over itself, as the settings screen's "controls" option
// does.
#include "game/input/InputTestSupport.h"

#include "BuildPaths.h"
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "support/TempDir.h"
#include "IO/IO_Touch.h"

#include <cstdlib>
#include <fstream>

ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(mLeftButton)
ZK_VARIABLE(mRightButton)
ZK_VARIABLE(mJumpButton)
ZK_VARIABLE(mMovementZone)
ZK_VARIABLE(mPushed)
ZK_VARIABLE(PushState)
ZK_VARIABLE(OnUpdate)
ZK_VARIABLE(OnDraw)

ZK_DECLARE_SCRIPT(UIButton);
ZK_DECLARE_SCRIPT(MovementInputZone);
ZK_DECLARE_SCRIPT(ButtonModeState);
ZK_DECLARE_SCRIPT(init_basic_buttons);
ZK_DECLARE_SCRIPT(draw_fullscreen_quad);

// The settings screen as far as the controls screen needs it: the four
// controls, laid out, and the controls screen pushed in its first step.
ZK_METHOD(TestControlsSettingsState, OnUpdate) {
    if (fn.self[var::mPushed].Get()) return;
    fn.self[var::mPushed] = zk::Value::Bool(true);
    fn.call(zkc_Script_trigger_event, zk::Event(GameEvent::OPTION_SELECTED), -4.0);
    zk::Value controls = zk::New(fn, zkc_Script_ButtonModeState_code, fn.self[var::mLeftButton].Get(),
                                 fn.self[var::mRightButton].Get(), fn.self[var::mJumpButton].Get(),
                                 fn.self[var::mMovementZone].Get());
    fn.callOn(zk::global[var::gameStateManager].Get(), var::PushState, controls);
}
ZK_METHOD(TestControlsSettingsState, OnDraw) {
    fn.call(zkc_Script_draw_fullscreen_quad, 4210752.0, 1.0);  // a dark grey ground
}
ZK_CONSTRUCTOR(TestControlsSettingsState) {
    fn.constructor(zkc_Script_GameState_code, {{var::OnUpdate, zkc_Method_TestControlsSettingsState_OnUpdate},
                                               {var::OnDraw, zkc_Method_TestControlsSettingsState_OnDraw}});
    zk::Value left = zk::New(fn, zkc_Script_UIButton_code, spr::s_ButtonLeft, spr::s_ButtonLeftDown);
    zk::Value right = zk::New(fn, zkc_Script_UIButton_code, spr::s_ButtonRight, spr::s_ButtonRightDown);
    zk::Value jump = zk::New(fn, zkc_Script_UIButton_code, spr::s_ButtonJump, spr::s_ButtonJumpDown);
    fn.self[var::mLeftButton] = left;
    fn.self[var::mRightButton] = right;
    fn.self[var::mJumpButton] = jump;
    fn.self[var::mMovementZone] = zk::New(fn, zkc_Script_MovementInputZone_code, 0.0, 0.0, left, right);
    fn.self[var::mPushed] = zk::Value::Bool(false);
    fn.call(zkc_Script_init_basic_buttons, left, right, jump, fn.self[var::mMovementZone].Get());
}

namespace {

using namespace inputtest;

// The top state of the stack.
Value Top(GameHarness& game) {
    Value states = game.Member(game.Global("gameStateManager"), "mStates");
    return game.Call("ds_list_find_value", {states, game.Call("ds_list_size", {states}) - 1.0});
}

constexpr double kScale = 3;  // window pixels per view unit
constexpr double vk_space = 32, vk_backspace = 8;

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The game with the controls screen on top, its list at "position and size".
struct Screens {
    testsupport::TempDir save{"zentrik_screens"};
    GameHarness game{{{"ZENTRIK_START_STATE", "TestControlsSettingsState"},
                      {"ZENTRIK_SAVE_DIR", save.String().c_str()},
                      {"ZENTRIK_BUS_LOG", "1"}},
                     "-noaudio"};
    Value modes;
    Screens() {
        EXPECT_TRUE(game.Started()) << game.Error();
        game.Frames(2);
        modes = Top(game);
        Method(game, game.Member(modes, "mOptions"), "NextOption", {Value(1.0)});
    }
    Value Layout() { return Method(game, game.Global("buttonConfigManager"), "GetConfig"); }
    // The editor, pushed as the "position and size" option pushes it.
    Value OpenEditor() {
        Method(game, game.Member(modes, "mOptions"), "SelectCurrentOption");
        return Top(game);
    }
    // Runs one frame with the keys down through it.
    void Step(std::initializer_list<double> keys = {}) {
        for (double key : keys) game.Call("keyboard_key_press", {Value(key)});
        Touch_Poll();
        game.Frames(1);
        for (double key : keys) game.Call("keyboard_key_release", {Value(key)});
    }
};

TEST(HarnessButtonScreens, AnOutOfRangeLayoutValueClampsItsSliderAndIsReplacedAtTheFirstStep) {
    Screens s;
    Set(s.game, s.Layout(), "buttonSize", Value(5.0));         // portrait range 0.6 .. 1.5
    Set(s.game, s.Layout(), "buttonYOffset", Value(-100.0));  // -20 .. 22
    Set(s.game, s.Layout(), "buttonSpace", Value(2.5));       // 0 .. 10
    Value editor = s.OpenEditor();
    EXPECT_EQ(s.game.Member(s.game.Member(editor, "mBtnSizeSlider"), "mProgress").Real(), 1.0);
    EXPECT_EQ(s.game.Member(s.game.Member(editor, "mBtnYSlider"), "mProgress").Real(), 0.0);
    EXPECT_EQ(s.game.Member(s.game.Member(editor, "mBtnSpaceSlider"), "mProgress").Real(), 0.25);
    EXPECT_EQ(s.game.Member(s.Layout(), "buttonSize").Real(), 5.0);  // until the first step
    s.Step();
    EXPECT_EQ(s.game.Member(s.Layout(), "buttonSize").Real(), 1.5);
    EXPECT_EQ(s.game.Member(s.Layout(), "buttonYOffset").Real(), -20.0);
    EXPECT_EQ(s.game.Member(s.Layout(), "buttonSpace").Real(), 2.5);
}

TEST(HarnessButtonScreens, TheEditorHandlesSelectAndQuitAsTheSlidersAndTheLayoutAllow) {
    Screens s;
    struct Case {
        const char* what;
        const char* held;  // the slider whose knob a finger holds, or nullptr
        bool overlapping;  // both horizontal offsets at their maxima
        std::initializer_list<double> keys;
        bool closes;
        const char* event;  // the bus event of the step, or nullptr
    };
    const Case cases[] = {
        {"select", nullptr, false, {vk_space}, true, "event 32 "},
        {"select while the size is dragged", "mBtnSizeSlider", false, {vk_space}, false, nullptr},
        {"select while the space is dragged", "mBtnSpaceSlider", false, {vk_space}, false, nullptr},
        {"select while the height is dragged", "mBtnYSlider", false, {vk_space}, true, "event 32 "},
        {"quit while the size is dragged", "mBtnSizeSlider", false, {vk_backspace}, true, "event 33 "},
        {"select and quit together", nullptr, false, {vk_space, vk_backspace}, true, "event 32 "},
        {"select with the jump area over the zone", nullptr, true, {vk_space}, false, "event 33 "},
        {"quit with the jump area over the zone", nullptr, true, {vk_backspace}, true, "event 33 "},
    };
    for (const Case& c : cases) {
        Value editor = s.OpenEditor();
        ASSERT_TRUE(s.game.Member(editor, "mBtnYSlider").Kind() == KIND_OBJECT) << c.what;
        const double overlap = c.overlapping ? 1.0 : 0.5;
        Set(s.game, s.game.Member(editor, "mBtnArrowXSlider"), "mProgress", Value(overlap));
        Set(s.game, s.game.Member(editor, "mBtnJumpXSlider"), "mProgress", Value(overlap));
        s.Step();
        if (c.held) {
            Value knob = s.game.Member(s.game.Member(editor, c.held), "mKnobPos");
            Touch_Began(1, zk::At(knob, 0).Real() * kScale, zk::At(knob, 1).Real() * kScale, 1);
            s.Step();
            ASSERT_TRUE(Method(s.game, s.game.Member(editor, c.held), "IsSliding")) << c.what;
        }
        EXPECT_EQ(static_cast<bool>(Method(s.game, editor, "AreButtonsOverlapping")), c.overlapping) << c.what;
        const std::string before = s.game.Log();
        s.Step(c.keys);
        const std::string step = s.game.Log().substr(before.size());
        EXPECT_EQ(Top(s.game).pObj != editor.pObj, c.closes) << c.what;
        EXPECT_EQ(Count(step, "event 32 ") + Count(step, "event 33 "), c.event ? 1u : 0u) << c.what << step;
        if (c.event) EXPECT_EQ(Count(step, c.event), 1u) << c.what << step;
        if (c.held) Touch_Ended(1);
        s.Step();
        if (Top(s.game).pObj == editor.pObj) Method(s.game, s.game.Global("gameStateManager"), "PopState");
        ASSERT_EQ(Top(s.game).pObj, s.modes.pObj) << c.what;
    }
}

}  // namespace
