// A round's play state in the running game: event 4 and 25 once, scoring
// landings (points, praise, pick-ups where the saws were), pausing by the
// on-screen button, the platform's notice and the logical button, and none
// of them after the death fall; time up and the death fall's game over.
#include "game/entities/EntitiesTestSupport.h"
#include "modes/Modes.h"
#include "widgets/Widgets.h"

#include "IO/iPad/SystemServices.h"

#include <regex>

// The test input manager answers no controller to the drawing of the controls.
ZK_SCRIPT(modes_test_no_controller) { fn.ret(zk::Value::Bool(false)); }

namespace {

using namespace entitiestest;

Value Num(double v) { return Value(v); }
Value States(GameHarness& game) { return game.Member(game.Global("gameStateManager"), "mStates"); }
int32_t Depth(GameHarness& game) { return game.Call("ds_list_size", {States(game)}).Int(); }
Value Top(GameHarness& game) { return game.Call("ds_list_find_value", {States(game), Num(Depth(game) - 1)}); }
int32_t Posted(const std::string& log, int32_t evt) {
    const std::regex line("bus: frame \\d+ event " + std::to_string(evt) + "\\b");
    return static_cast<int32_t>(std::distance(std::sregex_iterator(log.begin(), log.end(), line), std::sregex_iterator()));
}
// Event 10 for a landing over saws at (10 + 20 i, 100 + i), in or out of hype mode.
void Land(GameHarness& game, int32_t saws, bool hype) {
    Value list = zk::NewArray();
    for (int32_t i = 0; i < saws; ++i) {
        Value saw = zk::NewArray();
        zk::Store(saw, 0, Num(10 + 20 * i));
        zk::Store(saw, 1, Num(100 + i));
        zk::Store(saw, 2, spr::s_SawSawblade.AsValue());  // the sprite and frame, as the player's rows carry them
        zk::Store(saw, 3, Num(0));
        zk::Store(list, i, saw);
    }
    Value params = game.Call("json_parse", {Value::String("{}")});
    Set(game, params, "hypeMode", Value::Bool(hype));
    Set(game, params, "array", list);
    Script(zkc_Script_trigger_event, {zk::Event(GameEvent::SAWS_SCORED), params});
    game.Frames(1);
}

TEST(HarnessModesRound, LandingsScoreShowPraiseAndSpawnPickupsWhereTheSawsWere) {
    GameHarness game({{"ZENTRIK_START_STATE", "GamePlayState 0"}, {"ZENTRIK_BUS_LOG", "1"}}, "-noaudio");
    ASSERT_TRUE(game.Started()) << game.Error();
    game.Frames(40);
    const Value state = Top(game);
    ASSERT_EQ(Text(game.Member(state, "mName")), "GamePlayState");
    EXPECT_EQ(Posted(game.Log(), 4), 1);
    EXPECT_EQ(Posted(game.Log(), 25), 1);
    EXPECT_EQ(Posted(game.Log(), 69), 1);
    // (saws, score after, praise, pick-ups, the pick-ups' saws in order)
    struct Case { int32_t saws; double score; const char* praise; int32_t pickups; std::vector<int32_t> at; };
    for (const Case& c : {Case{1, 1, "", 1, {0}}, Case{4, 5, "AWESOME!", 6, {0, 1, 2, 3, 0, 1}},
                          Case{12, 17, "OH COME ON NOW.", 7, {0, 1, 2, 3, 4, 5, 6}}}) {
        game.Call("instance_deactivate_object", {obj::o_Collectible.AsValue()});
        Set(game, game.Member(state, "mComboText"), "mIsShowing", Value::Bool(false));
        Land(game, c.saws, false);
        EXPECT_EQ(game.Member(state, "mScore").Real(), c.score) << c.saws;
        EXPECT_EQ(game.Member(state, "mSawbladeJumpedOverCount").Real(), c.score);
        const Value combo = game.Member(state, "mComboText");
        EXPECT_EQ(static_cast<bool>(game.Member(combo, "mIsShowing")), c.praise[0] != 0) << c.saws;
        if (c.praise[0]) { EXPECT_EQ(Text(game.Member(combo, "mText")), c.praise); }
        ASSERT_EQ(game.Count(obj::o_TimeCollectible.index), c.pickups) << c.saws;
        std::multiset<double> xs, want;
        for (int32_t i = 0; i < c.pickups; ++i) xs.insert(game.Member(game.Find(obj::o_TimeCollectible.index, i), "x").Real());
        for (int32_t i : c.at) want.insert(10 + 20 * i);
        EXPECT_EQ(xs, want) << c.saws;
    }
    EXPECT_EQ(Posted(game.Log(), 11), 0);  // classic never multiplies
    EXPECT_EQ(game.Log().find("ERROR"), std::string::npos) << game.Log();
}

TEST(HarnessModesRound, AHypeLandingInBarrageDoublesAndSpawnsNothing) {
    GameHarness game({{"ZENTRIK_START_STATE", "GamePlayState 2"}, {"ZENTRIK_BUS_LOG", "1"}}, "-noaudio");
    ASSERT_TRUE(game.Started()) << game.Error();
    game.Frames(5);
    const Value state = Top(game);
    Method(game, game.Member(game.Member(state, "mSawSpawner"), "mHypeMeter"), "ActivateHype", {Value::Bool(true)});
    game.Call("instance_deactivate_object", {obj::o_Collectible.AsValue()});
    Land(game, 3, true);
    EXPECT_EQ(game.Member(state, "mScore").Real(), 6);
    EXPECT_EQ(Text(game.Member(game.Member(state, "mComboText"), "mText")), "GREAT!");
    EXPECT_EQ(Text(game.Member(game.Member(state, "mScoreMultiplierText"), "mText")), "+6 PTS!!");
    EXPECT_EQ(Posted(game.Log(), 11), 1);
    EXPECT_EQ(game.Count(obj::o_BarrageCollectible.index), 0);
    game.Frames(1);
    EXPECT_EQ(Posted(game.Log(), 23), 1);  // the spawner's cool-down and hype end
    EXPECT_EQ(game.Log().find("ERROR"), std::string::npos) << game.Log();
}

TEST(HarnessModesRound, ThreeWaysPauseTheRoundButNoneAfterTheDeathFall) {
    GameHarness game({{"ZENTRIK_START_STATE", "GamePlayState 0"}, {"ZENTRIK_BUS_LOG", "1"}}, "-noaudio");
    ASSERT_TRUE(game.Started()) << game.Error();
    game.Frames(5);
    UseTestInput(game);
    Set(game, game.Global("inputManager"), "IsMFiControllerAttached",
        game.Call("method", {Value::Undefined(), zk::FunctionRef(zkc_Script_modes_test_no_controller_code)}));
    const Value state = Top(game);
    const Value pause = game.Member(state, "mPauseButton");
    // Each way pushes the pause state; that frame's step stops before the spawner.
    for (int32_t way = 0; way < 3; ++way) {
        const double spawnerTime = game.Member(game.Member(state, "mSawSpawner"), "mStateElapsed").Real();
        if (way == 0) Set(game, pause, "isPressed", Value::Bool(true));
        if (way == 2) TestButtons().pressed = {"pause"};
        if (way == 1) {
            RequestPauseEvent();  // as a minimised window raises it
            game.Frames(1);
        } else {
            Method(game, state, "OnUpdate");
        }
        EXPECT_EQ(Text(game.Call("instanceof", {Top(game)})), "PauseState") << way;
        EXPECT_EQ(game.Member(game.Member(state, "mSawSpawner"), "mStateElapsed").Real(), spawnerTime);
        Set(game, pause, "isPressed", Value::Bool(false));
        TestButtons().pressed = {};
        Method(game, game.Global("gameStateManager"), "PopState");
    }
    // After the hit and the death fall: the game-over state lies above and
    // "pause" is not tested any more.
    Script(zkc_Script_trigger_event, {zk::Event(GameEvent::PLAYER_DIED), game.Call("json_parse", {Value::String("{}")})});
    game.Frames(1);
    EXPECT_TRUE(static_cast<bool>(game.Member(state, "mDrawDeathQuad")));
    EXPECT_FALSE(static_cast<bool>(game.Member(state, "mGameIsRunning")));
    Script(zkc_Script_trigger_event, {zk::Event(GameEvent::PLAYER_DEATH_SHOWN), game.Call("json_parse", {Value::String("{}")})});
    game.Frames(1);
    EXPECT_EQ(Text(game.Call("instanceof", {Top(game)})), "GameOverState");
    EXPECT_FALSE(static_cast<bool>(game.Member(game.Member(state, "mSawSpawner"), "mEnabled")));
    EXPECT_EQ(game.Member(state, "mPanelYOffset").Real(), 0);  // the slide waits half a second
    TestButtons().pressed = {"pause"};
    RequestPauseEvent();
    game.Frames(2);
    EXPECT_EQ(Text(game.Call("instanceof", {Top(game)})), "GameOverState");
    EXPECT_EQ(Depth(game), 2);
    TestButtons().pressed = {};
    game.Frames(60);
    EXPECT_LT(game.Member(state, "mPanelYOffset").Real(), -100);
    EXPECT_EQ(game.Log().find("ERROR"), std::string::npos) << game.Log();
}

}  // namespace

namespace {

using namespace entitiestest;

// The vertical layout: the panel at 1.225 and the pause button 23 in; the
// desktop build: the same scale, no on-screen controls, a screen border.
TEST(HarnessModesRound, TheVerticalLayoutAndTheDesktopBuildPlaceThePanelAndControls) {
    for (bool desktop : {false, true}) {
        GameHarness game({{"ZENTRIK_START_STATE", "GamePlayState 0"}, {"ZENTRIK_TARGET", desktop ? "desktop" : "arcade"}},
                         "-noaudio");
        ASSERT_TRUE(game.Started()) << game.Error();
        game.Frames(3);
        Value state = game.Call("ds_list_find_value", {game.Member(game.Global("gameStateManager"), "mStates"), Value(0.0)});
        if (!desktop) {
            EXPECT_DOUBLE_EQ(game.Member(state, "mPanelScale").Real(), 1.0);
            // A round made in the vertical layout, built in this room.
            Script(zkc_Script_set_tate_mode, {Value::Bool(true)});
            state = New(zkc_Script_GamePlayState_code, {Value(0.0)});
            Method(game, state, "OnRoomStart");
        }
        EXPECT_DOUBLE_EQ(game.Member(state, "mPanelScale").Real(), 1.225) << desktop;
        const Value pause = game.Member(state, "mPauseButton");
        EXPECT_EQ(KindOf(pause) == KIND_UNDEFINED, desktop);
        EXPECT_EQ(game.Count(obj::o_ScreenBorder.index), desktop ? 1 : 0);
        if (!desktop) {
            const Value offset = game.Member(pause, "offset");
            ASSERT_EQ(KindOf(offset), KIND_ARRAY);
            EXPECT_EQ(zk::At(offset, 0).Real(), 23);
            EXPECT_EQ(zk::At(offset, 1).Real(), 23 + Script(zkc_Script_get_offset_y).Real() / 2);
        }
        game.Frames(30);
        EXPECT_EQ(game.Log().find("ERROR"), std::string::npos) << game.Log();
    }
}

}  // namespace

namespace {

using namespace entitiestest;

// Time up: event 21 puts the spawner in sudden death, the lying time
// pick-ups vanish, the room takes the sudden-death tile, the schedule reaches
// its last stage within four frames and new saws take the sudden-death look.
TEST(HarnessModesRound, TimeUpStartsSuddenDeath) {
    GameHarness game({{"ZENTRIK_START_STATE", "GamePlayState 1"}, {"ZENTRIK_BUS_LOG", "1"}}, "-noaudio");
    ASSERT_TRUE(game.Started()) << game.Error();
    game.Frames(5);
    const Value states = game.Member(game.Global("gameStateManager"), "mStates");
    const Value state = game.Call("ds_list_find_value", {states, Value(0.0)});
    const Value spawner = game.Member(state, "mSawSpawner");
    game.SetGlobal("debugGodMode", Value::Bool(true));
    const Value pool = game.Call("ds_map_find_value", {game.Global("pools"), obj::o_TimeCollectible.AsValue()});
    for (int32_t i = 0; i < 3; ++i) Set(game, Method(game, pool, "Spawn"), "y", Value(150.0));
    Method(game, game.Member(spawner, "mGameTimer"), "SetTime", {Value(0.01)});
    game.Frames(2);
    EXPECT_TRUE(static_cast<bool>(game.Member(spawner, "mIsSuddenDeath")));
    EXPECT_EQ(game.Count(obj::o_TimeCollectible.index), 0);
    const Value layer = game.Call("layer_background_get_id", {game.Call("layer_get_id", {Value::String("Background")})});
    const Value bg = zk::At(game.Global("backgrounds"), game.Member(state, "mBgIndex").Int());
    EXPECT_EQ(game.Call("layer_background_get_sprite", {layer}).Real(), game.Member(bg, "suddenDeathSprite").Real());
    game.Frames(4);
    EXPECT_EQ(game.Member(spawner, "mSpawnStateIndex").Real(), 4);
    EXPECT_FALSE(static_cast<bool>(Method(game, spawner, "ShouldSpawnCollectible")));
    game.Frames(60);
    bool sawSuddenDeathLook = false;
    for (int32_t i = 0; i < game.Count(obj::o_Saw.index); ++i)
        sawSuddenDeathLook |= game.Member(game.Find(obj::o_Saw.index, i), "sprite_index").Real() == spr::s_SawSuddenDeath.index;
    EXPECT_TRUE(sawSuddenDeathLook);
    EXPECT_EQ(game.Log().find("ERROR"), std::string::npos) << game.Log();
}

}  // namespace

namespace {

using namespace entitiestest;

// Phantom: the first scoring landing hides the player behind a fading
// phantom and starts the glitch display (event 5, once); two seconds later
// the phantom is gone (event 6) and the invisibility warning starts; the
// hit shows the player again.
TEST(HarnessModesRound, PhantomHidesThePlayerAfterTheFirstScore) {
    GameHarness game({{"ZENTRIK_START_STATE", "GamePlayState 1"}, {"ZENTRIK_BUS_LOG", "1"}}, "-noaudio");
    ASSERT_TRUE(game.Started()) << game.Error();
    game.Frames(5);
    const Value state = Top(game);
    const Value piece = game.Member(game.Member(state, "mGameModeBuilder"), "mShaderUpdater");
    const Value player = game.Find(obj::o_Player.index);
    game.SetGlobal("debugGodMode", Value::Bool(true));
    Land(game, 1, false);
    Land(game, 2, false);
    EXPECT_EQ(game.Member(piece, "mShowGlitchDisplay").Real(), 1);
    EXPECT_FALSE(static_cast<bool>(game.Member(player, "mVisible")));
    EXPECT_EQ(game.Count(obj::o_PhantomPlayerFadeOut.index), 1);
    game.Frames(1);
    EXPECT_EQ(Posted(game.Log(), 5), 1);
    game.Frames(125);
    EXPECT_EQ(Posted(game.Log(), 6), 1);
    EXPECT_TRUE(static_cast<bool>(game.Member(state, "mDisplayWarningInvisible")));
    Script(zkc_Script_trigger_event, {zk::Event(GameEvent::PLAYER_DIED), game.Call("json_parse", {Value::String("{}")})});
    game.Frames(1);
    EXPECT_TRUE(static_cast<bool>(game.Member(player, "mVisible")));
    EXPECT_EQ(game.Member(piece, "mShowGlitchDisplay").Real(), 0);
    EXPECT_EQ(game.Log().find("ERROR"), std::string::npos) << game.Log();
}

}  // namespace
