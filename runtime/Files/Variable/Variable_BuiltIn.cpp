// The built-in variable table and the global object's variables.
#include "Variable/Variable_BuiltIn.h"

#include "Code/Code_Function.h"
#include "Code/Code_MainArray.h"
#include "Instance/ScriptObject.h"
#include "Code/Code_StrHashMap.h"
#include "Base/Code_Value.h"
#include "Code/Code_Variable.h"
#include "Base/VM_ExecError.h"
#include "IO/IO_Platform.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Lookup.h"
#include "Instance/Instance_Object.h"
#include "MemoryManager.h"
#include "Base/GameFile.h"

#include <cstring>

// Keeps a flat table of named getter and setter pairs with a name-to-index map over it, and gives
// access to the global object's variables through one shared cell lookup. An index is just the
// order of registration, so Variable_BuiltIn_Init clears first and runs the instance registrar
// before the global one. A name becomes an index in Variable_BuiltIn_Find, and Get and Set turn
// that index into a callback. Global reads and writes meet in Variable_Global_Cell and do nothing
// while g_pGlobal is null or has no slots.
BuiltinVarEntry g_BuiltinVariables[BUILTIN_VARIABLE_MAX];
int32_t g_BuiltinVariableCount = 0;
int32_t g_BuiltinVariableFirstGlobal = 0;
uint8_t* g_GlobalSetFlags = nullptr;
int32_t g_GlobalSetFlagCount = 0;

namespace {

constexpr int32_t kGlobalFlagCount = 10000;

StrHashMap* s_nameMap = nullptr;

// Walks the whole array, not just the registered part, and resets each entry so that no freed name
// pointer is left for the MM_FREE in Variable_BuiltIn_Add or for a second clear.
void ClearTable() {
    for (BuiltinVarEntry& entry : g_BuiltinVariables) {
        MM_FREE(entry.m_name);
        entry = BuiltinVarEntry{};
    }
    g_BuiltinVariableCount = 0;
    g_BuiltinVariableFirstGlobal = 0;
    delete s_nameMap;
    s_nameMap = nullptr;
}

// Bounded by the registered count, not the array size: with 3 entries, 0 to 2 pass while -1 and 3
// fail.
inline bool IsEntry(int32_t index) { return index >= 0 && index < g_BuiltinVariableCount; }

struct HolderScope {
    CObjectBase* saved;
    explicit HolderScope(CObjectBase* holder) : saved(g_pCurrentVariableHolder) { g_pCurrentVariableHolder = holder; }
    ~HolderScope() { g_pCurrentVariableHolder = saved; }
    HolderScope(const HolderScope&) = delete;
    HolderScope& operator=(const HolderScope&) = delete;
};

// The built-in function of that name, or null.
const BuiltinFunctionEntry* BuiltinFunctionNamed(const char* name) {
    if (!name) return nullptr;
    // A linear scan in which the first match wins and unnamed entries are skipped.
    // Variable_Global_Get comes here only after a read gave unset.
    for (int32_t i = 0; i < g_BuiltinFunctionCount; ++i)
        if (g_BuiltinFunctions[i].m_name && std::strcmp(g_BuiltinFunctions[i].m_name, name) == 0)
            return &g_BuiltinFunctions[i];
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// The table

void Variable_BuiltIn_Init() {
    ClearTable();
    s_nameMap = new StrHashMap();
    Variable_BuiltIn_InitInstance();
    Variable_BuiltIn_RegisterGlobal();
}

void Variable_BuiltIn_Add(const char* name, PFUNC_BuiltInVarGet getter, PFUNC_BuiltInVarSet setter, bool) {
    // At a count of 500 the indexes 0 to 499 are taken, so going on would write past the array.
    if (g_BuiltinVariableCount == BUILTIN_VARIABLE_MAX) {
        Platform_ShowMessage("INTERNAL ERROR: Adding too many variables");
        return;
    }
    if (!s_nameMap) s_nameMap = new StrHashMap();
    BuiltinVarEntry& entry = g_BuiltinVariables[g_BuiltinVariableCount];
    MM_FREE(entry.m_name);
    entry.m_name = MemoryManager::StrDup(name ? name : "");
    entry.m_getter = getter;
    entry.m_setter = setter;
    entry.m_canSet = setter != nullptr;
    // The map stores the count before it is raised, which is the position just filled; the two
    // must stay in step.
    s_nameMap->Insert(entry.m_name, g_BuiltinVariableCount);
    ++g_BuiltinVariableCount;
}

int32_t Variable_BuiltIn_Find(const char* name) {
    int32_t index;
    // index is read only after a successful Find, since it has no value otherwise.
    return s_nameMap && name && s_nameMap->Find(name, &index) ? index : -1;
}

const char* Variable_BuiltIn_GetName(int32_t index) {
    return IsEntry(index) ? g_BuiltinVariables[index].m_name : "<unknown built-in variable>";
}

bool Variable_BuiltIn_Get(CInstance* self, int32_t index, int32_t arrayIndex, RValue* out) {
    if (!IsEntry(index)) return false;
    // The old value is released before its bits are overwritten, so out must hold a valid value on
    // entry. A bad index returns earlier and leaves out untouched.
    RValue_Free(out);
    out->v64 = 0;
    out->flags = 0;
    out->kind = KIND_UNSET;
    PFUNC_BuiltInVarGet getter = g_BuiltinVariables[index].m_getter;
    return getter ? getter(self, arrayIndex, out) : false;
}

bool Variable_BuiltIn_Set(CInstance* self, int32_t index, int32_t arrayIndex, RValue* value) {
    if (!IsEntry(index)) return false;
    const BuiltinVarEntry& entry = g_BuiltinVariables[index];
    if (!entry.m_canSet) {
        RuntimeError_Printf("unable to set built in variable %s\n", entry.m_name);
        return false;
    }
    return entry.m_setter(self, arrayIndex, value);
}

void Variable_BuiltIn_Free() {
    ClearTable();
    MM_FREE(g_GlobalSetFlags);
    g_GlobalSetFlags = nullptr;
    // With the count at zero, Variable_Global_IsSet answers false without reading the freed array.
    g_GlobalSetFlagCount = 0;
}

// ---------------------------------------------------------------------------
// The global object

RValue* Variable_Global_Cell(int32_t slot, bool create) {
    CObjectBase* global = g_pGlobal;
    if (!global || global->m_slotCount == 0) return nullptr;
    if (global->m_slots) {
        // Slot 100003 is entry 3. The subtraction is done in 64 bits so that a very negative slot
        // cannot overflow. When a slot array exists, create has no effect and a slot beyond its
        // capacity gives null.
        int64_t index = static_cast<int64_t>(slot) - VARIABLE_SLOT_USER;
        return index >= 0 && index < global->m_slotCapacity ? &global->m_slots[index] : nullptr;
    }
    return create ? global->GetOwnVar(slot) : global->FindOwnVar(slot);
}

void Variable_Global_Init() {
    MM_FREE(g_GlobalSetFlags);
    g_GlobalSetFlags = static_cast<uint8_t*>(MM_CALLOC(kGlobalFlagCount));
    g_GlobalSetFlagCount = kGlobalFlagCount;
}

bool Variable_Global_IsSet(int32_t slot) {
    // Refusing low slots first keeps the index below from going negative.
    if (slot < VARIABLE_SLOT_USER) return false;
    int32_t index = slot - VARIABLE_SLOT_USER;
    return index < g_GlobalSetFlagCount && g_GlobalSetFlags[index] != 0;
}

void Variable_Global_Set(int32_t slot, int32_t arrayIndex, const RValue* value) {
    CObjectBase* global = g_pGlobal;
    if (!global || global->m_slotCount == 0) return;
    GCContextScope context(global);
    RValue* cell = Variable_Global_Cell(slot, true);
    if (!cell) return;
    // Kind and flags are taken before the store, which may change both. A first write leaves the
    // flags at 7, and a later one puts back what the cell had.
    bool wasUnset = KindOf(*cell) == KIND_UNSET;
    uint32_t flags = cell->flags;
    RValue_ArraySet(cell, value, global, arrayIndex);
    cell->flags = wasUnset ? 7 : flags;
}

bool Variable_Global_Get(int32_t slot, int32_t arrayIndex, RValue* out, bool create) {
    CObjectBase* global = g_pGlobal;
    if (!global || global->m_slotCount == 0) return false;
    // The cell is created even for a plain read; the create argument only decides whether it is
    // turned into an array below.
    RValue* cell = Variable_Global_Cell(slot, true);
    if (!cell) return false;
    HolderScope holder(global);
    if (create && KindOf(*cell) != KIND_ARRAY) {
        // Whatever the cell held is lost: a global holding 5 becomes an empty array before the
        // element is read.
        RValue_Free(cell);
        RValueArray* array = RValueArray_Create();
        cell->pArray = array;
        cell->flags = 0;
        cell->kind = KIND_ARRAY;
        GC_WriteBarrier(global, array->m_pHolder);
    }
    bool read = RValue_ArrayGet(out, cell, global, arrayIndex, create, false);
    if (KindOf(*out) == KIND_UNSET) {
        // The method object is made anew on each such read and handed out only; the cell itself
        // stays unset.
        if (const BuiltinFunctionEntry* function = BuiltinFunctionNamed(Variable_GetName(0, slot))) {
            CMethodObject* method = JS_CreateNativeFunction(function->m_function, function->m_argCount, false);
            RValue_Free(out);
            out->pObj = method;
            out->flags = 0;
            out->kind = KIND_OBJECT;
            return true;
        }
    }
    return read;
}
