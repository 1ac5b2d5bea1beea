// The stack and queue built-ins. They take no lock, and every one of them,
// the destroys included, refuses a destroyed handle.
#include "Code/Code_Function.h"
#include "Function/Function_Data_StructuresArgs.h"
#include "Function/Function_Data_StructuresBuiltins.h"
#include "Support/Support_Data_StructuresQueue.h"

using namespace ds_args;

namespace {

// Gives scripts their stacks and queues, two parallel sets of calls over the separate tables
// g_DSStacks and g_DSQueues. A handle is resolved to its object, which then does the work; if it
// does not resolve, the call ends with the result untouched. Pop and dequeue let the object write
// the result, while top, head and tail copy out a cell that stays in place.
inline CDS_Stack* StackArg(int argc, RValue* args, int index = 0, int32_t* resolved = nullptr) {
    return Structure(argc, args, index, REFTYPE_DS_STACK, g_DSStacks, resolved);
}

inline CDS_Queue* QueueArg(int argc, RValue* args, int index = 0, int32_t* resolved = nullptr) {
    return Structure(argc, args, index, REFTYPE_DS_QUEUE, g_DSQueues, resolved);
}

// Serves the peeking calls of both kinds. A null cell writes nothing, so the result stays as the
// caller set it.
inline void CopyOrUndefined(RValue& result, const RValue* cell) {
    if (cell) DS_CopyOut(&result, cell);
}

}  // namespace

// ---------------------------------------------------------------------------
// Stacks

void F_DsStackCreate(RValue& result, CInstance*, CInstance*, int, RValue*) {
    int32_t index = DS_TableNewIndex(&g_DSStacks);
    // The handle made next carries only this index, so the stack has to be in the table for later
    // calls to find it.
    g_DSStacks.m_entries[index] = new CDS_Stack();
    result = DS_MakeHandle(REFTYPE_DS_STACK, index);
}

void F_DsStackDestroy(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    int32_t index = -1;
    // Asks for the index too, since the slot has to be emptied once the stack is gone.
    if (CDS_Stack* stack = StackArg(argc, args, 0, &index)) {
        delete stack;
        // A null slot is what makes later uses of the handle fail to resolve instead of reaching
        // freed memory.
        g_DSStacks.m_entries[index] = nullptr;
    }
}

void F_DsStackClear(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (CDS_Stack* stack = StackArg(argc, args)) stack->Clear();
}

void F_DsStackCopy(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // Argument 0 receives the contents of argument 1; nothing is copied unless both resolve.
    CDS_Stack* target = StackArg(argc, args, 0);
    if (!target) return;
    if (CDS_Stack* source = StackArg(argc, args, 1)) target->Copy(source);
}

void F_DsStackSize(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (CDS_Stack* stack = StackArg(argc, args)) Result_SetReal(result, stack->Size());
}

void F_DsStackEmpty(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (CDS_Stack* stack = StackArg(argc, args)) Result_SetReal(result, stack->Empty() ? 1.0 : 0.0);
}

void F_DsStackPush(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    CDS_Stack* stack = StackArg(argc, args);
    if (!stack) return;
    // Takes any number of values, left to right: a call with the stack, 5 and 7 has argc 3 and
    // pushes 5, then 7, leaving 7 on top. With the stack alone the loop does not run.
    for (int i = 1; i < argc; ++i) stack->Push(&args[i]);
}

void F_DsStackPop(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // The stack both removes the value and writes it to the result.
    if (CDS_Stack* stack = StackArg(argc, args)) stack->Pop(&result);
}

void F_DsStackTop(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (CDS_Stack* stack = StackArg(argc, args)) CopyOrUndefined(result, stack->Top());
}

// ---------------------------------------------------------------------------
// Queues

void F_DsQueueCreate(RValue& result, CInstance*, CInstance*, int, RValue*) {
    int32_t index = DS_TableNewIndex(&g_DSQueues);
    g_DSQueues.m_entries[index] = new CDS_Queue();
    result = DS_MakeHandle(REFTYPE_DS_QUEUE, index);
}

void F_DsQueueDestroy(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    int32_t index = -1;
    // Follows the stack destroy: resolve, delete, then empty the slot, in that order.
    if (CDS_Queue* queue = QueueArg(argc, args, 0, &index)) {
        delete queue;
        g_DSQueues.m_entries[index] = nullptr;
    }
}

void F_DsQueueClear(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // The emptied queue keeps its slot, so its handle still works.
    if (CDS_Queue* queue = QueueArg(argc, args)) queue->Clear();
}

void F_DsQueueCopy(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    CDS_Queue* target = QueueArg(argc, args, 0);
    // Stops before the source is even looked up.
    if (!target) return;
    if (CDS_Queue* source = QueueArg(argc, args, 1)) target->Copy(source);
}

void F_DsQueueSize(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (CDS_Queue* queue = QueueArg(argc, args)) Result_SetReal(result, queue->Size());
}

void F_DsQueueEmpty(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (CDS_Queue* queue = QueueArg(argc, args)) Result_SetReal(result, queue->Empty() ? 1.0 : 0.0);
}

void F_DsQueueEnqueue(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    CDS_Queue* queue = QueueArg(argc, args);
    if (!queue) return;
    // Argument 0 is the queue, so values start at 1. They join in argument order: 5 then 7 means 5
    // is dequeued before 7.
    for (int i = 1; i < argc; ++i) queue->Enqueue(&args[i]);
}

void F_DsQueueDequeue(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // Hands over the result slot, so taking the value out and returning it happen in one call.
    if (CDS_Queue* queue = QueueArg(argc, args)) queue->Dequeue(&result);
}

void F_DsQueueHead(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (CDS_Queue* queue = QueueArg(argc, args)) CopyOrUndefined(result, queue->Head());
}

void F_DsQueueTail(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // Peeks at the end opposite the head, without removing anything.
    if (CDS_Queue* queue = QueueArg(argc, args)) CopyOrUndefined(result, queue->Tail());
}
