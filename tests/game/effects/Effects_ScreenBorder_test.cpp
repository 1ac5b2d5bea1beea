// The screen border on the desktop target: its fade over 2/3 s of the
// unscaled frame time, its colour on a hit (with the curved-screen pass's
// edge), and its two strips read back as mirror images of each other.
#include "effects/Effects.h"
#include "game/entities/EntitiesTestSupport.h"

#include <cstdlib>

ZK_VARIABLE(OnDraw)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(Draw)
ZK_FUNCTION(draw_clear)
ZK_FUNCTION(instance_exists)

// A light ground with the border's dark strips over it.
ZK_METHOD(TestBorderState, OnDraw) {
    fn.call(fun::draw_clear, 0xB0B0B0);
    if (fn.call(fun::instance_exists, obj::o_ScreenBorder.AsValue()))
        ZK_WITH(obj::o_ScreenBorder.AsValue()) fn.callValue(fn.self[var::Draw].Get());
}
ZK_METHOD(TestBorderState, OnEvent) {}
ZK_CONSTRUCTOR(TestBorderState) {
    fn.constructor(zkc_Script_GameState_code,
                   {{var::OnDraw, zkc_Method_TestBorderState_OnDraw}, {var::OnEvent, zkc_Method_TestBorderState_OnEvent}});
}

namespace {

using namespace entitiestest;

struct HarnessEffectsBorder : ::testing::Test {
    GameHarness game{{{"ZENTRIK_START_STATE", "TestBorderState"}, {"ZENTRIK_TARGET", "desktop"}, {"ZENTRIK_BUS_LOG", "1"}}, "-noaudio"};
    Value border, post;
    void SetUp() override {
        ASSERT_TRUE(game.Started()) << game.Error();
        game.Frames(2);
        post = game.Find(obj::o_PostProcessing.index);
        border = Create(game, obj::o_ScreenBorder, 0, 0);
    }
    double Get(const Value& holder, const char* name) { return game.Member(holder, name).Real(); }
    double Edge() { return Get(game.Member(post, "curveScreen"), "edgeColor"); }
};

TEST_F(HarnessEffectsBorder, ItFadesInOverTwoThirdsOfASecondOfUnscaledTime) {
    // Before the first Draw there is no strip to redraw: nothing fails.
    Method(game, border, "Reset");
    Method(game, border, "FadeIn");
    game.SetGlobal("dt2", Value(1.0 / 60));
    game.SetGlobal("dt", Value(0.0));  // paused: the fade runs on
    for (int i = 0; i < 39; ++i) Method(game, border, "Update");
    EXPECT_LT(Get(border, "mT"), 1);
    Method(game, border, "Update");
    EXPECT_NEAR(Get(border, "mT"), 1, 1e-9);
    Method(game, border, "Update");
    EXPECT_EQ(Get(border, "mT"), 1);
    Method(game, border, "FadeOut");
    for (int i = 0; i < 41; ++i) Method(game, border, "Update");
    EXPECT_EQ(Get(border, "mT"), 0);
    Method(game, border, "Reset");
    EXPECT_EQ(Get(border, "mTweenDir"), 0);
}

TEST_F(HarnessEffectsBorder, AHitTurnsTheStripsAndTheScreenEdgeRedAtOnceAndFadingOutTurnsThemBack) {
    ASSERT_EQ(game.Call("array_length", {game.Member(post, "mShader")}).Real(), 1);  // the desktop build's curved screen
    struct Row {
        double evt;
        double colour;
    };
    const Row rows[] = {{7, 0x1A1A1A}, {13, 0x2638A0}, {15, 0x2638A0}};
    for (const Row& r : rows) {
        Script(zkc_Script_trigger_event, {Value(r.evt), Value(-4.0)});
        game.Frames(1);
        EXPECT_EQ(Get(border, "mBorderColor"), r.colour) << r.evt;
        EXPECT_EQ(Edge(), r.colour) << r.evt;
    }
    // A room start resets only the screen's edge.
    game.Call("room_restart");
    game.Frames(2);
    EXPECT_EQ(Edge(), 0x1A1A1A);
    EXPECT_EQ(Get(border, "mBorderColor"), 0x2638A0);
    Method(game, border, "FadeOut");
    EXPECT_EQ(Get(border, "mBorderColor"), 0x1A1A1A);
}

TEST_F(HarnessEffectsBorder, TheTwoStripsMirrorEachOtherStrongestAtTheEdges) {
    Set(game, post, "mShader", zk::NewArray());
    Method(game, border, "FadeIn");
    game.SetGlobal("dt2", Value(1.0));
    Method(game, border, "Update");
    game.Frames(2);
    const GameHarness::Frame frame = game.Capture();
    auto lum = [&](int x, int y) {
        const uint8_t* p = frame.At(x, y);
        return p[0] + p[1] + p[2];
    };
    const int y = frame.height / 2;
    const int ground = lum(frame.width / 2, y);
    EXPECT_LT(lum(1, y) + lum(2, y + 3) + lum(3, y + 7), 3 * ground - 150);  // the strip's tint at the edge
    // The mean of a band of six columns over the middle half of the screen,
    // counted from the left edge and from the right edge: the same profile,
    // within what the faint copies (both shifted right) and filtering move.
    auto band = [&](int from, bool right) {
        double sum = 0;
        int n = 0;
        for (int row = frame.height / 4; row < frame.height * 3 / 4; ++row)
            for (int x = from; x < from + 6; ++x, ++n) sum += lum(right ? frame.width - 1 - x : x, row);
        return sum / n;
    };
    for (int x = 0; x < frame.width / 10; x += 6) EXPECT_NEAR(band(x, false), band(x, true), 48) << x;
    EXPECT_LT(band(0, false), band(frame.width / 10, false) - 50);
}

}  // namespace
