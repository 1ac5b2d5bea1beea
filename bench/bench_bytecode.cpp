// The interpreter's loops, written in the bytecode assembler's text and run
// by the interpreter entry: the loops of bench/lua/ (arith, calls, arrays,
// convert, objects, ds, gc) with the same counts, so their figures read
// beside Lua 5.4's.
// Each benchmark runs its whole loop once per iteration; per_op is the time of
// one time round the loop.
#include "BenchMain.h"

#include "Code/Code_MainCodeObject.h"
#include "Base/Code_Value.h"
#include "Code/VM_Exec.h"
#include "Pack_Assembler.h"
#include "Runner/Runner_Form.h"
#include "Script/Script_Main.h"
#include "Variable/Variable_BuiltIn.h"

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

// A counted loop around a body: local i from 0 to n.
std::string Loop(int64_t n, const std::string& setup, const std::string& body, const std::string& result) {
    // The bounds test sits at the top: with n = 3 the body runs for i = 0, 1 and 2, and the fourth
    // test branches to done. The labels top and done are taken, so a body needs other names for
    // its own, and it must leave the stack as it found it. The result text has to leave one
    // variable value for ret.v.
    return setup + "push.d 0\npop.v.d local.i\ntop:\npush.v local.i\npush.d " + std::to_string(n) +
           "\nset.d.v lt\nbf done\n" + body + "push.v local.i\npush.d 1\nadd.d.v\npop.v.v local.i\nb top\ndone:\n" +
           result + "ret.v\n";
}

// What the benchmarks share: the written game image, and each loop's code index and round count
// under the same name.
struct Loops {
    std::vector<uint8_t> image;
    std::map<std::string, int32_t> codes;
    std::map<std::string, int64_t> counts;
};

// Builds and loads the game on the first call and returns the same one afterwards. The object is
// never freed, so the image bytes handed to the loader stay in place until the process ends.
Loops& Game() {
    static Loops* loops = [] {
        auto* l = new Loops;
        Pack::Game game;
        std::string error;
        int32_t index = 0;
        auto add = [&](const char* name, int64_t n, const std::string& text, bool script = false) {
            // Assemble reports the new code's index through index, which the script entry and the
            // codes map then use.
            if (!Pack::Assemble(text, name, &game, &index, &error)) std::abort();
            if (script) game.scripts.push_back({name, index});
            l->codes[name] = index;
            l->counts[name] = n;
        };
        constexpr int64_t kNumbers = 10000000, kStrings = 2000000, kCalls = 20000000, kArrays = 1000000;
        // Only called by script_call's loop, never run by itself, hence the count of 0.
        add("sum_three", 0, ".args 3\npush.v arg.argument0\npush.v arg.argument1\nadd.v.v\npush.v arg.argument2\nadd.v.v\nret.v",
            true);
        // x grows by 1.5 a round and ends at 15000000.
        add("add_real", kNumbers,
            Loop(kNumbers, "push.d 0\npop.v.d local.x\npush.d 1.5\npop.v.d local.y\n",
                 "push.v local.x\npush.v local.y\nadd.v.v\npop.v.v local.x\n", "push.v local.x\n"));
        // 1.25 < 2.5 holds each time, so the branch to skip is never taken and the figure includes
        // the increment of c.
        add("compare_real", kNumbers,
            Loop(kNumbers, "push.d 1.25\npop.v.d local.a\npush.d 2.5\npop.v.d local.b\npush.d 0\npop.v.d local.c\n",
                 "push.v local.a\npush.v local.b\nset.v.v lt\nbf skip\npush.v local.c\npush.d 1\nadd.d.v\npop.v.v "
                 "local.c\nskip:\n",
                 "push.v local.c\n"));
        // Both operands stay fixed, so each round builds a new 16-character string instead of a
        // growing one.
        add("add_string", kStrings,
            Loop(kStrings, "push.s \"abcdefgh\"\nconv.s.v\npop.v.v local.a\npush.s \"ijklmnop\"\nconv.s.v\npop.v.v local.b\n",
                 "push.v local.a\npush.v local.b\nadd.v.v\npop.v.v local.r\n", "push.v local.r\n"));
        // Arguments are pushed last first: this is sum_three(1, 2, i), which gives 8 at i = 5.
        add("script_call", kCalls,
            Loop(kCalls, "push.d 0\npop.v.d local.s\n",
                 "push.v local.i\npush.d 2\nconv.d.v\npush.d 1\nconv.d.v\ncall.i sum_three 3\npop.v.v local.s\n",
                 "push.v local.s\n"));
        add("builtin_call", kCalls,
            Loop(kCalls, "push.d 0\npop.v.d local.s\n",
                 "push.d -2.5\nconv.d.v\ncall.i abs 1\npop.v.v local.s\n", "push.v local.s\n"));
        // A write pushes the value and then the index. Element i gets i and is read straight back,
        // so s ends at 999999.
        add("array_write_read", kArrays,
            Loop(kArrays, "push.d 0\npop.v.d local.s\n",
                 "push.v local.i\npush.v local.i\nconv.v.i\npop.v.v local.arr[]\npush.v local.i\nconv.v.i\npush.v "
                 "local.arr[]\npop.v.v local.s\n",
                 "push.v local.s\n"));
        add("convert_real_to_string", kStrings,
            Loop(kStrings, "", "push.v local.i\nconv.v.s\nconv.s.v\npop.v.v local.t\n", "push.v local.t\n"));
        // Objects: a struct member read; data structures: a list append;
        // the collector's churn: a new struct each time round.
        add("struct_read", kNumbers,
            Loop(kNumbers, "call.i @@NewObject@@ 0\npop.v.v local.one\npush.d 3\npush.v local.one\npop.v.d stack.speed\n"
                           "push.d 0\npop.v.d local.s\n",
                 "push.v local.s\npush.v local.one\npush.v stack.speed\nadd.v.v\npop.v.v local.s\n", "push.v local.s\n"));
        // The list is created and destroyed within one run, so entries don't pile up across
        // iterations. The destroy call's return value is what ret.v takes.
        add("list_append", kArrays,
            Loop(kArrays, "call.i ds_list_create 0\npop.v.v local.l\n",
                 "push.v local.i\npush.v local.l\ncall.i ds_list_add 2\npopz.v\n",
                 "push.v local.l\ncall.i ds_list_destroy 1\n"));
        // Overwriting t drops the previous round's struct.
        add("struct_churn", kArrays,
            Loop(kArrays, "", "call.i @@NewObject@@ 0\npop.v.v local.t\n", "push.d 0\nconv.d.v\n"));
        // The image is written once all the codes are in the game, then loaded header first,
        // chunks next and scripts last.
        if (!Pack::WriteGameFile(game, &l->image, &error)) std::abort();
        Variable_BuiltIn_Init();
        const auto size = static_cast<uint32_t>(l->image.size());
        if (!LoadGameHeader(l->image.data(), size) || !LoadGameChunks(l->image.data(), size) || !Script_Prepare())
            std::abort();
        return l;
    }();
    return *loops;
}

// The name must be one that Game() added: the map's operator[] would give an unknown one index 0
// and count 0.
void RunLoop(benchmark::State& state, const char* name) {
    Loops& loops = Game();
    CCode code(loops.codes[name] | static_cast<int32_t>(CODE_INDEX_DETACHED_BIT), false);
    for (auto _ : state) {
        // A fresh result for each run, freed inside the timed loop because some loops return
        // strings.
        RValue result;
        RValue_SetUndefined(&result);
        VM_RunCode(&code, nullptr, nullptr, &result, nullptr, 0, nullptr);
        benchmark::DoNotOptimize(result.v64);
        RValue_Free(&result);
    }
    // An inverted rate is seconds per round: one iteration of 10000000 rounds in 0.5 s shows as 50
    // ns.
    state.counters["per_op"] = benchmark::Counter(static_cast<double>(state.iterations() * loops.counts[name]),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_AddReal(benchmark::State& s) { RunLoop(s, "add_real"); }
void BM_CompareReal(benchmark::State& s) { RunLoop(s, "compare_real"); }
void BM_AddString(benchmark::State& s) { RunLoop(s, "add_string"); }
void BM_ScriptCall(benchmark::State& s) { RunLoop(s, "script_call"); }
void BM_BuiltinCall(benchmark::State& s) { RunLoop(s, "builtin_call"); }
void BM_ArrayWriteRead(benchmark::State& s) { RunLoop(s, "array_write_read"); }
void BM_ConvertRealToString(benchmark::State& s) { RunLoop(s, "convert_real_to_string"); }
void BM_StructRead(benchmark::State& s) { RunLoop(s, "struct_read"); }
void BM_ListAppend(benchmark::State& s) { RunLoop(s, "list_append"); }
void BM_StructChurn(benchmark::State& s) { RunLoop(s, "struct_churn"); }
// The unit applies to the time of a whole run, not to per_op.
BENCHMARK(BM_AddReal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StructRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListAppend)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StructChurn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompareReal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddString)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuiltinCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArrayWriteRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertRealToString)->Unit(benchmark::kMillisecond);

}  // namespace

ZENTRIK_BENCHMARK_MAIN()
