// The controls screen and the layout editor in whole runs of the game: a
// stand-in settings screen owns the on-screen controls and pushes the
// controls screen over itself, as the settings screen's "controls" option
// does.
#include "game/input/InputTestSupport.h"

#include "BuildPaths.h"
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "input/Input_Codes.h"
#include "support/TempDir.h"
#include "IO/IO_Touch.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(mLeftButton)
ZK_VARIABLE(mRightButton)
ZK_VARIABLE(mJumpButton)
ZK_VARIABLE(mMovementZone)
ZK_VARIABLE(mPushed)
ZK_VARIABLE(PushState)
ZK_VARIABLE(OnUpdate)
ZK_VARIABLE(OnDraw)
ZK_VARIABLE(OnEvent)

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
// Messages reaching it (the first launch's save notice) are let pass.
ZK_METHOD(TestControlsSettingsState, OnEvent) {}
ZK_CONSTRUCTOR(TestControlsSettingsState) {
    fn.constructor(zkc_Script_GameState_code, {{var::OnUpdate, zkc_Method_TestControlsSettingsState_OnUpdate},
                                               {var::OnDraw, zkc_Method_TestControlsSettingsState_OnDraw},
                                               {var::OnEvent, zkc_Method_TestControlsSettingsState_OnEvent}});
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
        if (c.event) { EXPECT_EQ(Count(step, c.event), 1u) << c.what << step; }
        if (c.held) Touch_Ended(1);
        s.Step();
        if (Top(s.game).pObj == editor.pObj) Method(s.game, s.game.Global("gameStateManager"), "PopState");
        ASSERT_EQ(Top(s.game).pObj, s.modes.pObj) << c.what;
    }
}

// The option labels of the controls screen, joined by '|'.
std::string Labels(GameHarness& game, const Value& modes) {
    Value list = game.Member(game.Member(modes, "mOptions"), "elements");
    std::string out;
    const int32_t n = game.Call("ds_list_size", {list}).Int();
    for (int32_t i = 0; i < n; ++i)
        out += (i ? "|" : "") + Text(game.Member(game.Call("ds_list_find_value", {list, Value(i)}), "mText"));
    return out;
}

TEST(HarnessButtonScreens, TheControlsListFollowsTheDeviceAndTheSaveRecord) {
    for (const char* haptics : {"0", "2"}) {
        const bool offered = haptics[0] == '2';
        GameHarness game({{"ZENTRIK_START_STATE", "TestControlsSettingsState"}, {"ZENTRIK_HAPTICS", haptics}},
                         "-noaudio");
        ASSERT_TRUE(game.Started()) << game.Error();
        game.Frames(2);
        Value modes = Top(game), save = game.Global("saveData");
        EXPECT_EQ(Labels(game, modes), offered ? "MODE: A|POSITION & SIZE|RESET|HAPTICS: ON|BACK"
                                               : "MODE: A|POSITION & SIZE|RESET|BACK");
        // The list sits 70 above the view's centre: element 1 of its offset,
        // a 64-bit integer.
        const Value rise = zk::At(game.Member(game.Member(modes, "mOptions"), "offset"), 1);
        EXPECT_EQ(rise.Kind(), static_cast<uint32_t>(KIND_INT64));
        EXPECT_EQ(rise.Int(), -70);
        // The labels follow the record in the next step; any mode but 0 is B.
        Set(game, save, "controls", Value(7.0));
        Set(game, save, "useHaptics", Value::Bool(false));
        game.Frames(1);
        EXPECT_EQ(Labels(game, modes), offered ? "MODE: B|POSITION & SIZE|RESET|HAPTICS: OFF|BACK"
                                               : "MODE: B|POSITION & SIZE|RESET|BACK");
        // "up" and "down" together: only "up", which wraps to "back".
        game.Call("keyboard_key_press", {Value(vk_up)});
        game.Call("keyboard_key_press", {Value(vk_down)});
        game.Frames(1);
        game.Call("keyboard_key_release", {Value(vk_up)});
        game.Call("keyboard_key_release", {Value(vk_down)});
        EXPECT_EQ(game.Member(game.Member(modes, "mOptions"), "mIndex").Real(), offered ? 4 : 3);
        // The mode action: (7 + 1) mod 2.
        Method(game, game.Member(modes, "mOptions"), "NextOption", {Value(1.0)});
        game.Call("keyboard_key_press", {Value(vk_space)});
        game.Frames(1);
        game.Call("keyboard_key_release", {Value(vk_space)});
        EXPECT_EQ(game.Member(save, "controls").Real(), 0);
        EXPECT_EQ(Labels(game, modes).substr(0, 8), "MODE: A|");
    }
}

// What a played run shows in each engine frame.
struct Shown {
    GameHarness::Frame frame;
    int32_t states = 0;     // on the stack
    int32_t highlight = 0;  // the controls screen's highlighted option
    double jumpX = 0, jumpY = 0;
    bool rightDown = false;
};
// Frames are captured only where asked: a capture a frame would make the run
// several times slower.
std::map<int64_t, Shown> Play(GameHarness& game, const Value& modes, int32_t count, std::set<int64_t> captured) {
    std::map<int64_t, Shown> run;
    Value jump = game.Member(modes, "mJumpButton"), right = game.Member(modes, "mRightButton");
    Value states = game.Member(game.Global("gameStateManager"), "mStates");
    for (int32_t i = 0; i < count && game.Running(); ++i) {
        game.Frames(1);
        Shown& shown = run[game.FrameCount()];
        if (captured.count(game.FrameCount())) shown.frame = game.Capture();
        shown.states = game.Call("ds_list_size", {states}).Int();
        shown.highlight = game.Member(game.Member(modes, "mOptions"), "mIndex").Int();
        shown.jumpX = game.Member(jump, "x").Real();
        shown.jumpY = game.Member(jump, "y").Real();
        shown.rightDown = static_cast<bool>(game.Member(right, "isDown"));
    }
    return run;
}

// The jump button's red face at a view point.
bool Red(const GameHarness::Frame& f, double x, double y) {
    const uint8_t* p = f.At(static_cast<int32_t>(x * kScale), static_cast<int32_t>(y * kScale));
    return p[0] > 200 && p[1] < 140 && p[2] < 120;
}
// The preview's shade at a view point: red over the ground, or grey.
bool ShadedRed(const GameHarness::Frame& f, double x, double y) {
    const uint8_t* p = f.At(static_cast<int32_t>(x * kScale), static_cast<int32_t>(y * kScale));
    return p[0] > p[1] + 40 && p[1] == p[2];
}
bool ShadedGrey(const GameHarness::Frame& f, double x, double y) {
    const uint8_t* p = f.At(static_cast<int32_t>(x * kScale), static_cast<int32_t>(y * kScale));
    return p[0] > 80 && p[0] == p[1] && p[1] == p[2];
}


// Two runs on one save area: the first switches the mode and edits the
// layout, the second finds the edited layout and resets it.
TEST(HarnessButtonScreens, PlayedRunsSwitchTheModeEditTheLayoutAndResetIt) {
    testsupport::TempDir save("zentrik_screens");
    const std::filesystem::path portrait = save.Path() / "btn_portrait_config.json";
    const std::filesystem::path landscape = save.Path() / "btn_landscape_config.json";
    // The folder's name outlives the settings that point into it.
    const std::string saveDir = save.String();
    const std::initializer_list<GameHarness::Setting> settings = {{"ZENTRIK_START_STATE", "TestControlsSettingsState"},
                                                                  {"ZENTRIK_SAVE_DIR", saveDir.c_str()},
                                                                  {"ZENTRIK_BUS_LOG", "1"}};
    {
        // Script frame n is engine frame n + 1; touches in window pixels.
        testsupport::TempDir dir("zentrik_screens_input");
        const std::string file = Playback(dir,
                                          "10 touch 420 840\n"   // mode A's jump: "select" takes the mode option
                                          "18 release\n"         // held over mode B's right arrow till then
                                          "50 touch 462 840\n"   // mode B's right arrow: "down"
                                          "54 release\n"
                                          "82 touch 120 840\n"   // mode B's jump: the editor opens
                                          "86 release\n"
                                          "114 touch 263 102\n"  // the height knob dragged to its end
                                          "118 move 330 102\n"
                                          "120 move 420 102\n"
                                          "124 release\n"
                                          "146 touch 270 222\n"  // the arrows' knob to its end
                                          "150 move 420 222\n"
                                          "154 release\n"
                                          "178 touch 270 342\n"  // the jump's knob to its end: over the zone
                                          "182 move 420 342\n"
                                          "186 release\n"
                                          "210 touch 210 774\n"  // the jump: "select" refused
                                          "214 release\n"
                                          "242 touch 408 342\n"  // the jump's knob to its start
                                          "246 move 100 342\n"
                                          "250 release\n"
                                          "274 touch 30 774\n"   // the jump: "select" closes the editor
                                          "278 release\n"
                                          "290 end\n");
        GameHarness game(settings, "-noaudio -playback " + file);
        ASSERT_TRUE(game.Started()) << game.Error();
        game.Frames(2);
        EXPECT_FALSE(std::filesystem::exists(portrait));
        std::map<int64_t, Shown> run = Play(game, Top(game), 288, {10, 11, 130, 140, 190, 255});
        ASSERT_GE(run.size(), 280u);

        // The mode action moves the buttons at once; the finger still down
        // over the right arrow presses nothing until it is lifted.
        EXPECT_TRUE(Red(run.at(10).frame, 130, 280));
        EXPECT_TRUE(Red(run.at(11).frame, 30, 280));
        EXPECT_FALSE(Red(run.at(11).frame, 130, 280));
        for (int64_t f = 11; f <= 50; ++f) {
            EXPECT_EQ(run.at(f).highlight, 0) << f;
            EXPECT_FALSE(run.at(f).rightDown) << f;
        }
        EXPECT_EQ(game.Member(game.Global("saveData"), "controls").Real(), 1.0);
        EXPECT_EQ(run.at(53).highlight, 1);
        EXPECT_TRUE(run.at(53).rightDown);
        EXPECT_EQ(run.at(82).states, 2);
        EXPECT_EQ(run.at(84).states, 3);

        // The height slider moves the buttons while it is dragged.
        EXPECT_EQ(run.at(115).jumpY, 280);
        EXPECT_LT(run.at(120).jumpY, 280);
        EXPECT_GT(run.at(120).jumpY, 258);
        EXPECT_EQ(run.at(123).jumpY, 258);
        EXPECT_TRUE(Red(run.at(130).frame, 30, 258));

        // Over the zone the preview turns red and "select" is refused.
        EXPECT_TRUE(ShadedGrey(run.at(140).frame, 120, 300));
        EXPECT_TRUE(ShadedRed(run.at(190).frame, 120, 300));
        EXPECT_EQ(run.at(190).jumpX, 70);
        EXPECT_EQ(run.at(216).states, 3);
        EXPECT_TRUE(ShadedGrey(run.at(255).frame, 120, 300));
        EXPECT_EQ(run.at(255).jumpX, 10);
        EXPECT_EQ(run.at(280).states, 2);

        // The refusal and the close on the bus, after the screens' own
        // confirmations; leaving wrote both files.
        const std::string log = game.Log();
        EXPECT_EQ(Count(log, " event 33 -4"), 1u);
        EXPECT_EQ(Count(log, " event 32 -4"), 4u);
        const std::string written = FileText(portrait);
        for (const char* member : {"\"buttonYOffset\":22.0", "\"buttonXOffset\":-1.0", "\"buttonArrowXOffset\":30.0",
                                   "\"buttonJumpXOffset\":-30.0", "\"buttonSpace\":0.0"})
            EXPECT_NE(written.find(member), std::string::npos) << member << " in " << written;
        EXPECT_EQ(written.find('\n'), std::string::npos);
        EXPECT_NE(FileText(landscape).find("\"buttonYOffset\":0.0"), std::string::npos);
        EXPECT_EQ(log.find("ERROR"), std::string::npos);
    }
    {
        testsupport::TempDir dir("zentrik_screens_input");
        const std::string file = Playback(dir,
                                          "10 touch 294 774\n"  // mode A's right arrow, raised: "down"
                                          "14 release\n"
                                          "42 touch 294 774\n"  // "down" again: reset
                                          "46 release\n"
                                          "74 touch 510 774\n"  // the jump, moved out: "select"
                                          "78 release\n"
                                          "90 end\n");
        GameHarness game(settings, "-noaudio -playback " + file);
        ASSERT_TRUE(game.Started()) << game.Error();
        game.Frames(2);
        Value layout = Method(game, game.Global("buttonConfigManager"), "GetConfig");
        EXPECT_EQ(game.Member(layout, "buttonYOffset").Real(), 22);
        EXPECT_EQ(game.Member(layout, "buttonJumpXOffset").Real(), -30);
        EXPECT_NEAR(game.Member(layout, "buttonSize").Real(), 1, 1e-12);
        std::map<int64_t, Shown> run = Play(game, Top(game), 88, {85});
        EXPECT_EQ(run.at(5).jumpX, 170);
        EXPECT_EQ(run.at(5).jumpY, 258);
        EXPECT_EQ(run.at(50).highlight, 2);
        EXPECT_EQ(run.at(80).jumpX, 140);
        EXPECT_EQ(run.at(80).jumpY, 280);
        EXPECT_TRUE(Red(run.at(85).frame, 130, 280));
        for (const auto& path : {portrait, landscape})
            EXPECT_EQ(JsonMembers(FileText(path)), JsonMembers(kDefaultLayoutFile)) << path;
    }
}

}  // namespace
