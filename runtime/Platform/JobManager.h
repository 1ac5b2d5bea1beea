// Named recursive locks, threads, the job manager with its worker queues, and
// the integer-keyed Robin Hood map that holds task tokens.
#pragma once
#include <atomic>
#include <cstdint>
#include <pthread.h>

class Mutex {
public:
    explicit Mutex(const char* name = nullptr);
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;
    static void Init(Mutex* mutex, const char* name);
    bool Lock();
    void Unlock();

private:
    pthread_mutex_t m_mutex;
};

// Scoped lock over a Mutex.
class MutexLock {
public:
    explicit MutexLock(Mutex* m) : m_mutex(m) { m_mutex->Lock(); }
    ~MutexLock() { m_mutex->Unlock(); }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

private:
    Mutex* m_mutex;
};

struct Thread;
using ThreadFunction = void* (*)(void* argument);

struct Thread {
    pthread_t handle{};
    int32_t error = 0;
    uint8_t stopRequested = 0;
    std::atomic<uint8_t> running{0};
    uint8_t passRecord = 0;
    void* argument = nullptr;
    ThreadFunction function = nullptr;
    Mutex* stopLock = nullptr;
};

bool Thread_Start(Thread* record, ThreadFunction function, void* argument, const char* name);
void Thread_Join(Thread* record);
void Thread_SleepMs(int32_t ms);
