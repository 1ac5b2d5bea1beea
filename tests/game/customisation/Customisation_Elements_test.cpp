// The gachapon machine, the ring of saws and the saw-blade preview in the
// running game, their draws recorded instead of drawn: the machine's angle
// folding, capsule spacing and depth order; the ring's six saws and their
// places; the preview's three kinds of picture and its beat; the hub's
// unlock page's members and the order of its seeded draws.
#include "content/Game_Assets.h"
#include "customisation/Customisation.h"
#include "game/widgets/WidgetsTestSupport.h"
#include "progression/Progression.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Drives the machine, the ring, the preview and the unlock page in a live game: each test makes an
// element, sets its members by name, calls its methods, then compares members and recorded draw
// calls with values worked out by hand or from a reference run. The recorded calls pile up in one
// shared list, so a test that counts draws clears it first. Where random numbers matter, the
// generator is seeded just before the step under test, because any draw in between would shift the
// results.
ZK_FUNCTION(irandom)

namespace {
// The game calls the script below without any handle on the test, so the count and the drawn
// values pass through these globals. They outlive a call of Init and must be reset before the next
// one.
int g_hasItemAsked = 0;
std::vector<double> g_hasItemDraws;
}  // namespace
// test_unlock_has_item(): true, after a random draw (as the hub's own
// has-item functions draw while something is locked).
ZK_SCRIPT(test_unlock_has_item) {
    ++g_hasItemAsked;
    // The draw comes from the game's shared generator, so the value recorded shows how many draws
    // were made before this question.
    g_hasItemDraws.push_back(fn.call(fun::irandom, 999.0).Real());
    fn.ret(zk::Value::Bool(true));
}
// Fills the two callback places of Init whose effect the test does not look at.
ZK_SCRIPT(test_unlock_nothing) {}

namespace {

using widgetstest::Calls;
using widgetstest::Method;
using widgetstest::New;
using zk::Value;

double Num(testsupport::GameHarness& game, const Value& holder, const char* name) {
    return game.Member(holder, name).Real();
}
void Set(testsupport::GameHarness& game, const Value& holder, const char* name, const Value& value) {
    game.Call("variable_struct_set", {holder, Value::String(name), value});
}
Value Array(std::initializer_list<double> values) {
    Value out = zk::NewArray();
    int32_t i = 0;
    for (double v : values) zk::Store(out, i++, v);
    return out;
}
std::vector<Value> Capsules(testsupport::GameHarness& game, const Value& machine) {
    const Value list = game.Member(machine, "mCapsules");
    std::vector<Value> out;
    for (int32_t i = 0; i < game.Call("array_length", {list}).Int(); ++i) out.push_back(zk::At(list, i));
    return out;
}
// Positions as the tests read them: 0 and 1 are the place on the floor, 2 the height, 3 the depth
// used for sorting, 4 the rotation and 5 the image number.
double Field(const Value& capsule, int32_t i) { return zk::At(capsule, i).Real(); }
// The capsules' six fields each, to compare two machines' layouts.
std::vector<std::vector<double>> Layout(const std::vector<Value>& caps) {
    std::vector<std::vector<double>> out;
    for (const Value& c : caps) {
        out.emplace_back();
        for (int32_t f = 0; f < 6; ++f) out.back().push_back(Field(c, f));
    }
    return out;
}
// Keeps the call order. The arguments follow draw_sprite_ext: sprite, image, x, y, x scale, y
// scale, rotation, colour, alpha; so args[2] and args[3] are the place and args[6] the rotation.
std::vector<widgetstest::Drawn> SpriteDraws(double sprite) {
    std::vector<widgetstest::Drawn> out;
    for (const auto& d : Calls("draw_sprite_ext"))
        if (d.args[0] == sprite) out.push_back(d);
    return out;
}

TEST(HarnessCustomisationElements, TheMachineFoldsItsAngleOncePerDraw) {
    widgetstest::Game g;
    // One Draw is made for each expected value. The rows fix the threshold at exactly 360: 359.5
    // stays, 360 becomes 0, and 740 is still 380 after the first draw and 20 after the second.
    struct Row {
        double start;
        std::vector<double> afterEachDraw;
    } rows[] = {
        {0, {0}},
        {359.5, {359.5}},
        {360, {0}},
        {400, {40}},
        {740, {380, 20}},  // one turn taken off per draw, not all at once
    };
    const Value machine = New(zkc_Script_GachaponMachine_code);
    for (const Row& row : rows) {
        Set(g.game, machine, "mAngle", row.start);
        for (double expected : row.afterEachDraw) {
            Method(g.game, machine, "Draw");
            EXPECT_DOUBLE_EQ(Num(g.game, machine, "mAngle"), expected) << "from " << row.start;
        }
    }
}

// Takes the place of the built-in: the call is noted under the built-in's name, so Calls finds it,
// and nothing is painted. A result is set because the caller receives one.
void RecordSurfaceDraw(RValue& r, CInstance*, CInstance*, int argc, RValue* args) {
    widgetstest::detail::Record("draw_surface_ext", argc, args);
    Result_SetReal(r, 0);
}

// The work surface's size is read from the machine at its first draw: the
// slices stand about its centre and the surface is placed centred on the
// machine, outline and body alike; the capsules sit in the globe.
TEST(HarnessCustomisationElements, TheMachineDrawsAboutItsSurfacesSize) {
    widgetstest::Game g;
    widgetstest::detail::Replace("draw_surface_ext", RecordSurfaceDraw);
    const double x = 100, y = 80, scale = 1.5;
    struct Row {
        double w, h;
    } rows[] = {{200, 256}, {100, 128}};
    for (const Row& row : rows) {
        widgetstest::g_drawn.clear();
        // Each row needs a new machine, since one that has drawn already has its surface and would
        // not take up the new size.
        const Value machine = New(zkc_Script_GachaponMachine_code);
        Set(g.game, machine, "mSurfaceW", row.w);
        Set(g.game, machine, "mSurfaceH", row.h);
        Set(g.game, machine, "x", x);
        Set(g.game, machine, "y", y);
        Set(g.game, machine, "mScale", scale);
        Method(g.game, machine, "Draw");
        EXPECT_EQ(g.game.Call("surface_get_width", {g.game.Member(machine, "mSurface")}).Real(), row.w);
        const auto base = SpriteDraws(spr::s_GachaponSlices.index);
        // At least 53, as only the first pass over the slices is checked. Each slice sits one
        // pixel above the last: slice 0 at y 190, slice 52 at 138.
        ASSERT_GE(base.size(), 53u) << row.w;
        for (int i = 0; i < 53; ++i) {
            EXPECT_EQ(base[i].args[1], i);
            EXPECT_EQ(base[i].args[2], row.w / 2) << "slice " << i;
            EXPECT_EQ(base[i].args[3], 190 - i) << "slice " << i;
        }
        const auto surfaces = Calls("draw_surface_ext");
        ASSERT_EQ(surfaces.size(), 18u);  // two outlines of eight, two bodies
        for (size_t i = 0; i < surfaces.size(); ++i) {
            // Each group of nine is eight outline draws and then the body, so the bodies are draws
            // 8 and 17, and i % 9 gives the offset's row: draw 12 uses offset 3.
            const bool body = i == 8 || i == 17;
            const double* d = body ? nullptr : customisation::kOutlineOffsets[i % 9];
            // The distance from corner to centre grows with the scale. For the 200 by 256 surface
            // at scale 1.5 the body's corner is at 100 - 100 * 1.5 = -50 and 80 - 128 * 1.5 =
            // -112.
            EXPECT_DOUBLE_EQ(surfaces[i].args[1], x - (row.w / 2 + (d ? d[0] : 0)) * scale) << row.w << ", draw " << i;
            EXPECT_DOUBLE_EQ(surfaces[i].args[2], y - (row.h / 2 + (d ? d[1] : 0)) * scale) << row.w << ", draw " << i;
            EXPECT_EQ(surfaces[i].args[6], body ? c_white : customisation::kOutlineColour);
        }
        const std::vector<Value> caps = Capsules(g.game, machine);
        const auto drawn = SpriteDraws(spr::s_CapsuleSmall.index);
        ASSERT_EQ(drawn.size(), caps.size());
        // Entry i pairs with draw i because Draw leaves the list in the order it draws. Half the
        // width cancels out of x but not out of y, where the surface's height is also squeezed by
        // 0.65: fields 1 and 2 at 0 and -61 give 80 - 192 + 129 * 0.975 = 13.775.
        for (size_t i = 0; i < caps.size(); ++i) {
            // At angle 0: surface x = floor x + w / 2, surface y = z + height + 190.
            EXPECT_NEAR(drawn[i].args[2], x + Field(caps[i], 0) * scale, 1e-9);
            EXPECT_NEAR(drawn[i].args[3],
                        y - row.h / 2 * scale + (Field(caps[i], 1) + Field(caps[i], 2) + 190) * scale * 0.65, 1e-9);
        }
        Method(g.game, machine, "Cleanup");
    }
}

TEST(HarnessCustomisationElements, CapsulesKeepApartInEverySeededLayout) {
    widgetstest::Game g;
    for (double seed : {1.0, 7.0, 42.0, 1234.0, 99999.0}) {
        // The constructor places the capsules, so the seed has to be set before the machine is
        // made.
        g.game.Call("random_set_seed", {Value(seed)});
        const std::vector<Value> caps = Capsules(g.game, New(zkc_Script_GachaponMachine_code));
        ASSERT_EQ(caps.size(), 50u);
        for (size_t i = 0; i < caps.size(); ++i) {
            EXPECT_GE(Field(caps[i], 0), -30);
            EXPECT_LE(Field(caps[i], 0), 30);
            EXPECT_GE(Field(caps[i], 2), -100);
            EXPECT_LE(Field(caps[i], 2), -61);
            EXPECT_LE(std::abs(Field(caps[i], 4)), 45);
            EXPECT_TRUE(Field(caps[i], 5) >= 0 && Field(caps[i], 5) <= 4);
            for (size_t j = 0; j < i; ++j) {
                const double d = std::hypot(Field(caps[i], 0) - Field(caps[j], 0), Field(caps[i], 1) - Field(caps[j], 1));
                // Two capsules clash only when close both on the floor and in height. At a floor
                // distance of 5, heights -70 and -78 pass, being 8 apart, while -70 and -77 fail.
                // With j below i, each of the 1225 pairs is tested once.
                EXPECT_FALSE(d < 11 && std::abs(Field(caps[i], 2) - Field(caps[j], 2)) < 8)
                    << "seed " << seed << ": capsules " << j << " and " << i;
            }
        }
    }
}

TEST(HarnessCustomisationElements, CapsulesAreSortedBackToFrontAndDrawnOnlyWhenAsked) {
    widgetstest::Game g;
    const Value machine = New(zkc_Script_GachaponMachine_code);
    struct Row {
        double angle;
        double xWeight, zWeight;  // depth = x * weight + z * weight
    } rows[] = {{0, 0, 1}, {90, -1, 0}};
    for (const Row& row : rows) {
        for (bool capsules : {true, false}) {
            widgetstest::g_drawn.clear();
            Set(g.game, machine, "mAngle", row.angle);
            Set(g.game, machine, "mDrawCapsule", Value::Bool(capsules));
            Method(g.game, machine, "Draw");
            // Read after Draw, which brings the depths and the order up to date. This holds with
            // mDrawCapsule off too, so the checks below run in both cases.
            const std::vector<Value> caps = Capsules(g.game, machine);
            for (size_t i = 0; i < caps.size(); ++i) {
                EXPECT_NEAR(Field(caps[i], 3), Field(caps[i], 0) * row.xWeight + Field(caps[i], 1) * row.zWeight, 1e-9);
                if (i > 0) { EXPECT_LE(Field(caps[i - 1], 3), Field(caps[i], 3) + 1e-9) << "angle " << row.angle << ", entry " << i; }
            }
            const auto drawn = SpriteDraws(spr::s_CapsuleSmall.index);
            ASSERT_EQ(drawn.size(), capsules ? 50u : 0u) << "angle " << row.angle;
            if (capsules) {
                // Back to front: the first capsule drawn is the first entry.
                EXPECT_EQ(drawn[0].args[1], Field(caps[0], 5));
                EXPECT_EQ(drawn[0].args[6], Field(caps[0], 4));
            }
        }
    }
}

TEST(HarnessCustomisationElements, TheRingHoldsSixSawsNoNeighbourRepeated) {
    widgetstest::Game g;
    const Value save = g.game.Global("saveData");
    // Three saws to choose from and none excluded leave enough choice to keep neighbours
    // different. The filling is random, hence several rounds.
    Set(g.game, save, "unlockedVudirivud", Array({0, 3, 7}));
    Set(g.game, save, "excludedVudirivud", Array({}));
    const Value ring = New(zkc_Script_MultiSawbladeDisplay_code);
    for (int round = 0; round < 5; ++round) {
        Method(g.game, ring, "UpdateVudirivud");
        const Value saws = g.game.Member(ring, "mVudirivud");
        ASSERT_EQ(g.game.Call("array_length", {saws}).Real(), 6);
        EXPECT_EQ(Num(g.game, ring, "mAngleInterval"), 60);
        for (int32_t i = 1; i < 6; ++i) EXPECT_NE(zk::At(saws, i).Real(), zk::At(saws, i - 1).Real()) << "place " << i;
    }
    // Drawn at 28 units from its centre, 60 degrees apart, unrotated, at its scale.
    Set(g.game, ring, "x", 100.0);
    Set(g.game, ring, "y", 50.0);
    Set(g.game, ring, "mScale", 1.5);
    widgetstest::g_drawn.clear();
    Method(g.game, ring, "Draw");
    const auto draws = Calls("draw_sprite_ext");
    ASSERT_EQ(draws.size(), 6u);
    // Read after the draw, so the angles below use the same elapsed time as the recorded places.
    const double elapsed = Num(g.game, ring, "mElapsed");
    for (size_t i = 0; i < draws.size(); ++i) {
        // The ring turns 100 degrees per unit of elapsed time, and the sine is subtracted because
        // y grows downwards. At elapsed 0, saw 1 stands at 60 degrees: x = 100 + 14 = 114, y = 50
        // - 24.25 = 25.75. The scale of 1.5 enlarges the saws but not the radius of 28.
        const double a = (elapsed * -100 + 60.0 * i) * M_PI / 180;
        EXPECT_NEAR(draws[i].args[2], 100 + 28 * std::cos(a), 1e-4);
        EXPECT_NEAR(draws[i].args[3], 50 - 28 * std::sin(a), 1e-4);
        EXPECT_EQ(draws[i].args[4], 1.5);
        EXPECT_EQ(draws[i].args[6], 0);
    }
    // One saw left to choose from fills every place with it.
    Set(g.game, save, "excludedVudirivud", Array({0, 3}));
    Method(g.game, ring, "UpdateVudirivud");
    const double seven = widgetstest::Script(zkc_Script_get_sawblade_sprite, {Value(7.0)}).Real();
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(zk::At(g.game.Member(ring, "mVudirivud"), i).Real(), seven);
}

TEST(HarnessCustomisationElements, ThePreviewShowsASawTheRingOrTheDie) {
    widgetstest::Game g;
    const Value save = g.game.Global("saveData");
    Set(g.game, save, "unlockedVudirivud", Array({0, 3, 7}));
    // Saved before the preview is made, because its constructor takes the choice from the save. -2
    // stands for everything and -1 for random; from 0 up it is one saw blade.
    Set(g.game, save, "sawbladeIndex", -2.0);
    const Value preview = New(zkc_Script_SawbladeDisplay_code);
    Set(g.game, preview, "x", 80.0);
    Set(g.game, preview, "y", 60.0);
    EXPECT_EQ(Num(g.game, preview, "mSawbladeIndex"), -2);
    EXPECT_EQ(Num(g.game, preview, "mSprite"), -4);

    // Everything: the ring about the preview's place at 1.5, new saws only on the beat.
    const Value ring = g.game.Member(preview, "mMultiSaw");
    // A copy of the six entries, so the comparison still has the old saws even if the ring refills
    // its array in place.
    const Value before = g.game.Call("array_create", {Value(0.0)});
    g.game.Call("array_copy", {before, Value(0.0), g.game.Member(ring, "mVudirivud"), Value(0.0), Value(6.0)});
    Method(g.game, preview, "Draw");
    EXPECT_EQ(Num(g.game, ring, "mScale"), 1.5);
    EXPECT_EQ(Num(g.game, ring, "x"), 80);
    EXPECT_TRUE(g.game.Call("array_equals", {before, g.game.Member(ring, "mVudirivud")}).Real());
    // Moved off the resting 3.5 so that the beat's reset shows.
    Set(g.game, preview, "mScale", 3.0);
    bool changed = false;
    // A random refill can happen to repeat the old arrangement, so up to eight beats are allowed
    // for a change to appear.
    for (int beat = 0; beat < 8 && !changed; ++beat) {
        Method(g.game, preview, "OnBeat");
        changed = !g.game.Call("array_equals", {before, g.game.Member(ring, "mVudirivud")}).Real();
    }
    EXPECT_TRUE(changed) << "the beat refills the ring";
    EXPECT_EQ(Num(g.game, preview, "mScale"), 3.5) << "and restores the resting scale";

    // A saw blade: its own sprite, bobbing about y + 3, at the preview's scale and colour.
    Method(g.game, preview, "SetSprite", {Value(3.0)});
    // Colour 0 is black, which an untinted white draw could not be mistaken for.
    Set(g.game, preview, "mColor", 0.0);
    widgetstest::g_drawn.clear();
    Method(g.game, preview, "Draw");
    const double three = widgetstest::Script(zkc_Script_get_sawblade_sprite, {Value(3.0)}).Real();
    const auto saw = SpriteDraws(three);
    ASSERT_EQ(saw.size(), 1u);
    EXPECT_EQ(saw[0].args[2], 80);
    // The place is 60 + 3 = 63, and the sine moves it by at most 1 either way, so y stays between
    // 62 and 64.
    EXPECT_NEAR(saw[0].args[3], 63 + std::sin(Num(g.game, preview, "mGeneralElapsed") * 5), 1e-9);
    EXPECT_EQ(saw[0].args[4], 3.5);
    EXPECT_EQ(saw[0].args[7], 0) << "tinted by mColor";

    // Random: the die 15 below the centre.
    Method(g.game, preview, "SetSprite", {Value(-1.0)});
    Method(g.game, preview, "Draw");
    const Value dice = g.game.Member(preview, "mDice");
    EXPECT_EQ(Num(g.game, dice, "x"), 80);
    EXPECT_EQ(Num(g.game, dice, "y"), 75);

    Method(g.game, preview, "Cleanup");
    EXPECT_TRUE(widgetstest::Undefined(g.game.Member(preview, "mDice")));
    EXPECT_TRUE(widgetstest::Undefined(g.game.Member(preview, "mMultiSaw")));
}

// The unlock page before Init holds all its members, the title text empty.
// Init asks the has-item function at each of the four elements that show
// it, after the machine has drawn its capsules, so a seeded run draws as a
// machine followed by four questions does.
TEST(HarnessCustomisationElements, TheUnlockPageAsksForItemsAfterTheMachineAtEachElement) {
    widgetstest::Game g;
    // The expected list below must be in alphabetical order too, as the two are compared entry by
    // entry.
    const auto names = [&](const Value& s) {
        std::vector<std::string> out;
        const Value list = g.game.Call("variable_struct_get_names", {s});
        for (int32_t i = 0; i < g.game.Call("array_length", {list}).Int(); ++i) out.push_back(widgetstest::Text(zk::At(list, i)));
        std::sort(out.begin(), out.end());  // the names come unordered
        return out;
    };
    const Value type = g.game.Call("asset_get_index", {Value::String("ItemUnlockPage")});
    const auto page = [&] {
        return widgetstest::Script(zkc_Script_widgets_test_new,
                                   {type, New(zkc_Script_UIContainer_code, {Value(160.0), Value(160.0)})});
    };
    const Value fresh = page();
    EXPECT_EQ(names(fresh), (std::vector<std::string>{"mGachapon", "mGetUnlockCostFunc", "mHasItemToUnlockFunc", "mNewItemLabel",
                                                      "mNewItemLabelText", "mOnUnlockFunc", "mPage", "mTicketCost",
                                                      "mTicketCount", "mUnlockButton"}));
    EXPECT_EQ(widgetstest::Text(g.game.Member(fresh, "mNewItemLabelText")), "");

    for (double seed : {3.0, 4242.0}) {
        SCOPED_TRACE(seed);
        g.game.Call("random_set_seed", {Value(seed)});
        // The reference run: from the same seed, one machine, then four draws with the range the
        // has-item script uses, then one further draw. Changing this order or a range would make
        // the expected values meaningless.
        const std::vector<Value> expectedCaps = Capsules(g.game, New(zkc_Script_GachaponMachine_code));
        ASSERT_EQ(expectedCaps.size(), 50u);
        std::vector<double> expectedDraws;
        for (int i = 0; i < 4; ++i) expectedDraws.push_back(g.game.Call("irandom", {Value(999.0)}).Real());
        // The draw after the four questions shows where the generator stands: one draw too many or
        // too few inside Init would make this value differ from its counterpart.
        const double expectedNext = g.game.Call("irandom", {Value(999999.0)}).Real();

        // The page is made before the seed is set, so anything its construction draws cannot
        // disturb the comparison; only Init runs between the seed and the closing draw.
        const Value unlock = page();
        g_hasItemAsked = 0;
        g_hasItemDraws.clear();
        g.game.Call("random_set_seed", {Value(seed)});
        Method(g.game, unlock, "Init",
               {zk::MakeMethod(zkc_Script_test_unlock_has_item), Value::String("NEW"), zk::MakeMethod(zkc_Script_test_unlock_nothing),
                zk::MakeMethod(zkc_Script_test_unlock_nothing)});
        const double next = g.game.Call("irandom", {Value(999999.0)}).Real();
        EXPECT_EQ(g_hasItemAsked, 4);
        // Equal values prove the order as well as the number: a question asked before the capsules
        // were placed would receive a value that belongs to the machine, and the layout compared
        // below would shift with it.
        EXPECT_EQ(g_hasItemDraws, expectedDraws);
        EXPECT_EQ(next, expectedNext);
        EXPECT_EQ(Layout(Capsules(g.game, g.game.Member(unlock, "mGachapon"))), Layout(expectedCaps));
        EXPECT_EQ(widgetstest::Text(g.game.Member(g.game.Member(unlock, "mNewItemLabel"), "mText")), "NEW");
    }
}

}  // namespace
