// The animation wrapper: one call fires a once tween of one property of a
// target, timed in seconds, with an optional finish and start callback.
#include "framework/Framework.h"
#include "tween/Tween.h"

ZK_VARIABLE(DoTween)
ZK_FUNCTION(method)

ZK_DECLARE_SCRIPT(DoTween);

// function DoTween(target, ease, delay, duration, property, start, destination,
//                  onFinish = undefined, onStart = undefined)
// The start callback is attached after the tween is fired: with delay 0 the
// tween has started already, and it never runs.
ZK_SCRIPT(DoTween) {
    fn.line(1);
    const zk::Value& target = fn.arg(0);
    fn.line(2);
    const zk::Value id = fn.call(zkc_Script_TweenFire, target, fn.arg(1), 0.0, zk::Value::Bool(true), fn.arg(2),
                                 fn.arg(3), fn.arg(4), fn.arg(5), fn.arg(6));
    fn.line(3);
    if (fn.arg(7).Kind() != KIND_UNDEFINED) fn.call(zkc_Script_TweenAddCallback, id, 1.0, target, fn.arg(7));
    fn.line(4);
    if (fn.arg(8).Kind() != KIND_UNDEFINED) fn.call(zkc_Script_TweenAddCallback, id, 0.0, target, fn.arg(8));
}

// The unit's global code: DoTween as a function value.
ZK_GLOBAL_SCRIPT(DoTween) {
    fn.line(1);
    zk::global[var::DoTween] = fn.call(fun::method, zk::Value::Undefined(), zk::FunctionRef(zkc_Script_DoTween_code));
}
