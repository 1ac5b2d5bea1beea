// `o_Entity`, the root of the entities (two empty hooks), and
// `o_PhysicsEntity`: a velocity, hitboxes and collision targets, and one
// step a frame that finds the contacts, sorts them by time, slides or
// bounces off static targets, offers every kept contact to `OnCollision` and
// moves by the velocity unless a contact was claimed. `update_physics` steps
// every physics entity in instance order.
#include "content/Game_Assets.h"
#include "entities/Entities.h"
#include "framework/Framework.h"

ZK_VARIABLE(Update)
ZK_VARIABLE(PostUpdate)
ZK_VARIABLE(mCollisionTargets)
ZK_VARIABLE(collisionTargets)
ZK_VARIABLE(mStatic)
ZK_VARIABLE(mBounce)
ZK_VARIABLE(mCollisionEnabled)
ZK_VARIABLE(mHitboxs)
ZK_VARIABLE(mVel)
ZK_VARIABLE(_collisionEvents)
ZK_VARIABLE(_obj)
ZK_VARIABLE(objType)
ZK_VARIABLE(hitboxIndices)
ZK_VARIABLE(contactTime)
ZK_VARIABLE(contactNormal)
ZK_VARIABLE(thisHitbox)
ZK_VARIABLE(otherHitbox)
ZK_VARIABLE(thisVel)
ZK_VARIABLE(OnCollision)
ZK_VARIABLE(SortCollisionTargets)
ZK_VARIABLE(GetClosestCollisionIndex)
ZK_VARIABLE(DoCollisionDetection)
ZK_VARIABLE(DoCollisionResponse)
ZK_VARIABLE(UpdatePhysics)
ZK_VARIABLE(SetVec)
ZK_BUILTIN_VARIABLE(id)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_BUILTIN_VARIABLE(sprite_index)
ZK_FUNCTION(event_inherited)
ZK_FUNCTION(ds_list_create)
ZK_FUNCTION(ds_list_destroy)
ZK_FUNCTION(ds_list_add)
ZK_FUNCTION(ds_list_size)
ZK_FUNCTION(ds_list_find_value)
ZK_FUNCTION(ds_list_set)
ZK_FUNCTION(ds_list_delete)
ZK_FUNCTION(ds_list_clear)
ZK_FUNCTION(is_array)
ZK_FUNCTION(is_undefined)
ZK_FUNCTION(array_length)
ZK_FUNCTION(variable_struct_exists)

namespace {
zk::Value Events(zk::Call& fn) { return fn.self[var::_collisionEvents]; }
zk::Value EventAt(zk::Call& fn, const zk::Value& list, const zk::Value& i) {
    return fn.call(fun::ds_list_find_value, list, i);
}
zk::Value OwnerOf(const zk::Value& hitbox) { return zk::On(hitbox)[var::_obj]; }
bool StaticOwner(const zk::Value& hitbox) { return static_cast<bool>(zk::On(OwnerOf(hitbox))[var::mStatic].Get()); }
}  // namespace

// ---- o_Entity

ZK_METHOD(o_Entity, Update) {}
ZK_METHOD(o_Entity, PostUpdate) {}

// Update = function() {}; PostUpdate = function() {};
ZK_EVENT(o_Entity, Create) {
    fn.line(1);
    fn.self[var::Update] = fn.method(zkc_Method_o_Entity_Update);
    fn.self[var::PostUpdate] = fn.method(zkc_Method_o_Entity_PostUpdate);
}

// ---- o_PhysicsEntity's methods

// OnCollision = function(collision) { return false; };
ZK_METHOD(o_PhysicsEntity, OnCollision) { fn.ret(zk::Value::Bool(false)); }

// SortCollisionTargets = function() {
//     var n = ds_list_size(_collisionEvents);
//     for (var i = 0; i < n - 1; i++) for (var j = i + 1; j < n; j++) {
//         var a = _collisionEvents[| i], b = _collisionEvents[| j];
//         if (a.contactTime > b.contactTime) { _collisionEvents[| i] = b; _collisionEvents[| j] = a; }
//     }
// };
ZK_METHOD(o_PhysicsEntity, SortCollisionTargets) {
    fn.line(2);
    zk::Value list = Events(fn);
    const zk::Value n = fn.call(fun::ds_list_size, list);
    fn.line(3);
    for (zk::Value i = 0; i < n - 1.0; ++i) {
        for (zk::Value j = i + 1.0; j < n; ++j) {
            fn.line(4);
            zk::Value a = EventAt(fn, list, i), b = EventAt(fn, list, j);
            fn.line(5);
            if (zk::On(a)[var::contactTime].Get() > zk::On(b)[var::contactTime].Get()) {
                fn.call(fun::ds_list_set, list, i, b);
                fn.call(fun::ds_list_set, list, j, a);
            }
        }
    }
}

// GetClosestCollisionIndex = function(list) {
//     if (ds_list_size(list) == 0) return noone;
//     var best = 0, bestTime = list[| 0].contactTime;
//     for (var j = 1; j < ds_list_size(list); j++)
//         if (list[| j].contactTime < bestTime) { best = j; bestTime = list[| j].contactTime; }
//     return best;
// };
ZK_METHOD(o_PhysicsEntity, GetClosestCollisionIndex) {
    const zk::Value& list = fn.arg(0);
    fn.line(2);
    const zk::Value n = fn.call(fun::ds_list_size, list);
    if (n == 0.0) return fn.ret(noone);
    fn.line(3);
    zk::Value best = 0.0, bestTime = zk::On(EventAt(fn, list, 0.0))[var::contactTime];
    fn.line(4);
    for (zk::Value j = 1.0; j < n; ++j) {
        zk::Value time = zk::On(EventAt(fn, list, j))[var::contactTime];
        if (time < bestTime) {
            best = j;
            bestTime = time;
        }
    }
    fn.line(6);
    fn.ret(best);
}

// DoCollisionDetection = function(targets) {
//     var dt = global.dt;
//     if (!mCollisionEnabled) return undefined;
//     var n = is_array(targets) ? array_length(targets) : 0;
//     for (var t = 0; t < n; t++) {
//         var target = targets[t], thisIndex = 0, otherIndex = 0;
//         if (variable_struct_exists(target, "hitboxIndices")) {
//             thisIndex = target.hitboxIndices[0]; otherIndex = target.hitboxIndices[1];
//         }
//         with (target.objType) {
//             if (!mCollisionEnabled) continue;
//             var otherBox = mHitboxs[| otherIndex];
//             if (otherBox._obj == other.id) continue;
//             var event = get_collision_event(), hit = false;
//             var thisBox = other.mHitboxs[| thisIndex];
//             if (otherBox._obj.mStatic) hit = swept_aabb(thisBox, other.mVel, otherBox, mVel, dt, event);
//             else {
//                 hit = discrete_aabb(thisBox, otherBox, event);
//                 if (!hit) hit = swept_aabb(thisBox, other.mVel, otherBox, mVel, dt, event);
//             }
//             if (hit) ds_list_add(other._collisionEvents, event);
//         }
//     }
//     return ds_list_size(_collisionEvents) > 0;
// };
ZK_METHOD(o_PhysicsEntity, DoCollisionDetection) {
    const zk::Value& targets = fn.arg(0);
    fn.line(2);
    const zk::Value dt = Dt();
    fn.line(3);
    if (!fn.self[var::mCollisionEnabled].Get()) return fn.ret(zk::Value::Undefined());
    fn.line(4);
    const zk::Value n = fn.call(fun::is_array, targets) ? fn.call(fun::array_length, targets) : zk::Value(0.0);
    fn.line(5);
    for (int32_t t = 0; t < n.Int(); ++t) {
        fn.line(6);
        zk::Value target = zk::At(targets, t);
        zk::Value thisIndex = 0.0, otherIndex = 0.0;
        fn.line(7);
        if (fn.call(fun::variable_struct_exists, target, ZK_STR("hitboxIndices"))) {
            zk::Value indices = zk::On(target)[var::hitboxIndices];
            thisIndex = zk::At(indices, 0);
            otherIndex = zk::At(indices, 1);
        }
        fn.line(11);
        for (zk::Self self : zk::With(fn, zk::On(target)[var::objType].Get())) {
            (void)self;
            fn.line(12);
            if (!fn.self[var::mCollisionEnabled].Get()) continue;
            fn.line(13);
            zk::Value otherBox = fn.call(fun::ds_list_find_value, fn.self[var::mHitboxs].Get(), otherIndex);
            fn.line(14);
            if (OwnerOf(otherBox) == fn.other[var::id].Get()) continue;
            fn.line(15);
            zk::Value event = fn.call(zkc_Script_get_collision_event);
            zk::Value hit = zk::Value::Bool(false);
            fn.line(16);
            zk::Value thisBox = fn.call(fun::ds_list_find_value, fn.other[var::mHitboxs].Get(), thisIndex);
            zk::Value thisVel = fn.other[var::mVel], otherVel = fn.self[var::mVel];
            fn.line(17);
            if (StaticOwner(otherBox)) {
                hit = fn.call(zkc_Script_swept_aabb, thisBox, thisVel, otherBox, otherVel, dt, event);
            } else {
                fn.line(19);
                hit = fn.call(zkc_Script_discrete_aabb, thisBox, otherBox, event);
                fn.line(20);
                if (!hit) hit = fn.call(zkc_Script_swept_aabb, thisBox, thisVel, otherBox, otherVel, dt, event);
            }
            fn.line(22);
            if (hit) fn.call(fun::ds_list_add, fn.other[var::_collisionEvents].Get(), event);
        }
    }
    fn.line(25);
    fn.ret(zk::Value::Bool(fn.call(fun::ds_list_size, Events(fn)) > 0.0));
}

// DoCollisionResponse = function() {
//     var dt = global.dt;
//     SortCollisionTargets();
//     var n = ds_list_size(_collisionEvents);
//     for (var i = 0; i < n; i++) {
//         var event = _collisionEvents[| i];
//         if (!event.thisHitbox._obj.mStatic && !event.otherHitbox._obj.mStatic) continue;
//         if (mBounce) {
//             x += event.thisVel.x * event.contactTime * dt;
//             y += event.thisVel.y * event.contactTime * dt;
//             mVel.SetVec(event.thisVel);
//             deflect_about_normal(mVel, event.contactNormal);
//             while (ds_list_size(_collisionEvents) > i + 1) ds_list_delete(_collisionEvents, i + 1);
//             return true;
//         }
//         resolve_swept_aabb(event.thisHitbox, event.thisHitbox._obj.mVel,
//                            event.otherHitbox, event.otherHitbox._obj.mVel, dt, event);
//     }
//     return false;
// };
ZK_METHOD(o_PhysicsEntity, DoCollisionResponse) {
    fn.line(2);
    const zk::Value dt = Dt();
    fn.line(3);
    fn.callValue(fn.self[var::SortCollisionTargets].Get());
    fn.line(4);
    zk::Value list = Events(fn);
    const zk::Value n = fn.call(fun::ds_list_size, list);
    fn.line(5);
    for (zk::Value i = 0.0; i < n; ++i) {
        fn.line(6);
        zk::Value event = EventAt(fn, list, i);
        zk::Value thisBox = zk::On(event)[var::thisHitbox], otherBox = zk::On(event)[var::otherHitbox];
        fn.line(7);
        if (!StaticOwner(thisBox) && !StaticOwner(otherBox)) continue;
        fn.line(8);
        if (fn.self[var::mBounce].Get()) {
            zk::Value thisVel = zk::On(event)[var::thisVel];
            const zk::Value t = zk::On(event)[var::contactTime];
            fn.line(9);
            fn.self[var::x] += zk::On(thisVel)[var::x].Get() * t * dt;
            fn.line(10);
            fn.self[var::y] += zk::On(thisVel)[var::y].Get() * t * dt;
            fn.line(11);
            zk::Value vel = fn.self[var::mVel];
            fn.callOn(vel, var::SetVec, thisVel);
            fn.line(12);
            fn.call(zkc_Script_deflect_about_normal, vel, zk::On(event)[var::contactNormal].Get());
            fn.line(13);
            while (fn.call(fun::ds_list_size, list) > i + 1.0) fn.call(fun::ds_list_delete, list, i + 1.0);
            fn.line(14);
            return fn.ret(zk::Value::Bool(true));
        }
        fn.line(16);
        fn.call(zkc_Script_resolve_swept_aabb, thisBox, zk::On(OwnerOf(thisBox))[var::mVel].Get(), otherBox,
                zk::On(OwnerOf(otherBox))[var::mVel].Get(), dt, event);
    }
    fn.line(19);
    fn.ret(zk::Value::Bool(false));
}

// UpdatePhysics = function() {
//     var dt = global.dt, handled = false;
//     collisionTargets = mCollisionTargets;
//     if (!is_undefined(collisionTargets)) {
//         if (DoCollisionDetection(collisionTargets)) { if (DoCollisionResponse()) handled = true; }
//         var n = ds_list_size(_collisionEvents);
//         for (var i = 0; i < n; i++) if (OnCollision(_collisionEvents[| i])) handled = true;
//     }
//     if (!handled) { x += mVel.x * dt; y += mVel.y * dt; }
//     ds_list_clear(_collisionEvents);
// };
ZK_METHOD(o_PhysicsEntity, UpdatePhysics) {
    fn.line(2);
    const zk::Value dt = Dt();
    bool handled = false;
    fn.line(3);
    fn.self[var::collisionTargets] = fn.self[var::mCollisionTargets].Get();
    fn.line(4);
    zk::Value targets = fn.self[var::collisionTargets];
    if (!fn.call(fun::is_undefined, targets)) {
        fn.line(5);
        if (fn.callValue(fn.self[var::DoCollisionDetection].Get(), targets)) {
            if (fn.callValue(fn.self[var::DoCollisionResponse].Get())) handled = true;
        }
        fn.line(6);
        zk::Value list = Events(fn);
        const zk::Value n = fn.call(fun::ds_list_size, list);
        fn.line(7);
        for (zk::Value i = 0.0; i < n; ++i)
            if (fn.callValue(fn.self[var::OnCollision].Get(), EventAt(fn, list, i))) handled = true;
    }
    fn.line(9);
    if (!handled) {
        zk::Value vel = fn.self[var::mVel];
        fn.self[var::x] += zk::On(vel)[var::x].Get() * dt;
        fn.self[var::y] += zk::On(vel)[var::y].Get() * dt;
    }
    fn.line(10);
    fn.call(fun::ds_list_clear, Events(fn));
}

// ---- o_PhysicsEntity's events

// event_inherited();
// mCollisionTargets = undefined; mStatic = false; mBounce = false; mCollisionEnabled = true;
// mHitboxs = ds_list_create(); make_hitbox(sprite_index, id);
// mVel = new Vec2(0, 0); _collisionEvents = ds_list_create();
// OnCollision = ...; SortCollisionTargets = ...; GetClosestCollisionIndex = ...;
// DoCollisionDetection = ...; DoCollisionResponse = ...; UpdatePhysics = ...;
ZK_EVENT(o_PhysicsEntity, Create) {
    fn.line(1);
    fn.call(fun::event_inherited);
    fn.line(2);
    fn.self[var::mCollisionTargets] = zk::Value::Undefined();
    fn.self[var::mStatic] = zk::Value::Bool(false);
    fn.self[var::mBounce] = zk::Value::Bool(false);
    fn.self[var::mCollisionEnabled] = zk::Value::Bool(true);
    fn.line(3);
    fn.self[var::mHitboxs] = fn.call(fun::ds_list_create);
    fn.call(zkc_Script_make_hitbox, fn.self[var::sprite_index].Get(), fn.self[var::id].Get());
    fn.line(4);
    fn.self[var::mVel] = zk::New(fn, zkc_Script_Vec2_code, 0.0, 0.0);
    fn.self[var::_collisionEvents] = fn.call(fun::ds_list_create);
    fn.line(5);
    fn.self[var::OnCollision] = fn.method(zkc_Method_o_PhysicsEntity_OnCollision);
    fn.self[var::SortCollisionTargets] = fn.method(zkc_Method_o_PhysicsEntity_SortCollisionTargets);
    fn.self[var::GetClosestCollisionIndex] = fn.method(zkc_Method_o_PhysicsEntity_GetClosestCollisionIndex);
    fn.line(6);
    fn.self[var::DoCollisionDetection] = fn.method(zkc_Method_o_PhysicsEntity_DoCollisionDetection);
    fn.self[var::DoCollisionResponse] = fn.method(zkc_Method_o_PhysicsEntity_DoCollisionResponse);
    fn.self[var::UpdatePhysics] = fn.method(zkc_Method_o_PhysicsEntity_UpdatePhysics);
}

// ds_list_destroy(mHitboxs); ds_list_destroy(_collisionEvents);
ZK_EVENT(o_PhysicsEntity, CleanUp) {
    fn.line(1);
    fn.call(fun::ds_list_destroy, fn.self[var::mHitboxs].Get());
    fn.call(fun::ds_list_destroy, fn.self[var::_collisionEvents].Get());
}

// function update_physics() { with (o_PhysicsEntity) UpdatePhysics(); }
ZK_SCRIPT(update_physics) {
    fn.line(1);
    ZK_WITH(obj::o_PhysicsEntity.AsValue()) fn.callValue(fn.self[var::UpdatePhysics].Get());
}
