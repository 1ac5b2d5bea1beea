// Trails: the player's flickering afterimages (`SpriteTrailRenderer` dropping
// `o_TrailFx` images), the fading images saws leave once jumped over
// (`o_SawTrail`, red `o_SawRedTrail` for barrage saws) and the time pickup's
// tail flying to the countdown bar (`o_TimeCollectibleTrail`). All are pooled
// and leave by deactivating themselves.
//   ---- SpriteTrailRenderer
//   ---- o_TrailFx
//   ---- o_SawTrail and o_SawRedTrail
//   ---- o_TimeCollectibleTrail
#include "content/Game_Assets.h"
#include "effects/Effects.h"
#include "framework/Framework.h"

ZK_VARIABLE(dt)
ZK_VARIABLE(dt2)
ZK_VARIABLE(targetObj)
ZK_VARIABLE(trailUpdateInterval)
ZK_VARIABLE(displayDuration)
ZK_VARIABLE(elapsed)
ZK_VARIABLE(spriteFunc)
ZK_VARIABLE(active)
ZK_VARIABLE(mImageBlendCount)
ZK_VARIABLE(mOwner)
ZK_VARIABLE(mTrailInterval)
ZK_VARIABLE(mElapsed)
ZK_VARIABLE(mTrailLength)
ZK_VARIABLE(mPosX)
ZK_VARIABLE(mPosY)
ZK_VARIABLE(mTargetX)
ZK_VARIABLE(mTargetY)
ZK_VARIABLE(Start)
ZK_VARIABLE(Stop)
ZK_VARIABLE(Update)
ZK_VARIABLE(SetPositions)
ZK_BUILTIN_VARIABLE(id)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_BUILTIN_VARIABLE(sprite_index)
ZK_BUILTIN_VARIABLE(image_index)
ZK_BUILTIN_VARIABLE(image_speed)
ZK_BUILTIN_VARIABLE(image_angle)
ZK_BUILTIN_VARIABLE(image_xscale)
ZK_BUILTIN_VARIABLE(image_blend)
ZK_BUILTIN_VARIABLE(image_alpha)
ZK_FUNCTION(instance_deactivate_object)
ZK_FUNCTION(instance_exists)
ZK_FUNCTION(is_undefined)
ZK_FUNCTION(irandom)
ZK_FUNCTION(make_colour_rgb)
ZK_FUNCTION(array_create)
ZK_FUNCTION(point_distance)
ZK_FUNCTION(dot_product)
ZK_FUNCTION(draw_sprite_ext)

namespace {
void Deactivate(zk::Call& fn) { fn.call(fun::instance_deactivate_object, fn.self[var::id].Get()); }
// The time pickup's tail: its points and the frame of its sprite they show.
constexpr int32_t kTailPoints = 6;
constexpr double kTailFrame = 2;
}  // namespace

// ---- SpriteTrailRenderer

// Start = function(duration) { displayDuration = duration; elapsed = 0; };
ZK_METHOD(SpriteTrailRenderer, Start) {
    fn.line(1);
    fn.self[var::displayDuration] = fn.arg(0);
    fn.self[var::elapsed] = 0.0;
}
// Stop = function() { displayDuration = 0; };
ZK_METHOD(SpriteTrailRenderer, Stop) {
    fn.line(1);
    fn.self[var::displayDuration] = 0.0;
}
// Update = function() {
//     if (!active) return;
//     if (displayDuration > 0) {
//         elapsed += dt;
//         if (elapsed >= trailUpdateInterval) {
//             elapsed -= trailUpdateInterval;
//             var fx = pools[? o_TrailFx].Spawn();
//             fx.x = targetObj.x; fx.y = targetObj.y;
//             fx.sprite_index = is_undefined(spriteFunc) ? targetObj.sprite_index : spriteFunc();
//             fx.image_index = targetObj.image_index; fx.image_angle = targetObj.image_angle;
//             fx.image_xscale = targetObj.image_xscale;
//         }
//     }
//     displayDuration -= dt;
// };
ZK_METHOD(SpriteTrailRenderer, Update) {
    const zk::Value dt = zk::global[var::dt];
    fn.line(2);
    if (!fn.self[var::active].Get()) return;
    fn.line(3);
    if (fn.self[var::displayDuration].Get() > 0.0) {
        fn.line(4);
        fn.self[var::elapsed] += dt;
        fn.line(5);
        if (fn.self[var::elapsed].Get() >= fn.self[var::trailUpdateInterval].Get()) {
            fn.line(6);
            fn.self[var::elapsed] -= fn.self[var::trailUpdateInterval].Get();
            fn.line(7);
            const zk::Value fx = effects::SpawnFromPool(fn, obj::o_TrailFx);
            if (KindOf(fx) != KIND_UNDEFINED) {
                const zk::Value target = fn.self[var::targetObj];
                fn.line(8);
                zk::On(fx)[var::x] = zk::On(target)[var::x];
                zk::On(fx)[var::y] = zk::On(target)[var::y];
                fn.line(9);
                const zk::Value func = fn.self[var::spriteFunc];
                zk::On(fx)[var::sprite_index] =
                    fn.call(fun::is_undefined, func) ? zk::On(target)[var::sprite_index].Get() : fn.callValue(func);
                fn.line(10);
                zk::On(fx)[var::image_index] = zk::On(target)[var::image_index];
                zk::On(fx)[var::image_angle] = zk::On(target)[var::image_angle];
                fn.line(11);
                zk::On(fx)[var::image_xscale] = zk::On(target)[var::image_xscale];
            }
        }
    }
    fn.line(14);
    fn.self[var::displayDuration] -= dt;
}
// function SpriteTrailRenderer(target, interval) constructor {
//     targetObj = target; trailUpdateInterval = interval; displayDuration = false;
//     elapsed = 0; spriteFunc = undefined; active = true;
// }
ZK_CONSTRUCTOR(SpriteTrailRenderer) {
    fn.constructor({{var::Start, zkc_Method_SpriteTrailRenderer_Start},
                    {var::Stop, zkc_Method_SpriteTrailRenderer_Stop},
                    {var::Update, zkc_Method_SpriteTrailRenderer_Update}});
    fn.line(2);
    fn.self[var::targetObj] = fn.arg(0);
    fn.self[var::trailUpdateInterval] = fn.arg(1);
    fn.self[var::displayDuration] = zk::Value::Bool(false);
    fn.line(3);
    fn.self[var::elapsed] = 0.0;
    fn.self[var::spriteFunc] = zk::Value::Undefined();
    fn.self[var::active] = zk::Value::Bool(true);
}

// ---- o_TrailFx

// Start = function() { mImageBlendCount = 0; image_speed = 0; image_alpha = 1; };
ZK_METHOD(o_TrailFx, Start) {
    fn.line(1);
    fn.self[var::mImageBlendCount] = 0.0;
    fn.self[var::image_speed] = 0.0;
    fn.self[var::image_alpha] = 1.0;
}
// image_alpha = 0; mImageBlendCount = 0; Start = ...;
ZK_EVENT(o_TrailFx, Create) {
    fn.line(1);
    fn.self[var::image_alpha] = 0.0;
    fn.self[var::mImageBlendCount] = 0.0;
    fn.line(2);
    fn.self[var::Start] = fn.method(zkc_Method_o_TrailFx_Start);
}
// image_alpha -= dt * 24;
// if (image_alpha <= 0) { image_alpha = 0; instance_deactivate_object(id); }
// if (mImageBlendCount++ % 5 == 0) image_blend = make_colour_rgb(irandom(190), irandom(190), irandom(190));
ZK_EVENT(o_TrailFx, Step) {
    fn.line(1);
    fn.self[var::image_alpha] -= zk::global[var::dt].Get() * 24.0;
    fn.line(2);
    if (fn.self[var::image_alpha].Get() <= 0.0) {
        fn.self[var::image_alpha] = 0.0;
        Deactivate(fn);
    }
    fn.line(3);
    const int64_t n = static_cast<int64_t>(fn.self[var::mImageBlendCount].Get().Real());
    fn.self[var::mImageBlendCount] = static_cast<double>(n + 1);
    if (n % 5 == 0) {
        const zk::Value r = fn.call(fun::irandom, 190.0);
        const zk::Value g = fn.call(fun::irandom, 190.0);
        const zk::Value b = fn.call(fun::irandom, 190.0);
        fn.self[var::image_blend] = fn.call(fun::make_colour_rgb, r, g, b);
    }
}

// ---- o_SawTrail and o_SawRedTrail

// Start = function() { mOwner = noone; image_alpha = 0.5; };
ZK_METHOD(o_SawTrail, Start) {
    fn.line(1);
    fn.self[var::mOwner] = noone;
    fn.self[var::image_alpha] = 0.5;
}
// mOwner = noone; Start = ...;
ZK_EVENT(o_SawTrail, Create) {
    fn.line(1);
    fn.self[var::mOwner] = noone;
    fn.line(2);
    fn.self[var::Start] = fn.method(zkc_Method_o_SawTrail_Start);
}

namespace {
// image_alpha -= dt * rate;
// if (image_alpha <= 0 || !instance_exists(mOwner)) instance_deactivate_object(id);
void SawTrailStep(zk::Call& fn, double rate) {
    fn.line(1);
    fn.self[var::image_alpha] -= zk::global[var::dt].Get() * rate;
    fn.line(2);
    if (fn.self[var::image_alpha].Get() <= 0.0 || !fn.call(fun::instance_exists, fn.self[var::mOwner].Get()))
        Deactivate(fn);
}
}  // namespace

ZK_EVENT(o_SawTrail, Step) { SawTrailStep(fn, 4.0); }
ZK_EVENT(o_SawRedTrail, Step) { SawTrailStep(fn, 3.0); }

// ---- o_TimeCollectibleTrail

// Start = function() { mElapsed = mTrailInterval; mTargetX = 0; mTargetY = 0; };
ZK_METHOD(o_TimeCollectibleTrail, Start) {
    fn.line(1);
    fn.self[var::mElapsed] = fn.self[var::mTrailInterval].Get();
    fn.self[var::mTargetX] = 0.0;
    fn.self[var::mTargetY] = 0.0;
}
// SetPositions = function(px, py, tx, ty) {
//     x = px; y = py;
//     for (var i = 0; i < mTrailLength; i++) { mPosX[i] = px; mPosY[i] = py; }
//     mTargetX = tx; mTargetY = ty;
// };
ZK_METHOD(o_TimeCollectibleTrail, SetPositions) {
    fn.line(2);
    fn.self[var::x] = fn.arg(0);
    fn.self[var::y] = fn.arg(1);
    fn.line(3);
    for (zk::Value i = 0; i < fn.self[var::mTrailLength].Get(); ++i) {
        fn.self[var::mPosX][i.Int()] = fn.arg(0);
        fn.self[var::mPosY][i.Int()] = fn.arg(1);
    }
    fn.line(4);
    fn.self[var::mTargetX] = fn.arg(2);
    fn.self[var::mTargetY] = fn.arg(3);
}
// mTrailInterval = 0.05; mElapsed = mTrailInterval; mTrailLength = 6;
// mPosX = array_create(6, 0); mPosY = array_create(6, 0); mTargetX = 0; mTargetY = 0;
// Start = ...; SetPositions = ...;
ZK_EVENT(o_TimeCollectibleTrail, Create) {
    fn.line(1);
    fn.self[var::mTrailInterval] = 0.05;
    fn.self[var::mElapsed] = fn.self[var::mTrailInterval].Get();
    fn.self[var::mTrailLength] = static_cast<double>(kTailPoints);
    fn.line(2);
    fn.self[var::mPosX] = fn.call(fun::array_create, static_cast<double>(kTailPoints), 0.0);
    fn.self[var::mPosY] = fn.call(fun::array_create, static_cast<double>(kTailPoints), 0.0);
    fn.self[var::mTargetX] = 0.0;
    fn.self[var::mTargetY] = 0.0;
    fn.line(3);
    fn.self[var::Start] = fn.method(zkc_Method_o_TimeCollectibleTrail_Start);
    fn.self[var::SetPositions] = fn.method(zkc_Method_o_TimeCollectibleTrail_SetPositions);
}
// if (point_distance(mPosX[5], mPosY[5], mTargetX, mTargetY) <= 2) { instance_deactivate_object(id); return; }
// var vx = (mTargetX - x) * 9 * dt2, vy = (mTargetY - y) * 9 * dt2;
// var d = point_distance(0, 0, vx, vy);
// if (d < 1 && d > 0) { vx /= d; vy /= d; }
// if (dot_product(x - mTargetX, y - mTargetY, x + vx - mTargetX, y + vy - mTargetY) < 0) { x = mTargetX; y = mTargetY; }
// else if (x != mTargetX && y != mTargetY) { x += vx; y += vy; }
// if (mElapsed >= mTrailInterval) {
//     mElapsed -= mTrailInterval;
//     mPosX[0] = x; mPosY[0] = y;
//     for (var i = 5; i >= 1; i--) { mPosX[i] = mPosX[i - 1]; mPosY[i] = mPosY[i - 1]; }
// }
// mElapsed += dt2;
// A zero step (the head on its target) keeps no direction and stays zero.
ZK_EVENT(o_TimeCollectibleTrail, Step) {
    constexpr int32_t last = kTailPoints - 1;
    const zk::Value tx = fn.self[var::mTargetX], ty = fn.self[var::mTargetY];
    fn.line(1);
    if (fn.call(fun::point_distance, fn.self[var::mPosX][last].Get(), fn.self[var::mPosY][last].Get(), tx, ty) <= 2.0) {
        Deactivate(fn);
        return;
    }
    const zk::Value dt2 = zk::global[var::dt2];
    const zk::Value x = fn.self[var::x], y = fn.self[var::y];
    fn.line(2);
    zk::Value vx = (tx - x) * 9.0 * dt2, vy = (ty - y) * 9.0 * dt2;
    fn.line(3);
    const zk::Value d = fn.call(fun::point_distance, 0.0, 0.0, vx, vy);
    if (d < 1.0 && d > 0.0) {
        vx = vx / d;
        vy = vy / d;
    }
    fn.line(5);
    if (fn.call(fun::dot_product, x - tx, y - ty, x + vx - tx, y + vy - ty) < 0.0) {
        fn.self[var::x] = tx;
        fn.self[var::y] = ty;
    } else if (!(x == tx) && !(y == ty)) {
        fn.line(6);
        fn.self[var::x] = x + vx;
        fn.self[var::y] = y + vy;
    }
    fn.line(7);
    if (fn.self[var::mElapsed].Get() >= fn.self[var::mTrailInterval].Get()) {
        fn.line(8);
        fn.self[var::mElapsed] -= fn.self[var::mTrailInterval].Get();
        fn.line(9);
        fn.self[var::mPosX][0] = fn.self[var::x].Get();
        fn.self[var::mPosY][0] = fn.self[var::y].Get();
        fn.line(10);
        for (int32_t i = last; i >= 1; --i) {
            fn.self[var::mPosX][i] = fn.self[var::mPosX][i - 1].Get();
            fn.self[var::mPosY][i] = fn.self[var::mPosY][i - 1].Get();
        }
    }
    fn.line(12);
    fn.self[var::mElapsed] += dt2;
}
// for (var i = 5; i >= 0; i--) {
//     var alpha = (6 - i) / 6 * 0.4;
//     if (mPosX[i] != mTargetX && mPosY[i] != mTargetY)
//         draw_sprite_ext(sprite_index, 2, mPosX[i], mPosY[i], 1, 1, 0, c_white, alpha);
// }
ZK_EVENT(o_TimeCollectibleTrail, Draw) {
    const zk::Value tx = fn.self[var::mTargetX], ty = fn.self[var::mTargetY];
    fn.line(1);
    for (int32_t i = kTailPoints - 1; i >= 0; --i) {
        fn.line(2);
        const double alpha = (kTailPoints - i) / static_cast<double>(kTailPoints) * 0.4;
        const zk::Value px = fn.self[var::mPosX][i], py = fn.self[var::mPosY][i];
        fn.line(3);
        if (px == tx || py == ty) continue;
        fn.line(4);
        fn.call(fun::draw_sprite_ext, fn.self[var::sprite_index].Get(), kTailFrame, px, py, 1.0, 1.0, 0.0, c_white, alpha);
    }
}
