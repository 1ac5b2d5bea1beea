// The tutorial's four steps in the running game: the walk from the first
// step to a first round (the waits before each wipe, the heights met at
// equality, the retry, the surfaces each step releases), the waypoints'
// motion and ticks, the fourth step's launches and counter, the guard
// between its two outcomes, the panel and texts by build target and the
// instruction's outline by locale.
#include "game/entities/EntitiesTestSupport.h"
#include "modes/Modes.h"
#include "widgets/Widgets.h"

#include "BuildPaths.h"
#include "Graphics/Graphics_Surface.h"
#include "support/TempDir.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <numbers>
#include <regex>

ZK_DECLARE_SCRIPT(MenuState);
ZK_DECLARE_SCRIPT(Tutorial1State);
ZK_DECLARE_SCRIPT(Tutorial2State);
ZK_DECLARE_SCRIPT(Tutorial3State);
ZK_DECLARE_SCRIPT(Tutorial4State);

namespace modes {
double TutorialOutlineWidth(double locale);
}

namespace {

using namespace entitiestest;

Value Num(double v) { return Value(v); }
Value States(GameHarness& game) { return game.Member(game.Global("gameStateManager"), "mStates"); }
int32_t Depth(GameHarness& game) { return game.Call("ds_list_size", {States(game)}).Int(); }
Value Top(GameHarness& game) { return game.Call("ds_list_find_value", {States(game), Num(Depth(game) - 1)}); }
std::string TopType(GameHarness& game) { return Text(game.Call("instanceof", {Top(game)})); }
// The frames in which the bus carried an event, in order.
std::vector<int64_t> FramesOf(const std::string& log, int32_t evt) {
    const std::regex line("bus: frame (\\d+) event " + std::to_string(evt) + "\\b");
    std::vector<int64_t> frames;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
        frames.push_back(std::stoll((*it)[1].str()));
    return frames;
}
// Runs frames until the top state is of the type (at most 300).
bool RunUntilTop(GameHarness& game, const std::string& type) {
    for (int32_t i = 0; i < 300; ++i) {
        if (TopType(game) == type && Depth(game) == 1) return true;
        game.Frames(1);
    }
    return false;
}
// A bus message; a landing (10) carries its scored saws as the player posts
// them, one saw unless given.
Value Message(GameHarness& game, int32_t evt, const char* scored = R"({"array": [[70, 100, 0, 0]], "hypeMode": false})") {
    Value message = game.Call("json_parse", {Value::String("{}")});
    Set(game, message, "evt", Num(evt));
    Set(game, message, "parameters", evt == 10 ? game.Call("json_parse", {Value::String(scored)}) : Num(-4));
    return message;
}
void PlacePlayer(GameHarness& game, double x, double y) {
    const Value player = game.Find(obj::o_Player.index);
    Set(game, player, "x", Num(x));
    Set(game, player, "y", Num(y));
}
// Frames from the step's end (its event 53) to its event 28.
int64_t WaitAfterDone(GameHarness& game) {
    const auto done = FramesOf(game.Log(), 53), left = FramesOf(game.Log(), 28);
    return !done.empty() && !left.empty() ? left.back() - done.back() : -1;
}

TEST(TutorialOutline, WidthByLocale) {
    const std::pair<double, double> cases[] = {{0, 4}, {1, 2}, {6, 2}, {7, 2.25}, {8, 2.25}, {9, 2}};
    for (auto [locale, width] : cases) EXPECT_EQ(modes::TutorialOutlineWidth(locale), width) << locale;
}

// The whole road: waypoints (one update meeting both posts only 53), the
// heights at equality, the retry, the completion and the first round; the
// waits before each wipe; the surfaces each step and the retry release.
TEST(HarnessModesTutorial, TheFourStepsLeadToARoundAndReleaseTheirSurfaces) {
    GameHarness game({{"ZENTRIK_START_STATE", "Tutorial1State"}, {"ZENTRIK_BUS_LOG", "1"}}, "-noaudio");
    ASSERT_TRUE(game.Started()) << game.Error();
    ASSERT_TRUE(RunUntilTop(game, "Tutorial1State"));
    game.Frames(20);
    const int32_t surfaces = Surface_Count();
    Value step = Top(game);
    EXPECT_DOUBLE_EQ(game.Member(game.Member(step, "mGamePanel"), "x").Real(), Script(zkc_Script_get_screen_center_x).Real() - 70);
    ASSERT_EQ(game.Count(obj::o_TutorialWaypoint.index), 2);
    for (int32_t i = 0; i < 2; ++i) Set(game, game.Find(obj::o_TutorialWaypoint.index, i), "mWaypointMet", Value::Bool(true));
    game.Frames(2);
    EXPECT_TRUE(FramesOf(game.Log(), 52).empty());
    EXPECT_EQ(FramesOf(game.Log(), 53).size(), 1u);
    ASSERT_TRUE(RunUntilTop(game, "Tutorial2State"));
    EXPECT_NEAR(WaitAfterDone(game), 45, 2);  // 0.75 s

    // Heights: one unit short does nothing, equality completes.
    struct Height { const char* type; double req; };
    for (const Height& h : {Height{"Tutorial2State", 150}, Height{"Tutorial3State", 125}}) {
        ASSERT_TRUE(RunUntilTop(game, h.type));
        game.Frames(20);
        EXPECT_EQ(Surface_Count(), surfaces) << h.type;
        step = Top(game);
        EXPECT_EQ(game.Member(step, "mTickPosY").Real(), 150) << h.type;
        PlacePlayer(game, 70, h.req + 1);
        Method(game, step, "OnPostUpdate");
        EXPECT_FALSE(static_cast<bool>(game.Member(step, "mTutorialDone"))) << h.type;
        PlacePlayer(game, 70, h.req);
        Method(game, step, "OnPostUpdate");
        EXPECT_TRUE(static_cast<bool>(game.Member(step, "mTutorialDone"))) << h.type;
        game.Frames(40);
        EXPECT_NEAR(game.Member(step, "mTickPosY").Real(), 130, 0.01) << h.type;
        game.Frames(30);
        EXPECT_NEAR(WaitAfterDone(game), 60, 2) << h.type;  // 1 s
    }

    // The fourth step: a death fall retries it (the counter back at 0) ...
    ASSERT_TRUE(RunUntilTop(game, "Tutorial4State"));
    step = Top(game);
    Set(game, step, "mScore", Num(2));
    Method(game, step, "OnEvent", {Message(game, 14)});
    game.Frames(30);
    EXPECT_EQ(Top(game), step);  // the retry waits a second
    game.Frames(60);
    ASSERT_TRUE(RunUntilTop(game, "Tutorial4State"));
    EXPECT_NE(Top(game), step);
    step = Top(game);
    EXPECT_EQ(game.Member(step, "mScore").Real(), 0);
    EXPECT_FALSE(static_cast<bool>(game.Member(game.Global("saveData"), "playedTutorial")));
    game.Frames(20);
    EXPECT_EQ(Surface_Count(), surfaces);
    // ... a direct ToNextRoom() waits its default half second (here to a
    // fresh fourth step) ...
    Set(game, step, "mNextState", zk::FunctionRef(zkc_Script_Tutorial4State_code));
    const size_t confirms = FramesOf(game.Log(), 28).size();
    Method(game, step, "ToNextRoom");
    int32_t waited = 0;
    for (; waited < 60 && FramesOf(game.Log(), 28).size() == confirms; ++waited) game.Frames(1);
    EXPECT_NEAR(waited, 30, 2);
    ASSERT_TRUE(RunUntilTop(game, "Tutorial4State"));
    step = Top(game);
    // ... and three scoring landings complete it, 1.5 s before the round.
    for (int32_t i = 0; i < 3; ++i) Method(game, step, "OnEvent", {Message(game, 10)});
    EXPECT_TRUE(static_cast<bool>(game.Member(step, "mTutorialDone")));
    EXPECT_TRUE(static_cast<bool>(game.Member(step, "mPausePhysics")));
    game.Frames(95);
    EXPECT_NEAR(WaitAfterDone(game), 90, 2);
    ASSERT_TRUE(RunUntilTop(game, "GamePlayState"));
    EXPECT_TRUE(static_cast<bool>(game.Member(game.Global("saveData"), "playedTutorial")));
    EXPECT_EQ(game.Log().find("ERROR"), std::string::npos) << game.Log();
}

// Waypoints: the scales at either end of the bob; the tick from 182 to 162.
TEST(HarnessModesTutorial, WaypointsBobSquashAndRaiseTheirTick) {
    GameHarness game({{"ZENTRIK_START_STATE", "Tutorial1State"}, {"ZENTRIK_BUS_LOG", "1"}}, "-noaudio");
    ASSERT_TRUE(game.Started()) << game.Error();
    ASSERT_TRUE(RunUntilTop(game, "Tutorial1State"));
    game.Frames(2);
    Set(game, Top(game), "mPausePhysics", Value::Bool(true));
    const Value waypoint = game.Find(obj::o_TutorialWaypoint.index, 0);
    // (t, y, x scale, y scale)
    struct Case { double t, y, xs, ys; };
    for (const Case& c : {Case{1, 190, 1.15, 0.7}, Case{-1, 170, 0.9, 1}}) {
        game.SetGlobal("dt2", Num(0));
        Set(game, waypoint, "mElapsed", Num(c.t * std::numbers::pi / 12));
        Method(game, waypoint, "Update");
        EXPECT_NEAR(game.Member(waypoint, "y").Real(), c.y, 1e-9) << c.t;
        EXPECT_NEAR(game.Member(waypoint, "image_xscale").Real(), c.xs, 1e-6) << c.t;
        EXPECT_NEAR(game.Member(waypoint, "image_yscale").Real(), c.ys, 1e-6) << c.t;
    }
    // The player walks into the left one: met once, its tick springs up.
    Set(game, Top(game), "mPausePhysics", Value::Bool(false));
    PlacePlayer(game, game.Member(waypoint, "x").Real(), game.Member(waypoint, "y").Real());
    game.Frames(1);
    ASSERT_TRUE(static_cast<bool>(game.Member(waypoint, "mWaypointMet")));
    EXPECT_NEAR(190 - game.Member(waypoint, "mTickOffset").Real(), 182, 1.5);
    EXPECT_EQ(game.Member(waypoint, "mTickElapsed").Real(), 0);
    game.Frames(40);
    EXPECT_EQ(190 - game.Member(waypoint, "mTickOffset").Real(), 162);
    EXPECT_TRUE(static_cast<bool>(game.Member(waypoint, "mTickTweenFinished")));
    game.Frames(5);
    EXPECT_EQ(FramesOf(game.Log(), 52).size(), 1u);
    EXPECT_TRUE(FramesOf(game.Log(), 53).empty());
    EXPECT_EQ(game.Log().find("ERROR"), std::string::npos) << game.Log();
}

// The fourth step's launch timer, counter and the guard between a retry
// and the completing landing.
TEST(HarnessModesTutorial, FourthStepLaunchesCountsAndStartsOneTransition) {
    GameHarness game({{"ZENTRIK_START_STATE", "Tutorial4State"}, {"ZENTRIK_BUS_LOG", "1"}}, "-noaudio");
    ASSERT_TRUE(game.Started()) << game.Error();
    ASSERT_TRUE(RunUntilTop(game, "Tutorial4State"));
    game.Frames(1);
    const Value step = Top(game);
    EXPECT_EQ(game.Member(step, "mNextState").Real(), zk::FunctionRef(zkc_Script_GamePlayState_code).Real());
    Set(game, step, "mPausePhysics", Value::Bool(true));
    // (timer before, dt, saws launched, timer after): one per update at most.
    struct Launch { double before, dt; int32_t saws; double after; };
    for (const Launch& c : {Launch{1.99, 0, 0, 1.99}, Launch{1.99, 0.02, 1, 0.01}, Launch{3.9, 0.2, 1, 2.1},
                            Launch{1, 0.5, 0, 1.5}}) {
        game.Call("instance_deactivate_object", {obj::o_Saw.AsValue()});
        Set(game, step, "mElapsed", Num(c.before));
        game.SetGlobal("dt", Num(c.dt));
        Method(game, step, "OnPostUpdate");
        EXPECT_EQ(game.Count(obj::o_Saw.index), c.saws) << c.before << " " << c.dt;
        EXPECT_NEAR(game.Member(step, "mElapsed").Real(), c.after, 1e-9) << c.before << " " << c.dt;
        if (c.saws) {
            const Value saw = game.Find(obj::o_Saw.index);
            EXPECT_EQ(game.Member(saw, "x").Real(), 70);
            EXPECT_EQ(game.Member(saw, "y").Real(), -12);
            EXPECT_NEAR(VX(game, saw, "mVel"), 50, 1e-4);
            EXPECT_NEAR(VY(game, saw, "mVel"), 86.60254, 1e-4);
        }
    }
    // A landing over two saws counts once; the counter pulses to 1.875.
    Method(game, step, "OnEvent", {Message(game, 10, R"({"array": [[70, 100, 0, 0], [40, 90, 0, 0]], "hypeMode": false})")});
    EXPECT_EQ(game.Member(step, "mScore").Real(), 1);
    EXPECT_EQ(game.Member(step, "mScoreScale").Real() * 1.25, 1.875);
    game.Frames(120);
    EXPECT_NEAR(game.Member(step, "mScoreScale").Real() * 1.25, 1.25, 1e-3);
    // The completing landing and a death fall handled in one frame: one
    // transition, to the round.
    Set(game, step, "mScore", Num(2));
    Method(game, step, "OnEvent", {Message(game, 10)});
    Method(game, step, "OnEvent", {Message(game, 14)});
    EXPECT_FALSE(static_cast<bool>(game.Member(step, "mRetrying")));
    game.Frames(100);
    EXPECT_EQ(FramesOf(game.Log(), 28).size(), 1u);
    ASSERT_TRUE(RunUntilTop(game, "GamePlayState"));
    game.Frames(60);
    EXPECT_EQ(TopType(game), "GamePlayState");
    EXPECT_EQ(Depth(game), 1);
    // Once the tutorial was played, the fourth step leads to the menu.
    const Value again = New(zkc_Script_Tutorial4State_code);
    EXPECT_EQ(game.Member(again, "mNextState").Real(), zk::FunctionRef(zkc_Script_MenuState_code).Real());
    EXPECT_EQ(game.Log().find("ERROR"), std::string::npos) << game.Log();
}

// A retry under way lets the landings pass.
TEST(HarnessModesTutorial, ARetryUnderWayIgnoresLandings) {
    GameHarness game({{"ZENTRIK_START_STATE", "Tutorial4State"}, {"ZENTRIK_BUS_LOG", "1"}}, "-noaudio");
    ASSERT_TRUE(game.Started()) << game.Error();
    ASSERT_TRUE(RunUntilTop(game, "Tutorial4State"));
    const Value step = Top(game);
    Set(game, step, "mScore", Num(2));
    Method(game, step, "OnEvent", {Message(game, 14)});
    Method(game, step, "OnEvent", {Message(game, 10)});
    EXPECT_EQ(game.Member(step, "mScore").Real(), 2);
    EXPECT_FALSE(static_cast<bool>(game.Member(step, "mTutorialDone")));
    game.Frames(100);
    ASSERT_TRUE(RunUntilTop(game, "Tutorial4State"));
    EXPECT_NE(Top(game), step);
    EXPECT_TRUE(FramesOf(game.Log(), 28).empty());  // the retry posts no 28
    EXPECT_FALSE(static_cast<bool>(game.Member(game.Global("saveData"), "playedTutorial")));
    EXPECT_EQ(game.Log().find("ERROR"), std::string::npos) << game.Log();
}

// The panel: at centre - 70 at scale 1, at centre - 85.75 at 1.225 (the
// vertical layout, a desktop build); the desktop texts and no buttons.
TEST(HarnessModesTutorial, PanelScaleTextsAndButtonsByTarget) {
    for (bool desktop : {false, true}) {
        GameHarness game({{"ZENTRIK_START_STATE", "Tutorial1State"}, {"ZENTRIK_TARGET", desktop ? "desktop" : "arcade"}},
                         "-noaudio");
        ASSERT_TRUE(game.Started()) << game.Error();
        ASSERT_TRUE(RunUntilTop(game, "Tutorial1State"));
        game.Frames(2);
        const Value step = Top(game);
        const double centre = Script(zkc_Script_get_screen_center_x).Real();
        const Value panel = game.Member(step, "mGamePanel");
        EXPECT_EQ(KindOf(game.Member(step, "mLeftButton")) == KIND_UNDEFINED, desktop);
        if (!desktop) {
            EXPECT_DOUBLE_EQ(game.Member(panel, "x").Real(), centre - 70);
            Script(zkc_Script_set_tate_mode, {Value::Bool(true)});
            Method(game, step, "AdjustPanelScale");
            game.Frames(1);
        }
        EXPECT_DOUBLE_EQ(game.Member(step, "mPanelScale").Real(), 1.225) << desktop;
        EXPECT_DOUBLE_EQ(game.Member(panel, "x").Real(), Script(zkc_Script_get_screen_center_x).Real() - 85.75) << desktop;
        // (constructor, key on a desktop build, key otherwise)
        struct Key { const zk::Code* type; const char* desktopKey; const char* key; };
        for (const Key& k : {Key{&zkc_Script_Tutorial1State_code, "tutorial_1a", "tutorial_1"},
                             Key{&zkc_Script_Tutorial2State_code, "tutorial_2a", "tutorial_2"},
                             Key{&zkc_Script_Tutorial3State_code, "tutorial_3", "tutorial_3"}}) {
            const Value text = game.Member(New(*k.type), "mInstructionText");
            EXPECT_EQ(Text(text), Text(Script(zkc_Script_get_text, {Value::String(desktop ? k.desktopKey : k.key)})))
                << k.key << " " << desktop;
        }
        EXPECT_EQ(game.Log().find("ERROR"), std::string::npos) << game.Log();
    }
}

// A playback file made from the script by zentrik-input.
std::string Playback(const testsupport::TempDir& dir, const std::string& script) {
    const std::string text = dir.String() + "/input.txt", file = dir.String() + "/input.rec";
    std::ofstream(text) << script;
    const std::string command = std::string(ZENTRIK_INPUT_TOOL) + " " + text + " -o " + file + " > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << script;
    return file;
}

// The tutorial played from a playback: left and right to the waypoints, a
// jump, double jumps, then standing still in the fourth step until a saw
// hits (the retry); the retried step's three scoring landings are posted by
// the test. A first round follows and the save records the tutorial.
TEST(HarnessModesTutorial, PlayedThroughFromAPlayback) {
    testsupport::TempDir dir("zentrik_tutorial_walk");
    // Left past the left waypoint, right to the wall, a step back under the
    // right one; then jumps, and from the third step on double jumps.
    std::string script = "20 key left down\n50 key left up\n55 key right down\n125 key right up\n"
                         "130 key left down\n140 key left up\n";
    for (int32_t f = 250; f < 560; f += 40) {
        script += std::to_string(f) + " key space down\n" + std::to_string(f + 14) + " key space up\n";
        if (f >= 370) script += std::to_string(f + 18) + " key space down\n" + std::to_string(f + 30) + " key space up\n";
    }
    script += "1100 end\n";
    const std::string file = Playback(dir, script);
    const std::string save = dir.String() + "/save";
    GameHarness game({{"ZENTRIK_START_STATE", "Tutorial1State"}, {"ZENTRIK_BUS_LOG", "1"}, {"ZENTRIK_SAVE_DIR", save.c_str()}},
                     "-noaudio -playback " + file);
    ASSERT_TRUE(game.Started()) << game.Error();
    std::map<std::string, double> highest;  // the player's least y in each step
    Value firstFourth = Value::Undefined(), retried = Value::Undefined();
    int32_t landings = 0, sinceRetry = 0;
    for (int32_t frames = 0; frames < 1100 && game.Running() && TopType(game) != "GamePlayState"; ++frames) {
        game.Frames(1);
        const std::string type = TopType(game);
        if (type.rfind("Tutorial", 0) != 0 || game.Count(obj::o_Player.index) == 0) continue;
        const double y = game.Member(game.Find(obj::o_Player.index), "y").Real();
        if (!highest.count(type) || y < highest[type]) highest[type] = y;
        if (type != "Tutorial4State") continue;
        if (KindOf(firstFourth) == KIND_UNDEFINED) firstFourth = Top(game);
        if (Top(game) != firstFourth && KindOf(retried) == KIND_UNDEFINED) retried = Top(game);
        if (KindOf(retried) != KIND_UNDEFINED && ++sinceRetry % 20 == 0 && landings < 3) {
            EXPECT_LT(game.Member(retried, "mScore").Real(), 3);
            Script(zkc_Script_trigger_event, {Num(10), game.Call("json_parse", {Value::String(R"({"array": [[70, 100, 0, 0]], "hypeMode": false})")})});
            ++landings;
        }
    }
    const std::string log = game.Log();
    const auto f52 = FramesOf(log, 52), f53 = FramesOf(log, 53), f14 = FramesOf(log, 14), f4 = FramesOf(log, 4);
    ASSERT_EQ(f52.size(), 1u);
    ASSERT_EQ(f53.size(), 4u);  // each step once
    EXPECT_LT(f52[0], f53[0]);
    EXPECT_LE(highest["Tutorial2State"], 150);
    EXPECT_LE(highest["Tutorial3State"], 125);
    ASSERT_GE(f14.size(), 1u);  // the hit in the fourth step
    EXPECT_LT(f53[2], f14[0]);
    EXPECT_LT(f14[0], f53[3]);
    EXPECT_EQ(landings, 3);
    ASSERT_EQ(f4.size(), 1u);  // a classic round started
    EXPECT_GT(f4[0], f53[3]);
    std::ifstream in(save + "/save.dat");
    std::stringstream saved;
    saved << in.rdbuf();
    EXPECT_NE(saved.str().find("\"playedTutorial\":true"), std::string::npos) << saved.str();
    EXPECT_EQ(saved.str().find('\n'), std::string::npos);
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
}

}  // namespace
