// wss:// connections against TLS fronts the test starts on 127.0.0.1 (a
// python3 process each, reached as localhost) that pass the bytes on to a
// raw WebSocket server of the program itself. Certificates are made now from
// a test CA that SSL_CERT_FILE names: one for localhost, one for another
// host, one expired for another host, one self-signed outside the CA; one
// front speaks only TLS 1.1, one keeps its socket buffers small.
#include "runtime/Files/Object/ObjectTestSupport.h"

#include "Buffer/Buffer_Manager.h"
#include "Buffer/IBuffer.h"
#include "Function/Function_Network.h"
#include "Networking/Network_Table.h"
#include "Networking/RawWebSocketClientSSLStream.h"
#include "Networking/qbServer.h"
#include "Networking/qbSocket.h"
#include "Base/Run_Async.h"
#include "Support/Support_Data_StructuresMap.h"
#include "Timing.h"
#include "support/TempDir.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace objtest {
namespace {

// Holds the console text of the running test. The hook in SetUp appends to it, Logged searches it
// for part of a line, and the refusal test clears it for each case so that an earlier front's line
// can't match.
std::vector<std::string> g_Lines;

// The script binds to port 0, prints the port the system chose as its first line, and serves each
// connection in a thread of its own. It asks `secure.pending()` before select, since bytes that
// TLS has already decrypted no longer show on the socket. In the small mode the receive buffer is
// set on the listener, before any connection exists, so that accepted sockets take it over. A
// connection ends on close, error or 30 idle seconds, the script after 30 seconds without a new
// connection.
constexpr const char* kFront = R"(import socket, ssl, sys, select, threading
cert, key, mode, target = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
if mode == 'tls11':
    context.set_ciphers('DEFAULT:@SECLEVEL=0')
    import warnings
    warnings.simplefilter('ignore')
    context.minimum_version = ssl.TLSVersion.TLSv1
    context.maximum_version = ssl.TLSVersion.TLSv1_1
listener = socket.socket()
if mode == 'small':
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 16384)
listener.bind(('127.0.0.1', 0))
listener.listen(8)
listener.settimeout(30)
print(listener.getsockname()[1], flush=True)
def serve(connection):
    try:
        secure = context.wrap_socket(connection, server_side=True)
        inner = socket.socket()
        if mode == 'small':
            inner.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, 16384)
        inner.connect(('127.0.0.1', target))
        other = {secure: inner, inner: secure}
        while True:
            ready = [secure] if secure.pending() else select.select([secure, inner], [], [], 30)[0]
            if not ready:
                break
            for s in ready:
                data = s.recv(65536)
                if not data:
                    raise EOFError
                other[s].sendall(data)
    except Exception:
        pass
    finally:
        connection.close()
try:
    while True:
        connection, _ = listener.accept()
        threading.Thread(target=serve, args=(connection,), daemon=True).start()
except socket.timeout:
    pass
)";

// True only when the command exits with 0. The text goes through the shell unquoted, so the paths
// and names put into it must need no quoting.
bool Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// The certificates, made once for every test here.
struct Certificates {
    // Keys, certificates and the front's script all lie here, so this object has to live until the
    // last front has read them.
    testsupport::TempDir dir{"zentrik-wss"};
    // Stays false when any openssl call fails; SetUp then skips the test instead of failing it.
    bool made = false;
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    // A key and a certificate for the name, signed by the CA (or by itself),
    // valid for the days (-1: expired).
    bool Leaf(const std::string& stem, const std::string& san, bool selfSigned, const char* days = "1") {
        // Leaves `stem.key` and `stem.pem`, the two names Front builds its arguments from. A
        // self-signed certificate is always valid for one day, whatever `days` says.
        const std::string key = Path(stem + ".key"), pem = Path(stem + ".pem");
        if (selfSigned)
            return Run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 -subj /CN=" +
                       stem + " -addext subjectAltName=" + san + " -keyout " + key + " -out " + pem);
        // `openssl x509 -req` takes the alternative names from an extension file. The stream is a
        // temporary, so the file is closed and complete before the command below reads it.
        std::ofstream(Path(stem + ".ext")) << "subjectAltName=" << san << "\n";
        return Run("openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=" + stem +
                   " -keyout " + key + " -out " + Path(stem + ".csr")) &&
               Run("openssl x509 -req -in " + Path(stem + ".csr") + " -CA " + Path("ca.pem") + " -CAkey " +
                   Path("ca.key") + " -CAcreateserial -days " + days + " -extfile " + Path(stem + ".ext") + " -out " + pem);
    }
    Certificates() {
        // The CA comes first because the other certificates are signed with its key, and the chain
        // stops at the first failure. "expired" is wrong in two ways, its date and its name, so
        // that a test can tell which check speaks first.
        made = Run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 "
                   "-subj /CN=ZentrikTestCA -addext basicConstraints=critical,CA:TRUE -addext keyUsage=keyCertSign "
                   "-keyout " + Path("ca.key") + " -out " + Path("ca.pem")) &&
               Leaf("localhost", "DNS:localhost,IP:127.0.0.1", false) && Leaf("other", "DNS:other.example", false) &&
               Leaf("expired", "DNS:other.example", false, "-1") && Leaf("self", "DNS:localhost", true);
        std::ofstream(Path("front.py")) << kFront;
    }
};
// Made in SetUpTestSuite and deleted in TearDownTestSuite; Front and SetUp use it without a check,
// so it must exist before either runs.
Certificates* g_Certificates = nullptr;

// A TLS front in a python3 process; its port, 0 when it did not start.
struct Front {
    // Stays -1 until fork gives a child, which is how the destructor knows whether there is one to
    // stop.
    pid_t pid = -1;
    int port = 0;
    int m_out = -1;
    Front(const std::string& stem, const std::string& mode, int target) {
        int out[2];
        // Leaves the port at 0, which the tests check before they connect.
        if (pipe(out) != 0) return;
        pid = fork();
        if (pid == 0) {
            // The child's standard output becomes the pipe, so the port that the script prints
            // arrives in the parent.
            dup2(out[1], 1);
            close(out[0]);
            const Certificates& c = *g_Certificates;
            // The strings behind these pointers are temporaries that last until the call is over,
            // which is enough as execlp returns only on failure.
            execlp("python3", "python3", c.Path("front.py").c_str(), c.Path(stem + ".pem").c_str(),
                   c.Path(stem + ".key").c_str(), mode.c_str(), std::to_string(target).c_str(),
                   static_cast<char*>(nullptr));
            // Leaves the child without running the test program's exit handlers or flushing the
            // output buffers that fork copied.
            _exit(127);
        }
        // The parent must give up its own writing end. Otherwise a child that dies before printing
        // would leave the read below waiting for an end that never comes.
        close(out[1]);
        // The port's line; the pipe stays open while the front runs.
        m_out = out[0];
        std::string text;
        char c = 0;
        while (text.size() < 16 && read(m_out, &c, 1) == 1 && c != '\n') text += c;
        // No digits give 0, so a front that never started shows up as port 0.
        port = std::atoi(text.c_str());
    }
    ~Front() {
        close(m_out);
        // The guard matters: kill with -1 would signal every process the user may signal. The wait
        // afterwards keeps the ended child from staying as a zombie.
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

// A copy of one asynchronous event: the numeric entries of its map by key, and the contents of its
// buffer if it had one.
struct Event68 {
    std::map<std::string, double> numbers;
    std::string bytes;
    double operator[](const char* key) const {
        auto it = numbers.find(key);
        // An absent key reads as -999, which matches no event type or socket id that the tests
        // look for.
        return it == numbers.end() ? -999 : it->second;
    }
};

// The time in microseconds that the handshake test moves by hand; outside the fixture because the
// clock is a plain function pointer.
int64_t s_clock = 0;

// Client and server both live in this process and move only when StepUntil runs, while the front
// between them runs by itself. Events flow from Network_Poll through HandleAsync into Record, and
// the tests search the copies in `m_events`. A test can therefore stop the server from reading by
// not stepping.
struct SecureWebSocket : World {
    static void SetUpTestSuite() { g_Certificates = new Certificates(); }
    static void TearDownTestSuite() {
        delete g_Certificates;
        g_Certificates = nullptr;
    }
    void SetUp() override {
        if (!g_Certificates->made) GTEST_SKIP() << "openssl could not make the test certificates";
        setenv("ZENTRIK_NETWORK_LOOPBACK", "1", 1);
        // Set before any client exists, so that the shared TLS context, which is made with the
        // streams, can find the test CA.
        setenv("SSL_CERT_FILE", g_Certificates->Path("ca.pem").c_str(), 1);
        World::SetUp();
        Pack::Object object;
        object.name = "o_Net";
        object.events.push_back(Event(EVENT_OTHER, NETWORK_EVENT_SUBTYPE, CodeA()));
        ASSERT_TRUE(LoadObjects({object}));
        ObjectLists();
        Place(0);
        // The object's networking event ends here, so each network event reaches Record while its
        // map is still loaded.
        m_hooks[0] = [this](CInstance*, CInstance*) { Record(); };
        // In milliseconds; the handshake test lowers it to 1000 after its plain TCP connection is
        // up.
        g_network_connect_timeout = 5000;
        g_network_async_connect = false;
        g_Lines.clear();
        m_savedHook = ConsoleOutputHook;
        ConsoleOutputHook = [](const char* text) { g_Lines.emplace_back(text); };
        // Port 0 lets the system pick a free one; ServerPort reads it back for the fronts.
        m_server = Network_CreateServer(eSocketType_ws, 0, 4, true);
        ASSERT_GE(m_server, 0);
    }
    void TearDown() override {
        // Sockets go first, while the console hook and the data structures are still in place.
        Network_FreeAll();
        Timing_SetClock(nullptr);
        ConsoleOutputHook = m_savedHook;
        unsetenv("SSL_CERT_FILE");
        Async_FreeAll();
        DS_FreeAll();
        World::TearDown();
    }
    // Reads the event's map while the event runs and copies it, so that tests can look at it many
    // steps later. Entries that are neither numbers nor the buffer are left out.
    void Record() {
        CDS_Map* map = DS_MapGet(g_AsyncLoadMapIndex);
        ASSERT_NE(map, nullptr);
        Event68 seen;
        for (CHashEntry* e = map->FindFirst(); e != nullptr; e = map->FindNext(&e->m_key)) {
            // A key that is not a string becomes an empty name.
            const std::string key = e->m_key.pRefString ? e->m_key.pRefString->m_text : "";
            if (KindOf(e->m_value) == KIND_NUMBER) seen.numbers[key] = e->m_value.val;
            if (key == "buffer")
                if (IBuffer* b = Buffer_Get(e->m_value.v32))
                    seen.bytes.assign(reinterpret_cast<char*>(b->m_pData), static_cast<size_t>(b->m_UsedSize));
        }
        m_events.push_back(seen);
    }
    // Runs up to 1500 steps with 2 ms of sleep after each, so it gives up after about 3 seconds.
    // The condition is tested after HandleAsync, when the events of that step have been recorded.
    bool StepUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 1500; ++i) {
            Network_Poll();
            HandleAsync();
            if (done()) return true;
            usleep(2000);
        }
        return false;
    }
    // Returns the first match, so a test that connects repeatedly has to clear `m_events` between
    // rounds. The pointer is good only until the next event is recorded, as the vector may move.
    const Event68* Find(double type, double id) const {
        for (const Event68& e : m_events)
            if (e["type"] == type && e["id"] == id) return &e;
        return nullptr;
    }
    bool Logged(const std::string& text) const {
        for (const std::string& l : g_Lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    int32_t ServerPort() const { return g_SocketTable[m_server].server->BoundPort(); }
    // An asynchronous raw connect of a wss socket; the type-4 event's
    // "succeeded", or -1 when none came.
    double Connect(int32_t client, const std::string& url) {
        // The port argument is 0 because the URL carries the port. An asynchronous connect returns
        // the socket's id at once, and the outcome comes as an event.
        EXPECT_EQ(Network_Connect(3, client, url.c_str(), 0, true, true), client);
        if (!StepUntil([&] { return Find(NETWORK_EVENT_NONBLOCKING_CONNECT, client) != nullptr; })) return -1;
        return (*Find(NETWORK_EVENT_NONBLOCKING_CONNECT, client))["succeeded"];
    }
    // A TCP socket of the table connected to the port (read by nobody).
    qbSocket* Tcp(int port) {
        // The socket belongs to the network table; a null result means that the connection failed.
        const int32_t id = Network_CreateSocket(eSocketType_tcp, false, 0);
        if (Network_Connect(3, id, "127.0.0.1", port, true, false) != 0) return nullptr;
        return Network_SocketOf(id);
    }

    ConsoleOutputHookFn m_savedHook = nullptr;
    int32_t m_server = -1;
    std::vector<Event68> m_events;
};

TEST_F(SecureWebSocket, AMessageGoesEachWayAndTheLastStreamFreesTheContext) {
    Front front("localhost", "tls12", ServerPort());
    ASSERT_NE(front.port, 0);
    // A ws:// URL on a wss socket is upgraded; an address is checked
    // against the certificate's addresses.
    for (const char* host : {"wss://localhost", "ws://localhost", "wss://127.0.0.1"}) {
        SCOPED_TRACE(host);
        // Otherwise Find would return the connect event of the round before, with its old socket
        // id.
        m_events.clear();
        const int32_t client = Network_CreateSocket(eSocketType_wss, false, 0);
        ASSERT_EQ(Connect(client, std::string(host) + ":" + std::to_string(front.port) + "/"), 1);
        EXPECT_NE(RawWebSocketClientSSLStream::SharedContext(), nullptr);
        // The server learns of the client in a step of its own, which may come later than the
        // client's event.
        ASSERT_TRUE(StepUntil([&] { return Find(NETWORK_EVENT_CONNECT, m_server) != nullptr; }));
        const int32_t accepted = static_cast<int32_t>((*Find(NETWORK_EVENT_CONNECT, m_server))["socket"]);
        // The result counts the payload only, without the frame's header. Both sides send before
        // any further step, so the two messages cross.
        EXPECT_EQ(Network_SendRaw(client, reinterpret_cast<const uint8_t*>("up"), 2, 0), 2);
        EXPECT_EQ(Network_SendRaw(accepted, reinterpret_cast<const uint8_t*>("down"), 4, 0), 4);
        ASSERT_TRUE(StepUntil([&] { return Find(NETWORK_EVENT_DATA, accepted) && Find(NETWORK_EVENT_DATA, client); }));
        EXPECT_EQ(Find(NETWORK_EVENT_DATA, accepted)->bytes, "up");
        EXPECT_EQ(Find(NETWORK_EVENT_DATA, client)->bytes, "down");
        FreeSocket(client);
        // Freeing the socket destroys its stream at once, and with the last stream the shared
        // context goes too. The next round then has to build a new one.
        EXPECT_EQ(RawWebSocketClientSSLStream::LivingStreams(), 0);
        EXPECT_EQ(RawWebSocketClientSSLStream::SharedContext(), nullptr);
    }
    EXPECT_TRUE(Logged("URL (ws://localhost:"));
}

TEST_F(SecureWebSocket, ServersThatCannotBeTrustedAreRefused) {
    // Each case breaks one thing: "other" names neither localhost nor its address, "self" has the
    // right name but no CA behind it, and the last has a good certificate but too old a protocol.
    // That one expects no line from the certificate check, only the handshake's failure.
    struct Case {
        const char* stem;
        const char* mode;
        const char* host;
        const char* line;  // the check's own line, before the handshake's
    } cases[] = {
        {"other", "tls12", "localhost", "verifySSLCertificateChainApple: Certificate trusted, but ID check failed\n"},
        {"other", "tls12", "127.0.0.1", "verifySSLCertificateChainApple: Certificate trusted, but ID check failed\n"},
        {"self", "tls12", "localhost", "verifySSLCertificateChainApple: Certificate not trusted\n"},
        // Trust is judged before the host.
        {"expired", "tls12", "localhost", "verifySSLCertificateChainApple: Certificate not trusted\n"},
        {"localhost", "tls11", "localhost", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stem) + " " + c.mode + " " + c.host);
        Front front(c.stem, c.mode, ServerPort());
        ASSERT_NE(front.port, 0);
        g_Lines.clear();
        m_events.clear();
        const int32_t client = Network_CreateSocket(eSocketType_wss, false, 0);
        // 0 means that the event came and reported a failure; a connect that never finished would
        // give -1.
        EXPECT_EQ(Connect(client, "wss://" + std::string(c.host) + ":" + std::to_string(front.port) + "/"), 0);
        if (c.line) { EXPECT_TRUE(Logged(c.line)); }
        EXPECT_TRUE(Logged("): SSL handshake failed.\n"));
        FreeSocket(client);
    }
}

TEST_F(SecureWebSocket, ABurstToAServerThatStopsReadingAllArrivesOnceItReadsAgain) {
    Front front("localhost", "small", ServerPort());
    ASSERT_NE(front.port, 0);
    const int32_t client = Network_CreateSocket(eSocketType_wss, false, 0);
    ASSERT_EQ(Connect(client, "wss://localhost:" + std::to_string(front.port) + "/"), 1);
    ASSERT_TRUE(StepUntil([&] { return Find(NETWORK_EVENT_CONNECT, m_server) != nullptr; }));
    const int32_t accepted = static_cast<int32_t>((*Find(NETWORK_EVENT_CONNECT, m_server))["socket"]);
    // Small socket buffers on both ends, so that the burst backs up into the
    // TLS stream and the client's send buffer while no step runs (the server
    // reads nothing).
    const int small = 16384;
    setsockopt(Network_SocketOf(client)->m_descriptor, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    setsockopt(Network_SocketOf(accepted)->m_descriptor, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    std::string sent;
    // 40 messages of 61440 bytes, 2457600 in all, far more than the 16 KiB buffers hold. No step
    // runs in this loop, so the client has to keep what the socket doesn't take and still report
    // each message as sent whole.
    for (int i = 0; i < 40; ++i) {
        std::string message(60u << 10, static_cast<char>('a' + i % 26));
        // Letters repeat after 26 messages, so 0 and 26 would look alike. The number in the first
        // four bytes makes a swap of the two visible.
        message.replace(0, 4, std::to_string(1000 + i));
        ASSERT_EQ(Network_SendRaw(client, reinterpret_cast<const uint8_t*>(message.data()),
                                  static_cast<int32_t>(message.size()), 0),
                  static_cast<int32_t>(message.size()))
            << "message " << i;
        sent += message;
    }
    // The server reads again: every byte arrives, in order.
    const auto received = [&] {
        // Joins the data events in the order they came, whatever pieces the stream was delivered
        // in.
        std::string got;
        for (const Event68& e : m_events)
            if (e["type"] == static_cast<double>(NETWORK_EVENT_DATA) && e["id"] == accepted) got += e.bytes;
        return got;
    };
    size_t seen = 0;
    const bool all = StepUntil([&] {
        // Counted afresh after each step, without joining megabytes of data every time.
        seen = 0;
        for (const Event68& e : m_events)
            if (e["type"] == static_cast<double>(NETWORK_EVENT_DATA) && e["id"] == accepted) seen += e.bytes.size();
        return seen >= sent.size();
    });
    EXPECT_TRUE(all) << seen << " of " << sent.size() << " bytes arrived";
    const std::string got = received();
    // Compared inside EXPECT_TRUE, so a failure doesn't print two strings of over 2 MB.
    EXPECT_TRUE(got == sent);
    EXPECT_FALSE(Logged("write failed"));
}

TEST_F(SecureWebSocket, ASilentServerLetsTheHandshakeExpire) {
    // This socket listens but is never accepted from, so the TCP connection succeeds while no TLS
    // byte ever comes back.
    const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    // The port is left at 0, so the system chooses one, and getsockname below tells which.
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof at;
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    ASSERT_EQ(::listen(silent, 4), 0);  // the kernel accepts; no one answers
    getsockname(silent, reinterpret_cast<sockaddr*>(&at), &length);
    // Connected before the clock is replaced, so that this step still runs on real time.
    qbSocket* tcp = Tcp(ntohs(at.sin_port));
    ASSERT_NE(tcp, nullptr);
    s_clock = 1000000;
    Timing_SetClock([]() -> int64_t { return s_clock; });
    g_network_connect_timeout = 1000;
    {
        RawWebSocketClientSSLStream stream(tcp, "localhost");
        const long long start = Timing_Time();
        EXPECT_EQ(stream.Connect(), 0);  // the handshake starts here
        // 999 ms of the 1000 allowed have passed, so the handshake is still pending.
        s_clock += 999000;
        EXPECT_EQ(stream.Connect(), 0);
        // Exactly 1000 ms now: the limit itself already counts as expired.
        s_clock += 1000;
        EXPECT_EQ(stream.Connect(), 2);
        char line[128];
        // The expected line names the start and a time 1000000 microseconds after it, the sum of
        // the two moves of the clock.
        std::snprintf(line, sizeof line, "Socket(%d): SSL handshake expired (start=%lld, now=%lld).\n", tcp->m_id, start,
                      start + 1000000);
        EXPECT_TRUE(Logged(line));
    }
    ::close(silent);
}

TEST_F(SecureWebSocket, HasDataSeesAWholeRecordBeforeAnyRead) {
    Front front("localhost", "tls12", ServerPort());
    ASSERT_NE(front.port, 0);
    qbSocket* tcp = Tcp(front.port);
    ASSERT_NE(tcp, nullptr);
    // Used directly on the TCP socket with no client around it, so nothing but this test reads
    // from it.
    RawWebSocketClientSSLStream stream(tcp, "localhost");
    int32_t state = 0;
    // Each call takes the handshake one step further: 0 asks for another, 1 is done and 2 has
    // failed. Up to 2000 tries with 1 ms between them.
    for (int i = 0; i < 2000 && state == 0; ++i, usleep(1000)) state = stream.Connect();
    ASSERT_EQ(state, 1);
    // Written by hand to make the server answer; the empty line at the end completes the request.
    const std::string request =
        "GET / HTTP/1.1\r\nHost: localhost\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
    ASSERT_EQ(stream.Write(request.data(), static_cast<int32_t>(request.size())), static_cast<int32_t>(request.size()));
    bool ready = false;
    for (int i = 0; i < 2000 && !ready; ++i, usleep(1000)) {
        // Only the servers are stepped, so the answer comes through the front while the client's
        // side stays unread.
        Network_ProcessServers();
        // Has to turn true from bytes that no Read has fetched yet, or a caller that asks first
        // would never read the answer.
        ready = stream.HasData();
    }
    ASSERT_TRUE(ready);
    char answer[256] = {};
    // One byte of the buffer is left out, so the text stays ended by a zero. More than 12 bytes
    // are required because the next line compares the first 12.
    EXPECT_GT(stream.Read(answer, sizeof answer - 1), 12);
    EXPECT_EQ(std::string(answer, 12), "HTTP/1.1 101");
}

}  // namespace
}  // namespace objtest
