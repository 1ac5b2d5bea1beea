// Lists: growth, positions, searches, sorting, shuffling, copies and nested
// structures.
#include "runtime/Files/Function/Function_Data_StructuresTest.h"

#include "Buffer/IBuffer.h"
#include "Debug/Debug_Commands.h"
#include "MemoryManager.h"
#include "Support/Support_Data_StructuresList.h"
#include "Support/Support_Data_StructuresMap.h"
#include "Support/Support_Json.h"

#include <algorithm>
#include <functional>
#include <vector>

using namespace dstest;

namespace {

// Drives the ds_list_ functions by name through Call, then checks both their answers and the
// CDS_List record behind the handle. The fixture creates one list after the base set-up, and the
// tests count on it having index 0, so L() reaches it and further lists follow at 1, 2 and so on.
// Freed indexes are handed out again, which some tests use to tell a stale mark from a live one. A
// mark is a bit outside KIND_MASK in a cell's kind; it makes clear and destroy take the structure
// named by the cell with them.
struct ListTest : DsTest {
    Result list = Result();
    void SetUp() override {
        DsTest::SetUp();
        list = Call("ds_list_create");
    }
    // Looks the record up in the table at each call, so no pointer is held across a call that may
    // destroy the list.
    CDS_List* L(int32_t index = 0) { return g_DSLists.At(index); }

    // The list's values as numbers, NaN for other kinds.
    std::vector<double> Numbers(const RValue& handle) {
        std::vector<double> out;
        int32_t n = static_cast<int32_t>(Num("ds_list_size", {handle}));
        for (int32_t i = 0; i < n; ++i) {
            Result r = Call("ds_list_find_value", {handle, N(i)});
            // NaN compares unequal even to itself, so a list with a text or undefined cell can
            // never match an expected vector. Check such cells one by one with Text() or Kind().
            out.push_back(r.Kind() == KIND_NUMBER ? r.v.val : std::nan(""));
        }
        return out;
    }
    // Kind 2 asks for a list and kind 1 for a map, so Exists(2, 0) means list 0. The helper takes
    // the kind first, while ds_exists takes the index first.
    bool Exists(double kind, int32_t index) {
        Result r = Call("ds_exists", {N(index), N(kind)});
        return r.v.val != 0.0;
    }
};

}  // namespace

// The expected figures fit a step of 16 cells or an eighth of the capacity, whichever is larger:
// 16 to 32, 128 to 144, 136 to 153. At 128 both steps are 16, so that case alone would not show
// the eighth.
TEST_F(ListTest, AppendGrowsBySixteenThenByAnEighth) {
    for (int i = 0; i < 16; ++i) Call("ds_list_add", {list, N(i)});
    EXPECT_EQ(L()->m_capacity, 16);
    Call("ds_list_add", {list, N(16)});
    EXPECT_EQ(L()->m_capacity, 32);
    // From 128 cells on the step is an eighth.
    while (L()->m_count < 128) Call("ds_list_add", {list, N(0)});
    EXPECT_EQ(L()->m_capacity, 128);
    Call("ds_list_add", {list, N(0)});
    EXPECT_EQ(L()->m_capacity, 144);
    Result other = Call("ds_list_create");
    // Position 119 needs 120 cells, and an eighth of that is only 15, so 16 spare cells are added.
    // The resulting 136 is a useful start, because its eighth, 17, is the first figure here that
    // differs from 16.
    Call("ds_list_set", {other, N(119), N(0)});  // count 120: capacity 136
    EXPECT_EQ(L(1)->m_capacity, 136);
    while (L(1)->m_count < 136) Call("ds_list_add", {other, N(0)});
    Call("ds_list_add", {other, N(0)});
    EXPECT_EQ(L(1)->m_capacity, 153);
    // Cells past the count hold the number 0.
    for (int32_t i = L()->m_count; i < L()->m_capacity; ++i) EXPECT_EQ(L()->m_values[i].kind, 0u);
}

TEST_F(ListTest, AddTakesEveryArgumentInOrder) {
    Call("ds_list_add", {list, N(1), S("two"), N(3)});
    // A call with only the handle is valid and adds nothing, so the size stays at 3.
    Call("ds_list_add", {list});
    EXPECT_EQ(Num("ds_list_size", {list}), 3);
    EXPECT_STREQ(Call("ds_list_find_value", {list, N(1)}).Text(), "two");
}

// Insert takes positions from 0 up to and including the count, while delete and replace need an
// existing cell. Outside their range insert and delete do nothing, replace raises and find answers
// undefined.
TEST_F(ListTest, InsertDeleteAndReplaceByPosition) {
    Call("ds_list_add", {list, N(1), N(2), N(3)});
    Call("ds_list_insert", {list, N(0), N(0)});
    Call("ds_list_insert", {list, N(4), N(4)});   // at the count: appends
    Call("ds_list_insert", {list, N(6), N(9)});   // beyond: nothing, no report
    Call("ds_list_insert", {list, N(-1), N(9)});
    EXPECT_EQ(Numbers(list), (std::vector<double>{0, 1, 2, 3, 4}));
    Call("ds_list_delete", {list, N(5)});          // at the count: nothing
    // The values 1 to 4 each move down one cell and the count goes from 5 to 4.
    Call("ds_list_delete", {list, N(0)});
    EXPECT_EQ(Numbers(list), (std::vector<double>{1, 2, 3, 4}));
    // Cell 4 now lies past the count. Its kind must be a plain number, in line with the rule that
    // spare cells hold numbers.
    EXPECT_EQ(L()->m_values[4].kind, static_cast<uint32_t>(KIND_NUMBER));
    Call("ds_list_replace", {list, N(3), S("last")});
    EXPECT_STREQ(Call("ds_list_find_value", {list, N(3)}).Text(), "last");
    // Position 4 equals the count, so it is one past the last cell. Replace never extends the
    // list; that is left to ds_list_set.
    EXPECT_EQ(ErrorOf("ds_list_replace", {list, N(4), N(0)}),
              "ds_list_replace :: Trying to access an out-of-bounds index [| 4]");
    EXPECT_EQ(Call("ds_list_find_value", {list, N(4)}).Kind(), static_cast<uint32_t>(KIND_UNDEFINED));
    EXPECT_EQ(Call("ds_list_find_value", {list, N(-1)}).Kind(), static_cast<uint32_t>(KIND_UNDEFINED));
}

TEST_F(ListTest, SetExtendsWithZerosAndReportsNegativePositions) {
    // On an empty list, position 5 makes the count 6, and 6 + 16 spare cells give the capacity of
    // 22. Cells 0 to 4 are filled with the number 0, not with undefined.
    Call("ds_list_set", {list, N(5), S("five")});
    EXPECT_EQ(Num("ds_list_size", {list}), 6);
    EXPECT_EQ(L()->m_capacity, 22);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Num("ds_list_find_value", {list, N(i)}), 0);

    // Position 7 is beyond the count of 6, so the list first grows to 8 and the post form then
    // returns the filling 0 as the old value. For an existing cell it returns what was there, here
    // "five", while the pre form returns the new value.
    Result old = Call("ds_list_set_post", {list, N(7), N(70)});
    EXPECT_EQ(old.Kind(), static_cast<uint32_t>(KIND_NUMBER));
    EXPECT_EQ(old.v.val, 0);
    Result previous = Call("ds_list_set_post", {list, N(5), N(50)});
    EXPECT_STREQ(previous.Text(), "five");
    EXPECT_EQ(Num("ds_list_set_pre", {list, N(1), N(10)}), 10);
    EXPECT_EQ(Num("ds_list_find_value", {list, N(1)}), 10);

    // A plain set logs the negative position; the pre and post forms raise.
    EXPECT_EQ(ErrorOf("ds_list_set", {list, N(-1), N(0)}), "");
    EXPECT_EQ(ErrorOf("ds_list_set_post", {list, N(-1), N(0)}), "DS_LIST index is negative (-1)\n");
    EXPECT_EQ(ErrorOf("ds_list_set_pre", {list, N(-2), N(0)}), "DS_LIST index is negative (-2)\n");
    // The three negative positions changed nothing: the count is still the 8 reached by the write
    // to position 7.
    EXPECT_EQ(Num("ds_list_size", {list}), 8);

    // A position past what one block can hold is the allocator's failure.
    EXPECT_EQ(ErrorOf("ds_list_set", {list, N(2147483647), N(0)}).rfind("Memory allocation failed", 0), 0u);
    // The count must not be raised before the larger block is in hand. Otherwise a failed
    // allocation would leave a list that claims cells it does not have.
    EXPECT_EQ(Num("ds_list_size", {list}), 8);
}

// The first matching cell wins and -1 means no match. 0.1 + 0.2 is not exactly 0.3 in a double, so
// the first search passes only through the precision, whereas a difference of 0.0000001 is too
// large for it. The text "3" matches the number 3, and "abc" simply fails to match instead of
// raising.
TEST_F(ListTest, FindIndexUsesTheValueComparisonWithThePrecision) {
    Call("ds_list_add", {list, N(0.1 + 0.2), N(3), S("x"), U()});
    EXPECT_EQ(Num("ds_list_find_index", {list, N(0.3)}), 0);
    EXPECT_EQ(Num("ds_list_find_index", {list, S("3")}), 1);
    EXPECT_EQ(Num("ds_list_find_index", {list, S("x")}), 2);
    EXPECT_EQ(Num("ds_list_find_index", {list, U()}), 3);
    EXPECT_EQ(Num("ds_list_find_index", {list, S("abc")}), -1);
    EXPECT_EQ(Num("ds_list_find_index", {list, N(3.0000001)}), -1);
}

TEST_F(ListTest, SortBothWaysAndRaiseComparisonErrorsAfterwards) {
    Call("ds_list_add", {list, N(3), N(1), N(2)});
    Call("ds_list_sort", {list, B(true)});
    EXPECT_EQ(Numbers(list), (std::vector<double>{1, 2, 3}));
    Call("ds_list_sort", {list, B(false)});
    EXPECT_EQ(Numbers(list), (std::vector<double>{3, 2, 1}));

    // Strings order by their bytes; marks travel with their cells.
    Result words = Call("ds_list_create");
    Call("ds_list_add", {words, S("pear"), S("apple"), S("fig")});
    // The mark is put on a text cell by hand purely to follow it through the sort: "pear" goes
    // from cell 0 to cell 2, and the mark must arrive there too.
    L(1)->m_values[0].kind |= DS_MARK_LIST;
    Call("ds_list_sort", {words, N(1)});
    EXPECT_STREQ(Call("ds_list_find_value", {words, N(2)}).Text(), "pear");
    EXPECT_EQ(Call("ds_list_is_list", {words, N(2)}).v.val, 1.0);
    // "pear" is no index, so a later clear or destroy of this list would raise on the marked cell.
    // The mark has to come off again.
    L(1)->m_values[2].kind &= KIND_MASK;

    // An unset value cannot be compared: the error comes after the sort,
    // with the list's values intact.
    Result odd = Call("ds_list_create");
    Call("ds_list_add", {odd, N(2), N(1)});
    L(2)->m_values[1].kind = KIND_UNSET;
    EXPECT_EQ(ErrorOf("ds_list_sort", {odd, B(true)}), "Cannot compare unset variables");
    EXPECT_EQ(L(2)->m_count, 2);
    // After the sort it is not known which of the two cells holds the unset kind, so both are set
    // back to numbers.
    L(2)->m_values[0].kind = L(2)->m_values[1].kind = KIND_NUMBER;
}

// The number of draws is part of the behaviour, because it decides which random numbers a script
// gets after a shuffle. The test counts them by seeding again and comparing the next number drawn.
TEST_F(ListTest, ShuffleDrawsTwoPositionsPerSwapEightTimesTheCount) {
    Random_SetSeed(1234);
    Call("ds_list_shuffle", {list});  // empty: no draws
    uint32_t next = Random_Next();
    Random_SetSeed(1234);
    EXPECT_EQ(Random_Next(), next);

    Call("ds_list_add", {list, N(42)});
    Random_SetSeed(99);
    Call("ds_list_shuffle", {list});
    uint32_t after = Random_Next();
    Random_SetSeed(99);
    // One value means 8 * 1 swaps of two draws each, so 16 numbers are used even though nothing
    // can move. The seventeenth must then equal the one drawn after the shuffle.
    for (int i = 0; i < 16; ++i) Random_Next();
    EXPECT_EQ(Random_Next(), after);
    EXPECT_EQ(Numbers(list), std::vector<double>{42});

    Result many = Call("ds_list_create");
    for (int i = 0; i < 50; ++i) Call("ds_list_add", {many, N(i)});
    // The generator simply runs on from seed 99, so the result is the same in each run and the
    // final check for a changed order cannot fail by chance.
    Call("ds_list_shuffle", {many});
    std::vector<double> shuffled = Numbers(many);
    std::vector<double> sorted = shuffled;
    std::sort(sorted.begin(), sorted.end());
    // Finding 0 to 49 once each after sorting shows that the swaps neither lost nor doubled a
    // value.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(sorted[i], i);
    EXPECT_NE(shuffled, sorted);
}

TEST_F(ListTest, CopyTakesValuesAndMarksAndCopyOntoItselfChangesNothing) {
    Result inner = Call("ds_map_create");
    Call("ds_list_add", {list, S("a"), inner, N(3)});
    Call("ds_list_mark_as_map", {list, N(1)});
    Result other = Call("ds_list_create");
    // Forty values push this list's capacity beyond the source's 16. The copy must therefore take
    // over the source's capacity as well, not keep its own larger block.
    for (int i = 0; i < 40; ++i) Call("ds_list_add", {other, S("old")});
    Call("ds_list_copy", {other, list});
    EXPECT_EQ(Num("ds_list_size", {other}), 3);
    EXPECT_EQ(L(1)->m_capacity, L(0)->m_capacity);
    EXPECT_EQ(L(1)->m_values[0].pRefString, L(0)->m_values[0].pRefString);
    // Both cells point to one text record, and each list holds one of the 2 references. A lower
    // count would free the text while the other list still uses it.
    EXPECT_EQ(L(0)->m_values[0].pRefString->m_refCount, 2);
    EXPECT_EQ(Call("ds_list_is_map", {other, N(1)}).v.val, 1.0);

    // Copying normally drops the target's old values first. With source and target the same list
    // that would destroy the values about to be read, so the contents and the reference count must
    // stay as they were.
    Call("ds_list_copy", {list, list});
    EXPECT_EQ(Num("ds_list_size", {list}), 3);
    EXPECT_STREQ(Call("ds_list_find_value", {list, N(0)}).Text(), "a");
    EXPECT_EQ(L(0)->m_values[0].pRefString->m_refCount, 2);
}

TEST_F(ListTest, MarksAreReadAndSetByPosition) {
    Result map = Call("ds_map_create");
    Call("ds_list_add", {list, map, N(5)});
    Result marked = Call("ds_list_mark_as_map", {list, N(0)});
    EXPECT_EQ(marked.Kind(), static_cast<uint32_t>(KIND_REF));
    // Comparing the whole kind word, not just Kind(), shows that no mark bit leaks into the value
    // a script receives.
    EXPECT_EQ(marked.v.kind, static_cast<uint32_t>(KIND_REF));  // handed out without its mark
    EXPECT_EQ(Call("ds_list_is_map", {list, N(0)}).v.val, 1.0);
    EXPECT_EQ(Call("ds_list_is_list", {list, N(0)}).v.val, 0.0);
    EXPECT_EQ(Call("ds_list_find_value", {list, N(0)}).v.kind, static_cast<uint32_t>(KIND_REF));
    // Position 2 is the count. Reading a mark there gives undefined, not false, and setting one
    // gives -1.
    EXPECT_EQ(Call("ds_list_is_map", {list, N(2)}).Kind(), static_cast<uint32_t>(KIND_UNDEFINED));
    EXPECT_EQ(Num("ds_list_mark_as_list", {list, N(2)}), -1);
    // A new value stored into the cell drops the mark.
    Call("ds_list_replace", {list, N(0), N(0)});
    // The cell now holds the number 0, which is also the map's index. With the mark still on it, a
    // clear would destroy map 0 although the script stored a plain number.
    EXPECT_EQ(Call("ds_list_is_map", {list, N(0)}).v.val, 0.0);
}

// Marks are followed through levels: list 0 holds map 0 and list 1, and list 1 holds map 1. One
// clear must remove all three but keep list 0 itself.
TEST_F(ListTest, ClearAndDestroyTakeMarkedStructuresWithThem) {
    Result map = Call("ds_map_create");
    Result inner = Call("ds_list_create");
    Result deep = Call("ds_map_create");
    Call("ds_list_add", {inner, deep});
    Call("ds_list_mark_as_map", {inner, N(0)});
    Call("ds_list_add", {list, map, inner, S("plain")});
    Call("ds_list_mark_as_map", {list, N(0)});
    Call("ds_list_mark_as_list", {list, N(1)});
    Call("ds_list_clear", {list});
    EXPECT_EQ(Num("ds_list_size", {list}), 0);
    EXPECT_FALSE(Exists(1, 0));
    EXPECT_FALSE(Exists(2, 1));
    EXPECT_FALSE(Exists(1, 1));
    EXPECT_TRUE(Exists(2, 0));

    // Deleting a marked cell leaves the structure alive.
    Result kept = Call("ds_map_create");
    Call("ds_list_add", {list, kept});
    Call("ds_list_mark_as_map", {list, N(0)});
    // Delete removes the cell together with its mark, so the later destroy no longer knows about
    // the map.
    Call("ds_list_delete", {list, N(0)});
    Call("ds_list_destroy", {list});
    EXPECT_TRUE(Exists(1, 0));
    EXPECT_FALSE(Exists(2, 0));
}

TEST_F(ListTest, AListMayBeNestedInsideItself) {
    Result second = Call("ds_list_create");
    Result third = Call("ds_list_create");
    Call("ds_list_add", {list, list});
    Result marked = Call("ds_list_mark_as_list", {list, N(0)});  // directly
    EXPECT_EQ(marked.Kind(), static_cast<uint32_t>(KIND_REF));
    EXPECT_EQ(marked.Index(), 0);
    EXPECT_EQ(Call("ds_list_is_list", {list, N(0)}).v.val, 1.0);

    // list holds second, second holds third, third holds list, directly and
    // through a map that holds list.
    Call("ds_list_add", {list, second});
    Call("ds_list_mark_as_list", {list, N(1)});
    Call("ds_list_add", {second, third});
    Call("ds_list_mark_as_list", {second, N(0)});
    Call("ds_list_add", {third, list});
    EXPECT_EQ(Call("ds_list_mark_as_list", {third, N(0)}).Index(), 0);
    Result map = Call("ds_map_create");
    Call("ds_map_add_list", {map, S("k"), list});
    Call("ds_list_add", {third, map});
    Result throughMap = Call("ds_list_mark_as_map", {third, N(1)});
    EXPECT_EQ(throughMap.Kind(), static_cast<uint32_t>(KIND_REF));
    EXPECT_EQ(throughMap.Index(), 0);
    EXPECT_EQ(Call("ds_list_is_map", {third, N(1)}).v.val, 1.0);

    // Destroying list destroys each structure once, list's own mark skipped.
    Call("ds_list_destroy", {list});
    EXPECT_FALSE(Exists(2, 0));
    EXPECT_FALSE(Exists(2, 1));
    EXPECT_FALSE(Exists(2, 2));
    EXPECT_FALSE(Exists(1, 0));

    // A list marking itself, marked inside another: destroying the other
    // destroys both.
    Result self = Call("ds_list_create");
    Result outer = Call("ds_list_create");
    Call("ds_list_add", {self, self});
    Call("ds_list_mark_as_list", {self, N(0)});
    Call("ds_list_add", {outer, self});
    Call("ds_list_mark_as_list", {outer, N(0)});
    // Here the cycle lies one level below the starting point, so a guard that looked only at the
    // list being destroyed first would not be enough.
    Call("ds_list_destroy", {outer});
    EXPECT_FALSE(Exists(2, self.Index()));
    EXPECT_FALSE(Exists(2, outer.Index()));
}

TEST_F(ListTest, EveryWalkOfAListMarkedInsideItselfEnds) {
    struct Walk {
        const char* name;
        std::function<void(const Result&)> run;
    };
    // Each entry gets a fresh list of two cells, itself and an array. An ASSERT inside a lambda
    // leaves only that lambda, so the clean-up in the loop below still runs.
    const Walk walks[] = {
        {"destroy",
         [&](const Result& l) {
             Call("ds_list_destroy", {l});
             EXPECT_FALSE(Exists(2, l.Index()));
         }},
        {"clear",
         [&](const Result& l) {
             Call("ds_list_clear", {l});
             EXPECT_TRUE(Exists(2, l.Index()));
             EXPECT_EQ(Num("ds_list_size", {l}), 0);
         }},
        {"write and read",
         [&](const Result& l) {
             Result text = Call("ds_list_write", {l});
             ASSERT_EQ(text.Kind(), static_cast<uint32_t>(KIND_STRING));
             Result back = Call("ds_list_create");
             Call("ds_list_read", {back, text});
             // Both cells must survive the text form, the one naming the list itself included.
             EXPECT_EQ(Num("ds_list_size", {back}), 2);
         }},
        {"copy",
         [&](const Result& l) {
             Result copy = Call("ds_list_create");
             Call("ds_list_copy", {copy, l});
             EXPECT_EQ(Call("ds_list_is_list", {copy, N(0)}).v.val, 1.0);
             Call("ds_list_destroy", {copy});  // the copy's mark names l
             EXPECT_FALSE(Exists(2, copy.Index()));
             EXPECT_FALSE(Exists(2, l.Index()));
         }},
        {"json",
         [&](const Result& l) {
             Result map = Call("ds_map_create");
             Call("ds_map_add_list", {map, S("k"), l});
             char* text = nullptr;
             JSON_DsMapToText(map.Index(), &text);
             ASSERT_NE(text, nullptr);
             EXPECT_STREQ(text, "{ \"k\": [ null, [ 0.0 ] ] }");  // met again inside itself: null
             // The caller owns the text made by JSON_DsMapToText and gives it back to
             // MemoryManager.
             MemoryManager::Free(text);
             Call("ds_map_destroy", {map});
             EXPECT_FALSE(Exists(2, l.Index()));
         }},
        {"debugger view",
         [&](const Result& l) {
             IBuffer reply;
             Debug_WriteDSWindow(&reply, 0, l.Index(), -1);
             uint32_t sizes[2] = {};
             reply.Seek(0, 0);
             reply.ReadBytes(sizes, 4, 2);
             EXPECT_EQ(sizes[0], 2u);
             EXPECT_EQ(sizes[1], 2u);
         }},
        {"collector",
         [&](const Result& l) {
             CDS_CollectorWrapper* wrapper = L(l.Index())->m_wrapper;
             ASSERT_NE(wrapper, nullptr);
             // One bit for each table entry, 32 to a word, and one word more for the remainder: a
             // capacity of 100 gives 100 / 32 + 1 = 4 words.
             std::vector<uint32_t> bitmap(static_cast<size_t>(g_GCObjectTable.m_capacity) / 32 + 1, 0);
             EXPECT_TRUE(wrapper->Mark(bitmap.data(), g_GCObjectTable.m_capacity));
             // Marking was called outside a full collection, so what it may have left on the mark
             // stack is dropped before the next case.
             GC_ClearMarkStack();
         }},
    };
    for (const Walk& walk : walks) {
        SCOPED_TRACE(walk.name);
        // The list holds itself, marked, and an array (so it has a wrapper).
        Result l = Call("ds_list_create");
        RValue array{};
        Array_SetResult(array, Array_New(1));
        Call("ds_list_add", {l, l, array});
        ASSERT_EQ(Call("ds_list_mark_as_list", {l, N(0)}).Index(), l.Index());
        walk.run(l);
        // Some walks, such as clear and the debugger view, leave the list alive, while others have
        // already destroyed it. Destroying it only if it exists serves both.
        if (Exists(2, l.Index())) Call("ds_list_destroy", {l});
        EXPECT_FALSE(Exists(2, l.Index()));
    }
}

TEST_F(ListTest, CyclesMadeByCopiesAreDestroyedOnce) {
    // A copy can still close a cycle (a holds b; b takes a's cells, which name
    // b itself): destroying either destroys each list exactly once.
    Result b = Call("ds_list_create");
    Call("ds_list_add", {list, b});
    Call("ds_list_mark_as_list", {list, N(0)});
    // b now has one marked cell that names b itself, since that is what the source's cell held.
    // Adding and marking the first list in b closes the second loop.
    Call("ds_list_copy", {b, list});
    EXPECT_EQ(Call("ds_list_is_list", {b, N(0)}).v.val, 1.0);
    Call("ds_list_add", {b, list});
    L(1)->m_values[1].kind |= DS_MARK_LIST;  // as a text form could mark it
    Call("ds_list_destroy", {list});
    EXPECT_FALSE(Exists(2, 0));
    EXPECT_FALSE(Exists(2, 1));
}

TEST_F(ListTest, AListMarkedInsideItselfIsClearedOnce) {
    Call("ds_list_add", {list, list, S("x")});
    L()->m_values[0].kind |= DS_MARK_LIST;
    Call("ds_list_clear", {list});
    EXPECT_TRUE(Exists(2, 0));
    EXPECT_EQ(Num("ds_list_size", {list}), 0);
    Call("ds_list_add", {list, list});
    // The earlier clear emptied the list, so the self reference is built again, this time to be
    // reached from outer.
    L()->m_values[0].kind |= DS_MARK_LIST;
    Result outer = Call("ds_list_create");
    Call("ds_list_add", {outer, list});
    Call("ds_list_mark_as_list", {outer, N(0)});
    Call("ds_list_destroy", {outer});
    EXPECT_FALSE(Exists(2, 0));
    EXPECT_FALSE(Exists(2, 1));
}

TEST_F(ListTest, ASharedNestedStructureIsNeverDestroyedTwiceOrAfterItsIndexIsReused) {
    Result nested = Call("ds_map_create");
    Call("ds_list_add", {list, nested});
    Call("ds_list_mark_as_map", {list, N(0)});
    Result copy = Call("ds_list_create");
    Call("ds_list_copy", {copy, list});
    Call("ds_list_destroy", {list});
    EXPECT_FALSE(Exists(1, 0));
    // A new map takes the freed index; destroying the copy leaves it alone.
    Result newer = Call("ds_map_create");
    EXPECT_EQ(newer.Index(), 0);
    // The copy's cell still names index 0 with a mark, but the map it meant is gone. The index
    // alone cannot decide what to destroy, or the unrelated new map would go.
    Call("ds_list_destroy", {copy});
    EXPECT_TRUE(Exists(1, 0));

    // The same when the script destroyed the nested map itself.
    Result holder = Call("ds_list_create");
    Call("ds_list_add", {holder, newer});
    Call("ds_list_mark_as_map", {holder, N(0)});
    Call("ds_map_destroy", {newer});
    Result newest = Call("ds_map_create");
    Call("ds_list_clear", {holder});
    EXPECT_TRUE(Exists(1, 0));
}

TEST_F(ListTest, AMarkedCellThatIsNoIndexStopsTheClearWithTheConversionError) {
    Call("ds_list_add", {list, N(1), S("abc"), N(2)});
    L()->m_values[1].kind |= DS_MARK_LIST;
    EXPECT_EQ(ErrorOf("ds_list_clear", {list}), "unable to convert string \"abc\" to integer");
    // The error leaves the clear halfway, yet the flag must be down again. If it stayed up, the
    // list would look as if it were still being cleared.
    EXPECT_FALSE(L()->m_clearing);
    // With the mark removed, "abc" is an ordinary text and the destroy can run to its end.
    L()->m_values[1].kind &= KIND_MASK;
    Call("ds_list_destroy", {list});
    EXPECT_FALSE(Exists(2, 0));
}
