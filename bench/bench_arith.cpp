// Value arithmetic and comparison as compiled code runs them: adding reals,
// adding (concatenating) strings, three-way comparison of reals, of strings
// and of a real against numeric text, a comparison with a constant, and a
// string grown one character at a time. Fixed iteration counts match the
// reference loops in bench/lua/arith.lua.
#include "Code/Code_Main.h"
#include "Code/Code_MainArith.h"
#include "Support/Support_Data_Structures.h"
#include "BenchMain.h"
#include <benchmark/benchmark.h>

namespace {

constexpr int64_t kNumberLoops = 10000000;
constexpr int64_t kStringLoops = 2000000;
constexpr int64_t kGrowLoops = 1000000;

RValue Real(double d) {
    RValue v;
    v.val = d;
    v.flags = 0;
    v.kind = KIND_NUMBER;
    return v;
}

RValue String(const char* text) {
    RValue v;
    RValue_InitString(&v, text);
    return v;
}

// x = x + y
void BM_AddReal(benchmark::State& state) {
    RValue x = Real(0.0), y = Real(1.5);
    for (auto _ : state) {
        RValue sum = RValue_Add(&x, &y);
        RValue_Free(&x);
        x = sum;
        benchmark::DoNotOptimize(x);
    }
}
BENCHMARK(BM_AddReal)->Name("add_real")->Iterations(kNumberLoops);

// r = a + b on two short strings
void BM_AddString(benchmark::State& state) {
    RValue a = String("abcdefgh"), b = String("ijklmnop"), r = Real(0.0);
    for (auto _ : state) {
        RValue sum = RValue_Add(&a, &b);
        RValue_Free(&r);
        r = sum;
        benchmark::DoNotOptimize(r);
    }
    RValue_Free(&r);
    RValue_Free(&a);
    RValue_Free(&b);
}
BENCHMARK(BM_AddString)->Name("add_string")->Iterations(kStringLoops);

// if a < b then c += 1
void BM_CompareReal(benchmark::State& state) {
    RValue a = Real(1.25), b = Real(2.5);
    int64_t count = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        if (RValue_Compare(&a, &b, true, g_MathEpsilon) == -1) ++count;
    }
    benchmark::DoNotOptimize(count);
}
BENCHMARK(BM_CompareReal)->Name("compare_real")->Iterations(kNumberLoops);

void BM_CompareString(benchmark::State& state) {
    RValue a = String("player_score_17"), b = String("player_score_18");
    int64_t count = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        if (RValue_Compare(&a, &b, true, g_MathEpsilon) == -1) ++count;
    }
    benchmark::DoNotOptimize(count);
    RValue_Free(&a);
    RValue_Free(&b);
}
BENCHMARK(BM_CompareString)->Name("compare_string")->Iterations(kStringLoops);

// a real against the text "12.5", equality
void BM_CompareRealText(benchmark::State& state) {
    RValue x = Real(12.5), s = String("12.5");
    int64_t count = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(s);
        if (RValue_Compare(&s, &x, false, g_MathEpsilon) == 0) ++count;
    }
    benchmark::DoNotOptimize(count);
    RValue_Free(&s);
}
BENCHMARK(BM_CompareRealText)->Name("compare_real_text")->Iterations(kStringLoops);

// if x < 10 then c += 1
void BM_LessConstant(benchmark::State& state) {
    RValue x = Real(7.0);
    int64_t count = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(x);
        if (RValue_LessInt(&x, 10)) ++count;
    }
    benchmark::DoNotOptimize(count);
}
BENCHMARK(BM_LessConstant)->Name("less_const")->Iterations(kNumberLoops);

// s = s + "x", back to "" at 1000 characters
void BM_ConcatGrow(benchmark::State& state) {
    RValue s = String(""), unit = String("x");
    for (auto _ : state) {
        RValue longer = RValue_Add(&s, &unit);
        RValue_Free(&s);
        s = longer;
        if (s.pRefString->m_size >= 1000) RValue_SetString(&s, "");
    }
    RValue_Free(&s);
    RValue_Free(&unit);
}
BENCHMARK(BM_ConcatGrow)->Name("concat_grow")->Iterations(kGrowLoops);

}  // namespace

ZENTRIK_BENCHMARK_MAIN()
