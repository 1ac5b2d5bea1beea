// Drawing a play background into a panel (draw_background) and the effects
// nine of the catalogue's rows carry: snow, stars, waves and bubbles, dogs,
// the rooftop, the scoring gauge, breathing creatures, the castle and the
// planet with its scrolling surface. Positions are in panel units (the
// drawing helper triples them); motion follows current_time alone.
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "progression/Progression.h"

#include <cmath>
#include <cstdint>

// Draws one row of the global backgrounds catalogue into a panel, layer by layer from back to
// front, with optional effect scripts run between the layers. draw_background opens the panel,
// reads the row, calls up to three effects stored in that row, and closes the panel again. An
// effect takes a flag that selects the alternate look and a second number whose meaning depends on
// the effect. The effects keep no state between frames except the gauge, which writes new colours
// into its catalogue row. Order therefore matters: what is read from the row before an effect runs
// still has the old colours.
ZK_VARIABLE(backgrounds)
ZK_VARIABLE(saveData)
ZK_VARIABLE(bgColor)
ZK_VARIABLE(bgSprite)
ZK_VARIABLE(bgTile)
ZK_VARIABLE(cloudColor)
ZK_VARIABLE(barColor)
ZK_VARIABLE(barScale)
ZK_VARIABLE(barOffset)
ZK_VARIABLE(scoreColor)
ZK_VARIABLE(bgFxFunc)
ZK_VARIABLE(bgFxFunc2)
ZK_VARIABLE(bgFxFunc3)
ZK_VARIABLE(BeginDraw)
ZK_VARIABLE(EndDraw)
ZK_VARIABLE(Draw)
ZK_VARIABLE(width)
ZK_VARIABLE(height)
ZK_VARIABLE(mHeightScale)
ZK_VARIABLE(mColor)
ZK_VARIABLE(mTextColor)
ZK_VARIABLE(mScale)
ZK_VARIABLE(scoreDisplaySize)
ZK_VARIABLE(scoreDisplayOffsetX)
ZK_VARIABLE(scoreDisplayOffsetY)
ZK_BUILTIN_VARIABLE(current_time)
ZK_FUNCTION(sprite_get_height)
ZK_FUNCTION(sprite_get_width)
ZK_FUNCTION(sprite_get_uvs)
ZK_FUNCTION(draw_sprite_tiled_ext)
ZK_FUNCTION(shader_set)
ZK_FUNCTION(shader_get_uniform)
ZK_FUNCTION(shader_set_uniform_f)
ZK_FUNCTION(shader_reset)
ZK_FUNCTION(gpu_set_blendenable)
ZK_FUNCTION(gpu_set_colorwriteenable)
ZK_FUNCTION(gpu_set_blendmode_ext)
ZK_FUNCTION(gpu_set_blendmode_ext_sepalpha)
ZK_FUNCTION(gpu_set_alphatestenable)
ZK_FUNCTION(draw_set_alpha)
ZK_FUNCTION(draw_rectangle)

ZK_DECLARE_SCRIPT(draw_sprite_special);

using zk::Value;

namespace {

constexpr double kTau = 6.283185307179586;
constexpr int32_t kSolid = 423;  // one white pixel, origin top-left

// current_time counts milliseconds. Since the effects work out their positions from it afresh,
// they need no update step, and two panels drawn in the same frame show the same phase.
double Seconds(zk::Call& fn) { return Value(fn.builtin(var::current_time)).Real() / 1000; }
Value Sprite(int32_t index) { return zk::SpriteId{index}.AsValue(); }
bool Flag(const Value& v) { return v.Real() != 0; }

void Draw(zk::Call& fn, const Value& sprite, double frame, double x, double y, double xs = 1, double ys = 1,
          double colour = c_white, double alpha = 1) {
    fn.call(zkc_Script_draw_sprite_special, sprite, frame, x, y, xs, ys, 0.0, colour, alpha);
}
// The stretched sprite is a single white pixel, so the scales are the size and the tint is the
// colour: w 140 and h 320 cover 140 by 320 panel units.
void Fill(zk::Call& fn, double x, double y, double w, double h, double colour) {
    Draw(fn, Sprite(kSolid), 0, x, y, w, h, colour);
}
double Height(zk::Call& fn, const Value& sprite) { return fn.call(fun::sprite_get_height, sprite).Real(); }
double Width(zk::Call& fn, const Value& sprite) { return fn.call(fun::sprite_get_width, sprite).Real(); }
// One source pixel's width in texture coordinates.
double Texel(zk::Call& fn, const Value& sprite) {
    // Elements 0 and 2 are the left and right texture coordinates, and element 6 is the share of
    // the width kept after trimming. For a sprite 100 wide with 0.8 kept and a span of 0.04, the
    // result is 0.04 / 80 = 0.0005; dividing by the full width would be too small.
    const Value u = fn.call(fun::sprite_get_uvs, sprite, 0.0);
    return (zk::At(u, 2).Real() - zk::At(u, 0).Real()) / (zk::At(u, 6).Real() * Width(fn, sprite));
}
Value Row(int32_t index) { return zk::At(zk::global[var::backgrounds], index); }
void SetPair(const zk::VariableName& member, int32_t row, int32_t element, double colour) {
    // The pair is written back into the shared catalogue row, so the change outlasts this draw and
    // is seen by whatever reads the row next.
    Value pair = zk::On(Row(row))[member];
    zk::Store(pair, element, colour);
    zk::On(Row(row))[member] = pair;
}

}  // namespace

// Falling snow: two copies of sprite 47 a sprite height apart.
ZK_SCRIPT(holidays_fx) {
    const Value s = Sprite(47);
    // y runs from 0 up to h and wraps. With h 200 at 13 seconds, 260 wraps to 60 and the copies
    // lie at 60 and -140, edge to edge, so the wrap does not show.
    const double h = Height(fn, s), y = std::fmod(Seconds(fn) * 20, h);
    Draw(fn, s, fn.arg(0).Real(), 0, y);
    Draw(fn, s, fn.arg(0).Real(), 0, y - h);
}

// Two star layers rising at 50 and 80 units a second.
ZK_SCRIPT(starfield_fx) {
    const Value s = Sprite(Flag(fn.arg(0)) ? 62 : 61);
    const double h = Height(fn, s), t = Seconds(fn);
    // Both layers wrap by the sprite height, and the second copy h lower fills the gap the first
    // leaves as it rises. The slower layer is drawn first, so the faster one passes over it.
    const double a = std::fmod(t * 80, h), b = std::fmod(t * 50, h);
    Draw(fn, s, 1, 0, -b, 1, 1, c_white, 0.9);
    Draw(fn, s, 1, 0, -b + h, 1, 1, c_white, 0.9);
    Draw(fn, s, 0, 0, -a, 1, 1, c_white, 0.75);
    Draw(fn, s, 0, 0, -a + h, 1, 1, c_white, 0.75);
}

ZK_SCRIPT(underwater_fx) {}

// The scenery bent by the wave shader, then bubbles rising and swaying.
ZK_SCRIPT(underwater_wave_fx) {
    const double t = Seconds(fn), height = fn.arg(1).Real();
    const Value s = Sprite(Flag(fn.arg(0)) ? 66 : 65);
    const double texel = Texel(fn, s);
    const Value shader = zk::ShaderId{14}.AsValue();
    const Value elapsed = fn.call(fun::shader_get_uniform, shader, ZK_STR("u_fElapsed"));
    const Value offset = fn.call(fun::shader_get_uniform, shader, ZK_STR("u_fUVOffset"));
    const Value wave = fn.call(fun::shader_get_uniform, shader, ZK_STR("u_fWaveAmt"));
    fn.call(fun::shader_set, shader);
    // Time is cut to one full turn, so the uniform stays below 6.284 however long the game runs:
    // 10 seconds gives about 3.717.
    fn.call(fun::shader_set_uniform_f, elapsed, t - std::floor(t / kTau) * kTau);
    fn.call(fun::shader_set_uniform_f, offset, texel);
    fn.call(fun::shader_set_uniform_f, wave, 0.25);
    Draw(fn, s, 1, 0, height);
    // The uniform applies to draws made after it is set, so the back frame keeps 0.25 and the
    // front frame bends more. The reset below has to come before the bubbles, or they would be
    // bent too.
    fn.call(fun::shader_set_uniform_f, wave, 0.65);
    Draw(fn, s, 0, 0, height);
    fn.call(fun::shader_reset);
    const Value p = Sprite(Flag(fn.arg(0)) ? 68 : 67);
    const double hp = Height(fn, p), y = std::fmod(t * 6, hp), x = std::sin(t * 2) * 2;
    Draw(fn, p, fn.arg(0).Real(), x, -y);
    Draw(fn, p, fn.arg(0).Real(), x, -y + hp);
}

// Three dogs running to and fro along the noise.
ZK_SCRIPT(doggopark_fx) {
    const double d = Seconds(fn) * 0.2;
    const double frames[] = {0, 1, 0};
    for (int32_t i = 0; i < 3; ++i) {
        // The second noise coordinate gives each dog a track of its own. Noise from -1 to 1
        // becomes x from 0 to 140, and the sine makes the dog bob around a lane 4 units below the
        // previous one.
        const double n = fn.call(zkc_Script_SimplexNoise2D, d, 2.0 * i).Real();
        const double x = (n + 1) * 70, y = 175 + 4 * i + std::sin((d + 3 * i) * 100);
        // Comparing with the noise slightly earlier gives the direction of travel, and its sign
        // mirrors the sprite so that the dog faces the way it runs.
        const double dir = n - fn.call(zkc_Script_SimplexNoise2D, d - 0.016, 2.0 * i).Real();
        Draw(fn, Sprite(41), Flag(fn.arg(0)) ? 2 : frames[i], x, y, dir > 0 ? 1 : dir < 0 ? -1 : 0, 1);
    }
}

ZK_SCRIPT(rooftop_fx) { Draw(fn, Sprite(60), fn.arg(0).Real(), 0, 190); }

// A gauge that fills once per hundred points; it rewrites row 18's colours
// so the fill above it is the other colour and the bars follow the phase.
ZK_SCRIPT(scoringgauge_fx) {
    const bool sudden = Flag(fn.arg(0));
    const double score = fn.arg(1).Real();
    // The phase flips at each hundred: 250 gives 0 and 130 gives 1. Adding 2 before the last
    // remainder keeps a negative score in range, as -50 floors to -1 and ends as 1, a valid index
    // into fills.
    const int32_t phase = static_cast<int32_t>(std::fmod(std::floor(score / 100), 2.0) + 2) % 2;
    if (sudden) SetPair(var::bgColor, 18, 1, phase == 0 ? 0x1D2B7B : 0x182465);
    else SetPair(var::bgColor, 18, 0, phase == 0 ? 0x9AB78E : 0xE3E3E3);
    SetPair(var::barColor, 18, 0, phase == 0 ? 0xCBD2C8 : 0xB3C3AC);
    SetPair(var::barColor, 18, 1, phase == 0 ? 0x1B2873 : 0x19266C);
    const Value s = Sprite(sudden ? 463 : 462);
    const double fills[] = {static_cast<double>(sudden ? 0x182465 : 0xE3E3E3),
                            static_cast<double>(sudden ? 0x1D2B7B : 0x9AB78E)};
    const double r = std::fmod(score, 100.0);
    // On a whole hundred the phase has just flipped, but draw_background has already filled the
    // panel with the colour it read before this call. This fill covers it with the new background
    // colour; later frames read that from the row.
    if (Value(r) == 0.0) Fill(fn, 0, 0, 140, 320, fills[(phase + 1) % 2]);
    // The level climbs from 190 when empty towards 10: a score of 250 leaves 50 and puts it at
    // 100. The sprite drawn there ripples by varying its height scale between 0.5 and 0.8.
    const double level = 190 - 1.8 * r;
    Draw(fn, s, phase, 0, level, 1, 0.65 + 0.15 * std::sin(5 * Seconds(fn)));
    Fill(fn, 0, level, 140, 320 - level, fills[phase]);
}

// Creatures breathing at two rates.
ZK_SCRIPT(dinoplace_fx) {
    const double f = Flag(fn.arg(0)) ? 1 : 0, t = Seconds(fn);
    // The sine is moved to 0 to 1 first, so the scales only grow from 1, up to 1.05 for a and
    // 1.015 for b, and never shrink below the sprite's own size.
    const double a = 1 + (std::sin(4 * t) * 0.5 + 0.5) * 0.05, b = 1 + (std::sin(8 * t) * 0.5 + 0.5) * 0.015;
    Draw(fn, Sprite(40), f, 0, 190, 1, b);
    Draw(fn, Sprite(39), f, 0, 116 - b, 1, a);
}

ZK_SCRIPT(castle_fx) { Draw(fn, Sprite(113), Flag(fn.arg(0)) ? 1 : 0, 0, 190); }

ZK_SCRIPT(terra_planet_fx) {
    const double s = 1 + (std::sin(0.5 * Seconds(fn)) * 0.5 + 0.5) * 0.1;
    Draw(fn, Sprite(519), Flag(fn.arg(0)) ? 1 : 0, 70, 95, s, s);
}

// The planet's surface scrolls inside its disc: the disc is written into the
// surface's alpha channel and the surface drawn through it.
ZK_SCRIPT(terra_surface_fx) {
    const Value f = Value(Flag(fn.arg(0)) ? 1.0 : 0.0);
    Draw(fn, Sprite(70), 0, 70, 95);
    const Value surface = Sprite(564);
    const double w = Width(fn, surface), scroll = Seconds(fn) * 10 / w;
    // The offset is the distance scrolled, wrapped to the surface's width: with w 200 at 27
    // seconds, 270 wraps to 70. The second copy, one width to the right, follows without a gap.
    const double o = (scroll - std::floor(scroll)) * w;
    const Value no = Value::Bool(false), yes = Value::Bool(true);
    // With blending off and only alpha writable, the rectangle at alpha 0 clears the mask and
    // leaves the picture's colours alone. Its 420 by 570 is 140 by 190 panel units tripled,
    // because this call bypasses the drawing helper.
    fn.call(fun::gpu_set_blendenable, no);
    fn.call(fun::gpu_set_colorwriteenable, no, no, no, yes);
    fn.call(fun::draw_set_alpha, 0.0);
    fn.call(fun::draw_rectangle, 0.0, 0.0, 420.0, 570.0, no);
    fn.call(fun::draw_set_alpha, 1.0);
    Draw(fn, Sprite(70), 1, 70, 95);
    fn.call(fun::gpu_set_blendenable, yes);
    fn.call(fun::gpu_set_colorwriteenable, yes, yes, yes, yes);
    fn.call(fun::gpu_set_blendmode_ext, 7.0, 8.0);
    fn.call(fun::gpu_set_alphatestenable, yes);
    Draw(fn, surface, f.Real(), 70 - o, 95);
    Draw(fn, surface, f.Real(), 70 - o + w, 95);
    fn.call(fun::gpu_set_alphatestenable, no);
    fn.call(fun::gpu_set_blendmode_ext_sepalpha, 5.0, 6.0, 5.0, 11.0);
    // The mask is erased by writing full alpha over the same area, again without touching colour.
    // Blending and all four channels must be switched back on afterwards, or later draws would
    // change nothing but alpha.
    fn.call(fun::gpu_set_blendenable, no);
    fn.call(fun::gpu_set_colorwriteenable, no, no, no, yes);
    fn.call(fun::draw_set_alpha, 1.0);
    fn.call(fun::draw_rectangle, 0.0, 0.0, 420.0, 570.0, no);
    fn.call(fun::gpu_set_blendenable, yes);
    fn.call(fun::gpu_set_colorwriteenable, yes, yes, yes, yes);
}

// draw_background(index, panel, bars, offset, clouds, scale, hide, score display)
ZK_SCRIPT(draw_background) {
    const Value panel = fn.arg(1), bars = fn.arg(2), clouds = fn.arg(4);
    const double offset = fn.arg(3).Real();
    // The last three arguments may be left out: scale becomes 1, hide false and the score display
    // noone, which skips it.
    const Value scale = fn.arg(5).Kind() == KIND_UNDEFINED ? Value(1.0) : fn.arg(5);
    const bool hide = fn.arg(6).Kind() != KIND_UNDEFINED && static_cast<bool>(fn.arg(6));
    const Value score = fn.arg(7).Kind() == KIND_UNDEFINED ? Value(noone) : fn.arg(7);
    fn.callOn(panel, var::BeginDraw, scale);
    const double width = zk::On(panel)[var::width].Get().Real(), height = zk::On(panel)[var::height].Get().Real();
    // A hidden background is a flat dark panel and its row is never read. Both branches must still
    // reach EndDraw, which closes what BeginDraw opened.
    if (hide) {
        Fill(fn, 0, 0, width, height, 0x1A1A1A);
    } else {
        const Value row = Row(fn.arg(0).Int());
        const Value fill = zk::At(zk::On(row)[var::bgColor], 0);
        const Value scenery = zk::At(zk::On(row)[var::bgSprite], 0);
        const Value tile = zk::On(row)[var::bgTile];
        const Value cloud = zk::At(zk::On(row)[var::cloudColor], 0);
        const Value fx1 = zk::On(row)[var::bgFxFunc], fx2 = zk::On(row)[var::bgFxFunc2], fx3 = zk::On(row)[var::bgFxFunc3];
        // noone marks a row without a tile, which gets a flat colour. The tiling call bypasses the
        // drawing helper, so it has to ask for the scale of 3 itself.
        if (tile == noone) Fill(fn, 0, 0, width, height, fill.Real());
        else fn.call(fun::draw_sprite_tiled_ext, tile, 0.0, 0.0, 0.0, 3.0, 3.0, c_white, 1.0);
        // The first effect receives 25 where the other two receive the panel height. The gauge
        // reads that argument as a score, showing a level of 145, while the wave effect reads it
        // as a height, so an effect's slot matters.
        if (fx1.Kind() != KIND_UNDEFINED) fn.callValue(fx1, Value::Bool(false), 25.0);
        // The bars are set up after the first effect has run, so bar colours it writes into the
        // row already apply in this draw.
        zk::On(bars)[var::mHeightScale] = zk::On(row)[var::barScale].Get();
        zk::On(bars)[var::mColor] = zk::At(zk::On(row)[var::barColor], 0);
        fn.callOn(bars, var::Draw, zk::On(row)[var::barOffset].Get());
        if (fx2.Kind() != KIND_UNDEFINED) fn.callValue(fx2, Value::Bool(false), height);
        // The back scenery moves by 0.4 of the offset and the front by all of it, which gives
        // depth: at height 190 and offset 50 they are drawn at 170 and 140.
        Draw(fn, scenery, 1, 0, height - offset * 0.4);
        if (fx3.Kind() != KIND_UNDEFINED) fn.callValue(fx3, Value::Bool(false), height);
        Draw(fn, scenery, 0, 0, height - offset);
        fn.callOn(clouds, var::Draw, cloud);
        if (score != noone) {
            const Value save = zk::global[var::saveData];
            zk::On(score)[var::mTextColor] = zk::At(zk::On(row)[var::scoreColor], 0);
            zk::On(score)[var::mScale] = zk::On(save)[var::scoreDisplaySize].Get();
            fn.callOn(score, var::Draw, width / 2 + zk::On(save)[var::scoreDisplayOffsetX].Get().Real(),
                      height / 2 - 6 + zk::On(save)[var::scoreDisplayOffsetY].Get().Real(), 3.0);
        }
    }
    fn.callOn(panel, var::EndDraw, scale);
}
