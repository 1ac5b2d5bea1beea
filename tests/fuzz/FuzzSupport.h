// Shared by the fuzz targets: the runtime set up quiet for a target (its log
// lines dropped, the collector off) and a folder of the target's own as its
// save area; and, through FuzzSeeds.h, a seed writer's command line and files.
#pragma once
#include "FuzzSeeds.h"

#include "Base/Debug_Console.h"
#include "Instance/Instance_GC.h"
#include "MainThread.h"
#include "MemoryManager.h"
#include "Run/Run_StartUp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace fuzz {

inline void DropLogLine(const char*) {}

// The allocator and the main thread set up, every log line dropped and the
// collector off: what one input leaves is freed by the target itself.
inline void QuietRuntime() {
    MemoryManager::Init();
    Thread_MarkMainThread();
    Console_SetSystemLog(&DropLogLine);
    ConsoleOutputHook = &DropLogLine;
    g_GC.m_enabled = false;
}

// The target's folder, removed when the process ends.
inline std::filesystem::path g_area;
inline void RemoveArea() {
    std::error_code ignored;
    std::filesystem::remove_all(g_area, ignored);
}

// A new folder of the target's own, made the save area, with an empty folder
// "bundle/" in it as the bundle folder: in /dev/shm when there is one (the
// save area's writes wait for the device, which costs little there), else
// under the temporary folder. Once per process; aborts when the folder
// cannot be made.
inline const std::filesystem::path& TempArea(const char* name) {
    const std::string folder = std::string("zentrik-fuzz-") + name + "-XXXXXX";
    std::error_code failed;
    const std::filesystem::path memory = "/dev/shm";
    const bool inMemory = std::filesystem::is_directory(memory, failed) && access(memory.c_str(), W_OK) == 0;
    std::string pattern = ((inMemory ? memory : std::filesystem::temp_directory_path()) / folder).string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    g_area = pattern;
    std::atexit(&RemoveArea);
    std::filesystem::create_directories(g_area / "bundle", failed);
    setenv("ZENTRIK_SAVE_DIR", pattern.c_str(), 1);
    g_pBundleDirectory = MemoryManager::StrDup((g_area / "bundle/").c_str());
    return g_area;
}

// Writes the bytes as the whole file at the path; false when it failed.
inline bool PutFile(const std::filesystem::path& path, const void* bytes, size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    bool ok = file != nullptr && (size == 0 || std::fwrite(bytes, 1, size, file) == size);
    if (file != nullptr) ok = std::fclose(file) == 0 && ok;
    return ok;
}

}  // namespace fuzz
