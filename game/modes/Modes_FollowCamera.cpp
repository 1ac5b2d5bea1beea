// `FollowCamera`, a camera whose point follows a target with a dead zone:
// still while the target is within the radius, dragged straight along by
// the distance it is beyond it once it goes farther.
#include "framework/Framework.h"
#include "modes/Modes.h"

ZK_VARIABLE(mTarget)
ZK_VARIABLE(mDeadZoneRadius)
ZK_VARIABLE(SetTarget)
ZK_VARIABLE(Update)
ZK_VARIABLE(OnDebugDraw)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_FUNCTION(is_undefined)
ZK_FUNCTION(point_distance)
ZK_FUNCTION(draw_circle_color)

// SetTarget = function(target, radius) {
//     if (is_undefined(mTarget)) { x = target.x; y = target.y; }
//     mTarget = target; mDeadZoneRadius = radius;
// };
ZK_METHOD(FollowCamera, SetTarget) {
    const zk::Value& target = fn.arg(0);
    fn.line(2);
    if (fn.call(fun::is_undefined, fn.self[var::mTarget].Get())) {
        fn.self[var::x] = zk::On(target)[var::x].Get();
        fn.self[var::y] = zk::On(target)[var::y].Get();
    }
    fn.line(3);
    fn.self[var::mTarget] = target;
    fn.self[var::mDeadZoneRadius] = fn.arg(1);
}

// Update = function() {
//     var d = point_distance(x, y, mTarget.x, mTarget.y), e = mDeadZoneRadius - d;
//     if (e < 0) {
//         var px = x, py = y;
//         x += (mTarget.x - px) / d * -e; y += (mTarget.y - py) / d * -e;
//     }
// };
ZK_METHOD(FollowCamera, Update) {
    const zk::Value target = fn.self[var::mTarget];
    const zk::Value tx = zk::On(target)[var::x], ty = zk::On(target)[var::y];
    const zk::Value px = fn.self[var::x], py = fn.self[var::y];
    fn.line(2);
    const zk::Value d = fn.call(fun::point_distance, px, py, tx, ty);
    const zk::Value e = fn.self[var::mDeadZoneRadius].Get() - d;
    fn.line(3);
    if (e < 0.0) {
        fn.line(5);
        fn.self[var::x] = px + (tx - px) / d * -e;
        fn.self[var::y] = py + (ty - py) / d * -e;
    }
}

// OnDebugDraw = function() { draw_circle_color(x, y, mDeadZoneRadius, c_red, c_red, true); };
ZK_METHOD(FollowCamera, OnDebugDraw) {
    fn.line(1);
    fn.call(fun::draw_circle_color, fn.self[var::x].Get(), fn.self[var::y].Get(), fn.self[var::mDeadZoneRadius].Get(),
            c_red, c_red, zk::Value::Bool(true));
}

// function FollowCamera() : BaseCamera() constructor {
//     mTarget = undefined; mDeadZoneRadius = 0;
//     SetTarget = function(target, radius) {...}; Update = function() {...}; OnDebugDraw = function() {...};
// }
ZK_CONSTRUCTOR(FollowCamera) {
    fn.constructor(zkc_Script_BaseCamera_code, {});
    fn.line(2);
    fn.self[var::mTarget] = zk::Value::Undefined();
    fn.self[var::mDeadZoneRadius] = 0.0;
    fn.line(3);
    fn.self[var::SetTarget] = fn.method(zkc_Method_FollowCamera_SetTarget);
    fn.self[var::Update] = fn.method(zkc_Method_FollowCamera_Update);
    fn.self[var::OnDebugDraw] = fn.method(zkc_Method_FollowCamera_OnDebugDraw);
}
