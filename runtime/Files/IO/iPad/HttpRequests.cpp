// The HTTP client on libcurl's multi interface: one easy handle per request,
// tagged with the pending record's id, advanced by Http_Poll once a frame on
// the main thread. Names resolve on libcurl's resolver threads, so a poll
// never waits on the network. libcurl tells which sockets it watches and when
// its next time-out falls; a poll asks the kernel (epoll, no wait) which of
// them are ready and hands libcurl only those, so transfers with nothing to
// do cost nothing.
//
// Sections: transfers; request set-up; completion; the flat functions.
#include "IO/iPad/Http.h"

#include "Base/Debug_Console.h"
#include "Base/LoadSave.h"
#include "Base/Run_Async.h"

#include <curl/curl.h>

#include <strings.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// ---- transfers

namespace {

struct Transfer {
    CURL* easy = nullptr;
    int32_t id = 0;
    bool reportsProgress = false;
    bool tooLarge = false;
    bool overLimit = false;        // the body passed the body limit
    bool refusedRedirect = false;  // a redirect from https to http
    int64_t received = 0;          // body bytes so far
    int64_t bodyLimit = kHttpDefaultBodyLimit;
    long responseStatus = 0;       // of the response whose headers arrive
    bool paused = false;
    curl_off_t expected = -2;  // the announced body length (-1 unknown), asked once
    curl_slist* requestHeaders = nullptr;
    // The headers of the latest response: a redirect or an interim answer
    // starts the list again, so the final response's are what remain.
    std::vector<std::pair<std::string, std::string>> headers;
    char error[CURL_ERROR_SIZE] = {};
};

using Clock = std::chrono::steady_clock;

// libcurl's receive buffer: a 64 KiB body and its headers come in one read.
constexpr long kReceiveBuffer = 65536 + 1024;
constexpr auto kIdleKeep = std::chrono::seconds(10);

// What the epoll set holds of a socket, as far as the client knows.
constexpr uint8_t kNotInSet = 0, kWatched = 1, kUnwatched = 2;

struct HttpState {
    CURLM* multi = nullptr;
    std::vector<Transfer*> transfers;  // every transfer not reported yet
    std::deque<Transfer*> waiting;     // of those, the ones not begun yet
    // Each transfer has an easy handle of its own, cleaned up when it ends:
    // a handle reset and used again keeps a pointer to the last header of
    // its previous answer, which libcurl (7.88) follows when the next
    // answer's first header line is folded. The receive buffers are kept
    // (curl_memory), until no transfer has run for kIdleKeep.
    bool buffersKept = false;
    Clock::time_point lastFinish;
    int watch = -1;  // epoll set of the sockets libcurl watches
    std::vector<uint8_t> sockets;  // by socket number: kNotInSet, kWatched or kUnwatched
    // When libcurl wants its time-out action; unset without a time-out.
    bool timerSet = false;
    Clock::time_point timerDue;
    // Transfers whose body was paused when the poll ran out of time.
    std::deque<Transfer*> paused;
    // The poll under way: when its budget ends, and the body pieces the
    // current piece of work delivered (a piece delivers at least one).
    bool polling = false;
    Clock::time_point pieceDeadline;
    int piecePieces = 0;
    bool begunNone = false;  // the last poll left waiting transfers unbegun
    // The expected cost of a piece of work, in microseconds: serving a
    // socket, a time-out or a paused transfer, and beginning a transfer.
    double serveMicros = 0;
    double beginMicros = 0;
};
HttpState g_Http;
HttpTransferHook g_TransferHook = nullptr;

// libcurl's socket callback: what to watch a socket for, or to stop. A
// socket libcurl stops watching stays in the epoll set (a kept connection is
// usually watched again for its next request, and a closed socket leaves the
// set by itself); the poll takes it out if it turns ready unwatched.
int OnSocket(CURL*, curl_socket_t socket, int what, void*, void*) {
    if (socket < 0) return 0;
    const auto slot = static_cast<size_t>(socket);
    if (slot >= g_Http.sockets.size()) g_Http.sockets.resize(slot + 1, kNotInSet);
    uint8_t& state = g_Http.sockets[slot];
    if (what == CURL_POLL_REMOVE) {
        if (state == kWatched) state = kUnwatched;
        return 0;
    }
    epoll_event event{};
    event.events = (what & CURL_POLL_IN ? EPOLLIN : 0u) | (what & CURL_POLL_OUT ? EPOLLOUT : 0u);
    event.data.fd = socket;
    // The set may hold the socket or not whatever was noted (a socket closed
    // and its number reused): the other operation follows a failed one.
    if (state == kNotInSet) {
        if (epoll_ctl(g_Http.watch, EPOLL_CTL_ADD, socket, &event) != 0)
            epoll_ctl(g_Http.watch, EPOLL_CTL_MOD, socket, &event);
    } else if (epoll_ctl(g_Http.watch, EPOLL_CTL_MOD, socket, &event) != 0) {
        epoll_ctl(g_Http.watch, EPOLL_CTL_ADD, socket, &event);
    }
    state = kWatched;
    return 0;
}

// libcurl's timer callback: -1 clears the time-out, else it falls in ms.
int OnTimer(CURLM*, long milliseconds, void*) {
    g_Http.timerSet = milliseconds >= 0;
    if (g_Http.timerSet) g_Http.timerDue = Clock::now() + std::chrono::milliseconds(milliseconds);
    return 0;
}

// libcurl's memory. Each transfer gets a receive buffer made afresh and
// freed when it ends; fresh memory costs a page fault a page, more than the
// reads themselves. Every block libcurl takes carries its size in a header,
// so receive buffers coming back are kept for the next transfers (up to
// kKeptBuffers, let go once transfers have stopped). Any thread (resolvers too).
namespace curl_memory {

constexpr size_t kHeader = 16;  // keeps the block behind it 16-byte aligned
constexpr size_t kBufferBlock = static_cast<size_t>(kReceiveBuffer) + 1;  // libcurl's size for it
constexpr size_t kKeptBuffers = 32;

std::mutex g_Lock;
std::vector<void*> g_Kept;  // headers of kept receive buffers

void* Allocate(size_t size) {
    if (size == kBufferBlock) {
        std::lock_guard<std::mutex> lock(g_Lock);
        if (!g_Kept.empty()) {
            void* raw = g_Kept.back();
            g_Kept.pop_back();
            return static_cast<char*>(raw) + kHeader;
        }
    }
    if (size > SIZE_MAX - kHeader) return nullptr;
    void* raw = std::malloc(size + kHeader);
    if (raw == nullptr) return nullptr;
    *static_cast<size_t*>(raw) = size;
    return static_cast<char*>(raw) + kHeader;
}

size_t SizeOf(void* block) { return *reinterpret_cast<size_t*>(static_cast<char*>(block) - kHeader); }

void Free(void* block) {
    if (block == nullptr) return;
    void* raw = static_cast<char*>(block) - kHeader;
    if (SizeOf(block) == kBufferBlock) {
        std::lock_guard<std::mutex> lock(g_Lock);
        if (g_Kept.size() < kKeptBuffers) {
            g_Kept.push_back(raw);
            return;
        }
    }
    std::free(raw);
}

void* Reallocate(void* block, size_t size) {
    if (block == nullptr) return Allocate(size);
    const size_t old = SizeOf(block);
    if (old == kBufferBlock || size == kBufferBlock) {
        void* moved = Allocate(size);
        if (moved == nullptr) return nullptr;
        std::memcpy(moved, block, std::min(old, size));
        Free(block);
        return moved;
    }
    if (size > SIZE_MAX - kHeader) return nullptr;
    void* raw = std::realloc(static_cast<char*>(block) - kHeader, size + kHeader);
    if (raw == nullptr) return nullptr;
    *static_cast<size_t*>(raw) = size;
    return static_cast<char*>(raw) + kHeader;
}

void* AllocateZeroed(size_t count, size_t size) {
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    void* block = Allocate(count * size);
    if (block != nullptr) std::memset(block, 0, count * size);
    return block;
}

char* Duplicate(const char* text) {
    const size_t n = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(Allocate(n));
    if (copy != nullptr) std::memcpy(copy, text, n);
    return copy;
}

void LetKeptGo() {
    std::vector<void*> kept;
    {
        std::lock_guard<std::mutex> lock(g_Lock);
        kept.swap(g_Kept);
    }
    for (void* raw : kept) std::free(raw);
}

}  // namespace curl_memory

CURLM* Multi() {
    if (g_Http.multi != nullptr) return g_Http.multi;
    curl_global_init_mem(CURL_GLOBAL_DEFAULT, &curl_memory::Allocate, &curl_memory::Free, &curl_memory::Reallocate,
                         &curl_memory::Duplicate, &curl_memory::AllocateZeroed);
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    if (info == nullptr || (info->features & CURL_VERSION_ASYNCHDNS) == 0)
        LogConsole.Output("HTTP: this libcurl resolves names on the calling thread\n");
    g_Http.watch = epoll_create1(EPOLL_CLOEXEC);
    g_Http.multi = curl_multi_init();
    curl_multi_setopt(g_Http.multi, CURLMOPT_SOCKETFUNCTION, &OnSocket);
    curl_multi_setopt(g_Http.multi, CURLMOPT_TIMERFUNCTION, &OnTimer);
    return g_Http.multi;
}

void Release(Transfer* transfer) {
    curl_multi_remove_handle(g_Http.multi, transfer->easy);
    if (transfer->paused) std::erase(g_Http.paused, transfer);
    g_Http.lastFinish = Clock::now();
    g_Http.buffersKept = true;
    curl_easy_cleanup(transfer->easy);
    curl_slist_free_all(transfer->requestHeaders);
    delete transfer;
}

// The body goes straight into the request's record, copied once.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (n == 0) return 0;
    // Past the poll's budget a transfer that already handed over a piece
    // of its body in this piece of work is paused; libcurl keeps the data,
    // and a later poll resumes it. A large body so spreads over frames.
    if (g_Http.polling && g_Http.piecePieces > 0 && Clock::now() >= g_Http.pieceDeadline) {
        if (!transfer->paused) {
            transfer->paused = true;
            g_Http.paused.push_back(transfer);
        }
        return CURL_WRITEFUNC_PAUSE;
    }
    ++g_Http.piecePieces;
    if (transfer->expected == -2) {
        transfer->expected = -1;
        curl_easy_getinfo(transfer->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &transfer->expected);
    }
    transfer->received += static_cast<int64_t>(n);
    if (transfer->received > transfer->bodyLimit || transfer->expected > transfer->bodyLimit) {
        transfer->overLimit = true;
        return 0;  // ends the transfer with a write error
    }
    if (n > 0x7ffffffe ||
        !LoadSave_HttpReceive(transfer->id, static_cast<int64_t>(transfer->expected), data, static_cast<int32_t>(n),
                              transfer->reportsProgress)) {
        transfer->tooLarge = true;
        return 0;  // ends the transfer with a write error
    }
    return n;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t n = size * count;
    std::string line(data, n);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (line.compare(0, 5, "HTTP/") == 0) {
        transfer->headers.clear();
        const size_t space = line.find(' ');
        transfer->responseStatus = space != std::string::npos ? std::atol(line.c_str() + space + 1) : 0;
        return n;
    }
    const size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0) return n;
    size_t value = colon + 1;
    while (value < line.size() && (line[value] == ' ' || line[value] == '\t')) ++value;
    // A redirect from https may not lead to http, whichever hop it is.
    const bool redirect = transfer->responseStatus >= 300 && transfer->responseStatus < 400;
    if (redirect && colon == 8 && strncasecmp(line.c_str(), "Location", 8) == 0 &&
        strncasecmp(line.c_str() + value, "http:", 5) == 0) {
        const char* current = nullptr;
        curl_easy_getinfo(transfer->easy, CURLINFO_EFFECTIVE_URL, &current);
        if (current != nullptr && strncasecmp(current, "https:", 6) == 0) {
            transfer->refusedRedirect = true;
            return 0;  // ends the transfer with a write error
        }
    }
    transfer->headers.emplace_back(line.substr(0, colon), line.substr(value));
    return n;
}

// ---- request set-up

// A line of the caller's header text as a request header, or "" when it does
// not split into exactly a name and a value at ": ". A line holding a bare
// carriage return or line feed is refused, so a value cannot add a header.
std::string HeaderLine(const std::string& line) {
    const size_t split = line.find(": ");
    if (split == std::string::npos || split == 0) return {};
    if (line.find(": ", split + 2) != std::string::npos) return {};
    if (line.find_first_of("\r\n") != std::string::npos) return {};
    const std::string name = line.substr(0, split);
    const std::string value = line.substr(split + 2);
    // libcurl sends a header with an empty value when it is written "Name;".
    return value.empty() ? name + ";" : name + ": " + value;
}

void AddHeaders(Transfer* transfer, const char* text) {
    if (text == nullptr) return;
    const std::string all = text;
    size_t start = 0;
    while (start <= all.size()) {
        size_t end = all.find("\r\n", start);
        if (end == std::string::npos) end = all.size();
        const std::string header = HeaderLine(all.substr(start, end - start));
        if (!header.empty()) transfer->requestHeaders = curl_slist_append(transfer->requestHeaders, header.c_str());
        start = end + 2;
    }
}

// The body limit: $ZENTRIK_HTTP_MAX_BODY bytes when it is a number from 1 to
// kHttpMaxBodyLimit, else kHttpDefaultBodyLimit.
int64_t BodyLimit() {
    const char* setting = std::getenv("ZENTRIK_HTTP_MAX_BODY");
    if (setting == nullptr || setting[0] == '\0') return kHttpDefaultBodyLimit;
    char* end = nullptr;
    const long long value = std::strtoll(setting, &end, 10);
    if (*end != '\0' || value <= 0 || value > kHttpMaxBodyLimit) return kHttpDefaultBodyLimit;
    return value;
}

// A new transfer for the URL with every setting all requests share.
Transfer* NewTransfer(const char* url, int32_t id) {
    Multi();
    auto* transfer = new Transfer();
    transfer->id = id;
    CURL* easy = curl_easy_init();
    transfer->easy = easy;
    curl_easy_setopt(easy, CURLOPT_URL, url != nullptr ? url : "");
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->error);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    const bool secure = url != nullptr && strncasecmp(url, "https:", 6) == 0;
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    transfer->bodyLimit = BodyLimit();
    // An announced length over the limit fails before the body comes.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transfer->bodyLimit));
    if (const char* authorities = std::getenv("ZENTRIK_HTTP_CA_FILE"); authorities != nullptr && authorities[0] != '\0')
        curl_easy_setopt(easy, CURLOPT_CAINFO, authorities);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kHttpMaxRedirects);
    curl_easy_setopt(easy, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, kHttpConnectSeconds);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, kHttpStallSeconds);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBuffer);
    if (g_TransferHook != nullptr) g_TransferHook(easy);
    return transfer;
}

// Queues the transfer; a poll begins it.
void Start(Transfer* transfer) {
    // A body is sent at once, never after a "100 Continue" round trip.
    transfer->requestHeaders = curl_slist_append(transfer->requestHeaders, "Expect:");
    curl_easy_setopt(transfer->easy, CURLOPT_HTTPHEADER, transfer->requestHeaders);
    Multi();
    g_Http.transfers.push_back(transfer);
    g_Http.waiting.push_back(transfer);
}

// A method is a word of letters (and at most 32 of them): nothing else can
// reach the request line.
bool MethodToken(const char* method) {
    size_t n = 0;
    for (; method[n] != '\0'; ++n)
        if (!((method[n] >= 'A' && method[n] <= 'Z') || (method[n] >= 'a' && method[n] <= 'z'))) return false;
    return n > 0 && n <= 32;
}

bool HasHeader(const curl_slist* list, const char* name) {
    const size_t n = std::strlen(name);
    for (; list != nullptr; list = list->next)
        if (strncasecmp(list->data, name, n) == 0 && (list->data[n] == ':' || list->data[n] == ';')) return true;
    return false;
}

// ---- completion

// The final response's headers as "name: value\r\n" lines.
std::string HeaderText(const Transfer* transfer) {
    std::string text;
    for (const auto& [name, value] : transfer->headers) text += name + ": " + value + "\r\n";
    return text;
}

void Finish(Transfer* transfer, CURLcode result) {
    long status = 0;
    curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &status);
    const char* effective = nullptr;
    curl_easy_getinfo(transfer->easy, CURLINFO_EFFECTIVE_URL, &effective);
    const std::string url = effective != nullptr ? effective : "";
    const std::string headers = HeaderText(transfer);
    if (result == CURLE_OK) {
        LoadSave_HttpReceiveDone(static_cast<int32_t>(status), headers.c_str(), transfer->id, url.c_str());
        return;
    }
    std::string description;
    if (transfer->refusedRedirect) {
        description = "a redirect from https to http is refused";
        status = 0;
    } else if (transfer->overLimit || result == CURLE_FILESIZE_EXCEEDED) {
        description = "the response body is larger than the limit of " + std::to_string(transfer->bodyLimit) +
                      " bytes (ZENTRIK_HTTP_MAX_BODY)";
    } else if (transfer->tooLarge)
        description = "the response body does not fit in memory (at most 2 GiB)";
    else if (transfer->error[0] != '\0')
        description = transfer->error;
    else
        description = curl_easy_strerror(result);
    LogConsole.Output("Download Error : %s\n", description.c_str());
    if (status == 200) {
        LogConsole.Output("http request failed yet has success response code\n");
        status = 500;
    }
    // The description is delivered with its terminator, as a text body.
    LoadSave_HttpRequestFailed(description.c_str(), static_cast<int32_t>(status), headers.c_str(), transfer->id,
                               url.c_str());
}

}  // namespace

// ---- the flat functions

void Http_Get(const char* url, int32_t id) {
    Transfer* transfer = NewTransfer(url, id);
    transfer->reportsProgress = true;
    curl_easy_setopt(transfer->easy, CURLOPT_HTTPGET, 1L);
    Start(transfer);
}

void Http_Post(const char* url, const char* form, int32_t id) {
    Transfer* transfer = NewTransfer(url, id);
    const char* text = form != nullptr ? form : "";
    curl_easy_setopt(transfer->easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(std::strlen(text)));
    curl_easy_setopt(transfer->easy, CURLOPT_COPYPOSTFIELDS, text);
    transfer->requestHeaders =
        curl_slist_append(transfer->requestHeaders, "Content-Type: application/x-www-form-urlencoded");
    Start(transfer);
}

void Http_Request(const char* url, const char* method, const char* headers, const void* body, int32_t id,
                  int32_t bodyLength) {
    const char* verb = method != nullptr && method[0] != '\0' ? method : "GET";
    if (!MethodToken(verb)) {
        const std::string description = std::string("the request method is not a word of letters: ") + verb;
        LogConsole.Output("Download Error : %s\n", description.c_str());
        LoadSave_HttpRequestFailed(description.c_str(), 0, "", id, url);
        return;
    }
    Transfer* transfer = NewTransfer(url, id);
    AddHeaders(transfer, headers);
    if (body != nullptr) {
        const size_t length =
            bodyLength < 0 ? std::strlen(static_cast<const char*>(body)) : static_cast<size_t>(bodyLength);
        curl_easy_setopt(transfer->easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(length));
        curl_easy_setopt(transfer->easy, CURLOPT_COPYPOSTFIELDS, length > 0 ? body : "");
        // libcurl would call a body a form; only the caller's type is sent.
        if (!HasHeader(transfer->requestHeaders, "Content-Type"))
            transfer->requestHeaders = curl_slist_append(transfer->requestHeaders, "Content-Type:");
    }
    if (strcasecmp(verb, "HEAD") == 0)
        curl_easy_setopt(transfer->easy, CURLOPT_NOBODY, 1L);
    else if (body != nullptr || strcmp(verb, "GET") != 0)
        curl_easy_setopt(transfer->easy, CURLOPT_CUSTOMREQUEST, verb);
    Start(transfer);
}

namespace {

// Reports the transfers libcurl has finished.
void ReportFinished() {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(g_Http.multi, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        Transfer* transfer = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
        const CURLcode result = message->data.result;
        if (transfer == nullptr) continue;
        Finish(transfer, result);
        std::erase(g_Http.transfers, transfer);
        Release(transfer);
    }
}

// A poll's pieces of work: each hands libcurl one thing to do (a socket that
// is ready, its time-out, a transfer to resume or to begin) and reports what
// finished. The poll begins a piece only when its expected cost fits in what
// is left of the budget, always doing at least one.
struct Pieces {
    Clock::time_point now = Clock::now();
    Clock::time_point deadline = now + std::chrono::microseconds(kHttpPollBudgetMicros);
    bool worked = false;
    int running = 0;

    bool Fits(double expectedMicros) const {
        return !worked || now + std::chrono::duration<double, std::micro>(expectedMicros) <= deadline;
    }
    // Runs one piece and learns its cost (a running mean over recent pieces).
    template <typename Work>
    void Run(double* expectedMicros, Work work) {
        const Clock::time_point began = now;
        g_Http.pieceDeadline = deadline;
        g_Http.piecePieces = 0;
        work();
        ReportFinished();
        now = Clock::now();
        worked = true;
        const double took = std::chrono::duration<double, std::micro>(now - began).count();
        *expectedMicros += (took - *expectedMicros) / 8;
    }
};

}  // namespace

void Http_Poll() {
    if (g_Http.transfers.empty()) {
        if (g_Http.buffersKept && Clock::now() - g_Http.lastFinish > kIdleKeep) {
            g_Http.buffersKept = false;
            curl_memory::LetKeptGo();
            Async_LetKeptBlocksGo();
        }
        return;
    }
    // What the budget leaves waits for the next frame: sockets stay ready in
    // the kernel, time-outs stay due, paused and new transfers stay queued.
    // Transfers under way come before new ones (a new one takes memory and a
    // connection until it ends), except that a poll after one that began
    // none while some waited begins one first, so new ones never starve.
    Pieces pieces;
    g_Http.polling = true;
    auto begin = [&pieces] {
        Transfer* transfer = g_Http.waiting.front();
        g_Http.waiting.pop_front();
        pieces.Run(&g_Http.beginMicros, [&] {
            curl_multi_add_handle(g_Http.multi, transfer->easy);
            // libcurl opens the connection, or takes a kept one, in its time-out action.
            curl_multi_socket_action(g_Http.multi, CURL_SOCKET_TIMEOUT, 0, &pieces.running);
        });
    };
    const bool begunNoneLastTime = g_Http.begunNone;
    if (begunNoneLastTime && !g_Http.waiting.empty()) begin();
    while (!g_Http.paused.empty() && pieces.Fits(g_Http.serveMicros)) {
        Transfer* transfer = g_Http.paused.front();
        g_Http.paused.pop_front();
        transfer->paused = false;
        pieces.Run(&g_Http.serveMicros, [&] { curl_easy_pause(transfer->easy, CURLPAUSE_CONT); });
    }
    epoll_event ready[16];
    bool more = true;
    while (more && pieces.Fits(g_Http.serveMicros)) {
        const int n = epoll_wait(g_Http.watch, ready, 16, 0);
        more = n == 16;
        for (int i = 0; i < n && pieces.Fits(g_Http.serveMicros); ++i) {
            const int socket = ready[i].data.fd;
            if (static_cast<size_t>(socket) < g_Http.sockets.size() && g_Http.sockets[socket] == kUnwatched) {
                // A kept connection libcurl does not watch now: out of the set.
                epoll_ctl(g_Http.watch, EPOLL_CTL_DEL, socket, nullptr);
                g_Http.sockets[socket] = kNotInSet;
                continue;
            }
            const int flags = (ready[i].events & EPOLLIN ? CURL_CSELECT_IN : 0) |
                              (ready[i].events & EPOLLOUT ? CURL_CSELECT_OUT : 0) |
                              (ready[i].events & (EPOLLERR | EPOLLHUP) ? CURL_CSELECT_ERR : 0);
            pieces.Run(&g_Http.serveMicros,
                       [&] { curl_multi_socket_action(g_Http.multi, socket, flags, &pieces.running); });
        }
    }
    if (g_Http.timerSet && pieces.now >= g_Http.timerDue && pieces.Fits(g_Http.serveMicros)) {
        g_Http.timerSet = false;
        pieces.Run(&g_Http.serveMicros,
                   [&] { curl_multi_socket_action(g_Http.multi, CURL_SOCKET_TIMEOUT, 0, &pieces.running); });
    }
    const size_t waited = g_Http.waiting.size();
    while (!g_Http.waiting.empty() && pieces.Fits(g_Http.beginMicros)) begin();
    g_Http.begunNone = waited > 0 && g_Http.waiting.size() == waited && !begunNoneLastTime;
    g_Http.polling = false;
    ReportFinished();
}

void Http_CancelAll() {
    for (Transfer* transfer : g_Http.transfers) Release(transfer);
    g_Http.transfers.clear();
    g_Http.waiting.clear();
    g_Http.paused.clear();
    curl_memory::LetKeptGo();
    Async_LetKeptBlocksGo();
}

int32_t Http_InFlight() { return static_cast<int32_t>(g_Http.transfers.size()); }

void Http_SetTransferHook(HttpTransferHook hook) { g_TransferHook = hook; }
