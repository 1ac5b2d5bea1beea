// The launch sequence, one step per tick: the launch image, the runner's
// start, one engine frame per tick while the game runs, and the end. On
// this platform a program ends itself: after the runner's end it exits,
// unless an -exit game file asked for a restart.
#include "Platform_Shell.h"

#include "Debug/Debug_Console.h"
#include "Run/Run_Main.h"
#include "Run/Run_StartUp.h"

int32_t LaunchState = 0;
bool FrameFlipped = false;

namespace {
bool s_quit = false;
int s_exitCode = 0;
int64_t s_frames = 0;
int64_t s_frameLimit = 0;

// The launch image: drawn by the renderer once it exists.
void ImageStart() {}
}  // namespace

bool Shell_HasQuit() { return s_quit; }
int Shell_ExitCode() { return s_exitCode; }
int64_t Shell_FrameCount() { return s_frames; }
void Shell_SetFrameLimit(int64_t frames) { s_frameLimit = frames > 0 ? frames : 0; }

void Shell_Quit(int exitCode) {
    s_quit = true;
    s_exitCode = exitCode;
}

void Shell_RenderTheScene() {
    FrameFlipped = true;
    switch (LaunchState) {
        case 0:
            // No splash video plays on this platform: straight to the launch image.
            LaunchState = 1;
            ImageStart();
            break;
        case 1:
            LaunchState = 2;
            break;
        case 2:
            LaunchState = 3;  // a tick arriving during the start does nothing
            LogConsole.Output("InitRunner\n");
            FreeSplash(nullptr);
            Runner_Main();
            LaunchState = 7;
            Shell_SetFrameTimer();  // the game's speed is known now
            break;
        case 7:
            FrameFlipped = false;
            Runner_Frame();
            ++s_frames;
            if (s_frameLimit != 0 && s_frames == s_frameLimit) Shell_RequestStop();
            if (GameRunning) break;
            LaunchState = 2;
            Runner_End();
            FirstRun = false;
            if (g_RunnerStartUpFailed) Shell_Quit(1);
            else if (!g_RunnerRestartPending) Shell_Quit(g_GameEndExitCode);
            break;
        default:
            break;
    }
}
