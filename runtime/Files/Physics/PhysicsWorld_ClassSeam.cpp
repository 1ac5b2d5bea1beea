// Stands in until physics exists: there is no library to hook; a body only
// records the fixture it was made from, and the world simulates nothing.
#include "Physics/PhysicsWorld_Class.h"

#include "Instance/Instance_Class.h"

#include <map>

namespace {
// The map is built on the first call, so it is ready even for code that runs during static
// initialisation. It holds owning pointers, which PhysicsFixture_Delete frees.
std::map<int32_t, CPhysicsFixture*>& Fixtures() {
    static std::map<int32_t, CPhysicsFixture*> fixtures;
    return fixtures;
}
int32_t s_nextFixture = 0;
}  // namespace

void Physics_SetAssertHandler(bool) {}

CPhysicsObject::~CPhysicsObject() = default;

// The instance must not be null. A null fixture leaves the body with its default one.
void CPhysicsWorld::CreateBody(CPhysicsFixture* fixture, CInstance* instance, int32_t, float offsetX, float offsetY) {
    auto* body = new CPhysicsObject();
    if (fixture) body->m_fixture = *fixture;
    body->m_offsetX = offsetX;
    body->m_offsetY = offsetY;
    // An instance holds one body, so the earlier one is released before its pointer is replaced.
    delete instance->m_pPhysicsObject;
    instance->m_pPhysicsObject = body;
}

void CPhysicsWorld::DestroyBody(CPhysicsObject* body) { delete body; }

// Ids count up from 0 and are not reused, so the id of a deleted fixture finds nothing.
int32_t PhysicsFixture_Create() {
    const int32_t id = s_nextFixture++;
    Fixtures()[id] = new CPhysicsFixture();
    return id;
}

CPhysicsFixture* PhysicsFixture_Get(int32_t id) {
    auto found = Fixtures().find(id);
    return found == Fixtures().end() ? nullptr : found->second;
}

void PhysicsFixture_SetPolygonShape(int32_t id) {
    if (CPhysicsFixture* fixture = PhysicsFixture_Get(id)) {
        fixture->m_shape = 1;
        // Zeroing the count lets the fixture be given a new outline from its first point.
        fixture->m_pointCount = 0;
    }
}

void PhysicsFixture_AddPoint(int32_t id, float x, float y) {
    CPhysicsFixture* fixture = PhysicsFixture_Get(id);
    // Points lie as x, y pairs: the fourth goes to slots 6 and 7. Beyond 64 points, further ones
    // are ignored.
    if (!fixture || fixture->m_pointCount >= 64) return;
    fixture->m_points[2 * fixture->m_pointCount] = x;
    fixture->m_points[2 * fixture->m_pointCount + 1] = y;
    ++fixture->m_pointCount;
}

void PhysicsFixture_SetCircleShape(int32_t id, float radius) {
    if (CPhysicsFixture* fixture = PhysicsFixture_Get(id)) {
        fixture->m_shape = 0;
        fixture->m_radius = radius;
    }
}

void PhysicsFixture_Delete(int32_t id) {
    auto found = Fixtures().find(id);
    if (found == Fixtures().end()) return;
    delete found->second;
    Fixtures().erase(found);
}
