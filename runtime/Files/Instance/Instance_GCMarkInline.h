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
