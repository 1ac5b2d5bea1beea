// The internal built-ins of script code ("@@" on both sides) and the test
// functions: making objects, arrays and accessor pairs, construction, the
// type, instance and delete tests, self, other and the global object, and the
// try, catch, finally and throw protocol.
#include "Instance/ScriptObject.h"

#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Code/Code_MainArray.h"
#include "Code/Code_MainConvert.h"
#include "Code/Code_Variable.h"
#include "Code/VM_Exec.h"
#include "Base/VM_ExecError.h"
#include "Base/Debug_Console.h"
#include "Function/Function_MathMethod.h"
#include "Instance/Instance_Iterator.h"
#include "Instance/ScriptObjectInternal.h"
#include "MemoryManager.h"
#include "Base/GameFile.h"
#include "Script/Script_Main.h"
#include "Base/Function_Result.h"

#include <cstring>
#include <string>
#include <vector>

using namespace ScriptObjectDetail;

namespace {

// Restores the current array owner when the scope is left.
struct ArrayOwnerScope {
    // The member initializer runs before the constructor body, so the old owner is captured before
    // the global is set to 0.
    int64_t saved = g_CurrentArrayOwner;
    ArrayOwnerScope() { g_CurrentArrayOwner = 0; }
    ~ArrayOwnerScope() { g_CurrentArrayOwner = saved; }
    // A copied scope would restore the owner a second time, perhaps after another scope had
    // changed it, so copying is disabled.
    ArrayOwnerScope(const ArrayOwnerScope&) = delete;
    ArrayOwnerScope& operator=(const ArrayOwnerScope&) = delete;
};

// ---------------------------------------------------------------------------
// Objects, arrays and accessor pairs

void F_NewObject(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // The object is built straight into the result, so the result must already hold a valid value
    // when this is called. The members are added afterwards through the pointer read back from it.
    JS_ConstructObject(&result);
    CObjectBase* object = result.pObj;
    ContextGuard guard(object);
    // Arguments come as name and value pairs: with argc 4, i takes 0 and 2, so args[0] names the
    // value in args[1] and args[2] names the value in args[3]. With no arguments the object stays
    // empty.
    for (int i = 0; i < argc; i += 2) {
        std::string name = QBGetString(argc, args, i);
        object->SetVarValue(name.c_str(), QBGetArgument(argc, args, i + 1), JS_ATTR_ALL);
    }
}

void F_NewZKCArray(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    RValueArray* array = RValueArray_Create();
    // The literal's count starts one above a new array's.
    if (g_ArrayCopyOnWrite) ++array->m_refCount;
    // The old content of the result is released before its fields are overwritten, since the raw
    // stores below would otherwise lose a reference it held. The kind must be set before the loop,
    // which passes the result on as an array.
    RValue_Free(&result);
    result.pArray = array;
    result.flags = 0;
    result.kind = KIND_ARRAY;
    ArrayOwnerScope owner;
    ContextGuard guard(AsObject(self));
    // From the last element down, so the array grows once.
    for (int i = argc - 1; i >= 0; --i) RValueArray_SetElement(&result, &args[i], AsObject(self), i);
}

// Member n of an accessor pair: the function object of an object argument
// as an accessor value, undefined for anything else.
void SetAccessorMember(CObjectBase* pair, int32_t n, const RValue* function) {
    // The slot is addressed directly with no bounds check, so n must be 0 or 1, matching the two
    // slots F_NewProperty allocates.
    RValue* member = &pair->m_slots[n];
    CObjectBase* object = ObjectOf(function);
    if (!object) {
        ReleaseToUndefined(member);
        return;
    }
    RValue_Free(member);
    // The function is stored under the accessor kind instead of as an ordinary object value.
    // AccessorFunction in the call code accepts both kinds, so getters and setters held this way
    // still resolve.
    member->pObj = object;
    member->flags = 0;
    member->kind = KIND_ACCESSOR;
    // The pointer was stored by hand, so the collector has to be told here that the pair now
    // refers to the function object.
    GC_WriteBarrier(pair, object);
}

// The script passes the setter first and the getter second, while the pair keeps the getter in
// member 0 and the setter in member 1; hence the crossed indices. JS_CallGetter and
// Call_Cpp_Builtin depend on that layout.
void F_NewProperty(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    CObjectBase* pair = CObjectBase::Alloc(2, KIND_UNSET, OBJECT_KIND_ACCESSOR, true);
    SetObject(&result, pair);
    SetAccessorMember(pair, 0, QBGetArgument(argc, args, 1));
    SetAccessorMember(pair, 1, QBGetArgument(argc, args, 0));
}

// ---------------------------------------------------------------------------
// Construction

// The constructor a "@@NewZKCObject@@" names: an object value as it is, else
// the global member named after the script an id names (made first when the
// global object has none).
void FindConstructor(RValue* constructor, CInstance* self, CInstance* other, const RValue* value) {
    if (KindOf(*value) == KIND_OBJECT) {
        RValue_Assign(constructor, value);
        return;
    }
    int32_t id = QBGetInt32(1, value, 0);
    // Script ids start at FUNCTION_ID_SCRIPT_BASE, so the base plus 2 gives index 2. The range and
    // null tests below must pass before the name table is indexed; an id that fails them leaves
    // the constructor as the caller set it.
    int32_t script = id - FUNCTION_ID_SCRIPT_BASE;
    if (id < FUNCTION_ID_SCRIPT_BASE || script >= Script_Main_number || !Script_Main_names ||
        !Script_Main_names[script])
        return;
    const char* name = Script_Main_names[script];
    // The prefix is exactly 11 characters long, so "zkc_Script_Foo" is looked up as "Foo". A name
    // without the prefix is used whole.
    if (std::strncmp(name, "zkc_Script_", 11) == 0) name += 11;
    CObjectBase* global = g_pGlobal;
    if (!global) return;
    RValue* member = MemberCell(global, Variable_FindSlot(nullptr, name), false);
    if (!member || KindOf(*member) == KIND_UNSET) {
        // The global has no usable member yet, so F_Method makes a method value from the id, with
        // undefined as its first argument, and it is stored under the script's name. Later
        // constructions then find that member instead of making another.
        OwnedValue method;
        RValue_SetUndefined(&method.v);
        RValue methodArgs[2];
        RValue_SetUndefined(&methodArgs[0]);
        methodArgs[1] = *value;
        F_Method(method.v, self, other, 2, methodArgs);
        global->SetVarValue(name, &method.v, 0);
        // The cell is looked up again because the earlier pointer may be null, having been fetched
        // before the member was stored.
        member = MemberCell(global, Variable_FindSlot(nullptr, name), false);
    }
    if (member) RValue_Assign(constructor, member);
}

// The new object is made first, then the constructor is found and checked, the prototype linked,
// and the constructor run with the object as self. On each early return the result already holds a
// plain struct.
void F_NewZKCObject(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    JS_ConstructObject(&result);
    CObjectBase* object = result.pObj;
    const RValue* given = QBGetArgument(argc, args, 0);
    if (KindOf(*given) == KIND_UNSET) {
        JS_ThrowReferenceError("Trying to find a constructor which does not exist");
        // Throwing does not leave this function by itself when an interpreter handler takes the
        // exception, because JS_Throw then returns a resume point. The explicit return keeps the
        // construction from going on.
        return;
    }
    OwnedValue constructor;
    FindConstructor(&constructor.v, self, other, given);
    CObjectBase* function = ObjectOf(&constructor.v);
    if (!JS_IsFunctionObject(function)) {
        RuntimeError_Printf("Trying to construct something that isn't a function");
        return;
    }
    auto* method = static_cast<CMethodObject*>(function);
    if (!(method->m_flags & OBJECT_FLAG_CONSTRUCTOR)) {
        RuntimeError_Printf("target function for 'new' must be a constructor");
        return;
    }
    // The prototype is linked before the constructor runs, so its body can already use members
    // inherited from the function's static object. The write barrier is needed only when there is
    // such an object.
    object->m_prototype = method->m_static;
    if (method->m_static) GC_WriteBarrier(object, method->m_static);
    ContextGuard guard(object);
    // JS_CallFunctionObject replaces self with a function's bound self, so the binding must name
    // the new object before the constructor is called.
    method->m_boundSelf.pObj = object;
    GC_WriteBarrier(method, object);
    // Only a function with a script has a name to give: the object and its prototype both take the
    // script's name as their class.
    if (method->m_script) {
        const char* name = VM_GetScriptName(method->m_script);
        object->m_class = name;
        if (method->m_static) method->m_static->m_class = name;
    }
    // Argument 0 is the constructor and is not passed on. With argc 3, count is 2 and the pointers
    // refer to args[1] and args[2]; with argc 0 or 1 the constructor gets no arguments.
    int count = argc > 1 ? argc - 1 : 0;
    std::vector<RValue*> pointers(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) pointers[static_cast<size_t>(i)] = &args[i + 1];
    // The constructor's return value goes here and is dropped, so the expression yields the new
    // object whatever the constructor returns.
    OwnedValue ignored;
    RValue_SetUndefined(&ignored.v);
    // The code that ran the construction becomes the constructor's other, while the new object is
    // its self.
    CallMethodValue(AsInstance(object), self, &ignored.v, count, &constructor.v, pointers.data());
}

// Unlike F_NewZKCObject, this makes no object itself: the function's construct hook fills the
// result. Constructible native functions use JS_ConstructObject as that hook.
void F_New(RValue& result, CInstance*, CInstance* other, int argc, RValue* args) {
    const RValue* constructor = QBGetArgument(argc, args, 0);
    uint32_t kind = KindOf(*constructor);
    if (argc >= 1 && kind == KIND_OBJECT) {
        CObjectBase* object = constructor->pObj;
        if (!JS_IsFunctionObject(object)) {
            RuntimeError_Printf("Trying to construct something that isn't a function");
            return;
        }
        auto* function = static_cast<CMethodObject*>(object);
        if (!function->m_construct) {
            RuntimeError_Printf("Trying to construct something that does not have a constructor");
            return;
        }
        ContextGuard guard(function);
        // The constructor is stripped from the arguments, so argc 3 reaches the hook as 2
        // arguments starting at args[1]. The function is passed along so that a hook can tell
        // which constructor it serves.
        function->m_construct(&result, function, other, argc - 1, args + 1);
        return;
    }
    // A missing constructor raises a script exception that a catch block can take, while a value
    // of the wrong kind is reported as a runtime error.
    if (kind == KIND_UNSET)
        JS_ThrowReferenceError("Trying to find a constructor which does not exist");
    else
        RuntimeError_Printf("Trying to construct something which isn't an object");
}

void F_CopyStatic(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    VMFrame* frame = VM_GetCurrentFrame();
    if (!frame) return;
    VM_CopyStatic(frame, QBGetInt32(argc, args, 0));
}

// ---------------------------------------------------------------------------
// Self, other and the global object

void F_This(RValue& result, CInstance* self, CInstance*, int, RValue*) { SetObject(&result, AsObject(self)); }
void F_Other(RValue& result, CInstance*, CInstance* other, int, RValue*) { SetObject(&result, AsObject(other)); }
// The global scope object is the global object once the game data is loaded.
void F_Global(RValue& result, CInstance*, CInstance*, int, RValue*) { SetObject(&result, g_pGlobal); }
void F_GlobalScope(RValue& result, CInstance*, CInstance*, int, RValue*) { SetObject(&result, g_pGlobal); }

void F_Null(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_Free(&result);
    result.v64 = 0;
    result.flags = 0;
    result.kind = KIND_NULL;
}

void F_NullObject(RValue& result, CInstance*, CInstance*, int, RValue*) { SetObject(&result, nullptr); }

// An id that designates no instance gives the null value, not undefined, so scripts can compare
// the answer with null.
void F_GetInstance(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    CInstance* instance = Instance_ResolveTarget(self, other, QBGetInt32(argc, args, 0));
    if (instance) {
        SetObject(&result, AsObject(instance));
        return;
    }
    F_Null(result, self, other, 0, nullptr);
}

// ---------------------------------------------------------------------------
// Tests

void F_TypeOf(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const RValue* value = QBGetArgument(argc, args, 0);
    const char* name;
    switch (KindOf(*value)) {
    case KIND_NUMBER:
    case KIND_INT32:
    case KIND_INT64:
    case KIND_REF:
        name = "number";
        break;
    case KIND_STRING:
        name = "string";
        break;
    case KIND_UNDEFINED:
    case KIND_UNSET:
        name = "undefined";
        break;
    // Function objects are object values too, so the kind alone cannot tell them apart and the
    // object itself is tested.
    case KIND_OBJECT:
        name = JS_IsFunctionObject(value->pObj) ? "function" : "object";
        break;
    // Null answers "object", as typeof does in JavaScript.
    case KIND_NULL:
        name = "object";
        break;
    case KIND_BOOL:
        name = "boolean";
        break;
    // Kinds without a case above end here, KIND_ARRAY and KIND_PTR among them.
    default:
        name = "[[unknown]]";
        break;
    }
    RValue_SetString(&result, name);
}

void F_InstanceOf(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // The result is made false up front so that each early return below leaves a valid bool in it.
    Result_SetBool(result, false);
    // The operands arrive in reverse: the right-hand side of instanceof is argument 0 and the
    // left-hand side is argument 1.
    const RValue* constructor = QBGetArgument(argc, args, 0);
    RValue value = *QBGetArgument(argc, args, 1);  // the hook is handed a bitwise copy
    if (KindOf(value) == KIND_UNSET) {
        JS_ThrowReferenceError("lhs of instanceof does not exist");
        return;
    }
    if (KindOf(*constructor) == KIND_UNSET) {
        JS_ThrowReferenceError("rhs of instanceof does not exist");
        return;
    }
    if (KindOf(*constructor) != KIND_OBJECT) {
        RuntimeError_Printf("Trying to look for instances of something which isn't an object");
        return;
    }
    if (!JS_IsFunctionObject(constructor->pObj)) {
        RuntimeError_Printf("Trying to find instances of something which isn't a function (2)");
        return;
    }
    auto* function = static_cast<CMethodObject*>(constructor->pObj);
    if (!function->m_hasInstance) {
        RuntimeError_Printf("Trying to find instances of something which isn't a function (1)");
        return;
    }
    int answer = function->m_hasInstance(function, &value);
    if (answer == 2) {
        RuntimeError_Printf("Left-hand side of instanceof is not an object");
        return;
    }
    // Only the number is written, since the result has been a bool since the first line of the
    // function.
    result.val = answer == 1 ? 1.0 : 0.0;
}

void F_Delete(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc > 0) ReleaseToUndefined(&args[0]);
    ReleaseToUndefined(&result);
}

void F_Print(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // The script's text is passed as an argument of "%s", so percent signs in it are printed and
    // not read as format directives.
    DebugConsole->Output("%s\n", QBGetString(argc, args, 0));
}

void F_Fail(RValue&, CInstance*, CInstance*, int argc, RValue* args) { JS_RuntimeError(QBGetString(argc, args, 0)); }

// ---------------------------------------------------------------------------
// Try, catch, finally and throw

void F_TryHook(RValue&, CInstance* self, CInstance* other, int argc, RValue* args) {
    // Handlers belong to an interpreter frame, so nothing is recorded when no frame is running.
    VMFrame* frame = VM_GetCurrentFrame();
    JSHandlerRecord** chain = frame ? VM_GetHandlerChain(frame) : nullptr;
    if (!chain) return;
    int32_t catchOffset = QBGetInt32(argc, args, 0);
    int32_t finallyOffset = QBGetInt32(argc, args, 1);
    // Only a try block's own call sets a handler: the load check follows its
    // handler from there, with the stack it will resume with.
    if (!VM_CheckTryHook(frame, &F_TryHook, catchOffset, finallyOffset)) {
        RuntimeError_Printf("@@try_hook@@ called other than by a try block of the running code");
        return;
    }
    // The record starts zeroed and is owned by the frame's handler chain until F_TryUnhook unlinks
    // and frees it.
    auto* record = static_cast<JSHandlerRecord*>(MM_CALLOC(sizeof(JSHandlerRecord)));
    record->m_previous = *chain;
    record->m_self = self;
    record->m_other = other;
    record->m_catchOffset = catchOffset;
    record->m_finallyOffset = finallyOffset;
    // The record becomes the head of the chain only after it is filled in, so a search of the
    // chain cannot meet a half-made handler.
    VM_FillHandlerRecord(frame, record, args);
    *chain = record;
}

// Pops the innermost handler, the counterpart of F_TryHook. An empty chain is left as it is.
void F_TryUnhook(RValue&, CInstance*, CInstance*, int, RValue*) {
    VMFrame* frame = VM_GetCurrentFrame();
    JSHandlerRecord** chain = frame ? VM_GetHandlerChain(frame) : nullptr;
    if (!chain || !*chain) return;
    JSHandlerRecord* record = *chain;
    *chain = record->m_previous;
    // Self and other go back to what they were when the try block was entered. They are read from
    // the record, so this must come before it is freed.
    VM_SetFrameSelfOther(frame, record->m_self, record->m_other);
    MM_FREE(record);
}

void F_Throw(RValue&, CInstance*, CInstance*, int argc, RValue* args) { JS_Throw(QBGetArgument(argc, args, 0)); }

void F_FinishCatch(RValue&, CInstance*, CInstance*, int, RValue*) {
    // With the pending flag cleared, a F_FinishFinally that follows sees a handled exception and
    // does not throw it again. The value itself stays in g_JSPendingException.
    g_JSExceptionPending = false;
    g_JSHandlerFrame = nullptr;
}

void F_FinishFinally(RValue& result, CInstance*, CInstance*, int, RValue*) {
    // A finally block reached without a pending exception simply ends here. Otherwise the search
    // for a handler is resumed after the block has run, and the result takes the pending value.
    if (!g_JSExceptionPending) return;
    JS_UnwindToHandler();
    RValue_Assign(&result, &g_JSPendingException);
}

}  // namespace

// Just the iterator's starting position is used, so an id that designates several instances yields
// one of them.
CInstance* Instance_ResolveTarget(CInstance* self, CInstance* other, int32_t id) {
    InstanceIterator iterator;
    InstanceIterator::Begin(&iterator, id, self, other, false);
    return InstanceIterator::Current(&iterator);
}

void JS_RegisterBuiltins() {
    // The args column is handed to the registration as it stands. It is 0 for functions that take
    // nothing, such as F_This, and also for ones that work through argc themselves, such as
    // F_NewZKCArray and F_NewObject.
    struct Row {
        const char* name;
        BuiltinFunction function;
        int args;
    };
    static const Row kRows[] = {
        {"@@NewZKCObject@@", F_NewZKCObject, 0},
        {"@@NewZKCArray@@", F_NewZKCArray, 0},
        {"@@This@@", F_This, 0},
        {"@@Global@@", F_Global, 0},
        {"@@try_hook@@", F_TryHook, 2},
        {"@@try_unhook@@", F_TryUnhook, 0},
        {"@@throw@@", F_Throw, 1},
        {"@@finish_catch@@", F_FinishCatch, 0},
        {"@@finish_finally@@", F_FinishFinally, 0},
        {"$PRINT", F_Print, 1},
        {"$FAIL", F_Fail, 1},
        {"$ERROR", F_Fail, 1},
        {"ERROR", F_Fail, 1},
        {"testFailed", F_Fail, 1},
        {"@@typeof@@", F_TypeOf, 1},
        {"@@new@@", F_New, 1},
        {"@@delete@@", F_Delete, 1},
        {"exception_unhandled_handler", F_ExceptionUnhandledHandler, 1},
        {"@@instanceof@@", F_InstanceOf, 2},
        {"@@Null@@", F_Null, 0},
        {"@@NullObject@@", F_NullObject, 0},
        {"@@Other@@", F_Other, 0},
        {"@@GetInstance@@", F_GetInstance, 1},
        {"@@GlobalScope@@", F_GlobalScope, 0},
        {"@@NewObject@@", F_NewObject, 0},
        {"@@NewProperty@@", F_NewProperty, 0},
        {"@@CopyStatic@@", F_CopyStatic, 1},
    };
    // One function may serve several names: F_Fail is registered under four of them, so the test
    // scripts' different failure calls all end in JS_RuntimeError.
    for (const Row& row : kRows) RegisterBuiltinFunction(row.name, row.function, row.args, true);
}
