// The start-up road: the clip choice by aspect; in the running game the
// splash video, the arcade logo, the fade over the title, the title's rain,
// reveal and start gate, and the wipe to the menu; a returning player's
// skips; a video that never starts.
#include "Code/Code_MainArith.h"
#include "content/Game_Assets.h"
#include "game/support/GameHarness.h"
#include "screens/Screens_SplashVideo.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::GameHarness;
using zk::Value;

namespace {

TEST(ScreensSplashVideo, TheNearestAspectWinsAndTiesKeepTheEarlierEntry) {
    const std::vector<double> clips{3 / 4.3, 3 / 4.5, 0.75, 0.5625, 0.625, 9 / 19.5};
    struct Row {
        double aspect;
        int entry;
    };
    for (const Row& row : std::vector<Row>{{0.5625, 3},
                                           {1080.0 / 1920.0, 3},
                                           {0.7496, 2},
                                           {1.0, 2},
                                           {0.45, 5},
                                           {0.75, 2},
                                           {0.6818, 1},
                                           {0.59, 3},
                                           {0.74, 2}}) {
        EXPECT_EQ(screens::NearestAspect(clips, row.aspect), row.entry) << row.aspect;
    }
    // Two entries as near as each other (within the margin): the earlier.
    EXPECT_EQ(screens::NearestAspect({0.5, 0.7}, 0.6), 0);
    EXPECT_EQ(screens::NearestAspect({0.5, 0.7}, 0.600004), 0);
    EXPECT_EQ(screens::NearestAspect({0.5, 0.7}, 0.60002), 1);
    EXPECT_EQ(screens::NearestAspect({}, 0.6), -1);
    // The margin is the script comparison's epsilon: after math_set_epsilon(0.1)
    // 0.75 is not nearer 0.74 than 3 / 4.3 by enough, so the first entry stays.
    const double saved = g_MathEpsilon;
    g_MathEpsilon = 0.1;
    EXPECT_EQ(screens::NearestAspect(clips, 0.74), 0);
    EXPECT_EQ(screens::NearestAspect({0.5, 0.7}, 0.64), 0);
    EXPECT_EQ(screens::NearestAspect({0.5, 0.7}, 0.66), 1);
    g_MathEpsilon = saved;
}

std::string Text(const Value& v) { return v.Kind() == KIND_STRING ? v.pRefString->m_text : "?"; }

struct Road {
    testsupport::TempDir dir{"zentrik_splash"};
    GameHarness game;
    explicit Road(const std::string& options = "")
        : game({{"ZENTRIK_SAVE_DIR", dir.c_str()}, {"ZENTRIK_BUS_LOG", "1"}}, options) {}
    Value States() { return game.Member(game.Global("gameStateManager"), "mStates"); }
    int32_t Depth() { return game.Call("ds_list_size", {States()}).Int(); }
    Value State(int32_t at) { return game.Call("ds_list_find_value", {States(), Value(static_cast<double>(at))}); }
    Value Top() { return State(Depth() - 1); }
    // The stack's constructor names, bottom first.
    std::string Stack() {
        std::string names;
        for (int32_t i = 0; i < Depth(); ++i)
            names += (i ? "," : "") + Text(game.Call("instanceof", {State(i)}));
        return names;
    }
    Value Video() { return game.Find(obj::o_SplashVideo.index); }
    void Press(double key) {
        game.Call("keyboard_key_press", {Value(key)});
        game.Frames(1);
        game.Call("keyboard_key_release", {Value(key)});
    }
    // Runs frames until the stack reads so (at most `limit`); false if never.
    bool Until(const std::string& stack, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (Stack() == stack) return true;
            if (!game.Frames(1)) return false;
        }
        return Stack() == stack;
    }
};

TEST(HarnessScreensSplash, TheFirstRunGoesFromTheClipToTheTitleAndOnToTheMenu) {
    Road road;
    ASSERT_TRUE(road.game.Started()) << road.game.Error();
    road.game.Frames(2);
    EXPECT_EQ(road.Stack(), "SplashVideoState");
    // The clip plays; a first player's press does not skip it. (Its
    // picture on screen is checked by the start-up run in a process of its own.)
    bool played = false;
    for (int frame = 0; frame < 400 && road.Stack() == "SplashVideoState"; ++frame) {
        const Value video = road.Video();
        if (frame == 30) road.Press(32);
        else road.game.Frames(1);
        if (video.Real() < 0 || road.game.Count(obj::o_SplashVideo.index) == 0) continue;
        EXPECT_FALSE(static_cast<bool>(road.game.Member(video, "mEarlyExit")));
        played |= static_cast<bool>(road.game.Member(video, "mIsPlaying"));
    }
    EXPECT_TRUE(played);
    // The logo fades in, holds and fades out; the title comes with the cover.
    ASSERT_EQ(road.Stack(), "SplashArcadeState");
    std::vector<double> phases;
    double most = 0;
    while (road.Stack() == "SplashArcadeState" && road.game.Frames(1)) {
        if (road.Stack() != "SplashArcadeState") break;
        const Value top = road.Top();
        most = std::max(most, road.game.Member(top, "mLogoAlpha").Real());
        const double phase = road.game.Member(top, "mState").Real();
        if (phases.empty() || phases.back() != phase) phases.push_back(phase);
    }
    EXPECT_EQ(phases, (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(most, 1);
    ASSERT_EQ(road.Stack(), "TitleState,SplashFadeOutState");
    const Value title = road.State(0);
    EXPECT_TRUE(road.Until("TitleState", 16)) << "the cover pops after 0.225 s";
    // The rain, then the reveal at 2 s.
    road.game.Frames(60);
    EXPECT_GT(road.game.Count(obj::o_TitleSaw.index), 5);
    const Value saw = road.game.Find(obj::o_TitleSaw.index);
    EXPECT_GT(road.game.Member(saw, "y").Real(), 0) << "the first batch falls into view";
    EXPECT_LT(road.game.Member(saw, "y").Real(), 90);
    EXPECT_GE(road.game.Member(saw, "x").Real(), 0);
    EXPECT_LE(road.game.Member(saw, "x").Real(), 180);
    EXPECT_FALSE(static_cast<bool>(road.game.Member(title, "mShowTitle")));
    road.game.Frames(70);
    EXPECT_TRUE(static_cast<bool>(road.game.Member(title, "mShowTitle")));
    const std::string log = road.game.Log();
    EXPECT_NE(log.find(" event 0 "), std::string::npos);
    EXPECT_NE(log.find(" event 1 "), std::string::npos);
    // At 3 s "any" starts the wipe, which hands over to the menu.
    road.game.Frames(50);
    road.Press(32);
    EXPECT_EQ(road.Stack(), "TitleState,TransitOutState");
    EXPECT_NE(road.game.Log().find(" event 28 "), std::string::npos);
    const Value callback = road.game.Member(road.Top(), "mTransitCallback");
    EXPECT_TRUE(road.game.Call("method_get_self", {callback}) == title) << "the wipe's callback is bound to the title";
    road.game.Frames(10);
    const GameHarness::Frame wipe = road.game.Capture();
    ASSERT_GT(wipe.width, 0);
    const uint8_t* top = wipe.At(wipe.width / 2, 10);
    EXPECT_EQ((std::vector<int>{top[0], top[1], top[2]}), (std::vector<int>{200, 70, 48})) << "the curtain up top";
    EXPECT_TRUE(road.Until("MenuState,TransitInState", 40));
    EXPECT_TRUE(road.Until("MenuState", 40));
}

// A returning player skips the clip with a 0.2 s fade and then the logo.
TEST(HarnessScreensSplash, AReturningPlayerSkipsTheClipAndTheLogo) {
    Road road("-noaudio");
    ASSERT_TRUE(road.game.Started()) << road.game.Error();
    road.game.Frames(2);
    road.game.Call("variable_struct_set", {road.game.Global("saveData"), Value::String("sessionCount"), Value(2.0)});
    road.game.Frames(20);
    const Value video = road.Video();
    road.Press(13);  // Return
    EXPECT_TRUE(static_cast<bool>(road.game.Member(video, "mEarlyExit")));
    int fading = 1;
    while (!static_cast<bool>(road.game.Member(video, "mHasStopped")) && fading < 30) {
        road.game.Frames(1);
        ++fading;
    }
    EXPECT_EQ(fading, 13) << "0.2 s in frames of 16666 µs: twelve fall just short";
    EXPECT_EQ(road.game.Member(video, "image_alpha").Real(), 0);
    ASSERT_TRUE(road.Until("SplashArcadeState", 2));
    road.game.Frames(5);
    road.Press(32);
    const Value splash = road.Top();
    EXPECT_EQ(road.game.Member(splash, "mState").Real(), 2);
    EXPECT_EQ(road.game.Member(splash, "mElapsed").Real(), road.game.Global("dt2").Real())
        << "the fade's first step came with the skip";
    EXPECT_TRUE(road.Until("TitleState,SplashFadeOutState", 15));
    EXPECT_NE(road.game.Log().find("splash: audio is off"), std::string::npos);
}

// A video object whose player never answers stops itself after 3 s; so does
// one whose clip is missing (the player posts nothing for it), closing the
// player.
TEST(HarnessScreensSplash, AClipThatNeverStartsIsGivenUpAfterThreeSeconds) {
    GameHarness game({{"ZENTRIK_START_STATE", "MenuState"}}, "-noaudio");
    ASSERT_TRUE(game.Started()) << game.Error();
    game.Frames(2);
    const Value video = game.Call("instance_create_depth", {Value(0.0), Value(0.0), Value(0.0),
                                                            Value(static_cast<double>(obj::o_SplashVideo.index))});
    game.Frames(170);
    EXPECT_FALSE(static_cast<bool>(game.Member(video, "mHasStopped")));
    game.Frames(15);
    EXPECT_TRUE(static_cast<bool>(game.Member(video, "mHasStopped")));
    EXPECT_NE(game.Log().find("splash video: did not start in 3 s"), std::string::npos);
    const Value missing = game.Call("instance_create_depth", {Value(0.0), Value(0.0), Value(0.0),
                                                              Value(static_cast<double>(obj::o_SplashVideo.index))});
    game.Call("video_open", {Value::String("SpashVideos/none.mp4")});
    game.Frames(60);
    EXPECT_FALSE(static_cast<bool>(game.Member(missing, "mHasStopped")));
    EXPECT_EQ(game.Call("video_get_status").Real(), 1) << "still opening";
    game.Frames(125);
    EXPECT_TRUE(static_cast<bool>(game.Member(missing, "mHasStopped")));
    EXPECT_FALSE(static_cast<bool>(game.Member(missing, "mIsPlaying")));
    EXPECT_EQ(game.Call("video_get_status").Real(), 0) << "closed";
}

// Each of the twelve clips opens under its name as the screen spells it.
TEST(HarnessScreensSplash, EveryClipOpensUnderItsMixedCaseName) {
    GameHarness game({{"ZENTRIK_START_STATE", "MenuState"}}, "-noaudio");
    ASSERT_TRUE(game.Started()) << game.Error();
    game.Frames(2);
    const Value video = game.Call("instance_create_depth", {Value(0.0), Value(0.0), Value(0.0),
                                                            Value(static_cast<double>(obj::o_SplashVideo.index))});
    const Value entries = game.Member(video, "mVideos");
    std::vector<std::string> paths;
    for (int32_t i = 0; i < 6; ++i)
        for (const char* side : {"portrait", "landscape"})
            paths.push_back(Text(zk::At(game.Member(zk::At(entries, i), side), 0)));
    game.Call("instance_destroy", {video});
    ASSERT_EQ(paths.size(), 12u);
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        game.Call("video_open", {Value::String(path.c_str())});
        int frames = 0;
        while (game.Call("video_get_status").Real() == 1 && frames++ < 120) game.Frames(1);
        EXPECT_EQ(game.Call("video_get_status").Real(), 2) << "playing";
        game.Call("video_close");
        game.Frames(1);
    }
}

}  // namespace
