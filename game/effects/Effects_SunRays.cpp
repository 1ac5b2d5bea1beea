// The sunburst behind the unlock screens: `SunnyRays` fills every other wedge
// of a circle from the centre of its area, and `SunRayState`, a screen of its
// own, turns it slowly and draws it through a surface a third of the view's
// size stretched over the visible area, so the wedges show coarse pixels.
#include "content/Game_Assets.h"
#include "effects/Effects.h"
#include "framework/Framework.h"

ZK_VARIABLE(dt2)
ZK_VARIABLE(mNumSegments)
ZK_VARIABLE(mAngle)
ZK_VARIABLE(mColor)
ZK_VARIABLE(mWidth)
ZK_VARIABLE(mHeight)
ZK_VARIABLE(mSunnySurface)
ZK_VARIABLE(mSunnyBG)
ZK_VARIABLE(mName)
ZK_VARIABLE(Draw)
ZK_VARIABLE(OnEnter)
ZK_VARIABLE(OnUpdate)
ZK_VARIABLE(OnDraw)
ZK_VARIABLE(OnExit)
ZK_BUILTIN_VARIABLE(view_camera)
ZK_FUNCTION(point_distance)
ZK_FUNCTION(lengthdir_x)
ZK_FUNCTION(lengthdir_y)
ZK_FUNCTION(draw_primitive_begin)
ZK_FUNCTION(draw_primitive_end)
ZK_FUNCTION(draw_vertex_colour)
ZK_FUNCTION(camera_get_view_width)
ZK_FUNCTION(camera_get_view_height)
ZK_FUNCTION(surface_exists)
ZK_FUNCTION(surface_create)
ZK_FUNCTION(surface_free)
ZK_FUNCTION(surface_set_target)
ZK_FUNCTION(surface_reset_target)
ZK_FUNCTION(draw_clear_alpha)
ZK_FUNCTION(draw_surface_stretched)
ZK_FUNCTION(room_goto)

ZK_DECLARE_SCRIPT(get_screen_left);
ZK_DECLARE_SCRIPT(get_screen_top);

namespace {
// The rays: wedges in the whole circle, their colour (0xBBGGRR), turning
// speed in degrees a second, and the surface's share of the view.
constexpr double kSegments = 28, kRayColour = 0x8ABDF4, kTurnSpeed = 24, kReduction = 3;

zk::Value ViewWidth(zk::Call& fn) { return fn.call(fun::camera_get_view_width, fn.builtin(var::view_camera)[0].Get()); }
zk::Value ViewHeight(zk::Call& fn) { return fn.call(fun::camera_get_view_height, fn.builtin(var::view_camera)[0].Get()); }
}  // namespace

// Draw = function() {
//     var cx = mWidth / 2, cy = mHeight / 2, r = point_distance(0, 0, mWidth / 2, mHeight / 2);
//     var w = 360 / mNumSegments;
//     draw_primitive_begin(pr_trianglelist);
//     for (var i = 0; i < mNumSegments / 2; i++) {
//         draw_vertex_colour(cx, cy, mColor, 1);
//         draw_vertex_colour(cx + lengthdir_x(r, mAngle + 2 * i * w), cy + lengthdir_y(r, mAngle + 2 * i * w), mColor, 1);
//         draw_vertex_colour(cx + lengthdir_x(r, mAngle + (2 * i + 1) * w), cy + lengthdir_y(r, mAngle + (2 * i + 1) * w), mColor, 1);
//     }
//     draw_primitive_end();
// };
ZK_METHOD(SunnyRays, Draw) {
    fn.line(2);
    const zk::Value cx = fn.self[var::mWidth].Get() / 2.0, cy = fn.self[var::mHeight].Get() / 2.0;
    const zk::Value r = fn.call(fun::point_distance, 0.0, 0.0, cx, cy);
    fn.line(3);
    const zk::Value w = 360.0 / fn.self[var::mNumSegments].Get();
    const zk::Value angle = fn.self[var::mAngle], colour = fn.self[var::mColor];
    fn.line(4);
    fn.call(fun::draw_primitive_begin, pr_trianglelist);
    fn.line(5);
    for (zk::Value i = 0; i < fn.self[var::mNumSegments].Get() / 2.0; ++i) {
        const zk::Value a0 = angle + 2.0 * i * w, a1 = angle + (2.0 * i + 1.0) * w;
        fn.line(6);
        fn.call(fun::draw_vertex_colour, cx, cy, colour, 1.0);
        fn.line(7);
        fn.call(fun::draw_vertex_colour, cx + fn.call(fun::lengthdir_x, r, a0), cy + fn.call(fun::lengthdir_y, r, a0),
                colour, 1.0);
        fn.line(8);
        fn.call(fun::draw_vertex_colour, cx + fn.call(fun::lengthdir_x, r, a1), cy + fn.call(fun::lengthdir_y, r, a1),
                colour, 1.0);
    }
    fn.line(10);
    fn.call(fun::draw_primitive_end);
}
// function SunnyRays(segments, colour, width, height) constructor {
//     mNumSegments = segments; mAngle = 0; mColor = colour; mWidth = width; mHeight = height;
// }
ZK_CONSTRUCTOR(SunnyRays) {
    fn.constructor({{var::Draw, zkc_Method_SunnyRays_Draw}});
    fn.line(2);
    fn.self[var::mNumSegments] = fn.arg(0);
    fn.self[var::mAngle] = 0.0;
    fn.self[var::mColor] = fn.arg(1);
    fn.self[var::mWidth] = fn.arg(2);
    fn.self[var::mHeight] = fn.arg(3);
}

// OnEnter = function() { room_goto(rm_play); };
ZK_METHOD(SunRayState, OnEnter) {
    fn.line(1);
    fn.call(fun::room_goto, rm::rm_play.AsValue());
}
// OnUpdate = function() { mSunnyBG.mAngle -= dt2 * 24; };
ZK_METHOD(SunRayState, OnUpdate) {
    fn.line(1);
    const zk::Value rays = fn.self[var::mSunnyBG];
    zk::On(rays)[var::mAngle] = zk::On(rays)[var::mAngle].Get() - zk::global[var::dt2].Get() * kTurnSpeed;
}
// OnDraw = function() {
//     draw_fullscreen_quad(0xE3E3E3, 1);
//     if (mSunnySurface == -4 || !surface_exists(mSunnySurface))
//         mSunnySurface = surface_create(view width / 3, view height / 3);
//     surface_set_target(mSunnySurface); draw_clear_alpha(c_black, 0); mSunnyBG.Draw(); surface_reset_target();
//     draw_surface_stretched(mSunnySurface, get_screen_left(), get_screen_top(), view width, view height);
// };
ZK_METHOD(SunRayState, OnDraw) {
    fn.line(2);
    fn.call(zkc_Script_draw_fullscreen_quad, effects::kFlashGrey, 1.0);
    const zk::Value w = ViewWidth(fn), h = ViewHeight(fn);
    fn.line(3);
    if (fn.self[var::mSunnySurface].Get() == noone || !fn.call(fun::surface_exists, fn.self[var::mSunnySurface].Get()))
        fn.self[var::mSunnySurface] = fn.call(fun::surface_create, w / kReduction, h / kReduction);
    fn.line(5);
    fn.call(fun::surface_set_target, fn.self[var::mSunnySurface].Get());
    fn.call(fun::draw_clear_alpha, c_black, 0.0);
    fn.callOn(fn.self[var::mSunnyBG].Get(), var::Draw);
    fn.call(fun::surface_reset_target);
    fn.line(6);
    fn.call(fun::draw_surface_stretched, fn.self[var::mSunnySurface].Get(), fn.call(zkc_Script_get_screen_left),
            fn.call(zkc_Script_get_screen_top), w, h);
}
// OnExit = function() { if (surface_exists(mSunnySurface)) surface_free(mSunnySurface); mSunnySurface = -4; };
// Every visit makes its surface; leaving frees it, so visits leave none behind.
ZK_METHOD(SunRayState, OnExit) {
    fn.line(1);
    if (fn.call(fun::surface_exists, fn.self[var::mSunnySurface].Get()))
        fn.call(fun::surface_free, fn.self[var::mSunnySurface].Get());
    fn.self[var::mSunnySurface] = noone;
}
// function SunRayState() : GameState() constructor {
//     mName = "SunRayState"; mSunnySurface = -4;
//     mSunnyBG = new SunnyRays(28, 0x8ABDF4, view width / 3, view height / 3);
// }
ZK_CONSTRUCTOR(SunRayState) {
    fn.constructor(zkc_Script_GameState_code, {{var::OnEnter, zkc_Method_SunRayState_OnEnter},
                                               {var::OnUpdate, zkc_Method_SunRayState_OnUpdate},
                                               {var::OnDraw, zkc_Method_SunRayState_OnDraw},
                                               {var::OnExit, zkc_Method_SunRayState_OnExit}});
    fn.line(2);
    fn.self[var::mName] = ZK_STR("SunRayState");
    fn.self[var::mSunnySurface] = noone;
    fn.line(3);
    fn.self[var::mSunnyBG] =
        zk::New(fn, zkc_Script_SunnyRays_code, kSegments, kRayColour, ViewWidth(fn) / kReduction, ViewHeight(fn) / kReduction);
}
