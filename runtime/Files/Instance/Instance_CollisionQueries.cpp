// Collision queries over the current room's instances: the instances of a
// target (all, an object with its descendants, one instance) that meet a
// shape or an instance placed at a position. Targets the tree covers are
// searched through it; the rest are walked directly. One query runs at a
// time: the tree callbacks read the query from s_query and run no script.
//   ---- Preparation and the query record
//   ---- Shape queries
//   ---- Positions, nearest and furthest
//   ---- Placement
//   ---- Position commands
#include "Instance/Instance_Types.h"
#include "Instance/Instance_Collision.h"
#include "Instance/Instance_CollisionTree.h"

#include "Base/VM_ExecError.h"
#include "Base/Code_Value.h"
#include "Instance/Instance_Commands.h"
#include "Instance/Instance_Lookup.h"
#include "Instance/Instance_Object.h"
#include "Object/Object_Class.h"
#include "Object/Object_Main.h"
#include "Room/Room_Types.h"
#include "Support/Support_Data_StructuresList.h"

#include <cfloat>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Preparation and the query record

constexpr int32_t kAll = -3;
constexpr int32_t kFirstInstanceId = 100000;

enum class Shape { Point, Rectangle, Ellipse, Line, Place };

struct Query {
    Shape shape;
    int32_t target;
    CInstance* self;  // an instance, or null
    bool notMe;
    bool precise;
    float x1, y1, x2, y2;
    CDS_List* list;
    CInstance* first;
};
Query s_query;

inline bool Skipped(const CInstance* instance) { return instance->m_Instflags & INSTANCE_SKIP_EVENTS; }

inline bool IsInstance(const CInstance* self) {
    return self && ObjectBase_GetObjectKind(self) == OBJECT_KIND_INSTANCE;
}

void Append(CDS_List* list, CInstance* instance) {
    RValue value;
    value.ptr = instance;
    value.flags = 0;
    value.kind = KIND_PTR;
    list->Add(&value);
}

// The shape test of the query on one candidate.
bool Meets(CInstance* candidate) {
    const Query& q = s_query;
    switch (q.shape) {
        case Shape::Point: return candidate->CollisionPoint(q.precise, q.x1, q.y1);
        case Shape::Rectangle: return candidate->CollisionRectangle(q.precise, q.x1, q.y1, q.x2, q.y2);
        case Shape::Ellipse: return candidate->CollisionEllipse(q.precise, q.x1, q.y1, q.x2, q.y2);
        case Shape::Line: return candidate->CollisionLine(q.precise, q.x1, q.y1, q.x2, q.y2);
        case Shape::Place: return Collision_Instance(candidate, q.self, false);
    }
    return false;
}

// Whether a tree candidate belongs to the target.
bool InTarget(const CInstance* candidate) {
    const int32_t target = s_query.target;
    if (target == kAll) return true;
    return candidate->i_objectindex == target || (candidate->m_pObject && candidate->m_pObject->IsDerivedFrom(target));
}

// Takes a match: appended to the list (the walk goes on), else the first
// result (the walk stops).
bool Take(CInstance* instance) {
    if (s_query.list) {
        Append(s_query.list, instance);
        return false;
    }
    s_query.first = instance;
    return true;
}

int ShapeCallback(CInstance* candidate, void*) {
    if (Skipped(candidate) || ObjectBase_GetObjectKind(candidate) != OBJECT_KIND_INSTANCE) return 1;
    if (!InTarget(candidate)) return 1;
    if (s_query.notMe && candidate == s_query.self) return 1;
    if (!Meets(candidate)) return 1;
    return Take(candidate) ? 0 : 1;
}

// Walks the candidates directly (the active list for all instances).
CInstance* DirectWalk(CGameObject* object) {
    Query& q = s_query;
    const auto visit = [&](CInstance* i) {
        if (Skipped(i) || (q.notMe && i == q.self)) return false;
        return Meets(i) && Take(i);
    };
    if (q.target == kAll) {
        if (!Run_Room) return nullptr;
        for (CInstance* i = Run_Room->m_active.m_pFirst; i; i = i->m_pNext)
            if (visit(i)) return q.first;
        return nullptr;
    }
    if (q.target >= kFirstInstanceId) {
        if (q.notMe && q.self && q.self->i_id == q.target) return nullptr;
        CInstance* i = Instance_FindById(q.target);
        if (i && visit(i)) return q.first;
        return nullptr;
    }
    if (!object) object = q.target >= 0 ? Object_Data(q.target) : nullptr;
    if (!object) return nullptr;
    for (ObjectInstanceNode* node = object->m_instancesWithDescendants.m_pFirst; node; node = node->m_pNext)
        if (visit(node->m_pInstance)) return q.first;
    return nullptr;
}

void Begin(Shape shape, CInstance* self, int32_t target, bool precise, bool notMe, CDS_List* list, float x1, float y1,
           float x2, float y2) {
    s_query = Query{shape, target, IsInstance(self) ? self : nullptr, notMe && IsInstance(self), precise,
                    x1, y1, x2, y2, list, nullptr};
}

}  // namespace

int32_t Collision_PrepareQuery(int32_t target, CGameObject** object) {
    *object = nullptr;
    if (g_Collision.rollback && target >= 0 && target < kFirstInstanceId) {
        CGameObject* o = Object_Data(target);
        if (o && (o->m_flags & OBJECT_MANAGED)) {
            *object = o;
            return COLLISION_PREPARE_WALK;
        }
    }
    if (target >= kFirstInstanceId) return COLLISION_PREPARE_WALK;
    // A query run inside a tree walk (by a script its tests raise) walks its
    // candidates: the tree may neither change under the walk nor is it
    // brought up to date then. Tracking waits for a query after the walk.
    const bool walking = g_Collision.walking > 0;
    if (target == kAll) {
        if (walking) return COLLISION_PREPARE_WALK;
        if (!g_CollisionAllTracked) Collision_TrackAll();
        return COLLISION_PREPARE_TREE;
    }
    CGameObject* o = target >= 0 ? Object_Data(target) : nullptr;
    if (!o || o->m_instancesWithDescendants.m_count == 0) return COLLISION_PREPARE_NONE;
    *object = o;
    if (walking) return COLLISION_PREPARE_WALK;
    // Fewer instances than the tree has levels: a walk is cheaper.
    if (g_Collision.tree && o->m_instancesWithDescendants.m_count < g_Collision.tree->Root()->level)
        return COLLISION_PREPARE_WALK;
    if (!(o->m_flags & (OBJECT_IN_COLLISION_TREE | OBJECT_COLLISION_EVENTS)) && !g_CollisionAllTracked)
        Collision_TrackObject(o);
    return COLLISION_PREPARE_TREE;
}

// ---------------------------------------------------------------------------
// Shape queries

namespace {

CInstance* TreeOrWalk(bool line) {
    if (!Run_Room) return nullptr;
    CGameObject* object;
    switch (Collision_PrepareQuery(s_query.target, &object)) {
        case COLLISION_PREPARE_NONE: return nullptr;
        case COLLISION_PREPARE_WALK: return DirectWalk(object);
        default: break;
    }
    Collision_FlushDirty();
    s_query.first = nullptr;
    const Query& q = s_query;
    if (line)
        Collision_SearchLine(q.x1, q.y1, q.x2, q.y2, ShapeCallback, nullptr);
    else {
        // With whole-pixel boxes a box's right and bottom pixels reach one
        // past its edges: a rectangle starting inside them must be found.
        RTreeRect rect = RTree_Normalise(q.x1, q.y1, q.x2, q.y2);
        if (g_IntegerCollision) {
            rect.minX -= 1.0f;
            rect.minY -= 1.0f;
        }
        Collision_Search(rect, ShapeCallback, nullptr);
    }
    return s_query.list ? nullptr : s_query.first;
}

}  // namespace

CInstance* Command_CollisionPoint(CInstance* self, int32_t target, bool precise, bool notMe, CDS_List* list, float x,
                                  float y) {
    if (!Run_Room) return nullptr;
    Begin(Shape::Point, self, target, precise, notMe, list, x, y, x, y);
    CInstance* found = DirectWalk(nullptr);
    return list ? nullptr : found;
}

CInstance* Command_CollisionEllipse(CInstance* self, int32_t target, bool precise, bool notMe, CDS_List* list,
                                    float x1, float y1, float x2, float y2) {
    if (!Run_Room) return nullptr;
    Begin(Shape::Ellipse, self, target, precise, notMe, list, x1, y1, x2, y2);
    CInstance* found = DirectWalk(nullptr);
    return list ? nullptr : found;
}

CInstance* Command_CollisionRectangle(CInstance* self, int32_t target, bool precise, bool notMe, CDS_List* list,
                                      float x1, float y1, float x2, float y2) {
    Begin(Shape::Rectangle, self, target, precise, notMe, list, x1, y1, x2, y2);
    CInstance* found = TreeOrWalk(false);
    return list ? nullptr : found;
}

CInstance* Command_CollisionLine(CInstance* self, int32_t target, bool precise, bool notMe, CDS_List* list, float x1,
                                 float y1, float x2, float y2) {
    Begin(Shape::Line, self, target, precise, notMe, list, x1, y1, x2, y2);
    CInstance* found = TreeOrWalk(true);
    return list ? nullptr : found;
}

// ---------------------------------------------------------------------------
// Positions, nearest and furthest

CInstance* Command_InstancePosition(int32_t target, CDS_List* list, float x, float y) {
    return Command_CollisionPoint(nullptr, target, true, false, list, x, y);
}

namespace {

// The instance whose position is nearest (or furthest) from the point; the
// first of equally distant ones wins.
CInstance* Extreme(int32_t target, float x, float y, bool furthest) {
    if (!Run_Room || target >= kFirstInstanceId) return nullptr;
    CInstance* best = nullptr;
    float bestDistance = furthest ? -1.0f : FLT_MAX;
    const auto visit = [&](CInstance* i) {
        if (Skipped(i)) return;
        const float dx = i->i_x - x, dy = i->i_y - y;
        const float d = dx * dx + dy * dy;
        if (furthest ? d > bestDistance : d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    };
    if (target == kAll) {
        for (CInstance* i = Run_Room->m_active.m_pFirst; i; i = i->m_pNext) visit(i);
    } else if (CGameObject* object = target >= 0 ? Object_Data(target) : nullptr) {
        for (ObjectInstanceNode* node = object->m_instancesWithDescendants.m_pFirst; node; node = node->m_pNext)
            visit(node->m_pInstance);
    }
    return best;
}

}  // namespace

CInstance* Command_InstanceNearest(int32_t target, float x, float y) { return Extreme(target, x, y, false); }
CInstance* Command_InstanceFurthest(int32_t target, float x, float y) { return Extreme(target, x, y, true); }

// ---------------------------------------------------------------------------
// Placement

namespace {

// Self placed at (x, y) for the length of a query, then put back with its
// box as it was.
struct Placed {
    CInstance* self;
    float x, y;
    InstanceBBox box;
    bool restoreBox;
    Placed(CInstance* instance, float px, float py, bool keepBox)
        : self(instance), x(instance->i_x), y(instance->i_y), box(instance->i_bbox), restoreBox(keepBox) {
        self->SetPosition(px, py);
    }
    ~Placed() {
        self->SetPosition(x, y);
        if (restoreBox) self->i_bbox = box;
    }
};

bool SelfIsInstance(CInstance* self) {
    if (IsInstance(self)) return true;
    RuntimeError_Printf("current self is not an instance");
    return false;
}

// The placed query through the tree: the candidate callback of the place
// queries takes what Meets (self against the candidate) accepts.
int PlaceCallback(CInstance* candidate, void*) {
    if (candidate == s_query.self || Skipped(candidate)) return 1;
    if (ObjectBase_GetObjectKind(candidate) != OBJECT_KIND_INSTANCE || !InTarget(candidate)) return 1;
    if (!Meets(candidate)) return 1;
    return Take(candidate) ? 0 : 1;
}

int SolidCallback(CInstance* candidate, void*) {
    if (candidate == s_query.self || ObjectBase_GetObjectKind(candidate) != OBJECT_KIND_INSTANCE) return 1;
    if (Skipped(candidate) || !(candidate->m_Instflags & INSTANCE_SOLID)) return 1;
    if (!Collision_Instance(candidate, s_query.self, false)) return 1;
    s_query.first = candidate;
    return 0;
}

void SearchSelf(int (*callback)(CInstance*, void*)) {
    const InstanceBBox& b = s_query.self->i_bbox;
    Collision_Search(RTree_Normalise(b.left, b.top, b.right, b.bottom), callback, nullptr);
}

inline void Refresh(CInstance* instance, bool updateTree) {
    if (instance->m_Instflags & INSTANCE_BBOX_DIRTY) Compute_BoundingBox(instance, updateTree);
}

}  // namespace

CInstance* Command_InstancePlace(CInstance* self, int32_t target, CDS_List* list, float x, float y) {
    if (!SelfIsInstance(self) || !Run_Room) return nullptr;
    CGameObject* object;
    const int32_t how = Collision_PrepareQuery(target, &object);
    if (how == COLLISION_PREPARE_NONE) return nullptr;
    Begin(Shape::Place, self, target, false, false, list, x, y, x, y);
    if (how == COLLISION_PREPARE_WALK) {
        Placed placed(self, x, y, false);
        // The candidate's test refreshes both boxes.
        const auto visit = [&](CInstance* i) { return !Skipped(i) && Collision_Instance(i, self, true) && Take(i); };
        if (target >= kFirstInstanceId) {
            CInstance* i = Instance_FindById(target);
            if (i) visit(i);
        } else if (object) {
            for (ObjectInstanceNode* node = object->m_instancesWithDescendants.m_pFirst; node; node = node->m_pNext)
                if (visit(node->m_pInstance)) break;
        } else if (target == kAll) {
            for (CInstance* i = Run_Room->m_active.m_pFirst; i; i = i->m_pNext)
                if (visit(i)) break;
        }
        return list ? nullptr : s_query.first;
    }
    Collision_FlushDirty();
    Refresh(self, true);
    {
        Placed placed(self, x, y, true);
        Refresh(self, false);
        SearchSelf(PlaceCallback);
    }
    return list ? nullptr : s_query.first;
}

bool Command_PlaceEmpty(CInstance* self, int32_t target, float x, float y) {
    if (!SelfIsInstance(self)) return true;
    if (!Run_Room) return false;
    CGameObject* object;
    const int32_t how = Collision_PrepareQuery(target, &object);
    Begin(Shape::Place, self, target, false, false, nullptr, x, y, x, y);
    if (how != COLLISION_PREPARE_TREE) {
        Placed placed(self, x, y, false);
        if (target >= kFirstInstanceId) {
            CInstance* i = Instance_FindById(target);
            return !(i && !Skipped(i) && Collision_Instance(i, self, true));
        }
        if (target == kAll) {
            for (CInstance* i = Run_Room->m_active.m_pFirst; i; i = i->m_pNext)
                if (!Skipped(i) && Collision_Instance(i, self, true)) return false;
            return true;
        }
        if (!object) return true;
        for (ObjectInstanceNode* node = object->m_instancesWithDescendants.m_pFirst; node; node = node->m_pNext)
            if (!Skipped(node->m_pInstance) && Collision_Instance(node->m_pInstance, self, true)) return false;
        return true;
    }
    Collision_FlushDirty();
    Placed placed(self, x, y, false);
    Refresh(self, true);
    SearchSelf(PlaceCallback);
    return s_query.first == nullptr;
}

bool Command_PlaceFree(CInstance* self, float x, float y) {
    if (!SelfIsInstance(self)) return true;
    if (!Run_Room) return false;
    Begin(Shape::Place, self, kAll, false, false, nullptr, x, y, x, y);
    // A rollback game's managed instances are not in the tree; inside a
    // walk the tree is held (see Collision_PrepareQuery).
    if (g_Collision.rollback || g_Collision.walking > 0) {
        Placed placed(self, x, y, false);
        for (CInstance* i = Run_Room->m_active.m_pFirst; i; i = i->m_pNext)
            if ((i->m_Instflags & INSTANCE_SOLID) && !Skipped(i) && Collision_Instance(i, self, true)) return false;
        return true;
    }
    Collision_FlushDirty();
    Placed placed(self, x, y, false);
    Refresh(self, true);
    SearchSelf(SolidCallback);
    return s_query.first == nullptr;
}

bool Command_PlaceMeeting(CInstance* self, int32_t target, float x, float y) {
    if (!IsInstance(self)) {
        RuntimeError_Printf("current self is not an instance");
        return false;
    }
    return Command_InstancePlace(self, target, nullptr, x, y) != nullptr;
}

// ---------------------------------------------------------------------------
// Position commands

namespace {

// The live active instances whose shape contains the point, gathered before
// any event runs (events may create or destroy instances).
std::vector<CInstance*> AtPosition(float x, float y) {
    std::vector<CInstance*> found;
    if (!Run_Room) return found;
    for (CInstance* i = Run_Room->m_active.m_pFirst; i; i = i->m_pNext)
        if (!Skipped(i) && i->CollisionPoint(true, x, y)) found.push_back(i);
    return found;
}

}  // namespace

void Command_PositionDestroy(float x, float y) {
    for (CInstance* i : AtPosition(x, y))
        if (!(i->m_Instflags & (INSTANCE_DESTROY_PERFORMED | INSTANCE_DESTROYED))) Command_Destroy(i);
}

void Command_PositionChange(int32_t object, bool runEvents, float x, float y) {
    if (!Object_Exists(object)) {
        RuntimeError_Printf("Asking to change into non-existing object: %d", object);
        return;
    }
    for (CInstance* i : AtPosition(x, y))
        if (!(i->m_Instflags & INSTANCE_DESTROYED)) Command_ChangeInstance(i, object, runEvents);
}

bool Command_PositionMeeting(int32_t target, float x, float y) {
    return Command_InstancePosition(target, nullptr, x, y) != nullptr;
}
