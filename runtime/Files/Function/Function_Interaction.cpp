// The interaction built-ins: dialogs, the high-score table, keyboard, mouse,
// the input state and the on-screen keyboard. The tables belong to the input
// state; these decide how special codes read and when the state is cleared.
//
// Sections: shared helpers; dialogs; high scores; keyboard; mouse; input
// state and on-screen keyboard; registration.
#include "Function/Function_Interaction.h"

#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Code/Code_Main.h"
#include "Code/Code_MainConvert.h"
#include "Base/Code_Value.h"
#include "Base/VM_ExecError.h"
#include "Base/Debug_Console.h"
#include "Debug/InputQuery.h"
#include "Base/Function_Result.h"
#include "Graphics/Graphics_Text.h"
#include "Graphics/Graphics_Window.h"
#include "IO/IO_Keyboard.h"
#include "IO/IO_Main.h"
#include "MemoryManager.h"
#include "Debug/Debug_Link.h"
#include "Run/Run_Score.h"
#include "Base/GameFile.h"

#include <cstdio>
#include <string>

namespace {

// ---------------------------------------------------------------------------
// Shared helpers

// The deprecation text of the synchronous dialogs, in one shared buffer.
char s_deprecation[256];
// Returns the shared buffer itself, so the text holds only until the next call.
// Interaction_DeprecationText hands out the same buffer, which is how the last message can be read
// back.
const char* Deprecation(const char* name, const char* instead) {
    // snprintf never writes past the given size and always ends the text, so over-long names are
    // cut at 255 characters.
    std::snprintf(s_deprecation, sizeof s_deprecation,
                  "'%s' has been deprecated on this platform.\nPlease use '%s' instead.", name, instead);
    return s_deprecation;
}

// An argument's text form, in a growable buffer freed when this goes.
class ArgumentText {
public:
    // Unlike QBGetString, this renders a value of another kind as text, which lets a dialog take a
    // number as its message.
    ArgumentText(int argc, const RValue* args, int index) {
        m_capacity = 16;
        m_base = static_cast<char*>(MemoryManager::Alloc(static_cast<size_t>(m_capacity), __FILE__, __LINE__, true));
        char* cursor = m_base;
        // The cursor, base and capacity go by address because growing the buffer may move it.
        // After this call only m_base is sure to point at the block, so nothing should keep the
        // first pointer.
        if (const RValue* value = QBGetArgument(argc, args, index)) RValue_AppendText(&cursor, &m_base, &m_capacity, value);
    }
    // Ends the life of the pointer that Text() gave out.
    ~ArgumentText() { MemoryManager::Free(m_base); }
    // A copy would hold the same m_base and free it a second time.
    ArgumentText(const ArgumentText&) = delete;
    ArgumentText& operator=(const ArgumentText&) = delete;
    const char* Text() const { return m_base; }

private:
    char* m_base = nullptr;
    int32_t m_capacity = 0;
};

// ---------------------------------------------------------------------------
// Dialogs

void Deprecated(const char* name, const char* instead) {
    // Shows the notice in place of the old blocking dialog. No result is written, so get_string
    // and its kind return whatever the caller had put there.
    InputQuery_ShowMessage(WindowCaption, Deprecation(name, instead));
    IO_Clear();
}

// The arguments of these four are ignored; the message names the async replacement instead of
// showing the script's own text.
void F_ShowMessage(RValue&, CInstance*, CInstance*, int, RValue*) { Deprecated("show_message", "show_message_async"); }
void F_ShowQuestion(RValue&, CInstance*, CInstance*, int, RValue*) { Deprecated("show_question", "show_question_async"); }
void F_GetString(RValue&, CInstance*, CInstance*, int, RValue*) { Deprecated("get_string", "get_string_async"); }
void F_GetInteger(RValue&, CInstance*, CInstance*, int, RValue*) { Deprecated("get_integer", "get_integer_async"); }

void F_ShowMessageAsync(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // The temporary lives to the end of the full expression, so its text stays valid throughout
    // the call but not after it.
    const int32_t id = InputQuery_ShowMessage(WindowCaption, ArgumentText(argc, args, 0).Text());
    // Input from before the dialog is dropped so that it doesn't carry on behind it. The id is
    // already in a local, to be returned last.
    IO_Clear();
    Result_SetReal(result, id);
}

void F_ShowQuestionAsync(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t id = InputQuery_ShowQuestion(WindowCaption, ArgumentText(argc, args, 0).Text());
    IO_Clear();
    Result_SetReal(result, id);
}

void F_GetStringAsync(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const char* message = QBGetString(argc, args, 0);
    // The default goes through ArgumentText because get_integer_async is registered to this
    // function too: a default of 100 arrives as the text "100". The message itself is read as a
    // string. The input state is not cleared here, unlike in the two dialogs above.
    const int32_t id = InputQuery_GetString(WindowCaption, message, ArgumentText(argc, args, 1).Text());
    Result_SetReal(result, id);
}

void F_GetLoginAsync(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const char* user = QBGetString(argc, args, 0);
    const char* password = QBGetString(argc, args, 1);
    // Returns the request id directly, again without clearing the input state.
    Result_SetReal(result, InputQuery_GetLogin(user, password));
}

void F_ShowError(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const char* message = QBGetString(argc, args, 0);
    (void)QBGetBool(argc, args, 1);
    // The message is passed as an argument and not as the format, so a percent sign in it prints
    // as it is. It is cut at 1023 bytes, and null prints as empty text.
    RuntimeError_Printf("%.1023s", message ? message : "");
    // Follows the error report, and only while debugger events are not switched off.
    if (g_DebuggerEventsOff == 0) Debug_PostMessage(1, "Show error");
}

void F_ShowInfo(RValue&, CInstance*, CInstance*, int, RValue*) {
    LogConsole.Output("show_info(str) not supported\n");
    IO_Clear();
}

void F_LoadInfo(RValue& result, CInstance*, CInstance*, int, RValue*) {
    LogConsole.Output("load_info(str) not supported\n");
    // A fixed 0, so a script that looks at the result gets a number.
    Result_SetReal(result, 0);
}

// No file dialogs: an empty name (a played-back run takes the next line of
// its answers file, a recording writes a line for it), and the input state
// is cleared as when a dialog had been shown.
void F_FileDialog(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // The values are not used, but each one is still read, so whatever QBGetString does with an
    // unsuitable argument still happens. Looping to argc lets the two- and four-argument built-ins
    // share this function.
    for (int i = 0; i < argc; ++i) (void)QBGetString(argc, args, i);
    // The local string keeps the characters alive until RValue_SetString has read them.
    const std::string answer = InputQuery_FileAnswer();
    RValue_Free(&result);
    RValue_SetString(&result, answer.c_str());
    IO_Clear();
}

// ---------------------------------------------------------------------------
// High scores

void F_HighscoreClear(RValue&, CInstance*, CInstance*, int, RValue*) { HighScore_Clear(); }

void F_HighscoreAdd(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const char* name = QBGetString(argc, args, 0);
    // The name comes first in the script's order and the score second.
    HighScore_Add(name, QBGetInt32(argc, args, 1));
}

void F_HighscoreValue(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, HighScore_GetValue(QBGetInt32(argc, args, 0)));
}

void F_HighscoreName(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // A position without a name gives null, which scripts see as an empty string.
    const char* name = HighScore_GetName(QBGetInt32(argc, args, 0));
    RValue_Free(&result);
    RValue_SetString(&result, name ? name : "");
}

// Fits GR_Text_Width to the one-argument function pointer that Interaction_HighscoreRows takes, so
// the layout code doesn't depend on the text module.
float TextWidth(const char* text) { return static_cast<float>(GR_Text_Width(text, -1, -1)); }

void F_DrawHighscore(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // Must stay at ten, the number of rows that Interaction_HighscoreRows fills without being told
    // a size.
    HighscoreRow rows[10];
    Interaction_HighscoreRows(QBGetInt32(argc, args, 0), QBGetInt32(argc, args, 1), QBGetInt32(argc, args, 2),
                              QBGetInt32(argc, args, 3), &TextWidth, rows);
    // The layout is complete before the first draw. Each name is a borrowed pointer into the score
    // table or an empty literal, so the table must not change while this loop runs.
    for (const HighscoreRow& row : rows) {
        GR_Text_Draw(row.name, -1, -1, static_cast<float>(row.nameX), static_cast<float>(row.y));
        GR_Text_Draw(row.score, -1, -1, static_cast<float>(row.scoreX), static_cast<float>(row.y));
    }
}

// ---------------------------------------------------------------------------
// Keyboard

void F_KeyboardCheck(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // Also serves keyboard_check_direct, so the two names give the same answer.
    Result_SetReal(result, IO_KeyboardCheck(QBGetInt32(argc, args, 0)) ? 1 : 0);
}

void F_KeyboardCheckPressed(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // The flag picks the edge: true for keys that went down, false, as in the function below, for
    // keys that came up.
    Result_SetReal(result, IO_KeyEdge(QBGetInt32(argc, args, 0), true) ? 1 : 0);
}

void F_KeyboardCheckReleased(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, IO_KeyEdge(QBGetInt32(argc, args, 0), false) ? 1 : 0);
}

void F_KeyboardKeyPress(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t key = QBGetInt32(argc, args, 0);
    // The press goes into the event queue rather than straight into the key tables. The key number
    // is passed twice, once as the key and once as the value that goes with it.
    IO_QueueKeyEvent(KEY_EVENT_DOWN, key, static_cast<uint32_t>(key));
}

void F_KeyboardKeyRelease(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t key = QBGetInt32(argc, args, 0);
    IO_QueueKeyEvent(KEY_EVENT_UP, key, static_cast<uint32_t>(key));
}

void F_KeyboardSetMap(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // Argument 0 is the key being mapped and argument 1 what it maps to; keyboard_get_map reads by
    // the first of them.
    IO_KeyMapSet(QBGetInt32(argc, args, 0), QBGetInt32(argc, args, 1));
}

void F_KeyboardGetMap(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, IO_KeyMapGet(QBGetInt32(argc, args, 0)));
}

void F_KeyboardUnsetMap(RValue&, CInstance*, CInstance*, int, RValue*) { IO_KeyMapReset(); }

void F_KeyboardClear(RValue&, CInstance*, CInstance*, int argc, RValue* args) { IO_KeyClear(QBGetInt32(argc, args, 0)); }

// Stands behind built-ins that have no effect here, such as the numlock pair. Registering them
// lets scripts that call them keep running; result is left as it was.
void F_Nothing(RValue&, CInstance*, CInstance*, int, RValue*) {}

// ---------------------------------------------------------------------------
// Mouse

void F_MouseCheckButton(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // The three button checks differ only in the table they name. The special codes -1 and 0 are
    // handled in Interaction_MouseCheckDevice.
    Result_SetReal(result, Interaction_MouseCheck(QBGetInt32(argc, args, 0), MouseTable::Held) ? 1 : 0);
}

void F_MouseCheckButtonPressed(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, Interaction_MouseCheck(QBGetInt32(argc, args, 0), MouseTable::Pressed) ? 1 : 0);
}

void F_MouseCheckButtonReleased(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, Interaction_MouseCheck(QBGetInt32(argc, args, 0), MouseTable::Released) ? 1 : 0);
}

// Reads device 0, as the mouse checks do.
void F_MouseWheelUp(RValue& result, CInstance*, CInstance*, int, RValue*) { Result_SetReal(result, IO_WheelUp(0) ? 1 : 0); }
void F_MouseWheelDown(RValue& result, CInstance*, CInstance*, int, RValue*) {
    Result_SetReal(result, IO_WheelDown(0) ? 1 : 0);
}

void F_MouseClear(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t button = QBGetInt32(argc, args, 0);
    // Only -1 stands for all buttons here. Buttons count from 1, so the loop runs up to and
    // including IO_BUTTON_COUNT.
    if (button == -1) {
        for (int32_t b = 1; b <= IO_BUTTON_COUNT; ++b) IO_ButtonClear(b, 0);
    } else {
        IO_ButtonClear(button, 0);
    }
}

// Registered with no arguments while it reads one: a call without it leaves
// the switch as it is.
void F_DeviceMouseDbclickEnable(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // Testing argc first keeps args from being read when there is nothing in it.
    if (argc >= 1) IO_State.doubleClickEnabled = QBGetBool(argc, args, 0);
}

// ---------------------------------------------------------------------------
// Input state and on-screen keyboard

void F_IoClear(RValue&, CInstance*, CInstance*, int, RValue*) { IO_Clear(); }

void F_KeyboardVirtualShow(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t type = QBGetInt32(argc, args, 0);
    const int32_t returnKey = QBGetInt32(argc, args, 1);
    const int32_t capitalisation = QBGetInt32(argc, args, 2);
    const bool predictive = QBGetBool(argc, args, 3);
    // Counts the characters already typed, up to the zero or IO_TEXT_MAX, so an unended buffer
    // isn't read past its limit. A buffer holding c, a, t and then 0 gives 3; the zero is not
    // counted.
    int32_t count = 0;
    while (count < IO_TEXT_MAX && IO_State.keyboardText[count] != 0) ++count;
    // The leading 1 asks for the keyboard to be shown. The current text goes along, so that the
    // on-screen keyboard starts from what was typed before.
    Keyboard_Toggle(1, type, returnKey, capitalisation, predictive, IO_State.keyboardText, count);
}

void F_KeyboardVirtualHide(RValue&, CInstance*, CInstance*, int, RValue*) {
    // The leading 0 asks for it to be hidden; the rest is filler, with no text and a length of 0.
    Keyboard_Toggle(0, 0, 0, 0, false, nullptr, 0);
}

void F_KeyboardVirtualStatus(RValue& result, CInstance*, CInstance*, int, RValue*) {
    Result_SetBool(result, Keyboard_GetStatus());
}

void F_KeyboardVirtualHeight(RValue& result, CInstance*, CInstance*, int, RValue*) {
    Result_SetReal(result, Keyboard_GetHeight());
}

}  // namespace

// ---------------------------------------------------------------------------
// Readings shared with compiled code and tests

const char* Interaction_DeprecationText() { return s_deprecation; }

// The plain mouse built-ins are the first device's case of the check below.
bool Interaction_MouseCheck(int32_t button, MouseTable table) { return Interaction_MouseCheckDevice(0, button, table); }

bool Interaction_MouseCheckDevice(int32_t device, int32_t button, MouseTable table) {
    // An unknown device answers false for every code, including 0: "no button" is not reported as
    // true for a device that isn't there.
    if (device < 0 || device >= IO_DEVICE_COUNT) return false;
    // Binds the table and the device once, so the single-button and all-button paths below read
    // the same source. Anything other than Held or Pressed reads as Released.
    auto entry = [table, device](int32_t b) {
        switch (table) {
            case MouseTable::Held: return IO_ButtonDown(b, device);
            case MouseTable::Pressed: return IO_ButtonPressed(b, device);
            default: return IO_ButtonReleased(b, device);
        }
    };
    if (button >= 1 && button <= IO_BUTTON_COUNT) return entry(button);
    // From here on only the two special codes remain; a number past IO_BUTTON_COUNT or below -1 is
    // simply false.
    if (button != -1 && button != 0) return false;
    bool any = false;
    // Once one button is found, the || stops asking about the others.
    for (int32_t b = 1; b <= IO_BUTTON_COUNT; ++b) any = any || entry(b);
    // -1 means any button and 0 means none. With button 2 held, the Held table gives true for -1
    // and false for 0; with nothing held it is the other way round.
    return button == -1 ? any : !any;
}

void Interaction_HighscoreRows(int32_t x1, int32_t y1, int32_t x2, int32_t y2, float (*textWidth)(const char*),
                               HighscoreRow rows[10]) {
    // Whole-number division, so a remainder is left unused at the bottom: y1 10 and y2 215 give a
    // step of 20 and rows at 10, 30 and so on to 190. If y2 is above y1 the step is negative and
    // the rows run upwards.
    const int32_t step = (y2 - y1) / 10;
    int32_t y = y1;
    for (int32_t position = 1; position <= 10; ++position) {
        // Table positions count from 1 and the array from 0.
        HighscoreRow& row = rows[position - 1];
        // Keeps the pointer and doesn't copy the text, so a row is good only as long as the
        // table's name is. Null becomes an empty literal, which callers can draw without a test.
        row.name = HighScore_GetName(position);
        if (!row.name) row.name = "";
        // Has to come before scoreX, which measures this text.
        std::snprintf(row.score, sizeof row.score, "%d", HighScore_GetValue(position));
        row.nameX = x1;
        // Sets the score flush with the right edge. The width loses its fraction first: x2 300 and
        // a width of 42.5 give 258.
        row.scoreX = x2 - static_cast<int32_t>(textWidth(row.score));
        row.y = y;
        y += step;
    }
}

// ---------------------------------------------------------------------------
// Registration

void Interaction_RegisterBuiltins() {
    // Registering has this side effect: a second call would put the caption back to
    // kRuntimeCaption.
    Window_SetCaption(kRuntimeCaption);
    // The number at the end is the argument count declared for the name. Keep it in step with the
    // highest index the function reads.
    RegisterBuiltinFunction("show_message", F_ShowMessage, 1);
    RegisterBuiltinFunction("show_message_async", F_ShowMessageAsync, 1);
    RegisterBuiltinFunction("show_question", F_ShowQuestion, 1);
    RegisterBuiltinFunction("show_question_async", F_ShowQuestionAsync, 1);
    RegisterBuiltinFunction("show_error", F_ShowError, 2);
    RegisterBuiltinFunction("show_info", F_ShowInfo, 0);
    RegisterBuiltinFunction("load_info", F_LoadInfo, 1);
    RegisterBuiltinFunction("get_string", F_GetString, 2);
    RegisterBuiltinFunction("get_integer", F_GetInteger, 2);
    RegisterBuiltinFunction("get_string_async", F_GetStringAsync, 2);
    // Shares the string version on purpose: both ask through InputQuery_GetString, and the default
    // is turned into text either way.
    RegisterBuiltinFunction("get_integer_async", F_GetStringAsync, 2);
    RegisterBuiltinFunction("get_login_async", F_GetLoginAsync, 2);
    RegisterBuiltinFunction("get_open_filename", F_FileDialog, 2);
    RegisterBuiltinFunction("get_save_filename", F_FileDialog, 2);
    // The ext forms differ only in the count; F_FileDialog takes as many as it is given.
    RegisterBuiltinFunction("get_open_filename_ext", F_FileDialog, 4);
    RegisterBuiltinFunction("get_save_filename_ext", F_FileDialog, 4);
    RegisterBuiltinFunction("highscore_clear", F_HighscoreClear, 0);
    RegisterBuiltinFunction("highscore_add", F_HighscoreAdd, 2);
    RegisterBuiltinFunction("highscore_value", F_HighscoreValue, 1);
    RegisterBuiltinFunction("highscore_name", F_HighscoreName, 1);
    RegisterBuiltinFunction("draw_highscore", F_DrawHighscore, 4);
    RegisterBuiltinFunction("keyboard_check", F_KeyboardCheck, 1);
    RegisterBuiltinFunction("keyboard_check_direct", F_KeyboardCheck, 1);
    RegisterBuiltinFunction("keyboard_check_pressed", F_KeyboardCheckPressed, 1);
    RegisterBuiltinFunction("keyboard_check_released", F_KeyboardCheckReleased, 1);
    RegisterBuiltinFunction("keyboard_key_press", F_KeyboardKeyPress, 1);
    RegisterBuiltinFunction("keyboard_key_release", F_KeyboardKeyRelease, 1);
    RegisterBuiltinFunction("keyboard_set_map", F_KeyboardSetMap, 2);
    RegisterBuiltinFunction("keyboard_get_map", F_KeyboardGetMap, 1);
    RegisterBuiltinFunction("keyboard_unset_map", F_KeyboardUnsetMap, 0);
    RegisterBuiltinFunction("keyboard_clear", F_KeyboardClear, 1);
    RegisterBuiltinFunction("keyboard_get_numlock", F_Nothing, 0);
    RegisterBuiltinFunction("keyboard_set_numlock", F_Nothing, 1);
    RegisterBuiltinFunction("mouse_check_button", F_MouseCheckButton, 1);
    RegisterBuiltinFunction("mouse_check_button_pressed", F_MouseCheckButtonPressed, 1);
    RegisterBuiltinFunction("mouse_check_button_released", F_MouseCheckButtonReleased, 1);
    RegisterBuiltinFunction("mouse_wheel_up", F_MouseWheelUp, 0);
    RegisterBuiltinFunction("mouse_wheel_down", F_MouseWheelDown, 0);
    RegisterBuiltinFunction("mouse_clear", F_MouseClear, 1);
    RegisterBuiltinFunction("device_mouse_dbclick_enable", F_DeviceMouseDbclickEnable, 0);
    RegisterBuiltinFunction("browser_input_capture", F_Nothing, 1);
    RegisterBuiltinFunction("io_clear", F_IoClear, 0);
    RegisterBuiltinFunction("keyboard_virtual_show", F_KeyboardVirtualShow, 4);
    RegisterBuiltinFunction("keyboard_virtual_hide", F_KeyboardVirtualHide, 0);
    RegisterBuiltinFunction("keyboard_virtual_status", F_KeyboardVirtualStatus, 0);
    RegisterBuiltinFunction("keyboard_virtual_height", F_KeyboardVirtualHeight, 0);
    // The gesture built-ins register themselves from here, so callers need only this one function
    // for both sets.
    Gesture_RegisterBuiltins();
}
