// Tween state (unit `TZKQ_4_TweenState`): whether a tween exists, and its
// destruction. Both stand in for single records until the state functions
// are built (a selector answers false and destroys nothing).
#include "tween/Tween.h"

ZK_VARIABLE(TweenIndexMap)
ZK_FUNCTION(ds_map_delete)
ZK_FUNCTION(instance_destroy)
ZK_FUNCTION(instance_exists)

using zk::Value;

// function TweenExists(tween) — a record not destroyed whose target exists.
ZK_SCRIPT(TweenExists) {
    fn.line(1);
    const Value record = fn.call(zkc_Script_TZKQ_FetchTween, fn.arg(0));
    if (!tween::IsArray(record) || zk::At(record, tween::kState) == tween::kDestroyed) return fn.ret(Value::Bool(false));
    fn.line(2);
    fn.ret(fn.call(zkc_Script_TZKQ_TargetExists, zk::At(record, tween::kTarget)));
}

// function TweenDestroy(tween) — the record leaves the id map, is marked
// destroyed and loses its id and target; a destroy flag of 2 destroys the
// target instance too. The shared tweener's clean passes drop the record.
ZK_SCRIPT(TweenDestroy) {
    fn.line(1);
    Value record = fn.call(zkc_Script_TZKQ_FetchTween, fn.arg(0));
    if (!tween::IsArray(record) || zk::At(record, tween::kState) == tween::kDestroyed) return;
    fn.line(2);
    fn.call(fun::ds_map_delete, zk::On(tween::System())[var::TweenIndexMap].Get(), zk::At(record, tween::kId));
    zk::Store(record, tween::kState, tween::kDestroyed);
    zk::Store(record, tween::kId, Value::Undefined());
    const Value target = zk::At(record, tween::kTarget);
    if (zk::At(record, tween::kDestroyFlag) == 2 && !tween::IsStruct(target) && fn.call(fun::instance_exists, target))
        fn.call(fun::instance_destroy, target);
    zk::Store(record, tween::kTarget, tween::kNoone);
}
