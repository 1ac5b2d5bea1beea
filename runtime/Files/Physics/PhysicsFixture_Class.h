// Fixture definitions: reusable descriptions of one collision shape with its
// material and body settings, kept by id in one table.
#pragma once
#include <cstdint>

class CInstance;
class b2Shape;

class CPhysicsFixture {
public:
    enum ShapeKind : int32_t { kNone = -1, kCircle = 0, kBox = 1, kEdge = 2, kPolygon = 3, kChain = 4 };

    CPhysicsFixture();
    ~CPhysicsFixture();
    CPhysicsFixture(const CPhysicsFixture&) = delete;
    CPhysicsFixture& operator=(const CPhysicsFixture&) = delete;

    // Shapes in metres; each setter drops the previous shape and point list.
    void SetCircleShape(float radius);
    void SetBoxShape(float halfWidth, float halfHeight);
    void SetEdgeShape(float x1, float y1, float x2, float y2);
    void SetPolygonShape();
    void SetChainShape(bool loop);
    // Appends a polygon or chain point; false when the shape takes no more.
    bool AddPoint(float x, float y);
    // Builds the polygon or chain from the point list before a binding; false
    // when the points make no shape (the error has been raised).
    bool FinaliseShape(CInstance* instance);

    float m_linearDamping = 0.0f;
    float m_angularDamping = 0.0f;
    bool m_awake = true;
    int32_t m_pointCount = 0;
    int32_t m_pointCapacity = 0;
    float* m_pPoints = nullptr;  // (x, y) pairs in metres
    bool m_kinematic = false;
    bool m_chainLoop = false;
    int32_t m_id = 0;
    // The library fixture's settings.
    ShapeKind m_shapeKind = kNone;
    b2Shape* m_pShape = nullptr;
    float m_friction = 0.2f;
    float m_restitution = 0.0f;
    float m_density = 0.0f;
    bool m_sensor = false;
    uint32_t m_categoryBits = 1;
    uint32_t m_maskBits = 0xffff;
    int16_t m_groupIndex = 0;

private:
    void ClearShape();
};

CPhysicsFixture* PhysicsFixture_Create();
CPhysicsFixture* PhysicsFixture_Find(int32_t id);
bool PhysicsFixture_Delete(int32_t id);
void PhysicsFixture_FreeAll();
