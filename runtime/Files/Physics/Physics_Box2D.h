// The one way into the rigid-body library. Every physics file includes this
// header and nothing else of the library, so the differences between the
// library and what the engine expects of it live here:
// - its collision filter words are 16-bit, so each fixture keeps the engine's
//   32-bit category and mask and 16-bit group in a record of its own (the
//   fixture's user data), read by the world's contact filter;
// - its chains collide on one side only, so a chain fixture is made twice,
//   over its points and over them reversed, under one binding id (the
//   reversed one is marked in its filter record and skipped wherever the
//   chain must count once);
// - it has no rope joint, so a rope is its distance joint with only the upper
//   limit in play, and its springs take stiffness and damping instead of
//   frequency and ratio;
// - its assertions abort the process, so every argument the library would
//   assert on is checked here first and raised as a script error.
#pragma once
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// The engine's collision filter of one library fixture.
struct PhysicsFixtureFilter {
    uint32_t m_category = 1;
    uint32_t m_mask = 0xffff;
    int16_t m_group = 0;
    bool m_reversedChain = false;  // the second, reversed copy of a chain fixture
};

namespace physics {

inline PhysicsFixtureFilter* FilterOf(const b2Fixture* fixture) {
    return reinterpret_cast<PhysicsFixtureFilter*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer);
}
inline bool IsReversedChain(const b2Fixture* fixture) {
    const PhysicsFixtureFilter* filter = FilterOf(fixture);
    return filter && filter->m_reversedChain;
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
// Finite, not negative: a box of no width is a line, which only a mass
// computation refuses (CheckMassArea).
bool CheckBox(float halfWidth, float halfHeight);
// A shape whose mass the library computes (density above 0 on a dynamic
// body): a polygon's area must be above 0.
bool CheckMassArea(const b2Shape* shape);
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
// The same chain run the other way, so its collision side is the other one.
// A loop repeats its first point at the end; the reversal leaves that out.
inline void CreateReversedChain(b2ChainShape* out, const b2ChainShape& chain, bool loop) {
    const int32_t count = loop ? chain.m_count - 1 : chain.m_count;
    std::vector<b2Vec2> reversed(chain.m_vertices, chain.m_vertices + count);
    std::reverse(reversed.begin(), reversed.end());
    if (loop)
        out->CreateLoop(reversed.data(), count);
    else
        out->CreateChain(reversed.data(), count, chain.m_nextVertex, chain.m_prevVertex);
}

}  // namespace physics
