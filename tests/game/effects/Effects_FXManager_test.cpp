// The effect manager: every row of its table (what each bus event takes from
// the pools and where it puts it, the camera's flash, shake and hit pause),
// the phantom mode's factor, and the spawns it skips when a pool is missing.
#include "effects/Effects.h"
#include "game/entities/EntitiesTestSupport.h"

#include <cmath>

namespace {

using namespace entitiestest;

// Tests the manager against a real player and camera in a running game. Events go straight to
// OnEvent through Send, and the results are read from the pooled instances, the camera and the hit
// pause objects.
struct HarnessEffectsManager : ::testing::Test {
    GameHarness game{{{"ZENTRIK_START_STATE", "TestEntitiesState 0 1"}, {"ZENTRIK_BUS_LOG", "1"}}, "-noaudio"};
    Value player, camera, manager;
    void SetUp() override {
        ASSERT_TRUE(game.Started()) << game.Error();
        // The player doesn't have to exist as soon as the game has started, so frames are run
        // until it does, 20 at most. The assertion after the loop stops the test if it never came.
        for (int i = 0; i < 20 && game.Count(obj::o_Player.index) == 0; ++i) game.Frames(1);
        ASSERT_EQ(game.Count(obj::o_Player.index), 1);
        player = game.Find(obj::o_Player.index);
        camera = Create(game, obj::o_CameraMan, 0, 0);
        manager = New(zkc_Script_FXManager_code);
        Pools(2);
    }
    // Starts again from no active effects. Deactivated instances drop out of the counts, so a row
    // that expects exactly one effect isn't disturbed by the row before it. The mode chooses which
    // pools are built and is independent of the manager's own mMode, which Send sets: a test may
    // pair pools of mode 2 with a manager in mode 1.
    void Pools(double mode) {
        game.Call("instance_deactivate_object", {obj::o_BaseFx.AsValue()});
        game.Call("instance_deactivate_object", {obj::o_BgFx.AsValue()});
        Script(zkc_Script_init_pools, {Value(mode)});
    }
    // The manager handles the message {evt, parameters given as JSON}.
    void Send(double evt, const char* json = "{}", double mode = 0) {
        Set(game, manager, "mMode", Value(mode));
        Value params = game.Call("json_parse", {Value::String(json)});
        Method(game, manager, "OnEvent", {New(zkc_Script_Message_code, {Value(evt), params})});
    }
    double Get(const Value& holder, const char* name) { return game.Member(holder, name).Real(); }
    // Takes the last active instance in the engine's order. At least one must be active, since a
    // count of 0 would ask for index -1.
    Value Newest(zk::ObjectId object) { return game.Find(object.index, game.Count(object.index) - 1); }
    int Active(zk::ObjectId object) { return game.Count(object.index); }
};

TEST_F(HarnessEffectsManager, EachPlayerEventPlacesItsEffectScaledInThePhantomMode) {
    // A new manager is in the classic mode, held as the mode enumeration's integer like the play state's.
    EXPECT_TRUE(static_cast<bool>(game.Call("is_int64", {game.Member(manager, "mMode")})));
    EXPECT_EQ(game.Member(manager, "mMode").Real(), 0);
    // The double jump rows send no parameters, so the expected 50, 120 and -1 can only come from
    // the player. Its values differ from the coordinates in the other rows, which would expose an
    // event that used the player's place instead of its own.
    game.Call("variable_instance_set", {player, Value::String("x"), Value(50.0)});
    game.Call("variable_instance_set", {player, Value::String("y"), Value(120.0)});
    game.Call("variable_instance_set", {player, Value::String("image_xscale"), Value(-1.0)});
    struct Row {
        const char* what;
        double evt;
        const char* json;
        double mode;
        zk::ObjectId object;
        double x, y, xscale, yscale;
    };
    // The run effect is mirrored against the facing: 1 gives an xscale of -1, and -1 in the
    // phantom mode gives 1.2. The phantom factor of 1.2 enlarges both axes and keeps the sign, as
    // the double jump's -1.2 shows.
    const Row rows[] = {
        {"jump", 7, R"({"x": 20, "y": 30})", 0, obj::o_JumpFx, 20, 30, 1, 1},
        {"jump, phantom", 7, R"({"x": 20, "y": 30})", 1, obj::o_JumpFx, 20, 30, 1.2, 1.2},
        {"run facing right", 8, R"({"x": 5, "y": 6, "facing": 1})", 0, obj::o_RunFx, 5, 6, -1, 1},
        {"run facing left, phantom", 8, R"({"x": 5, "y": 6, "facing": -1})", 1, obj::o_RunFx, 5, 6, 1.2, 1.2},
        {"double jump: the player's place and facing", 12, "{}", 0, obj::o_DoubleJumpFx, 50, 120, -1, 1},
        {"double jump, phantom", 12, "{}", 1, obj::o_DoubleJumpFx, 50, 120, -1.2, 1.2},
        {"bounce", 19, R"({"x": 70, "y": 10, "angle": 45})", 0, obj::o_SawFx, 70, 10, 1, 1},
        {"barrage pickup", 17, R"({"x": 9, "y": 8})", 0, obj::o_CollectibleFx2, 9, 8, 1, 1},
    };
    for (const Row& r : rows) {
        Pools(2);
        Send(r.evt, r.json, r.mode);
        ASSERT_EQ(Active(r.object), 1) << r.what;
        const Value fx = Newest(r.object);
        EXPECT_EQ(Get(fx, "x"), r.x) << r.what;
        EXPECT_EQ(Get(fx, "y"), r.y) << r.what;
        EXPECT_NEAR(Get(fx, "image_xscale"), r.xscale, 1e-6) << r.what;
        EXPECT_NEAR(Get(fx, "image_yscale"), r.yscale, 1e-6) << r.what;
    }
    // The angle has no column in the table, so the bounce is sent once more to check it.
    Send(19, R"({"x": 70, "y": 10, "angle": 45})");
    EXPECT_EQ(Get(Newest(obj::o_SawFx), "image_angle"), 45);
}

TEST_F(HarnessEffectsManager, ScoringBurstsRedAndInHypeModeAddsTumblingRemainsShakeAndPause) {
    Set(game, player, "x", Value(0.0));
    // Counting first makes the test independent of hit pauses already there; the new one is then
    // found at index pauses, right after them.
    const int pauses = Active(obj::o_HitPause);
    // An empty array leaves nothing to burst, yet the shake and the pause still come: they belong
    // to the event and not to its entries.
    Send(10, R"({"array": [], "hypeMode": false})");
    EXPECT_EQ(Active(obj::o_BurstFx), 0);
    EXPECT_EQ(Active(obj::o_HitPause), pauses + 1);
    EXPECT_NEAR(Get(camera, "mShakeIntensity"), 0.0065, 1e-6);
    EXPECT_NEAR(Get(camera, "mShakeDuration"), 0.175, 1e-6);
    EXPECT_NEAR(Get(game.Find(obj::o_HitPause.index, pauses), "mDuration"), 0.035, 1e-6);

    // Each entry gives x and y, then the sprite and frame for the remains. Two entries therefore
    // make four bursts, a red and a dark one each, and in hype mode two remains.
    Send(10, R"({"array": [[30, 40, 5, 2], [60, 70, 5, 3]], "hypeMode": true})", 1);
    ASSERT_EQ(Active(obj::o_BurstFx), 4);
    ASSERT_EQ(Active(obj::o_DestroyedSawblade), 2);
    // The pool hands out its entries in order: red, dark, red, dark.
    struct Burst {
        double x, blend, scale, speed;
    };
    // A speed of -1 marks a burst whose animation speed isn't checked. Colours keep red in the
    // lowest byte, so 0x3046C8 has a red part of 0xC8.
    const Burst bursts[] = {{30, 0x3046C8, 1.2, -1}, {30, 0x1A1A1A, 2.1, 0.8}, {60, 0x3046C8, 1.2, -1}, {60, 0x1A1A1A, 2.1, 0.8}};
    // The bursts are read from the pool's own array, because the check depends on the order in
    // which they were handed out.
    const Value pool = game.Call("ds_map_find_value", {game.Global("pools"), obj::o_BurstFx.AsValue()});
    for (int i = 0; i < 4; ++i) {
        const Value burst = zk::At(game.Member(pool, "mPool"), i);
        EXPECT_EQ(Get(burst, "x"), bursts[i].x) << i;
        EXPECT_EQ(Get(burst, "image_blend"), bursts[i].blend) << i;
        EXPECT_NEAR(Get(burst, "image_xscale"), bursts[i].scale, 1e-6) << i;
        if (bursts[i].speed > 0) { EXPECT_NEAR(Get(burst, "image_speed"), bursts[i].speed, 1e-6) << i; }
    }
    // Index 1 is the remains of the second entry, [60, 70, 5, 3], hence sprite 5 and frame 3.
    const Value remains = game.Find(obj::o_DestroyedSawblade.index, 1);
    EXPECT_EQ(Get(remains, "sprite_index"), 5);
    EXPECT_EQ(Get(remains, "image_index"), 3);
    EXPECT_GE(Get(remains, "image_angle"), 1);
}

TEST_F(HarnessEffectsManager, LandingDustTakesItsShadowFromTheSawsPassedOver) {
    Set(game, player, "x", Value(50.0));
    struct Row {
        double count;
        bool shadow;
        double scale;
    };
    // The shadow appears from one saw on and grows up to three; the row with 7 expects the same
    // 2.05 as 3, so larger counts must not run past the end of the scale.
    const Row rows[] = {{0, false, 1}, {1, true, 1.35}, {2, true, 1.75}, {3, true, 2.05}, {7, true, 2.05}};
    for (const Row& r : rows) {
        Pools(0);
        const std::string json = "{\"sawCount\": " + std::to_string(static_cast<int>(r.count)) + "}";
        Send(15, json.c_str(), 1);
        ASSERT_EQ(Active(obj::o_LandFx), 2) << r.count;
        // Each landing makes two pieces. A piece stands off the player's x by 11 times its own
        // signed xscale, so the offset and the mirroring must agree: a piece scaled -1 belongs at
        // 39.
        for (int i = 0; i < 2; ++i) {
            const Value dust = game.Find(obj::o_LandFx.index, i);
            const double side = Get(dust, "image_xscale");
            EXPECT_EQ(Get(dust, "x"), 50 + 11 * side) << r.count;
            EXPECT_EQ(Get(dust, "y"), 190) << r.count;
            EXPECT_EQ(static_cast<bool>(game.Member(dust, "mDrawShadow")), r.shadow) << r.count;
            EXPECT_NEAR(Get(dust, "mShadowScale"), r.scale, 1e-6) << r.count;
        }
    }
}

TEST_F(HarnessEffectsManager, TheHypeCounterShowsOneAmountAtATimeUnclamped) {
    struct Row {
        double amt;
        bool flashing;
        double scale;
    };
    // The scale grows by 0.25 over the 19 steps from 1 to 20 and goes on beyond: 39 is 38 steps,
    // so 1 + 0.25 * 2 = 1.5. The rows 14 and 15 enclose the point where flashing begins.
    const Row rows[] = {{1, false, 1}, {14, false, 1 + 0.25 * 13 / 19}, {15, true, 1 + 0.25 * 14 / 19}, {20, true, 1.25}, {39, true, 1.5}};
    for (const Row& r : rows) {
        const std::string json = "{\"x\": 40, \"y\": 100, \"amt\": " + std::to_string(static_cast<int>(r.amt)) + "}";
        Send(18, json.c_str());
        // Pools isn't called between the rows, so a count of 1 means that the counter of the
        // previous amount is gone when the next one shows.
        ASSERT_EQ(Active(obj::o_BarrageCollectibleFx1), 1) << r.amt;
        const Value counter = Newest(obj::o_BarrageCollectibleFx1);
        EXPECT_EQ(Get(counter, "y"), 86) << r.amt;
        EXPECT_EQ(Get(counter, "mTargetY"), 74) << r.amt;
        EXPECT_EQ(Get(counter, "image_index"), r.amt - 1) << r.amt;
        EXPECT_EQ(static_cast<bool>(game.Member(counter, "mIsFlashing")), r.flashing) << r.amt;
        EXPECT_NEAR(Get(counter, "mScaleAmt"), r.scale, 1e-9) << r.amt;
    }
}

TEST_F(HarnessEffectsManager, HypeModeFlashesAndReleasesItsOrbsOnlyWithTheSetting) {
    const Value save = game.Global("saveData");
    // The setting is written into the game's own save struct. With it off, the flash and the shake
    // must still come and only the ring and its orbs stay away.
    Set(game, save, "barrageFX", Value::Bool(false));
    Send(22);
    EXPECT_NEAR(Get(camera, "mAlpha"), 0.35, 1e-6);
    EXPECT_NEAR(Get(camera, "mShakeIntensity"), 0.01, 1e-6);
    EXPECT_EQ(Active(obj::o_HypeModeActivateFx) + Active(obj::o_HypeModeActivateOrb), 0);
    Set(game, save, "barrageFX", Value::Bool(true));
    Send(22);
    EXPECT_EQ(Active(obj::o_HypeModeActivateFx), 1);
    ASSERT_EQ(Active(obj::o_HypeModeActivateOrb), 12);
    // Twelve orbs 30 degrees apart fill the circle, from 0 to 330 without a double at 360.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(Get(game.Find(obj::o_HypeModeActivateOrb.index, i), "mAngle"), i * 30) << i;
}

TEST_F(HarnessEffectsManager, DeathTimeUpAndTutorialStepFlashTheirColoursAndShakeBySetting) {
    // Set before the first event, because the shake column holds the values expected with this
    // setting at 2.
    Set(game, game.Global("saveData"), "camShakeAmt", Value(2.0));
    struct Row {
        double evt, alpha, speed, colour, shake;
    };
    const Row rows[] = {{13, 0.75, 0.75, 0xE3E3E3, 0.02}, {21, 0.8, 1.6, 0xF0F6F0, 0.03}, {53, 0.8, 1.6, 0xE3E3E3, 0}};
    for (const Row& r : rows) {
        // Clears the shake left by the row before. Without this the tutorial step, which expects
        // 0, would still show the 0.03 of the time-up event.
        Set(game, camera, "mShakeIntensity", Value(0.0));
        Send(r.evt);
        EXPECT_NEAR(Get(camera, "mAlpha"), r.alpha, 1e-6) << r.evt;
        EXPECT_NEAR(Get(camera, "mFadeSpeed"), r.speed, 1e-6) << r.evt;
        EXPECT_EQ(Get(camera, "mColor"), r.colour) << r.evt;
        EXPECT_NEAR(Get(camera, "mShakeIntensity"), r.shake, 1e-6) << r.evt;
    }
    // The death burst: dark, 1.5, at the middle of the player's box, in every mode.
    const Value burst = Newest(obj::o_BurstFx);
    EXPECT_EQ(Get(burst, "image_blend"), 0x1A1A1A);
    EXPECT_EQ(Get(burst, "image_xscale"), 1.5);
    EXPECT_EQ(Get(burst, "x"), (Get(player, "bbox_left") + Get(player, "bbox_right")) / 2);
    EXPECT_EQ(Get(burst, "y"), (Get(player, "bbox_top") + Get(player, "bbox_bottom")) / 2);
}

TEST_F(HarnessEffectsManager, TimePickupRingAndGooseLandWhereTheirEventsSay) {
    // The sparkle o_CollectibleFx1 belongs to the classic pools, so the pools of mode 2 from SetUp
    // won't do here.
    Pools(0);
    Send(16, R"({"x": 30, "y": 100})");
    EXPECT_EQ(Get(Newest(obj::o_CollectibleFx1), "y"), 90);
    EXPECT_EQ(Get(Newest(obj::o_CollectibleFx2), "y"), 100);
    // Any instance with a place can be the target. The event carries its id alone, so the ring's x
    // of 77 has to be looked up from the instance.
    const Value saw = Create(game, obj::o_Wall, 77, 88);
    const std::string json = "{\"target\": " + std::to_string(game.Member(saw, "id").Int()) + "}";
    Send(9, json.c_str());
    const Value ring = Newest(obj::o_JumpedOverFx);
    EXPECT_EQ(Get(ring, "x"), 77);
    EXPECT_EQ(Get(ring, "mAnchor"), game.Member(saw, "id").Real());
    EXPECT_NEAR(Get(camera, "mShakeIntensity"), 0.0025, 1e-6);
    // The seed fixes the stream so that the life can be worked out again below; the offsets are
    // only held to their range of 9 either way.
    game.Call("random_set_seed", {Value(7.0)});
    Send(24, R"({"x": 30, "y": 100})");
    const Value goose = Newest(obj::o_GoldenGooseParticles);
    EXPECT_LE(std::abs(Get(goose, "x") - 30), 9);
    EXPECT_LE(std::abs(Get(goose, "y") - 100), 9);
    // The particle is placed after its Start has run: its own first draw
    // (its life) is the first number of the stream, the offsets come later.
    game.Call("random_set_seed", {Value(7.0)});
    // Exact equality is right here: the same seed and the same call give the same number. A random
    // draw added ahead of the particle's life would break it.
    EXPECT_EQ(Get(goose, "mLife"), game.Call("random_range", {Value(0.3), Value(0.7)}).Real());
}

TEST_F(HarnessEffectsManager, OtherEventsMissingPoolsAndNoPoolsChangeNothing) {
    Pools(0);
    // Counted after the pools are built, so only instances that an event brings into play can
    // change the sum.
    const int before = game.Count(obj::o_BaseFx.index) + game.Count(obj::o_BgFx.index);
    Send(11);
    Send(20);
    Send(18, R"({"x": 40, "y": 100, "amt": 3})");  // the counter's pool is the barrage mode's
    EXPECT_EQ(game.Count(obj::o_BaseFx.index) + game.Count(obj::o_BgFx.index), before);
    Script(zkc_Script_destroy_pools);
    Send(7, R"({"x": 20, "y": 30})");
    Send(10, R"({"array": [[30, 40, 5, 2]], "hypeMode": true})");
    EXPECT_EQ(game.Count(obj::o_BaseFx.index) + game.Count(obj::o_BgFx.index), before);
    // The scoring event ran without pools, and its shake still reached the camera: a missing pool
    // skips the spawn, not the rest of the event.
    EXPECT_NEAR(Get(camera, "mShakeIntensity"), 0.0065, 1e-6);
    // A screen that never built pools (the title's saws bounce off its walls).
    game.SetGlobal("pools", Value::Undefined());
    Send(19, R"({"x": 20, "y": 30})");
    Send(7, R"({"x": 20, "y": 30})");
    // An error raised inside a script is held by the harness, so it's asked for as well as the
    // unchanged counts.
    EXPECT_TRUE(game.Error().empty()) << game.Error();
    EXPECT_EQ(game.Count(obj::o_BaseFx.index) + game.Count(obj::o_BgFx.index), before);
}

}  // namespace
