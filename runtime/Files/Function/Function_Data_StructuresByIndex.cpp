// The map entry points by index that engine code calls (declared with the
// maps, Support/Support_Data_StructuresMap.h) and the freeing of every data
// structure at the end of the game: each goes through the map and list
// built-ins, as a script's call would.
#include "Support/Support_Data_StructuresMap.h"

#include "Base/Code_Value.h"
#include "Function/Function_Data_Structures.h"
#include "Base/Run_Async.h"
#include "Support/Support_Data_StructuresList.h"
#include "Support/Support_Data_StructuresPriority.h"
#include "Support/Support_Data_StructuresQueue.h"

#include <cstdarg>

namespace {

// Lets engine code work with maps by plain index, mostly by building RValue arguments and calling
// the same built-ins a script would. The put functions wrap their value and pass through PutValue,
// which owns the temporary key, copy and result. Creation from pairs, lookup and the checked add
// skip the built-ins and touch the map table directly under DS_LockGuard. DS_FreeAll empties all
// six tables, sending maps and lists through their destroy built-ins and freeing the other kinds
// in place.
RValue NumberValue(double number) {
    RValue value;
    value.val = number;
    value.flags = 0;
    value.kind = KIND_NUMBER;
    return value;
}

// Calls ds_map_add with the index as a number, a new string key and the value.
void PutValue(int32_t index, const char* key, const RValue* value) {
    RValue args[3];
    args[0] = NumberValue(index);
    RValue_InitString(&args[1], key);
    RValue_Copy(&args[2], value);
    RValue result;
    // Gives the result a defined kind before the call, so it can be freed even if the built-in
    // writes nothing to it.
    RValue_SetUndefined(&result);
    // Frees the three arguments and the result on every way out of the function, including an
    // exception thrown by the call.
    struct Release {
        RValue* values;
        RValue* result;
        ~Release() {
            for (int i = 0; i < 3; ++i) RValue_Free(&values[i]);
            RValue_Free(result);
        }
    } release{args, &result};
    F_DsMapAdd(result, nullptr, nullptr, 3, args);
}

// Calls a destroy built-in with the index as a number.
void DestroyByNumber(void (*destroy)(RValue&, CInstance*, CInstance*, int, RValue*), int32_t index) {
    RValue arg = NumberValue(index);
    RValue result;
    RValue_SetUndefined(&result);
    destroy(result, nullptr, nullptr, 1, &arg);
}

}  // namespace

int32_t DS_NewMap() {
    RValue result;
    RValue_SetUndefined(&result);
    F_DsMapCreate(result, nullptr, nullptr, 0, nullptr);
    // The index is the low 32 bits of the handle, the same half that Structure reads.
    return result.v32;
}

void DS_MapPutInt(int32_t index, const char* key, int32_t value) {
    RValue number = NumberValue(value);
    PutValue(index, key, &number);
}

void DS_MapPutNumber(int32_t index, const char* key, double value) {
    RValue number = NumberValue(value);
    PutValue(index, key, &number);
}

void DS_MapPutString(int32_t index, const char* key, const char* value) {
    RValue text;
    RValue_InitString(&text, value);
    PutValue(index, key, &text);
    // PutValue works on its own copy, so this string is still owned here and must be freed.
    RValue_Free(&text);
}

void DS_MapPutValue(int32_t index, const char* key, const RValue* value) { PutValue(index, key, value); }

// Each pair is really three arguments: key, number, text. A count of 2 therefore needs six, and
// the number must be passed as a double, since an int such as 1 in its place is undefined
// behaviour.
int32_t DS_MapCreateFromPairs(int32_t count, ...) {
    auto* map = new CDS_Map();
    va_list pairs;
    va_start(pairs, count);
    for (int32_t i = 0; i < count; ++i) {
        const char* key = va_arg(pairs, const char*);
        double number = va_arg(pairs, double);
        const char* text = va_arg(pairs, const char*);
        map->AddKeyValue(key, text, number);
    }
    va_end(pairs);
    // The map is filled before the lock is taken, because nothing else can reach it until it is in
    // the table.
    DS_LockGuard lock;
    int32_t index = DS_MapNewIndex();
    g_DSMaps.m_entries[index] = map;
    return index;
}

// The lock covers only the lookup. The caller holds the pointer after it is released, so the map
// must not be destroyed meanwhile.
CDS_Map* DS_MapGet(int32_t index) {
    DS_LockGuard lock;
    if (index < 0 || index >= g_DSMaps.m_capacity) return nullptr;
    return g_DSMaps.m_entries[index];
}

// Answers 1 when the pair is handed to the map, and 0 for a null key, an index out of range or a
// free slot.
int32_t DS_MapAddNumberChecked(int32_t index, const char* key, double number) {
    if (!key) return 0;
    DS_LockGuard lock;
    if (index < 0 || index >= g_DSMaps.m_capacity || !g_DSMaps.m_entries[index]) return 0;
    g_DSMaps.m_entries[index]->AddKeyValue(key, nullptr, number);
    return 1;
}

void DS_MapDestroyIndex(int32_t index) {
    if (g_DSMaps.At(index)) DestroyByNumber(F_DsMapDestroy, index);
}

void DS_FreeAll() {
    DS_LockGuard lock;
    // Each slot is tested when its turn comes, so one emptied by an earlier destroy is skipped.
    for (int32_t i = 0; i < g_DSMaps.m_count; ++i)
        if (g_DSMaps.m_entries[i]) DestroyByNumber(F_DsMapDestroy, i);
    for (int32_t i = 0; i < g_DSLists.m_count; ++i)
        if (g_DSLists.m_entries[i]) DestroyByNumber(F_DsListDestroy, i);
    for (int32_t i = 0; i < g_DSStacks.m_count; ++i) {
        delete g_DSStacks.m_entries[i];
        g_DSStacks.m_entries[i] = nullptr;
    }
    for (int32_t i = 0; i < g_DSQueues.m_count; ++i) {
        delete g_DSQueues.m_entries[i];
        g_DSQueues.m_entries[i] = nullptr;
    }
    for (int32_t i = 0; i < g_DSGrids.m_count; ++i) {
        if (g_DSGrids.m_entries[i]) DS_GridFree(g_DSGrids.m_entries[i]);
        g_DSGrids.m_entries[i] = nullptr;
    }
    for (int32_t i = 0; i < g_DSPriorities.m_count; ++i) {
        delete g_DSPriorities.m_entries[i];
        g_DSPriorities.m_entries[i] = nullptr;
    }
    // The maps are gone by now, so an index kept here would name a freed slot.
    g_AsyncLoadMapIndex = -1;
}
