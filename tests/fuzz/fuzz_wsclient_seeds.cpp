// Writes the WebSocket client fuzz target's seed corpus: openings (accepted,
// refused, with a body, with frames in the same read) and frame runs.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Builds one unmasked frame, as a server sends it. The first byte carries the final-fragment bit
// (0x80) and the opcode, so 0x81 is a whole text message and 0x01 the start of a fragmented one.
std::string Frame(int first, const std::string& payload) {
    std::string out(1, static_cast<char>(first));
    if (payload.size() < 126) {
        out += static_cast<char>(payload.size());
    } else {
        // 126 announces a 16-bit length, high byte first: 300 bytes give 126, 1, 44. Payloads must
        // stay below 65536 to fit.
        out += static_cast<char>(126);
        out += static_cast<char>(payload.size() >> 8);
        out += static_cast<char>(payload.size() & 0xFF);
    }
    return out + payload;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
        std::printf("usage: fuzz_wsclient_seeds DIR\nWrites the WebSocket client fuzz target's seed corpus into DIR.\n");
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_wsclient_seeds DIR\n");
        return 2;
    }
    std::error_code failed;
    std::filesystem::create_directories(argv[1], failed);
    // The target swaps the marker for the right accept value, which cannot be known here because
    // it depends on the client's key.
    const std::string open = "HTTP/1.1 101 Switching Protocols\r\nSec-WebSocket-Accept: @ACCEPT@\r\n\r\n";
    // 0x83 is the mask bit plus length 3, then come the four key bytes. The payload unmasks to
    // "aca", but a server's frames must not be masked.
    const std::string masked = std::string("\x81\x83\x01\x02\x03\x04", 6) + "`ab";
    // 0x7f announces a 64-bit length, here 2^64 - 16 with four bytes behind it. Adding a header
    // size to it can wrap, and read as signed it is -16.
    const std::string huge = std::string("\x82\x7f\xff\xff\xff\xff\xff\xff\xff\xf0", 10) + "tail";
    // The first byte: the read size less one.
    const std::vector<std::string> seeds = {
        std::string(1, '\xff') + open + Frame(0x81, "hello") + Frame(0x82, std::string(300, 'b')),
        std::string(1, '\x02') + open + Frame(0x01, "ab") + Frame(0x89, "ping") + Frame(0x00, "cd") + Frame(0x80, "ef"),
        std::string(1, '\x40') + open + masked + Frame(0x83, "??") + Frame(0x88, "\x03\xe8") + Frame(0x81, "late"),
        std::string(1, '\x07') + open + huge,
        std::string(1, '\x10') + "HTTP/1.1 403 Forbidden\r\ncontent-length: 5\r\n\r\nnope\n",
        std::string(1, '\x10') + "HTTP/1.1 500 Oops\r\n\r\nline one\nline two",
        std::string(1, '\x10') + "HTTP/1.1 101 Switching Protocols\r\nSec-WebSocket-Accept: wrong\r\n\r\n",
    };
    int count = 0;
    // The second seed spreads "abcdef" over three fragments with a ping in between, read 3 bytes
    // at a time. The third puts a reserved opcode and a text after the close frame.
    for (const std::string& seed : seeds) {
        const std::string path = std::string(argv[1]) + "/seed_" + std::to_string(count++);
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr) return 1;
        // Written by size, since a continuation frame starts with a zero byte.
        std::fwrite(seed.data(), 1, seed.size(), file);
        std::fclose(file);
    }
    return 0;
}
