// The pick-ups: `o_Collectible` pops up with a random velocity, falls, bounces
// off the sides, comes to rest above the floor and bobs; its children
// `o_TimeCollectible` and `o_BarrageCollectible` announce their pick-up by a
// living player (bus event 16 or 17) in the engine's collision event and go
// back to their pool.
#include "content/Game_Assets.h"
#include "entities/Entities.h"
#include "framework/Framework.h"

ZK_VARIABLE(dt)
ZK_VARIABLE(mGravity)
ZK_VARIABLE(mVelX)
ZK_VARIABLE(mVelY)
ZK_VARIABLE(mElapsed)
ZK_VARIABLE(mDoHoverAnim)
ZK_VARIABLE(mHoverSpeed)
ZK_VARIABLE(mHealth)
ZK_VARIABLE(Start)
ZK_VARIABLE(Update)
ZK_BUILTIN_VARIABLE(id)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_FUNCTION(event_inherited)
ZK_FUNCTION(irandom_range)
ZK_FUNCTION(clamp)
ZK_FUNCTION(sin)
ZK_FUNCTION(instance_deactivate_object)

namespace {
// The play area's side limits, the resting height and the floor line.
constexpr double kLeft = 5, kRight = 135, kRest = 184, kFloor = 190;

// if (o_Player.mHealth <= 0) return;
// trigger_event(evt, { x: x, y: y });
// instance_deactivate_object(id);
void PickUp(zk::Call& fn, GameEvent evt) {
    fn.line(1);
    if (zk::On(obj::o_Player.AsValue())[var::mHealth].Get() <= 0.0) return;
    fn.line(2);
    Post(fn, evt, zk::Struct{{var::x, fn.self[var::x].Get()}, {var::y, fn.self[var::y].Get()}});
    fn.line(3);
    fn.call(fun::instance_deactivate_object, fn.self[var::id].Get());
}
}  // namespace

// Start = function() {
//     mDoHoverAnim = false; mElapsed = 0;
//     mVelX = irandom_range(-100, 100); mVelY = irandom_range(-250, -200);
// };
ZK_METHOD(o_Collectible, Start) {
    fn.line(2);
    fn.self[var::mDoHoverAnim] = zk::Value::Bool(false);
    fn.self[var::mElapsed] = 0.0;
    fn.line(3);
    fn.self[var::mVelX] = fn.call(fun::irandom_range, -100.0, 100.0);
    fn.self[var::mVelY] = fn.call(fun::irandom_range, -250.0, -200.0);
}

// Update = function() {
//     if (mDoHoverAnim) {
//         mElapsed += dt;
//         y = 190 - (0.5 * sin(mElapsed * mHoverSpeed) + 0.5) * 3 - 6;
//         return;
//     }
//     mVelY += dt * mGravity;
//     x += mVelX * dt; y += mVelY * dt;
//     if (x < 5 || x > 135) { x = clamp(x, 5, 135); mVelX = -mVelX; }
//     if (y > 184) { y = 184; mVelY = 0; mDoHoverAnim = true; }
// };
ZK_METHOD(o_Collectible, Update) {
    const zk::Value dt = zk::global[var::dt];
    fn.line(2);
    if (fn.self[var::mDoHoverAnim].Get()) {
        fn.line(3);
        fn.self[var::mElapsed] += dt;
        fn.line(4);
        const zk::Value wave = fn.call(fun::sin, fn.self[var::mElapsed].Get() * fn.self[var::mHoverSpeed].Get());
        fn.self[var::y] = kFloor - (0.5 * wave + 0.5) * 3.0 - 6.0;
        return;
    }
    fn.line(7);
    fn.self[var::mVelY] += dt * fn.self[var::mGravity].Get();
    fn.line(8);
    fn.self[var::x] += fn.self[var::mVelX].Get() * dt;
    fn.self[var::y] += fn.self[var::mVelY].Get() * dt;
    fn.line(9);
    if (fn.self[var::x].Get() < kLeft || fn.self[var::x].Get() > kRight) {
        fn.self[var::x] = fn.call(fun::clamp, fn.self[var::x].Get(), kLeft, kRight);
        fn.self[var::mVelX] = -fn.self[var::mVelX].Get();
    }
    fn.line(10);
    if (fn.self[var::y].Get() > kRest) {
        fn.self[var::y] = kRest;
        fn.self[var::mVelY] = 0.0;
        fn.self[var::mDoHoverAnim] = zk::Value::Bool(true);
    }
}

// event_inherited();
// mGravity = 600; mVelX = 0; mVelY = 0; mElapsed = 0; mDoHoverAnim = false; mHoverSpeed = 12;
// Start = ...; Update = ...;
ZK_EVENT(o_Collectible, Create) {
    fn.line(1);
    fn.call(fun::event_inherited);
    fn.line(2);
    fn.self[var::mGravity] = 600.0;
    fn.self[var::mVelX] = 0.0;
    fn.self[var::mVelY] = 0.0;
    fn.self[var::mElapsed] = 0.0;
    fn.self[var::mDoHoverAnim] = zk::Value::Bool(false);
    fn.self[var::mHoverSpeed] = 12.0;
    fn.line(3);
    fn.self[var::Start] = fn.method(zkc_Method_o_Collectible_Start);
    fn.self[var::Update] = fn.method(zkc_Method_o_Collectible_Update);
}

ZK_EVENT(o_TimeCollectible, Collision(o_Player)) { PickUp(fn, GameEvent::TIME_PICKUP_COLLECTED); }
ZK_EVENT(o_BarrageCollectible, Collision(o_Player)) { PickUp(fn, GameEvent::BARRAGE_PICKUP_COLLECTED); }
