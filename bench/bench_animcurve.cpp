// animcurve_channel_evaluate called from compiled code on a channel of 64
// samples (a linear channel of 64 points), beside lerp called the same way:
// both through the kit's built-in call by table index. The goal is at most 3
// times lerp's time per call.
#include "Code/Code_Variable.h"
#include "Code/ZK_Kit.h"
#include "Function/Function_Math.h"
#include "Function/Function_Resource.h"
#include "MainThread.h"
#include "Sequence/Sequence_AnimCurve.h"
#include "BenchMain.h"
#include <benchmark/benchmark.h>

ZK_FUNCTION(animcurve_channel_evaluate)
ZK_FUNCTION(lerp)

// The compiled function the calls are made from.
ZK_SCRIPT(bench_curve_caller) {}

namespace {

struct Bench {
    zk::Value channel;
    Bench() {
        Thread_MarkMainThread();
        Math_InitFunctions();
        Function_ResourceSequence_Register();
        for (zk::FunctionName* f : {&fun::animcurve_channel_evaluate, &fun::lerp}) {
            int id = -1;
            FindFunctionId(f->m_record.m_name, &id);
            f->m_record.m_id = id;
        }
        auto* c = new AnimationCurveChannel();
        std::vector<CurvePoint*> points;
        for (int i = 0; i < 64; ++i) {
            auto* p = new CurvePoint();
            p->m_x = static_cast<float>(i) / 63.0f;
            p->m_value = static_cast<float>(i * i) / 3969.0f;
            points.push_back(p);
        }
        c->SetPoints(points);
        channel = zk::ObjectValue(c);
    }
};

Bench& Setup() {
    static Bench bench;
    return bench;
}

struct Running {
    zk::Value result = zk::Value::Undefined();
    zk::Call fn;
    Running() : fn(zkc_Script_bench_curve_caller_code, nullptr, nullptr, result, 0, nullptr) {}
};

void BM_AnimcurveChannelEvaluate(benchmark::State& state) {
    Bench& bench = Setup();
    Running running;
    double x = 0, sum = 0;
    for (auto _ : state) {
        zk::Value v = running.fn.call(fun::animcurve_channel_evaluate, bench.channel, x);
        sum += v.val;
        x += 0.0137;
        if (x > 1) x -= 1;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_AnimcurveChannelEvaluate);

void BM_Lerp(benchmark::State& state) {
    Setup();
    Running running;
    double x = 0, sum = 0;
    for (auto _ : state) {
        zk::Value v = running.fn.call(fun::lerp, 0.0, 10.0, x);
        sum += v.val;
        x += 0.0137;
        if (x > 1) x -= 1;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_Lerp);

}  // namespace

ZENTRIK_BENCHMARK_MAIN();
