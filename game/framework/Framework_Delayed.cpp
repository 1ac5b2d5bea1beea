// The three timer objects: `o_CreateDelayedObject` creates an instance after
// a delay of game time, `o_DelayedFunctionCall` calls a function a quarter of
// a second of real time later, `o_OneTimeObject` removes itself after a delay
// of game time.
#include "content/Game_Assets.h"
#include "framework/Framework.h"

ZK_VARIABLE(dt)
ZK_VARIABLE(dt2)
ZK_VARIABLE(mElapsed)
ZK_VARIABLE(mDuration)
ZK_VARIABLE(mObjType)
ZK_VARIABLE(mCallback)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_FUNCTION(is_undefined)
ZK_FUNCTION(instance_destroy)

// mElapsed = 0; mDuration = 1; mObjType = undefined;
ZK_EVENT(o_CreateDelayedObject, Create) {
    fn.line(1);
    fn.self[var::mElapsed] = 0;
    fn.self[var::mDuration] = 1;
    fn.self[var::mObjType] = zk::Value::Undefined();
}

// mElapsed += dt;
// if (mElapsed >= mDuration) {
//     if (!is_undefined(mObjType)) instance_create(x, y, mObjType);
//     instance_destroy();
// }
ZK_EVENT(o_CreateDelayedObject, BeginStep) {
    fn.line(1);
    fn.self[var::mElapsed] += zk::global[var::dt];
    fn.line(2);
    if (fn.self[var::mElapsed].Get() >= fn.self[var::mDuration].Get()) {
        fn.line(3);
        if (!fn.call(fun::is_undefined, fn.self[var::mObjType]))
            fn.call(zkc_Script_instance_create, fn.self[var::x], fn.self[var::y], fn.self[var::mObjType]);
        fn.line(4);
        fn.call(fun::instance_destroy);
    }
}

ZK_METHOD(o_DelayedFunctionCall, mCallback) {}

// mElapsed = 0; mCallback = function() {};
ZK_EVENT(o_DelayedFunctionCall, Create) {
    fn.line(1);
    fn.self[var::mElapsed] = 0;
    fn.self[var::mCallback] = fn.method(zkc_Method_o_DelayedFunctionCall_mCallback);
}

// mElapsed += dt2;
// if (mElapsed >= 0.25) { mCallback(); instance_destroy(); }
ZK_EVENT(o_DelayedFunctionCall, Step) {
    fn.line(1);
    fn.self[var::mElapsed] += zk::global[var::dt2];
    fn.line(2);
    if (fn.self[var::mElapsed].Get() >= 0.25) {
        fn.callValue(fn.self[var::mCallback]);
        fn.call(fun::instance_destroy);
    }
}

// mElapsed = 0; mDuration = 1;
ZK_EVENT(o_OneTimeObject, Create) {
    fn.line(1);
    fn.self[var::mElapsed] = 0;
    fn.self[var::mDuration] = 1;
}

// mElapsed += dt;
// if (mElapsed >= mDuration) instance_destroy();
ZK_EVENT(o_OneTimeObject, Step) {
    fn.line(1);
    fn.self[var::mElapsed] += zk::global[var::dt];
    fn.line(2);
    if (fn.self[var::mElapsed].Get() >= fn.self[var::mDuration].Get()) fn.call(fun::instance_destroy);
}
