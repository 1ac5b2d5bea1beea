// Collector pauses: one full collection with 10k, 100k and 1M live structs
// (each holding a number and a link to the previous one, all held by one
// array), a young-generation collection with 1M old structs and 10k young
// ones held by an old array, and the churn of 1M short-lived structs made
// and dropped with the per-frame step running every 1000 of them. The same
// shapes as bench/lua/gc.lua.
#include "Code/Code_MainArray.h"
#include "Base/Code_Value.h"
#include "Code/Code_Variable.h"
#include "Code/VM_ExecGC.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Object.h"
#include "Runner/Runner_Form.h"
#include "BenchMain.h"
#include <benchmark/benchmark.h>
#include <chrono>
#include <vector>

namespace {

int32_t g_ValueSlot, g_LinkSlot;

// The global object and root set as the game data loader makes them, with
// the collector thread running.
CObjectBase* BeginSession() {
    g_ValueSlot = Variable_GetOrAddSlot(nullptr, "value");
    g_LinkSlot = Variable_GetOrAddSlot(nullptr, "link");
    GC_SetCurrentGeneration(4);
    CObjectBase* global = CObjectBase::Alloc(0, KIND_UNSET, OBJECT_KIND_STRUCT, false);
    g_pGlobal = global;
    g_pGCRootSet = new GCRootSet();
    global->SetVarObject("@@ObjectContainer@@", g_pGCRootSet, 0);
    GCGeneration::AddObject(&g_GCGenerations[4], global);
    GC_SetCurrentGeneration(0);
    GC_StartThread();
    return global;
}

void EndSession() {
    GC_ReleaseGlobals();
    GC_CollectAll();
    GC_ResetGenerations();
    CObjectBase::DrainFreeLists();
}

// A struct as compiled code makes it: members written by slot.
CObjectBase* MakeStruct(double value, CObjectBase* link) {
    CObjectBase* s = CObjectBase::Alloc(0, KIND_UNSET, OBJECT_KIND_STRUCT, false);
    RValue* cell = s->GetOwnVar(g_ValueSlot);
    cell->val = value;
    cell->flags = 0;
    cell->kind = KIND_NUMBER;
    cell = s->GetOwnVar(g_LinkSlot);
    if (link) {
        cell->pObj = link;
        cell->flags = 0;
        cell->kind = KIND_OBJECT;
        GC_WriteBarrier(s, link);
    } else {
        cell->val = 0;
        cell->flags = 0;
        cell->kind = KIND_BOOL;
    }
    return s;
}

// holder.name[index] = object, through the element store of compiled code.
void StoreElement(CObjectBase* holder, int32_t slot, int32_t index, CObjectBase* object) {
    RValue value;
    value.pObj = object;
    value.flags = 0;
    value.kind = KIND_OBJECT;
    GCContextScope context(holder);
    RValue_ArraySet(holder->GetOwnVar(slot), &value, holder, index);
}

// n linked structs, all held by an array member of the holder.
void MakeLive(CObjectBase* holder, const char* name, int32_t n) {
    int32_t slot = Variable_GetOrAddSlot(nullptr, name);
    CObjectBase* previous = nullptr;
    for (int32_t i = 0; i < n; ++i) {
        CObjectBase* s = MakeStruct(i, previous);
        StoreElement(holder, slot, i, s);
        previous = s;
    }
}

// Before the timed collections the structs are collected until none is
// promoted any more (full collections promote survivors up to generation 3,
// one generation each), so that every timed collection does the same work, as
// the peer's collections after its first do. best_ms is the fastest one.
void BM_FullCollection(benchmark::State& state) {
    CObjectBase* global = BeginSession();
    MakeLive(global, "live", static_cast<int32_t>(state.range(0)));
    GC_CollectAll();
    for (int32_t i = 0; i < 3; ++i) GC_Collect(4);
    double best = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        GC_Collect(4);
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (best == 0 || ms < best) best = ms;
    }
    state.counters["marked"] = g_GCGenerations[4].m_lastMarked;
    state.counters["best_ms"] = best;
    EndSession();
}
BENCHMARK(BM_FullCollection)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_YoungCollection(benchmark::State& state) {
    CObjectBase* global = BeginSession();
    GC_SetCurrentGeneration(3);
    MakeLive(global, "old", 1000000);
    CObjectBase* oldHolder = CObjectBase::Alloc(0, KIND_UNSET, OBJECT_KIND_STRUCT, false);
    global->SetVarObject("oldHolder", oldHolder, 0);
    GC_SetCurrentGeneration(0);
    MakeLive(oldHolder, "young", 10000);
    GC_Collect(0);
    for (auto _ : state) GC_Collect(0);
    state.counters["marked"] = g_GCGenerations[0].m_lastMarked;
    EndSession();
}
BENCHMARK(BM_YoungCollection)->Unit(benchmark::kMillisecond);

void BM_Churn(benchmark::State& state) {
    constexpr int32_t kStructs = 1000000;
    CObjectBase* global = BeginSession();
    int32_t ring = Variable_GetOrAddSlot(nullptr, "ring");
    for (auto _ : state) {
        for (int32_t i = 0; i < kStructs; ++i) {
            StoreElement(global, ring, i & 63, MakeStruct(i, nullptr));
            if (i % 1000 == 999) GC_Collect(-1);
        }
        GC_CollectAll();
    }
    // Seconds per struct (printed with its SI prefix, n for nanoseconds).
    state.counters["per_struct"] = benchmark::Counter(static_cast<double>(kStructs) * static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    EndSession();
}
BENCHMARK(BM_Churn)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

ZENTRIK_BENCHMARK_MAIN()
