// Maps built by engine code, the end-of-game release, and the collector
// wrappers of containers.
#include "runtime/Files/Function/Function_Data_StructuresTest.h"

#include "Hash.h"
#include "Base/Run_Async.h"
#include "Support/Support_Data_StructuresList.h"
#include "Support/Support_Data_StructuresMap.h"
#include "Support/Support_Data_StructuresPriority.h"
#include "Support/Support_Data_StructuresQueue.h"

#include <thread>

using namespace dstest;

namespace {

// Tests the functions through which engine code builds, fills, looks up and releases containers,
// and the life of the wrapper that ties a container to the collector. Most tests make a container
// through the DS_ functions or the built-ins, read it back through the built-ins, and look into
// the global tables for what scripts cannot see, such as hash size, slots and wrapper fields. Many
// expectations use fixed indexes, so they depend on the tables starting empty in each test. The
// wrapper tests follow one wrapper from its first need, through clear and destroy, to its release
// by the collector.
struct ServicesTest : DsTest {
    bool Exists(double kind, int32_t index) { return Call("ds_exists", {N(index), N(kind)}).v.val != 0.0; }
};

}  // namespace

TEST_F(ServicesTest, MapsFromPairsKeepTheFirstValueOfAKey) {
    // Each pair is a key, a number and a text, and the count in front is the number of pairs. A
    // text that is not null becomes the value; with a null text the number does, as the "id" map
    // below shows with 42.
    int32_t index = DS_MapCreateFromPairs(3, "event_type", 0.0, "audio_system_status", "status", 0.0, "available",
                                          "event_type", 0.0, "second");
    EXPECT_EQ(index, 0);
    RValue handle = Handle(REFTYPE_DS_MAP, index);
    // Three pairs went in but "event_type" came twice, so two remain and the later "second" is
    // dropped.
    EXPECT_EQ(Num("ds_map_size", {handle}), 2);
    EXPECT_STREQ(Call("ds_map_find_value", {handle, S("event_type")}).Text(), "audio_system_status");
    // A mask of 255 means 256 hash slots from the start, although the map holds only two pairs.
    EXPECT_EQ(DS_MapGet(index)->m_hash->m_mask, 255);

    int32_t numbers = DS_MapCreateFromPairs(1, "id", 42.0, static_cast<const char*>(nullptr));
    EXPECT_EQ(numbers, 1);
    EXPECT_EQ(Num("ds_map_find_value", {Handle(REFTYPE_DS_MAP, numbers), S("id")}), 42);
}

TEST_F(ServicesTest, MapsFromPairsCanBeBuiltOnAnotherThread) {
    constexpr int kPerThread = 20;
    // Each thread writes only its own row, so the results need no lock; they are read after every
    // thread has been joined.
    int32_t indexes[4][kPerThread];
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&indexes, t] {
            for (int i = 0; i < kPerThread; ++i)
                indexes[t][i] = DS_MapCreateFromPairs(2, "thread", static_cast<double>(t),
                                                      static_cast<const char*>(nullptr), "text", 0.0, "x");
        });
    for (std::thread& thread : threads) thread.join();
    std::set<int32_t> distinct;
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < kPerThread; ++i) {
            distinct.insert(indexes[t][i]);
            EXPECT_EQ(Num("ds_map_find_value", {N(indexes[t][i]), S("thread")}), t);
        }
    // 4 threads times 20 maps must give 80 different indexes; fewer would mean that two threads
    // were handed the same slot.
    EXPECT_EQ(distinct.size(), 4u * kPerThread);
}

TEST_F(ServicesTest, PutFunctionsAddThroughTheMapBuiltin) {
    int32_t index = DS_NewMap();
    EXPECT_EQ(DS_MapGet(index)->m_hash->m_mask, 255);
    DS_MapPutInt(index, "int", 7);
    DS_MapPutNumber(index, "number", 2.5);
    DS_MapPutString(index, "string", "text");
    RValue value = S("held");
    DS_MapPutValue(index, "value", &value);
    // One reference is the test's and one the map's, so the put took its own share and the caller
    // still has to release its value.
    EXPECT_EQ(value.pRefString->m_refCount, 2);
    RValue_Free(&value);
    DS_MapPutInt(index, "int", 8);  // present: kept
    RValue handle = Handle(REFTYPE_DS_MAP, index);
    EXPECT_EQ(Num("ds_map_find_value", {handle, S("int")}), 7);
    EXPECT_EQ(Num("ds_map_find_value", {handle, S("number")}), 2.5);
    EXPECT_STREQ(Call("ds_map_find_value", {handle, S("string")}).Text(), "text");
    EXPECT_STREQ(Call("ds_map_find_value", {handle, S("value")}).Text(), "held");
    try {
        // Only index 0 exists. The bad index raises a script error, unlike the checked lookups,
        // which answer null or 0.
        DS_MapPutInt(9, "int", 1);
        ADD_FAILURE() << "no error";
    } catch (const QBZKCException& e) {
        EXPECT_STREQ(e.Message(), "Unknown Function argument 1 invalid reference to (ds_map) - requested 9 max is 1");
    }
}

TEST_F(ServicesTest, CheckedLookupsAnswerNothingForBadIndexes) {
    int32_t index = DS_NewMap();
    // A negative index, one well past the single map and one closer to it all have to give null
    // without a read outside the table.
    EXPECT_EQ(DS_MapGet(-1), nullptr);
    EXPECT_EQ(DS_MapGet(16), nullptr);
    EXPECT_EQ(DS_MapGet(3), nullptr);
    EXPECT_NE(DS_MapGet(index), nullptr);
    EXPECT_EQ(DS_MapAddNumberChecked(index, nullptr, 1), 0);
    EXPECT_EQ(DS_MapAddNumberChecked(5, "k", 1), 0);
    EXPECT_EQ(DS_MapAddNumberChecked(index, "k", 1), 1);
    // The result is 1 although the key is present and keeps its first value: it tells that the map
    // and key were usable, not that a pair was added.
    EXPECT_EQ(DS_MapAddNumberChecked(index, "k", 2), 1);
    EXPECT_EQ(Num("ds_map_find_value", {N(index), S("k")}), 1);
    DS_MapDestroyIndex(index);
    // Destroying the same index again, or a negative one, has to pass without an error.
    DS_MapDestroyIndex(index);
    DS_MapDestroyIndex(-3);
    EXPECT_FALSE(Exists(1, index));
}

TEST_F(ServicesTest, FreeAllEmptiesEveryTableOnce) {
    Result outer = Call("ds_map_create");
    Result list = Call("ds_list_create");
    Result inner = Call("ds_map_create");
    Call("ds_list_add", {list, inner, S("text")});
    // Marks element 0, the inner map, as nested, so that releasing the list releases that map too.
    Call("ds_list_mark_as_map", {list, N(0)});
    Call("ds_map_add_list", {outer, S("l"), list});
    Call("ds_list_add", {list, outer});
    // Element 2 is the outer map, after the inner map and the text. With the mark set, the outer
    // map owns the list and the list owns the outer map, so a release that did not guard against
    // revisits would loop or free twice.
    g_DSLists.At(0)->m_values[2].kind |= DS_MARK_MAP;  // a cycle back to the outer map
    Call("ds_stack_push", {Call("ds_stack_create"), S("s")});
    Call("ds_queue_enqueue", {Call("ds_queue_create"), S("q")});
    Call("ds_priority_add", {Call("ds_priority_create"), S("p"), N(1)});
    Call("ds_list_create");
    // Index 1 is the inner map. Releasing everything must also forget this index, or it would go
    // on naming a map that is gone.
    g_AsyncLoadMapIndex = 1;
    DS_FreeAll();
    for (int32_t i = 0; i < g_DSMaps.m_count; ++i) EXPECT_EQ(g_DSMaps.m_entries[i], nullptr);
    for (int32_t i = 0; i < g_DSLists.m_count; ++i) EXPECT_EQ(g_DSLists.m_entries[i], nullptr);
    EXPECT_EQ(g_DSStacks.m_entries[0], nullptr);
    EXPECT_EQ(g_DSQueues.m_entries[0], nullptr);
    EXPECT_EQ(g_DSPriorities.m_entries[0], nullptr);
    // The counts stay as they were, two lists here; only the slots become null. Code that walks a
    // table up to its count must therefore expect null entries.
    EXPECT_EQ(g_DSLists.m_count, 2);
    EXPECT_EQ(g_AsyncLoadMapIndex, -1);
}

// ---------------------------------------------------------------------------
// Collector wrappers

TEST_F(ServicesTest, OnlyArraysStructsAndAccessorsGiveAContainerItsWrapper) {
    Result list = Call("ds_list_create");
    // A number, a text and a handle to another container leave the list without a wrapper.
    Call("ds_list_add", {list, N(1), S("s"), Handle(REFTYPE_DS_MAP, 3)});
    CDS_List* made = g_DSLists.At(0);
    EXPECT_EQ(made->m_wrapper, nullptr);

    RValue array;
    RValue_SetUndefined(&array);
    RValue element = N(0);
    RValue_ArraySet(&array, &element, nullptr, 0);
    // The list gets a copy so that the test can go on using its array value, which it releases at
    // the very end.
    Call("ds_list_add", {list, Copy(array)});
    CDS_CollectorWrapper* wrapper = made->m_wrapper;
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->m_kind, DS_KIND_LIST);
    EXPECT_EQ(wrapper->m_container, made);
    EXPECT_EQ(wrapper->m_objectKind, OBJECT_KIND_ROOT_SET);
    ASSERT_GE(wrapper->m_handle, 0);
    // The handle is the wrapper's position in the object table, and that slot has to point back at
    // the wrapper.
    EXPECT_EQ(g_GCObjectTable.m_slots[wrapper->m_handle], wrapper);

    // A copy from a container with a wrapper gives the copy its own.
    Result copy = Call("ds_list_create");
    Call("ds_list_copy", {copy, list});
    EXPECT_NE(g_DSLists.At(1)->m_wrapper, nullptr);
    EXPECT_NE(g_DSLists.At(1)->m_wrapper, wrapper);

    // Clearing a list keeps it, so a list emptied and filled again every step
    // makes no new one; destroying the list detaches it, and the collector
    // reclaims it later.
    Call("ds_list_clear", {list});
    EXPECT_EQ(made->m_wrapper, wrapper);
    EXPECT_EQ(wrapper->m_kind, DS_KIND_LIST);
    Call("ds_list_add", {list, Copy(array)});
    EXPECT_EQ(made->m_wrapper, wrapper);
    Call("ds_list_destroy", {list});
    // A kind of -1 marks a detached wrapper. Destroying the list does not free it, so it can still
    // be read here.
    EXPECT_EQ(wrapper->m_kind, -1);

    // Every kind, and for maps and priority queues either half of a pair.
    Result map = Call("ds_map_create");
    // The array is the key here, and for the priority queue below it is the priority, with a plain
    // number as the other half.
    Call("ds_map_add", {map, Copy(array), N(0)});
    EXPECT_NE(g_DSMaps.At(0)->m_wrapper, nullptr);
    Result stack = Call("ds_stack_create");
    Call("ds_stack_push", {stack, Copy(array)});
    EXPECT_EQ(g_DSStacks.At(0)->m_wrapper->m_kind, DS_KIND_STACK);
    Result queue = Call("ds_queue_create");
    Call("ds_queue_enqueue", {queue, Copy(array)});
    EXPECT_EQ(g_DSQueues.At(0)->m_wrapper->m_kind, DS_KIND_QUEUE);
    Result priority = Call("ds_priority_create");
    Call("ds_priority_add", {priority, N(0), Copy(array)});
    EXPECT_EQ(g_DSPriorities.At(0)->m_wrapper->m_kind, DS_KIND_PRIORITY);
    RValue_Free(&array);
}

// The collector frees an unreachable wrapper on either path (in place, or on
// its thread when the game's root set was forgotten at its end) while the
// container lives on; the container's later release must not reach it.
TEST_F(ServicesTest, AWrapperFreedByTheCollectorLeavesItsContainerWithoutIt) {
    for (const bool deferred : {false, true}) {
        Result list = Call("ds_list_create");
        RValue array;
        RValue_SetUndefined(&array);
        RValue element = N(0);
        RValue_ArraySet(&array, &element, nullptr, 0);
        Call("ds_list_add", {list, Copy(array)});
        RValue_Free(&array);
        // The index comes from the handle, because the second round makes a list of its own and
        // need not get index 0.
        CDS_List* made = g_DSLists.At(static_cast<int32_t>(list.v.val));
        CDS_CollectorWrapper* wrapper = made->m_wrapper;
        ASSERT_NE(wrapper, nullptr);
        // What a sweep does with it: out of the roots and the table, then freed.
        GC_RemoveRoot(wrapper);
        // The table slot is given up while the wrapper still exists, since its handle is read from
        // it; the free follows.
        GCObjectTable::Release(&g_GCObjectTable, wrapper->m_handle);
        if (deferred)
            wrapper->FreeDeferred(0, nullptr);
        else
            wrapper->Free(0);
        // Freeing the wrapper has to clear the container's pointer, or the destroy below would
        // follow it into freed memory.
        EXPECT_EQ(made->m_wrapper, nullptr) << deferred;
        Call("ds_list_destroy", {list});
    }
}
