// Extensions: descriptors, binding and lookups by name.
#pragma once
#include <cstdint>

// Id of the extension function with that name, or -1.
int32_t Extension_FindFunctionId(const char* name);
