// The checks made before library calls whose assertions would abort.
#include "Physics/Physics_Box2D.h"

#include "Base/VM_ExecError.h"
#include "Physics/PhysicsWorld_Class.h"

#include <algorithm>
#include <string>

namespace {
// The assertion context text: cleared when the hook is installed, never
// written otherwise.
std::string& ContextText() {
    static std::string text;
    return text;
}

// Twice the signed area of triangle o, a, b, positive for a left turn: (0,0), (1,0), (0,1) gives 1
// * 1 - 0 * 0 = 1. Zero means the three are collinear.
float Cross(const b2Vec2& o, const b2Vec2& a, const b2Vec2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}
}  // namespace

void Physics_SetAssertHandler(bool) { ContextText().clear(); }

namespace physics {

void Fail(const char* condition) {
    RuntimeError_Printf("%s %s", condition, ContextText().c_str());
}

// Box2D keeps a world locked while it steps, contact callbacks included, and bodies or fixtures
// may not be made or destroyed then.
bool CheckNotLocked(const b2World* world) { return Check(!world->IsLocked(), "IsLocked() == false"); }

bool CheckPolygon(const b2Vec2* points, int32_t count) {
    // This test comes first because the arrays below are sized by b2_maxPolygonVertices.
    if (!Check(3 <= count && count <= b2_maxPolygonVertices, "3 <= count && count <= b2_maxPolygonVertices")) return false;
    // Weld close points as the library does.
    b2Vec2 unique[b2_maxPolygonVertices];
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (!Check(Finite(points[i]), "v.IsValid()")) return false;
        bool keep = true;
        // The scan stops at the first kept point that is too near, so the earliest of a close
        // group survives.
        for (int32_t j = 0; j < n && keep; ++j)
            keep = b2DistanceSquared(points[i], unique[j]) >= (0.5f * b2_linearSlop) * (0.5f * b2_linearSlop);
        if (keep) unique[n++] = points[i];
    }
    // Welding can lower the count: four points forming two equal pairs leave n at 2.
    if (!Check(n >= 3, "n >= 3")) return false;
    // Convex hull (monotone chain, collinear points dropped) and its area.
    // Sorted by x, then y: an insertion sort, for at most eight points.
    for (int32_t i = 1; i < n; ++i) {
        const b2Vec2 v = unique[i];
        int32_t j = i;
        for (; j > 0 && (v.x < unique[j - 1].x || (v.x == unique[j - 1].x && v.y < unique[j - 1].y)); --j)
            unique[j] = unique[j - 1];
        unique[j] = v;
    }
    // The first pass leaves at most n - 1 points and the second pushes at most n more, so twice
    // the vertex limit is enough.
    b2Vec2 hull[2 * b2_maxPolygonVertices];
    int32_t m = 0;
    // Pass 0 walks the sorted points forwards for the lower side, pass 1 backwards for the upper.
    // Popping stops at start + 2, so the second pass cannot remove what the first one built.
    for (int32_t pass = 0; pass < 2; ++pass) {
        const int32_t start = m;
        for (int32_t k = 0; k < n; ++k) {
            const b2Vec2& p = unique[pass == 0 ? k : n - 1 - k];
            while (m >= start + 2 && Cross(hull[m - 2], hull[m - 1], p) <= 0.0f) --m;
            hull[m++] = p;
        }
        // The last point of a pass is the first of the other, so it is dropped here. For a unit
        // square the passes push three points each and keep two, giving m = 4.
        --m;
    }
    // Points all on one line keep only their two ends, so m is 2 and the polygon is refused.
    if (!Check(m >= 3, "m >= 3")) return false;
    float area = 0.0f;
    // The shoelace sum gives twice the area, positive because the hull runs counter-clockwise. A
    // unit square sums to 2, and halving it gives 1.
    for (int32_t i = 0; i < m; ++i) area += b2Cross(hull[i], hull[(i + 1) % m]);
    if (!Check(0.5f * area > b2_epsilon, "area > b2_epsilon")) return false;
    return true;
}

bool CheckBox(float halfWidth, float halfHeight) {
    if (!Check(Finite(halfWidth) && Finite(halfHeight), "b2IsValid(hx) && b2IsValid(hy)")) return false;
    return Check(halfWidth >= 0.0f && halfHeight >= 0.0f, "area > b2_epsilon");
}

bool CheckMassArea(const b2Shape* shape) {
    if (shape->GetType() != b2Shape::e_polygon) return true;
    // The library's own sum: triangles from the first vertex.
    const auto* polygon = static_cast<const b2PolygonShape*>(shape);
    float area = 0.0f;
    const b2Vec2 s = polygon->m_vertices[0];
    for (int32_t i = 0; i < polygon->m_count; ++i) {
        const b2Vec2 e1 = polygon->m_vertices[i] - s;
        // The last edge wraps to vertex 0. The first and last triangles both contain s as a corner
        // twice and add nothing.
        const b2Vec2 e2 = polygon->m_vertices[i + 1 < polygon->m_count ? i + 1 : 0] - s;
        area += 0.5f * b2Cross(e1, e2);
    }
    return Check(area > b2_epsilon, "area > b2_epsilon");
}

bool CheckChain(const b2Vec2* points, int32_t count, bool loop) {
    if (loop) {
        if (!Check(count >= 3, "count >= 3")) return false;
    } else if (!Check(count >= 2, "count >= 2")) {
        return false;
    }
    // Finiteness is checked over the whole list before distances, so a NaN is reported as an
    // invalid point and not as a segment that is too short.
    for (int32_t i = 0; i < count; ++i)
        if (!Check(Finite(points[i]), "v.IsValid()")) return false;
    for (int32_t i = 1; i < count; ++i)
        if (!Check(b2DistanceSquared(points[i - 1], points[i]) > b2_linearSlop * b2_linearSlop,
              "b2DistanceSquared(v1, v2) > b2_linearSlop * b2_linearSlop")) return false;
    return true;
}

bool CheckShape(const b2Shape* shape) {
    if (shape->GetType() == b2Shape::e_circle) {
        const auto* circle = static_cast<const b2CircleShape*>(shape);
        if (!Check(Finite(circle->m_radius) && Finite(circle->m_p) && circle->m_radius >= 0.0f, "m_radius >= 0.0f")) return false;
    }
    return true;
}

// The definition must already have its shape set, since CheckShape reads through the pointer.
bool CheckFixtureDef(const b2FixtureDef& def) {
    if (!Check(Finite(def.density) && def.density >= 0.0f, "b2IsValid(density) && density >= 0.0f")) return false;
    if (!Check(Finite(def.friction) && Finite(def.restitution), "b2IsValid(friction)")) return false;
    return CheckShape(def.shape);
}

bool CheckBodyDef(const b2BodyDef& def) {
    if (!Check(Finite(def.position), "bd->position.IsValid()")) return false;
    if (!Check(Finite(def.linearVelocity), "bd->linearVelocity.IsValid()")) return false;
    if (!Check(Finite(def.angle), "b2IsValid(bd->angle)")) return false;
    if (!Check(Finite(def.angularVelocity), "b2IsValid(bd->angularVelocity)")) return false;
    if (!Check(Finite(def.angularDamping) && def.angularDamping >= 0.0f, "b2IsValid(bd->angularDamping) && bd->angularDamping >= 0.0f")) return false;
    if (!Check(Finite(def.linearDamping) && def.linearDamping >= 0.0f, "b2IsValid(bd->linearDamping) && bd->linearDamping >= 0.0f")) return false;
    return true;
}

bool CheckJointBodies(const b2Body* a, const b2Body* b) {
    // Null is tested before equality, so two missing bodies are reported as missing and not as the
    // same body.
    if (!Check(a && b, "def->bodyA && def->bodyB")) return false;
    if (!Check(a != b, "def->bodyA != def->bodyB")) return false;
    return true;
}

// A NaN on either side makes the comparison false, so it is refused without a separate finiteness
// test.
bool CheckLimits(float lower, float upper) { return Check(lower <= upper, "lower <= upper"); }

bool CheckNonNegative(float value, const char* condition) { return Check(Finite(value) && value >= 0.0f, condition); }

bool CheckMassData(const b2Body* body, const b2MassData& data) {
    if (!Check(Finite(data.mass) && Finite(data.center) && Finite(data.I), "b2IsValid(massData)")) return false;
    // Box2D ignores mass data set on static and kinematic bodies, so the inertia test concerns
    // dynamic ones.
    if (body->GetType() != b2_dynamicBody) return true;
    // Box2D replaces a mass of zero or less with 1, so the test must use that mass too.
    const float mass = data.mass > 0.0f ? data.mass : 1.0f;
    // Inertia is given about the body origin and must stay positive once moved to the centre of
    // mass. With mass 2 and centre (1, 0), I = 3 leaves 3 - 2 * 1 = 1 and passes, while I = 2
    // leaves 0 and fails.
    if (data.I > 0.0f && !body->IsFixedRotation())
        if (!Check(data.I - mass * b2Dot(data.center, data.center) > 0.0f, "m_I > 0.0f")) return false;
    return true;
}

}  // namespace physics
