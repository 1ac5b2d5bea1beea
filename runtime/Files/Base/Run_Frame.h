// The frame driver: the game clock, the frame timing state, the pacing
// decision of a frame and the frame body. Declared on the ground floor for
// the areas that read the clock; Run implements it (Run/Run_Frame.cpp).
#pragma once
#include <cstdint>

// The game clock: a fixed step of 1 / fps per tick when fps > 0, else the
// measured time between ticks. Microseconds.
void FrameClock_Reset();
int64_t FrameClock_Tick();
// Sets the rate through FrameClock_ClampFPS.
void FrameClock_SetFPS(double fps);
double FrameClock_GetFPS();
// The clock's own rate setting (0 or less: measured).
double FrameClock_GetSetFPS();
// The rates the clock can step by: one frame per microsecond at most (the
// clock's resolution), one per 10^6 seconds at least, so that a frame's
// period stays a whole number of microseconds that later sums cannot overflow.
inline constexpr double kFrameClockMaxFPS = 1000000.0;
inline constexpr double kFrameClockMinFPS = 0.000001;
// A rate as the clock keeps it: 0 and below (and NaN) mean "no set rate" and
// are kept as 0; positive rates, infinity included, are held to the range above.
double FrameClock_ClampFPS(double fps);
// Game time accumulated by the ticks (not while paused).
int64_t FrameClock_GetElapsed();
void FrameClock_SetPaused(bool paused);

// The frame timing state, reset when the main loop is entered.
struct FrameTiming {
    int32_t targetRate = 60;
    int64_t frameStart = 0;
    int64_t secondStart = 0;
    int32_t framesCounted = 0;
    int32_t fps = 0;                  // frames of the last whole second
    int64_t lastTimeSourceTick = 0;
    int64_t lastBodyTime = 0;
    bool waitEnabled = true;          // the debugger can clear it
    int32_t timingMethod = 1;         // 0..2; 2: no pacing at all
    float displayRate = 60.0f;        // display refresh rate (the platform reports no other)
    bool displayLinkSupported = false;  // frames paced by a display link (never: the shell's timer paces)
    int32_t swapInterval = 1;         // swap interval in use
    int32_t pendingDisplayReset = 0;  // 1: re-create the display next frame
};
extern FrameTiming g_FrameTiming;
// Microseconds between the last two frame bodies (the delta_time variable).
extern int64_t Run_DeltaTime;
// Set by the platform for test and tool runs (a fixed clock, or frames back
// to back): the frame timing is reset with waiting off.
extern bool g_FrameWaitDisabled;

// What a frame does before its body: the microseconds to wait and the swap
// interval. A display whose rate is within 0.1 of 1..4 times the game speed
// paces by its swap interval instead of waiting. Under a display link the
// swap interval is never below the vsync that display_reset asked for (the
// graphics device keeps it, GR_SetVSync).
struct FramePacing {
    int64_t wait = 0;
    int32_t swapInterval = 1;
    bool bySwapInterval = false;
};
// The pacing of a frame read at `now` with the clock's set rate and the
// target rate; `overhead` is the profiler's time of the last frame.
FramePacing Run_PaceFrame(const FrameTiming& timing, double clockFps, int32_t target, int64_t now, int64_t overhead);
// Counts a frame started at `now` into the frames-per-second value, which
// changes only when a whole second boundary passes.
void Run_CountFrame(FrameTiming* timing, int64_t now);

// The frame body: input, the game step, the draw pass and a collector step.
void DoAStep();
// Sleeps the microseconds (at most 3 s; 0 or less returns at once).
void Timing_SleepFor(int64_t micros, bool flag);

// Deletes pooled objects (the free lists of the 30 object types, in order,
// each from its head) in slices of 8, stopping after the slice during which
// the budget (microseconds) ran out; returns how many were deleted.
int32_t Run_DeletePooledObjects(int64_t budget);
// The frame timing fields, reset when the main loop is entered.
void Run_ResetFrameTiming();
