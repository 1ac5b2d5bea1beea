// The scene probe: an instance whose Draw event draws a known scene with the
// drawing built-ins (a clear, filled and outlined rectangles, a circle, a
// thick line, a vertex-coloured triangle, a textured user primitive drawn in
// the normal and the additive blend mode, a frozen vertex buffer and a
// half-transparent rectangle), for the headless test that captures a frame
// and checks its pixels. On one frame it reports what draw_getpixel reads at
// fixed points ("scene pixel <x> <y> <colour>") and saves the screen to
// "scene.png" in the save area. The packing tool writes a game of one room
// holding it (`zentrik_probe_pack --scene-probe`); it ends the game after 4 steps.
#include "Code/ZK_Kit.h"

ZK_VARIABLE(mFrame)
ZK_VARIABLE(mFormat)
ZK_VARIABLE(mBuffer)
ZK_FUNCTION(show_debug_message)
ZK_FUNCTION(string)
ZK_FUNCTION(game_end)
ZK_FUNCTION(asset_get_index)
ZK_FUNCTION(draw_clear)
ZK_FUNCTION(draw_set_colour)
ZK_FUNCTION(draw_set_alpha)
ZK_FUNCTION(draw_rectangle)
ZK_FUNCTION(draw_circle)
ZK_FUNCTION(draw_line_width)
ZK_FUNCTION(draw_triangle_colour)
ZK_FUNCTION(draw_primitive_begin_texture)
ZK_FUNCTION(draw_vertex_texture)
ZK_FUNCTION(draw_primitive_end)
ZK_FUNCTION(sprite_get_texture)
ZK_FUNCTION(gpu_set_blendmode)
ZK_FUNCTION(vertex_format_begin)
ZK_FUNCTION(vertex_format_add_position)
ZK_FUNCTION(vertex_format_add_colour)
ZK_FUNCTION(vertex_format_end)
ZK_FUNCTION(vertex_format_delete)
ZK_FUNCTION(vertex_create_buffer)
ZK_FUNCTION(vertex_begin)
ZK_FUNCTION(vertex_position)
ZK_FUNCTION(vertex_colour)
ZK_FUNCTION(vertex_end)
ZK_FUNCTION(vertex_freeze)
ZK_FUNCTION(vertex_submit)
ZK_FUNCTION(vertex_delete_buffer)
ZK_FUNCTION(draw_getpixel)
ZK_FUNCTION(screen_save)

namespace {

// The vertex buffer's colour (0xBBGGRR), which no script constant names.
constexpr double kOrange = 0x0080FF;
// The frame whose pixels are reported and saved, and the last step.
constexpr double kReportFrame = 2;
constexpr double kLastStep = 4;

// The points draw_getpixel reads: inside each shape and beside it.
constexpr int kSamples[][2] = {{30, 30},  {60, 30},  {70, 30},  {94, 30},  {160, 30}, {250, 30}, {250, 40},
                               {30, 90},  {120, 90}, {152, 90}, {192, 90}, {224, 90}, {280, 90}, {30, 170},
                               {55, 170}, {5, 5}};

// A quad of the sprite's first frame at (x, y), 64 x 32: a textured user
// primitive (the builder maps 0..1 onto the frame's place on its page).
void TexturedQuad(zk::Call& fn, const zk::Value& texture, double x, double y) {
    fn.call(fun::draw_primitive_begin_texture, pr_trianglestrip, texture);
    fn.call(fun::draw_vertex_texture, x, y, 0.0, 0.0);
    fn.call(fun::draw_vertex_texture, x + 64, y, 1.0, 0.0);
    fn.call(fun::draw_vertex_texture, x, y + 32, 0.0, 1.0);
    fn.call(fun::draw_vertex_texture, x + 64, y + 32, 1.0, 1.0);
    fn.call(fun::draw_primitive_end);
}

}  // namespace

// Create: a frozen vertex buffer of two orange triangles over (250, 70) to
// (309, 109), made once.
ZK_EVENT(o_scene_probe, Create) {
    fn.self[var::mFrame] = 0;
    fn.call(fun::vertex_format_begin);
    fn.call(fun::vertex_format_add_position);
    fn.call(fun::vertex_format_add_colour);
    fn.self[var::mFormat] = fn.call(fun::vertex_format_end);
    fn.self[var::mBuffer] = fn.call(fun::vertex_create_buffer);
    const zk::Value buffer = fn.self[var::mBuffer];
    fn.call(fun::vertex_begin, buffer, fn.self[var::mFormat]);
    const double corners[6][2] = {{250, 70}, {310, 70}, {250, 110}, {250, 110}, {310, 70}, {310, 110}};
    for (const auto& c : corners) {
        fn.call(fun::vertex_position, buffer, c[0], c[1]);
        fn.call(fun::vertex_colour, buffer, kOrange, 1.0);
    }
    fn.call(fun::vertex_end, buffer);
    fn.call(fun::vertex_freeze, buffer);
}

ZK_EVENT(o_scene_probe, Draw) {
    fn.call(fun::draw_clear, c_dkgray);
    fn.call(fun::draw_set_alpha, 1.0);
    // Row 1: a filled red rectangle, a green outline, a blue circle, a thick
    // yellow line.
    fn.call(fun::draw_set_colour, c_red);
    fn.call(fun::draw_rectangle, 10.0, 10.0, 59.0, 49.0, false);
    fn.call(fun::draw_set_colour, c_lime);
    fn.call(fun::draw_rectangle, 70.0, 10.0, 119.0, 49.0, true);
    fn.call(fun::draw_set_colour, c_blue);
    fn.call(fun::draw_circle, 160.0, 30.0, 20.0, false);
    fn.call(fun::draw_set_colour, c_yellow);
    fn.call(fun::draw_line_width, 200.0, 30.0, 300.0, 30.0, 8.0);
    // Row 2: a triangle with red, green and blue corners; the two-colour
    // sprite drawn as a textured primitive in the normal and the additive
    // blend mode; the frozen buffer.
    fn.call(fun::draw_triangle_colour, 10.0, 70.0, 70.0, 70.0, 10.0, 130.0, c_red, c_lime, c_blue, false);
    fn.call(fun::draw_set_colour, c_white);  // the vertex colour tints the texture
    const zk::Value texture =
        fn.call(fun::sprite_get_texture, fn.call(fun::asset_get_index, ZK_STR("s_scene_halves")), 0.0);
    TexturedQuad(fn, texture, 104.0, 74.0);
    fn.call(fun::gpu_set_blendmode, bm_add);
    TexturedQuad(fn, texture, 176.0, 74.0);
    fn.call(fun::gpu_set_blendmode, bm_normal);
    fn.call(fun::vertex_submit, fn.self[var::mBuffer], pr_trianglelist, -1.0);
    // Row 3: white at half alpha over part of a red rectangle.
    fn.call(fun::draw_set_colour, c_red);
    fn.call(fun::draw_rectangle, 10.0, 150.0, 69.0, 189.0, false);
    fn.call(fun::draw_set_colour, c_white);
    fn.call(fun::draw_set_alpha, 0.5);
    fn.call(fun::draw_rectangle, 40.0, 150.0, 99.0, 189.0, false);
    fn.call(fun::draw_set_alpha, 1.0);

    if (!(fn.self[var::mFrame] == kReportFrame)) return;
    for (const auto& s : kSamples) {
        const double x = s[0], y = s[1];
        fn.call(fun::show_debug_message, ZK_STR("scene pixel ") + fn.call(fun::string, x) + ZK_STR(" ") +
                                             fn.call(fun::string, y) + ZK_STR(" ") +
                                             fn.call(fun::string, fn.call(fun::draw_getpixel, x, y)));
    }
    fn.call(fun::screen_save, ZK_STR("scene.png"));
}

// End Step: count the frames; free the buffer and end the game after the last.
ZK_EVENT(o_scene_probe, EndStep) {
    fn.self[var::mFrame] += 1;
    if (fn.self[var::mFrame] < kLastStep) return;
    fn.call(fun::vertex_delete_buffer, fn.self[var::mBuffer]);
    fn.call(fun::vertex_format_delete, fn.self[var::mFormat]);
    fn.call(fun::game_end, 0.0);
}
