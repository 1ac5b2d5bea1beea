// Internals of the object base shared with the collector: the pool of value
// cells that member maps draw from, the member-map operations and the free
// lists of recycled objects.
#pragma once
#include "Instance/Instance_Object.h"
#include <cstdint>

class Mutex;
struct GCReleaseList;

// The process-wide pool of 16-byte value cells.
struct RValuePool {
    struct Chunk;
    Chunk* m_chunks = nullptr;
    RValue* m_free = nullptr;
    int32_t m_used = 0;       // cells handed out
    int32_t m_freeCount = 0;  // free cells left in the chunks
    Mutex* m_lock = nullptr;  // "BucketMutex"

    static constexpr int32_t CELLS_PER_CHUNK = 65535;

    // Creates the lock and clears the lists (first object constructor).
    static void Init(RValuePool* pool);
    static RValue* Alloc(RValuePool* pool, bool clear);
    // Pushes a cell on the release list's chain, or on the return list.
    static void ReturnCell(RValue* cell, GCReleaseList* list);
    // (Free cells in the chunks + cells on the return list) * 16.
    static int64_t GetFreeBytes();
    // Checks that every free cell lies in a chunk; a stray one is fatal.
    static void Validate(RValuePool* pool);
    static int32_t ElementSize() { return 16; }
    // Takes back a block lying inside one of the chunks.
    static bool TryFree(RValuePool* pool, void* block);
};
extern RValuePool g_RValuePool;
// Cells given back by freed objects, reused by member maps first.
extern RValue* g_RValueReturnList;
extern int32_t g_RValueReturnCount;

// Member map operations (the object's own map).
ObjectMemberMap* MemberMap_Create();
void MemberMap_Free(ObjectMemberMap* map);
ObjectMemberMap::Element* MemberMap_Find(const ObjectMemberMap* map, uint32_t key);
void MemberMap_Insert(ObjectMemberMap* map, uint32_t key, RValue* cell);
// Removes a key by backward shift; returns its cell (null when absent).
RValue* MemberMap_Remove(ObjectMemberMap* map, uint32_t key);

// Removes a member of the object: releases its value, gives the cell back to
// the return list and deletes its map entry. False when it had none.
bool ObjectBase_RemoveOwnVar(CObjectBase* object, int32_t slot);

// Free lists of recycled objects, one per object type.
extern CObjectBase* g_ObjectFreeLists[OBJECT_KIND_COUNT];
// Puts a freed object on the front of its type's free list.
void ObjectBase_PushFreeList(CObjectBase* object);
