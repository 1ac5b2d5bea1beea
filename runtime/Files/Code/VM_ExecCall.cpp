// Call services: built-ins by index, extension functions by id, calls of
// values and the test of what can be called.
#include "Code/VM_ExecCall.h"

#include "Code/Code_Function.h"
#include "Code/Code_MainConvert.h"
#include "Base/Code_Value.h"
#include "Base/VM_ExecError.h"
#include "Extension/Extension_Main.h"
#include "Function/Function_MathMethod.h"
#include "Instance/Instance_Object.h"
#include "Instance/ScriptObject.h"
#include "Script/Script_Main.h"

#include <alloca.h>

namespace {

// Argument copies live in the calling routine's stack frame.
#define CALL_ARGS_ALLOCA(count) \
    static_cast<RValue*>(alloca(sizeof(RValue) * static_cast<size_t>((count) > 0 ? (count) : 1)))

// Copies that hold their own references, released on every way out.
struct OwnedCopies {
    // Points into the stack memory of the routine that made the object. The destructor releases
    // the references the values hold, not the memory, so the object must not outlive that routine.
    RValue* values;
    int32_t count;
    // A negative argc counts as 0, so neither loop runs and args is not read.
    OwnedCopies(RValue* storage, int32_t argc, RValue** args) : values(storage), count(argc > 0 ? argc : 0) {
        for (int32_t i = 0; i < count; ++i) RValue_Copy(&values[i], args[i]);
    }
    // Also runs when an exception leaves the call. Each slot is made undefined after its release,
    // so no stale payload stays behind.
    ~OwnedCopies() {
        for (int32_t i = 0; i < count; ++i) {
            RValue_Free(&values[i]);
            RValue_SetUndefined(&values[i]);
        }
    }
    // A second object over the same storage would release each reference twice.
    OwnedCopies(const OwnedCopies&) = delete;
    OwnedCopies& operator=(const OwnedCopies&) = delete;
};

// A value released on every way out.
struct ScopedValue {
    RValue value;
    // Undefined from the start, because the destructor releases the value even when nothing was
    // ever stored in it.
    ScopedValue() { RValue_SetUndefined(&value); }
    ~ScopedValue() { RValue_Free(&value); }
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;
};

}  // namespace

// A reference keeps its type in the high 32 bits and its id in the low 32, so only the high half
// is compared here. Whether the id names anything is left to IsCallableId.
bool StandsForFunctionId(const RValue* value) {
    uint32_t kind = KindOf(*value);
    return KindIsNumeric(kind) || (kind == KIND_REF && static_cast<int32_t>(value->v64 >> 32) == REFTYPE_SCRIPT);
}

RValue* CallMethodValue(CInstance* self, CInstance* other, RValue* result, int32_t argc, const RValue* callee,
                        RValue** args) {
    // Declared outside the branch because callee may point into it until the function returns.
    ScopedValue wrapped;
    if (StandsForFunctionId(callee)) {
        int32_t id = RValue_ToInt32(callee);
        if (!IsCallableId(id)) {
            RuntimeError_Printf("attempting to call invalid function with script index %d", id);
        } else {
            // An unbound function object for the id, as the method built-in makes it.
            RValue methodArgs[2];
            // The undefined first argument is what leaves the function object without a bound
            // self.
            RValue_SetUndefined(&methodArgs[0]);
            methodArgs[1].val = static_cast<double>(id);
            methodArgs[1].flags = 0;
            methodArgs[1].kind = KIND_NUMBER;
            F_Method(wrapped.value, self, other, 2, methodArgs);
            callee = &wrapped.value;
        }
    }
    // The order matters: pObj is read only for an object, and m_objectKind only when the pointer
    // is not null. An id that was refused above is still a number here, so it never reaches the
    // cast.
    if (KindOf(*callee) != KIND_OBJECT || !callee->pObj || callee->pObj->m_objectKind != OBJECT_KIND_METHOD) {
        RuntimeError_Printf("argument is not a method, unable to call");
        return result;
    }
    auto* function = static_cast<CMethodObject*>(callee->pObj);
    // Released only once the callee has passed the test, so a refused call keeps the caller's old
    // result.
    RValue_Free(result);
    RValue_SetUndefined(result);
    if (function->m_compiled) {
        // Replaced only for the compiled entry. The other path passes the caller's self together
        // with the function object.
        if (KindOf(function->m_boundSelf) == KIND_OBJECT)
            self = reinterpret_cast<CInstance*>(function->m_boundSelf.pObj);
        function->m_compiled(self, other, *result, argc, args);
        return result;
    }
    OwnedCopies copies(CALL_ARGS_ALLOCA(argc), argc, args);
    JS_CallFunctionObject(self, other, result, function, argc, copies.values);
    return result;
}

RValue* CallBuiltinByIndex(CInstance* self, CInstance* other, RValue* result, int32_t argc, int32_t index,
                           RValue** args) {
    RValue* values = CALL_ARGS_ALLOCA(argc);
    // These copies take no references, so nothing releases them here, and the caller's values must
    // stay alive until the built-in returns.
    for (int32_t i = 0; i < argc; ++i) values[i] = *args[i];
    RValue_Free(result);
    RValue_SetUndefined(result);
    CallBuiltinRow(index, *result, self, other, argc, values);
    return result;
}

RValue* Extension_CallById(CInstance* self, CInstance* other, RValue* result, int32_t argc, int32_t id,
                           RValue** args) {
    OwnedCopies copies(CALL_ARGS_ALLOCA(argc), argc, args);
    // Id 500003 gives number 3.
    int32_t number = id - FUNCTION_ID_EXTENSION_BASE;
    switch (Extension_GetRoute(number)) {
    case EXTENSION_ROUTE_NATIVE:
        Extension_CallFunction(self, other, Extension_GetNativeIndex(number), argc, copies.values, result);
        break;
    case EXTENSION_ROUTE_PLATFORM_CLASS:
        Extension_CallPlatformClass(self, other, number, argc, copies.values, result);
        break;
    // Any other route calls nothing: the result stays as the caller passed it, and the copies are
    // still released.
    default:
        break;
    }
    return result;
}

// With the bases in the header, 100007 asks for script 7, while an id from the built-in count up
// to 99999 is refused without a lookup. Extension ids get no case of their own: 500003 is looked
// up as script 400003.
bool IsCallableId(int32_t id) {
    if (id < 0) return false;
    if (id < g_BuiltinFunctionCount) return true;
    return id >= FUNCTION_ID_SCRIPT_BASE && Script_GetByIndex(id - FUNCTION_ID_SCRIPT_BASE) != nullptr;
}

bool IsCallable(const RValue* value) {
    switch (KindOf(*value)) {
    case KIND_OBJECT:
        return value->pObj && value->pObj->m_objectKind == OBJECT_KIND_METHOD;
    // A bool is read through the same real field as a number, so true tests id 1.
    case KIND_NUMBER:
    case KIND_BOOL:
        // Converted as a call converts it (NaN is 0; out of range saturates
        // to ids that name nothing).
        return IsCallableId(Real_TruncateToInt32(value->val));
    case KIND_INT32:
    case KIND_INT64:
        return IsCallableId(value->v32);
    case KIND_REF:
        return static_cast<int32_t>(value->v64 >> 32) == REFTYPE_SCRIPT && IsCallableId(value->v32);
    default:
        return false;
    }
}
