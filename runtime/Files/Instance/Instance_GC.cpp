#include "Instance/Instance_GC.h"

// Stands in until the collector exists: no generations to remember.
void GC_WriteBarrier(CObjectBase*, CObjectBase*) {}

// Stands in until the collector exists: the context stack is always empty.
CObjectBase* GCContext_Top() { return nullptr; }
