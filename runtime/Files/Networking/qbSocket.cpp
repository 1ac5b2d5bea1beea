// The socket object and its packets: construction and release, cutting
// received bytes into packets, reading streams and datagrams, the
// server-side WebSocket frame reader, delivering a packet as a data event and
// the send paths.
//   ---- The object
//   ---- Unpacking
//   ---- Reading
//   ---- Server-side WebSocket frames
//   ---- Delivering and sending
#include "Networking/qbSocket.h"

#include "Buffer/Buffer_Manager.h"
#include "Buffer/IBuffer.h"
#include "Base/Debug_Console.h"
#include "MemoryManager.h"
#include "Networking/Network_Table.h"
#include "Networking/RawWebSocketClient.h"
#include "Networking/Sockets/qbSocketM.h"
#include "Networking/qbServer.h"
#include "Networking/qbSocketRely.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>

// While set, DeliverPacket and SendPacket dump their payload to the log as hex; SendUDP and
// SendWebSocket do not look at it.
bool g_NetworkDebug = false;

namespace {

// Copied byte by byte because a header can start at any offset in a read, where a direct 32-bit
// load could be misaligned. The word is taken in the machine's own byte order, as PutWord writes
// it.
uint32_t Word(const uint8_t* p) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}

void PutWord(uint8_t* p, uint32_t w) { std::memcpy(p, &w, 4); }

// Whether the bytes (fewer than a header) are the start of a framed or a
// debugger header.
bool BeginsHeader(const uint8_t* p, int64_t length) {
    // Compares only as many bytes as there are, up to the first two words: 3 bytes are checked
    // against the first 3 of each header, 10 bytes against the first 8. The third word is a length
    // and can't be checked. No bytes at all match.
    for (const uint32_t magic : {ZKE_MAGIC, ZKE_DEBUG_MAGIC}) {
        const uint32_t words[2] = {magic, magic == ZKE_MAGIC ? ZKE_HEADER_SIZE : ZKE_DEBUG_HEADER_SIZE};
        uint8_t header[8];
        std::memcpy(header, words, sizeof header);
        if (std::memcmp(p, header, static_cast<size_t>(std::min<int64_t>(length, 8))) == 0) return true;
    }
    return false;
}

// The third word counts the payload alone, without these 12 bytes; UnpackZKE adds them back when
// it works out where the packet ends.
void WriteHeader(uint8_t* p, int32_t n) {
    PutWord(p, ZKE_MAGIC);
    PutWord(p + 4, ZKE_HEADER_SIZE);
    PutWord(p + 8, static_cast<uint32_t>(n));
}

constexpr int32_t kMessageText = SOCKET_MESSAGE_TEXT;
constexpr int32_t kMessageBinary = SOCKET_MESSAGE_BINARY;

}  // namespace

// Makes the block hold at least size bytes and leaves it untouched when it already does. A
// capacity of 4096 asked for 5000 becomes 8192, asked for 20000 becomes 20000. The block may move,
// so pointers into it must be taken again afterwards. False, with nothing changed, when the size
// does not fit in an int32_t.
bool Socket_Grow(uint8_t** block, int32_t* capacity, int64_t size) {
    if (size <= *capacity) return true;
    if (size > 0x7FFFFFFF) return false;
    // Doubling keeps a packet that arrives in many reads from being copied
    // once per read.
    const int64_t doubled = std::min<int64_t>(2 * static_cast<int64_t>(*capacity), 0x7FFFFFFF);
    const int64_t length = std::max(size, doubled);
    void* grown = *block;
    MemoryManager::SetLength(&grown, static_cast<size_t>(length), __FILE__, __LINE__);
    *block = static_cast<uint8_t*>(grown);
    *capacity = static_cast<int32_t>(length);
    return true;
}

// ---------------------------------------------------------------------------
// The object

qbSocket::qbSocket(int32_t type) : m_type(type) { Network_LastError = 0; }

// Without the receive buffer, ReadStream takes nothing from the descriptor, as it returns at once
// while m_receive is null.
qbSocket::qbSocket(int descriptor, int32_t type, bool receiveBuffer) : m_descriptor(descriptor), m_type(type) {
    Network_LastError = 0;
    if (receiveBuffer) AllocReceiveBuffer(4096);
}

// Packets handed to a server or to DeliverPacket can point into m_receive, m_carry or m_message,
// so none of them may be used once the socket is deleted.
qbSocket::~qbSocket() {
    DropWebSocketClient();
    MemoryManager::Free(m_receive);
    MemoryManager::Free(m_send);
    MemoryManager::Free(m_packetCopy);
    MemoryManager::Free(m_carry);
    MemoryManager::Free(m_frameCarry);
    MemoryManager::Free(m_message);
    MemoryManager::Free(m_outgoing);
    delete m_debugBuffer;
    MemoryManager::Free(m_wsProtocol);
    delete m_wsUrl;
    Close();
    m_multicastInterfaces.clear();
}

// Unlike Socket_Grow this discards the old contents, so it must not be called between a read and
// the unpacking of its bytes.
void qbSocket::AllocReceiveBuffer(int32_t size) {
    MemoryManager::Free(m_receive);
    m_receive = static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<size_t>(size), __FILE__, __LINE__, true));
    m_receiveCapacity = size;
}

// ---------------------------------------------------------------------------
// Unpacking

bool UnpackZKE(qbSocket* s, uint8_t** begin, uint8_t** end, uint8_t** packet, int32_t* size) {
    // A peer being dropped has nothing more unpacked.
    if (s->m_overLimit) {
        *begin = *end;
        return false;
    }
    // begin and end are both input and output. When a packet is cut they bracket the bytes behind
    // it, which may now lie in m_carry and no longer in the caller's buffer, so the caller must go
    // on with the changed pair. When false is returned they are equal.
    uint8_t* start = *begin;
    int64_t length = *end - *begin;
    if (s->m_carryLength != 0) {
        const int64_t combined = static_cast<int64_t>(s->m_carryLength) + length;
        if (!Socket_Grow(&s->m_carry, &s->m_carryCapacity, combined)) {
            s->m_carryLength = 0;
            *begin = *end;
            return false;
        }
        // The new bytes join those left from earlier reads: 5 carried and 20 read are parsed as 25
        // from the start of m_carry. The carry length is then zeroed, because whatever is still
        // incomplete is stored again at the end.
        if (length > 0) std::memmove(s->m_carry + s->m_carryLength, start, static_cast<size_t>(length));
        s->m_carryLength = 0;
        start = s->m_carry;
        length = combined;
    }
    uint8_t* const stop = start + length;
    const bool datagram = Socket_IsDatagram(s->m_type);
    const auto produce = [&](uint8_t* at, int64_t n, uint8_t* next) {
        *packet = at;
        *size = static_cast<int32_t>(n);
        *begin = next;
        *end = stop;
        return true;
    };
    bool carry = false;
    // The login has no packet header, so exactly 16 bytes are cut. Of 40 bytes read, 24 stay for
    // the next call, which looks at m_state afresh and so cuts them by the state OnData has left.
    if (s->m_server != nullptr && s->m_state == SOCKET_STATE_LOGIN) {
        if (length >= 16) return produce(start, 16, start + 16);
        carry = true;
    } else if (s->m_server != nullptr && s->m_state == SOCKET_STATE_UPGRADE) {
        return produce(start, length, stop);
    } else if (Socket_IsStream(s->m_type) && s->m_raw) {
        // A raw stream has no packet bounds: whatever one read brought is the packet, so its size
        // depends on how the bytes arrived.
        if (length >= 1) return produce(start, length, stop);
        *begin = stop;
        return false;
    } else if (length >= 12) {
        const uint32_t magic = Word(start), header = Word(start + 4), third = Word(start + 8);
        // Sizes are compared in 64 bits; a debugger total below its own
        // header is malformed.
        const bool framed = magic == ZKE_MAGIC && header == ZKE_HEADER_SIZE;
        // The lower bound also keeps the loop in UnpackAll moving: a total of 0 would yield an
        // empty packet over and over without advancing begin.
        const bool debug = magic == ZKE_DEBUG_MAGIC && header == ZKE_DEBUG_HEADER_SIZE && third >= ZKE_DEBUG_HEADER_SIZE;
        // The two headers count differently. A framed header with 100 in its third word announces
        // 112 bytes, while a debugger header's third word is already the total.
        const int64_t announced = framed ? 12 + static_cast<int64_t>(third) : static_cast<int64_t>(third);
        // Datagrams are exempt because they have arrived whole and nothing is held while waiting
        // for more. A packet of exactly the limit still passes.
        if ((framed || debug) && !datagram && announced > s->m_packetLimit) {
            // Waiting for it would hold the bytes of a packet the socket will
            // never take: the peer goes (its reader acts on the flag).
            LogConsole.Output("Socket(%d): a packet of %lld bytes is over the limit of %lld, dropping the peer.\n",
                              s->m_id, static_cast<long long>(announced), static_cast<long long>(s->m_packetLimit));
            s->m_overLimit = true;
            s->m_carryLength = 0;
            *begin = stop;
            *end = stop;
            return false;
        }
        if (framed) {
            // The packet starts behind its header. With 30 bytes and a third word of 10, the
            // packet is the 10 bytes at offset 12 and 8 bytes remain for the next call.
            if (length >= 12 + static_cast<int64_t>(third)) return produce(start + 12, third, start + 12 + third);
        } else if (debug) {
            // A debugger packet keeps its header, unlike a framed one, so its receiver sees the
            // bytes from the magic on.
            if (length >= static_cast<int64_t>(third)) return produce(start, third, start + third);
        } else if (datagram) {
            return produce(start, length, stop);
        } else if (Socket_IsStream(s->m_type)) {
            LogConsole.Output(
                "WARNING: Discarding malformed data on socket %d - are you mixing raw/non-raw network APIs?\n",
                s->m_id);
            *begin = stop;
            *end = stop;
            return false;
        }
        // Here the header is good but the packet's end has not come. A stream keeps the bytes
        // until it does; a datagram can't be completed by a later one, so it is handed on as it
        // is, header included.
        carry = !datagram;
        if (datagram) return produce(start, length, stop);
    } else {
        // A datagram is one packet whatever its length, an empty one too.
        if (datagram) return produce(start, length, stop);
        // Stream bytes too few for a header wait for the rest only while
        // they can still begin one; stray bytes would spoil the packet that
        // follows them.
        if (Socket_IsStream(s->m_type) && !BeginsHeader(start, length)) {
            LogConsole.Output(
                "WARNING: Discarding malformed data on socket %d - are you mixing raw/non-raw network APIs?\n",
                s->m_id);
            *begin = stop;
            *end = stop;
            return false;
        }
        carry = true;
    }
    if (carry && length >= 1) {
        // Bytes already at the start of m_carry only need their length restored. A tail behind a
        // packet cut from m_carry lies inside that same block, so the move must allow overlap;
        // such a tail always fits, so Socket_Grow does not move the block under it.
        if (start != s->m_carry) {
            if (!Socket_Grow(&s->m_carry, &s->m_carryCapacity, length)) {
                *begin = stop;
                return false;
            }
            std::memmove(s->m_carry, start, static_cast<size_t>(length));
        }
        s->m_carryLength = static_cast<int32_t>(length);
    }
    *begin = stop;
    *end = stop;
    return false;
}

// ---------------------------------------------------------------------------
// Reading

bool qbSocket::HandOn(qbServer* server, uint8_t* packet, int32_t size, const int32_t* messageType) {
    // True means the server has deleted this socket. Without a server the packet becomes a data
    // event and the socket lives on.
    if (server != nullptr) return server->OnData(this, packet, size, messageType);
    DeliverPacket(size, packet, messageType);
    return false;
}

// After true the caller must return without reading a member. False only says the bytes are used
// up or carried: the caller still has to check m_overLimit, which ends the loop in the same way.
bool qbSocket::UnpackAll(qbServer* server, uint8_t* begin, uint8_t* end, const int32_t* messageType) {
    uint8_t* packet = nullptr;
    int32_t size = 0;
    // A server frees a client whose login or upgrade fails: it is then
    // gone and is not read on.
    while (UnpackZKE(this, &begin, &end, &packet, &size))
        if (HandOn(server, packet, size, messageType)) return true;
    return false;
}

// Returns 0 when there was nothing to read. A WebSocket client of our own takes whole messages
// from m_wsClient, other sockets read the descriptor, and clients of a WebSocket server have their
// frames decoded before packets are cut.
int32_t qbSocket::ReadStream(qbServer* server) {
    // A peer whose header announced too large a packet: an accepted client
    // goes as if it had closed, a socket of its own is closed.
    const auto overLimit = [&]() {
        if (m_server != nullptr) return static_cast<int32_t>(SOCKET_READ_GONE);
        Close();
        return static_cast<int32_t>(SOCKET_READ_OK);
    };
    if (Socket_IsWebSocket(m_type) && m_server == nullptr) {
        if (m_wsClient == nullptr) return 0;
        const uint8_t* bytes = nullptr;
        int32_t size = 0;
        bool text = false;
        if (!m_wsClient->ReceiveMessage(&bytes, &size, &text)) return 0;
        do {
            uint8_t* begin = const_cast<uint8_t*>(bytes);
            uint8_t* end = begin + size;
            uint8_t* packet = nullptr;
            int32_t length = 0;
            const int32_t type = text ? kMessageText : kMessageBinary;
            if (UnpackZKE(this, &begin, &end, &packet, &length)) {
                if (HandOn(server, packet, length, &type)) return SOCKET_READ_FREED;
            } else if (m_overLimit) {
                return overLimit();
            } else {
                LogConsole.Output("Got a WebSocket message, but UnpackZKE() didn't like it, dropping!\n");
            }
        } while (m_wsClient != nullptr && m_wsClient->ReceiveMessage(&bytes, &size, &text));
        return SOCKET_READ_OK;
    }
    const int32_t waiting = BytesAvailable();
    if (waiting <= 0 || m_receive == nullptr) return 0;
    int64_t read = 0;
    for (int32_t a = waiting; a > 0; a = BytesAvailable()) {
        // Reserves room beyond what is waiting so that later turns seldom grow the buffer: 5000
        // bytes waiting on an empty 4096-byte buffer make it 21384. If it can't grow, the bytes
        // read so far are still processed.
        if (m_receiveCapacity - read < a && !Socket_Grow(&m_receive, &m_receiveCapacity, read + a + 16384)) break;
        const int32_t want = static_cast<int32_t>(std::min<int64_t>(m_receiveCapacity - read, a));
        const int32_t got = Recv(m_receive + read, want, MSG_DONTWAIT);
        if (got < 1) break;
        read += got;
        // Everything that was reported waiting has been taken. Stopping here leaves later arrivals
        // for the next call, so a steady sender can't hold the loop.
        if (got == a) break;
    }
    if (read == 0) return 0;
    uint8_t* begin = m_receive;
    uint8_t* end = m_receive + read;
    if (m_server == nullptr || m_type != eSocketType_ws) {
        if (UnpackAll(server, begin, end, nullptr)) return SOCKET_READ_FREED;
        return m_overLimit ? overLimit() : SOCKET_READ_OK;
    }
    // Two layers are undone here: frames give messages, and UnpackAll cuts packets out of each
    // message. A framed packet may span several messages, since m_carry outlives the call.
    for (;;) {
        uint8_t* message = nullptr;
        int32_t size = 0;
        bool text = false;
        const WsFrames got = ReadWebSocketFrames(&begin, &end, &message, &size, &text);
        if (got == WsFrames::Drop) return SOCKET_READ_GONE;
        if (got == WsFrames::None) break;
        const int32_t type = text ? kMessageText : kMessageBinary;
        if (UnpackAll(server, message, message + size, &type)) return SOCKET_READ_FREED;
        if (m_overLimit) return SOCKET_READ_GONE;
    }
    // The pongs the frames asked for go out together.
    FlushOutgoing();
    return SOCKET_READ_OK;
}

void qbSocket::ReadDatagrams() {
    // The buffer holds the largest datagram there can be, so a datagram is
    // received without asking its size first; one call per datagram, until
    // the call would block. An empty datagram is received (and consumed)
    // like any other.
    if (m_receiveCapacity < SOCKET_DATAGRAM_CAPACITY && !Socket_Grow(&m_receive, &m_receiveCapacity, SOCKET_DATAGRAM_CAPACITY)) return;
    for (;;) {
        const char* from = nullptr;
        int32_t port = 0;
        // With MSG_TRUNC the result is the datagram's real length even when the buffer was too
        // small, so a cut datagram shows as got above m_receiveCapacity and is not taken for a
        // whole one.
        const int32_t got = RecvFrom(m_receive, m_receiveCapacity, MSG_DONTWAIT | MSG_TRUNC, &from, &port);
        if (got < 0) return;
        // The sender is stored before delivery, cut if need be to leave room for the zero. An
        // empty datagram updates it too, though it produces no event.
        const size_t length = std::min(std::strlen(from), sizeof m_ip - 1);
        std::memcpy(m_ip, from, length);
        m_ip[length] = '\0';
        m_port = port;
        if (got == 0) continue;
        if (got > m_receiveCapacity) {
            LogConsole.Output("Socket(%d): dropping a datagram of %d bytes, over the largest there can be.\n", m_id, got);
            continue;
        }
        uint8_t* begin = m_receive;
        uint8_t* end = m_receive + got;
        if (m_reliable) {
            // Only begin is replaced while end stays, so the result has to point into the datagram
            // just received. Null means there is nothing to deliver from it.
            begin = RELY_Receive(m_id, m_receive, got, m_ip, port);
            if (begin == nullptr) continue;
        }
        uint8_t* packet = nullptr;
        int32_t size = 0;
        if (UnpackZKE(this, &begin, &end, &packet, &size)) DeliverPacket(size, packet, nullptr);
        else LogConsole.Output("Got a UDP packet, but UnpackZKE() didn't like it, dropping!\n");
    }
}

// ---------------------------------------------------------------------------
// Server-side WebSocket frames

WsFrames qbSocket::ReadWebSocketFrames(uint8_t** begin, uint8_t** end, uint8_t** message, int32_t* size, bool* text) {
    // Before the upgrade is done the bytes are the HTTP request and not frames, so they pass
    // through as a single message.
    if (m_type != eSocketType_ws || m_state == SOCKET_STATE_UPGRADE) {
        if (*end - *begin < 1) return WsFrames::None;
        *message = *begin;
        *size = static_cast<int32_t>(*end - *begin);
        *text = m_messageText;
        *begin = *end;
        return WsFrames::Message;
    }
    uint8_t* p = *begin;
    int64_t left = *end - *begin;
    if (m_frameCarryLength != 0) {
        const int64_t combined = static_cast<int64_t>(m_frameCarryLength) + left;
        // Losing bytes here would lose the frame boundaries for good, so the client is dropped
        // when they can't be kept.
        if (!Socket_Grow(&m_frameCarry, &m_frameCarryCapacity, combined)) return WsFrames::Drop;
        if (left > 0) std::memmove(m_frameCarry + m_frameCarryLength, p, static_cast<size_t>(left));
        m_frameCarryLength = 0;
        p = m_frameCarry;
        left = combined;
        *begin = p;
        *end = p + left;
    }
    const auto oversize = [&](uint64_t n) {
        LogConsole.Output("Socket(%d): WebSocket frame or message of %llu bytes is over the limit, dropping the client.\n",
                          m_id, static_cast<unsigned long long>(n));
        *begin = *end;
        return WsFrames::Drop;
    };
    while (left > 0) {
        // The breaks out of this loop for want of bytes lead to the carry at the end. The frame's
        // header is then decoded again from its first byte on the next read.
        if (left < 2) break;
        const uint8_t b0 = p[0], b1 = p[1];
        const int opcode = b0 & 0x0F;
        const bool fin = (b0 & 0x80) != 0, masked = (b1 & 0x80) != 0;
        int64_t header = 2;
        uint64_t length = b1 & 0x7F;
        if (length == 126) {
            if (left < 4) break;
            // Lengths are big-endian: the bytes 0x01 0x2C give 300.
            length = (static_cast<uint64_t>(p[2]) << 8) | p[3];
            header = 4;
        } else if (length == 127) {
            if (left < 10) break;
            length = 0;
            for (int i = 0; i < 8; ++i) length = (length << 8) | p[2 + i];
            header = 10;
        }
        // Checked before the payload has arrived, so an oversized frame is never waited for. It
        // also keeps a 64-bit length from turning negative in the signed comparison below.
        if (length > SOCKET_WS_LIMIT) return oversize(length);
        // A control frame is whole and at most 125 bytes (RFC 6455 5.5).
        if (opcode >= 8 && (length > 125 || !fin)) {
            LogConsole.Output("Socket(%d): WebSocket control frame (opcode %d) of %llu bytes%s, dropping the client.\n",
                              m_id, opcode, static_cast<unsigned long long>(length), fin ? "" : " without FIN");
            *begin = *end;
            return WsFrames::Drop;
        }
        if (masked) header += 4;
        // The frame must be whole before its payload is touched. Unmasking works in place, and a
        // partly unmasked frame put in the carry would be XORed a second time on the next read.
        if (left < header + static_cast<int64_t>(length)) break;
        uint8_t* payload = p + header;
        const int32_t n = static_cast<int32_t>(length);
        // The four key bytes stand directly before the payload and repeat over it: payload byte 5
        // uses key byte 1.
        if (masked)
            for (int32_t i = 0; i < n; ++i) payload[i] ^= p[header - 4 + (i & 3)];
        uint8_t* const next = payload + n;
        left -= header + n;
        p = next;
        switch (opcode) {
            case 0:
            case 1:
            case 2: {
                // A continuation frame (opcode 0) leaves the kind alone, so a fragmented message
                // keeps that of its first frame.
                if (opcode == 1) m_messageText = true;
                if (opcode == 2) m_messageText = false;
                // An unfragmented message is returned where it lies, without a copy, and any
                // unfinished fragments before it are forgotten.
                if (fin && opcode != 0) {
                    *message = payload;
                    *size = n;
                    *text = m_messageText;
                    m_messageLength = 0;
                    *begin = next;
                    return WsFrames::Message;
                }
                // A first fragment starts m_message over and a continuation appends. A text
                // fragment of 100 bytes and a final continuation of 50 go to offsets 0 and 100 and
                // return 150 bytes.
                const int64_t at = opcode == 0 ? m_messageLength : 0;
                // Each frame passed the limit by itself; this bounds their sum.
                if (static_cast<uint64_t>(at + n) > SOCKET_WS_LIMIT) return oversize(static_cast<uint64_t>(at + n));
                Socket_Grow(&m_message, &m_messageCapacity, at + n);
                if (n > 0) std::memcpy(m_message + at, payload, static_cast<size_t>(n));
                m_messageLength = static_cast<int32_t>(at + n);
                if (fin) {
                    *message = m_message;
                    *size = m_messageLength;
                    *text = m_messageText;
                    // Only the length is reset. The caller's pointer into m_message holds until
                    // the next fragment is stored, so the message must be dealt with before the
                    // next call.
                    m_messageLength = 0;
                    *begin = next;
                    return WsFrames::Message;
                }
                break;
            }
            case 8:
                // The close code is the first two payload bytes, big-endian: 0x03 0xE8 is 1000.
                if (n >= 2) LogConsole.Output("Socket(%d): Connection closed, error code %d.\n", m_id, (payload[0] << 8) | payload[1]);
                else LogConsole.Output("Socket(%d): Connection closed, no error.\n", m_id);
                *begin = next;
                return WsFrames::None;
            case 9: {
                // Queued, and sent when the read is done; a peer that leaves
                // its pongs unread gets none past the queue's limit.
                uint8_t pong[2 + 125];
                // The control frame check above holds n to 125, which needs no extended length, so
                // two header bytes and the payload fit in pong. The payload goes back unchanged
                // under opcode 10, the pong.
                int32_t capacity = sizeof pong;
                if (WebSocket_WriteFrameOp(pong, &capacity, payload, n, false, 10)) QueueOutgoing(pong, capacity);
                break;
            }
            case 10: break;
            default:
                LogConsole.Output("Socket(%d): Unknown WebSocket opcode %d (header is 0x%x, length is %d)\n", m_id, opcode,
                                  b0, static_cast<int32_t>(left + header + n));
                *begin = *end;
                return WsFrames::None;
        }
        *begin = next;
    }
    if (left > 0) {
        if (!Socket_Grow(&m_frameCarry, &m_frameCarryCapacity, left)) return WsFrames::Drop;
        // The tail may already lie in m_frameCarry, behind frames cut from it, so the ranges can
        // overlap.
        std::memmove(m_frameCarry, p, static_cast<size_t>(left));
        m_frameCarryLength = static_cast<int32_t>(left);
    }
    *begin = *end;
    return WsFrames::None;
}

// ---------------------------------------------------------------------------
// Delivering and sending

void DumpHex(CConsole* console, const uint8_t* bytes, int32_t size) {
    for (int32_t row = 0; row < size; row += 16) {
        // The last row may be short: 20 bytes give a row of 16 and one of 4.
        const int32_t n = std::min(16, size - row);
        console->Output("%08x :: ", row);
        for (int32_t i = 0; i < n; ++i) console->Output(" %02x", bytes[row + i]);
        console->Output("\t");
        for (int32_t i = 0; i < n; ++i) {
            // Kept unsigned, since std::isalnum is undefined for negative values other than EOF.
            const uint8_t c = bytes[row + i];
            console->Output(" %c", std::isalnum(c) ? c : '.');
        }
        console->Output("\n");
    }
}

// The packet is copied into a new buffer and the event names that buffer by index, so the receive
// memory can be reused as soon as this returns. Without a buffer the packet is dropped and no
// event is posted; an empty packet still posts one.
void qbSocket::DeliverPacket(int32_t size, const uint8_t* packet, const int32_t* messageType) {
    if (packet == nullptr) packet = m_receive;
    if (g_NetworkDebug) {
        LogConsole.Output("RCV : ");
        DumpHex(&LogConsole, packet, size);
    }
    const int32_t index = Buffer_Create(size, BUFFER_FIXED, 1);
    IBuffer* buffer = Buffer_Get(index);
    if (buffer == nullptr) return;
    if (size > 0) std::memcpy(buffer->m_pData, packet, static_cast<size_t>(size));
    // The bytes were copied in directly, so the used size has to be set by hand.
    buffer->m_UsedSize = size;
    Network_PostDataEvent(m_id, index, size, messageType);
}

bool qbSocket::QueueOutgoing(const void* bytes, int32_t size) {
    if (size <= 0) return true;
    // Tests what already waits and not the new total, so one message may carry the queue past the
    // limit and only the next is refused. A message is queued whole or not at all.
    if (m_outgoingLength > SOCKET_SEND_QUEUE_LIMIT) return false;
    if (!Socket_Grow(&m_outgoing, &m_outgoingCapacity, static_cast<int64_t>(m_outgoingLength) + size)) return false;
    std::memcpy(m_outgoing + m_outgoingLength, bytes, static_cast<size_t>(size));
    m_outgoingLength += size;
    return true;
}

// True does not mean the queue is empty, only that the connection has not failed. With 1000 bytes
// queued and 400 taken, the other 600 move to the front and wait for the next call.
bool qbSocket::FlushOutgoing() {
    if (m_outgoingLength == 0) return true;
    const int32_t sent = SendSome(m_outgoing, m_outgoingLength);
    if (sent < 0) {
        // The connection failed: its reader sees the peer gone.
        m_outgoingLength = 0;
        return false;
    }
    m_outgoingLength -= sent;
    if (sent > 0 && m_outgoingLength > 0) std::memmove(m_outgoing, m_outgoing + sent, static_cast<size_t>(m_outgoingLength));
    return true;
}

int32_t qbSocket::SendPacket(const void* payload, int32_t n) {
    if (n < 0) return -1;
    if (g_NetworkDebug) {
        LogConsole.Output("WRI : ");
        DumpHex(&LogConsole, static_cast<const uint8_t*>(payload), n);
    }
    // The sum is made in 64 bits, so a payload too near the int32_t maximum fails here, before n +
    // 12 below could overflow. Header and payload share one block and go out in a single Send.
    if (!Socket_Grow(&m_send, &m_sendCapacity, static_cast<int64_t>(n) + 12)) return -1;
    WriteHeader(m_send, n);
    if (n > 0) std::memcpy(m_send + 12, payload, static_cast<size_t>(n));
    return Send(m_send, n + 12);
}

int32_t qbSocket::SendUDP(const char* host, int32_t port, const void* payload, int32_t n, bool framed) {
    if (n < 0) return -1;
    const int64_t total = framed ? static_cast<int64_t>(n) + 12 : n;
    if (!Socket_Grow(&m_send, &m_sendCapacity, total)) return -1;
    uint8_t* at = m_send;
    if (framed) WriteHeader(at, n), at += 12;
    if (n > 0) std::memcpy(at, payload, static_cast<size_t>(n));
    const int32_t result = SendTo(host, port, m_send, static_cast<int32_t>(total));
    if (result < 0) return result;
    // SendTo gives 0 on success. The caller gets the bytes put on the wire, so a framed payload of
    // 100 returns 112.
    if (result > 0) return -1;  // the host could not be resolved
    return static_cast<int32_t>(total);
}

int32_t qbSocket::SendWebSocket(const void* payload, int32_t n, bool framed, bool text) {
    if (n < 0 || (m_server == nullptr && m_wsClient == nullptr)) return -1;
    const uint8_t* message = static_cast<const uint8_t*>(payload);
    int32_t length = n;
    uint8_t* block = nullptr;
    if (framed) {
        // The framed message needs a block of its own, because m_send is where the WebSocket frame
        // around it is written.
        block = static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<size_t>(n) + 12, __FILE__, __LINE__, false));
        WriteHeader(block, n);
        if (n > 0) std::memcpy(block + 12, payload, static_cast<size_t>(n));
        message = block;
        length = n + 12;
    }
    bool ok;
    if (m_server != nullptr) {
        int32_t capacity = m_sendCapacity;
        // When m_send is too small the first call fails and leaves the needed size in capacity;
        // the block is grown to that and the frame written again. On success capacity is the
        // frame's length, which Send must accept in full.
        if (!WebSocket_WriteFrame(m_send, &capacity, message, length, false, text)) {
            Socket_Grow(&m_send, &m_sendCapacity, capacity);
            WebSocket_WriteFrame(m_send, &capacity, message, length, false, text);
        }
        ok = Send(m_send, capacity) == capacity;
    } else {
        ok = m_wsClient->SendMessage(message, length, text);
    }
    MemoryManager::Free(block);
    // Reports the payload size without either header, unlike SendUDP, which counts its 12 bytes.
    return ok ? n : -1;
}
