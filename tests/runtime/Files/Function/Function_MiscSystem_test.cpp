/*
 * Runs the system-side built-ins by name through the table that the fixture fills, and compares
 * their answers, error texts and effects on runtime globals. A call goes from RunNamed or
 * CallNamed to the table row and on to the built-in; RunNamed also turns a thrown error into text.
 * Several tests write process-wide state such as the frame rate, the collector settings or the
 * runner options, so they save it first and put it back at the end. Structs that a built-in
 * returns are adopted, and the fixture frees them in TearDown.
 */
#include "Function/Function_MiscSystem.h"
#include "Function/Quibo_Functions.h"

#include "runtime/Files/Function/Function_MiscTest.h"

#include "Code/VM_ExecGC.h"
#include "Base/Debug_Console.h"
#include "Base/GameFile.h"
#include "Instance/Instance_Types.h"
#include "Base/Run_Main.h"
#include "MemoryManager.h"
#include "Run/Run_StartUp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using fntest::A;
using misctest::MiscBuiltins;

namespace {

std::vector<std::string> g_Lines;
void Hook(const char* text) { g_Lines.emplace_back(text); }

// Collects console output in g_Lines for as long as it lives. The old hook is saved by the member
// initialiser, which runs before the constructor body replaces it.
struct ConsoleCapture {
    ConsoleOutputHookFn saved = ConsoleOutputHook;
    ConsoleCapture() {
        g_Lines.clear();
        ConsoleOutputHook = Hook;
        // A sink that drops its text, so g_Lines is filled through ConsoleOutputHook alone.
        Console_SetSystemLog([](const char*) {});
    }
    ~ConsoleCapture() {
        ConsoleOutputHook = saved;
        Console_SetSystemLog(nullptr);
    }
};

}  // namespace

// The fixture empties the table before registering, so the count and positions here are those of
// this one registrar. Row 111 is the last of 112.
TEST_F(MiscBuiltins, TheRegistrarAddsItsRowsInOrder) {
    EXPECT_EQ(g_BuiltinFunctionCount, 112);
    EXPECT_STREQ(g_BuiltinFunctions[0].m_name, "event_inherited");
    EXPECT_STREQ(g_BuiltinFunctions[21].m_name, "alarm_set");
    EXPECT_STREQ(g_BuiltinFunctions[111].m_name, "extension_get_option_value");
    // The built-in works with or without a depth argument, so its row carries -1 instead of a
    // fixed count.
    EXPECT_EQ(g_BuiltinFunctions[RowOf("variable_clone")].m_argCount, -1);
    // Two script names lead to one function, so a change to it shows under both.
    EXPECT_EQ(g_BuiltinFunctions[RowOf("struct_get")].m_function, g_BuiltinFunctions[RowOf("variable_instance_get")].m_function);
    EXPECT_EQ(RunNamed("gif_open", {20}), "error: gif_open: must specify dimensions for gif");
    EXPECT_EQ(g_BuiltinFunctions[RowOf("clipboard_get_text")].m_function, &F_ClipboardGetText);
    EXPECT_EQ(RunNamed("window_handle", {}), "undefined");
}

TEST_F(MiscBuiltins, HeaderBit12WithholdsTheExternalBuiltins) {
    // SetUp has already registered the rows once. They are dropped so that the count below covers
    // the second registration only.
    FreeBuiltinFunctions();
    // The registrar looks at the flag while it runs, so it must be set before the call and can be
    // cleared straight after. Three rows fall away: 112 - 3 = 109.
    g_NoNativeExtensions = true;
    Misc_InitFunctions();
    g_NoNativeExtensions = false;
    EXPECT_EQ(g_BuiltinFunctionCount, 109);
    int id = 0;
    for (const char* name : {"external_define", "external_call", "external_free"})
        EXPECT_FALSE(FindFunctionId(name, &id)) << name;
    // A function id is its row number, so ids after the withheld rows depend on the flag.
    EXPECT_STREQ(g_BuiltinFunctions[5].m_name, "window_handle");
}

TEST_F(MiscBuiltins, AlarmsAreReadAndSetOnTheCallingInstanceOnly) {
    // Not among the fixture's own objects, so the test deletes it itself.
    auto* instance = new CInstance(100123, 0, false, 0.0f, 0.0f);
    // Alarms run from 0 to 11. For 12 and -1 the set has no effect and the read answers -1, not
    // the 7 just passed.
    struct Row {
        int number;
        const char* read;
    } rows[] = {{0, "7"}, {11, "7"}, {12, "-1"}, {-1, "-1"}};
    for (const Row& row : rows) {
        CallNamed("alarm_set", {row.number, 7}, instance);
        EXPECT_EQ(RunNamed("alarm_get", {row.number}, instance), row.read) << row.number;
    }
    EXPECT_EQ(RunNamed("alarm_get", {0}, nullptr), "-1");
    delete instance;
}

// The second argument selects the unit: 0 is frames per second, 1 is microseconds per frame. At 60
// frames a period is 1000000 / 60, about 16666.67 microseconds, and setting a period of 16666
// gives slightly more than 60 frames.
TEST_F(MiscBuiltins, GameSpeedGoesToTheFrameClock) {
    double saved = FrameClock_GetFPS();
    EXPECT_EQ(RunNamed("game_set_speed", {-1, 0}), "error: game_set_speed() - game time can't run backwards");
    CallNamed("game_set_speed", {60, 0});
    double rate = FrameClock_GetFPS();
    if (rate == 60) {  // the clock keeps a set rate
        EXPECT_EQ(RunNamed("game_get_speed", {0}), "60");
        EXPECT_EQ(CallNamed("game_get_speed", {1}).val, 1000000.0 / 60);
        CallNamed("game_set_speed", {16666, 1});
        EXPECT_EQ(FrameClock_GetFPS(), 1000000.0 / 16666);
        // Unit 2 is unknown, so the call changes nothing and the rate from the line above remains.
        CallNamed("game_set_speed", {30, 2});
        EXPECT_EQ(FrameClock_GetFPS(), 1000000.0 / 16666);
        // A period too short for the clock: the fastest rate it can step by.
        CallNamed("game_set_speed", {1e-300, 1});
        // 1e-300 microseconds would mean 1e306 frames per second; the rate stops at 1000000, which
        // is one microsecond per frame.
        EXPECT_EQ(CallNamed("game_get_speed", {0}).val, 1000000.0);
        EXPECT_EQ(CallNamed("game_get_speed", {1}).val, 1.0);
    }
    FrameClock_SetFPS(saved);
}

TEST_F(MiscBuiltins, CollectorSwitchesSetTheAutomaticStepAndBudget) {
    GCCollectState saved = g_GCCollect;
    // Switching the collector off must leave this flag alone, so its value is remembered for the
    // comparison.
    bool barrier = g_GC.m_enabled;
    CallNamed("gc_enable", {A::Bool(false)});
    EXPECT_FALSE(g_GCCollect.m_automatic);
    EXPECT_EQ(g_GC.m_enabled, barrier);  // the write barrier stays as it was
    EXPECT_EQ(RunNamed("gc_is_enabled", {}), "0");
    CallNamed("gc_enable", {A::Bool(true)});
    EXPECT_EQ(RunNamed("gc_is_enabled", {}), "1");

    // A negative budget is raised to 0.
    CallNamed("gc_target_frame_time", {-5});
    EXPECT_EQ(RunNamed("gc_get_target_frame_time", {0}), "i64 0");
    CallNamed("gc_target_frame_time", {250});
    EXPECT_EQ(RunNamed("gc_get_target_frame_time", {0}), "i64 250");
    // Set to a lower generation first, so that the 3 expected below can only come from gc_collect.
    g_GCCollect.m_nextGeneration = 1;
    CallNamed("gc_collect", {});
    // The call leaves a request behind in the state, which the test takes back at the end.
    EXPECT_TRUE(g_GCCollect.m_requested);
    EXPECT_EQ(g_GCCollect.m_nextGeneration, 3);  // generation 3 and every younger one

    RValue& stats = CallNamed("gc_get_stats", {});
    Adopt(stats);
    ASSERT_EQ(KindOf(stats), KIND_OBJECT);
    EXPECT_EQ(fntest::Show(*Member(stats.pObj, "num_generations")), "5");
    RValue* counts = Member(stats.pObj, "num_objects_in_generation");
    ASSERT_NE(counts, nullptr);
    ASSERT_EQ(KindOf(*counts), KIND_ARRAY);
    // One entry per generation, matching the 5 in num_generations.
    EXPECT_EQ(counts->pArray->m_length, 5);
    g_GCCollect.m_automatic = saved.m_automatic;
    g_GCCollect.m_requested = saved.m_requested;
    g_GCCollect.m_timeBudget = saved.m_timeBudget;
    g_GCCollect.m_nextGeneration = saved.m_nextGeneration;
}

// The last collected generation's figures count only when this frame's
// collection recorded them; else they read 0.
TEST_F(MiscBuiltins, CollectorStatisticsAreThoseOfThisFramesCollection) {
    const GCCollectState saved = g_GCCollect;
    const GCGeneration record = g_GCGenerations[2];
    g_GCCollect.m_lastGeneration = 2;
    g_GCGenerations[2].m_lastTick = 4;
    g_GCGenerations[2].m_lastMarked = 70;
    g_GCGenerations[2].m_lastFreed = 20;
    g_GCGenerations[2].m_timeSpent = 9;
    // The record stays the same in both passes and only the flag changes. The generation number is
    // therefore 2 both times, while the three figures drop to 0 in the second pass.
    for (bool collected : {true, false}) {
        g_GCCollect.m_collectedThisFrame = collected;
        RValue& stats = CallNamed("gc_get_stats", {});
        Adopt(stats);
        ASSERT_EQ(KindOf(stats), KIND_OBJECT);
        EXPECT_EQ(fntest::Show(*Member(stats.pObj, "generation_collected")), "2");
        EXPECT_EQ(fntest::Show(*Member(stats.pObj, "objects_touched")), collected ? "70" : "0");
        EXPECT_EQ(fntest::Show(*Member(stats.pObj, "objects_collected")), collected ? "20" : "0");
        EXPECT_EQ(fntest::Show(*Member(stats.pObj, "traversal_time")), collected ? "9" : "0");
    }
    g_GCGenerations[2] = record;
    g_GCCollect.m_lastGeneration = saved.m_lastGeneration;
    g_GCCollect.m_collectedThisFrame = saved.m_collectedThisFrame;
}

TEST_F(MiscBuiltins, ExtensionQueriesAnswerFromTheExtensionTable) {
    // An unknown extension gives the number 0 from the existence test and undefined from the other
    // queries. The last three rows have a wrong argument count, which raises an error instead of
    // an answer.
    struct Row {
        const char* builtin;
        std::vector<A> args;
        const char* answer;
    } rows[] = {
        {"extension_exists", {"Missing"}, "0"},
        {"extension_get_version", {"Missing"}, "undefined"},
        {"extension_get_options", {"Missing"}, "undefined"},
        {"extension_get_option_count", {"Missing"}, "undefined"},
        {"extension_get_option_names", {"Missing"}, "undefined"},
        {"extension_get_option_value", {"Missing", "opt"}, "undefined"},
        {"extension_exists", {}, "error: extension_exists() - requires one argument to be passed in"},
        {"extension_get_options", {"a", "b"}, "error: extension_get_options() - requires one argument to be passed in"},
        {"extension_get_option_value",
         {"a"},
         "error: extension_get_option_value() - requires two arguments to be passed in"},
    };
    for (const Row& row : rows) EXPECT_EQ(RunNamed(row.builtin, row.args), row.answer) << row.builtin;
}

TEST_F(MiscBuiltins, DebugMessagesGoToTheConsole) {
    ConsoleCapture capture;
    CallNamed("show_debug_message", {"hello"});
    // With further arguments the first is a format, and {0} stands for the argument right after
    // it.
    CallNamed("show_debug_message", {"{0} and {1}", 1, "two"});
    CallNamed("show_debug_message", {A::Arr({1, 2})});
    // The extended form takes its values in one array, so {1}-{0} over a and b gives b-a.
    CallNamed("show_debug_message_ext", {"{1}-{0}", A::Arr({"a", "b"})});
    EXPECT_EQ(g_Lines, (std::vector<std::string>{"hello\n", "1 and two\n", "[ 1,2 ]\n", "b-a\n"}));
    EXPECT_EQ(RunNamed("show_debug_message_ext", {3, A::Arr({})}),
              "error: string_build_ext :: argument 0 is not a string");
    EXPECT_EQ(RunNamed("show_debug_message_ext", {"x", 3}), "error: string_build_ext :: argument 1 is not an array");

    g_Lines.clear();
    // With the line end there are 3001 characters, cut into pieces of at most 1023: 1023 + 1023 +
    // 955, where the last is 954 letters and the line end.
    std::string text(3000, 'x');
    CallNamed("show_debug_message", {text.c_str()});
    ASSERT_EQ(g_Lines.size(), 3u);
    EXPECT_EQ(g_Lines[0], std::string(1023, 'x'));
    EXPECT_EQ(g_Lines[1], std::string(1023, 'x'));
    EXPECT_EQ(g_Lines[2], std::string(954, 'x') + "\n");
    // 1024 characters no longer fit one console line with its line end: the
    // last one comes in a second piece, never lost.
    g_Lines.clear();
    CallNamed("show_debug_message", {(std::string(1023, 'x') + "b").c_str()});
    EXPECT_EQ(g_Lines, (std::vector<std::string>{std::string(1023, 'x'), "b\n"}));
    g_Lines.clear();
    CallNamed("show_debug_message", {std::string(1023, 'x').c_str()});
    EXPECT_EQ(g_Lines, (std::vector<std::string>{std::string(1023, 'x')}));  // its line end only is cut
}

TEST_F(MiscBuiltins, DebugEventAnswersAStruct) {
    ConsoleCapture capture;
    RValue& used = CallNamed("debug_event", {"GetUsedMem"});
    // Even events that only flip a switch are adopted this way, since they may answer with a
    // struct that has to be freed.
    Adopt(used);
    ASSERT_EQ(KindOf(used), KIND_OBJECT);
    EXPECT_EQ(fntest::Show(*Member(used.pObj, "usedMem")), "-1");
    bool threaded = g_GC.m_threadedFreeNext;
    Adopt(CallNamed("debug_event", {"MultithreadGCOff"}));
    EXPECT_FALSE(g_GC.m_threadedFreeNext);
    g_GC.m_threadedFreeNext = threaded;
    Adopt(CallNamed("debug_event", {"ResourceCounts", A::Bool(true)}));
    EXPECT_TRUE(g_Lines.empty());

    // The interpreter trace flag and the debug-output flag are the ones the
    // command line sets.
    Runner_ParseCommandLine("-vmtrace -outputdebugstring -game x");
    Adopt(CallNamed("debug_event", {"VMTraceOff"}));
    Adopt(CallNamed("debug_event", {"OutputDebugOff"}));
    EXPECT_FALSE(g_RunnerOptions.vmTrace);
    EXPECT_FALSE(g_RunnerOptions.outputDebugString);
    Adopt(CallNamed("debug_event", {"VMTraceOn"}));
    Adopt(CallNamed("debug_event", {"OutputDebugOn"}));
    EXPECT_TRUE(g_RunnerOptions.vmTrace);
    EXPECT_TRUE(g_RunnerOptions.outputDebugString);
    Runner_FreeOptions();
    // The -game option left an allocated path here. It is freed and nulled so that later tests
    // don't meet a dangling pointer.
    MemoryManager::Free(g_pGameFilePath);
    g_pGameFilePath = nullptr;
}
