// The collision event phase: the instances on the collision check list find
// their partners through the collision tree; every pair found is handled
// after all searches (so that event code cannot disturb a tree walk):
// solid partners are put back, both Collision events run, and solid ones
// move on. While a rollback game runs, the managed object pairs are tested
// directly as well.
#include "Run/Run_Step.h"
#include "Debug/Profiler.h"

#include "Instance/Instance_Types.h"
#include "Instance/Instance_Collision.h"
#include "Instance/Instance_CollisionTree.h"
#include "MemoryManager.h"
#include "Object/Object_Class.h"
#include "Object/Object_Event.h"
#include "Object/Object_Main.h"
#include "Sprite/Sprite_Class.h"

#include <initializer_list>
#include <utility>
#include <vector>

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

// The searches of one phase. They run in the spatial order of the searched
// boxes, so that consecutive walks meet the tree's nodes still cached, and
// only gather the overlapping entries; a flat pass over those then keeps
// the pairs either object has a Collision event for, fetching candidates
// ahead (the walks would wait on each one in turn), and the pairs are put
// back into the check list's order, which fixes the order of the events.
struct FoundPair {
    int32_t query;  // position of the query instance in the check list
    CInstance* candidate;
};
// Spatial key (high half) and position in the check list (low half).
std::vector<uint64_t> s_order, s_orderScratch;
std::vector<FoundPair> s_found;
// By position in the check list: the instance, its box and its object.
std::vector<CInstance*> s_queries;
std::vector<RTreeRect> s_boxes;
std::vector<const RTreeNode*> s_leaves;  // the leaf holding the instance's entry (or null)
std::vector<CGameObject*> s_objects;
std::vector<int32_t> s_objectIndices;
std::vector<int32_t> s_firstPair;
int32_t s_querySeq = 0;

// Each overlapping entry of the searched instance's box but the instance's own.
int Collision_PairCallback(CInstance* candidate, void* context) {
    if (candidate != static_cast<CInstance*>(context)) s_found.push_back(FoundPair{s_querySeq, candidate});
    return 1;
}

// Keeps, in order, the pairs where either object has a Collision event for
// the other. A candidate searched before the query instance in this phase
// (it comes earlier in the check list) found the pair from its own side.
void KeepEventPairs() {
    constexpr size_t kAhead = 16;
    const size_t n = s_found.size();
    size_t kept = 0;
    for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n) __builtin_prefetch(&s_found[i + kAhead].candidate->m_CollisionStamp);
        const FoundPair f = s_found[i];
        const CInstance* candidate = f.candidate;
        CGameObject* candidateObject;
        int32_t candidateIndex;
        if (candidate->m_CollisionStamp == s_phase.stamp) {
            const int32_t seq = candidate->m_collisionSeq;
            if (seq < f.query) continue;
            candidateObject = s_objects[static_cast<size_t>(seq)];
            candidateIndex = s_objectIndices[static_cast<size_t>(seq)];
        } else {
            candidateObject = candidate->m_pObject;
            candidateIndex = candidate->i_objectindex;
        }
        CGameObject* queryObject = s_objects[static_cast<size_t>(f.query)];
        const int32_t queryIndex = s_objectIndices[static_cast<size_t>(f.query)];
        if (!(queryObject && queryObject->HasEvent(EVENT_COLLISION, candidateIndex)) &&
            !(candidateObject && candidateObject->HasEvent(EVENT_COLLISION, queryIndex)))
            continue;
        s_found[kept++] = f;
    }
    s_found.resize(kept);
}

// 16 bits of a coordinate's place within [lo, lo + span].
inline uint32_t Quantise(float v, float lo, float scale) {
    const float q = (v - lo) * scale;
    if (!(q > 0.0f)) return 0;  // below, or NaN
    return q >= 65535.0f ? 65535u : static_cast<uint32_t>(q);
}

// Interleaves the bits of two 16-bit values (x in the even bits).
inline uint32_t Interleave(uint32_t x, uint32_t y) {
    const auto spread = [](uint32_t v) {
        v = (v | (v << 8)) & 0x00FF00FFu;
        v = (v | (v << 4)) & 0x0F0F0F0Fu;
        v = (v | (v << 2)) & 0x33333333u;
        v = (v | (v << 1)) & 0x55555555u;
        return v;
    };
    return spread(x) | (spread(y) << 1);
}

// The searches' spatial key: the box centre's place on a Z-order curve over
// the tree's cover.
struct SpatialKey {
    RTreeRect cover;
    float sx, sy;
    SpatialKey() : cover(g_Collision.tree->RootCover()) {
        sx = cover.maxX > cover.minX ? 65535.0f / (cover.maxX - cover.minX) : 0.0f;
        sy = cover.maxY > cover.minY ? 65535.0f / (cover.maxY - cover.minY) : 0.0f;
    }
    uint32_t operator()(const RTreeRect& r) const {
        return Interleave(Quantise((r.minX + r.maxX) * 0.5f, cover.minX, sx),
                          Quantise((r.minY + r.maxY) * 0.5f, cover.minY, sy));
    }
};

// Sorts the searches by their spatial key (four byte passes).
void SortSearches() {
    const size_t n = s_order.size();
    s_orderScratch.resize(n);
    uint64_t* from = s_order.data();
    uint64_t* to = s_orderScratch.data();
    for (int shift = 32; shift < 64; shift += 8) {
        size_t offsets[257] = {};
        for (size_t i = 0; i < n; ++i) ++offsets[((from[i] >> shift) & 0xFF) + 1];
        for (int b = 0; b < 256; ++b) offsets[b + 1] += offsets[b];
        for (size_t i = 0; i < n; ++i) to[offsets[(from[i] >> shift) & 0xFF]++] = from[i];
        std::swap(from, to);
    }
    // Four passes leave the result where it started.
}

// Searches every query instance's box, in spatial order, then appends the
// pairs found to the pair array in check-list order (and, for one query,
// in the order of its walk).
void SearchAll() {
    const size_t n = s_order.size();
    if (n > 1) SortSearches();
    s_found.clear();
    // The records of later searches are fetched ahead, and so is the leaf
    // holding each searched instance's own entry, which its walk reaches.
    constexpr size_t kRecordsAhead = 16, kLeafAhead = 8;
    for (size_t i = 0; i < n; ++i) {
        if (i + kRecordsAhead < n) {
            const auto later = static_cast<size_t>(s_order[i + kRecordsAhead] & 0xFFFFFFFFu);
            __builtin_prefetch(&s_boxes[later]);
            __builtin_prefetch(&s_queries[later]);
            __builtin_prefetch(&s_leaves[later]);
        }
        if (i + kLeafAhead < n)
            if (const RTreeNode* leaf = s_leaves[static_cast<size_t>(s_order[i + kLeafAhead] & 0xFFFFFFFFu)])
                RTree_Prefetch(leaf);
        const auto seq = static_cast<size_t>(s_order[i] & 0xFFFFFFFFu);
        s_querySeq = static_cast<int32_t>(seq);
        Collision_Search(s_boxes[seq], Collision_PairCallback, s_queries[seq]);
    }
    KeepEventPairs();
    // A stable counting sort of the pairs by their query's position.
    s_firstPair.assign(n + 1, 0);
    for (const FoundPair& f : s_found) ++s_firstPair[static_cast<size_t>(f.query) + 1];
    for (size_t i = 0; i < n; ++i) s_firstPair[i + 1] += s_firstPair[i];
    const int32_t total = static_cast<int32_t>(s_found.size());
    if (s_phase.capacity < total) {
        int32_t grown = s_phase.capacity;
        while (grown < total) grown = 2 * (grown > 32 ? grown : 32);
        s_phase.pairs =
            static_cast<CollisionPair*>(MM_REALLOC(s_phase.pairs, sizeof(CollisionPair) * static_cast<size_t>(grown)));
        s_phase.capacity = grown;
    }
    for (const FoundPair& f : s_found) {
        const auto q = static_cast<size_t>(f.query);
        s_phase.pairs[s_firstPair[q]++] = CollisionPair{s_queries[q], f.candidate};
    }
    s_phase.count = total;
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
    // Each instance is taken up once: after that only the test refuses it
    // (destroyed or pending), so one its event deactivates meets the rest.
    for (ObjectInstanceNode* i = first->m_instances.m_pFirst; i; i = i->m_pNext) {
        CInstance* a = i->m_pInstance;
        if (a->m_Instflags & INSTANCE_SKIP_EVENTS) continue;
        for (ObjectInstanceNode* j = second->m_instances.m_pFirst; j; j = j->m_pNext) {
            CInstance* b = j->m_pInstance;
            if (b->m_Instflags & INSTANCE_SKIP_EVENTS) continue;
            if (Collision_Instance(a, b, true)) HandleMeeting(a, b);
        }
    }
}

}  // namespace

void HandleCollision() {
    ProfileScope profile(kProfHandleCollision);
    s_phase.count = 0;
    CollisionList keep;
    if (g_Collision.tree) {
        Collision_FlushDirty();
        s_order.clear();
        s_queries.clear();
        s_boxes.clear();
        s_leaves.clear();
        s_objects.clear();
        s_objectIndices.clear();
        const SpatialKey spatialKey;
        const uint32_t serial = g_Collision.tree->Serial();
        for (CInstance* instance = g_Collision.check.m_pFirst; instance;) {
            CInstance* next = instance->m_collisionCheck.m_pNext;
            if (instance->m_Instflags & INSTANCE_SKIP_EVENTS) {
                CollisionList_UnlinkCheck(instance);
                instance = next;
                continue;
            }
            const auto seq = static_cast<int32_t>(s_queries.size());
            const InstanceBBox& box = instance->i_bbox;
            const RTreeRect rect = RTree_Normalise(box.left, box.top, box.right, box.bottom);
            s_queries.push_back(instance);
            s_boxes.push_back(rect);
            s_leaves.push_back(instance->m_collisionTreeSerial == serial ? instance->m_collisionLeaf : nullptr);
            s_objects.push_back(instance->m_pObject);
            s_objectIndices.push_back(instance->i_objectindex);
            s_order.push_back((static_cast<uint64_t>(spatialKey(rect)) << 32) | static_cast<uint32_t>(seq));
            instance->m_collisionSeq = seq;
            CollisionList_UnlinkCheck(instance);
            // Animated precise masks change without moving: checked every step.
            if (instance->m_Instflags & INSTANCE_PRECISE) {
                const CSprite* sprite = Sprite_Data(Instance_CollisionSprite(instance));
                if (sprite && sprite->m_numb >= 2) CollisionList_PushFront(&keep, instance, &CInstance::m_collisionCheck);
            }
            instance->m_CollisionStamp = s_phase.stamp;
            instance = next;
        }
        SearchAll();
    }
    ++s_phase.stamp;
    while (CInstance* instance = g_Collision.check.m_pFirst) CollisionList_UnlinkCheck(instance);
    while (CInstance* instance = keep.m_pFirst) CollisionList_PushCheck(instance);
    // Each pair's test reads both instances' flags, boxes and masks: fetched
    // a few pairs ahead (events run in between may move instances, not free them).
    constexpr int32_t kPairsAhead = 8;
    for (int32_t i = 0; i < s_phase.count; ++i) {
        if (i + kPairsAhead < s_phase.count) {
            const CollisionPair& later = s_phase.pairs[i + kPairsAhead];
            for (const CInstance* instance : {later.query, later.candidate}) {
                __builtin_prefetch(&instance->m_Instflags);
                __builtin_prefetch(&instance->i_bbox);
                __builtin_prefetch(&instance->i_maskindex);
            }
        }
        Collision_HandlePair(s_phase.pairs[i]);
    }
    if (g_Collision.rollback) CollisionPairSet_ForEach(ManagedPair, nullptr);
}
