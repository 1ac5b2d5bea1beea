// Writes the skeleton fuzz target's seed corpus: the fixture skeleton's atlas
// and JSON, and damaged forms of both.
#include "Pack_Skeleton.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

// Builds the fixture skeleton in memory and writes six inputs, DIR/seed0 to DIR/seed5, in the form
// the target splits: atlas text, a NUL, then JSON. The first is whole, and the others damage one
// side or leave the atlas empty. The exit status is 2 for wrong arguments and 1 when a file cannot
// be opened.
int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
        std::printf("usage: fuzz_skeleton_seeds DIR\nWrites the skeleton fuzz target's seed corpus into DIR.\n");
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_skeleton_seeds DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::error_code failed;
    // A failure here is not reported by itself; it shows when the first fopen fails.
    std::filesystem::create_directories(dir, failed);
    const Pack::SkeletonSource s = Pack::MakeSkeletonFixture();
    const std::string pair = s.atlas + std::string(1, '\0') + s.json;
    // In order: whole; JSON cut in half; a 9 by 9 region on an 8 by 8 page; a parent "b" that no
    // bone declares; an animation with nothing but a name; 200 nested arrays left open.
    std::vector<std::string> seeds = {
        pair,
        s.atlas + std::string(1, '\0') + s.json.substr(0, s.json.size() / 2),
        "page a.png 8 8\nregion r 0 0 9 9 0 0 0 9 9\n" + std::string(1, '\0') + s.json,
        std::string(1, '\0') + "{\"bones\": [{\"name\": \"root\"}, {\"name\": \"a\", \"parent\": \"b\"}]}",
        std::string(1, '\0') + "{\"bones\": [{\"name\": \"root\"}], \"animations\": [{\"name\": \"x\"}]}",
        std::string(1, '\0') + std::string(200, '['),
    };
    for (size_t i = 0; i < seeds.size(); ++i) {
        const std::string path = dir + "/seed" + std::to_string(i);
        FILE* file = std::fopen(path.c_str(), "wb");
        if (!file) return 1;
        std::fwrite(seeds[i].data(), 1, seeds[i].size(), file);
        std::fclose(file);
    }
    return 0;
}
