// The garbage collector's foundations: its state, the context stack that
// compiled code pushes around nested stores, the write barrier, the five
// generation records with their remembered sets, the mark stack, freeing dead
// objects in place or on the collector thread, the global object table and
// the release list. The collection steps that drive them are in
// Code/VM_ExecGC.h.
#pragma once
#include <cstdint>

class CObjectBase;
class RValueArrayHolder;
struct RValue;
struct PtrHashSet;

constexpr int32_t GC_GENERATION_COUNT = 5;
// Object flag: the "dispose" member of a dead plain struct was called for
// this death (marking clears it, as it clears the dispose-called flag).
constexpr uint32_t OBJECT_FLAG_DISPOSE_MEMBER_CALLED = 1u << 6;
// The collected generation between cycles.
constexpr int32_t GC_NO_GENERATION = 5;
// A seen-generation entry whose handle was released since it was written.
constexpr uint8_t GC_GENERATION_UNSEEN = 0xff;

enum GCStateValue : int32_t {
    GC_STATE_IDLE = 0,
    GC_STATE_MARKING = 1,
    // Dispose methods were called: the cycle ends without sweeping.
    GC_STATE_DISPOSED = 2,
};

// One mark-stack entry: an object, or a value to mark through.
struct GCMarkEntry {
    void* m_pointer;
    uint8_t m_isValue;
    uint8_t m_force;  // skip the generation test once
};

// Collector state; main thread only.
struct GCState {
    // The collector exists; when off the barrier and the context stack do nothing.
    bool m_enabled = true;
    // Dead objects go to the collector thread instead of being freed in place;
    // the pending value is applied when a collection step finishes marking.
    bool m_threadedFree = true;
    bool m_threadedFreeNext = true;
    // A dead plain struct freed in place gets its "dispose" member called.
    bool m_callDispose = true;
    uint32_t m_cycle = 1;
    // Highest generation the cycle under way may mark; GC_NO_GENERATION when none.
    int32_t m_collectedGeneration = GC_NO_GENERATION;
    // The next CObjectBase::Mark skips its generation test once.
    bool m_forceNext = true;
    // Slot of "@@Dispose@@" (-1 until the name exists).
    int32_t m_disposeSlot = -1;
    int32_t m_state = GC_STATE_IDLE;
    // Handles [start, end) the cycle under way examines.
    int32_t m_rangeStart = 0;
    int32_t m_rangeEnd = 0;
    GCMarkEntry* m_markStack = nullptr;
    uint32_t m_markCount = 0;
    uint32_t m_markCapacity = 0;
    uint32_t m_markProcessed = 0;
    // Objects marked in this cycle.
    int32_t m_markedCount = 0;
    // Generation given to new objects (4 while the game data loads).
    int32_t m_currentGeneration = 0;
};
extern GCState g_GC;

// Per handle below m_count: the generation of the object whose handle bit
// marking set in this cycle, as it was then; GC_GENERATION_UNSEEN once the
// handle was released. Read only where the handle bit is set, so the
// collection step can promote and track survivors without touching them.
// Sized with the collection step's bitmap.
struct GCSeenGenerations {
    uint8_t* m_generations = nullptr;
    int32_t m_count = 0;
};
extern GCSeenGenerations g_GCSeen;

// ---------------------------------------------------------------------------
// Context stack: its top is the object a store is writing into.

// (Inline: every built-in call pushes and pops an entry.)
struct GCContextStack {
    CObjectBase** m_entries = nullptr;
    int32_t m_count = 0;
    int32_t m_capacity = 0;
};
extern GCContextStack g_GCContext;
// Doubles the stack's room.
void GCContext_Grow();

// Appends the object (null allowed) while the collector is enabled.
inline void GCContext_Push(CObjectBase* object) {
    if (!g_GC.m_enabled) return;
    if (g_GCContext.m_count == g_GCContext.m_capacity) [[unlikely]]
        GCContext_Grow();
    g_GCContext.m_entries[g_GCContext.m_count++] = object;
}
// Drops n entries, never below empty; works whether or not the collector is enabled.
inline void GCContext_Pop(int32_t n) {
    const int32_t count = g_GCContext.m_count - n;
    g_GCContext.m_count = count > 0 ? count : 0;
}
inline CObjectBase* GCContext_Top() {
    return g_GCContext.m_count > 0 ? g_GCContext.m_entries[g_GCContext.m_count - 1] : nullptr;
}
inline int32_t GCContext_GetDepth() { return g_GCContext.m_count; }
// Lowers the stack to the given depth (a deeper depth changes nothing).
inline void GCContext_SetDepth(int32_t depth) {
    if (depth < 0) depth = 0;
    if (depth < g_GCContext.m_count) g_GCContext.m_count = depth;
}

// Pushes the holder for a scope and puts the stack back to its depth when the
// scope ends, also when a script exception passes through it.
class GCContextScope {
public:
    explicit GCContextScope(CObjectBase* holder) : m_depth(GCContext_GetDepth()) { GCContext_Push(holder); }
    ~GCContextScope() { GCContext_SetDepth(m_depth); }
    GCContextScope(const GCContextScope&) = delete;
    GCContextScope& operator=(const GCContextScope&) = delete;

private:
    int32_t m_depth;
};

// ---------------------------------------------------------------------------
// Barrier and generations

// Records that a reference to `stored` was written into `holder`.
void GC_WriteBarrier(CObjectBase* holder, CObjectBase* stored);

// The generation given to new objects; the loader sets 4 for its chunk pass.
int32_t GC_GetCurrentGeneration();
void GC_SetCurrentGeneration(int32_t generation);
// The collection cycle counter.
uint32_t GC_GetCurrentCycle();
// Widens the handle range of a generation (while the collector is enabled).
void GC_TrackHandle(int32_t generation, int32_t handle);

// One record per generation 0 to 4. The remembered set holds the objects that
// serve as roots when this generation is collected: younger objects stored
// into older ones, and older holders of younger objects.
struct GCGeneration {
    PtrHashSet* m_remembered = nullptr;
    // The object the set last took in, known to be in it still: taking it in
    // again changes nothing, so the barrier's repeated stores of one holder
    // skip the set. Cleared by every removal and emptying of the set.
    CObjectBase* m_lastAdded = nullptr;
    CObjectBase** m_extraRoots = nullptr;
    int32_t m_extraCount = 0;
    int32_t m_extraCapacity = 0;
    int32_t m_number = 0;
    int32_t m_lowestHandle = 0x7fffffff;
    int32_t m_highestHandle = -1;
    // Statistics kept by the collection steps.
    int32_t m_lastTick = -1;
    int32_t m_baselineMarked = 0;
    int32_t m_baselineFreed = 0;
    int32_t m_lastMarked = 0;
    int32_t m_lastFreed = 0;
    float m_freeRatio = 4096.0f;
    uint32_t m_previousOldestAge = 0;
    uint32_t m_oldestAge = 0;
    int32_t m_nextGenerationHint = 0;
    int64_t m_timeSpent = 0;

    static void Init(GCGeneration* record, int32_t number);
    // Empties the set (same capacity), the extra roots, the handle range and
    // the statistics.
    static void Reset(GCGeneration* record);
    static void AddObject(GCGeneration* record, CObjectBase* object);
    static void RemoveObject(GCGeneration* record, CObjectBase* object);
    // Empties the set (same capacity) without the release function.
    static void Empty(GCGeneration* record);
    static void TrackHandle(GCGeneration* record, int32_t handle);
    static void ClearExtraRoots(GCGeneration* record);
    // Appends a non-null object when `always` is set or the object belongs to
    // the record's generation.
    static void AddExtraRoot(GCGeneration* record, CObjectBase* object, bool always);
};
extern GCGeneration g_GCGenerations[GC_GENERATION_COUNT];

// ---------------------------------------------------------------------------
// Marking

// Pushes an object on the mark stack unless it is already there, was visited
// in this cycle, or (without force) is older than the collected generation.
void GC_MarkObject(CObjectBase* object, bool force, CObjectBase* holder, void* reserved);
// Marks the object a value refers to (an array's holder, an object or accessor).
void GC_MarkValue(const RValue* value, CObjectBase* holder);
// The same for a mark-stack entry that holds a value.
void GC_MarkEntryValue(const RValue* value);
// Drops every mark-stack entry, clearing the on-stack flag of those not yet processed.
void GC_ClearMarkStack();
// Shutdown: clears the mark stack and frees its array.
void GC_ReleaseMarkStack();
// Forgets the pending entry of an object freed before marking reached it.
void GC_RemoveMarkEntry(CObjectBase* object);

// ---------------------------------------------------------------------------
// Freeing

// Frees a dead object in place: its handle is released, a plain struct gets
// its "dispose" member called (unless that was done already), its members are
// freed, and plain structs, accessor pairs and properties go on their free
// lists; other types delete themselves.
void GC_FreeObject(CObjectBase* object, uint32_t flags);
struct GCReleaseList;
// The collector thread's free of an object whose handle is already released.
void GC_FreeObjectDeferred(CObjectBase* object, uint32_t flags, GCReleaseList* list);
// Main thread, with the collector thread idle: takes back what its last batch
// freed (free-list entries, member cells) and releases the values it deferred.
void GC_ProcessDecRefList();
void GC_CallClearWeakRefs(CObjectBase* object);
RValue* GC_CallGetDisposeMethod(CObjectBase* object);
// Calls a plain struct's "dispose" member (when it holds a function) with the
// struct as self. Answers whether a call was made.
bool GC_CallStructDispose(CObjectBase* object);

// Hand-off of dead objects to the collector thread.
void GC_HandOffAppend(CObjectBase* object);
int32_t GC_HandOffCount();
// Publishes the appended objects as a batch (nothing when there are none).
void GC_HandOffPublish();
// True while a published batch is not yet freed.
bool GC_ThreadBusy();
// Waits for the batch (polling) when `block` is set; answers whether the
// thread is idle. Without a running thread the batch is freed here at once.
bool GC_WaitForThread(bool block);

// The collector thread ("GC Thread"): started while the game data loads.
void GC_StartThread();
// Stops the thread and waits for it to end (shutdown).
void GC_StopThread();
bool GC_ThreadRunning();
// Frees what the thread still holds: array holders of the last batch and the
// release list's arrays. Only with the thread stopped and no batch pending.
void GC_ReleaseThreadLists();
// Microseconds the thread's last batch took.
int32_t GC_GetThreadBatchTime();

// ---------------------------------------------------------------------------
// Global object table: an object's handle is its slot.
struct GCObjectTable {
    CObjectBase** m_slots = nullptr;
    int32_t m_capacity = 0;
    int32_t m_count = 0;
    int32_t m_lowestFree = 0;
    // Released handles below m_top, lowest on top of the stack.
    int32_t* m_freeStack = nullptr;
    int32_t m_freeCount = 0;
    // Handles at and above m_top have not been handed out since the last compaction.
    int32_t m_top = 0;
    // Released handles inside the range a cycle is sweeping, kept out of use
    // until the cycle ends.
    int32_t* m_aside = nullptr;
    int32_t m_asideCount = 0;
    int32_t m_asideCapacity = 0;

    // Registers the object and returns its handle.
    static int32_t Add(GCObjectTable* table, CObjectBase* object);
    // Empties a slot and makes its handle available again.
    static void Release(GCObjectTable* table, int32_t handle);
    // Puts the handles kept aside during a cycle back in use.
    static void ReturnAside(GCObjectTable* table);
    // After live objects of [start, end) were moved down to end below
    // `firstFree`: the free handles of the range become [firstFree, end).
    static void Compacted(GCObjectTable* table, int32_t start, int32_t firstFree, int32_t end);
};
extern GCObjectTable g_GCObjectTable;

// What a deferred free hands back to the main thread: member cells to return
// to the cell pool, values to release later (marker 1: a pool cell, 0: an
// array element) and array holders to delete in the next batch.
struct GCReleaseList {
    RValue* m_cellHead = nullptr;
    RValue* m_cellTail = nullptr;
    // Cells on the chain, added to the pool's return count when it is spliced.
    int32_t m_cellCount = 0;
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
