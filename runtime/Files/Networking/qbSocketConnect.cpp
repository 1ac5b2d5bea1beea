// Connecting a socket and the connection handshake: the synchronous and
// asynchronous connect, the WebSocket client's opening, the two handshake
// steps with a server (greeting, then login and answer) and the per-step
// progress of asynchronous connects, which ends in exactly one type-4 event.
#include "Base/Debug_Console.h"
#include "MemoryManager.h"
#include "Networking/Network_Table.h"
#include "Networking/RawWebSocketClient.h"
#include "Networking/RawWebSocketClientSSLStream.h"
#include "Networking/qbServer.h"
#include "Networking/qbSocket.h"
#include "Timing.h"

#include <cstring>
#include <stdexcept>

namespace {

// Timing_Time counts microseconds and the setting is in milliseconds. The division drops the
// remainder: with a setting of 4000, 4,000,999 elapsed gives 4000 and is still in time, while
// 4,001,000 gives 4001 and is too late.
bool TimedOut(int64_t start) { return (Timing_Time() - start) / 1000 > g_network_connect_timeout; }

// Obtains exactly n bytes: 1 while waiting, 0 on a wrong size, 2 with them.
int32_t Obtain(qbSocket* s, uint8_t* out, int32_t n) {
    if (!Socket_IsWebSocket(s->m_type)) {
        // Too few bytes are left unread in the socket, so a greeting or answer arriving in pieces
        // is taken whole by a later call.
        if (s->BytesAvailable() < n) return 1;
        return s->Recv(out, n, 0) == n ? 2 : 0;
    }
    const uint8_t* bytes = nullptr;
    int32_t size = 0;
    bool text = false;
    if (s->m_wsClient == nullptr || !s->m_wsClient->ReceiveMessage(&bytes, &size, &text)) return 1;
    // A message keeps its boundaries, so one of another length can't be completed by waiting and
    // counts as a wrong format.
    if (size != n) return 0;
    std::memcpy(out, bytes, static_cast<size_t>(n));
    return 2;
}

uint32_t Word(const uint8_t* p) {
    uint32_t w;
    // Copied instead of cast because p may be unaligned; the word is in the machine's byte order.
    std::memcpy(&w, p, 4);
    return w;
}

}  // namespace

int32_t ProcessZKEHandshakeData1(qbSocket* s) {
    uint8_t greeting[ZKE_GREETING_SIZE];
    const int32_t got = Obtain(s, greeting, ZKE_GREETING_SIZE);
    // Waiting (1) and a wrong size (0) go up unchanged; the login is sent only after a whole
    // greeting that matches.
    if (got != 2) return got;
    if (std::memcmp(greeting, ZKE_GREETING, ZKE_GREETING_SIZE) != 0) return 0;
    const uint32_t login[4] = {ZKE_LOGIN_SIG1, ZKE_LOGIN_SIG2, static_cast<uint32_t>(ZKE_LOGIN_SIZE), 0};
    // The login travels as one unframed binary message, without the 12-byte packet header, just as
    // the stream branch sends it bare.
    if (Socket_IsWebSocket(s->m_type)) s->SendWebSocket(login, ZKE_LOGIN_SIZE, false, false);
    else s->Send(login, ZKE_LOGIN_SIZE);
    return 2;
}

int32_t ProcessZKEHandshakeData2(qbSocket* s) {
    uint8_t answer[ZKE_ANSWER_SIZE];
    const int32_t got = Obtain(s, answer, ZKE_ANSWER_SIZE);
    // Only waiting returns early here; a wrong size goes on to the failure log below.
    if (got == 1) return 1;
    if (got == 2 && Word(answer) == ZKE_ANSWER_SIG1 && Word(answer + 4) == ZKE_ANSWER_SIG2 &&
        Word(answer + 8) == static_cast<uint32_t>(ZKE_ANSWER_SIZE)) {
        LogConsole.Output("ProcessZKEHandshakeData2 returning true %d\n", s->m_id);
        return 2;
    }
    // Without a whole answer the array may be unset or partly filled, so it is cleared before its
    // words are logged.
    if (got != 2) std::memset(answer, 0, sizeof answer);
    LogConsole.Output("ProcessZKEHandshakeData2 failed SIG1 %d SIG2 %d Size %d\n", static_cast<int32_t>(Word(answer)),
                      static_cast<int32_t>(Word(answer + 4)), static_cast<int32_t>(Word(answer + 8)));
    return 0;
}

// Leaves m_wsConnecting alone; callers giving up on a connect clear it themselves. The null
// pointer is what Obtain and UpdateConnection test for.
void qbSocket::DropWebSocketClient() {
    delete m_wsClient;
    m_wsClient = nullptr;
}

// Needs the m_wsUrl that ConnectWrap has parsed. It only begins the opening: WaitForConnect or
// UpdateConnection carries it on while m_wsConnecting is set.
void qbSocket::StartWebSocketClient() {
    DropWebSocketClient();
    RawWebSocketClientStream* stream = nullptr;
    if (m_wsUrl->secure) stream = new RawWebSocketClientSSLStream(this, m_wsUrl->host.c_str());
    else stream = new RawWebSocketClientPlainStream(this);
    m_wsClient = new RawWebSocketClient(m_id, *m_wsUrl, &stream, m_wsProtocol);
    m_wsConnecting = true;
}

// Returns 0 or a negative result. With asynchronous connects 0 means only that the connect has
// begun, and UpdateConnection posts the outcome; otherwise the call returns once the WebSocket
// opening and the handshake are through.
int32_t qbSocket::ConnectWrap(const char* text, int32_t port, bool handshake) {
    const char* host = text;
    if (Socket_IsWebSocket(m_type)) {
        WebSocketURL* url = nullptr;
        // The new URL is parsed before the old one is deleted, so text that can't be parsed leaves
        // m_wsUrl as it was.
        try {
            url = new WebSocketURL(text, m_type == eSocketType_wss);
        } catch (const std::exception&) {
            LogConsole.Output("Unable to parse WebSocket URL '%s'\n", text);
            return -1;
        }
        delete m_wsUrl;
        m_wsUrl = url;
        if (m_type == eSocketType_wss && !url->secure) {
            LogConsole.Output("Socket type is eSocketType_wss, but URL (%s) is insecure - upgrading to wss://\n", text);
            url->secure = 1;
            // Only port 80 is moved along with the upgrade; a URL with port 8080 keeps it.
            if (url->port == 80) url->port = 443;
        }
        // Applied after the upgrade, so a port passed by the caller wins over both the URL's port
        // and the change to 443.
        if (port != 0) url->port = static_cast<uint16_t>(port);
        // Points into the string owned by m_wsUrl, so that object has to outlive the uses of host
        // below.
        host = url->host.c_str();
        port = url->port;
    }
    m_handshakeWanted = m_handshakeAllowed = handshake;
    m_connectStart = Timing_Time();
    const int32_t r = Connect(host, port);
    if (r != 0) {
        LogConsole.Output("Socket ConnectWrap failed error:%d\n", r < 1 ? r : -1);
        // Callers see failures as negative numbers: -3 stays -3, while a positive 5 becomes -1.
        return r < 1 ? r : -1;
    }
    if (g_network_async_connect) {
        LogConsole.Output("ConnectWrap with g_network_async_connect setting handshake state to %d %d\n", handshake ? 1 : 0,
                          m_id);
        return 0;
    }
    if (Socket_IsWebSocket(m_type)) {
        StartWebSocketClient();
        LogConsole.Output("Socket(%d): Waiting for synchronous connection to %s to complete...\n", m_id, host);
        int32_t result = 0;
        while (result == 0) {
            // The open gives up once the time-out is reached.
            if (Timing_Time() >= m_connectStart + int64_t{g_network_connect_timeout} * 1000) {
                m_wsConnecting = false;
                DropWebSocketClient();
                Close();
                return -1;
            }
            result = m_wsClient->WaitForConnect(50);
            // Servers keep being processed while this call holds up the main thread; the handshake
            // loop below does the same.
            Network_ProcessServers();
        }
        m_wsConnecting = false;
        if (result != 1) {
            DropWebSocketClient();
            Close();
            return -1;
        }
    }
    if (handshake) {
        m_handshakeState = 0;
        // The loop has no deadline of its own; the time-outs inside ProcessZKEHandshake end it
        // with 0.
        for (;;) {
            const int32_t step = ProcessZKEHandshake();
            if (step == 2) break;
            if (step == 0) {
                DropWebSocketClient();
                m_wsConnecting = false;
                Close();
                return -1;
            }
            Network_ProcessServers();
        }
    }
    LogConsole.Output("Socket(%d): Synchronous connection completed\n", m_descriptor);
    return 0;
}

// Advances by at most one state per call: 0 starts the clock, 1 awaits the greeting, 3 awaits the
// answer. Returns 1 to be called again, 2 when done and 0 on failure, so a successful handshake
// takes at least three calls. Closing the socket is left to the caller.
int32_t qbSocket::ProcessZKEHandshake() {
    switch (m_handshakeState) {
        case 0:
            m_handshakeStart = Timing_Time();
            // A handshake that is not allowed counts as done, so the connect succeeds without any
            // exchange.
            if (!m_handshakeAllowed) {
                LogConsole.Output("ProcessZKEHandshake shouldn't happen %d\n", m_id);
                return 2;
            }
            LogConsole.Output("Starting ZKE handshake for socket(%d) at t=%lld\n", m_id,
                              static_cast<long long>(m_handshakeStart));
            m_handshakeState = 1;
            return 1;
        case 1: {
            const int32_t r = ProcessZKEHandshakeData1(this);
            if (r == 0) {
                LogConsole.Output("Socket(%d): Handshake step 1 failed (format mismatch).\n", m_id);
                return 0;
            }
            if (r == 2) {
                LogConsole.Output("Socket(%d): Handshake step 1 completed.\n", m_id);
                // The clock restarts, giving the answer a full time-out of its own however long
                // the greeting took. It also keeps the check below from failing a step that has
                // just completed.
                m_handshakeStart = Timing_Time();
                m_handshakeState = 3;
            }
            if (TimedOut(m_handshakeStart)) {
                LogConsole.Output("Socket(%d): Handshake step 1 timed out (start=%lld, now=%lld).\n", m_id,
                                  static_cast<long long>(m_handshakeStart), static_cast<long long>(Timing_Time()));
                return 0;
            }
            return 1;
        }
        case 3: {
            const int32_t r = ProcessZKEHandshakeData2(this);
            // The result is looked at before the clock, so an answer that is already here counts
            // even after the time-out.
            if (r == 2) {
                LogConsole.Output("Socket(%d): Handshake completed.\n", m_id);
                return 2;
            }
            if (r == 0) {
                LogConsole.Output("Socket(%d): Handshake step 2 failed (format mismatch).\n", m_id);
                return 0;
            }
            if (TimedOut(m_handshakeStart)) {
                LogConsole.Output("Socket(%d): Handshake step 2 timed out (start=%lld, now=%lld).\n", m_id,
                                  static_cast<long long>(m_handshakeStart), static_cast<long long>(Timing_Time()));
                return 0;
            }
            return 1;
        }
        default: return 1;
    }
}

// Runs up to three stages in order: connect, WebSocket opening, handshake. A stage that finishes
// sets the next one's flag, and the next block picks it up within the same call.
void qbSocket::UpdateConnection() {
    // The clock is read only while a connect is under way.
    const bool timedOut = (m_connectPending || m_wsConnecting) && TimedOut(m_connectStart);
    // Each failure ends the connect; the flags then make sure no later stage
    // posts a second result.
    if (m_connectPending) {
        const int32_t r = CheckConnect();
        // A connect found complete goes on even when it is late; only one still waiting is ended
        // by the time-out.
        if (r == 0 && !timedOut) return;
        m_connectPending = false;
        if (r <= 0) {
            if (r == 0)
                LogConsole.Output("Socket(%d): Socket connection timed out (start=%lld, now=%lld)\n", m_id,
                                  static_cast<long long>(m_connectStart), static_cast<long long>(Timing_Time()));
            Close();
            Network_PostConnectResult(m_id, false);
            return;
        }
        if (Socket_IsWebSocket(m_type)) {
            // Sets m_wsConnecting, so the block below makes its first attempt at once. Both stages
            // are timed from m_connectStart: with a limit of 4000 ms, a connect that took 3000
            // leaves 1000 for the opening.
            StartWebSocketClient();
        } else if (m_handshakeWanted) {
            m_handshakeState = 0;
            m_handshakePending = true;
        } else {
            Network_PostConnectResult(m_id, true);
        }
    }
    if (m_wsConnecting) {
        // A missing client is treated as 2, a failure, so the connect still gets its result
        // instead of waiting on nothing.
        const int32_t s = m_wsClient != nullptr ? m_wsClient->Connect() : 2;
        if (s == 0 && !timedOut) return;
        if (s != 1) {
            if (s == 0)
                LogConsole.Output("Socket(%d): WebSocket connection timed out (start=%lld, now=%lld)\n", m_id,
                                  static_cast<long long>(m_connectStart), static_cast<long long>(Timing_Time()));
            DropWebSocketClient();
            m_wsConnecting = false;
            Network_PostConnectResult(m_id, false);
            return;
        }
        m_wsConnecting = false;
        if (m_handshakeWanted) {
            m_handshakeState = 0;
            m_handshakePending = true;
        } else {
            Network_PostConnectResult(m_id, true);
        }
    }
    if (m_handshakePending) {
        // A result of 1 changes nothing here: m_handshakePending stays set and the next call
        // continues from m_handshakeState.
        const int32_t r = ProcessZKEHandshake();
        if (r == 2) {
            m_handshakePending = false;
            Network_PostConnectResult(m_id, true);
        } else if (r == 0) {
            DropWebSocketClient();
            m_wsConnecting = false;
            Close();
            m_handshakePending = false;
            Network_PostConnectResult(m_id, false);
        }
    }
}
