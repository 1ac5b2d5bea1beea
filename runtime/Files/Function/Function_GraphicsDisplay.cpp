// The display and window built-ins. The program fills the screen with one
// view: the display size, frequency, orientation, timing settings and draw
// switches are real; window requests are accepted and answered with fixed
// values.
#include "Function/Function_GraphicsDisplay.h"

#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Code/Code_MainArray.h"
#include "Code/Code_MainConvert.h"
#include "Base/Code_Value.h"
#include "Base/Debug_Console.h"
#include "Base/Function_Result.h"
#include "Graphics/Graphics_Window.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "IO/IO_Main.h"
#include "Graphics/Graphics_View.h"
#include "IO/iPad/SystemServices.h"
#include "Option/Option_Main.h"
#include "Base/Run_Frame.h"
#include "Base/Run_Main.h"

#include <cmath>

namespace {
// Stores text as the string result of a built-in. The free comes first because it releases
// whatever result held before; after the store it would release the new string instead. A null
// text becomes an empty string, so the script gets a string in either case.
void SetText(RValue& result, const char* text) {
    RValue_Free(&result);
    RValue_SetString(&result, text != nullptr ? text : "");
}
}  // namespace

// F_WindowGetWidth answers from the same DisplayWidth, and the two height functions share
// DisplayHeight, so a script sees window and display as equally large.
void F_DisplayGetWidth(RValue& result, CInstance*, CInstance*, int, RValue*) { Result_SetReal(result, DisplayWidth); }
void F_DisplayGetHeight(RValue& result, CInstance*, CInstance*, int, RValue*) { Result_SetReal(result, DisplayHeight); }
void F_DisplayGetFrequency(RValue& result, CInstance*, CInstance*, int, RValue*) {
    Result_SetReal(result, g_FrameTiming.displayRate);
}
void F_DisplayGetOrientation(RValue& result, CInstance*, CInstance*, int, RValue*) {
    Result_SetReal(result, GetDisplayOrientation());
}

// Sets vertical sync at once, but only marks the display reset as pending in g_FrameTiming; the
// reset itself is not carried out in this call.
void F_DisplayReset(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    (void)QBGetInt32(argc, args, 0);  // the antialiasing level is not used
    // display_reset is registered with one argument, so the second is optional. Testing argc first
    // keeps the read away from an argument that was not passed. With display_reset(0) vsync is
    // false, and GR_SetVSync is still called with it.
    const bool vsync = argc > 1 && QBGetBool(argc, args, 1);
    GR_SetVSync(vsync);
    g_FrameTiming.pendingDisplayReset = 1;
}

// The display mouse position is 0 wherever the pointer is; F_WindowMouseGetX and F_WindowMouseGetY
// give the real one.
void F_DisplayMouseGetX(RValue& result, CInstance*, CInstance*, int, RValue*) { Result_SetReal(result, 0); }
void F_DisplayMouseGetY(RValue& result, CInstance*, CInstance*, int, RValue*) { Result_SetReal(result, 0); }
void F_DisplayMouseSet(RValue&, CInstance*, CInstance*, int, RValue*) {}

void F_DisplaySetUIVisibility(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    LogConsole.Output("Calling DisplaySetUIVisibility");
    // Only the lowest bit of the argument is passed on: 0 and 2 give 0, while 1, 3 and -1 give 1.
    SetStatusBarHidden(QBGetInt32(argc, args, 0) & 1);
    Result_SetReal(result, 0);
}

void F_DisplaySetWindowsAlternateSync(RValue& result, CInstance*, CInstance*, int, RValue*) {
    Result_SetReal(result, 0);
}

void F_DisplaySetTimingMethod(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t method = QBGetInt32(argc, args, 0);
    // A method outside 0 to 2 is ignored without an error and the former one stays. After setting
    // 1 and then 5, F_DisplayGetTimingMethod still answers 1.
    if (method >= 0 && method <= 2) g_FrameTiming.timingMethod = method;
}
void F_DisplayGetTimingMethod(RValue& result, CInstance*, CInstance*, int, RValue*) {
    Result_SetReal(result, g_FrameTiming.timingMethod);
}
void F_DisplaySetSleepMargin(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // Stored as read, with no range check, so a negative margin is kept too and comes back from
    // F_DisplayGetSleepMargin.
    g_SleepMargin = QBGetInt32(argc, args, 0);
}
void F_DisplayGetSleepMargin(RValue& result, CInstance*, CInstance*, int, RValue*) {
    Result_SetReal(result, g_SleepMargin);
}

// Only stores the switch in g_RunState; nothing is drawn or skipped here.
void F_DrawEnableDrawEvent(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    g_RunState.drawEnableDrawEvent = QBGetBool(argc, args, 0);
}
// The switch and the level are separate settings: turning anti-aliasing off keeps the level, and a
// level of 0 does not turn the switch off.
void F_DrawEnableSwfAA(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    g_DisplaySettings.vectorAntialias = QBGetBool(argc, args, 0);
}
void F_DrawSetSwfAALevel(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const float level = QBGetFloat(argc, args, 0);
    // The level is held within 0 to 1 before it is stored, so the getter returns the limited value
    // and not the one passed: 1.5 reads back as 1, and -0.2 as 0.
    g_DisplaySettings.vectorAntialiasLevel = level < 0.0f ? 0.0f : (level > 1.0f ? 1.0f : level);
}
void F_DrawGetSwfAALevel(RValue& result, CInstance*, CInstance*, int, RValue*) {
    Result_SetReal(result, g_DisplaySettings.vectorAntialiasLevel);
}

// Shared by every window request that does nothing, whatever its number of arguments, so giving it
// an effect would change all those script functions at once. It leaves result untouched.
void F_WindowNoEffect(RValue&, CInstance*, CInstance*, int, RValue*) {}
// The fixed answers do not follow the matching setters: after window_set_fullscreen(false),
// window_get_fullscreen still answers 1.
void F_WindowAnswerOne(RValue& result, CInstance*, CInstance*, int, RValue*) { Result_SetReal(result, 1); }
void F_WindowAnswerZero(RValue& result, CInstance*, CInstance*, int, RValue*) { Result_SetReal(result, 0); }
// Answers with a boolean where F_WindowAnswerZero gives a real 0, so the script sees a different
// type of value.
void F_WindowAnswerFalse(RValue& result, CInstance*, CInstance*, int, RValue*) { Result_SetBool(result, false); }

void F_WindowSetCaption(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    Window_SetCaption(QBGetString(argc, args, 0));
}
void F_WindowGetCaption(RValue& result, CInstance*, CInstance*, int, RValue*) { SetText(result, Window_GetCaption()); }
// The cursor is passed on but not read back: window_get_cursor is registered to
// F_WindowAnswerZero.
void F_WindowSetCursor(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    Window_SetCursor(QBGetInt32(argc, args, 0));
}
void F_WindowSetColour(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // The top byte is forced to 0xFF so that the stored colour is opaque whatever the script put
    // there: 0x0000FF is kept as 0xFF0000FF.
    g_DisplaySettings.windowColour = QBGetUint32(argc, args, 0) | 0xFF000000u;
}
void F_WindowGetColour(RValue& result, CInstance*, CInstance*, int, RValue*) {
    // Takes off the top byte the setter added, so the script gets back the colour it gave. Without
    // the mask, 255 would read back as 4278190335.
    Result_SetReal(result, g_DisplaySettings.windowColour & 0xFFFFFFu);
}
// The four size limits are handed on one at a time and are not compared here, so a minimum above
// the maximum is not caught at this level.
void F_WindowSetMinWidth(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    GR_SetWindowMinWidth(QBGetInt32(argc, args, 0));
}
void F_WindowSetMaxWidth(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    GR_SetWindowMaxWidth(QBGetInt32(argc, args, 0));
}
void F_WindowSetMinHeight(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    GR_SetWindowMinHeight(QBGetInt32(argc, args, 0));
}
void F_WindowSetMaxHeight(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    GR_SetWindowMaxHeight(QBGetInt32(argc, args, 0));
}
void F_WindowGetWidth(RValue& result, CInstance*, CInstance*, int, RValue*) { Result_SetReal(result, DisplayWidth); }
void F_WindowGetHeight(RValue& result, CInstance*, CInstance*, int, RValue*) { Result_SetReal(result, DisplayHeight); }

void F_WindowGetVisibleRects(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // The four values have no influence on the answer, which is a new array of size 0 for any
    // rectangle.
    for (int i = 0; i < 4; ++i) (void)QBGetReal(argc, args, i);
    Array_SetResult(result, Array_New(0));
}

void F_WindowMouseGetX(RValue& result, CInstance*, CInstance*, int, RValue*) {
    // Only the first pointer, index 0, is read; further touches do not show. The position is the
    // device one, without the change to room coordinates that ViewMouse makes.
    Result_SetReal(result, IO_State.deviceX[0]);
}
void F_WindowMouseGetY(RValue& result, CInstance*, CInstance*, int, RValue*) {
    Result_SetReal(result, IO_State.deviceY[0]);
}

// Common part of the two view mouse functions. One call to View_WindowToRoom yields both room
// coordinates for the view named by argument 0, and wantX picks the one to return. Both start at
// 0, so that a conversion that wrote nothing would give 0 and not an indeterminate value.
void ViewMouse(RValue& result, int argc, RValue* args, bool wantX) {
    float roomX = 0, roomY = 0;
    View_WindowToRoom(QBGetInt32(argc, args, 0), static_cast<float>(IO_State.deviceX[0]),
                      static_cast<float>(IO_State.deviceY[0]), &roomX, &roomY);
    // Cuts the fraction towards zero, which differs from rounding down for negative positions:
    // 12.9 gives 12, and -3.7 gives -3, not -4.
    Result_SetReal(result, std::trunc(wantX ? roomX : roomY));
}
void F_WindowViewMouseGetX(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    ViewMouse(result, argc, args, true);
}
void F_WindowViewMouseGetY(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    ViewMouse(result, argc, args, false);
}
// Takes no view argument and asks for the room position of pointer 0 directly. Unlike ViewMouse it
// does not cut off a fraction here.
void F_WindowViewsMouseGetX(RValue& result, CInstance*, CInstance*, int, RValue*) {
    Result_SetReal(result, Mouse_GetRoomX(0));
}
void F_WindowViewsMouseGetY(RValue& result, CInstance*, CInstance*, int, RValue*) {
    Result_SetReal(result, Mouse_GetRoomY(0));
}

// Ties each script name to a function and its number of arguments. Several names may lead to one
// function: F_WindowAnswerZero alone serves nine rows, so a getter that needs a real answer should
// get a function of its own, not a change to the shared one.
void Display_RegisterBuiltins() {
    RegisterBuiltinFunction("display_get_width", F_DisplayGetWidth, 0);
    RegisterBuiltinFunction("display_get_height", F_DisplayGetHeight, 0);
    RegisterBuiltinFunction("display_get_frequency", F_DisplayGetFrequency, 0);
    RegisterBuiltinFunction("display_get_orientation", F_DisplayGetOrientation, 0);
    RegisterBuiltinFunction("display_reset", F_DisplayReset, 1);
    RegisterBuiltinFunction("display_mouse_get_x", F_DisplayMouseGetX, 0);
    RegisterBuiltinFunction("display_mouse_get_y", F_DisplayMouseGetY, 0);
    RegisterBuiltinFunction("display_mouse_set", F_DisplayMouseSet, 2);
    RegisterBuiltinFunction("draw_enable_drawevent", F_DrawEnableDrawEvent, 1);
    RegisterBuiltinFunction("display_set_windows_alternate_sync", F_DisplaySetWindowsAlternateSync, 1);
    RegisterBuiltinFunction("display_set_ui_visibility", F_DisplaySetUIVisibility, 1);
    RegisterBuiltinFunction("display_set_timing_method", F_DisplaySetTimingMethod, 1);
    RegisterBuiltinFunction("display_get_timing_method", F_DisplayGetTimingMethod, 0);
    RegisterBuiltinFunction("display_set_sleep_margin", F_DisplaySetSleepMargin, 1);
    RegisterBuiltinFunction("display_get_sleep_margin", F_DisplayGetSleepMargin, 0);
    RegisterBuiltinFunction("window_set_visible", F_WindowNoEffect, 1);
    RegisterBuiltinFunction("window_get_visible", F_WindowAnswerOne, 0);
    RegisterBuiltinFunction("window_set_fullscreen", F_WindowNoEffect, 1);
    RegisterBuiltinFunction("window_get_fullscreen", F_WindowAnswerOne, 0);
    RegisterBuiltinFunction("window_set_showicons", F_WindowNoEffect, 1);
    RegisterBuiltinFunction("window_get_showicons", F_WindowAnswerZero, 0);
    RegisterBuiltinFunction("window_set_stayontop", F_WindowNoEffect, 1);
    RegisterBuiltinFunction("window_get_stayontop", F_WindowAnswerZero, 0);
    RegisterBuiltinFunction("window_set_sizeable", F_WindowNoEffect, 1);
    RegisterBuiltinFunction("window_get_sizeable", F_WindowAnswerZero, 0);
    RegisterBuiltinFunction("window_set_showborder", F_WindowNoEffect, 1);
    RegisterBuiltinFunction("window_get_showborder", F_WindowAnswerOne, 0);
    RegisterBuiltinFunction("window_set_caption", F_WindowSetCaption, 1);
    RegisterBuiltinFunction("window_get_caption", F_WindowGetCaption, 0);
    RegisterBuiltinFunction("window_set_cursor", F_WindowSetCursor, 1);
    RegisterBuiltinFunction("window_get_cursor", F_WindowAnswerZero, 0);
    // Both spellings lead to the same function, here and for the getter below, so a change to the
    // behaviour reaches both; a change to the argument count must be made in each row.
    RegisterBuiltinFunction("window_set_color", F_WindowSetColour, 1);
    RegisterBuiltinFunction("window_set_colour", F_WindowSetColour, 1);
    RegisterBuiltinFunction("window_get_color", F_WindowGetColour, 0);
    RegisterBuiltinFunction("window_get_colour", F_WindowGetColour, 0);
    RegisterBuiltinFunction("window_enable_borderless_fullscreen", F_WindowNoEffect, 1);
    RegisterBuiltinFunction("window_get_borderless_fullscreen", F_WindowAnswerZero, 0);
    RegisterBuiltinFunction("window_set_min_width", F_WindowSetMinWidth, 1);
    RegisterBuiltinFunction("window_set_max_width", F_WindowSetMaxWidth, 1);
    RegisterBuiltinFunction("window_set_min_height", F_WindowSetMinHeight, 1);
    RegisterBuiltinFunction("window_set_max_height", F_WindowSetMaxHeight, 1);
    RegisterBuiltinFunction("window_set_position", F_WindowNoEffect, 2);
    RegisterBuiltinFunction("window_set_size", F_WindowNoEffect, 2);
    RegisterBuiltinFunction("window_set_rectangle", F_WindowNoEffect, 4);
    RegisterBuiltinFunction("window_center", F_WindowNoEffect, 0);
    RegisterBuiltinFunction("window_default", F_WindowNoEffect, 0);
    // With a window that fills the screen the corner stays at 0, 0, in line with
    // window_set_position and window_center having no effect.
    RegisterBuiltinFunction("window_get_x", F_WindowAnswerZero, 0);
    RegisterBuiltinFunction("window_get_y", F_WindowAnswerZero, 0);
    RegisterBuiltinFunction("window_get_width", F_WindowGetWidth, 0);
    RegisterBuiltinFunction("window_get_height", F_WindowGetHeight, 0);
    RegisterBuiltinFunction("window_get_visible_rects", F_WindowGetVisibleRects, 4);
    RegisterBuiltinFunction("window_mouse_get_x", F_WindowMouseGetX, 0);
    RegisterBuiltinFunction("window_mouse_get_y", F_WindowMouseGetY, 0);
    RegisterBuiltinFunction("window_mouse_set", F_WindowNoEffect, 2);
    RegisterBuiltinFunction("window_mouse_set_locked", F_WindowNoEffect, 1);
    RegisterBuiltinFunction("window_mouse_get_locked", F_WindowAnswerFalse, 0);
    RegisterBuiltinFunction("window_mouse_get_delta_x", F_WindowAnswerZero, 0);
    RegisterBuiltinFunction("window_mouse_get_delta_y", F_WindowAnswerZero, 0);
    RegisterBuiltinFunction("window_view_mouse_get_x", F_WindowViewMouseGetX, 1);
    RegisterBuiltinFunction("window_view_mouse_get_y", F_WindowViewMouseGetY, 1);
    RegisterBuiltinFunction("window_view_mouse_set", F_WindowNoEffect, 3);
    RegisterBuiltinFunction("window_views_mouse_get_x", F_WindowViewsMouseGetX, 0);
    RegisterBuiltinFunction("window_views_mouse_get_y", F_WindowViewsMouseGetY, 0);
    RegisterBuiltinFunction("window_views_mouse_set", F_WindowNoEffect, 2);
}

// Kept apart from Display_RegisterBuiltins so that the caller can place these rows elsewhere in
// its list; calling only the other function leaves these three names unregistered.
void Display_RegisterVectorAABuiltins() {
    RegisterBuiltinFunction("draw_enable_swf_aa", F_DrawEnableSwfAA, 1);
    RegisterBuiltinFunction("draw_set_swf_aa_level", F_DrawSetSwfAALevel, 1);
    RegisterBuiltinFunction("draw_get_swf_aa_level", F_DrawGetSwfAALevel, 0);
}
