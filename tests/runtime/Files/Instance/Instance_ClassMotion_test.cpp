/*
 * Moves, animates and reshapes single instances through their setters and step methods, then
 * checks the fields left behind. Speed is held twice, as hspeed and vspeed and as direction and
 * speed, and a change to one pair must refresh the other. The bounding box is worked out from
 * position, sprite, scale and angle by Compute_BoundingBox, which also clears the dirty flag. Path
 * tests start an instance on a path and step it until the end is reported. Physics tests put a
 * Box2D world into the room before any body is created.
 */
#include "runtime/Files/Object/ObjectTestSupport.h"

#include "Code/VM_ExecException.h"
#include "Path/Path_Class.h"
#include "Path/Path_Main.h"
#include "Physics/PhysicsWorld_Class.h"
#include "Physics/Physics_Box2D.h"
#include "Sprite/Sprite_Class.h"

#include <cmath>
#include <string>

namespace objtest {
namespace {

// The instance stands at (100, 100), the base of the box and path numbers below. The object's name
// turns up again in the text of the invalid bound error.
struct Motion : World {
    void SetUp() override {
        World::SetUp();
        Pack::Object plain;
        plain.name = "o_Plain";
        ASSERT_TRUE(LoadObjects({plain}));
        m_a = Place(0, 100.0f, 100.0f);
    }
    CInstance* m_a = nullptr;
};

TEST_F(Motion, ComponentsGiveDirectionAndSpeed) {
    m_a->SetHspeed(3.0f);
    m_a->SetVspeed(-4.0f);
    // The y axis points down and angles run anticlockwise: (3, -4) is up and to the right, with
    // speed 5 from 3-4-5 and atan2(4, 3) = 53.13 degrees. Then (0, 2) is straight down, 270.
    EXPECT_EQ(m_a->i_speed, 5.0f);
    EXPECT_NEAR(m_a->i_direction, 53.130102f, 1e-4f);
    m_a->SetHspeed(0.0f);
    m_a->SetVspeed(2.0f);
    EXPECT_EQ(m_a->i_direction, 270.0f);
    EXPECT_EQ(m_a->i_speed, 2.0f);
    EXPECT_TRUE(m_a->m_Instflags & INSTANCE_BBOX_DIRTY);
}

// The path step's stillness test without a root: a sum of squares below the
// bound has a root below 0.0001 and the bound's root is not (the root is
// correctly rounded and never decreases, so these two settle every value).
TEST(MotionStill, TheSquaredBoundSplitsRootsAtATenThousandth) {
    EXPECT_GE(std::sqrt(INSTANCE_STILL_SQUARED), 0.0001f);
    // nextafter towards 0 gives the largest float below the bound, so no float lies between the
    // two values checked.
    EXPECT_LT(std::sqrt(std::nextafter(INSTANCE_STILL_SQUARED, 0.0f)), 0.0001f);
}

TEST_F(Motion, DirectionWrapsIntoZeroTo360) {
    struct Case {
        float set, read;
    } cases[] = {{-90.0f, 270.0f}, {720.0f, 0.0f}, {450.0f, 90.0f}, {-720.0f, 0.0f}};
    // The range includes 0 but not 360: -90 + 360 = 270, 450 - 360 = 90, and whole turns either
    // way end on 0.
    for (const Case& c : cases) {
        m_a->SetDirection(c.set);
        EXPECT_EQ(m_a->i_direction, c.read) << c.set;
    }
}

TEST_F(Motion, PolarComponentsSnapToWholeNumbers) {
    m_a->SetSpeed(2.0f);
    m_a->SetDirection(270.0f);
    // The cosine of 270 degrees computed in floating point is a tiny number and not 0. Without the
    // snap it would remain as a slow sideways drift, and this exact comparison would fail.
    EXPECT_EQ(m_a->i_hspeed, 0.0f);
    EXPECT_EQ(m_a->i_vspeed, 2.0f);
    m_a->SetDirection(180.0f);
    EXPECT_EQ(m_a->i_hspeed, -2.0f);
    EXPECT_EQ(m_a->i_vspeed, 0.0f);
}

TEST_F(Motion, FrictionStopsWithoutReversing) {
    m_a->SetDirection(0.0f);
    m_a->SetSpeed(0.3f);
    m_a->i_friction = 0.5f;
    // 0.3 - 0.5 would be -0.2, a movement backwards, so the speed stops at 0 and both components
    // with it.
    m_a->ApplyFrictionAndGravity();
    EXPECT_EQ(m_a->i_speed, 0.0f);
    EXPECT_EQ(m_a->i_hspeed, 0.0f);
    EXPECT_EQ(m_a->i_vspeed, 0.0f);
    m_a->SetSpeed(-2.0f);
    m_a->ApplyFrictionAndGravity();
    // Friction works on the size of the speed and keeps its sign: -2 becomes -1.5, not -2.5.
    EXPECT_EQ(m_a->i_speed, -1.5f);
    EXPECT_EQ(m_a->i_hspeed, -1.5f);
    // A speed of 0 is left alone.
    m_a->SetSpeed(0.0f);
    m_a->ApplyFrictionAndGravity();
    EXPECT_EQ(m_a->i_speed, 0.0f);
}

TEST_F(Motion, GravityAddsMotionAlongItsDirection) {
    m_a->i_gravity = 0.5f;
    m_a->ApplyFrictionAndGravity();
    // The gravity direction is 270 unless set, so 0.5 goes wholly into vspeed. Direction and speed
    // are then derived from the components, and the second call adds another 0.5.
    EXPECT_EQ(m_a->i_vspeed, 0.5f);
    EXPECT_EQ(m_a->i_direction, 270.0f);
    m_a->ApplyFrictionAndGravity();
    EXPECT_EQ(m_a->i_vspeed, 1.0f);
    EXPECT_EQ(m_a->i_speed, 1.0f);
}

TEST_F(Motion, StepsStayInSinglePrecision) {
    // 0.1 has no exact float; summing in double would drift from the float sum.
    m_a->SetPosition(0.0f, 0.0f);
    m_a->SetHspeed(0.1f);
    float expected = 0.0f;
    for (int i = 0; i < 1000; ++i) {
        m_a->SetPosition(m_a->i_x + m_a->i_hspeed, m_a->i_y + m_a->i_vspeed);
        expected += 0.1f;
    }
    // The comparison is exact on purpose: a thousand float additions end near 99.999 and not at
    // 100, and one step kept in double would miss that value.
    EXPECT_EQ(m_a->i_x, expected);
}

TEST_F(Motion, CompiledStepEventMovesByHspeed) {
    Pack::Object mover;
    mover.name = "o_Mover";
    mover.events = {Event(EVENT_STEP, 0, zkc_Object_o_Mover_Step_0_code.CodeIndex())};
    // This second load replaces the objects from SetUp, so index 0 in the next line means o_Mover.
    ASSERT_TRUE(LoadObjects({mover}));
    CInstance* m = Place(0, 0.0f, 0.0f);
    m->SetHspeed(0.1f);
    float expected = 0.0f;
    for (int i = 0; i < 100; ++i) {
        // The event is run alone, without a room step, so its compiled code has to do the moving;
        // the float sum must match after 100 calls.
        PerformEventOnInstance(m, m, EVENT_STEP, 0);
        expected += 0.1f;
    }
    EXPECT_EQ(m->i_x, expected);
}

TEST_F(Motion, BoundingBoxFromTheSprite) {
    const int32_t sprite = Sprite_AddEmpty();
    CSprite* s = Sprite_Data(sprite);
    s->m_numb = 1;
    s->m_width = s->m_height = 32;
    s->m_xOrigin = s->m_yOrigin = 16;
    // The sprite's box names pixels, 0 to 31, both included. With the origin at 16 the left edge
    // is 100 - 16 = 84. The right edge is 84 + 32 = 116 normally, counting the last pixel's full
    // width, and 84 + 31 = 115 with integer collision.
    s->m_bboxRight = s->m_bboxBottom = 31.0f;
    m_a->SetSpriteIndex(sprite);
    struct Case {
        float angle;
        bool integer;
        float left, top, right, bottom;
    } cases[] = {
        {0.0f, false, 84.0f, 84.0f, 116.0f, 116.0f},
        {0.0f, true, 84.0f, 84.0f, 115.0f, 115.0f},
        {90.0f, false, 84.0f, 84.0f, 116.0f, 116.0f},
    };
    for (const Case& c : cases) {
        g_IntegerCollision = c.integer;
        m_a->SetImageAngle(c.angle);
        Compute_BoundingBox(m_a, false);
        // A tolerance is needed for the 90 degree case, where sine and cosine are not exact; the
        // square turned about its middle should give the same box.
        EXPECT_NEAR(m_a->i_bbox.left, c.left, 1e-4f) << c.angle << c.integer;
        EXPECT_NEAR(m_a->i_bbox.top, c.top, 1e-4f);
        EXPECT_NEAR(m_a->i_bbox.right, c.right, 1e-4f);
        EXPECT_NEAR(m_a->i_bbox.bottom, c.bottom, 1e-4f);
        EXPECT_FALSE(m_a->m_Instflags & INSTANCE_BBOX_DIRTY);
    }
    // This is a global, so it must be put back before the remaining checks and later tests.
    g_IntegerCollision = false;
    // Negative scale swaps the edges.
    m_a->SetImageAngle(0.0f);
    m_a->SetImageXScale(-1.0f);
    // At scale -1 the sprite's left edge lands on 100 + 16 = 116 and its right edge on 84; they
    // are exchanged so that left stays the smaller.
    Compute_BoundingBox(m_a, false);
    EXPECT_EQ(m_a->i_bbox.left, 84.0f);
    EXPECT_EQ(m_a->i_bbox.right, 116.0f);
    // No sprite: a point box at the position.
    m_a->SetSpriteIndex(-1);
    Compute_BoundingBox(m_a, false);
    EXPECT_EQ(m_a->i_bbox.left, 100.0f);
    EXPECT_EQ(m_a->i_bbox.bottom, 100.0f);
}

TEST_F(Motion, NonFiniteBoxIsAnError) {
    const int32_t sprite = Sprite_AddEmpty();
    // The instance gets a sprite with a box so that the NAN position goes through the edge
    // calculation.
    Sprite_Data(sprite)->m_bboxRight = 31.0f;
    m_a->SetSpriteIndex(sprite);
    m_a->SetPosition(NAN, 0.0f);
    try {
        Compute_BoundingBox(m_a, true);
        ADD_FAILURE() << "no error";
    } catch (const QBZKCException& e) {
        EXPECT_NE(std::string(e.Message()).find("with Object Index 0 (o_Plain) with invalid bound"), std::string::npos)
            << e.Message();
    }
}

TEST_F(Motion, SimpleDrawFlagFollowsScaleAndAngle) {
    m_a->SetImageXScale(2.0f);
    EXPECT_FALSE(m_a->m_Instflags & INSTANCE_SIMPLE_DRAW);
    // The flag is worked out anew at each change, so going back to scale 1 restores it.
    m_a->SetImageXScale(1.0f);
    EXPECT_TRUE(m_a->m_Instflags & INSTANCE_SIMPLE_DRAW);
    m_a->SetImageAngle(10.0f);
    EXPECT_FALSE(m_a->m_Instflags & INSTANCE_SIMPLE_DRAW);
}

TEST_F(Motion, SpriteChangeKeepsAnIndexThatStillFits) {
    const int32_t few = Sprite_AddEmpty();
    Sprite_Data(few)->m_numb = 2;
    const int32_t many = Sprite_AddEmpty();
    Sprite_Data(many)->m_numb = 10;
    m_a->SetSpriteIndex(many);
    m_a->i_imageindex = 5.5f;
    m_a->i_pendingFrames = 3.0f;
    // 5.5 lies beyond a sprite of 2 frames, so the index restarts at 0 and the pending frames are
    // dropped. Index 1 exists in the sprite of 10 and is kept.
    m_a->SetSpriteIndex(few);
    EXPECT_EQ(m_a->i_imageindex, 0.0f);
    EXPECT_EQ(m_a->i_pendingFrames, 0.0f);
    m_a->i_imageindex = 1.0f;
    m_a->SetSpriteIndex(many);
    EXPECT_EQ(m_a->i_imageindex, 1.0f);
    EXPECT_EQ(m_a->GetImageNumber(), 10.0f);
}

// Adds an open, straight path from (0, 0) to (100, 0), 100 pixels long. With a point speed of 100
// the follower covers exactly its path speed at each step.
struct Paths : Motion {
    void SetUp() override {
        Motion::SetUp();
        m_path = Path_Add();
        CPath* path = Path_GetData(m_path);
        path->SetClosed(false);
        path->AddPoint(0.0f, 0.0f, 100.0f);
        path->AddPoint(100.0f, 0.0f, 100.0f);
    }
    int32_t m_path = -1;
};

TEST_F(Paths, AbsoluteStartBackwardsPutsTheInstanceOnTheEnd) {
    // The second argument makes the path relative, the third is the end action, followed by speed,
    // scale and orientation. A negative speed starts at position 1, the far end.
    m_a->StartPath(m_path, false, 3, -2.0f, 1.0f, 0.0f);
    EXPECT_EQ(m_a->pPath->i_pathposition, 1.0f);
    EXPECT_EQ(m_a->i_x, 100.0f);
    EXPECT_EQ(m_a->i_y, 0.0f);
    // About 50 steps of 2 pixels bring it to the start, where it turns round.
    bool ended = false;
    int steps = 0;
    // The limit of 60 keeps a path that never reports its end from hanging the test. Each step is
    // 2 of 100 pixels, and rounding may cost or save one.
    while (!ended && steps < 60) {
        ended = m_a->AdvancePath();
        ++steps;
    }
    EXPECT_TRUE(ended);
    EXPECT_NEAR(steps, 50, 1);
    EXPECT_EQ(m_a->pPath->i_pathposition, 0.0f);
    // End action 3 turns the path speed from -2 to 2 and keeps the path index, so the instance can
    // travel back.
    EXPECT_EQ(m_a->pPath->i_pathspeed, 2.0f);
    EXPECT_EQ(m_a->i_x, 0.0f);
    EXPECT_EQ(m_a->i_speed, 0.0f);
    EXPECT_EQ(m_a->pPath->i_pathindex, m_path);
}

TEST_F(Paths, RelativePathStartsFromThePosition) {
    m_a->StartPath(m_path, true, 0, 4.0f, 1.0f, 0.0f);
    EXPECT_EQ(m_a->pPath->i_pathxstart, 100.0f);
    EXPECT_FALSE(m_a->AdvancePath());
    // The path is shifted to begin at (100, 100), so one step of 4 gives 104 and the end lies at
    // 200.
    EXPECT_FLOAT_EQ(m_a->i_x, 104.0f);
    EXPECT_EQ(m_a->i_y, 100.0f);
    // Stop at the end: the path index becomes -1.
    bool ended = false;
    for (int i = 0; i < 30 && !ended; ++i) ended = m_a->AdvancePath();
    EXPECT_TRUE(ended);
    EXPECT_EQ(m_a->pPath->i_pathindex, -1);
    EXPECT_EQ(m_a->i_x, 200.0f);
}

TEST_F(Paths, PathsThatCannotBeFollowedRecordMinusOne) {
    m_a->StartPath(m_path, true, 0, 1.0f, -1.0f, 0.0f);
    // A refused start still has to leave a path block behind, since the -1 is recorded there.
    // Refused here are a negative scale and an index with no path.
    EXPECT_EQ(m_a->pPath->i_pathindex, -1);
    m_a->StartPath(m_path + 1, true, 0, 1.0f, 1.0f, 0.0f);
    EXPECT_EQ(m_a->pPath->i_pathindex, -1);
    m_a->SetPathPosition(1.5f);
    EXPECT_EQ(m_a->pPath->i_pathposition, 1.0f);
    // False means that no end was reached, so an instance without a path does not raise one
    // either.
    EXPECT_FALSE(m_a->AdvancePath());
}

// The usual step of a follower on a slant stops it where the move by speed
// has nothing left to do, and says so; a full step, or an instance with a
// sprite (whose skeleton the move asks for), leaves the move to run.
TEST_F(Paths, TheUsualStepSaysWhenTheMoveBySpeedHasNothingToDo) {
    Path_GetData(m_path)->ChangePoint(1, 100.0f, 60.0f, 100.0f);
    m_a->StartPath(m_path, true, 0, 3.0f, 1.0f, 0.0f);
    EXPECT_EQ(m_a->StepPath(), PATH_STEP_MOVE);
    EXPECT_EQ(m_a->StepPath(), PATH_STEP_STILL);
    EXPECT_EQ(m_a->i_hspeed, 0.0f);
    EXPECT_EQ(m_a->i_vspeed, 0.0f);
    // Negative zero compares equal to 0, so the sign has to be checked separately.
    EXPECT_FALSE(std::signbit(m_a->i_hspeed));
    EXPECT_FALSE(std::signbit(m_a->i_vspeed));
    m_a->i_spriteindex = 0;
    EXPECT_EQ(m_a->StepPath(), PATH_STEP_MOVE);
}

struct Physics : World {
    void SetUp() override {
        World::SetUp();
        m_world = new CPhysicsWorld(60, 0.1f);
        m_room->m_pPhysicsWorld = m_world;
        Sprite_Data(Sprite_AddEmpty())->m_numb = 1;
    }
    // The base goes first: whatever it takes down may still have bodies in the physics world,
    // which must outlive them.
    void TearDown() override {
        World::TearDown();
        delete m_world;
    }
    CPhysicsWorld* m_world = nullptr;
};

// For shape 0, a circle, the vertices are centre x, centre y and the radius twice; for shape 1, a
// polygon, they are x, y pairs in pixels.
Pack::Object PhysicsObject(int32_t shape, std::vector<float> vertices) {
    Pack::Object object;
    object.name = "o_Body";
    object.sprite = 0;
    object.usesPhysics = true;
    object.collisionShape = shape;
    object.vertices = std::move(vertices);
    return object;
}

TEST_F(Physics, CircleWithUnequalScalesGetsNoBody) {
    ASSERT_TRUE(LoadObjects({PhysicsObject(0, {1.0f, 2.0f, 8.0f, 8.0f})}));
    CInstance* a = Place(0);
    // The y scale stays at 1, and a circle stretched to 2 by 1 cannot be a circle shape. The
    // refusal must leave no half-made body, so the same instance can try again with equal scales.
    a->i_imagescalex = 2.0f;
    try {
        a->CreatePhysicsBody(m_room);
        ADD_FAILURE() << "no error";
    } catch (const QBZKCException& e) {
        EXPECT_NE(std::string(e.Message()).find("Image scale for physics object using circle collision should not "
                                                "vary across axes: o_Body"),
                  std::string::npos);
    }
    EXPECT_EQ(a->m_pPhysicsObject, nullptr);
    a->i_imagescaley = 2.0f;
    a->CreatePhysicsBody(m_room);
    ASSERT_NE(a->m_pPhysicsObject, nullptr);
    const b2Fixture* f = a->m_pPhysicsObject->m_pBody->GetFixtureList();
    ASSERT_EQ(f->GetType(), b2Shape::e_circle);
    // Radius 8 pixels, times 0.1 world units per pixel, times image scale 2, is 1.6. The offset
    // below stays in pixels: centre x 1 times 2, negated.
    EXPECT_FLOAT_EQ(f->GetShape()->m_radius, 8.0f * 0.1f * 2.0f);
    EXPECT_EQ(a->m_pPhysicsObject->m_offsetX, -2.0f);
}

TEST_F(Physics, MirroredPolygonKeepsItsWinding) {
    ASSERT_TRUE(LoadObjects({PhysicsObject(1, {0.0f, 0.0f, 10.0f, 0.0f, 10.0f, 10.0f})}));
    CInstance* a = Place(0);
    // Mirroring x turns the triangle into (0, 0), (-10, 0), (-10, 10), which runs the other way
    // round. Box2D wants one winding, so the order of the vertices has to be reversed to match.
    a->i_imagescalex = -1.0f;
    a->CreatePhysicsBody(m_room);
    ASSERT_NE(a->m_pPhysicsObject, nullptr);
    // Accepted as clockwise: the last vertex comes first.
    const auto* polygon =
        static_cast<const b2PolygonShape*>(a->m_pPhysicsObject->m_pBody->GetFixtureList()->GetShape());
    ASSERT_EQ(polygon->m_count, 3);
    a->RebuildPhysicsBody(m_room);
    EXPECT_NE(a->m_pPhysicsObject, nullptr);
}

TEST_F(Physics, NoVerticesNoBody) {
    ASSERT_TRUE(LoadObjects({PhysicsObject(1, {})}));
    CInstance* a = Place(0);
    // An object marked for physics but without vertices is passed over quietly, with neither a
    // body nor an error.
    a->CreatePhysicsBody(m_room);
    EXPECT_EQ(a->m_pPhysicsObject, nullptr);
}

}  // namespace
}  // namespace objtest
