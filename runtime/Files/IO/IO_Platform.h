// The platform services the game data loader and the start-up use.
#pragma once
#include <cstdint>

// Logs the text and shows it in a modal message box (fatal start-up messages
// and the error box).
void Platform_ShowMessage(const char* text);
// Clears all keyboard and mouse state.
void IO_Clear();
// The allowed interface orientations: landscape flipped 1, landscape 2,
// portrait 4, portrait flipped 8; all four (15) when none is set.
void Platform_SetOrientations(bool landscape, bool portrait, bool landscapeFlipped, bool portraitFlipped);
// The allowed orientations as those bits: -1 (all bits) until the shell's
// launch sets them, then what the options and the orientation lock set.
extern int32_t OrientationMask;
// Small integer device kind; 2 selects the half-resolution texture scale.
int32_t Platform_GetDeviceKind();
// Defers the screen-edge gestures and hides the home indicator.
void Platform_SetHomeIndicatorDefer(bool defer);
// The platform layer's set-up step of the game's preparation.
void Platform_GameSetup();
// The save directory (the save area), ending in '/': the game's own.
const char* GetSaveDirectory();
// The game's folder name in the per-user data and cache folders: the data
// file's project name (bytes other than letters, digits, '-' and '_' as '_',
// at most 64), '-' and its game id; "default" before a header is read.
const char* GetGameFolderName();

// The window-creation step: the platform sizes its window and the framebuffer
// the engine draws into, and the display and the window take the
// framebuffer's size (the size asked for, unless the platform's window keeps
// a size of its own).
void Display_SetInitialSize(int32_t width, int32_t height);
// Installed by the platform shell: sizes its window and framebuffer and
// publishes the framebuffer's size in DisplayWidth and DisplayHeight.
extern void (*g_PlatformSetDisplaySize)(int32_t width, int32_t height);
// Set by the platform shell when the program runs in a window on a desktop
// computer: the game then takes its desktop form unless a setting asks for
// the phone's.
extern bool g_DesktopWindow;

// Pending platform messages handled (the shell delivers them on Linux, so
// this has nothing to do).
void ProcessMessages();
