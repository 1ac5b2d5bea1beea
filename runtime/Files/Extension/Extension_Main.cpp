#include "Extension/Extension_Main.h"

#include "Code/Code_Value.h"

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

// Stands in until extensions are loaded: the extension table is empty, so no
// name is found and every query of an index answers undefined.
int32_t Extension_FindIndex(const char*) { return -1; }
void Extension_GetVersion(int32_t, RValue* result) { RValue_SetUndefined(RValue_Free(result)); }
void Extension_GetOptionCount(int32_t, RValue* result) { RValue_SetUndefined(RValue_Free(result)); }
void Extension_GetOptionValue(int32_t, const char*, RValue* result) { RValue_SetUndefined(RValue_Free(result)); }
void Extension_GetOptions(int32_t, RValue* result) { RValue_SetUndefined(RValue_Free(result)); }
void Extension_GetOptionNames(int32_t, RValue* result) { RValue_SetUndefined(RValue_Free(result)); }
