// Which thread is the main thread: script data is touched there only.
#pragma once

// Marks the calling thread as the main thread (start-up does this first).
void Thread_MarkMainThread();
// True on the marked main thread, and on any thread before one is marked.
bool Thread_IsMainThread();
// Logs a thread-safety error when called off the main thread; never stops the caller.
void CheckOnMainThread(const char* message);
