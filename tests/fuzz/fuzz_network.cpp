// Fuzz target: any bytes as what a peer sends. The first byte picks the
// reader and how the rest is cut into reads; every read goes through the
// packet unpacking of a stream or datagram socket, the server-side WebSocket
// frame reader, or reliable UDP's receiving, as the socket poll runs them.
// Every packet handed out must lie inside the read it came from or inside the
// socket's own carry or message block.
#include "Buffer/Buffer_Manager.h"
#include "Base/Debug_Console.h"
#include "Instance/Instance_GC.h"
#include "MainThread.h"
#include "MemoryManager.h"
#include "Networking/qbSocket.h"
#include "Networking/qbSocketRely.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

void DropLogLine(const char*) {}

// A block a packet may lie in: [from, to).
struct Block {
    const uint8_t* from;
    const uint8_t* to;
};

// The packet's bytes lie inside one of the blocks. An empty packet has none:
// it may point one past a block's end, or be null (an empty message before
// the socket ever held a message block).
void Inside(const uint8_t* packet, int32_t size, std::initializer_list<Block> blocks) {
    if (size < 0) std::abort();
    if (size == 0 && !packet) return;
    for (const Block& block : blocks)
        if (block.from && packet >= block.from && packet <= block.to && size <= block.to - packet) return;
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MemoryManager::Init();
    Thread_MarkMainThread();
    Console_SetSystemLog(&DropLogLine);
    ConsoleOutputHook = &DropLogLine;
    g_GC.m_enabled = false;
    Buffer_InitFunctions();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 18)) return 0;
    const uint8_t mode = data[0] & 3;
    const size_t cut = 1 + (data[0] >> 2);  // bytes per read, 1 to 64
    std::vector<uint8_t> rest(data + 1, data + size);
    qbSocket socket(mode == 1 ? eSocketType_udp : mode == 2 ? eSocketType_ws : eSocketType_tcp);
    if (mode == 2) socket.m_state = SOCKET_STATE_CONNECTED;
    for (size_t at = 0; at < rest.size(); at += cut) {
        const size_t n = std::min(cut, rest.size() - at);
        // Each read in a block of its own, so the sanitizer sees its end.
        std::vector<uint8_t> read(rest.begin() + static_cast<std::ptrdiff_t>(at),
                                  rest.begin() + static_cast<std::ptrdiff_t>(at + n));
        uint8_t* begin = read.data();
        uint8_t* end = begin + n;
        const uint8_t* const begin0 = begin;
        const uint8_t* const end0 = end;
        uint8_t* packet = nullptr;
        int32_t length = 0;
        bool text = false;
        switch (mode) {
            case 0:
                while (UnpackZKE(&socket, &begin, &end, &packet, &length))
                    Inside(packet, length, {{socket.m_carry, socket.m_carry + socket.m_carryCapacity}, {begin0, end0}});
                break;
            case 1:
                if (UnpackZKE(&socket, &begin, &end, &packet, &length)) Inside(packet, length, {{begin0, end0}});
                break;
            case 2:
                while (socket.ReadWebSocketFrames(&begin, &end, &packet, &length, &text) == WsFrames::Message)
                    Inside(packet, length,
                           {{socket.m_message, socket.m_message + socket.m_messageCapacity},
                            {socket.m_frameCarry, socket.m_frameCarry + socket.m_frameCarryCapacity},
                            {begin0, end0}});
                break;
            default:
                if (uint8_t* payload = RELY_Receive(0, read.data(), static_cast<int32_t>(n), "127.0.0.1", 9))
                    Inside(payload, 0, {{begin0, end0}});
                break;
        }
    }
    RELY_Reset();
    return 0;
}
