// Writes the buffer fuzz target's seed corpus: zlib streams (whole, with a
// length prefix, truncated), Base64 texts and typed values, for each type.
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// True only when each byte was written and the close succeeded. fclose stands left of the &&, so
// the file is closed after a short write too, and its result counts because buffered bytes may
// reach the disk only then.
bool Save(const std::string& path, const std::string& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

// compress reads size as the room in out and sets it to the bytes it produced, so the result is
// cut to that length.
std::string Deflate(const std::string& text) {
    uLongf size = compressBound(text.size());
    std::vector<unsigned char> out(size);
    compress(out.data(), &size, reinterpret_cast<const Bytef*>(text.data()), text.size());
    return std::string(out.begin(), out.begin() + size);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
        std::printf("usage: fuzz_buffer_seeds DIR\nWrites the buffer fuzz target's seed corpus into DIR.\n");
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_buffer_seeds DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::error_code failed;
    std::filesystem::create_directories(dir, failed);
    // The long run of one letter packs into a stream far shorter than the 3004 bytes it inflates
    // to.
    const std::string z = Deflate(std::string(3000, 'a') + "tail");
    std::string prefixed(4, '\0');
    const uint32_t length = static_cast<uint32_t>(z.size());
    // Lowest byte first: a length of 300 (0x12C) would become 2C 01 00 00.
    for (int i = 0; i < 4; ++i) prefixed[i] = static_cast<char>(length >> (8 * i));
    prefixed += z;
    // The explicit length 8 keeps the zero bytes, which would otherwise end the literal.
    const std::string bodies[] = {
        z, prefixed, z.substr(0, z.size() / 2), "aGVsbG8gd29ybGQ=", "AQ Id", std::string("hey\0\x01\x02\x03\x04", 8),
        std::string("\x00\x3c\xff\x7b\x01\x00\x00\x80", 8),
    };
    int count = 0;
    for (int type = 0; type < 5; ++type) {
        for (const std::string& body : bodies) {
            // The target's two leading bytes: the buffer type, then the alignment's power of two.
            // Seven bodies per type shift the second: body 0 gets 0 (alignment 1) for type 0 and 7
            // (alignment 128) for type 1.
            const std::string head = {static_cast<char>(type), static_cast<char>(count % 10)};
            if (!Save(dir + "/seed_" + std::to_string(count++), head + body)) {
                std::fprintf(stderr, "fuzz_buffer_seeds: cannot write into %s\n", dir.c_str());
                return 1;
            }
        }
    }
    return 0;
}
