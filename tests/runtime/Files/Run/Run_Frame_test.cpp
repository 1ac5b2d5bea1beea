// The frame driver: pacing decisions, the frames-per-second counter, the
// game clock, and whole frames (re-entry, a room change that ends the game).
#include "runtime/Files/Object/ObjectTestSupport.h"

#include "Buffer/Buffer_Manager.h"
#include "Base/VM_ExecError.h"
#include "Code/VM_ExecGC.h"
#include "Base/Debug_Console.h"
#include "Debug/Debug_Overlay.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "DebugOverlay/DebugOverlay_Internal.h"
#include "IO/iPad/SystemServices.h"
#include "Base/Run_RollbackState.h"
#include "Function/Function_GameInstance.h"
#include "Instance/Instance_GC.h"
#include "JobManager.h"
#include "Layer/Layer_Manager.h"
#include "Room/Room_Main.h"
#include "Base/Run_Async.h"
#include "Run/Run_Draw.h"
#include "Base/Run_Frame.h"
#include "Base/Run_Main.h"
#include "Run/Run_StartUp.h"
#include "Run/Run_Step.h"
#include "Support/Support_Data_StructuresRegistry.h"
#include "Support/Support_Data_StructuresMap.h"
#include "Timing.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

// Microseconds. Time stands still until a test adds to it; atomic, so that threads started by a
// test can read it meanwhile.
std::atomic<int64_t> g_now{0};
int64_t FakeClock() { return g_now.load(); }

// The fake clock for the test's lifetime, started at 1 s.
struct FakeTime {
    FakeTime() {
        g_now = 1000000;
        Timing_SetClock(&FakeClock);
    }
    ~FakeTime() { Timing_SetClock(nullptr); }
};

TEST(FramePacing, WaitAndSwapIntervalFollowTheRateTheDisplayAndTheSettings) {
    struct Case {
        const char* name;
        // Zero stands for a measured clock, which has no period to wait out.
        double fps;
        int64_t now;  // since the frame start
        bool waitEnabled;
        int32_t method;
        bool displayLink;
        float displayRate;
        bool vsync;  // as display_reset gives it to the graphics device
        // Microseconds left of the period, in whole numbers: 1000000 / 60 gives 16666, and 5000
        // already spent leave 11666. A rate of 0.5 would leave 2000000 and is cut to one second.
        int64_t wait;
        int32_t swap;
        // True when the display's refreshes do the pacing, and then the wait is 0. It needs a
        // ratio of display rate to frame rate close to a usable whole number: 120 / 60 = 2 and
        // 119.95 / 60 = 1.999 pass, while 90 / 60 = 1.5 and 300 / 60 = 5 fall back to sleeping.
        bool bySwap;
    } cases[] = {
        {"measured clock: no wait", 0.0, 1000, true, 1, false, 60.0f, 1, 0, 1, false},
        {"the rest of the period", 60.0, 5000, true, 1, false, 60.0f, 1, 11666, 1, false},
        {"a late frame", 60.0, 20000, true, 1, false, 60.0f, 1, 0, 1, false},
        {"a whole period", 60.0, 0, true, 0, false, 60.0f, 1, 16666, 1, false},
        {"at most one second", 0.5, 0, true, 1, false, 60.0f, 1, 1000000, 1, false},
        {"waiting disabled", 60.0, 0, false, 1, false, 60.0f, 1, 0, 1, false},
        {"timing method 2", 60.0, 0, true, 2, true, 120.0f, 1, 0, 1, false},
        {"120 Hz display", 60.0, 0, true, 1, true, 120.0f, 1, 0, 2, true},
        {"119.95 Hz display", 60.0, 0, true, 1, true, 119.95f, 1, 0, 2, true},
        {"vsync off: the ratio's interval", 60.0, 0, true, 1, true, 120.0f, 0, 0, 2, true},
        {"vsync off, ratio off an integer", 60.0, 0, true, 1, true, 90.0f, 0, 16666, 0, false},
        {"300 Hz display: ratio 5 sleeps", 60.0, 0, true, 1, true, 300.0f, 1, 16666, 1, false},
        {"ratio off an integer", 60.0, 0, true, 1, true, 90.0f, 1, 16666, 1, false},
        {"no display link", 60.0, 0, true, 1, false, 120.0f, 1, 16666, 1, false},
    };
    for (const Case& c : cases) {
        FrameTiming timing;
        // Away from zero, so that a result computed from the absolute time instead of the time
        // since the frame start would differ.
        timing.frameStart = 5000000;
        timing.waitEnabled = c.waitEnabled;
        timing.timingMethod = c.method;
        timing.displayLinkSupported = c.displayLink;
        timing.displayRate = c.displayRate;
        GR_SetVSync(c.vsync);
        const int32_t target = c.fps <= 0.0 ? 60 : static_cast<int32_t>(c.fps);
        const FramePacing pacing = Run_PaceFrame(timing, c.fps, target, timing.frameStart + c.now, 0);
        EXPECT_EQ(pacing.wait, c.wait) << c.name;
        EXPECT_EQ(pacing.swapInterval, c.swap) << c.name;
        EXPECT_EQ(pacing.bySwapInterval, c.bySwap) << c.name;
    }
    // The setting belongs to the graphics device and outlives this test.
    GR_SetVSync(true);
}

TEST(FramePacing, ProfilerOverheadShortensTheWait) {
    FrameTiming timing;
    timing.frameStart = 0;
    // The last argument is taken off the time already used: 6000 - 1000 = 5000, leaving 11666.
    // With no overhead the same call would leave 10666.
    EXPECT_EQ(Run_PaceFrame(timing, 60.0, 60, 6000, 1000).wait, 16666 - 5000);
}

TEST(FrameCounter, TheRateChangesOnlyWhenAWholeSecondPasses) {
    FrameTiming timing;
    timing.secondStart = 0;
    timing.frameStart = 0;
    struct Step {
        // The call that completes a second reports the calls before it and counts towards the next
        // one. At 1000000 that is the three earlier calls; at 2000001 it is those at 1000000 and
        // 1500000. The last gap lasts about 2.5 seconds and still reports its count of 1, not a
        // rate divided by the time.
        int64_t at;
        int32_t fps;
    } steps[] = {{100000, 0}, {500000, 0}, {999999, 0}, {1000000, 3}, {1500000, 3}, {2000001, 2}, {4500000, 1}};
    for (const Step& step : steps) {
        Run_CountFrame(&timing, step.at);
        EXPECT_EQ(timing.fps, step.fps) << step.at;
    }
}

TEST(FrameClockTest, AFixedRateStepsByItsPeriodAndAMeasuredOneFollowsTheClock) {
    FakeTime time;
    // The set rate is global, so each clock test puts back the one it found.
    const double saved = FrameClock_GetSetFPS();
    FrameClock_SetFPS(60);
    const int64_t first = FrameClock_Tick();
    g_now += 500000;  // real time does not matter at a fixed rate
    EXPECT_EQ(FrameClock_Tick() - first, 16666);
    EXPECT_EQ(FrameClock_GetFPS(), 60.0);
    // One period per tick, whatever the fake clock did: two ticks make 33332. The paused tick
    // below adds nothing.
    EXPECT_EQ(FrameClock_GetElapsed(), 2 * 16666);
    FrameClock_SetPaused(true);
    FrameClock_Tick();
    EXPECT_EQ(FrameClock_GetElapsed(), 2 * 16666);

    FrameClock_SetFPS(0);
    EXPECT_EQ(FrameClock_GetFPS(), 30.0);  // nothing measured yet
    // This tick gives the measurement its starting point; the next comes 20000 microseconds later,
    // and 1000000 / 20000 = 50.
    FrameClock_Tick();
    g_now += 20000;
    FrameClock_Tick();
    EXPECT_EQ(FrameClock_GetFPS(), 50.0);
    FrameClock_SetFPS(saved);
}

TEST(FrameClockTest, RatesTheClockCannotStepByAreHeldToItsRange) {
    FakeTime time;
    const double saved = FrameClock_GetSetFPS();
    // Comparisons with a NaN are false, so a check for rates below 0 does not catch it by itself.
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    struct Case {
        double set;
        double kept;   // the set rate afterwards
        int64_t step;  // microseconds per tick; -1: measured
    } cases[] = {
        {60.0, 60.0, 16666},
        {0.0, 0.0, -1},
        {-5.0, 0.0, -1},  // below 0: no set rate, as 0
        {-inf, 0.0, -1},
        {nan, 0.0, -1},
        {1e300, kFrameClockMaxFPS, 1},
        {inf, kFrameClockMaxFPS, 1},
        {1e-300, kFrameClockMinFPS, 1000000000000},
        {5e-324, kFrameClockMinFPS, 1000000000000},
    };
    for (const Case& c : cases) {
        FrameClock_SetFPS(c.set);
        EXPECT_EQ(FrameClock_GetSetFPS(), c.kept) << c.set;
        const int64_t first = FrameClock_Tick();
        // A measured rate must report these 20000 microseconds and a fixed one must ignore them,
        // which tells the two apart. The limits show as steps of 1 microsecond and of 1000000
        // seconds.
        g_now += 20000;
        const int64_t step = FrameClock_Tick() - first;
        EXPECT_EQ(step, c.step < 0 ? 20000 : c.step) << c.set;
    }
    FrameClock_SetFPS(saved);
}

}  // namespace

namespace objtest {
namespace {

// A World whose frames run on the fake clock at 60 a second with waiting on. Tests move g_now on
// by at least a period before a frame, so that no wait is left: a real sleep would not advance the
// fake clock.
struct Frame : World {
    void SetUp() override {
        World::SetUp();
        g_now = 1000000;
        Timing_SetClock(&FakeClock);
        m_savedFps = FrameClock_GetSetFPS();
        FrameClock_SetFPS(60);
        // Comes after the clock is installed, so that the frame start lies on fake time.
        Run_ResetFrameTiming();
        g_FrameTiming.waitEnabled = true;
        GameRunning = true;
        // The collector's step is left out: these rooms delete their
        // instances directly, behind the collector's back.
        m_savedAutomatic = g_GCCollect.m_automatic;
        g_GCCollect.m_automatic = false;
    }
    void TearDown() override {
        GameRunning = false;
        g_GCCollect.m_automatic = m_savedAutomatic;
        FrameClock_SetFPS(m_savedFps);
        Timing_SetClock(nullptr);
        World::TearDown();
    }
    // o_F: Begin Step A, Step B, End Step C, Draw D.
    void LoadFramer() {
        Pack::Object object;
        object.name = "o_F";
        object.events = {Event(EVENT_STEP, 1, CodeA()), Event(EVENT_STEP, 0, CodeB()), Event(EVENT_STEP, 2, CodeC()),
                         Event(EVENT_DRAW, 0, CodeD())};
        ASSERT_TRUE(LoadObjects({object}));
        ObjectLists();
    }
    // Drawing walks the room's layers: the instance goes on the layer of its depth.
    void OnLayer(CInstance* instance) { CLayerManager::AddInstanceByDepth(m_room, instance); }
    // The hooks that ran, in order, as letters: hook 0 is A. A whole frame of one o_F instance
    // reads "ABCD".
    std::string Hooks() const {
        std::string out;
        for (const Ran& ran : m_log) out += static_cast<char>('A' + ran.hook);
        return out;
    }
    double m_savedFps = 0.0;
    bool m_savedAutomatic = true;
};

TEST_F(Frame, AFrameRunsTheStepThenTheDrawAndCountsTheCursorImage) {
    LoadFramer();
    OnLayer(Place(0));
    const int32_t cursor = g_RunState.cursorImage;
    g_now += 16666;  // one period since the frame start: no wait
    EXPECT_EQ(Runner_Frame(), 60);
    EXPECT_EQ(Hooks(), "ABCD");
    EXPECT_EQ(g_RunState.cursorImage, cursor + 1);
    EXPECT_TRUE(GameRunning);
}

TEST_F(Frame, AFrameRunsWholeAtTheFastestAndTheSlowestRate) {
    LoadFramer();
    OnLayer(Place(0));
    struct Case {
        double set;
        bool wait;  // the slowest rate would wait a second of real time
        // The frame returns its rate as a whole number. The highest rate, one frame per
        // microsecond, gives 1000000; the lowest, one per 1000000 seconds, truncates to 0. A
        // refused nested frame returns 0 too, so the hooks are checked as well.
        int32_t answered;
    } cases[] = {{1e300, true, 1000000}, {HUGE_VAL, true, 1000000}, {1e-300, false, 0}};
    for (const Case& c : cases) {
        m_log.clear();
        FrameClock_SetFPS(c.set);
        g_FrameTiming.waitEnabled = c.wait;
        g_now += 16666;
        EXPECT_EQ(Runner_Frame(), c.answered) << c.set;
        EXPECT_EQ(Hooks(), "ABCD") << c.set;
    }
}

// What the process has left when it ends after an uncaught error: the hooks
// that ran, whether another thread can take the frame lock, "HttpMutex" and
// "DsMutex", and whether the job workers and the collector thread stopped.
std::string g_ranBeforeExit;
// Runs as an exit handler. It is registered after g_ranBeforeExit was constructed, so it runs
// before that string is destroyed.
void ReportStateAtExit() {
    std::atomic<int32_t> taken{0};
    // The exiting thread may itself be the holder of a lock, so another thread has to try them. It
    // releases each at once and counts it; a held lock stops the count there.
    std::thread probe([&taken] {
        for (Mutex* lock : {g_pBufferMutex, Async_HttpMutex()}) {
            lock->Lock();
            lock->Unlock();
            ++taken;
        }
        DS_Lock();
        DS_Unlock();
        ++taken;
    });
    // Waits at most 200 * 10 ms = 2 seconds for all three locks, so a held one is reported instead
    // of hanging the exit.
    for (int32_t i = 0; i < 200 && taken.load() < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool free = taken.load() == 3;
    // Joining a probe that is stuck on a lock would never return.
    if (free)
        probe.join();
    else
        probe.detach();
    // One running worker is enough to report "running"; without a job manager the loop is skipped
    // and the answer is "stopped".
    bool workers = false;
    for (int32_t i = 0; g_pJobManager && i < g_pJobManager->WorkerCount(); ++i)
        workers = workers || g_pJobManager->Worker(i)->thread->running.load();
    std::fprintf(stderr, "ran=%s locks=%s workers=%s collector=%s\n", g_ranBeforeExit.c_str(), free ? "free" : "held",
                 workers ? "running" : "stopped", GC_ThreadRunning() ? "running" : "stopped");
}

using FrameDeathTest = Frame;

// GoogleTest runs suites whose names end in DeathTest ahead of the others, hence the alias of the
// fixture.
TEST_F(FrameDeathTest, AnUncaughtErrorUnwindsTheFrameAndEndsTheProcessWithNothingMoreRun) {
    // This style starts the test program afresh for the child instead of continuing from a bare
    // fork, which matters because the child starts threads. The code above EXPECT_EXIT therefore
    // runs in the child as well.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Console_SetSystemLog(nullptr);  // the child writes to stderr
    // o_E: Begin Step A posts an asynchronous event; its delivery B raises
    // while the asynchronous phase holds its locks; End Step, Draw, Room End,
    // Game End and Clean Up would run C or D.
    Pack::Object object;
    object.name = "o_E";
    object.events = {Event(EVENT_STEP, 1, CodeA()),  Event(EVENT_OTHER, 70, CodeB()), Event(EVENT_STEP, 2, CodeC()),
                     Event(EVENT_DRAW, 0, CodeD()),  Event(EVENT_OTHER, 5, CodeC()),  Event(EVENT_OTHER, 3, CodeC()),
                     Event(EVENT_CLEANUP, 0, CodeC())};
    ASSERT_TRUE(LoadObjects({object}));
    ObjectLists();
    OnLayer(Place(0));
    m_hooks[0] = [](CInstance*, CInstance*) {
        // The child's m_log is lost to the parent, so the hooks also write to a string that the
        // exit handler prints.
        g_ranBeforeExit += 'A';
        PostAsyncEvent(DS_MapCreateFromPairs(1, "n", 1.0, static_cast<const char*>(nullptr)), 70);
    };
    m_hooks[1] = [](CInstance*, CInstance*) {
        g_ranBeforeExit += 'B';
        RuntimeError_Printf("broken in the async phase");
    };
    // Any later event adds a C, and "ran=AB" followed by a space no longer matches.
    m_hooks[2] = m_hooks[3] = [](CInstance*, CInstance*) { g_ranBeforeExit += 'C'; };
    EXPECT_EXIT(
        {
            if (!g_pBufferMutex) g_pBufferMutex = new Mutex("g_pBufferMutex");
            JobManager::SetReportedCores(2);
            if (!g_pJobManager) {
                // The threads must be running before the frame starts; otherwise "stopped" in the
                // report would prove nothing.
                g_pJobManager = new JobManager();
                g_pJobManager->Init();
                g_pJobManager->StartThreads();
            }
            GC_StartThread();
            std::atexit(&ReportStateAtExit);
            g_now += 16666;
            Runner_Frame();
            std::fprintf(stderr, "the frame returned\n");
        },
        ::testing::ExitedWithCode(1),
        "broken in the async phase.*ran=AB locks=free workers=stopped collector=stopped");
}

TEST_F(Frame, AFrameCalledFromInsideAFrameReturnsAtOnce) {
    LoadFramer();
    OnLayer(Place(0));
    // Neither the 0 of a refused frame nor a rate, so a hook that never ran would show.
    int32_t inner = -1;
    m_hooks[1] = [&](CInstance*, CInstance*) { inner = Runner_Frame(); };
    g_now += 16666;
    EXPECT_EQ(Runner_Frame(), 60);
    EXPECT_EQ(inner, 0);
    EXPECT_EQ(Hooks(), "ABCD");  // no second frame ran inside
}

TEST_F(Frame, ARequestToEndTheGameStopsTheStepSkipsTheDrawAndEndsTheLoop) {
    LoadFramer();
    OnLayer(Place(0));
    // Set in Begin Step, so Step, End Step and Draw are all still to come and must all be dropped.
    m_hooks[0] = [](CInstance*, CInstance*) { NewRoom = -100; };
    const int32_t cursor = g_RunState.cursorImage;
    g_now += 16666;
    // The frame still answers its rate; the end of the game shows in GameRunning, not in the
    // result.
    EXPECT_EQ(Runner_Frame(), 60);
    EXPECT_EQ(Hooks(), "A");
    EXPECT_EQ(g_RunState.cursorImage, cursor);
    EXPECT_FALSE(GameRunning);
}

TEST_F(Frame, ARoomChangeHappensAfterTheFrameAndTheNextFrameRunsWhole) {
    LoadFramer();
    OnLayer(Place(0));
    // The fixture's room, kept as room 0's live room: the switch ends it and
    // returns to it.
    m_room->m_persistent = true;
    Room_SetLive(0, m_room);
    g_RoomCurrentIndex = 0;
    m_hooks[1] = [](CInstance*, CInstance*) {
        // Asks for room 0, the current one, unless a change is already pending.
        if (NewRoom == -1) NewRoom = 0;
    };
    g_now += 16666;
    Runner_Frame();
    // The request made in Step drops End Step and Draw of the same frame.
    EXPECT_EQ(Hooks(), "AB");
    // Back to -1: the switch was carried out before Runner_Frame returned.
    EXPECT_EQ(NewRoom, -1);
    EXPECT_EQ(Run_Room, m_room);
    m_log.clear();
    // Left in place, the hook would request another change and cut the second frame short too.
    m_hooks[1] = nullptr;
    g_now += 16666;
    Runner_Frame();
    EXPECT_EQ(Hooks(), "ABCD");
    // Room 0 must not go on naming the fixture's room once this test is over.
    Room_SetLive(0, nullptr);
    g_RoomCurrentIndex = -1;
}

TEST_F(Frame, TheDeltaTimeIsTheTimeBetweenFrameBodies) {
    LoadFramer();
    g_now += 16666;
    Runner_Frame();
    g_now += 40000;
    Runner_Frame();
    EXPECT_EQ(Run_DeltaTime, 40000);
    EXPECT_EQ(Run_GetFrameRate(), 0);  // no whole second yet
    // 30 * 40000 microseconds make 1.2 seconds, enough to complete one second; at 40000 a frame,
    // that second holds 25.
    for (int i = 0; i < 30; ++i) {
        g_now += 40000;
        Runner_Frame();
    }
    EXPECT_EQ(Run_GetFrameRate(), 25);
}

TEST_F(Frame, TheBodyMarksAnEmptyCollectorBarAndTheInputBarHoldsThePauseEvent) {
    // The pause event's log line takes 500 microseconds of the input bar.
    Console_SetSystemLog([](const char* line) {
        // The clock moves nowhere else in this test, so the 500 microseconds land in whichever bar
        // is open when the line is logged.
        if (std::string(line).find("Pause event") != std::string::npos) g_now += 500;
    });
    RequestPauseEvent();
    DebugOverlay_BeginFrame();
    Run_BeginFrameBody(Run_GetFrameCallbackContext());
    Run_InputStep(Run_GetFrameCallbackContext());
    // Found by name: a bar an earlier part of the frame left open may stand
    // before them.
    const TimingState& t = g_TimingBars;
    // Stays -1 if the bar is missing; with several of one name the last is taken.
    int collector = -1, input = -1;
    for (int i = 0; i < t.count; ++i) {
        if (std::string(t.bars[i].name) == "Garbage Collector") collector = i;
        if (std::string(t.bars[i].name) == "IO&Quibo") input = i;
    }
    ASSERT_GE(collector, 0);
    ASSERT_EQ(input, collector + 1);
    // The fixture turned automatic collection off, so the bar is opened and closed with no time
    // between.
    EXPECT_EQ(t.bars[collector].end, t.bars[collector].start);
    EXPECT_GE(t.bars[input].end - t.bars[input].start, 500);
    DebugOverlay_EndFrame();
    Console_SetSystemLog(nullptr);
    // Clears the pause state, which would otherwise carry over into later tests.
    SystemServices_ResetPause();
}

// The sleeps have no assertion on time: a negative length taken as a huge unsigned one would show
// as a test that hangs.
TEST(SleepBuiltins, TheSchedulerAnswersMinusOneAndANonPositiveSleepReturnsAtOnce) {
    RValue result{};
    F_SchedulerResolutionGet(result, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(result.val, -1.0);
    RValue args[1]{};
    for (double millis : {0.0, -5.0}) {
        args[0].val = millis;
        args[0].kind = KIND_NUMBER;
        F_Sleep(result, nullptr, nullptr, 1, args);  // would block on the real clock otherwise
    }
}

}  // namespace
}  // namespace objtest
