// Fuzz target: any bytes as what a WebSocket server answers a client. The
// first byte sets how many bytes each read hands over (1 to 256); the rest
// is the stream: the opening answer, then frames. "@ACCEPT@" in the bytes
// stands for the accept value of the key the client sent, so that inputs get
// past the opening into the frame decoder. Every message handed out must be
// within the client's bound.
#include "Base/Debug_Console.h"
#include "MainThread.h"
#include "MemoryManager.h"
#include "Networking/RawWebSocketClient.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void DropLogLine(const char*) {}

class FuzzStream final : public RawWebSocketClientStream {
public:
    FuzzStream(const uint8_t* data, size_t size, size_t step) : m_in(reinterpret_cast<const char*>(data), size), m_step(step) {}
    int32_t Connect() override { return 1; }
    int32_t Read(void* buffer, int32_t size) override {
        if (m_at >= m_in.size()) return 0;
        const size_t n = std::min({m_step, m_in.size() - m_at, static_cast<size_t>(size)});
        std::memcpy(buffer, m_in.data() + m_at, n);
        m_at += n;
        return static_cast<int32_t>(n);
    }
    bool HasData() override { return m_at < m_in.size(); }
    int32_t Write(const void* bytes, int32_t size) override {
        if (m_written.size() < 4096) m_written.append(static_cast<const char*>(bytes), static_cast<size_t>(size));
        // Once the request is out, the marker becomes the right answer.
        const size_t key = m_written.find("Sec-WebSocket-Key: ");
        size_t marker;
        if (key != std::string::npos && (marker = m_in.find("@ACCEPT@")) != std::string::npos) {
            const std::string value = m_written.substr(key + 19, 24);
            m_in.replace(marker, 8, WebSocket_AcceptFor(value));
        }
        // After the request, partial writes leave bytes for later.
        return m_writes++ == 0 ? size : size / 2 + 1;
    }

private:
    std::string m_in;
    size_t m_step;
    size_t m_at = 0;
    std::string m_written;
    int m_writes = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MemoryManager::Init();
    Thread_MarkMainThread();
    Console_SetSystemLog(&DropLogLine);
    ConsoleOutputHook = &DropLogLine;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    RawWebSocketClientStream* stream = new FuzzStream(data + 1, size - 1, 1 + data[0]);
    RawWebSocketClient client(1, WebSocketURL("ws://fuzz/", false), &stream, nullptr);
    int32_t state = 0;
    for (int i = 0; i < 4096 && state == 0; ++i) state = client.Connect();
    if (state != 1) return 0;
    const uint8_t* message = nullptr;
    int32_t length = 0;
    bool text = false;
    for (int i = 0; i < 4096 && client.ReceiveMessage(&message, &length, &text); ++i) {
        if (length < 0 || static_cast<uint64_t>(length) > WEBSOCKET_CLIENT_LIMIT) std::abort();
        if (length > 0) {
            volatile uint8_t ends = message[0];  // both ends are readable
            ends = message[length - 1];
            (void)ends;
        }
        if (i % 8 == 0) client.SendMessage(message, std::min(length, 200), text);
    }
    return 0;
}
