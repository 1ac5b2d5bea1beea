// `o_Saw`, the saw blade: a bouncing physics entity that spins and faces the
// way it flies, turns green when passed over and then trails sparks,
// announces every wall hit (bus event 19) and goes back to its pool when
// scored or when it leaves through the top. The saws are drawn together by
// `draw_all_vudirivud`, never by themselves.
#include "content/Game_Assets.h"
#include "entities/Entities.h"
#include "framework/Framework.h"

ZK_VARIABLE(pools)
ZK_VARIABLE(mCollisionTargets)
ZK_VARIABLE(objType)
ZK_VARIABLE(mBounce)
ZK_VARIABLE(mJumpedOver)
ZK_VARIABLE(mElapsed)
ZK_VARIABLE(mRotationSpeed)
ZK_VARIABLE(mToFlipSprite)
ZK_VARIABLE(mCustomUpdate)
ZK_VARIABLE(mCollideWithPlayer)
ZK_VARIABLE(mFxElapsed)
ZK_VARIABLE(mVel)
ZK_VARIABLE(mOwner)
ZK_VARIABLE(contactNormal)
ZK_VARIABLE(angle)
ZK_VARIABLE(Start)
ZK_VARIABLE(ChangeToGreen)
ZK_VARIABLE(Update)
ZK_VARIABLE(OnCollision)
ZK_VARIABLE(OnScored)
ZK_VARIABLE(Spawn)
ZK_VARIABLE(mJumpedOverList)
ZK_BUILTIN_VARIABLE(id)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_BUILTIN_VARIABLE(sprite_index)
ZK_BUILTIN_VARIABLE(sprite_height)
ZK_BUILTIN_VARIABLE(image_index)
ZK_BUILTIN_VARIABLE(image_speed)
ZK_BUILTIN_VARIABLE(image_angle)
ZK_BUILTIN_VARIABLE(image_xscale)
ZK_BUILTIN_VARIABLE(image_yscale)
ZK_BUILTIN_VARIABLE(image_blend)
ZK_BUILTIN_VARIABLE(image_alpha)
ZK_FUNCTION(event_inherited)
ZK_FUNCTION(instance_deactivate_object)
ZK_FUNCTION(ds_map_find_value)
ZK_FUNCTION(is_undefined)
ZK_FUNCTION(sign)
ZK_FUNCTION(instance_exists)
ZK_FUNCTION(ds_list_find_index)
ZK_FUNCTION(ds_list_delete)

ZK_DECLARE_SCRIPT(draw_sprite_special);

// Start = function() { mJumpedOver = false; image_index = 0; mElapsed = 0; (forget a mark of its last use) };
ZK_METHOD(o_Saw, Start) {
    fn.line(1);
    fn.self[var::mJumpedOver] = zk::Value::Bool(false);
    fn.self[var::image_index] = 0.0;
    fn.self[var::mElapsed] = 0.0;
    entities::ForgetPassedOver(fn);
}
// ChangeToGreen = function() { image_index = 1; };
ZK_METHOD(o_Saw, ChangeToGreen) { fn.self[var::image_index] = 1.0; }

namespace entities {

// if (mVel.x > 0) image_angle -= dt * mRotationSpeed; else image_angle += dt * mRotationSpeed;
// if (mToFlipSprite && mVel.x != 0) image_xscale = sign(mVel.x);
void SpinAndFace(zk::Call& fn, const zk::Value& dt) {
    const zk::Value vx = zk::On(fn.self[var::mVel].Get())[var::x];
    if (vx > 0.0) fn.self[var::image_angle] -= dt * fn.self[var::mRotationSpeed].Get();
    else fn.self[var::image_angle] += dt * fn.self[var::mRotationSpeed].Get();
    if (fn.self[var::mToFlipSprite].Get() && vx != 0.0) fn.self[var::image_xscale] = fn.call(fun::sign, vx);
}

// var piece = pools[? object].Spawn();
// piece.mOwner = id; piece.x = x; piece.y = y; piece.image_angle = image_angle;
void LayTrailPiece(zk::Call& fn, zk::ObjectId object) {
    zk::Value pool = fn.call(fun::ds_map_find_value, zk::global[var::pools].Get(), object);
    zk::Value trail = fn.callOn(pool, var::Spawn);
    zk::On(trail)[var::mOwner] = fn.self[var::id].Get();
    zk::On(trail)[var::x] = fn.self[var::x].Get();
    zk::On(trail)[var::y] = fn.self[var::y].Get();
    zk::On(trail)[var::image_angle] = fn.self[var::image_angle].Get();
}

// A pooled saw handed out again is a new saw: a mark it took in its last use
// (it left through the top before the player landed) must not score it.
// if (instance_exists(o_Player)) {
//     var at = ds_list_find_index(o_Player.mJumpedOverList, id);
//     if (at != -1) ds_list_delete(o_Player.mJumpedOverList, at);
// }
void ForgetPassedOver(zk::Call& fn) {
    if (!fn.call(fun::instance_exists, obj::o_Player)) return;
    zk::Value list = zk::On(obj::o_Player.AsValue())[var::mJumpedOverList];
    const zk::Value at = fn.call(fun::ds_list_find_index, list, fn.self[var::id].Get());
    if (at != -1.0) fn.call(fun::ds_list_delete, list, at);
}

// if (mVel.y < 0 && y + sprite_height / 2 < 0) instance_deactivate_object(id);
void LeaveThroughTheTop(zk::Call& fn) {
    if (zk::On(fn.self[var::mVel].Get())[var::y].Get() < 0.0 &&
        fn.self[var::y].Get() + fn.self[var::sprite_height].Get() / 2.0 < 0.0)
        fn.call(fun::instance_deactivate_object, fn.self[var::id].Get());
}

}  // namespace entities

// Update = function() {
//     if (mVel.x > 0) image_angle -= dt * mRotationSpeed; else image_angle += dt * mRotationSpeed;
//     if (mToFlipSprite && mVel.x != 0) image_xscale = sign(mVel.x);
//     if (mJumpedOver) {
//         mElapsed += dt;
//         if (mElapsed >= 0.05) {
//             mElapsed -= 0.05;
//             var trail = pools[? o_SawTrail].Spawn();
//             trail.mOwner = id; trail.x = x; trail.y = y; trail.image_angle = image_angle;
//         }
//     }
//     if (!is_undefined(mCustomUpdate)) mCustomUpdate(id);
//     if (mVel.y < 0 && y + sprite_height / 2 < 0) instance_deactivate_object(id);
// };
ZK_METHOD(o_Saw, Update) {
    const zk::Value dt = Dt();
    fn.line(2);
    entities::SpinAndFace(fn, dt);
    fn.line(4);
    if (fn.self[var::mJumpedOver].Get()) {
        fn.line(5);
        fn.self[var::mElapsed] += dt;
        fn.line(6);
        if (fn.self[var::mElapsed].Get() >= 0.05) {
            fn.line(7);
            fn.self[var::mElapsed] -= zk::Value(0.05);
            fn.line(8);
            entities::LayTrailPiece(fn, obj::o_SawTrail);
        }
    }
    fn.line(12);
    zk::Value custom = fn.self[var::mCustomUpdate];
    if (!fn.call(fun::is_undefined, custom)) fn.callValue(custom, fn.self[var::id].Get());
    fn.line(13);
    entities::LeaveThroughTheTop(fn);
}

// OnCollision = function(event) {
//     var n = event.contactNormal, data;
//     if (n.x == 0) data = { x: x, y: 190, angle: 90 };
//     else if (n.x == 1) data = { x: 0, y: y, angle: 0 };
//     else data = { x: 140, y: y, angle: 180 };
//     trigger_event(19, data);
//     return false;
// };
ZK_METHOD(o_Saw, OnCollision) {
    fn.line(2);
    const zk::Value nx = zk::On(zk::On(fn.arg(0))[var::contactNormal].Get())[var::x];
    zk::Value data;
    fn.line(3);
    if (nx == 0.0) data = zk::Struct{{var::x, fn.self[var::x].Get()}, {var::y, 190.0}, {var::angle, 90.0}};
    else if (nx == 1.0) data = zk::Struct{{var::x, 0.0}, {var::y, fn.self[var::y].Get()}, {var::angle, 0.0}};
    else data = zk::Struct{{var::x, 140.0}, {var::y, fn.self[var::y].Get()}, {var::angle, 180.0}};
    fn.line(6);
    Post(fn, GameEvent::SAW_BOUNCED, data);
    fn.ret(zk::Value::Bool(false));
}

// OnScored = function() { instance_deactivate_object(id); };
ZK_METHOD(o_Saw, OnScored) { fn.call(fun::instance_deactivate_object, fn.self[var::id].Get()); }

// event_inherited();
// make_hitbox(459, id);
// mCollisionTargets = [{ objType: o_Wall }]; mBounce = true; mJumpedOver = false; mElapsed = 0;
// mRotationSpeed = 800; mToFlipSprite = true; image_speed = 0; mCustomUpdate = undefined;
// mCollideWithPlayer = true;
// Start = ...; ChangeToGreen = ...; Update = ...; OnCollision = ...; OnScored = ...;
ZK_EVENT(o_Saw, Create) {
    fn.line(1);
    fn.call(fun::event_inherited);
    fn.line(2);
    fn.call(zkc_Script_make_hitbox, spr::s_SawDangerBox, fn.self[var::id].Get());
    fn.line(3);
    zk::Value targets = zk::NewArray();
    zk::Store(targets, 0, zk::Struct{{var::objType, obj::o_Wall.AsValue()}});
    fn.self[var::mCollisionTargets] = targets;
    fn.self[var::mBounce] = zk::Value::Bool(true);
    fn.self[var::mJumpedOver] = zk::Value::Bool(false);
    fn.self[var::mElapsed] = 0.0;
    fn.line(4);
    fn.self[var::mRotationSpeed] = 800.0;
    fn.self[var::mToFlipSprite] = zk::Value::Bool(true);
    fn.self[var::image_speed] = 0.0;
    fn.self[var::mCustomUpdate] = zk::Value::Undefined();
    fn.line(5);
    fn.self[var::mCollideWithPlayer] = zk::Value::Bool(true);
    fn.line(6);
    fn.self[var::Start] = fn.method(zkc_Method_o_Saw_Start);
    fn.self[var::ChangeToGreen] = fn.method(zkc_Method_o_Saw_ChangeToGreen);
    fn.self[var::Update] = fn.method(zkc_Method_o_Saw_Update);
    fn.self[var::OnCollision] = fn.method(zkc_Method_o_Saw_OnCollision);
    fn.self[var::OnScored] = fn.method(zkc_Method_o_Saw_OnScored);
}

namespace {
// draw_sprite_special(sprite_index, image_index, x, y, image_xscale, image_yscale, image_angle, image_blend, image_alpha);
void DrawOwnSprite(zk::Call& fn) {
    fn.call(zkc_Script_draw_sprite_special, fn.self[var::sprite_index].Get(), fn.self[var::image_index].Get(),
            fn.self[var::x].Get(), fn.self[var::y].Get(), fn.self[var::image_xscale].Get(),
            fn.self[var::image_yscale].Get(), fn.self[var::image_angle].Get(), fn.self[var::image_blend].Get(),
            fn.self[var::image_alpha].Get());
}
}  // namespace

// function draw_all_vudirivud(mode) {
//     if (mode == 0 || mode == 1) draw_all_classic_vudirivud();
//     else if (mode == 2) draw_all_barrage_vudirivud();
// }
ZK_SCRIPT(draw_all_vudirivud) {
    fn.line(2);
    if (fn.arg(0) == 0.0 || fn.arg(0) == 1.0) fn.call(zkc_Script_draw_all_classic_vudirivud);
    else if (fn.arg(0) == 2.0) fn.call(zkc_Script_draw_all_barrage_vudirivud);
}

// function draw_all_classic_vudirivud() { with (o_Saw) draw_sprite_special(...); }
ZK_SCRIPT(draw_all_classic_vudirivud) {
    fn.line(2);
    ZK_WITH(obj::o_Saw.AsValue()) DrawOwnSprite(fn);
}

// function draw_all_barrage_vudirivud() {
//     with (o_BarrageSaw) if (mCollideWithPlayer) {
//         draw_sprite_special(...);
//         draw_sprite_special(26, mFxElapsed, x, y, 0.8, 0.8, image_angle, image_blend, image_alpha);
//     }
//     with (o_CornerSawblade) draw_sprite_special(...);
// }
ZK_SCRIPT(draw_all_barrage_vudirivud) {
    fn.line(2);
    ZK_WITH(obj::o_BarrageSaw.AsValue()) {
        if (!fn.self[var::mCollideWithPlayer].Get()) continue;
        fn.line(3);
        DrawOwnSprite(fn);
        fn.line(4);
        fn.call(zkc_Script_draw_sprite_special, spr::s_SawBarrageFlash, fn.self[var::mFxElapsed].Get(),
                fn.self[var::x].Get(), fn.self[var::y].Get(), 0.8, 0.8, fn.self[var::image_angle].Get(),
                fn.self[var::image_blend].Get(), fn.self[var::image_alpha].Get());
    }
    fn.line(7);
    ZK_WITH(obj::o_CornerSawblade.AsValue()) DrawOwnSprite(fn);
}
