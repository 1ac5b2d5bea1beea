// The physics world: update schedules, binding, categories, contacts and
// their Collision events, joints, the adapter's checks and debug colours.
#include "Physics/PhysicsContactStack.h"
#include "Physics/PhysicsFixture_Class.h"
#include "Physics/PhysicsWorld_Class.h"
#include "Physics/PhysicsWorld_ClassDebug.h"
#include "Physics/Physics_Box2D.h"
#include "Run/Run_StartUp.h"
#include "runtime/Files/Object/ObjectTestSupport.h"

namespace objtest {
namespace {

// Checks the world as a whole: how Update divides time into steps, how fixtures are bound to
// instances, which objects may collide, what the Collision events see, and how joints are made,
// read and deleted. PhysicsWorld gives the room a world of 0.1 metres per pixel. A check calls
// Objects first, since Box places instances of the objects loaded there, then steps with Update
// and compares the instances, the Box2D bodies or the joint records. Joint records are found by id
// through PhysicsJoint_Find, across worlds, and the drawing checks swap the shared g_PhysicsDraw
// and put it back.
struct PhysicsWorld : World {
    void SetUp() override {
        World::SetUp();
        m_world = new CPhysicsWorld(60, 0.1f);
        m_room->m_pPhysicsWorld = m_world;
        m_room->m_ownsPhysicsWorld = true;
    }
    // Objects 0..n-1; pairs (a, b) get a Collision event of a with b running hook A.
    void Objects(int32_t n, const std::vector<std::pair<int32_t, int32_t>>& pairs, std::vector<int32_t> parents = {}) {
        // A pair gives an event to its first object only, so a meeting that both should notice
        // needs (a, b) and (b, a). Objects beyond the end of the parents list keep the default
        // parent.
        std::vector<Pack::Object> objects(n);
        for (int32_t i = 0; i < n; ++i) {
            objects[i].name = "o_" + std::to_string(i);
            if (i < static_cast<int32_t>(parents.size())) objects[i].parent = parents[i];
        }
        for (const auto& [a, b] : pairs) objects[a].events.push_back(Event(EVENT_COLLISION, b, CodeA()));
        ASSERT_TRUE(LoadObjects(objects));
        ObjectLists();
    }
    // A box of half size h pixels bound to a new instance of the object.
    CInstance* Box(int32_t object, float x, float y, float h, float density) {
        // Half sizes are given in pixels and bound in metres: h = 5 makes a box of 1 m by 1 m.
        // With density 0 the body is static, above 0 dynamic. The definition is no longer needed
        // once it is bound.
        CInstance* instance = Place(object, x, y);
        CPhysicsFixture* d = PhysicsFixture_Create();
        d->SetBoxShape(h * 0.1f, h * 0.1f);
        d->m_density = density;
        m_world->BindFixture(d, instance, 0, 0.0f, 0.0f);
        PhysicsFixture_Delete(d->m_id);
        return instance;
    }
    CPhysicsWorld* m_world = nullptr;
};

// A world no current room owns (a persistent room's) with one distance joint
// between two bodies of its own; returns the joint's id.
int32_t JointInAnotherWorld(CPhysicsWorld* world) {
    // The bodies are made directly in Box2D and belong to no instance, so nothing but the world
    // itself holds them. They stand 10 m apart, and one definition serves for both because
    // CreateBody is done with it before the position changes.
    b2BodyDef body;
    body.type = b2_dynamicBody;
    b2Body* b1 = world->m_pWorld->CreateBody(&body);
    body.position.Set(10.0f, 0.0f);
    b2Body* b2 = world->m_pWorld->CreateBody(&body);
    b2DistanceJointDef def;
    def.Initialize(b1, b2, b1->GetPosition(), b2->GetPosition());
    // PhysicsJoint_Create makes the joint in the given world and a record with an id that
    // PhysicsJoint_Find knows.
    return PhysicsJoint_Create(world, &def)->m_id;
}

TEST_F(PhysicsWorld, UpdateSchedulesStepAsTheRatesSay) {
    Objects(1, {});
    // Semi-implicit Euler under gravity 10: one step of t falls 10 t^2, two of t fall 30 t^2.
    struct Case {
        // At 120 against a room speed of 60, one update makes two steps of 1/120 s. Below the room
        // speed it still makes one step, with the time scaled by the ratio: 45 gives 0.75 / 45 =
        // 1/60 s and 30 gives 0.5 / 30 = 1/60 s, so both fall as far as the first case, 0.00278 m.
        // A room speed of 0 makes no step.
        int32_t updateSpeed, roomSpeed;
        float fallen;  // metres
    } cases[] = {{60, 60, 10.0f / 3600.0f},
                 {120, 60, 30.0f / (120.0f * 120.0f)},
                 {45, 60, 10.0f * (0.75f / 45.0f) * (0.75f / 45.0f)},
                 {30, 60, 10.0f * (0.5f / 30.0f) * (0.5f / 30.0f)},
                 {60, 0, 0.0f}};
    for (const Case& c : cases) {
        m_world->m_updateSpeed = c.updateSpeed;
        CInstance* a = Box(0, 100.0f, 100.0f, 5.0f, 1.0f);
        m_world->Update(c.roomSpeed, false);
        // The body is compared in metres and the instance in pixels, 0.1 m to the pixel, so a fall
        // of 0.00278 m shows as 0.0278 in i_y.
        EXPECT_NEAR(a->m_pPhysicsObject->m_pBody->GetPosition().y - 10.0f, c.fallen, 1e-6f) << c.updateSpeed;
        EXPECT_NEAR(a->i_y, 100.0f + c.fallen / 0.1f, 1e-3f);
        a->DestroyPhysicsBody();
    }
}

TEST_F(PhysicsWorld, PausedWorldKeepsBodiesAndDestroyedInstancesLoseThem) {
    Objects(1, {});
    CInstance* a = Box(0, 0.0f, 0.0f, 5.0f, 1.0f);
    CInstance* b = Box(0, 50.0f, 0.0f, 5.0f, 1.0f);
    m_world->m_paused = true;
    m_world->Update(60, false);
    EXPECT_EQ(a->m_pPhysicsObject->m_pBody->GetPosition().y, 0.0f);
    m_world->m_paused = false;
    // The flag alone is set here. It is Update that notices it, deletes the body and clears the
    // instance's pointer, leaving the one body of a.
    b->m_Instflags |= INSTANCE_DESTROYED;
    m_world->Update(60, false);
    EXPECT_EQ(b->m_pPhysicsObject, nullptr);
    EXPECT_GT(a->i_y, 0.0f);
    EXPECT_EQ(m_world->m_pWorld->GetBodyCount(), 1);
    // The flag was set by hand, so it is taken back before teardown and b is an ordinary instance
    // again.
    b->m_Instflags &= ~INSTANCE_DESTROYED;
}

TEST_F(PhysicsWorld, BindingPicksTheBodyTypeAndCountsIds) {
    Objects(1, {});
    struct Case {
        // Density decides first: 0.5 makes a dynamic body even with the kinematic flag set. The
        // flag matters at density 0, where it chooses kinematic over static.
        float density;
        bool kinematic;
        b2BodyType type;
    } cases[] = {{0.0f, false, b2_staticBody}, {0.0f, true, b2_kinematicBody}, {0.5f, true, b2_dynamicBody}};
    for (const Case& c : cases) {
        CInstance* a = Place(0);
        CPhysicsFixture* d = PhysicsFixture_Create();
        d->SetCircleShape(1.0f);
        d->m_density = c.density;
        d->m_kinematic = c.kinematic;
        EXPECT_EQ(m_world->BindFixture(d, a, 0, 0.0f, 0.0f), 0);
        EXPECT_EQ(a->m_pPhysicsObject->m_pBody->GetType(), c.type);
        // The second fixture has a density that would make a new body dynamic. On a body that
        // already has a fixture it changes nothing about the type.
        d->m_density = 2.0f;
        EXPECT_EQ(m_world->BindFixture(d, a, 0, 0.0f, 0.0f), 1);
        EXPECT_EQ(a->m_pPhysicsObject->m_pBody->GetType(), c.type) << "a body with fixtures keeps its type";
        EXPECT_TRUE(a->m_pPhysicsObject->RemoveFixture(0));
        EXPECT_FALSE(a->m_pPhysicsObject->RemoveFixture(0));
        // Ids count up and aren't reused: after 0 and 1, and with 0 removed, the next is 2. An id
        // kept by a caller therefore can't come to mean another fixture of the same body.
        EXPECT_EQ(m_world->BindFixture(d, a, 0, 0.0f, 0.0f), 2);
        // An unknown fixture id reads as 0 and raises no error.
        EXPECT_EQ(a->m_pPhysicsObject->GetFriction(7), 0.0f);
        PhysicsFixture_Delete(d->m_id);
        // Fixtures 1 and 2 are left, 0 having been removed, and they stay although the definition
        // is gone.
        EXPECT_EQ(a->m_pPhysicsObject->m_fixtures.size(), 2u) << "bound fixtures outlive their definition";
    }
}

TEST_F(PhysicsWorld, ABoxWithoutWidthIsAWallUntilItNeedsAMass) {
    Objects(1, {});
    CPhysicsFixture* d = PhysicsFixture_Create();
    d->SetCircleShape(1.0f);
    // Setting a shape replaces the earlier one, so the definition holds a box of no width here and
    // the circle has no effect.
    d->SetBoxShape(0.0f, 1.0f);
    EXPECT_EQ(d->m_shapeKind, CPhysicsFixture::kBox) << "the circle is gone";
    CInstance* wall = Place(0);
    EXPECT_EQ(m_world->BindFixture(d, wall, 0, 0.0f, 0.0f), 0);
    EXPECT_EQ(wall->m_pPhysicsObject->m_pBody->GetType(), b2_staticBody);
    EXPECT_EQ(wall->m_pPhysicsObject->m_fixtures.size(), 1u);
    // The same definition now asks for a dynamic body, whose mass comes from the area of its
    // shape. This box has none, so binding raises an error.
    d->m_density = 1.0f;
    EXPECT_THROW(m_world->BindFixture(d, Place(0), 0, 0.0f, 0.0f), QBZKCException) << "a dynamic body needs an area";
    PhysicsFixture_Delete(d->m_id);
}

TEST_F(PhysicsWorld, ChainsHoldBodiesOnEitherSide) {
    Objects(2, {{0, 1}, {1, 0}});
    // Metres, y downwards: a ball of radius 0.5 dropped from (-5, 0) rests on
    // the segment at y = 5 whichever way the chain runs.
    struct Case {
        // Box2D's chain shapes collide on one side only, which depends on the order of the points.
        // The binding adds both sides, so each order here has to stop the ball, open or closed.
        // With y downwards, the third row runs clockwise on the screen.
        const char* name;
        bool loop;
        std::vector<std::pair<float, float>> points;
    } cases[] = {
        {"left to right", false, {{-10, 5}, {0, 5}}},
        {"right to left", false, {{0, 5}, {-10, 5}}},
        {"inside a clockwise loop", true, {{-10, -5}, {0, -5}, {0, 5}, {-10, 5}}},
        {"inside an anticlockwise loop", true, {{-10, 5}, {0, 5}, {0, -5}, {-10, -5}}},
    };
    for (const Case& c : cases) {
        CInstance* ground = Place(0);
        int32_t groundEvents = 0;
        // Both objects run this hook, so only the calls where the ground is self are counted; the
        // ball's own events don't help the check.
        m_hooks[0] = [&](CInstance* self, CInstance*) { groundEvents += self == ground; };
        CPhysicsFixture* chain = PhysicsFixture_Create();
        chain->SetChainShape(c.loop);
        for (const auto& [x, y] : c.points) chain->AddPoint(x, y);
        ASSERT_EQ(m_world->BindFixture(chain, ground, 0, 0.0f, 0.0f), 0) << c.name;
        // Instances are placed in pixels and chain points are in metres, so -50 is x = -5, the
        // middle of the segment from -10 to 0.
        CInstance* ball = Place(1, -50.0f, 0.0f);
        CPhysicsFixture* circle = PhysicsFixture_Create();
        circle->SetCircleShape(0.5f);
        circle->m_density = 1.0f;
        m_world->BindFixture(circle, ball, 0, 0.0f, 0.0f);
        // Two seconds are enough to fall and settle: the ball's centre drops 4.5 m, about 0.95 s
        // under gravity 10, and comes to rest at 5 - 0.5 = 4.5.
        for (int32_t i = 0; i < 120; ++i) m_world->Update(60, false);
        EXPECT_NEAR(ball->m_pPhysicsObject->m_pBody->GetPosition().y, 4.5f, 0.05f) << c.name;
        EXPECT_GT(groundEvents, 0) << c.name;
        // Both sides go with the one binding id.
        EXPECT_TRUE(ground->m_pPhysicsObject->RemoveFixture(0));
        EXPECT_EQ(ground->m_pPhysicsObject->m_pBody->GetFixtureList(), nullptr) << c.name;
        // Both bodies go, so the next ball doesn't meet the chain or the ball of this round.
        ground->DestroyPhysicsBody();
        ball->DestroyPhysicsBody();
        PhysicsFixture_Delete(chain->m_id);
        PhysicsFixture_Delete(circle->m_id);
    }
}

TEST_F(PhysicsWorld, PolygonPointsMustRunClockwiseAndConvex) {
    CPhysicsFixture* d = PhysicsFixture_Create();
    d->SetPolygonShape();
    // With y downwards, this square is clockwise on the screen. Each corner turns the same way:
    // the edges (10, 0) and (0, 10) have the cross product 100, above zero.
    for (auto [x, y] : {std::pair{0.0f, 0.0f}, {10.0f, 0.0f}, {10.0f, 10.0f}, {0.0f, 10.0f}}) EXPECT_TRUE(d->AddPoint(x, y));
    for (int32_t i = 0; i < 4; ++i) EXPECT_TRUE(d->AddPoint(0.0f, 10.0f)) << "repeated points pass";
    // Four corners and four repeats fill the eight places. One more is refused by the return
    // value, not by an error, and the count stays at 8.
    EXPECT_FALSE(d->AddPoint(0.0f, 10.0f)) << "a ninth point";
    EXPECT_EQ(d->m_pointCount, 8);
    // Choosing the shape again drops the old points, so the next ones start a new polygon.
    d->SetPolygonShape();
    d->AddPoint(0.0f, 10.0f);
    d->AddPoint(10.0f, 10.0f);
    // The edges are (10, 0) and then (0, -10), with cross product -100, so this is a turn the
    // other way. Unlike a point too many, it raises an error.
    EXPECT_THROW(d->AddPoint(10.0f, 0.0f), QBZKCException);
    d->SetChainShape(false);
    // A chain has no limit of eight: its storage starts at 8 and grows by half when full, 8 to 12
    // to 18 to 27. Twenty points cross three of these steps, at the 9th, 13th and 19th point.
    const int32_t capacities[] = {8, 12, 18, 27};
    for (int32_t i = 0, k = 0; i < 20; ++i) {
        d->AddPoint(static_cast<float>(i), 0.0f);
        // The index moves on only when the capacity changes, and the new capacity must then be the
        // next in the list.
        if (d->m_pointCapacity != capacities[k]) { EXPECT_EQ(d->m_pointCapacity, capacities[++k]); }
    }
    PhysicsFixture_Delete(d->m_id);
}

TEST_F(PhysicsWorld, CategoriesFollowCollisionPairsUpTheParentChain) {
    // 0 and 1 meet; 2 meets only 4; 3 is a child of 1 with only inherited
    // events; 4 a child of 0 with one more.
    Objects(5, {{0, 1}, {4, 0}, {4, 2}}, {-1, -1, -1, 1, 0});
    // The order matters. The box of object 0 is bound before object 1 has a category, and object 2
    // gets its slot before object 4 does, so the earlier masks have to be completed later.
    CInstance* a = Box(0, 0.0f, 0.0f, 5.0f, 0.0f);
    CInstance* b = Box(1, 0.0f, 0.0f, 5.0f, 1.0f);
    CInstance* c = Box(2, 0.0f, 0.0f, 5.0f, 1.0f);
    const int32_t sa = a->m_pPhysicsObject->m_collisionCategory, sb = b->m_pPhysicsObject->m_collisionCategory;
    ASSERT_GE(sa, 0);
    ASSERT_GE(sb, 0);
    EXPECT_NE(sa, sb);
    // The mask reached the earlier body through the filter refresh.
    const PhysicsFixtureFilter* fa = physics::FilterOf(a->m_pPhysicsObject->m_pBody->GetFixtureList());
    const PhysicsFixtureFilter* fb = physics::FilterOf(b->m_pPhysicsObject->m_pBody->GetFixtureList());
    // The mask of a has to contain every category bit of b, although b's category didn't exist
    // when a was bound.
    EXPECT_EQ(fa->m_mask & fb->m_category, fb->m_category);
    EXPECT_TRUE(physics::FiltersCollide(*fa, *fb));
    // Object 3 has no events of its own, so it shares the slot of its parent, object 1, and uses
    // up no new one.
    EXPECT_EQ(m_world->GetCollisionCategory(3), sb) << "a child keyed by its parent";
    const int32_t s4 = m_world->GetCollisionCategory(4);
    EXPECT_NE(s4, sa) << "a child with an extra pair gets its own slot";
    // Only object 4 names the pair with 2. Object 2 must still have the bit of 4 in its mask, as
    // the link is made in both directions.
    const int32_t s2 = c->m_pPhysicsObject->m_collisionCategory;
    EXPECT_NE(m_world->m_categories[s2].m_maskBits & m_world->m_categories[s4].m_categoryBits, 0u)
        << "a partner made earlier is linked when the later one's slot is computed";
    // Without a group, category and mask decide, and empty ones meet nothing.
    PhysicsFixtureFilter none{0, 0, 0};
    EXPECT_FALSE(physics::FiltersCollide(none, *fa));
    // The third value is the group. The same positive group collides even with empty masks, and
    // the same negative group doesn't even where category and mask agree.
    PhysicsFixtureFilter g1{0, 0, 3}, g2{0, 0, 3}, n1{1, 1, -3}, n2{1, 1, -3};
    EXPECT_TRUE(physics::FiltersCollide(g1, g2));
    EXPECT_FALSE(physics::FiltersCollide(n1, n2));
    // The 33rd key object.
    int32_t assigned = 0;
    EXPECT_THROW(
        for (;;) {
            // Each new number takes one of the 32 category slots. Objects 0, 1, 2 and 4 hold four
            // by now and 3 shares one, so 28 more succeed and the next raises the error that ends
            // the loop.
            m_world->AssignCollisionCategory(100 + assigned);
            ++assigned;
        },
        QBZKCException);
    EXPECT_EQ(assigned, 32 - 4);
}

TEST_F(PhysicsWorld, RestingContactGivesTwoCollisionEventsWithPoints) {
    Objects(2, {{0, 1}, {1, 0}});
    std::vector<std::pair<int32_t, int32_t>> seen;  // (instance id, points)
    m_hooks[0] = [&](CInstance* self, CInstance*) {
        // Points and normals are read inside the event because they belong to the contact in hand.
        // The ground's top edge is at y = 95, so the points lie near it. The normal is vertical,
        // and its sign isn't checked since the hook runs for both instances.
        seen.emplace_back(self->i_id, m_world->GetCollisionPointCount(self));
        float x = 0, y = 0;
        EXPECT_TRUE(m_world->GetCollisionPoint(self, 0, &x, &y));
        EXPECT_NEAR(y, 95.0f, 1.0f);
        EXPECT_TRUE(m_world->GetCollisionNormal(self, 0, &x, &y));
        EXPECT_NEAR(std::fabs(y), 1.0f, 1e-4f);
        // An index past the last point is answered with false, not with an error.
        EXPECT_FALSE(m_world->GetCollisionPoint(self, 99, &x, &y));
    };
    Box(0, 100.0f, 100.0f, 5.0f, 0.0f);
    // The lower edge of the upper box is at 94, one pixel above the ground, so it first has to
    // fall. The loop stops at the update that brings the first events.
    CInstance* top = Box(1, 100.0f, 89.0f, 5.0f, 1.0f);
    for (int32_t i = 0; i < 60 && seen.empty(); ++i) m_world->Update(60, false);
    ASSERT_EQ(seen.size(), 2u);
    // Two boxes lying face to face touch at two points.
    EXPECT_EQ(seen[0].second, 2);
    seen.clear();
    // A solid contact is reported again in the next update while it lasts, once for the pair with
    // one event for each side.
    m_world->Update(60, false);
    EXPECT_EQ(seen.size(), 2u) << "one entry for the pair, two events";
    // Update empties the contact list after the events have run, so a query outside an event finds
    // no points.
    EXPECT_EQ(m_world->m_contacts.m_count, 0);
    EXPECT_EQ(m_world->GetCollisionPointCount(top), 0) << "no contact between updates";
}

TEST_F(PhysicsWorld, TheSecondEventSeesTheObjectTheFirstLeft) {
    // 0 and 1 meet; both also have an event with 2, into which the first
    // event to run changes its instance.
    Objects(3, {{0, 1}, {1, 0}, {0, 2}, {1, 2}});
    bool changed = false;
    // Which of the two events runs first is left open, so the change is made by whichever comes
    // first and the flag keeps the second from changing its own instance.
    m_hooks[0] = [&](CInstance* self, CInstance*) {
        if (!changed) self->ChangeObject(2);
        changed = true;
    };
    Box(0, 100.0f, 100.0f, 5.0f, 0.0f);
    Box(1, 100.0f, 89.0f, 5.0f, 1.0f);
    for (int32_t i = 0; i < 60 && !changed; ++i) m_world->Update(60, false);
    // The second event carries the number 2, not 0 or 1: the other's object is looked up just
    // before that event runs. Because both objects have an event with 2, there is code to run
    // whichever side came first.
    ASSERT_EQ(m_log.size(), 2u);
    EXPECT_EQ(m_log[0].eventType, EVENT_COLLISION);
    EXPECT_EQ(m_log[1].eventNumber, 2) << "the other's object when the second event runs";
}

TEST_F(PhysicsWorld, FirstEventRemovingAFixtureClearsTheContactInHand) {
    Objects(2, {{0, 1}, {1, 0}});
    int32_t secondPoints = -1;
    int32_t events = 0;
    m_hooks[0] = [&](CInstance* self, CInstance* other) {
        // The first event takes away both sides of its own contact: the fixture of the other
        // instance, then its own body. The second event still runs, but the contact has been
        // cleared, so it has no points to read.
        if (events++ == 0) {
            other->m_pPhysicsObject->RemoveFixture(0);
            self->DestroyPhysicsBody();  // its fixtures go with the body
        } else {
            secondPoints = m_world->GetCollisionPointCount(self);
            float x = 0, y = 0;
            EXPECT_FALSE(m_world->GetCollisionPoint(self, 0, &x, &y));
        }
    };
    Box(0, 100.0f, 100.0f, 5.0f, 0.0f);
    Box(1, 100.0f, 89.0f, 5.0f, 1.0f);
    // A bystander that touches neither of the two. It still has its body, so the later updates
    // have something to move.
    Box(1, 200.0f, 89.0f, 5.0f, 1.0f);
    for (int32_t i = 0; i < 60 && events == 0; ++i) m_world->Update(60, false);
    EXPECT_EQ(events, 2);
    EXPECT_EQ(secondPoints, 0);
    // More steps after the removal, so that anything still pointing at the deleted fixtures or
    // body would be met here.
    for (int32_t i = 0; i < 10; ++i) m_world->Update(60, false);
}

TEST_F(PhysicsWorld, JointValuesWithRopesAndSprings) {
    Objects(1, {});
    CInstance* a = Box(0, 0.0f, 0.0f, 5.0f, 1.0f);
    CInstance* b = Box(0, 100.0f, 0.0f, 5.0f, 1.0f);
    CPhysicsObject* pa = a->m_pPhysicsObject;
    CPhysicsObject* pb = b->m_pPhysicsObject;
    // The anchors are in pixels and so is the length read back, 100, while the library's joint
    // works in metres.
    const int32_t rod = m_world->CreateDistanceJoint(pa, pb, false, 0.0f, 0.0f, 100.0f, 0.0f);
    const int32_t rope = m_world->CreateRopeJoint(pa, pb, false, 0.0f, 0.0f, 100.0f, 0.0f, 150.0f);
    EXPECT_EQ(rope, rod + 1);
    CPhysicsJoint* jr = PhysicsJoint_Find(rod);
    CPhysicsJoint* jp = PhysicsJoint_Find(rope);
    EXPECT_FLOAT_EQ(jr->GetValue(15), 100.0f);
    // A rod is a distance joint whose least and greatest length are equal. Writing 50 pixels has
    // to move both to 5 m, or the rod would give way between them.
    jr->SetValue(15, 50.0f);
    EXPECT_FLOAT_EQ(jr->GetValue(15), 50.0f);
    auto* distance = static_cast<b2DistanceJoint*>(jr->m_pJoint);
    EXPECT_FLOAT_EQ(distance->GetMinLength(), 5.0f);
    EXPECT_FLOAT_EQ(distance->GetMaxLength(), 5.0f);
    // Writing values 18 and 17 turns the rigid rod into a spring: its stiffness rises above zero
    // and its greatest length is opened, because limits at 5 m would still hold it rigid.
    jr->SetValue(18, 4.0f);
    jr->SetValue(17, 0.5f);
    EXPECT_FLOAT_EQ(jr->GetValue(18), 4.0f);
    EXPECT_FLOAT_EQ(jr->GetValue(17), 0.5f);
    EXPECT_GT(distance->GetStiffness(), 0.0f);
    EXPECT_GT(distance->GetMaxLength(), 1e6f) << "a spring has no limits";
    // The rope answers value 22 only.
    EXPECT_FLOAT_EQ(jp->GetValue(22), 150.0f);
    jp->SetValue(22, 120.0f);
    EXPECT_FLOAT_EQ(jp->GetValue(22), 120.0f);
    // A number that the rope doesn't know reads as 0 and raises no error, a negative number
    // included.
    for (int32_t n : {15, 17, 18, 19, 25, -1}) EXPECT_EQ(jp->GetValue(n), 0.0f) << n;
    // Lengths read back as written, the short ones the library would raise
    // to its least length too.
    struct LengthCase {
        CPhysicsJoint* joint;
        int32_t number;
        float value;
    } lengths[] = {{jr, 15, 0.0f}, {jr, 15, 0.01f}, {jr, 15, -20.0f}, {jp, 22, 0.0f}, {jp, 22, 0.01f}, {jp, 22, -5.0f}};
    for (const LengthCase& c : lengths) {
        c.joint->SetValue(c.number, c.value);
        EXPECT_FLOAT_EQ(c.joint->GetValue(c.number), c.value) << c.number << " " << c.value;
    }
    // A rope of no length keeps pulling only: its library limits stay apart.
    CPhysicsJoint* jz = PhysicsJoint_Find(m_world->CreateRopeJoint(pa, pb, false, 0.0f, 0.0f, 100.0f, 0.0f, 0.0f));
    EXPECT_EQ(jz->GetValue(22), 0.0f);
    auto* zero = static_cast<b2DistanceJoint*>(jz->m_pJoint);
    // Equal limits would make it a rigid rod that also pushes. A least length below the greatest
    // and no stiffness leave a rope that acts only when stretched.
    EXPECT_LT(zero->GetMinLength(), zero->GetMaxLength());
    EXPECT_EQ(zero->GetStiffness(), 0.0f);
    m_world->DeleteJoint(jz->m_id);
    // Gives the rod and the rope sensible lengths again after the extreme ones written above.
    jr->SetValue(15, 50.0f);
    jp->SetValue(22, 120.0f);
    // Revolute limits in degrees, one kept when the other is written.
    const int32_t rev = m_world->CreateRevoluteJoint(pa, pb, true, false, false, 50.0f, 0.0f, -10.0f * 3.1415927f / 180.0f,
                                                     10.0f * 3.1415927f / 180.0f, 0.0f, 0.0f);
    CPhysicsJoint* jv = PhysicsJoint_Find(rev);
    // The limits are given to the call in radians and read back in degrees through values 19 and
    // 20. Writing the lower one to -45 must leave the upper one at 10.
    jv->SetValue(19, -45.0f);
    EXPECT_NEAR(jv->GetValue(19), -45.0f, 1e-4f);
    EXPECT_NEAR(jv->GetValue(20), 10.0f, 1e-4f);
    // Value 21 is a switch that is on above one half: 0.5 reads back as 0 and 0.51 as 1.
    jv->SetValue(21, 0.5f);
    EXPECT_EQ(jv->GetValue(21), 0.0f);
    jv->SetValue(21, 0.51f);
    EXPECT_EQ(jv->GetValue(21), 1.0f);
    const int32_t weld = m_world->CreateWeldJoint(pa, pb, false, 50.0f, 0.0f, 90.0f, 0.0f, 0.0f);
    // The weld takes 90 degrees, and value 8 reads back in radians with the sign turned: -1.5708.
    EXPECT_NEAR(PhysicsJoint_Find(weld)->GetValue(8), -3.1415927f / 2.0f, 1e-6f);
    const int32_t friction = m_world->CreateFrictionJoint(pa, pb, false, 0.0f, 0.0f, 1.0f, 1.0f);
    // A gear couples revolute or prismatic joints. Over a weld and a friction joint it is refused
    // with -1, without an error.
    EXPECT_EQ(m_world->CreateGearJoint(pa, pb, PhysicsJoint_Find(weld), PhysicsJoint_Find(friction), 1.0f), -1);
    // Deleting the body deletes its joints and their records first.
    a->DestroyPhysicsBody();
    EXPECT_EQ(PhysicsJoint_Find(rod), nullptr);
    EXPECT_EQ(PhysicsJoint_Find(rev), nullptr);
    // Every joint here joins a and b, so destroying a's body takes them all, and their ids no
    // longer find a record.
    EXPECT_EQ(m_world->m_pWorld->GetJointCount(), 0);
}

// A rope pulls its anchors back when they are farther apart than its length
// and lets them come together freely.
TEST_F(PhysicsWorld, RopeHoldsOnlyTheFarSide) {
    Objects(1, {});
    // Without gravity, the distance along x changes through the starting speed and the rope alone.
    m_world->SetGravity(0.0f, 0.0f);
    struct Case {
        // The bodies start 10 m apart. In the first case they close at 3 m/s and are 7 m apart
        // after a second, the 15 m rope staying slack. In the second, 10 m/s would bring 20 m, but
        // the rope stops it at 15. In the third, a 5 m rope starts out overstretched and must pull
        // them in; the lower bound is 0 because nothing keeps them from coming closer.
        float maxLength;  // pixels
        float speedB;     // metres per second along x
        float lo, hi;     // the anchors' distance after a second, metres
    } cases[] = {
        {150.0f, -3.0f, 6.5f, 7.5f},   // slack, closing: not pushed apart
        {150.0f, 10.0f, 14.0f, 15.1f},  // pulled apart: held at the length
        {50.0f, 0.0f, 0.0f, 5.1f},      // longer than the rope: pulled in
    };
    for (const Case& c : cases) {
        CInstance* a = Box(0, 0.0f, 0.0f, 5.0f, 1.0f);
        CInstance* b = Box(0, 100.0f, 0.0f, 5.0f, 1.0f);
        b2Body* ba = a->m_pPhysicsObject->m_pBody;
        b2Body* bb = b->m_pPhysicsObject->m_pBody;
        m_world->CreateRopeJoint(a->m_pPhysicsObject, b->m_pPhysicsObject, false, 0.0f, 0.0f, 100.0f, 0.0f,
                                 c.maxLength);
        // The speed is set on the Box2D body, so it is in metres per second. Only b is given one,
        // and the rope passes part of it to a when it tightens.
        bb->SetLinearVelocity(b2Vec2(c.speedB, 0.0f));
        for (int32_t i = 0; i < 60; ++i) m_world->Update(60, false);
        const float distance = (bb->GetPosition() - ba->GetPosition()).Length();
        EXPECT_GE(distance, c.lo) << c.maxLength << " " << c.speedB;
        EXPECT_LE(distance, c.hi) << c.maxLength << " " << c.speedB;
        a->DestroyPhysicsBody();
        b->DestroyPhysicsBody();
    }
}

// A joint is deleted from the world it was made in, whichever room's world
// the deletion comes through.
TEST_F(PhysicsWorld, DeletingAJointTakesItFromItsOwnWorld) {
    Objects(1, {});
    CInstance* a = Box(0, 0.0f, 0.0f, 5.0f, 1.0f);
    CInstance* b = Box(0, 100.0f, 0.0f, 5.0f, 1.0f);
    // This world has a joint of its own, so a deletion that went to the wrong world would show in
    // the counts below.
    m_world->CreateDistanceJoint(a->m_pPhysicsObject, b->m_pPhysicsObject, false, 0.0f, 0.0f, 100.0f, 0.0f);
    auto* kept = new CPhysicsWorld(60, 0.1f);
    const int32_t id = JointInAnotherWorld(kept);
    // Called on m_world with the id of a joint in the other one. The id is enough to find the
    // joint, and the joint's own world must be the one that gives it up.
    m_world->DeleteJoint(id);
    EXPECT_EQ(PhysicsJoint_Find(id), nullptr);
    EXPECT_EQ(kept->m_pWorld->GetJointCount(), 0);
    EXPECT_EQ(m_world->m_pWorld->GetJointCount(), 1);
    // Both worlds are stepped afterwards, so that damage to the joint lists of either would come
    // out.
    kept->m_pWorld->Step(1.0f / 60.0f, 8, 3);
    m_world->Update(60, false);
    // No room owns this world, so it has to be deleted here.
    delete kept;
}

// Game end frees the joint records of a world that is still alive; the
// world's joints then name none.
TEST(PhysicsJointDeathTest, GameEndFreesTheJointRecordsLeft) {
    // Ending the game changes global state, so it happens in a child process and the other checks
    // don't feel it. This style starts the program anew for the child instead of continuing from a
    // plain fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The world is deleted after its joint records are gone, so its destruction has to cope with
    // joints that have no record. The exit code carries the result: 0 if the record was freed, 3
    // if it was still found. A crash gives neither.
    EXPECT_EXIT(
        {
            auto* kept = new CPhysicsWorld(60, 0.1f);
            const int32_t id = JointInAnotherWorld(kept);
            Runner_ReleaseGame();
            const bool freed = PhysicsJoint_Find(id) == nullptr;
            delete kept;
            std::_Exit(freed ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(PhysicsWorld, DeletingAGearedJointDeletesTheGearFirst) {
    Objects(1, {});
    CInstance* ground = Box(0, 0.0f, 0.0f, 5.0f, 0.0f);
    CInstance* a = Box(0, 100.0f, 0.0f, 5.0f, 1.0f);
    CInstance* b = Box(0, 200.0f, 0.0f, 5.0f, 1.0f);
    CPhysicsObject* g = ground->m_pPhysicsObject;
    // The ground is the first body of both revolute joints, and the bodies to be geared, a and b,
    // are the second.
    const int32_t r1 = m_world->CreateRevoluteJoint(g, a->m_pPhysicsObject, false, false, false, 100, 0, 0, 0, 0, 0);
    const int32_t r2 = m_world->CreateRevoluteJoint(g, b->m_pPhysicsObject, false, false, false, 200, 0, 0, 0, 0, 0);
    const int32_t gear = m_world->CreateGearJoint(a->m_pPhysicsObject, b->m_pPhysicsObject, PhysicsJoint_Find(r1),
                                                PhysicsJoint_Find(r2), 2.0f);
    ASSERT_GT(gear, 0);
    // A Box2D gear keeps pointers to the two joints it couples, so it must be destroyed before
    // either of them. Deleting r1 therefore takes the gear too and leaves r2 alone.
    m_world->DeleteJoint(r1);
    EXPECT_EQ(PhysicsJoint_Find(gear), nullptr);
    EXPECT_EQ(m_world->m_pWorld->GetJointCount(), 1);
    const int32_t r3 = m_world->CreateRevoluteJoint(g, a->m_pPhysicsObject, false, false, false, 100, 0, 0, 0, 0, 0);
    PhysicsJoint_Find(r3);
    m_world->CreateGearJoint(a->m_pPhysicsObject, b->m_pPhysicsObject, PhysicsJoint_Find(r3), PhysicsJoint_Find(r2),
                             1.0f);
    // The same rule by another way: destroying b's body takes r2, and the gear over r2 has to go
    // before it. What is left is r3, between the ground and a.
    b->DestroyPhysicsBody();  // r2 and the gear with it
    Box(0, 300.0f, 0.0f, 5.0f, 1.0f);
    // Stepping with a new body in the world would use a gear or joint that had been left behind.
    for (int32_t i = 0; i < 5; ++i) m_world->Update(60, false);
    EXPECT_EQ(m_world->m_pWorld->GetJointCount(), 1);
}

// The gear's definition names the two instances' bodies: those are woken,
// whatever bodies the coupled joints join.
TEST_F(PhysicsWorld, GearJointWakesTheInstancesBodies) {
    Objects(1, {});
    // The joints belong to a and b, while the gear is given c and d, so it can be told which pair
    // gets woken.
    CInstance* ground = Box(0, 0.0f, 0.0f, 5.0f, 0.0f);
    CInstance* a = Box(0, 100.0f, 0.0f, 5.0f, 1.0f);
    CInstance* b = Box(0, 200.0f, 0.0f, 5.0f, 1.0f);
    CInstance* c = Box(0, 300.0f, 0.0f, 5.0f, 1.0f);
    CInstance* d = Box(0, 400.0f, 0.0f, 5.0f, 1.0f);
    CPhysicsObject* g = ground->m_pPhysicsObject;
    const int32_t r1 = m_world->CreateRevoluteJoint(g, a->m_pPhysicsObject, false, false, false, 100, 0, 0, 0, 0, 0);
    const int32_t r2 = m_world->CreateRevoluteJoint(g, b->m_pPhysicsObject, false, false, false, 200, 0, 0, 0, 0, 0);
    // A new body is awake, so all four are put to sleep and a waking can be seen.
    for (CInstance* i : {a, b, c, d}) i->m_pPhysicsObject->m_pBody->SetAwake(false);
    const int32_t gear = m_world->CreateGearJoint(c->m_pPhysicsObject, d->m_pPhysicsObject, PhysicsJoint_Find(r1),
                                                  PhysicsJoint_Find(r2), 1.0f);
    ASSERT_GT(gear, 0);
    EXPECT_TRUE(c->m_pPhysicsObject->m_pBody->IsAwake());
    EXPECT_TRUE(d->m_pPhysicsObject->m_pBody->IsAwake());
    // A gear refused for its joints wakes them too.
    const int32_t weld = m_world->CreateWeldJoint(a->m_pPhysicsObject, b->m_pPhysicsObject, false, 150, 0, 0, 0, 0);
    const int32_t friction =
        m_world->CreateFrictionJoint(a->m_pPhysicsObject, b->m_pPhysicsObject, false, 150, 0, 1, 1);
    // The first gear woke c and d, so they are put back to sleep before the refused one is tried.
    for (CInstance* i : {c, d}) i->m_pPhysicsObject->m_pBody->SetAwake(false);
    EXPECT_EQ(m_world->CreateGearJoint(c->m_pPhysicsObject, d->m_pPhysicsObject, PhysicsJoint_Find(weld),
                                       PhysicsJoint_Find(friction), 1.0f),
              -1);
    EXPECT_TRUE(c->m_pPhysicsObject->m_pBody->IsAwake());
    EXPECT_TRUE(d->m_pPhysicsObject->m_pBody->IsAwake());
    // One instance given twice is a body joined to itself.
    EXPECT_THROW(m_world->CreateGearJoint(c->m_pPhysicsObject, c->m_pPhysicsObject, PhysicsJoint_Find(r1),
                                          PhysicsJoint_Find(r2), 1.0f),
                 QBZKCException);
}

TEST_F(PhysicsWorld, LibraryAssertionsRaiseInsteadOfAborting) {
    Objects(1, {});
    CInstance* a = Box(0, 0.0f, 0.0f, 5.0f, 1.0f);
    CInstance* b = Box(0, 100.0f, 0.0f, 5.0f, 1.0f);
    CPhysicsObject* pa = a->m_pPhysicsObject;
    CPhysicsObject* pb = b->m_pPhysicsObject;
    // These joints are material for the cases below: the friction joint gets a bad value, and the
    // other two are offered to a gear that can't couple a distance joint.
    const int32_t dist = m_world->CreateDistanceJoint(pa, pb, false, 0, 0, 100, 0);
    const int32_t rev = m_world->CreateRevoluteJoint(pa, pb, false, false, false, 50, 0, 0, 0, 0, 0);
    const int32_t fr = m_world->CreateFrictionJoint(pa, pb, false, 0, 0, 1, 1);
    // Each case breaks a condition of the library, which has to come out as an exception the
    // program can catch. Some need numbers: limits of 1 and -1 have the lower above the upper, and
    // mass 1 with its centre 10 m away needs an inertia above 1 * 10 * 10 = 100, while only 1 is
    // given.
    struct Case {
        const char* name;
        std::function<void()> call;
    } cases[] = {
        {"collinear polygon",
         [&] {
             // The three points lie on one line, so they enclose no area and can't form a polygon.
             CPhysicsFixture* d = PhysicsFixture_Create();
             d->SetPolygonShape();
             d->AddPoint(0, 0);
             d->AddPoint(1, 0);
             d->AddPoint(2, 0);
             m_world->BindFixture(d, a, 0, 0, 0);
         }},
        {"negative friction maximum", [&] { PhysicsJoint_Find(fr)->SetValue(24, -1.0f); }},
        {"lower above upper", [&] { m_world->CreateRevoluteJoint(pa, pb, true, false, false, 0, 0, 1, -1, 0, 0); }},
        {"body to itself", [&] { m_world->CreateDistanceJoint(pa, pa, false, 0, 0, 1, 0); }},
        {"one-point loop",
         [&] {
             // A closed chain needs at least three points.
             CPhysicsFixture* d = PhysicsFixture_Create();
             d->SetChainShape(true);
             d->AddPoint(0, 0);
             m_world->BindFixture(d, a, 0, 0, 0);
         }},
        {"gear over revolute and distance",
         [&] { m_world->CreateGearJoint(pa, pb, PhysicsJoint_Find(rev), PhysicsJoint_Find(dist), 1.0f); }},
        {"zero box on a dynamic body",
         [&] {
             CPhysicsFixture* d = PhysicsFixture_Create();
             d->SetBoxShape(0.0f, 1.0f);
             d->m_density = 1.0f;
             m_world->BindFixture(d, Place(0), 0, 0, 0);
         }},
        {"density given to a zero box of a dynamic body",
         [&] {
             CPhysicsFixture* d = PhysicsFixture_Create();
             d->SetBoxShape(0.0f, 1.0f);
             // The bind runs first, with the density as the definition was created, and its id
             // goes straight to SetDensity. Giving the box a mass is what must fail, as it has no
             // area.
             pa->SetDensity(m_world->BindFixture(d, a, 0, 0, 0), 1.0f);
         }},
        {"negative box", [&] { PhysicsFixture_Create()->SetBoxShape(-1.0f, 1.0f); }},
        {"negative density", [&] { pa->SetDensity(0, -1.0f); }},
        {"bad mass data", [&] { pa->SetMassProperties(1.0f, 10.0f, 0.0f, 1.0f); }},
        {"non-finite position",
         [&] {
             // The bad coordinate comes from the instance, not from the definition, and is noticed
             // when the body is made at that position.
             CInstance* c = Place(0, std::nanf(""), 0.0f);
             CPhysicsFixture* d = PhysicsFixture_Create();
             d->SetCircleShape(1.0f);
             m_world->BindFixture(d, c, 0, 0, 0);
         }},
    };
    for (const Case& c : cases) EXPECT_THROW(c.call(), QBZKCException) << c.name;
    // An exception leaves the case before its definition could be deleted, so the remaining
    // definitions are freed together.
    PhysicsFixture_FreeAll();
}

TEST_F(PhysicsWorld, DebugColoursAndBodyOutline) {
    EXPECT_EQ(Physics_MakeColour(b2Color(1.0f, 1.0f, 1.0f)), 0xffffffu);
    // The parts are packed a byte each: 0.5 becomes 128 in the first and third byte, and the green
    // part, 0.9, becomes 230 in the second.
    EXPECT_EQ(Physics_MakeColour(b2Color(0.5f, 0.9f, 0.5f)), 128u | 230u << 8 | 128u << 16);
    Objects(1, {});
    CInstance* a = Box(0, 100.0f, 100.0f, 5.0f, 1.0f);
    // The callback captures nothing, so it writes to a static list. That list outlives a run and
    // is therefore cleared first.
    static std::vector<std::array<float, 4>> lines;
    lines.clear();
    const PhysicsDrawPrimitives saved = g_PhysicsDraw;
    g_PhysicsDraw.line = [](float x1, float y1, float x2, float y2, uint32_t, uint32_t) {
        lines.push_back({x1, y1, x2, y2});
    };
    // The argument is pixels per metre: the body at 10 m with half size 0.5 m is drawn around 100
    // with edges 5 pixels away, one line for each of the four sides.
    a->m_pPhysicsObject->DrawDebug(10.0f);
    ASSERT_EQ(lines.size(), 4u);
    for (const auto& l : lines) {
        EXPECT_NEAR(std::fabs(l[0] - 100.0f), 5.0f, 1e-3f);
        EXPECT_NEAR(std::fabs(l[1] - 100.0f), 5.0f, 1e-3f);
    }
    lines.clear();
    m_world->DrawDebug(16 | 32);
    EXPECT_TRUE(lines.empty());
    g_PhysicsDraw = saved;
}

// The world's joint drawing: segments only, by the engine's joint kind, in
// the joint colour, after the shapes and before the bounding boxes.
TEST_F(PhysicsWorld, WorldDebugDrawsEachJointKindAsSegments) {
    Objects(1, {});
    CInstance* a = Box(0, 100.0f, 100.0f, 5.0f, 1.0f);
    CInstance* b = Box(0, 200.0f, 100.0f, 5.0f, 1.0f);
    CPhysicsObject* pa = a->m_pPhysicsObject;
    CPhysicsObject* pb = b->m_pPhysicsObject;
    using Line = std::array<float, 4>;
    // Static for the same reason as above: the drawing callbacks have no captures through which to
    // reach locals.
    static std::vector<Line> lines;
    static std::vector<uint32_t> colours;
    static int32_t others;
    const PhysicsDrawPrimitives saved = g_PhysicsDraw;
    g_PhysicsDraw.line = [](float x1, float y1, float x2, float y2, uint32_t c, uint32_t) {
        lines.push_back({x1, y1, x2, y2});
        // The top byte is masked off, so the comparison is about the colour alone.
        colours.push_back(c & 0xffffff);
    };
    g_PhysicsDraw.rectangle = [](float, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, bool) {
        ++others;
    };
    g_PhysicsDraw.ellipse = [](float, float, float, float, uint32_t, uint32_t, bool) { ++others; };
    g_PhysicsDraw.triangle = [](float, float, float, float, float, float, uint32_t, uint32_t, uint32_t, bool) {
        ++others;
    };
    // The joint colour is packed by the same function as the drawing, so the check doesn't depend
    // on the byte order.
    const uint32_t jointColour = Physics_MakeColour(b2Color(0.5f, 0.8f, 0.8f));
    struct Case {
        const char* name;
        std::function<int32_t()> make;
        // The segments in pixels and in the order they are drawn. A distance joint is one line
        // between its anchors. Rope, revolute and weld draw the first body to its anchor, anchor
        // to anchor, then the second body to its anchor. Where both anchors coincide, as at (150,
        // 100), the middle line has no length but is still drawn. A pulley goes from each ground
        // point to its body, then across between the ground points.
        std::vector<Line> expected;
    } cases[] = {
        {"distance", [&] { return m_world->CreateDistanceJoint(pa, pb, false, 100, 100, 200, 100); },
         {{100, 100, 200, 100}}},
        {"rope", [&] { return m_world->CreateRopeJoint(pa, pb, false, 110, 100, 190, 100, 150); },
         {{100, 100, 110, 100}, {110, 100, 190, 100}, {200, 100, 190, 100}}},
        {"revolute", [&] { return m_world->CreateRevoluteJoint(pa, pb, true, false, false, 150, 100, -1, 1, 0, 0); },
         {{100, 100, 150, 100}, {150, 100, 150, 100}, {200, 100, 150, 100}}},
        {"pulley", [&] { return m_world->CreatePulleyJoint(pa, pb, false, 100, 50, 200, 50, 0, 0, 0, 0, 1); },
         {{100, 50, 100, 100}, {200, 50, 200, 100}, {100, 50, 200, 50}}},
        {"weld", [&] { return m_world->CreateWeldJoint(pa, pb, false, 150, 120, 0, 0, 0); },
         {{100, 100, 150, 120}, {150, 120, 150, 120}, {200, 100, 150, 120}}},
    };
    for (const Case& c : cases) {
        const int32_t id = c.make();
        // Flag 2 draws the joints, and adding 8 also draws the bounding boxes: two bodies with
        // four lines each make 8 more.
        for (uint32_t flags : {2u, 2u | 8u}) {
            lines.clear();
            colours.clear();
            others = 0;
            m_world->DrawDebug(flags);
            // Bounding boxes: four lines for each of the two boxes, after the joint.
            const size_t boxes = flags & 8 ? 8 : 0;
            ASSERT_EQ(lines.size(), c.expected.size() + boxes) << c.name << " " << flags;
            // Joints and bounding boxes must come out as lines alone, so any rectangle, ellipse or
            // triangle counts as a failure.
            EXPECT_EQ(others, 0) << c.name;
            // Looking at the first lines of the list also checks the order, since bounding boxes
            // drawn earlier would push the joint's segments back.
            for (size_t i = 0; i < c.expected.size(); ++i) {
                for (int32_t k = 0; k < 4; ++k) EXPECT_NEAR(lines[i][k], c.expected[i][k], 1e-3f) << c.name << i;
                EXPECT_EQ(colours[i], jointColour) << c.name;
            }
        }
        // The joint goes before the next kind is made, or its lines would be counted there too.
        m_world->DeleteJoint(id);
    }
    g_PhysicsDraw = saved;
}

}  // namespace
}  // namespace objtest
