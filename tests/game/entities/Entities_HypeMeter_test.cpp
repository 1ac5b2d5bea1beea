// The hype meter: filling, hype mode on the player, the shake's decay, the
// request for hype mode by player state, and the bar drawn at 0, 10 and 20
// with its lit frame, read back.
#include "game/entities/EntitiesTestSupport.h"

#include <cmath>

namespace {

using namespace entitiestest;

struct HarnessEntitiesHypeMeter : ::testing::Test {
    GameHarness game{{{"ZENTRIK_START_STATE", "TestEntitiesState 0 1"}, {"ZENTRIK_BUS_LOG", "1"}}, "-noaudio"};
    Value player, meter;
    void SetUp() override {
        ASSERT_TRUE(game.Started()) << game.Error();
        for (int i = 0; i < 20 && game.Count(obj::o_Player.index) == 0; ++i) game.Frames(1);
        ASSERT_EQ(game.Count(obj::o_Player.index), 1);
        player = game.Find(obj::o_Player.index);
        meter = New(zkc_Script_HypeMeter_code, {Value(100.0), Value(200.0)});
        game.SetGlobal("testMeter", meter);  // kept from the collector, drawn by the test state
        Messages().clear();
    }
    double Get(const Value& holder, const char* name) { return game.Member(holder, name).Real(); }
    bool Is(const Value& holder, const char* name) { return static_cast<bool>(game.Member(holder, name)); }
};

TEST_F(HarnessEntitiesHypeMeter, ItFillsToTwentyAndSwitchesHypeModeOnThePlayer) {
    EXPECT_EQ(Get(meter, "_innerWidth"), game.Call("sprite_get_width", {spr::s_HypeMeterFill.AsValue()}).Real() - 4);
    EXPECT_EQ(game.Call("sprite_get_width", {spr::s_HypeMeterFrame.AsValue()}).Real(),
              game.Call("sprite_get_width", {spr::s_HypeMeterFill.AsValue()}).Real());
    const double inner = Get(meter, "_innerWidth");
    struct Case {
        const char* what;
        double amount;
        bool hype;
        double add, after;
    } cases[] = {
        {"18 + 5 stops at 20", 18, false, 5, 20},
        {"a negative amount has no floor", 1, false, -3, -2},
        {"ignored in hype mode", 20, true, -5, 20},
    };
    for (const Case& c : cases) {
        Set(game, meter, "mAmt", Value(c.amount));
        Set(game, meter, "isHypeMode", Value::Bool(c.hype));
        Method(game, meter, "AddHype", {Value(c.add)});
        EXPECT_EQ(Get(meter, "mAmt"), c.after) << c.what;
    }
    Set(game, meter, "isHypeMode", Value::Bool(false));
    for (double amount : {0.0, 10.0, 20.0}) {
        Set(game, meter, "mAmt", Value(amount));
        EXPECT_EQ(Method(game, meter, "GetHeadPosition").Real(), 100 + amount / 20 * inner) << amount;
        EXPECT_EQ(Method(game, meter, "GetHeadPosition", {Value(3.0)}).Real(), 100 + amount / 20 * inner * 3) << amount;
    }
    Set(game, meter, "mAmt", Value(7.0));
    Value emitter = game.Member(player, "mHyperEmitter");
    Method(game, meter, "ActivateHype", {Value::Bool(true)});
    EXPECT_TRUE(static_cast<bool>(Method(game, meter, "IsHypeMode")));
    EXPECT_TRUE(Is(player, "mIsHypeMode"));
    EXPECT_EQ(Get(meter, "mAmt"), 20);
    EXPECT_TRUE(Is(emitter, "_active") && Is(emitter, "_visible"));
    Method(game, meter, "ActivateHype", {Value::Bool(false)});
    EXPECT_FALSE(Is(player, "mIsHypeMode"));
    EXPECT_EQ(Get(meter, "mAmt"), 0);
    EXPECT_FALSE(Is(emitter, "_active") || Is(emitter, "_visible"));
    Set(game, meter, "mAmt", Value(12.0));
    Method(game, meter, "ActivateHype", {Value::Bool(false)});  // empties it outside hype mode too
    EXPECT_EQ(Get(meter, "mAmt"), 0);
}

TEST_F(HarnessEntitiesHypeMeter, TheShakeSettlesInGameTimeAndAFullBarAsksWhileThePlayerStandsOrRuns) {
    Method(game, meter, "Shake");
    game.SetGlobal("dt2", Value(1.0 / 60));
    game.SetGlobal("dt", Value(0.0));
    Method(game, meter, "Update");
    EXPECT_EQ(Get(meter, "mOffsetY"), 2);  // held through a pause
    EXPECT_NEAR(Get(meter, "_elapsed"), 1.0 / 60, 1e-12);  // the blink's clock runs on
    game.SetGlobal("dt", Value(1.0 / 60));
    const double expected[] = {1.7333333, 1.5022222};
    for (double e : expected) {
        Method(game, meter, "Update");
        EXPECT_NEAR(Get(meter, "mOffsetY"), e, 1e-6);
    }
    // A full bar posts 22 in each step in which the player is IDLE or RUN.
    Set(game, meter, "mAmt", Value(20.0));
    const char* states[] = {"JUMP", "FALL", "DOUBLEJUMP", "IDLE", "RUN", "DEATH"};
    for (const char* state : states) {
        Set(game, game.Member(player, "mFSM"), "mState", Value::String(state));
        Messages().clear();
        Method(game, meter, "Update");
        Method(game, meter, "Update");
        game.Frames(1);
        const bool asks = std::string(state) == "IDLE" || std::string(state) == "RUN";
        ASSERT_EQ(MessagesOf(22).size(), asks ? 2u : 0u) << state;
        if (asks) { EXPECT_EQ(MessagesOf(22)[0].text, "{}"); }
    }
    // Not when one short of full, nor in hype mode.
    Set(game, game.Member(player, "mFSM"), "mState", Value::String("IDLE"));
    for (bool hype : {false, true}) {
        Set(game, meter, "mAmt", Value(hype ? 20.0 : 19.0));
        Set(game, meter, "isHypeMode", Value::Bool(hype));
        Messages().clear();
        Method(game, meter, "Update");
        game.Frames(1);
        EXPECT_TRUE(MessagesOf(22).empty()) << hype;
    }
}

TEST_F(HarnessEntitiesHypeMeter, TheBarShowsItsAmountAndBlinksWhenNearlyFull) {
    // The bar at (100, 200) in frame pixels: its fill's right end and its
    // frame's pixels, for an amount and a blink clock.
    auto draw = [&](double amount, double elapsed, bool hype) {
        Set(game, meter, "mAmt", Value(amount));
        Set(game, meter, "_elapsed", Value(elapsed));
        Set(game, meter, "isHypeMode", Value::Bool(hype));
        game.Frames(1);
        return game.Capture();
    };
    const GameHarness::Frame empty = draw(0, 0.3, false);
    const double inner = Get(meter, "_innerWidth");
    auto fillEnd = [&](const GameHarness::Frame& f) {
        int end = 0;
        for (int x = 100; x < 100 + 140; ++x)
            for (int y = 200; y < 210; ++y)
                if (std::memcmp(f.At(x, y), empty.At(x, y), 3) != 0) end = x + 1;
        return end;
    };
    auto differing = [&](const GameHarness::Frame& a, const GameHarness::Frame& b) {
        int n = 0;
        for (int y = 195; y < 220; ++y)
            for (int x = 95; x < 250; ++x) n += std::memcmp(a.At(x, y), b.At(x, y), 3) != 0;
        return n;
    };
    for (double amount : {10.0, 20.0}) {
        const int end = fillEnd(draw(amount, 0.3, false));
        EXPECT_NEAR(end, 100 + std::lround(inner * amount / 20), 1) << amount;
    }
    // sin(0.1 x 12) > 0 lights the frame at 15 and above, sin(0.3 x 12) < 0 does not;
    // in hype mode sin(0.1 x 25) > 0 and sin(0.15 x 25) < 0.
    EXPECT_EQ(differing(draw(14, 0.1, false), draw(14, 0.3, false)), 0);
    EXPECT_GT(differing(draw(15, 0.1, false), draw(15, 0.3, false)), 100);
    EXPECT_GT(differing(draw(20, 0.1, true), draw(20, 0.15, true)), 100);
    EXPECT_EQ(differing(draw(20, 0.15, true), draw(20, 0.3, false)), 0);
    // The bar itself: its frame drawn over the arena's grey.
    int drawn = 0;
    for (int x = 100; x < 238; ++x) drawn += !(empty.At(x, 200)[0] == 64 && empty.At(x, 200)[1] == 64);
    EXPECT_GT(drawn, 120);
}

}  // namespace
