// Helpers shared by the files of the instance built-in variables.
#pragma once
#include "Code/Code_Function.h"
#include "Code/Code_MainConvert.h"
#include "Base/Code_Value.h"

#include <cmath>
#include <cstdint>

class CInstance;

namespace instvar {

inline bool ReturnReal(RValue* out, double value) {
    out->val = value;
    out->flags = 0;
    out->kind = KIND_NUMBER;
    return true;
}

inline bool ReturnRef(RValue* out, int32_t type, int32_t index) {
    out->v64 = RefType_Encode(type, static_cast<uint32_t>(index));
    out->flags = 0;
    out->kind = KIND_REF;
    return true;
}

inline bool ReturnUndefined(RValue* out) {
    RValue_SetUndefined(out);
    return true;
}

// A number from any value.
inline double SetterReal(const RValue* value) {
    return KindOf(*value) == KIND_NUMBER ? value->val : RValue_ToReal(value);
}
inline float SetterFloat(const RValue* value) { return static_cast<float>(SetterReal(value)); }
// Narrowed to a float and rounded to the nearest integer, ties to even.
inline float SetterRounded(const RValue* value) { return std::nearbyint(SetterFloat(value)); }

// The physics entries, registered after the timeline and event entries.
void RegisterPhysics();
// The entries after the physics ones: display_aa ... drawn_by_sequence.
void RegisterTail();

}  // namespace instvar
