// The one way into the rigid-body library. Every physics file includes this
// header and nothing else of the library, so the differences between the
// library and what the engine expects of it live here:
// - its collision filter words are 16-bit, so each fixture keeps the engine's
//   32-bit category and mask and 16-bit group in a record of its own (the
//   fixture's user data), read by the world's contact filter;
// - it has no rope joint, so a rope is its distance joint with only the upper
//   limit in play, and its springs take stiffness and damping instead of
//   frequency and ratio;
// - its assertions abort the process, so every argument the library would
//   assert on is checked here first and raised as a script error.
#pragma once
#include <box2d/box2d.h>

#include <cmath>
#include <cstdint>

// The engine's collision filter of one library fixture.
struct PhysicsFixtureFilter {
    uint32_t m_category = 1;
    uint32_t m_mask = 0xffff;
    int16_t m_group = 0;
};

namespace physics {

inline PhysicsFixtureFilter* FilterOf(const b2Fixture* fixture) {
    return reinterpret_cast<PhysicsFixtureFilter*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer);
}

// The group rule, then the 32-bit words.
inline bool FiltersCollide(const PhysicsFixtureFilter& a, const PhysicsFixtureFilter& b) {
    if (a.m_group == b.m_group && a.m_group != 0) return a.m_group > 0;
    return (a.m_mask & b.m_category) != 0 && (a.m_category & b.m_mask) != 0;
}

// Raises the script error of a failed library condition: the condition's
// text, a blank, then the assertion context text (empty). The error throws;
// where errors are silenced it returns, so every check answers whether the
// library may be called.
void Fail(const char* condition);
inline bool Check(bool ok, const char* condition) {
    if (!ok) Fail(condition);
    return ok;
}

inline bool Finite(float v) { return std::isfinite(v); }
inline bool Finite(const b2Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// The checks before a library call that would assert.
bool CheckNotLocked(const b2World* world);
bool CheckPolygon(const b2Vec2* points, int32_t count);  // hull of 3+ points, area above 0
bool CheckBox(float halfWidth, float halfHeight);
bool CheckChain(const b2Vec2* points, int32_t count, bool loop);
bool CheckShape(const b2Shape* shape);
bool CheckFixtureDef(const b2FixtureDef& def);
bool CheckBodyDef(const b2BodyDef& def);
bool CheckJointBodies(const b2Body* a, const b2Body* b);
bool CheckLimits(float lower, float upper);
bool CheckNonNegative(float value, const char* condition);
bool CheckMassData(const b2Body* body, const b2MassData& data);

// Renamed and rebuilt calls.
inline void SetEnabled(b2Body* body, bool on) { body->SetEnabled(on); }
inline bool IsEnabled(const b2Body* body) { return body->IsEnabled(); }
inline void SetEdge(b2EdgeShape* edge, const b2Vec2& a, const b2Vec2& b) { edge->SetTwoSided(a, b); }
// An open chain's ghost vertices continue its end segments.
inline void CreateOpenChain(b2ChainShape* chain, const b2Vec2* points, int32_t count) {
    const b2Vec2 prev = points[0] + (points[0] - points[1]);
    const b2Vec2 next = points[count - 1] + (points[count - 1] - points[count - 2]);
    chain->CreateChain(points, count, prev, next);
}

}  // namespace physics
