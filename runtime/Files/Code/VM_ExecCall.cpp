// Calls by value.
#include "Code/VM_ExecCall.h"

#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Instance/Instance_Object.h"
#include "Script/Script_Main.h"

namespace {

bool NamesFunction(int32_t id) {
    if (id >= 0 && id < g_BuiltinFunctionCount) return true;
    int32_t script = id - FUNCTION_ID_SCRIPT_BASE;
    return id >= FUNCTION_ID_SCRIPT_BASE && script < Script_Main_number && Script_Main_names &&
           Script_Main_names[script] != nullptr;
}

}  // namespace

bool IsCallable(const RValue* value) {
    switch (KindOf(*value)) {
    case KIND_OBJECT:
        return value->pObj && value->pObj->m_objectKind == OBJECT_KIND_METHOD;
    case KIND_NUMBER:
    case KIND_BOOL: {
        double d = value->val;
        // Outside the int32 range no number names a function.
        if (!(d > -2147483649.0 && d < 2147483648.0)) return false;
        return NamesFunction(static_cast<int32_t>(d));
    }
    case KIND_INT32:
    case KIND_INT64:
        return NamesFunction(value->v32);
    case KIND_REF:
        return static_cast<int32_t>(value->v64 >> 32) == REFTYPE_SCRIPT && NamesFunction(value->v32);
    default:
        return false;
    }
}
