// Reliable UDP: framed sends of a socket with the reliable flag carry a
// CRC-32 and a sequence number and are sent again every 3 seconds until the
// receiver acknowledges them; receivers drop damaged packets and packets
// seen before, and acknowledge once a second (at once when a peer has 200
// unacknowledged). An acknowledgement is sent once and never again: a packet
// that arrives again is acknowledged again. Receivers know at most
// RELY_MAX_PEERS senders (a new one replaces the one heard from longest ago)
// and forget a sender not heard from for RELY_PEER_EXPIRY seconds. Main
// thread, under "SocketMutex".
#pragma once
#include <cstdint>

// RELY packet kinds.
enum : uint8_t { RELY_KIND_PLAIN = 0, RELY_KIND_DATA = 1, RELY_KIND_ACK = 2 };
constexpr int32_t RELY_HEADER_SIZE = 12;
constexpr int32_t RELY_RING_SIZE = 255;
// A peer with this many unacknowledged packets is acknowledged at once.
constexpr int32_t RELY_EARLY_ACK = 200;
constexpr int32_t RELY_MAX_PEERS = 256;
constexpr int32_t RELY_PEER_EXPIRY = 60;

// Payload bytes sent, or a negative value.
int32_t RELY_Send(int32_t socketId, const char* host, int32_t port, int32_t bufferIndex, int32_t size);
// The payload's start inside the datagram (it runs to the datagram's end),
// or null when the datagram is consumed.
uint8_t* RELY_Receive(int32_t socketId, uint8_t* datagram, int32_t size, const char* address, int32_t port);
// The acknowledgement and resend timers.
void RELY_Update();
int32_t RELY_SendRaw(int32_t socketId, const char* host, int32_t port, int32_t bufferIndex, int32_t size);
// Forgets every peer and pending packet and restarts the counter (tests,
// the end of the game).
void RELY_Reset();
// The pending packets, the senders known and the next sequence number (tests).
int32_t RELY_PendingCount();
int32_t RELY_PeerCount();
uint32_t RELY_NextSequence();
