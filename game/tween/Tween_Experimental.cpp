// The experimental unit `TZKQ_Experimental`: the track property. A tween given
// TPTrack(property, from, trackTarget, trackedVariable) as a property sets
// that property, at every update, between `from` and the current value of a
// variable of another instance, struct or the global scope, so it follows a
// destination that moves while the tween runs.
#include "content/Game_Assets.h"
#include "tween/Tween_Units.h"

#include <cstring>

ZK_VARIABLE(PropertySetters)
ZK_VARIABLE(PropertyGetters)
ZK_VARIABLE(ref)
ZK_FUNCTION(is_struct)
ZK_FUNCTION(object_exists)
ZK_FUNCTION(object_get_name)
ZK_FUNCTION(weak_ref_create)
ZK_FUNCTION(weak_ref_alive)
ZK_FUNCTION(ds_map_exists)
ZK_FUNCTION(ds_map_find_value)
ZK_FUNCTION(array_length)
ZK_FUNCTION(array_copy)
ZK_FUNCTION(lerp)
ZK_FUNCTION(variable_global_get)
ZK_FUNCTION(variable_global_set)
ZK_FUNCTION(variable_struct_get)
ZK_FUNCTION(variable_struct_set)
ZK_FUNCTION(variable_instance_exists)
ZK_FUNCTION(variable_instance_set)
ZK_INTERNAL_FUNCTION(Global)

using zk::Value;

namespace {

// The setter's data: 0 property (then its setter), 1 from, 2 track target,
// 3 tracked variable (then a getter), 4 the mode chosen on the first update.
enum : int32_t { kProperty = 0, kFrom = 1, kTrackTarget = 2, kTracked = 3, kMode = 4 };

// How the update reads and writes, chosen once.
enum Mode : int32_t {
    kNested = 0,          // the property is a modifier: handed on unchanged
    kRegisteredGetter,    // registered property, tracked by a registered getter
    kRegisteredGlobal,    // registered property, tracked in the global scope
    kRegisteredVariable,  // registered property, tracked as a variable of the track target
    kStructMember,        // the tween's target a live weak reference: its struct's member
    kInstanceVariable,    // the tween's target has a variable of that name
    kGlobalVariable,      // anything else: a global variable of that name
};

Value Sys(const zk::VariableName& name) { return zk::On(tween::System())[name]; }

Mode ChooseMode(const zk::Call& fn, Value& data, const Value& target) {
    const Value property = zk::At(data, kProperty);
    if (tween::IsArray(property)) return kNested;
    const Value setters = Sys(var::PropertySetters);
    if (fn.call(fun::ds_map_exists, setters, property)) {
        zk::Store(data, kProperty, fn.call(fun::ds_map_find_value, setters, property));
        const Value getters = Sys(var::PropertyGetters);
        const Value tracked = zk::At(data, kTracked);
        if (fn.call(fun::ds_map_exists, getters, tracked)) {
            zk::Store(data, kTracked, fn.call(fun::ds_map_find_value, getters, tracked));
            return kRegisteredGetter;
        }
        const Value trackTarget = zk::At(data, kTrackTarget);
        if (KindOf(trackTarget) == KIND_NUMBER && trackTarget == fn.call(fun::Global)) return kRegisteredGlobal;
        return kRegisteredVariable;
    }
    if (tween::IsStruct(target) && fn.call(fun::weak_ref_alive, target)) return kStructMember;
    if (fn.call(fun::variable_instance_exists, target, property)) return kInstanceVariable;
    return kGlobalVariable;
}

}  // namespace

// The track setter: function(value, target, data, tween). A struct track
// target that has been collected leaves the property as it is.
ZK_ANONYMOUS(TZKQ_Experimental, 1) {
    fn.line(1);
    const Value& value = fn.arg(0);
    const Value& target = fn.arg(1);
    Value data = fn.arg(2);
    if (tween::unit::IsUndefined(zk::At(data, kMode))) zk::Store(data, kMode, static_cast<double>(ChooseMode(fn, data, target)));
    fn.line(2);
    const auto mode = static_cast<Mode>(zk::At(data, kMode).Int());
    if (mode == kNested) {
        const Value modifier = zk::At(data, kProperty);
        const int32_t n = fn.call(fun::array_length, modifier).Int() - 1;
        Value inner = zk::At(modifier, 1);
        if (n != 1) {
            inner = zk::NewArray();
            fn.call(fun::array_copy, inner, 0.0, modifier, 1.0, static_cast<double>(n));
        }
        fn.callValue(zk::At(modifier, 0), value, target, inner, fn.arg(3));
        return;
    }
    fn.line(3);
    Value trackTarget = zk::At(data, kTrackTarget);
    if (KindOf(trackTarget) == KIND_OBJECT && trackTarget.pObj &&
        ObjectBase_GetObjectKind(trackTarget.pObj) == OBJECT_KIND_WEAK_REF) {
        if (!fn.call(fun::weak_ref_alive, trackTarget)) return;
        trackTarget = zk::On(trackTarget)[var::ref];
    }
    const Value tracked = zk::At(data, kTracked);
    Value current;
    switch (mode) {
        case kRegisteredGetter: current = fn.callValue(tracked, trackTarget); break;
        case kRegisteredGlobal: current = fn.call(fun::variable_global_get, tracked); break;
        default: current = fn.call(fun::variable_struct_get, trackTarget, tracked); break;
    }
    const Value eased = fn.call(fun::lerp, zk::At(data, kFrom), current, value);
    fn.line(4);
    switch (mode) {
        case kRegisteredGetter:
        case kRegisteredGlobal:
        case kRegisteredVariable: {
            const Value setter = zk::At(data, kProperty);
            fn.callValue(setter, eased, target, setter, fn.arg(3));
            return;
        }
        case kStructMember:
            fn.call(fun::variable_struct_set, Value(zk::On(target)[var::ref]), zk::At(data, kProperty), eased);
            return;
        case kInstanceVariable: fn.call(fun::variable_instance_set, target, zk::At(data, kProperty), eased); return;
        default: fn.call(fun::variable_global_set, zk::At(data, kProperty), eased); return;
    }
}

// function TPTrack(property, from, trackTarget, trackedVariable) — the
// modifier array [TPTrack, property, from, track target (a struct weakly),
// tracked variable, undefined].
ZK_SCRIPT(TPTrack) {
    fn.line(1);
    const Value& trackTarget = fn.arg(2);
    Value modifier = zk::NewArray();
    zk::Store(modifier, 0, zk::FunctionRef(zkc_Script_TPTrack_code));
    zk::Store(modifier, 1, fn.arg(0));
    zk::Store(modifier, 2, fn.arg(1));
    zk::Store(modifier, 3, fn.call(fun::is_struct, trackTarget) ? fn.call(fun::weak_ref_create, trackTarget) : trackTarget);
    zk::Store(modifier, 4, fn.arg(3));
    zk::Store(modifier, 5, Value::Undefined());
    fn.ret(modifier);
}

// The unit's global code: TPTrack as a global function value, then
// TPFuncShared(TPTrack, the track setter);
// The compiled game's global code runs with whatever data file the program
// loads: as the system unit does, only a game whose object is the shared
// tweener sets the library up here.
ZK_GLOBAL_SCRIPT(TZKQ_Experimental) {
    fn.line(1);
    tween::unit::BindGlobals(fn, {&zkc_Script_TPTrack_code});
    if (!fn.call(fun::object_exists, obj::o_SharedTweener)) return;
    const Value name = fn.call(fun::object_get_name, obj::o_SharedTweener);
    if (!tween::IsString(name) || std::strcmp(name.pRefString->m_text, "o_SharedTweener") != 0) return;
    fn.call(zkc_Script_TPFuncShared, zk::FunctionRef(zkc_Script_TPTrack_code), zk::FunctionRef(zkc_Anon_1_TZKQ_Experimental_code),
            Value::Undefined());
}
