// The player in the play room against real saws: damage per contact, the
// death frame by frame, passing over saws and scoring them at the landing,
// its drawing read back, and a steady state that allocates nothing (data
// structures' wrappers included).
#include "game/entities/EntitiesTestSupport.h"

#include <cmath>

namespace {

using namespace entitiestest;

struct HarnessEntitiesPlayer : ::testing::Test {
    GameHarness game{{{"ZENTRIK_START_STATE", "TestEntitiesState 1 1"}, {"ZENTRIK_BUS_LOG", "1"}}, "-noaudio"};
    Value player;
    void SetUp() override {
        ASSERT_TRUE(game.Started()) << game.Error();
        for (int i = 0; i < 20 && game.Count(obj::o_Player.index) == 0; ++i) game.Frames(1);
        ASSERT_EQ(game.Count(obj::o_Player.index), 1);
        UseTestInput(game);
        player = game.Find(obj::o_Player.index);
        game.Frames(5);  // standing on the floor
        Messages().clear();
    }
    Value Saw(double x, double y, double vx, double vy) {
        Value pool = game.Call("ds_map_find_value", {game.Global("pools"), obj::o_Saw.AsValue()});
        Value saw = Method(game, pool, "Spawn");
        Set(game, saw, "x", Value(x));
        Set(game, saw, "y", Value(y));
        Set(game, saw, "sprite_index", spr::s_SawSawblade.AsValue());
        SetVec(game, saw, "mVel", vx, vy);
        return saw;
    }
    double Get(const Value& inst, const char* name) { return game.Member(inst, name).Real(); }
    std::string State() { return Text(game.Member(game.Member(player, "mFSM"), "mState")); }
    Value Parse(const std::string& json) { return game.Call("json_parse", {Value::String(json.c_str())}); }
};

TEST_F(HarnessEntitiesPlayer, EachSawContactCostsOneHealthPoint) {
    EXPECT_EQ(State(), "IDLE");
    EXPECT_NEAR(Get(player, "y"), 190, 0.01);
    struct Case {
        const char* what;
        int saws;
        bool god, harmless;
        double health;
    } cases[] = {{"god mode", 1, true, false, 1}, {"a harmless saw", 1, false, true, 1}, {"two saws at once", 2, false, false, -1}};
    for (const Case& c : cases) {
        // God mode is the cheat object's switch.
        if (game.Count(obj::o_ArcadeCheats.index) == 0)
            game.Call("instance_create_depth", {Value(0.0), Value(0.0), Value(0.0), obj::o_ArcadeCheats.AsValue()});
        game.Call("variable_instance_set", {game.Find(obj::o_ArcadeCheats.index), Value::String("mGodModeEnabled"),
                                            Value::Bool(c.god)});
        std::vector<Value> saws;
        for (int i = 0; i < c.saws; ++i) {
            saws.push_back(Saw(68 + 4 * i, 184, 0, 0));
            Set(game, saws.back(), "mCollideWithPlayer", Value::Bool(!c.harmless));
        }
        game.Frames(1);
        EXPECT_EQ(Get(player, "mHealth"), c.health) << c.what;
        for (const Value& saw : saws) game.Call("instance_deactivate_object", {saw});
    }
    EXPECT_EQ(VX(game, player, "mVel"), 0);
    EXPECT_EQ(VY(game, player, "mVel"), 0);

    // The death: DEATH after the edge order, then its enter (event 13 and a
    // 0.5 s pause), then after the pause event 14, the kick, the spin and
    // the fall through the floor.
    game.Frames(1);
    EXPECT_EQ(State(), "DEATH");
    EXPECT_TRUE(MessagesOf(13).empty());
    game.Frames(1);
    ASSERT_EQ(MessagesOf(13).size(), 1u);
    EXPECT_EQ(game.Count(obj::o_HitPause.index), 1);
    EXPECT_FALSE(static_cast<bool>(game.Member(player, "mCollisionEnabled")));
    const double still = Get(player, "y");
    int paused = 0;
    while (game.Count(obj::o_HitPause.index) > 0 && paused < 60) {
        game.Frames(1);
        ++paused;
        if (game.Count(obj::o_HitPause.index) > 0) { EXPECT_EQ(Get(player, "y"), still); }
    }
    EXPECT_NEAR(paused, 30, 1);  // 0.5 s of steps
    EXPECT_TRUE(MessagesOf(14).empty());
    game.Frames(1);
    ASSERT_EQ(MessagesOf(14).size(), 1u);
    EXPECT_EQ(game.Member(player, "sprite_index").Real(), spr::s_GeneralGingerDead.index);
    EXPECT_LT(VY(game, player, "mVel"), -300);  // -350 and a step of gravity
    EXPECT_LT(Get(player, "y"), still);
    const double angle = Get(player, "image_angle");
    game.Frames(60);
    EXPECT_GT(Get(player, "y"), 200);  // through the floor
    EXPECT_NEAR(std::fabs(Get(player, "image_angle") - angle), 360, 1);  // a turn a second
    EXPECT_EQ(MessagesOf(13).size(), 1u);
}

TEST_F(HarnessEntitiesPlayer, SawsPassedOverTurnGreenAndAreScoredAtTheLanding) {
    Set(game, player, "y", Value(60.0));
    Value saw = Saw(70, 120, 150, 0);
    const double dt = game.Global("dt").Real();
    std::array<double, 4> ahead{};  // the saw one frame ahead, as of the frame before
    int frames = 0;
    while (MessagesOf(15).empty() && frames++ < 120) {
        ahead = {Get(saw, "x") + VX(game, saw, "mVel") * dt, Get(saw, "y") + VY(game, saw, "mVel") * dt,
                 Get(saw, "sprite_index"), Get(saw, "image_index")};
        game.Frames(1);
    }
    ASSERT_EQ(MessagesOf(9).size(), 1u);  // marked once, on the first frame
    EXPECT_EQ(game.Member(Parse(MessagesOf(9)[0].text), "currentCount").Real(), 1);
    ASSERT_EQ(MessagesOf(15).size(), 1u);
    EXPECT_EQ(MessagesOf(15)[0].text, R"({"sawCount":1.0})");
    ASSERT_EQ(MessagesOf(10).size(), 1u);
    Value scored = Parse(MessagesOf(10)[0].text);
    EXPECT_FALSE(static_cast<bool>(game.Member(scored, "hypeMode")));
    Value entry = game.Call("array_get", {game.Member(scored, "array"), Value(0.0)});
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(game.Call("array_get", {entry, Value(static_cast<double>(i))}).Real(), ahead[i], 1e-9) << i;
    EXPECT_EQ(ahead[3], 1);  // green
    EXPECT_FALSE(static_cast<bool>(game.Call("instance_exists", {saw})));  // back in its pool
    EXPECT_NEAR(Get(player, "mFlashElapsed"), 0.5 - 3 * dt, 1e-12);  // set, then one step's decay
    EXPECT_EQ(game.Member(player, "sprite_index").Real(), spr::s_GeneralGingerLand.index);
    // A landing without saws: 15 with 0, no 10, no flash.
    game.Frames(10);
    EXPECT_EQ(Get(player, "mFlashElapsed"), 0);
    Set(game, player, "y", Value(150.0));
    for (int i = 0; i < 40; ++i) game.Frames(1);
    ASSERT_EQ(MessagesOf(15).size(), 2u);
    EXPECT_EQ(MessagesOf(15)[1].text, R"({"sawCount":0.0})");
    EXPECT_EQ(MessagesOf(10).size(), 1u);
    EXPECT_EQ(Get(player, "mFlashElapsed"), 0);
}

// A marked saw that goes back to its pool before the landing (it left
// through the top) and is handed out again is a new saw: the landing neither
// counts nor removes it.
TEST_F(HarnessEntitiesPlayer, ASawHandedOutAgainBeforeTheLandingIsNotScored) {
    Set(game, player, "y", Value(60.0));
    Value saw = Saw(70, 120, 150, 0);
    game.Frames(1);
    ASSERT_EQ(MessagesOf(9).size(), 1u);
    game.Call("instance_deactivate_object", {saw});
    Value again = Saw(150, 100, 0, 0);  // away from the falling player
    ASSERT_TRUE(again == saw);  // the same instance out of the pool
    for (int i = 0; i < 120 && MessagesOf(15).empty(); ++i) game.Frames(1);
    ASSERT_EQ(MessagesOf(15).size(), 1u);
    EXPECT_EQ(MessagesOf(15)[0].text, R"({"sawCount":0.0})");
    EXPECT_TRUE(MessagesOf(10).empty());
    EXPECT_TRUE(static_cast<bool>(game.Call("instance_exists", {again})));
    EXPECT_EQ(MessagesOf(9).size(), 1u);
}

TEST_F(HarnessEntitiesPlayer, TheSteadyStateAllocatesNothing) {
    // Three blocks bouncing between the side walls above the standing player.
    std::vector<Value> blocks;
    for (double y : {30.0, 70.0, 110.0}) {
        Value block = Create(game, obj::o_Wall, 20, y);
        blocks.push_back(block);
        Set(game, block, "mStatic", Value::Bool(false));
        Set(game, block, "mBounce", Value::Bool(true));
        Set(game, block, "mCollisionTargets", Parse("[{}]"));
        Set(game, game.Call("array_get", {game.Member(block, "mCollisionTargets"), Value(0.0)}), "objType",
            obj::o_Wall.AsValue());
        SetVec(game, block, "mVel", 90 + y, 0);
    }
    // A block's first bounce stores a collision event into its event list,
    // which makes the list's collector wrapper; the list keeps it while it is
    // emptied every step.
    auto wrappers = [&] {
        std::vector<const void*> made;
        for (const Value& block : blocks) made.push_back(ListWrapper(game.Member(block, "_collisionEvents")));
        return made;
    };
    auto bounced = [&] {
        for (const void* wrapper : wrappers())
            if (!wrapper) return false;
        return true;
    };
    game.Frames(30);
    for (int i = 0; i < 600 && !bounced(); ++i) game.Frames(1);
    ASSERT_TRUE(bounced());
    const std::vector<const void*> kept = wrappers();
    auto sizes = [&] {
        return std::array<double, 3>{game.Member(game.Global("CollisionEventPool"), "size").Real(),
                                     game.Member(game.Global("Vec2EventPool"), "size").Real(),
                                     static_cast<double>(CollectorObjects())};
    };
    const auto before = sizes();
    const double x = Get(game.Find(obj::o_Wall.index, game.Count(obj::o_Wall.index) - 1), "x");
    game.Frames(600);
    EXPECT_EQ(sizes(), before);
    EXPECT_EQ(wrappers(), kept);
    EXPECT_NE(Get(game.Find(obj::o_Wall.index, game.Count(obj::o_Wall.index) - 1), "x"), x);  // they moved
    EXPECT_EQ(State(), "IDLE");
    EXPECT_TRUE(Messages().empty());
}

}  // namespace
