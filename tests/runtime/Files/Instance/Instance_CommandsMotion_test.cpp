// Place and move commands against solid and non-solid neighbours: contact,
// outside, bounce in both modes, snapping, random places, wrapping,
// distances, move_and_collide and the path start and end built-ins.
#include "runtime/Files/Instance/CollisionTestSupport.h"
#include "runtime/Files/Object/ObjectTestSupport.h"

#include "Code/Code_Function.h"
#include "Function/Function_GameMotion.h"
#include "Base/Random.h"
#include "Instance/Instance_Collision.h"
#include "Instance/Instance_Motion.h"
#include "Path/Path_Class.h"
#include "Path/Path_Main.h"
#include "support/BuiltinCall.h"

#include <cmath>
#include <string>
#include <vector>

namespace objtest {
namespace {

RValue Num(double d) {
    RValue v;
    v.val = d;
    v.flags = 0;
    v.kind = KIND_NUMBER;
    return v;
}

// o_Mover (0), o_Wall (1, solid) and o_Ghost (2, not solid): 10 x 10 boxes.
struct Moves : World {
    void SetUp() override {
        World::SetUp();
        Collision_ResetTree();
        g_CollisionAllTracked = false;
        const int32_t box = colltest::MaskSprite({}, 0, 0, SPRITE_COLLISION_BOX, 10, 10);
        Pack::Object mover, wall, ghost;
        mover.name = "o_Mover";
        mover.sprite = box;
        wall.name = "o_Wall";
        wall.sprite = box;
        wall.solid = true;
        ghost.name = "o_Ghost";
        ghost.sprite = box;
        ASSERT_TRUE(LoadObjects({mover, wall, ghost}));
        ObjectLists();
        m_room->m_width = 640;
        m_room->m_height = 480;
        m_self = m_room->CreateInstance(0, 0, 0);
    }
    void TearDown() override {
        World::TearDown();
        Collision_ResetTree();
        g_CollisionAllTracked = false;
    }
    CInstance* Wall(float x, float y) { return m_room->CreateInstance(1, x, y); }
    bool FreeAt(float x, float y) { return Command_PlaceFree(m_self, x, y); }
    void Put(float x, float y) { m_self->SetPosition(x, y); }

    std::string Call(BuiltinFunction f, std::vector<RValue> args, testbuiltins::Result* out = nullptr) {
        testbuiltins::Result result;
        const std::string error = testbuiltins::ErrorOf(
            [&] { f(result.v, m_self, m_self, static_cast<int>(args.size()), args.data()); });
        for (RValue& a : args) RValue_Free(&a);
        if (out) *out = std::move(result);
        return error;
    }

    CInstance* m_self = nullptr;
};

TEST_F(Moves, ContactStopsAtTheLastFreePlaceAndOutsideLeavesAWall) {
    Wall(50, 0);
    Command_MoveContact(m_self, false, 0, 0);
    EXPECT_TRUE(FreeAt(m_self->i_x, 0));
    EXPECT_FALSE(FreeAt(m_self->i_x + 1, 0));
    EXPECT_GT(m_self->i_x, 35);

    // Starting inside a wall nothing moves; outside moves at most its maximum.
    Put(48, 0);
    Command_MoveContact(m_self, false, 0, 0);
    Command_MoveContact(m_self, true, 0, 0);
    EXPECT_EQ(m_self->i_x, 48);
    Command_MoveOutside(m_self, false, 90, 3);
    EXPECT_EQ(m_self->i_y, -3);
    Command_MoveOutside(m_self, false, 0, 0);
    EXPECT_TRUE(FreeAt(m_self->i_x, m_self->i_y));
    const float x = m_self->i_x;
    Command_MoveOutside(m_self, false, 0, 0);  // already outside: stays
    EXPECT_EQ(m_self->i_x, x);

    // Open space: 1000 unit steps at most; a maximum of 2.5 rounds to 2.
    Put(0, 200);
    Command_MoveContact(m_self, false, 180, 0);
    EXPECT_EQ(m_self->i_x, -1000);
    Command_MoveContact(m_self, false, 0, 2.5f);
    EXPECT_EQ(m_self->i_x, -998);
}

TEST_F(Moves, ContactAllSeesInstancesThatAreNotSolid) {
    m_room->CreateInstance(2, 30, 0);
    Command_MoveContact(m_self, false, 0, 40);
    EXPECT_EQ(m_self->i_x, 40);  // the ghost is no obstacle
    Put(0, 0);
    Command_MoveContact(m_self, true, 0, 40);
    EXPECT_LT(m_self->i_x, 30);
}

TEST_F(Moves, SimpleBounceReversesTheBlockedComponents) {
    struct Case {
        const char* what;
        std::vector<std::pair<float, float>> walls;
        float hspeed, vspeed;
        float wantH, wantV;
    } cases[] = {
        {"into a vertical wall", {{14, -20}, {14, -10}, {14, 0}, {14, 10}, {14, 20}}, 5, 3, -5, 3},
        {"into a floor", {{-20, 14}, {-10, 14}, {0, 14}, {10, 14}, {20, 14}}, 3, 5, 3, -5},
        {"into a corner", {{14, 14}}, 5, 5, -5, -5},
        {"into an inner corner", {{14, 0}, {0, 14}, {14, 14}}, 5, 5, -5, -5},
        {"through open space", {}, 5, 5, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CInstance*> walls;
        for (auto [x, y] : c.walls) walls.push_back(Wall(x, y));
        Put(0, 0);
        m_self->SetHspeed(c.hspeed);
        m_self->SetVspeed(c.vspeed);
        Command_MoveBounce(m_self, false, false);
        EXPECT_FLOAT_EQ(m_self->i_hspeed, c.wantH);
        EXPECT_FLOAT_EQ(m_self->i_vspeed, c.wantV);
        for (CInstance* w : walls) m_room->DeleteInstance(w);
    }
}

TEST_F(Moves, AdvancedBounceTurnsOffAWallAndLeavesFreeMotionAlone) {
    m_self->SetDirection(0);
    m_self->SetSpeed(4);
    Command_MoveBounce(m_self, true, false);
    EXPECT_FLOAT_EQ(m_self->i_direction, 0);

    for (float y = -60; y <= 60; y += 10) Wall(12, y);
    Command_MoveBounce(m_self, true, false);
    EXPECT_NEAR(m_self->i_direction, 180, 0.001);
    EXPECT_FLOAT_EQ(m_self->i_speed, 4);

    // Inside a wall: back to the previous position, and the bounce is forced.
    m_self->i_xprevious = 0;
    m_self->i_yprevious = 0;
    Put(15, 0);
    m_self->SetDirection(0);
    Command_MoveBounce(m_self, true, false);
    EXPECT_EQ(m_self->i_x, 0);
    EXPECT_NEAR(m_self->i_direction, 180, 0.001);
}

TEST_F(Moves, SnapsRandomPlacesAndWrap) {
    Put(23, 37);
    EXPECT_FALSE(Motion_PlaceSnapped(m_self, 16, 16));
    EXPECT_TRUE(Motion_PlaceSnapped(m_self, 0, 0));
    Command_MoveSnap(m_self, 16, 0);
    EXPECT_EQ(m_self->i_x, 16);
    EXPECT_EQ(m_self->i_y, 37);
    Put(24, 40);
    Command_MoveSnap(m_self, 16, 16);  // 1.5 and 2.5 round to even
    EXPECT_EQ(m_self->i_x, 32);
    EXPECT_EQ(m_self->i_y, 32);
    EXPECT_TRUE(Motion_PlaceSnapped(m_self, 16, 8));

    Random_SetSeed(7);
    for (int i = 0; i < 20; ++i) {
        Motion_MoveRandom(m_self, 16, 16);
        EXPECT_EQ(std::fmod(m_self->i_x, 16.0f), 0.0f);
        EXPECT_EQ(std::fmod(m_self->i_y, 16.0f), 0.0f);
        EXPECT_GE(m_self->i_x, 0);
        EXPECT_LE(m_self->i_x, 630);
        EXPECT_TRUE(FreeAt(m_self->i_x, m_self->i_y));
    }
    // A room full of walls: no try is free and the instance stays.
    for (float x = 0; x < 640; x += 10)
        for (float y = 0; y < 480; y += 10) Wall(x, y);
    Put(-100, -100);
    Motion_MoveRandom(m_self, 0, 0);
    EXPECT_EQ(m_self->i_x, -100);

    Put(-1, 500);
    Motion_MoveWrap(m_self, true, false, 0);
    EXPECT_EQ(m_self->i_x, 639);
    EXPECT_EQ(m_self->i_y, 500);
    Motion_MoveWrap(m_self, false, true, 10);  // beyond 480 + 10: up by 480 + 20
    EXPECT_EQ(m_self->i_y, 0);
    Put(5, -11);
    Motion_MoveWrap(m_self, true, true, 10);
    EXPECT_EQ(m_self->i_y, 489);
    EXPECT_EQ(m_self->i_x, 5);
}

TEST_F(Moves, MotionAndDistances) {
    Motion_Set(m_self, 90, 3);
    EXPECT_FLOAT_EQ(m_self->i_vspeed, -3);
    Motion_Add(m_self, 0, 4);
    EXPECT_FLOAT_EQ(m_self->i_speed, 5);
    Command_MoveTowardsPoint(m_self, 30, 40, 10);
    EXPECT_FLOAT_EQ(m_self->i_hspeed, 6);
    EXPECT_FLOAT_EQ(m_self->i_vspeed, 8);

    EXPECT_EQ(Motion_DistanceToPoint(m_self, 5, 5), 0);
    EXPECT_NEAR(Motion_DistanceToPoint(m_self, m_self->i_bbox.right + 3, m_self->i_bbox.bottom + 4), 5, 1e-9);
    EXPECT_EQ(Motion_DistanceToObject(m_self, m_self, 1), 1000000);
    EXPECT_EQ(Motion_DistanceToObject(m_self, m_self, 0), 1000000);  // only self
    CInstance* w = Wall(0, 0);
    w->SetPosition(m_self->i_bbox.right + 30, m_self->i_bbox.top - (w->i_bbox.bottom - w->i_bbox.top) - 40);
    EXPECT_FLOAT_EQ(static_cast<float>(Motion_DistanceToObject(m_self, m_self, 1)), 50);
}

TEST_F(Moves, MoveAndCollideSlidesAlongWallsAndRecordsWhatItMet) {
    // One wall 10 wide and 400 high.
    CInstance* wall = Wall(20, -200);
    wall->SetImageYScale(40);
    // Straight into the wall: the slide candidates also advance, so it stops
    // short and the wall is recorded once.
    testbuiltins::Result met;
    EXPECT_EQ(Call(F_MoveAndCollide, {Num(40), Num(0), Num(1)}, &met), "");
    ASSERT_EQ(met.Kind(), KIND_ARRAY);
    ASSERT_EQ(met.v.pArray->m_length, 1);
    EXPECT_EQ(met.v.pArray->m_pArray[0].v32, wall->i_id);
    EXPECT_LT(m_self->i_x, 20);
    EXPECT_TRUE(FreeAt(m_self->i_x, m_self->i_y));

    // Diagonally into it: slides along.
    Put(0, 0);
    Call(F_MoveAndCollide, {Num(40), Num(40), Num(1), Num(8)});
    EXPECT_LT(m_self->i_x, 20);
    EXPECT_GT(m_self->i_y, 25);

    // A wall open only above: without a slide direction the mover slides up
    // round it; a slide direction of (0, 1) only slides downwards; a
    // vertical limit of 0 keeps y.
    m_room->DeleteInstance(wall);
    wall = Wall(20, -5);
    wall->SetImageYScale(20);
    Put(0, 0);
    Call(F_MoveAndCollide, {Num(40), Num(0), Num(1), Num(8)});
    EXPECT_LT(m_self->i_y, -14);
    Put(0, 0);
    Call(F_MoveAndCollide, {Num(40), Num(0), Num(1), Num(8), Num(0), Num(1)});
    EXPECT_GE(m_self->i_y, 0);
    Put(0, 0);
    Call(F_MoveAndCollide, {Num(40), Num(0), Num(1), Num(8), Num(0), Num(0), Num(-1), Num(0)});
    EXPECT_EQ(m_self->i_y, 0);

    // Inside an obstacle, or with noone: no movement and an empty array.
    Put(22, 10);
    EXPECT_EQ(Call(F_MoveAndCollide, {Num(-30), Num(0), Num(1)}, &met), "");
    EXPECT_EQ(met.v.pArray->m_length, 0);
    EXPECT_EQ(m_self->i_x, 22);
    Put(-50, 0);
    Call(F_MoveAndCollide, {Num(-30), Num(0), Num(-4)}, &met);
    EXPECT_EQ(m_self->i_x, -50);
    Call(F_MoveAndCollide, {Num(-30), Num(0), Num(1)}, &met);
    EXPECT_EQ(m_self->i_x, -80);
    EXPECT_EQ(met.v.pArray->m_length, 0);
}

TEST_F(Moves, CommandsRefuseASelfThatIsNotAnInstance) {
    const std::string message = "current self is not an instance";
    EXPECT_EQ(testbuiltins::ErrorOf([] { Command_MoveContact(nullptr, false, 0, 0); }), message);
    EXPECT_EQ(testbuiltins::ErrorOf([] { Command_MoveBounce(nullptr, true, false); }), message);
    EXPECT_EQ(testbuiltins::ErrorOf([] { Command_MoveSnap(nullptr, 1, 1); }), message);
    RValue args[3] = {Num(1), Num(1), Num(1)};
    testbuiltins::Result r;
    EXPECT_EQ(testbuiltins::ErrorOf([&] { F_MoveAndCollide(r.v, nullptr, nullptr, 3, args); }),
              "Error:: move_and_collide::current self is not an instance");
    EXPECT_EQ(testbuiltins::ErrorOf([&] { F_PathEnd(r.v, nullptr, nullptr, 0, nullptr); }),
              "path_end :: function cannot be called from outside the scope of an instance");
}

TEST_F(Moves, PathStartFollowsAndPathEndStops) {
    Path_Init();
    const int32_t path = Path_Add();
    Path_GetData(path)->SetClosed(false);
    Path_GetData(path)->AddPoint(100, 100, 100);
    Path_GetData(path)->AddPoint(200, 100, 100);
    EXPECT_EQ(Call(F_PathStart, {Num(path), Num(5), Num(0), Num(1)}), "");
    EXPECT_EQ(m_self->i_x, 100);
    EXPECT_EQ(m_self->pPath->i_pathindex, path);
    m_self->AdvancePath();
    EXPECT_FLOAT_EQ(m_self->i_x, 105);
    EXPECT_EQ(Call(F_PathEnd, {}), "");
    EXPECT_EQ(m_self->pPath->i_pathindex, -1);
    EXPECT_EQ(Call(F_PathEnd, {}), "");
    EXPECT_NE(Call(F_PathStart, {Num(9), Num(5), Num(0), Num(1)}).find("invalid reference to (path) - requested 9"),
              std::string::npos);
    Path_Init();
}

}  // namespace
}  // namespace objtest
