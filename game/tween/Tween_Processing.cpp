// The system unit's processing of tween records: the pre-processing that
// turns a record's raw property list into its property data, applying that
// data at a time, the ends of a tween's time range in its five play modes,
// the raising of events, and the calls over tween sets.
//   ---- Pre-processing
//   ---- Processing
//   ---- Bounds and play modes
//   ---- Events
//   ---- Execution over tween sets
#include "tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

ZK_VARIABLE(_)
ZK_VARIABLE(TZKQ_PropertySetters)
ZK_VARIABLE(TZKQ_PropertyNormals)
ZK_VARIABLE(TZKQ_Variable_Dot_Notation_Set)
ZK_VARIABLE(TZKQ_Variable_Global_Set)
ZK_VARIABLE(TZKQ_Variable_Instance_Set)
ZK_VARIABLE(PropertySetters)
ZK_VARIABLE(PropertyNormals)
ZK_VARIABLE(Variable_Dot_Notation_Set)
ZK_VARIABLE(Variable_Global_Set)
ZK_VARIABLE(Variable_Instance_Set)
ZK_VARIABLE(EventMaps)
ZK_VARIABLE(tween_self)
ZK_VARIABLE(tween_callback_self)
ZK_VARIABLE(tweens)
ZK_VARIABLE(ref)
ZK_VARIABLE(dist)
ZK_BUILTIN_VARIABLE(id)
ZK_BUILTIN_VARIABLE(object_index)
ZK_FUNCTION(abs)
ZK_FUNCTION(array_copy)
ZK_FUNCTION(array_create)
ZK_FUNCTION(array_length)
ZK_FUNCTION(asset_get_index)
ZK_FUNCTION(ds_list_delete)
ZK_FUNCTION(ds_list_find_value)
ZK_FUNCTION(ds_list_size)
ZK_FUNCTION(ds_map_exists)
ZK_FUNCTION(ds_map_find_value)
ZK_FUNCTION(ds_map_set)
ZK_FUNCTION(instance_exists)
ZK_FUNCTION(is_nan)
ZK_FUNCTION(method)
ZK_FUNCTION(method_get_index)
ZK_FUNCTION(object_exists)
ZK_FUNCTION(object_is_ancestor)
ZK_FUNCTION(point_distance)
ZK_FUNCTION(point_distance_3d)
ZK_FUNCTION(script_execute_ext)
ZK_FUNCTION(show_error)
ZK_FUNCTION(sqrt)
ZK_FUNCTION(string)
ZK_FUNCTION(string_byte_at)
ZK_FUNCTION(string_copy)
ZK_FUNCTION(string_count)
ZK_FUNCTION(string_delete)
ZK_FUNCTION(string_length)
ZK_FUNCTION(string_pos)
ZK_FUNCTION(string_replace_all)
ZK_FUNCTION(variable_global_exists)
ZK_FUNCTION(variable_global_get)
ZK_FUNCTION(variable_struct_exists)
ZK_FUNCTION(variable_struct_get)
ZK_FUNCTION(variable_struct_get_names)
ZK_FUNCTION(variable_struct_remove)
ZK_FUNCTION(weak_ref_alive)
ZK_FUNCTION(weak_ref_create)

using zk::Value;

namespace {

Value Undefined() { return Value::Undefined(); }
bool IsUndefined(const RValue& value) { return KindOf(value) == KIND_UNDEFINED || KindOf(value) == KIND_UNSET; }
bool IsNumber(const RValue& value) {
    const uint32_t kind = KindOf(value);
    return kind == KIND_NUMBER || kind == KIND_INT32 || kind == KIND_INT64;
}
bool IsMethod(const RValue& value) {
    return KindOf(value) == KIND_OBJECT && value.pObj && ObjectBase_GetObjectKind(value.pObj) == OBJECT_KIND_METHOD;
}
Value Members(const zk::VariableName& name) { return zk::On(tween::System())[name]; }
// What a record's slot holds as a value: a weak reference's struct.
Value Referred(const Value& held) { return tween::IsStruct(held) ? Value(zk::On(held)[var::ref]) : held; }
// The text is the word (compared whole).
bool IsWord(const Value& text, const char* word) {
    return tween::IsString(text) && text.pRefString && text.pRefString->m_text &&
           std::strcmp(text.pRefString->m_text, word) == 0;
}
void Fail(const zk::Call& fn, const Value& message) { fn.call(fun::show_error, message, Value::Bool(false)); }

// ---- Pre-processing

constexpr const char* kInvalidPrefix = "Invalid tween property prefix! Check preceding struct or object name.";

// A start or destination in its evaluated form: a number stays, [v] is read
// as "@+v" (or "@v" below 0), a text is the value of what it names, "@"
// standing for the property, signed and combined with the part after its
// first operator.
Value Evaluate(zk::Call& fn, const Value& raw, const Value& property, const Value& target, const Value& caller,
               const Value& other, const Value& id) {
    if (IsNumber(raw)) return raw;
    Value text = raw;
    if (tween::IsArray(raw)) {
        const Value v = zk::At(raw, 0);
        text = (v >= 0 ? ZK_STR("@+") : ZK_STR("@")) + fn.call(fun::string, v);
    }
    if (!tween::IsString(text)) return raw;
    fn.line(11);
    text = fn.call(fun::string_replace_all, text, ZK_STR(" "), ZK_STR(""));
    double sign = 1;
    if (fn.call(fun::string_byte_at, text, 1.0) == '-') {
        sign = -1;
        text = fn.call(fun::string_delete, text, 1.0, 1.0);
    }
    const int32_t length = fn.call(fun::string_length, text).Int();
    int32_t symbol = 0, at = 0;
    for (int32_t k = 2; k < length; ++k) {
        const int32_t code = fn.call(fun::string_byte_at, text, static_cast<double>(k)).Int();
        if (code >= 42 && code <= 47 && code != '.') {
            symbol = code;
            at = k;
            break;
        }
    }
    const auto part = [&](const Value& name) {
        return fn.call(zkc_Script_TZKQ_Variable_Get, target, IsWord(name, "@") ? property : name, caller, other);
    };
    // A comma names no operation: reported before tween_self is set, so the
    // error leaves it as it was.
    if (symbol == ',') {
        Fail(fn, ZK_STR("TweenZKQ: Invalid tween value -> ") + raw);
        return raw;
    }
    zk::On(tween::System())[var::tween_self] = id;
    Value result = raw;
    if (symbol != 0) {
        const Value left = part(fn.call(fun::string_copy, text, 1.0, static_cast<double>(at - 1)));
        const Value right = part(fn.call(fun::string_copy, text, static_cast<double>(at + 1), static_cast<double>(length)));
        const Value signedLeft = sign * left;
        switch (symbol) {
            case '+': result = signedLeft + right; break;
            case '-': result = signedLeft - right; break;
            case '*': result = signedLeft * right; break;
            default: result = signedLeft / right; break;
        }
    } else {
        result = sign * part(text);
    }
    zk::On(tween::System())[var::tween_self] = Undefined();
    return result;
}

// The first member of holder named `name` that is not undefined, looked for
// in the first holder and then the second.
Value MemberIn(const zk::Call& fn, const Value& first, const Value& second, const Value& name) {
    Value found = tween::MemberOf(fn, first, name);
    if (IsUndefined(found)) found = tween::MemberOf(fn, second, name);
    return found;
}

// A variable of an owner by a dotted path: the extra data [owner, name,
// [S, D] or undefined, undefined] of the dot-notation setter; the global
// setter for "global.name". A path of three or more segments resolves its
// first segment on the target or caller and looks the rest up there, for
// this property only.
void DotNotation(zk::Call& fn, Value& data, int32_t k, const Value& property, Value target, const Value& caller,
                 const Value& other, const Value& normals, const Value& start, const Value& destination) {
    fn.line(21);
    Value path = property;
    Value pos = fn.call(fun::string_pos, ZK_STR("."), path);
    if (fn.call(fun::string_count, ZK_STR("."), path) > 1) {
        const Value first = MemberIn(fn, target, caller, fn.call(fun::string_copy, path, 1.0, pos - 1.0));
        if (!IsUndefined(first)) target = first;
        path = fn.call(fun::string_delete, path, 1.0, pos);
        pos = fn.call(fun::string_pos, ZK_STR("."), path);
    }
    const Value head = fn.call(fun::string_copy, path, 1.0, pos - 1.0);
    fn.line(22);
    // The first of: the target's or caller's member, a global that exists
    // (whatever it holds), an object's first instance.
    Value owner = MemberIn(fn, target, caller, head);
    bool matched = !IsUndefined(owner);
    if (!matched && fn.call(fun::variable_global_exists, head)) {
        owner = fn.call(fun::variable_global_get, head);
        matched = true;
    }
    if (matched) {
        owner = tween::HeldOwner(fn, owner);
    } else {
        const Value asset = fn.call(fun::asset_get_index, head);
        if (asset >= 0 && fn.call(fun::object_exists, asset)) {
            owner = zk::On(asset)[var::id];
            matched = true;
        }
    }
    if (!matched) {
        fn.line(23);
        const bool global = IsWord(head, "global"), self = IsWord(head, "self"), others = IsWord(head, "other");
        if (!global && !self && !others) return Fail(fn, ZK_STR(kInvalidPrefix));
        if (fn.call(fun::string_count, ZK_STR("."), path) >= 2) {
            path = fn.call(fun::string_delete, path, 1.0, global ? 7.0 : self ? 5.0 : 6.0);
            pos = fn.call(fun::string_pos, ZK_STR("."), path);
            const Value name = fn.call(fun::string_copy, path, 1.0, pos - 1.0);
            owner = global ? fn.call(fun::variable_global_get, name)
                           : tween::MemberOf(fn, self ? caller : other, name);
            // Anything but a struct stands for what its id reads (an
            // object's first instance, an instance's own id).
            owner = tween::IsStruct(owner) ? fn.call(fun::weak_ref_create, owner) : Value(zk::On(owner)[var::id]);
        } else if (global) {
            zk::Store(data, 1 + 4 * k, Members(var::Variable_Global_Set));
            zk::Store(data, 4 + 4 * k, fn.call(fun::string_copy, path, pos + 1.0, 100.0));
            return;
        } else {
            owner = tween::IsStruct(self ? caller : other) ? fn.call(fun::weak_ref_create, self ? caller : other)
                                                            : (self ? caller : other);
        }
    }
    fn.line(24);
    const Value name = fn.call(fun::string_copy, path, pos + 1.0, 100.0);
    Value extra = fn.call(fun::array_create, 4.0, Undefined());
    zk::Store(extra, 0, owner);
    zk::Store(extra, 1, name);
    if (fn.call(fun::ds_map_exists, normals, name)) {
        Value ends = zk::NewArray();
        zk::Store(ends, 0, start);
        zk::Store(ends, 1, destination);
        zk::Store(extra, 2, ends);
        zk::Store(data, 2 + 4 * k, 0.0);
        zk::Store(data, 3 + 4 * k, 1.0);
    }
    zk::Store(data, 4 + 4 * k, extra);
}

// The duration a duration struct gives over the changes of the property
// data; undefined (with the error raised) for a key that is none of the six.
Value DurationOf(zk::Call& fn, Value rule, const Value& data) {
    fn.line(31);
    const int32_t n = zk::At(data, 0).Int();
    // The count as given (a fraction takes the properties below it), but
    // never past the properties there are.
    Value u(static_cast<double>(n));
    if (fn.call(fun::variable_struct_exists, rule, ZK_STR("use"))) {
        const Value use = fn.call(fun::variable_struct_get, rule, ZK_STR("use"));
        if (!(use > u)) u = use;
        fn.call(fun::variable_struct_remove, rule, ZK_STR("use"));
    }
    const Value names = fn.call(fun::variable_struct_get_names, rule);
    const Value key = fn.call(fun::array_length, names) > 0 ? zk::At(names, 0) : ZK_STR("");
    static const char* const kKeys[] = {"dist", "avg", "weight", "sum", "max", "min"};
    int32_t which = -1;
    for (int32_t k = 0; k < 6; ++k)
        if (IsWord(key, kKeys[k])) which = k;
    if (which < 0) {
        Fail(fn, ZK_STR("TweenZKQ: Invalid duration key supplied -> {") + key + ZK_STR(": }"));
        return Undefined();
    }
    fn.line(32);
    const Value speed = fn.call(fun::variable_struct_get, rule, key);
    const auto at = [&](int32_t j) { return zk::At(data, 3 + 4 * j); };
    std::vector<double> change;
    for (int32_t j = 0; Value(static_cast<double>(j)) < u; ++j) change.push_back(at(j).Real());
    double sum = 0, squares = 0;
    for (double c : change) {
        sum += std::fabs(c);
        squares += c * c;
    }
    switch (which) {
        case 0: {
            if (u == 1.0) return fn.call(fun::abs, at(0) / speed);
            // Two and three changes go through the distance built-ins, which
            // work in single precision.
            if (u == 2.0) return fn.call(fun::point_distance, 0.0, 0.0, at(0), at(1)) / speed;
            if (u == 3.0) return fn.call(fun::point_distance_3d, 0.0, 0.0, 0.0, at(0), at(1), at(2)) / speed;
            return fn.call(fun::sqrt, Value(squares)) / speed;
        }
        case 1: return Value(sum) / u / speed;
        case 2: {
            Value total(0.0);
            for (double c : change) total += fn.call(fun::abs, Value(c) / speed * c / sum);
            return total;
        }
        case 3: return Value(sum) / speed;
        default: {
            // The first property starts the pick, whatever the count.
            if (n <= 0) return Value(0.0);
            double pick = std::fabs(at(0).Real());
            for (double c : change)
                if (which == 4 ? std::fabs(c) > pick : std::fabs(c) < pick) pick = std::fabs(c);
            return Value(pick) / speed;
        }
    }
}

}  // namespace

// TZKQ_TweenPreprocess(tween) — the record's raw property list (property,
// start, destination, ...) becomes its property data [n, setter, start,
// change, extra, ...]: every start and destination evaluated against the
// target now, every property's setter chosen (a modifier's, the target's
// own "$" member, a registered one, a dotted path's, the target's variable
// or a global); then a speed-based duration becomes a duration, the
// duration is kept above 0 and the time amount sets the start time.
ZK_SCRIPT(TZKQ_TweenPreprocess) {
    fn.line(1);
    const zk::Statics statics = zk::StaticsOf(zkc_Script_TZKQ_TweenPreprocess_code);
    if (Value(statics[var::_]).Kind() == KIND_UNSET) {
        statics[var::_] = fn.call(zkc_Script_TZKQ_Begin);
        // The system's maps and generic setters as the first call finds
        // them, for the rest of the run: keys added to the maps later are
        // seen, a map or setter put in their place is not.
        statics[var::TZKQ_PropertySetters] = Members(var::PropertySetters);
        statics[var::TZKQ_PropertyNormals] = Members(var::PropertyNormals);
        statics[var::TZKQ_Variable_Dot_Notation_Set] = Members(var::Variable_Dot_Notation_Set);
        statics[var::TZKQ_Variable_Global_Set] = Members(var::Variable_Global_Set);
        statics[var::TZKQ_Variable_Instance_Set] = Members(var::Variable_Instance_Set);
    }
    Value record = fn.arg(0);
    const Value setters = statics[var::TZKQ_PropertySetters];
    const Value normals = statics[var::TZKQ_PropertyNormals];
    fn.line(2);
    const Value target = Referred(zk::At(record, tween::kTarget));
    const Value caller = Referred(zk::At(record, tween::kCaller));
    const Value other = Referred(zk::At(record, tween::kCallerOther));
    const Value id = zk::At(record, tween::kId);
    fn.line(3);
    const Value raw = zk::At(record, tween::kRawPropertyData);
    const int32_t length = tween::IsArray(raw) ? fn.call(fun::array_length, raw).Int() : 0;
    Value copy = fn.call(fun::array_create, static_cast<double>(length));
    if (length > 0) fn.call(fun::array_copy, copy, 0.0, raw, 0.0, static_cast<double>(length));
    const int32_t n = length / 3;
    fn.line(4);
    Value data = fn.call(fun::array_create, 1.0 + 4.0 * n, Undefined());
    zk::Store(data, 0, static_cast<double>(n));
    for (int32_t i = 0; i < n; ++i) {
        fn.line(5);
        const Value property = zk::At(copy, 3 * i);
        for (int32_t end = 1; end <= 2; ++end)
            zk::Store(copy, 3 * i + end, Evaluate(fn, zk::At(copy, 3 * i + end), property, target, caller, other, id));
        const Value start = zk::At(copy, 3 * i + 1);
        const Value destination = zk::At(copy, 3 * i + 2);
        const int32_t k = 1 + 4 * i;
        fn.line(6);
        if (tween::IsArray(property)) {
            // A modifier [key, data]: a normalised one gets its ends in its
            // data, which the raw list shares.
            const Value key = zk::At(property, 0);
            Value modifierData = zk::At(property, 1);
            zk::Store(data, k, fn.call(fun::ds_map_find_value, setters, key));
            if (fn.call(fun::ds_map_exists, normals, key)) {
                zk::Store(data, k + 1, 0.0);
                zk::Store(data, k + 2, 1.0);
                zk::Store(modifierData, 1, start);
                zk::Store(modifierData, 2, destination);
            } else {
                zk::Store(data, k + 1, start);
                zk::Store(data, k + 2, destination - start);
            }
            zk::Store(data, k + 3, modifierData);
            continue;
        }
        zk::Store(data, k + 1, start);
        zk::Store(data, k + 2, destination - start);
        if (tween::IsString(property)) {
            const Value own = tween::MemberOf(fn, target, ZK_STR("$") + property);
            if (!IsUndefined(own)) {
                zk::Store(data, k, own);
                zk::Store(data, k + 3, property);
                continue;
            }
        }
        if (fn.call(fun::ds_map_exists, setters, property)) {
            zk::Store(data, k, fn.call(fun::ds_map_find_value, setters, property));
            if (fn.call(fun::ds_map_exists, normals, property)) {
                Value ends = zk::NewArray();
                zk::Store(ends, 0, start);
                zk::Store(ends, 1, destination);
                zk::Store(data, k + 1, 0.0);
                zk::Store(data, k + 2, 1.0);
                zk::Store(data, k + 3, ends);
            }
            continue;
        }
        if (tween::IsString(property) && fn.call(fun::string_pos, ZK_STR("."), property) != 0) {
            zk::Store(data, k, statics[var::TZKQ_Variable_Dot_Notation_Set].Get());
            DotNotation(fn, data, i, property, target, caller, other, normals, start, destination);
            continue;
        }
        const bool held = !IsUndefined(tween::MemberOf(fn, target, property));
        zk::Store(data, k, statics[held ? var::TZKQ_Variable_Instance_Set : var::TZKQ_Variable_Global_Set].Get());
        zk::Store(data, k + 3, property);
    }
    fn.line(8);
    zk::Store(record, tween::kPropertyData, data);
    fn.line(9);
    Value duration = zk::At(record, tween::kDuration);
    if (tween::IsArray(duration) && fn.call(fun::array_length, duration) == 1)
        duration = zk::Struct{{var::dist, zk::At(duration, 0)}};
    if (tween::IsStruct(duration)) {
        duration = DurationOf(fn, duration, data);
        if (IsUndefined(duration)) return;
        zk::Store(record, tween::kDuration, duration);
    }
    fn.line(10);
    // is_nan also holds for undefined and for a text that is no number; it
    // is asked first, as such a text cannot be compared with 0.
    if (fn.call(fun::is_nan, duration) || duration <= 0) zk::Store(record, tween::kDuration, 0.000000001);
    fn.line(11);
    if (zk::At(record, tween::kAmount) > 0)
        zk::Store(record, tween::kTime, zk::At(record, tween::kAmount) * zk::At(record, tween::kDuration));
}

// ---- Processing

// TZKQ_TweenProcess(tween, time, data, target) — the property data applied
// at the time: the ease evaluated once, every setter called in order.
ZK_SCRIPT(TZKQ_TweenProcess) {
    fn.line(1);
    tween::ApplyProperties(fn, fn.arg(0), fn.arg(1), fn.arg(2), fn.arg(3));
}

// ---- Bounds and play modes

namespace {

void Process(const zk::Call& fn, const Value& record, const Value& time, const Value& target) {
    fn.call(zkc_Script_TZKQ_TweenProcess, record, time, zk::At(record, tween::kPropertyData), target);
}
void Raise(const zk::Call& fn, const Value& record, double event) {
    fn.call(zkc_Script_TZKQ_ExecuteEvent, record, event);
}
// The reversal: direction and scale negated.
void Reverse(Value& record) {
    zk::Store(record, tween::kDirection, -zk::At(record, tween::kDirection));
    zk::Store(record, tween::kScale, -zk::At(record, tween::kScale));
}
// The finish at time x: stopped, the values for x, the finish event, then
// the destroy flag as the finish callbacks left it.
void Finish(const zk::Call& fn, Value& record, const Value& x, const Value& target) {
    zk::Store(record, tween::kTime, x);
    zk::Store(record, tween::kState, tween::kStopped);
    Process(fn, record, x, target);
    Raise(fn, record, 1);
    if (zk::At(record, tween::kDestroyFlag)) fn.call(zkc_Script_TweenDestroy, record);
}

// The rest of the bound reached: the record's "rest" when a number, the
// element of that bound (0 the start, 1 the end) of a pair. Writes go where
// the rest was read from.
struct Rest {
    Value& record;
    int32_t bound;
    Value get() const {
        const Value rest = zk::At(record, tween::kRest);
        return tween::IsArray(rest) ? zk::At(rest, bound) : rest;
    }
    void set(const Value& value) const {
        Value rest = zk::At(record, tween::kRest);
        if (tween::IsArray(rest)) zk::Store(rest, bound, value);
        else zk::Store(record, tween::kRest, value);
    }
};

// Loop and repeat at either bound, bounce and patrol at theirs after the
// rest: rests while within the rest period (false), else continues (true).
bool RestOver(const zk::Call& fn, const Value& record, const Rest& rest, const Value& t, const Value& d, bool end,
              const Value& target) {
    if (rest.get() > 0) {
        rest.set(-rest.get());
        Process(fn, record, end ? d : Value(0.0), target);
        Raise(fn, record, 11);
    }
    if (t < d - rest.get() && t > rest.get()) {
        Raise(fn, record, 12);
        return false;
    }
    return true;
}

}  // namespace

// TZKQ_TweenHasReachedBounds(tween, target, time, scaledDelta) — a tween
// whose new time left the range between 0 and its duration: by its mode it
// finishes, rests at the bound, or continues (back again, from the other
// end, or repeating from its end values).
ZK_SCRIPT(TZKQ_TweenHasReachedBounds) {
    fn.line(1);
    Value record = fn.arg(0);
    const Value& target = fn.arg(1);
    const Value t = fn.arg(2);
    if (zk::At(record, tween::kScale) == 0 || zk::At(zk::At(record, tween::kGroupScale), 0) == 0 ||
        (zk::At(record, tween::kDelta) && fn.arg(3) == 0))
        return;
    fn.line(2);
    const Value mode = zk::At(record, tween::kMode);
    const Value d = zk::At(record, tween::kDuration);
    const bool end = t > 0;
    const Rest rest{record, end ? 1 : 0};
    const auto count = [&]() { return zk::At(record, tween::kContinueCount); };
    if (mode == 0) {
        fn.line(3);
        return Finish(fn, record, end ? d : Value(0.0), target);
    }
    if (mode == 1) {
        fn.line(4);
        if (!end) {
            zk::Store(record, tween::kTime, 0.0);
            Reverse(record);
            zk::Store(record, tween::kState, tween::kStopped);
            Process(fn, record, 0.0, target);
            Raise(fn, record, 1);
            if (zk::At(record, tween::kDestroyFlag)) fn.call(zkc_Script_TweenDestroy, record);
            return;
        }
        zk::Store(record, tween::kTime, t);
        if (rest.get() > 0) {
            rest.set(-rest.get());
            Process(fn, record, d, target);
            Raise(fn, record, 11);
        }
        if (t < d - rest.get()) return Raise(fn, record, 12);
        rest.set(-rest.get());
        zk::Store(record, tween::kTime, d * 2.0 + rest.get() - t);
        fn.call(zkc_Script_TZKQ_TweenBoundsSwap, record);
        Reverse(record);
        Process(fn, record, zk::At(record, tween::kTime), target);
        return Raise(fn, record, 5);
    }
    if (mode == 2) {
        fn.line(5);
        if (count() == 0) {
            Reverse(record);
            return Finish(fn, record, end ? d : Value(0.0), target);
        }
        zk::Store(record, tween::kTime, t);
        if (IsNumber(zk::At(record, tween::kRest)))
            zk::Store(record, tween::kRest, fn.call(fun::array_create, 2.0, zk::At(record, tween::kRest)));
        if (!RestOver(fn, record, rest, t, d, end, target)) return;
        zk::Store(record, tween::kContinueCount, count() - 1.0);
        rest.set(-rest.get());
        zk::Store(record, tween::kTime, end ? d * 2.0 + rest.get() - t : fn.call(fun::abs, t) - rest.get());
        fn.call(zkc_Script_TZKQ_TweenBoundsSwap, record);
        Reverse(record);
        Process(fn, record, zk::At(record, tween::kTime), target);
        return Raise(fn, record, 5);
    }
    if (mode == 3 || mode == tween::kModeRepeat) {
        fn.line(6);
        if (count() == 0) return Finish(fn, record, d, target);
        zk::Store(record, tween::kTime, t);
        if (!RestOver(fn, record, rest, t, d, end, target)) return;
        zk::Store(record, tween::kContinueCount, count() - 1.0);
        rest.set(-rest.get());
        zk::Store(record, tween::kTime, end ? t - d - rest.get() : t + d + rest.get());
        fn.call(zkc_Script_TZKQ_TweenBoundsSwap, record);
        if (mode == tween::kModeRepeat) {
            fn.line(7);
            Value data = zk::At(record, tween::kPropertyData);
            const int32_t m = fn.call(fun::array_length, data).Int() / 4;
            for (int32_t k = 0; k < m; ++k) {
                const Value shifted = end ? zk::At(data, 2 + 4 * k) + zk::At(data, 3 + 4 * k)
                                          : zk::At(data, 2 + 4 * k) - zk::At(data, 3 + 4 * k);
                zk::Store(data, 2 + 4 * k, shifted);
            }
        }
        Process(fn, record, zk::At(record, tween::kTime), target);
        return Raise(fn, record, 5);
    }
    fn.line(8);
    Fail(fn, ZK_STR("Invalid Tween Mode! --> Forcing TWEEN_MODE_ONCE"));
    zk::Store(record, tween::kMode, 0.0);
}

// TZKQ_TweenBoundsSwap(tween) — a tween given two durations or two eases
// takes the other one: the first when it holds something else, else the
// second (a switch to the second duration in bounce or patrol moves the
// time by the difference). Methods count as the same by their function.
ZK_SCRIPT(TZKQ_TweenBoundsSwap) {
    fn.line(1);
    Value record = fn.arg(0);
    const Value durations = zk::At(record, tween::kDurationPair);
    if (tween::IsArray(durations)) {
        const Value first = zk::At(durations, 0), second = zk::At(durations, 1);
        if (zk::At(record, tween::kDuration) != first) {
            zk::Store(record, tween::kDuration, first);
        } else {
            zk::Store(record, tween::kDuration, second);
            if (zk::At(record, tween::kMode) <= 2)
                zk::Store(record, tween::kTime, zk::At(record, tween::kTime) + (second - first));
        }
    }
    fn.line(2);
    const Value eases = zk::At(record, tween::kEasePair);
    if (!tween::IsArray(eases)) return;
    const Value first = zk::At(eases, 0);
    Value ease = zk::At(record, tween::kEase);
    Value compared = first;
    if (IsMethod(ease)) ease = fn.call(fun::method_get_index, ease);
    if (IsMethod(first)) compared = fn.call(fun::method_get_index, first);
    bool same;
    if (IsNumber(ease) && IsNumber(compared)) same = ease == compared;
    else if (KindOf(ease) != KindOf(compared)) same = false;
    else if (KindOf(ease) == KIND_OBJECT) same = ease.pObj == compared.pObj;
    else if (tween::IsArray(ease)) same = ease.pArray == compared.pArray;
    else same = ease == compared;
    zk::Store(record, tween::kEase, same ? zk::At(eases, 1) : first);
}

// ---- Events

// TZKQ_ExecuteEvent(tween, event) — marks the event as just happened for
// the tween's id and calls the event's enabled callbacks, each bound to its
// live target with its own arguments; invalidated callbacks leave the list
// as they are met. The number of calls is fixed before the first.
ZK_SCRIPT(TZKQ_ExecuteEvent) {
    fn.line(1);
    const zk::Statics statics = zk::StaticsOf(zkc_Script_TZKQ_ExecuteEvent_code);
    if (Value(statics[var::_]).Kind() == KIND_UNSET) statics[var::_] = fn.call(zkc_Script_SharedTweener);
    const Value& record = fn.arg(0);
    const Value& event = fn.arg(1);
    const Value sys = tween::System();
    fn.line(2);
    const Value id = zk::At(record, tween::kId);
    // A destroyed record has no id to mark.
    if (!IsUndefined(id)) fn.call(fun::ds_map_set, zk::At(zk::On(sys)[var::EventMaps].Get(), event.Int()), id, 0.0);
    fn.line(3);
    const Value map = zk::At(record, tween::kEventsMap);
    if (map == tween::kNoEvents || !fn.call(fun::ds_map_exists, map, event)) return;
    fn.line(5);
    zk::On(sys)[var::tween_self] = id;
    fn.line(6);
    const Value list = fn.call(fun::ds_map_find_value, map, event);
    // The list's switch times its number of records, truncated: a number or
    // a bool scales the passes (0.5 over three records makes one, 2 makes
    // six, reaching records added meanwhile); any other switch is read as a
    // truth value.
    const Value toggle = fn.call(fun::ds_list_find_value, list, 0.0);
    const int32_t records = fn.call(fun::ds_list_size, list).Int() - 1;
    const uint32_t kind = KindOf(toggle);
    const int32_t passes = IsNumber(toggle) || kind == KIND_BOOL
                               ? Real_TruncateToInt32(toggle.Real() * static_cast<double>(records))
                               : static_cast<bool>(toggle) ? records : 0;
    int32_t position = 0;
    for (int32_t pass = 0; pass < passes; ++pass) {
        fn.line(7);
        ++position;
        const Value callback = fn.call(fun::ds_list_find_value, list, static_cast<double>(position));
        if (!tween::IsArray(callback)) continue;
        if (IsUndefined(zk::At(callback, 0))) {
            fn.call(fun::ds_list_delete, list, static_cast<double>(position));
            --position;
            continue;
        }
        if (!zk::At(callback, 1)) continue;
        Value on = zk::At(callback, 2);
        if (tween::IsStruct(on)) {
            if (!fn.call(fun::weak_ref_alive, on)) continue;
            on = zk::On(on)[var::ref];
        } else if (!fn.call(fun::instance_exists, on)) {
            continue;
        }
        zk::On(sys)[var::tween_callback_self] = callback;
        fn.line(8);
        const int32_t count = fn.call(fun::array_length, callback).Int() - 4;
        if (count < 0 || count > 24) {
            fn.call(fun::show_error,
                    ZK_STR("Callback maximum argument count exceeded! In TZKQ_9_Settings, please set ( #macro "
                           "TZKQ_SUPPORT_LEGACY false ) to allow unlimited callback arguments."),
                    Value::Bool(true));
            continue;
        }
        const Value bound = fn.call(fun::method, on, zk::At(callback, 3));
        std::vector<Value> arguments;
        arguments.reserve(count);
        for (int32_t a = 0; a < count; ++a) arguments.push_back(zk::At(callback, 4 + a));
        std::vector<RValue*> pointers;
        for (Value& argument : arguments) pointers.push_back(&argument);
        Value result = Undefined();
        CallMethodValue(static_cast<CInstance*>(fn.self), static_cast<CInstance*>(fn.other), &result, count, &bound, pointers.data());
    }
    fn.line(9);
    zk::On(sys)[var::tween_self] = Undefined();
}

// ---- Execution over tween sets

namespace {

// The walk of TZKQ_TweensExecute and TZKQ_TweensExecuteBool: the script
// called with each selected tween's record and the extra arguments; the
// boolean walk stops at the first call that answers true.
class SetWalk {
public:
    SetWalk(zk::Call& fn, bool boolean) : m_fn(fn), m_boolean(boolean) {
        m_script = fn.arg(1);
        m_arguments = zk::NewArray();
        zk::Store(m_arguments, 0, Undefined());
        for (int32_t i = 2; i < fn.argCount(); ++i) zk::Store(m_arguments, i - 1, fn.arg(i));
    }

    // True when a boolean walk found its answer.
    bool Run() {
        zk::Call& fn = m_fn;
        const Value selector = fn.arg(0);
        const Value tweens = zk::On(fn.call(zkc_Script_SharedTweener))[var::tweens];
        fn.line(2);
        if (fn.call(fun::variable_struct_exists, selector, ZK_STR("target"))) {
            const Value value = fn.call(fun::variable_struct_get, selector, ZK_STR("target"));
            const int32_t count = fn.call(fun::ds_list_size, tweens).Int();
            for (int32_t i = 0; i < count; ++i) {
                const Value record = fn.call(fun::ds_list_find_value, tweens, static_cast<double>(i));
                const Value held = zk::At(record, tween::kTarget);
                if (!Exists(held)) continue;
                if (tween::IsArray(value)) {
                    const int32_t entries = fn.call(fun::array_length, value).Int();
                    for (int32_t e = 0; e < entries; ++e) {
                        const Value entry = zk::At(value, e);
                        if (Matches(held, Self(entry, selector), true) && Visit(record)) return true;
                    }
                } else if (IsNumber(value) && value == tween::kAll ? true : Matches(held, Self(value, selector), false)) {
                    if (Visit(record)) return true;
                }
            }
        }
        fn.line(3);
        const Value group = fn.call(fun::variable_struct_get, selector, ZK_STR("group"));
        if (!IsUndefined(group)) {
            const int32_t count = fn.call(fun::ds_list_size, tweens).Int();
            for (int32_t i = 0; i < count; ++i) {
                const Value record = fn.call(fun::ds_list_find_value, tweens, static_cast<double>(i));
                if (IsNumber(group)) {
                    if (zk::At(record, tween::kGroup) == group && Exists(zk::At(record, tween::kTarget)) && Visit(record))
                        return true;
                    continue;
                }
                const int32_t entries = tween::IsArray(group) ? fn.call(fun::array_length, group).Int() : 0;
                for (int32_t e = 0; e < entries; ++e)
                    if (zk::At(record, tween::kGroup) == zk::At(group, e) && Exists(zk::At(record, tween::kTarget)) &&
                        Visit(record))
                        return true;
            }
        }
        fn.line(4);
        const Value ids = fn.call(fun::variable_struct_get, selector, ZK_STR("tween"));
        if (!IsUndefined(ids)) {
            if (!tween::IsArray(ids)) {
                if (VisitId(ids)) return true;
            } else {
                const int32_t entries = fn.call(fun::array_length, ids).Int();
                for (int32_t e = 0; e < entries; ++e)
                    if (VisitId(zk::At(ids, e))) return true;
            }
        }
        fn.line(5);
        const Value list = fn.call(fun::variable_struct_get, selector, ZK_STR("list"));
        if (!IsUndefined(list)) {
            const bool array = tween::IsArray(list);
            const int32_t entries = array ? fn.call(fun::array_length, list).Int() : fn.call(fun::ds_list_size, list).Int();
            for (int32_t e = 0; e < entries; ++e)
                if (VisitId(array ? zk::At(list, e) : fn.call(fun::ds_list_find_value, list, static_cast<double>(e))))
                    return true;
        }
        return false;
    }

private:
    bool Exists(const Value& held) const { return static_cast<bool>(m_fn.call(zkc_Script_TZKQ_TargetExists, held)); }
    // An entry equal to the selector itself names the calling self.
    Value Self(const Value& entry, const Value& selector) const {
        if (KindOf(entry) == KIND_OBJECT && KindOf(selector) == KIND_OBJECT && entry.pObj == selector.pObj)
            return m_fn.self.AsValue();
        return entry;
    }
    // A tween's target against a selector's target value: a struct target
    // only by the struct itself; an instance target by an instance, its
    // object or an ancestor of its object (never by a struct).
    bool Matches(const Value& held, const Value& wanted, bool fromArray) const {
        const zk::Call& fn = m_fn;
        if (tween::IsStruct(held)) {
            return tween::IsStruct(wanted) && Value(zk::On(held)[var::ref]).pObj == wanted.pObj;
        }
        if (tween::IsStruct(wanted)) return false;
        const bool present = static_cast<bool>(fn.call(fun::instance_exists, wanted));
        if (fromArray && !present) return false;
        // One value is taken by its id even when its instance is deactivated
        // (an id or object naming nothing reads as nothing); a value that
        // cannot stand for an instance is not read.
        const uint32_t kind = KindOf(wanted);
        const int32_t refType = kind == KIND_REF ? static_cast<int32_t>(wanted.v64 >> 32) : 0;
        const bool readable = present || (IsNumber(wanted) && wanted >= 0) || kind == KIND_OBJECT ||
                              refType == REFTYPE_INSTANCE || refType == REFTYPE_OBJECT;
        if (readable && held == Value(zk::On(wanted)[var::id])) return true;
        // Only a value naming an object is tested as one: an instance is never an object.
        return tween::OfObject(fn, held, wanted);
    }
    bool VisitId(const Value& id) {
        const Value record = m_fn.call(zkc_Script_TZKQ_FetchTween, id);
        return tween::IsArray(record) && Exists(zk::At(record, tween::kTarget)) && Visit(record);
    }
    bool Visit(const Value& record) {
        zk::Store(m_arguments, 0, record);
        const Value result = m_fn.call(fun::script_execute_ext, m_script, m_arguments);
        return m_boolean && static_cast<bool>(result);
    }

    zk::Call& m_fn;
    bool m_boolean;
    Value m_script;
    Value m_arguments;
};

}  // namespace

// TZKQ_TweensExecute(selector, script, ...) — the script called once per
// tween the selector names (by target, group, tween id and list of ids, in
// that order), with the tween's record and the extra arguments.
ZK_SCRIPT(TZKQ_TweensExecute) {
    fn.line(1);
    SetWalk(fn, false).Run();
}

// TZKQ_TweensExecuteBool(selector, script, ...) — the same walk, answering
// true at the first call that answers true, else false.
ZK_SCRIPT(TZKQ_TweensExecuteBool) {
    fn.line(1);
    fn.ret(Value::Bool(SetWalk(fn, true).Run()));
}
