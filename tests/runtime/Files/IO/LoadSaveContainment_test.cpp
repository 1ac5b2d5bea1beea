// Save-area names that would lead outside it, whole-file writes that fail
// midway, and whole-file reads that refuse what is not a whole regular file.
#include "runtime/Files/IO/FileAreaTest.h"

#include "Debug/Debug_Console.h"

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <vector>

using filetest::FileArea;

namespace {

struct QuietConsole {
    ConsoleOutputHookFn saved = ConsoleOutputHook;
    QuietConsole() {
        ConsoleOutputHook = [](const char*) {};
        Console_SetSystemLog([](const char*) {});
    }
    ~QuietConsole() {
        ConsoleOutputHook = saved;
        Console_SetSystemLog(nullptr);
    }
};

}  // namespace

TEST_F(FileArea, NamesLeadingOutsideTheSaveAreaFailAsMissingFiles) {
    QuietConsole quiet;
    Put(root / "outside" / "x", "secret");
    std::filesystem::create_directory_symlink(root / "outside", save / "link");
    const std::string outside = (root / "outside" / "x").string();
    const char* names[] = {"../x", "a/../../x", "../outside/x", outside.c_str(), "link/x", "link/new.txt",
                           "/etc/passwd"};
    for (const char* name : names) {
        char path[LOADSAVE_PATH_SIZE] = "unchanged";
        EXPECT_EQ(LoadSave_SaveFileName(path, sizeof path, name), -1) << name;
        EXPECT_STREQ(path, "") << name;
        EXPECT_FALSE(LoadSave_SaveFileExists(name)) << name;
        uint32_t length = 0;
        EXPECT_EQ(LoadSave_ReadSaveFile(name, &length), nullptr) << name;
        EXPECT_EQ(LoadSave_WriteFile(name, "y", 1), 0) << name;
        EXPECT_EQ(LoadSave_DeleteFile(name), 0) << name;
    }
    EXPECT_EQ(Get(root / "outside" / "x"), "secret");
    EXPECT_FALSE(Exists(root / "x"));
    EXPECT_FALSE(Exists(root / "outside" / "new.txt"));
    // Inside, case and spaces are kept and ".." that stays inside is fine.
    char path[LOADSAVE_PATH_SIZE];
    EXPECT_EQ(LoadSave_SaveFileName(path, sizeof path, "Dir/../My Save.DAT"), 0);
    EXPECT_EQ(std::string(path), (save / "My Save.DAT").string());
}

TEST_F(FileArea, TheSaveAreaReachedThroughALinkStillCounts) {
    std::filesystem::create_directory_symlink(save, root / "save-link");
    setenv("ZENTRIK_SAVE_DIR", (root / "save-link").c_str(), 1);
    EXPECT_EQ(LoadSave_WriteFile("linked.txt", "ok", 2), 1);
    EXPECT_EQ(Get(save / "linked.txt"), "ok");
}

TEST_F(FileArea, AllowedPathsOpenFoldersOutside) {
    QuietConsole quiet;
    const std::string folder = (root / "picked").string();
    char path[LOADSAVE_PATH_SIZE];
    EXPECT_EQ(LoadSave_SaveFileName(path, sizeof path, (folder + "/a.txt").c_str()), -1);
    AddAllowedPath(ALLOWED_PATHS_WRITE, folder.c_str(), true);
    EXPECT_EQ(LoadSave_SaveFileName(path, sizeof path, (folder + "/a.txt").c_str()), 0);
    EXPECT_EQ(LoadSave_SaveFileName(path, sizeof path, (folder + "/../b.txt").c_str()), -1);
}

TEST_F(FileArea, WritesAreWholeOrLeaveTheOldFile) {
    QuietConsole quiet;
    ASSERT_EQ(LoadSave_WriteFile("deep/dir/save.dat", "first version", 13), 1);
    EXPECT_EQ(Get(save / "deep/dir/save.dat"), "first version");
    // A file-size limit makes the write fail midway.
    const std::vector<char> big(64 * 1024, 'z');
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = old;
    limited.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const int written = LoadSave_WriteFile("deep/dir/save.dat", big.data(), static_cast<int32_t>(big.size()));
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(Get(save / "deep/dir/save.dat"), "first version");
    // No temporary file is left beside it.
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(save / "deep/dir")) entries += entry.exists();
    EXPECT_EQ(entries, 1);
}

TEST_F(FileArea, OnlyWholeRegularFilesAreRead) {
    QuietConsole quiet;
    std::filesystem::create_directory(save / "folder");
    uint32_t length = 99;
    EXPECT_EQ(LoadSave_ReadSaveFile("folder", &length), nullptr);
    EXPECT_FALSE(LoadSave_SaveFileExists("folder"));
    Put(save / "empty", "");
    auto* block = static_cast<char*>(LoadSave_ReadSaveFile("empty", &length));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(block[0], '\0');
    MemoryManager::Free(block);
}

TEST_F(FileArea, TheTemporaryDirectoryLeavesWithItsContent) {
    File_Shutdown();
    setenv("TMPDIR", root.c_str(), 1);
    File_CreateTempDirectory();
    ASSERT_NE(File_GetTempDirectory(), nullptr);
    const std::string temp = File_GetTempDirectory();
    EXPECT_EQ(temp.rfind(root.string() + "/", 0), 0u);
    // Files in it may be written by their absolute names.
    const std::string name = temp + "scratch/a.bin";
    EXPECT_EQ(LoadSave_WriteFile(name.c_str(), "abc", 3), 1);
    File_Shutdown();
    EXPECT_FALSE(Exists(temp));
    EXPECT_EQ(File_GetTempDirectory(), nullptr);
    unsetenv("TMPDIR");
}

TEST_F(FileArea, DirectoriesAndNameParts) {
    const std::string nested = (save / "a/b/c").string();
    EXPECT_EQ(File_CreateDirectory(nested.c_str()), 1);
    EXPECT_EQ(File_CreateDirectory(nested.c_str()), 1);
    EXPECT_TRUE(std::filesystem::is_directory(nested));
    struct Case { const char* name; const char* file; const char* ext; };
    const Case cases[] = {{"a/b\\c", "c", ""}, {"dir.d/file", "file", ".d/file"}, {"x.tar.gz", "x.tar.gz", ".gz"}};
    for (const Case& c : cases) {
        char* file = File_GetName(c.name);
        char* ext = File_GetExtension(c.name);
        EXPECT_STREQ(file, c.file);
        EXPECT_STREQ(ext, c.ext);
        MemoryManager::Free(file);
        MemoryManager::Free(ext);
    }
}
