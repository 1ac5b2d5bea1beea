// ds_set_precision, ds_exists and the registration of every data-structure
// built-in.
#include "Function/Function_Data_Structures.h"

#include "Code/Code_Function.h"
#include "Function/Function_Data_StructuresArgs.h"
#include "Function/Function_Data_StructuresBuiltins.h"
#include "Support/Support_Data_Structures.h"

// Reads the precision as a real and passes it on to the data-structure support code, which keeps
// it. The result isn't written.
void F_DsSetPrecision(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    DS_SetPrecision(QBGetReal(argc, args, 0));
}

namespace {

// An index counts as live exactly when the table's At gives a non-null pointer. As a template it
// serves all six tables, whose element types differ.
template <typename T>
bool LiveIn(const DS_HandleTable<T>& table, int32_t index) {
    return table.At(index) != nullptr;
}

}  // namespace

// Works in two passes over the kind: the first finds the reference type that goes with it, the
// second picks the table to look in. Between them the handle is reduced to an index, so a typed
// reference and a plain number end in the same lookup.
void F_DsExists(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // Held until the function returns, on every path, so the table can't be changed by another
    // holder of the lock during the lookup.
    DS_LockGuard lock;
    // The kind is argument 1 but is read first, because it decides which reference type the handle
    // in argument 0 must have.
    int32_t kind = QBGetInt32(argc, args, 1);
    int32_t refType = 0;
    switch (kind) {
    case DS_KIND_MAP: refType = REFTYPE_DS_MAP; break;
    case DS_KIND_LIST: refType = REFTYPE_DS_LIST; break;
    case DS_KIND_STACK: refType = REFTYPE_DS_STACK; break;
    case DS_KIND_QUEUE: refType = REFTYPE_DS_QUEUE; break;
    case DS_KIND_GRID: refType = REFTYPE_DS_GRID; break;
    case DS_KIND_PRIORITY: refType = REFTYPE_DS_PRIORITY; break;
    // An unknown kind answers false before the handle is looked at, so the second switch only ever
    // sees the six kinds listed here.
    default: Result_SetBool(result, false); return;
    }
    // The handle is fetched as a raw value because its kind matters: converting it to an integer
    // at once would lose the type a reference carries.
    const RValue* handle = ds_args::Value(argc, args, 0);
    int32_t index;
    if (handle->kind == KIND_REF) {
        // A reference keeps its type in the upper 32 bits and its index in the lower. The types
        // must match, since each kind has its own table and the same index can be live in several.
        // A reference to list 3 asked about as a map is false even if map 3 exists.
        if (static_cast<int32_t>(handle->v64 >> 32) != refType) {
            Result_SetBool(result, false);
            return;
        }
        // The low half of the same payload, leaving the index without the type bits.
        index = handle->v32;
    } else {
        // A plain number carries no type to compare, so the kind argument alone picks the table: 3
        // asked about as a list is true whenever list 3 is live.
        index = QBGetInt32(argc, args, 0);
    }
    bool live = false;
    switch (kind) {
    case DS_KIND_MAP: live = LiveIn(g_DSMaps, index); break;
    case DS_KIND_LIST: live = LiveIn(g_DSLists, index); break;
    case DS_KIND_STACK: live = LiveIn(g_DSStacks, index); break;
    case DS_KIND_QUEUE: live = LiveIn(g_DSQueues, index); break;
    case DS_KIND_GRID: live = LiveIn(g_DSGrids, index); break;
    // Default stands for the priority queue, the only kind left after the first switch. A new kind
    // has to be added to both switches; added to the first alone, it would be looked up among the
    // priority queues.
    default: live = LiveIn(g_DSPriorities, index); break;
    }
    Result_SetBool(result, live);
}

namespace {

// One built-in to register: the name scripts call it by, the function that runs and the argument
// count given to RegisterBuiltinFunction.
struct Row {
    const char* name;
    BuiltinFunction function;
    int argCount;
};

// A function listed in the headers can't be called from scripts by way of this table until it has
// a row here. The count covers all arguments, the handle included: ds_list_insert has 3 for list,
// position and value. Counts are passed on as written, the -1 of rows such as ds_stack_push and
// ds_map_create too. The blank lines only group the rows by structure.
const Row kRows[] = {
    {"ds_set_precision", F_DsSetPrecision, 1},
    {"ds_exists", F_DsExists, 2},

    {"ds_stack_create", F_DsStackCreate, 0},
    {"ds_stack_destroy", F_DsStackDestroy, 1},
    {"ds_stack_clear", F_DsStackClear, 1},
    {"ds_stack_copy", F_DsStackCopy, 2},
    {"ds_stack_size", F_DsStackSize, 1},
    {"ds_stack_empty", F_DsStackEmpty, 1},
    {"ds_stack_push", F_DsStackPush, -1},
    {"ds_stack_pop", F_DsStackPop, 1},
    {"ds_stack_top", F_DsStackTop, 1},
    {"ds_stack_write", F_DsStackWrite, 1},
    {"ds_stack_read", F_DsStackRead, 2},

    {"ds_queue_create", F_DsQueueCreate, 0},
    {"ds_queue_destroy", F_DsQueueDestroy, 1},
    {"ds_queue_clear", F_DsQueueClear, 1},
    {"ds_queue_copy", F_DsQueueCopy, 2},
    {"ds_queue_size", F_DsQueueSize, 1},
    {"ds_queue_empty", F_DsQueueEmpty, 1},
    {"ds_queue_enqueue", F_DsQueueEnqueue, -1},
    {"ds_queue_dequeue", F_DsQueueDequeue, 1},
    {"ds_queue_head", F_DsQueueHead, 1},
    {"ds_queue_tail", F_DsQueueTail, 1},
    {"ds_queue_write", F_DsQueueWrite, 1},
    {"ds_queue_read", F_DsQueueRead, 2},

    {"ds_list_create", F_DsListCreate, 0},
    {"ds_list_destroy", F_DsListDestroy, 1},
    {"ds_list_clear", F_DsListClear, 1},
    {"ds_list_copy", F_DsListCopy, 2},
    {"ds_list_size", F_DsListSize, 1},
    {"ds_list_empty", F_DsListEmpty, 1},
    {"ds_list_add", F_DsListAdd, -1},
    {"ds_list_insert", F_DsListInsert, 3},
    {"ds_list_replace", F_DsListReplace, 3},
    {"ds_list_delete", F_DsListDelete, 2},
    {"ds_list_find_index", F_DsListFindIndex, 2},
    {"ds_list_find_value", F_DsListFindValue, 2},
    {"ds_list_is_map", F_DsListIsMap, 2},
    {"ds_list_is_list", F_DsListIsList, 2},
    {"ds_list_mark_as_list", F_DsListMarkAsList, 2},
    {"ds_list_mark_as_map", F_DsListMarkAsMap, 2},
    {"ds_list_sort", F_DsListSort, 2},
    {"ds_list_shuffle", F_DsListShuffle, 1},
    {"ds_list_write", F_DsListWrite, 1},
    {"ds_list_read", F_DsListRead, 2},
    {"ds_list_set", F_DsListSet, 3},
    {"ds_list_set_post", F_DsListSetPost, 3},
    {"ds_list_set_pre", F_DsListSetPre, 3},

    {"ds_map_create", F_DsMapCreate, -1},
    {"ds_map_destroy", F_DsMapDestroy, 1},
    {"ds_map_clear", F_DsMapClear, 1},
    {"ds_map_copy", F_DsMapCopy, 2},
    {"ds_map_size", F_DsMapSize, 1},
    {"ds_map_empty", F_DsMapEmpty, 1},
    {"ds_map_add", F_DsMapAdd, 3},
    {"ds_map_set", F_DsMapSet, 3},
    {"ds_map_set_pre", F_DsMapSetPre, 3},
    {"ds_map_set_post", F_DsMapSetPost, 3},
    {"ds_map_add_list", F_DsMapAddList, 3},
    {"ds_map_add_map", F_DsMapAddMap, 3},
    {"ds_map_replace", F_DsMapReplace, 3},
    {"ds_map_replace_list", F_DsMapReplaceList, 3},
    {"ds_map_replace_map", F_DsMapReplaceMap, 3},
    {"ds_map_delete", F_DsMapDelete, 2},
    {"ds_map_exists", F_DsMapExists, 2},
    {"ds_map_keys_to_array", F_DsMapKeysToArray, -1},
    {"ds_map_values_to_array", F_DsMapValuesToArray, -1},
    {"ds_map_find_value", F_DsMapFindValue, 2},
    {"ds_map_is_map", F_DsMapIsMap, 2},
    {"ds_map_is_list", F_DsMapIsList, 2},
    {"ds_map_find_previous", F_DsMapFindPrevious, 2},
    {"ds_map_find_next", F_DsMapFindNext, 2},
    {"ds_map_find_first", F_DsMapFindFirst, 1},
    {"ds_map_find_last", F_DsMapFindLast, 1},
    {"ds_map_write", F_DsMapWrite, 1},
    {"ds_map_read", F_DsMapRead, -1},
    {"ds_map_secure_save", F_DsMapSecureSave, 2},
    {"ds_map_secure_load", F_DsMapSecureLoad, 1},
    {"ds_map_secure_save_buffer", F_DsMapSecureSaveBuffer, 2},
    {"ds_map_secure_load_buffer", F_DsMapSecureLoadBuffer, 1},

    {"ds_priority_create", F_DsPriorityCreate, 0},
    {"ds_priority_destroy", F_DsPriorityDestroy, 1},
    {"ds_priority_clear", F_DsPriorityClear, 1},
    {"ds_priority_copy", F_DsPriorityCopy, 2},
    {"ds_priority_size", F_DsPrioritySize, 1},
    {"ds_priority_empty", F_DsPriorityEmpty, 1},
    {"ds_priority_add", F_DsPriorityAdd, 3},
    {"ds_priority_change_priority", F_DsPriorityChangePriority, 3},
    {"ds_priority_find_priority", F_DsPriorityFindPriority, 2},
    {"ds_priority_delete_value", F_DsPriorityDeleteValue, 2},
    {"ds_priority_delete_min", F_DsPriorityDeleteMin, 1},
    {"ds_priority_find_min", F_DsPriorityFindMin, 1},
    {"ds_priority_delete_max", F_DsPriorityDeleteMax, 1},
    {"ds_priority_find_max", F_DsPriorityFindMax, 1},
    {"ds_priority_write", F_DsPriorityWrite, 1},
    {"ds_priority_read", F_DsPriorityRead, 2},

    {"ds_grid_create", F_DsGridCreate, 2},
    {"ds_grid_destroy", F_DsGridDestroy, 1},
    {"ds_grid_copy", F_DsGridCopy, 2},
    {"ds_grid_resize", F_DsGridResize, 3},
    {"ds_grid_width", F_DsGridWidth, 1},
    {"ds_grid_height", F_DsGridHeight, 1},
    {"ds_grid_clear", F_DsGridClear, 2},
    {"ds_grid_shuffle", F_DsGridShuffle, 1},
    {"ds_grid_sort", F_DsGridSort, 3},
    {"ds_grid_write", F_DsGridWrite, 1},
    {"ds_grid_read", F_DsGridRead, 2},
    {"ds_grid_to_mp_grid", F_DsGridToMpGrid, -1},
    {"ds_grid_set", F_DsGridSet, 4},
    {"ds_grid_set_pre", F_DsGridSetPre, 4},
    {"ds_grid_set_post", F_DsGridSetPost, 4},
    {"ds_grid_add", F_DsGridAdd, 4},
    {"ds_grid_multiply", F_DsGridMultiply, 4},
    {"ds_grid_get", F_DsGridGet, 3},
    {"ds_grid_set_region", F_DsGridSetRegion, 6},
    {"ds_grid_add_region", F_DsGridAddRegion, 6},
    {"ds_grid_multiply_region", F_DsGridMultiplyRegion, 6},
    {"ds_grid_set_disk", F_DsGridSetDisk, 5},
    {"ds_grid_add_disk", F_DsGridAddDisk, 5},
    {"ds_grid_multiply_disk", F_DsGridMultiplyDisk, 5},
    {"ds_grid_set_grid_region", F_DsGridSetGridRegion, 8},
    {"ds_grid_add_grid_region", F_DsGridAddGridRegion, 8},
    {"ds_grid_multiply_grid_region", F_DsGridMultiplyGridRegion, 8},
    {"ds_grid_get_sum", F_DsGridGetSum, 5},
    {"ds_grid_get_max", F_DsGridGetMax, 5},
    {"ds_grid_get_min", F_DsGridGetMin, 5},
    {"ds_grid_get_mean", F_DsGridGetMean, 5},
    {"ds_grid_get_disk_sum", F_DsGridGetDiskSum, 4},
    {"ds_grid_get_disk_max", F_DsGridGetDiskMax, 4},
    {"ds_grid_get_disk_min", F_DsGridGetDiskMin, 4},
    {"ds_grid_get_disk_mean", F_DsGridGetDiskMean, 4},
    {"ds_grid_value_exists", F_DsGridValueExists, 6},
    {"ds_grid_value_x", F_DsGridValueX, 6},
    {"ds_grid_value_y", F_DsGridValueY, 6},
    {"ds_grid_value_disk_exists", F_DsGridValueDiskExists, 5},
    {"ds_grid_value_disk_x", F_DsGridValueDiskX, 5},
    {"ds_grid_value_disk_y", F_DsGridValueDiskY, 5},
};

}  // namespace

// Registers the rows in table order. The loop takes its length from the array, so adding or
// removing a row needs no change here. Each row is registered with an explicit false as the last
// argument, so a built-in that needs another value there can't simply be added as a row.
void DS_InitFunctions() {
    for (const Row& row : kRows) RegisterBuiltinFunction(row.name, row.function, row.argCount, false);
}
