// The collector's state, the context stack, the write barrier, the generation
// records and the mark stack. All of it is main-thread only.
#include "Instance/Instance_GC.h"
#include "Code/Code_MainArray.h"
#include "Base/Code_Value.h"
#include "Instance/Instance_GCMarkInline.h"
#include "Instance/Instance_GCPtrSet.h"
#include "Instance/Instance_Object.h"
#include "MainThread.h"
#include "MemoryManager.h"
#include <cstring>

GCState g_GC;
GCSeenGenerations g_GCSeen;
GCGeneration g_GCGenerations[GC_GENERATION_COUNT];
GCContextStack g_GCContext;

namespace {

// The runtime's static start-up makes the five generation records; process
// exit frees their sets and extra-root arrays.
struct GenerationsLifetime {
    // This object has to stay defined after g_GCGenerations: statics of one file are constructed
    // in order of definition and destroyed in reverse, so the records exist during both calls.
    GenerationsLifetime() {
        for (int32_t i = 0; i < GC_GENERATION_COUNT; ++i) GCGeneration::Init(&g_GCGenerations[i], i);
    }
    ~GenerationsLifetime() {
        for (GCGeneration& record : g_GCGenerations) {
            PtrHashSet::Destroy(record.m_remembered);
            // Cleared after the release, so an AddObject after this point makes a new set instead
            // of using the freed one.
            record.m_remembered = nullptr;
            MM_FREE(record.m_extraRoots);
            record.m_extraRoots = nullptr;
            record.m_extraCount = record.m_extraCapacity = 0;
        }
    }
} g_GenerationsLifetime;

constexpr int32_t kRememberedInitialSize = 16;

// The end is exclusive: with a range of 100 to 200, handle 100 is inside and 200 is not.
inline bool InSweepRange(int32_t handle) { return handle >= g_GC.m_rangeStart && handle < g_GC.m_rangeEnd; }

// Step 4 of the barrier: during marking, an unvisited object of the range
// that may be marked in this cycle.
inline bool Markable(const CObjectBase* object) {
    // Objects of a generation above the collected one are left out of this cycle, and one whose
    // m_visited equals the cycle number has already been reached.
    return g_GC.m_state == GC_STATE_MARKING && InSweepRange(object->m_handle) &&
           object->m_visited != g_GC.m_cycle && object->m_generation <= g_GC.m_collectedGeneration;
}

}  // namespace

// ---------------------------------------------------------------------------
// Context stack

void GCContext_Grow() {
    // Capacity goes 1, 2, 4, 8. The block may move, so pointers into the old entries must not be
    // kept across a call.
    const int32_t capacity = g_GCContext.m_capacity ? g_GCContext.m_capacity * 2 : 1;
    g_GCContext.m_entries = static_cast<CObjectBase**>(
        MM_REALLOC(g_GCContext.m_entries, static_cast<size_t>(capacity) * sizeof(CObjectBase*)));
    g_GCContext.m_capacity = capacity;
}

// ---------------------------------------------------------------------------
// Barrier

void GC_WriteBarrier(CObjectBase* holder, CObjectBase* stored) {
    // To be called when holder starts to refer to stored. It keeps two rules: an object stored
    // during marking is not missed by this cycle, and a reference from a higher generation to a
    // lower one is remembered.
    if (!g_GC.m_enabled) return;
    CheckOnMainThread("You are copying a struct/array to another struct/array or a data structure on a thread");
    if (!holder || !stored) return;
    // Keeps the second part from marking the same object again.
    bool pushed = false;
    // A holder that will not be scanned again in this cycle: the stored object
    // must be marked now or it would be swept while reachable.
    if (Markable(stored) && (holder->m_visited == g_GC.m_cycle || !InSweepRange(holder->m_handle))) {
        GC_MarkObject(stored, false, holder, nullptr);
        pushed = true;
    }
    // A collection up to the stored object's generation does not cover this holder, so the
    // reference would go unseen. The stored object itself is entered in the set of its own
    // generation.
    if (holder->m_generation > stored->m_generation) {
        GCGeneration::AddObject(&g_GCGenerations[stored->m_generation], stored);
        // The remembered sets of this cycle were pushed when it started, so a
        // new member of them is marked now.
        if (!pushed && Markable(stored)) GC_MarkObject(stored, false, holder, nullptr);
        // Enters the holder in the sets of the generations in between. With holder 3 and stored 0,
        // stored goes into set 0 and holder into sets 1 and 2; with neighbouring generations the
        // loop does nothing.
        for (int32_t g = stored->m_generation + 1; g < holder->m_generation; ++g)
            GCGeneration::AddObject(&g_GCGenerations[g], holder);
    }
}

int32_t GC_GetCurrentGeneration() { return g_GC.m_currentGeneration; }

void GC_SetCurrentGeneration(int32_t generation) {
    // A number out of range is ignored and the current generation stays.
    if (generation >= 0 && generation < GC_GENERATION_COUNT) g_GC.m_currentGeneration = generation;
}

uint32_t GC_GetCurrentCycle() { return g_GC.m_cycle; }

void GC_TrackHandle(int32_t generation, int32_t handle) {
    // The range test has to come before the number is used as an index into the records.
    if (!g_GC.m_enabled || generation < 0 || generation >= GC_GENERATION_COUNT) return;
    GCGeneration::TrackHandle(&g_GCGenerations[generation], handle);
}

// ---------------------------------------------------------------------------
// Generation records

void GCGeneration::Init(GCGeneration* record, int32_t number) {
    record->m_number = number;
    // An existing set is kept, so a second Init does not leak it.
    if (!record->m_remembered) record->m_remembered = PtrHashSet::Create(kRememberedInitialSize);
}

// Puts the record back to its defaults but keeps its number and both allocated buffers for reuse.
// Unlike Empty, it also calls the set's release function, when there is one, and resets the handle
// bounds.
void GCGeneration::Reset(GCGeneration* record) {
    if (PtrHashSet* set = record->m_remembered) {
        // The members are scattered over the table, so all slots are walked; a hash of 0 marks an
        // empty one.
        for (int32_t i = 0; i < set->m_curSize; ++i)
            if (set->m_elements[i].hash != 0 && set->m_release) set->m_release(set->m_elements[i].v);
        std::memset(set->m_elements, 0, static_cast<size_t>(set->m_curSize) * sizeof(PtrHashSet::Element));
        set->m_numUsed = 0;
    }
    // Saved before the whole record is overwritten, as the only pointers to these buffers would
    // otherwise be lost.
    int32_t number = record->m_number;
    PtrHashSet* set = record->m_remembered;
    CObjectBase** extra = record->m_extraRoots;
    int32_t extraCapacity = record->m_extraCapacity;
    *record = GCGeneration{};
    record->m_number = number;
    record->m_remembered = set;
    record->m_extraRoots = extra;
    record->m_extraCapacity = extraCapacity;
}

void GCGeneration::AddObject(GCGeneration* record, CObjectBase* object) {
    if (!record->m_remembered) record->m_remembered = PtrHashSet::Create(kRememberedInitialSize);
    // Set before the early return, so the object carries the flag on both paths.
    object->m_flags |= OBJECT_FLAG_IN_GENERATION_SET;
    // The sets have no release function: inserting a member again would only
    // overwrite its entry with the same one.
    if (object == record->m_lastAdded && !record->m_remembered->m_release) return;
    record->m_remembered->Insert(object);
    record->m_lastAdded = object;
}

void GCGeneration::RemoveObject(GCGeneration* record, CObjectBase* object) {
    // AddObject skips an object equal to m_lastAdded. Left in place, it would keep the removed
    // object from being added again.
    if (object == record->m_lastAdded) record->m_lastAdded = nullptr;
    // The object's flag stays set, since the barrier can enter one object in the sets of several
    // generations.
    if (record->m_remembered) record->m_remembered->Remove(object);
}

void GCGeneration::Empty(GCGeneration* record) {
    // The members are about to go, so the shortcut in AddObject must not take the last one for
    // still present.
    record->m_lastAdded = nullptr;
    PtrHashSet* set = record->m_remembered;
    if (!set) return;
    std::memset(set->m_elements, 0, static_cast<size_t>(set->m_curSize) * sizeof(PtrHashSet::Element));
    set->m_numUsed = 0;
}

void GCGeneration::TrackHandle(GCGeneration* record, int32_t handle) {
    // The bounds only widen until Reset: with 40 and 60, handle 12 gives 12 and 60.
    if (handle < record->m_lowestHandle) record->m_lowestHandle = handle;
    if (handle > record->m_highestHandle) record->m_highestHandle = handle;
}

// Only the count goes to zero; the buffer stays for the next roots.
void GCGeneration::ClearExtraRoots(GCGeneration* record) { record->m_extraCount = 0; }

void GCGeneration::AddExtraRoot(GCGeneration* record, CObjectBase* object, bool always) {
    // Without always, only objects of this record's own generation are taken. Duplicates are not
    // filtered out.
    if (!object || (!always && object->m_generation != record->m_number)) return;
    if (record->m_extraCount == record->m_extraCapacity) {
        int32_t capacity = record->m_extraCapacity ? record->m_extraCapacity * 2 : 1;
        record->m_extraRoots = static_cast<CObjectBase**>(
            MM_REALLOC(record->m_extraRoots, static_cast<size_t>(capacity) * sizeof(CObjectBase*)));
        record->m_extraCapacity = capacity;
    }
    record->m_extraRoots[record->m_extraCount++] = object;
}

// ---------------------------------------------------------------------------
// Mark stack

void GC_PushMarkEntry(void* pointer, uint8_t isValue, uint8_t force) {
    // Growing may move the stack, so entries are to be reached by index and not by a pointer kept
    // across a push.
    if (g_GC.m_markCount == g_GC.m_markCapacity) {
        uint32_t capacity = g_GC.m_markCapacity ? g_GC.m_markCapacity * 2 : 1;
        g_GC.m_markStack =
            static_cast<GCMarkEntry*>(MM_REALLOC(g_GC.m_markStack, static_cast<size_t>(capacity) * sizeof(GCMarkEntry)));
        g_GC.m_markCapacity = capacity;
    }
    g_GC.m_markStack[g_GC.m_markCount++] = GCMarkEntry{pointer, isValue, force};
}

void GC_MarkObject(CObjectBase* object, bool force, CObjectBase*, void*) {
    if (!object) return;
    if (!force) {
        GC_MarkObjectFast(object);
        return;
    }
    // The forced path has two checks of its own: an object waiting on the stack or already visited
    // in this cycle is not pushed again.
    if ((object->m_flags & OBJECT_FLAG_ON_MARK_STACK) || object->m_visited == g_GC.m_cycle) return;
    object->m_flags |= OBJECT_FLAG_ON_MARK_STACK;
    GC_PushMarkEntry(object, 0, 1);
}

void GC_MarkValue(const RValue* value, CObjectBase*) { GC_MarkValueFast(value); }

void GC_MarkEntryValue(const RValue* value) { GC_MarkValueFast(value); }

void GC_ClearMarkStack() {
    // Entries below m_markProcessed are already dealt with; only the waiting ones still need their
    // flag cleared. A flag left set would make GC_MarkObject pass over the object in later cycles.
    for (uint32_t i = g_GC.m_markProcessed; i < g_GC.m_markCount; ++i) {
        GCMarkEntry& entry = g_GC.m_markStack[i];
        // Value entries do not point to an object with flags, and GC_RemoveMarkEntry leaves null
        // pointers behind.
        if (!entry.m_isValue && entry.m_pointer)
            static_cast<CObjectBase*>(entry.m_pointer)->m_flags &= ~OBJECT_FLAG_ON_MARK_STACK;
    }
    g_GC.m_markCount = 0;
    g_GC.m_markProcessed = 0;
}

void GC_ReleaseMarkStack() {
    // Has to come before the free, as it reads the entries to clear the flags of their objects.
    GC_ClearMarkStack();
    MM_FREE(g_GC.m_markStack);
    g_GC.m_markStack = nullptr;
    // With the capacity at 0 the next push allocates a new stack.
    g_GC.m_markCapacity = 0;
}

// Takes a waiting object off the stack so that its pointer is not followed later. The flag gives a
// quick way out for objects that are not waiting.
void GC_RemoveMarkEntry(CObjectBase* object) {
    if (!(object->m_flags & OBJECT_FLAG_ON_MARK_STACK)) return;
    // The entry is set to null instead of being closed up, so the other entries and both counters
    // keep their places.
    for (uint32_t i = g_GC.m_markProcessed; i < g_GC.m_markCount; ++i)
        if (g_GC.m_markStack[i].m_pointer == object && !g_GC.m_markStack[i].m_isValue) g_GC.m_markStack[i].m_pointer = nullptr;
    object->m_flags &= ~OBJECT_FLAG_ON_MARK_STACK;
}
