// Collectibles: their flight, side bounces, landing and bob by frame time,
// and the pick-up as the engine's collision event with the player's mask.
#include "game/entities/EntitiesTestSupport.h"

#include <cmath>

namespace {

using namespace entitiestest;

// Checks pick-ups in the running game in two ways. The flight test takes them from their pool,
// sets position, velocity and the global dt by hand and calls Update itself, so the expected
// numbers come from known steps. The pick-up test creates them near the player and runs real
// frames, then reads the logged messages. Both rely on SetUp, which waits for the one player and
// empties the message log.
struct HarnessEntitiesCollectibles : ::testing::Test {
    GameHarness game{{{"ZENTRIK_START_STATE", "TestEntitiesState 0 1"}, {"ZENTRIK_BUS_LOG", "1"}}, "-noaudio"};
    Value player;
    void SetUp() override {
        ASSERT_TRUE(game.Started()) << game.Error();
        for (int i = 0; i < 20 && game.Count(obj::o_Player.index) == 0; ++i) game.Frames(1);
        ASSERT_EQ(game.Count(obj::o_Player.index), 1);
        player = game.Find(obj::o_Player.index);
        Messages().clear();
    }
    Value Spawn() {
        return Method(game, game.Call("ds_map_find_value", {game.Global("pools"), obj::o_TimeCollectible.AsValue()}),
                      "Spawn");
    }
    double Get(const Value& inst, const char* name) { return game.Member(inst, name).Real(); }
    // A deactivated instance does not exist for instance_exists, so a pick-up waiting in its pool
    // counts as gone.
    bool Exists(const Value& inst) { return static_cast<bool>(game.Call("instance_exists", {inst})); }
};

TEST_F(HarnessEntitiesCollectibles, TheyFlyBounceOffTheSidesLandAndBob) {
    // Start throws upwards with whole velocities.
    for (int i = 0; i < 8; ++i) {
        Value c = Spawn();
        const double vx = Get(c, "mVelX"), vy = Get(c, "mVelY");
        EXPECT_TRUE(vx >= -100 && vx <= 100 && vx == std::floor(vx)) << vx;
        // y grows downwards, so a negative mVelY throws the pick-up upwards.
        EXPECT_TRUE(vy >= -250 && vy <= -200 && vy == std::floor(vy)) << vy;
        EXPECT_FALSE(static_cast<bool>(game.Member(c, "mDoHoverAnim")));
        game.Call("instance_deactivate_object", {c});
    }
    // Gravity changes the velocity before the velocity moves the pick-up: in the first case -100 +
    // 600 * 0.1 = -40, and y goes from 50 to 46. At a side the overshoot is dropped, not mirrored:
    // 130 + 10 = 140 ends at 135. Landing needs y greater than 184, so 183 + 1 flies on while
    // 183.5 + 1 is set back to 184 and stops.
    struct Case {
        const char* what;
        double dt, gravity, x, y, vx, vy;
        double endX, endY, endVx, endVy;
        bool rests;
    } cases[] = {
        {"falls by its velocity after gravity", 0.1, 600, 60, 50, 10, -100, 61, 46, 10, -40, false},
        {"crosses 135: back to it, reversed", 0.1, 0, 130, 50, 100, 0, 135, 50, -100, 0, false},
        {"crosses 5: back to it, reversed", 0.1, 0, 8, 50, -100, 0, 5, 50, 100, 0, false},
        {"exactly 184 is not below it", 0.1, 0, 30, 183, 0, 10, 30, 184, 0, 10, false},
        {"past 184: rests there", 0.1, 0, 30, 183.5, 0, 10, 30, 184, 0, 0, true},
        {"a step of 0 moves nothing", 0, 600, 30, 100, 50, -200, 30, 100, 50, -200, false},
    };
    for (const Case& c : cases) {
        Value pickup = Spawn();
        // Replaces the values Spawn gave, so the outcome does not depend on the start throw.
        Set(game, pickup, "mGravity", Value(c.gravity));
        Set(game, pickup, "x", Value(c.x));
        Set(game, pickup, "y", Value(c.y));
        Set(game, pickup, "mVelX", Value(c.vx));
        Set(game, pickup, "mVelY", Value(c.vy));
        game.SetGlobal("dt", Value(c.dt));
        Method(game, pickup, "Update");
        EXPECT_NEAR(Get(pickup, "x"), c.endX, 1e-9) << c.what;
        EXPECT_NEAR(Get(pickup, "y"), c.endY, 1e-9) << c.what;
        EXPECT_NEAR(Get(pickup, "mVelX"), c.endVx, 1e-9) << c.what;
        EXPECT_NEAR(Get(pickup, "mVelY"), c.endVy, 1e-9) << c.what;
        EXPECT_EQ(static_cast<bool>(game.Member(pickup, "mDoHoverAnim")), c.rests) << c.what;
        game.Call("instance_deactivate_object", {pickup});
    }
    // Resting, it bobs between 181 and 184, twelve radians a second, from
    // near 182.5; a step of 0 holds it.
    Value resting = Spawn();
    Set(game, resting, "x", Value(30.0));
    Set(game, resting, "mDoHoverAnim", Value::Bool(true));
    game.SetGlobal("dt", Value(1.0 / 60));
    double low = 1e9, high = -1e9;
    for (int i = 1; i <= 60; ++i) {
        Method(game, resting, "Update");
        const double y = Get(resting, "y");
        EXPECT_NEAR(y, 190 - (0.5 * std::sin(i / 60.0 * 12) + 0.5) * 3 - 6, 1e-4) << i;  // x and y are single precision
        low = std::min(low, y);
        high = std::max(high, y);
    }
    // Samples are 0.2 radians apart, so one lies within 0.1 of each extreme and misses it by at
    // most 1.5 * (1 - cos 0.1), about 0.0075. Sixty steps cover 12 radians, nearly two swings, so
    // both ends are reached.
    EXPECT_NEAR(low, 181, 0.01);
    EXPECT_NEAR(high, 184, 0.01);
    const double held = Get(resting, "y");
    game.SetGlobal("dt", Value(0.0));
    Method(game, resting, "Update");
    EXPECT_EQ(Get(resting, "y"), held);
    EXPECT_EQ(Get(resting, "x"), 30);
}

TEST_F(HarnessEntitiesCollectibles, ALivingPlayersMaskPicksEachUpOnce) {
    const double px = Get(player, "x"), py = Get(player, "y");
    struct Case {
        const char* what;
        zk::ObjectId object;
        double dx, dy;  // from the player's origin
        double health;
        bool pooled;    // deactivated before the frame
        zk::SpriteId shown;
        int evt;        // 0: none
    } cases[] = {
        {"a time pick-up in the mask", obj::o_TimeCollectible, 0, -6, 1, false, spr::s_GeneralGingerIdle, 16},
        {"a barrage pick-up in the mask", obj::o_BarrageCollectible, 3, -10, 1, false, spr::s_GeneralGingerIdle, 17},
        {"a dead player", obj::o_TimeCollectible, 0, -6, 0, false, spr::s_GeneralGingerIdle, 0},
        {"one back in its pool", obj::o_TimeCollectible, 0, -6, 1, true, spr::s_GeneralGingerIdle, 0},
        {"the mask, not a small shown sprite", obj::o_TimeCollectible, -6, -12, 1, false, spr::s_SawDangerBox, 16},
        {"the mask, not a wide shown sprite", obj::o_TimeCollectible, 40, 4, 1, false, spr::s_HypeMeterFrame, 0},
    };
    for (const Case& c : cases) {
        Messages().clear();
        Set(game, player, "mHealth", Value(c.health));
        Set(game, player, "sprite_index", c.shown.AsValue());
        Value pickup = Create(game, c.object, px + c.dx, py + c.dy);
        if (c.pooled) game.Call("instance_deactivate_object", {pickup});
        game.Frames(3);
        // When no pick-up is expected, got looks for message 16 and other for 17, so the else
        // branch rules out both kinds.
        const std::vector<Message> got = MessagesOf(c.evt ? c.evt : 16), other = MessagesOf(17);
        if (c.evt) {
            // One message after three frames shows that the pick-up is not reported again in the
            // later ones.
            ASSERT_EQ(got.size(), 1u) << c.what;
            Value at = game.Call("json_parse", {Value::String(got[0].text.c_str())});
            EXPECT_EQ(game.Member(at, "x").Real(), px + c.dx) << c.what;
            EXPECT_EQ(game.Member(at, "y").Real(), py + c.dy) << c.what;
            EXPECT_EQ(game.Call("variable_struct_names_count", {at}).Real(), 2) << c.what;
            EXPECT_FALSE(Exists(pickup)) << c.what;  // back in the pool
        } else {
            EXPECT_TRUE(got.empty() && other.empty()) << c.what;
            EXPECT_EQ(Exists(pickup), !c.pooled) << c.what;
        }
        // A pick-up that was not taken, as with the dead player, would otherwise lie in reach of
        // the next case's living one.
        game.Call("instance_destroy", {pickup});
    }
}

}  // namespace
