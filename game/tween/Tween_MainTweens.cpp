// The main tween functions (unit `TZKQ_0_MainTweens`): firing, creating,
// playing and defining tweens. They stand in, with the positional lists
// only, until the main tween functions are built:
//   TweenFire(target, ease, mode, delta, delay, duration, property, start, destination, ...)
//   TweenCreate(target [, ease, mode, delta, delay, duration, property, start, destination, ...])
//   TweenPlay(tween [, ease, mode, delta, delay, duration, property, start, destination, ...])
//   TweenDefine(tween, ease, mode, delta, delay, duration, property, start, destination, ...)
#include "tween/Tween.h"

using zk::Value;

namespace {
// The arguments from `first` on as the positional list [undefined, ...];
// an empty list when there are none.
Value Positional(const zk::Call& fn, int32_t first) {
    Value list = zk::NewArray();
    if (fn.argCount() <= first) return list;
    zk::Store(list, 0, Value::Undefined());
    for (int32_t i = first; i < fn.argCount(); ++i) zk::Store(list, i - first + 1, fn.arg(i));
    return list;
}
void Make(zk::Call& fn, const zk::Code& script, int32_t first, const Value& tween) {
    fn.line(1);
    fn.ret(fn.call(zkc_Script_TZKQ_Tween, zk::FunctionRef(script), Positional(fn, first), tween));
}
}  // namespace

ZK_SCRIPT(TweenFire) { Make(fn, zkc_Script_TweenFire_code, 0, Value::Undefined()); }
ZK_SCRIPT(TweenCreate) { Make(fn, zkc_Script_TweenCreate_code, 0, Value::Undefined()); }
ZK_SCRIPT(TweenPlay) { Make(fn, zkc_Script_TweenPlay_code, 1, fn.arg(0)); }
ZK_SCRIPT(TweenDefine) { Make(fn, zkc_Script_TweenDefine_code, 1, fn.arg(0)); }
