// The physics built-ins: the room's world, fixture definitions, bodies of
// instances, joints, liquid particles and particle groups. Each reads and
// converts its arguments, checks that what it needs exists (raising a fixed
// message when not) and calls one method of the physics classes. A result is
// preset before the checks and overwritten only when the method has run.
//   ---- Shared rules
//   ---- World
//   ---- Fixtures
//   ---- Bodies
//   ---- Joints
//   ---- Liquid particles
//   ---- Particle groups
//   ---- Registration
#include "Buffer/Buffer_Manager.h"
#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Code/Code_MainConvert.h"
#include "Base/Code_Value.h"
#include "Base/VM_ExecError.h"
#include "Function/Function_Physics.h"
#include "Base/Function_Result.h"
#include "Instance/Instance_Types.h"
#include "Instance/Instance_Iterator.h"
#include "Physics/PhysicsFixture_Class.h"
#include "Physics/PhysicsWorld_Class.h"
#include "Physics/Physics_Box2D.h"
#include "Room/Room_Types.h"
#include "Base/Run_Frame.h"
#include "Run/Run_Registrars.h"
#include "Sprite/Sprite_Class.h"
#include "Support/Support_Data_StructuresList.h"
#include "Support/Support_Data_StructuresRegistry.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Shared rules

constexpr float kPi = 3.1415927f;
constexpr const char* kNoRoom = "No room is available to create a physics world for";
// Used in two ways: NeedWorld prints it alone, while NeedParticleWorld puts the built-in's name
// and "()" in front of it, so the wording has to read well after both.
constexpr const char* kNoWorld = "The current room does not have a physics world representation";
constexpr const char* kNoBody = "The instance does not have an associated physics representation";
constexpr const char* kNoFixture = "The physics fixture does not exist";
constexpr const char* kNoJoint = "A joint does not exist";

// Gives each built-in the one signature that RegisterBuiltinFunction is handed. It also works
// below a template line, which is how one body serves several built-ins. It is undefined again
// once the last built-in is written.
#define PHYSICS_BUILTIN(name) void name(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args)

// Silent lookup: null when there is no current room and also when the room has no world. Callers
// that must tell the two apart test Run_Room first, as NeedRoomAndWorld does.
inline CPhysicsWorld* RoomWorld() { return Run_Room ? Run_Room->m_pPhysicsWorld : nullptr; }
// Accepts a null instance, so a failed lookup and an instance without a body end in the same null
// and callers need one test only.
inline CPhysicsObject* BodyOf(const CInstance* instance) { return instance ? instance->m_pPhysicsObject : nullptr; }
// Turns script degrees into radians, for example 90 * 3.1415927 / 180 = about 1.5708. It is
// applied to the revolute limits, the overlap test and the extended particle draw; the weld and
// particle group angles are passed on as given.
inline float Radians(float degrees) { return degrees * kPi / 180.0f; }

// The room's world, or null after the message.
CPhysicsWorld* NeedWorld(const char* message = kNoWorld) {
    // The default message suits most built-ins; binding a fixture passes its own. The null comes
    // back after the message, so each caller must test it and leave before using the world.
    CPhysicsWorld* world = RoomWorld();
    if (!world) RuntimeError_Printf("%s", message);
    return world;
}

// The world of the particle built-ins: their message begins with a name.
CPhysicsWorld* NeedParticleWorld(const char* name) {
    CPhysicsWorld* world = RoomWorld();
    // For physics_pause_enable this prints "physics_pause_enable() The current room does not have
    // a physics world representation". The name is plain text chosen by the caller; nothing ties
    // it to the registered name.
    if (!world) RuntimeError_Printf("%s() %s", name, kNoWorld);
    return world;
}

// A null self gives the same message as an instance without a body. After a non-null answer, self
// is known to be non-null too, which F_PhysicsTestOverlap depends on when it reads self->i_id.
CPhysicsObject* NeedBody(const CInstance* self) {
    CPhysicsObject* body = BodyOf(self);
    if (!body) RuntimeError_Printf("%s", kNoBody);
    return body;
}

// The fixture id is argument 0 in each built-in that calls this, so their own values start at
// argument 1. The lookup comes first: with an unknown id those values are not even read.
CPhysicsFixture* NeedFixture(int argc, RValue* args) {
    CPhysicsFixture* fixture = PhysicsFixture_Find(QBGetInt32(argc, args, 0));
    if (!fixture) RuntimeError_Printf("%s", kNoFixture);
    return fixture;
}

// Two stages: the getter turns the argument into a buffer reference, then the manager looks it up.
// The message here covers the second stage, a reference for which no buffer is found.
IBuffer* NeedBuffer(int argc, RValue* args, int index) {
    IBuffer* buffer = Buffer_Get(QBGetRefChecked(argc, args, index, REFTYPE_BUFFER, nullptr, 0, 0));
    if (!buffer) RuntimeError_Printf("Illegal Buffer Index");
    return buffer;
}

// Calls f on each live instance the target designates until it answers false.
template <typename F>
void ForEachTarget(int32_t target, CInstance* self, CInstance* other, F f) {
    // The iterator keeps its position in a local, so nested or repeated walks do not share state.
    // When the target designates nothing, f is never called and the caller's preset result stands.
    InstanceIterator it;
    InstanceIterator::Begin(&it, target, self, other, false);
    for (CInstance* instance; (instance = InstanceIterator::Current(&it)) != nullptr; InstanceIterator::Next(&it)) {
        // The continue still runs the loop's Next step, so a skipped instance cannot stall the
        // walk.
        if (Instance_GetFlags(instance) & INSTANCE_FLAGS_NOT_LIVE) continue;
        // A false answer ends the whole walk, not just this instance. F_PhysicsTestOverlap uses it
        // to stop at the first hit; callers that want every target must return true.
        if (!f(instance)) return;
    }
}

// ---------------------------------------------------------------------------
// World

PHYSICS_BUILTIN(F_PhysicsWorldCreate) {
    // Creates the room's world or, if there is one already, only changes its settings. The room is
    // tested before the argument is read, because there is nowhere to store a world without one.
    if (!Run_Room) {
        RuntimeError_Printf("%s", kNoRoom);
        return;
    }
    const float scale = QBGetFloat(argc, args, 0);
    // Zero, negative values and NaN all fail this comparison, and the room is left untouched. The
    // scale multiplies pixel lengths below and also divides, as in the particle radius getter, so
    // zero could not be used.
    if (!physics::Check(scale > 0.0f, "pixelToMetreScale > 0.0f")) return;
    // The cast drops the fraction, so a frame rate of 59.94 becomes 59 updates.
    const auto speed = static_cast<int32_t>(FrameClock_GetFPS());
    // A second call keeps the existing world and what it contains, and replaces only scale and
    // speed. It undoes an earlier physics_world_update_speed but leaves m_iterations alone.
    // Lengths already multiplied by the old scale are not converted again here.
    if (CPhysicsWorld* world = Run_Room->m_pPhysicsWorld) {
        world->m_scale = scale;
        world->m_updateSpeed = speed;
        return;
    }
    Run_Room->m_pPhysicsWorld = new CPhysicsWorld(speed, scale);
    // Set only beside the allocation: the flag records that this room owns the world it points to.
    // The pointer and the flag must be changed together.
    Run_Room->m_ownsPhysicsWorld = true;
}

// The room first, with its own message, then the world.
CPhysicsWorld* NeedRoomAndWorld() {
    // RoomWorld gives null for a missing room as well, so without this earlier test the caller
    // would get the message about the world instead of the one about the room.
    if (!Run_Room) {
        RuntimeError_Printf("%s", kNoRoom);
        return nullptr;
    }
    return NeedWorld();
}

// The gravity vector is passed on as given, without m_scale, unlike the pixel positions of the
// fixture and force built-ins.
PHYSICS_BUILTIN(F_PhysicsWorldGravity) {
    CPhysicsWorld* world = NeedRoomAndWorld();
    if (!world) return;
    // Separate declarators are evaluated left to right, while C++ leaves the order of call
    // arguments open. Reading into locals first means that, if several arguments cannot be
    // converted, the leftmost is met first. The other built-ins with several arguments follow the
    // same pattern.
    const float x = QBGetFloat(argc, args, 0), y = QBGetFloat(argc, args, 1);
    world->SetGravity(x, y);
}

// Replaces the speed that physics_world_create took from the frame clock. Calling that built-in
// again puts the clock's value back.
PHYSICS_BUILTIN(F_PhysicsWorldUpdateSpeed) {
    if (CPhysicsWorld* world = NeedRoomAndWorld()) world->m_updateSpeed = QBGetInt32(argc, args, 0);
}

// Stored as given, with no range check here. Unlike the update speed, the value survives a second
// physics_world_create.
PHYSICS_BUILTIN(F_PhysicsWorldUpdateIterations) {
    if (CPhysicsWorld* world = NeedRoomAndWorld()) world->m_iterations = QBGetInt32(argc, args, 0);
}

// Goes straight to NeedWorld, so a missing room is reported here with the world message. The
// argument is read as unsigned and handed over as a set of bits.
PHYSICS_BUILTIN(F_PhysicsWorldDrawDebug) {
    if (CPhysicsWorld* world = NeedWorld()) world->DrawDebug(QBGetUint32(argc, args, 0));
}

// Only the flag is stored; nothing is stepped or reset here. It borrows the particle built-ins'
// check, so its message starts with the built-in's name.
PHYSICS_BUILTIN(F_PhysicsPauseEnable) {
    if (CPhysicsWorld* world = NeedParticleWorld("physics_pause_enable")) world->m_paused = QBGetBool(argc, args, 0);
}

// ---------------------------------------------------------------------------
// Fixtures

PHYSICS_BUILTIN(F_PhysicsFixtureCreate) { Result_SetReal(result, PhysicsFixture_Create()->m_id); }

// Works in one direction only: it takes no value and sets the flag to true. A script gets a
// fixture without the flag by creating another one.
PHYSICS_BUILTIN(F_PhysicsFixtureSetKinematic) {
    if (CPhysicsFixture* f = NeedFixture(argc, args)) f->m_kinematic = true;
}

PHYSICS_BUILTIN(F_PhysicsFixtureSetAwake) {
    if (CPhysicsFixture* f = NeedFixture(argc, args)) f->m_awake = QBGetBool(argc, args, 1);
}

// The value goes into the definition unchecked. It takes no world, since density is not converted
// with the world's scale, so it can be set before a world exists.
PHYSICS_BUILTIN(F_PhysicsFixtureSetDensity) {
    if (CPhysicsFixture* f = NeedFixture(argc, args)) f->m_density = QBGetFloat(argc, args, 1);
}

PHYSICS_BUILTIN(F_PhysicsFixtureSetRestitution) {
    if (CPhysicsFixture* f = NeedFixture(argc, args)) f->m_restitution = QBGetFloat(argc, args, 1);
}

// The lower bound is applied on storing: -0.5 becomes 0 and 0.7 stays. With 0.0f as the first
// argument of std::max a NaN also becomes 0, because the comparison with it is false and the first
// argument is returned; swapping the two would let it through.
PHYSICS_BUILTIN(F_PhysicsFixtureSetFriction) {
    if (CPhysicsFixture* f = NeedFixture(argc, args)) f->m_friction = std::max(0.0f, QBGetFloat(argc, args, 1));
}

// Keeps the low 16 bits and reads them as signed, which is the width of a Box2D group index. So -1
// gives 0xFFFF and comes back as -1, 65535 is also -1, and 70000 wraps to 4464. The sign matters:
// in Box2D, fixtures sharing a positive index always collide and those sharing a negative one
// never do.
PHYSICS_BUILTIN(F_PhysicsFixtureSetCollisionGroup) {
    if (CPhysicsFixture* f = NeedFixture(argc, args))
        f->m_groupIndex = static_cast<int16_t>(static_cast<uint16_t>(QBGetInt32(argc, args, 1) & 0xFFFF));
}

PHYSICS_BUILTIN(F_PhysicsFixtureSetSensor) {
    if (CPhysicsFixture* f = NeedFixture(argc, args)) f->m_sensor = QBGetBool(argc, args, 1);
}

PHYSICS_BUILTIN(F_PhysicsFixtureSetLinearDamping) {
    if (CPhysicsFixture* f = NeedFixture(argc, args)) f->m_linearDamping = QBGetFloat(argc, args, 1);
}

PHYSICS_BUILTIN(F_PhysicsFixtureSetAngularDamping) {
    if (CPhysicsFixture* f = NeedFixture(argc, args)) f->m_angularDamping = QBGetFloat(argc, args, 1);
}

// The world is needed only for its scale: a radius of 32 pixels at scale 0.1 is passed on as 3.2.
// It is looked up only after the fixture is found, so a call raises one message at most. The other
// shapes with lengths check in the same order.
PHYSICS_BUILTIN(F_PhysicsFixtureSetCircleShape) {
    CPhysicsFixture* f = NeedFixture(argc, args);
    CPhysicsWorld* world = f ? NeedWorld() : nullptr;
    if (world) f->SetCircleShape(QBGetFloat(argc, args, 1) * world->m_scale);
}

PHYSICS_BUILTIN(F_PhysicsFixtureSetBoxShape) {
    CPhysicsFixture* f = NeedFixture(argc, args);
    CPhysicsWorld* world = f ? NeedWorld() : nullptr;
    if (!world) return;
    const float halfWidth = QBGetFloat(argc, args, 1) * world->m_scale;
    const float halfHeight = QBGetFloat(argc, args, 2) * world->m_scale;
    f->SetBoxShape(halfWidth, halfHeight);
}

// Both end points are converted with one copy of the scale, so the edge keeps its direction and
// only its length changes unit.
PHYSICS_BUILTIN(F_PhysicsFixtureSetEdgeShape) {
    CPhysicsFixture* f = NeedFixture(argc, args);
    CPhysicsWorld* world = f ? NeedWorld() : nullptr;
    if (!world) return;
    const float s = world->m_scale;
    const float x1 = QBGetFloat(argc, args, 1) * s, y1 = QBGetFloat(argc, args, 2) * s;
    const float x2 = QBGetFloat(argc, args, 3) * s, y2 = QBGetFloat(argc, args, 4) * s;
    f->SetEdgeShape(x1, y1, x2, y2);
}

// No length is passed, so no world is asked for. The corners follow one by one through
// physics_fixture_add_point, which does need the world's scale.
PHYSICS_BUILTIN(F_PhysicsFixtureSetPolygonShape) {
    if (CPhysicsFixture* f = NeedFixture(argc, args)) f->SetPolygonShape();
}

// The flag in argument 1 is handed on as it is; as there is no length to convert, this works
// without a world too.
PHYSICS_BUILTIN(F_PhysicsFixtureSetChainShape) {
    if (CPhysicsFixture* f = NeedFixture(argc, args)) f->SetChainShape(QBGetBool(argc, args, 1));
}

// Each point is converted with the scale in force at the moment it is added. All points of one
// shape should therefore be added under one scale, or they would not fit together.
PHYSICS_BUILTIN(F_PhysicsFixtureAddPoint) {
    CPhysicsFixture* f = NeedFixture(argc, args);
    CPhysicsWorld* world = f ? NeedWorld() : nullptr;
    if (!world) return;
    const float s = world->m_scale;
    const float x = QBGetFloat(argc, args, 1) * s, y = QBGetFloat(argc, args, 2) * s;
    // AddPoint answers only yes or no, so the single message lists the conditions together and
    // does not say which one failed.
    if (!f->AddPoint(x, y))
        RuntimeError_Printf(
            "The fixture must be a polygon shape, convex, ordered clockwise and have no more than 8 points");
}

}  // namespace

// Kept outside the unnamed namespace so that other code can bind without going through script
// values. It checks fixture, then world, then visits the live targets. The answer is the id from
// the last binding, or -1 when a check fails or no live instance is designated.
int32_t Physics_BindFixtureToTarget(CInstance* self, int32_t fixtureId, int32_t target, float x, float y) {
    CPhysicsFixture* fixture = PhysicsFixture_Find(fixtureId);
    if (!fixture) {
        RuntimeError_Printf("%s", kNoFixture);
        return -1;
    }
    CPhysicsWorld* world = NeedWorld("Cannot bind a fixture if no physics world exists for the current room");
    if (!world) return -1;
    int32_t id = -1;
    // The function receives no separate other instance, so self is passed for both roles of the
    // target.
    ForEachTarget(target, self, self, [&](CInstance* instance) {
        // One definition is bound to each target in turn and id is overwritten each time: with
        // three targets the caller learns only the third binding's id. The offsets go to the world
        // as given, without m_scale here.
        id = world->BindFixture(fixture, instance, 0, x, y);
        return true;
    });
    return id;
}

namespace {

// The simple form of the binding: the same path as the extended one with both offsets 0. The
// preset -1 covers the reading of the arguments, before the typed function supplies its own
// answer.
PHYSICS_BUILTIN(F_PhysicsFixtureBind) {
    Result_SetReal(result, -1);
    const int32_t fixture = QBGetInt32(argc, args, 0), target = QBGetInt32(argc, args, 1);
    Result_SetReal(result, Physics_BindFixtureToTarget(self, fixture, target, 0, 0));
}

PHYSICS_BUILTIN(F_PhysicsFixtureBindExt) {
    Result_SetReal(result, -1);
    const int32_t fixture = QBGetInt32(argc, args, 0), target = QBGetInt32(argc, args, 1);
    // The offsets are read before fixture and world are checked, since those checks live in the
    // shared function.
    const float x = QBGetFloat(argc, args, 2), y = QBGetFloat(argc, args, 3);
    Result_SetReal(result, Physics_BindFixtureToTarget(self, fixture, target, x, y));
}

// The id goes straight to the registry, without NeedFixture, so no message about a missing fixture
// is raised here.
PHYSICS_BUILTIN(F_PhysicsFixtureDelete) { PhysicsFixture_Delete(QBGetInt32(argc, args, 0)); }

// ---------------------------------------------------------------------------
// Bodies

// The body, then the world; false after a message.
bool NeedBodyAndWorld(const CInstance* self, CPhysicsObject** body, CPhysicsWorld** world) {
    *body = NeedBody(self);
    *world = *body ? NeedWorld() : nullptr;
    // Enough to test the world: it is only looked up when the body was found, so a non-null world
    // means both are there. On false, *world is null and callers must not go on.
    return *world != nullptr;
}

// The four-argument point forms: (x, y) in pixels and a vector.
template <void (CPhysicsObject::*Apply)(float, float, float, float)>
PHYSICS_BUILTIN(F_PhysicsApplyAt) {
    // The method is a template argument, so each of the force and impulse built-ins becomes its
    // own function with its own address to register, while checks and conversion stay in one
    // place.
    CPhysicsObject* body;
    CPhysicsWorld* world;
    if (!NeedBodyAndWorld(self, &body, &world)) return;
    const float s = world->m_scale;
    // Only the point is converted: (100, 50) at scale 0.1 becomes (10, 5). The vector is passed on
    // in the units the script used.
    const float x = QBGetFloat(argc, args, 0) * s, y = QBGetFloat(argc, args, 1) * s;
    const float vx = QBGetFloat(argc, args, 2), vy = QBGetFloat(argc, args, 3);
    (body->*Apply)(x, y, vx, vy);
}

// Asks for a world although the call uses no scale, so a missing world raises a message here.
PHYSICS_BUILTIN(F_PhysicsApplyAngularImpulse) {
    CPhysicsObject* body;
    CPhysicsWorld* world;
    if (NeedBodyAndWorld(self, &body, &world)) body->ApplyAngularImpulse(QBGetFloat(argc, args, 0));
}

// Needs the body alone; no point is given and so nothing depends on the world's scale.
PHYSICS_BUILTIN(F_PhysicsApplyTorque) {
    if (CPhysicsObject* body = NeedBody(self)) body->ApplyTorque(QBGetFloat(argc, args, 0));
}

// Of the four values only the centre of mass is a position and gets the scale. Mass and inertia
// are passed unconverted, so a script must give the inertia in the world's units.
PHYSICS_BUILTIN(F_PhysicsMassProperties) {
    CPhysicsObject* body;
    CPhysicsWorld* world;
    if (!NeedBodyAndWorld(self, &body, &world)) return;
    const float s = world->m_scale;
    const float mass = QBGetFloat(argc, args, 0);
    const float centreX = QBGetFloat(argc, args, 1) * s, centreY = QBGetFloat(argc, args, 2) * s;
    const float inertia = QBGetFloat(argc, args, 3);
    body->SetMassProperties(mass, centreX, centreY, inertia);
}

// A missing world raises a message, but an instance without a body is passed over silently, so the
// built-in can be called from drawing code shared by all kinds of instances.
PHYSICS_BUILTIN(F_PhysicsDrawDebug) {
    CPhysicsWorld* world = NeedWorld();
    if (!world) return;
    // The body wants the factor back to pixels, the inverse of the scale: 0.1 gives 10.
    if (CPhysicsObject* body = BodyOf(self)) body->DrawDebug(1.0f / world->m_scale);
}

// Tests self as if it stood at the given place and angle. The order is body, target, world,
// position; an early exit leaves the preset 0, which reads as no overlap.
PHYSICS_BUILTIN(F_PhysicsTestOverlap) {
    Result_SetReal(result, 0);
    if (!NeedBody(self)) return;
    int32_t target = QBGetInt32(argc, args, 3);
    // -1 is replaced with the instance's own id before the walk, so the target is this very
    // instance. NeedBody has already shown that self is not null.
    if (target == -1) target = self->i_id;
    CPhysicsWorld* world = NeedWorld();
    if (!world) return;
    const float x = QBGetFloat(argc, args, 0) * world->m_scale, y = QBGetFloat(argc, args, 1) * world->m_scale;
    const float angle = Radians(QBGetFloat(argc, args, 2));
    ForEachTarget(target, self, other, [&](CInstance* instance) {
        // No hit means go on to the next target; a hit sets 1 and stops, so the targets after it
        // are not tested.
        if (!world->TestOverlap(self, instance, x, y, angle)) return true;
        Result_SetReal(result, 1);
        return false;
    });
}

// Three outcomes: -1 when no target with a body was visited, 1 when the body removed the fixture,
// 0 when it did not. With several targets the last one with a body decides: removed from the first
// but not from the second gives 0.
PHYSICS_BUILTIN(F_PhysicsRemoveFixture) {
    Result_SetReal(result, -1);
    if (!NeedWorld()) return;
    const int32_t target = QBGetInt32(argc, args, 0), id = QBGetInt32(argc, args, 1);
    ForEachTarget(target, self, other, [&](CInstance* instance) {
        if (CPhysicsObject* body = BodyOf(instance)) Result_SetReal(result, body->RemoveFixture(id) ? 1 : 0);
        return true;
    });
}

template <float (CPhysicsObject::*Get)(int32_t) const>
PHYSICS_BUILTIN(F_PhysicsGetMaterial) {
    // One body for friction, density and restitution, with the getter as template argument. -1
    // stays when the instance has no body; otherwise the answer is what the body gives for the id
    // in argument 0.
    Result_SetReal(result, -1);
    if (CPhysicsObject* body = NeedBody(self)) Result_SetReal(result, (body->*Get)(QBGetInt32(argc, args, 0)));
}

// The setters; friction is never below 0.
template <void (CPhysicsObject::*Set)(int32_t, float), bool kAtLeastZero = false>
PHYSICS_BUILTIN(F_PhysicsSetMaterial) {
    // The result is 0 whether or not the value was set, so a script cannot tell from it that the
    // body was missing.
    Result_SetReal(result, 0);
    CPhysicsObject* body = NeedBody(self);
    if (!body) return;
    const int32_t id = QBGetInt32(argc, args, 0);
    // The value is read once and then limited only in the version registered with true. Density
    // and restitution pass negative values through unchanged.
    const float value = QBGetFloat(argc, args, 1);
    (body->*Set)(id, kAtLeastZero ? std::max(0.0f, value) : value);
}

// ---------------------------------------------------------------------------
// Joints

}  // namespace

// Splits the number range: -1 is self, -2 other, other negatives nothing, 0 to 99999 an object,
// and from 100000 an instance id. So 5 gives the first instance of object 5, and 100003 the
// instance with that id. It gives one instance where ForEachTarget visits all, because a joint end
// needs exactly one.
CInstance* Physics_ResolveInstance(int32_t number, CInstance* self, CInstance* other) {
    if (number == -1) return self;
    if (number == -2) return other;
    if (number < 100000) {
        if (number < 0) return nullptr;
        // The walk's state is needed only for the First call and is dropped at once; the remaining
        // instances of the object are not visited.
        ObjectInstanceWalk walk;
        return ObjectInstances_First(number, &walk);
    }
    return Instance_FindById(number);
}

namespace {

// Resolves one end of a joint. The result may still lack a body; the callers check that after both
// ends are found, so an unknown instance is reported ahead of a missing body.
CInstance* NeedInstance(int argc, RValue* args, int index, CInstance* self, CInstance* other) {
    CInstance* instance = Physics_ResolveInstance(QBGetInt32(argc, args, index), self, other);
    if (!instance) {
        char text[256];
        // The message carries the number the script passed, for example "Unable to find instance:
        // 42". The text is limited to the array's size, and is then printed through "%s" so that
        // it is not read as a format.
        std::snprintf(text, sizeof text, "Unable to find instance: %d", QBGetInt32(argc, args, index));
        RuntimeError_Printf("%s", text);
    }
    return instance;
}

// Steps 1 to 5 of the creation built-ins: both bodies and the world, or
// false after a message naming the built-in.
struct JointParts {
    // Borrowed pointers, not owned by this struct. They may be used only after NeedJointParts has
    // returned true: an early failure leaves them unset, a later one can leave some of them null.
    CPhysicsObject* a;
    CPhysicsObject* b;
    CPhysicsWorld* world;
};
bool NeedJointParts(const char* name, RValue& result, CInstance* self, CInstance* other, int argc, RValue* args,
                    JointParts* parts) {
    // Set before anything can fail, so each creation built-in using this helper answers -1 on
    // every early exit and has no preset of its own.
    Result_SetReal(result, -1);
    CInstance* first = NeedInstance(argc, args, 0, self, other);
    if (!first) return false;
    CInstance* second = NeedInstance(argc, args, 1, self, other);
    if (!second) return false;
    parts->a = BodyOf(first);
    parts->b = BodyOf(second);
    // Taken without a message at first, because which message is due depends on the bodies as
    // well.
    parts->world = RoomWorld();
    // With a body missing, the world decides the wording: if it is absent too, that is named as
    // the cause, since without a world there can hardly be bodies. If both bodies are there, the
    // last line checks the world and raises its message.
    if (!parts->a || !parts->b) {
        if (parts->world)
            RuntimeError_Printf("%s: An instance does not have an associated physics representation", name);
        else
            RuntimeError_Printf("%s", kNoWorld);
        return false;
    }
    return NeedWorld() != nullptr;
}

// The float and switch getters, short for the long argument lists below.
inline float F(int argc, RValue* args, int i) { return QBGetFloat(argc, args, i); }
// Like F above, this only shortens the calls. Each call names its argument number, so inserting a
// script argument means renumbering all later ones in that built-in.
inline bool B(int argc, RValue* args, int i) { return QBGetBool(argc, args, i); }

// The anchor points are passed as given: no m_scale is applied in any of the joint built-ins,
// unlike the fixture shapes.
PHYSICS_BUILTIN(F_PhysicsJointDistanceCreate) {
    JointParts j;
    if (!NeedJointParts("physics_joint_distance_create", result, self, other, argc, args, &j)) return;
    const float x1 = F(argc, args, 2), y1 = F(argc, args, 3), x2 = F(argc, args, 4), y2 = F(argc, args, 5);
    // Scripts give the collide flag last, while the world's method takes it right after the
    // bodies. The same change of order occurs in the other joints that have this flag, so the two
    // lists must not be matched by position.
    const bool collide = B(argc, args, 6);
    Result_SetReal(result, j.world->CreateDistanceJoint(j.a, j.b, collide, x1, y1, x2, y2));
}

PHYSICS_BUILTIN(F_PhysicsJointRopeCreate) {
    JointParts j;
    if (!NeedJointParts("physics_rope_distance_create", result, self, other, argc, args, &j)) return;
    const float x1 = F(argc, args, 2), y1 = F(argc, args, 3), x2 = F(argc, args, 4), y2 = F(argc, args, 5);
    // The length limit follows the two anchor points and is handed over unscaled, as they are.
    const float maxLength = F(argc, args, 6);
    const bool collide = B(argc, args, 7);
    Result_SetReal(result, j.world->CreateRopeJoint(j.a, j.b, collide, x1, y1, x2, y2, maxLength));
}

PHYSICS_BUILTIN(F_PhysicsJointRevoluteCreate) {
    JointParts j;
    if (!NeedJointParts("physics_joint_revolute_create", result, self, other, argc, args, &j)) return;
    const float x = F(argc, args, 2), y = F(argc, args, 3);
    const float lower = Radians(F(argc, args, 4)), upper = Radians(F(argc, args, 5));
    const bool limit = B(argc, args, 6);
    const float torque = F(argc, args, 7), speed = F(argc, args, 8);
    const bool motor = B(argc, args, 9), collide = B(argc, args, 10);
    // The method takes the three flags first and then the numbers, while the script mixes them:
    // limit is argument 6, motor 9 and collide 10.
    Result_SetReal(result, j.world->CreateRevoluteJoint(j.a, j.b, limit, motor, collide, x, y, lower, upper, torque, speed));
}

// The counterpart of the revolute joint for sliding along an axis. Its limits are distances, so
// they do not go through Radians, and the axis is passed on without being normalised here.
PHYSICS_BUILTIN(F_PhysicsJointPrismaticCreate) {
    JointParts j;
    if (!NeedJointParts("physics_joint_prismatic_create", result, self, other, argc, args, &j)) return;
    const float x = F(argc, args, 2), y = F(argc, args, 3), ax = F(argc, args, 4), ay = F(argc, args, 5);
    const float lower = F(argc, args, 6), upper = F(argc, args, 7);
    const bool limit = B(argc, args, 8);
    const float force = F(argc, args, 9), speed = F(argc, args, 10);
    const bool motor = B(argc, args, 11), collide = B(argc, args, 12);
    Result_SetReal(result, j.world->CreatePrismaticJoint(j.a, j.b, limit, motor, collide, x, y, ax, ay, lower, upper,
                                                         force, speed));
}

PHYSICS_BUILTIN(F_PhysicsJointPulleyCreate) {
    JointParts j;
    if (!NeedJointParts("physics_joint_pulley_create", result, self, other, argc, args, &j)) return;
    float v[8];
    // Eight coordinates in a row, arguments 2 to 9: v[0] is argument 2 and v[7] argument 9. The
    // ratio therefore starts at 10, and the loop's bound and the two reads below must move
    // together.
    for (int i = 0; i < 8; ++i) v[i] = F(argc, args, 2 + i);
    const float ratio = F(argc, args, 10);
    const bool collide = B(argc, args, 11);
    Result_SetReal(result, j.world->CreatePulleyJoint(j.a, j.b, collide, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7],
                                                      ratio));
}

PHYSICS_BUILTIN(F_PhysicsJointWheelCreate) {
    JointParts j;
    if (!NeedJointParts("physics_joint_wheel_create", result, self, other, argc, args, &j)) return;
    const float x = F(argc, args, 2), y = F(argc, args, 3), ax = F(argc, args, 4), ay = F(argc, args, 5);
    // The motor switch comes before its torque and speed here, whereas the revolute and prismatic
    // built-ins take it after them.
    const bool motor = B(argc, args, 6);
    const float torque = F(argc, args, 7), speed = F(argc, args, 8), frequency = F(argc, args, 9);
    const float damping = F(argc, args, 10);
    const bool collide = B(argc, args, 11);
    Result_SetReal(result, j.world->CreateWheelJoint(j.a, j.b, motor, collide, x, y, ax, ay, torque, speed, frequency,
                                                     damping));
}

// Repeats the steps of NeedJointParts instead of calling it, because the two joints are looked up
// between the bodies and the final world check. An unknown joint is thus reported even when the
// world is missing, provided both instances have bodies.
PHYSICS_BUILTIN(F_PhysicsJointGearCreate) {
    Result_SetReal(result, -1);
    CInstance* first = NeedInstance(argc, args, 0, self, other);
    if (!first) return;
    CInstance* second = NeedInstance(argc, args, 1, self, other);
    if (!second) return;
    // The same choice of wording as in NeedJointParts: a missing world is named in preference to a
    // missing body.
    if (!BodyOf(first) || !BodyOf(second)) {
        if (RoomWorld())
            RuntimeError_Printf("physics_joint_gear_create: An instance does not have an associated physics representation");
        else
            RuntimeError_Printf("%s", kNoWorld);
        return;
    }
    // A gear links two joints that exist already, so scripts have to create those first and pass
    // their ids in arguments 2 and 3. One message serves for either being unknown.
    CPhysicsJoint* joint1 = PhysicsJoint_Find(QBGetInt32(argc, args, 2));
    CPhysicsJoint* joint2 = PhysicsJoint_Find(QBGetInt32(argc, args, 3));
    if (!joint1 || !joint2) {
        RuntimeError_Printf("%s", kNoJoint);
        return;
    }
    CPhysicsWorld* world = NeedWorld();
    // The ratio is argument 4. There is no collide flag in this form, so none is passed.
    if (world)
        Result_SetReal(result, world->CreateGearJoint(BodyOf(first), BodyOf(second), joint1, joint2, F(argc, args, 4)));
}

PHYSICS_BUILTIN(F_PhysicsJointWeldCreate) {
    JointParts j;
    if (!NeedJointParts("physics_joint_weld_create", result, self, other, argc, args, &j)) return;
    // The angle goes to the world exactly as the script gave it, with no call to Radians in this
    // function.
    const float x = F(argc, args, 2), y = F(argc, args, 3), angle = F(argc, args, 4);
    const float frequency = F(argc, args, 5), damping = F(argc, args, 6);
    const bool collide = B(argc, args, 7);
    Result_SetReal(result, j.world->CreateWeldJoint(j.a, j.b, collide, x, y, angle, frequency, damping));
}

PHYSICS_BUILTIN(F_PhysicsJointFrictionCreate) {
    JointParts j;
    if (!NeedJointParts("physics_joint_friction_create", result, self, other, argc, args, &j)) return;
    const float x = F(argc, args, 2), y = F(argc, args, 3), force = F(argc, args, 4), torque = F(argc, args, 5);
    const bool collide = B(argc, args, 6);
    Result_SetReal(result, j.world->CreateFrictionJoint(j.a, j.b, collide, x, y, force, torque));
}

// Looks the joint up by its id in argument 0, not through the room, so the motor and value
// built-ins do not ask for a world.
CPhysicsJoint* NeedJoint(int argc, RValue* args) {
    CPhysicsJoint* joint = PhysicsJoint_Find(QBGetInt32(argc, args, 0));
    if (!joint) RuntimeError_Printf("%s", kNoJoint);
    return joint;
}

PHYSICS_BUILTIN(F_PhysicsJointEnableMotor) {
    if (CPhysicsJoint* joint = NeedJoint(argc, args)) joint->EnableMotor(B(argc, args, 1));
}

// Argument 1 is a number choosing which of the joint's values is read; its meaning is left to the
// joint, so nothing is checked or converted here.
PHYSICS_BUILTIN(F_PhysicsJointGetValue) {
    if (CPhysicsJoint* joint = NeedJoint(argc, args)) Result_SetReal(result, joint->GetValue(QBGetInt32(argc, args, 1)));
}

// The selector works as in the getter, with the new value in argument 2. It is not converted, so
// angles and lengths must be given in the joint's own terms.
PHYSICS_BUILTIN(F_PhysicsJointSetValue) {
    CPhysicsJoint* joint = NeedJoint(argc, args);
    if (!joint) return;
    const int32_t number = QBGetInt32(argc, args, 1);
    const float value = F(argc, args, 2);
    joint->SetValue(number, value);
}

// Deletes through the world instead of NeedJoint, so the missing thing reported here is the world;
// an unknown id raises no message in this function.
PHYSICS_BUILTIN(F_PhysicsJointDelete) {
    if (CPhysicsWorld* world = NeedWorld()) world->DeleteJoint(QBGetInt32(argc, args, 0));
}

// ---------------------------------------------------------------------------
// Liquid particles

PHYSICS_BUILTIN(F_PhysicsParticleCreate) {
    Result_SetReal(result, -1);
    CPhysicsWorld* world = NeedParticleWorld("physics_particle_create");
    if (!world) return;
    const uint32_t flags = QBGetUint32(argc, args, 0);
    const float x = F(argc, args, 1), y = F(argc, args, 2), vx = F(argc, args, 3), vy = F(argc, args, 4);
    // Read as signed and then cast, which keeps all 32 bits: -1 becomes 0xFFFFFFFF.
    const auto colour = static_cast<uint32_t>(QBGetInt32(argc, args, 5));
    const float alpha = F(argc, args, 6);
    const int32_t category = QBGetInt32(argc, args, 7);
    // The order differs from the script's: colour and category move ahead of the position, and
    // alpha goes last. Position and velocity are passed without m_scale.
    Result_SetReal(result, world->CreateParticle(flags, colour, category, x, y, vx, vy, alpha));
}

PHYSICS_BUILTIN(F_PhysicsParticleDelete) {
    if (CPhysicsWorld* world = NeedParticleWorld("physics_particle_delete"))
        world->DeleteParticle(QBGetInt32(argc, args, 0));
}

// The centre and radius go to the world unscaled, as in the other region deletions.
PHYSICS_BUILTIN(F_PhysicsParticleDeleteRegionCircle) {
    CPhysicsWorld* world = NeedParticleWorld("physics_particle_delete_region_circle");
    if (!world) return;
    const float x = F(argc, args, 0), y = F(argc, args, 1), radius = F(argc, args, 2);
    world->DeleteParticlesInCircle(x, y, radius);
}

// As with the box fixture, the sizes are half extents around the centre: 50 and 20 describe an
// area of 100 by 40.
PHYSICS_BUILTIN(F_PhysicsParticleDeleteRegionBox) {
    CPhysicsWorld* world = NeedParticleWorld("physics_particle_delete_region_box");
    if (!world) return;
    const float x = F(argc, args, 0), y = F(argc, args, 1), halfWidth = F(argc, args, 2), halfHeight = F(argc, args, 3);
    world->DeleteParticlesInBox(x, y, halfWidth, halfHeight);
}

// A list value as a coordinate: numbers as they are, anything else 0.
float Coordinate(const RValue* value) {
    // A null entry counts as 0 too, so the caller can use each value it fetches without a test.
    if (!value) return 0.0f;
    // Only the kinds that hold a number are converted. A string is not parsed and raises nothing;
    // it simply becomes 0.
    switch (KindOf(*value)) {
    case KIND_NUMBER:
    case KIND_INT32:
    case KIND_INT64:
    case KIND_BOOL: return static_cast<float>(RValue_ToReal(value));
    default: return 0.0f;
    }
}

// Turns a flat list x, y, x, y into an array of points. A missing or empty list ends the call
// quietly, while a missing world does raise its message.
PHYSICS_BUILTIN(F_PhysicsParticleDeleteRegionPoly) {
    CPhysicsWorld* world = NeedParticleWorld("physics_particle_delete_region_poly");
    if (!world) return;
    CDS_List* list = DS_GetList(QBGetInt32(argc, args, 0));
    if (!list) return;
    const int32_t n = list->Size();
    if (n <= 0) return;
    // Integer division drops an unpaired last value: 7 entries give 3 points, made from the first
    // 6.
    const int32_t points = n / 2;
    // Sized by the list and filled with zeros, so an unused odd entry is still defined. The vector
    // lives until the function returns, which covers the world's use of its memory during the call
    // below.
    std::vector<float> xy(static_cast<size_t>(n));
    // A single entry makes no pair, so nothing is copied and the world is called with 0 points.
    if (n != 1)
        for (int32_t i = 0; i < 2 * points; ++i) xy[i] = Coordinate(list->Get(i));
    world->DeleteParticlesInPolygon(xy.data(), points);
}

PHYSICS_BUILTIN(F_PhysicsParticleSetFlags) {
    CPhysicsWorld* world = NeedParticleWorld("physics_particle_set_flags");
    if (!world) return;
    const int32_t index = QBGetInt32(argc, args, 0);
    // The index is read in its own statement before the flags, again to fix the reading order.
    world->SetParticleFlags(index, QBGetUint32(argc, args, 1));
}

// Argument 0 selects by category and not by particle index, so one call can reach many particles.
PHYSICS_BUILTIN(F_PhysicsParticleSetCategoryFlags) {
    CPhysicsWorld* world = NeedParticleWorld("physics_particle_set_category_flags");
    if (!world) return;
    const int32_t category = QBGetInt32(argc, args, 0);
    world->SetParticleCategoryFlags(category, QBGetUint32(argc, args, 1));
}

// The sprite argument: out-of-range references raise the getter's message.
CSprite* SpriteArgument(int argc, RValue* args, int index) {
    // The table's size and slots are passed so the getter can check the reference's range. The
    // result can still be null, and the drawing built-ins test it before they use it.
    return Sprite_Data(QBGetRef(argc, args, index, REFTYPE_SPRITE, Sprite_TableSize(),
                                reinterpret_cast<const void* const*>(Sprite_Slots()), 0, 0));
}

PHYSICS_BUILTIN(F_PhysicsParticleDraw) {
    CPhysicsWorld* world = NeedParticleWorld("physics_particles_draw");
    if (!world) return;
    const uint32_t mask = QBGetUint32(argc, args, 0);
    const int32_t category = QBGetInt32(argc, args, 1);
    CSprite* sprite = SpriteArgument(argc, args, 2);
    const int32_t image = QBGetInt32(argc, args, 3);
    // The sprite is tested only after the image has been read, so all arguments are converted
    // whether or not there is anything to draw. A null sprite draws nothing and raises no message
    // here.
    if (sprite) world->DrawParticles(mask, category, sprite, image);
}

PHYSICS_BUILTIN(F_PhysicsParticleDrawExt) {
    CPhysicsWorld* world = NeedParticleWorld("physics_particles_draw");
    if (!world) return;
    const uint32_t mask = QBGetUint32(argc, args, 0);
    const int32_t category = QBGetInt32(argc, args, 1);
    CSprite* sprite = SpriteArgument(argc, args, 2);
    const int32_t image = QBGetInt32(argc, args, 3);
    // Scales and angle are factors for the sprite's drawing; only the angle needs conversion, from
    // degrees to radians.
    const float xs = F(argc, args, 4), ys = F(argc, args, 5), angle = Radians(F(argc, args, 6));
    const auto colour = static_cast<uint32_t>(QBGetInt32(argc, args, 7));
    const float alpha = F(argc, args, 8);
    if (sprite) world->DrawParticlesExt(mask, category, sprite, image, xs, ys, angle, colour, alpha);
}

PHYSICS_BUILTIN(F_PhysicsParticleCount) {
    Result_SetReal(result, -1);
    if (CPhysicsWorld* world = NeedParticleWorld("physics_particle_count"))
        Result_SetReal(result, world->m_particles.Count());
}

// The data is delivered through the buffer and not through the result, which keeps its preset -1.
// World, buffer and flags are checked and read in that order.
PHYSICS_BUILTIN(F_PhysicsParticleGetData) {
    Result_SetReal(result, -1);
    CPhysicsWorld* world = NeedParticleWorld("physics_particle_data");
    if (!world) return;
    IBuffer* buffer = NeedBuffer(argc, args, 0);
    if (buffer) world->GetAllParticleData(buffer, QBGetUint32(argc, args, 1));
}

// As above for a single particle: its index comes first, which moves the buffer to argument 1 and
// the flags to argument 2.
PHYSICS_BUILTIN(F_PhysicsParticleGetDataParticle) {
    Result_SetReal(result, -1);
    CPhysicsWorld* world = NeedParticleWorld("physics_particle_get_data_particle");
    if (!world) return;
    const int32_t index = QBGetInt32(argc, args, 0);
    IBuffer* buffer = NeedBuffer(argc, args, 1);
    if (buffer) world->GetParticleDataAt(index, buffer, QBGetUint32(argc, args, 2));
}

// The settings: getters preset -1, lengths in pixels.
enum class Setting { MaxCount, Radius, Density, Damping, GravityScale };

template <Setting S>
PHYSICS_BUILTIN(F_PhysicsParticleGetSetting) {
    // Indexed by the enum's value, so the order must be that of Setting: MaxCount is 0 and takes
    // the first name. A new setting needs an entry in this table and the setter's, and a case in
    // both switches.
    static constexpr const char* kNames[] = {"physics_particle_max_count", "physics_particle_radius",
                                             "physics_particle_density", "physics_particle_damping",
                                             "physics_particle_gravity_scale"};
    Result_SetReal(result, -1);
    CPhysicsWorld* world = NeedParticleWorld(kNames[static_cast<int>(S)]);
    if (!world) return;
    const CPhysicsParticles& p = world->m_particles;
    // S is a template constant, so each registered version runs just one of these cases.
    switch (S) {
    case Setting::MaxCount: Result_SetReal(result, p.m_maxCount); break;
    // The radius is stored in world units and divided back into pixels: 2 at scale 0.1 reads as
    // 20. If the scale is later set to 0.2, the stored 2 reads as 10.
    case Setting::Radius: Result_SetReal(result, p.m_radius / world->m_scale); break;
    case Setting::Density: Result_SetReal(result, p.m_density); break;
    case Setting::Damping: Result_SetReal(result, p.m_damping); break;
    case Setting::GravityScale: Result_SetReal(result, p.m_gravityScale); break;
    }
}

template <Setting S>
PHYSICS_BUILTIN(F_PhysicsParticleSetSetting) {
    static constexpr const char* kNames[] = {"physics_particle_set_max_count", "physics_particle_set_radius",
                                             "physics_particle_set_density", "physics_particle_set_damping",
                                             "physics_particle_set_gravity_scale"};
    CPhysicsWorld* world = NeedParticleWorld(kNames[static_cast<int>(S)]);
    if (!world) return;
    CPhysicsParticles& p = world->m_particles;
    switch (S) {
    case Setting::MaxCount: p.m_maxCount = QBGetInt32(argc, args, 0); break;
    // The inverse of the getter: 20 pixels at scale 0.1 are stored as 2. The other settings are
    // stored as given, without a range check in this function.
    case Setting::Radius: p.m_radius = F(argc, args, 0) * world->m_scale; break;
    case Setting::Density: p.m_density = F(argc, args, 0); break;
    case Setting::Damping: p.m_damping = F(argc, args, 0); break;
    case Setting::GravityScale: p.m_gravityScale = F(argc, args, 0); break;
    }
}

// ---------------------------------------------------------------------------
// Particle groups

PHYSICS_BUILTIN(F_PhysicsParticleGroupBegin) {
    // Starts a group that is built over several calls: begin, then a shape, then end. The shape
    // calls name no group, so they act on what the world holds as the group in progress; a script
    // finishes one before starting the next.
    CPhysicsWorld* world = NeedParticleWorld("physics_particle_group_begin");
    if (!world) return;
    const uint32_t flags = QBGetUint32(argc, args, 0), groupFlags = QBGetUint32(argc, args, 1);
    // The angle is passed on without Radians, and the position without m_scale.
    const float x = F(argc, args, 2), y = F(argc, args, 3), angle = F(argc, args, 4);
    const float vx = F(argc, args, 5), vy = F(argc, args, 6), spin = F(argc, args, 7);
    const auto colour = static_cast<uint32_t>(QBGetInt32(argc, args, 8));
    const float alpha = F(argc, args, 9), strength = F(argc, args, 10);
    const int32_t category = QBGetInt32(argc, args, 11);
    // The two flag sets stay adjacent and in script order. Both are uint32_t, so the compiler
    // would not notice if they were swapped.
    world->BeginParticleGroup(flags, groupFlags, colour, category, x, y, angle, vx, vy, spin, alpha, strength);
}

PHYSICS_BUILTIN(F_PhysicsParticleGroupCircle) {
    if (CPhysicsWorld* world = NeedParticleWorld("physics_particle_group_circle"))
        world->SetParticleGroupCircle(F(argc, args, 0));
}

// Half sizes once more, measured from the group's centre and passed unscaled.
PHYSICS_BUILTIN(F_PhysicsParticleGroupBox) {
    CPhysicsWorld* world = NeedParticleWorld("physics_particle_group_box");
    if (!world) return;
    const float halfWidth = F(argc, args, 0), halfHeight = F(argc, args, 1);
    world->SetParticleGroupBox(halfWidth, halfHeight);
}

// Chooses the polygon shape without any points; they are added afterwards with
// physics_particle_group_add_point.
PHYSICS_BUILTIN(F_PhysicsParticleGroupPolygon) {
    if (CPhysicsWorld* world = NeedParticleWorld("physics_particle_group_polygon")) world->SetParticleGroupPolygon();
}

// Unlike physics_fixture_add_point, this applies no scale and looks at no answer, so a point that
// is not taken raises nothing here.
PHYSICS_BUILTIN(F_PhysicsParticleGroupAddPoint) {
    CPhysicsWorld* world = NeedParticleWorld("physics_particle_group_add_point");
    if (!world) return;
    const float x = F(argc, args, 0), y = F(argc, args, 1);
    world->AddParticleGroupPoint(x, y);
}

PHYSICS_BUILTIN(F_PhysicsParticleGroupEnd) {
    Result_SetReal(result, -1);
    CPhysicsWorld* world = NeedParticleWorld("physics_particle_group_end");
    if (!world) return;
    const int32_t slot = world->EndParticleGroup();
    // Any negative slot leaves the preset, so scripts see exactly -1 for failure, whichever
    // negative number the world gave. Slot 0 is a valid group.
    if (slot >= 0) Result_SetReal(result, slot);
}

PHYSICS_BUILTIN(F_PhysicsParticleGroupJoin) {
    CPhysicsWorld* world = NeedParticleWorld("physics_particle_group_join");
    if (!world) return;
    // The two slots are passed in script order, read one after the other.
    const int32_t slot1 = QBGetInt32(argc, args, 0), slot2 = QBGetInt32(argc, args, 1);
    world->JoinParticleGroups(slot1, slot2);
}

PHYSICS_BUILTIN(F_PhysicsParticleGroupDelete) {
    if (CPhysicsWorld* world = NeedParticleWorld("physics_particle_group_delete"))
        world->DeleteParticleGroup(QBGetInt32(argc, args, 0));
}

// Follows the pattern of the particle data built-ins: slot, buffer, flags, with the answer written
// to the buffer while the result keeps -1.
PHYSICS_BUILTIN(F_PhysicsParticleGroupGetData) {
    Result_SetReal(result, -1);
    CPhysicsWorld* world = NeedParticleWorld("physics_particle_group_get_data");
    if (!world) return;
    const int32_t slot = QBGetInt32(argc, args, 0);
    IBuffer* buffer = NeedBuffer(argc, args, 1);
    if (buffer) world->GetParticleGroupData(slot, buffer, QBGetUint32(argc, args, 2));
}

// The group readings' own names, for their messages.
constexpr char kGroupCount[] = "physics_particle_group_count";
// These are named arrays because a string literal cannot be a template argument, while the address
// of an object with static storage can. Writing the text directly in the registration would not
// compile.
constexpr char kGroupMass[] = "physics_particle_group_get_mass";
constexpr char kGroupInertia[] = "physics_particle_group_get_inertia";
constexpr char kGroupCentreX[] = "physics_particle_group_get_centre_x";
constexpr char kGroupCentreY[] = "physics_particle_group_get_centre_y";
constexpr char kGroupVelX[] = "physics_particle_group_get_vel_x";
constexpr char kGroupVelY[] = "physics_particle_group_get_vel_y";
constexpr char kGroupAngVel[] = "physics_particle_group_get_ang_vel";
constexpr char kGroupX[] = "physics_particle_group_get_x";
constexpr char kGroupY[] = "physics_particle_group_get_y";
constexpr char kGroupAngle[] = "physics_particle_group_get_angle";
constexpr char kGroupFlags[] = "physics_particle_get_group_flags";

// A group reading: preset -1, then the method's answer for the slot.
template <auto Get, const char* Name>
PHYSICS_BUILTIN(F_PhysicsParticleGroupRead) {
    // Get is declared auto so that methods with different return types fit the one template. The
    // cast to double gives them a common type, and a 32-bit flag value such as 4294967295 is held
    // exactly.
    Result_SetReal(result, -1);
    if (CPhysicsWorld* world = NeedParticleWorld(Name))
        Result_SetReal(result, static_cast<double>((world->*Get)(QBGetInt32(argc, args, 0))));
}

PHYSICS_BUILTIN(F_PhysicsParticleSetGroupFlags) {
    CPhysicsWorld* world = NeedParticleWorld("physics_particle_set_group_flags");
    if (!world) return;
    // Reads the slot first, then the flags as unsigned. The matching getter is
    // F_PhysicsParticleGroupRead with GetParticleGroupFlags.
    const int32_t slot = QBGetInt32(argc, args, 0);
    world->SetParticleGroupFlags(slot, QBGetUint32(argc, args, 1));
}

#undef PHYSICS_BUILTIN

}  // namespace

// ---------------------------------------------------------------------------
// Registration

void Physics_InitFunctions() {
    // Each row gives the name scripts use, the function and its argument count. The count has to
    // be kept in step when a built-in gains or loses an argument, and a changed name breaks the
    // scripts that use it. Names inside messages are separate strings in the functions.
    RegisterBuiltinFunction("physics_world_create", F_PhysicsWorldCreate, 1);
    RegisterBuiltinFunction("physics_world_gravity", F_PhysicsWorldGravity, 2);
    RegisterBuiltinFunction("physics_world_update_speed", F_PhysicsWorldUpdateSpeed, 1);
    RegisterBuiltinFunction("physics_world_update_iterations", F_PhysicsWorldUpdateIterations, 1);
    RegisterBuiltinFunction("physics_world_draw_debug", F_PhysicsWorldDrawDebug, 1);
    RegisterBuiltinFunction("physics_pause_enable", F_PhysicsPauseEnable, 1);
    RegisterBuiltinFunction("physics_fixture_create", F_PhysicsFixtureCreate, 0);
    RegisterBuiltinFunction("physics_fixture_set_kinematic", F_PhysicsFixtureSetKinematic, 1);
    RegisterBuiltinFunction("physics_fixture_set_awake", F_PhysicsFixtureSetAwake, 2);
    RegisterBuiltinFunction("physics_fixture_set_density", F_PhysicsFixtureSetDensity, 2);
    RegisterBuiltinFunction("physics_fixture_set_restitution", F_PhysicsFixtureSetRestitution, 2);
    RegisterBuiltinFunction("physics_fixture_set_friction", F_PhysicsFixtureSetFriction, 2);
    RegisterBuiltinFunction("physics_fixture_set_collision_group", F_PhysicsFixtureSetCollisionGroup, 2);
    RegisterBuiltinFunction("physics_fixture_set_sensor", F_PhysicsFixtureSetSensor, 2);
    RegisterBuiltinFunction("physics_fixture_set_linear_damping", F_PhysicsFixtureSetLinearDamping, 2);
    RegisterBuiltinFunction("physics_fixture_set_angular_damping", F_PhysicsFixtureSetAngularDamping, 2);
    RegisterBuiltinFunction("physics_fixture_set_circle_shape", F_PhysicsFixtureSetCircleShape, 2);
    RegisterBuiltinFunction("physics_fixture_set_box_shape", F_PhysicsFixtureSetBoxShape, 3);
    RegisterBuiltinFunction("physics_fixture_set_edge_shape", F_PhysicsFixtureSetEdgeShape, 5);
    RegisterBuiltinFunction("physics_fixture_set_polygon_shape", F_PhysicsFixtureSetPolygonShape, 1);
    RegisterBuiltinFunction("physics_fixture_set_chain_shape", F_PhysicsFixtureSetChainShape, 2);
    RegisterBuiltinFunction("physics_fixture_add_point", F_PhysicsFixtureAddPoint, 3);
    RegisterBuiltinFunction("physics_fixture_bind", F_PhysicsFixtureBind, 2);
    RegisterBuiltinFunction("physics_fixture_bind_ext", F_PhysicsFixtureBindExt, 4);
    RegisterBuiltinFunction("physics_fixture_delete", F_PhysicsFixtureDelete, 1);
    // The force and impulse rows differ only in the method given to F_PhysicsApplyAt, so a wrong
    // method here would compile, as all four have the same signature.
    RegisterBuiltinFunction("physics_apply_force", F_PhysicsApplyAt<&CPhysicsObject::ApplyForce>, 4);
    RegisterBuiltinFunction("physics_apply_impulse", F_PhysicsApplyAt<&CPhysicsObject::ApplyImpulse>, 4);
    RegisterBuiltinFunction("physics_apply_angular_impulse", F_PhysicsApplyAngularImpulse, 1);
    RegisterBuiltinFunction("physics_apply_local_force", F_PhysicsApplyAt<&CPhysicsObject::ApplyLocalForce>, 4);
    RegisterBuiltinFunction("physics_apply_local_impulse", F_PhysicsApplyAt<&CPhysicsObject::ApplyLocalImpulse>, 4);
    RegisterBuiltinFunction("physics_apply_torque", F_PhysicsApplyTorque, 1);
    RegisterBuiltinFunction("physics_mass_properties", F_PhysicsMassProperties, 4);
    RegisterBuiltinFunction("physics_draw_debug", F_PhysicsDrawDebug, 0);
    RegisterBuiltinFunction("physics_test_overlap", F_PhysicsTestOverlap, 4);
    RegisterBuiltinFunction("physics_remove_fixture", F_PhysicsRemoveFixture, 2);
    RegisterBuiltinFunction("physics_get_friction", F_PhysicsGetMaterial<&CPhysicsObject::GetFriction>, 1);
    RegisterBuiltinFunction("physics_get_density", F_PhysicsGetMaterial<&CPhysicsObject::GetDensity>, 1);
    RegisterBuiltinFunction("physics_get_restitution", F_PhysicsGetMaterial<&CPhysicsObject::GetRestitution>, 1);
    // The extra true turns on the lower limit of 0 for friction; the two rows below leave it at
    // its default of false.
    RegisterBuiltinFunction("physics_set_friction", F_PhysicsSetMaterial<&CPhysicsObject::SetFriction, true>, 2);
    RegisterBuiltinFunction("physics_set_density", F_PhysicsSetMaterial<&CPhysicsObject::SetDensity>, 2);
    RegisterBuiltinFunction("physics_set_restitution", F_PhysicsSetMaterial<&CPhysicsObject::SetRestitution>, 2);
    RegisterBuiltinFunction("physics_joint_distance_create", F_PhysicsJointDistanceCreate, 7);
    RegisterBuiltinFunction("physics_joint_rope_create", F_PhysicsJointRopeCreate, 8);
    // The count includes the two instances: arguments 0 and 1, then nine more up to argument 10,
    // which makes 11.
    RegisterBuiltinFunction("physics_joint_revolute_create", F_PhysicsJointRevoluteCreate, 11);
    RegisterBuiltinFunction("physics_joint_prismatic_create", F_PhysicsJointPrismaticCreate, 13);
    RegisterBuiltinFunction("physics_joint_pulley_create", F_PhysicsJointPulleyCreate, 12);
    RegisterBuiltinFunction("physics_joint_wheel_create", F_PhysicsJointWheelCreate, 12);
    RegisterBuiltinFunction("physics_joint_gear_create", F_PhysicsJointGearCreate, 5);
    RegisterBuiltinFunction("physics_joint_weld_create", F_PhysicsJointWeldCreate, 8);
    RegisterBuiltinFunction("physics_joint_friction_create", F_PhysicsJointFrictionCreate, 7);
    RegisterBuiltinFunction("physics_joint_enable_motor", F_PhysicsJointEnableMotor, 2);
    RegisterBuiltinFunction("physics_joint_get_value", F_PhysicsJointGetValue, 2);
    RegisterBuiltinFunction("physics_joint_set_value", F_PhysicsJointSetValue, 3);
    RegisterBuiltinFunction("physics_joint_delete", F_PhysicsJointDelete, 1);
    RegisterBuiltinFunction("physics_particle_create", F_PhysicsParticleCreate, 8);
    RegisterBuiltinFunction("physics_particle_delete", F_PhysicsParticleDelete, 1);
    RegisterBuiltinFunction("physics_particle_delete_region_circle", F_PhysicsParticleDeleteRegionCircle, 3);
    RegisterBuiltinFunction("physics_particle_delete_region_box", F_PhysicsParticleDeleteRegionBox, 4);
    RegisterBuiltinFunction("physics_particle_delete_region_poly", F_PhysicsParticleDeleteRegionPoly, 1);
    RegisterBuiltinFunction("physics_particle_set_flags", F_PhysicsParticleSetFlags, 2);
    RegisterBuiltinFunction("physics_particle_set_category_flags", F_PhysicsParticleSetCategoryFlags, 2);
    RegisterBuiltinFunction("physics_particle_draw", F_PhysicsParticleDraw, 4);
    RegisterBuiltinFunction("physics_particle_draw_ext", F_PhysicsParticleDrawExt, 9);
    RegisterBuiltinFunction("physics_particle_count", F_PhysicsParticleCount, 0);
    RegisterBuiltinFunction("physics_particle_get_data", F_PhysicsParticleGetData, 2);
    RegisterBuiltinFunction("physics_particle_get_data_particle", F_PhysicsParticleGetDataParticle, 3);
    RegisterBuiltinFunction("physics_particle_group_begin", F_PhysicsParticleGroupBegin, 12);
    RegisterBuiltinFunction("physics_particle_group_circle", F_PhysicsParticleGroupCircle, 2);
    RegisterBuiltinFunction("physics_particle_group_box", F_PhysicsParticleGroupBox, 3);
    RegisterBuiltinFunction("physics_particle_group_polygon", F_PhysicsParticleGroupPolygon, 1);
    RegisterBuiltinFunction("physics_particle_group_add_point", F_PhysicsParticleGroupAddPoint, 3);
    RegisterBuiltinFunction("physics_particle_group_end", F_PhysicsParticleGroupEnd, 0);
    RegisterBuiltinFunction("physics_particle_group_join", F_PhysicsParticleGroupJoin, 2);
    RegisterBuiltinFunction("physics_particle_group_delete", F_PhysicsParticleGroupDelete, 1);
    // Two template arguments go together here: the method to read and the name shown if the world
    // is missing. They are not checked against the registered name, so a copied row needs all
    // three changed.
    RegisterBuiltinFunction("physics_particle_group_count",
                            F_PhysicsParticleGroupRead<&CPhysicsWorld::GetParticleGroupCount, kGroupCount>, 1);
    RegisterBuiltinFunction("physics_particle_group_get_data", F_PhysicsParticleGroupGetData, 3);
    RegisterBuiltinFunction("physics_particle_group_get_mass",
                            F_PhysicsParticleGroupRead<&CPhysicsWorld::GetParticleGroupMass, kGroupMass>, 1);
    RegisterBuiltinFunction("physics_particle_group_get_inertia",
                            F_PhysicsParticleGroupRead<&CPhysicsWorld::GetParticleGroupInertia, kGroupInertia>, 1);
    RegisterBuiltinFunction("physics_particle_group_get_centre_x",
                            F_PhysicsParticleGroupRead<&CPhysicsWorld::GetParticleGroupCentreX, kGroupCentreX>, 1);
    RegisterBuiltinFunction("physics_particle_group_get_centre_y",
                            F_PhysicsParticleGroupRead<&CPhysicsWorld::GetParticleGroupCentreY, kGroupCentreY>, 1);
    RegisterBuiltinFunction("physics_particle_group_get_vel_x",
                            F_PhysicsParticleGroupRead<&CPhysicsWorld::GetParticleGroupVelocityX, kGroupVelX>, 1);
    RegisterBuiltinFunction("physics_particle_group_get_vel_y",
                            F_PhysicsParticleGroupRead<&CPhysicsWorld::GetParticleGroupVelocityY, kGroupVelY>, 1);
    RegisterBuiltinFunction("physics_particle_group_get_ang_vel",
                            F_PhysicsParticleGroupRead<&CPhysicsWorld::GetParticleGroupAngularVelocity, kGroupAngVel>, 1);
    RegisterBuiltinFunction("physics_particle_group_get_x", F_PhysicsParticleGroupRead<&CPhysicsWorld::GetParticleGroupX, kGroupX>,
                            1);
    RegisterBuiltinFunction("physics_particle_group_get_y", F_PhysicsParticleGroupRead<&CPhysicsWorld::GetParticleGroupY, kGroupY>,
                            1);
    RegisterBuiltinFunction("physics_particle_group_get_angle",
                            F_PhysicsParticleGroupRead<&CPhysicsWorld::GetParticleGroupAngle, kGroupAngle>, 1);
    RegisterBuiltinFunction("physics_particle_set_group_flags", F_PhysicsParticleSetGroupFlags, 2);
    RegisterBuiltinFunction("physics_particle_get_group_flags",
                            F_PhysicsParticleGroupRead<&CPhysicsWorld::GetParticleGroupFlags, kGroupFlags>, 1);
    // Getters take no argument and setters one. The enumerator in each row picks both the field
    // and the name for the message.
    RegisterBuiltinFunction("physics_particle_get_max_count", F_PhysicsParticleGetSetting<Setting::MaxCount>, 0);
    RegisterBuiltinFunction("physics_particle_get_radius", F_PhysicsParticleGetSetting<Setting::Radius>, 0);
    RegisterBuiltinFunction("physics_particle_get_density", F_PhysicsParticleGetSetting<Setting::Density>, 0);
    RegisterBuiltinFunction("physics_particle_get_damping", F_PhysicsParticleGetSetting<Setting::Damping>, 0);
    RegisterBuiltinFunction("physics_particle_get_gravity_scale", F_PhysicsParticleGetSetting<Setting::GravityScale>, 0);
    RegisterBuiltinFunction("physics_particle_set_max_count", F_PhysicsParticleSetSetting<Setting::MaxCount>, 1);
    RegisterBuiltinFunction("physics_particle_set_radius", F_PhysicsParticleSetSetting<Setting::Radius>, 1);
    RegisterBuiltinFunction("physics_particle_set_density", F_PhysicsParticleSetSetting<Setting::Density>, 1);
    RegisterBuiltinFunction("physics_particle_set_damping", F_PhysicsParticleSetSetting<Setting::Damping>, 1);
    RegisterBuiltinFunction("physics_particle_set_gravity_scale", F_PhysicsParticleSetSetting<Setting::GravityScale>, 1);
}
