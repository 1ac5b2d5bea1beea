// The priority-queue built-ins. They take no lock, and every one of them, the
// destroy included, refuses a destroyed handle.
#include "Code/Code_Function.h"
#include "Function/Function_Data_StructuresArgs.h"
#include "Function/Function_Data_StructuresBuiltins.h"
#include "Support/Support_Data_StructuresPriority.h"

using namespace ds_args;

namespace {

// Gives scripts their priority queues: a handle is resolved to a CDS_Priority through the table
// g_DSPriorities, and the operation is passed on to that object. An unresolved handle ends the
// call with the result untouched. Finds return a pointer to a cell inside the queue, which is
// copied out, while the delete-min and delete-max calls let the queue write the result itself.
inline CDS_Priority* PriorityArg(int argc, RValue* args, int index = 0, int32_t* resolved = nullptr) {
    return Structure(argc, args, index, REFTYPE_DS_PRIORITY, g_DSPriorities, resolved);
}

// A null cell means there was nothing to find; the result then keeps what the caller put in it.
inline void CopyOrUndefined(RValue& result, const RValue* cell) {
    if (cell) DS_CopyOut(&result, cell);
}

}  // namespace

void F_DsPriorityCreate(RValue& result, CInstance*, CInstance*, int, RValue*) {
    int32_t index = DS_TableNewIndex(&g_DSPriorities);
    // The new queue must sit in the slot its handle names, because later calls reach it only
    // through the table.
    g_DSPriorities.m_entries[index] = new CDS_Priority();
    result = DS_MakeHandle(REFTYPE_DS_PRIORITY, index);
}

void F_DsPriorityDestroy(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    int32_t index = -1;
    // The resolved index is needed along with the pointer, to empty the right slot afterwards.
    if (CDS_Priority* queue = PriorityArg(argc, args, 0, &index)) {
        delete queue;
        // Without this the table would keep a dangling pointer, and a second destroy would free
        // the queue twice.
        g_DSPriorities.m_entries[index] = nullptr;
    }
}

void F_DsPriorityClear(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // Only the contents go; the queue keeps its slot and its handle.
    if (CDS_Priority* queue = PriorityArg(argc, args)) queue->Clear();
}

void F_DsPriorityCopy(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // The target is resolved first and the source only after it, so either bad handle leaves the
    // target unchanged.
    CDS_Priority* target = PriorityArg(argc, args, 0);
    if (!target) return;
    if (CDS_Priority* source = PriorityArg(argc, args, 1)) target->Copy(source);
}

void F_DsPrioritySize(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (CDS_Priority* queue = PriorityArg(argc, args)) Result_SetReal(result, queue->Size());
}

void F_DsPriorityEmpty(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (CDS_Priority* queue = PriorityArg(argc, args)) Result_SetReal(result, queue->Empty() ? 1.0 : 0.0);
}

void F_DsPriorityAdd(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // Arguments 1 and 2 go on in script order, the same order that the change of priority uses.
    if (CDS_Priority* queue = PriorityArg(argc, args)) queue->Add(Value(argc, args, 1), Value(argc, args, 2));
}

void F_DsPriorityChangePriority(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (CDS_Priority* queue = PriorityArg(argc, args))
        queue->ChangePriority(Value(argc, args, 1), Value(argc, args, 2));
}

void F_DsPriorityFindPriority(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (CDS_Priority* queue = PriorityArg(argc, args)) CopyOrUndefined(result, queue->FindPriority(Value(argc, args, 1)));
}

void F_DsPriorityDeleteValue(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (CDS_Priority* queue = PriorityArg(argc, args)) queue->DeleteValue(Value(argc, args, 1));
}

void F_DsPriorityDeleteMin(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // Removal and answer are one step: the queue receives the result slot to fill.
    if (CDS_Priority* queue = PriorityArg(argc, args)) queue->DeleteMin(&result);
}

void F_DsPriorityFindMin(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (CDS_Priority* queue = PriorityArg(argc, args)) CopyOrUndefined(result, queue->FindMin());
}

void F_DsPriorityDeleteMax(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (CDS_Priority* queue = PriorityArg(argc, args)) queue->DeleteMax(&result);
}

void F_DsPriorityFindMax(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // Leaves the queue as it is, unlike the matching delete.
    if (CDS_Priority* queue = PriorityArg(argc, args)) CopyOrUndefined(result, queue->FindMax());
}
