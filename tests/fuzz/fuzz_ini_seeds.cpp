// Writes the ini fuzz target's seed corpus.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

// Writes each built-in ini text to its own numbered file, seed_0 to seed_3, in the folder given as
// the only argument.
int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
        std::printf("usage: fuzz_ini_seeds DIR\nWrites the ini fuzz target's seed corpus into DIR.\n");
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_ini_seeds DIR\n");
        return 2;
    }
    // The error code overload does not throw; if the folder cannot be made, the first fopen fails
    // and the run ends with 1.
    std::error_code failed;
    std::filesystem::create_directories(argv[1], failed);
    const char* seeds[] = {
        "\xEF\xBB\xBF; comment\r\n[a]\r\nk=1\r\nk=2\r\n",
        "[ sec ]\nname = Bob ; the player\nmotto = \"a;b\"\npath='x' extra\nempty =\n",
        "junk\nkey=value\n[a]\n[a]\nlost=1\n#c\n[b]\nx=\"unterminated\n",
        "[SYSTEM_COMMAND]\nINI_FILE_FLUSH=NOW\n[unclosed",
    };
    int count = 0;
    for (const char* seed : seeds) {
        const std::string path = std::string(argv[1]) + "/seed_" + std::to_string(count++);
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr) return 1;
        // The length comes from strlen, so a seed ends at its first zero byte.
        std::fwrite(seed, 1, std::strlen(seed), file);
        std::fclose(file);
    }
    return 0;
}
