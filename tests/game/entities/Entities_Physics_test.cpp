// The physics step, walls and collider merging, and the platformer's
// movement, on instances made in an empty room (10 x 10 wall cells serve as
// movers: a wall whose `mStatic` is cleared moves like any physics entity).
#include "game/entities/EntitiesTestSupport.h"

#include <array>

namespace {

using namespace entitiestest;

// Drives the physics methods directly on instances made in the empty room, so a test decides which
// entity steps and by how much. Wall makes an obstacle and Mover a body that looks for walls; Step
// sets the global frame time and runs one physics step on the given instance. Movers and walls are
// the same object, so a mover is also a possible target for other movers, and removing the walls
// removes the movers too.
struct HarnessEntitiesPhysics : ::testing::Test {
    GameHarness game{{{"ZENTRIK_START_STATE", "TestEntitiesState 0 3"}, {"ZENTRIK_BUS_LOG", "1"}}, "-noaudio"};
    void SetUp() override {
        ASSERT_TRUE(game.Started()) << game.Error();
        game.Frames(3);
    }
    Value Hitbox(const Value& inst, int index = 0) {
        return game.Call("ds_list_find_value", {game.Member(inst, "mHitboxs"), Value(static_cast<double>(index))});
    }
    // A static wall covering (x, y) to (x + w, y + h).
    Value Wall(double x, double y, double w = 10, double h = 10) {
        Value wall = Create(game, obj::o_Wall, x, y);
        // The box starts at offset (0, 0) from the instance, so x and y are the wall's top left
        // corner. The size is set on the hitbox, and the instance's scale stays as it was.
        Method(game, Hitbox(wall), "Init", {Value(0.0), Value(0.0), Value(w), Value(h)});
        return wall;
    }
    // A 10 x 10 mover at (x, y) with velocity (vx, vy) that targets walls.
    Value Mover(double x, double y, double vx, double vy, bool bounce = false) {
        Value mover = Create(game, obj::o_Wall, x, y);
        Set(game, mover, "mStatic", Value::Bool(false));
        Set(game, mover, "mBounce", Value::Bool(bounce));
        // The parse gives an array with one empty struct, which then gets its objType. That one
        // entry is what makes walls, and other movers with them, visible to this mover's
        // detection.
        Set(game, mover, "mCollisionTargets", game.Call("json_parse", {Value::String("[{}]")}));
        Set(game, game.Call("array_get", {game.Member(mover, "mCollisionTargets"), Value(0.0)}), "objType",
            obj::o_Wall.AsValue());
        SetVec(game, mover, "mVel", vx, vy);
        return mover;
    }
    // The frame time is a global that stays set after the call, so a test that calls a physics
    // method directly has to set it first.
    void Step(const Value& inst, double dt) {
        game.SetGlobal("dt", Value(dt));
        Method(game, inst, "UpdatePhysics");
    }
    void Clear() { game.Call("instance_destroy", {obj::o_Wall.AsValue()}); }
    std::vector<double> Times(const Value& list) {
        std::vector<double> times;
        const int32_t n = game.Call("ds_list_size", {list}).Int();
        for (int32_t i = 0; i < n; ++i)
            times.push_back(game.Member(game.Call("ds_list_find_value", {list, Value(static_cast<double>(i))}), "contactTime").Real());
        return times;
    }
    double X(const Value& inst) { return game.Member(inst, "x").Real(); }
    double Y(const Value& inst) { return game.Member(inst, "y").Real(); }
};

TEST_F(HarnessEntitiesPhysics, TheStepMovesSlidesAndBouncesAsItsExamplesSay) {
    // Boxes are 10 wide and the gap to a wall is 1. At 100 x 0.02 = 2 pixels a step, the bounce
    // touches at t 0.5: it stops at x 1 with its velocity turned round and does not travel the
    // rest of the step. At 200 x 0.02 = 4 pixels the floor is met at t 0.25, and the slide keeps
    // 49.9, which moves 49.9 x 0.02 = 0.998, just short of contact. In the fourth case the side
    // wall is created first, but the floor is nearer in time, 0.25 against 0.5.
    struct Case {
        const char* what;
        double vel[2];
        bool bounce;
        std::vector<std::array<double, 4>> walls;
        double dt, x, y, vx, vy;
    } cases[] = {
        {"no targets hit", {100, 0}, false, {}, 0.016, 1.6, 0, 100, 0},
        {"a bounce at t 0.5", {100, 0}, true, {{11, 0, 10, 10}}, 0.02, 1, 0, -100, 0},
        {"a slide onto a floor at t 0.25", {0, 200}, false, {{-50, 11, 200, 10}}, 0.02, 0, 0.998, 0, 49.9},
        {"floor first, then the wall", {100, 200}, false, {{11, 0, 10, 10}, {-50, 11, 200, 10}}, 0.02, 0.998, 0.998,
         49.9, 49.9},
        {"a paused step", {100, 200}, false, {{11, 0, 10, 10}}, 0, 0, 0, 100, 200},
    };
    for (const Case& c : cases) {
        for (auto w : c.walls) Wall(w[0], w[1], w[2], w[3]);
        Value mover = Mover(0, 0, c.vel[0], c.vel[1], c.bounce);
        Step(mover, c.dt);
        EXPECT_NEAR(X(mover), c.x, 1e-6) << c.what;
        EXPECT_NEAR(Y(mover), c.y, 1e-6) << c.what;
        EXPECT_NEAR(VX(game, mover, "mVel"), c.vx, 1e-6) << c.what;
        EXPECT_NEAR(VY(game, mover, "mVel"), c.vy, 1e-6) << c.what;
        // A step must leave no events behind, or the next one would respond to contacts that are
        // already over.
        EXPECT_EQ(game.Call("ds_list_size", {game.Member(mover, "_collisionEvents")}).Real(), 0) << c.what;
        // Takes the mover along with the walls, so the next case starts in an empty room.
        Clear();
    }
}

TEST_F(HarnessEntitiesPhysics, ContactsGoToOnCollisionWhichMayHoldTheEntityStill) {
    // Two movers overlapping: an event, no response.
    Value other = Mover(5, 0, 0, 0);
    // Its box covers x 0 to 10 and the other's 5 to 15. One event is expected although the mover
    // is itself an o_Wall, so it does not report itself.
    Value mover = Mover(0, 0, 30, 0);
    Set(game, mover, "OnCollision", CountingHook(game, mover));
    Step(mover, 0.02);
    EXPECT_EQ(game.Global("testCollisions").Real(), 1);
    EXPECT_NEAR(VX(game, mover, "mVel"), 30, 1e-12);
    EXPECT_NEAR(X(mover), 0.6, 1e-6);
    // Claimed: no movement by the velocity.
    game.SetGlobal("testClaim", Value::Bool(true));
    // The hook runs again, which brings the count to 2, but its claim cancels the 30 x 0.02 = 0.6
    // pixels. The claim stays set for the rest of the test: later steps move because no contact
    // reaches the hook.
    Step(mover, 0.02);
    EXPECT_NEAR(X(mover), 0.6, 1e-6);
    // Collisions off on the other side, then on this side: nothing seen.
    Set(game, other, "mCollisionEnabled", Value::Bool(false));
    Step(mover, 0.02);
    EXPECT_EQ(game.Global("testCollisions").Real(), 2);
    EXPECT_NEAR(X(mover), 1.2, 1e-6);
    Set(game, other, "mCollisionEnabled", Value::Bool(true));
    Set(game, mover, "mCollisionEnabled", Value::Bool(false));
    EXPECT_EQ(KindOf(Method(game, mover, "DoCollisionDetection", {game.Member(mover, "mCollisionTargets")})),
              KIND_UNDEFINED);
    Wall(12.5, 0);
    // From x 1.2 the step adds 30 x 0.1 = 3. The right edge goes from 11.2 to 14.2, past the
    // wall's left side at 12.5, with no stop and no further call of the hook.
    Step(mover, 0.1);
    EXPECT_NEAR(X(mover), 4.2, 1e-6);  // through the wall
    EXPECT_EQ(game.Global("testCollisions").Real(), 2);
}

TEST_F(HarnessEntitiesPhysics, EventsSortByTimeAndABounceDropsTheLaterOnes) {
    Value mover = Mover(0, 0, 10, 0, true);
    Value wall = Wall(100, 0), free = Mover(200, 0, 0, 0);
    Value list = game.Member(mover, "_collisionEvents");
    // Five events, the third earliest against the static wall.
    const double times[] = {0.9, 0.6, 0.3, 0.1, 0.2};
    // The events are added out of order by hand, so the response has to sort them. Those against
    // the free mover ask for no response; the one at 0.3 is against a static wall and does.
    for (double t : times) {
        Value event = New(zkc_Script_CollisionEvent_code);
        Set(game, event, "contactTime", Value(t));
        Set(game, event, "thisHitbox", Hitbox(mover));
        Set(game, event, "otherHitbox", Hitbox(t == 0.3 ? wall : free));
        SetVec(game, event, "thisVel", 10, 0);
        SetVec(game, event, "contactNormal", -1, 0);
        game.Call("ds_list_add", {list, event});
    }
    game.SetGlobal("dt", Value(0.1));
    // After sorting, 0.1 and 0.2 pass without effect and 0.3 bounces: x becomes 10 x 0.1 x 0.3 =
    // 0.3 and the velocity turns to -10. The events at 0.6 and 0.9 belong to the path that was not
    // taken, so they are dropped and three remain.
    EXPECT_TRUE(static_cast<bool>(Method(game, mover, "DoCollisionResponse")));
    ASSERT_EQ(game.Call("ds_list_size", {list}).Real(), 3);
    EXPECT_EQ(Times(list), (std::vector<double>{0.1, 0.2, 0.3}));
    EXPECT_NEAR(X(mover), 0.3, 1e-6);
    EXPECT_EQ(VX(game, mover, "mVel"), -10);
    EXPECT_EQ(Method(game, mover, "GetClosestCollisionIndex", {list}).Real(), 0);
    // An empty list gives -4, which is no list position, so a caller must check the result before
    // using it as an index.
    EXPECT_EQ(Method(game, mover, "GetClosestCollisionIndex", {game.Call("ds_list_create")}).Real(), -4);
    // The exchange sort alone.
    game.Call("ds_list_clear", {list});
    for (double t : {0.9, 0.6, 0.3, 0.1}) {
        Value event = New(zkc_Script_CollisionEvent_code);
        Set(game, event, "contactTime", Value(t));
        game.Call("ds_list_add", {list, event});
    }
    Method(game, mover, "SortCollisionTargets");
    EXPECT_EQ(Times(list), (std::vector<double>{0.1, 0.3, 0.6, 0.9}));
}

TEST_F(HarnessEntitiesPhysics, MergeCollidersTakesTheLongestRunThenFullRows) {
    struct Case {
        const char* what;
        int columns, rows;
        std::vector<std::pair<int, int>> cells;
        // The first two numbers are pixels and the last two are counts of 10 pixel cells, compared
        // with the instance's scale. In the first case the top row of 4 beats the left column of 3
        // and takes the shared corner, which leaves 2 cells below it at y 10.
        std::vector<std::array<double, 4>> rects;  // x, y, w, h (cells)
    } cases[] = {
        {"top row and left column", 4, 3, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {0, 2}}, {{0, 0, 4, 1}, {0, 10, 1, 2}}},
        {"an L of three", 4, 3, {{0, 0}, {1, 0}, {0, 1}}, {{0, 0, 2, 1}, {0, 10, 1, 1}}},
        {"a block", 3, 3, {{1, 1}, {2, 1}, {1, 2}, {2, 2}}, {{10, 10, 2, 2}}},
        {"the bottom-right corner", 4, 3, {{3, 2}}, {{30, 20, 1, 1}}},
        {"nothing in the grid", 2, 2, {{5, 5}}, {}},
    };
    for (const Case& c : cases) {
        for (auto [col, row] : c.cells) Create(game, obj::o_Wall, col * 10.0, row * 10.0);
        Script(zkc_Script_merge_colliders, {obj::o_Wall.AsValue(), Value(10.0), Value(c.columns), Value(c.rows)});
        // The last case expects no walls at all: a wall at cell (5, 5), outside the 2 x 2 grid, is
        // removed and not kept.
        ASSERT_EQ(game.Count(obj::o_Wall.index), static_cast<int32_t>(c.rects.size())) << c.what;
        for (size_t i = 0; i < c.rects.size(); ++i) {
            // Instances are matched by index, so the order of the rectangles in a case matters as
            // well as their shapes.
            Value inst = game.Find(obj::o_Wall.index, static_cast<int32_t>(i));
            EXPECT_EQ(X(inst), c.rects[i][0]) << c.what << " " << i;
            EXPECT_EQ(Y(inst), c.rects[i][1]) << c.what << " " << i;
            EXPECT_EQ(game.Member(inst, "image_xscale").Real(), c.rects[i][2]) << c.what << " " << i;
            EXPECT_EQ(game.Member(inst, "image_yscale").Real(), c.rects[i][3]) << c.what << " " << i;
            // The hitbox re-made from the stretched engine box.
            const double bl = game.Member(inst, "bbox_left").Real(), br = game.Member(inst, "bbox_right").Real();
            EXPECT_EQ(VX(game, Hitbox(inst), "_pos"), bl - X(inst)) << c.what;
            EXPECT_EQ(VX(game, Hitbox(inst), "dim"), br - bl) << c.what;
            // The two checks above would also pass if neither box had been stretched. This one
            // needs nearly the full width, more than 18 pixels for two cells, with 2 pixels of
            // slack for the engine's box.
            EXPECT_GT(VX(game, Hitbox(inst), "dim"), c.rects[i][2] * 10 - 2) << c.what;
        }
        Clear();
    }
}

}  // namespace
