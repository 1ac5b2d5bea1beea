// The calls and member accesses of compiled code, through the compiled-code
// kit as game code makes them: a member read and write by bound slot on
// self, a compiled script called with three arguments, a method value
// called, and a built-in called by its table index.
#include "Code/Code_Variable.h"
#include "Code/ZK_Kit.h"
#include "Function/Function_Math.h"
#include "Instance/Instance_GC.h"
#include "MainThread.h"
#include "BenchMain.h"
#include <benchmark/benchmark.h>

ZK_VARIABLE(speed)
ZK_FUNCTION(abs)

// function sum_three(a, b, c) { return a + b + c; }
ZK_SCRIPT(sum_three) { fn.ret(fn.arg(0) + fn.arg(1) + fn.arg(2)); }

// Increment = function(step) { mCount += step; return mCount; }
ZK_VARIABLE(mCount)
ZK_METHOD(Counter, Increment, 10) {
    fn.self[var::mCount] += fn.arg(0);
    fn.ret(fn.self[var::mCount]);
}

namespace {

// The names bound as the loader binds them, and a struct as self.
struct Bench {
    CObjectBase* self;
    Bench() {
        Thread_MarkMainThread();
        Math_InitFunctions();
        var::speed.m_record.m_slot = Variable_GetOrAddSlot(nullptr, "speed");
        var::mCount.m_record.m_slot = Variable_GetOrAddSlot(nullptr, "mCount");
        int id = -1;
        FindFunctionId("abs", &id);
        fun::abs.m_record.m_id = id;
        self = CObjectBase::Alloc(0, KIND_UNSET, OBJECT_KIND_STRUCT, false);
        self->SetVarReal("speed", 2.5, 0);
        self->SetVarReal("mCount", 0, 0);
    }
};

Bench& Setup() {
    static Bench bench;
    return bench;
}

// A running compiled function with the struct as self.
struct Running {
    zk::Value result = zk::Value::Undefined();
    zk::Call fn;
    Running() : fn(zkc_Script_sum_three_code, zk::AsInstance(Setup().self), nullptr, result, 0, nullptr) {}
};

void BM_MemberRead(benchmark::State& state) {
    Running running;
    auto& fn = running.fn;
    double sum = 0;
    for (auto _ : state) {
        zk::Value speed = fn.self[var::speed];
        sum += speed.val;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_MemberRead);

void BM_MemberWrite(benchmark::State& state) {
    Running running;
    auto& fn = running.fn;
    double value = 0;
    for (auto _ : state) {
        fn.self[var::speed] = value;
        value += 1;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemberWrite);

void BM_ScriptCall3(benchmark::State& state) {
    Running running;
    auto& fn = running.fn;
    zk::Value a = 1, b = 2, c = 3;
    for (auto _ : state) {
        zk::Value sum = fn.call(zkc_Script_sum_three, a, b, c);
        benchmark::DoNotOptimize(sum.val);
    }
}
BENCHMARK(BM_ScriptCall3);

void BM_MethodValueCall(benchmark::State& state) {
    Running running;
    auto& fn = running.fn;
    zk::Value increment = fn.method(zkc_Method_Counter_Increment);
    zk::Value step = 1;
    for (auto _ : state) {
        zk::Value count = fn.callValue(increment, step);
        benchmark::DoNotOptimize(count.val);
    }
}
BENCHMARK(BM_MethodValueCall);

void BM_BuiltinCallByIndex(benchmark::State& state) {
    Running running;
    auto& fn = running.fn;
    zk::Value x = -1.5;
    for (auto _ : state) {
        zk::Value absolute = fn.call(fun::abs, x);
        benchmark::DoNotOptimize(absolute.val);
    }
}
BENCHMARK(BM_BuiltinCallByIndex);

}  // namespace

ZENTRIK_BENCHMARK_MAIN()
