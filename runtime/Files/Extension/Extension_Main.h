// Extensions: descriptors, binding, lookups by name and the calling routes of
// extension functions.
#pragma once
#include <cstdint>

class CInstance;
struct RValue;

// Id of the extension function with that name, or -1.
int32_t Extension_FindFunctionId(const char* name);

// Calling routes of a bound extension function id.
constexpr int32_t EXTENSION_ROUTE_UNBOUND = -1;
constexpr int32_t EXTENSION_ROUTE_NATIVE = 0;
constexpr int32_t EXTENSION_ROUTE_PLATFORM_CLASS = 2;

// The route of an extension function id (not range-checked by callers that
// hold ids the runtime resolved).
int32_t Extension_GetRoute(int32_t id);
// The native index of an extension function id: its entry in the external
// function table, -1 when it has none.
int32_t Extension_GetNativeIndex(int32_t id);
// Calls entry `index` of the external function table (the native route).
void Extension_CallFunction(CInstance* self, CInstance* other, int32_t index, int32_t argc, RValue* args,
                            RValue* result);
// Calls extension function `id` through the platform's class runtime.
void Extension_CallPlatformClass(CInstance* self, CInstance* other, int32_t id, int32_t argc, RValue* args,
                                 RValue* result);
// Reads the EXTN chunk (header pass).
bool Extension_Load(const uint8_t* body);
// Binds the extension functions read to their implementations.
void Extension_Bind();

// The extension built-ins' lookups. The index of the first extension with
// exactly that name, or -1.
int32_t Extension_FindIndex(const char* name);
// Each sets result to undefined for an index that names no extension.
void Extension_GetVersion(int32_t index, RValue* result);
void Extension_GetOptionCount(int32_t index, RValue* result);
void Extension_GetOptionValue(int32_t index, const char* option, RValue* result);
void Extension_GetOptions(int32_t index, RValue* result);
void Extension_GetOptionNames(int32_t index, RValue* result);
