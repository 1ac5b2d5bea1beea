// The in-window text input and login dialogs on llvmpipe, driven by SDL
// events through the window's input: typed text and Enter answer them, the
// dialog shows over the frame without a title and takes the keyboard from
// the game while it edits, a recording writes the answers given and plays
// back to them, and without window dialogs they are still answered from the
// answers file.
#include "Debug/InputQuery.h"
#include "Debug/InputQueryWindow.h"

#include "Debug/Debug_Overlay.h"
#include "IO/IO_Main.h"
#include "IO/IO_Touch.h"
#include "MainThread.h"
#include "Platform_Input.h"
#include "Base/Run_Async.h"
#include "Run/Run_StartUp.h"
#include "Support/Support_Data_StructuresMap.h"
#include "support/GLDevice.h"
#include "support/TestValues.h"
#include "support/TempDir.h"

#include <SDL.h>
#include <imgui_internal.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

SDL_Event Key(SDL_Scancode scancode, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = scancode;
    return e;
}
SDL_Event Text(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, text, sizeof e.text.text - 1);
    return e;
}

class WindowDialogs : public GLDeviceTest {
protected:
    testsupport::TempDir dir{"zentrik-windialogs"};
    std::string record;
    RunnerOptions saved = g_RunnerOptions;

    void SetUp() override {
        GLDeviceTest::SetUp();
        Thread_MarkMainThread();
        record = (dir / "run.rec").string();
        g_RunnerOptions.playback = false;
        g_RunnerOptions.record = true;
        g_RunnerOptions.recordFile = record.data();
        InputQuery_Reset();
        InputQuery_SetWindowDialogs(true);
        IO_Init();
        Input_Init();
        GR_Clear(0xFF000000u, 0, 7, 1.0f);
    }
    void TearDown() override {
        InputQuery_SetWindowDialogs(false);
        Async_FreeAll();
        DS_FreeAll();
        InputQuery_Reset();
        IO_Init();
        g_RunnerOptions.playback = saved.playback;
        g_RunnerOptions.playbackFile = saved.playbackFile;
        g_RunnerOptions.record = saved.record;
        g_RunnerOptions.recordFile = saved.recordFile;
        GLDeviceTest::TearDown();
    }

    // One tick: the pump's events, then a frame with the overlay around the input step.
    static void Frame(std::vector<SDL_Event> events = {}) {
        if (!events.empty()) Input_HandleEvents(events.data(), events.size());
        Touch_Poll();
        DebugOverlay_BeginFrame();
        IO_Update();
        DebugOverlay_EndFrame();
    }
    static void Type(const char* text) {
        for (const char* c = text; *c; ++c) {
            const char one[2] = {*c, 0};
            Frame({Text(one)});
        }
    }
    static void Press(SDL_Scancode scancode) {
        Frame({Key(scancode, true)});
        Frame({Key(scancode, false)});
    }

    static bool Answered(int32_t id) {
        HTTP_REQ_CONTEXT* r = Async_FindPending(id);
        return r != nullptr && r->m_state == ASYNC_STATE_COMPLETE;
    }
    // The height of the dialog window's title bar; -1 when no dialog was drawn.
    static float DialogTitleBar() {
        const ImGuiWindow* window = ImGui::FindWindowByName("###ZentrikDialog");
        return window != nullptr ? window->TitleBarHeight() : -1.0f;
    }
    static std::string Deliver(int32_t id) {
        InputQuery_ApplyAnswers();
        HTTP_REQ_CONTEXT* r = Async_FindPending(id);
        if (r == nullptr) return "no record";
        int32_t map = -1;
        r->m_pProcess(r, r->m_pUserData, &map);
        std::string line;
        for (const char* key : {"result", "value", "username", "password", "status"}) {
            RValue text;
            RValue_InitString(&text, key);
            CHashEntry* entry = DS_MapGet(map)->Find(&text);
            RValue_Free(&text);
            if (entry == nullptr) continue;
            line += std::string(line.empty() ? "" : " ") + key + "=";
            if (KindOf(entry->m_value) == KIND_STRING) line += std::string("'") + testvalues::TextOf(entry->m_value) + "'";
            else line += std::to_string(static_cast<int64_t>(entry->m_value.val));
        }
        DS_MapDestroyIndex(map);
        return line;
    }
    std::string Recorded() const {
        std::ifstream in(record + ".answers", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Plays the recording back: its answers file answers from now on.
    void Replay() {
        g_RunnerOptions.record = false;
        g_RunnerOptions.playback = true;
        g_RunnerOptions.playbackFile = record.data();
        InputQuery_Reset();
    }
};

TEST_F(WindowDialogs, TypedTextAndEnterAnswerTheTextDialog) {
    const int32_t id = InputQuery_GetString("Title", "Number?", "5");
    EXPECT_EQ(InputQueryWindow_ShownId(), id);
    EXPECT_EQ(InputQuery_CurrentId(), id);
    Frame();
    Frame();
    EXPECT_FALSE(Answered(id));
    EXPECT_EQ(DialogTitleBar(), 0.0f);  // the prompt is its top line
    // The dialog is drawn in the middle of the window over the game.
    EXPECT_NE(gltest::GLPixel(320, 240) & 0xFFFFFFu, 0u);
    EXPECT_EQ(gltest::GLPixel(5, 5) & 0xFFFFFFu, 0u);

    Press(SDL_SCANCODE_BACKSPACE);
    Type("12abc");
    // The field has the keyboard: the game saw none of the typing.
    EXPECT_TRUE(DebugOverlay_WantsKeyboard());
    EXPECT_FALSE(IO_KeyPressed('A'));
    EXPECT_EQ(IO_GetLastKey(), 0);
    Press(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(Answered(id));
    EXPECT_EQ(InputQuery_CurrentId(), -1);
    EXPECT_EQ(InputQueryWindow_ShownId(), -1);
    EXPECT_EQ(Deliver(id), "result='12abc' value=12 status=1");
    EXPECT_EQ(Recorded(), "12abc\n");
    // Taken down: nothing is drawn over the next frame.
    GR_Clear(0xFF000000u, 0, 7, 1.0f);
    Frame();
    EXPECT_EQ(gltest::GLPixel(320, 240) & 0xFFFFFFu, 0u);
}

TEST_F(WindowDialogs, TheLoginDialogJoinsNameAndPasswordAndShowsTheNextDialogAfterDelivery) {
    const int32_t login = InputQuery_GetLogin("abc", "pa#");
    const int32_t text = InputQuery_GetString("Title", "Name?", "");
    EXPECT_EQ(InputQueryWindow_ShownId(), login);
    Frame();
    Frame();
    EXPECT_EQ(DialogTitleBar(), 0.0f);
    // The user name's field has the keyboard with its text selected: typing replaces it.
    Type("ss");
    Press(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(Answered(login));
    EXPECT_FALSE(Answered(text));
    EXPECT_EQ(Deliver(login), "username='ss' password='pa#' status=3");
    // The next dialog comes once the answer is delivered.
    EXPECT_EQ(InputQueryWindow_ShownId(), text);
    Frame();
    Frame();
    Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(Deliver(text), "result='' value=0 status=1");
    EXPECT_EQ(Recorded(), "ss\tpa#\n\n");
}

TEST_F(WindowDialogs, TypedTextsPlayBackAsTheTextsTyped) {
    // A typed "Cancel" is text, not the cancel line; so is a leading "=".
    const char* typed[] = {"Cancel", "=5"};
    for (const char* text : typed) {
        const int32_t id = InputQuery_GetString("Title", "Name?", "");
        Frame();
        Frame();
        Type(text);
        Press(SDL_SCANCODE_RETURN);
        EXPECT_EQ(Deliver(id), std::string("result='") + text + "' value=0 status=1");
    }
    EXPECT_EQ(Recorded(), "=Cancel\n==5\n");
    Replay();
    for (const char* text : typed)
        EXPECT_EQ(Deliver(InputQuery_GetString("Title", "Name?", "")), std::string("result='") + text + "' value=0 status=1");
}

TEST_F(WindowDialogs, ARecordingHasALineForEveryAnswerAndPlaysBackInStep) {
    // No desktop box here: the message is answered at once, the file dialog
    // with an empty name, the text in the window.
    EXPECT_EQ(Deliver(InputQuery_ShowMessage("Title", "Hello")), "status=0");
    EXPECT_EQ(InputQuery_FileAnswer(), "");
    const int32_t text = InputQuery_GetString("Title", "Name?", "");
    Frame();
    Frame();
    Type("abc");
    Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(Deliver(text), "result='abc' value=0 status=1");
    EXPECT_EQ(Recorded(), "OK\n\nabc\n");
    Replay();
    EXPECT_EQ(Deliver(InputQuery_ShowMessage("Title", "Hello")), "status=0");
    EXPECT_EQ(InputQuery_FileAnswer(), "");
    EXPECT_EQ(Deliver(InputQuery_GetString("Title", "Name?", "")), "result='abc' value=0 status=1");
}

TEST_F(WindowDialogs, WithoutWindowDialogsTheAnswersFileAnswers) {
    InputQuery_SetWindowDialogs(false);
    const int32_t id = InputQuery_GetString("Title", "Name?", "x");
    EXPECT_EQ(InputQueryWindow_ShownId(), -1);
    InputQuery_ApplyAnswers();
    ASSERT_TRUE(Answered(id));
    EXPECT_EQ(Deliver(id), "result='' value=0 status=0");
}

}  // namespace
