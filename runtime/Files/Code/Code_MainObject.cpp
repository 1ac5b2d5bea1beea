// Property objects, the text form of function objects and the empty
// function-class structs that static structs start as.
#include "Code/Code_MainObject.h"
#include "Code/Code_Main.h"
#include "Code/Code_MainArray.h"
#include "Code/VM_ExecCompiled.h"
#include "Instance/ScriptObject.h"
#include "Base/VM_ExecError.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Object.h"
#include <cstring>

namespace {

// Overwrites the cell without releasing what it held, so it suits only fresh slots such as those
// Property_Create has just allocated.
inline void SetPointerMember(RValue* member, void* pointer) {
    member->ptr = pointer;
    member->flags = 0;
    member->kind = KIND_PTR;
}

}  // namespace

// The slot order is a contract with PropertyMember's callers: 0 target, 1 getter, 2 setter. A null
// in any of them is legal here and gets its meaning at access time.
CObjectBase* Property_Create(CObjectBase* target, CompiledScriptFunction getter, CompiledScriptFunction setter) {
    CObjectBase* property = CObjectBase::Alloc(3, KIND_UNSET, OBJECT_KIND_PROPERTY, true);
    property->m_class = "Property";
    property->m_flags |= OBJECT_FLAG_ALIVE;
    property->m_prototype = nullptr;
    property->m_getOwnProperty = JS_DefaultGetOwnProperty;
    property->m_deleteProperty = JS_DefaultDeleteProperty;
    property->m_defineOwnProperty = JS_DefaultDefineOwnProperty;
    SetPointerMember(&property->m_slots[0], target);
    SetPointerMember(&property->m_slots[1], reinterpret_cast<void*>(getter));
    SetPointerMember(&property->m_slots[2], reinterpret_cast<void*>(setter));
    return property;
}

namespace {

// Gives null for anything but a live property object, which is how both access functions tell a
// plain value from one that has to be called.
inline CObjectBase* PropertyOf(const RValue* value) {
    if (KindOf(*value) != KIND_OBJECT || !value->pObj) return nullptr;
    return value->pObj->m_objectKind == OBJECT_KIND_PROPERTY ? value->pObj : nullptr;
}

// Member n of a property object (slot array, or map cell of a recycled one).
inline void* PropertyMember(CObjectBase* property, int32_t n) {
    // The unsigned comparison also turns away a negative n, which becomes a huge number; such an n
    // goes to the FindOwnVar lookup instead.
    if (property->m_slots && static_cast<uint32_t>(n) < property->m_slotCapacity) return property->m_slots[n].ptr;
    RValue* cell = property->FindOwnVar(n);
    return cell ? cell->ptr : nullptr;
}

}  // namespace

// The cell itself is never overwritten when it holds a property: the property stays in place and
// the value goes to its setter.
void RValue_AssignOrSetProperty(RValue* cell, const RValue* source, CObjectBase* self, int32_t index) {
    CObjectBase* property = PropertyOf(cell);
    if (!property) {
        if (cell != source) RValue_Assign(cell, source);
        return;
    }
    auto* target = static_cast<CObjectBase*>(PropertyMember(property, 0));
    // A property made without a target binds to the object it is accessed through, so one property
    // can serve many objects.
    if (!target) target = self;
    auto setter = reinterpret_cast<CompiledScriptFunction>(PropertyMember(property, 2));
    // A property without a setter is read-only: the write raises an error and changes nothing.
    if (!setter) {
        RuntimeError_Printf("Unable to set property");
        return;
    }
    if (!target) RuntimeError_Printf("Dynamically bound property called with NULL self");
    // The setter must be given somewhere to put a return value; nobody reads it, so it is freed
    // after the call.
    RValue scratch;
    RValue_SetUndefined(&scratch);
    RValue indexValue;
    indexValue.v64 = static_cast<int64_t>(index);
    indexValue.flags = 0;
    indexValue.kind = KIND_INT64;
    // The setter takes non-const argument pointers while source is const, so it is handed this
    // local RValue.
    RValue sourceCopy = *source;
    RValue* args[2] = {&sourceCopy, &indexValue};
    auto* instance = reinterpret_cast<CInstance*>(target);
    setter(instance, instance, scratch, 1, args);
    RValue_Free(&scratch);
}

void RValue_GetOrCallProperty(RValue* result, const RValue* source, CObjectBase* self, int32_t index) {
    CObjectBase* property = PropertyOf(source);
    if (!property) {
        RValue_Assign(result, source);
        return;
    }
    auto* target = static_cast<CObjectBase*>(PropertyMember(property, 0));
    if (!target) target = self;
    if (!target) RuntimeError_Printf("Dynamically bound property called with NULL self");
    auto getter = reinterpret_cast<CompiledScriptFunction>(PropertyMember(property, 1));
    if (!getter) {
        RuntimeError_Printf("Unable to get property");
        return;
    }
    // For a prototype object the getter is not run and result keeps what the caller put there, so
    // callers should initialise it first.
    if (target && target->m_objectKind == OBJECT_KIND_PROTOTYPE) return;
    RValue indexValue;
    indexValue.v64 = static_cast<int64_t>(index);
    indexValue.flags = 0;
    indexValue.kind = KIND_INT64;
    RValue* args[1] = {&indexValue};
    auto* instance = reinterpret_cast<CInstance*>(target);
    getter(instance, instance, *result, 1, args);
    // The getter may have stored a collected array or object in result, so the collector is told
    // of it; an array is reported through its holder object.
    uint32_t kind = KindOf(*result);
    if (kind == KIND_ARRAY && result->pArray) {
        GC_WriteBarrier(GCContext_Top(), result->pArray->m_pHolder);
    } else if ((kind == KIND_OBJECT || kind == KIND_ACCESSOR) && result->pObj) {
        GC_WriteBarrier(GCContext_Top(), result->pObj);
    }
}

// Here self is the function object being printed, not an instance, hence the cast. A method named
// "foo" gives "function foo"; an unnamed one, or another kind of object, gives just "function".
void Method_ToString(RValue& result, CInstance* self, CInstance*, int, RValue*) {
    auto* function = reinterpret_cast<CObjectBase*>(self);
    const char* name = nullptr;
    if (function && function->m_objectKind == OBJECT_KIND_METHOD) name = static_cast<CMethodObject*>(function)->m_name;
    if (!name) {
        RValue_SetString(&result, "function");
        return;
    }
    char* text = VM_StrCat("function ", name);
    RValue_SetString(&result, text);
    // The joined text belongs to this function and is released once the result string has been
    // made from it.
    VM_Free(text);
}

CObjectBase* Method_CreateObject() {
    RValue value;
    RValue_SetUndefined(&value);
    RValue_NewStruct(&value);
    CObjectBase* object = value.pObj;
    object->m_prototype = JS_CreateObjectPrototype();
    // The barrier follows the store, so the collector learns of the new link from object to
    // prototype.
    GC_WriteBarrier(object, object->m_prototype);
    object->m_class = "[[Method]]";
    object->m_flags |= OBJECT_FLAG_ALIVE;
    object->m_getOwnProperty = JS_DefaultGetOwnProperty;
    // Nothing else refers to the struct yet; the root keeps it alive from here on.
    GC_AddRoot(object);
    return object;
}
