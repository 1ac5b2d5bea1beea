/*
 * Calls the array built-ins by name and compares text forms of the result, of the first argument
 * afterwards and of the callback's logged calls. Most tests pass tables to RunRows, which builds
 * the arguments of a row, runs it and checks those texts; tests that need the array itself call
 * Args and CallRow and look at the cells. Script(LOGGED) as a callback records its arguments in
 * g_Log and answers through g_Body, so a test that needs particular answers sets g_Body before the
 * call. Both are shared state: the log is cleared between rows, while a body stays in force until
 * it is replaced.
 */
#include "Function/Function_MathArraySearch.h"

#include "runtime/Files/Function/Function_MathScriptsTest.h"

#include "Code/Code_MainArith.h"
#include "Code/Code_MainArray.h"
#include "Base/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

using namespace scripttest;

namespace {

A Arr(std::initializer_list<A> items) { return A::Arr(items); }

struct ArraySearch : ScriptedMath {
    struct Row {
        const char* name;
        std::vector<A> args;
        // Show() of the result, " | " and Show() of the first argument
        // afterwards; or "error: <message>".
        const char* expected;
        // The calls of the logging function, when it is the callback.
        const char* log = nullptr;
    };

    // Failures are reported with EXPECT, so one wrong row does not hide the rows after it; the
    // index in the message tells apart rows that call the same function.
    void RunRows(const std::vector<Row>& rows) {
        for (size_t i = 0; i < rows.size(); ++i) {
            const Row& row = rows[i];
            // Without this, calls logged by an earlier row would be counted against this one.
            g_Log.clear();
            RValue* args = Args(row.args);
            EXPECT_EQ(RunOn(row.name, args, static_cast<int>(row.args.size())), row.expected)
                << "row " << i << " (" << row.name << ")";
            // A null log means the calls are not checked. An empty string is a real expectation:
            // the callback must not have run, as for array_any on an empty array.
            if (row.log) {
                EXPECT_EQ(Joined(g_Log), row.log) << "row " << i << " (" << row.name << ")";
            }
        }
    }

    // The elements of an array value, as Show() forms, in order.
    static std::vector<std::string> Elements(const RValue& value) {
        std::vector<std::string> out;
        // The kind is tested ahead of the length because pArray is meaningful only for an array.
        // Any other value, such as an undefined result, gives an empty list.
        for (int32_t i = 0; KindOf(value) == KIND_ARRAY && i < value.pArray->m_length; ++i)
            out.push_back(Show(value.pArray->m_pArray[i]));
        return out;
    }
    // Takes its argument by value, so the caller's list keeps its order. Comparing two sorted
    // lists checks that the same elements are present, duplicates included, wherever they ended
    // up.
    static std::vector<std::string> Sorted(std::vector<std::string> items) {
        std::sort(items.begin(), items.end());
        return items;
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// Searches

TEST_F(ArraySearch, SearchesCompareWithinTheEpsilon) {
    // A negative offset counts from the end and a negative length walks backwards: -1 with -4
    // starts at index 3, so "a" is found there and not at index 1. For array_contains_ext without
    // the flag one match is enough, so [1,3] against [1,2] is true; with the flag the 3 makes it
    // false. An empty value list answers true, but offset 2 on two elements visits nothing and
    // answers false.
    RunRows({
        {"array_get_index", {Arr({0.5000001, 0.5}), A(0.5)}, "0 | [0.5,0.5]"},
        {"array_get_index", {Arr({1, "a", "b", "a"}), A("a")}, "1 | [1,'a','b','a']"},
        {"array_get_index", {Arr({1, "a", "b", "a"}), A("a"), A(-1), A(-4)}, "3 | [1,'a','b','a']"},
        {"array_get_index", {Arr({1, 2}), A(3)}, "-1 | [1,2]"},
        {"array_get_index", {Arr({1, 2}), A(2), A(0), A(1)}, "-1 | [1,2]"},
        {"array_contains", {Arr({1, 2, 3}), A(3.000001)}, "true | [1,2,3]"},
        {"array_contains", {Arr({1, 2, 3}), A(3), A(0), A(2)}, "false | [1,2,3]"},
        {"array_contains", {Arr({}), Undef()}, "false | []"},
        {"array_contains", {A(1), A(1)}, "error: array_contains :: argument 0 is not an array"},
        // With the flag every visited element matching some value counts.
        {"array_contains_ext", {Arr({1, 1}), Arr({1, 2}), A::Bool(true)}, "true | [1,1]"},
        {"array_contains_ext", {Arr({1, 3}), Arr({1, 2}), A::Bool(true)}, "false | [1,3]"},
        {"array_contains_ext", {Arr({1, 3}), Arr({1, 2})}, "true | [1,3]"},
        {"array_contains_ext", {Arr({1, 3}), Arr({4, 5}), A::Bool(false)}, "false | [1,3]"},
        {"array_contains_ext", {Arr({1, 3}), Arr({})}, "true | [1,3]"},
        {"array_contains_ext", {Arr({1, 3}), Arr({1}), A::Bool(false), A(2)}, "false | [1,3]"},
        {"array_contains_ext", {Arr({1, 3}), Arr({3}), A::Bool(false), A(1)}, "true | [1,3]"},
    });
}

// ---------------------------------------------------------------------------
// Callbacks

TEST_F(ArraySearch, CallbacksGetTheElementAndItsIndexInWalkOrder) {
    // Answering false keeps array_find_index walking to the end of its range, so the log shows the
    // full order. The same answer stops array_all at once, which is why its log holds just
    // ('a',0). Offset 9 lies past the four elements, so nothing is called.
    g_Body = [](RValue& result, int32_t, RValue**) { AnswerBool(result, false); };
    A abcd = Arr({"a", "b", "c", "d"});
    RunRows({
        {"array_find_index", {abcd, Script(LOGGED)}, "-1 | ['a','b','c','d']", "('a',0) ('b',1) ('c',2) ('d',3)"},
        {"array_find_index", {abcd, Script(LOGGED), A(-1), A(-4)}, "-1 | ['a','b','c','d']",
         "('d',3) ('c',2) ('b',1) ('a',0)"},
        {"array_foreach", {abcd, Script(LOGGED), A(1), A(2)}, "undefined | ['a','b','c','d']", "('b',1) ('c',2)"},
        {"array_any", {Arr({}), Script(LOGGED)}, "false | []", ""},
        {"array_all", {Arr({}), Script(LOGGED)}, "true | []", ""},
        {"array_any", {abcd, Script(LOGGED), A(9)}, "false | ['a','b','c','d']", ""},
        {"array_all", {abcd, Script(LOGGED)}, "false | ['a','b','c','d']", "('a',0)"},
        {"array_find_index", {Arr({1, 3, 4, 6}), Script(IS_EVEN)}, "2 | [1,3,4,6]"},
        {"array_any", {Arr({1, 3, 4}), Script(IS_EVEN)}, "true | [1,3,4]"},
        {"array_all", {Arr({2, 4, 6}), Script(IS_EVEN)}, "true | [2,4,6]"},
        {"array_all", {Arr({2, 5}), Script(IS_EVEN), A(-1), A(-1)}, "false | [2,5]"},
    });
}

TEST_F(ArraySearch, ReduceFoldsFromTheFirstElementOrTheInitialValue) {
    // The callback gets the accumulator, the element and the index. Without an initial value
    // element 0 becomes the accumulator and the first call is for index 1; LOGGED answers
    // undefined here, which then arrives as the next accumulator. A single element is returned
    // with no call. With 10, offset -1 and length -2 the sum is 10 + 3 + 2 = 15.
    RunRows({
        {"array_reduce", {Arr({1, 2, 3}), Script(LOGGED)}, "undefined | [1,2,3]", "(1,2,1) (undefined,3,2)"},
        {"array_reduce", {Arr({1, 2, 3}), Script(ADD)}, "6 | [1,2,3]"},
        {"array_reduce", {Arr({1, 2, 3}), Script(ADD), A(10)}, "16 | [1,2,3]"},
        {"array_reduce", {Arr({1, 2, 3}), Script(ADD), A(10), A(-1), A(-2)}, "15 | [1,2,3]"},
        {"array_reduce", {Arr({}), Script(ADD), A(10)}, "10 | []"},
        {"array_reduce", {Arr({7}), Script(LOGGED)}, "7 | [7]", ""},
        {"array_reduce", {Arr({}), Script(ADD)},
         "error: array_reduce :: called with both empty array and no initial value"},
    });
    // Appending a digit depends on the order, which a sum would not reveal: 0 becomes 1, then 12,
    // then 123. The initial value also makes the first call one for index 0.
    g_Body = [](RValue& result, int32_t, RValue** args) { Answer(result, Number(args[0]) * 10 + Number(args[1])); };
    RunRows({{"array_reduce", {Arr({1, 2, 3}), Script(LOGGED), A(0)}, "123 | [1,2,3]", "(0,1,0) (1,2,1) (12,3,2)"}});
}

TEST_F(ArraySearch, FilterMapAndCopyWhile) {
    // ADD sums the element and its index, so mapping [1,2,3] gives 1+0, 2+1, 3+2, and offset 2
    // with length -2 gives [5,3]. A backward array_filter_ext also writes backwards: from offset 3
    // it keeps 4 and then 2, puts them in cells 3 and 2, and leaves cells 0 and 1 alone, hence
    // [1,2,2,4]. array_copy_while ends at the first refusal, so walking back from 6 it stops at 5.
    RunRows({
        {"array_filter", {Arr({1, 2, 3, 4}), Script(IS_EVEN)}, "[2,4] | [1,2,3,4]"},
        {"array_filter", {Arr({1, 2, 3, 4}), Script(IS_EVEN), A(-1), A(-4)}, "[4,2] | [1,2,3,4]"},
        {"array_filter", {Arr({1, 3}), Script(IS_EVEN)}, "[] | [1,3]"},
        // In place: kept elements from the range's start, the rest unchanged.
        {"array_filter_ext", {Arr({1, 2, 3, 4}), Script(IS_EVEN)}, "2 | [2,4,3,4]"},
        {"array_filter_ext", {Arr({1, 2, 3, 4}), Script(IS_EVEN), A(3), A(-4)}, "2 | [1,2,2,4]"},
        {"array_map", {Arr({1, 2, 3}), Script(ADD)}, "[1,3,5] | [1,2,3]"},
        {"array_map", {Arr({1, 2, 3}), Script(ADD), A(2), A(-2)}, "[5,3] | [1,2,3]"},
        {"array_map", {Arr({1, 2})}, "error: array_map : requires at least 2 arguments"},
        {"array_map_ext", {Arr({5, 6, 7}), Script(ADD), A(1)}, "2 | [5,7,9]"},
        {"array_copy_while", {Arr({2, 4, 5, 6}), Script(IS_EVEN)}, "[2,4] | [2,4,5,6]"},
        {"array_copy_while", {Arr({2, 4, 5, 6}), Script(IS_EVEN), A(-1), A(-4)}, "[6] | [2,4,5,6]"},
    });
}

TEST_F(ArraySearch, CreateExtCallsTheFunctionForEachIndex) {
    // The index is the callback's sole argument. A count of zero or less gives an empty array
    // before the function is looked at, so -2 with a string that is no function is accepted while
    // 2 with such a string is an error.
    g_Body = [](RValue& result, int32_t, RValue** args) { Answer(result, Number(args[0]) * 10); };
    RunRows({
        {"array_create_ext", {A(3), Script(LOGGED)}, "[0,10,20] | 3", "(0) (1) (2)"},
        {"array_create_ext", {A(0), Script(LOGGED)}, "[] | 0", ""},
        {"array_create_ext", {A(-2), A("not a function")}, "[] | -2"},
        {"array_create_ext", {A(2), A("f")}, "error: array_create_ext :: argument 1 is neither a method or a function"},
    });
}

TEST_F(ArraySearch, TheFunctionArgumentIsCheckedAndMayBeABuiltInOrBound) {
    // A missing function argument gives the same message as one of the wrong kind, except that
    // array_map checks its argument count first.
    RunRows({
        {"array_any", {Arr({1})}, "error: array_any :: argument 1 is neither a method or a function"},
        {"array_foreach", {Arr({1}), A(-3)}, "error: array_foreach :: argument 1 is neither a method or a function"},
        {"array_map", {Arr({-1, 2.5}), Builtin("abs")}, "[1,2.5] | [-1,2.5]"},
    });
    // An unbound callback runs with the built-in's self; a bound one with its own.
    CObjectBase* caller = Struct();
    // Two separate structs are needed, since with a single one both checks on g_LastSelf would
    // pass whichever self was used.
    CObjectBase* bound = Struct();
    CallNamed("array_foreach", {Arr({1}), Script(LOGGED)}, reinterpret_cast<CInstance*>(caller));
    EXPECT_EQ(g_LastSelf, reinterpret_cast<CInstance*>(caller));
    // The method value carries its own self, which has to win over the caller passed to the second
    // array_foreach.
    RValue& method = CallNamed("method", {Object(bound), Script(LOGGED)});
    CallNamed("array_foreach", {Arr({1}), Value(method)}, reinterpret_cast<CInstance*>(caller));
    EXPECT_EQ(g_LastSelf, reinterpret_cast<CInstance*>(bound));
}

// A callback may shorten or grow the array it walks: the number of visits
// stays as it was, and cells the array no longer has are neither read nor
// written.
TEST_F(ArraySearch, ACallbackThatResizesTheWalkedArray) {
    // The visit count is fixed at four when the walk begins. Shrinking to 1 leaves array_map a
    // result of four cells with zeros for the visits that were skipped, and array_map_ext still
    // returns 4 after two calls. Growing to 6 adds no visits, so array_find_index logs four calls.
    struct Row {
        const char* name;
        int32_t newLength;  // the length the first call sets
        bool keep;          // the callback answers the element (true), else false
        const char* expected;
        const char* log;
    } rows[] = {
        {"array_foreach", 1, true, "undefined | [1]", "(1,0)"},
        {"array_map", 1, true, "[1,0,0,0] | [1]", "(1,0)"},
        {"array_map_ext", 2, true, "4 | [1,2]", "(1,0) (2,1)"},
        {"array_filter", 2, true, "[1,2] | [1,2]", "(1,0) (2,1)"},
        {"array_filter_ext", 1, true, "1 | [1]", "(1,0)"},
        {"array_copy_while", 0, true, "[1] | []", "(1,0)"},
        {"array_reduce", 1, true, "1 | [1]", "(1,2,1)"},
        {"array_find_index", 6, false, "-1 | [1,2,3,4,0,0]", "(1,0) (2,1) (3,2) (4,3)"},
    };
    for (const Row& row : rows) {
        g_Log.clear();
        RValue* args = Args({Arr({1, 2, 3, 4}), Script(LOGGED)});
        // Fetched before the call so that the callback can resize the very array being walked.
        RValueArray* array = args[0].pArray;
        bool first = true;
        g_Body = [&](RValue& result, int32_t, RValue** values) {
            // Only the first call of a row resizes. It does so before the argument is read below,
            // so the row that sets length 0 also requires the element passed in to outlive its
            // cell: array_copy_while still returns [1].
            if (first) RValueArray_SetLength(array, row.newLength);
            first = false;
            if (row.keep) {
                // Whatever the result already holds is released before the copy overwrites it.
                RValue_Free(&result);
                RValue_Copy(&result, values[0]);
            } else {
                AnswerBool(result, false);
            }
        };
        EXPECT_EQ(RunOn(row.name, args, 2), row.expected) << row.name;
        EXPECT_EQ(Joined(g_Log), row.log) << row.name;
    }
}

// ---------------------------------------------------------------------------
// Unique, union, intersection

TEST_F(ArraySearch, SamenessIsByHash) {
    A i32 = A::Kind(KIND_INT32, 1);
    // Equal kind and value matter, not how they print: 1 and "1" differ, and so do 1 and the int32
    // 1, yet true counts as 1. The first occurrence in walk order is kept. For array_unique_ext on
    // [3,1,2,2] from offset 3 backwards, 2, 1 and 3 go to cells 3, 2 and 1, and cell 0 keeps its
    // 3. array_intersection follows the order of its first array and drops repeats.
    RunRows({
        {"array_unique", {Arr({1, "1", 1, "a", "a"})}, "[1,'1','a'] | [1,'1',1,'a','a']"},
        {"array_unique", {Arr({1, A::Bool(true), i32})}, "[1,i32 1] | [1,true,i32 1]"},
        {"array_unique", {Arr({1, 2, 1, 3}), A(-1), A(-3)}, "[3,1,2] | [1,2,1,3]"},
        {"array_unique", {Arr({Undef(), Undef()})}, "[undefined] | [undefined,undefined]"},
        {"array_unique", {Arr({1, A::Kind(KIND_UNSET)})}, "error: HASH argument is unset"},
        {"array_unique_ext", {Arr({3, 3, 1, 3})}, "2 | [3,1,1,3]"},
        {"array_unique_ext", {Arr({3, 1, 2, 2}), A(3), A(-4)}, "3 | [3,3,1,2]"},
        {"array_union", {Arr({1, 2}), Arr({2, 3})}, "[1,2,3] | [1,2]"},
        {"array_union", {Arr({"a", "a"}), Arr({}), Arr({"b", "a"})}, "['a','b'] | ['a','a']"},
        {"array_union", {Arr({1})}, "error: array_union :: needs at least 2 arguments to operate on"},
        {"array_union", {Arr({1}), A(2)}, "error: array_union :: argument 1 is not an array"},
        {"array_intersection", {Arr({3, 1, 2, 1}), Arr({1, 3})}, "[3,1] | [3,1,2,1]"},
        {"array_intersection", {Arr({1, 2, 3}), Arr({3, 2, 2}), Arr({2, 5, 3}), Arr({2})}, "[2] | [1,2,3]"},
        {"array_intersection", {Arr({1, 2}), Arr({})}, "[] | [1,2]"},
        {"array_intersection", {Arr({1, 2})},
         "error: array_intersection :: needs at least 2 arguments to operate on"},
    });
    // Two distinct arrays with equal contents differ.
    RunRows({{"array_unique", {Arr({Arr({1}), Arr({1})})}, "[[1],[1]] | [[1],[1]]"}});
}

// ---------------------------------------------------------------------------
// Sorting

TEST_F(ArraySearch, SortOrdersInPlace) {
    RunRows({
        {"array_sort", {Arr({3, 1, 2}), A::Bool(true)}, "undefined | [1,2,3]"},
        {"array_sort", {Arr({3, 1, 2}), A::Bool(false)}, "undefined | [3,2,1]"},
        {"array_sort", {Arr({"b", "c", "a"}), A::Bool(true)}, "undefined | ['a','b','c']"},
        {"array_sort", {Arr({3, 1, 2}), Script(SUBTRACT)}, "undefined | [1,2,3]"},
        {"array_sort", {Arr({}), Script(SUBTRACT)}, "undefined | []"},
        {"array_sort", {Arr({3, 1, 2}), A("no")}, "error: array_sort :: argument 1 is neither a method or a function"},
    });
    // The comparator's answer is truncated to an integer: 0.2 orders nothing.
    RValue* args = Args({Arr({0.7, 0.5}), Script(SUBTRACT)});
    CallRow("array_sort", args, 2);
    // Elements that compare as equal may end up either way round, so only their presence is
    // checked.
    EXPECT_EQ(Sorted(Elements(args[0])), (std::vector<std::string>{"0.5", "0.7"}));

    RValue* frozen = Args({Arr({2, 1}), A::Bool(true)});
    // The flag is set on the finished array, before the call. The refusal applies even to a sort
    // by direction, which needs no callback.
    frozen[0].pArray->m_flags |= ARRAY_FLAG_IMMUTABLE;
    EXPECT_EQ(RunOn("array_sort", frozen, 2), "error: array_sort :: argument 0 cannot be an immutable array");
}

TEST_F(ArraySearch, SortsOfManyElementsAgreeWithTheComparison) {
    // Long enough for every part of the sort (partitions, short runs, depth).
    std::vector<A> numbers, texts;
    // A fixed seed makes the input the same on each run, so a failure can be repeated.
    Random_SetSeed(11);
    for (int i = 0; i < 500; ++i) {
        numbers.push_back(A(static_cast<double>(Random_Int(100))));
        // Just three distinct texts fill 500 cells, so the sort has to cope with long runs of
        // equal elements.
        texts.push_back(A(i % 7 == 0 ? "same" : (i % 2 ? "odd" : "even")));
    }
    A many = A::Arr({});
    // Arr takes a brace list, so a list built at run time is assigned to the items directly.
    many.items = numbers;
    // The same numbers go through the built-in ascending order and through a script comparator;
    // both have to give the same ordering.
    for (A order : {A::Bool(true), Script(SUBTRACT)}) {
        RValue* args = Args({many, order});
        CallRow("array_sort", args, 2);
        std::vector<double> seen;
        for (int32_t i = 0; i < args[0].pArray->m_length; ++i) seen.push_back(args[0].pArray->m_pArray[i].val);
        // The count comes first because a list that lost elements could still be sorted.
        ASSERT_EQ(seen.size(), 500u);
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    }
    A words = A::Arr({});
    words.items = texts;
    RValue* args = Args({words, A::Bool(false)});
    CallRow("array_sort", args, 2);
    std::vector<std::string> sorted = Elements(args[0]);
    // Reading from the back turns the ascending check into one for descending order.
    EXPECT_TRUE(std::is_sorted(sorted.rbegin(), sorted.rend()));
}

TEST_F(ArraySearch, AComparatorMaySortAnotherArray) {
    // The inner sort uses SUBTRACT and not LOGGED, because LOGGED would run g_Body again and the
    // body would call itself without end.
    RValue* inner = Args({Arr({9, 7, 8}), Script(SUBTRACT)});
    g_Body = [&](RValue& result, int32_t, RValue** args) {
        // This runs in the middle of an outer comparison, so whatever the outer sort keeps about
        // its array and comparator must survive a complete sort of another array. Subtracting the
        // first argument from the second then orders the outer array downwards.
        CallRow("array_sort", inner, 2);
        Answer(result, Number(args[1]) - Number(args[0]));
    };
    RValue* outer = Args({Arr({1, 3, 2}), Script(LOGGED)});
    CallRow("array_sort", outer, 2);
    EXPECT_EQ(Show(outer[0]), "[3,2,1]");
    EXPECT_EQ(Show(inner[0]), "[7,8,9]");
}

// Comparators that do not order consistently, fail or change the array leave
// every element in the array exactly once and never reach past it.
TEST_F(ArraySearch, MisbehavingComparatorsKeepEveryElement) {
    std::vector<std::string> names;
    // The names are complete before pointers into them are taken below, since growing the vector
    // could move the strings. The vector also lives as long as the items made from it.
    for (int i = 0; i < 300; ++i) names.push_back("e" + std::to_string(i));
    std::vector<A> items;
    for (const std::string& name : names) items.push_back(A(name.c_str()));
    A texts = A::Arr({});
    texts.items = items;
    std::vector<std::string> original;
    // Show() puts quotes around strings, so the expected forms need them too.
    for (int i = 0; i < 300; ++i) original.push_back("'e" + std::to_string(i) + "'");

    // The answers ignore the elements, so they contradict one another and no order can be
    // expected, only that nothing is lost or doubled.
    g_Body = [](RValue& result, int32_t, RValue**) { Answer(result, static_cast<double>(Random_Int(3)) - 1); };
    RValue* random = Args({texts, Script(LOGGED)});
    CallRow("array_sort", random, 2);
    EXPECT_EQ(Sorted(Elements(random[0])), Sorted(original));

    int calls = 0;
    g_Body = [&](RValue& result, int32_t, RValue**) {
        // The error is raised partway through the sort, when elements have already been moved. The
        // array must still hold all 300 afterwards.
        if (++calls == 200) RuntimeError_Printf("comparator failed");
        Answer(result, -1);
    };
    RValue* failing = Args({texts, Script(LOGGED)});
    // The expected text is 24 characters long, so anything that follows the message is left out of
    // the comparison.
    EXPECT_EQ(RunOn("array_sort", failing, 2).substr(0, 24), "error: comparator failed");
    EXPECT_EQ(Sorted(Elements(failing[0])), Sorted(original));

    RValue* shrinking = Args({texts, Script(LOGGED)});
    RValueArray* array = shrinking[0].pArray;
    // The counter is shared with the failing comparator above and has to start again for the exact
    // count checked below.
    calls = 0;
    g_Body = [&](RValue& result, int32_t, RValue**) {
        // From the 50th call on, positions at or above 10 no longer exist, so the sort has to
        // notice the new length before it touches a cell or compares again.
        if (++calls == 50) RValueArray_SetLength(array, 10);
        Answer(result, 1);
    };
    CallRow("array_sort", shrinking, 2);
    EXPECT_EQ(array->m_length, 10);
    EXPECT_EQ(calls, 50);  // the sort stopped there
}

// ---------------------------------------------------------------------------
// Shuffling

TEST_F(ArraySearch, ShufflesPermuteTheCoveredBlock) {
    Random_SetSeed(3);
    std::map<std::string, int> orders;
    for (int round = 0; round < 40; ++round) {
        // Offset 3 with length -2 covers indices 3 and 2, so the result holds "c" and "d" in some
        // order while the source array stays as it was.
        RValue* args = Args({Arr({"a", "b", "c", "d"}), A(3), A(-2)});
        RValue& result = CallRow("array_shuffle", args, 3);
        EXPECT_EQ(Sorted(Elements(result)), (std::vector<std::string>{"'c'", "'d'"}));
        EXPECT_EQ(Show(args[0]), "['a','b','c','d']");
        ++orders[Show(result)];

        // Offset 1 with length 2 covers the two middle cells; the outer ones must not move.
        RValue* inPlace = Args({Arr({"a", "b", "c", "d"}), A(1), A(2)});
        CallRow("array_shuffle_ext", inPlace, 3);
        std::vector<std::string> cells = Elements(inPlace[0]);
        EXPECT_EQ(cells.front(), "'a'");
        EXPECT_EQ(cells.back(), "'d'");
        EXPECT_EQ(Sorted({cells[1], cells[2]}), (std::vector<std::string>{"'b'", "'c'"}));
    }
    // Two elements have two possible orders, so a shuffle that left them in place, or swapped them
    // each time, would give one key here.
    EXPECT_EQ(orders.size(), 2u);  // both orders come up
    RunRows({
        {"array_shuffle", {Arr({1, 2}), A(2)}, "[] | [1,2]"},
        {"array_shuffle_ext", {Arr({1, 2}), A(0), A(0)}, "undefined | [1,2]"},
        {"array_shuffle", {Arr({7})}, "[7] | [7]"},
    });

    // The same seed gives the same shuffle.
    std::vector<std::string> runs;
    for (int run = 0; run < 2; ++run) {
        // Seeding inside the loop matters: seeded once before it, the second run would continue
        // with later random numbers.
        Random_SetSeed(99);
        RValue* args = Args({Arr({1, 2, 3, 4, 5, 6, 7, 8})});
        CallRow("array_shuffle_ext", args, 1);
        runs.push_back(Show(args[0]));
    }
    EXPECT_EQ(runs[0], runs[1]);
}
