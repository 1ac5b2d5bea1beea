// The interaction built-ins as tables: key and button specials, the key map,
// a simulated key seen at the next frame's input step, io_clear, the
// deprecation text, the high-score rows, the on-screen keyboard's status
// events, and the input built-in variables.
#include "runtime/Files/Object/ObjectTestSupport.h"

#include "Code/Code_Function.h"
#include "Function/Function_Interaction.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Hash.h"
#include "IO/IO_Keyboard.h"
#include "IO/IO_Main.h"
#include "IO/IO_Touch.h"
#include "Base/Run_Async.h"
#include "Runner/Runner_Form.h"
#include "Support/Support_Data_StructuresMap.h"
#include "Variable/Variable_BuiltIn.h"
#include "runtime/Files/Function/Function_TestCall.h"

#include <cstring>
#include <string>
#include <vector>

namespace objtest {
namespace {

// Input state is global, so it is reset both before and after each test. Results are compared as
// text: strings appear in single quotes, numbers bare, and a raised script error as "error: " and
// its message.
struct Interaction : World {
    void SetUp() override {
        World::SetUp();  // the kit's table holds the interaction built-ins
        // Without views a window pixel maps to a room pixel when both are the same size.
        m_room->m_width = g_WindowWidth;
        m_room->m_height = g_WindowHeight;
        g_Graphics.keepAspect = false;  // no letterbox bars
        IO_Init();
        Touch_Reset();
        Keyboard_Reset();
    }
    void TearDown() override {
        Async_FreeAll();
        DS_FreeAll();
        Touch_Reset();
        IO_Init();
        Keyboard_Reset();
        World::TearDown();
    }
    static std::string Call(const char* name, std::vector<fntest::A> list = {}) { return fntest::CallNamed(name, list); }
    static std::string Read(const char* name) {
        RValue out;
        RValue_SetUndefined(&out);
        // Reads the whole variable instead of one array element. The text is made before the value
        // is freed, since a string result may not outlive it.
        Variable_BuiltIn_Get(nullptr, Variable_BuiltIn_Find(name), ARRAY_INDEX_WHOLE, &out);
        std::string text = fntest::Show(out);
        RValue_Free(&out);
        return text;
    }
    // Takes over the value and frees it after the write, so callers can pass the result of Text or
    // Number directly and must not free it themselves.
    static void Write(const char* name, RValue value) {
        Variable_BuiltIn_Set(nullptr, Variable_BuiltIn_Find(name), ARRAY_INDEX_WHOLE, &value);
        RValue_Free(&value);
    }
    static RValue Text(const char* text) {
        RValue v;
        RValue_SetString(&v, text);
        return v;
    }
    static RValue Number(double n) {
        RValue v;
        v.val = n;
        v.flags = 0;
        v.kind = KIND_NUMBER;
        return v;
    }
};

// Code 1 stands for any key and code 0 for no key, so the two swap answers once a key is down.
// Releases keep theirs, because nothing has been released yet. Codes outside the key range, 300
// and -1, answer 0 throughout.
TEST_F(Interaction, KeyChecksReadTheSpecialCodes) {
    struct Row {
        const char* name;
        int32_t code;
        const char* before;
        const char* after;  // after keyboard_key_press(65) and an input step
    } rows[] = {
        {"keyboard_check", 1, "0", "1"},          {"keyboard_check", 0, "1", "0"},
        {"keyboard_check", 65, "0", "1"},         {"keyboard_check_direct", 65, "0", "1"},
        {"keyboard_check_pressed", 1, "0", "1"},  {"keyboard_check_pressed", 0, "1", "0"},
        {"keyboard_check_pressed", 65, "0", "1"}, {"keyboard_check_released", 1, "0", "0"},
        {"keyboard_check_released", 0, "1", "1"}, {"keyboard_check", 300, "0", "0"},
        {"keyboard_check", -1, "0", "0"},
    };
    for (const Row& row : rows) EXPECT_EQ(Call(row.name, {row.code}), row.before) << row.name << " " << row.code;
    Call("keyboard_key_press", {65});
    // A simulated press is only queued: until IO_Update runs, even keyboard_check_direct still
    // answers 0.
    for (const Row& row : rows) EXPECT_EQ(Call(row.name, {row.code}), row.before) << "not before the step";
    IO_Update();
    for (const Row& row : rows) EXPECT_EQ(Call(row.name, {row.code}), row.after) << row.name << " " << row.code;
    // The release waits for an input step in the same way.
    Call("keyboard_key_release", {65});
    IO_Update();
    EXPECT_EQ(Call("keyboard_check_released", {65}), "1");
    EXPECT_EQ(Read("keyboard_string"), "'A'");  // the key's code as its character, typed once
}

// A mapped key arrives as its target: with 65 mapped to 66, pressing 65 sets 66 and leaves 65 up.
// Codes outside the key range, 300 and -3, map to themselves.
TEST_F(Interaction, TheKeyMapAndKeyboardClear) {
    Call("keyboard_set_map", {65, 66});
    EXPECT_EQ(Call("keyboard_get_map", {65}), "66");
    EXPECT_EQ(Call("keyboard_get_map", {300}), "300");
    EXPECT_EQ(Call("keyboard_get_map", {-3}), "-3");
    Call("keyboard_key_press", {65});
    IO_Update();
    EXPECT_EQ(Call("keyboard_check", {66}), "1");
    EXPECT_EQ(Call("keyboard_check", {65}), "0");
    Call("keyboard_clear", {66});
    // A code outside the key range must be tolerated here too.
    Call("keyboard_clear", {-1});
    EXPECT_EQ(Call("keyboard_check", {66}), "0");
    Call("keyboard_unset_map", {});
    EXPECT_EQ(Call("keyboard_get_map", {65}), "65");
}

// Button -1 stands for any button and 0 for none, unlike the keyboard, where 1 means any key.
// Button 6 is out of range and answers 0.
TEST_F(Interaction, MouseChecksReadDeviceZeroWithTheSpecialButtons) {
    IO_State.deviceState[0] = 2;  // button 2 held on device 0
    // Device 1 holds button 1, yet mouse_check_button with 1 answers 0 below, because the
    // built-ins read device 0.
    IO_State.deviceState[1] = 1;
    IO_Update();
    struct Row {
        const char* name;
        int32_t button;
        const char* read;
    } rows[] = {
        {"mouse_check_button", -1, "1"},         {"mouse_check_button", 0, "0"},
        {"mouse_check_button", 2, "1"},          {"mouse_check_button", 1, "0"},
        {"mouse_check_button", 6, "0"},          {"mouse_check_button_pressed", -1, "1"},
        {"mouse_check_button_released", 0, "1"}, {"mouse_check_button_released", -1, "0"},
    };
    for (const Row& row : rows) EXPECT_EQ(Call(row.name, {row.button}), row.read) << row.name << " " << row.button;
    Call("mouse_clear", {-1});
    EXPECT_EQ(Call("mouse_check_button", {-1}), "0");
    EXPECT_TRUE(IO_ButtonDown(1, 1));  // other devices keep theirs
    // A negative accumulator is a turn downwards: down answers 1 and up answers 0, joined as "10".
    IO_State.wheelAccumulator = -1.0f;
    IO_Update();
    EXPECT_EQ(Call("mouse_wheel_down", {}) + Call("mouse_wheel_up", {}), "10");
    Call("device_mouse_dbclick_enable", {0});
    EXPECT_FALSE(IO_State.doubleClickEnabled);
}

// Each row's effect on input is seen through keyboard_string, which is either emptied or still
// "typed". The asynchronous forms differ among themselves: show_message_async and
// show_question_async clear it, while get_string_async and get_login_async do not.
TEST_F(Interaction, DialogsAndIoClearClearTheInputState) {
    struct Row {
        const char* name;
        std::vector<fntest::A> args;
        const char* result;
        bool clears;
    } rows[] = {
        {"show_message", {"hi"}, "undefined", true},
        {"show_message_async", {3}, "", true},
        {"show_question_async", {"sure?"}, "", true},
        {"get_string_async", {"name?", "x"}, "", false},
        {"get_login_async", {"me", "pw"}, "", false},
        {"get_open_filename", {"*.txt", "a"}, "''", true},
        {"get_save_filename_ext", {"", "", "", ""}, "''", true},
        {"show_info", {}, "undefined", true},
        {"load_info", {"x"}, "0", false},
        {"io_clear", {}, "undefined", true},
    };
    for (const Row& row : rows) {
        // Set again for each row, since a clearing row before it has emptied the string.
        IO_SetKeyboardString("typed");
        const std::string result = Call(row.name, row.args);
        // An empty expected result marks a request id, whose value is not fixed; it is only
        // checked to be something other than undefined.
        if (row.result[0]) EXPECT_EQ(result, row.result) << row.name;
        else EXPECT_NE(result, "undefined") << row.name << " answers a request id";
        EXPECT_EQ(Read("keyboard_string"), row.clears ? "''" : "'typed'") << row.name;
    }
    // show_error raises its text as a script error even with 0 as its second argument.
    EXPECT_EQ(Call("show_error", {"bad thing", 0}), "error: bad thing");
}

// The text describes the latest deprecated call, so the second call replaces the first one's. The
// suggested name is the called name with _async added, and the call's arguments do not appear in
// it.
TEST_F(Interaction, TheDeprecationTextNamesTheAsynchronousForm) {
    Call("show_message", {"ignored"});
    EXPECT_STREQ(Interaction_DeprecationText(),
                 "'show_message' has been deprecated on this platform.\nPlease use 'show_message_async' instead.");
    Call("get_integer", {"a", 1});
    EXPECT_STREQ(Interaction_DeprecationText(),
                 "'get_integer' has been deprecated on this platform.\nPlease use 'get_integer_async' instead.");
}

// Places count from 1 and run from the highest score down: bob, ann, cy, then <nobody> with 0 for
// an empty place.
TEST_F(Interaction, HighscoreRowsStepDownAndAlignTheScoresRight) {
    Call("highscore_clear", {});
    Call("highscore_add", {"ann", 50});
    Call("highscore_add", {"bob", 700});
    Call("highscore_add", {"cy", 50});  // equal scores go below
    EXPECT_EQ(Call("highscore_name", {1}) + Call("highscore_name", {3}) + Call("highscore_name", {4}),
              "'bob''cy''<nobody>'");
    EXPECT_EQ(Call("highscore_value", {2}), "50");
    HighscoreRow rows[10];
    // The width callback counts 8 pixels per character, so the result needs no font. Ten rows
    // between 20 and 120 lie 10 apart, which puts row 9 at 110. Scores end at 200: "700" is 24
    // wide and starts at 176, "50" at 184 and "0" at 192.
    Interaction_HighscoreRows(10, 20, 200, 120, [](const char* text) { return 8.0f * static_cast<float>(std::strlen(text)); },
                              rows);
    struct Expected {
        int32_t row, y, scoreX;
        const char* name;
        const char* score;
    } expected[] = {{0, 20, 176, "bob", "700"}, {1, 30, 184, "ann", "50"}, {2, 40, 184, "cy", "50"},
                    {3, 50, 192, "<nobody>", "0"}, {9, 110, 192, "<nobody>", "0"}};
    for (const Expected& e : expected) {
        const HighscoreRow& row = rows[e.row];
        EXPECT_EQ(row.nameX, 10) << e.row;
        EXPECT_EQ(row.y, e.y) << e.row;
        EXPECT_EQ(row.scoreX, e.scoreX) << e.row;
        EXPECT_STREQ(row.name, e.name) << e.row;
        EXPECT_STREQ(row.score, e.score) << e.row;
    }
}

// The status built-ins change at once, while the events wait in a queue: showing and hiding the
// keyboard leaves four events, which the listener receives in order.
TEST_F(Interaction, TheOnScreenKeyboardReportsItsStatusAsSystemEvents) {
    Pack::Object object;
    object.name = "o_Listener";
    object.events = {Event(EVENT_OTHER, 75, CodeA())};
    ASSERT_TRUE(LoadObjects({object}));
    ObjectLists();
    Place(0);
    std::vector<std::string> seen;
    // The map is looked up inside the event, through the global index that names it at that
    // moment. A failed assert leaves only this hook, not the test; the missing entry in seen then
    // fails the final comparison.
    m_hooks[0] = [&seen](CInstance*, CInstance*) {
        CDS_Map* map = DS_MapGet(g_AsyncLoadMapIndex);
        ASSERT_NE(map, nullptr);
        RValue key;
        RValue_InitString(&key, "keyboard_status");
        CHashEntry* status = map->Find(&key);
        RValue_Free(&key);
        RValue_InitString(&key, "screen_height");
        CHashEntry* height = map->Find(&key);
        RValue_Free(&key);
        ASSERT_TRUE(status && height);
        seen.push_back(fntest::Show(status->m_value) + " " + fntest::Show(height->m_value));
    };
    Call("keyboard_virtual_show", {0, 0, 0, 1});
    EXPECT_EQ(Call("keyboard_virtual_status", {}), "true");
    EXPECT_EQ(Call("keyboard_virtual_height", {}), "0");
    Call("keyboard_virtual_hide", {});
    EXPECT_EQ(Call("keyboard_virtual_status", {}), "false");
    // A single call delivers all four queued events.
    HandleAsync();
    EXPECT_EQ(seen, (std::vector<std::string>{"'showing' 0", "'visible' 0", "'hiding' 0", "'hidden' 0"}));
}

TEST_F(Interaction, InputVariablesReadAndWriteTheInputState) {
    // The room has the window's size and no bars, so 40, 50 reads back unchanged. The move of
    // device 1 must not show in mouse_x and mouse_y.
    IO_UpdateMousePos(0, 40, 50);
    IO_UpdateMousePos(1, 7, 8);
    EXPECT_EQ(Read("mouse_x") + " " + Read("mouse_y"), "40 50");
    Write("mouse_button", Number(2));
    // Button 6 is out of range and is not taken, so mouse_lastbutton reads 0.
    Write("mouse_lastbutton", Number(6));
    EXPECT_EQ(Read("mouse_button") + " " + Read("mouse_lastbutton"), "2 0");
    Write("keyboard_key", Number(300));
    Write("keyboard_key", Number(65));
    Write("keyboard_lastkey", Number(70));
    EXPECT_EQ(Read("keyboard_key") + " " + Read("keyboard_lastkey"), "65 70");
    // Only the first character is kept, and writing an empty string leaves the previous one in
    // place.
    Write("keyboard_lastchar", Text("xyz"));
    EXPECT_EQ(Read("keyboard_lastchar"), "'x'");
    Write("keyboard_lastchar", Text(""));
    EXPECT_EQ(Read("keyboard_lastchar"), "'x'");
    // The escape \xa9 ends because "l" is not a hex digit; a letter from a to f in its place would
    // be read as part of the escape.
    Write("keyboard_string", Text("h\xc3\xa9llo"));
    EXPECT_EQ(Read("keyboard_string"), "'h\xc3\xa9llo'");
    // A number is not converted to text: the string becomes empty, not "5".
    Write("keyboard_string", Number(5));
    EXPECT_EQ(Read("keyboard_string"), "''");
    // The event carries character 0xE9 with key code 0, and it reads back as the two UTF-8 bytes
    // C3 A9.
    IO_QueueKeyEvent(KEY_EVENT_DOWN, 0, 0xE9);
    IO_Update();
    EXPECT_EQ(Read("keyboard_lastchar"), "'\xc3\xa9'");
}

}  // namespace
}  // namespace objtest
