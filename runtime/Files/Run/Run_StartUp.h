// What the runner's start-up provides to the game data loader.
#pragma once

// Runs the registrar of every area of built-in functions, in its fixed order.
void InitZKCFunctions();
// Sets the game clock's rate in frames per second (0 or less: measured).
void FrameClock_SetFPS(double fps);
// The application bundle's directory, with a trailing '/'.
const char* GetBundleDirectory();
// Set by the runner from its command line (null: the executable's folder).
extern char* g_pBundleDirectory;
