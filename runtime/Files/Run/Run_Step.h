// The game step: its event phases in their fixed order, the housekeeping
// after each phase, the motion phase and the per-instance work before the
// phases.
#pragma once
#include "Base/Run_Frame.h"

#include <cstdint>

class CInstance;

// Run_DeltaTime, the microseconds between frame bodies: Base/Run_Frame.h.

// One game step; returns early once a phase has requested a room change.
void Run_Update();
// The housekeeping after each phase.
void UpdateActiveLists();
// The motion phase; true when the room's physics world stepped.
bool HandleInstanceMovement(bool anyPath);
// Image animation of one instance.
void Run_AnimateInstance(CInstance* instance);
// The sprite-sequence road: moves the instance's head in its sprite's
// sequence (wrapped by the playback mode), sets image_index to the frame
// there and runs Animation End on a wrap.
void Run_SetSequenceHead(CInstance* instance, float position, bool withoutMessages);
// The head position in the sprite's sequence that shows an image.
float Run_SequencePosForImage(CInstance* instance, float image);
// Empties the object-change and activation-change lists.
void Run_ClearPendingLists();

// Step events of one subtype: 0 normal, 1 begin, 2 end.
void HandleStep(int32_t subtype);
// The twelve alarms of every instance.
void HandleAlarm();
// The moments of running time lines.
void HandleTimelines();
// The room's time sources.
void HandleTimeSources();
// Joystick events: an empty phase on this platform.
void HandleJoystick();

class CTimeline;
// Which moments of a time line a step runs, given the position p, speed v
// and previous position q: the indices, in running order (at most the
// moment count).
int32_t Run_TimelineMoments(const CTimeline& timeline, float p, float v, float q, int32_t* out);

// The input phases, the position-driven Other events (outside room, boundary
// and views) and the collision events of the game step.
void HandleKeyboard();
void HandleMouse();
void HandleOther();
void HandleCollision();
