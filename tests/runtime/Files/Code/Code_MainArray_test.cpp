/*
 * Checks how array values are created, copied, written, read and turned into text, and how
 * property objects run their accessors when reached through them. The tests share one fixture that
 * fixes the global copy-on-write switch and current owner before each test and deletes the array
 * holders afterwards. Most tests build values through the fixture, call one RValue routine, then
 * look straight into the record: length, owner, reference count and cells. Failures show up in two
 * ways, as a pending index error in a global record or as a raised error whose message is
 * compared. An array that a test detaches from its values is out of the fixture's reach, so the
 * test has to delete its holder itself.
 */
#include "Code/Code_Main.h"
#include "Code/Code_MainArray.h"
#include "Code/Code_MainObject.h"
#include "Base/VM_ExecError.h"
#include "Code/VM_ExecException.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Object.h"
#include "MemoryManager.h"
#include "support/TestValues.h"
#include "support/BuiltinCall.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using testvalues::rv::Number;

// The local is uninitialised until RValue_SetUndefined has run, so the value must not be read
// before that call.
RValue Undefined() {
    RValue v;
    RValue_SetUndefined(&v);
    return v;
}

// Compares the raw bits and the exact kind, so it is stricter than comparing val with 0.0: a
// negative zero, a leftover flag or an undefined cell all fail.
bool IsZero(const RValue& v) { return v.kind == KIND_NUMBER && v.flags == 0 && v.v64 == 0; }

using testbuiltins::ErrorOf;

// Saves and restores the process-wide array state. Values made with Value()
// live until the end of the test; every array reachable from them is then
// freed as the collector would free it.
struct ArrayTest : ::testing::Test {
    // The initialisers run when the fixture is constructed, before SetUp changes the globals, so
    // these hold the values that TearDown must put back.
    bool savedSwitch = g_ArrayCopyOnWrite;
    int64_t savedOwner = g_CurrentArrayOwner;
    // A deque, because push_back leaves references to existing elements valid. The tests keep
    // several pointers from Value() while adding more values, which a vector would break when it
    // moves.
    std::deque<RValue> store;

    // Owner 1 is the baseline: tests that need a foreign writer switch to 2. The pending error and
    // the chained holder are cleared here because they are globals that an earlier test may have
    // left set.
    void SetUp() override {
        g_ArrayCopyOnWrite = true;
        g_CurrentArrayOwner = 1;
        g_ArrayIndexError = ArrayIndexError{};
        g_pArrayElementHolder = nullptr;
    }

    RValue* Value(const RValue& init = Undefined()) {
        store.push_back(init);
        return &store.back();
    }

    // A new array value holding the numbers 0 to n-1, owned by the current owner.
    RValue* NewArray(int32_t n) {
        // Starts as undefined, so the first write at index 0 turns it into an array and each later
        // write grows it by one cell.
        RValue* value = Value();
        for (int32_t i = 0; i < n; ++i) {
            RValue element = Number(i);
            RValue_ArraySet(value, &element, nullptr, i);
        }
        if (n == 0) RValue_PrepareArrayWrite(value, -1);  // empty, but an array
        return value;
    }

    // Gathers the holder of every array reachable from the value, going through nested elements. A
    // holder that is already in the set ends the descent, so a shared array is listed once and an
    // array containing itself does not recurse forever.
    static void Collect(const RValue* value, std::set<CObjectBase*>* holders) {
        if (KindOf(*value) != KIND_ARRAY || !value->pArray) return;
        RValueArray* array = value->pArray;
        if (!holders->insert(array->m_pHolder).second) return;
        for (int32_t i = 0; i < array->m_length; ++i) Collect(&array->m_pArray[i], holders);
    }

    // The holders have to be gathered first, while the values still point at their arrays. After
    // that the values are released, and only then are the holders deleted, each one once however
    // many values shared it.
    void TearDown() override {
        std::set<CObjectBase*> holders;
        for (const RValue& value : store) Collect(&value, &holders);
        // Without counting, freeing one holder never touches another's record.
        g_ArrayCopyOnWrite = false;
        for (RValue& value : store) RValue_Free(&value);
        for (CObjectBase* holder : holders) delete holder;
        g_ArrayCopyOnWrite = savedSwitch;
        g_CurrentArrayOwner = savedOwner;
        // Tests that silence errors leave the switch on when they end, so both error globals go
        // back to 0 here, even after a failed assertion has cut a test short.
        g_SilentErrors = 0;
        g_EvaluationFailed = 0;
    }
};

// Compares the whole pending record for a one-index access. The record keeps its content until
// something resets it, so a caller that checks a second failure clears it first; otherwise the old
// error could satisfy these checks.
void ExpectIndexError(int32_t index, int32_t length) {
    EXPECT_EQ(g_ArrayIndexError.m_set, 1);
    EXPECT_EQ(g_ArrayIndexError.m_index, index);
    EXPECT_EQ(g_ArrayIndexError.m_secondIndex, 0);
    EXPECT_EQ(g_ArrayIndexError.m_length, length);
    EXPECT_EQ(g_ArrayIndexError.m_last, -1);
}

}  // namespace

// ---------------------------------------------------------------------------
// Creation and copies

TEST_F(ArrayTest, CreateGivesAnEmptyRecordPointingAtItsHolder) {
    for (bool copyOnWrite : {true, false}) {
        g_ArrayCopyOnWrite = copyOnWrite;
        RValueArray* array = RValueArray_Create();
        ASSERT_NE(array, nullptr);
        ASSERT_NE(array->m_pHolder, nullptr);
        EXPECT_EQ(static_cast<RValueArrayHolder*>(array->m_pHolder)->m_array, array);
        EXPECT_EQ(array->m_pHolder->m_objectKind, OBJECT_KIND_ARRAY_HOLDER);
        // With copy-on-write the creator starts with one reference. Without it references are not
        // counted and the field stays 0.
        EXPECT_EQ(array->m_refCount, copyOnWrite ? 1 : 0);
        EXPECT_EQ(array->m_owner, 0);
        EXPECT_EQ(array->m_length, 0);
        EXPECT_EQ(array->m_pArray, nullptr);
        EXPECT_EQ(array->m_flags, 0u);
        // The array was never put in a fixture value, so TearDown cannot find it. Deleting the
        // holder here also lets the loop start afresh in the other mode.
        delete array->m_pHolder;
    }
}

// The copy takes over the reference that the caller had on the source, which is why the source
// count falls by one although nothing released it explicitly. Strings inside are shared with the
// copy and not duplicated.
TEST_F(ArrayTest, CopyRangeTakesReferencesAndMovesTheCallersCount) {
    RValue* a = NewArray(3);
    RValue text;
    RValue_InitString(&text, "shared");
    RValue_ArraySet(a, &text, nullptr, 1);
    RValueArray* source = a->pArray;
    int32_t countBefore = source->m_refCount;

    RValue* b = Value();
    // The kind is set by hand because CopyRange returns a bare record. Once stored in b, the copy
    // can be found by TearDown.
    b->kind = KIND_ARRAY;
    // The largest int32 count stands for "up to the end": the copy gets length 3, not the
    // requested number.
    b->pArray = RValueArray_CopyRange(source, 42, 0, 0x7FFFFFFF);
    RValueArray* copy = b->pArray;
    EXPECT_EQ(copy->m_owner, 42);
    EXPECT_EQ(copy->m_refCount, 1);
    EXPECT_EQ(copy->m_length, 3);
    EXPECT_EQ(source->m_refCount, countBefore - 1);
    EXPECT_EQ(copy->m_pArray[1].pRefString, text.pRefString);
    EXPECT_EQ(text.pRefString->m_refCount, 3);  // text, a[1], b[1]
    EXPECT_EQ(copy->m_pArray[2].val, 2.0);
    // This local is outside the fixture's store, so its own string reference has to be dropped
    // here, after the count of 3 was checked.
    RValue_Free(&text);

    EXPECT_EQ(RValueArray_CopyRange(nullptr, 1, 0, 0x7FFFFFFF), nullptr);
}

// From the source 0, 1, 2, start 1 with count 2 gives 1, 2. Start 2 with count 4 runs past the end
// and still gives four cells: 2 followed by three zeros.
TEST_F(ArrayTest, CopyRangeLeavesCellsOutsideTheSourceAsZero) {
    RValue* a = NewArray(3);
    RValue* sub = Value();
    sub->kind = KIND_ARRAY;
    sub->pArray = RValueArray_CopyRange(a->pArray, 0, 1, 2);
    RValue* past = Value();
    past->kind = KIND_ARRAY;
    past->pArray = RValueArray_CopyRange(a->pArray, 0, 2, 4);
    ASSERT_EQ(sub->pArray->m_length, 2);
    EXPECT_EQ(sub->pArray->m_pArray[0].val, 1.0);
    EXPECT_EQ(sub->pArray->m_pArray[1].val, 2.0);
    ASSERT_EQ(past->pArray->m_length, 4);
    EXPECT_EQ(past->pArray->m_pArray[0].val, 2.0);
    for (int32_t i = 1; i < 4; ++i) EXPECT_TRUE(IsZero(past->pArray->m_pArray[i])) << i;
}

// ---------------------------------------------------------------------------
// Writes and growth

TEST_F(ArrayTest, WritingPastTheEndGrowsWithZeroGaps) {
    using Writer = std::function<void(RValue*, int32_t, const RValue*)>;
    // Both write routes must grow an array alike. ArraySet stores the value itself, while
    // PrepareArrayWrite only makes the cell ready and returns its address for the caller to fill.
    const std::vector<std::pair<const char*, Writer>> writers = {
        {"ArraySet", [](RValue* v, int32_t i, const RValue* s) { RValue_ArraySet(v, s, nullptr, i); }},
        {"PrepareArrayWrite", [](RValue* v, int32_t i, const RValue* s) {
             RValue* cell = RValue_PrepareArrayWrite(v, i);
             // The assertion returns from the lambda only, not from the test, but it does keep a
             // null cell from being assigned through.
             ASSERT_NE(cell, nullptr);
             RValue_Assign(cell, s);
         }},
    };
    for (const auto& [name, write] : writers) {
        SCOPED_TRACE(name);
        RValue* a = Value();
        RValue seven = Number(7);
        // Writing index 5 to an undefined value must create the array with length 6, stamped with
        // the current owner, and with cells 0 to 4 as plain number zeros.
        write(a, 5, &seven);
        ASSERT_EQ(KindOf(*a), KIND_ARRAY);
        RValueArray* array = a->pArray;
        ASSERT_EQ(array->m_length, 6);
        EXPECT_EQ(array->m_owner, 1);
        for (int32_t i = 0; i < 5; ++i) EXPECT_TRUE(IsZero(array->m_pArray[i])) << i;
        EXPECT_EQ(array->m_pArray[5].val, 7.0);
        // A later growth keeps what was there and zeroes the new gap.
        write(a, 9, &seven);
        ASSERT_EQ(array->m_length, 10);
        EXPECT_EQ(array->m_pArray[5].val, 7.0);
        for (int32_t i = 6; i < 9; ++i) EXPECT_TRUE(IsZero(array->m_pArray[i])) << i;
    }
}

// Enough single-step growths to make the vector move repeatedly, so an element lost or misplaced
// by a move would show up as a value that differs from its index.
TEST_F(ArrayTest, GrowingOneElementAtATimeKeepsEveryElement) {
    RValue* a = NewArray(5000);
    ASSERT_EQ(a->pArray->m_length, 5000);
    for (int32_t i = 0; i < 5000; ++i) ASSERT_EQ(a->pArray->m_pArray[i].val, i);
}

TEST_F(ArrayTest, RegrowingAfterAShrinkReadsZero) {
    // Cells from the length on are clear even when the vector still has room.
    RValue* a = NewArray(8);
    a->pArray->m_length = 2;  // as a shrink leaves it
    // Clearing the dropped cells restores the rule that cells past the length are zero. The
    // elements are plain numbers, so overwriting their bytes loses no string or array reference.
    for (int32_t i = 2; i < 8; ++i) std::memset(static_cast<void*>(&a->pArray->m_pArray[i]), 0, sizeof(RValue));
    RValue one = Number(1);
    // Length goes from 2 to 6 inside a vector that already held 8 elements. Cell 3 was 3 before
    // the shrink and must now read as zero, not as its old number.
    RValue_ArraySet(a, &one, nullptr, 5);
    EXPECT_EQ(a->pArray->m_length, 6);
    EXPECT_TRUE(IsZero(a->pArray->m_pArray[3]));
    EXPECT_EQ(a->pArray->m_pArray[5].val, 1.0);
}

// The source pointer refers to memory that the write itself may free, so the setter has to secure
// the element before it grows the vector.
TEST_F(ArrayTest, StoringAnElementIntoALaterIndexOfTheSameArray) {
    RValue* a = Value();
    RValue text;
    RValue_InitString(&text, "moved");
    RValue_ArraySet(a, &text, nullptr, 0);
    RValue_Free(&text);
    // The source cell lives in the vector that the growth moves.
    RValue_ArraySet(a, &a->pArray->m_pArray[0], nullptr, 100000);
    ASSERT_EQ(a->pArray->m_length, 100001);
    ASSERT_EQ(KindOf(a->pArray->m_pArray[100000]), KIND_STRING);
    EXPECT_STREQ(a->pArray->m_pArray[100000].pRefString->m_text, "moved");
    // The two references are cells 0 and 100000; the local one was released before the growth.
    EXPECT_EQ(a->pArray->m_pArray[0].pRefString->m_refCount, 2);
}

TEST_F(ArrayTest, BadIndexesAreRefusedWithThePendingErrorAndNothingAllocated) {
    // Covers both sides of the valid range, with ARRAY_MAX_LENGTH itself already refused.
    // INT32_MIN is left out because it is the index under which a whole-value access reaches an
    // accessor.
    const int32_t indexes[] = {-1, INT32_MIN + 1, ARRAY_MAX_LENGTH, INT32_MAX};
    for (int32_t index : indexes) {
        SCOPED_TRACE(index);
        RValue* a = NewArray(3);
        // The capacity is remembered because an unchanged length alone would not reveal a vector
        // that was enlarged before the index was refused.
        int32_t capacity = a->pArray->m_capacity;
        g_ArrayIndexError = ArrayIndexError{};
        RValue one = Number(1);
        RValue_ArraySet(a, &one, nullptr, index);
        ExpectIndexError(index, 3);

        EXPECT_EQ(RValue_PrepareArrayWrite(a, index), nullptr);

        g_ArrayIndexError = ArrayIndexError{};
        RValue out = Number(5);
        // Even with create and grow both on, a bad index is refused. The output starts as 5 to
        // show that a failed read overwrites it with zero.
        EXPECT_FALSE(RValue_ArrayGet(&out, a, nullptr, index, true, true));
        EXPECT_TRUE(IsZero(out));
        ExpectIndexError(index, 3);

        EXPECT_EQ(a->pArray->m_length, 3);
        EXPECT_EQ(a->pArray->m_capacity, capacity);
    }
}

// Any earlier content of the target gives way to a new array. When the target is also the source,
// its content must be saved before the conversion destroys it.
TEST_F(ArrayTest, NonArrayTargetsBecomeArrays) {
    // A string target stored into itself keeps its old text in the new array.
    RValue* s = Value();
    RValue_InitString(s, "abc");
    RValue_ArraySet(s, s, nullptr, 2);
    ASSERT_EQ(KindOf(*s), KIND_ARRAY);
    ASSERT_EQ(s->pArray->m_length, 3);
    ASSERT_EQ(KindOf(s->pArray->m_pArray[2]), KIND_STRING);
    EXPECT_STREQ(s->pArray->m_pArray[2].pRefString->m_text, "abc");
    // Only the new element refers to the text; the reference the target held as a string has been
    // given up.
    EXPECT_EQ(s->pArray->m_pArray[2].pRefString->m_refCount, 1);

    // A plain object is replaced by an array.
    RValue* o = Value();
    o->pObj = CObjectBase::Alloc(0, KIND_UNSET, OBJECT_KIND_STRUCT, false);
    o->kind = KIND_OBJECT;
    // Remembered because the store below overwrites the only pointer to the object, which the test
    // still has to free.
    CObjectBase* object = o->pObj;
    RValue one = Number(1);
    RValue_ArraySet(o, &one, nullptr, 0);
    ASSERT_EQ(KindOf(*o), KIND_ARRAY);
    EXPECT_EQ(o->pArray->m_pArray[0].val, 1.0);
    GC_FreeObject(object, 0);
}

// With ARRAY_INDEX_WHOLE the store replaces the target's value and no element is touched. The
// owner is set to 0 beforehand so that a stamp with the current owner 1 can be seen.
TEST_F(ArrayTest, WholeValueStores) {
    RValue* a = NewArray(2);
    a->pArray->m_owner = 0;
    // Onto a non-array: a plain assignment.
    RValue* target = Value(Number(3));
    RValue_ArraySet(target, a, nullptr, ARRAY_INDEX_WHOLE);
    ASSERT_EQ(KindOf(*target), KIND_ARRAY);
    EXPECT_EQ(target->pArray, a->pArray);
    EXPECT_EQ(a->pArray->m_refCount, 2);

    // Onto an array: the source is stamped and the target shares it.
    RValue* other = NewArray(1);
    a->pArray->m_owner = 0;
    RValueArray* old = other->pArray;
    RValue_ArraySet(other, a, nullptr, ARRAY_INDEX_WHOLE);
    EXPECT_EQ(other->pArray, a->pArray);
    EXPECT_EQ(a->pArray->m_owner, 1);
    // The three references are a, target and other.
    EXPECT_EQ(a->pArray->m_refCount, 3);
    // Losing its last reference does not delete the record, so it can still be inspected here. No
    // value points at it any more, and the test therefore deletes the holder.
    EXPECT_EQ(old->m_refCount, 0);
    delete old->m_pHolder;

    // Onto itself: nothing changes.
    RValue_ArraySet(a, a, nullptr, ARRAY_INDEX_WHOLE);
    ASSERT_EQ(KindOf(*a), KIND_ARRAY);
    // Still a, target and other: storing an array onto itself neither adds a reference nor drops
    // one.
    EXPECT_EQ(a->pArray->m_refCount, 3);
}

// ---------------------------------------------------------------------------
// Copy-on-write

TEST_F(ArrayTest, SameOwnerSharesAndAnotherOwnerClonesASharedArray) {
    // Cloning needs both conditions, a count above 1 and a writer other than the array's owner.
    // Owner 1 therefore changes the shared array for a and b alike, and only the write by owner 2
    // separates them.
    RValue* a = NewArray(3);
    RValue* b = Value();
    RValue_Copy(b, a);
    RValueArray* shared = a->pArray;
    EXPECT_EQ(shared->m_refCount, 2);

    RValue nine = Number(9);
    RValue_ArraySet(b, &nine, nullptr, 0);
    EXPECT_EQ(b->pArray, shared);
    EXPECT_EQ(a->pArray->m_pArray[0].val, 9.0);

    g_CurrentArrayOwner = 2;
    RValue eight = Number(8);
    RValue_ArraySet(b, &eight, nullptr, 1);
    ASSERT_NE(b->pArray, shared);
    EXPECT_EQ(b->pArray->m_owner, 2);
    EXPECT_EQ(b->pArray->m_refCount, 1);
    // The clone took b's reference along, so the count of 2 falls to 1 and a alone keeps the old
    // array.
    EXPECT_EQ(shared->m_refCount, 1);
    EXPECT_EQ(a->pArray->m_pArray[1].val, 1.0);
    EXPECT_EQ(b->pArray->m_pArray[1].val, 8.0);
    // The 9 written while the array was shared was copied into the clone; the 8 written afterwards
    // exists only there.
    EXPECT_EQ(b->pArray->m_pArray[0].val, 9.0);
}

// The clone must happen before the cell address is taken. A pointer into the old record would let
// b's write show up in a.
TEST_F(ArrayTest, PrepareArrayWriteClonesASharedForeignArray) {
    RValue* a = NewArray(2);
    RValue* b = Value();
    RValue_Copy(b, a);
    g_CurrentArrayOwner = 2;
    RValue* cell = RValue_PrepareArrayWrite(b, 0);
    ASSERT_NE(b->pArray, a->pArray);
    EXPECT_EQ(cell, &b->pArray->m_pArray[0]);
    *cell = Number(5);
    EXPECT_EQ(a->pArray->m_pArray[0].val, 0.0);
}

// A count of 1 means no other value can see the write, so the plain writers skip the clone even
// for a foreign owner. The chained read with create and grow clones on the owner difference alone.
TEST_F(ArrayTest, UnsharedForeignArrayIsWrittenInPlaceExceptByTheChainedRead) {
    using Writer = std::function<void(RValue*)>;
    const std::vector<std::pair<const char*, Writer>> writers = {
        {"ArraySet", [](RValue* v) { RValue n = Number(4); RValue_ArraySet(v, &n, nullptr, 0); }},
        {"PrepareArrayWrite", [](RValue* v) { *RValue_PrepareArrayWrite(v, 0) = Number(4); }},
    };
    for (const auto& [name, write] : writers) {
        SCOPED_TRACE(name);
        g_CurrentArrayOwner = 1;
        RValue* a = NewArray(2);
        RValueArray* original = a->pArray;
        g_CurrentArrayOwner = 2;
        write(a);
        EXPECT_EQ(a->pArray, original);
        EXPECT_EQ(a->pArray->m_pArray[0].val, 4.0);
    }

    g_CurrentArrayOwner = 1;
    RValue* a = NewArray(2);
    RValueArray* original = a->pArray;
    g_CurrentArrayOwner = 2;
    RValue out = Undefined();
    // Index 4 grows the clone to length 5, stamped with owner 2, while the array left behind still
    // has its 2 cells and no reference.
    EXPECT_TRUE(RValue_ArrayGet(&out, a, nullptr, 4, true, true));
    ASSERT_NE(a->pArray, original);
    EXPECT_EQ(a->pArray->m_owner, 2);
    EXPECT_EQ(a->pArray->m_length, 5);
    // The array it left keeps its length.
    EXPECT_EQ(original->m_length, 2);
    EXPECT_EQ(original->m_refCount, 0);
    // Variable a now points at the clone, so TearDown would never reach the original.
    delete original->m_pHolder;
}

TEST_F(ArrayTest, WithCopyOnWriteOffSharedArraysAreWrittenInPlace) {
    // Switched off before the array is built, so its count stays 0 through creation and sharing,
    // and the foreign owner 2 still writes into the array that a and b share.
    g_ArrayCopyOnWrite = false;
    RValue* a = NewArray(2);
    RValue* b = Value();
    RValue_Copy(b, a);
    EXPECT_EQ(a->pArray->m_refCount, 0);
    g_CurrentArrayOwner = 2;
    RValue nine = Number(9);
    RValue_ArraySet(b, &nine, nullptr, 0);
    EXPECT_EQ(b->pArray, a->pArray);
    EXPECT_EQ(a->pArray->m_pArray[0].val, 9.0);
}

// ---------------------------------------------------------------------------
// Immutable arrays

TEST_F(ArrayTest, ImmutableArrayRefusesWrites) {
    RValue* a = NewArray(2);
    a->pArray->m_flags |= ARRAY_FLAG_IMMUTABLE;
    RValue nine = Number(9);
    EXPECT_EQ(ErrorOf([&] { RValue_ArraySet(a, &nine, nullptr, 0); }), "Unable to write to immutable array");
    EXPECT_EQ(ErrorOf([&] { RValue_ArraySet(a, &nine, nullptr, 5); }), "Unable to write to immutable array");
    EXPECT_EQ(ErrorOf([&] { RValue_PrepareArrayWrite(a, 0); }), "Unable to write to immutable array");
    EXPECT_EQ(a->pArray->m_length, 2);
    EXPECT_EQ(a->pArray->m_pArray[0].val, 0.0);

    // While errors are silenced the write still happens.
    g_SilentErrors = 1;
    RValue_ArraySet(a, &nine, nullptr, 0);
    // Silencing turns the raised error into this flag; it does not stop the operation.
    EXPECT_EQ(g_EvaluationFailed, 1);
    EXPECT_EQ(a->pArray->m_pArray[0].val, 9.0);
}

// ---------------------------------------------------------------------------
// Reads

TEST_F(ArrayTest, ElementReadCopiesAndClearsTheChainedHolder) {
    RValue* a = NewArray(2);
    RValue text;
    RValue_InitString(&text, "t");
    RValue_ArraySet(a, &text, nullptr, 1);
    // Set to a real holder first, so that the null seen after the read proves that an ordinary
    // read clears it.
    g_pArrayElementHolder = a->pArray->m_pHolder;
    RValue out = Undefined();
    EXPECT_TRUE(RValue_ArrayGet(&out, a, nullptr, 1, false, false));
    EXPECT_EQ(out.pRefString, text.pRefString);
    // The references are the local text, cell 1 and out, since a read shares the string.
    EXPECT_EQ(text.pRefString->m_refCount, 3);
    EXPECT_EQ(g_pArrayElementHolder, nullptr);
    RValue_Free(&out);
    RValue_Free(&text);

    // Reading an element into the value that holds the array.
    RValue* b = Value();
    RValue_Copy(b, a);
    // Output and source are the same value here. The element has to be fetched before b lets go of
    // the array, whose count then falls from 2 back to 1.
    EXPECT_TRUE(RValue_ArrayGet(b, b, nullptr, 0, false, false));
    EXPECT_EQ(KindOf(*b), KIND_NUMBER);
    EXPECT_EQ(a->pArray->m_refCount, 1);
}

TEST_F(ArrayTest, OutOfRangeReadsGiveZeroAndThePendingError) {
    RValue* a = NewArray(3);
    struct Case {
        int32_t index;
        bool create, grow;
    };
    // Index 7 shows that create without grow does not extend the array, and -2 that no flag makes
    // a negative index valid. Index 3 is the first one past the end.
    const Case cases[] = {{-1, false, false}, {3, false, false}, {7, true, false}, {-2, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        g_ArrayIndexError = ArrayIndexError{};
        RValue out = Number(5);
        EXPECT_FALSE(RValue_ArrayGet(&out, a, nullptr, c.index, c.create, c.grow));
        EXPECT_TRUE(IsZero(out));
        ExpectIndexError(c.index, 3);
        EXPECT_EQ(a->pArray->m_length, 3);
    }
    // An array value without a record reports length 0.
    RValue* none = Value();
    none->kind = KIND_ARRAY;
    RValue out = Undefined();
    EXPECT_FALSE(RValue_ArrayGet(&out, none, nullptr, 0, false, false));
    ExpectIndexError(0, 0);
}

// A whole-value read shares the record, raising the count to 2, and stamps it with the current
// owner just as a whole-value store onto an array does.
TEST_F(ArrayTest, WholeValueReadCopiesAndStamps) {
    RValue* a = NewArray(1);
    a->pArray->m_owner = 0;
    RValue* out = Value();
    EXPECT_TRUE(RValue_ArrayGet(out, a, nullptr, ARRAY_INDEX_WHOLE, false, false));
    EXPECT_EQ(out->pArray, a->pArray);
    EXPECT_EQ(a->pArray->m_owner, 1);
    EXPECT_EQ(a->pArray->m_refCount, 2);
}

TEST_F(ArrayTest, IndexingANonArrayWithoutCreateRaises) {
    RValue n = Number(1);
    RValue out = Undefined();
    EXPECT_EQ(ErrorOf([&] { RValue_ArrayGet(&out, &n, nullptr, 0, false, false); }),
              "trying to index a variable which is not an array");
    // With errors silenced the same read reports success and falls back to the value that was
    // indexed.
    g_SilentErrors = 1;
    EXPECT_TRUE(RValue_ArrayGet(&out, &n, nullptr, 0, false, false));
    EXPECT_EQ(out.val, 1.0);  // the value itself is read
}

// This is the first step of an access such as v[2][1]. Reading index 2 of an undefined value
// builds an outer array of 3 cells, puts an empty array in cell 2 and returns the address of that
// cell instead of its content.
TEST_F(ArrayTest, ChainedCreateMakesNestedArraysAndHandsOutTheCell) {
    RValue* v = Value();
    RValue out = Undefined();
    EXPECT_TRUE(RValue_ArrayGet(&out, v, nullptr, 2, true, true));
    ASSERT_EQ(KindOf(*v), KIND_ARRAY);
    RValueArray* outer = v->pArray;
    ASSERT_EQ(outer->m_length, 3);
    EXPECT_TRUE(IsZero(outer->m_pArray[0]));
    EXPECT_TRUE(IsZero(outer->m_pArray[1]));
    ASSERT_EQ(KindOf(outer->m_pArray[2]), KIND_ARRAY);
    RValueArray* inner = outer->m_pArray[2].pArray;
    EXPECT_EQ(inner->m_length, 0);
    EXPECT_EQ(inner->m_refCount, 1);
    // The inner array is not stamped when it is created, unlike one that comes from an ordinary
    // write.
    EXPECT_EQ(inner->m_owner, 0);
    EXPECT_EQ(out.kind, KIND_PTR);
    EXPECT_EQ(out.flags, 0u);
    // The result points into the outer vector, so it is valid only until that vector moves; the
    // holder noted in the global identifies the array it belongs to.
    EXPECT_EQ(out.ptr, &outer->m_pArray[2]);
    EXPECT_EQ(g_pArrayElementHolder, outer->m_pHolder);

    // The handed-out cell takes the chained write v[2][1] = 6.
    RValue six = Number(6);
    RValue_ArraySet(static_cast<RValue*>(out.ptr), &six, nullptr, 1);
    // The write through the pointer changed the inner record in place: its count is 1, so its
    // owner 0 caused no clone.
    EXPECT_EQ(inner->m_length, 2);
    EXPECT_EQ(inner->m_pArray[1].val, 6.0);

    // An element that already is an array is handed out as it is.
    EXPECT_TRUE(RValue_ArrayGet(&out, v, nullptr, 2, true, true));
    EXPECT_EQ(outer->m_pArray[2].pArray, inner);
}

// The two lookups differ in how they fail. RValue_GetArrayElement raises for a bad index or a
// non-array, whereas RValueArray_ElementPtr quietly returns null for both and raises only for an
// unset value.
TEST_F(ArrayTest, ElementPointerRoutines) {
    RValue* a = NewArray(2);
    RValue n = Number(1);
    RValue unset;
    unset.v64 = 0;
    unset.flags = 0;
    unset.kind = KIND_UNSET;

    EXPECT_EQ(RValue_GetArrayElement(a, 1), &a->pArray->m_pArray[1]);
    // The size in the message is the length, so the highest valid index here is 1.
    EXPECT_EQ(ErrorOf([&] { RValue_GetArrayElement(a, 2); }), "index out of bounds request 2 maximum size is 2");
    EXPECT_EQ(ErrorOf([&] { RValue_GetArrayElement(a, -1); }), "index out of bounds request -1 maximum size is 2");
    EXPECT_EQ(ErrorOf([&] { RValue_GetArrayElement(&n, 0); }), "trying to index variable that is not an array");

    EXPECT_EQ(RValueArray_ElementPtr(a, 0), &a->pArray->m_pArray[0]);
    EXPECT_EQ(RValueArray_ElementPtr(a, 2), nullptr);
    EXPECT_EQ(RValueArray_ElementPtr(a, -1), nullptr);
    EXPECT_EQ(RValueArray_ElementPtr(&n, 0), nullptr);
    EXPECT_EQ(ErrorOf([&] { RValueArray_ElementPtr(&unset, 0); }), "ARRAY argument is unset");

    g_SilentErrors = 1;
    EXPECT_EQ(RValue_GetArrayElement(a, 5), nullptr);
    // For a non-array the silenced lookup returns the value itself, not null, so a null test alone
    // does not tell a caller that an element was found.
    EXPECT_EQ(RValue_GetArrayElement(&n, 0), &n);
    EXPECT_EQ(RValueArray_ElementPtr(&unset, 0), nullptr);
}

// ---------------------------------------------------------------------------
// Property objects stored in arrays and values

namespace {

// Holds the arguments of the latest call plus a running count. Assigning a fresh PropertyCall
// resets both.
struct PropertyCall {
    CObjectBase* self = nullptr;
    int64_t index = 0;
    double value = 0;
    int32_t calls = 0;
};
PropertyCall g_getCall, g_setCall;

// A getter receives the index as its only argument, stored as an integer and so read through v64.
// The fixed result 42 lets the test tell an accessor's answer from stored data.
RValue& RecordingGetter(CInstance* self, CInstance*, RValue& result, int32_t argc, RValue** args) {
    g_getCall.self = reinterpret_cast<CObjectBase*>(self);
    g_getCall.index = argc > 0 ? args[0]->v64 : 0;
    ++g_getCall.calls;
    result = Number(42);
    return result;
}

// A setter receives the value first and the index second. Both are read without looking at argc,
// so it must be called with two arguments.
RValue& RecordingSetter(CInstance* self, CInstance*, RValue& result, int32_t argc, RValue** args) {
    g_setCall.self = reinterpret_cast<CObjectBase*>(self);
    g_setCall.value = args[0]->val;
    g_setCall.index = args[1]->v64;
    ++g_setCall.calls;
    return result;
}

}  // namespace

// Wherever a property object sits, stores and reads must go to its accessors with the requested
// index, and must not replace the object or treat it as ordinary data.
TEST_F(ArrayTest, PropertiesRunTheirAccessorsWithTheIndex) {
    CObjectBase* owner = CObjectBase::Alloc(0, KIND_UNSET, OBJECT_KIND_STRUCT, false);
    CObjectBase* property = Property_Create(nullptr, RecordingGetter, RecordingSetter);
    RValue holding;
    holding.pObj = property;
    holding.flags = 0;
    holding.kind = KIND_OBJECT;
    g_getCall = g_setCall = PropertyCall{};

    // A value holding the property: whole-value and element stores and reads.
    RValue* v = Value(holding);
    RValue five = Number(5);
    RValue_ArraySet(v, &five, owner, ARRAY_INDEX_WHOLE);
    // A whole-value access has no element index; the accessor sees INT32_MIN in its place.
    EXPECT_EQ(g_setCall.index, static_cast<int64_t>(INT32_MIN));
    EXPECT_EQ(g_setCall.self, owner);
    EXPECT_EQ(g_setCall.value, 5.0);
    RValue_ArraySet(v, &five, owner, 3);
    EXPECT_EQ(g_setCall.index, 3);
    EXPECT_EQ(g_setCall.calls, 2);
    EXPECT_EQ(v->pObj, property);  // still the property

    RValue out = Undefined();
    EXPECT_TRUE(RValue_ArrayGet(&out, v, owner, ARRAY_INDEX_WHOLE, false, false));
    EXPECT_EQ(g_getCall.index, static_cast<int64_t>(INT32_MIN));
    EXPECT_EQ(out.val, 42.0);
    EXPECT_TRUE(RValue_ArrayGet(&out, v, owner, 7, false, false));  // no "not an array" error
    EXPECT_EQ(g_getCall.index, 7);

    // An array element holding the property.
    RValue* a = NewArray(2);
    // Assigned straight into the cell to plant the property there; the later ArraySet on this cell
    // then runs the setter and leaves the cell alone.
    RValue_Assign(&a->pArray->m_pArray[1], &holding);
    RValue_ArraySet(a, &five, owner, 1);
    EXPECT_EQ(g_setCall.index, 1);
    EXPECT_EQ(a->pArray->m_pArray[1].pObj, property);
    out = Undefined();
    EXPECT_TRUE(RValue_ArrayGet(&out, a, owner, 1, false, false));
    EXPECT_EQ(g_getCall.index, 1);
    EXPECT_EQ(g_getCall.self, owner);
    EXPECT_EQ(out.val, 42.0);
    // The three reads are the whole value, index 7 and array element 1.
    EXPECT_EQ(g_getCall.calls, 3);

    // TearDown deletes array holders only, so the test frees the two objects itself.
    GC_FreeObject(property, 0);
    GC_FreeObject(owner, 0);
}

// ---------------------------------------------------------------------------
// Text form

namespace {

std::string TextOf(const RValue& value) {
    // Deliberately small: the recursion warning, for one, is longer than 16 characters, so the
    // append routine has to enlarge the buffer and update base, cursor and capacity through the
    // pointers it is given.
    int32_t capacity = 16;
    auto* base = static_cast<char*>(MM_ALLOC(static_cast<size_t>(capacity)));
    base[0] = 0;
    char* cursor = base;
    // Keeps the address of base, not its value, because the buffer may have moved by the time it
    // is freed. Being a destructor, it also runs when the append throws.
    struct Free {
        char** base;
        ~Free() { MM_FREE(*base); }
    } release{&base};
    RValue_AppendText(&cursor, &base, &capacity, &value);
    // The string is built from the buffer before the destructor frees it.
    return base;
}

}  // namespace

// Strings are quoted only inside an array, and a bool prints as a number. An empty array leaves
// both padding spaces, giving two between the brackets.
TEST_F(ArrayTest, TextForms) {
    RValue* mixed = NewArray(0);
    RValue one = Number(1), ab, yes;
    RValue_InitString(&ab, "ab");
    yes.val = 1.0;
    yes.flags = 0;
    yes.kind = KIND_BOOL;
    RValue_ArraySet(mixed, &one, nullptr, 0);
    RValue_ArraySet(mixed, &ab, nullptr, 1);
    RValue_ArraySet(mixed, &yes, nullptr, 2);
    EXPECT_EQ(TextOf(*mixed), "[ 1,\"ab\",1 ]");
    // A string outside any array is not quoted.
    EXPECT_EQ(TextOf(ab), "ab");
    RValue_Free(&ab);

    EXPECT_EQ(TextOf(*NewArray(0)), "[  ]");

    RValue* nested = NewArray(0);
    RValue_ArraySet(nested, NewArray(0), nullptr, 0);
    EXPECT_EQ(TextOf(*nested), "[ [  ] ]");

    RValue* self = NewArray(0);
    // The owner is the current one, so no clone is made and the array really contains itself. The
    // text form must notice this and write the warning instead of descending without end.
    RValue_ArraySet(self, self, nullptr, 0);
    EXPECT_EQ(TextOf(*self), "[ \"Warning: recursive array found\" ]");
}

TEST_F(ArrayTest, TextFormOfAFailingElementLeavesTheGuardClean) {
    RValue* a = NewArray(1);
    // Only the kind is changed, which is enough to make the conversion throw halfway, while the
    // array is still marked as being visited.
    a->pArray->m_pArray[0].kind = KIND_UNSET;
    EXPECT_THROW(TextOf(*a), QBZKCException);
    // If the mark survived the exception, the next conversion of this array would take it for a
    // recursive one. The final check confirms that it prints normally.
    EXPECT_FALSE(VisitedSet_Contains(a->pArray));
    a->pArray->m_pArray[0] = Number(2);
    EXPECT_EQ(TextOf(*a), "[ 2 ]");
}
