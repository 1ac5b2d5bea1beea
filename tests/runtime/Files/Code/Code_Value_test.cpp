/*
 * Checks who owns what when an RValue is copied, assigned and freed. Strings share a counted
 * record, arrays carry a count and an owner stamp that change only while copy-on-write is on, and
 * plain kinds are copied bit by bit. A copy takes a reference and a free drops one; an assignment
 * does both and must survive a source that depends on the target. The array tests use the
 * ArrayState fixture because they change process-wide settings. Argument vectors and the managed
 * text helpers follow at the end.
 */
#include "Code/Code_Main.h"
#include "Code/Code_MainArray.h"
#include "support/TestValues.h"
#include <gtest/gtest.h>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using testvalues::rv::ArrayValue;
using testvalues::rv::Number;

// Reads through pRefString without a check, so the value must be a string that has a record.
int32_t Count(const RValue& v) { return v.pRefString->m_refCount; }

// Saves and restores the process-wide array copy-on-write state.
struct ArrayState : ::testing::Test {
    // GoogleTest builds a new fixture object for each test before its body runs, so these members
    // hold the settings from before the test changed them.
    bool savedSwitch = g_ArrayCopyOnWrite;
    int64_t savedOwner = g_CurrentArrayOwner;
    void TearDown() override {
        g_ArrayCopyOnWrite = savedSwitch;
        g_CurrentArrayOwner = savedOwner;
    }
};

}  // namespace

TEST(RValueString, CopiesShareOneRecordAndTheLastReleaseFreesIt) {
    char source[] = "hello";
    RValue a, b, c;
    RValue_InitString(&a, source);
    ASSERT_NE(a.pRefString, nullptr);
    EXPECT_NE(a.pRefString->m_text, source);  // its own copy
    EXPECT_STREQ(a.pRefString->m_text, "hello");
    EXPECT_EQ(a.pRefString->m_size, 5u);
    EXPECT_EQ(Count(a), 1);

    RValue_Copy(&b, &a);
    RValue_Copy(&c, &b);
    EXPECT_EQ(b.pRefString, a.pRefString);
    EXPECT_EQ(Count(a), 3);

    // Freeing a clears its payload, so the record is kept here to read its count afterwards.
    RefString* shared = a.pRefString;
    RValue_Free(&a);
    EXPECT_EQ(a.pRefString, nullptr);
    EXPECT_EQ(shared->m_refCount, 2);
    RValue_Free(&b);
    EXPECT_EQ(Count(c), 1);
    RValue_Free(&c);  // frees text and record exactly once (the sanitizer checks)
}

TEST(RValueString, NullTextMakesAStringWithoutText) {
    RValue v;
    RValue_InitString(&v, nullptr);
    EXPECT_EQ(KindOf(v), KIND_STRING);
    // Null text still gets a record, whose text pointer is null. The value further down is
    // different: it has no record at all.
    EXPECT_EQ(v.pRefString->m_text, nullptr);
    EXPECT_EQ(v.pRefString->m_size, 0u);
    RValue_Free(&v);

    RValue none;
    none.pRefString = nullptr;
    none.flags = 0;
    none.kind = KIND_STRING;
    RValue copy;
    RValue_Copy(&copy, &none);  // a null payload only copies bits
    EXPECT_EQ(copy.pRefString, nullptr);
    RValue_Free(&copy);
}

TEST(RValueString, ConstantTextIsNeverCopiedOrFreed) {
    // Not a heap block: freeing it would be caught by the sanitizer.
    static const char text[] = "constant";
    RValue a, b;
    RValue_InitConstString(&a, text);
    EXPECT_EQ(a.pRefString->m_text, text);
    // The size field carries a flag bit beside the length of 8, so it is not the plain length for
    // constant text.
    EXPECT_EQ(a.pRefString->m_size, 8u | REFSTRING_CONST_BIT);
    EXPECT_EQ(Count(a), 1);
    RValue_Copy(&b, &a);
    // The record is counted as for other strings, even though the text does not belong to it.
    EXPECT_EQ(Count(a), 2);
    RValue_Free(&a);
    RValue_Free(&b);
    EXPECT_STREQ(text, "constant");

    RValue again;
    RValue_InitConstString(&again, text);
    EXPECT_STREQ(again.pRefString->m_text, "constant");
    RValue_Free(&again);
}

TEST(RValueString, SetStringReleasesTheOldTextAndMayCopyItsOwnText) {
    RValue v, keep;
    RValue_InitString(&v, "first");
    // The second reference keeps the old record alive through the replacement, so its count can be
    // seen to drop from 2 to 1.
    RValue_Copy(&keep, &v);
    RValue_SetString(&v, "second");
    EXPECT_EQ(Count(keep), 1);
    EXPECT_STREQ(v.pRefString->m_text, "second");

    // The new text is the value's own (its only reference): copied before release.
    RValue_SetString(&v, v.pRefString->m_text);
    EXPECT_STREQ(v.pRefString->m_text, "second");
    EXPECT_EQ(Count(v), 1);

    // A target that is a number has nothing to release and simply becomes a string.
    RValue n = Number(4);
    RValue_SetString(&n, "x");
    EXPECT_EQ(KindOf(n), KIND_STRING);
    RValue_Free(&n);
    RValue_Free(&v);
    RValue_Free(&keep);
}

TEST(RValueString, SetFromRefStringSharesTheStoredRecord) {
    RValue stored;
    RValue_InitString(&stored, "last error");
    RefString* record = stored.pRefString;

    RValue v = Number(1);
    RValue_SetFromRefString(&v, record);
    EXPECT_EQ(v.pRefString, record);
    EXPECT_EQ(record->m_refCount, 2);
    RValue_Free(&v);
    // The record outlives v because stored still holds its own reference.
    EXPECT_STREQ(record->m_text, "last error");
    EXPECT_EQ(record->m_refCount, 1);

    // Setting a value from the record it already holds as the only holder.
    RValue_SetFromRefString(&stored, record);
    // Dropping the old reference before taking the new one would bring the count from 1 to 0 and
    // free the record in the middle of the call.
    EXPECT_EQ(record->m_refCount, 1);
    EXPECT_STREQ(stored.pRefString->m_text, "last error");

    // A null record gives a value of string kind without a payload, so v needs no further release.
    RValue_SetFromRefString(&v, nullptr);
    EXPECT_EQ(KindOf(v), KIND_STRING);
    EXPECT_EQ(v.pRefString, nullptr);
    RValue_Free(&stored);
}

TEST(RValueString, CountsStayExactWhenOtherThreadsTakeAndDropReferences) {
    RValue v;
    RValue_InitString(&v, "shared");
    RefString* record = v.pRefString;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([record] {
            // v keeps its reference throughout, so the count stays between 1 and 5 and never
            // reaches zero. Over 4 x 20000 pairs, updates that were not atomic would be likely to
            // lose some and leave a wrong count.
            for (int i = 0; i < 20000; ++i) {
                RefString_AddRef(record);
                RefString_Release(record);
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(record->m_refCount, 1);
    RValue_Free(&v);
}

TEST(RValueAssign, SelfAssignmentChangesNothing) {
    RValue v;
    RValue_InitString(&v, "me");
    RefString* record = v.pRefString;
    // The record has a single reference, so releasing the target before looking at the source
    // would free what is being assigned. The call returns its target.
    EXPECT_EQ(RValue_Assign(&v, &v), &v);
    EXPECT_EQ(v.pRefString, record);
    EXPECT_EQ(Count(v), 1);
    EXPECT_STREQ(v.pRefString->m_text, "me");
    RValue_Free(&v);
}

TEST(RValueAssign, OverwriteReleasesTheTargetAndTakesTheSource) {
    RValue target, keepOld, source;
    RValue_InitString(&target, "old");
    RValue_Copy(&keepOld, &target);
    RValue_InitString(&source, "new");

    RValue_Assign(&target, &source);
    EXPECT_EQ(Count(keepOld), 1);
    EXPECT_EQ(target.pRefString, source.pRefString);
    EXPECT_EQ(Count(source), 2);

    RValue n = Number(2.5);
    RValue_Assign(&target, &n);
    // Overwriting with a number drops the reference that target held, which takes the count from 2
    // to 1.
    EXPECT_EQ(Count(source), 1);
    EXPECT_EQ(KindOf(target), KIND_NUMBER);
    EXPECT_EQ(target.val, 2.5);

    RValue_Free(&keepOld);
    RValue_Free(&source);
}

TEST_F(ArrayState, AssigningAnElementOverTheValueHoldingItsArray) {
    g_ArrayCopyOnWrite = true;
    g_CurrentArrayOwner = 7;
    // Starts with owner 3 and a count of 1. That count stands for variable, since ArrayValue adds
    // none itself.
    RValueArray array{nullptr, nullptr, 3, 1, 0, 0};
    RValue variable = ArrayValue(&array);

    // The element lives in storage that belongs to the array.
    auto* element = new RValue;
    RValue_InitString(element, "element");

    // Dropping the array could take the element with it, so the element's string must be
    // referenced before the variable lets go of the array.
    RValue_Assign(&variable, element);
    EXPECT_EQ(array.m_refCount, 0);
    EXPECT_EQ(array.m_owner, 3);  // already stamped: kept
    ASSERT_EQ(KindOf(variable), KIND_STRING);
    EXPECT_EQ(variable.pRefString, element->pRefString);
    EXPECT_EQ(Count(variable), 2);

    // The array's storage goes; the variable's copy stays valid.
    RValue_Free(element);
    delete element;
    EXPECT_STREQ(variable.pRefString->m_text, "element");
    EXPECT_EQ(Count(variable), 1);
    RValue_Free(&variable);
}

TEST_F(ArrayState, CopyAndReleaseCountAndStampWhileCopyOnWriteIsOn) {
    g_ArrayCopyOnWrite = true;
    g_CurrentArrayOwner = 42;
    RValueArray array{nullptr, nullptr, 0, 1, 0, 0};
    RValue a = ArrayValue(&array), b;

    RValue_Copy(&b, &a);
    EXPECT_EQ(b.pArray, &array);
    EXPECT_EQ(array.m_refCount, 2);
    EXPECT_EQ(array.m_owner, 42);

    // A different current owner shows whether a later copy would overwrite the stamp.
    g_CurrentArrayOwner = 43;
    RValue c;
    RValue_Copy(&c, &a);
    EXPECT_EQ(array.m_owner, 42);  // stamped once
    RValue_Free(&c);
    RValue_Free(&b);
    EXPECT_EQ(array.m_refCount, 1);

    // Cleared by hand so that the release has an unstamped array to work on.
    array.m_owner = 0;
    RValue_Free(&a);  // releasing stamps an unstamped array too
    // The array is a local variable, so it can still be read after its count has reached 0.
    EXPECT_EQ(array.m_refCount, 0);
    EXPECT_EQ(array.m_owner, 43);
}

TEST_F(ArrayState, CopyAndReleaseLeaveCountAndStampWhileCopyOnWriteIsOff) {
    g_ArrayCopyOnWrite = false;
    g_CurrentArrayOwner = 42;
    // Count and owner both start at 0, so a single change by the copy or either release would
    // show, including a count of -1.
    RValueArray array{nullptr, nullptr, 0, 0, 0, 0};
    RValue a = ArrayValue(&array), b;
    RValue_Copy(&b, &a);
    EXPECT_EQ(b.pArray, &array);
    RValue_Free(&b);
    RValue_Free(&a);
    EXPECT_EQ(array.m_refCount, 0);
    EXPECT_EQ(array.m_owner, 0);
}

TEST(RValueRelease, NonOwningKindsAreLeftAsTheyAre) {
    int dummy = 0;
    struct Case {
        uint32_t kind;
        int64_t payload;
    } cases[] = {
        {KIND_NUMBER, 0x400921F9F01B866ELL}, {KIND_INT32, 12}, {KIND_INT64, -5}, {KIND_BOOL, 0x3FF0000000000000LL},
        {KIND_UNDEFINED, 0}, {KIND_PTR, reinterpret_cast<int64_t>(&dummy)}, {KIND_UNSET, 0},
        {KIND_OBJECT, reinterpret_cast<int64_t>(&dummy)}, {KIND_ACCESSOR, reinterpret_cast<int64_t>(&dummy)},
        {KIND_NULL, 0}, {KIND_REF, (0x02000002LL << 32) | 3},
    };
    for (const Case& c : cases) {
        RValue v;
        v.v64 = c.payload;
        // A flags value other than zero shows that copying and freeing keep this field as well.
        v.flags = 0x123;
        v.kind = c.kind;
        RValue copy;
        RValue_Copy(&copy, &v);
        EXPECT_EQ(std::memcmp(&copy, &v, sizeof v), 0) << "kind " << c.kind;
        RValue before = v;
        RValue_Free(&v);
        // Unlike a string, whose payload is cleared by the release, these kinds keep every byte.
        EXPECT_EQ(std::memcmp(&before, &v, sizeof v), 0) << "kind " << c.kind;
    }
}

namespace {
int g_deleted = 0;
struct OwnedThing : RValueOwnedObject {
    // Counts destructor calls, which is how the test sees a deletion.
    ~OwnedThing() override { ++g_deleted; }
};
}  // namespace

TEST(RValueRelease, AnOwnedPointerIsDeletedOnlyByTheFullPayloadRelease) {
    g_deleted = 0;
    RValue v;
    // Cast to the base before it is stored, so the pointer holds the address of the
    // RValueOwnedObject part.
    v.ptr = static_cast<RValueOwnedObject*>(new OwnedThing);
    v.flags = RVALUE_FLAG_OWNS_PTR;
    v.kind = KIND_PTR;
    RValue_Free(&v);
    EXPECT_EQ(g_deleted, 0);
    RValue_FreePayload(&v);
    EXPECT_EQ(g_deleted, 1);

    RValue notOwned;
    // A local object, so a delete would be an error; without the ownership flag the release must
    // leave it alone. Its own destructor runs only after the last check.
    OwnedThing thing;
    notOwned.ptr = static_cast<RValueOwnedObject*>(&thing);
    notOwned.flags = 0;
    notOwned.kind = KIND_PTR;
    RValue_FreePayload(&notOwned);
    EXPECT_EQ(g_deleted, 1);
}

TEST(ArgVectorTest, PadsToTheDeclaredCountAndTakesReferences) {
    struct Case {
        int32_t given, declared, expected;
    } cases[] = {{2, 5, 5}, {6, 5, 6}, {0, 0, 0}, {0, 3, 3}};
    // With 2 given and 5 declared, three undefined cells are added. With 6 given and 5 declared,
    // the extra argument is kept.
    for (const Case& c : cases) {
        std::vector<RValue> values(static_cast<size_t>(c.given));
        // Sized once up front, so the addresses collected in pointers stay valid.
        std::vector<RValue*> pointers;
        for (int32_t i = 0; i < c.given; ++i) {
            RValue_InitString(&values[static_cast<size_t>(i)], std::to_string(i).c_str());
            pointers.push_back(&values[static_cast<size_t>(i)]);
        }
        ArgVector args;
        // When nothing is given the vector is empty and data() may be null.
        ArgVector::Init(&args, c.given, c.declared, pointers.data());
        ASSERT_EQ(args.m_count, c.expected);
        for (int32_t i = 0; i < args.m_count; ++i) {
            const RValue* cell = args.m_cells[i];
            if (i < c.given) {
                ASSERT_EQ(KindOf(*cell), KIND_STRING);
                EXPECT_EQ(cell->pRefString, values[static_cast<size_t>(i)].pRefString);
                // One reference belongs to values and one to the cell.
                EXPECT_EQ(Count(*cell), 2);
            } else {
                EXPECT_EQ(cell->kind, KIND_UNDEFINED);
                EXPECT_EQ(cell->v64, 0);
                EXPECT_EQ(cell->flags, 0u);
            }
        }
        ArgVector::Free(&args);
        EXPECT_EQ(args.m_count, 0);
        // Freeing the vector gives back only its own references; the caller's values are intact
        // and still have to be freed.
        for (RValue& v : values) {
            EXPECT_EQ(Count(v), 1);
            RValue_Free(&v);
        }
    }
}

TEST(ManagedText, DuplicateConcatenateAndBoundedLength) {
    char* copy = VM_StrDup("abc");
    EXPECT_STREQ(copy, "abc");
    VM_Free(copy);
    EXPECT_EQ(VM_StrDup(nullptr), nullptr);

    struct Case {
        const char *a, *b, *expected;
    } cases[] = {{"ab", "cd", "abcd"}, {nullptr, "cd", "cd"}, {"ab", nullptr, "ab"}, {"", "", ""}};
    // A null side counts as empty text. Two empty texts give an empty result that has to be freed,
    // while two nulls give null.
    for (const Case& c : cases) {
        char* joined = VM_StrCat(c.a, c.b);
        EXPECT_STREQ(joined, c.expected);
        VM_Free(joined);
    }
    EXPECT_EQ(VM_StrCat(nullptr, nullptr), nullptr);

    const char bytes[] = {'a', 'b', '\0', 'c'};
    // The scan ends at the zero byte or at the limit, whichever comes first: 2 with a limit of 4,
    // and 1 with a limit of 1.
    EXPECT_EQ(StrNLen(bytes, 4), 2u);
    EXPECT_EQ(StrNLen(bytes, 1), 1u);
    EXPECT_STREQ(VM_EmptyText, "");
}
