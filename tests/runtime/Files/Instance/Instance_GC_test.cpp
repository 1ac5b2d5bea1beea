/*
 * Exercises the garbage collector one mechanism at a time: context stack, write barrier, pointer
 * sets, marking, freeing and handle allocation. No test runs a whole collection; each one puts the
 * global collector state into the phase it needs and calls the step directly. BeginMarking opens a
 * cycle by hand, after which stores, Mark and handle allocation behave as they do during marking.
 * Because that state is global, the fixture resets it around each test and frees what was
 * registered in m_made. Objects are normally linked before the cycle opens, so that what lands on
 * the mark stack comes from the step under test.
 */
#include "Instance/Instance_GC.h"

#include "Code/VM_ExecException.h"
#include "Instance/Instance_GCPtrSet.h"
#include "runtime/Files/Instance/Instance_GC_testing.h"
#include "Instance/Instance_ObjectPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

using namespace gctest;

namespace {

// Objects made by a test are freed in place at its end; the collector's
// state starts and ends at its start-up values.
class Collector : public ::testing::Test {
protected:
    void SetUp() override {
        ResetCollectorState();
        g_CallLog = CallLog{};
    }
    // Several tests end with a marking cycle still open, so the cycle is closed and the mark stack
    // emptied before anything is freed. The wait and the release of the thread lists come after
    // the frees and before the final reset.
    void TearDown() override {
        g_GC.m_state = GC_STATE_IDLE;
        g_GC.m_rangeStart = g_GC.m_rangeEnd = 0;
        GC_ClearMarkStack();
        for (auto it = m_made.rbegin(); it != m_made.rend(); ++it) GC_FreeObject(*it, 0);
        GC_WaitForThread(true);
        GC_ReleaseThreadLists();
        ResetCollectorState();
    }

    // Registers the object for teardown, so a test must not free it itself. Tests that free an
    // object by hand take it from NewStruct instead.
    CObjectBase* Make(int32_t generation = 0) {
        CObjectBase* object = NewStruct();
        object->m_generation = generation;
        m_made.push_back(object);
        return object;
    }

    // Starts a marking cycle of generation 0 over [start, end) by hand.
    static void BeginMarking(int32_t start, int32_t end) {
        // An object counts as visited when its m_visited equals m_cycle, so raising the number
        // makes stamps of earlier cycles stale without touching the objects.
        ++g_GC.m_cycle;
        g_GC.m_state = GC_STATE_MARKING;
        g_GC.m_collectedGeneration = 0;
        g_GC.m_rangeStart = start;
        // The end is exclusive, so callers pass the highest handle plus one, or the table's
        // capacity to cover every handle.
        g_GC.m_rangeEnd = end;
    }

    static bool InSet(int32_t generation, const CObjectBase* object) {
        return g_GCGenerations[generation].m_remembered->Contains(object);
    }

    // Freed from the back, so what is added last goes first. Array holders and weak references
    // that a test creates indirectly are added by hand.
    std::vector<CObjectBase*> m_made;
};

// ---------------------------------------------------------------------------
// Context stack

TEST_F(Collector, ContextStackPushesPopsAndNeverGoesBelowEmpty) {
    CObjectBase* a = Make();
    CObjectBase* b = Make();
    EXPECT_EQ(GCContext_Top(), nullptr);
    GCContext_Push(a);
    GCContext_Push(nullptr);
    GCContext_Push(b);
    EXPECT_EQ(GCContext_Top(), b);
    GCContext_Pop(1);
    // GCContext_Top returns null both for a pushed null and for an empty stack; only the depth
    // tells them apart.
    EXPECT_EQ(GCContext_Top(), nullptr);  // a pushed null is a real entry
    GCContext_Pop(1);
    EXPECT_EQ(GCContext_Top(), a);
    // One entry is left here, so popping five has to stop at depth 0 instead of reaching -4.
    GCContext_Pop(5);
    EXPECT_EQ(GCContext_GetDepth(), 0);
    EXPECT_EQ(GCContext_Top(), nullptr);
}

TEST_F(Collector, DisabledCollectorPushesNothingButPopStillLowers) {
    CObjectBase* a = Make();
    GCContext_Push(a);
    // A push made while the collector was enabled can still be undone after it is switched off.
    // The second push is dropped, so the depth stays 1 and one pop brings it to 0.
    g_GC.m_enabled = false;
    GCContext_Push(Make());
    EXPECT_EQ(GCContext_GetDepth(), 1);
    GCContext_Pop(1);
    EXPECT_EQ(GCContext_GetDepth(), 0);
}

TEST_F(Collector, ContextScopeRestoresTheDepthWhenAnExceptionPasses) {
    CObjectBase* outer = Make();
    GCContextScope scope(outer);
    try {
        GCContextScope a(Make());
        GCContextScope b(Make());
        // The depth is now 4: outer, a, b and this loose entry. Two scopes that each popped one
        // entry would leave 2, so the expected depth of 1 shows that unwinding restores a recorded
        // depth.
        GCContext_Push(Make());  // an unbalanced push inside the nested store
        throw QBZKCException("failing store", nullptr, 0);
    } catch (const QBZKCException&) {
    }
    EXPECT_EQ(GCContext_GetDepth(), 1);
    EXPECT_EQ(GCContext_Top(), outer);
}

TEST_F(Collector, AFailingNestedStoreLeavesTheContextStackAtItsDepth) {
    CObjectBase* holder = Make();
    CObjectBase* element = Make();
    SetArrayMember(holder, "list", &element, 1);
    RValueArray* array = ArrayMember(holder, "list");
    ASSERT_NE(array, nullptr);
    // The array's holder is a collected object of its own, separate from the struct that has the
    // array as a member, and needs its own free at teardown.
    m_made.push_back(array->m_pHolder);
    // This flag is what makes the store below throw.
    array->m_flags |= ARRAY_FLAG_IMMUTABLE;
    int32_t depth = GCContext_GetDepth();
    RValue value = ObjectValue(element);
    {
        GCContextScope context(holder);
        // The exception is caught inside the block, so the scope ends normally afterwards. The
        // depth check that follows therefore covers both the scope's entry and anything the failed
        // store pushed.
        EXPECT_THROW(RValue_ArraySet(holder->GetOwnVar(Slot("list")), &value, holder, 0), QBZKCException);
    }
    EXPECT_EQ(GCContext_GetDepth(), depth);
    // Teardown frees the array's holder before the struct, as it was registered later, so the
    // member is cleared while both still exist.
    ClearMember(holder, "list");
}

// ---------------------------------------------------------------------------
// Write barrier

struct BarrierCase {
    int32_t holderGeneration;
    int32_t storedGeneration;
};

class BarrierGenerations : public Collector, public ::testing::WithParamInterface<BarrierCase> {};

// With holder 4 and stored 0, the stored object enters set 0 and the holder sets 1, 2 and 3. With
// 3 and 1, the stored object enters set 1 and the holder set 2. Neighbouring generations such as 1
// and 0 have nothing in between, so only the stored object is recorded. A holder of the same or a
// younger generation records nothing.
TEST_P(BarrierGenerations, OlderHolderRemembersTheYoungerObjectAndItselfInBetween) {
    BarrierCase c = GetParam();
    CObjectBase* holder = Make(c.holderGeneration);
    CObjectBase* stored = Make(c.storedGeneration);
    SetMember(holder, "child", stored);
    bool older = c.holderGeneration > c.storedGeneration;
    for (int32_t g = 0; g < GC_GENERATION_COUNT; ++g) {
        EXPECT_EQ(InSet(g, stored), older && g == c.storedGeneration) << "stored, generation " << g;
        EXPECT_EQ(InSet(g, holder), older && g > c.storedGeneration && g < c.holderGeneration)
            << "holder, generation " << g;
    }
    EXPECT_EQ((stored->m_flags & OBJECT_FLAG_IN_GENERATION_SET) != 0, older);
}

INSTANTIATE_TEST_SUITE_P(Cases, BarrierGenerations,
                         ::testing::Values(BarrierCase{0, 0}, BarrierCase{1, 0}, BarrierCase{4, 0},
                                           BarrierCase{3, 1}, BarrierCase{2, 1}, BarrierCase{0, 3}));

// A holder stored into again skips sets it was just put in, but not once it
// has left them (removed, or its set emptied by a shift).
TEST_F(Collector, AHolderThatLeftItsRememberedSetsIsPutBackByItsNextStore) {
    CObjectBase* holder = Make(3);
    CObjectBase* first = Make(0);
    CObjectBase* second = Make(0);
    SetMember(holder, "a", first);
    SetMember(holder, "b", second);
    ASSERT_TRUE(InSet(1, holder));
    ASSERT_TRUE(InSet(2, holder));
    // The holder leaves its two sets by different routes, a single removal and the emptying of a
    // whole set; the barrier has to notice both.
    GCGeneration::RemoveObject(&g_GCGenerations[1], holder);
    GCGeneration::Empty(&g_GCGenerations[2]);
    ASSERT_FALSE(InSet(1, holder));
    ASSERT_FALSE(InSet(2, holder));
    // The object stored here is already in set 0 from the earlier store, so the holder must be put
    // back even though the stored object itself needs no new entry.
    SetMember(holder, "a", second);
    EXPECT_TRUE(InSet(1, holder));
    EXPECT_TRUE(InSet(2, holder));
    EXPECT_TRUE(InSet(0, second));
    ClearMember(holder, "a");
    ClearMember(holder, "b");
}

TEST_F(Collector, BarrierWithTheCollectorDisabledRecordsNothing) {
    CObjectBase* holder = Make(4);
    CObjectBase* stored = Make(0);
    // Generations 4 and 0 would fill set 0 and sets 1 to 3 if the collector were enabled, so the
    // empty sets come from the switch alone.
    g_GC.m_enabled = false;
    SetMember(holder, "child", stored);
    EXPECT_FALSE(InSet(0, stored));
    EXPECT_FALSE(InSet(1, holder));
}

TEST_F(Collector, BarrierDuringMarkingPushesWhatAScannedOrOutsideHolderReceives) {
    CObjectBase* scanned = Make();
    CObjectBase* unscanned = Make();
    CObjectBase* a = Make();
    CObjectBase* b = Make();
    CObjectBase* c = Make();
    CObjectBase* visited = Make();
    CObjectBase* old = Make(1);
    // The range spans all seven handles, so at first none of the outcomes below is due to an
    // object lying outside it.
    int32_t low = std::min({scanned->m_handle, unscanned->m_handle, a->m_handle, b->m_handle, c->m_handle,
                            visited->m_handle, old->m_handle});
    int32_t high = std::max({scanned->m_handle, unscanned->m_handle, a->m_handle, b->m_handle, c->m_handle,
                             visited->m_handle, old->m_handle});
    BeginMarking(low, high + 1);
    // Stamping by hand stands for a finished scan: scanned becomes a holder that Mark will not
    // look at again, and visited a target that needs no push.
    scanned->m_visited = g_GC.m_cycle;
    visited->m_visited = g_GC.m_cycle;

    SetMember(scanned, "x", a);  // the holder will not be scanned again
    EXPECT_TRUE(a->m_flags & OBJECT_FLAG_ON_MARK_STACK);
    SetMember(unscanned, "x", b);  // the holder's own scan will find it
    EXPECT_FALSE(b->m_flags & OBJECT_FLAG_ON_MARK_STACK);
    SetMember(scanned, "y", visited);
    SetMember(scanned, "z", old);  // older than the collected generation
    EXPECT_FALSE(visited->m_flags & OBJECT_FLAG_ON_MARK_STACK);
    EXPECT_FALSE(old->m_flags & OBJECT_FLAG_ON_MARK_STACK);
    EXPECT_EQ(g_GC.m_markCount, 1u);

    // A holder outside the range is new in this cycle and not scanned either.
    g_GC.m_rangeStart = c->m_handle;
    // The range now holds c alone, which puts the unscanned holder outside it. The same holder
    // whose store of b pushed nothing must now push c, at index 1 above a.
    g_GC.m_rangeEnd = c->m_handle + 1;
    SetMember(unscanned, "w", c);
    EXPECT_TRUE(c->m_flags & OBJECT_FLAG_ON_MARK_STACK);
    EXPECT_EQ(g_GC.m_markStack[1].m_pointer, c);
}

TEST_F(Collector, BarrierDuringMarkingPushesAYoungObjectJustRemembered) {
    CObjectBase* old = Make(3);
    CObjectBase* young = Make(0);
    // Both objects are in range and the holder is unstamped, which for a holder of generation 0
    // would mean no push. Here the holder is older than the collected generation, so Mark would
    // skip it and the young object could be missed unless the barrier pushes it.
    BeginMarking(std::min(old->m_handle, young->m_handle), std::max(old->m_handle, young->m_handle) + 1);
    // The old holder lies inside the range and was not stamped, but the
    // remembered sets of this cycle were already pushed.
    SetMember(old, "child", young);
    EXPECT_TRUE(InSet(0, young));
    EXPECT_TRUE(young->m_flags & OBJECT_FLAG_ON_MARK_STACK);
}

// ---------------------------------------------------------------------------
// Pointer sets

struct ShrinkCase {
    // Number of objects inserted, the floor passed to Shrink, and the table size expected
    // afterwards.
    int32_t count;
    int32_t minimum;
    int32_t expected;
};

class PtrSetShrink : public Collector, public ::testing::WithParamInterface<ShrinkCase> {};

// The product is cut to a whole number: 10 objects give 50 / 3 = 16 and fit a table of 16, while
// 11 give 18 and need 32. 600 objects give 1000, so the table stays at 1024. An empty set falls
// back to the minimum.
TEST_P(PtrSetShrink, ShrinksToAPowerOfTwoNotBelowCountTimesFiveThirds) {
    ShrinkCase c = GetParam();
    PtrHashSet* set = PtrHashSet::Create(1024);
    std::vector<CObjectBase*> objects;
    for (int32_t i = 0; i < c.count; ++i) {
        objects.push_back(Make());
        set->Insert(objects.back());
    }
    set->Shrink(c.minimum);
    EXPECT_EQ(set->m_curSize, c.expected);
    // Every pointer has to be found again in the resized table, not just counted.
    for (CObjectBase* object : objects) EXPECT_TRUE(set->Contains(object));
    PtrHashSet::Destroy(set);
}

INSTANTIATE_TEST_SUITE_P(Cases, PtrSetShrink,
                         ::testing::Values(ShrinkCase{0, 16, 16}, ShrinkCase{10, 16, 16}, ShrinkCase{11, 16, 32},
                                           ShrinkCase{3, 8, 8}, ShrinkCase{100, 16, 256}, ShrinkCase{600, 16, 1024}));

// ---------------------------------------------------------------------------
// Marking

TEST_F(Collector, MarkStampsSetsTheHandleBitAndPushesWhatTheObjectReaches) {
    CObjectBase* object = Make();
    CObjectBase* prototype = Make();
    CObjectBase* member = Make();
    CObjectBase* element = Make();
    object->m_prototype = prototype;
    SetMember(object, "m", member);
    SetArrayMember(object, "a", &element, 1);
    WeakRef* weakRef = NewWeakRef(object);
    m_made.push_back(weakRef);
    // Set beforehand so that the check below can show Mark clearing it.
    object->m_flags |= OBJECT_FLAG_DISPOSE_CALLED;

    BeginMarking(0, g_GCObjectTable.m_capacity);
    // One bit per handle, rounded up to whole 32-bit words: a capacity of 33 takes 2 words. Handle
    // 37 is bit 5 of word 1.
    std::vector<uint32_t> bitmap((g_GCObjectTable.m_capacity + 31) / 32);
    // A set m_forceNext lets the next Mark accept an object it would otherwise skip, so it is
    // cleared to test the ordinary path.
    g_GC.m_forceNext = false;
    ASSERT_TRUE(object->Mark(bitmap.data(), g_GCObjectTable.m_capacity));
    EXPECT_EQ(object->m_visited, g_GC.m_cycle);
    EXPECT_TRUE((bitmap[object->m_handle / 32] >> (object->m_handle % 32)) & 1u);
    EXPECT_FALSE(object->m_flags & OBJECT_FLAG_DISPOSE_CALLED);
    EXPECT_EQ(g_GC.m_markedCount, 1);
    std::vector<void*> pushed;
    for (uint32_t i = 0; i < g_GC.m_markCount; ++i) pushed.push_back(g_GC.m_markStack[i].m_pointer);
    RValueArray* array = ArrayMember(object, "a");
    ASSERT_NE(array, nullptr);
    // For an array member the array's holder is pushed, not its elements. The weak reference made
    // for the object is reached from it as well. The order is not checked here.
    for (void* expected : {static_cast<void*>(prototype), static_cast<void*>(member),
                           static_cast<void*>(array->m_pHolder), static_cast<void*>(weakRef)})
        EXPECT_NE(std::find(pushed.begin(), pushed.end(), expected), pushed.end());
    // Not twice in a cycle.
    EXPECT_FALSE(object->Mark(bitmap.data(), g_GCObjectTable.m_capacity));
    m_made.push_back(array->m_pHolder);
    ClearMember(object, "a");
}

// Small tables are marked from their used bits, larger ones by a scan: every
// member object is pushed once, in entry order, and a removed member is not.
TEST_F(Collector, MarkPushesEveryMemberObjectAtEveryTableSize) {
    for (int32_t members : {1, 4, 5, 19, 20, 40}) {
        SCOPED_TRACE(testing::Message() << members << " members");
        CObjectBase* object = Make();
        std::vector<CObjectBase*> held;
        for (int32_t i = 0; i < members; ++i) {
            CObjectBase* member = Make();
            int32_t slot = Slot(("member" + std::to_string(i)).c_str());
            *object->GetOwnVar(slot) = ObjectValue(member);
            // Removes indices 1, 4, 7 and so on, leaving gaps in the table: 5 members keep 3, and
            // 20 keep 13. The value was written straight into the member above, without SetMember,
            // because from the second pass on a cycle is already open.
            if (i % 3 == 1)
                ObjectBase_RemoveOwnVar(object, slot);
            else
                held.push_back(member);
        }
        // Range and bitmap are sized after the members exist, since creating them can change the
        // table's capacity.
        BeginMarking(0, g_GCObjectTable.m_capacity);
        std::vector<uint32_t> bitmap((g_GCObjectTable.m_capacity + 31) / 32);
        g_GC.m_forceNext = false;
        ASSERT_TRUE(object->Mark(bitmap.data(), g_GCObjectTable.m_capacity));
        std::vector<CObjectBase*> inEntryOrder;
        const ObjectMemberMap* map = object->m_members;
        // A hash of 0 marks an entry without a member, so those are passed over while collecting
        // the expected order.
        for (int32_t i = 0; i < map->m_curSize; ++i)
            if (map->m_elements[i].hash != 0) inEntryOrder.push_back(map->m_elements[i].v->pObj);
        std::vector<CObjectBase*> pushed;
        for (uint32_t i = 0; i < g_GC.m_markCount; ++i) pushed.push_back(static_cast<CObjectBase*>(g_GC.m_markStack[i].m_pointer));
        EXPECT_EQ(pushed, inEntryOrder);
        // The order had to be compared before this sort destroys it. The second comparison uses
        // the list kept by the loop, so a removed member still present in the table would show up.
        std::sort(pushed.begin(), pushed.end());
        std::sort(held.begin(), held.end());
        EXPECT_EQ(pushed, held);
        // The next pass reads the stack from index 0 and compares its whole content, so nothing
        // may be left over.
        GC_ClearMarkStack();
    }
}

TEST_F(Collector, MarkSkipsOlderObjectsUnlessForcedOnce) {
    CObjectBase* old = Make(2);
    BeginMarking(0, g_GCObjectTable.m_capacity);
    std::vector<uint32_t> bitmap((g_GCObjectTable.m_capacity + 31) / 32);
    g_GC.m_forceNext = false;
    EXPECT_FALSE(old->Mark(bitmap.data(), g_GCObjectTable.m_capacity));
    GC_MarkObject(old, false, nullptr, nullptr);
    EXPECT_EQ(g_GC.m_markCount, 0u);
    // The force flag serves one Mark call, which accepts the generation 2 object although only
    // generation 0 is being collected, and then clears it.
    g_GC.m_forceNext = true;
    EXPECT_TRUE(old->Mark(bitmap.data(), g_GCObjectTable.m_capacity));
    EXPECT_FALSE(g_GC.m_forceNext);
}

TEST_F(Collector, FunctionObjectsMarkTheirBoundSelfAndStatics) {
    CMethodObject* function = NewFunction(CountingFunction);
    m_made.push_back(function);
    CObjectBase* self = Make();
    CObjectBase* statics = Make();
    // Both links are written directly into the function's fields before the cycle opens, so the
    // stack flags checked below come from Mark and not from a barrier.
    function->m_boundSelf = ObjectValue(self);
    function->m_static = statics;
    BeginMarking(0, g_GCObjectTable.m_capacity);
    std::vector<uint32_t> bitmap((g_GCObjectTable.m_capacity + 31) / 32);
    g_GC.m_forceNext = false;
    ASSERT_TRUE(function->Mark(bitmap.data(), g_GCObjectTable.m_capacity));
    EXPECT_TRUE(self->m_flags & OBJECT_FLAG_ON_MARK_STACK);
    EXPECT_TRUE(statics->m_flags & OBJECT_FLAG_ON_MARK_STACK);
}

TEST_F(Collector, ShallowMarksStampTheObjectAndWhatItHoldsDirectly) {
    CObjectBase* object = Make();
    CObjectBase* prototype = Make();
    CObjectBase* member = Make();
    CObjectBase* grandchild = Make();
    object->m_prototype = prototype;
    SetMember(object, "m", member);
    SetMember(member, "m", grandchild);
    BeginMarking(0, g_GCObjectTable.m_capacity);
    std::vector<uint32_t> bitmap((g_GCObjectTable.m_capacity + 31) / 32);
    // Goes exactly one level down: prototype and member are stamped, while the object itself and
    // the grandchild are not. Nothing is pushed, so no later step would reach the grandchild
    // through this call.
    object->MarkChildrenShallow(bitmap.data(), g_GCObjectTable.m_capacity);
    EXPECT_EQ(prototype->m_visited, g_GC.m_cycle);
    EXPECT_EQ(member->m_visited, g_GC.m_cycle);
    EXPECT_NE(grandchild->m_visited, g_GC.m_cycle);
    EXPECT_NE(object->m_visited, g_GC.m_cycle);
    EXPECT_FALSE(member->MarkShallow(bitmap.data(), g_GCObjectTable.m_capacity));
    EXPECT_EQ(g_GC.m_markCount, 0u);
}

// ---------------------------------------------------------------------------
// Freeing

TEST_F(Collector, FreeingAPlainStructInPlaceCallsItsDisposeMemberOnce) {
    CObjectBase* object = NewStruct();
    CMethodObject* dispose = NewFunction(CountingFunction);
    // The function is registered for teardown because it has to outlive both structs that use it
    // as their dispose member.
    m_made.push_back(dispose);
    SetMember(object, "dispose", dispose);
    GC_FreeObject(object, 0);
    EXPECT_EQ(g_CallLog.m_calls, 1);
    EXPECT_EQ(g_CallLog.m_lastSelf, object);
    // Recycled without its members: freeing it again calls nothing.
    CObjectBase* again = NewStruct();
    // The free list hands out the same memory again, so a leftover dispose member would be called
    // by the next free and raise the count to 2.
    EXPECT_EQ(again, object);
    GC_FreeObject(again, 0);
    EXPECT_EQ(g_CallLog.m_calls, 1);

    g_GC.m_callDispose = false;
    CObjectBase* quiet = NewStruct();
    SetMember(quiet, "dispose", dispose);
    GC_FreeObject(quiet, 0);
    EXPECT_EQ(g_CallLog.m_calls, 1);
}

TEST_F(Collector, FreeingInPlaceLeavesTheRememberedSets) {
    CObjectBase* old = Make(2);
    CObjectBase* young = NewStruct();
    SetMember(old, "child", young);
    ASSERT_TRUE(InSet(0, young));
    GC_FreeObject(young, 0);
    // The set stores bare pointers and freed structs are reused, so a stale entry would later
    // stand for an unrelated object.
    EXPECT_FALSE(InSet(0, young));
    ClearMember(old, "child");
}

TEST_F(Collector, DeferredFreesComeBackToThePoolsAfterTheBatch) {
    // Without a running thread the batch is freed by the waiter.
    ASSERT_FALSE(GC_ThreadRunning());
    CObjectBase* object = NewStruct();
    object->SetVarString("text", "kept elsewhere too", 0);
    object->SetVarReal("number", 2, 0);
    RValue shared;
    // A reference held outside the dead objects keeps the string alive, so its count can still be
    // read after the batch is freed.
    RValue_Copy(&shared, object->FindOwnVar(Slot("text")));
    CObjectBase* element = Make();
    SetArrayMember(object, "list", &element, 1);
    RValueArray* array = ArrayMember(object, "list");
    ASSERT_NE(array, nullptr);
    CObjectBase* holder = array->m_pHolder;
    // The array's element is a string, released on the main thread later.
    RValue text = shared;
    // Writes index 1, next to the object at index 0, so the array holds both an object and a
    // counted string.
    RValue_ArraySet(&(*object->FindOwnVar(Slot("list"))), &text, object, 1);

    // A struct with a slot array holding the string too.
    CObjectBase* slotted = CObjectBase::Alloc(2, KIND_UNSET, OBJECT_KIND_STRUCT, true);
    RValue_Copy(&slotted->m_slots[1], &shared);

    // Each object gives up its handle before it is handed over, and the -1 records that it no
    // longer has one. The order of this list decides the order on the free list checked below.
    for (CObjectBase* dead : {object, holder, slotted}) {
        GCObjectTable::Release(&g_GCObjectTable, dead->m_handle);
        dead->m_handle = -1;
        GC_HandOffAppend(dead);
    }
    int32_t references = shared.pRefString->m_refCount;
    int32_t returned = g_RValueReturnCount;
    GC_HandOffPublish();
    // Busy means that a published batch is waiting, even with no thread running; the wait on the
    // next line then frees it on the calling thread.
    EXPECT_TRUE(GC_ThreadBusy());
    EXPECT_TRUE(GC_WaitForThread(false));
    EXPECT_FALSE(GC_ThreadBusy());
    // Strings wait for the main thread.
    EXPECT_EQ(shared.pRefString->m_refCount, references);
    GC_ProcessDecRefList();
    // Three references go: the struct's text member, index 1 of the array and slot 1 of the
    // slotted struct. The one in shared remains until the end of the test.
    EXPECT_EQ(shared.pRefString->m_refCount, references - 3);
    EXPECT_EQ(g_RValueReturnCount, returned + 4);
    // Both structs are back on their free list, the one freed last first.
    ASSERT_EQ(g_ObjectFreeLists[OBJECT_KIND_STRUCT], slotted);
    EXPECT_EQ(slotted->m_pNext, object);
    // Allocation takes the head of the free list, so the struct freed last comes out first. Both
    // are live again afterwards and are freed by hand, as neither is in m_made.
    EXPECT_EQ(NewStruct(), slotted);
    EXPECT_EQ(NewStruct(), object);
    GC_FreeObject(object, 0);
    GC_FreeObject(slotted, 0);
    RValue_Free(&shared);
}

// ---------------------------------------------------------------------------
// Object table

TEST_F(Collector, NewObjectsTakeNoHandleOfTheRangeBeingSwept) {
    std::vector<CObjectBase*> batch;
    for (int i = 0; i < 8; ++i) batch.push_back(NewStruct());
    // Starts from the largest 32-bit value and 0, so the first object sets both bounds. The end is
    // handle plus one to keep the range half-open.
    int32_t start = 0x7fffffff, end = 0;
    for (CObjectBase* object : batch) {
        start = std::min(start, object->m_handle);
        end = std::max(end, object->m_handle + 1);
    }
    // Freeing the batch makes its handles available again, so the next allocation could take one
    // if no cycle were open.
    for (CObjectBase* object : batch) GC_FreeObject(object, 0);
    BeginMarking(start, end);
    CObjectBase* made = Make();
    EXPECT_TRUE(made->m_handle < start || made->m_handle >= end);
    g_GC.m_state = GC_STATE_IDLE;
    // Handles of the swept range are held back while the cycle is open. With the state back to
    // idle they are returned, and the next object takes one of them.
    GCObjectTable::ReturnAside(&g_GCObjectTable);
    CObjectBase* later = Make();
    EXPECT_GE(later->m_handle, start);
    EXPECT_LT(later->m_handle, end);
}

}  // namespace
