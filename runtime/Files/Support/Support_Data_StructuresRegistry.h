// What every data-structure kind shares: the six handle tables and their slot
// rule, the one lock, the collector wrapper through which a container's values
// take part in garbage collection, the nested-destruction stamps of lists and
// maps, the census and the table accessors.
//
// These headers are the containers' interface. The bodies that need the
// collector and the value machinery are in Code (Code/Code_DataStructures*.cpp);
// the lock and the value comparison are here.
//
// Lock order: DsMutex is always taken inside "HttpMutex", never the other way
// round; nothing here takes "HttpMutex".
#pragma once
#include "Base/Code_Value.h"
#include "MemoryManager.h"
#include <cstdint>

class CDS_List;
class CDS_Map;
class CDS_Stack;
class CDS_Queue;
class CDS_Grid;
class CDS_Priority;
class CDS_CollectorWrapper;
class CObjectBase;

// Kind numbers: the second argument of ds_exists and the wrapper's kind word.
enum DSKind : int32_t {
    DS_KIND_MAP = 1,
    DS_KIND_LIST = 2,
    DS_KIND_STACK = 3,
    DS_KIND_QUEUE = 4,
    DS_KIND_GRID = 5,
    DS_KIND_PRIORITY = 6,
};

// Marks in the kind word of a list cell or map value: the value names a nested
// map or list, destroyed with its holder. The kind stays in the low 24 bits.
constexpr uint32_t DS_MARK_MAP = 0x80000000u;
constexpr uint32_t DS_MARK_LIST = 0x40000000u;
constexpr uint32_t DS_MARKS = DS_MARK_MAP | DS_MARK_LIST;

// A kind's handle table. Slots below m_count are handed out (null when the
// structure was destroyed, reused by the next create); m_count never drops.
template <typename T>
struct DS_HandleTable {
    int32_t m_capacity = 0;
    T** m_entries = nullptr;
    int32_t m_count = 0;

    // The live structure of that index, or null.
    T* At(int32_t index) const {
        return (index >= 0 && index < m_count) ? m_entries[index] : nullptr;
    }
    const void* const* Entries() const { return reinterpret_cast<const void* const*>(m_entries); }
};

extern DS_HandleTable<CDS_Map> g_DSMaps;
extern DS_HandleTable<CDS_List> g_DSLists;
extern DS_HandleTable<CDS_Stack> g_DSStacks;
extern DS_HandleTable<CDS_Queue> g_DSQueues;
extern DS_HandleTable<CDS_Grid> g_DSGrids;
extern DS_HandleTable<CDS_Priority> g_DSPriorities;

// The slot rule: the lowest free slot below the count, else a new slot at the
// end (the table grows by 16 when full). The slot stays null until the caller
// stores its structure.
template <typename T>
int32_t DS_TableNewIndex(DS_HandleTable<T>* table) {
    for (int32_t i = 0; i < table->m_count; ++i)
        if (!table->m_entries[i]) return i;
    if (table->m_count >= table->m_capacity) {
        int32_t capacity = table->m_count + 16;
        table->m_entries =
            static_cast<T**>(MM_REALLOC(table->m_entries, static_cast<size_t>(capacity) * sizeof(T*)));
        table->m_capacity = capacity;
    }
    return table->m_count++;
}

// A reference value of a kind: payload type id << 32 | index.
RValue DS_MakeHandle(int32_t refType, int32_t index);

// The recursive lock "DsMutex", made on first use. The thread that takes it
// first holds it without atomic read-modify-writes until another thread asks
// for it (Support_Data_StructuresLock.cpp).
void DS_Lock();
void DS_Unlock();
class DS_LockGuard {
public:
    DS_LockGuard() { DS_Lock(); }
    ~DS_LockGuard() { DS_Unlock(); }
    DS_LockGuard(const DS_LockGuard&) = delete;
    DS_LockGuard& operator=(const DS_LockGuard&) = delete;
};

// Reserves a list slot; the caller holds DsMutex and stores the new list.
int32_t DS_ListNewIndex();
// Reserves a map slot, taking DsMutex itself.
int32_t DS_MapNewIndex();
// The list of that index, or null after the runtime error
// "Data structure with index does not exist.".
CDS_List* DS_GetList(int32_t index);
// A table's entries, with its count through the out argument.
CDS_Stack** DS_GetStackTable(int32_t* count);
CDS_Queue** DS_GetQueueTable(int32_t* count);
CDS_Priority** DS_GetPriorityTable(int32_t* count);
CDS_Grid** DS_GetGridTable(int32_t* count);
// Census: the number of live structures of the kind, the highest live index
// (-1 when none) and the table's count.
int32_t DS_StackCensus(int32_t* highest, int32_t* length);
int32_t DS_QueueCensus(int32_t* highest, int32_t* length);
int32_t DS_ListCensus(int32_t* highest, int32_t* length);
int32_t DS_MapCensus(int32_t* highest, int32_t* length);
int32_t DS_GridCensus(int32_t* highest, int32_t* length);
int32_t DS_PriorityCensus(int32_t* highest, int32_t* length);

// Destroys the live list or map of that index (with its nested destruction)
// and empties its slot; nothing for a free slot. Under DsMutex.
void DS_DestroyListAt(int32_t index);
void DS_DestroyMapAt(int32_t index);
// Destroys every structure of every kind (maps, lists, stacks, queues, grids,
// priority queues, in that order) and clears the async_load index.
void DS_FreeAll();

// Grid services the shared code needs: freeing a grid at shutdown, marking
// its cells and the place of its wrapper pointer.
void DS_GridFree(CDS_Grid* grid);
void DS_GridMarkValues(const CDS_Grid* grid, CObjectBase* wrapper);
CDS_CollectorWrapper** DS_GridWrapperSlot(CDS_Grid* grid);

// ---------------------------------------------------------------------------
// Cells

// A cell that holds nothing: the number 0.
inline void DS_ZeroCell(RValue* cell) {
    cell->v64 = 0;
    cell->flags = 0;
    cell->kind = KIND_NUMBER;
}
// Releases what a cell holds (strings, arrays, structs) and makes it undefined.
inline void DS_ReleaseCell(RValue* cell) {
    RValue_Free(cell);
    RValue_SetUndefined(cell);
}
// A copy of a stored value as scripts get it: its own reference, marks cut.
inline void DS_CopyOut(RValue* result, const RValue* cell) {
    RValue_Free(result);
    RValue_Copy(result, cell);
    result->kind &= KIND_MASK;
}
// Resizes a cell array from oldCount to newCount cells: cells past the new
// end are released first, new cells are the number 0. Too many cells for one
// block raise the memory manager's failure and change nothing (false).
bool DS_ResizeCells(RValue** cells, int32_t oldCount, int64_t newCount);

// ---------------------------------------------------------------------------
// Collector wrapper

// Arrays, structs and methods, and accessors: the values that make a container
// need its wrapper.
inline bool DS_NeedsWrapper(const RValue* value) {
    uint32_t kind = KindOf(*value);
    return kind == KIND_ARRAY || kind == KIND_OBJECT || kind == KIND_ACCESSOR;
}
// Makes the container's wrapper when it has none.
void DS_EnsureWrapper(CDS_CollectorWrapper** wrapper, int32_t kind, void* container);
// The same when the value needs one.
inline void DS_WrapperFor(CDS_CollectorWrapper** wrapper, int32_t kind, void* container, const RValue* value) {
    if (!*wrapper && DS_NeedsWrapper(value)) DS_EnsureWrapper(wrapper, kind, container);
}
// Detaches the wrapper (kind -1, out of the root set) and forgets it; the
// collector reclaims it later.
void DS_DetachWrapper(CDS_CollectorWrapper** wrapper);
// The wrapper as the collector's object (null for none).
CObjectBase* DS_WrapperObject(CDS_CollectorWrapper* wrapper);

// The wrapper (or null) as the write-barrier context for the stores of a
// scope. Inactive scopes push nothing: stores of strings and numbers need no
// context, and maps nobody can see yet are filled off the main thread.
class DS_StoreScope {
public:
    explicit DS_StoreScope(CDS_CollectorWrapper* wrapper, bool active = true);
    ~DS_StoreScope();
    DS_StoreScope(const DS_StoreScope&) = delete;
    DS_StoreScope& operator=(const DS_StoreScope&) = delete;

private:
    int32_t m_depth;
    bool m_active;
};
// Copies a value into a cell that holds nothing, taking its own reference,
// with the wrapper as the write-barrier context when the value needs one.
void DS_StoreCellInContext(RValue* cell, const RValue* value, CDS_CollectorWrapper* wrapper);
inline void DS_StoreCell(RValue* cell, const RValue* value, CDS_CollectorWrapper* wrapper) {
    // Numbers and texts need no context.
    if (!DS_NeedsWrapper(value)) RValue_Copy(cell, value);
    else DS_StoreCellInContext(cell, value, wrapper);
}

// ---------------------------------------------------------------------------
// Nested structures

// Pass numbers of nested destruction: a nested list or map is destroyed only
// when its stamp is below its kind's pass; it is stamped with a new pass first.
extern uint32_t DS_DestroyCounter;
extern uint32_t DS_MapDestroyPass;
extern uint32_t DS_ListDestroyPass;

// Sets a list's or map's clearing flag for a scope and puts it back when the
// scope ends, also when a runtime error passes through.
class DS_FlagScope {
public:
    explicit DS_FlagScope(bool* flag) : m_flag(flag), m_saved(*flag) { *flag = true; }
    ~DS_FlagScope() { *m_flag = m_saved; }
    DS_FlagScope(const DS_FlagScope&) = delete;
    DS_FlagScope& operator=(const DS_FlagScope&) = delete;

private:
    bool* m_flag;
    bool m_saved;
};

// A new identity for a list or map; never reused within a run.
uint64_t DS_NextSerial();

// Which structure each index a holder marks stood for when it was marked, so
// that destroying the holder never reaches a newer structure that took over a
// freed index. One link per (kind, index): the latest mark wins.
struct DS_NestedLinks {
    struct Link {
        int32_t m_kind;
        int32_t m_index;
        uint64_t m_serial;
    };
    Link* m_links = nullptr;
    int32_t m_count = 0;
    int32_t m_capacity = 0;
};
// Records the live structure a marked value names (nothing when none).
void DS_NestedLinks_Record(DS_NestedLinks* links, const RValue* marked);
void DS_NestedLinks_Copy(DS_NestedLinks* target, const DS_NestedLinks* source);
void DS_NestedLinks_Clear(DS_NestedLinks* links);
void DS_NestedLinks_Free(DS_NestedLinks* links);

// Destroys the structure a marked cell of a holder names, when it is live, is
// the one the holder marked, is not being cleared already, and passes the
// stamp test. The cell's index is read with RValue_ToInt32 (its errors pass).
void DS_DestroyNested(const DS_NestedLinks* links, const RValue* cell);

// The live list (DS_KIND_LIST) or map (DS_KIND_MAP) a marked value names for a
// holder, found without error reports; null when none.
void* DS_NestedTarget(const DS_NestedLinks* links, const RValue* marked, int32_t* kind);
// True when marking a value that names `inner` (a list or map) inside `holder`
// would make the holder nested in itself: inner is the holder, or reaches it
// through marked values.
bool DS_NestingWouldCycle(int32_t holderKind, const void* holder, int32_t innerKind, const void* inner);
