/*
 * Checks the array built-ins by calling them with literal arguments and comparing printed text, so
 * one string covers both the return value and any change made to the array passed in. A row's A
 * values become argument cells through Args, RunOn makes the call and prints the outcome or the
 * error message, and RunRows compares that with the expected text. Tests that need two cells on
 * one array record, or a record with a chosen owner, build their cells with Make and Shared and
 * then look at the record itself. Two tests stand apart: one feeds plain numbers to
 * Array_GetRange, the other checks the order and argument counts of the registrar's rows.
 */
#include "Function/Function_MathArray.h"
#include "Code/Code_MainArray.h"

#include "Code/Code_Function.h"
#include "Code/Code_MainArith.h"
#include "runtime/Files/Function/Function_MathTestCall.h"
#include "runtime/Files/Function/Function_TestCall.h"
#include "support/TestValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

using fntest::A;
using fntest::Show;
using ArrayRegistrar = mathtest::MathBuiltins;

namespace {

// Lets rows nest arrays without qualification, as in Arr({1, Arr({2, 3})}), because numbers,
// strings and inner arrays all convert to A.
A Arr(std::initializer_list<A> items) { return A::Arr(items); }

// One call and its outcome. With an empty args list there is no first argument to print, so
// expected holds the result alone, such as "0" or "[]".
struct Row {
    BuiltinFunction function;
    std::vector<A> args;
    // Show() of the result, then " | " and Show() of the first argument
    // afterwards; or "error: <message>".
    const char* expected;
};

// Fixture whose helpers turn a call into text. A built-in that works in place shows its effect
// after the " | ", so a row that leaves the array alone also proves that it was left alone.
struct ArrayBuiltins : fntest::BuiltinTest {
    // The result and what the first argument holds afterwards.
    std::string RunOn(BuiltinFunction function, RValue* args, int argc) {
        // A thrown error replaces the whole text, so an error row says nothing about the state of
        // the first argument after the failure.
        try {
            std::string result = Show(CallOn(function, args, argc));
            // args[0] is printed after the call has returned, which is what makes in-place changes
            // visible. The argc test keeps a call without arguments from reading a cell that isn't
            // there.
            return argc > 0 ? result + " | " + Show(args[0]) : result;
        } catch (const QBZKCException& e) {
            return std::string("error: ") + e.Message();
        }
    }

    void RunRows(const std::vector<Row>& rows) {
        for (size_t i = 0; i < rows.size(); ++i) {
            const Row& row = rows[i];
            // The arguments are described before the call, because the built-in may change them in
            // place and a failure message should show what went in.
            std::string described;
            for (const A& a : row.args) {
                if (!described.empty()) described += ", ";
                described += Show(*Make(a));
            }
            RValue* args = Args(row.args);
            EXPECT_EQ(RunOn(row.function, args, static_cast<int>(row.args.size())), row.expected)
                << "row " << i << " (" << described << ")";
        }
    }

    // Argument cells that share values (the same array twice): bitwise copies
    // of kept values, which keep ownership.
    RValue* Shared(std::initializer_list<RValue> cells) {
        // The cells are kept in argumentLists rather than in a local, so the pointer returned
        // below stays usable after this function ends.
        std::vector<RValue>& list = argumentLists.emplace_back(cells);
        for (RValue& cell : list) {
            // Each cell is replaced by what RValue_Copy makes of it, so the built-in doesn't work
            // on the raw bits handed in. An array cell still points at the same record afterwards,
            // and the aliasing tests depend on that.
            RValue copy;
            RValue_Copy(&copy, &cell);
            cell = copy;
        }
        return list.data();
    }
};

using testvalues::rv::Number;

}  // namespace

// The offset is clamped into the array and the sign of the count picks the direction: length 4,
// offset 3, count -2 gives start 3, two elements, step -1, so indices 3 and 2. A negative offset
// is added to the length before the fraction is dropped: -1.5 becomes 2.5 and then 2, not 3.
TEST(ArrayRange, OffsetsCountFromEitherEndAndLengthsWalkEitherWay) {
    // The first three fields are the inputs; start, n and step are the expected range, with n
    // matching ArrayRange's count.
    struct Case {
        int32_t length;
        double offset, count;
        int32_t start, n, step;
    } cases[] = {
        {4, 0, 4, 0, 4, 1},     {4, 1, 10, 1, 3, 1},      {4, -1, 4, 3, 1, 1},    {4, -10, 2, 0, 2, 1},
        {4, 3, -2, 3, 2, -1},   {4, 1, -5, 1, 2, -1},     {4, 2.9, 1.9, 2, 1, 1}, {4, -1.5, 1, 2, 1, 1},
        {4, 4, 2, 4, 0, 1},     {4, 10, -2, 3, 2, -1},    {4, 10, -9, 3, 4, -1},  {0, 0, -1, -1, 0, -1},
        {0, 0, 0, 0, 0, 1},     {4, NAN, NAN, 0, 0, 1},   {4, 0, 0, 0, 0, 1},     {4, 0, -0.5, 0, 0, -1},
        {4, 1e300, -1e300, 3, 4, -1},
    };
    for (const Case& c : cases) {
        ArrayRange r = Array_GetRange(c.length, c.offset, c.count);
        EXPECT_EQ(r.count, c.n) << c.length << " " << c.offset << " " << c.count;
        // An empty range has no first element, so its start is left unchecked. The starts written
        // in such rows, 4 for offset 4 and -1 for an empty array with count -1, are not compared.
        if (r.count > 0) {
            EXPECT_EQ(r.start, c.start) << c.length << " " << c.offset << " " << c.count;
            // The walk stays inside the array.
            EXPECT_GE(r.start + (r.count - 1) * r.step, 0);
            EXPECT_LT(r.start, c.length);
        }
        // The step is checked for empty ranges too: a count of -0.5 truncates to no elements but
        // still gives step -1, so the sign is read before truncation.
        EXPECT_EQ(r.step, c.step) << c.length << " " << c.offset << " " << c.count;
    }
}

// Anything that has no elements to count gives 0 instead of an error: a number, a string,
// undefined, an array kind without a record, or no argument. The two-dimensional forms do the same
// when the index is out of range or names an element that is not an array.
TEST_F(ArrayBuiltins, LengthsNeverRaise) {
    RunRows({
        {F_ArrayLength, {Arr({1, 2, 3})}, "3 | [1,2,3]"},
        {F_ArrayLength, {5}, "0 | 5"},
        {F_ArrayLength, {"abc"}, "0 | 'abc'"},
        {F_ArrayLength, {fntest::Undef()}, "0 | undefined"},
        {F_ArrayLength, {A::Kind(KIND_ARRAY | 0x1000000)}, "0 | [no record]"},
        {F_ArrayLength, {}, "0"},
        {F_ArrayLength2D, {Arr({Arr({1, 2}), 3}), 0}, "2 | [[1,2],3]"},
        {F_ArrayLength2D, {Arr({Arr({1, 2}), 3}), 1}, "0 | [[1,2],3]"},
        {F_ArrayLength2D, {Arr({Arr({1, 2}), 3}), 5}, "0 | [[1,2],3]"},
        {F_ArrayLength2D, {Arr({Arr({1, 2}), 3}), -1}, "0 | [[1,2],3]"},
        {F_ArrayLength2D, {5, 0}, "0 | 5"},
        {F_ArrayHeight2D, {Arr({1, 2})}, "2 | [1,2]"},
        {F_ArrayHeight2D, {Arr({1, 2}), 1}, "0 | [1,2]"},
        {F_ArrayHeight2D, {5}, "0 | 5"},
    });
}

// The three setters differ in result and growth. array_set returns undefined and array_set_pre the
// new value, and both extend the array, so writing index 5 of a length 3 array fills 3 and 4 with
// 0. array_set_post returns the old value, so it needs an existing element and reports index 5 as
// out of range. A true third argument to array_get yields a pointer and turns the element into an
// empty array: [1,2] becomes [1,[]].
TEST_F(ArrayBuiltins, ElementReadsAndWrites) {
    RunRows({
        {F_ArrayGet, {Arr({"a", "b", "c"}), 1}, "'b' | ['a','b','c']"},
        {F_ArrayGet, {Arr({"a", "b", "c"}), 3}, "error: array_get :: Index [3] out of range [3]"},
        {F_ArrayGet, {Arr({"a", "b", "c"}), -1}, "error: array_get :: Index [-1] out of range [3]"},
        // 0x80000000 is never "the whole array", whether written or wrapped.
        {F_ArrayGet, {Arr({"a", "b", "c"}), -2147483648.0}, "error: array_get :: Index [-2147483648] out of range [3]"},
        {F_ArrayGet, {Arr({"a", "b", "c"}), 2147483648.0}, "error: array_get :: Index [-2147483648] out of range [3]"},
        {F_ArrayGet, {5, 0}, "error: array_get :: argument 0 is not an array 0(00000000)"},
        {F_ArrayGet, {"s", 0}, "error: array_get :: argument 0 is not an array 1(00000001)"},
        {F_ArrayGet, {Arr({1, 2}), 1, A::Bool(true)}, "ptr | [1,[]]"},
        {F_ArraySet, {Arr({1, 2, 3}), 10, 9}, "undefined | [1,2,3,0,0,0,0,0,0,0,9]"},
        {F_ArraySet, {Arr({1, 2, 3}), -1, 9}, "error: array_set :: variable Index [-1] out of range [3]"},
        {F_ArraySet, {Arr({1, 2, 3}), 0}, "error: array_set :: takes 3 arguments"},
        {F_ArraySet, {5, 0, 1}, "error: array_set :: argument 0 is not an array"},
        {F_ArraySetPre, {Arr({1, 2, 3}), 1, "x"}, "'x' | [1,'x',3]"},
        {F_ArraySetPre, {Arr({1, 2, 3}), 5, 7}, "7 | [1,2,3,0,0,7]"},
        {F_ArraySetPre, {Arr({1}), -2, 7}, "error: array_set_pre :: variable Index [-2] out of range [1]"},
        {F_ArraySetPre, {Arr({1}), 0}, "error: array_set_pre :: takes 3 arguments"},
        {F_ArraySetPre, {5, 0, 0}, "error: array_set_pre :: argument 0 is not an array"},
        {F_ArraySetPost, {Arr({1, 2, 3}), 1, "x"}, "2 | [1,'x',3]"},
        {F_ArraySetPost, {Arr({1, 2, 3}), 5, 7}, "error: array_set_post :: variable Index [5] out of range [3]"},
        {F_ArraySetPost, {Arr({1, 2, 3}), -1, 7}, "error: array_set_post :: variable Index [-1] out of range [3]"},
        {F_ArraySetPost, {5, 0, 7}, "error: trying to index a variable which is not an array"},
    });
}

// The first argument here is a KIND_PTR cell that points at the cell holding the array. It prints
// as "ptr" whatever happens, so the effect of a write has to be read from *cell.
TEST_F(ArrayBuiltins, ElementAccessFollowsAReference) {
    RValue* cell = Make(Arr({1, 2, 3}));
    RValue* args = Shared({Number(0), Number(1), Number(8)});
    // The pointer is put in by hand after Shared has run, so RValue_Copy sees only plain numbers.
    args[0].ptr = cell;
    args[0].kind = KIND_PTR;
    EXPECT_EQ(RunOn(F_ArrayGet, args, 2), "2 | ptr");
    EXPECT_EQ(RunOn(F_ArraySet, args, 3), "undefined | ptr");
    EXPECT_EQ(Show(*cell), "[1,8,3]");
    // array_set looks at the reference's own kind for its message, the pre
    // form at the kind it points at.
    EXPECT_EQ(RunOn(F_ArraySet, args, 2), "error: array_set :: argument 0 is not an array");
    EXPECT_EQ(RunOn(F_ArraySetPre, args, 2), "error: array_set_pre :: takes 3 arguments");
    // The element already holds 8 from the array_set above, so the old value returned and the
    // value written are the same and the array does not change.
    EXPECT_EQ(RunOn(F_ArraySetPost, args, 3), "8 | ptr");

    RValue result;
    RValue_SetUndefined(&result);
    array_get_Direct(&result, &args[0], 2, false);
    EXPECT_EQ(Show(result), "3");
    RValue notArray = Number(4);
    // result still holds the 3 of the previous read, so undefined here shows that a non-array
    // overwrites the result instead of leaving it as it was.
    array_get_Direct(&result, &notArray, 0, false);
    EXPECT_EQ(Show(result), "undefined");
    RValue value = Number(5);
    // The direct write grows the array like array_set does: index 4 on length 3 leaves a 0 at
    // index 3.
    array_set_Direct(&args[0], 4, &value);
    EXPECT_EQ(Show(*cell), "[1,8,3,0,5]");
}

// A write must reach all holders of a record. If the built-in copied the record because of the
// foreign owner or the extra reference, args[0] would point at a new record and *shared would
// still read [1,2].
TEST_F(ArrayBuiltins, WritesGoIntoTheRecordGivenWithoutACopy) {
    RValue* shared = Make(Arr({1, 2}));
    RValueArray* record = shared->pArray;
    record->m_owner = 99;  // another owner, and a second holder
    ++record->m_refCount;
    RValue* args = Shared({*shared, Number(0), Number(7)});
    EXPECT_EQ(RunOn(F_ArraySet, args, 3), "undefined | [7,2]");
    EXPECT_EQ(args[0].pArray, record);
    EXPECT_EQ(Show(*shared), "[7,2]");
}

// Writes create the row they need: setting [5][0] on [1,2,3] pads with zeros and puts [9] at index
// 5, and a plain number in the row's place is replaced by an array. Reads and array_set_2D_post
// need an existing row and column. The order of checks also shows in the messages: with 5 as the
// array and one argument too few, the get and pre forms complain about the array, the plain set
// about the argument count.
TEST_F(ArrayBuiltins, TwoDimensionalForms) {
    RunRows({
        {F_ArrayGet2D, {Arr({Arr({1, 2}), Arr({3, 4})}), 1, 0}, "3 | [[1,2],[3,4]]"},
        {F_ArrayGet2D, {Arr({1, 2, 3}), 7, 0}, "error: array_get_2D :: first referenced entry is not an array"},
        {F_ArrayGet2D, {Arr({Arr({1}), 5}), 1, 0}, "error: array_get_2D :: first referenced entry is not an array"},
        {F_ArrayGet2D, {Arr({Arr({1, 2})}), 0, 5}, "error: array_get_2d :: variable Index [5] out of range [2]"},
        {F_ArrayGet2D, {Arr({Arr({1, 2})}), 0, -1}, "error: array_get_2d :: variable Index [-1] out of range [2]"},
        {F_ArrayGet2D, {Arr({Arr({1, 2})}), -2147483648.0, 0}, "error: array_get_2D :: first referenced entry is not an array"},
        {F_ArrayGet2D, {Arr({Arr({1, 2})}), 0, 2147483648.0}, "error: array_get_2d :: variable Index [-2147483648] out of range [2]"},
        {F_ArrayGet2D, {5, 0, 0}, "error: array_get_2D :: argument 0 is not an array"},
        {F_ArrayGet2D, {5, 0}, "error: array_get_2D :: argument 0 is not an array"},
        {F_ArrayGet2D, {Arr({}), 0}, "error: array_get_2D :: takes 3 arguments"},
        {F_ArraySet2D, {Arr({1, 2, 3}), 5, 0, 9}, "undefined | [1,2,3,0,0,[9]]"},
        {F_ArraySet2D, {Arr({Arr({1})}), 0, 2, 7}, "undefined | [[1,0,7]]"},
        {F_ArraySet2D, {Arr({Arr({1})}), 0, -1, 7}, "error: array_set_2d :: variable Index [-1] out of range [1]"},
        {F_ArraySet2D, {Arr({Arr({1})}), -1, 0, 7}, "error: array_set_2D :: first referenced entry is not an array"},
        {F_ArraySet2D, {5, 0, 0}, "error: array_set_2d :: takes 4 arguments"},
        {F_ArraySet2D, {5, 0, 0, 0}, "error: array_set_2d :: argument 0 is not an array"},
        {F_ArraySet2DPre, {Arr({Arr({1})}), 0, 0, "x"}, "'x' | [['x']]"},
        {F_ArraySet2DPre, {5, 0, 0}, "error: array_set_2d_pre :: argument 0 is not an array"},
        {F_ArraySet2DPre, {Arr({}), 0, 0}, "error: array_set_2d_pre :: takes 4 arguments"},
        {F_ArraySet2DPre, {Arr({5}), 0, 0, 1}, "1 | [[1]]"},
        {F_ArraySet2DPost, {Arr({Arr({1, 2})}), 0, 1, 9}, "2 | [[1,9]]"},
        {F_ArraySet2DPost, {Arr({Arr({1, 2})}), 0, 5, 9}, "error: array_set_2d_post :: variable Index [5] out of range [2]"},
        {F_ArraySet2DPost, {5, 0, 0, 0}, "error: array_set_2d_post :: argument 0 is not an array"},
        {F_ArraySet2DPost, {Arr({}), 0, 0}, "error: array_set_2d_post :: takes 4 arguments"},
    });
}

// array_copy takes destination, its index, source, its index and length. A negative length walks
// the source backwards, so 1 and -2 on ['a','b','c'] append 'b' then 'a'. A destination index past
// the end pads with 0, a negative one counts from the end and stops at 0, and a source index past
// the end copies nothing.
TEST_F(ArrayBuiltins, CreationCopiesAndResizing) {
    RunRows({
        {F_ArrayCreate, {3}, "[0,0,0] | 3"},
        {F_ArrayCreate, {2, "s"}, "['s','s'] | 2"},
        {F_ArrayCreate, {0, "x"}, "[] | 0"},
        {F_ArrayCreate, {-1}, "[] | -1"},
        {F_ArrayCreate, {}, "[]"},
        {F_ArrayCopy, {Arr({}), 0, Arr({"a", "b", "c"}), 1, -2}, "undefined | ['b','a']"},
        {F_ArrayCopy, {Arr({"x", "y", "z"}), -1, Arr({"s0", "s1"}), 0, 2}, "undefined | ['x','y','s0','s1']"},
        {F_ArrayCopy, {Arr({"x"}), 3, Arr({"a"}), 0, 1}, "undefined | ['x',0,0,'a']"},
        {F_ArrayCopy, {Arr({"x", "y"}), -10, Arr({"a"}), 0, 1}, "undefined | ['a','y']"},
        {F_ArrayCopy, {Arr({"x"}), 0, Arr({"a"}), 5, 1}, "undefined | ['x']"},
        {F_ArrayCopy, {Arr({"x"}), 0, Arr({"a", "b"}), 0, 0}, "undefined | ['x']"},
        {F_ArrayCopy, {Arr({"x"}), 0, Arr({"a"}), 0}, "error: array_copy :: takes 5 arguments"},
        {F_ArrayCopy, {5, 0, Arr({"a"}), 0, 1}, "error: fn :: argument 0 is not an array"},
        {F_ArrayCopy, {Arr({}), 0, 5, 0, 1}, "error: fn :: argument 2 is not an array"},
        {F_ArrayResize, {Arr({1, 2, 3}), 1}, "undefined | [1]"},
        {F_ArrayResize, {Arr({1, 2, 3}), 5}, "undefined | [1,2,3,0,0]"},
        {F_ArrayResize, {Arr({1, 2, 3}), -1}, "undefined | []"},
        {F_ArrayResize, {5, 1}, "error: fn :: argument 0 is not an array"},
    });
    // Every cell made from one value shares it.
    RValue& made = Call(F_ArrayCreate, {2, Arr({1})});
    // This has to be an ASSERT, because the next check reads elements 0 and 1 directly.
    ASSERT_EQ(made.pArray->m_length, 2);
    // Both elements point at one inner record, so a later write through one is visible through the
    // other.
    EXPECT_EQ(made.pArray->m_pArray[0].pArray, made.pArray->m_pArray[1].pArray);
    EXPECT_EQ(made.pArray->m_owner, g_CurrentArrayOwner);
}

// Source and destination are the same record, so the order of the element writes decides the
// result. With source 1, destination 0 and length 3, index 2 first takes 's' from 3, index 1 then
// takes the 's' just written to 2, and index 0 does the same, giving four times 's'. Shifting up
// by one is harmless in this order and gives ['p','p','q','r'].
TEST_F(ArrayBuiltins, CopyOntoItselfRunsFromTheLastElementOfTheRange) {
    struct Case {
        double srcIndex, destIndex, length;
        const char* expected;
    } cases[] = {
        {0, 1, 3, "['p','p','q','r']"},
        {1, 0, 3, "['s','s','s','s']"},
        {0, 2, 4, "['p','q','p','q','r','s']"},
    };
    for (const Case& c : cases) {
        // A new array is made for each case, since the copy changes it. The built-in takes the
        // destination index before the source index, the reverse of the order in Case.
        RValue* array = Make(Arr({"p", "q", "r", "s"}));
        RValue* args = Shared({*array, Number(c.destIndex), *array, Number(c.srcIndex), Number(c.length)});
        RunOn(F_ArrayCopy, args, 5);
        EXPECT_EQ(Show(*array), c.expected) << c.srcIndex << " -> " << c.destIndex;
    }
}

// Insert places its values before the given index: -1 on three elements means index 2, so 'v'
// lands ahead of 'r', and an index past the end pads with 0. Delete with a negative count removes
// backwards, so 2 and -2 take out indices 2 and 1. Offset 10 with count -2 removes just the last
// of four elements, whereas Array_GetRange yields two elements for those numbers.
TEST_F(ArrayBuiltins, GrowingAndShrinking) {
    RunRows({
        {F_ArrayPush, {Arr({1}), 2, 3}, "undefined | [1,2,3]"},
        {F_ArrayPush, {Arr({1})}, "undefined | [1]"},
        {F_ArrayPop, {Arr({1, "b"})}, "'b' | [1]"},
        {F_ArrayPop, {Arr({})}, "undefined | []"},
        {F_ArrayShift, {Arr({"a", 2, 3})}, "'a' | [2,3]"},
        {F_ArrayShift, {Arr({})}, "undefined | []"},
        {F_ArrayInsert, {Arr({"p", "q", "r"}), -1, "v"}, "undefined | ['p','q','v','r']"},
        {F_ArrayInsert, {Arr({"p", "q", "r"}), 5, "v"}, "undefined | ['p','q','r',0,0,'v']"},
        {F_ArrayInsert, {Arr({"p", "q", "r"}), 0, "v", "w"}, "undefined | ['v','w','p','q','r']"},
        {F_ArrayInsert, {Arr({"p", "q", "r"}), 3, "v"}, "undefined | ['p','q','r','v']"},
        {F_ArrayInsert, {Arr({"p", "q", "r"}), -10, "v"}, "undefined | ['v','p','q','r']"},
        {F_ArrayInsert, {Arr({}), 1, "v"}, "undefined | [0,'v']"},
        {F_ArrayInsert, {Arr({"p"}), 0}, "error: array_insert :: takes at least 3 arguments."},
        {F_ArrayDelete, {Arr({"p", "q", "r", "s"}), 2, -2}, "undefined | ['p','s']"},
        {F_ArrayDelete, {Arr({"p", "q", "r", "s"}), 1, 10}, "undefined | ['p']"},
        {F_ArrayDelete, {Arr({"p", "q", "r", "s"}), -1, 1}, "undefined | ['p','q','r']"},
        {F_ArrayDelete, {Arr({"p", "q", "r", "s"}), 10, -2}, "undefined | ['p','q','r']"},
        {F_ArrayDelete, {Arr({"p", "q", "r", "s"}), 0, 0}, "undefined | ['p','q','r','s']"},
        {F_ArrayDelete, {Arr({"p", "q", "r", "s"}), 1.9, 1.9}, "undefined | ['p','r','s']"},
        {F_ArrayDelete, {Arr({"p", "q", "r", "s"}), 0, -5}, "undefined | ['q','r','s']"},
        {F_ArrayDelete, {Arr({"p"}), 0}, "error: array_delete :: takes 3 arguments."},
        {F_ArrayFirst, {Arr({"a", "b"})}, "'a' | ['a','b']"},
        {F_ArrayLast, {Arr({"a", "b"})}, "'b' | ['a','b']"},
        {F_ArrayFirst, {Arr({})}, "undefined | []"},
        {F_ArrayLast, {Arr({})}, "undefined | []"},
    });
}

// Removal keeps capacity equal to length: three cells become one after a pop and a shift, and the
// last pop gives up the cell block, leaving a null m_pArray.
TEST_F(ArrayBuiltins, RemovalShrinksTheStorageAndKeepsSpareCellsClear) {
    RValue& popped = Call(F_ArrayCreate, {3, "x"});
    RValueArray* array = popped.pArray;
    RValue* args = Shared({popped});
    RunOn(F_ArrayPop, args, 1);
    RunOn(F_ArrayShift, args, 1);
    EXPECT_EQ(array->m_length, 1);
    EXPECT_EQ(array->m_capacity, 1);
    RunOn(F_ArrayPop, args, 1);
    EXPECT_EQ(array->m_capacity, 0);
    EXPECT_EQ(array->m_pArray, nullptr);
}

TEST_F(ArrayBuiltins, AppendsWriteUnderTheArraysOwnStamp) {
    RValue* target = Make(Arr({1}));
    target->pArray->m_owner = 42;
    RValue* inner = Make(Arr({}));
    RValue* args = Shared({*target, *inner});
    // Cleared only after Shared has copied the cells, so the 42 found below must come from the
    // push.
    inner->pArray->m_owner = 0;
    RunOn(F_ArrayPush, args, 2);
    EXPECT_EQ(inner->pArray->m_owner, 42);  // stamped while the target's owner was current
    EXPECT_EQ(g_CurrentArrayOwner, 1);      // and the owner is back
    RValue* owner = Shared({Number(77)});
    // Unlike the push, which puts the previous owner back, this call leaves its value in
    // g_CurrentArrayOwner.
    RunOn(F_ArraySetOwner, owner, 1);
    EXPECT_EQ(g_CurrentArrayOwner, 77);
}

// Numbers match within the epsilon, so 0.1 equals 0.100001 but not 0.2. A mismatch of length or of
// element kind is just false; only a non-array given as an argument itself is an error.
TEST_F(ArrayBuiltins, EqualityComparesToAnyDepthWithTheMathEpsilon) {
    RunRows({
        {F_ArrayEquals, {Arr({1, Arr({2, 3})}), Arr({1, Arr({2, 3})})}, "true | [1,[2,3]]"},
        {F_ArrayEquals, {Arr({1, Arr({2, 3})}), Arr({1, Arr({2, 4})})}, "false | [1,[2,3]]"},
        {F_ArrayEquals, {Arr({1}), Arr({1, 2})}, "false | [1]"},
        {F_ArrayEquals, {Arr({0.1}), Arr({0.100001})}, "true | [0.1]"},
        {F_ArrayEquals, {Arr({0.1}), Arr({0.2})}, "false | [0.1]"},
        {F_ArrayEquals, {Arr({}), Arr({})}, "true | []"},
        {F_ArrayEquals, {Arr({"a"}), Arr({"a"})}, "true | ['a']"},
        {F_ArrayEquals, {Arr({"a"}), Arr({1})}, "false | ['a']"},
        {F_ArrayEquals, {Arr({Arr({})}), Arr({1})}, "false | [[]]"},
        {F_ArrayEquals, {Arr({1})}, "error: array_equals :: takes 2 arguments"},
        {F_ArrayEquals, {Arr({1}), 5}, "error: fn :: argument 1 is not an array"},
    });
    // An array that holds itself is compared without end-less recursion.
    RValue* a = Make(Arr({1, 0}));
    RValue* b = Make(Arr({1, 0}));
    // Element 1 of each array becomes the array itself. Comparing a with b therefore meets the
    // same pair again at index 1, which must count as equal for the call to end with true.
    RValue_Copy(&a->pArray->m_pArray[1], a);
    RValue_Copy(&b->pArray->m_pArray[1], b);
    EXPECT_EQ(Show(CallOn(F_ArrayEquals, Shared({*a, *b}), 2)), "true");
    EXPECT_EQ(Show(CallOn(F_ArrayEquals, Shared({*a, *a}), 2)), "true");
    // c has the same shape but starts with 2, so a difference outside the loop must still give
    // false.
    RValue* c = Make(Arr({2, 0}));
    RValue_Copy(&c->pArray->m_pArray[1], c);
    EXPECT_EQ(Show(CallOn(F_ArrayEquals, Shared({*a, *c}), 2)), "false");
}

// array_reverse returns a new array holding just the range, in the opposite of its walking order:
// 3 and -2 walk 'd', 'c', so the result is ['c','d']. array_reverse_ext turns the range round in
// place and returns how many elements it covered, 0 when the offset lies past the end.
TEST_F(ArrayBuiltins, ConcatenationAndReversal) {
    RunRows({
        {F_ArrayConcat, {Arr({1}), Arr({})}, "[1] | [1]"},
        {F_ArrayConcat, {Arr({1}), Arr({2, 3}), Arr({4})}, "[1,2,3,4] | [1]"},
        {F_ArrayConcat, {Arr({1})}, "error: array_concat :: needs at least 2 arguments to operate on"},
        {F_ArrayConcat, {Arr({1}), 5}, "error: fn :: argument 1 is not an array"},
        {F_ArrayReverse, {Arr({"a", "b", "c", "d"})}, "['d','c','b','a'] | ['a','b','c','d']"},
        {F_ArrayReverse, {Arr({"a", "b", "c", "d"}), 3, -2}, "['c','d'] | ['a','b','c','d']"},
        {F_ArrayReverse, {Arr({"a", "b", "c", "d"}), 1, 2}, "['c','b'] | ['a','b','c','d']"},
        {F_ArrayReverse, {Arr({"a", "b", "c"}), 10, -2}, "['b','c'] | ['a','b','c']"},
        {F_ArrayReverse, {Arr({}), 0, -1}, "[] | []"},
        {F_ArrayReverseExt, {Arr({"a", "b", "c", "d"}), 1}, "3 | ['a','d','c','b']"},
        {F_ArrayReverseExt, {Arr({"a", "b", "c", "d"})}, "4 | ['d','c','b','a']"},
        {F_ArrayReverseExt, {Arr({"a", "b", "c", "d"}), 3, -2}, "2 | ['a','b','d','c']"},
        {F_ArrayReverseExt, {Arr({"a"}), 0}, "1 | ['a']"},
        {F_ArrayReverseExt, {Arr({"a"}), 5}, "0 | ['a']"},
        {F_ArrayReverseExt, {5}, "error: fn :: argument 0 is not an array"},
    });
}

// Pins the layout of the registrar table: neighbours within a group must be adjacent, while a
// group as a whole only has to come later than the one before it.
TEST_F(ArrayRegistrar, RowsStandAtTheirPlacesInTheRegistrar) {
    // Four groups, in this order, after the type tests and before the random
    // numbers; rows of other groups may stand between the groups.
    struct Expected {
        // argCount is the number stored in the registrar row, with -1 on rows such as array_push
        // that accept varying numbers of arguments. It is separate from the counts the functions
        // check themselves.
        const char* name;
        int argCount;
    } rows[] = {{"array_length", 1},     {"array_length_1d", 1},   {"array_length_2d", 2}, {"array_height_2d", 1},
                {"array_get", 2},        {"array_set", 3},         {"array_set_pre", 3},   {"array_set_post", 3},
                {"array_get_2D", 2},     {"array_set_2D", 3},      {"array_set_2D_pre", 3}, {"array_set_2D_post", 3},
                {"array_equals", 2},     {"array_create", -1},     {"array_copy", 5},      {"array_resize", 2},
                {"array_push", -1},      {"array_pop", 1},         {"array_shift", 1},     {"array_insert", -1},
                {"array_delete", 3},     {"array_first", 1},       {"array_last", 1},      {"array_reverse", -1},
                {"array_reverse_ext", -1}, {"array_concat", -1},   {"@@array_set_owner@@", 1}};
    // Indices into rows, not registrar rows: array_length at 0, array_first at 21, array_reverse
    // at 23 and the owner setter at 26. Adding or removing an entry in rows shifts them.
    const int groupStarts[] = {0, 21, 23, 26};
    // Starting from the row of is_infinity makes the first group prove that it stands after the
    // type tests.
    int previous = RowOf("is_infinity");
    for (size_t i = 0; i < std::size(rows); ++i) {
        int row = RowOf(rows[i].name);
        bool startsGroup = std::find(std::begin(groupStarts), std::end(groupStarts), static_cast<int>(i)) !=
                           std::end(groupStarts);
        if (startsGroup)
            EXPECT_GT(row, previous) << rows[i].name;
        else
            EXPECT_EQ(row, previous + 1) << rows[i].name;
        EXPECT_EQ(g_BuiltinFunctions[row].m_argCount, rows[i].argCount) << rows[i].name;
        previous = row;
    }
    EXPECT_LT(previous, RowOf("random"));
    // The alias is a row of its own with the same function.
    EXPECT_EQ(g_BuiltinFunctions[RowOf("array_length_1d")].m_function,
              g_BuiltinFunctions[RowOf("array_length")].m_function);
}

// The sizes follow from 16 bytes per cell: 300000000 cells need 4800000000 bytes. Inserting one
// value at 2147483647 needs 2147483648 cells, one more than a signed 32-bit integer holds, so the
// length and byte count must be worked out in a wider type to give this message.
TEST_F(ArrayBuiltins, OversizedArraysAreRefused) {
    RunRows({
        {F_ArrayResize, {Arr({}), 300000000}, "error: Memory allocation failed: Attempting to allocate 4800000000 bytes\n"},
        {F_ArrayInsert, {Arr({}), 2147483647, 1}, "error: Memory allocation failed: Attempting to allocate 34359738368 bytes\n"},
    });
}

// While errors are silent (a debugger watch) every built-in finishes with its
// default, whatever it was given.
TEST_F(ArrayBuiltins, SilentErrorsNeverLeaveTheBuiltinsOnBadInput) {
    const BuiltinFunction functions[] = {
        F_ArrayLength,  F_ArrayLength2D, F_ArrayHeight2D, F_ArrayGet,       F_ArraySet,       F_ArraySetPre,
        F_ArraySetPost, F_ArrayGet2D,    F_ArraySet2D,    F_ArraySet2DPre,  F_ArraySet2DPost, F_ArrayEquals,
        F_ArrayCreate,  F_ArrayCopy,     F_ArrayResize,   F_ArrayPush,      F_ArrayPop,       F_ArrayShift,
        F_ArrayInsert,  F_ArrayDelete,   F_ArrayFirst,    F_ArrayLast,      F_ArrayReverse,   F_ArrayReverseExt,
        F_ArrayConcat,
    };
    // The inputs cover no arguments, numbers and strings where an array belongs, a real array
    // followed by strings as indices, and undefined with negative numbers.
    const std::vector<std::vector<A>> inputs = {
        {}, {5}, {"x", "y"}, {5, 1, 2}, {Arr({1}), "x", "y", "z", 1}, {fntest::Undef(), -1, -1, -1}};
    // Results are dropped and nothing is compared; what counts is that the calls come back.
    g_SilentErrors = 1;
    for (BuiltinFunction function : functions)
        for (const auto& input : inputs) Run(function, input);
    // The flag is global, so it has to be lowered again or later tests in the same process would
    // run with errors silenced.
    g_SilentErrors = 0;
}
