/*
 * Exercises thread start and join, the choice of a worker queue, task tokens and the jobs run on
 * the main thread. Many tests set the reported core count before Init, because it decides the
 * number of workers. They then either step the main-thread queue by hand, which gives a repeatable
 * order, or start the workers and poll for a result. To wait for a group of jobs, a test creates a
 * token, submits the jobs under it, releases its own hold and waits until the token is gone.
 * Hooks, clock, core count and log capture are shared by the process, so the fixture resets them
 * after each test.
 */
#include "JobManager.h"
#include "support/TestCores.h"
#include "Base/VM_ExecError.h"
#include "Base/Debug_Console.h"
#include "MainThread.h"
#include "Timing.h"
#include <gtest/gtest.h>
#include <sched.h>
#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Polls until the condition holds; the deadline only guards against a hang.
template <class F>
bool WaitUntil(F condition) {
    // At least 1 ms per try allows roughly ten seconds or more before giving up. The condition is
    // tested once more after the last sleep.
    for (int i = 0; i < 10000; ++i) {
        if (condition()) return true;
        Thread_SleepMs(1);
    }
    return condition();
}

void Noop(void*) {}
void Increment(void* p) { static_cast<std::atomic<int>*>(p)->fetch_add(1); }

// Appends the job's number to a shared order list.
struct OrderLog {
    // Has no lock, so jobs that write here must run on one thread; the tests using it step the
    // main-thread queue themselves.
    std::vector<int> order;
    struct Entry {
        OrderLog* log;
        int number;
    };
    std::vector<Entry> entries;
    // Each entry keeps a pointer to this log, and jobs receive pointers to the entries. The log
    // must therefore not be copied or moved, nor the vector grown, once jobs are submitted.
    explicit OrderLog(int n) {
        for (int i = 0; i < n; ++i) entries.push_back({this, i});
    }
    static void Run(void* p) {
        Entry* e = static_cast<Entry*>(p);
        e->log->order.push_back(e->number);
    }
};

std::mutex g_logMutex;
std::vector<std::string> g_log;
void CaptureLog(const char* line) {
    // Workers log from their own threads while the test searches the lines, so both sides take the
    // lock.
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_log.emplace_back(line);
}
bool LogContains(const std::string& text) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    for (const std::string& line : g_log)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

std::atomic<int> g_createCalls{0};
std::atomic<uint32_t> g_failMask{0};
// Fails the creation of the threads whose call number has its bit set.
int32_t FailSelected(Thread*) {
    // Numbers the calls from 0, so a mask of 0b10 fails the second creation. Tests must zero the
    // counter first. Calls from 32 on succeed, which also keeps the shift within the width of the
    // mask.
    int call = g_createCalls.fetch_add(1);
    return (call < 32 && (g_failMask.load() >> call) & 1u) ? 11 /* EAGAIN */ : 0;
}

std::atomic<int64_t> g_fakeNow{0};
int64_t FakeClock() { return g_fakeNow.load(); }

struct JobManagerTest : ::testing::Test {
    void SetUp() override {
        // Emptied before the capture is installed, so searches see only lines of the current test.
        g_log.clear();
        Console_SetSystemLog(&CaptureLog);
        RuntimeError_ClearOffThreadFlag();
    }
    void TearDown() override {
        // These settings do not belong to a single manager; left in place, they would change how
        // the following tests run.
        Thread_SetCreateHook(nullptr);
        JobManager::SetReportedCores(testsupport::kTestReportedCores);
        Timing_SetClock(nullptr);
        Console_SetSystemLog(nullptr);
        RuntimeError_ClearOffThreadFlag();
    }
    // A manager sized for the given core count, its workers running but taking no jobs.
    void InitPaused(JobManager& jm, int32_t cores) {
        JobManager::SetReportedCores(cores);
        jm.Init();
        // Pausing comes before the start, so no worker can take a job before the test has counted
        // the queues.
        jm.SetPaused(true);
        jm.StartThreads();
    }
};

}  // namespace

TEST(Mutex, IsRecursive) {
    Mutex m("Test");
    // A second lock by the same thread would block forever on a plain mutex. Each lock needs its
    // own unlock.
    ASSERT_TRUE(m.Lock());
    ASSERT_TRUE(m.Lock());
    m.Unlock();
    m.Unlock();
}

namespace {
std::atomic<void*> g_received{nullptr};
void* StoreReceived(void* p) {
    g_received.store(p);
    return nullptr;
}
void* Throws(void*) { throw std::runtime_error("boom"); }
}  // namespace

TEST_F(JobManagerTest, ThreadPassesTheArgumentOrTheRecordAndClearsRunning) {
    // With 0 the thread function receives the given argument, with 1 the Thread record itself.
    for (uint8_t passRecord : {0, 1}) {
        Thread t;
        t.passRecord = passRecord;
        int argument = 0;
        g_received = nullptr;
        ASSERT_TRUE(Thread_Start(&t, &StoreReceived, &argument, "T"));
        // The join makes sure the function has returned before its results are read.
        Thread_Join(&t);
        EXPECT_EQ(t.error, 0);
        EXPECT_EQ(t.running.load(), 0);
        EXPECT_EQ(g_received.load(), passRecord ? static_cast<void*>(&t) : static_cast<void*>(&argument));
    }
}

TEST_F(JobManagerTest, FailedThreadCreationStoresTheErrorAndJoinReturns) {
    g_createCalls = 0;
    g_failMask = 1;
    Thread_SetCreateHook(&FailSelected);
    Thread t;
    // The function would throw if it ran, but the hook makes the creation fail with 11, which has
    // to end up in the record's error.
    EXPECT_FALSE(Thread_Start(&t, &Throws, nullptr, "T"));
    EXPECT_EQ(t.error, 11);
    EXPECT_EQ(t.running.load(), 0);
    // There is no thread to wait for here, so the join must return at once.
    Thread_Join(&t);
}

TEST_F(JobManagerTest, ExceptionInThreadFunctionIsLoggedNotFatal) {
    Thread t;
    // An exception that leaves a thread's function ends the whole process, so it must be caught
    // inside the thread and logged.
    ASSERT_TRUE(Thread_Start(&t, &Throws, nullptr, "T"));
    Thread_Join(&t);
    EXPECT_EQ(t.running.load(), 0);
    EXPECT_TRUE(LogContains("boom"));
}

TEST_F(JobManagerTest, WorkerCountIsCoresMinusTwoAtLeastOne) {
    const struct {
        int32_t cores, workers;
    } cases[] = {{1, 1}, {2, 1}, {3, 1}, {4, 2}, {8, 6}, {12, 10}};
    for (const auto& c : cases) {
        JobManager::SetReportedCores(c.cores);
        JobManager jm;
        jm.Init();
        ASSERT_EQ(jm.WorkerCount(), c.workers) << c.cores << " cores";
        for (int32_t i = 0; i < jm.WorkerCount(); ++i) {
            EXPECT_EQ(jm.Worker(i)->index, i);
            ASSERT_NE(jm.Worker(i)->thread, nullptr);
            // A worker's thread function is given its thread record, not a separate argument.
            EXPECT_EQ(jm.Worker(i)->thread->passRecord, 1);
            EXPECT_EQ(jm.Worker(i)->thread->running.load(), 0);  // not started yet
        }
        // The main thread's queue has the same type as a worker but no thread, so its jobs run
        // only when a caller asks for them.
        EXPECT_EQ(jm.MainThreadQueue()->index, -1);
        EXPECT_EQ(jm.MainThreadQueue()->thread, nullptr);
    }
}

// Asked the system, the count is of the cores the thread may run on: held to
// four (or all it has, when fewer), the pool is sized for those, not for
// every core of the machine.
TEST_F(JobManagerTest, UnreportedCoresAreTheCoresTheThreadMayRunOn) {
    cpu_set_t saved;
    ASSERT_EQ(sched_getaffinity(0, sizeof(saved), &saved), 0);
    cpu_set_t held;
    CPU_ZERO(&held);
    int32_t cores = 0;
    // Picks from the cores already allowed to this thread, since the lowest-numbered ones may not
    // be among them.
    for (int cpu = 0; cpu < CPU_SETSIZE && cores < 4; ++cpu)
        if (CPU_ISSET(cpu, &saved)) {
            CPU_SET(cpu, &held);
            ++cores;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof(held), &held), 0);
    // Zero means that no count is reported and the system is asked instead.
    JobManager::SetReportedCores(0);
    int32_t workers = 0;
    {
        JobManager jm;
        jm.Init();
        workers = jm.WorkerCount();
    }
    // Gives the test thread its own set of cores back before the result is checked; later tests
    // run on the same thread.
    sched_setaffinity(0, sizeof(saved), &saved);
    EXPECT_EQ(workers, std::max(cores - 2, 1)) << cores << " cores";
}

TEST_F(JobManagerTest, NewJobGoesToFirstEmptyQueueElseTheShortestEarliest) {
    // In the first row worker 3 is empty and wins. In the second, workers 1 and 2 both hold one
    // job and the earlier is taken. In the last, worker 5 has the shortest queue with 3.
    const struct {
        int queued[6];
        int chosen;
    } cases[] = {
        {{3, 1, 1, 0, 2, 5}, 3},
        {{3, 1, 1, 2, 2, 5}, 1},
        {{0, 0, 0, 0, 0, 0}, 0},
        {{4, 4, 4, 4, 4, 3}, 5},
    };
    for (const auto& c : cases) {
        JobManager jm;
        // Eight cores give six workers. They are paused, so the queue lengths set up below stay as
        // they are.
        InitPaused(jm, 8);
        ASSERT_EQ(jm.WorkerCount(), 6);
        for (int w = 0; w < 6; ++w)
            for (int n = 0; n < c.queued[w]; ++n) jm.Enqueue(jm.Worker(w), &Noop, nullptr, -1, nullptr, 0);
        EXPECT_GE(jm.SubmitJob(&Noop, nullptr, -1, nullptr, 0, false), 0);
        for (int w = 0; w < 6; ++w)
            EXPECT_EQ(jm.Worker(w)->queued.load(), c.queued[w] + (w == c.chosen ? 1 : 0)) << "worker " << w;
        EXPECT_EQ(jm.MainThreadQueue()->queued.load(), 0);
    }
}

TEST_F(JobManagerTest, JobAvoidsWorkersWhoseThreadFailedToStart) {
    const struct {
        uint32_t failMask;  // threads of 2 workers (4 cores)
        bool onMainQueue;
    } cases[] = {{0b01, false}, {0b10, false}, {0b11, true}};
    for (const auto& c : cases) {
        // Each pass creates new threads, so the count restarts to match bit 0 of the mask with
        // worker 0.
        g_createCalls = 0;
        g_failMask = c.failMask;
        Thread_SetCreateHook(&FailSelected);
        JobManager jm;
        JobManager::SetReportedCores(4);
        jm.Init();
        jm.StartThreads();
        for (int w = 0; w < 2; ++w)
            EXPECT_EQ(jm.Worker(w)->thread->running.load(), (c.failMask >> w) & 1 ? 0 : 1);

        std::atomic<int> ran{0};
        int32_t token = jm.CreateTaskToken();
        ASSERT_GE(jm.SubmitJob(&Increment, &ran, token, nullptr, 0, false), 0);
        // The job has its own hold on the token, so the token now lives until the job is done.
        jm.ReleaseTaskToken(token);
        EXPECT_EQ(jm.MainThreadQueue()->queued.load(), c.onMainQueue ? 1 : 0);
        // With both workers failed, the job waits in the main-thread queue and would never run
        // without this call.
        if (c.onMainQueue) jm.RunMainThreadJobs(1000000);
        EXPECT_TRUE(WaitUntil([&] { return !jm.AnyTokenAlive(&token, 1); }));
        EXPECT_EQ(ran.load(), 1);
        jm.StopThreads();
        Thread_SetCreateHook(nullptr);
    }
}

TEST_F(JobManagerTest, JobWaitingOnATokenIsSkippedForALaterRunnableOne) {
    JobManager jm;
    JobManager::SetReportedCores(3);
    jm.Init();
    JobWorker* q = jm.MainThreadQueue();
    OrderLog log(3);
    int32_t held = jm.CreateTaskToken();
    // Jobs 0 and 2 depend on the held token, while job 1 depends on nothing. The first step must
    // pass over job 0 without losing it.
    jm.SubmitJob(&OrderLog::Run, &log.entries[0], -1, &held, 1, true);
    jm.SubmitJob(&OrderLog::Run, &log.entries[1], -1, nullptr, 0, true);
    jm.SubmitJob(&OrderLog::Run, &log.entries[2], -1, &held, 1, true);

    EXPECT_TRUE(jm.RunNextJob(q));
    EXPECT_EQ(log.order, std::vector<int>({1}));
    // False means that jobs are queued but none can run. An empty queue gives true, as the last
    // step shows.
    EXPECT_FALSE(jm.RunNextJob(q));  // both remaining jobs wait
    EXPECT_EQ(q->queued.load(), 2);

    // Ends the only hold on the token, which frees both waiting jobs.
    jm.ReleaseTaskToken(held);
    EXPECT_TRUE(jm.RunNextJob(q));
    EXPECT_TRUE(jm.RunNextJob(q));
    EXPECT_EQ(log.order.size(), 3u);
    EXPECT_TRUE(jm.RunNextJob(q));  // empty queue
    EXPECT_EQ(q->currentJob.load(), -1);
}

TEST_F(JobManagerTest, WorkerRetriesAJobUntilItsDependencyIsGone) {
    JobManager jm;
    JobManager::SetReportedCores(3);  // one worker
    jm.Init();
    jm.StartThreads();
    std::atomic<int> ran{0};
    int32_t held = jm.CreateTaskToken();
    int32_t group = jm.CreateTaskToken();
    jm.SubmitJob(&Increment, &ran, group, &held, 1, false);
    jm.ReleaseTaskToken(group);
    // Gives the worker time to run the job too early, if it were going to.
    Thread_SleepMs(20);
    EXPECT_EQ(ran.load(), 0);  // never runs while the dependency is held
    // The worker keeps polling in the busy state while its only job waits.
    EXPECT_TRUE(WaitUntil([&] { return jm.Worker(0)->state.load() == JobWorker::Busy; }));
    EXPECT_EQ(ran.load(), 0);
    // The job can run from here on. Its end drops the last hold on the group, so waiting for that
    // token also waits for the job.
    jm.ReleaseTaskToken(held);
    EXPECT_TRUE(WaitUntil([&] { return !jm.AnyTokenAlive(&group, 1); }));
    EXPECT_EQ(ran.load(), 1);
    EXPECT_TRUE(WaitUntil([&] { return jm.Worker(0)->state.load() == JobWorker::Idle; }));
}

TEST_F(JobManagerTest, RingGrowsAcrossTheWrapAndKeepsOrder) {
    JobManager jm;
    JobManager::SetReportedCores(3);
    jm.Init();
    JobWorker* q = jm.MainThreadQueue();
    OrderLog log(30);
    int next = 0;
    for (; next < 5; ++next) jm.SubmitJob(&OrderLog::Run, &log.entries[next], -1, nullptr, 0, true);
    // Taking three jobs out first moves the head of the ring, so growing has to put the entries
    // back in order and not just copy them.
    for (int i = 0; i < 3; ++i) jm.RunNextJob(q);
    for (; next < 30; ++next) jm.SubmitJob(&OrderLog::Run, &log.entries[next], -1, nullptr, 0, true);
    EXPECT_EQ(q->capacity, 32);
    // Two of the first five jobs remain, and 25 more make 27, the most ever queued at once.
    EXPECT_EQ(q->peak, 27);
    while (q->queued.load() > 0) jm.RunNextJob(q);
    ASSERT_EQ(log.order.size(), 30u);
    for (int i = 0; i < 30; ++i) EXPECT_EQ(log.order[i], i);
}

TEST_F(JobManagerTest, TokenCountsAndMisuseMessages) {
    JobManager jm;
    int32_t a = jm.CreateTaskToken();
    int32_t b = jm.CreateTaskToken();
    EXPECT_EQ(b, a + 1);
    // The token starts with one hold and now has two, so it survives the first release and ends
    // with the second.
    jm.AcquireTaskToken(a);
    jm.ReleaseTaskToken(a);
    EXPECT_TRUE(jm.AnyTokenAlive(&a, 1));
    jm.ReleaseTaskToken(a);
    EXPECT_FALSE(jm.AnyTokenAlive(&a, 1));
    const int32_t both[] = {a, b};
    // One living token is enough: a is gone, but b is still held.
    EXPECT_TRUE(jm.AnyTokenAlive(both, 2));
    // An empty list has nothing alive in it, and a null list is treated the same even with a count
    // of 2.
    EXPECT_FALSE(jm.AnyTokenAlive(both, 0));
    EXPECT_FALSE(jm.AnyTokenAlive(nullptr, 2));

    const struct {
        void (JobManager::*call)(int32_t);
        std::string message;
    } misuse[] = {
        {&JobManager::ReleaseTaskToken,
         "JobManager::ReleaseTaskToken() - token " + std::to_string(a) + " doesn't exist\n"},
        {&JobManager::AcquireTaskToken,
         "JobManager::AcquireTaskToken() - token " + std::to_string(a) + " doesn't exist\n"},
    };
    // Both calls use the token that has already ended, and the message must name the call and the
    // token's number.
    for (const auto& m : misuse) {
        try {
            (jm.*m.call)(a);
            ADD_FAILURE() << "no error raised";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), m.message);
        }
    }
    EXPECT_TRUE(jm.AnyTokenAlive(&b, 1));
}

namespace {
struct ReleaseArgs {
    JobManager* jm;
    int32_t token;
};
void ReleaseMissingToken(void* p) {
    auto* a = static_cast<ReleaseArgs*>(p);
    a->jm->ReleaseTaskToken(a->token);
}
void ThrowingJob(void*) { throw std::runtime_error("job failed"); }
}  // namespace

TEST_F(JobManagerTest, ErrorsOnAWorkerAreLoggedAndTheWorkerKeepsRunning) {
    // Tells the runtime which thread is the main one, so that the error raised on the worker is
    // recognised as coming from another thread.
    Thread_MarkMainThread();
    JobManager jm;
    JobManager::SetReportedCores(3);
    jm.Init();
    jm.StartThreads();
    // No token with this number is created here, so releasing it raises an error inside the job.
    ReleaseArgs args{&jm, 12345};
    std::atomic<int> ran{0};
    int32_t group = jm.CreateTaskToken();
    jm.SubmitJob(&ReleaseMissingToken, &args, group, nullptr, 0, false);
    jm.SubmitJob(&ThrowingJob, nullptr, group, nullptr, 0, false);
    // Three cores give a single worker, so this job is run by the same thread that met both
    // failures before it.
    jm.SubmitJob(&Increment, &ran, group, nullptr, 0, false);
    jm.ReleaseTaskToken(group);
    // The wait ends only if the failed jobs also dropped their holds on the group.
    EXPECT_TRUE(WaitUntil([&] { return !jm.AnyTokenAlive(&group, 1); }));
    EXPECT_EQ(ran.load(), 1);
    EXPECT_TRUE(RuntimeError_OffThreadFlag());
    EXPECT_TRUE(LogContains("JobManager::ReleaseTaskToken() - token 12345 doesn't exist"));
    EXPECT_TRUE(LogContains("job failed"));
    EXPECT_EQ(jm.Worker(0)->thread->running.load(), 1);
}

TEST_F(JobManagerTest, MainThreadJobRaisingStillReleasesItsToken) {
    JobManager jm;
    jm.Init();
    int32_t token = jm.CreateTaskToken();
    jm.SubmitJob(&ThrowingJob, nullptr, token, nullptr, 0, true);
    jm.ReleaseTaskToken(token);
    // Unlike on a worker, the exception reaches the caller here. The token and the current job
    // must still be cleaned up on the way out.
    EXPECT_THROW(jm.RunMainThreadJobs(1000), std::runtime_error);
    EXPECT_FALSE(jm.AnyTokenAlive(&token, 1));
    EXPECT_EQ(jm.MainThreadQueue()->currentJob.load(), -1);
}

TEST_F(JobManagerTest, SubmitRefusesANullFunctionAndAnUninitialisedManager) {
    JobManager bare;
    // Without Init there is no queue to put the job in, so the submit reports -1.
    EXPECT_EQ(bare.SubmitJob(&Noop, nullptr, -1, nullptr, 0, false), -1);
    JobManager jm;
    jm.Init();
    EXPECT_EQ(jm.SubmitJob(nullptr, nullptr, -1, nullptr, 0, true), -1);
    int64_t first = jm.SubmitJob(&Noop, nullptr, -1, nullptr, 0, true);
    // A successful submit returns a job number, and later jobs get higher ones.
    EXPECT_GT(jm.SubmitJob(&Noop, nullptr, -1, nullptr, 0, true), first);
}

namespace {
// The job itself moves the clock, so each run costs exactly the given time, whatever the machine's
// speed.
void AdvanceClock(void* p) { g_fakeNow.fetch_add(*static_cast<int64_t*>(p)); }
}  // namespace

TEST_F(JobManagerTest, MainThreadJobsRunWithinTheBudget) {
    // In the last row the first job leaves 1000 of 3000, so a second starts and brings the time to
    // 4000. The third stays queued, and the remainder is given as 0, not as a negative number.
    const struct {
        int64_t budget;
        int jobs;
        int64_t jobTime;
        int64_t left;
        int ran;
    } cases[] = {
        {5000, 0, 0, 5000, 0},      // empty queue: budget unchanged
        {1000, 1, 5000, 0, 1},      // a long job: nothing left
        {10000, 3, 2000, 4000, 3},  // all jobs fit
        {3000, 3, 2000, 0, 2},      // the clock passed the budget after the second
    };
    Timing_SetClock(&FakeClock);
    for (const auto& c : cases) {
        JobManager jm;
        jm.Init();
        int64_t jobTime = c.jobTime;
        for (int i = 0; i < c.jobs; ++i) jm.SubmitJob(&AdvanceClock, &jobTime, -1, nullptr, 0, true);
        // The fake clock is not reset between rows, so the time used is measured from this point.
        int64_t before = g_fakeNow.load();
        EXPECT_EQ(jm.RunMainThreadJobs(c.budget), c.left);
        EXPECT_EQ(g_fakeNow.load() - before, c.ran * c.jobTime);
        EXPECT_EQ(jm.MainThreadQueue()->queued.load(), c.jobs - c.ran);
    }
}

TEST_F(JobManagerTest, AFrozenClockEndsAWaitOnAJobThatCannotRun) {
    Timing_SetClock(&FakeClock);
    JobManager jm;
    jm.Init();
    std::atomic<int> ran{0};
    int32_t held = jm.CreateTaskToken();
    // The token is still held, so the job cannot run, and with a clock that stands still the
    // budget would never be used up.
    jm.SubmitJob(&Increment, &ran, -1, &held, 1, true);
    EXPECT_EQ(jm.RunMainThreadJobs(5000), 5000);  // returns instead of polling forever
    EXPECT_EQ(ran.load(), 0);
    jm.ReleaseTaskToken(held);
    jm.RunMainThreadJobs(5000);
    EXPECT_EQ(ran.load(), 1);
}

TEST_F(JobManagerTest, MainThreadJobWaitingOnAWorkerJobRunsWithinTheBudget) {
    JobManager jm;
    JobManager::SetReportedCores(3);
    jm.Init();
    jm.StartThreads();
    std::atomic<int> ran{0};
    int32_t group = jm.CreateTaskToken();
    // Queued before the job it depends on. The test still holds the group, so this job cannot
    // start early.
    jm.SubmitJob(&Increment, &ran, -1, &group, 1, true);  // waits for the group
    jm.SubmitJob(&Increment, &ran, group, nullptr, 0, false);
    // Released only after the worker's job has joined the group; otherwise the group could end
    // before that job had run.
    jm.ReleaseTaskToken(group);
    const int64_t budget = 30000000;  // generous: the worker's job is trivial
    int64_t left = jm.RunMainThreadJobs(budget);
    // The call must keep waiting for the worker instead of returning when it finds its only job
    // blocked.
    EXPECT_EQ(ran.load(), 2);
    EXPECT_EQ(jm.MainThreadQueue()->queued.load(), 0);
    EXPECT_GT(left, 0);
    EXPECT_LE(left, budget);
}

TEST_F(JobManagerTest, ManyJobsUnderOneTokenAllRunOnTheWorkers) {
    JobManager jm;
    JobManager::SetReportedCores(6);
    jm.Init();
    jm.StartThreads();
    std::atomic<int> ran{0};
    int32_t group = jm.CreateTaskToken();
    // The test's own hold keeps the group alive throughout the loop, even when the workers finish
    // jobs faster than they are added.
    for (int i = 0; i < 500; ++i) ASSERT_GE(jm.SubmitJob(&Increment, &ran, group, nullptr, 0, false), 0);
    jm.ReleaseTaskToken(group);
    EXPECT_TRUE(WaitUntil([&] { return !jm.AnyTokenAlive(&group, 1); }));
    // No job may be lost or run twice; the counter is atomic because several workers add to it.
    EXPECT_EQ(ran.load(), 500);
    EXPECT_EQ(jm.MainThreadQueue()->queued.load(), 0);
}
