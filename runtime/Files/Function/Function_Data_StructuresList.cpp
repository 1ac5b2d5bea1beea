// The list built-ins.
#include "Code/Code_Function.h"
#include "Base/Debug_Console.h"
#include "Function/Function_Data_Structures.h"
#include "Function/Function_Data_StructuresArgs.h"
#include "Function/Function_Data_StructuresBuiltins.h"
#include "Support/Support_Data_StructuresList.h"

using namespace ds_args;

namespace {

// Implements the list built-ins over CDS_List objects kept in g_DSLists. ListArg turns the handle
// into a list, and a null answer ends the call with the result untouched. Creation takes a slot
// under the lock and returns a handle to it, and destruction works from the index alone. The other
// functions convert their arguments and leave the work to the list; missing values read as
// undefined. Marks that flag a cell as a nested list or map are bits in the cell's kind, set by
// MarkAs and read by the two query functions.
inline CDS_List* ListArg(int argc, RValue* args, int index = 0, int32_t* resolved = nullptr) {
    return Structure(argc, args, index, REFTYPE_DS_LIST, g_DSLists, resolved);
}

// On success the answer is a copy of the cell, taken after the mark is set. When MarkCell refuses
// the position the answer is -1.
void MarkAs(RValue& result, int argc, RValue* args, uint32_t mark) {
    CDS_List* list = ListArg(argc, args);
    if (!list) return;
    int32_t position = QBGetInt32(argc, args, 1);
    if (list->MarkCell(position, mark)) DS_CopyOut(&result, list->Get(position));
    else Result_SetReal(result, -1.0);
}

}  // namespace

void F_DsListCreate(RValue& result, CInstance*, CInstance*, int, RValue*) {
    // The lock must cover both finding the slot and filling it; released in between, another
    // thread could be given the same free slot.
    DS_LockGuard lock;
    int32_t index = DS_ListNewIndex();
    g_DSLists.m_entries[index] = new CDS_List();
    result = DS_MakeHandle(REFTYPE_DS_LIST, index);
}

void F_DsListDestroy(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // Only the range is checked: destroying a destroyed list does nothing.
    int32_t index = -1;
    Structure(argc, args, 0, REFTYPE_DS_LIST, g_DSLists, &index, false);
    // Works from the index, not from the pointer Structure returns, which is null for a free slot.
    DS_DestroyListAt(index);
}

void F_DsListClear(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (CDS_List* list = ListArg(argc, args)) list->Clear();
}

void F_DsListCopy(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    CDS_List* target = ListArg(argc, args, 0);
    if (!target) return;
    CDS_List* source = ListArg(argc, args, 1);
    if (!source) return;
    target->Copy(source);
}

void F_DsListSize(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (CDS_List* list = ListArg(argc, args)) Result_SetReal(result, list->Size());
}

void F_DsListEmpty(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (CDS_List* list = ListArg(argc, args)) Result_SetReal(result, list->Empty() ? 1.0 : 0.0);
}

void F_DsListAdd(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    CDS_List* list = ListArg(argc, args);
    if (!list) return;
    // Starts at 1 because argument 0 is the list. A call with 7, 8 and 9 after the list appends
    // three cells in that order, and a call with the list alone adds nothing.
    for (int i = 1; i < argc; ++i) list->Add(&args[i]);
}

void F_DsListInsert(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    CDS_List* list = ListArg(argc, args);
    if (!list) return;
    int32_t position = QBGetInt32(argc, args, 1);
    list->Insert(position, Value(argc, args, 2));
}

void F_DsListReplace(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    CDS_List* list = ListArg(argc, args);
    if (!list) return;
    int32_t position = QBGetInt32(argc, args, 1);
    list->Replace(position, Value(argc, args, 2));
}

void F_DsListDelete(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    CDS_List* list = ListArg(argc, args);
    if (!list) return;
    list->Delete(QBGetInt32(argc, args, 1));
}

void F_DsListFindIndex(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    CDS_List* list = ListArg(argc, args);
    if (!list) return;
    Result_SetReal(result, list->FindIndex(Value(argc, args, 1)));
}

void F_DsListFindValue(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    CDS_List* list = ListArg(argc, args);
    if (!list) return;
    // A position without a cell leaves the result as the caller set it; ds_grid_get, by contrast,
    // sets undefined itself.
    if (const RValue* cell = list->Get(QBGetInt32(argc, args, 1))) DS_CopyOut(&result, cell);
}

void F_DsListIsMap(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    CDS_List* list = ListArg(argc, args);
    if (!list) return;
    // Tests one bit, not the whole kind, because the mark shares that field with the value's type.
    // No answer is written when the position has no cell.
    if (const RValue* cell = list->Get(QBGetInt32(argc, args, 1))) Result_SetBool(result, (cell->kind & DS_MARK_MAP) != 0);
}

void F_DsListIsList(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    CDS_List* list = ListArg(argc, args);
    if (!list) return;
    if (const RValue* cell = list->Get(QBGetInt32(argc, args, 1))) Result_SetBool(result, (cell->kind & DS_MARK_LIST) != 0);
}

void F_DsListMarkAsList(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    MarkAs(result, argc, args, DS_MARK_LIST);
}

void F_DsListMarkAsMap(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    MarkAs(result, argc, args, DS_MARK_MAP);
}

void F_DsListSort(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    CDS_List* list = ListArg(argc, args);
    if (!list) return;
    // The flag goes to the list as a bool, whereas ds_grid_sort turns it into 1 or -1.
    list->Sort(QBGetBool(argc, args, 1));
}

void F_DsListShuffle(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (CDS_List* list = ListArg(argc, args)) list->Shuffle();
}

void F_DsListSet(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    int32_t index = -1;
    CDS_List* list = ListArg(argc, args, 0, &index);
    if (!list) return;
    int32_t position = QBGetInt32(argc, args, 1);
    // A negative position stops here with a console line, before the list is touched. The Pre and
    // Post forms pass the position to Set without this test.
    if (position < 0) {
        Console_Output("LIST %d index is negative (%d)\n", index, position);
        return;
    }
    list->Set(position, Value(argc, args, 2), nullptr);
}

void F_DsListSetPost(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    CDS_List* list = ListArg(argc, args);
    if (!list) return;
    // The only form that gives Set somewhere to write an answer; the other two pass null.
    list->Set(QBGetInt32(argc, args, 1), Value(argc, args, 2), &result);
}

void F_DsListSetPre(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    CDS_List* list = ListArg(argc, args);
    if (!list) return;
    int32_t position = QBGetInt32(argc, args, 1);
    const RValue* value = Value(argc, args, 2);
    list->Set(position, value, nullptr);
    // Looking the position up again after Set shows whether a cell is there. If not, the result
    // stays untouched, so the caller is not told of a value that was not stored. The copy is made
    // from the argument, not from the cell.
    if (list->Get(position)) DS_CopyOut(&result, value);
}
