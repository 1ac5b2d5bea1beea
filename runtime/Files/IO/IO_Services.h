// Services the input state calls: its neighbours in the input layer (touch
// points, virtual keys, recording and playback, gamepads) and the debug
// overlay's keyboard hooks (for the input files only).
#pragma once
#include <cstdint>

// Touch points (IO_Touch): emptied at start-up.
void Touch_ClearPoints();

// Input recording and playback.
void IO_OpenRecordOrPlayback();
void IO_CloseRecordOrPlayback();
// Whether input is played back from a file instead of read live.
bool IO_PlaybackOn();
// Overwrites the state with the next frame of the playback file.
void IO_PlaybackReadFrame();
// Appends this frame to the record file when recording.
void IO_RecordFrame();
// The script-driven recorder's frame (record buffer or playback).
void IO_RecorderFrame();

// Virtual keys.
void IO_VirtualKeysAllocate();
void IO_VirtualKeysFree();
void IO_VirtualKeysClearAll();
void IO_UpdateVirtualKeys();

// Gamepads.
void Gamepad_Update();
void Gamepad_Final();

// The debug overlay's keyboard: typed characters, named keys, and whether it
// takes the keyboard or the mouse for itself.
void DebugOverlay_AddInputCharacter(uint32_t character);
void DebugOverlay_KeyEvent(const char* key, bool down);
bool DebugOverlay_WantsKeyboard();
bool DebugOverlay_WantsMouse();
// The overlay's named key for an engine key code, null for none.
const char* IO_OverlayKeyFor(int32_t key);

// Whether the window is visible (the mouse phase runs only then).
bool Window_GetVisible();
// The gesture recognisers of this frame.
void Gesture_Process();

// Window pixels to room coordinates through the view under the point.
void GR_WindowToRoom(float windowX, float windowY, float* roomX, float* roomY);
// The topmost visible view under a window point, -1 for none; a window point
// through one view into the room.
int32_t View_FindAtWindowPos(int32_t windowX, int32_t windowY);
void View_WindowToRoom(int32_t view, float windowX, float windowY, float* roomX, float* roomY);
