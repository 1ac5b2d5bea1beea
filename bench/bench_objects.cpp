// Struct member access by slot, the path compiled code takes for every
// member read and write: on one struct, and across 1,000 structs.
#include "Base/Code_Value.h"
#include "Code/Code_Variable.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Object.h"
#include "BenchMain.h"
#include <benchmark/benchmark.h>
#include <vector>

namespace {

constexpr int kStructs = 1000;

// A struct with a few members, as a game object's struct would have.
CObjectBase* MakeStruct(int32_t seed) {
    CObjectBase* object = CObjectBase::Alloc(0, KIND_UNSET, OBJECT_KIND_STRUCT, false);
    const char* names[] = {"x", "y", "speed", "direction", "hp", "name"};
    // Members get seed, seed + 1 and so on in the order of names, so "speed" holds 3 when the seed
    // is 1.
    for (int i = 0; i < 6; ++i) object->SetVarReal(names[i], seed + i, 0);
    return object;
}

// Resolves the name to a slot once, ahead of the timed loops, which then never handle the name. A
// name without a slot is given one.
int32_t SlotOf(const char* name) { return Variable_GetOrAddSlot(nullptr, name); }

void BM_StructReadOne(benchmark::State& state) {
    CObjectBase* object = MakeStruct(1);
    int32_t slot = SlotOf("speed");
    double sum = 0;
    for (auto _ : state) {
        // val is read with no check of the kind, which holds because MakeStruct stored every
        // member used here as a real.
        sum += object->GetVarForRead(slot)->val;
        benchmark::DoNotOptimize(sum);
    }
    GC_FreeObject(object, 0);
}
BENCHMARK(BM_StructReadOne);

void BM_StructWriteOne(benchmark::State& state) {
    CObjectBase* object = MakeStruct(1);
    int32_t slot = SlotOf("speed");
    double value = 0;
    for (auto _ : state) {
        RValue* cell = object->GetVarForWrite(slot);
        // The old value is released before its fields are overwritten; once they are, whatever it
        // referred to could no longer be reached through the cell. All three fields are then set,
        // so nothing of the old value's flags or kind remains.
        RValue_Free(cell);
        cell->val = value;
        cell->flags = 0;
        cell->kind = KIND_NUMBER;
        value += 1;
        // Makes the compiler treat the stores as observed, so it can't drop or merge them across
        // iterations.
        benchmark::ClobberMemory();
    }
    GC_FreeObject(object, 0);
}
BENCHMARK(BM_StructWriteOne);

// Each iteration goes to the next struct, so unlike the single-struct version the cost includes
// reaching different memory.
void BM_StructRead1000(benchmark::State& state) {
    std::vector<CObjectBase*> objects;
    for (int i = 0; i < kStructs; ++i) objects.push_back(MakeStruct(i));
    int32_t slot = SlotOf("speed");
    double sum = 0;
    size_t i = 0;
    for (auto _ : state) {
        sum += objects[i]->GetVarForRead(slot)->val;
        benchmark::DoNotOptimize(sum);
        // Wraps by comparison because 1000 is not a power of two and a mask would not work.
        if (++i == objects.size()) i = 0;
    }
    for (CObjectBase* object : objects) GC_FreeObject(object, 0);
}
BENCHMARK(BM_StructRead1000);

void BM_StructWrite1000(benchmark::State& state) {
    std::vector<CObjectBase*> objects;
    for (int i = 0; i < kStructs; ++i) objects.push_back(MakeStruct(i));
    int32_t slot = SlotOf("speed");
    double value = 0;
    size_t i = 0;
    for (auto _ : state) {
        RValue* cell = objects[i]->GetVarForWrite(slot);
        RValue_Free(cell);
        cell->val = value;
        cell->flags = 0;
        cell->kind = KIND_NUMBER;
        value += 1;
        benchmark::ClobberMemory();
        if (++i == objects.size()) i = 0;
    }
    for (CObjectBase* object : objects) GC_FreeObject(object, 0);
}
BENCHMARK(BM_StructWrite1000);

}  // namespace

ZENTRIK_BENCHMARK_MAIN()
