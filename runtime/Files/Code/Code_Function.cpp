#include "Code/Code_Function.h"
#include "Extension/Extension_Main.h"
#include "MemoryManager.h"
#include "Script/Script_Main.h"
#include <cstring>

BuiltinFunctionEntry* g_BuiltinFunctions = nullptr;
int32_t g_BuiltinFunctionCount = 0;
int32_t g_BuiltinFunctionCapacity = 0;
BuiltinFunctionEntry* g_pCurrentBuiltin = nullptr;

namespace {
constexpr int32_t kGrowRows = 500;
// Allocation tag of the row array.
constexpr const char* kTableFile = "Files/Code/Code_Function";
constexpr int kTableLine = 58;
}  // namespace

void RegisterBuiltinFunction(const char* name, BuiltinFunction function, int argCount, bool) {
    if (g_BuiltinFunctionCount == g_BuiltinFunctionCapacity) {
        g_BuiltinFunctionCapacity += kGrowRows;
        g_BuiltinFunctions = static_cast<BuiltinFunctionEntry*>(MemoryManager::Realloc(
            g_BuiltinFunctions, sizeof(BuiltinFunctionEntry) * static_cast<size_t>(g_BuiltinFunctionCapacity),
            kTableFile, kTableLine));
    }
    BuiltinFunctionEntry& row = g_BuiltinFunctions[g_BuiltinFunctionCount++];
    row.m_name = name;
    row.m_function = function;
    row.m_argCount = argCount;
}

void GetBuiltinFunction(int index, const char** name, BuiltinFunction* function, int* argCount) {
    if (index < 0 || index >= g_BuiltinFunctionCount) return;
    const BuiltinFunctionEntry& row = g_BuiltinFunctions[index];
    *name = row.m_name;
    *function = row.m_function;
    *argCount = row.m_argCount;
}

void ReplaceBuiltinFunction(const char* name, BuiltinFunction function) {
    for (int32_t i = 0; i < g_BuiltinFunctionCount; ++i) {
        if (std::strcmp(g_BuiltinFunctions[i].m_name, name) == 0) {
            g_BuiltinFunctions[i].m_function = function;
            return;
        }
    }
}

bool FindFunctionId(const char* name, int* id) {
    *id = -1;
    if (name == nullptr || name[0] == '\0') return false;

    // A script hides an extension function or built-in of the same name.
    int32_t script = Script_Find(name);
    if (script >= 0) {
        *id = FUNCTION_ID_SCRIPT_BASE + script;
        return true;
    }
    int32_t extension = Extension_FindFunctionId(name);
    if (extension >= 0) {
        *id = FUNCTION_ID_EXTENSION_BASE + extension;
        return true;
    }
    for (int32_t i = 0; i < g_BuiltinFunctionCount; ++i) {
        if (std::strcmp(g_BuiltinFunctions[i].m_name, name) == 0) {
            *id = i;
            return true;
        }
    }
    return false;
}

void FreeBuiltinFunctions() {
    MemoryManager::Free(g_BuiltinFunctions);
    g_BuiltinFunctions = nullptr;
    g_BuiltinFunctionCount = 0;
    g_BuiltinFunctionCapacity = 0;
}

const char* Function_GetName(const BuiltinFunctionEntry* entry) {
    return entry != nullptr ? entry->m_name : "Unknown Function";
}
