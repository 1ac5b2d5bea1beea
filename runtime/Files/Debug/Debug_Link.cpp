// The debugger link: server, token, pause loop, messages and console text.
#include "Debug/Debug_Link.h"

#include "Buffer/Buffer_Fields.h"
#include "Buffer/IBuffer.h"
#include "Code/VM_Exec.h"
#include "Debug/Debug_Commands.h"
#include "Base/Debug_Console.h"
#include "Debug/Debug_Overlay.h"
#include "Debug/Debug_Memory.h"
#include "Debug/Debug_Network.h"
#include "Debug/Debug_NetworkInterface.h"
#include "Debug/Profiler.h"
#include "MemoryManager.h"
#include "Networking/qbServer.h"
#include "Networking/qbSocket.h"
#include "Base/Run_Frame.h"
#include "IO/IO_Platform.h"
#include "Base/Run_Main.h"
#include "Base/Run_Options.h"
#include "Base/GameFile.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <sys/random.h>

DebugLink g_DebugLink;

int64_t Timing_Time();

namespace {
qbServer* s_server = nullptr;
// Borrowed: this code sets and clears the pointer but never deletes the socket.
qbSocket* s_client = nullptr;
DebugSendHook s_sendHook = nullptr;
DebugShellPump s_shellPump = nullptr;
char s_token[DEBUG_TOKEN_CHARS + 1] = {};
constexpr int32_t kSampleCapacity = 128;
constexpr int64_t kPingInterval = 500000;

// Copies the bytes, as a packet offset need not be aligned; the word is read in the machine's own
// byte order.
uint32_t Word(const uint8_t* p) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}

// The length sent counts the NUL: "abc" goes out as 4, the three letters and a zero byte. With
// length 0 the text is not touched, so it may be null, and the reply gets 1 and the zero byte.
void PutText(IBuffer* reply, const char* text, uint32_t length) {
    Buffer_PutU32(reply, length + 1);
    if (length > 0) reply->WriteBytes(text, 1, static_cast<int32_t>(length));
    const uint8_t zero = 0;
    reply->WriteBytes(&zero, 1, 1);
}

// Compares every byte whatever the first difference.
bool SameToken(const uint8_t* a, const char* b) {
    // Collects the differing bits of all positions, so the time taken does not tell where a
    // mismatch lies.
    uint8_t diff = 0;
    for (int32_t i = 0; i < DEBUG_TOKEN_CHARS; ++i) diff |= static_cast<uint8_t>(a[i] ^ static_cast<uint8_t>(b[i]));
    return diff == 0;
}
}  // namespace

// ---------------------------------------------------------------------------
// Server and token

void Debug_NewToken() {
    uint8_t bits[DEBUG_TOKEN_CHARS / 2];
    size_t got = 0;
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop goes
    // on from what it has until all 16 bytes are there.
    while (got < sizeof bits) {
        const ssize_t n = getrandom(bits + got, sizeof bits - got, 0);
        if (n > 0) got += static_cast<size_t>(n);
    }
    static const char kHex[] = "0123456789abcdef";
    for (size_t i = 0; i < sizeof bits; ++i) {
        // Each byte gives two characters, high half first: 0xA7 becomes "a7", and 16 bytes fill
        // the 32 characters.
        s_token[2 * i] = kHex[bits[i] >> 4];
        s_token[2 * i + 1] = kHex[bits[i] & 15];
    }
    s_token[DEBUG_TOKEN_CHARS] = '\0';
}

const char* Debug_Token() { return s_token; }

bool Debug_OpenServer(int32_t port) {
    // A server already open is kept along with its token, whatever port is asked for now.
    if (s_server != nullptr) return true;
    if (g_DebuggerEventsOff != 0) {
        LogConsole.Output("Debugger: this game does not allow debugging\n");
        return false;
    }
    auto* server = new qbServer(false);
    // One debugger at a time; the listening address is 127.0.0.1 whatever the settings.
    if (server->Open(eSocketType_tcp, port, 1, true) != 0 || server->m_listen == nullptr) {
        LogConsole.Output("Debugger: cannot listen on port %d\n", port);
        delete server;
        return false;
    }
    // Set only once listening has succeeded, so a failed attempt leaves no server behind and can
    // be repeated.
    s_server = server;
    Debug_NewToken();
    VM_SetDebugLoop(true);
    // The token goes to standard output only, never through the log.
    std::printf("Debugger listening on 127.0.0.1:%d token %s\n", server->BoundPort(), s_token);
    // When standard output is a pipe it is buffered; the flush lets a waiting program read the
    // port and token at once.
    std::fflush(stdout);
    return true;
}

void Debug_CloseServer() {
    if (s_server == nullptr) return;
    delete s_server;
    s_server = nullptr;
    // The client pointer must not outlive the server. The connected flag is cleared directly, so
    // the log line and profiler change of Debug_SetConnected do not happen here.
    s_client = nullptr;
    g_DebugLink.connected = false;
    VM_SetDebugLoop(false);
}

bool Debug_HasServer() { return s_server != nullptr; }
int32_t Debug_ServerPort() { return s_server ? s_server->BoundPort() : -1; }
int Debug_ServerDescriptor() { return s_server && s_server->m_listen ? s_server->m_listen->m_descriptor : -1; }
qbSocket* Debug_Client() { return s_client; }
int32_t Debug_ServerReceiveBlock() { return s_server ? s_server->m_datagramSize : 0; }

bool Debug_CheckToken(qbSocket* socket, const uint8_t* packet, int32_t size) {
    // magic, 44, length, "TOKN", u32 33, 32 characters, NUL
    constexpr int32_t kSize = DEBUG_TOKEN_PACKET_SIZE;
    // The size test comes before any read of the packet, so offsets up to 52 lie inside its 53
    // bytes. The length word at offset 8 must repeat that size. While a debugger is logged in, a
    // second one is refused even with the right token, and so is everybody before a token exists.
    const bool ok = s_client == nullptr && s_token[0] != '\0' && size == kSize && Word(packet + 8) == kSize &&
                    Word(packet + 12) == DEBUG_TOKEN_COMMAND && Word(packet + 16) == DEBUG_TOKEN_CHARS + 1 &&
                    SameToken(packet + 20, s_token) && packet[20 + DEBUG_TOKEN_CHARS] == 0;
    if (ok) {
        s_client = socket;
        Debug_SetConnected(1);
        return true;
    }
    LogConsole.Output("Debugger refused: no valid token\n");
    static const char kBye[] = "ZK:BYE";
    // Six bytes, so the text goes out without its NUL.
    Debug_SendRaw(socket, reinterpret_cast<const uint8_t*>(kBye), 6);
    return false;
}

void Debug_DebuggerGone(qbSocket* socket) {
    // Sockets that never presented the token end here and leave the debugger's session alone.
    if (socket == nullptr || socket != s_client) return;
    Debug_ClearBreakpoints();
    Debug_SetPaused(0);
    Debug_SetConnected(0);
    // Debug_WaitWhilePaused checks this pointer after each turn of the server and leaves its loop
    // when it is null.
    s_client = nullptr;
}

void Debug_SetSendHook(DebugSendHook hook) { s_sendHook = hook; }

// A hook replaces the socket completely, even a null one. Without a hook a null socket sends
// nothing, and a short send is logged but not repeated.
void Debug_SendRaw(qbSocket* socket, const uint8_t* bytes, int32_t size) {
    if (s_sendHook != nullptr) {
        s_sendHook(bytes, size);
        return;
    }
    if (socket != nullptr && socket->Send(bytes, size) != size) LogConsole.Output("Debugger: send failed\n");
}

// ---------------------------------------------------------------------------
// Connection and pause

bool Debug_IsConnected() { return g_DebugLink.connected; }

void Debug_SetConnected(int32_t connected) {
    g_DebugLink.connected = connected != 0;
    if (connected) {
        LogConsole.Output("Debugger connected\n");
        return;
    }
    LogConsole.Output("Debugger disconnected\n");
    // Puts the throttle and the profiler back to their resting state, so settings made during a
    // session do not outlast it.
    g_DebugLink.frameThrottle = true;
    Profiler::SetEnabled(false);
}

// Only changes the flags and restarts the step; holding the game still is the work of
// Debug_WaitWhilePaused.
void Debug_SetPaused(int32_t paused) {
    Profiler::SetPaused(paused != 0);
    WaitingForDebugger = paused != 0;
    // A step under way starts again from here: it keeps its kind and depth
    // and stops at the next instruction they allow.
    VMStepRequest step = VM_SuspendStep();
    step.line = -1;
    step.code = nullptr;
    VM_ResumeStep(step);
}

bool Debug_IsPaused() { return WaitingForDebugger; }

void Debug_InitRemoteInterface() {
    // A negative port means no server at start-up, while 0 asks for a free one.
    if (g_RunnerOptions.debuggerPort >= 0) Debug_OpenServer(g_RunnerOptions.debuggerPort);
}

bool Debug_WaitForDebugger() { return false; }

void Debug_ResetRequest() { Debug_ReinsertBreakpoints(); }

bool Debug_ScriptHalted() { return false; }

void Debug_ReinsertBreakpoints() {
    if (!g_VMBreakpointsSuspended) return;
    g_VMBreakpointsSuspended = false;
}

void Debug_SetShellPump(DebugShellPump pump) { s_shellPump = pump; }

namespace {
// Pumps the shell's events; true (and the pause let go, with one log line)
// once the run has been asked to end.
bool RunEnding() {
    // Without a pump the run never counts as ending. The pump is called on each check, as that
    // call also handles the window's events.
    if (s_shellPump == nullptr || !s_shellPump()) return false;
    VM_BeginStep(-1);  // no step left waiting either
    if (WaitingForDebugger) {
        LogConsole.Output("Debugger: the run is ending, the game resumes\n");
        Debug_SetPaused(0);
    }
    return true;
}
}  // namespace

void Debug_Poll() {
    if (s_server == nullptr) return;
    DebugLink& link = g_DebugLink;
    link.lastPollTime = Timing_Time();
    // Breakpoints are out while the server works and go back in right after; a return between the
    // two calls would leave them out.
    VM_RemoveBreakpoints();
    s_server->Process();
    VM_InsertBreakpoints();
    if (!WaitingForDebugger) {
        // The sample block is made on the first poll of a running game and then kept.
        if (link.samples == nullptr)
            link.samples = static_cast<float*>(MemoryManager::Alloc(kSampleCapacity * sizeof(float), __FILE__, __LINE__, true));
        // Once 128 samples are held, newer ones are dropped until Debug_WriteSamples sets the
        // count back to 0.
        if (link.sampleCount < kSampleCapacity) link.samples[link.sampleCount++] = fps_real;
    } else {
        // The answer is not needed, because RunEnding itself lifts the pause.
        RunEnding();
    }
    // A requested shutdown waits until the debugger has disconnected. It is done here, after
    // Process has returned, because closing deletes the server.
    if (!link.connected && link.quitRequested) {
        LogConsole.Output("Killing debug server\n");
        link.quitRequested = false;
        Debug_CloseServer();
    }
}

// Returns 1 when the debugger asked for a step, and 0 when the game simply goes on: resumed,
// debugger gone or run ending.
int Debug_WaitWhilePaused() {
    // Without a debugger there is nobody to resume the game.
    if (s_server == nullptr || s_client == nullptr) return 0;
    // A pause ends a step under way (and a stop waiting): a breakpoint met
    // inside a step over pauses there.
    VM_BeginStep(-1);
    // Asked before the flag is set, so a run that is already ending does not enter the pause.
    if (RunEnding()) return 0;
    WaitingForDebugger = true;
    while (true) {
        g_DebugLink.lastPollTime = Timing_Time();
        ProcessMessages();
        if (RunEnding()) return 0;
        if (s_server->m_listen != nullptr) {
            // Sleeps at most 5 ms, or less when a connection or packet arrives, which keeps the
            // shell's events flowing without a busy loop. The result of poll is not used since
            // Process runs either way.
            pollfd fd{s_server->m_listen->m_descriptor, POLLIN, 0};
            if (s_client == nullptr) poll(&fd, 1, 5);
            else {
                pollfd both[2] = {fd, {s_client->m_descriptor, POLLIN, 0}};
                poll(both, 2, 5);
            }
        }
        s_server->Process();
        // Both pointers are tested again because handling packets can end the session.
        if (s_server == nullptr || s_client == nullptr) {
            WaitingForDebugger = false;
            return 0;
        }
        // The step left over from before was cancelled above, so a kind of 0 or more is a new
        // request. It is tested before the pause flag and so ends the wait even if that flag is
        // still set.
        if (VM_StepKind() >= 0) return 1;
        if (!WaitingForDebugger) return 0;
    }
}

// False means nobody was there to look at the error, and the game did not stop.
bool Debug_PauseOnError(const char* text) {
    if (s_server == nullptr || s_client == nullptr || !g_DebugLink.connected) return false;
    // Borrowed from the caller, so it is cleared again before returning; Debug_WriteLastError may
    // clear it sooner.
    g_DebugLink.lastError = text;
    VM_BeginStep(-1);
    Debug_WaitWhilePaused();
    g_DebugLink.lastError = nullptr;
    return true;
}

void Debug_PingIP() {
    // Nothing on this platform turns pinging on; the interval is kept.
    const int64_t now = Timing_Time();
    if (now - g_DebugLink.lastPingTime <= kPingInterval) return;
    g_DebugLink.lastPingTime = now;
}

void Debug_DestroyIPSocket() {}
void DebuggerDestroyIPSocket() { Debug_DestroyIPSocket(); }
void Debug_ResetSession() { Debug_ClearBreakpoints(); }

// ---------------------------------------------------------------------------
// Messages, console text, samples, memory

void Debug_PostMessage(int32_t category, const char* format, ...) {
    DebugLink& link = g_DebugLink;
    // At 4096 queued messages new ones are dropped and the flag stays set until
    // Debug_WriteMessages empties the queue.
    if (link.messageCount >= DEBUG_MAX_MESSAGES) {
        link.messageOverflow = true;
        return;
    }
    if (link.messages == nullptr) {
        link.messageCapacity = 64;
        link.messages = static_cast<DebugMessage*>(
            MemoryManager::Alloc(link.messageCapacity * sizeof(DebugMessage), __FILE__, __LINE__, true));
    } else if (link.messageCount + 1 >= link.messageCapacity) {
        // Doubles while one slot is still free: 63 messages in 64 slots give 128. The count stops
        // at 4096, so the largest capacity is 8192, which fits the 16-bit field.
        const uint32_t grown = link.messageCapacity * 2u;
        auto* bigger = static_cast<DebugMessage*>(MemoryManager::Alloc(grown * sizeof(DebugMessage), __FILE__, __LINE__, true));
        std::memcpy(bigger, link.messages, link.messageCount * sizeof(DebugMessage));
        MemoryManager::Free(link.messages);
        link.messages = bigger;
        link.messageCapacity = static_cast<uint16_t>(grown);
    }
    char text[DEBUG_MESSAGE_TEXT];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // Measured on the buffer, because vsnprintf returns the full length even when it cut the text
    // to 511 characters.
    const size_t length = std::strlen(text);
    // The queue owns this copy until Debug_WriteMessages or Debug_ResetLinkState frees it.
    auto* copy = static_cast<char*>(MemoryManager::Alloc(length + 1, __FILE__, __LINE__, false));
    std::memcpy(copy, text, length + 1);
    link.messages[link.messageCount++] = {static_cast<uint32_t>(category), copy};
}

void Debug_AppendConsoleText(const char* text) {
    DebugLink& link = g_DebugLink;
    if (link.consoleText == nullptr) {
        link.consoleText = static_cast<char*>(MemoryManager::Alloc(DEBUG_CONSOLE_CAPACITY, __FILE__, __LINE__, true));
        link.consoleLength = 0;
        link.consoleCapacity = DEBUG_CONSOLE_CAPACITY;
    }
    const size_t length = std::strlen(text);
    // Text that does not fit is dropped whole, not cut. With 32760 characters held, 6 more are
    // taken and 7 are not.
    if (link.consoleLength + length > DEBUG_CONSOLE_CAPACITY - 2) return;
    // The NUL is copied along, and the next append overwrites it.
    std::memcpy(link.consoleText + link.consoleLength, text, length + 1);
    link.consoleLength += static_cast<uint32_t>(length);
}

void Debug_WriteConsoleText(IBuffer* reply) {
    DebugLink& link = g_DebugLink;
    PutText(reply, link.consoleText, link.consoleText ? link.consoleLength : 0);
    // Only the contents go; the block stays for the next append.
    link.consoleLength = 0;
    if (link.consoleText) link.consoleText[0] = '\0';
}

void Debug_WriteLastError(IBuffer* reply) {
    const char* error = g_DebugLink.lastError;
    PutText(reply, error, error ? static_cast<uint32_t>(std::strlen(error)) : 0);
    // Cleared after writing, so an error is reported once.
    g_DebugLink.lastError = nullptr;
}

void Debug_WriteMessages(IBuffer* reply) {
    DebugLink& link = g_DebugLink;
    const uint16_t count = link.messageCount;
    reply->WriteBytes(&count, 2, 1);
    for (uint16_t i = 0; i < count; ++i) {
        const uint16_t category = static_cast<uint16_t>(link.messages[i].category);
        reply->WriteBytes(&category, 2, 1);
        const char* text = link.messages[i].text;
        PutText(reply, text, static_cast<uint32_t>(std::strlen(text)));
        MemoryManager::Free(link.messages[i].text);
    }
    // The texts were freed in the loop, so the count must drop to 0 or they would be freed again
    // later. The array itself is kept.
    link.messageCount = 0;
    link.messageOverflow = false;
}

void Debug_WriteSamples(IBuffer* reply) {
    DebugLink& link = g_DebugLink;
    Buffer_PutU32(reply, static_cast<uint32_t>(link.sampleCount));
    if (link.sampleCount > 0) reply->WriteBytes(link.samples, 4, link.sampleCount);
    link.sampleCount = 0;
}

// Negative figures are raised to 0, since the unsigned results would otherwise show them as huge
// sizes.
void Debug_GetMemoryFigures(uint64_t* inUse, uint64_t* pooled, uint64_t* peak) {
    int64_t used = 0, free = 0, top = 0;
    Debug_GetMemoryStats(&used, &free, &top);
    *inUse = static_cast<uint64_t>(used > 0 ? used : 0);
    *pooled = static_cast<uint64_t>(free > 0 ? free : 0);
    *peak = static_cast<uint64_t>(top > 0 ? top : 0);
}

void Debug_ResetLinkState() {
    DebugLink& link = g_DebugLink;
    // The texts go first, while the array that points to them still exists.
    for (uint16_t i = 0; i < link.messageCount; ++i) MemoryManager::Free(link.messages[i].text);
    MemoryManager::Free(link.messages);
    MemoryManager::Free(link.consoleText);
    MemoryManager::Free(link.samples);
    // Null pointers and zero counts make the next message, text or sample allocate afresh. The
    // server, the client and the token live outside this struct and stay as they are.
    link = DebugLink{};
    VM_BeginStep(-1);
}
