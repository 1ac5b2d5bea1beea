// The script exception state: error objects, throwing a value, unwinding to
// an interpreter try handler (an outer frame's reached natively, or raising
// natively when there is none), and the script's unhandled-exception handler.
#include "Instance/ScriptObject.h"

#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Code/Code_MainConvert.h"
#include "Code/Code_Variable.h"
#include "Code/VM_Exec.h"
#include "Base/VM_ExecError.h"
#include "Code/VM_ExecException.h"
#include "Function/Function_MathMethod.h"
#include "Instance/ScriptObjectInternal.h"
#include "Script/Script_Main.h"

#include <string>

using namespace ScriptObjectDetail;

namespace {

constexpr RValue MakeUnset() {
    RValue value{};
    value.kind = KIND_UNSET;
    return value;
}

RValue g_UnhandledHandler = MakeUnset();

void InitPlainMembers(CObjectBase* object) {
    object->m_flags |= OBJECT_FLAG_ALIVE;
    object->m_getOwnProperty = JS_DefaultGetOwnProperty;
    object->m_deleteProperty = JS_DefaultDeleteProperty;
    object->m_defineOwnProperty = JS_DefaultDefineOwnProperty;
}

// The text of a member (empty when it has none).
std::string MemberText(CObjectBase* object, const char* name) {
    RValue* cell = MemberCell(object, Variable_FindSlot(nullptr, name), false);
    if (!cell || KindOf(*cell) == KIND_UNSET) return std::string();
    if (KindOf(*cell) == KIND_STRING) return StringText(cell);
    return QBGetString(1, cell, 0);
}

// Makes the value the pending exception.
void SetPending(const RValue* value) {
    RValue_Assign(&g_JSPendingException, value);
    g_JSExceptionPending = true;
}

}  // namespace

RValue g_JSPendingException = MakeUnset();
bool g_JSExceptionPending = false;
int32_t g_JSUnwinding = 0;
VMFrame* g_JSHandlerFrame = nullptr;
CObjectBase* g_JSErrorPrototype = nullptr;

void JS_CreateError(const char* name, CObjectBase* prototype, RValue* result, int argc, RValue* args) {
    // Read first: the argument may be the result itself.
    std::string message = argc > 0 ? QBGetString(argc, args, 0) : "";
    CObjectBase* error = CObjectBase::Alloc(0, KIND_UNSET, OBJECT_KIND_STRUCT, false);
    SetObject(result, error);
    InitPlainMembers(error);
    error->m_class = "Error";
    error->m_prototype = prototype;
    if (prototype) GC_WriteBarrier(error, prototype);
    ContextGuard guard(error);
    error->SetVarString("message", message.c_str(), 0);
    error->SetVarString("name", name, 0);
    error->SetVarString("callstack", "", 0);

    CObjectBase* constructor = CObjectBase::Alloc(0, KIND_UNSET, OBJECT_KIND_STRUCT, false);
    InitPlainMembers(constructor);
    constructor->m_prototype = JS_CreateObjectPrototype();
    constructor->SetVarObject("constructor", error, JS_ATTR_METHOD);
    RValue* member = error->GetOwnVar(0);
    SetObject(member, constructor);
    member->flags = JS_ATTR_METHOD;
    GC_WriteBarrier(error, constructor);
}

void JS_ThrowReferenceError(const char* message) {
    OwnedValue text;
    RValue_InitString(&text.v, message);
    OwnedValue error;
    JS_CreateError("ReferenceError", g_JSErrorPrototype, &error.v, 1, &text.v);
    SetPending(&error.v);
    JS_UnwindToHandler();
}

void JS_RuntimeError(const char* message) { RuntimeError_Printf("%s", message); }

void* JS_Throw(const RValue* value) {
    SetPending(value);
    return JS_UnwindToHandler();
}

void* JS_UnwindToHandler() {
    g_JSUnwinding = 1;
    if (void* resume = VM_UnwindToTryHandler()) return resume;
    g_JSUnwinding = 0;

    // A handler in an outer interpreter frame: the value itself goes there
    // natively, through the built-ins between (script_execute, callbacks);
    // that frame's run loop resumes at its handler.
    if (VM_HasOuterInterpreterHandler()) throw QBZKCException(g_JSPendingException);

    // No interpreter handler: the exception is raised natively. Held aside,
    // since converting it may run script code that throws again.
    OwnedValue exception;
    RValue_Copy(&exception.v, &g_JSPendingException);
    CObjectBase* object = ObjectOf(&exception.v);
    // A runtime error's report goes on to the native handler as it is.
    if (object && ClassIs(object, "QBZKCException")) throw QBZKCException(exception.v);
    OwnedValue text;
    if (JS_ToString(&text.v, &exception.v) != JS_OK || KindOf(text.v) != KIND_STRING) {
        // A struct that converts to no text (an error object has no
        // prototype to give it one) is reported by its members.
        if (!object) return nullptr;
        RValue_SetUndefined(&text.v);
        JS_Object_ToString(text.v, AsInstance(object), nullptr, 0, nullptr);
    }
    RValue* callstack = object ? MemberCell(object, Variable_FindSlot(nullptr, "callstack"), false) : nullptr;
    if (callstack && KindOf(*callstack) != KIND_UNSET) {
        std::string stack = MemberText(object, "callstack");
        RuntimeError_Printf("Unable to find a handler for exception %s\n%s\n", StringText(&text.v), stack.c_str());
    } else {
        RuntimeError_Printf("Unable to find a handler for exception %s\n", StringText(&text.v));
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// The unhandled-exception handler

const RValue* JS_GetUnhandledExceptionHandler() { return &g_UnhandledHandler; }

void JS_ResetExceptionState() {
    if (CObjectBase* previous = ObjectOf(&g_UnhandledHandler)) GC_RemoveRoot(previous);
    ReleaseToUnset(&g_UnhandledHandler);
    ReleaseToUnset(&g_JSPendingException);
    g_JSExceptionPending = false;
    g_JSUnwinding = 0;
    g_JSHandlerFrame = nullptr;
}

namespace {

bool IsFunctionIndex(int32_t id) {
    if (id < 0) return false;
    if (id < g_BuiltinFunctionCount) return true;
    int32_t script = id - FUNCTION_ID_SCRIPT_BASE;
    return script >= 0 && script < Script_Main_number && Script_Main_names && Script_Main_names[script];
}

}  // namespace

void F_ExceptionUnhandledHandler(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    RValue undefined;
    RValue_SetUndefined(&undefined);
    const RValue* argument = argc > 0 ? &args[0] : &undefined;
    OwnedValue handler;
    RValue_SetUndefined(&handler.v);
    switch (KindOf(*argument)) {
    case KIND_NUMBER:
    case KIND_INT32:
    case KIND_INT64:
    case KIND_BOOL:
    case KIND_REF: {
        int32_t id = QBGetInt32(1, argument, 0);
        if (!IsFunctionIndex(id)) {
            RuntimeError_Printf("attempting to call invalid function with script index %d", id);
            return;
        }
        RValue methodArgs[2] = {undefined, *argument};
        F_Method(handler.v, self, other, 2, methodArgs);
        break;
    }
    case KIND_UNDEFINED:
        break;
    case KIND_OBJECT:
        if (!JS_IsFunctionObject(argument->pObj)) {
            RuntimeError_Printf("argument needs to be callable");
            return;
        }
        RValue_Copy(&handler.v, argument);
        break;
    case KIND_STRING:
    case KIND_NULL:
    case KIND_UNSET:
        RuntimeError_Printf("argument needs to be callable");
        return;
    default:
        RuntimeError_Printf("unhandled type for JS_IsCallable %d", static_cast<int>(KindOf(*argument)));
        RuntimeError_Printf("argument needs to be callable");
        return;
    }
    if (CObjectBase* previous = ObjectOf(&g_UnhandledHandler)) GC_RemoveRoot(previous);
    if (CObjectBase* next = ObjectOf(&handler.v)) GC_AddRoot(next);
    RValue_Assign(&result, &g_UnhandledHandler);
    RValue_Assign(&g_UnhandledHandler, &handler.v);
}
