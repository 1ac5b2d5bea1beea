// The collection steps of the garbage collector.
#include "Code/VM_ExecGC.h"
#include "Instance/Instance_Types.h"
#include "Instance/Instance_Class.h"
#include "Instance/ScriptObject.h"
#include "Base/Code_Value.h"
#include "Code/Code_Variable.h"
#include "Code/VM_Exec.h"
#include "Base/Debug_Console.h"
#include "Debug/Debug_NetworkInterface.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_GCMarkInline.h"
#include "Instance/Instance_GCPtrSet.h"
#include "Instance/Instance_Object.h"
#include "MemoryManager.h"
#include "Room/Room_Main.h"
#include "Base/Run_Main.h"
#include "Base/GameFile.h"
#include "Script/Script_Main.h"
#include "Sequence/Sequence_AnimCurve.h"
#include "Sequence/Sequence_Keyframe.h"
#include "Sequence/Sequence_Struct.h"
#include "Shader/EffectsManager.h"
#include "Sprite/Sprite_NineSlice.h"
#include "Timing.h"
#include <algorithm>
#include <cstring>
#include <typeinfo>

GCCollectState g_GCCollect;

namespace {

GCCollectState& S = g_GCCollect;

constexpr int32_t kRememberedMinimum = 16;
// Remembered sets are sized by their recent peak: at each collection start a
// set's peak count falls by an eighth unless its count is higher, and a set
// more than four times the size that peak needs is rebuilt at that size. Sets
// that empty at the end of a cycle and fill again during the next keep their
// size (they are not rebuilt and grown back, doubling by doubling, every
// cycle), and a set left large by a burst does not stay large: every cycle
// start walks the collected generation's whole set, and inserts and removals
// in a set far larger than its contents miss the cache.
constexpr int32_t kRememberedShrinkFactor = 4;
int32_t g_RememberedPeak[GC_GENERATION_COUNT];

// The capacity a set of `count` entries gets when rebuilt (Shrink's rounding).
int32_t RememberedCapacityFor(int32_t count) {
    auto n = static_cast<int32_t>(static_cast<float>(count) * 1.6666666f);
    int32_t capacity = kRememberedMinimum;
    while (capacity < n) capacity *= 2;
    return capacity;
}

void FitRememberedSets() {
    for (int32_t g = 0; g < GC_GENERATION_COUNT; ++g) {
        PtrHashSet* set = g_GCGenerations[g].m_remembered;
        if (!set) continue;
        int32_t& peak = g_RememberedPeak[g];
        peak = std::max(set->m_numUsed, peak - peak / 8);
        int32_t fit = RememberedCapacityFor(peak);
        if (set->m_curSize > kRememberedShrinkFactor * fit) set->Shrink(fit);
    }
}

inline bool BitSet(const uint32_t* bitmap, int32_t handle) { return (bitmap[handle >> 5] >> (handle & 31)) & 1u; }

// Pushes a root as a forced entry unless it is on the stack or was visited.
void PushRoot(CObjectBase* object) {
    if ((object->m_flags & OBJECT_FLAG_ON_MARK_STACK) || object->m_visited == g_GC.m_cycle) return;
    GC_MarkObject(object, true, nullptr, nullptr);
}

// The handle range of generations 0..generation: [start, end), empty when none.
void GenerationRange(int32_t generation, int32_t* start, int32_t* end) {
    int32_t lowest = 0x7fffffff, highest = -1;
    for (int32_t g = 0; g <= generation; ++g) {
        lowest = std::min(lowest, g_GCGenerations[g].m_lowestHandle);
        highest = std::max(highest, g_GCGenerations[g].m_highestHandle);
    }
    if (highest < lowest) {
        *start = *end = 0;
    } else {
        *start = lowest;
        *end = highest + 1;
    }
}

// The end of a cycle, with or without a sweep: nothing more is examined.
void EndCycle(int32_t state) {
    g_GC.m_state = state;
    g_GC.m_rangeStart = g_GC.m_rangeEnd = 0;
    g_GC.m_collectedGeneration = GC_NO_GENERATION;
    GCObjectTable::ReturnAside(&g_GCObjectTable);
}

// Processes the mark stack. Without `full` it stops once the step's deadline
// has passed (the clock is read every 32 entries after the minimum) and
// answers false.
// The object of a mark entry, or null for a value or removed entry.
inline CObjectBase* EntryObject(uint32_t index) {
    if (index >= g_GC.m_markCount) return nullptr;
    const GCMarkEntry& entry = g_GC.m_markStack[index];
    return entry.m_isValue ? nullptr : static_cast<CObjectBase*>(entry.m_pointer);
}

// Entries are taken first in, first out, so what the next ones will read is
// known: their objects are fetched into the cache in stages while this one is
// marked (the object's two lines, then its member table, then the table's
// entries, then the value cells they name). Only reads that marking makes
// anyway, earlier; each stage reads what an earlier stage fetched.
constexpr uint32_t kFetchObject = 32;
constexpr uint32_t kFetchTable = 24;
constexpr uint32_t kFetchEntries = 16;
constexpr uint32_t kFetchCells = 8;

inline void FetchAhead(uint32_t index) {
    if (CObjectBase* object = EntryObject(index + kFetchObject)) {
        __builtin_prefetch(object);
        __builtin_prefetch(reinterpret_cast<const char*>(object) + 64);
    }
    if (CObjectBase* object = EntryObject(index + kFetchTable))
        if (object->m_members) __builtin_prefetch(object->m_members);
    if (CObjectBase* object = EntryObject(index + kFetchEntries))
        if (const ObjectMemberMap* map = object->m_members) {
            if (map->m_curSize <= 32) {
                // The lines (of four entries) that hold members.
                for (uint32_t used = map->m_usedLow; used; used &= ~(0xfu << (__builtin_ctz(used) & ~3)))
                    __builtin_prefetch(map->m_elements + (__builtin_ctz(used) & ~3));
            } else {
                __builtin_prefetch(map->m_elements);
                __builtin_prefetch(map->m_elements + 4);
            }
        }
    if (CObjectBase* object = EntryObject(index + kFetchCells))
        if (const ObjectMemberMap* map = object->m_members) {
            const ObjectMemberMap::Element* elements = map->m_elements;
            if (map->m_curSize <= 32) {
                int32_t n = 0;
                for (uint32_t used = map->m_usedLow; used && n < 16; used &= used - 1, ++n)
                    __builtin_prefetch(elements[__builtin_ctz(used)].v);
            } else {
                int32_t left = map->m_numUsed;
                for (int32_t i = 0; left > 0 && i < map->m_curSize && i < 16; ++i) {
                    if (elements[i].hash == 0) continue;
                    --left;
                    __builtin_prefetch(elements[i].v);
                }
            }
        }
}

// The marking under way in MarkEntries: what a drain of the stack started
// inside an object's Mark needs to go on with it.
struct MarkSession {
    bool m_active = false;
    bool m_draining = false;
    bool m_full = false;
    // The deadline passed inside a drain: the step ends after this entry.
    bool m_outOfTime = false;
    int32_t m_bitCount = 0;
    // Entries processed in this step (the clock is read every 32 after the minimum).
    uint32_t m_processed = 0;
};
MarkSession g_Mark;

inline void ProcessEntry(const GCMarkEntry& entry) {
    if (!entry.m_pointer) return;
    if (entry.m_isValue) {
        GC_MarkEntryValue(static_cast<const RValue*>(entry.m_pointer));
        return;
    }
    auto* object = static_cast<CObjectBase*>(entry.m_pointer);
    g_GC.m_forceNext = entry.m_force != 0;
    // A plain struct (of the base class itself) is marked inline.
    if (typeid(*object) == typeid(CObjectBase)) GC_MarkBase(object, S.m_bitmap, g_Mark.m_bitCount);
    else object->Mark(S.m_bitmap, g_Mark.m_bitCount);
    object->m_flags &= ~OBJECT_FLAG_ON_MARK_STACK;
}

// Counts a processed entry; answers whether the step's time is up.
inline bool TimeUp() {
    uint32_t n = ++g_Mark.m_processed;
    return !g_Mark.m_full && n >= static_cast<uint32_t>(S.m_minimumEntries) && (n & 31) == 0 &&
           Timing_Time() > S.m_deadline;
}

bool MarkEntries(bool full, int32_t bitCount) {
    g_Mark = MarkSession{};
    g_Mark.m_active = true;
    g_Mark.m_full = full;
    g_Mark.m_bitCount = bitCount;
    bool finished = true;
    while (g_GC.m_markProcessed < g_GC.m_markCount) {
        FetchAhead(g_GC.m_markProcessed);
        GCMarkEntry entry = g_GC.m_markStack[g_GC.m_markProcessed++];
        ProcessEntry(entry);
        if (TimeUp() || g_Mark.m_outOfTime) {
            finished = false;
            break;
        }
    }
    g_Mark.m_active = false;
    return finished;
}

}  // namespace

bool GC_DrainMarkStack(uint32_t from) {
    if (!g_Mark.m_active || g_Mark.m_draining || g_Mark.m_outOfTime || from >= g_GC.m_markCount) return false;
    g_Mark.m_draining = true;
    uint32_t index = from;
    while (index < g_GC.m_markCount) {
        FetchAhead(index);
        GCMarkEntry entry = g_GC.m_markStack[index++];
        ProcessEntry(entry);
        if (TimeUp()) {
            g_Mark.m_outOfTime = true;
            break;
        }
    }
    // The processed entries leave the stack; what is left moves down to `from`.
    uint32_t left = g_GC.m_markCount - index;
    if (left > 0) std::memmove(g_GC.m_markStack + from, g_GC.m_markStack + index, left * sizeof(GCMarkEntry));
    g_GC.m_markCount = from + left;
    g_Mark.m_draining = false;
    return !g_Mark.m_outOfTime;
}

namespace {

void LeaveGenerationsUpTo(CObjectBase* object, int32_t generation) {
    if (!(object->m_flags & OBJECT_FLAG_IN_GENERATION_SET)) return;
    for (int32_t g = 0; g <= generation && g < GC_GENERATION_COUNT; ++g)
        GCGeneration::RemoveObject(&g_GCGenerations[g], object);
}

// Calls "@@Dispose@@" on every dead object of the range that has not had it
// called; answers whether any was called.
bool DisposePass(int32_t generation, int32_t bitCount) {
    if (g_GC.m_disposeSlot < 0) g_GC.m_disposeSlot = Variable_FindSlot(nullptr, "@@Dispose@@");
    if (g_GC.m_disposeSlot < 0) return false;
    bool any = false;
    for (int32_t handle = g_GC.m_rangeStart; handle < g_GC.m_rangeEnd; ++handle) {
        if (handle < bitCount && BitSet(S.m_bitmap, handle)) continue;
        // Re-read every time: a dispose method may make objects and grow the table.
        CObjectBase* object = g_GCObjectTable.m_slots[handle];
        if (!object || object->m_generation > generation || (object->m_flags & OBJECT_FLAG_DISPOSE_CALLED)) continue;
        RValue* cell = GC_CallGetDisposeMethod(object);
        if (!cell || KindOf(*cell) == KIND_UNSET) continue;
        object->m_flags |= OBJECT_FLAG_DISPOSE_CALLED;
        any = true;
        // The member may change during the call; the function object stays
        // alive until a sweep.
        RValue method = *cell;
        RValue result;
        RValue_SetUndefined(&result);
        try {
            JS_CallFunctionValue(reinterpret_cast<CInstance*>(object), &result, &method, 0, nullptr);
        } catch (...) {
            RValue_Free(&result);
            throw;
        }
        RValue_Free(&result);
    }
    return any;
}

// Before dead objects are freed in place, every dead plain struct gets its
// "dispose" member called while all of them are still intact; a struct that
// a call stored somewhere reachable is marked again and survives.
void DisposeBeforeFreeingInPlace(int32_t generation, int32_t bitCount) {
    if (!g_GC.m_callDispose || Variable_FindSlot(nullptr, "dispose") < 0) return;
    bool any = false;
    for (int32_t handle = g_GC.m_rangeStart; handle < g_GC.m_rangeEnd; ++handle) {
        if (handle < bitCount && BitSet(S.m_bitmap, handle)) continue;
        CObjectBase* object = g_GCObjectTable.m_slots[handle];
        if (!object || object->m_generation > generation || object->m_objectKind != OBJECT_KIND_STRUCT ||
            object->m_slots || (object->m_flags & OBJECT_FLAG_DISPOSE_MEMBER_CALLED))
            continue;
        object->m_flags |= OBJECT_FLAG_DISPOSE_MEMBER_CALLED;
        if (GC_CallStructDispose(object)) any = true;
    }
    if (!any) return;
    // Stores made by the calls pushed what they made reachable.
    g_GC.m_collectedGeneration = generation;
    MarkEntries(true, bitCount);
    g_GC.m_collectedGeneration = GC_NO_GENERATION;
}

// Frees the unmarked objects of the range; answers how many.
int32_t Sweep(int32_t generation, int32_t bitCount, int32_t live) {
    GCObjectTable* table = &g_GCObjectTable;
    int32_t start = g_GC.m_rangeStart, end = std::min(g_GC.m_rangeEnd, bitCount);
    int32_t freed = 0, examined = 0;
    if (end <= start) return 0;
    for (int32_t word = start >> 5; word <= (end - 1) >> 5; ++word) {
        if (examined >= live) break;
        int32_t first = std::max(start, word << 5), last = std::min(end, (word << 5) + 32);
        uint32_t bits = S.m_bitmap[word];
        if (bits == 0xffffffffu) {
            examined += last - first;
            continue;
        }
        for (int32_t handle = first; handle < last; ++handle) {
            if ((bits >> (handle & 31)) & 1u) {
                ++examined;
                continue;
            }
            CObjectBase* object = table->m_slots[handle];
            if (!object) continue;
            ++examined;
            if (object->m_generation > generation) continue;
            if (object->m_handle != handle) {
                DebugConsole->Output("Entry in wrong slot - entry = %d, actual = %d\n", object->m_handle, handle);
                object->m_handle = handle;
            }
            LeaveGenerationsUpTo(object, generation);
            if (g_GC.m_threadedFree) {
                object->ClearWeakRefs();
                GCObjectTable::Release(table, handle);
                object->m_handle = -1;
                GC_HandOffAppend(object);
            } else {
                GC_FreeObject(object, 1);
            }
            ++freed;
        }
    }
    return freed;
}

// Moves every member of generation g's remembered set into g + 1's set.
void ShiftRememberedSets(int32_t generation) {
    for (int32_t g = generation - 2; g >= 0; --g) {
        PtrHashSet* set = g_GCGenerations[g].m_remembered;
        if (!set) continue;
        for (int32_t i = 0; i < set->m_curSize; ++i)
            if (set->m_elements[i].hash != 0) GCGeneration::AddObject(&g_GCGenerations[g + 1], set->m_elements[i].v);
        GCGeneration::Empty(&g_GCGenerations[g]);
    }
}

constexpr int32_t kPromoteAhead = 32;

// The generation of a live object of the table at `handle`: the one marking
// noted when it set the handle bit in this cycle (the object is not touched),
// else the object's own.
inline int32_t LiveGeneration(const CObjectBase* object, int32_t handle, int32_t bitCount) {
    if (handle < bitCount && handle < g_GCSeen.m_count && BitSet(S.m_bitmap, handle)) {
        uint8_t seen = g_GCSeen.m_generations[handle];
        if (seen != GC_GENERATION_UNSEEN) return seen;
    }
    return object->m_generation;
}

// The generation marking noted for all 32 handles of a bitmap word, each of
// them marked, when it is the same for all and none holds an empty slot; -1
// otherwise. Such a word of objects that stay where they are and keep their
// generation needs nothing but its run widened, so the promotion walk passes
// over it without a test per handle.
inline int32_t UniformWordGeneration(const GCObjectTable* table, int32_t word) {
    if (S.m_bitmap[word] != 0xffffffffu) return -1;
    const uint8_t* seen = g_GCSeen.m_generations + static_cast<ptrdiff_t>(word) * 32;
    uint64_t lanes[4];
    std::memcpy(lanes, seen, sizeof(lanes));
    const uint64_t first = seen[0] * 0x0101010101010101ull;
    if (((lanes[0] ^ first) | (lanes[1] ^ first) | (lanes[2] ^ first) | (lanes[3] ^ first)) != 0) return -1;
    CObjectBase* const* slots = table->m_slots + static_cast<ptrdiff_t>(word) * 32;
    bool full = true;
    for (int32_t i = 0; i < 32; ++i) full &= slots[i] != nullptr;
    return full && seen[0] < GC_GENERATION_COUNT ? seen[0] : -1;
}

// Promotes the survivors of generations below generation - 1 and moves the
// objects of the range down into the lowest free handles.
void PromoteAndCompact(int32_t generation, int32_t bitCount) {
    GCObjectTable* table = &g_GCObjectTable;
    int32_t start, end;
    GenerationRange(generation, &start, &end);
    if (end <= start) return;
    for (int32_t g = 0; g <= generation; ++g) {
        g_GCGenerations[g].m_lowestHandle = 0x7fffffff;
        g_GCGenerations[g].m_highestHandle = -1;
    }
    int32_t lowest[GC_GENERATION_COUNT], highest[GC_GENERATION_COUNT];
    for (int32_t g = 0; g < GC_GENERATION_COUNT; ++g) {
        lowest[g] = g_GCGenerations[g].m_lowestHandle;
        highest[g] = g_GCGenerations[g].m_highestHandle;
    }
    // Handles are taken in increasing order: a run of objects of one
    // generation widens its range once, at the run's start and end.
    int32_t runGeneration = -1, runLast = -1;
    auto endRun = [&] {
        if (runGeneration >= 0) highest[runGeneration] = std::max(highest[runGeneration], runLast);
    };
    int32_t next = start;
    const int32_t wordsEnd = std::min({end, bitCount, g_GCSeen.m_count});
    for (int32_t handle = start; handle < end; ++handle) {
        if ((handle & 31) == 0 && next == handle && handle + 32 <= wordsEnd) {
            int32_t uniform = UniformWordGeneration(table, handle >> 5);
            if (uniform >= 0 && uniform >= generation - 1) {
                if (uniform != runGeneration) {
                    endRun();
                    runGeneration = uniform;
                    lowest[uniform] = std::min(lowest[uniform], handle);
                }
                runLast = handle + 31;
                next = handle + 32;
                handle += 31;
                continue;
            }
        }
        // An object whose generation marking did not note is read: the one a
        // few dozen handles on is fetched meanwhile.
        int32_t ahead = handle + kPromoteAhead;
        if (ahead < end && !(ahead < bitCount && BitSet(S.m_bitmap, ahead)))
            if (CObjectBase* object = table->m_slots[ahead]) __builtin_prefetch(&object->m_generation, 1);
        CObjectBase* object = table->m_slots[handle];
        if (!object) continue;
        int32_t objectGeneration = LiveGeneration(object, handle, bitCount);
        if (objectGeneration < generation - 1) object->m_generation = ++objectGeneration;
        int32_t final = handle;
        if (next < handle) {
            table->m_slots[next] = object;
            table->m_slots[handle] = nullptr;
            object->m_handle = next;
            final = next;
        }
        next = final + 1;
        if (objectGeneration != runGeneration) {
            endRun();
            runGeneration = objectGeneration >= 0 && objectGeneration < GC_GENERATION_COUNT ? objectGeneration : -1;
            if (runGeneration >= 0) lowest[runGeneration] = std::min(lowest[runGeneration], final);
        }
        runLast = final;
    }
    endRun();
    for (int32_t g = 0; g < GC_GENERATION_COUNT; ++g) {
        g_GCGenerations[g].m_lowestHandle = lowest[g];
        g_GCGenerations[g].m_highestHandle = highest[g];
    }
    GCObjectTable::Compacted(table, start, next, end);
}

// Statistics of the record at the end of a cycle.
void RecordStatistics(int32_t generation, int32_t tick, int64_t stepStart) {
    GCGeneration& record = g_GCGenerations[generation];
    int32_t marked = g_GC.m_markedCount;
    if (record.m_lastTick == -1) {
        record.m_baselineMarked = marked;
        record.m_baselineFreed = record.m_lastFreed;
        record.m_nextGenerationHint = generation;
    } else if (record.m_lastTick + 1 < tick) {
        record.m_nextGenerationHint = generation;
        for (int32_t older = generation + 1; generation <= 3 && older < GC_GENERATION_COUNT; ++older) {
            if (g_GCGenerations[older].m_lastTick <= record.m_lastTick) continue;
            record.m_baselineMarked = marked;
            record.m_freeRatio = marked ? static_cast<float>(record.m_lastFreed) / static_cast<float>(marked) : 4096.0f;
            record.m_previousOldestAge = record.m_oldestAge;
            record.m_nextGenerationHint = older;
        }
    }
    record.m_oldestAge = S.m_cycleSteps == 1 ? S.m_oldestAge : 0;
    record.m_lastTick = tick;
    record.m_lastMarked = marked;
    record.m_timeSpent += Timing_Time() - stepStart;
}

// The generation to collect after a finished collection of `generation`.
int32_t ChooseNextGeneration(int32_t generation) {
    GCGeneration& record = g_GCGenerations[generation];
    int32_t marked = record.m_lastMarked, freed = record.m_lastFreed;
    if (marked <= 200 && record.m_timeSpent <= 500) return 0;
    bool promote = false;
    int32_t baseline = record.m_baselineMarked - record.m_baselineFreed;
    double growth = baseline < 1 ? 0.0 : static_cast<double>(marked - freed) / baseline;
    if (growth > 2.0) {
        promote = true;
    } else if (generation <= 2 && marked >= 1) {
        float ratio = record.m_freeRatio;
        if (ratio == 0.0f) {
            promote = true;
        } else if (ratio > 0.0f) {
            double perMarked = static_cast<double>(freed) / marked;
            promote = perMarked < 4.0 && perMarked / ratio < 0.5;
            record.m_freeRatio = ratio * 1.1f;
        }
    }
    if (promote) {
        if (generation >= 3) {
            g_GCGenerations[3].m_baselineMarked = g_GCGenerations[3].m_lastMarked;
            return 3;
        }
        return generation + 1;
    }
    if (generation == 1 || generation == 2) {
        int64_t younger = g_GCGenerations[generation - 1].m_timeSpent;
        if (younger >= 1 && static_cast<double>(record.m_timeSpent) / static_cast<double>(younger) > 2.0)
            return generation + 1;
    }
    return 0;
}

// Waits for the collector thread and takes back what it freed.
void WaitAndDrain() {
    if (!g_GC.m_threadedFree && !GC_ThreadBusy()) return;
    GC_WaitForThread(true);
    GC_ProcessDecRefList();
}

}  // namespace

void GC_CollectGeneration(int32_t generation, int32_t tick, uint32_t flags) {
    bool full = (flags & GC_COLLECT_FULL) != 0;
    if (!g_GC.m_enabled) {
        S.m_collectedThisFrame = true;
        return;
    }
    int64_t stepStart = Timing_Time();
    GCObjectTable* table = &g_GCObjectTable;
    int32_t tableSize = table->m_capacity;
    int32_t live = table->m_count;
    bool continuing = g_GC.m_state == GC_STATE_MARKING;
    int32_t words = (tableSize + 31) / 32;
    if (words != S.m_bitmapWords) {
        S.m_bitmap = static_cast<uint32_t*>(MM_REALLOC(S.m_bitmap, static_cast<size_t>(words) * sizeof(uint32_t)));
        if (continuing && words > S.m_bitmapWords)
            std::memset(S.m_bitmap + S.m_bitmapWords, 0, static_cast<size_t>(words - S.m_bitmapWords) * sizeof(uint32_t));
        S.m_bitmapWords = words;
        g_GCSeen.m_generations =
            static_cast<uint8_t*>(MM_REALLOC(g_GCSeen.m_generations, static_cast<size_t>(words) * 32));
        g_GCSeen.m_count = words * 32;
    }
    if (continuing) {
        generation = S.m_cycleGeneration;
        S.m_deadline = stepStart + S.m_timeBudget;
        ++S.m_cycleSteps;
    } else {
        std::memset(S.m_bitmap, 0, static_cast<size_t>(words) * sizeof(uint32_t));
        if (generation < 0 || generation >= GC_GENERATION_COUNT) return;
        g_GC.m_collectedGeneration = generation;
        S.m_cycleGeneration = generation;
        S.m_cycleSteps = 1;
        ++g_GC.m_cycle;
        g_GCGenerations[generation].m_timeSpent = 0;
        S.m_deadline = stepStart + S.m_timeBudget;
        GCObjectTable::ReturnAside(table);
        GenerationRange(generation, &g_GC.m_rangeStart, &g_GC.m_rangeEnd);
        GC_ClearMarkStack();
        g_GC.m_state = GC_STATE_MARKING;
        g_GC.m_markedCount = 0;
        S.m_oldestAge = 0;
        if (PtrHashSet* set = g_GCGenerations[generation].m_remembered) {
            for (int32_t i = 0; i < set->m_curSize; ++i) {
                if (set->m_elements[i].hash == 0) continue;
                CObjectBase* object = set->m_elements[i].v;
                if (object->m_generation == generation)
                    S.m_oldestAge = std::max(S.m_oldestAge, g_GC.m_cycle - object->m_creationCycle);
                PushRoot(object);
            }
        }
    }
    GCGeneration& record = g_GCGenerations[generation];

    // Roots the engine holds outside the object graph.
    GCGeneration::ClearExtraRoots(&record);
    GCGeneration::AddExtraRoot(&record, Room_GetLayerRoot(), true);
    GCGeneration::AddExtraRoot(&record, Debug_GetWatchContext(), true);
    for (int32_t i = 0; i < record.m_extraCount; ++i) PushRoot(record.m_extraRoots[i]);

    // Pacing: the more objects are being made, the longer before the clock is read.
    if (S.m_previousLive >= 0) {
        S.m_growthEstimate = S.m_growthEstimate * (1.0f - 0.02f) +
                             3.0f * static_cast<float>(std::max(live - S.m_previousLive, 0)) * 0.02f;
        S.m_minimumEntries = static_cast<int32_t>(S.m_growthEstimate);
    } else {
        S.m_minimumEntries = 0;
    }
    S.m_previousLive = live;

    if (!MarkEntries(full, tableSize)) {
        record.m_timeSpent += Timing_Time() - stepStart;
        return;
    }

    try {
        if (g_GC.m_threadedFree) {
            // The previous batch must be freed before the lists are touched.
            if (!GC_WaitForThread(full)) {
                record.m_timeSpent += Timing_Time() - stepStart;
                return;
            }
            GC_ProcessDecRefList();
        }
        g_GC.m_threadedFree = g_GC.m_threadedFreeNext;
        g_GC.m_collectedGeneration = GC_NO_GENERATION;

        if (DisposePass(generation, tableSize)) {
            S.m_disposed = true;
            EndCycle(GC_STATE_DISPOSED);
            return;
        }
        if (!g_GC.m_threadedFree) DisposeBeforeFreeingInPlace(generation, tableSize);
    } catch (...) {
        // A failing dispose method ends the cycle without a sweep; the objects
        // whose methods were called are examined again by a later cycle.
        S.m_disposed = true;
        EndCycle(GC_STATE_IDLE);
        throw;
    }

    record.m_lastFreed = Sweep(generation, tableSize, live);
    if (g_GC.m_threadedFree) GC_HandOffPublish();
    if (generation >= 2) ShiftRememberedSets(generation);

    GCGeneration& collected = g_GCGenerations[generation];
    int32_t span = collected.m_highestHandle - collected.m_lowestHandle;
    int32_t liveNow = table->m_count;
    bool sparse = span > 0 && liveNow >= 1 && static_cast<double>(span) / liveNow > 2.0;
    EndCycle(GC_STATE_IDLE);
    if (generation > 1 || sparse) PromoteAndCompact(generation, tableSize);

    RecordStatistics(generation, tick, stepStart);
    ++S.m_runs;
    S.m_collectedThisFrame = true;
}

void GC_Collect(int32_t requested) {
    S.m_collectedThisFrame = false;
    S.m_disposed = false;
    if (!g_GC.m_enabled || requested >= GC_GENERATION_COUNT) return;
    if (!S.m_automatic && !S.m_requested) return;
    bool full = requested >= 0 || S.m_requested;
    if (full && g_GC.m_state != GC_STATE_IDLE) EndCycle(GC_STATE_IDLE);
    S.m_requested = false;
    if (full || g_GC.m_state != GC_STATE_MARKING) {
        if (requested >= 0) S.m_nextGeneration = requested;
        FitRememberedSets();
    }
    int32_t generation = S.m_nextGeneration;
    GC_CollectGeneration(generation, S.m_tick, full ? GC_COLLECT_FULL : 0);
    if (g_GC.m_state == GC_STATE_DISPOSED) {
        // The next step starts a new cycle of the same generation.
        S.m_lastGeneration = generation;
        ++S.m_tick;
        g_GC.m_state = GC_STATE_IDLE;
        return;
    }
    if (g_GC.m_state == GC_STATE_MARKING) return;
    S.m_lastGeneration = generation;
    S.m_nextGeneration = ChooseNextGeneration(generation);
    ++S.m_tick;
}

void GC_CollectAll() {
    if (!g_GC.m_enabled || g_RunnerHeadless) return;
    bool automatic = S.m_automatic;
    S.m_automatic = true;
    try {
        // A cycle that called dispose methods frees nothing: run again until
        // one sweeps (bounded, in case dispose methods keep making more).
        for (int32_t round = 0; round < 16; ++round) {
            GC_Collect(4);
            if (!S.m_disposed) break;
        }
        WaitAndDrain();
    } catch (...) {
        S.m_automatic = automatic;
        throw;
    }
    S.m_automatic = automatic;
}

void GC_ResetGenerations() {
    if (!g_GC.m_enabled) return;
    WaitAndDrain();
    GC_StopThread();
    GC_ReleaseThreadLists();
    if (g_GC.m_state != GC_STATE_IDLE) EndCycle(GC_STATE_IDLE);
    GC_ReleaseMarkStack();
    MM_FREE(S.m_bitmap);
    S.m_bitmap = nullptr;
    S.m_bitmapWords = 0;
    MM_FREE(g_GCSeen.m_generations);
    g_GCSeen.m_generations = nullptr;
    g_GCSeen.m_count = 0;
    S.m_nextGeneration = 0;
    S.m_tick = 0;
    for (GCGeneration& record : g_GCGenerations) GCGeneration::Reset(&record);
}

void GC_ReleaseGlobals() {
    if (!g_GC.m_enabled) return;
    WaitAndDrain();
    if (g_pGlobal) GC_RemoveFromGenerations(g_pGlobal);
    g_pGlobal = nullptr;
    g_pGCRootSet = nullptr;
    GC_ForgetPrototypes();
    VM_ForgetCachedSlots();
}

void GC_ForgetPrototypes() {
    JS_ForgetObjectPrototype();
    Method_ForgetPrototype();
    Struct_ForgetPrototype();
    Instance_ForgetPrototype();
    NineSlice_ForgetPrototype();
    AnimCurve_ForgetPrototypes();
    Sequence_ForgetPrototypes();
    FilterHost_ForgetPrototype();
}

void GC_RemoveFromGenerations(CObjectBase* object) {
    if (!object || object->m_generation < 0) return;
    LeaveGenerationsUpTo(object, object->m_generation);
}
