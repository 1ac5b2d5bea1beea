// Stands in until networking exists: a TCP or local client socket over a
// non-blocking POSIX socket, only what the wallpaper host link asks of it.
#include "Networking/Network_Socket.h"

#include "MemoryManager.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <string>
#include <unistd.h>

// Wraps one POSIX stream socket for a client: connect by host name or local path, then exchange
// bytes through a receive buffer the object owns. Startup and AllocateBuffer come before the
// traffic, since Receive refuses to work without a buffer. The static s_asyncConnect is read
// during a connect and decides whether the descriptor stays non-blocking from then on. A
// non-blocking connect may still be under way when the call returns 0, and Send allows for that.
bool qbSocket::s_asyncConnect = false;

qbSocket::qbSocket() = default;

qbSocket::~qbSocket() {
    if (m_fd >= 0) ::close(m_fd);
    MemoryManager::Free(m_buffer);
}

void qbSocket::Startup() {
    static bool started = false;
    if (started) return;
    started = true;
    // A peer that went away fails the send instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
}

// Replaces the buffer, so a pointer taken earlier from Buffer() is no longer valid. The extra byte
// leaves room for a zero after a full read; a negative size counts as 0.
void qbSocket::AllocateBuffer(int32_t size) {
    MemoryManager::Free(m_buffer);
    m_bufferSize = size > 0 ? size : 0;
    m_buffer = static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<size_t>(m_bufferSize) + 1, __FILE__, __LINE__, true));
}

// Looks up IPv4 addresses and tries the first one found. The result tells the stage that failed:
// -1 the lookup, -2 creating the socket, -3 the connect. The lookup waits for its answer even with
// s_asyncConnect set.
int32_t qbSocket::Connect(const char* host, int32_t port) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (getaddrinfo(host, service.c_str(), &hints, &found) != 0 || found == nullptr) return -1;
    m_fd = ::socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC, found->ai_protocol);
    if (m_fd < 0) {
        freeaddrinfo(found);
        return -2;
    }
    // Has to be set before connect, which would otherwise wait for the peer.
    if (s_asyncConnect) fcntl(m_fd, F_SETFL, fcntl(m_fd, F_GETFL) | O_NONBLOCK);
    const int result = ::connect(m_fd, found->ai_addr, found->ai_addrlen);
    freeaddrinfo(found);
    if (result != 0 && !(s_asyncConnect && errno == EINPROGRESS)) return -3;
    return 0;
}

int32_t qbSocket::ConnectLocal(const char* path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave room for its terminating zero. On Linux sun_path has 108 bytes, so 107
    // characters is the longest path accepted.
    if (path == nullptr || std::strlen(path) >= sizeof address.sun_path) return -1;
    std::strcpy(address.sun_path, path);
    m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0) return -2;
    if (s_asyncConnect) fcntl(m_fd, F_SETFL, fcntl(m_fd, F_GETFL) | O_NONBLOCK);
    const int result = ::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    if (result != 0 && !(s_asyncConnect && errno == EINPROGRESS)) return -3;
    return 0;
}

// Asks the kernel for the peer's credentials and compares user ids. Without a socket, or when the
// query fails, the answer is false.
bool qbSocket::PeerIsCurrentUser() const {
    ucred peer{};
    socklen_t size = sizeof peer;
    return m_fd >= 0 && getsockopt(m_fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer &&
           peer.uid == getuid();
}

// Loops because send may take only part of the bytes. If 600 of 1000 go out and the socket then
// stays full, the result is 600; an error such as a lost connection gives -1 even after a partial
// send.
int32_t qbSocket::Send(const void* bytes, int32_t count) {
    if (m_fd < 0 || count < 0) return -1;
    const auto* p = static_cast<const uint8_t*>(bytes);
    int32_t sent = 0;
    bool waited = false;
    while (sent < count) {
        const ssize_t n = ::send(m_fd, p + sent, static_cast<size_t>(count - sent), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            // A connection still being made gets a moment to finish, once.
            if ((errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOTCONN) && !waited) {
                // Allows one wait of up to 50 ms per call, so a peer that does not read cannot
                // hold the caller here again and again.
                waited = true;
                pollfd writable{m_fd, POLLOUT, 0};
                if (poll(&writable, 1, 50) > 0 && (writable.revents & POLLOUT)) continue;
            }
            // Still connecting, or the send buffer is full: what went is what was sent.
            if ((errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOTCONN) && sent > 0) return sent;
            return -1;
        }
        sent += static_cast<int32_t>(n);
    }
    return sent;
}

int32_t qbSocket::Receive(int32_t count) {
    if (m_fd < 0 || m_buffer == nullptr) return -1;
    if (count > m_bufferSize) count = m_bufferSize;
    // Clears the extra byte too, so whatever is received is followed by a zero.
    std::memset(m_buffer, 0, static_cast<size_t>(m_bufferSize) + 1);
    // MSG_DONTWAIT keeps the call from waiting even when the connect left the socket blocking.
    const ssize_t n = ::recv(m_fd, m_buffer, static_cast<size_t>(count), MSG_DONTWAIT);
    return n < 0 ? -1 : static_cast<int32_t>(n);
}

// Gives 0 on failure as well as when nothing waits, so it cannot tell a closed peer from a quiet
// one; Receive can.
int32_t qbSocket::Peek() {
    if (m_fd < 0) return 0;
    int waiting = 0;
    if (ioctl(m_fd, FIONREAD, &waiting) != 0) return 0;
    return waiting;
}
