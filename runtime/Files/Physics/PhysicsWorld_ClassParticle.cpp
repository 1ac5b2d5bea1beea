// The world's side of the liquid particles: units, the pending group
// definition and the group table, exports into buffers and drawing.
//   ---- Particles
//   ---- Groups
//   ---- Exports
//   ---- Drawing
#include "Buffer/IBuffer.h"
#include "Base/Code_Value.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "Physics/PhysicsWorld_Class.h"
#include "Physics/Physics_Box2D.h"
#include "Sprite/Sprite_Class.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kPi = 3.1415927f;
// Caps both the polygon used for deletion and the one gathered for a group, and sizes the local
// vertex arrays, so each fill loop must stay within it.
constexpr int32_t kMaxGroupPoints = 8;

// Bytes r, g, b, a from the engine's colour and an alpha from 0 to 1.
uint32_t ParticleColour(uint32_t colour, float alpha) {
    // Alpha is cut to its low byte, not clamped: 0.5 gives 127.5, then 127, while 2.0 gives 510
    // (0x1FE) and keeps 0xFE.
    const float scaled = alpha * 255.0f;
    // Converting a float outside the int32 range is undefined in C++, so such values become 0. NaN
    // fails both comparisons and also becomes 0.
    const int32_t whole = scaled > -2147483648.0f && scaled < 2147483648.0f ? static_cast<int32_t>(scaled) : 0;
    const uint32_t a = static_cast<uint32_t>(whole) & 0xFFu;
    // The top byte of the incoming colour is dropped first, so the alpha argument alone decides
    // the stored alpha.
    return (colour & 0xFFFFFFu) | a << 24;
}
}  // namespace

// ---------------------------------------------------------------------------
// Particles

int32_t CPhysicsWorld::CreateParticle(uint32_t flags, uint32_t colour, int32_t category, float x, float y, float vx,
                                      float vy, float alpha) {
    // Positions and velocities are both multiplied by m_scale on the way in; the getters, exports
    // and drawing code divide by it again. The flags, colour and category are not scaled.
    return m_particles.Create(flags, x * m_scale, y * m_scale, vx * m_scale, vy * m_scale,
                              ParticleColour(colour, alpha), category);
}

void CPhysicsWorld::DeleteParticle(int32_t index) { m_particles.Destroy(index); }

int32_t CPhysicsWorld::DeleteParticlesInCircle(float x, float y, float radius) {
    return m_particles.DestroyInCircle(x * m_scale, y * m_scale, radius * m_scale);
}

int32_t CPhysicsWorld::DeleteParticlesInBox(float x, float y, float halfWidth, float halfHeight) {
    return m_particles.DestroyInBox(x * m_scale, y * m_scale, halfWidth * m_scale, halfHeight * m_scale);
}

// The points are x, y pairs, so count is the number of vertices and the array must hold twice as
// many floats. Vertices beyond the eighth are ignored.
int32_t CPhysicsWorld::DeleteParticlesInPolygon(const float* points, int32_t count) {
    b2Vec2 vertices[kMaxGroupPoints];
    // A negative count becomes 0, so the loop reads nothing and the polygon check decides the
    // outcome.
    const int32_t n = std::max(0, std::min(count, kMaxGroupPoints));
    for (int32_t i = 0; i < n; ++i) vertices[i].Set(points[2 * i] * m_scale, points[2 * i + 1] * m_scale);
    // The check runs before Set because Box2D expects a usable vertex list there. A rejected
    // polygon deletes nothing and reports 0.
    if (!physics::CheckPolygon(vertices, n)) return 0;
    b2PolygonShape polygon;
    polygon.Set(vertices, n);
    return m_particles.DestroyInPolygon(polygon);
}

// Replaces the whole flag word instead of merging bits. An index outside the current particles is
// ignored.
void CPhysicsWorld::SetParticleFlags(int32_t index, uint32_t flags) {
    if (index < 0 || index >= m_particles.Count()) return;
    m_particles.m_flags[index] = flags;
}

// Category 0 is a wildcard that reaches every particle, as it is in the drawing filters.
void CPhysicsWorld::SetParticleCategoryFlags(int32_t category, uint32_t flags) {
    for (int32_t i = 0; i < m_particles.Count(); ++i)
        if (category == 0 || m_particles.m_category[i] == category) m_particles.m_flags[i] = flags;
}

// ---------------------------------------------------------------------------
// Groups

void CPhysicsWorld::BeginParticleGroup(uint32_t flags, uint32_t groupFlags, uint32_t colour, int32_t category, float x,
                                       float y, float angle, float vx, float vy, float angularVelocity, float alpha,
                                       float strength) {
    // Fills the pending definition that EndParticleGroup later uses. The shape and the gathered
    // points are left alone here; one of the SetParticleGroup shape calls sets them.
    PhysicsParticleGroupDef& d = m_groupDef;
    d.m_flags = flags;
    d.m_groupFlags = groupFlags;
    d.m_x = x * m_scale;
    d.m_y = y * m_scale;
    // Degrees become radians with the sign flipped: 90 is stored as about -1.5708. The angular
    // velocity below is converted without the flip.
    d.m_angle = -angle * kPi / 180.0f;
    d.m_vx = vx * m_scale;
    d.m_vy = vy * m_scale;
    d.m_angularVelocity = angularVelocity * kPi / 180.0f;
    d.m_colour = ParticleColour(colour, alpha);
    d.m_strength = strength;
    d.m_destroyAutomatically = true;
    d.m_category = category;
}

void CPhysicsWorld::SetParticleGroupCircle(float radius) {
    // The world owns the pending shape and keeps it after a group is made, so the previous one is
    // released here before being replaced. Deleting null does nothing.
    delete m_groupDef.m_pShape;
    auto* circle = new b2CircleShape();
    // A negative radius counts as its absolute value.
    circle->m_radius = std::fabs(radius * m_scale);
    m_groupDef.m_pShape = circle;
    // -1 marks a shape that is already complete: AddParticleGroupPoint then ignores points and
    // EndParticleGroup skips building a polygon.
    m_groupPointCount = -1;
}

void CPhysicsWorld::SetParticleGroupBox(float halfWidth, float halfHeight) {
    delete m_groupDef.m_pShape;
    auto* box = new b2PolygonShape();
    // A zero half extent is replaced by 1 before scaling, so the box never collapses because of a
    // zero argument. With m_scale 0.1, 0 gives 0.1 and -20 gives 2.
    const float hw = std::fabs((halfWidth == 0.0f ? 1.0f : halfWidth) * m_scale);
    const float hh = std::fabs((halfHeight == 0.0f ? 1.0f : halfHeight) * m_scale);
    box->SetAsBox(hw, hh);
    m_groupDef.m_pShape = box;
    m_groupPointCount = -1;
}

// Starts an empty polygon. A count of 0 opens the point list, and the shape gets its vertices only
// in EndParticleGroup.
void CPhysicsWorld::SetParticleGroupPolygon() {
    delete m_groupDef.m_pShape;
    m_groupDef.m_pShape = new b2PolygonShape();
    m_groupPointCount = 0;
}

void CPhysicsWorld::AddParticleGroupPoint(float x, float y) {
    // Points are dropped when the pending shape is not a polygon (count -1) or when eight are
    // already stored.
    if (m_groupPointCount < 0 || m_groupPointCount >= kMaxGroupPoints) return;
    // Points are scaled as they are stored, so EndParticleGroup copies them into vertices without
    // scaling again.
    m_groupPoints[2 * m_groupPointCount] = x * m_scale;
    m_groupPoints[2 * m_groupPointCount + 1] = y * m_scale;
    ++m_groupPointCount;
}

int32_t CPhysicsWorld::EndParticleGroup() {
    // Only a pending polygon still needs its vertices; this test also guarantees that the cast
    // below meets a b2PolygonShape.
    if (m_groupPointCount >= 0) {
        b2Vec2 vertices[kMaxGroupPoints];
        for (int32_t i = 0; i < m_groupPointCount; ++i) vertices[i].Set(m_groupPoints[2 * i], m_groupPoints[2 * i + 1]);
        // A rejected polygon leaves the group table untouched. The returned -1 is harmless to pass
        // on, since GroupAt turns it into null.
        if (!physics::CheckPolygon(vertices, m_groupPointCount)) return -1;
        static_cast<b2PolygonShape*>(m_groupDef.m_pShape)->Set(vertices, m_groupPointCount);
    }
    PhysicsParticleGroup* group = m_particles.CreateGroup(m_groupDef);
    // The first empty slot is taken, so a slot number freed by a join or a deletion can later name
    // a different group.
    int32_t slot = 0;
    while (slot < m_groupCapacity && m_pGroups[slot]) ++slot;
    if (slot == m_groupCapacity) {
        // Grows by about half, and the added 3 lets the table start from nothing: capacities run
        // 0, 1, 3, 6, 10.
        const int32_t capacity = (m_groupCapacity * 3 + 3) / 2;
        // The trailing parentheses set every entry to null, which is what marks the new slots as
        // free.
        auto** table = new PhysicsParticleGroup*[capacity]();
        std::copy(m_pGroups, m_pGroups + m_groupCapacity, table);
        delete[] m_pGroups;
        m_pGroups = table;
        m_groupCapacity = capacity;
    }
    m_pGroups[slot] = group;
    return slot;
}

// Turns a script-side slot number into a group; an out-of-range or free slot gives null, so
// callers need only one test.
PhysicsParticleGroup* CPhysicsWorld::GroupAt(int32_t slot) const {
    return slot >= 0 && slot < m_groupCapacity ? m_pGroups[slot] : nullptr;
}

void CPhysicsWorld::JoinParticleGroups(int32_t slot1, int32_t slot2) {
    PhysicsParticleGroup* a = GroupAt(slot1);
    PhysicsParticleGroup* b = GroupAt(slot2);
    // Joining a group to itself must stop here, otherwise its own slot would be cleared below.
    if (!a || !b || a == b) return;
    m_particles.JoinGroups(a, b);
    // The joined group is known by slot1 from now on, and slot2 becomes free for reuse.
    m_pGroups[slot2] = nullptr;
}

void CPhysicsWorld::DeleteParticleGroup(int32_t slot) {
    PhysicsParticleGroup* group = GroupAt(slot);
    if (!group) return;
    m_particles.DestroyGroup(group);
    // Clearing the entry keeps the table from holding a pointer to the destroyed group and frees
    // the slot.
    m_pGroups[slot] = nullptr;
}

// Uses GroupAt instead of Live, so the flags of a group that has lost all its particles can still
// be set, though GetParticleGroupFlags reads 0 for it.
void CPhysicsWorld::SetParticleGroupFlags(int32_t slot, uint32_t flags) {
    if (PhysicsParticleGroup* group = GroupAt(slot)) group->m_groupFlags = flags;
}

namespace {
// A group that has particles, or null: an emptied group reads 0.
template <typename World>
const PhysicsParticleGroup* Live(const World* world, int32_t slot) {
    const PhysicsParticleGroup* group = world->GroupAt(slot);
    // The count test comes before any of the mass, centre or velocity queries, so those are not
    // asked about a group without particles.
    return group && group->m_count > 0 ? group : nullptr;
}
}  // namespace

uint32_t CPhysicsWorld::GetParticleGroupFlags(int32_t slot) const {
    const PhysicsParticleGroup* group = Live(this, slot);
    return group ? group->m_groupFlags : 0u;
}

int32_t CPhysicsWorld::GetParticleGroupCount(int32_t slot) const {
    const PhysicsParticleGroup* group = Live(this, slot);
    return group ? group->m_count : 0;
}

// The mass is returned as the particle system computes it, without converting back through
// m_scale; the inertia below is treated the same way.
float CPhysicsWorld::GetParticleGroupMass(int32_t slot) const {
    const PhysicsParticleGroup* group = Live(this, slot);
    return group ? m_particles.GroupMass(group) : 0.0f;
}

float CPhysicsWorld::GetParticleGroupInertia(int32_t slot) const {
    const PhysicsParticleGroup* group = Live(this, slot);
    return group ? m_particles.GroupInertia(group) : 0.0f;
}

// The query yields both coordinates and this getter keeps one. Both start at 0, so a slot without
// a live group reads 0.
float CPhysicsWorld::GetParticleGroupCentreX(int32_t slot) const {
    const PhysicsParticleGroup* group = Live(this, slot);
    float x = 0.0f, y = 0.0f;
    if (group) m_particles.GroupCentre(group, &x, &y);
    return x / m_scale;
}

float CPhysicsWorld::GetParticleGroupCentreY(int32_t slot) const {
    const PhysicsParticleGroup* group = Live(this, slot);
    float x = 0.0f, y = 0.0f;
    if (group) m_particles.GroupCentre(group, &x, &y);
    return y / m_scale;
}

float CPhysicsWorld::GetParticleGroupVelocityX(int32_t slot) const {
    const PhysicsParticleGroup* group = Live(this, slot);
    float x = 0.0f, y = 0.0f;
    if (group) m_particles.GroupVelocity(group, &x, &y);
    return x / m_scale;
}

float CPhysicsWorld::GetParticleGroupVelocityY(int32_t slot) const {
    const PhysicsParticleGroup* group = Live(this, slot);
    float x = 0.0f, y = 0.0f;
    if (group) m_particles.GroupVelocity(group, &x, &y);
    return y / m_scale;
}

float CPhysicsWorld::GetParticleGroupAngularVelocity(int32_t slot) const {
    const PhysicsParticleGroup* group = Live(this, slot);
    return group ? m_particles.GroupAngularVelocity(group) * 180.0f / kPi : 0.0f;
}

float CPhysicsWorld::GetParticleGroupX(int32_t slot) const {
    const PhysicsParticleGroup* group = Live(this, slot);
    return group ? group->m_x / m_scale : 0.0f;
}

float CPhysicsWorld::GetParticleGroupY(int32_t slot) const {
    const PhysicsParticleGroup* group = Live(this, slot);
    return group ? group->m_y / m_scale : 0.0f;
}

// Going through b2Rot wraps the stored angle, which may have passed a full turn: 270 degrees reads
// as -90.
float CPhysicsWorld::GetParticleGroupAngle(int32_t slot) const {
    const PhysicsParticleGroup* group = Live(this, slot);
    // The angle of the transform's rotation, in (-180, 180].
    return group ? b2Rot(group->m_angle).GetAngle() * 180.0f / kPi : 0.0f;
}

// ---------------------------------------------------------------------------
// Exports

void CPhysicsWorld::GetParticleData(IBuffer* buffer, uint32_t fields, int32_t first, int32_t end) {
    const int32_t count = m_particles.Count();
    // The range is half open and is refused as a whole if any part lies outside the particles.
    // With 10 particles, 9 to 10 writes the last one, while 10 to 10 is refused because first must
    // name an existing particle.
    if (end < first || first < 0 || first >= count || end > count) return;
    // Remembered so that the buffer can be put back after writing, leaving the caller positioned
    // at the start of the exported data.
    const int32_t position = buffer->m_Position;
    // One number value is reused for every write. A double holds each 32-bit integer exactly, so
    // flags and colours pass through unchanged.
    RValue value{};
    value.kind = KIND_NUMBER;
    auto put = [&](int32_t type, double v) {
        value.val = v;
        buffer->Write(type, &value);
    };
    const CPhysicsParticles& p = m_particles;
    for (int32_t i = first; i < end; ++i) {
        // Each bit of fields selects one item, written in the order of the tests: flags, position,
        // velocity, colour, category. A particle with fields 3 takes 12 bytes: one u32 and two
        // f32.
        if (fields & 1) put(BUFFER_U32, p.m_flags[i]);
        if (fields & 2) {
            put(BUFFER_F32, p.m_pos[i].x / m_scale);
            put(BUFFER_F32, p.m_pos[i].y / m_scale);
        }
        if (fields & 4) {
            put(BUFFER_F32, p.m_vel[i].x / m_scale);
            put(BUFFER_F32, p.m_vel[i].y / m_scale);
        }
        if (fields & 8) {
            const uint32_t c = p.m_colour[i];
            const uint32_t r = c & 0xFFu, g = (c >> 8) & 0xFFu, b = (c >> 16) & 0xFFu, a = c >> 24;
            // The stored colour has red in the lowest byte, while the export puts blue there:
            // 0x80332211 is written as 0x80112233.
            put(BUFFER_U32, a << 24 | r << 16 | g << 8 | b);
        }
        if (fields & 16) put(BUFFER_S32, p.m_category[i]);
    }
    buffer->Seek(0, position);
}

void CPhysicsWorld::GetAllParticleData(IBuffer* buffer, uint32_t fields) {
    GetParticleData(buffer, fields, 0, m_particles.Count());
}

void CPhysicsWorld::GetParticleDataAt(int32_t index, IBuffer* buffer, uint32_t fields) {
    GetParticleData(buffer, fields, index, index + 1);
}

// A group's particles lie side by side in the particle arrays, so its first index and count
// describe the whole export range.
void CPhysicsWorld::GetParticleGroupData(int32_t slot, IBuffer* buffer, uint32_t fields) {
    const PhysicsParticleGroup* group = Live(this, slot);
    if (group) GetParticleData(buffer, fields, group->m_first, group->m_first + group->m_count);
}

// ---------------------------------------------------------------------------
// Drawing

namespace {

// A sprite frame as drawn: its texture, texture rectangle and its corner
// offsets from the particle (the origin at the particle).
struct FrameQuad {
    GPUTexture* texture;
    float u0, v0, u1, v1;
    float left, top, right, bottom;
};

// Fills out and returns true only when there is something to draw; on false the caller must draw
// nothing.
bool FrameOf(const CSprite* sprite, int32_t subImage, FrameQuad* out) {
    if (!sprite || sprite->m_numb < 1) return false;
    const intptr_t handle = sprite->GetTexture(sprite->WrapFrame(subImage));
    if (handle == -1) return false;
    const float ox = static_cast<float>(sprite->m_xOrigin), oy = static_cast<float>(sprite->m_yOrigin);
    // The handle has two meanings: with entries it is the address of a texture page entry, without
    // them it is a texture number.
    if (sprite->m_ppEntries) {
        const auto* entry = reinterpret_cast<const TPE*>(handle);
        TexturePage* page = Texture_Get(entry->texture, false, false, false, true);
        if (!page) return false;
        out->texture = page->texture;
        out->u0 = entry->x * page->texelWidth;
        out->v0 = entry->y * page->texelHeight;
        out->u1 = (entry->x + entry->width) * page->texelWidth;
        out->v1 = (entry->y + entry->height) * page->texelHeight;
        // The entry's offset places the trimmed image within the full frame. With xOffset 2,
        // origin 16 and targetWidth 28, left is -14 and right is 14.
        out->left = entry->xOffset - ox;
        out->top = entry->yOffset - oy;
        // The drawn size is at least 1 in each direction, so an empty entry still gives a quad
        // with some area.
        out->right = out->left + std::max<int16_t>(entry->targetWidth, 1);
        out->bottom = out->top + std::max<int16_t>(entry->targetHeight, 1);
        return true;
    }
    // A frame made at run time: the whole texture.
    TexturePage* page = Texture_Get(static_cast<int32_t>(handle), false, false, false, true);
    if (!page) return false;
    out->texture = page->texture;
    out->u0 = out->v0 = 0.0f;
    out->u1 = page->width * page->texelWidth;
    out->v1 = page->height * page->texelHeight;
    out->left = -ox;
    out->top = -oy;
    out->right = out->left + page->width;
    out->bottom = out->top + page->height;
    return true;
}

inline void Put(Vertex24* v, float x, float y, uint32_t colour, float u, float w) {
    v->x = x;
    v->y = y;
    // All particles take the current drawing depth.
    v->z = GR_Depth;
    v->colour = colour;
    v->u = u;
    v->v = w;
}

// Six vertices TL, TR, BR, BR, BL, TL of corners c (x, y pairs).
inline void Quad(Vertex24* v, const float c[8], const uint32_t colour[4], const FrameQuad& f) {
    Put(&v[0], c[0], c[1], colour[0], f.u0, f.v0);
    Put(&v[1], c[2], c[3], colour[1], f.u1, f.v0);
    Put(&v[2], c[4], c[5], colour[2], f.u1, f.v1);
    Put(&v[3], c[4], c[5], colour[2], f.u1, f.v1);
    Put(&v[4], c[6], c[7], colour[3], f.u0, f.v1);
    Put(&v[5], c[0], c[1], colour[0], f.u0, f.v0);
}

}  // namespace

void CPhysicsWorld::DrawParticles(uint32_t mask, int32_t category, CSprite* sprite, int32_t subImage) {
    FrameQuad f{};
    if (!FrameOf(sprite, subImage, &f)) return;
    const CPhysicsParticles& p = m_particles;
    auto matches = [&](int32_t i) {
        // A particle without flags passes any mask; one with flags needs at least one bit in
        // common with it.
        return (p.m_flags[i] == 0 || (p.m_flags[i] & mask) != 0) && (category == 0 || p.m_category[i] == category);
    };
    int32_t remaining = 0;
    // Counting first lets each allocation be filled exactly and lets the loop below run without
    // testing i against the particle count.
    for (int32_t i = 0; i < p.Count(); ++i) remaining += matches(i) ? 1 : 0;
    // Whole quads per batch, six vertices each, so no quad is split between two allocations.
    const int32_t chunk = VertexBatch_MaxVerts() / 6;
    const float inverse = 1.0f / m_scale;
    // Declared outside the chunk loop so that each chunk resumes at the particle after the last
    // one drawn.
    int32_t i = 0;
    while (remaining > 0) {
        const int32_t quads = std::min(remaining, chunk);
        auto* v = static_cast<Vertex24*>(VertexBatch_Alloc(PRIM_TRIANGLELIST, f.texture, kLayoutTextured, quads * 6));
        // i advances on every pass, but q only after a quad is written, so skipped particles leave
        // no gaps in the vertices.
        for (int32_t q = 0; q < quads; ++i) {
            if (!matches(i)) continue;
            const float x = p.m_pos[i].x * inverse, y = p.m_pos[i].y * inverse;
            const float c[8] = {x + f.left, y + f.top, x + f.right, y + f.top, x + f.right, y + f.bottom, x + f.left, y + f.bottom};
            uint32_t colour[4];
            colour[0] = colour[1] = colour[2] = colour[3] = p.m_colour[i];
            // The corner number is hidden in the lowest bits of red and blue: top left 0, top
            // right bit 0, bottom right bit 16, bottom left both. The original bits are cleared
            // first, at the cost of one colour step.
            if (g_CornerIdEnabled) {
                constexpr uint32_t kIds = 0x00010001u;
                colour[0] &= ~kIds;
                colour[1] = (colour[1] & ~kIds) | 0x00000001u;
                colour[2] = (colour[2] & ~kIds) | 0x00010000u;
                colour[3] |= kIds;
            }
            Quad(v + 6 * q, c, colour, f);
            ++q;
        }
        remaining -= quads;
    }
}

void CPhysicsWorld::DrawParticlesExt(uint32_t mask, int32_t category, CSprite* sprite, int32_t subImage, float xScale,
                                     float yScale, float angle, uint32_t colour, float alpha) {
    FrameQuad f{};
    if (!FrameOf(sprite, subImage, &f)) return;
    const CPhysicsParticles& p = m_particles;
    auto matches = [&](int32_t i) {
        return (p.m_flags[i] == 0 || (p.m_flags[i] & mask) != 0) && (category == 0 || p.m_category[i] == category);
    };
    int32_t count = 0;
    for (int32_t i = 0; i < p.Count(); ++i) count += matches(i) ? 1 : 0;
    // Leaves before any vertices are requested when nothing passes the filter.
    if (count == 0) return;
    // Corner offsets scaled, then turned.
    float o[8] = {f.left * xScale, f.top * yScale, f.right * xScale, f.top * yScale,
                  f.right * xScale, f.bottom * yScale, f.left * xScale, f.bottom * yScale};
    // The angle is in radians, as sin and cos take it directly; tiny angles skip the turn. A
    // quarter turn moves the offset (1, 0) to (0, -1).
    if (std::fabs(angle) >= 0.001f) {
        const float s = std::sin(angle), k = std::cos(angle);
        for (int32_t c = 0; c < 4; ++c) {
            // Both old coordinates are saved first because the second result still needs the x
            // that the first one overwrites.
            const float ox = o[2 * c], oy = o[2 * c + 1];
            o[2 * c] = ox * k + oy * s;
            o[2 * c + 1] = -ox * s + oy * k;
        }
    }
    uint32_t colours[4];
    // The four corner colours come from the colour and alpha arguments and serve every quad; the
    // particles' own colours are not used here.
    const uint32_t* quad = GR_GetQuadColours(colour, alpha);
    std::copy(quad, quad + 4, colours);
    auto* v = static_cast<Vertex24*>(VertexBatch_Alloc(PRIM_TRIANGLELIST, f.texture, kLayoutTextured, count * 6));
    const float inverse = 1.0f / m_scale;
    // The loop ends on the number of quads written, which the earlier count guarantees will be
    // reached within the particles.
    for (int32_t i = 0, q = 0; q < count; ++i) {
        if (!matches(i)) continue;
        const float x = p.m_pos[i].x * inverse, y = p.m_pos[i].y * inverse;
        const float c[8] = {x + o[0], y + o[1], x + o[2], y + o[3], x + o[4], y + o[5], x + o[6], y + o[7]};
        Quad(v + 6 * q, c, colours, f);
        ++q;
    }
}
