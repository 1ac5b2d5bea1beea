// The text probe: draws texts of every font source (a data-file font with a
// kerning pair, a font file from the bundle, a sprite font, a distance-field
// font with an outline and a drop shadow, the built-in default font) in
// several alignments and forms, each in a colour of its own, and reports the
// box each text's layout gives ("box <name> <left> <top> <right> <bottom>
// <colour>") for the end-to-end test that reads the captured frame. The
// packing tool writes a game of one room holding it
// (`zentrik_probe_pack --text-probe`); it ends the game after 4 frames.
#include "Code/ZK_Kit.h"

ZK_VARIABLE(mFrame)
ZK_VARIABLE(mFile)
ZK_VARIABLE(mSdf)
ZK_VARIABLE(mSprite)
ZK_VARIABLE(outlineEnable)
ZK_VARIABLE(outlineDistance)
ZK_VARIABLE(outlineColour)
ZK_VARIABLE(coreColour)
ZK_VARIABLE(dropShadowEnable)
ZK_VARIABLE(dropShadowOffsetX)
ZK_VARIABLE(dropShadowOffsetY)
ZK_VARIABLE(dropShadowColour)
ZK_FUNCTION(show_debug_message)
ZK_FUNCTION(string)
ZK_FUNCTION(game_end)
ZK_FUNCTION(font_add)
ZK_FUNCTION(font_add_sprite)
ZK_FUNCTION(font_enable_sdf)
ZK_FUNCTION(font_enable_effects)
ZK_FUNCTION(asset_get_index)
ZK_FUNCTION(draw_set_font)
ZK_FUNCTION(draw_set_halign)
ZK_FUNCTION(draw_set_valign)
ZK_FUNCTION(string_width)
ZK_FUNCTION(string_height)
ZK_FUNCTION(string_width_ext)
ZK_FUNCTION(string_height_ext)
ZK_FUNCTION(draw_text_colour)
ZK_FUNCTION(draw_text_ext_colour)
ZK_FUNCTION(draw_text_transformed_colour)

namespace {

// A string value of a text known only at run time.
zk::Value Text(const char* text) {
    RValue raw;
    RValue_InitString(&raw, text);
    return zk::Value::Adopt(raw);
}

// Reports a box on the first drawn frame only (the end step counted it).
void Box(zk::Call& fn, const char* name, const zk::Value& left, const zk::Value& top, const zk::Value& right,
         const zk::Value& bottom, double colour) {
    if (!(fn.self[var::mFrame] == 1.0)) return;
    fn.call(fun::show_debug_message, ZK_STR("box ") + Text(name) + ZK_STR(" ") + fn.call(fun::string, left) +
                                         ZK_STR(" ") + fn.call(fun::string, top) + ZK_STR(" ") +
                                         fn.call(fun::string, right) + ZK_STR(" ") + fn.call(fun::string, bottom) +
                                         ZK_STR(" ") + fn.call(fun::string, colour));
}

// One text in one colour at (x, y) with the current font and top-left alignment.
// The box reports the colour the ink shows (a distance-field core colour
// tints the vertex colour).
void Plain(zk::Call& fn, const char* name, double x, double y, const char* text, double colour,
           double shown = -1) {
    const zk::Value t = Text(text);
    fn.call(fun::draw_text_colour, x, y, t, colour, colour, colour, colour, 1.0);
    Box(fn, name, x, y, x + fn.call(fun::string_width, t), y + fn.call(fun::string_height, t),
        shown >= 0 ? shown : colour);
}

}  // namespace

ZK_EVENT(o_text_probe, Create) {
    fn.self[var::mFrame] = 0;
    fn.self[var::mFile] = fn.call(fun::font_add, ZK_STR("DejaVuSans.ttf"), 20.0, false, false, 32.0, 127.0);
    fn.self[var::mSdf] = fn.call(fun::font_add, ZK_STR("DejaVuSans.ttf"), 28.0, false, false, 32.0, 127.0);
    fn.call(fun::font_enable_sdf, fn.self[var::mSdf], true);
    zk::Value effects = zk::NewStruct();
    zk::Target e(effects);
    e[var::outlineEnable] = true;
    e[var::outlineDistance] = 2.0;
    e[var::outlineColour] = 0xFF8000C0 * 1.0;  // purple
    e[var::coreColour] = 0xFF00FFFF * 1.0;     // yellow
    e[var::dropShadowEnable] = true;
    e[var::dropShadowOffsetX] = 4.0;
    e[var::dropShadowOffsetY] = 4.0;
    e[var::dropShadowColour] = 0xFF808080 * 1.0;
    fn.call(fun::font_enable_effects, fn.self[var::mSdf], true, effects);
    // Sprite 0 is the probe's only sprite, spr_glyphs: a, b and c.
    fn.self[var::mSprite] = fn.call(fun::font_add_sprite, 0.0, 97.0, true, 2.0);
}

ZK_EVENT(o_text_probe, Draw) {
    // A data-file font: V after A is kerned two pixels closer.
    fn.call(fun::draw_set_font, fn.call(fun::asset_get_index, ZK_STR("fnt_blocks")));
    Plain(fn, "blocks", 20, 20, "AVA", c_red);
    // A font file from the bundle.
    fn.call(fun::draw_set_font, fn.self[var::mFile]);
    Plain(fn, "file", 20, 80, "Hello", c_lime);
    // Alignments: centred, right-aligned, bottom-aligned.
    const zk::Value centre = Text("Centre");
    fn.call(fun::draw_set_halign, fa_center);
    fn.call(fun::draw_text_colour, 400.0, 200.0, centre, c_fuchsia, c_fuchsia, c_fuchsia, c_fuchsia, 1.0);
    const zk::Value cw = fn.call(fun::string_width, centre);
    Box(fn, "centre", zk::Value(400.0) - cw / 2.0, 200.0, zk::Value(400.0) + cw / 2.0,
        zk::Value(200.0) + fn.call(fun::string_height, centre), c_fuchsia);
    fn.call(fun::draw_set_halign, fa_right);
    const zk::Value right = Text("Right");
    fn.call(fun::draw_text_colour, 780.0, 140.0, right, c_aqua, c_aqua, c_aqua, c_aqua, 1.0);
    Box(fn, "right", zk::Value(780.0) - fn.call(fun::string_width, right), 140.0, 780.0,
        zk::Value(140.0) + fn.call(fun::string_height, right), c_aqua);
    fn.call(fun::draw_set_halign, fa_left);
    fn.call(fun::draw_set_valign, fa_bottom);
    const zk::Value bottom = Text("Bottom");
    fn.call(fun::draw_text_colour, 600.0, 300.0, bottom, 0x0080FF * 1.0, 0x0080FF * 1.0, 0x0080FF * 1.0,
            0x0080FF * 1.0, 1.0);
    Box(fn, "bottom", 600.0, zk::Value(300.0) - fn.call(fun::string_height, bottom),
        zk::Value(600.0) + fn.call(fun::string_width, bottom), 300.0, 0x0080FF);
    fn.call(fun::draw_set_valign, fa_top);
    // Wrapping at 110 pixels.
    const zk::Value words = Text("wrap these words");
    fn.call(fun::draw_text_ext_colour, 20.0, 260.0, words, -1.0, 110.0, 0xFF8000 * 1.0, 0xFF8000 * 1.0,
            0xFF8000 * 1.0, 0xFF8000 * 1.0, 1.0);
    Box(fn, "wrapped", 20.0, 260.0, zk::Value(20.0) + fn.call(fun::string_width_ext, words, -1.0, 110.0),
        zk::Value(260.0) + fn.call(fun::string_height_ext, words, -1.0, 110.0), 0xFF8000);
    // Transformed: twice the size, and a quarter turn (the text runs up).
    const zk::Value big = Text("Big");
    fn.call(fun::draw_text_transformed_colour, 300.0, 380.0, big, 2.0, 2.0, 0.0, 0x80FF80 * 1.0, 0x80FF80 * 1.0,
            0x80FF80 * 1.0, 0x80FF80 * 1.0, 1.0);
    Box(fn, "scaled", 300.0, 380.0, zk::Value(300.0) + fn.call(fun::string_width, big) * 2.0,
        zk::Value(380.0) + fn.call(fun::string_height, big) * 2.0, 0x80FF80);
    const zk::Value up = Text("Up");
    fn.call(fun::draw_text_transformed_colour, 740.0, 460.0, up, 1.0, 1.0, 90.0, 0xFF80FF * 1.0, 0xFF80FF * 1.0,
            0xFF80FF * 1.0, 0xFF80FF * 1.0, 1.0);
    Box(fn, "turned", 740.0, zk::Value(460.0) - fn.call(fun::string_width, up),
        zk::Value(740.0) + fn.call(fun::string_height, up), 460.0, 0xFF80FF);
    // A sprite font: frames for a, b and c.
    fn.call(fun::draw_set_font, fn.self[var::mSprite]);
    Plain(fn, "sprite", 20, 140, "abc", c_blue);
    // A distance-field font with a yellow core, a purple outline and a grey drop shadow.
    fn.call(fun::draw_set_font, fn.self[var::mSdf]);
    Plain(fn, "sdf", 300, 20, "Sdf", c_white, c_yellow);
    // The built-in default font.
    fn.call(fun::draw_set_font, -1.0);
    Plain(fn, "default", 300, 100, "Default", 0xFFFF80);
}

ZK_EVENT(o_text_probe, EndStep) {
    fn.self[var::mFrame] += 1;
    if (4.0 <= fn.self[var::mFrame]) fn.call(fun::game_end, 0.0);
}
