// The system socket layer: the select set that servers and connects wait on,
// name resolution and address texts, the list of multicast-capable
// interfaces, the error code of the layer and the network availability test.
// Every socket is an IPv6 socket that also carries IPv4.
#pragma once
#include <cstdint>
#include <set>
#include <sys/select.h>

class qbSocket;
struct ssl_ctx_st;
struct sockaddr;
struct sockaddr_in6;

class qbSocketSet {
public:
    static constexpr int32_t kMaxSockets = 64;
    void Init();
    // False when the set is full or the descriptor is 1024 or more.
    bool Add(qbSocket* socket, bool read, bool write, bool except);
    bool Remove(qbSocket* socket);
    // select over the registered descriptors; a negative time-out waits
    // without limit, 0 only polls.
    int32_t Select(int32_t milliseconds);
    bool IsReady(int32_t position) const;
    int32_t Count() const { return m_count; }
    qbSocket* Get(int32_t position) const {
        return position >= 0 && position < m_count ? m_sockets[position] : nullptr;
    }

private:
    fd_set m_read{}, m_readResult{};
    int32_t m_readCount = 0;
    fd_set m_write{}, m_writeResult{};
    int32_t m_writeCount = 0;
    fd_set m_except{}, m_exceptResult{};
    int32_t m_exceptCount = 0;
    qbSocket* m_sockets[kMaxSockets] = {};
    int32_t m_count = 0;
};

// The layer's last code: the resolver's result or the TCP connect's outcome.
extern int32_t Network_LastError;

// A new 28-byte IPv6 address (port 0) owned by the caller (free with
// MemoryManager::Free), or null.
sockaddr_in6* Network_Resolve(const char* host);
// The same into the caller's address; false (nothing resolved) on failure.
bool Network_ResolveInto(const char* host, sockaddr_in6* address);
// A new address text (64 bytes, MemoryManager block), or null.
char* Network_ResolveToString(const char* host);
bool SockAddrToString(const sockaddr* address, char* text, int32_t size);

int32_t Network_InitInterfaces();
bool Network_RefreshInterfaces();
const std::set<uint32_t>& Network_GetInterfaces();
std::set<uint32_t> Network_EnumerateInterfaces();
// Whether the interface list has been read.
bool Network_InterfacesRead();

// 2 when the internet can be reached, else 0; one entry per connection-attempt
// mode of os_is_network_connected.
int32_t Network_ConnectedStatus(int32_t attempt);

// The bind address of script sockets and servers: the unspecified address,
// or 127.0.0.1 (IPv4-mapped) under ZENTRIK_NETWORK_LOOPBACK=1; a debugger
// server always binds 127.0.0.1.
void Network_BindAddress(sockaddr_in6* address, int32_t port, bool debugger);
bool Network_LoopbackOnly();

// A new TLS client context (TLS 1.2 or later, the system's trusted
// certificates, verifySSLCertificateChainApple as its check), or null after
// "Unable to create SSL_CTX." and the library's errors in the log.
ssl_ctx_st* Network_CreateTLSContext();
// Logs and clears the TLS library's queued errors, one line each.
void Network_PrintTLSErrors();
