// Freeing objects in place, the global object table and the release list.
#include "Code/Code_Value.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Object.h"
#include "Instance/Instance_ObjectPool.h"
#include "MainThread.h"
#include "MemoryManager.h"
#include <cstring>

// Stands in until the collector exists: nothing is ever marked.
bool CObjectBase::Mark(uint32_t*, int32_t) { return false; }
bool CObjectBase::MarkShallow(uint32_t*, int32_t) { return false; }
void CObjectBase::MarkChildrenShallow(uint32_t*, int32_t) {}
// Stands in until the main loop exists: dispose methods are never due.
RValue* CObjectBase::GetDisposeMethod() { return nullptr; }

void GC_FreeObject(CObjectBase* object, uint32_t flags) {
    if (object->m_objectKind == OBJECT_KIND_METHOD) {
        if (object->m_handle >= 0) GCObjectTable::Release(&g_GCObjectTable, object->m_handle);
        object->m_handle = -1;
        object->ClearWeakRefs();
        delete object;
        return;
    }
    if (object->m_handle >= 0) {
        GCObjectTable::Release(&g_GCObjectTable, object->m_handle);
        object->m_handle = -1;
        object->m_generation = 0;
    }
    // The "dispose" call of a plain struct comes with the property protocol.
    object->m_prototype = nullptr;
    object->m_class = nullptr;
    object->m_flags = OBJECT_FLAG_ALIVE;
    int32_t type = object->m_objectKind;
    object->Free(flags);
    if (type == OBJECT_KIND_STRUCT || type == OBJECT_KIND_ACCESSOR || type == OBJECT_KIND_PROPERTY)
        ObjectBase_PushFreeList(object);
}

// ---------------------------------------------------------------------------
// Global object table

GCObjectTable g_GCObjectTable;

namespace {

// Grows the table to `capacity` slots; the new handles go on the free stack,
// lowest on top.
void TableGrow(GCObjectTable* table, int32_t capacity) {
    table->m_slots = static_cast<CObjectBase**>(
        MM_REALLOC(table->m_slots, static_cast<size_t>(capacity) * sizeof(CObjectBase*)));
    std::memset(table->m_slots + table->m_capacity, 0,
                static_cast<size_t>(capacity - table->m_capacity) * sizeof(CObjectBase*));
    table->m_freeStack = static_cast<int32_t*>(
        MM_REALLOC(table->m_freeStack, static_cast<size_t>(capacity) * sizeof(int32_t)));
    for (int32_t handle = capacity - 1; handle >= table->m_capacity; --handle)
        table->m_freeStack[table->m_freeCount++] = handle;
    table->m_capacity = capacity;
}

// The runtime's static start-up makes the table with 128 slots, handle 0 first.
struct TableStaticInit {
    TableStaticInit() {
        if (g_GCObjectTable.m_capacity == 0) TableGrow(&g_GCObjectTable, 128);
    }
} g_TableStaticInit;

}  // namespace

int32_t GCObjectTable::Add(GCObjectTable* table, CObjectBase* object) {
    CheckOnMainThread(
        "You are allocating a struct/array on a thread - this can also be caused by putting an object\a"
        "rray into a data structure (i.e. a ds_map) on a thread");
    if (table->m_capacity == 0) TableGrow(table, 128);
    if (table->m_freeCount == 0) TableGrow(table, table->m_capacity + table->m_capacity / 2);
    int32_t handle = table->m_freeStack[--table->m_freeCount];
    table->m_slots[handle] = object;
    ++table->m_count;
    if (handle == table->m_lowestFree) ++table->m_lowestFree;
    return handle;
}

void GCObjectTable::Release(GCObjectTable* table, int32_t handle) {
    if (handle < 0 || handle >= table->m_capacity || !table->m_slots[handle]) return;
    table->m_slots[handle] = nullptr;
    table->m_freeStack[table->m_freeCount++] = handle;
    --table->m_count;
    if (handle < table->m_lowestFree) table->m_lowestFree = handle;
}

// ---------------------------------------------------------------------------
// Release list

void GCReleaseList_AddValue(GCReleaseList* list, RValue* value, uint8_t marker) {
    if (list->m_valueCount == list->m_valueCapacity) {
        int32_t capacity = list->m_valueCapacity ? list->m_valueCapacity * 2 : 1;
        list->m_values = static_cast<RValue**>(MM_REALLOC(list->m_values, static_cast<size_t>(capacity) * sizeof(RValue*)));
        list->m_markers = static_cast<uint8_t*>(MM_REALLOC(list->m_markers, static_cast<size_t>(capacity)));
        list->m_valueCapacity = capacity;
    }
    list->m_values[list->m_valueCount] = value;
    list->m_markers[list->m_valueCount] = marker;
    ++list->m_valueCount;
}

void GCReleaseList_AddHolder(GCReleaseList* list, RValueArrayHolder* holder) {
    if (list->m_holderCount == list->m_holderCapacity) {
        int32_t capacity = list->m_holderCapacity ? list->m_holderCapacity * 2 : 1;
        list->m_holders = static_cast<RValueArrayHolder**>(
            MM_REALLOC(list->m_holders, static_cast<size_t>(capacity) * sizeof(RValueArrayHolder*)));
        list->m_holderCapacity = capacity;
    }
    list->m_holders[list->m_holderCount++] = holder;
}

void GCReleaseList_Free(GCReleaseList* list) {
    MM_FREE(list->m_values);
    MM_FREE(list->m_markers);
    MM_FREE(list->m_holders);
    *list = GCReleaseList{};
}
