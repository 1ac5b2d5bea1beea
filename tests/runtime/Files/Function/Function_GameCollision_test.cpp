/*
 * Checks the collision, place and position built-ins by calling their functions directly against a
 * small room of three instances. The fixture builds that room anew for each test, Call turns a
 * result or a raised error into one string, and the tests compare those strings or look at the
 * instances afterwards. The collision tree and the tracking flag are global, so the fixture resets
 * them before it fills a room and again after the world is torn down.
 */
#include "runtime/Files/Instance/CollisionTestSupport.h"
#include "runtime/Files/Object/ObjectTestSupport.h"

#include "Code/Code_Function.h"
#include "Function/Function_GameCollision.h"
#include "Function/Function_GameMotion.h"
#include "Instance/Instance_Collision.h"
#include "support/BuiltinCall.h"
#include "Code/Code_MainArray.h"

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

// The type and index are packed together into v64, while Num stores a double in val, so kind has
// to match the member that was written.
RValue Ref(int32_t type, int32_t index) {
    RValue v;
    v.v64 = RefType_Encode(type, static_cast<uint32_t>(index));
    v.flags = 0;
    v.kind = KIND_REF;
    return v;
}

// o_Box (0) and o_Other (1): 10 x 10 boxes.
struct CollisionBuiltins : World {
    void SetUp() override {
        World::SetUp();
        Collision_ResetTree();
        g_CollisionAllTracked = false;
        const int32_t box = colltest::MaskSprite({}, 0, 0, SPRITE_COLLISION_BOX, 10, 10);
        Pack::Object a, b;
        a.name = "o_Box";
        a.sprite = box;
        b.name = "o_Other";
        b.sprite = box;
        // The order of this list gives the objects their indices 0 and 1, which the tests pass as
        // plain numbers. A failed load ends SetUp here, and GoogleTest then skips the test body,
        // so the null instance pointers are not used.
        ASSERT_TRUE(LoadObjects({a, b}));
        ObjectLists();
        // With 10 x 10 boxes, m_self spans x from 0 to about 10, m_other 5 to 15 and m_far 100 to
        // 110, all at the same height. Self and other therefore overlap, and the gap between 15
        // and 100 is where several rows expect to meet nothing.
        m_self = m_room->CreateInstance(0, 0, 0);
        m_other = m_room->CreateInstance(1, 5, 0);
        m_far = m_room->CreateInstance(1, 100, 0);
    }
    void TearDown() override {
        World::TearDown();
        Collision_ResetTree();
        g_CollisionAllTracked = false;
    }
    // Calls the built-in with self m_self; the result, or the error's text
    // (a bool shown as such: the tests answer the numbers 1 and 0).
    std::string Call(BuiltinFunction f, std::vector<RValue> args) {
        testbuiltins::Result result;
        const std::string error = testbuiltins::ErrorOf(
            [&] { f(result.v, m_self, m_other, static_cast<int>(args.size()), args.data()); });
        // Freed before either return, so an array argument is released on the error path too.
        for (RValue& a : args) RValue_Free(&a);
        if (!error.empty()) return error;
        if (result.Kind() == KIND_REF) return "ref " + std::to_string(result.Index());
        if (result.Kind() == KIND_BOOL) return "bool " + std::to_string(static_cast<int64_t>(result.v.val));
        return std::to_string(static_cast<int64_t>(result.v.val));
    }
    // Pushes in order onto an empty array, so the first item becomes element 0. The caller has to
    // release the array: Call does it for its arguments, other code by hand.
    RValue Array(std::vector<RValue> items) {
        RValue array;
        RValue_CreateRealArray(&array, 0, nullptr);
        for (RValue& item : items) RValue_ArrayPush(&array, &item);
        return array;
    }
    CInstance *m_self = nullptr, *m_other = nullptr, *m_far = nullptr;
};

TEST_F(CollisionBuiltins, Rows) {
    const std::string other = "ref " + std::to_string(m_other->i_id);
    // The expected values follow from the layout. The circle at x 20 with radius 6 reaches back to
    // 14, inside o_Other's box, and the line from -5 to 50 crosses two boxes but stops short of
    // m_far, its only target. Moved to x 95, self spans 95 to 105 and meets m_far at 100; moved to
    // 50 it touches nothing. At (0, 0) place_empty gives 0 because o_Other overlaps self, yet
    // place_free gives 1 because no instance there is solid.
    struct Case {
        const char* what;
        BuiltinFunction f;
        std::vector<RValue> args;
        std::string expected;
    } cases[] = {
        {"a point over o_Other", F_CollisionPoint, {Num(7), Num(5), Num(1), Num(0), Num(0)}, other},
        {"target -1 passes through and meets nothing", F_CollisionPoint, {Num(7), Num(5), Num(-1), Num(0), Num(0)}, "-4"},
        {"not me leaves self out", F_CollisionRectangle,
         {Num(0), Num(0), Num(3), Num(3), Num(-3), Num(0), Num(1)}, "-4"},
        {"an object reference", F_CollisionRectangle,
         {Num(0), Num(0), Num(6), Num(6), Ref(REFTYPE_OBJECT, 1), Num(0), Num(0)}, other},
        {"an instance reference off the line", F_CollisionLine,
         {Num(-5), Num(5), Num(50), Num(5), Ref(REFTYPE_INSTANCE, m_far->i_id), Num(0), Num(0)}, "-4"},
        {"a circle", F_CollisionCircle, {Num(20), Num(5), Num(6), Num(1), Num(0), Num(0)}, other},
        {"a wrong reference type names the built-in", F_CollisionRectangle,
         {Num(0), Num(0), Num(6), Num(6), Ref(REFTYPE_SPRITE, 0), Num(0), Num(0)},
         "collision_rectangle being called with handle that isn't a tilemap, instance or object 16777217\n"},
        {"the ellipse and circle forms share one message", F_CollisionCircle,
         {Num(0), Num(0), Num(6), Ref(REFTYPE_SPRITE, 0), Num(0), Num(0)},
         "Collision test being called with handle that isn't a tilemap, instance or object 16777217\n"},
        {"place_meeting with -1 tests self against itself", F_PlaceMeeting, {Num(0), Num(0), Num(-1)}, "0"},
        {"place_meeting with -2 is other", F_PlaceMeeting, {Num(0), Num(0), Num(-2)}, "1"},
        {"place_meeting with an object", F_PlaceMeeting, {Num(95), Num(0), Num(1)}, "1"},
        {"place_empty checks every instance", F_PlaceEmpty, {Num(0), Num(0)}, "0"},
        {"place_empty against a target", F_PlaceEmpty, {Num(50), Num(0), Num(1)}, "1"},
        {"place_free checks only solid ones", F_PlaceFree, {Num(0), Num(0)}, "1"},
        {"position_empty", F_PositionEmpty, {Num(50), Num(50)}, "1"},
        {"position_meeting", F_PositionMeeting, {Num(102), Num(2), Num(1)}, "1"},
        {"position_meeting missing", F_PositionMeeting, {Num(50), Num(50), Num(1)}, "0"},
        {"position_meeting through an array", F_PositionMeeting, {Num(102), Num(2), Array({Num(0), Num(1)})}, "1"},
        {"position_empty on an instance", F_PositionEmpty, {Num(2), Num(2)}, "0"},
        {"place_snapped", F_PlaceSnapped, {Num(5), Num(5)}, "1"},
        {"position_meeting with a wrong reference", F_PositionMeeting, {Num(102), Num(2), Ref(REFTYPE_SOUND, 0)},
         "position_meeting being called with handle that isn't a tilemap, instance or object 16777218\n"},
    };
    for (Case& c : cases) EXPECT_EQ(Call(c.f, c.args), c.expected) << c.what;
    // Arrays: the first element that meets something.
    EXPECT_EQ(Call(F_CollisionRectangle, {Num(90), Num(0), Num(105), Num(5),
                                          Array({Num(0), Ref(REFTYPE_INSTANCE, m_far->i_id)}), Num(0), Num(0)}),
              "ref " + std::to_string(m_far->i_id));
    // Element 0 names o_Box, whose one instance is self and does not count, so the 1 comes from
    // element 1 meeting m_far.
    EXPECT_EQ(Call(F_PlaceMeeting, {Num(95), Num(0), Array({Num(0), Num(1)})}), "1");
    EXPECT_EQ(Call(F_PlaceMeeting, {Num(500), Num(0), Array({Num(0), Num(1)})}), "0");
}

// position_meeting reads -1 and -2 as self and other and leaves the script's
// values as they were: neither an array element nor the argument changes.
TEST_F(CollisionBuiltins, PositionMeetingLeavesItsTargetsAsTheyWere) {
    // The point (2, 2) lies in self but left of other, which starts at x 5. So -2 misses, the
    // search goes on to -1, and both elements have been read before they are compared.
    RValue targets = Array({Num(-2), Num(-1)});
    RValue args[3] = {Num(2), Num(2), targets};
    testbuiltins::Result result;
    F_PositionMeeting(result.v, m_self, m_other, 3, args);
    EXPECT_EQ(result.v.val, 1.0);
    EXPECT_EQ(targets.pArray->m_pArray[0].val, -2.0);
    EXPECT_EQ(targets.pArray->m_pArray[1].val, -1.0);
    // The array is released once, through targets; args[2] is then overwritten, not freed.
    RValue_Free(&targets);
    args[2] = Num(-1);
    F_PositionMeeting(result.v, m_self, m_other, 3, args);
    EXPECT_EQ(result.v.val, 1.0);
    EXPECT_EQ(args[2].val, -1.0);
}

TEST_F(CollisionBuiltins, PositionCommandsChangeAndDestroyWhatHoldsThePoint) {
    // Only m_far holds the point (102, 2), so it alone turns from object 1 into object 0.
    Call(F_PositionChange, {Num(102), Num(2), Num(0), Num(0)});
    EXPECT_EQ(m_far->i_objectindex, 0);
    EXPECT_EQ(Call(F_PositionChange, {Num(102), Num(2), Num(7), Num(0)}),
              "Asking to change into non-existing object: 7");
    // The point (1, 1) is inside self and outside other, which shows that only instances under the
    // point are destroyed. The flag is read through the same pointer, so the test relies on the
    // instance staying allocated after the call.
    Call(F_PositionDestroy, {Num(1), Num(1)});
    EXPECT_TRUE(m_self->m_Instflags & INSTANCE_DESTROYED);
    EXPECT_FALSE(m_other->m_Instflags & INSTANCE_DESTROYED);
}

}  // namespace
}  // namespace objtest
