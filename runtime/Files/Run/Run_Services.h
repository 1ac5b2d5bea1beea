// Services of other areas that the runner's start-up, main loop and shutdown
// call. Areas not built yet answer through stand-ins in their own files.
#pragma once
#include <cstdint>

// Sprites and textures: the embedded-image table sums its entry sizes; the
// 32 texture stages are reset; the texture loader and its lock are made.
void EmbeddedImage_Init();
void Texture_ResetStages();
// Files: the temporary directory is made.
void File_CreateTempDirectory();
// Graphics: the unit-circle table, the application surface's defaults, the
// start of a frame.
void GR_InitUnitCircle(int32_t segments);
void AppSurface_SetDefaults();
bool Start_Frame();
// High-score table: made at early initialisation.
void HighScore_Init();
// Platform: pending messages handled; the initial window size; the
// live-wallpaper host link.
void ProcessMessages();
void Display_SetInitialSize(int32_t width, int32_t height);
extern int32_t DisplayWidth;
extern int32_t DisplayHeight;
void Wallpaper_InitNetwork();
// Input: start and end.
void IO_Init();
void IO_End();
// Debugger link, profiler.
void Debug_InitRemoteInterface();
bool Debug_WaitForDebugger();
// Interpreter.
void VM_Init();
// Skeletal animation: loader errors counted while the game loaded.
int32_t Skeleton_ErrorCount();
const char* Skeleton_LastError();
// Audio: the system status event posted after the main loop is entered.
void Audio_PostSystemStatus();
// Extensions: initialised at game start, finalised at game end.
bool Extension_Initialize();
bool Extension_Finalize();
// The frame timing fields, reset when the main loop is entered.
void Run_ResetFrameTiming();
