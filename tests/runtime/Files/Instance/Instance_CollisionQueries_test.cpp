/*
 * Checks the collision commands against a plain loop over instances, and pins down the placement,
 * nearest and ordering rules. The fixture loads four small objects into a fresh world. The
 * randomised test scatters instances of the first three, asks a command for its hits, and compares
 * them as a set with what the per-instance collision methods report. The fixed tests use a few
 * boxes at known coordinates, so the answers can be worked out by hand. The collision tree and
 * option flags are globals, so set-up and tear-down reset them around each test.
 */
#include "runtime/Files/Instance/CollisionTestSupport.h"
#include "runtime/Files/Object/ObjectTestSupport.h"

#include "Code/VM_ExecException.h"
#include "Instance/Instance_Collision.h"
#include "Room/Room_Types.h"
#include "Support/Support_Data_StructuresList.h"

#include <random>
#include <set>

namespace objtest {
namespace {

// o_Box (0): 10 x 10 boxes; o_Mask (1): 8 x 8 random precise masks about
// their centre, turned now and then; o_Child (2): a child of o_Mask; o_Wall (3): solid boxes.
struct CollisionQueries : World {
    void SetUp() override {
        World::SetUp();
        Collision_ResetTree();
        g_CollisionAllTracked = false;
        // A fixed seed gives the same masks on each run, so a failing query number can be
        // reproduced.
        std::mt19937 rng(5);
        m_box = colltest::MaskSprite({}, 0, 0, SPRITE_COLLISION_BOX, 10, 10);
        m_mask = colltest::MaskSprite({colltest::RandomFrame(&rng, 8, 8, 0.4)}, 4, 4);
        Pack::Object box, mask, child, wall;
        box.name = "o_Box";
        box.sprite = m_box;
        mask.name = "o_Mask";
        mask.sprite = m_mask;
        child.name = "o_Child";
        child.sprite = m_mask;
        // Parent 1 is o_Mask's place in the list passed to LoadObjects below. Reordering that list
        // would break this link and the literal object indices used in the tests.
        child.parent = 1;
        wall.name = "o_Wall";
        wall.sprite = m_box;
        wall.solid = true;
        ASSERT_TRUE(LoadObjects({box, mask, child, wall}));
        ObjectLists();
    }
    void TearDown() override {
        World::TearDown();
        Collision_ResetTree();
        g_CollisionAllTracked = false;
        // The randomised test ends with this option on, so without the reset it would carry over
        // into whichever test runs next.
        g_IntegerCollision = false;
    }
    // Cycles through objects 0, 1 and 2, so o_Wall is never scattered. The turn and stretch cycles
    // overlap now and then: i = 17 gets both, as 17 % 4 is 1 and 17 % 5 is 2.
    void Scatter(int n) {
        std::mt19937 rng(9);
        std::uniform_real_distribution<float> pos(0, 200), angle(0, 360);
        for (int i = 0; i < n; ++i) {
            CInstance* inst = m_room->CreateInstance(i % 3, pos(rng), pos(rng));
            if (i % 4 == 1) inst->SetImageAngle(angle(rng));
            if (i % 5 == 2) inst->SetImageXScale(1.5f);
            m_all.push_back(inst);
        }
    }
    // Drains the list as well as reading it, so one list can serve query after query. The set
    // drops order and duplicates, so a hit listed twice would go unnoticed here.
    static std::set<CInstance*> Listed(CDS_List* list) {
        std::set<CInstance*> out;
        for (int32_t i = 0; i < list->Size(); ++i) out.insert(static_cast<CInstance*>(list->Get(i)->ptr));
        list->Clear();
        return out;
    }
    std::vector<CInstance*> m_all;
    int32_t m_box = -1, m_mask = -1;
};

TEST_F(CollisionQueries, TreeAndDirectWalkAgreeWithABruteForceCheckInBothStyles) {
    Scatter(90);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> pos(-10, 210), size(0, 40);
    CDS_List list;
    for (const bool integer : {false, true}) {
        g_IntegerCollision = integer;
        for (CInstance* i : m_all) {
            // Bounding boxes depend on the integer option, so those cached under the previous
            // setting must be recomputed after the switch.
            i->m_Instflags |= INSTANCE_BBOX_DIRTY;
            i->MarkCollisionDirty();
        }
        for (int q = 0; q < 60; ++q) {
            // The height runs from -20 to 20, so the corners often come in reverse: y1 = 50 with a
            // size of 5 gives y2 = 35.
            const float x1 = pos(rng), y1 = pos(rng), x2 = x1 + size(rng), y2 = y1 + size(rng) - 20;
            const bool precise = q % 2 == 0;
            // -3 takes in all instances; 1 is o_Mask and must also find its child o_Child, hence
            // the index range 1 to 2 in the brute-force filter.
            for (const int32_t target : {-3, 1}) {
                const auto brute = [&](auto test) {
                    std::set<CInstance*> out;
                    for (CInstance* i : m_all)
                        if ((target == -3 || (i->i_objectindex >= 1 && i->i_objectindex <= 2)) && test(i)) out.insert(i);
                    return out;
                };
                // Queries one instance id at a time and lets the hits pile up in the shared list.
                // The union must equal the answer to the single query for the whole target.
                const auto direct = [&](auto query) {
                    for (CInstance* i : m_all)
                        if (target == -3 || i->i_objectindex >= 1) query(i->i_id);
                    return Listed(&list);
                };
                const auto rect = [&](CInstance* i) { return i->CollisionRectangle(precise, x1, y1, x2, y2); };
                Command_CollisionRectangle(nullptr, target, precise, false, &list, x1, y1, x2, y2);
                EXPECT_EQ(Listed(&list), brute(rect)) << integer << " rect " << q;
                EXPECT_EQ(direct([&](int32_t id) {
                              Command_CollisionRectangle(nullptr, id, precise, false, &list, x1, y1, x2, y2);
                          }),
                          brute(rect));
                const auto line = [&](CInstance* i) { return i->CollisionLine(precise, x1, y1, x2, y2); };
                Command_CollisionLine(nullptr, target, precise, false, &list, x1, y1, x2, y2);
                EXPECT_EQ(Listed(&list), brute(line)) << integer << " line " << q;
                const auto ellipse = [&](CInstance* i) { return i->CollisionEllipse(precise, x1, y1, x2, y2); };
                Command_CollisionEllipse(nullptr, target, precise, false, &list, x1, y1, x2, y2);
                EXPECT_EQ(Listed(&list), brute(ellipse)) << integer << " ellipse " << q;
                const auto point = [&](CInstance* i) { return i->CollisionPoint(precise, x1, y1); };
                Command_CollisionPoint(nullptr, target, precise, false, &list, x1, y1);
                EXPECT_EQ(Listed(&list), brute(point)) << integer << " point " << q;
            }
            // An instance placed there against everything else.
            CInstance* self = m_all[static_cast<size_t>(q) % m_all.size()];
            const float sx = self->i_x, sy = self->i_y;
            // The box may still be marked dirty, so it is brought up to date before being copied
            // for the comparison after the query.
            Compute_BoundingBox(self, true);
            const InstanceBBox before = self->i_bbox;
            Command_InstancePlace(self, -3, &list, x1, y1);
            const std::set<CInstance*> placed = Listed(&list);
            EXPECT_EQ(self->i_x, sx);
            EXPECT_EQ(self->i_bbox.left, before.left);
            // Really moves the instance to get the expected hits, whereas the command must leave
            // its position and box as they were. It is moved back before the next checks, since
            // later queries count on the scattered layout.
            self->SetPosition(x1, y1);
            std::set<CInstance*> expected;
            for (CInstance* i : m_all)
                if (Collision_Instance(i, self, true)) expected.insert(i);
            self->SetPosition(sx, sy);
            EXPECT_EQ(placed, expected) << integer << " place " << q;
            EXPECT_EQ(Command_PlaceEmpty(self, -3, x1, y1), expected.empty());
            EXPECT_EQ(Command_PlaceMeeting(self, 1, x1, y1),
                      std::any_of(expected.begin(), expected.end(), [](CInstance* i) { return i->i_objectindex != 0; }));
        }
    }
}

TEST_F(CollisionQueries, PlacementAndNearestRules) {
    CInstance* self = m_room->CreateInstance(0, 0, 0);
    CInstance* box = m_room->CreateInstance(0, 5, 0);
    CInstance* wall = m_room->CreateInstance(3, 30, 0);
    // place_free ignores non-solid instances and self; place_empty does not.
    EXPECT_TRUE(Command_PlaceFree(self, 5, 0));
    EXPECT_FALSE(Command_PlaceEmpty(self, -3, 5, 0));
    // At x = 25 the box spans 25 to 35 and overlaps the solid wall, which starts at 30.
    EXPECT_FALSE(Command_PlaceFree(self, 25, 0));
    // Targets naming nothing are empty; an instance never meets itself.
    EXPECT_TRUE(Command_PlaceEmpty(self, 99, 5, 0));
    EXPECT_TRUE(Command_PlaceEmpty(self, 123456, 5, 0));
    EXPECT_EQ(Command_InstancePlace(self, self->i_id, nullptr, 0, 0), nullptr);
    EXPECT_EQ(Command_InstancePlace(self, box->i_id, nullptr, 0, 0), box);
    EXPECT_EQ(Command_InstancePlace(self, 3, nullptr, 25, 0), wall);
    // Nearest and furthest go by position; the first of equals wins; ids find nothing.
    CInstance* twin = m_room->CreateInstance(0, 5, 0);
    // Both box and twin stand 1 pixel from (6, 0), so the earlier created one is expected.
    EXPECT_EQ(Command_InstanceNearest(0, 6, 0), box);
    EXPECT_NE(twin, box);
    EXPECT_EQ(Command_InstanceFurthest(-3, 0, 0), wall);
    EXPECT_EQ(Command_InstanceNearest(box->i_id, 0, 0), nullptr);
    // A self that is not an instance is an error.
    EXPECT_THROW(Command_InstancePlace(nullptr, -3, nullptr, 0, 0), QBZKCException);
    // With no current room the place queries answer false, as every query does.
    CRoom* room = Run_Room;
    Run_Room = nullptr;
    // Nothing stands near (100, 100), so with a room these would be true; false can only come from
    // the missing room.
    EXPECT_FALSE(Command_PlaceFree(self, 100, 100));
    EXPECT_FALSE(Command_PlaceEmpty(self, -3, 100, 100));
    EXPECT_FALSE(Command_PlaceEmpty(self, 0, 100, 100));
    // The box stands at (5, 0), so a room would have given a hit here.
    EXPECT_EQ(Command_InstancePlace(self, -3, nullptr, 5, 0), nullptr);
    Run_Room = room;
    // position_destroy destroys what contains the point.
    Command_PositionDestroy(32, 5);
    EXPECT_TRUE(wall->m_Instflags & INSTANCE_DESTROYED);
    EXPECT_FALSE(box->m_Instflags & INSTANCE_DESTROYED);
}

TEST_F(CollisionQueries, OrderedListsComeNearestFirst) {
    // Created in neither ascending nor descending distance, so creation order cannot pass for
    // sorted order.
    CInstance* far = m_room->CreateInstance(0, 100, 0);
    CInstance* near = m_room->CreateInstance(0, 10, 0);
    CInstance* middle = m_room->CreateInstance(0, 50, 0);
    CDS_List scratch, out;
    Command_CollisionRectangle(nullptr, -3, false, false, &scratch, 0, 0, 200, 5);
    EXPECT_EQ(CollisionList_Fill(&scratch, &out, true, 0, 0), 3);
    ASSERT_EQ(out.Size(), 3);
    const CInstance* order[3] = {near, middle, far};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(KindOf(*out.Get(i)), static_cast<uint32_t>(KIND_REF));
        // The low 32 bits of the reference hold the instance id.
        EXPECT_EQ(static_cast<int32_t>(static_cast<uint32_t>(out.Get(i)->v64)), order[i]->i_id);
    }
}

}  // namespace
}  // namespace objtest
