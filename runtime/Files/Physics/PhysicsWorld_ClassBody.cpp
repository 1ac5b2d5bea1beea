// An instance's body: its state, forces, fixtures by binding id and life.
#include "Base/VM_ExecError.h"
#include "Physics/PhysicsContactStack.h"
#include "Physics/PhysicsWorld_Class.h"
#include "Room/Room_Types.h"

#include <algorithm>

namespace {
// Drives one library body through the engine's handle on it. Positions, velocities and forces
// arrive in the library's units, with only angles converted from degrees, so callers scale pixels
// beforehand. The setters that change motion or mass end in Wake, while forces and impulses act on
// dynamic bodies alone. Fixtures are reached by binding id, and since one id can name two of them,
// setters walk the whole list where getters take the first match. Teardown runs from joints to
// body, and from contact records to fixture.
constexpr float kPi = 3.1415927f;

inline CPhysicsWorld* CurrentWorld() { return Run_Room ? Run_Room->m_pPhysicsWorld : nullptr; }
}  // namespace

b2Fixture* Physics_CreateFixture(b2Body* body, const b2FixtureDef& def, const PhysicsFixtureFilter& filter) {
    b2FixtureDef copy = def;
    // The fixture gets its own heap copy of the filter, so the caller's may go out of scope;
    // Physics_DestroyFixture frees the copy.
    auto* record = new PhysicsFixtureFilter(filter);
    copy.userData.pointer = reinterpret_cast<uintptr_t>(record);
    return body->CreateFixture(&copy);
}

void Physics_DestroyFixture(b2Body* body, b2Fixture* fixture) {
    // The record hangs from the fixture, so it has to be freed while the fixture still exists.
    delete physics::FilterOf(fixture);
    body->DestroyFixture(fixture);
}

CPhysicsObject::CPhysicsObject(b2Body* body) : m_pBody(body) {
    m_previousX = body->GetPosition().x;
    m_previousY = body->GetPosition().y;
}

CPhysicsObject::~CPhysicsObject() {
    CPhysicsWorld* world = CurrentWorld();
    // Only a body of the current room's world is taken apart here; otherwise just the id list is
    // cleared.
    if (world && m_pBody && m_pBody->GetWorld() == world->m_pWorld) {
        // Joint records go first; each deletion may take gear joints with it,
        // so the walk restarts from the body's list.
        for (b2JointEdge* edge = m_pBody->GetJointList(); edge;) {
            CPhysicsJoint* record = PhysicsJoint_FindByJoint(edge->joint);
            if (!record) {
                edge = edge->next;
                continue;
            }
            world->DeleteJoint(record->m_id);
            edge = m_pBody->GetJointList();
        }
        world->DestroyBody(this);
    }
    m_fixtures.clear();
}

bool CPhysicsObject::IsAwake() const {
    return m_pBody->GetType() == b2_staticBody ? m_staticAwake : m_pBody->IsAwake();
}

void CPhysicsObject::Wake() {
    m_pBody->SetAwake(true);
    m_staticAwake = true;
}

void CPhysicsObject::SetPosition(float x, float y) {
    m_pBody->SetTransform(b2Vec2(x, y), m_pBody->GetAngle());
    Wake();
}

void CPhysicsObject::SetRotation(float degrees) {
    m_pBody->SetTransform(m_pBody->GetPosition(), degrees * kPi / 180.0f);
    Wake();
}

void CPhysicsObject::SetLinearVelocity(float vx, float vy) {
    // The library ignores velocity on a static body, so a non-zero one turns it kinematic first.
    // It stays kinematic when the velocity later returns to zero.
    if (vx * vx + vy * vy > 0.0f && m_pBody->GetType() == b2_staticBody) m_pBody->SetType(b2_kinematicBody);
    if (m_pBody->GetType() != b2_staticBody) m_pBody->SetLinearVelocity(b2Vec2(vx, vy));
    Wake();
}

void CPhysicsObject::SetAngularVelocity(float degrees) {
    // Unlike linear velocity, spin never changes a static body's type: it is dropped, though the
    // body still reads awake afterwards.
    if (m_pBody->GetType() != b2_staticBody) m_pBody->SetAngularVelocity(degrees * kPi / 180.0f);
    Wake();
}

void CPhysicsObject::SetMassProperties(float mass, float centreX, float centreY, float inertia) {
    b2MassData data;
    data.mass = mass;
    data.center.Set(centreX, centreY);
    data.I = inertia;
    // A refused set leaves the body untouched and does not wake it.
    if (!physics::CheckMassData(m_pBody, data)) return;
    m_pBody->SetMassData(&data);
    Wake();
}

void CPhysicsObject::ApplyForce(float px, float py, float fx, float fy) {
    if (m_pBody->GetType() != b2_dynamicBody) return;
    m_pBody->ApplyForce(b2Vec2(fx, fy), b2Vec2(px, py), true);
}

void CPhysicsObject::ApplyImpulse(float px, float py, float ix, float iy) {
    if (m_pBody->GetType() != b2_dynamicBody) return;
    m_pBody->ApplyLinearImpulse(b2Vec2(ix, iy), b2Vec2(px, py), true);
}

void CPhysicsObject::ApplyLocalForce(float px, float py, float fx, float fy) {
    // The point is rotated and moved, the force only rotated. With the body at (5, 0) turned 90
    // degrees, local point (1, 0) becomes (5, 1) and force (2, 0) becomes (0, 2).
    const b2Vec2 point = m_pBody->GetWorldPoint(b2Vec2(px, py));
    const b2Vec2 force = m_pBody->GetWorldVector(b2Vec2(fx, fy));
    ApplyForce(point.x, point.y, force.x, force.y);
}

void CPhysicsObject::ApplyLocalImpulse(float px, float py, float ix, float iy) {
    const b2Vec2 point = m_pBody->GetWorldPoint(b2Vec2(px, py));
    const b2Vec2 impulse = m_pBody->GetWorldVector(b2Vec2(ix, iy));
    ApplyImpulse(point.x, point.y, impulse.x, impulse.y);
}

void CPhysicsObject::ApplyTorque(float torque) {
    if (m_pBody->GetType() == b2_dynamicBody) m_pBody->ApplyTorque(torque, true);
}

void CPhysicsObject::ApplyAngularImpulse(float impulse) {
    if (m_pBody->GetType() == b2_dynamicBody) m_pBody->ApplyAngularImpulse(impulse, true);
}

int32_t CPhysicsObject::AddFixture(b2Fixture* fixture, b2Fixture* reversed) {
    // The id is used up even when neither fixture belongs to this body and nothing is stored.
    const int32_t id = m_nextFixtureId++;
    if (fixture && fixture->GetBody() == m_pBody) m_fixtures.emplace_back(id, fixture);
    if (reversed && reversed->GetBody() == m_pBody) m_fixtures.emplace_back(id, reversed);
    return id;
}

b2Fixture* CPhysicsObject::FindFixture(int32_t id) const {
    for (const auto& entry : m_fixtures)
        if (entry.first == id) return entry.second;
    return nullptr;
}

bool CPhysicsObject::RemoveFixture(int32_t id) {
    const auto isId = [id](const auto& e) { return e.first == id; };
    if (std::none_of(m_fixtures.begin(), m_fixtures.end(), isId)) return false;
    CPhysicsWorld* world = CurrentWorld();
    // Tested before anything changes, because the library cannot destroy fixtures during a step.
    if (world && !physics::CheckNotLocked(m_pBody->GetWorld())) return false;
    for (const auto& entry : m_fixtures) {
        if (entry.first != id) continue;
        // Recorded contacts would otherwise keep pointing at the freed fixture.
        if (world) world->ClearContactFixture(entry.second);
        Physics_DestroyFixture(m_pBody, entry.second);
    }
    // Entries are erased after the walk, which would be invalidated by erasing inside it.
    m_fixtures.erase(std::remove_if(m_fixtures.begin(), m_fixtures.end(), isId), m_fixtures.end());
    return true;
}

float CPhysicsObject::GetFriction(int32_t id) const {
    const b2Fixture* f = FindFixture(id);
    return f ? f->GetFriction() : 0.0f;
}

float CPhysicsObject::GetDensity(int32_t id) const {
    const b2Fixture* f = FindFixture(id);
    return f ? f->GetDensity() : 0.0f;
}

float CPhysicsObject::GetRestitution(int32_t id) const {
    const b2Fixture* f = FindFixture(id);
    return f ? f->GetRestitution() : 0.0f;
}

void CPhysicsObject::SetFriction(int32_t id, float value) {
    for (const auto& [key, f] : m_fixtures)
        if (key == id) f->SetFriction(value);
}

void CPhysicsObject::SetRestitution(int32_t id, float value) {
    for (const auto& [key, f] : m_fixtures)
        if (key == id) f->SetRestitution(value);
}

void CPhysicsObject::SetDensity(int32_t id, float value) {
    b2Fixture* f = FindFixture(id);
    if (!f || !physics::CheckNonNegative(value, "b2IsValid(density) && density >= 0.0f")) return;
    if (value > 0.0f && m_pBody->GetType() == b2_dynamicBody && !physics::CheckMassArea(f->GetShape())) return;
    for (const auto& [key, fixture] : m_fixtures)
        if (key == id) fixture->SetDensity(value);
    // The library does not update mass when density changes. This recomputes it from the fixtures,
    // replacing values given to SetMassProperties.
    m_pBody->ResetMassData();
}
