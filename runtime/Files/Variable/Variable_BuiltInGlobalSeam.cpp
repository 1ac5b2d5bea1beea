// Stands in for the global registrar until the global built-in variables are
// built: it only records where the global entries begin.
#include "Variable/Variable_BuiltIn.h"

void Variable_BuiltIn_RegisterGlobal() { g_BuiltinVariableFirstGlobal = g_BuiltinVariableCount; }
