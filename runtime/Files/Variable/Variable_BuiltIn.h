// The table of built-in variables: names with their getters and setters,
// indexed from 0.
#pragma once
#include <cstdint>

class CInstance;
class CObjectBase;
struct RValue;

using PFUNC_BuiltInVarGet = bool (*)(CInstance* self, int32_t arrayIndex, RValue* out);
using PFUNC_BuiltInVarSet = bool (*)(CInstance* self, int32_t arrayIndex, RValue* value);

// Registers a built-in variable at the next index.
void Variable_BuiltIn_Add(const char* name, PFUNC_BuiltInVarGet getter, PFUNC_BuiltInVarSet setter,
                          bool ignored);
// The index of a built-in variable name, -1 when there is none.
int32_t Variable_BuiltIn_Find(const char* name);
// The name at index, "<unknown built-in variable>" out of range.
const char* Variable_BuiltIn_GetName(int32_t index);

// The object whose cell a variable read is reading: the owner of arrays that
// the read creates or clones. Null outside reads.
extern CObjectBase* g_pCurrentVariableHolder;
