// Tween event callbacks (unit `TZKQ_3_EventCallbacks`): adding a callback to
// one tween's event. Stands in, for a single tween and an event number,
// until the event callback functions are built.
#include "tween/Tween.h"

ZK_VARIABLE(eventCleaner)
ZK_FUNCTION(array_length)
ZK_FUNCTION(ds_list_add)
ZK_FUNCTION(ds_list_create)
ZK_FUNCTION(ds_list_size)
ZK_FUNCTION(ds_map_create)
ZK_FUNCTION(ds_map_exists)
ZK_FUNCTION(ds_map_find_value)
ZK_FUNCTION(ds_map_set)
ZK_FUNCTION(ds_priority_add)
ZK_FUNCTION(weak_ref_create)

using zk::Value;

// function TweenAddCallback(tween, event, target, callable, ...) — the record
// [tween, true, target (a struct by a weak reference), callable, arguments
// ...] appended to the list of the event in the tween's events map (both
// made when missing, the list starting with its switch on); a list whose
// size reaches a multiple of 5 is handed to the shared tweener's cleaner.
// Returns the record.
ZK_SCRIPT(TweenAddCallback) {
    fn.line(1);
    Value record = fn.call(zkc_Script_TZKQ_FetchTween, fn.arg(0));
    if (!tween::IsArray(record)) return;
    fn.line(2);
    Value callback = zk::NewArray();
    zk::Store(callback, 0, fn.arg(0));
    zk::Store(callback, 1, Value::Bool(true));
    zk::Store(callback, 2, tween::IsStruct(fn.arg(2)) ? fn.call(fun::weak_ref_create, fn.arg(2)) : fn.arg(2));
    for (int32_t i = 3; i < fn.argCount(); ++i) zk::Store(callback, i, fn.arg(i));
    fn.line(3);
    if (zk::At(record, tween::kEventsMap) == tween::kNoEvents) zk::Store(record, tween::kEventsMap, fn.call(fun::ds_map_create));
    const Value map = zk::At(record, tween::kEventsMap);
    fn.line(4);
    Value list;
    if (!fn.call(fun::ds_map_exists, map, fn.arg(1))) {
        list = fn.call(fun::ds_list_create);
        fn.call(fun::ds_list_add, list, Value::Bool(true));
        fn.call(fun::ds_map_set, map, fn.arg(1), list);
        tween::NoteCallbackList(list);
    } else {
        list = fn.call(fun::ds_map_find_value, map, fn.arg(1));
    }
    fn.call(fun::ds_list_add, list, callback);
    fn.line(5);
    if (fn.call(fun::ds_list_size, list).Int() % 5 == 0)
        fn.call(fun::ds_priority_add, zk::On(fn.call(zkc_Script_SharedTweener))[var::eventCleaner].Get(), list, list);
    fn.ret(callback);
}
