// Stands in until the http_* built-ins exist: their rows of the file area report
// that they are not available.
#include "Function/Function_FileInternal.h"

#include "Code/Code_Function.h"
#include "Code/VM_ExecError.h"

void F_FileUnavailable(RValue&, CInstance*, CInstance*, int, RValue*) {
    RuntimeError_Printf("%s() - not available", Function_GetName(g_pCurrentBuiltin));
}
