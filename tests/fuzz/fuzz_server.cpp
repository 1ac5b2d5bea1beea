// Fuzz target: any bytes as what a client sends to a server of the game. The
// first byte picks the server (framed TCP, framed or raw WebSocket, or the
// debugger's) and how the rest is cut into writes; the client is one end of a
// socket pair that the server takes as it takes an accepted connection, and
// each write is followed by one of the server's passes, which reads it: the
// framed login, the WebSocket upgrade request, frames, packets, the
// debugger's login and token. What the server answers is read and dropped.
// After the last write the client closes, and the server must have let it go.
#include "FuzzSupport.h"

#include "Buffer/Buffer_Manager.h"
#include "Debug/Debug_Link.h"
#include "Networking/Network_Table.h"
#include "Networking/qbServer.h"
#include "Networking/qbSocket.h"
#include "Base/Run_Async.h"
#include "Support/Support_Data_StructuresMap.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr int kServers = 4;
qbServer* s_servers[kServers] = {};

// Reads and drops what the server sent.
void Drain(int fd) {
    char bytes[65536];
    while (::recv(fd, bytes, sizeof bytes, MSG_DONTWAIT) > 0) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietRuntime();
    setenv("ZENTRIK_NETWORK_LOOPBACK", "1", 1);
    Buffer_InitFunctions();
    Debug_NewToken();
    // Servers on loopback ports no one connects to: their listening sockets
    // only make them servers.
    const struct {
        int32_t type;
        bool raw, debugger;
    } kinds[kServers] = {{eSocketType_tcp, false, false},
                         {eSocketType_ws, false, false},
                         {eSocketType_ws, true, false},
                         {eSocketType_tcp, false, true}};
    for (int i = 0; i < kServers; ++i) {
        s_servers[i] = new qbServer(kinds[i].raw);
        if (s_servers[i]->Open(kinds[i].type, 0, 4, kinds[i].debugger) != 0) std::abort();
        s_servers[i]->SetId(60 + i);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    qbServer* server = s_servers[data[0] & 3];
    const size_t step = (data[0] >> 2) == 63 ? size : 1 + static_cast<size_t>(data[0] >> 2) * 16;
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) std::abort();
    const int clients = server->m_clientCount;
    server->AddClient(pair[1]);
    if (server->m_clientCount != clients + 1) std::abort();
    for (size_t at = 1; at < size && server->m_clientCount > clients;) {
        const size_t n = std::min(step, size - at);
        const ssize_t wrote = ::send(pair[0], data + at, n, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (wrote < 0 && errno != EAGAIN) break;
        if (wrote > 0) at += static_cast<size_t>(wrote);
        server->Process();
        Drain(pair[0]);
    }
    // The client goes; the server's next passes let it go.
    ::close(pair[0]);
    for (int pass = 0; pass < 4 && server->m_clientCount > clients; ++pass) server->Process();
    if (server->m_clientCount != clients) std::abort();
    Async_FreeAll();
    DS_FreeAll();
    return 0;
}
