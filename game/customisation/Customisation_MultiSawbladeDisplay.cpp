// `MultiSawbladeDisplay`, the picture of the "everything" choice: six saw
// blades circling a point at radius 28, clockwise, one turn in 3.6 s,
// refilled with a new random set on every beat by its owner.
#include "content/Game_Assets.h"
#include "customisation/Customisation.h"
#include "framework/Framework.h"
#include "progression/Progression.h"

ZK_VARIABLE(dt2)
ZK_VARIABLE(mVudirivud)
ZK_VARIABLE(mScale)
ZK_VARIABLE(mElapsed)
ZK_VARIABLE(mAngleInterval)
ZK_VARIABLE(mDistFromCenter)
ZK_VARIABLE(UpdateVudirivud)
ZK_VARIABLE(Draw)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_FUNCTION(array_resize)
ZK_FUNCTION(array_push)
ZK_FUNCTION(array_length)
ZK_FUNCTION(lengthdir_x)
ZK_FUNCTION(lengthdir_y)
ZK_FUNCTION(draw_sprite_ext)
ZK_DECLARE_METHOD(MultiSawbladeDisplay, UpdateVudirivud);
ZK_DECLARE_METHOD(MultiSawbladeDisplay, Draw);

using zk::Value;

namespace {
// Six saw blades on a circle of radius 28 turning at -100 degrees a second.
constexpr int32_t kRingSize = 6;
constexpr double kRadius = 28, kTurnSpeed = -100;
}  // namespace

// function MultiSawbladeDisplay() constructor { mVudirivud = []; mScale = 1; mElapsed = 0; mAngleInterval = 0; x = 0; y = 0; }
ZK_CONSTRUCTOR(MultiSawbladeDisplay) {
    fn.constructor({{var::UpdateVudirivud, zkc_Method_MultiSawbladeDisplay_UpdateVudirivud},
                    {var::Draw, zkc_Method_MultiSawbladeDisplay_Draw}});
    fn.line(2);
    fn.self[var::mVudirivud] = zk::NewArray();
    fn.self[var::mScale] = 1.0;
    fn.self[var::mElapsed] = 0.0;
    fn.self[var::mAngleInterval] = 0.0;
    fn.self[var::x] = 0.0;
    fn.self[var::y] = 0.0;
}

// UpdateVudirivud = function() {
//     array_resize(mVudirivud, 0);
//     repeat (6) array_push(mVudirivud, get_sawblade_sprite(sawblade_get_random_unlocked()));
//     mAngleInterval = 360 / array_length(mVudirivud);
// };
ZK_METHOD(MultiSawbladeDisplay, UpdateVudirivud) {
    fn.line(2);
    const Value ring = fn.self[var::mVudirivud];
    fn.call(fun::array_resize, ring, 0.0);
    fn.line(3);
    for (int32_t i = 0; i < kRingSize; ++i)
        fn.call(fun::array_push, ring, fn.call(zkc_Script_get_sawblade_sprite, fn.call(zkc_Script_sawblade_get_random_unlocked)));
    fn.line(4);
    fn.self[var::mAngleInterval] = 360.0 / fn.call(fun::array_length, ring);
}

// Draw = function() {
//     mElapsed += dt2; mDistFromCenter = 28;
//     for (var i = 0; i < array_length(mVudirivud); i++) {
//         var a = mElapsed * -100 + i * mAngleInterval;
//         draw_sprite_ext(mVudirivud[i], 0, x + lengthdir_x(28, a), y + lengthdir_y(28, a), mScale, mScale, 0, c_white, 1);
//     }
// };
ZK_METHOD(MultiSawbladeDisplay, Draw) {
    fn.line(2);
    fn.self[var::mElapsed] += zk::global[var::dt2].Get();
    fn.line(3);
    fn.self[var::mDistFromCenter] = kRadius;
    const Value ring = fn.self[var::mVudirivud], scale = fn.self[var::mScale];
    const auto n = static_cast<int32_t>(fn.call(fun::array_length, ring).Real());
    for (int32_t i = 0; i < n; ++i) {
        fn.line(5);
        const Value a = fn.self[var::mElapsed].Get() * kTurnSpeed + static_cast<double>(i) * fn.self[var::mAngleInterval].Get();
        fn.line(6);
        fn.call(fun::draw_sprite_ext, zk::At(ring, i), 0.0, fn.self[var::x].Get() + fn.call(fun::lengthdir_x, kRadius, a),
                fn.self[var::y].Get() + fn.call(fun::lengthdir_y, kRadius, a), scale, scale, 0.0, c_white, 1.0);
    }
}
