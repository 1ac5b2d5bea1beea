// Console output: every log line of the runtime goes through one of two
// global console objects. LogConsole writes the system log (stderr here);
// SilentConsole discards everything. Debug lines (the loader's traces and
// the like) go through DebugConsole, which points at one of the two.
#pragma once
#include <cstddef>
#include <cstdarg>
#include <cstdint>

class CConsole {
public:
    virtual ~CConsole() = default;
    virtual int IsEnabled() = 0;
    virtual void Output(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;

    // Consoles are released through the engine allocator.
    static void* operator new(size_t size);
    static void operator delete(void* block);
};

class CLogConsole final : public CConsole {
public:
    int IsEnabled() override { return 1; }
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)));
};

class CSilentConsole final : public CConsole {
public:
    int IsEnabled() override { return 1; }
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)));
};

extern CLogConsole LogConsole;
extern CSilentConsole SilentConsole;
// The debug console: SilentConsole unless the command line's -debugoutput
// makes it LogConsole (set by every parse).
extern CConsole* DebugConsole;

// The formatting writer behind LogConsole.
void Console_Output(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Console_VOutput(const char* format, va_list args);

// Optional receiver of every formatted line (with its newline), e.g. the overlay log.
using ConsoleOutputHookFn = void (*)(const char* text);
extern ConsoleOutputHookFn ConsoleOutputHook;
// Set from above to copy every line (with its newline) elsewhere before
// ConsoleOutputHook sees it, e.g. into the debugger link's console text
// (Debug_AppendConsoleText). Null by default.
using ConsoleEchoFn = void (*)(const char* text);
extern ConsoleEchoFn g_ConsoleDebuggerEcho;

// Where the system log goes: a function taking the finished line without its
// trailing newline. Null writes to stderr; tests capture it.
using ConsoleSystemLogFn = void (*)(const char* line);
void Console_SetSystemLog(ConsoleSystemLogFn fn);

// Integer to text in base 2..36, lower-case digits; empty text for other bases.
char* IntToString(int32_t value, char* buffer, int32_t base);
