// The write and read built-ins of the six data-structure kinds: the text form
// of a container and its rebuilding from such a text. A text that is refused
// as damaged is logged with what was wrong; a text of another kind or layout
// is refused quietly.
#include "Code/Code_Function.h"
#include "Code/Code_MainConvert.h"
#include "Base/Debug_Console.h"
#include "Function/Function_Data_StructuresArgs.h"
#include "Function/Function_Data_StructuresBuiltins.h"
#include "Support/Support_Data_StructuresGrid.h"
#include "Support/Support_Data_StructuresList.h"
#include "Support/Support_Data_StructuresMap.h"
#include "Support/Support_Data_StructuresPriority.h"
#include "Support/Support_Data_StructuresQueue.h"
#include "Support/Support_Data_StructuresText.h"

using namespace ds_args;

namespace {

// The text lives in a buffer that this function must release: WriteToString hands it over through
// the pointer, the result is built from it, and it is freed last. T can be any container class
// with a WriteToString that works on a const object.
template <typename T>
void TextResult(RValue& result, const T* container) {
    // Starts as null so that a container that hands nothing over still gives a defined result, the
    // empty string.
    char* text = nullptr;
    container->WriteToString(&text);
    // The container has been written out in full by now; only then is the old value of the result
    // let go.
    RValue_Free(&result);
    RValue_InitString(&result, text ? text : "");
    MemoryManager::Free(text);
}

// A null problem logs nothing. That one test covers both a successful read and a text that is
// refused quietly, so callers can report without checking first.
void ReportDamaged(const char* builtin, const char* problem, const char* outcome) {
    if (problem) LogConsole.Output("%s: the text is damaged (%s); %s\n", builtin, problem, outcome);
}

// The legacy switch of the stack, queue, list and grid readers: a third
// argument whose integer value is above 0.
bool LegacyInt(int argc, RValue* args) { return argc > 2 && QBGetInt32(argc, args, 2) > 0; }

// Shared by the readers whose container takes a legacy flag. The caller works the flag out itself
// because the kinds differ in how they read the third argument, and that argument is therefore
// converted before the text in argument 1.
template <typename T>
void ReadText(T* container, int argc, RValue* args, bool legacy, const char* builtin) {
    const char* problem = nullptr;
    container->ReadFromString(QBGetString(argc, args, 1), legacy, &problem);
    ReportDamaged(builtin, problem, "the structure is unchanged");
}

}  // namespace

// When Structure finds no stack, the result stays as the caller passed it. The other write
// built-ins keep to the same pattern.
void F_DsStackWrite(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (CDS_Stack* stack = Structure(argc, args, 0, REFTYPE_DS_STACK, g_DSStacks)) TextResult(result, stack);
}

void F_DsStackRead(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (CDS_Stack* stack = Structure(argc, args, 0, REFTYPE_DS_STACK, g_DSStacks))
        ReadText(stack, argc, args, LegacyInt(argc, args), "ds_stack_read");
}

void F_DsQueueWrite(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (CDS_Queue* queue = Structure(argc, args, 0, REFTYPE_DS_QUEUE, g_DSQueues)) TextResult(result, queue);
}

void F_DsQueueRead(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (CDS_Queue* queue = Structure(argc, args, 0, REFTYPE_DS_QUEUE, g_DSQueues))
        ReadText(queue, argc, args, LegacyInt(argc, args), "ds_queue_read");
}

void F_DsListWrite(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (CDS_List* list = Structure(argc, args, 0, REFTYPE_DS_LIST, g_DSLists)) TextResult(result, list);
}

void F_DsListRead(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (CDS_List* list = Structure(argc, args, 0, REFTYPE_DS_LIST, g_DSLists))
        ReadText(list, argc, args, LegacyInt(argc, args), "ds_list_read");
}

void F_DsMapWrite(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // Taken before the lookup and held until the function returns, so the map is found and written
    // out under one lock.
    DS_LockGuard lock;
    if (CDS_Map* map = Structure(argc, args, 0, REFTYPE_DS_MAP, g_DSMaps)) TextResult(result, map);
}

// Does not go through ReadText: the map's reader takes no legacy flag, and a damaged text leaves
// the map empty instead of unchanged.
void F_DsMapRead(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    DS_LockGuard lock;
    CDS_Map* map = Structure(argc, args, 0, REFTYPE_DS_MAP, g_DSMaps);
    if (!map) return;
    // A third argument is converted when given alone and changes nothing.
    if (argc == 3) QBGetInt32(argc, args, 2);
    const char* problem = nullptr;
    map->ReadFromString(QBGetString(argc, args, 1), &problem);
    ReportDamaged("ds_map_read", problem, "the map is left empty");
}

void F_DsPriorityWrite(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (CDS_Priority* priority = Structure(argc, args, 0, REFTYPE_DS_PRIORITY, g_DSPriorities))
        TextResult(result, priority);
}

void F_DsPriorityRead(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // Here the legacy switch is read as a bool, not as an integer above 0.
    if (CDS_Priority* priority = Structure(argc, args, 0, REFTYPE_DS_PRIORITY, g_DSPriorities))
        ReadText(priority, argc, args, argc > 2 && QBGetBool(argc, args, 2), "ds_priority_read");
}

void F_DsGridWrite(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (CDS_Grid* grid = Structure(argc, args, 0, REFTYPE_DS_GRID, g_DSGrids)) TextResult(result, grid);
}

void F_DsGridRead(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // The switch counts only with exactly three arguments. With four, LegacyInt would still look
    // at the third, while this test gives false.
    if (CDS_Grid* grid = Structure(argc, args, 0, REFTYPE_DS_GRID, g_DSGrids))
        ReadText(grid, argc, args, argc == 3 && QBGetInt32(argc, args, 2) > 0, "ds_grid_read");
}
