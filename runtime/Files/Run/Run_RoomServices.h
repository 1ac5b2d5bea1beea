// Services of other areas that room start, room end and game start and end
// call (for the room-switch files only). Areas not built yet answer through
// stand-ins in their own files.
#pragma once
#include <cstdint>

class CRoom;

// Input: the per-room reset at room end; a System Event "gamepad
// discovered" for each connected gamepad; the window cursor.
void IO_ResetRoomState();
void Gamepad_PostDiscoveredEvents();
void Window_SetCursor(int32_t cursor);
// Input: every gesture recogniser and pending gesture event is dropped.
void Gesture_Reset();
// Layer effects: start, the room_start and room_end notices, shutdown.
void EffectsManager_Init();
void EffectsManager_NotifyLayers(CRoom* room, const char* event);
void EffectsManager_Shutdown();
// Collision tree: whether one exists, reset to empty, rebuilt from the room.
bool Collision_HasTree();
void Collision_ResetTree();
void Collision_RebuildTree(bool untrackAll);
// Rendering: the default render states.
void RenderState_SetDefaults();
// Room drawing: the window is resized to what the current room's views need.
void Room_FitWindowToViews();
// Audio: every sound stops.
void Audio_StopAll(bool includeStreams);
// Debugger link: a message for the debugger, a pending request cleared, and
// whether script execution is halted at a breakpoint.
void Debug_PostMessage(int32_t category, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Debug_ResetRequest();
bool Debug_ScriptHalted();
// Saved games: the pending load name (null when none) and the load itself.
extern char* g_pPendingLoadName;
void Run_LoadGame(const char* name);
