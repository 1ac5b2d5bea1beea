// The framework in the running game, through the game harness: the start's
// managers and their order, the manager's listeners, frame time under the
// fixed clock, the frame-time freezes and the room start's reset.
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "game/support/GameHarness.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

ZK_VARIABLE(OnDraw)
ZK_VARIABLE(OnEvent)
ZK_DECLARE_SCRIPT(draw_fullscreen_quad);

// A test screen state that fills the visible area white.
ZK_METHOD(TestQuadState, OnDraw) { fn.call(zkc_Script_draw_fullscreen_quad, c_white, 1.0); }
ZK_METHOD(TestQuadState, OnEvent) {}
ZK_CONSTRUCTOR(TestQuadState) {
    fn.constructor(zkc_Script_GameState_code,
                   {{var::OnDraw, zkc_Method_TestQuadState_OnDraw}, {var::OnEvent, zkc_Method_TestQuadState_OnEvent}});
}

namespace {

using testsupport::GameHarness;

TEST(HarnessFramework, TheStartMakesTheManagersInTheirOrderAndTheListenersInTheirs) {
    GameHarness game({}, "-noaudio");
    ASSERT_TRUE(game.Started()) << game.Error();
    ASSERT_TRUE(game.Frames(3)) << game.Log();
    // Instance ids grow in creation order.
    const int32_t order[] = {obj::o_DebugConsole.index, obj::o_PostProcessing.index, obj::o_ScreenResizer.index,
                             obj::o_GameManager.index, obj::o_Leaderboard.index, obj::o_CloudSaveController.index};
    double last = -1;
    for (int32_t object : order) {
        ASSERT_EQ(game.Count(object), 1) << object;
        const double id = game.Find(object).Real();
        EXPECT_GT(id, last) << object;
        last = id;
    }
    zk::Value listeners = game.Member(game.Find(obj::o_GameManager.index), "mListeners");
    ASSERT_EQ(game.Call("ds_list_size", {listeners}).Real(), 2);
    EXPECT_EQ(game.Call("ds_list_find_value", {listeners, zk::Value(0.0)}).Real(),
              game.Find(obj::o_Leaderboard.index).Real());
    EXPECT_EQ(game.Call("ds_list_find_value", {listeners, zk::Value(1.0)}).Real(),
              game.Find(obj::o_CloudSaveController.index).Real());
}

TEST(HarnessFramework, FrameTimeFollowsTheFixedClockAndStopsWhilePaused) {
    GameHarness game({}, "-noaudio");
    ASSERT_TRUE(game.Started()) << game.Error();
    ASSERT_TRUE(game.Frames(5)) << game.Log();
    EXPECT_NEAR(game.Global("dt2").Real(), 0.016666, 1e-6);
    EXPECT_NEAR(game.Global("dt").Real(), 0.016666, 1e-6);
    // A slowed frame time is back to 1 at the next room start.
    game.SetGlobal("dtModifier", zk::Value(0.5));
    game.Frames(1);
    EXPECT_NEAR(game.Global("dt").Real(), 0.008333, 1e-6);
    game.Call("room_restart");
    game.Frames(2);
    EXPECT_EQ(game.Global("dtModifier").Real(), 1);
    // Frame time is 0 while `pause` is set, and while a hit pause exists.
    game.SetGlobal("pause", zk::Value::Bool(true));
    game.Frames(1);
    EXPECT_EQ(game.Global("dt").Real(), 0);
    EXPECT_NEAR(game.Global("dt2").Real(), 0.016666, 1e-6);
    game.SetGlobal("pause", zk::Value::Bool(false));
    game.Frames(1);
    EXPECT_GT(game.Global("dt").Real(), 0);
    game.Call("instance_create_depth", {zk::Value(0.0), zk::Value(0.0), zk::Value(0.0),
                                        zk::Value(static_cast<double>(obj::o_HitPause.index))});
    game.Frames(1);
    EXPECT_EQ(game.Global("dt").Real(), 0);
    EXPECT_EQ(game.Log().find("ERROR"), std::string::npos) << game.Log();
}

TEST(HarnessFramework, APushedStateRunsOnTopOfTheStack) {
    GameHarness game({}, "-noaudio");
    ASSERT_TRUE(game.Started()) << game.Error();
    game.Frames(200);
    // The splash's logo, after the clip: red in the upper middle.
    auto reds = [](const GameHarness::Frame& frame) {
        int32_t red = 0;
        for (int32_t y = frame.height / 2 - 100; y < frame.height / 2; ++y)
            for (int32_t x = frame.width / 2 - 60; x < frame.width / 2 + 60; ++x)
                red += frame.At(x, y)[0] > 150 && frame.At(x, y)[1] < 100;
        return red;
    };
    EXPECT_GT(reds(game.Capture()), 500);
    EXPECT_FALSE(game.PushState("NoSuchState"));
    ASSERT_TRUE(game.PushState("BlackScreenState"));
    game.Frames(2);
    // The black screen covers the splash: the frame is near-black (26, 26, 26) everywhere.
    GameHarness::Frame frame = game.Capture();
    ASSERT_GT(frame.width, 0);
    EXPECT_EQ(reds(frame), 0);
    for (auto [x, y] : {std::pair{frame.width / 2, frame.height / 2}, {5, 5}, {frame.width - 5, frame.height - 5}})
        for (int32_t k = 0; k < 3; ++k) EXPECT_NEAR(frame.At(x, y)[k], 26, 2) << x << ", " << y;
}

TEST(HarnessFramework, TheFullscreenQuadCoversExactlyTheView) {
    // Over the menu: the splash clip below would draw over it in the GUI pass.
    GameHarness game({{"ZENTRIK_START_STATE", "MenuState"}}, "-noaudio");
    ASSERT_TRUE(game.Started()) << game.Error();
    game.Frames(2);
    ASSERT_TRUE(game.PushState("TestQuadState"));
    // With the view moved, the quad follows it. The menu's camera man would
    // put the view back every End Step, so it goes first.
    EXPECT_EQ(game.Count(obj::o_CameraMan.index), 1);
    game.Call("instance_destroy", {zk::Value(static_cast<double>(obj::o_CameraMan.index))});
    game.Call("camera_set_view_pos", {game.Call("view_get_camera", {zk::Value(0.0)}), zk::Value(100.0), zk::Value(50.0)});
    game.Frames(1);
    EXPECT_EQ(game.Call("camera_get_view_x", {game.Call("view_get_camera", {zk::Value(0.0)})}).Real(), 100);
    GameHarness::Frame frame = game.Capture();
    ASSERT_GT(frame.width, 0);
    int32_t notWhite = 0;
    for (int32_t y = 0; y < frame.height; ++y)
        for (int32_t x = 0; x < frame.width; ++x) notWhite += frame.At(x, y)[0] < 250 || frame.At(x, y)[2] < 250;
    EXPECT_EQ(notWhite, 0) << "of " << frame.width << " x " << frame.height;
}

// A round started by the start-state setting asks a returning player's
// sign-in to the game service (59, answered by 60) as the splash it skips
// does; a new player's is asked by the menu, so none is asked here.
TEST(HarnessFramework, TheStartStateAsksAReturningPlayersSignInAsTheSplashDoes) {
    struct Row {
        const char* record;
        bool asked;
    };
    for (const Row& row : {Row{R"({"playedTutorial":true})", true}, Row{R"({"playedTutorial":false})", false}}) {
        SCOPED_TRACE(row.record);
        testsupport::TempDir saves("zentrik_start_sign_in");
        std::ofstream(saves / "save.dat") << row.record;
        GameHarness game({{"ZENTRIK_SAVE_DIR", saves.c_str()}, {"ZENTRIK_START_STATE", "GamePlayState 0"},
                          {"ZENTRIK_BUS_LOG", "1"}},
                         "-noaudio");
        ASSERT_TRUE(game.Started()) << game.Error();
        ASSERT_TRUE(game.Frames(5)) << game.Log();
        const std::string log = game.Log();
        EXPECT_EQ(log.find(" event 59 ") != std::string::npos, row.asked);
        EXPECT_EQ(log.find(" event 60 ") != std::string::npos, row.asked) << "signed in";
    }
}

}  // namespace
