// The events unit `TZKQ_3_EventCallbacks`: callbacks attached to one event of
// one tween, and the event-level switches.
//   ---- Event names
//   ---- Callbacks
//   ---- Event switches
// A tween's event table (record slot 13) maps an event number to its
// callback list: element 0 the event's switch, then the callback records
// [tween as given, enabled, target, function, arguments...] in the order
// they were attached.
#include "tween/Tween_Units.h"

#include "Variable/Variable_BuiltIn.h"

ZK_VARIABLE(_)
ZK_VARIABLE(__str_at)
ZK_VARIABLE(__str_at_byte)
ZK_VARIABLE(ArgumentLabels)
ZK_VARIABLE(eventCleaner)
ZK_BUILTIN_VARIABLE(id)
ZK_FUNCTION(ds_map_create)
ZK_FUNCTION(ds_map_set)
ZK_FUNCTION(ds_map_add_list)
ZK_FUNCTION(ds_map_exists)
ZK_FUNCTION(ds_map_find_value)
ZK_FUNCTION(ds_list_create)
ZK_FUNCTION(ds_list_add)
ZK_FUNCTION(ds_list_set)
ZK_FUNCTION(ds_list_size)
ZK_FUNCTION(ds_list_find_value)
ZK_FUNCTION(ds_priority_add)
ZK_FUNCTION(method)
ZK_FUNCTION(method_get_self)
ZK_FUNCTION(weak_ref_create)
ZK_FUNCTION(event_user)
ZK_FUNCTION(show_error)

using zk::Value;

namespace {

constexpr double kUserEventLast = 15;  // function numbers up to this are user events
constexpr int32_t kCleanerEvery = 5;   // a list reaching a multiple of this size is queued for cleaning

Value Undefined() { return Value::Undefined(); }

// ---- Event names

// An event as a number: a text stripped, "@" put in front when missing (an
// empty text is "@", the finish event) and looked up in ArgumentLabels;
// anything else as given.
Value ResolveEvent(const zk::Call& fn, const Value& event) {
    if (!tween::IsString(event)) return event;
    Value label = fn.call(zkc_Script_TZKQ_StringStrip, event, 0.0);
    const char* text = label.pRefString ? label.pRefString->m_text : nullptr;
    if (!text || text[0] != '@') label = ZK_STR("@") + label;
    return fn.call(fun::ds_map_find_value, zk::On(tween::System())[var::ArgumentLabels].Get(), label);
}

// The statics of a script that reads event names: "@" and its byte, kept
// from its first call.
zk::Statics EventStatics(const zk::Code& code) {
    const zk::Statics statics = zk::StaticsOf(code);
    if (Value(statics[var::__str_at]).Kind() == KIND_UNSET) {
        statics[var::__str_at] = ZK_STR("@");
        statics[var::__str_at_byte] = Value(64.0);
    }
    return statics;
}

// The event's list in the record's table (undefined when none).
Value ListOf(const zk::Call& fn, const Value& events, const Value& event) {
    if (events == tween::kNoEvents || !fn.call(fun::ds_map_exists, events, event)) return Undefined();
    return fn.call(fun::ds_map_find_value, events, event);
}
// The id read on a target, -1 and -2 as the call's self and other.
Value TargetId(const zk::Call& fn, const Value& target) {
    Value id;
    Variable_GetOnTargetSelfOther(&target, var::id.Slot(), ARRAY_INDEX_WHOLE, &id, fn.self, fn.other);
    return id;
}
// The record's event table, made when it has none.
Value TableOf(const zk::Call& fn, Value& record) {
    Value events = zk::At(record, tween::kEventsMap);
    if (events == tween::kNoEvents) {
        events = fn.call(fun::ds_map_create);
        zk::Store(record, tween::kEventsMap, events);
    }
    return events;
}

}  // namespace

// ---- Callbacks

// The user-event forwarder: function(n) { event_user(n); } on its self
// (event_user takes the integer part).
ZK_ANONYMOUS(TweenAddCallback, 1) {
    fn.line(1);
    fn.call(fun::event_user, fn.arg(0));
}

// function TweenAddCallback(tween, event, target, function, ...) — a new
// callback record on the tween's event; undefined when the tween is not
// found. A function number up to 15 is a user event, run on the target by
// the forwarder.
ZK_SCRIPT(TweenAddCallback) {
    fn.line(1);
    const zk::Statics statics = EventStatics(zkc_Script_TweenAddCallback_code);
    if (Value(statics[var::_]).Kind() == KIND_UNSET)
        statics[var::_] = zk::MakeMethod(zkc_Anon_1_TweenAddCallback);
    Value record = fn.call(zkc_Script_TZKQ_FetchTween, fn.arg(0));
    if (tween::unit::IsUndefined(record)) return;
    fn.line(2);
    Value events = zk::At(record, tween::kEventsMap);
    fn.line(3);
    const Value event = ResolveEvent(fn, fn.arg(1));
    fn.line(4);
    if (events == tween::kNoEvents) events = TableOf(fn, record);
    fn.line(5);
    Value callback = zk::NewArray();
    Value function = fn.arg(3);
    const bool userEvent = KindOf(function) == KIND_NUMBER && function <= kUserEventLast;
    if (userEvent) {
        zk::Store(callback, 4, function);
        function = statics[var::_];
    } else {
        for (int32_t i = 3; i < fn.argCount(); ++i) zk::Store(callback, i, fn.arg(i));
    }
    fn.line(6);
    zk::Store(callback, 0, fn.arg(0));
    zk::Store(callback, 1, Value::Bool(true));
    fn.line(7);
    // A callable without a bound self (the forwarder included) runs on the
    // tween's target, as one without a callable does.
    Value target = fn.arg(2);
    if (tween::unit::IsUndefined(target) && tween::unit::IsMethod(function)) target = fn.call(fun::method_get_self, function);
    if (tween::unit::IsUndefined(target)) {
        target = zk::At(record, tween::kTarget);
    } else {
        target = tween::IsStruct(target) ? fn.call(fun::weak_ref_create, target) : TargetId(fn, target);
    }
    zk::Store(callback, 2, target);
    fn.line(8);
    zk::Store(callback, 3, tween::unit::IsMethod(function) ? fn.call(fun::method, target, function) : function);
    fn.line(9);
    const Value list = ListOf(fn, events, event);
    if (!tween::unit::IsUndefined(list)) {
        fn.call(fun::ds_list_add, list, callback);
        if (fn.call(fun::ds_list_size, list).Int() % kCleanerEvery == 0)
            fn.call(fun::ds_priority_add, zk::On(fn.call(zkc_Script_SharedTweener))[var::eventCleaner].Get(), list, list);
    } else {
        const Value made = fn.call(fun::ds_list_create);
        fn.call(fun::ds_list_add, made, Value::Bool(true), callback);
        fn.call(fun::ds_map_add_list, events, event, made);
        tween::NoteCallbackList(made);
    }
    fn.line(10);
    fn.ret(callback);
}

// function TweenAddCallbackUser(tween, event, target, user) — a user-event
// callback; the record is not returned.
ZK_SCRIPT(TweenAddCallbackUser) {
    fn.line(1);
    fn.call(zkc_Script_TweenAddCallback, fn.arg(0), fn.arg(1), fn.arg(2), fn.arg(3));
}

// function TweenCallbackEnable(callback, enable) — only while valid.
ZK_SCRIPT(TweenCallbackEnable) {
    fn.line(1);
    Value callback = fn.arg(0);
    if (tween::IsArray(callback) && !tween::unit::IsUndefined(zk::At(callback, 0))) zk::Store(callback, 1, fn.arg(1));
}

// function TweenCallbackInvalidate(callback) — for good.
ZK_SCRIPT(TweenCallbackInvalidate) {
    fn.line(1);
    Value callback = fn.arg(0);
    if (!tween::IsArray(callback)) return;
    zk::Store(callback, 0, Undefined());
    zk::Store(callback, 1, Value::Bool(false));
}

// function TweenCallbackIsEnabled(callback) — element 1 as stored.
ZK_SCRIPT(TweenCallbackIsEnabled) {
    fn.line(1);
    fn.ret(tween::IsArray(fn.arg(0)) ? zk::At(fn.arg(0), 1) : Value::Bool(false));
}

// function TweenCallbackIsValid(callback) — its tween exists and its
// target is there.
ZK_SCRIPT(TweenCallbackIsValid) {
    fn.line(1);
    const Value& callback = fn.arg(0);
    const bool valid = tween::IsArray(callback) && fn.call(zkc_Script_TweenExists, zk::At(callback, 0)) &&
                       fn.call(zkc_Script_TZKQ_TargetExists, zk::At(callback, 2));
    fn.ret(Value::Bool(valid));
}

// ---- Event switches

// function TweenEventEnable(tween, event, enable) — the event's switch,
// stored as given; a selection switches every selected tween's event.
ZK_SCRIPT(TweenEventEnable) {
    fn.line(1);
    EventStatics(zkc_Script_TweenEventEnable_code);
    Value record = fn.call(zkc_Script_TZKQ_FetchTween, fn.arg(0));
    fn.line(2);
    const Value event = ResolveEvent(fn, fn.arg(1));
    fn.line(3);
    if (tween::IsArray(record)) {
        const Value events = TableOf(fn, record);
        Value list = ListOf(fn, events, event);
        if (tween::unit::IsUndefined(list)) {
            list = fn.call(fun::ds_list_create);
            fn.call(fun::ds_map_set, events, event, list);
            tween::NoteCallbackList(list);
        }
        fn.call(fun::ds_list_set, list, 0.0, fn.arg(2));
    } else if (tween::IsStruct(record)) {
        fn.call(zkc_Script_TZKQ_TweensExecute, record, zk::FunctionRef(zkc_Script_TweenEventEnable_code), event, fn.arg(2));
    }
}

// function TweenEventIsEnabled(tween, event) — the switch as stored; true
// while none is; false for no tween.
ZK_SCRIPT(TweenEventIsEnabled) {
    fn.line(1);
    EventStatics(zkc_Script_TweenEventIsEnabled_code);
    const Value record = fn.call(zkc_Script_TZKQ_FetchTween, fn.arg(0));
    if (tween::unit::IsUndefined(record)) return fn.ret(Value::Bool(false));
    fn.line(2);
    const Value event = ResolveEvent(fn, fn.arg(1));
    fn.line(3);
    const Value events = zk::At(record, tween::kEventsMap);
    if (events == tween::kNoEvents) return fn.ret(Value::Bool(true));
    fn.line(4);
    if (!fn.call(fun::ds_map_exists, events, event)) return fn.ret(Value::Bool(true));
    fn.ret(fn.call(fun::ds_list_find_value, fn.call(fun::ds_map_find_value, events, event), 0.0));
}

// function TweenEventClear(tween, event) — every callback of the event
// becomes invalid; their enabled flags and the switch stay.
ZK_SCRIPT(TweenEventClear) {
    fn.line(1);
    EventStatics(zkc_Script_TweenEventClear_code);
    if (tween::unit::IsUndefined(fn.arg(1)))
        fn.call(fun::show_error, ZK_STR("No event given for TweenEventClear(tween, event)"), Value::Bool(false));
    fn.line(2);
    const Value record = fn.call(zkc_Script_TZKQ_FetchTween, fn.arg(0));
    fn.line(3);
    const Value event = ResolveEvent(fn, fn.arg(1));
    fn.line(4);
    if (tween::IsArray(record)) {
        const Value list = ListOf(fn, zk::At(record, tween::kEventsMap), event);
        if (tween::unit::IsUndefined(list)) return;
        const int32_t size = fn.call(fun::ds_list_size, list).Int();
        for (int32_t i = 1; i < size; ++i) {
            Value callback = fn.call(fun::ds_list_find_value, list, static_cast<double>(i));
            zk::Store(callback, 0, Undefined());
        }
    } else if (tween::IsStruct(record)) {
        fn.call(zkc_Script_TZKQ_TweensExecute, record, zk::FunctionRef(zkc_Script_TweenEventClear_code), event);
    }
}

// The unit's global code: the nine functions as global function values.
ZK_GLOBAL_SCRIPT(TZKQ_3_EventCallbacks) {
    fn.line(1);
    tween::unit::BindGlobals(
        fn, {&zkc_Script_TweenAddCallback_code, &zkc_Script_TweenAddCallbackUser_code,
             &zkc_Script_TweenCallbackEnable_code, &zkc_Script_TweenCallbackInvalidate_code,
             &zkc_Script_TweenCallbackIsEnabled_code, &zkc_Script_TweenCallbackIsValid_code,
             &zkc_Script_TweenEventClear_code, &zkc_Script_TweenEventEnable_code,
             &zkc_Script_TweenEventIsEnabled_code});
}
