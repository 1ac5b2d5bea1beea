// The collector's marking fast paths, inline for the loops that mark many
// values in a row (member maps, slot arrays, array elements). They do exactly
// what GC_MarkObject and GC_MarkValue do; a value that cannot refer to an
// object is passed over by one test of its kind.
#pragma once
#include "Code/Code_MainArray.h"
#include "Base/Code_Value.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Object.h"

// Appends an entry to the mark stack, growing it when full.
void GC_PushMarkEntry(void* pointer, uint8_t isValue, uint8_t force);

// Inside a collection step's marking: processes the mark-stack entries from
// index `from` on (and those they push) right away, then takes them off the
// stack, so that objects an array pushes are marked while they are still in
// the cache. It does nothing in a drain already under way or outside a step,
// and stops when the step's time is up (the rest stays on the stack). Answers
// whether the caller may drain again.
bool GC_DrainMarkStack(uint32_t from);

// Kinds whose value refers to an object: array (its holder), object, accessor.
constexpr uint32_t KIND_SET_REFERENCING = (1u << KIND_ARRAY) | (1u << KIND_OBJECT) | (1u << KIND_ACCESSOR);

// GC_MarkObject without force for a non-null object.
inline void GC_MarkObjectFast(CObjectBase* object) {
    if ((object->m_flags & OBJECT_FLAG_ON_MARK_STACK) || object->m_visited == g_GC.m_cycle ||
        object->m_generation > g_GC.m_collectedGeneration)
        return;
    object->m_flags |= OBJECT_FLAG_ON_MARK_STACK;
    if (g_GC.m_markCount < g_GC.m_markCapacity) [[likely]]
        g_GC.m_markStack[g_GC.m_markCount++] = GCMarkEntry{object, 0, 0};
    else
        GC_PushMarkEntry(object, 0, 0);
}

// GC_MarkValue: the object an array, object or accessor value refers to.
inline void GC_MarkValueFast(const RValue* value) {
    uint32_t kind = KindOf(*value);
    if (kind >= 32 || !((1u << kind) & KIND_SET_REFERENCING)) return;
    CObjectBase* object;
    if (kind == KIND_ARRAY) {
        object = value->pArray ? value->pArray->m_pHolder : nullptr;
    } else {
        object = value->pObj;
    }
    if (object) GC_MarkObjectFast(object);
}

// Sets the object's handle bit and notes its generation beside it.
inline void GC_SetHandleBit(uint32_t* bitmap, int32_t bitCount, const CObjectBase* object) {
    int32_t handle = object->m_handle;
    if (handle >= 0 && handle < bitCount) bitmap[handle >> 5] |= 1u << (handle & 31);
    if (handle >= 0 && handle < g_GCSeen.m_count) {
        int32_t generation = object->m_generation;
        g_GCSeen.m_generations[handle] = generation >= 0 && generation < GC_GENERATION_COUNT
                                             ? static_cast<uint8_t>(generation)
                                             : GC_GENERATION_UNSEEN;
    }
}

// The base class's marking (CObjectBase::Mark), inline so that the collector
// marks plain structs, most of what it meets, without the virtual call.
inline bool GC_MarkBase(CObjectBase* object, uint32_t* bitmap, int32_t bitCount) {
    bool force = g_GC.m_forceNext;
    g_GC.m_forceNext = false;
    if (!force && object->m_generation > g_GC.m_collectedGeneration) return false;
    if (object->m_visited == g_GC.m_cycle) return false;
    object->m_visited = g_GC.m_cycle;
    ++g_GC.m_markedCount;
    object->m_flags &= ~(OBJECT_FLAG_DISPOSE_CALLED | OBJECT_FLAG_DISPOSE_MEMBER_CALLED);
    if (object->m_objectKind == OBJECT_KIND_METHOD) {
        auto* function = static_cast<CMethodObject*>(object);
        GC_MarkValue(&function->m_extra, object);
        GC_MarkValue(&function->m_boundSelf, object);
        GC_MarkObject(function->m_static, false, object, nullptr);
    }
    GC_SetHandleBit(bitmap, bitCount, object);
    if (object->m_prototype) GC_MarkObjectFast(object->m_prototype);
    if (const ObjectMemberMap* map = object->m_members) {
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
    if (object->m_slots)
        for (uint32_t i = 0; i < object->m_slotCapacity; ++i) GC_MarkValueFast(&object->m_slots[i]);
    for (uint32_t i = 0; i < object->m_weakRefCount; ++i) GC_MarkObject(object->m_weakRefs[i], false, object, nullptr);
    return true;
}
