/*
 * Formats each message into a fixed stack buffer, then passes the text to the matching hook or its
 * fallback.
 */
#include "Platform_Report.h"

#include <cstdarg>
#include <cstdio>

namespace {

PlatformReportHooks s_hooks;

void Format(char* buffer, size_t size, const char* format, va_list args) { std::vsnprintf(buffer, size, format, args); }

void Write(const char* text) {
    if (s_hooks.log)
        s_hooks.log(text);
    else
        std::fputs(text, stderr);
}

}  // namespace

// Replaces the whole set, so a member left null removes the hook installed before.
void Platform_SetReportHooks(const PlatformReportHooks& hooks) { s_hooks = hooks; }

const PlatformReportHooks& Platform_GetReportHooks() { return s_hooks; }

void Platform_Log(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    // Text past 1023 characters is cut, including a closing newline.
    Format(text, sizeof text, format, args);
    va_end(args);
    Write(text);
}

void Platform_RaiseError(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    Format(text, sizeof text, format, args);
    va_end(args);
    // With no raise hook, control returns to the caller after logging.
    if (s_hooks.raise)
        s_hooks.raise(text);
    else
        Write(text);
}
