// Fixture definitions and their table.
#include "Physics/PhysicsFixture_Class.h"

#include "Base/VM_ExecError.h"
#include "Instance/Instance_Types.h"
#include "Object/Object_Main.h"
#include "Physics/Physics_Box2D.h"

#include <cstdlib>
#include <cstring>
#include <map>

namespace {

// Ids from 1, never reused; the map keeps them in creation order.
int32_t s_nextId = 1;
// The table owns its fixtures. As a function-local static it is built on the first call, so code
// running during static initialisation can already use it.
std::map<int32_t, CPhysicsFixture*>& Table() {
    static std::map<int32_t, CPhysicsFixture*> table;
    return table;
}

}  // namespace

CPhysicsFixture::CPhysicsFixture() : m_id(s_nextId++) {}

CPhysicsFixture::~CPhysicsFixture() { ClearShape(); }

// Returns to the no-shape state. The point list goes through std::free because it comes from the
// malloc family, which lets AddPoint use realloc on it.
void CPhysicsFixture::ClearShape() {
    delete m_pShape;
    m_pShape = nullptr;
    std::free(m_pPoints);
    m_pPoints = nullptr;
    m_pointCount = 0;
    m_pointCapacity = 0;
    m_shapeKind = kNone;
}

// The point list stays null for a circle, so AddPoint refuses points and FinaliseShape has nothing
// to build.
void CPhysicsFixture::SetCircleShape(float radius) {
    ClearShape();
    auto* circle = new b2CircleShape();
    circle->m_radius = radius;
    m_pShape = circle;
    m_shapeKind = kCircle;
}

void CPhysicsFixture::SetBoxShape(float halfWidth, float halfHeight) {
    // Tested before ClearShape, so a refused box leaves the previous shape in place.
    if (!physics::CheckBox(halfWidth, halfHeight)) return;
    ClearShape();
    auto* box = new b2PolygonShape();
    box->SetAsBox(halfWidth, halfHeight);
    m_pShape = box;
    m_shapeKind = kBox;
}

void CPhysicsFixture::SetEdgeShape(float x1, float y1, float x2, float y2) {
    ClearShape();
    auto* edge = new b2EdgeShape();
    physics::SetEdge(edge, b2Vec2(x1, y1), b2Vec2(x2, y2));
    edge->m_radius = 0.01f;
    m_pShape = edge;
    m_shapeKind = kEdge;
    // The end points are kept as a list too, but the shape is already complete: AddPoint refuses
    // edges and FinaliseShape has no branch for them.
    m_pPoints = static_cast<float*>(std::malloc(4 * sizeof(float)));
    const float points[4] = {x1, y1, x2, y2};
    std::memcpy(m_pPoints, points, sizeof(points));
    m_pointCount = m_pointCapacity = 2;
}

// The polygon has no vertices yet; AddPoint fills the list and FinaliseShape hands it to the
// shape. The buffer holds 8 points, which is 16 floats.
void CPhysicsFixture::SetPolygonShape() {
    ClearShape();
    auto* polygon = new b2PolygonShape();
    polygon->m_radius = 0.01f;
    m_pShape = polygon;
    m_shapeKind = kPolygon;
    m_pointCapacity = 8;
    m_pPoints = static_cast<float*>(std::calloc(2 * 8, sizeof(float)));
}

void CPhysicsFixture::SetChainShape(bool loop) {
    ClearShape();
    m_pShape = new b2ChainShape();
    m_shapeKind = kChain;
    m_chainLoop = loop;
    m_pointCapacity = 8;
    m_pPoints = static_cast<float*>(std::calloc(2 * 8, sizeof(float)));
}

// Chains take points without limit or test. Polygons take up to 8, and from the third on the whole
// outline is tested again after each one.
bool CPhysicsFixture::AddPoint(float x, float y) {
    if (!m_pShape) {
        RuntimeError_Printf("physics_fixture_add_point called without shape having been set");
        return false;
    }
    if (m_shapeKind == kChain) {
        if (m_pointCount >= m_pointCapacity) {
            // Grows by half: 8 points become 12, then 18. The count is at least 8 here, so the
            // result is always larger.
            m_pointCapacity = m_pointCount * 3 / 2;
            m_pPoints = static_cast<float*>(std::realloc(m_pPoints, 2 * sizeof(float) * m_pointCapacity));
        }
        m_pPoints[2 * m_pointCount] = x;
        m_pPoints[2 * m_pointCount + 1] = y;
        ++m_pointCount;
        return true;
    }
    if (m_shapeKind != kPolygon || !m_pPoints) return false;
    if (m_pointCount >= 8) return false;
    m_pPoints[2 * m_pointCount] = x;
    m_pPoints[2 * m_pointCount + 1] = y;
    ++m_pointCount;
    if (m_pointCount <= 2) return true;
    // Convex and clockwise on screen: every point on the inner side of every edge.
    for (int32_t i = 0; i < m_pointCount; ++i) {
        const int32_t j = (i + 1) % m_pointCount;
        const float ax = m_pPoints[2 * i], ay = m_pPoints[2 * i + 1];
        const float ex = m_pPoints[2 * j] - ax, ey = m_pPoints[2 * j + 1] - ay;
        for (int32_t k = 0; k < m_pointCount; ++k) {
            if (k == i || k == j) continue;
            // The cross product of edge i-j with the line from i to k. For (0,0), (1,0), (1,1) the
            // first edge gives 1 * 1 - 0 * 1 = 1, accepted; with the last two points swapped it
            // gives 1 * 0 - 1 * 1 = -1, an error.
            const float v = ex * (m_pPoints[2 * k + 1] - ay) - ey * (m_pPoints[2 * k] - ax);
            // The small tolerance admits points on one line, and the negated test also refuses
            // NaN.
            if (!(v > -0.00001f)) {
                RuntimeError_Printf("ERROR: The polygon shape for fixture %d is concave or ordered anti-clockwise", m_id);
                return false;
            }
        }
    }
    return true;
}

// The instance only supplies the object name for the error text and may be null.
bool CPhysicsFixture::FinaliseShape(CInstance* instance) {
    if (!m_pPoints) return true;
    const auto* points = reinterpret_cast<const b2Vec2*>(m_pPoints);
    if (m_shapeKind == kChain) {
        if (!physics::CheckChain(points, m_pointCount, m_chainLoop)) return false;
        // The library fills a chain shape only once, so a new one is built on each call. The old
        // shape is deleted only after the points have passed the check, and binding again after
        // adding points works.
        auto* chain = new b2ChainShape();
        if (m_chainLoop)
            chain->CreateLoop(points, m_pointCount);
        else
            physics::CreateOpenChain(chain, points, m_pointCount);
        delete m_pShape;
        m_pShape = chain;
    } else if (m_shapeKind == kPolygon) {
        if (m_pointCount <= 2) {
            RuntimeError_Printf("Too few vertices in polygon shape fixture for %s",
                                Object_GetName(instance ? instance->i_objectindex : -1));
            return false;
        }
        if (!physics::CheckPolygon(points, m_pointCount)) return false;
        static_cast<b2PolygonShape*>(m_pShape)->Set(points, m_pointCount);
    }
    return true;
}

CPhysicsFixture* PhysicsFixture_Create() {
    auto* fixture = new CPhysicsFixture();
    Table()[fixture->m_id] = fixture;
    return fixture;
}

// The table keeps ownership: the pointer is dead after PhysicsFixture_Delete of that id or
// PhysicsFixture_FreeAll.
CPhysicsFixture* PhysicsFixture_Find(int32_t id) {
    auto found = Table().find(id);
    return found == Table().end() ? nullptr : found->second;
}

bool PhysicsFixture_Delete(int32_t id) {
    auto found = Table().find(id);
    if (found == Table().end()) return false;
    delete found->second;
    Table().erase(found);
    return true;
}

// The id counter is not reset, so ids handed out before stay unknown instead of naming new
// fixtures.
void PhysicsFixture_FreeAll() {
    for (auto& entry : Table()) delete entry.second;
    Table().clear();
}
