// Servers: opening, the per-step stream and datagram passes, the login and
// greeting exchange, the WebSocket upgrade, refusal and disconnection.
//   ---- The object and opening
//   ---- The stream pass
//   ---- The datagram pass
//   ---- A client's packets and the upgrade
#include "Networking/qbServer.h"

#include "Buffer/IBuffer.h"
#include "Base/Debug_Console.h"
#include "Debug/Debug_Link.h"
#include "Debug/Debug_Network.h"
#include "MemoryManager.h"
#include "Networking/Network_Table.h"
#include "Networking/Sockets/qbSocketM.h"
#include "Networking/qbSocket.h"
#include "Base/Run_Base64.h"
#include "Support/Support_Digest.h"
#include "Timing.h"

#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>

namespace {

// Copying the bytes lets a word be read from any position in a packet, aligned or not, in the
// machine's own byte order.
uint32_t Word(const uint8_t* p) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}

constexpr const char* kWebSocketGuid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

}  // namespace

// ---------------------------------------------------------------------------
// The object and opening

qbServer::qbServer(bool raw) : m_raw(raw) {
    m_datagram = static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<size_t>(m_datagramSize), __FILE__, __LINE__, true));
    if (!Network_InterfacesRead()) Network_InitInterfaces();
}

qbServer::~qbServer() {
    // Debugger clients live only in the set (others are in the socket
    // table, which frees them first).
    for (int32_t position = 0; m_set != nullptr && position < m_set->Count(); ++position) {
        qbSocket* client = m_set->Get(position);
        if (client != m_listen && client->m_debugger) delete client;
    }
    delete m_listen;
    delete m_set;
    MemoryManager::Free(m_datagram);
}

// Returns 0, -1 when the type or the descriptor is refused, or the failing result of Bind or
// Listen. The old listener goes first and m_listen is set only after every step has succeeded, so
// after a failure Process finds no listener and does nothing.
int32_t qbServer::Open(int32_t type, int32_t port, int32_t maxClients, bool debugger) {
    m_type = type;
    m_maxClients = maxClients;
    if (type > 7 || type == eSocketType_bluetooth) return -1;
    delete m_listen;
    m_listen = nullptr;
    auto* socket = new qbSocket(type);
    socket->m_debugger = debugger;
    socket->Create();
    if (socket->m_descriptor < 0) {
        LogConsole.Output("Error: Can't open main server socket\n");
        delete socket;
        return -1;
    }
    sockaddr_in6 address;
    Network_BindAddress(&address, port, debugger);
    int32_t result = socket->Bind(&address, sizeof address);
    if (result != 0) {
        LogConsole.Output("cannot bind port ");
        delete socket;
        return result;
    }
    if (Socket_IsStream(type)) {
        result = socket->Listen(5);
        if (result != 0) {
            LogConsole.Output("cannot listen on selected port");
            delete socket;
            return result;
        }
    } else {
        // Datagrams arrive on the main socket itself, so it needs the debug buffer that AddClient
        // gives to each debugger client of a stream server.
        socket->m_debugBuffer = new IBuffer(m_debugBufferSize, BUFFER_GROW, 1);
    }
    m_listen = socket;
    socket->m_port = port;
    if (m_set == nullptr) m_set = new qbSocketSet();
    m_set->Init();
    m_set->Add(socket, true, false, false);
    return 0;
}

// Asks the system rather than returning the requested port, so a server opened on port 0 learns
// which port it was given. -1 means there is no open listener or the query failed.
int32_t qbServer::BoundPort() const {
    if (m_listen == nullptr || m_listen->m_descriptor < 0) return -1;
    sockaddr_in6 bound{};
    socklen_t length = sizeof bound;
    if (getsockname(m_listen->m_descriptor, reinterpret_cast<sockaddr*>(&bound), &length) != 0) return -1;
    return ntohs(bound.sin6_port);
}

// Call it after Open, which makes a new listener without passing m_id on to it.
void qbServer::SetId(int32_t id) {
    m_id = id;
    if (m_listen != nullptr) m_listen->m_id = id;
}

// Takes the client out of the set and the count together, so the count falls once per client. The
// listener and sockets outside the set give false. The socket is neither closed nor freed here;
// that is left to the caller.
bool qbServer::RemoveClient(qbSocket* socket) {
    if (m_set == nullptr || socket == m_listen || !m_set->Remove(socket)) return false;
    --m_clientCount;
    return true;
}

void qbServer::Process() {
    if (m_listen == nullptr) return;
    if (Socket_IsStream(m_type)) StreamPass();
    else DatagramPass();
}

// ---------------------------------------------------------------------------
// The stream pass

void qbServer::Accept() {
    const int fd = m_listen->Accept();
    // At most one waiting connection is taken per pass; a negative descriptor means there was none
    // to take.
    if (fd >= 0) AddClient(fd);
}

// Wraps the accepted descriptor in a client and decides its first state: upgrade for WebSocket
// servers, connected for raw streams, login for the rest. The connect event is posted here only
// for raw streams; the others post theirs when their handshake ends.
void qbServer::AddClient(int fd) {
    auto* client = new qbSocket(fd, m_type, true);
    client->m_server = this;
    client->m_raw = m_raw;
    // A refused client is not yet in the set, the count or the socket table, so closing and
    // deleting it is enough. Its name is read first for the log line.
    const auto refuse = [&]() {
        client->ReadPeerName();
        LogConsole.Output("Client Refused: %s\n", client->m_ip);
        if (client->Send(ZKE_REFUSAL, ZKE_REFUSAL_SIZE) != ZKE_REFUSAL_SIZE) LogConsole.Output("send error");
        client->Close();
        delete client;
    };
    if (m_clientCount >= m_maxClients) return refuse();
    int32_t slot = -1;
    // A debugger client takes no place in the socket table, so slot stays -1 and this server must
    // delete the object itself.
    if (m_listen->m_debugger) {
        client->m_debugger = true;
    } else {
        slot = Network_AllocSocket();
        if (slot < 0) return refuse();
        g_SocketTable[slot].serverClient = true;
        g_SocketTable[slot].socket = client;
    }
    ++m_clientCount;
    m_set->Add(client, true, false, false);
    // DropSilentDebuggers measures the wait for the token from this moment.
    client->m_connectStart = Timing_Time();
    // Until it has presented the token, a debugger client takes no packet
    // larger than the token's.
    if (client->m_debugger) client->m_packetLimit = DEBUG_TOKEN_PACKET_SIZE;
    client->ReadPeerName();
    LogConsole.Output("Client(%d) Connected: %s\n", slot, client->m_ip);
    client->m_port = m_listen->m_port;
    // A WebSocket client cannot be greeted yet, as it still has to send its HTTP request;
    // UpgradeWebSocket greets it afterwards. Raw servers have no login at all.
    if (!m_raw && m_type != eSocketType_ws) {
        client->m_state = SOCKET_STATE_LOGIN;
        if (client->Send(ZKE_GREETING, ZKE_GREETING_SIZE) != ZKE_GREETING_SIZE) {
            // A client that could not be greeted is of no use: it goes.
            LogConsole.Output("send error");
            RemoveClient(client);
            // A client with a table entry has to be released through the table, or the entry would
            // keep pointing at it.
            if (slot >= 0) FreeSocketBySocket(client);
            else delete client;
            return;
        }
    }
    if (client->m_debugger) client->m_debugBuffer = new IBuffer(m_debugBufferSize, BUFFER_GROW, 1);
    if (slot >= 0) client->m_id = slot;
    if (m_type == eSocketType_ws) {
        client->m_state = SOCKET_STATE_UPGRADE;
    } else if (m_raw) {
        client->m_state = SOCKET_STATE_CONNECTED;
        Network_PostConnectEvent(m_id, client->m_id, client->m_port, client->m_otherPort, client->m_ip, true);
    }
}

// Runs at the start of each stream pass, before the select, so queued data moves on even when no
// socket has anything to read.
void qbServer::SendQueued() {
    for (int32_t position = 0; position < m_set->Count(); ++position) {
        qbSocket* socket = m_set->Get(position);
        if (socket != m_listen) socket->FlushOutgoing();
    }
}

void qbServer::DropSilentDebuggers() {
    const int64_t now = Timing_Time();
    // From the end: a removal moves the last client into the freed place.
    for (int32_t position = m_set->Count() - 1; position >= 0; --position) {
        qbSocket* client = m_set->Get(position);
        // The client that has presented its token is Debug_Client() and stays, however long it has
        // been connected.
        if (client == m_listen || client == Debug_Client() || now - client->m_connectStart < DEBUG_TOKEN_WAIT) continue;
        LogConsole.Output("Debugger: no token within %d seconds, closing the connection\n",
                          static_cast<int32_t>(DEBUG_TOKEN_WAIT / 1000000));
        Drop(client);
    }
}

// Holds the socket lock for the whole pass: queued data out, silent debuggers away, then one read
// for each ready client or one accept for the listener. The select only polls, so a quiet server
// returns at once.
void qbServer::StreamPass() {
    SocketLock lock;
    SendQueued();
    // The debugger server has one place: a connection that holds it without
    // the token gives it up.
    if (m_listen->m_debugger) DropSilentDebuggers();
    if (m_set->Select(0) == 0) return;
    // The count is read again on each turn, because accepting adds sockets and departures remove
    // them while the loop runs.
    for (int32_t position = 0; position < m_set->Count(); ++position) {
        if (!m_set->IsReady(position)) continue;
        qbSocket* socket = m_set->Get(position);
        if (socket == m_listen) {
            Accept();
            continue;
        }
        const int32_t read = socket->ReadStream(this);
        // Only a client reported as gone is taken down below; after any other result the loop must
        // not touch the socket again, since OnData may have dropped it.
        if (read != SOCKET_READ_GONE) continue;
        LogConsole.Output("Client(%d) Disconnected: %s\n", socket->m_id, socket->m_ip);
        // These values and the address are copied out because the disconnect event is posted after
        // the socket has been released.
        const int32_t state = socket->m_state, port = socket->m_port, otherPort = socket->m_otherPort;
        char ip[64];
        std::memcpy(ip, socket->m_ip, sizeof ip);
        const bool debugger = socket->m_debugger;
        // The debug link is told while the object still exists; the delete follows below.
        if (debugger) Debug_DebuggerGone(socket);
        RemoveClient(socket);
        socket->Close();
        socket->m_state = SOCKET_STATE_CLOSED;
        if (debugger) {
            delete socket;
            continue;
        }
        const int32_t id = FreeSocketBySocket(socket);
        // Uses the state saved before the close. A client that left during login or upgrade never
        // had a connect event, so it gets no disconnect event either.
        if (state >= SOCKET_STATE_CONNECTED) Network_PostConnectEvent(m_id, id, port, otherPort, ip, false);
    }
}

// ---------------------------------------------------------------------------
// The datagram pass

void qbServer::DatagramPass() {
    if (m_set->Select(0) <= 0) return;
    for (int32_t position = 0; position < m_set->Count(); ++position) {
        if (!m_set->IsReady(position)) continue;
        qbSocket* socket = m_set->Get(position);
        // Empties the socket: datagrams are taken until a receive returns a negative result, and
        // MSG_DONTWAIT keeps the last attempt from blocking.
        for (;;) {
            // The waiting count only sizes the buffer: an empty datagram is
            // received and consumed like any other, without an event.
            const int32_t waiting = socket->BytesAvailable();
            if (waiting > m_datagramSize) {
                // Grows in steps of 32768 until the waiting data fits: with a buffer of 65536 and
                // 100000 bytes waiting, 98304 is too small and 131072 is used. If growing fails,
                // the pass ends before anything is received.
                int64_t grown = static_cast<int64_t>(m_datagramSize) + 32768;
                while (grown < waiting) grown += 32768;
                if (!Socket_Grow(&m_datagram, &m_datagramSize, grown)) return;
            }
            const char* from = nullptr;
            int32_t fromPort = 0;
            const int32_t got = socket->RecvFrom(m_datagram, m_datagramSize, MSG_DONTWAIT, &from, &fromPort);
            if (got < 0) break;
            if (got == 0) continue;
            // There is one socket for all senders, so the sender's address and port are written
            // into it before each delivery and hold only until the next datagram.
            std::snprintf(socket->m_ip, sizeof socket->m_ip, "%s", from != nullptr ? from : "");
            socket->m_port = fromPort;
            socket->m_otherPort = fromPort;
            OnData(socket, m_datagram, got, nullptr);
        }
    }
}

// ---------------------------------------------------------------------------
// A client's packets and the upgrade

void qbServer::Drop(qbSocket* client) {
    // After this call the client pointer is dead. The client leaves the set first, so no later
    // pass can meet a freed socket, and no disconnect event is posted here.
    RemoveClient(client);
    if (client->m_debugger) {
        delete client;
        return;
    }
    client->m_state = SOCKET_STATE_CLOSED;
    // A negative result means the table did not hold this client, so it is deleted directly.
    if (FreeSocketBySocket(client) < 0) delete client;
}

// Handles one packet according to the client's state: login, then upgrade, then connected traffic.
// True means the client has been dropped and the caller must not use it again; false means it is
// still there, whether or not the packet was delivered. Datagram servers skip the states, having
// no handshake.
bool qbServer::OnData(qbSocket* client, uint8_t* packet, int32_t size, const int32_t* messageType) {
    const bool datagram = Socket_IsDatagram(m_type);
    if (!datagram && client->m_state == SOCKET_STATE_LOGIN) {
        // The size is tested first, so the words are compared only in a packet long enough to be a
        // login.
        if (size < ZKE_LOGIN_SIZE || Word(packet) != ZKE_LOGIN_SIG1 || Word(packet + 4) != ZKE_LOGIN_SIG2 ||
            Word(packet + 8) != static_cast<uint32_t>(ZKE_LOGIN_SIZE)) {
            LogConsole.Output("ERROR: login failed\n");
            Drop(client);
            return true;
        }
        uint8_t answer[ZKE_ANSWER_SIZE];
        const uint32_t words[3] = {ZKE_ANSWER_SIG1, ZKE_ANSWER_SIG2, static_cast<uint32_t>(ZKE_ANSWER_SIZE)};
        std::memcpy(answer, words, sizeof answer);
        // A WebSocket client has already switched to frames when it logs in, so a plain Send would
        // not be understood.
        if (m_type == eSocketType_ws) client->SendWebSocket(answer, ZKE_ANSWER_SIZE, false, false);
        else client->Send(answer, ZKE_ANSWER_SIZE);
        client->m_state = SOCKET_STATE_CONNECTED;
        if (client->m_debugger) {
            // The debugger is connected once its first packet carries the run's token.
            DebuggerDestroyIPSocket();
        } else {
            Network_PostConnectEvent(m_id, client->m_id, client->m_port, client->m_otherPort, client->m_ip, true);
        }
        // The login packet ends here and is not delivered as data.
        return false;
    }
    if (!datagram && client->m_state == SOCKET_STATE_UPGRADE) return UpgradeWebSocket(client, packet, size);
    if (!datagram && client->m_state != SOCKET_STATE_CONNECTED) return false;
    if (client->m_debugger) {
        // A debugger's first packet must carry the run's token; anything else sends it away.
        if (client != Debug_Client()) {
            if (Debug_CheckToken(client, packet, size)) {
                // With the token accepted, the small limit set in AddClient gives way to the
                // normal one.
                client->m_packetLimit = SOCKET_PACKET_LIMIT;
                return false;
            }
            Drop(client);
            return true;
        }
        if (size >= 16 && Word(packet) == ZKE_DEBUG_MAGIC && Word(packet + 4) == ZKE_DEBUG_HEADER_SIZE) {
            // The same buffer serves every debug packet, so it is wound back to its start each
            // time.
            client->m_debugBuffer->Seek(0, 0);
            DebugSender sender{client, 0};
            ProcessDebugPacket(&sender, client->m_debugBuffer, packet, size);
        }
        return false;
    }
    if (Socket_IsDatagram(client->m_type) && size >= 12 && Word(packet) == ZKE_MAGIC && Word(packet + 4) == ZKE_HEADER_SIZE) {
        // The third word is the payload length. A 20-byte datagram with n = 8 delivers the 8 bytes
        // after the header. The 64-bit sum cannot wrap, and a length beyond what arrived leaves
        // the datagram to be delivered whole, header included.
        const uint64_t n = Word(packet + 8);
        if (12 + n <= static_cast<uint64_t>(size)) {
            client->DeliverPacket(static_cast<int32_t>(n), packet + 12, messageType);
            return false;
        }
    }
    client->DeliverPacket(size, packet, messageType);
    return false;
}

// Checks the HTTP request, answers it and moves the client to its next state. It follows OnData's
// convention: true after a failure, when the client has already been dropped.
bool qbServer::UpgradeWebSocket(qbSocket* client, const uint8_t* request, int32_t size) {
    const auto fail = [&](const char* why) {
        LogConsole.Output("Socket(%d): WS handshake failed (%s).\n", client->m_id, why);
        Drop(client);
        return true;
    };
    if (size < 4 || std::memcmp(request, "GET", 3) != 0) {
        LogConsole.Output("Socket(%d): WS handshake failed (%s).\n", client->m_id, "first packet isn't a HTTP request");
        LogConsole.Output("Request data:");
        for (int32_t i = 0; i < size; ++i) {
            if (request[i] >= 0x20 && request[i] <= 0x7F) LogConsole.Output(" %c", request[i]);
            else LogConsole.Output(" %02x", request[i]);
        }
        LogConsole.Output("\n");
        Drop(client);
        return true;
    }
    std::string key;
    bool haveKey = false, haveConnection = false, haveUpgrade = false;
    const char* p = reinterpret_cast<const char*>(request);
    const char* const end = p + size;
    while (p < end) {
        const char* lineEnd = p;
        while (lineEnd < end && *lineEnd != '\r' && *lineEnd != '\n') ++lineEnd;
        if (lineEnd == end) break;  // a last line without its end is not examined
        const std::string line(p, lineEnd);
        // Steps over CR LF as one line end and over a lone CR or LF as well. The blank line that
        // ends the headers has no colon and is skipped.
        p = lineEnd + ((*lineEnd == '\r' && lineEnd + 1 < end && lineEnd[1] == '\n') ? 2 : 1);
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string name = line.substr(0, colon);
        // Skips the colon and the space after it: in "Upgrade: websocket" the colon is at 7 and
        // the value starts at 9. The length test keeps substr from throwing when nothing follows
        // the colon.
        const std::string value = colon + 2 <= line.size() ? line.substr(colon + 2) : std::string();
        if (name == "Sec-WebSocket-Key") {
            key = value;
            haveKey = true;
        } else if (name == "Connection") {
            haveConnection = true;
            // The header may be a list such as "keep-alive, Upgrade", so the word is searched for
            // anywhere in the value.
            if (value.find("Upgrade") == std::string::npos) return fail("'Connection' does not contain 'Upgrade'");
        } else if (name == "Upgrade") {
            haveUpgrade = true;
            // Only the first nine characters are compared, so text after "websocket" is accepted.
            if (value.compare(0, 9, "websocket") != 0) return fail("'Upgrade' is not 'websocket'");
        }
    }
    if (!haveKey) return fail("'Sec-WebSocket-Key' was not sent");
    if (!haveConnection) return fail("'Connection' was not sent");
    if (!haveUpgrade) return fail("'Upgrade' was not sent");
    const std::string keyed = key + kWebSocketGuid;
    Sha1Hasher hasher;
    Sha1Hasher::Reset(&hasher);
    Sha1Hasher::Input(&hasher, keyed.data(), static_cast<int32_t>(keyed.size()));
    Sha1Hasher::Result(&hasher);
    uint8_t digest[20];
    // Writes the five 32-bit hash words high byte first, so 0x01020304 becomes 01 02 03 04 on any
    // machine.
    for (int i = 0; i < 5; ++i)
        for (int b = 0; b < 4; ++b) digest[i * 4 + b] = static_cast<uint8_t>(hasher.m_hash[i] >> (24 - 8 * b));
    // Twenty bytes give 28 Base64 characters, 29 with the terminator.
    char accept[30];
    Base64_EncodeBytes(digest, 20, accept, sizeof accept);
    const std::string answer = std::string("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: "
                                           "Upgrade\r\nSec-WebSocket-Accept: ") +
                               accept + "\r\n\r\n";
    // This answer is still plain HTTP, so it goes through Send; frames begin only after it.
    client->Send(answer.data(), static_cast<int32_t>(answer.size()));
    LogConsole.Output("Socket(%d): WebSocket handshake completed, switching to WS protocol.\n", client->m_id);
    if (m_raw) {
        client->m_state = SOCKET_STATE_CONNECTED;
        Network_PostConnectEvent(m_id, client->m_id, client->m_port, client->m_otherPort, client->m_ip, true);
    } else {
        // Without raw mode the upgrade is only half the way: the greeting goes out as a frame, and
        // OnData posts the connect event once the login packet has been accepted.
        client->m_state = SOCKET_STATE_LOGIN;
        client->SendWebSocket(ZKE_GREETING, ZKE_GREETING_SIZE, false, false);
    }
    return false;
}
