// Debug drawing of the world and of one body's fixtures and joints.
#include "Physics/PhysicsWorld_ClassDebug.h"

#include "Graphics/Graphics_Draw.h"
#include "Physics/PhysicsWorld_Class.h"

#include <algorithm>

// Turns physics shapes and joints into pixel primitives, called through this table, along two
// routes. For the whole world, the library calls back into CPhysicsDebugDraw, which scales by the
// world's scale and sets the library's colour for the length of a call; joints are walked here
// instead, so that the engine's kinds decide their figures. For one body, its fixtures and joints
// are read directly, with the inverse scale passed in and the current draw colour used.
PhysicsDrawPrimitives g_PhysicsDraw = {&GR_Draw_Line, &GR_Draw_Triangle, &GR_Draw_Ellipse, &GR_Draw_Rectangle};

namespace {
// Draws in the library colour, restoring the draw colour afterwards.
struct ColourScope {
    explicit ColourScope(const b2Color& colour) : m_saved(GR_Draw_GetColour()) {
        GR_Draw_SetColour(static_cast<int32_t>(Physics_MakeColour(colour)));
        // Read back after setting, so the primitives receive the colour in the form the getter
        // returns; only the low 24 bits are handed to the setter on restoring.
        m_colour = GR_Draw_GetColour();
    }
    ~ColourScope() { GR_Draw_SetColour(static_cast<int32_t>(m_saved & 0xffffff)); }
    uint32_t m_saved;
    uint32_t m_colour = 0;
};

// 0.5 gives 128 and 0.8 gives 204; 1.0 would give 256, which no longer fits a byte, hence the cap
// at 255.
uint32_t Channel(float c) { return static_cast<uint32_t>(std::min(255, static_cast<int32_t>(c * 256.0f))); }
}  // namespace

uint32_t Physics_MakeColour(const b2Color& colour) {
    // Red sits in the lowest byte: the joint colour (0.5, 0.8, 0.8) becomes 0xCCCC80.
    return Channel(colour.r) | Channel(colour.g) << 8 | Channel(colour.b) << 16;
}

void CPhysicsDebugDraw::DrawPolygon(const b2Vec2* v, int32 count, const b2Color& colour) {
    const ColourScope scope(colour);
    // Pixels per metre: a scale of 0.1 gives 10, so a vertex at 2.5 m is drawn at pixel 25.
    const float k = 1.0f / m_pWorld->m_scale;
    for (int32 i = 0; i < count; ++i) {
        const b2Vec2& a = v[i];
        const b2Vec2& b = v[(i + 1) % count];
        g_PhysicsDraw.line(a.x * k, a.y * k, b.x * k, b.y * k, scope.m_colour, scope.m_colour);
    }
}

void CPhysicsDebugDraw::DrawSolidPolygon(const b2Vec2* v, int32 count, const b2Color& colour) {
    if (count <= 2) return;
    const ColourScope scope(colour);
    const float k = 1.0f / m_pWorld->m_scale;
    // A fan around vertex 0, which suits the library's convex polygons: four vertices give
    // triangles 0-1-2 and 0-2-3.
    for (int32 i = 1; i + 1 < count; ++i)
        g_PhysicsDraw.triangle(v[0].x * k, v[0].y * k, v[i].x * k, v[i].y * k, v[i + 1].x * k, v[i + 1].y * k,
                               scope.m_colour, scope.m_colour, scope.m_colour, false);
}

void CPhysicsDebugDraw::DrawCircle(const b2Vec2& c, float radius, const b2Color& colour) {
    const ColourScope scope(colour);
    const float k = 1.0f / m_pWorld->m_scale;
    // The ellipse takes the corners of its bounding box: centre (5, 3) with radius 1 at 10 pixels
    // per metre spans (40, 20) to (60, 40).
    g_PhysicsDraw.ellipse((c.x - radius) * k, (c.y - radius) * k, (c.x + radius) * k, (c.y + radius) * k,
                          scope.m_colour, scope.m_colour, true);
}

void CPhysicsDebugDraw::DrawSolidCircle(const b2Vec2& c, float radius, const b2Vec2&, const b2Color& colour) {
    const ColourScope scope(colour);
    const float k = 1.0f / m_pWorld->m_scale;
    // The axis argument is ignored, so a solid circle does not show its rotation.
    g_PhysicsDraw.ellipse((c.x - radius) * k, (c.y - radius) * k, (c.x + radius) * k, (c.y + radius) * k,
                          scope.m_colour, scope.m_colour, false);
}

void CPhysicsDebugDraw::DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& colour) {
    const ColourScope scope(colour);
    const float k = 1.0f / m_pWorld->m_scale;
    g_PhysicsDraw.line(p1.x * k, p1.y * k, p2.x * k, p2.y * k, scope.m_colour, scope.m_colour);
}

void CPhysicsDebugDraw::DrawTransform(const b2Transform& xf) {
    const b2Vec2 p = xf.p;
    // The axes are 0.4 m long, which is 4 pixels at a scale of 0.1; DrawSegment does the scaling.
    const b2Vec2 px = p + 0.4f * xf.q.GetXAxis();
    const b2Vec2 py = p + 0.4f * xf.q.GetYAxis();
    DrawSegment(p, px, b2Color(1.0f, 0.0f, 0.0f));
    DrawSegment(p, py, b2Color(0.0f, 0.0f, 1.0f));
}

void CPhysicsDebugDraw::DrawPoint(const b2Vec2& p, float size, const b2Color& colour) {
    const ColourScope scope(colour);
    const float k = 1.0f / m_pWorld->m_scale;
    // The size is already in pixels and is applied after scaling, so points look equally large at
    // any world scale.
    const float h = size * 0.5f;
    g_PhysicsDraw.rectangle(p.x * k - h, p.y * k - h, p.x * k + h, p.y * k + h, scope.m_colour, scope.m_colour,
                            scope.m_colour, scope.m_colour, false);
}

void CPhysicsWorld::DrawDebug(uint32_t renderFlags) {
    uint32_t flags = 0;
    if (renderFlags & 1) flags |= b2Draw::e_shapeBit;
    if (renderFlags & 2) flags |= b2Draw::e_jointBit;
    if (renderFlags & 4) flags |= b2Draw::e_centerOfMassBit;
    if (renderFlags & 8) flags |= b2Draw::e_aabbBit;
    if (renderFlags & 64) flags |= b2Draw::e_pairBit;
    // Bits other than 1, 2, 4, 8 and 64 select nothing, so a mask of 16 alone ends here.
    if (flags == 0) return;
    // Shapes, then the joints by their engine kind, then bounding boxes,
    // pairs and centres of mass.
    if (flags & b2Draw::e_shapeBit) {
        // The joint bit is withheld from both library passes; with it the library would draw its
        // own joint figures over those of DrawJoint.
        m_pDebugDraw->SetFlags(b2Draw::e_shapeBit);
        m_pWorld->DebugDraw();
    }
    m_pDebugDraw->SetFlags(flags);
    if (flags & b2Draw::e_jointBit)
        for (b2Joint* joint = m_pWorld->GetJointList(); joint; joint = joint->GetNext()) DrawJoint(joint);
    const uint32_t rest = flags & (b2Draw::e_aabbBit | b2Draw::e_pairBit | b2Draw::e_centerOfMassBit);
    if (rest) {
        m_pDebugDraw->SetFlags(rest);
        m_pWorld->DebugDraw();
    }
    // With no flags left set, a later library pass draws nothing until flags are chosen again.
    m_pDebugDraw->SetFlags(0);
}

// Distance: anchor to anchor; pulley: each ground anchor to its anchor and
// ground to ground; mouse: nothing; every other kind: body A's position to
// anchor A, anchor to anchor, body B's position to anchor B.
void CPhysicsWorld::DrawJoint(b2Joint* joint) {
    const CPhysicsJoint* record = PhysicsJoint_FindByJoint(joint);
    // The library type of a rope is a distance joint, so only the record tells them apart: a rope
    // gets the three default segments, a plain distance joint one.
    const int32_t kind = record ? record->m_kind : joint->GetType();
    const b2Vec2 a = joint->GetAnchorA();
    const b2Vec2 b = joint->GetAnchorB();
    const b2Color colour(0.5f, 0.8f, 0.8f);
    switch (kind) {
    case e_distanceJoint: m_pDebugDraw->DrawSegment(a, b, colour); break;
    case e_pulleyJoint: {
        const auto* pulley = static_cast<const b2PulleyJoint*>(joint);
        const b2Vec2 ga = pulley->GetGroundAnchorA(), gb = pulley->GetGroundAnchorB();
        m_pDebugDraw->DrawSegment(ga, a, colour);
        m_pDebugDraw->DrawSegment(gb, b, colour);
        m_pDebugDraw->DrawSegment(ga, gb, colour);
        break;
    }
    case e_mouseJoint: break;
    default:
        m_pDebugDraw->DrawSegment(joint->GetBodyA()->GetPosition(), a, colour);
        m_pDebugDraw->DrawSegment(a, b, colour);
        m_pDebugDraw->DrawSegment(joint->GetBodyB()->GetPosition(), b, colour);
        break;
    }
}

void CPhysicsObject::DrawDebug(float inverseScale) {
    if (!m_pBody) return;
    DrawFixtures(inverseScale);
    DrawJoints(inverseScale);
}

void CPhysicsObject::DrawFixtures(float k) {
    const uint32_t colour = GR_Draw_GetColour();
    const b2Transform& xf = m_pBody->GetTransform();
    for (const b2Fixture* f = m_pBody->GetFixtureList(); f; f = f->GetNext()) {
        // Polygons and circles are outlined; edge and chain fixtures draw nothing.
        if (f->GetType() == b2Shape::e_polygon) {
            const auto* polygon = static_cast<const b2PolygonShape*>(f->GetShape());
            for (int32 i = 0; i < polygon->m_count; ++i) {
                // Vertices are stored in the body's frame, so they are turned and moved into the
                // world before scaling.
                const b2Vec2 a = b2Mul(xf, polygon->m_vertices[i]);
                const b2Vec2 b = b2Mul(xf, polygon->m_vertices[(i + 1) % polygon->m_count]);
                g_PhysicsDraw.line(a.x * k, a.y * k, b.x * k, b.y * k, colour, colour);
            }
        } else if (f->GetType() == b2Shape::e_circle) {
            const auto* circle = static_cast<const b2CircleShape*>(f->GetShape());
            const b2Vec2 c = b2Mul(xf, circle->m_p);
            const float r = circle->m_radius;
            g_PhysicsDraw.ellipse((c.x - r) * k, (c.y - r) * k, (c.x + r) * k, (c.y + r) * k, colour, colour, true);
        }
    }
}

void CPhysicsObject::DrawJoints(float k) {
    const uint32_t colour = GR_Draw_GetColour();
    for (const b2JointEdge* edge = m_pBody->GetJointList(); edge; edge = edge->next) {
        b2Joint* joint = edge->joint;
        const CPhysicsJoint* record = PhysicsJoint_FindByJoint(joint);
        // Going by the record's kind, a rope matches no case below and draws nothing here.
        const int32_t kind = record ? record->m_kind : joint->GetType();
        const b2Vec2 a = joint->GetAnchorA();
        const b2Vec2 b = joint->GetAnchorB();
        switch (kind) {
        case e_revoluteJoint: {
            const float ax = a.x * k, ay = a.y * k;
            // A cross at the anchor; its arms are added after scaling, so it stays 4 pixels wide.
            g_PhysicsDraw.line(ax - 2.0f, ay - 2.0f, ax + 2.0f, ay + 2.0f, colour, colour);
            g_PhysicsDraw.line(ax - 2.0f, ay + 2.0f, ax + 2.0f, ay - 2.0f, colour, colour);
            break;
        }
        case e_prismaticJoint: {
            // This body's position is used whether it is the joint's body A or B, while the anchor
            // is A's.
            const b2Vec2 o = m_pBody->GetPosition();
            g_PhysicsDraw.line(a.x * k, a.y * k, o.x * k, o.y * k, colour, colour);
            break;
        }
        case e_distanceJoint: g_PhysicsDraw.line(a.x * k, a.y * k, b.x * k, b.y * k, colour, colour); break;
        case e_pulleyJoint: {
            const auto* pulley = static_cast<const b2PulleyJoint*>(joint);
            const b2Vec2 ga = pulley->GetGroundAnchorA(), gb = pulley->GetGroundAnchorB();
            // Only this body's side of the rope is drawn, plus the line between the ground
            // anchors; the other side appears when the other body is drawn.
            const bool isA = joint->GetBodyA() == m_pBody;
            const b2Vec2 own = isA ? a : b, ground = isA ? ga : gb;
            g_PhysicsDraw.line(own.x * k, own.y * k, ground.x * k, ground.y * k, colour, colour);
            g_PhysicsDraw.line(ga.x * k, ga.y * k, gb.x * k, gb.y * k, colour, colour);
            break;
        }
        default: break;
        }
    }
}
