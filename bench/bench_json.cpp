// JSON conversion over a 10 MB document of structs, arrays, strings and
// numbers, beside python3's json module on the same text in the same run:
// - BM_JsonParse: the json_parse built-in, text to script values (the
//   tokener included);
// - BM_JsonStringify: the json_stringify built-in, script values to text;
// - BM_TokenerOnly: json-c's tokener alone, text to its own tree;
// - BM_Python: python3's json.loads and json.dumps of the same text, timed
//   inside python (counters loads_s and dumps_s, CPU seconds per call).
// Bytes per second are reported against the text's size. bench/json_ratio.py
// runs it and prints the ratios to python3's figures (CPU time on both
// sides, so a loaded machine skews them less).
#include "BenchMain.h"
#include "Base/Code_Value.h"
#include "Function/Function_FileInternal.h"
#include "MainThread.h"
#include "Support/Support_Json.h"
#include "support/TempDir.h"

#include <json-c/json.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// About 10 MB: records with an id, a name, a score, a flag, a tag list and
// a nested position, in a top-level array.
const std::string& Document() {
    static const std::string text = [] {
        std::string s = "[";
        char record[256];
        for (int i = 0; s.size() < 10u * 1000 * 1000; ++i) {
            std::snprintf(record, sizeof record,
                          "%s{\"id\":%d,\"name\":\"player %d\",\"score\":%.6f,\"alive\":%s,"
                          "\"tags\":[\"a%d\",\"b\",%d],\"pos\":{\"x\":%d.5,\"y\":-%d.25}}",
                          i ? "," : "", i, i, i * 0.37, i % 2 ? "true" : "false", i % 97, i % 13, i % 640, i % 480);
            s += record;
        }
        s += "]";
        return s;
    }();
    return text;
}

void BM_JsonParse(benchmark::State& state) {
    Thread_MarkMainThread();
    const std::string& text = Document();
    RValue argument;
    RValue_InitString(&argument, text.c_str());
    for (auto _ : state) {
        RValue value;
        RValue_SetUndefined(&value);
        F_JsonParse(value, nullptr, nullptr, 1, &argument);
        benchmark::DoNotOptimize(value.v64);
        RValue_Free(&value);
    }
    RValue_Free(&argument);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void BM_JsonStringify(benchmark::State& state) {
    Thread_MarkMainThread();
    const std::string& text = Document();
    RValue value;
    JSON_ParseText(&value, text.c_str());
    for (auto _ : state) {
        RValue written;
        RValue_SetUndefined(&written);
        F_JsonStringify(written, nullptr, nullptr, 1, &value);
        benchmark::DoNotOptimize(written.v64);
        RValue_Free(&written);
    }
    RValue_Free(&value);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void BM_TokenerOnly(benchmark::State& state) {
    const std::string& text = Document();
    for (auto _ : state) {
        json_object* tree = JSON_Parse(text.c_str(), nullptr);
        benchmark::DoNotOptimize(tree);
        json_object_put(tree);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void BM_Python(benchmark::State& state) {
    const std::string& text = Document();
    const testsupport::TempDir dir{"zentrik-bench-json"};
    const std::filesystem::path path = dir / "document.json";
    std::ofstream(path, std::ios::binary) << text;
    const std::string command =
        "python3 -c 'import json, sys, time\n"
        "t = open(sys.argv[1]).read()\n"
        "a = time.process_time(); v = json.loads(t); b = time.process_time(); json.dumps(v); c = time.process_time()\n"
        "print(b - a, c - b)' " +
        path.string();
    double loads = 0, dumps = 0;
    for (auto _ : state) {
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe || std::fscanf(pipe, "%lf %lf", &loads, &dumps) != 2) state.SkipWithError("python3 failed");
        if (pipe) pclose(pipe);
    }
    state.counters["loads_s"] = loads;
    state.counters["dumps_s"] = dumps;
}

}  // namespace

BENCHMARK(BM_JsonParse)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_JsonStringify)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TokenerOnly)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Python)->Unit(benchmark::kMillisecond)->Iterations(1);

ZENTRIK_BENCHMARK_MAIN();
