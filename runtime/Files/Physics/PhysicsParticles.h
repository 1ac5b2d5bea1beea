// A world's liquid particles: flat arrays of position, velocity, flags,
// colour, category and group, stepped after each sub-step of the world.
//
// Every particle is a liquid particle: gravity times the gravity scale,
// pressure from neighbours closer than one diameter (found through a hashed
// grid of one-diameter cells, so a step is linear in the count), the damping
// setting on approaching neighbours, collision with every non-sensor fixture
// and the opposite impulse on dynamic bodies. The flag and group-flag words
// are kept, exported and matched in drawing; no bit has a behaviour of its
// own.
//
// An index names the same particle until a step removes destroyed particles,
// which keeps the order of the rest. A group is a contiguous range of
// indices: a join moves the second group's particles next to the first's,
// which renumbers the particles between them.
#pragma once
#include <cstdint>
#include <vector>

class b2World;
class b2Shape;
class b2Body;
class b2Fixture;
class b2PolygonShape;

struct PhysicsParticleGroup {
    int32_t m_first = 0;  // buffer index of its first particle
    int32_t m_count = 0;
    uint32_t m_groupFlags = 0;
    // The pose it was made with (metres, radians).
    float m_x = 0.0f, m_y = 0.0f, m_angle = 0.0f;
    float m_strength = 1.0f;
    int32_t m_category = 0;
};

// What a group is made from: the pending definition of a world.
struct PhysicsParticleGroupDef {
    uint32_t m_flags = 0;
    uint32_t m_groupFlags = 0;
    float m_x = 0.0f, m_y = 0.0f;  // metres
    float m_angle = 0.0f;          // radians
    float m_vx = 0.0f, m_vy = 0.0f;
    float m_angularVelocity = 0.0f;
    uint32_t m_colour = 0;  // bytes r, g, b, a
    float m_strength = 1.0f;
    b2Shape* m_pShape = nullptr;  // owned; group-local metres
    bool m_destroyAutomatically = true;
    int32_t m_category = 0;
};

class CPhysicsParticles {
public:
    // No limit set (maximum count 0 or below) still stops here.
    static constexpr int32_t kHardCap = 1 << 18;
    // Radii below this are taken as this (lattice and grid need a size).
    static constexpr float kMinRadius = 1e-3f;
    // Group fills use a triangular lattice: points this many diameters apart
    // along a row, rows this share of it apart. A particle's mass is the
    // density times the area of one lattice cell (spacing times row height).
    static constexpr float kSpacing = 0.75f;
    static constexpr float kRowHeight = 0.8660254f;

    CPhysicsParticles() = default;
    ~CPhysicsParticles();
    CPhysicsParticles(const CPhysicsParticles&) = delete;
    CPhysicsParticles& operator=(const CPhysicsParticles&) = delete;

    int32_t Count() const { return static_cast<int32_t>(m_pos.size()); }
    // The effective limit: the maximum count when above 0 (at most the cap).
    int32_t Limit() const;
    float Diameter() const;
    float ParticleMass() const;

    // A particle; -1 when the limit is reached.
    int32_t Create(uint32_t flags, float x, float y, float vx, float vy, uint32_t colour, int32_t category);
    // Marks the particle destroyed; a later step removes it.
    void Destroy(int32_t index);
    // Marks every live particle inside; the number marked.
    int32_t DestroyInCircle(float x, float y, float radius);
    int32_t DestroyInBox(float x, float y, float halfWidth, float halfHeight);
    int32_t DestroyInPolygon(const b2PolygonShape& polygon);

    // A group filling the definition's shape (an empty group without one),
    // taking what fits under the limit.
    PhysicsParticleGroup* CreateGroup(const PhysicsParticleGroupDef& def);
    // Moves b's particles next to a's, into a; b's record is freed.
    void JoinGroups(PhysicsParticleGroup* a, PhysicsParticleGroup* b);
    // Marks the group's particles destroyed and frees its record.
    void DestroyGroup(PhysicsParticleGroup* group);

    // Readings from the group's particles (0 for an empty group).
    float GroupMass(const PhysicsParticleGroup* group) const;
    float GroupInertia(const PhysicsParticleGroup* group) const;
    void GroupCentre(const PhysicsParticleGroup* group, float* x, float* y) const;
    void GroupVelocity(const PhysicsParticleGroup* group, float* x, float* y) const;
    float GroupAngularVelocity(const PhysicsParticleGroup* group) const;

    // One step of dt seconds in the world (after its own step): removes
    // destroyed particles, then moves the rest.
    void Step(float dt, b2World* world);
    // Drops destroyed particles, keeping the order of the rest.
    void RemoveDestroyed();
    // Neighbour pairs found by the last step.
    int32_t PairCount() const { return m_pairCount; }

    struct Vec {
        float x, y;
    };
    std::vector<Vec> m_pos;  // metres
    std::vector<Vec> m_vel;  // metres per second
    std::vector<uint32_t> m_flags;
    std::vector<uint32_t> m_colour;  // bytes r, g, b, a
    std::vector<int32_t> m_category;
    std::vector<PhysicsParticleGroup*> m_group;  // null for none
    std::vector<uint8_t> m_destroyed;
    int32_t m_destroyedCount = 0;

    // Settings.
    int32_t m_maxCount = 0;
    float m_radius = 1.0f;
    float m_density = 1.0f;
    float m_damping = 1.0f;
    float m_gravityScale = 1.0f;

private:
    void Append(uint32_t flags, Vec p, Vec v, uint32_t colour, int32_t category, PhysicsParticleGroup* group);
    template <typename Inside>
    int32_t DestroyWhere(Inside inside);
    void CollideWithFixtures(float dt, b2World* world);

    std::vector<PhysicsParticleGroup*> m_groups;  // every live record
    // Step scratch, kept between steps.
    std::vector<float> m_weight;
    std::vector<int32_t> m_cellOf, m_bucketStart, m_sorted;  // bucket of each; bucket starts; indices by bucket
    std::vector<Vec> m_sortedPos, m_sortedVel;               // in bucket order
    int32_t m_pairCount = 0;
    std::vector<b2Fixture*> m_fixtures;  // those in reach this step
    struct Candidate;
    std::vector<Candidate>* m_pCandidates = nullptr;
};
