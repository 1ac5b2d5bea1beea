#include "Extension/Extension_Main.h"

// Stands in until extensions are loaded: no extension declares any function,
// so no id is bound and nothing is called.
int32_t Extension_FindFunctionId(const char*) { return -1; }
int32_t Extension_GetRoute(int32_t) { return EXTENSION_ROUTE_UNBOUND; }
int32_t Extension_GetNativeIndex(int32_t) { return -1; }
void Extension_CallFunction(CInstance*, CInstance*, int32_t, int32_t, RValue*, RValue*) {}
void Extension_CallPlatformClass(CInstance*, CInstance*, int32_t, int32_t, RValue*, RValue*) {}

// Stands in until extensions are loaded: the chunk declares nothing yet.
bool Extension_Load(const uint8_t*) { return true; }
void Extension_Bind() {}
