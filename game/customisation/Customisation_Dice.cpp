// `Dice`, the small die the previews show for "random": its slices stacked
// 2.5 pixels apart, three times enlarged and turned by `mAngle`, into a
// surface drawn squashed to 75 %, outlined in the dark outline colour.
#include "content/Game_Assets.h"
#include "customisation/Customisation.h"
#include "framework/Framework.h"
#include "widgets/Widgets.h"

ZK_VARIABLE(dt2)
ZK_VARIABLE(mSurfaceW)
ZK_VARIABLE(mSurfaceH)
ZK_VARIABLE(mSurface)
ZK_VARIABLE(mAngle)
ZK_VARIABLE(mScale)
ZK_VARIABLE(Cleanup)
ZK_VARIABLE(Draw)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_FUNCTION(sprite_get_number)
ZK_FUNCTION(surface_exists)
ZK_FUNCTION(surface_create)
ZK_FUNCTION(surface_free)
ZK_FUNCTION(surface_set_target)
ZK_FUNCTION(surface_reset_target)
ZK_FUNCTION(draw_clear_alpha)
ZK_FUNCTION(draw_sprite_ext)
ZK_FUNCTION(draw_surface_ext)
ZK_FUNCTION(shader_set)
ZK_FUNCTION(shader_reset)
ZK_DECLARE_METHOD(Dice, Cleanup);
ZK_DECLARE_METHOD(Dice, Draw);

using zk::Value;

namespace {
// The work surface, the base line of the stack, the slices' enlargement and
// pitch, the turn in degrees a second, the squash and the outline's reach.
constexpr double kSurfaceSide = 160, kBaseRise = 60, kSliceScale = 3, kSlicePitch = 2.5;
constexpr double kTurnSpeed = 90, kSquash = 0.75, kOutlineReach = 1.5;
}  // namespace

// function Dice() constructor { mSurfaceW = 160; mSurfaceH = 160; mSurface = -4; mAngle = 0; mScale = 0.8; }
ZK_CONSTRUCTOR(Dice) {
    fn.constructor({{var::Cleanup, zkc_Method_Dice_Cleanup}, {var::Draw, zkc_Method_Dice_Draw}});
    fn.line(2);
    fn.self[var::mSurfaceW] = kSurfaceSide;
    fn.self[var::mSurfaceH] = kSurfaceSide;
    fn.self[var::mSurface] = noone;
    fn.self[var::mAngle] = 0.0;
    fn.self[var::mScale] = 0.8;
}

// Cleanup = function() { if (surface_exists(mSurface)) surface_free(mSurface); };
ZK_METHOD(Dice, Cleanup) {
    fn.line(2);
    if (fn.call(fun::surface_exists, fn.self[var::mSurface].Get())) fn.call(fun::surface_free, fn.self[var::mSurface].Get());
}

// Draw = function() {
//     mAngle += 90 * dt2; if (mAngle >= 360) mAngle -= 360;
//     if (!surface_exists(mSurface)) mSurface = surface_create(mSurfaceW, mSurfaceH);
//     surface_set_target(mSurface); draw_clear_alpha(c_black, 0);
//     var cx = mSurfaceW / 2, by = mSurfaceH - 60, n = sprite_get_number(s_DiceSlices);
//     for (var i = 0; i < n; i++) draw_sprite_ext(s_DiceSlices, i, cx, by - 2.5 * i, 3, 3, mAngle, c_white, 1);
//     surface_reset_target();
//     shader_set(sh_Silhouette);
//     (eight draws at x - (mSurfaceW / 2 + 1.5 * dx) * mScale, y - (mSurfaceH / 2 + 1.5 * dy) * mScale, in 0x1A1A1A)
//     shader_reset();
//     draw_surface_ext(mSurface, x - mSurfaceW / 2 * mScale, y - mSurfaceH / 2 * mScale, mScale, 0.75 * mScale, 0, c_white, 1);
// };
ZK_METHOD(Dice, Draw) {
    fn.line(2);
    fn.self[var::mAngle] += kTurnSpeed * zk::global[var::dt2].Get();
    if (fn.self[var::mAngle].Get() >= 360.0) fn.self[var::mAngle] -= 360.0;
    fn.line(3);
    if (!fn.call(fun::surface_exists, fn.self[var::mSurface].Get()))
        fn.self[var::mSurface] = fn.call(fun::surface_create, fn.self[var::mSurfaceW].Get(), fn.self[var::mSurfaceH].Get());
    const Value surface = fn.self[var::mSurface], w = fn.self[var::mSurfaceW], h = fn.self[var::mSurfaceH];
    fn.line(4);
    fn.call(fun::surface_set_target, surface);
    fn.call(fun::draw_clear_alpha, c_black, 0.0);
    fn.line(5);
    const Value cx = w / 2.0, by = h - kBaseRise, angle = fn.self[var::mAngle];
    const Value n = fn.call(fun::sprite_get_number, spr::s_DiceSlices);
    fn.line(6);
    for (Value i = 0.0; i < n; i += 1.0)
        fn.call(fun::draw_sprite_ext, spr::s_DiceSlices, i, cx, by - kSlicePitch * i, kSliceScale, kSliceScale, angle, c_white, 1.0);
    fn.line(7);
    fn.call(fun::surface_reset_target);
    const Value x = fn.self[var::x], y = fn.self[var::y], scale = fn.self[var::mScale];
    fn.line(8);
    fn.call(fun::shader_set, shd::sh_Silhouette);
    fn.line(9);
    for (const auto& d : customisation::kOutlineOffsets)
        fn.call(fun::draw_surface_ext, surface, x - (w / 2.0 + kOutlineReach * d[0]) * scale,
                y - (h / 2.0 + kOutlineReach * d[1]) * scale, scale, kSquash * scale, 0.0, customisation::kOutlineColour, 1.0);
    fn.line(10);
    fn.call(fun::shader_reset);
    fn.line(11);
    fn.call(fun::draw_surface_ext, surface, x - w / 2.0 * scale, y - h / 2.0 * scale, scale, kSquash * scale, 0.0, c_white, 1.0);
}
