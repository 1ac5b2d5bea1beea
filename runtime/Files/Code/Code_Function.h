// The built-in function table: every engine function that scripts can call,
// entered by name at start-up and called by dense index. Also the names of
// value kinds and of reference types.
#pragma once
#include "Debug/Profiler.h"

#include <cstdint>

struct RValue;
class CInstance;

// Every built-in: the result arrives set to undefined; the arguments lie
// contiguously. Each built-in checks its own arguments.
using BuiltinFunction = void (*)(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);

struct BuiltinFunctionEntry {
    const char* m_name;           // not copied: registrars pass texts that live for the run
    BuiltinFunction m_function;
    int32_t m_argCount;           // -1 any; informational, no call path checks it
};

// Function id ranges shared by every lookup by name.
constexpr int32_t FUNCTION_ID_SCRIPT_BASE = 100000;
constexpr int32_t FUNCTION_ID_EXTENSION_BASE = 500000;

// The table. Rows are never removed before shutdown, so an index stays valid.
extern BuiltinFunctionEntry* g_BuiltinFunctions;
extern int32_t g_BuiltinFunctionCount;
extern int32_t g_BuiltinFunctionCapacity;

// The built-in now running through the table, or null. Only for naming the
// built-in in messages; callers through the table save, set and restore it.
extern BuiltinFunctionEntry* g_pCurrentBuiltin;

// Calls table row `index` (trusted, not range-checked) with the current
// built-in pointing at that row, and puts the previous one back afterwards,
// also when the call ends in a script exception. The result is passed as the
// caller left it and the argument count is not checked.
inline void CallBuiltinRow(int index, RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    ProfileScope profile(kProfileBuiltin, static_cast<uint32_t>(index));
    struct Restore {
        BuiltinFunctionEntry* saved;
        ~Restore() { g_pCurrentBuiltin = saved; }
    } restore{g_pCurrentBuiltin};
    BuiltinFunctionEntry* row = &g_BuiltinFunctions[index];
    g_pCurrentBuiltin = row;
    row->m_function(result, self, other, argc, args);
}

// Appends one row; the flag is accepted and not stored.
void RegisterBuiltinFunction(const char* name, BuiltinFunction function, int argCount, bool flag = false);
// Copies the row's fields; outputs stay untouched for an index out of range.
void GetBuiltinFunction(int index, const char** name, BuiltinFunction* function, int* argCount);
// Swaps the function of the first row with that name; no row, no change.
void ReplaceBuiltinFunction(const char* name, BuiltinFunction function);
// Scripts first, then extension functions, then built-ins. False with id -1
// when nothing has the name.
bool FindFunctionId(const char* name, int* id);
// Frees the rows (not the names).
void FreeBuiltinFunctions();
// The entry's name, "Unknown Function" for null.
const char* Function_GetName(const BuiltinFunctionEntry* entry);

// Name of a value's kind as typeof reports it.
const char* RValue_KindName(const RValue* value);

// Reference type ids. The top byte is the family: 0x01 assets (low byte the
// asset type), 0x02 data structures, 0x04 live things, 0x08 handles.
enum RefType : int32_t {
    REFTYPE_INSTANCE = 0x04000001,
    REFTYPE_DS_LIST = 0x02000001,
    REFTYPE_DS_MAP = 0x02000002,
    REFTYPE_DS_GRID = 0x02000004,
    REFTYPE_DS_QUEUE = 0x02000008,
    REFTYPE_DS_STACK = 0x02000010,
    REFTYPE_DS_PRIORITY = 0x02000020,
    REFTYPE_OBJECT = 0x01000000,
    REFTYPE_SPRITE = 0x01000001,
    REFTYPE_SOUND = 0x01000002,
    REFTYPE_ROOM = 0x01000003,
    REFTYPE_PATH = 0x01000004,
    REFTYPE_SCRIPT = 0x01000005,
    REFTYPE_FONT = 0x01000006,
    REFTYPE_TIMELINE = 0x01000007,
    REFTYPE_SHADER = 0x01000008,
    REFTYPE_SEQUENCE = 0x01000009,
    REFTYPE_ANIMCURVE = 0x0100000A,
    REFTYPE_PARTICLE_SYSTEM_RESOURCE = 0x0100000B,
    REFTYPE_DBGREF = 0x04000002,
    REFTYPE_PARTICLE_SYSTEM_INSTANCE = 0x04000004,
    REFTYPE_PARTICLE_EMITTER = 0x04000008,
    REFTYPE_PARTICLE_TYPE = 0x04000010,
    REFTYPE_BUFFER = 0x08000001,
    REFTYPE_VERTEX_BUFFER = 0x08000002,
    REFTYPE_VERTEX_FORMAT = 0x08000003,
    REFTYPE_SURFACE = 0x08000004,
    REFTYPE_TIME_SOURCE = 0x08000005,
    REFTYPE_LAYER = 0x08000006,
    REFTYPE_TILEMAP = 0x0100000C,
    REFTYPE_TILESET = 0x0100000D,
};
constexpr int32_t REFTYPE_ASSET_FAMILY = 0x01000000;

// Payload of a reference value (kind 15): type id in the high word, index low.
constexpr int64_t RefType_Encode(int32_t type, uint32_t index) {
    return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(type)) << 32) | index);
}

// Name of a reference type, "unknown" for an id with no row.
const char* RefType_GetName(int32_t type);
// Id of the type with exactly that name (case-sensitive), -1 when none.
int32_t RefType_FromName(const char* name);
// A reference to the asset of that name; false with the out value the real -1.
bool Asset_GetRefByName(const char* name, RValue* out);
