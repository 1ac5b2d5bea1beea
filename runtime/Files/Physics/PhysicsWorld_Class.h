// The room's physics world, instance bodies and fixture descriptions as the
// instance code uses them.
#pragma once
#include <cstdint>

class CInstance;

// Installs the physics library's assertion hook (options key "Debug").
void Physics_SetAssertHandler(bool install);

// A fixture description the instance fills before its body is made.
struct CPhysicsFixture {
    int32_t m_shape = -1;  // -1 none, 0 circle, 1 polygon
    float m_radius = 0.0f;
    int32_t m_pointCount = 0;
    float m_points[2 * 64] = {};
    float m_linearDamping = 0.0f;
    float m_angularDamping = 0.0f;
    bool m_sensor = false;
    int16_t m_collisionGroup = 0;
    float m_density = 0.0f;
    float m_restitution = 0.0f;
    float m_friction = 0.0f;
    bool m_awake = true;
    bool m_kinematic = false;
};

// An instance's body in its room's world.
class CPhysicsObject {
public:
    CPhysicsObject() = default;
    ~CPhysicsObject();
    CPhysicsObject(const CPhysicsObject&) = delete;
    CPhysicsObject& operator=(const CPhysicsObject&) = delete;

    CPhysicsFixture m_fixture;
    float m_offsetX = 0.0f;
    float m_offsetY = 0.0f;
};

class CPhysicsWorld {
public:
    CPhysicsWorld(float updateSpeed, float pixelToMetres) : m_updateSpeed(updateSpeed), m_pixelToMetres(pixelToMetres) {}

    // Makes the instance's body from the fixture and stores it in the instance.
    void CreateBody(CPhysicsFixture* fixture, CInstance* instance, int32_t group, float offsetX, float offsetY);
    void DestroyBody(CPhysicsObject* body);

    float m_updateSpeed;
    float m_pixelToMetres;  // metres per pixel
};

// Fixture descriptions by id.
int32_t PhysicsFixture_Create();
CPhysicsFixture* PhysicsFixture_Get(int32_t id);
void PhysicsFixture_SetPolygonShape(int32_t id);
void PhysicsFixture_AddPoint(int32_t id, float x, float y);
void PhysicsFixture_SetCircleShape(int32_t id, float radius);
void PhysicsFixture_Delete(int32_t id);
