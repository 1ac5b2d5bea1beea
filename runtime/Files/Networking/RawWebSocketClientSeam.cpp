// Stands in until the WebSocket client exists: opening logs one line and
// fails, so a ws:// or wss:// connect reports failure; nothing is sent or
// received.
#include "Networking/RawWebSocketClient.h"

#include "Debug/Debug_Console.h"

RawWebSocketClient::RawWebSocketClient(int32_t socketId, const WebSocketURL&, qbSocket*, const char*)
    : m_socketId(socketId) {}

RawWebSocketClient::~RawWebSocketClient() = default;

int32_t RawWebSocketClient::Connect() {
    LogConsole.Output("Socket(%d): WebSocket client connections are not available.\n", m_socketId);
    return 2;
}

int32_t RawWebSocketClient::WaitForConnect(int32_t) { return Connect(); }
bool RawWebSocketClient::SendMessage(const void*, int32_t, bool) { return false; }
bool RawWebSocketClient::ReceiveMessage(const uint8_t**, int32_t*, bool*) { return false; }
bool RawWebSocketClient::IsClosed() const { return true; }
