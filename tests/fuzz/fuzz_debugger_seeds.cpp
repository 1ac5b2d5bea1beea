// Writes the debugger fuzz target's seed corpus: one packet of each command,
// batches, windows, buffer pages, breakpoints and watches with fix-ups.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Builds a packet's bytes front to back; each call returns the object, so fields chain in the
// order they are sent. Numbers are copied as the host holds them and nothing is padded, so a field
// after a text may start at any offset.
struct Bytes {
    std::string b;
    Bytes& U32(uint32_t v) { return Raw(&v, 4); }
    Bytes& U64(uint64_t v) { return Raw(&v, 8); }
    Bytes& F64(double v) { return Raw(&v, 8); }
    // The length counts the closing zero: Text("x") appends the word 2, then x and a zero byte.
    Bytes& Text(const std::string& t) {
        U32(static_cast<uint32_t>(t.size() + 1));
        b += t;
        b += '\0';
        return *this;
    }
    Bytes& Raw(const void* p, size_t n) {
        b.append(static_cast<const char*>(p), n);
        return *this;
    }
};

// The third word is the size of the whole packet, its 16 header bytes included: with two data
// words it is 24. The fuzz target writes the same three leading words over any input of 12 bytes
// or more, so a seed with changed bytes still gets past the header.
std::string Packet(uint32_t command, const Bytes& data = {}) {
    Bytes p;
    p.U32(0xBE11C0DEu).U32(44).U32(static_cast<uint32_t>(16 + data.b.size())).U32(command);
    return p.b + data.b;
}

Bytes Expression() {
    // push.d 2, ret.d, with one variable and one function fix-up and a string.
    Bytes e;
    // The 16 is the byte count of the two 64-bit words after it.
    e.Text("2").U32(16).U64(0x0000000000000000ull).U64(0x4000000000000000ull);
    // This table and the two after it each open with their entry count, here 1; the whole
    // expression comes to 82 bytes.
    e.U32(1).Text("x").U32(1).U32(0).U32(0);
    e.U32(1).Text("max").U32(1).U32(0);
    e.U32(1).Text("s").U32(0);
    return e;
}

bool Save(const std::string& path, const std::string& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first so that the file is closed after a short write too, and a failure while
    // flushing counts as a failed save.
    return std::fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
        std::printf("usage: fuzz_debugger_seeds DIR\nWrites the debugger fuzz target's seed corpus into DIR.\n");
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_debugger_seeds DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::error_code failed;
    std::filesystem::create_directories(dir, failed);
    const Bytes watch = Expression();
    // Commands 14 and 20 have no seed, as the fuzz target returns before handling them. Command 9
    // sends the watch's length ahead of its bytes; command 10 sends the bytes without it.
    const std::vector<std::string> seeds = {
        Packet(1, Bytes().U32(7).U32(3)),
        Packet(2),
        Packet(3),
        Packet(4),
        Packet(6, Bytes().U32(1)),
        Packet(7, Bytes().U32(2).U32(100000).U32(0xFFFFFFFFu)),
        Packet(8, Bytes().U32(1).U64(0x100000002ull)),
        Packet(9, Bytes().U32(1).U64(0x100000000ull).U32(1).U32(static_cast<uint32_t>(watch.b.size())).Raw(watch.b.data(), watch.b.size())),
        Packet(10, Bytes().U32(1).U32(5).Raw(watch.b.data(), watch.b.size())),
        Packet(11, Bytes().U32(0x7F)),
        Packet(12, Bytes().U32(1).U64(1).U32(0)),
        Packet(13, Bytes().U32(2).U32(0).U32(0).U32(0).U32(5).U32(0).U32(0xFFFFFFFFu)),
        Packet(15),
        Packet(16, Bytes().U32(1).U32(0).U32(5)),
        Packet(17, Bytes().U32(1).U32(0).U32(0).U32(0).U32(1).Text("v")),
        Packet(18, Bytes().U32(1).U32(0).U32(0)),
        Packet(19, Bytes().U32(3).U32(15).U32(1).U32(0).U32(0).U32(11).U32(1)),
        Packet(21),
        Packet(0x544F4B4Eu, Bytes().Text("0123456789abcdef0123456789abcdef")),
    };
    int count = 0;
    for (const std::string& seed : seeds) {
        if (!Save(dir + "/seed_" + std::to_string(count++), seed)) {
            std::fprintf(stderr, "fuzz_debugger_seeds: cannot write into %s\n", dir.c_str());
            return 1;
        }
    }
    return 0;
}
