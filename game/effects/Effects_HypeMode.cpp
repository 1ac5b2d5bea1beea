// Hype mode's look: `HypeModeFx`, the player's ring of swelling, fading
// after-images tinted through the colour-mix shader, and the activation's
// burst on the floor and twelve orbs spiralling out from the player.
//   ---- HypeModeFx
//   ---- o_HypeModeActivateFx
//   ---- o_HypeModeActivateOrb
#include "content/Game_Assets.h"
#include "effects/Effects.h"
#include "framework/Framework.h"

ZK_VARIABLE(dt)
ZK_VARIABLE(dt2)
ZK_VARIABLE(mIndex)
ZK_VARIABLE(interval)
ZK_VARIABLE(mParticlePositionX)
ZK_VARIABLE(mParticlePositionY)
ZK_VARIABLE(mParticleScale)
ZK_VARIABLE(mParticleSpriteIndex)
ZK_VARIABLE(mParticleImgIndex)
ZK_VARIABLE(_activeElapsed)
ZK_VARIABLE(_elapsed)
ZK_VARIABLE(_visible)
ZK_VARIABLE(_poolSize)
ZK_VARIABLE(_active)
ZK_VARIABLE(_maxScale)
ZK_VARIABLE(mT)
ZK_VARIABLE(mDistance)
ZK_VARIABLE(mAngle)
ZK_VARIABLE(mRotSpeed)
ZK_VARIABLE(Init)
ZK_VARIABLE(SetVisible)
ZK_VARIABLE(SetActive)
ZK_VARIABLE(Update)
ZK_VARIABLE(Draw)
ZK_VARIABLE(GetFinalSpriteIndex)
ZK_VARIABLE(Start)
ZK_BUILTIN_VARIABLE(id)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_BUILTIN_VARIABLE(sprite_index)
ZK_BUILTIN_VARIABLE(image_index)
ZK_BUILTIN_VARIABLE(image_xscale)
ZK_BUILTIN_VARIABLE(image_yscale)
ZK_BUILTIN_VARIABLE(image_angle)
ZK_BUILTIN_VARIABLE(image_blend)
ZK_BUILTIN_VARIABLE(image_alpha)
ZK_FUNCTION(event_inherited)
ZK_FUNCTION(instance_deactivate_object)
ZK_FUNCTION(instance_exists)
ZK_FUNCTION(irandom_range)
ZK_FUNCTION(is_undefined)
ZK_FUNCTION(min)
ZK_FUNCTION(merge_colour)
ZK_FUNCTION(shader_get_uniform)
ZK_FUNCTION(shader_set)
ZK_FUNCTION(shader_reset)
ZK_FUNCTION(shader_set_uniform_f_array)
ZK_FUNCTION(lengthdir_x)
ZK_FUNCTION(lengthdir_y)

namespace {
// Seconds between two after-images, until a script changes Update's static.
constexpr double kInterval = 0.075;
// The odd after-images turn from grey to this blue-violet over 10 s (0xBBGGRR).
constexpr double kOddLate = 0x4464D8;
// The player's sprites that have hype variants (a character's eight, from Dead).
constexpr int32_t kHypeSprites = 8;
}  // namespace

// ---- HypeModeFx

// Init = function() {
//     for (var i = 0; i < _poolSize; i++) {
//         mParticlePositionX[i] = -100; mParticlePositionY[i] = -100; mParticleScale[i] = 0;
//         mParticleSpriteIndex[i] = undefined; mParticleImgIndex[i] = 0;
//     }
// };
ZK_METHOD(HypeModeFx, Init) {
    fn.line(2);
    for (zk::Value i = 0; i < fn.self[var::_poolSize].Get(); ++i) {
        const int32_t k = i.Int();
        fn.line(3);
        fn.self[var::mParticlePositionX][k] = -100.0;
        fn.self[var::mParticlePositionY][k] = -100.0;
        fn.self[var::mParticleScale][k] = 0.0;
        fn.line(4);
        fn.self[var::mParticleSpriteIndex][k] = zk::Value::Undefined();
        fn.self[var::mParticleImgIndex][k] = 0.0;
    }
}
// SetVisible = function(v) { _visible = v; };
ZK_METHOD(HypeModeFx, SetVisible) {
    fn.line(1);
    fn.self[var::_visible] = fn.arg(0);
}
// SetActive = function(a) { _active = a; if (a) _activeElapsed = 0; };
ZK_METHOD(HypeModeFx, SetActive) {
    fn.line(1);
    fn.self[var::_active] = fn.arg(0);
    if (fn.arg(0)) fn.self[var::_activeElapsed] = 0.0;
}
// GetFinalSpriteIndex = function(spr) {
//     if (spr >= 367 && spr <= 374) return 473 + (spr - 367);
//     return spr;
// };
ZK_METHOD(HypeModeFx, GetFinalSpriteIndex) {
    const zk::Value& sprite = fn.arg(0);
    fn.line(2);
    for (int32_t n = 0; n < kHypeSprites; ++n) {
        if (sprite == zk::SpriteId{spr::s_VaraduvDead.index + n}.AsValue())
            return fn.ret(zk::SpriteId{spr::s_VaraduvHypeDead.index + n}.AsValue());
    }
    fn.line(3);
    fn.ret(sprite);
}
// Update = function(px, py, spr, sub) {
//     static interval = 0.075;
//     if (_active) { _elapsed += dt; _activeElapsed += dt; }
//     if (_elapsed >= interval) {
//         _elapsed -= interval;
//         mParticlePositionX[mIndex] = px + irandom_range(-2, 2); mParticlePositionY[mIndex] = py;
//         mParticleScale[mIndex] = 1; mParticleSpriteIndex[mIndex] = GetFinalSpriteIndex(spr);
//         mParticleImgIndex[mIndex] = sub; mIndex = (mIndex + 1) % _poolSize;
//     }
//     for (var i = 0; i < _poolSize; i++) mParticleScale[i] = min(mParticleScale[i] + dt2 * 6, _maxScale);
// };
// The interval is Update's own static, shared by every overlay and read each step.
ZK_METHOD(HypeModeFx, Update) {
    const zk::Statics statics = zk::StaticsOf(zkc_Method_HypeModeFx_Update_code);
    fn.line(2);
    statics.init(var::interval, kInterval);
    const zk::Value dt = zk::global[var::dt];
    fn.line(3);
    if (fn.self[var::_active].Get()) {
        fn.self[var::_elapsed] += dt;
        fn.self[var::_activeElapsed] += dt;
    }
    fn.line(4);
    if (fn.self[var::_elapsed].Get() >= statics[var::interval].Get()) {
        fn.line(5);
        fn.self[var::_elapsed] -= statics[var::interval].Get();
        const int32_t k = fn.self[var::mIndex].Get().Int();
        fn.line(6);
        fn.self[var::mParticlePositionX][k] = fn.arg(0) + fn.call(fun::irandom_range, -2.0, 2.0);
        fn.self[var::mParticlePositionY][k] = fn.arg(1);
        fn.line(7);
        fn.self[var::mParticleScale][k] = 1.0;
        fn.self[var::mParticleSpriteIndex][k] = fn.callOn(fn.self.AsValue(), var::GetFinalSpriteIndex, fn.arg(2));
        fn.line(8);
        fn.self[var::mParticleImgIndex][k] = fn.arg(3);
        fn.self[var::mIndex] = static_cast<double>((k + 1) % fn.self[var::_poolSize].Get().Int());
    }
    fn.line(10);
    const zk::Value grow = zk::global[var::dt2].Get() * 6.0;
    for (zk::Value i = 0; i < fn.self[var::_poolSize].Get(); ++i) {
        const int32_t k = i.Int();
        fn.self[var::mParticleScale][k] =
            fn.call(fun::min, fn.self[var::mParticleScale][k].Get() + grow, fn.self[var::_maxScale].Get());
    }
}
// Draw = function(xs) {
//     if (!_visible) return;
//     var u = shader_get_uniform(sh_ColourMix, "u_fColor");
//     shader_set(sh_ColourMix);
//     for (var i = 0; i < _poolSize; i++) {
//         if (is_undefined(mParticleSpriteIndex[i])) continue;
//         var alpha = min(map_range(1.15, _maxScale, 1, 0, mParticleScale[i]), 1);
//         if (i % 2 == 0) shader_set_uniform_f_array(u, get_normalized_color_from_hex(0x3046C8, 1));
//         else shader_set_uniform_f_array(u, get_normalized_color_from_hex(
//                  merge_colour(0xE3E3E3, 0x4464D8, min(_activeElapsed / 10, 1)), 1));
//         draw_sprite_special(mParticleSpriteIndex[i], mParticleImgIndex[i], mParticlePositionX[i],
//                             mParticlePositionY[i], xs * mParticleScale[i], mParticleScale[i], 0, c_white, alpha);
//     }
//     shader_reset();
// };
ZK_METHOD(HypeModeFx, Draw) {
    fn.line(2);
    if (!fn.self[var::_visible].Get()) return;
    fn.line(3);
    const zk::Value u = fn.call(fun::shader_get_uniform, shd::sh_ColourMix, ZK_STR("u_fColor"));
    fn.line(4);
    fn.call(fun::shader_set, shd::sh_ColourMix);
    fn.line(5);
    for (zk::Value i = 0; i < fn.self[var::_poolSize].Get(); ++i) {
        const int32_t k = i.Int();
        fn.line(6);
        const zk::Value sprite = fn.self[var::mParticleSpriteIndex][k];
        if (fn.call(fun::is_undefined, sprite)) continue;
        const zk::Value scale = fn.self[var::mParticleScale][k];
        fn.line(7);
        const zk::Value alpha = fn.call(
            fun::min, fn.call(zkc_Script_map_range, 1.15, fn.self[var::_maxScale].Get(), 1.0, 0.0, scale), 1.0);
        fn.line(8);
        zk::Value colour = effects::kScoredRed;
        if (k % 2 != 0) {
            fn.line(9);
            const zk::Value t = fn.call(fun::min, fn.self[var::_activeElapsed].Get() / 10.0, 1.0);
            colour = fn.call(fun::merge_colour, effects::kFlashGrey, kOddLate, t);
        }
        fn.call(fun::shader_set_uniform_f_array, u, fn.call(zkc_Script_get_normalized_color_from_hex, colour, 1.0));
        fn.line(11);
        fn.call(zkc_Script_draw_sprite_special, sprite, fn.self[var::mParticleImgIndex][k].Get(),
                fn.self[var::mParticlePositionX][k].Get(), fn.self[var::mParticlePositionY][k].Get(),
                fn.arg(0) * scale, scale, 0.0, c_white, alpha);
    }
    fn.line(14);
    fn.call(fun::shader_reset);
}
// function HypeModeFx() constructor {
//     mIndex = 0; mParticlePositionX = []; mParticlePositionY = []; mParticleScale = [];
//     mParticleSpriteIndex = []; mParticleImgIndex = [];
//     _activeElapsed = 0; _elapsed = 0; _visible = false; _poolSize = 10; _active = false; _maxScale = 1.85;
// }
ZK_CONSTRUCTOR(HypeModeFx) {
    fn.constructor({{var::Init, zkc_Method_HypeModeFx_Init},
                    {var::SetVisible, zkc_Method_HypeModeFx_SetVisible},
                    {var::SetActive, zkc_Method_HypeModeFx_SetActive},
                    {var::Update, zkc_Method_HypeModeFx_Update},
                    {var::Draw, zkc_Method_HypeModeFx_Draw},
                    {var::GetFinalSpriteIndex, zkc_Method_HypeModeFx_GetFinalSpriteIndex}});
    fn.line(2);
    fn.self[var::mIndex] = 0.0;
    fn.self[var::mParticlePositionX] = zk::NewArray();
    fn.self[var::mParticlePositionY] = zk::NewArray();
    fn.self[var::mParticleScale] = zk::NewArray();
    fn.line(3);
    fn.self[var::mParticleSpriteIndex] = zk::NewArray();
    fn.self[var::mParticleImgIndex] = zk::NewArray();
    fn.line(4);
    fn.self[var::_activeElapsed] = 0.0;
    fn.self[var::_elapsed] = 0.0;
    fn.self[var::_visible] = zk::Value::Bool(false);
    fn.self[var::_poolSize] = 10.0;
    fn.self[var::_active] = zk::Value::Bool(false);
    fn.self[var::_maxScale] = 1.85;
}

// ---- o_HypeModeActivateFx

// Start = function() { image_index = 0; image_xscale = 1.5; image_yscale = 1.5; };
ZK_METHOD(o_HypeModeActivateFx, Start) {
    fn.line(1);
    fn.self[var::image_index] = 0.0;
    fn.self[var::image_xscale] = 1.5;
    fn.self[var::image_yscale] = 1.5;
}
// Draw = function() {
//     if (!instance_exists(o_Player)) return;
//     draw_sprite_special(sprite_index, image_index, o_Player.x, 190, image_xscale, image_yscale, image_angle, image_blend, image_alpha);
// };
ZK_METHOD(o_HypeModeActivateFx, Draw) {
    const zk::Value player = obj::o_Player.AsValue();
    fn.line(2);
    if (!fn.call(fun::instance_exists, player)) return;
    fn.line(3);
    fn.call(zkc_Script_draw_sprite_special, fn.self[var::sprite_index].Get(), fn.self[var::image_index].Get(),
            zk::On(player)[var::x].Get(), effects::kFloorY, fn.self[var::image_xscale].Get(),
            fn.self[var::image_yscale].Get(), fn.self[var::image_angle].Get(), fn.self[var::image_blend].Get(),
            fn.self[var::image_alpha].Get());
}
ZK_EVENT(o_HypeModeActivateFx, Create) {
    fn.line(1);
    fn.call(fun::event_inherited);
    fn.line(2);
    fn.self[var::Start] = fn.method(zkc_Method_o_HypeModeActivateFx_Start);
    fn.self[var::Draw] = fn.method(zkc_Method_o_HypeModeActivateFx_Draw);
}
// image_xscale += (1 - image_xscale) * dt * 5; image_yscale += (1 - image_yscale) * dt * 5;
ZK_EVENT(o_HypeModeActivateFx, Step) {
    const zk::Value dt = zk::global[var::dt];
    fn.line(1);
    fn.self[var::image_xscale] += (1.0 - fn.self[var::image_xscale].Get()) * dt * 5.0;
    fn.self[var::image_yscale] += (1.0 - fn.self[var::image_yscale].Get()) * dt * 5.0;
}

// ---- o_HypeModeActivateOrb

// Start = function() { image_index = 0; mDistance = 0; mAngle = 0; mT = 0; x = o_Player.x; y = o_Player.y; };
ZK_METHOD(o_HypeModeActivateOrb, Start) {
    fn.line(1);
    fn.self[var::image_index] = 0.0;
    fn.self[var::mDistance] = 0.0;
    fn.self[var::mAngle] = 0.0;
    fn.self[var::mT] = 0.0;
    const zk::Value player = obj::o_Player.AsValue();
    if (!fn.call(fun::instance_exists, player)) return;
    fn.self[var::x] = zk::On(player)[var::x].Get();
    fn.self[var::y] = zk::On(player)[var::y].Get();
}
// event_inherited(); mT = 0; mDistance = 0; mAngle = 0; mRotSpeed = 180; Start = ...;
ZK_EVENT(o_HypeModeActivateOrb, Create) {
    fn.line(1);
    fn.call(fun::event_inherited);
    fn.line(2);
    fn.self[var::mT] = 0.0;
    fn.self[var::mDistance] = 0.0;
    fn.self[var::mAngle] = 0.0;
    fn.self[var::mRotSpeed] = 180.0;
    fn.line(3);
    fn.self[var::Start] = fn.method(zkc_Method_o_HypeModeActivateOrb_Start);
}
// mT += dt * 0.85; mDistance = mT * mT * 200; mAngle += dt * mRotSpeed;
// x = o_Player.x + lengthdir_x(mDistance, mAngle); y = o_Player.y + lengthdir_y(mDistance, mAngle) - 8;
// if (mT >= 1) instance_deactivate_object(id);
ZK_EVENT(o_HypeModeActivateOrb, Step) {
    const zk::Value dt = zk::global[var::dt];
    fn.line(1);
    fn.self[var::mT] += dt * 0.85;
    fn.line(2);
    fn.self[var::mDistance] = fn.self[var::mT].Get() * fn.self[var::mT].Get() * 200.0;
    fn.line(3);
    fn.self[var::mAngle] += dt * fn.self[var::mRotSpeed].Get();
    fn.line(4);
    const zk::Value player = obj::o_Player.AsValue();
    if (fn.call(fun::instance_exists, player)) {
        const zk::Value d = fn.self[var::mDistance], a = fn.self[var::mAngle];
        fn.self[var::x] = zk::On(player)[var::x].Get() + fn.call(fun::lengthdir_x, d, a);
        fn.self[var::y] = zk::On(player)[var::y].Get() + fn.call(fun::lengthdir_y, d, a) - 8.0;
    }
    fn.line(5);
    if (fn.self[var::mT].Get() >= 1.0) fn.call(fun::instance_deactivate_object, fn.self[var::id].Get());
}
