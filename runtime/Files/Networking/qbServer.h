// Servers: a listening TCP, WebSocket or UDP endpoint. A stream server
// accepts clients up to a maximum, greets non-raw clients with
// "ZK:Studio-Connect" and takes their login packet, answers the HTTP upgrade
// of WebSocket clients and reads its clients every game step; a datagram
// server takes datagrams from anyone on its port. Clients of a server opened
// for the debugger link take no table slot and produce no events. Sends to
// clients never block: what a client does not take at once is queued and
// sent on by each pass.
#pragma once
#include <cstdint>

class qbSocket;
class qbSocketSet;

// The handshake between a non-raw client and its server: the greeting (18
// bytes with its zero), the 16-byte login (signature 1, signature 2, 16, 0),
// the 12-byte answer (signature 1, signature 2, 12) and the refusal.
constexpr char ZKE_GREETING[] = "ZK:Studio-Connect";
constexpr int32_t ZKE_GREETING_SIZE = 18;
constexpr uint32_t ZKE_LOGIN_SIG1 = 0x6E694C5Au;   // "ZLin"
constexpr uint32_t ZKE_LOGIN_SIG2 = 0x31B7E4C9u;
constexpr uint32_t ZKE_ANSWER_SIG1 = 0x6B4F415Au;  // "ZAOk"
constexpr uint32_t ZKE_ANSWER_SIG2 = 0x5C2D9A07u;
constexpr int32_t ZKE_LOGIN_SIZE = 16;
constexpr int32_t ZKE_ANSWER_SIZE = 12;
constexpr char ZKE_REFUSAL[] = "ZK:BYE";
constexpr int32_t ZKE_REFUSAL_SIZE = 6;

class qbServer {
public:
    static constexpr int32_t kDefaultMaxClients = 54;

    explicit qbServer(bool raw);
    ~qbServer();
    qbServer(const qbServer&) = delete;
    qbServer& operator=(const qbServer&) = delete;

    // 0, or a negative value when the server cannot listen.
    int32_t Open(int32_t type, int32_t port, int32_t maxClients, bool debugger);
    void SetId(int32_t id);
    bool RemoveClient(qbSocket* socket);
    // One service pass: accepts, reads clients, reports disconnects.
    void Process();
    // One packet of a client (or a datagram on the listening socket); true
    // when the client was dropped and freed.
    bool OnData(qbSocket* client, uint8_t* packet, int32_t size, const int32_t* messageType);
    // True when the client was dropped and freed.
    bool UpgradeWebSocket(qbSocket* client, const uint8_t* request, int32_t size);
    // Takes a connected descriptor as a new client, as an accept does: it is
    // refused past the maximum, else greeted or awaited as the server's kind
    // wants (an accept, and the fuzz target over a socket pair).
    void AddClient(int descriptor);
    // The port the listening socket is bound to (the system's choice when it
    // was opened on port 0, which its events keep reporting); -1 when it is
    // not open.
    int32_t BoundPort() const;

    qbSocket* m_listen = nullptr;
    qbSocketSet* m_set = nullptr;
    uint8_t* m_datagram = nullptr;
    int32_t m_datagramSize = 65536;
    int32_t m_debugBufferSize = 131072;
    int32_t m_id = -1;
    bool m_raw = false;
    int32_t m_type = 0;
    int32_t m_maxClients = kDefaultMaxClients;
    int32_t m_clientCount = 0;

private:
    void StreamPass();
    void DatagramPass();
    void Accept();
    // Sends on what waits in each client's queue.
    void SendQueued();
    // Drops every debugger client that has not presented the token within
    // DEBUG_TOKEN_WAIT of its accept.
    void DropSilentDebuggers();
    // Drops a client that failed its login or upgrade.
    void Drop(qbSocket* client);
};
