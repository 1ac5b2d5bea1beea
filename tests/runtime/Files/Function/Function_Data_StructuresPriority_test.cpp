// Priority queues.
#include "runtime/Files/Function/Function_Data_StructuresTest.h"

#include "Support/Support_Data_StructuresPriority.h"

using namespace dstest;

namespace {

struct PriorityTest : DsTest {
    Result queue = Result();
    void SetUp() override {
        DsTest::SetUp();
        queue = Call("ds_priority_create");
    }
    std::string Text(const char* name) {
        Result r = Call(name, {queue});
        return r.Text() ? r.Text() : Show(r.v);
    }
};

}  // namespace

TEST_F(PriorityTest, TheFirstOfEqualPrioritiesWinsAndTheLastPairFillsTheHole) {
    Call("ds_priority_add", {queue, S("a"), N(5)});
    Call("ds_priority_add", {queue, S("b"), N(3)});
    Call("ds_priority_add", {queue, S("c"), N(3)});
    EXPECT_EQ(Text("ds_priority_find_min"), "b");
    EXPECT_EQ(Text("ds_priority_delete_min"), "b");
    EXPECT_EQ(Text("ds_priority_delete_min"), "c");
    EXPECT_EQ(Num("ds_priority_size", {queue}), 1);

    Call("ds_priority_clear", {queue});
    for (const char* v : {"a", "b", "c"}) Call("ds_priority_add", {queue, S(v), N(1)});
    EXPECT_EQ(Text("ds_priority_delete_min"), "a");
    EXPECT_EQ(Text("ds_priority_delete_min"), "c");
    EXPECT_EQ(Text("ds_priority_delete_min"), "b");

    Call("ds_priority_add", {queue, S("a"), N(1)});
    Call("ds_priority_add", {queue, S("b"), N(9)});
    Call("ds_priority_add", {queue, S("c"), N(9)});
    EXPECT_EQ(Text("ds_priority_find_max"), "b");
    EXPECT_EQ(Text("ds_priority_delete_max"), "b");
    EXPECT_EQ(Text("ds_priority_delete_max"), "c");
}

TEST_F(PriorityTest, EmptyQueuesAnswerZeroForDeletesAndUndefinedForFinds) {
    EXPECT_EQ(Num("ds_priority_delete_min", {queue}), 0);
    EXPECT_EQ(Num("ds_priority_delete_max", {queue}), 0);
    EXPECT_EQ(Call("ds_priority_find_min", {queue}).Kind(), static_cast<uint32_t>(KIND_UNDEFINED));
    EXPECT_EQ(Call("ds_priority_find_max", {queue}).Kind(), static_cast<uint32_t>(KIND_UNDEFINED));
    EXPECT_EQ(Call("ds_priority_find_priority", {queue, N(1)}).Kind(), static_cast<uint32_t>(KIND_UNDEFINED));
    EXPECT_EQ(Num("ds_priority_empty", {queue}), 1);
}

TEST_F(PriorityTest, PrioritiesCompareWithThePrecisionAndAcrossKinds) {
    Call("ds_priority_add", {queue, S("first"), N(1)});
    Call("ds_priority_add", {queue, S("second"), N(1 + 1e-09)});
    Call("ds_priority_add", {queue, S("text"), S("2")});
    Call("ds_priority_add", {queue, S("three"), N(3)});
    EXPECT_EQ(Text("ds_priority_find_min"), "first");
    Call("ds_priority_delete_value", {queue, S("first")});
    Call("ds_priority_delete_value", {queue, S("second")});
    EXPECT_EQ(Text("ds_priority_find_min"), "text");  // "2" is below 3
    // Undefined against a number is unordered: it counts as lower, never higher.
    Call("ds_priority_add", {queue, S("none"), U()});
    EXPECT_EQ(Text("ds_priority_find_max"), "three");
}

TEST_F(PriorityTest, ValuesAreFoundChangedAndDeletedByTheFirstEqualPair) {
    Call("ds_priority_add", {queue, S("x"), N(4)});
    Call("ds_priority_add", {queue, S("y"), N(5)});
    Call("ds_priority_add", {queue, S("x"), N(6)});
    EXPECT_EQ(Num("ds_priority_find_priority", {queue, S("x")}), 4);
    Call("ds_priority_change_priority", {queue, S("x"), N(10)});
    Call("ds_priority_change_priority", {queue, S("absent"), N(0)});
    EXPECT_EQ(Num("ds_priority_find_priority", {queue, S("x")}), 10);
    Call("ds_priority_delete_value", {queue, S("x")});
    EXPECT_EQ(Num("ds_priority_size", {queue}), 2);
    EXPECT_EQ(Num("ds_priority_find_priority", {queue, S("x")}), 6);
    Call("ds_priority_delete_value", {queue, S("absent")});
    EXPECT_EQ(Num("ds_priority_size", {queue}), 2);
}

TEST_F(PriorityTest, CopiesTakeEveryPairAndOntoThemselvesChangeNothing) {
    for (int i = 0; i < 20; ++i) Call("ds_priority_add", {queue, S("v"), N(i)});
    Result other = Call("ds_priority_create");
    Call("ds_priority_add", {other, S("old"), N(0)});
    Call("ds_priority_copy", {other, queue});
    EXPECT_EQ(Num("ds_priority_size", {other}), 20);
    EXPECT_EQ(Num("ds_priority_find_priority", {other, S("v")}), 0);
    Call("ds_priority_copy", {queue, queue});
    EXPECT_EQ(Num("ds_priority_size", {queue}), 20);
    EXPECT_EQ(g_DSPriorities.At(0)->m_values[0].pRefString->m_refCount, 2);
    EXPECT_EQ(g_DSPriorities.At(0)->m_valueCapacity, 32);
}
