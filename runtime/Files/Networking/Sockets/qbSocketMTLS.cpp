// The TLS client context every wss:// stream shares: TLS 1.2 or later,
// certificates checked against the system's trusted store (SSL_CERT_FILE
// names another) through verifySSLCertificateChainApple.
#include "Base/Debug_Console.h"
#include "Networking/RawWebSocketClientSSLStream.h"
#include "Networking/Sockets/qbSocketM.h"

#include <openssl/ssl.h>

ssl_ctx_st* Network_CreateTLSContext() {
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    if (context == nullptr || SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION) != 1) {
        LogConsole.Output("Unable to create SSL_CTX.\n");
        Network_PrintTLSErrors();
        SSL_CTX_free(context);
        return nullptr;
    }
    if (SSL_CTX_set_default_verify_paths(context) != 1)
        LogConsole.Output("Unable to read the system's trusted certificates.\n");
    SSL_CTX_set_cert_verify_callback(context, verifySSLCertificateChainApple, nullptr);
    return context;
}
