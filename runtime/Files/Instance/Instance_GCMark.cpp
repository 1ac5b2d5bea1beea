// How objects are marked, and the dispose method the collection pass calls.
#include "Code/Code_Variable.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_GCMarkInline.h"
#include "Instance/Instance_Object.h"
#include "Base/Run_Main.h"

namespace {

// Arrays are not counted, so shallow marking passes over array members, whereas GC_MarkValueFast
// follows them to their holder.
inline bool HoldsObject(const RValue& value) {
    uint32_t kind = KindOf(value);
    return (kind == KIND_OBJECT || kind == KIND_ACCESSOR) && value.pObj;
}

}  // namespace

bool CObjectBase::Mark(uint32_t* bitmap, int32_t bitCount) { return GC_MarkBase(this, bitmap, bitCount); }

// Marks this object alone, with no generation test and no push of what it refers to. Because it
// stamps the cycle, a later Mark in the same cycle returns early and does not reach the children
// either.
bool CObjectBase::MarkShallow(uint32_t* bitmap, int32_t bitCount) {
    if (m_visited == g_GC.m_cycle) return false;
    m_visited = g_GC.m_cycle;
    GC_SetHandleBit(bitmap, bitCount, this);
    return true;
}

void CObjectBase::MarkChildrenShallow(uint32_t* bitmap, int32_t bitCount) {
    if (m_prototype) m_prototype->MarkShallow(bitmap, bitCount);
    if (const ObjectMemberMap* map = m_members) {
        for (int32_t i = 0; i < map->m_curSize; ++i) {
            const ObjectMemberMap::Element& e = map->m_elements[i];
            // A zero hash is an unused entry, whose value must not be read.
            if (e.hash != 0 && HoldsObject(*e.v)) e.v->pObj->MarkShallow(bitmap, bitCount);
        }
    }
    if (m_slots)
        for (uint32_t i = 0; i < m_slotCapacity; ++i)
            if (HoldsObject(m_slots[i])) m_slots[i].pObj->MarkShallow(bitmap, bitCount);
}

RValue* CObjectBase::GetDisposeMethod() {
    if (!GameRunning) return nullptr;
    // The slot is looked up again on each call until the name exists, then kept.
    if (g_GC.m_disposeSlot < 0) g_GC.m_disposeSlot = Variable_FindSlot(nullptr, "@@Dispose@@");
    int32_t slot = g_GC.m_disposeSlot;
    if (slot < 0) return nullptr;
    // With a slot array, a slot beyond its capacity means no method; the member map is not tried.
    RValue* cell = m_slots ? (static_cast<uint32_t>(slot) < m_slotCapacity ? &m_slots[slot] : nullptr)
                           : FindOwnVar(slot);
    return cell && KindOf(*cell) == KIND_OBJECT ? cell : nullptr;
}
