// The beat bars in the real game: each type's choreography as (beat or
// half-beat, measure) -> range, amplitude, weight and descent; the jitter
// and sinking of Update; and the row drawn into a captured frame.
#include "game/entities/EntitiesTestSupport.h"
#include "music/Music.h"

#include <cmath>

// Drives the bar scripts from outside and compares what they leave behind with tabulated numbers.
// Two tests build a row through the Bars helper, overwrite its members, call OnBeat, OnHalfBeat or
// Update directly and read the members back. The drawing test instead hands its row to a small
// game state through the global testMusicBars and measures pixels, so the global has to be set
// before the frame that is captured. Each test starts its own harness and runs two frames before
// it builds a row.
ZK_VARIABLE(testMusicBars)
ZK_VARIABLE(Draw)
ZK_VARIABLE(OnDraw)
ZK_VARIABLE(OnEvent)
ZK_FUNCTION(draw_clear)
ZK_FUNCTION(is_struct)

// A screen that shows only the bars in the global testMusicBars, on black.
ZK_METHOD(TestMusicBarsState, OnDraw) {
    // Clearing to black first means that a bright pixel in the capture can only come from the
    // bars.
    fn.call(fun::draw_clear, 0.0);
    const zk::Value bars = zk::global[var::testMusicBars];
    // The state already draws during the two frames run before the test stores a row, so the
    // global is checked before Draw is called on it. Only Draw is called here, never Update, which
    // leaves the stored heights as the test set them.
    if (fn.call(fun::is_struct, bars)) fn.callOn(bars, var::Draw);
}
// An empty handler: an event that reaches this state changes nothing on the screen.
ZK_METHOD(TestMusicBarsState, OnEvent) {}
ZK_CONSTRUCTOR(TestMusicBarsState) {
    // The two methods are handed to the GameState constructor under the names OnDraw and OnEvent,
    // so the state runs these bodies.
    fn.constructor(zkc_Script_GameState_code, {{var::OnDraw, zkc_Method_TestMusicBarsState_OnDraw},
                                               {var::OnEvent, zkc_Method_TestMusicBarsState_OnEvent}});
}

namespace {

using namespace entitiestest;

enum class Type { Play, Glitch, Menu };
// Any type other than Play and Glitch falls through to the menu's constructor, so a new enumerator
// needs its own branch here.
const zk::Code& Constructor(Type type) {
    return type == Type::Play ? zkc_Script_BgMusicBars_code
           : type == Type::Glitch ? zkc_Script_BgMusicBarsGlitchMode_code
                                  : zkc_Script_BgMusicBarsMenu_code;
}

// Builds the two-element array that mRange holds: the low end at index 0, the high end at index 1.
Value Pair(double a, double b) {
    Value pair = zk::NewArray();
    zk::Store(pair, 0, Value(a));
    zk::Store(pair, 1, Value(b));
    return pair;
}

// Before each call the bars hold values no row uses, so that a value a row
// leaves unchanged shows: range [30, 31], amplitude 0.42, descent 7.
constexpr double kPresetLow = 30, kPresetHigh = 31, kPresetAmp = 0.42, kPresetDescent = 7;

// One call and the state expected after it. A height is a whole number from low to high, times
// amp, times weight: beat 0 of Play gives 25 x 0.75 x 0.75 = 14.0625 up to 65 x 0.75 x 0.75 =
// 36.5625.
struct BarCase {
    Type type;
    bool half;      // OnHalfBeat, else OnBeat
    double number;  // the beat or half-beat
    double low, high, amp, weight, descent;
    // Where this is false the zeros in the expected columns are fillers: the test compares with
    // the presets and moves on before it reads them.
    bool rerolls = true;  // false: the call changes nothing
};
// Measures: beat / 4 + 1, half-beat / 8 + 1.
const BarCase kCases[] = {
    {Type::Play, false, 0, 25, 65, 0.75, 0.75, 50},                  // measure 1, an even beat
    {Type::Play, false, 3, 25, 65, 0.75, 1, 50},                     // measure 1, odd
    {Type::Play, false, 316, 25, 65, 0.75, 0.75, 50},                // measure 80
    {Type::Play, false, 80, 25, 65, kPresetAmp, 0.75, 50},           // 21: the amplitude kept
    {Type::Play, false, 303, 25, 65, kPresetAmp, 1, 50},             // 76
    {Type::Play, false, 156, 50, 65, 0.65, 1, 50},                   // 40: weight 1 on even beats too
    {Type::Play, false, 157, 50, 65, 0.65, 1, 50},                   // 40, odd
    {Type::Play, false, 68, 50, 65, 0.95, 0.75, 50},                 // 18
    {Type::Play, false, 269, 50, 65, 0.95, 1, 50},                   // 68
    {Type::Play, false, 100, 25, 65, 1, 0.75, 50},                   // 26: any other
    {Type::Play, false, 320, 25, 65, 1, 0.75, 50},                   // 81
    {Type::Play, true, 160, 45, 55, 1, 1, 0},                        // 21: held
    {Type::Play, true, 607, 45, 55, 1, 1, 0},                        // 76
    {Type::Play, true, 8, 0, 0, 0, 0, 0, false},                     // 2: nothing
    {Type::Glitch, false, 31, 25, 65, 0.75, 1, 50},                  // 8
    {Type::Glitch, false, 32, 50, 65, 1, 0.75, 50},                  // 9
    {Type::Glitch, false, 36, 25, 65, 0.5, 0.75, 50},                // 10
    {Type::Glitch, false, 63, 25, 65, 0.5, 1, 50},                   // 16
    {Type::Glitch, false, 64, 50, 55, 1, 0.75, 50},                  // 17
    {Type::Glitch, false, 72, 25, 65, 1.12, 0.75, 50},               // 19
    {Type::Glitch, false, 104, 50, 65, 1, 0.75, 50},                 // 27
    {Type::Glitch, false, 108, 25, 65, 0.75, 0.75, 50},              // 28
    {Type::Glitch, false, 84, 25, 65, 0.75, 0.75, 50},               // 22
    {Type::Glitch, false, 112, 50, 65, 1, 0.75, 50},                 // 29
    {Type::Glitch, false, 144, 25, 65, 1, 0.75, 50},                 // 37: any other
    {Type::Glitch, false, 208, 25, 65, 0.7, 0.75, 50},               // 53
    {Type::Glitch, false, 259, 40, 50, 1, 1, 50},                    // 65
    {Type::Glitch, true, 64, 45, 55, 0.5, 1, 0},                     // 9
    {Type::Glitch, true, 72, 0, 0, 0, 0, 0, false},                  // 10: nothing
    {Type::Glitch, true, 136, 50, 55, 1, 1, 0},                      // 18
    {Type::Glitch, true, 144, kPresetLow, kPresetHigh, 1.12, 1, 0},  // 19: the range kept
    {Type::Glitch, true, 160, 45, 55, 0.5, 1, 0},                    // 21
    {Type::Glitch, true, 175, kPresetLow, kPresetHigh, 0.75, 1, 0},  // 22
    {Type::Glitch, true, 230, 50, 65, 1, 1, 0},                      // 29
    {Type::Glitch, true, 288, 0, 0, 0, 0, 0, false},                 // 37
    {Type::Menu, false, 84, 25, 65, 0.95, 0.75, 50},
    {Type::Menu, false, 157, 25, 65, 0.95, 1, 50},
    {Type::Menu, true, 160, 0, 0, 0, 0, 0, false},
};

// One row of bars living in a running game, with typed access to its script members. It keeps only
// a reference to the harness, which must therefore outlive it.
class Bars {
public:
    Bars(GameHarness& g, Type type) : game(g), bars(New(Constructor(type))) {}
    double Number(const char* name) { return game.Member(bars, name).Real(); }
    // Copies the script array into a vector, so the result can be compared whole and does not
    // follow later changes to the row.
    std::vector<double> Heights() {
        const Value heights = game.Member(bars, "mHeights");
        std::vector<double> out;
        const int32_t n = game.Call("array_length", {heights}).Int();
        for (int32_t i = 0; i < n; ++i) out.push_back(zk::At(heights, i).Real());
        return out;
    }
    // Replaces the whole array with 28 equal heights, the number the row's mBarCount starts with.
    // Equal starting values make any later difference between bars the work of the jitter.
    void SetHeights(double h) {
        Value heights = zk::NewArray();
        for (int32_t i = 0; i < 28; ++i) zk::Store(heights, i, Value(h));
        Set(game, bars, "mHeights", heights);
    }
    GameHarness& game;
    Value bars;
};

// Each table row gets a new Bars object, so nothing carries over from one case to the next.
TEST(HarnessMusicBars, EachTypesChoreographyGivesItsRangeAmplitudeWeightAndDescent) {
    GameHarness game({{"ZENTRIK_START_STATE", "TestEntitiesState 0 -1"}, {"ZENTRIK_BUS_LOG", "1"}}, "-noaudio");
    ASSERT_TRUE(game.Started()) << game.Error();
    game.Frames(2);
    // A fixed seed makes the random heights repeat from run to run, so the check that the draws
    // differ cannot fail by chance on one run and pass on another.
    game.Call("random_set_seed", {Value(85.0)});
    {
        Bars fresh(game, Type::Play);  // the members a new row starts with
        EXPECT_EQ(fresh.Number("mBarCount"), 28);
        EXPECT_EQ(fresh.Heights(), std::vector<double>(28, 0.0));
        EXPECT_EQ(fresh.Number("mColor"), 0xC7CFC4);
        EXPECT_EQ(fresh.Number("mDescentSpeed"), 50);
        EXPECT_EQ(fresh.Number("mHeightScale"), 1);
    }
    for (const BarCase& c : kCases) {
        const std::string what = std::string(c.half ? "half-beat " : "beat ") + std::to_string(c.number) + " of type " +
                                 std::to_string(static_cast<int>(c.type));
        Bars b(game, c.type);
        Set(game, b.bars, "mRange", Pair(kPresetLow, kPresetHigh));
        Set(game, b.bars, "mAmplitudeModifier", Value(kPresetAmp));
        Set(game, b.bars, "mDescentSpeed", Value(kPresetDescent));
        // A nonzero value that shows whether the call restarts the jitter's clock: a beat sets it
        // to 0, a half-beat leaves 0.01.
        Set(game, b.bars, "mElapsed", Value(0.01));
        Method(game, b.bars, c.half ? "OnHalfBeat" : "OnBeat", {Value(c.number)});
        const Value range = game.Member(b.bars, "mRange");
        if (!c.rerolls) {
            // A new row starts with all heights at 0, and no reroll in the table can give 0, so
            // zeros here prove that nothing was drawn.
            EXPECT_EQ(b.Heights(), std::vector<double>(28, 0.0)) << what;
            EXPECT_EQ(b.Number("mDescentSpeed"), kPresetDescent) << what;
            EXPECT_EQ(b.Number("mAmplitudeModifier"), kPresetAmp) << what;
            EXPECT_EQ(zk::At(range, 0).Real(), kPresetLow) << what;
            // Leaving here also keeps these rows away from the division below, where their weight
            // and amplitude of 0 would be the divisor.
            continue;
        }
        EXPECT_EQ(zk::At(range, 0).Real(), c.low) << what;
        EXPECT_EQ(zk::At(range, 1).Real(), c.high) << what;
        EXPECT_EQ(b.Number("mAmplitudeModifier"), c.amp) << what;
        EXPECT_EQ(b.Number("mDescentSpeed"), c.descent) << what;
        EXPECT_EQ(b.Number("mElapsed"), c.half ? 0.01 : 0.0) << what;
        // Every height is weight x a whole number of the range x amplitude;
        // the 28 draws are not all alike.
        const std::vector<double> heights = b.Heights();
        // Stops the test if the count is wrong, since the lowest and highest below mean nothing
        // for an empty list.
        ASSERT_EQ(heights.size(), 28u) << what;
        double lowest = 1e9, highest = -1e9;
        for (double h : heights) {
            // Undoes weight and amplitude to recover the number drawn. For half-beat 144 of
            // Glitch, 33.6 / (1 x 1.12) gives 30, the preset low end.
            const double base = h / (c.weight * c.amp);
            // The division leaves rounding errors, hence a tolerance instead of an exact
            // comparison.
            EXPECT_NEAR(base, std::round(base), 1e-9) << what << " " << h;
            lowest = std::min(lowest, base);
            highest = std::max(highest, base);
        }
        EXPECT_GE(lowest, c.low - 1e-9) << what;
        EXPECT_LE(highest, c.high + 1e-9) << what;
        // Fails if one draw were shared by all bars. In the rows that keep the preset range only
        // 30 and 31 are possible, so both have to turn up.
        EXPECT_LT(lowest, highest) << what;
    }
}

// Calls Update by hand with a chosen dt2, so the time that passes is exact. The jitter interval is
// 3/104 s, about 0.0288 s, which lies between the two frame lengths used.
TEST(HarnessMusicBars, UpdateSinksTheBarsAndJittersEveryThirtySecondNote) {
    GameHarness game({{"ZENTRIK_START_STATE", "TestEntitiesState 0 -1"}, {"ZENTRIK_BUS_LOG", "1"}}, "-noaudio");
    ASSERT_TRUE(game.Started()) << game.Error();
    game.Frames(2);
    Bars b(game, Type::Glitch);
    // A 60th of a second: no jitter yet, 5/6 of a unit down.
    b.SetHeights(10);
    game.SetGlobal("dt2", Value(1.0 / 60));
    Method(game, b.bars, "Update");
    // All bars must match exactly: 1/60 s is shorter than the jitter interval, so only the descent
    // of 50 a second acts and 10 becomes 9.1667.
    for (double h : b.Heights()) EXPECT_DOUBLE_EQ(h, 10 - 50.0 / 60);
    // Never below 0.
    b.SetHeights(0.5);
    // The elapsed time now reaches 1/30 s and a jitter can fire, but even 0.5 x 1.1 = 0.55 is less
    // than the 0.8333 of descent, so the result is 0 either way.
    Method(game, b.bars, "Update");
    EXPECT_EQ(b.Heights(), std::vector<double>(28, 0.0));
    // Two frames of a 30th: the jitter fires in both, one interval each.
    Set(game, b.bars, "mElapsed", Value(0.0));
    // High enough that the floor at 0 plays no part in the two steps that follow.
    b.SetHeights(40);
    game.SetGlobal("dt2", Value(1.0 / 30));
    Method(game, b.bars, "Update");
    Method(game, b.bars, "Update");
    // The remainder is carried over, not dropped: 0.0333 - 0.0288 leaves 0.0045, and the second
    // frame brings it to 0.0378 and leaves 0.0090. Resetting to 0 at each jitter would fail here.
    EXPECT_NEAR(b.Number("mElapsed"), 2.0 / 30 - 2 * (3.0 / 104), 1e-12);
    const std::vector<double> heights = b.Heights();
    for (double h : heights) {
        // With the factors at their extremes and 1.6667 of descent after each, the heights must
        // lie between about 25.99 and 44.90.
        EXPECT_GE(h, (40 * 0.81 - 50.0 / 30) * 0.9 - 50.0 / 30 - 1e-9);
        EXPECT_LE(h, (40 * 1.1 - 50.0 / 30) * 1.1 - 50.0 / 30 + 1e-9);
    }
    // The bars started equal, so a single factor applied to the whole row would leave them equal
    // and fail.
    EXPECT_NE(*std::min_element(heights.begin(), heights.end()), *std::max_element(heights.begin(), heights.end()));
}

TEST(HarnessMusicBars, TheRowIsDrawnAsTwentyEightBarsFifteenApartAndThreeTimesTheirHeightTall) {
    GameHarness game({{"ZENTRIK_START_STATE", "TestMusicBarsState"}, {"ZENTRIK_BUS_LOG", "1"}}, "-noaudio");
    ASSERT_TRUE(game.Started()) << game.Error();
    game.Frames(2);
    Bars b(game, Type::Play);
    Value heights = zk::NewArray();
    // Heights 10 to 37, all different, so a bar drawn in another's place shows up in the measured
    // heights.
    for (int32_t i = 0; i < 28; ++i) zk::Store(heights, i, Value(10.0 + i));
    Set(game, b.bars, "mHeights", heights);
    Set(game, b.bars, "mHeightScale", Value(2.0));
    // White, so that the one channel sampled below is far above its threshold wherever a bar is
    // drawn.
    Set(game, b.bars, "mColor", Value(16777215.0));
    // From here on the state finds a struct in the global, and the next frame draws it.
    game.SetGlobal("testMusicBars", b.bars);
    // A view of the frame's own size: a room unit is a frame pixel.
    const Value camera = game.Call("view_get_camera", {Value(0.0)});
    game.Call("camera_set_view_pos", {camera, Value(0.0), Value(0.0)});
    game.Call("camera_set_view_size", {camera, Value(540.0), Value(960.0)});
    game.Frames(1);
    const GameHarness::Frame f = game.Capture();
    ASSERT_GT(f.width, 0);
    // 28 bars at a pitch of 15 need 420 pixels, and the row's foot lies at y 570.
    ASSERT_GE(f.width, 420);
    ASSERT_GE(f.height, 570);
    auto lit = [&](int x, int y) { return f.At(x, y)[0] > 128; };
    // Along the row's foot: 28 runs 12 pixels wide, starting every 15.
    std::vector<int> starts;
    // A run starts where a lit pixel has a dark one to its left. Column 0 has no left neighbour
    // and needs its own case, because the first bar starts there.
    for (int x = 0; x < f.width; ++x)
        if (lit(x, 568) && (x == 0 || !lit(x - 1, 568))) starts.push_back(x);
    // Has to stop the test on a mismatch, because the loop below indexes starts up to 27.
    ASSERT_EQ(starts.size(), 28u);
    for (int i = 0; i < 28; ++i) {
        EXPECT_EQ(starts[i], 15 * i) << i;
        // Pixel 11 lit and 12 dark fix the width at 12 and leave a gap of 3; the last bar covers
        // 405 to 416.
        EXPECT_TRUE(lit(15 * i + 11, 568) && !lit(15 * i + 12, 568)) << i;
        // Standing on y 570, 3 x height x scale tall.
        int top = 569;
        while (top > 0 && lit(15 * i + 6, top - 1)) --top;
        // Climbing the bar's middle column from the foot ends at its highest lit pixel: y 510 for
        // bar 0, which is 60 tall, and y 348 for bar 27, which is 222 tall. One pixel is allowed
        // for rounding at the top edge.
        EXPECT_NEAR(570 - top, 3 * (10 + i) * 2, 1) << i;
        EXPECT_FALSE(lit(15 * i + 6, 570)) << i;
    }
}

}  // namespace
