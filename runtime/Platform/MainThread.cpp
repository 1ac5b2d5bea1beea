/*
 * Stores one thread id atomically, so any thread can compare its own id against it without a lock.
 */
#include "MainThread.h"
#include "Platform_Report.h"
#include <atomic>
#include <thread>

namespace {
std::atomic<std::thread::id> g_MainThread{};
}

void Thread_MarkMainThread() { g_MainThread.store(std::this_thread::get_id()); }

bool Thread_IsMainThread() {
    std::thread::id main = g_MainThread.load();
    // A default-constructed id matches no running thread, so it can stand for "none marked yet".
    return main == std::thread::id{} || main == std::this_thread::get_id();
}

void CheckOnMainThread(const char* message) {
    if (!Thread_IsMainThread())
        Platform_Log("THREAD SAFETY ERROR, this code can only be executed on the main thread:\n%s\n", message);
}
