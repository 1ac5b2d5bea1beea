// The background pieces: the clouds' emission, ageing and bounce, the
// confetti's waves by the visible width, and the sun-ray screen, whose
// surface is made once a visit and freed when it is left.
#include "effects/Effects.h"
#include "game/entities/EntitiesTestSupport.h"

#include <cmath>

namespace {

using namespace entitiestest;

// Every test gets its own game, so globals and camera settings changed by one test don't reach the
// next. The renderers are built by the tests and not by the running state, so they move only when
// a test calls Update on them.
struct HarnessEffectsBackdrops : ::testing::Test {
    GameHarness game{{{"ZENTRIK_START_STATE", "TestEntitiesState 0 -1"}, {"ZENTRIK_BUS_LOG", "1"}}, "-noaudio"};
    void SetUp() override {
        ASSERT_TRUE(game.Started()) << game.Error();
        game.Frames(2);
    }
    double Get(const Value& holder, const char* name) { return game.Member(holder, name).Real(); }
    // Writes the two time globals and advances nothing itself. The values stay in force for every
    // direct Update that follows, so one Step can serve a whole loop.
    void Step(double dt, double dt2) {
        game.SetGlobal("dt", Value(dt));
        game.SetGlobal("dt2", Value(dt2));
    }
    Value Camera() { return game.Call("view_get_camera", {Value(0.0)}); }
};

TEST_F(HarnessEffectsBackdrops, CloudsEmitAPairPerIntervalAtMostOncePerFrameAndBounceDecays) {
    Value clouds = New(zkc_Script_CloudRenderer_code);
    const Value puffs = game.Member(clouds, "particleArray");
    EXPECT_EQ(game.Call("array_length", {puffs}).Real(), 500);
    struct Row {
        const char* what;
        double dt;
        int steps;
        double index;
    };
    // The rows share one renderer, so its clock and index carry over. Four steps make 0.04 s, the
    // fifth reaches 0.05 s and moves the index to 2, and the 0.5 s step adds just one more pair
    // although it spans ten intervals.
    const Row rows[] = {
        {"nothing before 0.05 s", 0.01, 4, 0},
        {"the first pair at 0.05 s", 0.01, 1, 2},
        {"a long frame: one pair, the surplus kept", 0.5, 1, 4},
    };
    for (const Row& r : rows) {
        Step(r.dt, r.dt);
        for (int i = 0; i < r.steps; ++i) Method(game, clouds, "Update");
        EXPECT_EQ(Get(clouds, "index"), r.index) << r.what;
    }
    // About 0.45 s is left, the long frame less one interval. A clock set back to 0 on emission
    // would fail here.
    EXPECT_GT(Get(clouds, "elapsed"), 0.4);
    // A puff shrinks to nothing as its life runs out, and sinks.
    const Value puff = zk::At(puffs, 0);
    EXPECT_NEAR(Get(puff, "y"), 0.51 * Get(puff, "moveSpeed"), 1e-9);  // emitted at 0, then two frames of sinking
    // The three values fit together: 12 - 8 * 0.75 = 6 after one update and 0 after two, just as
    // the life of 1.5 s is used up.
    Set(game, puff, "life", Value(1.5));
    Set(game, puff, "radius", Value(12.0));
    Set(game, puff, "shrinkSpeed", Value(8.0));
    // Holds the emission clock far below its interval, so neither of the next two updates adds a
    // pair.
    Set(game, clouds, "elapsed", Value(-100.0));
    Step(0.75, 0.75);
    Method(game, clouds, "Update");
    EXPECT_NEAR(Get(puff, "radius"), 6, 1e-9);
    Method(game, clouds, "Update");
    EXPECT_EQ(Get(puff, "radius"), 0);
    EXPECT_EQ(Get(puff, "life"), 0);
    // The bounce falls with the unscaled time, also while paused.
    Set(game, clouds, "additionalOffset", Value(6.0));
    // With dt at 0, the drop from 6 to 5 can only come from dt2.
    Step(0, 1.0 / 60);
    Method(game, clouds, "Update");
    EXPECT_NEAR(Get(clouds, "additionalOffset"), 5, 1e-9);
    // Drawing after the surface was lost makes it again; cleaning up twice is quiet.
    game.Call("surface_free", {game.Member(clouds, "surface")});
    Method(game, clouds, "Draw", {Value(0xFFFFFF)});
    EXPECT_EQ(game.Call("surface_get_width", {game.Member(clouds, "surface")}).Real(), 140);
    Method(game, clouds, "Cleanup");
    Method(game, clouds, "Cleanup");
    EXPECT_FALSE(static_cast<bool>(game.Call("surface_exists", {game.Member(clouds, "surface")})));
}

TEST_F(HarnessEffectsBackdrops, AfterFivehundredEmissionsTheRingStartsOver) {
    Value clouds = New(zkc_Script_CloudRenderer_code);
    // 500 is the length of particleArray, so the index must wrap to 0; left at 500 it would point
    // past the last slot.
    for (int i = 0; i < 500; ++i) Method(game, clouds, "Emit", {Value(1.0), Value(2.0)});
    EXPECT_EQ(Get(clouds, "index"), 0);
}

TEST_F(HarnessEffectsBackdrops, ConfettiFallsInEightWavesOfOnePiecePerThirtyUnits) {
    struct Row {
        double width;
        int perWave;
    };
    // The two widths pin the rounding: 1080 / 30 is exactly 36, while 1081 / 30 is just over 36
    // and must give 37.
    const Row rows[] = {{1080, 36}, {1081, 37}};
    for (const Row& r : rows) {
        // The width has to be set before the renderer is made and initialised, because its counts
        // and array lengths follow from it.
        game.Call("camera_set_view_size", {Camera(), Value(r.width), Value(1920.0)});
        Value confetti = New(zkc_Script_GameOverConfettiRenderer_code);
        Method(game, confetti, "Init");
        EXPECT_EQ(Get(confetti, "mCountPerSpawn"), r.perWave) << r.width;
        EXPECT_EQ(game.Call("array_length", {game.Member(confetti, "mPosX")}).Real(), 8 * r.perWave) << r.width;
        Step(0, 0.9);  // paused: waves still come, one a frame, and hang
        Method(game, confetti, "Update");
        EXPECT_EQ(Get(confetti, "mSpawnIndex"), r.perWave) << r.width;
        EXPECT_NEAR(Get(confetti, "mSpawnElapsed"), 0.5, 1e-9) << r.width;
        // Seven waves are still to come, so 20 updates are more than enough; the surplus ones show
        // that the index stops at the end of the arrays.
        for (int i = 0; i < 20; ++i) Method(game, confetti, "Update");
        EXPECT_EQ(Get(confetti, "mSpawnIndex"), 8 * r.perWave) << r.width;
        const Value ys = game.Member(confetti, "mPosY");
        for (int i = 0; i < 8 * r.perWave; ++i) {
            const double y = zk::At(ys, i).Real();
            ASSERT_TRUE(y >= -60 && y <= -20 && y == std::floor(y)) << i;
        }
        // A piece falls at its own speed once time runs.
        const double y0 = zk::At(ys, 0).Real(), v = zk::At(game.Member(confetti, "mVelY"), 0).Real();
        // One whole second of dt makes the expected fall equal to the piece's speed.
        Step(1, 0);
        Method(game, confetti, "Update");
        EXPECT_NEAR(zk::At(game.Member(confetti, "mPosY"), 0).Real(), y0 + v, 1e-6);
        Method(game, confetti, "Draw");
    }
}

TEST_F(HarnessEffectsBackdrops, TheSunRayScreenTurnsAndLeavesNoSurfaceBehindOverFiftyVisits) {
    auto surfaces = [&] {
        const Value counts = game.Call("debug_event", {Value::String("ResourceCounts"), Value::Bool(true)});
        return Get(counts, "surfaceCount");
    };
    const Value manager = game.Global("gameStateManager");
    // The baseline is taken after the first visit, so surfaces the game makes once and keeps
    // aren't counted as left behind. One surface kept per visit would show as 49 more at the end.
    double before = -1;
    for (int visit = 0; visit < 50; ++visit) {
        Method(game, manager, "PushState", {New(zkc_Script_SunRayState_code)});
        game.Frames(2);
        Method(game, manager, "PopState");
        game.Frames(1);
        if (visit == 0) before = surfaces();
    }
    EXPECT_EQ(surfaces(), before);

    const Value state = New(zkc_Script_SunRayState_code);
    const Value rays = game.Member(state, "mSunnyBG");
    EXPECT_EQ(Get(rays, "mNumSegments"), 28);
    EXPECT_EQ(Get(rays, "mWidth"), game.Call("camera_get_view_width", {Camera()}).Real() / 3);
    // Four steps of 0.25 s make one second, which turns the rays by -24. As dt is 0, the turning
    // also goes on while paused.
    Step(0, 0.25);
    for (int i = 0; i < 4; ++i) Method(game, state, "OnUpdate");
    EXPECT_NEAR(Get(rays, "mAngle"), -24, 1e-9);
}

}  // namespace
