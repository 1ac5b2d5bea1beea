// The path built-ins through their table rows: strict and lenient path
// arguments, empty slots, results and messages.
#include "runtime/Files/Function/Function_TestCall.h"

#include "Function/Function_Resource.h"
#include "Path/Path_Class.h"
#include "Path/Path_Main.h"
#include "support/BuiltinCall.h"

#include <gtest/gtest.h>

namespace {

using fntest::A;
using fntest::Undef;

struct PathBuiltins : fntest::BuiltinTest {
    testbuiltins::BuiltinTableSwap table;

    void SetUp() override {
        BuiltinTest::SetUp();
        table.Empty();
        Function_ResourcePath_Register();
        Path_Init();
    }
    void TearDown() override {
        Path_Init();
        BuiltinTest::TearDown();
        table.Restore();
    }
    RValue& Named(const char* name, const std::vector<A>& list) {
        RValue* result = Keep(RValue{});
        RValue_SetUndefined(result);
        int row = -1;
        EXPECT_TRUE(FindFunctionId(name, &row)) << name;
        CallBuiltinRow(row, *result, nullptr, nullptr, static_cast<int>(list.size()), Args(list));
        return *result;
    }
    std::string Run(const char* name, const std::vector<A>& list = {}) {
        try {
            return fntest::Show(Named(name, list));
        } catch (const QBZKCException& e) {
            return std::string("error: ") + e.Message();
        }
    }
    static A PathRef(int32_t index) { return A::Kind(KIND_REF, RefType_Encode(REFTYPE_PATH, index)); }
};

TEST_F(PathBuiltins, RegistersAllThirtyTwoWithTheirCounts) {
    EXPECT_EQ(g_BuiltinFunctionCount, 32);
    EXPECT_STREQ(g_BuiltinFunctions[0].m_name, "path_exists");
    EXPECT_STREQ(g_BuiltinFunctions[31].m_name, "path_shift");
    int row = -1;
    ASSERT_TRUE(FindFunctionId("path_insert_point", &row));
    EXPECT_EQ(g_BuiltinFunctions[row].m_argCount, 5);
}

TEST_F(PathBuiltins, AddAnswersAReferenceAndDuplicateAPlainNumber) {
    RValue& first = Named("path_add", {});
    EXPECT_EQ(KindOf(first), KIND_REF);
    EXPECT_EQ(first.v64, RefType_Encode(REFTYPE_PATH, 0));
    EXPECT_EQ(Named("path_add", {}).v64, RefType_Encode(REFTYPE_PATH, 1));
    EXPECT_EQ(Run("path_get_name", {PathRef(1)}), "'__newpath1'");
    EXPECT_EQ(Run("path_duplicate", {0}), "2");
    EXPECT_EQ(Run("path_get_closed", {0}), "1");
}

TEST_F(PathBuiltins, QueriesOfNoPathAndOfPointsOutOfRange) {
    Path_Add();
    Path_Add();
    Path_Delete(1);
    Run("path_set_closed", {0, 0});
    for (int i = 0; i < 3; ++i) Run("path_add_point", {0, i * 10, 0, 100});
    struct Row {
        const char* name;
        std::vector<A> args;
        const char* expected;
    };
    const Row rows[] = {
        {"path_exists", {"abc"}, "0"},
        {"path_exists", {Undef()}, "0"},
        {"path_exists", {-1}, "0"},
        {"path_exists", {9}, "0"},
        {"path_exists", {1}, "0"},
        {"path_exists", {PathRef(0)}, "1"},
        {"path_get_name", {9}, "'<undefined>'"},
        {"path_get_length", {0}, "20"},
        {"path_get_length", {1}, "-1"},
        {"path_get_kind", {1}, "-1"},
        {"path_get_closed", {1}, "0"},
        {"path_get_precision", {1}, "-1"},
        {"path_get_number", {0}, "3"},
        {"path_get_number", {1}, "-1"},
        {"path_get_point_speed", {0, 99}, "1"},
        {"path_get_point_x", {0, -1}, "0"},
        {"path_get_point_x", {0, 2}, "20"},
        {"path_get_point_y", {1, 0}, "-1"},
        {"path_get_x", {0, 0.25}, "5"},
        {"path_get_y", {0, 0.25}, "0"},
        {"path_get_speed", {0, 2}, "100"},
        {"path_add_point", {0, 30, 0, 100}, "undefined"},
        {"path_reverse", {1}, "undefined"},
    };
    for (const Row& r : rows) EXPECT_EQ(Run(r.name, r.args), r.expected) << r.name;
    EXPECT_EQ(Run("path_get_length", {9}), "error: path_get_length argument 1 invalid reference to (path) - requested 9 max is 2");
    EXPECT_NE(Run("path_get_length", {"x"}).find("incorrect type"), std::string::npos);
}

TEST_F(PathBuiltins, EditingAndTransformingReachThePath) {
    Path_Add();
    Run("path_set_kind", {0, 1});
    Run("path_set_precision", {0, 12});
    Run("path_add_point", {0, 10, 0, 100});
    Run("path_add_point", {0, 30, 0, 100});
    Run("path_insert_point", {0, 1, 20, 0, 50});
    Run("path_change_point", {0, 0, 0, 0, 100});
    Run("path_delete_point", {0, 5});
    EXPECT_EQ(Run("path_get_kind", {0}), "1");
    EXPECT_EQ(Run("path_get_precision", {0}), "8");
    EXPECT_EQ(Run("path_get_point_speed", {0, 1}), "50");
    Run("path_mirror", {0});
    EXPECT_EQ(Run("path_get_point_x", {0, 0}), "30");
    Run("path_shift", {0, 5, 7});
    Run("path_rescale", {0, 2, 1});
    Run("path_rotate", {0, 180});
    Run("path_flip", {0});
    EXPECT_EQ(Run("path_get_number", {0}), "3");
    Run("path_clear_points", {0});
    EXPECT_EQ(Run("path_get_number", {0}), "0");
}

TEST_F(PathBuiltins, CopiesDeletionsAndTheirMessages) {
    Path_Add();
    Path_Add();
    Path_Add();
    Run("path_add_point", {0, 1, 1, 100});
    Path_Delete(2);
    EXPECT_EQ(Run("path_assign", {0, 0}), "error: ERROR: Can not assign a path to itself!");
    EXPECT_EQ(Run("path_assign", {1, 2}), "error: Error assigning a path.");
    EXPECT_EQ(Run("path_assign", {2, 2}), "error: Error assigning a path.");  // a deleted slot to itself
    EXPECT_EQ(Run("path_assign", {2, 0}), "undefined");
    EXPECT_EQ(Run("path_get_name", {2}), "''");
    Path_Delete(2);
    EXPECT_EQ(Run("path_append", {0, 2}), "error: Appending a non-existing path.");
    EXPECT_EQ(Run("path_get_number", {0}), "1");
    EXPECT_EQ(Run("path_append", {2, 0}), "error: Appending to non-existing path.");
    Run("path_append", {0, 0});
    EXPECT_EQ(Run("path_get_number", {0}), "2");
    EXPECT_EQ(Run("path_duplicate", {2}), "error: Trying to duplicate non-existing path.");
    EXPECT_EQ(Run("path_delete", {2}), "error: Trying to delete non-existing path.");
    EXPECT_EQ(Run("path_delete", {1}), "1");
    EXPECT_EQ(Run("path_exists", {1}), "0");
}

}  // namespace
