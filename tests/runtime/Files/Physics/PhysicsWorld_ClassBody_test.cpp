// Bodies and what acts on them: the body methods, TestOverlap, sensors, the
// manifold limit of one contact entry, path followers of a paused world and
// the physics instance variables with their messages.
#include "Path/Path_Class.h"
#include "Path/Path_Main.h"
#include "Physics/PhysicsContactStack.h"
#include "Physics/PhysicsFixture_Class.h"
#include "Physics/PhysicsWorld_Class.h"
#include "Physics/Physics_Box2D.h"
#include "Variable/Variable_BuiltIn.h"
#include "runtime/Files/Object/ObjectTestSupport.h"
#include "support/TestValues.h"

namespace objtest {
namespace {

// Checks what a physics body does when its methods and the phy_ variables act on it, and what an
// Update reports back. PhysicsBody puts a world of 0.1 metres per pixel into the room and loads
// two objects that collide with each other; Box then places an instance and binds a box to it. A
// typical check runs a table: make a body, act on it or step the world, compare the Box2D body or
// the instance, destroy the body. Instance positions are in pixels and Box2D values in metres, so
// the expected numbers differ by a factor of ten.
constexpr float kPi = 3.1415927f;

// The console hook is a plain function without a context argument, so it reaches the running
// fixture's lines through this pointer. While it is null, lines are dropped.
std::vector<std::string>* g_lines = nullptr;
void CaptureLine(const char* text) {
    if (g_lines) g_lines->push_back(text);
}

struct PhysicsBody : World {
    void SetUp() override {
        World::SetUp();
        m_world = new CPhysicsWorld(60, 0.1f);
        m_room->m_pPhysicsWorld = m_world;
        m_room->m_ownsPhysicsWorld = true;
        // Both objects run the same code on meeting the other, so one hook, m_hooks[0], sees both
        // events of a pair and tells them apart by self.
        std::vector<Pack::Object> objects(2);
        objects[0].name = "o_0";
        objects[1].name = "o_1";
        objects[0].events.push_back(Event(EVENT_COLLISION, 1, CodeA()));
        objects[1].events.push_back(Event(EVENT_COLLISION, 0, CodeA()));
        ASSERT_TRUE(LoadObjects(objects));
        ObjectLists();
        g_lines = &m_lines;
        ConsoleOutputHook = &CaptureLine;
    }
    void TearDown() override {
        // The hook goes before the pointer and both go before the fixture, as m_lines dies with it
        // and a late console line must not be written there.
        ConsoleOutputHook = nullptr;
        g_lines = nullptr;
        World::TearDown();
    }
    // A box of half size h pixels bound to a new instance.
    CInstance* Box(int32_t object, float x, float y, float h, float density, bool kinematic = false,
                   bool sensor = false) {
        // The body type follows from the arguments: density above zero gives a dynamic body, zero
        // density a static one, or a kinematic one if the flag is set. The half size turns into
        // metres, so h = 5 gives 0.5 and a box 1 m wide. The definition can be deleted at once
        // because the bound fixture lives on without it.
        CInstance* instance = Place(object, x, y);
        CPhysicsFixture* d = PhysicsFixture_Create();
        d->SetBoxShape(h * 0.1f, h * 0.1f);
        d->m_density = density;
        d->m_kinematic = kinematic;
        d->m_sensor = sensor;
        m_world->BindFixture(d, instance, 0, 0.0f, 0.0f);
        PhysicsFixture_Delete(d->m_id);
        return instance;
    }
    int32_t Warnings() const {
        int32_t n = 0;
        // Each comparison adds 0 or 1. The text must match whole, line end included, so other
        // console output is not counted.
        for (const std::string& line : m_lines) n += line == "WARNING: Too many manifolds in collision\n";
        return n;
    }
    CPhysicsWorld* m_world = nullptr;
    std::vector<std::string> m_lines;
};

// Selects the Box arguments in the tables below: kDynamic passes density 1, the other two pass 0,
// and kKinematic also sets the flag.
enum Type { kStatic, kKinematic, kDynamic };

TEST_F(PhysicsBody, MethodsActAsTheBodyTypeAllows) {
    // Bodies of 1 m by 1 m at (10 m, 10 m), density 1: mass 1, inertia 1/6.
    struct Case {
        // The action goes through CPhysicsObject while the check reads the Box2D body directly, so
        // a wrong conversion of units or sign can't cancel itself out on the way back.
        const char* name;
        Type type;
        std::function<void(CPhysicsObject*)> act;
        std::function<void(const b2Body*)> check;
    } cases[] = {
        {"velocity on a static body makes it kinematic", kStatic, [](CPhysicsObject* o) { o->SetLinearVelocity(1, 0); },
         [](const b2Body* b) {
             EXPECT_EQ(b->GetType(), b2_kinematicBody);
             EXPECT_FLOAT_EQ(b->GetLinearVelocity().x, 1.0f);
         }},
        {"zero velocity leaves a static body static", kStatic, [](CPhysicsObject* o) { o->SetLinearVelocity(0, 0); },
         [](const b2Body* b) { EXPECT_EQ(b->GetType(), b2_staticBody); }},
        {"angular velocity leaves a static body alone", kStatic, [](CPhysicsObject* o) { o->SetAngularVelocity(90); },
         [](const b2Body* b) { EXPECT_EQ(b->GetAngularVelocity(), 0.0f); }},
        {"angular velocity in degrees, not negated", kDynamic, [](CPhysicsObject* o) { o->SetAngularVelocity(90); },
         [](const b2Body* b) { EXPECT_FLOAT_EQ(b->GetAngularVelocity(), kPi / 2); }},
        {"rotation in degrees keeps the position", kDynamic, [](CPhysicsObject* o) { o->SetRotation(90); },
         [](const b2Body* b) {
             EXPECT_FLOAT_EQ(b->GetAngle(), kPi / 2);
             EXPECT_FLOAT_EQ(b->GetPosition().x, 10.0f);
         }},
        {"position keeps the angle and wakes", kDynamic,
         [](CPhysicsObject* o) {
             // The body is put to sleep between the two calls, so being awake afterwards can come
             // from SetPosition alone.
             o->SetRotation(45);
             o->m_pBody->SetAwake(false);
             o->SetPosition(3, 4);
         },
         [](const b2Body* b) {
             EXPECT_EQ(b->GetPosition(), b2Vec2(3, 4));
             EXPECT_FLOAT_EQ(b->GetAngle(), kPi / 4);
             EXPECT_TRUE(b->IsAwake());
         }},
        {"a force on a kinematic body neither acts nor wakes", kKinematic,
         [](CPhysicsObject* o) {
             // A new body is awake, so it has to be put to sleep first for the check to show that
             // neither call wakes it.
             o->m_pBody->SetAwake(false);
             o->ApplyForce(10, 10, 5, 0);
             o->ApplyImpulse(10, 10, 5, 0);
         },
         [](const b2Body* b) {
             EXPECT_FALSE(b->IsAwake());
             EXPECT_EQ(b->GetLinearVelocity(), b2Vec2(0, 0));
         }},
        {"impulse off centre turns", kDynamic, [](CPhysicsObject* o) { o->ApplyImpulse(10, 10.5f, 1, 0); },
         [](const b2Body* b) {
             // The impulse (1, 0) acts 0.5 m below the centre at (10, 10). With mass 1 the speed
             // is 1; the turning part is 0 * 0 - 0.5 * 1 = -0.5, and divided by the inertia 1/6 it
             // gives -3 radians per second.
             EXPECT_FLOAT_EQ(b->GetLinearVelocity().x, 1.0f);
             EXPECT_NEAR(b->GetAngularVelocity(), -0.5f * 6.0f, 1e-4f);
         }},
        {"local impulse turns with the body", kDynamic,
         [](CPhysicsObject* o) {
             // At 90 degrees the body's own x axis points along the world's y, so the local
             // impulse (1, 0) becomes (0, 1). It acts at the body's origin, which is also the
             // centre of this box.
             o->SetRotation(90);
             o->ApplyLocalImpulse(0, 0, 1, 0);
         },
         [](const b2Body* b) {
             EXPECT_NEAR(b->GetLinearVelocity().x, 0.0f, 1e-6f);
             EXPECT_NEAR(b->GetLinearVelocity().y, 1.0f, 1e-6f);
         }},
        {"angular impulse", kDynamic, [](CPhysicsObject* o) { o->ApplyAngularImpulse(1); },
         [](const b2Body* b) { EXPECT_NEAR(b->GetAngularVelocity(), 6.0f, 1e-4f); }},
        {"mass properties", kDynamic, [](CPhysicsObject* o) { o->SetMassProperties(4, 0.25f, 0, 2); },
         [](const b2Body* b) {
             // The given mass replaces the one computed from the fixture, which would be 1, and
             // the centre is taken in metres from the body's origin.
             EXPECT_FLOAT_EQ(b->GetMass(), 4.0f);
             EXPECT_FLOAT_EQ(b->GetLocalCenter().x, 0.25f);
         }},
        {"density recomputes the mass; unknown ids are ignored", kDynamic,
         [](CPhysicsObject* o) {
             // The box covers 1 square metre, so density 3 gives mass 3. Fixture 0 is the one Box
             // bound; nothing has id 9, and the second call must leave the mass as it is.
             o->SetDensity(0, 3);
             o->SetDensity(9, 7);
             o->SetFriction(0, 0.75f);
             o->SetRestitution(0, 0.5f);
         },
         [](const b2Body* b) {
             EXPECT_FLOAT_EQ(b->GetMass(), 3.0f);
             EXPECT_FLOAT_EQ(b->GetFixtureList()->GetFriction(), 0.75f);
             EXPECT_FLOAT_EQ(b->GetFixtureList()->GetRestitution(), 0.5f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CInstance* a = Box(0, 100.0f, 100.0f, 5.0f, c.type == kDynamic ? 1.0f : 0.0f, c.type == kKinematic);
        c.act(a->m_pPhysicsObject);
        c.check(a->m_pPhysicsObject->m_pBody);
        // Every case uses the same spot, so the body has to go before the next one is made there.
        a->DestroyPhysicsBody();
    }
}

// Setting the velocity turns the static body kinematic, and the step must then carry the instance
// along: 1 m/s for 1/60 s is 1/60 m, or 10/60 = 0.167 pixels.
TEST_F(PhysicsBody, AVelocitySetOnAStaticBodyMovesIt) {
    CInstance* a = Box(0, 100.0f, 100.0f, 5.0f, 0.0f);
    a->m_pPhysicsObject->SetLinearVelocity(1.0f, 0.0f);
    m_world->Update(60, false);
    EXPECT_NEAR(a->i_x, 100.0f + 10.0f / 60.0f, 1e-3f);
}

TEST_F(PhysicsBody, TestOverlapPlacesTheFirstBodyWithoutMovingIt) {
    CInstance* a = Box(0, 100.0f, 100.0f, 5.0f, 1.0f);
    CInstance* b = Box(1, 104.0f, 100.0f, 5.0f, 1.0f);
    CInstance* none = Place(0, 100.0f, 100.0f);
    // Positions here are metres and angles radians. Body b is centred at 10.4 and spans 9.9 to
    // 10.9 along x. Body a placed at 11.3 starts at 10.8 and overlaps; at 11.5 it starts at 11.0
    // and misses. Turned by 45 degrees, its corner reaches 0.707 from the centre, to 10.79, and
    // touches b again. An instance without a body overlaps nothing on either side of the call.
    struct Case {
        CInstance *a, *b;
        float x, y, angle;
        bool overlaps;
    } cases[] = {
        {a, b, 10.0f, 10.0f, 0.0f, true},     {a, b, 50.0f, 50.0f, 0.0f, false},  // placed far, though a overlaps b
        {a, b, 11.3f, 10.0f, 0.0f, true},     {a, b, 11.5f, 10.0f, 0.0f, false},
        {a, b, 11.5f, 10.0f, kPi / 4, true},  // turned, its corner reaches b
        {a, none, 10.0f, 10.0f, 0.0f, false}, {none, a, 10.0f, 10.0f, 0.0f, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m_world->TestOverlap(c.a, c.b, c.x, c.y, c.angle), c.overlaps) << c.x << " " << c.angle;
    }
    // The placement is a trial: after all the cases a is still where Box put it, 100 pixels or 10
    // m along both axes.
    EXPECT_EQ(a->m_pPhysicsObject->m_pBody->GetPosition(), b2Vec2(10.0f, 10.0f));
}

TEST_F(PhysicsBody, SensorsReportTheirFirstTouchAndLetBodiesThrough) {
    std::vector<int32_t> selves;
    m_hooks[0] = [&](CInstance* self, CInstance*) { selves.push_back(self->i_id); };
    // The static sensor covers y 80 to 120. The faller starts at 60 and, being 5 pixels in half
    // size, is clear of the sensor once its centre passes 125, so 130 proves that it went through.
    CInstance* sensor = Box(0, 100.0f, 100.0f, 20.0f, 0.0f, false, true);
    CInstance* faller = Box(1, 100.0f, 60.0f, 5.0f, 1.0f);
    // Ninety steps make 1.5 seconds, with the boxes overlapping for many of them. Two events in
    // total therefore show that a sensor reports the beginning of a touch and not every step of
    // it.
    for (int32_t i = 0; i < 90; ++i) m_world->Update(60, false);
    EXPECT_GT(faller->i_y, 130.0f) << "fell through the sensor";
    ASSERT_EQ(selves.size(), 2u) << "one entry when the touch begins, two events";
    EXPECT_NE(selves[0], selves[1]);
    EXPECT_TRUE(selves[0] == sensor->i_id || selves[1] == sensor->i_id);
}

TEST_F(PhysicsBody, AnEntryKeepsEightManifoldsAndWarnsForMore) {
    // At ten steps an update the resting pair is reported ten times.
    struct Case {
        // Updates run at room speed 60, so updateSpeed / 60 is the number of steps in one: 480
        // gives 8 manifolds, which just fit, 540 gives 9 and one warning, 600 gives 10 and two.
        int32_t updateSpeed;
        int32_t warnings;
    } cases[] = {{480, 0}, {540, 1}, {600, 2}};
    for (const Case& c : cases) {
        m_lines.clear();
        // The pair first settles at one step an update, so that the measured update finds it
        // resting and touching in every step.
        m_world->m_updateSpeed = 60;
        CInstance* ground = Box(0, 100.0f, 100.0f, 5.0f, 0.0f);
        CInstance* top = Box(1, 100.0f, 90.0f, 5.0f, 1.0f);
        int32_t manifolds = 0;
        // The count is read inside the event, while the entry is current. The hook refers to this
        // round's local variable, so it is set anew before the round's first Update.
        m_hooks[0] = [&](CInstance*, CInstance*) {
            if (m_world->m_pCurrentContact) manifolds = m_world->m_pCurrentContact->m_manifoldCount;
        };
        for (int32_t i = 0; i < 10; ++i) m_world->Update(60, false);
        m_world->m_updateSpeed = c.updateSpeed;
        // Whatever was printed while settling is dropped, leaving the warnings of the one measured
        // update.
        m_lines.clear();
        m_world->Update(60, false);
        EXPECT_EQ(Warnings(), c.warnings) << c.updateSpeed;
        EXPECT_EQ(manifolds, std::min(c.updateSpeed / 60, 8));
        ground->DestroyPhysicsBody();
        top->DestroyPhysicsBody();
    }
}

TEST_F(PhysicsBody, PausedWorldStillMovesPathFollowersAndTheirBodies) {
    const int32_t path = Path_Add();
    Path_GetData(path)->SetClosed(false);
    Path_GetData(path)->AddPoint(0.0f, 0.0f, 100.0f);
    Path_GetData(path)->AddPoint(100.0f, 0.0f, 100.0f);
    struct Case {
        // A kinematic or static body is carried along with its instance on the path, but a dynamic
        // one stays where it is, although its instance moves.
        Type type;
        bool paused;
        bool bodyFollows;
    } cases[] = {{kKinematic, true, true}, {kStatic, true, true}, {kDynamic, true, false}, {kKinematic, false, true}};
    for (const Case& c : cases) {
        CInstance* a = Box(0, 0.0f, 0.0f, 5.0f, c.type == kDynamic ? 1.0f : 0.0f, c.type == kKinematic);
        a->StartPath(path, false, 0, 4.0f, 1.0f, 0.0f);
        m_world->m_paused = c.paused;
        // Without gravity, the path is the one thing that moves anything here.
        m_world->SetGravity(0.0f, 0.0f);
        // With true, the update also advances paths: one step at speed 4 takes the instance to x =
        // 4 pixels, which is 0.4 m for a body that follows. With false, as in the second update,
        // the path stands still.
        m_world->Update(60, true);
        EXPECT_FLOAT_EQ(a->i_x, 4.0f) << c.type;
        EXPECT_FLOAT_EQ(a->m_pPhysicsObject->m_pBody->GetPosition().x, c.bodyFollows ? 0.4f : 0.0f) << c.type;
        m_world->Update(60, false);
        EXPECT_FLOAT_EQ(a->i_x, c.paused ? 4.0f : (c.bodyFollows ? 4.0f : 0.0f)) << "paths are not due";
        a->DestroyPhysicsBody();
        // The instance outlives its body, so it is taken off the path and later rounds don't keep
        // moving it.
        a->pPath->i_pathindex = -1;
    }
    m_world->m_paused = false;
}

// ---------------------------------------------------------------------------
// The physics instance variables

std::string ErrorOf(const std::function<void()>& action) {
    // Turns a raised error into its text, and a normal return into an empty one, so that a table
    // can hold both outcomes as strings. Other exception types pass through.
    try {
        action();
    } catch (const QBZKCException& e) {
        return e.Message();
    }
    return "";
}

// Owns one RValue for a scope. It starts as undefined, so there is a valid value to read into and
// to free, and the destructor frees it on an exception too.
struct Var {
    RValue v;
    Var() { RValue_SetUndefined(&v); }
    explicit Var(double d) : v(testvalues::rv::Number(d)) {}
    ~Var() { RValue_Free(&v); }
};

// A result that isn't a number, such as undefined, comes back as NaN. Callers must test it with
// isnan, since NaN equals nothing, itself included.
double Read(CInstance* self, const char* name, int32_t index = ARRAY_INDEX_WHOLE) {
    Var out;
    Variable_BuiltIn_Get(self, Variable_BuiltIn_Find(name), index, &out.v);
    return out.v.kind == KIND_NUMBER ? out.v.val : std::nan("");
}

void Write(CInstance* self, const char* name, double value) {
    Var in(value);
    Variable_BuiltIn_Set(self, Variable_BuiltIn_Find(name), ARRAY_INDEX_WHOLE, &in.v);
}

TEST_F(PhysicsBody, VariablesReadAndWriteTheBodyInPixelsAndDegrees) {
    // Each row gets a new body of density 2, so a written value can't leak into the next row. The
    // mass is 2 * 1 = 2 and the inertia 2 * (1 + 1) / 12 = 2/6.
    struct Case {
        const char* name;
        double written;  // NaN: read only
        double read;
    } cases[] = {
        {"phy_position_x", 120.0, 120.0},
        {"phy_position_y", 80.0, 80.0},
        {"phy_rotation", 30.0, 30.0},
        {"phy_linear_velocity_x", 50.0, 50.0},
        {"phy_linear_velocity_y", -20.0, -20.0},
        {"phy_angular_velocity", 90.0, 90.0},
        {"phy_linear_damping", 0.5, 0.5},
        {"phy_angular_damping", 0.25, 0.25},
        {"phy_bullet", 1.0, 1.0},
        {"phy_fixed_rotation", 1.0, 1.0},
        {"phy_active", 0.0, 0.0},
        {"phy_mass", NAN, 2.0},  // 1 m by 1 m, density 2
        {"phy_inertia", NAN, 2.0 / 6.0},  // about the body origin, its centre here
        {"phy_dynamic", NAN, 1.0},
        {"phy_kinematic", NAN, 0.0},
        {"phy_sleeping", NAN, 0.0},
        {"phy_com_x", NAN, 100.0},
        {"phy_position_xprevious", NAN, 100.0},
        {"phy_collision_points", NAN, 0.0},
    };
    for (const Case& c : cases) {
        CInstance* a = Box(0, 100.0f, 100.0f, 5.0f, 2.0f);
        if (!std::isnan(c.written)) Write(a, c.name, c.written);
        EXPECT_NEAR(Read(a, c.name), c.read, 1e-4) << c.name;
        a->DestroyPhysicsBody();
    }
}

TEST_F(PhysicsBody, AStaticBodyIsAwakeAsCreatedOrWoken) {
    // The awake flag goes into the fixture definition, and a null action looks at the body as
    // created. Moving, turning, new mass data and a joint must each wake a static body that was
    // created asleep.
    struct Case {
        const char* what;
        bool awake;
        float density;
        std::function<void(CInstance*)> action;
        double sleeping;
    } cases[] = {
        {"created awake", true, 0.0f, nullptr, 0.0},
        {"created asleep", false, 0.0f, nullptr, 1.0},
        {"asleep, then moved", false, 0.0f, [](CInstance* a) { Write(a, "phy_position_x", 120.0); }, 0.0},
        {"asleep, then turned", false, 0.0f, [](CInstance* a) { Write(a, "phy_rotation", 30.0); }, 0.0},
        {"asleep, then given mass data", false, 0.0f,
         [](CInstance* a) { a->m_pPhysicsObject->SetMassProperties(1.0f, 0.0f, 0.0f, 1.0f); }, 0.0},
        {"dynamic, created asleep", false, 1.0f, nullptr, 1.0},
        {"asleep, then joined", false, 0.0f,
         [this](CInstance* a) {
             // The partner is dynamic and awake; it is the sleeping static body a whose state is
             // read afterwards. An id of 0 or more means that the joint was made.
             CInstance* b = Box(0, 150.0f, 100.0f, 5.0f, 1.0f);
             EXPECT_GE(m_world->CreateDistanceJoint(a->m_pPhysicsObject, b->m_pPhysicsObject, false, 10.0f, 10.0f,
                                                    15.0f, 10.0f),
                       0);
         },
         0.0},
    };
    for (const Case& c : cases) {
        // Written out instead of calling Box, which has no argument for the awake flag. The size
        // is the same, 0.5 m each way.
        CInstance* a = Place(0, 100.0f, 100.0f);
        CPhysicsFixture* d = PhysicsFixture_Create();
        d->SetBoxShape(0.5f, 0.5f);
        d->m_density = c.density;
        d->m_awake = c.awake;
        m_world->BindFixture(d, a, 0, 0.0f, 0.0f);
        PhysicsFixture_Delete(d->m_id);
        if (c.action) c.action(a);
        EXPECT_EQ(Read(a, "phy_sleeping"), c.sleeping) << c.what;
        a->DestroyPhysicsBody();
    }
}

TEST_F(PhysicsBody, VariablesWithoutABodyOrWorldSayWhy) {
    CInstance* plain = Place(0, 0.0f, 0.0f);
    CInstance* bodied = Box(0, 0.0f, 0.0f, 5.0f, 1.0f);
    const std::string noBody =
        "Can not set the physics property for object \"o_0\", as physics have not been enabled for this object.";
    // Writing without a body or world raises an error, while reading without a body gives no
    // number and no error. An index of -1 is refused, but index 0 outside a collision merely finds
    // nothing. The damping message is the text of a failed library condition.
    struct Case {
        const char* what;
        std::function<void()> action;
        std::string message;  // empty: no error
    } cases[] = {
        {"rotation of no body", [&] { Write(plain, "phy_rotation", 1.0); }, noBody},
        {"position of no body", [&] { Write(plain, "phy_position_x", 1.0); }, noBody},
        {"velocity of no body", [&] { Write(plain, "phy_speed_y", 1.0); }, noBody},
        {"position in a room without a world",
         [&] {
             // The write is expected to throw, so the world is put back by a destructor. Otherwise
             // the later cases and the teardown would find the room without its world.
             m_room->m_pPhysicsWorld = nullptr;
             struct Back {
                 CRoom* room;
                 CPhysicsWorld* world;
                 ~Back() { room->m_pPhysicsWorld = world; }
             } back{m_room, m_world};
             Write(bodied, "phy_position_x", 1.0);
         },
         "Can not set any physics properties as physics has not been in this room."},
        {"negative damping", [&] { Write(bodied, "phy_linear_damping", -1.0); },
         "b2IsValid(linearDamping) && linearDamping >= 0.0f "},
        {"negative contact index", [&] { Read(bodied, "phy_collision_x", -1); },
         "Invalid index passed to phy_collision_x -1"},
        {"a contact index outside a collision", [&] { EXPECT_TRUE(std::isnan(Read(bodied, "phy_col_normal_y", 0))); },
         ""},
        {"reading without a body", [&] { EXPECT_TRUE(std::isnan(Read(plain, "phy_rotation"))); }, ""},
    };
    for (const Case& c : cases) {
        const std::string message = ErrorOf(c.action);
        // The expected text may be part of a longer message. An empty one is found in any string,
        // so the next line separately demands that no error came.
        EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": " << message;
        if (c.message.empty()) { EXPECT_EQ(message, "") << c.what; }
    }
}

}  // namespace
}  // namespace objtest
