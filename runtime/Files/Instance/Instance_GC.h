// The garbage collector's context stack and write barrier.
#pragma once

class CObjectBase;

// Records that a reference to `stored` was written into `holder`.
void GC_WriteBarrier(CObjectBase* holder, CObjectBase* stored);
// The object a store is writing into (top of the context stack), or null.
CObjectBase* GCContext_Top();
