// The handle tables, the collector wrapper and nested destruction (DsMutex is
// in Support_Data_StructuresLock.cpp).
#include "Support/Support_Data_StructuresRegistry.h"

#include "Code/Code_Function.h"
#include "Code/Code_MainConvert.h"
#include "Base/VM_ExecError.h"
#include "Hash.h"
#include "Instance/Instance_GC.h"
#include "JobManager.h"
#include "Support/Support_Data_StructuresList.h"
#include "Support/Support_Data_StructuresMap.h"
#include "Support/Support_Data_StructuresPriority.h"
#include "Support/Support_Data_StructuresQueue.h"
#include "Code/Code_DataStructuresWrapper.h"

#include <atomic>
#include <cmath>
#include <unordered_set>
#include <vector>

// The position in a table's m_entries is the index that scripts' handles carry. Destroying a
// structure leaves a null entry, so code that walks a table must test each one.
DS_HandleTable<CDS_Map> g_DSMaps;
DS_HandleTable<CDS_List> g_DSLists;
DS_HandleTable<CDS_Stack> g_DSStacks;
DS_HandleTable<CDS_Queue> g_DSQueues;
DS_HandleTable<CDS_Grid> g_DSGrids;
DS_HandleTable<CDS_Priority> g_DSPriorities;

// One counter feeds both passes below, so a stamp taken for a map or a list is larger than every
// earlier one. DS_DestroyNested compares a structure's stamp with the pass of its kind.
uint32_t DS_DestroyCounter = 1;
uint32_t DS_MapDestroyPass = 1;
uint32_t DS_ListDestroyPass = 1;

// The kind of structure and its index are packed together into the 64-bit payload of a reference
// value.
RValue DS_MakeHandle(int32_t refType, int32_t index) {
    RValue handle;
    handle.v64 = RefType_Encode(refType, static_cast<uint32_t>(index));
    handle.flags = 0;
    handle.kind = KIND_REF;
    return handle;
}

// ---------------------------------------------------------------------------
// Tables

int32_t DS_ListNewIndex() { return DS_TableNewIndex(&g_DSLists); }

int32_t DS_MapNewIndex() {
    DS_LockGuard lock;
    return DS_TableNewIndex(&g_DSMaps);
}

// Reports an unknown index and then yields null, so callers still have to test the result.
CDS_List* DS_GetList(int32_t index) {
    CDS_List* list = g_DSLists.At(index);
    if (!list) RuntimeError_Printf("Data structure with index does not exist.");
    return list;
}

// Hands out the table's own array, not a copy; entries below the count can be null.
CDS_Stack** DS_GetStackTable(int32_t* count) {
    *count = g_DSStacks.m_count;
    return g_DSStacks.m_entries;
}
CDS_Queue** DS_GetQueueTable(int32_t* count) {
    *count = g_DSQueues.m_count;
    return g_DSQueues.m_entries;
}
CDS_Priority** DS_GetPriorityTable(int32_t* count) {
    *count = g_DSPriorities.m_count;
    return g_DSPriorities.m_entries;
}
CDS_Grid** DS_GetGridTable(int32_t* count) {
    *count = g_DSGrids.m_count;
    return g_DSGrids.m_entries;
}

namespace {

// Counts the live entries. A table holding A, null, B, null gives 2, with highest 2 and length 4;
// a table without live entries gives highest -1.
template <typename T>
int32_t Census(const DS_HandleTable<T>& table, int32_t* highest, int32_t* length) {
    int32_t live = 0;
    *highest = -1;
    for (int32_t i = 0; i < table.m_count; ++i) {
        if (!table.m_entries[i]) continue;
        ++live;
        *highest = i;
    }
    *length = table.m_count;
    return live;
}

}  // namespace

int32_t DS_StackCensus(int32_t* highest, int32_t* length) { return Census(g_DSStacks, highest, length); }
int32_t DS_QueueCensus(int32_t* highest, int32_t* length) { return Census(g_DSQueues, highest, length); }
int32_t DS_ListCensus(int32_t* highest, int32_t* length) { return Census(g_DSLists, highest, length); }
int32_t DS_MapCensus(int32_t* highest, int32_t* length) { return Census(g_DSMaps, highest, length); }
int32_t DS_GridCensus(int32_t* highest, int32_t* length) { return Census(g_DSGrids, highest, length); }
int32_t DS_PriorityCensus(int32_t* highest, int32_t* length) { return Census(g_DSPriorities, highest, length); }

// The lock is held from the lookup until the entry is null, so other code that takes it does not
// meet a half-destroyed list. An index without a list is ignored.
void DS_DestroyListAt(int32_t index) {
    DS_LockGuard lock;
    CDS_List* list = g_DSLists.At(index);
    if (!list) return;
    // A clear stopped by an error leaves the list alive.
    list->Clear(false);
    delete list;
    g_DSLists.m_entries[index] = nullptr;
}

void DS_DestroyMapAt(int32_t index) {
    DS_LockGuard lock;
    CDS_Map* map = g_DSMaps.At(index);
    if (!map) return;
    // Emptied while its table entry still stands, so a nested mark that leads back here finds the
    // map and can be turned away by DS_DestroyNested.
    map->Clear();
    delete map;
    g_DSMaps.m_entries[index] = nullptr;
}

// ---------------------------------------------------------------------------
// Cells

namespace {

// The most cells one block can hold (its byte size must fit 32 bits).
constexpr int64_t kMaxCells = 0x0FFFFFFF;

}  // namespace

// Callers own the capacity and may record the new one only after true is returned. On failure
// *cells keeps its old pointer.
bool DS_ResizeCells(RValue** cells, int32_t oldCount, int64_t newCount) {
    // A negative size counts as 0, which releases everything.
    if (newCount < 0) newCount = 0;
    if (newCount > kMaxCells) {
        RuntimeError_Printf("Memory allocation failed: Attempting to allocate %llu bytes\n",
                            static_cast<unsigned long long>(newCount) * sizeof(RValue));
        return false;
    }
    if (newCount == oldCount) return true;
    // When shrinking, the dropped cells are released before the block changes, as they cannot be
    // reached afterwards. They are also zeroed, so that if the resize fails the caller, still
    // holding the old capacity, can free them again without harm.
    for (int64_t i = newCount; i < oldCount; ++i) {
        RValue_Free(&(*cells)[i]);
        DS_ZeroCell(&(*cells)[i]);
    }
    if (newCount == 0) {
        MM_FREE(*cells);
        *cells = nullptr;
        return true;
    }
    void* block = MM_RESIZE(*cells, static_cast<size_t>(newCount) * sizeof(RValue));
    if (!block) return false;
    *cells = static_cast<RValue*>(block);
    return true;
}

// ---------------------------------------------------------------------------
// Collector wrapper

CDS_CollectorWrapper::CDS_CollectorWrapper(int32_t kind, void* container)
    : CObjectBase(0, KIND_UNSET), m_kind(kind), m_container(container) {
    // The handle has to be assigned before it can be tracked in the current generation.
    m_handle = GCObjectTable::Add(&g_GCObjectTable, this);
    m_generation = GC_GetCurrentGeneration();
    GC_TrackHandle(m_generation, m_handle);
    m_objectKind = OBJECT_KIND_ROOT_SET;
    // Being a root, the wrapper is reached by the collector without any reference to it, and
    // through Mark it keeps the container's values alive.
    GC_AddRoot(this);
}

bool CDS_CollectorWrapper::Mark(uint32_t* bitmap, int32_t bitCount) {
    // The values are walked only when the base class returns true.
    if (!CObjectBase::Mark(bitmap, bitCount)) return false;
    switch (m_kind) {
    case DS_KIND_MAP: static_cast<const CDS_Map*>(m_container)->MarkValues(this); break;
    case DS_KIND_LIST: static_cast<const CDS_List*>(m_container)->MarkValues(this); break;
    case DS_KIND_STACK: static_cast<const CDS_Stack*>(m_container)->MarkValues(this); break;
    case DS_KIND_QUEUE: static_cast<const CDS_Queue*>(m_container)->MarkValues(this); break;
    case DS_KIND_GRID: DS_GridMarkValues(static_cast<const CDS_Grid*>(m_container), this); break;
    case DS_KIND_PRIORITY: static_cast<const CDS_Priority*>(m_container)->MarkValues(this); break;
    default: break;  // detached
    }
    return true;
}

namespace {

// Gives the address of the container's wrapper field, so that the caller can clear it. Unknown
// kinds, -1 included, have none.
CDS_CollectorWrapper** WrapperSlot(int32_t kind, void* container) {
    switch (kind) {
    case DS_KIND_MAP: return &static_cast<CDS_Map*>(container)->m_wrapper;
    case DS_KIND_LIST: return &static_cast<CDS_List*>(container)->m_wrapper;
    case DS_KIND_STACK: return &static_cast<CDS_Stack*>(container)->m_wrapper;
    case DS_KIND_QUEUE: return &static_cast<CDS_Queue*>(container)->m_wrapper;
    case DS_KIND_GRID: return DS_GridWrapperSlot(static_cast<CDS_Grid*>(container));
    case DS_KIND_PRIORITY: return &static_cast<CDS_Priority*>(container)->m_wrapper;
    default: return nullptr;
    }
}

}  // namespace

// The kind -1 means detached. It is tested first because after DS_DetachWrapper the container may
// be deleted, and m_container must not be followed any more.
void CDS_CollectorWrapper::DetachFromContainer() {
    if (m_kind == -1) return;
    CDS_CollectorWrapper** slot = WrapperSlot(m_kind, m_container);
    // Clears the field only if it still names this wrapper, so one attached later is left in
    // place.
    if (slot && *slot == this) *slot = nullptr;
    m_kind = -1;
}

// A wrapper freed while still attached (the root set forgotten at the end of
// the game) leaves its container without a dangling pointer, on either path
// of the collector: the container may outlive it until the next game's end.
void CDS_CollectorWrapper::Free(uint32_t flags) {
    // Detaching comes first, while m_kind and m_container can still be read; nothing may use the
    // wrapper after the delete.
    DetachFromContainer();
    FreeVariables(flags, nullptr);
    delete this;
}

void CDS_CollectorWrapper::FreeDeferred(uint32_t flags, GCReleaseList* list) {
    DetachFromContainer();
    // Differs from Free only in handing the release list on to FreeVariables.
    FreeVariables(flags, list);
    delete this;
}

void DS_EnsureWrapper(CDS_CollectorWrapper** wrapper, int32_t kind, void* container) {
    // Does nothing when a wrapper exists, so it can be called before every store.
    if (!*wrapper) *wrapper = new CDS_CollectorWrapper(kind, container);
}

// The wrapper is not deleted here. It stops being a root, and its own Free or FreeDeferred deletes
// it later, possibly long after the container is gone.
void DS_DetachWrapper(CDS_CollectorWrapper** wrapper) {
    CDS_CollectorWrapper* detached = *wrapper;
    if (!detached) return;
    // Set before anything else, so that neither Mark nor the later free follows the pointer to the
    // container.
    detached->m_kind = -1;
    GC_RemoveRoot(detached);
    *wrapper = nullptr;
}

CObjectBase* DS_WrapperObject(CDS_CollectorWrapper* wrapper) { return wrapper; }

// While the scope lives, the wrapper is the current collector context for the values being copied.
// An inactive scope pushes nothing, which lets containers without a wrapper use the same code.
DS_StoreScope::DS_StoreScope(CDS_CollectorWrapper* wrapper, bool active) : m_depth(0), m_active(active) {
    if (!m_active) return;
    m_depth = GCContext_GetDepth();
    GCContext_Push(wrapper);
}
DS_StoreScope::~DS_StoreScope() {
    // Returns to the remembered depth rather than popping one entry, so anything left above it is
    // dropped as well.
    if (m_active) GCContext_SetDepth(m_depth);
}

void DS_StoreCellInContext(RValue* cell, const RValue* value, CDS_CollectorWrapper* wrapper) {
    DS_StoreScope scope(wrapper);
    RValue_Copy(cell, value);
}

// ---------------------------------------------------------------------------
// Nested structures

uint64_t DS_NextSerial() {
    // The first serial handed out is 1. Serials tell apart two structures that held the same index
    // at different times, which the index alone cannot do.
    static std::atomic<uint64_t> counter{0};
    return ++counter;
}

namespace {

// The pointer leads into the link array and is good only until that array is reallocated. A pair
// of kind and index has at most one link, because DS_NestedLinks_Record updates an existing one.
DS_NestedLinks::Link* FindLink(const DS_NestedLinks* links, int32_t kind, int32_t index) {
    for (int32_t i = 0; i < links->m_count; ++i) {
        DS_NestedLinks::Link& link = links->m_links[i];
        if (link.m_kind == kind && link.m_index == index) return &link;
    }
    return nullptr;
}

// The holder may destroy the structure with that serial at that index: it
// marked that very structure, or it has no record for the index (a mark set
// without one, such as from a structure's text form).
bool LinkAllows(const DS_NestedLinks* links, int32_t kind, int32_t index, uint64_t serial) {
    // If index 3 was recorded with serial 10 and now holds a list with serial 25, the answer is
    // false and that list is spared.
    const DS_NestedLinks::Link* link = FindLink(links, kind, index);
    return !link || link->m_serial == serial;
}

// The index a marked value names, without error reports; false when the value
// cannot be read as one.
bool QuietIndex(const RValue* value, int32_t* index) {
    switch (KindOf(*value)) {
    case KIND_NUMBER:
    case KIND_BOOL: {
        double d = value->val;
        // The limits are tested before the cast, because converting an out-of-range double to
        // int32_t is undefined in C++. So 3.9 gives 3, 3e9 gives 2147483647, and NaN gives 0.
        if (std::isnan(d)) *index = 0;
        else if (d >= 2147483647.0) *index = INT32_MAX;
        else if (d <= -2147483648.0) *index = INT32_MIN;
        else *index = static_cast<int32_t>(d);
        return true;
    }
    case KIND_INT32:
    case KIND_INT64:
    case KIND_REF:
    case KIND_PTR:
        *index = value->v32;
        return true;
    case KIND_STRING: {
        const char* text = value->pRefString ? value->pRefString->m_text : nullptr;
        if (!text) {
            *index = 0;
            return true;
        }
        // Text that does not parse as a number makes the value unreadable, whereas a missing text
        // counts as index 0.
        return TryParseInt32(text, index);
    }
    default:
        return false;
    }
}

// The kind a marked value names; the map mark wins.
inline int32_t MarkedKind(uint32_t kindWord) {
    if (kindWord & DS_MARK_MAP) return DS_KIND_MAP;
    if (kindWord & DS_MARK_LIST) return DS_KIND_LIST;
    return 0;
}

}  // namespace

void DS_NestedLinks_Record(DS_NestedLinks* links, const RValue* marked) {
    int32_t kind = 0;
    // Null links switch the serial check off: the record being made here is what later checks
    // compare against, so an older one must not block it.
    void* target = DS_NestedTarget(nullptr, marked, &kind);
    if (!target) return;
    int32_t index = 0;
    QuietIndex(marked, &index);
    uint64_t serial = kind == DS_KIND_MAP ? static_cast<CDS_Map*>(target)->m_serial
                                          : static_cast<CDS_List*>(target)->m_serial;
    // Marking the same index again replaces the serial, so the link follows the structure that
    // lives there now.
    if (DS_NestedLinks::Link* link = FindLink(links, kind, index)) {
        link->m_serial = serial;
        return;
    }
    if (links->m_count == links->m_capacity) {
        // The capacity starts at 4 and doubles: 4, 8, 16.
        int32_t capacity = links->m_capacity ? links->m_capacity * 2 : 4;
        links->m_links = static_cast<DS_NestedLinks::Link*>(
            MM_REALLOC(links->m_links, static_cast<size_t>(capacity) * sizeof(DS_NestedLinks::Link)));
        links->m_capacity = capacity;
    }
    links->m_links[links->m_count++] = DS_NestedLinks::Link{kind, index, serial};
}

void DS_NestedLinks_Copy(DS_NestedLinks* target, const DS_NestedLinks* source) {
    if (target == source) return;
    // The old links are dropped and the array is kept when it is large enough. Self-copy returned
    // above, since this line would otherwise empty the source too.
    target->m_count = 0;
    if (source->m_count > target->m_capacity) {
        target->m_links = static_cast<DS_NestedLinks::Link*>(
            MM_REALLOC(target->m_links, static_cast<size_t>(source->m_count) * sizeof(DS_NestedLinks::Link)));
        target->m_capacity = source->m_count;
    }
    for (int32_t i = 0; i < source->m_count; ++i) target->m_links[i] = source->m_links[i];
    target->m_count = source->m_count;
}

// Keeps the array for reuse; DS_NestedLinks_Free gives it back.
void DS_NestedLinks_Clear(DS_NestedLinks* links) { links->m_count = 0; }

void DS_NestedLinks_Free(DS_NestedLinks* links) {
    MM_FREE(links->m_links);
    links->m_links = nullptr;
    links->m_count = links->m_capacity = 0;
}

// Finds the structure a marked value names. Null comes back when there is no mark, the index
// cannot be read, the entry is empty, or the links record another serial. The kind is set even
// then.
void* DS_NestedTarget(const DS_NestedLinks* links, const RValue* marked, int32_t* kind) {
    *kind = MarkedKind(marked->kind);
    int32_t index = 0;
    if (*kind == 0 || !QuietIndex(marked, &index)) return nullptr;
    if (*kind == DS_KIND_MAP) {
        CDS_Map* map = g_DSMaps.At(index);
        if (!map || (links && !LinkAllows(links, DS_KIND_MAP, index, map->m_serial))) return nullptr;
        return map;
    }
    CDS_List* list = g_DSLists.At(index);
    if (!list || (links && !LinkAllows(links, DS_KIND_LIST, index, list->m_serial))) return nullptr;
    return list;
}

// Called for a cell whose holder lets go of it. Unlike in DS_NestedTarget, the links must not be
// null here, because LinkAllows reads them.
void DS_DestroyNested(const DS_NestedLinks* links, const RValue* cell) {
    int32_t kind = MarkedKind(cell->kind);
    if (kind == 0) return;
    int32_t index = RValue_ToInt32(cell);
    if (kind == DS_KIND_MAP) {
        CDS_Map* map = g_DSMaps.At(index);
        // A map already being cleared is left to the call that is clearing it, which stops
        // structures that contain each other from recursing without end.
        if (!map || map->m_clearing || !LinkAllows(links, DS_KIND_MAP, index, map->m_serial)) return;
        // With a stamp of 0 and a pass of 1 the map goes ahead, and both become the next counter
        // value, say 2. Coming back to it in the same pass compares 2 with 2 and stops.
        if (!(map->m_destroyStamp < DS_MapDestroyPass)) return;
        DS_MapDestroyPass = ++DS_DestroyCounter;
        // The stamp must be written before the destruction starts, since clearing the map can lead
        // back to this function.
        map->m_destroyStamp = DS_DestroyCounter;
        DS_DestroyMapAt(index);
    } else {
        CDS_List* list = g_DSLists.At(index);
        if (!list || list->m_clearing || !LinkAllows(links, DS_KIND_LIST, index, list->m_serial)) return;
        // The same stamp test as for maps, against the lists' own pass, so destroying a map does
        // not move the limit for lists.
        if (!(list->m_destroyStamp < DS_ListDestroyPass)) return;
        DS_ListDestroyPass = ++DS_DestroyCounter;
        list->m_destroyStamp = DS_DestroyCounter;
        DS_DestroyListAt(index);
    }
}

namespace {

// Calls visit(kind, target) for every nested structure a list or map marks.
template <typename Visit>
void ForEachNested(int32_t kind, const void* holder, Visit visit) {
    // The holder must be a list or a map of exactly this kind, as the pointer is cast without a
    // check. The visitor must not change the holder during the walk.
    if (kind == DS_KIND_LIST) {
        const auto* list = static_cast<const CDS_List*>(holder);
        for (int32_t i = 0; i < list->m_count; ++i) {
            const RValue* cell = &list->m_values[i];
            if (!(cell->kind & DS_MARKS)) continue;
            int32_t nestedKind = 0;
            // Marks whose structure is gone or was replaced give null and are skipped, so a stale
            // index does not count as nesting.
            if (void* target = DS_NestedTarget(&list->m_nested, cell, &nestedKind)) visit(nestedKind, target);
        }
        return;
    }
    const auto* map = static_cast<const CDS_Map*>(holder);
    for (CHashNode* node = map->m_hash->First(); node; node = map->m_hash->Next(node)) {
        // Only the values of a map are looked at, not its keys.
        const RValue* value = &node->Entry()->m_value;
        if (!(value->kind & DS_MARKS)) continue;
        int32_t nestedKind = 0;
        if (void* target = DS_NestedTarget(&map->m_nested, value, &nestedKind)) visit(nestedKind, target);
    }
}

}  // namespace

// Tells whether storing inner in holder would make a loop, by searching from inner through
// everything nested in it. If A holds B, putting A into B starts at A, reaches B, and returns
// true. Putting a structure into itself is found at the first step.
bool DS_NestingWouldCycle(int32_t holderKind, const void* holder, int32_t innerKind, const void* inner) {
    // Each structure is queued once, so the search ends even when the existing nesting already
    // contains a loop or shares structures.
    std::unordered_set<const void*> seen;
    std::vector<std::pair<int32_t, const void*>> pending{{innerKind, inner}};
    seen.insert(inner);
    while (!pending.empty()) {
        // An explicit stack takes the place of recursion, so deep nesting cannot exhaust the call
        // stack.
        auto [kind, node] = pending.back();
        pending.pop_back();
        if (node == holder && kind == holderKind) return true;
        ForEachNested(kind, node, [&](int32_t nestedKind, const void* target) {
            if (seen.insert(target).second) pending.emplace_back(nestedKind, target);
        });
    }
    return false;
}
