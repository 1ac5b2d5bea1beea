// Writes the JSON fuzz target's seed corpus: objects, arrays, nesting at and
// past the depth limit, marked strings, integers at the edges of each range,
// escapes and broken texts.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

// Builds a list of JSON texts, some valid and some broken, and writes each one unchanged to a
// numbered .json file. Bad usage returns 2, and a file that cannot be opened returns 1 at once.
int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
        std::printf("usage: fuzz_json_seeds DIR\nWrites the JSON fuzz target's seed corpus into DIR.\n");
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_json_seeds DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::error_code failed;
    std::filesystem::create_directories(dir, failed);
    // The integer row steps across the 32-bit limits and stops at the 64-bit ones. The last three
    // texts nest 128, 129 and again 128 levels, the final one counting its object plus 127 arrays.
    std::vector<std::string> seeds = {
        "{\"a\": 1, \"b\": [1, 2.5, \"x\", null, true], \"c\": {\"d\": {}}}",
        "[\"@@nan$$\", \"@@infinity$$\", \"@@-infinity$$\", \"@i64@20000000000001$i64$\", \"@i64@\"]",
        "[\"@ref ds_map(0)\", \"@ref sprite(x)\", \"@ref buffer(\", \"@ref \"]",
        "[2147483647, 2147483648, -2147483648, -2147483649, 9223372036854775807, -9223372036854775808]",
        "[0.1, 1e308, -1e-308, 5e-324, 1.7976931348623157e308]",
        "\"\\u0000\\ud83d\\ude00\\\"\\\\\"",
        "{\"k\": 1, \"k\": 2}",
        "{\"a\": [1, 2", "[}", "nul", "", "  5  ", "{\"\": {\"\": []}}",
        std::string(128, '[') + std::string(128, ']'),
        std::string(129, '[') + std::string(129, ']'),
        "{\"m\":" + std::string(127, '[') + std::string(127, ']') + "}",
    };
    // Names follow list positions from 0, so a text inserted in the middle renames all later
    // files.
    for (size_t i = 0; i < seeds.size(); ++i) {
        std::string path = dir + "/seed" + std::to_string(i) + ".json";
        FILE* file = std::fopen(path.c_str(), "wb");
        if (!file) return 1;
        // The empty text at position 10 writes nothing and leaves seed10.json as an empty file.
        std::fwrite(seeds[i].data(), 1, seeds[i].size(), file);
        std::fclose(file);
    }
    return 0;
}
