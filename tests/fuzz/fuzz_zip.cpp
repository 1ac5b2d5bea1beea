// Fuzz target: any bytes as a zip archive, extracted into a folder of a save
// area of its own. Nothing may appear outside the target folder: after each
// input the save area holds only that folder.
#include "Base/Debug_Console.h"
#include "Base/LoadSave.h"
#include "Instance/Instance_GC.h"
#include "MainThread.h"
#include "MemoryManager.h"
#include "Run/Run_Command.h"
#include "../support/TempDir.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {
void DropLogLine(const char*) {}
std::filesystem::path g_Root;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MemoryManager::Init();
    Thread_MarkMainThread();
    Console_SetSystemLog(&DropLogLine);
    ConsoleOutputHook = &DropLogLine;
    g_GC.m_enabled = false;
    static const testsupport::TempDir root{"zentrik-fuzz-zip"};
    g_Root = root.Path();
    std::filesystem::create_directories(g_Root / "save");
    setenv("ZENTRIK_SAVE_DIR", (g_Root / "save").c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    std::error_code ignored;
    const std::filesystem::path save = g_Root / "save";
    std::filesystem::remove_all(save, ignored);
    std::filesystem::create_directories(save);
    std::ofstream(g_Root / "input.zip", std::ios::binary).write(reinterpret_cast<const char*>(data),
                                                               static_cast<std::streamsize>(size));
    char folder[LOADSAVE_PATH_SIZE];
    LoadSave_SaveFileName(folder, sizeof folder, "out");
    Unzip_ToFolder((g_Root / "input.zip").c_str(), folder);
    for (const auto& entry : std::filesystem::directory_iterator(save))
        if (entry.path().filename() != "out") std::abort();
    for (const auto& entry : std::filesystem::directory_iterator(g_Root))
        if (entry.path().filename() != "save" && entry.path().filename() != "input.zip") std::abort();
    return 0;
}
