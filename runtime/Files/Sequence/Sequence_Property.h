// Shared helpers of the property accessors of the sequence module's script
// classes (for the module's struct files only): the index a property is read
// or written with, object results and arrays of object references.
#pragma once
#include "Code/Code_MainArray.h"
#include "Code/Code_MainConvert.h"
#include "Base/Code_Value.h"
#include "Base/VM_ExecError.h"
#include "Base/Function_Result.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Object.h"
#include "Variable/Variable_BuiltIn.h"

#include <cstdint>
#include <vector>

namespace seqprop {

inline int64_t IndexOf(RValue** args, int32_t at) {
    return args && args[at] ? args[at]->v64 : static_cast<int64_t>(ARRAY_INDEX_WHOLE);
}
inline bool Whole(int64_t index) { return index == ARRAY_INDEX_WHOLE; }

// Raises the runtime error of a scalar property read or written with an
// index; true when it did.
inline bool RefuseIndex(int64_t index) {
    if (Whole(index)) return false;
    RuntimeError_Printf("trying to index a property which is not an array");
    return true;
}

template <class T>
T* Self(CInstance* self) {
    return static_cast<T*>(reinterpret_cast<CObjectBase*>(self));
}

inline void SetObject(RValue& result, CObjectBase* object) {
    RValue_Free(&result);
    result.v64 = 0;
    result.pObj = object;
    result.flags = 0;
    result.kind = KIND_OBJECT;
}

inline void SetInt32(RValue& result, int32_t value) {
    RValue_Free(&result);
    result.v64 = 0;
    result.v32 = value;
    result.flags = 0;
    result.kind = KIND_INT32;
}

// A list read: the whole list as a new array of object references, or one
// element when indexed (and indexing is allowed).
template <class T>
void ListResult(RValue& result, const std::vector<T*>& items, int64_t index, bool indexed = true) {
    const auto count = static_cast<int32_t>(items.size());
    if (!Whole(index)) {
        if (!indexed) {
            RefuseIndex(index);
        } else if (index < 0 || index >= count) {
            RuntimeError_Printf("trying to access index %d from an array with %d elements", static_cast<int32_t>(index),
                                count);
        } else {
            SetObject(result, items[static_cast<size_t>(index)]);
        }
        return;
    }
    RValueArray* array = Array_New(count);
    for (int32_t i = 0; i < count; ++i) {
        RValue* cell = &array->m_pArray[i];
        cell->v64 = 0;
        cell->pObj = items[static_cast<size_t>(i)];
        cell->flags = 0;
        cell->kind = KIND_OBJECT;
        GC_WriteBarrier(array->m_pHolder, items[static_cast<size_t>(i)]);
    }
    Array_SetResult(result, array);
}

// The object an element of an array value holds when it is a live object of
// the kind, else null.
inline CObjectBase* ObjectOfKind(const RValue* value, int32_t kind) {
    if (KindOf(*value) != KIND_OBJECT || !value->pObj) return nullptr;
    return value->pObj->m_objectKind == kind ? value->pObj : nullptr;
}

inline float ToFloat(const RValue* value) {
    return static_cast<float>(KindOf(*value) == KIND_NUMBER ? value->val : RValue_ToReal(value));
}

}  // namespace seqprop

#define SEQ_PROPERTY(name) RValue& name(CInstance* self, CInstance*, RValue& result, int32_t, RValue** args)
