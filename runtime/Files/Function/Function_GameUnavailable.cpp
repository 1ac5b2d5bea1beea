// Stands in until placement and motion, paths, motion planning,
// saved games and the scheduler exist: their game built-ins are registered
// and report that they are not available.
#include "Code/Code_Function.h"
#include "Code/VM_ExecError.h"
#include "Function/Function_GameInstance.h"

void F_GameUnavailable(RValue&, CInstance*, CInstance*, int, RValue*) {
    RuntimeError_Printf("%s() - not available", Function_GetName(g_pCurrentBuiltin));
}
