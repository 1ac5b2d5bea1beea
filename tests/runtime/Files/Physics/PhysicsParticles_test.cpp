// Liquid particles in a world: a poured group settles inside a container and
// pushes a body; limits, deletions, groups and their table, readings and the
// export layout.
#include "Buffer/IBuffer.h"
#include "Code/VM_ExecException.h"
#include "Physics/PhysicsContactStack.h"
#include "Physics/PhysicsWorld_Class.h"
#include "Physics/Physics_Box2D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstring>
#include <memory>

namespace {

// Metres per pixel: 10 pixels make one metre. The world's methods take pixels, while Box2D shapes
// and the particle arrays hold metres.
constexpr float kScale = 0.1f;

struct Particles : ::testing::Test {
    std::unique_ptr<CPhysicsWorld> world = std::make_unique<CPhysicsWorld>(60, kScale);

    // A static or dynamic body at the origin with one fixture (pixels).
    b2Body* Body(const b2Shape& shape, b2BodyType type = b2_staticBody, float density = 0.0f) {
        // The body itself stays at the origin, so the shape's own coordinates place it in the
        // world. Box2D fixtures clone their shape, which lets callers pass a local one.
        b2BodyDef def;
        def.type = type;
        b2Body* body = world->m_pWorld->CreateBody(&def);
        b2FixtureDef fixture;
        fixture.shape = &shape;
        fixture.density = density;
        Physics_CreateFixture(body, fixture, PhysicsFixtureFilter());
        return body;
    }
    static b2Vec2 M(float x, float y) { return b2Vec2(x * kScale, y * kScale); }
    // An open box: floor edge at y 400, a chain on the left, a box on the right.
    void Container() {
        b2EdgeShape floor;
        floor.SetTwoSided(M(100, 400), M(500, 400));
        Body(floor);
        b2ChainShape left;
        const b2Vec2 points[] = {M(100, 400), M(100, 100)};
        physics::CreateOpenChain(&left, points, 2);
        Body(left);
        b2PolygonShape right;
        // SetAsBox takes half sizes: 10 by 150 around (510, 250) puts the inner face at x 500,
        // reaching from y 100 down to the floor at 400.
        right.SetAsBox(10 * kScale, 150 * kScale, M(510, 250), 0.0f);
        Body(right);
    }
    // Pours a box of half sizes hw and hh around (x, y) and answers its group slot. The order
    // matters: begin sets the pose and colour, the setter gives the shape, and end creates the
    // particles from both.
    int32_t Box(float x, float y, float hw, float hh, float angle = 0.0f) {
        world->BeginParticleGroup(0, 0, 0xFF8040, 0, x, y, angle, 0, 0, 0, 1.0f, 1.0f);
        world->SetParticleGroupBox(hw, hh);
        return world->EndParticleGroup();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->Update(60, false);
    }
    // The particle arrays run in parallel: one index picks the same particle in position,
    // velocity, flags, category and group.
    const CPhysicsParticles& P() const { return world->m_particles; }
};

TEST_F(Particles, PouredBoxSettlesInsideTheContainerAndSpreads) {
    Container();
    // Set before pouring, because the lattice spacing follows the radius at 1.5 times its size.
    // Radius 4 pixels gives 6 pixels between particles, so the 100 by 120 box holds about 330.
    world->m_particles.m_radius = 4 * kScale;
    const int32_t group = Box(200, 200, 50, 60);
    const int32_t count = P().Count();
    ASSERT_GT(count, 300);
    Frames(360);
    ASSERT_EQ(P().Count(), count);
    float left = 1e9f, right = -1e9f, top = 1e9f, speed = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        const float x = P().m_pos[i].x / kScale, y = P().m_pos[i].y / kScale;
        EXPECT_GT(x, 100.0f) << i;
        EXPECT_LT(x, 500.0f) << i;
        EXPECT_LT(y, 400.0f) << i;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        // Adds each particle's share of the mean speed, turned from metres to pixels per second.
        speed += std::hypot(P().m_vel[i].x, P().m_vel[i].y) / kScale / static_cast<float>(count);
    }
    // A liquid: it runs out over the floor, lies low and calms down (it
    // came down at 200 pixels per second).
    EXPECT_GT(right - left, 350.0f);
    // Y grows downwards, so the highest particle must lie within 80 pixels of the floor at 400.
    // The poured box began with its top at y 140.
    EXPECT_GT(top, 320.0f);
    EXPECT_LT(speed, 15.0f);
    EXPECT_EQ(world->GetParticleGroupCount(group), count);
}

TEST_F(Particles, ParticlesPushDynamicBodiesAndDensityWeighsIn) {
    b2PolygonShape box;
    box.SetAsBox(40 * kScale, 5 * kScale, M(200, 300), 0.0f);
    b2Body* body = Body(box, b2_dynamicBody, 50.0f);
    // Without its own gravity the body can only be set moving by the particles. They start between
    // y 255 and 285, just above its top face at 295.
    body->SetGravityScale(0.0f);
    world->m_particles.m_radius = 4 * kScale;
    Box(200, 270, 30, 15);
    Frames(30);
    const float light = body->GetLinearVelocity().y;
    EXPECT_GT(light, 0.0f);
    body->SetLinearVelocity(b2Vec2_zero);
    // The shape's offset is in its vertices, so a zero transform puts the box back where the first
    // run started.
    body->SetTransform(b2Vec2_zero, 0.0f);
    world->m_particles.m_density = 4.0f;
    // Marks the first pour, which the next step removes. It has to come before the second pour, or
    // the circle would take the new particles as well.
    world->DeleteParticlesInCircle(200, 250, 1000);
    Box(200, 270, 30, 15);
    Frames(30);
    EXPECT_GT(body->GetLinearVelocity().y, 2.0f * light);
}

TEST_F(Particles, LimitsRefuseCreationAndGroupsTakeWhatFits) {
    world->m_particles.m_maxCount = 5;
    // Creation answers the new particle's index, and -1 once the limit is reached.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(world->CreateParticle(0, 0, 0, 10.0f * i, 0, 0, 0, 1), i);
    EXPECT_EQ(world->CreateParticle(0, 0, 0, 0, 0, 0, 0, 1), -1);
    world->m_particles.m_maxCount = 8;
    // Five particles exist and the limit is 8, so the group is cut to the 3 that fit instead of
    // being refused.
    const int32_t group = Box(0, 0, 100, 100);
    EXPECT_EQ(world->GetParticleGroupCount(group), 3);
    EXPECT_EQ(P().Count(), 8);
}

TEST_F(Particles, DeletionsMarkAndAStepRemovesKeepingOrder) {
    // The category doubles as a label: particle i stands at x = 10i with category i, so the
    // survivors can be told apart after their indices shift.
    for (int i = 0; i < 10; ++i) world->CreateParticle(0, 0, i, 10.0f * i, 0, 0, 0, 1);
    struct Case {
        const char* what;
        std::function<int32_t()> run;
        int32_t destroyed;
    } cases[] = {
        {"circle", [&] { return world->DeleteParticlesInCircle(0, 0, 15); }, 2},
        {"box", [&] { return world->DeleteParticlesInBox(45, 0, 6, 1); }, 2},
        {"box again (already marked)", [&] { return world->DeleteParticlesInBox(45, 0, 6, 1); }, 0},
        {"polygon", [&] {
             const float triangle[] = {65, -5, 80, -5, 72.5f, 10};
             return world->DeleteParticlesInPolygon(triangle, 3);
         }, 1},
    };
    // The cases run in order on the same particles. The circle takes 0 and 1, the box spans x 39
    // to 51 and takes 4 and 5, and the triangle is 67.5 to 77.5 wide at y 0, so it takes only 7.
    // With particle 9 deleted below, 2, 3, 6 and 8 remain.
    for (const Case& c : cases) EXPECT_EQ(c.run(), c.destroyed) << c.what;
    world->DeleteParticle(9);
    EXPECT_EQ(P().Count(), 10) << "indices hold until a step";
    world->m_paused = false;
    world->SetGravity(0, 0);
    Frames(1);
    ASSERT_EQ(P().Count(), 4);
    const int32_t kept[] = {2, 3, 6, 8};
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(P().m_category[i], kept[i]);
    // Fewer than three points is the polygon check's error.
    const float two[] = {0, 0, 10, 0};
    // Caught by hand, since the message matters here as well as the exception's type.
    try {
        world->DeleteParticlesInPolygon(two, 2);
        ADD_FAILURE() << "no error";
    } catch (const QBZKCException& e) {
        EXPECT_NE(std::string(e.Message()).find("3 <= count"), std::string::npos) << e.Message();
    }
}

TEST_F(Particles, GroupsFillTheirShapeOnTheLatticeWithPoseAndSpin) {
    world->m_particles.m_radius = 2.0f;  // metres: spacing 3 m, 30 pixels
    world->BeginParticleGroup(0, 0, 0, 0, 100, 100, 30, 10, 0, 90, 1, 1);
    // Half sizes 35 by 5 leave room on the 30-pixel lattice for -30, 0 and 30 along the box and a
    // single row across it.
    world->SetParticleGroupBox(35, 5);
    const int32_t slot = world->EndParticleGroup();
    ASSERT_EQ(world->GetParticleGroupCount(slot), 3);
    // The angle given in degrees is stored negated, as y points down. The spin of 90 keeps its
    // sign.
    EXPECT_NEAR(world->GetParticleGroupAngle(slot), -30.0f, 1e-4f);
    EXPECT_FLOAT_EQ(world->GetParticleGroupX(slot), 100.0f);
    // The middle particle at the origin, the others 30 pixels along the
    // turned axis, moving with the group plus their share of the spin.
    const float c = std::cos(-30.0f * 3.1415927f / 180.0f), s = std::sin(-30.0f * 3.1415927f / 180.0f);
    const float w = 90.0f * 3.1415927f / 180.0f;
    for (int32_t i = 0; i < 3; ++i) {
        // For the last particle along is 30, c about 0.866 and s -0.5, which puts it near (125.98,
        // 85). The spin w, about 1.571, adds 23.56 to the group's 10 across and gives 40.81 down.
        const float along = 30.0f * static_cast<float>(i - 1);
        EXPECT_NEAR(P().m_pos[i].x / kScale, 100.0f + along * c, 1e-3f);
        EXPECT_NEAR(P().m_pos[i].y / kScale, 100.0f + along * s, 1e-3f);
        EXPECT_NEAR(P().m_vel[i].x / kScale, 10.0f - w * along * s, 1e-3f);
        EXPECT_NEAR(P().m_vel[i].y / kScale, w * along * c, 1e-3f);
    }
    EXPECT_NEAR(world->GetParticleGroupAngularVelocity(slot), 90.0f, 1e-2f);
    EXPECT_NEAR(world->GetParticleGroupCentreX(slot), 100.0f, 1e-3f);
    EXPECT_NEAR(world->GetParticleGroupVelocityX(slot), 10.0f, 1e-3f);
    EXPECT_NEAR(world->GetParticleGroupMass(slot), 3 * P().ParticleMass(), 1e-4f);
}

TEST_F(Particles, PendingShapesAsTheSettersLeaveThem) {
    // Watches the pending definition directly, before any group is made from it. The shape pointer
    // is read again after each setter, because a setter may put another shape there.
    const auto* def = &world->m_groupDef;
    world->SetParticleGroupBox(0, 20);
    const auto* box = static_cast<const b2PolygonShape*>(def->m_pShape);
    // A half width of 0 is raised to one pixel, so the polygon keeps an area. Vertex 2 of a Box2D
    // box is the corner (hx, hy).
    EXPECT_FLOAT_EQ(box->m_vertices[2].x, 1 * kScale);
    EXPECT_FLOAT_EQ(box->m_vertices[2].y, 20 * kScale);
    world->SetParticleGroupCircle(-16);
    // A negative radius counts by its size.
    EXPECT_FLOAT_EQ(def->m_pShape->m_radius, 16 * kScale);
    world->AddParticleGroupPoint(1, 1);  // not a polygon: dropped
    world->SetParticleGroupPolygon();
    for (int i = 0; i < 9; ++i) world->AddParticleGroupPoint(100.0f * std::cos(i * 0.7f), 100.0f * std::sin(i * 0.7f));
    // Box2D polygons take at most 8 vertices, so the ninth point is dropped.
    EXPECT_EQ(world->m_groupPointCount, 8);
    // Points are stored as x, y pairs in metres, so entry 14 is the x of point 7, the last one
    // kept.
    EXPECT_FLOAT_EQ(world->m_groupPoints[14], 100.0f * std::cos(7 * 0.7f) * kScale);
    // Choosing the polygon again starts an empty point list. Only the two points that follow
    // count, too few for a polygon, and so ending the group throws.
    world->SetParticleGroupPolygon();
    world->AddParticleGroupPoint(0, 0);
    world->AddParticleGroupPoint(10, 0);
    EXPECT_THROW(world->EndParticleGroup(), QBZKCException);
    // No shape at all: an empty group that reads 0.
    CPhysicsWorld bare(60, kScale);
    const int32_t slot = bare.EndParticleGroup();
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(bare.GetParticleGroupCount(slot), 0);
}

TEST_F(Particles, GroupTableGrowsJoinsKeepRangesAndStaleSlotsReadZero) {
    world->m_particles.m_radius = 1.0f;
    // The capacity after each of the seven groups. A full table grows to (capacity + 1) * 3 / 2 in
    // whole numbers: 0 to 1, 1 to 3, 3 to 6, and 6 to 10, where 21 / 2 is cut to 10.
    const int32_t capacities[] = {1, 3, 3, 6, 6, 6, 10};
    for (int32_t i = 0; i < 7; ++i) {
        EXPECT_EQ(Box(100.0f * i, 0, 10, 10), i);
        EXPECT_EQ(world->m_groupCapacity, capacities[i]) << i;
    }
    // Ending again after one begin and shape: a second group alike.
    EXPECT_EQ(world->GetParticleGroupCount(5), world->GetParticleGroupCount(6));
    const int32_t each = world->GetParticleGroupCount(0);
    ASSERT_GT(each, 0);
    // Join 0 with 3: 3's particles follow 0's; 1 and 2 move along.
    world->JoinParticleGroups(0, 3);
    EXPECT_EQ(world->GroupAt(3), nullptr);
    EXPECT_EQ(world->GetParticleGroupCount(0), 2 * each);
    // A group owns one unbroken range of the arrays, and each particle points back to its group.
    // The join has to reorder the particles to 0, 3, 1, 2, 4, so both sides are checked for the
    // moved groups and for slot 4 behind them.
    for (int32_t slot : {0, 1, 2, 4}) {
        const PhysicsParticleGroup* g = world->GroupAt(slot);
        for (int32_t i = g->m_first; i < g->m_first + g->m_count; ++i) EXPECT_EQ(P().m_group[i], g) << slot;
    }
    // A deleted group frees its slot, which the next group takes.
    world->DeleteParticleGroup(1);
    EXPECT_EQ(world->GetParticleGroupCount(1), 0);
    // Slot 3 is free too since the join; the lowest free slot is the one taken.
    EXPECT_EQ(Box(0, 0, 10, 10), 1);
    // Emptied by deletions: the record stays, reading 0, until the slot is freed.
    const PhysicsParticleGroup* g = world->GroupAt(2);
    // Deleting only marks a particle, so the range read by this loop holds still until the step
    // below.
    for (int32_t i = g->m_first; i < g->m_first + g->m_count; ++i) world->DeleteParticle(i);
    world->SetGravity(0, 0);
    Frames(1);
    EXPECT_EQ(world->GroupAt(2), g);
    EXPECT_EQ(world->GetParticleGroupCount(2), 0);
    EXPECT_EQ(world->GetParticleGroupX(2), 0.0f);
    // Out of range reads 0 and changes nothing.
    world->DeleteParticleGroup(99);
    EXPECT_EQ(world->GetParticleGroupFlags(-1), 0u);
}

TEST_F(Particles, ExportsWriteTheSelectedFieldsAndKeepThePosition) {
    world->CreateParticle(0x11, 0x00FF40, 7, 100, 200, 50, 0, 0.5f);
    world->CreateParticle(0x22, 0x0000FF, -3, 10, 20, 0, 0, 1.0f);
    IBuffer buffer(64, BUFFER_GROW, 1);
    // Starts away from 0, so that an export which ignored or moved the buffer's position would
    // show.
    buffer.Seek(0, 4);
    struct Case {
        uint32_t fields;
        int32_t first, end;
        int32_t bytes;  // written from position 4
    } cases[] = {{2 | 8, 0, 2, 24}, {31, 0, 1, 28}, {1, 1, 2, 4}, {1, 0, 3, 0}, {1, 2, 2, 0}, {1, -1, 1, 0}};
    // A particle with all fields takes 28 bytes: flags 4, position 8, velocity 8, colour 4,
    // category 4. Fields 2 | 8 take 12, so two particles give 24. The range excludes its end, and
    // one that is empty or reaches outside the two particles writes nothing.
    for (const Case& c : cases) {
        // The filler shows how far an export got: the first 0xEE after position 4 ends the written
        // part. This works as long as no exported value contains that byte.
        std::memset(buffer.m_pData, 0xEE, static_cast<size_t>(buffer.m_Size));
        world->GetParticleData(&buffer, c.fields, c.first, c.end);
        EXPECT_EQ(buffer.m_Position, 4);
        int32_t written = 0;
        while (written < 60 && buffer.m_pData[4 + written] != 0xEE) ++written;
        EXPECT_EQ(written, c.bytes) << c.fields << " " << c.first << " " << c.end;
    }
    // Every field of particle 0: flags, position, velocity, colour, category.
    world->GetParticleDataAt(0, &buffer, 31);
    uint32_t flags, colour;
    float xy[4];
    int32_t category;
    // The fields are packed without gaps from position 4: flags at 4, position and velocity
    // together at 8, colour at 24, category at 28.
    std::memcpy(&flags, buffer.m_pData + 4, 4);
    std::memcpy(xy, buffer.m_pData + 8, 16);
    std::memcpy(&colour, buffer.m_pData + 24, 4);
    std::memcpy(&category, buffer.m_pData + 28, 4);
    EXPECT_EQ(flags, 0x11u);
    EXPECT_FLOAT_EQ(xy[0], 100.0f);
    EXPECT_FLOAT_EQ(xy[1], 200.0f);
    EXPECT_FLOAT_EQ(xy[2], 50.0f);
    // Red and blue change places on export: 0x00FF40 with alpha 0.5 becomes 0x7F40FF00. Alpha
    // 127.5 is cut to 127.
    EXPECT_EQ(colour, 127u << 24 | 0x40u << 16 | 0xFFu << 8 | 0x00u);
    EXPECT_EQ(category, 7);
}

TEST_F(Particles, CategoryFlagsReachTheirCategoryOrEveryone) {
    for (int32_t category : {7, 3, 7, 0}) world->CreateParticle(1, 0, category, 0, 0, 0, 0, 1);
    // The flags are replaced, not combined: 1 becomes 8, not 9. The particles of categories 3 and
    // 0 keep theirs.
    world->SetParticleCategoryFlags(7, 8);
    EXPECT_EQ(P().m_flags, (std::vector<uint32_t>{8, 1, 8, 1}));
    // Category 0 addresses every particle, not just the one created with category 0.
    world->SetParticleCategoryFlags(0, 2);
    EXPECT_EQ(P().m_flags, (std::vector<uint32_t>{2, 2, 2, 2}));
    world->SetParticleFlags(4, 9);  // outside: nothing
    world->SetParticleFlags(1, 9);
    EXPECT_EQ(P().m_flags[1], 9u);
}

}  // namespace
