// Writes the data-structure text fuzz target's seed corpus: texts of every
// container in the three layouts, arrays in each array form, the legacy
// record, compact map texts, and damaged texts (counts beyond the bytes,
// negative counts, a queue's head past its end, deep nesting).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// The hexadecimal text of little-endian 32-bit words.
std::string Words(std::initializer_list<int64_t> words) {
    std::string text;
    char pair[3];
    // Each word gives four bytes, lowest first: 303 is 0x12F and becomes 2F010000. Only the low 32
    // bits are written, so -1 gives FFFFFFFF.
    for (int64_t word : words)
        for (int byte = 0; byte < 4; ++byte) {
            // The mask leaves one byte, hence two digits, which with the closing zero exactly fill
            // pair.
            std::snprintf(pair, sizeof pair, "%02X", static_cast<unsigned>((word >> (8 * byte)) & 0xFF));
            text += pair;
        }
    return text;
}

// The double 1.0 (bits 0x3FF0000000000000) with its lowest byte first, ready to be joined between
// runs of words.
const std::string kOne = "000000000000F03F";

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
        std::printf("usage: fuzz_dstext_seeds DIR\nWrites the data-structure text fuzz target's seed corpus into DIR.\n");
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_dstext_seeds DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::error_code failed;
    // The error is not looked at here: if the folder cannot be made, opening the first file fails
    // and ends the program with 1.
    std::filesystem::create_directories(dir, failed);
    // The pair 2, 1 is repeated 257 times, one level inside the other, with 5 at the innermost
    // place. The text has 4136 characters, well under the fuzz target's limit of 65536 bytes.
    std::string deep = Words({303, 1});
    for (int i = 0; i < 257; ++i) deep += Words({2, 1});
    deep += Words({5});
    // The fuzz target gives each text to every container, so a text laid out for one is also read
    // by the others. The hand-written texts use the layout Words makes: the first equals
    // Words({303, 0}). A text's place in the list is its file's number, so one inserted in the
    // middle renumbers those after it.
    std::vector<std::string> seeds = {
        "2F01000000000000",
        "6700000000000000",
        "CB000000000000000000000000000000",
        "5B0200000000000000000000",
        "2F0100000100000000000000000000000000F03F",
        "2F0100000100000001000000020000006162",
        "930100000100000001000000010000006100000000000000000000F03F",
        Words({303, 4, 7, 5, 10, 1, 2, 13, 0}) + kOne + Words({15, 2, 3}),
        Words({303, 1, 2, 2, 0}) + kOne + Words({1, 1}) + "78",
        Words({302, 1, 2, 2, 1, 0}) + kOne + Words({1, 7, 5}),
        Words({302, 1, 2, 1, 1, 5}),
        Words({301, 3, 2, 1, 1, 0}) + kOne + Words({7, 1, 3}) + "616263",
        Words({303, 1, 0}) + kOne + Words({1}) + "35",
        Words({203, 2, 1, 4, 0}) + kOne + Words({1, 1}) + "61" + Words({0}) + kOne + Words({0}) + kOne,
        Words({503, 2, 0}) + kOne + Words({1, 1}) + "70" + Words({5, 1, 1}) + "76",
        Words({603, 2, 1, 0}) + kOne + Words({1, 1}) + "67",
        Words({103, 2, 12, 6}),
        "1:6B6579:3FF0000000000000",
        "1:6B6579:3FF0,0:4000:4040,3:6B6579:78",
        "0:40000000000000001:0",
        "1:6B6",
        Words({303, 0x7FFFFFFF}),
        Words({303, -1}),
        Words({303, 1, 1, 0x7FFFFFFF}) + "41",
        Words({203, 1, 2, 2, 5, 5}),
        Words({603, 65536, 65536}),
        Words({403, 1, 2, 1, 5, 5}),
        deep,
        "2f01000000000000zz",
    };
    for (size_t i = 0; i < seeds.size(); ++i) {
        std::string path = dir + "/seed" + std::to_string(i) + ".txt";
        // Binary mode, and no line end is added: the file holds just the text's characters.
        FILE* file = std::fopen(path.c_str(), "wb");
        if (!file) return 1;
        std::fwrite(seeds[i].data(), 1, seeds[i].size(), file);
        std::fclose(file);
    }
    return 0;
}
