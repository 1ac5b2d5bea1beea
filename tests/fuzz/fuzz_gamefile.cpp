// Fuzz target: any bytes as a game data file through the header pass and the
// chunk pass. A damaged file must fail cleanly, never read or write outside
// its image, and whatever the load made is released after it.
#include "Code/VM_ExecException.h"
#include "Base/Debug_Console.h"
#include "MainThread.h"
#include "MemoryManager.h"
#include "Run/Run_PlatformReport.h"
#include "Run/Run_StartUp.h"
#include "Runner/Runner_Form.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {
void DropLogLine(const char*) {}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Runner_InstallPlatformReporting();
    MemoryManager::Init();
    Thread_MarkMainThread();
    Console_SetSystemLog(&DropLogLine);
    // The collector runs as the runner has it: each load starts its thread
    // and the release collects what the load made.
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFF) return 0;
    // An exact-size copy: the passes patch the image in place.
    auto* image = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (size != 0) std::memcpy(image, data, size);
    try {
        if (LoadGameHeader(image, static_cast<uint32_t>(size))) LoadGameChunks(image, static_cast<uint32_t>(size));
    } catch (const QBZKCException&) {
        // A runtime error the loader reports (its report is the clean failure).
    }
    // Everything the load made goes, as at the game's end: one process that
    // loads again and again does not grow.
    Runner_ReleaseGame();
    std::free(image);
    return 0;
}
