// Execution over a selection of tweens: `TZKQ_TweensExecute` and its boolean
// twin. Both stand in, with the selection rules the public units rely on,
// until the system unit's execution over tween sets replaces this file.
#include "tween/Tween.h"

#include <vector>

// Turns a selection struct into a list of tween records and runs a script on each of them.
// `Selected` builds the complete list before `Run` makes its first call, so a script that adds or
// removes tweens cannot disturb the walk over the system's list. The records are not checked again
// between calls, so a later call can receive a tween that an earlier one changed.
ZK_VARIABLE(tweens)
ZK_VARIABLE(ref)
ZK_BUILTIN_VARIABLE(id)
ZK_BUILTIN_VARIABLE(object_index)
ZK_FUNCTION(ds_list_size)
ZK_FUNCTION(ds_list_find_value)
ZK_FUNCTION(variable_struct_exists)
ZK_FUNCTION(variable_struct_get)
ZK_FUNCTION(instance_exists)
ZK_FUNCTION(object_is_ancestor)
ZK_FUNCTION(script_execute_ext)
ZK_FUNCTION(array_length)

using zk::Value;

namespace {

// Structs match by identity, through the `ref` of the held reference. Instances match by id, by
// their object or by an ancestor of it.
bool Matches(const zk::Call& fn, const Value& held, const Value& wanted) {
    if (tween::IsStruct(held)) return tween::IsStruct(wanted) && zk::On(held)[var::ref].Get().pObj == wanted.pObj;
    // A struct never matches an instance. The existence test must come before the next line, which
    // reads `id` from `wanted`.
    if (tween::IsStruct(wanted) || !fn.call(fun::instance_exists, wanted)) return false;
    if (held == Value(zk::On(wanted)[var::id])) return true;
    const Value object = zk::On(held)[var::object_index];
    return object == wanted ||
           (KindOf(wanted) == KIND_NUMBER && static_cast<bool>(fn.call(fun::object_is_ancestor, object, wanted)));
}

// The records the selection names, in the order of its keys.
std::vector<Value> Selected(const zk::Call& fn, const Value& selection, bool tweensNeedTargets) {
    std::vector<Value> out;
    const Value list = zk::On(tween::System())[var::tweens];
    const int32_t n = fn.call(fun::ds_list_size, list).Int();
    auto each = [&](auto&& pick) {
        for (int32_t i = 0; i < n; ++i) {
            const Value record = fn.call(fun::ds_list_find_value, list, static_cast<double>(i));
            const Value held = zk::At(record, tween::kTarget);
            // The target is tested first, so `pick` and the member reads in `Matches` only see
            // targets that passed.
            if (fn.call(zkc_Script_TZKQ_TargetExists, held) && pick(record, held)) out.push_back(record);
        }
    };
    auto listOf = [&](const Value& value) {
        std::vector<Value> items;
        if (tween::IsArray(value)) {
            const int32_t count = fn.call(fun::array_length, value).Int();
            for (int32_t k = 0; k < count; ++k) items.push_back(zk::At(value, k));
        } else {
            items.push_back(value);
        }
        return items;
    };
    if (fn.call(fun::variable_struct_exists, selection, ZK_STR("target"))) {
        const Value target = fn.call(fun::variable_struct_get, selection, ZK_STR("target"));
        // The "all" value counts only when it stands alone; inside an array it is compared like
        // any other entry.
        if (!tween::IsArray(target) && target == tween::kAll) {
            each([](const Value&, const Value&) { return true; });
        } else {
            std::vector<Value> wanted = listOf(target);
            for (Value& w : wanted)
                if (tween::IsStruct(w) && w.pObj == selection.pObj) w = fn.self.AsValue();
            each([&](const Value&, const Value& held) {
                for (const Value& w : wanted)
                    if (Matches(fn, held, w)) return true;
                return false;
            });
        }
    }
    // Keys add up rather than narrow: a tween on target `a` in group 3 is listed twice for a
    // selection with target `a` and group 3, and its script runs twice.
    if (fn.call(fun::variable_struct_exists, selection, ZK_STR("group"))) {
        const std::vector<Value> groups = listOf(fn.call(fun::variable_struct_get, selection, ZK_STR("group")));
        each([&](const Value& record, const Value&) {
            for (const Value& g : groups)
                if (zk::At(record, tween::kGroup) == g) return true;
            return false;
        });
    }
    for (const char* key : {"tween", "list"}) {
        if (!fn.call(fun::variable_struct_exists, selection, Value::String(key))) continue;
        for (const Value& item : listOf(fn.call(fun::variable_struct_get, selection, Value::String(key)))) {
            const Value record = fn.call(zkc_Script_TZKQ_FetchTween, item);
            // An item for which the fetch gives no record array is skipped silently.
            if (!tween::IsArray(record)) continue;
            if (tweensNeedTargets && !fn.call(zkc_Script_TZKQ_TargetExists, zk::At(record, tween::kTarget))) continue;
            out.push_back(record);
        }
    }
    return out;
}

Value Run(const zk::Call& fn, const Value& record) {
    Value arguments = zk::NewArray();
    zk::Store(arguments, 0, record);
    // Arguments from index 2 on move down one place behind the record: with 5 and 7 after the
    // script, it receives (record, 5, 7).
    for (int32_t i = 2; i < fn.argCount(); ++i) zk::Store(arguments, i - 1, fn.arg(i));
    return fn.call(fun::script_execute_ext, fn.arg(1), arguments);
}

}  // namespace

// TZKQ_TweensExecute(selection, script, ...): stands in; the script runs once
// per selected record with the further arguments after it.
ZK_SCRIPT(TZKQ_TweensExecute) {
    fn.line(1);
    for (const Value& record : Selected(fn, fn.arg(0), false)) Run(fn, record);
}

// TZKQ_TweensExecuteBool(selection, script, ...): stands in; true at the first
// selected record for which the script answers true.
ZK_SCRIPT(TZKQ_TweensExecuteBool) {
    fn.line(1);
    for (const Value& record : Selected(fn, fn.arg(0), true))
        if (Run(fn, record)) return fn.ret(Value::Bool(true));
    // An empty selection also ends here and answers false.
    fn.ret(Value::Bool(false));
}
