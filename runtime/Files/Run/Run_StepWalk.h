// The common walk of the event phases (for the phase files only): a new step
// stamp, then every eligible instance of the objects that have the event.
#pragma once
#include "Instance/Instance_Collision.h"
#include "Instance/Instance_CollisionTree.h"
#include "Instance/Instance_Types.h"
#include "Object/Object_Class.h"
#include "Object/Object_Main.h"
#include "Room/Room_Types.h"
#include "Base/Run_Main.h"

// Takes the stamp's value and increments the stamp; answers the value taken.
inline int64_t Run_TakeStepStamp() { return StepStamp++; }

// True when the instance takes part in a phase that took the stamp s.
inline bool Run_IsEligible(const CInstance* instance, int64_t stamp) {
    return !(instance->m_Instflags & INSTANCE_SKIP_EVENTS) && instance->m_CreateCounter <= stamp;
}

// Fetch what the per-frame walks read of an instance ahead of its visit.
// The first hot line (the type word and the fields after it) holds all that
// an event's visit (the dispatch and every variable access read the type
// word) and the motion walk without paths read; the second what the
// previous-position and animation walk and the path step read beside it.
inline void Run_WarmInstanceFirstLine(const CInstance* instance) { __builtin_prefetch(Instance_HotLine(instance)); }
inline void Run_WarmInstance(const CInstance* instance) {
    const char* hot = Instance_HotLine(instance);
    __builtin_prefetch(hot);
    __builtin_prefetch(hot + 64);
}

// The step walk's fetch for an object whose instances have entries in the
// collision tree. A Step event that moves its instance makes the next tree
// update remove the entry from the leaf the instance keeps: an address two
// misses away (the instance's leaf pointer, then the leaf). As the walk's
// fetch reaches an instance, the lines a move and its tree update read are
// fetched (the first five and the leaf pointer's), and eight instances
// later, the pointer having arrived, its leaf. The instance read then is
// still in the list: a visit that changes the list ends the walk over the
// compact order before the next fetch. Used over trees of root level
// RTREE_LARGE_FROM_LEVEL or more.
struct Run_CollisionWarm {
    static constexpr uint32_t kRing = 8;
    const CInstance* warmed[kRing] = {};
    uint32_t at = 0;
    void operator()(const CInstance* instance) {
        const char* hot = Instance_HotLine(instance);
        for (int32_t line = 0; line < 5; ++line) __builtin_prefetch(hot + 64 * line);
        __builtin_prefetch(&instance->m_collisionLeaf);
        const CInstance*& slot = warmed[at++ % kRing];
        if (slot)
            if (const RTreeNode* leaf = slot->m_collisionLeaf) RTree_Prefetch(leaf);
        slot = instance;
    }
};

// Visits every instance of the objects in the event's object list, in list
// order, skipping instances that are dead, deactivated or newer than the
// stamp. The next node is kept before each visit, so an instance that
// destroys itself or others does not break the walk. The instances come from
// the list's compact order, without reading the nodes.
template <class Visit>
void Run_WalkEventInstances(int32_t type, int32_t subtype, int64_t stamp, Visit&& visit) {
    const ObjectEventList* list = ObjectLists_Get(type, subtype);
    if (!list) return;
    for (int32_t i = 0; i < list->m_count; ++i) {
        CGameObject* object = Object_Data(list->m_objects[i]);
        if (!object) continue;
        ObjectInstanceList& instances = object->m_instances;
        const auto eligible = [&visit, stamp](CInstance* instance) {
            if (Run_IsEligible(instance, stamp)) visit(instance);
        };
        const auto next = [](ObjectInstanceNode* node) { return node->m_pNext; };
        if (type == EVENT_STEP && (object->m_flags & (OBJECT_COLLISION_EVENTS | OBJECT_IN_COLLISION_TREE)) &&
            g_Collision.tree && g_Collision.tree->Root()->level >= RTREE_LARGE_FROM_LEVEL) {
            ListOrder_WalkTargets(instances.m_order, instances.m_pFirst, instances.m_count, next, Run_CollisionWarm{},
                                  eligible);
            continue;
        }
        ListOrder_WalkTargets(instances.m_order, instances.m_pFirst, instances.m_count, next, &Run_WarmInstanceFirstLine,
                              eligible);
    }
}

// Visits every instance of a room list in list order, as a walk along the
// links that reads each instance's next link before visiting it; over the
// list's compact order while the visits leave the list as it is.
template <class Visit, class Warm>
void Run_WalkRoomInstances(RoomInstanceList* list, Visit&& visit, Warm warm) {
    ListOrder_Walk(
        list->m_order, list->m_pFirst, list->m_count, [](CInstance* instance) { return instance->m_pNext; },
        [](CInstance*) {}, warm, visit);
}
// The same, fetching both hot lines of each instance ahead.
template <class Visit>
void Run_WalkRoomInstances(RoomInstanceList* list, Visit&& visit) {
    Run_WalkRoomInstances(list, visit, [](const CInstance* instance) { Run_WarmInstance(instance); });
}
