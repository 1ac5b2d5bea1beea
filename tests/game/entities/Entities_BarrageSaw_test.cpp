// Barrage saws: their four states step by step with the trails and the
// flash, the player scoring them (black and frozen, or gone in hype mode),
// and their drawing in the barrage mode read back.
#include "game/entities/EntitiesTestSupport.h"

namespace {

using namespace entitiestest;

struct HarnessEntitiesBarrage : ::testing::Test {
    GameHarness game{{{"ZENTRIK_START_STATE", "TestEntitiesState 0 1"}, {"ZENTRIK_BUS_LOG", "1"}}, "-noaudio"};
    Value player;
    void SetUp() override {
        ASSERT_TRUE(game.Started()) << game.Error();
        for (int i = 0; i < 20 && game.Count(obj::o_Player.index) == 0; ++i) game.Frames(1);
        ASSERT_EQ(game.Count(obj::o_Player.index), 1);
        player = game.Find(obj::o_Player.index);
        Script(zkc_Script_init_pools, {Value(2.0)});
        Messages().clear();
    }
    Value Saw(double x, double y, double vx, double vy) {
        Value pool = game.Call("ds_map_find_value", {game.Global("pools"), obj::o_BarrageSaw.AsValue()});
        Value saw = Method(game, pool, "Spawn");
        Set(game, saw, "x", Value(x));
        Set(game, saw, "y", Value(y));
        Set(game, saw, "sprite_index", spr::s_SawSawblade.AsValue());
        SetVec(game, saw, "mVel", vx, vy);
        return saw;
    }
    double Get(const Value& inst, const char* name) { return game.Member(inst, name).Real(); }
    bool Is(const Value& inst, const char* name) { return static_cast<bool>(game.Member(inst, name)); }
    int Red() { return game.Count(obj::o_SawRedTrail.index); }
    int Green() { return game.Count(obj::o_SawTrail.index) - Red(); }  // the red pieces are its children
    void Steps(const Value& saw, int n) {
        for (int i = 0; i < n; ++i) Method(game, saw, "Update");
    }
};

TEST_F(HarnessEntitiesBarrage, ASawGoesDangerousGreenFrozenHarmlessAndBackWithItsFlash) {
    Value saw = Saw(70, 100, 120, -90);
    const double last = game.Call("sprite_get_number", {spr::s_SawBarrageFlash.AsValue()}).Real() - 1;
    ASSERT_GE(last, 2);
    game.SetGlobal("dt", Value(1.0 / 60));
    struct Row {
        const char* what;
        bool collide;
        double frame, blend, flash;
        int red, green;
    };
    auto check = [&](const Row& r) {
        EXPECT_EQ(Is(saw, "mCollideWithPlayer"), r.collide) << r.what;
        EXPECT_EQ(Get(saw, "image_index"), r.frame) << r.what;
        EXPECT_EQ(Get(saw, "image_blend"), r.blend) << r.what;
        EXPECT_NEAR(Get(saw, "mFxElapsed"), r.flash, 1e-9) << r.what;
        EXPECT_EQ(Red(), r.red) << r.what;
        EXPECT_EQ(Green(), r.green) << r.what;
    };
    check({"spawned: no flash", true, 0, c_white, last, 0, 0});
    Steps(saw, 6);
    check({"dangerous: a red piece every 0.05 s", true, 0, c_white, last, 2, 0});
    Set(game, saw, "mJumpedOver", Value::Bool(true));
    Method(game, saw, "ChangeToGreen");
    Steps(saw, 6);
    check({"green: green pieces only", true, 1, c_white, last, 2, 2});
    Method(game, saw, "OnScored");
    check({"scored: the stored frame in black", false, 0, c_black, last, 2, 2});
    EXPECT_EQ(VX(game, saw, "mVel"), 0);
    // Frozen for 0.075 s of game time: a step of 0 counts nothing, the fifth
    // step of 1/60 s ends it with the velocity it had.
    game.SetGlobal("dt", Value(0.0));
    Steps(saw, 3);
    EXPECT_NEAR(Get(saw, "mFreezeDuration"), 0.075, 1e-12);
    game.SetGlobal("dt", Value(1.0 / 60));
    Steps(saw, 4);
    EXPECT_EQ(VX(game, saw, "mVel"), 0);
    Steps(saw, 1);
    EXPECT_EQ(VX(game, saw, "mVel"), 120);
    EXPECT_EQ(VY(game, saw, "mVel"), -90);
    Steps(saw, 6);
    check({"harmless: no trail", false, 0, c_black, last, 2, 2});
    // The top: bounced, dangerous, the flash from frame 0 at 20 frames a second.
    Set(game, saw, "y", Value(5.0));  // the hitbox's top above 0
    Steps(saw, 1);
    check({"back at the top", true, 0, c_white, 1.0 / 3, 2, 2});
    EXPECT_EQ(VY(game, saw, "mVel"), 90);
    EXPECT_FALSE(Is(saw, "mJumpedOver"));
    Steps(saw, 30);
    check({"the flash holds its last frame; no trail again", true, 0, c_white, last, 2, 2});
    game.Frames(1);
    ASSERT_EQ(MessagesOf(19).size(), 1u);
    EXPECT_EQ(Fields(game, MessagesOf(19)[0], {"x", "y", "angle"}), "70,0,-90");

    // A dangerous or green saw at the top bounces without a new flash; the
    // green one keeps frame 1.
    for (bool green : {false, true}) {
        Value other = Saw(40, 5, 0, -50);
        if (green) Method(game, other, "ChangeToGreen");
        Steps(other, 1);
        EXPECT_EQ(VY(game, other, "mVel"), 50) << green;
        EXPECT_EQ(Get(other, "mFxElapsed"), last) << green;
        EXPECT_EQ(Get(other, "image_index"), green ? 1 : 0) << green;
    }
    // The trail pieces fade and go back to their pool.
    game.Frames(20);
    EXPECT_EQ(Red() + Green(), 0);
}

TEST_F(HarnessEntitiesBarrage, ThePlayerScoresThemBlackAndFrozenOrGoneInHypeMode) {
    game.PushState("TestEntitiesState", {1, -1});  // stepping from here on
    UseTestInput(game);
    game.Frames(5);
    // A harmless saw on the player costs nothing.
    Value harmless = Saw(70, 184, 0, 0);
    Method(game, harmless, "OnScored");
    game.Frames(2);
    EXPECT_EQ(Get(player, "mHealth"), 1);
    game.Call("instance_deactivate_object", {harmless});
    for (bool hype : {false, true}) {
        Messages().clear();
        Set(game, player, "mIsHypeMode", Value::Bool(hype));
        Set(game, player, "y", Value(60.0));
        Value saw = Saw(70, 120, 150, 0);
        for (int i = 0; i < 120 && MessagesOf(15).empty(); ++i) game.Frames(1);
        ASSERT_EQ(MessagesOf(15).size(), 1u) << hype;
        EXPECT_EQ(MessagesOf(15)[0].text, R"({"sawCount":1.0})") << hype;
        ASSERT_EQ(MessagesOf(10).size(), 1u) << hype;
        EXPECT_NE(MessagesOf(10)[0].text.find(hype ? R"("hypeMode":true)" : R"("hypeMode":false)"), std::string::npos);
        std::vector<int32_t> ids;
        for (const Message& m : Messages())
            if (m.evt != 19) ids.push_back(m.evt);  // wall hits aside
        EXPECT_EQ(ids, (std::vector<int32_t>{9, 15, 10})) << hype;
        EXPECT_EQ(static_cast<bool>(game.Call("instance_exists", {saw})), !hype) << hype;
        if (!hype) {
            EXPECT_EQ(Get(saw, "image_blend"), c_black);
            EXPECT_EQ(Get(saw, "image_index"), 0);
            EXPECT_FALSE(Is(saw, "mCollideWithPlayer"));
            EXPECT_EQ(VX(game, saw, "mVel"), 0);  // frozen
            const double stored = Get(saw, "mStoreVelX");
            EXPECT_EQ(std::abs(stored), 150);
            game.Frames(5);
            EXPECT_EQ(VX(game, saw, "mVel"), stored);  // flying on, harmless
            EXPECT_FALSE(Is(saw, "mCollideWithPlayer"));
            game.Call("instance_deactivate_object", {saw});
        }
        EXPECT_EQ(Get(player, "mHealth"), 1);
    }
}

// A saw passed over, bounced off the top and passed over again in the same
// flight is counted once: one mark, one entry at the landing, and one
// OnScored, so it flies on with the velocity it had when scored.
TEST_F(HarnessEntitiesBarrage, ASawPassedOverTwiceInOneFlightIsCountedOnce) {
    game.PushState("TestEntitiesState", {1, -1});  // stepping from here on
    UseTestInput(game);
    game.Frames(5);
    Set(game, player, "mIsHypeMode", Value::Bool(false));
    Set(game, player, "y", Value(60.0));
    Value saw = Saw(70, 120, 150, 0);
    game.Frames(1);
    ASSERT_EQ(MessagesOf(9).size(), 1u);
    // At the top it bounces and loses its mark, above the still falling player.
    Set(game, saw, "y", Value(5.0));
    SetVec(game, saw, "mVel", 150, -50);
    game.Frames(1);
    ASSERT_EQ(VY(game, saw, "mVel"), 50);
    ASSERT_FALSE(Is(saw, "mJumpedOver"));
    ASSERT_TRUE(MessagesOf(15).empty());
    // Under the player again.
    Set(game, saw, "x", Value(Get(player, "x")));
    Set(game, saw, "y", Value(Get(player, "y") + 60));
    SetVec(game, saw, "mVel", 150, 0);
    for (int i = 0; i < 120 && MessagesOf(15).empty(); ++i) game.Frames(1);
    ASSERT_EQ(MessagesOf(15).size(), 1u);
    EXPECT_EQ(MessagesOf(9).size(), 1u);
    EXPECT_EQ(MessagesOf(15)[0].text, R"({"sawCount":1.0})");
    ASSERT_EQ(MessagesOf(10).size(), 1u);
    Value scored = game.Call("json_parse", {Value::String(MessagesOf(10)[0].text.c_str())});
    EXPECT_EQ(game.Call("array_length", {game.Member(scored, "array")}).Real(), 1);
    // Frozen, then on with the velocity it had when scored.
    const double storedX = Get(saw, "mStoreVelX"), storedY = Get(saw, "mStoreVelY");
    EXPECT_EQ(std::abs(storedX), 150);
    EXPECT_EQ(VX(game, saw, "mVel"), 0);
    game.Frames(5);  // 0.075 s of steps
    EXPECT_EQ(VX(game, saw, "mVel"), storedX);
    EXPECT_EQ(VY(game, saw, "mVel"), storedY);
    EXPECT_EQ(Get(player, "mHealth"), 1);
}

TEST_F(HarnessEntitiesBarrage, TheBarrageModeDrawsTheFlashOverDangerousSawsOnly) {
    Value flashing = Saw(30, 100, 0, 0), settled = Saw(70, 100, 0, 0), harmless = Saw(110, 100, 0, 0);
    Set(game, flashing, "mFxElapsed", Value(0.0));
    Method(game, harmless, "OnScored");
    Value corner = Create(game, obj::o_CornerSawblade, 110, 150);
    Set(game, corner, "sprite_index", spr::s_CornerSaw.AsValue());
    game.SetGlobal("testDrawMode", Value(2.0));
    game.Frames(1);
    const GameHarness::Frame f = game.Capture();
    ASSERT_EQ(f.width, 540);
    struct Ink {
        int drawn = 0, white = 0;
    };
    auto inkAt = [&](double x, double y) {
        Ink ink;
        for (int py = int(y * 3) - 30; py < int(y * 3) + 30; ++py)
            for (int px = int(x * 3) - 30; px < int(x * 3) + 30; ++px) {
                const uint8_t* p = f.At(px, py);
                ink.drawn += !(p[0] == 64 && p[1] == 64 && p[2] == 64);
                ink.white += p[0] > 240 && p[1] > 240 && p[2] > 240;
            }
        return ink;
    };
    const Ink a = inkAt(30, 100), b = inkAt(70, 100), c = inkAt(110, 100), d = inkAt(110, 150);
    EXPECT_GT(b.drawn, 200);                 // a dangerous saw
    EXPECT_GT(a.white, b.white + 300);       // under the flash's first frame
    EXPECT_EQ(c.drawn, 0);                   // a harmless one is not drawn here
    EXPECT_GT(d.drawn, 200);                 // the corner saw
}

}  // namespace
