// The property unit `TZKQ_7_Properties`, second half: the setters and
// getters of the built-in tween properties and of the modifier keys, the
// three generic setters, and the registration that puts them under their
// keys. Every setter is called as (value, target, data, tween) and every
// getter as (target, data); they are anonymous functions of
// TZKQ_7_Properties, held as unbound method values.
//   ---- Built-in variables, global variables, scale and blend
//   ---- Value modifiers
//   ---- Containers
//   ---- Other targets, user events and the generic setters
//   ---- Paths
//   ---- Registration
#include "tween/Tween.h"

#include "Code/Code_Variable.h"
#include "Base/VM_ExecError.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

ZK_VARIABLE(__initialized)
ZK_VARIABLE(PropertySetters)
ZK_VARIABLE(PropertyGetters)
ZK_VARIABLE(Variable_Global_Set)
ZK_VARIABLE(Variable_Instance_Set)
ZK_VARIABLE(Variable_Dot_Notation_Set)
ZK_VARIABLE(user_value)
ZK_VARIABLE(user_target)
ZK_VARIABLE(user_data)
ZK_VARIABLE(tween_user_get)
ZK_VARIABLE(ref)
ZK_VARIABLE(z)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_BUILTIN_VARIABLE(direction)
ZK_BUILTIN_VARIABLE(speed)
ZK_BUILTIN_VARIABLE(hspeed)
ZK_BUILTIN_VARIABLE(vspeed)
ZK_BUILTIN_VARIABLE(image_angle)
ZK_BUILTIN_VARIABLE(image_alpha)
ZK_BUILTIN_VARIABLE(image_speed)
ZK_BUILTIN_VARIABLE(image_index)
ZK_BUILTIN_VARIABLE(image_xscale)
ZK_BUILTIN_VARIABLE(image_yscale)
ZK_BUILTIN_VARIABLE(image_blend)
ZK_BUILTIN_VARIABLE(path_position)
ZK_BUILTIN_VARIABLE(path_scale)
ZK_BUILTIN_VARIABLE(path_speed)
ZK_BUILTIN_VARIABLE(path_orientation)
ZK_BUILTIN_VARIABLE(depth)
ZK_BUILTIN_VARIABLE(friction)
ZK_BUILTIN_VARIABLE(gravity)
ZK_BUILTIN_VARIABLE(gravity_direction)
ZK_BUILTIN_VARIABLE(mouse_x)
ZK_BUILTIN_VARIABLE(mouse_y)
ZK_BUILTIN_VARIABLE(room_width)
ZK_BUILTIN_VARIABLE(room_height)
ZK_BUILTIN_VARIABLE(health)
ZK_BUILTIN_VARIABLE(score)
ZK_FUNCTION(array_delete)
ZK_FUNCTION(array_length)
ZK_FUNCTION(array_set)
ZK_FUNCTION(ceil)
ZK_FUNCTION(floor)
ZK_FUNCTION(round)
ZK_FUNCTION(ds_grid_get)
ZK_FUNCTION(ds_grid_set)
ZK_FUNCTION(ds_list_find_value)
ZK_FUNCTION(ds_list_replace)
ZK_FUNCTION(ds_map_exists)
ZK_FUNCTION(ds_map_find_value)
ZK_FUNCTION(ds_map_replace)
ZK_FUNCTION(event_user)
ZK_FUNCTION(instance_exists)
ZK_FUNCTION(lengthdir_x)
ZK_FUNCTION(lengthdir_y)
ZK_FUNCTION(merge_colour)
ZK_FUNCTION(path_get_closed)
ZK_FUNCTION(path_get_length)
ZK_FUNCTION(path_get_x)
ZK_FUNCTION(path_get_y)
ZK_FUNCTION(point_direction)
ZK_FUNCTION(random_range)
ZK_FUNCTION(real)
ZK_FUNCTION(struct_get_from_hash)
ZK_FUNCTION(struct_set_from_hash)
ZK_FUNCTION(variable_get_hash)
ZK_FUNCTION(variable_global_get)
ZK_FUNCTION(variable_global_set)
ZK_FUNCTION(variable_struct_set)
ZK_FUNCTION(weak_ref_alive)

using zk::Value;

namespace {

Value Undefined() { return Value::Undefined(); }
bool IsUndefined(const Value& value) { return value.Kind() == KIND_UNDEFINED || value.Kind() == KIND_UNSET; }
Value Members(const zk::VariableName& name) { return zk::On(tween::System())[name]; }
// The argument of a setter or getter by its place in the contract.
const Value& SetterValue(const zk::Call& fn) { return fn.arg(0); }
const Value& SetterTarget(const zk::Call& fn) { return fn.arg(1); }
const Value& SetterData(const zk::Call& fn) { return fn.arg(2); }
const Value& SetterTween(const zk::Call& fn) { return fn.arg(3); }

// A built-in variable of the target written through the runtime's reporting
// write (no instance matching the id is an error) and read with -1 and -2
// as self and other.
void WriteBuiltin(const Value& target, const zk::VariableName& name, const Value& value) {
    Variable_SetOnTargetChecked(&target, name.Slot(), ARRAY_INDEX_WHOLE, &value);
}
Value ReadBuiltin(const zk::Call& fn, const Value& target, const zk::VariableName& name) {
    Value out;
    Variable_GetOnTargetSelfOther(&target, name.Slot(), ARRAY_INDEX_WHOLE, &out, fn.self, fn.other);
    return out;
}

// A value as a whole number, truncated toward zero (saturating).
double Truncated(const Value& value) { return static_cast<double>(Real_TruncateToInt64(value.Real())); }

// The instance variables with a setter and getter each, in registration order.
const zk::VariableName* const kBuiltins[] = {
    &var::x,           &var::y,           &var::direction,     &var::speed,          &var::hspeed,
    &var::vspeed,      &var::image_angle, &var::image_alpha,   &var::image_speed,    &var::image_index,
    &var::image_xscale, &var::image_yscale, &var::path_position, &var::path_scale,   &var::path_speed,
    &var::path_orientation, &var::depth,  &var::friction,      &var::gravity,        &var::gravity_direction,
};

// "health" and "score": the target's own variable (tested by its hash on
// each call) when it holds one that is not undefined, else the global.
bool HoldsOwn(const zk::Call& fn, const Value& target, const Value& hash) {
    return !IsUndefined(fn.call(fun::struct_get_from_hash, target, hash));
}
void SetOwnOrGlobal(zk::Call& fn, const char* name, const zk::VariableName& global) {
    const Value hash = fn.call(fun::variable_get_hash, Value::String(name));
    if (HoldsOwn(fn, SetterTarget(fn), hash)) fn.call(fun::struct_set_from_hash, SetterTarget(fn), hash, SetterValue(fn));
    else fn.builtin(global) = SetterValue(fn);
}
void GetOwnOrGlobal(zk::Call& fn, const char* name, const zk::VariableName& global) {
    const Value hash = fn.call(fun::variable_get_hash, Value::String(name));
    const Value own = fn.call(fun::struct_get_from_hash, fn.arg(0), hash);
    fn.ret(IsUndefined(own) ? fn.builtin(global).Get() : own);
}

// A modified value handed on to the wrapped property.
void PassOn(zk::Call& fn, const Value& value) {
    fn.call(zkc_Script_TZKQ_PROCESS_PROPERTY_MODIFIER, value, SetterTarget(fn), SetterData(fn), SetterTween(fn));
}

}  // namespace

// ---- Built-in variables, global variables, scale and blend

// "undefined": writes nothing, reads 0. Also the setter of the read-only
// properties.
ZK_ANONYMOUS(TZKQ_7_Properties, 1) { fn.line(1); }
ZK_ANONYMOUS(TZKQ_7_Properties, 2) { fn.ret(0.0); }

// The instance variables: row r's setter is 100 + r, its getter 200 + r.
#define ZK_BUILTIN_PROPERTY_(row, setter, getter)                                                              \
    ZK_ANONYMOUS(TZKQ_7_Properties, setter) { WriteBuiltin(SetterTarget(fn), *kBuiltins[row], SetterValue(fn)); } \
    ZK_ANONYMOUS(TZKQ_7_Properties, getter) { fn.ret(ReadBuiltin(fn, fn.arg(0), *kBuiltins[row])); }
ZK_BUILTIN_PROPERTY_(0, 100, 200)
ZK_BUILTIN_PROPERTY_(1, 101, 201)
ZK_BUILTIN_PROPERTY_(2, 102, 202)
ZK_BUILTIN_PROPERTY_(3, 103, 203)
ZK_BUILTIN_PROPERTY_(4, 104, 204)
ZK_BUILTIN_PROPERTY_(5, 105, 205)
ZK_BUILTIN_PROPERTY_(6, 106, 206)
ZK_BUILTIN_PROPERTY_(7, 107, 207)
ZK_BUILTIN_PROPERTY_(8, 108, 208)
ZK_BUILTIN_PROPERTY_(9, 109, 209)
ZK_BUILTIN_PROPERTY_(10, 110, 210)
ZK_BUILTIN_PROPERTY_(11, 111, 211)
ZK_BUILTIN_PROPERTY_(12, 112, 212)
ZK_BUILTIN_PROPERTY_(13, 113, 213)
ZK_BUILTIN_PROPERTY_(14, 114, 214)
ZK_BUILTIN_PROPERTY_(15, 115, 215)
ZK_BUILTIN_PROPERTY_(16, 116, 216)
ZK_BUILTIN_PROPERTY_(17, 117, 217)
ZK_BUILTIN_PROPERTY_(18, 118, 218)
ZK_BUILTIN_PROPERTY_(19, 119, 219)
#undef ZK_BUILTIN_PROPERTY_

// "z": an ordinary variable, written silently where no instance matches.
ZK_ANONYMOUS(TZKQ_7_Properties, 3) {
    Variable_SetOnTarget(&SetterTarget(fn), var::z.Slot(), ARRAY_INDEX_WHOLE, &SetterValue(fn));
}
ZK_ANONYMOUS(TZKQ_7_Properties, 4) { fn.ret(zk::On(fn.arg(0))[var::z].Get()); }

// "image_scale" and "scale!": both scales; read as the horizontal one.
ZK_ANONYMOUS(TZKQ_7_Properties, 5) {
    WriteBuiltin(SetterTarget(fn), var::image_xscale, SetterValue(fn));
    WriteBuiltin(SetterTarget(fn), var::image_yscale, SetterValue(fn));
}
ZK_ANONYMOUS(TZKQ_7_Properties, 6) { fn.ret(ReadBuiltin(fn, fn.arg(0), var::image_xscale)); }

// "image_blend" (normalised): the start and destination colours blended at
// the eased amount, which may lie outside 0..1.
ZK_ANONYMOUS(TZKQ_7_Properties, 7) {
    const Value& colours = SetterData(fn);
    WriteBuiltin(SetterTarget(fn), var::image_blend,
                 fn.call(fun::merge_colour, zk::At(colours, 0), zk::At(colours, 1), SetterValue(fn)));
}
ZK_ANONYMOUS(TZKQ_7_Properties, 8) { fn.ret(ReadBuiltin(fn, fn.arg(0), var::image_blend)); }

// The read-only globals.
ZK_ANONYMOUS(TZKQ_7_Properties, 11) { fn.ret(fn.builtin(var::mouse_x).Get()); }
ZK_ANONYMOUS(TZKQ_7_Properties, 12) { fn.ret(fn.builtin(var::mouse_y).Get()); }
ZK_ANONYMOUS(TZKQ_7_Properties, 13) { fn.ret(fn.builtin(var::room_width).Get()); }
ZK_ANONYMOUS(TZKQ_7_Properties, 14) { fn.ret(fn.builtin(var::room_height).Get()); }

// "health!" and "score!": the globals; "health" and "score": the target's
// own variable when it holds one, else the global.
ZK_ANONYMOUS(TZKQ_7_Properties, 15) { fn.builtin(var::health) = SetterValue(fn); }
ZK_ANONYMOUS(TZKQ_7_Properties, 16) { fn.ret(fn.builtin(var::health).Get()); }
ZK_ANONYMOUS(TZKQ_7_Properties, 17) { SetOwnOrGlobal(fn, "health", var::health); }
ZK_ANONYMOUS(TZKQ_7_Properties, 18) { GetOwnOrGlobal(fn, "health", var::health); }
ZK_ANONYMOUS(TZKQ_7_Properties, 19) { fn.builtin(var::score) = SetterValue(fn); }
ZK_ANONYMOUS(TZKQ_7_Properties, 20) { fn.ret(fn.builtin(var::score).Get()); }
ZK_ANONYMOUS(TZKQ_7_Properties, 21) { SetOwnOrGlobal(fn, "score", var::score); }
ZK_ANONYMOUS(TZKQ_7_Properties, 22) { GetOwnOrGlobal(fn, "score", var::score); }

// ---- Value modifiers

// The data cells of the snap step and the shake amount.
constexpr int32_t kModifierParameter = 6;

ZK_ANONYMOUS(TZKQ_7_Properties, 30) { PassOn(fn, fn.call(fun::ceil, SetterValue(fn))); }
ZK_ANONYMOUS(TZKQ_7_Properties, 31) { PassOn(fn, fn.call(fun::floor, SetterValue(fn))); }
ZK_ANONYMOUS(TZKQ_7_Properties, 32) { PassOn(fn, fn.call(fun::round, SetterValue(fn))); }

// TPSnap: the value moved toward zero onto a multiple of the step. The
// value's fraction is dropped first (2.7 by 0.5 gives 2); value and step
// are then scaled by 10000 (saturating) and divided as integers, so a step
// below 0.0001 in size cannot be divided by.
ZK_ANONYMOUS(TZKQ_7_Properties, 33) {
    fn.line(1);
    const double step = zk::At(SetterData(fn), kModifierParameter).Real();
    const int64_t scaledStep = Real_TruncateToInt64(step * 10000);
    if (scaledStep == 0) return RuntimeError_Printf("Divide by zero");
    const int64_t whole = Real_TruncateToInt64(SetterValue(fn).Real());
    int64_t scaledValue = 0;
    if (__builtin_mul_overflow(whole, int64_t{10000}, &scaledValue)) scaledValue = whole < 0 ? INT64_MIN : INT64_MAX;
    // (-1 divides the smallest integer beyond the largest)
    const int64_t multiple = scaledStep == -1 ? (scaledValue == INT64_MIN ? INT64_MAX : -scaledValue)
                                              : scaledValue / scaledStep;
    fn.line(2);
    PassOn(fn, Value(step * 10000 * static_cast<double>(multiple) / 10000));
}

// TPShake: a random offset within the amount while the tween is between its
// ends; at the start and the end the value passes unchanged.
ZK_ANONYMOUS(TZKQ_7_Properties, 34) {
    fn.line(1);
    Value value = SetterValue(fn);
    const Value& record = SetterTween(fn);
    const Value time = zk::At(record, tween::kTime);
    if (time > 0 && time < zk::At(record, tween::kDuration)) {
        const Value amount = zk::At(SetterData(fn), kModifierParameter);
        value += fn.call(fun::random_range, -amount, amount);
    }
    fn.line(2);
    PassOn(fn, value);
}

// TPCol (normalised): the blend of the colours pre-processing put in cells
// 1 and 2.
ZK_ANONYMOUS(TZKQ_7_Properties, 35) {
    const Value& data = SetterData(fn);
    PassOn(fn, fn.call(fun::merge_colour, zk::At(data, 1), zk::At(data, 2), SetterValue(fn)));
}

// ---- Containers

namespace {
// The container of a data array: a text names the target's variable (when
// it holds one that is not undefined) or else a global; the container found
// takes the text's place, so the name is looked up once.
Value Container(const zk::Call& fn, const Value& target, const Value& constData) {
    Value data = constData;
    Value container = zk::At(data, 0);
    if (!tween::IsString(container)) return container;
    Value own = tween::MemberOf(fn, target, container);
    container = IsUndefined(own) ? fn.call(fun::variable_global_get, container) : own;
    zk::Store(data, 0, container);
    return container;
}
}  // namespace

// TPArray: the element at the index (truncated).
ZK_ANONYMOUS(TZKQ_7_Properties, 36) {
    const Value& data = SetterData(fn);
    const Value array = Container(fn, SetterTarget(fn), data);
    fn.call(fun::array_set, array, Truncated(fn.call(fun::real, zk::At(data, 1))), SetterValue(fn));
}
ZK_ANONYMOUS(TZKQ_7_Properties, 37) {
    const Value& data = fn.arg(1);
    const Value array = Container(fn, fn.arg(0), data);
    fn.ret(zk::At(array, zk::At(data, 1).Int()));
}
// TPList: the entry at the position is replaced.
ZK_ANONYMOUS(TZKQ_7_Properties, 38) {
    const Value& data = SetterData(fn);
    fn.call(fun::ds_list_replace, Container(fn, SetterTarget(fn), data), zk::At(data, 1), SetterValue(fn));
}
ZK_ANONYMOUS(TZKQ_7_Properties, 39) {
    const Value& data = fn.arg(1);
    fn.ret(fn.call(fun::ds_list_find_value, Container(fn, fn.arg(0), data), zk::At(data, 1)));
}
// TPGrid: the cell (x, y), both truncated.
ZK_ANONYMOUS(TZKQ_7_Properties, 40) {
    const Value& data = SetterData(fn);
    fn.call(fun::ds_grid_set, Container(fn, SetterTarget(fn), data), Truncated(zk::At(data, 1)),
            Truncated(zk::At(data, 2)), SetterValue(fn));
}
ZK_ANONYMOUS(TZKQ_7_Properties, 41) {
    const Value& data = fn.arg(1);
    fn.ret(fn.call(fun::ds_grid_get, Container(fn, fn.arg(0), data), Truncated(zk::At(data, 1)),
                   Truncated(zk::At(data, 2))));
}
// TPMap: the entry under the key is replaced.
ZK_ANONYMOUS(TZKQ_7_Properties, 42) {
    const Value& data = SetterData(fn);
    fn.call(fun::ds_map_replace, Container(fn, SetterTarget(fn), data), zk::At(data, 1), SetterValue(fn));
}
ZK_ANONYMOUS(TZKQ_7_Properties, 43) {
    const Value& data = fn.arg(1);
    fn.ret(fn.call(fun::ds_map_find_value, Container(fn, fn.arg(0), data), zk::At(data, 1)));
}

// ---- Other targets, user events and the generic setters

namespace {

// The cells of TPTarget's data: the property (after the first write its
// setter), the other target (in the normalised form the start until the
// first write), the setter's data (the destination likewise), the resolved
// flag, the other target of the normalised form, and (from the first write)
// the property as a name or a [key, data] pair, for reading it back.
enum TargetCell : int32_t { kProperty = 0, kOther = 1, kSetterData = 2, kResolved = 3, kNormalOther = 4, kReadAs = 5 };

// What a held owner refers to: a live weak reference's struct, an existing
// instance; undefined when it is gone.
Value Live(const zk::Call& fn, const Value& held) {
    if (tween::IsStruct(held)) return fn.call(fun::weak_ref_alive, held) ? Value(zk::On(held)[var::ref]) : Undefined();
    return fn.call(fun::instance_exists, held) ? held : Undefined();
}

// A modifier array as the pair [key, its data] that reading a property takes.
Value AsPair(const zk::Call& fn, const Value& modifier) {
    Value pair = zk::NewArray();
    zk::Store(pair, 0, zk::At(modifier, 0));
    Value data = zk::NewArray();
    const int32_t n = fn.call(fun::array_length, modifier).Int();
    for (int32_t i = 1; i < n; ++i) zk::Store(data, i - 1, zk::At(modifier, i));
    zk::Store(pair, 1, data);
    return pair;
}

// The first write through a TPTarget data array: the setter of the property
// on the other target, and its data.
void ResolveTarget(const zk::Call& fn, Value& data) {
    const Value setters = Members(var::PropertySetters);
    const Value normalOther = zk::At(data, kNormalOther);
    const bool normal = !IsUndefined(normalOther);
    const Value other = Live(fn, normal ? normalOther : zk::At(data, kOther));
    Value property = zk::At(data, kProperty);
    zk::Store(data, kResolved, Value::Bool(true));
    if (tween::IsArray(property)) {
        // A modifier: its key's setter and its data without the key.
        const Value key = zk::At(property, 0);
        zk::Store(data, kProperty, fn.call(fun::ds_map_find_value, setters, key));
        fn.call(fun::array_delete, property, 0.0, 1.0);
        zk::Store(data, kSetterData, fn.call(fun::array_length, property) == 1 ? zk::At(property, 0) : property);
        Value pair = zk::NewArray();
        zk::Store(pair, 0, key);
        zk::Store(pair, 1, zk::At(data, kSetterData));
        zk::Store(data, kReadAs, pair);
        return;
    }
    zk::Store(data, kReadAs, property);
    const Value own = tween::MemberOf(fn, other, ZK_STR("$") + property);
    if (!IsUndefined(own)) {
        zk::Store(data, kProperty, own);
    } else if (fn.call(fun::ds_map_exists, setters, property)) {
        zk::Store(data, kProperty, fn.call(fun::ds_map_find_value, setters, property));
    } else {
        zk::Store(data, kProperty, Members(var::Variable_Instance_Set));
        zk::Store(data, kSetterData, property);
        return;
    }
    if (normal) {
        // The start and destination become the setter's data, the other
        // target takes their cell.
        Value colours = zk::NewArray();
        zk::Store(colours, 0, zk::At(data, kOther));
        zk::Store(colours, 1, zk::At(data, kSetterData));
        zk::Store(data, kSetterData, colours);
        zk::Store(data, kOther, normalOther);
    }
}

// Calls a resolved setter on a held owner while it lives.
void WriteOnOwner(const zk::Call& fn, const Value& setter, const Value& value, const Value& owner, const Value& setterData,
                  const Value& record) {
    const Value live = Live(fn, owner);
    if (!IsUndefined(live)) fn.callValue(setter, value, live, setterData, record);
}

}  // namespace

// TPTarget and -10: writes the property on the other target, never on the
// tween's own. A tween played again keeps writing the same property of the
// same target: a normalised form whose start and destination pre-processing
// wrote again takes them up anew.
ZK_ANONYMOUS(TZKQ_7_Properties, 44) {
    fn.line(1);
    Value data = SetterData(fn);
    if (IsUndefined(zk::At(data, kResolved))) {
        ResolveTarget(fn, data);
    } else if (!IsUndefined(zk::At(data, kNormalOther)) && !tween::IsArray(zk::At(data, kSetterData))) {
        Value colours = zk::NewArray();
        zk::Store(colours, 0, zk::At(data, kOther));
        zk::Store(colours, 1, zk::At(data, kSetterData));
        zk::Store(data, kSetterData, colours);
        zk::Store(data, kOther, zk::At(data, kNormalOther));
    }
    fn.line(2);
    WriteOnOwner(fn, zk::At(data, kProperty), SetterValue(fn), zk::At(data, kOther), zk::At(data, kSetterData),
                 SetterTween(fn));
}
// Reads the property on the other target (0 when it is gone): through the
// property's registered getter, else as a variable; a modifier as reading a
// property does.
ZK_ANONYMOUS(TZKQ_7_Properties, 45) {
    fn.line(1);
    const Value& data = fn.arg(1);
    const bool resolved = !IsUndefined(zk::At(data, kResolved));
    const Value normalOther = zk::At(data, kNormalOther);
    const Value other = Live(fn, IsUndefined(normalOther) ? zk::At(data, kOther) : normalOther);
    if (IsUndefined(other)) return fn.ret(0.0);
    Value property = zk::At(data, resolved ? kReadAs : kProperty);
    fn.line(2);
    if (tween::IsArray(property)) {
        if (!resolved) property = AsPair(fn, property);
        return fn.ret(fn.call(zkc_Script_TZKQ_Variable_Get, other, property, Undefined(), Undefined()));
    }
    const Value getters = Members(var::PropertyGetters);
    const Value getter = fn.call(fun::ds_map_find_value, getters, property);
    if (!IsUndefined(getter)) return fn.ret(fn.callValue(getter, other));
    fn.ret(tween::MemberOf(fn, other, property));
}

// TPUser: user event data[0] of the target runs with the value in
// TZKQ.user_value (a write: TZKQ.tween_user_get stays 0).
ZK_ANONYMOUS(TZKQ_7_Properties, 46) {
    fn.line(1);
    const Value sys = tween::System();
    const Value& data = SetterData(fn);
    zk::On(sys)[var::user_value] = SetterValue(fn);
    zk::On(sys)[var::user_target] = SetterTarget(fn);
    zk::On(sys)[var::user_data] = zk::At(data, 1);
    fn.line(2);
    const Value event = Truncated(fn.call(fun::real, zk::At(data, 0)));
    const Value target = zk::On(sys)[var::user_target];
    ZK_WITH(target) fn.call(fun::event_user, event);
}
// A read: the event runs with TZKQ.tween_user_get 1 and answers by storing
// the value there; the answer is returned and the flag put back to 0.
ZK_ANONYMOUS(TZKQ_7_Properties, 47) {
    fn.line(1);
    const Value sys = tween::System();
    const Value& data = fn.arg(1);
    zk::On(sys)[var::tween_user_get] = 1;
    zk::On(sys)[var::user_target] = fn.arg(0);
    zk::On(sys)[var::user_data] = zk::At(data, 1);
    fn.line(2);
    const Value event = Truncated(fn.call(fun::real, zk::At(data, 0)));
    const Value target = zk::On(sys)[var::user_target];
    ZK_WITH(target) fn.call(fun::event_user, event);
    fn.line(3);
    fn.ret(zk::On(sys)[var::tween_user_get].Get());
    zk::On(sys)[var::tween_user_get] = 0;
}

// Variable_Global_Set: the global variable the data names.
ZK_ANONYMOUS(TZKQ_7_Properties, 50) { fn.ret(fn.call(fun::variable_global_set, SetterData(fn), SetterValue(fn))); }
namespace {
// The variable slot a name text writes to (a built-in's, else a user slot,
// made when new), as variable_struct_set finds it, remembered for the last
// texts seen: cells chosen by the text's address, a remembered slot used only
// while the runtime still names it so. -1 for a name the built-in reports
// (empty, internal).
int32_t NameSlot(const Value& name) {
    struct Cell {
        const void* text = nullptr;
        int32_t slot = -1;
    };
    static Cell cells[64];
    const char* text = name.pRefString ? name.pRefString->m_text : nullptr;
    if (!text || text[0] == '\0' || (text[0] == '@' && text[1] == '@')) return -1;
    Cell& cell = cells[(reinterpret_cast<uintptr_t>(text) >> 4) & 63];
    if (cell.text == text && std::strcmp(Variable_GetName(0, cell.slot), text) == 0) return cell.slot;
    const int32_t builtin = Variable_BuiltIn_Find(text);
    cell.slot = builtin >= 0 ? builtin : Variable_GetOrAddSlot(nullptr, text);
    cell.text = text;
    return cell.slot;
}
}  // namespace

// Variable_Instance_Set: the target's variable the data names; a struct
// target takes the write by slot, as the built-in does it.
ZK_ANONYMOUS(TZKQ_7_Properties, 51) {
    const Value& target = SetterTarget(fn);
    const Value& name = SetterData(fn);
    if (KindOf(target) == KIND_OBJECT && target.pObj && target.pObj->m_objectKind == OBJECT_KIND_STRUCT &&
        tween::IsString(name))
        if (const int32_t slot = NameSlot(name); slot >= 0) {
            Variable_SetValueDirect(target.pObj, slot, ARRAY_INDEX_WHOLE, &SetterValue(fn));
            return;
        }
    fn.call(fun::variable_struct_set, target, name, SetterValue(fn));
}
// Variable_Dot_Notation_Set: data [owner, name, setter data, resolved]; the
// first write finds the name's setter on the owner (its own, a registered
// one, else its variable) and keeps it in cell 1; writes stop without a
// message once the owner is gone.
ZK_ANONYMOUS(TZKQ_7_Properties, 52) {
    fn.line(1);
    Value data = SetterData(fn);
    if (IsUndefined(zk::At(data, 3))) {
        zk::Store(data, 3, Value::Bool(true));
        const Value owner = Live(fn, zk::At(data, 0));
        const Value name = zk::At(data, 1);
        const Value setters = Members(var::PropertySetters);
        const Value own = tween::MemberOf(fn, owner, ZK_STR("$") + name);
        if (!IsUndefined(own)) {
            zk::Store(data, 1, own);
        } else if (fn.call(fun::ds_map_exists, setters, name)) {
            zk::Store(data, 1, fn.call(fun::ds_map_find_value, setters, name));
        } else {
            zk::Store(data, 2, name);
            zk::Store(data, 1, Members(var::Variable_Instance_Set));
        }
    }
    fn.line(2);
    WriteOnOwner(fn, zk::At(data, 1), SetterValue(fn), zk::At(data, 0), zk::At(data, 2), SetterTween(fn));
}

// ---- Paths

// TPPath: the target placed at a position along the path (0 its first
// point, 1 its last), moved by the form's offset: [path, true] as the path
// lies, [path, false] anchored where the target stands at the first write
// (kept as [path, x, y]), [path, x, y] with its first point at (x, y).
// Beyond the ends a closed path goes round, an open one straight on along
// its first or last stretch; the repeat mode lays an open path end to end.
ZK_ANONYMOUS(TZKQ_7_Properties, 48) {
    fn.line(1);
    const Value& target = SetterTarget(fn);
    Value data = SetterData(fn);
    const Value path = tween::IsArray(data) ? zk::At(data, 0) : data;
    auto pathX = [&](double t) { return fn.call(fun::path_get_x, path, t).Real(); };
    auto pathY = [&](double t) { return fn.call(fun::path_get_y, path, t).Real(); };
    const double xs = pathX(0), ys = pathY(0);
    double xo = 0, yo = 0;
    if (tween::IsArray(data)) {
        const Value absolute = zk::At(data, 1);
        if (fn.call(fun::array_length, data) == 3) {
            xo = zk::At(data, 1).Real() - xs;
            yo = zk::At(data, 2).Real() - ys;
        } else if (!static_cast<bool>(absolute)) {
            const Value x = zk::On(target)[var::x], y = zk::On(target)[var::y];
            xo = x.Real() - xs;
            yo = y.Real() - ys;
            zk::Store(data, 1, x);
            zk::Store(data, 2, y);
        }
    }
    fn.line(2);
    double value = SetterValue(fn).Real(), x, y;
    const Value& record = SetterTween(fn);
    if (tween::IsArray(record) && zk::At(record, tween::kMode) == tween::kModeRepeat) {
        // Each whole cycle adds one displacement from the first point to the last.
        const double cycles = value >= 0 ? std::floor(value) : std::ceil(value - 1);
        xo += (pathX(1) - xs) * cycles;
        yo += (pathY(1) - ys) * cycles;
        value = value >= 0 ? std::fmod(value, 1) : std::fmod(value, 1) + 1;
        x = pathX(value) + xo;
        y = pathY(value) + yo;
    } else if (value > 0) {
        if (fn.call(fun::path_get_closed, path) || value < 1) {
            x = pathX(std::fmod(value, 1)) + xo;
            y = pathY(std::fmod(value, 1)) + yo;
        } else {
            // On along the direction of the last stretch.
            const Value length = fn.call(fun::path_get_length, path) * (std::fabs(value) - 1);
            const Value direction = fn.call(fun::point_direction, pathX(0.999), pathY(0.999), pathX(1), pathY(1));
            x = pathX(1) + xo + fn.call(fun::lengthdir_x, length, direction).Real();
            y = pathY(1) + yo + fn.call(fun::lengthdir_y, length, direction).Real();
        }
    } else if (value < 0) {
        if (fn.call(fun::path_get_closed, path)) {
            x = pathX(1 + value) + xo;
            y = pathY(1 + value) + yo;
        } else {
            // Back along the direction of the first stretch.
            const Value length = fn.call(fun::path_get_length, path) * std::fabs(value);
            const Value direction = fn.call(fun::point_direction, xs, ys, pathX(0.001), pathY(0.001));
            x = xs + xo - fn.call(fun::lengthdir_x, length, direction).Real();
            y = ys + yo - fn.call(fun::lengthdir_y, length, direction).Real();
        }
    } else {
        x = xs + xo;
        y = ys + yo;
    }
    fn.line(3);
    WriteBuiltin(target, var::x, Value(x));
    WriteBuiltin(target, var::y, Value(y));
}
ZK_ANONYMOUS(TZKQ_7_Properties, 49) { fn.ret(ReadBuiltin(fn, fn.arg(0), var::path_position)); }

// ---- Registration

namespace {

enum class Via { Shared, SharedNoGetter, Normal, NormalNoGetter };
struct Registration {
    const char* name;      // a property name, or null for a modifier key
    const zk::Code* key;   // the modifier function whose reference is the key
    const zk::Code& setter;
    const zk::Code* getter;
    Via via;
};

#define ZK_PROPERTY_FN_(offset) zkc_Anon_##offset##_TZKQ_7_Properties_code
#define ZK_NAMED_(name, setter, getter) {name, nullptr, ZK_PROPERTY_FN_(setter), &ZK_PROPERTY_FN_(getter), Via::Shared}
// The registration list, in order: 33 names, then the 13 modifier keys.
const Registration kRegistrations[] = {
    ZK_NAMED_("undefined", 1, 2),
    ZK_NAMED_("x", 100, 200),
    ZK_NAMED_("y", 101, 201),
    ZK_NAMED_("z", 3, 4),
    ZK_NAMED_("direction", 102, 202),
    ZK_NAMED_("speed", 103, 203),
    ZK_NAMED_("hspeed", 104, 204),
    ZK_NAMED_("vspeed", 105, 205),
    ZK_NAMED_("image_angle", 106, 206),
    ZK_NAMED_("image_alpha", 107, 207),
    ZK_NAMED_("image_speed", 108, 208),
    ZK_NAMED_("image_index", 109, 209),
    ZK_NAMED_("image_xscale", 110, 210),
    ZK_NAMED_("image_yscale", 111, 211),
    ZK_NAMED_("image_scale", 5, 6),
    ZK_NAMED_("scale!", 5, 6),
    {"image_blend", nullptr, ZK_PROPERTY_FN_(7), &ZK_PROPERTY_FN_(8), Via::Normal},
    ZK_NAMED_("path_position", 112, 212),
    ZK_NAMED_("path_scale", 113, 213),
    ZK_NAMED_("path_speed", 114, 214),
    ZK_NAMED_("path_orientation", 115, 215),
    ZK_NAMED_("depth", 116, 216),
    ZK_NAMED_("friction", 117, 217),
    ZK_NAMED_("gravity", 118, 218),
    ZK_NAMED_("gravity_direction", 119, 219),
    ZK_NAMED_("mouse_x", 1, 11),
    ZK_NAMED_("mouse_y", 1, 12),
    ZK_NAMED_("room_width", 1, 13),
    ZK_NAMED_("room_height", 1, 14),
    ZK_NAMED_("health!", 15, 16),
    ZK_NAMED_("health", 17, 18),
    ZK_NAMED_("score!", 19, 20),
    ZK_NAMED_("score", 21, 22),
    {nullptr, &zkc_Script_TPCeil_code, ZK_PROPERTY_FN_(30), nullptr, Via::SharedNoGetter},
    {nullptr, &zkc_Script_TPFloor_code, ZK_PROPERTY_FN_(31), nullptr, Via::SharedNoGetter},
    {nullptr, &zkc_Script_TPRound_code, ZK_PROPERTY_FN_(32), nullptr, Via::SharedNoGetter},
    {nullptr, &zkc_Script_TPSnap_code, ZK_PROPERTY_FN_(33), nullptr, Via::SharedNoGetter},
    {nullptr, &zkc_Script_TPShake_code, ZK_PROPERTY_FN_(34), nullptr, Via::SharedNoGetter},
    {nullptr, &zkc_Script_TPArray_code, ZK_PROPERTY_FN_(36), &ZK_PROPERTY_FN_(37), Via::Shared},
    {nullptr, &zkc_Script_TPList_code, ZK_PROPERTY_FN_(38), &ZK_PROPERTY_FN_(39), Via::Shared},
    {nullptr, &zkc_Script_TPGrid_code, ZK_PROPERTY_FN_(40), &ZK_PROPERTY_FN_(41), Via::Shared},
    {nullptr, &zkc_Script_TPMap_code, ZK_PROPERTY_FN_(42), &ZK_PROPERTY_FN_(43), Via::Shared},
    {nullptr, &zkc_Script_TPTarget_code, ZK_PROPERTY_FN_(44), &ZK_PROPERTY_FN_(45), Via::Shared},
    {nullptr, &zkc_Script_TPUser_code, ZK_PROPERTY_FN_(46), &ZK_PROPERTY_FN_(47), Via::Shared},
    {nullptr, &zkc_Script_TPCol_code, ZK_PROPERTY_FN_(35), nullptr, Via::NormalNoGetter},
    {nullptr, &zkc_Script_TPPath_code, ZK_PROPERTY_FN_(48), &ZK_PROPERTY_FN_(49), Via::Shared},
};
static_assert(std::size(kRegistrations) == 46);

}  // namespace

// function TZKQ_7_Properties() — registers the built-in properties and the
// modifier keys once per run (a second call returns 0 and leaves later
// registrations alone), then installs the generic setters.
ZK_SCRIPT(TZKQ_7_Properties) {
    fn.line(1);
    const zk::Statics statics = zk::StaticsOf(zkc_Script_TZKQ_7_Properties_code);
    if (Value(statics[var::__initialized]).Kind() == KIND_UNSET) statics[var::__initialized] = Value::Bool(false);
    fn.line(2);
    if (static_cast<bool>(statics[var::__initialized].Get())) return fn.ret(0.0);
    fn.line(3);
    statics[var::__initialized] = Value::Bool(true);
    fn.line(4);
    for (const Registration& entry : kRegistrations) {
        const Value key = entry.name ? Value::String(entry.name) : zk::FunctionRef(*entry.key);
        const Value setter = zk::FunctionRef(entry.setter);
        switch (entry.via) {
            case Via::Shared: fn.call(zkc_Script_TPFuncShared, key, setter, zk::FunctionRef(*entry.getter)); break;
            case Via::SharedNoGetter: fn.call(zkc_Script_TPFuncShared, key, setter, Undefined()); break;
            case Via::Normal: fn.call(zkc_Script_TPFuncSharedNormal, key, setter, zk::FunctionRef(*entry.getter)); break;
            case Via::NormalNoGetter: fn.call(zkc_Script_TPFuncSharedNormal, key, setter); break;
        }
    }
    fn.line(5);
    const Value sys = tween::System();
    zk::On(sys)[var::Variable_Global_Set] = zk::MakeMethod(zkc_Anon_50_TZKQ_7_Properties);
    zk::On(sys)[var::Variable_Instance_Set] = zk::MakeMethod(zkc_Anon_51_TZKQ_7_Properties);
    zk::On(sys)[var::Variable_Dot_Notation_Set] = zk::MakeMethod(zkc_Anon_52_TZKQ_7_Properties);
}
