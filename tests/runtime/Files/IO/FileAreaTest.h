// A save area, a bundle (with its games/ working directory) and a temporary
// directory of the test's own, removed afterwards, and small file helpers.
#pragma once
#include "Base/LoadSave.h"

#include "MemoryManager.h"
#include "Run/Run_StartUp.h"
#include "Runner/Runner_Form.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace filetest {

struct FileAreaDirs {
    std::optional<testsupport::TempDir> rootDir;
    std::filesystem::path root, save, bundle, games;
    // The previous global pointers themselves, kept without copying the strings, so RemoveArea can
    // put them back.
    char* savedBundle = nullptr;
    char* savedWorking = nullptr;
    std::string savedSaveDir;
    bool hadSaveDir = false;

    void MakeArea() {
        rootDir.emplace("zentrik-files");
        root = rootDir->Path();
        save = root / "save";
        bundle = root / "bundle";
        games = bundle / "games";
        std::filesystem::create_directories(save);
        std::filesystem::create_directories(games);
        if (const char* old = std::getenv("ZENTRIK_SAVE_DIR")) {
            hadSaveDir = true;
            // Copied into a string, because the setenv below may invalidate the pointer from
            // getenv. The flag keeps a variable that was unset apart from one that was empty.
            savedSaveDir = old;
        }
        setenv("ZENTRIK_SAVE_DIR", save.c_str(), 1);
        savedBundle = g_pBundleDirectory;
        savedWorking = g_pWorkingDirectory;
        // Both directory strings end in a slash. They are allocated with MemoryManager because
        // RemoveArea releases them through it.
        g_pBundleDirectory = MemoryManager::StrDup((bundle.string() + "/").c_str());
        g_pWorkingDirectory = MemoryManager::StrDup((games.string() + "/").c_str());
    }
    // Must follow MakeArea: it frees whatever the two globals hold before restoring the old
    // pointers. The temporary directory goes last, once no setting refers to it.
    void RemoveArea() {
        MemoryManager::Free(g_pBundleDirectory);
        MemoryManager::Free(g_pWorkingDirectory);
        g_pBundleDirectory = savedBundle;
        g_pWorkingDirectory = savedWorking;
        if (hadSaveDir) setenv("ZENTRIK_SAVE_DIR", savedSaveDir.c_str(), 1);
        else unsetenv("ZENTRIK_SAVE_DIR");
        LoadSave_ClearAllowedPaths();
        rootDir.reset();
    }

    // Makes missing parent folders and replaces an existing file. The stream is a temporary, so
    // the file is closed when the call returns.
    static void Put(const std::filesystem::path& path, const std::string& bytes) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // A missing file reads as an empty string; use Exists to tell the two apart.
    static std::string Get(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static bool Exists(const std::filesystem::path& path) { return std::filesystem::exists(path); }
};

struct FileArea : ::testing::Test, FileAreaDirs {
    void SetUp() override { MakeArea(); }
    void TearDown() override { RemoveArea(); }
};

}  // namespace filetest
