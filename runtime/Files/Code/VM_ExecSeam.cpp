// Stands in for the bytecode interpreter until it is built: no bytecode runs,
// so there is no frame, no try handler and no script record.
#include "Code/VM_Exec.h"

#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Code/Code_FunctionArgs.h"
#include "Code/VM_ExecError.h"
#include "Function/Function_MathMethod.h"
#include "Instance/Instance_Object.h"
#include "Instance/ScriptObject.h"
#include "Script/Script_Main.h"

#include <vector>

int32_t g_VMLocalsCount = 2;

VMFrame* VM_GetCurrentFrame() { return nullptr; }
JSHandlerRecord** VM_GetHandlerChain(VMFrame*) { return nullptr; }
void VM_FillHandlerRecord(VMFrame*, JSHandlerRecord*, const RValue*) {}
void VM_SetFrameSelfOther(VMFrame*, CInstance*, CInstance*) {}
void* VM_UnwindToTryHandler() { return nullptr; }

CObjectBase* VM_CreateLocals(int32_t count) {
    CObjectBase* locals = CObjectBase::Alloc(count, KIND_UNSET, OBJECT_KIND_STRUCT, false);
    locals->m_class = "Locals";
    return locals;
}

uint32_t VM_GetScriptFlags(const void*) { return 0; }
const char* VM_GetScriptName(const void*) { return nullptr; }
void VM_ExecScript(const void*, CInstance*, CInstance*, RValue*, CObjectBase*, int32_t, RValue*, CObjectBase*) {}

namespace {

bool IsFunctionNumber(int32_t id) {
    if (id >= 0 && id < g_BuiltinFunctionCount) return true;
    int32_t script = id - FUNCTION_ID_SCRIPT_BASE;
    return script >= 0 && script < Script_Main_number && Script_Main_names && Script_Main_names[script];
}

}  // namespace

void CallMethodValue(CInstance* self, CInstance* other, RValue* result, int32_t argc, const RValue* function,
                     RValue** args) {
    RValue wrapped;
    RValue_SetUndefined(&wrapped);
    struct Release {
        RValue* value;
        ~Release() { RValue_Free(value); }
    } releaseWrapped{&wrapped};
    switch (KindOf(*function)) {
    case KIND_NUMBER:
    case KIND_INT32:
    case KIND_INT64:
    case KIND_BOOL:
    case KIND_REF: {
        int32_t id = QBGetInt32(1, function, 0);
        if (!IsFunctionNumber(id)) {
            RuntimeError_Printf("attempting to call invalid function with script index %d", id);
            return;
        }
        RValue methodArgs[2];
        RValue_SetUndefined(&methodArgs[0]);
        methodArgs[1] = *function;
        F_Method(wrapped, self, other, 2, methodArgs);
        function = &wrapped;
        break;
    }
    default:
        break;
    }
    if (KindOf(*function) != KIND_OBJECT || !function->pObj || !JS_IsFunctionObject(function->pObj)) {
        RuntimeError_Printf("argument is not a method, unable to call");
        return;
    }
    auto* method = static_cast<CMethodObject*>(function->pObj);
    RValue_Free(result);
    RValue_SetUndefined(result);
    if (method->m_compiled) {
        if (KindOf(method->m_boundSelf) == KIND_OBJECT) self = reinterpret_cast<CInstance*>(method->m_boundSelf.pObj);
        method->m_compiled(self, other, *result, argc, args);
        return;
    }
    std::vector<RValue> copies(static_cast<size_t>(argc > 0 ? argc : 0));
    for (int32_t i = 0; i < argc; ++i) RValue_Copy(&copies[static_cast<size_t>(i)], args[i]);
    struct ReleaseAll {
        std::vector<RValue>* values;
        ~ReleaseAll() {
            for (RValue& value : *values) RValue_Free(&value);
        }
    } releaseCopies{&copies};
    JS_CallFunctionObject(self, other, result, method, argc, copies.data());
}

void VM_CopyStatic(VMFrame*, int32_t) {}
