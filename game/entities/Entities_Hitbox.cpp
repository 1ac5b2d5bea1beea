// `Hitbox`, a rectangle fixed to its owner by an offset, and `CollisionEvent`,
// the record of one contact, lent for one step by `CollisionEventPool`;
// `make_hitbox` measures a hitbox from a sprite's painted box.
#include "entities/Entities.h"
#include "framework/Framework.h"

ZK_VARIABLE(CollisionEventPool)
ZK_VARIABLE(_obj)
ZK_VARIABLE(_pos)
ZK_VARIABLE(dim)
ZK_VARIABLE(contactTime)
ZK_VARIABLE(contactNormal)
ZK_VARIABLE(thisHitbox)
ZK_VARIABLE(otherHitbox)
ZK_VARIABLE(thisVel)
ZK_VARIABLE(otherVel)
ZK_VARIABLE(collisionDepth)
ZK_VARIABLE(mHitboxs)
ZK_VARIABLE(Init)
ZK_VARIABLE(GetLeft)
ZK_VARIABLE(GetTop)
ZK_VARIABLE(GetRight)
ZK_VARIABLE(GetBottom)
ZK_VARIABLE(GetOtherObjectIndex)
ZK_VARIABLE(Set)
ZK_VARIABLE(Get)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_BUILTIN_VARIABLE(id)
ZK_BUILTIN_VARIABLE(object_index)
ZK_FUNCTION(ds_list_add)
ZK_FUNCTION(sprite_get_bbox_left)
ZK_FUNCTION(sprite_get_bbox_top)
ZK_FUNCTION(sprite_get_bbox_right)
ZK_FUNCTION(sprite_get_bbox_bottom)
ZK_FUNCTION(sprite_get_xoffset)
ZK_FUNCTION(sprite_get_yoffset)

namespace {
zk::Value Owner(zk::Call& fn) { return fn.self[var::_obj]; }
}  // namespace

// Init = function(x, y, w, h) { _pos.Set(x, y); dim.Set(w, h); };
ZK_METHOD(Hitbox, Init) {
    fn.line(1);
    fn.callOn(fn.self[var::_pos].Get(), var::Set, fn.arg(0), fn.arg(1));
    fn.callOn(fn.self[var::dim].Get(), var::Set, fn.arg(2), fn.arg(3));
}
// GetLeft = function() { return _obj.x + _pos.x; };
ZK_METHOD(Hitbox, GetLeft) {
    fn.line(1);
    fn.ret(zk::On(Owner(fn))[var::x].Get() + zk::On(fn.self[var::_pos].Get())[var::x].Get());
}
// GetTop = function() { return _obj.y + _pos.y; };
ZK_METHOD(Hitbox, GetTop) {
    fn.line(1);
    fn.ret(zk::On(Owner(fn))[var::y].Get() + zk::On(fn.self[var::_pos].Get())[var::y].Get());
}
// GetRight = function() { return (_obj.x + _pos.x) + dim.x; };
ZK_METHOD(Hitbox, GetRight) {
    fn.line(1);
    zk::Value left = zk::On(Owner(fn))[var::x].Get() + zk::On(fn.self[var::_pos].Get())[var::x].Get();
    fn.ret(left + zk::On(fn.self[var::dim].Get())[var::x].Get());
}
// GetBottom = function() { return (_obj.y + _pos.y) + dim.y; };
ZK_METHOD(Hitbox, GetBottom) {
    fn.line(1);
    zk::Value top = zk::On(Owner(fn))[var::y].Get() + zk::On(fn.self[var::_pos].Get())[var::y].Get();
    fn.ret(top + zk::On(fn.self[var::dim].Get())[var::y].Get());
}

namespace {
// Whether the member is the unbound method over the compiled function.
bool IsMethodOver(const zk::Value& box, const zk::VariableName& name, CompiledScriptFunction function) {
    const zk::Value member = zk::On(box)[name];
    if (member.Kind() != KIND_OBJECT || !member.pObj || member.pObj->m_objectKind != OBJECT_KIND_METHOD) return false;
    const auto* method = static_cast<const CMethodObject*>(member.pObj);
    return method->m_compiled == function && KindOf(method->m_boundSelf) != KIND_OBJECT;
}
bool Plain(const zk::Value& v) { return v.Kind() == KIND_NUMBER; }
}  // namespace

bool entities::ReadHitboxEdges(const zk::Value& box, BoxEdges* edges) {
    if (box.Kind() != KIND_OBJECT || !box.pObj) return false;
    if (!IsMethodOver(box, var::GetLeft, zkc_Method_Hitbox_GetLeft) ||
        !IsMethodOver(box, var::GetTop, zkc_Method_Hitbox_GetTop) ||
        !IsMethodOver(box, var::GetRight, zkc_Method_Hitbox_GetRight) ||
        !IsMethodOver(box, var::GetBottom, zkc_Method_Hitbox_GetBottom))
        return false;
    const zk::Value owner = zk::On(box)[var::_obj], pos = zk::On(box)[var::_pos], dim = zk::On(box)[var::dim];
    const zk::Value ox = zk::On(owner)[var::x], oy = zk::On(owner)[var::y];
    const zk::Value px = zk::On(pos)[var::x], py = zk::On(pos)[var::y];
    const zk::Value dx = zk::On(dim)[var::x], dy = zk::On(dim)[var::y];
    if (!Plain(ox) || !Plain(oy) || !Plain(px) || !Plain(py) || !Plain(dx) || !Plain(dy)) return false;
    // The methods' own sums, in their order.
    edges->left = ox + px;
    edges->top = oy + py;
    edges->right = edges->left + dx;
    edges->bottom = edges->top + dy;
    return true;
}

// function Hitbox(obj) constructor {
//     static ... (the five methods above)
//     _obj = obj; _pos = new Vec2(0, 0); dim = new Vec2(0, 0);
// }
ZK_CONSTRUCTOR(Hitbox) {
    fn.constructor({{var::Init, zkc_Method_Hitbox_Init},
                    {var::GetTop, zkc_Method_Hitbox_GetTop},
                    {var::GetLeft, zkc_Method_Hitbox_GetLeft},
                    {var::GetRight, zkc_Method_Hitbox_GetRight},
                    {var::GetBottom, zkc_Method_Hitbox_GetBottom}});
    fn.line(2);
    fn.self[var::_obj] = fn.arg(0);
    fn.self[var::_pos] = zk::New(fn, zkc_Script_Vec2_code, 0.0, 0.0);
    fn.self[var::dim] = zk::New(fn, zkc_Script_Vec2_code, 0.0, 0.0);
}

// GetOtherObjectIndex = function() { return otherHitbox._obj.object_index; };
ZK_METHOD(CollisionEvent, GetOtherObjectIndex) {
    fn.line(1);
    zk::Value owner = zk::On(fn.self[var::otherHitbox].Get())[var::_obj];
    fn.ret(zk::On(owner)[var::object_index]);
}

// function CollisionEvent() constructor {
//     static GetOtherObjectIndex = ...;
//     contactTime = 0; contactNormal = new Vec2(0, 0); thisHitbox = noone; otherHitbox = noone;
//     thisVel = new Vec2(0, 0); otherVel = new Vec2(0, 0); collisionDepth = -1;
// }
ZK_CONSTRUCTOR(CollisionEvent) {
    fn.constructor({{var::GetOtherObjectIndex, zkc_Method_CollisionEvent_GetOtherObjectIndex}});
    fn.line(2);
    fn.self[var::contactTime] = 0;
    fn.self[var::contactNormal] = zk::New(fn, zkc_Script_Vec2_code, 0.0, 0.0);
    fn.self[var::thisHitbox] = -4;
    fn.self[var::otherHitbox] = -4;
    fn.self[var::thisVel] = zk::New(fn, zkc_Script_Vec2_code, 0.0, 0.0);
    fn.self[var::otherVel] = zk::New(fn, zkc_Script_Vec2_code, 0.0, 0.0);
    fn.self[var::collisionDepth] = -1;
}

// CollisionEventPool = make_struct_pool(CollisionEvent, 500);
ZK_GLOBAL_SCRIPT(CollisionEvent) {
    fn.line(1);
    zk::global[var::CollisionEventPool] =
        fn.call(zkc_Script_make_struct_pool, zk::FunctionRef(zkc_Script_CollisionEvent_code), 500.0);
}

// function get_collision_event() { return CollisionEventPool.Get(); }
ZK_SCRIPT(get_collision_event) {
    fn.line(1);
    fn.ret(fn.callOn(zk::global[var::CollisionEventPool].Get(), var::Get));
}

// function make_hitbox(sprite, inst) {
//     with (inst) {
//         var hitbox = new Hitbox(id);
//         ds_list_add(mHitboxs, hitbox);
//         hitbox.Init(sprite_get_bbox_left(sprite) - sprite_get_xoffset(sprite),
//                     sprite_get_bbox_top(sprite) - sprite_get_yoffset(sprite),
//                     sprite_get_bbox_right(sprite) - sprite_get_bbox_left(sprite) + 1,
//                     sprite_get_bbox_bottom(sprite) - sprite_get_bbox_top(sprite) + 1);
//     }
// }
ZK_SCRIPT(make_hitbox) {
    const zk::Value sprite = fn.arg(0);
    fn.line(2);
    for (zk::Self self : zk::With(fn, fn.arg(1))) {
        (void)self;
        fn.line(3);
        zk::Value hitbox = zk::New(fn, zkc_Script_Hitbox_code, fn.self[var::id].Get());
        fn.line(4);
        fn.call(fun::ds_list_add, fn.self[var::mHitboxs].Get(), hitbox);
        fn.line(5);
        zk::Value left = fn.call(fun::sprite_get_bbox_left, sprite), top = fn.call(fun::sprite_get_bbox_top, sprite);
        zk::Value right = fn.call(fun::sprite_get_bbox_right, sprite);
        zk::Value bottom = fn.call(fun::sprite_get_bbox_bottom, sprite);
        fn.callOn(hitbox, var::Init, left - fn.call(fun::sprite_get_xoffset, sprite),
                  top - fn.call(fun::sprite_get_yoffset, sprite), right - left + 1.0, bottom - top + 1.0);
    }
}
