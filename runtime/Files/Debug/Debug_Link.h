// The debugger link: the debug server, the one logged-in debugger, pausing,
// stepping requests, the queue of messages and the console text the status
// command drains, and the per-run token a debugger must present.
#pragma once
#include <cstdint>

class IBuffer;
class qbSocket;

// Message categories the runtime posts.
constexpr int32_t DEBUG_MSG_SCRIPT = 1;
constexpr int32_t DEBUG_MSG_FLOW = 2;
constexpr int32_t DEBUG_MSG_SURFACE = 4;

constexpr int32_t DEBUG_MAX_MESSAGES = 4096;
constexpr int32_t DEBUG_MESSAGE_TEXT = 512;
constexpr uint32_t DEBUG_CONSOLE_CAPACITY = 32768;
// The command a debugger's first packet carries: "TOKN".
constexpr uint32_t DEBUG_TOKEN_COMMAND = 0x544F4B4Eu;
constexpr int32_t DEBUG_TOKEN_CHARS = 32;
// The token's packet: header words, the command, the text's length, the
// characters and their NUL.
constexpr int32_t DEBUG_TOKEN_PACKET_SIZE = 16 + 4 + DEBUG_TOKEN_CHARS + 1;
// Microseconds a debugger connection may stay without presenting the token.
constexpr int64_t DEBUG_TOKEN_WAIT = 5000000;

struct DebugMessage {
    uint32_t category;
    char* text;
};

// Global link state (main thread).
struct DebugLink {
    bool connected = false;
    bool quitRequested = false;
    bool breakpointsReceived = false;
    bool frameThrottle = true;
    int64_t lastPollTime = 0;
    float* samples = nullptr;
    int32_t sampleCount = 0;
    DebugMessage* messages = nullptr;
    uint16_t messageCount = 0;
    uint16_t messageCapacity = 0;
    bool messageOverflow = false;
    char* consoleText = nullptr;
    uint32_t consoleLength = 0;
    uint32_t consoleCapacity = 0;
    const char* lastError = nullptr;
    int64_t lastPingTime = 0;
};
extern DebugLink g_DebugLink;

// Opens the debug server on 127.0.0.1 (port 0: a free one), makes the token
// and prints both on standard output. False (one log line) when the game
// forbids debugging or the port cannot be opened.
bool Debug_OpenServer(int32_t port);
// Closes the server and forgets the debugger (shutdown, tests).
void Debug_CloseServer();
bool Debug_HasServer();
int32_t Debug_ServerPort();
// The listening socket's descriptor, -1 without a server.
int Debug_ServerDescriptor();
// Bytes of the server's receive block, 0 without a server.
int32_t Debug_ServerReceiveBlock();
// The run's token as 32 lower-case hex characters.
const char* Debug_Token();
// Makes a new token (tests).
void Debug_NewToken();

bool Debug_IsConnected();
void Debug_SetConnected(int32_t connected);
void Debug_SetPaused(int32_t paused);
bool Debug_IsPaused();
// The debugger that presented the token, null when none.
qbSocket* Debug_Client();
// Checks a not-yet-trusted client's packet: true when it carried the right
// token (the client becomes the debugger); false when the client must go
// ("ZK:BYE" has been sent and one line logged).
bool Debug_CheckToken(qbSocket* socket, const uint8_t* packet, int32_t size);
// A debugger socket of the server went away.
void Debug_DebuggerGone(qbSocket* socket);

// Empties the interpreter's breakpoint table and the link's conditions.
void Debug_ClearBreakpoints();
void Debug_ReinsertBreakpoints();

// The shell's event pump: handles the window's events and answers true once
// the run has been asked to end (a closed window, SIGTERM). The pause loop
// calls it each turn, and a run that is ending is never held paused.
using DebugShellPump = bool (*)();
void Debug_SetShellPump(DebugShellPump pump);

void Debug_Poll();
int Debug_WaitWhilePaused();
void Debug_PingIP();
void Debug_DestroyIPSocket();

void Debug_PostMessage(int32_t category, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Debug_AppendConsoleText(const char* text);
// Write the text (u32 length + 1, bytes, NUL) and empty it.
void Debug_WriteConsoleText(IBuffer* reply);
void Debug_WriteLastError(IBuffer* reply);
// Write the queued messages (u16 count, {u16 category, text}) and free them.
void Debug_WriteMessages(IBuffer* reply);
// Write the frame-rate samples (u32 count, f32 each) and empty them.
void Debug_WriteSamples(IBuffer* reply);
void Debug_GetMemoryFigures(uint64_t* inUse, uint64_t* pooled, uint64_t* peak);

// Sends reply bytes to the debugger: through the hook when one is set
// (tests, fuzzing), else on the socket.
using DebugSendHook = void (*)(const uint8_t* bytes, int32_t size);
void Debug_SetSendHook(DebugSendHook hook);
void Debug_SendRaw(qbSocket* socket, const uint8_t* bytes, int32_t size);

// Forgets every queued message, the console text and the samples (tests).
void Debug_ResetLinkState();

// A pending request cleared; whether script execution is halted at a
// breakpoint.
void Debug_ResetRequest();
bool Debug_ScriptHalted();
// The link's start, and the wait for a debugger at start-up.
void Debug_InitRemoteInterface();
bool Debug_WaitForDebugger();
