// The time-line and object resource built-ins through their table rows.
#include "runtime/Files/Function/Function_TestCall.h"
#include "runtime/Files/Object/ObjectTestSupport.h"

#include "Function/Function_Resource.h"
#include "Object/Object_Main.h"
#include "TimeLine/TimeLine_Main.h"
#include "support/BuiltinCall.h"

#include <gtest/gtest.h>

namespace objtest {
namespace {

using fntest::A;
using fntest::Undef;

// The argument and result store of the built-in fixture, kept beside the
// object world.
struct Values : fntest::BuiltinTest {
    // gtest leaves TestBody pure virtual, so this empty override is what lets the fixture be
    // created as a plain member. Its SetUp and TearDown are then called by hand from ResourceRows.
    void TestBody() override {}
};

// Two fixtures run side by side: World supplies the objects, and values holds the arguments and
// results. The table member swaps the built-in table, so names are looked up among the rows
// registered in SetUp.
struct ResourceRows : World {
    testbuiltins::BuiltinTableSwap table;
    Values values;

    // The table must be empty before the two registrars run, and the time-lines must be reset so
    // that ids start at 0. The time-line test counts on that when it expects id 3.
    void SetUp() override {
        World::SetUp();
        values.SetUp();
        table.Empty();
        Function_ResourceTimeline_Register();
        Function_ResourceObject_Register();
        TimeLine_ResetAll();
        // o_Base (0) <- o_Mid (1) <- o_Leaf (2); o_Solo (3), solid and persistent.
        Pack::Object base, mid, leaf, solo;
        // Sprite 5 and mask 7 are bare indices that the getters hand back unchanged.
        base.name = "o_Base";
        base.sprite = 5;
        mid.name = "o_Mid";
        mid.parent = 0;
        leaf.name = "o_Leaf";
        leaf.parent = 1;
        leaf.mask = 7;
        solo.name = "o_Solo";
        solo.solid = true;
        solo.persistent = true;
        ASSERT_TRUE(LoadObjects({base, mid, leaf, solo}));
    }
    // Undoes SetUp in reverse, with the base World last.
    void TearDown() override {
        TimeLine_ResetAll();
        table.Restore();
        values.TearDown();
        World::TearDown();
    }
    // The result lives in values, so the returned reference outlasts this call. It starts as
    // undefined, which is therefore what a setter that writes no result shows.
    RValue& Named(const char* name, const std::vector<A>& list) {
        RValue* result = values.Keep(RValue{});
        RValue_SetUndefined(result);
        int row = -1;
        EXPECT_TRUE(FindFunctionId(name, &row)) << name;
        CallBuiltinRow(row, *result, nullptr, nullptr, static_cast<int>(list.size()), values.Args(list));
        return *result;
    }
    // Folds both outcomes into one string: the shown result, or "error: " and the message when the
    // built-in throws. One comparison can then check either.
    std::string Run(const char* name, const std::vector<A>& list = {}) {
        try {
            return fntest::Show(Named(name, list));
        } catch (const QBZKCException& e) {
            return std::string("error: ") + e.Message();
        }
    }
};

TEST_F(ResourceRows, TimelineBuiltinsEditMomentsAndReportMissingOnes) {
    // Three time-lines added directly take ids 0 to 2, so the built-in's own addition must get 3
    // and the name ending in 3.
    Timeline_Add();
    Timeline_Add();
    Timeline_Add();
    RValue& added = Named("timeline_add", {});
    EXPECT_EQ(KindOf(added), KIND_REF);
    EXPECT_EQ(added.v64, RefType_Encode(REFTYPE_TIMELINE, 3));
    EXPECT_EQ(Run("timeline_get_name", {3}), "'__newtimeline3'");
    EXPECT_EQ(Run("timeline_max_moment", {3}), "0");
    EXPECT_EQ(Run("timeline_size", {3}), "0");
    // The steps are added out of order, and step 20 twice. The second add replaces script 2 with 4
    // instead of making a fourth moment, hence the size of 3.
    Run("timeline_moment_add_script", {3, 30, 0});
    Run("timeline_moment_add_script", {3, 10, 1});
    Run("timeline_moment_add_script", {3, 20, 2});
    Run("timeline_moment_add_script", {3, 20, 4});
    EXPECT_EQ(Run("timeline_size", {3}), "3");
    EXPECT_EQ(Run("timeline_max_moment", {3}), "30");
    // Script n is stored as n * 2 + 1, so script 4 gives 9, where the replaced script 2 would give
    // 5. Slot 1 holds step 20.
    EXPECT_EQ(Timeline_GetData(3)->GetEvent(1), 4u * 2 + 1);
    Run("timeline_moment_clear", {3, 15});
    EXPECT_EQ(Run("timeline_size", {3}), "3");
    // Clearing an existing moment zeroes its event but keeps the slot, so the size stays 3. Step
    // 10 sits in slot 2, which fits an order of 30, 20, 10.
    Run("timeline_moment_clear", {3, 10});
    EXPECT_EQ(Run("timeline_size", {3}), "3");
    EXPECT_EQ(Timeline_GetData(3)->GetEvent(2), 0u);
    Run("timeline_clear", {3});
    EXPECT_EQ(Run("timeline_size", {3}), "0");

    // Deleting id 1 of four closes the gap: the former 3 is now 2, and 3 no longer exists.
    EXPECT_EQ(Run("timeline_delete", {1}), "1");
    EXPECT_EQ(Run("timeline_exists", {3}), "0");
    EXPECT_EQ(Run("timeline_exists", {2}), "1");
    EXPECT_EQ(Run("timeline_exists", {99}), "0");
    EXPECT_EQ(Run("timeline_exists", {"x"}), "0");
    // Id 3 now equals the number of time-lines and answers -1, while 4, one further on, raises the
    // reference error.
    EXPECT_EQ(Run("timeline_size", {3}), "-1");
    EXPECT_EQ(Run("timeline_max_moment", {3}), "-1");
    EXPECT_EQ(Run("timeline_delete", {3}), "error: Trying to delete non-existing timeline.");
    EXPECT_NE(Run("timeline_size", {4}).find("invalid reference to (timeline)"), std::string::npos);
    EXPECT_EQ(Run("timeline_get_name", {40}), "'<undefined>'");
}

TEST_F(ResourceRows, ObjectBuiltinsReadAndChangeTheResource) {
    // The rows run in order on the same objects, so each setter row changes what the getter rows
    // after it read. Setting visible to 0 must leave solid and persistent at 1.
    struct Row {
        const char* name;
        std::vector<A> args;
        const char* expected;
    } rows[] = {
        {"object_exists", {"abc"}, "false"},
        {"object_exists", {-1}, "false"},
        {"object_exists", {2}, "true"},
        {"object_get_name", {1}, "'o_Mid'"},
        {"object_get_name", {50}, "'<undefined>'"},
        {"object_get_sprite", {0}, "5"},
        {"object_get_mask", {2}, "7"},
        {"object_get_solid", {3}, "1"},
        {"object_get_persistent", {3}, "1"},
        {"object_get_visible", {3}, "1"},
        {"object_get_physics", {3}, "0"},
        {"object_is_ancestor", {2, 0}, "1"},
        {"object_is_ancestor", {2, 1}, "1"},
        {"object_is_ancestor", {2, 2}, "0"},
        {"object_is_ancestor", {0, 2}, "0"},
        {"object_set_visible", {3, 0}, "undefined"},
        {"object_get_visible", {3}, "0"},
        {"object_get_solid", {3}, "1"},
        {"object_get_persistent", {3}, "1"},
        {"object_set_sprite", {3, 9}, "undefined"},
        {"object_get_sprite", {3}, "9"},
        {"object_set_solid", {3, 0}, "undefined"},
        {"object_get_solid", {3}, "0"},
    };
    for (const Row& r : rows) EXPECT_EQ(Run(r.name, r.args), r.expected) << r.name;
    // An object without a parent still answers with an object reference, whose low 32 bits are
    // those of -1. o_Leaf, by contrast, refers to 1.
    RValue& parent = Named("object_get_parent", {0});
    EXPECT_EQ(KindOf(parent), KIND_REF);
    EXPECT_EQ(parent.v64, RefType_Encode(REFTYPE_OBJECT, static_cast<uint32_t>(-1)));
    EXPECT_EQ(Named("object_get_parent", {2}).v64, RefType_Encode(REFTYPE_OBJECT, 1));
    EXPECT_NE(Run("object_get_sprite", {400}).find("invalid reference to (object)"), std::string::npos);
}

}  // namespace
}  // namespace objtest
