/*
 * Runs submitted jobs on worker threads and on a queue that RunMainThreadJobs drains. SubmitJob
 * picks a queue and Enqueue puts the job in that worker's ring; WorkerMain or RunMainThreadJobs
 * then takes jobs out through RunNextJob. Task tokens are reference counts in a shared map: a job
 * holds its own token until it finishes, and waits while a token it depends on is still in the
 * map. Init must come before jobs are submitted, and StartThreads before the workers accept them.
 * Each ring has its own lock, and the tokens share one manager lock.
 */
#include "JobManager.h"
#include "HashMapInt.h"
#include "MemoryManager.h"
#include "Platform_Report.h"
#include "Timing.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cxxabi.h>
#include <exception>
#include <new>
#include <sched.h>
#include <unistd.h>

Mutex::Mutex(const char*) {
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    // Recursive, so a thread that already holds the mutex can lock it again without deadlocking.
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&m_mutex, &attr);
    pthread_mutexattr_destroy(&attr);
}
Mutex::~Mutex() { pthread_mutex_destroy(&m_mutex); }
void Mutex::Init(Mutex* mutex, const char* name) { new (mutex) Mutex(name); }
bool Mutex::Lock() { return pthread_mutex_lock(&m_mutex) == 0; }
void Mutex::Unlock() { pthread_mutex_unlock(&m_mutex); }

namespace {

std::atomic<ThreadCreateHookFn> g_ThreadCreateHook{nullptr};
std::atomic<int32_t> g_ReportedCores{0};
std::atomic<int64_t> g_NextJobId{0};

template <class T>
T* NewObject() {
    // The memory comes from the memory manager, so the object must go back through DeleteObject,
    // not delete.
    return new (MM_ALLOC(sizeof(T))) T();
}
template <class T>
void DeleteObject(T* object) {
    if (!object) return;
    object->~T();
    MM_FREE(object);
}

// The cores the calling thread may run on (its affinity mask, as `nproc`
// counts them), else the cores online: a process held to two cores of a
// larger machine sizes its pool for two.
int32_t AllowedCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
    return static_cast<int32_t>(sysconf(_SC_NPROCESSORS_ONLN));
}

void LogUncaught(const char* where) {
    try {
        // Rethrows the exception being handled to learn its type, so this may only be called from
        // inside a catch block; elsewhere the throw would terminate the process.
        throw;
    } catch (const std::exception& e) {
        Platform_Log("%s: unhandled exception: %s\n", where, e.what());
    } catch (...) {
        Platform_Log("%s: unhandled exception\n", where);
    }
}

void* ThreadBody(void* p) {
    Thread* record = static_cast<Thread*>(p);
    // Nothing may escape a thread: an exception here would end the process.
    try {
        record->function(record->passRecord ? record : record->argument);
    } catch (abi::__forced_unwind&) {
        record->running.store(0);
        throw;
    } catch (...) {
        LogUncaught("Thread");
    }
    record->running.store(0);
    return nullptr;
}

bool StopRequested(Thread* record) {
    MutexLock lock(record->stopLock);
    return record->stopRequested != 0;
}

void FreeJob(JobItem* job) {
    MM_FREE(job->dependencies);
    MM_FREE(job);
}

// Frees the job and releases its task token; the record is freed even when
// the release raises.
void FinishJob(JobManager* manager, JobWorker* worker, JobItem* job) {
    // Read first, because FreeJob releases the record that holds it.
    int32_t token = job->taskToken;
    FreeJob(job);
    if (token >= 0) {
        try {
            manager->ReleaseTaskToken(token);
        } catch (...) {
            worker->currentJob.store(-1);
            throw;
        }
    }
    worker->currentJob.store(-1);
}

// Builds a queue with an empty ring of 8 and, for a real worker, a thread record that is not
// started yet. The main queue gets no thread, so code reaching for worker->thread must only do so
// for entries of m_workers.
JobWorker* NewWorker(JobManager* manager, int32_t index, bool withThread) {
    JobWorker* worker = NewObject<JobWorker>();
    worker->manager = manager;
    worker->index = index;
    worker->capacity = 8;
    worker->ring = static_cast<JobItem**>(MM_CALLOC(sizeof(JobItem*) * 8));
    if (withThread) {
        Thread* thread = NewObject<Thread>();
        // Makes ThreadBody pass the Thread itself, which WorkerMain needs to reach both the stop
        // flag and, through argument, its worker.
        thread->passRecord = 1;
        thread->stopLock = static_cast<Mutex*>(MM_ALLOC(sizeof(Mutex)));
        Mutex::Init(thread->stopLock, "TermMutex");
        worker->thread = thread;
    }
    return worker;
}

void DeleteWorker(JobWorker* worker) {
    if (!worker) return;
    // Jobs still queued are freed without being run, and their task tokens are not released.
    for (int32_t i = worker->head; i != worker->tail; i = (i + 1) % worker->capacity) FreeJob(worker->ring[i]);
    MM_FREE(worker->ring);
    if (Thread* thread = worker->thread) {
        DeleteObject(thread->stopLock);
        DeleteObject(thread);
    }
    DeleteObject(worker);
}

}  // namespace

bool Thread_Start(Thread* record, ThreadFunction function, void* argument, const char*) {
    record->argument = argument;
    record->function = function;
    // Set before the thread exists, so that a thread which ends at once is not marked running
    // afterwards, and so that ChooseQueue accepts the worker straight away.
    record->running.store(1);
    int32_t error = 0;
    // A non-zero result from the hook prevents the thread from being created and is kept as the
    // record's error.
    if (ThreadCreateHookFn hook = g_ThreadCreateHook.load()) error = hook(record);
    if (error == 0) error = pthread_create(&record->handle, nullptr, &ThreadBody, record);
    record->error = error;
    if (error != 0) {
        record->running.store(0);
        return false;
    }
    record->joinable = 1;
    return true;
}

void Thread_Join(Thread* record) {
    // Makes joining a thread that never started, or was already joined, do nothing.
    if (!record->joinable) return;
    pthread_join(record->handle, nullptr);
    record->joinable = 0;
}

void Thread_SleepMs(int32_t ms) {
    timespec ts{0, static_cast<int32_t>(static_cast<uint32_t>(ms) * 1000000u)};
    nanosleep(&ts, nullptr);
}

void Thread_SetCreateHook(ThreadCreateHookFn hook) { g_ThreadCreateHook.store(hook); }

void JobManager::SetReportedCores(int32_t cores) { g_ReportedCores.store(cores); }

JobManager::JobManager() { m_tokens = NewObject<HashMapInt>(); }

JobManager::~JobManager() {
    // The threads must have ended before their queues, locks and the token map are freed below.
    StopThreads();
    for (int32_t i = 0; i < m_workerCount; ++i) DeleteWorker(m_workers[i]);
    if (m_workers) MM_FREE(m_workers);
    DeleteWorker(m_mainQueue);
    DeleteObject(m_tokens);
}

void JobManager::Init() {
    // The main queue doubles as the mark that Init has run, so a second call changes nothing.
    if (m_mainQueue) return;
    int32_t cores = g_ReportedCores.load();
    if (cores <= 0) cores = AllowedCores();
    // Leaves two cores free but keeps at least one worker: 8 cores give 6 workers, 2 cores give 1.
    m_workerCount = std::max(cores - 2, 1);
    m_workers = static_cast<JobWorker**>(MM_CALLOC(sizeof(JobWorker*) * static_cast<size_t>(m_workerCount)));
    for (int32_t i = 0; i < m_workerCount; ++i) m_workers[i] = NewWorker(this, i, true);
    m_mainQueue = NewWorker(this, -1, false);
    // Starts from an empty map, so tokens created before Init no longer exist after it.
    DeleteObject(m_tokens);
    m_tokens = NewObject<HashMapInt>();
}

void JobManager::StartThreads() {
    for (int32_t i = 0; i < m_workerCount; ++i)
        Thread_Start(m_workers[i]->thread, &JobManager::WorkerMain, m_workers[i], "Job Worker Thread");
}

void JobManager::StopThreads() {
    // All workers are asked to stop before the first join, so they wind down side by side. A
    // worker sees the request only between jobs, so a join can last as long as the job in
    // progress.
    for (int32_t i = 0; i < m_workerCount; ++i) {
        Thread* thread = m_workers[i]->thread;
        MutexLock lock(thread->stopLock);
        thread->stopRequested = 1;
    }
    for (int32_t i = 0; i < m_workerCount; ++i) Thread_Join(m_workers[i]->thread);
}

// Returns the first idle worker it meets, else the least loaded one it looked at, else the main
// queue. The queue lengths are read without the ring locks, so the choice is a good guess rather
// than an exact minimum.
JobWorker* JobManager::ChooseQueue(bool mainThread) {
    if (mainThread || m_workerCount == 0) return m_mainQueue;
    int32_t candidates = std::min(m_workerCount, 8);
    JobWorker* best = nullptr;
    int32_t bestQueued = 0;
    for (int32_t i = 0; i < candidates; ++i) {
        // With more than 8 workers it samples 8 at random, possibly the same one twice, to bound
        // the cost of a submit.
        JobWorker* worker = m_workerCount <= 8 ? m_workers[i] : m_workers[std::rand() % m_workerCount];
        // A worker whose thread is not running would leave the job stranded.
        if (!worker->thread->running.load()) continue;
        int32_t queued = worker->queued.load();
        if (queued == 0) return worker;
        if (!best || queued < bestQueued) {
            best = worker;
            bestQueued = queued;
        }
    }
    return best ? best : m_mainQueue;
}

int64_t JobManager::SubmitJob(JobFunction function, void* argument, int32_t taskToken, const int32_t* dependencies,
                              int32_t dependencyCount, bool mainThread) {
    if (!function) return -1;
    JobWorker* worker = ChooseQueue(mainThread);
    if (!worker) return -1;  // not initialised
    return Enqueue(worker, function, argument, taskToken, dependencies, dependencyCount);
}

int64_t JobManager::Enqueue(JobWorker* worker, JobFunction function, void* argument, int32_t taskToken,
                            const int32_t* dependencies, int32_t dependencyCount) {
    // The token is taken before the worker's lock ("JobWorker" before "JobManager").
    if (taskToken >= 0) AcquireTaskToken(taskToken);
    JobItem* job = static_cast<JobItem*>(MM_ALLOC(sizeof(JobItem)));
    // The counter is shared by all managers, so ids do not repeat between them.
    int64_t id = g_NextJobId.fetch_add(1);
    job->id = id;
    job->function = function;
    job->argument = argument;
    job->taskToken = taskToken >= 0 ? taskToken : -1;
    job->dependencies = nullptr;
    job->dependencyCount = 0;
    if (dependencies && dependencyCount >= 1) {
        size_t bytes = sizeof(int32_t) * static_cast<size_t>(dependencyCount);
        // The list is copied, so the caller's array need not outlive the call.
        job->dependencies = static_cast<int32_t*>(MM_ALLOC(bytes));
        std::memcpy(job->dependencies, dependencies, bytes);
        job->dependencyCount = dependencyCount;
    }

    MutexLock lock(&worker->lock);
    // One slot stays empty, because head equal to tail has to mean an empty ring. A ring of 8
    // therefore grows when an eighth job arrives.
    if (worker->queued.load() >= worker->capacity - 1) {
        int32_t oldCapacity = worker->capacity;
        int32_t newCapacity = oldCapacity == 0 ? 2 : oldCapacity * 2;
        worker->ring = static_cast<JobItem**>(
            MM_REALLOC(worker->ring, sizeof(JobItem*) * static_cast<size_t>(newCapacity)));
        // Wrapped entries move to just after the old end so the ring stays in order.
        if (worker->tail < worker->head) {
            // With capacity 8, head 5 and tail 4, the jobs in slots 0 to 3 move to 8 to 11 and
            // tail becomes 12, so the run from 5 to 11 is unbroken.
            for (int32_t i = 0; i < worker->tail; ++i) worker->ring[oldCapacity + i] = worker->ring[i];
            worker->tail += oldCapacity;
        }
        worker->capacity = newCapacity;
    }
    worker->ring[worker->tail] = job;
    worker->tail = (worker->tail + 1) % worker->capacity;
    int32_t queued = worker->queued.fetch_add(1) + 1;
    worker->peak = std::max(worker->peak, queued);
    return id;
}

// Runs the first queued job whose dependencies are all gone. Returns false only when jobs are
// queued but each one is waiting; an empty queue counts as true. An exception from the job is
// passed on after the job has been cleaned up.
bool JobManager::RunNextJob(JobWorker* worker) {
    if (worker->queued.load() == 0) return true;
    JobItem* job = nullptr;
    {
        MutexLock lock(&worker->lock);
        int32_t position = worker->head;
        while (position != worker->tail) {
            JobItem* candidate = worker->ring[position];
            if (!AnyTokenAlive(candidate->dependencies, candidate->dependencyCount)) {
                job = candidate;
                break;
            }
            position = (position + 1) % worker->capacity;
        }
        if (!job) return false;
        if (position != worker->head) {
            // The job at the head fills the gap, so only the head slot has to be given up. With
            // head 2 and a runnable job in slot 4, the job from slot 2 moves to slot 4 and now
            // comes after the one in slot 3, so submission order is not kept strictly.
            worker->ring[position] = worker->ring[worker->head];
            worker->ring[worker->head] = job;
        }
        worker->head = (worker->head + 1) % worker->capacity;
        worker->queued.fetch_sub(1);
    }

    // The ring lock is released by now, so other threads can submit to this worker while the job
    // runs, and the job itself may submit more.
    worker->currentJob.store(job->id);
    try {
        job->function(job->argument);
    } catch (...) {
        FinishJob(this, worker, job);
        throw;
    }
    FinishJob(this, worker, job);
    return true;
}

void* JobManager::WorkerMain(void* record) {
    Thread* thread = static_cast<Thread*>(record);
    JobWorker* worker = static_cast<JobWorker*>(thread->argument);
    JobManager* manager = worker->manager;
    while (!StopRequested(thread)) {
        if (worker->queued.load() != 0 && !manager->m_paused.load()) {
            worker->state.store(JobWorker::Busy);
            // Stays true when the job throws, so the worker goes on to the next job without
            // sleeping.
            bool ran = true;
            // A failing job must not end the worker.
            try {
                ran = manager->RunNextJob(worker);
            } catch (...) {
                LogUncaught("Job worker");
            }
            if (ran) continue;
        } else if (worker->queued.load() == 0) {
            worker->state.store(JobWorker::Idle);
        }
        // Reached when the queue is empty, the manager is paused or every queued job waits on a
        // token. Nothing signals the worker, so new work is found by polling.
        Timing_Sleep(250);
    }
    return nullptr;
}

// Returns what is left of the budget, never below 0: from 1000, jobs taking 400 leave 600, and
// jobs taking 1300 leave 0. Time is checked after each job, so a long job can overrun. Exceptions
// from jobs reach the caller.
int64_t JobManager::RunMainThreadJobs(int64_t budget) {
    JobWorker* queue = m_mainQueue;
    if (!queue || queue->queued.load() == 0) return budget;
    int64_t start = Timing_Time();
    int64_t now = start;
    while (queue->queued.load() != 0) {
        queue->state.store(JobWorker::Busy);
        bool ran = RunNextJob(queue);
        if (queue->queued.load() == 0) queue->state.store(JobWorker::Idle);
        now = Timing_Time();
        if (now > start + budget) break;
        // Every queued job waits on a token: poll as the workers do instead of spinning.
        if (!ran) {
            const int64_t before = now;
            // Sleeps no longer than the remaining budget, which the check above keeps from being
            // negative.
            Timing_Sleep(std::min<int64_t>(250, start + budget - now));
            now = Timing_Time();
            // A clock that does not move (a test clock) would never end the wait.
            if (now > start + budget || now == before) break;
        }
    }
    return std::max<int64_t>(budget - (now - start), 0);
}

int32_t JobManager::CreateTaskToken() {
    MutexLock lock(&m_lock);
    int32_t token = m_nextToken.fetch_add(1);
    // Past the largest int32 the atomic counter wraps to a negative number. Restarting at 0 keeps
    // tokens non-negative, as a negative value means a job has no token.
    if (m_nextToken.load() < 0) m_nextToken.store(0);
    // The first reference belongs to the creator. With two jobs submitted under the token the
    // count is 3, and dependent jobs stay blocked until both have finished and the creator has
    // released its own.
    m_tokens->Insert(token, 1);
    return token;
}

void JobManager::AcquireTaskToken(int32_t token) {
    {
        MutexLock lock(&m_lock);
        // The pointer leads into the map's array, which an insert or removal can move or refill,
        // so it is used only under the lock.
        if (int32_t* count = m_tokens->Find(token)) {
            ++*count;
            return;
        }
    }
    Platform_RaiseError("JobManager::AcquireTaskToken() - token %d doesn't exist\n", token);
}

void JobManager::ReleaseTaskToken(int32_t token) {
    bool found = false;
    int32_t refCount = 0;
    {
        MutexLock lock(&m_lock);
        if (int32_t* count = m_tokens->Find(token)) {
            found = true;
            // Keeps the count from before the release: 1 means this was the last reference, and
            // removing the token is what unblocks the jobs depending on it.
            refCount = *count;
            if (refCount == 1)
                m_tokens->Remove(token);
            else if (refCount >= 2)
                --*count;
        }
    }
    // The error is raised only after the lock has been released.
    if (!found)
        Platform_RaiseError("JobManager::ReleaseTaskToken() - token %d doesn't exist\n", token);
    else if (refCount < 1)
        Platform_RaiseError(
            "JobManager::ReleaseTaskToken() - token %d has invalid refcount %d - have you missed an acquire?\n",
            token, refCount);
}

// A token counts as alive while it is in the map, so one that was fully released, or never
// created, does not hold a job back.
bool JobManager::AnyTokenAlive(const int32_t* tokens, int32_t count) {
    if (!tokens || count <= 0) return false;
    // RunNextJob calls this while holding a worker's ring lock. Code that holds m_lock must
    // therefore never take a ring lock, or the two threads could deadlock.
    MutexLock lock(&m_lock);
    for (int32_t i = 0; i < count; ++i)
        if (m_tokens->Find(tokens[i])) return true;
    return false;
}
