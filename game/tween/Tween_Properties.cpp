// The property unit `TZKQ_7_Properties`, first half: the registration
// functions through which the library and the game add properties, the
// property modifiers (the arrays a tween call writes where a property name
// would stand), the second half of every value modifier, which resolves the
// wrapped property once and writes through it, and the reading of variables
// and properties named by text. The setters, getters and the registration
// of the built-in properties are in Tween_PropertySetters.cpp.
//   ---- Registration functions
//   ---- Modifier arrays
//   ---- Modifier processing
//   ---- Variable access by name
//   ---- The unit's global code
#include "tween/Tween.h"

#include <cstring>
#include <utility>

ZK_VARIABLE(_)
ZK_VARIABLE(_f)
ZK_VARIABLE(TPFunc)
ZK_VARIABLE(TPFuncShared)
ZK_VARIABLE(TPFuncSharedNormal)
ZK_VARIABLE(TPCeil)
ZK_VARIABLE(TPFloor)
ZK_VARIABLE(TPRound)
ZK_VARIABLE(TPSnap)
ZK_VARIABLE(TPShake)
ZK_VARIABLE(TPArray)
ZK_VARIABLE(TPGrid)
ZK_VARIABLE(TPList)
ZK_VARIABLE(TPMap)
ZK_VARIABLE(TPTarget)
ZK_VARIABLE(TPCol)
ZK_VARIABLE(TPPath)
ZK_VARIABLE(TPPathExt)
ZK_VARIABLE(TPUser)
ZK_VARIABLE(TZKQ_PROCESS_PROPERTY_MODIFIER)
ZK_VARIABLE(TZKQ_7_Properties)
ZK_VARIABLE(TZKQ_Variable_Get)
ZK_VARIABLE(_cache)
ZK_VARIABLE(PropertySetters)
ZK_VARIABLE(PropertyGetters)
ZK_VARIABLE(PropertyNormals)
ZK_VARIABLE(Variable_Global_Set)
ZK_VARIABLE(Variable_Instance_Set)
ZK_VARIABLE(ref)
ZK_BUILTIN_VARIABLE(id)
ZK_FUNCTION(method)
ZK_FUNCTION(array_delete)
ZK_FUNCTION(array_length)
ZK_FUNCTION(asset_get_index)
ZK_FUNCTION(ds_map_exists)
ZK_FUNCTION(ds_map_find_value)
ZK_FUNCTION(ds_map_set)
ZK_FUNCTION(instance_exists)
ZK_FUNCTION(object_exists)
ZK_FUNCTION(real)
ZK_FUNCTION(show_error)
ZK_FUNCTION(string_byte_at)
ZK_FUNCTION(string_copy)
ZK_FUNCTION(string_count)
ZK_FUNCTION(string_delete)
ZK_FUNCTION(string_length)
ZK_FUNCTION(string_pos)
ZK_FUNCTION(string_replace)
ZK_FUNCTION(variable_global_exists)
ZK_FUNCTION(variable_global_get)
ZK_FUNCTION(variable_instance_get)
ZK_FUNCTION(variable_struct_get)
ZK_FUNCTION(variable_struct_set)
ZK_FUNCTION(weak_ref_alive)
ZK_FUNCTION(weak_ref_create)

using zk::Value;

namespace {

Value Undefined() { return Value::Undefined(); }
bool IsUndefined(const Value& value) { return value.Kind() == KIND_UNDEFINED || value.Kind() == KIND_UNSET; }
Value Members(const zk::VariableName& name) { return zk::On(tween::System())[name]; }

// An array of the values in order (an array literal).
Value ArrayOf(std::initializer_list<Value> values) {
    Value array = zk::NewArray();
    int32_t i = 0;
    for (const Value& value : values) zk::Store(array, i++, value);
    return array;
}

// The text is the word (compared whole, case-sensitively).
bool IsWord(const Value& text, const char* word) {
    return tween::IsString(text) && text.pRefString && text.pRefString->m_text &&
           std::strcmp(text.pRefString->m_text, word) == 0;
}
// The text holds the part anywhere.
bool Contains(const zk::Call& fn, const Value& text, const RValue& part) {
    return fn.call(fun::string_pos, part, text) > 0;
}
// The text without the first occurrence of the part.
Value WithoutFirst(const zk::Call& fn, const Value& text, const RValue& part) {
    return fn.call(fun::string_replace, text, part, ZK_STR(""));
}

}  // namespace

namespace tween {

Value MemberOf(const zk::Call& fn, const Value& holder, const Value& name) {
    if (holder.Kind() == KIND_UNDEFINED || holder.Kind() == KIND_UNSET) return Value::Undefined();
    return fn.call(::fun::variable_struct_get, holder, name);
}

Value HeldOwner(const zk::Call& fn, const Value& owner) {
    if (IsStruct(owner)) return fn.call(::fun::weak_ref_create, owner);
    if (KindOf(owner) == KIND_OBJECT) return zk::On(owner)[::var::id];
    return owner;
}

}  // namespace tween

// ---- Registration functions

// function TPFunc(target, name, setter, getter) — stores the target's own
// setter (member "$" + name) and getter ("&" + name); a name ending in "<"
// or ">" is stored without that character. Returns the name as given.
ZK_SCRIPT(TPFunc) {
    fn.line(1);
    const Value& target = fn.arg(0);
    const Value& name = fn.arg(1);
    fn.line(2);
    const Value setter = fn.call(fun::method, Undefined(), fn.arg(2));
    fn.line(3);
    const Value length = fn.call(fun::string_length, name);
    const Value last = fn.call(fun::string_byte_at, name, length);
    const Value assignName = last == '<' || last == '>' ? fn.call(fun::string_delete, name, length, 1.0) : name;
    fn.line(4);
    fn.call(fun::variable_struct_set, target, ZK_STR("$") + assignName, setter);
    fn.line(5);
    if (fn.argCount() == 4 && !IsUndefined(fn.arg(3)))
        fn.call(fun::variable_struct_set, target, ZK_STR("&") + assignName, fn.call(fun::method, Undefined(), fn.arg(3)));
    fn.line(6);
    fn.ret(name);
}

// function TPFuncShared(name, setter, getter = undefined) — the shared setter
// (and getter, when given) of a property name or modifier key.
ZK_SCRIPT(TPFuncShared) {
    fn.line(1);
    const zk::Statics statics = zk::StaticsOf(zkc_Script_TPFuncShared_code);
    if (Value(statics[var::_]).Kind() == KIND_UNSET) statics[var::_] = fn.call(zkc_Script_TZKQ_Begin);
    fn.line(2);
    fn.call(fun::ds_map_set, Members(var::PropertySetters), fn.arg(0), fn.call(fun::method, Undefined(), fn.arg(1)));
    fn.line(3);
    if (!IsUndefined(fn.arg(2)))
        fn.call(fun::ds_map_set, Members(var::PropertyGetters), fn.arg(0), fn.call(fun::method, Undefined(), fn.arg(2)));
}

// function TPFuncSharedNormal(name, setter, getter) — as TPFuncShared, the
// name marked normalised (its setter receives the eased fraction).
ZK_SCRIPT(TPFuncSharedNormal) {
    fn.line(1);
    fn.call(zkc_Script_TPFuncShared, fn.arg(0), fn.arg(1), fn.argCount() > 2 ? fn.arg(2) : Undefined());
    fn.line(2);
    fn.call(fun::ds_map_set, Members(var::PropertyNormals), fn.arg(0), 1.0);
}

// ---- Modifier arrays

namespace {
// [key, property, u, u, u, u, u] and, with a parameter, the parameter last:
// the cells between belong to the modifier processing.
Value ValueModifier(const zk::Call& fn, const zk::Code& key, bool parameter) {
    const Value u = Undefined();
    Value array = ArrayOf({zk::FunctionRef(key), fn.arg(0), u, u, u, u, u});
    if (parameter) zk::Store(array, 7, fn.arg(1));
    return array;
}
}  // namespace

ZK_SCRIPT(TPCeil) { fn.ret(ValueModifier(fn, zkc_Script_TPCeil_code, false)); }
ZK_SCRIPT(TPFloor) { fn.ret(ValueModifier(fn, zkc_Script_TPFloor_code, false)); }
ZK_SCRIPT(TPRound) { fn.ret(ValueModifier(fn, zkc_Script_TPRound_code, false)); }
ZK_SCRIPT(TPCol) { fn.ret(ValueModifier(fn, zkc_Script_TPCol_code, false)); }
ZK_SCRIPT(TPSnap) { fn.ret(ValueModifier(fn, zkc_Script_TPSnap_code, true)); }
ZK_SCRIPT(TPShake) { fn.ret(ValueModifier(fn, zkc_Script_TPShake_code, true)); }
ZK_SCRIPT(TPArray) { fn.ret(ArrayOf({zk::FunctionRef(zkc_Script_TPArray_code), fn.arg(0), fn.arg(1)})); }
ZK_SCRIPT(TPList) { fn.ret(ArrayOf({zk::FunctionRef(zkc_Script_TPList_code), fn.arg(0), fn.arg(1)})); }
ZK_SCRIPT(TPMap) { fn.ret(ArrayOf({zk::FunctionRef(zkc_Script_TPMap_code), fn.arg(0), fn.arg(1)})); }
ZK_SCRIPT(TPGrid) { fn.ret(ArrayOf({zk::FunctionRef(zkc_Script_TPGrid_code), fn.arg(0), fn.arg(1), fn.arg(2)})); }
ZK_SCRIPT(TPPath) { fn.ret(ArrayOf({zk::FunctionRef(zkc_Script_TPPath_code), fn.arg(0), fn.arg(1)})); }
// Keyed by TPPath: both forms reach the one path setter.
ZK_SCRIPT(TPPathExt) { fn.ret(ArrayOf({zk::FunctionRef(zkc_Script_TPPath_code), fn.arg(0), fn.arg(1), fn.arg(2)})); }

// function TPUser(event, ...) — [TPUser, event, the one argument, or an
// array of the arguments after the event (none: an empty array)].
ZK_SCRIPT(TPUser) {
    fn.line(1);
    const Value key = zk::FunctionRef(zkc_Script_TPUser_code);
    if (fn.argCount() == 1 || fn.argCount() == 2) return fn.ret(ArrayOf({key, fn.arg(0), fn.arg(1)}));
    fn.line(2);
    Value arguments = zk::NewArray();
    for (int32_t i = 1; i < fn.argCount(); ++i) zk::Store(arguments, i - 1, fn.arg(i));
    fn.ret(ArrayOf({key, fn.arg(0), arguments}));
}

// The key -10 registered with TPTarget's own setter and getter, as a
// normalised property.
// _f = function() { TPFuncSharedNormal(-10, TZKQ.PropertySetters[? TPTarget], TZKQ.PropertyGetters[? TPTarget]); }
ZK_ANONYMOUS(TPTarget, 1) {
    fn.line(1);
    const Value key = zk::FunctionRef(zkc_Script_TPTarget_code);
    fn.call(zkc_Script_TPFuncSharedNormal, tween::kTargetNormalKey,
            fn.call(fun::ds_map_find_value, Members(var::PropertySetters), key),
            fn.call(fun::ds_map_find_value, Members(var::PropertyGetters), key));
}

// function TPTarget(target, property) — writes the property on another
// target: [TPTarget, property, t, u, u, u], or [-10, property, u, u, u, t]
// for a normalised property, t being the target (a struct by a weak
// reference). Whether a property text is normalised is tested once per text
// (a last character below "A", such as ">" or a digit, left out of the test).
// The first call makes sure the shared tweener, and so TPTarget's own
// setter, exists before it registers -10.
ZK_SCRIPT(TPTarget) {
    fn.line(1);
    const zk::Statics statics = zk::StaticsOf(zkc_Script_TPTarget_code);
    if (Value(statics[var::_]).Kind() == KIND_UNSET) {
        fn.call(zkc_Script_SharedTweener);
        statics[var::_f] = zk::MakeMethod(zkc_Anon_1_TPTarget);
        statics[var::_] = fn.callValue(statics[var::_f].Get());
        statics[var::_cache] = zk::NewStruct();
    }
    const Value& target = fn.arg(0);
    const Value& property = fn.arg(1);
    fn.line(2);
    // (Only a text can name a normalised property; the empty text is
    // refused by the cache as an empty member name.)
    Value normal = Value::Bool(false);
    if (tween::IsString(property)) {
        const Value cache = statics[var::_cache];
        normal = fn.call(fun::variable_struct_get, cache, property);
        fn.line(3);
        if (IsUndefined(normal)) {
            const Value length = fn.call(fun::string_length, property);
            Value name = property;
            if (length > 0 && fn.call(fun::string_byte_at, property, length) < 'A')
                name = fn.call(fun::string_delete, property, length, 1.0);
            normal = fn.call(fun::ds_map_exists, Members(var::PropertyNormals), name);
            fn.call(fun::variable_struct_set, cache, property, normal);
        }
    }
    fn.line(4);
    const Value t = tween::IsStruct(target) ? fn.call(fun::weak_ref_create, target) : target;
    fn.line(5);
    if (static_cast<bool>(normal))
        return fn.ret(ArrayOf({Value(tween::kTargetNormalKey), property, Undefined(), Undefined(), Undefined(), t}));
    fn.ret(ArrayOf({zk::FunctionRef(zkc_Script_TPTarget_code), property, t, Undefined(), Undefined(), Undefined()}));
}

// ---- Modifier processing

namespace {

// The cells of a value modifier's data that the processing fills.
enum ModifierCell : int32_t { kWrapped = 0, kWrappedData = 3, kOwner = 4, kResolution = 5 };
// Resolution states: on the tween's target, on a struct owner (weak
// reference), on an instance owner.
constexpr double kOnTarget = 1, kOnStruct = 2, kOnInstance = 3;

constexpr const char* kInvalidPrefix = "Invalid tween property prefix! Check preceding struct or object name.";

// The owner a dotted name's head names: an object's first instance, a member
// of the target, a member of the caller (a struct caller looked through its
// weak reference), else a global variable; a head naming nothing is an
// error.
Value OwnerOfHead(const zk::Call& fn, const Value& head, const Value& target, const Value& tween) {
    const Value asset = fn.call(fun::asset_get_index, head);
    if (fn.call(fun::object_exists, asset)) return zk::On(asset)[var::id];
    Value owner = tween::MemberOf(fn, target, head);
    if (!IsUndefined(owner)) return owner;
    Value caller = zk::At(tween, tween::kCaller);
    if (tween::IsStruct(caller)) caller = fn.call(fun::weak_ref_alive, caller) ? Value(zk::On(caller)[var::ref]) : Undefined();
    owner = tween::MemberOf(fn, caller, head);
    if (!IsUndefined(owner)) return owner;
    owner = fn.call(fun::variable_global_get, head);
    if (IsUndefined(owner)) fn.call(fun::show_error, ZK_STR(kInvalidPrefix), Value::Bool(false));
    return owner;
}

// The first call for a data array: finds the wrapped property's setter, its
// data and its owner and keeps them in the array. False when this call
// writes nothing (a nested modifier, a "global." name).
bool Resolve(zk::Call& fn, Value& data, const Value& target, const Value& tween) {
    const Value sys = tween::System();
    const Value setters = zk::On(sys)[var::PropertySetters];
    Value property = zk::At(data, kWrapped);
    zk::Store(data, kResolution, kOnTarget);
    fn.line(2);
    if (tween::IsArray(property)) {
        // A nested modifier: its key's setter, and its data without the key.
        zk::Store(data, kWrapped, fn.call(fun::ds_map_find_value, setters, zk::At(property, 0)));
        fn.call(fun::array_delete, property, 0.0, 1.0);
        zk::Store(data, kWrappedData, fn.call(fun::array_length, property) == 1 ? zk::At(property, 0) : property);
        return false;
    }
    fn.line(3);
    Value holder = target;
    if (tween::IsString(property) && fn.call(fun::string_pos, ZK_STR("."), property) > 0) {
        Value owner;
        // A scope word followed by "." counts wherever it stands, so a head
        // that merely ends in one ("myself.x") is that scope's name too.
        if (Contains(fn, property, ZK_STR("global."))) {
            if (fn.call(fun::ds_map_exists, setters, property)) {
                zk::Store(data, kWrapped, fn.call(fun::ds_map_find_value, setters, property));
            } else {
                zk::Store(data, kWrapped, zk::On(sys)[var::Variable_Global_Set].Get());
                zk::Store(data, kWrappedData, WithoutFirst(fn, property, ZK_STR("global.")));
            }
            return false;
        } else if (Contains(fn, property, ZK_STR("self."))) {
            property = WithoutFirst(fn, property, ZK_STR("self."));
            owner = fn.self ? fn.self.AsValue() : Value(noone);
        } else if (Contains(fn, property, ZK_STR("other."))) {
            property = WithoutFirst(fn, property, ZK_STR("other."));
            owner = fn.other ? fn.other.AsValue() : Value(noone);
        } else {
            const Value pos = fn.call(fun::string_pos, ZK_STR("."), property);
            const Value head = fn.call(fun::string_copy, property, 1.0, pos - 1.0);
            property = fn.call(fun::string_copy, property, pos + 1.0, 100.0);
            owner = OwnerOfHead(fn, head, target, tween);
        }
        fn.line(4);
        zk::Store(data, kOwner, tween::HeldOwner(fn, owner));
        zk::Store(data, kResolution, tween::IsStruct(owner) ? kOnStruct : kOnInstance);
        holder = owner;
    }
    fn.line(5);
    const Value own = tween::MemberOf(fn, holder, ZK_STR("$") + property);
    if (!IsUndefined(own)) {
        zk::Store(data, kWrapped, own);
    } else if (fn.call(fun::ds_map_exists, setters, property)) {
        zk::Store(data, kWrapped, fn.call(fun::ds_map_find_value, setters, property));
    } else {
        // A variable of the owner, else (nothing holds the name) a global.
        const bool held = !IsUndefined(tween::MemberOf(fn, holder, property));
        zk::Store(data, kWrapped, zk::On(sys)[held ? var::Variable_Instance_Set : var::Variable_Global_Set].Get());
        zk::Store(data, kWrappedData, property);
    }
    return true;
}

}  // namespace

// function TZKQ_PROCESS_PROPERTY_MODIFIER(value, target, data, tween) — the
// second half of every value modifier: writes the value through the wrapped
// property, which the first call resolves and keeps in the data array.
ZK_SCRIPT(TZKQ_PROCESS_PROPERTY_MODIFIER) {
    fn.line(1);
    const Value& value = fn.arg(0);
    const Value& target = fn.arg(1);
    Value data = fn.arg(2);
    const Value& tween = fn.arg(3);
    if (IsUndefined(zk::At(data, kResolution)) && !Resolve(fn, data, target, tween)) return;
    fn.line(6);
    const Value state = zk::At(data, kResolution);
    const Value setter = zk::At(data, kWrapped);
    if (state == kOnTarget) {
        fn.callValue(setter, value, target, zk::At(data, kWrappedData), tween);
    } else if (state == kOnStruct) {
        const Value owner = zk::At(data, kOwner);
        if (fn.call(fun::weak_ref_alive, owner))
            fn.callValue(setter, value, zk::On(owner)[var::ref].Get(), zk::At(data, kWrappedData), tween);
    } else if (state == kOnInstance) {
        const Value owner = zk::At(data, kOwner);
        if (fn.call(fun::instance_exists, owner)) fn.callValue(setter, value, owner, zk::At(data, kWrappedData), tween);
    }
}

// ---- Variable access by name

namespace {

bool Defined(const Value& value) { return !IsUndefined(value); }

// The owner's own getter of the name, else the registered getter, else the
// owner's variable; nothing for an owner that is nothing.
Value GetterChain(const zk::Call& fn, const Value& owner, const Value& name) {
    if (IsUndefined(owner)) return Undefined();
    const Value own = tween::MemberOf(fn, owner, ZK_STR("&") + name);
    if (Defined(own)) return fn.callValue(own, owner, name);
    const Value getters = Members(var::PropertyGetters);
    if (fn.call(fun::ds_map_exists, getters, name)) return fn.callValue(fn.call(fun::ds_map_find_value, getters, name), owner);
    return tween::MemberOf(fn, owner, name);
}

// Whether a head names an object; when it does, its first instance (or
// undefined, for an object with none) in instance.
bool NamesObject(const zk::Call& fn, const Value& head, Value& instance) {
    const Value asset = fn.call(fun::asset_get_index, head);
    if (!fn.call(fun::object_exists, asset)) return false;
    instance = zk::On(asset)[var::id];
    return true;
}

}  // namespace

// function TZKQ_Variable_Get(target, name, caller, other) — the current value
// a property or value text names: a modifier through its key's getter (or
// what it wraps), the target's own getter, a registered getter, a variable
// of the target, of the caller or a global, a number written as text, and
// dotted paths through objects, members, "self" (the caller), "other" (the
// caller's other) and "global". A name nothing holds reads undefined.
ZK_SCRIPT(TZKQ_Variable_Get) {
    fn.line(1);
    const zk::Statics statics = zk::StaticsOf(zkc_Script_TZKQ_Variable_Get_code);
    if (Value(statics[var::_]).Kind() == KIND_UNSET) statics[var::_] = fn.call(zkc_Script_TZKQ_Begin);
    const Value& target = fn.arg(0);
    const Value& caller = fn.arg(2);
    const Value& other = fn.arg(3);
    const Value getters = Members(var::PropertyGetters);
    Value name = fn.arg(1);
    fn.line(2);
    // A modifier: its key's getter, else the property it wraps (a wrapped
    // modifier taken the same way).
    while (tween::IsArray(name)) {
        const Value key = zk::At(name, 0);
        if (fn.call(fun::ds_map_exists, getters, key))
            return fn.ret(fn.callValue(fn.call(fun::ds_map_find_value, getters, key), target, zk::At(name, 1)));
        name = zk::At(name, 1);
        if (tween::IsArray(name)) name = zk::At(name, 0);
    }
    if (!tween::IsString(name)) return fn.ret(Undefined());
    fn.line(3);
    const Value own = tween::MemberOf(fn, target, ZK_STR("&") + name);
    if (Defined(own)) return fn.ret(fn.callValue(own, target, name));
    fn.line(4);
    if (fn.call(fun::ds_map_exists, getters, name))
        return fn.ret(fn.callValue(fn.call(fun::ds_map_find_value, getters, name), target));
    fn.line(5);
    Value value = tween::MemberOf(fn, target, name);
    if (Defined(value)) return fn.ret(value);
    value = tween::MemberOf(fn, caller, name);
    if (Defined(value)) return fn.ret(value);
    fn.line(6);
    if (fn.call(fun::variable_global_exists, name)) return fn.ret(fn.call(fun::variable_global_get, name));
    fn.line(7);
    if (fn.call(fun::string_byte_at, name, 1.0) <= '9') return fn.ret(fn.call(fun::real, name));
    fn.line(8);
    const Value dots = fn.call(fun::string_count, ZK_STR("."), name);
    if (dots == 0) return fn.ret(Undefined());
    const Value pos = fn.call(fun::string_pos, ZK_STR("."), name);
    const Value head = fn.call(fun::string_copy, name, 1.0, pos - 1.0);
    const Value rest = fn.call(fun::string_copy, name, pos + 1.0, 100.0);
    if (dots >= 2) {
        // head.middle.last: the middle member of what the head names, or
        // (any other head) the target itself.
        const Value split = fn.call(fun::string_pos, ZK_STR("."), rest);
        const Value middle = fn.call(fun::string_copy, rest, 1.0, split - 1.0);
        const Value last = fn.call(fun::string_copy, rest, split + 1.0, 100.0);
        // An object's name wins even when it has no instance: then
        // nothing holds the path.
        Value owner = target;
        Value instance;
        if (NamesObject(fn, head, instance)) owner = tween::MemberOf(fn, instance, middle);
        else if (IsWord(head, "self")) owner = tween::MemberOf(fn, caller, middle);
        else if (IsWord(head, "global")) owner = fn.call(fun::variable_global_get, middle);
        else if (IsWord(head, "other")) owner = tween::MemberOf(fn, other, middle);
        return fn.ret(GetterChain(fn, owner, last));
    }
    fn.line(9);
    Value instance;
    if (NamesObject(fn, head, instance))
        return fn.ret(Defined(instance) ? fn.call(fun::variable_instance_get, instance, rest) : Undefined());
    if (IsWord(head, "self")) return fn.ret(GetterChain(fn, caller, rest));
    if (IsWord(head, "other")) return fn.ret(GetterChain(fn, other, rest));
    if (IsWord(head, "global")) return fn.ret(fn.call(fun::variable_global_get, rest));
    Value owner = tween::MemberOf(fn, target, head);
    if (IsUndefined(owner)) owner = tween::MemberOf(fn, caller, head);
    if (Defined(owner)) return fn.ret(GetterChain(fn, owner, rest));
    fn.ret(tween::MemberOf(fn, fn.call(fun::variable_global_get, head), rest));
}

// ---- The unit's global code

// The unit's functions as global function values, in the unit's order; it
// registers no property (TZKQ_7_Properties does, from the shared tweener).
ZK_GLOBAL_SCRIPT(TZKQ_7_Properties) {
    fn.line(1);
    const std::pair<const zk::VariableName*, const zk::Code*> bound[] = {
        {&var::TPFunc, &zkc_Script_TPFunc_code}, {&var::TPFuncShared, &zkc_Script_TPFuncShared_code},
        {&var::TPFuncSharedNormal, &zkc_Script_TPFuncSharedNormal_code}, {&var::TPCeil, &zkc_Script_TPCeil_code},
        {&var::TPFloor, &zkc_Script_TPFloor_code}, {&var::TPRound, &zkc_Script_TPRound_code},
        {&var::TPSnap, &zkc_Script_TPSnap_code}, {&var::TPShake, &zkc_Script_TPShake_code},
        {&var::TPArray, &zkc_Script_TPArray_code}, {&var::TPGrid, &zkc_Script_TPGrid_code},
        {&var::TPList, &zkc_Script_TPList_code}, {&var::TPMap, &zkc_Script_TPMap_code},
        {&var::TPTarget, &zkc_Script_TPTarget_code}, {&var::TPCol, &zkc_Script_TPCol_code},
        {&var::TPPath, &zkc_Script_TPPath_code}, {&var::TPPathExt, &zkc_Script_TPPathExt_code},
        {&var::TPUser, &zkc_Script_TPUser_code},
        {&var::TZKQ_PROCESS_PROPERTY_MODIFIER, &zkc_Script_TZKQ_PROCESS_PROPERTY_MODIFIER_code},
        {&var::TZKQ_7_Properties, &zkc_Script_TZKQ_7_Properties_code},
        {&var::TZKQ_Variable_Get, &zkc_Script_TZKQ_Variable_Get_code},
    };
    for (const auto& [name, code] : bound) zk::global[*name] = fn.call(fun::method, Undefined(), zk::FunctionRef(*code));
}
