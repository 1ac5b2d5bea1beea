// Helpers shared by the files of the script-object runtime.
#pragma once
#include "Base/Code_Value.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Object.h"

#include <cstring>

namespace ScriptObjectDetail {

inline CObjectBase* AsObject(CInstance* instance) { return reinterpret_cast<CObjectBase*>(instance); }
inline CInstance* AsInstance(CObjectBase* object) { return reinterpret_cast<CInstance*>(object); }

// Keeps an object on the collector's context stack for a scope.
class ContextGuard {
public:
    explicit ContextGuard(CObjectBase* object) { GCContext_Push(object); }
    ~ContextGuard() { GCContext_Pop(1); }
    ContextGuard(const ContextGuard&) = delete;
    ContextGuard& operator=(const ContextGuard&) = delete;
};

// A value owned by a scope: released when the scope is left, also by an
// exception. Starts unset.
struct OwnedValue {
    RValue v;
    OwnedValue() {
        v.v64 = 0;
        v.flags = 0;
        v.kind = KIND_UNSET;
    }
    ~OwnedValue() { RValue_Free(&v); }
    OwnedValue(const OwnedValue&) = delete;
    OwnedValue& operator=(const OwnedValue&) = delete;
};

inline void SetUnset(RValue* value) {
    value->v64 = 0;
    value->flags = 0;
    value->kind = KIND_UNSET;
}
inline void ReleaseToUnset(RValue* value) {
    RValue_Free(value);
    SetUnset(value);
}
inline void ReleaseToUndefined(RValue* value) {
    RValue_Free(value);
    RValue_SetUndefined(value);
}
// Makes the value hold the object without taking anything (no barrier).
inline void SetObject(RValue* value, CObjectBase* object) {
    RValue_Free(value);
    value->pObj = object;
    value->flags = 0;
    value->kind = KIND_OBJECT;
}

inline CObjectBase* ObjectOf(const RValue* value) {
    return KindOf(*value) == KIND_OBJECT ? value->pObj : nullptr;
}
// An object value of an accessor pair (object type 2).
inline bool IsAccessorPair(const RValue* value) {
    CObjectBase* object = ObjectOf(value);
    return object && object->m_objectKind == OBJECT_KIND_ACCESSOR;
}
inline bool IsUnsetOrUndefined(const RValue* value) {
    uint32_t kind = KindOf(*value);
    return kind == KIND_UNSET || kind == KIND_UNDEFINED;
}
inline bool ClassIs(const CObjectBase* object, const char* name) {
    return object && object->m_class && std::strcmp(object->m_class, name) == 0;
}
inline const char* StringText(const RValue* value) {
    return value->pRefString && value->pRefString->m_text ? value->pRefString->m_text : "";
}

// Member n of an object: slot array element n, else map cell n (made when
// create is set). Also how named members with a known slot are found.
inline RValue* MemberCell(CObjectBase* object, int32_t n, bool create) {
    if (n < 0) return nullptr;
    if (object->m_slots && static_cast<uint32_t>(n) < object->m_slotCapacity) return &object->m_slots[n];
    if (create) return object->GetOwnVar(n);
    return object->FindOwnVar(n);
}

// A name that is non-empty and all decimal digits gives true and its value
// (values past INT32_MAX are kept as INT32_MAX + 1).
inline bool ParseIndexName(const char* name, int64_t* index) {
    if (!name || !*name) return false;
    int64_t value = 0;
    for (const char* c = name; *c; ++c) {
        if (*c < '0' || *c > '9') return false;
        if (value <= INT32_MAX) value = value * 10 + (*c - '0');
    }
    *index = value > INT32_MAX ? static_cast<int64_t>(INT32_MAX) + 1 : value;
    return true;
}

// The element holder (member 1) of an "Array" or "Arguments" object.
inline CObjectBase* ElementHolder(CObjectBase* object) {
    RValue* member = MemberCell(object, 1, false);
    return member ? ObjectOf(member) : nullptr;
}

// Hook walks: the first hook found from a level upwards.
inline GetOwnPropertyHook FirstGetHook(CObjectBase* level) {
    for (CObjectBase* o = level; o; o = o->m_prototype)
        if (o->m_getOwnProperty) return o->m_getOwnProperty;
    return nullptr;
}

// Runs the first define hook from the object upwards, or the default.
int DefineThroughChain(CObjectBase* object, const char* name, RValue* value, bool strict);

// Equality of two values of the same kind: numbers and bools by value (NaN
// equals nothing), strings by text, objects by identity; undefined and null
// always, other kinds never.
bool SameKindEqual(const RValue* a, const RValue* b);

}  // namespace ScriptObjectDetail

// "exception_unhandled_handler"(handler): sets the unhandled-exception
// handler; the result is the previous one.
void F_ExceptionUnhandledHandler(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
