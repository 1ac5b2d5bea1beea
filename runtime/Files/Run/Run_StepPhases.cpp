// The time-driven phases of the game step: step events, alarms, time lines
// and time sources.
#include "Object/Object_Event.h"
#include "Debug/Profiler.h"
#include "Room/Room_Types.h"
#include "Run/Run_Step.h"
#include "Run/Run_StepWalk.h"
#include "TimeLine/TimeLine_Main.h"
#include "TimeLine/TimeSource.h"

#include <vector>

// Runs the events that fall due with time in a game step. Each of the step, alarm and time line
// phases first takes a stamp and then passes over instances whose create counter is above it or
// that are flagged to skip events. Steps and alarms go through the shared walk over the objects
// that have the event, while time lines follow the room's active list directly. Time sources need
// no walk here and get the step's delta time.
void HandleStep(int32_t subtype) {
    ProfileScope profile(kProfHandleStep);
    const int64_t stamp = Run_TakeStepStamp();
    Run_WalkEventInstances(EVENT_STEP, subtype, stamp, [subtype](CInstance* instance) {
        PerformEventOnInstance(instance, instance, EVENT_STEP, subtype);
    });
}

void HandleAlarm() {
    ProfileScope profile(kProfHandleAlarm);
    const int64_t stamp = Run_TakeStepStamp();
    for (int32_t alarm = 0; alarm < INSTANCE_ALARM_COUNT; ++alarm) {
        Run_WalkEventInstances(EVENT_ALARM, alarm, stamp, [alarm](CInstance* instance) {
            // A timer of 2 goes to 1, then to 0 and fires on the second phase. The next phase
            // takes it from 0 to -1 without firing, and a negative timer stays idle.
            if (instance->timer[alarm] >= 0) --instance->timer[alarm];
            if (instance->timer[alarm] == 0) PerformEventOnInstance(instance, instance, EVENT_ALARM, alarm);
        });
    }
}

void HandleJoystick() {}

// The positions are floats, as stored; the time line compares its whole
// steps with them widened.
int32_t Run_TimelineMoments(const CTimeline& timeline, float p, float v, float q, int32_t* out) {
    int32_t n = 0;
    const float next = p + v;
    if (v > 0.0f) {
        // The end is left out: from 2 at speed 3, steps 2, 3 and 4 run and 5 waits for the next
        // call.
        const int32_t end = timeline.FindFirstAtOrAfter(next);
        for (int32_t i = timeline.FindFirstAtOrAfter(p); i < end; ++i) out[n++] = i;
    } else if (v == 0.0f) {
        // A stopped time line still runs what its position was moved across: q at 2 and p at 5
        // give steps 2 to 4, and p at or below q gives none.
        const int32_t end = timeline.FindFirstAtOrAfter(p);
        for (int32_t i = timeline.FindFirstAtOrAfter(q); i < end; ++i) out[n++] = i;
    } else {
        const int32_t stop = timeline.FindFirstAtOrAfter(next);
        for (int32_t i = timeline.FindLastAtOrBefore(p); i > stop; --i) out[n++] = i;
    }
    return n;
}

void HandleTimelines() {
    CRoom* room = Run_Room;
    if (!room) return;
    const int64_t stamp = Run_TakeStepStamp();
    std::vector<int32_t> moments;
    for (CInstance* instance = room->m_active.m_pFirst; instance;) {
        CInstance* next = instance->m_pNext;
        InstancePath* block = instance->pPath;
        CTimeline* timeline = block ? Timeline_GetData(block->i_timelineindex) : nullptr;
        const int32_t count = timeline ? timeline->GetMomentCount() : 0;
        // Past this test the count is above 0, so timeline is known not to be null.
        if (!block || !Run_IsEligible(instance, stamp) || !(instance->m_Instflags & INSTANCE_TIMELINE_RUNNING) ||
            block->i_timelineindex < 0 || count <= 0) {
            instance = next;
            continue;
        }
        moments.resize(static_cast<size_t>(count));
        const int32_t index = block->i_timelineindex;
        const float p = block->i_timelineposition;
        const float v = block->i_timelinespeed;
        const int32_t n = Run_TimelineMoments(*timeline, p, v, block->i_timelineprevposition, moments.data());
        // Taken before the moments run: one may clear or delete the time line.
        const float last = static_cast<float>(timeline->GetMomentTime(count - 1));
        for (int32_t i = 0; i < n; ++i) PerformTimelineEvent(instance, instance, index, moments[i]);
        block->i_timelineprevposition = p;
        // A position that a moment has set stands and is not advanced.
        if (block->i_timelineposition == p) block->i_timelineposition = p + v;
        if (instance->m_Instflags & INSTANCE_TIMELINE_LOOP) {
            // With last at 10, position 10 stays so that its moment still runs; 11 wraps to 0.
            if (v >= 0.0f && block->i_timelineposition > last)
                block->i_timelineposition = 0.0f;
            else if (v < 0.0f && block->i_timelineposition < 0.0f)
                block->i_timelineposition = last;
        }
        instance = next;
    }
}

// Wall-clock time waiting in roots 0 and 2 and this step's delta_time for
// root 1 go down the tree before any source fires.
void HandleTimeSources() { TimeSource_RunPhase(Run_DeltaTime); }
