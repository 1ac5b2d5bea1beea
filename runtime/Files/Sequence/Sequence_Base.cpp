// Change stamps of the sequence module's objects.
#include "Sequence/Sequence_Base.h"

#include "Instance/Instance_GC.h"

// Gives out stamps from one counter shared by the whole module and tests objects against it.
// Taking a stamp returns the old value and moves the counter on: the first object gets 1 and
// leaves 2, so its first IsChangedSince sees 1 < 2 and refreshes.
int64_t SequenceDetail::g_changeCounter = 1;

namespace {
int64_t& s_changeCounter = SequenceDetail::g_changeCounter;
}  // namespace

int64_t Sequence_NextChangeStamp() { return s_changeCounter++; }

SequenceBaseObject::SequenceBaseObject(int32_t objectKind) : CObjectBase(0, KIND_UNSET) {
    m_objectKind = objectKind;
    m_handle = GCObjectTable::Add(&g_GCObjectTable, this);
    m_generation = GC_GetCurrentGeneration();
    GC_TrackHandle(m_generation, m_handle);
    m_changeStamp = m_checkedStamp = Sequence_NextChangeStamp();
}

bool SequenceBaseObject::IsChangedSince(int64_t stamp) {
    if (m_checkedStamp < s_changeCounter) {
        RefreshChangeStamp();
        // Set after the refresh, so later queries at the same counter value skip it.
        m_checkedStamp = s_changeCounter;
    }
    return m_changeStamp > stamp;
}

void SequenceBaseObject::Free(uint32_t flags) {
    ClearWeakRefs();
    FreeVariables(flags, nullptr);
    delete this;
}

void SequenceBaseObject::FreeDeferred(uint32_t flags, GCReleaseList* list) {
    FreeVariables(flags, list);
    delete this;
}
