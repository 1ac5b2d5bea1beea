// The common walk of the event phases (for the phase files only): a new step
// stamp, then every eligible instance of the objects that have the event.
#pragma once
#include "Instance/Instance_Class.h"
#include "Object/Object_Class.h"
#include "Object/Object_Main.h"
#include "Run/Run_Main.h"

// Takes the stamp's value and increments the stamp; answers the value taken.
inline int64_t Run_TakeStepStamp() { return StepStamp++; }

// True when the instance takes part in a phase that took the stamp s.
inline bool Run_IsEligible(const CInstance* instance, int64_t stamp) {
    return !(instance->m_Instflags & INSTANCE_SKIP_EVENTS) && instance->m_CreateCounter <= stamp;
}

// Visits every instance of the objects in the event's object list, in list
// order, skipping instances that are dead, deactivated or newer than the
// stamp. The next node is kept before each visit, so an instance that
// destroys itself or others does not break the walk.
template <class Visit>
void Run_WalkEventInstances(int32_t type, int32_t subtype, int64_t stamp, Visit&& visit) {
    const ObjectEventList* list = ObjectLists_Get(type, subtype);
    if (!list) return;
    for (int32_t i = 0; i < list->m_count; ++i) {
        CGameObject* object = Object_Data(list->m_objects[i]);
        if (!object) continue;
        for (ObjectInstanceNode* node = object->m_instances.m_pFirst; node;) {
            ObjectInstanceNode* next = node->m_pNext;
            CInstance* instance = node->m_pInstance;
            if (Run_IsEligible(instance, stamp)) visit(instance);
            node = next;
        }
    }
}
