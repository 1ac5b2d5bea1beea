// Values held only by data structures stay alive through collections, and go
// once the structure lets them go.
#include "runtime/Files/Instance/Instance_GC_testing.h"

#include "Code/Code_Function.h"
#include "Code/VM_ExecException.h"
#include "Function/Function_Data_Structures.h"
#include "Support/Support_Data_StructuresList.h"
#include "Support/Support_Data_StructuresMap.h"
#include "Support/Support_Data_StructuresRegistry.h"
#include "Code/Code_DataStructuresWrapper.h"
#include "support/BuiltinCall.h"

#include <string>
#include <vector>

using namespace gctest;

namespace {

// Runs the ds_ built-ins by name and checks which objects the collector reclaims. Each test stores
// new objects in containers, keeps a rooted weak reference to watch each one, runs Finish, and
// then asks Alive whether that reference still has its target. The fixture swaps in its own
// built-in table and resets the container tables, which are global, so the first list made in a
// test sits at index 0. Tests rely on that when they reach a list's wrapper through
// g_DSLists.At(0).
class DsCollector : public GCSession {
protected:
    void SetUp() override {
        GCSession::SetUp();
        // The order matters: the table is emptied before DS_InitFunctions fills it, and the
        // container tables are reset last so that each test starts numbering at 0.
        m_builtinTable.Empty();
        DS_InitFunctions();
        ResetTables();
    }
    void TearDown() override {
        // Containers go first, while the session still stands; the base teardown comes last, the
        // reverse of SetUp.
        ResetTables();
        m_builtinTable.Restore();
        GCSession::TearDown();
    }
    static void ResetTables() {
        DS_FreeAll();
        // DS_FreeAll clears the slots but leaves the counts as they were, so they are zeroed here.
        g_DSMaps.m_count = g_DSLists.m_count = g_DSStacks.m_count = 0;
        g_DSQueues.m_count = g_DSGrids.m_count = g_DSPriorities.m_count = 0;
    }

    // Calls a built-in by name; the arguments are borrowed.
    static RValue Call(const char* name, std::vector<RValue> args) {
        RValue result;
        RValue_SetUndefined(&result);
        // The first row with this name is called and ends the search. A raised script error is
        // turned into a test failure, so the caller still gets a value back.
        for (int32_t i = 0; i < g_BuiltinFunctionCount; ++i) {
            if (std::string(g_BuiltinFunctions[i].m_name) != name) continue;
            try {
                CallBuiltinRow(i, result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
            } catch (const QBZKCException& e) {
                ADD_FAILURE() << name << " raised " << e.Message();
            }
            return result;
        }
        ADD_FAILURE() << name << " is not registered";
        return result;
    }

    // A new object watched through a rooted weak reference: the collector
    // clears the reference when it frees the object (handles move when the
    // object table is compacted, so they cannot tell).
    struct Made {
        CObjectBase* object;
        WeakRef* watch;
    };
    static Made Watch(CObjectBase* object) {
        WeakRef* watch = NewWeakRef(object);
        // The weak reference needs a root of its own, or it could be reclaimed and Alive would
        // read freed memory. Rooting it does not keep the watched object alive.
        GC_AddRoot(watch);
        return {object, watch};
    }
    static Made Struct() { return Watch(NewStruct()); }
    // A new array value holding one number, its holder watched.
    static RValue Array(Made* holder) {
        RValue array;
        RValue_SetUndefined(&array);
        // Storing element 0 into an undefined value turns it into an array. The caller owns the
        // returned value and has to release it.
        RValue element = Number(1);
        RValue_ArraySet(&array, &element, nullptr, 0);
        *holder = Watch(array.pArray->m_pHolder);
        return array;
    }
    static bool Alive(const Made& made) { return made.watch->m_target != nullptr; }

private:
    testbuiltins::BuiltinTableSwap m_builtinTable;
};

}  // namespace

TEST_F(DsCollector, ValuesHeldOnlyByStructuresSurviveCollections) {
    RValue list = Call("ds_list_create", {});
    RValue map = Call("ds_map_create", {});
    RValue stack = Call("ds_stack_create", {});
    RValue queue = Call("ds_queue_create", {});
    RValue priority = Call("ds_priority_create", {});

    Made inList = Struct(), mapKey = Struct(), mapValue = Struct(), inStack = Struct(), inQueue = Struct(),
         priorityValue = Struct(), priorityKey = Struct(), arrayHolder{};
    Call("ds_list_add", {list, ObjectValue(inList.object)});
    Call("ds_map_add", {map, ObjectValue(mapKey.object), ObjectValue(mapValue.object)});
    Call("ds_stack_push", {stack, ObjectValue(inStack.object)});
    Call("ds_queue_enqueue", {queue, ObjectValue(inQueue.object)});
    // Both halves of the pair are objects here, so the value and its priority are each checked for
    // being kept.
    Call("ds_priority_add", {priority, ObjectValue(priorityValue.object), ObjectValue(priorityKey.object)});
    RValue array = Array(&arrayHolder);
    Call("ds_map_add", {map, Number(5), array});
    // Drops the test's own reference; from here on only the map's pair under key 5 holds the
    // array.
    RValue_Free(&array);

    // Garbage made meanwhile goes; what the structures hold stays.
    Made garbage = Struct();
    for (int i = 0; i < 3; ++i) {
        Finish(4);
        for (int k = 0; k < 100; ++k) NewStruct();
    }
    EXPECT_FALSE(Alive(garbage));
    for (const Made& made : {inList, mapKey, mapValue, inStack, inQueue, priorityValue, priorityKey, arrayHolder})
        EXPECT_TRUE(Alive(made));
    // Read only now because a wrapper is made when a container first receives a value that needs
    // one; index 0 is the list created above.
    Made wrapper = Watch(g_DSLists.At(0)->m_wrapper);

    // Once let go, the values are reclaimed; a cleared list keeps its wrapper
    // until it is destroyed.
    Call("ds_list_clear", {list});
    // Removes only the array's pair. The pair of mapKey and mapValue stays, which is why both are
    // still expected alive until the map is destroyed.
    Call("ds_map_delete", {map, Number(5)});
    RValue popped = Call("ds_stack_pop", {stack});
    RValue_Free(&popped);
    RValue dequeued = Call("ds_queue_dequeue", {queue});
    RValue_Free(&dequeued);
    Call("ds_priority_destroy", {priority});
    Finish(4);
    Finish(4);
    for (const Made& made : {inList, inStack, inQueue, priorityValue, priorityKey, arrayHolder})
        EXPECT_FALSE(Alive(made));
    EXPECT_TRUE(Alive(wrapper));
    EXPECT_TRUE(Alive(mapKey));
    EXPECT_TRUE(Alive(mapValue));
    Call("ds_map_destroy", {map});
    Call("ds_list_destroy", {list});
    Finish(4);
    EXPECT_FALSE(Alive(mapKey));
    EXPECT_FALSE(Alive(mapValue));
    EXPECT_FALSE(Alive(wrapper));
}

TEST_F(DsCollector, ACopyKeepsItsValuesAfterTheSourceGoes) {
    RValue source = Call("ds_list_create", {});
    RValue copy = Call("ds_list_create", {});
    Made held = Struct();
    Call("ds_list_add", {source, ObjectValue(held.object)});
    Call("ds_list_copy", {copy, source});
    Call("ds_list_destroy", {source});
    // The source is gone, so only the copy's own hold on the value can carry it through this
    // collection.
    Finish(4);
    EXPECT_TRUE(Alive(held));
    Call("ds_list_destroy", {copy});
    Finish(4);
    EXPECT_FALSE(Alive(held));
}

TEST_F(DsCollector, AYoungValueStoredIntoAnOldStructureSurvivesAYoungCollection) {
    RValue list = Call("ds_list_create", {});
    RValue map = Call("ds_map_create", {});
    Made first = Struct(), firstKey = Struct();
    Call("ds_list_add", {list, ObjectValue(first.object)});
    Call("ds_map_set", {map, ObjectValue(firstKey.object), Number(0)});
    for (int i = 0; i < 4; ++i) Finish(4);  // the wrappers grow old
    // Guards the premise: with a wrapper still in generation 0, the young collection below would
    // visit it anyway and the test would prove nothing.
    ASSERT_GT(g_DSLists.At(0)->m_wrapper->m_generation, 0);
    Made young = Struct(), youngValue = Struct();
    Call("ds_list_add", {list, ObjectValue(young.object)});
    // firstKey is already in the map, so this store replaces the value of an existing pair, while
    // the list store above adds a new entry.
    Call("ds_map_set", {map, ObjectValue(firstKey.object), ObjectValue(youngValue.object)});
    // Collects the youngest generation only. The new values are reachable just through older
    // wrappers, so they survive only if the stores made them known to the collector.
    Finish(0);
    EXPECT_TRUE(Alive(young));
    EXPECT_TRUE(Alive(youngValue));
    EXPECT_TRUE(Alive(first));
}
