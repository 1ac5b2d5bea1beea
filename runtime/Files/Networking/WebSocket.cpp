// The WebSocket URL parser, the frame writer and the accept value.
#include "Networking/RawWebSocketClient.h"

#include "Base/Run_Base64.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstring>
#include <stdexcept>

// Splits the text into scheme, host, port and path, and throws std::invalid_argument when a part
// does not fit. "example:8080/chat" has no scheme, so secureByDefault decides, and the rest gives
// host "example", port 8080 and path "/chat". A null text is read as empty and fails for want of a
// host.
WebSocketURL::WebSocketURL(const char* text, bool secureByDefault) {
    const std::string url = text != nullptr ? text : "";
    const auto fail = [&]() { throw std::invalid_argument("Invalid WebSocket URL '" + url + "'"); };
    size_t at = 0;
    const size_t scheme = url.find("://");
    if (scheme != std::string::npos) {
        const std::string name = url.substr(0, scheme);
        if (name == "ws") secure = 0;
        else if (name == "wss") secure = 1;
        else fail();
        at = scheme + 3;
        while (at < url.size() && url[at] == '/') ++at;
    } else {
        secure = secureByDefault ? 1 : 0;
    }
    const size_t hostEnd = std::min(url.find_first_of("/:", at), url.size());
    host = url.substr(at, hostEnd - at);
    if (host.empty()) fail();
    at = hostEnd;
    port = secure ? 443 : 80;
    if (at < url.size() && url[at] == ':') {
        ++at;
        uint32_t value = 0;
        size_t digits = 0;
        // Stopping once the value passes 65535 keeps a long run of digits from overflowing: 99999
        // ends the loop and fails below.
        while (at < url.size() && url[at] >= '0' && url[at] <= '9' && value <= 65535) {
            value = value * 10 + static_cast<uint32_t>(url[at++] - '0');
            ++digits;
        }
        if (digits == 0 || value > 65535) fail();
        port = static_cast<uint16_t>(value);
    }
    if (at == url.size()) {
        path = "/";
        return;
    }
    if (url[at] != '/') fail();
    path = url.substr(at);
}

bool WebSocket_WriteFrame(uint8_t* output, int32_t* capacity, const void* payload, int32_t length, bool mask,
                          bool text) {
    return WebSocket_WriteFrameOp(output, capacity, payload, length, mask, text ? 1 : 2);
}

// The capacity goes in as the room in output and comes back as the whole frame's size, even when
// the frame does not fit, so a null output measures. A masked payload of 300 bytes needs 4 + 4 +
// 300 = 308.
bool WebSocket_WriteFrameOp(uint8_t* output, int32_t* capacity, const void* payload, int32_t length, bool mask,
                            int32_t opcode) {
    const int64_t n = length < 0 ? 0 : length;
    int64_t header = n < 126 ? 2 : n < 65536 ? 4 : 10;
    if (mask) header += 4;
    const int64_t total = header + n;
    const bool fits = output != nullptr && total <= *capacity;
    *capacity = static_cast<int32_t>(total);
    if (!fits) return false;
    output[0] = static_cast<uint8_t>(0x80 | (opcode & 0x0F));
    uint8_t* at = output + 2;
    if (n < 126) {
        output[1] = static_cast<uint8_t>(n);
    } else if (n < 65536) {
        output[1] = 126;
        output[2] = static_cast<uint8_t>(n >> 8);
        output[3] = static_cast<uint8_t>(n);
        at = output + 4;
    } else {
        output[1] = 127;
        // The 64-bit length goes out high byte first, as the 16-bit form above does.
        for (int i = 0; i < 8; ++i) output[2 + i] = static_cast<uint8_t>(static_cast<uint64_t>(n) >> (56 - 8 * i));
        at = output + 10;
    }
    if (n > 0) std::memcpy(at + (mask ? 4 : 0), payload, static_cast<size_t>(n));
    if (mask) {
        // RFC 6455 wants a mask no one can predict.
        output[1] |= 0x80;
        if (RAND_bytes(at, 4) != 1) return false;
        // The four mask bytes stay in front of the payload, which is changed in place; i & 3
        // repeats them.
        for (int64_t i = 0; i < n; ++i) at[4 + i] ^= at[i & 3];
    }
    return true;
}

std::string WebSocket_AcceptFor(const std::string& key) {
    static constexpr char kGuid[] = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    const std::string keyed = key + kGuid;
    uint8_t digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // An empty result means the digest failed. Twenty bytes become 28 Base64 characters, which fit
    // in text with their terminator.
    if (EVP_Digest(keyed.data(), keyed.size(), digest, &size, EVP_sha1(), nullptr) != 1 || size != 20) return {};
    char text[32];
    Base64_EncodeBytes(digest, 20, text, sizeof text);
    return text;
}
