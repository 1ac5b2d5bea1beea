// The stacked-slice pictures drawn in the running game and read back: the
// gachapon machine at two scales and three hues, outlined in near-black,
// its capsules inside the globe; the die's body and its turn per frame.
#include "content/Game_Assets.h"
#include "customisation/Customisation.h"
#include "framework/Framework.h"
#include "game/support/GameHarness.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Boots the game into a bare screen that paints black and draws one struct, then judges the
// picture from captured pixels. Stage starts the game, finds that screen at the end of the state
// list, builds the struct under test and sets its members; Show hands it to the screen, runs one
// frame and reads the frame back. BoxOf turns the pixels a predicate picks into room units, so
// limits can be written relative to the struct's own x and y. The black ground matters throughout:
// a lit pixel counts as part of the picture.
ZK_VARIABLE(mItem)
ZK_VARIABLE(OnDraw)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(Draw)
ZK_DECLARE_SCRIPT(draw_fullscreen_quad);

// A black screen with one picture (any struct with a Draw) on it.
ZK_METHOD(TestPictureScreen, OnDraw) {
    fn.call(zkc_Script_draw_fullscreen_quad, c_black, 1.0);
    const zk::Value item = fn.self[var::mItem];
    // The item is undefined until the first Show, so the start-up frames draw black alone.
    if (item.Kind() == KIND_OBJECT) fn.callOn(item, var::Draw);
}
ZK_METHOD(TestPictureScreen, OnEvent) {}
ZK_CONSTRUCTOR(TestPictureScreen) {
    fn.constructor(zkc_Script_GameState_code,
                   {{var::OnDraw, zkc_Method_TestPictureScreen_OnDraw}, {var::OnEvent, zkc_Method_TestPictureScreen_OnEvent}});
    fn.self[var::mItem] = zk::Value::Undefined();
}
// Wraps the construction in a script, its one argument being the constructor, so that Make can
// call it directly.
ZK_SCRIPT(customisation_test_new) { fn.ret(fn.call(fun::NewZKCObject, fn.arg(0))); }

using testsupport::GameHarness;
using zk::Value;

namespace {

// The picture's screen, the view's place and the frame's pixels per unit.
struct Stage {
    // Declared before the game: members are built in order, so the path exists when the game takes
    // it, and the directory outlives the game on the way down.
    testsupport::TempDir dir{"zentrik_pictures"};
    GameHarness game{{{"ZENTRIK_SAVE_DIR", dir.c_str()}, {"ZENTRIK_START_STATE", "TestPictureScreen"}}, "-noaudio"};
    Value screen, camera;
    double viewX = 0, viewY = 0, viewW = 0, viewH = 0;
    Stage() {
        EXPECT_TRUE(game.Started()) << game.Error();
        game.Frames(3);
        const Value states = game.Member(game.Global("gameStateManager"), "mStates");
        screen = game.Call("ds_list_find_value", {states, game.Call("ds_list_size", {states}) - 1.0});
        camera = game.Call("view_get_camera", {Value(0.0)});
        viewX = game.Call("camera_get_view_x", {camera}).Real();
        viewY = game.Call("camera_get_view_y", {camera}).Real();
        viewW = game.Call("camera_get_view_width", {camera}).Real();
        viewH = game.Call("camera_get_view_height", {camera}).Real();
    }
    Value Make(const zk::Code& constructor) {
        Value id = zk::FunctionRef(constructor);
        RValue* args[] = {&id};
        Value made = Value::Undefined();
        zkc_Script_customisation_test_new(nullptr, nullptr, made, 1, args);
        return made;
    }
    void Set(const Value& holder, const char* name, const Value& value) {
        game.Call("variable_struct_set", {holder, Value::String(name), value});
    }
    // The item stays on the screen afterwards, so later frames draw it again without another Show.
    GameHarness::Frame Show(const Value& item) {
        Set(screen, "mItem", item);
        game.Frames(1);
        return game.Capture();
    }
};

struct Box {
    // Inverted limits, so the first picked pixel sets all four. With no pixel they stay at ±1e9
    // and would pass the limit checks below, which is why the tests check count too.
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    int count = 0;
};
// The room-unit box of the pixels a test picks.
template <typename Pick>
Box BoxOf(const Stage& s, const GameHarness::Frame& f, Pick pick) {
    Box b;
    // One scale serves both axes, so the frame must keep the view's proportions. With 2 pixels per
    // unit, pixel 10 covers 5 to 5.5 units from the view's edge; hence the x + 1 for the far side.
    const double scale = f.width / s.viewW;
    for (int32_t y = 0; y < f.height; ++y)
        for (int32_t x = 0; x < f.width; ++x) {
            if (!pick(f.At(x, y))) continue;
            b.left = std::min(b.left, x / scale + s.viewX);
            b.right = std::max(b.right, (x + 1) / scale + s.viewX);
            b.top = std::min(b.top, y / scale + s.viewY);
            b.bottom = std::max(b.bottom, (y + 1) / scale + s.viewY);
            ++b.count;
        }
    return b;
}
bool Lit(const uint8_t* p) { return p[0] + p[1] + p[2] > 0; }
// Each channel within 3 of 26, that is 23 to 29.
bool Outline(const uint8_t* p) { return std::abs(p[0] - 0x1A) < 4 && std::abs(p[1] - 0x1A) < 4 && std::abs(p[2] - 0x1A) < 4; }

TEST(HarnessCustomisationPictures, TheMachineIsOutlinedHueShiftedAndHoldsItsCapsules) {
    Stage s;
    const Value machine = s.Make(zkc_Script_GachaponMachine_code);
    // The picture reaches much further up than down from its y, so 40 below the middle roughly
    // centres it.
    const double cx = s.viewX + s.viewW / 2, cy = s.viewY + s.viewH / 2 + 40;
    s.Set(machine, "x", cx);
    s.Set(machine, "y", cy);
    struct Row {
        double scale, hue;
    } rows[] = {{1, 0}, {1, -0.45}, {1, -0.625}, {0.5, 0}};
    double mean[4][3] = {};  // the body's mean colour per row
    for (int r = 0; r < 4; ++r) {
        const Row& row = rows[r];
        s.Set(machine, "mScale", row.scale);
        s.Set(machine, "mHueOffset", row.hue);
        s.Set(machine, "mDrawCapsule", Value::Bool(true));
        const GameHarness::Frame with = s.Show(machine);
        s.Set(machine, "mDrawCapsule", Value::Bool(false));
        const GameHarness::Frame without = s.Show(machine);
        // The picture spans x ± 100 and y - 128 to y + 38.4, times the scale,
        // and the outline reaches 2 further.
        const Box all = BoxOf(s, with, Lit);
        // The outline shrinks with the picture but the one unit of slack does not: 4 units at full
        // scale, 2.5 at half.
        const double reach = 3 * row.scale + 1;
        EXPECT_GT(all.count, 100) << "row " << r;
        EXPECT_GE(all.left, cx - 100 * row.scale - reach) << "row " << r;
        EXPECT_LE(all.right, cx + 100 * row.scale + reach) << "row " << r;
        EXPECT_GE(all.top, cy - 128 * row.scale - reach) << "row " << r;
        EXPECT_LE(all.bottom, cy + 38.4 * row.scale + reach) << "row " << r;
        EXPECT_GT(BoxOf(s, without, Outline).count, 20) << "row " << r << ": the near-black outline";

        // The capsules: the only difference, inside the globe's floor circle.
        Box diff;
        const double scale = with.width / s.viewW;
        for (int32_t y = 0; y < with.height; ++y)
            for (int32_t x = 0; x < with.width; ++x) {
                // Compares the three colour bytes; alpha is left out.
                if (std::equal(with.At(x, y), with.At(x, y) + 3, without.At(x, y))) continue;
                const double ux = x / scale + s.viewX, uy = y / scale + s.viewY;
                EXPECT_LT(std::abs(ux - cx), (43 + 8) * row.scale + 1) << "row " << r;
                ++diff.count;
                diff.top = std::min(diff.top, uy);
                diff.bottom = std::max(diff.bottom, uy);
            }
        EXPECT_GT(diff.count, 10) << "row " << r << ": capsules show through the globe";
        // Capsule heights 61 to 100 above the base line, squashed, within the floor's depth.
        EXPECT_GE(diff.top, cy + (-128 + (190 - 100 - 43 - 8) * 0.65) * row.scale - 1) << "row " << r;
        EXPECT_LE(diff.bottom, cy + (-128 + (190 - 61 + 43 + 8) * 0.65) * row.scale + 1) << "row " << r;

        // Averages the lit pixels outside the outline, with the capsules off so their colours
        // don't mix in. n grows on the first channel only, so it counts pixels.
        double sum[3] = {}, n = 0;
        for (int32_t y = 0; y < without.height; ++y)
            for (int32_t x = 0; x < without.width; ++x)
                if (Lit(without.At(x, y)) && !Outline(without.At(x, y)))
                    for (int c = 0; c < 3; ++c) sum[c] += without.At(x, y)[c], n += c == 0;
        for (int c = 0; c < 3; ++c) mean[r][c] = n ? sum[c] / n : 0;
    }
    auto apart = [&](int a, int b) {
        return std::abs(mean[a][0] - mean[b][0]) + std::abs(mean[a][1] - mean[b][1]) + std::abs(mean[a][2] - mean[b][2]);
    };
    // Compares rows 0 to 2 only: they share one scale, so the hue offset is the one setting that
    // differs.
    EXPECT_GT(apart(0, 1), 10) << "the hue offset recolours the body";
    EXPECT_GT(apart(1, 2), 10);
    EXPECT_GT(apart(0, 2), 10);
}

TEST(HarnessCustomisationPictures, TheDieKeepsToItsBodyAndTurnsAtMostThreeDegreesAFrame) {
    Stage s;
    const Value dice = s.Make(zkc_Script_Dice_code);
    const double cx = s.viewX + s.viewW / 2, cy = s.viewY + s.viewH / 2;
    s.Set(dice, "x", cx);
    s.Set(dice, "y", cy);
    const GameHarness::Frame f = s.Show(dice);
    // The body: 128 × 96 from 64 above y, the outline 2.4 beyond.
    const Box b = BoxOf(s, f, Lit);
    EXPECT_GT(b.count, 50);
    EXPECT_GE(b.left, cx - 64 - 3.5);
    EXPECT_LE(b.right, cx + 64 + 3.5);
    EXPECT_GE(b.top, cy - 64 - 3.5);
    EXPECT_LE(b.bottom, cy + 32 + 3.5);
    EXPECT_GT(BoxOf(s, f, Outline).count, 10);

    // A 1/60 s frame turns it 1.5 degrees; a 0.1 s one only 3 (dt2 is capped).
    for (auto [micros, turn] : {std::pair{16667, 1.5}, std::pair{100000, 3.0}}) {
        const double before = s.game.Member(dice, "mAngle").Real();
        s.game.Frames(1, micros);
        // Adding 360 before the remainder handles the wrap: from 359 to 0.5 is -358.5, which
        // becomes 1.5.
        EXPECT_NEAR(std::fmod(s.game.Member(dice, "mAngle").Real() - before + 360, 360), turn, 0.01) << micros << " µs";
    }
}

}  // namespace
