// Activation and deactivation of the current room's instances. The calls
// only change flags and queue the instances; the room moves them between its
// two lists after the phase. The candidates (live-active instances, then
// deactivated ones, in list order) are kept between calls and rebuilt when
// the room's lists changed.
#include "Instance/Instance_Commands.h"

#include "Instance/Instance_Types.h"
#include "Instance/Instance_Iterator.h"
#include "Instance/Instance_Lookup.h"
#include "Room/Room_Types.h"
#include "Base/Run_Main.h"
#include "Sprite/Sprite_Class.h"

#include <vector>

namespace {

inline bool LiveActive(const CInstance* i) { return !(i->m_Instflags & INSTANCE_SKIP_EVENTS); }
inline bool Deactivated(const CInstance* i) { return (i->m_Instflags & INSTANCE_SKIP_EVENTS) == INSTANCE_DEACTIVATED; }

std::vector<CInstance*> s_active;
std::vector<CInstance*> s_deactivated;

// Every instance of both room lists that passes the test, active list first.
void Gather(std::vector<CInstance*>* out, bool (*test)(const CInstance*)) {
    out->clear();
    if (!Run_Room) return;
    for (const RoomInstanceList* list : {&Run_Room->m_active, &Run_Room->m_deactivated})
        for (CInstance* i = list->m_pFirst; i; i = i->m_pNext)
            if (test(i)) out->push_back(i);
}

// The candidate list, rebuilt when its mark is raised (or always, for the
// region calls, which walk what they read).
const std::vector<CInstance*>& ActiveCandidates(bool rebuild) {
    if (rebuild || g_ActiveCandidatesChanged) {
        Gather(&s_active, &LiveActive);
        g_ActiveCandidatesChanged = false;
    }
    return s_active;
}

const std::vector<CInstance*>& DeactivatedCandidates(bool rebuild) {
    if (rebuild || g_DeactivatedCandidatesChanged) {
        Gather(&s_deactivated, &Deactivated);
        g_DeactivatedCandidatesChanged = false;
    }
    return s_deactivated;
}

inline bool Exists(const CInstance* i) {
    return i && ObjectBase_GetObjectKind(i) == OBJECT_KIND_INSTANCE &&
           !(i->m_Instflags & (INSTANCE_DESTROYED | INSTANCE_DESTROY_PENDING));
}

void Activate(CInstance* instance) {
    Run_AddActivationChange(instance);
    instance->SetDeactivated(false);
}

// Outside the region by the box, brought up to date first.
bool OutsideByBox(CInstance* i, float x1, float y1, float x2, float y2) {
    if (i->m_Instflags & INSTANCE_BBOX_DIRTY) Compute_BoundingBox(i, true);
    const InstanceBBox& b = i->i_bbox;
    return b.bottom < y1 || y2 < b.top || b.left > x2 || b.right < x1;
}

inline bool Chosen(bool inside, bool outside) { return inside ? !outside : outside; }

}  // namespace

void Instance_DeactivateAll(CInstance* self, bool notMe) {
    // Deactivating marks the lists changed: walk a copy.
    const std::vector<CInstance*> candidates = ActiveCandidates(false);
    for (CInstance* i : candidates)
        if (LiveActive(i)) i->Deactivate();
    if (notMe && Exists(self)) self->Activate();
}

void Instance_DeactivateObject(CInstance* self, CInstance* other, int32_t target) {
    InstanceIterator it;
    InstanceIterator::Begin(&it, target, self, other, false);
    while (CInstance* i = InstanceIterator::Current(&it)) {
        InstanceIterator::Next(&it);
        if (ObjectBase_GetObjectKind(i) == OBJECT_KIND_INSTANCE && LiveActive(i)) i->Deactivate();
    }
}

void Instance_DeactivateRegion(CInstance* self, float left, float top, float width, float height, bool inside,
                               bool notMe) {
    const float x1 = left, y1 = top, x2 = left + width, y2 = top + height;
    const std::vector<CInstance*> candidates = ActiveCandidates(true);
    for (CInstance* i : candidates) {
        if (!LiveActive(i)) continue;
        if (Chosen(inside, OutsideByBox(i, x1, y1, x2, y2))) i->Deactivate();
    }
    if (notMe && self && ObjectBase_GetObjectKind(self) == OBJECT_KIND_INSTANCE && Deactivated(self)) self->Activate();
}

void Instance_ActivateAll() {
    const std::vector<CInstance*> candidates = DeactivatedCandidates(false);
    for (CInstance* i : candidates)
        if (Deactivated(i)) Activate(i);
}

void instance_activate_object_Direct(CInstance* self, CInstance* other, int32_t target) {
    if (target == -3) {
        Instance_ActivateAll();
        return;
    }
    if (target == -2 || target == -1) {
        CInstance* i = target == -1 ? self : other;
        if (Exists(i)) i->Activate();
        return;
    }
    if (target > 99999) {
        CInstance* i = Instance_FindById(target);
        if (i && Deactivated(i)) Activate(i);
        return;
    }
    const std::vector<CInstance*> candidates = DeactivatedCandidates(false);
    for (CInstance* i : candidates)
        if (Deactivated(i) && Instance_IsOfObject(i, target)) Activate(i);
}

void Instance_ActivateRegion(float left, float top, float width, float height, bool inside) {
    const float x1 = left, y1 = top, x2 = left + width, y2 = top + height;
    const std::vector<CInstance*> candidates = DeactivatedCandidates(true);
    for (CInstance* i : candidates) {
        if (!Deactivated(i)) continue;
        bool outside;
        if (!Sprite_Exists(i->i_spriteindex) && !Sprite_Exists(i->i_maskindex))
            outside = i->i_y > y2 || i->i_y < y1 || i->i_x < x1 || i->i_x > x2;
        else
            outside = OutsideByBox(i, x1, y1, x2, y2);
        if (Chosen(inside, outside)) Activate(i);
    }
}
