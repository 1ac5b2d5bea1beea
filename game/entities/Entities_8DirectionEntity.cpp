// `o_8DirectionEntity`, a ready-made top-down character: hit points, a facing
// angle, a body sprite flipped left or right and a head sprite chosen from
// six direction sectors, a depth taken from its height in the view, a colour
// flash through shader 4 and a blink. Nothing in the game makes one or gives
// it a head sprite, so in play it draws nothing.
//   ---- Methods
//   ---- Events
#include "content/Game_Assets.h"
#include "entities/Entities.h"
#include "framework/Framework.h"

ZK_VARIABLE(dt)
ZK_VARIABLE(mHP)
ZK_VARIABLE(mMaxHP)
ZK_VARIABLE(mDepthRange)
ZK_VARIABLE(mAngle)
ZK_VARIABLE(mFlashAlpha)
ZK_VARIABLE(mFlashColor)
ZK_VARIABLE(mFlickerElapsed)
ZK_VARIABLE(mFlickerInterval)
ZK_VARIABLE(mFlickerDuration)
ZK_VARIABLE(_spriteHead)
ZK_VARIABLE(_spriteBody)
ZK_VARIABLE(_ufColor)
ZK_VARIABLE(idle_front)
ZK_VARIABLE(idle_side)
ZK_VARIABLE(run_front)
ZK_VARIABLE(run_side)
ZK_VARIABLE(DecrementHP)
ZK_VARIABLE(Flash)
ZK_VARIABLE(Flicker)
ZK_VARIABLE(IsFlickering)
ZK_VARIABLE(GetImageIndex)
ZK_VARIABLE(DrawSelf)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_BUILTIN_VARIABLE(depth)
ZK_BUILTIN_VARIABLE(layer)
ZK_BUILTIN_VARIABLE(sprite_index)
ZK_BUILTIN_VARIABLE(image_index)
ZK_BUILTIN_VARIABLE(image_angle)
ZK_BUILTIN_VARIABLE(image_blend)
ZK_BUILTIN_VARIABLE(image_alpha)
ZK_FUNCTION(event_inherited)
ZK_FUNCTION(layer_get_depth)
ZK_FUNCTION(shader_get_uniform)
ZK_FUNCTION(shader_set)
ZK_FUNCTION(shader_reset)
ZK_FUNCTION(shader_set_uniform_f_array)
ZK_FUNCTION(draw_sprite_ext)
ZK_FUNCTION(colour_get_red)
ZK_FUNCTION(colour_get_green)
ZK_FUNCTION(colour_get_blue)
ZK_FUNCTION(is_undefined)
ZK_FUNCTION(clamp)
ZK_FUNCTION(max)

ZK_DECLARE_SCRIPT(get_screen_top);
ZK_DECLARE_SCRIPT(get_screen_bottom);

namespace {
// The flash colour: red 254, green 246, blue 254.
constexpr double kFlashColour = 0xFEF6FE;
// Degrees a full turn; the depths a view spans above the layer's.
constexpr double kTurn = 360, kDepthSpan = 99;

zk::Value OrDefault(const zk::Call& fn, int32_t i, const zk::Value& fallback) {
    return fn.call(fun::is_undefined, fn.arg(i)) ? fallback : fn.arg(i);
}
// while (a < 0) a += 360; while (a >= 360) a -= 360;
zk::Value Wrapped(zk::Value angle) {
    while (angle < 0.0) angle += kTurn;
    while (angle >= kTurn) angle -= kTurn;
    return angle;
}
}  // namespace

// ---- Methods

// DecrementHP = function(amount) { mHP -= amount; if (mHP < 0) mHP = 0; };
ZK_METHOD(o_8DirectionEntity, DecrementHP) {
    fn.line(1);
    fn.self[var::mHP] -= fn.arg(0);
    if (fn.self[var::mHP].Get() < 0.0) fn.self[var::mHP] = 0.0;
}
// Flash = function(amount = 1) { mFlashAlpha = clamp(amount, 0, 1); };
// (The level table has six entries: an amount outside 0..1 would read past it.)
ZK_METHOD(o_8DirectionEntity, Flash) {
    fn.line(1);
    fn.self[var::mFlashAlpha] = fn.call(fun::clamp, OrDefault(fn, 0, zk::Value(1.0)), 0.0, 1.0);
}
// Flicker = function(duration) {
//     if (duration > mFlickerDuration) mFlickerDuration = duration;
//     mFlickerElapsed = 0;
// };
ZK_METHOD(o_8DirectionEntity, Flicker) {
    fn.line(2);
    if (fn.arg(0) > fn.self[var::mFlickerDuration].Get()) fn.self[var::mFlickerDuration] = fn.arg(0);
    fn.line(3);
    fn.self[var::mFlickerElapsed] = 0.0;
}
// IsFlickering = function() { return mFlickerDuration > 0; };
ZK_METHOD(o_8DirectionEntity, IsFlickering) {
    fn.ret(zk::Value::Bool(fn.self[var::mFlickerDuration].Get() > 0.0));
}
// GetImageIndex = function(angle) {
//     (angle into [0, 360))
//     if (is_between(angle, 22.5, 67.5)) return 1;
//     if (is_between(angle, 67.5, 112.5)) return 2;
//     if (is_between(angle, 112.5, 157.5)) return 3;
//     if (is_between(angle, 157.5, 247.5)) return 4;
//     if (is_between(angle, 247.5, 292.5)) return 5;
//     return 0;
// };
ZK_METHOD(o_8DirectionEntity, GetImageIndex) {
    fn.line(2);
    const zk::Value angle = Wrapped(fn.arg(0));
    constexpr double kSectors[][3] = {{22.5, 67.5, 1}, {67.5, 112.5, 2}, {112.5, 157.5, 3}, {157.5, 247.5, 4},
                                      {247.5, 292.5, 5}};
    for (const auto& sector : kSectors) {
        if (fn.call(zkc_Script_is_between, angle, sector[0], sector[1])) return fn.ret(sector[2]);
    }
    fn.line(8);
    fn.ret(0.0);
}
// DrawSelf = function(yscale, bodyXscale, useShader = false, headX = 0, headY = 0) {
//     if (is_undefined(_spriteHead)) return;
//     if (useShader) {
//         shader_set(4);
//         shader_set_uniform_f_array(_ufColor, [colour_get_red(mFlashColor) / 255, colour_get_green(mFlashColor) / 255,
//             colour_get_blue(mFlashColor) / 255, posterize([0, 0.5, 1, 1, 1, 1], mFlashAlpha)]);
//     }
//     draw_sprite_ext(sprite_index, image_index, x, y, bodyXscale, yscale, image_angle, image_blend, image_alpha);
//     draw_sprite_ext(_spriteHead, GetImageIndex(mAngle), x + headX, y + headY, 1, yscale, 0, c_white, image_alpha);
//     if (useShader) shader_reset();
// };
ZK_METHOD(o_8DirectionEntity, DrawSelf) {
    const zk::Value yscale = fn.arg(0), bodyXscale = fn.arg(1);
    const bool useShader = static_cast<bool>(OrDefault(fn, 2, zk::Value::Bool(false)));
    const zk::Value headX = OrDefault(fn, 3, zk::Value(0.0)), headY = OrDefault(fn, 4, zk::Value(0.0));
    fn.line(2);
    if (fn.call(fun::is_undefined, fn.self[var::_spriteHead].Get())) return;
    fn.line(3);
    if (useShader) {
        fn.line(4);
        fn.call(fun::shader_set, shd::sh_ColourMix);
        fn.line(5);
        const zk::Value colour = fn.self[var::mFlashColor];
        zk::Value levels = zk::NewArray();
        const double kLevels[] = {0, 0.5, 1, 1, 1, 1};
        for (int32_t i = 0; i < 6; ++i) zk::Store(levels, i, zk::Value(kLevels[i]));
        zk::Value uniform = zk::NewArray();
        zk::Store(uniform, 0, fn.call(fun::colour_get_red, colour) / 255.0);
        zk::Store(uniform, 1, fn.call(fun::colour_get_green, colour) / 255.0);
        zk::Store(uniform, 2, fn.call(fun::colour_get_blue, colour) / 255.0);
        zk::Store(uniform, 3, fn.call(zkc_Script_posterize, levels, fn.self[var::mFlashAlpha].Get()));
        fn.call(fun::shader_set_uniform_f_array, fn.self[var::_ufColor].Get(), uniform);
    }
    fn.line(8);
    fn.call(fun::draw_sprite_ext, fn.self[var::sprite_index].Get(), fn.self[var::image_index].Get(), fn.self[var::x].Get(),
            fn.self[var::y].Get(), bodyXscale, yscale, fn.self[var::image_angle].Get(), fn.self[var::image_blend].Get(),
            fn.self[var::image_alpha].Get());
    fn.line(9);
    const zk::Value head = fn.callValue(fn.self[var::GetImageIndex].Get(), fn.self[var::mAngle].Get());
    fn.call(fun::draw_sprite_ext, fn.self[var::_spriteHead].Get(), head, fn.self[var::x].Get() + headX,
            fn.self[var::y].Get() + headY, 1.0, yscale, 0.0, c_white, fn.self[var::image_alpha].Get());
    fn.line(10);
    if (useShader) fn.call(fun::shader_reset);
}

// ---- Events

// event_inherited();
// mHP = 3; mMaxHP = 3; mDepthRange = [layer_get_depth(layer), layer_get_depth(layer) + 99];
// mAngle = 0; mFlashAlpha = 0; mFlashColor = 16709374;
// mFlickerElapsed = 0; mFlickerInterval = 0.075; mFlickerDuration = 0;
// _spriteHead = undefined;
// _spriteBody = { idle_front: undefined, idle_side: undefined, run_front: undefined, run_side: undefined };
// DecrementHP = ...; Flash = ...; Flicker = ...; IsFlickering = ...; GetImageIndex = ...; DrawSelf = ...;
// _ufColor = shader_get_uniform(4, "u_fColor");
ZK_EVENT(o_8DirectionEntity, Create) {
    fn.line(1);
    fn.call(fun::event_inherited);
    fn.line(2);
    fn.self[var::mHP] = 3.0;
    fn.self[var::mMaxHP] = 3.0;
    const zk::Value layerDepth = fn.call(fun::layer_get_depth, fn.self[var::layer].Get());
    zk::Value range = zk::NewArray();
    zk::Store(range, 0, layerDepth);
    zk::Store(range, 1, layerDepth + kDepthSpan);
    fn.self[var::mDepthRange] = range;
    fn.line(3);
    fn.self[var::mAngle] = 0.0;
    fn.self[var::mFlashAlpha] = 0.0;
    fn.self[var::mFlashColor] = kFlashColour;
    fn.line(4);
    fn.self[var::mFlickerElapsed] = 0.0;
    fn.self[var::mFlickerInterval] = 0.075;
    fn.self[var::mFlickerDuration] = 0.0;
    fn.line(5);
    fn.self[var::_spriteHead] = zk::Value::Undefined();
    fn.line(6);
    fn.self[var::_spriteBody] = zk::Struct{{var::idle_front, zk::Value::Undefined()},
                                           {var::idle_side, zk::Value::Undefined()},
                                           {var::run_front, zk::Value::Undefined()},
                                           {var::run_side, zk::Value::Undefined()}};
    fn.line(7);
    fn.self[var::DecrementHP] = fn.method(zkc_Method_o_8DirectionEntity_DecrementHP);
    fn.self[var::Flash] = fn.method(zkc_Method_o_8DirectionEntity_Flash);
    fn.self[var::Flicker] = fn.method(zkc_Method_o_8DirectionEntity_Flicker);
    fn.self[var::IsFlickering] = fn.method(zkc_Method_o_8DirectionEntity_IsFlickering);
    fn.self[var::GetImageIndex] = fn.method(zkc_Method_o_8DirectionEntity_GetImageIndex);
    fn.self[var::DrawSelf] = fn.method(zkc_Method_o_8DirectionEntity_DrawSelf);
    fn.line(8);
    fn.self[var::_ufColor] = fn.call(fun::shader_get_uniform, shd::sh_ColourMix, ZK_STR("u_fColor"));
}

// depth = map_range(get_screen_top(), get_screen_bottom() - 1, mDepthRange[1], mDepthRange[0], y);
// mFlashAlpha = max(0, mFlashAlpha - dt * 5);
// if (mFlickerDuration > 0) {
//     mFlickerElapsed += dt; mFlickerDuration -= dt;
//     if (mFlickerElapsed >= mFlickerInterval) { mFlickerElapsed -= mFlickerInterval; image_alpha = 1 - image_alpha; }
//     if (mFlickerDuration <= 0) { mFlickerDuration = 0; image_alpha = 1; }
// }
ZK_EVENT(o_8DirectionEntity, EndStep) {
    const zk::Value dt = zk::global[var::dt];
    fn.line(1);
    fn.self[var::depth] = fn.call(zkc_Script_map_range, fn.call(zkc_Script_get_screen_top),
                                  fn.call(zkc_Script_get_screen_bottom) - 1.0, fn.self[var::mDepthRange][1].Get(),
                                  fn.self[var::mDepthRange][0].Get(), fn.self[var::y].Get());
    fn.line(2);
    fn.self[var::mFlashAlpha] = fn.call(fun::max, 0.0, fn.self[var::mFlashAlpha].Get() - dt * 5.0);
    fn.line(3);
    if (fn.self[var::mFlickerDuration].Get() > 0.0) {
        fn.line(4);
        fn.self[var::mFlickerElapsed] += dt;
        fn.self[var::mFlickerDuration] -= dt;
        fn.line(5);
        if (fn.self[var::mFlickerElapsed].Get() >= fn.self[var::mFlickerInterval].Get()) {
            fn.self[var::mFlickerElapsed] -= fn.self[var::mFlickerInterval].Get();
            fn.self[var::image_alpha] = 1.0 - fn.self[var::image_alpha].Get();
        }
        fn.line(6);
        if (fn.self[var::mFlickerDuration].Get() <= 0.0) {
            fn.self[var::mFlickerDuration] = 0.0;
            fn.self[var::image_alpha] = 1.0;
        }
    }
}

// while (mAngle < 0) mAngle += 360; while (mAngle >= 360) mAngle -= 360;
// DrawSelf(1, is_between(mAngle, 91, 269) ? -1 : 1, true);
ZK_EVENT(o_8DirectionEntity, Draw) {
    fn.line(1);
    fn.self[var::mAngle] = Wrapped(fn.self[var::mAngle].Get());
    fn.line(2);
    const double facing = fn.call(zkc_Script_is_between, fn.self[var::mAngle].Get(), 91.0, 269.0) ? -1.0 : 1.0;
    fn.line(3);
    fn.callValue(fn.self[var::DrawSelf].Get(), 1.0, facing, zk::Value::Bool(true));
}
