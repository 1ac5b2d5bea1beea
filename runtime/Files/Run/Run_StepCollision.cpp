// The collision event phase: the instances on the collision check list find
// their partners through the collision tree; every pair found is handled
// after all searches (so that event code cannot disturb a tree walk):
// solid partners are put back, both Collision events run, and solid ones
// move on. While a rollback game runs, the managed object pairs are tested
// directly as well.
#include "Run/Run_StepServices.h"

#include "Instance/Instance_Class.h"
#include "Instance/Instance_Collision.h"
#include "Instance/Instance_CollisionTree.h"
#include "MemoryManager.h"
#include "Object/Object_Class.h"
#include "Object/Object_Event.h"
#include "Object/Object_Main.h"
#include "Sprite/Sprite_Class.h"

namespace {

struct CollisionPair {
    CInstance* query;
    CInstance* candidate;
};

struct CollisionPhase {
    CollisionPair* pairs = nullptr;  // kept from phase to phase
    int32_t count = 0;
    int32_t capacity = 0;
    int32_t stamp = 0;  // phases run; an instance keeps the value of the phase it was searched in
};
CollisionPhase s_phase;

void AddPair(CInstance* query, CInstance* candidate) {
    if (s_phase.count == s_phase.capacity) {
        const int32_t grown = 2 * (s_phase.capacity > 32 ? s_phase.capacity : 32);
        s_phase.pairs = static_cast<CollisionPair*>(
            MM_REALLOC(s_phase.pairs, sizeof(CollisionPair) * static_cast<size_t>(grown)));
        s_phase.capacity = grown;
    }
    s_phase.pairs[s_phase.count++] = CollisionPair{query, candidate};
}

bool HasCollisionEvent(CInstance* self, const CInstance* other) {
    return self->m_pObject && self->m_pObject->HasEvent(EVENT_COLLISION, other->i_objectindex);
}

// Each overlapping entry of the searched instance's box: a pair when either
// object has a Collision event for the other. A candidate already searched
// in this phase found the pair from its own side.
int Collision_PairCallback(CInstance* candidate, void* context) {
    auto* query = static_cast<CInstance*>(context);
    if (candidate == query || candidate->m_CollisionStamp == s_phase.stamp) return 1;
    if (!HasCollisionEvent(query, candidate) && !HasCollisionEvent(candidate, query)) return 1;
    AddPair(query, candidate);
    return 1;
}

void MoveBack(CInstance* instance) {
    instance->SetPosition(instance->i_xprevious, instance->i_yprevious);
    if (InstancePath* path = instance->pPath) path->i_pathposition = path->i_pathpositionprevious;
}

inline bool Solid(const CInstance* instance) { return instance->m_Instflags & INSTANCE_SOLID; }

// Both events, with solid partners standing at their previous positions,
// then moving on by their speeds unless that makes them meet again. Boxes
// are brought up to date before each test: earlier events may have moved
// either instance.
void HandleMeeting(CInstance* a, CInstance* b) {
    if (Solid(a) || Solid(b)) {
        MoveBack(a);
        MoveBack(b);
    }
    PerformEventOnInstance(a, b, EVENT_COLLISION, b->i_objectindex);
    PerformEventOnInstance(b, a, EVENT_COLLISION, a->i_objectindex);
    if (Solid(a) || Solid(b)) {
        a->AdvancePath();
        b->AdvancePath();
        a->SetPosition(a->i_x + a->i_hspeed, a->i_y + a->i_vspeed);
        b->SetPosition(b->i_x + b->i_hspeed, b->i_y + b->i_vspeed);
        if (Collision_Instance(a, b, true)) {
            MoveBack(a);
            MoveBack(b);
        }
    }
}

void Collision_HandlePair(const CollisionPair& pair) {
    CInstance* a = pair.query;
    CInstance* b = pair.candidate;
    if (!Collision_Instance(a, b, true)) return;
    if ((a->m_Instflags | b->m_Instflags) & INSTANCE_DEACTIVATED) return;
    // A pair that keeps touching is found again next step, moving or not.
    if (b->m_pObject && (b->m_pObject->m_flags & OBJECT_COLLISION_EVENTS)) CollisionList_PushCheck(b);
    HandleMeeting(a, b);
}

void ManagedPair(uint64_t key, void*) {
    CGameObject* first = Object_Data(static_cast<int32_t>(key & 0xffffffffu));
    CGameObject* second = Object_Data(static_cast<int32_t>(key >> 32));
    if (!first || !second || !((first->m_flags | second->m_flags) & OBJECT_MANAGED)) return;
    for (ObjectInstanceNode* i = first->m_instances.m_pFirst; i; i = i->m_pNext) {
        CInstance* a = i->m_pInstance;
        if (a->m_Instflags & INSTANCE_SKIP_EVENTS) continue;
        for (ObjectInstanceNode* j = second->m_instances.m_pFirst; j; j = j->m_pNext) {
            CInstance* b = j->m_pInstance;
            if (b->m_Instflags & INSTANCE_SKIP_EVENTS) continue;
            if (!(a->m_Instflags & INSTANCE_SKIP_EVENTS) && Collision_Instance(a, b, true)) HandleMeeting(a, b);
        }
    }
}

}  // namespace

void HandleCollision() {
    s_phase.count = 0;
    CollisionList keep;
    if (g_Collision.tree) {
        Collision_FlushDirty();
        for (CInstance* instance = g_Collision.check.m_pFirst; instance;) {
            CInstance* next = instance->m_collisionCheck.m_pNext;
            if (instance->m_Instflags & INSTANCE_SKIP_EVENTS) {
                CollisionList_UnlinkCheck(instance);
                instance = next;
                continue;
            }
            const InstanceBBox& box = instance->i_bbox;
            Collision_Search(RTree_Normalise(box.left, box.top, box.right, box.bottom), Collision_PairCallback,
                             instance);
            CollisionList_UnlinkCheck(instance);
            // Animated precise masks change without moving: checked every step.
            if (instance->m_Instflags & INSTANCE_PRECISE) {
                const CSprite* sprite = Sprite_Data(Instance_CollisionSprite(instance));
                if (sprite && sprite->m_numb >= 2) CollisionList_PushFront(&keep, instance, &CInstance::m_collisionCheck);
            }
            instance->m_CollisionStamp = s_phase.stamp;
            instance = next;
        }
    }
    ++s_phase.stamp;
    while (CInstance* instance = g_Collision.check.m_pFirst) CollisionList_UnlinkCheck(instance);
    while (CInstance* instance = keep.m_pFirst) CollisionList_PushCheck(instance);
    for (int32_t i = 0; i < s_phase.count; ++i) Collision_HandlePair(s_phase.pairs[i]);
    if (g_Collision.rollback) CollisionPairSet_ForEach(ManagedPair, nullptr);
}
