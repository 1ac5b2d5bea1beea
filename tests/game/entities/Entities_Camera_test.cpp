// The camera object and its effects (shake, flash, recoil) step by step and
// on view 0 and the screen, and the cameras it builds on.
#include "game/entities/EntitiesTestSupport.h"
#include "modes/Modes.h"

#include <cmath>

ZK_BUILTIN_VARIABLE(id)

// The camera objects in the order a with block (and so the camera functions)
// visits them.
ZK_SCRIPT(entities_test_cameras_in_order) {
    zk::Value ids = zk::NewArray();
    int32_t n = 0;
    ZK_WITH(obj::o_CameraMan.AsValue()) zk::Store(ids, n++, fn.self[var::id].Get());
    fn.ret(ids);
}

namespace {

using namespace entitiestest;

struct HarnessEntitiesCamera : ::testing::Test {
    GameHarness game{{{"ZENTRIK_START_STATE", "TestEntitiesState 0 1"}, {"ZENTRIK_BUS_LOG", "1"}}, "-noaudio"};
    void SetUp() override {
        ASSERT_TRUE(game.Started()) << game.Error();
        for (int i = 0; i < 20 && game.Count(obj::o_Player.index) == 0; ++i) game.Frames(1);
        ASSERT_EQ(game.Count(obj::o_Player.index), 1);
    }
    double Get(const Value& holder, const char* name) { return game.Member(holder, name).Real(); }
    double ViewX() { return game.Call("camera_get_view_x", {game.Call("view_get_camera", {Value(0.0)})}).Real(); }
    double ViewY() { return game.Call("camera_get_view_y", {game.Call("view_get_camera", {Value(0.0)})}).Real(); }
    double Elem(const Value& array, int i) { return game.Call("array_get", {array, Value(double(i))}).Real(); }
};

TEST_F(HarnessEntitiesCamera, ShakesFlashesAndRecoilsFollowTheirRules) {
    const Value made[] = {Create(game, obj::o_CameraMan, 0, 0), Create(game, obj::o_CameraMan, 0, 0)};
    // Both registered for the debug console's drawing.
    Value targets = game.Member(game.Global("debugConsole"), "mDebugDrawObjs");
    ASSERT_EQ(game.Call("ds_list_size", {targets}).Real(), 2);
    EXPECT_EQ(game.Call("ds_list_find_value", {targets, Value(0.0)}).Real(), made[0].Real());
    EXPECT_EQ(game.Call("ds_list_find_value", {targets, Value(1.0)}).Real(), made[1].Real());
    // In the order the camera functions visit them.
    Value order = Script(zkc_Script_entities_test_cameras_in_order);
    Value first = game.Call("array_get", {order, Value(0.0)}), second = game.Call("array_get", {order, Value(1.0)});
    auto shake = [&](double intensity, double duration, int force) {  // force: -1 left out
        if (force < 0) Script(zkc_Script_camera_shake, {Value(intensity), Value(duration)});
        else Script(zkc_Script_camera_shake, {Value(intensity), Value(duration), Value::Bool(force)});
    };
    // A running shake (non-zero offsets) stops an unforced one there, leaving
    // the later camera untouched; the earlier camera still takes it.
    struct Case {
        const char* what;
        double runningFirst, runningSecond;  // offsets before the call
        int force;
        double firstIntensity, secondIntensity;
    } cases[] = {
        {"both idle", 0, 0, -1, 0.05, 0.05},
        {"the first running", 3, 0, 0, 0, 0},
        {"the second running", 0, 3, -1, 0.05, 0},
        {"forced", 3, 3, 1, 0.05, 0.05},
    };
    for (const Case& c : cases) {
        for (const Value& cam : {first, second}) {
            Set(game, cam, "mShakeIntensity", Value(0.0));
            Set(game, cam, "mShakeDuration", Value(0.0));
        }
        Set(game, first, "mShakeOffsetY", Value(c.runningFirst));
        Set(game, second, "mShakeOffsetX", Value(c.runningSecond));
        shake(0.05, 0.3, c.force);
        EXPECT_EQ(Get(first, "mShakeIntensity"), c.firstIntensity) << c.what;
        EXPECT_EQ(Get(second, "mShakeIntensity"), c.secondIntensity) << c.what;
        if (c.firstIntensity != 0) { EXPECT_EQ(Get(first, "mShakeOffsetY"), 0) << c.what; }
        if (c.secondIntensity != 0) { EXPECT_EQ(Get(second, "mShakeDuration"), 0.3) << c.what; }
    }
    game.Call("instance_destroy", {second});

    // A shake of 0.3 s draws new offsets within intensity x (180, 320) every
    // step and ends; one of duration 0 does nothing more.
    shake(0.05, 0.3, 1);
    double seenX = 0, seenY = 0;
    for (int i = 0; i < 17; ++i) {
        game.Frames(1);
        const double ox = Get(first, "mShakeOffsetX"), oy = Get(first, "mShakeOffsetY");
        EXPECT_LE(std::fabs(ox), 9) << i;
        EXPECT_LE(std::fabs(oy), 16) << i;
        EXPECT_NEAR(ViewX(), ox, 1e-4) << i;  // the base camera's corner is the origin
        EXPECT_NEAR(ViewY(), oy, 1e-4) << i;
        seenX = std::max(seenX, std::fabs(ox));
        seenY = std::max(seenY, std::fabs(oy));
    }
    EXPECT_GT(seenX, 2);
    EXPECT_GT(seenY, 4);
    game.Frames(2);
    EXPECT_EQ(Get(first, "mShakeOffsetX"), 0);
    EXPECT_EQ(Get(first, "mShakeOffsetY"), 0);
    EXPECT_EQ(ViewX(), 0);
    shake(0.05, 0, -1);
    game.Frames(2);
    EXPECT_EQ(Get(first, "mShakeOffsetX"), 0);
    EXPECT_EQ(Get(first, "mShakeDuration"), 0);

    // Flashes: black fading out in 0.5 s; two arguments keep the colour;
    // a duration of 0 clears at the next End Step.
    Script(zkc_Script_camera_flash, {Value(1.0), Value(0.5), Value(c_black)});
    EXPECT_EQ(Get(first, "mFadeSpeed"), 2);
    game.Frames(15);
    EXPECT_NEAR(Get(first, "mAlpha"), 0.5, 1e-3);
    game.Frames(16);
    EXPECT_EQ(Get(first, "mAlpha"), 0);
    Set(game, first, "mColor", Value(c_red));
    Script(zkc_Script_camera_flash, {Value(0.5), Value(0.25)});
    EXPECT_EQ(Get(first, "mColor"), c_red);
    EXPECT_EQ(Get(first, "mAlpha"), 0.5);
    Script(zkc_Script_camera_flash, {Value(1.0), Value(0.0), Value(c_white)});
    EXPECT_TRUE(std::isinf(Get(first, "mFadeSpeed")));
    game.Frames(1);
    EXPECT_EQ(Get(first, "mAlpha"), 0);
    EXPECT_EQ(Get(first, "mColor"), c_white);

    // A recoil of 10 towards 0 degrees: 6.67 and 2.22 after one step of
    // 1/60 s; it stands still through a hit pause, while a flash fades on.
    Script(zkc_Script_camera_recoil, {Value(10.0), Value(0.0)});
    EXPECT_EQ(Get(first, "mRecoilX"), 10);
    EXPECT_EQ(Get(first, "mRealRecoilX"), 0);
    game.Frames(1);
    EXPECT_NEAR(Get(first, "mRecoilX"), 6.667, 0.001);
    EXPECT_NEAR(Get(first, "mRealRecoilX"), 2.222, 0.001);
    EXPECT_NEAR(Get(first, "mRecoilY"), 0, 1e-9);
    EXPECT_NEAR(ViewX(), 2.222, 0.001);
    Script(zkc_Script_trigger_hit_pause, {Value(0.2)});
    game.Frames(1);  // the pause begins in the next step
    const double held = Get(first, "mRealRecoilX");
    Script(zkc_Script_camera_flash, {Value(1.0), Value(0.5), Value(c_black)});
    game.Frames(5);
    EXPECT_EQ(Get(first, "mRealRecoilX"), held);
    EXPECT_NEAR(Get(first, "mAlpha"), 1 - 5 * 2.0 / 60, 1e-3);
}

TEST_F(HarnessEntitiesCamera, AFlashCoversTheScreenAndFadesAndAShakeMovesThePicture) {
    Create(game, obj::o_CameraMan, 0, 0);
    game.Frames(1);
    const GameHarness::Frame before = game.Capture();
    Script(zkc_Script_camera_flash, {Value(1.0), Value(0.5), Value(c_black)});
    auto darkness = [&](const GameHarness::Frame& f) {  // the least and most darkening over the screen
        double least = 1, most = 0;
        for (int y = 5; y < f.height; y += 37)
            for (int x = 3; x < f.width; x += 29) {
                const double was = before.At(x, y)[0] + before.At(x, y)[1] + before.At(x, y)[2];
                const double now = f.At(x, y)[0] + f.At(x, y)[1] + f.At(x, y)[2];
                if (was < 30) continue;
                least = std::min(least, 1 - now / was);
                most = std::max(most, 1 - now / was);
            }
        return std::pair{least, most};
    };
    game.Frames(1);
    auto [l1, m1] = darkness(game.Capture());
    EXPECT_GT(l1, 0.9);  // everywhere, nearly black
    game.Frames(14);
    auto [l2, m2] = darkness(game.Capture());
    EXPECT_NEAR(l2, 0.5, 0.05);
    EXPECT_NEAR(m2, 0.5, 0.05);
    game.Frames(16);
    auto [l3, m3] = darkness(game.Capture());
    EXPECT_NEAR(m3, 0, 0.02);  // gone
    (void)m1;
    (void)l3;

    // A shake moves the picture by the view's offset, three frame pixels a
    // room unit: around the player, the shaken frame matches the still one
    // moved by that much and not unmoved.
    const Value camera = game.Find(obj::o_CameraMan.index);
    Script(zkc_Script_camera_shake, {Value(0.05), Value(1.0), Value::Bool(true)});
    double ox = 0, oy = 0;
    for (int i = 0; i < 10 && std::fabs(ox) < 1 && std::fabs(oy) < 1; ++i) {
        game.Frames(1);
        ox = Get(camera, "mShakeOffsetX");
        oy = Get(camera, "mShakeOffsetY");
    }
    ASSERT_TRUE(std::fabs(ox) >= 1 || std::fabs(oy) >= 1);
    const GameHarness::Frame shaken = game.Capture();
    auto mismatch = [&](int dx, int dy) {  // shaken(x, y) against still(x + dx, y + dy)
        long sum = 0;
        for (int y = 520; y < 576; ++y)
            for (int x = 180; x < 240; ++x)
                for (int c = 0; c < 3; ++c) sum += std::abs(shaken.At(x, y)[c] - before.At(x + dx, y + dy)[c]);
        return sum;
    };
    const int ex = static_cast<int>(std::lround(3 * ox)), ey = static_cast<int>(std::lround(3 * oy));
    long best = mismatch(ex, ey);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) best = std::min(best, mismatch(ex + dx, ey + dy));
    EXPECT_LT(best * 4, mismatch(0, 0)) << ox << ", " << oy;
}

TEST_F(HarnessEntitiesCamera, CamerasTurnAPointIntoTheViewCornerAndFollowWithADeadZone) {
    const double vw = game.Call("camera_get_view_width", {game.Call("view_get_camera", {Value(0.0)})}).Real();
    const double vh = game.Call("camera_get_view_height", {game.Call("view_get_camera", {Value(0.0)})}).Real();
    ASSERT_EQ(vw, 180);
    ASSERT_EQ(vh, 320);
    Value cam = New(zkc_Script_BaseCamera_code);
    game.SetGlobal("testCamera", cam);
    Value corner = Method(game, cam, "GetTopLeft");
    EXPECT_EQ(Elem(corner, 0), 0);
    EXPECT_EQ(Elem(corner, 1), 0);
    struct Case {
        std::vector<Value> args;
        double ox, oy;
    } cases[] = {{{}, 90, 160}, {{Value(0.0), Value(0.0)}, 0, 0}, {{Value(0.25), Value::Undefined()}, 45, 160}};
    for (const Case& c : cases) {
        Value init = game.Member(cam, "Init");
        std::vector<RValue*> args;
        for (Value& a : const_cast<std::vector<Value>&>(c.args)) args.push_back(&a);
        Value r = Value::Undefined();
        CallMethodValue(nullptr, nullptr, &r, static_cast<int32_t>(args.size()), &init, args.data());
        EXPECT_EQ(Elem(game.Member(cam, "offset"), 0), c.ox);
        EXPECT_EQ(Elem(game.Member(cam, "offset"), 1), c.oy);
        EXPECT_EQ(Get(cam, "x"), c.ox);
        EXPECT_EQ(Get(cam, "y"), c.oy);
        Value a = Method(game, cam, "GetTopLeft"), b = Method(game, cam, "GetTopLeft");
        EXPECT_EQ(Elem(a, 0), 0);
        EXPECT_EQ(Elem(a, 1), 0);
        game.Call("array_set", {a, Value(0.0), Value(5.0)});
        EXPECT_EQ(Elem(b, 0), 0);  // each call a new array
    }

    Value follow = New(zkc_Script_FollowCamera_code);
    game.SetGlobal("testCamera", follow);
    Value target = game.Call("json_parse", {Value::String(R"({"x":100,"y":50})")}), other = game.Call("json_parse", {Value::String(R"({"x":7,"y":8})")});
    game.SetGlobal("testTargets", game.Call("json_parse", {Value::String("[]")}));
    game.Call("array_push", {game.Global("testTargets"), target, other});
    Method(game, follow, "SetTarget", {target, Value(10.0)});
    EXPECT_EQ(Get(follow, "x"), 100);
    EXPECT_EQ(Get(follow, "y"), 50);
    Method(game, follow, "SetTarget", {other, Value(10.0)});
    EXPECT_EQ(Get(follow, "x"), 100);  // taken up only the first time
    Set(game, follow, "x", Value(0.0));
    Set(game, follow, "y", Value(0.0));
    struct Step {
        double tx, ty, x, y;
    } steps[] = {{30, 40, 24, 32}, {30, 40, 24, 32}, {24, 42, 24, 32}, {24, 43, 24, 33}};
    for (const Step& s : steps) {
        Set(game, other, "x", Value(s.tx));
        Set(game, other, "y", Value(s.ty));
        Method(game, follow, "Update");
        EXPECT_NEAR(Get(follow, "x"), s.x, 1e-9) << s.tx << "," << s.ty;
        EXPECT_NEAR(Get(follow, "y"), s.y, 1e-9) << s.tx << "," << s.ty;
    }
}

}  // namespace
