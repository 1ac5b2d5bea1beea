// The platformer entity's movement and state machine, driven by a test
// input manager one Update at a time, and the edge order read from the
// state machines' own maps.
#include "game/entities/EntitiesTestSupport.h"

namespace {

using namespace entitiestest;

// Runs the platformer entity by calling its Update by hand with chosen buttons and frame time, and
// no frames are run after SetUp, so the entity changes only when a test says so. The helpers act
// on the `entity` member; a test that needs a fresh one swaps it in there. An Update that takes an
// edge only changes the state's name, and the new state's enter code runs in the next Update,
// which is why many checks need one call more than expected.
struct HarnessEntitiesPlatformer : ::testing::Test {
    GameHarness game{{{"ZENTRIK_START_STATE", "TestEntitiesState 0 3"}, {"ZENTRIK_BUS_LOG", "1"}}, "-noaudio"};
    Value entity;
    void SetUp() override {
        ASSERT_TRUE(game.Started()) << game.Error();
        game.Frames(3);
        UseTestInput(game);
        entity = Create(game, obj::o_PlatformerEntity, 50, 100);
    }
    // One Update at the given frame time, with these buttons.
    void Update(double dt, std::vector<std::string> held = {}, std::vector<std::string> pressed = {}) {
        TestButtons().held = held;
        TestButtons().pressed = pressed;
        game.SetGlobal("dt", Value(dt));
        Method(game, entity, "Update");
    }
    std::string State() { return Text(game.Member(game.Member(entity, "mFSM"), "mState")); }
    double Get(const char* name) { return game.Member(entity, name).Real(); }
};

TEST_F(HarnessEntitiesPlatformer, SmoothingRunsAtSixtyStepsASecondWhateverTheFrameTime) {
    Update(0);  // the first call runs one step and enters IDLE
    EXPECT_EQ(State(), "IDLE");
    struct Case {
        // One step covers 0.8 of the way to the target speed: 115 x 0.8 = 92. Two steps leave 0.2
        // x 0.2 = 0.04 of it, so 115 x 0.96 = 110.4. Falling adds 20 a step, hence 20 and 40, and
        // a frame time of 0 runs no step.
        double dt, vx, vy;
    } cases[] = {{1.0 / 60, 92, 20}, {1.0 / 30, 110.4, 40}, {0, 0, 0}};
    for (const Case& c : cases) {
        SetVec(game, entity, "mVel", 0, 0);
        Set(game, entity, "mTargetSpeed", Value(115.0));
        // Puts the step clock at its resting value, from which a frame time of 0 gives no step,
        // 1/60 gives one and 1/30 gives two. What the case before left over would change these
        // counts.
        Set(game, entity, "mMovementElapsed", Value(1.0 / 60));
        Set(game, entity, "mInAirCount", Value(0.0));
        Update(c.dt, {"right"});
        EXPECT_NEAR(VX(game, entity, "mVel"), c.vx, 1e-9) << c.dt;
        EXPECT_NEAR(VY(game, entity, "mVel"), c.vy, 1e-9) << c.dt;
        // The air count goes up once for each Update with time in it, not once for each smoothing
        // step: it is 1 for the 1/30 case too.
        EXPECT_EQ(Get("mInAirCount"), c.dt > 0 ? 1 : 0) << c.dt;
    }
    // Before RUN the target speed is 0: a held direction moves nothing yet.
    Value fresh = Create(game, obj::o_PlatformerEntity, 20, 100);
    // Update, State and Get now work on the fresh entity. The old one stays in the room, but
    // nothing updates it again.
    std::swap(entity, fresh);
    Update(1.0 / 60, {"left"});
    EXPECT_EQ(VX(game, entity, "mVel"), 0);
    EXPECT_EQ(State(), "RUN");
    Update(1.0 / 60, {"left"});  // RUN entered after this step's smoothing
    EXPECT_EQ(game.Member(entity, "image_xscale").Real(), -1);
    EXPECT_EQ(VX(game, entity, "mVel"), 0);
    // The first Update to smooth with RUN's target speed: 115 x 0.8 = 92, to the left.
    Update(1.0 / 60, {"left"});
    EXPECT_NEAR(VX(game, entity, "mVel"), -92, 1e-9);
}

TEST_F(HarnessEntitiesPlatformer, TheStateMachineTakesTheFirstEdgeInMapOrder) {
    // The buttons alone do not decide: FALL is tried before JUMP and JUMP before RUN, so the first
    // case jumps although a direction is held, and the last one falls although jump was pressed. A
    // held jump counts only after the button was let go since the last jump.
    struct Case {
        const char* what;
        double inAir, vy;
        bool letGo;
        std::vector<std::string> held, pressed;
        const char* next;
    } cases[] = {
        {"jump and a direction together", 0, 0, true, {"jump", "right"}, {"jump"}, "JUMP"},
        {"a direction alone", 0, 0, true, {"right"}, {}, "RUN"},
        {"jump held since the last jump", 0, 0, false, {"jump"}, {}, "IDLE"},
        {"jump released in the air, held at landing", 0, 0, true, {"jump"}, {}, "JUMP"},
        {"left the ledge two frames ago: still a jump", 2, 50, true, {"jump"}, {"jump"}, "JUMP"},
        {"three frames: falling", 3, 50, true, {"jump"}, {"jump"}, "FALL"},
    };
    for (const Case& c : cases) {
        Value fresh = Create(game, obj::o_PlatformerEntity, 50, 100);
        std::swap(entity, fresh);
        Update(0);  // IDLE entered
        Set(game, entity, "mInAirCount", Value(c.inAir));
        Set(game, entity, "mHasLetGoOfJump", Value::Bool(c.letGo));
        SetVec(game, entity, "mVel", 0, c.vy);
        // The frame time of 0 keeps the values just set. With time in the step, an air count of 2
        // would become 3 before the edges are tried, and the ledge case would fall instead of
        // jump.
        Update(0, c.held, c.pressed);
        EXPECT_EQ(State(), c.next) << c.what;
    }
    // A jump: the next Update enters JUMP with the jump speed and one hold step.
    Value fresh = Create(game, obj::o_PlatformerEntity, 50, 100);
    std::swap(entity, fresh);
    Update(0);
    Update(0, {"jump"}, {"jump"});
    Update(1.0 / 60, {"jump"});
    // That is -175 - 19.17 = -194.17. The 20 that a step of falling adds is not in the sum.
    EXPECT_NEAR(VY(game, entity, "mVel"), -175 - 1150.0 / 60, 1e-9);
    // Cleared on entering the jump, so holding the button through the landing does not start
    // another one.
    EXPECT_FALSE(static_cast<bool>(game.Member(entity, "mHasLetGoOfJump")));
    EXPECT_EQ(game.Member(entity, "sprite_index").Real(), spr::s_GeneralGingerJump.index);
}

TEST_F(HarnessEntitiesPlatformer, OnlyALandingOnAWallTopResetsTheAirCount) {
    Value wall = Create(game, obj::o_Wall, 0, 200);
    struct Case {
        double nx, ny, count;
    } cases[] = {{0, -1, 0}, {1, 0, 5}, {-1, 0, 5}, {0, 1, 5}};
    // y grows downwards, so the normal (0, -1) points up, out of the wall's top. Sides and
    // undersides leave the count at 5; if they reset it, touching a wall in mid-air would allow a
    // jump.
    for (const Case& c : cases) {
        Set(game, entity, "mInAirCount", Value(5.0));
        Value event = New(zkc_Script_CollisionEvent_code);
        Set(game, event, "otherHitbox", game.Call("ds_list_find_value", {game.Member(wall, "mHitboxs"), Value(0.0)}));
        SetVec(game, event, "contactNormal", c.nx, c.ny);
        // False means the contact is not claimed, so the physics step still does its own response
        // to the wall.
        EXPECT_FALSE(static_cast<bool>(Method(game, entity, "OnCollision", {event})));
        EXPECT_EQ(Get("mInAirCount"), c.count) << c.nx << ", " << c.ny;
    }
}

TEST_F(HarnessEntitiesPlatformer, EdgesAreTriedInTheEdgeMapsOrder) {
    const std::vector<std::pair<const char*, std::vector<std::string>>> platformer = {
        {"IDLE", {"FALL", "JUMP", "RUN"}}, {"RUN", {"FALL", "JUMP", "IDLE"}}, {"JUMP", {"FALL"}}, {"FALL", {"IDLE", "RUN"}}};
    for (const auto& [state, order] : platformer) EXPECT_EQ(EdgeOrder(game, entity, state), order) << state;
    Value player = Create(game, obj::o_Player, 50, 100);
    // The player's own edges are mixed in among the platformer's, which keep their relative order.
    // DEATH comes after FALL everywhere, so a player for whom both hold falls first and dies on a
    // later Update.
    const std::vector<std::pair<const char*, std::vector<std::string>>> edges = {
        {"IDLE", {"FALL", "JUMP", "DEATH", "RUN"}}, {"RUN", {"FALL", "JUMP", "IDLE", "DEATH"}},
        {"JUMP", {"FALL", "DEATH", "DOUBLEJUMP"}},  {"FALL", {"IDLE", "DEATH", "RUN", "DOUBLEJUMP"}},
        {"DOUBLEJUMP", {"FALL", "DEATH"}}};
    for (const auto& [state, order] : edges) EXPECT_EQ(EdgeOrder(game, player, state), order) << state;
    // No edge leads out of DEATH, so the state machine never leaves it by itself.
    EXPECT_TRUE(EdgeOrder(game, player, "DEATH").empty());
}

TEST_F(HarnessEntitiesPlatformer, TheEndOfAPlayerFreesItsListsAndMaps) {
    Value player = Create(game, obj::o_Player, 50, 100);
    Value fsm = game.Member(player, "mFSM");
    // The handles are collected while the player exists, as its members cannot be relied on once
    // it is destroyed.
    std::vector<std::pair<Value, double>> held;  // (handle, ds kind: 1 map, 2 list)
    for (const char* map : {"mEnterFunc", "mUpdateFunc", "mExitFunc", "mEdgeFunc"}) held.push_back({game.Member(fsm, map), 1});
    // The edge map holds a further map for each of these states, with a handle of its own that has
    // to be freed separately.
    for (const char* state : {"IDLE", "RUN", "JUMP", "FALL", "DOUBLEJUMP"})
        held.push_back({game.Call("ds_map_find_value", {game.Member(fsm, "mEdgeFunc"), Value::String(state)}), 1});
    held.push_back({game.Member(player, "mSprites"), 1});
    for (const char* list : {"mHitboxs", "_collisionEvents", "mJumpedOverList"}) held.push_back({game.Member(player, list), 2});
    // Checked before the destroy as well, since a handle that was never valid would pass the check
    // after it.
    for (const auto& [handle, kind] : held) ASSERT_TRUE(static_cast<bool>(game.Call("ds_exists", {handle, Value(kind)})));
    game.Call("instance_destroy", {player});
    for (const auto& [handle, kind] : held) EXPECT_FALSE(static_cast<bool>(game.Call("ds_exists", {handle, Value(kind)})));
}

}  // namespace
