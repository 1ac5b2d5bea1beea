// Loading the game file and the start-up steps around it: a bundle folder
// with a writer-made data file for a tiny compiled game, "options.ini" and the
// debug file, run through every loading step and bound.
#include "Runner_FormTestSupport.h"

#include "Base/IniFile.h"
#include "Code/Code_MainCodeObject.h"
#include "Code/Code_Variable.h"
#include "Code/VM_ExecCompiled.h"
#include "Code/ZK_Kit.h"
#include "Function/Function_Math.h"
#include "IO/IO_Platform.h"
#include "Run/Run_StartUp.h"
#include "Runner/Runner_FormCompiled.h"
#include "Variable/Variable_BuiltIn.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

// The tiny compiled game: a global variable, a built-in it calls by index, a
// script and the top-level code that runs at start.
ZK_VARIABLE(tiny_score)
ZK_FUNCTION(tiny_counter)
ZK_FUNCTION(abs)

ZK_SCRIPT(tiny_double) {
    fn.line(1);
    fn.ret(fn.arg(0) * 2);
}

ZK_GLOBAL_SCRIPT(TinySetup) {
    fn.line(1);
    fn.call(fun::tiny_counter);
}

namespace {

using namespace formtest;
namespace fs = std::filesystem;

int g_counterCalls = 0;
void TinyCounter(RValue& result, CInstance*, CInstance*, int, RValue*) {
    ++g_counterCalls;
    result.kind = KIND_UNDEFINED;
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteText(const fs::path& path, const std::string& text) {
    WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// A bundle folder and a save area of their own, and the runner's globals put
// back afterwards.
class RunnerLoad : public LoaderTest {
protected:
    void SetUp() override {
        LoaderTest::SetUp();
        fs::create_directories(m_root / "bundle" / "games");
        fs::create_directories(m_root / "save");
        setenv("ZENTRIK_SAVE_DIR", (m_root / "save").c_str(), 1);
        m_bundle = g_pBundleDirectory;
        m_working = g_pWorkingDirectory;
        g_pBundleDirectory = MemoryManager::StrDup(((m_root / "bundle").string() + "/").c_str());
        g_pWorkingDirectory = nullptr;
        // Every built-in: the compiled game's global scripts run when the game loads.
        InitZKCFunctions();
        RegisterBuiltinFunction("tiny_counter", &TinyCounter, 0);
        g_counterCalls = 0;
        // The orientation flags persist from one options file to the next:
        // each test starts with none set.
        IniFile ini;
        ini.LoadFromText("[iOS]\nOrientLandscape=False\nOrientLandscapeFlipped=False\nOrientPortrait=False\n"
                         "OrientPortraitFlipped=False\n");
        Options_ApplyIni(&ini);
    }
    void TearDown() override {
        ReleaseGameData();
        MemoryManager::Free(g_pGameFilePath);
        g_pGameFilePath = nullptr;
        MemoryManager::Free(g_pBundleDirectory);
        MemoryManager::Free(g_pWorkingDirectory);
        g_pBundleDirectory = m_bundle;
        g_pWorkingDirectory = m_working;
        unsetenv("ZENTRIK_SAVE_DIR");
        LoaderTest::TearDown();
    }

    // The data file of the compiled game of this program.
    static std::vector<uint8_t> GameFile() {
        CompiledGameDescriptor descriptor{};
        Pack::Game game;
        game.header.displayName = "Tiny";
        Pack::AddCompiledGame(*CompiledGame_Describe(&descriptor), &game);
        return Write(game);
    }
    void Name(const fs::path& path) { g_pGameFilePath = MemoryManager::StrDup(path.c_str()); }
    fs::path Games() const { return m_root / "bundle" / "games"; }

    testsupport::TempDir m_root{"zentrik_load"};
    char* m_bundle = nullptr;
    char* m_working = nullptr;
};

TEST_F(RunnerLoad, EveryStepRunsOnAWriterMadeFileAndBindsTheCompiledGame) {
    WriteFile(Games() / "game.ios", GameFile());
    WriteText(Games() / "options.ini", "[iOS]\nOrientPortrait=1\nDebug=1\niosSplashTime=2\n");
    Pack::DebugInfo debug;
    debug.codeToRecord = {0};
    debug.records = {{10, 20, 30}};
    debug.sources = {"// tiny"};
    std::vector<uint8_t> debugFile;
    Pack::WriteDebugFile(debug, &debugFile);
    WriteFile(Games() / "game.qbdebug", debugFile);
    Name(Games() / "game.ios");

    ASSERT_EQ(RunnerLoadGame(), 0) << Error();
    EXPECT_EQ(std::string(g_pWorkingDirectory), Games().string() + "/");
    EXPECT_EQ(std::string(g_pGameFilePath), (Games() / "game.ios").string());
    ASSERT_NE(g_pCompiledGame, nullptr);
    EXPECT_EQ(g_CodeCount, g_pCompiledGame->m_codeCount);
    EXPECT_EQ(g_ppScriptCallFrames, g_pCompiledGame->m_callFrames);
    EXPECT_EQ(OrientationMask, 4);
    EXPECT_EQ(g_RuntimeDebugFlags, 0x40000002u);
    EXPECT_EQ(g_SplashTimeMicros, 2000000);
    const uint8_t* record = DebugInfo_GetRecord(0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(ReadU32(record), 3u);
    EXPECT_EQ(DebugInfo_GetRecord(1), nullptr);
    EXPECT_STREQ(DebugInfo_GetSource(0), "// tiny");

    ASSERT_TRUE(LoadGameHeader(g_pGameFileBase, g_GameFileSize)) << Error();
    EXPECT_STREQ(g_pDisplayName, "Tiny");
    ASSERT_TRUE(Graphics_InitStep());
    g_pGlobal = nullptr;  // the first load of the run
    ASSERT_TRUE(LoadGameData()) << Error();
    ASSERT_TRUE(PrepareGame());
    // Preparing the scripts ran the global initialisation once.
    EXPECT_EQ(g_counterCalls, 1);

    // Bound: the global variable to a user slot, the built-ins to their rows.
    EXPECT_GE(var::tiny_score.Slot(), VARIABLE_SLOT_USER);
    EXPECT_STREQ(Variable_GetName(-1, var::tiny_score.Slot()), "tiny_score");
    int id;
    ASSERT_TRUE(FindFunctionId("tiny_counter", &id));
    EXPECT_EQ(fun::tiny_counter.Id(), id);
    ASSERT_TRUE(FindFunctionId("abs", &id));
    EXPECT_EQ(fun::abs.Id(), id);

    // The top-level code listed in the file is the compiled game's, by index.
    const int32_t setup = zkc_GlobalScript_TinySetup_code.CodeIndex();
    bool listed = false;
    for (int32_t i = 0; i < g_GlobalInitCount; ++i) listed |= GameFile_ListEntry(g_pGlobalInitCodes, i) == setup;
    ASSERT_TRUE(listed);
    CCode code(setup, false);
    EXPECT_STREQ(code.m_name, "zkc_GlobalScript_TinySetup");
    RValue result;
    RValue_SetUndefined(&result);
    Code_Execute(reinterpret_cast<CInstance*>(g_pGlobal), reinterpret_cast<CInstance*>(g_pGlobal), &code, &result, 0);
    EXPECT_EQ(g_counterCalls, 2);
}

TEST_F(RunnerLoad, BundleCopyWinsAndTheSaveAreaIsTheFallback) {
    Pack::Game bundleGame;
    bundleGame.header.displayName = "From the bundle";
    Pack::Game saveGame;
    saveGame.header.displayName = "From the save area";
    WriteFile(m_root / "save" / "other.ios", Write(saveGame));
    WriteFile(Games() / "game.ios", Write(bundleGame));
    WriteFile(m_root / "save" / "game.ios", Write(saveGame));

    Name(Games() / "game.ios");
    ASSERT_EQ(RunnerLoadGame(), 0);
    ASSERT_TRUE(LoadGameHeader(g_pGameFileBase, g_GameFileSize));
    EXPECT_STREQ(g_pDisplayName, "From the bundle");
    ReleaseGameData();

    MemoryManager::Free(g_pGameFilePath);
    Name("other.ios");
    ASSERT_EQ(RunnerLoadGame(), 0);
    EXPECT_EQ(std::string(g_pGameFilePath), (m_root / "save" / "other.ios").string());
    ASSERT_TRUE(LoadGameHeader(g_pGameFileBase, g_GameFileSize));
    EXPECT_STREQ(g_pDisplayName, "From the save area");
}

TEST_F(RunnerLoad, ARelativeGameNameMakesItsOwnFolderTheBundle) {
    Pack::Game game;
    game.header.displayName = "Relative";
    WriteFile(Games() / "game.ios", Write(game));
    WriteText(Games() / "options.ini", "[iOS]\nOrientPortrait=1\n");
    const fs::path before = fs::current_path();
    fs::current_path(m_root / "bundle");
    Name("games/game.ios");
    const int loaded = RunnerLoadGame();
    fs::current_path(before);
    ASSERT_EQ(loaded, 0);
    EXPECT_EQ(std::string(g_pWorkingDirectory), fs::canonical(Games()).string() + "/");
    EXPECT_EQ(OrientationMask, 4);
    ASSERT_TRUE(LoadGameHeader(g_pGameFileBase, g_GameFileSize));
    EXPECT_STREQ(g_pDisplayName, "Relative");
}

TEST_F(RunnerLoad, OrientationFlagsPersistUntilAKeyChangesThem) {
    // Each file applies over what the earlier ones set: only a present key
    // changes its flag. With no flag set, all four are allowed.
    const struct {
        const char* options;
        int32_t mask;
    } steps[] = {
        {"[iOS]\nOrientLandscape=False\nOrientLandscapeFlipped=False\nOrientPortrait=False\n"
         "OrientPortraitFlipped=False\n",
         15},
        {"[iOS]\nOrientPortrait=2\n", 4},
        {"[iOS]\nOrientLandscape=True\nOrientPortraitFlipped=x\n", 4 | 2},
        {"[iOS]\nOrientLandscapeFlipped=1\n", 4 | 2 | 1},
        {"[iOS]\nOrientPortrait=False\nOrientLandscape=0\n", 1},
    };
    for (const auto& step : steps) {
        IniFile ini;
        ini.LoadFromText(step.options);
        Options_ApplyIni(&ini);
        EXPECT_EQ(OrientationMask, step.mask) << step.options;
    }
}

TEST_F(RunnerLoad, DamagedDebugFileFailsTheLoadWithItsProblem) {
    WriteFile(Games() / "game.ios", GameFile());
    Pack::DebugInfo debug;
    debug.codeToRecord = {0};
    debug.records = {{1, 2}};
    std::vector<uint8_t> debugFile;
    Pack::WriteDebugFile(debug, &debugFile);
    // The record's count claims more words than the file holds. The DBGI body
    // starts at 16: map count, map entry, record count, record offset.
    WriteU32(debugFile, ReadU32(debugFile, 16 + 12), 0x00FFFFFF);
    WriteFile(Games() / "game.qbdebug", debugFile);
    Name(Games() / "game.ios");
    EXPECT_EQ(RunnerLoadGame(), -1);
    EXPECT_NE(Error().find("Damaged debug file"), std::string::npos) << Error();
    EXPECT_EQ(DebugInfo_GetRecord(0), nullptr);
}

TEST_F(RunnerLoad, MissingGameEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Name(Games() / "missing.ios");
    // The death test's child ends in exit(): it removes its own folder then.
    static fs::path s_childFolder;
    s_childFolder = m_root.Path();
    EXPECT_EXIT((std::atexit([] { std::error_code ignored; fs::remove_all(s_childFolder, ignored); }), RunnerLoadGame()),
                ::testing::ExitedWithCode(1), "Unable to find game!!: .*missing.ios");
}

}  // namespace
