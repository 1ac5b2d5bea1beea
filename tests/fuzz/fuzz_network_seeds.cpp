// Writes the network fuzz target's seed corpus: framed and debugger packets
// for the stream and datagram readers, WebSocket frames, and reliable UDP
// packets with their checksums.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Each word goes out as four bytes in the host's order, so on a little-endian machine 12 becomes
// 0c 00 00 00.
std::string Words(std::initializer_list<uint32_t> words) {
    std::string out;
    for (uint32_t w : words) out.append(reinterpret_cast<const char*>(&w), 4);
    return out;
}

// A bitwise CRC-32 over the bytes from index from on, returned without the usual final inversion;
// an empty range gives 0xFFFFFFFF.
uint32_t Crc(const std::string& bytes, size_t from) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = from; i < bytes.size(); ++i) {
        crc ^= static_cast<uint8_t>(bytes[i]);
        // The subtraction turns the low bit into a mask of all ones or all zeros, so the
        // polynomial is mixed in without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc;
}

// The checksum covers all after its own four bytes, so the body must be in place before it is
// computed and written over the leading zero.
std::string Rely(uint8_t kind, uint32_t sequence, const std::string& body) {
    std::string p = Words({0, kind, sequence}) + body;
    const uint32_t crc = Crc(p, 4);
    std::memcpy(p.data(), &crc, 4);
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
        std::printf("usage: fuzz_network_seeds DIR\nWrites the network fuzz target's seed corpus into DIR.\n");
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_network_seeds DIR\n");
        return 2;
    }
    std::error_code failed;
    std::filesystem::create_directories(argv[1], failed);
    // 17 bytes in all; cut into reads of 7, the third read holds the end of one packet and the
    // start of the next.
    const std::string framed = Words({0xDEADC0DEu, 12, 5}) + "hello";
    // Here the third word equals the whole size, 12 + 36 = 48, where the framed packet's counts
    // its payload alone.
    const std::string debug = Words({0xBE11C0DEu, 44, 48}) + std::string(36, 'd');
    // Masked: XOR with 1, 2, 3 turns the payload into "aca".
    const std::string wsText = std::string("\x81\x83\x01\x02\x03\x04", 6) + "`ab";
    // The explicit 4 keeps the zero byte; 00 c8 is the length 200, high byte first.
    const std::string wsLong = std::string("\x82\x7e\x00\xc8", 4) + std::string(200, 'w');
    // Mode byte: low two bits the reader, the rest the read size less one.
    const std::vector<std::string> seeds = {
        std::string(1, static_cast<char>(0 | (6 << 2))) + framed + framed,
        std::string(1, static_cast<char>(0 | (63 << 2))) + debug + Words({0xBE11C0DEu, 44, 0}) + framed,
        std::string(1, static_cast<char>(0 | (63 << 2))) + Words({0xDEADC0DEu, 12, 0xFFFFFFFCu}) + framed,
        std::string(1, static_cast<char>(1 | (63 << 2))) + Words({0xDEADC0DEu, 12, 100}) + "12345678",
        std::string(1, static_cast<char>(2 | (2 << 2))) + wsText + wsLong,
        std::string(1, static_cast<char>(3 | (21 << 2))) + Rely(1, 1, "0123456789"),
        std::string(1, static_cast<char>(3 | (15 << 2))) + Rely(2, 2, Words({1})),
        std::string(1, static_cast<char>(3 | (7 << 2))) + Rely(0, 0, "").substr(0, 8),
    };
    // Names follow list order, so a rerun overwrites the same files.
    int count = 0;
    for (const std::string& seed : seeds) {
        const std::string path = std::string(argv[1]) + "/seed_" + std::to_string(count++);
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr) return 1;
        std::fwrite(seed.data(), 1, seed.size(), file);
        std::fclose(file);
    }
    return 0;
}
