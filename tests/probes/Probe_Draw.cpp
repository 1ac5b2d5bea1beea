// The drawing probe: a room that exercises the room draw end to end, for the
// headless test that captures its frames (`zentrik_probe_pack --draw-probe`). Two
// views follow a moving instance, the second drawn into a surface that the
// GUI pass draws beside the first; an instance draws itself in its Draw
// event; the application surface is letterboxed in the window; the GUI pass
// draws a shape and a script surface made, targeted, drawn and copied, and
// reports pixels read back with surface_getpixel. The game ends after 12
// steps.
#include "Code/ZK_Kit.h"

ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_BUILTIN_VARIABLE(hspeed)
ZK_BUILTIN_VARIABLE(application_surface)
ZK_VARIABLE(mSteps)
ZK_VARIABLE(mViewSurface)
ZK_FUNCTION(show_debug_message)
ZK_FUNCTION(string)
ZK_FUNCTION(game_end)
ZK_FUNCTION(draw_set_colour)
ZK_FUNCTION(draw_rectangle)
ZK_FUNCTION(draw_clear)
ZK_FUNCTION(draw_surface)
ZK_FUNCTION(surface_create)
ZK_FUNCTION(surface_exists)
ZK_FUNCTION(surface_set_target)
ZK_FUNCTION(surface_reset_target)
ZK_FUNCTION(surface_copy)
ZK_FUNCTION(surface_getpixel)
ZK_FUNCTION(surface_free)
ZK_FUNCTION(surface_resize)
ZK_FUNCTION(view_set_surface_id)

namespace {
// The clear colour (0xBBGGRR), which no script constant names.
constexpr double kOrange = 0x0080FF;
// The step whose GUI pass reports its pixels, and the last step.
constexpr double kReportStep = 6;
constexpr double kLastStep = 12;

void Report(zk::Call& fn, const char* what, const zk::Value& value) {
    fn.call(fun::show_debug_message,
            ZK_STR("drawprobe: ") + zk::Value::String(what) + ZK_STR(" ") + fn.call(fun::string, value));
}
}  // namespace

// The mover walks right one pixel a step; both cameras keep it centred.
ZK_EVENT(o_probe_mover, Create) { fn.self[var::hspeed] = 1; }

// The drawer draws itself: a white 16 x 16 square.
ZK_EVENT(o_probe_drawer, Draw) {
    fn.call(fun::draw_set_colour, c_white);
    fn.call(fun::draw_rectangle, fn.self[var::x], fn.self[var::y], fn.self[var::x] + 15, fn.self[var::y] + 15, 0.0);
}

// Room Start: the application surface becomes 320 x 200 in the 320 x 240
// window the views need, so it is letterboxed with 20-row bars; the second
// view draws into a surface of the size its port takes on it. Whether a
// surface 0 exists is reported first: a game started again in the same
// process (-exit) finds none left from the game before.
ZK_EVENT(o_probe_controller, RoomStart) {
    fn.self[var::mSteps] = 0;
    Report(fn, "surface 0 exists", fn.call(fun::surface_exists, 0.0));
    fn.call(fun::surface_resize, fn.builtin(var::application_surface), 320.0, 200.0);
    fn.self[var::mViewSurface] = fn.call(fun::surface_create, 160.0, 200.0);
    fn.call(fun::view_set_surface_id, 1.0, fn.self[var::mViewSurface]);
}

// Draw GUI: the view surface beside the first view, a cyan square, and a
// script surface cleared to orange, drawn, copied and drawn again.
ZK_EVENT(o_probe_controller, DrawGui) {
    fn.call(fun::draw_surface, fn.self[var::mViewSurface], 160.0, 0.0);
    fn.call(fun::draw_set_colour, c_aqua);
    fn.call(fun::draw_rectangle, 4.0, 160.0, 19.0, 175.0, 0.0);
    zk::Value made = fn.call(fun::surface_create, 16.0, 16.0);
    fn.call(fun::surface_set_target, made);
    fn.call(fun::draw_clear, kOrange);
    fn.call(fun::surface_reset_target);
    fn.call(fun::draw_surface, made, 40.0, 160.0);
    zk::Value copy = fn.call(fun::surface_create, 16.0, 16.0);
    fn.call(fun::surface_copy, copy, 0.0, 0.0, made);
    fn.call(fun::draw_surface, copy, 60.0, 160.0);
    if (fn.self[var::mSteps] == kReportStep) {
        Report(fn, "copy pixel", fn.call(fun::surface_getpixel, copy, 8.0, 8.0));
        Report(fn, "mover pixel", fn.call(fun::surface_getpixel, fn.builtin(var::application_surface), 80.0, 97.0));
        Report(fn, "sky pixel", fn.call(fun::surface_getpixel, fn.builtin(var::application_surface), 40.0, 60.0));
    }
    fn.call(fun::surface_free, made);
    fn.call(fun::surface_free, copy);
}

// End Step: count, and end the game after the last step.
ZK_EVENT(o_probe_controller, EndStep) {
    fn.self[var::mSteps] += 1;
    if (kLastStep <= fn.self[var::mSteps]) fn.call(fun::game_end, 0.0);
}
