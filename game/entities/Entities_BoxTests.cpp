// The box tests on hitboxes: overlap now (`discrete_aabb`), contact within
// the step (`swept_aabb`, a ray against the other box grown by half the
// mover, `ray_aabb2`), the velocity cut at the contact
// (`resolve_swept_aabb`) and the mirror about a normal
// (`deflect_about_normal`). Every comparison is the runtime's tolerant one;
// temporaries come from the step's vector pool.
#include "entities/Entities.h"
#include "framework/Framework.h"

#include <cmath>
#include <utility>

ZK_VARIABLE(_obj)
ZK_VARIABLE(dim)
ZK_VARIABLE(mVel)
ZK_VARIABLE(contactTime)
ZK_VARIABLE(contactNormal)
ZK_VARIABLE(thisHitbox)
ZK_VARIABLE(otherHitbox)
ZK_VARIABLE(thisVel)
ZK_VARIABLE(otherVel)
ZK_VARIABLE(collisionDepth)
ZK_VARIABLE(GetLeft)
ZK_VARIABLE(GetTop)
ZK_VARIABLE(GetRight)
ZK_VARIABLE(GetBottom)
ZK_VARIABLE(Set)
ZK_VARIABLE(SetVec)
ZK_VARIABLE(Add)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_BUILTIN_VARIABLE(bbox_left)
ZK_BUILTIN_VARIABLE(bbox_top)
ZK_BUILTIN_VARIABLE(bbox_right)
ZK_BUILTIN_VARIABLE(bbox_bottom)
ZK_FUNCTION(is_nan)
ZK_FUNCTION(abs)
ZK_FUNCTION(max)
ZK_FUNCTION(min)

namespace {
zk::Value X(const zk::Value& v) { return zk::On(v)[var::x]; }
zk::Value Y(const zk::Value& v) { return zk::On(v)[var::y]; }
zk::Value Edge(zk::Call& fn, const zk::Value& box, const zk::VariableName& getter) { return fn.callOn(box, getter); }
zk::Value VelOf(const zk::Value& box) { return zk::On(zk::On(box)[var::_obj].Get())[var::mVel]; }

// event.thisHitbox = a; event.thisVel.SetVec(a._obj.mVel);
// event.otherHitbox = b; event.otherVel.SetVec(b._obj.mVel);
void FillPair(zk::Call& fn, const zk::Value& a, const zk::Value& b, const zk::Value& event) {
    zk::On(event)[var::thisHitbox] = a;
    fn.callOn(zk::On(event)[var::thisVel].Get(), var::SetVec, VelOf(a));
    zk::On(event)[var::otherHitbox] = b;
    fn.callOn(zk::On(event)[var::otherVel].Get(), var::SetVec, VelOf(b));
}
bool Number(const zk::Value& v) { return v.Kind() == KIND_NUMBER; }

// ray_aabb2 on numbers: the origin, the direction, its length and the two
// corners as values; the same operations and tests as the script, and the
// same writes to the record. max and min take the later argument only when
// it is strictly beyond, as the built-ins do.
bool RayBox(zk::Call& fn, const zk::Value& ox, const zk::Value& oy, const zk::Value& dx, const zk::Value& dy,
            const zk::Value& len, const zk::Value& minX, const zk::Value& minY, const zk::Value& maxX,
            const zk::Value& maxY, const zk::Value& event) {
    const zk::Value rdX = dx * len, rdY = dy * len;
    zk::Value nearX = (minX - ox) / rdX, nearY = (minY - oy) / rdY;
    zk::Value farX = (maxX - ox) / rdX, farY = (maxY - oy) / rdY;
    if (std::isnan(nearX.Real()) || std::isnan(nearY.Real())) return false;
    if (std::isnan(farX.Real()) || std::isnan(farY.Real())) return false;
    if (nearX > farX) std::swap(nearX, farX);
    if (nearY > farY) std::swap(nearY, farY);
    if (nearX > farY || nearY > farX) return false;
    const zk::Value& tNear = nearY.Real() > nearX.Real() ? nearY : nearX;
    const zk::Value& tFar = farY.Real() < farX.Real() ? farY : farX;
    if (tFar < 0.0) return false;
    zk::On(event)[var::contactTime] = tNear;
    if (nearX > nearY) {
        fn.callOn(zk::On(event)[var::contactNormal].Get(), var::Set, rdX < 0.0 ? 1.0 : -1.0, 0.0);
    } else if (nearX < nearY) {
        fn.callOn(zk::On(event)[var::contactNormal].Get(), var::Set, 0.0, rdY < 0.0 ? 1.0 : -1.0);
    }
    return true;
}
}  // namespace

// function discrete_aabb(a, b, event) {
//     if (a.GetRight() < b.GetLeft() || a.GetLeft() > b.GetRight() ||
//         a.GetBottom() < b.GetTop() || a.GetTop() > b.GetBottom()) return false;
//     var firstX = a.GetLeft() < b.GetLeft() ? a : b, secondX = firstX == a ? b : a;
//     var firstY = a.GetTop() < b.GetTop() ? a : b, secondY = firstY == a ? b : a;
//     var overlapX = firstX.GetRight() - secondX.GetLeft();
//     var overlapY = firstY.GetBottom() - secondY.GetTop();
//     if (overlapX < 0 || overlapY < 0) return false;
//     if (overlapX < overlapY) {
//         event.collisionDepth = overlapX;
//         event.contactNormal.Set(firstX == a ? -1 : 1, 0);
//     } else {
//         event.collisionDepth = overlapY;
//         event.contactNormal.Set(0, firstY == a ? -1 : 1);
//     }
//     (the pair and its velocities); return true;
// }
ZK_SCRIPT(discrete_aabb) {
    const zk::Value& a = fn.arg(0);
    const zk::Value& b = fn.arg(1);
    const zk::Value& event = fn.arg(2);
    fn.line(2);
    const zk::Value aLeft = Edge(fn, a, var::GetLeft), aRight = Edge(fn, a, var::GetRight);
    const zk::Value aTop = Edge(fn, a, var::GetTop), aBottom = Edge(fn, a, var::GetBottom);
    const zk::Value bLeft = Edge(fn, b, var::GetLeft), bRight = Edge(fn, b, var::GetRight);
    const zk::Value bTop = Edge(fn, b, var::GetTop), bBottom = Edge(fn, b, var::GetBottom);
    if (aRight < bLeft || aLeft > bRight || aBottom < bTop || aTop > bBottom) return fn.ret(zk::Value::Bool(false));
    fn.line(4);
    // firstX == a holds also when b is a itself.
    const bool aFirstX = aLeft < bLeft || b == a;
    const bool aFirstY = aTop < bTop || b == a;
    fn.line(6);
    const zk::Value overlapX = aFirstX ? aRight - bLeft : bRight - aLeft;
    const zk::Value overlapY = aFirstY ? aBottom - bTop : bBottom - aTop;
    fn.line(8);
    if (overlapX < 0.0 || overlapY < 0.0) return fn.ret(zk::Value::Bool(false));
    fn.line(9);
    zk::Value normal = zk::On(event)[var::contactNormal];
    if (overlapX < overlapY) {
        zk::On(event)[var::collisionDepth] = overlapX;
        fn.callOn(normal, var::Set, aFirstX ? -1.0 : 1.0, 0.0);
    } else {
        zk::On(event)[var::collisionDepth] = overlapY;
        fn.callOn(normal, var::Set, 0.0, aFirstY ? -1.0 : 1.0);
    }
    fn.line(16);
    FillPair(fn, a, b, event);
    fn.ret(zk::Value::Bool(true));
}

// function ray_aabb2(origin, dir, len, minCorner, maxCorner, event) {
//     var rd = vec2_scale(dir, len, get_vec2());
//     var tNear = vec2_divide(vec2_subtract(minCorner, origin, get_vec2()), rd, get_vec2());
//     var tFar = vec2_divide(vec2_subtract(maxCorner, origin, get_vec2()), rd, get_vec2());
//     if (is_nan(tNear.x) || is_nan(tNear.y)) return false;
//     if (is_nan(tFar.x) || is_nan(tFar.y)) return false;
//     if (tNear.x > tFar.x) { swap } if (tNear.y > tFar.y) { swap }
//     if (tNear.x > tFar.y || tNear.y > tFar.x) return false;
//     var near = max(tNear.x, tNear.y), far = min(tFar.x, tFar.y);
//     if (far < 0) return false;
//     event.contactTime = near;
//     if (tNear.x > tNear.y) event.contactNormal.Set(rd.x < 0 ? 1 : -1, 0);
//     else if (tNear.x < tNear.y) event.contactNormal.Set(0, rd.y < 0 ? 1 : -1);
//     return true;
// }
ZK_SCRIPT(ray_aabb2) {
    const zk::Value& origin = fn.arg(0);
    const zk::Value& event = fn.arg(5);
    fn.line(2);
    zk::Value rd = fn.call(zkc_Script_vec2_scale, fn.arg(1), fn.arg(2), fn.call(zkc_Script_get_vec2));
    fn.line(3);
    zk::Value nearV = fn.call(zkc_Script_vec2_divide,
                              fn.call(zkc_Script_vec2_subtract, fn.arg(3), origin, fn.call(zkc_Script_get_vec2)), rd,
                              fn.call(zkc_Script_get_vec2));
    fn.line(4);
    zk::Value farV = fn.call(zkc_Script_vec2_divide,
                             fn.call(zkc_Script_vec2_subtract, fn.arg(4), origin, fn.call(zkc_Script_get_vec2)), rd,
                             fn.call(zkc_Script_get_vec2));
    zk::Value nearX = X(nearV), nearY = Y(nearV), farX = X(farV), farY = Y(farV);
    fn.line(5);
    if (fn.call(fun::is_nan, nearX) || fn.call(fun::is_nan, nearY)) return fn.ret(zk::Value::Bool(false));
    fn.line(6);
    if (fn.call(fun::is_nan, farX) || fn.call(fun::is_nan, farY)) return fn.ret(zk::Value::Bool(false));
    fn.line(7);
    if (nearX > farX) std::swap(nearX, farX);
    if (nearY > farY) std::swap(nearY, farY);
    fn.line(8);
    if (nearX > farY || nearY > farX) return fn.ret(zk::Value::Bool(false));
    fn.line(9);
    zk::Value tNear = fn.call(fun::max, nearX, nearY), tFar = fn.call(fun::min, farX, farY);
    fn.line(10);
    if (tFar < 0.0) return fn.ret(zk::Value::Bool(false));
    fn.line(11);
    zk::On(event)[var::contactTime] = tNear;
    fn.line(12);
    if (nearX > nearY) {
        fn.callOn(zk::On(event)[var::contactNormal].Get(), var::Set, X(rd) < 0.0 ? 1.0 : -1.0, 0.0);
    } else if (nearX < nearY) {
        fn.callOn(zk::On(event)[var::contactNormal].Get(), var::Set, 0.0, Y(rd) < 0.0 ? 1.0 : -1.0);
    }
    fn.line(14);
    fn.ret(zk::Value::Bool(true));
}

// function ray_aabb(origin, dir, len, inst, event) {
//     return ray_aabb2(origin, dir, len, get_vec2(inst.bbox_left, inst.bbox_top),
//                      get_vec2(inst.bbox_right, inst.bbox_bottom), event);
// }
ZK_SCRIPT(ray_aabb) {
    fn.line(2);
    const zk::Value& inst = fn.arg(3);
    zk::Value minCorner = fn.call(zkc_Script_get_vec2, zk::On(inst)[var::bbox_left], zk::On(inst)[var::bbox_top]);
    zk::Value maxCorner = fn.call(zkc_Script_get_vec2, zk::On(inst)[var::bbox_right], zk::On(inst)[var::bbox_bottom]);
    fn.ret(fn.call(zkc_Script_ray_aabb2, fn.arg(0), fn.arg(1), fn.arg(2), minCorner, maxCorner, fn.arg(4)));
}

// function swept_aabb(a, aVel, b, bVel, dt, event) {
//     if (aVel.x - bVel.x == 0 && aVel.y - bVel.y == 0) return false;
//     var w = a.dim.x, h = a.dim.y;
//     var origin = get_vec2(a.GetLeft() + w / 2, a.GetTop() + h / 2);
//     var relative = vec2_subtract(aVel, bVel, get_vec2());
//     var minCorner = get_vec2(b.GetLeft() - w / 2, b.GetTop() - h / 2);
//     var maxCorner = get_vec2(b.GetRight() + w / 2, b.GetBottom() + h / 2);
//     var hit = ray_aabb2(origin, relative, dt, minCorner, maxCorner, event);
//     if (hit) (the pair and its velocities);
//     return hit && event.contactTime >= 0 && event.contactTime <= 1;
// }
// Every physics entity runs it against each target every step, so with
// plain hitboxes and numbers the ray test runs here on the values
// themselves: the same operations in the same order give the same bits and
// the same writes to the record, without the nine pooled vectors.
ZK_SCRIPT(swept_aabb) {
    const zk::Value& a = fn.arg(0);
    const zk::Value& aVel = fn.arg(1);
    const zk::Value& b = fn.arg(2);
    const zk::Value& bVel = fn.arg(3);
    const zk::Value& dt = fn.arg(4);
    const zk::Value& event = fn.arg(5);
    fn.line(2);
    const zk::Value ax = X(aVel), ay = Y(aVel), bx = X(bVel), by = Y(bVel);
    if (ax - bx == 0.0 && ay - by == 0.0) return fn.ret(zk::Value::Bool(false));
    fn.line(3);
    zk::Value dims = zk::On(a)[var::dim];
    const zk::Value w = X(dims), h = Y(dims);
    entities::BoxEdges ea, eb;
    if (Number(ax) && Number(ay) && Number(bx) && Number(by) && Number(w) && Number(h) && Number(dt) &&
        entities::ReadHitboxEdges(a, &ea) && entities::ReadHitboxEdges(b, &eb)) {
        fn.line(8);
        const bool hit = RayBox(fn, ea.left + w / 2.0, ea.top + h / 2.0, ax - bx, ay - by, dt, eb.left - w / 2.0,
                                eb.top - h / 2.0, eb.right + w / 2.0, eb.bottom + h / 2.0, event);
        fn.line(9);
        if (hit) FillPair(fn, a, b, event);
        fn.line(10);
        const zk::Value t = zk::On(event)[var::contactTime];
        return fn.ret(zk::Value::Bool(hit && t >= 0.0 && t <= 1.0));
    }
    fn.line(4);
    zk::Value origin = fn.call(zkc_Script_get_vec2, Edge(fn, a, var::GetLeft) + w / 2.0, Edge(fn, a, var::GetTop) + h / 2.0);
    fn.line(5);
    zk::Value relative = fn.call(zkc_Script_vec2_subtract, aVel, bVel, fn.call(zkc_Script_get_vec2));
    fn.line(6);
    zk::Value minCorner =
        fn.call(zkc_Script_get_vec2, Edge(fn, b, var::GetLeft) - w / 2.0, Edge(fn, b, var::GetTop) - h / 2.0);
    fn.line(7);
    zk::Value maxCorner =
        fn.call(zkc_Script_get_vec2, Edge(fn, b, var::GetRight) + w / 2.0, Edge(fn, b, var::GetBottom) + h / 2.0);
    fn.line(8);
    const bool hit = static_cast<bool>(fn.call(zkc_Script_ray_aabb2, origin, relative, dt, minCorner, maxCorner, event));
    fn.line(9);
    if (hit) FillPair(fn, a, b, event);
    fn.line(10);
    const zk::Value t = zk::On(event)[var::contactTime];
    fn.ret(zk::Value::Bool(hit && t >= 0.0 && t <= 1.0));
}

// function resolve_swept_aabb(a, aVel, b, bVel, dt, event) {
//     static COLLISION_RESPONSE_EPSILON = 0.1;
//     if (!swept_aabb(a, aVel, b, bVel, dt, event)) return false;
//     var n = event.contactNormal, t = event.contactTime;
//     aVel.Add(n.x * abs(aVel.x) * (1 - t) + COLLISION_RESPONSE_EPSILON * n.x,
//              n.y * abs(aVel.y) * (1 - t) + COLLISION_RESPONSE_EPSILON * n.y);
//     return true;
// }
ZK_SCRIPT(resolve_swept_aabb) {
    constexpr double COLLISION_RESPONSE_EPSILON = 0.1;
    const zk::Value& aVel = fn.arg(1);
    const zk::Value& event = fn.arg(5);
    fn.line(3);
    if (!fn.call(zkc_Script_swept_aabb, fn.arg(0), aVel, fn.arg(2), fn.arg(3), fn.arg(4), event))
        return fn.ret(zk::Value::Bool(false));
    fn.line(4);
    zk::Value n = zk::On(event)[var::contactNormal];
    const zk::Value t = zk::On(event)[var::contactTime];
    fn.line(5);
    const zk::Value dx = X(n) * fn.call(fun::abs, X(aVel)) * (1.0 - t) + X(n) * COLLISION_RESPONSE_EPSILON;
    const zk::Value dy = Y(n) * fn.call(fun::abs, Y(aVel)) * (1.0 - t) + Y(n) * COLLISION_RESPONSE_EPSILON;
    fn.callOn(aVel, var::Add, dx, dy);
    fn.line(7);
    fn.ret(zk::Value::Bool(true));
}

// function deflect_about_normal(v, n) { var d = vec2_dot(v, n); v.Add(-2 * d * n.x, -2 * d * n.y); }
ZK_SCRIPT(deflect_about_normal) {
    fn.line(1);
    const zk::Value& n = fn.arg(1);
    const zk::Value d = fn.call(zkc_Script_vec2_dot, fn.arg(0), n);
    fn.callOn(fn.arg(0), var::Add, -2.0 * d * X(n), -2.0 * d * Y(n));
}
