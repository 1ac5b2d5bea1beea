// Stream socket objects: the operations the wallpaper host link uses
// (create, socket system start, receive buffer, connect over TCP or a local
// socket, send, receive, bytes waiting, close).
#pragma once
#include <cstdint>

class qbSocket {
public:
    // A socket object without a connection yet.
    qbSocket();
    // Closes the connection and frees the buffer.
    ~qbSocket();
    qbSocket(const qbSocket&) = delete;
    qbSocket& operator=(const qbSocket&) = delete;

    // Starts the socket system once per process.
    static void Startup();
    // Gives the socket a receive buffer of that size.
    void AllocateBuffer(int32_t size);
    // Connects to the host and port. With the asynchronous-connect switch the
    // socket stays non-blocking and the call returns at once. Negative on
    // failure.
    int32_t Connect(const char* host, int32_t port);
    // Connects to the local (Unix domain) socket at the path, as Connect.
    int32_t ConnectLocal(const char* path);
    // Whether the process at the other end runs as this process's user.
    bool PeerIsCurrentUser() const;
    // Sends all the bytes; the count sent, or negative on failure.
    int32_t Send(const void* bytes, int32_t count);
    // Receives up to count bytes into the receive buffer: the count read,
    // 0 when the peer closed, negative when nothing is waiting.
    int32_t Receive(int32_t count);
    // The bytes waiting to be read.
    int32_t Peek();
    const uint8_t* Buffer() const { return m_buffer; }

    // Connects leave the socket non-blocking while set.
    static bool s_asyncConnect;

private:
    int m_fd = -1;
    uint8_t* m_buffer = nullptr;
    int32_t m_bufferSize = 0;
};
