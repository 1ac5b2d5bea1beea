// How objects are marked, and the dispose method the collection pass calls.
#include "Code/Code_Variable.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_GCMarkInline.h"
#include "Instance/Instance_Object.h"
#include "Base/Run_Main.h"

namespace {

// Sets the object's handle bit and notes its generation beside it.
inline void SetHandleBit(uint32_t* bitmap, int32_t bitCount, const CObjectBase* object) {
    int32_t handle = object->m_handle;
    if (handle >= 0 && handle < bitCount) bitmap[handle >> 5] |= 1u << (handle & 31);
    if (handle >= 0 && handle < g_GCSeen.m_count) {
        int32_t generation = object->m_generation;
        g_GCSeen.m_generations[handle] = generation >= 0 && generation < GC_GENERATION_COUNT
                                             ? static_cast<uint8_t>(generation)
                                             : GC_GENERATION_UNSEEN;
    }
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
    SetHandleBit(bitmap, bitCount, this);
    if (m_prototype) GC_MarkObjectFast(m_prototype);
    if (const ObjectMemberMap* map = m_members) {
        const ObjectMemberMap::Element* elements = map->m_elements;
        if (map->m_curSize <= 32) {
            // The used entries, from the table's bits, in order.
            for (uint32_t used = map->m_usedLow; used; used &= used - 1) GC_MarkValueFast(elements[__builtin_ctz(used)].v);
        } else {
            // The scan ends once it has met every used entry.
            int32_t left = map->m_numUsed;
            for (int32_t i = 0; left > 0 && i < map->m_curSize; ++i) {
                if (elements[i].hash == 0) continue;
                --left;
                GC_MarkValueFast(elements[i].v);
            }
        }
    }
    if (m_slots)
        for (uint32_t i = 0; i < m_slotCapacity; ++i) GC_MarkValueFast(&m_slots[i]);
    for (uint32_t i = 0; i < m_weakRefCount; ++i) GC_MarkObject(m_weakRefs[i], false, this, nullptr);
    return true;
}

bool CObjectBase::MarkShallow(uint32_t* bitmap, int32_t bitCount) {
    if (m_visited == g_GC.m_cycle) return false;
    m_visited = g_GC.m_cycle;
    SetHandleBit(bitmap, bitCount, this);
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
