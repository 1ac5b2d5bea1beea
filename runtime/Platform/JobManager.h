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
    int32_t error = 0;              // the system's result of creating the thread
    uint8_t stopRequested = 0;      // guarded by stopLock; the thread polls it
    std::atomic<uint8_t> running{0};
    uint8_t passRecord = 0;         // the function receives this record instead of the argument
    uint8_t joinable = 0;           // a created thread not yet joined
    void* argument = nullptr;
    ThreadFunction function = nullptr;
    Mutex* stopLock = nullptr;
};

bool Thread_Start(Thread* record, ThreadFunction function, void* argument, const char* name);
// Waits for the thread to end; returns at once when no thread was created.
void Thread_Join(Thread* record);
// Sleeps n milliseconds; n must be below 1000.
void Thread_SleepMs(int32_t ms);

// Tests make thread creation fail: a hook answering non-zero makes Thread_Start
// fail with that error. Null restores normal creation.
using ThreadCreateHookFn = int32_t (*)(Thread* record);
void Thread_SetCreateHook(ThreadCreateHookFn hook);

struct HashMapInt;
class JobManager;

using JobFunction = void (*)(void* argument);

struct JobItem {
    int64_t id;
    JobFunction function;
    void* argument;
    int32_t taskToken;      // -1 for none
    int32_t* dependencies;  // owned copy, or null
    int32_t dependencyCount;
};

struct JobWorker {
    enum : int32_t { Busy = 1, Idle = 2 };

    Thread* thread = nullptr;  // null for the main-thread queue
    JobItem** ring = nullptr;
    int32_t head = 0;          // next job to run
    int32_t tail = 0;          // next free entry
    std::atomic<int32_t> queued{0};
    int32_t capacity = 0;
    int32_t peak = 0;
    int32_t index = -1;        // -1 for the main-thread queue
    std::atomic<int32_t> state{Busy};
    std::atomic<int64_t> currentJob{-1};
    Mutex lock{"JobWorker"};   // guards the ring
    JobManager* manager = nullptr;
};

class JobManager {
public:
    JobManager();
    ~JobManager();
    JobManager(const JobManager&) = delete;
    JobManager& operator=(const JobManager&) = delete;

    void Init();
    void StartThreads();
    // Asks every worker thread to stop and waits for them to end.
    void StopThreads();

    // Returns the job id, or -1 when the function is null.
    int64_t SubmitJob(JobFunction function, void* argument, int32_t taskToken, const int32_t* dependencies,
                      int32_t dependencyCount, bool mainThread);
    // Runs main-thread jobs for at most the budget (microseconds); returns the time left.
    int64_t RunMainThreadJobs(int64_t budget);
    // Runs one runnable job of the queue: false when every queued job waits on a token.
    bool RunNextJob(JobWorker* worker);
    // Thread function of a worker; receives the worker's thread record.
    static void* WorkerMain(void* record);

    int32_t CreateTaskToken();
    void AcquireTaskToken(int32_t token);
    void ReleaseTaskToken(int32_t token);
    bool AnyTokenAlive(const int32_t* tokens, int32_t count);

    // The queue a new job goes to (the main-thread queue when no worker runs).
    JobWorker* ChooseQueue(bool mainThread);
    // Queues a job on the given queue; returns its id.
    int64_t Enqueue(JobWorker* worker, JobFunction function, void* argument, int32_t taskToken,
                    const int32_t* dependencies, int32_t dependencyCount);

    int32_t WorkerCount() const { return m_workerCount; }
    JobWorker* Worker(int32_t index) const { return m_workers[index]; }
    JobWorker* MainThreadQueue() const { return m_mainQueue; }

    // Tests: while paused, running workers take no jobs, so queues can be filled.
    void SetPaused(bool paused) { m_paused.store(paused); }
    // Tests: the processor count Init sizes the pool by; 0 asks the system.
    static void SetReportedCores(int32_t cores);

private:
    JobWorker** m_workers = nullptr;
    int32_t m_workerCount = 0;
    JobWorker* m_mainQueue = nullptr;
    std::atomic<int32_t> m_nextToken{0};
    HashMapInt* m_tokens = nullptr;
    Mutex m_lock{"JobManager"};  // guards the token table
    std::atomic<bool> m_paused{false};
};
