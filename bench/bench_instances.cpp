// Instances: creating and destroying 100,000 of them, and dispatching a
// compiled Step event (x += hspeed) to 1,000, 10,000 and 100,000 instances,
// through the room walk and through the object's instance list.
#include "Code/Code_Variable.h"
#include "Code/ZK_Kit.h"
#include "Instance/Instance_Types.h"
#include "Instance/Instance_Main.h"
#include "MainThread.h"
#include "Object/Object_Class.h"
#include "Object/Object_Event.h"
#include "Object/Object_Main.h"
#include "Pack_Game.h"
#include "Room/Room_Types.h"
#include "Runner/Runner_Form.h"
#include "Runner/Runner_FormCompiled.h"
#include "Variable/Variable_BuiltIn.h"
#include "BenchMovers.h"
#include "BenchMain.h"
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(hspeed)

// The Step event of o_Mover: x += hspeed
ZK_EVENT(o_Mover, Step, 0) { fn.self[var::x] += fn.self[var::hspeed]; }

namespace {

using bench::kMover;
using bench::kPlain;

// The compiled game bound as the loader binds it, its objects read from a
// file the packing tool wrote, and a current room.
struct World {
    CompiledGameDescriptor descriptor{};
    std::vector<uint8_t> image;
    CRoom room;

    World() {
        Thread_MarkMainThread();
        Variable_BuiltIn_Init();
        zk::Describe(&descriptor);
        g_pCompiledGame = &descriptor;
        // Built-in names bind to their built-in variable, as the loader binds them.
        for (int32_t i = 0; CompiledVariable* v = descriptor.m_variables[i]; ++i) v->m_slot = Variable_BuiltIn_Find(v->m_name);

        bench::LoadMoverObjects(&image);
        ObjectLists();
        Run_Room = &room;
    }
};

World& Setup() {
    static World world;
    return world;
}

void Populate(int32_t object, int32_t count) {
    CRoom& room = Setup().room;
    for (int32_t i = 0; i < count; ++i) {
        auto* instance = new CInstance(Instance_NextId++, object, true, 0.0f, 0.0f);
        instance->i_hspeed = 1.5f;
        room.AddExistingInstance(instance);
    }
}

void DestroyAll() {
    CRoom& room = Setup().room;
    for (CInstance* i = room.m_active.m_pFirst; i; i = i->m_pNext) i->m_Instflags |= INSTANCE_DESTROYED;
    room.RemoveDeadInstances();
}

// 100,000 instances made (object lists, id table, room list) and destroyed
// (marked, then swept).
void BM_CreateDestroy100k(benchmark::State& state) {
    Setup();
    for (auto _ : state) {
        Populate(kPlain, 100000);
        DestroyAll();
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_CreateDestroy100k)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The same with the events creation and destruction send (none of them has code).
void BM_CreateDestroyWithEvents100k(benchmark::State& state) {
    CRoom& room = Setup().room;
    for (auto _ : state) {
        for (int32_t i = 0; i < 100000; ++i) {
            auto* instance = new CInstance(Instance_NextId++, kPlain, true, 0.0f, 0.0f);
            room.AddExistingInstance(instance);
            PerformEventOnInstance(instance, instance, EVENT_PRECREATE, 0);
            PerformEventOnInstance(instance, instance, EVENT_CREATE, 0);
        }
        for (CInstance* i = room.m_active.m_pFirst; i; i = i->m_pNext) {
            PerformEventOnInstance(i, i, EVENT_DESTROY, 0);
            PerformEventOnInstance(i, i, EVENT_CLEANUP, 0);
            i->m_Instflags |= INSTANCE_DESTROYED;
        }
        room.RemoveDeadInstances();
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_CreateDestroyWithEvents100k)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The Step event to every instance of the room (PerformEventOnAll).
void BM_StepAll(benchmark::State& state) {
    const int32_t count = static_cast<int32_t>(state.range(0));
    Populate(kMover, count);
    for (auto _ : state) PerformEventOnAll(EVENT_STEP, 0);
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["ns_per_instance"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * count, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    DestroyAll();
}
BENCHMARK(BM_StepAll)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The Step event as a step phase sends it: the objects of the per-event
// list, each object's instances, one PerformEventOnInstance each.
void BM_StepByObjectList(benchmark::State& state) {
    const int32_t count = static_cast<int32_t>(state.range(0));
    Populate(kMover, count);
    for (auto _ : state) {
        const ObjectEventList* list = ObjectLists_Get(EVENT_STEP, 0);
        for (int32_t k = 0; k < list->m_count; ++k) {
            CGameObject* object = Object_Data(list->m_objects[k]);
            for (ObjectInstanceNode* node = object->m_instances.m_pFirst; node; node = node->m_pNext) {
                CInstance* instance = node->m_pInstance;
                if (!(instance->m_Instflags & INSTANCE_SKIP_EVENTS))
                    PerformEventOnInstance(instance, instance, EVENT_STEP, 0);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["ns_per_instance"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * count, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    DestroyAll();
}
BENCHMARK(BM_StepByObjectList)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The event's body alone, called directly: what the dispatch adds is the rest.
void BM_StepBodyDirect(benchmark::State& state) {
    const int32_t count = static_cast<int32_t>(state.range(0));
    Populate(kMover, count);
    for (auto _ : state)
        for (CInstance* i = Setup().room.m_active.m_pFirst; i; i = i->m_pNext) zkc_Object_o_Mover_Step_0(i, i);
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["ns_per_instance"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * count, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    DestroyAll();
}
BENCHMARK(BM_StepBodyDirect)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

ZENTRIK_BENCHMARK_MAIN()
