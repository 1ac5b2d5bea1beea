// Runtime errors: every built-in that rejects its arguments and every failing
// operator reports through these.
#pragma once

// printf-style runtime error, raised as a script exception. On a thread other
// than the main thread it is logged and flagged instead (see RuntimeError_OffThreadFlag).
void RuntimeError_Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same for a ready-made message (its percent signs are not conversions).
void RuntimeError_Print(const char* message);

// Set when a runtime error was raised off the main thread (never thrown there).
bool RuntimeError_OffThreadFlag();
void RuntimeError_ClearOffThreadFlag();
