// `o_BarrageSaw`, the saw of the barrage mode: a saw that is not removed
// when scored but turns black, stands still for 0.075 s of game time and
// flies on harmless until it bounces off the top of the arena, where it turns
// dangerous again with a flash (sprite 26). Untouched it trails red sparks,
// green the classic green ones; in hype mode a scored one leaves at once.
#include "content/Game_Assets.h"
#include "entities/Entities.h"
#include "framework/Framework.h"

ZK_VARIABLE(dt)
ZK_VARIABLE(mVel)
ZK_VARIABLE(mHitboxs)
ZK_VARIABLE(mJumpedOver)
ZK_VARIABLE(mElapsed)
ZK_VARIABLE(mCustomUpdate)
ZK_VARIABLE(mCollideWithPlayer)
ZK_VARIABLE(mFreezeDuration)
ZK_VARIABLE(mStoreVelX)
ZK_VARIABLE(mStoreVelY)
ZK_VARIABLE(mFxTotalFrames)
ZK_VARIABLE(mFxElapsed)
ZK_VARIABLE(mDoTrail)
ZK_VARIABLE(mTrailElapsed)
ZK_VARIABLE(mStoreImageIndex)
ZK_VARIABLE(mIsHypeMode)
ZK_VARIABLE(angle)
ZK_VARIABLE(Start)
ZK_VARIABLE(Update)
ZK_VARIABLE(ChangeToGreen)
ZK_VARIABLE(OnScored)
ZK_VARIABLE(GetTop)
ZK_VARIABLE(Set)
ZK_BUILTIN_VARIABLE(id)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_BUILTIN_VARIABLE(image_index)
ZK_BUILTIN_VARIABLE(image_blend)
ZK_BUILTIN_VARIABLE(image_alpha)
ZK_FUNCTION(event_inherited)
ZK_FUNCTION(sprite_get_number)
ZK_FUNCTION(instance_deactivate_object)
ZK_FUNCTION(ds_list_find_value)
ZK_FUNCTION(is_undefined)
ZK_FUNCTION(min)

namespace {
// Seconds a scored saw stands still; seconds between trail pieces; frames of
// the flash a second.
constexpr double kFreeze = 0.075, kTrailEvery = 0.05, kFlashFps = 20;
}  // namespace

// Start = function() {
//     mJumpedOver = false; image_index = 0; mElapsed = 0; mFreezeDuration = 0;
//     mStoreVelX = 0; mStoreVelY = 0; mCollideWithPlayer = true;
//     image_blend = c_white; image_alpha = 1; mDoTrail = true;
//     (forget a mark of its last use as o_Saw)
// };
ZK_METHOD(o_BarrageSaw, Start) {
    fn.line(2);
    fn.self[var::mJumpedOver] = zk::Value::Bool(false);
    fn.self[var::image_index] = 0.0;
    fn.self[var::mElapsed] = 0.0;
    fn.self[var::mFreezeDuration] = 0.0;
    fn.line(3);
    fn.self[var::mStoreVelX] = 0.0;
    fn.self[var::mStoreVelY] = 0.0;
    fn.self[var::mCollideWithPlayer] = zk::Value::Bool(true);
    fn.line(4);
    fn.self[var::image_blend] = c_white;
    fn.self[var::image_alpha] = 1.0;
    fn.self[var::mDoTrail] = zk::Value::Bool(true);
    entities::ForgetPassedOver(fn);
}

// ChangeToGreen = function() { mStoreImageIndex = image_index; image_index = 1; mDoTrail = false; };
ZK_METHOD(o_BarrageSaw, ChangeToGreen) {
    fn.line(1);
    fn.self[var::mStoreImageIndex] = fn.self[var::image_index].Get();
    fn.self[var::image_index] = 1.0;
    fn.self[var::mDoTrail] = zk::Value::Bool(false);
}

// OnScored = function() {
//     image_index = mStoreImageIndex; image_blend = c_black; mFreezeDuration = 0.075;
//     mStoreVelX = mVel.x; mStoreVelY = mVel.y; mVel.Set(0, 0); mCollideWithPlayer = false;
//     if (o_Player.mIsHypeMode) instance_deactivate_object(id);
// };
ZK_METHOD(o_BarrageSaw, OnScored) {
    fn.line(2);
    fn.self[var::image_index] = fn.self[var::mStoreImageIndex].Get();
    fn.self[var::image_blend] = c_black;
    fn.self[var::mFreezeDuration] = kFreeze;
    fn.line(3);
    zk::Value vel = fn.self[var::mVel];
    fn.self[var::mStoreVelX] = zk::On(vel)[var::x].Get();
    fn.self[var::mStoreVelY] = zk::On(vel)[var::y].Get();
    fn.callOn(vel, var::Set, 0.0, 0.0);
    fn.self[var::mCollideWithPlayer] = zk::Value::Bool(false);
    fn.line(4);
    if (zk::On(obj::o_Player.AsValue())[var::mIsHypeMode].Get())
        fn.call(fun::instance_deactivate_object, fn.self[var::id].Get());
}

// Update = function() {
//     (spin and face as o_Saw)
//     if (mJumpedOver && mCollideWithPlayer) {
//         mElapsed += dt;
//         if (mElapsed >= 0.05) { mElapsed -= 0.05; (a green trail piece) }
//     }
//     if (!is_undefined(mCustomUpdate)) mCustomUpdate(id);
//     if (mVel.y < 0 && mHitboxs[| 0].GetTop() <= 0) {
//         mVel.y = -mVel.y;
//         trigger_event(19, { x: x, y: 0, angle: -90 });
//         if (!mCollideWithPlayer) mFxElapsed = 0;
//         mCollideWithPlayer = true; image_blend = c_white; image_alpha = 1; mJumpedOver = false;
//     }
//     mFxElapsed += dt * 20;
//     mFxElapsed = min(mFxTotalFrames - 1, mFxElapsed);
//     if (mDoTrail) {
//         mTrailElapsed += dt;
//         if (mTrailElapsed >= 0.05) { mTrailElapsed -= 0.05; (a red trail piece) }
//     }
//     if (mFreezeDuration > 0) {
//         mFreezeDuration -= dt;
//         if (mFreezeDuration <= 0) mVel.Set(mStoreVelX, mStoreVelY);
//     }
//     (leave through the top as o_Saw)
// };
ZK_METHOD(o_BarrageSaw, Update) {
    const zk::Value dt = zk::global[var::dt];
    fn.line(2);
    entities::SpinAndFace(fn, dt);
    fn.line(3);
    if (fn.self[var::mJumpedOver].Get() && fn.self[var::mCollideWithPlayer].Get()) {
        fn.line(4);
        fn.self[var::mElapsed] += dt;
        fn.line(5);
        if (fn.self[var::mElapsed].Get() >= kTrailEvery) {
            fn.self[var::mElapsed] -= zk::Value(kTrailEvery);
            entities::LayTrailPiece(fn, obj::o_SawTrail);
        }
    }
    fn.line(7);
    zk::Value custom = fn.self[var::mCustomUpdate];
    if (!fn.call(fun::is_undefined, custom)) fn.callValue(custom, fn.self[var::id].Get());
    fn.line(8);
    zk::Value vel = fn.self[var::mVel];
    if (zk::On(vel)[var::y].Get() < 0.0 &&
        fn.callOn(fn.call(fun::ds_list_find_value, fn.self[var::mHitboxs].Get(), 0.0), var::GetTop) <= 0.0) {
        fn.line(9);
        zk::On(vel)[var::y] = -zk::On(vel)[var::y].Get();
        fn.line(10);
        Post(fn, GameEvent::SAW_BOUNCED,
             zk::Struct{{var::x, fn.self[var::x].Get()}, {var::y, 0.0}, {var::angle, -90.0}});
        fn.line(11);
        if (!fn.self[var::mCollideWithPlayer].Get()) fn.self[var::mFxElapsed] = 0.0;
        fn.line(12);
        fn.self[var::mCollideWithPlayer] = zk::Value::Bool(true);
        fn.self[var::image_blend] = c_white;
        fn.self[var::image_alpha] = 1.0;
        fn.self[var::mJumpedOver] = zk::Value::Bool(false);
    }
    fn.line(14);
    fn.self[var::mFxElapsed] += dt * kFlashFps;
    fn.line(15);
    fn.self[var::mFxElapsed] = fn.call(fun::min, fn.self[var::mFxTotalFrames].Get() - 1.0, fn.self[var::mFxElapsed].Get());
    fn.line(16);
    if (fn.self[var::mDoTrail].Get()) {
        fn.line(17);
        fn.self[var::mTrailElapsed] += dt;
        fn.line(18);
        if (fn.self[var::mTrailElapsed].Get() >= kTrailEvery) {
            fn.self[var::mTrailElapsed] -= zk::Value(kTrailEvery);
            entities::LayTrailPiece(fn, obj::o_SawRedTrail);
        }
    }
    fn.line(20);
    if (fn.self[var::mFreezeDuration].Get() > 0.0) {
        fn.line(21);
        fn.self[var::mFreezeDuration] -= dt;
        fn.line(22);
        if (fn.self[var::mFreezeDuration].Get() <= 0.0)
            fn.callOn(fn.self[var::mVel].Get(), var::Set, fn.self[var::mStoreVelX].Get(), fn.self[var::mStoreVelY].Get());
    }
    fn.line(24);
    entities::LeaveThroughTheTop(fn);
}

// event_inherited();
// mFreezeDuration = 0; mStoreVelX = 0; mStoreVelY = 0;
// mFxTotalFrames = sprite_get_number(26); mFxElapsed = mFxTotalFrames - 1;
// mDoTrail = false; mTrailElapsed = 0; mStoreImageIndex = image_index;
// Start = ...; Update = ...; ChangeToGreen = ...; OnScored = ...;
ZK_EVENT(o_BarrageSaw, Create) {
    fn.line(1);
    fn.call(fun::event_inherited);
    fn.line(2);
    fn.self[var::mFreezeDuration] = 0.0;
    fn.self[var::mStoreVelX] = 0.0;
    fn.self[var::mStoreVelY] = 0.0;
    fn.line(3);
    fn.self[var::mFxTotalFrames] = fn.call(fun::sprite_get_number, spr::s_SawBarrageFlash);
    fn.self[var::mFxElapsed] = fn.self[var::mFxTotalFrames].Get() - 1.0;
    fn.line(4);
    fn.self[var::mDoTrail] = zk::Value::Bool(false);
    fn.self[var::mTrailElapsed] = 0.0;
    fn.self[var::mStoreImageIndex] = fn.self[var::image_index].Get();
    fn.line(5);
    fn.self[var::Start] = fn.method(zkc_Method_o_BarrageSaw_Start);
    fn.self[var::Update] = fn.method(zkc_Method_o_BarrageSaw_Update);
    fn.self[var::ChangeToGreen] = fn.method(zkc_Method_o_BarrageSaw_ChangeToGreen);
    fn.self[var::OnScored] = fn.method(zkc_Method_o_BarrageSaw_OnScored);
}
