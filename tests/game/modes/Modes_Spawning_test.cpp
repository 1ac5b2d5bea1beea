// The round's spawners, timer and texts on their own, in the running game:
// spawn stages, the saw spawner's rules, stage moves, spacing and aim, the round timer's
// events and blink, the barrage spawner's corner count, caps and
// cool-downs, the texts' show times and the mode builder's defaults.
#include "game/entities/EntitiesTestSupport.h"
#include "modes/Modes.h"
#include "Debug/Debug_Link.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace entitiestest;

Value Num(double v) { return Value(v); }
// How many queued debug-link messages read `text`.
int32_t Posted(const std::string& text) {
    int32_t n = 0;
    for (uint16_t i = 0; i < g_DebugLink.messageCount; ++i)
        if (g_DebugLink.messages[i].text == text) ++n;
    return n;
}
Value PlayState(GameHarness& game) {
    return game.Call("ds_list_find_value", {game.Member(game.Global("gameStateManager"), "mStates"), Num(0)});
}
Value Stage(GameHarness& game, const Value& spawner, int32_t i) {
    return zk::At(game.Member(spawner, "mSpawnStates"), i);
}
// Frames of the game's step with dt fixed at 1/60, the method called each.
void Step(GameHarness& game, const Value& holder, const char* method, int32_t frames, double dt = 1.0 / 60) {
    for (int32_t i = 0; i < frames; ++i) {
        game.SetGlobal("dt", Num(dt));
        game.SetGlobal("dt2", Num(dt));
        Method(game, holder, method);
    }
}

TEST(HarnessModesSpawning, StagesSpawnerRulesTimerAndTexts) {
    GameHarness game({{"ZENTRIK_START_STATE", "GamePlayState 0"}, {"ZENTRIK_BUS_LOG", "1"}}, "-noaudio");
    ASSERT_TRUE(game.Started()) << game.Error();
    game.Frames(3);
    const Value state = PlayState(game);
    ASSERT_EQ(Text(game.Member(state, "mName")), "GamePlayState");

    // A stage with an interval only, and with explicit undefined arguments.
    for (const Value& stage : {New(zkc_Script_SpawnerState_code, {Num(2)}),
                               New(zkc_Script_SpawnerState_code, {Num(2), Value::Undefined(), Value::Undefined()})}) {
        const Value counts = game.Member(stage, "spawnCountArray");
        EXPECT_EQ(game.Call("array_length", {counts}).Real(), 3);
        EXPECT_EQ(zk::At(counts, 2).Real(), 2);
        EXPECT_EQ(game.Member(stage, "maxVudirivud").Real(), 999);
        for (auto [n, special] : {std::pair{0.0, false}, {1.0, false}, {2.0, true}, {3.0, true}})
            EXPECT_EQ(static_cast<bool>(Method(game, stage, "IsSpecialSpawn", {Num(n)})), special) << n;
        EXPECT_EQ(Method(game, stage, "ValidateSpawn", {Num(3), Num(0)}).Real(), 3);
    }

    // The saw spawner's count rules by stage: (stage, drawn n, ticks since special) -> count.
    const Value spawner = New(zkc_Script_SawSpawner_code, {Num(12), Num(128), state});
    // Its own statics hold its eleven methods, an empty Draw among them.
    const Value own = game.Call("variable_struct_get_names", {game.Call("static_get", {spawner})});
    std::vector<std::string> ownNames;
    for (int32_t i = 0; i < game.Call("array_length", {own}).Int(); ++i) ownNames.push_back(Text(zk::At(own, i)));
    EXPECT_EQ(ownNames.size(), 11u);
    EXPECT_NE(std::find(ownNames.begin(), ownNames.end(), "Draw"), ownNames.end());
    EXPECT_EQ(Method(game, spawner, "Draw").Kind(), KIND_UNDEFINED);
    struct Rule { int32_t stage; double n, s, out; };
    for (const Rule& r : {Rule{0, 2, 0, 1}, {0, 1, 2, 2}, {0, 1, 1, 1}, {0, 2, 1, 2}, {1, 3, 0, 1}, {1, 1, 2, 2},
                          {2, 3, 1, 1}, {2, 3, 2, 3}, {2, 1, 0, 1}, {3, 2, 0, 2}, {4, 3, 0, 3}})
        EXPECT_EQ(Method(game, Stage(game, spawner, r.stage), "ValidateSpawn", {Num(r.n), Num(r.s)}).Real(), r.out)
            << r.stage << " " << r.n << " " << r.s;
    // When each stage is left: (stage, score, stage time, sudden death) -> move on.
    struct Move { int32_t stage; double score, elapsed; bool sudden, out; };
    for (const Move& m : {Move{0, 5, 10, false, false}, {0, 5, 15, false, true}, {0, 4, 30, false, false},
                          {0, 0, 0, true, true}, {1, 25, 24, false, false}, {1, 25, 25, false, true},
                          {2, 99, 100, false, false}, {2, 100, 0, false, true}, {3, 1000, 100, false, false},
                          {3, 0, 0, true, true}, {4, 1000, 100, true, false}}) {
        Set(game, state, "mScore", Num(m.score));
        Set(game, spawner, "mStateElapsed", Num(m.elapsed));
        Set(game, spawner, "mIsSuddenDeath", Value::Bool(m.sudden));
        EXPECT_EQ(static_cast<bool>(Method(game, Stage(game, spawner, m.stage), "ToNextState")), m.out)
            << m.stage << " " << m.score << " " << m.elapsed;
    }
    Set(game, state, "mScore", Num(0));

    // The first enabled update spawns at once, even at dt 0; sudden death
    // climbs to the last stage within four updates and stays.
    Set(game, spawner, "mIsSuddenDeath", Value::Bool(false));
    Set(game, spawner, "mStateElapsed", Num(0));
    Step(game, spawner, "Update", 1, 0.0);
    EXPECT_GE(game.Member(spawner, "mSpawnCount").Real(), 1);
    EXPECT_EQ(game.Member(spawner, "mElapsed").Real(), 0);
    const double spawned = game.Member(spawner, "mSpawnCount").Real();
    Step(game, spawner, "Update", 5, 0.0);
    EXPECT_EQ(game.Member(spawner, "mSpawnCount").Real(), spawned);
    Set(game, spawner, "mIsSuddenDeath", Value::Bool(true));
    Step(game, spawner, "Update", 3, 0.0);
    EXPECT_EQ(game.Member(spawner, "mSpawnStateIndex").Real(), 3);
    Step(game, spawner, "Update", 2, 0.0);
    EXPECT_EQ(game.Member(spawner, "mSpawnStateIndex").Real(), 4);

    // Spacing: a saw within 7 units of another that is not flying up overlaps.
    game.Call("instance_deactivate_object", {obj::o_Saw.AsValue()});
    const Value pool = game.Call("ds_map_find_value", {game.Global("pools"), obj::o_Saw.AsValue()});
    const Value a = Method(game, pool, "Spawn"), b = Method(game, pool, "Spawn");
    struct Gap { double bx, vy; bool out; };
    for (const Gap& g : {Gap{57, 50, true}, {57.1, 50, false}, {53, -50, false}, {50, 0, true}}) {
        Set(game, a, "x", Num(50)), Set(game, a, "y", Num(-12));
        Set(game, b, "x", Num(g.bx)), Set(game, b, "y", Num(-12));
        SetVec(game, b, "mVel", 0, g.vy);
        EXPECT_EQ(static_cast<bool>(Method(game, spawner, "IsSawOverlapping", {a})), g.out) << g.bx << " " << g.vy;
    }
    // In sudden death the tenth saw flies at the player.
    game.Call("instance_deactivate_object", {obj::o_Saw.AsValue()});
    const Value player = game.Find(obj::o_Player.index);
    Set(game, spawner, "mSpawnCount", Num(9));
    Method(game, spawner, "OnSpawn");
    const Value aimed = game.Find(obj::o_Saw.index);
    const double dx = game.Member(player, "x").Real() - game.Member(aimed, "x").Real();
    const double dy = game.Member(player, "y").Real() - game.Member(aimed, "y").Real();
    const double vx = VX(game, aimed, "mVel"), vy = VY(game, aimed, "mVel");
    EXPECT_NEAR(std::atan2(vy, vx), std::atan2(dy, dx), 1e-3);
    EXPECT_NEAR(std::hypot(vx, vy), 125, 1e-3);  // the sudden-death speed
    Method(game, spawner, "Cleanup");

    // The round timer: event 20 at 20 units (about 22.2 s), 21 at 0 (33.3 s).
    const Value timer = New(zkc_Script_GameTimer_code, {Num(0), Num(0)});
    Method(game, timer, "SetTime", {Num(60)});
    int32_t warnedAt = -1, upAt = -1;
    for (int32_t f = 1; f <= 2100 && upAt < 0; ++f) {
        Step(game, timer, "Update", 1);
        if (warnedAt < 0 && game.Member(timer, "mWarningTriggered")) warnedAt = f;
        if (!game.Member(timer, "enabled")) upAt = f;
    }
    EXPECT_EQ(warnedAt, 1334);  // 40 units at 0.03 a frame
    EXPECT_EQ(upAt, 2000);
    EXPECT_FALSE(static_cast<bool>(Method(game, timer, "AddTime", {Num(5)})));
    EXPECT_EQ(game.Member(timer, "mTime").Real(), 0);
    // AddTime does not clamp; the next update does. The blink stops at 25.
    struct Blink { double from, add; bool blinking; };
    for (const Blink& k : {Blink{59.5, 1, false}, {19, 7, false}, {19, 6, true}}) {
        const Value t = New(zkc_Script_GameTimer_code, {Num(0), Num(0)});
        Method(game, t, "SetTime", {Num(k.from)});
        Step(game, t, "Update", 1, 0.0);
        Method(game, t, "AddTime", {Num(k.add)});
        EXPECT_DOUBLE_EQ(game.Member(t, "mTime").Real(), k.from + k.add);
        Step(game, t, "Update", 1);
        EXPECT_LE(game.Member(t, "mTime").Real(), 60);
        EXPECT_EQ(static_cast<bool>(game.Member(t, "mTimeLimitAnim")), k.blinking) << k.from << "+" << k.add;
    }

    // The praise word hides on the 60th update at 60 a second, the points line on the 99th.
    for (auto [constructor, hidesAt] : {std::pair{&zkc_Script_FlavorText_code, 60}, {&zkc_Script_ScoreMultiplierText_code, 99}}) {
        const Value text = New(*constructor, {Num(70), Num(158), Num(134)});
        Step(game, text, "Update", 1);
        EXPECT_EQ(game.Member(text, "mHueShift").Real(), 0);  // nothing before Show
        Method(game, text, "Show", {Value::String("NICE")});
        int32_t hidden = -1;
        for (int32_t f = 1; f <= 120 && hidden < 0; ++f) {
            Step(game, text, "Update", 1);
            if (!game.Member(text, "mIsShowing")) hidden = f;
        }
        EXPECT_EQ(hidden, hidesAt);
        EXPECT_DOUBLE_EQ(game.Member(text, "y").Real(), 134);
    }

    // A bare builder: clouds on, no collectible, a multiplier of 1 for anything.
    const Value builder = New(zkc_Script_GameModeBuilder_code);
    EXPECT_TRUE(static_cast<bool>(game.Member(builder, "mDrawCloud")));
    EXPECT_FALSE(static_cast<bool>(game.Member(builder, "mHasCollectible")));
    for (const Value& hype : {Value::Bool(true), Value::Bool(false), Value::Undefined()})
        EXPECT_EQ(Method(game, builder, "GetScoreMultiplier", {hype}).Real(), 1);
    Method(game, builder, "SetCollectibleType", {Value::Undefined()});
    EXPECT_TRUE(static_cast<bool>(game.Member(builder, "mHasCollectible")));
    EXPECT_EQ(game.Log().find("ERROR"), std::string::npos) << game.Log();
}

TEST(HarnessModesSpawning, BarrageCornersCapsAndCoolDowns) {
    GameHarness game({{"ZENTRIK_START_STATE", "GamePlayState 2"}, {"ZENTRIK_BUS_LOG", "1"}}, "-noaudio");
    ASSERT_TRUE(game.Started()) << game.Error();
    game.Frames(3);
    const Value state = PlayState(game);
    const Value spawner = game.Member(state, "mSawSpawner");
    const Value player = game.Find(obj::o_Player.index);
    // Half a second at each place: x 30 counts, 30.5 drains three times as
    // fast, 56 clears; at 110 the right count grows.
    struct Hide { double x, startL, left, right; };
    for (const Hide& h : {Hide{30, 0, 0.5, 0}, {30.5, 2, 0.5, 0}, {56, 2, 0, 0}, {110, 0, 0, 0.5}}) {
        Set(game, spawner, "mCornerHideDurationL", Num(h.startL));
        Set(game, spawner, "mCornerHideDurationR", Num(0));
        Set(game, player, "x", Num(h.x));
        Step(game, spawner, "TrackCornerDurations", 2, 0.25);
        EXPECT_NEAR(game.Member(spawner, "mCornerHideDurationL").Real(), h.left, 1e-9) << h.x;
        EXPECT_NEAR(game.Member(spawner, "mCornerHideDurationR").Real(), h.right, 1e-9) << h.x;
    }
    // Ten seconds by the left wall: a corner saw from the right, into the
    // bottom-left corner; the counts stay 0 while it flies.
    game.Call("instance_deactivate_object", {obj::o_Saw.AsValue()});
    Set(game, player, "x", Num(20));
    Set(game, spawner, "mCornerHideDurationL", Num(9.99));
    Step(game, spawner, "Update", 1);
    ASSERT_EQ(game.Count(obj::o_CornerSaw.index), 1);
    const Value corner = game.Find(obj::o_CornerSaw.index);
    const double cx = game.Member(corner, "x").Real();
    EXPECT_GE(cx, 100);
    EXPECT_LE(cx, 120);
    EXPECT_NEAR(std::atan2(VY(game, corner, "mVel"), VX(game, corner, "mVel")), std::atan2(190 + 12, -cx), 1e-3);
    Step(game, spawner, "Update", 30);
    EXPECT_EQ(game.Member(spawner, "mCornerHideDurationL").Real(), 0);
    game.Call("instance_deactivate_object", {obj::o_Saw.AsValue()});

    // Cool-downs after a hype landing clearing 3 saws in stage 4 (cap 9):
    // 2 saws left -> 2 s; 7 -> 5 s; 4 -> waits.
    const Value pool = game.Call("ds_map_find_value", {game.Global("pools"), obj::o_BarrageSaw.AsValue()});
    struct Cool { int32_t left; double coolDown; bool queued; };
    for (const Cool& c : {Cool{2, 2, false}, {7, 5, false}, {4, 0, true}}) {
        game.Call("instance_deactivate_object", {obj::o_Saw.AsValue()});
        for (int32_t i = 0; i < c.left; ++i) {
            const Value saw = Method(game, pool, "Spawn");
            Set(game, saw, "x", Num(70)), Set(game, saw, "y", Num(-300));  // out of play, not moving
            SetVec(game, saw, "mVel", 0, 0);
        }
        Set(game, spawner, "mSpawnStateIndex", Num(4));
        Set(game, spawner, "mSpawnState", Num(0));
        Set(game, spawner, "mCoolDown", Num(0));
        Set(game, spawner, "mCoolDownQueued", Value::Bool(true));
        Set(game, spawner, "mCoolDownClearedVudirivud", Num(3));
        Set(game, player, "x", Num(70));
        Step(game, spawner, "Update", 1, 0.0);
        EXPECT_EQ(static_cast<bool>(game.Member(spawner, "mCoolDownQueued")), c.queued) << c.left;
        EXPECT_EQ(game.Member(spawner, "mCoolDown").Real(), c.coolDown) << c.left;
    }
    // A stage's cap: with 9 saws in stage 4 the interval passes without a saw.
    game.Call("instance_deactivate_object", {obj::o_Saw.AsValue()});
    for (int32_t i = 0; i < 9; ++i) {
        const Value saw = Method(game, pool, "Spawn");
        Set(game, saw, "y", Num(-300));
        SetVec(game, saw, "mVel", 0, 0);
    }
    Set(game, spawner, "mCoolDownQueued", Value::Bool(false));
    Set(game, spawner, "mSpawnState", Num(0));
    Set(game, spawner, "mElapsed", Num(1.75));
    Step(game, spawner, "Update", 1, 0.0);
    EXPECT_EQ(game.Count(obj::o_BarrageSaw.index), 9);
    EXPECT_EQ(game.Member(spawner, "mElapsed").Real(), 0);

    // Cleanup frees the spawner's surface without asking first: one lost
    // with the display still has its free posted on the debug link.
    const Value barrage = New(zkc_Script_BarrageSawSpawner_code, {Num(12), Num(128), state});
    const Value lost = game.Call("surface_create", {Num(140), Num(190)});
    Set(game, barrage, "mSurface", lost);
    game.Call("surface_free", {lost});
    const std::string freed = "Free surface (id " + std::to_string(lost.Int()) + ")";
    const int32_t posted = Posted(freed);
    Method(game, barrage, "Cleanup");
    EXPECT_EQ(Posted(freed), posted + 1) << freed;
    EXPECT_EQ(game.Log().find("ERROR"), std::string::npos) << game.Log();
}

}  // namespace

namespace {

using namespace entitiestest;

// The rows a surface's white pixels span in the columns from x0 to x1.
std::pair<int32_t, int32_t> WhiteRows(GameHarness& game, const Value& surface, int32_t x0, int32_t x1, int32_t height) {
    int32_t top = -1, bottom = -1;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = x0; x <= x1; x += 2)
            if ((game.Call("surface_getpixel", {surface, Value(double(x)), Value(double(y))}).Int() & 0xFF) > 128) {
                if (top < 0) top = y;
                bottom = y;
                break;
            }
    return {top, bottom};
}

// Font 1 serves the resting score at 6.75 times its size and the floating
// texts from half their size: the score's digit stands 6.75 times as tall as
// the font's own (over 20 play-area units on the panel's surface, centred on
// its line), and the half-size text still has rows.
TEST(HarnessModesSpawning, TheScoreFontReadsAtBothEndsOfItsSizes) {
    GameHarness game({{"ZENTRIK_START_STATE", "MenuState"}}, "-noaudio");
    ASSERT_TRUE(game.Started()) << game.Error();
    game.Frames(2);
    game.SetGlobal("dt", Value(0.0));
    const Value surface = game.Call("surface_create", {Value(420.0), Value(570.0)});
    auto text = [&](const char* words, double scale) {
        game.Call("surface_set_target", {surface});
        game.Call("draw_clear", {Value(0.0)});
        game.Call("draw_set_font", {Value(1.0)});
        game.Call("draw_set_halign", {Value(1.0)});
        game.Call("draw_set_valign", {Value(1.0)});
        const Value white(16777215.0);
        game.Call("draw_text_transformed_color", {Value(210.0), Value(285.0), Value::String(words), Value(scale),
                                                  Value(scale), Value(0.0), white, white, white, white, Value(1.0)});
        game.Call("surface_reset_target");
        const auto [top, bottom] = WhiteRows(game, surface, 190, 230, 570);
        return top < 0 ? 0 : bottom - top + 1;
    };
    const int32_t digit = text("8", 1);
    ASSERT_GT(digit, 0);
    const Value display = New(zkc_Script_ScoreDisplay_code);
    Set(game, display, "mTextColor", Value(16777215.0));
    Method(game, display, "SetDisplay", {Value(8.0)});
    Set(game, display, "_scale", Value(1.0));  // the pop at rest
    game.Call("surface_set_target", {surface});
    game.Call("draw_clear", {Value(0.0)});
    Method(game, display, "Draw", {Value(70.0), Value(89.0), Value(3.0)});
    game.Call("surface_reset_target");
    const auto [top, bottom] = WhiteRows(game, surface, 180, 260, 570);
    ASSERT_GE(top, 0);
    EXPECT_NEAR(bottom - top + 1, 6.75 * digit, 7.0);
    EXPECT_GT(bottom - top + 1, 20 * 3);
    EXPECT_NEAR((top + bottom) / 2.0, 89 * 3, 12);
    const int32_t small = text("NICE", 0.5);
    EXPECT_GE(small, 4);
    EXPECT_LE(small, digit);
    game.Call("surface_free", {surface});
    EXPECT_EQ(game.Log().find("ERROR"), std::string::npos) << game.Log();
}

}  // namespace
