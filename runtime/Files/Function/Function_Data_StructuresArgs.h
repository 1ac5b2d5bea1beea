// Argument helpers shared by the data-structure built-ins.
#pragma once
#include "Code/Code_FunctionArgs.h"
#include "Base/Code_Value.h"
#include "Base/Function_Result.h"
#include "Support/Support_Data_StructuresRegistry.h"

namespace ds_args {

// What a value argument beyond the given count reads as.
inline const RValue* Value(int argc, const RValue* args, int index) {
    static const RValue kUndefined = [] {
        RValue value{};
        value.kind = KIND_UNDEFINED;
        return value;
    }();
    return index < argc ? &args[index] : &kUndefined;
}

// The structure a handle argument names. A refused argument is a runtime
// error; while errors are silent the answer is null. Without requireLive only
// the index range is checked, and a free slot gives null quietly.
template <typename T>
T* Structure(int argc, const RValue* args, int index, int32_t refType, const DS_HandleTable<T>& table,
             int32_t* resolved = nullptr, bool requireLive = true) {
    // A handle of the kind naming a slot of the table, inline; every other
    // argument (numbers, errors) the full way.
    if (index >= 0 && index < argc && KindOf(args[index]) == KIND_REF &&
        static_cast<int32_t>(args[index].v64 >> 32) == refType) {
        const int32_t i = args[index].v32;
        if (i >= 0 && i < table.m_count && (!requireLive || table.m_entries[i])) {
            if (resolved) *resolved = i;
            return table.m_entries[i];
        }
    }
    int32_t i = QBGetRef(argc, args, index, refType, table.m_count, requireLive ? table.Entries() : nullptr, 0, 0);
    if (resolved) *resolved = i;
    return table.At(i);
}

}  // namespace ds_args
