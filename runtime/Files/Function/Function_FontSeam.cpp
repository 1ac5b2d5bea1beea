// Stands in until the font and text built-ins exist: each reports that it is not
// available.
#include "Function/Function_GraphicsBuiltins.h"

#include "Code/Code_Function.h"
#include "Code/VM_ExecError.h"

void F_FontUnavailable(RValue&, CInstance*, CInstance*, int, RValue*) {
    RuntimeError_Printf("%s() - not available", Function_GetName(g_pCurrentBuiltin));
}
