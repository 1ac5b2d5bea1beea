// Asynchronous events: results that services post from any thread, kept on
// one pending list and delivered to the instances in the asynchronous phase
// of the game step, each with its map exposed as async_load. Run delivers
// them (Run/Run_Async.cpp).
#pragma once
#include <cstdint>

class Mutex;
struct RValue;

// Index of the map the asynchronous event being delivered exposes as
// async_load; -1 when none.
extern int32_t g_AsyncLoadMapIndex;

class HTTP_REQ_CONTEXT;
// Builds the result map (its index through mapIndex) and answers the event
// subtype; a subtype above 59 is dispatched.
using AsyncProcessFn = int32_t (*)(HTTP_REQ_CONTEXT* record, void* userData, int32_t* mapIndex);
using AsyncRecordFn = void (*)(HTTP_REQ_CONTEXT* record);

// Record states.
constexpr int32_t ASYNC_STATE_CREATED = 1;
constexpr int32_t ASYNC_STATE_RECEIVING = 3;
constexpr int32_t ASYNC_STATE_COMPLETE = 7;

// The receive block of an HTTP request's record. Blocks of this size that
// records leave are kept for the next records (fresh memory costs a page
// fault a page), until Async_LetKeptBlocksGo.
constexpr int32_t kAsyncReceiveBlock = 131072;

// One pending request or posted result. The poster allocates it; the pending
// list owns it until delivery deletes it. Fields are guarded by "HttpMutex".
class HTTP_REQ_CONTEXT {
public:
    // Links the record into the pending list (at its end when asked, else at
    // its head) under "HttpMutex" and then "DsMutex". A positive size gets a
    // receive buffer filled with 0xff.
    HTTP_REQ_CONTEXT(const char* url, int32_t size, AsyncProcessFn process, AsyncRecordFn cleanup, void* userData,
                     bool appendAtEnd);
    virtual ~HTTP_REQ_CONTEXT();
    HTTP_REQ_CONTEXT(const HTTP_REQ_CONTEXT&) = delete;
    // Adds the "name: value" lines of the text (separated by carriage returns
    // and line feeds) to the response-header map; a name seen twice keeps its
    // first value, a line without ": " is left out. Null adds nothing.
    void SetResponseHeaders(const char* text);
    HTTP_REQ_CONTEXT& operator=(const HTTP_REQ_CONTEXT&) = delete;

    HTTP_REQ_CONTEXT* m_pNext = nullptr;
    uint8_t* m_pData = nullptr;
    void* m_pUserData = nullptr;
    char* m_pURL = nullptr;
    AsyncProcessFn m_pProcess = nullptr;
    AsyncRecordFn m_pCleanup = nullptr;
    AsyncRecordFn m_pPoll = nullptr;
    bool m_active = true;
    int32_t m_state = ASYNC_STATE_CREATED;
    int32_t m_id = 0;
    int32_t m_httpStatus = 200;
    int32_t m_headersMap = -1;
    int32_t m_size = 0;
    int32_t m_received = 0;
    int32_t m_contentLength = -1;
    // The transport could not complete the request: the data is its error
    // text, not a response body.
    bool m_failed = false;
    // The identity of the response-header map, to tell it from a map made
    // later in its slot.
    uint64_t m_headersSerial = 0;
};

// The user data of a posted event.
struct AsyncEventRecord {
    int32_t m_map;
    int32_t m_subtype;
    int32_t m_buffer;  // -1 for none
};

// The recursive lock "HttpMutex" over the pending list, made on first use.
// Taken before "DsMutex", never inside it.
Mutex* Async_HttpMutex();

// The id the next request will get; reading it does not advance the counter.
int32_t Async_PeekNextId();
// The number of asynchronous phases begun so far (the current one during a
// phase). A poll callback runs at every visit, possibly several times in a
// phase; one that counts phases compares this number.
int64_t Async_PhaseNumber();
// Posts a map as an asynchronous event of the subtype; any thread.
void PostAsyncEvent(int32_t mapIndex, int32_t subtype);
// The same with a buffer that is deleted after delivery.
void PostAsyncEventWithBuffer(int32_t mapIndex, int32_t bufferIndex, int32_t subtype);
// The process and cleanup callbacks of posted events.
int32_t AsyncEvent_Process(HTTP_REQ_CONTEXT* record, void* userData, int32_t* mapIndex);
void AsyncEvent_Release(HTTP_REQ_CONTEXT* record);

// Queues a call of the callable with the global object as self and other and
// one argument: the JSON text parsed, or undefined when null.
void Async_QueueScriptCall(const RValue* callable, const char* argumentJson);

// Delivers one subtype to every instance that has its Other event.
void Async_Dispatch(int32_t subtype);
// The asynchronous phase of the game step.
void HandleAsync();
// The pending record with the id, or null; the caller holds "HttpMutex".
HTTP_REQ_CONTEXT* Async_FindPending(int32_t id);
// The head of the pending list; the caller holds "HttpMutex".
HTTP_REQ_CONTEXT* Async_FirstPending();
// Calls the function with each pending record, under "HttpMutex".
void Async_ForEachPending(void (*function)(HTTP_REQ_CONTEXT* record));
// Shutdown: drops every pending record and queued call undelivered, and
// the kept receive blocks.
void Async_FreeAll();
// Frees the receive blocks kept for the next records.
void Async_LetKeptBlocksGo();
