// The room's physics world: a library world with the engine's units, update
// schedule, collision categories and recorded contacts; and each instance's
// handle on its body.
#pragma once
#include "Physics/PhysicsParticles.h"

#include <cstdint>
#include <vector>

class CInstance;
class CSprite;
class IBuffer;
class CPhysicsFixture;
class CPhysicsWorld;
class CPhysicsDebugDraw;
class CPhysicsContactListener;
class b2World;
class b2Body;
class b2Fixture;
class b2Joint;
class b2Contact;
struct b2JointDef;
struct PhysicsContact;

// Installs the assertion hook: the adapter's checks raise script errors, and
// the assertion context text is cleared.
void Physics_SetAssertHandler(bool install);

struct PhysicsCollisionCategory {
    int32_t m_objectIndex = -1;
    uint64_t m_categoryBits = 0;
    uint64_t m_maskBits = 0;
};

// The contacts recorded during a step, popped last first after it.
struct CPhysicsContactStack {
    PhysicsContact* m_pEntries = nullptr;
    int32_t m_count = 0;
    int32_t m_capacity = 0;
    // Entries written since the stack was last emptied by pushing (popped
    // ones included), so a destroyed fixture is cleared from all of them.
    int32_t m_written = 0;
    // Entries by fixture pair (index + 1, 0 free; open addressing, a power
    // of two at least twice the count), so a pair is found without walking
    // the stack; emptied when a step starts recording on an empty stack.
    std::vector<int32_t> m_slots;

    void Push(b2Contact* contact);
    PhysicsContact* Pop();
};

// One joint made by the engine.
struct CPhysicsJoint {
    CPhysicsWorld* m_pWorld = nullptr;
    b2Joint* m_pJoint = nullptr;
    int32_t m_id = 0;
    int32_t m_kind = 0;  // the engine's kind: a rope (10) is a library distance joint
    // Springs keep the frequency and damping ratio given.
    float m_frequency = 0.0f;
    float m_dampingRatio = 0.0f;
    // A distance joint's length or a rope's maximum length, in metres as
    // given (the library's own never goes below its least length).
    float m_length = 0.0f;

    void EnableMotor(bool on);
    float GetValue(int32_t number) const;
    void SetValue(int32_t number, float value);
};

CPhysicsJoint* PhysicsJoint_Create(CPhysicsWorld* world, const b2JointDef* def);
CPhysicsJoint* PhysicsJoint_Find(int32_t id);
CPhysicsJoint* PhysicsJoint_FindByJoint(const b2Joint* joint);
// Destroys the joint in its own world, whichever world asks.
bool PhysicsJoint_Delete(CPhysicsWorld* world, int32_t id);
// Drops the record of a library joint the library destroyed itself.
void PhysicsJoint_Forget(CPhysicsJoint* record);
void PhysicsJoint_FreeAll();

class CPhysicsObject {
public:
    explicit CPhysicsObject(b2Body* body);
    ~CPhysicsObject();
    CPhysicsObject(const CPhysicsObject&) = delete;
    CPhysicsObject& operator=(const CPhysicsObject&) = delete;

    void SetPosition(float x, float y);
    void SetRotation(float degrees);
    void SetLinearVelocity(float vx, float vy);
    void SetAngularVelocity(float degrees);
    void SetMassProperties(float mass, float centreX, float centreY, float inertia);
    void ApplyForce(float px, float py, float fx, float fy);
    void ApplyImpulse(float px, float py, float ix, float iy);
    void ApplyLocalForce(float px, float py, float fx, float fy);
    void ApplyLocalImpulse(float px, float py, float ix, float iy);
    void ApplyTorque(float torque);
    void ApplyAngularImpulse(float impulse);

    // The next binding id, for the fixture and a chain's reversed copy.
    int32_t AddFixture(b2Fixture* fixture, b2Fixture* reversed = nullptr);
    bool RemoveFixture(int32_t id);
    b2Fixture* FindFixture(int32_t id) const;
    float GetFriction(int32_t id) const;
    float GetDensity(int32_t id) const;
    float GetRestitution(int32_t id) const;
    void SetFriction(int32_t id, float value);
    void SetRestitution(int32_t id, float value);
    void SetDensity(int32_t id, float value);

    // The awake flag; a static body's is kept here, since the library keeps
    // none for it (set at creation from the definition and by every wake).
    bool IsAwake() const;
    void Wake();

    void DrawDebug(float inverseScale);
    void DrawFixtures(float inverseScale);
    void DrawJoints(float inverseScale);

    b2Body* m_pBody = nullptr;
    float m_offsetX = 0.0f;
    float m_offsetY = 0.0f;
    float m_previousX = 0.0f;
    float m_previousY = 0.0f;
    int32_t m_collisionCategory = -1;
    int32_t m_nextFixtureId = 0;
    bool m_staticAwake = false;
    // Binding id to library fixture, in binding order (a chain's two
    // fixtures share one id, the forward one first).
    std::vector<std::pair<int32_t, b2Fixture*>> m_fixtures;
};

class CPhysicsWorld {
public:
    CPhysicsWorld(int32_t updateSpeed, float scale);
    explicit CPhysicsWorld(const CPhysicsWorld& other);
    ~CPhysicsWorld();
    CPhysicsWorld& operator=(const CPhysicsWorld&) = delete;

    void SetGravity(float x, float y);
    void Update(int32_t roomSpeed, bool pathsDue);
    void UpdatePaths();

    // Fixtures and bodies.
    int32_t BindFixture(CPhysicsFixture* definition, CInstance* instance, uint32_t flags, float offsetX,
                        float offsetY);
    void DestroyBody(CPhysicsObject* object);
    bool TestOverlap(CInstance* a, CInstance* b, float x, float y, float angle);

    // Collision categories.
    int32_t FindCollisionCategory(int32_t objectIndex) const;
    int32_t AssignCollisionCategory(int32_t objectIndex);
    int32_t GetCollisionCategory(int32_t objectIndex);

    // Contacts.
    void AddContact(b2Contact* contact);
    void ClearContactFixture(const b2Fixture* fixture);
    void HandleContacts();
    int32_t GetCollisionPointCount(const CInstance* instance) const;
    bool GetCollisionPoint(const CInstance* instance, int32_t index, float* x, float* y) const;
    bool GetCollisionNormal(const CInstance* instance, int32_t index, float* x, float* y) const;

    // Joints: ids, or -1.
    void DeleteJoint(int32_t id);
    int32_t CreateDistanceJoint(CPhysicsObject* a, CPhysicsObject* b, bool collide, float x1, float y1, float x2,
                                float y2);
    int32_t CreateRopeJoint(CPhysicsObject* a, CPhysicsObject* b, bool collide, float x1, float y1, float x2,
                            float y2, float maxLength);
    int32_t CreateRevoluteJoint(CPhysicsObject* a, CPhysicsObject* b, bool limit, bool motor, bool collide, float x,
                                float y, float lower, float upper, float maxTorque, float speed);
    int32_t CreatePrismaticJoint(CPhysicsObject* a, CPhysicsObject* b, bool limit, bool motor, bool collide, float x,
                                 float y, float axisX, float axisY, float lower, float upper, float maxForce,
                                 float speed);
    int32_t CreatePulleyJoint(CPhysicsObject* a, CPhysicsObject* b, bool collide, float gx1, float gy1, float gx2,
                              float gy2, float ax1, float ay1, float ax2, float ay2, float ratio);
    int32_t CreateWheelJoint(CPhysicsObject* a, CPhysicsObject* b, bool motor, bool collide, float x, float y,
                             float axisX, float axisY, float maxTorque, float speed, float frequency, float damping);
    int32_t CreateWeldJoint(CPhysicsObject* a, CPhysicsObject* b, bool collide, float x, float y, float refDegrees,
                            float frequency, float damping);
    int32_t CreateFrictionJoint(CPhysicsObject* a, CPhysicsObject* b, bool collide, float x, float y, float maxForce,
                                float maxTorque);
    // A gear of the two instances' bodies coupling two revolute or prismatic joints.
    int32_t CreateGearJoint(CPhysicsObject* a, CPhysicsObject* b, CPhysicsJoint* first, CPhysicsJoint* second,
                            float ratio);
    // Deletes every gear joint that couples this library joint.
    void DeleteGearsUsing(const b2Joint* joint);

    // Debug drawing of the whole world (the engine's render bits).
    void DrawDebug(uint32_t renderFlags);
    // One joint's debug figure, in segments.
    void DrawJoint(b2Joint* joint);

    // Liquid particles (PhysicsWorld_ClassParticle.cpp). Positions, lengths
    // and velocities in room pixels, angles in degrees; colours are the
    // engine's colour with an alpha from 0 to 1.
    int32_t CreateParticle(uint32_t flags, uint32_t colour, int32_t category, float x, float y, float vx, float vy,
                           float alpha);
    void DeleteParticle(int32_t index);
    int32_t DeleteParticlesInCircle(float x, float y, float radius);
    int32_t DeleteParticlesInBox(float x, float y, float halfWidth, float halfHeight);
    // The first min(count, 8) (x, y) pairs; fewer than 3 points raise the
    // polygon check's error.
    int32_t DeleteParticlesInPolygon(const float* points, int32_t count);
    void SetParticleFlags(int32_t index, uint32_t flags);
    // Category 0: every particle.
    void SetParticleCategoryFlags(int32_t category, uint32_t flags);

    void BeginParticleGroup(uint32_t flags, uint32_t groupFlags, uint32_t colour, int32_t category, float x, float y,
                            float angle, float vx, float vy, float angularVelocity, float alpha, float strength);
    void SetParticleGroupCircle(float radius);
    void SetParticleGroupBox(float halfWidth, float halfHeight);
    void SetParticleGroupPolygon();
    void AddParticleGroupPoint(float x, float y);
    // The new group's slot; -1 when the polygon check raised its error.
    int32_t EndParticleGroup();
    void JoinParticleGroups(int32_t slot1, int32_t slot2);
    void DeleteParticleGroup(int32_t slot);
    void SetParticleGroupFlags(int32_t slot, uint32_t flags);
    // Readings of a slot: 0 for a free or out-of-range slot, or a group
    // without particles.
    uint32_t GetParticleGroupFlags(int32_t slot) const;
    int32_t GetParticleGroupCount(int32_t slot) const;
    float GetParticleGroupMass(int32_t slot) const;
    float GetParticleGroupInertia(int32_t slot) const;
    float GetParticleGroupCentreX(int32_t slot) const;
    float GetParticleGroupCentreY(int32_t slot) const;
    float GetParticleGroupVelocityX(int32_t slot) const;
    float GetParticleGroupVelocityY(int32_t slot) const;
    float GetParticleGroupAngularVelocity(int32_t slot) const;
    float GetParticleGroupX(int32_t slot) const;
    float GetParticleGroupY(int32_t slot) const;
    float GetParticleGroupAngle(int32_t slot) const;

    // Writes the fields the flags select (1 flags, 2 position, 4 velocity,
    // 8 colour, 16 category) of particles first to end - 1 at the buffer's
    // position, then puts the position back; nothing for a bad range.
    void GetParticleData(IBuffer* buffer, uint32_t fields, int32_t first, int32_t end);
    void GetAllParticleData(IBuffer* buffer, uint32_t fields);
    void GetParticleDataAt(int32_t index, IBuffer* buffer, uint32_t fields);
    void GetParticleGroupData(int32_t slot, IBuffer* buffer, uint32_t fields);

    // One quad of the sprite frame per particle whose flags are 0 or share a
    // bit with the mask and whose category matches (0: any).
    void DrawParticles(uint32_t mask, int32_t category, CSprite* sprite, int32_t subImage);
    void DrawParticlesExt(uint32_t mask, int32_t category, CSprite* sprite, int32_t subImage, float xScale,
                          float yScale, float angle, uint32_t colour, float alpha);

    // The group in a slot, null for a free or out-of-range one.
    PhysicsParticleGroup* GroupAt(int32_t slot) const;

    CPhysicsContactStack m_contacts;
    PhysicsContact* m_pCurrentContact = nullptr;
    b2World* m_pWorld = nullptr;
    CPhysicsDebugDraw* m_pDebugDraw = nullptr;
    CPhysicsContactListener* m_pContactListener = nullptr;
    int32_t m_updateSpeed = 0;
    int32_t m_iterations = 10;
    float m_scale = 0.1f;
    bool m_paused = false;
    PhysicsCollisionCategory m_categories[32];
    CPhysicsParticles m_particles;
    PhysicsParticleGroupDef m_groupDef;
    int32_t m_groupPointCount = -1;  // points of a pending polygon; -1 for another shape or none
    float m_groupPoints[16] = {};
    PhysicsParticleGroup** m_pGroups = nullptr;
    int32_t m_groupCapacity = 0;

private:
    void Init();
};
