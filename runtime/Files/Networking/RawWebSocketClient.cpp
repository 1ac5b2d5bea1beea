// The WebSocket client: the opening request and the server's answer (whose
// accept value must match the key), masked frames out, frames in, and the
// plain stream over the socket. Frames, messages and the opening answer are
// bounded (WEBSOCKET_CLIENT_LIMIT, WEBSOCKET_ANSWER_LIMIT): past a bound the
// client logs one line and closes.
#include "Networking/RawWebSocketClient.h"

#include "Base/Debug_Console.h"
#include "Networking/qbSocket.h"
#include "Base/Run_Base64.h"
#include "Timing.h"

#include <openssl/rand.h>
#include <strings.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// Runs a WebSocket connection over a byte stream without waiting for the network, except in
// WaitForConnect. Connect is called repeatedly and gives 0 while under way, 1 when open and 2 on
// failure. Incoming bytes collect in m_receive, of which the first m_received are valid;
// DecodeFrames takes whole frames out and builds m_message. Outgoing frames queue in m_send and
// leave through Flush. Once m_closed is set, the client stops sending and decoding.
constexpr size_t kReadStep = 65536;

bool SameText(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// Strips spaces and tabs at both ends; text made of nothing else gives an empty string.
std::string Trim(const std::string& text) {
    const size_t from = text.find_first_not_of(" \t");
    if (from == std::string::npos) return {};
    return text.substr(from, text.find_last_not_of(" \t") - from + 1);
}

// The body length a refusing answer's header gives, or -1: the first line
// "Content-Length" (any case), spaces, ":", spaces, then only digits.
int64_t ContentLength(const std::string& header) {
    // The search starts at the first line end, which skips the status line. "Content-Length : 42"
    // gives 42, while "Content-Length: 42 bytes" is passed over because of the letters.
    static constexpr std::string_view kName = "content-length";
    for (size_t at = header.find("\r\n"); at != std::string::npos;) {
        at += 2;
        const size_t next = header.find("\r\n", at);
        const std::string_view line =
            std::string_view(header).substr(at, next == std::string::npos ? std::string_view::npos : next - at);
        at = next;
        // A line no longer than the name cannot hold a value, and the size test keeps the
        // comparison inside the line.
        if (line.size() <= kName.size() || strncasecmp(line.data(), kName.data(), kName.size()) != 0) continue;
        size_t i = line.find_first_not_of(' ', kName.size());
        if (i == std::string_view::npos || line[i] != ':') continue;
        i = line.find_first_not_of(' ', i + 1);
        if (i == std::string_view::npos) continue;
        const std::string_view value = line.substr(i);
        if (value.find_first_not_of("0123456789") != std::string_view::npos) continue;
        // More than nine digits is reported as the largest value, which keeps stoll from
        // overflowing and makes the caller refuse the answer.
        return value.size() > 9 ? INT64_MAX : std::stoll(std::string(value));
    }
    return -1;
}

}  // namespace

// ---------------------------------------------------------------------------
// The plain stream

int32_t RawWebSocketClientPlainStream::Read(void* buffer, int32_t size) {
    return m_socket->Recv(buffer, size, MSG_DONTWAIT);
}

bool RawWebSocketClientPlainStream::HasData() { return m_socket->BytesAvailable() > 0; }

// What the socket does not take at once stays in the client's send buffer.
int32_t RawWebSocketClientPlainStream::Write(const void* bytes, int32_t size) { return m_socket->SendSome(bytes, size); }

// ---------------------------------------------------------------------------
// The client

RawWebSocketClient::RawWebSocketClient(int32_t socketId, const WebSocketURL& url, RawWebSocketClientStream** stream,
                                       const char* protocol)
    : m_socketId(socketId),
      m_secure(url.secure),
      m_host(url.host),
      m_port(url.port),
      m_path(url.path),
      m_stream(*stream),
      m_protocol(protocol) {
    *stream = nullptr;
}

// The constructor took the stream over and set the caller's pointer to null, so the delete belongs
// here.
RawWebSocketClient::~RawWebSocketClient() { delete m_stream; }

void RawWebSocketClient::Refuse(const char* what, uint64_t size) {
    LogConsole.Output("Socket(%d): WebSocket %s of %llu bytes is over the limit, closing.\n", m_socketId, what,
                      static_cast<unsigned long long>(size));
    m_closed = true;
}

// Drops bytes from the front and moves the rest down: with 10 received and 6 consumed, the last 4
// move to the start. The count must not exceed m_received, and pointers into the buffer no longer
// fit their data afterwards.
void RawWebSocketClient::Consume(size_t count) {
    if (count == 0) return;
    std::memmove(m_receive.data(), m_receive.data() + count, m_received - count);
    m_received -= count;
}

int32_t RawWebSocketClient::ReadMore() {
    // Makes room for a full read behind the valid bytes, at least doubling so that a long message
    // does not resize on each read. With 1 byte held in 65536, the buffer grows to 131072. Growing
    // may move it, so pointers into m_receive have to be taken again.
    if (m_receive.size() < m_received + kReadStep) m_receive.resize(std::max(m_receive.size() * 2, m_received + kReadStep));
    const int32_t got = m_stream->Read(m_receive.data() + m_received, static_cast<int32_t>(kReadStep));
    if (got > 0) m_received += static_cast<size_t>(got);
    return got;
}

// Writes what the stream takes now and keeps the rest in order for a later call. A result of 0
// leaves the queue as it is.
void RawWebSocketClient::Flush() {
    if (m_send.empty() || m_closed) return;
    const int32_t wrote = m_stream->Write(m_send.data(), static_cast<int32_t>(m_send.size()));
    if (wrote > 0) m_send.erase(m_send.begin(), m_send.begin() + std::min<size_t>(static_cast<size_t>(wrote), m_send.size()));
    if (wrote < 0) {
        // The stream is lost: what waits will never leave.
        LogConsole.Output("Socket(%d): WebSocket write failed, closing.\n", m_socketId);
        m_closed = true;
    }
}

int32_t RawWebSocketClient::SendOpening() {
    uint8_t nonce[16];
    if (RAND_bytes(nonce, sizeof nonce) != 1) {
        LogConsole.Output("Socket(%d): Unable to make a WebSocket key.\n", m_socketId);
        return 2;
    }
    char key[32];
    // 16 bytes become 24 Base64 characters, which fit the array with their terminating zero. The
    // key is kept because the server's answer is checked against it.
    Base64_EncodeBytes(nonce, sizeof nonce, key, sizeof key);
    m_key = key;
    std::string request = "GET " + m_path + " HTTP/1.1\r\n";
    // Port 80 is the default and is left out; another port is written after the host.
    request += m_port == 80 ? "Host: " + m_host + "\r\n" : "Host: " + m_host + ":" + std::to_string(m_port) + "\r\n";
    request += "User-Agent: Zentrik\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n";
    request += "Sec-WebSocket-Key: " + m_key + "\r\nSec-WebSocket-Version: 13\r\n";
    if (m_protocol != nullptr) request += std::string("Sec-WebSocket-Protocol: ") + m_protocol + "\r\n";
    request += "\r\n";
    const int32_t wrote = m_stream->Write(request.data(), static_cast<int32_t>(request.size()));
    // The request does not go through m_send, so a partial write cannot be continued and counts as
    // failure.
    if (wrote < static_cast<int32_t>(request.size())) return 2;
    m_requestSent = true;
    return 0;
}

int32_t RawWebSocketClient::ReadAnswer() {
    if (!m_stream->HasData()) return 0;
    // A failed read is noted but not acted on yet, because bytes from earlier calls may already
    // hold a complete answer.
    const bool failed = ReadMore() <= 0;
    // Taken after ReadMore, which may have moved the buffer.
    const char* text = reinterpret_cast<const char*>(m_receive.data());
    const std::string_view received(text, m_received);
    const size_t end = received.find("\r\n\r\n");
    if (end == std::string_view::npos) {
        // Without this bound, a server that never ends its header would make the buffer grow
        // without end.
        if (m_received > WEBSOCKET_ANSWER_LIMIT) {
            Refuse("opening answer", m_received);
            return 2;
        }
        return failed ? 2 : 0;
    }
    const size_t headerSize = end + 4;
    // The header's lines after the status line, as name and value.
    std::vector<std::pair<std::string, std::string>> fields;
    const std::string header(text, end);
    const size_t statusEnd = header.find("\r\n");
    const std::string status = header.substr(0, statusEnd);
    for (size_t at = statusEnd; at != std::string::npos && at < header.size();) {
        at += 2;
        const size_t next = header.find("\r\n", at);
        const std::string line = header.substr(at, next == std::string::npos ? std::string::npos : next - at);
        const size_t colon = line.find(':');
        if (colon != std::string::npos) fields.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
        at = next;
    }
    if (received.compare(0, 12, "HTTP/1.1 101") == 0) {
        const std::string* accept = nullptr;
        for (const auto& [name, value] : fields)
            if (SameText(name, "Sec-WebSocket-Accept")) {
                accept = &value;
                break;
            }
        // The value has to match exactly; only the header's name is compared without regard to
        // case.
        if (accept == nullptr || *accept != WebSocket_AcceptFor(m_key)) {
            LogConsole.Output("Socket(%d): The server's Sec-WebSocket-Accept value is %s.\n", m_socketId,
                              accept == nullptr ? "missing" : "wrong");
            m_closed = true;
            return 2;
        }
        m_handshakeComplete = true;
        // Frames may arrive in the same read as the answer. They stay in the buffer, now at its
        // start, for DecodeFrames.
        Consume(headerSize);
        return 1;
    }
    // Any other answer fails once its explanation is in and logged.
    const int64_t bodySize = ContentLength(header);
    // A missing length counts as 0 in the sum. The last test bounds such an answer by what has
    // arrived.
    if (bodySize > static_cast<int64_t>(WEBSOCKET_ANSWER_LIMIT) ||
        headerSize + static_cast<uint64_t>(std::max<int64_t>(bodySize, 0)) > WEBSOCKET_ANSWER_LIMIT ||
        m_received > WEBSOCKET_ANSWER_LIMIT) {
        Refuse("opening answer", bodySize > 0 ? headerSize + static_cast<uint64_t>(bodySize) : m_received);
        return 2;
    }
    // Waits for the rest of the announced body, unless the stream has ended.
    if (bodySize >= 0 && m_received < headerSize + static_cast<size_t>(bodySize)) return failed ? 2 : 0;
    // With no length given, the body runs until the stream ends, so the failed read is what
    // completes it.
    if (bodySize < 0 && !failed) return 0;
    const size_t bodyEnd = bodySize >= 0 ? headerSize + static_cast<size_t>(bodySize) : m_received;
    LogConsole.Output("Socket(%d): %s\n", m_socketId, status.c_str());
    const std::string body(text + headerSize, bodyEnd - headerSize);
    for (size_t at = 0; at < body.size();) {
        const size_t next = body.find('\n', at);
        const std::string line = body.substr(at, next == std::string::npos ? std::string::npos : next - at);
        LogConsole.Output("Socket(%d): %s\n", m_socketId, line.c_str());
        if (next == std::string::npos) break;
        at = next + 1;
    }
    return 2;
}

// Carries on from the stage the last call reached: stream, request, then answer. The flags keep a
// finished stage from running again, so the request is sent once.
int32_t RawWebSocketClient::Connect() {
    if (m_closed) return 2;
    if (m_handshakeComplete) return 1;
    if (!m_streamReady) {
        const int32_t ready = m_stream->Connect();
        if (ready != 1) return ready;
        m_streamReady = true;
    }
    if (!m_requestSent && SendOpening() != 0) return 2;
    return ReadAnswer();
}

int32_t RawWebSocketClient::WaitForConnect(int32_t milliseconds) {
    const int64_t start = Timing_Time();
    for (;;) {
        const int32_t result = Connect();
        // The pause follows every attempt, including the one that settles the result.
        Timing_Sleep(50000);
        if (result != 0) return result;
        // Timing_Time is compared in thousandths of a millisecond: 200 ms is 200000. A negative
        // limit waits until there is a result, and 0 allows one attempt. Running out of time
        // returns 0, still connecting.
        if (milliseconds >= 0 && Timing_Time() - start >= static_cast<int64_t>(milliseconds) * 1000) return 0;
    }
}

// True means the frame was queued and the stream is still up, not that the bytes have left.
bool RawWebSocketClient::SendMessage(const void* bytes, int32_t length, bool text) {
    if (m_closed) return false;
    // Tests what already waits, without the new message, so the queue can pass the limit by one
    // frame.
    if (m_send.size() > WEBSOCKET_SEND_LIMIT) {
        LogConsole.Output("Socket(%d): %zu bytes wait unsent, refusing a WebSocket message.\n", m_socketId, m_send.size());
        return false;
    }
    int32_t size = 0;
    // The first call, without a destination, only works out the frame's size; the second one
    // writes it.
    WebSocket_WriteFrame(nullptr, &size, bytes, length, true, text);
    const size_t at = m_send.size();
    m_send.resize(at + static_cast<size_t>(size));
    if (!WebSocket_WriteFrame(m_send.data() + at, &size, bytes, length, true, text)) {
        // Takes the reserved space back, or the server would receive stray bytes between frames.
        m_send.resize(at);
        LogConsole.Output("Socket(%d): Unable to mask a WebSocket frame, nothing sent.\n", m_socketId);
        return false;
    }
    Flush();
    return !m_closed;
}

// Decodes whole frames from the start of m_receive until a message is complete or bytes run out. A
// frame that is only partly there stays in the buffer for the next call. It stops after one
// message because the next one would overwrite m_message.
bool RawWebSocketClient::DecodeFrames() {
    size_t at = 0;
    bool complete = false;
    while (!complete && !m_closed && m_received - at >= 2) {
        const uint8_t* p = m_receive.data() + at;
        const size_t left = m_received - at;
        const bool fin = (p[0] & 0x80) != 0, masked = (p[1] & 0x80) != 0;
        const int opcode = p[0] & 0x0F;
        size_t header = 2;
        uint64_t length = p[1] & 0x7F;
        if (length == 126) {
            if (left < 4) break;
            // Longer lengths follow in network byte order. The bytes 0x82 0x7E 0x01 0x00 are a
            // final binary frame of 256 bytes with a 4-byte header.
            length = (static_cast<uint64_t>(p[2]) << 8) | p[3];
            header = 4;
        } else if (length == 127) {
            if (left < 10) break;
            length = 0;
            for (int i = 0; i < 8; ++i) length = (length << 8) | p[2 + i];
            header = 10;
        }
        // Checked before waiting for the payload, so an oversized frame is refused from its header
        // instead of being collected. It also keeps the sum of header and length below from
        // overflowing.
        if (length > WEBSOCKET_CLIENT_LIMIT) {
            Refuse("frame", length);
            break;
        }
        // A control frame is whole and at most 125 bytes (RFC 6455 5.5).
        if (opcode >= 8 && (length > 125 || !fin)) {
            LogConsole.Output("Socket(%d): WebSocket control frame (opcode %d) of %llu bytes%s, closing.\n", m_socketId,
                              opcode, static_cast<unsigned long long>(length), fin ? "" : " without FIN");
            m_closed = true;
            break;
        }
        if (masked) header += 4;
        if (left < header + length) break;
        uint8_t* payload = m_receive.data() + at + header;
        const size_t n = static_cast<size_t>(length);
        // Unmasks in place, which must happen once per frame since a second pass would mask it
        // again. That holds because the frame is complete here and is then either consumed or the
        // client is closed.
        if (masked)
            for (size_t i = 0; i < n; ++i) payload[i] ^= p[header - 4 + (i & 3)];
        switch (opcode) {
            case 0:
            case 1:
            case 2:
                // Opcode 1 or 2 starts a new message and 0 continues it. "ab" without FIN, a ping,
                // then a continuation "cd" with FIN gives "abcd", because control frames leave
                // m_message alone.
                if (opcode != 0) {
                    m_messageText = opcode == 1;
                    m_message.clear();
                }
                // Many small fragments could pass the frame limit one by one, so the sum is
                // bounded too.
                if (m_message.size() + n > WEBSOCKET_CLIENT_LIMIT) {
                    Refuse("message", m_message.size() + n);
                    break;
                }
                m_message.insert(m_message.end(), payload, payload + n);
                complete = fin;
                break;
            case 8:
                // The code is optional, so fewer than two bytes means none was given. 0x03 0xE8
                // reads as 1000.
                if (n < 2) LogConsole.Output("WebSocket connection closed, no error.\n");
                else LogConsole.Output("WebSocket connection closed, error code %d.\n", (payload[0] << 8) | payload[1]);
                m_closed = true;
                // The close frame stays in the buffer.
                Consume(at);
                return false;
            case 9: {
                // A pong echoes the ping's data and is masked, as every
                // frame a client sends; it is written with the next flush.
                // A server that leaves what was sent unread gets no more.
                if (m_send.size() >= WEBSOCKET_PONG_LIMIT) break;
                int32_t size = 0;
                WebSocket_WriteFrameOp(nullptr, &size, payload, static_cast<int32_t>(n), true, 10);
                const size_t end = m_send.size();
                // Resizing m_send does not disturb the payload, which lies in m_receive.
                m_send.resize(end + static_cast<size_t>(size));
                if (!WebSocket_WriteFrameOp(m_send.data() + end, &size, payload, static_cast<int32_t>(n), true, 10))
                    m_send.resize(end);
                break;
            }
            case 10: break;
            default:
                LogConsole.Output("Unknown WebSocket opcode %d (header is 0x%x, length is %d)\n", opcode, p[0],
                                  static_cast<int32_t>(n));
                break;
        }
        at += header + n;
    }
    // The decoded frames are removed in one move after the loop, which keeps p and at valid while
    // it runs.
    Consume(at);
    return complete;
}

// Meant to be called until it returns false, which ends one poll. The bytes handed out belong to
// m_message and are valid until the next call.
bool RawWebSocketClient::ReceiveMessage(const uint8_t** bytes, int32_t* length, bool* text) {
    if (!m_handshakeComplete) {
        LogConsole.Output("WARNING: RawWebSocketClient::ReceiveMessage() called before handshake completed\n");
        return false;
    }
    // Cleared only after a message was handed out, so the fragments of an unfinished one survive
    // between calls.
    if (m_messageHandedOut) {
        m_message.clear();
        m_messageHandedOut = false;
    }
    // The count of bytes read carries over from one message to the next and starts again after a
    // false. A busy server therefore cannot keep the caller's loop running without end.
    if (!m_polling) {
        m_polling = true;
        m_polled = 0;
    }
    const auto endPoll = [&]() {
        m_polling = false;
        return false;
    };
    Flush();
    for (;;) {
        if (m_closed) return endPoll();
        // Decoding comes before reading, because frames may be left from the opening answer or
        // from the read that brought the previous message.
        const bool complete = DecodeFrames();
        Flush();  // the pongs the frames asked for
        if (complete) {
            *bytes = m_message.data();
            *length = static_cast<int32_t>(m_message.size());
            *text = m_messageText;
            m_messageHandedOut = true;
            return true;
        }
        // The limit is tested before a read, so a poll may pass it by part of one read. What is
        // left waits for the next poll.
        if (m_closed || m_polled >= WEBSOCKET_POLL_READ_LIMIT || !m_stream->HasData()) return endPoll();
        const int32_t got = ReadMore();
        // Data was reported as waiting, so a read that brings nothing is taken as the end of the
        // stream.
        if (got <= 0) {
            m_closed = true;
            return endPoll();
        }
        m_polled += static_cast<size_t>(got);
    }
}
