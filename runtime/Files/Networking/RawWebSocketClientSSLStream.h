// The TLS stream under a wss:// client: OpenSSL driven through a memory BIO
// pair, so that the library never touches the socket; the stream moves the
// bytes between the socket and the pair itself, never blocking. All TLS
// streams share one client context (Network_CreateTLSContext), made by the
// first stream and freed by the last.
#pragma once
#include "Networking/RawWebSocketClient.h"

#include <cstdint>
#include <string>

struct ssl_st;
struct bio_st;
struct ssl_ctx_st;
struct x509_store_ctx_st;

class RawWebSocketClientSSLStream final : public RawWebSocketClientStream {
public:
    RawWebSocketClientSSLStream(qbSocket* socket, const char* host);
    ~RawWebSocketClientSSLStream() override;
    RawWebSocketClientSSLStream(const RawWebSocketClientSSLStream&) = delete;
    RawWebSocketClientSSLStream& operator=(const RawWebSocketClientSSLStream&) = delete;
    // 0 handshake under way, 1 done, 2 failed (also once the connect time-out
    // has passed since the first call, or when no context could be made).
    int32_t Connect() override;
    int32_t Read(void* buffer, int32_t size) override;
    bool HasData() override;
    int32_t Write(const void* bytes, int32_t size) override;

    // The shared context while one exists, and the streams alive.
    static ssl_ctx_st* SharedContext();
    static int32_t LivingStreams();

private:
    int32_t StartHandshake();
    // Moves socket bytes into the pair, and the pair's bytes to the socket.
    void Feed();
    void Drain();

    qbSocket* m_socket;
    std::string m_host;
    ssl_st* m_ssl = nullptr;
    bio_st* m_networkBio = nullptr;
    uint8_t* m_incoming = nullptr;
    int64_t m_incomingFill = 0;
    uint8_t* m_outgoing = nullptr;
    int64_t m_outgoingFill = 0;
    int64_t m_handshakeStart = 0;
    bool m_started = false;
};

// The certificate check of the shared context: OpenSSL's verification of the
// chain against the trusted store, then of the host; 1 accepts, 0 rejects.
int verifySSLCertificateChainApple(x509_store_ctx_st* context, void* argument);
