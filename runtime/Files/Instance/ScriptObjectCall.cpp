// Calling function objects: native, compiled and interpreted functions,
// accessor getters and setters, and the "Arguments" object of a call.
#include "Instance/ScriptObject.h"

#include "Code/Code_Variable.h"
#include "Code/VM_Exec.h"
#include "Code/VM_ExecGC.h"
#include "Instance/ScriptObjectInternal.h"

#include <cmath>
#include <vector>

using namespace ScriptObjectDetail;

namespace {

// A number member read as an int32 (0 for anything else).
int32_t MemberCount(const RValue* value) {
    switch (KindOf(*value)) {
    case KIND_NUMBER:
    case KIND_BOOL:
        return std::isfinite(value->val) && std::fabs(value->val) < 2147483648.0 ? static_cast<int32_t>(value->val)
                                                                                 : 0;
    case KIND_INT32:
        return value->v32;
    case KIND_INT64:
        return static_cast<int32_t>(value->v64);
    default:
        return 0;
    }
}

// The locals struct of one interpreted call, freed when the call ends (also
// by an exception) unless the script keeps its locals.
struct CallLocals {
    CObjectBase* locals;
    bool freeAtEnd;
    ~CallLocals() {
        if (!freeAtEnd || !locals) return;
        GC_RemoveFromGenerations(locals);
        GC_FreeObject(locals, 0);
    }
};

void RunInterpreted(CMethodObject* function, CInstance* self, CInstance* other, RValue* result, int32_t argc,
                    RValue* args, bool getter) {
    uint32_t flags = VM_GetScriptFlags(function->m_script);
    bool keep = getter ? (flags & 2) != 0 : (flags & 3) != 0;
    CallLocals scope{VM_CreateLocals(g_VMLocalsCount), !keep};
    if (CObjectBase* outer = ObjectOf(&function->m_extra)) {
        scope.locals->m_prototype = outer;
        GC_WriteBarrier(scope.locals, outer);
    }
    // The caller's values go to the frame as they are (it lends them and
    // gives them back on every way out); the frame itself makes the missing
    // parameters undefined.
    OwnedValue arguments;
    if (flags & 1) JS_MakeArguments(&arguments.v, function, argc, args, false);
    VM_ExecScript(function->m_script, self, other, result, scope.locals, argc, args, ObjectOf(&arguments.v));
}

// Runs a function object with the self and other it is given.
void RunFunction(CMethodObject* function, CInstance* self, CInstance* other, RValue* result, int32_t argc,
                 RValue* args, bool getter) {
    if (function->m_script) {
        RunInterpreted(function, self, other, result, argc, args, getter);
    } else if (function->m_native) {
        ContextGuard guard(AsObject(self));
        function->m_native(*result, self, other, argc, args);
    } else if (function->m_compiled) {
        ContextGuard guard(AsObject(self));
        std::vector<RValue*> pointers(static_cast<size_t>(argc > 0 ? argc : 0));
        for (int32_t i = 0; i < argc; ++i) pointers[static_cast<size_t>(i)] = &args[i];
        function->m_compiled(self, other, *result, argc, pointers.data());
    }
}

// The function object an accessor member holds (kind 11 or an object value).
CMethodObject* AccessorFunction(const RValue* member) {
    uint32_t kind = KindOf(*member);
    if ((kind != KIND_ACCESSOR && kind != KIND_OBJECT) || !JS_IsFunctionObject(member->pObj)) return nullptr;
    return static_cast<CMethodObject*>(member->pObj);
}

// The native accessor kept in a function's "[[Call_Cpp_Builtin]]" member.
CppBuiltinAccessor CppAccessorOf(CMethodObject* function) {
    RValue* cell = MemberCell(function, Variable_FindSlot(nullptr, "[[Call_Cpp_Builtin]]"), false);
    if (!cell || KindOf(*cell) != KIND_PTR || !cell->ptr) return nullptr;
    return reinterpret_cast<CppBuiltinAccessor>(cell->ptr);
}

inline bool CanRun(const CMethodObject* function) {
    return function->m_script || function->m_native || function->m_compiled;
}

}  // namespace

int JS_CallFunctionObject(CInstance* self, CInstance* other, RValue* result, CMethodObject* function, int32_t argc,
                          RValue* args) {
    if (CObjectBase* bound = ObjectOf(&function->m_boundSelf)) self = AsInstance(bound);
    RunFunction(function, self, other, result, argc, args, false);
    return g_JSUnwinding ? JS_EXCEPTION : JS_OK;
}

int JS_CallFunctionValue(CInstance* self, RValue* result, const RValue* function, int32_t argc, RValue* args) {
    CObjectBase* object = ObjectOf(function);
    if (!JS_IsFunctionObject(object)) return JS_FAILED;
    return JS_CallFunctionObject(self, self, result, static_cast<CMethodObject*>(object), argc, args);
}

int JS_CallFunctionValueWithOther(CInstance* self, CInstance* other, RValue* result, const RValue* function,
                                  int32_t argc, RValue* args) {
    CObjectBase* object = ObjectOf(function);
    if (!JS_IsFunctionObject(object)) return JS_FAILED;
    return JS_CallFunctionObject(self, other, result, static_cast<CMethodObject*>(object), argc, args);
}

void JS_CallGetter(CInstance* self, RValue* result, const RValue* accessor) {
    if (!IsAccessorPair(accessor)) return;
    RValue* member = MemberCell(accessor->pObj, 0, false);
    if (!member || IsUnsetOrUndefined(member)) {
        ReleaseToUndefined(result);
        return;
    }
    CMethodObject* getter = AccessorFunction(member);
    if (!getter) return;
    if (CanRun(getter)) {
        ReleaseToUndefined(result);
        RunFunction(getter, self, self, result, 0, nullptr, true);
    } else if (CppBuiltinAccessor native = CppAccessorOf(getter)) {
        ReleaseToUndefined(result);
        native(self, 0, result);
    }
}

void Call_Cpp_Builtin(CInstance* self, const RValue* value, const RValue* accessor) {
    if (!IsAccessorPair(accessor)) return;
    RValue* member = MemberCell(accessor->pObj, 1, false);
    if (!member || IsUnsetOrUndefined(member)) return;
    CMethodObject* setter = AccessorFunction(member);
    if (!setter) return;
    if (CanRun(setter)) {
        // A copy of its own: the setter may assign to its argument, and the
        // caller keeps the value.
        OwnedValue argument;
        RValue_Copy(&argument.v, value);
        OwnedValue ignored;
        RValue_SetUndefined(&ignored.v);
        RunFunction(setter, self, self, &ignored.v, 1, &argument.v, true);
    } else if (CppBuiltinAccessor native = CppAccessorOf(setter)) {
        // The native setter reads a bitwise copy: the caller keeps the value.
        RValue argument = *value;
        native(self, 1, &argument);
    }
}

void JS_MakeArguments(RValue* result, CMethodObject* function, int32_t argc, const RValue* args, bool strict) {
    JS_ConstructObject(result);
    CObjectBase* object = result->pObj;
    ContextGuard objectGuard(object);
    object->m_flags |= OBJECT_FLAG_ALIVE;
    object->m_class = "Arguments";
    object->m_getOwnProperty = JS_ArgumentsGetOwnProperty;
    object->SetVarNumber("length", argc, JS_ATTR_METHOD);

    int32_t declared = 0;
    if (function) {
        OwnedValue length;
        JS_GetProperty(function, &length.v, "length");
        declared = MemberCount(&length.v);
    }
    int32_t count = argc > declared ? argc : declared;
    CObjectBase* holder = CObjectBase::Alloc(count, KIND_UNDEFINED, OBJECT_KIND_STRUCT, false);
    RValue* member = object->GetOwnVar(1);
    SetObject(member, holder);
    GC_WriteBarrier(object, holder);
    for (int32_t i = argc - 1; i >= 0; --i) {
        ContextGuard holderGuard(holder);
        RValue* cell = holder->GetOwnVar(i);
        RValue_Assign(cell, &args[i]);
        cell->flags = JS_ATTR_ALL;
    }
    if (!strict && function) {
        RValue callee;
        callee.pObj = function;
        callee.flags = JS_ATTR_METHOD;
        callee.kind = KIND_OBJECT;
        DefineThroughChain(object, "callee", &callee, false);
    }
}
