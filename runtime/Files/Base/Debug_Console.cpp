/*
 * Expands printf-style text once and passes it to the debugger echo, the output hook and the
 * system log, in that order. LogConsole and Console_Output share this path; SilentConsole discards
 * its arguments unformatted. Null hooks are skipped, and a null system log means stderr.
 */
#include "Debug_Console.h"
#include "MemoryManager.h"
#include <cstdio>
#include <cstring>

CLogConsole LogConsole;
CSilentConsole SilentConsole;
CConsole* DebugConsole = &SilentConsole;
ConsoleOutputHookFn ConsoleOutputHook = nullptr;
ConsoleEchoFn g_ConsoleDebuggerEcho = nullptr;

namespace {
ConsoleSystemLogFn g_SystemLog = nullptr;

void WriteSystemLog(const char* line) {
    if (g_SystemLog) {
        g_SystemLog(line);
        return;
    }
    std::fprintf(stderr, "%s\n", line);
}
}  // namespace

void* CConsole::operator new(size_t size) { return MemoryManager::New(size); }
void CConsole::operator delete(void* block) { MemoryManager::Delete(block); }

void Console_SetSystemLog(ConsoleSystemLogFn fn) { g_SystemLog = fn; }

void Console_VOutput(const char* format, va_list args) {
    // Longer text is cut to 1023 characters, losing its final newline.
    char text[1024];
    std::vsnprintf(text, sizeof text, format, args);
    if (g_ConsoleDebuggerEcho) g_ConsoleDebuggerEcho(text);
    if (ConsoleOutputHook) ConsoleOutputHook(text);
    size_t len = std::strlen(text);
    // Stripped only after both hooks have seen it; the stderr writer adds its own.
    if (len > 0 && text[len - 1] == '\n') text[len - 1] = '\0';
    WriteSystemLog(text);
}

void Console_Output(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Console_VOutput(format, args);
    va_end(args);
}

void CLogConsole::Output(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Console_VOutput(format, args);
    va_end(args);
}

void CSilentConsole::Output(const char*, ...) {}

// Base 2 can need 34 bytes: 32 digits, sign and terminator.
char* IntToString(int32_t value, char* buffer, int32_t base) {
    static const char kDigits[] = "zyxwvutsrqponmlkjihgfedcba9876543210123456789abcdefghijklmnopqrstuvwxyz";
    if (base < 2 || base > 36) {
        buffer[0] = '\0';
        return buffer;
    }
    char* p = buffer;
    int32_t v = value;
    do {
        int32_t q = v / base;
        // Negative values leave r negative, and the table mirrors around '0' at index 35, so
        // INT32_MIN needs no overflowing negation: -255 in base 16 gives -15 twice, hence "ff-"
        // before reversal.
        int32_t r = v - q * base;
        *p++ = kDigits[r + 35];
        v = q;
    } while (v != 0);
    if (value < 0) *p++ = '-';
    *p = '\0';
    for (char *a = buffer, *b = p - 1; a < b; ++a, --b) {
        char t = *a;
        *a = *b;
        *b = t;
    }
    return buffer;
}
