// The socket object: one TCP, UDP or WebSocket endpoint with its descriptor,
// buffers, connection flags and the bookkeeping that cuts received bytes into
// packets (framed with a 12-byte header, or the debugger's 44-byte form).
// The system calls behind it are in Sockets/qbSocketM.cpp, connecting and the
// handshake in qbSocketConnect.cpp. Main thread only, under "SocketMutex".
#pragma once
#include <cstdint>
#include <set>

class IBuffer;
class qbServer;
class RawWebSocketClient;
class CConsole;
struct WebSocketURL;

enum eSocketType : int32_t {
    eSocketType_tcp = 0,
    eSocketType_udp = 1,
    eSocketType_bluetooth = 2,
    eSocketType_ws = 6,
    eSocketType_wss = 7,
};

// The stream class {0, 3, 6, 7} and the datagram class {1, 4, 5}.
inline bool Socket_IsStream(int32_t type) { return type == 0 || type == 3 || type == 6 || type == 7; }
inline bool Socket_IsDatagram(int32_t type) { return type == 1 || type == 4 || type == 5; }
inline bool Socket_IsWebSocket(int32_t type) { return type == eSocketType_ws || type == eSocketType_wss; }

// The framed packet's header: magic, header size, payload size.
constexpr uint32_t ZKE_MAGIC = 0xDEADC0DEu;
constexpr uint32_t ZKE_HEADER_SIZE = 12;
// The debugger packet's header: magic, header size, total size.
constexpr uint32_t ZKE_DEBUG_MAGIC = 0xBE11C0DEu;
constexpr uint32_t ZKE_DEBUG_HEADER_SIZE = 44;
// The largest WebSocket frame or message a server-side socket takes; past it
// the client is dropped.
constexpr uint64_t SOCKET_WS_LIMIT = 16u << 20;
// The largest framed or debugger packet a stream socket takes, header
// included, as large as a WebSocket message: a header announcing more drops
// the peer (a datagram is never larger, and arrives whole).
constexpr int64_t SOCKET_PACKET_LIMIT = static_cast<int64_t>(SOCKET_WS_LIMIT);
// An accepted client's bytes not yet sent: a send is refused while more than
// this waits (the peer is not reading), so the queue holds at most this and
// one more send.
constexpr int32_t SOCKET_SEND_QUEUE_LIMIT = 4 << 20;

// Connection states.
enum : int32_t {
    SOCKET_STATE_NEW = 0,
    SOCKET_STATE_LOGIN = 1,
    SOCKET_STATE_CONNECTED = 2,
    SOCKET_STATE_CLOSED = 3,
    SOCKET_STATE_UPGRADE = 4,
};

// WebSocket message types a data event reports.
constexpr int32_t SOCKET_MESSAGE_BINARY = 1;
constexpr int32_t SOCKET_MESSAGE_TEXT = 2;

enum : int32_t { SOCKET_READ_GONE = 0, SOCKET_READ_OK = 1, SOCKET_READ_FREED = 2 };

// A result of reading server-side WebSocket frames: nothing whole yet, a
// message, or a frame that drops the client (over the limit, or a control
// frame longer than 125 bytes or fragmented).
enum class WsFrames { None, Message, Drop };

// The receive buffer of a datagram socket: room for any UDP payload (65507
// bytes over IPv4, 65527 over IPv6).
constexpr int32_t SOCKET_DATAGRAM_CAPACITY = 65536;

class qbSocket {
public:
    // A socket without a descriptor and without a receive buffer.
    explicit qbSocket(int32_t type);
    // An accepted descriptor; with receiveBuffer a 4096-byte receive buffer.
    // Sends to a socket that has a server never block: what the peer does not
    // take at once waits in the socket's queue (qbServer::Process sends it on).
    qbSocket(int descriptor, int32_t type, bool receiveBuffer);
    ~qbSocket();
    qbSocket(const qbSocket&) = delete;
    qbSocket& operator=(const qbSocket&) = delete;

    void AllocReceiveBuffer(int32_t size);

    // ---- The system layer (Sockets/qbSocketM.cpp)
    // Creates and configures the descriptor; 0 or a negative result.
    int32_t Create();
    int32_t Bind(const void* address, int32_t length);
    int32_t Listen(int32_t backlog);
    // The accepted descriptor, or -1.
    int Accept();
    void ReadPeerName();
    int32_t Recv(void* buffer, int32_t size, int32_t flags);
    // With address and port given, the sender's text (the socket's own,
    // valid until its next call) and port.
    int32_t RecvFrom(void* buffer, int32_t size, int32_t flags, const char** address, int32_t* port);
    int32_t BytesAvailable();
    // A whole send: blocking (up to the write time-out) on a socket of its
    // own; on an accepted client the bytes are sent as far as the peer takes
    // them at once and the rest is queued, and the result is the size, or -1
    // when the send failed or the queue is over SOCKET_SEND_QUEUE_LIMIT.
    int32_t Send(const void* bytes, int32_t size);
    // One send that never waits: the bytes taken (0 when none fit), or -1
    // when the connection failed.
    int32_t SendSome(const void* bytes, int32_t size);
    // Appends to the queue of bytes not sent yet without sending; false (and
    // nothing queued) while the queue is over SOCKET_SEND_QUEUE_LIMIT.
    bool QueueOutgoing(const void* bytes, int32_t size);
    // Sends what waits in the queue as far as the peer takes it without
    // waiting; false when the connection failed (the queue is dropped).
    bool FlushOutgoing();
    int32_t SendTo(const char* host, int32_t port, const void* bytes, int32_t size);
    // Closes the descriptor; a closed socket carries and queues nothing.
    void Close();
    int32_t SetTimeouts(int32_t readMs, int32_t writeMs);
    int32_t DisableLinger();
    int32_t Connect(const char* host, int32_t port);
    int32_t CheckConnect();
    int32_t SendBroadcast(int32_t port, const void* bytes, int32_t size);
    void SetMulticast(bool on);
    void SyncMulticastGroups(const std::set<uint32_t>& wanted);
    // Linux: the wallpaper host link's local (Unix domain) stream socket,
    // non-blocking while the asynchronous-connect setting is on; negative on
    // failure. And whether the process at its other end runs as this user.
    int32_t ConnectLocal(const char* path);
    bool PeerIsCurrentUser() const;

    // ---- Packets (qbSocket.cpp)
    // Reads what a stream socket has waiting and hands every packet on:
    // SOCKET_READ_GONE when nothing could be read (an accepted client's peer
    // has closed), a WebSocket frame dropped the client or a packet header
    // announced more than the packet limit, SOCKET_READ_OK, or
    // SOCKET_READ_FREED when the server freed this client while handling its
    // data (the object is gone). A socket of its own whose peer announced too
    // large a packet is closed.
    int32_t ReadStream(qbServer* server);
    // Receives every waiting datagram, one packet each.
    void ReadDatagrams();
    WsFrames ReadWebSocketFrames(uint8_t** begin, uint8_t** end, uint8_t** message, int32_t* size, bool* text);
    void DeliverPacket(int32_t size, const uint8_t* packet, const int32_t* messageType);
    int32_t SendPacket(const void* payload, int32_t size);
    int32_t SendUDP(const char* host, int32_t port, const void* payload, int32_t size, bool framed);
    int32_t SendWebSocket(const void* payload, int32_t size, bool framed, bool text);

    // ---- Connecting (qbSocketConnect.cpp)
    int32_t ConnectWrap(const char* text, int32_t port, bool handshake);
    void StartWebSocketClient();
    int32_t ProcessZKEHandshake();
    void UpdateConnection();
    // Destroys the WebSocket client, if any.
    void DropWebSocketClient();

    int m_descriptor = -1;
    int32_t m_type = 0;
    int32_t m_ioFlags = 0;
    uint32_t m_addressLength = 0;
    uint8_t m_address[128] = {};
    int32_t m_state = SOCKET_STATE_NEW;
    bool m_debugger = false;
    bool m_connectPending = false;
    bool m_wsConnecting = false;
    bool m_handshakeWanted = false;
    bool m_handshakeAllowed = false;
    bool m_handshakePending = false;
    bool m_reliable = false;
    bool m_raw = false;
    bool m_multicast = false;
    bool m_broadcastSet = false;
    int32_t m_handshakeState = 0;
    int64_t m_handshakeStart = 0;
    int64_t m_connectStart = 0;  // an accepted client's: when it was accepted
    IBuffer* m_debugBuffer = nullptr;
    uint8_t* m_receive = nullptr;
    int32_t m_receiveCapacity = 0;
    uint8_t* m_send = nullptr;
    int32_t m_sendCapacity = 0;
    uint8_t* m_packetCopy = nullptr;
    int32_t m_packetCopyCapacity = 0;
    uint8_t* m_carry = nullptr;
    int32_t m_carryLength = 0;
    int32_t m_carryCapacity = 0;
    uint8_t* m_frameCarry = nullptr;
    int32_t m_frameCarryLength = 0;
    int32_t m_frameCarryCapacity = 0;
    // The largest packet taken, header included (a debugger client takes
    // only the token's packet until it has presented it), and whether a
    // header announced more: the peer is then dropped and nothing more of
    // it is unpacked.
    int64_t m_packetLimit = SOCKET_PACKET_LIMIT;
    bool m_overLimit = false;
    // Bytes queued for sending.
    uint8_t* m_outgoing = nullptr;
    int32_t m_outgoingLength = 0;
    int32_t m_outgoingCapacity = 0;
    int32_t m_id = -1;
    char m_ip[64] = {};
    int32_t m_port = 0;
    int32_t m_otherPort = 0;
    int32_t m_readTimeout = 120;
    int32_t m_writeTimeout = 120;
    char* m_wsProtocol = nullptr;
    WebSocketURL* m_wsUrl = nullptr;
    RawWebSocketClient* m_wsClient = nullptr;
    qbServer* m_server = nullptr;
    uint8_t* m_message = nullptr;
    int32_t m_messageCapacity = 0;
    int32_t m_messageLength = 0;
    bool m_messageText = false;
    std::set<uint32_t> m_multicastInterfaces;

private:
    // The text of the last sender's address (IPv6 address and scope) that
    // RecvFrom made.
    char m_senderText[64] = {};
    uint8_t m_senderAddress[16] = {};
    uint32_t m_senderScope = 0;
    bool m_senderKnown = false;

    // Hands one packet to the server or to DeliverPacket.
    // Both answer whether the server freed this client.
    bool HandOn(qbServer* server, uint8_t* packet, int32_t size, const int32_t* messageType);
    // Unpacks a range again and again, handing every packet on.
    bool UnpackAll(qbServer* server, uint8_t* begin, uint8_t* end, const int32_t* messageType);
};

// Cuts one packet from begin..end (both in/out); true with the packet.
bool UnpackZKE(qbSocket* socket, uint8_t** begin, uint8_t** end, uint8_t** packet, int32_t* size);
// A hex dump of the bytes through the console.
void DumpHex(CConsole* console, const uint8_t* bytes, int32_t size);
// The "-networkdebug" setting: received and written packets are dumped.
extern bool g_NetworkDebug;
// Grows a byte block to at least the size, at least doubling it (contents
// kept); false when the size cannot be had.
bool Socket_Grow(uint8_t** block, int32_t* capacity, int64_t size);
