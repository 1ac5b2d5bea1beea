/*
 * Looks built-in variables up by name, reads and writes them through the get and set calls, and
 * compares the results as text. The fixture registers the variables before each test and frees
 * them afterwards. Its read and write helpers turn a raised QBZKCException into an "error: ..."
 * string, so values and failures are checked in the same way. Some tests point globals at objects
 * on their own stack, and those pointers must be reset before they can be used again, either at
 * the end of the test or in TearDown.
 */
#include "Variable/Variable_Global.h"
#include "Script/Script_Main.h"

#include "Base/Code_Value.h"
#include "Base/VM_ExecError.h"
#include "Code/VM_ExecException.h"
#include "Base/GameFile.h"
#include "Base/LoadSave.h"
#include "MainThread.h"
#include "Timing.h"
#include "Room/Room_Types.h"
#include "Variable/Variable_BuiltIn.h"
#include "support/BuiltinCall.h"
#include "runtime/Files/Function/Function_TestCall.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using testvalues::rv::Number;

namespace {

struct GlobalVariables : ::testing::Test {
    // Copied while the fixture is constructed, before SetUp and the test body, so TearDown can
    // undo whatever the test wrote to the run state.
    RunState savedState = g_RunState;

    void SetUp() override {
        Thread_MarkMainThread();
        g_SilentErrors = 0;
        Variable_BuiltIn_Init();
    }
    void TearDown() override {
        Variable_BuiltIn_Free();
        g_RunState = savedState;
        g_pScriptArguments = nullptr;
        g_ScriptArgumentCount = 0;
    }
    static int32_t Index(const char* name) {
        int32_t index = Variable_BuiltIn_Find(name);
        // A miss is recorded as a failure but the index is still returned: an ASSERT cannot be
        // used in a function that returns a value.
        EXPECT_GE(index, g_BuiltinVariableFirstGlobal) << name;
        return index;
    }
    static std::string Read(const char* name, int32_t element = ARRAY_INDEX_WHOLE) {
        RValue out;
        // Must hold a valid value before the get, because RValue_Free below also runs when the get
        // throws without having written a result.
        RValue_SetUndefined(&out);
        std::string text;
        try {
            Variable_BuiltIn_Get(nullptr, Index(name), element, &out);
            text = fntest::Show(out);
        } catch (const QBZKCException& e) {
            text = std::string("error: ") + e.Message();
        }
        RValue_Free(&out);
        return text;
    }
    // An empty result only means that nothing was thrown. A write can be ignored silently, so
    // callers read the variable back to see what was stored.
    static std::string Write(const char* name, RValue value) {
        try {
            Variable_BuiltIn_Set(nullptr, Index(name), ARRAY_INDEX_WHOLE, &value);
        } catch (const QBZKCException& e) {
            return std::string("error: ") + e.Message();
        }
        return "";
    }
};

}  // namespace

TEST_F(GlobalVariables, AreRegisteredAfterTheInstanceVariablesInOrder) {
    EXPECT_EQ(Variable_BuiltIn_Find("argument_relative"), g_BuiltinVariableFirstGlobal);
    EXPECT_EQ(Variable_BuiltIn_Find("argument15") - Variable_BuiltIn_Find("argument0"), 15);
    // The platform's six read-only variables come last, then the six of the
    // rollback layer and the two of the wallpaper link.
    EXPECT_EQ(Variable_BuiltIn_Find("os_type"), Variable_BuiltIn_Find("audio_bus_main") + 1);
    // Eight variables follow this one, six of the rollback layer and two of the wallpaper link,
    // which puts it at count - 9.
    EXPECT_EQ(Variable_BuiltIn_Find("browser_height"), g_BuiltinVariableCount - 9);
    EXPECT_EQ(Variable_BuiltIn_Find("rollback_current_frame"), g_BuiltinVariableCount - 8);
    EXPECT_EQ(Variable_BuiltIn_Find("rollback_api_server"), g_BuiltinVariableCount - 3);
    EXPECT_EQ(Variable_BuiltIn_Find("wallpaper_config"), g_BuiltinVariableCount - 2);
    EXPECT_EQ(Variable_BuiltIn_Find("wallpaper_subscription_data"), g_BuiltinVariableCount - 1);
    EXPECT_FALSE(g_BuiltinVariables[Index("wallpaper_config")].m_canSet);
    EXPECT_FALSE(g_BuiltinVariables[Index("instance_count")].m_canSet);
    EXPECT_TRUE(g_BuiltinVariables[Index("score")].m_canSet);
}

TEST_F(GlobalVariables, WritesStoreWhatTheirRulesSay) {
    struct Row {
        const char* name;
        double written;
        const char* read;
    } rows[] = {
        {"score", 2.5, "2"},           {"score", 3.5, "4"},          {"lives", 3, "3"},
        {"health", 0.4, "0.4"},        {"transition_kind", 5, "0"},  {"transition_steps", 9, "0"},
        {"mouse_button", 3, "3"},      {"mouse_button", 6, "3"},     {"keyboard_key", 65, "65"},
        {"keyboard_key", 300, "65"},   {"cursor_sprite", 4, "4"},    {"show_score", 1, "1"},
        {"error_occurred", 0.5, "1"}, {"error_occurred", 0.4, "0"},
    };
    // The rows build on each other: mouse_button 6 and keyboard_key 300 are ignored, so the reads
    // still give the 3 and 65 of the rows before. Score rounds halves to the even neighbour (2.5
    // to 2, 3.5 to 4), while health keeps its fraction.
    for (const Row& row : rows) {
        EXPECT_EQ(Write(row.name, Number(row.written)), "") << row.name;
        EXPECT_EQ(Read(row.name), row.read) << row.name << " = " << row.written;
    }
    EXPECT_TRUE(g_RunState.showScoreSet);
    EXPECT_EQ(Write("room_speed", Number(0)), "error: Trying to set the room speed to a value <= 0.");
}

TEST_F(GlobalVariables, ConstantsAndRoomlessReads) {
    EXPECT_EQ(Read("undefined"), "undefined");
    EXPECT_EQ(Read("pointer_null"), "ptr");
    EXPECT_EQ(Read("infinity"), "inf");
    RValue nan;
    RValue_SetUndefined(&nan);
    // Read directly instead of as text, since the check needs the double itself: NaN compares
    // unequal even to itself.
    Variable_BuiltIn_Get(nullptr, Index("NaN"), ARRAY_INDEX_WHOLE, &nan);
    EXPECT_TRUE(std::isnan(nan.val));
    // The reads below depend on there being no room, so the test stops here if one is set.
    ASSERT_EQ(Run_Room, nullptr);
    EXPECT_EQ(Read("instance_count"), "-1");
    EXPECT_EQ(Read("instance_id", 0), "-4");
    EXPECT_EQ(Read("room_width"), "-1");
    EXPECT_EQ(Read("view_xview", 9), "-1");
    EXPECT_EQ(Read("room_caption"), "''");
    std::string save = Read("game_save_id");
    // The folder differs between machines, so only its end is checked: the slash and the closing
    // quote added by the text form.
    EXPECT_EQ(save.substr(save.size() - 2), "/'");
    std::string work = Read("working_directory");
    EXPECT_EQ(work.substr(work.size() - 2), "/'");
    // The folder the game file was loaded from.
    char* savedWorking = g_pWorkingDirectory;
    char folder[] = "/data/games/";
    g_pWorkingDirectory = folder;
    EXPECT_EQ(Read("working_directory"), "'/data/games/'");
    // TearDown does not restore this pointer, and the array it points to ends with the test.
    g_pWorkingDirectory = savedWorking;
}

TEST_F(GlobalVariables, TemporaryAndCacheFoldersAreTheFileLayers) {
    // Removes any temporary folder left from earlier, so that the variable starts out undefined.
    File_Shutdown();
    EXPECT_EQ(Read("temp_directory"), "undefined");
    File_CreateTempDirectory();
    // Building a std::string from a null pointer is undefined, so a missing folder has to end the
    // test here.
    ASSERT_NE(File_GetTempDirectory(), nullptr);
    EXPECT_EQ(Read("temp_directory"), std::string("'") + File_GetTempDirectory() + "'");
    File_Shutdown();
    const char* cache = File_GetCacheDirectory();
    EXPECT_EQ(Read("cache_directory"), cache != nullptr ? std::string("'") + cache + "'" : "undefined");
}

TEST_F(GlobalVariables, ViewsAndRoomFieldsFollowTheCurrentRoom) {
    CRoom room;
    Run_Room = &room;
    Write("room_width", Number(640.4));
    // Room sizes are stored whole, whereas the view position below keeps its fraction.
    EXPECT_EQ(Read("room_width"), "640");
    Write("view_xview", Number(12.5));
    EXPECT_EQ(Read("view_xview"), "12.5");
    EXPECT_EQ(Read("view_xview", 9), "12.5");  // any other index selects view 0
    Write("room_persistent", Number(1));
    EXPECT_TRUE(room.m_persistent);
    EXPECT_EQ(Read("instance_count"), "0");
    EXPECT_EQ(Read("instance_id", -1), "-4");
    Run_Room = nullptr;
}

TEST_F(GlobalVariables, ArgumentsOfTheRunningScript) {
    RValue args[3] = {Number(10), Number(20), Number(30)};
    g_pScriptArguments = args;
    g_ScriptArgumentCount = 3;
    EXPECT_EQ(Read("argument_count"), "3");
    EXPECT_EQ(Read("argument1"), "20");
    // Past the count, a numbered argument reads as undefined, but indexing the argument array at
    // the same position raises an error.
    EXPECT_EQ(Read("argument3"), "undefined");
    EXPECT_EQ(Read("argument", 2), "30");
    EXPECT_EQ(Read("argument", 3), "error: illegal access of argument, argument is not provided to script");
    EXPECT_EQ(Write("argument0", Number(11)), "");
    // The write lands in the caller's array, not in a copy.
    EXPECT_EQ(args[0].val, 11);
}

namespace {
int64_t g_fakeMicros = 0;
int64_t FakeClock() { return g_fakeMicros; }
}  // namespace

TEST_F(GlobalVariables, CurrentTimeCountsWholeMillisecondsOfTheTimeBase) {
    g_fakeMicros = 5'000'000;
    Timing_SetClock(&FakeClock);
    EXPECT_EQ(Read("current_time"), "0");
    g_fakeMicros += 250'999;
    // 250,999 microseconds after the first read are 250.999 ms, which is cut to 250 and not
    // rounded up.
    EXPECT_EQ(Read("current_time"), "250");
    // TearDown leaves the clock alone, so the fake one is removed here.
    Timing_SetClock(nullptr);
}
