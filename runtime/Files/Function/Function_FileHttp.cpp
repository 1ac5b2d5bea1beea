// The http_* built-ins: each request becomes a pending record of the
// asynchronous list whose answer arrives as an HTTP event (Other 62), built
// by one of three result builders: the body as text, into a buffer, or into a
// save-area file. A request the transport could not complete gives "status"
// -1 and writes nothing to the buffer or the file; so does a file name the
// save area refuses, without a request.
#include "Function/Function_File.h"
#include "Function/Function_FileInternal.h"

#include "Buffer/Buffer_Manager.h"
#include "Buffer/IBuffer.h"
#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Code/Code_MainConvert.h"
#include "Base/Debug_Console.h"
#include "Base/Function_Result.h"
#include "Base/LoadSave.h"
#include "MemoryManager.h"
#include "Base/Run_Async.h"
#include "JobManager.h"
#include "Support/Support_Data_StructuresMap.h"
#include "Support/Support_Data_StructuresRegistry.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int32_t kHttpEvent = 62;
constexpr const char* kNoText = nullptr;

bool IsHttpUrl(const char* url) {
    return url != nullptr && (std::strncmp(url, "http://", 7) == 0 || std::strncmp(url, "https://", 8) == 0);
}

const char* UrlOf(const HTTP_REQ_CONTEXT* record) { return record->m_pURL != nullptr ? record->m_pURL : ""; }

// The body as text, cut at its first zero byte.
int32_t TextResult(HTTP_REQ_CONTEXT* record, void*, int32_t* mapIndex) {
    const int32_t size = record->m_pData != nullptr && record->m_received > 0 ? record->m_received : 0;
    const char* bytes = reinterpret_cast<const char*>(record->m_pData);
    const std::string text(bytes != nullptr ? bytes : "", bytes != nullptr ? strnlen(bytes, static_cast<size_t>(size)) : 0);
    const double status = record->m_failed || size < 1 ? -1.0 : 0.0;
    *mapIndex = DS_MapCreateFromPairs(6, "id", static_cast<double>(record->m_id), kNoText, "url", 0.0, UrlOf(record),
                                      "result", 0.0, text.c_str(), "http_status",
                                      static_cast<double>(record->m_httpStatus), kNoText, "response_headers",
                                      static_cast<double>(record->m_headersMap), kNoText, "status", status, kNoText);
    return kHttpEvent;
}

// The body copied into the buffer at its position (the user data is the
// buffer's index); the buffer's reference count goes back down.
int32_t BufferResult(HTTP_REQ_CONTEXT* record, void* userData, int32_t* mapIndex) {
    const int32_t index = static_cast<int32_t>(reinterpret_cast<intptr_t>(userData));
    IBuffer* buffer = Buffer_Get(index);
    const int32_t size = record->m_pData != nullptr && record->m_received > 0 ? record->m_received : 0;
    const bool received = !record->m_failed && size > 0;
    int32_t position = buffer != nullptr ? buffer->m_Position : 0;
    if (buffer != nullptr && received) {
        const int32_t end =
            IBuffer::CopyMemoryToBuffer(buffer, record->m_pData, size, 0, size, buffer->m_Position, true, false, false);
        if (end >= 0) buffer->Seek(0, end);
        position = buffer->m_Position;
    }
    const double count = received ? size : 0;
    *mapIndex = DS_MapCreateFromPairs(
        8, "id", static_cast<double>(record->m_id), kNoText, "url", 0.0, UrlOf(record), "result",
        static_cast<double>(position), kNoText, "http_status", static_cast<double>(record->m_httpStatus), kNoText,
        "response_headers", static_cast<double>(record->m_headersMap), kNoText, "contentLength", count, kNoText,
        "sizeDownloaded", count, kNoText, "status", received ? 0.0 : -1.0, kNoText);
    if (buffer != nullptr) {
        if (buffer->m_RefCount <= 0) LogConsole.Output("Decrementing buffer ref count to less than zero\n");
        --buffer->m_RefCount;
    }
    return kHttpEvent;
}

// The body written to the mapped file name (the user data, freed here).
int32_t FileResult(HTTP_REQ_CONTEXT* record, void* userData, int32_t* mapIndex) {
    char* name = static_cast<char*>(userData);
    const int32_t size = record->m_pData != nullptr && record->m_received > 0 ? record->m_received : 0;
    const bool written = !record->m_failed && LoadSave_WriteFile(name, record->m_pData, size) != 0;
    *mapIndex = DS_MapCreateFromPairs(6, "id", static_cast<double>(record->m_id), kNoText, "url", 0.0, UrlOf(record),
                                      "result", 0.0, name, "http_status", static_cast<double>(record->m_httpStatus),
                                      kNoText, "response_headers", static_cast<double>(record->m_headersMap), kNoText,
                                      "status", written ? 0.0 : -1.0, kNoText);
    MemoryManager::Free(name);
    record->m_pUserData = nullptr;
    return kHttpEvent;
}

const char* TextOf(const RValue* value) { return QBGetString(1, value, 0); }

std::string TextArgument(int argc, const RValue* args, int index) {
    const char* text = QBGetString(argc, args, index);
    return text != nullptr ? text : "";
}

// The header lines of the map (empty when the index names none), and the
// body length: the smallest non-negative "Content-Length" value when it is
// below the given length or that length is unknown (-1).
std::string HeaderText(int32_t mapIndex, int32_t* contentLength) {
    std::string text;
    DS_LockGuard lock;
    CDS_Map* map = DS_MapGet(mapIndex);
    if (map == nullptr) return text;
    for (CHashEntry* e = map->FindFirst(); e != nullptr; e = map->FindNext(&e->m_key)) {
        if (KindOf(e->m_key) != KIND_STRING || strcasecmp(TextOf(&e->m_key), "Content-Length") != 0) continue;
        const long value = std::strtol(TextOf(&e->m_value), nullptr, 10);
        if (value < 0 || value > 0x7fffffff) continue;  // no body length a header can give
        if (value < *contentLength || *contentLength < 0) *contentLength = static_cast<int32_t>(value);
    }
    for (CHashEntry* e = map->FindFirst(); e != nullptr; e = map->FindNext(&e->m_key)) {
        const std::string key = TextOf(&e->m_key);
        text += key;
        text += ": ";
        if (KindOf(e->m_key) == KIND_STRING && key == "Content-Length")
            text += std::to_string(*contentLength);
        else
            text += TextOf(&e->m_value);
        text += "\r\n";
    }
    return text;
}

}  // namespace

int32_t Http_GetDirect(const char* url) {
    if (!IsHttpUrl(url)) return -1;
    const int32_t id = Async_PeekNextId();
    LoadSave_HttpGet(url, TextResult, nullptr, nullptr);
    return id;
}

int32_t Http_PostStringDirect(const char* url, const char* body) {
    if (!IsHttpUrl(url)) return -1;
    const int32_t id = Async_PeekNextId();
    LoadSave_HttpPost(url, body != nullptr ? body : "", TextResult, nullptr, nullptr);
    return id;
}

int32_t Http_GetFileDirect(const char* url, const char* name) {
    if (!IsHttpUrl(url)) return -1;
    char mapped[1024];
    const bool refused = LoadSave_SaveFileName(mapped, sizeof mapped, name) != 0 || mapped[0] == '\0';
    if (refused) mapped[0] = '\0';
    const size_t length = std::strlen(mapped);
    auto* copy = static_cast<char*>(MemoryManager::Alloc(length + 1, __FILE__, __LINE__, false));
    std::memcpy(copy, mapped, length + 1);
    const int32_t id = Async_PeekNextId();
    if (refused) {
        // No file could take the body: the request is not made and its
        // event reports the failure, as for a file that cannot be written.
        MutexLock lock(Async_HttpMutex());
        auto* record = new HTTP_REQ_CONTEXT(url, 0, FileResult, nullptr, copy, false);
        record->m_httpStatus = 0;
        record->m_failed = true;
        record->m_state = ASYNC_STATE_COMPLETE;
        return id;
    }
    File_CreateDirectoryFor(mapped);
    LoadSave_HttpGet(url, FileResult, nullptr, copy);
    return id;
}

int32_t Http_RequestDirect(const char* url, const char* method, int32_t headerMap, const char* textBody,
                           int32_t bufferIndex) {
    IBuffer* buffer = textBody == nullptr ? Buffer_Get(bufferIndex) : nullptr;
    int32_t contentLength = buffer != nullptr && buffer->m_UsedSize > 0 ? buffer->m_UsedSize : -1;
    const std::string headers = HeaderText(headerMap, &contentLength);
    if (!IsHttpUrl(url)) return -1;
    const int32_t id = Async_PeekNextId();
    if (textBody != nullptr) {
        LoadSave_HttpRequest(url, method, headers.c_str(), textBody, TextResult, nullptr, nullptr, -1);
    } else if (buffer == nullptr) {
        LoadSave_HttpRequest(url, method, headers.c_str(), nullptr, TextResult, nullptr, nullptr, contentLength);
    } else if (buffer->m_UsedSize > 0) {
        LoadSave_HttpRequest(url, method, headers.c_str(), buffer->m_pData, TextResult, nullptr, nullptr, contentLength);
    } else {
        // An empty buffer is where the answer goes; it stays referenced
        // until the answer's event is built.
        ++buffer->m_RefCount;
        LoadSave_HttpRequest(url, method, headers.c_str(), nullptr, BufferResult, nullptr,
                             reinterpret_cast<void*>(static_cast<intptr_t>(bufferIndex)), -1);
    }
    return id;
}

// The arguments' texts are copied: reading one argument may reuse the
// scratch block of another.
void F_HttpGet(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, Http_GetDirect(QBGetString(argc, args, 0)));
}

void F_HttpPostString(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const std::string url = TextArgument(argc, args, 0);
    Result_SetReal(result, Http_PostStringDirect(url.c_str(), TextArgument(argc, args, 1).c_str()));
}

void F_HttpGetFile(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const std::string url = TextArgument(argc, args, 0);
    Result_SetReal(result, Http_GetFileDirect(url.c_str(), TextArgument(argc, args, 1).c_str()));
}

void F_HttpRequest(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, -1);
    const std::string url = TextArgument(argc, args, 0);
    const std::string method = TextArgument(argc, args, 1);
    const int32_t headerMap = QBGetInt32(argc, args, 2);
    // A string with text is the body; anything else names a buffer.
    const std::string body =
        KindOf(*QBGetArgument(argc, args, 3)) == KIND_STRING ? TextArgument(argc, args, 3) : std::string();
    const int32_t buffer = body.empty() ? QBGetRefChecked(argc, args, 3, REFTYPE_BUFFER, nullptr, 0, 0) : -1;
    Result_SetReal(result, Http_RequestDirect(url.c_str(), method.c_str(), headerMap,
                                              body.empty() ? nullptr : body.c_str(), buffer));
}

void F_HttpGetRequestCrossOrigin(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_Free(&result);
    RValue_InitString(&result, "");
}

void F_HttpSetRequestCrossOrigin(RValue&, CInstance*, CInstance*, int, RValue*) {}
