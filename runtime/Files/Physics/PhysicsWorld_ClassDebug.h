// The library's debug drawing, drawn with the engine's primitives in pixels.
#pragma once
#include "Physics/Physics_Box2D.h"

class CPhysicsWorld;

// A library colour as an engine colour: each channel trunc(c * 256), at most 255.
uint32_t Physics_MakeColour(const b2Color& colour);

class CPhysicsDebugDraw final : public b2Draw {
public:
    explicit CPhysicsDebugDraw(CPhysicsWorld* world) : m_pWorld(world) {}
    void DrawPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) override;
    void DrawSolidPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) override;
    void DrawCircle(const b2Vec2& centre, float radius, const b2Color& colour) override;
    void DrawSolidCircle(const b2Vec2& centre, float radius, const b2Vec2& axis, const b2Color& colour) override;
    void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& colour) override;
    void DrawTransform(const b2Transform& xf) override;
    // A filled square of the size given, centred on the point.
    void DrawPoint(const b2Vec2& p, float size, const b2Color& colour) override;

    CPhysicsWorld* m_pWorld;
};

// The primitives debug drawing uses (the engine's own by default; tests
// record them instead).
struct PhysicsDrawPrimitives {
    void (*line)(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2);
    void (*triangle)(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t c1, uint32_t c2, uint32_t c3,
                     bool outline);
    void (*ellipse)(float x1, float y1, float x2, float y2, uint32_t centre, uint32_t edge, bool outline);
    void (*rectangle)(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                      bool outline);
};
extern PhysicsDrawPrimitives g_PhysicsDraw;
