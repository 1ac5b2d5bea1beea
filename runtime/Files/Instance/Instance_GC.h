// The garbage collector's context stack, write barrier, global object table
// and release list.
#pragma once
#include <cstdint>

class CObjectBase;
class RValueArrayHolder;
struct RValue;

// Records that a reference to `stored` was written into `holder`.
void GC_WriteBarrier(CObjectBase* holder, CObjectBase* stored);
// Pushes the object a nested store writes into (null allowed).
void GCContext_Push(CObjectBase* object);
// Drops n entries (never below empty).
void GCContext_Pop(int32_t n);
// The object a store is writing into (top of the context stack), or null.
CObjectBase* GCContext_Top();

// The generation given to new objects.
int32_t GC_GetCurrentGeneration();
// The collection cycle counter.
uint32_t GC_GetCurrentCycle();
// Widens the handle range of a generation to include the handle.
void GC_TrackHandle(int32_t generation, int32_t handle);

// Pushes an object on the mark stack (force: skip the generation test).
void GC_MarkObject(CObjectBase* object, bool force, CObjectBase* holder, void* reserved);
// Marks the object a value refers to (array holder, object or accessor).
void GC_MarkValue(const RValue* value, CObjectBase* holder);

// Frees a dead object in place: releases its handle, frees its members and
// recycles plain structs, accessor pairs and properties through the free
// lists; other types delete themselves.
void GC_FreeObject(CObjectBase* object, uint32_t flags);

// The global object table: an object's handle is its slot.
struct GCObjectTable {
    CObjectBase** m_slots = nullptr;
    int32_t m_capacity = 0;
    int32_t m_count = 0;
    int32_t m_lowestFree = 0;
    int32_t* m_freeStack = nullptr;
    int32_t m_freeCount = 0;

    // Registers the object and returns its handle.
    static int32_t Add(GCObjectTable* table, CObjectBase* object);
    // Empties a slot and makes its handle available again.
    static void Release(GCObjectTable* table, int32_t handle);
};
extern GCObjectTable g_GCObjectTable;

// What a deferred free hands back to the main thread: member cells to return
// to the cell pool, values to release later (marker 1: a pool cell, 0: an
// array element) and array holders to delete in the next batch.
struct GCReleaseList {
    RValue* m_cellHead = nullptr;
    RValue* m_cellTail = nullptr;
    RValue** m_values = nullptr;
    uint8_t* m_markers = nullptr;
    int32_t m_valueCapacity = 0;
    int32_t m_valueCount = 0;
    RValueArrayHolder** m_holders = nullptr;
    int32_t m_holderCapacity = 0;
    int32_t m_holderCount = 0;
};
void GCReleaseList_AddValue(GCReleaseList* list, RValue* value, uint8_t marker);
void GCReleaseList_AddHolder(GCReleaseList* list, RValueArrayHolder* holder);
// Frees the list's arrays (the cells and values it names stay where they are).
void GCReleaseList_Free(GCReleaseList* list);
