// How objects are marked, and the dispose method the collection pass calls.
#include "Code/Code_Variable.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Object.h"
#include "Run/Run_Main.h"

namespace {

inline void SetHandleBit(uint32_t* bitmap, int32_t bitCount, int32_t handle) {
    if (handle >= 0 && handle < bitCount) bitmap[handle >> 5] |= 1u << (handle & 31);
}

inline bool HoldsObject(const RValue& value) {
    uint32_t kind = KindOf(value);
    return (kind == KIND_OBJECT || kind == KIND_ACCESSOR) && value.pObj;
}

}  // namespace

bool CObjectBase::Mark(uint32_t* bitmap, int32_t bitCount) {
    bool force = g_GC.m_forceNext;
    g_GC.m_forceNext = false;
    if (!force && m_generation > g_GC.m_collectedGeneration) return false;
    if (m_visited == g_GC.m_cycle) return false;
    m_visited = g_GC.m_cycle;
    ++g_GC.m_markedCount;
    m_flags &= ~(OBJECT_FLAG_DISPOSE_CALLED | OBJECT_FLAG_DISPOSE_MEMBER_CALLED);
    if (m_objectKind == OBJECT_KIND_METHOD) {
        auto* function = static_cast<CMethodObject*>(this);
        GC_MarkValue(&function->m_extra, this);
        GC_MarkValue(&function->m_boundSelf, this);
        GC_MarkObject(function->m_static, false, this, nullptr);
    }
    SetHandleBit(bitmap, bitCount, m_handle);
    GC_MarkObject(m_prototype, false, this, nullptr);
    if (const ObjectMemberMap* map = m_members) {
        for (int32_t i = 0; i < map->m_curSize; ++i)
            if (map->m_elements[i].hash != 0) GC_MarkValue(map->m_elements[i].v, this);
    }
    if (m_slots)
        for (uint32_t i = 0; i < m_slotCapacity; ++i) GC_MarkValue(&m_slots[i], this);
    for (uint32_t i = 0; i < m_weakRefCount; ++i) GC_MarkObject(m_weakRefs[i], false, this, nullptr);
    return true;
}

bool CObjectBase::MarkShallow(uint32_t* bitmap, int32_t bitCount) {
    if (m_visited == g_GC.m_cycle) return false;
    m_visited = g_GC.m_cycle;
    SetHandleBit(bitmap, bitCount, m_handle);
    return true;
}

void CObjectBase::MarkChildrenShallow(uint32_t* bitmap, int32_t bitCount) {
    if (m_prototype) m_prototype->MarkShallow(bitmap, bitCount);
    if (const ObjectMemberMap* map = m_members) {
        for (int32_t i = 0; i < map->m_curSize; ++i) {
            const ObjectMemberMap::Element& e = map->m_elements[i];
            if (e.hash != 0 && HoldsObject(*e.v)) e.v->pObj->MarkShallow(bitmap, bitCount);
        }
    }
    if (m_slots)
        for (uint32_t i = 0; i < m_slotCapacity; ++i)
            if (HoldsObject(m_slots[i])) m_slots[i].pObj->MarkShallow(bitmap, bitCount);
}

RValue* CObjectBase::GetDisposeMethod() {
    if (!GameRunning) return nullptr;
    if (g_GC.m_disposeSlot < 0) g_GC.m_disposeSlot = Variable_FindSlot(nullptr, "@@Dispose@@");
    int32_t slot = g_GC.m_disposeSlot;
    if (slot < 0) return nullptr;
    RValue* cell = m_slots ? (static_cast<uint32_t>(slot) < m_slotCapacity ? &m_slots[slot] : nullptr)
                           : FindOwnVar(slot);
    return cell && KindOf(*cell) == KIND_OBJECT ? cell : nullptr;
}
