#include "runtime/Files/Instance/CollisionTestSupport.h"
#include "runtime/Files/Object/ObjectTestSupport.h"

#include "Instance/Instance_Collision.h"
#include "Instance/Instance_CollisionTree.h"
#include "Run/Run_Step.h"

#include <cmath>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace objtest {
namespace {

// o_A (0) has a Collision event with o_B (1), hook A; o_B one with o_A,
// hook B; o_C (2) one with itself, hook C, and its sprite has two precise
// frames.
struct CollisionPhase : World {
    void SetUp() override {
        World::SetUp();
        Collision_ResetTree();
        m_box = colltest::MaskSprite({}, 0, 0, SPRITE_COLLISION_BOX, 10, 10);
        m_twoFrames = colltest::MaskSprite({{"##", "##"}, {"##", "##"}});
    }
    void TearDown() override {
        g_Collision.rollback = false;
        World::TearDown();
        Collision_ResetTree();
    }
    // stepping: o_A and o_B also have a Step event, hook D.
    void Load(bool solidB = false, bool managed = false, bool stepping = false) {
        Pack::Object a, b, c;
        a.name = "o_A";
        a.sprite = m_box;
        a.managed = managed;
        a.events = {Event(EVENT_COLLISION, 1, CodeA())};
        b.name = "o_B";
        b.sprite = m_box;
        b.solid = solidB;
        b.managed = managed;
        b.events = {Event(EVENT_COLLISION, 0, CodeB())};
        c.name = "o_C";
        c.sprite = m_twoFrames;
        c.events = {Event(EVENT_COLLISION, 2, CodeC())};
        if (stepping)
            for (Pack::Object* o : {&a, &b}) o->events.push_back(Event(EVENT_STEP, 0, CodeD()));
        ASSERT_TRUE(LoadObjects({a, b, c}));
        ObjectLists();
        Collision_RebuildTree(true);
    }
    // Runs the phase; the hooks that ran, in order.
    std::vector<int32_t> Step() {
        m_log.clear();
        HandleCollision();
        std::vector<int32_t> hooks;
        for (const Ran& r : m_log) hooks.push_back(r.hook);
        return hooks;
    }
    int32_t m_box = -1, m_twoFrames = -1;
};

TEST_F(CollisionPhase, APairIsHandledOnceAStepAndKeepsTouchingWhileItRests) {
    Load();
    CInstance* a = m_room->CreateInstance(0, 0, 0);
    CInstance* b = m_room->CreateInstance(1, 5, 5);
    ASSERT_NE(b, nullptr);
    // Both are on the check list: one pair, found from B's side (the most
    // recent entry); B's event, then A's.
    EXPECT_EQ(Step(), (std::vector<int32_t>{1, 0}));
    // Nothing moves: the partner put back on the check list finds it again.
    EXPECT_EQ(Step(), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(Step(), (std::vector<int32_t>{1, 0}));
    // Apart: nothing more.
    a->SetPosition(100, 100);
    EXPECT_EQ(Step(), (std::vector<int32_t>{}));
    EXPECT_EQ(Step(), (std::vector<int32_t>{}));
    // A moves onto the resting B: A's event, then B's.
    a->SetPosition(8, 8);
    EXPECT_EQ(Step(), (std::vector<int32_t>{0, 1}));
}

TEST_F(CollisionPhase, SolidPartnersStandBackDuringTheEventsThenMoveOn) {
    Load(true);
    CInstance* b = m_room->CreateInstance(1, 20, 0);
    CInstance* a = m_room->CreateInstance(0, 0, 0);
    b->i_xprevious = 20;
    HandleCollision();
    std::vector<float> seen;
    m_hooks[0] = [&](CInstance* self, CInstance*) { seen.push_back(self->i_x); };
    // A moves from 0 into B at 14, heading right by 4 a step.
    a->i_xprevious = 0;
    a->SetPosition(14, 0);
    a->SetHspeed(4);
    EXPECT_EQ(Step(), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(seen, (std::vector<float>{0.0f}));
    // Moving on by 4 from 0 does not meet B: A stays at 4.
    EXPECT_EQ(a->i_x, 4.0f);
    // Heading right by 14 it would meet B again: put back to its previous position.
    a->i_xprevious = 4;
    a->SetPosition(14, 0);
    a->SetHspeed(14);
    Step();
    EXPECT_EQ(a->i_x, 4.0f);
    EXPECT_EQ(b->i_x, 20.0f);
}

TEST_F(CollisionPhase, AnimatedPreciseMasksAreCheckedEveryStep) {
    Load();
    CInstance* c1 = m_room->CreateInstance(2, 0, 0);
    m_room->CreateInstance(2, 1, 1);
    EXPECT_EQ(Step(), (std::vector<int32_t>{2, 2}));
    EXPECT_EQ(Step(), (std::vector<int32_t>{2, 2}));
    EXPECT_NE(c1->m_collisionCheck.m_pList, nullptr);
    // With one frame it is checked only after changes (and through its partner).
    Sprite_Data(m_twoFrames)->m_numb = 1;
    Step();
    c1->SetPosition(50, 50);
    Step();
    EXPECT_EQ(Step(), (std::vector<int32_t>{}));
}

TEST_F(CollisionPhase, AnInstanceDeactivatedByAnEarlierPairIsSkipped) {
    Load();
    CInstance* a = m_room->CreateInstance(0, 0, 0);
    m_room->CreateInstance(1, 2, 2);
    m_room->CreateInstance(1, 4, 4);
    // The second B's pair with A is found first: A's event deactivates A.
    m_hooks[0] = [&](CInstance* self, CInstance*) { self->Deactivate(); };
    EXPECT_EQ(Step(), (std::vector<int32_t>{1, 0}));
    a->Activate();
    m_room->ApplyActivationChanges();
}

TEST_F(CollisionPhase, TheManagedPassTestsManagedPairsDirectlyWhileARollbackGameRuns) {
    Load(false, true);
    m_room->CreateInstance(0, 0, 0);
    m_room->CreateInstance(1, 5, 5);
    Collision_ExcludeManaged();
    g_Collision.rollback = true;
    EXPECT_EQ(Step(), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(Step(), (std::vector<int32_t>{0, 1}));
    // I is taken up once: deactivated by its event with the first partner,
    // it still meets the second.
    CInstance* i = InstancesOf(0)[0];
    m_room->CreateInstance(1, 2, 2);
    m_hooks[0] = [&](CInstance* self, CInstance*) { self->Deactivate(); };
    EXPECT_EQ(Step(), (std::vector<int32_t>{0, 1, 0, 1}));
    i->Activate();
    m_room->ApplyActivationChanges();
    g_Collision.rollback = false;
    Collision_IncludeManaged();
}

// Many pairs: events come in the check list's order, and for one searched
// instance in the order of its tree walk, as a search by search replay of
// the check list finds them. The instances move directly, or by their Step
// events (the step walk then fetches ahead); the larger tree outgrows the
// caches, where the walks and the moves fetch instances and nodes ahead. A
// tree rebuilt from the room leaves the instances still to be placed with
// their leaves in the dropped tree while the new one grows large.
void ManyPairs(CollisionPhase& t, int32_t count, bool byStep, bool rebuilt = false) {
    t.Load(false, false, byStep);
    const float side = 160.0f * std::sqrt(static_cast<float>(count) / 300.0f);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> pos(0.0f, side), step(-6.0f, 6.0f);
    std::vector<CInstance*> all;
    for (int i = 0; i < count; ++i) all.push_back(t.m_room->CreateInstance(i % 2, pos(rng), pos(rng)));
    if (rebuilt) Collision_RebuildTree(true);
    if (byStep || rebuilt) { ASSERT_GE(g_Collision.tree->Root()->level, RTREE_LARGE_FROM_LEVEL); }
    const auto move = [&](CInstance* i) {
        if (rng() % 3 == 0) i->SetPosition(i->i_x + step(rng), i->i_y + step(rng));
    };
    std::vector<CInstance*> stepped;
    t.m_hooks[3] = [&](CInstance* self, CInstance*) {
        stepped.push_back(self);
        move(self);
    };
    using Meeting = std::pair<int32_t, int32_t>;
    std::vector<Meeting> got;
    const auto record = [&](CInstance* self, CInstance* other) { got.emplace_back(self->i_id, other->i_id); };
    t.m_hooks[0] = record;
    t.m_hooks[1] = record;
    const auto hasEvent = [](CInstance* self, CInstance* other) {
        return self->m_pObject->HasEvent(EVENT_COLLISION, other->i_objectindex);
    };
    for (int frame = 0; frame < 6; ++frame) {
        if (byStep) {
            stepped.clear();
            HandleStep(0);
            std::vector<CInstance*> listed = World::InstancesOf(0), ofB = World::InstancesOf(1);
            listed.insert(listed.end(), ofB.begin(), ofB.end());
            ASSERT_EQ(stepped, listed) << frame;
        } else {
            for (CInstance* i : all) move(i);
        }
        Collision_FlushDirty();
        std::vector<Meeting> expected;
        std::set<CInstance*> searched;
        std::vector<std::pair<CInstance*, CInstance*>> pairs;
        for (CInstance* q = g_Collision.check.m_pFirst; q; q = q->m_collisionCheck.m_pNext) {
            std::vector<CInstance*> walk;
            const InstanceBBox& b = q->i_bbox;
            Collision_Search(
                RTree_Normalise(b.left, b.top, b.right, b.bottom),
                [](CInstance* c, void* into) {
                    static_cast<std::vector<CInstance*>*>(into)->push_back(c);
                    return 1;
                },
                &walk);
            for (CInstance* c : walk)
                if (c != q && !searched.count(c) && (hasEvent(q, c) || hasEvent(c, q))) pairs.emplace_back(q, c);
            searched.insert(q);
        }
        for (const auto& [a, b] : pairs) {
            if (!Collision_Instance(a, b, true)) continue;
            if (hasEvent(a, b)) expected.emplace_back(a->i_id, b->i_id);
            if (hasEvent(b, a)) expected.emplace_back(b->i_id, a->i_id);
        }
        got.clear();
        HandleCollision();
        EXPECT_GT(got.size(), 20u) << frame;
        EXPECT_EQ(got, expected) << frame;
    }
    t.m_hooks[3] = nullptr;
}

TEST_F(CollisionPhase, ManyPairsComeInCheckListOrderThenWalkOrder) { ManyPairs(*this, 300, false); }
TEST_F(CollisionPhase, ManyPairsMovedByStepEventsOverALargeTree) { ManyPairs(*this, 5000, true); }
TEST_F(CollisionPhase, ManyPairsMovedDirectlyOverALargeTreeRebuiltFromTheRoom) { ManyPairs(*this, 5000, false, true); }

}  // namespace
}  // namespace objtest
