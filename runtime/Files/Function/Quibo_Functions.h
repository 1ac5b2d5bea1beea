// The platform and device built-ins.
#pragma once
#include <cstdint>

class CInstance;
struct RValue;

// Registers the platform built-ins (the "Quibo.." step): the platform rows,
// the other platforms' stubs and logging built-ins.
void Quibo_InitFunctions();
// Other platforms' services that only answer 0 or -1.
void Quibo_RegisterStubBuiltins();
// Two desktop systems' tile and sharing built-ins, which log that they are
// not supported.
void OtherPlatform_RegisterBuiltins();
// The six read-only variables (os_type, os_device, os_version, os_browser,
// browser_width, browser_height); run at the end of the global registrar.
void Platform_RegisterOSVariables();

// display_get_gui_width / _height: the set size, else the window's (with
// maximise or without an application surface) or the application surface's,
// divided by the scale and truncated.
int32_t Display_GetGuiWidth();
int32_t Display_GetGuiHeight();

// The runner's checking switch (zkc_release_mode turns it off): grids and the
// vertex builder bind their checked or unchecked bodies by it.
extern bool g_RunnerChecking;
void Platform_SetChecking(bool checking);
void DS_SetGridChecking(bool checking);

// The clipboard built-ins, registered by the miscellaneous registrar.
void F_ClipboardHasText(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ClipboardGetText(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ClipboardSetText(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
