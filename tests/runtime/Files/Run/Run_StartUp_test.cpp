// The runner's command line: tokens, options and the first line built from
// the program's arguments; the start-up's log lines in their order; the
// game-wide preparation and the run state's reset.
#include "Code/Code_MainCodeObject.h"
#include "Code/Code_Function.h"
#include "Code/VM_Exec.h"
#include "Code/VM_ExecInternal.h"
#include "Base/VM_ExecError.h"
#include "Base/Debug_Console.h"
#include "Graphics/Graphics_Draw.h"
#include "Graphics/Graphics_Window.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "MemoryManager.h"
#include "Option/Option_Main.h"
#include "Room/Room_Types.h"
#include "Room/Room_Load.h"
#include "Base/Run_Frame.h"
#include "Base/Run_Main.h"
#include "Run/Run_StartUp.h"
#include "Runner/Runner_Form.h"
#include "Runner/Runner_FormCompiled.h"
#include "Tags/TagManager.h"
#include "Instance/Instance_Lookup.h"
#include "Layer/Layer_Types.h"
#include "Pack_Files.h"
#include "Pack_Game.h"
#include "BuildPaths.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::string> Tokens(const char* line, int32_t size = 64) {
    std::vector<std::string> out;
    std::vector<char> buffer(static_cast<size_t>(size));
    const char* cursor = line;
    while (Runner_NextToken(&cursor, buffer.data(), size)) out.emplace_back(buffer.data());
    return out;
}

TEST(RunnerCommandLine, Tokens) {
    const struct {
        const char* line;
        std::vector<std::string> tokens;
    } cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"-game a -debug", {"-game", "a", "-debug"}},
        {"  lead\ttab\nline  ", {"lead", "tab", "line"}},
        {"-game \"my game/file.ios\"", {"-game", "my game/file.ios"}},
        {"a\"b c\"d e", {"ab cd", "e"}},
        {"\"\" x", {"", "x"}},
        {"\"open quote runs to the end", {"open quote runs to the end"}},
        // Bytes of 128 and above separate tokens outside quotes, not inside.
        {"caf\xc3\xa9 x", {"caf", "x"}},
        {"\"caf\xc3\xa9 x\"", {"caf\xc3\xa9 x"}},
        {"a\x01" "b", {"a", "b"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Tokens(c.line), c.tokens) << c.line;
    // A token longer than the buffer is cut, never overrun.
    EXPECT_EQ(Tokens("abcdefghij k", 5), (std::vector<std::string>{"abcd", "k"}));
}

class RunnerOptionsTest : public ::testing::Test {
protected:
    void TearDown() override {
        Runner_FreeOptions();
        MemoryManager::Free(g_pGameFilePath);
        g_pGameFilePath = nullptr;
        g_RunnerHeadless = false;
        g_DebugSwitch = false;
        g_RuntimeDebugFlags = 0;
        g_TraceSwitch = false;
        g_ErrorOptions.m_showErrorMessages = true;
        g_RunAsWallpaper = false;
        g_VM.trace = false;
        g_SleepMargin = 10;
        g_Graphics.quadClear = false;
    }
    static std::vector<std::string> Parameters() {
        std::vector<std::string> out;
        for (int32_t i = 0; i < Runner_GetParameterCount(); ++i) out.emplace_back(Runner_GetParameter(i));
        return out;
    }
};

TEST_F(RunnerOptionsTest, DebugCountsOnlyBeforeGame) {
    Runner_ParseCommandLine("-game a -debug");
    EXPECT_FALSE(g_RunnerOptions.debug);
    EXPECT_STREQ(g_RunnerOptions.gameFile, "a");
    EXPECT_STREQ(g_pGameFilePath, "a");
    Runner_ParseCommandLine("-debug -game a");
    EXPECT_TRUE(g_RunnerOptions.debug);
    EXPECT_EQ(g_RunnerOptions.consoleMask, 0x40000002u);
    EXPECT_TRUE(g_DebugSwitch);
}

// -trace turns on the interpreter's script tracing when it starts; -noerrors
// keeps runtime errors out of the error box.
TEST_F(RunnerOptionsTest, TraceAndNoErrorsReachTheirSwitches) {
    Runner_ParseCommandLine("-trace -noerrors");
    VM_Init();
    EXPECT_TRUE(g_VM.trace);
    EXPECT_FALSE(g_ErrorOptions.m_showErrorMessages);
    Runner_ParseCommandLine("-game a");
    VM_Init();
    EXPECT_FALSE(g_VM.trace);
    EXPECT_TRUE(g_ErrorOptions.m_showErrorMessages);
}

TEST_F(RunnerOptionsTest, ValuesFlagsAndTheParameterList) {
    Runner_ParseCommandLine(
        "-headless level7 -exit \"next game.ios\" -profiledump prof.txt 30 -monitor span -sleepmargin 4 "
        "-audiodebug -noaudio -oldexec -intel -record");
    const RunnerOptions& o = g_RunnerOptions;
    EXPECT_EQ(g_SleepMargin, 4);
    EXPECT_EQ(g_RuntimeDebugFlags, 0x40000010u);  // the overlay open on its audio window
    EXPECT_TRUE(g_Graphics.quadClear);
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(g_RunnerHeadless);
    EXPECT_STREQ(o.exitGameFile, "next game.ios");
    EXPECT_STREQ(o.profileDumpFile, "prof.txt");
    EXPECT_EQ(o.profileDumpFrames, 30);
    EXPECT_EQ(o.monitorMode, 2);
    EXPECT_EQ(o.sleepMargin, 4);
    EXPECT_EQ(o.consoleMask, 0x40000010u);
    EXPECT_TRUE(o.noAudio);
    EXPECT_FALSE(o.oldExec);
    EXPECT_FALSE(g_CodeExecutionEnabled);  // no code object runs
    // An option that takes a value at the end of the line reads an empty one.
    EXPECT_TRUE(o.record);
    EXPECT_STREQ(o.recordFile, "");
    // Every token is a parameter, the unknown "level7" included.
    EXPECT_EQ(Parameters(), (std::vector<std::string>{"-headless", "level7", "-exit", "next game.ios",
                                                      "-profiledump", "prof.txt", "30", "-monitor", "span",
                                                      "-sleepmargin", "4", "-audiodebug", "-noaudio", "-oldexec",
                                                      "-intel", "-record"}));
    EXPECT_EQ(Runner_GetParameter(16), nullptr);

    // Each parse starts from the defaults: the mask, debug mode and the quad
    // clears too; the sleep margin is kept when not given.
    g_DebugSwitch = true;
    Runner_ParseCommandLine("-monitor 3");
    EXPECT_EQ(g_RuntimeDebugFlags, 0u);
    EXPECT_FALSE(g_DebugSwitch);
    EXPECT_FALSE(g_Graphics.quadClear);
    EXPECT_EQ(g_SleepMargin, 4);
    EXPECT_FALSE(g_RunnerOptions.headless);
    EXPECT_TRUE(g_RunnerOptions.oldExec);
    EXPECT_TRUE(g_CodeExecutionEnabled);
    EXPECT_EQ(g_RunnerOptions.exitGameFile, nullptr);
    EXPECT_EQ(g_RunnerOptions.monitorMode, 1);
    EXPECT_EQ(g_RunnerOptions.monitorNumber, 3);
    EXPECT_EQ(Runner_GetParameterCount(), 2);
    EXPECT_TRUE(g_ErrorOptions.m_showErrorMessages);
    // "-noerrors" turns the error box off; "-wallpaper" is seen by the options reader.
    EXPECT_FALSE(g_RunAsWallpaper);
    Runner_ParseCommandLine("-noerrors -wallpaper");
    EXPECT_FALSE(g_ErrorOptions.m_showErrorMessages);
    EXPECT_TRUE(g_RunAsWallpaper);
}

// "-debugoutput FILE": the loader's traces (here the tags reader's) reach the
// system log; without it the debug console prints nothing.
TEST_F(RunnerOptionsTest, DebugOutputCopiesTheDebugConsoleToTheSystemLog) {
    static std::vector<std::string> logged;
    logged.clear();
    Console_SetSystemLog([](const char* line) { logged.emplace_back(line); });
    uint8_t tags[8] = {9, 0, 0, 0, 0, 0, 0, 0};  // a version the reader does not know
    Runner_ParseCommandLine("-debugoutput x -game g");
    EXPECT_STREQ(g_RunnerOptions.debugOutputFile, "x");
    EXPECT_FALSE(TagManager_Load(tags, sizeof tags));
    Runner_ParseCommandLine("-game g");
    EXPECT_FALSE(TagManager_Load(tags, sizeof tags));
    TagManager_Free();
    Console_SetSystemLog(nullptr);
    EXPECT_EQ(logged, (std::vector<std::string>{"unknown TAGS_VERSION:9 expected:1"}));
}

TEST(RunnerCommandLine, BuiltFromTheProgramsArgumentsAndReadBackTheSame) {
    const struct {
        std::vector<const char*> argv;
        const char* line;
    } cases[] = {
        {{"zentrik"}, "-game \"/b/games/game.ios\""},
        {{"zentrik", "-debug", "-headless"}, "-debug -headless -game \"/b/games/game.ios\""},
        {{"zentrik", "-game", "/my games/x.ios"}, "-game \"/my games/x.ios\""},
        {{"zentrik", "", "say \"hi\"", "caf\xc3\xa9"}, "\"\" \"say hi\" \"caf\xc3\xa9\" -game \"/b/games/game.ios\""},
    };
    for (const auto& c : cases) {
        char* line = Runner_BuildCommandLine("/b/", static_cast<int>(c.argv.size()), c.argv.data());
        EXPECT_STREQ(line, c.line);
        // Each argument comes back as one token.
        std::vector<std::string> tokens = Tokens(line, 256);
        for (size_t i = 1; i < c.argv.size(); ++i) {
            std::string expected;
            for (const char* p = c.argv[i]; *p; ++p)
                if (*p != '"') expected += *p;
            ASSERT_LT(i - 1, tokens.size());
            EXPECT_EQ(tokens[i - 1], expected);
        }
        MemoryManager::Free(line);
    }
}

// ---------------------------------------------------------------------------
// The whole start and end, run in a child process of its own (the runner's
// globals, threads and tables are the process's).

std::vector<std::string>* g_lines = nullptr;
void Collect(const char* text) {
    if (g_lines != nullptr) g_lines->emplace_back(text);
}

// Checks that the lines hold the expected ones in this order; the first missing one, else empty.
std::string MissingInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected) {
    size_t at = 0;
    for (const std::string& want : expected) {
        while (at < lines.size() && lines[at].find(want) == std::string::npos) ++at;
        if (at == lines.size()) return want;
        ++at;
    }
    return "";
}

// Ends the process: the death test's child removes its own folder first.
[[noreturn]] void RunWholeStart(const std::string& gameFile, int frames, const std::filesystem::path& scratch) {
    std::vector<std::string> lines;
    g_lines = &lines;
    ConsoleOutputHook = &Collect;
    // Keep the system log quiet: the hook has every line.
    Console_SetSystemLog([](const char*) {});
    g_BuiltinFunctions = nullptr;
    g_BuiltinFunctionCount = g_BuiltinFunctionCapacity = 0;
    const std::string game = "-headless -game \"" + gameFile + "\"";
    FirstRun = false;
    CommandLine = MemoryManager::StrDup(game.c_str());
    Runner_Main();
    for (int i = 0; i < frames && GameRunning; ++i) Runner_Frame();
    if (GameRunning) NewRoom = -100;
    Runner_Frame();
    const bool stopped = !GameRunning;
    Runner_End();
    // Levels the start saved are gone with the game (a next start saves its own).
    const int32_t gpuLevels = g_RenderStates.StackDepth();
    ConsoleOutputHook = nullptr;
    const std::string missing = MissingInOrder(
        lines, {"*     Quibo Games iPad Runner V0.1      *", "CommandLine: " + game, "MemoryManager allocated:",
                "Create Error Form", "Quibo Games Runner v2024.0(0)[r32908]", "Get Resolution", "HighScore..",
                "Game..", "Math..", "Graphic..", "File..", "Resource..", "Interaction..", "3D..", "Particle..",
                "Misc..", "Time..", "DS..", "Sound..", "Physics..", "Gamepad..", "Buffers..", "Networking..",
                "Shaders..", "Quibo..", "Multiplayer..", "Fini", "Create Window", "Init Graphics", "IO Init",
                "Process Messages", "Splash!", "Start Frame", "Part Create Textures", "Debug Init Remote Interface",
                "VM Init", "Create Load Form", "Do The Work", "Variable_Global_Init()", "PrepareGame()", "Run_Start",
                "**********************************.", "Entering main loop.",
                "**********************************.", "Current Memory Stats"});
    std::fprintf(stderr, "missing=[%s] stopped=%d failed=%d gpu levels=%d lines=%zu\n", missing.c_str(),
                 stopped ? 1 : 0, g_RunnerStartUpFailed ? 1 : 0, gpuLevels, lines.size());
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    std::_Exit(missing.empty() && stopped && !g_RunnerStartUpFailed && gpuLevels == 0 ? 0 : 3);
}

class RunnerWholeStart : public ::testing::Test {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        std::filesystem::create_directories(m_dir / "games");
        // A data file of this program's own compiled game (so that its code
        // indexes name this program's functions), without the global scripts:
        // the test programs' own need the built-ins of their fixtures.
        CompiledGameDescriptor descriptor{};
        Pack::Game game;
        Pack::AddCompiledGame(*CompiledGame_Describe(&descriptor), &game);
        game.globalInit.clear();
        std::string error;
        ASSERT_TRUE(Pack::WriteGameFiles(game, (m_dir / "games" / "game.ios").string(), &error)) << error;
        setenv("ZENTRIK_SAVE_DIR", (m_dir / "save").c_str(), 1);
    }
    void TearDown() override {
        unsetenv("ZENTRIK_SAVE_DIR");
    }
    testsupport::TempDir m_dir{"zentrik_runner"};
};

TEST_F(RunnerWholeStart, LogLinesComeInTheirOrderAndTheGameEnds) {
    const std::string game = (m_dir / "games" / "game.ios").string();
    EXPECT_EXIT(RunWholeStart(game, 3, m_dir.Path()), ::testing::ExitedWithCode(0),
                "missing=\\[\\] stopped=1 failed=0 gpu levels=0 ");
}

// Early initialisation empties the game step's deferred lists (only their
// counts are set here: nothing walks them before the child ends).
TEST_F(RunnerWholeStart, EarlyInitEmptiesTheDeferredInstanceLists) {
    EXPECT_EXIT(
        {
            g_ChangedObjectInstances.m_count = 1;
            g_ActivationChangeInstances.m_count = 2;
            RelayerList.m_count = 3;
            const bool early = Runner_EarlyInit();
            std::fprintf(stderr, "early=%d left=%d,%d,%d\n", early ? 1 : 0, g_ChangedObjectInstances.m_count,
                         g_ActivationChangeInstances.m_count, RelayerList.m_count);
            std::error_code ignored;
            std::filesystem::remove_all(m_dir.Path(), ignored);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "early=1 left=0,0,0");
}

// The options and run state the preparation reads and writes, put back after
// each test.
class GamePreparation : public ::testing::Test {
protected:
    void SetUp() override {
        m_state = g_RunState;
        m_showCursor = g_OptionShowCursor;
        m_flags = g_OptionStored.m_flags;
        m_drawColour = g_OptionDrawColour;
        m_speed = g_GameSpeed;
        m_clockFps = FrameClock_GetSetFPS();
        m_colour = GR_Draw_GetColour();
        m_cursor = Window_GetCursorSetting();
        m_interpolation = GR_GetTextureInterpolation();
        g_GameSpeed = 45.0;
    }
    void TearDown() override {
        g_RunState = m_state;
        g_OptionShowCursor = m_showCursor;
        g_OptionStored.m_flags = m_flags;
        g_OptionDrawColour = m_drawColour;
        g_GameSpeed = m_speed;
        FrameClock_SetFPS(m_clockFps);
        GR_Draw_SetColour(static_cast<int32_t>(m_colour));
        Window_SetCursor(m_cursor);
        GR_SetTextureInterpolation(m_interpolation ? 1 : 0);
    }
    // Every run-state field the reset sets, away from its reset value.
    static void Disturb() {
        RunState& s = g_RunState;
        s.score = 70;
        s.lives = 3;
        s.cursorSprite = 12;
        s.cursorImage = 999;
        s.transitionKind = 4;
        FrameClock_SetFPS(15.0);
    }
    static void ExpectReset() {
        const RunState& s = g_RunState;
        EXPECT_EQ(s.score, 0);
        EXPECT_EQ(s.lives, -1);
        EXPECT_EQ(s.cursorSprite, -1);
        EXPECT_EQ(s.cursorImage, 0);
        EXPECT_EQ(s.transitionKind, 0);
        EXPECT_EQ(FrameClock_GetSetFPS(), 45.0);
    }
    RunState m_state;
    bool m_showCursor = true;
    uint32_t m_flags = 0;
    uint32_t m_drawColour = 0;
    double m_speed = 0.0;
    double m_clockFps = 0.0;
    uint32_t m_colour = 0;
    int32_t m_cursor = 0;
    bool m_interpolation = false;
};

TEST_F(GamePreparation, TheRunStatesResetTakesTheCursorAndEveryStagesFilterFromTheOptions) {
    struct Case {
        bool showCursor;
        uint32_t flags;
        int32_t cursor;   // window cursor: 0 shown, -1 hidden
        uint32_t filter;  // 1 linear, 0 point
    } cases[] = {
        {true, 0x0u, 0, 0},
        {false, 0x1u, -1, 1},
        {true, 0x11u, 0, 1},           // the flag word's show-cursor bit is not what counts
        {false, 0xFFFFFFFEu, -1, 0},   // every bit but bit 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "show cursor " << c.showCursor << ", flags 0x" << std::hex << c.flags);
        Disturb();
        g_OptionShowCursor = c.showCursor;
        g_OptionStored.m_flags = c.flags;
        Window_SetCursor(7);
        GR_SetTextureInterpolation(c.filter ^ 1u);
        Run_ResetRunState();
        ExpectReset();
        EXPECT_EQ(Window_GetCursorSetting(), c.cursor);
        for (int32_t stage = 0; stage < 8; ++stage) {
            EXPECT_EQ(g_RenderStates.GetSamplerState(stage, SS_MAGFILTER), c.filter) << "stage " << stage;
            EXPECT_EQ(g_RenderStates.GetSamplerState(stage, SS_MINFILTER), c.filter) << "stage " << stage;
        }
    }
}

TEST_F(GamePreparation, PreparingTheGameRestoresTheOptionsDrawColourAndResetsTheRunState) {
    g_OptionDrawColour = 0x123456;
    g_OptionShowCursor = false;
    g_OptionStored.m_flags = 0x1u;
    GR_Draw_SetColour(0xABCDEF);
    GR_SetTextureInterpolation(0);
    Disturb();
    Game_Prepare();
    EXPECT_EQ(GR_Draw_GetColour() & 0xFFFFFFu, 0x123456u);
    ExpectReset();
    EXPECT_EQ(Window_GetCursorSetting(), -1);
    EXPECT_TRUE(GR_GetTextureInterpolation());
}

}  // namespace
