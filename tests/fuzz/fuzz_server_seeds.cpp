// Writes the server fuzz target's seed corpus: for each server (the first
// byte's low two bits) a client that logs in, upgrades, sends packets and
// frames, and clients that get it wrong; the rest of the first byte cuts the
// writes (63: one write).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string Words(std::initializer_list<uint32_t> words) {
    std::string out;
    for (uint32_t w : words) out.append(reinterpret_cast<const char*>(&w), 4);
    return out;
}

const std::string kLogin = Words({0x6E694C5Au, 0x31B7E4C9u, 16, 0});
std::string Framed(const std::string& payload) { return Words({0xDEADC0DEu, 12, static_cast<uint32_t>(payload.size())}) + payload; }

// A masked client frame.
std::string Frame(int first, const std::string& payload) {
    std::string out(1, static_cast<char>(first));
    const char key[4] = {0x12, 0x34, 0x56, 0x78};
    if (payload.size() < 126) {
        out += static_cast<char>(0x80 | payload.size());
    } else {
        out += static_cast<char>(0x80 | 126);
        out += static_cast<char>(payload.size() >> 8);
        out += static_cast<char>(payload.size() & 0xFF);
    }
    out.append(key, 4);
    for (size_t i = 0; i < payload.size(); ++i) out += static_cast<char>(payload[i] ^ key[i & 3]);
    return out;
}

const std::string kUpgrade =
    "GET /game HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: keep-alive, Upgrade\r\n"
    "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";

std::string Head(int server, int cut) { return std::string(1, static_cast<char>(server | (cut << 2))); }

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
        std::printf("usage: fuzz_server_seeds DIR\nWrites the server fuzz target's seed corpus into DIR.\n");
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_server_seeds DIR\n");
        return 2;
    }
    std::error_code failed;
    std::filesystem::create_directories(argv[1], failed);
    const std::string dir = argv[1];
    const std::string debugToken = Words({0xBE11C0DEu, 44, 53, 0x544F4B4Eu, 33}) + std::string(32, 'a') + std::string(1, '\0');
    const std::vector<std::string> seeds = {
        // Framed TCP: a login, packets, a debugger-form packet; the login in
        // pieces; a wrong login; a header past the limit.
        Head(0, 63) + kLogin + Framed("hello") + Framed(std::string(300, 'p')) + Words({0xBE11C0DEu, 44, 48, 15, 0}),
        Head(0, 0) + kLogin + Framed("one byte at a time"),
        Head(0, 63) + std::string(16, 'w'),
        Head(0, 2) + kLogin + Words({0xDEADC0DEu, 12, 0x01000000u}) + "tail",
        Head(0, 63) + kLogin + "unframed bytes in a framed stream" + Framed("after"),
        // Framed WebSocket: the upgrade, then the login and packets as frames.
        Head(1, 63) + kUpgrade + Frame(0x82, kLogin) + Frame(0x82, Framed("ws packet")) + Frame(0x89, "ping"),
        Head(1, 5) + kUpgrade + Frame(0x02, kLogin.substr(0, 6)) + Frame(0x80, kLogin.substr(6)) + Frame(0x88, "\x03\xe8"),
        Head(1, 63) + "GET / HTTP/1.1\r\nUpgrade: WebSocket\r\n\r\n",
        Head(1, 63) + "POST / HTTP/1.1\r\n\r\n",
        // Raw WebSocket: text, binary, fragments, pings short and long.
        Head(2, 63) + kUpgrade + Frame(0x81, "text") + Frame(0x82, std::string(200, 'b')) + Frame(0x01, "ab") +
            Frame(0x89, "") + Frame(0x80, "cd"),
        Head(2, 1) + kUpgrade + Frame(0x89, std::string(125, 'p')) + Frame(0x89, std::string(126, 'p')),
        Head(2, 63) + kUpgrade + Frame(0x09, "fragmented ping") + Frame(0x83, "?"),
        // The debugger: a login, then a token packet (not the run's), or a
        // header past the token's size.
        Head(3, 63) + kLogin + debugToken,
        Head(3, 3) + kLogin + Words({0xBE11C0DEu, 44, 320u << 20, 0x544F4B4Eu}),
        Head(3, 63) + kLogin + Words({0xBE11C0DEu, 44, 44, 15}) + std::string(28, '\0'),
    };
    int count = 0;
    for (const std::string& seed : seeds) {
        const std::string path = dir + "/seed" + std::to_string(count++);
        FILE* file = std::fopen(path.c_str(), "wb");
        const bool ok = file != nullptr && std::fwrite(seed.data(), 1, seed.size(), file) == seed.size();
        if (file == nullptr || std::fclose(file) != 0 || !ok) {
            std::fprintf(stderr, "cannot write the seed %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
