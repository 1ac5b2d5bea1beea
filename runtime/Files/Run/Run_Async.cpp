// The pending list of asynchronous results, their posting from any thread
// and their delivery in the asynchronous phase of the game step.
#include "Base/Run_Async.h"

#include "Buffer/Buffer_Manager.h"
#include "Base/Code_Value.h"
#include "Base/Debug_Console.h"
#include "Instance/ScriptObject.h"
#include "JobManager.h"
#include "MemoryManager.h"
#include "Object/Object_Event.h"
#include "Run/Run_StepWalk.h"
#include "Room/Room_Types.h"
#include "Base/GameFile.h"
#include "Sequence/Sequence_Main.h"
#include "Support/Support_Data_StructuresRegistry.h"
#include "Support/Support_Data_StructuresMap.h"
#include "Support/Support_Json.h"

#include <cstring>
#include <string>
#include <vector>

int32_t g_AsyncLoadMapIndex = -1;

namespace {

HTTP_REQ_CONTEXT* s_pending = nullptr;
int32_t s_nextId = 0;
// Receive blocks of kAsyncReceiveBlock bytes that records left, for the next
// records (at most kKeptBlocks, 32 MiB); guarded by "HttpMutex".
constexpr size_t kKeptBlocks = 256;
std::vector<uint8_t*> s_keptBlocks;
// Counts asynchronous phases (a record's poll may run several times in one).
int64_t s_phase = 0;

// A queued script call: the callable and its one argument.
struct QueuedCall {
    QueuedCall* m_pNext;
    RValue m_callable;
    RValue m_argument;
};
QueuedCall* s_callsFirst = nullptr;
QueuedCall* s_callsLast = nullptr;

// Both locks in their order for the length of a scope.
struct AsyncLocks {
    AsyncLocks() {
        Async_HttpMutex()->Lock();
        DS_Lock();
    }
    ~AsyncLocks() {
        DS_Unlock();
        Async_HttpMutex()->Unlock();
    }
    AsyncLocks(const AsyncLocks&) = delete;
    AsyncLocks& operator=(const AsyncLocks&) = delete;
};

// Subtypes that reach the instances: 60 to 64, 67 to 75 and 80.
bool IsDeliveredSubtype(int32_t subtype) {
    return (subtype >= 60 && subtype <= 64) || (subtype >= 67 && subtype <= 75) || subtype == 80;
}

void Unlink(HTTP_REQ_CONTEXT* record, HTTP_REQ_CONTEXT* previous) {
    if (previous)
        previous->m_pNext = record->m_pNext;
    else
        s_pending = record->m_pNext;
    record->m_pNext = nullptr;
}

// The identity of the map in a slot, 0 when the slot holds none.
uint64_t MapSerial(int32_t index) {
    const CDS_Map* map = g_DSMaps.At(index);
    return map ? map->m_serial : 0;
}

// Destroys the current map while its slot still holds the map that was
// delivered (serial): a script that destroyed async_load may have made a new
// map in the same slot. async_load is -1 after.
void DropCurrentMap(uint64_t serial) {
    if (g_AsyncLoadMapIndex >= 0 && serial != 0 && MapSerial(g_AsyncLoadMapIndex) == serial)
        DS_MapDestroyIndex(g_AsyncLoadMapIndex);
    g_AsyncLoadMapIndex = -1;
}

void RunQueuedCalls() {
    while (QueuedCall* call = s_callsFirst) {
        s_callsFirst = call->m_pNext;
        if (!s_callsFirst) s_callsLast = nullptr;
        struct Release {
            QueuedCall* call;
            ~Release() {
                RValue_Free(&call->m_callable);
                RValue_Free(&call->m_argument);
                delete call;
            }
        } release{call};
        auto* global = reinterpret_cast<CInstance*>(g_pGlobal);
        RValue result;
        RValue_SetUndefined(&result);
        JS_CallFunctionValueWithOther(global, global, &result, &call->m_callable, 1, &call->m_argument);
        RValue_Free(&result);
    }
}

// Delivers a completed record: the record is unlinked already.
void Deliver(HTTP_REQ_CONTEXT* record) {
    struct Finish {
        HTTP_REQ_CONTEXT* record;
        uint64_t serial = 0;
        ~Finish() {
            DropCurrentMap(serial);
            if (record->m_pCleanup) record->m_pCleanup(record);
            delete record;
        }
    } finish{record};
    g_AsyncLoadMapIndex = -1;
    if (!record->m_pProcess) return;
    const int32_t subtype = record->m_pProcess(record, record->m_pUserData, &g_AsyncLoadMapIndex);
    finish.serial = MapSerial(g_AsyncLoadMapIndex);
    if (subtype > 59) Async_Dispatch(subtype);
}

// Reports the progress of a receiving request as an HTTP event.
void ReportProgress(HTTP_REQ_CONTEXT* record) {
    g_AsyncLoadMapIndex = DS_MapCreateFromPairs(
        5, "id", static_cast<double>(record->m_id), static_cast<const char*>(nullptr), "status", 1.0,
        static_cast<const char*>(nullptr), "url", 0.0, record->m_pURL ? record->m_pURL : "", "contentLength",
        static_cast<double>(record->m_contentLength), static_cast<const char*>(nullptr), "sizeDownloaded",
        static_cast<double>(record->m_received), static_cast<const char*>(nullptr));
    struct Drop {
        uint64_t serial;
        ~Drop() { DropCurrentMap(serial); }
    } drop{MapSerial(g_AsyncLoadMapIndex)};
    Async_Dispatch(62);
}

}  // namespace

int32_t Async_PeekNextId() { return s_nextId; }

int64_t Async_PhaseNumber() { return s_phase; }

Mutex* Async_HttpMutex() {
    static Mutex* mutex = new Mutex("HttpMutex");
    return mutex;
}

HTTP_REQ_CONTEXT::HTTP_REQ_CONTEXT(const char* url, int32_t size, AsyncProcessFn process, AsyncRecordFn cleanup,
                                   void* userData, bool appendAtEnd)
    : m_pUserData(userData), m_pProcess(process), m_pCleanup(cleanup) {
    AsyncLocks locks;
    if (size > 0) {
        if (size == kAsyncReceiveBlock && !s_keptBlocks.empty()) {
            m_pData = s_keptBlocks.back();
            s_keptBlocks.pop_back();
        } else {
            m_pData = static_cast<uint8_t*>(MM_ALLOC(static_cast<size_t>(size)));
        }
        std::memset(m_pData, 0xff, static_cast<size_t>(size));
        m_size = size;
    }
    const size_t length = url ? std::strlen(url) : 0;
    m_pURL = static_cast<char*>(MM_ALLOC(length + 1));
    if (length) std::memcpy(m_pURL, url, length);
    m_pURL[length] = '\0';
    m_id = s_nextId++;
    m_headersMap = DS_NewMap();
    m_headersSerial = MapSerial(m_headersMap);
    if (appendAtEnd) {
        HTTP_REQ_CONTEXT** link = &s_pending;
        while (*link) link = &(*link)->m_pNext;
        *link = this;
    } else {
        m_pNext = s_pending;
        s_pending = this;
    }
}

HTTP_REQ_CONTEXT::~HTTP_REQ_CONTEXT() {
    MutexLock lock(Async_HttpMutex());
    if (s_keptBlocks.size() < kKeptBlocks && MemoryManager::BlockLength(m_pData) == kAsyncReceiveBlock)
        s_keptBlocks.push_back(m_pData);
    else
        MM_FREE(m_pData);
    MM_FREE(m_pURL);
    // Only while the slot still holds the headers: a script that destroyed
    // them in its event may have made a new map in the same slot.
    DS_LockGuard dsLock;
    if (m_headersMap >= 0 && m_headersSerial != 0 && MapSerial(m_headersMap) == m_headersSerial)
        DS_MapDestroyIndex(m_headersMap);
}

void HTTP_REQ_CONTEXT::SetResponseHeaders(const char* text) {
    if (text == nullptr) return;
    DS_LockGuard lock;
    if (DS_MapGet(m_headersMap) == nullptr) {
        LogConsole.Output("Unable to find ResponseHeaders map\n");
        return;
    }
    std::string line;
    for (const char* c = text;; ++c) {
        if (*c != '\0' && *c != '\r' && *c != '\n') {
            line += *c;
            continue;
        }
        const size_t split = line.find(": ");
        if (split != std::string::npos)
            DS_MapPutString(m_headersMap, line.substr(0, split).c_str(), line.c_str() + split + 2);
        line.clear();
        if (*c == '\0') break;
    }
}

int32_t AsyncEvent_Process(HTTP_REQ_CONTEXT*, void* userData, int32_t* mapIndex) {
    auto* event = static_cast<AsyncEventRecord*>(userData);
    *mapIndex = event->m_map;
    // The delivery owns the map now; the release must not destroy a map that
    // a script made in the same slot after destroying async_load.
    event->m_map = -1;
    return event->m_subtype;
}

void AsyncEvent_Release(HTTP_REQ_CONTEXT* record) {
    auto* event = static_cast<AsyncEventRecord*>(record->m_pUserData);
    if (!event) return;
    DS_MapDestroyIndex(event->m_map);
    if (event->m_buffer >= 0) Buffer_Delete(event->m_buffer);
    delete event;
    record->m_pUserData = nullptr;
}

void PostAsyncEventWithBuffer(int32_t mapIndex, int32_t bufferIndex, int32_t subtype) {
    MutexLock lock(Async_HttpMutex());
    auto* event = new AsyncEventRecord{mapIndex, subtype, bufferIndex};
    auto* record = new HTTP_REQ_CONTEXT(nullptr, 0, AsyncEvent_Process, AsyncEvent_Release, event, true);
    record->m_state = ASYNC_STATE_COMPLETE;
}

void PostAsyncEvent(int32_t mapIndex, int32_t subtype) { PostAsyncEventWithBuffer(mapIndex, -1, subtype); }

void Async_QueueScriptCall(const RValue* callable, const char* argumentJson) {
    auto* call = new QueuedCall{nullptr, {}, {}};
    RValue_Copy(&call->m_callable, callable);
    if (argumentJson)
        JSON_ParseText(&call->m_argument, argumentJson);
    else
        RValue_SetUndefined(&call->m_argument);
    MutexLock lock(Async_HttpMutex());
    if (s_callsLast)
        s_callsLast->m_pNext = call;
    else
        s_callsFirst = call;
    s_callsLast = call;
}

void Async_Dispatch(int32_t subtype) {
    if (!IsDeliveredSubtype(subtype)) return;
    // The sequences' "event_async_system" methods run first, async_load set.
    if (subtype == 75) SequenceManager::DispatchEvent(Run_Room, EVENT_OTHER, 75);
    const int64_t stamp = Run_TakeStepStamp();
    Run_WalkEventInstances(EVENT_OTHER, subtype, stamp, [subtype](CInstance* instance) {
        PerformEventOnInstance(instance, instance, EVENT_OTHER, subtype);
    });
}

void HandleAsync() {
    AsyncLocks locks;
    ++s_phase;
    RunQueuedCalls();
    HTTP_REQ_CONTEXT* previous = nullptr;
    for (HTTP_REQ_CONTEXT* record = s_pending; record;) {
        if (!record->m_active) {
            previous = record;
            record = record->m_pNext;
            continue;
        }
        // Polled at every visit: after a delivery the walk restarts from the
        // head, so a record in front is polled (and reports) again.
        if (record->m_pPoll) record->m_pPoll(record);
        if (record->m_state == ASYNC_STATE_COMPLETE) {
            Unlink(record, previous);
            Deliver(record);
            // Events may have posted more: start again from the head.
            previous = nullptr;
            record = s_pending;
            continue;
        }
        if (record->m_state == ASYNC_STATE_RECEIVING && record->m_pProcess) ReportProgress(record);
        previous = record;
        record = record->m_pNext;
    }
}

HTTP_REQ_CONTEXT* Async_FindPending(int32_t id) {
    for (HTTP_REQ_CONTEXT* record = s_pending; record != nullptr; record = record->m_pNext)
        if (record->m_id == id) return record;
    return nullptr;
}

HTTP_REQ_CONTEXT* Async_FirstPending() { return s_pending; }

void Async_ForEachPending(void (*function)(HTTP_REQ_CONTEXT* record)) {
    MutexLock lock(Async_HttpMutex());
    for (HTTP_REQ_CONTEXT* record = s_pending; record != nullptr; record = record->m_pNext) function(record);
}

void Async_LetKeptBlocksGo() {
    MutexLock lock(Async_HttpMutex());
    for (uint8_t* block : s_keptBlocks) MM_FREE(block);
    s_keptBlocks.clear();
}

void Async_FreeAll() {
    AsyncLocks locks;
    while (HTTP_REQ_CONTEXT* record = s_pending) {
        s_pending = record->m_pNext;
        if (record->m_pCleanup) record->m_pCleanup(record);
        delete record;
    }
    while (QueuedCall* call = s_callsFirst) {
        s_callsFirst = call->m_pNext;
        RValue_Free(&call->m_callable);
        RValue_Free(&call->m_argument);
        delete call;
    }
    s_callsLast = nullptr;
    g_AsyncLoadMapIndex = -1;
    Async_LetKeptBlocksGo();
}
