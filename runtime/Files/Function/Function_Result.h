// Result setters shared by the built-ins: each releases what the result held
// before storing the new value.
#pragma once
#include "Code/Code_Value.h"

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
