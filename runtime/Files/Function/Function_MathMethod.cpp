// The method built-ins and the method cache. A function number is an int32 of
// which only the low 24 bits index: a number other than -1 whose low part is
// below the built-in count names that built-in; otherwise bit 24 set names
// nothing; a low part of 100000 or more names script (low part - 100000), a
// smaller one the script whose code has that index.
#include "Function/Function_MathMethod.h"

#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Code/Code_MainArray.h"
#include "Base/Code_Value.h"
#include "Code/VM_ExecCall.h"
#include "Code/VM_ExecCompiled.h"
#include "Base/VM_ExecError.h"
#include "HashMapInt.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_GCPtrSet.h"
#include "Instance/Instance_Iterator.h"
#include "Instance/Instance_Object.h"
#include "Instance/ScriptObject.h"
#include "MemoryManager.h"
#include "Runner/Runner_FormCompiled.h"
#include "Script/Script_Main.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int32_t kFunctionIndexMask = 0xFFFFFF;
constexpr int32_t kNamesNothingBit = 0x1000000;
// The instance id that leaves a method unbound when no instance has it.
constexpr int32_t kUnboundInstanceId = -16;

// ---------------------------------------------------------------------------
// The method cache: function number -> the unbound method made for it. Robin
// Hood probing, 8 entries at first, doubled when more than 60 percent full.
// Entries are never removed, only replaced.

class MethodCache {
public:
    ~MethodCache() { Clear(); }

    CObjectBase* Find(int32_t number) const {
        if (!m_entries) return nullptr;
        uint32_t hash = HashOf(number);
        uint32_t mask = m_capacity - 1;
        for (uint32_t index = hash & mask, steps = 0;; index = (index + 1) & mask, ++steps) {
            const Entry& e = m_entries[index];
            if (e.hash == 0 || Distance(index, e.hash) < steps) return nullptr;
            if (e.hash == hash && e.key == number) return e.method;
        }
    }

    void Insert(int32_t number, CObjectBase* method) {
        if (!m_entries || m_count > static_cast<int32_t>(m_capacity * 0.6)) Grow();
        if (Place(Entry{method, number, HashOf(number)})) ++m_count;
    }

    void Clear() {
        MM_FREE(m_entries);
        m_entries = nullptr;
        m_capacity = 0;
        m_count = 0;
    }

private:
    struct Entry {
        CObjectBase* method;
        int32_t key;
        uint32_t hash;  // 0 marks an empty entry
    };

    static uint32_t HashOf(int32_t number) {
        uint32_t hash = HashInt64(number);
        return hash != 0 ? hash : 1;
    }
    uint32_t Distance(uint32_t index, uint32_t hash) const {
        return (index + m_capacity - (hash & (m_capacity - 1))) & (m_capacity - 1);
    }

    // True when the entry was added, false when it replaced one with its key.
    bool Place(Entry walker) {
        uint32_t mask = m_capacity - 1;
        uint32_t distance = 0;
        for (uint32_t index = walker.hash & mask;; index = (index + 1) & mask, ++distance) {
            Entry& e = m_entries[index];
            if (e.hash == 0) {
                e = walker;
                return true;
            }
            if (e.hash == walker.hash && e.key == walker.key) {
                e.method = walker.method;
                return false;
            }
            uint32_t resident = Distance(index, e.hash);
            if (resident < distance) {
                std::swap(e, walker);
                distance = resident;
            }
        }
    }

    void Grow() {
        Entry* old = m_entries;
        uint32_t oldCapacity = m_capacity;
        m_capacity = m_capacity ? m_capacity * 2 : 8;
        m_entries = static_cast<Entry*>(MM_CALLOC(static_cast<size_t>(m_capacity) * sizeof(Entry)));
        for (uint32_t i = 0; i < oldCapacity; ++i)
            if (old[i].hash != 0) Place(old[i]);
        MM_FREE(old);
    }

    Entry* m_entries = nullptr;
    uint32_t m_capacity = 0;
    int32_t m_count = 0;
};

MethodCache s_methodCache;

// ---------------------------------------------------------------------------
// Function numbers and scripts

bool NamesBuiltin(int32_t number) { return number != -1 && (number & kFunctionIndexMask) < g_BuiltinFunctionCount; }

// The script a number names (one that names no built-in and not nothing).
Script_Class* ScriptNamed(int32_t number) {
    int32_t low = number & kFunctionIndexMask;
    if (low >= FUNCTION_ID_SCRIPT_BASE) return Script_GetByIndex(low - FUNCTION_ID_SCRIPT_BASE);
    return Script_FindByCodeIndex(low);
}

// A method's script record is the script itself, set only for a script that
// has a code object.
bool HasRecord(const Script_Class* script, const CMethodObject* method) {
    return script->GetCode() && method->m_script == script;
}
bool HasCompiledEntry(const Script_Class* script, const CMethodObject* method) {
    return method->m_compiled && script->m_pCompiled && script->m_pCompiled->m_script == method->m_compiled;
}

// The script behind a method: its record, else the script whose compiled
// entry runs the method's compiled function; null for a built-in's method.
Script_Class* ScriptOfMethod(const CMethodObject* method) {
    if (method->m_script) {
        for (int32_t i = 0; i < Script_Count(); ++i) {
            Script_Class* script = Script_GetByIndex(i);
            if (script && HasRecord(script, method)) return script;
        }
    }
    return method->m_compiled ? Script_FindByFunction(method->m_compiled) : nullptr;
}

int32_t FunctionIndexOf(const CMethodObject* method) {
    if (method->m_script || method->m_compiled) {
        for (int32_t i = Script_Count() - 1; i >= 0; --i) {
            Script_Class* script = Script_GetByIndex(i);
            if (script && (HasRecord(script, method) || HasCompiledEntry(script, method)))
                return FUNCTION_ID_SCRIPT_BASE + i;
        }
        return -1;
    }
    if (!method->m_native) return -1;
    for (int32_t i = g_BuiltinFunctionCount - 1; i >= 0; --i)
        if (g_BuiltinFunctions[i].m_function == method->m_native) return i;
    return -1;
}

// Whether a cached object is still the unbound method of that number.
bool IsMethodOf(const CObjectBase* object, int32_t number) {
    if (object->m_objectKind != OBJECT_KIND_METHOD) return false;
    auto* method = static_cast<const CMethodObject*>(object);
    if (KindOf(method->m_boundSelf) == KIND_OBJECT) return false;
    if (NamesBuiltin(number)) return method->m_native == g_BuiltinFunctions[number & kFunctionIndexMask].m_function;
    Script_Class* script = (number & kNamesNothingBit) ? nullptr : ScriptNamed(number);
    return script && (HasRecord(script, method) || HasCompiledEntry(script, method));
}

// A cached method is handed out only while the root set holds it: whatever
// takes it out of the root set (or a new run's root set) leaves it to the
// collector, and the cache then makes a new one.
CObjectBase* CachedMethod(int32_t number) {
    CObjectBase* method = s_methodCache.Find(number);
    if (!method || !g_pGCRootSet || !g_pGCRootSet->m_set->Contains(method) || !IsMethodOf(method, number))
        return nullptr;
    return method;
}

void CacheMethod(int32_t number, CObjectBase* method) {
    s_methodCache.Insert(number, method);
    GC_AddRoot(method);
}

// ---------------------------------------------------------------------------
// Making methods

void SetObject(RValue& result, CObjectBase* object) {
    RValue_Free(&result);
    result.pObj = object;
    result.flags = 0;
    result.kind = KIND_OBJECT;
}

void Bind(CMethodObject* method, CObjectBase* self) {
    method->m_boundSelf.pObj = self;
    method->m_boundSelf.flags = 0;
    method->m_boundSelf.kind = KIND_OBJECT;
    GC_WriteBarrier(method, self);
}

void MakeScriptMethod(RValue& result, Script_Class* script, CObjectBase* bound) {
    VM_NewFunctionObject(&result);
    auto* method = static_cast<CMethodObject*>(result.pObj);
    method->m_class = "method";
    // One statics object per script, shared by all its methods.
    CObjectBase* statics = script->GetStatic();
    method->m_prototype = Method_GetPrototype();
    method->m_name = script->m_pName;
    method->m_static = statics;
    if (statics) GC_WriteBarrier(method, statics);
    if (script->IsConstructor()) method->m_flags |= OBJECT_FLAG_CONSTRUCTOR;
    if (bound) Bind(method, bound);
    if (script->GetCode())
        method->m_script = script;
    else if (script->m_pCompiled)
        method->m_compiled = script->m_pCompiled->m_script;
}

// The self a context binds: undefined none, an object itself, anything else
// an instance id resolved from the caller's self and other. False after
// raising the error for an id that finds nothing.
bool ResolveContext(int argc, RValue* args, CInstance* self, CInstance* other, CObjectBase** bound) {
    *bound = nullptr;
    if (argc < 1 || KindOf(args[0]) == KIND_UNDEFINED) return true;
    if (KindOf(args[0]) == KIND_OBJECT) {
        *bound = args[0].pObj;
        return true;
    }
    int32_t id = QBGetInt32(argc, args, 0);
    if (CInstance* instance = Instance_ResolveTarget(self, other, id)) {
        *bound = reinterpret_cast<CObjectBase*>(instance);
        return true;
    }
    if (id == kUnboundInstanceId) return true;
    RuntimeError_Printf("Unable to find instance for id %d", id);
    return false;
}

// The method a method_get_* argument holds, or null when it is not callable.
const CMethodObject* CallableArgument(int argc, RValue* args) {
    RValue undefined;
    RValue_SetUndefined(&undefined);
    const RValue* value = argc > 0 ? &args[0] : &undefined;
    if (!JS_IsCallable(value)) return nullptr;
    return static_cast<const CMethodObject*>(value->pObj);
}

// Copies of array cells that live for one call (the callee may change the
// array while it runs).
struct CellCopies {
    std::vector<RValue> values;
    std::vector<RValue*> pointers;
    explicit CellCopies(size_t count) : values(count), pointers(count) {}
    ~CellCopies() {
        for (RValue& value : values) RValue_Free(&value);
    }
    CellCopies(const CellCopies&) = delete;
    CellCopies& operator=(const CellCopies&) = delete;
};

}  // namespace

// ---------------------------------------------------------------------------
// Built-ins

void F_Method(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    CObjectBase* bound = nullptr;
    if (!ResolveContext(argc, args, self, other, &bound)) return;

    if (argc > 1 && KindOf(args[1]) == KIND_OBJECT) {
        if (!JS_IsFunctionObject(args[1].pObj)) return;
        Script_Class* script = ScriptOfMethod(static_cast<CMethodObject*>(args[1].pObj));
        // A method over a built-in is given back as it is, not rebound.
        if (!script) {
            RValue_Assign(&result, &args[1]);
            return;
        }
        MakeScriptMethod(result, script, bound);
        return;
    }

    int32_t number = QBGetInt32(argc, args, 1);
    if (!bound) {
        if (CObjectBase* cached = CachedMethod(number)) {
            SetObject(result, cached);
            return;
        }
    }
    if (NamesBuiltin(number)) {
        const BuiltinFunctionEntry& row = g_BuiltinFunctions[number & kFunctionIndexMask];
        CMethodObject* method = JS_CreateNativeFunction(row.m_function, row.m_argCount, false);
        SetObject(result, method);
        if (bound)
            Bind(method, bound);
        else
            CacheMethod(number, method);
        return;
    }
    if (number & kNamesNothingBit) return;
    Script_Class* script = ScriptNamed(number);
    if (!script) {
        // Not an error here; calling the value fails later.
        SetObject(result, nullptr);
        return;
    }
    MakeScriptMethod(result, script, bound);
    if (!bound) CacheMethod(number, result.pObj);
}

void F_MethodGetIndex(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const CMethodObject* method = CallableArgument(argc, args);
    if (!method) return;
    RValue_Free(&result);
    result.v64 = RefType_Encode(REFTYPE_SCRIPT, static_cast<uint32_t>(FunctionIndexOf(method)));
    result.flags = 0;
    result.kind = KIND_REF;
}

void F_MethodGetSelf(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const CMethodObject* method = CallableArgument(argc, args);
    if (!method) return;
    const RValue& bound = method->m_boundSelf;
    if (KindOf(bound) != KIND_OBJECT || !bound.pObj) return;
    if (bound.pObj->m_objectKind == OBJECT_KIND_INSTANCE) {
        RValue_Free(&result);
        result.val = Instance_GetId(reinterpret_cast<const CInstance*>(bound.pObj));
        result.flags = 0;
        result.kind = KIND_NUMBER;
        return;
    }
    RValue_Assign(&result, &bound);
}

void F_MethodCall(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    if (argc < 2) return;
    if (args[1].kind != KIND_ARRAY) {
        RuntimeError_Printf("method_call : argument 1 must be an array");
        return;
    }
    RValueArray* array = args[1].pArray;
    int64_t length = array ? array->m_length : 0;
    int64_t offset = argc > 2 ? QBGetInt32(argc, args, 2) : 0;
    int64_t count = argc > 3 ? QBGetInt32(argc, args, 3) : length;
    int64_t start = offset < 0 ? offset + length : offset;
    start = std::min(start, length);
    // The walk: n cells from start, forwards for a length >= 0, else
    // backwards. A negative offset is not clamped, and a backward walk may
    // start one past the end: cells outside the array are not passed.
    int64_t first, last, step;
    if (count >= 0) {
        int64_t n = std::min(count, length - start);
        step = 1;
        first = std::max<int64_t>(start, 0);
        last = std::min(start + n - 1, length - 1);
    } else {
        int64_t n = start + count < 0 ? start + 1 : -count;
        step = -1;
        first = std::min(start, length - 1);
        last = std::max<int64_t>(start - n + 1, 0);
    }
    int64_t passed = (last - first) * step + 1;
    if (passed < 0) passed = 0;
    CellCopies cells(static_cast<size_t>(passed));
    for (int64_t k = 0; k < passed; ++k) {
        RValue_Copy(&cells.values[k], &array->m_pArray[first + k * step]);
        cells.pointers[k] = &cells.values[k];
    }
    CallMethodValue(self, other, &result, static_cast<int32_t>(passed), &args[0], cells.pointers.data());
}

int32_t Method_GetFunctionIndex(const RValue* method) {
    if (KindOf(*method) != KIND_OBJECT || !JS_IsFunctionObject(method->pObj)) return -1;
    return FunctionIndexOf(static_cast<const CMethodObject*>(method->pObj));
}

void Method_ForgetCache() { s_methodCache.Clear(); }

void Function_MathMethod_Register() {
    RegisterBuiltinFunction("method", F_Method, 2);
    RegisterBuiltinFunction("method_get_index", F_MethodGetIndex, 1);
    RegisterBuiltinFunction("method_get_self", F_MethodGetSelf, 1);
    RegisterBuiltinFunction("method_call", F_MethodCall, -1);
}
