// Stands in until grids and the text form of data structures exist: their
// built-ins are registered and report that they are not available.
#include "Code/Code_Function.h"
#include "Code/VM_ExecError.h"
#include "Function/Function_Data_StructuresBuiltins.h"

void F_DsUnavailable(RValue&, CInstance*, CInstance*, int, RValue*) {
    RuntimeError_Printf("%s() - not available", Function_GetName(g_pCurrentBuiltin));
}
