// The play backgrounds' effects drawn into a panel's surface and read back:
// tiled rows, the scoring gauge's levels and colours, the snow and stars in
// two copies a sprite height apart, and the planet's surface kept inside
// its disc.
#include "game/progression/ProgressionTestSupport.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace progressiontest;

struct HarnessProgressionDrawing : ::testing::Test {
    TempDir dir;
    GameHarness game{{{"ZENTRIK_START_STATE", "TestProgressionDrawState"}, {"ZENTRIK_SAVE_DIR", dir.path.c_str()}}, "-noaudio"};
    void SetUp() override {
        ASSERT_TRUE(game.Started()) << game.Error();
        game.Frames(2);
    }
    // Draws the effect (or, with fx null, the tiling of a row) in the next frame.
    void Paint(CompiledScriptFunction fx, double variant, double value) {
        game.SetGlobal("testFx", zk::MakeMethod(fx));
        game.SetGlobal("testVariant", Value(variant));
        game.SetGlobal("testValue", Value(value));
        game.Frames(1);
    }
    // The surface's colour at a panel pixel, as 0xRRGGBB.
    uint32_t Pixel(int x, int y) {
        const auto c = static_cast<uint32_t>(game.Call("surface_getpixel", {game.Global("testSurface"), Value(x), Value(y)}).Real());
        return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    }
    // The share of sampled surface pixels that differ from the cleared fill.
    double Coverage() {
        const Value buffer = game.Call("buffer_create", {Value(420.0 * 570 * 4), Value(0.0), Value(1.0)});
        game.Call("buffer_get_surface", {buffer, game.Global("testSurface"), Value(0.0)});
        int drawn = 0, all = 0;
        for (int y = 0; y < 570; y += 10)
            for (int x = 0; x < 420; x += 10, ++all) {
                const double r = game.Call("buffer_peek", {buffer, Value((y * 420.0 + x) * 4), Value(1.0)}).Real();
                const double g = game.Call("buffer_peek", {buffer, Value((y * 420.0 + x) * 4 + 1), Value(1.0)}).Real();
                drawn += r != 0x40 || g != 0x40;
            }
        game.Call("buffer_delete", {buffer});
        return static_cast<double>(drawn) / all;
    }
    // A colour number (red in the low byte) as 0xRRGGBB.
    static uint32_t Rgb(uint32_t c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
};

TEST_F(HarnessProgressionDrawing, TiledRowsAndTheScoringGauge) {
    for (int row : {3, 15}) {
        game.SetGlobal("testFx", Value::Undefined());
        game.SetGlobal("testTile", Value(static_cast<double>(row)));
        game.Frames(1);
        const Value tile = game.Member(zk::At(game.Global("backgrounds"), row), "bgTile");
        const int w = static_cast<int>(game.Call("sprite_get_width", {tile}).Real()) * 3;
        const int h = static_cast<int>(game.Call("sprite_get_height", {tile}).Real()) * 3;
        // the tiling repeats every three times the tile's size, from the top-left corner
        for (auto [x, y] : {std::pair{1, 1}, std::pair{w / 2, h / 3}, std::pair{w - 2, h - 2}})
            EXPECT_EQ(Pixel(x, y), Pixel(x + w, y + h)) << row << " " << x << "," << y;
        EXPECT_NE(Pixel(1, 1), 0x404040u) << row;
    }
    game.SetGlobal("testTile", Value::Undefined());
    const Value row18 = zk::At(game.Global("backgrounds"), 18);
    struct Case {
        double score, level;  // the gauge's level in units
        uint32_t fillAbove, gauge, bar0;
        double epsilon = 0;  // the comparison epsilon a script set (0: the default)
        uint32_t top = 0;    // the panel's top-left colour (0: not checked)
    } cases[] = {
        {25, 145, 0x9AB78E, 0xE3E3E3, 0xCBD2C8},
        {100, 190, 0xE3E3E3, 0x9AB78E, 0xB3C3AC},
        {199, 11.8, 0xE3E3E3, 0x9AB78E, 0xB3C3AC},
        // "a whole hundred" is within the runtime's comparison epsilon
        {100.3, 189.46, 0xE3E3E3, 0x9AB78E, 0xB3C3AC, 0.5, 0xE3E3E3},
        {100.3, 189.46, 0xE3E3E3, 0x9AB78E, 0xB3C3AC, 0, 0x404040},
    };
    const double epsilon = game.Call("math_get_epsilon").Real();
    for (const Case& c : cases) {
        if (c.epsilon > 0) game.Call("math_set_epsilon", {Value(c.epsilon)});
        Paint(zkc_Script_scoringgauge_fx, 0, c.score);
        game.Call("math_set_epsilon", {Value(epsilon)});
        if (c.top) { EXPECT_EQ(Pixel(70, 10), c.top) << c.score << " " << c.epsilon; }
        EXPECT_EQ(zk::At(game.Member(row18, "bgColor"), 0).Real(), c.fillAbove) << c.score;
        EXPECT_EQ(zk::At(game.Member(row18, "barColor"), 0).Real(), c.bar0) << c.score;
        const int levelPx = static_cast<int>(std::round(c.level * 3));
        EXPECT_EQ(Pixel(70, 568), Rgb(c.gauge)) << c.score;  // below the level: the gauge's colour
        if (levelPx + 40 < 570) { EXPECT_EQ(Pixel(400, levelPx + 40), Rgb(c.gauge)) << c.score; }
        if (levelPx > 60) { EXPECT_NE(Pixel(400, levelPx - 60), Rgb(c.gauge)) << c.score; }
        // at exactly a hundred the whole panel is first filled with the other colour
        if (c.score == 100) { EXPECT_EQ(Pixel(70, 10), 0xE3E3E3u); }
        if (c.score == 25) { EXPECT_EQ(Pixel(70, 10), 0x404040u); }  // above: the panel's own fill shows
    }
}

TEST_F(HarnessProgressionDrawing, SnowAndStarsComeInTwoCopiesAndThePlanetKeepsItsSurfaceInside) {
    struct Layer {
        CompiledScriptFunction fx;
        int32_t sprite;
    } layers[] = {{zkc_Script_holidays_fx, 47}, {zkc_Script_starfield_fx, 61}};
    for (const Layer& l : layers) {
        const int h = static_cast<int>(game.Call("sprite_get_height", {zk::SpriteId{l.sprite}.AsValue()}).Real()) * 3;
        ASSERT_GE(h, 570) << l.sprite;  // one copy covers the panel between the two
        // As the layer scrolls and wraps, the part of the panel it covers
        // stays about the same: the second copy fills what the first leaves.
        double least = 1e9, most = 0;
        for (int sample = 0; sample < 3; ++sample) {
            Paint(l.fx, 0, 25);
            const double drawn = Coverage();
            least = std::min(least, drawn);
            most = std::max(most, drawn);
            game.Frames(120);
        }
        EXPECT_GT(least, 0) << l.sprite;
        EXPECT_GE(least, most * 0.5) << l.sprite << " " << least << " " << most;
    }
    // The planet's surface shows inside the disc only; outside it the
    // panel's fill stays and its alpha is whole again.
    Paint(zkc_Script_terra_surface_fx, 0, 190);
    if (const char* look = std::getenv("PROGRESSION_CAPTURE_DIR")) {  // set by hand to look at it
        game.Call("surface_save", {game.Global("testSurface"), Value::String("terra.png")});
        std::filesystem::copy_file(dir.File("terra.png"), std::string(look) + "/terra.png",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    EXPECT_EQ(Pixel(3, 3), 0x404040u);
    EXPECT_EQ(Pixel(416, 566), 0x404040u);
    EXPECT_NE(Pixel(210, 285), 0x404040u);
    const double alpha = game.Call("surface_getpixel_ext", {game.Global("testSurface"), Value(3.0), Value(3.0)}).Real();
    EXPECT_EQ(static_cast<uint32_t>(alpha) >> 24, 255u);
}

}  // namespace
