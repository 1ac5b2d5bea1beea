// The collection steps of the garbage collector: the per-frame step that the
// frame body runs after drawing, the generation step (marking within a time
// budget, dispose calls, sweep, hand-off to the collector thread, promotion
// and compaction), the choice of the next generation, the full collection and
// the shutdown steps. They run on the main thread between frames only: values
// held in the locals of compiled code are not roots.
#pragma once
#include <cstdint>

class CObjectBase;

// Flags of GC_CollectGeneration: finish the step, ignoring the time budget and
// waiting for the collector thread.
constexpr uint32_t GC_COLLECT_FULL = 1;

// Settings and state of the collection steps (main thread).
struct GCCollectState {
    // The per-frame step runs (gc_enable).
    bool m_automatic = true;
    // The next step finishes a whole collection (gc_collect).
    bool m_requested = false;
    // Microseconds of marking per step (gc_target_frame_time).
    int64_t m_timeBudget = 100;
    // One bit per object-table handle: set for objects found alive.
    uint32_t* m_bitmap = nullptr;
    int32_t m_bitmapWords = 0;
    // Pacing: entries marked before the clock is first read.
    float m_growthEstimate = 0.0f;
    int32_t m_previousLive = -1;
    int32_t m_minimumEntries = 0;
    // Generation choice.
    int32_t m_nextGeneration = 0;
    int32_t m_lastGeneration = 5;
    int32_t m_tick = 0;
    bool m_collectedThisFrame = false;
    // The last step called dispose methods (its cycle freed nothing).
    bool m_disposed = false;
    // The cycle under way: its generation, deadline, steps taken and the
    // oldest age noted in its remembered set.
    int32_t m_cycleGeneration = 5;
    int64_t m_deadline = 0;
    int32_t m_cycleSteps = 0;
    uint32_t m_oldestAge = 0;
    // Finished generation steps (the collector's run counter).
    int32_t m_runs = 0;
};
extern GCCollectState g_GCCollect;

// requested: -1 for the automatic per-frame step, 0 to 4 for a full
// collection of that generation and every younger one.
void GC_Collect(int32_t requested);
// One step of a collection of the generation (and every younger one).
void GC_CollectGeneration(int32_t generation, int32_t tick, uint32_t flags);
// A complete collection of every generation and of what the collector thread
// still holds (game end and restart). Does nothing when started -headless.
void GC_CollectAll();
// Shutdown: waits for the collector thread and stops it, takes back what it
// freed, and empties the five generation records.
void GC_ResetGenerations();
// Shutdown: waits for the collector thread and forgets the global object, the
// root set and the shared prototypes, so that a full collection frees them.
void GC_ReleaseGlobals();
// Forgets the built-in classes' shared prototypes: their members are keyed by
// the variable slots of the game that made them, so a game binding new
// variable tables must make them again.
void GC_ForgetPrototypes();
// Takes an object out of the remembered sets of generations 0 to its own.
void GC_RemoveFromGenerations(CObjectBase* object);
