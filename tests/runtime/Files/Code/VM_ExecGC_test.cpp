/*
 * Drives the garbage collector through whole collections and through single frames, and checks
 * which objects live, which generation they are in and which handles they hold. Small object
 * graphs hang from a global object, and members are cleared to let parts of them die. Finish runs
 * a collection of a given generation, while Frame advances the collector as the main loop would. A
 * fixture with a ticking clock makes marking spread over many frames, so that the tests can change
 * the graph in the middle of a cycle. Other groups cover dispose methods, which may store their
 * object again or throw, and a long run that makes objects and collects them at the same time.
 */
#include "Code/VM_ExecGC.h"

#include "Code/VM_ExecException.h"
#include "Instance/Instance_GCPtrSet.h"
#include "Run/Run_StartUp.h"
#include "Timing.h"
#include "runtime/Files/Instance/Instance_GC_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace gctest;

namespace {

// This reads the \"ref\" property, as code using the weak reference would, and not the m_target
// field. The value is returned by value, so it does not point into the object's storage.
RValue ReadRef(WeakRef* weakRef) { return *weakRef->GetVarForRead(Slot("ref")); }

// The set of a generation holds roots for collecting that generation. Objects in it are kept even
// if nothing else holds them.
bool InSet(int32_t generation, const CObjectBase* object) {
    return g_GCGenerations[generation].m_remembered->Contains(object);
}

// A clock that moves one microsecond at every reading: marking steps stop
// after a fixed number of entries.
int64_t g_TickingNow = 0;
// Time here depends only on how often the clock is read, so where a marking step stops does not
// vary with the speed of the machine.
int64_t TickingClock() { return ++g_TickingNow; }

// Sessions whose batches of dead objects are freed by the waiting step
// itself, and whose clock ticks once per reading.
class GCSessionTicking : public GCSession {
protected:
    void SetUp() override {
        // The clock is replaced before the session starts and taken away after it has ended, so
        // the session never sees two kinds of time.
        Timing_SetClock(TickingClock);
        GCSession::SetUp();
    }
    void TearDown() override {
        GCSession::TearDown();
        Timing_SetClock(nullptr);
    }
    bool StartThread() const override { return false; }
};

// ---------------------------------------------------------------------------
// What a collection frees

TEST_F(GCSession, UnreachableStructsCyclesAndArraysAreFreedReachableOnesKept) {
    CObjectBase* keep = NewStruct();
    SetMember(m_global, "keep", keep);
    CObjectBase* child = NewStruct();
    SetMember(keep, "child", child);
    CObjectBase* a = NewStruct();
    CObjectBase* b = NewStruct();
    SetMember(a, "peer", b);
    SetMember(b, "peer", a);
    CObjectBase* self = NewStruct();
    SetMember(self, "self", self);
    CObjectBase* owner = NewStruct();
    // The owner holds the array, the array its elements, and the elements the owner. The three
    // structs are thus referenced, but only from within a cycle that the global object does not
    // reach.
    CObjectBase* elements[3] = {NewStruct(), NewStruct(), NewStruct()};
    for (CObjectBase* element : elements) SetMember(element, "owner", owner);
    SetArrayMember(owner, "list", elements, 3);
    // An array has a holder object that the collector tracks and counts like a struct, so it
    // belongs among the dead.
    CObjectBase* holder = ArrayMember(owner, "list")->m_pHolder;

    std::vector<std::pair<CObjectBase*, int32_t>> dead;
    for (CObjectBase* object : {a, b, self, owner, holder, elements[0], elements[1], elements[2]})
        dead.emplace_back(object, object->m_handle);
    // Handles are noted before collecting, because a freed object can no longer be asked for its
    // own.
    int32_t keepHandle = keep->m_handle, childHandle = child->m_handle;

    Finish(0);
    EXPECT_TRUE(Alive(keep, keepHandle));
    EXPECT_TRUE(Alive(child, childHandle));
    for (auto& [object, handle] : dead) EXPECT_FALSE(Alive(object, handle));
    // Eight objects die: a, b, self, owner, the array's holder and three elements. An equal count
    // shows that nothing besides them was freed.
    EXPECT_EQ(g_GCGenerations[0].m_lastFreed, static_cast<int32_t>(dead.size()));
}

TEST_F(GCSession, WeakReferencesReadUndefinedOnceTheirTargetIsCollected) {
    CObjectBase* target = NewStruct();
    WeakRef* toDead = NewWeakRef(target);
    SetMember(m_global, "weak", toDead);
    CObjectBase* live = NewStruct();
    SetMember(m_global, "live", live);
    // Nothing refers to this weak reference, unlike the first one. It survives the first
    // collection only because its target is alive.
    WeakRef* toLive = NewWeakRef(live);
    int32_t toLiveHandle = toLive->m_handle;

    Finish(0);
    EXPECT_EQ(toDead->m_target, nullptr);
    EXPECT_EQ(KindOf(ReadRef(toDead)), static_cast<uint32_t>(KIND_UNDEFINED));
    // A weak reference lives at least as long as its target, without keeping it alive.
    EXPECT_TRUE(Alive(toLive, toLiveHandle));
    EXPECT_EQ(toLive->m_target, live);
    RValue read = ReadRef(toLive);
    EXPECT_EQ(read.pObj, live);

    // The target was stored in the global object, which can leave it a root of generation 0 even
    // after the member is cleared. Collecting generation 1 looks past that and frees both.
    ClearMember(m_global, "live");
    Finish(1);
    EXPECT_FALSE(Alive(toLive, toLiveHandle));
}

TEST_F(GCSession, AnOldHolderKeepsAYoungObjectUntilAnOlderCollectionSeesItDropped) {
    // New structs are put into the current generation. Raising it for one allocation gives an old
    // object at once, without collecting repeatedly to promote it.
    GC_SetCurrentGeneration(3);
    CObjectBase* old = NewStruct();
    GC_SetCurrentGeneration(0);
    SetMember(m_global, "old", old);
    CObjectBase* young = NewStruct();
    SetMember(old, "child", young);
    // The link from old to young is noted on both sides: set 0 names the young object itself, and
    // sets 1 and 2 name its old holder, from which larger collections start.
    EXPECT_TRUE(InSet(0, young));
    EXPECT_TRUE(InSet(1, old));
    EXPECT_TRUE(InSet(2, old));
    int32_t handle = young->m_handle;

    Finish(0);
    EXPECT_TRUE(Alive(young, handle));
    ClearMember(old, "child");
    Finish(0);  // still a root of its generation
    EXPECT_TRUE(Alive(young, handle));
    // Collecting generation 1 does not start from set 0 but from old, which no longer refers to
    // the young object.
    Finish(1);
    EXPECT_FALSE(Alive(young, handle));
}

TEST_F(GCSession, CollectingGenerationTwoPromotesSurvivorsAndShiftsTheRememberedSets) {
    CObjectBase* young = NewStruct();
    SetMember(m_global, "young", young);
    CObjectBase* inner = NewStruct();
    SetMember(young, "inner", inner);
    ASSERT_TRUE(InSet(0, young));
    // Both structs move from generation 0 to 1. Only young was a remembered root, so its entry has
    // to move from set 0 to set 1, or collecting generation 1 could miss it.
    Finish(2);
    EXPECT_EQ(young->m_generation, 1);
    EXPECT_EQ(inner->m_generation, 1);
    EXPECT_FALSE(InSet(0, young));
    EXPECT_TRUE(InSet(1, young));
    Finish(2);  // generation 1 is not promoted by a collection of generation 2
    EXPECT_EQ(young->m_generation, 1);
}

TEST_F(GCSession, ARememberedSetLeftLargeByABurstIsMadeSmallerOnceTheBurstHasPassed) {
    GC_SetCurrentGeneration(3);
    CObjectBase* old = NewStruct();
    GC_SetCurrentGeneration(0);
    // Each struct replaces the one before it in the member, yet each was once held by an old
    // object and entered in set 0. The set ends with 10000 entries although only the last struct
    // is still held.
    for (int i = 0; i < 10000; ++i) SetMember(old, "latest", NewStruct());
    ASSERT_EQ(g_GCGenerations[0].m_remembered->m_numUsed, 10000);
    int32_t burstSize = g_GCGenerations[0].m_remembered->m_curSize;
    ClearMember(old, "latest");
    Finish(1);
    EXPECT_EQ(g_GCGenerations[0].m_remembered->m_numUsed, 0);
    EXPECT_EQ(g_GCGenerations[0].m_remembered->m_curSize, burstSize);  // not at once
    // Shrinking waits until the set has stayed small for a while, so that repeated bursts do not
    // resize it each time. Sixty small collections are enough for it.
    for (int i = 0; i < 60; ++i) Finish(0);
    EXPECT_LE(g_GCGenerations[0].m_remembered->m_curSize, 256);
    // It grows again as it must.
    CObjectBase* young = NewStruct();
    SetMember(old, "latest", young);
    EXPECT_TRUE(InSet(0, young));
    Finish(0);
    EXPECT_TRUE(Alive(young, young->m_handle));
    ClearMember(old, "latest");
}

TEST_F(GCSession, ObjectsFreedDirectlyLeaveTheRememberedSets) {
    CObjectBase* locals = NewStruct();
    SetMember(m_global, "locals", locals);
    ClearMember(m_global, "locals");
    // Clearing the member does not take the struct out of the set, so an object freed by hand must
    // be removed first. Otherwise the set would keep a pointer to freed memory.
    ASSERT_TRUE(InSet(0, locals));
    GC_RemoveFromGenerations(locals);
    EXPECT_FALSE(InSet(0, locals));
    GC_FreeObject(locals, 0);
    // Null is accepted and does nothing.
    GC_RemoveFromGenerations(nullptr);
}

// ---------------------------------------------------------------------------
// When collections run

TEST_F(GCSession, WithAutomaticCollectionOffOnlyARequestCollects) {
    CObjectBase* garbage = NewStruct();
    int32_t handle = garbage->m_handle;
    g_GCCollect.m_automatic = false;
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_TRUE(Alive(garbage, handle));
    // A request works even with automatic collection off. It is used up by the collection it
    // starts, so the next frame does not collect again.
    g_GCCollect.m_requested = true;
    Frame();  // one whole collection in one call
    EXPECT_FALSE(Alive(garbage, handle));
    EXPECT_FALSE(g_GCCollect.m_requested);
    EXPECT_EQ(g_GC.m_state, GC_STATE_IDLE);
}

TEST_F(GCSessionTicking, MarkingSpreadOverFramesKeepsWhatIsStoredOrMadeMeanwhile) {
    // With no time allowed, a step ends as soon as the ticking clock shows that time has passed,
    // which leaves the cycle unfinished after a frame.
    g_GCCollect.m_timeBudget = 0;
    // A long chain from the global object takes many steps to mark.
    std::vector<CObjectBase*> chain{NewStruct()};
    SetMember(m_global, "head", chain[0]);
    // Each link is found only by scanning the one before it, so 2000 of them cannot be marked in
    // one short step.
    for (int i = 1; i < 2000; ++i) {
        chain.push_back(NewStruct());
        SetMember(chain[i - 1], "next", chain[i]);
    }
    CObjectBase* moved = NewStruct();
    SetMember(chain.back(), "payload", moved);
    int32_t movedHandle = moved->m_handle;

    Frame();
    ASSERT_EQ(g_GC.m_state, GC_STATE_MARKING);
    // An object whose m_visited equals the current cycle has been marked. The two checks make sure
    // the frame stopped between the ends of the chain, without which the moves below would test
    // nothing.
    ASSERT_EQ(chain[0]->m_visited, g_GC.m_cycle);
    ASSERT_NE(chain.back()->m_visited, g_GC.m_cycle);
    // Moved from a holder not yet scanned into one already scanned.
    SetMember(chain[0], "payload", moved);
    // The unscanned end of the chain no longer leads to moved, and the head has already been
    // scanned. The object survives only if storing it into the head made the collector notice it.
    ClearMember(chain.back(), "payload");
    // Made during the cycle: one kept, one dropped.
    CObjectBase* madeKept = NewStruct();
    SetMember(chain[1], "made", madeKept);
    // Nothing ever holds this struct, so it shows what the cycle does with objects made after it
    // began: it keeps them and leaves the decision to a later cycle.
    CObjectBase* madeDropped = NewStruct();
    int32_t keptHandle = madeKept->m_handle, droppedHandle = madeDropped->m_handle;

    int frames = 1;
    // The limit stops a cycle that never ends from hanging the test run.
    while (g_GC.m_state == GC_STATE_MARKING && frames < 1000) {
        Frame();
        ++frames;
    }
    EXPECT_GT(frames, 10);
    EXPECT_TRUE(Alive(moved, movedHandle));
    EXPECT_TRUE(Alive(madeKept, keptHandle));
    EXPECT_TRUE(Alive(madeDropped, droppedHandle));  // not examined by this cycle
    // A following cycle does examine the dropped struct. The number of frames that takes is not
    // fixed, so the loop runs until it is gone.
    for (int i = 0; i < 1000 && Alive(madeDropped, droppedHandle); ++i) Frame();
    EXPECT_FALSE(Alive(madeDropped, droppedHandle));
    EXPECT_TRUE(Alive(madeKept, keptHandle));
    EXPECT_TRUE(Alive(moved, movedHandle));
}

// An array's objects are marked a chunk at a time while the array is marked;
// when the step's time runs out inside a chunk, the rest waits on the stack.
TEST_F(GCSessionTicking, ArraysMarkedInChunksOverFramesKeepEveryElementAndWhatItHolds) {
    g_GCCollect.m_timeBudget = 0;
    constexpr int kElements = 1000;
    std::vector<CObjectBase*> elements, children;
    for (int i = 0; i < kElements; ++i) {
        elements.push_back(NewStruct());
        children.push_back(NewStruct());
        SetMember(elements[i], "child", children[i]);
        elements[i]->SetVarReal("value", i, 0);
    }
    // An array of arrays: the inner arrays are marked inside the outer one's chunks.
    CObjectBase* inner = NewStruct();
    SetArrayMember(inner, "list", elements.data(), kElements);
    // Both entries are the same holder, so the outer array reaches the inner one twice and the
    // collector has to cope with a repeated visit.
    CObjectBase* lists[2] = {ArrayMember(inner, "list")->m_pHolder, ArrayMember(inner, "list")->m_pHolder};
    SetArrayMember(m_global, "lists", lists, 2);
    CObjectBase* garbage = NewStruct();
    int32_t garbageHandle = garbage->m_handle;

    Frame();
    ASSERT_EQ(g_GC.m_state, GC_STATE_MARKING);
    int frames = 1;
    while (g_GC.m_state == GC_STATE_MARKING && frames < 10000) {
        Frame();
        ++frames;
    }
    // A marking phase of more than ten frames shows that the thousand elements were not handled in
    // a single step.
    EXPECT_GT(frames, 10);
    EXPECT_FALSE(Alive(garbage, garbageHandle));
    for (int i = 0; i < kElements; ++i) {
        EXPECT_TRUE(Alive(elements[i], elements[i]->m_handle));
        EXPECT_TRUE(Alive(children[i], children[i]->m_handle));
        // Being alive is not enough: the member must still lead to the same child after the sweep.
        EXPECT_EQ(Member(elements[i], "child"), children[i]);
    }
    // Whole in one call, the same objects survive and the stack is left processed.
    Finish(0);
    for (int i = 0; i < kElements; ++i) EXPECT_TRUE(Alive(children[i], children[i]->m_handle));
    // No entry may wait on the mark stack once a collection has ended.
    EXPECT_EQ(g_GC.m_markProcessed, g_GC.m_markCount);
}

// Promotion reads the generation marking noted for a handle, unless the handle
// was released since: then the object that took it is read instead.
TEST_F(GCSessionTicking, APromotedHandleReleasedAndTakenMidCycleGetsTheNewObjectsGeneration) {
    g_GCCollect.m_timeBudget = 0;
    // An old holder of a young object is a root of the collection of
    // generation 2; made first, its handle lies below the young ones.
    GC_SetCurrentGeneration(4);
    // No other object refers to this struct. It counts as a root because it is old and holds
    // something young, which the check of set 2 below confirms.
    CObjectBase* old = NewStruct();
    GC_SetCurrentGeneration(0);
    SetMember(old, "young", NewStruct());
    std::vector<CObjectBase*> chain{NewStruct()};
    SetMember(m_global, "head", chain[0]);
    for (int i = 1; i < 2000; ++i) {
        chain.push_back(NewStruct());
        SetMember(chain[i - 1], "next", chain[i]);
    }
    ASSERT_TRUE(InSet(2, old));
    int32_t oldHandle = old->m_handle;

    // This chooses the generation that the next cycle started by Frame will collect.
    g_GCCollect.m_nextGeneration = 2;
    Frame();
    ASSERT_EQ(g_GC.m_state, GC_STATE_MARKING);
    // The old struct has to be marked already, so that its generation has been noted for the
    // handle, and the handle has to lie outside the range to be swept. Only then does releasing it
    // reach the case under test.
    ASSERT_EQ(old->m_visited, g_GC.m_cycle);
    ASSERT_TRUE(oldHandle < g_GC.m_rangeStart || oldHandle >= g_GC.m_rangeEnd);
    // It leaves the sets before it is freed, as they would otherwise keep a dead pointer in the
    // middle of the cycle.
    GC_RemoveFromGenerations(old);
    GC_FreeObject(old, 0);
    CObjectBase* made = NewStruct();  // takes the released handle, outside the swept range
    ASSERT_EQ(made->m_handle, oldHandle);
    SetMember(chain[0], "made", made);
    for (int frames = 0; g_GC.m_state == GC_STATE_MARKING && frames < 10000; ++frames) Frame();
    ASSERT_EQ(g_GC.m_state, GC_STATE_IDLE);
    EXPECT_TRUE(Alive(made, made->m_handle));
    // The new struct began in generation 0 and moves up to 1 like the rest of the chain. The old
    // struct's generation 4, noted for the same handle, must not be used.
    EXPECT_EQ(made->m_generation, 1);
    EXPECT_EQ(chain[0]->m_generation, 1);
    // A generation's handle range must cover all of its members, and this handle lies below those
    // of the chain. The lower bound therefore has to move down to include it.
    EXPECT_LE(g_GCGenerations[1].m_lowestHandle, made->m_handle);
    EXPECT_GE(g_GCGenerations[1].m_highestHandle, made->m_handle);
}

TEST_F(GCSessionTicking, SmallCollectionsChooseGenerationZeroAndGrowthNeverChoosesFour) {
    Finish(2);
    EXPECT_EQ(g_GCCollect.m_nextGeneration, 0);

    // Live objects growing past twice the baseline promote, but no higher than 3.
    auto keepMany = [&](const char* name, int count) {
        std::vector<CObjectBase*> many;
        for (int i = 0; i < count; ++i) many.push_back(NewStruct());
        SetArrayMember(m_global, name, many.data(), count);
    };
    keepMany("first", 300);
    Finish(3);
    EXPECT_EQ(g_GCCollect.m_nextGeneration, 0);
    // With these there are more than 1000 live structs after some 300 at the earlier collection of
    // generation 3. That is over twice as many, so generation 3 is chosen next.
    keepMany("second", 700);
    Finish(3);
    EXPECT_EQ(g_GCCollect.m_nextGeneration, 3);
    // The count just marked becomes the new baseline, against which the next growth is measured.
    EXPECT_EQ(g_GCGenerations[3].m_baselineMarked, g_GCGenerations[3].m_lastMarked);
}

TEST_F(GCSession, SparseHandlesOfAYoungGenerationAreCompacted) {
    std::vector<CObjectBase*> survivors;
    for (int i = 0; i < 1000; ++i) {
        CObjectBase* object = NewStruct();
        // One struct in ten is kept, which leaves 100 survivors spread over about 1000 handles.
        if (i % 10 == 0) survivors.push_back(object);
    }
    SetArrayMember(m_global, "survivors", survivors.data(), static_cast<int32_t>(survivors.size()));
    Finish(0);
    int32_t low = 0x7fffffff, high = -1;
    // Compaction gives survivors new handles, so these are read from the objects after the
    // collection and not noted before it.
    for (CObjectBase* object : survivors) {
        EXPECT_TRUE(Alive(object, object->m_handle));
        low = std::min(low, object->m_handle);
        high = std::max(high, object->m_handle);
    }
    // The hundred survivors spanned about 990 handles before. A span below 150 is possible only if
    // they were moved together.
    EXPECT_LT(high - low, 150);
    // The recorded range must shrink along with the handles.
    EXPECT_LE(g_GCGenerations[0].m_highestHandle - g_GCGenerations[0].m_lowestHandle, 150);
    // Freed handles are handed out again.
    CObjectBase* next = NewStruct();
    EXPECT_LT(next->m_handle, 1000);
}

// Survivors of full collections climb to generation 3 one collection at a
// time and stay there; the range of that generation covers every one of them,
// also after a run of them died and the rest moved down into its handles.
TEST_F(GCSession, OldSurvivorsStayInTheirGenerationsRangeAcrossPromotionAndCompaction) {
    std::vector<CObjectBase*> kept;
    for (int i = 0; i < 300; ++i) kept.push_back(NewStruct());
    // An assertion inside this lambda ends the lambda alone, so the test goes on after a failed
    // check; the trace label tells which call it was.
    auto check = [&](const char* when, int32_t spanLimit) {
        SCOPED_TRACE(when);
        const GCGeneration& oldest = g_GCGenerations[3];
        int32_t low = 0x7fffffff, high = -1;
        for (CObjectBase* object : kept) {
            ASSERT_TRUE(Alive(object, object->m_handle));
            EXPECT_EQ(object->m_generation, 3);
            EXPECT_GE(object->m_handle, oldest.m_lowestHandle);
            EXPECT_LE(object->m_handle, oldest.m_highestHandle);
            low = std::min(low, object->m_handle);
            high = std::max(high, object->m_handle);
        }
        EXPECT_LT(high - low, spanLimit);
    };
    SetArrayMember(m_global, "kept", kept.data(), static_cast<int32_t>(kept.size()));
    // Three collections bring the structs from generation 0 to 3. The remaining two show that they
    // go no further.
    for (int round = 0; round < 5; ++round) Finish(4);
    check("promoted", 310);
    // This drops the 100 structs at positions 40 to 139, leaving a hole in the handles. The 200
    // that remain must close up to a span below 210.
    kept.erase(kept.begin() + 40, kept.begin() + 140);
    SetArrayMember(m_global, "kept", kept.data(), static_cast<int32_t>(kept.size()));
    Finish(4);
    Finish(4);
    check("compacted", 210);
}

// The runner's reset after its shutdown steps ends with one collection step:
// what was made after the shutdown's full collection does not outlive it.
TEST_F(GCSession, TheRunnersResetCollectsWhatTheShutdownLeft) {
    // The shutdown steps are repeated here in order, and the struct is made only after them. The
    // collection inside Run_ResetRunner is thus the only one that can free it.
    GC_ReleaseGlobals();
    GC_CollectAll();
    GC_ResetGenerations();
    CObjectBase* late = NewStruct();
    const int32_t handle = late->m_handle;
    Run_ResetRunner();
    EXPECT_FALSE(Alive(late, handle));
}

// ---------------------------------------------------------------------------
// Dispose methods

RValue& Resurrect(CInstance* self, CInstance*, RValue& result, int32_t, RValue**) {
    // Counts the call and stores the dying struct in the global object, which makes it reachable
    // again. The global object is checked for null before it is used. The struct arrives typed as
    // an instance, hence the cast.
    ++g_CallLog.m_calls;
    if (g_pGlobal) SetMember(g_pGlobal, "saved", reinterpret_cast<CObjectBase*>(self));
    return result;
}

RValue& Fail(CInstance*, CInstance*, RValue&, int32_t, RValue**) {
    // Counted before throwing, so that a test can still see how often the method ran.
    ++g_CallLog.m_calls;
    throw QBZKCException("dispose failed", nullptr, 0);
}

TEST_F(GCSession, DisposeMethodIsCalledOnceAndTheObjectFreedByTheNextCycle) {
    CMethodObject* method = NewFunction(CountingFunction);
    SetMember(m_global, "method", method);
    CObjectBase* object = NewStruct();
    SetMember(object, "@@Dispose@@", method);
    int32_t handle = object->m_handle;

    // The first collection finds the struct dead but only calls its method, since the method might
    // store it somewhere. The memory goes in the second one, without another call.
    Finish(0);
    EXPECT_EQ(g_CallLog.m_calls, 1);
    EXPECT_EQ(g_CallLog.m_lastSelf, object);
    EXPECT_TRUE(Alive(object, handle));
    EXPECT_EQ(g_GC.m_state, GC_STATE_IDLE);
    Finish(0);
    EXPECT_EQ(g_CallLog.m_calls, 1);
    EXPECT_FALSE(Alive(object, handle));
}

TEST_F(GCSession, DisposeMethodThatStoresItsObjectKeepsItAndRunsAgainAtItsNextDeath) {
    CMethodObject* method = NewFunction(Resurrect);
    SetMember(m_global, "method", method);
    CObjectBase* object = NewStruct();
    SetMember(object, "@@Dispose@@", method);
    int32_t handle = object->m_handle;

    Finish(0);
    EXPECT_EQ(g_CallLog.m_calls, 1);
    // The struct is reachable through \"saved\" now, so even a collection of an older generation
    // has to leave it alone.
    Finish(1);
    EXPECT_TRUE(Alive(object, handle));
    EXPECT_EQ(Member(m_global, "saved"), object);

    ClearMember(m_global, "saved");
    Finish(1);
    // A struct that came back to life is treated as new: its method runs again at the second
    // death, and stores it once more.
    EXPECT_EQ(g_CallLog.m_calls, 2);
    ClearMember(m_global, "saved");
    // With the method removed, nothing can bring the struct back, and the following collections
    // can free it.
    ClearMember(object, "@@Dispose@@");
    Finish(1);
    Finish(1);
    EXPECT_FALSE(Alive(object, handle));
}

TEST_F(GCSession, DisposeMethodsAreNotDueWhileTheMainLoopIsNotRunning) {
    CMethodObject* method = NewFunction(CountingFunction);
    SetMember(m_global, "method", method);
    CObjectBase* object = NewStruct();
    SetMember(object, "@@Dispose@@", method);
    int32_t handle = object->m_handle;
    // Without a running main loop the method is skipped, so the struct needs no second collection
    // and is freed by the first.
    GameRunning = false;
    Finish(0);
    EXPECT_EQ(g_CallLog.m_calls, 0);
    EXPECT_FALSE(Alive(object, handle));
}

TEST_F(GCSession, AFailingDisposeMethodLeavesTheCollectorUsable) {
    CMethodObject* method = NewFunction(Fail);
    SetMember(m_global, "method", method);
    CObjectBase* object = NewStruct();
    SetMember(object, "@@Dispose@@", method);
    int32_t handle = object->m_handle;
    int32_t depth = GCContext_GetDepth();

    // The exception leaves through the collector itself. It must put back the context depth and
    // its own state on the way, or the next collection would begin in the middle of a broken one.
    EXPECT_THROW(Finish(0), QBZKCException);
    EXPECT_EQ(GCContext_GetDepth(), depth);
    EXPECT_EQ(g_GC.m_state, GC_STATE_IDLE);
    EXPECT_EQ(g_GC.m_collectedGeneration, GC_NO_GENERATION);
    Finish(0);
    // The failed call counts as made: the method is not tried again, and the struct is simply
    // freed.
    EXPECT_EQ(g_CallLog.m_calls, 1);
    EXPECT_FALSE(Alive(object, handle));
}

// Plain structs freed in place get their "dispose" member called; every
// dead struct is still whole while the calls run.
int32_t g_SiblingsWhole = 0;
RValue& CheckSibling(CInstance* self, CInstance*, RValue& result, int32_t, RValue**) {
    ++g_CallLog.m_calls;
    CObjectBase* sibling = Member(reinterpret_cast<CObjectBase*>(self), "sibling");
    RValue* tag = sibling ? sibling->FindOwnVar(Slot("tag")) : nullptr;
    // The tag must be a number equal to 7, the value the test stored. A sibling that had already
    // been taken apart would lack it and would not be counted.
    if (tag && KindOf(*tag) == KIND_NUMBER && tag->val == 7.0) ++g_SiblingsWhole;
    return result;
}

class GCSessionInPlace : public GCSession {
protected:
    void SetUp() override {
        GCSession::SetUp();
        // Both the present setting and the one for the next cycle are cleared, so that freeing in
        // place holds for the cycles to come. This comes after the session's set-up so that it has
        // the last word.
        g_GC.m_threadedFree = g_GC.m_threadedFreeNext = false;
    }
};

TEST_F(GCSessionInPlace, DisposeMembersRunBeforeAnyDeadStructIsFreed) {
    CMethodObject* method = NewFunction(CheckSibling);
    SetMember(m_global, "method", method);
    g_SiblingsWhole = 0;
    CObjectBase* a = NewStruct();
    CObjectBase* b = NewStruct();
    // The two structs are set up as mirror images that hold each other, so they die in the same
    // collection. Whichever call runs first or second finds the other struct untouched, which
    // gives the count of 2.
    for (auto [self, other] : {std::pair{a, b}, std::pair{b, a}}) {
        SetMember(self, "dispose", method);
        SetMember(self, "sibling", other);
        self->SetVarReal("tag", 7, 0);
    }
    int32_t handleA = a->m_handle, handleB = b->m_handle;
    Finish(0);
    EXPECT_EQ(g_CallLog.m_calls, 2);
    EXPECT_EQ(g_SiblingsWhole, 2);
    EXPECT_FALSE(Alive(a, handleA));
    EXPECT_FALSE(Alive(b, handleB));
}

TEST_F(GCSessionInPlace, AStructItsDisposeMemberStoresSurvivesWithWhatItHolds) {
    CMethodObject* method = NewFunction(Resurrect);
    SetMember(m_global, "method", method);
    CObjectBase* object = NewStruct();
    CObjectBase* held = NewStruct();
    SetMember(object, "dispose", method);
    SetMember(object, "held", held);
    int32_t handle = object->m_handle, heldHandle = held->m_handle;
    Finish(0);
    EXPECT_EQ(g_CallLog.m_calls, 1);
    EXPECT_TRUE(Alive(object, handle));
    // Storing the struct again must also save what it holds. The held struct was found dead in the
    // same sweep and has to be taken back with it.
    EXPECT_TRUE(Alive(held, heldHandle));
    EXPECT_EQ(Member(object, "held"), held);
}

TEST_F(GCSession, ThreadedSweepDoesNotCallDisposeMembers) {
    CMethodObject* method = NewFunction(CountingFunction);
    SetMember(m_global, "method", method);
    CObjectBase* object = NewStruct();
    SetMember(object, "dispose", method);
    int32_t handle = object->m_handle;
    Finish(0);
    EXPECT_FALSE(Alive(object, handle));
    // The struct is gone, yet its \"dispose\" member was never called. That member is served only
    // when structs are freed in place, unlike \"@@Dispose@@\".
    EXPECT_EQ(g_CallLog.m_calls, 0);
}

// ---------------------------------------------------------------------------
// Churn: many short-lived structs with cycles, arrays of structs, weak
// references and dispose methods, collected frame by frame while they are
// made, then a full collection. Everything made is freed.

int32_t g_PlainDisposeCalls = 0;
RValue& CountPlainDispose(CInstance*, CInstance*, RValue& result, int32_t, RValue**) {
    // This has a counter of its own, so that calls of \"dispose\" and of \"@@Dispose@@\" can be
    // told apart in one run.
    ++g_PlainDisposeCalls;
    return result;
}

class GCChurn : public GCSession, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        GCSession::SetUp();
        // The parameter chooses between freeing on the collector's thread (true) and in place
        // (false), for the present cycle and the next.
        g_GC.m_threadedFree = g_GC.m_threadedFreeNext = GetParam();
    }
};

TEST_P(GCChurn, EverythingMadeIsFreed) {
    constexpr int kStructs = 100000;
    constexpr int kRing = 64;
    g_GCCollect.m_timeBudget = 0;
    g_PlainDisposeCalls = 0;
    CMethodObject* disposeMethod = NewFunction(CountingFunction);
    CMethodObject* plainDispose = NewFunction(CountPlainDispose);
    SetMember(m_global, "disposeMethod", disposeMethod);
    SetMember(m_global, "plainDispose", plainDispose);
    SetMember(m_global, "warm", NewWeakRef(m_global));  // makes the shared prototypes first
    int32_t ring = Slot("ring"), weak = Slot("weak");
    // Taken after the methods, prototypes and slots exist, so that the count at the end differs
    // only by what the loop made.
    int32_t before = g_GCObjectTable.m_count;

    int withDispose = 0, withPlainDispose = 0, weakCount = 0, framesMidCycle = 0;
    CObjectBase* previous = nullptr;
    for (int i = 0; i < kStructs; ++i) {
        CObjectBase* s = NewStruct();
        s->SetVarReal("value", i, 0);
        SetMember(s, "self", s);
        // Each odd struct is tied to the even one before it, giving separate pairs such as 0 with
        // 1 and 2 with 3, not one long chain.
        if (previous && i % 2 == 1) {
            SetMember(s, "peer", previous);
            SetMember(previous, "peer", s);
        }
        if (i % 10 == 0) {
            CObjectBase* parts[3] = {NewStruct(), NewStruct(), NewStruct()};
            for (CObjectBase* part : parts) SetMember(part, "whole", s);
            SetArrayMember(s, "parts", parts, 3);
        }
        if (i % 50 == 0) {
            SetMember(s, "@@Dispose@@", disposeMethod);
            ++withDispose;
        }
        if (i % 70 == 0) {
            SetMember(s, "dispose", plainDispose);
            ++withPlainDispose;
        }
        // This makes 1000 weak references. They are held in an array for the whole run, while
        // their targets are free to die.
        if (i % 100 == 0) {
            RValue value = ObjectValue(NewWeakRef(s));
            GCContextScope context(m_global);
            RValue_ArraySet(m_global->GetOwnVar(weak), &value, m_global, weakCount++);
        }
        {
            RValue value = ObjectValue(s);
            GCContextScope context(m_global);
            // Struct 64 takes the place of struct 0, so the ring holds only the newest 64.
            // Everything older becomes garbage while the loop is still running.
            RValue_ArraySet(m_global->GetOwnVar(ring), &value, m_global, i % kRing);
        }
        previous = s;
        // A frame after every 250 structs makes 400 frames in all, with new structs made between
        // them while a cycle may be under way.
        if (i % 250 == 249) {
            Frame();
            if (g_GC.m_state == GC_STATE_MARKING) ++framesMidCycle;
        }
    }
    // Without at least one frame that ended during marking, the run would not have tested making
    // objects in the middle of a cycle.
    EXPECT_GT(framesMidCycle, 0);

    // The ring holds the last structs, so it has to go before the full collection can free them.
    ClearMember(m_global, "ring");
    GC_CollectAll();
    RValueArray* weakRefs = ArrayMember(m_global, "weak");
    ASSERT_NE(weakRefs, nullptr);
    ASSERT_EQ(weakRefs->m_length, weakCount);
    for (int i = 0; i < weakCount; ++i) {
        auto* weakRef = static_cast<WeakRef*>(weakRefs->m_pArray[i].pObj);
        EXPECT_EQ(weakRef->m_target, nullptr);
        EXPECT_EQ(KindOf(ReadRef(weakRef)), static_cast<uint32_t>(KIND_UNDEFINED));
    }
    // Each of these structs had its method called exactly once, however many cycles ran meanwhile.
    EXPECT_EQ(g_CallLog.m_calls, withDispose);
    EXPECT_EQ(g_PlainDisposeCalls, GetParam() ? 0 : withPlainDispose);
    // What is left: the weak references with their "ref" properties, and the
    // array holding them.
    EXPECT_EQ(g_GCObjectTable.m_count, before + 2 * weakCount + 1);
}

INSTANTIATE_TEST_SUITE_P(Sweep, GCChurn, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "OnTheCollectorThread" : "InPlace";
                         });

}  // namespace
