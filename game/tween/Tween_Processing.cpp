// The system unit's processing of tween records: pre-processing of a
// record's property list, applying it at a time, the ends of a tween's time
// range and the raising of events. Each stands in, doing the least its
// callers need, until the library's processing, play modes and events are
// built.
#include "tween/Tween.h"

ZK_VARIABLE(PropertySetters)
ZK_VARIABLE(PropertyNormals)
ZK_VARIABLE(EventMaps)
ZK_VARIABLE(__setter)
ZK_FUNCTION(array_length)
ZK_FUNCTION(ds_map_exists)
ZK_FUNCTION(ds_map_find_value)
ZK_FUNCTION(ds_map_set)
ZK_FUNCTION(struct_set_from_hash)
ZK_FUNCTION(variable_get_hash)

using zk::Value;

// The setter of a property no registered setter serves: the target's
// variable whose name's hash is the data.
// function TZKQ_VariableSetter(value, target, hash) { struct_set_from_hash(target, hash, value); }
ZK_SCRIPT(TZKQ_VariableSetter) {
    fn.line(1);
    fn.call(fun::struct_set_from_hash, fn.arg(1), fn.arg(2), fn.arg(0));
}

// TZKQ_TweenPreprocess(tween): stands in. The raw property list (plain
// names with numeric start and destination) becomes the property data
// [n, setter, start, change, data, ...]: the name's registered setter (a
// normalised one from 0 by 1 with [start, destination] as its data), else
// the setter of the target's variable with the name's hash.
ZK_SCRIPT(TZKQ_TweenPreprocess) {
    fn.line(1);
    Value record = fn.arg(0);
    const Value raw = zk::At(record, tween::kRawPropertyData);
    Value data = zk::NewArray();
    const int32_t n = tween::IsArray(raw) ? fn.call(fun::array_length, raw).Int() / 3 : 0;
    zk::Store(data, 0, static_cast<double>(n));
    const Value setters = zk::On(tween::System())[var::PropertySetters];
    const Value normals = zk::On(tween::System())[var::PropertyNormals];
    // One setter method for every tween (made on the first call).
    const zk::Statics statics = zk::StaticsOf(zkc_Script_TZKQ_TweenPreprocess_code);
    if (Value(statics[var::__setter]).Kind() == KIND_UNSET) statics[var::__setter] = zk::MakeMethod(zkc_Script_TZKQ_VariableSetter);
    const Value variableSetter = statics[var::__setter];
    for (int32_t k = 0; k < n; ++k) {
        const Value name = zk::At(raw, 3 * k);
        const Value start = zk::At(raw, 3 * k + 1);
        const Value destination = zk::At(raw, 3 * k + 2);
        const bool registered = static_cast<bool>(fn.call(fun::ds_map_exists, setters, name));
        zk::Store(data, 1 + 4 * k, registered ? fn.call(fun::ds_map_find_value, setters, name) : variableSetter);
        if (registered && fn.call(fun::ds_map_exists, normals, name)) {
            Value ends = zk::NewArray();
            zk::Store(ends, 0, start);
            zk::Store(ends, 1, destination);
            zk::Store(data, 2 + 4 * k, 0.0);
            zk::Store(data, 3 + 4 * k, 1.0);
            zk::Store(data, 4 + 4 * k, ends);
            continue;
        }
        zk::Store(data, 2 + 4 * k, start);
        zk::Store(data, 3 + 4 * k, destination - start);
        zk::Store(data, 4 + 4 * k, registered ? Value::Undefined() : fn.call(fun::variable_get_hash, name));
    }
    zk::Store(record, tween::kPropertyData, data);
}

// TZKQ_TweenProcess(tween, time, data, target): the processing rule at the
// given time. Stands in for the whole processing (amounts, modifiers).
ZK_SCRIPT(TZKQ_TweenProcess) {
    fn.line(1);
    tween::ApplyProperties(fn, fn.arg(0), fn.arg(1), fn.arg(2), fn.arg(3));
}

// TZKQ_TweenHasReachedBounds(tween, target, time, scaledDelta): stands in,
// with the once mode only: the time is held at the end it passed, the
// properties take their values there, the tween stops, raises its finish
// event and is destroyed when its destroy flag says so.
ZK_SCRIPT(TZKQ_TweenHasReachedBounds) {
    fn.line(1);
    Value record = fn.arg(0);
    const Value end = fn.arg(2) > 0 ? zk::At(record, tween::kDuration) : Value(0.0);
    zk::Store(record, tween::kTime, end);
    tween::ApplyProperties(fn, record, end, zk::At(record, tween::kPropertyData), fn.arg(1));
    zk::Store(record, tween::kState, tween::kStopped);
    fn.call(zkc_Script_TZKQ_ExecuteEvent, record, 1.0);
    if (zk::At(record, tween::kDestroyFlag)) fn.call(zkc_Script_TweenDestroy, record);
}

// TZKQ_ExecuteEvent(tween, event): stands in: marks the event for the
// tween's id in EventMaps; no callback runs yet.
ZK_SCRIPT(TZKQ_ExecuteEvent) {
    fn.line(1);
    const Value id = zk::At(fn.arg(0), tween::kId);
    if (id.Kind() == KIND_UNDEFINED) return;
    const Value maps = zk::On(tween::System())[var::EventMaps];
    fn.call(fun::ds_map_set, zk::At(maps, fn.arg(1).Int()), id, Value::Bool(true));
}
