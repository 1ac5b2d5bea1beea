// Fuzz target: any bytes as what HTTP servers answer: status lines, header
// lines and bodies. "@NEXT@" splits the input into the answers of the
// connections one request opens (a redirect opens another); the first byte
// picks the request (http_get, or http_post_string) and the rest is the
// answers. The request goes through the HTTP client as a game's does, every
// host reached through a local socket of the target's own, which answers
// each connection in turn and then ends it (no name is looked up, nothing
// leaves the process); the answer reaches the request's record and its event
// map as the asynchronous phase delivers it.
#include "FuzzSupport.h"

#include "Buffer/Buffer_Manager.h"
#include "Function/Function_File.h"
#include "IO/iPad/Http.h"
#include "Base/Run_Async.h"
#include "Support/Support_Data_StructuresMap.h"

#include <curl/curl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string s_folder, s_path;  // the listening socket's
int s_listener = -1;
std::deque<std::string> s_answers;  // of the connections not answered yet
std::vector<int> s_ends;            // the server's end of each connection

// Gives each waiting connection the next answer and its end of input (none
// once the answers have run out).
void Answer() {
    for (int fd; (fd = ::accept4(s_listener, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
        s_ends.push_back(fd);
        if (!s_answers.empty()) {
            const std::string& answer = s_answers.front();
            // An answer fits the socket's buffer (inputs are at most 64 KiB).
            if (!answer.empty() && ::send(fd, answer.data(), answer.size(), MSG_DONTWAIT | MSG_NOSIGNAL) < 0) std::abort();
            s_answers.pop_front();
        }
        ::shutdown(fd, SHUT_WR);
    }
}

void ThroughTheLocalSocket(void* easy) {
    CURL* handle = static_cast<CURL*>(easy);
    curl_easy_setopt(handle, CURLOPT_UNIX_SOCKET_PATH, s_path.c_str());
    curl_easy_setopt(handle, CURLOPT_PROXY, "");
    curl_easy_setopt(handle, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 3L);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietRuntime();
    Buffer_InitFunctions();
    // The server's socket lies in a folder of its own under the temporary folder.
    std::string folder = (std::filesystem::temp_directory_path() / "zentrik-fuzz-http-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) std::abort();
    s_folder = folder;
    s_path = s_folder + "/server";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", s_path.c_str());
    s_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s_listener < 0 || ::bind(s_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(s_listener, 16) != 0)
        std::abort();
    Http_SetTransferHook(&ThroughTheLocalSocket);
    // The handles kept for reuse go before the client's lists do.
    std::atexit([] {
        Http_CancelAll();
        ::close(s_listener);
        ::unlink(s_path.c_str());
        ::rmdir(s_folder.c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 16)) return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    for (size_t at = 0;;) {
        const size_t next = rest.find("@NEXT@", at);
        s_answers.push_back(rest.substr(at, next == std::string::npos ? std::string::npos : next - at));
        if (next == std::string::npos || s_answers.size() == 4) break;
        at = next + 6;
    }
    const int32_t id = (data[0] & 1) ? Http_PostStringDirect("http://127.0.0.1/form", "a=1&b=2")
                                     : Http_GetDirect("http://fuzz.invalid/page");
    if (id < 0) std::abort();
    // Delivered when its record leaves the list; every answer is there at once.
    for (int turn = 0; turn < 10000 && Async_FindPending(id) != nullptr; ++turn) {
        Http_Poll();
        Answer();
        HandleAsync();
    }
    if (Async_FindPending(id) != nullptr) std::abort();
    for (int fd : s_ends) ::close(fd);
    s_ends.clear();
    s_answers.clear();
    Async_FreeAll();
    DS_FreeAll();
    return 0;
}
