// The live-wallpaper host link against a test host on a local socket in a
// runtime folder of the test's own: pings, two packets in one read, a split
// packet dropped, lengths no packet can have, an array payload's error,
// reconnection when the next ping is due, hosts another user could have put
// there refused, and the program connecting only with -wallpaper.
#include "Code/VM_ExecException.h"
#include "Base/Debug_Console.h"
#include "IO/IO_Wallpaper.h"
#include "Timing.h"
#include "BuildPaths.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::string> g_Log;
void CaptureLog(const char* line) { g_Log.emplace_back(line); }

int64_t g_Now = 0;
int64_t FakeClock() { return g_Now; }

// A runtime folder of the test's own (mode 0700), set as XDG_RUNTIME_DIR
// while it lives.
struct RuntimeFolder {
    testsupport::TempDir temp{"zentrik-run"};
    std::filesystem::path path = temp.Path();
    RuntimeFolder() { setenv("XDG_RUNTIME_DIR", path.c_str(), 1); }
    ~RuntimeFolder() { unsetenv("XDG_RUNTIME_DIR"); }
    std::string Socket() const { return (path / WALLPAPER_SOCKET).string(); }
};

// The host: a socket listening at the path (the link's by default, mode
// 0600) and the connection it accepted.
class TestHost {
public:
    bool Listen(const std::string& path = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/" + WALLPAPER_SOCKET) {
        m_listen = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        return bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
               chmod(path.c_str(), 0600) == 0 && listen(m_listen, 4) == 0;
    }
    // Waits up to 5 s for a connection.
    bool Accept() {
        pollfd p{m_listen, POLLIN, 0};
        if (poll(&p, 1, 5000) <= 0) return false;
        m_peer = accept(m_listen, nullptr, nullptr);
        return m_peer >= 0;
    }
    bool Pending(int timeoutMs) {
        pollfd p{m_listen, POLLIN, 0};
        return poll(&p, 1, timeoutMs) > 0;
    }
    void Send(const std::string& bytes) {
        ASSERT_EQ(::send(m_peer, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
        // Let the bytes reach the link's side before it reads.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // What arrived within up to 2 s.
    std::string Receive() {
        std::string out;
        pollfd p{m_peer, POLLIN, 0};
        while (poll(&p, 1, out.empty() ? 2000 : 100) > 0) {
            char buffer[4096];
            const ssize_t n = recv(m_peer, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            out.append(buffer, static_cast<size_t>(n));
        }
        return out;
    }
    // Reads exactly n bytes (up to 2 s for each read).
    size_t Drain(size_t n) {
        size_t read = 0;
        pollfd p{m_peer, POLLIN, 0};
        while (read < n && poll(&p, 1, 2000) > 0) {
            char buffer[4096];
            const ssize_t got = recv(m_peer, buffer, std::min(sizeof buffer, n - read), 0);
            if (got <= 0) break;
            read += static_cast<size_t>(got);
        }
        return read;
    }
    void ClosePeer() {
        if (m_peer >= 0) close(m_peer);
        m_peer = -1;
    }
    ~TestHost() {
        ClosePeer();
        if (m_listen >= 0) close(m_listen);
    }

private:
    int m_listen = -1;
    int m_peer = -1;
};

std::string Packet(const std::string& payload) {
    const auto n = static_cast<int32_t>(payload.size());
    std::string out(4, '\0');
    std::memcpy(out.data(), &n, 4);
    return out + payload;
}

std::string LengthWord(int32_t n) {
    std::string out(4, '\0');
    std::memcpy(out.data(), &n, 4);
    return out;
}

class WallpaperLink : public ::testing::Test {
protected:
    void SetUp() override {
        m_runtime = std::make_unique<RuntimeFolder>();
        g_Log.clear();
        Console_SetSystemLog(&CaptureLog);
        g_Now = 1000000;
        Timing_SetClock(&FakeClock);
        Timing_Time();  // the base: the clock's reading now
    }
    void TearDown() override {
        Wallpaper_Shutdown();
        Timing_SetClock(nullptr);
        Console_SetSystemLog(nullptr);
        m_runtime.reset();
    }
    const RuntimeFolder& Runtime() const { return *m_runtime; }
    // Advances the clock (microseconds) and runs one pass.
    void Pass(int64_t advance = 0) {
        g_Now += advance;
        NetworkManager_Process();
    }
    std::vector<std::string> Processed() const {
        std::vector<std::string> out;
        for (const std::string& line : g_Log)
            if (line.find("processing message") != std::string::npos) out.push_back(line);
        return out;
    }
    bool Logged(const std::string& text) const {
        for (const std::string& line : g_Log)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

private:
    std::unique_ptr<RuntimeFolder> m_runtime;
};

TEST_F(WallpaperLink, PacketsArriveWholeOrAreDropped) {
    TestHost host;
    ASSERT_TRUE(host.Listen());
    Wallpaper_InitNetwork();
    EXPECT_TRUE(Logged("Connecting to " + Runtime().Socket() + "..."));
    ASSERT_TRUE(host.Accept());
    ASSERT_TRUE(NetworkManager_Connected());

    // The first pass pings (the base is 1 s in, the interval 10 s: due at 10 s).
    Pass(WALLPAPER_PING_INTERVAL);
    EXPECT_EQ(host.Receive(), Packet("{\"type\": \"ping\"}"));

    // Two packets in one read: both, in order.
    host.Send(Packet("{\"type\":\"config_update\",\"value\":{\"a\":1}}") +
              Packet("{\"type\":\"subscription_data\",\"value\":{}}"));
    Pass();
    std::vector<std::string> seen = Processed();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NE(seen[0].find("config_update"), std::string::npos) << seen[0];
    EXPECT_NE(seen[1].find("subscription_data"), std::string::npos) << seen[1];
    // Only the type reaches the log, never the values.
    EXPECT_EQ(seen[0].find("\"a\""), std::string::npos) << seen[0];

    // A packet split across two passes is dropped; its tail makes no packet.
    g_Log.clear();
    const std::string split = Packet("{\"type\":\"connected\"}");
    host.Send(split.substr(0, 10));
    Pass();
    host.Send(split.substr(10));
    Pass();
    EXPECT_TRUE(Processed().empty());
    EXPECT_TRUE(Logged("NetworkManager::Process, read 10 bytes."));

    // A negative length, or one over the largest payload, drops the pass.
    const int32_t bad[] = {-1, WALLPAPER_MAX_PAYLOAD + 1, INT32_MAX};
    for (int32_t length : bad) {
        g_Log.clear();
        host.Send(LengthWord(length) + Packet("{\"type\":\"config_update\"}"));
        Pass();
        EXPECT_TRUE(Processed().empty()) << length;
        EXPECT_TRUE(Logged("is not valid")) << length;
    }
    // The next pass starts clean.
    g_Log.clear();
    host.Send(Packet("{\"type\":\"config_reset\"}"));
    Pass();
    EXPECT_EQ(Processed().size(), 1u);

    // An array is no message.
    host.Send(Packet("[1,2]"));
    try {
        Pass();
        ADD_FAILURE() << "no error for an array";
    } catch (const QBZKCException& e) {
        EXPECT_NE(std::string(e.Message()).find("Unsupported structure of packet."), std::string::npos) << e.Message();
    }
    host.Send(Packet("{not json"));
    try {
        Pass();
        ADD_FAILURE() << "no error for a broken text";
    } catch (const QBZKCException& e) {
        EXPECT_NE(std::string(e.Message()).find("JSON parse error of packet."), std::string::npos) << e.Message();
    }
    // Nothing oversized is sent.
    std::string large(WALLPAPER_MAX_SENT_PAYLOAD + 1, ' ');
    EXPECT_EQ(NetworkManager_Send(large.c_str(), static_cast<int32_t>(large.size())), -1);
}

// A packet the socket takes only in part is not sent: the host's stream is
// out of step, and the next ping's failure drops the link.
TEST_F(WallpaperLink, APacketSentOnlyInPartCountsAsNotSent) {
    TestHost host;
    ASSERT_TRUE(host.Listen());
    Wallpaper_InitNetwork();
    ASSERT_TRUE(host.Accept());
    ASSERT_TRUE(NetworkManager_Connected());
    // The host does not read: small packets fill the link's send buffer.
    const std::string small(1000, 's');
    int sent = 0;
    while (sent < 100000 && NetworkManager_Send(small.c_str(), static_cast<int32_t>(small.size())) == 1004) ++sent;
    ASSERT_LT(sent, 100000);
    // Room for a part of a large packet, not for all of it.
    ASSERT_EQ(host.Drain(8000), 8000u);
    g_Log.clear();
    const std::string large(65000, 'l');
    EXPECT_EQ(NetworkManager_Send(large.c_str(), static_cast<int32_t>(large.size())), -1);
    EXPECT_TRUE(Logged("Error sending packet. Error code: -1!"));
    Pass(WALLPAPER_PING_INTERVAL);
    EXPECT_FALSE(NetworkManager_Connected());
}

TEST_F(WallpaperLink, AHostThatStartsLaterIsReachedWhenTheNextPingIsDue) {
    Wallpaper_InitNetwork();
    // Nobody listens: the first ping fails and the socket goes.
    Pass(WALLPAPER_PING_INTERVAL);
    if (NetworkManager_Connected()) Pass(WALLPAPER_PING_INTERVAL);
    EXPECT_FALSE(NetworkManager_Connected());

    TestHost host;
    ASSERT_TRUE(host.Listen());
    Pass(WALLPAPER_PING_INTERVAL / 2);
    EXPECT_FALSE(host.Pending(200));  // not due yet: no connection attempt
    Pass(WALLPAPER_PING_INTERVAL / 2);
    ASSERT_TRUE(host.Accept());
    EXPECT_EQ(host.Receive(), Packet("{\"type\": \"ping\"}"));
}

// Only a host of the same user is reached: a folder or socket another user
// owns or could write, a link or a plain file in the socket's place, or no
// runtime folder at all, and the link does not connect.
TEST_F(WallpaperLink, AHostAnotherUserCouldHavePutThereIsNotReached) {
    // Files are given away to nobody where the tests run as root.
    constexpr uid_t kNobody = 65534;
    const bool root = getuid() == 0;
    const std::filesystem::path folder = Runtime().path;
    const std::string socket = Runtime().Socket();
    struct Case {
        const char* what;
        std::function<void(TestHost&)> arrange;
        const char* problem;
    };
    const Case cases[] = {
        {"the user's own host", [&](TestHost& host) { ASSERT_TRUE(host.Listen()); }, nullptr},
        {"no runtime folder", [&](TestHost& host) { ASSERT_TRUE(host.Listen()); unsetenv("XDG_RUNTIME_DIR"); },
         "XDG_RUNTIME_DIR is not set"},
        {"a folder anyone can write",
         [&](TestHost& host) {
             ASSERT_TRUE(host.Listen());
             chmod(folder.c_str(), 0777);
         },
         "XDG_RUNTIME_DIR is not the user's own"},
        {"a folder the group can write",
         [&](TestHost& host) {
             ASSERT_TRUE(host.Listen());
             chmod(folder.c_str(), 0770);
         },
         "XDG_RUNTIME_DIR is not the user's own"},
        {"a folder of another user",
         [&](TestHost& host) {
             ASSERT_TRUE(host.Listen());
             ASSERT_EQ(chown(folder.c_str(), kNobody, kNobody), 0);
         },
         "XDG_RUNTIME_DIR is not the user's own"},
        {"a socket of another user",
         [&](TestHost& host) {
             ASSERT_TRUE(host.Listen());
             ASSERT_EQ(lchown(socket.c_str(), kNobody, kNobody), 0);
         },
         "the socket is not the user's own"},
        {"a link to a socket elsewhere",
         [&](TestHost& host) {
             ASSERT_TRUE(host.Listen((folder / "elsewhere.sock").string()));
             std::filesystem::create_symlink(folder / "elsewhere.sock", socket);
         },
         "no host socket"},
        {"a plain file", [&](TestHost&) { std::ofstream(socket) << "x"; }, "no host socket"},
    };
    for (const Case& c : cases) {
        if (!root && std::strstr(c.what, "another user") != nullptr) continue;
        std::error_code ignored;
        std::filesystem::remove(socket, ignored);
        std::filesystem::remove(folder / "elsewhere.sock", ignored);
        chmod(folder.c_str(), 0700);
        if (root) { ASSERT_EQ(chown(folder.c_str(), 0, 0), 0); }
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
        g_Log.clear();
        TestHost host;
        c.arrange(host);
        Wallpaper_InitNetwork();
        if (c.problem == nullptr) {
            EXPECT_TRUE(NetworkManager_Connected()) << c.what;
            EXPECT_TRUE(host.Accept()) << c.what;
        } else {
            EXPECT_FALSE(NetworkManager_Connected()) << c.what;
            EXPECT_TRUE(Logged(std::string("Not connecting to the wallpaper host: ") + c.problem)) << c.what;
            EXPECT_FALSE(host.Pending(0)) << c.what;
        }
        Wallpaper_Shutdown();
    }
}

// The program connects only when asked to with -wallpaper.
TEST_F(WallpaperLink, TheProgramConnectsOnlyInWallpaperMode) {
    namespace fs = std::filesystem;
    const testsupport::TempDir dir{"zentrik_wallpaper"};
    fs::create_directories(dir / "games");
    const std::string game = (dir / "games" / "game.ios").string();
    ASSERT_EQ(std::system((std::string(ZENTRIK_PACK_TOOL) + " --no-content -o " + game + " > /dev/null 2>&1").c_str()), 0);
    TestHost host;
    ASSERT_TRUE(host.Listen());
    const auto run = [&](const std::string& options) {
        const std::string command = "XDG_RUNTIME_DIR=" + Runtime().path.string() +
                                    " ZENTRIK_SAVE_DIR=" + (dir / "save").string() +
                                    " ZENTRIK_FIXED_CLOCK=1 ZENTRIK_MAX_FRAMES=5 timeout -k 5 60 " +
                                    ZENTRIK_EXECUTABLE + " -headless " + options + " -game " + game +
                                    " > /dev/null 2>&1";
        return std::system(command.c_str());
    };
    EXPECT_EQ(run(""), 0);
    EXPECT_FALSE(host.Pending(0));
    EXPECT_EQ(run("-wallpaper"), 0);
    EXPECT_TRUE(host.Pending(0));
}

}  // namespace
