// The effects that move, fade or flicker by themselves: the time pickup's
// rising sparkle, the hype counter, the smoke and the tumbling remains of a
// saw destroyed in hype mode, the phantom mode's vanishing burst and the
// golden-goose particles. All but the vanishing burst come from the round's
// pools and leave by deactivating themselves.
//   ---- o_CollectibleFx1
//   ---- o_BarrageCollectibleFx1
//   ---- o_SmokeFx
//   ---- o_DestroyedSawblade
//   ---- o_DisappearFx
//   ---- o_GoldenGooseParticles
#include "content/Game_Assets.h"
#include "effects/Effects.h"
#include "framework/Framework.h"
#include "progression/Progression.h"

ZK_VARIABLE(dt2)
ZK_VARIABLE(mElapsed)
ZK_VARIABLE(mFlickerElaspsed)
ZK_VARIABLE(mFlickerState)
ZK_VARIABLE(mIsFlashing)
ZK_VARIABLE(mScaleAmt)
ZK_VARIABLE(mTargetY)
ZK_VARIABLE(mGravity)
ZK_VARIABLE(mVelX)
ZK_VARIABLE(mVelY)
ZK_VARIABLE(mRotationSpeed)
ZK_VARIABLE(mFirstFrame)
ZK_VARIABLE(mSegments)
ZK_VARIABLE(mAngleInterval)
ZK_VARIABLE(mLife)
ZK_VARIABLE(mMaxLife)
ZK_VARIABLE(mSpeedY)
ZK_VARIABLE(mCharIndex)
ZK_VARIABLE(Start)
ZK_VARIABLE(Draw)
ZK_BUILTIN_VARIABLE(id)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_BUILTIN_VARIABLE(sprite_index)
ZK_BUILTIN_VARIABLE(image_index)
ZK_BUILTIN_VARIABLE(image_number)
ZK_BUILTIN_VARIABLE(image_speed)
ZK_BUILTIN_VARIABLE(image_xscale)
ZK_BUILTIN_VARIABLE(image_yscale)
ZK_BUILTIN_VARIABLE(image_angle)
ZK_BUILTIN_VARIABLE(image_blend)
ZK_BUILTIN_VARIABLE(image_alpha)
ZK_BUILTIN_VARIABLE(bbox_left)
ZK_BUILTIN_VARIABLE(bbox_right)
ZK_BUILTIN_VARIABLE(bbox_top)
ZK_FUNCTION(event_inherited)
ZK_FUNCTION(instance_deactivate_object)
ZK_FUNCTION(instance_exists)
ZK_FUNCTION(choose)
ZK_FUNCTION(sign)
ZK_FUNCTION(irandom)
ZK_FUNCTION(irandom_range)
ZK_FUNCTION(random_range)
ZK_FUNCTION(make_colour_rgb)
ZK_FUNCTION(max)
ZK_FUNCTION(round)
ZK_FUNCTION(lengthdir_x)
ZK_FUNCTION(lengthdir_y)
ZK_FUNCTION(draw_sprite_ext)

namespace {
// The hype counter's tint, the destroyed saw's grey (0xBBGGRR).
constexpr double kHypeCounter = 0x24CBDD;
constexpr double kDestroyedSaw = 0x434542;
// The play area's right wall, in world units.
constexpr double kRightWall = 140;
// The random character's index.
constexpr double kRandomCharacter = 44;

void Deactivate(zk::Call& fn) { fn.call(fun::instance_deactivate_object, fn.self[var::id].Get()); }

// mFlickerElaspsed += dt; if (mFlickerElaspsed > 0.025) { mFlickerElaspsed -= 0.025; mFlickerState = (mFlickerState + 1) % 2; }
void Flicker(zk::Call& fn) {
    fn.self[var::mFlickerElaspsed] += Dt().Real();
    if (fn.self[var::mFlickerElaspsed].Get() > 0.025) {
        fn.self[var::mFlickerElaspsed] -= 0.025;
        fn.self[var::mFlickerState] = fn.self[var::mFlickerState].Get() == 0.0 ? 1.0 : 0.0;
    }
}
}  // namespace

// ---- o_CollectibleFx1

// Start = function() { mElapsed = 0; mFlickerElaspsed = 0; };
ZK_METHOD(o_CollectibleFx1, Start) {
    fn.line(1);
    fn.self[var::mElapsed] = 0.0;
    fn.self[var::mFlickerElaspsed] = 0.0;
}
// event_inherited(); mElapsed = 0; mFlickerElaspsed = 0; mFlickerState = 0; Start = ...;
ZK_EVENT(o_CollectibleFx1, Create) {
    fn.line(1);
    fn.call(fun::event_inherited);
    fn.line(2);
    fn.self[var::mElapsed] = 0.0;
    fn.self[var::mFlickerElaspsed] = 0.0;
    fn.self[var::mFlickerState] = 0.0;
    fn.line(3);
    fn.self[var::Start] = fn.method(zkc_Method_o_CollectibleFx1_Start);
}
// mElapsed += dt; y -= dt * 20;
// if (mElapsed > 0.25) instance_deactivate_object(id);
// (flicker); image_alpha = mFlickerState == 0 ? 0.45 : 0.9;
ZK_EVENT(o_CollectibleFx1, Step) {
    fn.line(1);
    fn.self[var::mElapsed] += Dt().Real();
    fn.line(2);
    fn.self[var::y] -= Dt().Real() * 20.0;
    fn.line(3);
    if (fn.self[var::mElapsed].Get() > 0.25) Deactivate(fn);
    fn.line(4);
    Flicker(fn);
    fn.line(5);
    fn.self[var::image_alpha] = fn.self[var::mFlickerState].Get() == 0.0 ? 0.45 : 0.9;
}

// ---- o_BarrageCollectibleFx1

// Start = function() {
//     mElapsed = 0; image_blend = 0x24CBDD; image_speed = 0; image_xscale = 1.5; image_alpha = 1;
//     mScaleAmt = 1; mIsFlashing = false; mTargetY = 0;
// };
ZK_METHOD(o_BarrageCollectibleFx1, Start) {
    fn.line(2);
    fn.self[var::mElapsed] = 0.0;
    fn.self[var::image_blend] = kHypeCounter;
    fn.self[var::image_speed] = 0.0;
    fn.self[var::image_xscale] = 1.5;
    fn.self[var::image_alpha] = 1.0;
    fn.line(3);
    fn.self[var::mScaleAmt] = 1.0;
    fn.self[var::mIsFlashing] = zk::Value::Bool(false);
    fn.self[var::mTargetY] = 0.0;
}
// Draw = function() {
//     if (mIsFlashing) image_blend = make_colour_rgb(irandom_range(150, 255), irandom_range(150, 255), irandom_range(150, 255));
//     var s = image_xscale * mScaleAmt;
//     draw_sprite_special(s_HypeCounterBacking, image_index, x, y, s, s, image_angle, c_white, image_alpha);
//     draw_sprite_special(sprite_index, image_index, x, y, s, s, image_angle, image_blend, image_alpha);
// };
ZK_METHOD(o_BarrageCollectibleFx1, Draw) {
    fn.line(2);
    if (fn.self[var::mIsFlashing].Get()) {
        const zk::Value r = fn.call(fun::irandom_range, 150.0, 255.0);
        const zk::Value g = fn.call(fun::irandom_range, 150.0, 255.0);
        const zk::Value b = fn.call(fun::irandom_range, 150.0, 255.0);
        fn.self[var::image_blend] = fn.call(fun::make_colour_rgb, r, g, b);
    }
    fn.line(3);
    const zk::Value s = fn.self[var::image_xscale].Get() * fn.self[var::mScaleAmt].Get();
    fn.line(4);
    fn.call(zkc_Script_draw_sprite_special, spr::s_HypeCounterBacking.AsValue(), fn.self[var::image_index].Get(),
            fn.self[var::x].Get(), fn.self[var::y].Get(), s, s, fn.self[var::image_angle].Get(), c_white,
            fn.self[var::image_alpha].Get());
    fn.line(5);
    fn.call(zkc_Script_draw_sprite_special, fn.self[var::sprite_index].Get(), fn.self[var::image_index].Get(),
            fn.self[var::x].Get(), fn.self[var::y].Get(), s, s, fn.self[var::image_angle].Get(),
            fn.self[var::image_blend].Get(), fn.self[var::image_alpha].Get());
}
// event_inherited(); mElapsed = 0; mIsFlashing = false; mScaleAmt = 1; mTargetY = 0; image_speed = 0; Start = ...; Draw = ...;
ZK_EVENT(o_BarrageCollectibleFx1, Create) {
    fn.line(1);
    fn.call(fun::event_inherited);
    fn.line(2);
    fn.self[var::mElapsed] = 0.0;
    fn.self[var::mIsFlashing] = zk::Value::Bool(false);
    fn.self[var::mScaleAmt] = 1.0;
    fn.self[var::mTargetY] = 0.0;
    fn.self[var::image_speed] = 0.0;
    fn.line(3);
    fn.self[var::Start] = fn.method(zkc_Method_o_BarrageCollectibleFx1_Start);
    fn.self[var::Draw] = fn.method(zkc_Method_o_BarrageCollectibleFx1_Draw);
}
// mElapsed += dt; y += (mTargetY - y) * dt * 12; image_xscale += (1 - image_xscale) * dt2 * 12;
// if (mElapsed > 0.4) instance_deactivate_object(id);
ZK_EVENT(o_BarrageCollectibleFx1, Step) {
    fn.line(1);
    fn.self[var::mElapsed] += Dt().Real();
    fn.line(2);
    fn.self[var::y] += (fn.self[var::mTargetY].Get() - fn.self[var::y].Get()) * Dt().Real() * 12.0;
    fn.line(3);
    fn.self[var::image_xscale] += (1.0 - fn.self[var::image_xscale].Get()) * zk::global[var::dt2].Get() * 12.0;
    fn.line(4);
    if (fn.self[var::mElapsed].Get() > 0.4) Deactivate(fn);
}

// ---- o_SmokeFx

// Start = function() {
//     image_index = irandom_range(0, image_number - 1);
//     image_xscale = choose(-1, 1); image_yscale = choose(-1, 1);
//     image_angle = irandom(360); image_alpha = 0.55;
// };
ZK_METHOD(o_SmokeFx, Start) {
    fn.line(2);
    fn.self[var::image_index] = fn.call(fun::irandom_range, 0.0, fn.self[var::image_number].Get() - 1.0);
    fn.line(3);
    fn.self[var::image_xscale] = fn.call(fun::choose, -1.0, 1.0);
    fn.self[var::image_yscale] = fn.call(fun::choose, -1.0, 1.0);
    fn.line(4);
    fn.self[var::image_angle] = fn.call(fun::irandom, 360.0);
    fn.self[var::image_alpha] = 0.55;
}
ZK_EVENT(o_SmokeFx, Create) {
    fn.line(1);
    fn.call(fun::event_inherited);
    fn.line(2);
    fn.self[var::Start] = fn.method(zkc_Method_o_SmokeFx_Start);
}
// image_alpha -= dt * 3; image_alpha = max(0, image_alpha);
// if (image_alpha <= 0) instance_deactivate_object(id);
ZK_EVENT(o_SmokeFx, Step) {
    fn.line(1);
    fn.self[var::image_alpha] -= Dt().Real() * 3.0;
    fn.self[var::image_alpha] = fn.call(fun::max, 0.0, fn.self[var::image_alpha].Get());
    fn.line(2);
    if (fn.self[var::image_alpha].Get() <= 0.0) Deactivate(fn);
}

// ---- o_DestroyedSawblade

// Start = function() {
//     mFirstFrame = true; image_speed = 1; image_index = 0; image_blend = 0x434542;
//     mVelX = choose(-1, 1) * random_range(50, 100); mVelY = -random_range(180, 220);
//     mRotationSpeed = -sign(mVelX) * random_range(800, 1000); mFlickerElaspsed = 0;
// };
ZK_METHOD(o_DestroyedSawblade, Start) {
    fn.line(2);
    fn.self[var::mFirstFrame] = zk::Value::Bool(true);
    fn.self[var::image_speed] = 1.0;
    fn.self[var::image_index] = 0.0;
    fn.self[var::image_blend] = kDestroyedSaw;
    fn.line(3);
    fn.self[var::mVelX] = fn.call(fun::choose, -1.0, 1.0) * fn.call(fun::random_range, 50.0, 100.0);
    fn.self[var::mVelY] = -fn.call(fun::random_range, 180.0, 220.0);
    fn.line(4);
    fn.self[var::mRotationSpeed] =
        -fn.call(fun::sign, fn.self[var::mVelX].Get()) * fn.call(fun::random_range, 800.0, 1000.0);
    fn.self[var::mFlickerElaspsed] = 0.0;
}
// event_inherited(); mGravity = 500; mVelX = 0; mVelY = 0; mRotationSpeed = 0;
// mFlickerElaspsed = 0; mFlickerState = 0; mFirstFrame = true; mElapsed = 0; Start = ...;
ZK_EVENT(o_DestroyedSawblade, Create) {
    fn.line(1);
    fn.call(fun::event_inherited);
    fn.line(2);
    fn.self[var::mGravity] = 500.0;
    fn.self[var::mVelX] = 0.0;
    fn.self[var::mVelY] = 0.0;
    fn.self[var::mRotationSpeed] = 0.0;
    fn.line(3);
    fn.self[var::mFlickerElaspsed] = 0.0;
    fn.self[var::mFlickerState] = 0.0;
    fn.self[var::mFirstFrame] = zk::Value::Bool(true);
    fn.self[var::mElapsed] = 0.0;
    fn.line(4);
    fn.self[var::Start] = fn.method(zkc_Method_o_DestroyedSawblade_Start);
}
// if (mFirstFrame) { mFirstFrame = false; return; }
// mElapsed += dt;
// if (mElapsed >= 0.1) { mElapsed -= 0.1; var s = pools[? o_SmokeFx].Spawn(); s.x = x; s.y = y; }
// if (bbox_left <= 0) { x -= bbox_left; mVelX = -mVelX; }
// if (bbox_right >= 140) { x -= bbox_right - 140; mVelX = -mVelX; mRotationSpeed = -mRotationSpeed; }
// mVelY += dt * mGravity; x += mVelX * dt; y += mVelY * dt; image_angle += mRotationSpeed * dt;
// (flicker); image_alpha = mFlickerState == 0 ? 0.45 * 4 / 7 : 0.7 * 4 / 7;
// if (bbox_top > 190) instance_deactivate_object(id);
ZK_EVENT(o_DestroyedSawblade, Step) {
    fn.line(1);
    if (fn.self[var::mFirstFrame].Get()) {
        fn.self[var::mFirstFrame] = zk::Value::Bool(false);
        return;
    }
    const double dt = Dt().Real();
    fn.line(2);
    fn.self[var::mElapsed] += dt;
    fn.line(3);
    if (fn.self[var::mElapsed].Get() >= 0.1) {
        fn.self[var::mElapsed] -= 0.1;
        const zk::Value smoke = effects::SpawnFromPool(fn, obj::o_SmokeFx);
        if (KindOf(smoke) != KIND_UNDEFINED) {
            zk::On(smoke)[var::x] = fn.self[var::x].Get();
            zk::On(smoke)[var::y] = fn.self[var::y].Get();
        }
    }
    fn.line(4);
    if (fn.self[var::bbox_left].Get() <= 0.0) {
        fn.self[var::x] -= fn.self[var::bbox_left].Get();
        fn.self[var::mVelX] = -fn.self[var::mVelX].Get();
    }
    fn.line(5);
    if (fn.self[var::bbox_right].Get() >= kRightWall) {
        fn.self[var::x] -= fn.self[var::bbox_right].Get() - kRightWall;
        fn.self[var::mVelX] = -fn.self[var::mVelX].Get();
        fn.self[var::mRotationSpeed] = -fn.self[var::mRotationSpeed].Get();
    }
    fn.line(6);
    fn.self[var::mVelY] += dt * fn.self[var::mGravity].Get();
    fn.self[var::x] += fn.self[var::mVelX].Get() * dt;
    fn.self[var::y] += fn.self[var::mVelY].Get() * dt;
    fn.self[var::image_angle] += fn.self[var::mRotationSpeed].Get() * dt;
    fn.line(7);
    Flicker(fn);
    fn.self[var::image_alpha] = fn.self[var::mFlickerState].Get() == 0.0 ? 0.45 * 4 / 7 : 0.7 * 4 / 7;
    fn.line(8);
    if (fn.self[var::bbox_top].Get() > effects::kFloorY) Deactivate(fn);
}

// ---- o_DisappearFx

// Draw = function() {
//     x = o_Player.x; y = o_Player.y - 7;
//     mElapsed += dt;
//     if (image_index < 2) with (o_Player) {
//         var spr = mCharIndex == 44 ? get_random_character_sprite() : sprite_index;
//         draw_sprite_special(spr, image_index, round(x), round(y), image_xscale, image_yscale, image_angle, 0x1A1A1A, 1);
//     }
//     for (var i = 0; i < mSegments; i++) {
//         var d = mElapsed * 32, a = 90 + i * mAngleInterval;
//         draw_sprite_special(sprite_index, image_index, x + lengthdir_x(d, a), y + lengthdir_y(d, a),
//                             image_xscale, image_yscale, image_angle, image_blend, image_alpha);
//     }
// };
ZK_METHOD(o_DisappearFx, Draw) {
    const zk::Value player = obj::o_Player.AsValue();
    fn.line(2);
    if (!fn.call(fun::instance_exists, player)) return;
    fn.self[var::x] = zk::On(player)[var::x].Get();
    fn.self[var::y] = zk::On(player)[var::y].Get() - 7.0;
    fn.line(3);
    fn.self[var::mElapsed] += Dt().Real();
    fn.line(4);
    if (fn.self[var::image_index].Get() < 2.0) {
        ZK_WITH(player) {
            fn.line(5);
            const zk::Value sprite = fn.self[var::mCharIndex].Get() == kRandomCharacter
                                         ? fn.call(zkc_Script_get_random_character_sprite)
                                         : fn.self[var::sprite_index].Get();
            fn.line(6);
            fn.call(zkc_Script_draw_sprite_special, sprite, fn.self[var::image_index].Get(),
                    fn.call(fun::round, fn.self[var::x].Get()), fn.call(fun::round, fn.self[var::y].Get()),
                    fn.self[var::image_xscale].Get(), fn.self[var::image_yscale].Get(),
                    fn.self[var::image_angle].Get(), effects::kDark, 1.0);
        }
    }
    fn.line(8);
    const zk::Value d = fn.self[var::mElapsed].Get() * 32.0;
    for (zk::Value i = 0; i < fn.self[var::mSegments].Get(); ++i) {
        fn.line(9);
        const zk::Value a = 90.0 + i * fn.self[var::mAngleInterval].Get();
        fn.line(10);
        fn.call(zkc_Script_draw_sprite_special, fn.self[var::sprite_index].Get(), fn.self[var::image_index].Get(),
                fn.self[var::x].Get() + fn.call(fun::lengthdir_x, d, a),
                fn.self[var::y].Get() + fn.call(fun::lengthdir_y, d, a), fn.self[var::image_xscale].Get(),
                fn.self[var::image_yscale].Get(), fn.self[var::image_angle].Get(), fn.self[var::image_blend].Get(),
                fn.self[var::image_alpha].Get());
    }
}
// mSegments = 8; mAngleInterval = 360 / mSegments; mElapsed = 0; Draw = ...;
ZK_EVENT(o_DisappearFx, Create) {
    fn.line(1);
    fn.self[var::mSegments] = 8.0;
    fn.self[var::mAngleInterval] = 360.0 / fn.self[var::mSegments].Get();
    fn.self[var::mElapsed] = 0.0;
    fn.line(2);
    fn.self[var::Draw] = fn.method(zkc_Method_o_DisappearFx_Draw);
}

// ---- o_GoldenGooseParticles

// Start = function() {
//     mLife = random_range(0.3, 0.7); mMaxLife = mLife; mSpeedY = random_range(-5, -3);
//     image_xscale = choose(1, -1); image_yscale = choose(1, -1); image_index = irandom(image_number - 1);
// };
ZK_METHOD(o_GoldenGooseParticles, Start) {
    fn.line(2);
    fn.self[var::mLife] = fn.call(fun::random_range, 0.3, 0.7);
    fn.self[var::mMaxLife] = fn.self[var::mLife].Get();
    fn.self[var::mSpeedY] = fn.call(fun::random_range, -5.0, -3.0);
    fn.line(3);
    fn.self[var::image_xscale] = fn.call(fun::choose, 1.0, -1.0);
    fn.self[var::image_yscale] = fn.call(fun::choose, 1.0, -1.0);
    fn.self[var::image_index] = fn.call(fun::irandom, fn.self[var::image_number].Get() - 1.0);
}
// Draw = function() {
//     y += mSpeedY * dt; mLife -= dt;
//     draw_sprite_special(sprite_index, image_index, x, y, image_xscale, image_yscale, image_angle, image_blend, mLife / mMaxLife);
// };
ZK_METHOD(o_GoldenGooseParticles, Draw) {
    fn.line(2);
    fn.self[var::y] += fn.self[var::mSpeedY].Get() * Dt().Real();
    fn.self[var::mLife] -= Dt().Real();
    fn.line(3);
    const zk::Value maxLife = fn.self[var::mMaxLife];
    const zk::Value alpha = maxLife == 0.0 ? zk::Value(0.0) : fn.self[var::mLife].Get() / maxLife;
    fn.call(zkc_Script_draw_sprite_special, fn.self[var::sprite_index].Get(), fn.self[var::image_index].Get(),
            fn.self[var::x].Get(), fn.self[var::y].Get(), fn.self[var::image_xscale].Get(),
            fn.self[var::image_yscale].Get(), fn.self[var::image_angle].Get(), fn.self[var::image_blend].Get(), alpha);
}
// mLife = 0; mMaxLife = 0; mSpeedY = 0; image_speed = 0; Start = ...; Draw = ...;
ZK_EVENT(o_GoldenGooseParticles, Create) {
    fn.line(1);
    fn.self[var::mLife] = 0.0;
    fn.self[var::mMaxLife] = 0.0;
    fn.self[var::mSpeedY] = 0.0;
    fn.self[var::image_speed] = 0.0;
    fn.line(2);
    fn.self[var::Start] = fn.method(zkc_Method_o_GoldenGooseParticles_Start);
    fn.self[var::Draw] = fn.method(zkc_Method_o_GoldenGooseParticles_Draw);
}
// if (mLife <= 0) instance_deactivate_object(id);
ZK_EVENT(o_GoldenGooseParticles, Step) {
    fn.line(1);
    if (fn.self[var::mLife].Get() <= 0.0) Deactivate(fn);
}
