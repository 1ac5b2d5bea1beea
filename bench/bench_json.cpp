// JSON conversion over a 10 MB document of structs, arrays, strings and
// numbers, beside python3's json module on the same text in the same run:
// - BM_JsonParse: text to script values (json_parse's work, the tokener
//   included);
// - BM_JsonStringify: script values to text (json_stringify's work);
// - BM_TokenerOnly: json-c's tokener alone, text to its own tree;
// - BM_Python: python3's json.loads and json.dumps of the same text, timed
//   inside python (counters loads_s and dumps_s, seconds per call).
// Bytes per second are reported against the text's size.
#include "BenchMain.h"
#include "Code/Code_Value.h"
#include "MainThread.h"
#include "Support/Support_Json.h"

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
    for (auto _ : state) {
        RValue value;
        JSON_ParseText(&value, text.c_str());
        benchmark::DoNotOptimize(value.v64);
        RValue_Free(&value);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void BM_JsonStringify(benchmark::State& state) {
    Thread_MarkMainThread();
    const std::string& text = Document();
    RValue value;
    JSON_ParseText(&value, text.c_str());
    for (auto _ : state) {
        json_object* json = JSON_FromValue(nullptr, &value);
        const char* written = json_object_to_json_string_ext(json, JSON_C_TO_STRING_PLAIN);
        benchmark::DoNotOptimize(written);
        json_object_put(json);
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
    std::filesystem::path path = std::filesystem::temp_directory_path() / "zentrik-bench-json.json";
    std::ofstream(path, std::ios::binary) << text;
    const std::string command =
        "python3 -c 'import json, sys, time\n"
        "t = open(sys.argv[1]).read()\n"
        "a = time.perf_counter(); v = json.loads(t); b = time.perf_counter(); json.dumps(v); c = time.perf_counter()\n"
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
    std::filesystem::remove(path);
}

}  // namespace

BENCHMARK(BM_JsonParse)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_JsonStringify)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TokenerOnly)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Python)->Unit(benchmark::kMillisecond)->Iterations(1);

ZENTRIK_BENCHMARK_MAIN();
