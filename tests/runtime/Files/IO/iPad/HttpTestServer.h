// A small HTTP/1.1 server on 127.0.0.1 for the HTTP tests and benchmarks:
// one thread accepts, each connection is answered on a thread of its own by
// the route table below, and every request is recorded. Connections are kept
// open for the next request (every answer has its Content-Length), as real
// servers keep them, until the client closes, asks "Connection: close", or
// stays silent for five seconds; a server made with keepAlive false answers
// each connection once with "Connection: close" and closes it.
//
//   /text          200 "hello" with "X-Test: yes"
//   /missing       404 "no such page"
//   /echo          200 with the request body; "X-Content-Type" repeats the
//                  request's content type and "X-Method" its method
//   /headers       200, the body lists the request headers "name: value\n"
//   /redirect      302 to /text
//   /folded        200 "ok" whose first header line is folded (begins with spaces)
//   /big?N         200 with N bytes (byte i is i % 251); the first half is
//                  sent at once, the rest once Release() is called (or after
//                  five seconds)
//   /size?N        200 with N bytes at once
//   /unsized?N     200 with N bytes and no length: the connection's close ends it
//   any path Put()  200 with the bytes put there
//
// TlsServer: a TLS server on 127.0.0.1 in a python3 process of its own.
#pragma once
#include "support/TempDir.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <strings.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace httptest {

struct Request {
    std::string method, path, body;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string Header(const std::string& name) const {
        for (const auto& [n, v] : headers)
            if (strcasecmp(n.c_str(), name.c_str()) == 0) return v;
        return {};
    }
    bool HasHeader(const std::string& name) const {
        for (const auto& [n, v] : headers)
            if (strcasecmp(n.c_str(), name.c_str()) == 0) return true;
        return false;
    }
};

// A port on 127.0.0.1 that nothing listens on (bound, then closed).
inline int ClosedPort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    close(s);
    return ntohs(address.sin_port);
}

class Server {
public:
    explicit Server(bool keepAlive = true) : m_keepAlive(keepAlive) {
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_listen, 256);
        socklen_t length = sizeof address;
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_acceptor = std::thread([this] { AcceptLoop(); });
    }
    ~Server() {
        m_stop = true;
        Release();
        m_acceptor.join();
        std::vector<std::thread> workers;
        {
            // Connections waiting for a next request wake up and end.
            std::lock_guard<std::mutex> lock(m_mutex);
            for (const int connection : m_open) shutdown(connection, SHUT_RDWR);
            workers.swap(m_workers);
        }
        for (std::thread& worker : workers) worker.join();
        close(m_listen);
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    int Port() const { return m_port; }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    // Lets the second half of every /big answer go.
    void Release() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_release.notify_all();
    }
    void Put(const std::string& path, std::string bytes) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_files.emplace_back(path, std::move(bytes));
    }
    std::vector<Request> Requests() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }

private:
    void AcceptLoop() {
        while (!m_stop) {
            pollfd p{m_listen, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            const int connection = accept(m_listen, nullptr, nullptr);
            if (connection < 0) continue;
            std::lock_guard<std::mutex> lock(m_mutex);
            m_open.insert(connection);
            m_workers.emplace_back([this, connection] { Serve(connection); });
        }
    }

    static bool SendAll(int connection, const std::string& bytes) {
        size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }

    // Reads one request; false when the peer closed or sent nothing in time.
    static bool Read(int connection, Request* request) {
        std::string data;
        char chunk[4096];
        size_t end;
        while ((end = data.find("\r\n\r\n")) == std::string::npos) {
            pollfd p{connection, POLLIN, 0};
            if (poll(&p, 1, 5000) <= 0) return false;
            const ssize_t n = recv(connection, chunk, sizeof chunk, 0);
            if (n <= 0) return false;
            data.append(chunk, static_cast<size_t>(n));
        }
        const std::string head = data.substr(0, end);
        size_t lineEnd = head.find("\r\n");
        const std::string first = head.substr(0, lineEnd);
        const size_t s1 = first.find(' '), s2 = first.rfind(' ');
        request->method = first.substr(0, s1);
        request->path = first.substr(s1 + 1, s2 - s1 - 1);
        while (lineEnd != std::string::npos) {
            const size_t start = lineEnd + 2;
            lineEnd = head.find("\r\n", start);
            const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
            const size_t colon = line.find(':');
            if (colon == std::string::npos) continue;
            size_t value = colon + 1;
            while (value < line.size() && line[value] == ' ') ++value;
            request->headers.emplace_back(line.substr(0, colon), line.substr(value));
        }
        const size_t length = static_cast<size_t>(std::atoll(request->Header("Content-Length").c_str()));
        request->body = data.substr(end + 4);
        while (request->body.size() < length) {
            pollfd p{connection, POLLIN, 0};
            if (poll(&p, 1, 5000) <= 0) return false;
            const ssize_t n = recv(connection, chunk, sizeof chunk, 0);
            if (n <= 0) return false;
            request->body.append(chunk, static_cast<size_t>(n));
        }
        return true;
    }

    std::string Answer(int status, const char* reason, const std::string& extra, size_t length) const {
        return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Length: " + std::to_string(length) +
               (m_keepAlive ? "\r\n" : "\r\nConnection: close\r\n") + extra + "\r\n";
    }

    static std::string Pattern(size_t from, size_t to) {
        std::string bytes(to - from, '\0');
        for (size_t i = from; i < to; ++i) bytes[i - from] = static_cast<char>(i % 251);
        return bytes;
    }

    // Answers the connection's requests, then closes it.
    void Serve(int connection) {
        Request request;
        while (!m_stop && Read(connection, &request) && Respond(connection, request) && m_keepAlive &&
               strcasecmp(request.Header("Connection").c_str(), "close") != 0)
            request = Request();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_open.erase(connection);
        }
        shutdown(connection, SHUT_WR);
        close(connection);
    }

    // Records the request and sends its answer; false when sending failed.
    bool Respond(int connection, const Request& request) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_requests.push_back(request);
        }
        const std::string& path = request.path;
        std::string file;
        bool found = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (const auto& [p, bytes] : m_files)
                if (p == path) {
                    file = bytes;
                    found = true;
                }
        }
        if (found) return SendAll(connection, Answer(200, "OK", "", file.size()) + file);
        if (path == "/text") return SendAll(connection, Answer(200, "OK", "X-Test: yes\r\n", 5) + "hello");
        if (path == "/echo")
            return SendAll(connection, Answer(200, "OK",
                                              "X-Content-Type: " + request.Header("Content-Type") +
                                                  "\r\nX-Method: " + request.method + "\r\n",
                                              request.body.size()) +
                                           request.body);
        if (path == "/headers") {
            std::string body;
            for (const auto& [n, v] : request.headers) body += n + ": " + v + "\n";
            return SendAll(connection, Answer(200, "OK", "", body.size()) + body);
        }
        if (path == "/redirect") return SendAll(connection, Answer(302, "Found", "Location: /text\r\n", 0));
        if (path == "/folded")
            return SendAll(connection, "HTTP/1.1 200 OK\r\n  X-Folded: first\r\nContent-Length: 2\r\n" +
                                           std::string(m_keepAlive ? "" : "Connection: close\r\n") + "\r\nok");
        if (path.rfind("/big?", 0) == 0) {
            const size_t n = static_cast<size_t>(std::atoll(path.c_str() + 5));
            if (!SendAll(connection, Answer(200, "OK", "", n) + Pattern(0, n / 2))) return false;
            std::unique_lock<std::mutex> lock(m_mutex);
            m_release.wait_for(lock, std::chrono::seconds(5), [this] { return m_released; });
            lock.unlock();
            return SendAll(connection, Pattern(n / 2, n));
        }
        if (path.rfind("/unsized?", 0) == 0) {
            const size_t n = static_cast<size_t>(std::atoll(path.c_str() + 9));
            SendAll(connection, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + Pattern(0, n));
            return false;
        }
        if (path.rfind("/size?", 0) == 0) {
            const size_t n = static_cast<size_t>(std::atoll(path.c_str() + 6));
            return SendAll(connection, Answer(200, "OK", "", n) + Pattern(0, n));
        }
        return SendAll(connection, Answer(404, "Not Found", "", 12) + "no such page");
    }

    const bool m_keepAlive;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_acceptor;
    std::mutex m_mutex;
    std::condition_variable m_release;
    bool m_released = false;
    std::vector<std::thread> m_workers;
    std::set<int> m_open;  // connections being served
    std::vector<Request> m_requests;
    std::vector<std::pair<std::string, std::string>> m_files;
};

// A TLS server with a certificate made now, trusted by nobody (unless a test
// names it in ZENTRIK_HTTP_CA_FILE). Without a target it only completes the
// handshake; with one it answers: /to-http is a redirect to the target,
// /to-https one to its own /final, which answers 200 "secure", and any other
// path 200 with the bytes of the file given (or nothing).
struct TlsServer {
    testsupport::TempDir dir{"zentrik-tls"};
    std::string cert;
    pid_t pid = -1;
    int port = 0;
    explicit TlsServer(const std::string& target = "", const std::string& file = "") {
        const std::string key = (dir / "key.pem").string();
        cert = (dir / "cert.pem").string();
        const std::string make = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 -subj /CN=127.0.0.1 -addext "
                                 "subjectAltName=IP:127.0.0.1 -keyout " +
                                 key + " -out " + cert + " >/dev/null 2>&1";
        if (std::system(make.c_str()) != 0) return;
        const std::string script = (dir / "serve.py").string();
        std::ofstream(script) << "import socket, ssl, sys\n"
                                 "context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)\n"
                                 "context.load_cert_chain(sys.argv[1], sys.argv[2])\n"
                                 "listener = socket.socket()\n"
                                 "listener.bind(('127.0.0.1', 0))\n"
                                 "listener.listen(4)\n"
                                 "listener.settimeout(20)\n"
                                 "print(listener.getsockname()[1], flush=True)\n"
                                 "try:\n"
                                 "    while True:\n"
                                 "        connection, _ = listener.accept()\n"
                                 "        try:\n"
                                 "            secure = context.wrap_socket(connection, server_side=True)\n"
                                 "            if len(sys.argv) > 3:\n"
                                 "                request = secure.recv(4096).decode()\n"
                                 "                path = request.split(' ')[1]\n"
                                 "                if path == '/final':\n"
                                 "                    head, body = '200 OK', b'secure'\n"
                                 "                elif path in ('/to-http', '/to-https'):\n"
                                 "                    where = sys.argv[3] if path == '/to-http' else '/final'\n"
                                 "                    head, body = '302 Found\\r\\nLocation: ' + where, b''\n"
                                 "                else:\n"
                                 "                    head, body = '200 OK', open(sys.argv[4], 'rb').read() if len(sys.argv) > 4 else b''\n"
                                 "                secure.sendall(('HTTP/1.1 ' + head + '\\r\\nContent-Length: ' + str(len(body)) +\n"
                                 "                                '\\r\\nConnection: close\\r\\n\\r\\n').encode() + body)\n"
                                 "            secure.close()\n"
                                 "        except Exception:\n"
                                 "            connection.close()\n"
                                 "except socket.timeout:\n"
                                 "    pass\n";
        int out[2];
        if (pipe(out) != 0) return;
        pid = fork();
        if (pid == 0) {
            dup2(out[1], 1);
            close(out[0]);
            if (target.empty())
                execlp("python3", "python3", script.c_str(), cert.c_str(), key.c_str(), static_cast<char*>(nullptr));
            else if (file.empty())
                execlp("python3", "python3", script.c_str(), cert.c_str(), key.c_str(), target.c_str(),
                       static_cast<char*>(nullptr));
            else
                execlp("python3", "python3", script.c_str(), cert.c_str(), key.c_str(), target.c_str(), file.c_str(),
                       static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        char line[32] = {};
        FILE* reader = fdopen(out[0], "r");
        if (reader != nullptr && std::fgets(line, sizeof line, reader) != nullptr) port = std::atoi(line);
        if (reader != nullptr) std::fclose(reader);
    }
    ~TlsServer() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

}  // namespace httptest
