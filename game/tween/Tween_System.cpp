// The tweening library's system unit: the system struct `TZKQ` and its
// tables, the shared tweener's access and clean-up, tween lookup, target
// checks and name normalisation, and the construction of tween records.
//   ---- System state
//   ---- Shared tweener access and clean-up
//   ---- Lookup, target checks and names
//   ---- Construction
//   ---- Helpers the library's files share
#include "content/Game_Assets.h"
#include "tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_set>

ZK_VARIABLE(__initialized)
ZK_VARIABLE(__cache)
ZK_VARIABLE(_)
ZK_VARIABLE(SharedTweener)
ZK_VARIABLE(tween_self)
ZK_VARIABLE(TweenIndexMap)
ZK_VARIABLE(GroupScales)
ZK_VARIABLE(PropertySetters)
ZK_VARIABLE(PropertyGetters)
ZK_VARIABLE(PropertyNormals)
ZK_VARIABLE(Cache)
ZK_VARIABLE(TweenDefault)
ZK_VARIABLE(IsEnabled)
ZK_VARIABLE(TimeScale)
ZK_VARIABLE(MinDeltaFPS)
ZK_VARIABLE(UpdateInterval)
ZK_VARIABLE(AutoCleanIterations)
ZK_VARIABLE(EasyUseDelta)
ZK_VARIABLE(TweensIncludeDeactivated)
ZK_VARIABLE(TweenIndex)
ZK_VARIABLE(tween_callback_self)
ZK_VARIABLE(EventMaps)
ZK_VARIABLE(TweenDataLabelMap)
ZK_VARIABLE(ArgumentLabels)
ZK_VARIABLE(ShorthandTable)
ZK_VARIABLE(ShortCodesMode)
ZK_VARIABLE(ShortCodesEase)
ZK_VARIABLE(tweens)
ZK_VARIABLE(delayedTweens)
ZK_VARIABLE(pRoomTweens)
ZK_VARIABLE(pRoomDelays)
ZK_VARIABLE(eventCleaner)
ZK_VARIABLE(stateChanger)
ZK_VARIABLE(inUpdateLoop)
ZK_VARIABLE(target)
ZK_VARIABLE(channel)
ZK_VARIABLE(ref)
ZK_BUILTIN_VARIABLE(id)
ZK_BUILTIN_VARIABLE(object_index)
ZK_BUILTIN_VARIABLE(room_first)
ZK_FUNCTION(ds_map_create)
ZK_FUNCTION(ds_map_set)
ZK_FUNCTION(ds_map_clear)
ZK_FUNCTION(ds_map_destroy)
ZK_FUNCTION(ds_map_exists)
ZK_FUNCTION(ds_map_find_first)
ZK_FUNCTION(ds_map_find_next)
ZK_FUNCTION(ds_map_find_value)
ZK_FUNCTION(ds_map_size)
ZK_FUNCTION(ds_list_add)
ZK_FUNCTION(ds_list_size)
ZK_FUNCTION(ds_list_find_value)
ZK_FUNCTION(ds_list_destroy)
ZK_FUNCTION(ds_priority_destroy)
ZK_FUNCTION(ds_queue_enqueue)
ZK_FUNCTION(ds_queue_destroy)
ZK_FUNCTION(array_create)
ZK_FUNCTION(array_copy)
ZK_FUNCTION(array_length)
ZK_FUNCTION(instance_exists)
ZK_FUNCTION(instance_activate_object)
ZK_FUNCTION(instance_deactivate_object)
ZK_FUNCTION(instance_create_depth)
ZK_FUNCTION(room_instance_add)
ZK_FUNCTION(room_exists)
ZK_FUNCTION(object_exists)
ZK_FUNCTION(object_is_ancestor)
ZK_FUNCTION(object_get_name)
ZK_FUNCTION(weak_ref_create)
ZK_FUNCTION(weak_ref_alive)
ZK_FUNCTION(is_string)
ZK_FUNCTION(is_method)
ZK_FUNCTION(string)
ZK_FUNCTION(string_replace_all)
ZK_FUNCTION(string_length)
ZK_FUNCTION(string_byte_at)
ZK_FUNCTION(string_set_byte_at)
ZK_FUNCTION(typeof)
ZK_FUNCTION(variable_struct_exists)
ZK_FUNCTION(animcurve_get_channel)
ZK_FUNCTION(animcurve_channel_evaluate)
ZK_FUNCTION(method)
ZK_FUNCTION(abs)
ZK_FUNCTION(show_error)
ZK_FUNCTION(variable_struct_get)
ZK_FUNCTION(string_delete)
ZK_FUNCTION(real)
ZK_FUNCTION(script_execute_ext)
ZK_FUNCTION(method_get_self)
ZK_FUNCTION(ds_queue_dequeue)
ZK_FUNCTION(ds_queue_size)
ZK_FUNCTION(ds_queue_create)

using zk::Value;

namespace {

Value Undefined() { return Value::Undefined(); }
std::string Text(const RValue& value) {
    return KindOf(value) == KIND_STRING && value.pRefString && value.pRefString->m_text ? value.pRefString->m_text : "";
}
Value Bool(bool b) { return Value::Bool(b); }
zk::TargetMember Sys(const Value& system, const zk::VariableName& name) { return zk::On(system)[name]; }

bool IsNumber(const RValue& value) {
    const uint32_t kind = KindOf(value);
    return kind == KIND_NUMBER || kind == KIND_INT32 || kind == KIND_INT64;
}
// Two values that are the same value: one struct, instance or array, or
// equal numbers.
bool SameValue(const Value& a, const Value& b) {
    if (KindOf(a) != KindOf(b)) return IsNumber(a) && IsNumber(b) && a.Real() == b.Real();
    switch (KindOf(a)) {
        case KIND_OBJECT: return a.pObj == b.pObj;
        case KIND_ARRAY: return a.pArray == b.pArray;
        case KIND_REF: return a.v64 == b.v64;
        case KIND_UNDEFINED: return true;
        default: return a == b;
    }
}

void MapSet(const zk::Call& fn, const Value& map, const Value& key, const Value& value) {
    fn.call(fun::ds_map_set, map, key, value);
}
void MapSet(const zk::Call& fn, const Value& map, const char* key, double value) {
    fn.call(fun::ds_map_set, map, Value::String(key), value);
}

// A struct as a weak reference, anything else as its instance id: how a
// record holds a target, a caller and its other.
Value Held(const zk::Call& fn, const Value& value) {
    if (tween::IsStruct(value)) return fn.call(fun::weak_ref_create, value);
    return zk::On(value)[var::id];
}
Value HeldSelf(const zk::Call& fn, const zk::Self& self) {
    if (static_cast<CInstance*>(self) == nullptr) return Value(noone);
    return Held(fn, self.AsValue());
}

// The target a record's slot holds as a value: a weak reference's struct.
Value TargetValue(const Value& held) { return tween::IsStruct(held) ? Value(zk::On(held)[var::ref]) : held; }

// ---- System state

struct Label {
    const char* key;
    double value;
};

// Data labels to slots; 27 to 31 name the property data's parts.
constexpr Label kDataLabels[] = {
    {"state", 0},  {"duration", 1},   {"$", 1},        {"dur", 1},        {"delta", 3},       {"^", 3},
    {"scale", 4},  {"timescale", 4},  {"*", 4},        {"time", 5},       {"=", 5},           {"target", 6},
    {"?", 6},      {"ease", 7},       {"~", 7},        {"group", 10},     {"&", 10},          {"mode", 15},
    {"#", 15},     {"delay", 16},     {"delaystart", 17}, {"amount", 19}, {"timeamount", 19}, {"%", 19},
    {"caller", 20}, {"rest", 22},     {"|", 22},       {"continuecount", 23}, {"count", 23},  {"cc", 23},
    {"start", 27}, {"destination", 28}, {"dest", 28},  {"property", 29},  {"properties", 29}, {"prop", 29},
    {"rawstart", 30}, {"rawdestination", 31}, {"rawdest", 31},
};
// Slots that may be named by their number.
constexpr double kDataNumbers[] = {0, 1, 3, 4, 5, 6, 7, 9, 10, 15, 16, 17, 19, 20, 27, 28};

// Option keys and the chain key of an argument list to slots (">>" 0).
constexpr Label kOptionKeys[] = {
    {">>", 0},         {">", 23},        {"-continuecount", 23}, {"-count", 23}, {"-cc", 23},  {"-target", 6},
    {"?", 6},          {"-ease", 7},     {"~", 7},        {"-mode", 15},     {"#", 15},        {"-duration", 1},
    {"-dur", 1},       {"$", 1},         {"-delta", 3},   {"^", 3},          {"-delay", 16},   {"+", 16},
    {"-rest", 22},     {"|", 22},        {"-group", 10},  {"&", 10},         {"-time", 5},     {"=", 5},
    {"-timeamount", 19}, {"-amount", 19}, {"%", 19},      {"-timescale", 4}, {"-scale", 4},    {"*", 4},
    {"-destroy", 14},  {"!", 14},
};
// Event keys to event numbers.
constexpr Label kEventKeys[] = {
    {"@", 1},           {"@finish", 1},       {"@finished", 1},      {"@continue", 5},     {"@continued", 5},
    {"@pause", 3},      {"@paused", 3},       {"@play", 0},          {"@played", 0},       {"@resume", 4},
    {"@resumed", 4},    {"@stop", 2},         {"@stopped", 2},       {"@reverse", 6},      {"@reversed", 6},
    {"@rest", 11},      {"@rested", 11},      {"@resting", 12},      {"@finishdelay", 10}, {"@delayfinish", 10},
    {"@finisheddelay", 10}, {"@delayfinished", 10}, {"@pausedelay", 8}, {"@delaypause", 8}, {"@pauseddelay", 8},
    {"@delaypaused", 8}, {"@resumedelay", 9},  {"@delayresume", 9},   {"@resumeddelay", 9}, {"@delayresumed", 9},
    {"@stopdelay", 7},  {"@delaystop", 7},    {"@stoppeddelay", 7},  {"@delaystopped", 7},
};
// Shorthand symbols to slots; "-" holds true instead (read as slot 1).
constexpr Label kShorthand[] = {
    {"!", 14}, {"#", 15}, {"$", 1}, {"%", 19}, {"&", 10}, {"*", 4}, {"+", 16},
    {"=", 5},  {">", 23}, {"^", 3}, {"|", 22}, {"~", 7},
};
constexpr int32_t kShorthandSize = 128;
// Play-mode names to modes.
constexpr Label kModes[] = {
    {"#0", 0}, {"0", 0}, {"#o", 0}, {"o", 0}, {"#once", 0},    {"once", 0},
    {"#1", 1}, {"1", 1}, {"#b", 1}, {"b", 1}, {"#bounce", 1},  {"bounce", 1},
    {"#2", 2}, {"2", 2}, {"#p", 2}, {"p", 2}, {"#patrol", 2},  {"patrol", 2},
    {"#3", 3}, {"3", 3}, {"#l", 3}, {"l", 3}, {"#loop", 3},    {"loop", 3},
    {"#4", 4}, {"4", 4}, {"#r", 4}, {"r", 4}, {"#repeat", 4},  {"repeat", 4},
};

// The template record's slots other than 2 (which keeps its 0), 7 and 11.
struct Default {
    int32_t slot;
    double value;
    bool isBool;
};
constexpr Default kTemplate[] = {
    {tween::kState, tween::kStopped, false}, {tween::kDuration, 1, false},    {tween::kDelta, 0, true},
    {tween::kScale, 1, false},               {tween::kTime, 0, false},        {tween::kTarget, noone, false},
    {tween::kPropertyData, 0, false},        {tween::kRawPropertyData, -1, false}, {tween::kGroup, 0, false},
    {tween::kDirection, 1, false},           {tween::kEventsMap, tween::kNoEvents, false},
    {tween::kDestroyFlag, 1, false},         {tween::kMode, 0, false},        {tween::kDelay, 0, false},
    {tween::kDelayStart, 0, false},          {tween::kId, 1, false},          {tween::kAmount, 0, false},
    {tween::kCaller, noone, false},          {tween::kCallerOther, noone, false},
    {tween::kRest, 0, false},                {tween::kContinueCount, -1, false}, {tween::kEasePair, 0, false},
};

}  // namespace

// function TZKQ_Begin() {
//     static __initialized = false;
//     if (__initialized) return 0;
//     __initialized = true;
//     global.TZKQ = {};
//     ... the members and tables in their order ...
//     return 1;
// }
ZK_SCRIPT(TZKQ_Begin) {
    fn.line(1);
    const zk::Statics statics = zk::StaticsOf(zkc_Script_TZKQ_Begin_code);
    if (Value done = statics[var::__initialized]; done.Kind() == KIND_BOOL && done.val != 0) return fn.ret(0);
    fn.line(2);
    statics[var::__initialized] = Bool(true);
    tween::ForgetCallbackLists();
    fn.line(3);
    zk::global[var::TZKQ] = zk::NewStruct();
    const Value sys = tween::System();
    fn.line(4);
    Sys(sys, var::SharedTweener) = noone;
    Sys(sys, var::tween_self) = Undefined();
    fn.line(5);
    for (const zk::VariableName* map : {&var::TweenIndexMap, &var::GroupScales, &var::PropertySetters,
                                        &var::PropertyGetters, &var::PropertyNormals, &var::Cache})
        Sys(sys, *map) = fn.call(fun::ds_map_create);
    fn.line(6);
    Sys(sys, var::TweenDefault) = fn.call(fun::array_create, static_cast<double>(tween::kRecordSize), 0.0);
    fn.line(7);
    Sys(sys, var::IsEnabled) = Bool(true);
    Sys(sys, var::TimeScale) = 1;
    Sys(sys, var::MinDeltaFPS) = 10;
    Sys(sys, var::UpdateInterval) = 1;
    Sys(sys, var::AutoCleanIterations) = 10;
    Sys(sys, var::EasyUseDelta) = Bool(false);
    fn.line(8);
    Value groupZero = zk::NewArray();
    zk::Store(groupZero, 0, 1.0);
    MapSet(fn, Sys(sys, var::GroupScales), Value(0.0), groupZero);
    fn.line(9);
    Sys(sys, var::TweensIncludeDeactivated) = Bool(false);
    Sys(sys, var::TweenIndex) = 1;
    Sys(sys, var::tween_callback_self) = Undefined();
    fn.line(10);
    Value eventMaps = fn.call(fun::array_create, static_cast<double>(tween::kEventCount), 0.0);
    for (int32_t k = 0; k < tween::kEventCount; ++k) zk::Store(eventMaps, k, fn.call(fun::ds_map_create));
    Sys(sys, var::EventMaps) = eventMaps;
    fn.line(11);
    const Value dataLabels = fn.call(fun::ds_map_create);
    Sys(sys, var::TweenDataLabelMap) = dataLabels;
    for (const Label& label : kDataLabels) MapSet(fn, dataLabels, label.key, label.value);
    for (double number : kDataNumbers) MapSet(fn, dataLabels, Value(number), Value(number));
    fn.line(12);
    const Value argumentLabels = fn.call(fun::ds_map_create);
    Sys(sys, var::ArgumentLabels) = argumentLabels;
    for (const Label& label : kOptionKeys) MapSet(fn, argumentLabels, label.key, label.value);
    fn.line(13);
    // The option keys are complete and no event key is in yet: the data
    // labels take a copy of exactly the option keys.
    Value key = fn.call(fun::ds_map_find_first, argumentLabels);
    const int32_t count = fn.call(fun::ds_map_size, argumentLabels).Int();
    for (int32_t i = 0; i < count; ++i) {
        MapSet(fn, dataLabels, key, fn.call(fun::ds_map_find_value, argumentLabels, key));
        key = fn.call(fun::ds_map_find_next, argumentLabels, key);
    }
    fn.line(14);
    for (const Label& label : kEventKeys) MapSet(fn, argumentLabels, label.key, label.value);
    fn.line(15);
    Value shorthand = fn.call(fun::array_create, static_cast<double>(kShorthandSize), Bool(false));
    for (const Label& entry : kShorthand) zk::Store(shorthand, entry.key[0], entry.value);
    zk::Store(shorthand, '-', Bool(true));
    Sys(sys, var::ShorthandTable) = shorthand;
    fn.line(16);
    const Value modes = fn.call(fun::ds_map_create);
    Sys(sys, var::ShortCodesMode) = modes;
    for (const Label& mode : kModes) MapSet(fn, modes, mode.key, mode.value);
    fn.line(17);
    Value record = Sys(sys, var::TweenDefault);
    for (const Default& slot : kTemplate) zk::Store(record, slot.slot, slot.isBool ? Bool(slot.value != 0) : Value(slot.value));
    zk::Store(record, tween::kEase, zk::FunctionRef(zkc_Script_EaseLinear_code));
    zk::Store(record, tween::kGroupScale, fn.call(fun::ds_map_find_value, Sys(sys, var::GroupScales), 0.0));
    fn.line(18);
    MapSet(fn, Sys(sys, var::TweenIndexMap), Value(1.0), record);
    MapSet(fn, Sys(sys, var::TweenIndexMap), Value(tween::kAll), zk::Struct{{var::target, tween::kAll}});
    fn.line(19);
    fn.ret(1);
}

// ---- Shared tweener access and clean-up

// function SharedTweener() {
//     static _ = TZKQ_Begin();
//     if (instance_exists(TZKQ.SharedTweener)) return TZKQ.SharedTweener;
//     instance_activate_object(TZKQ.SharedTweener);
//     if (instance_exists(TZKQ.SharedTweener)) return TZKQ.SharedTweener;
//     return instance_create_depth(0, 0, 0, o_SharedTweener);
// }
ZK_SCRIPT(SharedTweener) {
    fn.line(1);
    const zk::Statics statics = zk::StaticsOf(zkc_Script_SharedTweener_code);
    if (Value(statics[var::_]).Kind() == KIND_UNSET) statics[var::_] = fn.call(zkc_Script_TZKQ_Begin);
    const Value sys = tween::System();
    fn.line(2);
    Value registered = Sys(sys, var::SharedTweener);
    if (fn.call(fun::instance_exists, registered)) return fn.ret(registered);
    fn.line(3);
    fn.call(fun::instance_activate_object, registered);
    fn.line(4);
    if (fn.call(fun::instance_exists, registered)) return fn.ret(registered);
    fn.line(5);
    fn.ret(fn.call(fun::instance_create_depth, 0.0, 0.0, 0.0, obj::o_SharedTweener));
}

// function TZKQ_Cleanup() {
//     if (TZKQ.SharedTweener == noone) return;
//     TZKQ.SharedTweener = noone;
//     TweenSystemClearRoom(all);
//     for (var k = 0; k < 13; k++) ds_map_clear(TZKQ.EventMaps[k]);
//     var n = ds_list_size(TZKQ.tweens);
//     for (var i = 0; i < n; i++) {
//         var t = TZKQ.tweens[| i];
//         t[0] = -4; t[18] = undefined;
//         if (t[13] != -1) { ds_map_destroy(t[13]); t[13] = -1; }
//     }
//     ds_list_destroy(TZKQ.tweens); ... ds_queue_destroy(TZKQ.stateChanger);
//     TZKQ.tweens = undefined; ... TZKQ.stateChanger = undefined;
//     ds_map_clear(TZKQ.TweenIndexMap);
//     TZKQ.TweenIndexMap[? 1] = TZKQ.TweenDefault;
//     TZKQ.TweenIndexMap[? all] = {target: all};
// }
ZK_SCRIPT(TZKQ_Cleanup) {
    const Value sys = tween::System();
    fn.line(1);
    if (Value(Sys(sys, var::SharedTweener)) == noone) return;
    fn.line(2);
    Sys(sys, var::SharedTweener) = noone;
    fn.line(3);
    fn.call(zkc_Script_TweenSystemClearRoom, tween::kAll);
    fn.line(4);
    const Value eventMaps = Sys(sys, var::EventMaps);
    for (int32_t k = 0; k < tween::kEventCount; ++k) fn.call(fun::ds_map_clear, zk::At(eventMaps, k));
    fn.line(5);
    const Value list = Sys(sys, var::tweens);
    const int32_t n = fn.call(fun::ds_list_size, list).Int();
    for (int32_t i = 0; i < n; ++i) {
        Value record = fn.call(fun::ds_list_find_value, list, static_cast<double>(i));
        zk::Store(record, tween::kState, tween::kDestroyed);
        zk::Store(record, tween::kId, Undefined());
        tween::DestroyEventsMap(fn, record);
    }
    fn.line(6);
    fn.call(fun::ds_list_destroy, list);
    fn.call(fun::ds_list_destroy, Value(Sys(sys, var::delayedTweens)));
    fn.call(fun::ds_map_destroy, Value(Sys(sys, var::pRoomTweens)));
    fn.call(fun::ds_map_destroy, Value(Sys(sys, var::pRoomDelays)));
    fn.call(fun::ds_priority_destroy, Value(Sys(sys, var::eventCleaner)));
    fn.call(fun::ds_queue_destroy, Value(Sys(sys, var::stateChanger)));
    // The handles name nothing until the next shared tweener's Create.
    for (const zk::VariableName* handle : {&var::tweens, &var::delayedTweens, &var::pRoomTweens, &var::pRoomDelays,
                                           &var::eventCleaner, &var::stateChanger})
        Sys(sys, *handle) = Undefined();
    fn.line(7);
    const Value ids = Sys(sys, var::TweenIndexMap);
    fn.call(fun::ds_map_clear, ids);
    MapSet(fn, ids, Value(1.0), Sys(sys, var::TweenDefault));
    MapSet(fn, ids, Value(tween::kAll), zk::Struct{{var::target, tween::kAll}});
}

// ---- Lookup, target checks and names

// function TZKQ_FetchTween(tween) {
//     static _ = TZKQ_Begin();
//     if (is_array(tween)) return tween;
//     if (is_real(tween)) {
//         if (ds_map_exists(TZKQ.TweenIndexMap, tween)) return TZKQ.TweenIndexMap[? tween];
//         if (tween == 0) return TZKQ.TweenIndexMap[? TZKQ.TweenIndex];
//         return undefined;
//     }
//     if (is_struct(tween)) return tween == self ? {target: self} : tween;
//     if (is_undefined(tween)) return undefined;
//     return {target: tween.id};
// }
ZK_SCRIPT(TZKQ_FetchTween) {
    fn.line(1);
    const zk::Statics statics = zk::StaticsOf(zkc_Script_TZKQ_FetchTween_code);
    if (Value(statics[var::_]).Kind() == KIND_UNSET) statics[var::_] = fn.call(zkc_Script_TZKQ_Begin);
    const Value& tween = fn.arg(0);
    fn.line(2);
    if (tween::IsArray(tween)) return fn.ret(tween);
    fn.line(3);
    if (IsNumber(tween)) {
        const Value sys = tween::System();
        const Value ids = Sys(sys, var::TweenIndexMap);
        if (fn.call(fun::ds_map_exists, ids, tween)) return fn.ret(fn.call(fun::ds_map_find_value, ids, tween));
        // 0 is the newest tween; other numbers (negative ones too) name none.
        if (tween == 0) return fn.ret(fn.call(fun::ds_map_find_value, ids, Value(Sys(sys, var::TweenIndex))));
        return;
    }
    fn.line(8);
    if (tween::IsStruct(tween)) {
        if (tween.pObj == fn.self.Object()) return fn.ret(zk::Struct{{var::target, tween}});
        return fn.ret(tween);
    }
    fn.line(9);
    if (tween.Kind() == KIND_UNDEFINED) return;
    fn.line(10);
    fn.ret(zk::Struct{{var::target, zk::On(tween)[var::id].Get()}});
}

namespace {
// Whether the instance exists, a deactivated one counting as existing:
// activated for the test and deactivated again.
bool ExistsOrDeactivated(const zk::Call& fn, const Value& instance) {
    if (fn.call(fun::instance_exists, instance)) return true;
    fn.call(fun::instance_activate_object, instance);
    if (!fn.call(fun::instance_exists, instance)) return false;
    fn.call(fun::instance_deactivate_object, instance);
    return true;
}
}  // namespace

// function TZKQ_TargetExists(target) {
//     if (is_struct(target)) return weak_ref_alive(target);
//     if (is_undefined(target)) return false;
//     if (!TZKQ.TweensIncludeDeactivated) return instance_exists(target);
//     if (instance_exists(target)) return true;
//     instance_activate_object(target);
//     if (instance_exists(target)) { instance_deactivate_object(target); return true; }
//     return false;
// }
ZK_SCRIPT(TZKQ_TargetExists) {
    const Value& target = fn.arg(0);
    fn.line(1);
    if (tween::IsStruct(target)) return fn.ret(fn.call(fun::weak_ref_alive, target));
    fn.line(2);
    if (target.Kind() == KIND_UNDEFINED) return fn.ret(Bool(false));
    fn.line(3);
    if (!Value(Sys(tween::System(), var::TweensIncludeDeactivated))) return fn.ret(fn.call(fun::instance_exists, target));
    fn.line(4);
    fn.ret(Bool(ExistsOrDeactivated(fn, target)));
}

// function TZKQ_StringStrip(text, start = 0) {
//     static __cache = TZKQ.Cache;
//     if (ds_map_exists(__cache, text)) return __cache[? text];
//     var key = text;
//     text = string_replace_all(string(text), "_", "");
//     repeat (string_length(text) - start) {
//         start += 1;
//         var b = string_byte_at(text, start);
//         if (b >= 65 && b <= 90) text = string_set_byte_at(text, start, b + 32);
//     }
//     __cache[? key] = text;
//     return text;
// }
ZK_SCRIPT(TZKQ_StringStrip) {
    const Value& text = fn.arg(0);
    fn.line(1);
    Value start = fn.arg(1).Kind() == KIND_UNDEFINED ? Value(0.0) : fn.arg(1);
    fn.line(2);
    const zk::Statics statics = zk::StaticsOf(zkc_Script_TZKQ_StringStrip_code);
    if (Value(statics[var::__cache]).Kind() == KIND_UNSET) statics[var::__cache] = Sys(tween::System(), var::Cache);
    const Value cache = statics[var::__cache];
    fn.line(3);
    if (fn.call(fun::ds_map_exists, cache, text)) return fn.ret(fn.call(fun::ds_map_find_value, cache, text));
    fn.line(5);
    // A value that is not a text is stripped as its text, cached under itself.
    Value stripped = fn.call(fun::string_replace_all, fn.call(fun::string, text), ZK_STR("_"), ZK_STR(""));
    fn.line(6);
    const int32_t repeats = (fn.call(fun::string_length, stripped) - start).Int();
    for (int32_t i = 0; i < repeats; ++i) {
        start += 1;
        const Value byte = fn.call(fun::string_byte_at, stripped, start);
        if (byte >= 65 && byte <= 90) stripped = fn.call(fun::string_set_byte_at, stripped, start, byte + 32.0);
    }
    fn.line(11);
    MapSet(fn, cache, text, stripped);
    fn.line(12);
    fn.ret(stripped);
}

// ---- Construction

namespace {

enum class Maker { Fire, Create, Play, Define };

Maker MakerOf(const Value& script) {
    const double id = script.Real();
    if (id == zkc_Script_TweenCreate_code.Id()) return Maker::Create;
    if (id == zkc_Script_TweenPlay_code.Id()) return Maker::Play;
    if (id == zkc_Script_TweenDefine_code.Id()) return Maker::Define;
    return Maker::Fire;
}

// The shared tweener TZKQ_Tween works with: the registered one, activated
// when deactivated, else a new one.
Value Tweener(const zk::Call& fn, const Value& sys) {
    Value registered = Sys(sys, var::SharedTweener);
    if (fn.call(fun::instance_exists, registered)) return registered;
    fn.call(fun::instance_activate_object, registered);
    if (fn.call(fun::instance_exists, registered)) return registered;
    return fn.call(fun::instance_create_depth, 0.0, 0.0, 0.0, obj::o_SharedTweener);
}

// An ease value in its working form: a text through the ease table, a curve
// asset or curve struct as its first channel, a script reference as an
// unbound method; a channel, a method and the rest stay.
Value ResolveEase(const zk::Call& fn, const Value& sys, const Value& ease) {
    switch (KindOf(ease)) {
        case KIND_STRING:
            return fn.call(fun::ds_map_find_value, Sys(sys, var::ShortCodesEase),
                           fn.call(zkc_Script_TZKQ_StringStrip, ease));
        case KIND_NUMBER:
        case KIND_INT32:
        case KIND_INT64:
        case KIND_REF:
            if (ease.Real() < tween::kScriptIndexBase) return fn.call(fun::animcurve_get_channel, ease, 0.0);
            return fn.call(fun::method, Undefined(), Value(ease.Real()));
        case KIND_OBJECT:
            if (tween::IsStruct(ease) && !fn.call(fun::is_method, ease) &&
                fn.call(fun::variable_struct_exists, ease, ZK_STR("channel")))
                return fn.call(fun::animcurve_get_channel, ease, 0.0);
            return ease;
        default:
            return ease;
    }
}


// The items of a tween call's argument list after its fixed arguments, read
// from i + 1 to n: properties (texts, or arrays holding a name or modifier)
// with their values go to the raw property list as triples, option keys and
// shorthand items write their slots, event keys join the event queue, and
// ">>" chains the tween behind another one instead of playing it now.
struct Items {
    zk::Call& fn;
    const Value& sys;
    const Value& arguments;
    Value& record;
    Value& raw;
    Value queue;  // undefined until the first event key
    bool playNow = true;

    Value Arg(int32_t i) const { return zk::At(arguments, i); }
    void Push(const Value& property, const Value& start, const Value& destination) {
        const int32_t at = fn.call(fun::array_length, raw).Int();
        zk::Store(raw, at, property);
        zk::Store(raw, at + 1, start);
        zk::Store(raw, at + 2, destination);
    }
    // Pushes (property, start, destination) by the end symbol: ":" takes two
    // values, ">" the destination, "<" the start; ";" and "=" none.
    void Values(int32_t& i, int32_t symbol, const Value& property) {
        switch (symbol) {
            case '>': i += 1; Push(property, ZK_STR("@"), Arg(i)); break;
            case '<': i += 1; Push(property, Arg(i), ZK_STR("@")); break;
            case ';':
            case '=': break;
            default: i += 2; Push(property, Arg(i - 1), Arg(i)); break;
        }
    }
    int32_t LastByte(const Value& text) const {
        const Value length = fn.call(fun::string_length, text);
        return length > 0 ? fn.call(fun::string_byte_at, text, length).Int() : 0;
    }
    Value WithoutLast(const Value& text) const {
        return fn.call(fun::string_delete, text, fn.call(fun::string_length, text), 1.0);
    }

    void Read(int32_t i, int32_t n) {
        const Value shorthand = Sys(sys, var::ShorthandTable);
        const Value labels = Sys(sys, var::ArgumentLabels);
        while (i < n) {
            fn.line(41);
            ++i;
            const Value item = Arg(i);
            if (tween::IsArray(item)) {
                ArrayProperty(i, item);
                continue;
            }
            if (item.Kind() == KIND_UNDEFINED) {
                // An absent property: skipped with the values that follow it.
                i += std::min(2, n - i);
                continue;
            }
            if (!tween::IsString(item)) {
                fn.call(fun::show_error,
                        ZK_STR("TweenZKQ: Tween argument ") + fn.call(fun::string, Value(static_cast<double>(i))) +
                            ZK_STR(" is a ") + fn.call(fun::typeof, item) + ZK_STR(", not a text or an array."),
                        Bool(false));
                return;
            }
            fn.line(42);
            const Value key = fn.call(zkc_Script_TZKQ_StringStrip, item);
            const Value slot = fn.call(fun::ds_map_find_value, labels, key);
            if (IsNumber(slot)) {
                Key(i, key, slot);
                continue;
            }
            fn.line(43);
            // A first byte past the table's 128 cells (a UTF-8 letter) starts
            // no shorthand item.
            const int32_t first = fn.call(fun::string_byte_at, item, 1.0).Int();
            const Value entry = first >= 0 && first < kShorthandSize ? zk::At(shorthand, first) : Bool(false);
            if (entry.Kind() == KIND_BOOL && entry.val == 0) {
                const int32_t last = LastByte(item);
                if (last == '>' || last == '<' || last == ':') Values(i, last, WithoutLast(item));
                else Values(i, ':', item);
                continue;
            }
            const Value rest = fn.call(fun::string_delete, item, 1.0, 1.0);
            if (entry == 7 || entry == 15) zk::Store(record, entry.Int(), rest);
            else zk::Store(record, entry.Kind() == KIND_BOOL ? tween::kDuration : entry.Int(), fn.call(fun::real, rest));
        }
    }

    void ArrayProperty(int32_t& i, const Value& item) {
        fn.line(44);
        const int32_t length = fn.call(fun::array_length, item).Int();
        const Value name = zk::At(item, 0);
        Value value = length > 1 ? zk::At(item, 1) : Value(0.0);
        int32_t symbol = ':';
        if (tween::IsString(value)) {
            const int32_t last = LastByte(value);
            if (last >= 58 && last <= 62) {
                symbol = last;
                value = WithoutLast(value);
            }
        }
        Value property = zk::NewArray();
        zk::Store(property, 0, name);
        if (length == 1) {
            zk::Store(property, 1, Undefined());
        } else if (length == 2) {
            if (fn.call(fun::ds_map_exists, Sys(sys, var::PropertyNormals), name)) {
                Value cells = fn.call(fun::array_create, 3.0, 0.0);
                zk::Store(cells, 0, value);
                zk::Store(property, 1, cells);
            } else {
                zk::Store(property, 1, value);
            }
        } else {
            Value cells = fn.call(fun::array_create, static_cast<double>(length - 1));
            zk::Store(cells, 0, value);
            for (int32_t k = 2; k < length; ++k) zk::Store(cells, k - 1, zk::At(item, k));
            zk::Store(property, 1, cells);
        }
        Values(i, symbol, property);
    }

    void Key(int32_t& i, const Value& key, const Value& slot) {
        fn.line(45);
        const int32_t first = fn.call(fun::string_byte_at, key, 1.0).Int();
        if (first == '@') {
            i += 1;
            if (queue.Kind() == KIND_UNDEFINED) queue = fn.call(fun::ds_queue_create);
            fn.call(fun::ds_queue_enqueue, queue, slot, Arg(i));
            return;
        }
        if (first == '>' && fn.call(fun::string_length, key) > 1) {
            // ">>": this tween plays when the other one finishes.
            playNow = false;
            const Value newest = Sys(sys, var::TweenIndex);
            Value other = newest - 1.0;
            if (i < n() && IsNumber(Arg(i + 1))) {
                i += 1;
                const Value given = Arg(i);
                other = given > 0.5 ? given : newest + given;
            }
            fn.call(zkc_Script_TweenAddCallback, other, 1.0, Sys(sys, var::SharedTweener),
                    zk::FunctionRef(zkc_Script_TweenPlay_code), zk::At(record, tween::kId));
            return;
        }
        i += 1;
        const Value value = Arg(i);
        // ">" takes its count as given; the other keys' texts are names.
        const bool named = tween::IsString(value) && first != '>';
        zk::Store(record, slot.Int(), named ? fn.call(zkc_Script_TZKQ_StringStrip, value) : value);
    }
    int32_t n() const { return fn.call(fun::array_length, arguments).Int() - 1; }
};

// The queued event callbacks added to the tween: a callable with the
// tween's target, [callable, arguments ...], [undefined, method] on the
// method's own self, [self or other or a struct, callable, arguments ...]
// on that one (a struct by its member "target", an instance by its id).
void AddQueuedCallbacks(const zk::Call& fn, const Value& queue, const Value& record) {
    const Value id = zk::At(record, tween::kId);
    const Value target = TargetValue(zk::At(record, tween::kTarget));
    const int32_t pairs = fn.call(fun::ds_queue_size, queue).Int() / 2;
    for (int32_t p = 0; p < pairs; ++p) {
        const Value event = fn.call(fun::ds_queue_dequeue, queue);
        const Value callback = fn.call(fun::ds_queue_dequeue, queue);
        if (!tween::IsArray(callback)) {
            fn.call(zkc_Script_TweenAddCallback, id, event, target, callback);
            continue;
        }
        const Value head = zk::At(callback, 0);
        const int32_t length = fn.call(fun::array_length, callback).Int();
        Value arguments = zk::NewArray();
        zk::Store(arguments, 0, id);
        zk::Store(arguments, 1, event);
        int32_t from = 0;
        if (head.Kind() == KIND_UNDEFINED) {
            zk::Store(arguments, 2, fn.call(fun::method_get_self, zk::At(callback, 1)));
            from = 1;
        } else if (KindOf(head) == KIND_OBJECT && !tween::IsStruct(head)) {
            // An instance (self, other or any other) stands for its id.
            zk::Store(arguments, 2, zk::On(head)[var::id].Get());
            from = 1;
        } else if (KindOf(head) == KIND_OBJECT && !fn.call(fun::is_method, head)) {
            const CObjectBase* self = zk::AsObject(static_cast<CInstance*>(fn.self));
            const CObjectBase* other = zk::AsObject(static_cast<CInstance*>(fn.other));
            zk::Store(arguments, 2, head.pObj == self    ? fn.self.AsValue()
                                    : head.pObj == other ? fn.other.AsValue()
                                                         : Value(fn.call(fun::variable_struct_get, head, ZK_STR("target"))));
            from = 1;
        } else {
            zk::Store(arguments, 2, target);
        }
        for (int32_t k = from; k < length; ++k) zk::Store(arguments, 3 + k - from, zk::At(callback, k));
        fn.call(fun::script_execute_ext, zk::FunctionRef(zkc_Script_TweenAddCallback_code), arguments);
    }
    fn.call(fun::ds_queue_destroy, queue);
}
// Ease, mode, delta, delay and duration from a play's or a redefinition's
// positional list; one left undefined takes the template's value.
void SetPositional(Value& record, const Value& arguments, const Value& model, const int32_t (&slots)[5]) {
    for (int32_t k = 0; k < 5; ++k) {
        const Value given = zk::At(arguments, k + 1);
        zk::Store(record, slots[k], given.Kind() == KIND_UNDEFINED ? zk::At(model, slots[k]) : given);
    }
}
}  // namespace

// function TZKQ_Tween(_script, _args, _tween) — builds or restarts a tween
// record from a tween call's arguments and starts it (see the steps below).
ZK_SCRIPT(TZKQ_Tween) {
    fn.line(1);
    const zk::Statics statics = zk::StaticsOf(zkc_Script_TZKQ_Tween_code);
    if (Value(statics[var::_]).Kind() == KIND_UNSET) statics[var::_] = fn.call(zkc_Script_TZKQ_Begin);
    const Value sys = tween::System();
    const Maker maker = MakerOf(fn.arg(0));
    const Value& arguments = fn.arg(1);
    Value tweenArg = fn.arg(2);
    bool playNow = true;
    const int32_t n = fn.call(fun::array_length, arguments).Int() - 1;
    int32_t i = -1;
    fn.line(2);
    const Value tweener = Tweener(fn, sys);
    fn.line(3);
    Value record, raw, resolved;
    if (maker == Maker::Fire || maker == Maker::Create) {
        Value index = Sys(sys, var::TweenIndex);
        index += 1;
        Sys(sys, var::TweenIndex) = index;
        tweenArg = index;
        raw = zk::NewArray();
        record = fn.call(fun::array_create, static_cast<double>(tween::kRecordSize));
        fn.call(fun::array_copy, record, 0.0, Value(Sys(sys, var::TweenDefault)), 0.0,
                static_cast<double>(tween::kRecordSize));
        zk::Store(record, tween::kId, index);
        zk::Store(record, tween::kCaller, HeldSelf(fn, fn.self));
        zk::Store(record, tween::kCallerOther, HeldSelf(fn, fn.other));
        zk::Store(record, tween::kDestroyFlag, Bool(maker == Maker::Fire));
        if (zk::At(arguments, 0).Kind() != KIND_UNDEFINED) {
            zk::Store(record, tween::kTarget, fn.self.AsValue());
        } else if (maker == Maker::Create && n == 1) {
            zk::Store(record, tween::kTarget, zk::At(arguments, 1));
            i = 1;
        } else {
            const int32_t slots[] = {tween::kTarget, tween::kEase, tween::kMode, tween::kDelta, tween::kDelay,
                                     tween::kDuration};
            // A setting left undefined (a short call's padding) keeps the template's.
            zk::Store(record, slots[0], zk::At(arguments, 1));
            for (int32_t k = 1; k < 6; ++k)
                if (zk::At(arguments, k + 1).Kind() != KIND_UNDEFINED) zk::Store(record, slots[k], zk::At(arguments, k + 1));
            i = 6;
        }
        MapSet(fn, Sys(sys, var::TweenIndexMap), index, record);
        fn.call(fun::ds_list_add, zk::On(tweener)[var::tweens].Get(), record);
        resolved = Held(fn, zk::At(record, tween::kTarget));
        zk::Store(record, tween::kTarget, resolved);
    } else {
        // 0 names the newest tween; a negative number names none.
        if (IsNumber(tweenArg)) {
            if (tweenArg == 0) tweenArg = fn.call(fun::ds_map_find_value, Value(Sys(sys, var::TweenIndexMap)),
                                                  Value(Sys(sys, var::TweenIndex)));
            else if (tweenArg < 0) return;
        }
        if (!fn.call(zkc_Script_TweenExists, tweenArg)) return;
        record = fn.call(zkc_Script_TZKQ_FetchTween, tweenArg);
        const int32_t slots[] = {tween::kEase, tween::kMode, tween::kDelta, tween::kDelay, tween::kDuration};
        if (maker == Maker::Play) {
            raw = zk::At(record, tween::kRawPropertyData);
            zk::Store(record, tween::kDirection, 1.0);
            zk::Store(record, tween::kScale, fn.call(fun::abs, zk::At(record, tween::kScale)));
            zk::Store(record, tween::kTime, 0.0);
            if (n > 0) {
                raw = zk::NewArray();
                zk::Store(record, tween::kAmount, 0.0);
                zk::Store(record, tween::kCaller, HeldSelf(fn, fn.self));
                if (zk::At(arguments, 0).Kind() == KIND_UNDEFINED) {
                    SetPositional(record, arguments, Sys(sys, var::TweenDefault), slots);
                    i = 5;
                }
            }
        } else {
            raw = zk::NewArray();
            zk::Store(record, tween::kCaller, HeldSelf(fn, fn.self));
            if (zk::At(arguments, 0).Kind() == KIND_UNDEFINED) {
                SetPositional(record, arguments, Sys(sys, var::TweenDefault), slots);
                i = 5;
            }
        }
        resolved = zk::At(record, tween::kTarget);
    }
    fn.line(4);
    Items items{fn, sys, arguments, record, raw, Value::Undefined()};
    items.Read(i, n);
    playNow = items.playNow;
    fn.line(5);
    if (!SameValue(zk::At(record, tween::kTarget), resolved)) {
        resolved = Held(fn, zk::At(record, tween::kTarget));
        zk::Store(record, tween::kTarget, resolved);
    }
    zk::Store(record, tween::kRawPropertyData, raw);
    Value holder = fn.call(fun::ds_map_find_value, Value(Sys(sys, var::GroupScales)), zk::At(record, tween::kGroup));
    if (holder.Kind() == KIND_UNDEFINED) {
        holder = zk::NewArray();
        zk::Store(holder, 0, 1.0);
        MapSet(fn, Sys(sys, var::GroupScales), zk::At(record, tween::kGroup), holder);
    }
    zk::Store(record, tween::kGroupScale, holder);
    Value ease = zk::At(record, tween::kEase);
    if (tween::IsArray(ease)) {
        Value pair = zk::NewArray();
        zk::Store(pair, 0, ResolveEase(fn, sys, zk::At(ease, 0)));
        zk::Store(pair, 1, ResolveEase(fn, sys, zk::At(ease, 1)));
        zk::Store(record, tween::kEasePair, pair);
        zk::Store(record, tween::kEase, zk::At(pair, 0));
    } else {
        zk::Store(record, tween::kEase, ResolveEase(fn, sys, ease));
    }
    const Value modes = Sys(sys, var::ShortCodesMode);
    Value mode = zk::At(record, tween::kMode);
    if (mode.Kind() == KIND_STRING) {
        zk::Store(record, tween::kMode, fn.call(fun::ds_map_find_value, modes, fn.call(zkc_Script_TZKQ_StringStrip, mode)));
    } else if (tween::IsArray(mode)) {
        zk::Store(record, tween::kContinueCount, zk::At(mode, 1));
        Value first = zk::At(mode, 0);
        zk::Store(record, tween::kMode, IsNumber(first) ? first
                                                        : fn.call(fun::ds_map_find_value, modes,
                                                                  fn.call(zkc_Script_TZKQ_StringStrip, first)));
    }
    Value duration = zk::At(record, tween::kDuration);
    if (tween::IsArray(duration) && fn.call(fun::array_length, duration) == 2) {
        for (int32_t k = 0; k < 2; ++k)
            if (zk::At(duration, k) <= 0) zk::Store(duration, k, 0.0000001);
        zk::Store(record, tween::kDurationPair, duration);
        zk::Store(record, tween::kDuration, zk::At(duration, 0));
    }
    Value delay = zk::At(record, tween::kDelay);
    if (tween::IsArray(delay)) {
        if (fn.call(fun::array_length, delay) == 2) {
            zk::Store(record, tween::kRest, zk::At(delay, 1));
        } else {
            Value rests = zk::NewArray();
            zk::Store(rests, 0, zk::At(delay, 1));
            zk::Store(rests, 1, zk::At(delay, 2));
            zk::Store(record, tween::kRest, rests);
        }
        zk::Store(record, tween::kDelay, zk::At(delay, 0));
    }
    zk::Store(record, tween::kDelayStart, zk::At(record, tween::kDelay));
    fn.line(6);
    if (tween::IsArray(record) && items.queue.Kind() != KIND_UNDEFINED) AddQueuedCallbacks(fn, items.queue, record);
    fn.line(7);
    if (maker == Maker::Create) return fn.ret(tweenArg);
    if (maker == Maker::Define) return fn.ret(fn.call(zkc_Script_TZKQ_TweenPreprocess, record));
    // A new tween gives its id; a played one the tween argument as resolved
    // (the record that a number of 0 or less named).
    const Value result = maker == Maker::Play ? tweenArg : zk::At(record, tween::kId);
    const Value target = TargetValue(zk::At(record, tween::kTarget));
    delay = zk::At(record, tween::kDelay);
    if (delay == 0) {
        if (playNow) {
            if (zk::On(tweener)[var::inUpdateLoop].Get())
                fn.call(fun::ds_queue_enqueue, zk::On(tweener)[var::stateChanger].Get(), record,
                        zk::At(record, tween::kTarget));
            zk::Store(record, tween::kState, zk::At(record, tween::kTarget));
            fn.call(zkc_Script_TZKQ_TweenPreprocess, record);
            fn.call(zkc_Script_TZKQ_TweenProcess, record, zk::At(record, tween::kTime),
                    zk::At(record, tween::kPropertyData), target);
            fn.call(zkc_Script_TZKQ_ExecuteEvent, record, tween::kEventPlay);
        }
        return fn.ret(result);
    }
    if (playNow) zk::Store(record, tween::kState, tween::kDelaying);
    if (delay < 0) {
        zk::Store(record, tween::kDelay, fn.call(fun::abs, delay));
        fn.call(zkc_Script_TZKQ_TweenPreprocess, record);
        fn.call(zkc_Script_TZKQ_TweenProcess, record, zk::At(record, tween::kTime), zk::At(record, tween::kPropertyData),
                target);
    }
    fn.call(fun::ds_list_add, zk::On(tweener)[var::delayedTweens].Get(), record);
    fn.ret(result);
}

// The unit's global code: the first room of the game gets the shared tweener.
// The compiled game's global code runs with whatever data file the program
// loads, so only a game whose object is the shared tweener gets one.
// room_instance_add(room_first, 0, 0, o_SharedTweener);
ZK_GLOBAL_SCRIPT(TZKQ_System) {
    fn.line(1);
    const Value first = fn.builtin(var::room_first);
    if (!fn.call(fun::room_exists, first) || !fn.call(fun::object_exists, obj::o_SharedTweener) ||
        Text(fn.call(fun::object_get_name, obj::o_SharedTweener)) != "o_SharedTweener")
        return;
    fn.call(fun::room_instance_add, first, 0.0, 0.0, obj::o_SharedTweener);
}

// ---- Helpers the library's files share

namespace tween {

namespace {
std::unordered_set<int64_t> s_liveLists;  // callback lists of events maps not destroyed
int64_t HandleOf(const Value& list) { return static_cast<int64_t>(list.Real()); }
}  // namespace

void NoteCallbackList(const Value& list) { s_liveLists.insert(HandleOf(list)); }
bool IsLiveCallbackList(const Value& list) {
    return (IsNumber(list) || KindOf(list) == KIND_REF) && s_liveLists.count(HandleOf(list)) != 0;
}
void ForgetCallbackLists() { s_liveLists.clear(); }

bool OfObject(const zk::Call& fn, const Value& instance, const Value& wanted) {
    if (!IsNumber(wanted) && KindOf(wanted) != KIND_REF) return false;
    const Value object = zk::On(instance)[::var::object_index];
    if (object == wanted) return true;
    // An instance, by reference or by id, names no object (the ancestry
    // built-in would refuse it).
    if (!fn.call(::fun::object_exists, wanted)) return false;
    return static_cast<bool>(fn.call(::fun::object_is_ancestor, object, wanted));
}

void DestroyEventsMap(const zk::Call& fn, Value& record) {
    const Value map = zk::At(record, kEventsMap);
    if (map == kNoEvents) return;
    Value key = fn.call(::fun::ds_map_find_first, map);
    const int32_t count = fn.call(::fun::ds_map_size, map).Int();
    for (int32_t i = 0; i < count; ++i) {
        const Value list = fn.call(::fun::ds_map_find_value, map, key);
        if (IsNumber(list) || KindOf(list) == KIND_REF) s_liveLists.erase(HandleOf(list));
        key = fn.call(::fun::ds_map_find_next, map, key);
    }
    fn.call(::fun::ds_map_destroy, map);
    zk::Store(record, kEventsMap, kNoEvents);
}

namespace {
// A curve is evaluated at time / duration taken in single precision.
Value CurvePosition(const Value& time, const Value& duration) {
    return Value(static_cast<double>(static_cast<float>((time / duration).Real())));
}
}  // namespace

void ApplyProperties(const zk::Call& fn, const Value& record, const Value& time, const Value& data,
                     const Value& target) {
    // Read in place: what a callback replaces lives on until the collector
    // runs, after the step.
    const Value& count = Cell(data, 0);
    if (count == 0) return;
    const Value& ease = Cell(record, kEase);
    const Value duration = Cell(record, kDuration);
    // is_method: every callable object is a method object.
    const bool method = KindOf(ease) == KIND_OBJECT && ObjectBase_GetObjectKind(ease.pObj) == OBJECT_KIND_METHOD;
    if (count == 1) {
        const Value& start = Cell(data, 2);
        const Value& change = Cell(data, 3);
        Value value = method ? fn.callValue(ease, time, start, change, duration, record)
                             : start + change * fn.call(::fun::animcurve_channel_evaluate, ease, CurvePosition(time, duration));
        fn.callValue(Cell(data, 1), value, target, Cell(data, 4), record);
        return;
    }
    const Value amount = method ? fn.callValue(ease, time, 0.0, 1.0, duration, record)
                                : fn.call(::fun::animcurve_channel_evaluate, ease, CurvePosition(time, duration));
    const int32_t n = count.Int();
    for (int32_t j = 0; j < n; ++j) {
        const int32_t at = 1 + 4 * j;
        fn.callValue(Cell(data, at), amount * Cell(data, at + 2) + Cell(data, at + 1), target, Cell(data, at + 3),
                     record);
    }
}

}  // namespace tween
