// The main tween unit `TZKQ_0_MainTweens`: firing, creating, playing,
// delayed play, chained tweens, script tweens and redefinition.
//   TweenFire(target, ease, mode, delta, delay, duration, property, start, destination, ...)
//   TweenCreate([target, ease, mode, delta, delay, duration, property, start, destination, ...])
//   TweenPlay(tween [, ease, mode, delta, delay, duration, groups ...])
//   TweenPlayDelay(tween, delay)
//   TweenMore(tween, TweenCreate's arguments ...)
//   TweenScript(target, delta, duration, script, arguments ...)
//   TweenMoreScript(tween, target, delta, duration, script, arguments ...)
//   TweenDefine(tween, ease, mode, delta, delay, duration, groups ...)
// Each either way takes labelled arguments ("$2", "?", target ...) in place
// of the positional ones. The scripts gather their arguments into one list
// and hand it to TZKQ_Tween, which reads it.
#include "tween/Tween_Units.h"

#include <utility>
#include <vector>

ZK_VARIABLE(_)
ZK_VARIABLE(__array_empty)
ZK_VARIABLE(ShorthandTable)
ZK_VARIABLE(TweenDefault)
ZK_FUNCTION(array_copy)
ZK_FUNCTION(array_length)
ZK_FUNCTION(script_execute_ext)
ZK_FUNCTION(array_create)
ZK_FUNCTION(method)
ZK_VARIABLE(TweenFire)
ZK_VARIABLE(TweenCreate)
ZK_VARIABLE(TweenPlay)
ZK_VARIABLE(TweenPlayDelay)
ZK_VARIABLE(TweenMore)
ZK_VARIABLE(TweenScript)
ZK_VARIABLE(TweenMoreScript)
ZK_VARIABLE(TweenDefine)

ZK_DECLARE_SCRIPT(TweenPlayDelay);
ZK_DECLARE_SCRIPT(TweenMore);
ZK_DECLARE_SCRIPT(TweenScript);
ZK_DECLARE_SCRIPT(TweenMoreScript);

using zk::Value;

namespace {

Value Undefined() { return Value::Undefined(); }

void Guard(const zk::Call& fn, const zk::Code& code) {
    tween::unit::StartOnce(fn, code, var::_, zkc_Script_SharedTweener);
}
// The guard of a script that also keeps the shared empty list.
Value GuardWithEmpty(const zk::Call& fn, const zk::Code& code) {
    Guard(fn, code);
    const zk::Statics statics = zk::StaticsOf(code);
    if (Value(statics[var::__array_empty]).Kind() == KIND_UNSET) statics[var::__array_empty] = zk::NewArray();
    return statics[var::__array_empty];
}

// A list of `length` cells, undefined throughout, made at its final length.
Value ListOf(int32_t length) {
    Value list = zk::NewArray();
    if (length > 0) zk::Store(list, length - 1, Undefined());
    for (int32_t k = 0; k + 1 < length; ++k) zk::Store(list, k, Undefined());
    return list;
}
// Arguments from..argc-1 stored from cell `at` on.
void Copy(const zk::Call& fn, Value& list, int32_t from, int32_t at) {
    for (int32_t k = from; k < fn.argCount(); ++k) zk::Store(list, at + k - from, fn.arg(k));
}
// The labelled list: arguments from `from` on, as they stand.
Value Labelled(const zk::Call& fn, int32_t from) {
    Value list = ListOf(fn.argCount() - from);
    Copy(fn, list, from, 0);
    return list;
}
// The positional list: undefined, then arguments from `from` on; a call
// with fewer than `full` arguments is padded to `shortLength` cells.
Value Positional(const zk::Call& fn, int32_t from, int32_t full, int32_t shortLength) {
    const int32_t n = fn.argCount();
    Value list = ListOf(n >= full ? n - from + 1 : shortLength);
    Copy(fn, list, from, 1);
    return list;
}

// The form test of a play or a redefinition: a text whose first byte has a
// shorthand cell, or an array of more than 2 elements. A byte of 128 or
// more is no shorthand.
bool IsLabelled(const Value& first) {
    if (tween::IsString(first)) {
        const char* text = first.pRefString ? first.pRefString->m_text : nullptr;
        if (!text || !text[0]) return false;
        const auto byte = static_cast<unsigned char>(text[0]);
        if (byte >= 128) return false;
        return static_cast<bool>(zk::At(zk::On(tween::System())[var::ShorthandTable].Get(), byte));
    }
    return tween::IsArray(first) && first.pArray && first.pArray->m_length > 2;
}
bool IsTextOrArray(const Value& value) { return tween::IsString(value) || tween::IsArray(value); }

// A compiled function called with a list of arguments, under fn's self and other.
Value CallList(const zk::Call& fn, CompiledScriptFunction function, std::vector<Value> values) {
    std::vector<RValue*> pointers;
    pointers.reserve(values.size());
    for (Value& v : values) pointers.push_back(&v);
    Value result = Undefined();
    function(fn.self, fn.other, result, static_cast<int32_t>(pointers.size()), pointers.data());
    return result;
}

// The timer tween's labels: "?" target, "^" delta, "$" duration. Returns
// the tween's id and sets the callback target. A one-element target array
// serves both roles; an empty one counts as undefined.
Value TimerTween(const zk::Call& fn, CompiledScriptFunction maker, const Value& target, const Value& delta,
                 const Value& duration, Value& callbackTarget) {
    Value owner = target;
    callbackTarget = target;
    if (tween::IsArray(target)) {
        const int32_t length = fn.call(fun::array_length, target).Int();
        owner = length > 0 ? zk::At(target, 0) : Undefined();
        callbackTarget = length > 1 ? zk::At(target, 1) : owner;
    }
    if (tween::unit::IsUndefined(owner))
        return CallList(fn, maker, {ZK_STR("^"), delta, ZK_STR("$"), duration});
    return CallList(fn, maker, {ZK_STR("?"), owner, ZK_STR("^"), delta, ZK_STR("$"), duration});
}

}  // namespace

// function TweenFire(...) — a new tween, started at once (or after its
// delay) and destroyed when it finishes; returns its id.
ZK_SCRIPT(TweenFire) {
    fn.line(1);
    Guard(fn, zkc_Script_TweenFire_code);
    fn.line(2);
    const Value list = IsTextOrArray(fn.arg(0)) ? Labelled(fn, 0) : Positional(fn, 0, 6, 17);
    fn.line(3);
    fn.ret(fn.call(zkc_Script_TZKQ_Tween, zk::FunctionRef(zkc_Script_TweenFire_code), list, 0.0));
}

// function TweenCreate(...) — a new tween left stopped; returns its id.
ZK_SCRIPT(TweenCreate) {
    fn.line(1);
    Guard(fn, zkc_Script_TweenCreate_code);
    fn.line(2);
    const int32_t n = fn.argCount();
    Value list;
    if (n == 0) {
        list = ListOf(2);
        zk::Store(list, 1, fn.self.AsValue());
    } else if (IsTextOrArray(fn.arg(0))) {
        list = Labelled(fn, 0);
    } else {
        list = n == 1 ? Positional(fn, 0, 1, 2) : Positional(fn, 0, 6, 16);
    }
    fn.line(3);
    fn.ret(fn.call(zkc_Script_TZKQ_Tween, zk::FunctionRef(zkc_Script_TweenCreate_code), list, 0.0));
}

// function TweenPlay(tween, ...) — plays a tween (a selection: each of its
// tweens), with new settings when more arguments follow.
ZK_SCRIPT(TweenPlay) {
    fn.line(1);
    const Value empty = GuardWithEmpty(fn, zkc_Script_TweenPlay_code);
    const Value play = zk::FunctionRef(zkc_Script_TweenPlay_code);
    fn.line(2);
    const Value resolved = fn.call(zkc_Script_TZKQ_FetchTween, fn.arg(0));
    if (tween::IsStruct(resolved)) {
        fn.call(zkc_Script_TZKQ_TweensExecute, resolved, play);
        return;
    }
    fn.line(3);
    if (fn.argCount() == 1) return fn.ret(fn.call(zkc_Script_TZKQ_Tween, play, empty, fn.arg(0)));
    fn.line(4);
    const Value list = IsLabelled(fn.arg(1)) ? Labelled(fn, 1) : Positional(fn, 1, 6, 16);
    fn.ret(fn.call(zkc_Script_TZKQ_Tween, play, list, fn.arg(0)));
}

// function TweenPlayDelay(tween, delay) — plays after the given delay (a
// missing one counts as 0); a selection gives each tween the same delay.
ZK_SCRIPT(TweenPlayDelay) {
    fn.line(1);
    const Value empty = GuardWithEmpty(fn, zkc_Script_TweenPlayDelay_code);
    const Value delay = tween::unit::IsUndefined(fn.arg(1)) ? Value(0.0) : fn.arg(1);
    fn.line(2);
    Value record = fn.call(zkc_Script_TZKQ_FetchTween, fn.arg(0));
    fn.line(3);
    if (tween::IsArray(record)) {
        zk::Store(record, tween::kDelay, delay);
        fn.call(zkc_Script_TZKQ_Tween, zk::FunctionRef(zkc_Script_TweenPlay_code), empty, zk::At(record, tween::kId));
    } else if (tween::IsStruct(record)) {
        fn.call(zkc_Script_TZKQ_TweensExecute, record, zk::FunctionRef(zkc_Script_TweenPlayDelay_code), delay);
    }
}

// function TweenMore(tween, ...) — a stopped tween made from TweenCreate's
// arguments, played when the earlier tween finishes; it takes the earlier
// tween's destroy rule. Returns its id; undefined when the earlier tween
// resolves to no record.
ZK_SCRIPT(TweenMore) {
    fn.line(1);
    Guard(fn, zkc_Script_TweenMore_code);
    fn.line(2);
    if (tween::unit::IsUndefined(fn.arg(0))) return;
    const Value earlier = fn.call(zkc_Script_TZKQ_FetchTween, fn.arg(0));
    if (!tween::IsArray(earlier)) return;
    fn.line(3);
    const Value list = IsTextOrArray(fn.arg(1)) ? Labelled(fn, 1) : Positional(fn, 1, 7, 16);
    fn.line(5);
    const Value id = fn.call(zkc_Script_TZKQ_Tween, zk::FunctionRef(zkc_Script_TweenCreate_code), list, 0.0);
    fn.line(6);
    fn.call(zkc_Script_TweenDestroyWhenDone, id, zk::At(earlier, tween::kDestroyFlag), Undefined());
    fn.line(7);
    fn.call(zkc_Script_TweenAddCallback, earlier, 1.0, fn.call(zkc_Script_SharedTweener),
            zk::FunctionRef(zkc_Script_TweenPlay_code), id);
    fn.ret(id);
}

// function TweenScript(target, delta, duration, script, ...) — calls the
// script with the arguments after it once the duration has passed, through
// a timer tween's finish callback; returns the timer tween's id.
ZK_SCRIPT(TweenScript) {
    fn.line(1);
    Guard(fn, zkc_Script_TweenScript_code);
    const int32_t n = fn.argCount();
    fn.line(2);
    Value list = fn.call(fun::array_create, static_cast<double>(n), 0.0);
    zk::Store(list, 1, 1.0);
    zk::Store(list, 3, fn.arg(3));
    fn.line(4);
    Value callbackTarget;
    const Value id = TimerTween(fn, zkc_Script_TweenFire, fn.arg(0), fn.arg(1), fn.arg(2), callbackTarget);
    zk::Store(list, 2, callbackTarget);
    zk::Store(list, 0, id);
    fn.line(6);
    for (int32_t k = 4; k < n; ++k) zk::Store(list, k, fn.arg(k));
    fn.line(7);
    fn.call(fun::script_execute_ext, zk::FunctionRef(zkc_Script_TweenAddCallback_code), list);
    fn.ret(id);
}

// function TweenMoreScript(tween, target, delta, duration, script, ...) —
// as TweenScript, with the timer starting when the earlier tween finishes.
ZK_SCRIPT(TweenMoreScript) {
    fn.line(1);
    Guard(fn, zkc_Script_TweenMoreScript_code);
    fn.line(2);
    if (tween::unit::IsUndefined(fn.arg(0))) return;
    const Value earlier = fn.call(zkc_Script_TZKQ_FetchTween, fn.arg(0));
    if (!tween::IsArray(earlier)) return;
    const int32_t n = fn.argCount();
    fn.line(4);
    Value list = fn.call(fun::array_create, static_cast<double>(n - 1), 0.0);
    zk::Store(list, 1, 1.0);
    zk::Store(list, 3, fn.arg(4));
    fn.line(5);
    Value callbackTarget;
    const Value id = TimerTween(fn, zkc_Script_TweenCreate, fn.arg(1), fn.arg(2), fn.arg(3), callbackTarget);
    zk::Store(list, 2, callbackTarget);
    zk::Store(list, 0, id);
    fn.line(7);
    fn.call(zkc_Script_TweenDestroyWhenDone, id, Value::Bool(true), Undefined());
    fn.line(8);
    fn.call(zkc_Script_TweenAddCallback, zk::At(earlier, tween::kId), 1.0, fn.call(zkc_Script_SharedTweener),
            zk::FunctionRef(zkc_Script_TweenPlay_code), id);
    fn.line(9);
    for (int32_t k = 5; k < n; ++k) zk::Store(list, k - 1, fn.arg(k));
    fn.line(10);
    fn.call(fun::script_execute_ext, zk::FunctionRef(zkc_Script_TweenAddCallback_code), list);
    fn.ret(id);
}

// function TweenDefine(tween, ...) — a new definition in place: every slot
// back to the template but the id, target, state, time, group, direction,
// events and destroy rule, then the new settings applied. An argument that
// names no record, or a destroyed record handed over itself, is left as it
// is; a registered tween whose target has gone (or whose state was set to
// -4) is still reset, and TZKQ_Tween then applies nothing to it. Returns
// undefined.
ZK_SCRIPT(TweenDefine) {
    fn.line(1);
    Guard(fn, zkc_Script_TweenDefine_code);
    fn.line(2);
    Value record = fn.call(zkc_Script_TZKQ_FetchTween, fn.arg(0));
    if (!tween::IsArray(record)) return;
    if (tween::IsArray(fn.arg(0)) && zk::At(record, tween::kState) == tween::kDestroyed) return;
    fn.line(3);
    constexpr int32_t kept[] = {tween::kId,    tween::kTarget,    tween::kState,     tween::kTime,
                                tween::kGroup, tween::kDirection, tween::kEventsMap, tween::kDestroyFlag};
    Value saved[8];
    for (int32_t k = 0; k < 8; ++k) saved[k] = zk::At(record, kept[k]);
    fn.line(4);
    fn.call(fun::array_copy, record, 0.0, zk::On(tween::System())[var::TweenDefault].Get(), 0.0,
            static_cast<double>(tween::kRecordSize));
    fn.line(5);
    for (int32_t k = 0; k < 8; ++k) zk::Store(record, kept[k], saved[k]);
    fn.line(6);
    const Value list = IsLabelled(fn.arg(1)) ? Labelled(fn, 1) : Positional(fn, 1, 6, 15);
    fn.line(8);
    fn.ret(fn.call(zkc_Script_TZKQ_Tween, zk::FunctionRef(zkc_Script_TweenDefine_code), list, fn.arg(0)));
}

// The unit's global code: the eight functions as global function values.
ZK_GLOBAL_SCRIPT(TZKQ_0_MainTweens) {
    fn.line(1);
    const std::pair<const zk::VariableName*, const zk::Code*> bound[] = {
        {&var::TweenFire, &zkc_Script_TweenFire_code},         {&var::TweenCreate, &zkc_Script_TweenCreate_code},
        {&var::TweenPlay, &zkc_Script_TweenPlay_code},         {&var::TweenPlayDelay, &zkc_Script_TweenPlayDelay_code},
        {&var::TweenMore, &zkc_Script_TweenMore_code},         {&var::TweenScript, &zkc_Script_TweenScript_code},
        {&var::TweenMoreScript, &zkc_Script_TweenMoreScript_code}, {&var::TweenDefine, &zkc_Script_TweenDefine_code}};
    for (const auto& [name, code] : bound)
        zk::global[*name] = fn.call(fun::method, Undefined(), zk::FunctionRef(*code));
}
