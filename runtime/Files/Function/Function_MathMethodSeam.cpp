// Stands in for the method built-in until it is built: a method over a
// built-in or over a compiled script (bound to an object context), a method
// object passed through, and undefined for anything else.
#include "Function/Function_MathMethod.h"

#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Code/Code_Value.h"
#include "Code/VM_ExecCompiled.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Object.h"
#include "Instance/ScriptObject.h"
#include "Runner/Runner_FormCompiled.h"
#include "Script/Script_Main.h"

void F_Method(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc < 2) return;
    const RValue* context = &args[0];
    const RValue* function = &args[1];
    if (KindOf(*function) == KIND_OBJECT) {
        if (function->pObj && JS_IsFunctionObject(function->pObj)) RValue_Assign(&result, function);
        return;
    }
    int32_t id = QBGetInt32(argc, args, 1);
    CObjectBase* bound = KindOf(*context) == KIND_OBJECT ? context->pObj : nullptr;
    if (id >= FUNCTION_ID_SCRIPT_BASE) {
        Script_Class* script = Script_GetByIndex(id - FUNCTION_ID_SCRIPT_BASE);
        if (!script || !script->m_pCompiled) return;
        VM_MakeMethod(&result, script->m_pCompiled->m_script, bound);
        auto* method = static_cast<CMethodObject*>(result.pObj);
        method->m_class = "method";
        method->m_name = script->m_pName;
        return;
    }
    if (id < 0 || id >= g_BuiltinFunctionCount) return;
    const BuiltinFunctionEntry& row = g_BuiltinFunctions[id];
    CMethodObject* method = JS_CreateNativeFunction(row.m_function, row.m_argCount, false);
    if (bound) {
        method->m_boundSelf.pObj = bound;
        method->m_boundSelf.flags = 0;
        method->m_boundSelf.kind = KIND_OBJECT;
        GC_WriteBarrier(method, bound);
    }
    RValue_Free(&result);
    result.pObj = method;
    result.flags = 0;
    result.kind = KIND_OBJECT;
}
