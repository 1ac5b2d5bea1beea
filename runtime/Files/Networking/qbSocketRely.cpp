// Reliable UDP: building packets, sending with a pending entry, receiving
// with duplicate detection in a bounded list of peers, and the
// acknowledgement, resend and expiry timers.
#include "Networking/qbSocketRely.h"

#include "Buffer/Buffer_Manager.h"
#include "Buffer/IBuffer.h"
#include "Base/Debug_Console.h"
#include "MemoryManager.h"
#include "Networking/Network_Table.h"
#include "Networking/Sockets/qbSocketM.h"
#include "Networking/qbSocket.h"
#include "Support/Support_Digest.h"
#include "Timing.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <list>
#include <string>
#include <vector>

namespace {

struct RELY_Peer {
    std::string address;
    int32_t port;
    int32_t socketId;
    uint32_t ring[RELY_RING_SIZE];
    uint8_t acked;
    uint8_t write;
    int64_t lastAck;
    int64_t lastHeard;  // the last packet from the peer
};

struct RELY_Pending {
    uint32_t sequence;
    int32_t buffer;
    std::string host;         // as given, for resending
    std::string destination;  // the host's address text, for matching acknowledgements
    int32_t port;
    int32_t socketId;
    int64_t sent;
};

struct RelyState {
    uint32_t counter = 1;
    std::vector<RELY_Peer*> peers;    // at most RELY_MAX_PEERS
    std::list<RELY_Pending> pending;  // data packets not acknowledged yet
};
RelyState s_rely;

constexpr float kAckInterval = 1.0f;
constexpr float kResendInterval = 3.0f;

float SecondsSince(int64_t then) { return static_cast<float>(Timing_Time() - then) / 1000000.0f; }

uint32_t Word(const uint8_t* p) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}

int32_t PendingOf(const RELY_Peer& peer) { return (peer.write - peer.acked + RELY_RING_SIZE) % RELY_RING_SIZE; }

// A packet of the kind around the body in a new fast buffer; its index.
int32_t BuildPacket(uint8_t kind, const uint8_t* body, int32_t size, uint32_t* sequence) {
    *sequence = s_rely.counter++;
    const int32_t index = Buffer_Create(RELY_HEADER_SIZE + size, BUFFER_FAST, 1);
    IBuffer* buffer = Buffer_Get(index);
    uint8_t* p = buffer->m_pData;
    std::memset(p, 0, RELY_HEADER_SIZE);
    p[4] = kind;
    std::memcpy(p + 8, sequence, 4);
    if (size > 0) std::memcpy(p + RELY_HEADER_SIZE, body, static_cast<size_t>(size));
    const uint32_t crc = CRC32_Bytes(p + 4, RELY_HEADER_SIZE + size - 4);
    std::memcpy(p, &crc, 4);
    buffer->m_UsedSize = RELY_HEADER_SIZE + size;
    return index;
}

void AddPending(uint32_t sequence, int32_t buffer, const char* host, int32_t port, int32_t socketId) {
    char* resolved = Network_ResolveToString(host);
    s_rely.pending.push_back(RELY_Pending{sequence, buffer, host, resolved != nullptr ? resolved : host, port, socketId,
                                          Timing_Time()});
    MemoryManager::Free(resolved);
}

RELY_Peer* FindPeer(int32_t socketId, const char* address, int32_t port) {
    for (RELY_Peer* peer : s_rely.peers)
        if (peer->socketId == socketId && peer->port == port && peer->address == address) return peer;
    return nullptr;
}

// Sends the numbers received and not acknowledged yet, once: an
// acknowledgement is not kept for resending (a peer that missed it sends its
// packet again, and that is acknowledged again).
int32_t SendAcks(RELY_Peer& peer) {
    const int32_t count = PendingOf(peer);
    if (count <= 0) return 0;
    std::vector<uint8_t> numbers(static_cast<size_t>(count) * 4);
    for (int32_t i = 0, at = peer.acked; i < count; ++i, at = (at + 1) % RELY_RING_SIZE)
        std::memcpy(&numbers[static_cast<size_t>(i) * 4], &peer.ring[at], 4);
    uint32_t sequence;
    const int32_t packet = BuildPacket(RELY_KIND_ACK, numbers.data(), count * 4, &sequence);
    const int32_t result = RELY_SendRaw(peer.socketId, peer.address.c_str(), peer.port, packet, -1);
    Buffer_Delete(packet);
    peer.acked = peer.write;
    peer.lastAck = Timing_Time();
    return result;
}

// The sender's peer, made when new; with the list full, the peer heard from
// longest ago goes first (what it has not had acknowledged is acknowledged).
RELY_Peer* PeerOf(int32_t socketId, const char* address, int32_t port) {
    if (RELY_Peer* peer = FindPeer(socketId, address, port)) return peer;
    if (static_cast<int32_t>(s_rely.peers.size()) >= RELY_MAX_PEERS) {
        auto oldest = s_rely.peers.begin();
        for (auto it = s_rely.peers.begin(); it != s_rely.peers.end(); ++it)
            if ((*it)->lastHeard < (*oldest)->lastHeard) oldest = it;
        SendAcks(**oldest);
        delete *oldest;
        s_rely.peers.erase(oldest);
    }
    const int64_t now = Timing_Time();
    auto* peer = new RELY_Peer{address, port, socketId, {}, 0, 0, now, now};
    s_rely.peers.push_back(peer);
    return peer;
}

// Queues the number for the next acknowledgement.
void Remember(RELY_Peer& peer, uint32_t number) {
    peer.ring[peer.write] = number;
    peer.write = static_cast<uint8_t>((peer.write + 1) % RELY_RING_SIZE);
    // The ring would soon overwrite numbers not acknowledged yet.
    if (PendingOf(peer) >= RELY_EARLY_ACK) SendAcks(peer);
}

// Whether the number is new for the peer; records it. A number seen before
// is acknowledged again unless it waits for acknowledgement already.
bool RecordReceived(int32_t socketId, const char* address, int32_t port, uint32_t number) {
    // A new peer's ring is empty (zero-filled): its first packet is new,
    // whatever its number.
    const bool known = FindPeer(socketId, address, port) != nullptr;
    RELY_Peer* peer = PeerOf(socketId, address, port);
    peer->lastHeard = Timing_Time();
    if (known && std::find(std::begin(peer->ring), std::end(peer->ring), number) != std::end(peer->ring)) {
        LogConsole.Output("Already received packet %d from %s:%d\n", static_cast<int32_t>(number), address, port);
        bool waiting = false;
        for (int32_t i = 0, at = peer->acked; i < PendingOf(*peer) && !waiting; ++i, at = (at + 1) % RELY_RING_SIZE)
            waiting = peer->ring[at] == number;
        if (!waiting) Remember(*peer, number);
        return false;
    }
    Remember(*peer, number);
    return true;
}

void Release(const RELY_Pending& entry) { Buffer_Delete(entry.buffer); }

}  // namespace

int32_t RELY_SendRaw(int32_t socketId, const char* host, int32_t port, int32_t bufferIndex, int32_t size) {
    IBuffer* buffer = Buffer_Get(bufferIndex);
    qbSocket* socket = Network_SlotSocket(socketId);
    if (buffer == nullptr || socket == nullptr) return -1;
    if (size < 0) size = buffer->m_UsedSize;
    if (size > buffer->m_Size) return -1;
    return socket->SendUDP(host, port, buffer->m_pData, size, false);
}

int32_t RELY_Send(int32_t socketId, const char* host, int32_t port, int32_t bufferIndex, int32_t size) {
    IBuffer* source = Buffer_Get(bufferIndex);
    if (source == nullptr || size < 0 || size > source->m_Size) return -1;
    uint32_t sequence;
    const int32_t packet = BuildPacket(RELY_KIND_DATA, source->m_pData, size, &sequence);
    const int32_t result = RELY_SendRaw(socketId, host, port, packet, RELY_HEADER_SIZE + size);
    AddPending(sequence, packet, host, port, socketId);
    if (result > RELY_HEADER_SIZE || result < 0) return result - RELY_HEADER_SIZE;
    return -4;
}

uint8_t* RELY_Receive(int32_t socketId, uint8_t* datagram, int32_t size, const char* address, int32_t port) {
    // Data and acknowledgements carry a sequence number; a plain packet, and
    // one of a kind not known, is judged on its first 8 bytes.
    const uint8_t kind = size >= 8 ? datagram[4] : 0xFF;
    const int32_t header = size >= 8 && kind != RELY_KIND_DATA && kind != RELY_KIND_ACK ? 8 : RELY_HEADER_SIZE;
    if (size < header) {
        LogConsole.Output("RELY: damaged packet of %d bytes from %s:%d, discarding!\n", size, address, port);
        return nullptr;
    }
    if (CRC32_Bytes(datagram + 4, size - 4) != Word(datagram)) {
        LogConsole.Output("RELY: crc on incoming packet from %s:%d does not match, discarding!\n", address, port);
        return nullptr;
    }
    switch (kind) {
        case RELY_KIND_ACK: {
            if (!RecordReceived(socketId, address, port, Word(datagram + 8))) return nullptr;
            // An acknowledgement cancels only what this socket sent to the
            // peer it came from.
            for (int32_t i = 0; i < size / 4 - 3; ++i) {
                const uint32_t number = Word(datagram + RELY_HEADER_SIZE + 4 * i);
                for (auto it = s_rely.pending.begin(); it != s_rely.pending.end(); ++it) {
                    if (it->sequence != number || it->socketId != socketId || it->port != port ||
                        it->destination != address)
                        continue;
                    Release(*it);
                    s_rely.pending.erase(it);
                    break;
                }
            }
            return nullptr;
        }
        case RELY_KIND_DATA:
            return RecordReceived(socketId, address, port, Word(datagram + 8)) ? datagram + RELY_HEADER_SIZE : nullptr;
        case RELY_KIND_PLAIN: return datagram + 8;
        default:
            LogConsole.Output("RELY: malformed packet from %s:%d (unknown type).  discarding!\n", address, port);
            return nullptr;
    }
}

void RELY_Update() {
    for (RELY_Peer* peer : s_rely.peers)
        if (SecondsSince(peer->lastAck) > kAckInterval && PendingOf(*peer) >= 1) SendAcks(*peer);
    // A peer silent this long sends nothing that it has not had acknowledged.
    std::erase_if(s_rely.peers, [](RELY_Peer* peer) {
        if (SecondsSince(peer->lastHeard) <= static_cast<float>(RELY_PEER_EXPIRY) || PendingOf(*peer) != 0) return false;
        delete peer;
        return true;
    });
    while (!s_rely.pending.empty()) {
        RELY_Pending entry = std::move(s_rely.pending.front());
        if (SecondsSince(entry.sent) <= kResendInterval) {
            s_rely.pending.front() = std::move(entry);
            return;
        }
        s_rely.pending.pop_front();
        if (RELY_SendRaw(entry.socketId, entry.host.c_str(), entry.port, entry.buffer, -1) < 0) {
            Release(entry);
            continue;
        }
        entry.sent = Timing_Time();
        s_rely.pending.push_back(std::move(entry));
        return;
    }
}

void RELY_Reset() {
    for (RELY_Peer* peer : s_rely.peers) delete peer;
    for (const RELY_Pending& entry : s_rely.pending) Release(entry);
    s_rely = RelyState();
}

int32_t RELY_PendingCount() { return static_cast<int32_t>(s_rely.pending.size()); }
int32_t RELY_PeerCount() { return static_cast<int32_t>(s_rely.peers.size()); }
uint32_t RELY_NextSequence() { return s_rely.counter; }
