// The settings unit `TZKQ_5_TweenGetSet`: a tween's settings read and written
// by label, the defaults of new tweens (the template record, tween 1) and
// the time scales of tween groups.
//   ---- Reading and writing by label
//   ---- Defaults and group time scales
// A label is stripped and looked up in TweenDataLabelMap; 27 to 31 name the
// property lists: the raw triples (slot 9) and, once the tween has started,
// the processed data (slot 8: count, then setter, start, change, data per
// property).
#include "tween/Tween_Units.h"

ZK_VARIABLE(_)
ZK_VARIABLE(TweenDataLabelMap)
ZK_VARIABLE(ShorthandTable)
ZK_VARIABLE(ShortCodesEase)
ZK_VARIABLE(ShortCodesMode)
ZK_VARIABLE(GroupScales)
ZK_VARIABLE(PropertySetters)
ZK_BUILTIN_VARIABLE(id)
ZK_FUNCTION(ds_map_exists)
ZK_FUNCTION(ds_map_find_value)
ZK_FUNCTION(ds_map_set)
ZK_FUNCTION(array_length)
ZK_FUNCTION(string)
ZK_FUNCTION(string_copy)
ZK_FUNCTION(real)
ZK_FUNCTION(method)
ZK_FUNCTION(animcurve_get_channel)
ZK_FUNCTION(weak_ref_create)
ZK_FUNCTION(show_error)
ZK_FUNCTION(script_execute_ext)

using zk::Value;

namespace {

// Computed labels.
enum : int32_t { kStart = 27, kDestination = 28, kProperty = 29, kRawStart = 30, kRawDestination = 31 };

Value Undefined() { return Value::Undefined(); }
Value Sys(const zk::VariableName& name) { return zk::On(tween::System())[name]; }
int32_t Length(const zk::Call& fn, const Value& array) { return fn.call(fun::array_length, array).Int(); }

// The raw list's property count (0 when slot 9 holds no array).
int32_t RawCount(const zk::Call& fn, const Value& raw) { return tween::IsArray(raw) ? Length(fn, raw) / 3 : 0; }

// One value of the list `at(j)` for j < count: the value itself for one,
// else a new array.
template <class At>
Value Column(int32_t count, At at) {
    if (count == 1) return at(0);
    Value out = zk::NewArray();
    for (int32_t j = 0; j < count; ++j) zk::Store(out, j, at(j));
    return out;
}

// ---- Reading and writing by label

Value GetByLabel(const zk::Call& fn, const Value& record, const Value& label) {
    const Value n = fn.call(fun::ds_map_find_value, Sys(var::TweenDataLabelMap), fn.call(zkc_Script_TZKQ_StringStrip, label));
    // A selection has no slots: the labels read in place answer undefined,
    // the others report the indexing of a value that is no array.
    const int32_t slot = KindOf(n) == KIND_NUMBER ? n.Int() : -1;
    const bool computed = slot >= kStart || slot == tween::kDelay || slot == tween::kScale || slot == tween::kTime;
    if (tween::IsStruct(record) && !computed) return Undefined();
    const Value raw = zk::At(record, tween::kRawPropertyData);
    const int32_t m = RawCount(fn, raw);
    const Value data = zk::At(record, tween::kPropertyData);
    const bool fromRaw = KindOf(data) == KIND_NUMBER || zk::At(record, tween::kDelay) > 0.0;
    switch (slot) {
        case kProperty: return Column(m, [&](int32_t j) { return zk::At(raw, 3 * j); });
        case kStart:
            if (fromRaw) return Column(m, [&](int32_t j) { return zk::At(raw, 3 * j + 1); });
            return Column(zk::At(data, 0).Int(), [&](int32_t j) { return zk::At(data, 4 * j + 2); });
        case kDestination:
            if (fromRaw) return Column(m, [&](int32_t j) { return zk::At(raw, 3 * j + 2); });
            return Column(zk::At(data, 0).Int(),
                          [&](int32_t j) { return zk::At(data, 4 * j + 2) + zk::At(data, 4 * j + 3); });
        case kRawStart: return Column(m, [&](int32_t j) { return zk::At(raw, 3 * j + 1); });
        case kRawDestination: return Column(m, [&](int32_t j) { return zk::At(raw, 3 * j + 2); });
        case tween::kDelay: {
            const Value delay = zk::At(record, tween::kDelay);
            return delay > 0.0 ? delay : Value(0.0);
        }
        case tween::kScale: return zk::At(record, tween::kScale) * zk::At(record, tween::kDirection);
        case tween::kTime: {
            const Value time = zk::At(record, tween::kTime);
            const Value duration = zk::At(record, tween::kDuration);
            if (time < 0.0) return Value(0.0);
            return time > duration ? duration : time;
        }
        default: return zk::At(record, n.Int());  // an unknown label reads out of range, as the script does
    }
}

// A playing tween (its duration not 0) shows its properties at once.
void ApplyNow(const zk::Call& fn, const Value& record) {
    const Value state = zk::At(record, tween::kState);
    if (!(tween::IsStruct(state) || (tween::unit::IsPlayingState(fn, state) && zk::At(record, tween::kDuration) != 0.0)))
        return;
    fn.call(zkc_Script_TZKQ_TweenProcess, record, zk::At(record, tween::kTime), zk::At(record, tween::kPropertyData),
            tween::unit::TargetOfHeld(zk::At(record, tween::kTarget)));
}

// For each property j the value names (element j of an array, else the
// value itself for property 0), skipping undefined elements.
template <class Each>
void EachGiven(const zk::Call& fn, const Value& value, Each each) {
    if (!tween::IsArray(value)) return each(0, value);
    const int32_t count = Length(fn, value);
    for (int32_t j = 0; j < count; ++j) {
        const Value v = zk::At(value, j);
        if (!tween::unit::IsUndefined(v)) each(j, v);
    }
}

Value ResolveEase(const zk::Call& fn, const Value& value) {
    if (KindOf(value) == KIND_NUMBER) {
        if (value >= tween::kScriptIndexBase) return fn.call(fun::method, Undefined(), value);
        return fn.call(fun::animcurve_get_channel, value, 0.0);
    }
    if (tween::IsString(value))
        return fn.call(fun::ds_map_find_value, Sys(var::ShortCodesEase), fn.call(zkc_Script_TZKQ_StringStrip, value));
    return value;
}

void SetByNumber(const zk::Call& fn, Value& record, int32_t n, const Value& value) {
    const Value state = zk::At(record, tween::kState);
    // The processed data changes while the tween is neither stopped nor
    // delayed, and only when there is processed data (a tween paused in its
    // delay may hold some, from a negative delay or an earlier run).
    Value data = zk::At(record, tween::kPropertyData);
    const bool processed = !(state == tween::kStopped) && !(state == tween::kDelaying) && tween::IsArray(data);
    Value raw = zk::At(record, tween::kRawPropertyData);
    const bool hasRaw = tween::IsArray(raw);
    switch (n) {
        case tween::kScale: zk::Store(record, tween::kScale, value * zk::At(record, tween::kDirection)); return;
        case tween::kAmount:
            zk::Store(record, tween::kTime, value * zk::At(record, tween::kDuration));
            zk::Store(record, tween::kAmount, value);
            return ApplyNow(fn, record);
        case tween::kTime: zk::Store(record, tween::kTime, value); return ApplyNow(fn, record);
        case tween::kEase: zk::Store(record, tween::kEase, ResolveEase(fn, value)); return ApplyNow(fn, record);
        case tween::kDelay:
            if (zk::At(record, tween::kDelay) > 0.0) {
                zk::Store(record, tween::kDelay, value);
                zk::Store(record, tween::kDelayStart, value);
            }
            return;
        case kStart:
            EachGiven(fn, value, [&](int32_t j, const Value& v) {
                if (processed) {
                    zk::Store(data, 4 * j + 3, zk::At(data, 4 * j + 2) + zk::At(data, 4 * j + 3) - v);
                    zk::Store(data, 4 * j + 2, v);
                }
                if (hasRaw) zk::Store(raw, 3 * j + 1, v);
            });
            return;
        case kDestination:
            EachGiven(fn, value, [&](int32_t j, const Value& v) {
                if (processed) zk::Store(data, 4 * j + 3, v - zk::At(data, 4 * j + 2));
                if (hasRaw) zk::Store(raw, 3 * j + 2, v);
            });
            return;
        case kRawStart:
        case kRawDestination:
            EachGiven(fn, value, [&](int32_t j, const Value& v) {
                if (hasRaw) zk::Store(raw, 3 * j + (n == kRawStart ? 1 : 2), v);
            });
            return;
        case kProperty:
            EachGiven(fn, value, [&](int32_t j, const Value& o) {
                if (tween::IsArray(o)) {
                    if (tween::IsArray(data)) {
                        zk::Store(data, 4 * j + 1, zk::At(o, 0));
                        zk::Store(data, 4 * j + 4, zk::At(o, 1));
                    }
                } else if (tween::IsArray(data)) {
                    const Value setter = fn.call(fun::ds_map_find_value, Sys(var::PropertySetters), o);
                    zk::Store(data, 4 * j + 1, setter);
                    zk::Store(data, 4 * j + 4, setter);
                }
                if (hasRaw) zk::Store(raw, 3 * j, o);
            });
            return;
        case tween::kTarget: {
            const Value held = zk::At(record, tween::kTarget);
            if (!tween::IsStruct(held) && held == noone) return;
            zk::Store(record, tween::kTarget,
                      tween::IsStruct(value) ? fn.call(fun::weak_ref_create, value) : Value(zk::On(value)[var::id]));
            if (tween::unit::IsPlayingState(fn, state)) zk::Store(record, tween::kState, zk::At(record, tween::kTarget));
            return;
        }
        case tween::kGroup: {
            zk::Store(record, tween::kGroup, value);
            const Value scales = Sys(var::GroupScales);
            if (!fn.call(fun::ds_map_exists, scales, value)) {
                Value cell = zk::NewArray();
                zk::Store(cell, 0, 1.0);
                fn.call(fun::ds_map_set, scales, value, cell);
            }
            zk::Store(record, tween::kGroupScale, fn.call(fun::ds_map_find_value, scales, value));
            return;
        }
        default: zk::Store(record, n, value); return;
    }
}

// show_error raises the message as a script error: the call ends there.
void Invalid(const zk::Call& fn, const Value& message) { fn.call(fun::show_error, message, Value::Bool(false)); }

// The label's first byte when it may carry its own value (a shorthand
// character of ShorthandTable); 0 otherwise. A byte of 128 or more starts
// no shorthand.
int32_t ShorthandOf(const Value& label) {
    const char* text = label.pRefString ? label.pRefString->m_text : nullptr;
    if (!text || !text[0] || !text[1]) return 0;
    const auto first = static_cast<unsigned char>(text[0]);
    if (first >= 128) return 0;
    return static_cast<bool>(zk::At(Sys(var::ShorthandTable), first)) ? first : 0;
}

}  // namespace

// function TweenGet(tween, label) — one setting; undefined for no tween.
ZK_SCRIPT(TweenGet) {
    fn.line(1);
    const Value record = fn.call(zkc_Script_TZKQ_FetchTween, fn.arg(0));
    if (tween::unit::IsUndefined(record)) return;
    fn.line(2);
    fn.ret(GetByLabel(fn, record, fn.arg(1)));
}

// function TweenSet(tween, label, value, ...) — label and value pairs, or
// labels carrying their own value ("#loop", "$2"), applied left to right;
// a selection receives them all on each selected tween.
ZK_SCRIPT(TweenSet) {
    fn.line(1);
    Value record = fn.call(zkc_Script_TZKQ_FetchTween, fn.arg(0));
    if (tween::unit::IsUndefined(record)) return;
    fn.line(2);
    if (tween::IsStruct(record)) {
        Value arguments = zk::NewArray();
        zk::Store(arguments, 0, record);
        zk::Store(arguments, 1, zk::FunctionRef(zkc_Script_TweenSet_code));
        const int32_t last = std::max(fn.argCount(), 3);
        for (int32_t i = 1; i < last; ++i) zk::Store(arguments, i + 1, fn.arg(i));
        return fn.ret(fn.call(fun::script_execute_ext, zk::FunctionRef(zkc_Script_TZKQ_TweensExecute_code), arguments));
    }
    fn.line(3);
    const Value labels = Sys(var::TweenDataLabelMap);
    for (int32_t i = 1; i < fn.argCount();) {
        const Value label = fn.call(zkc_Script_TZKQ_StringStrip, fn.arg(i));
        ++i;
        Value n = fn.call(fun::ds_map_find_value, labels, label);
        Value value;
        if (!tween::unit::IsUndefined(n)) {
            value = fn.arg(i);
            ++i;
        } else if (tween::IsString(label)) {
            const int32_t first = ShorthandOf(label);
            if (first == 0) return Invalid(fn, ZK_STR("TweenZKQ: Invalid label used with TweenSet() -> ") + fn.call(fun::string, label));
            const char symbol[2] = {static_cast<char>(first), 0};
            n = fn.call(fun::ds_map_find_value, labels, Value::String(symbol));
            if (n == static_cast<double>(tween::kEase)) {
                value = fn.call(fun::ds_map_find_value, Sys(var::ShortCodesEase), fn.call(zkc_Script_TZKQ_StringStrip, label));
                if (tween::unit::IsUndefined(value)) return Invalid(fn, ZK_STR("TweenZKQ: Invalid ease type used in TweenSet()"));
            } else if (n == static_cast<double>(tween::kMode)) {
                value = fn.call(fun::ds_map_find_value, Sys(var::ShortCodesMode), label);
                if (tween::unit::IsUndefined(value)) return Invalid(fn, ZK_STR("TweenZKQ: Invalid play mode used in TweenSet()"));
            } else {
                value = fn.call(fun::real, fn.call(fun::string_copy, label, 2.0, 100.0));
            }
        }
        fn.line(5);
        SetByNumber(fn, record, n.Int(), value);
    }
}

// ---- Defaults and group time scales

// function TweenDefaultGet(label) { return TweenGet(1, label); }
ZK_SCRIPT(TweenDefaultGet) {
    fn.line(1);
    fn.ret(fn.call(zkc_Script_TweenGet, 1.0, fn.arg(0)));
}

// function TweenDefaultSet(...) — TweenSet on the template record.
ZK_SCRIPT(TweenDefaultSet) {
    fn.line(1);
    Value arguments = zk::NewArray();
    for (int32_t k = fn.argCount() - 1; k >= 0; --k) zk::Store(arguments, k + 1, fn.arg(k));
    zk::Store(arguments, 0, 1.0);
    fn.line(2);
    fn.call(fun::script_execute_ext, zk::FunctionRef(zkc_Script_TweenSet_code), arguments);
}

// function TweenGroupGetTimeScale(group) — the group's scale cell itself
// ([1] made when the group has none).
ZK_SCRIPT(TweenGroupGetTimeScale) {
    fn.line(1);
    tween::unit::StartOnce(fn, zkc_Script_TweenGroupGetTimeScale_code, var::_, zkc_Script_TZKQ_Begin);
    const Value scales = Sys(var::GroupScales);
    fn.line(2);
    if (!fn.call(fun::ds_map_exists, scales, fn.arg(0))) {
        Value cell = zk::NewArray();
        zk::Store(cell, 0, 1.0);
        fn.call(fun::ds_map_set, scales, fn.arg(0), cell);
    }
    fn.line(3);
    fn.ret(fn.call(fun::ds_map_find_value, scales, fn.arg(0)));
}

// function TweenGroupSetTimeScale(group, scale) — written into the group's
// cell, so every tween holding it follows.
ZK_SCRIPT(TweenGroupSetTimeScale) {
    fn.line(1);
    tween::unit::StartOnce(fn, zkc_Script_TweenGroupSetTimeScale_code, var::_, zkc_Script_TZKQ_Begin);
    const Value scales = Sys(var::GroupScales);
    fn.line(2);
    Value cell = fn.call(fun::ds_map_find_value, scales, fn.arg(0));
    if (!tween::unit::IsUndefined(cell)) {
        zk::Store(cell, 0, fn.arg(1));
        return;
    }
    cell = zk::NewArray();
    zk::Store(cell, 0, fn.arg(1));
    fn.call(fun::ds_map_set, scales, fn.arg(0), cell);
}

// The unit's global code: the six functions as global function values.
ZK_GLOBAL_SCRIPT(TZKQ_5_TweenGetSet) {
    fn.line(1);
    tween::unit::BindGlobals(fn, {&zkc_Script_TweenGet_code, &zkc_Script_TweenSet_code, &zkc_Script_TweenDefaultGet_code,
                                  &zkc_Script_TweenDefaultSet_code, &zkc_Script_TweenGroupGetTimeScale_code,
                                  &zkc_Script_TweenGroupSetTimeScale_code});
}
