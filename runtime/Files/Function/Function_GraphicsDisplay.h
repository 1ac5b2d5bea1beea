// The display and window built-ins the drawing registrar lists: the display
// size, frequency, orientation and timing settings, the draw switches, and
// the window requests of a program that fills the screen with one view.
#pragma once
#include <cstdint>

class CInstance;
struct RValue;

#define DISPLAY_BUILTIN(name) void name(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args)
DISPLAY_BUILTIN(F_DisplayGetWidth);
DISPLAY_BUILTIN(F_DisplayGetHeight);
DISPLAY_BUILTIN(F_DisplayGetFrequency);
DISPLAY_BUILTIN(F_DisplayGetOrientation);
DISPLAY_BUILTIN(F_DisplayReset);
DISPLAY_BUILTIN(F_DisplayMouseGetX);
DISPLAY_BUILTIN(F_DisplayMouseGetY);
DISPLAY_BUILTIN(F_DisplayMouseSet);
DISPLAY_BUILTIN(F_DisplaySetUIVisibility);
DISPLAY_BUILTIN(F_DisplaySetWindowsAlternateSync);
DISPLAY_BUILTIN(F_DisplaySetTimingMethod);
DISPLAY_BUILTIN(F_DisplayGetTimingMethod);
DISPLAY_BUILTIN(F_DisplaySetSleepMargin);
DISPLAY_BUILTIN(F_DisplayGetSleepMargin);
DISPLAY_BUILTIN(F_DrawEnableDrawEvent);
DISPLAY_BUILTIN(F_DrawEnableSwfAA);
DISPLAY_BUILTIN(F_DrawSetSwfAALevel);
DISPLAY_BUILTIN(F_DrawGetSwfAALevel);
// Requests with nothing to act on: no effect, no result.
DISPLAY_BUILTIN(F_WindowNoEffect);
DISPLAY_BUILTIN(F_WindowAnswerOne);
DISPLAY_BUILTIN(F_WindowAnswerZero);
DISPLAY_BUILTIN(F_WindowAnswerFalse);
DISPLAY_BUILTIN(F_WindowSetCaption);
DISPLAY_BUILTIN(F_WindowGetCaption);
DISPLAY_BUILTIN(F_WindowSetCursor);
DISPLAY_BUILTIN(F_WindowSetColour);
DISPLAY_BUILTIN(F_WindowGetColour);
DISPLAY_BUILTIN(F_WindowSetMinWidth);
DISPLAY_BUILTIN(F_WindowSetMaxWidth);
DISPLAY_BUILTIN(F_WindowSetMinHeight);
DISPLAY_BUILTIN(F_WindowSetMaxHeight);
DISPLAY_BUILTIN(F_WindowGetWidth);
DISPLAY_BUILTIN(F_WindowGetHeight);
DISPLAY_BUILTIN(F_WindowGetVisibleRects);
DISPLAY_BUILTIN(F_WindowMouseGetX);
DISPLAY_BUILTIN(F_WindowMouseGetY);
DISPLAY_BUILTIN(F_WindowViewMouseGetX);
DISPLAY_BUILTIN(F_WindowViewMouseGetY);
DISPLAY_BUILTIN(F_WindowViewsMouseGetX);
DISPLAY_BUILTIN(F_WindowViewsMouseGetY);
#undef DISPLAY_BUILTIN

// Register the display and window rows, and the three vector-sprite
// anti-aliasing rows, in their list order (the drawing registrar calls each
// at its place).
void Display_RegisterBuiltins();
void Display_RegisterVectorAABuiltins();
