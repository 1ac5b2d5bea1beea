// The contacts a step records and the listener and filter that record them.
#pragma once
#include "Physics/PhysicsWorld_Class.h"
#include "Physics/Physics_Box2D.h"

struct PhysicsContact {
    int32_t m_manifoldCount = 0;
    b2Fixture* m_pFixtureA = nullptr;
    b2Fixture* m_pFixtureB = nullptr;
    b2Manifold m_manifolds[8];
    b2WorldManifold m_worldManifolds[8];
};

// The library's contact listener, contact filter and destruction listener of
// one world.
class CPhysicsContactListener final : public b2ContactListener, public b2ContactFilter, public b2DestructionListener {
public:
    explicit CPhysicsContactListener(CPhysicsWorld* world) : m_pWorld(world) {}
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact*) override {}
    void PreSolve(b2Contact*, const b2Manifold*) override {}
    void PostSolve(b2Contact* contact, const b2ContactImpulse*) override { m_pWorld->AddContact(contact); }
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
    // Fixtures and joints the library destroys with a body.
    void SayGoodbye(b2Joint* joint) override;
    void SayGoodbye(b2Fixture* fixture) override;

    CPhysicsWorld* m_pWorld;
};

// Creates a library fixture on the body with the engine's filter record.
b2Fixture* Physics_CreateFixture(b2Body* body, const b2FixtureDef& def, const PhysicsFixtureFilter& filter);
// Destroys a library fixture made by Physics_CreateFixture, with its record.
void Physics_DestroyFixture(b2Body* body, b2Fixture* fixture);
