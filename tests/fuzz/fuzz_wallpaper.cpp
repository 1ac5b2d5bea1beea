// Fuzz target: any bytes as what the live-wallpaper host sends the link over
// its local socket. Byte 0 sets how many bytes each write hands over (1 to
// 256, then the link's pass reads what arrived); the rest is the stream of
// length-prefixed JSON packets. The link must stay connected, answer only
// with whole packets and never read outside what it received. A runtime
// error ends the game, as it does the shipped one: the rest of the input is
// not sent, and the next input meets a new link; the collector frees what
// each input made.
#include "FuzzSupport.h"

#include "Code/VM_ExecException.h"
#include "Code/VM_ExecGC.h"
#include "IO/IO_Wallpaper.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

int s_listener = -1;
int s_host = -1;

// The host's end of a new link.
void Connect() {
    if (s_host >= 0) close(s_host);
    Wallpaper_InitNetwork();
    s_host = accept(s_listener, nullptr, nullptr);
    if (s_host < 0 || !NetworkManager_Connected()) std::abort();
}

// Reads what the link sent (pings, answers) without waiting; each must be a
// whole packet: a length word, then that many bytes.
void Drain() {
    std::vector<uint8_t> sent;
    uint8_t buffer[4096];
    for (;;) {
        const ssize_t n = recv(s_host, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n <= 0) break;
        sent.insert(sent.end(), buffer, buffer + n);
    }
    for (size_t at = 0; at < sent.size();) {
        int32_t length = 0;
        if (sent.size() - at < 4) std::abort();
        std::memcpy(&length, sent.data() + at, 4);
        if (length < 0 || sent.size() - at - 4 < static_cast<size_t>(length)) std::abort();
        at += 4 + static_cast<size_t>(length);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietRuntime();
    // On, so that the collection after each input frees what it made.
    g_GC.m_enabled = true;
    const std::filesystem::path folder = fuzz::TempArea("wallpaper") / "run";
    if (mkdir(folder.c_str(), 0700) != 0) std::abort();
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    const std::string path = (folder / WALLPAPER_SOCKET).string();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) std::abort();
    std::strcpy(address.sun_path, path.c_str());
    s_listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s_listener < 0 || bind(s_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(s_listener, 4) != 0)
        std::abort();
    Connect();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 17)) return 0;
    if (!NetworkManager_Connected()) Connect();
    const size_t cut = 1 + data[0];
    bool ended = false;
    for (size_t at = 1; at < size && !ended; at += cut) {
        const size_t n = std::min(cut, size - at);
        if (send(s_host, data + at, n, MSG_NOSIGNAL) != static_cast<ssize_t>(n)) std::abort();
        try {
            NetworkManager_Process();
        } catch (const QBZKCException&) {
            // A packet the link refused raises the runtime error the game
            // sees; the shipped game ends with it, after this pass.
            ended = true;
        }
        Drain();
    }
    // Whatever is left of a packet is dropped with the next pass.
    if (!NetworkManager_Connected()) std::abort();
    // The game ended, its link with it: the next input meets a new link.
    if (ended) Wallpaper_Shutdown();
    // The messages' values are the collector's to free.
    GC_CollectAll();
    return 0;
}
