// Stands in for the built-in variable table until it is built: names only.
#include "Variable/Variable_BuiltIn.h"

#include "Code/Code_StrHashMap.h"
#include "MemoryManager.h"

// Registration order gives each built-in variable its index, and a hash map leads from the name
// back to it, with -1 for an unknown name.
CObjectBase* g_pCurrentVariableHolder = nullptr;

namespace {
constexpr int32_t kMaxBuiltIns = 500;
char* s_names[kMaxBuiltIns];
int32_t s_count = 0;
StrHashMap& NameMap() {
    static StrHashMap* map = new StrHashMap();
    return *map;
}
}  // namespace

void Variable_BuiltIn_Add(const char* name, PFUNC_BuiltInVarGet, PFUNC_BuiltInVarSet, bool) {
    // Once 500 names are stored, further ones are dropped silently.
    if (s_count == kMaxBuiltIns) return;
    if (s_names[s_count] != nullptr) MemoryManager::Free(s_names[s_count]);
    s_names[s_count] = MemoryManager::StrDup(name);
    // The map is given the stored copy, so the caller's text need not outlive the call.
    NameMap().Insert(s_names[s_count], s_count);
    ++s_count;
}

int32_t Variable_BuiltIn_Find(const char* name) {
    int32_t index;
    return NameMap().Find(name, &index) ? index : -1;
}

const char* Variable_BuiltIn_GetName(int32_t index) {
    if (index < 0 || index >= s_count) return "<unknown built-in variable>";
    return s_names[index];
}
