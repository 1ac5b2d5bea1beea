// The global built-in variables of the room and its views, input, display,
// captions, the clock, the running event, errors and handles.
#include "Debug/Debug_Overlay.h"
#include "Code/Code_FunctionArgs.h"
#include "Instance/Instance_Object.h"
#include "Code/Code_Function.h"
#include "Code/Code_Main.h"
#include "Code/Code_MainConvert.h"
#include "Base/Code_Value.h"
#include "Base/VM_ExecError.h"
#include "IO/IO_Keyboard.h"
#include "Base/Utf8.h"
#include "Camera/Camera_Manager.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Base/Date.h"
#include "IO/IO_Main.h"
#include "Instance/Instance_Types.h"
#include "Instance/Instance_Iterator.h"
#include "Object/Object_Event.h"
#include "Graphics/Graphics_Surface.h"
#include "Room/Room_Types.h"
#include "Graphics/Graphics_View.h"
#include "Base/GameFile.h"
#include "MemoryManager.h"
#include "Base/Run_Main.h"
#include "Base/Run_Frame.h"
#include "Sound/Audio_Structs.h"
#include "Variable/Variable_BuiltIn.h"
#include "Variable/Variable_Global.h"
#include "Timing.h"
#include "Variable/Variable_GlobalTable.h"

#include <cmath>
#include <ctime>
#include <type_traits>

using namespace globalvars;

// The side new glyph caches start from (Font_Class.h).
int64_t g_FontTexturePageSize = 1024;

namespace {

// The action number of the running event: events hold one action each.
int32_t s_eventAction = 0;

// The current room's view record: index 0..7, any other index view 0.
CRoomView& ViewAt(int32_t index) { return *Run_Room->m_Views[index >= 0 && index < 8 ? index : 0]; }

// Both macros give an accessor the signature that Variable_BuiltIn_Add expects. index is the
// script's array index; variables that are not arrays cast it to void so that the compiler does
// not report an unused parameter. A return of false means an error was raised, as in SetRoomSpeed;
// a write that is merely ignored returns true.
#define GETTER(name) bool name(CInstance*, int32_t index, RValue* out)
#define SETTER(name) bool name(CInstance*, int32_t index, RValue* value)

GETTER(GetInstanceCount) {
    (void)index;
    // Without a room the count is -1, which a script can tell apart from the 0 of an empty room.
    SetReal(out, Run_Room ? Run_Room->m_active.m_count : -1);
    return true;
}
GETTER(GetInstanceId) {
    // This is the result for a negative index, for one at or past the count, and when there is no
    // room.
    int32_t id = -4;
    if (Run_Room && index >= 0 && index < Run_Room->m_active.m_count) {
        CInstance* instance = Run_Room->m_active.m_pFirst;
        // The active instances form a linked list, so index 2 means two steps from the first. A
        // script loop over all of them therefore takes quadratic time. The test on instance ends
        // the walk if the list is shorter than the count.
        for (int32_t i = 0; i < index && instance; ++i) instance = instance->m_pNext;
        if (instance) id = Instance_GetId(instance);
    }
    SetReal(out, id);
    return true;
}
GETTER(GetRoomWidth) {
    (void)index;
    SetReal(out, Run_Room ? Run_Room->m_width : -1);
    return true;
}
SETTER(SetRoomWidth) {
    (void)index;
    // Changes the running room's own record, rounded to a whole number: 320.5 is stored as 320.
    // With no room the write is ignored and still succeeds.
    if (Run_Room) Run_Room->m_width = Rounded(value);
    return true;
}
GETTER(GetRoomHeight) {
    (void)index;
    SetReal(out, Run_Room ? Run_Room->m_height : -1);
    return true;
}
SETTER(SetRoomHeight) {
    (void)index;
    if (Run_Room) Run_Room->m_height = Rounded(value);
    return true;
}
GETTER(GetRoomCaption) {
    (void)index;
    // The caption may be null, since SetRoomCaption stores null for a value that is not a string;
    // it then reads as empty text.
    SetString(out, Run_Room && Run_Room->m_pCaption ? Run_Room->m_pCaption : "");
    return true;
}
SETTER(SetRoomCaption) {
    (void)index;
    if (!Run_Room) return true;
    const char* text = KindOf(*value) == KIND_STRING && value->pRefString ? value->pRefString->m_text : nullptr;
    // A caption that still points into the loaded game data is not a heap block of its own and
    // must not be freed. One stored by an earlier call of this setter is, and would leak if it
    // were not released here.
    if (Run_Room->m_pCaption && !GameData_Contains(Run_Room->m_pCaption)) MM_FREE(Run_Room->m_pCaption);
    // The room keeps its own copy, so the caption does not depend on the script's string staying
    // alive.
    Run_Room->m_pCaption = text ? VM_StrDup(text) : nullptr;
    return true;
}
GETTER(GetRoomSpeed) {
    (void)index;
    SetReal(out, FrameClock_GetFPS());
    return true;
}
SETTER(SetRoomSpeed) {
    (void)index;
    // The check uses the rounded value, but the clock gets the exact one: 0.5 rounds to 0 and is
    // refused, 59.94 passes and keeps its fraction.
    if (Rounded(value) <= 0) {
        RuntimeError_Printf("Trying to set the room speed to a value <= 0.");
        return false;
    }
    FrameClock_SetFPS(RValue_ToReal(value));
    return true;
}
GETTER(GetRoomPersistent) {
    (void)index;
    SetReal(out, Run_Room ? (Run_Room->m_persistent ? 1 : 0) : -1);
    return true;
}
SETTER(SetRoomPersistent) {
    (void)index;
    // Negative values mean false here, unlike in a C++ condition: -1 turns persistence off.
    if (Run_Room) Run_Room->m_persistent = Rounded(value) > 0;
    return true;
}

// Views.
GETTER(GetViewEnabled) {
    (void)index;
    SetReal(out, Run_Room ? (Run_Room->m_enableViews ? 1 : 0) : -1);
    return true;
}
SETTER(SetViewEnabled) {
    (void)index;
    if (Run_Room) Run_Room->m_enableViews = Rounded(value) > 0;
    return true;
}
GETTER(GetViewCurrent) {
    (void)index;
    // The number lives in a global and not in the room, yet it reads -1 without a room, like
    // view_enabled.
    SetReal(out, Run_Room ? g_ViewCurrent : -1);
    return true;
}

// The member pointer fixes the field at compile time, so one template serves the plain view
// fields. Changes matters only to SetViewField.
template <typename T, T CRoomView::*Field, bool Changes>
bool GetViewField(CInstance*, int32_t index, RValue* out) {
    if (!Run_Room) {
        SetReal(out, -1);
        return true;
    }
    // A double holds each int32_t exactly, and a bool becomes 0 or 1.
    SetReal(out, static_cast<double>(ViewAt(index).*Field));
    return true;
}
template <typename T, T CRoomView::*Field, bool Changes>
bool SetViewField(CInstance*, int32_t index, RValue* value) {
    // Raised ahead of the store, and also when there is no room or the value stays the same.
    // Fields registered with Changes false skip it.
    if (Changes) GR_FlagViewChanged();
    if (!Run_Room) return true;
    // Float fields keep the fraction, integer fields round it: writing 10.5 leaves 10.5 in
    // view_xview but 10 in view_xport. The bool case needs its own branch, because storing
    // Rounded(-1) in a bool directly would make it true.
    if constexpr (std::is_same_v<T, float>)
        ViewAt(index).*Field = static_cast<float>(RValue_ToReal(value));
    else if constexpr (std::is_same_v<T, bool>)
        ViewAt(index).*Field = Rounded(value) > 0;
    else
        ViewAt(index).*Field = Rounded(value);
    return true;
}
// Getter and setter are built from the same type, field and flag, so they cannot disagree. The
// type must be exactly the declared type of the CRoomView member, or the member pointer does not
// match the template and the line fails to compile.
#define VIEW(name, type, field, changes) \
    Variable_BuiltIn_Add(name, GetViewField<type, &CRoomView::field, changes>, \
                         SetViewField<type, &CRoomView::field, changes>, true)

GETTER(GetViewSurface) {
    // Without a room the script still gets a surface reference, with -1 as its index.
    SetRef(out, REFTYPE_SURFACE, Run_Room ? ViewAt(index).surfaceId : -1);
    return true;
}
SETTER(SetViewSurface) {
    // The conversion comes before the room test, so the value is checked even when there is no
    // view to store it in.
    int32_t surface = QBGetRefChecked(1, value, 0, REFTYPE_SURFACE, nullptr, 1, 0);
    if (Run_Room) ViewAt(index).surfaceId = surface;
    return true;
}
GETTER(GetViewCamera) {
    // Reads 0 without a room, where the view fields read through GetViewField give -1.
    SetReal(out, Run_Room ? ViewAt(index).cameraId : 0);
    return true;
}
SETTER(SetViewCamera) {
    if (!Run_Room) return true;
    // The id is stored before the refresh so that the refresh can see it; without a room both are
    // skipped.
    ViewAt(index).cameraId = Rounded(value);
    CCameraManager::RefreshCache();  // the view cameras are cached by view
    return true;
}

// Input: device 0 is the mouse.
GETTER(GetMouseX) {
    (void)index;
    SetReal(out, Mouse_GetRoomX(0));
    return true;
}
GETTER(GetMouseY) {
    (void)index;
    SetReal(out, Mouse_GetRoomY(0));
    return true;
}
GETTER(GetMouseButton) {
    (void)index;
    SetReal(out, IO_GetMouseButton(0));
    return true;
}
SETTER(SetMouseButton) {
    (void)index;
    IO_SetMouseButton(0, Rounded(value));
    return true;
}
GETTER(GetMouseLastButton) {
    (void)index;
    SetReal(out, IO_GetMouseLastButton(0));
    return true;
}
SETTER(SetMouseLastButton) {
    (void)index;
    IO_SetMouseLastButton(0, Rounded(value));
    return true;
}
GETTER(GetKeyboardKey) {
    (void)index;
    SetReal(out, IO_GetCurrentKey());
    return true;
}
SETTER(SetKeyboardKey) {
    (void)index;
    IO_SetCurrentKey(Rounded(value));
    return true;
}
GETTER(GetKeyboardLastKey) {
    (void)index;
    SetReal(out, IO_GetLastKey());
    return true;
}
SETTER(SetKeyboardLastKey) {
    (void)index;
    IO_SetLastKey(Rounded(value));
    return true;
}
GETTER(GetKeyboardLastChar) {
    (void)index;
    // A UTF-8 character takes at most four bytes, so the zero-filled buffer leaves room for the
    // terminator. The encoder gets a separate cursor so that text still points at the start. When
    // no character was typed the buffer stays empty and so does the result.
    char text[8] = {};
    char* cursor = text;
    if (IO_GetLastChar() != 0) UTF8_Encode(&cursor, IO_GetLastChar());
    SetString(out, text);
    return true;
}
SETTER(SetKeyboardLastChar) {
    (void)index;
    // Only the first byte counts: "abc" stores the code of "a". A value that is not a string, or
    // an empty one, leaves the last character unchanged. The unsigned cast keeps bytes of 128 and
    // above from turning negative where char is signed.
    if (KindOf(*value) == KIND_STRING && value->pRefString && value->pRefString->m_text &&
        value->pRefString->m_text[0])
        IO_SetLastChar(static_cast<unsigned char>(value->pRefString->m_text[0]));
    return true;
}
GETTER(GetKeyboardString) {
    (void)index;
    SetString(out, IO_GetKeyboardString());
    return true;
}
SETTER(SetKeyboardString) {
    (void)index;
    const char* text = KindOf(*value) == KIND_STRING && value->pRefString ? value->pRefString->m_text : nullptr;
    // A value that is not a string goes on as null here, and the next call takes the same argument
    // through QBGetString. A change to how the text is read has to cover both lines.
    IO_SetKeyboardString(text);
    Keyboard_SetUISet(QBGetString(1, value, 0));
    return true;
}

// Display and captions.
GETTER(GetCursorSprite) {
    (void)index;
    SetReal(out, g_RunState.cursorSprite);
    return true;
}
SETTER(SetCursorSprite) {
    (void)index;
    g_RunState.cursorSprite = Rounded(value);
    return true;
}
template <bool RunState::*Flag>
bool GetFlag(CInstance*, int32_t, RValue* out) {
    SetReal(out, g_RunState.*Flag ? 1 : 0);
    return true;
}
template <bool RunState::*Flag>
bool SetFlag(CInstance*, int32_t, RValue* value) {
    g_RunState.*Flag = Rounded(value) > 0;
    // Only show_score also records that a script has written it, whatever the value, so switching
    // it off counts too. Flag is a compile-time constant, so the other flags pay nothing for the
    // test.
    if (Flag == &RunState::showScore) g_RunState.showScoreSet = 1;
    return true;
}
template <RefString* RunState::*Caption>
bool GetCaption(CInstance*, int32_t, RValue* out) {
    SetShared(out, g_RunState.*Caption);
    return true;
}
template <RefString* RunState::*Caption>
bool SetCaption(CInstance*, int32_t, RValue* value) {
    // The slot holds its own counted reference, so the caption outlives the script's value without
    // the text copy that SetRoomCaption makes.
    KeepShared(&(g_RunState.*Caption), value);
    return true;
}

// Clock and calendar.
GETTER(GetFps) {
    (void)index;
    SetReal(out, Run_GetFrameRate());
    return true;
}
GETTER(GetFpsReal) {
    (void)index;
    SetReal(out, fps_real);
    return true;
}
GETTER(GetCurrentTime) {
    (void)index;
    SetReal(out, static_cast<double>(Timing_Time() / 1000));
    return true;
}
template <int Field>
bool GetCalendar(CInstance*, int32_t, RValue* out) {
    std::tm fields{};
    Date_BreakDown(Timing_WallSeconds(), &fields);
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 become 2024 and 1; the weekday
    // stays as it is, with Sunday as 0. Field indexes this array, so it must lie in 0..6 and match
    // the numbers used at registration.
    int values[] = {fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday, fields.tm_wday,
                    fields.tm_hour,        fields.tm_min,     fields.tm_sec};
    SetReal(out, values[Field]);
    return true;
}

// The running event.
template <int32_t* Field>
bool GetEventField(CInstance*, int32_t, RValue* out) {
    // The address is a template argument, so each instance reads its own global at the moment the
    // script asks. This works only for variables with static storage, which is why s_eventAction
    // stands at namespace level.
    SetReal(out, *Field);
    return true;
}

// Errors and handles.
GETTER(GetErrorOccurred) {
    (void)index;
    SetReal(out, g_ErrorOccurred ? 1 : 0);
    return true;
}
SETTER(SetErrorOccurred) {
    (void)index;
    // The threshold includes 0.5, so 0.5 is true here, while flags that go through Rounded take it
    // as false.
    g_ErrorOccurred = RValue_ToReal(value) >= 0.5;
    return true;
}
GETTER(GetErrorLast) {
    (void)index;
    SetShared(out, g_LastErrorText);
    return true;
}
SETTER(SetErrorLast) {
    (void)index;
    // Writing anything but a string drops the stored text, and error_last then reads as empty.
    KeepShared(&g_LastErrorText, value);
    return true;
}
GETTER(GetApplicationSurface) {
    (void)index;
    SetRef(out, REFTYPE_SURFACE, g_ApplicationSurface.id);
    return true;
}
GETTER(GetFontTexturePageSize) {
    (void)index;
    // Handed out as a 64-bit integer and not as a real, although the setter takes its value as a
    // 32-bit integer.
    out->v64 = g_FontTexturePageSize;
    out->flags = 0;
    out->kind = KIND_INT64;
    return true;
}
SETTER(SetFontTexturePageSize) {
    (void)index;
    g_FontTexturePageSize = QBGetInt32(1, value, 0);
    return true;
}
// A null struct value when audio is off or not started.
GETTER(GetAudioBusMain) {
    (void)index;
    // Releases what out held before overwriting it, which SetReal and SetRef do not do.
    RValue_Free(out);
    // Clears the whole 64-bit slot first, because on a platform with 32-bit pointers the pObj
    // store fills only half of it.
    out->v64 = 0;
    out->pObj = Audio_GetMainBus();
    out->flags = 0;
    out->kind = KIND_OBJECT;
    return true;
}

}  // namespace

// Runs the same getters as the script variables, with no instance because they ignore it. A view
// outside 0..7 becomes view 0 in ViewAt. A new ViewVariable needs a case here and in
// Variable_SetView; without one, out is left unwritten.
void Variable_GetView(ViewVariable which, int32_t view, RValue* out) {
    switch (which) {
        case ViewVariable::Visible: GetViewField<bool, &CRoomView::visible, false>(nullptr, view, out); break;
        case ViewVariable::XPort: GetViewField<int32_t, &CRoomView::portX, true>(nullptr, view, out); break;
        case ViewVariable::YPort: GetViewField<int32_t, &CRoomView::portY, true>(nullptr, view, out); break;
        case ViewVariable::WPort: GetViewField<int32_t, &CRoomView::portWidth, true>(nullptr, view, out); break;
        case ViewVariable::HPort: GetViewField<int32_t, &CRoomView::portHeight, true>(nullptr, view, out); break;
        case ViewVariable::Camera: GetViewCamera(nullptr, view, out); break;
        case ViewVariable::Surface: GetViewSurface(nullptr, view, out); break;
    }
}

void Variable_SetView(ViewVariable which, int32_t view, const RValue* in) {
    RValue* value = const_cast<RValue*>(in);  // the setters only read it
    switch (which) {
        // The last template argument has to match the VIEW entry of the same field. With false for
        // a port, writes through this function would not raise the view-changed flag that the
        // script variable raises.
        case ViewVariable::Visible: SetViewField<bool, &CRoomView::visible, false>(nullptr, view, value); break;
        case ViewVariable::XPort: SetViewField<int32_t, &CRoomView::portX, true>(nullptr, view, value); break;
        case ViewVariable::YPort: SetViewField<int32_t, &CRoomView::portY, true>(nullptr, view, value); break;
        case ViewVariable::WPort: SetViewField<int32_t, &CRoomView::portWidth, true>(nullptr, view, value); break;
        case ViewVariable::HPort: SetViewField<int32_t, &CRoomView::portHeight, true>(nullptr, view, value); break;
        case ViewVariable::Camera: SetViewCamera(nullptr, view, value); break;
        case ViewVariable::Surface: SetViewSurface(nullptr, view, value); break;
    }
}

// Called from Variable_BuiltIn_RegisterGlobal straight after program_directory, so these names
// take the indexes that follow it.
void Variable_Global_RegisterRoomAndRest() {
    Variable_BuiltIn_Add("instance_count", GetInstanceCount, nullptr, false);
    Variable_BuiltIn_Add("instance_id", GetInstanceId, nullptr, false);
    Variable_BuiltIn_Add("room_width", GetRoomWidth, SetRoomWidth, true);
    Variable_BuiltIn_Add("room_height", GetRoomHeight, SetRoomHeight, true);
    Variable_BuiltIn_Add("room_caption", GetRoomCaption, SetRoomCaption, true);
    Variable_BuiltIn_Add("room_speed", GetRoomSpeed, SetRoomSpeed, true);
    Variable_BuiltIn_Add("room_persistent", GetRoomPersistent, SetRoomPersistent, true);
    Variable_BuiltIn_Add("view_enabled", GetViewEnabled, SetViewEnabled, true);
    Variable_BuiltIn_Add("view_current", GetViewCurrent, nullptr, false);
    // The last VIEW argument is true for the view and port rectangles and the angle, and false for
    // visibility, borders, speeds and the followed object.
    VIEW("view_visible", bool, visible, false);
    VIEW("view_xview", float, viewX, true);
    VIEW("view_yview", float, viewY, true);
    VIEW("view_wview", float, viewWidth, true);
    VIEW("view_hview", float, viewHeight, true);
    VIEW("view_xport", int32_t, portX, true);
    VIEW("view_yport", int32_t, portY, true);
    VIEW("view_wport", int32_t, portWidth, true);
    VIEW("view_hport", int32_t, portHeight, true);
    VIEW("view_angle", float, angle, true);
    VIEW("view_hborder", int32_t, borderH, false);
    VIEW("view_vborder", int32_t, borderV, false);
    VIEW("view_hspeed", int32_t, speedH, false);
    VIEW("view_vspeed", int32_t, speedV, false);
    VIEW("view_object", int32_t, objectFollowed, false);
    // Surface and camera stay outside VIEW because their setters do more than store a number: one
    // checks a surface reference, the other refreshes the camera cache.
    Variable_BuiltIn_Add("view_surface_id", GetViewSurface, SetViewSurface, true);
    Variable_BuiltIn_Add("view_camera", GetViewCamera, SetViewCamera, true);
    Variable_BuiltIn_Add("mouse_x", GetMouseX, nullptr, false);
    Variable_BuiltIn_Add("mouse_y", GetMouseY, nullptr, false);
    Variable_BuiltIn_Add("mouse_button", GetMouseButton, SetMouseButton, true);
    Variable_BuiltIn_Add("mouse_lastbutton", GetMouseLastButton, SetMouseLastButton, true);
    Variable_BuiltIn_Add("keyboard_key", GetKeyboardKey, SetKeyboardKey, true);
    Variable_BuiltIn_Add("keyboard_lastkey", GetKeyboardLastKey, SetKeyboardLastKey, true);
    Variable_BuiltIn_Add("keyboard_lastchar", GetKeyboardLastChar, SetKeyboardLastChar, true);
    Variable_BuiltIn_Add("keyboard_string", GetKeyboardString, SetKeyboardString, true);
    Variable_BuiltIn_Add("cursor_sprite", GetCursorSprite, SetCursorSprite, true);
    Variable_BuiltIn_Add("show_score", GetFlag<&RunState::showScore>, SetFlag<&RunState::showScore>, true);
    Variable_BuiltIn_Add("show_lives", GetFlag<&RunState::showLives>, SetFlag<&RunState::showLives>, true);
    Variable_BuiltIn_Add("show_health", GetFlag<&RunState::showHealth>, SetFlag<&RunState::showHealth>,
                         true);
    Variable_BuiltIn_Add("caption_score", GetCaption<&RunState::captionScore>,
                         SetCaption<&RunState::captionScore>, true);
    Variable_BuiltIn_Add("caption_lives", GetCaption<&RunState::captionLives>,
                         SetCaption<&RunState::captionLives>, true);
    Variable_BuiltIn_Add("caption_health", GetCaption<&RunState::captionHealth>,
                         SetCaption<&RunState::captionHealth>, true);
    Variable_BuiltIn_Add("fps", GetFps, nullptr, false);
    Variable_BuiltIn_Add("fps_real", GetFpsReal, nullptr, false);
    Variable_BuiltIn_Add("current_time", GetCurrentTime, nullptr, false);
    // The numbers are positions in the values array of GetCalendar, where the weekday sits at 3
    // between day and hour. Inserting a field there shifts the ones after it here.
    Variable_BuiltIn_Add("current_year", GetCalendar<0>, nullptr, false);
    Variable_BuiltIn_Add("current_month", GetCalendar<1>, nullptr, false);
    Variable_BuiltIn_Add("current_day", GetCalendar<2>, nullptr, false);
    Variable_BuiltIn_Add("current_weekday", GetCalendar<3>, nullptr, false);
    Variable_BuiltIn_Add("current_hour", GetCalendar<4>, nullptr, false);
    Variable_BuiltIn_Add("current_minute", GetCalendar<5>, nullptr, false);
    Variable_BuiltIn_Add("current_second", GetCalendar<6>, nullptr, false);
    Variable_BuiltIn_Add("event_type", GetEventField<&g_EventType>, nullptr, false);
    Variable_BuiltIn_Add("event_number", GetEventField<&g_EventNumber>, nullptr, false);
    Variable_BuiltIn_Add("event_object", GetEventField<&g_EventObject>, nullptr, false);
    Variable_BuiltIn_Add("event_action", GetEventField<&s_eventAction>, nullptr, false);
    Variable_BuiltIn_Add("error_occurred", GetErrorOccurred, SetErrorOccurred, true);
    Variable_BuiltIn_Add("error_last", GetErrorLast, SetErrorLast, true);
    Variable_BuiltIn_Add("application_surface", GetApplicationSurface, nullptr, false);
    Variable_BuiltIn_Add("font_texture_page_size", GetFontTexturePageSize, SetFontTexturePageSize, true);
    Variable_BuiltIn_Add("audio_bus_main", GetAudioBusMain, nullptr, false);
}
