// WebSocket pieces the socket layer uses: the parsed URL of a ws:// or wss://
// connect, the frame writer (masked client frames, unmasked server frames)
// and the client side of a connection over a transport stream (plain, or
// TLS in RawWebSocketClientSSLStream.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class qbSocket;

struct WebSocketURL {
    // Parses the text; throws std::invalid_argument ("Invalid WebSocket URL
    // '...'") when it is not a WebSocket URL.
    WebSocketURL(const char* text, bool secureByDefault);
    int32_t secure = 0;
    std::string host;
    uint16_t port = 80;
    std::string path = "/";
};

// The largest frame or message a client takes, and the largest opening
// answer (header and body); past either the client closes. So it does on a
// control frame longer than 125 bytes or fragmented.
constexpr uint64_t WEBSOCKET_CLIENT_LIMIT = 16u << 20;
constexpr uint64_t WEBSOCKET_ANSWER_LIMIT = 1u << 20;
// What one poll reads at most (the run of ReceiveMessage calls that ends in
// false): the rest waits for the next poll.
constexpr size_t WEBSOCKET_POLL_READ_LIMIT = 1u << 20;
// Bytes waiting to be written past which a message is refused and a ping
// gets no pong (the server is not reading).
constexpr size_t WEBSOCKET_SEND_LIMIT = 4u << 20;
constexpr size_t WEBSOCKET_PONG_LIMIT = 64u << 10;

// Writes one frame (FIN, opcode 1 for text else 2, masked when asked) into
// the output when it fits; the capacity becomes the frame's size either way.
// A mask comes from the system's random generator; false when it fails.
bool WebSocket_WriteFrame(uint8_t* output, int32_t* capacity, const void* payload, int32_t length, bool mask,
                          bool text);
// The same with any opcode (a pong is 10).
bool WebSocket_WriteFrameOp(uint8_t* output, int32_t* capacity, const void* payload, int32_t length, bool mask,
                            int32_t opcode);
// The "Sec-WebSocket-Accept" value for a key: base64 of the SHA-1 of the key
// and the protocol's GUID.
std::string WebSocket_AcceptFor(const std::string& key);

// The transport under a client: Connect answers 0 still working, 1 ready,
// 2 failed; Read and Write answer the bytes moved (Read: 0 or less, nothing,
// an error or closed; Write: 0 nothing taken now, less the stream is lost);
// HasData whether a Read would find bytes.
class RawWebSocketClientStream {
public:
    virtual ~RawWebSocketClientStream() = default;
    virtual int32_t Connect() = 0;
    virtual int32_t Read(void* buffer, int32_t size) = 0;
    virtual bool HasData() = 0;
    virtual int32_t Write(const void* bytes, int32_t size) = 0;
};

// The socket's bytes as they are (ws://); writes never wait.
class RawWebSocketClientPlainStream final : public RawWebSocketClientStream {
public:
    explicit RawWebSocketClientPlainStream(qbSocket* socket) : m_socket(socket) {}
    int32_t Connect() override { return 1; }
    int32_t Read(void* buffer, int32_t size) override;
    bool HasData() override;
    int32_t Write(const void* bytes, int32_t size) override;

private:
    qbSocket* m_socket;
};

// The client side of a WebSocket connection over a connected socket.
class RawWebSocketClient {
public:
    // Takes the stream (the caller's pointer is cleared); the protocol text
    // is the socket's and is not copied.
    RawWebSocketClient(int32_t socketId, const WebSocketURL& url, RawWebSocketClientStream** stream,
                       const char* protocol);
    virtual ~RawWebSocketClient();
    RawWebSocketClient(const RawWebSocketClient&) = delete;
    RawWebSocketClient& operator=(const RawWebSocketClient&) = delete;
    // One step of opening: 0 still opening, 1 open, 2 failed.
    virtual int32_t Connect();
    // Connect every 50 ms until it answers; 0 once the milliseconds (when 0
    // or more) have passed.
    virtual int32_t WaitForConnect(int32_t milliseconds);
    // Frames the message and writes what the stream takes; false when no
    // mask could be had, more than WEBSOCKET_SEND_LIMIT waits unwritten or
    // the client is closed (a lost stream closes it).
    virtual bool SendMessage(const void* bytes, int32_t length, bool text);
    // True with one whole message, valid until the next call. A run of calls
    // that ends in false is one poll, and reads at most
    // WEBSOCKET_POLL_READ_LIMIT bytes.
    virtual bool ReceiveMessage(const uint8_t** bytes, int32_t* length, bool* text);
    virtual bool IsClosed() const { return m_closed; }

private:
    // Cuts whole frames off the receive buffer; true when one completed a
    // message.
    bool DecodeFrames();
    // Reads up to 64 KiB behind the received bytes; the result of the read.
    int32_t ReadMore();
    // Drops the first bytes of the receive buffer, moving the rest forward.
    void Consume(size_t count);
    // Writes what the send buffer holds, dropping what was taken; a lost
    // stream closes the client.
    void Flush();
    // Logs the line and closes the client.
    void Refuse(const char* what, uint64_t size);
    int32_t SendOpening();
    int32_t ReadAnswer();

    int32_t m_socketId;
    int32_t m_secure;
    std::string m_host;
    uint16_t m_port;
    std::string m_path;
    RawWebSocketClientStream* m_stream;
    bool m_streamReady = false;
    bool m_requestSent = false;
    bool m_handshakeComplete = false;
    bool m_closed = false;
    const char* m_protocol;
    std::string m_key;
    std::vector<uint8_t> m_receive;
    size_t m_received = 0;
    std::vector<uint8_t> m_message;
    bool m_messageText = false;
    bool m_messageHandedOut = false;
    std::vector<uint8_t> m_send;
    // Whether a poll is under way (the last call answered a message) and
    // what it has read.
    bool m_polling = false;
    size_t m_polled = 0;
};
