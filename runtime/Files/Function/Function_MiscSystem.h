// The small built-ins of the miscellaneous area: events, debug output,
// alarms, game speed, the collector's switches and statistics, extension
// queries, the window stubs, and the rows whose subsystem is not available.
#pragma once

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
// Rows whose subsystem is not available here: they raise "<name>() - not available".
MISC_BUILTIN(F_MiscUnavailable);

#undef MISC_BUILTIN

// Prints a debug message: the string's text or the value's text form, through
// the log console in lines of at most 1024 characters.
void DebugMessage_Print(const RValue* value);
