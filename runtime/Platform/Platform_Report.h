// How the base layer (allocator, locks and threads, job manager) reports to
// the runtime above it without depending on it: the runtime installs these
// hooks at start-up. Until then a line goes to stderr and an error is only
// logged.
#pragma once
#include <cstdint>

struct PlatformReportHooks {
    // Writes one finished log line (its newline included).
    void (*log)(const char* text) = nullptr;
    // Raises a runtime error with the text (it may throw on the main thread).
    void (*raise)(const char* text) = nullptr;
    // Free bytes pooled above the allocator that its free figure includes.
    int64_t (*pooledFreeBytes)() = nullptr;
    // The memory figures the allocator's dump prints: used, free and peak.
    void (*memoryFigures)(int64_t* used, int64_t* free, int64_t* peak) = nullptr;
};

void Platform_SetReportHooks(const PlatformReportHooks& hooks);
const PlatformReportHooks& Platform_GetReportHooks();

// printf-style, through the hooks.
void Platform_Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Platform_RaiseError(const char* format, ...) __attribute__((format(printf, 1, 2)));
