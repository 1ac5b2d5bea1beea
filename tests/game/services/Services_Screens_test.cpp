// The service screens as the player meets them: the round's end choosing
// its ad break, the ad break with a play option and its running character,
// the processing overlay's count-down, the signing-in screen's hand-over,
// and the game service's menu page.
#include "game/modes/ModesTestSupport.h"
#include "game/services/ServicesTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

ZK_DECLARE_SCRIPT(SponsorState);
ZK_DECLARE_SCRIPT(RunningCharacter);
ZK_DECLARE_SCRIPT(WaitingState);
ZK_DECLARE_SCRIPT(SigningInState);
ZK_DECLARE_SCRIPT(GooglePlayState);
ZK_DECLARE_SCRIPT(MenuState);

ZK_VARIABLE(OnEvent)
ZK_VARIABLE(screensArgument)
ZK_VARIABLE(screensShowAll)
ZK_VARIABLE(evt)
ZK_VARIABLE(parameters)
ZK_VARIABLE(showall)

// A screen that does nothing and keeps its argument, so that keys reach only
// the screen under test.
ZK_METHOD(TestScreensState, OnEvent) {}
ZK_CONSTRUCTOR(TestScreensState) {
    fn.constructor(zkc_Script_GameState_code, {{var::OnEvent, zkc_Method_TestScreensState_OnEvent}});
    zk::global[var::screensArgument] = fn.arg(0);
}

// The test input manager's answer for a game controller: none attached.
ZK_SCRIPT(screens_test_no_controller) { fn.ret(zk::Value::Bool(false)); }

// Put in the leaderboard controller's place as its bus listener: keeps the
// `showall` of the last request for the leaderboards (bus event 63).
ZK_SCRIPT(screens_test_listen) {
    const zk::Value message = fn.arg(0);
    if (zk::On(message)[var::evt].Get() == 63.0)
        zk::global[var::screensShowAll] = zk::On(zk::On(message)[var::parameters].Get())[var::showall].Get();
}

namespace {

using namespace entitiestest;
using progressiontest::Keep;
using progressiontest::Save;

struct HarnessServicesScreens : ::testing::Test {
    GameHarness game{{{"ZENTRIK_START_STATE", "TestScreensState"},
                      {"ZENTRIK_BUS_LOG", "1"},
                      {"ZENTRIK_AUDIO_DEVICE", "null"}}};
    size_t mark = 0;
    void SetUp() override {
        ASSERT_TRUE(game.Started()) << game.Error();
        game.Frames(20);  // the ad controller is made a quarter of a second in
    }
    void TearDown() override {
        unsetenv("ZENTRIK_NETWORK");
        unsetenv("ZENTRIK_TARGET");
    }
    // Keys from the test's button lists; no game controller.
    void UseKeys() {
        UseTestInput(game);
        Set(game, game.Global("inputManager"), "IsMFiControllerAttached",
            game.Call("method", {Value::Undefined(), zk::FunctionRef(zkc_Script_screens_test_no_controller_code)}));
    }
    Value Manager() { return game.Global("gameStateManager"); }
    // The names of the states on the stack, bottom first.
    std::string Stack() {
        const Value states = game.Member(Manager(), "mStates");
        std::string names;
        for (int32_t i = 0; i < game.Call("ds_list_size", {states}).Int(); ++i)
            names += Text(game.Call("instanceof", {game.Call("ds_list_find_value", {states, Value(double(i))})})) + " ";
        return names;
    }
    Value TopState() {
        const Value states = game.Member(Manager(), "mStates");
        return game.Call("ds_list_find_value", {states, Value(game.Call("ds_list_size", {states}).Real() - 1)});
    }
    // The ids the bus told since the last Mark(), of those asked for, in order.
    void Mark() { mark = game.Log().size(); }
    std::vector<std::string> ToldOnly(std::initializer_list<const char*> ids) {
        const std::string log = game.Log().substr(mark);
        std::vector<std::string> out;
        const std::regex line(R"(bus: frame \d+ event (\d+))");
        for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it)
            for (const char* id : ids)
                if ((*it)[1].str() == id) out.push_back(id);
        return out;
    }
    void Press(std::vector<std::string> keys, int frames = 1) {
        TestButtons().pressed = std::move(keys);
        game.Frames(frames);
        TestButtons().pressed = {};
    }
    void Restart() {
        Method(game, Manager(), "ChangeState", {New(zkc_Script_TestScreensState_code)});
        game.Frames(2);
    }
};

using Events = std::vector<std::string>;

// ---- The round's end

// Restart after a round when a break is due (a minute in the play room and
// a score of 12): the break the save's ad mode names, and only with a network.
TEST(HarnessServicesRoundEnd, RestartMeetsTheAdBreakOfTheAdModeOnlyWhenOneIsDueAndOnline) {
    modestest::Round round;
    GameHarness& game = round.game;
    ASSERT_TRUE(game.Started()) << game.Error();
    ASSERT_TRUE(round.Start()) << round.Stack();
    game.Frames(20);
    const Value controller = game.Find(obj::o_AdController.index);
    const Value input = game.Global("inputManager");
    game.SetGlobal("modesTestGameInput", input);
    struct Row {
        const char* network;
        double adMode, score;
        const char* next;
    } rows[] = {
        {"connected", 0, 12, "SponsorState "},  {"connected", 1, 12, "SponsorAutoState "},
        {"connected", 0, 11, "GamePlayState "}, {"none", 0, 12, "GamePlayState "},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.network) + " " + std::to_string(r.adMode) + " " + std::to_string(r.score));
        setenv("ZENTRIK_NETWORK", r.network, 1);
        round.SetSave("adMode", r.adMode);
        const Value state = round.PushGameOver(r.score, 1, false, 0);
        Set(game, state, "mIsElementsTweenedIn", Value::Bool(true));
        game.Frames(1);
        Set(game, controller, "mElapsed", Value(60.0));
        Set(game, controller, "mAdShownCount", Value(0.0));
        entitiestest::UseTestInput(game);
        entitiestest::TestButtons().pressed = {"select"};
        game.Frames(1);
        entitiestest::TestButtons().pressed.clear();
        game.SetGlobal("inputManager", input);
        for (int32_t f = 0; f < 90 && round.Stack().find("GameOverState") != std::string::npos; ++f) game.Frames(1);
        game.Frames(30);
        EXPECT_EQ(round.Stack(), r.next);
        Method(game, game.Global("gameStateManager"), "ChangeState", {New(zkc_Script_TestRoundState_code)});
        game.Frames(2);
    }
    unsetenv("ZENTRIK_NETWORK");
}

// ---- The ad break with a play option

TEST_F(HarnessServicesScreens, TheAdBreakTakesSelectAfterItsSlideInAsksForTheAdAndLeavesWhenItCloses) {
    setenv("ZENTRIK_NETWORK", "connected", 1);
    UseKeys();
    const Value next = zk::FunctionRef(zkc_Script_TestScreensState_code);
    Method(game, Manager(), "ChangeState", {New(zkc_Script_SponsorState_code, {next, Value(7.0)})});
    game.Frames(2);
    const Value sponsor = TopState();
    EXPECT_EQ(Stack(), "SponsorState ");
    // Before the list has slid in (0.75 s), keys do nothing.
    Mark();
    for (const char* key : {"select", "up", "down"}) Press({key}, 10);
    EXPECT_EQ(ToldOnly({"26", "32", "73"}), Events{});
    EXPECT_EQ(game.Member(sponsor, "mAdTriggered"), Value::Bool(false));
    game.Frames(20);
    ASSERT_EQ(game.Member(sponsor, "mIsElementsTweenedIn"), Value::Bool(true));
    // The one option stays chosen whichever way the list moves.
    Press({"down"});
    EXPECT_EQ(game.Member(game.Member(sponsor, "mUIContainer"), "mIndex").Real(), 0);
    Mark();
    Press({"select"});
    EXPECT_EQ(game.Member(sponsor, "mAdTriggered"), Value::Bool(true));
    game.Frames(20);  // the heading eases down for 0.25 s, then the ad is asked for
    EXPECT_EQ(ToldOnly({"32", "73", "74"}), (Events{"32", "73"}));
    EXPECT_DOUBLE_EQ(game.Member(sponsor, "mPreAdDuration").Real(), 0.5);
    ASSERT_EQ(game.Count(obj::o_InternalAds.index), 1);
    EXPECT_EQ(game.Call("audio_get_master_gain", {Value(0.0)}).Real(), 0);
    game.Frames(50);  // the banner's fade-in
    Press({"quit"});
    game.Frames(90);  // the wipe
    EXPECT_EQ(game.Call("audio_get_master_gain", {Value(0.0)}).Real(), 1);
    EXPECT_EQ(Stack(), "TestScreensState ");
    EXPECT_EQ(game.Global("screensArgument").Real(), 7);

    // A desktop target offline, with no promotion to stand in, ends the break
    // itself right after asking.
    setenv("ZENTRIK_TARGET", "desktop", 1);
    unsetenv("ZENTRIK_NETWORK");
    Method(game, Manager(), "ChangeState", {New(zkc_Script_SponsorState_code, {next, Value(8.0)})});
    game.Frames(50);
    Mark();
    Press({"select"});
    game.Frames(20);
    EXPECT_EQ(ToldOnly({"73", "74"}), (Events{"73", "74"}));
    game.Frames(90);
    EXPECT_EQ(Stack(), "TestScreensState ");
    EXPECT_EQ(game.Global("screensArgument").Real(), 8);
}

TEST_F(HarnessServicesScreens, TheRunnerShowsTheSavedLookSpeedsUpWithItsSawsAndTurnsOnlyPastTheEdge) {
    const Value save = game.Global("saveData");
    struct Look {
        double character, sawblade;
    } looks[] = {{0, 0}, {0, 3}, {-1, -1}, {0, -2}};  // -1 and -2: a random unlocked one
    for (const Look& r : looks) {
        Set(game, save, "characterIndex", Value(r.character));
        Set(game, save, "sawbladeIndex", Value(r.sawblade));
        const Value made = Keep(game, New(zkc_Script_RunningCharacter_code, {Value(100.0)}));
        const Value sprite = game.Member(made, "mSprite");
        EXPECT_GE(sprite.Real(), 0) << r.character;
        EXPECT_TRUE(Text(game.Call("sprite_get_name", {sprite})).find("Run") != std::string::npos) << r.character;
        const double shown = game.Member(made, "mSawbladeIdx").Real();
        if (r.sawblade >= 0) EXPECT_EQ(shown, r.sawblade);
        else EXPECT_GE(shown, 0) << r.sawblade;
        EXPECT_GE(game.Member(made, "mSawSprite").Real(), 0) << r.sawblade;
        EXPECT_EQ(game.Member(save, "sawbladeIndex").Real(), r.sawblade);  // nothing written back
    }

    const Value runner = Keep(game, New(zkc_Script_RunningCharacter_code, {Value(100.0)}));
    const double left = game.Member(runner, "LEFT").Real(), right = game.Member(runner, "RIGHT").Real();
    EXPECT_EQ(game.Member(runner, "x").Real(), left);
    EXPECT_EQ(game.Member(runner, "y").Real(), 100);
    struct Row {
        double saws, direction, x, xAfter, directionAfter, sawsAfter;
    } rows[] = {
        {1, 1, right + 25, right + 30, 1, 1},          // the saw on the turning line: not past it
        {1, 1, right + 25.5, right + 30.5, -1, 2},     // past it: back, with two saws
        {2, -1, left - 43.5, left - 49.5, -1, 2},      // two saws: 60 a second, tail 50 behind
        {2, -1, left - 44.5, left - 50.5, 1, 3},
        {3, 1, right + 62.5, right + 69.5, 1, 3},      // three: 70 a second, tail 70 behind
        {3, 1, right + 63.5, right + 70.5, -1, 1},     // and after three, one again
    };
    for (const Row& r : rows) {
        Set(game, runner, "mNumSaws", Value(r.saws));
        Set(game, runner, "mDirection", Value(r.direction));
        Set(game, runner, "x", Value(r.x));
        game.SetGlobal("dt2", Value(0.1));
        Method(game, runner, "Update");
        EXPECT_NEAR(game.Member(runner, "x").Real(), r.xAfter, 1e-9) << r.saws << " " << r.x;
        EXPECT_EQ(game.Member(runner, "mDirection").Real(), r.directionAfter) << r.saws << " " << r.x;
        EXPECT_EQ(game.Member(runner, "mNumSaws").Real(), r.sawsAfter) << r.saws << " " << r.x;
    }
}

// ---- The processing overlay

TEST_F(HarnessServicesScreens, TheProcessingOverlayCountsItsSecondsDownAndLeavesInTheStepItReachesZero) {
    struct Row {
        Value duration;
        double step;
        int steps;  // updates until it has popped itself
        bool atLeast;
    } rows[] = {
        {Value::Undefined(), 0.25, 12, false},  // three seconds by default
        {Value(1.0), 0.25, 4, false},           // exactly 0 in the fourth step
        {Value(1.0), 0.3, 4, false},
        {Value(3.0), 1.0 / 30, 90, true},       // steps capped at 1/30 s: at least 90
        {Value(0.0), 0.25, 1, false},
        {Value(-2.0), 0.25, 1, false},
    };
    for (const Row& r : rows) {
        Restart();
        const Value overlay = r.duration.Kind() == KIND_UNDEFINED ? New(zkc_Script_WaitingState_code)
                                                                   : New(zkc_Script_WaitingState_code, {r.duration});
        Method(game, Manager(), "PushState", {overlay});
        int steps = 0;
        while (Stack() != "TestScreensState " && steps < 1000) {
            game.SetGlobal("dt2", Value(r.step));
            Method(game, overlay, "OnUpdate");
            ++steps;
        }
        if (r.atLeast) EXPECT_GE(steps, r.steps) << r.step;
        else EXPECT_EQ(steps, r.steps) << r.duration.Real() << " " << r.step;
    }
    // Drawn, it leaves the text centred in the locale's font and the alpha at 1.
    Restart();
    const Value overlay = New(zkc_Script_WaitingState_code, {Value(1.0)});
    Method(game, Manager(), "PushState", {overlay});
    game.Call("draw_set_alpha", {Value(0.3)});
    Method(game, overlay, "OnDraw");
    EXPECT_EQ(game.Call("draw_get_alpha").Real(), 1);
    EXPECT_EQ(game.Call("draw_get_halign").Real(), 1);
    EXPECT_EQ(game.Call("draw_get_valign").Real(), 1);
    // Frame by frame, one second lasts sixty frames.
    int frames = 0;
    while (Stack() != "TestScreensState " && frames < 200) game.Frames(1), ++frames;
    EXPECT_GE(frames, 60);
    EXPECT_LE(frames, 61);
}

// ---- The signing-in screen

TEST_F(HarnessServicesScreens, SigningInWaitsHalfASecondAndTheAnswerThenHandsOverByTheTutorialFlag) {
    const Value service = game.Global("leaderboard");
    struct Row {
        bool answeredBefore, playedTutorial;
        const char* next;
    } rows[] = {{true, true, "GamePlayState "}, {false, false, "Tutorial1State "}};
    for (const Row& r : rows) {
        Restart();
        Set(game, Save(game), "playedTutorial", Value::Bool(r.playedTutorial));
        Set(game, service, "signInPrompted", Value::Bool(r.answeredBefore));
        Method(game, Manager(), "PushState", {New(zkc_Script_TestScreensState_code)});  // the screen it starts from
        Mark();
        Method(game, Manager(), "PushState", {New(zkc_Script_SigningInState_code)});
        game.Frames(29);  // under half a second: nothing yet, answered or not
        EXPECT_EQ(ToldOnly({"28", "3"}), Events{}) << r.next;
        if (!r.answeredBefore) {
            game.Frames(60);  // no answer: it stays
            EXPECT_EQ(ToldOnly({"28", "3"}), Events{}) << r.next;
            Set(game, service, "signInPrompted", Value::Bool(true));
        }
        game.Frames(3);
        EXPECT_EQ(ToldOnly({"28", "3"}), (Events{"28", "3"})) << r.next;
        game.Frames(60);  // the wipe: both screens go and play begins
        EXPECT_EQ(Stack(), r.next);
        EXPECT_EQ(ToldOnly({"28", "3"}), (Events{"28", "3"})) << r.next;
    }
}

// ---- The game service's menu page

TEST_F(HarnessServicesScreens, ThePageOverAPausedMenuAsksForTheViewsAndClosesOnBackOrQuit) {
    UseKeys();
    Method(game, Manager(), "ChangeState", {New(zkc_Script_MenuState_code)});
    game.Frames(3);
    const Value menu = TopState();
    // As the localisation walk opens it: over the paused menu, with its controls.
    auto control = [&](const char* name) { return game.Call("variable_struct_get", {menu, Value::String(name)}); };
    auto open = [&] {
        Set(game, menu, "mPaused", Value::Bool(true));
        const Value page = New(zkc_Script_GooglePlayState_code, {control("mLeftButton"), control("mRightButton"),
                                                                 control("mJumpButton"), control("mMovementZone")});
        Method(game, Manager(), "PushState", {page});
    };
    Set(game, game.Find(obj::o_Leaderboard.index), "OnEvent",
        game.Call("method", {Value::Undefined(), zk::FunctionRef(zkc_Script_screens_test_listen_code)}));
    struct Row {
        std::vector<std::vector<std::string>> steps;  // keys pressed, one step each
        Events told;                                  // events 32, 33, 63 and 65, in order
        bool stays;
    } rows[] = {
        {{{"select"}}, {"32", "63"}, true},
        {{{"down"}, {"select"}}, {"32", "65"}, true},
        {{{"up"}, {"select"}}, {"33"}, false},                              // up from the top wraps to "back"
        {{{"up", "down"}, {"select"}}, {"33"}, false},                      // up and down together: only up
        {{{"quit"}}, {"33"}, false},
        {{{"select", "quit"}}, {"32", "63", "33"}, false},  // the option first, then quit
    };
    for (const Row& r : rows) {
        while (Stack() != "MenuState ") Method(game, Manager(), "PopState");
        open();
        ASSERT_EQ(Stack(), "MenuState GooglePlayState ");
        const Value page = TopState();
        EXPECT_EQ(game.Call("variable_struct_get", {page, Value::String("mJumpButton")}), control("mJumpButton"));
        EXPECT_NE(control("mJumpButton"), Value::Undefined());
        game.Frames(1);
        Mark();
        game.SetGlobal("screensShowAll", Value::Undefined());
        for (const auto& keys : r.steps) Press(keys);
        game.Frames(1);
        EXPECT_EQ(ToldOnly({"32", "33", "63", "65"}), r.told) << r.told.size();
        if (std::find(r.told.begin(), r.told.end(), "63") != r.told.end()) {
            EXPECT_EQ(game.Global("screensShowAll"), Value::Bool(true));
        }
        EXPECT_EQ(Stack().find("GooglePlayState") != std::string::npos, r.stays) << Stack();
    }
    // A touch on the list (event 30) makes the three buttons flicker.
    while (Stack() != "MenuState ") Method(game, Manager(), "PopState");
    open();
    const Value page = TopState();
    Method(game, page, "OnEvent", {New(zkc_Script_Message_code, {Value(30.0), Value(-4.0)})});
    EXPECT_TRUE(static_cast<bool>(Method(game, game.Member(page, "mUIFlickerBehavior"), "IsFlickering")));
}

}  // namespace
