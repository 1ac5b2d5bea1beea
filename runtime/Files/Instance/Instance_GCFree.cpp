// Freeing dead objects in place, the global object table and the release list.
#include "Code/Code_Main.h"
#include "Code/Code_MainObject.h"
#include "Instance/ScriptObject.h"
#include "Code/Code_Variable.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Object.h"
#include "Instance/Instance_ObjectPool.h"
#include "MainThread.h"
#include "MemoryManager.h"
#include <cstring>
#include <typeinfo>

namespace {

// Takes an object out of every remembered set it may be in.
void LeaveGenerations(CObjectBase* object) {
    // The flag spares objects that never entered a set the five removals. It is cleared
    // afterwards, so a second call returns here.
    if (!(object->m_flags & OBJECT_FLAG_IN_GENERATION_SET)) return;
    for (GCGeneration& record : g_GCGenerations) GCGeneration::RemoveObject(&record, object);
    object->m_flags &= ~OBJECT_FLAG_IN_GENERATION_SET;
}

// Plain structs, accessor pairs and properties are recycled through the free
// list of their type. When the collector frees them (flags bit 0), so is any
// other object of the base class itself (the shared prototypes): it does not
// delete itself, and nothing else would ever free it.
bool Recycled(const CObjectBase* object, uint32_t flags) {
    int32_t type = object->m_objectKind;
    if (type == OBJECT_KIND_STRUCT || type == OBJECT_KIND_ACCESSOR || type == OBJECT_KIND_PROPERTY) return true;
    // The typeid test looks at the dynamic type, so an object of a derived class answers false
    // here even if its kind is in range, and is left to its own Free.
    return (flags & 1) && type >= 0 && type < OBJECT_KIND_COUNT && typeid(*object) == typeid(CObjectBase);
}

// Leaves the handle at -1, so a repeated call does nothing and the object can no longer set a bit
// in the marking bitmap.
void ReleaseHandle(CObjectBase* object) {
    if (object->m_handle >= 0) GCObjectTable::Release(&g_GCObjectTable, object->m_handle);
    object->m_handle = -1;
}

void FinishFree(CObjectBase* object, uint32_t flags) {
    object->m_prototype = nullptr;
    object->m_class = nullptr;
    // Assigning the whole word, not clearing single bits, also drops the dispose and mark-stack
    // flags, so a recycled object starts its next life without them.
    object->m_flags = OBJECT_FLAG_ALIVE;
    object->m_visited = 0;  // a recycled object is not marked in the cycle under way
    // Asked before Free, because a type that is not recycled may delete itself there and could not
    // be read afterwards.
    bool recycle = Recycled(object, flags);
    object->Free(flags);
    if (recycle) ObjectBase_PushFreeList(object);
}

}  // namespace

void GC_FreeObject(CObjectBase* object, uint32_t flags) {
    // The remembered sets and the mark stack hold plain pointers to the object, so both must let
    // go of it before its memory is deleted or reused.
    LeaveGenerations(object);
    GC_RemoveMarkEntry(object);
    // Method objects are deleted outright: they skip the dispose call and the free list, and their
    // weak references are cleared while the object still exists.
    if (object->m_objectKind == OBJECT_KIND_METHOD) {
        ReleaseHandle(object);
        object->ClearWeakRefs();
        delete object;
        return;
    }
    ReleaseHandle(object);
    object->m_generation = 0;
    bool disposeDue = object->m_objectKind == OBJECT_KIND_STRUCT && !object->m_slots && g_GC.m_callDispose &&
                      !(object->m_flags & OBJECT_FLAG_DISPOSE_MEMBER_CALLED);
    if (disposeDue) {
        // Set before the call, so that freeing the same struct again from inside its own dispose
        // code does not start a second call.
        object->m_flags |= OBJECT_FLAG_DISPOSE_MEMBER_CALLED;
        try {
            GC_CallStructDispose(object);
        } catch (...) {
            // The handle is already gone at this point, so the free is completed before the
            // exception travels on; otherwise nothing could find the object again.
            FinishFree(object, flags);
            throw;
        }
    }
    FinishFree(object, flags);
}

void GC_CallClearWeakRefs(CObjectBase* object) { object->ClearWeakRefs(); }

RValue* GC_CallGetDisposeMethod(CObjectBase* object) { return object->GetDisposeMethod(); }

bool GC_CallStructDispose(CObjectBase* object) {
    if (object->m_objectKind != OBJECT_KIND_STRUCT || object->m_slots) return false;
    // No struct can have the member before the name exists.
    int32_t slot = Variable_FindSlot(nullptr, "dispose");
    if (slot < 0) return false;
    RValue* cell = object->FindOwnVar(slot);
    // The nearest definition wins: the struct's own cell hides one in its prototype, which hides
    // one further up the chain.
    for (CObjectBase* level = object->m_prototype; !cell && level; level = level->m_prototype)
        cell = level->FindOwnVar(slot);
    if (!cell) return false;
    RValue method;
    RValue_SetUndefined(&method);
    RValue_GetOrCallProperty(&method, cell, object, ARRAY_INDEX_WHOLE);
    // Anything other than a method object, such as a number stored under the name, is passed over
    // without an error and the answer is false.
    bool callable = KindOf(method) == KIND_OBJECT && method.pObj && method.pObj->m_objectKind == OBJECT_KIND_METHOD;
    if (callable) {
        RValue result;
        RValue_SetUndefined(&result);
        try {
            JS_CallFunctionValue(reinterpret_cast<CInstance*>(object), &result, &method, 0, nullptr);
        } catch (...) {
            // Both temporaries are freed on this path too, since the normal frees below are
            // skipped when the script throws.
            RValue_Free(&result);
            RValue_Free(&method);
            throw;
        }
        RValue_Free(&result);
    }
    RValue_Free(&method);
    return callable;
}

// ---------------------------------------------------------------------------
// Global object table

GCObjectTable g_GCObjectTable;

namespace {

// Grows the table to `capacity` slots; the new handles lie above m_top.
void TableGrow(GCObjectTable* table, int32_t capacity) {
    table->m_slots = static_cast<CObjectBase**>(
        MM_REALLOC(table->m_slots, static_cast<size_t>(capacity) * sizeof(CObjectBase*)));
    // Reallocated memory is not cleared, and a null slot is what marks a handle as empty. Growing
    // from 128 to 192 clears just the 64 new slots.
    std::memset(table->m_slots + table->m_capacity, 0,
                static_cast<size_t>(capacity - table->m_capacity) * sizeof(CObjectBase*));
    // The free stack gets as many entries as there are slots. A handle is on it at most once, so
    // pushes need no check for room.
    table->m_freeStack = static_cast<int32_t*>(
        MM_REALLOC(table->m_freeStack, static_cast<size_t>(capacity) * sizeof(int32_t)));
    table->m_capacity = capacity;
}

// The runtime's static start-up makes the table with 128 slots, handle 0 first.
struct TableStaticInit {
    TableStaticInit() {
        if (g_GCObjectTable.m_capacity == 0) TableGrow(&g_GCObjectTable, 128);
    }
} g_TableStaticInit;

void PushAside(GCObjectTable* table, int32_t handle) {
    if (table->m_asideCount == table->m_asideCapacity) {
        int32_t capacity = table->m_asideCapacity ? table->m_asideCapacity * 2 : 16;
        table->m_aside =
            static_cast<int32_t*>(MM_REALLOC(table->m_aside, static_cast<size_t>(capacity) * sizeof(int32_t)));
        table->m_asideCapacity = capacity;
    }
    table->m_aside[table->m_asideCount++] = handle;
}

}  // namespace

// Takes a released handle first, then the next one at m_top, and grows the table only when both
// are used up.
int32_t GCObjectTable::Add(GCObjectTable* table, CObjectBase* object) {
    CheckOnMainThread(
        "You are allocating a struct/array on a thread - this can also be caused by putting an object\a"
        "rray into a data structure (i.e. a ds_map) on a thread");
    int32_t handle;
    for (;;) {
        if (table->m_freeCount > 0) {
            handle = table->m_freeStack[--table->m_freeCount];
            // A handle of the range being swept would be taken for a dead object.
            if (g_GC.m_state == GC_STATE_MARKING && handle >= g_GC.m_rangeStart && handle < g_GC.m_rangeEnd) {
                // With a range of 100 to 200, a popped 150 is set aside and the loop tries the
                // next handle; 220 would be handed out.
                PushAside(table, handle);
                continue;
            }
            break;
        }
        if (table->m_top < table->m_capacity) {
            handle = table->m_top++;
            break;
        }
        // Grows by half, 128 to 192 to 288, and the next turn of the loop takes the handle at
        // m_top.
        TableGrow(table, table->m_capacity ? table->m_capacity + table->m_capacity / 2 : 128);
    }
    table->m_slots[handle] = object;
    ++table->m_count;
    // m_lowestFree is a lower bound: no free handle lies below it, but the one it names may be in
    // use. Taking handle 3 moves it to 4 even when 4 is occupied.
    if (handle == table->m_lowestFree) ++table->m_lowestFree;
    return handle;
}

void GCObjectTable::Release(GCObjectTable* table, int32_t handle) {
    // The empty-slot test also catches a handle released twice, which would otherwise be on the
    // free stack twice and be given to two objects.
    if (handle < 0 || handle >= table->m_capacity || !table->m_slots[handle]) return;
    table->m_slots[handle] = nullptr;
    if (handle < g_GCSeen.m_count) g_GCSeen.m_generations[handle] = GC_GENERATION_UNSEEN;
    table->m_freeStack[table->m_freeCount++] = handle;
    --table->m_count;
    if (handle < table->m_lowestFree) table->m_lowestFree = handle;
}

// Popping from the end restores the earlier order: handles set aside as 5 then 9 go back as 9 then
// 5, so 5 is again the next one used.
void GCObjectTable::ReturnAside(GCObjectTable* table) {
    while (table->m_asideCount > 0) table->m_freeStack[table->m_freeCount++] = table->m_aside[--table->m_asideCount];
}

void GCObjectTable::Compacted(GCObjectTable* table, int32_t start, int32_t firstFree, int32_t end) {
    ReturnAside(table);
    int32_t kept = 0;
    // Live objects may now occupy some of the range's old free handles, so all of the range's
    // entries are dropped before the real free ones are added.
    for (int32_t i = 0; i < table->m_freeCount; ++i) {
        int32_t handle = table->m_freeStack[i];
        if (handle < start || handle >= end) table->m_freeStack[kept++] = handle;
    }
    table->m_freeCount = kept;
    if (end >= table->m_top) {
        // Nothing is in use from firstFree up, so no stack entries are needed. With firstFree 40
        // and both end and m_top at 100, m_top falls to 40.
        table->m_top = firstFree;
    } else {
        // Pushed from high to low so the lowest comes off first: for 40 to 100 the stack receives
        // 99 down to 40.
        for (int32_t handle = end - 1; handle >= firstFree; --handle) table->m_freeStack[table->m_freeCount++] = handle;
    }
    if (firstFree < table->m_lowestFree) table->m_lowestFree = firstFree;
}

// ---------------------------------------------------------------------------
// Release list

void GCReleaseList_AddValue(GCReleaseList* list, RValue* value, uint8_t marker) {
    // Values and markers share one index and one capacity, so they grow together: 1, 2, 4, 8
    // entries.
    if (list->m_valueCount == list->m_valueCapacity) {
        int32_t capacity = list->m_valueCapacity ? list->m_valueCapacity * 2 : 1;
        list->m_values =
            static_cast<RValue**>(MM_REALLOC(list->m_values, static_cast<size_t>(capacity) * sizeof(RValue*)));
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
    // The list is set back to its defaults afterwards, so it can be filled again from nothing.
    MM_FREE(list->m_values);
    MM_FREE(list->m_markers);
    MM_FREE(list->m_holders);
    *list = GCReleaseList{};
}
