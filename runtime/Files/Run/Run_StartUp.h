// The runner's three entries that the platform's shell calls (start, one
// frame per tick, end), its command line and options, and the start-up and
// shutdown sequences behind them.
#pragma once
#include "Base/Run_Options.h"

#include <cstdint>

// ---------------------------------------------------------------------------
// Entries called by the platform.

// Starts the engine: banner, command line, early initialisation, start-up.
// Returns with GameRunning set when the main loop was entered.
void Runner_Main();
// Runs one frame unless a frame is already running on this thread (then it
// returns 0 at once). The platform reads GameRunning after it.
int32_t Runner_Frame();
// Shuts the engine down: game end, finalisers, restart preparation.
void Runner_End();

// ---------------------------------------------------------------------------
// Runner globals.

// The command line in use (owned); built on the first run, kept across restarts.
extern char* CommandLine;
// While set, Runner_Main builds CommandLine from the bundle path; the
// platform clears it after the first shutdown.
extern bool FirstRun;
// The start-up stopped before the main loop (failed load, graphics, preparation).
extern bool g_RunnerStartUpFailed;
// Runner_PrepareRestart made a new command line for the -exit game file.
extern bool g_RunnerRestartPending;

// Builds the first command line: the arguments the program was given, each
// one quoted when the tokeniser needs it, then -game "<bundle>games/game.ios"
// unless an argument is -game itself. Returns an engine-allocated text.
char* Runner_BuildCommandLine(const char* bundlePath, int argc, const char* const* argv);
// Arguments of the program to put on the first command line (kept, not copied).
void Runner_SetProgramArguments(int argc, const char* const* argv);

// ---------------------------------------------------------------------------
// Command line and options.

// Reads the next token of the line at *cursor into the buffer (at most
// size - 1 bytes, quotes dropped) and advances the cursor. False when the
// line has no further token.
bool Runner_NextToken(const char** cursor, char* buffer, int32_t size);
// Resets the options and the parameter list, then reads every token of the line.
void Runner_ParseCommandLine(const char* line);
// Frees the option texts and the parameter list.
void Runner_FreeOptions();

// ---------------------------------------------------------------------------
// The start-up steps.

// Fills the tables every later step needs; false when it failed.
bool Runner_EarlyInit();
// The start-up sequence with its log lines, from the main-thread mark to
// entering the main loop.
void Runner_StartUp();
// Loads the game data, prepares the game and enters the main loop.
void Runner_DoTheWork();
// Enters the main loop: starts the game (first room) unless it runs already.
void Run_Start();
// Run state defaults, called by the early initialisation.
void Run_InitRunState();
// Runs the registrar of every area of built-in functions, in its fixed order,
// once per run: the table holds only what the early initialisation
// registered (g_RunnerEarlyFunctionCount entries) when it starts.
void InitZKCFunctions();
extern int32_t g_RunnerEarlyFunctionCount;
// Sets the game clock's rate in frames per second (0 or less: measured).
void FrameClock_SetFPS(double fps);

// The shutdown steps: the finalisers in their fixed order, the restart
// command line for an -exit game file, the runner's own texts.
void Runner_Finalise();
void Runner_PrepareRestart();
// The finalisers that release what loading and running a game made (all of
// Runner_Finalise but the job workers): afterwards nothing of it is left.
void Runner_ReleaseGame();
void Run_ResetRunner();

// The launch image: DrawSplash clears the whole target to the colour times
// alpha and draws the PNG image over it modulated by alpha (fill mode 0
// covers keeping the aspect, 1 fits inside it, 2 stretches); the image is
// decoded and uploaded on first use. FreeSplash releases the texture and the
// decoded image and frees the file data (the platform calls it before
// Runner_Main).
void DrawSplash(const uint8_t* data, int32_t length, int32_t fillMode, float red, float green, float blue,
                float alpha);
void FreeSplash(void* fileData);
// The splash video's picture (RGBA rows, top first), fitted into the whole
// target over black; FreeSplashPicture releases its texture.
void DrawSplashPicture(const uint8_t* rgba, int32_t width, int32_t height);
void FreeSplashPicture();

