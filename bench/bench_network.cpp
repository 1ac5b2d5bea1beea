// Packets per second over loopback, framed TCP and UDP, payloads of 64 B and
// 1 KiB, each packet sent and received before the next:
// - Plain: a C send/recv loop with the same payload, for scale;
// - Unpack: the send built-in's typed function, then the receiving socket's
//   read and unpacking as the poll runs them (goal: at least 1/2 of Plain);
// - Event: the send built-in, then the socket poll delivering the packet
//   into its data event's buffer, the event released after (goal: at least
//   1/4 of Plain).
// Rates are items_per_second.
#include "BenchMain.h"

#include "Buffer/Buffer_Manager.h"
#include "Buffer/IBuffer.h"
#include "Function/Function_Network.h"
#include "MainThread.h"
#include "Networking/Network_Table.h"
#include "Networking/qbServer.h"
#include "Networking/qbSocket.h"
#include "Base/Run_Async.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

sockaddr_in Loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// Works for an IPv4 or an IPv6 socket: sockaddr_in6 has room for either address, and the port sits
// at the same offset in both.
int PortOf(int fd) {
    sockaddr_in6 a{};
    socklen_t n = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    return ntohs(a.sin6_port);
}

// Runs its body once per process, however many benchmarks call it. The plain loops skip it, since
// they touch nothing of the engine.
void Setup() {
    static bool done = false;
    if (done) return;
    done = true;
    Thread_MarkMainThread();
    setenv("ZENTRIK_NETWORK_LOOPBACK", "1", 1);
    Buffer_InitFunctions();
}

// A framed TCP pair of the table: a server's accepted client and the client
// connected to it.
struct TcpPair {
    // accepted holds -1 until the scan in the constructor finds the server's side of the
    // connection.
    int32_t server, client, accepted = -1;
    TcpPair() {
        server = Network_CreateServer(eSocketType_tcp, 0, 4, false);
        client = Network_CreateSocket(eSocketType_tcp, false, 0);
        // The server was created with port 0, so the port to connect to is read back from its
        // listening socket.
        Network_Connect(3, client, "127.0.0.1", g_SocketTable[server].server->m_listen->m_port, false, false);
        // No call here returns the accepted client's id, so the table is searched for the slot
        // marked serverClient. The last match wins, which is unambiguous only while one pair
        // exists.
        for (int32_t i = 0; i < NETWORK_MAX_SOCKETS; ++i)
            if (g_SocketTable[i].serverClient) accepted = i;
        Async_FreeAll();
    }
    // Empties the whole table, not just this pair's ids, so two pairs must not be alive at once.
    // The next benchmark's scan then can't pick up an old client.
    ~TcpPair() {
        Network_FreeAll();
        Async_FreeAll();
    }
};

void BM_TcpPlain(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 lets the system choose a free port. getsockname below writes the chosen one back into
    // at, which connect then uses.
    sockaddr_in at = Loopback(0);
    ::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at);
    ::listen(listener, 1);
    socklen_t len = sizeof at;
    getsockname(listener, reinterpret_cast<sockaddr*>(&at), &len);
    const int out = ::socket(AF_INET, SOCK_STREAM, 0);
    ::connect(out, reinterpret_cast<sockaddr*>(&at), sizeof at);
    // The listen backlog completes the connection before accept is called, so one thread can play
    // both ends in turn.
    const int in = ::accept(listener, nullptr, nullptr);
    // The 12 extra bytes match the n + 12 that the framed benchmarks wait for: a 64-byte payload
    // moves 76 bytes in both.
    std::vector<char> payload(static_cast<size_t>(n) + 12, 'p'), got(static_cast<size_t>(n) + 12);
    // MSG_WAITALL holds recv until the whole payload is in, so a split delivery can't leave bytes
    // over for the next round.
    for (auto _ : state) {
        ::send(out, payload.data(), payload.size(), MSG_NOSIGNAL);
        ::recv(in, got.data(), got.size(), MSG_WAITALL);
    }
    state.SetItemsProcessed(state.iterations());
    ::close(in);
    ::close(out);
    ::close(listener);
}

void BM_TcpUnpack(benchmark::State& state) {
    Setup();
    const int32_t n = static_cast<int32_t>(state.range(0));
    TcpPair pair;
    qbSocket* receiver = g_SocketTable[pair.accepted].socket;
    std::vector<uint8_t> payload(static_cast<size_t>(n), 'p');
    int64_t packets = 0;
    for (auto _ : state) {
        Network_SendPacket(pair.client, payload.data(), n);
        int32_t read = 0;
        // TCP may deliver a frame in pieces, so each read is appended after the last until n + 12
        // bytes are in, 1036 for the 1 KiB payload. A result below 1 ends the reading early.
        while (read < n + 12) {
            const int32_t r = receiver->Recv(receiver->m_receive + read, receiver->m_receiveCapacity - read, 0);
            if (r < 1) break;
            read += r;
        }
        // The unpacking takes the addresses of these pointers, so they are set afresh from the
        // receive buffer for each round.
        uint8_t* begin = receiver->m_receive;
        uint8_t* end = begin + read;
        uint8_t* packet = nullptr;
        int32_t size = 0;
        while (UnpackZKE(receiver, &begin, &end, &packet, &size)) ++packets;
    }
    // Counts packets actually unpacked, not iterations, so a round that yields none doesn't raise
    // the rate.
    state.SetItemsProcessed(packets);
}

void BM_TcpEvent(benchmark::State& state) {
    Setup();
    const int32_t n = static_cast<int32_t>(state.range(0));
    TcpPair pair;
    std::vector<uint8_t> payload(static_cast<size_t>(n), 'p');
    for (auto _ : state) {
        // Sends the opposite way to the unpack benchmark: from the server's accepted client to the
        // connected one.
        Network_SendPacket(pair.accepted, payload.data(), n);
        // Spins until the complete frame has arrived, so that a single poll finds all of it. The
        // wait is part of the measured time.
        while (g_SocketTable[pair.client].socket->BytesAvailable() < n + 12) {
        }
        Network_Poll();
        Async_FreeAll();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_UdpPlain(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const int in = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in at = Loopback(0);
    ::bind(in, reinterpret_cast<sockaddr*>(&at), sizeof at);
    socklen_t len = sizeof at;
    getsockname(in, reinterpret_cast<sockaddr*>(&at), &len);
    const int out = ::socket(AF_INET, SOCK_DGRAM, 0);
    std::vector<char> payload(static_cast<size_t>(n) + 12, 'p'), got(static_cast<size_t>(n) + 64);
    // One recv returns one whole datagram, so no flag or loop is needed to gather the payload as
    // with TCP.
    for (auto _ : state) {
        ::sendto(out, payload.data(), payload.size(), 0, reinterpret_cast<sockaddr*>(&at), sizeof at);
        ::recv(in, got.data(), got.size(), 0);
    }
    state.SetItemsProcessed(state.iterations());
    ::close(in);
    ::close(out);
}

// Shared body of the two UDP benchmarks. With event set, the packet goes through the poll;
// otherwise it is read and unpacked here directly.
void UdpBuiltIn(benchmark::State& state, bool event) {
    Setup();
    const int32_t n = static_cast<int32_t>(state.range(0));
    const int32_t sender = Network_CreateSocket(eSocketType_udp, true, 0);
    const int32_t receiver = Network_CreateSocket(eSocketType_udp, true, 0);
    qbSocket* in = g_SocketTable[receiver].socket;
    // The receiver was created with port 0 too, so its real port comes from the descriptor.
    const int port = PortOf(in->m_descriptor);
    const int32_t buffer = Buffer_Create(n, BUFFER_FIXED, 1);
    // Looked up once before the loop, so the timing covers the send and not the buffer lookup.
    const uint8_t* bytes = Buffer_Get(buffer)->m_pData;
    int64_t packets = 0;
    for (auto _ : state) {
        Network_SendUdp(sender, "127.0.0.1", port, buffer, bytes, n, true);
        if (event) {
            // Any available byte is enough here, unlike the TCP wait for n + 12, because a
            // datagram arrives whole or not at all.
            while (in->BytesAvailable() < 1) {
            }
            Network_Poll();
            Async_FreeAll();
            ++packets;
            continue;
        }
        const int32_t got = in->RecvFrom(in->m_receive, in->m_receiveCapacity, 0, nullptr, nullptr);
        uint8_t* begin = in->m_receive;
        uint8_t* end = begin + got;
        uint8_t* packet = nullptr;
        int32_t size = 0;
        // Tried once rather than in a loop, as each round sends a single packet and reads a single
        // datagram.
        if (UnpackZKE(in, &begin, &end, &packet, &size)) ++packets;
    }
    state.SetItemsProcessed(packets);
    Buffer_Delete(buffer);
    Network_FreeAll();
    Async_FreeAll();
}

void BM_UdpUnpack(benchmark::State& state) { UdpBuiltIn(state, false); }
void BM_UdpEvent(benchmark::State& state) { UdpBuiltIn(state, true); }

}  // namespace

BENCHMARK(BM_TcpPlain)->Arg(64)->Arg(1024);
BENCHMARK(BM_TcpUnpack)->Arg(64)->Arg(1024);
BENCHMARK(BM_TcpEvent)->Arg(64)->Arg(1024);
BENCHMARK(BM_UdpPlain)->Arg(64)->Arg(1024);
BENCHMARK(BM_UdpUnpack)->Arg(64)->Arg(1024);
BENCHMARK(BM_UdpEvent)->Arg(64)->Arg(1024);

ZENTRIK_BENCHMARK_MAIN();
