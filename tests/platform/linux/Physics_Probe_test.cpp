// Physics end to end: a headless run of the physics probe logs every body's
// place each step and every Collision event with its contact point, in two
// visits of the same room. The same scene is built here in the library
// directly and stepped as the room's world steps it (1/60 s, 10 and 10
// iterations, forces cleared); each logged body must stand within half a
// pixel of it, its angle included, in both visits, and the Collision events
// must come exactly on the steps the library solved a touching contact.
#include "support/ProbeRun.h"
#include "support/TempDir.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr int kLastFrame = 150;
constexpr double kScale = 0.1;
constexpr double kPi = 3.1415927;
// Object indexes (Probe_Physics.h).
enum : int { kGround = 3, kBall = 4, kBlock = 5, kChild = 6, kGhost = 7 };

struct Pos {
    double x, y, angle;
};
struct Log {
    std::map<std::tuple<int, int, int>, Pos> pos;  // (visit, frame, object)
    // (visit, frame, self, other) with points, first point and normal.
    std::map<std::tuple<int, int, int, int>, std::vector<double>> hits;
};

// The scene as the probe's content makes it, in creation order, in metres:
// each body's origin, angle, shape, density and what it collides with (the
// room's categories: every body meets the ground, none meets another, the
// ghost meets nothing).
struct Plain : b2ContactListener {
    b2World world{b2Vec2(0.0f, 10.0f)};
    std::map<int, b2Body*> bodies;
    std::set<int> solved;  // objects with a solved contact this step

    b2Body* Make(int object, b2BodyType type, float x, float y, float angle, const b2Shape& shape, float density,
                 uint16_t category, uint16_t mask) {
        b2BodyDef def;
        def.type = type;
        def.position.Set(x, y);
        def.angle = angle;
        def.linearDamping = def.angularDamping = 0.1f;
        def.userData.pointer = static_cast<uintptr_t>(object);
        b2Body* body = world.CreateBody(&def);
        b2FixtureDef fixture;
        fixture.shape = &shape;
        fixture.density = density;
        fixture.friction = 0.2f;
        fixture.restitution = 0.1f;
        fixture.filter.categoryBits = category;
        fixture.filter.maskBits = mask;
        body->CreateFixture(&fixture);
        bodies[object] = body;
        return body;
    }
    Plain() {
        world.SetContactListener(this);
        b2PolygonShape ground;
        const b2Vec2 corners[] = {{0, 0}, {16, 0}, {16, 1.6f}, {0, 1.6f}};
        ground.Set(corners, 4);
        Make(kGround, b2_staticBody, 4.0f, 20.0f, 0.0f, ground, 0.0f, 1, 2 | 4);
        b2CircleShape circle;
        circle.m_radius = 0.8f;
        Make(kBall, b2_dynamicBody, 6.8f, 10.8f, 0.0f, circle, 0.5f, 2, 1);
        b2PolygonShape block;
        const b2Vec2 quad[] = {{-0.8f, -0.6f}, {0.8f, -0.8f}, {0.8f, 0.8f}, {-0.6f, 0.8f}};
        block.Set(quad, 4);
        Make(kBlock, b2_dynamicBody, 12.0f, 12.0f, -30.0f * static_cast<float>(kPi) / 180.0f, block, 1.0f, 4, 1);
        Make(kChild, b2_dynamicBody, 15.8f, 8.8f, 0.0f, circle, 0.5f, 2, 1);
        b2PolygonShape box;
        box.SetAsBox(0.8f, 0.8f);
        Make(kGhost, b2_dynamicBody, 10.0f, 6.0f, 0.0f, box, 1.0f, 0, 0);
    }
    void PostSolve(b2Contact* contact, const b2ContactImpulse*) override {
        for (b2Fixture* f : {contact->GetFixtureA(), contact->GetFixtureB()})
            if (const int object = static_cast<int>(f->GetBody()->GetUserData().pointer); object != kGround)
                solved.insert(object);
    }
    void Step() {
        solved.clear();
        world.Step(1.0f / 60.0f, 10, 10);
        world.ClearForces();
    }
    // Where the room puts the instance of a body: the circles' origins are
    // 8 pixels left and up of their centres, turned with the body.
    Pos Expected(int object) const {
        const b2Body* body = bodies.at(object);
        const double a = body->GetAngle();
        double x = body->GetPosition().x / kScale, y = body->GetPosition().y / kScale;
        if (object == kBall || object == kChild) {
            x += -8.0 * std::cos(a) + 8.0 * std::sin(a);
            y += -8.0 * std::sin(a) - 8.0 * std::cos(a);
        }
        return {x, y, -a * 180.0 / kPi};
    }
};

class PhysicsProbe : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const testsupport::TempDir dir{"zentrik_physics"};
        ASSERT_TRUE(testsupport::PackProbe(dir, "--physics-probe"));
        s_status = testsupport::RunProbe(dir);
        s_log = new Log();
        std::ifstream in(dir / "log");
        for (std::string line; std::getline(in, line);) {
            const size_t at = line.find("phyprobe: ");
            if (at == std::string::npos) continue;
            std::istringstream words(line.substr(at + 10));
            std::string what;
            double visit = 0, frame = 0, object = 0;
            words >> what >> visit >> frame >> object;
            const auto v = static_cast<int>(visit), f = static_cast<int>(frame), o = static_cast<int>(object);
            if (what == "pos") {
                Pos p{};
                words >> p.x >> p.y >> p.angle;
                s_log->pos[{v, f, o}] = p;
            } else if (what == "hit") {
                double other = 0;
                words >> other;
                std::vector<double> rest(5);
                for (double& r : rest) words >> r;
                s_log->hits[{v, f, o, static_cast<int>(other)}] = rest;
            }
        }
    }
    static void TearDownTestSuite() {
        delete s_log;
        s_log = nullptr;
    }
    static inline Log* s_log = nullptr;
    static inline int s_status = -1;
};

TEST_F(PhysicsProbe, BodiesFollowThePlainLibraryRunInBothVisits) {
    ASSERT_EQ(s_status, 0);
    for (int visit = 1; visit <= 2; ++visit) {
        SCOPED_TRACE("visit " + std::to_string(visit));
        Plain plain;
        int hits = 0;
        for (int frame = 1; frame <= kLastFrame; ++frame) {
            plain.Step();
            for (int object : {kGround, kBall, kBlock, kChild, kGhost}) {
                auto it = s_log->pos.find({visit, frame, object});
                ASSERT_NE(it, s_log->pos.end()) << "frame " << frame << " object " << object;
                const Pos want = plain.Expected(object);
                EXPECT_NEAR(it->second.x, want.x, 0.5) << "frame " << frame << " object " << object;
                EXPECT_NEAR(it->second.y, want.y, 0.5) << "frame " << frame << " object " << object;
                EXPECT_NEAR(it->second.angle, want.angle, 0.5) << "frame " << frame << " object " << object;
            }
            // A Collision event exactly for each body the library solved
            // against the ground this step, with its contact on the ground's top.
            for (int object : {kBall, kBlock, kChild}) {
                auto hit = s_log->hits.find({visit, frame, object, kGround});
                ASSERT_EQ(hit != s_log->hits.end(), plain.solved.count(object) == 1)
                    << "frame " << frame << " object " << object;
                if (hit == s_log->hits.end()) continue;
                ++hits;
                const std::vector<double>& h = hit->second;
                EXPECT_GE(h[0], 1.0) << "points";
                EXPECT_NEAR(h[2], 200.0, 1.0) << "contact point y";
                EXPECT_NEAR(h[3], 0.0, 1e-3) << "normal x";
                EXPECT_NEAR(std::fabs(h[4]), 1.0, 1e-3) << "normal y";
            }
        }
        EXPECT_GT(hits, 30) << "the three bodies rest on the ground";
        EXPECT_GT(s_log->pos[std::make_tuple(visit, kLastFrame, int(kGhost))].y, 240.0) << "the ghost fell through the ground";
        EXPECT_LT(s_log->pos[std::make_tuple(visit, kLastFrame, int(kChild))].y, 200.0) << "the child meets the ground as its parent does";
    }
}

}  // namespace
