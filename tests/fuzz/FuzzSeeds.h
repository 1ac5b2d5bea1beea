// Shared by the fuzz targets' seed writers, which need no runtime: the
// writer's command line and its seed files.
#pragma once
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace fuzz {

// A seed writer's folder from its command line ("NAME DIR"), made when
// missing; empty after printing the usage (*status is the exit code then).
inline std::string SeedFolder(int argc, char** argv, const char* name, int* status) {
    const bool help = argc > 1 && std::strcmp(argv[1], "--help") == 0;
    if (help || argc != 2) {
        std::fprintf(help ? stdout : stderr, "usage: %s DIR\nWrites the %s fuzz target's seed corpus into DIR.\n",
                     argv[0], name);
        *status = help ? 0 : 2;
        return {};
    }
    std::error_code failed;
    std::filesystem::create_directories(argv[1], failed);
    *status = 0;
    return argv[1];
}

// Writes one seed file; false (with a line naming it) when it failed.
inline bool WriteSeed(const std::string& dir, const std::string& name, const void* bytes, size_t size) {
    const std::string path = dir + "/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    bool ok = file != nullptr && std::fwrite(bytes, 1, size, file) == size;
    if (file != nullptr) ok = std::fclose(file) == 0 && ok;
    if (!ok) std::fprintf(stderr, "cannot write the seed %s\n", path.c_str());
    return ok;
}
inline bool WriteSeed(const std::string& dir, const std::string& name, const std::string& bytes) {
    return WriteSeed(dir, name, bytes.data(), bytes.size());
}

}  // namespace fuzz
