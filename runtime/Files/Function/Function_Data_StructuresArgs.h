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

// The getter's way of Structure below, for every argument but the usual one.
template <typename T>
[[gnu::noinline]] T* StructureChecked(int argc, const RValue* args, int index, int32_t refType,
                                      const DS_HandleTable<T>& table, int32_t* resolved, bool requireLive) {
    int32_t i = QBGetRef(argc, args, index, refType, table.m_count, requireLive ? table.Entries() : nullptr, 0, 0);
    if (resolved) *resolved = i;
    return table.At(i);
}

// The structure a handle argument names. A refused argument is a runtime
// error; while errors are silent the answer is null. Without requireLive only
// the index range is checked, and a free slot gives null quietly.
template <typename T>
inline T* Structure(int argc, const RValue* args, int index, int32_t refType, const DS_HandleTable<T>& table,
                    int32_t* resolved = nullptr, bool requireLive = true) {
    // The usual argument, a reference of the kind or a number naming a live
    // structure, read here; every other goes through the getter and its errors.
    if (index >= 0 && index < argc) {
        const RValue& arg = args[index];
        int32_t i = -1;
        if (KindOf(arg) == KIND_REF && static_cast<int32_t>(arg.v64 >> 32) == refType)
            i = arg.v32;
        else if (KindOf(arg) == KIND_NUMBER && arg.val >= 0.0 && arg.val < table.m_count)
            i = static_cast<int32_t>(arg.val);
        if (i >= 0 && i < table.m_count && table.m_entries[i]) {
            if (resolved) *resolved = i;
            return table.m_entries[i];
        }
    }
    return StructureChecked(argc, args, index, refType, table, resolved, requireLive);
}

}  // namespace ds_args
