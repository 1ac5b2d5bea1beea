// The on-screen controls in whole runs of the game, driven by playback
// files that zentrik-input writes: a fixture screen that owns the three
// buttons, the movement zone and a key repeater logs every logical button
// each step, and its frames show the buttons, their down looks and the
// repeat gauge.
#include "game/input/InputTestSupport.h"

#include "BuildPaths.h"
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>

ZK_VARIABLE(inputManager)
ZK_VARIABLE(testButtonLine)
ZK_VARIABLE(mLeftButton)
ZK_VARIABLE(mRightButton)
ZK_VARIABLE(mJumpButton)
ZK_VARIABLE(mMovementZone)
ZK_VARIABLE(mKeyRepeater)
ZK_VARIABLE(CheckButton)
ZK_VARIABLE(CheckButtonPressed)
ZK_VARIABLE(CheckButtonReleased)
ZK_VARIABLE(OnUpdate)
ZK_VARIABLE(OnDraw)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(Update)
ZK_VARIABLE(Draw)

ZK_DECLARE_SCRIPT(UIButton);
ZK_DECLARE_SCRIPT(MovementInputZone);
ZK_DECLARE_SCRIPT(KeyRepeater);
ZK_DECLARE_SCRIPT(init_basic_buttons);
ZK_DECLARE_SCRIPT(draw_basic_buttons);
ZK_DECLARE_SCRIPT(draw_fullscreen_quad);

// The screen's step: the repeater (which updates the controls), then every
// logical button that answers, as "name:HPR", into testButtonLine.
ZK_METHOD(TestInputControlsState, OnUpdate) {
    fn.callOn(fn.self[var::mKeyRepeater].Get(), var::Update);
    static const char* const kNames[] = {"left", "right", "up", "down", "jump",
                                         "select", "pause", "quit", "includeinrandom", "any"};
    zk::Value manager = zk::global[var::inputManager];
    zk::Value line = ZK_STR("");
    for (const char* name : kNames) {
        zk::Value key = zk::Value::String(name);
        const bool held = static_cast<bool>(fn.callOn(manager, var::CheckButton, key));
        const bool pressed = static_cast<bool>(fn.callOn(manager, var::CheckButtonPressed, key));
        const bool released = static_cast<bool>(fn.callOn(manager, var::CheckButtonReleased, key));
        if (!held && !pressed && !released) continue;
        std::string word = std::string(name) + ":" + (held ? "H" : "-") + (pressed ? "P" : "-") + (released ? "R" : "-");
        line = line + zk::Value::String((std::string(line == ZK_STR("") ? "" : " ") + word).c_str());
    }
    zk::global[var::testButtonLine] = line;
}
ZK_METHOD(TestInputControlsState, OnDraw) {
    fn.call(zkc_Script_draw_fullscreen_quad, 4210752.0, 1.0);  // a dark grey ground
    fn.call(zkc_Script_draw_basic_buttons, fn.self[var::mLeftButton], fn.self[var::mRightButton], fn.self[var::mJumpButton]);
    fn.callOn(fn.self[var::mKeyRepeater].Get(), var::Draw);
}
ZK_METHOD(TestInputControlsState, OnEvent) {}
ZK_CONSTRUCTOR(TestInputControlsState) {
    fn.constructor(zkc_Script_GameState_code, {{var::OnUpdate, zkc_Method_TestInputControlsState_OnUpdate},
                                               {var::OnDraw, zkc_Method_TestInputControlsState_OnDraw},
                                               {var::OnEvent, zkc_Method_TestInputControlsState_OnEvent}});
    zk::Value left = zk::New(fn, zkc_Script_UIButton_code, spr::s_ButtonLeft, spr::s_ButtonLeftDown);
    zk::Value right = zk::New(fn, zkc_Script_UIButton_code, spr::s_ButtonRight, spr::s_ButtonRightDown);
    zk::Value jump = zk::New(fn, zkc_Script_UIButton_code, spr::s_ButtonJump, spr::s_ButtonJumpDown);
    zk::Value zone = zk::New(fn, zkc_Script_MovementInputZone_code, 0.0, 0.0, left, right);
    fn.self[var::mLeftButton] = left;
    fn.self[var::mRightButton] = right;
    fn.self[var::mJumpButton] = jump;
    fn.self[var::mMovementZone] = zone;
    fn.self[var::mKeyRepeater] = zk::New(fn, zkc_Script_KeyRepeater_code, left, right, jump, zone);
    fn.call(zkc_Script_init_basic_buttons, left, right, jump, zone);
}

namespace {

using namespace inputtest;

// The view is drawn three times its size: window pixels of a view point.
constexpr int32_t kScale = 3;
constexpr uint8_t kGround = 64;  // the fixture's grey

bool Ground(const GameHarness::Frame& f, int32_t x, int32_t y) {
    const uint8_t* p = f.At(x, y);
    return p[0] == kGround && p[1] == kGround && p[2] == kGround;
}
bool White(const GameHarness::Frame& f, int32_t x, int32_t y) {
    const uint8_t* p = f.At(x, y);
    return p[0] > 240 && p[1] > 240 && p[2] > 240;
}
bool Red(const GameHarness::Frame& f, int32_t x, int32_t y) {
    const uint8_t* p = f.At(x, y);
    return p[0] > 200 && p[1] < 140 && p[2] < 120;
}
// The gauge's fill, in window pixels along its middle row.
int32_t GaugeFill(const GameHarness::Frame& f) {
    int32_t n = 0;
    for (int32_t x = 0; x < f.width; ++x) {
        const uint8_t* p = f.At(x, 768);
        n += p[0] == 93 && p[1] == 161 && p[2] == 113;
    }
    return n;
}

// Runs the fixture screen under the playback file until it ends: the
// logged buttons and the frames, by engine frame.
struct Played {
    std::map<int64_t, std::string> log;
    std::map<int64_t, GameHarness::Frame> frames;
};
Played Play(GameHarness& game, int32_t count, const std::function<void(int64_t)>& before = {}) {
    Played run;
    for (int32_t i = 0; i < count && game.Running(); ++i) {
        if (before) before(game.FrameCount() + 1);
        game.Frames(1);
        const std::string line = Text(game.Global("testButtonLine"));
        if (!line.empty()) run.log[game.FrameCount()] = line;
        run.frames[game.FrameCount()] = game.Capture();
    }
    return run;
}

TEST(HarnessInputPlayback, ModeAFollowsTouchesAndKeysFrameByFrame) {
    testsupport::TempDir dir("zentrik_input_playback");
    // Script frame n is engine frame n + 1.
    const std::string file = Playback(dir,
                                      "10 touch 78 840\n"   // the left arrow
                                      "14 move 204 840\n"   // rolled onto the right arrow
                                      "18 release\n"
                                      "26 key A down\n"     // "left" held 1.25 s
                                      "100 key A up\n"
                                      "104 end\n");
    GameHarness game({{"ZENTRIK_START_STATE", "TestInputControlsState"}}, "-noaudio -playback " + file);
    ASSERT_TRUE(game.Started()) << game.Error();
    Played run = Play(game, 104);

    // The log, frame by frame: the touch holds "left" and "up" (the left
    // arrow stands for both) and "any"; rolled over, "right" and "down".
    // Held "left" repeats 0.4, 0.65, 0.85 and 1.05 s after its press and
    // every 0.1 s from then on (steps of 16666 µs: frames 52, 67, 79, 91, 97).
    std::map<int64_t, std::string> expected;
    expected[11] = "left:HP- up:HP- any:HP-";
    for (int64_t f = 12; f <= 14; ++f) expected[f] = "left:H-- up:H-- any:H--";
    expected[15] = "left:--R right:HP- up:--R down:HP- any:H--";
    for (int64_t f = 16; f <= 18; ++f) expected[f] = "right:H-- down:H-- any:H--";
    expected[19] = "right:--R down:--R any:--R";
    expected[27] = "left:HP-";
    for (int64_t f = 28; f <= 100; ++f) expected[f] = "left:H--";
    for (int64_t f : {52, 67, 79, 91, 97}) expected[f] = "left:HP-";
    expected[101] = "left:--R";
    EXPECT_EQ(run.log, expected);

    // Mode A: arrows 26 and 68 from the left edge, jump 40 from the right,
    // all 40 above the bottom (the faces' left parts sampled).
    const GameHarness::Frame& idle = run.frames.at(24);
    ASSERT_EQ(idle.width, 180 * kScale);
    EXPECT_TRUE(White(idle, 26 * kScale - 30, 280 * kScale));
    EXPECT_TRUE(White(idle, 68 * kScale - 30, 280 * kScale));
    EXPECT_TRUE(Red(idle, 140 * kScale - 30, 280 * kScale));
    EXPECT_TRUE(Ground(idle, 112 * kScale - 30, 280 * kScale));  // mode B's places are empty
    // The down look (the key drawn lower) follows the rolling touch.
    const int32_t top = 280 * kScale - 50;
    EXPECT_TRUE(Ground(run.frames.at(13), 26 * kScale, top));
    EXPECT_TRUE(White(run.frames.at(13), 68 * kScale, top));
    EXPECT_TRUE(White(run.frames.at(17), 26 * kScale, top));
    EXPECT_TRUE(Ground(run.frames.at(17), 68 * kScale, top));

    // The gauge fills over each of the first four intervals, then goes.
    for (auto [from, to] : {std::pair{28, 51}, {53, 66}, {68, 78}, {80, 90}}) {
        EXPECT_GT(GaugeFill(run.frames.at(to)), GaugeFill(run.frames.at(from))) << from;
        EXPECT_GE(GaugeFill(run.frames.at(to)), 52 * kScale * 9 / 10) << to;  // nearly full before the repeat
    }
    for (int64_t f = 91; f <= 100; ++f) EXPECT_EQ(GaugeFill(run.frames.at(f)), 0) << f;
    EXPECT_EQ(game.Log().find("ERROR"), std::string::npos);
}

TEST(HarnessInputPlayback, ModeBMirrorsTheButtonsAndTheJumpButtonTakesItsTouch) {
    testsupport::TempDir dir("zentrik_input_playback");
    const std::string file = Playback(dir,
                                      "10 touch 120 840\n"  // mode B's jump button
                                      "14 release\n"
                                      "18 end\n");
    GameHarness game({{"ZENTRIK_START_STATE", "TestInputControlsState"}}, "-noaudio -playback " + file);
    ASSERT_TRUE(game.Started()) << game.Error();
    // Mode B from frame 5 on: the screen laid out anew.
    Played run = Play(game, 18, [&](int64_t frame) {
        if (frame != 5) return;
        Set(game, game.Global("saveData"), "controls", Value(1.0));
        Method(game, game.Global("gameStateManager"), "PopState");
        ASSERT_TRUE(game.PushState("TestInputControlsState"));
    });
    std::map<int64_t, std::string> expected{{11, "jump:HP- select:HP- any:HP-"},
                                            {12, "jump:H-- select:H-- any:H--"},
                                            {13, "jump:H-- select:H-- any:H--"},
                                            {14, "jump:H-- select:H-- any:H--"},
                                            {15, "jump:--R select:--R any:--R"}};
    EXPECT_EQ(run.log, expected);
    // Mode B: the left arrow 68 and the right one 26 from the right edge,
    // jump 40 from the left; its down look while touched.
    const GameHarness::Frame& idle = run.frames.at(17);
    EXPECT_TRUE(White(idle, (180 - 68) * kScale - 30, 280 * kScale));
    EXPECT_TRUE(White(idle, (180 - 26) * kScale - 30, 280 * kScale));
    EXPECT_TRUE(Red(idle, 40 * kScale - 30, 280 * kScale));
    EXPECT_TRUE(Ground(idle, 26 * kScale - 30 - 20, 280 * kScale));
    EXPECT_TRUE(Red(idle, 40 * kScale, 280 * kScale - 50));
    EXPECT_TRUE(Ground(run.frames.at(13), 40 * kScale, 280 * kScale - 50));
}

}  // namespace
