// Result setters shared by the built-ins: each releases what the result held
// before storing the new value.
#pragma once
#include "Base/Code_Value.h"

inline void Result_SetReal(RValue& result, double value) {
    RValue_Free(&result);
    result.val = value;
    result.flags = 0;
    result.kind = KIND_NUMBER;
}

inline void Result_SetBool(RValue& result, bool value) {
    RValue_Free(&result);
    result.val = value ? 1.0 : 0.0;
    result.flags = 0;
    result.kind = KIND_BOOL;
}

// A reference value of a type (REFTYPE_*) and index.
inline void Result_SetRef(RValue& result, int32_t type, int32_t index) {
    RValue_Free(&result);
    result.v64 = static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(type)) << 32) |
                                      static_cast<uint32_t>(index));
    result.flags = 0;
    result.kind = KIND_REF;
}
