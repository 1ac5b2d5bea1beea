// Upkeep of the collision tree: the dirty and check lists, which instances
// have entries, bringing boxes into the tree, resets and rebuilds, and
// tracking objects on demand.
//   ---- Lists
//   ---- Entries
//   ---- Resets and rebuilds
//   ---- Tracking
//   ---- Walks
#include "Instance/Instance_Collision.h"

#include "Instance/Instance_Types.h"
#include "Instance/Instance_CollisionTree.h"
#include "Object/Object_Class.h"
#include "Object/Object_Main.h"
#include "Room/Room_Types.h"
#include "Sprite/Sprite_Class.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

CollisionState g_Collision;
bool g_CollisionAllTracked = false;

namespace {

void Unlink(CInstance* instance, CollisionLink CInstance::*link) {
    CollisionLink& l = instance->*link;
    auto* list = static_cast<CollisionList*>(l.m_pList);
    if (!list) return;
    if (l.m_pPrev)
        (l.m_pPrev->*link).m_pNext = l.m_pNext;
    else
        list->m_pFirst = l.m_pNext;
    if (l.m_pNext) (l.m_pNext->*link).m_pPrev = l.m_pPrev;
    l = CollisionLink{};
}

void PushFront(CollisionList* list, CInstance* instance, CollisionLink CInstance::*link) {
    Unlink(instance, link);
    CollisionLink& l = instance->*link;
    l.m_pNext = list->m_pFirst;
    l.m_pPrev = nullptr;
    l.m_pList = list;
    if (list->m_pFirst) (list->m_pFirst->*link).m_pPrev = instance;
    list->m_pFirst = instance;
}

void EmptyList(CollisionList* list, CollisionLink CInstance::*link) {
    while (CInstance* instance = list->m_pFirst) Unlink(instance, link);
}

inline bool Skipped(const CInstance* instance) { return instance->m_Instflags & INSTANCE_SKIP_EVENTS; }

// Instances whose entries leave the tree when the walk that held it ends.
std::vector<CInstance*> s_leaving;

inline RTreeRect BoxRect(const InstanceBBox& box) { return RTree_Normalise(box.left, box.top, box.right, box.bottom); }

void Placed(CInstance* instance, RTreeNode* leaf, uint32_t serial) {
    instance->m_collisionLeaf = leaf;
    instance->m_collisionTreeSerial = serial;
}

RTree* NewTree() {
    auto* tree = new RTree();
    tree->SetPlacedHook(Placed);
    return tree;
}

RTree* Tree() {
    if (!g_Collision.tree) g_Collision.tree = NewTree();
    return g_Collision.tree;
}

// Removes from the leaf the tree last placed the entry in, which is where a
// walk down under the entry's box would find it; else with the given
// rectangle, then with the root's cover, which overlaps every entry (an
// entry kept under an older box is still found).
void RemoveEntry(CInstance* instance, const RTreeRect& rect) {
    RTree* tree = g_Collision.tree;
    if (instance->m_collisionTreeSerial == tree->Serial() && instance->m_collisionLeaf &&
        tree->RemoveFromLeaf(instance->m_collisionLeaf, instance))
        return;
    if (!tree->Remove(rect, instance)) tree->Remove(tree->RootCover(), instance);
}

void InsertEntry(CInstance* instance) {
    Tree()->Insert(RTreeBranch{BoxRect(instance->i_bbox), nullptr, instance}, 0);
    instance->m_Instflags |= INSTANCE_IN_TREE;
}

// Tracking's insertion: a box brought up to date without touching the tree.
void TrackInstance(CInstance* instance) {
    Tree();
    if (instance->m_Instflags & INSTANCE_BBOX_DIRTY) Compute_BoundingBox(instance, false);
    InsertEntry(instance);
}

}  // namespace

// ---------------------------------------------------------------------------
// Lists

void CollisionList_PushDirty(CInstance* instance) { PushFront(&g_Collision.dirty, instance, &CInstance::m_collisionDirty); }
void CollisionList_PushCheck(CInstance* instance) { PushFront(&g_Collision.check, instance, &CInstance::m_collisionCheck); }
void CollisionList_UnlinkDirty(CInstance* instance) { Unlink(instance, &CInstance::m_collisionDirty); }
void CollisionList_UnlinkCheck(CInstance* instance) { Unlink(instance, &CInstance::m_collisionCheck); }
void CollisionList_PushFront(CollisionList* list, CInstance* instance, CollisionLink CInstance::*link) {
    PushFront(list, instance, link);
}
void CollisionList_Unlink(CInstance* instance, CollisionLink CInstance::*link) { Unlink(instance, link); }

void CInstance::MarkCollisionDirty() {
    const CGameObject* object = m_pObject;
    if (!object) return;
    if ((object->m_flags & (OBJECT_IN_COLLISION_TREE | OBJECT_COLLISION_EVENTS)) || (m_Instflags & INSTANCE_SOLID)) {
        // The next flush reads the box and the scales, then removes the
        // entry from this leaf: start reading them now.
        __builtin_prefetch(&i_imagescalex);
        __builtin_prefetch(&i_bbox);
        __builtin_prefetch(&i_maskindex);
        if (const auto* leaf = reinterpret_cast<const char*>(m_collisionLeaf)) {
            __builtin_prefetch(leaf);
            __builtin_prefetch(leaf + 64);
            __builtin_prefetch(leaf + 128);
        }
        // Scripts mostly move instances in creation order, the room list's
        // order, and in a tree too large for the caches a move's update waits
        // on the instance, then its leaf pointer, then the leaf, then the
        // leaf's parent and the nodes above it, one after another. A move
        // starts those for the next three in the list, a step each: the
        // lines of the third (the first five hot lines and the leaf
        // pointer's), the leaf of the second (its pointer fetched by the move
        // before), and the nodes above the leaf of the next (the leaf fetched
        // by the move before; read only while the instance's leaf is a node
        // of this tree). Written out here: a helper with only fetches in it
        // counts as doing nothing, and the compiler drops its calls.
        const RTree* tree = g_Collision.tree;
        const CInstance* next = m_pNext;
        if (next && tree && tree->Root()->level >= RTREE_LARGE_FROM_LEVEL) {
            if (next->m_collisionTreeSerial == tree->Serial())
                if (const RTreeNode* nextLeaf = next->m_collisionLeaf)
                    for (const RTreeNode* up : {nextLeaf->parent, nextLeaf->above[0], nextLeaf->above[1]})
                        if (up) RTree_Prefetch(up);
            if (const CInstance* second = next->m_pNext) {
                if (const RTreeNode* secondLeaf = second->m_collisionLeaf) RTree_Prefetch(secondLeaf);
                if (const CInstance* third = second->m_pNext) {
                    const char* hot = Instance_HotLine(third);
                    for (int32_t line = 0; line < 5; ++line) __builtin_prefetch(hot + 64 * line);
                    __builtin_prefetch(&third->m_collisionLeaf);
                }
            }
        }
        CollisionList_PushDirty(this);
    }
    if (object->m_flags & OBJECT_COLLISION_EVENTS) CollisionList_PushCheck(this);
}

// ---------------------------------------------------------------------------
// Entries

bool Collision_Qualifies(const CInstance* instance) {
    const CGameObject* object = instance->m_pObject;
    if (!object || !(object->m_flags & OBJECT_MAY_ENTER_TREE)) return false;
    if (g_Collision.rollback && (instance->m_Instflags & INSTANCE_MANAGED)) return false;
    return (object->m_flags & (OBJECT_IN_COLLISION_TREE | OBJECT_COLLISION_EVENTS)) ||
           (instance->m_Instflags & INSTANCE_SOLID) || g_CollisionAllTracked;
}

void Collision_FlushDirty() {
    // A walk holds the tree (its callbacks may run a query of their own):
    // the queued boxes wait for the next flush after it.
    if (g_Collision.walking > 0) return;
    while (CInstance* instance = g_Collision.dirty.m_pFirst) {
        CollisionList_UnlinkDirty(instance);
        if (!Skipped(instance)) Compute_BoundingBox(instance, true);
    }
}

void Collision_UpdateInstance(CInstance* instance, const InstanceBBox& oldBox) {
    const bool inTree = instance->m_Instflags & INSTANCE_IN_TREE;
    if (!(inTree || !Skipped(instance)) || !Collision_Qualifies(instance)) return;
    if (g_Collision.walking > 0) {
        // The tree must not change under a walk: the next flush moves the
        // entry (found through the root's cover, the box being new already).
        CollisionList_PushDirty(instance);
        return;
    }
    Tree();
    if (inTree) RemoveEntry(instance, BoxRect(oldBox));
    InsertEntry(instance);
}

void Collision_AddInstance(CInstance* instance) {
    Tree();
    Compute_BoundingBox(instance, true);
    if (instance->m_pObject && (instance->m_pObject->m_flags & OBJECT_COLLISION_EVENTS))
        CollisionList_PushCheck(instance);
}

void CInstance::RemoveFromCollision() {
    // Only the instance's own fields are read unless it has something to
    // leave: a collector thread deleting an instance taken out before must
    // not touch the shared state.
    if ((m_Instflags & INSTANCE_IN_TREE) && g_Collision.tree) {
        if (g_Collision.walking > 0 && m_pObject) {
            // A walk holds the tree: the entry leaves when it ends. (Deletion
            // calls this again once the instance has no object: it goes then.)
            if (std::find(s_leaving.begin(), s_leaving.end(), this) == s_leaving.end()) s_leaving.push_back(this);
        } else {
            if (!s_leaving.empty())
                s_leaving.erase(std::remove(s_leaving.begin(), s_leaving.end(), this), s_leaving.end());
            RemoveEntry(this, BoxRect(i_bbox));
            m_Instflags &= ~INSTANCE_IN_TREE;
        }
    }
    if (m_collisionDirty.m_pList) CollisionList_UnlinkDirty(this);
    if (m_collisionCheck.m_pList) CollisionList_UnlinkCheck(this);
}

// ---------------------------------------------------------------------------
// Resets and rebuilds

bool Collision_HasTree() { return g_Collision.tree != nullptr; }

void Collision_DestroyTree() {
    s_leaving.clear();
    delete g_Collision.tree;
    g_Collision.tree = nullptr;
}

void Collision_ResetTree() {
    Collision_DestroyTree();
    g_Collision.tree = NewTree();
    EmptyList(&g_Collision.dirty, &CInstance::m_collisionDirty);
    EmptyList(&g_Collision.check, &CInstance::m_collisionCheck);
}

void Collision_RebuildTree(bool untrackAll) {
    Collision_DestroyTree();
    g_Collision.tree = NewTree();
    CRoom* room = Run_Room;
    if (!room) return;
    if (untrackAll)
        for (int32_t i = 0; i < ObjectCount; ++i)
            if (CGameObject* object = Object_Data(i)) object->m_flags &= ~OBJECT_IN_COLLISION_TREE;
    for (CInstance* instance = room->m_active.m_pFirst; instance; instance = instance->m_pNext) {
        instance->m_Instflags &= ~INSTANCE_IN_TREE;
        instance->m_Instflags |= INSTANCE_BBOX_DIRTY;
        instance->MarkCollisionDirty();
        if (!(instance->m_Instflags & g_Collision.skipMask) && instance->m_pObject &&
            (instance->m_pObject->m_flags & OBJECT_MAY_ENTER_TREE))
            Compute_BoundingBox(instance, true);
    }
    for (CInstance* instance = room->m_deactivated.m_pFirst; instance; instance = instance->m_pNext)
        instance->m_Instflags &= ~INSTANCE_IN_TREE;
}

void Collision_ExcludeManaged() {
    g_Collision.skipMask |= INSTANCE_MANAGED;
    Collision_RebuildTree(true);
}

void Collision_IncludeManaged() {
    g_Collision.skipMask &= ~INSTANCE_MANAGED;
    Collision_RebuildTree(true);
}

// ---------------------------------------------------------------------------
// Tracking

void Collision_TrackObject(CGameObject* object) {
    object->MarkInCollisionTree();
    for (ObjectInstanceNode* node = object->m_instancesWithDescendants.m_pFirst; node; node = node->m_pNext) {
        CInstance* instance = node->m_pInstance;
        if (!(instance->m_Instflags & g_Collision.skipMask)) TrackInstance(instance);
    }
}

void Collision_TrackAll() {
    g_CollisionAllTracked = true;
    for (int32_t i = 0; i < ObjectCount; ++i) {
        CGameObject* object = Object_Data(i);
        if (!object || (object->m_flags & (OBJECT_IN_COLLISION_TREE | OBJECT_COLLISION_EVENTS))) continue;
        object->m_flags |= OBJECT_IN_COLLISION_TREE;
        for (ObjectInstanceNode* node = object->m_instances.m_pFirst; node; node = node->m_pNext) {
            CInstance* instance = node->m_pInstance;
            if (!(instance->m_Instflags & g_Collision.skipMask) && Sprite_Data(Instance_CollisionSprite(instance)))
                TrackInstance(instance);
        }
    }
}

// ---------------------------------------------------------------------------
// Walks

namespace {

// The entries that left during the walks go, in the order they left.
void LeaveAfterWalk() {
    std::vector<CInstance*> leaving;
    leaving.swap(s_leaving);
    for (CInstance* instance : leaving) {
        if (!(instance->m_Instflags & INSTANCE_IN_TREE) || !g_Collision.tree) continue;
        RemoveEntry(instance, BoxRect(instance->i_bbox));
        instance->m_Instflags &= ~INSTANCE_IN_TREE;
    }
}

struct WalkGuard {
    WalkGuard() { ++g_Collision.walking; }
    ~WalkGuard() {
        if (--g_Collision.walking == 0 && !s_leaving.empty()) LeaveAfterWalk();
    }
};

}  // namespace

int Collision_Search(const RTreeRect& rect, int (*callback)(CInstance*, void*), void* context) {
    RTree* tree = Tree();
    WalkGuard guard;
    int32_t count = 0;
    return tree->Search(tree->Root(), rect, &count, callback, context);
}

int Collision_SearchLine(float x1, float y1, float x2, float y2, int (*callback)(CInstance*, void*), void* context) {
    RTree* tree = Tree();
    WalkGuard guard;
    int32_t count = 0;
    // From the endpoint with the smaller x (the second one when they are equal).
    if (x1 < x2) return tree->SearchLine(tree->Root(), x1, y1, x2 - x1, y2 - y1, &count, callback, context);
    return tree->SearchLine(tree->Root(), x2, y2, x1 - x2, y1 - y2, &count, callback, context);
}

void Collision_RefreshSpriteInstances(int32_t sprite) {
    if (Run_Room == nullptr) return;
    for (RoomInstanceList* list : {&Run_Room->m_active, &Run_Room->m_deactivated}) {
        for (CInstance* inst = list->m_pFirst; inst != nullptr; inst = inst->m_pNext) {
            if (inst->i_spriteindex != sprite) continue;
            inst->m_Instflags |= INSTANCE_BBOX_DIRTY;
            inst->MarkCollisionDirty();
        }
    }
}
