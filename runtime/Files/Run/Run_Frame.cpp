// The frame driver: the game clock, frame pacing, the frames-per-second
// counters, one frame of the main loop and the frame body.
#include "Base/Run_Frame.h"

#include "Buffer/Buffer_Manager.h"
#include "Code/Code_Main.h"
#include "Code/VM_ExecGC.h"
#include "Debug/Debug_Link.h"
#include "Debug/Debug_Overlay.h"
#include "Debug/InputQuery.h"
#include "Debug/Profiler.h"
#include "JobManager.h"
#include "Room/Room_Types.h"
#include "Run/Run_Draw.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "IO/IO_Main.h"
#include "IO/IO_MainRecord.h"
#include "IO/IO_VirtualKeys.h"
#include "IO/iPad/SystemServices.h"
#include "Run/Run_SaveLoad.h"
#include "Sound/Audio_Interface.h"
#include "Base/Run_Main.h"
#include "Base/Run_RollbackState.h"
#include "Run/Run_StartUp.h"
#include "Run/Run_Step.h"
#include "TimeLine/TimeSource.h"
#include "Timing.h"

#include <atomic>
#include <cmath>

// Runs the frames of the main loop, with times in microseconds. Run_MainLoopFrame ticks the game
// clock, works out and spends the wait, counts the frame, then takes the frame lock and runs
// DoAStep, with the room switch after the frame has ended. DoAStep hands the body to the frame
// callback if one is set, else runs input, update, draw and collection in that order. The game
// clock in s_clock and the pacing state in g_FrameTiming are separate: the first can advance by
// fixed steps, the second follows Timing_Time.
FrameTiming g_FrameTiming;
bool g_FrameWaitDisabled = false;

namespace {

// Each field is atomic by itself, but the group is not updated as one. An fps of 0 means the clock
// follows real time; above 0 it advances by a fixed step per tick.
struct FrameClock {
    std::atomic<int64_t> elapsed{0};
    std::atomic<int64_t> last{0};
    std::atomic<bool> paused{false};
    std::atomic<double> fps{0.0};
    std::atomic<int64_t> delta{0};
};
FrameClock s_clock;

// Holds the frame lock for the rest of the frame, on every way out.
class FrameLock {
public:
    // Keeps the pointer it found, so the destructor unlocks the same mutex even if the global
    // changes meanwhile. With no mutex it does nothing.
    FrameLock() : m_mutex(g_pBufferMutex) {
        if (m_mutex) m_mutex->Lock();
    }
    ~FrameLock() {
        if (m_mutex) m_mutex->Unlock();
    }
    FrameLock(const FrameLock&) = delete;
    FrameLock& operator=(const FrameLock&) = delete;

private:
    Mutex* m_mutex;
};

}  // namespace

// ---------------------------------------------------------------------------
// The game clock.

void FrameClock_Reset() {
    s_clock.elapsed.store(0);
    s_clock.last.store(s_clock.fps.load() > 0.0 ? Timing_Time() : 0);
    s_clock.delta.store(0);
    s_clock.paused.store(false);
}

// At 50 fps each tick adds exactly 20000, however long the frame really took. While paused, last
// and delta still advance and just elapsed stands still, so resuming adds no jump.
int64_t FrameClock_Tick() {
    const double fps = s_clock.fps.load();
    const int64_t last = s_clock.last.load();
    const int64_t tick = fps > 0.0 ? last + static_cast<int64_t>(1.0 / fps * 1000000.0) : Timing_Time();
    const int64_t delta = tick - last;
    s_clock.delta.store(delta);
    if (!s_clock.paused.load()) s_clock.elapsed.fetch_add(delta);
    s_clock.last.store(tick);
    return tick;
}

// NaN needs its own test: it fails every comparison below and would otherwise be returned
// unchanged.
double FrameClock_ClampFPS(double fps) {
    if (std::isnan(fps) || fps <= 0.0) return 0.0;
    if (fps > kFrameClockMaxFPS) return kFrameClockMaxFPS;
    if (fps < kFrameClockMinFPS) return kFrameClockMinFPS;
    return fps;
}

// The rate is stored first because the reset reads it to choose the starting time. Setting a rate
// also zeroes the elapsed time and ends a pause.
void FrameClock_SetFPS(double fps) {
    s_clock.fps.store(FrameClock_ClampFPS(fps));
    FrameClock_Reset();
}

// With no set rate, the answer comes from the last tick: a delta of 20000 gives 50. Before a
// usable delta exists it is 30.
double FrameClock_GetFPS() {
    const double fps = s_clock.fps.load();
    if (fps > 0.0) return fps;
    const int64_t delta = s_clock.delta.load();
    return delta <= 0 ? 30.0 : 1000000.0 / static_cast<double>(delta);
}

double FrameClock_GetSetFPS() { return s_clock.fps.load(); }
int64_t FrameClock_GetElapsed() { return s_clock.elapsed.load(); }
void FrameClock_SetPaused(bool paused) { s_clock.paused.store(paused); }

// ---------------------------------------------------------------------------
// Frame timing.

void Run_ResetFrameTiming() {
    FrameTiming& t = g_FrameTiming;
    const int64_t now = Timing_Time();
    t.targetRate = 60;
    t.frameStart = now;
    t.secondStart = now;
    t.framesCounted = 0;
    t.fps = 0;
    t.lastTimeSourceTick = now;
    t.lastBodyTime = now;
    t.pendingDisplayReset = 0;
    t.waitEnabled = !g_FrameWaitDisabled;
    Run_DeltaTime = 0;
}

int32_t Run_GetFrameRate() { return g_FrameTiming.fps; }

// Decides without changing the timing record; the caller applies the result.
FramePacing Run_PaceFrame(const FrameTiming& timing, double clockFps, int32_t target, int64_t now, int64_t overhead) {
    FramePacing pacing;
    pacing.swapInterval = timing.swapInterval;
    if (!timing.waitEnabled || timing.timingMethod == 2) return pacing;
    if (clockFps > 0.0) {
        // Overhead moves the frame start forward, so that time is not charged to the frame. At
        // target 60, with 10000 passed and 1000 of overhead, the wait is 16666 - 9000, about 7666.
        float wait = 1000000.0f / static_cast<float>(target) - static_cast<float>(now - (timing.frameStart + overhead));
        if (!(wait > 0.0f)) wait = 0.0f;
        // Capping before the cast keeps a huge or infinite quotient out of the integer conversion;
        // no wait exceeds one second.
        pacing.wait = wait >= 1000000.0f ? 1000000 : static_cast<int64_t>(wait);
    }
    if (timing.timingMethod == 1 && timing.displayLinkSupported) {
        const int32_t vsync = g_Graphics.vsync ? 1 : 0;
        pacing.swapInterval = vsync;
        if (clockFps > 0.0) {
            const float ratio = timing.displayRate / static_cast<float>(target);
            const float n = std::nearbyint(ratio);
            // A display rate close to a whole multiple of the target lets the buffer swap do the
            // pacing. 60 over 30 gives interval 2 and no wait; 144 over 60 is 2.4, too far from 2,
            // so the timed wait stays.
            if (std::fabs(ratio - n) < 0.1f && n <= 4.0f) {
                pacing.wait = 0;
                pacing.swapInterval = std::max<int32_t>(vsync, static_cast<int32_t>(n));
                pacing.bySwapInterval = true;
            }
        }
    }
    return pacing;
}

void Run_CountFrame(FrameTiming* timing, int64_t now) {
    timing->frameStart = now;
    // If the clock has gone backwards, the second's start follows it; otherwise the count would
    // not be published until time caught up.
    if (timing->frameStart < timing->secondStart) timing->secondStart = timing->frameStart;
    // Compares whole clock seconds, not a span of 1000000: going from 5900000 to 6010000 publishes
    // the count. The current frame is then counted into the new second.
    if (timing->frameStart / 1000000 > timing->secondStart / 1000000) {
        timing->fps = timing->framesCounted;
        timing->framesCounted = 0;
        timing->secondStart = timing->frameStart;
    }
    ++timing->framesCounted;
}

void Timing_SleepFor(int64_t micros, bool) { Timing_Sleep(micros); }

namespace {

// Spends the frame's wait: main-thread job completions first, then pooled
// objects, then sleep for what is left.
void SpendWait(int64_t wait) {
    if (wait <= 0) return;
    int64_t left = wait;
    if (g_pJobManager) left = g_pJobManager->RunMainThreadJobs(left);
    if (left > 0) {
        const int64_t start = Timing_Time();
        Run_DeletePooledObjects(left);
        // Deducts the time the deletion really took: 5000 left and 1200 spent leaves 3800 to
        // sleep.
        left = start + left - Timing_Time();
    }
    if (left > 0) Timing_SleepFor(left, true);
}

}  // namespace

// ---------------------------------------------------------------------------
// One frame.

int32_t Run_MainLoopFrame() {
    FrameTiming& t = g_FrameTiming;
    Nursery_Reset();
    Profiler_BeginFrame();

    int64_t now = Timing_Time();
    const int64_t step = now - t.lastTimeSourceTick;
    t.lastTimeSourceTick = now;
    if (now < t.frameStart) t.frameStart = now;
    TimeSource_AddWallClockTime(step);

    FrameClock_Tick();
    const double clockFps = FrameClock_GetSetFPS();
    // Without a set rate the target is a nominal 60, and Run_PaceFrame computes no timed wait from
    // it.
    t.targetRate = clockFps <= 0.0 ? 60 : static_cast<int32_t>(FrameClock_GetFPS());

    const FramePacing pacing = Run_PaceFrame(t, clockFps, t.targetRate, now, Profiler_LastOverhead());
    if (t.waitEnabled && t.timingMethod != 2 && g_DebugLink.frameThrottle) {
        t.swapInterval = pacing.swapInterval;
        {
            DebugOverlayBar bar(kBarWait, "TimingWait");
            ProfileScope profile(kProfRoomSpeedSync);
            SpendWait(pacing.wait);
        }
        // Read again so the new frame starts after the wait, not before it.
        now = Timing_Time();
    }
    Run_CountFrame(&t, now);

    // Taken after the wait, so the mutex is not held while sleeping, and kept until the function
    // returns, early return included.
    FrameLock lock;
    Audio_Update();
    if (!WaitingForDebugger) {
        if (t.pendingDisplayReset == 1) {
            GR_ResetDisplay();
            t.pendingDisplayReset = 0;
        }
        Start_Frame();
        // Remembered so that BeginStep and PopStep stay paired even if the flag changes during the
        // step.
        const bool profiling = g_ProfilerActive;
        if (profiling) Profiler::BeginStep();
        DoAStep();
        if (profiling) Profiler::PopStep();
        IO_RecordPlaybackStep();
        IO_DrawVirtualKeys();
        End_Frame(NewRoom < 0 && g_RunState.drawEnableDrawEvent);
        // Set just before the room switch, so it replaces any room change the step itself
        // requested.
        if (g_RunnerOptions.exitGameFile != nullptr) NewRoom = -400;
        if (Run_RoomSwitch()) return 60;
    }
    Profiler_EndFrame();
    Debug_Poll();
    return static_cast<int32_t>(FrameClock_GetFPS());
}

namespace {
RunFrameCallback s_frameCallback = nullptr;
int32_t s_frameCallbackContext = 0;
}  // namespace

void Run_SetFrameCallback(RunFrameCallback callback) { s_frameCallback = callback; }
RunFrameCallback Run_GetFrameCallback() { return s_frameCallback; }
int32_t* Run_GetFrameCallbackContext() { return &s_frameCallbackContext; }

void Run_BeginFrameBody(int32_t*) {
    const int64_t now = Timing_Time();
    // Measured from body start to body start, so the frame's wait is part of the delta.
    Run_DeltaTime = now - g_FrameTiming.lastBodyTime;
    g_FrameTiming.lastBodyTime = now;
    // An empty collector bar marks the body's start on the overlay.
    { DebugOverlayBar bar(kBarCollector, "Garbage Collector"); }
    GR_ForceAllRenderStates();
}

void Run_InputStep(int32_t*) {
    DebugOverlayBar bar(kBarInput, "IO&Quibo");
    IO_Update();
    ProcessPauseEvent();
}

void Run_StepCallback(int32_t*) { Run_Update(); }
void Run_DrawStep(int32_t*) { Run_Draw(); }

void Run_CollectStep(int32_t*) {
    // Any value other than -1 skips collection, negative codes such as -400 included.
    if (NewRoom != -1) return;
    DebugOverlayBar bar(kBarCollector, "Garbage Collector");
    GC_Collect(-1);
}

bool Run_SwitchStep(int32_t*) { return Run_RoomSwitch(); }

void DoAStep() {
    // Dialogs answered since the last step complete before this one runs.
    InputQuery_ApplyAnswers();
    // A rollback game runs the frame body itself, piece by piece.
    if (s_frameCallback) {
        // The callback replaces the whole body below, pending load and collection included; it
        // gets the same context the steps are passed.
        s_frameCallback(&s_frameCallbackContext);
        return;
    }
    Run_BeginFrameBody(&s_frameCallbackContext);
    // A saved game queued while a rollback game ran is applied here, by the
    // first normal frame after it.
    Run_ProcessPendingLoad();
    Run_InputStep(&s_frameCallbackContext);
    Run_Update();
    Run_Draw();
    Run_CollectStep(&s_frameCallbackContext);
}
