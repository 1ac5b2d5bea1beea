// The eight-direction entity: its sectors, hit points, flash and blink, its
// depth by height in the view, its facing, and its drawing through the
// flash shader read back.
#include "game/entities/EntitiesTestSupport.h"

#include <cmath>

// Checks the entity through its methods, its members and the pixels it leaves, with the test
// state's stepping off so that the frames run without the state's Update calls. Each test waits
// for the player to appear and then makes one entity at (160, 250). A frame is 1/60 s, and the
// expected fades and blinks follow from that. DrawSelf is swapped for a recorder where its
// arguments matter and left in place where the pixels do.
ZK_VARIABLE(testDrawArgs)

// Stands for DrawSelf: keeps its arguments in testDrawArgs.
ZK_SCRIPT(entities_test_record_draw) {
    // A new array each time, so the arguments of an earlier, longer call cannot remain.
    zk::Value args = zk::NewArray();
    for (int32_t i = 0; i < fn.argCount(); ++i) zk::Store(args, i, fn.arg(i));
    zk::global[var::testDrawArgs] = args;
}

namespace {

using namespace entitiestest;

struct HarnessEntities8Direction : ::testing::Test {
    GameHarness game{{{"ZENTRIK_START_STATE", "TestEntitiesState 0 1"}, {"ZENTRIK_BUS_LOG", "1"}}, "-noaudio"};
    Value entity;
    void SetUp() override {
        ASSERT_TRUE(game.Started()) << game.Error();
        // The player's arrival shows that the room change is done; after 20 frames without it the
        // assertion below fails the setup.
        for (int i = 0; i < 20 && game.Count(obj::o_Player.index) == 0; ++i) game.Frames(1);
        ASSERT_EQ(game.Count(obj::o_Player.index), 1);
        entity = Create(game, obj::o_8DirectionEntity, 160, 250);
    }
    double Get(const char* name) { return game.Member(entity, name).Real(); }
    double Elem(const Value& array, int i) { return game.Call("array_get", {array, Value(double(i))}).Real(); }
};

TEST_F(HarnessEntities8Direction, SectorsHitPointsFlashAndBlinkFollowTheirRules) {
    // Angles wrap into one turn: 765 is 45 and -337.5 is 22.5, both index 1. The edges from 67.5
    // to 292.5 belong to the sector below them, while 22.5 already counts as 1.
    const double sectors[][2] = {{-90, 5},  {360, 0},   {67.5, 1}, {200, 4},   {300, 0},   {0, 0},   {22.5, 1},
                                 {112.5, 2}, {157.5, 3}, {247.5, 4}, {292.5, 5}, {765, 1}, {-337.5, 1}, {350, 0}};
    for (auto [angle, index] : sectors)
        EXPECT_EQ(Method(game, entity, "GetImageIndex", {Value(angle)}).Real(), index) << angle;

    EXPECT_EQ(Get("mHP"), 3);
    Method(game, entity, "DecrementHP", {Value(1.0)});
    EXPECT_EQ(Get("mHP"), 2);
    Method(game, entity, "DecrementHP", {Value(5.0)});
    EXPECT_EQ(Get("mHP"), 0);
    EXPECT_EQ(Get("mMaxHP"), 3);

    // Amounts are held to 0..1 and undefined means 1. The drop from 1 to 0 on -1 also shows that a
    // call replaces the flash and does not keep the larger one.
    const std::pair<Value, double> flashes[] = {{Value(0.4), 0.4}, {Value(2.0), 1}, {Value(-1.0), 0}, {Value::Undefined(), 1}};
    for (const auto& [amount, kept] : flashes) {
        Method(game, entity, "Flash", {amount});
        EXPECT_EQ(Get("mFlashAlpha"), kept);
    }
    Method(game, entity, "Flicker", {Value(1.0)});
    // Set off 0 by hand, or the restart checked below would not show.
    Set(game, entity, "mFlickerElapsed", Value(0.05));
    Method(game, entity, "Flicker", {Value(0.5)});
    EXPECT_EQ(Get("mFlickerDuration"), 1);  // the longer one stays
    EXPECT_EQ(Get("mFlickerElapsed"), 0);   // the toggle timer restarts
    EXPECT_TRUE(static_cast<bool>(Method(game, entity, "IsFlickering")));
}

TEST_F(HarnessEntities8Direction, TheEndStepSortsByHeightFadesTheFlashAndBlinks) {
    const double layerDepth = game.Call("layer_get_depth", {game.Member(entity, "layer")}).Real();
    EXPECT_EQ(Elem(game.Member(entity, "mDepthRange"), 0), layerDepth);
    EXPECT_EQ(Elem(game.Member(entity, "mDepthRange"), 1), layerDepth + 99);
    // Linear in y and not cut off above the view: the layer's depth plus 99 * (1 - y / 319), so
    // -319 gives twice 99.
    const double rows[][2] = {{0, layerDepth + 99}, {319, layerDepth}, {159.5, layerDepth + 49.5}, {-319, layerDepth + 198}};
    for (auto [y, depth] : rows) {
        Set(game, entity, "y", Value(y));
        game.Frames(1);
        EXPECT_NEAR(Get("depth"), depth, 0.5) << y;  // the engine keeps depths whole
    }
    // The flash fades by 5 a second; the blink toggles every 0.075 s and
    // ends at alpha 1.
    Method(game, entity, "Flash", {Value(1.0)});
    Method(game, entity, "Flicker", {Value(0.2)});
    std::vector<double> alphas;
    for (int i = 0; i < 14; ++i) {
        game.Frames(1);
        alphas.push_back(Get("image_alpha"));
        // Six frames take 6 * 5 / 60 = 0.5 from the flash.
        if (i == 5) { EXPECT_NEAR(Get("mFlashAlpha"), 0.5, 1e-3); }
    }
    EXPECT_EQ(Get("mFlashAlpha"), 0);
    // The fifth frame, at 0.083 s, is the first past 0.075 and the ninth reaches 0.15; the 0.2 s
    // run out at the twelfth, before a toggle at 0.225 could come.
    const std::vector<double> blink = {1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1};  // toggles at 0.075 and 0.15 s
    EXPECT_EQ(alphas, blink);
    EXPECT_FALSE(static_cast<bool>(Method(game, entity, "IsFlickering")));
    // A paused game neither fades nor blinks.
    Method(game, entity, "Flash", {Value(1.0)});
    Method(game, entity, "Flicker", {Value(1.0)});
    Script(zkc_Script_trigger_hit_pause, {Value(0.5)});
    // One frame passes under the pause before the values are read; the ten after it take 0.17 s,
    // well inside the 0.5 s.
    game.Frames(1);
    const double flash = Get("mFlashAlpha"), left = Get("mFlickerDuration");
    game.Frames(10);
    EXPECT_EQ(Get("mFlashAlpha"), flash);
    EXPECT_EQ(Get("mFlickerDuration"), left);
    EXPECT_EQ(Get("image_alpha"), 1);
}

TEST_F(HarnessEntities8Direction, ItFacesLeftBetween91And269AndDrawsThroughTheFlashShader) {
    // Facing, with DrawSelf replaced by a recorder.
    Set(game, entity, "DrawSelf", zk::FunctionRef(zkc_Script_entities_test_record_draw_code));
    // Angle set, facing passed, angle kept. 90 and 270 themselves still face right; -90 and 451
    // are brought into one turn as 270 and 91.
    const double facings[][3] = {{90, 1, 90}, {91, -1, 91}, {269, -1, 269}, {270, 1, 270}, {-90, 1, 270}, {451, -1, 91}};
    for (auto [angle, facing, kept] : facings) {
        Set(game, entity, "mAngle", Value(angle));
        game.Frames(1);
        Value args = game.Global("testDrawArgs");
        EXPECT_EQ(Elem(args, 0), 1) << angle;
        EXPECT_EQ(Elem(args, 1), facing) << angle;
        EXPECT_TRUE(static_cast<bool>(game.Call("array_get", {args, Value(2.0)}))) << angle;
        EXPECT_EQ(Get("mAngle"), kept) << angle;
    }
    game.Call("instance_destroy", {entity});

    // Drawn: nothing without a head; the body and head in their colours; at
    // full flash the flash colour; at a weak one half way.
    game.Frames(1);
    // Every look below is compared with this frame, so the entity must be gone before it is taken.
    const GameHarness::Frame bare = game.Capture();
    entity = Create(game, obj::o_8DirectionEntity, 160, 250);
    Set(game, entity, "sprite_index", spr::s_TimeCollectible.AsValue());
    struct Look {
        int drawn = 0;
        double r = 0, g = 0, b = 0;  // mean of the drawn pixels
    };
    auto look = [&] {
        game.Frames(1);
        const GameHarness::Frame f = game.Capture();
        Look l;
        // The entity's (160, 250) is (480, 750) at three pixels to the unit, and 45 pixels each
        // way are 15 units.
        for (int y = 750 - 45; y < 750 + 45; ++y)
            for (int x = 480 - 45; x < 480 + 45; ++x) {
                // Three bytes compare the colour alone; a pixel equal to the empty scene counts as
                // undrawn.
                if (std::memcmp(f.At(x, y), bare.At(x, y), 3) == 0) continue;
                ++l.drawn;
                l.r += f.At(x, y)[0];
                l.g += f.At(x, y)[1];
                l.b += f.At(x, y)[2];
            }
        if (l.drawn) l.r /= l.drawn, l.g /= l.drawn, l.b /= l.drawn;
        return l;
    };
    EXPECT_EQ(look().drawn, 0);
    Set(game, entity, "_spriteHead", spr::s_SawSawblade.AsValue());
    const Look plain = look();
    EXPECT_GT(plain.drawn, 400);
    Method(game, entity, "Flash", {Value(1.0)});
    // The look's own frame fades the flash to 0.92, which must still show the full colour over as
    // many pixels as before.
    const Look full = look();
    EXPECT_EQ(full.drawn, plain.drawn);
    EXPECT_NEAR(full.r, 254, 2);
    EXPECT_NEAR(full.g, 246, 2);
    EXPECT_NEAR(full.b, 254, 2);
    Method(game, entity, "Flash", {Value(0.3)});  // 0.22 after its End Step: level 0.5
    const Look half = look();
    EXPECT_NEAR(half.r, (plain.r + 254) / 2, 4);
    EXPECT_NEAR(half.g, (plain.g + 246) / 2, 4);
    // Each look steps a frame: the flash is down to 0.13 here and to 0.05 in the next.
    EXPECT_EQ(look().drawn, plain.drawn);
    EXPECT_NEAR(look().r, plain.r, 1);  // faded out
}

}  // namespace
