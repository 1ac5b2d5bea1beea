// The common walk of the event phases (for the phase files only): a new step
// stamp, then every eligible instance of the objects that have the event.
#pragma once
#include "Instance/Instance_Class.h"
#include "Object/Object_Class.h"
#include "Object/Object_Main.h"
#include "Room/Room_Class.h"
#include "Run/Run_Main.h"

// Takes the stamp's value and increments the stamp; answers the value taken.
inline int64_t Run_TakeStepStamp() { return StepStamp++; }

// True when the instance takes part in a phase that took the stamp s.
inline bool Run_IsEligible(const CInstance* instance, int64_t stamp) {
    return !(instance->m_Instflags & INSTANCE_SKIP_EVENTS) && instance->m_CreateCounter <= stamp;
}

// Fetches the two lines of an instance that the per-frame walks read (flags,
// object, image, position, motion, path), ahead of its visit; the first holds
// all that the previous-position and animation walk reads.
inline void Run_WarmInstance(const CInstance* instance) {
    const char* hot = reinterpret_cast<const char*>(&instance->m_CreateCounter);
    __builtin_prefetch(hot);
    __builtin_prefetch(hot + 64);
}
inline void Run_WarmInstanceFirstLine(const CInstance* instance) { __builtin_prefetch(&instance->m_CreateCounter); }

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
        ObjectInstanceList& instances = object->m_instances;
        ListOrder_Walk(
            instances.m_order, instances.m_pFirst, instances.m_count,
            [](ObjectInstanceNode* node) { return node->m_pNext; },
            [](ObjectInstanceNode* node) { __builtin_prefetch(node); },
            [](ObjectInstanceNode* node) { Run_WarmInstance(node->m_pInstance); },
            [&visit, stamp](ObjectInstanceNode* node) {
                CInstance* instance = node->m_pInstance;
                if (Run_IsEligible(instance, stamp)) visit(instance);
            });
    }
}

// Visits every instance of a room list in list order, as a walk along the
// links that reads each instance's next link before visiting it; over the
// list's compact order while the visits leave the list as it is.
template <class Visit, class Warm = decltype(&Run_WarmInstance)>
void Run_WalkRoomInstances(RoomInstanceList* list, Visit&& visit, Warm warm = &Run_WarmInstance) {
    ListOrder_Walk(
        list->m_order, list->m_pFirst, list->m_count, [](CInstance* instance) { return instance->m_pNext; },
        [](CInstance*) {}, warm, visit);
}
