// The HTTP client behind the engine's asynchronous requests: each request is
// sent with the pending record's id as its tag, and its progress and answer
// are written back into that record (LoadSave_HttpReceivedBytes and
// LoadSave_HttpRequestDone). Main thread only; nothing here waits on the
// network: transfers advance in Http_Poll, once a frame.
//
// Only http and https are spoken (redirects included, at most ten followed,
// never from https to http); TLS is 1.2 or later, verified against the
// system's trust store with the host-name check ($ZENTRIK_HTTP_CA_FILE, for
// tests, names the certificates trusted instead). A connection that takes
// longer than kHttpConnectSeconds to open, or a transfer that moves nothing
// for kHttpStallSeconds, fails; so does a response whose body passes the
// body limit ($ZENTRIK_HTTP_MAX_BODY bytes, else kHttpDefaultBodyLimit), and
// a request whose method is not a word of letters (at once, status 0).
#pragma once
#include <cstdint>

constexpr long kHttpConnectSeconds = 15;
constexpr long kHttpStallSeconds = 30;
constexpr long kHttpMaxRedirects = 10;
constexpr int64_t kHttpDefaultBodyLimit = int64_t{256} << 20;
constexpr int64_t kHttpMaxBodyLimit = 0x7ffffffe;
// A poll hands libcurl pieces of work (a ready socket, a time-out, a paused
// or new transfer) while the next one's expected cost fits in this budget,
// and pauses a body still arriving past it; the rest waits for the next
// frame. 300 us is 1.8 % of a 60 Hz frame.
constexpr long kHttpPollBudgetMicros = 300;

// A GET of the URL; its progress is reported as bytes arrive.
void Http_Get(const char* url, int32_t id);
// A POST of the form text as "application/x-www-form-urlencoded".
void Http_Post(const char* url, const char* form, int32_t id);
// A request with any method. Header lines are "Name: value" separated by
// "\r\n"; a line that does not split into exactly two parts at ": " is left
// out. The body (may be null) is bodyLength bytes, or its text length when
// bodyLength is negative.
void Http_Request(const char* url, const char* method, const char* headers, const void* body, int32_t id,
                  int32_t bodyLength);

// Advances the transfers without waiting, within kHttpPollBudgetMicros (at
// least one piece of work), and reports the finished ones.
void Http_Poll();
// Drops every transfer unreported (the pending list is going away), and the
// receive buffers kept for the next transfers.
void Http_CancelAll();
// Transfers not finished yet.
int32_t Http_InFlight();
// Tests and fuzzing: called with each new transfer's libcurl handle (a CURL*)
// once its options are set, to change how it connects; null for none.
using HttpTransferHook = void (*)(void* easy);
void Http_SetTransferHook(HttpTransferHook hook);
