// The pooled effect objects stepped by the engine frame by frame (a frame is
// 1/60 s under the harness's clock): the trails' timings, how long each
// effect lives and what it does meanwhile, and the hype-mode ring.
#include "effects/Effects.h"
#include "game/entities/EntitiesTestSupport.h"

#include <cmath>

namespace {

using namespace entitiestest;

// Takes effects straight from their pools, without the manager, so a test sees an object's own
// rules and must set for itself what an event would have supplied, such as place, owner or sprite.
struct HarnessEffectsObjects : ::testing::Test {
    GameHarness game{{{"ZENTRIK_START_STATE", "TestEntitiesState 0 1"}, {"ZENTRIK_BUS_LOG", "1"}}, "-noaudio"};
    Value player;
    void SetUp() override {
        ASSERT_TRUE(game.Started()) << game.Error();
        for (int i = 0; i < 20 && game.Count(obj::o_Player.index) == 0; ++i) game.Frames(1);
        ASSERT_EQ(game.Count(obj::o_Player.index), 1);
        player = game.Find(obj::o_Player.index);
        Script(zkc_Script_init_pools, {Value(2.0)});
        // The classic mode's sparkle pool beside the barrage mode's pools.
        game.Call("ds_map_set", {game.Global("pools"), obj::o_CollectibleFx1.AsValue(),
                                 New(zkc_Script_ObjectPool_code, {obj::o_CollectibleFx1.AsValue(), Value(10.0)})});
    }
    // The object must have a pool in the map built by SetUp; the lookup yields no pool for another
    // one, and the call to Spawn then has nothing to work on.
    Value Spawn(zk::ObjectId object) {
        Value pool = game.Call("ds_map_find_value", {game.Global("pools"), object.AsValue()});
        return Method(game, pool, "Spawn");
    }
    double Get(const Value& holder, const char* name) { return game.Member(holder, name).Real(); }
    // The engine reports a deactivated instance as not existing, so an effect that has gone back
    // to its pool counts as gone just like a destroyed one.
    bool Live(const Value& instance) { return static_cast<bool>(game.Call("instance_exists", {instance})); }
    // Frames until the instance is gone (at most the limit).
    int Lifetime(const Value& instance, int limit = 600) {
        for (int n = 1; n <= limit; ++n) {
            game.Frames(1);
            if (!Live(instance)) return n;
        }
        return -1;
    }
};

TEST_F(HarnessEffectsObjects, TheAfterimageTrailMakesFiveImagesInSixStepsAtSixtyFramesASecond) {
    Value trail = New(zkc_Script_SpriteTrailRenderer_code, {game.Member(player, "id"), Value(0.02)});
    struct Row {
        const char* what;
        double dt;
        int steps, images;
    };
    // The trail makes one image per 0.02 s. Six steps of 1/60 s add up to 0.1 s and so to five
    // images. A step of 1/30 s is longer than the interval, but gives one image all the same, six
    // in all.
    const Row rows[] = {
        {"idle: no images", 1.0 / 60, 6, 0},
        {"60 fps", 1.0 / 60, 6, 5},
        {"30 fps: one a step, the rest piles up", 1.0 / 30, 6, 6},
    };
    for (const Row& r : rows) {
        // Removes the images of the row before from the count. No frame runs inside the loop, so
        // the images made here can't age and vanish before they are counted.
        game.Call("instance_deactivate_object", {obj::o_TrailFx.AsValue()});
        game.SetGlobal("dt", Value(r.dt));
        if (r.images > 0) Method(game, trail, "Start", {Value(10.0)});
        for (int i = 0; i < r.steps; ++i) Method(game, trail, "Update");
        EXPECT_EQ(game.Count(obj::o_TrailFx.index), r.images) << r.what;
    }
    // Each of the six long steps brought 1/30 s and used 0.02 s, so about 0.08 s has piled up.
    EXPECT_NEAR(Get(trail, "elapsed"), 6 * (1.0 / 30 - 0.02), 1e-9);
    // Stopped, or suspended: nothing more, and a suspended trail's countdown stands.
    Method(game, trail, "Stop");
    Method(game, trail, "Update");
    EXPECT_EQ(game.Count(obj::o_TrailFx.index), 6);
    // Started for one second and then suspended by hand: an unchanged displayDuration of 1 shows
    // that Update leaves the countdown alone as well as making no image.
    Method(game, trail, "Start", {Value(1.0)});
    Set(game, trail, "active", Value::Bool(false));
    Method(game, trail, "Update");
    EXPECT_EQ(Get(trail, "displayDuration"), 1);
    EXPECT_EQ(game.Count(obj::o_TrailFx.index), 6);
    // An image copies the player, lives three steps and flickers in dark colours.
    const Value image = game.Find(obj::o_TrailFx.index, 0);
    EXPECT_EQ(Get(image, "x"), Get(player, "x"));
    EXPECT_EQ(Get(image, "sprite_index"), Get(player, "sprite_index"));
    game.Frames(1);
    const int colour = game.Member(image, "image_blend").Int();
    // Looks at the three colour channels one byte at a time; none may be brighter than 190.
    for (int shift : {0, 8, 16}) EXPECT_LE((colour >> shift) & 0xFF, 190);
    // One frame has already run since the image was made, so two more make its three steps.
    EXPECT_EQ(Lifetime(image), 2);
}

TEST_F(HarnessEffectsObjects, SawTrailsFadeInAnEighthOfASecondOrGoWithTheirSaw) {
    const Value owner = Create(game, obj::o_Wall, 10, 10);
    struct Row {
        const char* what;
        zk::ObjectId object;
        bool ownerGone;
        int low, high;  // frames at 60 a second
    };
    // Green needs 0.5 / 4 = 0.125 s, which is 7.5 frames and so 8. Red needs 0.5 / 3 s, exactly 10
    // frames, where rounding may leave a trace of alpha for an eleventh; hence the range.
    const Row rows[] = {
        {"green: alpha 0.5 falling 4 a second", obj::o_SawTrail, false, 8, 8},
        {"red: falling 3 a second, 0 at its tenth step", obj::o_SawRedTrail, false, 10, 11},
        {"its saw gone", obj::o_SawTrail, true, 1, 1},
    };
    for (const Row& r : rows) {
        const Value piece = Spawn(r.object);
        EXPECT_EQ(Get(piece, "image_alpha"), 0.5) << r.what;
        // The owner must be set before the first frame, since a piece without a living owner goes
        // at once. The -4 is the engine's noone, which stands for a saw that is gone.
        Set(game, piece, "mOwner", r.ownerGone ? Value(-4.0) : game.Member(owner, "id"));
        const int frames = Lifetime(piece);
        EXPECT_GE(frames, r.low) << r.what;
        EXPECT_LE(frames, r.high) << r.what;
    }
}

TEST_F(HarnessEffectsObjects, TheTimeTrailFliesToItsTargetEvenWhilePaused) {
    const Value on = Spawn(obj::o_TimeCollectibleTrail);
    Method(game, on, "SetPositions", {Value(50.0), Value(60.0), Value(50.0), Value(60.0)});
    EXPECT_EQ(Lifetime(on), 1);  // started on its target, its tail is already there

    const Value trail = Spawn(obj::o_TimeCollectibleTrail);
    Method(game, trail, "SetPositions", {Value(20.0), Value(300.0), Value(150.0), Value(20.0)});
    // Stops the scaled time. After ten frames the trail must be under way but not yet there, which
    // shows that it runs on the unscaled time.
    game.SetGlobal("dtModifier", Value(0.0));
    game.Frames(10);
    const double x = Get(trail, "x");
    EXPECT_GT(x, 20);
    EXPECT_LT(x, 150);
    game.SetGlobal("dtModifier", Value(1.0));
    // Lifetime gives -1 if the trail never ends, so any positive number means it arrived within
    // 240 frames.
    EXPECT_GT(Lifetime(trail, 240), 0);
    // The members can still be read once the trail has left play. The exact values show that it
    // ends on the target and not merely near it.
    EXPECT_EQ(Get(trail, "x"), 150);
    EXPECT_EQ(Get(trail, "y"), 20);
}

TEST_F(HarnessEffectsObjects, EachEffectLivesAsLongAsItsRuleSays) {
    struct Row {
        const char* what;
        zk::ObjectId object;
        int low, high;  // frames at 60 a second
    };
    // The ranges follow from the rules at 60 frames a second: 0.25 s is 15 frames and 0.4 s is 24,
    // and the effect goes a frame or two later; 0.55 / 3 s is 11 frames, and 1 / 0.85 s is 70.6,
    // so 71. The two bursts end with their sprite's animation, so their ranges are wide.
    const Row rows[] = {
        {"sparkle: 0.25 s", obj::o_CollectibleFx1, 16, 17},
        {"hype counter: 0.4 s", obj::o_BarrageCollectibleFx1, 25, 26},
        {"smoke: alpha 0.55 at 3 a second", obj::o_SmokeFx, 11, 12},
        {"orb: progress 1 at 0.85 a second", obj::o_HypeModeActivateOrb, 71, 72},
        {"burst: to its animation's end", obj::o_BurstFx, 10, 30},
        {"activation burst: to its animation's end", obj::o_HypeModeActivateFx, 10, 60},
    };
    for (const Row& r : rows) {
        const Value fx = Spawn(r.object);
        const int frames = Lifetime(fx);
        EXPECT_GE(frames, r.low) << r.what;
        EXPECT_LE(frames, r.high) << r.what;
    }
}

TEST_F(HarnessEffectsObjects, SparkleRisesFlickeringAndTheRingFollowsItsSawUntilItIsGone) {
    const Value sparkle = Spawn(obj::o_CollectibleFx1);
    Set(game, sparkle, "y", Value(100.0));
    std::vector<double> alphas;
    for (int i = 0; i < 4; ++i) {
        game.Frames(1);
        alphas.push_back(Get(sparkle, "image_alpha"));
    }
    // The sparkle rises 20 units a second, so four frames lift it from 100 to about 98.67.
    EXPECT_NEAR(Get(sparkle, "y"), 100 - 4 * 20.0 / 60, 1e-4);
    // A flip every 0.025 s: at most two frames alike in a row.
    EXPECT_NE(alphas[0], alphas[2]);
    for (double a : alphas) EXPECT_TRUE(std::abs(a - 0.45) < 1e-6 || std::abs(a - 0.9) < 1e-6) << a;

    const Value saw = Create(game, obj::o_Wall, 30, 40);
    const Value ring = Spawn(obj::o_JumpedOverFx);
    Set(game, ring, "mAnchor", game.Member(saw, "id"));
    Set(game, saw, "x", Value(33.0));
    game.Frames(1);
    EXPECT_EQ(Get(ring, "x"), 33);
    game.Call("instance_deactivate_object", {saw});
    // An inactive instance keeps its variables and can still be written to. A ring that read its
    // anchor without asking whether it exists would jump to 99 here.
    Set(game, saw, "x", Value(99.0));
    game.Frames(1);
    EXPECT_EQ(Get(ring, "x"), 33);
}

TEST_F(HarnessEffectsObjects, DestroyedSawsBounceOffTheWallsSmokeAndFallOutOfPlay) {
    struct Row {
        const char* what;
        double x, velX, spin;
        double velAfter, spinAfter;
    };
    // Both saws start close to a wall and move towards it. Only the right-hand row changes the
    // sign of the spin, from -900 to 900; the left-hand saw already turns that way and must keep
    // it.
    const Row rows[] = {
        {"left wall keeps the spin", 2, -80, 900, 80, 900},
        {"right wall reverses both", 138, 80, -900, -80, 900},
    };
    for (const Row& r : rows) {
        const Value saw = Spawn(obj::o_DestroyedSawblade);
        // In play the scoring event supplies the sprite; a saw taken straight from the pool has to
        // be given one.
        Set(game, saw, "sprite_index", spr::s_SawSawblade.AsValue());
        Set(game, saw, "x", Value(r.x));
        Set(game, saw, "y", Value(100.0));
        game.Frames(1);  // the first step holds still
        EXPECT_EQ(Get(saw, "x"), r.x) << r.what;
        // Speed and spin are put in after the still first step, so that the step which meets the
        // wall works with the row's numbers.
        Set(game, saw, "mVelX", Value(r.velX));
        Set(game, saw, "mRotationSpeed", Value(r.spin));
        game.Frames(1);
        EXPECT_EQ(Get(saw, "mVelX"), r.velAfter) << r.what;
        EXPECT_EQ(Get(saw, "mRotationSpeed"), r.spinAfter) << r.what;
    }
    const int smoke = game.Count(obj::o_SmokeFx.index);
    // Both saws are in play for these 12 frames, or 0.2 s. Smoke itself lasts just 11 or 12
    // frames, so the test asks for a minimum of new puffs and not an exact count.
    game.Frames(12);
    EXPECT_GE(game.Count(obj::o_SmokeFx.index), smoke + 2);
    // Two more seconds are enough for both saws to drop below the screen and return to their pool.
    game.Frames(120);
    EXPECT_EQ(game.Count(obj::o_DestroyedSawblade.index), 0);
}

TEST_F(HarnessEffectsObjects, TheHypeRingWritesAnAfterimageEveryFourOrFiveStepsAndSwellsToNothing) {
    Value fx = New(zkc_Script_HypeModeFx_code);
    Method(game, fx, "Init");
    Method(game, fx, "SetActive", {Value::Bool(true)});
    game.SetGlobal("dt", Value(1.0 / 60));
    game.SetGlobal("dt2", Value(1.0 / 60));
    std::vector<int> writes;
    for (int step = 1; step <= 60; ++step) {
        // A write shows only as a change of mIndex, so the index is compared before and after each
        // update.
        const double index = Get(fx, "mIndex");
        Method(game, fx, "Update", {Value(10.0), Value(20.0), spr::s_VaraduvRun.AsValue(), Value(2.0)});
        if (Get(fx, "mIndex") != index) writes.push_back(step);
    }
    // The interval is 0.075 s, or 4.5 frames, which is why the gaps alternate between 4 and 5. One
    // second holds 13 whole intervals; 12 leaves room for where the first write falls.
    ASSERT_GE(writes.size(), 12u);
    for (size_t i = 1; i < writes.size(); ++i) {
        const int gap = writes[i] - writes[i - 1];
        EXPECT_TRUE(gap == 4 || gap == 5) << i;
    }
    // The after-images sit in a ring of ten slots, so 13 writes would leave the index at 3.
    EXPECT_EQ(Get(fx, "mIndex"), static_cast<double>(writes.size() % 10));
    // The hype variant of the player's sprite, and the scale capped at 1.85.
    const Value sprites = game.Member(fx, "mParticleSpriteIndex");
    EXPECT_EQ(zk::At(sprites, 0).Real(), spr::s_VaraduvHypeRun.AsValue().Real());
    // A sprite without a hype variant comes back unchanged.
    EXPECT_EQ(Method(game, fx, "GetFinalSpriteIndex", {spr::s_Pixel.AsValue()}).Real(), spr::s_Pixel.AsValue().Real());
    EXPECT_NEAR(zk::At(game.Member(fx, "mParticleScale"), 0).Real(), 1.85, 1e-9);
}

TEST_F(HarnessEffectsObjects, TheHypeRingsIntervalIsUpdatesSharedStaticReadEachStep) {
    Value fx = New(zkc_Script_HypeModeFx_code);
    Method(game, fx, "Init");
    Method(game, fx, "SetActive", {Value::Bool(true)});
    game.SetGlobal("dt", Value(1.0 / 60));
    game.SetGlobal("dt2", Value(1.0 / 60));
    // Runs one update and tells whether it wrote an after-image.
    auto step = [&] {
        const double index = Get(fx, "mIndex");
        Method(game, fx, "Update", {Value(10.0), Value(20.0), spr::s_VaraduvRun.AsValue(), Value(2.0)});
        return Get(fx, "mIndex") != index;
    };
    // A function's static variables come into being on its first call, so Update has to run once
    // before its static struct can be read.
    step();
    // The method's own static struct, as a script reaches it.
    const Value statics = game.Call("static_get", {game.Call("method_get_index", {game.Member(fx, "Update")})});
    EXPECT_NEAR(Get(statics, "interval"), 0.075, 1e-12);
    // A script doubles it: from then on an after-image every nine or ten steps.
    Set(game, statics, "interval", Value(0.15));
    std::vector<int> writes;
    for (int n = 1; n <= 60; ++n)
        if (step()) writes.push_back(n);
    ASSERT_GE(writes.size(), 5u);
    for (size_t i = 1; i < writes.size(); ++i) {
        const int gap = writes[i] - writes[i - 1];
        EXPECT_TRUE(gap == 9 || gap == 10) << i << " gap " << gap;
    }
    // The static belongs to the function and not to this one object, so the usual interval is put
    // back for whatever uses it next.
    Set(game, statics, "interval", Value(0.075));
}

}  // namespace

namespace {

using namespace entitiestest;

// The pools are those of mode 1, the phantom mode. The message log is emptied last, so a test that
// counts messages sees none from the start of the game.
struct HarnessEffectsPhantom : ::testing::Test {
    GameHarness game{{{"ZENTRIK_START_STATE", "TestEntitiesState 0 1"}, {"ZENTRIK_BUS_LOG", "1"}}, "-noaudio"};
    void SetUp() override {
        ASSERT_TRUE(game.Started()) << game.Error();
        for (int i = 0; i < 20 && game.Count(obj::o_Player.index) == 0; ++i) game.Frames(1);
        ASSERT_EQ(game.Count(obj::o_Player.index), 1);
        Script(zkc_Script_init_pools, {Value(1.0)});
        Messages().clear();
    }
    double Get(const Value& holder, const char* name) { return game.Member(holder, name).Real(); }
};

TEST_F(HarnessEffectsPhantom, GlitchImagesComeFromTheSecondScoringLandingOneAtATime) {
    Value spawner = New(zkc_Script_GlitchPlayerImageSpawner_code);
    const Value scored = New(zkc_Script_Message_code, {Value(10.0), Value(-4.0)});
    const Value other = New(zkc_Script_Message_code, {Value(15.0), Value(-4.0)});
    // The first scoring only counts, the second makes an image, and the third makes none because
    // that image is still there. The landing message sent before each one must change nothing.
    const int counts[] = {0, 1, 1};
    for (int landing = 0; landing < 3; ++landing) {
        Method(game, spawner, "OnEvent", {other});
        Method(game, spawner, "OnEvent", {scored});
        EXPECT_EQ(game.Count(obj::o_PhantomPlayerFx.index), counts[landing]) << landing;
    }
    // The third scoring is counted although no image came of it, and the other messages are not.
    EXPECT_EQ(Get(spawner, "mTriggerCount"), 3);
    // Drawn by the effect pass: alpha 0.7, then 0.625 after 0.15 s, scaled by the time left; gone after 0.35 s.
    const Value image = game.Find(obj::o_PhantomPlayerFx.index);
    EXPECT_NEAR(Get(image, "image_alpha"), 0.7, 1e-6);
    // Each Draw ages the image by dt2. With 0.1 s a call, the first ends at 0.1 s with the alpha
    // unchanged, the second at 0.2 s is past the change at 0.15 s, and the fourth at 0.4 s is past
    // the end at 0.35 s.
    game.SetGlobal("dt2", Value(0.1));
    Method(game, image, "Draw");
    EXPECT_NEAR(Get(image, "image_alpha"), 0.7, 1e-6);
    Method(game, image, "Draw");
    EXPECT_NEAR(Get(image, "image_alpha"), 0.625, 1e-6);
    EXPECT_EQ(Get(image, "x"), Get(game.Find(obj::o_Player.index), "x"));
    Method(game, image, "Draw");
    Method(game, image, "Draw");
    EXPECT_FALSE(static_cast<bool>(game.Call("instance_exists", {image})));
}

TEST_F(HarnessEffectsPhantom, AGlitchImageStillGoesBackToItsPoolOnceThePlayerIsGone) {
    const Value pool = game.Call("ds_map_find_value", {game.Global("pools"), obj::o_PhantomPlayerFx.AsValue()});
    const Value image = Method(game, pool, "Spawn");
    ASSERT_TRUE(static_cast<bool>(game.Call("instance_exists", {image})));
    // The image normally takes its place from the player. With no player left, its clock must
    // still run, or it would never leave play and its pool would lose it.
    game.Call("instance_destroy", {obj::o_Player.AsValue()});
    ASSERT_EQ(game.Count(obj::o_Player.index), 0);
    game.SetGlobal("dt2", Value(1.0 / 60));
    // 24 draws make 0.4 s, a little more than the image's life of 0.35 s.
    for (int frame = 0; frame < 24; ++frame) Method(game, image, "Draw");
    EXPECT_FALSE(static_cast<bool>(game.Call("instance_exists", {image})));
    EXPECT_EQ(game.Count(obj::o_PhantomPlayerFx.index), 0);
}

TEST_F(HarnessEffectsPhantom, TheFadeOutBlinksForTwoSecondsThenReportsItsEndOnce) {
    const Value fade = Create(game, obj::o_PhantomPlayerFadeOut, 0, 0);
    game.SetGlobal("dt", Value(0.05));
    std::vector<double> alphas;
    // Forty draws of 0.05 s use up the two seconds without ending the object, as the checks below
    // show. A blink every 0.1 s falls on every second draw, so the alpha is 0 at index 1 and 1
    // again at index 3.
    for (int i = 0; i < 40; ++i) {
        Method(game, fade, "Draw");
        alphas.push_back(Get(fade, "image_alpha"));
    }
    EXPECT_EQ(alphas[0], 1);
    EXPECT_EQ(alphas[1], 0);  // the first blink 0.1 s after its start
    EXPECT_EQ(alphas[3], 1);
    game.SetGlobal("dt", Value(0.0));  // paused: it stands
    Method(game, fade, "Draw");
    EXPECT_TRUE(static_cast<bool>(game.Call("instance_exists", {fade})));
    game.SetGlobal("dt", Value(0.05));
    Method(game, fade, "Draw");  // the time runs below 0
    Method(game, fade, "Draw");  // and it reports
    EXPECT_FALSE(static_cast<bool>(game.Call("instance_exists", {fade})));
    // Lets the bus run on for two frames, so that a second report would be counted too.
    game.Frames(2);
    EXPECT_EQ(MessagesOf(6).size(), 1u);
}

}  // namespace
