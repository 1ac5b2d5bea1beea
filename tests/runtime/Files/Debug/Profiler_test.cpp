#include "Debug/Profiler.h"

#include "Base/Debug_Console.h"
#include "Base/GameFile.h"
#include "Base/LoadSave.h"
#include "Base/Run_Options.h"
#include "MemoryManager.h"
#include "Run/Run_Step.h"
#include "Timing.h"
#include "runtime/Files/Object/ObjectTestSupport.h"
#include "support/BuiltinCall.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

int64_t s_now = 0;
int64_t TestClock() { return s_now; }

class ProfilerTest : public ::testing::Test {
protected:
    void SetUp() override {
        s_now = 1000;
        Timing_SetClock(&TestClock);
        dumpPath = ::testing::TempDir() + "profiler_dump.txt";
        std::remove(dumpPath.c_str());
    }
    void TearDown() override {
        Profiler::Free();
        Timing_SetClock(nullptr);
    }

    // One frame: the step holds HandleStep twice, once under DrawRoom, each
    // taking `scope` microseconds.
    void Frame(int64_t scope) {
        Profiler::BeginFrame();
        Profiler::BeginStep();
        Profiler::Push(kProfileEngine, kProfHandleStep);
        s_now += scope;
        Profiler::Pop();
        Profiler::Push(kProfileEngine, kProfDrawRoom);
        Profiler::Push(kProfileEngine, kProfHandleStep);
        s_now += scope;
        Profiler::Pop();
        Profiler::Pop();
        Profiler::PopStep();
        s_now += 100;
        Profiler::EndFrame();
    }

    std::vector<uint32_t> Status() {
        std::vector<uint8_t> bytes(Profiler::WriteDebugDataSize());
        const int32_t n = Profiler::WriteDebugData(bytes.data());
        std::vector<uint32_t> words(n / 4);
        std::memcpy(words.data(), bytes.data(), n);
        return words;
    }

    std::string ReadDump() {
        std::ifstream in(dumpPath);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string dumpPath;
};

TEST_F(ProfilerTest, ASectionUnderTwoParentsIsTwoNodesForTheDebuggerAndOneRowInTheDump) {
    Profiler::Init(dumpPath.c_str(), 0);
    Frame(1000);
    Frame(1000);
    // root, DoAStep, HandleStep, DrawRoom, HandleStep under DrawRoom
    EXPECT_EQ(Profiler::NodeCount(), 5);
    Profiler::DumpToFile();
    const std::string dump = ReadDump();
    EXPECT_NE(dump.find("Frame Count:                   2\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("Average step time(ms):         2.00\n"), std::string::npos) << dump;
    // The merged row: 4 ms over 2 frames, 1 ms a call, 2 calls a frame.
    char row[128];
    std::snprintf(row, sizeof row, "%-50s %-12.3f %-12.3f %.3f\n", "[HandleStep]", 2.0, 1.0, 2.0);
    EXPECT_NE(dump.find(row), std::string::npos) << dump;
    EXPECT_EQ(dump.find("[HandleStep]"), dump.rfind("[HandleStep]")) << dump;
    // Rows by total, largest first: the step (4 ms) comes before DrawRoom (2 ms).
    EXPECT_LT(dump.find("[DoAStep]"), dump.find("[DrawRoom]"));
    EXPECT_NE(dump.find("CALL                                               MS/FRAME     MS/CALL      CALLS/FRAME"),
              std::string::npos);

    const std::vector<uint32_t> status = Status();
    ASSERT_EQ(status.size(), 5u + 5 * 5 + 1);
    EXPECT_EQ(status[0], 2u);
    EXPECT_EQ(status[4], 5u);
    // Node 2 is HandleStep under the step; node 4 HandleStep under DrawRoom.
    EXPECT_EQ(status[5 + 2 * 5], 600004u);
    EXPECT_EQ(status[5 + 4 * 5], 600004u);
    EXPECT_EQ(status[5 + 4 * 5 + 1], 2u);     // calls
    EXPECT_EQ(status[5 + 4 * 5 + 2], 2000u);  // microseconds
    EXPECT_EQ(status.back(), 0u);
    // The reply started the figures over.
    EXPECT_EQ(Profiler::NodeCount(), 1);
    EXPECT_EQ(Status(), std::vector<uint32_t>{0});
}

TEST_F(ProfilerTest, AStatusReplyInAFrameOrBeforeAnyFrameCarriesOnlyZeroAndResetsNothing) {
    Profiler::Init(dumpPath.c_str(), 0);
    EXPECT_EQ(Status(), std::vector<uint32_t>{0});
    Frame(10);
    Profiler::BeginFrame();
    Profiler::Push(kProfileCode, 7);
    EXPECT_EQ(Status(), std::vector<uint32_t>{0});
    Profiler::Pop();
    Profiler::EndFrame();
    EXPECT_EQ(Status()[0], 2u);
}

TEST_F(ProfilerTest, TheFirstDumpComesOneIntervalAfterTheFirstMeasuredFrame) {
    Profiler::Init(dumpPath.c_str(), 5);
    Frame(10);  // records the time; no dump yet
    s_now += 4900000;
    Frame(10);
    EXPECT_TRUE(ReadDump().empty());
    s_now += 200000;
    Frame(10);
    EXPECT_NE(ReadDump().find("Frame Count:                   3\n"), std::string::npos);
}

TEST_F(ProfilerTest, WithoutADumpFileNothingIsMeasuredAndADumpWithoutFramesWritesZeroAverages) {
    Profiler::Init(nullptr, 0);
    Frame(10);
    EXPECT_FALSE(g_ProfilerActive);
    EXPECT_EQ(Status(), std::vector<uint32_t>{0});

    Profiler::Init(dumpPath.c_str(), 0);
    Profiler::Shutdown();
    const std::string dump = ReadDump();
    EXPECT_NE(dump.find("Average frame time(ms):        0.00\n"), std::string::npos) << dump;
}

// A clock whose every reading costs a microsecond: the profiler's own
// readings are taken out of the frame, the step and the enclosing scope.
int64_t TickingClock() { return ++s_now; }

TEST_F(ProfilerTest, TheProfilersOwnCostIsTakenOutOfFramesAndScopes) {
    Timing_SetClock(&TickingClock);
    Profiler::Init(dumpPath.c_str(), 0);
    for (const int32_t pairs : {0, 1000}) {
        Profiler::BeginFrame();
        Profiler::BeginStep();
        Profiler::Push(kProfileEngine, kProfHandleStep);
        for (int32_t i = 0; i < pairs; ++i) {
            Profiler::Push(kProfileCode, 3);
            Profiler::Pop();
        }
        Profiler::Pop();
        Profiler::PopStep();
        Profiler::EndFrame();
        const std::vector<uint32_t> status = Status();
        ASSERT_EQ(status[0], 1u);
        float frameMs = 0, stepMs = 0;
        std::memcpy(&frameMs, &status[1], 4);
        std::memcpy(&stepMs, &status[2], 4);
        // Without the subtraction 1000 pairs would add 2 ms.
        EXPECT_LT(frameMs, 0.02f) << pairs;
        EXPECT_LT(stepMs, 0.02f) << pairs;
        EXPECT_LT(status[5 + 2 * 5 + 2], 20u) << pairs;  // HandleStep's microseconds
        if (pairs > 0) { EXPECT_EQ(status[5 + 3 * 5 + 1], 1000u); }
    }
}

TEST_F(ProfilerTest, AfterTheProfilerStopsItsOverheadIsNoLongerTakenOffTheFrameWait) {
    Timing_SetClock(&TickingClock);
    for (const bool pause : {true, false}) {
        Profiler::Init(dumpPath.c_str(), 0);
        Profiler::BeginFrame();
        for (int32_t i = 0; i < 5000; ++i) {
            Profiler::Push(kProfileCode, 3);
            Profiler::Pop();
        }
        Profiler::EndFrame();
        Profiler::BeginFrame();
        Profiler::EndFrame();
        ASSERT_GT(Profiler::LastOverhead(), 0) << pause;  // measured while running
        if (pause)
            Profiler::SetPaused(true);
        else
            Profiler::SetEnabled(false);
        Profiler::BeginFrame();
        EXPECT_EQ(Profiler::LastOverhead(), 0) << pause;
        Profiler::EndFrame();
        Profiler::Free();
    }
}

void SpendTenMicroseconds(RValue&, CInstance*, CInstance*, int, RValue*) { s_now += 10; }

TEST_F(ProfilerTest, ABuiltInCallThroughTheTableIsAScopeNamedAfterTheBuiltIn) {
    testbuiltins::BuiltinTableSwap table;
    table.Empty();
    RegisterBuiltinFunction("first_builtin", &SpendTenMicroseconds, 0);
    RegisterBuiltinFunction("spend_ten", &SpendTenMicroseconds, 0);
    Profiler::Init(dumpPath.c_str(), 0);
    Profiler::BeginFrame();
    Profiler::Push(kProfileCode, 0);
    RValue result;
    for (int32_t i = 0; i < 3; ++i) CallBuiltinRow(1, result, nullptr, nullptr, 0, nullptr);
    Profiler::Pop();
    Profiler::EndFrame();
    Profiler::DumpToFile();
    char row[128];
    std::snprintf(row, sizeof row, "%-50s %-12.3f %-12.3f %.3f\n", "spend_ten", 0.03, 0.01, 3.0);
    EXPECT_NE(ReadDump().find(row), std::string::npos) << ReadDump();
    const std::vector<uint32_t> status = Status();
    ASSERT_EQ(status[4], 3u);  // root, the code, the built-in beneath it
    EXPECT_EQ(status[5 + 2 * 5], 1u);
    table.Restore();
}

// Under the system clock the scopes read the processor's counter, scaled to
// microseconds: a scope around a sleep measures at least the sleep, within
// the frame, and the sum stays in step with the time base; a clock replaced
// afterwards is followed again from the next frame.
TEST_F(ProfilerTest, UnderTheSystemClockAScopeMeasuresTheTimeItSpans) {
    Timing_SetClock(nullptr);
    Profiler::Init(dumpPath.c_str(), 0);
    Profiler::BeginFrame();
    const int64_t start = Timing_Time();
    Profiler::Push(kProfileEngine, kProfHandleStep);
    Timing_Sleep(3000);
    Profiler::Pop();
    Profiler::EndFrame();
    const int64_t spent = Timing_Time() - start;
    std::vector<uint32_t> status = Status();
    ASSERT_EQ(status[0], 1u);
    ASSERT_EQ(status[4], 2u);
    float frameMs = 0;
    std::memcpy(&frameMs, &status[1], 4);
    const uint32_t scope = status[5 + 5 + 2];
    EXPECT_GE(scope, 2900u);
    EXPECT_LE(scope, static_cast<uint64_t>(spent) + spent / 100 + 50);
    EXPECT_GE(frameMs * 1000.0f, static_cast<float>(scope) - 1.0f);

    Timing_SetClock(&TestClock);
    Frame(10);
    status = Status();
    ASSERT_EQ(status[0], 1u);
    EXPECT_EQ(status[5 + 2 * 5 + 2], 10u);  // HandleStep's microseconds under the step
}

// A clock whose readings each take `s_readingCost` microseconds: the time
// passes after the reading, between one scope and the next.
int64_t s_readingCost = 0;
int64_t CostlyClock() {
    const int64_t t = s_now;
    s_now += s_readingCost;
    return t;
}

// The step phase over three instances of one object: each instance's event
// is a scope of its own, from its opening to its closing; the walk's time
// between two instances stays in the phase's own share.
struct StepProfile : objtest::World {
    void TearDown() override {
        Profiler::Free();
        Timing_SetClock(nullptr);
        objtest::World::TearDown();
    }
};

TEST_F(StepProfile, EachInstancesStepEventIsTimedAsAScopeOfItsOwn) {
    Pack::Object stepper;
    stepper.name = "o_stepper";
    stepper.events = {objtest::Event(EVENT_STEP, 0, objtest::CodeD())};
    ASSERT_TRUE(LoadObjects({stepper}));
    ObjectLists();
    for (int32_t i = 0; i < 3; ++i) ASSERT_NE(m_room->CreateInstance(0, 0, 0), nullptr);
    m_hooks[3] = [](CInstance*, CInstance*) { s_now += 10; };
    const std::string dump = ::testing::TempDir() + "profiler_step_dump.txt";
    s_now = 1000;
    s_readingCost = 0;
    Timing_SetClock(&CostlyClock);
    Profiler::Init(dump.c_str(), 0);
    Profiler::BeginFrame();  // calibrated while readings cost nothing
    s_readingCost = 100;
    HandleStep(0);
    Profiler::EndFrame();
    std::vector<uint8_t> bytes(Profiler::WriteDebugDataSize());
    const int32_t n = Profiler::WriteDebugData(bytes.data());
    std::vector<uint32_t> status(n / 4);
    std::memcpy(status.data(), bytes.data(), n);
    ASSERT_EQ(status[0], 1u);
    // The event's node: every call its own reading (100) and the event (10).
    const uint32_t eventKey = 100000u + static_cast<uint32_t>(objtest::CodeD());
    bool found = false;
    for (uint32_t i = 0; i < status[4]; ++i) {
        if (status[5 + i * 5] != eventKey) continue;
        found = true;
        EXPECT_EQ(status[5 + i * 5 + 1], 3u);
        EXPECT_EQ(status[5 + i * 5 + 2], 330u);
    }
    EXPECT_TRUE(found);
    std::remove(dump.c_str());
}

// Captures the system log, with the debug console writing to it.
std::vector<std::string> s_logLines;
void CaptureLine(const char* line) { s_logLines.emplace_back(line); }

// A dump name with a directory part (either separator, after the first
// character) is used as given; any other is placed in the save area, or
// refused there, leaving no dump.
TEST_F(ProfilerTest, ADumpNameWithADirectoryPartIsUsedAsGivenAndAnyOtherGoesToTheSaveArea) {
    testsupport::TempDir work("profiler-names");
    std::filesystem::create_directories(work / "save");
    std::filesystem::create_directories(work / "dir");
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(work.Path());
    setenv("ZENTRIK_SAVE_DIR", (work / "save").c_str(), 1);
    CConsole* const console = DebugConsole;
    DebugConsole = &LogConsole;
    Console_SetSystemLog(&CaptureLine);
    const struct {
        const char* name;
        bool asGiven;
    } rows[] = {{"sub\\p.txt", true}, {"dir/p.txt", true}, {"p.txt", false}, {"/zentrik-profile-test.txt", false}};
    // A root-level file the last row must not write, taken away if it did.
    const bool rootFileThere = std::filesystem::exists("/zentrik-profile-test.txt");
    for (const auto& row : rows) {
        char mapped[1024];
        LoadSave_SaveFileName(mapped, sizeof mapped, row.name);
        const std::string expected = row.asGiven ? row.name : mapped;
        s_logLines.clear();
        Profiler::Init(row.name, 0);
        Profiler::Shutdown();
        Profiler::Free();
        std::vector<std::string> dumps;
        for (const std::string& line : s_logLines)
            if (line.rfind("Dumping profile data to ", 0) == 0) dumps.push_back(line.substr(24));
        if (expected.empty()) {
            EXPECT_TRUE(dumps.empty()) << row.name;
        } else {
            EXPECT_EQ(dumps, std::vector<std::string>{expected}) << row.name;
            EXPECT_TRUE(std::filesystem::exists(expected)) << row.name;
        }
    }
    if (!rootFileThere) std::filesystem::remove("/zentrik-profile-test.txt");
    Console_SetSystemLog(nullptr);
    DebugConsole = console;
    unsetenv("ZENTRIK_SAVE_DIR");
    std::filesystem::current_path(before);
}

// The dump's first line names the game file the runtime resolved, not the
// command line's text for it.
TEST_F(ProfilerTest, TheDumpsFirstLineIsTheResolvedGameFilePath) {
    char* const resolved = g_pGameFilePath;
    char* const option = g_RunnerOptions.gameFile;
    char raw[] = "game.ios";
    g_RunnerOptions.gameFile = raw;
    for (const char* path : {"/games/resolved/game.ios", static_cast<const char*>(nullptr)}) {
        g_pGameFilePath = path != nullptr ? MemoryManager::StrDup(path) : nullptr;
        Profiler::Init(dumpPath.c_str(), 0);
        Profiler::DumpToFile();
        const std::string dump = ReadDump();
        EXPECT_EQ(dump.substr(0, dump.find('\n')), std::string(path != nullptr ? path : "") + " (iOS)");
        MemoryManager::Free(g_pGameFilePath);
    }
    g_pGameFilePath = resolved;
    g_RunnerOptions.gameFile = option;
}

TEST_F(ProfilerTest, PausingStopsMeasuringUntilResumed) {
    Profiler::Init(dumpPath.c_str(), 0);
    Profiler::SetPaused(true);
    Frame(10);
    EXPECT_EQ(Status(), std::vector<uint32_t>{0});
    Profiler::SetPaused(false);
    Frame(10);
    EXPECT_EQ(Status()[0], 1u);
}

}  // namespace
