// The bridge between the engine's asynchronous request records and the HTTP
// client: a request becomes a pending record whose id tags the transfer, and
// the client's progress and answer are written back into the record by id.
// The body is written straight into the record's receive block as it
// arrives. Every write-back holds "HttpMutex": other threads post to the
// same list.
#include "Base/LoadSave.h"

#include "IO/iPad/Http.h"
#include "JobManager.h"
#include "MemoryManager.h"
#include "Base/Run_Async.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// Starts HTTP transfers for the engine and writes their progress, body and outcome back into the
// request records. Each request function creates its record first and then starts the transfer
// with the record's id, so an answer can find it. A body either arrives in pieces through
// LoadSave_HttpReceive and is closed by LoadSave_HttpReceiveDone, or comes whole through
// LoadSave_HttpRequestDone. While pieces arrive, m_size is the capacity of the block and
// m_received the fill level; at completion both equal the body's length.
HTTP_REQ_CONTEXT* NewRecord(const char* url, LoadSaveHttpProcess process, LoadSaveHttpCleanup cleanup,
                            void* userData) {
    return new HTTP_REQ_CONTEXT(url, kAsyncReceiveBlock, process, cleanup, userData, false);
}

// Saturates instead of wrapping, so a length of 3000000000 is stored as 2147483647 and not as a
// negative number.
int32_t Clamp32(int64_t value) {
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

}  // namespace

int32_t LoadSave_HttpGet(const char* url, LoadSaveHttpProcess process, LoadSaveHttpCleanup cleanup, void* userData) {
    const int32_t id = NewRecord(url, process, cleanup, userData)->m_id;
    Http_Get(url, id);
    return id;
}

int32_t LoadSave_HttpPost(const char* url, const char* form, LoadSaveHttpProcess process, LoadSaveHttpCleanup cleanup,
                          void* userData) {
    const int32_t id = NewRecord(url, process, cleanup, userData)->m_id;
    Http_Post(url, form, id);
    return id;
}

int32_t LoadSave_HttpRequest(const char* url, const char* method, const char* headers, const void* body,
                             LoadSaveHttpProcess process, LoadSaveHttpCleanup cleanup, void* userData,
                             int32_t bodyLength) {
    const int32_t id = NewRecord(url, process, cleanup, userData)->m_id;
    Http_Request(url, method, headers, body, id, bodyLength);
    return id;
}

// Counts bytes without storing them. LoadSave_HttpReceive advances m_received itself and uses it
// as its write position, so reporting the same bytes to both would count them twice and leave a
// gap in the body.
void LoadSave_HttpReceivedBytes(int32_t id, int64_t contentLength, int32_t bytes) {
    MutexLock lock(Async_HttpMutex());
    HTTP_REQ_CONTEXT* record = Async_FindPending(id);
    if (record == nullptr) return;
    record->m_state = ASYNC_STATE_RECEIVING;
    // The sum is formed in 64 bits and then clamped, since two int32_t values could overflow.
    record->m_received = Clamp32(static_cast<int64_t>(record->m_received) + bytes);
    record->m_contentLength = Clamp32(contentLength);
}

namespace {

// Marks the record complete with the status, the headers and the final URL.
void Complete(HTTP_REQ_CONTEXT* record, int32_t httpStatus, const char* headers, const char* url) {
    record->m_state = ASYNC_STATE_COMPLETE;
    record->m_httpStatus = httpStatus;
    record->SetResponseHeaders(headers);
    if (url != nullptr) {
        const size_t n = std::strlen(url);
        // The copy is complete before the old URL is freed, so the text passed in may be the
        // record's own.
        auto* copy = static_cast<char*>(MM_ALLOC(n + 1));
        std::memcpy(copy, url, n + 1);
        MM_FREE(record->m_pURL);
        record->m_pURL = copy;
    }
}

// Replaces the record's data with a copy of the bytes.
void SetBody(HTTP_REQ_CONTEXT* record, const void* data, int32_t length) {
    // A block that is large enough is reused. The old one is freed before the copy below, so the
    // data must not lie in this record's own block.
    if (record->m_size < length) {
        MM_FREE(record->m_pData);
        record->m_pData = static_cast<uint8_t*>(MM_ALLOC(length > 0 ? static_cast<size_t>(length) : 1));
    }
    if (length > 0) std::memcpy(record->m_pData, data, static_cast<size_t>(length));
    record->m_size = length;
    record->m_received = length;
}

}  // namespace

void LoadSave_HttpRequestDone(const void* data, int32_t httpStatus, const char* headers, int32_t id, int32_t length,
                              const char* url) {
    MutexLock lock(Async_HttpMutex());
    for (HTTP_REQ_CONTEXT* record = Async_FirstPending(); record != nullptr; record = record->m_pNext) {
        // The walk goes on after a match, because more than one pending record may carry the id.
        if (record->m_id != id) continue;
        Complete(record, httpStatus, headers, url);
        // With null data or a negative length the record is still completed, but keeps the body it
        // has.
        if (data != nullptr && length >= 0) SetBody(record, data, length);
    }
}

void LoadSave_HttpRequestFailed(const char* description, int32_t httpStatus, const char* headers, int32_t id,
                                const char* url) {
    MutexLock lock(Async_HttpMutex());
    const char* text = description != nullptr ? description : "";
    // The error text becomes the body, and the + 1 includes its terminator: "timeout" is stored as
    // 8 bytes. The call locks the mutex a second time on this thread, so it has to be one that its
    // holder can take again.
    LoadSave_HttpRequestDone(text, httpStatus, headers, id, static_cast<int32_t>(std::strlen(text) + 1), url);
    for (HTTP_REQ_CONTEXT* record = Async_FirstPending(); record != nullptr; record = record->m_pNext)
        if (record->m_id == id) record->m_failed = true;
}

// Appends one piece to the body. False means that the piece was not stored, because the body would
// exceed kMaxBody or no memory was found; the record is then unchanged.
bool LoadSave_HttpReceive(int32_t id, int64_t contentLength, const void* data, int32_t bytes, bool progress) {
    // kMaxBody keeps sizes within int32_t. kMaxReserve, 64 MiB, bounds what is allocated on the
    // word of the announced length alone.
    constexpr int64_t kMaxBody = 0x7ffffffe, kMaxReserve = int64_t{64} << 20;
    MutexLock lock(Async_HttpMutex());
    HTTP_REQ_CONTEXT* record = Async_FindPending(id);
    if (record == nullptr || bytes <= 0) return true;  // nothing waits for it
    const int64_t received = record->m_received > 0 ? record->m_received : 0;
    const int64_t end = received + bytes;
    if (end > kMaxBody) return false;
    if (end > record->m_size || record->m_pData == nullptr) {
        // Doubling keeps the number of copies small. With m_size 1000, 900 bytes received, 300
        // arriving and 5000 announced, end is 1200, doubling gives 2000 and the announced length
        // raises it to 5000.
        int64_t wanted = std::max(end, int64_t{2} * record->m_size);
        if (contentLength > 0) wanted = std::max(wanted, std::min(contentLength, kMaxReserve));
        wanted = std::min(wanted, kMaxBody);
        auto* grown = static_cast<uint8_t*>(MM_ALLOC(static_cast<size_t>(wanted)));
        if (grown == nullptr) return false;
        if (received > 0) std::memcpy(grown, record->m_pData, static_cast<size_t>(received));
        MM_FREE(record->m_pData);
        record->m_pData = grown;
        record->m_size = static_cast<int32_t>(wanted);
    }
    std::memcpy(record->m_pData + received, data, static_cast<size_t>(bytes));
    record->m_received = static_cast<int32_t>(end);
    if (progress) {
        record->m_state = ASYNC_STATE_RECEIVING;
        record->m_contentLength = Clamp32(contentLength);
    }
    return true;
}

void LoadSave_HttpReceiveDone(int32_t httpStatus, const char* headers, int32_t id, const char* url) {
    MutexLock lock(Async_HttpMutex());
    HTTP_REQ_CONTEXT* first = Async_FindPending(id);
    if (first == nullptr) return;
    // Turns m_size from the capacity into the length of the body. This comes before the loop,
    // which passes m_size on as the length to copy.
    first->m_size = first->m_received > 0 ? first->m_received : 0;
    for (HTTP_REQ_CONTEXT* record = first; record != nullptr; record = record->m_pNext) {
        if (record->m_id != id) continue;
        Complete(record, httpStatus, headers, url);
        // Another record with the id gets its own copy of the body.
        if (record != first) SetBody(record, first->m_pData, first->m_size);
    }
}
