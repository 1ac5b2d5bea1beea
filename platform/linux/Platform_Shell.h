// The Linux application shell: the process entry, the fixed paths, the
// application's lifecycle, the frame timer and the launch sequence that
// starts the runner, runs one engine frame per tick and ends it.
#pragma once
#include <cstdint>

// Runs the program: launches, ticks until the run ends, returns the exit code.
int Shell_Main(int argc, char** argv);

// The bundle folder, ending in '/', worked out once. The other folders are
// the runtime's own.
const char* GetAppBundlePath();

// Lifecycle. Launching sets the allowed orientations (OrientationMask,
// IO_Platform.h).
void Shell_DidFinishLaunching();
void Shell_WillTerminate();
// Asks the run to end (a closed window, SIGINT or SIGTERM): the game ends as
// game_end ends it, through the frame's room switch.
void Shell_RequestStop();

// The frame timer and one tick of it. The display's rate, the timing
// method and whether a display link paces the frames are the frame driver's
// (g_FrameTiming, Base/Run_Frame.h).
extern float ContentScale;
void Shell_SetFrameTimer();
void Shell_DrawView();
// The rate the timer was last armed with (-1 before).
double Shell_CurrentRoomSpeed();

// The launch sequence: 0 start, 1 launch image shown, 2 start the runner,
// 3 starting, 7 running.
extern int32_t LaunchState;
// One tick of the launch sequence. FrameFlipped (the graphics device's) says
// afterwards whether a finished frame may be presented.
void Shell_RenderTheScene();
// The options file the launch screen's colours are read from.
void Shell_SetOptionsPath(const char* path);

// Whether the shell has finished and with which exit code.
bool Shell_HasQuit();
int Shell_ExitCode();
// Ends the shell with the exit code after the current tick.
void Shell_Quit(int exitCode);
// Engine frames run since the program started; after the limit (0: none)
// the shell asks the run to end.
int64_t Shell_FrameCount();
void Shell_SetFrameLimit(int64_t frames);
