#include "Extension/Extension_Main.h"

// Stands in until extensions are loaded: no extension declares any function.
int32_t Extension_FindFunctionId(const char*) { return -1; }
