// Value arithmetic and comparison as compiled code runs them: adding reals,
// adding (concatenating) strings, three-way comparison of reals, of strings
// and of a real against numeric text, a comparison with a constant, and a
// string grown one character at a time. Fixed iteration counts match the
// reference loops in bench/lua/arith.lua.
#include "Code/Code_Main.h"
#include "Code/Code_MainArith.h"
#include "Code/ZK_Kit.h"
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

// Where a loop's result goes after the loop.
volatile double g_sink;

// Seconds per operation of a loop of n operations run once per iteration.
benchmark::Counter PerOperation(const benchmark::State& state, int64_t n) {
    return benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()),
                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A value the optimiser may not predict, its number and its kind: both could
// have changed here (kept in registers, no store).
inline void Unknown(zk::Value& value) {
#if defined(__x86_64__)
    asm volatile("" : "+x"(value.val), "+r"(value.kind));
#else
    benchmark::DoNotOptimize(value.val);
    benchmark::DoNotOptimize(value.kind);
#endif
}

// function add_reals(y, n) { var x = 0; repeat (n) x = x + y; return x; }
// as compiled code has it: a function of its own with two locals of the
// compiled-code kit, which the optimiser keeps in registers. y's kind is not
// known to it (it is copied from an argument), so the kinds are checked; every
// add is made (floating-point adds cannot be folded) and the sum returned.
[[gnu::noipa]] double AddReals(const zk::Value& argument, int64_t n) {
    zk::Value x = 0.0, y = argument;
    for (int64_t i = 0; i < n; ++i) x = x + y;
    return x.Real();
}

// The loop runs once through its whole count; per_op is the time of one add.
void BM_AddReal(benchmark::State& state) {
    zk::Value step = 1.5;
    for (auto _ : state) {
        double sum = AddReals(step, kNumberLoops);
        if (sum != 1.5 * static_cast<double>(kNumberLoops)) state.SkipWithError("wrong sum");
        g_sink = sum;
    }
    state.counters["per_op"] = PerOperation(state, kNumberLoops);
}
BENCHMARK(BM_AddReal)->Name("add_real")->Iterations(3);

// The same add with the value stored to memory and read back every time
// round (each iteration's value kept observable).
void BM_AddRealStored(benchmark::State& state) {
    RValue x = Real(0.0), y = Real(1.5);
    for (auto _ : state) {
        RValue sum = RValue_Add(&x, &y);
        RValue_Free(&x);
        x = sum;
        benchmark::DoNotOptimize(x);
    }
}
BENCHMARK(BM_AddRealStored)->Name("add_real_stored")->Iterations(kNumberLoops);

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

// if a < b then c += 1 in a compiled function's loop: kit locals; a is read
// each time round from one of sixteen values the optimiser cannot see (their
// kinds neither), so every comparison and its kind checks are made; the count
// is returned.
[[gnu::noipa]] double CountLess(const zk::Value* values, const zk::Value& second, int64_t n) {
    zk::Value b = second, c = 0.0;
    for (int64_t i = 0; i < n; ++i) {
        const zk::Value& a = values[i & 15];
        if (a < b) c += 1.0;
    }
    return c.Real();
}

void BM_CompareReal(benchmark::State& state) {
    zk::Value a[16], b = 2.5;
    for (int i = 0; i < 16; ++i) a[i] = 1.25 + i * 0.0625;  // all below b
    for (auto _ : state) {
        double count = CountLess(a, b, kNumberLoops);
        if (count != static_cast<double>(kNumberLoops)) state.SkipWithError("wrong count");
        g_sink = count;
    }
    state.counters["per_op"] = PerOperation(state, kNumberLoops);
}
BENCHMARK(BM_CompareReal)->Name("compare_real")->Iterations(3);

// The same comparison with a read from memory every time round.
void BM_CompareRealStored(benchmark::State& state) {
    RValue a = Real(1.25), b = Real(2.5);
    int64_t count = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        if (RValue_Compare(&a, &b, true, g_MathEpsilon) == -1) ++count;
    }
    benchmark::DoNotOptimize(count);
}
BENCHMARK(BM_CompareRealStored)->Name("compare_real_stored")->Iterations(kNumberLoops);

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
