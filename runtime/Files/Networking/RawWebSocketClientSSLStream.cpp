// The TLS stream of wss:// clients over a memory BIO pair, and the
// certificate check of the shared client context.
#include "Networking/RawWebSocketClientSSLStream.h"

#include "Base/Debug_Console.h"
#include "MemoryManager.h"
#include "Networking/Network_Table.h"
#include "Networking/Sockets/qbSocketM.h"
#include "Networking/qbSocket.h"
#include "Timing.h"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>

namespace {

// Carries a TLS client connection between a qbSocket and OpenSSL through a BIO pair. Feed moves
// received socket bytes into the pair and Drain moves the library's records out to the socket;
// Connect, Read, HasData and Write call one or both around an SSL call. The first Connect only
// sets up and later ones advance the handshake; the other calls have nothing to work on until that
// set-up has made m_ssl. Living streams share one context, counted by plain statics without a
// lock, so streams are to be made and destroyed on one thread.
constexpr int64_t kBlock = 65536;

SSL_CTX* s_context = nullptr;
int32_t s_streams = 0;

// The text comes with a length and usually its own line end, which is cut because the format adds
// one: "abc\n" of length 4 is logged as 3 characters. The answer 1 keeps OpenSSL going through the
// queue; 0 would stop it.
int LogTlsError(const char* text, size_t length, void*) {
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r')) --length;
    LogConsole.Output("%.*s\n", static_cast<int>(length), text);
    return 1;
}

// Decides between the address and the host name checks in StartHandshake. The scratch holds the 16
// bytes of an IPv6 address and is thrown away; "::1" counts, "[::1]" with brackets does not.
bool IsAddress(const std::string& host) {
    uint8_t scratch[16];
    return inet_pton(AF_INET, host.c_str(), scratch) == 1 || inet_pton(AF_INET6, host.c_str(), scratch) == 1;
}

}  // namespace

// Printing also removes the entries, so the thread's error queue is empty afterwards.
void Network_PrintTLSErrors() { ERR_print_errors_cb(LogTlsError, nullptr); }

// Trust first, the host after: the chain is verified with the expected host
// taken out of the parameters (the library would check the host before the
// signatures and dates), then the leaf is matched against that host.
int verifySSLCertificateChainApple(x509_store_ctx_st* context, void*) {
    X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(context);
    // The context's own parameters are borrowed and lose their host and address below, so the
    // expected values live on in this copy, which is freed on each way out.
    X509_VERIFY_PARAM* wanted = X509_VERIFY_PARAM_new();
    if (wanted == nullptr || X509_VERIFY_PARAM_set1(wanted, param) != 1) {
        X509_VERIFY_PARAM_free(wanted);
        LogConsole.Output("verifySSLCertificateChainApple: Unable to verify certificate\n");
        return 0;
    }
    // A null name clears the list of expected hosts, and a null address the expected address,
    // which leaves X509_verify_cert with the chain alone to judge.
    X509_VERIFY_PARAM_set1_host(param, nullptr, 0);
    X509_VERIFY_PARAM_set1_ip(param, nullptr, 0);
    const bool trusted = X509_verify_cert(context) > 0;
    int mismatch = X509_V_OK;
    if (trusted) {
        X509* leaf = X509_STORE_CTX_get0_cert(context);
        const unsigned int flags = X509_VERIFY_PARAM_get_hostflags(wanted);
        // The get1 call hands over an allocated text, hence the OPENSSL_free; null means that no
        // address was expected.
        if (char* address = X509_VERIFY_PARAM_get1_ip_asc(wanted)) {
            if (X509_check_ip_asc(leaf, address, flags) != 1) mismatch = X509_V_ERR_IP_ADDRESS_MISMATCH;
            OPENSSL_free(address);
        }
        if (mismatch == X509_V_OK && X509_VERIFY_PARAM_get0_host(wanted, 0) != nullptr) {
            // Starts from a mismatch and one matching name out of the list lifts it. Without an
            // expected host this block is passed over.
            mismatch = X509_V_ERR_HOSTNAME_MISMATCH;
            for (int i = 0; const char* host = X509_VERIFY_PARAM_get0_host(wanted, i); ++i)
                if (X509_check_host(leaf, host, 0, flags, nullptr) == 1) {
                    mismatch = X509_V_OK;
                    break;
                }
        }
    }
    X509_VERIFY_PARAM_free(wanted);
    if (!trusted) {
        LogConsole.Output("verifySSLCertificateChainApple: Certificate not trusted\n");
        return 0;
    }
    if (mismatch != X509_V_OK) {
        // The chain check left the context's error at X509_V_OK, so the mismatch is stored for
        // whoever asks for the verify result.
        X509_STORE_CTX_set_error(context, mismatch);
        LogConsole.Output("verifySSLCertificateChainApple: Certificate trusted, but ID check failed\n");
        return 0;
    }
    return 1;
}

RawWebSocketClientSSLStream::RawWebSocketClientSSLStream(qbSocket* socket, const char* host)
    : m_socket(socket), m_host(host != nullptr ? host : "") {
    // A context that could not be made stays null, StartHandshake then answers 2, and the next
    // stream built tries again. The stream is counted either way, which the destructor relies on.
    if (s_context == nullptr) s_context = Network_CreateTLSContext();
    ++s_streams;
}

RawWebSocketClientSSLStream::~RawWebSocketClientSSLStream() {
    MemoryManager::Free(m_outgoing);
    MemoryManager::Free(m_incoming);
    // Only the network half is freed here: SSL_set_bio gave the other half to m_ssl, and SSL_free
    // releases it.
    if (m_networkBio != nullptr) BIO_free(m_networkBio);
    if (m_ssl != nullptr) SSL_free(m_ssl);
    if (--s_streams == 0 && s_context != nullptr) {
        SSL_CTX_free(s_context);
        s_context = nullptr;
    }
}

ssl_ctx_st* RawWebSocketClientSSLStream::SharedContext() { return s_context; }
int32_t RawWebSocketClientSSLStream::LivingStreams() { return s_streams; }

// Repeats while the pair takes bytes and ends when the socket is empty or the pair is full. What
// the pair refuses waits at the front of m_incoming, so order is kept between calls.
void RawWebSocketClientSSLStream::Feed() {
    for (bool progress = true; progress;) {
        progress = false;
        const auto hand = [&]() {
            if (m_incomingFill == 0) return;
            const int taken = BIO_write(m_networkBio, m_incoming, static_cast<int>(m_incomingFill));
            if (taken <= 0) return;
            m_incomingFill -= taken;
            // With 5000 bytes held and 3000 taken, the other 2000 move to the front and the next
            // Recv appends behind them.
            std::memmove(m_incoming, m_incoming + taken, static_cast<size_t>(m_incomingFill));
            progress = true;
        };
        hand();
        while (m_incomingFill < kBlock && m_socket->BytesAvailable() > 0) {
            const int32_t got =
                m_socket->Recv(m_incoming + m_incomingFill, static_cast<int32_t>(kBlock - m_incomingFill), MSG_DONTWAIT);
            if (got <= 0) break;
            m_incomingFill += got;
            hand();
        }
    }
}

// Bytes the socket does not take stay at the front of m_outgoing for the next call. With the
// socket stalled, up to 64 KiB wait here and 64 KiB more in the pair before SSL_write finds no
// room.
void RawWebSocketClientSSLStream::Drain() {
    for (bool progress = true; progress;) {
        progress = false;
        const auto send = [&]() {
            if (m_outgoingFill == 0) return;
            const int32_t sent = m_socket->SendSome(m_outgoing, static_cast<int32_t>(m_outgoingFill));
            if (sent <= 0) return;
            m_outgoingFill -= sent;
            std::memmove(m_outgoing, m_outgoing + sent, static_cast<size_t>(m_outgoingFill));
            progress = true;
        };
        send();
        if (m_outgoingFill < kBlock) {
            const int got = BIO_read(m_networkBio, m_outgoing + m_outgoingFill, static_cast<int>(kBlock - m_outgoingFill));
            if (got > 0) {
                m_outgoingFill += got;
                progress = true;
                send();
            }
        }
    }
}

// Prepares everything SSL_connect needs but does not call it: 0 means that the next Connect starts
// the handshake. Name and address checks must be set before then.
int32_t RawWebSocketClientSSLStream::StartHandshake() {
    const int32_t id = m_socket->m_id;
    m_handshakeStart = Timing_Time();
    if (s_context == nullptr) return 2;  // the context's message is logged already
    m_ssl = SSL_new(s_context);
    if (m_ssl == nullptr) {
        LogConsole.Output("Socket(%d): Unable to create SSL instance.\n", id);
        return 2;
    }
    // Clearing m_ssl after the free, with m_started already set, makes each later Connect answer 2
    // and keeps the destructor from freeing it twice.
    const auto fail = [&](const char* message) {
        LogConsole.Output(message, id);
        SSL_free(m_ssl);
        m_ssl = nullptr;
        return 2;
    };
    // In a client, SSL_VERIFY_PEER ends the handshake when the certificate check fails.
    SSL_set_verify(m_ssl, SSL_VERIFY_PEER, nullptr);
    X509_VERIFY_PARAM* param = SSL_get0_param(m_ssl);
    if (IsAddress(m_host)) {
        // An address is checked against the certificate's addresses and is
        // never sent as a server name.
        if (X509_VERIFY_PARAM_set1_ip_asc(param, m_host.c_str()) != 1)
            return fail("Socket(%d): Unable to set X509 host for cerificate verification.\n");
    } else {
        if (SSL_set_tlsext_host_name(m_ssl, m_host.c_str()) != 1)
            return fail("Socket(%d): Unable to set SSL connection hostname.\n");
        // A wildcard has to stand for a whole label, so a pattern such as "w*.example.org" matches
        // nothing.
        X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        if (X509_VERIFY_PARAM_set1_host(param, m_host.c_str(), 0) != 1)
            return fail("Socket(%d): Unable to set X509 host for cerificate verification.\n");
    }
    BIO* tlsSide = nullptr;
    if (BIO_new_bio_pair(&tlsSide, kBlock, &m_networkBio, kBlock) != 1) {
        m_networkBio = nullptr;
        return fail("Socket(%d): Unable to create BIO pair for SSL connection.\n");
    }
    // The one BIO serves reading and writing, and m_ssl owns it from here.
    SSL_set_bio(m_ssl, tlsSide, tlsSide);
    // A write the pair could not take whole is retried from the client's
    // send buffer, which may have moved since (it grows as messages queue);
    // the retry always starts at the same first unwritten byte.
    SSL_set_mode(m_ssl, SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    m_incoming = static_cast<uint8_t*>(MemoryManager::Alloc(kBlock, __FILE__, __LINE__, false));
    m_outgoing = static_cast<uint8_t*>(MemoryManager::Alloc(kBlock, __FILE__, __LINE__, false));
    m_incomingFill = m_outgoingFill = 0;
    return 0;
}

int32_t RawWebSocketClientSSLStream::Connect() {
    if (m_ssl == nullptr) {
        if (m_started) return 2;  // the set-up failed
        m_started = true;
        return StartHandshake();
    }
    const int64_t now = Timing_Time();
    // The time-out is in milliseconds and is scaled by 1000 for the clock, so 5000 becomes
    // 5000000; the cast comes first so that the product is 64 bits wide.
    if (now - m_handshakeStart >= static_cast<int64_t>(g_network_connect_timeout) * 1000) {
        LogConsole.Output("Socket(%d): SSL handshake expired (start=%lld, now=%lld).\n", m_socket->m_id,
                          static_cast<long long>(m_handshakeStart), static_cast<long long>(now));
        return 2;
    }
    Feed();
    // SSL_get_error also looks at the thread's error queue, and an old entry would turn a plain
    // wait into a failure.
    ERR_clear_error();
    const int result = SSL_connect(m_ssl);
    // The last handshake records may still sit in the pair; the next HasData or Write drains them.
    if (result == 1) return 1;
    const int error = SSL_get_error(m_ssl, result);
    if (result < 0 && (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE)) {
        // Wanting to read usually means that a reply is due to something just written, so that
        // must reach the socket before the next call.
        Drain();
        return 0;
    }
    LogConsole.Output("Socket(%d): SSL handshake failed.\n", m_socket->m_id);
    Network_PrintTLSErrors();
    return 2;
}

int32_t RawWebSocketClientSSLStream::Read(void* buffer, int32_t size) {
    if (m_ssl == nullptr) {
        LogConsole.Output("RawWebSocketClientSSLStream::Read() called with null m_ssl - connection not ready?\n");
        return -1;
    }
    // SSL_read sees only what is in the pair, so the socket is emptied into it first.
    Feed();
    return SSL_read(m_ssl, buffer, size);
}

bool RawWebSocketClientSSLStream::HasData() {
    if (m_ssl == nullptr) return false;
    // Sends never wait: what the socket did not take goes out with each use.
    Drain();
    Feed();
    const int pending = SSL_pending(m_ssl);
    if (pending != 0) return pending > 0;
    // SSL_pending counts only bytes of a record already decrypted. The peek makes the library
    // process a waiting record without consuming it, and the second count then shows its bytes.
    uint32_t scratch = 0;
    SSL_peek(m_ssl, &scratch, sizeof scratch);
    return SSL_pending(m_ssl) > 0;
}

int32_t RawWebSocketClientSSLStream::Write(const void* bytes, int32_t size) {
    if (m_ssl == nullptr) return -1;
    // Room is made in the pair before the write, and the Drain after it sends the new records on
    // at once.
    Drain();
    ERR_clear_error();
    const int result = SSL_write(m_ssl, bytes, size);
    if (result <= 0) {
        // Nothing taken yet (0), or the connection is lost for good (-1).
        const int error = SSL_get_error(m_ssl, result);
        if (error == SSL_ERROR_WANT_WRITE || error == SSL_ERROR_WANT_READ) return 0;
        LogConsole.Output("Socket(%d): SSL write failed.\n", m_socket->m_id);
        Network_PrintTLSErrors();
        return -1;
    }
    Drain();
    return result;
}
