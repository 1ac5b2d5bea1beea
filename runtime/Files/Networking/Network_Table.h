// The socket table: 64 slots, each holding a script's socket, a server or a
// client a server accepted; the slot index is the socket id. "SocketMutex"
// guards the table and everything in it. Also the network settings, the
// per-step poll and the posting of network events (asynchronous subtype 68).
#pragma once
#include <cstdint>

class qbSocket;
class qbServer;

constexpr int32_t NETWORK_MAX_SOCKETS = 64;
constexpr int32_t NETWORK_EVENT_SUBTYPE = 68;

// Network event types.
enum : int32_t {
    NETWORK_EVENT_CONNECT = 1,
    NETWORK_EVENT_DISCONNECT = 2,
    NETWORK_EVENT_DATA = 3,
    NETWORK_EVENT_NONBLOCKING_CONNECT = 4,
};

struct SocketSlot {
    bool inUse;
    bool serverClient;
    qbSocket* socket;
    qbServer* server;
};
extern SocketSlot g_SocketTable[NETWORK_MAX_SOCKETS];

// Milliseconds; 50000 at start.
extern int32_t g_network_connect_timeout;
// Every connect returns at once while set.
extern bool g_network_async_connect;

void SocketMutex_Lock();
void SocketMutex_Unlock();
struct SocketLock {
    SocketLock() { SocketMutex_Lock(); }
    ~SocketLock() { SocketMutex_Unlock(); }
    SocketLock(const SocketLock&) = delete;
    SocketLock& operator=(const SocketLock&) = delete;
};

// The lowest free slot, marked in use; -1 when all are taken.
int32_t Network_AllocSocket();
void FreeSocket(int32_t index);
// Frees the slot holding the socket; its index, or -1.
int32_t FreeSocketBySocket(qbSocket* socket);
void Network_FreeAll();
// Empties the table and registers the network built-ins.
void Network_InitFunctions();
// The game step's socket phase.
void Network_Poll();
// Runs every server of the table once (synchronous connect waits).
void Network_ProcessServers();

void Network_PostConnectEvent(int32_t serverId, int32_t socketId, int32_t port, int32_t otherPort, const char* ip,
                              bool connected);
void Network_PostConnectResult(int32_t socketId, bool succeeded);
void Network_PostDataEvent(int32_t socketId, int32_t bufferIndex, int32_t size, const int32_t* messageType);

// The socket of an id that names a socket, or null.
qbSocket* Network_SocketOf(int32_t id);
// The socket of an id that names a slot: its socket or its server's
// listening socket; null otherwise.
qbSocket* Network_SlotSocket(int32_t id);
