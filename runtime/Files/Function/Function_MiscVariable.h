// Variable, struct and static built-ins: variables by name on the global
// object, an instance or a struct, struct inspection and editing, deep
// copies, member iteration and static structs. Registered by the
// miscellaneous registrar; names that share a routine are aliases.
#pragma once
#include <cstdint>

struct RValue;
class CInstance;

#define MISC_VARIABLE_BUILTIN(name) void name(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args)

MISC_VARIABLE_BUILTIN(F_VariableGlobalExists);
MISC_VARIABLE_BUILTIN(F_VariableGlobalGet);
MISC_VARIABLE_BUILTIN(F_VariableGlobalSet);
// variable_instance_exists, variable_struct_exists, struct_exists
MISC_VARIABLE_BUILTIN(F_VariableInstanceExists);
// variable_instance_get, variable_struct_get, struct_get
MISC_VARIABLE_BUILTIN(F_VariableInstanceGet);
// variable_instance_set, variable_struct_set, struct_set
MISC_VARIABLE_BUILTIN(F_VariableInstanceSet);
MISC_VARIABLE_BUILTIN(F_VariableStructSetPre);
MISC_VARIABLE_BUILTIN(F_VariableStructSetPost);
// variable_instance_get_names, variable_struct_get_names, struct_get_names
MISC_VARIABLE_BUILTIN(F_VariableInstanceGetNames);
// variable_instance_names_count, variable_struct_names_count, struct_names_count
MISC_VARIABLE_BUILTIN(F_VariableInstanceNamesCount);
// variable_struct_remove, struct_remove
MISC_VARIABLE_BUILTIN(F_VariableStructRemove);
MISC_VARIABLE_BUILTIN(F_VariableClone);
MISC_VARIABLE_BUILTIN(F_VariableGetHash);
MISC_VARIABLE_BUILTIN(F_StructGetFromHash);
MISC_VARIABLE_BUILTIN(F_StructSetFromHash);
MISC_VARIABLE_BUILTIN(F_StructForeach);
MISC_VARIABLE_BUILTIN(F_StaticGet);
MISC_VARIABLE_BUILTIN(F_StaticSet);

#undef MISC_VARIABLE_BUILTIN

// variable_struct_set as compiled code calls it: (self, other, target, name, value).
void variable_struct_set_Direct(CInstance* self, CInstance* other, const RValue* target, const RValue* name,
                                const RValue* value);

// The deep copy of variable_clone: cycles and shared values map to one copy,
// methods bound to a copied struct are bound to its copy.
void Variable_CloneValue(RValue* result, const RValue* source, int32_t depth);
