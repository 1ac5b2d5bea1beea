// What every data-structure kind shares: registration, handles and their
// refusals, the slot rule, ds_exists, the precision and the census.
#include "runtime/Files/Function/Function_Data_StructuresTest.h"

#include "Support/Support_Data_StructuresList.h"
#include "Support/Support_Data_StructuresRegistry.h"

using namespace dstest;

namespace {

// Covers the behaviour common to the structure kinds, mostly by looping over a table of name
// prefixes and building the built-in names from it. Each test starts with empty handle tables, so
// the indices, counts and "max is" figures it expects follow directly from the creates made in the
// test itself. Where a result alone would not show the effect, the tests read the global tables,
// the precision or the error flags.
struct Kind {
    const char* prefix;
    int32_t refType;
    int32_t number;
};
// The loops call _create without arguments, then _destroy and _size with a handle, so each row
// needs built-ins that work that way. The number is the one ds_exists takes as its second
// argument.
const Kind kKinds[] = {
    {"ds_map", REFTYPE_DS_MAP, 1},    {"ds_list", REFTYPE_DS_LIST, 2},
    {"ds_stack", REFTYPE_DS_STACK, 3}, {"ds_queue", REFTYPE_DS_QUEUE, 4},
    {"ds_priority", REFTYPE_DS_PRIORITY, 6},
};

std::string Name(const Kind& kind, const char* suffix) { return std::string(kind.prefix) + suffix; }

}  // namespace

TEST_F(DsTest, RegistrationFollowsTheTableOrderWithItsCounts) {
    // Stops the test before the fixed rows are read if registration left the table short.
    ASSERT_GT(g_BuiltinFunctionCount, 100);
    EXPECT_STREQ(g_BuiltinFunctions[0].m_name, "ds_set_precision");
    EXPECT_EQ(g_BuiltinFunctions[0].m_argCount, 1);
    EXPECT_STREQ(g_BuiltinFunctions[1].m_name, "ds_exists");
    EXPECT_EQ(g_BuiltinFunctions[1].m_argCount, 2);
    // Families in order: stack, queue, list, map, priority, grid.
    int stack = RowOf("ds_stack_create"), queue = RowOf("ds_queue_create"), list = RowOf("ds_list_create"),
        map = RowOf("ds_map_create"), priority = RowOf("ds_priority_create"), grid = RowOf("ds_grid_create");
    // The two built-ins shared by all kinds take rows 0 and 1, so the first family starts at 2.
    EXPECT_EQ(stack, 2);
    EXPECT_LT(stack, queue);
    EXPECT_LT(queue, list);
    EXPECT_LT(list, map);
    EXPECT_LT(map, priority);
    EXPECT_LT(priority, grid);
    EXPECT_STREQ(g_BuiltinFunctions[g_BuiltinFunctionCount - 1].m_name, "ds_grid_value_disk_y");
    // An argument count of -1 marks a built-in that takes a varying number of arguments.
    EXPECT_EQ(g_BuiltinFunctions[RowOf("ds_list_add")].m_argCount, -1);
    EXPECT_EQ(g_BuiltinFunctions[RowOf("ds_grid_set_grid_region")].m_argCount, 8);
    std::set<std::string> names;
    // insert reports false for a name already present. A duplicate would matter because RowOf
    // stops at the first match and could not reach the second row.
    for (int32_t i = 0; i < g_BuiltinFunctionCount; ++i)
        EXPECT_TRUE(names.insert(g_BuiltinFunctions[i].m_name).second) << g_BuiltinFunctions[i].m_name;
}

TEST_F(DsTest, SlotsAreReusedLowestFirstAndTablesGrowBySixteen) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.prefix);
        Result a = Call(Name(kind, "_create").c_str());
        Result b = Call(Name(kind, "_create").c_str());
        Result c = Call(Name(kind, "_create").c_str());
        EXPECT_EQ(a.Kind(), static_cast<uint32_t>(KIND_REF));
        // A handle carries its type in the upper 32 bits and the slot index in the lower 32.
        EXPECT_EQ(static_cast<int32_t>(b.v.v64 >> 32), kind.refType);
        EXPECT_EQ(c.Index(), 2);
        Call(Name(kind, "_destroy").c_str(), {b});
        Result d = Call(Name(kind, "_create").c_str());
        // Slots 0, 1 and 2 were handed out and 1 was freed, so the next create takes 1 and not 3.
        EXPECT_EQ(d.Index(), 1);
    }
    // The 17th list grows the table from 16 to 32 slots; indices stay dense.
    EXPECT_EQ(g_DSLists.m_count, 3);
    // The loop above left three lists, in slots 0 to 2, so these 14 bring the total to 17.
    for (int i = 3; i < 17; ++i) EXPECT_EQ(Call("ds_list_create").Index(), i);
    EXPECT_EQ(g_DSLists.m_capacity, 32);
    EXPECT_EQ(g_DSLists.m_count, 17);
}

TEST_F(DsTest, HandleArgumentsAcceptNumbersAndRefuseOtherKinds) {
    Result list = Call("ds_list_create");
    Result map = Call("ds_map_create");
    // The plain number 0 reaches the same list as its handle, which the size of 1 below confirms.
    Call("ds_list_add", {N(0), N(7)});
    EXPECT_EQ(Num("ds_list_size", {list}), 1);
    EXPECT_EQ(Num("ds_list_size", {B(false)}), 1);  // a bool reads as the index 0

    // A handle of another kind is refused by its type, although the map's index 0 is also a valid
    // list index. A string fails earlier, when it is read as a number, and so gets a different
    // message.
    EXPECT_EQ(ErrorOf("ds_list_size", {map}), "ds_list_size argument 1 incorrect type (ds_map) expecting a ds_list");
    EXPECT_EQ(ErrorOf("ds_list_size", {U()}), "ds_list_size argument 1 incorrect type (undefined) expecting a ds_list");
    EXPECT_EQ(ErrorOf("ds_list_size", {S("x")}),
              "ds_list_size argument 1 incorrect type (string) expecting a Number (QBGI32)");
    // The "max" in the message is the table's count, one above the highest valid index: with one
    // list it says 1, and only 0 is accepted.
    EXPECT_EQ(ErrorOf("ds_list_size", {N(5)}), "ds_list_size argument 1 invalid reference to (ds_list) - requested 5 max is 1");
    EXPECT_EQ(ErrorOf("ds_list_add", {N(-1), N(1)}),
              "ds_list_add argument 1 invalid reference to (ds_list) - requested -1 max is 1");
}

TEST_F(DsTest, DestroyedHandlesFollowEachKindsRule) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.prefix);
        Result handle = Call(Name(kind, "_create").c_str());
        // A second structure stays alive in slot 1, and the freed slot 0 still counts towards the
        // table's length, hence "max is 2" below.
        Call(Name(kind, "_create").c_str());
        Call(Name(kind, "_destroy").c_str(), {handle});
        std::string again = ErrorOf(Name(kind, "_destroy").c_str(), {handle});
        std::string refused = Name(kind, "_destroy") + " argument 1 invalid reference to (" + kind.prefix +
                              ") - requested 0 max is 2";
        // Lists and maps check the range only: a second destroy does nothing.
        if (kind.number <= 2) EXPECT_EQ(again, "");
        else EXPECT_EQ(again, refused);
        // The lenient second destroy of lists and maps does not extend to other calls: asking for
        // the size of a destroyed one is refused for each kind.
        EXPECT_EQ(ErrorOf(Name(kind, "_size").c_str(), {handle}),
                  Name(kind, "_size") + " argument 1 invalid reference to (" + kind.prefix + ") - requested 0 max is 2");
        // A never-made index is refused alike, by every kind's destroy.
        EXPECT_NE(ErrorOf(Name(kind, "_destroy").c_str(), {N(2)}), "");
    }
}

TEST_F(DsTest, RefusedHandlesGiveTheDefaultResultWhileErrorsAreSilent) {
    // No structure exists in this test, so each index is refused. In silent mode the refusal must
    // not throw, since Call reports a raised error as a failure; it leaves the result undefined
    // and sets g_EvaluationFailed.
    g_SilentErrors = 1;
    Result size = Call("ds_list_size", {N(3)});
    EXPECT_EQ(size.Kind(), static_cast<uint32_t>(KIND_UNDEFINED));
    Result popped = Call("ds_stack_pop", {N(0)});
    EXPECT_EQ(popped.Kind(), static_cast<uint32_t>(KIND_UNDEFINED));
    Call("ds_queue_enqueue", {N(0), N(1)});
    Call("ds_priority_add", {N(0), N(1), N(2)});
    Call("ds_map_add", {N(0), S("k"), N(1)});
    EXPECT_EQ(g_EvaluationFailed, 1);
    g_SilentErrors = 0;
    EXPECT_EQ(g_DSQueues.m_count, 0);
}

TEST_F(DsTest, ExistsChecksKindIndexAndLiveness) {
    Result list = Call("ds_list_create");
    // Lists 0 to 7 exist and 3 is then destroyed, while no map is ever made. So 7 is the last live
    // index, 3 is a freed slot and 8 lies past the table.
    for (int i = 1; i < 8; ++i) Call("ds_list_create");
    Call("ds_list_destroy", {N(3)});
    struct Case {
        RValue handle;
        double kind;
        bool exists;
    };
    const Case cases[] = {
        {Handle(REFTYPE_DS_LIST, 0), 2, true},
        {Handle(REFTYPE_DS_LIST, 0), 1, false},  // another kind: false, no error
        {N(7), 2, true},
        {N(3), 2, false},
        {N(8), 2, false},
        {N(-1), 2, false},
        {N(0), 9, false},
        {N(0), 0, false},
        {Handle(REFTYPE_DS_MAP, 0), 2, false},
        {Handle(REFTYPE_DS_MAP, 0), 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Show(c.handle) + " kind " + std::to_string(c.kind));
        // Call fails the test on a raised error, so each false case also shows that ds_exists
        // answers quietly for bad indices and unknown kinds.
        Result r = Call("ds_exists", {c.handle, N(c.kind)});
        EXPECT_EQ(r.Kind(), static_cast<uint32_t>(KIND_BOOL));
        EXPECT_EQ(r.v.val != 0.0, c.exists);
    }
}

TEST_F(DsTest, SetPrecisionTakesTheMagnitude) {
    Call("ds_set_precision", {N(-0.5)});
    EXPECT_EQ(DS_Precision, 0.5);
    Result list = Call("ds_list_create");
    Call("ds_list_add", {list, N(1.4)});
    // 1.4 and 1 differ by 0.4, which is under the precision of 0.5, so the search takes them as
    // equal and finds cell 0. TearDown sets the precision back to 1e-08.
    EXPECT_EQ(Num("ds_list_find_index", {list, N(1)}), 0);
}

TEST_F(DsTest, CensusCountsLiveStructures) {
    for (int i = 0; i < 5; ++i) Call("ds_queue_create");
    Call("ds_queue_destroy", {N(4)});
    Call("ds_queue_destroy", {N(1)});
    int32_t highest = 0, length = 0;
    // Of slots 0 to 4, numbers 4 and 1 were freed. That leaves three live queues with 3 as the
    // highest index, while the length stays 5 because freeing the last slot does not shorten the
    // table.
    EXPECT_EQ(DS_QueueCensus(&highest, &length), 3);
    EXPECT_EQ(highest, 3);
    EXPECT_EQ(length, 5);
    EXPECT_EQ(DS_GridCensus(&highest, &length), 0);
    // With no live structure the highest index is -1, which keeps it apart from slot 0.
    EXPECT_EQ(highest, -1);
    int32_t count = -1;
    // The caller gets the live table itself, not a copy, and its length includes freed slots.
    EXPECT_EQ(DS_GetQueueTable(&count), g_DSQueues.m_entries);
    EXPECT_EQ(count, 5);
}

TEST_F(DsTest, GetListReportsAMissingList) {
    Result list = Call("ds_list_create");
    EXPECT_EQ(DS_GetList(0), g_DSLists.m_entries[0]);
    try {
        // Only slot 0 is filled, so index 1 must throw. The failure line after it is reached only
        // if the call returns.
        DS_GetList(1);
        ADD_FAILURE() << "no error";
    } catch (const QBZKCException& e) {
        EXPECT_STREQ(e.Message(), "Data structure with index does not exist.");
    }
}
