// The navigation arrows drawn in the running game and read back: at rest
// exactly at their place, a quarter bob later 1.5 units apart from it in
// mirrored directions.
#include "framework/Framework.h"
#include "game/support/GameHarness.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <utility>

ZK_VARIABLE(mRight)
ZK_VARIABLE(mLeft)
ZK_VARIABLE(OnDraw)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(Draw)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_DECLARE_SCRIPT(draw_fullscreen_quad);
ZK_DECLARE_SCRIPT(CharNavigationArrow);

namespace {
// The arrows' places: the right-hand one at (60, 100), its twin at (120, 100).
constexpr double kRightX = 60, kLeftX = 120, kY = 100;
}  // namespace

// A screen of black with the two arrows on it.
ZK_METHOD(TestArrowScreen, OnDraw) {
    fn.call(zkc_Script_draw_fullscreen_quad, c_black, 1.0);
    fn.callOn(fn.self[var::mRight].Get(), var::Draw);
    fn.callOn(fn.self[var::mLeft].Get(), var::Draw);
}
ZK_METHOD(TestArrowScreen, OnEvent) {}
ZK_CONSTRUCTOR(TestArrowScreen) {
    fn.constructor(zkc_Script_GameState_code,
                   {{var::OnDraw, zkc_Method_TestArrowScreen_OnDraw}, {var::OnEvent, zkc_Method_TestArrowScreen_OnEvent}});
    for (auto [member, mirrored, place] : {std::tuple{&var::mRight, false, kRightX}, std::tuple{&var::mLeft, true, kLeftX}}) {
        const zk::Value arrow = zk::New(fn, zkc_Script_CharNavigationArrow_code, zk::Value::Bool(mirrored));
        zk::On(arrow)[var::x] = place;
        zk::On(arrow)[var::y] = kY;
        fn.self[*member] = arrow;
    }
}

using testsupport::GameHarness;
using zk::Value;

namespace {

// The mean x, in view units, of the lit pixels of the frame's half (0 left,
// 1 right).
double Centre(const GameHarness::Frame& f, int32_t half, double scale) {
    double sum = 0, count = 0;
    for (int32_t y = 0; y < f.height; ++y)
        for (int32_t x = half * f.width / 2; x < (half + 1) * f.width / 2; ++x) {
            const uint8_t* p = f.At(x, y);
            if (p[0] + p[1] + p[2] < 60) continue;
            sum += x + 0.5;
            count += 1;
        }
    return count ? sum / count / scale : -1;
}

TEST(HarnessScreensArrow, TheArrowsBobAsMirrorImages) {
    testsupport::TempDir dir("zentrik_arrow");
    GameHarness game({{"ZENTRIK_SAVE_DIR", dir.c_str()}, {"ZENTRIK_START_STATE", "MenuState"}}, "-noaudio");
    ASSERT_TRUE(game.Started()) << game.Error();
    game.Frames(2);
    ASSERT_TRUE(game.PushState("TestArrowScreen"));
    game.Frames(1);
    const Value states = game.Member(game.Global("gameStateManager"), "mStates");
    const Value screen = game.Call("ds_list_find_value", {states, game.Call("ds_list_size", {states}) - 1.0});
    const Value right = game.Member(screen, "mRight"), left = game.Member(screen, "mLeft");
    const Value camera = game.Call("view_get_camera", {Value(0.0)});
    const double viewX = game.Call("camera_get_view_x", {camera}).Real();

    auto centres = [&](double elapsed) {
        for (const Value& arrow : {right, left}) game.Call("variable_struct_set", {arrow, Value::String("mElapsed"), Value(elapsed)});
        game.Frames(1);
        const GameHarness::Frame f = game.Capture();
        const double scale = f.width / game.Call("camera_get_view_width", {camera}).Real();
        return std::pair{Centre(f, 0, scale) + viewX, Centre(f, 1, scale) + viewX};
    };
    const auto [rest, restTwin] = centres(0);
    const auto [bobbed, bobbedTwin] = centres(M_PI / 10);  // a quarter bob, about 0.31 s
    EXPECT_GT(rest, 0);
    EXPECT_NEAR(bobbed - rest, 1.5, 0.2) << "the right-hand arrow goes right";
    EXPECT_NEAR(bobbedTwin - restTwin, -1.5, 0.2) << "its mirrored twin goes left";
    EXPECT_NEAR(rest - kRightX, kLeftX - restTwin, 0.5) << "at rest, mirror images about their places";
}

}  // namespace
