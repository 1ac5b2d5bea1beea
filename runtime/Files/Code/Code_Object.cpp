// The script-object runtime: default property hooks, the shared "Object"
// prototype, native function objects, calls and the text form of structs.
#include "Code/Code_Object.h"
#include "Code/Code_Main.h"
#include "Code/Code_MainObject.h"
#include "Code/Code_Variable.h"
#include "Code/VM_ExecError.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Object.h"
#include "Script/Script_Main.h"
#include "MemoryManager.h"
#include <alloca.h>
#include <cstring>

// Reads an own member without looking at the prototype chain; an absent member comes back as
// unset. The slot is fetched with the adding lookup, so asking for an unseen name on an object
// that has members enters that name in the user variables. The result is a plain struct copy of
// the cell and takes no reference to a string, array or object in it.
void JS_DefaultGetOwnProperty(CObjectBase* object, RValue* result, const char* name) {
    result->kind = KIND_UNSET;
    if (!object->m_members) return;
    int32_t slot = Variable_GetOrAddSlot(nullptr, name);
    if (RValue* cell = object->FindOwnVar(slot)) *result = *cell;
}

// Stands in until the property protocol exists: a configurable member (or
// none) is deleted, anything else stays.
void JS_DefaultDeleteProperty(CObjectBase* object, RValue* result, const char* name, bool) {
    result->v64 = 0;
    result->flags = 0;
    result->kind = KIND_BOOL;
    // Success is the default answer: a name without a slot, a missing cell and an already unset
    // cell all count as deleted.
    result->val = 1.0;
    // The lookup that does not add is used here, so deleting an unknown name leaves the name
    // tables as they were.
    int32_t slot = Variable_FindSlot(nullptr, name);
    if (slot < 0) return;
    RValue* cell = object->FindOwnVar(slot);
    if (!cell || KindOf(*cell) == KIND_UNSET) return;
    // Bit 2 of the member's flags marks it as configurable. The map entry itself stays after a
    // delete; its cell becomes unset, which the readers in this file treat as absent.
    if (cell->flags & 2) {
        RValue_Free(cell);
        cell->v64 = 0;
        cell->kind = KIND_UNSET;
    } else {
        result->val = 0.0;
    }
}

// Stands in until the property protocol exists: defines or overwrites the own
// member with the value and its attribute word.
int JS_DefaultDefineOwnProperty(CObjectBase* object, const char* name, RValue* value, bool) {
    // An unset value defines nothing and still reports success, so it cannot be used to clear an
    // existing member.
    if (KindOf(*value) == KIND_UNSET) return 1;
    object->SetVarValue(name, value, value->flags);
    return 1;
}

namespace {
CObjectBase* g_ObjectPrototype = nullptr;
}

// Builds the prototype once and hands out the same object until JS_ForgetObjectPrototype drops the
// pointer.
CObjectBase* JS_CreateObjectPrototype() {
    if (g_ObjectPrototype) return g_ObjectPrototype;
    CObjectBase* prototype = CObjectBase::Alloc(0, KIND_UNSET, OBJECT_KIND_PROTOTYPE, false);
    prototype->m_flags |= OBJECT_FLAG_ALIVE;
    prototype->m_class = "Object";
    prototype->m_getOwnProperty = JS_DefaultGetOwnProperty;
    prototype->m_deleteProperty = JS_DefaultDeleteProperty;
    prototype->m_defineOwnProperty = JS_DefaultDefineOwnProperty;
    // The pointer is published before the toString function is made, so a request for the
    // prototype during that step gets this object instead of starting a second build.
    g_ObjectPrototype = prototype;
    CMethodObject* toString = JS_CreateNativeFunction(JS_Object_ToString, 0, false);
    RValue member;
    member.pObj = toString;
    member.flags = 0;
    member.kind = KIND_OBJECT;
    // The attribute word 6 includes bit 2, so the default delete hook accepts removal of toString.
    prototype->SetVarValue("toString", &member, 6);
    GC_AddRoot(prototype);
    return prototype;
}

// Clears the pointer and nothing else: the object is not freed and its GC root is not withdrawn
// here.
void JS_ForgetObjectPrototype() { g_ObjectPrototype = nullptr; }

// Wraps a C++ function in a function object with the same three default hooks as the prototype.
// JS_CallFunctionObject later finds the function in m_native and calls it directly.
CMethodObject* JS_CreateNativeFunction(NativeFunction function, int32_t arity, bool) {
    auto* object = new CMethodObject(0, KIND_UNSET);
    object->m_prototype = Method_GetPrototype();
    object->m_flags |= OBJECT_FLAG_ALIVE;
    object->m_class = "Function";
    object->m_getOwnProperty = JS_DefaultGetOwnProperty;
    object->m_deleteProperty = JS_DefaultDeleteProperty;
    object->m_defineOwnProperty = JS_DefaultDefineOwnProperty;
    object->m_native = function;
    object->m_hasInstance = JS_OrdinaryHasInstance;
    // The construct hook of constructible functions comes with `new`.
    object->SetVarNumber("length", arity, 0);
    return object;
}

// The walk starts at the value's prototype, not at the value, so a prototype object is not an
// instance of its own function by itself. With the chain value, A, B and member 0 holding B, the
// second step matches and gives 1. A non-object value gives 0 before member 0 is looked at.
int JS_OrdinaryHasInstance(CMethodObject* function, RValue* value) {
    if (KindOf(*value) != KIND_OBJECT || !value->pObj) return 0;
    RValue* member = function->FindOwnVar(0);
    if (!member || KindOf(*member) != KIND_OBJECT || !member->pObj) return 2;
    for (CObjectBase* level = value->pObj->m_prototype; level; level = level->m_prototype)
        if (level == member->pObj) return 1;
    return 0;
}

// The listed primitive kinds are refused silently. Kinds outside the list, such as arrays and
// vectors, reach the default branch, which reports them and then also answers false.
bool JS_IsCallable(const RValue* value) {
    switch (KindOf(*value)) {
    case KIND_NUMBER:
    case KIND_STRING:
    case KIND_UNDEFINED:
    case KIND_INT32:
    case KIND_INT64:
    case KIND_NULL:
    case KIND_BOOL:
    case KIND_REF:
    case KIND_UNSET:
        return false;
    case KIND_OBJECT:
        return value->pObj && value->pObj->m_objectKind == OBJECT_KIND_METHOD;
    default:
        RuntimeError_Printf("unhandled type for JS_IsCallable %d", static_cast<int>(KindOf(*value)));
        return false;
    }
}

// Runs a native function with the argument array as it is, or a compiled one with an array of
// pointers to the arguments.
int JS_CallFunctionObject(CInstance* self, CInstance* other, RValue* result, CMethodObject* function, int32_t argc,
                          RValue* args) {
    // A bound self replaces the caller's self, also as the GC context below; other is passed on
    // unchanged.
    if (KindOf(function->m_boundSelf) == KIND_OBJECT) self = reinterpret_cast<CInstance*>(function->m_boundSelf.pObj);
    // The context scope puts the stack back also when a script exception passes.
    if (function->m_native) {
        GCContextScope context(reinterpret_cast<CObjectBase*>(self));
        function->m_native(*result, self, other, argc, args);
    } else if (function->m_compiled) {
        GCContextScope context(reinterpret_cast<CObjectBase*>(self));
        // The pointer array lives on this function's stack frame and is gone on return, so the
        // callee must not keep it. No arguments give a null pointer.
        RValue** pointers = argc > 0 ? static_cast<RValue**>(alloca(sizeof(RValue*) * static_cast<size_t>(argc)))
                                     : nullptr;
        // The pointers refer to the caller's own values, so a compiled function that writes to an
        // argument changes args.
        for (int32_t i = 0; i < argc; ++i) pointers[i] = &args[i];
        function->m_compiled(self, other, *result, argc, pointers);
    }
    // Functions run by the interpreter are called once it exists.
    return 0;
}

int JS_CallFunctionValue(CInstance* self, RValue* result, const RValue* function, int32_t argc, RValue* args) {
    // The same test as the object case of JS_IsCallable, but without a report for odd kinds. On 1
    // the result has not been touched.
    if (KindOf(*function) != KIND_OBJECT || !function->pObj || function->pObj->m_objectKind != OBJECT_KIND_METHOD)
        return 1;
    return JS_CallFunctionObject(self, self, result, static_cast<CMethodObject*>(function->pObj), argc, args);
}

namespace {

// Names starting with "@@" are left out of the text form; a single "@" does not hide a name.
bool IsHiddenName(const char* name) { return name && name[0] == '@' && name[1] == '@'; }

// Writes one "name : value" pair, preceded by a comma unless it is the first. The flag is shared
// by both passes of JS_Object_ToString, so the separators stay right across own and inherited
// members.
void AppendMember(char** cursor, char** base, int32_t* capacity, CObjectBase* object, int32_t slot, RValue* cell,
                  bool* first) {
    TextBuffer_Append(cursor, base, capacity, *first ? "" : ", ");
    *first = false;
    TextBuffer_Append(cursor, base, capacity, Variable_GetName(0, slot));
    TextBuffer_Append(cursor, base, capacity, " : ");
    uint32_t kind = KindOf(*cell);
    if (kind == KIND_UNDEFINED) {
        TextBuffer_Append(cursor, base, capacity, "undefined");
    } else if (kind == KIND_OBJECT && cell->pObj && VisitedSet_Contains(cell->pObj)) {
        TextBuffer_Append(cursor, base, capacity, "\"Warning: recursive struct found\"");
    } else {
        RValue whole;
        RValue_SetUndefined(&whole);
        // Resolves a property with object as the receiver, so an inherited getter sees the struct
        // being printed and not the prototype that holds it. The fetched value is released after
        // its text is appended.
        RValue_GetOrCallProperty(&whole, cell, object, ARRAY_INDEX_WHOLE);
        RValue_AppendText(cursor, base, capacity, &whole);
        RValue_Free(&whole);
    }
}

}  // namespace

// Lists the object's own members first, then the property members of each prototype level. A null
// self or an object with nothing to show gives the two brackets alone, "{  }", with two spaces
// between.
void JS_Object_ToString(RValue& result, CInstance* self, CInstance*, int, RValue*) {
    auto* object = reinterpret_cast<CObjectBase*>(self);
    int32_t capacity = 64;
    char* base = static_cast<char*>(MM_ALLOC(static_cast<size_t>(capacity)));
    char* cursor = base;
    *cursor = '\0';
    TextBuffer_Append(&cursor, &base, &capacity, "{ ");
    bool first = true;
    if (object) {
        if (ObjectMemberMap* map = object->m_members) {
            // The map is re-read after each member: a getter may add members.
            for (int32_t i = 0; i < object->m_members->m_curSize; ++i) {
                // The entry is copied out of the table, since a getter run by AppendMember may add
                // members and so move the element array.
                ObjectMemberMap::Element e = object->m_members->m_elements[i];
                if (e.hash == 0 || KindOf(*e.v) == KIND_UNSET || e.k == 99999) continue;
                int32_t slot = static_cast<int32_t>(e.k);
                if (IsHiddenName(Variable_GetName(0, slot))) continue;
                AppendMember(&cursor, &base, &capacity, object, slot, e.v, &first);
            }
            (void)map;
        }
        for (CObjectBase* level = object->m_prototype; level; level = level->m_prototype) {
            if (!level->m_members) continue;
            for (int32_t i = 0; i < level->m_members->m_curSize; ++i) {
                ObjectMemberMap::Element e = level->m_members->m_elements[i];
                // From prototypes just the property objects are listed; plain values and function
                // objects such as toString are passed over.
                if (e.hash == 0 || KindOf(*e.v) != KIND_OBJECT || !e.v->pObj ||
                    e.v->pObj->m_objectKind != OBJECT_KIND_PROPERTY)
                    continue;
                int32_t slot = static_cast<int32_t>(e.k);
                if (IsHiddenName(Variable_GetName(0, slot))) continue;
                AppendMember(&cursor, &base, &capacity, object, slot, e.v, &first);
            }
        }
    }
    TextBuffer_Append(&cursor, &base, &capacity, " }");
    // The result needs its own copy of the text, because the buffer is freed right after.
    RValue_SetString(&result, base);
    MM_FREE(base);
}
