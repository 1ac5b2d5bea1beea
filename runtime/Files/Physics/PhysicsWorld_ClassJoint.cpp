// Joints: the joint table, the creators and the numbered joint values.
#include "Physics/PhysicsContactStack.h"
#include "Physics/PhysicsWorld_Class.h"

#include <algorithm>
#include <cfloat>
#include <map>

namespace {
// Makes, finds, changes and deletes joints, holding a record for each one it makes. The table
// leads from id to record, the record to the library joint, and the joint's user data back to the
// record, so these links must be made and broken together. Creators check and wake the bodies
// through Prepare, fill a library definition and register it, with Finish adding spring settings
// where they apply. Later reads and writes choose by value number and then by the record's kind,
// which differs from the library type for ropes. Deletion works in the record's own world and
// removes dependent gear joints first.
constexpr float kPi = 3.1415927f;

// Ids from 1, never reused; the library joint's user data is its record.
int32_t s_nextJointId = 1;
// Built on first use, so it is ready whatever order static objects are initialised in.
std::map<int32_t, CPhysicsJoint*>& Table() {
    static std::map<int32_t, CPhysicsJoint*> table;
    return table;
}

// A distance joint of frequency 0 is a rod of its length; above 0 a spring
// toward its length without limits. Wheel and weld springs take the library's
// stiffness and damping derived from the frequency and ratio held.
void ApplySpring(CPhysicsJoint* record) {
    b2Joint* joint = record->m_pJoint;
    float stiffness = 0.0f, damping = 0.0f;
    // Chosen by the record's kind: the distance case would rewrite a rope's limits and turn it
    // into a rod or a spring.
    switch (record->m_kind) {
    case e_distanceJoint: {
        auto* distance = static_cast<b2DistanceJoint*>(joint);
        if (record->m_frequency > 0.0f) {
            // Stiffness is the reduced mass times (2 pi f) squared, and damping is 2 * mass *
            // ratio * 2 pi f. Two 2 kg bodies have a reduced mass of 1, so 1 Hz with ratio 0.5
            // gives about 39.5 and 6.28. The masses are read now; a later change of mass has no
            // effect until this runs again.
            b2LinearStiffness(stiffness, damping, record->m_frequency, record->m_dampingRatio, joint->GetBodyA(),
                              joint->GetBodyB());
            distance->SetMinLength(b2_linearSlop);
            distance->SetMaxLength(FLT_MAX);
        } else {
            const float length = distance->GetLength();
            // The library keeps the minimum at or below the maximum, so the old minimum is dropped
            // first. Shortening a 3 m rod to 1 m without this would hold the maximum at 3, and the
            // anchors could then drift between 1 and 3 m.
            distance->SetMinLength(b2_linearSlop);
            distance->SetMaxLength(length);
            distance->SetMinLength(length);
        }
        // Both are still zero for a rod, whose equal limits alone hold the length.
        distance->SetStiffness(stiffness);
        distance->SetDamping(damping);
        break;
    }
    case e_wheelJoint:
        // At frequency 0 the stiffness is 0 and the wheel has no spring along its axis.
        b2LinearStiffness(stiffness, damping, record->m_frequency, record->m_dampingRatio, joint->GetBodyA(),
                          joint->GetBodyB());
        static_cast<b2WheelJoint*>(joint)->SetStiffness(stiffness);
        static_cast<b2WheelJoint*>(joint)->SetDamping(damping);
        break;
    case e_weldJoint:
        // The angular form works from the bodies' rotational inertia instead of their mass.
        // Frequency 0 gives stiffness 0, which the library treats as a rigid weld.
        b2AngularStiffness(stiffness, damping, record->m_frequency, record->m_dampingRatio, joint->GetBodyA(),
                           joint->GetBodyB());
        static_cast<b2WeldJoint*>(joint)->SetStiffness(stiffness);
        static_cast<b2WeldJoint*>(joint)->SetDamping(damping);
        break;
    default: break;
    }
}

// The rope's upper limit in the library: the length held, kept above the
// library's least minimum so that the limit stays one-sided (a minimum equal
// to the maximum would make a rod).
float RopeLimit(float metres) { return std::max(metres, 2.0f * b2_linearSlop); }

// Reaches the library bodies through the joint, so the awake flag a CPhysicsObject keeps for a
// static body is not set here.
void WakeBoth(b2Joint* joint) {
    joint->GetBodyA()->SetAwake(true);
    joint->GetBodyB()->SetAwake(true);
}

bool Prepare(CPhysicsWorld* world, CPhysicsObject* a, CPhysicsObject* b) {
    // A missing object is passed on as a null body for the check to refuse; the Wake calls below
    // depend on that. A refusal at either check wakes neither body, and the creators then return
    // -1.
    if (!physics::CheckJointBodies(a ? a->m_pBody : nullptr, b ? b->m_pBody : nullptr)) return false;
    if (!physics::CheckNotLocked(world->m_pWorld)) return false;
    // Through the body records, so that a static body reads awake too.
    a->Wake();
    b->Wake();
    return true;
}

int32_t Finish(CPhysicsWorld* world, const b2JointDef& def, int32_t kind = 0, float frequency = 0.0f,
               float damping = 0.0f) {
    CPhysicsJoint* record = PhysicsJoint_Create(world, &def);
    // Kind 0 keeps the library's own type, which PhysicsJoint_Create has already stored.
    if (kind) record->m_kind = kind;
    record->m_frequency = frequency;
    record->m_dampingRatio = damping;
    // Runs after the frequency and ratio are stored, since it reads them from the record. It
    // changes only distance, wheel and weld joints; a distance joint with the default frequency 0
    // becomes a rod.
    ApplySpring(record);
    return record->m_id;
}
}  // namespace

CPhysicsJoint* PhysicsJoint_Create(CPhysicsWorld* world, const b2JointDef* def) {
    auto* record = new CPhysicsJoint();
    record->m_pWorld = world;
    // The definition must already be valid and the world unlocked, because nothing is checked
    // here; the creators do that beforehand.
    record->m_pJoint = world->m_pWorld->CreateJoint(def);
    record->m_id = s_nextJointId++;
    record->m_kind = def->type;
    // Lets code that walks the library's joint lists get from a joint to its record without
    // searching the table.
    record->m_pJoint->GetUserData().pointer = reinterpret_cast<uintptr_t>(record);
    Table()[record->m_id] = record;
    return record;
}

CPhysicsJoint* PhysicsJoint_Find(int32_t id) {
    auto found = Table().find(id);
    return found == Table().end() ? nullptr : found->second;
}

CPhysicsJoint* PhysicsJoint_FindByJoint(const b2Joint* joint) {
    // Null comes back for a null joint and also for a joint without a record, whose user data is
    // 0, so callers have to test the result.
    return joint ? reinterpret_cast<CPhysicsJoint*>(const_cast<b2Joint*>(joint)->GetUserData().pointer) : nullptr;
}

void PhysicsJoint_Forget(CPhysicsJoint* record) {
    Table().erase(record->m_id);
    // The library joint must still exist at this point. Clearing its user data keeps a later
    // PhysicsJoint_FindByJoint from returning the deleted record.
    record->m_pJoint->GetUserData().pointer = 0;
    delete record;
}

// The joint goes from the world it was made in, which is not the caller's
// when a persistent room keeps its world alive while another room runs.
bool PhysicsJoint_Delete(CPhysicsWorld* /*caller*/, int32_t id) {
    CPhysicsJoint* record = PhysicsJoint_Find(id);
    if (!record) return false;
    CPhysicsWorld* world = record->m_pWorld;
    // Tested before anything is removed, so a refusal during a step leaves the record, the table
    // and the joint as they were.
    if (!physics::CheckNotLocked(world->m_pWorld)) return false;
    b2Joint* joint = record->m_pJoint;
    // A gear joint coupling this joint would keep pointing at it.
    if (joint->GetType() == e_revoluteJoint || joint->GetType() == e_prismaticJoint) world->DeleteGearsUsing(joint);
    Table().erase(id);
    // The library reports joints it destroys along with a body, but not those destroyed by this
    // call, so the record is deleted here by hand.
    world->m_pWorld->DestroyJoint(joint);
    delete record;
    return true;
}

// Records left in the table belong to worlds still alive: their joints stop
// naming them.
void PhysicsJoint_FreeAll() {
    for (auto& entry : Table()) {
        // The library joints themselves stay. The id counter is not reset either, so an id from
        // before this call cannot match a joint made later.
        entry.second->m_pJoint->GetUserData().pointer = 0;
        delete entry.second;
    }
    Table().clear();
}

void CPhysicsWorld::DeleteGearsUsing(const b2Joint* joint) {
    for (b2Joint* j = m_pWorld->GetJointList(); j;) {
        // Taken before the joint can be destroyed, since its own link is freed with it.
        b2Joint* next = j->GetNext();
        if (j->GetType() == e_gearJoint) {
            auto* gear = static_cast<b2GearJoint*>(j);
            if (gear->GetJoint1() == joint || gear->GetJoint2() == joint) {
                // The record goes without another lookup by id. The lock is not tested here:
                // PhysicsJoint_Delete has already done so, and any other caller must do the same.
                if (CPhysicsJoint* record = PhysicsJoint_FindByJoint(j)) {
                    Table().erase(record->m_id);
                    delete record;
                }
                m_pWorld->DestroyJoint(j);
            }
        }
        j = next;
    }
}

void CPhysicsWorld::DeleteJoint(int32_t id) { PhysicsJoint_Delete(this, id); }

int32_t CPhysicsWorld::CreateDistanceJoint(CPhysicsObject* a, CPhysicsObject* b, bool collide, float x1, float y1,
                                           float x2, float y2) {
    if (!Prepare(this, a, b)) return -1;
    // Anchors are world points in pixels. At scale 0.1, (0, 0) and (30, 40) become (0, 0) and (3,
    // 4), making the length 5 m.
    const b2Vec2 anchorA(x1 * m_scale, y1 * m_scale), anchorB(x2 * m_scale, y2 * m_scale);
    b2DistanceJointDef def;
    def.Initialize(a->m_pBody, b->m_pBody, anchorA, anchorB);
    def.collideConnected = collide;
    const int32_t id = Finish(this, def);
    // Stores the true distance, not the library's. Anchors on the same point read back as 0,
    // although the library keeps a rod of at least its least length.
    PhysicsJoint_Find(id)->m_length = (anchorB - anchorA).Length();
    return id;
}

// A rope holds its anchors at most its maximum length apart: the library's
// distance joint with no spring and its minimum at the library's least
// length, so it pulls only when taut and pushes only to keep the anchors that
// least length (5 mm) apart.
int32_t CPhysicsWorld::CreateRopeJoint(CPhysicsObject* a, CPhysicsObject* b, bool collide, float x1, float y1,
                                       float x2, float y2, float maxLength) {
    if (!Prepare(this, a, b)) return -1;
    b2DistanceJointDef def;
    def.bodyA = a->m_pBody;
    def.bodyB = b->m_pBody;
    // The anchors are set by hand because Initialize would also take their present distance as the
    // joint's length, while a rope's length comes from the argument.
    def.localAnchorA = a->m_pBody->GetLocalPoint(b2Vec2(x1 * m_scale, y1 * m_scale));
    def.localAnchorB = b->m_pBody->GetLocalPoint(b2Vec2(x2 * m_scale, y2 * m_scale));
    def.minLength = b2_linearSlop;
    // At scale 0.1, 200 pixels give 20 m, and a maximum of 0 becomes 0.01 m, twice the library's
    // slop of 0.005.
    def.maxLength = RopeLimit(maxLength * m_scale);
    def.length = def.maxLength;
    def.stiffness = 0.0f;
    def.damping = 0.0f;
    def.collideConnected = collide;
    CPhysicsJoint* record = PhysicsJoint_Create(this, &def);
    // The library reports a distance joint, so without this the length, spring and drawing code
    // would all treat the rope as a rod.
    record->m_kind = e_ropeJoint;
    // The length as asked for, without the lower bound, so that value 22 reads back what was
    // given.
    record->m_length = maxLength * m_scale;
    return record->m_id;
}

int32_t CPhysicsWorld::CreateRevoluteJoint(CPhysicsObject* a, CPhysicsObject* b, bool limit, bool motor,
                                           bool collide, float x, float y, float lower, float upper, float maxTorque,
                                           float speed) {
    // Prepare runs first, so refused limits still leave both bodies awake. The limits are used as
    // radians without conversion, whereas values 19 and 20 carry degrees.
    if (!Prepare(this, a, b) || !physics::CheckLimits(lower, upper)) return -1;
    b2RevoluteJointDef def;
    def.Initialize(a->m_pBody, b->m_pBody, b2Vec2(x * m_scale, y * m_scale));
    def.enableLimit = limit;
    def.enableMotor = motor;
    def.collideConnected = collide;
    def.lowerAngle = lower;
    def.upperAngle = upper;
    def.maxMotorTorque = maxTorque;
    def.motorSpeed = speed;
    return Finish(this, def);
}

int32_t CPhysicsWorld::CreatePrismaticJoint(CPhysicsObject* a, CPhysicsObject* b, bool limit, bool motor,
                                            bool collide, float x, float y, float axisX, float axisY, float lower,
                                            float upper, float maxForce, float speed) {
    // Limits are distances along the axis and are scaled before the check: -50 pixels at scale 0.1
    // is -5 m. Motor force and speed go to the library unscaled.
    if (!Prepare(this, a, b) || !physics::CheckLimits(lower * m_scale, upper * m_scale)) return -1;
    b2PrismaticJointDef def;
    // The axis is a world direction, and the library normalises it, so its length does not matter.
    def.Initialize(a->m_pBody, b->m_pBody, b2Vec2(x * m_scale, y * m_scale), b2Vec2(axisX, axisY));
    def.enableLimit = limit;
    def.enableMotor = motor;
    def.collideConnected = collide;
    def.lowerTranslation = lower * m_scale;
    def.upperTranslation = upper * m_scale;
    def.maxMotorForce = maxForce;
    def.motorSpeed = speed;
    return Finish(this, def);
}

int32_t CPhysicsWorld::CreatePulleyJoint(CPhysicsObject* a, CPhysicsObject* b, bool collide, float gx1, float gy1,
                                         float gx2, float gy2, float ax1, float ay1, float ax2, float ay2,
                                         float ratio) {
    // The library keeps lengthA + ratio * lengthB constant, so the ratio has to be above zero.
    // With ratio 2, side A growing by 2 m shortens side B by 1 m.
    if (!Prepare(this, a, b) || !physics::Check(ratio > b2_epsilon, "ratio > b2_epsilon")) return -1;
    // The offset is in the body's own frame and is used without scaling. For a body at (4, 2)
    // turned 90 degrees, offset (1, 0) gives the world point (4, 3).
    const b2Vec2 anchorA = a->m_pBody->GetPosition() + b2Mul(a->m_pBody->GetTransform().q, b2Vec2(ax1, ay1));
    const b2Vec2 anchorB = b->m_pBody->GetPosition() + b2Mul(b->m_pBody->GetTransform().q, b2Vec2(ax2, ay2));
    b2PulleyJointDef def;
    def.Initialize(a->m_pBody, b->m_pBody, b2Vec2(gx1 * m_scale, gy1 * m_scale), b2Vec2(gx2 * m_scale, gy2 * m_scale),
                   anchorA, anchorB, ratio);
    def.collideConnected = collide;
    return Finish(this, def);
}

int32_t CPhysicsWorld::CreateWheelJoint(CPhysicsObject* a, CPhysicsObject* b, bool motor, bool collide, float x,
                                        float y, float axisX, float axisY, float maxTorque, float speed,
                                        float frequency, float damping) {
    if (!Prepare(this, a, b)) return -1;
    b2WheelJointDef def;
    def.Initialize(a->m_pBody, b->m_pBody, b2Vec2(x * m_scale, y * m_scale), b2Vec2(axisX, axisY));
    def.enableMotor = motor;
    def.collideConnected = collide;
    def.maxMotorTorque = maxTorque;
    def.motorSpeed = speed;
    // With no limit, travel along the axis is restrained only by the spring that Finish sets up
    // from the frequency and ratio.
    def.enableLimit = false;
    return Finish(this, def, 0, frequency, damping);
}

int32_t CPhysicsWorld::CreateWeldJoint(CPhysicsObject* a, CPhysicsObject* b, bool collide, float x, float y,
                                       float refDegrees, float frequency, float damping) {
    if (!Prepare(this, a, b)) return -1;
    b2WeldJointDef def;
    def.Initialize(a->m_pBody, b->m_pBody, b2Vec2(x * m_scale, y * m_scale));
    // Must follow Initialize, which fills in the bodies' present angle difference; this replaces
    // it. The sign is reversed, so 90 degrees is stored as about -1.571 radians, and value 8 reads
    // it back in that form.
    def.referenceAngle = -refDegrees * kPi / 180.0f;
    def.collideConnected = collide;
    return Finish(this, def, 0, frequency, damping);
}

int32_t CPhysicsWorld::CreateFrictionJoint(CPhysicsObject* a, CPhysicsObject* b, bool collide, float x, float y,
                                           float maxForce, float maxTorque) {
    // Force and torque are checked before the definition is built, as the library asserts on
    // negative or non-finite values. Both bodies have been woken by then.
    if (!Prepare(this, a, b) || !physics::CheckNonNegative(maxForce, "b2IsValid(force) && force >= 0.0f") ||
        !physics::CheckNonNegative(maxTorque, "b2IsValid(torque) && torque >= 0.0f"))
        return -1;
    b2FrictionJointDef def;
    def.Initialize(a->m_pBody, b->m_pBody, b2Vec2(x * m_scale, y * m_scale));
    def.collideConnected = collide;
    def.maxForce = maxForce;
    def.maxTorque = maxTorque;
    return Finish(this, def);
}

int32_t CPhysicsWorld::CreateGearJoint(CPhysicsObject* a, CPhysicsObject* b, CPhysicsJoint* first,
                                       CPhysicsJoint* second, float ratio) {
    auto suitable = [](const CPhysicsJoint* j) {
        return j && (j->m_kind == e_revoluteJoint || j->m_kind == e_prismaticJoint);
    };
    // Both bodies are woken first, even when nothing is made.
    if (a && a->m_pBody) a->Wake();
    if (b && b->m_pBody) b->Wake();
    // Two unsuitable joints fail quietly with -1; when only one is unsuitable, the checks below
    // raise the error naming the side at fault.
    if (!suitable(first) && !suitable(second)) return -1;
    if (!physics::Check(suitable(first), "m_typeA == e_revoluteJoint || m_typeA == e_prismaticJoint") ||
        !physics::Check(suitable(second), "m_typeB == e_revoluteJoint || m_typeB == e_prismaticJoint") ||
        !physics::CheckNotLocked(m_pWorld) || !physics::Check(b2IsValid(ratio), "b2IsValid(ratio)"))
        return -1;
    // The definition names the instances' bodies (woken, and kept from
    // colliding with each other); the library couples the joints' own bodies.
    if (!Prepare(this, a, b)) return -1;
    b2GearJointDef def;
    def.bodyA = a->m_pBody;
    def.bodyB = b->m_pBody;
    // The gear keeps pointers to both joints, so it must not outlive either of them;
    // PhysicsJoint_Delete sees to that through DeleteGearsUsing.
    def.joint1 = first->m_pJoint;
    def.joint2 = second->m_pJoint;
    def.ratio = ratio;
    def.collideConnected = false;
    // Registered directly, without Finish, because a gear has no spring settings.
    return PhysicsJoint_Create(this, &def)->m_id;
}

// ---------------------------------------------------------------------------
// Joint values

void CPhysicsJoint::EnableMotor(bool on) {
    // Bodies are woken only for kinds that have a motor, and whether or not the setting changes;
    // other kinds ignore the call.
    switch (m_kind) {
    case e_revoluteJoint: WakeBoth(m_pJoint); static_cast<b2RevoluteJoint*>(m_pJoint)->EnableMotor(on); break;
    case e_prismaticJoint: WakeBoth(m_pJoint); static_cast<b2PrismaticJoint*>(m_pJoint)->EnableMotor(on); break;
    case e_wheelJoint: WakeBoth(m_pJoint); static_cast<b2WheelJoint*>(m_pJoint)->EnableMotor(on); break;
    default: break;
    }
}

float CPhysicsJoint::GetValue(int32_t number) const {
    const float scale = m_pWorld->m_scale;
    const float invDt = 1.0f / static_cast<float>(m_pWorld->m_updateSpeed);
    b2Joint* j = m_pJoint;
    const int32_t k = m_kind;
    switch (number) {
    // Anchors are returned in pixels: 3.2 m at scale 0.1 reads as 32. A number that does not apply
    // to the joint's kind reads as 0, just like an unknown number.
    case 0: return j->GetAnchorA().x / scale;
    case 1: return j->GetAnchorA().y / scale;
    case 2: return j->GetAnchorB().x / scale;
    case 3: return j->GetAnchorB().y / scale;
    case 4: return j->GetReactionForce(invDt).x;
    case 5: return j->GetReactionForce(invDt).y;
    case 6: return j->GetReactionTorque(invDt);
    case 7:
        if (k == e_revoluteJoint) return static_cast<b2RevoluteJoint*>(j)->GetMotorSpeed();
        if (k == e_prismaticJoint) return static_cast<b2PrismaticJoint*>(j)->GetMotorSpeed();
        if (k == e_wheelJoint) return static_cast<b2WheelJoint*>(j)->GetMotorSpeed();
        return 0.0f;
    case 8:
        // In radians, unlike the limits under 19 and 20, which are converted to degrees.
        if (k == e_revoluteJoint) return static_cast<b2RevoluteJoint*>(j)->GetJointAngle();
        if (k == e_weldJoint) return static_cast<b2WeldJoint*>(j)->GetReferenceAngle();
        return 0.0f;
    case 9:
        if (k == e_revoluteJoint) return static_cast<b2RevoluteJoint*>(j)->GetMotorTorque(invDt);
        if (k == e_wheelJoint) return static_cast<b2WheelJoint*>(j)->GetMotorTorque(invDt);
        return 0.0f;
    case 10:
        if (k == e_revoluteJoint) return static_cast<b2RevoluteJoint*>(j)->GetMaxMotorTorque();
        if (k == e_wheelJoint) return static_cast<b2WheelJoint*>(j)->GetMaxMotorTorque();
        return 0.0f;
    case 11:
        if (k == e_prismaticJoint) return static_cast<b2PrismaticJoint*>(j)->GetJointTranslation() / scale;
        if (k == e_wheelJoint) return static_cast<b2WheelJoint*>(j)->GetJointTranslation() / scale;
        return 0.0f;
    case 12:
        // Speed stays in the library's units, although the translation under 11 is converted to
        // pixels.
        if (k == e_prismaticJoint) return static_cast<b2PrismaticJoint*>(j)->GetJointSpeed();
        if (k == e_wheelJoint) return static_cast<b2WheelJoint*>(j)->GetJointLinearSpeed();
        return 0.0f;
    case 13: return k == e_prismaticJoint ? static_cast<b2PrismaticJoint*>(j)->GetMotorForce(invDt) : 0.0f;
    case 14: return k == e_prismaticJoint ? static_cast<b2PrismaticJoint*>(j)->GetMaxMotorForce() : 0.0f;
    case 15:
        // The held length is returned, not the library's, which may have been raised to its
        // minimum. A rope gives 0 here and its length under 22.
        if (k == e_distanceJoint) return m_length / scale;
        if (k == e_pulleyJoint) return static_cast<b2PulleyJoint*>(j)->GetLengthA() / scale;
        return 0.0f;
    case 16: return k == e_pulleyJoint ? static_cast<b2PulleyJoint*>(j)->GetLengthB() / scale : 0.0f;
    case 17: return k == e_distanceJoint || k == e_wheelJoint || k == e_weldJoint ? m_dampingRatio : 0.0f;
    // Read from the record because the library stores only the derived stiffness and damping.
    case 18: return k == e_distanceJoint || k == e_wheelJoint || k == e_weldJoint ? m_frequency : 0.0f;
    case 19: return k == e_revoluteJoint ? static_cast<b2RevoluteJoint*>(j)->GetLowerLimit() * 180.0f / kPi : 0.0f;
    case 20: return k == e_revoluteJoint ? static_cast<b2RevoluteJoint*>(j)->GetUpperLimit() * 180.0f / kPi : 0.0f;
    case 21: return k == e_revoluteJoint && static_cast<b2RevoluteJoint*>(j)->IsLimitEnabled() ? 1.0f : 0.0f;
    case 22: return k == e_ropeJoint ? m_length / scale : 0.0f;
    case 23: return k == e_frictionJoint ? static_cast<b2FrictionJoint*>(j)->GetMaxTorque() : 0.0f;
    case 24: return k == e_frictionJoint ? static_cast<b2FrictionJoint*>(j)->GetMaxForce() : 0.0f;
    default: return 0.0f;
    }
}

void CPhysicsJoint::SetValue(int32_t number, float value) {
    const float scale = m_pWorld->m_scale;
    b2Joint* j = m_pJoint;
    const int32_t k = m_kind;
    // Numbers without a case here can only be read; writing them does nothing.
    switch (number) {
    case 7:
        // Leaves before WakeBoth, so a joint without a motor does not disturb sleeping bodies.
        if (k != e_revoluteJoint && k != e_prismaticJoint && k != e_wheelJoint) return;
        WakeBoth(j);
        if (k == e_revoluteJoint) static_cast<b2RevoluteJoint*>(j)->SetMotorSpeed(value);
        if (k == e_prismaticJoint) static_cast<b2PrismaticJoint*>(j)->SetMotorSpeed(value);
        if (k == e_wheelJoint) static_cast<b2WheelJoint*>(j)->SetMotorSpeed(value);
        return;
    case 10:
        if (k == e_revoluteJoint) static_cast<b2RevoluteJoint*>(j)->SetMaxMotorTorque(value);
        if (k == e_wheelJoint) static_cast<b2WheelJoint*>(j)->SetMaxMotorTorque(value);
        return;
    case 14:
        if (k == e_prismaticJoint) static_cast<b2PrismaticJoint*>(j)->SetMaxMotorForce(value);
        return;
    case 15:
        if (k != e_distanceJoint) return;
        m_length = value * scale;
        // The length has to be set before ApplySpring, which reads it back to move a rod's two
        // limits. Without that second step the rod would keep its old length.
        static_cast<b2DistanceJoint*>(j)->SetLength(m_length);
        ApplySpring(this);
        return;
    case 17:
    case 18:
        // Either number changes one input, then both library values are derived again, since
        // damping depends on frequency too. Setting a distance joint's frequency from 2 back to 0
        // turns the spring into a rod again.
        if (k != e_distanceJoint && k != e_wheelJoint && k != e_weldJoint) return;
        (number == 17 ? m_dampingRatio : m_frequency) = value;
        ApplySpring(this);
        return;
    case 19:
    case 20: {
        if (k != e_revoluteJoint) return;
        auto* revolute = static_cast<b2RevoluteJoint*>(j);
        const float radians = value * kPi / 180.0f;
        // The limit not being set is read back from the library, so that the pair can be checked
        // together. Moving limits from 0 and 10 to 20 and 30 degrees therefore needs the upper one
        // written first; a refused pair leaves both unchanged.
        const float lower = number == 19 ? radians : revolute->GetLowerLimit();
        const float upper = number == 20 ? radians : revolute->GetUpperLimit();
        if (physics::CheckLimits(lower, upper)) revolute->SetLimits(lower, upper);
        return;
    }
    case 21:
        // The threshold fits the 1 or 0 that GetValue returns for this number.
        if (k == e_revoluteJoint) static_cast<b2RevoluteJoint*>(j)->EnableLimit(value > 0.5f);
        return;
    case 22:
        if (k == e_ropeJoint) {
            auto* rope = static_cast<b2DistanceJoint*>(j);
            m_length = value * scale;
            rope->SetMaxLength(RopeLimit(m_length));
            // Takes the length from the limit just stored, so the two agree after the lower bound
            // is applied: a value of 0 leaves both at 0.01 m while m_length holds 0.
            rope->SetLength(rope->GetMaxLength());
        }
        return;
    case 23:
        // The kind is tested first, so a negative value raises an error only on a friction joint,
        // and the old maximum then stays.
        if (k == e_frictionJoint && physics::CheckNonNegative(value, "b2IsValid(torque) && torque >= 0.0f"))
            static_cast<b2FrictionJoint*>(j)->SetMaxTorque(value);
        return;
    case 24:
        if (k == e_frictionJoint && physics::CheckNonNegative(value, "b2IsValid(force) && force >= 0.0f"))
            static_cast<b2FrictionJoint*>(j)->SetMaxForce(value);
        return;
    default: return;
    }
}
