// Dialogs on a played-back run: answers from the answers file in queue order,
// completed as the next game step begins, one dialog shown at a time, the
// maps each kind delivers, logins whose
// password holds '#' or whose name is empty, and cancels once the answers run
// out.
#include "Debug/InputQuery.h"

#include "Graphics/Graphics_Window.h"
#include "MainThread.h"
#include "Base/Run_Async.h"
#include "Run/Run_StartUp.h"
#include "Support/Support_Data_StructuresMap.h"
#include "support/TestValues.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

struct Dialogs : ::testing::Test {
    testsupport::TempDir dir{"zentrik-dialogs"};
    std::string playback;
    RunnerOptions saved = g_RunnerOptions;

    void SetUp() override {
        Thread_MarkMainThread();
        playback = (dir / "run.rec").string();
        g_RunnerOptions.playback = true;
        g_RunnerOptions.playbackFile = playback.data();
        g_RunnerOptions.record = false;
        InputQuery_Reset();
    }
    void TearDown() override {
        Async_FreeAll();
        DS_FreeAll();
        InputQuery_Reset();
        g_RunnerOptions.playback = saved.playback;
        g_RunnerOptions.playbackFile = saved.playbackFile;
        g_RunnerOptions.record = saved.record;
        g_RunnerOptions.recordFile = saved.recordFile;
    }
    void Answers(const std::string& lines) { std::ofstream(playback + ".answers", std::ios::binary) << lines; }

    static bool Answered(int32_t id) {
        HTTP_REQ_CONTEXT* record = Async_FindPending(id);
        return record != nullptr && record->m_state == ASYNC_STATE_COMPLETE;
    }
    // Delivers the request's answer in the next step as its event would: the
    // map's keys and values in a readable line, and the subtype.
    static std::string Deliver(int32_t id) {
        InputQuery_ApplyAnswers();
        HTTP_REQ_CONTEXT* record = Async_FindPending(id);
        if (record == nullptr) return "no record";
        int32_t map = -1;
        const int32_t subtype = record->m_pProcess(record, record->m_pUserData, &map);
        std::string line = std::to_string(subtype) + ":";
        for (const char* key : {"id", "result", "value", "username", "password", "status"}) {
            RValue text;
            RValue_InitString(&text, key);
            CHashEntry* entry = DS_MapGet(map)->Find(&text);
            RValue_Free(&text);
            if (entry == nullptr) continue;
            line += std::string(" ") + key + "=";
            if (KindOf(entry->m_value) == KIND_STRING)
                line += std::string("'") + testvalues::TextOf(entry->m_value) + "'";
            else
                line += std::to_string(static_cast<int64_t>(entry->m_value.val));
        }
        DS_MapDestroyIndex(map);
        return line;
    }
};

TEST_F(Dialogs, AnswersComeFromTheFileOneDialogAtATime) {
    Answers("OK\nOK\nNo\n12abc\nabc\tpa#ss\n\tsecret\n");
    const int32_t first = InputQuery_ShowMessage("Title", "one");
    const int32_t second = InputQuery_ShowMessage("Title", "two");
    EXPECT_EQ(InputQuery_CurrentId(), -1);
    // Answered inside the call; the request completes as the next step begins.
    EXPECT_FALSE(Answered(first));
    InputQuery_ApplyAnswers();
    EXPECT_TRUE(Answered(first));
    EXPECT_FALSE(Answered(second));  // shown only once the first is delivered
    EXPECT_EQ(Deliver(first), "63: id=" + std::to_string(first) + " status=0");
    EXPECT_FALSE(Answered(second));  // not in the phase that delivered the first
    InputQuery_ApplyAnswers();
    EXPECT_TRUE(Answered(second));
    EXPECT_EQ(Deliver(second), "63: id=" + std::to_string(second) + " status=0");

    const int32_t question = InputQuery_ShowQuestion("Title", "Sure?");
    EXPECT_EQ(Deliver(question), "63: id=" + std::to_string(question) + " result='0' value=0 status=0");
    const int32_t text = InputQuery_GetString("Title", "Number?", "5");
    EXPECT_EQ(Deliver(text), "63: id=" + std::to_string(text) + " result='12abc' value=12 status=1");
    const int32_t login = InputQuery_GetLogin("abc", "");
    EXPECT_EQ(Deliver(login), "63: id=" + std::to_string(login) + " username='abc' password='pa#ss' status=4");
    // An empty name: the password still comes from after the '#'.
    const int32_t empty = InputQuery_GetLogin("", "");
    EXPECT_EQ(Deliver(empty), "63: id=" + std::to_string(empty) + " username='' password='secret' status=0");

    // No answer left: cancelled.
    const int32_t cancelledText = InputQuery_GetString("Title", "Name?", "");
    EXPECT_EQ(Deliver(cancelledText), "63: id=" + std::to_string(cancelledText) + " result='' value=0 status=0");
    const int32_t cancelledLogin = InputQuery_GetLogin("user", "pw");
    EXPECT_EQ(Deliver(cancelledLogin),
              "63: id=" + std::to_string(cancelledLogin) + " username='' password='' status=0");
    const int32_t cancelledQuestion = InputQuery_ShowQuestion("Title", "Again?");
    EXPECT_EQ(Deliver(cancelledQuestion),
              "63: id=" + std::to_string(cancelledQuestion) + " result='0' value=0 status=0");
}

TEST_F(Dialogs, AnswersForUnknownIdsChangeNothing) {
    Answers("");
    InputQuery_Answer(987654, 1, "x");
    InputQuery_AnswerLogin(-1, 3, "abc#d");
    const int32_t message = InputQuery_ShowMessage("T", "m");
    InputQuery_ApplyAnswers();
    EXPECT_TRUE(Answered(message));
    EXPECT_EQ(Deliver(message), "63: id=" + std::to_string(message) + " status=0");
}

TEST_F(Dialogs, TheDialogBuiltinsPassTheCaptionAsTitle) {
    Answers("Yes\n");
    const int32_t question = InputQuery_ShowQuestion(WindowCaption, "Quit?");
    EXPECT_EQ(Deliver(question), "63: id=" + std::to_string(question) + " result='1' value=1 status=1");
}

}  // namespace
