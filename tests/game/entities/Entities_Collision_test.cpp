// Hitboxes, the pool of collision records and the box tests, called in the
// running game on owners made as plain structs (a position and a velocity).
#include "game/entities/EntitiesTestSupport.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

using namespace entitiestest;

// Calls the game's collision scripts directly and compares their answers with numbers worked out
// by hand. Box builds an owner struct and a hitbox that refers to it, the box tests take two such
// boxes and write what they find into a collision record, and the checks read that record back.
// The velocity belongs to the owner, so a script that changes it is seen through the box. Most
// tests make their own record with New; the pool test borrows records through Event, where old
// contents remain.
struct HarnessEntitiesCollision : ::testing::Test {
    GameHarness game{{{"ZENTRIK_START_STATE", "TestEntitiesState 0 3"}, {"ZENTRIK_BUS_LOG", "1"}}, "-noaudio"};
    void SetUp() override {
        ASSERT_TRUE(game.Started()) << game.Error();
        game.Frames(3);
    }
    // An owner at (x, y) moving at (vx, vy) and a w x h box at its origin.
    Value Box(double x, double y, double w, double h, double vx = 0, double vy = 0) {
        Value owner = game.Call("json_parse", {Value::String("{}")});
        Set(game, owner, "x", Value(x));
        Set(game, owner, "y", Value(y));
        Set(game, owner, "mVel", New(zkc_Script_Vec2_code, {Value(vx), Value(vy)}));
        Value box = New(zkc_Script_Hitbox_code, {owner});
        // The first two arguments place the box relative to its owner; with zeros its left and top
        // edges are the owner's x and y.
        Method(game, box, "Init", {Value(0.0), Value(0.0), Value(w), Value(h)});
        return box;
    }
    // Returns the owner's own vector, not a copy, so a later call shows what resolve_swept_aabb
    // did to it.
    Value Vel(const Value& box) { return game.Member(game.Member(box, "_obj"), "mVel"); }
    Value Event() { return Script(zkc_Script_get_collision_event); }
};

TEST_F(HarnessEntitiesCollision, HitboxesComeFromThePackedSpriteBoxesAndFollowTheirOwner) {
    Value saw = Create(game, obj::o_Saw, 100, 50);
    Value boxes = game.Member(saw, "mHitboxs");
    ASSERT_EQ(game.Call("ds_list_size", {boxes}).Real(), 2);
    const std::pair<int, zk::SpriteId> kBoxes[] = {{0, spr::s_SawSawblade}, {1, spr::s_SawDangerBox}};
    for (auto [index, sprite] : kBoxes) {
        Value box = game.Call("ds_list_find_value", {boxes, Value(static_cast<double>(index))});
        auto sprite1 = [&](const char* f) { return game.Call(f, {sprite.AsValue()}).Real(); };
        // The sprite's box is measured from the sprite's corner, while a hitbox is placed from the
        // owner's position, which is the sprite's origin. Subtracting the origin's offset turns
        // one into the other.
        const double left = sprite1("sprite_get_bbox_left") - sprite1("sprite_get_xoffset");
        const double top = sprite1("sprite_get_bbox_top") - sprite1("sprite_get_yoffset");
        // The right edge of a sprite's box is its last pixel, hence the + 1: a box from 2 to 9 is
        // 8 wide. GetRight then gives the edge just past that pixel.
        const double w = sprite1("sprite_get_bbox_right") - sprite1("sprite_get_bbox_left") + 1;
        EXPECT_EQ(VX(game, box, "_pos"), left) << index;
        EXPECT_EQ(VY(game, box, "_pos"), top) << index;
        EXPECT_EQ(VX(game, box, "dim"), w) << index;
        EXPECT_EQ(Method(game, box, "GetLeft").Real(), 100 + left) << index;
        EXPECT_EQ(Method(game, box, "GetRight").Real(), 100 + left + w) << index;
        // Moving the owner moves the box.
        Set(game, saw, "x", Value(105.0));
        Set(game, saw, "y", Value(47.0));
        EXPECT_EQ(Method(game, box, "GetLeft").Real(), 105 + left) << index;
        EXPECT_EQ(Method(game, box, "GetTop").Real(), 47 + top) << index;
        // The second box is checked against an owner at (100, 50) too, so the saw has to go back.
        Set(game, saw, "x", Value(100.0));
        Set(game, saw, "y", Value(50.0));
    }
    // The dangerous box lies inside the blade's.
    Value blade = game.Call("ds_list_find_value", {boxes, Value(0.0)});
    Value danger = game.Call("ds_list_find_value", {boxes, Value(1.0)});
    EXPECT_LT(VX(game, danger, "dim"), VX(game, blade, "dim"));
}

TEST_F(HarnessEntitiesCollision, RecordsAreLentUnclearedAndThePoolDoublesWhenUsedUp) {
    Value fresh = New(zkc_Script_CollisionEvent_code);
    EXPECT_EQ(game.Member(fresh, "contactTime").Real(), 0);
    EXPECT_EQ(VX(game, fresh, "contactNormal"), 0);
    EXPECT_EQ(game.Member(fresh, "thisHitbox").Real(), -4);
    EXPECT_EQ(game.Member(fresh, "otherHitbox").Real(), -4);
    // Even a hit that only touches has depth 0, so -1 marks a record no discrete test has filled
    // in.
    EXPECT_EQ(game.Member(fresh, "collisionDepth").Real(), -1);

    game.Frames(1);  // the pool rewound
    Value pool = game.Global("CollisionEventPool");
    Value first = Event();
    Set(game, first, "contactTime", Value(0.75));
    // With the first record this makes 501 loans in one frame, one more than 500, so the pool has
    // to double to 1000.
    for (int i = 1; i < 501; ++i) Event();
    EXPECT_EQ(game.Member(pool, "size").Real(), 1000);
    game.Frames(1);
    Value again = Event();
    // After the rewind the same object is lent again, still with its 0.75, and growing the pool
    // has not displaced it. A borrower must therefore not keep a record past the frame, nor read a
    // field that its own test did not write.
    EXPECT_EQ(again.pObj, first.pObj);
    EXPECT_EQ(game.Member(again, "contactTime").Real(), 0.75);
}

// discrete_aabb: boxes by left, top, width, height; a is the first. One
// record passed as both boxes counts a as the first on both axes.
TEST_F(HarnessEntitiesCollision, DiscreteTestsFindTheShallowerAxisWithTiesToY) {
    // The depth is the overlap on the shallower axis, and the normal points from b towards a. For
    // a at (0, 0) and b at (7, 5), both 10 by 10, the overlaps are 10 - 7 = 3 and 10 - 5 = 5, so x
    // is chosen with depth 3, and the normal is -1 because a is on the left. Edges that only touch
    // count as a hit of depth 0.
    struct Case {
        const char* what;
        double a[4], b[4];
        bool hit;
        double depth, nx, ny;
        bool same = false;  // b is a's own record (b unused)
    } cases[] = {
        {"touching side by side", {0, 0, 10, 10}, {10, 0, 10, 10}, true, 0, -1, 0},
        {"3 across, 5 down", {0, 0, 10, 10}, {7, 5, 10, 10}, true, 3, -1, 0},
        {"4 and 4: y wins", {0, 0, 10, 10}, {6, 6, 10, 10}, true, 4, 0, -1},
        {"equal left edges: b counts as the left box", {0, 0, 10, 10}, {0, 2, 4, 20}, true, 4, 1, 0},
        {"a below b", {0, 8, 10, 10}, {2, 0, 10, 10}, true, 2, 0, 1},
        {"apart", {0, 0, 10, 10}, {10.1, 0, 10, 10}, false, 0, 0, 0},
        {"one square record as both boxes: y", {0, 0, 10, 10}, {}, true, 10, 0, -1, true},
        {"one narrow record as both boxes: x", {0, 0, 4, 10}, {}, true, 4, -1, 0, true},
    };
    for (const Case& c : cases) {
        // The two velocities differ on both axes, so a record that swapped thisVel and otherVel
        // would fail the checks below.
        Value a = Box(c.a[0], c.a[1], c.a[2], c.a[3], 5, 0);
        Value b = c.same ? a : Box(c.b[0], c.b[1], c.b[2], c.b[3], 0, -7);
        Value event = New(zkc_Script_CollisionEvent_code);
        ASSERT_EQ(static_cast<bool>(Script(zkc_Script_discrete_aabb, {a, b, event})), c.hit) << c.what;
        if (!c.hit) continue;
        EXPECT_EQ(game.Member(event, "collisionDepth").Real(), c.depth) << c.what;
        EXPECT_EQ(VX(game, event, "contactNormal"), c.nx) << c.what;
        EXPECT_EQ(VY(game, event, "contactNormal"), c.ny) << c.what;
        EXPECT_EQ(game.Member(event, "contactTime").Real(), 0) << c.what;  // not written
        // Compares the objects themselves: the record must refer to the very hitbox passed in, not
        // to an equal one.
        EXPECT_EQ(game.Member(event, "thisHitbox").pObj, a.pObj) << c.what;
        EXPECT_EQ(VX(game, event, "thisVel"), 5) << c.what;
        EXPECT_EQ(VX(game, event, "otherVel"), c.same ? 5 : 0) << c.what;
        EXPECT_EQ(VY(game, event, "otherVel"), c.same ? 0 : -7) << c.what;
    }
}

TEST_F(HarnessEntitiesCollision, SweptTestsReportTheContactTimeWithinTheStepOnly) {
    // The contact time is a fraction of the step, not seconds. A gap of 10 at speed 100 over 0.2 s
    // is crossed after 10 / 20 = 0.5 of the step. Over 0.05 s the box moves only 5, which gives 10
    // / 5 = 2, past the end of the step, so the answer is false. The record still receives that 2
    // and the normal, so the returned answer must be looked at before the record.
    struct Case {
        const char* what;
        double a[4], av[2], b[4], bv[2], dt;
        bool result;
        double time, nx, ny;  // NAN: not checked
    } cases[] = {
        {"reaches the face halfway", {0, 0, 10, 10}, {100, 0}, {20, 0, 10, 10}, {0, 0}, 0.2, true, 0.5, -1, 0},
        {"would reach it in two steps", {0, 0, 10, 10}, {100, 0}, {20, 0, 10, 10}, {0, 0}, 0.05, false, 2, -1, 0},
        {"falling onto a floor", {0, 0, 10, 10}, {0, 200}, {-20, 15, 50, 10}, {0, 0}, 0.05, true, 0.5, 0, -1},
        {"rising into a ceiling", {0, 20, 10, 10}, {0, -100}, {0, 0, 10, 10}, {0, 0}, 0.2, true, 0.5, 0, 1},
        {"both moving alike", {0, 0, 10, 10}, {30, 0}, {5, 0, 10, 10}, {30, 0}, 0.2, false, NAN, NAN, NAN},
        {"inside: behind the start", {2, 2, 4, 4}, {10, 0}, {0, 0, 10, 10}, {0, 0}, 0.2, false, NAN, NAN, NAN},
        {"a paused step", {0, 0, 10, 10}, {100, 0}, {20, 0, 10, 10}, {0, 0}, 0, false, NAN, NAN, NAN},
    };
    for (const Case& c : cases) {
        Value a = Box(c.a[0], c.a[1], c.a[2], c.a[3], c.av[0], c.av[1]);
        Value b = Box(c.b[0], c.b[1], c.b[2], c.b[3], c.bv[0], c.bv[1]);
        Value event = New(zkc_Script_CollisionEvent_code);
        EXPECT_EQ(static_cast<bool>(Script(zkc_Script_swept_aabb, {a, Vel(a), b, Vel(b), Value(c.dt), event})), c.result)
            << c.what;
        if (!std::isnan(c.time)) { EXPECT_NEAR(game.Member(event, "contactTime").Real(), c.time, 1e-9) << c.what; }
        if (!std::isnan(c.nx)) { EXPECT_EQ(VX(game, event, "contactNormal"), c.nx) << c.what; }
        if (!std::isnan(c.ny)) { EXPECT_EQ(VY(game, event, "contactNormal"), c.ny) << c.what; }
    }
    // Only the discrete test reports a box inside a box.
    Value inner = Box(2, 2, 4, 4, 10, 0), outer = Box(0, 0, 10, 10);
    Value event = New(zkc_Script_CollisionEvent_code);
    // The moving box is reduced to its centre, (4, 4), and the other box grows by half its size on
    // each side, to the corners (-2, -2) and (12, 12). The ray moves 2 in x, so it met the left
    // side at (-2 - 4) / 2 = -3 steps. The ray test accepts such a time before the start; the
    // swept test above refuses it for the same boxes.
    EXPECT_TRUE(static_cast<bool>(Script(zkc_Script_ray_aabb2,
                                         {New(zkc_Script_Vec2_code, {Value(4.0), Value(4.0)}), Vel(inner), Value(0.2),
                                          New(zkc_Script_Vec2_code, {Value(-2.0), Value(-2.0)}),
                                          New(zkc_Script_Vec2_code, {Value(12.0), Value(12.0)}), event})));
    EXPECT_LT(game.Member(event, "contactTime").Real(), 0);
    EXPECT_TRUE(static_cast<bool>(Script(zkc_Script_discrete_aabb, {inner, outer, event})));
}

// Plain hitboxes take a direct way through the swept test; a box whose edge
// method is bound to it (the same edges) takes the scripted way. Both must
// give the same answer and the same record bit for bit, on a grid of
// touching, grazing, corner, slab-edge, paused and same-speed cases.
TEST_F(HarnessEntitiesCollision, TheDirectSweptTestEqualsTheScriptedOneBitForBit) {
    auto bound = [&](const Value& box) {
        Value edge = game.Member(box, "GetLeft");
        // Binding changes the box's struct itself, so callers may ignore the returned value. The
        // edge function stays the same, and only its being bound selects the scripted way.
        Set(game, box, "GetLeft", game.Call("method", {box, edge}));
        return box;
    };
    // Ordinary comparison treats 0 and -0 as equal and NaN as different from itself. Comparing the
    // bits tells the zeros apart and lets equal NaNs match.
    auto bits = [](double d) {
        uint64_t u;
        std::memcpy(&u, &d, sizeof u);
        return u;
    };
    // Against a 10 by 10 box at the origin, columns -10 and 10 touch its sides, 5 overlaps it and
    // 12.5 leaves a gap of 2.5; the rows do the same below it. With six speeds and three steps
    // this makes 4 * 3 * 6 * 3 = 216 cases.
    const double columns[] = {-10, 5, 10, 12.5}, rows[] = {0, 10, 12.5};
    const double speeds[][2] = {{0, 0}, {100, 0}, {0, -60}, {30, 30}, {-45, 15.5}, {1e-12, 0}};
    const double steps[] = {0, 1.0 / 60, 1};
    int cases = 0, hits = 0;
    for (double bx : columns)
        for (double by : rows)
            for (const auto& v : speeds)
                for (double dt : steps) {
                    const std::string what = std::to_string(bx) + "," + std::to_string(by) + " v " +
                                             std::to_string(v[0]) + "," + std::to_string(v[1]) + " dt " + std::to_string(dt);
                    Value results[2], events[2];
                    for (int scripted = 0; scripted < 2; ++scripted) {
                        // Both passes build new boxes, so nothing the first one did can reach the
                        // second.
                        Value a = Box(0, 0, 10, 10, v[0], v[1]), b = Box(bx, by, 10, 5);
                        if (scripted) bound(b);
                        events[scripted] = New(zkc_Script_CollisionEvent_code);
                        // Starting from values a new record does not have also shows which fields
                        // are left alone: if only one way wrote a field, the two records would
                        // differ.
                        SetVec(game, events[scripted], "contactNormal", 0.25, 0.5);
                        Set(game, events[scripted], "contactTime", Value(7.0));
                        results[scripted] =
                            Script(zkc_Script_swept_aabb, {a, Vel(a), b, Vel(b), Value(dt), events[scripted]});
                    }
                    ASSERT_EQ(static_cast<bool>(results[0]), static_cast<bool>(results[1])) << what;
                    EXPECT_EQ(bits(game.Member(events[0], "contactTime").Real()),
                              bits(game.Member(events[1], "contactTime").Real())) << what;
                    EXPECT_EQ(bits(VX(game, events[0], "contactNormal")), bits(VX(game, events[1], "contactNormal"))) << what;
                    EXPECT_EQ(bits(VY(game, events[0], "contactNormal")), bits(VY(game, events[1], "contactNormal"))) << what;
                    // Each pass has its own boxes, so the objects cannot be the same. The kind of
                    // value still tells whether both ways stored a hitbox or both left the field
                    // unset.
                    EXPECT_EQ(game.Member(events[0], "thisHitbox").Kind(), game.Member(events[1], "thisHitbox").Kind()) << what;
                    ++cases;
                    hits += static_cast<bool>(results[0]);
                }
    // For 216 cases the bounds are more than 10 and fewer than 108 hits, so a test that gave one
    // constant answer could not pass.
    EXPECT_GT(hits, cases / 20);  // the grid reaches both answers
    EXPECT_LT(hits, cases / 2);
}

// Both axes are entered at (5 - 0) / 10 = 0.5, so neither comes later to decide the side that was
// hit, and the normal is not written. In a lent record it would be whatever the last user left
// there.
TEST_F(HarnessEntitiesCollision, ACornerHitKeepsTheNormalTheRecordHeld) {
    Value event = New(zkc_Script_CollisionEvent_code);
    SetVec(game, event, "contactNormal", 0.25, 0.5);
    // From (0, 0) along (10, 10) into the box from (5, 5): both slabs at t 0.5.
    Value hit = Script(zkc_Script_ray_aabb2,
                       {New(zkc_Script_Vec2_code, {Value(0.0), Value(0.0)}), New(zkc_Script_Vec2_code, {Value(10.0), Value(10.0)}),
                        Value(1.0), New(zkc_Script_Vec2_code, {Value(5.0), Value(5.0)}),
                        New(zkc_Script_Vec2_code, {Value(8.0), Value(8.0)}), event});
    EXPECT_TRUE(static_cast<bool>(hit));
    EXPECT_EQ(game.Member(event, "contactTime").Real(), 0.5);
    EXPECT_EQ(VX(game, event, "contactNormal"), 0.25);
    EXPECT_EQ(VY(game, event, "contactNormal"), 0.5);
    // A ray along a slab's edge: NaN times, no hit.
    EXPECT_FALSE(static_cast<bool>(Script(
        zkc_Script_ray_aabb2, {New(zkc_Script_Vec2_code, {Value(5.0), Value(0.0)}), New(zkc_Script_Vec2_code, {Value(0.0), Value(10.0)}),
                               Value(1.0), New(zkc_Script_Vec2_code, {Value(5.0), Value(5.0)}),
                               New(zkc_Script_Vec2_code, {Value(8.0), Value(8.0)}), event})));
}

// On a hit, the velocity along the normal loses the part of the step after the contact, and 0.1 is
// added along the normal. At time 0 that leaves 200 - 200 - 0.1 = -0.1, at time 0.5 it leaves 100
// - 50 - 0.1 = 49.9. The other axis is untouched, so a box slides along a floor at its full 30.
TEST_F(HarnessEntitiesCollision, ResolveCutsTheVelocityAtTheContactAndDeflectMirrorsIt) {
    // Landing on a floor at t 0: (30, 200) keeps x, y becomes -0.1.
    Value a = Box(0, 0, 10, 10, 30, 200), floor = Box(-50, 10, 200, 10);
    Value event = New(zkc_Script_CollisionEvent_code);
    EXPECT_TRUE(static_cast<bool>(Script(zkc_Script_resolve_swept_aabb, {a, Vel(a), floor, Vel(floor), Value(0.02), event})));
    EXPECT_NEAR(game.Member(Vel(a), "x").Real(), 30, 1e-12);
    EXPECT_NEAR(game.Member(Vel(a), "y").Real(), -0.1, 1e-12);
    // Into a wall face at t 0.5: 100 - 50 - 0.1.
    Value b = Box(0, 0, 10, 10, 100, 0), wall = Box(20, 0, 10, 10);
    EXPECT_TRUE(static_cast<bool>(Script(zkc_Script_resolve_swept_aabb, {b, Vel(b), wall, Vel(wall), Value(0.2), event})));
    EXPECT_NEAR(game.Member(Vel(b), "x").Real(), 49.9, 1e-12);
    // No hit leaves the velocity.
    Value c = Box(0, 0, 10, 10, -100, 0);
    // This box moves away from the wall, so the contact lies before the start of the step and
    // there is nothing to cut.
    EXPECT_FALSE(static_cast<bool>(Script(zkc_Script_resolve_swept_aabb, {c, Vel(c), wall, Vel(wall), Value(0.2), event})));
    EXPECT_EQ(game.Member(Vel(c), "x").Real(), -100);

    // The part of the velocity along the normal is reversed and the rest kept, with no loss of
    // speed: (40, -80) against a normal of (0, 1) has -80 along it, and -80 + 2 * 80 = 80.
    struct Case {
        double v[2], n[2], out[2];
    } deflections[] = {{{40, -80}, {0, 1}, {40, 80}}, {{100, 50}, {-1, 0}, {-100, 50}}, {{7, 3}, {0, -1}, {7, -3}}};
    for (const Case& d : deflections) {
        Value v = New(zkc_Script_Vec2_code, {Value(d.v[0]), Value(d.v[1])});
        // The vector is changed in place, which is why the checks read v and not a returned value.
        Script(zkc_Script_deflect_about_normal, {v, New(zkc_Script_Vec2_code, {Value(d.n[0]), Value(d.n[1])})});
        EXPECT_EQ(game.Member(v, "x").Real(), d.out[0]);
        EXPECT_EQ(game.Member(v, "y").Real(), d.out[1]);
    }
}

}  // namespace
