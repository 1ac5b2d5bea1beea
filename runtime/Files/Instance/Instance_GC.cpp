// The collector's write barrier, context stack, generations and marking,
// standing in until the collector exists.
#include "Instance/Instance_GC.h"

// Stands in until the collector exists: no generations to remember.
void GC_WriteBarrier(CObjectBase*, CObjectBase*) {}

// Stands in until the collector exists: the context stack stays empty.
void GCContext_Push(CObjectBase*) {}
void GCContext_Pop(int32_t) {}
CObjectBase* GCContext_Top() { return nullptr; }

// Stands in until the collector exists: one generation, no cycles, no ranges.
int32_t GC_GetCurrentGeneration() { return 0; }
uint32_t GC_GetCurrentCycle() { return 0; }
void GC_TrackHandle(int32_t, int32_t) {}

// Stands in until the collector exists: nothing is ever marked.
void GC_MarkObject(CObjectBase*, bool, CObjectBase*, void*) {}
void GC_MarkValue(const RValue*, CObjectBase*) {}
