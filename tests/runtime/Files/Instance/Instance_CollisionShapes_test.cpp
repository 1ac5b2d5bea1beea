#include "runtime/Files/Instance/CollisionTestSupport.h"
#include "runtime/Files/Object/ObjectTestSupport.h"

#include "Instance/Instance_Collision.h"

namespace objtest {
namespace {

struct CollisionShapes : World {
    void SetUp() override {
        World::SetUp();
        Collision_ResetTree();
        Pack::Object plain;
        plain.name = "o_Plain";
        ASSERT_TRUE(LoadObjects({plain}));
    }
    void TearDown() override {
        World::TearDown();
        Collision_ResetTree();
        g_IntegerCollision = false;
    }
    CInstance* At(int32_t sprite, float x, float y) {
        CInstance* i = Place(0, x, y);
        i->SetSpriteIndex(sprite);
        return i;
    }
};

TEST_F(CollisionShapes, BoxesCollideByTheIntegerOptionsMargins) {
    const int32_t box10 = colltest::MaskSprite({}, 0, 0, SPRITE_COLLISION_BOX, 10, 10);
    struct Case {
        bool integer;
        float bx;
        bool hit;
    } cases[] = {
        {false, 10.0f, false},  // [0, 10) and [10, 20) only touch
        {false, 9.7f, false},   // 0.3 of a pixel, both rounded edges in one column
        {false, 9.0f, true},
        {true, 10.0f, false},  // right edge 9 inclusive, the other's left 10
        {true, 9.0f, true},
    };
    for (const Case& c : cases) {
        g_IntegerCollision = c.integer;
        CInstance* a = At(box10, 0, 0);
        CInstance* b = At(box10, c.bx, 0);
        EXPECT_EQ(Collision_Instance(a, b, true), c.hit) << c.integer << " " << c.bx;
        a->m_Instflags |= INSTANCE_DESTROYED;
        b->m_Instflags |= INSTANCE_DESTROYED;
        EXPECT_FALSE(Collision_Instance(a, b, true));
        m_room->RemoveDeadInstances();
    }
}

TEST_F(CollisionShapes, ShapesAgainstAnInstanceBox) {
    const int32_t box10 = colltest::MaskSprite({}, 0, 0, SPRITE_COLLISION_BOX, 10, 10);
    for (const bool integer : {false, true}) {
        g_IntegerCollision = integer;
        CInstance* a = At(box10, 0, 0);
        // A point on the right edge is outside without the option, inside with it.
        EXPECT_EQ(a->CollisionPoint(false, 10.0f, 5.0f), false) << integer;
        EXPECT_EQ(a->CollisionPoint(false, 9.5f, 5.0f), true);
        EXPECT_EQ(a->CollisionPoint(false, 9.0f + (integer ? 0.9f : 0.0f), 5.0f), true);
        EXPECT_TRUE(a->CollisionRectangle(false, 20, 20, 5, 5));  // any corner order
        EXPECT_FALSE(a->CollisionRectangle(false, 20, 20, 11, 11));
        // An ellipse's corner test: the box corner lies outside this circle.
        EXPECT_FALSE(a->CollisionEllipse(false, 11, 11, 21, 21));
        EXPECT_TRUE(a->CollisionEllipse(false, 7, 7, 17, 17));
        // A one-pixel-wide ellipse is tested as a rectangle.
        // (Without the option a 0.2-wide rectangle shares no pixel column.)
        EXPECT_EQ(a->CollisionEllipse(false, 5, -5, 5.2f, 15), integer);
        EXPECT_EQ(a->CollisionRectangle(false, 5, -5, 5.2f, 15), integer);
        EXPECT_TRUE(a->CollisionLine(false, -10, 20, 20, -10));
        EXPECT_FALSE(a->CollisionLine(false, -10, 12, 30, 11));
        // Left of the box, crossing only after clipping: its clipped y range decides.
        EXPECT_TRUE(a->CollisionLine(false, -20, -10, 5, 5));
        EXPECT_FALSE(a->CollisionLine(false, -20, -30, 5, -1));
        a->m_Instflags |= INSTANCE_DESTROYED;
        m_room->RemoveDeadInstances();
    }
}

TEST_F(CollisionShapes, TurnedBoxesMeetOnlyWhereTheyOverlap) {
    const int32_t stick = colltest::MaskSprite({}, 20, 1, SPRITE_COLLISION_ROTATED_RECT, 40, 2);
    CInstance* a = At(stick, 0, 0);
    CInstance* b = At(stick, 20, 20);
    a->SetImageAngle(45);
    b->SetImageAngle(45);
    // The axis-aligned boxes overlap; the parallel sticks do not.
    Compute_BoundingBox(a, false);
    Compute_BoundingBox(b, false);
    ASSERT_LT(b->i_bbox.left, a->i_bbox.right);
    EXPECT_FALSE(Collision_Instance(a, b, true));
    b->SetPosition(10, -10);
    b->SetImageAngle(-45);  // now crossing a at (10, -10)
    EXPECT_TRUE(Collision_Instance(a, b, true));
    EXPECT_TRUE(a->CollisionPoint(false, 10, -10));
    EXPECT_FALSE(a->CollisionPoint(false, 10, 10));
    EXPECT_FALSE(a->CollisionRectangle(false, 8, 8, 12, 12));
    EXPECT_TRUE(a->CollisionLine(false, 0, 10, 10, -20));
}

TEST_F(CollisionShapes, PreciseMasksDecideAndDegenerateSpritesNeverCollide) {
    const int32_t ring = colltest::MaskSprite({{"###", "#.#", "###"}}, 1, 1);
    const int32_t solid = colltest::MaskSprite({}, 0, 0, SPRITE_COLLISION_PRECISE, 1, 1);
    for (const bool integer : {false, true}) {
        g_IntegerCollision = integer;
        CInstance* a = At(ring, 10, 10);
        CInstance* b = At(solid, 10, 10);  // inside the ring's hole
        EXPECT_FALSE(Collision_Instance(a, b, true)) << integer;
        b->SetPosition(11, 10);
        EXPECT_TRUE(Collision_Instance(a, b, true)) << integer;
        EXPECT_FALSE(a->CollisionPoint(true, 10.5f, 10.5f));
        EXPECT_TRUE(a->CollisionPoint(false, 10.5f, 10.5f));
        EXPECT_TRUE(a->CollisionPoint(true, 9.2f, 10.2f));
        // A zero scale never collides precisely.
        a->SetImageXScale(0.0f);
        EXPECT_FALSE(Collision_Instance(a, b, true));
        a->m_Instflags |= INSTANCE_DESTROYED;
        b->m_Instflags |= INSTANCE_DESTROYED;
        m_room->RemoveDeadInstances();
    }
    // A collision sprite without frames never collides.
    const int32_t empty = colltest::MaskSprite({}, 0, 0, SPRITE_COLLISION_BOX, 10, 10);
    Sprite_Data(empty)->m_numb = 0;
    CInstance* a = At(empty, 0, 0);
    CInstance* b = At(empty, 0, 0);
    EXPECT_FALSE(Collision_Instance(a, b, true));
    EXPECT_FALSE(a->CollisionPoint(false, 1, 1));
}

}  // namespace
}  // namespace objtest
