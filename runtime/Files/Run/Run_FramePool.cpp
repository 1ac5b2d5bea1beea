// Pooled deletes in the frame's wait: objects the collector put on the free
// lists of their types (to be recycled) are deleted in slices, so that
// deferred frees cost no frame time.
#include "Instance/Instance_ObjectPool.h"
#include "Base/Run_Frame.h"
#include "Timing.h"

namespace {
// Deletions between two looks at the clock.
constexpr int32_t kSliceSize = 8;
}  // namespace

int32_t Run_DeletePooledObjects(int64_t budget) {
    const int64_t start = Timing_Time();
    int32_t deleted = 0;
    for (CObjectBase*& head : g_ObjectFreeLists) {
        while (head) {
            CObjectBase* next = head->m_pNext;
            delete head;
            head = next;
            // What stays pooled starts at a head with no back link.
            if (head) head->m_pPrev = nullptr;
            if (++deleted % kSliceSize == 0 && Timing_Time() - start > budget) return deleted;
        }
    }
    return deleted;
}
