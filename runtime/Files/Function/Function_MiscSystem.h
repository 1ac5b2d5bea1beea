// The small built-ins of the miscellaneous area: events, debug output,
// alarms, game speed, the collector's switches and statistics, extension
// queries, the window stubs, external calls, the debug overlay's switches
// and GIF capture.
#pragma once
#include <cstdint>

struct RValue;
class CInstance;

#define MISC_BUILTIN(name) void name(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args)

MISC_BUILTIN(F_WindowHandle);
MISC_BUILTIN(F_ShowDebugMessage);
MISC_BUILTIN(F_ShowDebugMessageExt);
MISC_BUILTIN(F_DebugEvent);
MISC_BUILTIN(F_AlarmSet);
MISC_BUILTIN(F_AlarmGet);
MISC_BUILTIN(F_GameSetSpeed);
MISC_BUILTIN(F_GameGetSpeed);
MISC_BUILTIN(F_GcCollect);
MISC_BUILTIN(F_GcEnable);
MISC_BUILTIN(F_GcIsEnabled);
MISC_BUILTIN(F_GcGetStats);
MISC_BUILTIN(F_GcTargetFrameTime);
MISC_BUILTIN(F_GcGetTargetFrameTime);
MISC_BUILTIN(F_ExtensionExists);
MISC_BUILTIN(F_ExtensionGetVersion);
MISC_BUILTIN(F_ExtensionGetOptions);
MISC_BUILTIN(F_ExtensionGetOptionCount);
MISC_BUILTIN(F_ExtensionGetOptionNames);
MISC_BUILTIN(F_ExtensionGetOptionValue);
// External calls, the debug overlay's switches and GIF capture (Function_MiscDebug.cpp).
MISC_BUILTIN(F_ExternalDefine);
MISC_BUILTIN(F_ExternalCall);
MISC_BUILTIN(F_ExternalFree);
MISC_BUILTIN(F_ShowDebugOverlay);
MISC_BUILTIN(F_IsDebugOverlayOpen);
MISC_BUILTIN(F_ShowDebugLog);
MISC_BUILTIN(F_GifOpen);
MISC_BUILTIN(F_GifAddSurface);
MISC_BUILTIN(F_GifSave);
MISC_BUILTIN(F_GifSaveBuffer);

#undef MISC_BUILTIN

// Prints a debug message: the string's text or the value's text form, through
// the log console in lines of at most 1024 characters.
void DebugMessage_Print(const RValue* value);

// The debug overlay's switches as the built-ins set them. Show: enable (null
// to leave) shows the overlay with its window open and collapsed, or hides
// it; minimised collapses or expands that window; the scale is clamped to
// 0.5..4 and the window alpha to 0..1. ShowLog shows the overlay with its log
// window, or hides both.
void DebugOverlaySwitches_Show(const bool* enable, const bool* minimised, const double* scale, const double* alpha);
void DebugOverlaySwitches_ShowLog(bool enable);
bool DebugOverlaySwitches_IsShown();
void DebugOverlaySwitches_Get(uint32_t* collapsed, float* scale, float* alpha);
