// Helpers shared by the files of the array search built-ins.
#pragma once
#include "Code/Code_MainArray.h"
#include "Base/Code_Value.h"
#include "Base/Function_Result.h"
#include "Instance/Instance_GC.h"

namespace array_search {

// A value released on every way out.
struct ScopedValue {
    RValue v;
    ScopedValue() { RValue_SetUndefined(&v); }
    ~ScopedValue() { RValue_Free(&v); }
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;
};

// Stores a copy of the value into cell `index` of the array, the array's
// holder being the collector's context for the store.
inline void StoreCopy(RValueArray* array, int32_t index, const RValue* value) {
    GCContextScope scope(array->m_pHolder);
    RValue_Assign(&array->m_pArray[index], value);
}

inline bool InArray(const RValueArray* array, int64_t index) { return index >= 0 && index < array->m_length; }

}  // namespace array_search
