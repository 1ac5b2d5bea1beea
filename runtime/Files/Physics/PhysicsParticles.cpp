// The liquid-particle layer of a world.
//   ---- Particles and limits
//   ---- Destruction
//   ---- Groups
//   ---- The step: neighbours, pressure and damping
//   ---- The step: fixtures
#include "Physics/PhysicsParticles.h"

#include "Physics/Physics_Box2D.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {
// Pressure: the velocity a unit of excess neighbour weight gives per step,
// as a share of one diameter per step; neighbours weigh 1 - distance /
// diameter, and pressure starts above this total weight.
constexpr float kPressureShare = 0.02f;
// Two neighbours at half a diameter weigh 0.5 each, 1.0 together, and so give no pressure yet.
constexpr float kRestWeight = 1.0f;
// No particle moves more than one diameter a step.
constexpr float kMaxStepShare = 1.0f;
// Lattice points and rows tested for one group at most (a huge shape at a
// tiny radius).
constexpr int64_t kMaxLatticePoints = int64_t{1} << 22;
}  // namespace

// A fixture child met this step, in world coordinates.
struct CPhysicsParticles::Candidate {
    // The kind decides which fields count: a circle uses v[0] as its centre, a segment v[0] and
    // v[1] as its ends, a polygon the first count entries of v and n.
    enum Kind { kCircle, kSegment, kPolygon } kind;
    b2Body* body;
    float friction;
    b2AABB box;
    float skin;  // the shape's own radius
    int32_t count;
    b2Vec2 v[b2_maxPolygonVertices];
    // Outward unit normals; n[k] belongs to the face starting at v[k].
    b2Vec2 n[b2_maxPolygonVertices];
};

// Groups are owned here, and so is the candidate list, which is allocated by the first
// CollideWithFixtures and is null before that.
CPhysicsParticles::~CPhysicsParticles() {
    for (PhysicsParticleGroup* group : m_groups) delete group;
    delete m_pCandidates;
}

// ---------------------------------------------------------------------------
// Particles and limits

int32_t CPhysicsParticles::Limit() const { return m_maxCount > 0 ? std::min(m_maxCount, kHardCap) : kHardCap; }

// The radius is raised to kMinRadius here just as in CollideWithFixtures, so particles have the
// same size against each other and against fixtures.
float CPhysicsParticles::Diameter() const { return 2.0f * std::max(m_radius, kMinRadius); }

// Density times the area one lattice point of CreateGroup covers: the spacing along a row by the
// distance between rows. A filled shape thus weighs about its area times the density.
float CPhysicsParticles::ParticleMass() const {
    const float spacing = kSpacing * Diameter();
    return m_density * spacing * spacing * kRowHeight;
}

// The particle arrays run in parallel: index i is the same particle in each. Whatever adds, moves
// or removes an entry must do so in all seven.
void CPhysicsParticles::Append(uint32_t flags, Vec p, Vec v, uint32_t colour, int32_t category,
                               PhysicsParticleGroup* group) {
    m_pos.push_back(p);
    m_vel.push_back(v);
    m_flags.push_back(flags);
    m_colour.push_back(colour);
    m_category.push_back(category);
    m_group.push_back(group);
    m_destroyed.push_back(0);
}

// Returns the new index, or -1 at the limit. The index holds only until the arrays are reordered:
// RemoveDestroyed closes gaps and JoinGroups rotates ranges.
int32_t CPhysicsParticles::Create(uint32_t flags, float x, float y, float vx, float vy, uint32_t colour,
                                  int32_t category) {
    if (Count() >= Limit()) return -1;
    Append(flags, {x, y}, {vx, vy}, colour, category, nullptr);
    return Count() - 1;
}

// ---------------------------------------------------------------------------
// Destruction

void CPhysicsParticles::Destroy(int32_t index) {
    // Only marks the particle, so indices stay put between steps. It remains in the arrays and in
    // its group's count until RemoveDestroyed runs. The test for an earlier mark keeps
    // m_destroyedCount equal to the number of marks.
    if (index < 0 || index >= Count() || m_destroyed[index]) return;
    m_destroyed[index] = 1;
    ++m_destroyedCount;
}

// Marks the particles whose position passes the test and returns how many were newly marked; those
// already marked are not counted again.
template <typename Inside>
int32_t CPhysicsParticles::DestroyWhere(Inside inside) {
    int32_t n = 0;
    for (int32_t i = 0; i < Count(); ++i) {
        if (m_destroyed[i] || !inside(m_pos[i])) continue;
        m_destroyed[i] = 1;
        ++n;
    }
    m_destroyedCount += n;
    return n;
}

// Compares squared distances, so no root is needed, and a particle exactly on the rim is taken.
int32_t CPhysicsParticles::DestroyInCircle(float x, float y, float radius) {
    const float r2 = radius * radius;
    return DestroyWhere([&](Vec p) { return (p.x - x) * (p.x - x) + (p.y - y) * (p.y - y) <= r2; });
}

int32_t CPhysicsParticles::DestroyInBox(float x, float y, float halfWidth, float halfHeight) {
    const float hw = std::fabs(halfWidth), hh = std::fabs(halfHeight);
    return DestroyWhere([&](Vec p) { return std::fabs(p.x - x) <= hw && std::fabs(p.y - y) <= hh; });
}

// The identity transform means that the polygon's vertices are read as world coordinates.
int32_t CPhysicsParticles::DestroyInPolygon(const b2PolygonShape& polygon) {
    const b2Transform identity = b2Transform(b2Vec2_zero, b2Rot(0.0f));
    return DestroyWhere([&](Vec p) { return polygon.TestPoint(identity, b2Vec2(p.x, p.y)); });
}

// Closes the gaps in one pass, keeping the order. With marks 0, 1, 0, 0 the particles 2 and 3 move
// to 1 and 2, and the arrays shrink to 3. Since out never passes i, no entry is overwritten before
// it has been read.
void CPhysicsParticles::RemoveDestroyed() {
    if (m_destroyedCount == 0) return;
    int32_t out = 0;
    for (int32_t i = 0; i < Count(); ++i) {
        if (m_destroyed[i]) continue;
        if (out != i) {
            m_pos[out] = m_pos[i];
            m_vel[out] = m_vel[i];
            m_flags[out] = m_flags[i];
            m_colour[out] = m_colour[i];
            m_category[out] = m_category[i];
            m_group[out] = m_group[i];
        }
        // The slot may have belonged to a destroyed particle, so its mark is cleared for the one
        // now in it.
        m_destroyed[out] = 0;
        ++out;
    }
    for (auto* v : {&m_pos, &m_vel}) v->resize(out);
    for (auto* v : {&m_flags, &m_colour}) v->resize(out);
    m_category.resize(out);
    m_group.resize(out);
    m_destroyed.resize(out);
    m_destroyedCount = 0;
    // Order is kept, so each group is still one range: find it again.
    for (PhysicsParticleGroup* group : m_groups) group->m_count = 0;
    for (int32_t i = 0; i < out; ++i) {
        PhysicsParticleGroup* group = m_group[i];
        if (!group) continue;
        // The first member met sets the start of the range, the others only raise the count. A
        // group left without particles stays registered with a count of 0.
        if (group->m_count++ == 0) group->m_first = i;
    }
}

// ---------------------------------------------------------------------------
// Groups

PhysicsParticleGroup* CPhysicsParticles::CreateGroup(const PhysicsParticleGroupDef& def) {
    auto* group = new PhysicsParticleGroup();
    group->m_first = Count();
    group->m_groupFlags = def.m_groupFlags;
    group->m_x = def.m_x;
    group->m_y = def.m_y;
    group->m_angle = def.m_angle;
    group->m_strength = def.m_strength;
    group->m_category = def.m_category;
    m_groups.push_back(group);
    const b2Shape* shape = def.m_pShape;
    if (!shape) return group;

    // Points of a triangular lattice over the shape's box, kept where the
    // shape holds them: rows the row height apart from the group's origin,
    // points the spacing apart along each row, odd rows shifted by half.
    const b2Transform identity(b2Vec2_zero, b2Rot(0.0f));
    b2AABB box;
    shape->ComputeAABB(&box, identity, 0);
    const float spacing = kSpacing * Diameter(), rowHeight = spacing * kRowHeight;
    // Bounds that are not finite would give meaningless lattice indices, so the group stays empty.
    if (!physics::Finite(box.lowerBound) || !physics::Finite(box.upperBound)) return group;
    // Lattice indices, kept where a cast can take them.
    auto index = [](float v) { return static_cast<int64_t>(std::max(-1e12f, std::min(1e12f, v))); };
    const int64_t y0 = index(std::ceil(box.lowerBound.y / rowHeight));
    const int64_t y1 = index(std::floor(box.upperBound.y / rowHeight));
    const b2Rot q(def.m_angle);
    // Rows count as well as points, so a tall shape whose rows hold no points still ends the loop.
    int64_t tested = 0;
    for (int64_t j = y0; j <= y1 && tested < kMaxLatticePoints; ++j, ++tested) {
        const float shift = (j & 1) != 0 ? 0.5f : 0.0f;
        // The shift is taken off before rounding, as it is added back to i below. With spacing 1
        // and a box from -2.2 to 2.2, an odd row runs from ceil(-2.7) = -2 to floor(1.7) = 1,
        // giving points from -1.5 to 1.5.
        const int64_t x0 = index(std::ceil(box.lowerBound.x / spacing - shift));
        const int64_t x1 = index(std::floor(box.upperBound.x / spacing - shift));
        for (int64_t i = x0; i <= x1 && tested < kMaxLatticePoints; ++i, ++tested) {
            const b2Vec2 local((static_cast<float>(i) + shift) * spacing, static_cast<float>(j) * rowHeight);
            // The box is larger than most shapes, so each point is tested against the shape
            // itself. Edges and chains hold no points in the library, so they yield no particles.
            if (!shape->TestPoint(identity, local)) continue;
            // At the limit the group keeps the particles it has so far.
            if (Count() >= Limit()) return group;
            // The lattice is laid out and tested unrotated; only accepted points are turned by the
            // group's angle and moved to its origin.
            const b2Vec2 offset = b2Mul(q, local);
            const Vec p{def.m_x + offset.x, def.m_y + offset.y};
            // The velocity of a rigid body: the linear part plus the angular velocity times the
            // offset turned by a quarter.
            const Vec v{def.m_vx - def.m_angularVelocity * offset.y, def.m_vy + def.m_angularVelocity * offset.x};
            Append(def.m_flags, p, v, def.m_colour, def.m_category, group);
            ++group->m_count;
        }
    }
    return group;
}

// Moves the particles of b into a and deletes b, so the caller must drop its pointer to b. Each
// group has to remain one range of the arrays, hence the reordering, which changes particle
// indices.
void CPhysicsParticles::JoinGroups(PhysicsParticleGroup* a, PhysicsParticleGroup* b) {
    if (a == b) return;
    // Rotate b's range to follow a's; the particles between move aside.
    const int32_t aEnd = a->m_first + a->m_count;
    // The rotation swaps the blocks [from, middle) and [middle, to). With a at 0 to 2 and b at 5
    // to 6 the values are 3, 5 and 7: b moves to 3 and 4, and the particles from there to 5 and 6.
    // When b lies before a, b itself is the first block and ends up behind a.
    int32_t from, middle, to;
    if (b->m_first >= aEnd) {
        from = aEnd;
        middle = b->m_first;
        to = b->m_first + b->m_count;
    } else {
        from = b->m_first;
        middle = b->m_first + b->m_count;
        to = aEnd;
    }
    // With an empty block there is nothing to swap: b is empty or already lies directly behind a.
    if (b->m_count > 0 && from < middle && middle < to) {
        auto turn = [&](auto& v) { std::rotate(v.begin() + from, v.begin() + middle, v.begin() + to); };
        turn(m_pos);
        turn(m_vel);
        turn(m_flags);
        turn(m_colour);
        turn(m_category);
        turn(m_group);
        // The marks turn too, or a pending destruction would hit another particle.
        turn(m_destroyed);
    }
    for (int32_t i = 0; i < Count(); ++i)
        if (m_group[i] == b) m_group[i] = a;
    m_groups.erase(std::find(m_groups.begin(), m_groups.end(), b));
    delete b;
    // Every group's range again (those between moved).
    for (PhysicsParticleGroup* group : m_groups) group->m_count = 0;
    for (int32_t i = 0; i < Count(); ++i) {
        PhysicsParticleGroup* group = m_group[i];
        if (group && group->m_count++ == 0) group->m_first = i;
    }
}

// The group goes at once, its particles at the next RemoveDestroyed. Their group pointers are
// cleared first, since that pass would otherwise follow them to the deleted group.
void CPhysicsParticles::DestroyGroup(PhysicsParticleGroup* group) {
    for (int32_t i = group->m_first; i < group->m_first + group->m_count; ++i) {
        m_group[i] = nullptr;
        if (!m_destroyed[i]) {
            m_destroyed[i] = 1;
            ++m_destroyedCount;
        }
    }
    m_groups.erase(std::find(m_groups.begin(), m_groups.end(), group));
    delete group;
}

float CPhysicsParticles::GroupMass(const PhysicsParticleGroup* group) const {
    return static_cast<float>(group->m_count) * ParticleMass();
}

// The plain mean of the positions, as particles have equal mass; an empty group gives (0, 0).
void CPhysicsParticles::GroupCentre(const PhysicsParticleGroup* group, float* x, float* y) const {
    *x = *y = 0.0f;
    if (group->m_count == 0) return;
    for (int32_t i = group->m_first; i < group->m_first + group->m_count; ++i) {
        *x += m_pos[i].x;
        *y += m_pos[i].y;
    }
    *x /= static_cast<float>(group->m_count);
    *y /= static_cast<float>(group->m_count);
}

void CPhysicsParticles::GroupVelocity(const PhysicsParticleGroup* group, float* x, float* y) const {
    *x = *y = 0.0f;
    if (group->m_count == 0) return;
    for (int32_t i = group->m_first; i < group->m_first + group->m_count; ++i) {
        *x += m_vel[i].x;
        *y += m_vel[i].y;
    }
    *x /= static_cast<float>(group->m_count);
    *y /= static_cast<float>(group->m_count);
}

// The sum of mass times squared distance from the group's centre; each particle counts as a point.
float CPhysicsParticles::GroupInertia(const PhysicsParticleGroup* group) const {
    float cx, cy;
    GroupCentre(group, &cx, &cy);
    float sum = 0.0f;
    for (int32_t i = group->m_first; i < group->m_first + group->m_count; ++i) {
        const float dx = m_pos[i].x - cx, dy = m_pos[i].y - cy;
        sum += dx * dx + dy * dy;
    }
    return sum * ParticleMass();
}

// Angular momentum about the centre divided by inertia; the equal masses cancel. Two particles at
// (-1, 0) and (1, 0) with velocities (0, -2) and (0, 2) give 4 / 2 = 2.
float CPhysicsParticles::GroupAngularVelocity(const PhysicsParticleGroup* group) const {
    float cx, cy, vx, vy;
    GroupCentre(group, &cx, &cy);
    GroupVelocity(group, &vx, &vy);
    float moment = 0.0f, spread = 0.0f;
    for (int32_t i = group->m_first; i < group->m_first + group->m_count; ++i) {
        const float dx = m_pos[i].x - cx, dy = m_pos[i].y - cy;
        moment += dx * (m_vel[i].y - vy) - dy * (m_vel[i].x - vx);
        spread += dx * dx + dy * dy;
    }
    // With no spread, as for one particle or an empty group, there is no rotation to measure.
    return spread > 0.0f ? moment / spread : 0.0f;
}

// ---------------------------------------------------------------------------
// The step: neighbours, pressure and damping

namespace {
// Unsigned arithmetic lets negative coordinates and overflowing products wrap in a defined way.
inline uint32_t CellHash(int32_t cx, int32_t cy) {
    return static_cast<uint32_t>(cx) * 73856093u ^ static_cast<uint32_t>(cy) * 19349663u;
}
inline int32_t CellCoord(float v, float inverse) {
    // Rounds down, not towards zero, so cells have equal width across the origin: with a diameter
    // of 0.1, -0.05 falls in cell -1 and 0.05 in cell 0.
    const float c = std::floor(v * inverse);
    if (!(c > -1e9f)) return -1000000000;  // NaN too
    // The limits leave room for the neighbouring cells in 32 bits, and for the product of width
    // and height in 64 bits.
    return c > 1e9f ? 1000000000 : static_cast<int32_t>(c);
}
}  // namespace

// Order matters: destroyed particles leave first, then gravity, pressure and damping change the
// velocities, then speeds are capped. Positions change last, in CollideWithFixtures, which also
// makes the move itself.
void CPhysicsParticles::Step(float dt, b2World* world) {
    RemoveDestroyed();
    const int32_t n = Count();
    // The negated test stops a NaN time step as well. Later code relies on both conditions: dt is
    // a divisor, and CollideWithFixtures reads particle 0.
    if (n == 0 || !(dt > 0.0f)) return;
    const float d = Diameter(), inverse = 1.0f / d;

    const b2Vec2 g = m_gravityScale * dt * world->GetGravity();
    for (Vec& v : m_vel) {
        v.x += g.x;
        v.y += g.y;
    }

    // Particles by grid cell, counting-sorted into buckets: row by row when
    // the cells of the particles' box are few (a border of empty cells
    // around it), else a power-of-two table of hashed cells, where cells
    // sharing a bucket only add candidates. Positions and velocities are
    // copied in bucket order, so neighbours are read from memory together.
    int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
    for (const Vec& p : m_pos) {
        const int32_t cx = CellCoord(p.x, inverse), cy = CellCoord(p.y, inverse);
        minX = std::min(minX, cx);
        maxX = std::max(maxX, cx);
        minY = std::min(minY, cy);
        maxY = std::max(maxY, cy);
    }
    const int64_t width = static_cast<int64_t>(maxX) - minX + 3, height = static_cast<int64_t>(maxY) - minY + 3;
    // The table may have a few cells per particle plus a fixed allowance. For 100 particles the
    // limit is 1424 cells: 30 by 40 occupied cells make 32 * 42 = 1344 with the border, so they
    // are dense.
    const bool dense = width * height <= 4 * static_cast<int64_t>(n) + 1024;
    uint32_t buckets = 1;
    if (dense)
        buckets = static_cast<uint32_t>(width * height);
    else
        while (buckets < static_cast<uint32_t>(2 * n)) buckets <<= 1;
    // Used only for hashed cells, where the bucket count is a power of two; 1000 particles get
    // 2048 buckets.
    const uint32_t mask = buckets - 1;
    auto key = [&](int32_t cx, int32_t cy) -> uint32_t {
        if (dense)
            return static_cast<uint32_t>((static_cast<int64_t>(cy) - minY + 1) * width + (static_cast<int64_t>(cx) - minX + 1));
        return CellHash(cx, cy) & mask;
    };
    m_cellOf.resize(n);
    // One entry more than there are buckets: the last one holds n, so the end of bucket b can
    // always be read at b + 1.
    m_bucketStart.assign(static_cast<size_t>(buckets) + 1, 0);
    m_sorted.resize(n);
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t b = key(CellCoord(m_pos[i].x, inverse), CellCoord(m_pos[i].y, inverse));
        m_cellOf[i] = static_cast<int32_t>(b);
        ++m_bucketStart[b];
    }
    // Running totals give each bucket's end; filling backwards leaves each
    // entry at its bucket's start.
    for (uint32_t b = 1; b <= buckets; ++b) m_bucketStart[b] += m_bucketStart[b - 1];
    // Bucket counts 2, 0, 1 have become totals 2, 2, 3, 3, and after this loop they are the starts
    // 0, 2, 2, 3. Going backwards also keeps particles of one bucket in index order.
    for (int32_t i = n - 1; i >= 0; --i) m_sorted[--m_bucketStart[m_cellOf[i]]] = i;
    m_sortedPos.resize(n);
    m_sortedVel.resize(n);
    for (int32_t s = 0; s < n; ++s) {
        m_sortedPos[s] = m_pos[m_sorted[s]];
        m_sortedVel[s] = m_vel[m_sorted[s]];
    }

    // Every pair closer than a diameter, once (by sorted position), handed
    // to visit(s, t, ex, ey, squared distance). Two walks (weights, then
    // forces) cost less than keeping the pairs between them.
    const float d2 = d * d;
    auto forEachPair = [&](auto visit) {
        for (int32_t s = 0; s < n; ++s) {
            const Vec p = m_sortedPos[s];
            auto scan = [&](int32_t from, int32_t to) {
                // Starting after s gives each pair to its lower sorted position only and leaves
                // out the particle itself.
                for (int32_t t = std::max(from, s + 1); t < to; ++t) {
                    const float ex = m_sortedPos[t].x - p.x, ey = m_sortedPos[t].y - p.y;
                    const float e2 = ex * ex + ey * ey;
                    if (e2 < d2) visit(s, t, ex, ey, e2);
                }
            };
            const int32_t cx = CellCoord(p.x, inverse), cy = CellCoord(p.y, inverse);
            if (dense) {
                // The three cells of a row are neighbours in the table too.
                for (int32_t dy = -1; dy <= 1; ++dy) {
                    const uint32_t first = key(cx - 1, cy + dy);
                    // The border keeps cx - 1 and cx + 1 inside the row, so first + 3 is the end
                    // of the third cell.
                    scan(m_bucketStart[first], m_bucketStart[first + 3]);
                }
                continue;
            }
            // Different cells can hash to one bucket. Scanning it twice would visit its pairs
            // twice and double their weight and push, so buckets already scanned are skipped.
            uint32_t seen[9];
            int32_t seenCount = 0;
            for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dx = -1; dx <= 1; ++dx) {
                    const uint32_t b = key(cx + dx, cy + dy);
                    bool again = false;
                    for (int32_t k = 0; k < seenCount && !again; ++k) again = seen[k] == b;
                    if (again) continue;
                    seen[seenCount++] = b;
                    scan(m_bucketStart[b], m_bucketStart[b + 1]);
                }
        }
    };
    m_weight.assign(n, 0.0f);
    m_pairCount = 0;
    forEachPair([&](int32_t a, int32_t b, float, float, float e2) {
        // The weight falls from 1 at the same spot to 0 at a distance of one diameter, and both
        // particles of the pair receive it.
        const float w = 1.0f - std::sqrt(e2) * inverse;
        m_weight[a] += w;
        m_weight[b] += w;
        ++m_pairCount;
    });

    // Pressure pushes pairs apart by their excess weight; damping takes the
    // approaching part of their relative velocity (equal masses share it).
    const float pressure = kPressureShare * d / dt;
    // From here on m_weight holds a velocity instead of a weight. A weight of 3 is 2 above rest,
    // which gives 0.04 diameters per step.
    for (float& w : m_weight) w = pressure * std::max(0.0f, w - kRestWeight);
    forEachPair([&](int32_t ia, int32_t ib, float ex, float ey, float e2) {
        const float e = std::sqrt(e2);
        // Two particles at the same spot have no direction to be pushed in, so the pair is left
        // alone.
        if (!(e > 0.0f)) return;
        const float w = 1.0f - e * inverse, nx = ex / e, ny = ey / e;
        Vec& a = m_sortedVel[ia];
        Vec& b = m_sortedVel[ib];
        // The mean pressure of the two, weighted by closeness. Both get the same push in opposite
        // directions, which keeps their total momentum.
        float push = 0.5f * (m_weight[ia] + m_weight[ib]) * w;
        const float vn = (b.x - a.x) * nx + (b.y - a.y) * ny;
        // vn is negative while they approach. With vn = -2 and a full factor of 1 this adds 1 to
        // the push, each particle changes by 1, and the closing speed is gone; the cap at 1 stops
        // damping from reversing it.
        if (vn < 0.0f) push -= 0.5f * std::min(m_damping * w, 1.0f) * vn;
        a.x -= push * nx;
        a.y -= push * ny;
        b.x += push * nx;
        b.y += push * ny;
    });
    // The forces worked on the sorted copies, so the results go back to each particle's own index.
    for (int32_t s = 0; s < n; ++s) m_vel[m_sorted[s]] = m_sortedVel[s];

    // One diameter per step as a speed. Longer velocities are shortened and keep their direction.
    const float vmax = kMaxStepShare * d / dt;
    for (Vec& v : m_vel) {
        const float s2 = v.x * v.x + v.y * v.y;
        if (s2 > vmax * vmax) {
            const float k = vmax / std::sqrt(s2);
            v.x *= k;
            v.y *= k;
        }
    }

    CollideWithFixtures(dt, world);
}

// ---------------------------------------------------------------------------
// The step: fixtures

namespace {

struct Collector : b2QueryCallback {
    std::vector<b2Fixture*>* out;
    bool ReportFixture(b2Fixture* fixture) override {
        // Sensors do not stop particles. Returning true lets the query go on to the next fixture.
        if (!fixture->IsSensor()) out->push_back(fixture);
        return true;
    }
};

// The point of segment a-b closest to p.
b2Vec2 ClosestOnSegment(const b2Vec2& a, const b2Vec2& b, const b2Vec2& p) {
    const b2Vec2 e = b - a;
    const float l2 = b2Dot(e, e);
    // The projection of p as a fraction of the segment, then held between its ends; a segment
    // without length gives a.
    float t = l2 > 0.0f ? b2Dot(p - a, e) / l2 : 0.0f;
    t = std::min(1.0f, std::max(0.0f, t));
    return a + t * e;
}

// Where the path p0-p1 crosses segment a-b, as a fraction of the path.
bool Crosses(const b2Vec2& p0, const b2Vec2& p1, const b2Vec2& a, const b2Vec2& b, float* t) {
    const b2Vec2 r = p1 - p0, s = b - a;
    const float den = b2Cross(r, s);
    // Parallel lines, or a path without length, count as not crossing; the segment case then falls
    // back on the distance test.
    if (den == 0.0f) return false;
    const b2Vec2 ap = a - p0;
    const float u = b2Cross(ap, r) / den;
    // u is the place along the segment and v the place along the path. Both must lie from 0 to 1,
    // and v is the one returned.
    const float v = b2Cross(ap, s) / den;
    if (u < 0.0f || u > 1.0f || v < 0.0f || v > 1.0f) return false;
    *t = v;
    return true;
}

}  // namespace

// Moves each particle by its velocity and keeps it out of solid fixtures. One query collects what
// any particle could reach, its shapes are turned into world coordinates once, and each particle
// then meets the candidates in order, each correction feeding the next test.
void CPhysicsParticles::CollideWithFixtures(float dt, b2World* world) {
    const int32_t n = Count();
    const float r = std::max(m_radius, kMinRadius);
    // The fixtures in reach of any particle this step, found once.
    b2AABB all;
    all.lowerBound.Set(m_pos[0].x, m_pos[0].y);
    all.upperBound = all.lowerBound;
    for (int32_t i = 0; i < n; ++i) {
        // Both ends of the move are included, so a fixture passed on the way is found too.
        const b2Vec2 p0(m_pos[i].x, m_pos[i].y), p1 = p0 + dt * b2Vec2(m_vel[i].x, m_vel[i].y);
        all.lowerBound = b2Min(all.lowerBound, b2Min(p0, p1));
        all.upperBound = b2Max(all.upperBound, b2Max(p0, p1));
    }
    all.lowerBound -= b2Vec2(r, r);
    all.upperBound += b2Vec2(r, r);
    std::vector<b2Fixture*>& fixtures = m_fixtures;
    fixtures.clear();
    Collector collector;
    collector.out = &fixtures;
    world->QueryAABB(&collector, all);
    if (!m_pCandidates) m_pCandidates = new std::vector<Candidate>();
    std::vector<Candidate>& candidates = *m_pCandidates;
    candidates.clear();
    for (b2Fixture* fixture : fixtures) {
        if (physics::IsReversedChain(fixture)) continue;  // segments are two-sided here already
        const b2Shape* shape = fixture->GetShape();
        const b2Transform& xf = fixture->GetBody()->GetTransform();
        for (int32_t child = 0; child < shape->GetChildCount(); ++child) {
            Candidate c{};
            c.body = fixture->GetBody();
            c.friction = fixture->GetFriction();
            c.skin = shape->m_radius;
            shape->ComputeAABB(&c.box, xf, child);
            // Widened by the particle radius, so the path of the particle's centre can be compared
            // with the box directly.
            c.box.lowerBound -= b2Vec2(r, r);
            c.box.upperBound += b2Vec2(r, r);
            if (!b2TestOverlap(c.box, all)) continue;
            switch (shape->GetType()) {
            case b2Shape::e_circle:
                c.kind = Candidate::kCircle;
                c.v[0] = b2Mul(xf, static_cast<const b2CircleShape*>(shape)->m_p);
                break;
            case b2Shape::e_edge:
            case b2Shape::e_chain: {
                b2EdgeShape edge;
                // A chain is handled as its separate segments, one per child; an edge shape has
                // just one.
                if (shape->GetType() == b2Shape::e_chain)
                    static_cast<const b2ChainShape*>(shape)->GetChildEdge(&edge, child);
                else
                    edge = *static_cast<const b2EdgeShape*>(shape);
                c.kind = Candidate::kSegment;
                c.v[0] = b2Mul(xf, edge.m_vertex1);
                c.v[1] = b2Mul(xf, edge.m_vertex2);
                c.skin = edge.m_radius;
                break;
            }
            case b2Shape::e_polygon: {
                const auto* polygon = static_cast<const b2PolygonShape*>(shape);
                c.kind = Candidate::kPolygon;
                c.count = polygon->m_count;
                for (int32_t k = 0; k < c.count; ++k) {
                    c.v[k] = b2Mul(xf, polygon->m_vertices[k]);
                    c.n[k] = b2Mul(xf.q, polygon->m_normals[k]);
                }
                break;
            }
            // Goes on to the next child, so other shape types never become candidates.
            default: continue;
            }
            candidates.push_back(c);
        }
    }

    const float mass = ParticleMass();
    for (int32_t i = 0; i < n; ++i) {
        const b2Vec2 p0(m_pos[i].x, m_pos[i].y);
        b2Vec2 v(m_vel[i].x, m_vel[i].y);
        b2Vec2 p1 = p0 + dt * v;
        const b2AABB path{b2Min(p0, p1), b2Max(p0, p1)};
        for (const Candidate& c : candidates) {
            if (!b2TestOverlap(c.box, path)) continue;
            const float reach = r + c.skin;
            b2Vec2 normal, at;
            bool touching = false;
            switch (c.kind) {
            case Candidate::kCircle: {
                const b2Vec2 e = p1 - c.v[0];
                const float l = e.Length(), rr = c.skin + r;
                // The break leaves only the switch; touching is still false, so the candidate is
                // passed over.
                if (l >= rr) break;
                // At the exact centre no direction is defined, so a fixed one is used.
                normal = l > 0.0f ? (1.0f / l) * e : b2Vec2(0.0f, -1.0f);
                at = c.v[0] + c.skin * normal;
                p1 = c.v[0] + rr * normal;
                touching = true;
                break;
            }
            case Candidate::kSegment: {
                // A perpendicular of the segment, turned towards the side on which the particle
                // began the step. For (0,0) to (1,0) it is (0,-1); a start at (0.5, 1) flips it to
                // (0, 1). Segments thus hold particles back from both sides.
                b2Vec2 side(c.v[1].y - c.v[0].y, c.v[0].x - c.v[1].x);
                side.Normalize();
                if (b2Dot(p0 - c.v[0], side) < 0.0f) side = -side;
                float t;
                // A crossing is looked for first: a particle already through the segment would
                // otherwise be pushed out on the far side. It is put back at the crossing point,
                // at full reach on its starting side.
                if (Crosses(p0, p1, c.v[0], c.v[1], &t)) {
                    at = p0 + t * (p1 - p0);
                    normal = side;
                    p1 = at + reach * normal;
                    touching = true;
                    break;
                }
                const b2Vec2 q = ClosestOnSegment(c.v[0], c.v[1], p1);
                const b2Vec2 e = p1 - q;
                const float l = e.Length();
                if (l >= reach) break;
                normal = l > b2_epsilon ? (1.0f / l) * e : side;
                at = q;
                p1 = q + reach * normal;
                touching = true;
                break;
            }
            case Candidate::kPolygon: {
                // Deepest face when inside, the nearest boundary point when near.
                float best = -b2_maxFloat;
                int32_t face = 0;
                for (int32_t k = 0; k < c.count; ++k) {
                    // The signed distance from the face's line, negative inside. The largest over
                    // all faces is the separation: if even one face is a full reach away, nothing
                    // touches.
                    const float s = b2Dot(c.n[k], p1 - c.v[k]);
                    if (s > best) {
                        best = s;
                        face = k;
                    }
                }
                if (best >= reach) break;
                if (best <= 0.0f) {
                    normal = c.n[face];
                    at = p1 - best * normal;
                    // With best = -0.02 and a reach of 0.05 the particle moves 0.07, out through
                    // the nearest face and on to the distance of contact.
                    p1 += (reach - best) * normal;
                    touching = true;
                    break;
                }
                // Beyond a corner the face distance is less than the true distance, so the nearest
                // boundary point decides. The edge closing the outline is taken first, the others
                // in the loop.
                b2Vec2 q = ClosestOnSegment(c.v[0], c.v[c.count - 1], p1);
                for (int32_t k = 0; k + 1 < c.count; ++k) {
                    const b2Vec2 o = ClosestOnSegment(c.v[k], c.v[k + 1], p1);
                    if (b2DistanceSquared(o, p1) < b2DistanceSquared(q, p1)) q = o;
                }
                const b2Vec2 e = p1 - q;
                const float l = e.Length();
                if (l >= reach) break;
                normal = l > b2_epsilon ? (1.0f / l) * e : c.n[face];
                at = q;
                p1 = q + reach * normal;
                touching = true;
                break;
            }
            }
            if (!touching) continue;
            // The approaching part of the velocity goes, and the fixture's
            // friction takes up to that much of the sliding part; the body
            // gets the change back.
            const b2Vec2 vb = c.body->GetLinearVelocityFromWorldPoint(at);
            const b2Vec2 relative = v - vb;
            const float vn = b2Dot(relative, normal);
            // A particle moving away keeps its velocity; only the correction of its position
            // stands.
            if (vn >= 0.0f) continue;
            const b2Vec2 sliding = relative - vn * normal;
            const float slide = sliding.Length();
            // The share of the sliding that friction removes. With vn = -2, friction 0.5 and a
            // sliding speed of 3 it is min(3, 1) / 3, a third, leaving a speed of 2. The minimum
            // keeps friction from reversing the slide.
            const float held = slide > 0.0f ? std::min(slide, -vn * c.friction) / slide : 0.0f;
            const b2Vec2 change = vn * normal + held * sliding;
            v -= change;
            // The particle lost mass * change in momentum and the body gains it, at the contact
            // point, so it can turn as well. The last argument wakes a sleeping body.
            if (c.body->GetType() == b2_dynamicBody) c.body->ApplyLinearImpulse(mass * change, at, true);
        }
        // The corrected end of the move becomes the position. The velocity is stored separately
        // and does not include the push out of the fixture.
        m_pos[i] = {p1.x, p1.y};
        m_vel[i] = {v.x, v.y};
    }
}
