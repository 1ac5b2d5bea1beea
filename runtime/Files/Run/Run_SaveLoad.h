// Saving and loading the whole game state: run state, globals, cameras,
// every live room with its layers and instances, and the virtual keys, in
// one binary buffer. A save happens at once; a load is queued and applied
// at the start of the next frame body. A load reads and checks the whole
// buffer before it changes anything: a damaged save is refused with one
// warning and the running game goes on as it was.
#pragma once
#include <cstdint>

constexpr int32_t SAVE_GAME_MARKER = 852;

// Writes the saved state at the buffer's position; false when no such
// buffer exists or the save did not fit (logged). A room with a physics
// world raises a runtime error before anything is written.
bool Run_SaveGame(int32_t bufferIndex);
// game_save: the state into a new buffer, written whole as the save-area
// file; false when not written.
bool Run_SaveGameToFile(const char* name);
// game_load: reads the file (save area, then bundle) and queues it.
void Run_LoadGame(const char* name);
// game_load_buffer: queues a script buffer (the script keeps it).
bool Run_QueueLoadBuffer(int32_t bufferIndex);
// Applies a queued load; true when a load was applied.
bool Run_ProcessPendingLoad();
// The queued buffer (-1 none) and the buffer of a queued file load (-1 none).
int32_t Run_PendingLoadBuffer();
int32_t Run_TemporaryLoadBuffer();
// Forgets a queued load (the game's buffers go at its end).
void Run_ClearPendingLoad();

// The pending load name (null when none).
extern char* g_pPendingLoadName;
