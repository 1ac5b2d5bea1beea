// WebSocket pieces the socket layer uses: the parsed URL of a ws:// or wss://
// connect, the frame writer (masked client frames, unmasked server frames)
// and the client side of a connection.
#pragma once
#include <cstdint>
#include <string>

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

// Writes one frame (FIN, opcode 1 for text else 2, masked when asked) into
// the output when it fits; the capacity becomes the frame's size either way.
bool WebSocket_WriteFrame(uint8_t* output, int32_t* capacity, const void* payload, int32_t length, bool mask,
                          bool text);

// The client side of a WebSocket connection over a connected socket.
class RawWebSocketClient {
public:
    RawWebSocketClient(int32_t socketId, const WebSocketURL& url, qbSocket* socket, const char* protocol);
    virtual ~RawWebSocketClient();
    // 0 still opening, 1 open, 2 failed.
    virtual int32_t Connect();
    virtual int32_t WaitForConnect(int32_t milliseconds);
    virtual bool SendMessage(const void* bytes, int32_t length, bool text);
    // True with one whole message, valid until the next call.
    virtual bool ReceiveMessage(const uint8_t** bytes, int32_t* length, bool* text);
    virtual bool IsClosed() const;

private:
    int32_t m_socketId;
};
