#include "Instance/Instance_CollisionTree.h"

#include "runtime/Files/Instance/CollisionTestSupport.h"
#include "runtime/Files/Object/ObjectTestSupport.h"
#include "Instance/Instance_Collision.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <vector>

namespace {

// The tree never reads what its entries point to: small numbers serve.
CInstance* Fake(int32_t n) { return reinterpret_cast<CInstance*>(static_cast<uintptr_t>(n + 1) * 16); }

void Put(RTree* tree, int32_t n, RTreeRect r) { tree->Insert(RTreeBranch{r, nullptr, Fake(n)}, 0); }

int Collect(CInstance* instance, void* context) {
    static_cast<std::set<CInstance*>*>(context)->insert(instance);
    return 1;
}

std::set<CInstance*> Found(RTree* tree, RTreeRect r) {
    std::set<CInstance*> found;
    int32_t count = 0;
    EXPECT_EQ(tree->Search(tree->Root(), r, &count, Collect, &found), 1);
    EXPECT_EQ(count, static_cast<int32_t>(found.size()));
    return found;
}

int32_t LineCount(RTree* tree, float x0, float y0, float dx, float dy) {
    int32_t count = 0;
    tree->SearchLine(tree->Root(), x0, y0, dx, dy, &count, nullptr, nullptr);
    return count;
}

// Every node below holds at least the minimum fill and covers its entries.
void CheckNode(const RTreeNode* node, bool root, int32_t* leaves) {
    if (!root) {
        EXPECT_GE(node->count, RTREE_MIN_FILL);
    }
    EXPECT_LE(node->count, RTREE_MAX_ENTRIES);
    for (int32_t i = 0; i < node->count; ++i) {
        const RTreeBranch& b = node->branch[i];
        if (node->level == 0) {
            ++*leaves;
            continue;
        }
        ASSERT_EQ(b.child->level, node->level - 1);
        for (int32_t k = 0; k < b.child->count; ++k) {
            const RTreeRect& c = b.child->branch[k].rect;
            EXPECT_TRUE(c.minX >= b.rect.minX && c.maxX <= b.rect.maxX && c.minY >= b.rect.minY && c.maxY <= b.rect.maxY);
        }
        CheckNode(b.child, false, leaves);
    }
}

TEST(CollisionTree, Cases) {
    // An empty tree: a leaf root, a search that completes with nothing.
    {
        RTree tree;
        EXPECT_EQ(tree.Root()->level, 0);
        int32_t count = 0;
        EXPECT_EQ(tree.Search(tree.Root(), RTreeRect{-1e9f, -1e9f, 1e9f, 1e9f}, &count, nullptr, nullptr), 1);
        EXPECT_EQ(count, 0);
    }
    // The seventh entry splits the leaf; the root grows a level with two entries.
    {
        RTree tree;
        for (int32_t i = 0; i < 6; ++i) Put(&tree, i, RTreeRect{i * 10.0f, 0, i * 10.0f + 5, 5});
        EXPECT_EQ(tree.Root()->level, 0);
        EXPECT_EQ(tree.Root()->count, 6);
        Put(&tree, 6, RTreeRect{60, 0, 65, 5});
        ASSERT_EQ(tree.Root()->level, 1);
        ASSERT_EQ(tree.Root()->count, 2);
        EXPECT_GE(tree.Root()->branch[0].child->count, 2);
        EXPECT_GE(tree.Root()->branch[1].child->count, 2);
        EXPECT_EQ(tree.Root()->branch[0].child->count + tree.Root()->branch[1].child->count, 7);
        EXPECT_EQ(Found(&tree, RTreeRect{-100, -100, 100, 100}).size(), 7u);
    }
    // Touching rectangles overlap in the rectangle search.
    {
        RTree tree;
        Put(&tree, 0, RTreeRect{0, 0, 10, 10});
        EXPECT_EQ(Found(&tree, RTreeRect{10, 10, 20, 20}).size(), 1u);
        EXPECT_EQ(Found(&tree, RTreeRect{10.01f, 0, 20, 20}).size(), 0u);
    }
    // The line search counts boxes one wider and taller at their maximum sides.
    {
        RTree tree;
        Put(&tree, 0, RTreeRect{0, 0, 10, 10});
        EXPECT_EQ(LineCount(&tree, -5, 10.5f, 20, 0), 1);
        EXPECT_EQ(Found(&tree, RTreeRect{-5, 10.5f, 15, 10.5f}).size(), 0u);
        EXPECT_EQ(LineCount(&tree, 10.5f, -5, 0, 20), 1);  // vertical, within the wider edge
        EXPECT_EQ(LineCount(&tree, 11.0f, -5, 0, 20), 0);
        EXPECT_EQ(LineCount(&tree, -5, 11.0f, 20, 0), 0);
        EXPECT_EQ(LineCount(&tree, -10, -10, 30, 30), 1);  // diagonal through
        EXPECT_EQ(LineCount(&tree, -10, 20, 10, -31), 0);  // passes below-left of the corner
    }
    // Removal: an entry under an older rectangle is found through the root's cover.
    {
        RTree tree;
        for (int32_t i = 0; i < 20; ++i) Put(&tree, i, RTreeRect{i * 7.0f, i * 3.0f, i * 7.0f + 4, i * 3.0f + 4});
        EXPECT_FALSE(tree.Remove(RTreeRect{1000, 1000, 1001, 1001}, Fake(5)));
        EXPECT_FALSE(tree.Remove(tree.RootCover(), Fake(99)));  // not in the tree: nothing changes
        EXPECT_EQ(Found(&tree, tree.RootCover()).size(), 20u);
        EXPECT_TRUE(tree.Remove(tree.RootCover(), Fake(5)));
        EXPECT_EQ(Found(&tree, tree.RootCover()).count(Fake(5)), 0u);
        EXPECT_EQ(Found(&tree, tree.RootCover()).size(), 19u);
    }
    // Dissolving a node below the minimum fill, and the root collapsing.
    {
        RTree tree;
        for (int32_t i = 0; i < 7; ++i) Put(&tree, i, RTreeRect{i * 10.0f, 0, i * 10.0f + 5, 5});
        ASSERT_EQ(tree.Root()->level, 1);
        // Empty one child down to one entry: it dissolves, its entry is
        // reinserted, and the root left with one child becomes that child.
        RTreeNode* child = tree.Root()->branch[0].child;
        std::vector<CInstance*> members;
        for (int32_t i = 0; i < child->count; ++i) members.push_back(child->branch[i].data);
        for (size_t k = 0; k + 1 < members.size(); ++k) EXPECT_TRUE(tree.Remove(tree.RootCover(), members[k]));
        EXPECT_EQ(tree.Root()->level, 0);
        EXPECT_EQ(tree.Root()->count, 7 - static_cast<int32_t>(members.size()) + 1);
        EXPECT_EQ(Found(&tree, tree.RootCover()).count(members.back()), 1u);
    }
}

TEST(CollisionTree, RandomInsertsAndRemovesAgreeWithABruteForceSearch) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-500, 500), size(0, 40);
    RTree tree;
    std::vector<RTreeRect> rects(600);
    std::vector<bool> live(rects.size(), true);
    for (size_t i = 0; i < rects.size(); ++i) {
        const float x = pos(rng), y = pos(rng);
        rects[i] = RTreeRect{x, y, x + size(rng), y + size(rng)};
        Put(&tree, static_cast<int32_t>(i), rects[i]);
    }
    for (size_t i = 0; i < rects.size(); i += 3) {
        EXPECT_TRUE(tree.Remove(rects[i], Fake(static_cast<int32_t>(i))));
        live[i] = false;
    }
    int32_t leaves = 0;
    CheckNode(tree.Root(), true, &leaves);
    EXPECT_EQ(leaves, 400);
    for (int q = 0; q < 200; ++q) {
        const float x = pos(rng), y = pos(rng);
        const RTreeRect query{x, y, x + size(rng) * 3, y + size(rng) * 3};
        std::set<CInstance*> expected;
        for (size_t i = 0; i < rects.size(); ++i)
            if (live[i] && !(query.minX > rects[i].maxX || rects[i].minX > query.maxX || query.minY > rects[i].maxY ||
                             rects[i].minY > query.maxY))
                expected.insert(Fake(static_cast<int32_t>(i)));
        EXPECT_EQ(Found(&tree, query), expected);
    }
}

// Removal from the leaf the tree reported leaves the same tree, node for
// node and entry for entry, as removal by a walk down under the box.
std::map<CInstance*, RTreeNode*> s_leaves;
void RememberLeaf(CInstance* instance, RTreeNode* leaf, uint32_t) { s_leaves[instance] = leaf; }

void ExpectSameNodes(const RTreeNode* a, const RTreeNode* b) {
    ASSERT_EQ(a->count, b->count);
    ASSERT_EQ(a->level, b->level);
    for (int32_t i = 0; i < a->count; ++i) {
        const RTreeBranch x = a->branch[i], y = b->branch[i];
        // Bit for bit, NaN included.
        ASSERT_EQ(std::memcmp(&x.rect, &y.rect, sizeof x.rect), 0);
        ASSERT_EQ(x.data, y.data);
        if (a->level > 0) {
            ASSERT_EQ(x.child->parent, a);
            ExpectSameNodes(x.child, y.child);
        }
    }
}

// With a box holding NaN in the tree (entry 0, which stays put), covers
// depend on the order of their unions and every removal walks to the root.
void RemoveFromLeavesAndWalkingDown(bool withNaN) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> pos(0, 300), size(0, 12), step(-4, 4);
    s_leaves.clear();
    RTree hooked, plain;
    hooked.SetPlacedHook(RememberLeaf);
    std::vector<RTreeRect> rects(500);
    const auto put = [&](size_t i) {
        hooked.Insert(RTreeBranch{rects[i], nullptr, Fake(static_cast<int32_t>(i))}, 0);
        plain.Insert(RTreeBranch{rects[i], nullptr, Fake(static_cast<int32_t>(i))}, 0);
    };
    for (size_t i = 0; i < rects.size(); ++i) {
        const float x = pos(rng), y = pos(rng);
        rects[i] = RTreeRect{x, y, x + size(rng), y + size(rng)};
        if (withNaN && i == 0) rects[i].minX = std::nanf("");
        put(i);
    }
    // Moves (out and back in under a new box), then removals down to a few
    // entries: dissolved nodes, reinsertion and the root giving way.
    for (int round = 0; round < 3000; ++round) {
        const size_t i = withNaN ? 1 + rng() % (rects.size() - 1) : rng() % rects.size();
        CInstance* entry = Fake(static_cast<int32_t>(i));
        ASSERT_TRUE(hooked.RemoveFromLeaf(s_leaves[entry], entry));
        ASSERT_TRUE(plain.Remove(rects[i], entry) || plain.Remove(plain.RootCover(), entry));
        const float dx = step(rng), dy = step(rng);
        rects[i] = RTreeRect{rects[i].minX + dx, rects[i].minY + dy, rects[i].maxX + dx, rects[i].maxY + dy};
        put(i);
        if (round % 100 == 0) ExpectSameNodes(hooked.Root(), plain.Root());
    }
    for (size_t i = withNaN ? 1 : 0; i + 3 < rects.size(); ++i) {
        CInstance* entry = Fake(static_cast<int32_t>(i));
        ASSERT_TRUE(hooked.RemoveFromLeaf(s_leaves[entry], entry));
        ASSERT_TRUE(plain.Remove(rects[i], entry) || plain.Remove(plain.RootCover(), entry));
        ASSERT_FALSE(hooked.RemoveFromLeaf(s_leaves[entry], entry));  // gone: nothing changes
        if (i % 50 == 0 || i + 10 > rects.size()) ExpectSameNodes(hooked.Root(), plain.Root());
    }
    EXPECT_EQ(hooked.Root()->parent, nullptr);
    EXPECT_NE(hooked.Serial(), plain.Serial());
}

TEST(CollisionTree, RemovalFromTheReportedLeafMatchesTheWalkDown) {
    RemoveFromLeavesAndWalkingDown(false);
    RemoveFromLeavesAndWalkingDown(true);
}

int StopAtFirst(CInstance*, void* context) {
    ++*static_cast<int*>(context);
    return 0;
}

TEST(CollisionTree, ACallbackStopsTheWalkAfterCounting) {
    RTree tree;
    for (int32_t i = 0; i < 30; ++i) Put(&tree, i, RTreeRect{0, 0, 1, 1});
    int calls = 0;
    int32_t count = 0;
    EXPECT_EQ(tree.Search(tree.Root(), RTreeRect{0, 0, 1, 1}, &count, StopAtFirst, &calls), 0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(count, 1);
}

}  // namespace

namespace objtest {
namespace {

struct CollisionUpkeep : World {
    void SetUp() override {
        World::SetUp();
        Collision_ResetTree();
        g_CollisionAllTracked = false;
        m_sprite = colltest::MaskSprite({}, 0, 0, SPRITE_COLLISION_BOX, 8, 8);
        Pack::Object plain, evented, solid;
        plain.name = "o_Plain";
        plain.sprite = m_sprite;
        evented.name = "o_Evented";
        evented.sprite = m_sprite;
        evented.events = {Event(EVENT_COLLISION, 1, CodeA())};
        solid.name = "o_Solid";
        solid.sprite = m_sprite;
        solid.solid = true;
        ASSERT_TRUE(LoadObjects({plain, evented, solid}));
        ObjectLists();
    }
    void TearDown() override {
        World::TearDown();
        Collision_ResetTree();
    }
    static bool OnDirty(CInstance* i) { return i->m_collisionDirty.m_pList != nullptr; }
    static bool OnCheck(CInstance* i) { return i->m_collisionCheck.m_pList != nullptr; }
    static int32_t TreeCount() {
        int32_t count = 0;
        RTree* tree = g_Collision.tree;
        tree->Search(tree->Root(), RTreeRect{-1e9f, -1e9f, 1e9f, 1e9f}, &count, nullptr, nullptr);
        return count;
    }
    int32_t m_sprite = -1;
};

TEST_F(CollisionUpkeep, MovingPutsInstancesOnTheListsTheirObjectsNeed) {
    CInstance* plain = m_room->CreateInstance(0, 0, 0);
    CInstance* evented = m_room->CreateInstance(1, 0, 0);
    CInstance* solid = m_room->CreateInstance(2, 0, 0);
    Collision_FlushDirty();
    while (CInstance* i = g_Collision.check.m_pFirst) CollisionList_UnlinkCheck(i);
    plain->SetPosition(5, 5);
    evented->SetPosition(5, 5);
    solid->SetPosition(5, 5);
    EXPECT_FALSE(OnDirty(plain));
    EXPECT_FALSE(OnCheck(plain));
    EXPECT_TRUE(OnDirty(evented));
    EXPECT_TRUE(OnCheck(evented));
    EXPECT_TRUE(OnDirty(solid));
    EXPECT_FALSE(OnCheck(solid));
    // The lists run most recent first.
    EXPECT_EQ(g_Collision.dirty.m_pFirst, solid);
    Collision_FlushDirty();
    EXPECT_EQ(g_Collision.dirty.m_pFirst, nullptr);
    EXPECT_FALSE(plain->m_Instflags & INSTANCE_IN_TREE);
    EXPECT_TRUE(evented->m_Instflags & INSTANCE_IN_TREE);
    EXPECT_TRUE(solid->m_Instflags & INSTANCE_IN_TREE);
    EXPECT_EQ(TreeCount(), 2);
    // The entry follows the box.
    std::set<CInstance*> found;
    Collision_Search(RTreeRect{12, 12, 12, 12}, Collect, &found);
    EXPECT_EQ(found, (std::set<CInstance*>{evented, solid}));
    evented->RemoveFromCollision();
    EXPECT_EQ(TreeCount(), 1);
    EXPECT_FALSE(OnCheck(evented));
}

int RefreshInside(CInstance* instance, void*) {
    instance->SetPosition(instance->i_x + 100, instance->i_y);
    Compute_BoundingBox(instance, true);
    return 1;
}

TEST_F(CollisionUpkeep, ABoxRefreshedDuringAWalkLeavesTheTreeAloneAndIsQueued) {
    std::vector<CInstance*> all;
    for (int i = 0; i < 40; ++i) all.push_back(m_room->CreateInstance(2, static_cast<float>(i * 10), 0));
    Collision_FlushDirty();
    Collision_Search(RTreeRect{-1e9f, -1e9f, 1e9f, 1e9f}, RefreshInside, nullptr);
    for (CInstance* i : all) EXPECT_TRUE(OnDirty(i));
    Collision_FlushDirty();
    std::set<CInstance*> found;
    Collision_Search(RTreeRect{100, 0, 100, 0}, Collect, &found);
    EXPECT_EQ(found, (std::set<CInstance*>{all[0]}));
    EXPECT_EQ(TreeCount(), 40);
}

// What a script run inside a walk (by an exact test's skeleton event) may
// do: move an instance and query again, take instances out of collision, or
// query an object that is not tracked yet. The walk meets every entry it
// started with once, the flush inside it returns, and the changes take
// effect after it.
struct InsideAWalk {
    std::vector<CInstance*> met;
    std::function<void()> once;
};

int DuringAWalk(CInstance* instance, void* context) {
    auto* walk = static_cast<InsideAWalk*>(context);
    walk->met.push_back(instance);
    if (walk->once) {
        auto once = std::move(walk->once);
        walk->once = nullptr;
        once();
    }
    return 1;
}

TEST_F(CollisionUpkeep, AFlushRemovalOrTrackingDuringAWalkWaitsForTheWalkToEnd) {
    const RTreeRect everywhere{-1e9f, -1e9f, 1e9f, 1e9f};
    std::vector<CInstance*> solids, plains;
    for (int i = 0; i < 40; ++i) solids.push_back(m_room->CreateInstance(2, static_cast<float>(i * 10), 0));
    for (int i = 0; i < 40; ++i) plains.push_back(m_room->CreateInstance(0, static_cast<float>(i * 10), 50));
    Collision_FlushDirty();
    ASSERT_EQ(TreeCount(), 40);
    const auto metOnce = [&](const InsideAWalk& walk) {
        std::vector<CInstance*> met = walk.met, expected = solids;
        std::sort(met.begin(), met.end());
        std::sort(expected.begin(), expected.end());
        return met == expected;
    };
    {
        SCOPED_TRACE("a move and a flush");
        InsideAWalk walk;
        walk.once = [&] {
            solids[0]->SetPosition(1000, 1000);
            Collision_FlushDirty();
        };
        Collision_Search(everywhere, DuringAWalk, &walk);
        EXPECT_TRUE(metOnce(walk));
        EXPECT_TRUE(OnDirty(solids[0]));
        Collision_FlushDirty();
        std::set<CInstance*> found;
        Collision_Search(RTreeRect{1004, 1004, 1004, 1004}, Collect, &found);
        EXPECT_EQ(found, (std::set<CInstance*>{solids[0]}));
    }
    {
        SCOPED_TRACE("instances leaving collision");
        InsideAWalk walk;
        walk.once = [&] {
            for (int i = 0; i < 30; ++i) solids[static_cast<size_t>(i)]->RemoveFromCollision();
        };
        Collision_Search(everywhere, DuringAWalk, &walk);
        EXPECT_TRUE(metOnce(walk));
        EXPECT_EQ(TreeCount(), 10);
        for (size_t i = 0; i < solids.size(); ++i)
            EXPECT_EQ((solids[i]->m_Instflags & INSTANCE_IN_TREE) != 0, i >= 30) << i;
        for (int i = 0; i < 30; ++i) solids[static_cast<size_t>(i)]->MarkCollisionDirty();
        Collision_FlushDirty();
        ASSERT_EQ(TreeCount(), 40);
    }
    {
        SCOPED_TRACE("a query naming an untracked object");
        InsideAWalk walk;
        CInstance* hit = nullptr;
        walk.once = [&] { hit = Command_CollisionRectangle(nullptr, 0, false, false, nullptr, 0, 50, 4, 54); };
        Collision_Search(everywhere, DuringAWalk, &walk);
        EXPECT_TRUE(metOnce(walk));
        EXPECT_EQ(hit, plains[0]);
        EXPECT_FALSE(Object_Data(0)->m_flags & OBJECT_IN_COLLISION_TREE);
        EXPECT_EQ(TreeCount(), 40);
        // The next query outside a walk tracks it.
        EXPECT_EQ(Command_CollisionRectangle(nullptr, 0, false, false, nullptr, 0, 50, 4, 54), plains[0]);
        EXPECT_EQ(TreeCount(), 80);
    }
    {
        SCOPED_TRACE("placement over all instances");
        InsideAWalk walk;
        bool free = true, empty = true;
        CInstance* placed = nullptr;
        walk.once = [&] {
            free = Command_PlaceFree(plains[0], 10, 0);
            empty = Command_PlaceEmpty(plains[0], -3, 10, 0);
            placed = Command_InstancePlace(plains[0], -3, nullptr, 10, 0);
        };
        Collision_Search(everywhere, DuringAWalk, &walk);
        EXPECT_FALSE(free);
        EXPECT_FALSE(empty);
        EXPECT_EQ(placed, solids[1]);
        EXPECT_FALSE(g_CollisionAllTracked);
    }
}

TEST_F(CollisionUpkeep, ASweepOfMoreThan250RebuildsTheTreeAndOf250RemovesOneByOne) {
    for (const int destroyed : {250, 251}) {
        std::vector<CInstance*> all;
        for (int i = 0; i < 300; ++i) all.push_back(m_room->CreateInstance(2, static_cast<float>(i), 0));
        Collision_FlushDirty();
        for (int i = 0; i < destroyed; ++i) all[static_cast<size_t>(i)]->m_Instflags |= INSTANCE_DESTROYED;
        ++g_InstanceDestroyMarks;
        m_room->RemoveDeadInstances();
        // A rebuild queues every survivor to be brought up to date again.
        const bool rebuilt = OnDirty(all.back());
        EXPECT_EQ(rebuilt, destroyed > 250) << destroyed;
        Collision_FlushDirty();
        EXPECT_EQ(TreeCount(), 300 - destroyed);
        for (CInstance* i = m_room->m_active.m_pFirst; i;) {
            CInstance* next = i->m_pNext;
            i->m_Instflags |= INSTANCE_DESTROYED;
            i = next;
        }
        ++g_InstanceDestroyMarks;
        m_room->RemoveDeadInstances();
    }
}

TEST_F(CollisionUpkeep, TrackingAnObjectOrEverythingInsertsItsInstances) {
    CInstance* plain = m_room->CreateInstance(0, 0, 0);
    m_room->CreateInstance(1, 50, 0);
    Collision_FlushDirty();
    EXPECT_EQ(TreeCount(), 1);
    Collision_TrackObject(Object_Data(0));
    EXPECT_TRUE(Object_Data(0)->m_flags & OBJECT_IN_COLLISION_TREE);
    EXPECT_TRUE(plain->m_Instflags & INSTANCE_IN_TREE);
    EXPECT_EQ(TreeCount(), 2);
    // Tracking everything adds nothing twice.
    Collision_TrackAll();
    EXPECT_TRUE(g_CollisionAllTracked);
    EXPECT_EQ(TreeCount(), 2);
    // A rebuild that untracks all keeps only what qualifies without tracking.
    g_CollisionAllTracked = false;
    Collision_RebuildTree(true);
    EXPECT_FALSE(Object_Data(0)->m_flags & OBJECT_IN_COLLISION_TREE);
    EXPECT_EQ(TreeCount(), 1);
}

}  // namespace
}  // namespace objtest
