// File names mapped onto the bundle and the save area.
#include "Base/LoadSave.h"

#include "IO/IO_Platform.h"
#include "MemoryManager.h"
#include "Run/Run_StartUp.h"
#include "Runner/Runner_Form.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Replaces the two folder globals with made-up paths, so the expected names are fixed text and no
// such folder has to exist.
class FileNames : public ::testing::Test {
protected:
    void SetUp() override {
        // The pointers are kept, not copies, so TearDown frees the test's own strings and hands
        // the originals back untouched.
        m_bundle = g_pBundleDirectory;
        m_working = g_pWorkingDirectory;
        g_pBundleDirectory = MemoryManager::StrDup("/app/bundle/");
        g_pWorkingDirectory = MemoryManager::StrDup("/app/bundle/games/");
    }
    void TearDown() override {
        MemoryManager::Free(g_pBundleDirectory);
        MemoryManager::Free(g_pWorkingDirectory);
        g_pBundleDirectory = m_bundle;
        g_pWorkingDirectory = m_working;
    }
    // The status is dropped; a refused name shows as an empty string.
    static std::string Bundle(const char* name) {
        char path[LOADSAVE_PATH_SIZE];
        LoadSave_BundleFileName(path, sizeof(path), name);
        return path;
    }
    static std::string Save(const char* name) {
        char path[LOADSAVE_PATH_SIZE];
        LoadSave_SaveFileName(path, sizeof(path), name);
        return path;
    }
    char* m_bundle = nullptr;
    char* m_working = nullptr;
};

TEST_F(FileNames, BundleNamesAreLowerCasedUnderTheWorkingDirectory) {
    // A prefix naming the bundle or the working folder is stripped and the rest joined to the
    // working folder, so /app/bundle/Sounds lands under games. A leading ".." is dropped instead
    // of climbing, and empty or "." parts vanish.
    const struct {
        const char* name;
        const char* path;
    } cases[] = {
        {"Level 1.DAT", "/app/bundle/games/level_1.dat"},
        {"/app/bundle/games/Data/Map A.json", "/app/bundle/games/data/map_a.json"},
        {"/app/bundle/Sounds/Hit.ogg", "/app/bundle/games/sounds/hit.ogg"},
        {"../Info.plist", "/app/bundle/games/info.plist"},
        {"./a//b\\C.txt", "/app/bundle/games/a/b/c.txt"},
        {"/elsewhere/save.dat", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Bundle(c.name), c.path) << c.name;
}

TEST_F(FileNames, SaveNamesGoUnderTheSaveDirectory) {
    const std::string save = GetSaveDirectory();
    // Joined directly, so the save directory has to end in a separator.
    EXPECT_EQ(Save("scores.txt"), save + "scores.txt");
    // Unlike bundle names, save names keep their case and spaces; just the backslash is turned.
    EXPECT_EQ(Save("Levels\\Level 1.dat"), save + "Levels/Level 1.dat");
    // A name built from the working folder is moved into the save area by its relative part.
    EXPECT_EQ(Save("/app/bundle/games/options.dat"), save + "options.dat");
    // An absolute name outside the save area is refused.
    EXPECT_EQ(Save("/elsewhere/zentrik.tmp"), "");
}

TEST_F(FileNames, NullNamesGiveAnEmptyPath) {
    char path[16] = "x";
    EXPECT_EQ(LoadSave_BundleFileName(path, sizeof(path), nullptr), -1);
    EXPECT_STREQ(path, "");
    // Made non-empty again, so the second call has to clear the buffer itself.
    path[0] = 'x';
    EXPECT_EQ(LoadSave_SaveFileName(path, sizeof(path), nullptr), -1);
    EXPECT_STREQ(path, "");
}

TEST_F(FileNames, WithoutAWorkingDirectoryNamesJoinTheBundle) {
    MemoryManager::Free(g_pWorkingDirectory);
    // TearDown frees this global again, so it must not keep pointing at the freed string.
    g_pWorkingDirectory = nullptr;
    EXPECT_EQ(Bundle("Games/Game.IOS"), "/app/bundle/games/game.ios");
}

}  // namespace
