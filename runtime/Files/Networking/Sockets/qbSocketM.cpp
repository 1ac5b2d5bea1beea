// The system socket layer under qbSocket: creating and configuring
// descriptors, bind, listen, accept, receive and send, the TCP connect,
// time-outs, name resolution and address texts, broadcast and IPv6 multicast
// on FF02::1, the interface list, the select set and network availability.
//   ---- The select set
//   ---- Names and addresses
//   ---- Descriptors
//   ---- Connecting
//   ---- Broadcast, multicast and interfaces
//   ---- Availability and the bind address
#include "Networking/Sockets/qbSocketM.h"

#include "Base/VM_ExecError.h"
#include "Base/Debug_Console.h"
#include "IO/iPad/SystemServices.h"
#include "MemoryManager.h"
#include "Networking/Network_Table.h"
#include "Networking/qbSocket.h"
#include "Base/GameFile.h"
#include "Timing.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// Does the system-call work of qbSocket on Linux, along with the name, address and interface
// helpers it needs. Create opens IPv6 descriptors that also carry IPv4, so Network_ResolveInto
// gives IPv4 hosts as mapped IPv6 addresses. Connect starts without blocking, then waits in a
// qbSocketSet or leaves the end of the attempt to CheckConnect. Accepted clients send through
// SendSome and a queue, other sockets directly. Failures come back as return codes, some of them
// also in Network_LastError, which all sockets share, as they do the interface list in
// s_interfaces.
int32_t Network_LastError = 0;

namespace {

// The flag tells a machine without usable interfaces from a list that was not read yet, as the set
// is empty in both cases.
struct InterfaceState {
    std::set<uint32_t> list;
    int64_t nextRead = 0;  // whole seconds of the system clock
    bool read = false;
};
InterfaceState s_interfaces;

// Without this flag a send to a connection the peer has closed raises SIGPIPE, which by default
// ends the process.
constexpr int kSendFlags = MSG_NOSIGNAL;

// 1500 becomes 1 second and 500000 microseconds. Negative values become zero, which as a socket
// time-out means waiting without limit and in a select means not waiting at all.
timeval Milliseconds(int32_t ms) {
    timeval t{};
    if (ms < 0) ms = 0;
    t.tv_sec = ms / 1000;
    t.tv_usec = static_cast<suseconds_t>(ms % 1000) * 1000;
    return t;
}

}  // namespace

// ---------------------------------------------------------------------------
// The select set

void qbSocketSet::Init() {
    FD_ZERO(&m_read);
    FD_ZERO(&m_write);
    FD_ZERO(&m_except);
    m_readCount = m_writeCount = m_exceptCount = 0;
    // The old pointers in m_sockets may stay, as the code here reads only the entries below
    // m_count.
    m_count = 0;
}

// A descriptor of FD_SETSIZE or more would set a bit outside the fd_set, so it is refused along
// with closed sockets and a full set. Nothing has changed when the answer is false.
bool qbSocketSet::Add(qbSocket* socket, bool read, bool write, bool except) {
    const int fd = socket->m_descriptor;
    if (m_count >= kMaxSockets || fd < 0 || fd >= FD_SETSIZE) return false;
    if (read) FD_SET(fd, &m_read), ++m_readCount;
    if (write) FD_SET(fd, &m_write), ++m_writeCount;
    if (except) FD_SET(fd, &m_except), ++m_exceptCount;
    m_sockets[m_count++] = socket;
    return true;
}

// Call this before the socket is closed: Close sets the descriptor to -1, and the bits and counts
// of the old one could then no longer be found and taken back.
bool qbSocketSet::Remove(qbSocket* socket) {
    int32_t position = 0;
    while (position < m_count && m_sockets[position] != socket) ++position;
    if (position == m_count) return false;
    const int fd = socket->m_descriptor;
    if (fd >= 0 && fd < FD_SETSIZE) {
        if (FD_ISSET(fd, &m_read)) FD_CLR(fd, &m_read), --m_readCount;
        if (FD_ISSET(fd, &m_write)) FD_CLR(fd, &m_write), --m_writeCount;
        if (FD_ISSET(fd, &m_except)) FD_CLR(fd, &m_except), --m_exceptCount;
    }
    // The last entry fills the gap, so positions change: removing B from A, B, C, D leaves A, D,
    // C. A loop over positions has to look at the same position again after a removal.
    m_sockets[position] = m_sockets[--m_count];
    m_sockets[m_count] = nullptr;
    return true;
}

int32_t qbSocketSet::Select(int32_t milliseconds) {
    // select overwrites the sets it is given, so it works on copies and the registered sets stay
    // valid for the next call.
    m_readResult = m_read;
    m_writeResult = m_write;
    m_exceptResult = m_except;
    timeval wait = Milliseconds(milliseconds);
    // Sets without members are passed as null. Negative milliseconds wait without limit and 0 only
    // polls; the answer is the number of ready bits, 0 when time ran out, or -1 for an error.
    return select(FD_SETSIZE, m_readCount > 0 ? &m_readResult : nullptr, m_writeCount > 0 ? &m_writeResult : nullptr,
                  m_exceptCount > 0 ? &m_exceptResult : nullptr, milliseconds < 0 ? nullptr : &wait);
}

// Reads the outcome of the last Select, so it means something only after one that answered more
// than 0. With no read members the result set was not given to select, hence the test of the
// count.
bool qbSocketSet::IsReady(int32_t position) const {
    if (position < 0 || position >= m_count || m_readCount <= 0) return false;
    const int fd = m_sockets[position]->m_descriptor;
    return fd >= 0 && fd < FD_SETSIZE && FD_ISSET(fd, &m_readResult);
}

// ---------------------------------------------------------------------------
// Names and addresses

namespace {

// Naming one socket type gives one entry per address, where no type would list each address
// several times. On success the caller frees the list with freeaddrinfo.
int Lookup(const char* host, addrinfo** found) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_ADDRCONFIG;
    int result = getaddrinfo(host, nullptr, &hints, found);
    // glibc does not count loopback as configured: a machine with only
    // loopback answers nothing with the hint.
    if (result != 0 && (hints.ai_flags & AI_ADDRCONFIG)) {
        hints.ai_flags = 0;
        result = getaddrinfo(host, nullptr, &hints, found);
    }
    return result;
}

}  // namespace

// Fills the address with port 0, which the callers here set afterwards. A false answer leaves the
// resolver's error in Network_LastError.
bool Network_ResolveInto(const char* host, sockaddr_in6* address) {
    std::memset(address, 0, sizeof *address);
    address->sin6_family = AF_INET6;
    const char* text = host == nullptr ? "" : host;
    if (std::strcmp(text, "localhost") == 0) text = "127.0.0.1";
    // A plain numeric text is its own answer: no resolver and no allocation
    // (SendTo resolves every datagram). The result is the resolver's.
    in_addr v4address;
    if (inet_pton(AF_INET, text, &v4address) == 1) {
        address->sin6_addr.s6_addr[10] = 0xFF;
        address->sin6_addr.s6_addr[11] = 0xFF;
        std::memcpy(&address->sin6_addr.s6_addr[12], &v4address, 4);
        Network_LastError = 0;
        return true;
    }
    // A text with a scope, such as "fe80::1%2", is not accepted here and goes on to the resolver.
    if (inet_pton(AF_INET6, text, &address->sin6_addr) == 1) {
        Network_LastError = 0;
        return true;
    }
    addrinfo* found = nullptr;
    const int result = Lookup(text, &found);
    // The resolver's error numbers are negative here; the socket layer keeps
    // them positive, apart from its own negative codes (a send to a host that
    // cannot be resolved is -1, not the failed-send -2).
    Network_LastError = result < 0 ? -result : result;
    if (result != 0) {
        LogConsole.Output("getaddrinfo(%s) - failed with error %d (%s)\n", text, Network_LastError,
                          gai_strerror(result));
        return false;
    }
    const addrinfo* v6 = nullptr;
    const addrinfo* v4 = nullptr;
    // Keeps the first answer of each family. IPv6 then wins over IPv4, even when the resolver
    // listed the IPv4 address first.
    for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
        if (a->ai_family == AF_INET6 && v6 == nullptr) v6 = a;
        if (a->ai_family == AF_INET && v4 == nullptr) v4 = a;
    }
    if (v6 != nullptr) {
        std::memcpy(address, v6->ai_addr, sizeof(sockaddr_in6));
    } else if (v4 != nullptr) {
        // The IPv4 answer as an IPv4-mapped IPv6 address.
        const auto* in = reinterpret_cast<const sockaddr_in*>(v4->ai_addr);
        address->sin6_addr.s6_addr[10] = 0xFF;
        address->sin6_addr.s6_addr[11] = 0xFF;
        std::memcpy(&address->sin6_addr.s6_addr[12], &in->sin_addr, 4);
    }
    freeaddrinfo(found);
    address->sin6_family = AF_INET6;
    address->sin6_port = 0;
    return true;
}

// The caller owns the result and gives it back with MemoryManager::Free; null means that the host
// could not be resolved.
sockaddr_in6* Network_Resolve(const char* host) {
    auto* address = static_cast<sockaddr_in6*>(MemoryManager::Alloc(sizeof(sockaddr_in6), __FILE__, __LINE__, true));
    if (Network_ResolveInto(host, address)) return address;
    MemoryManager::Free(address);
    return nullptr;
}

char* Network_ResolveToString(const char* host) {
    sockaddr_in6* address = Network_Resolve(host);
    if (address == nullptr) return nullptr;
    // 64 characters hold the longest text: 45 for the address, a percent sign, 10 digits of scope
    // and the terminator make 57. The caller frees it.
    char* text = static_cast<char*>(MemoryManager::Alloc(64, __FILE__, __LINE__, true));
    const bool ok = SockAddrToString(reinterpret_cast<sockaddr*>(address), text, 64);
    MemoryManager::Free(address);
    if (!ok) {
        MemoryManager::Free(text);
        return nullptr;
    }
    return text;
}

// Once the size is positive, the text is always terminated, and it is empty when the answer is
// false, so it can be printed without a look at the result.
bool SockAddrToString(const sockaddr* address, char* text, int32_t size) {
    if (size <= 0) return false;
    text[0] = '\0';
    if (address == nullptr) return false;
    if (address->sa_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(address);
        const uint8_t* b = in6->sin6_addr.s6_addr;
        if (IN6_IS_ADDR_V4MAPPED(&in6->sin6_addr)) {
            if (inet_ntop(AF_INET, b + 12, text, static_cast<socklen_t>(size)) == nullptr) return (text[0] = '\0', false);
            return true;
        }
        char plain[INET6_ADDRSTRLEN];
        if (inet_ntop(AF_INET6, b, plain, sizeof plain) == nullptr) return (text[0] = '\0', false);
        // Tests for fe80::/10, link-local: FE A0 passes because A0 & C0 is 80, FE C0 does not.
        // Such an address is usable only with its interface, so the scope follows, as in
        // "fe80::1%3".
        if (b[0] == 0xFE && (b[1] & 0xC0) == 0x80)
            std::snprintf(text, static_cast<size_t>(size), "%s%%%u", plain, in6->sin6_scope_id);
        else
            std::snprintf(text, static_cast<size_t>(size), "%s", plain);
        return true;
    }
    if (address->sa_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(address);
        if (inet_ntop(AF_INET, &in->sin_addr, text, static_cast<socklen_t>(size)) == nullptr)
            return (text[0] = '\0', false);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Descriptors

int32_t qbSocket::Create() {
    if (m_type != 0 && m_type != 1 && m_type != 6 && m_type != 7) return -1;
    // A descriptor that exists already is kept and only configured. When an option fails below,
    // the descriptor stays open and the result is the non-zero one of that call.
    if (m_descriptor < 0) {
        m_descriptor = m_type == 1 ? ::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP)
                                   : ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_descriptor < 0) {
            LogConsole.Output("Error: Can't create socket\n");
            return -1;
        }
    }
    int result;
    if (m_type != 1) {
        const int on = 1;
        // Small writes leave at once and are not held back to be merged with later ones.
        result = setsockopt(m_descriptor, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        if (result != 0) return result;
        // There is no per-socket no-SIGPIPE option here: every send passes
        // MSG_NOSIGNAL instead.
        const linger abortive{m_debugger ? 1 : 0, 0};
        // For a debugger socket, linger on with zero seconds makes close drop unsent data and
        // reset the connection. For the others the option is off and close returns while the
        // system still delivers what is queued.
        result = setsockopt(m_descriptor, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
        if (result != 0) return result;
    }
    // Lets the IPv6 descriptor carry IPv4 as well; the mapped addresses made in this file depend
    // on it.
    const int off = 0;
    result = setsockopt(m_descriptor, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
    if (result != 0) return result;
    // The asynchronous-I/O mode stays off: nothing uses its signals.
    return SetTimeouts(m_readTimeout, m_writeTimeout);
}

int32_t qbSocket::SetTimeouts(int32_t readMs, int32_t writeMs) {
    // The values are kept even without a descriptor, and Create applies them once there is one. 0
    // makes reads or writes wait without limit.
    m_readTimeout = readMs;
    m_writeTimeout = writeMs;
    if (m_descriptor < 0) return 0;
    const timeval r = Milliseconds(readMs);
    int result = setsockopt(m_descriptor, SOL_SOCKET, SO_RCVTIMEO, &r, sizeof r);
    if (result != 0) return result;
    const timeval w = Milliseconds(writeMs);
    return setsockopt(m_descriptor, SOL_SOCKET, SO_SNDTIMEO, &w, sizeof w);
}

// Takes back the reset on close that Create sets for debugger sockets.
int32_t qbSocket::DisableLinger() {
    const linger off{0, 0};
    return setsockopt(m_descriptor, SOL_SOCKET, SO_LINGER, &off, sizeof off);
}

int32_t qbSocket::Bind(const void* address, int32_t length) {
    const int result = ::bind(m_descriptor, static_cast<const sockaddr*>(address), static_cast<socklen_t>(length));
    if (result != 0) {
        // The address has to be a sockaddr_in6, since the port for the message is read through
        // that type.
        const int port = ntohs(static_cast<const sockaddr_in6*>(address)->sin6_port);
        LogConsole.Output("Error: Socket %d Can't bind port %d -- %d\n", m_descriptor, port, errno);
    }
    return result;
}

int32_t qbSocket::Listen(int32_t backlog) {
    const int result = ::listen(m_descriptor, backlog);
    if (result != 0) LogConsole.Output("Error: Can't listen to socket\n");
    return result;
}

// The peer's address lands in this listening socket's m_address and the next accept overwrites it.
// The new descriptor belongs to the caller; -1 means that none was accepted.
int qbSocket::Accept() {
    socklen_t length = sizeof m_address;
    const int fd = ::accept4(m_descriptor, reinterpret_cast<sockaddr*>(m_address), &length, SOCK_CLOEXEC);
    m_addressLength = length;
    if (fd < 0) LogConsole.Output("Socket(%d): connection from client failed: %s\n", m_descriptor, std::strerror(errno));
    return fd;
}

// When the system cannot name the peer, m_ip and m_otherPort keep what they held. The numeric form
// is asked for, so no name lookup can delay the call.
void qbSocket::ReadPeerName() {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    if (getpeername(m_descriptor, reinterpret_cast<sockaddr*>(&peer), &length) != 0) return;
    // A numeric host text always fits the 64 characters of the field.
    if (getnameinfo(reinterpret_cast<sockaddr*>(&peer), length, m_ip, sizeof m_ip, nullptr, 0, NI_NUMERICHOST) != 0)
        m_ip[0] = '\0';
    if (peer.ss_family == AF_INET6) m_otherPort = ntohs(reinterpret_cast<sockaddr_in6*>(&peer)->sin6_port);
    else if (peer.ss_family == AF_INET) m_otherPort = ntohs(reinterpret_cast<sockaddr_in*>(&peer)->sin_port);
}

// On a TCP socket 0 means that the peer has ended its side. -1 covers errors as well as a
// non-blocking or timed-out read that found nothing; errno tells them apart.
int32_t qbSocket::Recv(void* buffer, int32_t size, int32_t flags) {
    if (m_descriptor < 0 || size < 0) return -1;
    const ssize_t n = ::recv(m_descriptor, buffer, static_cast<size_t>(size), m_ioFlags | flags);
    return n < 0 ? -1 : static_cast<int32_t>(n);
}

// The address handed out points at m_senderText in this socket, and a datagram from another sender
// changes it, so callers copy what they want to keep.
int32_t qbSocket::RecvFrom(void* buffer, int32_t size, int32_t flags, const char** address, int32_t* port) {
    if (m_descriptor < 0 || size < 0) return -1;
    sockaddr_storage from{};
    socklen_t length = sizeof from;
    const ssize_t n = ::recvfrom(m_descriptor, buffer, static_cast<size_t>(size), m_ioFlags | flags,
                                 reinterpret_cast<sockaddr*>(&from), &length);
    if (n < 0) return -1;
    if (address != nullptr) {
        // Peers send again and again: the text of the last sender's address
        // is kept and made anew only when another address sends.
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&from);
        const bool v6 = from.ss_family == AF_INET6;
        // The port is left out because the text does not contain it. The scope is compared because
        // link-local texts end in it, and the same address on two interfaces means two senders.
        if (!v6 || !m_senderKnown || m_senderScope != in6->sin6_scope_id ||
            std::memcmp(m_senderAddress, &in6->sin6_addr, sizeof m_senderAddress) != 0) {
            SockAddrToString(reinterpret_cast<sockaddr*>(&from), m_senderText, sizeof m_senderText);
            m_senderKnown = v6;
            if (v6) {
                std::memcpy(m_senderAddress, &in6->sin6_addr, sizeof m_senderAddress);
                m_senderScope = in6->sin6_scope_id;
            }
        }
        *address = m_senderText;
    }
    if (port != nullptr) {
        *port = from.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&from)->sin6_port)
                : from.ss_family == AF_INET ? ntohs(reinterpret_cast<sockaddr_in*>(&from)->sin_port)
                                            : 0;
    }
    return static_cast<int32_t>(n);
}

// 0 stands for nothing waiting, a missing descriptor and a failed query alike, and also for a peer
// that has closed with no data left.
int32_t qbSocket::BytesAvailable() {
    int waiting = 0;
    if (m_descriptor < 0 || ioctl(m_descriptor, FIONREAD, &waiting) != 0) return 0;
    return waiting;
}

// Sockets without m_server send directly, which may block or take only a part. For an accepted
// client the answer is the full size once everything is sent or queued: of 1000 bytes, 300 may
// leave now and 700 wait, and 1000 comes back.
int32_t qbSocket::Send(const void* bytes, int32_t size) {
    if (m_descriptor < 0 || size < 0) return -1;
    if (m_server == nullptr) {
        const ssize_t n = ::send(m_descriptor, bytes, static_cast<size_t>(size), m_ioFlags | kSendFlags);
        return n < 0 ? -1 : static_cast<int32_t>(n);
    }
    // An accepted client: a peer that reads slowly, or not at all, must not
    // hold the frame. Bytes queued earlier go first.
    int32_t sent = 0;
    // A direct send while older bytes are queued would overtake them and break the order of the
    // stream.
    if (m_outgoingLength == 0) {
        sent = SendSome(bytes, size);
        if (sent < 0) return -1;
    }
    if (sent < size && !QueueOutgoing(static_cast<const uint8_t*>(bytes) + sent, size - sent)) {
        LogConsole.Output("Socket(%d): %d bytes wait unsent, refusing a send of %d.\n", m_id, m_outgoingLength, size);
        return -1;
    }
    return size;
}

// 0 means try the same bytes again later, -1 that the send failed for another reason. A full send
// buffer and a call interrupted by a signal both count as later.
int32_t qbSocket::SendSome(const void* bytes, int32_t size) {
    if (m_descriptor < 0 || size < 0) return -1;
    if (size == 0) return 0;
    const ssize_t n = ::send(m_descriptor, bytes, static_cast<size_t>(size), m_ioFlags | kSendFlags | MSG_DONTWAIT);
    if (n >= 0) return static_cast<int32_t>(n);
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? 0 : -1;
}

// Answers 0 when the whole datagram went out, the resolver's error when the host is unknown, -2
// when the send failed and -3 when fewer bytes than asked were sent.
int32_t qbSocket::SendTo(const char* host, int32_t port, const void* bytes, int32_t size) {
    sockaddr_in6 address;
    if (!Network_ResolveInto(host, &address)) return Network_LastError;
    address.sin6_port = htons(static_cast<uint16_t>(port));
    const ssize_t n = ::sendto(m_descriptor, bytes, static_cast<size_t>(size), m_ioFlags | kSendFlags,
                               reinterpret_cast<sockaddr*>(&address), sizeof address);
    if (n < 0) {
        LogConsole.Output("Error sending UDP packet: %s\n", std::strerror(errno));
        return -2;
    }
    return n == size ? 0 : -3;
}

void qbSocket::Close() {
    // The buffered lengths are reset before the descriptor is looked at, so leftovers of one
    // connection cannot reach the next, even when no descriptor is open. A second call changes
    // nothing more.
    m_carryLength = 0;
    m_frameCarryLength = 0;
    m_messageLength = 0;
    m_outgoingLength = 0;
    m_overLimit = false;
    if (m_descriptor < 0) return;
    ::shutdown(m_descriptor, SHUT_RDWR);
    ::close(m_descriptor);
    m_descriptor = -1;
}

int32_t qbSocket::ConnectLocal(const char* path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path holds 108 bytes on Linux, so 107 characters and the terminator fit and the strcpy
    // below stays inside. A path that fails here leaves the existing connection open, as Close
    // comes later.
    if (path == nullptr || std::strlen(path) >= sizeof address.sun_path) return -1;
    std::strcpy(address.sun_path, path);
    Close();
    m_descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_descriptor < 0) return -2;
    // In this mode a 0 from this method can mean that the connect is still under way, and the
    // descriptor stays non-blocking.
    if (g_network_async_connect) fcntl(m_descriptor, F_SETFL, fcntl(m_descriptor, F_GETFL) | O_NONBLOCK);
    const int result = ::connect(m_descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    if (result != 0 && !(g_network_async_connect && errno == EINPROGRESS)) {
        Close();
        return -3;
    }
    return 0;
}

// The system records the peer's user when a local connection is made, and the peer cannot choose
// it. A missing descriptor, a failed query or a short answer all count as false.
bool qbSocket::PeerIsCurrentUser() const {
    ucred peer{};
    socklen_t size = sizeof peer;
    return m_descriptor >= 0 && getsockopt(m_descriptor, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           size == sizeof peer && peer.uid == getuid();
}

// ---------------------------------------------------------------------------
// Connecting

int32_t qbSocket::Connect(const char* host, int32_t port) {
    m_port = port;
    sockaddr_in6* address = Network_Resolve(host);
    if (address == nullptr) return Network_LastError;
    // Frees the resolved address on each of the returns below, early failures included.
    struct Release {
        sockaddr_in6* a;
        ~Release() { MemoryManager::Free(a); }
    } release{address};
    address->sin6_port = htons(static_cast<uint16_t>(port));
    char text[INET6_ADDRSTRLEN];
    if (inet_ntop(AF_INET6, &address->sin6_addr, text, sizeof text) != nullptr) {
        std::snprintf(m_ip, sizeof m_ip, "%s", text);
        std::printf("Client address is %s\n", m_ip);
    }
    if (m_descriptor < 0) Create();
    if (m_descriptor < 0) {
        // What a connect on the missing descriptor would report.
        LogConsole.Output("Socket(%d): Connection to %s failed: %s\n", m_id, host, std::strerror(EBADF));
        return Network_LastError = -1;
    }
    // The old flags are kept so that the synchronous path can put them back at its end. In the
    // asynchronous case CheckConnect clears O_NONBLOCK instead.
    const int flags = fcntl(m_descriptor, F_GETFL);
    fcntl(m_descriptor, F_SETFL, flags | O_NONBLOCK);
    if (::connect(m_descriptor, reinterpret_cast<sockaddr*>(address), sizeof(sockaddr_in6)) != 0 &&
        errno != EINPROGRESS) {
        LogConsole.Output("Socket(%d): Connection to %s failed: %s\n", m_id, host, std::strerror(errno));
        Close();
        return Network_LastError = -1;
    }
    Network_LastError = 0;
    if (g_network_async_connect) {
        // 0 here says only that the attempt has begun. The start time lets a caller measure how
        // long it has been running.
        m_connectPending = true;
        m_connectStart = Timing_Time();
        return 0;
    }
    qbSocketSet set;
    set.Init();
    // A connecting socket turns writable when the attempt ends, whether it worked or not, so this
    // wait tells only that it is over.
    set.Add(this, false, true, false);
    const int32_t ready = set.Select(g_network_connect_timeout);
    if (ready == 0) {
        LogConsole.Output("Socket timeout connecting\n");
        Close();
        return Network_LastError = -5;
    }
    // Only one bit was asked for, so a finished wait answers exactly 1, and anything else is an
    // error of select.
    if (ready != 1) {
        LogConsole.Output("Socket error selecting %d\n", errno);
        Close();
        return Network_LastError = -6;
    }
    int error = 0;
    socklen_t length = sizeof error;
    // This is where success and failure part: SO_ERROR is 0 for an established connection,
    // otherwise it holds the reason, such as ECONNREFUSED.
    getsockopt(m_descriptor, SOL_SOCKET, SO_ERROR, &error, &length);
    if (error != 0) {
        LogConsole.Output("Socket(%d): Connection to %s failed: %s\n", m_id, host, std::strerror(error));
        Close();
        return Network_LastError = -1;
    }
    fcntl(m_descriptor, F_SETFL, flags);
    return Network_LastError = 0;
}

// Polls an asynchronous connect without waiting: 0 not finished, 1 connected, -1 failed. It does
// not close a failed socket or touch m_connectPending; both are left to the caller.
int32_t qbSocket::CheckConnect() {
    if (m_descriptor < 0) return -1;
    qbSocketSet set;
    set.Init();
    set.Add(this, false, true, false);
    if (set.Select(0) <= 0) return 0;
    int error = 0;
    socklen_t length = sizeof error;
    getsockopt(m_descriptor, SOL_SOCKET, SO_ERROR, &error, &length);
    if (error != 0) {
        LogConsole.Output("Socket(%d): Connection failed: %s\n", m_id, std::strerror(error));
        return -1;
    }
    // The descriptor is blocking again, as after a synchronous connect.
    fcntl(m_descriptor, F_SETFL, fcntl(m_descriptor, F_GETFL) & ~O_NONBLOCK);
    return 1;
}

// ---------------------------------------------------------------------------
// Broadcast, multicast and interfaces

namespace {

// The group of all nodes on one link. It exists on each link separately, so joins and sends have
// to name the interface they mean.
constexpr uint8_t kAllNodes[16] = {0xFF, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};

ipv6_mreq Group(uint32_t index) {
    ipv6_mreq request{};
    std::memcpy(&request.ipv6mr_multiaddr, kAllNodes, 16);
    request.ipv6mr_interface = index;
    return request;
}

}  // namespace

// Sends one IPv4 broadcast and, with multicast on, one datagram per interface. A failure does not
// stop the rest, and the answer is the code of the last failure, or 0 when all went out.
int32_t qbSocket::SendBroadcast(int32_t port, const void* bytes, int32_t size) {
    if (!g_BroadcastEnabled) {
        RuntimeError_Printf("Attempted to send broadcast packet, but broadcast networking is not enabled in game options");
        return -1;
    }
    int32_t result = 0;
    bool skip = false;
    if (!m_broadcastSet) {
        const int on = 1;
        if (setsockopt(m_descriptor, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
            LogConsole.Output("Error setting SO_BROADCAST option: %s\n", std::strerror(errno));
            // Without the option the system refuses broadcasts, so that send is skipped; the
            // multicast part below does not need it and still runs. The flag stays unset and the
            // next call tries again.
            result = -1;
            skip = true;
        } else {
            m_broadcastSet = true;
        }
    }
    if (!skip) {
        sockaddr_in6 to{};
        to.sin6_family = AF_INET6;
        to.sin6_port = htons(static_cast<uint16_t>(port));
        to.sin6_addr.s6_addr[10] = to.sin6_addr.s6_addr[11] = 0xFF;
        std::memset(&to.sin6_addr.s6_addr[12], 0xFF, 4);
        const ssize_t n = ::sendto(m_descriptor, bytes, static_cast<size_t>(size), m_ioFlags | kSendFlags,
                                   reinterpret_cast<sockaddr*>(&to), sizeof to);
        if (n < 0) {
            LogConsole.Output("Error sending broadcast message to 255.255.255.255:%d: %s\n", port, std::strerror(errno));
            result = -2;
        } else if (n != size) {
            result = -3;
        }
    }
    if (m_multicast) {
        for (uint32_t index : Network_GetInterfaces()) {
            sockaddr_in6 to{};
            to.sin6_family = AF_INET6;
            to.sin6_port = htons(static_cast<uint16_t>(port));
            std::memcpy(&to.sin6_addr, kAllNodes, 16);
            // The scope selects the interface the datagram leaves by; the group address is the
            // same for all of them.
            to.sin6_scope_id = index;
            const ssize_t n = ::sendto(m_descriptor, bytes, static_cast<size_t>(size), m_ioFlags | kSendFlags,
                                       reinterpret_cast<sockaddr*>(&to), sizeof to);
            if (n < 0) {
                LogConsole.Output("Error sending multicast message to [FF02::1%%%u]:%d: %s\n", index, port,
                                  std::strerror(errno));
                result = -2;
            } else if (n != size) {
                result = -3;
            }
        }
    }
    return result;
}

void qbSocket::SetMulticast(bool on) {
    // The flag is kept for sockets of all types, as SendBroadcast reads it, but only a UDP socket
    // joins groups. Switching off passes an empty set, which leaves them all.
    m_multicast = on;
    if (m_type != eSocketType_udp) return;
    SyncMulticastGroups(on ? Network_GetInterfaces() : std::set<uint32_t>());
}

// Changes only the difference between joined and wanted: with 2 and 3 joined and 3 and 5 wanted,
// it leaves 2, joins 5 and does not touch 3.
void qbSocket::SyncMulticastGroups(const std::set<uint32_t>& wanted) {
    for (auto it = m_multicastInterfaces.begin(); it != m_multicastInterfaces.end();) {
        if (wanted.count(*it) == 0) {
            const ipv6_mreq request = Group(*it);
            if (setsockopt(m_descriptor, IPPROTO_IPV6, IPV6_LEAVE_GROUP, &request, sizeof request) != 0)
                LogConsole.Output("[Socket %d] Failed to leave multicast group FF02::1%%%u: %s\n", m_id, *it,
                                  std::strerror(errno));
            // The entry goes even when leaving failed, for example because the interface has
            // vanished. erase answers the next position, which keeps the loop valid.
            it = m_multicastInterfaces.erase(it);
        } else {
            ++it;
        }
    }
    for (uint32_t index : wanted) {
        if (m_multicastInterfaces.count(index) != 0) continue;
        const ipv6_mreq request = Group(index);
        // Only a successful join is recorded, so the next call tries a failed interface again.
        if (setsockopt(m_descriptor, IPPROTO_IPV6, IPV6_JOIN_GROUP, &request, sizeof request) == 0)
            m_multicastInterfaces.insert(index);
        else
            LogConsole.Output("[Socket %d] Failed to join multicast group FF02::1%%%u: %s\n", m_id, index,
                              std::strerror(errno));
    }
}

// Finds the interfaces with an IPv6 address that can do multicast. The system lists one entry per
// address, and the set folds several addresses of one interface into a single index.
std::set<uint32_t> Network_EnumerateInterfaces() {
    std::set<uint32_t> found;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        LogConsole.Output("getifaddrs: %s\n", std::strerror(errno));
        return found;
    }
    for (const ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
        // An interface without an address has a null ifa_addr, so that test must come first.
        if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET6 || (a->ifa_flags & IFF_MULTICAST) == 0)
            continue;
        const uint32_t index = if_nametoindex(a->ifa_name);
        // Index 0 means that the name is no longer known, as when the interface went away after
        // the list was taken.
        if (index != 0) found.insert(index);
    }
    freeifaddrs(list);
    return found;
}

int32_t Network_InitInterfaces() {
    // nextRead is not set here, so the first refresh reads the list again without waiting.
    s_interfaces.list = Network_EnumerateInterfaces();
    s_interfaces.read = true;
    return 0;
}

// Reads the list at most once in five seconds: after a read at second 100, calls before 105 answer
// false. True says that the list was read, not that it differs.
bool Network_RefreshInterfaces() {
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    if (now < s_interfaces.nextRead) return false;
    s_interfaces.list = Network_EnumerateInterfaces();
    s_interfaces.read = true;
    s_interfaces.nextRead = now + 5;
    return true;
}

// Hands out the live list and not a copy. The next read replaces its contents, so it must not
// happen while a caller is walking through it.
const std::set<uint32_t>& Network_GetInterfaces() { return s_interfaces.list; }
bool Network_InterfacesRead() { return s_interfaces.read; }

// ---------------------------------------------------------------------------
// Availability and the bind address

int32_t Network_ConnectedStatus(int32_t) { return Net_IsInternetAvailable() ? 2 : 0; }

bool Network_LoopbackOnly() {
    const char* setting = std::getenv("ZENTRIK_NETWORK_LOOPBACK");
    // Only the exact text "1" switches this on; "true" or "yes" do not. The environment is read on
    // each call.
    return setting != nullptr && std::strcmp(setting, "1") == 0;
}

void Network_BindAddress(sockaddr_in6* address, int32_t port, bool debugger) {
    // The zeroed address is the wildcard "::", so without the restriction below the socket listens
    // on all interfaces.
    std::memset(address, 0, sizeof *address);
    address->sin6_family = AF_INET6;
    address->sin6_port = htons(static_cast<uint16_t>(port));
    if (debugger || Network_LoopbackOnly()) {
        // 127.0.0.1, IPv4-mapped: a dual-stack socket bound to ::1 would
        // not take IPv4 peers.
        address->sin6_addr.s6_addr[10] = address->sin6_addr.s6_addr[11] = 0xFF;
        // Bytes 13 and 14 are still zero from the memset, which makes the last four 127, 0, 0 and
        // 1.
        address->sin6_addr.s6_addr[12] = 127;
        address->sin6_addr.s6_addr[15] = 1;
    }
}
