// The compiled-code kit: compiled functions and what they do. A compiled
// function is defined with one of the macros below and gets a zk::Call named
// `fn`: its call frame (linked for the function's life, with the current
// line), self and other, its arguments and its result, and the calls, member
// accesses and makers it uses.
//
//   ZK_SCRIPT(get_rank) {                       // function get_rank(score)
//       fn.line(1);
//       if (fn.arg(0) >= 100) return fn.ret(ZK_STR("A"));
//       fn.line(2);
//       fn.ret(ZK_STR("B"));
//   }
//
// Members by bound slot: fn.self[var::mHealth] -= 1; zk::On(target)[var::x];
// zk::global[var::gScore]; fn.builtin(var::room). Calls: fn.call(zkc_Script_f,
// ...) for a compiled function, fn.call(fun::abs, ...) for a built-in by
// index, fn.callValue(value, ...) and fn.callOn(target, var::method, ...) for
// method values.
#pragma once
#include "Code/Code_Variable.h"
#include "Code/VM_ExecCall.h"
#include "Code/VM_ExecCompiled.h"
#include "Code/ZK_KitNames.h"
#include "Code/ZK_KitValue.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Object.h"
#include "Variable/Variable_BuiltIn.h"
#include "multiplayer/Rollback.h"

#include <cstddef>
#include <initializer_list>
#include <new>
#include <type_traits>

namespace zk {

inline CObjectBase* AsObject(CInstance* instance) { return reinterpret_cast<CObjectBase*>(instance); }
inline CInstance* AsInstance(CObjectBase* object) { return reinterpret_cast<CInstance*>(object); }

// An object value (kind 6) of the object.
inline Value ObjectValue(CObjectBase* object) {
    RValue raw;
    raw.pObj = object;
    raw.flags = 0;
    raw.kind = KIND_OBJECT;
    return Value(raw);
}

// The collector's context for a nested store: the object is on top of the
// context stack for the guard's life (the stack is put back to its depth
// also when a script exception passes).
using ContextGuard = GCContextScope;

namespace detail {

constexpr RValue MakeUndefined() {
    RValue value{};
    value.kind = KIND_UNDEFINED;
    return value;
}
// What a parameter beyond the given arguments reads.
inline constexpr RValue kMissingArgument = MakeUndefined();

// The argument pointers of one call: values are passed in place, numbers and
// member reads through cells of the pack, released when it ends.
template <size_t N>
class Args {
public:
    template <class... A>
    explicit Args(const A&... values) {
        size_t i = 0;
        try {
            (Put(i++, values), ...);
        } catch (...) {
            Release();  // a member read failed: the cells made so far
            throw;
        }
    }
    ~Args() { Release(); }
    Args(const Args&) = delete;
    Args& operator=(const Args&) = delete;

    RValue** Pointers() { return N ? m_pointers : nullptr; }
    static constexpr int32_t Count() { return static_cast<int32_t>(N); }

private:
    RValue& Cell(size_t i) { return reinterpret_cast<RValue*>(m_cells)[i]; }
    void Release() {
        for (size_t i = 0; i < N; ++i)
            if (m_owned[i]) RValue_Free(&Cell(i));
    }
    void Put(size_t i, const RValue& value) { m_pointers[i] = const_cast<RValue*>(&value); }
    void Put(size_t i, double number) {
        RValue& cell = Cell(i);
        cell.val = number;
        cell.flags = 0;
        cell.kind = KIND_NUMBER;
        m_pointers[i] = &cell;
    }
    template <class T>
        requires(!std::is_base_of_v<RValue, T> && !std::is_arithmetic_v<T>)
    void Put(size_t i, const T& proxy) {
        new (&Cell(i)) Value(Value(proxy));
        m_owned[i] = true;
        m_pointers[i] = &Cell(i);
    }

    RValue* m_pointers[N ? N : 1];
    alignas(RValue) unsigned char m_cells[(N ? N : 1) * sizeof(RValue)];
    bool m_owned[N ? N : 1] = {};
};

// A call by function id: a built-in by index, an extension function, or
// (scripts and ids that name nothing) a value call of the id, which reports
// an invalid one.
inline void CallId(CInstance* self, CInstance* other, RValue* result, int32_t argc, int32_t id, RValue** args) {
    if (id >= 0 && id < g_BuiltinFunctionCount) {
        CallBuiltinByIndex(self, other, result, argc, id, args);
    } else if (id >= FUNCTION_ID_EXTENSION_BASE) {
        Extension_CallById(self, other, result, argc, id, args);
    } else {
        Value callee(static_cast<double>(id));
        CallMethodValue(self, other, result, argc, &callee, args);
    }
}

// The object's own cell of a member that is not an instance built-in and
// holds no property object, or null (no own cell, a built-in, a property):
// the accesses that need nothing but the cell take it directly.
inline RValue* PlainOwnCell(CObjectBase* object, int32_t slot) {
    if (object->m_objectKind == OBJECT_KIND_INSTANCE && slot < g_BuiltinVariableCount) return nullptr;
    // While a rollback game guards managed instances, writes to instances
    // take the full way, which checks them.
    if (g_RollbackWriteChecks && object->m_objectKind == OBJECT_KIND_INSTANCE) return nullptr;
    RValue* cell = object->FindOwnVar(slot);
    if (cell && KindOf(*cell) == KIND_OBJECT && cell->pObj && cell->pObj->m_objectKind == OBJECT_KIND_PROPERTY)
        return nullptr;
    return cell;
}

// The cell a whole read of an object's member copies as it stands: the
// object's own, else the nearest prototype's (a struct's methods live on its
// static struct); null for an instance built-in, a property, an array (whose
// read also stamps it) or a member found nowhere, which take the full way.
inline RValue* PlainReadCell(CObjectBase* object, int32_t slot) {
    if (object->m_objectKind == OBJECT_KIND_INSTANCE && slot < g_BuiltinVariableCount) return nullptr;
    RValue* cell = object->FindOwnVar(slot);
    for (CObjectBase* level = object->m_prototype; !cell && level; level = level->m_prototype)
        cell = level->FindOwnVar(slot);
    if (!cell || KindOf(*cell) == KIND_ARRAY) return nullptr;
    if (KindOf(*cell) == KIND_OBJECT && cell->pObj && cell->pObj->m_objectKind == OBJECT_KIND_PROPERTY)
        return nullptr;
    return cell;
}

inline bool HoldsProperty(const RValue* value) {
    return KindOf(*value) == KIND_OBJECT && value->pObj && value->pObj->m_objectKind == OBJECT_KIND_PROPERTY;
}

// The element cell of an own plain member holding an array, for a read
// inside the array's length, or null (the full read reports what is wrong).
// What the full read leaves behind is left the same: the array stamped with
// the current owner, the read-failure flags and the element holder cleared.
inline RValue* PlainElementCell(CObjectBase* object, int32_t slot, int32_t index) {
    RValue* cell = PlainOwnCell(object, slot);
    if (!cell || KindOf(*cell) != KIND_ARRAY || !cell->pArray) return nullptr;
    RValueArray* array = cell->pArray;
    if (index < 0 || index >= array->m_length || !array->m_pArray) return nullptr;
    RValue* element = &array->m_pArray[index];
    if (HoldsProperty(element)) return nullptr;
    if (array->m_owner == 0) array->m_owner = g_CurrentArrayOwner;
    g_ArrayIndexError.m_set = 0;
    g_VariableNotFound = 0;
    g_pArrayElementHolder = nullptr;
    return element;
}

}  // namespace detail

// A variable of an object by slot (obj.name, obj.name[index]): a read takes
// the object's own cell, else a prototype's (unset when none has it); a
// write goes through the object's setter rules. An instance built-in runs
// its getter or setter.
class Member {
public:
    explicit Member(CObjectBase* object, int32_t slot, int32_t index = ARRAY_INDEX_WHOLE)
        : m_object(object), m_slot(slot), m_index(index) {}

    operator Value() const {
        Value out;
        if (m_index == ARRAY_INDEX_WHOLE) {
            // An own cell holding no array is copied as it stands; the rest
            // (prototypes, built-ins, properties, arrays) goes the full way.
            if (RValue* cell = detail::PlainReadCell(m_object, m_slot)) {
                RValue_Copy(&out, cell);
                return out;
            }
            Variable_GetValueDirect(m_object, m_slot, m_index, &out, false, false);
        } else if (RValue* element = detail::PlainElementCell(m_object, m_slot, m_index)) {
            RValue_Copy(&out, element);
        } else {
            // An element read reports a missing member or an index out of range.
            Value target = ObjectValue(m_object);
            Variable_GetOnTarget(&target, m_slot, m_index, &out, false, false);
        }
        return out;
    }
    Value Get() const { return *this; }
    const Member& operator=(const Value& value) const {
        // A value holding no reference into an own plain cell is an
        // assignment with nothing for the collector to see.
        if (m_index == ARRAY_INDEX_WHOLE && !KindIsOwning(value.kind)) {
            if (RValue* cell = detail::PlainOwnCell(m_object, m_slot)) {
                RValue_Assign(cell, &value);
                return *this;
            }
        }
        Variable_SetValueDirect(m_object, m_slot, m_index, &value);
        return *this;
    }
    const Member& operator=(const Member& other) const { return *this = other.Get(); }
    // Two numbers, the member an own plain cell: the cell's number changes in
    // place (the result keeps the member's kind and flags, as the full read,
    // add and write would leave them).
    const Member& operator+=(const Value& value) const {
        if (RValue* cell = NumberCell(value)) {
            cell->val += value.val;
            return *this;
        }
        return *this = Get() + value;
    }
    const Member& operator-=(const Value& value) const {
        if (RValue* cell = NumberCell(value)) {
            cell->val -= value.val;
            return *this;
        }
        return *this = Get() - value;
    }
    const Member& operator*=(const Value& value) const {
        if (RValue* cell = NumberCell(value)) {
            cell->val *= value.val;
            return *this;
        }
        return *this = Get() * value;
    }
    const Member& operator/=(const Value& value) const {
        if (RValue* cell = NumberCell(value)) {
            cell->val /= value.val;
            return *this;
        }
        return *this = Get() / value;
    }
    Member operator[](int32_t index) const { return Member(m_object, m_slot, index); }

private:
    RValue* NumberCell(const Value& value) const {
        if (m_index != ARRAY_INDEX_WHOLE) return nullptr;
        RValue* cell = detail::PlainOwnCell(m_object, m_slot);
        return cell && RValue_BothNumbers(cell, &value) ? cell : nullptr;
    }

    CObjectBase* m_object;
    int32_t m_slot;
    int32_t m_index;
};

// A variable of a target value (dotted access): a struct or instance value,
// or a target id (an instance id, an object index, -3 all, -4 noone, -5 global).
class TargetMember {
public:
    explicit TargetMember(const RValue& target, int32_t slot, int32_t index = ARRAY_INDEX_WHOLE)
        : m_target(target), m_slot(slot), m_index(index) {}

    operator Value() const {
        Value out;
        // A struct or instance value whose member is found as it stands is
        // read directly; the rest (ids, built-ins, properties, misses) takes
        // the full way, which also reports a missing member.
        if (KindOf(m_target) == KIND_OBJECT && m_target.pObj) {
            CObjectBase* object = m_target.pObj;
            RValue* cell = m_index == ARRAY_INDEX_WHOLE ? detail::PlainReadCell(object, m_slot)
                                                        : detail::PlainElementCell(object, m_slot, m_index);
            if (cell) {
                RValue_Copy(&out, cell);
                return out;
            }
        }
        Variable_GetOnTarget(&m_target, m_slot, m_index, &out, false, false);
        return out;
    }
    Value Get() const { return *this; }
    // A user variable is written into each designated instance's own cell,
    // silently when none is there; a built-in variable through its setter
    // on each, and a target that designates no instance is an error.
    const TargetMember& operator=(const Value& value) const {
        if (m_slot < VARIABLE_SLOT_USER) Variable_SetOnTargetChecked(&m_target, m_slot, m_index, &value);
        else Variable_SetOnTarget(&m_target, m_slot, m_index, &value);
        return *this;
    }
    const TargetMember& operator=(const TargetMember& other) const { return *this = other.Get(); }
    const TargetMember& operator+=(const Value& value) const { return *this = Get() + value; }
    const TargetMember& operator-=(const Value& value) const { return *this = Get() - value; }
    TargetMember operator[](int32_t index) const { return TargetMember(m_target, m_slot, index); }

private:
    const RValue& m_target;
    int32_t m_slot;
    int32_t m_index;
};

class Target {
public:
    explicit Target(const RValue& target) : m_target(target) {}
    TargetMember operator[](const VariableName& name) const { return TargetMember(m_target, name.Slot()); }

private:
    const RValue& m_target;
};
// target.name: zk::On(target)[var::name].
inline Target On(const RValue& target) { return Target(target); }

// A variable of the global object.
class GlobalMember {
public:
    explicit GlobalMember(int32_t slot, int32_t index = ARRAY_INDEX_WHOLE) : m_slot(slot), m_index(index) {}
    operator Value() const {
        Value out;
        Variable_Global_Get(m_slot, m_index, &out, false);
        return out;
    }
    Value Get() const { return *this; }
    const GlobalMember& operator=(const Value& value) const {
        Variable_Global_Set(m_slot, m_index, &value);
        return *this;
    }
    const GlobalMember& operator=(const GlobalMember& other) const { return *this = other.Get(); }
    const GlobalMember& operator+=(const Value& value) const { return *this = Get() + value; }
    const GlobalMember& operator-=(const Value& value) const { return *this = Get() - value; }
    GlobalMember operator[](int32_t index) const { return GlobalMember(m_slot, index); }

private:
    int32_t m_slot;
    int32_t m_index;
};

struct GlobalScope {
    GlobalMember operator[](const VariableName& name) const { return GlobalMember(name.Slot()); }
};
// global.name: zk::global[var::name].
inline constexpr GlobalScope global{};

// A global built-in variable (room, score ...) through its getter and setter.
class BuiltinMember {
public:
    explicit BuiltinMember(CInstance* self, int32_t index, int32_t arrayIndex = ARRAY_INDEX_WHOLE)
        : m_self(self), m_index(index), m_arrayIndex(arrayIndex) {}
    operator Value() const {
        Value out;
        Variable_BuiltIn_Get(m_self, m_index, m_arrayIndex, &out);
        return out;
    }
    Value Get() const { return *this; }
    const BuiltinMember& operator=(const Value& value) const {
        Value copy = value;
        Variable_BuiltIn_Set(m_self, m_index, m_arrayIndex, &copy);
        return *this;
    }
    const BuiltinMember& operator+=(const Value& value) const { return *this = Get() + value; }
    const BuiltinMember& operator-=(const Value& value) const { return *this = Get() - value; }
    BuiltinMember operator[](int32_t arrayIndex) const { return BuiltinMember(m_self, m_index, arrayIndex); }

private:
    CInstance* m_self;
    int32_t m_index;
    int32_t m_arrayIndex;
};

// The self or other of a compiled function: an instance or a struct.
class Self {
public:
    explicit Self(CInstance* instance) : m_instance(instance) {}
    operator CInstance*() const { return m_instance; }
    CObjectBase* Object() const { return AsObject(m_instance); }
    Member operator[](const VariableName& name) const { return Member(Object(), name.Slot()); }
    // self as a value (kind object).
    Value AsValue() const { return ObjectValue(Object()); }
    // Where the instance is kept: a with block moves it (ZK_KitWith.h).
    CInstance** Address() { return &m_instance; }

private:
    CInstance* m_instance;
};

// A static method of a constructor: its name and compiled function.
struct StaticMethod {
    const VariableName& name;
    CompiledScriptFunction function;
};

// One running compiled function.
class Call {
public:
    Call(const Code& code, CInstance* selfInstance, CInstance* otherInstance, RValue& result, int32_t argc, RValue** argv)
        : self(selfInstance), other(otherInstance), m_code(code), m_result(result), m_argc(argc), m_argv(argv) {
        // An endless recursion stops here, before the call takes more stack.
        if (!ScriptCall_Fits()) [[unlikely]]
            ScriptCall_TooDeep(code.Name());
        ++g_ScriptCallDepth;
        m_frame.m_pPrev = g_pCallFrames;
        m_frame.m_pName = code.Name();
        m_frame.m_line = 0;
        g_pCallFrames = &m_frame;
        RValue_Free(&result);
        RValue_SetUndefined(&result);
    }
    ~Call() {
        g_pCallFrames = m_frame.m_pPrev;
        --g_ScriptCallDepth;
        g_CurrentArrayOwner = m_arrayOwner;
    }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

    Self self;
    Self other;

    // Before each statement: the statement's source line.
    void line(int32_t number) { m_frame.m_line = number; }
    const ScriptCallFrame& frame() const { return m_frame; }

    // Parameter i, read in place; undefined beyond the given arguments.
    const Value& arg(int32_t i) const { return As(i >= 0 && i < m_argc ? *m_argv[i] : detail::kMissingArgument); }
    int32_t argCount() const { return m_argc; }
    // The arguments as a list (the argument array, argument_count): copies
    // padded with undefined to the declared parameter count.
    class ArgumentList {
    public:
        ArgumentList(int32_t argc, int32_t declared, RValue** argv) { ArgVector::Init(&m_vector, argc, declared, argv); }
        ~ArgumentList() { ArgVector::Free(&m_vector); }
        ArgumentList(const ArgumentList&) = delete;
        ArgumentList& operator=(const ArgumentList&) = delete;
        int32_t count() const { return m_vector.m_count; }
        Value& operator[](int32_t i) const { return As(*m_vector.m_cells[i]); }

    private:
        ArgVector m_vector;
    };
    ArgumentList arguments(int32_t declared) const { return ArgumentList(m_argc, declared, m_argv); }

    // return value;
    void ret(const Value& value) { RValue_Assign(&m_result, &value); }
    void ret(double number) { ret(Value(number)); }

    // A global built-in variable of this function's self.
    BuiltinMember builtin(const VariableName& name) const { return BuiltinMember(self, name.Slot()); }

    // A compiled function called directly, with this self and other.
    template <class... A>
    Value call(CompiledScriptFunction function, const A&... values) const {
        detail::Args<sizeof...(A)> args(values...);
        Value result = Value::Undefined();
        function(self, other, result, args.Count(), args.Pointers());
        return result;
    }
    // A built-in (by its table index) or extension function.
    template <class... A>
    Value call(const FunctionName& function, const A&... values) const {
        detail::Args<sizeof...(A)> args(values...);
        Value result = Value::Undefined();
        detail::CallId(self, other, &result, args.Count(), function.Id(), args.Pointers());
        return result;
    }
    // A method value (or function id) called as f(...): with this self and
    // other (a bound method runs on its own self).
    template <class... A>
    Value callValue(const Value& callee, const A&... values) const {
        detail::Args<sizeof...(A)> args(values...);
        Value result = Value::Undefined();
        // A method over a compiled function is called straight away (on its
        // bound self when it has one); every other callee goes the full way.
        if (KindOf(callee) == KIND_OBJECT && callee.pObj && callee.pObj->m_objectKind == OBJECT_KIND_METHOD) {
            auto* function = static_cast<CMethodObject*>(callee.pObj);
            if (CompiledScriptFunction compiled = function->m_compiled) {
                CInstance* target = KindOf(function->m_boundSelf) == KIND_OBJECT
                                        ? AsInstance(function->m_boundSelf.pObj)
                                        : static_cast<CInstance*>(self);
                compiled(target, other, result, args.Count(), args.Pointers());
                return result;
            }
        }
        CallMethodValue(self, other, &result, args.Count(), &callee, args.Pointers());
        return result;
    }
    // target.method(...): the member read on the target and called with the
    // target as self and this self as other.
    template <class... A>
    Value callOn(const Value& target, const VariableName& method, const A&... values) const {
        Value callee = On(target)[method];
        CInstance* targetSelf = target.Kind() == KIND_OBJECT ? AsInstance(target.pObj)
                                                             : Instance_FindByIdOrObject(target.Int());
        detail::Args<sizeof...(A)> args(values...);
        Value result = Value::Undefined();
        CallMethodValue(targetSelf, self, &result, args.Count(), &callee, args.Pointers());
        return result;
    }

    // A method value of a compiled function bound to this self.
    Value method(CompiledScriptFunction function) const {
        Value value = Value::Undefined();
        VM_MakeMethod(&value, function, self.Object());
        return value;
    }

    // The start of a constructor without a parent: its static struct (the
    // static methods made on its first run), then self's prototype.
    CObjectBase* constructor(std::initializer_list<StaticMethod> statics = {}) {
        CObjectBase* staticStruct = Script_GetStatic(m_code.Id());
        MakeStatics(staticStruct, statics);
        CObjectBase::SetPrototype(self.Object(), staticStruct);
        return staticStruct;
    }
    // The start of a constructor with a parent: the parent constructor runs
    // on the same self and other with the given arguments, then self links to
    // the static struct and the static struct to the parent's, and both take
    // this constructor's name.
    template <class... A>
    CObjectBase* constructor(const Code& parent, std::initializer_list<StaticMethod> statics, const A&... values) {
        CObjectBase* staticStruct = Script_GetStatic(m_code.Id());
        MakeStatics(staticStruct, statics);
        call(parent.Function(), values...);
        if (staticStruct) self.Object()->LinkPrototypes(staticStruct, Script_GetStatic(parent.Id()));
        CObjectBase::SetConstructorName(staticStruct, m_code.Name());
        CObjectBase::SetConstructorName(self.Object(), m_code.Name());
        CObjectBase::SetPrototype(self.Object(), staticStruct);
        return staticStruct;
    }

private:
    // The static methods are made on the constructor's first run in each
    // script table (a new table gives a new static struct to fill); one a
    // script removed afterwards is not made again.
    void MakeStatics(CObjectBase* staticStruct, std::initializer_list<StaticMethod> statics) {
        if (!staticStruct || statics.size() == 0 || m_code.m_staticsMade == g_ScriptStaticsGeneration) return;
        m_code.m_staticsMade = g_ScriptStaticsGeneration;
        for (const StaticMethod& entry : statics) {
            Value method = Value::Undefined();
            VM_MakeMethod(&method, entry.function, nullptr);
            ContextGuard context(staticStruct);
            RValue_Assign(staticStruct->GetOwnVar(entry.name.Slot()), &method);
        }
    }

    ScriptCallFrame m_frame;
    const Code& m_code;
    RValue& m_result;
    int32_t m_argc;
    RValue** m_argv;
    // The caller's array owner, put back on every way out.
    int64_t m_arrayOwner = g_CurrentArrayOwner;
};

// The static struct of a struct's type (static_get(self)): the members its
// constructor made static, shared by every struct of the type.
class Statics {
public:
    explicit Statics(CObjectBase* staticStruct) : m_static(staticStruct) {}
    Member operator[](const VariableName& name) const { return Member(m_static, name.Slot()); }
    CObjectBase* Object() const { return m_static; }
    // static name = value; in a constructor: set on the type's first
    // construction only.
    void init(const VariableName& name, const Value& value) const {
        if (!m_static || m_static->FindOwnVar(name.Slot())) return;
        Variable_SetValueDirect(m_static, name.Slot(), ARRAY_INDEX_WHOLE, &value);
    }

private:
    CObjectBase* m_static;
};
// static_get(self) for a struct made by a constructor (self's prototype).
inline Statics StaticsOf(const Self& self) { return Statics(self.Object() ? self.Object()->m_prototype : nullptr); }
// Constructor.name for a static of a struct type (its static struct).
inline Statics StaticsOf(const Code& constructor) { return Statics(Script_GetStatic(constructor.Id())); }

// A function as a value where a script names it (a constructor for
// is_instanceof, a callback): its function id.
inline Value FunctionRef(const Code& code) { return Value(static_cast<double>(code.Id())); }

// A new empty struct.
inline Value NewStruct() {
    Value value = Value::Undefined();
    RValue_NewStruct(&value);
    return value;
}
// A method value over a compiled function, bound to self when given.
inline Value MakeMethod(CompiledScriptFunction function, CObjectBase* self = nullptr) {
    Value value = Value::Undefined();
    VM_MakeMethod(&value, function, self);
    return value;
}

// A struct literal: zk::Struct{{var::x, 1}, {var::y, fn.arg(0)}} is
// { x: 1, y: arg0 }. Each member is stored in the new struct with the struct
// as the collector's context of the store.
class Struct : public Value {
public:
    struct Field {
        const VariableName& name;
        Value value;
    };
    Struct(std::initializer_list<Field> fields) : Value(NewStruct()) {
        ContextGuard context(pObj);
        for (const Field& field : fields) RValue_Assign(pObj->GetOwnVar(field.name.Slot()), &field.value);
    }
};

}  // namespace zk

ZK_INTERNAL_FUNCTION(NewZKCObject)

namespace zk {
// new Constructor(...): a struct made by the runtime's constructor call.
template <class... A>
Value New(const Call& fn, const Code& constructor, const A&... values) {
    return fn.call(fun::NewZKCObject, static_cast<double>(constructor.Id()), values...);
}
}  // namespace zk

// Compiled functions. Each defines the function with the runtime's calling
// convention and its entry of the function table, and opens the body, which
// sees `fn`. Other files call a function after declaring it with
// ZK_DECLARE_SCRIPT (or use its zk::Code for its id).
#define ZK_FUNCTION_BODY_(symbol, text, constructor)                                                      \
    static void symbol##_body(::zk::Call& fn);                                                           \
    RValue& symbol(CInstance* self, CInstance* other, RValue& result, int32_t argc, RValue** argv);      \
    ::zk::Code symbol##_code{text, symbol, constructor};                                                 \
    RValue& symbol(CInstance* self, CInstance* other, RValue& result, int32_t argc, RValue** argv) {     \
        ::zk::Call fn(symbol##_code, self, other, result, argc, argv);                                   \
        symbol##_body(fn);                                                                               \
        return result;                                                                                   \
    }                                                                                                    \
    static void symbol##_body(::zk::Call& fn)

// function name(...) {}: zkc_Script_name.
#define ZK_SCRIPT(name) ZK_FUNCTION_BODY_(zkc_Script_##name, "zkc_Script_" #name, false)
// function Name(...) constructor {}: the struct type Name.
#define ZK_CONSTRUCTOR(name) ZK_FUNCTION_BODY_(zkc_Script_##name, "zkc_Script_" #name, true)
// A method of struct type `type`: ZK_METHOD(Type, Method) names it
// zkc_Script_<Method>@anon@<offset>@<Type>@<Type>, the offset being the line
// the method starts on in its file (its place in the source, made by the kit
// rather than written by hand); ZK_METHOD(Type, Method, offset) gives the
// offset explicitly.
#define ZK_METHOD_STR2_(x) #x
#define ZK_METHOD_STR_(x) ZK_METHOD_STR2_(x)
#define ZK_METHOD_AT_(type, method, offset) \
    ZK_FUNCTION_BODY_(zkc_Method_##type##_##method, "zkc_Script_" #method "@anon@" offset "@" #type "@" #type, false)
#define ZK_METHOD_OF_(type, method) ZK_METHOD_AT_(type, method, ZK_METHOD_STR_(__LINE__))
#define ZK_METHOD_OFFSET_(type, method, offset) ZK_METHOD_AT_(type, method, #offset)
#define ZK_METHOD_SELECT_(a, b, c, form, ...) form
#define ZK_METHOD(...) ZK_METHOD_SELECT_(__VA_ARGS__, ZK_METHOD_OFFSET_, ZK_METHOD_OF_, unused)(__VA_ARGS__)
// An anonymous function at `offset` inside the compiled function `owner`.
#define ZK_ANONYMOUS(owner, offset) \
    ZK_FUNCTION_BODY_(zkc_Anon_##offset##_##owner, "zkc_Script_anon@" #offset "@" #owner, false)
// A script's top-level code.
#define ZK_GLOBAL_SCRIPT(name) ZK_FUNCTION_BODY_(zkc_GlobalScript_##name, "zkc_GlobalScript_" #name, false)

// An object event. ZK_EVENT(object, Event) registers the event with its
// object (ZK_KitEvents.h): the form the game uses. ZK_EVENT(object, Type,
// subtype) defines zkc_Object_<object>_<Type>_<subtype>(self, other) alone,
// for fixtures that build their objects by hand.
#define ZK_EVENT_SELECT_(a, b, c, form, ...) form
#define ZK_EVENT(...) ZK_EVENT_SELECT_(__VA_ARGS__, ZK_EVENT_CODE_, ZK_EVENT_OF_, unused)(__VA_ARGS__)
#define ZK_EVENT_CODE_(object, event, subtype)                                                               \
    static void zkc_Object_##object##_##event##_##subtype##_body(::zk::Call& fn);                        \
    void zkc_Object_##object##_##event##_##subtype(CInstance* self, CInstance* other);                   \
    ::zk::Code zkc_Object_##object##_##event##_##subtype##_code{                                         \
        "zkc_Object_" #object "_" #event "_" #subtype, zkc_Object_##object##_##event##_##subtype};       \
    void zkc_Object_##object##_##event##_##subtype(CInstance* self, CInstance* other) {                  \
        ::zk::Value result = ::zk::Value::Undefined();                                                   \
        ::zk::Call fn(zkc_Object_##object##_##event##_##subtype##_code, self, other, result, 0, nullptr); \
        zkc_Object_##object##_##event##_##subtype##_body(fn);                                            \
    }                                                                                                    \
    static void zkc_Object_##object##_##event##_##subtype##_body(::zk::Call& fn)

// Declares a compiled function of another file and its zk::Code.
#define ZK_DECLARE_FUNCTION_(symbol)                                                                  \
    RValue& symbol(CInstance* self, CInstance* other, RValue& result, int32_t argc, RValue** argv);  \
    extern ::zk::Code symbol##_code
#define ZK_DECLARE_SCRIPT(name) ZK_DECLARE_FUNCTION_(zkc_Script_##name)
#define ZK_DECLARE_METHOD(type, method) ZK_DECLARE_FUNCTION_(zkc_Method_##type##_##method)
#define ZK_DECLARE_GLOBAL_SCRIPT(name) ZK_DECLARE_FUNCTION_(zkc_GlobalScript_##name)
#define ZK_DECLARE_EVENT(object, event, subtype)                                       \
    void zkc_Object_##object##_##event##_##subtype(CInstance* self, CInstance* other); \
    extern ::zk::Code zkc_Object_##object##_##event##_##subtype##_code
