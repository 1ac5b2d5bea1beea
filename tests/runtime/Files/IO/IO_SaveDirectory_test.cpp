// Each game's own save and cache folders, named from its data file's header.
#include "IO/IO_Platform.h"

#include "Base/Debug_Console.h"
#include "Base/LoadSave.h"
#include "MemoryManager.h"
#include "Runner/Runner_Form.h"
#include "runtime/Files/IO/FileAreaTest.h"

#include <filesystem>
#include <string>

namespace {

// The per-user folders of a home of the test's own, with no override.
struct GameFolders : filetest::FileArea {
    uint8_t header[4] = {};
    uint8_t* savedHeader = nullptr;
    char* savedProject = nullptr;
    uint32_t savedId = 0;
    std::string savedData, savedCache;

    void SetUp() override {
        FileArea::SetUp();
        unsetenv("ZENTRIK_SAVE_DIR");
        if (const char* data = std::getenv("XDG_DATA_HOME")) savedData = data;
        if (const char* cache = std::getenv("XDG_CACHE_HOME")) savedCache = cache;
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
        savedHeader = g_pGEN8;
        savedProject = g_pProjectName;
        savedId = g_GameId;
        g_pProjectName = nullptr;
    }
    void TearDown() override {
        MemoryManager::Free(g_pProjectName);
        g_pGEN8 = savedHeader;
        g_pProjectName = savedProject;
        g_GameId = savedId;
        for (auto [name, value] : {std::pair{"XDG_DATA_HOME", &savedData}, std::pair{"XDG_CACHE_HOME", &savedCache}}) {
            if (value->empty()) unsetenv(name);
            else setenv(name, value->c_str(), 1);
        }
        FileArea::TearDown();
        GetSaveDirectory();
    }
    // Plays the data file's header being read.
    void Game(const char* project, uint32_t id) {
        MemoryManager::Free(g_pProjectName);
        g_pProjectName = MemoryManager::StrDup(project);
        g_GameId = id;
        g_pGEN8 = header;
    }
};

}  // namespace

TEST_F(GameFolders, EachGameHasItsOwnSaveAndCacheFolder) {
    const struct {
        const char* project;
        uint32_t id;
        const char* folder;
    } cases[] = {
        {"Zentrik", 7, "Zentrik-7"},
        {"Zentrik", 8, "Zentrik-8"},  // the same name, another game
        {"My Game 2.0", 1, "My_Game_2_0-1"},
        {"../../.ssh", 2, "_______ssh-2"},  // never a path
        {"", 3, "game-3"},
    };
    for (const auto& c : cases) {
        Game(c.project, c.id);
        EXPECT_STREQ(GetGameFolderName(), c.folder) << c.project;
        EXPECT_EQ(std::string(GetSaveDirectory()), (root / "data" / "zentrik" / c.folder).string() + "/") << c.project;
        ASSERT_NE(File_GetCacheDirectory(), nullptr);
        EXPECT_EQ(std::string(File_GetCacheDirectory()), (root / "cache" / "zentrik" / c.folder).string() + "/")
            << c.project;
    }
    // The override still wins, for tests.
    setenv("ZENTRIK_SAVE_DIR", save.c_str(), 1);
    EXPECT_EQ(std::string(GetSaveDirectory()), save.string() + "/");
    // A relative one names a folder of the working folder (the file layer
    // would refuse it as it stands, and nothing would be saved).
    setenv("ZENTRIK_SAVE_DIR", "saves/run1", 1);
    EXPECT_EQ(std::string(GetSaveDirectory()), (std::filesystem::current_path() / "saves/run1").string() + "/");
    setenv("ZENTRIK_SAVE_DIR", save.c_str(), 1);
}

TEST_F(GameFolders, AGameCannotReachAnothersSaves) {
    Game("Zentrik", 7);
    ASSERT_EQ(LoadSave_WriteFile("scores.ini", "mine", 4), 1);
    EXPECT_EQ(Get(root / "data" / "zentrik" / "Zentrik-7" / "scores.ini"), "mine");
    Game("Other", 9);
    ConsoleOutputHookFn saved = ConsoleOutputHook;
    ConsoleOutputHook = [](const char*) {};
    for (const char* name : {"../Zentrik-7/scores.ini", "../Zentrik-7/.device_identifier"}) {
        EXPECT_EQ(LoadSave_ReadSaveFile(name, nullptr), nullptr) << name;
        EXPECT_EQ(LoadSave_WriteFile(name, "theirs", 6), 0) << name;
    }
    ConsoleOutputHook = saved;
    EXPECT_FALSE(LoadSave_SaveFileExists("scores.ini"));
    EXPECT_EQ(Get(root / "data" / "zentrik" / "Zentrik-7" / "scores.ini"), "mine");
}
