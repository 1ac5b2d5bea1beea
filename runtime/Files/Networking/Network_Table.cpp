// The socket table, its lock, the per-step socket poll and the posting of
// network events.
#include "Networking/Network_Table.h"

#include "Buffer/Buffer_Manager.h"
#include "Base/Code_Value.h"
#include "Base/Debug_Console.h"
#include "JobManager.h"
#include "Networking/Sockets/qbSocketM.h"
#include "Networking/qbServer.h"
#include "Networking/qbSocket.h"
#include "Networking/qbSocketRely.h"
#include "Base/Run_Async.h"
#include "Support/Support_Data_StructuresRegistry.h"
#include "Support/Support_Data_StructuresMap.h"

// Owns the table of sockets and servers and turns what happens on them into asynchronous events. A
// slot is reserved first and filled by its creator afterwards, so an in-use slot may hold two null
// pointers. Each step Network_Poll walks the slots, runs servers, advances connections and reads
// sockets. The posting functions build a map under the data structure lock and hand it to the
// event queue. Where both locks are needed, the socket lock is taken first.
SocketSlot g_SocketTable[NETWORK_MAX_SOCKETS];
int32_t g_network_connect_timeout = 50000;
bool g_network_async_connect = false;

namespace {

// Created on first use and not deleted here, so it stays usable while static objects are
// destroyed. The lock is taken again by a thread that already holds it, as when FreeSocketBySocket
// calls FreeSocket, so the mutex has to allow that.
Mutex* SocketMutex() {
    static Mutex* mutex = new Mutex("SocketMutex");
    return mutex;
}

// The "ip" and "port" of a slot: its socket's or its server's listening
// socket's.
qbSocket* ReportingSocket(int32_t id) {
    if (id < 0 || id >= NETWORK_MAX_SOCKETS) return nullptr;
    const SocketSlot& slot = g_SocketTable[id];
    if (slot.socket != nullptr) return slot.socket;
    return slot.server != nullptr ? slot.server->m_listen : nullptr;
}

// A new map with the keys; "DsMutex" is held while it is filled.
int32_t NewEventMap() { return DS_MapCreateFromPairs(0); }

}  // namespace

void SocketMutex_Lock() { SocketMutex()->Lock(); }
void SocketMutex_Unlock() { SocketMutex()->Unlock(); }

int32_t Network_AllocSocket() {
    SocketLock lock;
    for (int32_t i = 0; i < NETWORK_MAX_SOCKETS; ++i) {
        if (g_SocketTable[i].inUse) continue;
        // Both pointers are reset along with the flags, so nothing of an earlier user shows
        // through the new slot.
        g_SocketTable[i] = SocketSlot{true, false, nullptr, nullptr};
        return i;
    }
    return -1;
}

// Frees whatever the slot holds; for a server that includes the clients it accepted, which sit in
// slots of their own. A slot that is already empty passes through unchanged, so freeing twice does
// no harm.
void FreeSocket(int32_t index) {
    if (index < 0 || index >= NETWORK_MAX_SOCKETS) {
        LogConsole.Output("FreeSocket: Specified socket %d invalid\n", index);
        return;
    }
    SocketLock lock;
    SocketSlot& slot = g_SocketTable[index];
    if (slot.inUse) slot.inUse = slot.serverClient = false;
    if (slot.server != nullptr) {
        for (SocketSlot& other : g_SocketTable) {
            // RemoveClient doubles as the test of ownership: clients of other servers answer false
            // and stay.
            if (!other.serverClient || other.socket == nullptr || !slot.server->RemoveClient(other.socket)) continue;
            qbSocket* client = other.socket;
            // The slot is emptied before the delete, so the table does not point at a dead socket.
            // The pointer was copied because this line overwrites it.
            other = SocketSlot{false, false, nullptr, nullptr};
            delete client;
        }
        delete slot.server;
    }
    if (slot.socket != nullptr) {
        for (SocketSlot& other : g_SocketTable)
            if (other.server != nullptr) other.server->RemoveClient(slot.socket);
        slot.socket->Close();
        slot.socket->m_state = SOCKET_STATE_CLOSED;
        delete slot.socket;
    }
    slot.socket = nullptr;
    slot.server = nullptr;
}

// The socket must not be null: a slot just reserved is in use with a null socket and would match.
int32_t FreeSocketBySocket(qbSocket* socket) {
    SocketLock lock;
    for (int32_t i = 0; i < NETWORK_MAX_SOCKETS; ++i) {
        if (g_SocketTable[i].inUse && g_SocketTable[i].socket == socket) {
            FreeSocket(i);
            return i;
        }
    }
    return -1;
}

void Network_FreeAll() {
    // Freeing a server also empties its clients' slots, and the loop then finds nothing to do in
    // them.
    for (int32_t i = 0; i < NETWORK_MAX_SOCKETS; ++i) FreeSocket(i);
    RELY_Reset();
}

void Network_ProcessServers() {
    SocketLock lock;
    for (SocketSlot& slot : g_SocketTable)
        if (slot.inUse && slot.server != nullptr) slot.server->Process();
}

void Network_Poll() {
    // Runs before the socket lock is taken. Its result limits the multicast work below to steps
    // where the interfaces were refreshed.
    const bool refreshed = Network_RefreshInterfaces();
    SocketLock lock;
    for (int32_t i = 0; i < NETWORK_MAX_SOCKETS; ++i) {
        SocketSlot& slot = g_SocketTable[i];
        if (!slot.inUse) continue;
        if (slot.server != nullptr) {
            qbSocket* listen = slot.server->m_listen;
            if (refreshed && listen != nullptr && listen->m_multicast) listen->SyncMulticastGroups(Network_GetInterfaces());
            slot.server->Process();
            continue;
        }
        qbSocket* socket = slot.socket;
        // A slot that is reserved but not yet filled has nothing to poll.
        if (socket == nullptr) continue;
        if (refreshed && socket->m_multicast) socket->SyncMulticastGroups(Network_GetInterfaces());
        socket->UpdateConnection();
        // Tested after UpdateConnection, so a socket whose connect or handshake has just finished
        // can be read in the same step. Accepted clients are not read here.
        if (socket->m_receive == nullptr || slot.serverClient || socket->m_connectPending || socket->m_wsConnecting ||
            socket->m_handshakePending)
            continue;
        if (Socket_IsStream(socket->m_type)) socket->ReadStream(nullptr);
        else if (Socket_IsDatagram(socket->m_type)) socket->ReadDatagrams();
    }
    // Still under the socket lock, after the slots have had their turn.
    RELY_Update();
}

// A server's id gives null here, since its slot has no socket of its own; Network_SlotSocket
// answers with the listening socket instead.
qbSocket* Network_SocketOf(int32_t id) {
    if (id < 0 || id >= NETWORK_MAX_SOCKETS || !g_SocketTable[id].inUse) return nullptr;
    return g_SocketTable[id].socket;
}

qbSocket* Network_SlotSocket(int32_t id) {
    if (id < 0 || id >= NETWORK_MAX_SOCKETS || !g_SocketTable[id].inUse) return nullptr;
    return ReportingSocket(id);
}

// ---------------------------------------------------------------------------
// Events

void Network_PostConnectEvent(int32_t serverId, int32_t socketId, int32_t port, int32_t otherPort, const char* ip,
                              bool connected) {
    int32_t map;
    {
        // The inner block ends the data structure lock before the event is posted.
        DS_LockGuard ds;
        map = NewEventMap();
        DS_MapAddKeyNumber(map, "type", connected ? NETWORK_EVENT_CONNECT : NETWORK_EVENT_DISCONNECT);
        DS_MapAddKeyNumber(map, "id", serverId);
        DS_MapAddKeyNumber(map, "socket", socketId);
        DS_MapAddKeyNumber(map, "port", port);
        DS_MapAddKeyNumber(map, "other_port", otherPort);
        DS_MapAddKeyString(map, "ip", ip);
    }
    PostAsyncEvent(map, NETWORK_EVENT_SUBTYPE);
}

void Network_PostConnectResult(int32_t socketId, bool succeeded) {
    // Held while the slot's socket is read for "ip" and "port", so it cannot be freed in between.
    // It is taken before the data structure lock; the opposite order elsewhere could deadlock.
    SocketLock lock;
    int32_t map;
    {
        DS_LockGuard ds;
        map = NewEventMap();
        DS_MapAddKeyNumber(map, "type", NETWORK_EVENT_NONBLOCKING_CONNECT);
        DS_MapAddKeyNumber(map, "socket", socketId);
        // The same id goes under "id" and "socket".
        DS_MapAddKeyNumber(map, "id", socketId);
        DS_MapAddKeyNumber(map, "succeeded", succeeded ? 1 : 0);
        const qbSocket* socket = ReportingSocket(socketId);
        DS_MapAddKeyString(map, "ip", socket != nullptr ? socket->m_ip : "");
        DS_MapAddKeyNumber(map, "port", socket != nullptr ? socket->m_port : 0);
    }
    PostAsyncEvent(map, NETWORK_EVENT_SUBTYPE);
}

void Network_PostDataEvent(int32_t socketId, int32_t bufferIndex, int32_t size, const int32_t* messageType) {
    SocketLock lock;
    int32_t map;
    {
        DS_LockGuard ds;
        map = NewEventMap();
        DS_MapAddKeyNumber(map, "type", NETWORK_EVENT_DATA);
        DS_MapAddKeyNumber(map, "id", socketId);
        DS_MapAddKeyNumber(map, "size", size);
        RValue reference;
        Buffer_MakeReference(&reference, bufferIndex);
        DS_MapPutValue(map, "buffer", &reference);
        const qbSocket* socket = ReportingSocket(socketId);
        DS_MapAddKeyString(map, "ip", socket != nullptr ? socket->m_ip : "");
        DS_MapAddKeyNumber(map, "port", socket != nullptr ? socket->m_port : 0);
        // The key is left out when the caller passes null, so a script can tell an absent message
        // type from 0.
        if (messageType != nullptr) DS_MapAddKeyNumber(map, "message_type", *messageType);
    }
    // The buffer index travels beside the map as well as inside it.
    PostAsyncEventWithBuffer(map, bufferIndex, NETWORK_EVENT_SUBTYPE);
}
