// Saw blades: spin, facing and trail cadence by frame time, the wall-hit
// message per normal, leaving through the top, and their drawing by mode;
// and the hit pause's frozen frames.
#include "game/entities/EntitiesTestSupport.h"

namespace {

using namespace entitiestest;

// Each test gets its own fixture and so its own game: pools, globals and leftover instances don't
// carry from one test to the next, and absolute instance counts can be relied on.
struct HarnessEntitiesSaws : ::testing::Test {
    GameHarness game{{{"ZENTRIK_START_STATE", "TestEntitiesState 0 3"}, {"ZENTRIK_BUS_LOG", "1"}}, "-noaudio"};
    void SetUp() override {
        ASSERT_TRUE(game.Started()) << game.Error();
        game.Frames(3);
        // Saw() looks its pool up in the global `pools`, so the pools have to be made before any
        // test body runs.
        Script(zkc_Script_init_pools, {Value(0.0)});
    }
    // Takes a saw from its pool and sets position, sprite, angle and velocity itself, so expected
    // values don't depend on what Spawn leaves in them. The angle starts at 0, which lets a test
    // read the spin straight from image_angle.
    Value Saw(double x, double y, double vx, double vy) {
        Value pool = game.Call("ds_map_find_value", {game.Global("pools"), obj::o_Saw.AsValue()});
        Value saw = Method(game, pool, "Spawn");
        Set(game, saw, "x", Value(x));
        Set(game, saw, "y", Value(y));
        Set(game, saw, "sprite_index", spr::s_SawSawblade.AsValue());
        Set(game, saw, "image_angle", Value(0.0));
        SetVec(game, saw, "mVel", vx, vy);
        return saw;
    }
    double Get(const Value& inst, const char* name) { return game.Member(inst, name).Real(); }
};

// Update is called directly and no frame runs in between, so the `dt` set here is the one each
// step sees. The numbers give 800 degrees and 20 trail pieces a second: six steps of 1/60 s are
// 0.1 s, hence -80 degrees and two pieces. One step of 0.2 s turns -160 degrees but leaves a
// single piece, and the other 0.15 s stays in mElapsed.
TEST_F(HarnessEntitiesSaws, SpinFacingAndTrailFollowTheFrameTime) {
    struct Case {
        double dt;
        int steps;
        double angle;   // after the steps, from 0, moving right
        int pieces;
        double carried;
    } cases[] = {{1.0 / 60, 6, -80, 2, 0}, {0, 6, 0, 0, 0}, {0.2, 1, -160, 1, 0.15}};
    for (const Case& c : cases) {
        Value saw = Saw(70, 100, 100, 0);
        // Starts facing left, so the 1 expected below shows that Update turned it; this holds even
        // at dt 0.
        Set(game, saw, "image_xscale", Value(-1.0));
        // The saw after the loop isn't given this flag, and it adds no piece.
        Set(game, saw, "mJumpedOver", Value::Bool(true));
        game.SetGlobal("dt", Value(c.dt));
        // Pieces from earlier cases are still there, so each case counts from its own start.
        const int32_t before = game.Count(obj::o_SawTrail.index);
        for (int i = 0; i < c.steps; ++i) Method(game, saw, "Update");
        EXPECT_NEAR(Get(saw, "image_angle"), c.angle, 1e-9) << c.dt;
        EXPECT_EQ(Get(saw, "image_xscale"), 1) << c.dt;
        EXPECT_EQ(game.Count(obj::o_SawTrail.index) - before, c.pieces) << c.dt;
        EXPECT_NEAR(Get(saw, "mElapsed"), c.carried, 1e-9) << c.dt;
        game.Call("instance_deactivate_object", {saw});
    }
    // Straight down: counter-clockwise, the facing kept; no flipping when told so.
    Value down = Saw(70, 100, 0, 50);
    Set(game, down, "image_xscale", Value(-1.0));
    game.SetGlobal("dt", Value(0.1));
    Method(game, down, "Update");
    EXPECT_NEAR(Get(down, "image_angle"), 80, 1e-9);
    EXPECT_EQ(Get(down, "image_xscale"), -1);
    // Moving right would turn the facing to 1, as in the loop above; with mToFlipSprite off it
    // stays -1.
    SetVec(game, down, "mVel", 30, 0);
    Set(game, down, "mToFlipSprite", Value::Bool(false));
    Method(game, down, "Update");
    EXPECT_EQ(Get(down, "image_xscale"), -1);
    EXPECT_EQ(game.Count(obj::o_SawTrail.index), 3);  // not green: none of its own
}

// The saw stays at (70, 100) throughout, so only the normal changes the report. A sideways normal
// puts x on a wall, 0 or 140, and keeps the saw's y; either vertical normal keeps x and gives the
// floor, 190, with angle 90.
TEST_F(HarnessEntitiesSaws, WallHitsAreReportedAtTheArenasEdges) {
    Value saw = Saw(70, 100, 100, 0);
    const double normals[][2] = {{1, 0}, {-1, 0}, {0, -1}, {0, 1}};
    for (auto n : normals) {
        Value event = New(zkc_Script_CollisionEvent_code);
        SetVec(game, event, "contactNormal", n[0], n[1]);
        EXPECT_FALSE(static_cast<bool>(Method(game, saw, "OnCollision", {event})));
    }
    game.Frames(1);
    std::vector<Message> hits = MessagesOf(19);
    ASSERT_EQ(hits.size(), 4u);
    EXPECT_EQ(Fields(game, hits[0], {"x", "y", "angle"}), "0,100,0");
    EXPECT_EQ(Fields(game, hits[1], {"x", "y", "angle"}), "140,100,180");
    EXPECT_EQ(Fields(game, hits[2], {"x", "y", "angle"}), "70,190,90");
    EXPECT_EQ(Fields(game, hits[3], {"x", "y", "angle"}), "70,190,90");
}

TEST_F(HarnessEntitiesSaws, OnlyASawMovingUpAndWhollyAboveTheRoomLeaves) {
    Value probe = Saw(0, 0, 0, 0);
    // Read from a saw with the same sprite as the cases, so the limit follows the sprite's size.
    const double half = Get(probe, "sprite_height") / 2;
    game.Call("instance_deactivate_object", {probe});
    struct Case {
        double y, vx, vy;
        // The limit is strict: at exactly -half the saw stays, 0.01 higher it goes. The last two
        // rows each lack one condition, height or upward speed.
        bool stays;
    } cases[] = {{-half, 0, -50, true}, {-half - 0.01, 0, -50, false}, {50, 0, -50, true}, {-40, 50, 0, true}};
    // With no frame time, movement scaled by it can't carry a saw across the 0.01 margin.
    game.SetGlobal("dt", Value(0.0));
    for (const Case& c : cases) {
        Value saw = Saw(70, c.y, c.vx, c.vy);
        Method(game, saw, "Update");
        EXPECT_EQ(static_cast<bool>(game.Call("instance_exists", {saw})), c.stays) << c.y;
        game.Call("instance_deactivate_object", {saw});
    }
}

TEST_F(HarnessEntitiesSaws, SawsAreDrawnByTheirModesLoop) {
    Value saw = Saw(40, 100, 0, 0);
    Method(game, saw, "ChangeToGreen");
    Value corner = Create(game, obj::o_CornerSawblade, 100, 100);
    // Counts pixels in a 48 x 48 window, 16 x 16 in room units: either clearly green ones, or
    // whatever differs from the ground's grey.
    auto inkAt = [](const GameHarness::Frame& f, int cx, int cy, bool green) {
        int n = 0;
        for (int y = cy - 24; y < cy + 24; ++y)
            for (int x = cx - 24; x < cx + 24; ++x) {
                const uint8_t* p = f.At(x, y);
                const bool grey = p[0] == 64 && p[1] == 64 && p[2] == 64;
                n += green ? (p[1] > p[0] + 40 && p[1] > p[2] + 40) : !grey;
            }
        return n;
    };
    for (double mode : {0.0, 1.0, 3.0}) {
        game.SetGlobal("testDrawMode", Value(mode));
        game.Frames(1);
        GameHarness::Frame frame = game.Capture();
        // The window centres assume three pixels to a room unit: the saw at (40, 100) is looked
        // for at (120, 300).
        ASSERT_EQ(frame.width, 540);
        const bool drawn = mode != 3;
        EXPECT_EQ(inkAt(frame, 120, 300, true) > 100, drawn) << "the green saw, mode " << mode;
        EXPECT_EQ(inkAt(frame, 300, 300, false) > 100, drawn) << "the corner saw, mode " << mode;
        // Not being green isn't enough here: no pixel of another colour may be left either.
        if (!drawn) { EXPECT_EQ(inkAt(frame, 120, 300, false), 0); }
    }
}

TEST_F(HarnessEntitiesSaws, AHitPauseFreezesGameTimeForItsDurationInUnscaledTime) {
    struct Case {
        const char* what;
        int64_t frameMicros;
        std::vector<std::pair<int, double>> pauses;  // frame, duration
        int frozen;
    } cases[] = {
        {"0.5 s at 60 steps a second", 16667, {{0, 0.5}}, 30},
        {"0.5 s at 20: dt2 capped at 1/30, 0.75 s of real time", 50000, {{0, 0.5}}, 15},
        {"two, 0.2 s apart", 16667, {{0, 0.5}, {12, 0.5}}, 42},
        {"0 s: the one step that saw it", 16667, {{0, 0.0}}, 1},
    };
    // 90 frames outlast the longest freeze, 42, so the pause must also have ended and removed
    // itself before the next case. Two pauses 12 frames apart give 12 + 30 = 42 frozen frames, not
    // 60: the overlap counts once.
    for (const Case& c : cases) {
        int frozen = 0;
        for (int i = 0; i < 90; ++i) {
            for (auto [at, duration] : c.pauses)
                if (at == i) Script(zkc_Script_trigger_hit_pause, {Value(duration)});
            // The pause is triggered before the frame runs, so that same frame already counts as
            // frozen.
            game.Frames(1, c.frameMicros);
            frozen += game.Global("dt").Real() == 0;
        }
        EXPECT_EQ(frozen, c.frozen) << c.what;
        EXPECT_EQ(game.Count(obj::o_HitPause.index), 0) << c.what;
    }
}

}  // namespace
