// Modal dialogs: the request queue, the answers and their delivery as Dialog
// events, the answers file of played-back runs and the blocking message box.
// Text input and login are drawn in the window by Debug/InputQueryImGui.cpp.
//
// Sections: the queue; presenting; answering; delivery; the blocking box.
#include "Debug/InputQuery.h"

#include "Base/Debug_Console.h"
#include "Debug/Debug_Overlay.h"
#include "Debug/InputQueryWindow.h"
#include "Debug/InputQuerySDL.h"
#include "Graphics/Graphics_Window.h"
#include "IO/IO_Platform.h"
#include "IO/iPad/SystemServicesSDL.h"
#include "JobManager.h"
#include "MemoryManager.h"
#include "Base/Run_Async.h"
#include "Base/Run_Options.h"
#include "Support/Support_Data_StructuresMap.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// One pending dialog: a pending-request record with its texts and kind.
class DialogRequest : public HTTP_REQ_CONTEXT {
public:
    DialogRequest(int32_t kind, const char* t1, const char* t2, const char* t3, AsyncProcessFn process)
        : HTTP_REQ_CONTEXT(nullptr, 0, process, nullptr, nullptr, false),
          m_text1(Copy(t1)),
          m_text2(Copy(t2)),
          m_text3(Copy(t3)),
          m_kind(kind) {}
    // A record dropped undelivered (the game's end) leaves the queue too.
    ~DialogRequest() override;

    static char* Copy(const char* text) { return text != nullptr ? MemoryManager::StrDup(text) : nullptr; }

    char* m_text1;
    char* m_text2;
    char* m_text3;
    int32_t m_kind;
    int32_t m_dialog = 1;  // the base record's field that dialogs set
    DialogRequest* m_pNextDialog = nullptr;
};

// Newest first; the oldest (the tail) is the one on screen.
DialogRequest* s_queue = nullptr;
int32_t s_currentId = -1;

// The answers of a played-back run, read once, and how many were used.
std::deque<std::string> s_answers;
bool s_answersRead = false;

// Answers given inside the call that showed the dialog (a desktop box, the
// answers file): held until the next game step begins, as a player's answer
// between two frames would be, so the step after it delivers the event.
struct HeldAnswer {
    int32_t id;
    bool login;
    int32_t n;  // the status, or the login's user-name length
    std::string text;
};
std::vector<HeldAnswer> s_held;

void Hold(int32_t id, bool login, int32_t n, std::string text) { s_held.push_back({id, login, n, std::move(text)}); }

int32_t ProcessDialog(HTTP_REQ_CONTEXT* record, void*, int32_t* mapIndex);

void RemoveFromQueue(int32_t id) {
    for (DialogRequest** link = &s_queue; *link != nullptr; link = &(*link)->m_pNextDialog) {
        if ((*link)->m_id == id) {
            *link = (*link)->m_pNextDialog;
            return;
        }
    }
}

DialogRequest::~DialogRequest() {
    RemoveFromQueue(m_id);
    if (s_currentId == m_id) s_currentId = -1;
    MemoryManager::Free(m_text1);
    MemoryManager::Free(m_text2);
    MemoryManager::Free(m_text3);
}

int32_t Queue(int32_t kind, const char* t1, const char* t2, const char* t3) {
    auto* request = new DialogRequest(kind, t1, t2, t3, ProcessDialog);
    const bool wasEmpty = s_queue == nullptr;
    request->m_pNextDialog = s_queue;
    s_queue = request;
    const int32_t id = request->m_id;
    if (wasEmpty) InputQuery_ShowNext();
    return id;
}

DialogRequest* Oldest() {
    DialogRequest* request = s_queue;
    while (request != nullptr && request->m_pNextDialog != nullptr) request = request->m_pNextDialog;
    return request;
}


// ---------------------------------------------------------------------------
// Presenting

bool PlayingBack() { return g_RunnerOptions.playback; }
bool Recording() { return g_RunnerOptions.record && !g_RunnerOptions.playback && g_RunnerOptions.recordFile; }

void ReadAnswers() {
    if (s_answersRead) return;
    s_answersRead = true;
    if (!PlayingBack() || g_RunnerOptions.playbackFile == nullptr) return;
    std::ifstream in(std::string(g_RunnerOptions.playbackFile) + ".answers", std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        s_answers.push_back(line);
    }
}

// Appends the answer given to the recording's answers file.
void RecordAnswer(const std::string& answer) {
    if (!Recording()) return;
    std::ofstream out(std::string(g_RunnerOptions.recordFile) + ".answers", std::ios::binary | std::ios::app);
    out << answer << '\n';
}

// Answers a shown dialog from an answer line (null cancels); the request is
// completed when the next game step begins.
void AnswerWith(const DialogRequest& request, const std::string* answer) {
    const int32_t id = request.m_id;
    switch (request.m_kind) {
        case DIALOG_MESSAGE:
            Hold(id, false, 0, "OK");
            break;
        case DIALOG_QUESTION: {
            const bool yes = answer != nullptr && *answer == "Yes";
            Hold(id, false, yes ? 1 : 0, yes ? "1" : "0");
            break;
        }
        case DIALOG_TEXT:
            if (answer == nullptr || *answer == "Cancel")
                Hold(id, false, 0, "");
            else if (!answer->empty() && (*answer)[0] == '=')
                Hold(id, false, 1, answer->substr(1));
            else
                Hold(id, false, 1, *answer);
            break;
        case DIALOG_LOGIN: {
            if (answer == nullptr || *answer == "Cancel") {
                Hold(id, true, 0, "");
                break;
            }
            const size_t tab = answer->find('\t');
            const std::string name = answer->substr(0, tab);
            const std::string password = tab == std::string::npos ? "" : answer->substr(tab + 1);
            Hold(id, true, static_cast<int32_t>(name.size()), name + "#" + password);
            break;
        }
        default:
            break;
    }
    s_currentId = -1;
}

// The answers-file line of a dialog cancelled for want of an answer.
const char* CancelLine(int32_t kind) {
    switch (kind) {
        case DIALOG_MESSAGE: return "OK";
        case DIALOG_QUESTION: return "No";
        default: return "Cancel";
    }
}

void AnswerFromFile(const DialogRequest& request) {
    ReadAnswers();
    if (s_answers.empty()) {
        RecordAnswer(CancelLine(request.m_kind));
        AnswerWith(request, nullptr);
        return;
    }
    const std::string answer = s_answers.front();
    s_answers.pop_front();
    AnswerWith(request, &answer);
}

}  // namespace

// A file dialog's answer: in a played-back run the next line of the answers
// file (a test setting: there is no file dialog on this system).
std::string InputQuery_FileAnswer() {
    if (!PlayingBack()) {
        RecordAnswer("");
        return "";
    }
    ReadAnswers();
    if (s_answers.empty()) return "";
    std::string answer = s_answers.front();
    s_answers.pop_front();
    return answer;
}

namespace {

// Whether text input and login are drawn in the window.
bool s_windowDialogs = false;

void Present(const DialogRequest& request) {
    const bool inWindow = request.m_kind == DIALOG_TEXT || request.m_kind == DIALOG_LOGIN
                              ? s_windowDialogs && DebugOverlay_Initialised()
                              : SDLServices_HaveWindow();
    if (PlayingBack() || !inWindow) {
        AnswerFromFile(request);
        return;
    }
    const char* title = request.m_text1 != nullptr ? request.m_text1 : "";
    const char* text = request.m_text2 != nullptr ? request.m_text2 : "";
    if (request.m_kind == DIALOG_MESSAGE) {
        SDLDialogs_ShowMessage(title, text);
        RecordAnswer("OK");
        AnswerWith(request, nullptr);
        return;
    }
    if (request.m_kind == DIALOG_QUESTION) {
        const std::string answer = SDLDialogs_ShowQuestion(title, text) ? "Yes" : "No";
        RecordAnswer(answer);
        AnswerWith(request, &answer);
        return;
    }
    // Text input and login are drawn in the window over the game.
    InputQueryWindow_Show(request.m_id, request.m_kind,
                          request.m_kind == DIALOG_LOGIN ? request.m_text1 : request.m_text2,
                          request.m_kind == DIALOG_LOGIN ? request.m_text2 : request.m_text3);
}

// ---------------------------------------------------------------------------
// Delivery

// Copies the first n received bytes as a text.
std::string Received(const HTTP_REQ_CONTEXT* record, int32_t n) {
    if (record->m_pData == nullptr || n <= 0) return "";
    const int32_t length = n < record->m_size ? n : record->m_size;
    const char* data = reinterpret_cast<const char*>(record->m_pData);
    return std::string(data, strnlen(data, static_cast<size_t>(length)));
}

int32_t ProcessDialog(HTTP_REQ_CONTEXT* record, void*, int32_t* mapIndex) {
    auto* request = static_cast<DialogRequest*>(record);
    const double id = record->m_id;
    const double status = record->m_httpStatus;
    switch (request->m_kind) {
        case DIALOG_TEXT:
        case DIALOG_QUESTION: {
            const std::string text = Received(record, record->m_received);
            const double value = std::strtod(text.c_str(), nullptr);
            *mapIndex = DS_MapCreateFromPairs(4, "id", id, static_cast<const char*>(nullptr), "result", 0.0,
                                              text.c_str(), "value", value, static_cast<const char*>(nullptr),
                                              "status", status, static_cast<const char*>(nullptr));
            break;
        }
        case DIALOG_LOGIN: {
            const std::string name = Received(record, record->m_received);
            // The password follows the name's terminator; it is read only
            // while it lies inside the received data.
            std::string password;
            const int32_t start = record->m_received + 1;
            if (record->m_pData != nullptr && start < record->m_size) {
                const char* data = reinterpret_cast<const char*>(record->m_pData) + start;
                password.assign(data, strnlen(data, static_cast<size_t>(record->m_size - start)));
            }
            *mapIndex = DS_MapCreateFromPairs(4, "id", id, static_cast<const char*>(nullptr), "username", 0.0,
                                              name.c_str(), "password", 0.0, password.c_str(), "status", status,
                                              static_cast<const char*>(nullptr));
            break;
        }
        default:
            *mapIndex = DS_MapCreateFromPairs(2, "id", id, static_cast<const char*>(nullptr), "status", status,
                                              static_cast<const char*>(nullptr));
            break;
    }
    RemoveFromQueue(record->m_id);
    InputQuery_ShowNext();
    return 63;
}

// Stores the answer in the record (state complete); the text's copy is the
// record's data.
void Complete(HTTP_REQ_CONTEXT* record, int32_t status, const char* text, int32_t received) {
    const size_t length = text != nullptr ? std::strlen(text) : 0;
    auto* data = static_cast<uint8_t*>(MemoryManager::Alloc(length + 1, __FILE__, __LINE__, true));
    if (length > 0) std::memcpy(data, text, length);
    data[length] = 0;
    MemoryManager::Free(record->m_pData);
    record->m_pData = data;
    record->m_size = static_cast<int32_t>(length + 1);
    record->m_received = received;
    record->m_httpStatus = status;
    record->m_state = ASYNC_STATE_COMPLETE;
}

}  // namespace

// ---------------------------------------------------------------------------
// The queue

int32_t InputQuery_GetString(const char* title, const char* message, const char* defaultText) {
    return Queue(DIALOG_TEXT, title, message, defaultText);
}
int32_t InputQuery_ShowQuestion(const char* title, const char* question) {
    return Queue(DIALOG_QUESTION, title, question, nullptr);
}
int32_t InputQuery_ShowMessage(const char* title, const char* message) {
    return Queue(DIALOG_MESSAGE, title, message, nullptr);
}
int32_t InputQuery_GetLogin(const char* userName, const char* password) {
    return Queue(DIALOG_LOGIN, userName, password, nullptr);
}

void InputQuery_ShowNext() {
    DialogRequest* request = Oldest();
    if (request == nullptr) return;
    s_currentId = request->m_id;
    Present(*request);
}

int32_t InputQuery_CurrentId() { return s_currentId; }

void InputQuery_Reset() {
    s_queue = nullptr;  // the pending list owns the records
    s_currentId = -1;
    InputQueryWindow_Close();
    s_answers.clear();
    s_answersRead = false;
    s_held.clear();
}

void InputQuery_ApplyAnswers() {
    std::vector<HeldAnswer> held;
    held.swap(s_held);
    for (const HeldAnswer& answer : held) {
        if (answer.login)
            InputQuery_AnswerLogin(answer.id, answer.n, answer.text.c_str());
        else
            InputQuery_Answer(answer.id, answer.n, answer.text.c_str());
    }
}

void InputQuery_SetWindowDialogs(bool on) { s_windowDialogs = on; }

void InputQuery_WindowAnswered(const char* recorded) {
    RecordAnswer(recorded != nullptr ? recorded : "");
    s_currentId = -1;
}

std::string InputQuery_TextAnswerLine(const std::string& text) {
    return text == "Cancel" || (!text.empty() && text[0] == '=') ? "=" + text : text;
}

// ---------------------------------------------------------------------------
// Answering

void InputQuery_Answer(int32_t id, int32_t status, const char* text) {
    MutexLock lock(Async_HttpMutex());
    HTTP_REQ_CONTEXT* record = Async_FindPending(id);
    if (record == nullptr) return;
    const int32_t length = text != nullptr ? static_cast<int32_t>(std::strlen(text)) : 0;
    Complete(record, status, text, length + 1);
}

void InputQuery_AnswerLogin(int32_t id, int32_t n, const char* text) {
    MutexLock lock(Async_HttpMutex());
    HTTP_REQ_CONTEXT* record = Async_FindPending(id);
    if (record == nullptr) return;
    const int32_t length = text != nullptr ? static_cast<int32_t>(std::strlen(text)) : 0;
    // The name ends at the '#' at its length, which is always inside the
    // text (an empty name included).
    if (n < 0 || n > length) n = 0;
    Complete(record, n, text, n);
    if (n != 0) {
        record->m_pData[n] = 0;
        record->m_httpStatus = n + 1;
    }
}

// ---------------------------------------------------------------------------
// The blocking box

int32_t ShowMessage_Blocking(const char* text) {
    if (!PlayingBack() && SDLServices_HaveWindow()) SDLDialogs_ShowMessage(WindowCaption, text != nullptr ? text : "");
    return 0;
}

void Platform_ShowMessage(const char* text) {
    LogConsole.Output("Zentrik: %s\n", text != nullptr ? text : "");
    ShowMessage_Blocking(text);
}
